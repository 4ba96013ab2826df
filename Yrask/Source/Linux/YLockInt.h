// Shared internals of YLock and YThread: the wait-object record and the process-wide wait lock.
#pragma once

#include "YLock.h"

#include <condition_variable>
#include <mutex>
#include <semaphore.h>
#include <unistd.h>

enum YWAITKIND : uint32_t { YWAITKIND_EVENT = 1, YWAITKIND_MUTEX, YWAITKIND_SEMAPHORE, YWAITKIND_THREAD };

struct YWAITNODE;

// Every field but refs changes under YWaitLock().
struct YWAITOBJECT {
  YWAITKIND            kind;
  std::atomic<int32_t> refs;
  YWAITNODE*           waiters;          // threads blocked on this object
  // event (manual or auto reset) and thread (signalled when ended)
  int                  signalled;
  int                  manualReset;
  // semaphore
  int32_t              count;
  int32_t              maximum;
  // mutex
  uint32_t             owner;            // thread id, 0 when free
  uint32_t             recursion;
  sem_t*               named;            // the cross-process side of a named mutex
  char*                unlinkName;       // set when this object created the name
  // thread
  uint32_t             threadId;
  uint32_t             exitCode;
  int                  idKnown;          // the new thread stored its id
  int                  gateOpen;         // the new thread may run its procedure
};

std::mutex& YWaitLock();
YWAITOBJECT* YWaitObjectNew(YWAITKIND kind);
// Marks the object signalled and wakes its waiters; the caller holds the wait lock.
void         YWaitObjectWake(YWAITOBJECT* object);
// Waiters of the gate of new threads (YThread) sleep here; notified under the wait lock.
std::condition_variable& YWaitGateCondition();

inline uint32_t YThreadCurrentIdFast() {
  static thread_local uint32_t s_id;
  if (!s_id)
    s_id = static_cast<uint32_t>(gettid());
  return s_id;
}
