// Critical sections over a futex word, and the wait objects: every object's state lives under
// one process-wide lock, and a waiter sleeps on its own condition variable, hooked into each
// object it waits for. Named mutexes keep their cross-process side in a POSIX semaphore.
#include "YLockInt.h"

#include "YErr.h"
#include "YMem.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <new>
#include <sys/syscall.h>

// Links one waiting thread into one object's waiter list. The nodes live on the stack of
// WaitObjects, and all nodes of one wait share its condition variable, so a change to any of the
// objects wakes the thread. The links are touched under the wait lock.
struct YWAITNODE {
  YWAITNODE*               next;
  YWAITNODE*               prev;
  YWAITOBJECT*             object;
  std::condition_variable* wake;
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr int    CRITSECT_SPINS      = 100;
// Buffers for semaphore names have two more bytes, for the leading slash and the terminator.
constexpr size_t NAMED_MAXCHARS      = 250;
constexpr auto   NAMED_POLL_INTERVAL = std::chrono::milliseconds(1);

// Guards the signalled state, counts, owners and waiter lists of all wait objects. Critical
// sections do not use it.
std::mutex              s_waitLock;
std::condition_variable s_gateCondition;

// The kernel sleeps just if the word still equals expected, so a release between the caller's
// check and this call is not missed. It can also return early, on a signal for instance, so the
// caller must test the word again.
void FutexWait(std::atomic<uint32_t>* word, uint32_t expected) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>* word, int count) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

// Runs when the last reference goes, and from YMutex::Create when no semaphore could be opened.
// unlinkName is set in the object that created the semaphore, so objects that merely opened it
// leave the name in place. The object was built with placement new, hence the explicit destructor
// before the memory is freed.
void DestroyObject(YWAITOBJECT* object) {
  if (object->named) {
    if (object->owner)               // closed while held: let the other processes in
      sem_post(object->named);
    sem_close(object->named);
    if (object->unlinkName)
      sem_unlink(object->unlinkName);
  }
  if (object->unlinkName)
    YMEMFREE(object->unlinkName);
  object->~YWAITOBJECT();
  YMEMFREE(object);
}

bool IsNamed(const YWAITOBJECT* object) { return object->kind == YWAITKIND_MUTEX && object->named; }

// Whether the calling thread could take the object now (named mutexes are tried separately).
bool Available(const YWAITOBJECT* object, uint32_t tid) {
  switch (object->kind) {
    case YWAITKIND_EVENT:
    case YWAITKIND_THREAD:    return object->signalled != 0;
    case YWAITKIND_SEMAPHORE: return object->count > 0;
    case YWAITKIND_MUTEX:     return object->owner == 0 || object->owner == tid;
  }
  return false;
}

// Changes the state with no check of its own, so the caller must have found the object available
// under the same hold of the wait lock. Manual-reset events and threads stay signalled and let
// further waiters through.
void Take(YWAITOBJECT* object, uint32_t tid) {
  switch (object->kind) {
    case YWAITKIND_EVENT:
      if (!object->manualReset)
        object->signalled = 0;
      break;
    case YWAITKIND_SEMAPHORE:
      --object->count;
      break;
    case YWAITKIND_MUTEX:
      object->owner = tid;
      ++object->recursion;
      break;
    case YWAITKIND_THREAD:
      break;
  }
}

// The cross-process side of a named mutex that this thread does not already hold.
bool TryNamed(YWAITOBJECT* object, uint32_t tid) {
  // The semaphore is taken once for the first acquisition and not for recursive ones, so an owner
  // passes without touching it.
  if (object->owner == tid)
    return true;
  if (object->owner != 0)
    return false;
  while (sem_trywait(object->named) != 0)
    if (errno != EINTR)
      return false;
  return true;
}

// Reverses TryNamed before Take has run. The owner is still unset for a semaphore just taken; if
// it is already this thread, TryNamed took nothing and there is nothing to give back.
void UndoNamed(YWAITOBJECT* object, uint32_t tid) {
  if (object->owner != tid)
    sem_post(object->named);
}

// Takes what the wait asks for when it can: the index of the object taken, 0 for wait-all, or
// -1. Runs under the wait lock.
int TrySatisfy(YWAITOBJECT* const* objects, uint32_t count, bool waitAll, uint32_t tid) {
  if (!waitAll) {
    // The lowest index wins when several objects are available.
    for (uint32_t i = 0; i < count; ++i) {
      bool ok = IsNamed(objects[i]) ? TryNamed(objects[i], tid) : Available(objects[i], tid);
      if (ok) {
        Take(objects[i], tid);
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  // Ordinary objects are checked first, without changing them. The wait lock keeps them as they
  // are, so after this pass a named semaphore is all that can still fail.
  for (uint32_t i = 0; i < count; ++i)
    if (!IsNamed(objects[i]) && !Available(objects[i], tid))
      return -1;
  for (uint32_t i = 0; i < count; ++i) {
    if (!IsNamed(objects[i]) || TryNamed(objects[i], tid))
      continue;
    // Gives back the semaphores taken before the failing one: if index 2 fails, indexes 1 and 0
    // are visited. A wait-all thus holds either everything or nothing new.
    while (i-- > 0)
      if (IsNamed(objects[i]))
        UndoNamed(objects[i], tid);
    return -1;
  }
  for (uint32_t i = 0; i < count; ++i)
    Take(objects[i], tid);
  return 0;
}

// Inserts at the head of the list, under the wait lock.
void Hook(YWAITNODE* node, YWAITOBJECT* object, std::condition_variable* wake) {
  node->object = object;
  node->wake   = wake;
  node->prev   = nullptr;
  node->next   = object->waiters;
  if (node->next)
    node->next->prev = node;
  object->waiters = node;
}

// A node without a predecessor is the head, so the object's list pointer is moved on in its place.
// Needs the wait lock.
void Unhook(YWAITNODE* node) {
  (node->prev ? node->prev->next : node->object->waiters) = node->next;
  if (node->next)
    node->next->prev = node->prev;
}

// For sem_timedwait, which measures against the realtime clock, unlike the steady clock used for
// condition waits. At 10.6 s, 2500 ms gives 12 s and 1100000000 ns, carried to 13.1 s.
timespec RealtimeDeadline(uint32_t milliseconds) {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  ts.tv_sec  += milliseconds / 1000;
  ts.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
  if (ts.tv_nsec >= 1000000000) {
    ts.tv_nsec -= 1000000000;
    ++ts.tv_sec;
  }
  return ts;
}

// One named mutex alone blocks in the semaphore itself rather than polling.
uint32_t WaitNamed(YWAITOBJECT* object, uint32_t milliseconds, uint32_t tid) {
  {
    // A recursive acquisition must not reach the semaphore: this thread already holds it and would
    // wait for itself. The lock is dropped before blocking, so other objects stay usable
    // meanwhile.
    std::lock_guard<std::mutex> lock(s_waitLock);
    if (object->owner == tid) {
      ++object->recursion;
      return YWAIT_OBJECT_0;
    }
  }
  timespec deadline = RealtimeDeadline(milliseconds);
  int rc;
  // The deadline is absolute, so going round again after EINTR does not extend the wait.
  do {
    if (milliseconds == 0)
      rc = sem_trywait(object->named);
    else if (milliseconds == YWAIT_INFINITE)
      rc = sem_wait(object->named);
    else
      rc = sem_timedwait(object->named, &deadline);
  } while (rc != 0 && errno == EINTR);
  // EAGAIN is how sem_trywait reports a mutex held elsewhere, so a zero timeout ends as a timeout
  // and not as a failure.
  if (rc != 0)
    return (errno == ETIMEDOUT || errno == EAGAIN) ? YWAIT_TIMEOUT : YWAIT_FAILED;
  // Until the owner is stored, other threads here see none and try the semaphore, which this
  // thread already holds, so they fail as they should.
  std::lock_guard<std::mutex> lock(s_waitLock);
  object->owner     = tid;
  object->recursion = 1;
  return YWAIT_OBJECT_0;
}

// The wait proper over objects the caller holds references on; map gives each object's index
// in the caller's array.
uint32_t WaitObjects(YWAITOBJECT* const* objects, const uint32_t* map, uint32_t count, bool waitAll,
                     uint32_t milliseconds) {
  uint32_t tid = YThreadCurrentIdFast();
  if (count == 1 && IsNamed(objects[0]))
    return WaitNamed(objects[0], milliseconds, tid);

  // A release in another process posts the semaphore but cannot notify a condition variable here,
  // so a wait that includes a named mutex has to look again at intervals.
  bool polling = false;
  for (uint32_t i = 0; i < count; ++i)
    polling |= IsNamed(objects[i]);
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);

  // Lives on this stack. Every return happens with the nodes unhooked, so no object can still
  // reach it once the function has ended.
  std::condition_variable wake;
  YWAITNODE               nodes[YWAIT_MAXOBJECTS];
  std::unique_lock<std::mutex> lock(s_waitLock);
  for (;;) {
    // Tried before the timeout is looked at, so a wait of 0 milliseconds still takes what is
    // available.
    int index = TrySatisfy(objects, count, waitAll, tid);
    if (index >= 0)
      return YWAIT_OBJECT_0 + (waitAll ? 0 : map[index]);
    if (milliseconds == 0 || (milliseconds != YWAIT_INFINITE && Clock::now() >= deadline))
      return YWAIT_TIMEOUT;
    // The lock has been held since the failed try and is released by the condition wait itself, so
    // no change can slip in between unnoticed.
    for (uint32_t i = 0; i < count; ++i)
      Hook(&nodes[i], objects[i], &wake);
    if (polling) {
      Clock::time_point until = Clock::now() + NAMED_POLL_INTERVAL;
      // The last polling step is shortened so that it does not overrun the caller's deadline.
      if (milliseconds != YWAIT_INFINITE && deadline < until)
        until = deadline;
      wake.wait_until(lock, until);
    } else if (milliseconds == YWAIT_INFINITE) {
      wake.wait(lock);
    } else {
      wake.wait_until(lock, deadline);
    }
    // Being woken is no more than a hint: the nodes come off and the loop tries again, since
    // another thread may have taken the object first.
    for (uint32_t i = 0; i < count; ++i)
      Unhook(&nodes[i]);
  }
}

// Holds a reference on every object of a wait so none dies under it.
uint32_t WaitCompacted(YWAITOBJECT* const* objects, const uint32_t* map, uint32_t count,
                       int waitAll, uint32_t milliseconds) {
  if (count == 0) {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return YWAIT_FAILED;
  }
  // A repeated object would pass its check twice before being taken twice: a semaphore with count
  // 1 listed two times would end at -1.
  if (waitAll)
    for (uint32_t i = 0; i < count; ++i)
      for (uint32_t j = 0; j < i; ++j)
        if (objects[i] == objects[j]) {
          YErrSetLastError(YERR_INVALID_PARAMETER);
          return YWAIT_FAILED;
        }
  for (uint32_t i = 0; i < count; ++i)
    objects[i]->refs.fetch_add(1, std::memory_order_relaxed);
  uint32_t result = WaitObjects(objects, map, count, waitAll != 0, milliseconds);
  // Drops the references taken above. If a handle was closed during the wait, this is where its
  // object is destroyed, after the wait lock has been released.
  for (uint32_t i = 0; i < count; ++i)
    YHandleClose(objects[i]);
  return result;
}

// A POSIX semaphore name starts with a slash and has no other, so both kinds of slash become
// underscores: Local\App turns into /Local_App. Characters past the first 250 are dropped; out
// must hold NAMED_MAXCHARS + 2 bytes.
void MakeSemaphoreName(const char* name, char* out) {
  out[0] = '/';
  size_t n = 1;
  for (const char* p = name; *p && n < NAMED_MAXCHARS + 1; ++p, ++n)
    out[n] = (*p == '/' || *p == '\\') ? '_' : *p;
  out[n] = 0;
}

}  // namespace

// ---- shared internals ------------------------------------------------------------------------

std::mutex&              YWaitLock()          { return s_waitLock; }
std::condition_variable& YWaitGateCondition() { return s_gateCondition; }

// The reference count starts at 1, and that reference belongs to the caller.
YWAITOBJECT* YWaitObjectNew(YWAITKIND kind) {
  void* mem = YMemAlloc(sizeof(YWAITOBJECT), "YWAITOBJECT", YERR_KIND_TYPE, YMEM_ZEROFILL);
  YWAITOBJECT* object = new (mem) YWAITOBJECT{};
  object->kind = kind;
  object->refs.store(1, std::memory_order_relaxed);
  return object;
}

// Notifies all waiters, not one: each tries again under the wait lock, and those that find nothing
// left sleep on. The caller holds that lock, which keeps the list and the condition variables
// alive during the walk.
void YWaitObjectWake(YWAITOBJECT* object) {
  for (YWAITNODE* node = object->waiters; node; node = node->next)
    node->wake->notify_one();
}

// ---- handles ---------------------------------------------------------------------------------

int YHandleClose(YHANDLE handle) {
  if (!handle)
    return YErrSetLastError(YERR_INVALID_HANDLE);
  // The old value 1 marks the last reference. Acquire-release ordering makes what other threads
  // did before dropping theirs visible to the one that destroys the object.
  if (handle->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
    DestroyObject(handle);
  return 1;
}

// The result is the same pointer with one more reference, and needs its own YHandleClose. Null
// passes through.
YHANDLE YHandleDuplicate(YHANDLE handle) {
  if (handle)
    handle->refs.fetch_add(1, std::memory_order_relaxed);
  return handle;
}

uint32_t YWaitMultipleHandles(uint32_t count, const YHANDLE* handles, int waitAll, uint32_t milliseconds) {
  if (count > YWAIT_MAXOBJECTS)
    return YWAIT_FAILED;
  YWAITOBJECT* objects[YWAIT_MAXOBJECTS];
  uint32_t     map[YWAIT_MAXOBJECTS];
  for (uint32_t i = 0; i < count; ++i) {
    // One null handle fails the whole call, whereas YSyncObject::WaitMultiple skips empty entries.
    if (!handles[i]) {
      YErrSetLastError(YERR_INVALID_HANDLE);
      return YWAIT_FAILED;
    }
    objects[i] = handles[i];
    map[i]     = i;
  }
  return WaitCompacted(objects, map, count, waitAll, milliseconds);
}

// ---- YCritSect -------------------------------------------------------------------------------

void YCritSect::Enter() {
  uint32_t tid = YThreadCurrentIdFast();
  // A relaxed load is enough: a thread stores its own id here and clears it itself, so it can
  // match only while this thread is inside.
  if (m_owner.load(std::memory_order_relaxed) == tid) {
    ++m_recursion;
    return;
  }
  uint32_t expected = 0;
  if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    EnterContended();
  m_owner.store(tid, std::memory_order_relaxed);
  m_recursion = 1;
}

// The state is 0 when free, 1 when held and 2 when held with possible sleepers. After a short spin
// the thread exchanges in 2; getting 0 back means it now owns the section. It leaves the 2 in
// place because others may still sleep, at the cost of a wake that may find nobody.
void YCritSect::EnterContended() {
  for (int i = 0; i < CRITSECT_SPINS; ++i) {
    uint32_t expected = 0;
    if (m_state.load(std::memory_order_relaxed) == 0 &&
        m_state.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
      return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  while (m_state.exchange(2, std::memory_order_acquire) != 0)
    FutexWait(&m_state, 2);
}

int YCritSect::TryEnter() {
  uint32_t tid = YThreadCurrentIdFast();
  if (m_owner.load(std::memory_order_relaxed) == tid) {
    ++m_recursion;
    return 1;
  }
  uint32_t expected = 0;
  if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    return 0;
  m_owner.store(tid, std::memory_order_relaxed);
  m_recursion = 1;
  return 1;
}

// The caller must hold the section. The outermost call releases it and makes the wake system call
// just when the state was 2.
void YCritSect::Leave() {
  if (--m_recursion)
    return;
  // Cleared before the state is released; afterwards it could wipe out the id of the next owner.
  m_owner.store(0, std::memory_order_relaxed);
  if (m_state.exchange(0, std::memory_order_release) == 2)
    FutexWake(&m_state, 1);
}

int YCritSect::IsHeld() const {
  return m_owner.load(std::memory_order_relaxed) == YThreadCurrentIdFast();
}

// ---- YLazyCritSect ---------------------------------------------------------------------------

YCritSect* YLazyCritSect::Create() {
  // m_spin lets one thread at a time through, and the second look at m_sect makes late arrivals
  // use the section already built. It is constructed in m_storage, so no heap allocation is
  // involved.
  while (m_spin.exchange(1, std::memory_order_acquire))
    sched_yield();
  YCritSect* sect = m_sect.load(std::memory_order_relaxed);
  if (!sect) {
    sect = new (m_storage) YCritSect();
    // Release order publishes the pointer after the constructor's writes, for readers that load it
    // with acquire.
    m_sect.store(sect, std::memory_order_release);
  }
  m_spin.store(0, std::memory_order_release);
  return sect;
}

// ---- YSyncObject -----------------------------------------------------------------------------

YSyncObject::~YSyncObject() { Close(); }

void YSyncObject::Close() {
  if (m_handle)
    YHandleClose(m_handle);
  m_handle = nullptr;
}

void YSyncObject::Copy(const YSyncObject& other) {
  if (&other == this)
    return;
  // The new reference is taken before the old one is dropped. If both sides already share an
  // object with two references, the count goes to 3 and back to 2.
  YHANDLE handle = YHandleDuplicate(other.m_handle);
  Close();
  m_handle = handle;
}

// Takes over the caller's reference without adding one.
void YSyncObject::Attach(YHANDLE handle) {
  Close();
  m_handle = handle;
}

uint32_t YSyncObject::Wait(uint32_t milliseconds) {
  if (!m_handle) {
    YErrSetLastError(YERR_INVALID_HANDLE);
    return YWAIT_FAILED;
  }
  return YWaitMultipleHandles(1, &m_handle, 0, milliseconds);
}

uint32_t YSyncObject::WaitMultiple(uint32_t count, YSyncObject* const* objects, int waitAll,
                                   uint32_t milliseconds) {
  if (count > YWAIT_MAXOBJECTS)
    return YWAIT_FAILED;
  YWAITOBJECT* handles[YWAIT_MAXOBJECTS];
  uint32_t     map[YWAIT_MAXOBJECTS];
  uint32_t     used = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Empty entries are left out, and map keeps the original positions. With three entries whose
    // middle one is null, map is {0, 2}, so a hit on the second remaining object reports index 2.
    // If nothing remains, WaitCompacted rejects the wait.
    if (!objects || !objects[i] || !objects[i]->m_handle)
      continue;
    handles[used] = objects[i]->m_handle;
    map[used++]   = i;
  }
  return WaitCompacted(handles, map, used, waitAll, milliseconds);
}

// ---- YEvent ----------------------------------------------------------------------------------

YEvent::YEvent(int manualReset, int initialState) {
  YWAITOBJECT* object = YWaitObjectNew(YWAITKIND_EVENT);
  object->manualReset = manualReset != 0;
  object->signalled   = initialState != 0;
  m_handle = object;
}

void YEvent::Set() {
  if (!m_handle)
    return;
  std::lock_guard<std::mutex> lock(s_waitLock);
  m_handle->signalled = 1;
  // With an auto-reset event the first waiter to try again clears the signal, and the others go
  // back to sleep; a manual-reset event lets them all pass.
  YWaitObjectWake(m_handle);
}

void YEvent::Reset() {
  if (!m_handle)
    return;
  std::lock_guard<std::mutex> lock(s_waitLock);
  m_handle->signalled = 0;
}

// ---- YMutex ----------------------------------------------------------------------------------

YMutex::YMutex() { Create(0, nullptr); }

YMutex::YMutex(int initialOwner, const char* name) { Create(initialOwner, name); }

// Opens an existing named mutex and does not create one. On failure the handle stays null and the
// last error tells why.
YMutex::YMutex(const char* name) {
  if (!name || !*name) {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return;
  }
  char semName[NAMED_MAXCHARS + 2];
  MakeSemaphoreName(name, semName);
  sem_t* sem = sem_open(semName, 0);
  if (sem == SEM_FAILED) {
    YErrSetLastError(YERR_FILE_NOT_FOUND);
    return;
  }
  YWAITOBJECT* object = YWaitObjectNew(YWAITKIND_MUTEX);
  object->named = sem;
  m_handle = object;
}

void YMutex::Create(int initialOwner, const char* name) {
  Close();
  YWAITOBJECT* object = YWaitObjectNew(YWAITKIND_MUTEX);
  bool existed = false;
  if (name && *name) {
    char semName[NAMED_MAXCHARS + 2];
    MakeSemaphoreName(name, semName);
    // O_EXCL tells the creator from later openers. An initial value of 0 means the mutex is born
    // held, so no other process can slip in before the owner is recorded.
    sem_t* sem = sem_open(semName, O_CREAT | O_EXCL, 0600, initialOwner ? 0u : 1u);
    if (sem != SEM_FAILED) {
      size_t bytes = strlen(semName) + 1;
      object->unlinkName = static_cast<char*>(YMEMALLOC(bytes));
      memcpy(object->unlinkName, semName, bytes);
    } else if (errno == EEXIST) {
      sem     = sem_open(semName, 0);
      existed = true;
    }
    if (sem == SEM_FAILED) {
      DestroyObject(object);
      YErrFatal("YMutex::Create: CreateMutex failed");
    }
    object->named = sem;
  }
  // An existing mutex may be held by someone else, so the request for initial ownership is ignored
  // for it.
  if (initialOwner && !existed) {
    object->owner     = YThreadCurrentIdFast();
    object->recursion = 1;
  }
  m_handle = object;
  // Success also sets the last error, which is how a caller learns whether the mutex was new.
  YErrSetLastError(existed ? YERR_ALREADY_EXISTS : 0);
}

int YMutex::Release() {
  if (!m_handle)
    return YErrSetLastError(YERR_INVALID_HANDLE);
  std::lock_guard<std::mutex> lock(s_waitLock);
  if (m_handle->owner != YThreadCurrentIdFast())
    return YErrSetLastError(YERR_NOT_OWNER);
  // Just the outermost release frees the mutex. The post reaches other processes and threads
  // blocked in WaitNamed; the wake reaches waits over several objects and those on unnamed
  // mutexes.
  if (--m_handle->recursion == 0) {
    m_handle->owner = 0;
    if (m_handle->named)
      sem_post(m_handle->named);
    YWaitObjectWake(m_handle);
  }
  return 1;
}

// ---- YSemaphore ------------------------------------------------------------------------------

YSemaphore::YSemaphore(int32_t initialCount, int32_t maximumCount) {
  // Bad counts leave the handle null, so later calls report an invalid handle.
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return;
  }
  YWAITOBJECT* object = YWaitObjectNew(YWAITKIND_SEMAPHORE);
  object->count   = initialCount;
  object->maximum = maximumCount;
  m_handle = object;
}

int YSemaphore::Release(int32_t count, int32_t* previousCount) {
  if (!m_handle)
    return YErrSetLastError(YERR_INVALID_HANDLE);
  if (count <= 0)
    return YErrSetLastError(YERR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(s_waitLock);
  // Compares with the room left, as adding first could overflow. With maximum 5 and count 3,
  // releasing 3 exceeds the 2 left and is refused whole, with the count unchanged.
  if (count > m_handle->maximum - m_handle->count)
    return YErrSetLastError(YERR_TOO_MANY_POSTS);
  if (previousCount)
    *previousCount = m_handle->count;
  m_handle->count += count;
  YWaitObjectWake(m_handle);
  return 1;
}
