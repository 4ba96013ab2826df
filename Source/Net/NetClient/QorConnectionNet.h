// QorConnectionNet: the connection system. One "Network" thread waits on the readiness of every
// registered connection and on a wake-up that any thread sends it (OsSocket's wait); "Net
// Thread %d" workers run the service operations, one connection at a time each. A connection
// being serviced is left out of the wait, so no two threads service it at once.
#pragma once

#include "Net/NetClient/QorConnection.h"
#include "YLock.h"
#include "YThread.h"
#include "stpl.h"

#include <atomic>
#include <cstdint>

constexpr uint32_t QORNET_MAX_WORKERS       = 8;
constexpr uint32_t QORNET_POLL_TIMEOUT_MS   = 30000;
constexpr uint32_t QORNET_WORKER_WAIT_MS    = 500;
constexpr uint32_t QORNET_WORKER_IDLE_MS    = 1000;
constexpr uint32_t QORNET_STOP_WAIT_MS      = 10000;
constexpr uint32_t QORNET_SETTLE_STEP_US    = 50;
constexpr uint32_t QORNET_PLATFORM_BITS     = OSNET_BASE | OSNET_LISTEN | OSNET_CONNECT;

typedef void (*QORNETTHREADSTART)();

class QorConnectionNet {
public:
                        QorConnectionNet(uint32_t workers, QORNETTHREADSTART threadStart);
                        ~QorConnectionNet();

  static QorConnectionNet* Get();

  int                   SetPlatformSockets(int flag);
  int                   StartThreads();
  void                  StopThreads();

  void                  AddConnection(QorConnection* conn);
  void                  RemoveConnection(QorConnection* conn);
  void                  DeleteConnection(QorConnection* conn);
  bool                  IsLinked(QorConnection* conn);
  void                  Wake();

  uint32_t              ConnectionCount();
  // Whether a connection is being serviced or holds work the poll thread hands to a worker on its
  // next pass (a close, a failed connect to report, a connect to check, queued sends, held frames).
  bool                  HasServiceWork();
  // Tests: ms the poll thread waits for a free worker (0 restores the default).
  static void           SetWorkerWaitMs(uint32_t ms);

private:
  struct Worker {
    QorConnectionNet*   owner;
    uint32_t            index;
    YHANDLE             thread;
    YEvent*             wake;
    QorConnection*      serviceConn;
    std::atomic<bool>   stop;
    YCritSect           lock;
  };
  struct WorkerStart {
    QorConnectionNet*   net;
    uint32_t            index;
  };

  static uint32_t       SelectThreadProc(void* param);
  static uint32_t       WorkerThreadProc(void* param);
  void                  RunSelectLoop();
  void                  AssignToWorker(QorConnection* conn, uint32_t flags);
  void                  WorkerLoop(uint32_t index);
  void                  ServiceConnection(QorConnection* conn);

  YHANDLE               m_selectThread;
  YEvent                m_selectDone;
  std::atomic<bool>     m_stop;
  uint32_t              m_numWorkers;
  Worker                m_workers[QORNET_MAX_WORKERS];
  WorkerStart           m_workerStart[QORNET_MAX_WORKERS];
  TYList<QorConnection, &QorConnection::m_managerLink> m_connections;
  YCritSect             m_managerLock;
  YSemaphore            m_freeWorkers;
  QORNETTHREADSTART     m_threadStart;
  OSSOCKETWAIT*         m_wait;
  int                   m_platformSockets;
};
