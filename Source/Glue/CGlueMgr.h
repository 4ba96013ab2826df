// CGlueMgr: the pre-game screens (login, realm list, character selection and creation). It owns
// the glue interface (its own CSimpleTop root built from Interface\GlueXML), turns the scripts'
// requests into client-service operations, watches them from its idle handler and reports their
// progress through the glue script events. Main thread only; all state is module-static.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstddef>
#include <cstdint>

class NetClient;
struct REALM_INFO;
struct CHARACTER_INFO;
typedef void (*CHARACTERENUMPROC)(const CHARACTER_INFO* character, void* param);

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t GLUE_NAME_CHARS       = 64;
constexpr uint32_t GLUE_NUM_LOCALES      = 8;
constexpr uint32_t GLUE_ROOT_BYTES       = 4000;
constexpr float    GLUE_IDLE_PRIORITY    = 0.0f;
constexpr uint32_t GLUE_QUEUE_SAMPLES    = 3;
constexpr int32_t  GLUE_QUEUE_SECONDS_MS = 60000;   // below this the time line shows seconds
inline constexpr char GLUE_REG_KEY[]     = "Qor\\Client";
inline constexpr char GLUE_TOC[]         = "Interface\\GlueXML\\GlueXML.toc";
inline constexpr char GLUE_STRINGS[]     = "Interface\\GlueXML\\GlueStrings.lua";
inline constexpr char GLUE_LOG[]         = "GlueXML.log";

// The glue operation states.
enum GLUE_STATE : uint32_t {
  GLUE_IDLE = 0, GLUE_CONNECTING, GLUE_GET_CHARACTERS, GLUE_GET_REALMS, GLUE_CREATE_CHARACTER,
  GLUE_DELETE_CHARACTER, GLUE_ENTER_WORLD, GLUE_WORLD_MESSAGE, NUM_GLUE_STATES
};

// The glue script events; the index is the event id.
enum GLUE_EVENT : uint32_t {
  GLUEEVENT_SET_GLUE_SCREEN, GLUEEVENT_START_GLUE_MUSIC, GLUEEVENT_DISCONNECTED_FROM_SERVER,
  GLUEEVENT_OPEN_STATUS_DIALOG, GLUEEVENT_UPDATE_STATUS_DIALOG, GLUEEVENT_CLOSE_STATUS_DIALOG,
  GLUEEVENT_CHARACTER_LIST_UPDATE, GLUEEVENT_UPDATE_SELECTED_CHARACTER, GLUEEVENT_OPEN_REALM_LIST,
  GLUEEVENT_UPDATE_SELECTED_RACE, GLUEEVENT_SELECT_LAST_CHARACTER, NUM_GLUE_EVENTS
};

extern const char* const g_glueLocales[GLUE_NUM_LOCALES];   // "enUS" .. "deDE"
extern const char* const g_glueEventNames[NUM_GLUE_EVENTS];

// ---- what the glue asks of the client services and the shell ---------------------------------------
// The default table calls ClientServices, the file reader and the client's shell table (the
// loading screen, the world); tests put their own in place.
struct CGLUESERVICES {
  int               (*GetStatus)           (char* text, int32_t* operation, int32_t* status, int32_t* result);
  void              (*Connect)             ();
  void              (*Login)               (const char* accountName, const char* password);
  void              (*GetRealmList)        ();
  void              (*GetCharacters)       ();
  void              (*CreateCharacter)     (const void* request);
  void              (*DeleteCharacter)     (uint64_t guid);
  void              (*LoginCharacter)      (uint64_t guid);
  void              (*Cancel)              ();
  void              (*ClearPendingCallback)();
  int               (*IsConnected)         ();
  int               (*DisconnectFromServer)();
  int               (*IsCurrentConnection) (NetClient* connection);
  const char*       (*GetAccountName)      ();
  const char*       (*GetRealmAddress)     ();
  uint32_t          (*GetNumRealms)        ();
  const REALM_INFO* (*GetRealmInfo)        (uint32_t index);
  uint32_t          (*EnumCharacters)      (CHARACTERENUMPROC callback, void* param);
  int32_t           (*ValidateCharacterName)(const char* name);
  void              (*LoadingScreenEnable) ();
  bool              (*LoadingScreenIsActive)();
  bool              (*AsyncFileReadIsBusy) ();
  void              (*EnterWorld)          (int32_t mapId, const NQuillan::C3Vector& position);
  void              (*LeaveWorld)          (int toCharSelect, int backToGlue, int setStatus);
};

// ---- what the glue asks of the client above it --------------------------------------------------------
// The loading screen and the world entry and exit are the client's, which installs them at
// start-up (CGlueMgr::SetShell). Until then the default table's loading screen never comes up
// and the world is neither entered nor left.
struct CGLUESHELL {
  void              (*LoadingScreenEnable) ();
  bool              (*LoadingScreenIsActive)();
  void              (*EnterWorld)          (int32_t mapId, float x, float y, float z);        // ClientEnterWorld
  void              (*LeaveWorld)          (int toCharSelect, int backToGlue, int setStatus); // ClientLeaveWorld
};

// ---- CGlueMgr ------------------------------------------------------------------------------------
namespace CGlueMgr {

// ---- life ----------------------------------------------------------------------------------------
void        InitEventNames     ();
void        Initialize         ();
void        Shutdown           ();
void        Destroy            ();   // the shell's name for Shutdown
void        Resume             ();
void        Suspend            ();
void        EnterGlue          ();   // the shell's leave-world step: Resume
int         Idle               (const void* data, void* param);
// Region and locale from "Qor.ini" (section "Qor Config"); the locale index goes to g_localeIndex.
void        LoadLocale         ();
// Null removes the client's table; the table must outlive its use.
void        SetShell           (const CGLUESHELL* shell);
// The glue's calls that the net client and the client services make (a lost connection, the
// login queue): installed by Initialize and removed by Shutdown, 0 removes them.
void        SetNetworkHooks    (int install);

// ---- screens and operations -----------------------------------------------------------------------
void        SetScreen          (const char* screen);
void        SetCurrentScreen   (const char* screen);
const char* GetCurrentScreen   ();
void        QuitGame           ();
void        DefaultServerLogin ();
void        GetRealmList       ();
void        ChangeRealm        (const REALM_INFO* realm);
void        GetCharacterList   ();
void        CreateCharacter    (const void* request);
void        DeleteCharacter    (uint64_t guid);
void        EnterWorld         ();
void        StatusDialogClick  ();
// The script's DisconnectFromServer: the loss that follows is wanted.
void        RequestDisconnect  ();
void        RequestReload      ();

// ---- network callbacks -------------------------------------------------------------------------------
int         HandleDisconnect   (NetClient* connection);
// The server's place of the account in the login queue.
void        UpdateQueuePosition(int32_t position);
// Forgets the login-queue samples and estimate (the client services connect afresh).
void        ClearQueueEstimate ();

// ---- state ---------------------------------------------------------------------------------------------
uint32_t    GetState           ();
void        SetState           (uint32_t state);   // the shell's report after leaving the world: 7
int         IsInitialized      ();
int         IsSuspended        ();
int32_t     GetLocaleIndex     ();
int32_t     GetRegion          ();
const char* GetAccountName     ();
int32_t     GetQueueEstimate   ();   // milliseconds left, 0 none
uint32_t    GetQueueTime       ();   // tick count of the newest queue sample, 0 none
int32_t     GetQueuePosition   ();   // position of the newest queue sample
// The dialog's text in state 1: the status text and, with an estimate in the queue, the time left.
void        BuildQueueText     (const char* status, int32_t statusCode, uint32_t now, char* text, size_t size);

// ---- for tests ---------------------------------------------------------------------------------------
// Null restores the default table.
void        SetServices        (const CGLUESERVICES* services);
const CGLUESERVICES& Services  ();

}  // namespace CGlueMgr

// The glue script functions (GlueScript.cpp).
void GlueScriptRegister  ();
void GlueScriptUnregister();
