// Per-thread message queues: a FIFO of posted messages per kernel thread id and an auto-reset
// event that wakes the thread's pump. A queue lives from the first post to it (or the first
// look at it by its thread) until YMsgDestroy.
#include "../YMsgInt.h"

#include "YLock.h"
#include "YThread.h"
#include "stpl.h"

namespace {

struct QMSG {
  TYLink<QMSG> m_link;
  YMSGQUEUED   msg;
};

typedef TYList<QMSG, &QMSG::m_link> QMSGLIST;

struct QUEUE {
  TYLink<QUEUE> m_link;
  uint32_t      threadId;
  YEvent*       wake;       // set by every post; the owner waits on it when the queue is empty
  QMSGLIST      messages;
};

typedef TYList<QUEUE, &QUEUE::m_link> QUEUELIST;
typedef TYLockGuard<YLazyCritSect>    LOCK;

YLazyCritSect s_lock;
QUEUELIST*    s_queues;     // created on first use: works before and after static construction

uint32_t Resolve(uint32_t threadId) { return threadId ? threadId : YThreadGetCurrentId(); }

// Under the lock.
QUEUE* FindOrAddQueue(uint32_t threadId) {
  if (!s_queues)
    s_queues = new QUEUELIST;
  for (QUEUE* q = s_queues->Head(); q; q = s_queues->Next(q))
    if (q->threadId == threadId)
      return q;
  QUEUE* q    = s_queues->NewNode(STPL_LINK_BEFORE);
  q->threadId = threadId;
  q->wake     = new YEvent(0, 0);
  return q;
}

}  // namespace

void YMsgQueuePost(uint32_t threadId, const YMSGQUEUED& msg) {
  YEvent* wake;
  {
    LOCK lock(s_lock);
    QUEUE* q    = FindOrAddQueue(Resolve(threadId));
    QMSG*  node = q->messages.NewNode(STPL_LINK_BEFORE);
    node->msg   = msg;
    wake        = q->wake;
  }
  wake->Set();
}

int YMsgQueuePeek() {
  LOCK lock(s_lock);
  return !FindOrAddQueue(Resolve(0))->messages.IsEmpty();
}

void YMsgQueueGet(YMSGQUEUED* msg) {
  uint32_t self = Resolve(0);
  for (;;) {
    YEvent* wake;
    {
      LOCK lock(s_lock);
      QUEUE* q = FindOrAddQueue(self);
      if (QMSG* node = q->messages.Head()) {
        *msg = node->msg;
        q->messages.DeleteNode(node);
        return;
      }
      wake = q->wake;
    }
    // A post between the check and the wait leaves the event set: the wait returns at once.
    wake->Wait(YWAIT_INFINITE);
  }
}

void YMsgQueueDestroy() {
  LOCK lock(s_lock);
  if (!s_queues)
    return;
  for (QUEUE* q = s_queues->Head(); q; q = s_queues->Next(q)) {
    q->messages.Clear();
    delete q->wake;
  }
  s_queues->Clear();
  delete s_queues;
  s_queues = nullptr;
}
