/*
 * Runs network connections through one poll thread and a small pool of workers. Each poll pass
 * collects, under the manager lock, the connections that want something, waits on their sockets
 * without the lock, turns the results into service flags and hands each flagged connection to a
 * free worker. The worker services it, gives back its slot and wakes the poll thread so that the
 * connection joins the next pass. References, the service count and the free-worker semaphore hold
 * this together. InitSystem must succeed before the threads exist, and DestroySystem stops them
 * before it deletes the object.
 */
#include "Net/NetClient/QorConnectionNet.h"

#include "Net/NetClient/QDataStore.h"
#include "Os/OSSystem.h"
#include "Os/OsNet.h"
#include "Os/OsSocket.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "YErr.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

std::atomic<QorConnectionNet*> s_net;
std::atomic<bool>              s_destroyed;
// Kept outside the object, so a value set before InitSystem still applies.
std::atomic<uint32_t>          s_workerWaitMs{QORNET_WORKER_WAIT_MS};

// One connection of a poll pass and what was asked of it.
struct PassEntry {
  QorConnection* conn;
  int32_t        state;
  uint32_t       want;      // OSSOCKET_READ, OSSOCKET_WRITE
  bool           ready;     // serviced without waiting for the socket (close, failed connect, frames held)
};

}  // namespace

// ---- the system ---------------------------------------------------------------------------------------
int QorConnection::InitSystem(QORNETTHREADSTART threadStart, uint32_t workers, int platformSockets) {
  if (s_net.load())
    return 1;
  if (workers < 1)
    workers = 1;
  if (workers > QORNET_MAX_WORKERS)
    workers = QORNET_MAX_WORKERS;
  QDataStoreInitPools();
  QorConnectionNet* net = new QorConnectionNet(workers, threadStart);
  if (!net->SetPlatformSockets(platformSockets)) {
    delete net;
    return 0;
  }
  // Published before the threads start, so code running on them can already reach the system
  // through Get().
  s_net.store(net);
  s_destroyed.store(false);
  if (!net->StartThreads()) {
    // StartThreads may have failed halfway. StopThreads copes with that, since it skips workers
    // without a thread and does not wait for a poll thread that was never created.
    net->StopThreads();
    s_net.store(nullptr);
    net->SetPlatformSockets(0);
    delete net;
    return 0;
  }
  return 1;
}

// A second call without a successful InitSystem in between only reports an assertion, because just
// that success clears the flag.
void QorConnection::DestroySystem() {
  if (s_destroyed.load()) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "!s_destroyed", 0, 1);
    return;
  }
  s_destroyed.store(true);
  QorConnectionNet* net = s_net.load();
  if (net) {
    // The threads use the object, the sockets and the wait, so they are stopped before any of
    // these is torn down.
    net->StopThreads();
    net->SetPlatformSockets(0);
    s_net.store(nullptr);
    delete net;
  }
  QDataStoreDestroyPools();
}

// Polls until no connection has pending work or the time is up. The caller is not told which of
// the two ended the wait.
void QorConnection::SettleSystem(uint32_t ms) {
  QorConnectionNet* net = s_net.load(std::memory_order_acquire);
  if (!net)
    return;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (net->HasServiceWork() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(QORNET_SETTLE_STEP_US));
}

int QorConnection::IsSystemDestroyed() { return s_destroyed.load(); }

QorConnectionNet* QorConnectionNet::Get() { return s_net.load(std::memory_order_acquire); }

void QorConnectionNet::SetWorkerWaitMs(uint32_t ms) { s_workerWaitMs.store(ms ? ms : QORNET_WORKER_WAIT_MS); }

// ---- QorConnectionNet ---------------------------------------------------------------------------------
QorConnectionNet::QorConnectionNet(uint32_t workers, QORNETTHREADSTART threadStart)
    : m_selectThread(nullptr),
      m_selectDone(1, 0),
      m_stop(false),
      m_numWorkers(workers),
      m_freeWorkers(0, QORNET_MAX_WORKERS),
      m_threadStart(threadStart),
      m_wait(OsSocketWaitCreate()),
      m_platformSockets(0) {
  YASSERT(m_wait != nullptr);
  for (uint32_t i = 0; i < QORNET_MAX_WORKERS; ++i) {
    Worker& w     = m_workers[i];
    w.owner       = this;
    w.index       = i;
    w.thread      = nullptr;
    w.wake        = nullptr;
    w.serviceConn = nullptr;
    // Workers count as stopped until StartThreads clears the flag, which it does only for the
    // first m_numWorkers.
    w.stop.store(true);
  }
}

QorConnectionNet::~QorConnectionNet() {
  {
    TYLockGuard<YCritSect> guard(m_managerLock);
    // Connections still registered are only taken off the list here, neither deleted nor released.
    m_connections.UnlinkAll();
  }
  for (Worker& w : m_workers) {
    delete w.wake;
    if (w.thread)
      YHandleClose(w.thread);
  }
  if (m_selectThread)
    YHandleClose(m_selectThread);
  OsSocketWaitDestroy(m_wait);
}

// The member remembers whether the platform layer is up, so repeated calls with the same flag do
// nothing. It is set only after a successful start, so a failed one is not undone later.
int QorConnectionNet::SetPlatformSockets(int flag) {
  if (flag && !m_platformSockets) {
    if (!OsNetInitialize(0, QORNET_PLATFORM_BITS))
      return 0;
    m_platformSockets = 1;
  } else if (!flag && m_platformSockets) {
    OsNetDestroy(QORNET_PLATFORM_BITS);
    m_platformSockets = 0;
  }
  return 1;
}

int QorConnectionNet::StartThreads() {
  if (!m_wait)
    return 0;
  for (uint32_t i = 0; i < m_numWorkers; ++i) {
    Worker& w = m_workers[i];
    w.serviceConn = nullptr;
    // Cleared before the thread is created, because WorkerLoop leaves as soon as it wakes and
    // finds the flag set.
    w.stop.store(false);
    w.wake           = new YEvent(0, 0);
    // The thread reads this after the loop has moved on, so it lives in a member array and not on
    // the stack.
    m_workerStart[i] = {this, i};
    char name[YTHREAD_NAMECHARS];
    snprintf(name, sizeof name, "Net Thread %u", i % QORNET_MAX_WORKERS);
    w.thread = YThreadCreate(0, WorkerThreadProc, &m_workerStart[i], 0, nullptr, name);
    if (!w.thread)
      return 0;
  }
  m_selectThread = YThreadCreate(0, SelectThreadProc, this, 0, nullptr, "Network");
  return m_selectThread != nullptr;
}

// Stops the poll thread first, as it is the one that hands out work, then each worker. Each wait
// is bounded at 10 seconds, and a thread that overruns it only produces a warning.
void QorConnectionNet::StopThreads() {
  m_stop.store(true);
  Wake();
  if (m_selectThread && m_selectDone.Wait(QORNET_STOP_WAIT_MS) != YWAIT_OBJECT_0)
    ConsoleWrite("Main network thread did not exit normally", CONSOLE_COLOR_WARNING);
  for (uint32_t i = 0; i < m_numWorkers; ++i) {
    Worker& w = m_workers[i];
    if (!w.thread)
      continue;
    w.stop.store(true);
    w.wake->Set();
    YSyncObject handle;
    // The wait uses a duplicate handle; the original stays in w.thread for the destructor to
    // close.
    handle.Attach(YHandleDuplicate(w.thread));
    if (handle.Wait(QORNET_STOP_WAIT_MS) != YWAIT_OBJECT_0)
      ConsolePrintf("Network thread %d did not exit normally", CONSOLE_COLOR_WARNING, (int)i);
  }
}

void QorConnectionNet::Wake() { OsSocketWaitWake(m_wait); }

void QorConnectionNet::AddConnection(QorConnection* conn) {
  {
    TYLockGuard<YCritSect> guard(m_managerLock);
    YASSERT(!conn->m_managerLink.IsLinked());
    m_connections.Link(conn, STPL_LINK_BEFORE, nullptr);
  }
  // The poll thread may be deep in a 30-second wait on a set without this connection; waking it
  // makes it build a new one.
  Wake();
}

void QorConnectionNet::RemoveConnection(QorConnection* conn) {
  {
    TYLockGuard<YCritSect> guard(m_managerLock);
    if (conn->m_managerLink.IsLinked())
      m_connections.Unlink(conn);
  }
  Wake();
}

bool QorConnectionNet::IsLinked(QorConnection* conn) {
  TYLockGuard<YCritSect> guard(m_managerLock);
  return conn->m_managerLink.IsLinked();
}

// The count is tested under the manager lock, the same lock under which the poll thread walks the
// list and takes its references, so a deletion cannot fall in the middle of a walk.
void QorConnectionNet::DeleteConnection(QorConnection* conn) {
  TYLockGuard<YCritSect> guard(m_managerLock);
  if (conn->m_refCount.load() == 0)
    delete conn;
}

uint32_t QorConnectionNet::ConnectionCount() {
  TYLockGuard<YCritSect> guard(m_managerLock);
  uint32_t n = 0;
  for (QorConnection* c = m_connections.Head(); c; c = m_connections.Next(c))
    ++n;
  return n;
}

// Follows the conditions RunSelectLoop uses to pick connections, so change the two together.
// Listening and idle connected sockets do not count, otherwise SettleSystem would run to its
// deadline whenever one existed.
bool QorConnectionNet::HasServiceWork() {
  TYLockGuard<YCritSect> guard(m_managerLock);
  for (QorConnection* c = m_connections.Head(); c; c = m_connections.Next(c)) {
    if (c->m_serviceCount.load())
      return true;
    switch (c->GetState()) {
      case QORC_CONNECTING:
      case QORC_DISCONNECTING: return true;
      case QORC_CONNECT_FAILED:
        if (c->IsConnectFailedPending())
          return true;
        break;
      case QORC_CONNECTED:
        if ((!c->IsReadPaused() && c->IsReadPending()) || c->SendDepth() || c->IsDrainRequested())
          return true;
        break;
      default: break;
    }
  }
  return false;
}

// ---- the poll thread ----------------------------------------------------------------------------------
uint32_t QorConnectionNet::SelectThreadProc(void* param) {
  QorConnectionNet* net = (QorConnectionNet*)param;
  OsSetThreadName("Network");
  net->RunSelectLoop();
  net->m_selectDone.Set();
  return 0;
}

void QorConnectionNet::RunSelectLoop() {
  std::vector<PassEntry> pass;
  while (!m_stop.load()) {
    OsSocketWaitClear(m_wait);
    pass.clear();
    uint32_t timeout = QORNET_POLL_TIMEOUT_MS;
    {
      TYLockGuard<YCritSect> guard(m_managerLock);
      for (QorConnection* c = m_connections.Head(); c; c = m_connections.Next(c)) {
        // A worker still has this connection. It is picked up again after the worker drops the
        // count and calls Wake().
        if (c->m_serviceCount.load())
          continue;
        int32_t  state = c->GetState();
        uint32_t want  = 0;
        bool     ready = false;
        switch (state) {
          case QORC_CONNECTING: want = OSSOCKET_WRITE; break;
          case QORC_LISTENING:  want = OSSOCKET_READ; break;
          case QORC_CONNECTED:
            if (!c->IsReadPaused()) {
              want  = OSSOCKET_READ;
              ready = c->IsReadPending();
            }
            if (c->SendDepth() || c->IsDrainRequested())
              want |= OSSOCKET_WRITE;
            break;
          case QORC_DISCONNECTING: ready = true; break;
          case QORC_CONNECT_FAILED: ready = c->IsConnectFailedPending(); break;
          default: break;
        }
        // A connection whose last owner let go waits for the lock to be deleted: a reference
        // taken now would make that owner and this thread both delete it.
        if ((!want && !ready) || !c->TryAddRef())
          continue;
        // Both calls run in the same order for each entry, so index i in the pass is also index i
        // in the wait. That is why an entry with nothing to wait for, such as a pending close, is
        // added as well.
        pass.push_back({c, state, want, ready});
        OsSocketWaitAdd(m_wait, c->m_sock.load(), want);
        if (ready)
          timeout = 0;
      }
    }
    // An interrupted wait starts over with the full timeout unless a stop was requested.
    while (OsSocketWaitRun(m_wait, timeout) == OSSOCKET_WAIT_INTERRUPTED && !m_stop.load()) {
    }
    const uint32_t broken = OSSOCKET_ERROR | OSSOCKET_HANGUP;
    for (size_t i = 0; i < pass.size(); ++i) {
      const PassEntry& e     = pass[i];
      uint32_t         re    = OsSocketWaitResult(m_wait, (uint32_t)i);
      uint32_t         flags = 0;
      // Decides by the state recorded when the pass was built, since that is what the socket was
      // asked about; the live state may have changed during the wait.
      switch (e.state) {
        case QORC_CONNECTING:
          if (re & OSSOCKET_WRITE)
            flags |= QORC_SERVICE_WRITE;
          if (re & broken)
            flags |= QORC_SERVICE_EXCEPTION;
          break;
        case QORC_LISTENING:
          if (re & (OSSOCKET_READ | OSSOCKET_ERROR))
            flags |= QORC_SERVICE_READ;
          break;
        case QORC_CONNECTED:
          if (re & OSSOCKET_WRITE)
            flags |= QORC_SERVICE_WRITE;
          if ((e.want & OSSOCKET_READ) && (re & (OSSOCKET_READ | broken)))
            flags |= QORC_SERVICE_READ;
          else if (!(e.want & OSSOCKET_READ) && (re & broken))
            flags |= QORC_SERVICE_WRITE;   // the failing send reports the broken stream
          if (e.ready)
            flags |= QORC_SERVICE_READ;
          break;
        case QORC_DISCONNECTING: flags |= QORC_SERVICE_CLOSE; break;
        case QORC_CONNECT_FAILED: flags |= QORC_SERVICE_CONNECTFAILED; break;
      }
      if (flags && !m_stop.load())
        AssignToWorker(e.conn, flags);
      // Gives back the reference of this pass, whether or not a worker took the connection;
      // AssignToWorker takes its own.
      e.conn->Release();
    }
  }
}

void QorConnectionNet::AssignToWorker(QorConnection* conn, uint32_t flags) {
  // A permit stands for one worker with an empty slot. On a timeout nothing on the connection has
  // been touched, so a later pass can pick it again.
  if (m_freeWorkers.Wait(s_workerWaitMs.load()) != YWAIT_OBJECT_0) {
    ConsoleWrite("Worker wait timed out", CONSOLE_COLOR_WARNING);
    return;
  }
  conn->AddRef();
  conn->m_serviceFlags = flags;
  YASSERT(conn->m_serviceCount.load() == 0);
  // Raised on the poll thread before the worker is woken, so the next pass already skips this
  // connection.
  conn->m_serviceCount.fetch_add(1);
  uint32_t i = 0;
  // Takes the first empty slot: with worker 0 busy and worker 1 idle, i ends at 1. Only the poll
  // thread fills slots, so one found empty cannot be taken by another thread.
  for (; i < m_numWorkers; ++i) {
    Worker& w = m_workers[i];
    TYLockGuard<YCritSect> guard(w.lock);
    YASSERT(w.serviceConn != conn);
    if (!w.serviceConn) {
      w.serviceConn = conn;
      break;
    }
  }
  YASSERT(i < m_numWorkers);
  if (i < m_numWorkers)
    m_workers[i].wake->Set();
}

// ---- workers ----------------------------------------------------------------------------------------------
uint32_t QorConnectionNet::WorkerThreadProc(void* param) {
  WorkerStart* start = (WorkerStart*)param;
  char         name[YTHREAD_NAMECHARS];
  snprintf(name, sizeof name, "Net Thread %u", start->index % QORNET_MAX_WORKERS);
  OsSetThreadName(name);
  start->net->WorkerLoop(start->index);
  return 0;
}

void QorConnectionNet::WorkerLoop(uint32_t index) {
  Worker& w = m_workers[index];
  if (m_threadStart)
    m_threadStart();
  // The semaphore starts at 0 and each worker adds its own permit after the start callback, so no
  // connection is handed to a worker that is not set up yet.
  m_freeWorkers.Release(1);
  for (;;) {
    uint32_t rc = w.wake->Wait(QORNET_WORKER_IDLE_MS);
    // Tested before the slot is read, so a connection that arrives together with the stop is left
    // for the block after the loop.
    if (w.stop.load())
      break;
    if (rc != YWAIT_OBJECT_0)
      continue;
    QorConnection* conn;
    {
      TYLockGuard<YCritSect> guard(w.lock);
      conn = w.serviceConn;
    }
    YASSERT(conn != nullptr);
    if (!conn)
      continue;
    ServiceConnection(conn);
    YASSERT(conn->m_serviceCount.load() == 1);
    {
      TYLockGuard<YCritSect> guard(w.lock);
      // Once the count is 0 the poll thread may assign this connection again. Dropping it and
      // clearing the slot under one lock keeps AssignToWorker from finding the connection still in
      // this slot, which it asserts against.
      conn->m_serviceCount.fetch_sub(1);
      w.serviceConn = nullptr;
    }
    conn->Release();
    // Released only after the slot is empty, since a permit promises a free slot.
    m_freeWorkers.Release(1);
    Wake();
  }
  // A connection handed over just before the stop is given back unserviced.
  QorConnection* left;
  {
    TYLockGuard<YCritSect> guard(w.lock);
    left          = w.serviceConn;
    w.serviceConn = nullptr;
  }
  if (left) {
    // Undoes what AssignToWorker did, the count and the reference, so the connection does not stay
    // marked as in service.
    left->m_serviceCount.fetch_sub(1);
    left->Release();
  }
}

// Several flags may be set at once; a connected socket that is both readable and writable flushes
// its sends before it reads. The flags are cleared while the service count is still held, before
// the poll thread can set new ones.
void QorConnectionNet::ServiceConnection(QorConnection* conn) {
  uint32_t flags = conn->m_serviceFlags;
  if (flags & QORC_SERVICE_WRITE)
    conn->FlushSendQueue();
  if (flags & QORC_SERVICE_READ)
    conn->ServiceRead();
  if (flags & QORC_SERVICE_EXCEPTION)
    conn->ServiceConnect();
  if (flags & QORC_SERVICE_CLOSE)
    conn->Close();
  if (flags & QORC_SERVICE_CONNECTFAILED)
    conn->ServiceConnectFailed();
  conn->m_serviceFlags = 0;
}
