// OsTcpMgr: start and stop of the socket layer's services, the manager, the pump and the log.
#include "Os/Linux/OsTcpInt.h"

#include "Os/OSSystem.h"
#include "Os/Time.h"

#include "YErr.h"
#include "YInterlocked.h"
#include "YLog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

// Starts and stops the socket layer as a set of counted services and holds the manager they share,
// along with its threads, clock and log. OsNetInitialize completes the requested bits and starts
// each service whose count is 0, from base up to listen; OsNetDestroy lowers the counts and stops
// services in the reverse order as they reach 0. Both hold the layer lock throughout. Each stop
// raises its flag, wakes the threads concerned, waits for them and then frees what they used.
// Threads and callers of OsNetPump hold references on the manager, which is deleted with the last
// one.
NETMGR*      s_pnet;
std::atomic<int> s_baseStop{0};
std::atomic<int> s_engineStop{0};
std::atomic<int> s_listenStop{0};
NETSELSTATS  g_netSelStats;

namespace {

// The positions matter: 1u << bit is tested against the OSNET_ masks, so BIT_ENGINE, the fifth
// entry, stands for mask 16.
enum { BIT_BASE, BIT_LISTEN, BIT_CONNECT, BIT_WINSOCK, BIT_ENGINE, BIT_COUNT };

YLazyCritSect             s_layerLock;
uint32_t                  s_startCounts[BIT_COUNT];
HYLOG                     s_log;
thread_local int          t_socketError;
thread_local int          t_layerThread;
std::atomic<NETCLOCKPROC> s_clock{nullptr};
std::atomic<uint32_t>     s_failThreadAfter{0};

// Adds the services that the requested ones depend on: listen alone becomes base, winsock, engine
// and listen. Start and stop both use it, so the same argument raises and lowers the same counts.
uint32_t CompleteBits(uint32_t bits) {
  bits |= OSNET_BASE;
  if (bits & OSNET_LISTEN)
    bits |= OSNET_BASE | OSNET_WINSOCK;
  if (bits & (OSNET_LISTEN | OSNET_CONNECT))
    bits |= OSNET_ENGINE;
  return bits;
}

// ---- workers ---------------------------------------------------------------------------------
int StartWorker(NETMGR* mgr, int port) {
  // The reference is for the new thread and is taken before it can run. If the thread is not
  // created, it is given back here.
  mgr->AddRef();
  YHANDLE thread = NetCreateThread(port ? NetCompletionWorker : NetSelectWorker, mgr, nullptr, nullptr);
  if (!thread) {
    mgr->Release();
    OsNetLog("%s 4", "CreateThread failed");
    return 0;
  }
  *mgr->m_workers.New() = thread;
  return 1;
}

void WaitWorkers(NETMGR* mgr) {
  for (uint32_t i = 0; i < mgr->m_workers.Count(); ++i)
    NetWaitThread(mgr->m_workers[i]);
  // Emptying the list keeps a later call from waiting on handles already closed.
  mgr->m_workers.SetCount(0);
}

// ---- base ------------------------------------------------------------------------------------
void BaseUndo(NETMGR* mgr) {
  if (mgr->m_baseThread) {
    s_baseStop = 1;
    mgr->WakeBase();
    NetWaitThread(mgr->m_baseThread);
    mgr->m_baseThread = nullptr;
  }
  NetLoopFreeAll(mgr);
  NetLookupFreeAll(mgr);
  delete mgr->m_baseWake;
  delete mgr->m_cancelDone;
  mgr->m_baseWake   = nullptr;
  mgr->m_cancelDone = nullptr;
  s_baseStop        = 0;
  s_pnet            = nullptr;
  mgr->Release();
  if (s_log)
    YLogClose(s_log);
  s_log = 0;
}

int BaseStart(uint32_t options) {
  // A log that cannot be created does not stop the start; OsNetLog then writes to the debug output
  // alone.
  if (!YLogCreate("OsNetLog.txt", 0, &s_log))
    s_log = 0;
  NetLoadListenAddress();
  YASSERT(!s_pnet);
  NETMGR* mgr       = new NETMGR;
  mgr->m_options    = options;
  s_pnet            = mgr;
  mgr->m_baseWake   = new YEvent(0, 0);
  mgr->m_cancelDone = new YEvent(0, 0);
  if (!mgr->m_baseWake->Handle() || !mgr->m_cancelDone->Handle()) {
    BaseUndo(mgr);
    return 0;
  }
  mgr->AddRef();
  mgr->m_baseThread = NetCreateThread(NetBaseThread, mgr, "OsTcp_Base", nullptr);
  if (!mgr->m_baseThread) {
    mgr->Release();
    OsNetLog("%s 1", "CreateThread failed");
    BaseUndo(mgr);
    return 0;
  }
  return 1;
}

// ---- engine ----------------------------------------------------------------------------------
// Endpoints still open when the engine stops are closed and finished, so none is left tied to a
// port that no longer exists.
void CloseOpenEndpoints(NETMGR* mgr) {
  // In-process ends are left out here; NetLoopFreeAll deals with them when the base stops.
  NETCONN* conns[256];
  for (uint32_t set = NETSET_TCP; set <= NETSET_FILE; ++set) {
    for (;;) {
      NETSETCURSOR cursor{0, 0};
      uint32_t     n = NetSetCollect(&mgr->m_sets[set], &cursor, conns, 256);
      if (!n)
        break;
      for (uint32_t i = 0; i < n; ++i)
        conns[i]->Close();
      // Takes the completions of operations ended by the close before the endpoints are finished.
      if (mgr->m_port)
        NetCompletionLoop(mgr, 0);
      for (uint32_t i = 0; i < n; ++i) {
        if (set != NETSET_FILE || mgr->m_port)
          conns[i]->Finish(1);
        else
          conns[i]->MoveToSet(NETSET_NONE);
        conns[i]->Release();
      }
    }
  }
}

void EngineUndo(NETMGR* mgr) {
  s_engineStop = 1;
  if (mgr->m_port) {
    // One stop packet for each worker, queued together with a single wake-up of them all.
    uint32_t workers = mgr->m_workers.Count();
    // With 8 workers 8 packets are posted; in pump mode there are no workers and one is still
    // posted.
    OsPortPostEmpty(mgr->m_port, 0, workers ? workers : 1);
    WaitWorkers(mgr);
  }
  s_engineStop = 0;
  CloseOpenEndpoints(mgr);
  NetListenersDestroy(mgr);
  // A last drain after the listeners are gone, so no completion is left when the port is
  // destroyed.
  if (mgr->m_port) {
    NetCompletionLoop(mgr, 0);
    OsPortDestroy(mgr->m_port);
  }
  mgr->m_port        = nullptr;
  mgr->m_workerCount = 0;
}

int EngineStart(uint32_t options) {
  NETMGR* mgr = s_pnet;
  if (!(options & OSNET_OPT_NOPORT)) {
    mgr->m_port        = OsPortCreate();
    uint32_t cpus      = OsGetProcessorCount();
    // With 4 processors this gives 8 workers. Without a port the count becomes 1, and with
    // OSNET_OPT_PUMP it is 0, so the application drives the port through OsNetPump.
    mgr->m_workerCount = 2 * (cpus ? cpus : 1);
  }
  if (!mgr->m_port)
    mgr->m_workerCount = 1;
  if ((options & OSNET_OPT_REQUIREPORT) && !mgr->m_port)
    return 0;
  if (mgr->m_port && (options & OSNET_OPT_PUMP))
    mgr->m_workerCount = 0;
  // Without a port the workers run the select loop, and ListenStart creates them.
  if (!mgr->m_port)
    return 1;
  for (uint32_t i = 0; i < mgr->m_workerCount; ++i) {
    if (!StartWorker(mgr, 1)) {
      EngineUndo(mgr);
      return 0;
    }
  }
  return 1;
}

// ---- listen ----------------------------------------------------------------------------------
void ListenUndo(NETMGR* mgr) {
  if (mgr->m_baseThread && mgr->m_cancelDone) {
    // Asks the base thread to cancel and waits for its answer. This needs the base still running,
    // which is why listen is stopped before it.
    mgr->m_cancel = 1;
    mgr->WakeBase();
    mgr->m_cancelDone->Wait(YWAIT_INFINITE);
  }
  s_listenStop = 1;
  if (mgr->m_udpWake)
    mgr->m_udpWake->Set();
  if (mgr->m_listenThread) {
    // Sets the listen thread to normal priority before waiting for it. On Linux a thread id here
    // affects that one thread.
    setpriority(PRIO_PROCESS, (id_t)mgr->m_listenThreadId, 0);
    NetWaitThread(mgr->m_listenThread);
    mgr->m_listenThread = nullptr;
  }
  if (mgr->m_udpThread) {
    NetWaitThread(mgr->m_udpThread);
    mgr->m_udpThread = nullptr;
  }
  // Select workers were started by ListenStart and end here; port workers belong to EngineUndo.
  if (!mgr->m_port)
    WaitWorkers(mgr);
  delete mgr->m_udpWake;
  mgr->m_udpWake = nullptr;
  // The sockets close here, but the listener objects stay until NetListenersDestroy.
  NetListenersStop(mgr);
  mgr->m_listenThreadOn = 0;
  s_listenStop = 0;
}

int ListenStart(uint32_t options) {
  NETMGR* mgr = s_pnet;
  // Known before any worker runs, so listeners are served by one loop only.
  mgr->m_listenThreadOn = (options & OSNET_OPT_LISTENTHREAD) != 0;
  if (!mgr->m_port) {
    for (uint32_t i = 0; i < mgr->m_workerCount; ++i) {
      if (!StartWorker(mgr, 0)) {
        ListenUndo(mgr);
        return 0;
      }
    }
  }
  if (options & OSNET_OPT_LISTENTHREAD) {
    mgr->AddRef();
    mgr->m_listenThread = NetCreateThread(NetListenThread, mgr, "OsTcp_Listen", &mgr->m_listenThreadId);
    if (!mgr->m_listenThread) {
      mgr->Release();
      OsNetLog("%s 2", "CreateThread failed");
      ListenUndo(mgr);
      return 0;
    }
  }
  mgr->m_udpWake = new YEvent(0, 0);
  mgr->AddRef();
  mgr->m_udpThread = mgr->m_udpWake->Handle() ? NetCreateThread(NetUdpPump, mgr, "OsTcp_UdpPump", nullptr) : nullptr;
  if (!mgr->m_udpThread) {
    mgr->Release();
    OsNetLog("%s 3", "CreateThread failed");
    ListenUndo(mgr);
    return 0;
  }
  return 1;
}

// ---- bit table -------------------------------------------------------------------------------
int StartBit(int bit, uint32_t options) {
  switch (bit) {
  case BIT_BASE:   return BaseStart(options);
  case BIT_ENGINE: return EngineStart(options);
  case BIT_LISTEN: return ListenStart(options);
  default:         return 1;   // connections are counted; the socket library needs no start
  }
}

void StopBit(int bit) {
  switch (bit) {
  case BIT_BASE:   BaseUndo(s_pnet); break;
  case BIT_ENGINE: EngineUndo(s_pnet); break;
  case BIT_LISTEN: ListenUndo(s_pnet); break;
  default:         break;
  }
}

// Engine comes before listen, because ListenStart reads m_port and m_workerCount.
const int s_startOrder[BIT_COUNT] = {BIT_BASE, BIT_WINSOCK, BIT_ENGINE, BIT_CONNECT, BIT_LISTEN};
const int s_stopOrder[BIT_COUNT]  = {BIT_LISTEN, BIT_CONNECT, BIT_ENGINE, BIT_WINSOCK, BIT_BASE};

// Layer lock held.
void Release(uint32_t bits) {
  for (int bit : s_stopOrder) {
    // A service with count 0 is skipped, so a surplus destroy cannot wrap the count below zero.
    if (!(bits & (1u << bit)) || !s_pnet || !s_startCounts[bit])
      continue;
    if (--s_startCounts[bit] == 0)
      StopBit(bit);
  }
}

}  // namespace

// ---- shared helpers --------------------------------------------------------------------------
uint32_t NetTick() {
  NETCLOCKPROC clock = s_clock.load();
  return clock ? clock() : OsGetTickCount();
}

uint32_t NetElapsedClock() { return OsGetAsyncTimeMs(); }

// Keeps errno for this thread, so a later log line can still show the socket error after other
// calls have changed errno.
int NetSocketError() {
  int err       = errno;
  t_socketError = err;
  return err;
}

void NetSetSocketError(int err) { t_socketError = err; }
int  NetIsLayerThread() { return t_layerThread; }

void NetMarkLayerThread(const char* name) {
  t_layerThread = 1;
  if (name)
    pthread_setname_np(pthread_self(), name);
}

YHANDLE NetCreateThread(YTHREADPROC proc, void* param, const char* name, uint32_t* threadId) {
  uint32_t after = s_failThreadAfter.load();
  // With 3 set, two threads are created and the third call fails; the counter is then 0 and the
  // hook is off.
  if (after && s_failThreadAfter.fetch_sub(1) == 1)
    return nullptr;
  uint32_t id;
  YHANDLE  thread = YThreadCreate(0, proc, param, 0, &id, name);
  if (threadId)
    *threadId = id;
  return thread;
}

void NetWaitThread(YHANDLE thread) {
  if (!thread)
    return;
  // Waits without a limit and then closes the handle, so each handle may be passed here once.
  YWaitMultipleHandles(1, &thread, 0, YWAIT_INFINITE);
  YHandleClose(thread);
}

int NetSetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void NetCloseSocket(int fd) {
  if (fd >= 0)
    close(fd);
}

// ---- NETMGR ----------------------------------------------------------------------------------
NETMGR::NETMGR() {
  for (NETCONNSET& set : m_sets) {
    set.counter = 0;
    set.count   = 0;
  }
}

NETMGR::~NETMGR() {
  // Just pooled buffers remain to be freed here; queued ones must have gone through
  // NetLoopFreeAll.
  while (LOOPINPUT* input = m_pool.Head()) {
    m_pool.Unlink(input);
    input->~LOOPINPUT();
    operator delete(input);
  }
}

void NETMGR::AddRef() { YInterlockedIncrement(&m_refCount); }

void NETMGR::Release() {
  if (YInterlockedDecrement(&m_refCount) == 0)
    delete this;
}

void NETMGR::WakeBase() {
  if (m_baseWake)
    m_baseWake->Set();
}

// Hands the request over to the queue. It is linked before the waiting count rises and the base
// wakes, so the base finds it when it looks.
void NETMGR::Queue(uint32_t queue, NETCONNECT* request) {
  NETREQUESTQUEUE& q = m_queues[queue];
  ++q.queued;
  q.lock.Enter();
  q.list.Link(request);
  q.lock.Leave();
  ++q.waiting;
  WakeBase();
}

// ---- public ----------------------------------------------------------------------------------
int OsNetInitialize(uint32_t options, uint32_t bits) {
  bits = CompleteBits(bits);
  TYLockGuard<YLazyCritSect> guard(s_layerLock);
  uint32_t started = 0;
  for (int bit : s_startOrder) {
    if (!(bits & (1u << bit)))
      continue;
    // The options take effect just for a service that is starting now; one already running keeps
    // its settings.
    if (s_startCounts[bit] == 0 && !StartBit(bit, options)) {
      // The failed service was not counted, so this gives back what this call had started or
      // counted before it.
      Release(started);
      return 0;
    }
    ++s_startCounts[bit];
    started |= 1u << bit;
  }
  return 1;
}

void OsNetDestroy(uint32_t bits) {
  // A layer thread would wait for itself.
  YASSERT(!NetIsLayerThread());
  if (NetIsLayerThread())
    return;
  bits = CompleteBits(bits);
  TYLockGuard<YLazyCritSect> guard(s_layerLock);
  if (s_pnet)
    Release(bits);
}

void OsNetPump(uint32_t ms) {
  NETMGR* mgr;
  {
    TYLockGuard<YLazyCritSect> guard(s_layerLock);
    if ((mgr = s_pnet) != nullptr)
      mgr->AddRef();
  }
  if (mgr && !mgr->m_workerCount && mgr->m_port) {
    NetCompletionLoop(mgr, ms);
  } else {
    if (mgr && !mgr->m_workerCount)
      OsNetLog("%s 7", "Internal error");
    // Nothing to pump, so the call still takes its time: 20 ms becomes 20000 microseconds.
    usleep(ms * 1000u);
  }
  if (mgr)
    mgr->Release();
}

void OsNetLog(const char* format, ...) {
  uint32_t tid = YThreadGetCurrentId();
  int      se  = t_socketError;
  int      we  = errno;
  char     line[1024];
  int      n   = snprintf(line, sizeof line, "t[0x%08x] se[%u] we[%u] ", tid, (unsigned)se, (unsigned)we);
  va_list  args;
  va_start(args, format);
  // Writes behind the prefix into what is left of the 1024 bytes; a longer message is cut off.
  vsnprintf(line + n, sizeof line - n, format, args);
  va_end(args);
  OsOutputDebugString("OsNet: (INFO): %s\n", line);
  if (s_log) {
    // The finished line goes in as an argument, so a percent sign in it is not read as a format.
    YLogWrite(s_log, "%s", line);
    YLogFlush(s_log);
  }
}

void OsNetLogData(const char* label, const void* data, uint32_t length) {
  OsNetLog("%s", label ? label : "");
  if (!s_log || !data)
    return;
  YLogDump(s_log, data, length);
  YLogFlush(s_log);
}

// ---- test hooks ------------------------------------------------------------------------------
void     OsNetTestSetClock(NETCLOCKPROC clock) { s_clock.store(clock); }
void     OsNetTestFailThreadCreate(uint32_t afterCount) { s_failThreadAfter.store(afterCount); }
NETMGR*  OsNetTestManager() { return s_pnet; }
uint32_t OsNetTestWorkerCount() { return s_pnet ? s_pnet->m_workers.Count() : 0; }

// Expects a single flag. A combination of bits matches no entry and gives 0.
uint32_t OsNetTestStartCount(uint32_t bit) {
  for (int i = 0; i < BIT_COUNT; ++i)
    if (bit == (1u << i))
      return s_startCounts[i];
  return 0;
}
