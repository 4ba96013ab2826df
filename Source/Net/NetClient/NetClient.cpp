#include "Net/NetClient/NetClient.h"

#include "Base/CDataStore.h"
#include "Base/Prop.h"
#include "Net/NetClient/NetClientRedirect.h"
#include "Net/NetClient/QDataStore.h"
#include "Net/NetInternal.h"
#include "Os/OsNet.h"
#include "Os/Time.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "YErr.h"
#include "YLock.h"
#include "YReg.h"
#include "YStr.h"

#include <cctype>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

std::atomic<uint32_t>     s_initCount;
std::atomic<HPROPCONTEXT> s_propContext;
uint32_t                  s_initTick;
std::atomic<uint64_t>     s_totalSent;
std::atomic<uint64_t>     s_totalReceived;
std::atomic<uint64_t>     s_messageCount;
const NETCLIENTGLUEHOOKS*   s_glueHooks;
const NETCLIENTOBJMGRHOOKS* s_objMgrHooks;

// Out-of-range ids already reported: each is reported once, and the list is bounded so that a
// peer cycling through ids cannot grow it.
constexpr uint32_t        BADID_SLOTS = 256;
YLazyCritSect             s_badIdLock;
uint32_t                  s_badIds[BADID_SLOTS];
uint32_t                  s_badIdCount;

// Worker threads see the main thread's property context, as callbacks expect.
void NetThreadStart() {
  HPROPCONTEXT context = s_propContext.load();
  if (PropGetSelectedContext() != context)
    PropSelectContext(context);
}

// A setting of the "Network" key; 0 or none gives the default.
uint32_t LoadSetting(const char* name, uint32_t fallback) {
  uint32_t value = 0;
  if (YRegLoadValue(OSNET_SETTING_KEY, name, 0, &value) && value)
    return value;
  return fallback;
}

// The drain reads the clock after every message of at least DRAIN_CHECK_BYTES, and after every
// DRAIN_CHECK_EVENTS smaller ones.
constexpr uint32_t DRAIN_CHECK_BYTES  = 256;
constexpr uint32_t DRAIN_CHECK_EVENTS = 16;
// A run of frames is staged in pieces of at most this many bytes (a chunk's node).
constexpr uint32_t FRAME_RUN_BYTES    = 8192 - 64;

uint64_t LoadQueueLimit() {
  uint32_t value = LoadSetting(NETCLIENT_SETTING_QUEUELIMIT, 0);
  return value ? value : NETCLIENT_QUEUE_LIMIT;
}

bool Printable(uint8_t c) { return c >= 0x20 && c < 0x7F; }

// One realm-list fetch, from its start until the socket layer's last event for it; the live
// ones are listed for the time-out.
struct QUERYREQUEST {
  QUERYREQUEST*      next;
  NETCLIENTQUERYPROC callback;
  void*              param;
  QDataStore*        connectionData;
  NETCONN*           conn;          // a reference, from the connected event on
  uint32_t           started;       // OsGetAsyncTimeMs
  uint32_t           timeoutMs;
  bool               cut;
  bool               answered;      // the callback ran (the fetch timed out): the rest is dropped
};

YLazyCritSect s_queryLock;
QUERYREQUEST* s_queries;

// Query lock held. The callback runs once.
void AnswerQuery(QUERYREQUEST* request, CDataStore* store) {
  if (request->answered)
    return;
  request->answered = true;
  request->callback(store, request->param);
}

// Query lock held: after the socket layer's last event for it.
void FreeQuery(QUERYREQUEST* request) {
  for (QUERYREQUEST** at = &s_queries; *at; at = &(*at)->next)
    if (*at == request) {
      *at = request->next;
      break;
    }
  if (request->conn)
    OsNetConnRelease(request->conn);
  delete request->connectionData;
  delete request;
}

// Query lock held: the first live fetch past its time, or null.
QUERYREQUEST* OverdueQuery(uint32_t now) {
  for (QUERYREQUEST* r = s_queries; r; r = r->next)
    if (!r->answered && now - r->started >= r->timeoutMs)
      return r;
  return nullptr;
}

}  // namespace

// ---- life --------------------------------------------------------------------------------------
NetClient::NetClient()
    : m_netState(NS_UNINITIALIZED),
      m_netEventQueue(nullptr),
      m_serverConnection(nullptr),
      m_redirect(nullptr),
      m_objMgr(nullptr),
      m_queueLimit(0),
      m_drainBudgetMs(NETCLIENT_DRAIN_BUDGET_MS),
      m_connectTimeoutMs(NETCLIENT_CONNECT_TIMEOUT_MS),
      m_pingTimeoutMs(NETCLIENT_PING_TIMEOUT_MS),
      m_connectStarted(0),
      m_redirectBytes(0),
      m_redirectOverflow(false),
      m_dispatchRefs(0),
      m_draining(0),
      m_leftHead(nullptr),
      m_leftTail(nullptr),
      m_leftCount(0),
      m_deleteRequested(false),
      m_shutdownDeferred(false),
      m_saveObjMgr(nullptr),
      m_lastPingTime(0),
      m_pingSequence(0),
      m_unansweredSince(0),
      m_pingUnanswered(false),
      m_ringRead(0),
      m_ringWrite(0),
      m_connectTime(0),
      m_bytesSent(0),
      m_pongCount(0),
      m_bytesReceived(0),
      m_publishedBytes(0) {
  m_redirectReply[0] = 0;
  std::memset(m_handlers, 0, sizeof m_handlers);
  std::memset(m_handlerParams, 0, sizeof m_handlerParams);
  std::memset(m_latency, 0, sizeof m_latency);
}

NetClient::~NetClient() {
  m_draining = 0;
  NetClient::Shutdown();
}

int NetClient::Initialize() {
  YASSERT(GetNetState() == NS_UNINITIALIZED);
  if (s_initCount.load() == 0) {
    s_propContext.store(PropGetSelectedContext());
    if (!QorConnection::InitSystem(NetThreadStart, 1, 1))
      return 0;
  }
  s_initCount.fetch_add(1);
  m_netEventQueue = new NetEventQueue;
  YASSERT(m_netEventQueue != nullptr);
  std::memset(m_handlers, 0, sizeof m_handlers);
  std::memset(m_handlerParams, 0, sizeof m_handlerParams);
  m_serverConnection = new QorConnection(this, 0);
  YASSERT(m_serverConnection != nullptr);
  if (!m_queueLimit)
    m_queueLimit = LoadQueueLimit();
  m_drainBudgetMs    = LoadSetting(NETCLIENT_SETTING_DRAINBUDGET, NETCLIENT_DRAIN_BUDGET_MS);
  m_deleteRequested  = false;
  m_shutdownDeferred = false;
  m_netState.store(NS_INITIALIZED);
  s_initTick = OsGetTickCount();
  return 1;
}

void NetClient::Shutdown() {
  if (GetNetState() == NS_UNINITIALIZED)
    return;
  // Inside a drain the queue and its lock are in use: the pass shuts down when it ends.
  if (m_draining) {
    m_shutdownDeferred = true;
    return;
  }
  Disconnect();
  DetachResponses();
  m_serverConnection->Release();
  m_serverConnection = nullptr;
  std::memset(m_handlers, 0, sizeof m_handlers);
  std::memset(m_handlerParams, 0, sizeof m_handlerParams);
  DropLeftEvents();
  m_netEventQueue->ReleaseBatch(&m_batch);
  delete m_netEventQueue;
  m_netEventQueue = nullptr;
  bool last = s_initCount.fetch_sub(1) == 1;
  if (last) {
    // Work the workers already have (the close of the server connection) gets up to 1 ms to end.
    QorConnection::SettleSystem(1);
    QorConnection::DestroySystem();
  }
  m_netState.store(NS_UNINITIALIZED);
  if (last)
    ConsolePrintf("Client net stats: %" PRIu64 " bytes sent, %" PRIu64 " bytes received, %" PRIu64 " msec elapsed",
                  CONSOLE_COLOR_DEFAULT, s_totalSent.load(), s_totalReceived.load(),
                  (uint64_t)(uint32_t)(OsGetTickCount() - s_initTick));
}

// No connection thread calls into this client once this returns (a call under way is waited for).
void NetClient::DetachResponses() {
  // The redirect first: its callback may be starting the server connection right now.
  delete m_redirect;
  m_redirect = nullptr;
  if (m_serverConnection)
    m_serverConnection->SetResponse(nullptr);
}

int NetClient::Close() {
  if (GetNetState() == NS_UNINITIALIZED)
    return 0;
  Disconnect();
  Post(NET_EVENT_DELETE, nullptr, 0);
  return 1;
}

void NetClient::AddDispatchRef(int32_t count) {
  int32_t v = m_dispatchRefs.fetch_add(count) + count;
  YASSERT(v > 0);
}

void NetClient::ReleaseDispatchRef(int32_t count) {
  int32_t v = m_dispatchRefs.fetch_sub(count) - count;
  YASSERT(v >= 0);
}

bool NetClient::HasDispatchRefs() {
  return m_dispatchRefs.load() != 0 || (m_netEventQueue && !m_netEventQueue->IsEmpty());
}

void NetClient::Post(int32_t kind, const void* payload, uint32_t size) {
  if (m_netEventQueue)
    m_netEventQueue->Post(kind, payload, size);
}

void NetClient::Post(int32_t kind, const void* payload, uint32_t size, uint32_t time) {
  if (m_netEventQueue)
    m_netEventQueue->Post(kind, payload, size, time);
}

uint64_t NetClient::TotalBytesSent()     { return s_totalSent.load(); }
uint64_t NetClient::TotalBytesReceived() { return s_totalReceived.load(); }
uint32_t NetClient::InitializedCount()   { return s_initCount.load(); }

void NetClient::SetQueueLimit(uint64_t bytes) { m_queueLimit = bytes ? bytes : LoadQueueLimit(); }

// ---- handlers and sending -------------------------------------------------------------------------
void NetClient::SetMessageHandler(uint32_t msgId, MESSAGE_HANDLER handler, void* param) {
  YASSERT(msgId < NUM_MSG_TYPES);
  YASSERT(handler);
  if (msgId >= NUM_MSG_TYPES)
    return;
  YASSERT(m_handlers[msgId] == 0);
  m_handlers[msgId]      = handler;
  m_handlerParams[msgId] = param;
}

void NetClient::ClearMessageHandler(uint32_t msgId) {
  YASSERT(msgId < NUM_MSG_TYPES);
  if (msgId >= NUM_MSG_TYPES)
    return;
  m_handlers[msgId]      = nullptr;
  m_handlerParams[msgId] = nullptr;
}

int NetClient::Send(CDataStore* msg) {
  if (GetNetState() != NS_CONNECTED)
    return 0;
  YASSERT(msg->IsFinal());
  if (msg->IsRead())
    return 0;
  uint32_t size   = msg->Size() - msg->Tell();
  int      result = m_serverConnection->Send(msg);
  m_bytesSent.fetch_add(size, std::memory_order_relaxed);
  s_totalSent.fetch_add(size, std::memory_order_relaxed);
  return result;
}

// ---- connecting ------------------------------------------------------------------------------------
void NetClient::Connect(const char* hostName) {
  YASSERT(hostName != nullptr);
  CancelConnect();
  YASSERT(GetNetState() == NS_INITIALIZED);
  if (!hostName || GetNetState() != NS_INITIALIZED)
    return;
  char     host[NETCLIENT_REDIRECT_CHARS + 1];
  uint16_t port = NETCLIENT_DEFAULT_PORT;
  YStrCopy(host, hostName, sizeof host);
  char* colon = strchr(host, ':');
  if (colon)
    *colon = 0;
  // The address may come from a server (a realm's): a port out of range is refused, not wrapped.
  if (colon && !QorParsePort(colon + 1, &port)) {
    ConsolePrintf("Refused the server address \"%.64s\": bad port", CONSOLE_COLOR_ERROR, hostName);
    m_netState.store(NS_CONNECTING);
    Post(NET_EVENT_CONNECTFAILED, nullptr, 0);
    return;
  }
  {
    TYLockGuard<YCritSect> guard(m_redirectLock);
    m_redirectBytes    = 0;
    m_redirectReply[0] = 0;
    m_redirectOverflow = false;
  }
  m_connectTimeoutMs = LoadSetting(NETCLIENT_SETTING_CONNECTTIMEOUT, NETCLIENT_CONNECT_TIMEOUT_MS);
  m_connectStarted.store(OsGetAsyncTimeMs());
  m_netState.store(NS_REDIRECTING);
  if (!m_redirect)
    m_redirect = new NetClientRedirect(this);
  QorConnection* conn = new QorConnection(m_redirect, 0);
  conn->SetRawMode(1);
  m_redirect->SetConnection(conn);
  conn->ConnectHost(host, port);
}

int NetClient::ConnectToServer(const char* host, uint16_t port) {
  YASSERT(GetNetState() == NS_INITIALIZED);
  StartServerConnect(host, port);
  return 1;
}

void NetClient::StartServerConnect(const char* host, uint16_t port) {
  m_connectTimeoutMs = LoadSetting(NETCLIENT_SETTING_CONNECTTIMEOUT, NETCLIENT_CONNECT_TIMEOUT_MS);
  m_connectStarted.store(OsGetAsyncTimeMs());
  m_netState.store(NS_CONNECTING);
  m_serverConnection->ConnectHost(host, port);
}

void NetClient::CancelConnect() {
  int32_t expected = NS_REDIRECTING;
  if (!m_netState.compare_exchange_strong(expected, NS_INITIALIZED))
    return;
  TYLockGuard<YCritSect> guard(m_redirectLock);
  m_redirectReply[0] = 0;
}

void NetClient::Disconnect() {
  CancelConnect();
  if (GetNetState() != NS_CONNECTED)
    return;
  m_netState.store(NS_DISCONNECTING);
  m_serverConnection->Disconnect();
}

uint32_t NetClient::GetLocalAddress() {
  NETADDR local;
  if (!m_serverConnection || !m_serverConnection->GetLocalAddress(&local))
    return 0;
  return local.addr;
}

// ---- network-thread callbacks -------------------------------------------------------------------------
void NetClient::OnMessage(QorConnection* conn, uint32_t time, CDataStore* msg) {
  const void* data;
  uint32_t    size;
  msg->GetBufferParams(&data, &size, nullptr);
  // One worker at a time services the connection: a plain add, kept atomic for the readers.
  m_bytesReceived.store(m_bytesReceived.load(std::memory_order_relaxed) + size, std::memory_order_relaxed);
  if (size < NETCLIENT_MIN_MESSAGE) {
    // Counted as received, but too short to hold a message id.
    ConsolePrintf("Dropped a message of %u bytes (shorter than its id)", CONSOLE_COLOR_ERROR, size);
    return;
  }
  uint32_t id;
  std::memcpy(&id, data, sizeof id);
  if (id == SMSG_PONG) {
    uint32_t skip;
    msg->Get(skip);
    HandlePong(msg);
    return;
  }
  if (!m_netEventQueue)
    return;
  m_netEventQueue->Stage(&m_batch, NET_EVENT_DATA, data, size, time);
  if (m_publishedBytes + m_batch.m_bytes > m_queueLimit)
    PublishMessages(conn);
}

// The messages of one read as received: runs of ordinary frames are staged as they stand, at
// most FRAME_RUN_BYTES each so that they fit the queue's chunks; a pong or a message too short
// for its id ends a run and is taken here. Once the queue would pass its limit the run so far
// is published, reading pauses and the frames left stay with the connection.
uint32_t NetClient::OnFrames(QorConnection* conn, uint32_t time, const uint8_t* frames, uint32_t bytes) {
  uint32_t runStart = 0, at = 0;
  uint64_t received = 0;
  bool     full     = false;
  while (at < bytes && !full) {
    uint32_t header = 2, length = 0;
    QorFrameParseHeader(frames + at, bytes - at, &header, &length);   // whole frames only
    const uint8_t* message = frames + at + header;
    uint32_t       next    = at + header + length;
    uint32_t       id      = 0;
    if (length >= NETCLIENT_MIN_MESSAGE)
      std::memcpy(&id, message, sizeof id);
    received += length;
    if (length < NETCLIENT_MIN_MESSAGE || id == SMSG_PONG) {
      full     = StageRun(conn, frames + runStart, at - runStart, time);
      runStart = at = next;
      TakeSpecialMessage(message, length);
      continue;
    }
    if (next - runStart > FRAME_RUN_BYTES) {
      full     = StageRun(conn, frames + runStart, at - runStart, time);
      runStart = at;
    }
    at = next;
    if (!full && m_publishedBytes + m_batch.m_bytes + NetEventQueue::NodeCost(at - runStart) > m_queueLimit) {
      full     = StageRun(conn, frames + runStart, at - runStart, time);
      runStart = at;
    }
  }
  StageRun(conn, frames + runStart, at - runStart, time);
  // One worker at a time services the connection: a plain add, kept atomic for the readers.
  m_bytesReceived.store(m_bytesReceived.load(std::memory_order_relaxed) + (uint32_t)received,
                        std::memory_order_relaxed);
  return at;
}

// True when the queue is past its limit (reading paused).
bool NetClient::StageRun(QorConnection* conn, const uint8_t* frames, uint32_t bytes, uint32_t time) {
  if (!bytes || !m_netEventQueue)
    return false;
  m_netEventQueue->StageFrames(&m_batch, frames, bytes, time);
  if (m_publishedBytes + m_batch.m_bytes <= m_queueLimit)
    return false;
  PublishMessages(conn);
  return true;
}

// A message the main thread never sees: a pong, or one too short to hold its id.
void NetClient::TakeSpecialMessage(const uint8_t* message, uint32_t size) {
  if (size < NETCLIENT_MIN_MESSAGE) {
    ConsolePrintf("Dropped a message of %u bytes (shorter than its id)", CONSOLE_COLOR_ERROR, size);
    return;
  }
  CDataStore msg;
  msg.SetBorrowed(message, size);
  uint32_t skip;
  msg.Get(skip);
  HandlePong(&msg);
}

void NetClient::OnMessagesEnd(QorConnection* conn) { PublishMessages(conn); }

void NetClient::PublishMessages(QorConnection* conn) {
  if (!m_netEventQueue || !m_batch.m_head)
    return;
  m_publishedBytes = m_netEventQueue->Publish(&m_batch);
  if (m_publishedBytes > m_queueLimit && conn)
    conn->SetReadPaused(true);
}

void NetClient::OnConnect(QorConnection*, QorConnection*, uint32_t time, const NETADDR*) {
  {
    TYLockGuard<YCritSect> guard(m_pingLock);
    m_connectTime = time;
    m_ringRead = m_ringWrite = 0;
    m_bytesSent.store(0);
    m_bytesReceived.store(0);
    m_lastPingTime   = OsGetAsyncTimeMs();
    m_pingUnanswered = false;
  }
  Post(NET_EVENT_CONNECTED, nullptr, 0);
}

void NetClient::OnDisconnect(QorConnection*, uint32_t, const NETADDR*) { Post(NET_EVENT_DISCONNECTED, nullptr, 0); }

void NetClient::OnConnectFailed(QorConnection*, uint32_t, const NETADDR*) { Post(NET_EVENT_CONNECTFAILED, nullptr, 0); }

void NetClient::HandlePong(CDataStore* msg) {
  uint32_t sequence = 0;
  msg->Get(sequence);
  TYLockGuard<YCritSect> guard(m_pingLock);
  m_pongCount.fetch_add(1, std::memory_order_release);
  m_pingUnanswered = false;   // any pong: the server is answering
  if (!msg->IsValid() || sequence != m_pingSequence) {
    ConsoleWrite("Received pong with old sequence", CONSOLE_COLOR_WARNING);
    return;
  }
  m_latency[m_ringWrite] = (int32_t)(OsGetAsyncTimeMs() - m_lastPingTime);
  m_ringWrite            = (m_ringWrite + 1) % NETCLIENT_PING_RING;
  if (m_ringWrite == m_ringRead)
    m_ringRead = (m_ringRead + 1) % NETCLIENT_PING_RING;
}

// ---- main-thread handlers ------------------------------------------------------------------------------
void NetClient::HandleData(uint32_t time, const void* bytes, uint32_t size) {
  int32_t state = GetNetState();
  YASSERT(state == NS_CONNECTED || state == NS_DISCONNECTING);
  // Main thread only: a plain add, kept atomic for other readers.
  s_totalReceived.store(s_totalReceived.load(std::memory_order_relaxed) + size + 2, std::memory_order_relaxed);
  if (state != NS_CONNECTED)
    return;
  CDataStore msg;
  msg.SetBorrowed(bytes, size);
  ProcessMessage(time, &msg);
}

void NetClient::HandleConnect() {
  YASSERT(GetNetState() == NS_CONNECTING);
  m_pingTimeoutMs = LoadSetting(NETCLIENT_SETTING_PINGTIMEOUT, NETCLIENT_PING_TIMEOUT_MS);
  m_netState.store(NS_CONNECTED);
}

void NetClient::HandleDisconnect() {
  int32_t state = GetNetState();
  YASSERT(state == NS_CONNECTED || state == NS_DISCONNECTING);
  m_netState.store(NS_INITIALIZED);
  if (s_glueHooks)
    s_glueHooks->HandleDisconnect(this);
}

void NetClient::HandleConnectFailed() {
  YASSERT(GetNetState() == NS_CONNECTING);
  m_netState.store(NS_INITIALIZED);
}

// ---- dispatch ---------------------------------------------------------------------------------------------
void NetClient::ReportBadId(uint32_t id) {
  {
    TYLockGuard<YLazyCritSect> guard(s_badIdLock);
    for (uint32_t i = 0; i < s_badIdCount; ++i)
      if (s_badIds[i] == id)
        return;
    if (s_badIdCount == BADID_SLOTS)
      return;
    s_badIds[s_badIdCount++] = id;
  }
  uint8_t b[4] = {(uint8_t)(id >> 24), (uint8_t)(id >> 16), (uint8_t)(id >> 8), (uint8_t)id};
  if (Printable(b[0]) && Printable(b[1]) && Printable(b[2]) && Printable(b[3]))
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "\"%s\", %s = %ld (0x%08X, '%c%c%c%c')",
                       "id < NUM_MSG_TYPES", "id", (long)id, id, b[0], b[1], b[2], b[3]);
  else
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "\"%s\", %s = %ld (0x%08X)",
                       "id < NUM_MSG_TYPES", "id", (long)id, id);
}

void NetClient::ProcessMessage(uint32_t time, CDataStore* msg) {
  s_messageCount.store(s_messageCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  uint32_t id = 0;
  msg->Get(id);
  if (!msg->IsValid())
    return;
  if (id >= NUM_MSG_TYPES) {
    ReportBadId(id);
    return;
  }
  MESSAGE_HANDLER handler = m_handlers[id];
  if (!handler) {
    msg->Reset();
    return;
  }
  handler(m_handlerParams[id], id, time, msg);
  if (!msg->IsRead())
    ConsolePrintf("Message ID %d %s read", CONSOLE_COLOR_WARNING, (int)id, msg->IsValid() ? "under" : "over");
}

void NetClient::PushObjMgr() {
  if (!m_objMgr || !s_objMgrHooks)
    return;
  YASSERT(!m_saveObjMgr);
  m_saveObjMgr = s_objMgrHooks->GetCurrent();
  s_objMgrHooks->SetCurrent(m_objMgr);
}

void NetClient::PopObjMgr() {
  if (m_objMgr && s_objMgrHooks)
    s_objMgrHooks->SetCurrent(m_saveObjMgr);
  m_saveObjMgr = nullptr;
}

// ---- the drain -------------------------------------------------------------------------------------------
// One event other than data; true when it marked the owner for deletion.
bool NetClient::DispatchEvent(const NETEVENTQUEUENODE* n) {
  switch (n->m_kind) {
    case NET_EVENT_CONNECTED:
      PushObjMgr();
      HandleConnect();
      PopObjMgr();
      break;
    case NET_EVENT_DISCONNECTED:
      PushObjMgr();
      HandleDisconnect();
      PopObjMgr();
      break;
    case NET_EVENT_CONNECTFAILED:
      PushObjMgr();
      HandleConnectFailed();
      PopObjMgr();
      break;
    case NET_EVENT_DELETE:
      m_deleteRequested = true;
      return true;
  }
  return false;
}

// What is left of one event. False when the pass's budget ran out, with the event handled or
// not (a data event may be left part-way, its handled records counted in m_done).
bool NetClient::DrainEvent(NETEVENTQUEUENODE* n, DRAINPASS* pass) {
  bool more = n->m_next != nullptr;
  if (n->m_kind != NET_EVENT_DATA) {
    pass->deleteMet |= DispatchEvent(n);
    return !more || m_deleteRequested || !BudgetSpent(pass, 0);
  }
  while (n->m_done < n->m_size) {
    const uint8_t* frame  = n->m_data + n->m_done;
    uint32_t       header = 2, size = 0;
    QorFrameParseHeader(frame, n->m_size - n->m_done, &header, &size);   // whole frames only
    n->m_done += header + size;
    PushObjMgr();
    HandleData(n->m_time, frame + header, size);
    PopObjMgr();
    if ((more || n->m_done < n->m_size) && BudgetSpent(pass, size))
      return false;
  }
  return true;
}

// The clock is read after every message large enough to be costly to handle, and after every so
// many small ones: reading it for each small message would cost more than handling it.
bool NetClient::BudgetSpent(DRAINPASS* pass, uint32_t size) {
  if (size < DRAIN_CHECK_BYTES && ++pass->unchecked < DRAIN_CHECK_EVENTS)
    return false;
  pass->unchecked = 0;
  return OsGetAsyncTimeMs() - pass->started >= m_drainBudgetMs;
}

// A pass handles events until its time budget is spent (at least one message), and leaves the
// rest, in order, for the next pass: a burst of costly messages cannot hold the main thread.
// Events left over keep their dispatch references and still count against the queue's limit.
void NetClient::DrainEvents() {
  NetEventQueue* queue = m_netEventQueue;
  if (!queue)
    return;
  queue->m_lock.Enter();
  AddDispatchRef();
  ++m_draining;
  NETEVENTQUEUENODE* nodes = m_leftHead;
  NETEVENTQUEUENODE* tail  = m_leftTail;
  uint32_t           count = m_leftCount;
  m_leftHead = m_leftTail = nullptr;
  m_leftCount             = 0;
  uint32_t           fresh     = 0;
  NETEVENTQUEUENODE* freshTail = nullptr;
  if (NETEVENTQUEUENODE* taken = queue->TakeAll(&fresh, &freshTail)) {
    AddDispatchRef((int32_t)fresh);
    (tail ? tail->m_next : nodes) = taken;
    tail = freshTail;
    count += fresh;
  }
  DRAINPASS          pass{OsGetAsyncTimeMs(), 0, false};
  NETEVENTQUEUENODE* done    = nullptr;   // the last event handled completely
  NETEVENTQUEUENODE* rest    = nodes;     // the first one left
  uint32_t           handled = 0;
  while (rest) {
    // Once the owner is marked for deletion the events are dropped unhandled.
    bool go = m_deleteRequested || DrainEvent(rest, &pass);
    if (rest->m_kind != NET_EVENT_DATA || rest->m_done == rest->m_size || m_deleteRequested) {
      done = rest;
      rest = rest->m_next;
      ++handled;
    }
    if (!go)
      break;
  }
  if (done)
    done->m_next = nullptr;
  if (handled)
    ReleaseDispatchRef((int32_t)handled);
  if (!pass.deleteMet && !m_deleteRequested) {
    PollPing();
    PollConnectTimeout();
  }
  --m_draining;
  ReleaseDispatchRef();
  queue->FreeTaken(done ? nodes : nullptr);
  KeepForNextPass(rest, tail, count - handled);
  ResumeReads();
  queue->m_lock.Leave();
  if (m_draining)
    return;
  if (m_shutdownDeferred) {
    m_shutdownDeferred = false;
    Shutdown();
  }
  if (m_deleteRequested && !HasDispatchRefs()) {
    // Before the destructors start: they rewrite the object's virtual table pointer, which a
    // connection thread's callback reads.
    DetachResponses();
    delete this;
  }
}

// Ahead of what a nested pass may have left: those events were posted later.
void NetClient::KeepForNextPass(NETEVENTQUEUENODE* head, NETEVENTQUEUENODE* tail, uint32_t count) {
  if (!head)
    return;
  tail->m_next = m_leftHead;
  if (!m_leftHead)
    m_leftTail = tail;
  m_leftHead = head;
  m_leftCount += count;
}

// Shutdown: the events left over are dropped.
void NetClient::DropLeftEvents() {
  if (!m_leftHead)
    return;
  m_netEventQueue->FreeTaken(m_leftHead);
  ReleaseDispatchRef((int32_t)m_leftCount);
  m_leftHead = m_leftTail = nullptr;
  m_leftCount             = 0;
}

// A paused connection is read again once the queue's events hold no more than its limit.
void NetClient::ResumeReads() {
  if (m_serverConnection && m_serverConnection->IsReadPaused() &&
      m_netEventQueue->QueuedBytes() <= m_queueLimit)
    m_serverConnection->SetReadPaused(false);
}

// ---- ping and statistics ------------------------------------------------------------------------------------
void NetClient::PollPing() {
  uint32_t last, since;
  bool     waiting;
  {
    TYLockGuard<YCritSect> guard(m_pingLock);
    last    = m_lastPingTime;
    since   = m_unansweredSince;
    waiting = m_pingUnanswered;
  }
  uint32_t now = OsGetAsyncTimeMs();
  if (waiting && GetNetState() == NS_CONNECTED) {
    // While the connection is not read the answer may be waiting in it: the time starts over.
    if (m_serverConnection->IsReadPaused()) {
      TYLockGuard<YCritSect> guard(m_pingLock);
      m_unansweredSince = now;
    } else if (now - since >= m_pingTimeoutMs) {
      ReportLost();
      return;
    }
  }
  if (now - last >= NETCLIENT_PING_MS)
    Ping();
}

// The server answered no ping in time: the connection is closed and its loss reported as any
// other disconnect.
void NetClient::ReportLost() {
  ConsolePrintf("No answer from the server for %u ms: connection lost", CONSOLE_COLOR_ERROR, m_pingTimeoutMs);
  {
    TYLockGuard<YCritSect> guard(m_pingLock);
    m_pingUnanswered = false;
  }
  Disconnect();
}

void NetClient::Ping() {
  uint32_t sequence;
  {
    TYLockGuard<YCritSect> guard(m_pingLock);
    m_lastPingTime = OsGetAsyncTimeMs();
    sequence       = ++m_pingSequence;
    if (!m_pingUnanswered && GetNetState() == NS_CONNECTED) {
      m_pingUnanswered  = true;
      m_unansweredSince = m_lastPingTime;
    }
  }
  QDataStore msg;
  msg.Put(CMSG_PING);
  msg.Put(sequence);
  msg.Finalize();
  Send(&msg);
}

void NetClient::PollConnectTimeout() {
  int32_t state = GetNetState();
  if (state != NS_REDIRECTING && state != NS_CONNECTING)
    return;
  if (OsGetAsyncTimeMs() - m_connectStarted.load() < m_connectTimeoutMs)
    return;
  if (state == NS_CONNECTING) {
    // Nothing when the connect has already ended: its event is on its way.
    if (m_serverConnection->AbortConnect())
      ConsolePrintf("The server did not answer within %u ms", CONSOLE_COLOR_ERROR, m_connectTimeoutMs);
    return;
  }
  int32_t expected = NS_REDIRECTING;
  if (!m_netState.compare_exchange_strong(expected, NS_CONNECTING))
    return;   // the redirect answered meanwhile
  // The first hop goes; a late answer finds no connection of ours and is ignored.
  if (m_redirect)
    m_redirect->SetConnection(nullptr);
  ConsolePrintf("The redirect server did not answer within %u ms", CONSOLE_COLOR_ERROR, m_connectTimeoutMs);
  Post(NET_EVENT_CONNECTFAILED, nullptr, 0);
}

uint32_t NetClient::GetPingSequence() {
  TYLockGuard<YCritSect> guard(m_pingLock);
  return m_pingSequence;
}

uint32_t NetClient::GetLatencies(int32_t* out, uint32_t max) {
  TYLockGuard<YCritSect> guard(m_pingLock);
  uint32_t n = 0;
  for (int32_t i = m_ringRead; i != m_ringWrite && n < max; i = (i + 1) % NETCLIENT_PING_RING)
    out[n++] = m_latency[i];
  return n;
}

void NetClient::GetNetStats(float* kbReceived, float* kbSent, int32_t* avgLatency) {
  TYLockGuard<YCritSect> guard(m_pingLock);
  double seconds = (double)(uint32_t)(OsGetTickCount() - m_connectTime) * 0.001;
  // No rate until a millisecond has passed.
  if (seconds < 0.001) {
    *kbReceived = 0;
    *kbSent     = 0;
  } else {
    *kbReceived = (float)(m_bytesReceived.load() / 1024.0 / seconds);
    *kbSent     = (float)(m_bytesSent.load() / 1024.0 / seconds);
  }
  int64_t  sum = 0;
  uint32_t n   = 0;
  for (int32_t i = m_ringRead; i != m_ringWrite; i = (i + 1) % NETCLIENT_PING_RING, ++n)
    sum += m_latency[i];
  *avgLatency = n ? (int32_t)(sum / n) : 0;
}

// ---- hooks of the modules above ----------------------------------------------------------------------------
void NetClientSetGlueHooks(const NETCLIENTGLUEHOOKS* hooks)     { s_glueHooks = hooks; }
void NetClientSetObjMgrHooks(const NETCLIENTOBJMGRHOOKS* hooks) { s_objMgrHooks = hooks; }

// ---- realm list ------------------------------------------------------------------------------------------------
void NetClientQueryRealmList(const char* serverAddress, NETCLIENTQUERYPROC callback, void* param) {
  YASSERT(serverAddress != nullptr);
  YASSERT(callback != nullptr);
  if (!serverAddress || !callback)
    return;
  // Address 0 would join a listener inside this process: a name that does not resolve fails.
  uint32_t address = OsNetHostAddress(serverAddress);
  if (!address) {
    callback(nullptr, param);
    return;
  }
  QUERYREQUEST* request = new QUERYREQUEST{};
  request->callback       = callback;
  request->param          = param;
  request->connectionData = new QDataStore;
  request->started        = OsGetAsyncTimeMs();
  request->timeoutMs      = LoadSetting(NETCLIENT_SETTING_CONNECTTIMEOUT, NETCLIENT_CONNECT_TIMEOUT_MS);
  YASSERT(request->connectionData != nullptr);
  {
    TYLockGuard<YLazyCritSect> guard(s_queryLock);
    request->next = s_queries;
    s_queries     = request;
  }
  OsNetConnectAsync(address, NETCLIENT_REALMLIST_PORT, NetClientQueryCallback, (uintptr_t)request, nullptr, 0);
}

// A fetch past its time fails now; its connection, if it has one, is closed, and the socket
// layer's last event for it frees it.
void NetClientPollQueries() {
  for (;;) {
    NETCONN* conn = nullptr;
    {
      TYLockGuard<YLazyCritSect> guard(s_queryLock);
      QUERYREQUEST* request = OverdueQuery(OsGetAsyncTimeMs());
      if (!request)
        return;
      ConsolePrintf("The realm list server did not answer within %u ms", CONSOLE_COLOR_ERROR, request->timeoutMs);
      AnswerQuery(request, nullptr);
      if (request->conn)
        conn = OsNetConnAddRef(request->conn);
    }
    if (conn) {
      OsNetConnClose(conn);
      OsNetConnRelease(conn);
    }
  }
}

int NetClientQueryCallback(NETCONN* conn, const NETADDRBLOCK*, uint32_t event, uintptr_t param, const void* data,
                           uint32_t length, uint32_t* consumed) {
  QUERYREQUEST*              request = (QUERYREQUEST*)param;
  TYLockGuard<YLazyCritSect> guard(s_queryLock);
  switch (event) {
    case OSNET_EVENT_CONNECTED:
      if (request->answered)
        return 0;   // refused: the closed event follows
      request->conn = OsNetConnAddRef(conn);
      return 1;
    case OSNET_EVENT_DATA: {
      if (request->answered)
        return 0;
      QDataStore* store = request->connectionData;
      uint32_t    room  = NETCLIENT_REALMLIST_CAP - store->Size();
      uint32_t    take  = length < room ? length : room;
      if (take)
        store->PutData(data, take);
      if (consumed)
        *consumed = take;
      if (store->Size() >= NETCLIENT_REALMLIST_CAP) {
        request->cut = true;
        return 0;   // closes: the reply is already too long to be valid
      }
      return 1;
    }
    case OSNET_EVENT_CLOSED:
      request->connectionData->Finalize();
      AnswerQuery(request, request->connectionData);
      FreeQuery(request);
      return 1;
    case OSNET_EVENT_FAILED:
      AnswerQuery(request, nullptr);
      FreeQuery(request);
      return 1;
    default:
      return 0;
  }
}
