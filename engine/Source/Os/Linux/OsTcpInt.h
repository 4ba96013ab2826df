// OsTcpInt: internals shared by the socket layer's files: the manager, endpoints, connection
// sets, readiness sets, requests, listeners, in-process pairs, lookups and streams, and the hooks
// tests use to inject failures, a clock and a resolver.
#pragma once

#include "Os/OsNet.h"
#include "Os/Linux/OsPort.h"

#include "YLock.h"
#include "YThread.h"
#include "stpl.h"

#include <atomic>
#include <cstdint>
#include <poll.h>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NETSET_LOOP       = 0;
constexpr uint32_t NETSET_TCP        = 1;
constexpr uint32_t NETSET_UDP        = 2;
constexpr uint32_t NETSET_FILE       = 3;
constexpr uint32_t NETSET_NONE       = 4;
constexpr uint32_t NETSET_COUNT      = 4;
constexpr uint32_t NETSET_STRIPES    = 8;

constexpr int      NETSEL_READ       = 0;
constexpr int      NETSEL_WRITE      = 1;
constexpr int      NETSEL_EXCEPT     = 2;
constexpr uint32_t NETSEL_MAX        = 64;          // sockets per readiness set and round

constexpr uint32_t NETQ_LOOP         = 0;           // in-process connects
constexpr uint32_t NETQ_READY        = 1;           // connects finished or failed at once
constexpr uint32_t NETQ_PENDING      = 2;           // connects in progress
constexpr uint32_t NETQ_FILE         = 3;           // file opens
constexpr uint32_t NETQ_COUNT        = 4;

constexpr uint32_t NETOV_RECV        = 0;           // kinds after the operation record
constexpr uint32_t NETOV_SEND        = 1;
constexpr uint32_t NETOV_ACCEPT      = 2;

constexpr uint32_t TCP_STALL_AGE_MS   = 600000;     // connection age before the stall rule
constexpr uint32_t TCP_STALL_QUEUE_MS = 120000;     // oldest queued record
constexpr int      TCP_LISTEN_BACKLOG = 250;
constexpr uint32_t TCP_ACCEPT_SLOTS   = 16;
constexpr uint32_t NET_IDLE_MS        = 100;        // select worker, UDP pump, base select
constexpr uint32_t NET_LISTEN_IDLE_MS = 1000;       // "OsTcp_Listen"

// ---- forward types ---------------------------------------------------------------------------
struct NETMGR;
struct NETSELSET;
struct TCPLISTEN;
struct NETCONNECT;

// The layer's OVERLAPPED: the port's record followed by the operation kind.
struct NETOVERLAPPED {
  OSPORTOP  op;
  uint32_t  kind;
};

// ---- NETCONN: every endpoint -----------------------------------------------------------------
struct NETCONN {
                          NETCONN(NETMGR* mgr, int sock, OsNetCallback callback, uintptr_t param,
                                  const NETADDRBLOCK* addrs);
  virtual void            OnSelect(NETMGR* mgr, int set);
  virtual int             IsClosed();
  virtual void            AddToSelect(NETSELSET* sel);
  virtual void            CloseLocked() = 0;          // lock held; releases it
  virtual                 ~NETCONN();
  virtual void            IoAddRef()     {}
  virtual void            IoRelease()    {}
  virtual void            OnSendComplete(NETOVERLAPPED*, uint32_t) {}
  virtual void            OnRecvComplete(NETOVERLAPPED*, uint32_t) {}
  virtual void            Close();
  virtual void            Send(const void* data, uint32_t length);
  virtual int             SendWait(const void* data, uint32_t length, uint32_t* sent, uint32_t ms);
  virtual void            SetNagle(int on);
  virtual int             SetBufferSize(uint32_t bytes);
  virtual void            SetRecvTimeout(uint32_t ms);
  virtual void            SendTo(const void* data, uint32_t length, uint32_t count, const NETADDR* addrs);
  virtual int             HasSocket()    { return m_socket >= 0; }
  virtual int             FileWrite(const void* data, uint64_t position, uint32_t length, uint32_t tag);
  virtual int             FileRead(void* buffer, uint64_t position, uint32_t length, uint32_t tag);

  void                    AddRef();
  void                    Release();
  void                    GetCallback(OsNetCallback* callback, uintptr_t* param);
  void                    SetCallback(const OsNetCallback* callback, const uintptr_t* param);
  int                     Deliver(uint32_t event, const NETADDRBLOCK* addrs, const void* data,
                                  uint32_t length, uint32_t* consumed);
  void                    MoveToSet(uint32_t set);
  void                    Finish(int closedEvent);
  // Connected event: accepted puts the endpoint into the set (1), refused finishes it (0).
  int                     Announce(uint32_t set);

  // Written under the endpoint's lock; read without it by IsClosed and the engines' walks.
  std::atomic<int>        m_socket;
  TYLink<NETCONN>         m_setLink;
  std::atomic<uint8_t>    m_set;
  uint8_t                 m_stripe;
  volatile int32_t        m_refCount;
  NETADDRBLOCK            m_addrs;
  std::atomic<uint32_t>   m_callbackSeq;               // odd while being written
  std::atomic<OsNetCallback> m_callback;
  std::atomic<uintptr_t>  m_param;
  YCritSect               m_lock;
  uint32_t                m_created;                   // tick
  NETMGR*                 m_mgr;
  std::atomic<int32_t>    m_finished;
};

// ---- NETCONNSET: lock-striped endpoint set ----------------------------------------------------
struct NETCONNSTRIPE {
  YCritSect                                   lock;
  TYList<NETCONN, &NETCONN::m_setLink>        list;
};

struct NETCONNSET {
  NETCONNSTRIPE           stripes[NETSET_STRIPES];
  std::atomic<uint32_t>   counter;
  std::atomic<int32_t>    count;
};

// Where a loop's walk of a set resumes.
struct NETSETCURSOR {
  uint32_t                stripe;
  uint32_t                skip;
};

// The select worker's staging block: one read takes up to this many bytes of a connection, which
// then go out through its input buffer. Null on other threads.
constexpr uint32_t NETREAD_STAGE_BYTES = 64 * 1024;
uint8_t*  NetReadStage();

// Takes up to max members, each with a reference, resuming at the cursor.
uint32_t  NetSetCollect(NETCONNSET* set, NETSETCURSOR* cursor, NETCONN** out, uint32_t max);

// ---- NETSELSET: one loop's readiness set over poll -------------------------------------------
enum NETSELKIND : uint8_t { NETSEL_CONN, NETSEL_CONNECT, NETSEL_LISTEN };

struct NETSELENTRY {
  void*                   object;
  NETSELKIND              kind;
  uint8_t                 sets;                        // bit per readiness set
};

struct NETSELSET {
  void                    Clear()                      { m_entries = 0; m_counts[0] = m_counts[1] = m_counts[2] = 0; }
  void                    Add(int fd, NETSELKIND kind, void* object, int set);
  uint32_t                Entries() const              { return m_entries; }
  // One poll of t ms shared by n waiting objects, then the dispatch.
  void                    Step(NETMGR* mgr, uint32_t t, uint32_t n);

  pollfd                  m_fds[3 * NETSEL_MAX];
  NETSELENTRY             m_objects[3 * NETSEL_MAX];
  uint32_t                m_entries  = 0;
  uint32_t                m_counts[3] = {};
};

// ---- requests --------------------------------------------------------------------------------
struct NETCONNECT {
  virtual void            OnSelect(NETMGR* mgr, int set);
  virtual int             IsDone()                     { return m_socket < 0; }
  virtual void            AddToSelect(NETSELSET*)      {}
  virtual void            Fail() = 0;
  virtual void            Execute(NETMGR* mgr) = 0;
  virtual                 ~NETCONNECT();

  int                     m_socket = -1;
  TYLink<NETCONNECT>      m_link;
  uintptr_t               m_param  = 0;
  uint8_t*                m_data   = nullptr;
  uint32_t                m_length = 0;

  void                    CopyData(const void* data, uint32_t length);
};

struct NETREQUESTQUEUE {
  TYList<NETCONNECT, &NETCONNECT::m_link> list;
  YCritSect               lock;
  std::atomic<uint32_t>   queued{0};
  std::atomic<int32_t>    waiting{0};
};

// ---- listeners -------------------------------------------------------------------------------
struct TCPACCEPT {
  TYLink<TCPACCEPT>       m_link;
  NETOVERLAPPED           m_ov;
  YCritSect               m_lock;
  uint8_t                 m_buffer[OSPORT_ACCEPT_BYTES];
  TCPLISTEN*              m_listen;
  int                     m_posted;                    // an accept is pending (the prepared socket)

  void                    Arm();
  void                    OnComplete(int ok);
};

struct TCPLISTEN {
  void                    OnSelect(NETMGR* mgr, int set);
  int                     IsClosed()                   { return m_socket < 0; }
  void                    SetAccepting(int on);
  void                    Stop();
  void                    CloseSocket();
                          ~TCPLISTEN();

  int                     m_socket = -1;
  TYLink<TCPLISTEN>       m_link;
  uint16_t                m_port   = 0;
  OsNetCallback           m_callback = nullptr;        // guarded by the listener lock
  uintptr_t               m_param  = 0;
  std::atomic<int>        m_accepting{1};
  TYList<TCPACCEPT, &TCPACCEPT::m_link> m_slots;
  // Cleared by the close under the listener lock; slots re-arm under their own lock only, so an
  // accept names the handle's generation and cannot reach a later socket.
  std::atomic<OSPORTFD*>  m_pfd{nullptr};
  uint32_t                m_pfdGeneration = 0;
};

// ---- in-process pairs ------------------------------------------------------------------------
struct LOOPCONN;

struct LOOPINPUT {
  TYLink<LOOPINPUT>       m_connLink;
  TYLink<LOOPINPUT>       m_netLink;
  LOOPCONN*               m_conn;
  uint32_t                m_used;
  uint32_t                m_capacity;
  uint8_t*                m_data;
};

struct LOOPCONN : NETCONN {
                          LOOPCONN(NETMGR* mgr, OsNetCallback callback, uintptr_t param);
                          ~LOOPCONN() override;
  void                    OnSelect(NETMGR* mgr, int set) override;
  int                     IsClosed() override          { return m_loopConn.load() == nullptr; }
  void                    AddToSelect(NETSELSET* sel) override;
  void                    CloseLocked() override;      // manager lock held; releases it
  void                    Close() override;
  void                    Send(const void* data, uint32_t length) override;
  int                     SendWait(const void* data, uint32_t length, uint32_t* sent, uint32_t ms) override;
  void                    SetNagle(int) override       {}
  int                     SetBufferSize(uint32_t) override { return 0; }
  void                    SetRecvTimeout(uint32_t) override {}
  int                     HasSocket() override         { return 0; }

  void                    AppendInput(const void* data, uint32_t length);   // manager lock held
  void                    DeliverInput(LOOPINPUT* input);                    // base thread

  std::atomic<LOOPCONN*>  m_loopConn{nullptr};         // changed under the manager lock
  TYLink<LOOPCONN>        m_linkNet;
  TYList<LOOPINPUT, &LOOPINPUT::m_connLink> m_inputList;
  uint32_t                m_carry    = 0;
  uint8_t                 m_carryBuffer[OSNET_BUFFER_BYTES];
};

// ---- lookups ---------------------------------------------------------------------------------
struct HOSTLOOKUP {
  TYLink<HOSTLOOKUP>      m_link;
  char*                   m_names  = nullptr;
  const char*             m_cursor = nullptr;
  uint32_t                m_id     = 0;
  YHANDLE                 m_thread = nullptr;
  OsNetLookupCallback     m_callback = nullptr;
  uintptr_t               m_param  = 0;
  int                     m_done   = 0;
  TYGrowableArray<NETADDR> m_addrs;
                          ~HOSTLOOKUP();
};

// ---- NETMGR ----------------------------------------------------------------------------------
struct NETMGR {
                          NETMGR();
                          ~NETMGR();
  void                    AddRef();
  void                    Release();
  void                    Queue(uint32_t queue, NETCONNECT* request);
  void                    WakeBase();

  volatile int32_t        m_refCount = 1;
  std::atomic<uint32_t>   m_workerCount{0};
  TYGrowableArray<YHANDLE> m_workers;
  YHANDLE                 m_udpThread = nullptr;
  YEvent*                 m_udpWake   = nullptr;
  YCritSect               m_lock;                      // in-process lists below
  TYList<LOOPINPUT, &LOOPINPUT::m_netLink> m_pool;
  TYList<LOOPINPUT, &LOOPINPUT::m_netLink> m_pendingInput;
  TYList<LOOPCONN, &LOOPCONN::m_linkNet> m_closingList;
  NETCONNSET              m_sets[NETSET_COUNT];
  YHANDLE                 m_listenThread = nullptr;
  std::atomic<int>        m_listenThreadOn{0};       // "OsTcp_Listen" serves the listeners
  uint32_t                m_listenThreadId = 0;
  TYList<TCPLISTEN, &TCPLISTEN::m_link> m_listeners;
  YCritSect               m_listenLock;
  uint32_t                m_listenCreated = 0;
  uint32_t                m_listenAlive   = 0;
  YHANDLE                 m_baseThread = nullptr;
  YEvent*                 m_baseWake   = nullptr;
  std::atomic<int>        m_cancel{0};
  YEvent*                 m_cancelDone = nullptr;
  NETREQUESTQUEUE         m_queues[NETQ_COUNT];
  OSPORT*                 m_port       = nullptr;
  std::atomic<int32_t>    m_lookupLive{0};
  YCritSect               m_lookupLock;
  uint32_t                m_lookupLastId = 0;
  TYList<HOSTLOOKUP, &HOSTLOOKUP::m_link> m_lookups;
  uint32_t                m_options    = 0;
};

// ---- globals ---------------------------------------------------------------------------------
extern NETMGR*            s_pnet;
// Set by the stopping thread, polled by the loops.
extern std::atomic<int>   s_baseStop;
extern std::atomic<int>   s_engineStop;
extern std::atomic<int>   s_listenStop;

// ---- shared helpers --------------------------------------------------------------------------
uint32_t  NetTick();                                   // ms, the injected clock when set
uint32_t  NetElapsedClock();                           // ms, monotonic
int       NetSocketError();                            // records errno as the socket error; returns it
void      NetSetSocketError(int err);
int       NetIsLayerThread();
void      NetMarkLayerThread(const char* name);        // thread name and layer mark
YHANDLE   NetCreateThread(YTHREADPROC proc, void* param, const char* name, uint32_t* threadId);
void      NetWaitThread(YHANDLE thread);
int       NetSetNonBlocking(int fd);
void      NetCloseSocket(int fd);

// Connections, sets and delivery.
TCPLISTEN* NetFindListener(NETMGR* mgr, uint16_t port);   // listener lock held
void      NetTcpCreate(NETMGR* mgr, int sock, OsNetCallback callback, uintptr_t param,
                       const NETADDRBLOCK* addrs, const void* data, uint32_t length);
void      NetLoopCreatePair(NETMGR* mgr, OsNetCallback source, OsNetCallback target, uintptr_t param,
                            const void* data, uint32_t length);
void      NetLoopDeliverPending(NETMGR* mgr);
void      NetLoopFreeAll(NETMGR* mgr);
void      NetLookupCancelAll(NETMGR* mgr);
void      NetLookupFinishDone(NETMGR* mgr);
void      NetLookupFreeAll(NETMGR* mgr);
void      NetListenersStop(NETMGR* mgr);
void      NetListenersDestroy(NETMGR* mgr);
// Select loops: listeners into the set, closed ones destroyed; returns the number added.
uint32_t  NetListenersCollect(NETMGR* mgr, NETSELSET* sel, uint32_t max);
// The completion loop: no limit with ms 0xFFFFFFFF.
void      NetCompletionLoop(NETMGR* mgr, uint32_t ms);

// Thread procedures.
uint32_t  NetBaseThread(void* param);
uint32_t  NetCompletionWorker(void* param);
uint32_t  NetSelectWorker(void* param);
uint32_t  NetListenThread(void* param);
uint32_t  NetUdpPump(void* param);

// ---- test hooks ------------------------------------------------------------------------------
typedef uint32_t (*NETCLOCKPROC)();
// Fills up to max addresses (network order) for a name; returns the count.
typedef uint32_t (*NETRESOLVERPROC)(const char* name, uint32_t* addrs, uint32_t max);

void      OsNetTestSetClock(NETCLOCKPROC clock);                 // null: the system clock
void      OsNetTestSetResolver(NETRESOLVERPROC resolver);        // null: getaddrinfo
void      OsNetTestFailThreadCreate(uint32_t afterCount);        // fail the creation after n more; 0 off
uint32_t  OsNetTestStartCount(uint32_t bit);
NETMGR*   OsNetTestManager();
uint32_t  OsNetTestWorkerCount();
uint32_t  OsNetTestArmedSlots(uint16_t port);
uint32_t  OsNetTestListenerSockets(uint16_t port);
// The address listeners and UDP sockets opened without one bind (network order): the setting
// read at the base start, 127.0.0.1 without it.
uint32_t  NetListenAddress();
void      NetLoadListenAddress();
typedef void (*NETREADHOOKPROC)(NETCONN* conn);
// Runs on the readiness engine and the datagram pump right before they read an endpoint's socket.
void      OsNetTestSetReadHook(NETREADHOOKPROC hook);
void      NetTestReadHook(NETCONN* conn);
struct NETSELSTATS {
  std::atomic<uint32_t>   rounds;                      // select-worker poll steps
  std::atomic<uint32_t>   maxWaitUs;                   // longest poll timeout of those steps
};
extern NETSELSTATS        g_netSelStats;
