// NetClient: the game's view of one server connection. It owns the server QorConnection and is
// its response, so connection callbacks arrive on a network thread; it turns them into events
// of its NetEventQueue and handles those on the main thread (DrainEvents), where each message is
// dispatched by its 32-bit id to a handler of a table of NUM_MSG_TYPES entries. It connects in
// two hops (a redirect server names the game server), pings every 30 s and answers pongs on the
// network thread, counts traffic, and fetches the realm list over a one-shot request.
#pragma once

#include "Net/NetClient/QorConnection.h"
#include "Net/NetInternal.h"
#include "YLock.h"

#include <atomic>
#include <cstdint>

class CDataStore;
class NetClientRedirect;
class NetEventQueue;
struct ClntObjMgr;

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t NUM_MSG_TYPES            = 498;
constexpr uint32_t CMSG_PING                = 461;
constexpr uint32_t SMSG_PONG                = 462;
constexpr uint16_t NETCLIENT_DEFAULT_PORT   = 9090;
constexpr uint16_t NETCLIENT_REALMLIST_PORT = 9100;
constexpr uint32_t NETCLIENT_REDIRECT_CHARS = 1024;
constexpr uint32_t NETCLIENT_PING_MS        = 30000;
constexpr uint32_t NETCLIENT_PING_RING      = 16;          // holds at most 15 entries
constexpr uint32_t NETCLIENT_MIN_MESSAGE    = 4;           // the message id
// The realm-list reply is cut one byte past the largest valid one, so a flood never parses.
constexpr uint32_t NETCLIENT_REALMLIST_CAP  = 74462;
// Bytes a net client's queued events may hold (node and bytes, NetEventQueue::NodeCost) before its
// connection stops being read: the setting Network\NetEventQueueBytes, else this.
constexpr uint64_t NETCLIENT_QUEUE_LIMIT    = 64ull << 20;
constexpr char     NETCLIENT_SETTING_QUEUELIMIT[] = "NetEventQueueBytes";
// Milliseconds one drain pass may spend on events before it leaves the rest for the next pass:
// the setting Network\NetDrainBudgetMs, else this.
constexpr uint32_t NETCLIENT_DRAIN_BUDGET_MS = 20;
constexpr char     NETCLIENT_SETTING_DRAINBUDGET[] = "NetDrainBudgetMs";
// Milliseconds the realm-list fetch, the redirect hop and the connect to the server each may
// take before they end as failed: the setting Network\ConnectTimeoutMs (read as each starts),
// else this.
constexpr uint32_t NETCLIENT_CONNECT_TIMEOUT_MS = 30000;
constexpr char     NETCLIENT_SETTING_CONNECTTIMEOUT[] = "ConnectTimeoutMs";
// Milliseconds a ping may go unanswered before the connection is taken as lost: the setting
// Network\PingTimeoutMs (read as the connection opens), else this.
constexpr uint32_t NETCLIENT_PING_TIMEOUT_MS = 30000;
constexpr char     NETCLIENT_SETTING_PINGTIMEOUT[] = "PingTimeoutMs";

enum NETSTATE : int32_t {
  NS_UNINITIALIZED = 0,
  NS_INITIALIZED   = 2,
  NS_REDIRECTING   = 3,
  NS_CONNECTING    = 5,
  NS_CONNECTED     = 6,
  NS_DISCONNECTING = 7,
};

// (parameter, message id, time posted, message positioned behind the id) -> ignored.
typedef int  (*MESSAGE_HANDLER)(void* param, uint32_t msgId, uint32_t time, CDataStore* msg);
// The realm list (a finished store) or null on failure; runs on the socket layer's thread.
typedef void (*NETCLIENTQUERYPROC)(CDataStore* store, void* param);

// ---- NetClient -----------------------------------------------------------------------------------
class NetClient : public QorConnectionResponse {
public:
                        NetClient();
  virtual               ~NetClient();

  // Network thread (QorConnectionResponse)
  void                  OnMessage(QorConnection* conn, uint32_t time, CDataStore* msg) override;
  void                  OnConnect(QorConnection* conn, QorConnection* accepted, uint32_t time,
                                  const NETADDR* peer) override;
  void                  OnConnectFailed(QorConnection* conn, uint32_t time, const NETADDR* peer) override;
  void                  OnDisconnect(QorConnection* conn, uint32_t time, const NETADDR* peer) override;
  void                  OnMessagesEnd(QorConnection* conn) override;
  bool                  WantsFrames() const override     { return true; }
  uint32_t              OnFrames(QorConnection* conn, uint32_t time, const uint8_t* frames, uint32_t bytes) override;

  // Main thread
  virtual int           Initialize();
  virtual void          Shutdown();
  virtual int           Close();
  virtual void          HandleData(uint32_t time, const void* bytes, uint32_t size);
  virtual void          HandleConnect();
  virtual void          HandleDisconnect();
  virtual void          HandleConnectFailed();

  void                  SetMessageHandler(uint32_t msgId, MESSAGE_HANDLER handler, void* param);
  void                  ClearMessageHandler(uint32_t msgId);
  int                   Send(CDataStore* msg);

  void                  Connect(const char* hostName);
  int                   ConnectToServer(const char* host, uint16_t port);
  void                  CancelConnect();
  void                  Disconnect();
  uint32_t              GetLocalAddress();               // network order; 0 without a connection

  void                  DrainEvents();
  void                  PollPing();
  // A redirect or connect older than the connect timeout ends as failed (event 21).
  void                  PollConnectTimeout();
  void                  Ping();
  void                  ProcessMessage(uint32_t time, CDataStore* msg);
  void                  GetNetStats(float* kbReceived, float* kbSent, int32_t* avgLatency);

  void                  PushObjMgr();
  void                  PopObjMgr();
  void                  SetObjMgr(ClntObjMgr* mgr)       { m_objMgr = mgr; }
  ClntObjMgr*           GetObjMgr() const                { return m_objMgr; }

  int32_t               GetNetState() const              { return m_netState.load(std::memory_order_acquire); }
  QorConnection*        GetServerConnection() const      { return m_serverConnection; }
  NetEventQueue*        GetEventQueue() const            { return m_netEventQueue; }
  // Latency ring entries, oldest first (at most NETCLIENT_PING_RING - 1); the count.
  uint32_t              GetLatencies(int32_t* out, uint32_t max);
  uint32_t              GetPingSequence();
  uint32_t              GetPongCount() const             { return m_pongCount.load(std::memory_order_acquire); }
  // Bytes the queued events may hold before reads pause (0 restores the setting or default).
  void                  SetQueueLimit(uint64_t bytes);

  // Dispatch references: events taken by running drain passes, and the passes; the events
  // still in the queue count too.
  void                  AddDispatchRef(int32_t count = 1);
  void                  ReleaseDispatchRef(int32_t count = 1);
  bool                  HasDispatchRefs();

  static uint64_t       TotalBytesSent();
  static uint64_t       TotalBytesReceived();
  static uint32_t       InitializedCount();

private:
  friend class NetClientRedirect;

  void                  HandlePong(CDataStore* msg);
  void                  ReportBadId(uint32_t id);
  void                  StartServerConnect(const char* host, uint16_t port);
  void                  Post(int32_t kind, const void* payload, uint32_t size);
  void                  Post(int32_t kind, const void* payload, uint32_t size, uint32_t time);
  void                  ResumeReads();
  void                  ReportLost();
  void                  PublishMessages(QorConnection* conn);
  bool                  StageRun(QorConnection* conn, const uint8_t* frames, uint32_t bytes, uint32_t time);
  void                  TakeSpecialMessage(const uint8_t* message, uint32_t size);
  struct DRAINPASS {
    uint32_t            started;                  // OsGetAsyncTimeMs
    uint32_t            unchecked;                // small messages since the clock was read
    bool                deleteMet;
  };
  bool                  DispatchEvent(const NETEVENTQUEUENODE* n);
  bool                  DrainEvent(NETEVENTQUEUENODE* n, DRAINPASS* pass);
  bool                  BudgetSpent(DRAINPASS* pass, uint32_t size);
  void                  KeepForNextPass(NETEVENTQUEUENODE* head, NETEVENTQUEUENODE* tail, uint32_t count);
  void                  DropLeftEvents();
  void                  DetachResponses();

  // Fields read by every thread and seldom written.
  std::atomic<int32_t>  m_netState;
  MESSAGE_HANDLER       m_handlers[NUM_MSG_TYPES];
  void*                 m_handlerParams[NUM_MSG_TYPES];
  NetEventQueue*        m_netEventQueue;
  QorConnection*        m_serverConnection;
  NetClientRedirect*    m_redirect;
  ClntObjMgr*           m_objMgr;
  uint64_t              m_queueLimit;
  uint32_t              m_drainBudgetMs;
  uint32_t              m_connectTimeoutMs;
  uint32_t              m_pingTimeoutMs;
  std::atomic<uint32_t> m_connectStarted;         // OsGetAsyncTimeMs when the running hop began
  // The redirect reply (network and main thread).
  YCritSect             m_redirectLock;
  uint32_t              m_redirectBytes;
  bool                  m_redirectOverflow;
  char                  m_redirectReply[NETCLIENT_REDIRECT_CHARS + 1];
  // Written by the main thread in every drain pass.
  alignas(64) std::atomic<int32_t> m_dispatchRefs;
  int32_t               m_draining;               // drain passes running (a handler may drain again)
  NETEVENTQUEUENODE*    m_leftHead;               // taken, left for the next pass by the budget
  NETEVENTQUEUENODE*    m_leftTail;
  uint32_t              m_leftCount;
  bool                  m_deleteRequested;
  bool                  m_shutdownDeferred;
  ClntObjMgr*           m_saveObjMgr;
  // Ping and traffic counts (main thread, and the network thread for pongs).
  alignas(64) YCritSect m_pingLock;
  uint32_t              m_lastPingTime;
  uint32_t              m_pingSequence;
  uint32_t              m_unansweredSince;        // when the oldest unanswered ping went out
  bool                  m_pingUnanswered;
  int32_t               m_latency[NETCLIENT_PING_RING];
  int32_t               m_ringRead;
  int32_t               m_ringWrite;
  uint32_t              m_connectTime;
  std::atomic<uint32_t> m_bytesSent;
  std::atomic<uint32_t> m_pongCount;              // pongs handled, either sequence
  // Written by the thread in the server connection's callback for every message: the bytes
  // received, and the messages of the read being delivered, published at its end or when the
  // queue would pass its limit (the queued bytes as last published bound what the queue holds,
  // since drains only take away).
  alignas(64) std::atomic<uint32_t> m_bytesReceived;
  uint64_t              m_publishedBytes;
  NetEventBatch         m_batch;
};

// ---- realm list -----------------------------------------------------------------------------------
// A one-shot request to port 9100 of serverAddress: bytes until the server closes, then the
// callback with the finished store (null on failure). An address that does not resolve fails at
// once, on the calling thread. A request that has not ended within Network\ConnectTimeoutMs
// fails through NetClientPollQueries, which the main thread calls once per poll.
void NetClientQueryRealmList(const char* serverAddress, NETCLIENTQUERYPROC callback, void* param);
void NetClientPollQueries();

// ---- what the net client asks of the modules above it ------------------------------------------
// The glue screens hear of a lost connection, and the object manager a connection carries is
// current while its events are handled. Each module installs its table when it starts and
// removes it (null) when it stops; until then a lost connection is reported to no one and no
// manager is made current. The tables must outlive their use. Main thread only.
struct NETCLIENTGLUEHOOKS {
  int         (*HandleDisconnect)(NetClient* connection);   // CGlueMgr::HandleDisconnect
};
struct NETCLIENTOBJMGRHOOKS {
  ClntObjMgr* (*GetCurrent)();                               // ClntObjMgrGetCurrent
  NetClient*  (*SetCurrent)(ClntObjMgr* mgr);                // ClntObjMgrSetCurrent
};
void NetClientSetGlueHooks  (const NETCLIENTGLUEHOOKS* hooks);
void NetClientSetObjMgrHooks(const NETCLIENTOBJMGRHOOKS* hooks);
int  NetClientQueryCallback (NETCONN* conn, const NETADDRBLOCK* addrs, uint32_t event, uintptr_t param,
                             const void* data, uint32_t length, uint32_t* consumed);
