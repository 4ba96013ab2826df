/*
 * Offers the rest of the client a set of free functions that work on one current connection, and
 * builds the system report. A request opens an operation on that connection and sends its message;
 * the answer arrives later through PollNetwork, and callers follow it with GetStatus. PollNetwork
 * therefore has to be called regularly, and Initialize must come before the other requests.
 * Modules above the services are reached through two hook tables, while modules below are handed
 * function pointers on Initialize and lose them again in Destroy.
 */
#include "QorServices/ClientServices.h"
#include "QorServices/QorServicesInt.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleOutput.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCache.h"
#include "FrameScript/FrameScript.h"
#include "Net/NetClient/QDataStore.h"
#include "Net/NetClient/ShaRandom.h"
#include "Os/OSSystem.h"
#include "Os/OsCpu.h"
#include "Os/Time.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "DB/QorClientDB.h"
#include "Game/ValidateName.h"
#include "WorldClient/WorldHooks.h"
#include "YErr.h"
#include "YStr.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

// The connection that Initialize creates and Destroy deletes. It needn't be the current one.
ClientConnection* g_clientConnection;

namespace {

// The connection the functions here act on, not owned through this pointer. Initialize points it
// at g_clientConnection, and SetCurrentConnection may swap it.
ClientConnection*       s_currentConnection;
// Stays true through Destroy, so a later Initialize neither registers the variable nor runs the
// script again.
bool                    s_variablesRegistered;
// Has one character more than the longest name for the terminator. The text counts only while
// s_accountKnown is set.
char                    s_accountName[CLIENTSERVICES_ACCOUNT_CHARS + 1];
bool                    s_accountKnown;
CLIENTREPORTMACHINEPROC s_machineProc;

// These empty functions fill the default tables, so a hook can be called without a null check even
// when no interface is attached.
void NoQueuePosition(int32_t)    {}
void NoQueueEstimate()           {}
void NoLeaveWorld(int, int, int) {}
void NoQuit()                    {}
const CLIENTSERVICESGLUEHOOKS   s_noGlue  = {NoQueuePosition, NoQueueEstimate};
const CLIENTSERVICESSHELLHOOKS  s_noShell = {NoLeaveWorld, NoQuit};
const CLIENTSERVICESGLUEHOOKS*  s_glue    = &s_noGlue;
const CLIENTSERVICESSHELLHOOKS* s_shell   = &s_noShell;

// Every free function needs the current connection: a fatal check, and nothing done without it.
ClientConnection* Current(const char* file, int line) {
  if (!s_currentConnection)
    YErrReportError(YERR_ASSERTION, file, line, "s_currentConnection", 0, 1);
  return s_currentConnection;
}
// A macro, so that the report names the file and line of the calling function. The result can
// still be null and has to be tested before use.
#define CURRENT() Current(__FILE__, __LINE__)

// Logs the character out at once; a logout that cannot be asked for says why.
int LogoutCommand(const char*, const char*) {
  // Reads the pointer directly instead of through CURRENT(): typing the command without a
  // connection is answered with a message, not a fatal error.
  const ClientConnection* c = s_currentConnection;
  if (c && c->m_inWorld) {
    ConsoleWrite("Logging out...", CONSOLE_COLOR_DEFAULT);
    ClientServices::Logout(1);
    return 1;
  }
  // Tested in this order because m_charLoginSent stays set for the whole session. Here the
  // character is known not to be in the world, so a set flag can only mean that the login is still
  // under way.
  const char* why = !c || !c->m_connected ? "Cannot log out: not connected to a server"
                    : c->m_charLoginSent  ? "Cannot log out yet: the character is still entering the world"
                                          : "Cannot log out: no character is in the world";
  ConsoleWrite(why, CONSOLE_COLOR_ERROR);
  return 1;
}

// For messages that consist of nothing but their id.
void SendEmpty(uint32_t id) {
  QDataStore msg;
  msg.Put(id);
  msg.Finalize();
  ClientServices::Send(&msg);
}

// ---- the system report ---------------------------------------------------------------------------
void PlatformMachine(CLIENTREPORTMACHINE* m) {
  uint32_t size = sizeof m->userName;
  if (!OsGetUserName(m->userName, &size))
    m->userName[0] = 0;
  // size is set again because the call above takes its address and may have changed it.
  size = sizeof m->computerName;
  if (!OsGetComputerName(m->computerName, &size))
    m->computerName[0] = 0;
  m->processors = OsGetProcessorCount();
  OsCpuGetFeatures(&m->vendor);
  m->ticksPerSecond = OsGetProcessorTicksPerSecond();
  m->memoryBytes    = OsGetTotalPhysicalMemory();
  OsGetOsTypeName(m->osText, sizeof m->osText);
}

// Accepts any number: 2 gives "AMD", while 4 and above fall back to "Unknown".
const char* VendorName(uint32_t vendor) {
  static const char* const s_names[] = {"Unknown", "intel", "AMD", "PPC"};
  return vendor < 4 ? s_names[vendor] : "Unknown";
}

// Appends lines to the report, each cut to CLIENTSERVICES_REPORT_LINE characters.
class ReportWriter {
public:
  // Writes into the caller's buffer and doesn't own it. From the start and after each character
  // the text is terminated, unless the size is 0, in which case nothing is ever written.
  ReportWriter(char* buffer, size_t size) : m_buffer(buffer), m_size(size), m_length(0), m_column(0) {
    if (size)
      buffer[0] = 0;
  }
  void Text(const char* text) {
    for (; *text; ++text) {
      if (*text == '\n')
        m_column = 0;
      else if (m_column++ >= CLIENTSERVICES_REPORT_LINE)
        continue;
      // Keeps the last byte for the terminator: a buffer of 10 takes 9 characters, and the rest of
      // the text is dropped.
      if (m_length + 1 >= m_size)
        return;
      m_buffer[m_length++] = *text;
      m_buffer[m_length]   = 0;
    }
  }
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char    line[1024];
    va_list args;
    va_start(args, format);
    // Formatted text is cut to 1023 characters here, before the line limit is applied.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Text(line);
  }

private:
  char*  m_buffer;
  size_t m_size;
  size_t m_length;
  size_t m_column;
};

// Turns a missing text into an empty one, because the result goes to a %s.
const char* LocName(const DBLOCSTRING& name) {
  const char* text = name.Get();
  return text ? text : "";
}

// Adds the active player's state to the report. It writes nothing when there is no active player
// or its object can't be found as a player. Database records that are missing are replaced by a
// fixed word or left out, so unknown ids don't stop the report.
void WriteCharacter(ReportWriter& out) {
  uint64_t    guid   = ClntObjMgrGetActivePlayer();
  CGObject_C* object = guid ? ClntObjMgrObjectPtr(__FILE__, __LINE__, guid) : nullptr;
  if (!object || !object->IsA(TYPE_PLAYER))
    return;
  CGPlayer_C*     player = static_cast<CGPlayer_C*>(object);
  const uint32_t* fields = player->GetFieldBlock();
  // One field packs several bytes: race in the lowest, then class, then sex. 0x00010401 gives race
  // 1, class 4 and sex 1, "Female".
  uint32_t        bytes0 = fields[UNIT_FIELD_BYTES_0];
  uint32_t        sex    = bytes0 >> 16 & 0xFF;
  const ChrRacesRec*   race  = g_chrRacesDB.GetRecord((int32_t)(bytes0 & 0xFF));
  const ChrClassesRec* cls   = g_chrClassesDB.GetRecord((int32_t)(bytes0 >> 8 & 0xFF));
  static const char* const s_sexes[] = {"Male", "Female", "Neuter"};
  out.Format("Character:\t%s (level %i %s %s %s)\n", player->GetName(), (int)fields[UNIT_FIELD_LEVEL],
             race ? LocName(race->m_Name) : "Unknown", sex < 3 ? s_sexes[sex] : "Unknown gender",
             cls ? LocName(cls->m_Name) : "Unknown");
  uint32_t      mapId = player->GetMapID();
  const MapRec* map   = g_mapDB.GetRecord((int32_t)mapId);
  // An id without a record is still printed as a bare number.
  if (map)
    out.Format("Map:\t\t%u (%s)\n", mapId, LocName(map->m_MapName));
  else
    out.Format("Map:\t\t%u\n", mapId);
  const AreaTableRec* zone = g_areaTableDB.GetRecord((int32_t)player->m_zoneId);
  if (zone) {
    out.Format("Zone:\t\t%s", LocName(zone->m_AreaName));
    // The subzone goes on the same line as the zone, which is why the newline is written
    // separately afterwards.
    if (const AreaTableRec* sub = g_areaTableDB.GetRecord((int32_t)player->m_subZoneId))
      out.Format(" - %s", LocName(sub->m_AreaName));
    out.Text("\n");
  }
  NQuillan::C3Vector position;
  player->GetPosition(&position);
  out.Format("Position:\t%f %f %f, %f\n", position.x, position.y, position.z, player->GetFacing());
  // The 64-bit id lies in two neighbouring 32-bit fields, low half first. The cast has to come
  // before the shift, or the high half would be lost.
  uint64_t targetGuid = (uint64_t)fields[UNIT_FIELD_TARGET + 1] << 32 | fields[UNIT_FIELD_TARGET];
  if (targetGuid) {
    // The target may be set without its object being known here, so the pointer is checked before
    // its name is read.
    CGObject_C* target = ClntObjMgrObjectPtr(__FILE__, __LINE__, targetGuid);
    if (target && target->IsA(TYPE_UNIT))
      out.Format("Target:\t%s\n", target->GetName());
  }
  out.Text("Auras:\n");
  for (uint32_t slot = 0; slot < UNIT_AURA_SLOTS; ++slot) {
    // 0 marks an empty slot. Slots in use needn't be adjacent, so the loop goes over all of them.
    uint32_t id = fields[UNIT_FIELD_AURA + slot];
    if (!id)
      continue;
    const SpellRec* spell = g_spellDB.GetRecord((int32_t)id);
    out.Format("\t%s(%d)\n", spell ? LocName(spell->m_Name) : "UNKNOWN", (int)id);
  }
}

}  // namespace

// Passing null restores the empty table, so ServicesGlue always has something to return. Only the
// pointer is kept: the table must live as long as it is set.
void ClientServicesSetGlueHooks(const CLIENTSERVICESGLUEHOOKS* hooks)   { s_glue = hooks ? hooks : &s_noGlue; }
void ClientServicesSetShellHooks(const CLIENTSERVICESSHELLHOOKS* hooks) { s_shell = hooks ? hooks : &s_noShell; }
const CLIENTSERVICESGLUEHOOKS&  ServicesGlue()  { return *s_glue; }
const CLIENTSERVICESSHELLHOOKS& ServicesShell() { return *s_shell; }

// Replaces the source of the machine facts for the report; null goes back to PlatformMachine.
void ClientServicesSetMachineProc(CLIENTREPORTMACHINEPROC proc) { s_machineProc = proc; }

// Writes the caller's text, the machine, the account with its realm, and the character if one is
// in the world. The result always fits in size and is cut at the end if it would be longer. Can be
// called without a connection as long as no account name is set, because GetRealmAddress insists
// on one.
void ClientServicesBuildReport(const char* text, char* buffer, size_t size) {
  ReportWriter out(buffer, size);
  out.Text(text ? text : "");
  out.Text("\n\n\n");
  // Zeroed first, so whatever the machine function leaves unset prints as 0 or an empty text.
  CLIENTREPORTMACHINE machine = {};
  (s_machineProc ? s_machineProc : PlatformMachine)(&machine);
  if (machine.userName[0])
    out.Format("Username:\t%s\n", machine.userName);
  if (machine.computerName[0])
    out.Format("Computer:\t%s\n", machine.computerName);
  out.Format("Processors:\t%u\n", machine.processors);
  out.Format("Processor vendor:\t%s\n", VendorName(machine.vendor));
  double ticks = (double)machine.ticksPerSecond;
  // The switch to GHz comes slightly below 1000 MHz: 995000000 prints as 0.99 or 1.00 GHz
  // depending on rounding, and 866000000 as 866.00MHz.
  if (ticks >= 990000000.0)
    out.Format("Processor speed:\t%6.2f%cHz\n", ticks / 1000000.0 / 1000.0, 'G');
  else
    out.Format("Processor speed:\t%6.2f%cHz\n", ticks / 1000.0 / 1000.0, 'M');
  out.Format("Memory:\t%uMB\n", machine.memoryBytes / (1024u * 1024u));
  out.Format("OS:\t\t%s\n", machine.osText);
  out.Format("Version:\t%s\n", CLIENTSERVICES_VERSION);
  if (const char* account = ClientServices::GetAccountName()) {
    out.Format("Realm:\t%s (%s)\n", ClientServices::GetRealmName(), ClientServices::GetRealmAddress());
    out.Format("Account:\t%s\n", account);
  }
  // Tested directly, so that a missing connection just leaves the character out.
  if (s_currentConnection && s_currentConnection->m_inWorld)
    WriteCharacter(out);
}

namespace {

// The world and the object classes sit below the services and reach them through hooks.
constexpr OBJMGRSERVICES s_objMgrServices = {ClientServices::Send, ClientServices::SetMessageHandler,
                                             ClientServices::ClearMessageHandler};
// So do the query caches.
constexpr DBCACHESERVICES s_dbCacheServices = {ClientServices::Send, ClientServices::SetMessageHandler,
                                               ClientServices::ClearMessageHandler};

}  // namespace

namespace ClientServices {

// ---- life ------------------------------------------------------------------------------------------
void Initialize(const void* sessionRecord) {
  g_shaRandom.Seed(OsGetTickCount());
  if (!g_clientConnection)
    g_clientConnection = new ClientConnection;
  YASSERT(g_clientConnection != nullptr);
  SESSIONRECORD record;
  memset(&record, 0, sizeof record);
  if (sessionRecord)
    memcpy(&record, sessionRecord, sizeof record);
  g_clientConnection->Connect(&record);
  // The local copy holds the session key, so it is wiped as soon as the connection has its own.
  explicit_bzero(&record, sizeof record);
  s_currentConnection = g_clientConnection;
  ClntObjMgrSetServices(&s_objMgrServices);
  DBCacheSetServices(&s_dbCacheServices);
  WorldSetClientServicesSend(Send);
  ConsoleCommandRegister("logout", LogoutCommand, CATEGORY_DEFAULT, nullptr);
  // The command above is registered each time because Destroy removes it. The variable and the
  // script below are handled once per process.
  if (s_variablesRegistered)
    return;
  s_variablesRegistered = true;
  // Comes before the script is run, so the variable already exists for the commands in it.
  CVarRegister("realmList", "Address of realm list server", 0, CLIENTSERVICES_REALMLIST_DEFAULT, nullptr,
               CATEGORY_NET, false, nullptr);
  ConsoleCommandExecute("run realmlist.qtf", 0);
}

// First cuts off the modules that send through the services, then closes the connection. The order
// matters, since those modules would otherwise hold on to services with no connection behind them.
void Destroy() {
  WorldSetClientServicesSend(nullptr);
  ClntObjMgrSetServices(nullptr);
  DBCacheSetServices(nullptr);
  ConsoleCommandUnregister("logout");
  if (g_clientConnection) {
    // Handlers go first: nothing may run into a connection that is closing.
    g_clientConnection->Shutdown();
    delete g_clientConnection;
  }
  // Both pointers are cleared, because s_currentConnection usually names the object just deleted.
  g_clientConnection  = nullptr;
  s_currentConnection = nullptr;
  // Frees the replies nobody will ask for any more.
  ClientConnectionDropRealmReplies();
}

NetClient* GetCurrentConnection() { return s_currentConnection; }

void SetCurrentConnection(ClientConnection* connection) { s_currentConnection = connection; }

// ---- sending and handlers --------------------------------------------------------------------------
void Send(CDataStore* msg) {
  if (s_currentConnection)
    s_currentConnection->SendMessage(msg);
}

// The handler belongs to the connection that is current now. After a switch to another connection
// it isn't carried over.
void SetMessageHandler(uint32_t msgId, MESSAGE_HANDLER handler, void* param) {
  YASSERT(handler != nullptr);
  if (ClientConnection* c = CURRENT())
    c->SetMessageHandler(msgId, handler, param);
}

void ClearMessageHandler(uint32_t msgId) {
  if (ClientConnection* c = CURRENT())
    c->ClearMessageHandler(msgId);
}

// Realm replies are also offered to g_clientConnection, which may be waiting for one while another
// connection is current. Network events are drained for the current connection only.
void PollNetwork() {
  NetClientPollQueries();
  ClientConnectionPollRealmList(s_currentConnection, g_clientConnection);
  if (s_currentConnection)
    s_currentConnection->DrainEvents();
}

// ---- operations and status ---------------------------------------------------------------------------
void Login(const char* accountName, const char* password) {
  ClientConnection* c = CURRENT();
  if (!c)
    return;
  YASSERT(c->m_initialized);
  YASSERT(c->m_finished);
  YASSERT(accountName != nullptr);
  YASSERT(password != nullptr);
  c->Login();
}

// Returns the finished flag and fills whichever outputs aren't null. text must have room for
// CLIENTSERVICES_STATUS_CHARS characters. It stays empty while an operation runs, except in the
// login queue, where it gives the position.
int GetStatus(char* text, int32_t* operation, int32_t* status, int32_t* result) {
  ClientConnection* c = CURRENT();
  if (text)
    text[0] = 0;
  if (!c)
    return 0;
  if (operation)
    *operation = c->m_operation;
  if (status)
    *status = c->m_status;
  if (result)
    *result = c->m_result;
  if (!text || (!c->m_finished && c->m_status != AUTH_WAIT_QUEUE))
    return c->m_finished;
  // Some statuses come straight from a byte sent by the server, so the range is checked before the
  // table is used. A byte of 200 has no key and prints as "(200)", and so does a key without a
  // localised text, with its own number.
  const char* key   = c->m_status >= 0 && c->m_status < NUM_CLIENT_RESPONSES ? g_clientResponseKeys[c->m_status] : nullptr;
  const char* value = key ? FrameScript_GetText(key, -1, 0) : nullptr;
  if (!value || !*value)
    YStrPrintf(text, CLIENTSERVICES_STATUS_CHARS, "(%i)", (int)c->m_status);
  else if (c->m_status == AUTH_WAIT_QUEUE)
    YStrPrintfChecked(text, CLIENTSERVICES_STATUS_CHARS, value, "d", (int)c->m_queuePosition);
  else
    YStrCopy(text, value, CLIENTSERVICES_STATUS_CHARS);
  return c->m_finished;
}

// Code 0 gives an empty string, as does anything outside the table. Code 1 gives
// "RESPONSE_FAILURE".
const char* GetResponseName(int32_t code) {
  return code >= 1 && code < NUM_CLIENT_RESPONSES ? g_clientResponseKeys[code] : "";
}

uint32_t GetQueuePosition() {
  ClientConnection* c = CURRENT();
  return c ? c->m_queuePosition : 0;
}

// Ends the operation on this side only; nothing is sent to the server. A realm list that arrives
// afterwards is dropped because the operation is finished.
void Cancel() {
  if (ClientConnection* c = CURRENT())
    c->CompleteOperation(RESPONSE_CANCELLED);
}

void ClearPendingCallback() {
  if (ClientConnection* c = CURRENT())
    c->RunCompletionCallback();
}

// Cuts the name at the limit and terminates it, so the source needn't have a NUL if it is at least
// that long.
void SetAccountName(const char* accountName) {
  YASSERT(accountName != nullptr);
  if (!accountName)
    return;
  // At most 64 characters: the launcher's record holds the name without a terminator when it
  // fills all 64 bytes.
  size_t length = strnlen(accountName, CLIENTSERVICES_ACCOUNT_CHARS);
  memcpy(s_accountName, accountName, length);
  s_accountName[length] = 0;
  s_accountKnown        = true;
}

// Only the flag is cleared, and from then on GetAccountName returns null.
void ClearAccountName() { s_accountKnown = false; }

const char* GetAccountName() { return s_accountKnown ? s_accountName : nullptr; }

// ---- realms ----------------------------------------------------------------------------------------------
void GetRealmList() {
  ClientConnection* c = CURRENT();
  if (!c)
    return;
  c->StartOperation(COP_GET_REALMS, REALM_LIST_IN_PROGRESS);
  c->FetchRealmList();
}

// Opens the operation and asks for the realm list; the connection then picks the realm and
// connects by itself. The realm name therefore has to be set before the list arrives.
void Connect() {
  ClientConnection* c = CURRENT();
  if (!c)
    return;
  YASSERT(c->m_finished);
  ServicesGlue().ClearQueueEstimate();
  c->StartOperation(COP_CONNECT, CSTATUS_CONNECTING);
  // An existing connection is reported as success straight away, with no new fetch.
  if (c->m_connected) {
    c->FinishOperation(RESPONSE_CONNECTED, 1);
    return;
  }
  c->FetchRealmList();
}

uint32_t GetNumRealms() {
  ClientConnection* c = CURRENT();
  return c ? c->m_realms.Count() : 0;
}

// The callback gets pointers into the connection's list. It must not start a new fetch, which
// would empty the list during the loop.
uint32_t EnumRealms(REALMENUMPROC callback, void* param) {
  ClientConnection* c = CURRENT();
  if (!c)
    return 0;
  for (uint32_t i = 0; i < c->m_realms.Count(); ++i)
    callback(&c->m_realms[i], param);
  return c->m_realms.Count();
}

// The pointer is valid until the realm list is next changed. An index past the end gives null.
const REALM_INFO* GetRealmInfo(uint32_t index) {
  ClientConnection* c = CURRENT();
  return c && index < c->m_realms.Count() ? &c->m_realms[index] : nullptr;
}

void SetRealmName(const char* name) {
  if (CVar* cvar = CVarLookup("realmName"))
    cvar->Set(name ? name : "", true, false, false);
}

const char* GetRealmName() {
  CVar* cvar = CVarLookup("realmName");
  return cvar && cvar->m_stringValue ? cvar->m_stringValue : "";
}

// Empty until a realm has been chosen. It keeps the last one afterwards, so it doesn't tell
// whether the connection is up.
const char* GetRealmAddress() {
  ClientConnection* c = CURRENT();
  return c ? c->m_realmAddress : "";
}

int IsConnected() {
  ClientConnection* c = CURRENT();
  return c ? c->m_connected : 0;
}

int DisconnectFromServer() {
  ClientConnection* c = CURRENT();
  if (!c || !c->m_connected)
    return 0;
  c->Disconnect();
  // Set here directly, so IsConnected is right as soon as this returns.
  c->m_connected = 0;
  return 1;
}

// ---- characters -------------------------------------------------------------------------------------------
namespace {

// Starts an operation that needs the game server; false (finished at once) when it is down.
bool StartServerOperation(ClientConnection* c, int32_t operation, int32_t status) {
  c->StartOperation(operation, status);
  if (c->m_connected)
    return true;
  c->CompleteOperation(RESPONSE_FAILED_TO_CONNECT);
  return false;
}

}  // namespace

void GetCharacters() {
  ClientConnection* c = CURRENT();
  if (!c)
    return;
  // Emptied before the request, so the old characters don't show while the new list is on its way
  // or after a failure.
  c->m_characters.Clear();
  if (StartServerOperation(c, COP_GET_CHARACTERS, CHAR_LIST_RETRIEVING))
    SendEmpty(CMSG_CHAR_ENUM);
}

uint32_t GetNumCharacters() {
  ClientConnection* c = CURRENT();
  return c ? c->m_characters.Count() : 0;
}

uint32_t EnumCharacters(CHARACTERENUMPROC callback, void* param) {
  ClientConnection* c = CURRENT();
  if (!c)
    return 0;
  for (uint32_t i = 0; i < c->m_characters.Count(); ++i)
    callback(&c->m_characters[i], param);
  return c->m_characters.Count();
}

// request holds 48 bytes of name followed by 9 more that are sent unchanged, so 57 bytes must be
// readable.
void CreateCharacter(const void* request) {
  YASSERT(request != nullptr);
  ClientConnection* c = CURRENT();
  // The null tests stand before StartServerOperation, so a call without a request opens no
  // operation.
  if (!c || !request || !StartServerOperation(c, COP_CREATE_CHARACTER, CHAR_CREATE_IN_PROGRESS))
    return;
  const uint8_t* bytes = static_cast<const uint8_t*>(request);
  char           name[CHARACTER_NAME_CHARS + 1];
  memcpy(name, bytes, CHARACTER_NAME_CHARS);
  // The name may fill all 48 bytes, so the local copy has one more for the terminator.
  name[CHARACTER_NAME_CHARS] = 0;
  QDataStore msg;
  msg.Put(CMSG_CHAR_CREATE);
  msg.Put(name);
  msg.PutData(bytes + CHARACTER_NAME_CHARS, 9);
  msg.Finalize();
  Send(&msg);
}

int32_t ValidateCharacterName(const char* name) {
  // Relies on the validator counting its results in the order of the CHAR_NAME statuses, starting
  // at 0: CHAR_NAME_NO_NAME is 55, so a result of 2 becomes 57, CHAR_NAME_TOO_LONG.
  return CHAR_NAME_NO_NAME + ::ValidateCharacterName(g_localeIndex, name);
}

// The local list isn't changed, not even on success. GetCharacters has to be called again to see
// it without the character.
void DeleteCharacter(uint64_t guid) {
  ClientConnection* c = CURRENT();
  if (!c || !StartServerOperation(c, COP_DELETE_CHARACTER, CHAR_DELETE_IN_PROGRESS))
    return;
  QDataStore msg;
  msg.Put(CMSG_CHAR_DELETE);
  msg.Put(guid);
  msg.Finalize();
  Send(&msg);
}

void LoginCharacter(uint64_t guid) {
  ClientConnection* c = CURRENT();
  if (!c || !StartServerOperation(c, COP_LOGIN_CHARACTER, CHAR_LOGIN_IN_PROGRESS))
    return;
  QDataStore msg;
  msg.Put(CMSG_PLAYER_LOGIN);
  msg.Put(guid);
  msg.Finalize();
  Send(&msg);
  // Marks the time between the request and the entry into the world. EndCharacterSession clears
  // it, and Shutdown uses it to tell that a session must be ended.
  c->m_charLoginSent = 1;
}

// Closes the character login: the connection handles only a message for the failure, so success
// has to be reported through this call.
void SetCharacterLoggedIn(int loggedIn) {
  ClientConnection* c = CURRENT();
  if (!c)
    return;
  c->FinishOperation(CHAR_LOGIN_SUCCESS, 1);
  c->m_inWorld = loggedIn;
}

// Doesn't insist on a connection; without one the answer is 0.
int IsCharacterLoggedIn() { return s_currentConnection ? s_currentConnection->m_inWorld : 0; }

// Ends the session without asking the server. The state is cleared before the shell leaves the
// world, so the shell already finds no character logged in.
void EndCharacterSession() {
  ClientConnection* c = CURRENT();
  if (!c)
    return;
  c->EndCharacterSession();
  ServicesShell().LeaveWorld(1, 1, 0);
}

// ---- logout -------------------------------------------------------------------------------------------------
void Logout(int immediate) {
  if (ClientConnection* c = CURRENT())
    c->RequestLogout(false, immediate != 0);
}

// Sends the immediate message even while a normal logout is pending, and takes back an earlier
// wish to quit after it.
void ForceLogout() {
  if (ClientConnection* c = CURRENT())
    c->RequestLogout(false, true);
}

// Sends the same request as a normal logout. The program quits only when the server reports the
// logout complete, and the call is ignored while a logout is already pending.
void Quit() {
  if (ClientConnection* c = CURRENT())
    c->RequestLogout(true, false);
}

// GetLogoutPending keeps returning 1 until the server's acknowledgement arrives.
void CancelLogout() {
  if (CURRENT())
    SendEmpty(CMSG_LOGOUT_CANCEL);
}

int GetLogoutPending() {
  ClientConnection* c = CURRENT();
  return c ? c->m_logoutPending : 0;
}

// ---- reports ----------------------------------------------------------------------------------------------------
void SendScreenshotNotice() {
  if (CURRENT())
    SendEmpty(CMSG_SCREENSHOT);
}

// Returns false without a connection or text. True means that the message was handed to Send, not
// that it arrived.
bool SendSystemReport(uint32_t kind, const char* text, const char* extraText) {
  if (!s_currentConnection || !text)
    return false;
  char* report = new char[CLIENTSERVICES_REPORT_CHARS];
  ClientServicesBuildReport(text, report, CLIENTSERVICES_REPORT_CHARS);
  const char* extra = extraText ? extraText : "";
  QDataStore  msg;
  msg.Put(CMSG_SYSTEM_REPORT);
  msg.Put(kind);
  // Both lengths include the terminator: "abc" is announced as 4, and a missing extra text as 1.
  msg.Put((uint32_t)(strlen(report) + 1));
  msg.Put(report);
  msg.Put((uint32_t)(strlen(extra) + 1));
  msg.Put(extra);
  msg.Finalize();
  delete[] report;
  Send(&msg);
  return true;
}

void GetNetStats(float* kbReceived, float* kbSent, int32_t* avgLatency) {
  // The outputs are left untouched without a connection, so callers should set them beforehand.
  if (ClientConnection* c = CURRENT())
    c->NetClient::GetNetStats(kbReceived, kbSent, avgLatency);
}

void NotifyDisconnected() { CURRENT(); }

}  // namespace ClientServices
