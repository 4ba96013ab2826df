// ClientServices: the free functions through which the glue screens and the game reach the one
// game connection (g_clientConnection, current through s_currentConnection): start-up with the
// launcher's session record, login, realms, characters, logout, reports, and sending messages
// and installing handlers on the current connection. Main thread only.
#pragma once

#include "QorServices/ClientConnection.h"

#include <cstddef>
#include <cstdint>

class CDataStore;
class NetClient;

// ---- constants -----------------------------------------------------------------------------------
constexpr size_t   CLIENTSERVICES_ACCOUNT_CHARS = 64;
constexpr size_t   CLIENTSERVICES_STATUS_CHARS  = 256;
constexpr size_t   CLIENTSERVICES_REPORT_CHARS  = 4096;
constexpr size_t   CLIENTSERVICES_REPORT_LINE   = 64;    // characters of one report line
inline constexpr char CLIENTSERVICES_REALMLIST_DEFAULT[] = "127.0.0.1";
inline constexpr char CLIENTSERVICES_VERSION[] = "Qor [Release Assertions Enabled] Build 3368 (Dec 11 2003 18:01:27)";

// The system report's facts of the machine; the platform gives them unless a test sets its own.
struct CLIENTREPORTMACHINE {
  char                  userName[256];       // "" when the platform gives none
  char                  computerName[256];   // "" when the platform gives none
  uint32_t              processors;
  uint32_t              vendor;              // OSCPU_VENDOR_*; 3 PPC
  uint64_t              ticksPerSecond;
  uint32_t              memoryBytes;
  char                  osText[256];
};
typedef void (*CLIENTREPORTMACHINEPROC)(CLIENTREPORTMACHINE* machine);

typedef void (*REALMENUMPROC)(const REALM_INFO* realm, void* param);
typedef void (*CHARACTERENUMPROC)(const CHARACTER_INFO* character, void* param);

extern ClientConnection* g_clientConnection;

namespace ClientServices {

// ---- life ----------------------------------------------------------------------------------------
// The session record of 108 bytes, or null for an empty one.
void              Initialize           (const void* sessionRecord);
void              Destroy              ();
NetClient*        GetCurrentConnection ();
// The object manager makes another connection current; null restores none.
void              SetCurrentConnection (ClientConnection* connection);

// ---- sending and handlers ------------------------------------------------------------------------
void              Send                 (CDataStore* msg);
void              SetMessageHandler    (uint32_t msgId, MESSAGE_HANDLER handler, void* param);
void              ClearMessageHandler  (uint32_t msgId);
// Realm-list replies posted by the fetch, then the current connection's events; the poll
// handler of the main context.
void              PollNetwork          ();

// ---- operations and status -----------------------------------------------------------------------
void              Login                (const char* accountName, const char* password);
int               GetStatus            (char* text, int32_t* operation, int32_t* status, int32_t* result);
const char*       GetResponseName      (int32_t code);
uint32_t          GetQueuePosition     ();
void              Cancel               ();
void              ClearPendingCallback ();
void              SetAccountName       (const char* accountName);
void              ClearAccountName     ();
const char*       GetAccountName       ();

// ---- realms ---------------------------------------------------------------------------------------
void              GetRealmList         ();
void              Connect              ();
uint32_t          GetNumRealms         ();
uint32_t          EnumRealms           (REALMENUMPROC callback, void* param);
const REALM_INFO* GetRealmInfo         (uint32_t index);
void              SetRealmName         (const char* name);
const char*       GetRealmName         ();
const char*       GetRealmAddress      ();
int               IsConnected          ();
int               DisconnectFromServer ();

// ---- characters -----------------------------------------------------------------------------------
void              GetCharacters        ();
uint32_t          GetNumCharacters     ();
uint32_t          EnumCharacters       (CHARACTERENUMPROC callback, void* param);
// The creation request: a name of 48 characters, then race, class, sex, skin colour, face, hair
// style, hair colour, facial hair and outfit index.
void              CreateCharacter      (const void* request);
int32_t           ValidateCharacterName(const char* name);
void              DeleteCharacter      (uint64_t guid);
void              LoginCharacter       (uint64_t guid);
void              SetCharacterLoggedIn (int loggedIn);
int               IsCharacterLoggedIn  ();
void              EndCharacterSession  ();

// ---- logout ---------------------------------------------------------------------------------------
void              Logout               (int immediate);
void              ForceLogout          ();
void              Quit                 ();
void              CancelLogout         ();
int               GetLogoutPending     ();

// ---- reports --------------------------------------------------------------------------------------
void              SendScreenshotNotice ();
// kind 0 bug, 1 suggestion, 2 note; false without a connection or a text.
bool              SendSystemReport     (uint32_t kind, const char* text, const char* extraText);
void              GetNetStats          (float* kbReceived, float* kbSent, int32_t* avgLatency);
void              NotifyDisconnected   ();

}  // namespace ClientServices

// ---- what the services ask of the modules above them ---------------------------------------------------
// The glue screens hear of the login queue; the client leaves the world and quits. The glue
// installs its table when it starts and the client its own at start-up; null removes either.
// Until then no one hears of the queue, and the world is never left nor the client quit from here.
// The tables must outlive their use.
struct CLIENTSERVICESGLUEHOOKS {
  void (*UpdateQueuePosition)(int32_t position);                          // CGlueMgr::UpdateQueuePosition
  void (*ClearQueueEstimate) ();                                          // CGlueMgr::ClearQueueEstimate
};
struct CLIENTSERVICESSHELLHOOKS {
  void (*LeaveWorld)         (int toCharSelect, int backToGlue, int setStatus);   // ClientLeaveWorld
  void (*Quit)               ();                                          // ClientQuit
};
void   ClientServicesSetGlueHooks (const CLIENTSERVICESGLUEHOOKS* hooks);
void   ClientServicesSetShellHooks(const CLIENTSERVICESSHELLHOOKS* hooks);

// ---- the system report, for tests --------------------------------------------------------------------
// Null restores the platform's facts.
void   ClientServicesSetMachineProc(CLIENTREPORTMACHINEPROC proc);
// The report text for text; at most size - 1 characters, each line at most 64.
void   ClientServicesBuildReport  (const char* text, char* buffer, size_t size);
