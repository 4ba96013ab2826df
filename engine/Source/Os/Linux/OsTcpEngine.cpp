// OsTcpEngine: the completion loop and its workers, the readiness loops (select worker,
// "OsTcp_Listen", "OsTcp_UdpPump") and the request thread "OsTcp_Base".
#include "Os/Linux/OsTcpInt.h"

#include "YErr.h"
#include "YInterlocked.h"

#include <unistd.h>

namespace {

NETCONN* ConnOfKey(uintptr_t key) { return reinterpret_cast<NETCONN*>(key); }

TCPACCEPT* SlotOf(OSPORTOP* op) {
  return reinterpret_cast<TCPACCEPT*>(reinterpret_cast<uint8_t*>(op) - offsetof(TCPACCEPT, m_ov));
}

// Finishes the closed members of a walk and releases the walk's references.
void ReleaseCollected(NETCONN** conns, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (conns[i]->IsClosed())
      conns[i]->Finish(1);
    conns[i]->Release();
  }
}

}  // namespace

// ---- completion loop -------------------------------------------------------------------------
// ms 0xFFFFFFFF: until the engine stops; 0: until the queue is empty; else for up to ms.
void NetCompletionLoop(NETMGR* mgr, uint32_t ms) {
  int      limited = ms != YWAIT_INFINITE;
  uint32_t start   = NetElapsedClock();
  for (;;) {
    uint32_t wait = YWAIT_INFINITE;
    if (limited) {
      uint32_t elapsed = NetElapsedClock() - start;
      wait             = elapsed < ms ? ms - elapsed : 0;
    }
    uint32_t  bytes;
    uintptr_t key;
    OSPORTOP* op;
    int       ok = OsPortWait(mgr->m_port, wait, &bytes, &key, &op);
    if (s_engineStop)
      break;
    if (limited && !ok && !op)
      break;
    NETOVERLAPPED* ov = reinterpret_cast<NETOVERLAPPED*>(op);
    if (key) {
      NETCONN* conn = ConnOfKey(key);
      if (ok && ov) {
        if (ov->kind == NETOV_RECV)
          conn->OnRecvComplete(ov, bytes);
        else if (ov->kind == NETOV_SEND)
          conn->OnSendComplete(ov, bytes);
        else
          OsNetLog("%s 1", "Unknown overlap type");
      }
      conn->IoRelease();
    } else if (ov) {
      if (ov->kind == NETOV_ACCEPT)
        SlotOf(op)->OnComplete(ok);
      else
        OsNetLog("%s 2", "Unknown overlap type");
    }
    if (limited) {
      int32_t elapsed = (int32_t)(NetElapsedClock() - start);
      if (elapsed < 0 || (ms && (uint32_t)elapsed >= ms))
        break;
    }
  }
  OsPortEndService(mgr->m_port);
}

uint32_t NetCompletionWorker(void* param) {
  NETMGR* mgr = (NETMGR*)param;
  NetMarkLayerThread(nullptr);
  // The stop queues a packet for every worker, so each takes one record on its way out.
  NetCompletionLoop(mgr, YWAIT_INFINITE);
  mgr->Release();
  return 0;
}

// ---- select worker ---------------------------------------------------------------------------
namespace {
thread_local uint8_t* t_readStage;
}  // namespace

uint8_t* NetReadStage() { return t_readStage; }

uint32_t NetSelectWorker(void* param) {
  NETMGR*      mgr = (NETMGR*)param;
  NetMarkLayerThread(nullptr);
  t_readStage      = new uint8_t[NETREAD_STAGE_BYTES];
  NETSELSET*   sel = new NETSELSET;
  NETSETCURSOR cursor{0, 0};
  NETCONN*     conns[NETSEL_MAX];
  while (!s_engineStop && !s_listenStop) {
    sel->Clear();
    uint32_t listeners = mgr->m_listenThreadOn ? 0 : NetListenersCollect(mgr, sel, 8);
    uint32_t count     = NetSetCollect(&mgr->m_sets[NETSET_TCP], &cursor, conns, NETSEL_MAX - listeners);
    for (uint32_t i = 0; i < count; ++i)
      if (!conns[i]->IsClosed())
        conns[i]->AddToSelect(sel);
    if (sel->Entries()) {
      ++g_netSelStats.rounds;
      sel->Step(mgr, NET_IDLE_MS, listeners + (uint32_t)mgr->m_sets[NETSET_TCP].count);
    } else {
      usleep(NET_IDLE_MS * 1000);
    }
    ReleaseCollected(conns, count);
  }
  delete[] t_readStage;
  t_readStage = nullptr;
  delete sel;
  mgr->Release();
  return 0;
}

// ---- "OsTcp_Listen" --------------------------------------------------------------------------
uint32_t NetListenThread(void* param) {
  NETMGR* mgr = (NETMGR*)param;
  NetMarkLayerThread("OsTcp_Listen");
  YThreadSetPriority(YTHREAD_PRIORITY_BELOW_NORMAL);
  NETSELSET* sel = new NETSELSET;
  while (!s_listenStop) {
    sel->Clear();
    uint32_t added = NetListenersCollect(mgr, sel, NETSEL_MAX);
    if (added)
      sel->Step(mgr, NET_LISTEN_IDLE_MS, added);
    else
      usleep(NET_LISTEN_IDLE_MS * 1000);
  }
  delete sel;
  mgr->Release();
  return 0;
}

// ---- "OsTcp_UdpPump" -------------------------------------------------------------------------
uint32_t NetUdpPump(void* param) {
  NETMGR* mgr = (NETMGR*)param;
  NetMarkLayerThread("OsTcp_UdpPump");
  NETSELSET*   sel = new NETSELSET;
  NETSETCURSOR cursor{0, 0};
  NETCONN*     conns[NETSEL_MAX];
  while (!s_listenStop) {
    if (!mgr->m_sets[NETSET_UDP].count) {
      mgr->m_udpWake->Wait(YWAIT_INFINITE);
      continue;
    }
    sel->Clear();
    uint32_t count = NetSetCollect(&mgr->m_sets[NETSET_UDP], &cursor, conns, NETSEL_MAX);
    for (uint32_t i = 0; i < count; ++i)
      if (!conns[i]->IsClosed())
        conns[i]->AddToSelect(sel);
    if (sel->Entries())
      sel->Step(mgr, NET_IDLE_MS, (uint32_t)mgr->m_sets[NETSET_UDP].count);
    else
      usleep(NET_IDLE_MS * 1000);
    ReleaseCollected(conns, count);
  }
  delete sel;
  mgr->Release();
  return 0;
}

// ---- "OsTcp_Base" ----------------------------------------------------------------------------
namespace {

typedef TYList<NETCONNECT, &NETCONNECT::m_link> REQUESTLIST;

void TakeQueue(NETMGR* mgr, uint32_t queue, REQUESTLIST* out) {
  NETREQUESTQUEUE& q = mgr->m_queues[queue];
  q.lock.Enter();
  while (NETCONNECT* request = q.list.Head()) {
    q.list.Unlink(request);
    out->Link(request);
    --q.waiting;
  }
  q.lock.Leave();
}

void FailAll(REQUESTLIST* list) {
  while (NETCONNECT* request = list->Head()) {
    list->Unlink(request);
    if (!request->IsDone())
      request->Fail();
    delete request;
  }
}

int QueuesEmpty(NETMGR* mgr) {
  for (const NETREQUESTQUEUE& q : mgr->m_queues)
    if (q.waiting)
      return 0;
  {
    TYLockGuard<YCritSect> guard(mgr->m_lock);
    if (!mgr->m_pendingInput.IsEmpty() || !mgr->m_closingList.IsEmpty())
      return 0;
  }
  return !mgr->m_cancel &&
         !(mgr->m_lookupLive && [mgr] {
           TYLockGuard<YCritSect> guard(mgr->m_lookupLock);
           for (HOSTLOOKUP* lookup = mgr->m_lookups.Head(); lookup; lookup = mgr->m_lookups.Next(lookup))
             if (lookup->m_done && lookup->m_id)
               return true;
           return false;
         }());
}

void Cancel(NETMGR* mgr) {
  mgr->m_cancel = 0;
  REQUESTLIST list;
  TakeQueue(mgr, NETQ_PENDING, &list);
  TakeQueue(mgr, NETQ_READY, &list);
  FailAll(&list);
  NetLookupCancelAll(mgr);
  mgr->m_cancelDone->Set();
}

// Connects in progress into the set; done ones are destroyed. Returns the number added.
uint32_t CollectPending(NETMGR* mgr, NETSELSET* sel) {
  NETREQUESTQUEUE& q     = mgr->m_queues[NETQ_PENDING];
  uint32_t         added = 0;
  REQUESTLIST      done;
  q.lock.Enter();
  for (NETCONNECT* request = q.list.Head(); request && added < NETSEL_MAX;) {
    NETCONNECT* next = q.list.Next(request);
    if (request->IsDone()) {
      q.list.Unlink(request);
      --q.waiting;
      done.Link(request);
    } else {
      request->AddToSelect(sel);
      ++added;
    }
    request = next;
  }
  q.lock.Leave();
  FailAll(&done);
  return added;
}

void RunReady(NETMGR* mgr) {
  REQUESTLIST list;
  TakeQueue(mgr, NETQ_LOOP, &list);
  TakeQueue(mgr, NETQ_READY, &list);
  TakeQueue(mgr, NETQ_FILE, &list);
  while (NETCONNECT* request = list.Head()) {
    list.Unlink(request);
    if (request->IsDone())
      request->Fail();
    else
      request->Execute(mgr);
    delete request;
  }
}

}  // namespace

uint32_t NetBaseThread(void* param) {
  NETMGR* mgr = (NETMGR*)param;
  NetMarkLayerThread("OsTcp_Base");
  NETSELSET* sel = new NETSELSET;
  for (;;) {
    if (QueuesEmpty(mgr)) {
      if (s_baseStop)
        break;
      mgr->m_baseWake->Wait(YWAIT_INFINITE);
    }
    if (s_baseStop)
      break;
    if (mgr->m_cancel)
      Cancel(mgr);
    NetLoopDeliverPending(mgr);
    sel->Clear();
    uint32_t pending = CollectPending(mgr, sel);
    RunReady(mgr);
    if (pending)
      sel->Step(mgr, NET_IDLE_MS, (uint32_t)mgr->m_queues[NETQ_PENDING].waiting);
    if (mgr->m_lookupLive >= 1)
      NetLookupFinishDone(mgr);
  }
  REQUESTLIST list;
  TakeQueue(mgr, NETQ_LOOP, &list);
  FailAll(&list);
  delete sel;
  mgr->Release();
  return 0;
}
