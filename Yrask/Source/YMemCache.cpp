// The list of per-thread block caches: registration on a thread's first allocation or free,
// emptying at thread end, and emptying all of them before the heaps' bookkeeping is read.
#if !YRASK_MEM_SYSTEM

#include "YMemInt.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace YMemInt {

namespace {

// Lock order: the list, then a slot. Whoever holds the list may empty any cache.
constinit Lock              s_listLock;
constinit ThreadCache*      s_list;
constinit std::atomic<bool> s_anyCache;
constinit bool              s_usable;       // the barrier works: caches may be used
constinit pthread_key_t     s_endKey;
pthread_once_t    s_setupOnce = PTHREAD_ONCE_INIT;

void Unlink(ThreadCache& tc) {
  if (tc.prev)
    tc.prev->next = tc.next;
  else
    s_list = tc.next;
  if (tc.next)
    tc.next->prev = tc.prev;
  tc.prev = tc.next = nullptr;
}

// Runs when a thread ends (after its thread-local destructors, which may still free): the
// cache is emptied and left for good, so that later frees of this thread go to the heaps.
void ThreadEnded(void* cache) {
  ThreadCache& tc = *static_cast<ThreadCache*>(cache);
  LockGuard    list(s_listLock);
  CacheEmptyAll(tc);
  tc.state = CACHE_GONE;
  tc.open.store(0, std::memory_order_relaxed);
  Unlink(tc);
}

bool RegisterBarrier() { return syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0; }

// In a child of fork only the forking thread lives on: the other caches are left alone (their
// blocks stay in use to the child's heaps), and the child's address space needs the barrier
// registered for itself.
void ForkedChild() {
  ThreadCache& own = t_blocks;
  s_listLock.Release();
  s_list = own.state == CACHE_LIVE ? &own : nullptr;
  own.prev = own.next = nullptr;
  s_usable = RegisterBarrier();
}

void Setup() {
  s_usable = RegisterBarrier() && pthread_key_create(&s_endKey, ThreadEnded) == 0 &&
             pthread_atfork(nullptr, nullptr, ForkedChild) == 0;
}

void Barrier() { syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0); }

}  // namespace

bool CacheRegister() {
  ThreadCache& tc = t_blocks;
  if (tc.state != CACHE_UNREGISTERED)
    return tc.state == CACHE_LIVE;
  pthread_once(&s_setupOnce, Setup);
  if (!s_usable) {
    tc.state = CACHE_GONE;
    return false;
  }
  {
    LockGuard list(s_listLock);
    tc.prev = nullptr;
    tc.next = s_list;
    if (s_list)
      s_list->prev = &tc;
    s_list   = &tc;
    tc.state = CACHE_LIVE;
    tc.open.store(1, std::memory_order_release);
  }
  s_anyCache.store(true, std::memory_order_release);
  // The main thread's value is never handed to the destructor: its cache lives to the end
  // of the process and is emptied with all others by the leak report.
  pthread_setspecific(s_endKey, &tc);
  return true;
}

void CacheFlushAll() {
  if (!s_anyCache.load(std::memory_order_acquire))
    return;
  ThreadCache& own = t_blocks;
  LockGuard    list(s_listLock);
  bool         others = false;
  if (!s_usable) {     // a forked child without the barrier: its own cache is the only one
    if (own.state == CACHE_LIVE && !own.busy.load(std::memory_order_relaxed))
      CacheEmptyAll(own);
    return;
  }
  for (ThreadCache* tc = s_list; tc; tc = tc->next)
    if (tc != &own) {
      tc->open.store(0, std::memory_order_relaxed);
      others = true;
    }
  if (others)
    Barrier();
  for (ThreadCache* tc = s_list; tc; tc = tc->next) {
    if (tc == &own) {
      // In use only when a report of this thread's own allocation path reads the heaps.
      if (!own.busy.load(std::memory_order_relaxed))
        CacheEmptyAll(own);
      continue;
    }
    while (tc->busy.load(std::memory_order_acquire))
      sched_yield();
    CacheEmptyAll(*tc);
    tc->open.store(1, std::memory_order_release);
  }
}

}  // namespace YMemInt

#endif  // !YRASK_MEM_SYSTEM
