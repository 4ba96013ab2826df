/*
 * Runs the pre-game operations of one connection and the logout that ends its game session. An
 * operation is opened by StartOperation and closed by FinishOperation. Between the two, the socket
 * layer's connection events, the registered message handlers or a realm-list reply move it
 * forward. A connect runs from the realm-list fetch through the choice of a realm by name to the
 * network connect, and its outcome comes back as a connection event. Realm-list replies arrive on
 * another thread, so they pass through a locked queue that the main thread empties. The other
 * state here is used without a lock.
 */
#include "QorServices/ClientConnection.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript_Object.h"
#include "Net/NetClient/QDataStore.h"
#include "Net/NetClient/Sha1.h"
#include "QorServices/ClientServices.h"
#include "QorServices/QorServicesInt.h"
#include "Quillan/CRandom.h"
#include "YErr.h"
#include "YLock.h"
#include "YStr.h"

#include <atomic>
#include <cstring>
#include <strings.h>

// Indexed by CLIENT_RESPONSE, so the order has to match that enum entry for entry: status 27 is
// AUTH_WAIT_QUEUE and must find "AUTH_WAIT_QUEUE" here. The array size catches too many strings,
// but a missing one would only leave a null at the end.
const char* const g_clientResponseKeys[NUM_CLIENT_RESPONSES] = {
  "RESPONSE_SUCCESS", "RESPONSE_FAILURE", "RESPONSE_CANCELLED", "RESPONSE_DISCONNECTED",
  "RESPONSE_FAILED_TO_CONNECT", "RESPONSE_CONNECTED", "RESPONSE_VERSION_MISMATCH", "CSTATUS_CONNECTING",
  "CSTATUS_NEGOTIATING_SECURITY", "CSTATUS_NEGOTIATION_COMPLETE", "CSTATUS_NEGOTIATION_FAILED",
  "CSTATUS_AUTHENTICATING", "AUTH_OK", "AUTH_FAILED", "AUTH_REJECT", "AUTH_BAD_SERVER_PROOF", "AUTH_UNAVAILABLE",
  "AUTH_SYSTEM_ERROR", "AUTH_BILLING_ERROR", "AUTH_BILLING_EXPIRED", "AUTH_VERSION_MISMATCH",
  "AUTH_UNKNOWN_ACCOUNT", "AUTH_INCORRECT_PASSWORD", "AUTH_SESSION_EXPIRED", "AUTH_SERVER_SHUTTING_DOWN",
  "AUTH_ALREADY_LOGGING_IN", "AUTH_LOGIN_SERVER_NOT_FOUND", "AUTH_WAIT_QUEUE", "REALM_LIST_IN_PROGRESS",
  "REALM_LIST_SUCCESS", "REALM_LIST_FAILED", "REALM_LIST_INVALID", "REALM_LIST_REALM_NOT_FOUND",
  "ACCOUNT_CREATE_IN_PROGRESS", "ACCOUNT_CREATE_SUCCESS", "ACCOUNT_CREATE_FAILED", "CHAR_LIST_RETRIEVING",
  "CHAR_LIST_RETRIEVED", "CHAR_LIST_FAILED", "CHAR_CREATE_IN_PROGRESS", "CHAR_CREATE_SUCCESS",
  "CHAR_CREATE_ERROR", "CHAR_CREATE_FAILED", "CHAR_CREATE_NAME_IN_USE", "CHAR_CREATE_DISABLED",
  "CHAR_DELETE_IN_PROGRESS", "CHAR_DELETE_SUCCESS", "CHAR_DELETE_FAILED", "CHAR_LOGIN_IN_PROGRESS",
  "CHAR_LOGIN_SUCCESS", "CHAR_LOGIN_NO_WORLD", "CHAR_LOGIN_DUPLICATE_CHARACTER", "CHAR_LOGIN_NO_INSTANCES",
  "CHAR_LOGIN_FAILED", "CHAR_LOGIN_DISABLED", "CHAR_NAME_NO_NAME", "CHAR_NAME_TOO_SHORT", "CHAR_NAME_TOO_LONG",
  "CHAR_NAME_STARTS_WITH_GRAVE", "CHAR_NAME_TWO_GRAVES", "CHAR_NAME_INVALID_CHARACTER",
  "CHAR_NAME_MIXED_LANGUAGES", "CHAR_NAME_PROFANE", "CHAR_NAME_RESERVED", "CHAR_NAME_FAILURE",
  "CHAR_NAME_SUCCESS",
};

namespace {

// Script events of the game interface's table.
constexpr uint32_t EVENT_PLAYER_CAMPING       = 257;
// HandleLogoutResponse signals this one instead of the camping event when the accepted logout was
// asked for with quit set.
constexpr uint32_t EVENT_PLAYER_QUITING       = 258;
constexpr uint32_t EVENT_PLAYER_LOGOUT_FAILED = 332;

// RegisterHandlers and ClearHandlers both walk this list, and HandleMessage has a case for each id
// in it. A new message needs an entry here as well as a case there, or it never reaches its
// handler.
const uint32_t s_handledIds[] = {SMSG_AUTH_CHALLENGE, SMSG_AUTH_RESPONSE,   SMSG_CHAR_ENUM,
                                 SMSG_CHAR_CREATE,    SMSG_CHARACTER_LOGIN_FAILED, SMSG_LOGOUT_COMPLETE,
                                 SMSG_LOGOUT_CANCEL_ACK, SMSG_LOGOUT_RESPONSE, SMSG_CHAR_DELETE};

// Writes the low byte first whatever the byte order of the host: 0x12345678 becomes 78 56 34 12.
// The bytes go into a hash, so their order must be fixed.
void PutLE(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = (uint8_t)(v >> (8 * i));
}

// A store that has already failed a read counts as having nothing left, so a check of an entry
// count against it fails for every count above zero.
uint32_t Remaining(const CDataStore* msg) { return msg->IsValid() ? msg->Size() - msg->Tell() : 0; }

// ---- realm-list replies, posted by the socket layer's thread ------------------------------------
struct REALMREPLY {
  // Link of the queue, written under s_replyLock. Once TakeReplies has detached the chain, the
  // main thread walks it without the lock.
  REALMREPLY* next;
  // Serial of the fetch that this reply answers. TakeRealmReply compares it with the serial its
  // connection waits for.
  uint32_t    serial;
  CDataStore* store;   // null when the fetch failed
};

// Number of the last fetch started. 0 is never handed out, because m_realmFetch uses it for "no
// fetch".
std::atomic<uint32_t> s_fetchSerial;
YLazyCritSect         s_replyLock;
// Head and tail are both null when the queue is empty and both set otherwise. They change only
// under s_replyLock.
REALMREPLY*           s_replyHead;
REALMREPLY*           s_replyTail;

// Runs on the socket layer's thread, so it touches no connection and only queues a reply. A failed
// fetch is queued too, with a null store; without that entry the waiting operation would never
// learn of the failure.
void RealmListArrived(CDataStore* store, void* param) {
  REALMREPLY* reply = new REALMREPLY{nullptr, (uint32_t)(uintptr_t)param, nullptr};
  if (store) {
    const void* data;
    uint32_t    size;
    store->GetBufferParams(&data, &size, nullptr);
    // The payload is copied into a store that the reply owns, so it can be read later on the main
    // thread. An empty payload still yields a store, which keeps it apart from a failed fetch.
    reply->store = new CDataStore;
    if (size)
      reply->store->PutData(data, size);
    // Ends the writing, so that HandleRealmList can read the copy from its start.
    reply->store->Finalize();
  }
  // Taken only now, so that allocating and copying don't hold up the main thread in TakeReplies.
  TYLockGuard<YLazyCritSect> guard(s_replyLock);
  if (s_replyTail)
    s_replyTail->next = reply;
  else
    s_replyHead = reply;
  s_replyTail = reply;
}

// Detaches the whole chain in one step and leaves the queue empty. The caller owns the replies, in
// order of arrival, and handles them without holding the lock.
REALMREPLY* TakeReplies() {
  TYLockGuard<YLazyCritSect> guard(s_replyLock);
  REALMREPLY* head = s_replyHead;
  s_replyHead = s_replyTail = nullptr;
  return head;
}

void FreeReply(REALMREPLY* reply) {
  delete reply->store;
  delete reply;
}

// Maps the reason byte of the server to a status. Reasons 1 to 4 have their own, for example 2
// gives CHAR_LOGIN_DUPLICATE_CHARACTER; 0 and everything from 5 up give the general failure.
int32_t LoginFailedStatus(uint8_t reason) {
  switch (reason) {
    case 1:  return CHAR_LOGIN_NO_WORLD;
    case 2:  return CHAR_LOGIN_DUPLICATE_CHARACTER;
    case 3:  return CHAR_LOGIN_NO_INSTANCES;
    case 4:  return CHAR_LOGIN_DISABLED;
    default: return CHAR_LOGIN_FAILED;
  }
}

// Returns the variable's own text without copying it, or the fallback when the variable or its
// text is absent. Use the pointer at once, before the variable can change.
const char* CVarText(const char* name, const char* fallback) {
  CVar* cvar = CVarLookup(name);
  return cvar && cvar->m_stringValue ? cvar->m_stringValue : fallback;
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------------
ClientConnection::ClientConnection()
    : m_initialized(0),
      m_connected(0),
      m_charLoginSent(0),
      m_finished(1),
      m_result(0),
      m_operation(COP_NONE),
      m_status(RESPONSE_SUCCESS),
      m_inWorld(0),
      m_quitAfterLogout(0),
      m_logoutPending(0),
      m_queuePosition(0),
      m_completionCallback(nullptr),
      m_realmFetch(0) {
  memset(&m_session, 0, sizeof m_session);
  m_realmAddress[0] = 0;
}

// The qualified call names this class's Shutdown, which is also the one a virtual call would reach
// from here. When Shutdown has already run, m_initialized is 0 and its main block is skipped. The
// session record holds the key, so it is wiped last with a call the compiler may not drop.
ClientConnection::~ClientConnection() {
  ClientConnection::Shutdown();
  explicit_bzero(&m_session, sizeof m_session);
}

int ClientConnection::Connect(const SESSIONRECORD* record) {
  YASSERT(record);
  if (!m_finished)
    CompleteOperation(RESPONSE_FAILURE);
  // Opens an operation only for the start of the net client; it is finished again below before any
  // handler is registered.
  StartOperation(COP_INITIALIZE, RESPONSE_SUCCESS);
  if (GetNetState() == NS_UNINITIALIZED && !NetClient::Initialize())
    return 0;
  FinishOperation(RESPONSE_SUCCESS, 1);
  m_initialized = 1;
  // Clearing first makes a repeated Connect start from an empty set of handlers for these ids.
  ClearHandlers();
  RegisterHandlers();
  if (record) {
    memcpy(&m_session, record, sizeof m_session);
    // The record may fill all 64 account bytes without a NUL. The last byte is overwritten, so at
    // most 63 characters remain and the field can be read as a string.
    m_session.account[SESSIONRECORD_ACCOUNT - 1] = 0;
  }
  return 1;
}

void ClientConnection::Shutdown() {
  if (m_initialized) {
    // Comes before the operations are closed and the lists emptied, so that no message handler
    // runs on a half-closed connection.
    ClearHandlers();
    if (!m_finished)
      CompleteOperation(RESPONSE_FAILURE);
    if (m_inWorld || m_charLoginSent)
      EndCharacterSession();
    if (m_connected) {
      NetClient::Disconnect();
      m_connected = 0;
    }
    m_characters.Clear();
    m_realms.Clear();
    m_initialized = 0;
  }
  // With no serial to wait for, a reply that is still on its way is dropped by TakeRealmReply.
  m_realmFetch = 0;
  NetClient::Shutdown();
}

void ClientConnection::RegisterHandlers() {
  for (uint32_t id : s_handledIds)
    SetMessageHandler(id, HandleMessage, this);
}

void ClientConnection::ClearHandlers() {
  if (GetNetState() == NS_UNINITIALIZED)
    return;
  for (uint32_t id : s_handledIds)
    ClearMessageHandler(id);
}

// True while the client services work through this connection. Code that would send or leave the
// world checks it first, because those calls act on the current connection and not on this one.
bool ClientConnection::IsCurrent() const { return ClientServices::GetCurrentConnection() == this; }

// ---- the operation model -------------------------------------------------------------------------------
void ClientConnection::StartOperation(int32_t operation, int32_t status) {
  m_completionCallback = nullptr;
  m_operation          = operation;
  m_status             = status;
  m_finished           = 0;
}

void ClientConnection::RunCompletionCallback() {
  CLIENTCOMPLETIONPROC proc = m_completionCallback;
  // Cleared before the call, so the callback runs at most once even if it finishes an operation
  // itself, and one that it sets stays in place.
  m_completionCallback      = nullptr;
  if (proc)
    proc(this);
}

// The callback runs first and still sees the status, result and finished flag from before. A new
// operation must not be started inside it: the assignments that follow would mark that one
// finished with the status of the old one.
void ClientConnection::FinishOperation(int32_t status, int32_t result) {
  RunCompletionCallback();
  m_result   = result;
  m_status   = status;
  m_finished = 1;
}

void ClientConnection::CompleteOperation(int32_t status) { FinishOperation(status, 0); }

// ---- connection events ---------------------------------------------------------------------------------
void ClientConnection::HandleConnect() {
  FinishOperation(RESPONSE_CONNECTED, 1);
  m_connected = 1;
  NetClient::HandleConnect();
}

void ClientConnection::HandleConnectFailed() {
  FinishOperation(RESPONSE_FAILED_TO_CONNECT, 0);
  m_connected = 0;
  NetClient::HandleConnectFailed();
}

// Sets the finished flag so that nobody keeps waiting for an answer, but leaves the last status
// and result as they stood.
void ClientConnection::HandleDisconnect() {
  RunCompletionCallback();
  m_finished  = 1;
  m_connected = 0;
  NetClient::HandleDisconnect();
}

// ---- dispatch ------------------------------------------------------------------------------------------
int ClientConnection::HandleMessage(void* param, uint32_t msgId, uint32_t, CDataStore* msg) {
  YASSERT(param);
  ClientConnection* self = static_cast<ClientConnection*>(param);
  if (!self)
    return 0;
  switch (msgId) {
    case SMSG_CHAR_CREATE:            self->HandleCharCreate(msgId, msg); return 1;
    case SMSG_CHAR_ENUM:              self->HandleCharEnum(msgId, msg); return 1;
    case SMSG_CHAR_DELETE:            self->HandleCharDelete(msgId, msg); return 1;
    case SMSG_CHARACTER_LOGIN_FAILED: self->HandleCharLoginFailed(msgId, msg); return 1;
    case SMSG_LOGOUT_RESPONSE:        self->HandleLogoutResponse(msgId, msg); return 1;
    case SMSG_LOGOUT_COMPLETE:        self->HandleLogoutComplete(msgId, msg); return 1;
    case SMSG_LOGOUT_CANCEL_ACK:      self->HandleLogoutCancelAck(msgId, msg); return 1;
    case SMSG_AUTH_CHALLENGE:         self->HandleAuthChallenge(msgId, msg); return 1;
    case SMSG_AUTH_RESPONSE:          self->HandleAuthResponse(msgId, msg); return 1;
    default:                          return 0;
  }
}

// ---- authentication ------------------------------------------------------------------------------------
void ClientConnectionBuildAuthSession(CDataStore* msg, const SESSIONRECORD& record, uint32_t serverSeed,
                                      uint32_t clientSeed) {
  // Looks at no more than 63 characters, so a record without a NUL is cut here as in Connect. The
  // same cut name is hashed and sent; if the two differed, the proof wouldn't match the name
  // beside it.
  size_t  accountChars = strnlen(record.account, SESSIONRECORD_ACCOUNT - 1);
  char    account[SESSIONRECORD_ACCOUNT];
  memcpy(account, record.account, accountChars);
  account[accountChars] = 0;
  uint8_t seeds[16] = {};   // four zero bytes, client seed, session id, server seed
  PutLE(seeds + 4, clientSeed);
  PutLE(seeds + 8, record.sessionId);
  PutLE(seeds + 12, serverSeed);
  SHA1_CONTEXT sha;
  SHA1Init(&sha);
  // The hash covers the characters without the NUL, although the message carries one. The order of
  // the three updates is part of the protocol, as is the order inside seeds.
  SHA1Update(&sha, account, accountChars);
  SHA1Update(&sha, seeds, sizeof seeds);
  SHA1Update(&sha, record.sessionKey, sizeof record.sessionKey);
  uint8_t proof[SHA1_DIGEST_SIZE];
  SHA1Final(proof, &sha);
  msg->Put(CMSG_AUTH_SESSION);
  msg->Put(AUTH_CLIENT_BUILD);
  msg->Put(record.sessionId);
  msg->Put(account);
  msg->Put(clientSeed);
  msg->PutData(proof, sizeof proof);
  msg->Finalize();
  explicit_bzero(proof, sizeof proof);
}

void ClientConnection::HandleAuthChallenge(uint32_t msgId, CDataStore* msg) {
  YASSERT(msgId == SMSG_AUTH_CHALLENGE);
  uint32_t serverSeed = 0;
  msg->Get(serverSeed);
  if (!msg->IsValid())
    return;   // nothing to answer; the dispatcher reports the read
  QDataStore reply;
  // The builder both hashes this seed and sends it in the clear, since the server needs it to
  // compute the same proof.
  ClientConnectionBuildAuthSession(&reply, m_session, serverSeed, NQuillan::g_random.Next());
  Send(&reply);
}

void ClientConnection::HandleAuthResponse(uint32_t msgId, CDataStore* msg) {
  YASSERT(msgId == SMSG_AUTH_RESPONSE);
  // Preset to a failure; the value is used only when the read succeeds.
  uint8_t result = RESPONSE_FAILURE;
  msg->Get(result);
  if (!msg->IsValid()) {
    CompleteOperation(RESPONSE_FAILURE);
    return;
  }
  // Any code but the queue one ends the operation, and only AUTH_OK gives result 1: a byte of 12
  // finishes with 1, a byte of 13 (AUTH_FAILED) with 0.
  if (result != AUTH_WAIT_QUEUE) {
    FinishOperation(result, result == AUTH_OK);
    return;
  }
  uint32_t position = m_queuePosition;
  msg->Get(position);
  // The fields are set by hand instead of through StartOperation, which would discard a completion
  // callback that still waits for the end of the login. GetStatus gives the queue text although
  // m_finished is 0.
  m_status    = AUTH_WAIT_QUEUE;
  m_operation = COP_WAIT_QUEUE;
  m_finished  = 0;
  if (!msg->IsValid())
    return;   // keeps waiting at the old position
  m_queuePosition = position;
  ServicesGlue().UpdateQueuePosition((int32_t)position);
}

// Sends nothing itself. The proof goes out when the server's challenge arrives, and
// HandleAuthResponse ends the operation. Without a connection neither would come, so it fails at
// once.
void ClientConnection::Login() {
  StartOperation(COP_AUTHENTICATE, CSTATUS_AUTHENTICATING);
  if (!m_connected)
    CompleteOperation(RESPONSE_FAILED_TO_CONNECT);
}

// ---- realms --------------------------------------------------------------------------------------------
void ClientConnection::FetchRealmList() {
  m_realms.Clear();
  // The new serial replaces the one waited for before, so a late reply to an earlier fetch no
  // longer matches. The reply can't be missed in between, because it is only queued and this same
  // thread takes it out later.
  m_realmFetch = ClientConnectionFetchRealmList(CVarText("realmList", CLIENTSERVICES_REALMLIST_DEFAULT));
}

void ClientConnection::TakeRealmReply(uint32_t serial, CDataStore* reply, bool failed) {
  // Only the awaited reply of an operation that still runs and needs realms gets through. After a
  // Cancel, for instance, m_finished is 1 and the reply is ignored.
  if (!serial || serial != m_realmFetch || m_finished ||
      (m_operation != COP_GET_REALMS && m_operation != COP_CONNECT))
    return;
  m_realmFetch = 0;
  HandleRealmList(failed ? nullptr : reply);
}

// Reads a count byte and then that many entries of name, address and value. The list is accepted
// only if every read worked and no byte is left over; otherwise it is emptied, so a partly read
// list is never shown.
void ClientConnection::HandleRealmList(CDataStore* reply) {
  if (!reply) {
    FinishOperation(REALM_LIST_FAILED, 0);
    return;
  }
  uint8_t count = 0;
  reply->Get(count);
  // Each entry takes at least 6 bytes, so a count of 5 with only 20 bytes left is refused here
  // before the array is sized.
  bool fits = reply->IsValid() && (uint32_t)count * REALMLIST_MIN_ENTRY <= Remaining(reply);
  if (fits) {
    m_realms.SetCount(count);
    for (uint32_t i = 0; i < count && reply->IsValid(); ++i) {
      REALM_INFO& realm = m_realms[i];
      memset(&realm, 0, sizeof realm);
      realm.index = (uint8_t)i;
      reply->GetString(realm.name, sizeof realm.name);
      reply->GetString(realm.address, sizeof realm.address);
      reply->Get(realm.value);
    }
  }
  if (fits && reply->IsValid() && reply->IsRead()) {
    // For a connect the list is just a step: SelectRealm goes on and the operation stays open
    // unless it fails there. Only a plain list request ends here.
    if (m_operation == COP_CONNECT)
      SelectRealm();
    else
      FinishOperation(REALM_LIST_SUCCESS, 1);
    return;
  }
  m_realms.Clear();
  FinishOperation(REALM_LIST_INVALID, 0);
}

// Takes the first realm whose name equals the "realmName" variable, ignoring case. After the
// network connect has been started the operation remains open until HandleConnect or
// HandleConnectFailed ends it.
void ClientConnection::SelectRealm() {
  const char* wanted = CVarText("realmName", "");
  for (uint32_t i = 0; i < m_realms.Count(); ++i) {
    const REALM_INFO& realm = m_realms[i];
    if (YStrCmpI(realm.name, wanted, YSTR_NOBOUND))
      continue;
    // A connect of an earlier, abandoned attempt may still run: it ends in its own events.
    int32_t state = GetNetState();
    if (state != NS_INITIALIZED && state != NS_REDIRECTING) {
      CompleteOperation(RESPONSE_FAILED_TO_CONNECT);
      return;
    }
    YStrCopy(m_realmAddress, realm.address, sizeof m_realmAddress);
    NetClient::Connect(realm.address);
    return;
  }
  FinishOperation(REALM_LIST_REALM_NOT_FOUND, 0);
}

// Callable without a connection: the serial is the only link between the fetch and whoever waits
// for it. It travels through the callback's pointer parameter as a number and is never
// dereferenced.
uint32_t ClientConnectionFetchRealmList(const char* address) {
  // fetch_add returns the old value, hence the + 1. After 4294967295 the sum wraps to 0, which
  // means "no fetch", so another serial is drawn.
  uint32_t serial = s_fetchSerial.fetch_add(1) + 1;
  if (!serial)
    serial = s_fetchSerial.fetch_add(1) + 1;
  NetClientQueryRealmList(address, RealmListArrived, (void*)(uintptr_t)serial);
  return serial;
}

// Offers each reply to both connections and then frees it, whether or not one of them took it. A
// connection must not keep the store beyond TakeRealmReply.
void ClientConnectionPollRealmList(ClientConnection* connection, ClientConnection* other) {
  REALMREPLY* reply = TakeReplies();
  while (reply) {
    REALMREPLY* next = reply->next;
    // Serials are unique: at most one of the two takes it.
    for (ClientConnection* c : {connection, other != connection ? other : nullptr})
      if (c)
        c->TakeRealmReply(reply->serial, reply->store, reply->store == nullptr);
    FreeReply(reply);
    reply = next;
  }
}

// With no connection given, every queued reply is simply freed.
void ClientConnectionDropRealmReplies() { ClientConnectionPollRealmList(nullptr); }

// ---- characters ----------------------------------------------------------------------------------------
void ClientConnection::HandleCharEnum(uint32_t msgId, CDataStore* msg) {
  YASSERT(msgId == SMSG_CHAR_ENUM);
  uint8_t count = 0;
  msg->Get(count);
  // The old list goes before the new one is checked, so every failure leaves it empty.
  m_characters.Clear();
  // A count the message cannot hold fails before anything is allocated.
  if (!msg->IsValid() || (uint32_t)count * CHARENUM_MIN_ENTRY > Remaining(msg)) {
    FinishOperation(CHAR_LIST_FAILED, 0);
    return;
  }
  m_characters.SetCount(count);
  // The reads follow the wire order, which isn't the order of the struct. An entry takes at least
  // 154 bytes, so a count of 10 needs 1540 bytes behind it to pass the check above.
  for (uint32_t i = 0; i < count && msg->IsValid(); ++i) {
    CHARACTER_INFO& c = m_characters[i];
    memset(&c, 0, sizeof c);
    msg->Get(c.guid);
    msg->GetString(c.name, sizeof c.name);
    msg->Get(c.race).Get(c.classId).Get(c.sex);
    msg->GetData(c.appearance, sizeof c.appearance);
    msg->Get(c.level);
    msg->Get(c.zone).Get(c.map);
    msg->Get(c.position[0]).Get(c.position[1]).Get(c.position[2]);
    msg->Get(c.guild);
    msg->Get(c.pet[0]).Get(c.pet[1]).Get(c.pet[2]);
    for (uint32_t slot = 0; slot < CHARACTER_ITEM_SLOTS; ++slot) {
      uint8_t type = 0;
      msg->Get(c.itemDisplayId[slot]).Get(type);
      c.itemInventoryType[slot] = type;
    }
  }
  // Bytes left over also count as failure, since they mean the entries weren't laid out as read
  // here.
  if (msg->IsValid() && msg->IsRead()) {
    FinishOperation(CHAR_LIST_RETRIEVED, 1);
    return;
  }
  m_characters.Clear();
  FinishOperation(CHAR_LIST_FAILED, 0);
}

void ClientConnection::HandleCharCreate(uint32_t msgId, CDataStore* msg) {
  YASSERT(msgId == SMSG_CHAR_CREATE);
  uint8_t result = CHAR_CREATE_ERROR;
  msg->Get(result);
  if (!msg->IsValid()) {
    CompleteOperation(CHAR_CREATE_ERROR);
    return;
  }
  msg->Seek(msg->Size());   // bytes behind the result are dropped
  // The byte is already a status code, so it is stored unchanged; only CHAR_CREATE_SUCCESS (40)
  // gives result 1.
  FinishOperation(result, result == CHAR_CREATE_SUCCESS);
}

void ClientConnection::HandleCharDelete(uint32_t msgId, CDataStore* msg) {
  YASSERT(msgId == SMSG_CHAR_DELETE);
  uint8_t result = 1;
  msg->Get(result);
  if (!msg->IsValid()) {
    CompleteOperation(CHAR_DELETE_FAILED);
    return;
  }
  msg->Seek(msg->Size());
  // Unlike the create reply, this byte isn't a status code: 0 means deleted and anything else
  // failed.
  if (result == 0)
    FinishOperation(CHAR_DELETE_SUCCESS, 1);
  else
    CompleteOperation(CHAR_DELETE_FAILED);
}

void ClientConnection::HandleCharLoginFailed(uint32_t msgId, CDataStore* msg) {
  YASSERT(msgId == SMSG_CHARACTER_LOGIN_FAILED);
  uint8_t reason = 0;
  msg->Get(reason);
  int32_t status = msg->IsValid() ? LoginFailedStatus(reason) : CHAR_LOGIN_FAILED;
  // If the character was in the world, this finishes with CHAR_LOGIN_SUCCESS. The failure status
  // therefore has to be set after it, as the last step.
  EndCharacterSession();
  if (IsCurrent())
    ServicesShell().LeaveWorld(1, 1, 1);
  CompleteOperation(status);
}

// Forgets the character session on this side without sending anything. Can be repeated: outside
// the world it only clears m_charLoginSent.
void ClientConnection::EndCharacterSession() {
  if (m_inWorld) {
    FinishOperation(CHAR_LOGIN_SUCCESS, 1);
    m_inWorld = 0;
  }
  m_charLoginSent = 0;
}

// ---- logout --------------------------------------------------------------------------------------------
void ClientConnection::RequestLogout(bool quit, bool immediate) {
  // A second normal request while one is pending is ignored. An immediate one still passes, and it
  // doesn't set the pending flag.
  if (m_logoutPending && !immediate)
    return;
  if (!IsCurrent()) {
    // Messages go out through the current connection, so one that isn't current just ends its
    // session locally.
    EndCharacterSession();
    return;
  }
  m_quitAfterLogout = quit;
  if (!immediate)
    m_logoutPending = 1;
  QDataStore msg;
  msg.Put(immediate ? CMSG_LOGOUT_IMMEDIATE : CMSG_LOGOUT_REQUEST);
  msg.Finalize();
  Send(&msg);
}

void ClientConnection::HandleLogoutResponse(uint32_t msgId, CDataStore* msg) {
  YASSERT(msgId == SMSG_LOGOUT_RESPONSE);
  uint8_t accepted = 0;
  msg->Get(accepted);
  // The events belong to the game interface, which exists only with a character session.
  if (!m_inWorld && !m_logoutPending)
    return;
  // Acceptance only announces the logout. m_logoutPending stays 1 until the complete or cancel
  // message arrives, and only a refusal clears it here.
  if (msg->IsValid() && accepted) {
    FrameScript_SignalEvent(m_quitAfterLogout ? EVENT_PLAYER_QUITING : EVENT_PLAYER_CAMPING);
    return;
  }
  m_logoutPending = 0;
  FrameScript_SignalEvent(EVENT_PLAYER_LOGOUT_FAILED);
}

void ClientConnection::HandleLogoutComplete(uint32_t msgId, CDataStore*) {
  YASSERT(msgId == SMSG_LOGOUT_COMPLETE);
  EndCharacterSession();
  if (IsCurrent())
    ServicesShell().LeaveWorld(1, 1, 0);
  m_logoutPending = 0;
  // The flag is cleared before Quit is called, so the request is used up and a later logout
  // doesn't quit again.
  if (m_quitAfterLogout) {
    m_quitAfterLogout = 0;
    ServicesShell().Quit();
  }
}

void ClientConnection::HandleLogoutCancelAck(uint32_t msgId, CDataStore*) {
  YASSERT(msgId == SMSG_LOGOUT_CANCEL_ACK);
  m_logoutPending = 0;
}
