/*
 * Runs the screens shown outside the world as a state machine driven by the idle event. Starting
 * an operation sets s_state, opens a status dialog and calls a service; Idle then polls the status
 * and passes it to that state's handler, which updates the dialog and ends in GLUE_IDLE or starts
 * the next operation. Resume builds the interface and Suspend tears it down, with a non-null
 * s_root meaning it is up. Services and shell are reached through replaceable tables, and
 * disconnects and queue positions arrive through the network hooks.
 */
#include "Glue/CGlueMgr.h"

#include "Glue/CharCreateInfo.h"
#include "Glue/CharSelectInfo.h"
#include "Glue/GlueScriptInt.h"

#include "Base/Status.h"
#include "Console/ConsoleCommand.h"
#include "Console/ScriptErrors.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/QorClientDB.h"
#include "Event/EvtApi.h"
#include "Frame/CSimpleTop.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "FrameXML/FrameXML.h"
#include "Model/Model.h"
#include "Net/NetClient/NetClient.h"
#include "Os/OsGui.h"
#include "Os/Time.h"
#include "QorServices/ClientServices.h"
#include "Services/AsyncFileRead.h"
#include "Services/Profile.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "SoundInterface/SoundInterface.h"
#include "YErr.h"
#include "YReg.h"
#include "YStr.h"

#include <climits>
#include <cstring>

const char* const g_glueLocales[GLUE_NUM_LOCALES] = {"enUS", "koKR", "jaJP", "zhCN", "zhTW", "esES", "frFR", "deDE"};

// Events are signalled by number, so the order here must match the GLUEEVENT_ values.
const char* const g_glueEventNames[NUM_GLUE_EVENTS] = {
  "SET_GLUE_SCREEN", "START_GLUE_MUSIC", "DISCONNECTED_FROM_SERVER", "OPEN_STATUS_DIALOG",
  "UPDATE_STATUS_DIALOG", "CLOSE_STATUS_DIALOG", "CHARACTER_LIST_UPDATE", "UPDATE_SELECTED_CHARACTER",
  "OPEN_REALM_LIST", "UPDATE_SELECTED_RACE", "SELECT_LAST_CHARACTER",
};

namespace {

// The client's part of the default table, until it installs its own.
void NoLoadingScreen()                          {}
// IdleEnterWorld waits for an active loading screen, so with this table in place entering the
// world does not get past its first step.
bool NoLoadingScreenActive()                    { return false; }
void NoEnterWorld(int32_t, float, float, float) {}
void NoLeaveWorld(int, int, int)                {}
const CGLUESHELL  s_noShell = {NoLoadingScreen, NoLoadingScreenActive, NoEnterWorld, NoLeaveWorld};
const CGLUESHELL* s_shell   = &s_noShell;

// A null connection is never the current one, even when there is no current connection to compare
// with.
int  IsCurrentConnection(NetClient* connection) { return connection && connection == ClientServices::GetCurrentConnection(); }
bool AsyncBusy()                               { return AsyncFileReadIsBusy(); }
void ShellLoadingScreenEnable()                { s_shell->LoadingScreenEnable(); }
bool ShellLoadingScreenIsActive()              { return s_shell->LoadingScreenIsActive(); }
void ShellEnterWorld(int32_t mapId, const NQuillan::C3Vector& p) { s_shell->EnterWorld(mapId, p.x, p.y, p.z); }
void ShellLeaveWorld(int toCharSelect, int backToGlue, int setStatus) {
  s_shell->LeaveWorld(toCharSelect, backToGlue, setStatus);
}

// The entries are matched to the fields by position, so a change in the order of CGLUESERVICES
// must be repeated here.
const CGLUESERVICES s_defaultServices = {
  ClientServices::GetStatus,       ClientServices::Connect,          ClientServices::Login,
  ClientServices::GetRealmList,    ClientServices::GetCharacters,    ClientServices::CreateCharacter,
  ClientServices::DeleteCharacter, ClientServices::LoginCharacter,   ClientServices::Cancel,
  ClientServices::ClearPendingCallback, ClientServices::IsConnected, ClientServices::DisconnectFromServer,
  IsCurrentConnection,             ClientServices::GetAccountName,   ClientServices::GetRealmAddress,
  ClientServices::GetNumRealms,    ClientServices::GetRealmInfo,     ClientServices::EnumCharacters,
  ClientServices::ValidateCharacterName, ShellLoadingScreenEnable,   ShellLoadingScreenIsActive,
  AsyncBusy,                       ShellEnterWorld,                  ShellLeaveWorld,
};

const NETCLIENTGLUEHOOKS      s_netHooks      = {CGlueMgr::HandleDisconnect};
const CLIENTSERVICESGLUEHOOKS s_servicesHooks = {CGlueMgr::UpdateQueuePosition, CGlueMgr::ClearQueueEstimate};

// One report of the login queue. s_queue holds them newest first, and a time of 0 marks an unused
// slot.
struct QUEUESAMPLE {
  int32_t  position;
  uint32_t time;
};

const CGLUESERVICES* s_services = &s_defaultServices;

bool        s_eventsInstalled;
bool        s_initialized;
bool        s_suspended;
bool        s_reloadRequested;
bool        s_disconnectRequested;
// Has an effect only together with s_disconnectRequested: HandleDisconnect then connects again
// instead of just stopping.
bool        s_reconnect;
uint32_t    s_state;
int32_t     s_region;
int32_t     s_localeIndex;
char        s_accountName[GLUE_NAME_CHARS];
char        s_currentScreen[GLUE_NAME_CHARS];
CSimpleTop* s_root;
HMODEL      s_cursorModel;
// Points at the entry CharSelectGetSelected returned; IdleEnterWorld reads it before Suspend
// destroys the character selection.
CHARINFO*   s_enterWorldCharacter;
uint64_t    s_enterWorldGuid;
QUEUESAMPLE s_queue[GLUE_QUEUE_SAMPLES];
int32_t     s_queueEstimate;

const CGLUESERVICES& S() { return *s_services; }

// Falls back to the token itself, so a missing string still gives visible text and the result is
// not null for a real token.
const char* Text(const char* token) {
  const char* text = FrameScript_GetText(token, -1, 0);
  return text ? text : token;
}

void OpenDialog(const char* button, const char* text = nullptr) {
  if (text)
    GlueSignalTexts(GLUEEVENT_OPEN_STATUS_DIALOG, button, text);
  else
    GlueSignalText(GLUEEVENT_OPEN_STATUS_DIALOG, button);
}

void UpdateDialog(const char* text) { GlueSignalText(GLUEEVENT_UPDATE_STATUS_DIALOG, text); }
void CloseDialog()                  { GlueSignal(GLUEEVENT_CLOSE_STATUS_DIALOG); }

void StartConnect() {
  s_state = GLUE_CONNECTING;
  OpenDialog("CANCEL");
  S().Connect();
}

// ---- start-up --------------------------------------------------------------------------------------
}  // namespace

// Region and locale fall back to 0 when the file, a key or a match is missing. Language "en" and
// country "US" join to "enUS", index 0; "de" and "DE" give index 7.
void CGlueMgr::LoadLocale() {
  s_region      = 0;
  s_localeIndex = 0;
  HPROFILE profile = ProfileCreate();
  if (ProfileLoad(profile, "Qor.ini")) {
    int32_t region = 0;
    if (ProfileGetInt(profile, "Qor Config", "Region", &region, 0))
      s_region = region;
    char language[16], country[16];
    if (ProfileGetString(profile, "Qor Config", "Language", language, sizeof language, 0) &&
        ProfileGetString(profile, "Qor Config", "Country", country, sizeof country, 0)) {
      char code[5];
      YStrPrintf(code, sizeof code, "%s%s", language, country);
      for (uint32_t i = 0; i < GLUE_NUM_LOCALES; ++i) {
        if (!YStrCmpI(code, g_glueLocales[i], 4) && strlen(code) == 4) {
          s_localeIndex = (int32_t)i;
          break;
        }
      }
    }
  }
  ProfileDestroy(profile);
  // Code outside this class, such as GetViolenceLevel, reads the global, so it has to follow the
  // index chosen here.
  g_localeIndex = s_localeIndex;
}

namespace {

int ScriptCommand(const char*, const char* arguments) {
  if (arguments && *arguments)
    FrameScript_ExecuteString(arguments, arguments);
  return 1;
}

// The log stays open while the interface is up: the script errors of the screens go to it too
// (ScriptErrors), and Suspend closes it.
void LoadInterface() {
  if (!ScriptErrorsOpenLog(GLUE_LOG))
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "Error, cannot create QORClient log file \"%s\"!", GLUE_LOG);
  CStatus status;
  FrameXML_LoadTOC(GLUE_TOC, &status);
  ConsoleCommandRegister("script", ScriptCommand, CATEGORY_DEFAULT, nullptr);
  ScriptErrorsWriteStatus(&status);
}

// The root draws the cursor model; without one the window's own pointer stays in view.
void CreateCursor() {
  const char* name = ClientDBGetStringLookup(1);
  if (name && *name) {
    CStatus status;
    s_cursorModel = ModelCreate(name, nullptr, &status);
    SysMessageAddStatus(&status, SYSMSG_GENERAL);
    if (s_cursorModel)
      s_root->SetCursor(s_cursorModel);
  }
  OsGuiShowCursor(s_cursorModel ? 0 : 1);
}

// ---- the idle states ---------------------------------------------------------------------------------
struct STATUS {
  // Has no initializer, unlike the numbers below, so GetStatus must fill it before a handler shows
  // it.
  char    text[CLIENTSERVICES_STATUS_CHARS];
  int32_t operation = 0;
  int32_t code      = 0;
  int32_t result    = 0;
  int     done      = 0;
};

// One state covers several operations in turn. A finished COP_CONNECT starts the login and stays
// in GLUE_CONNECTING, so later polls report the login; a finished login or queue wait leads to the
// character screen.
void IdleConnecting(const STATUS& st) {
  char text[512];
  CGlueMgr::BuildQueueText(st.text, st.code, OsGetTickCount(), text, sizeof text);
  UpdateDialog(text);
  if (!st.done)
    return;
  if (!st.result) {
    OpenDialog("OKAY", st.text);
    s_state = GLUE_IDLE;
    CGlueMgr::SetScreen("login");
    return;
  }
  if (st.operation == COP_CONNECT) {
    S().Login(s_accountName, "");
    return;
  }
  YASSERTTEXT(st.operation == COP_AUTHENTICATE || st.operation == COP_WAIT_QUEUE,
              "op == COP_AUTHENTICATE || op == COP_WAIT_QUEUE");
  YRegSaveString(GLUE_REG_KEY, "AccountName", 0, s_accountName);
  // EnterWorld stores LastAccount together with LastCharacter. If another account logs in, the
  // saved index belongs to someone else's list and is reset to 0; the comparison ignores case.
  char last[GLUE_NAME_CHARS] = "";
  YRegLoadString(GLUE_REG_KEY, "LastAccount", 0, last, sizeof last);
  if (YStrCmpI(last, s_accountName, GLUE_NAME_CHARS))
    YRegSaveValue(GLUE_REG_KEY, "LastCharacter", 0, 0);
  s_state = GLUE_IDLE;
  CloseDialog();
  CharSelectSelect(-1);
  CGlueMgr::SetScreen("charselect");
}

void IdleCharacters(const STATUS& st) {
  YASSERTTEXT(st.operation == COP_GET_CHARACTERS, "op == COP_GET_CHARACTERS");
  UpdateDialog(st.text);
  if (!st.done)
    return;
  // Both outcomes end in the idle state, so a click on the OKAY dialog takes the GLUE_IDLE branch
  // of StatusDialogClick.
  s_state = GLUE_IDLE;
  if (!st.result) {
    OpenDialog("OKAY", st.text);
    return;
  }
  CloseDialog();
  CharSelectUpdateList();
}

// An operation whose failure stays in an OK dialog: true once it has succeeded, back in the idle
// state with the dialog closed.
bool Succeeded(const STATUS& st, bool expected, const char* expression) {
  // The dialog follows the status text on every poll, and false means either still running or
  // failed. The operation code is checked only after success, so a failed operation ends in its
  // dialog and not in the assertion.
  UpdateDialog(st.text);
  if (!st.done)
    return false;
  if (!st.result) {
    OpenDialog("OKAY", st.text);
    s_state = GLUE_IDLE;
    return false;
  }
  // An operation that completed with another code than the state expects cannot be recovered from.
  YASSERTTEXT(expected, expression);
  s_state = GLUE_IDLE;
  CloseDialog();
  return true;
}

void IdleRealms(const STATUS& st) {
  if (Succeeded(st, st.operation == COP_GET_REALMS, "op == COP_GET_REALMS"))
    GlueSignal(GLUEEVENT_OPEN_REALM_LIST);
}

void IdleCreate(const STATUS& st) {
  if (!Succeeded(st, st.operation == COP_CREATE_CHARACTER, "op == COP_CREATE_CHARACTER"))
    return;
  GlueSignal(GLUEEVENT_SELECT_LAST_CHARACTER);
  CGlueMgr::SetScreen("charselect");
}

// Does not pass through GLUE_IDLE when done: GetCharacterList sets the next state and opens its
// own dialog.
void IdleDelete(const STATUS& st) {
  UpdateDialog(st.text);
  if (!st.done)
    return;
  CharSelectSelect(0);
  CGlueMgr::GetCharacterList();
}

// Works in two phases over several idle events. Once the loading screen is active, the first saves
// the character's data, suspends the interface and enters the world; the second, recognised by
// s_suspended, waits for file reads to finish and then logs the character in.
void IdleEnterWorld() {
  if (!S().LoadingScreenIsActive())
    return;
  if (!s_suspended) {
    CHARINFO* c = s_enterWorldCharacter;
    if (!c) {
      s_state = GLUE_IDLE;
      return;
    }
    // The guid, map and position are copied out first because Suspend destroys the character
    // selection that c came from.
    s_enterWorldGuid = c->data.guid;
    int32_t            map = (int32_t)c->data.map;
    NQuillan::C3Vector position(c->data.position[0], c->data.position[1], c->data.position[2]);
    CGlueMgr::Suspend();
    S().EnterWorld(map, position);
    return;
  }
  if (S().AsyncFileReadIsBusy())
    return;
  s_state = GLUE_IDLE;
  SoundInterfacePlayGlueMusic(nullptr);
  S().LoginCharacter(s_enterWorldGuid);
}

}  // namespace

// ---- life -------------------------------------------------------------------------------------------
namespace CGlueMgr {

// The flag opens the GlueSignal functions, which drop their events until the names are installed.
void InitEventNames() {
  FrameScript_SetScriptEvents(g_glueEventNames, NUM_GLUE_EVENTS);
  s_eventsInstalled = true;
}

void Initialize() {
  s_initialized = true;
  SetNetworkHooks(1);
  Resume();
  LoadLocale();
  EventRegisterEx(EVENT_ID_IDLE, Idle, nullptr, GLUE_IDLE_PRIORITY);
}

// Does nothing when not initialized, so a repeated Shutdown or Destroy does no harm.
void Shutdown() {
  if (!s_initialized)
    return;
  Suspend();
  s_initialized = false;
  EventUnregister(EVENT_ID_IDLE, Idle);
  SetNetworkHooks(0);
}

// Only the pointer is kept, so the table must outlive its use. Null selects the empty shell, which
// lets the wrappers call through s_shell without a check.
void SetShell(const CGLUESHELL* shell) { s_shell = shell ? shell : &s_noShell; }

void SetNetworkHooks(int install) {
  NetClientSetGlueHooks(install ? &s_netHooks : nullptr);
  ClientServicesSetGlueHooks(install ? &s_servicesHooks : nullptr);
}

void Destroy()   { Shutdown(); }
void EnterGlue() { Resume(); }

void Resume() {
  // An existing root means the interface is already up, so EnterGlue may be called at any time
  // without building it twice.
  if (s_root)
    return;
  s_disconnectRequested = false;
  s_reconnect           = false;
  s_suspended           = false;
  s_state               = GLUE_IDLE;
  s_enterWorldCharacter = nullptr;
  // Must exist before CreateCursor, which hands the cursor model to it.
  s_root = new CSimpleTop();
  CreateCursor();
  // The order matters: the script system is reset before anything is registered, and the functions
  // and event names are in place before LoadInterface loads the screens that use them.
  FrameScript_Reset();
  ScriptErrorsRegisterFunction();
  FrameScript_ExecuteFile(GLUE_STRINGS);
  RegisterSimpleFrameScriptMethods();
  GlueScriptRegister();
  CharSelectRegisterScriptFunctions();
  CharCreateInfo::RegisterScriptFunctions();
  SoundInterfaceRegisterScriptFunctions();
  InitEventNames();
  CharCreateInfo::Initialize();
  LoadInterface();
}

void Suspend() {
  if (!s_root)
    return;
  // Stays set until Resume. Idle keeps running meanwhile, and IdleEnterWorld uses the flag to find
  // its second phase.
  s_suspended = true;
  CharSelectDestroy();
  CharCreateInfo::Destroy();
  // The root goes before the cursor model's handle is closed, because it draws that model.
  delete s_root;
  s_root = nullptr;
  if (s_cursorModel)
    HandleClose(s_cursorModel);
  s_cursorModel = nullptr;
  OsGuiShowCursor(1);
  UnregisterSimpleFrameScriptMethods();
  GlueScriptUnregister();
  CharSelectUnregisterScriptFunctions();
  CharCreateInfo::UnregisterScriptFunctions();
  SoundInterfaceUnregisterScriptFunctions();
  ScriptErrorsUnregisterFunction();
  ConsoleCommandUnregister("script");
  ScriptErrorsCloseLog();
}

int Idle(const void*, void*) {
  // A reload waits for the idle state, so it never interrupts a running operation. s_currentScreen
  // is untouched by Suspend and Resume, which is how the same screen comes back afterwards.
  if (s_state == GLUE_IDLE) {
    if (s_reloadRequested && !s_suspended) {
      Suspend();
      Resume();
      SetScreen(s_currentScreen);
    }
    // Also cleared while suspended: that request is dropped, since the next Resume builds the
    // interface afresh anyway.
    s_reloadRequested = false;
    return 1;
  }
  STATUS st;
  st.done = S().GetStatus(st.text, &st.operation, &st.code, &st.result);
  switch (s_state) {
  case GLUE_CONNECTING:       IdleConnecting(st); break;
  case GLUE_GET_CHARACTERS:   IdleCharacters(st); break;
  case GLUE_GET_REALMS:       IdleRealms(st); break;
  case GLUE_CREATE_CHARACTER: IdleCreate(st); break;
  case GLUE_DELETE_CHARACTER: IdleDelete(st); break;
  case GLUE_ENTER_WORLD:      IdleEnterWorld(); break;
  // The state does not change here, so the dialog is signalled on every idle event until
  // StatusDialogClick leaves it.
  case GLUE_WORLD_MESSAGE:    OpenDialog("OKAY", st.text); break;
  default: break;
  }
  return 1;
}

// ---- screens and operations ------------------------------------------------------------------------
void SetScreen(const char* screen) {
  GlueSignalText(GLUEEVENT_SET_GLUE_SCREEN, screen ? screen : "");
}

// Only records the name, while SetScreen only signals the event. A reload goes back to the screen
// recorded here, so it must be kept up to date.
void SetCurrentScreen(const char* screen) { YStrCopy(s_currentScreen, screen ? screen : "", GLUE_NAME_CHARS); }
const char* GetCurrentScreen()            { return s_currentScreen; }

void QuitGame() { EventCloseCurrentContext(); }

void DefaultServerLogin() {
  // A login request during another operation is ignored, which keeps a second click from starting
  // a second connection.
  if (s_state != GLUE_IDLE)
    return;
  const char* account = S().GetAccountName();
  // This copy serves the login and the registry entries, so it has to be taken before
  // StartConnect.
  YStrCopy(s_accountName, account ? account : "", GLUE_NAME_CHARS);
  StartConnect();
}

void GetRealmList() {
  s_state = GLUE_GET_REALMS;
  OpenDialog("CANCEL", Text("REALM_LIST_IN_PROGRESS"));
  S().GetRealmList();
}

void ChangeRealm(const REALM_INFO* realm) {
  if (!realm)
    return;
  ClientServices::SetRealmName(realm->name);
  if (S().IsConnected()) {
    // Both flags are set before the disconnect because HandleDisconnect reads them; without them
    // the drop would be treated as a lost connection and the new realm would not be joined.
    s_disconnectRequested = true;
    s_reconnect           = true;
    S().DisconnectFromServer();
    return;
  }
  StartConnect();
}

void GetCharacterList() {
  // The message has to be dismissed first; StatusDialogClick leaves this state and then asks for
  // the list itself.
  if (s_state == GLUE_WORLD_MESSAGE)
    return;
  s_state = GLUE_GET_CHARACTERS;
  OpenDialog("CANCEL", Text("CHAR_LIST_RETRIEVING"));
  S().GetCharacters();
}

void CreateCharacter(const void* request) {
  s_state = GLUE_CREATE_CHARACTER;
  OpenDialog("CANCEL");
  S().CreateCharacter(request);
}

void DeleteCharacter(uint64_t guid) {
  if (!guid)
    return;
  s_state = GLUE_DELETE_CHARACTER;
  OpenDialog("CANCEL");
  S().DeleteCharacter(guid);
}

void EnterWorld() {
  CHARINFO* c = CharSelectGetSelected();
  // Without a selected character or a connection nothing is saved and the state stays as it is.
  if (!c || !S().IsConnected())
    return;
  s_enterWorldCharacter = c;
  YRegSaveValue(GLUE_REG_KEY, "LastCharacter", 0, (uint32_t)CharSelectGetSelectedIndex());
  YRegSaveString(GLUE_REG_KEY, "LastAccount", 0, s_accountName);
  const char* address = S().GetRealmAddress();
  YRegSaveString(GLUE_REG_KEY, "LastRealm", 0, address ? address : "");
  ModelCacheClear();
  TextureFlushAll();
  TextureGxCacheFlush();
  // IdleEnterWorld does nothing until this loading screen reports itself active, so the interface
  // is not torn down before something covers it.
  S().LoadingScreenEnable();
  s_state = GLUE_ENTER_WORLD;
}

void StatusDialogClick() {
  switch (s_state) {
  case GLUE_IDLE:
    S().ClearPendingCallback();
    break;
  case GLUE_CONNECTING:
  case GLUE_CREATE_CHARACTER:
  case GLUE_DELETE_CHARACTER:
  case GLUE_ENTER_WORLD:
    S().Cancel();
    s_state = GLUE_IDLE;
    break;
  // Cancelling here also returns to the login screen, unlike the cases above, which stay where
  // they are.
  case GLUE_GET_CHARACTERS:
    S().Cancel();
    s_state = GLUE_IDLE;
    SetScreen("login");
    break;
  case GLUE_WORLD_MESSAGE:
    // GetCharacterList returns at once in GLUE_WORLD_MESSAGE, so the state has to change first.
    s_state = GLUE_IDLE;
    GetCharacterList();
    break;
  default:
    break;
  }
}

void RequestDisconnect() { s_disconnectRequested = true; }
void RequestReload()     { s_reloadRequested = true; }

// ---- network callbacks ------------------------------------------------------------------------------
int HandleDisconnect(NetClient* connection) {
  // Taken before the state is reset, because it decides below which message the user sees.
  bool wasConnecting = s_state == GLUE_CONNECTING;
  s_state = GLUE_IDLE;
  // A requested disconnect is expected: it shows no message and does not leave the world, and at
  // most connects again. The flags are cleared first so that the next drop is judged afresh.
  if (s_disconnectRequested) {
    s_disconnectRequested = false;
    if (s_reconnect) {
      s_reconnect = false;
      StartConnect();
    }
    return 1;
  }
  if (!S().IsCurrentConnection(connection))
    return 1;
  S().LeaveWorld(0, 1, 0);
  EventSetMouseMode(0, 0);
  // The interface must be back before the events below, or no screen would be there to show them.
  if (s_suspended)
    Resume();
  if (!wasConnecting) {
    GlueSignal(GLUEEVENT_DISCONNECTED_FROM_SERVER);
    return 1;
  }
  // A drop while connecting may come from a failed operation. If the status holds such a failure
  // its own text is shown, otherwise the general disconnect event.
  STATUS st;
  st.done = S().GetStatus(st.text, &st.operation, &st.code, &st.result);
  if (st.done && !st.result)
    OpenDialog("OKAY", st.text);
  else
    GlueSignal(GLUEEVENT_DISCONNECTED_FROM_SERVER);
  return 1;
}

void UpdateQueuePosition(int32_t position) {
  if (position < 0)
    position = 0;
  // A new position moves the history down one slot. Until the last slot is filled, repeated
  // positions are stored too; after that a repeat only renews the time of the newest sample.
  if (position != s_queue[0].position || !s_queue[GLUE_QUEUE_SAMPLES - 1].time) {
    memmove(&s_queue[1], &s_queue[0], sizeof s_queue[0] * (GLUE_QUEUE_SAMPLES - 1));
    s_queue[0].position = position;
  }
  uint32_t now = OsGetTickCount();
  s_queue[0].time = now ? now : 1;   // 0 marks an empty sample
  const QUEUESAMPLE& oldest = s_queue[GLUE_QUEUE_SAMPLES - 1];
  // Without a full history or any progress since the oldest sample there is no rate to compute,
  // and the previous estimate stays.
  if (!oldest.time || s_queue[0].position >= oldest.position)
    return;
  // Milliseconds per place gained (negative), then the time the remaining places take; in 64 bits
  // so that a long wait or a huge position cannot overflow.
  int64_t perPlace = (int64_t)(uint32_t)(s_queue[0].time - oldest.time) /
                     ((int64_t)s_queue[0].position - oldest.position);
  // From place 100 at 10000 ms to place 90 at 70000 ms, perPlace is 60000 / -10 = -6000, so the 90
  // places left give 540000 ms.
  int64_t estimate = -((int64_t)position * perPlace);
  s_queueEstimate  = (int32_t)(estimate < 0 ? 0 : estimate > INT32_MAX ? INT32_MAX : estimate);
}

// Zeroed times mark all samples as empty, so a new queue does not mix with the progress of an
// earlier one.
void ClearQueueEstimate() {
  memset(s_queue, 0, sizeof s_queue);
  s_queueEstimate = 0;
}

void BuildQueueText(const char* status, int32_t statusCode, uint32_t now, char* text, size_t size) {
  // Outside the queue, or before an estimate exists, the status is shown unchanged.
  if (statusCode != AUTH_WAIT_QUEUE || s_queueEstimate <= 0) {
    YStrCopy(text, status, size);
    return;
  }
  // The estimate counts from the newest sample. With 540000 ms estimated at 70000 and now at
  // 100000, 510000 ms remain, which the division below shows as 8 whole minutes.
  int64_t remaining = (int64_t)(uint32_t)s_queue[0].time + s_queueEstimate - (int64_t)now;
  char    line[256];
  if (remaining <= 0 || remaining < GLUE_QUEUE_SECONDS_MS)
    YStrCopy(line, Text("QUEUE_TIME_LEFT_SECONDS"), sizeof line);
  else if (!YStrPrintfChecked(line, sizeof line, Text("QUEUE_TIME_LEFT"), "d", (int)(remaining / 60000)))
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "QUEUE_TIME_LEFT does not take one integer");
  YStrPrintf(text, size, "%s\n%s", status, line);
}

// ---- state ------------------------------------------------------------------------------------------------
uint32_t    GetState()         { return s_state; }
// Sets the bare value: no dialog opens and no service is called, so the next Idle runs the handler
// of whatever state is given.
void        SetState(uint32_t state) { s_state = state; }
int         IsInitialized()    { return s_initialized; }
int         IsSuspended()      { return s_suspended; }
int32_t     GetLocaleIndex()   { return s_localeIndex; }
int32_t     GetRegion()        { return s_region; }
const char* GetAccountName()   { return s_accountName; }
int32_t     GetQueueEstimate() { return s_queueEstimate; }

// Null restores the default table. Only the pointer is kept, and S() reads it on each call, so a
// change takes effect at once and the table must stay alive.
void SetServices(const CGLUESERVICES* services) { s_services = services ? services : &s_defaultServices; }
const CGLUESERVICES& Services()                { return *s_services; }

uint32_t    GetQueueTime()     { return s_queue[0].time; }
int32_t     GetQueuePosition() { return s_queue[0].position; }

}  // namespace CGlueMgr

// ---- events ----------------------------------------------------------------------------------------
void GlueSignal(uint32_t event) {
  if (s_eventsInstalled)
    FrameScript_SignalEvent(event);
}

void GlueSignalText(uint32_t event, const char* text) {
  // The text goes in as an argument and not as the format, so a percent sign in a status message
  // is shown as it is.
  if (s_eventsInstalled)
    FrameScript_SignalEventArgs(event, "%s", text ? text : "");
}

void GlueSignalTexts(uint32_t event, const char* first, const char* second) {
  if (s_eventsInstalled)
    FrameScript_SignalEventArgs(event, "%s%s", first ? first : "", second ? second : "");
}

void GlueSignalNumber(uint32_t event, int32_t value) {
  if (s_eventsInstalled)
    FrameScript_SignalEventArgs(event, "%d", (int)value);
}
