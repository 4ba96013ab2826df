// Reader/writer lock over pooled futex events, and the debug locks.
//
// Token: 1 while the exclusive side is free. Writer word: a pooled auto-reset event (bits 21-31)
// plus the writers waiting after the first. Reader word: a pooled manual-reset event plus bit 0
// (the group is admitted) plus 2 for every reader in the group; a group that was admitted as it
// formed has no event (nobody ever waits on it). Readers count themselves in and out with one
// locked add each. The first reader of a group takes the token for the whole group; a leave that
// brings the count to zero gives it back, with the word, in one compare-exchange of the pair,
// unless a reader came in meanwhile (that reader's leave ends the group instead).
#include "YRWLock.h"

#include "YEventRing.h"
#include "YLockInt.h"

#include "YErr.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t EVENT_MASK   = 0xFFFFFFFFu << YRWLOCK_EVENTSHIFT;
constexpr uint32_t READERS_IN   = 1;                    // bit 0 of the reader word
constexpr uint32_t READER_ONE   = 2;                    // one reader in the count
constexpr uint32_t READER_COUNT = ~EVENT_MASK & ~READERS_IN;

enum POOLKIND { POOL_AUTO = 0, POOL_MANUAL = 1 };

// ---- pooled events ---------------------------------------------------------------------------

struct POOLEVENT {
  std::atomic<uint32_t> state;                          // 1 signalled
  std::atomic<uint32_t> sleepers;
};

struct EVENTPOOL {
  POOLEVENT  events[YRWLOCK_EVENTS + 1];                // by event number, 1 to 1024
  YEventRing free;
};

const char* const     s_poolNames[2] = {"YUAREVTYPE", "YUMREVTYPE"};
EVENTPOOL             s_pools[2];
YLazyCritSect         s_poolLock;
uint32_t              s_liveLocks;
uint32_t              s_spinCount = 1;
std::atomic<uint32_t> s_waitTimeout{YRWLOCK_WAITMS};
std::atomic<uint32_t> s_timeouts;
std::atomic<uint32_t> s_generation;                     // counts pool creations

inline void SpinStep() { YSpinStep(); }

POOLEVENT& EventOf(POOLKIND kind, uint32_t number) {
  return s_pools[kind].events[number >> YRWLOCK_EVENTSHIFT];
}

void EventSet(POOLKIND kind, uint32_t number) {
  POOLEVENT& event = EventOf(kind, number);
  event.state.store(1);
  if (event.sleepers.load())
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&event.state), FUTEX_WAKE_PRIVATE,
            kind == POOL_MANUAL ? INT_MAX : 1, nullptr, nullptr, 0);
}

// True when signalled within the time (an auto-reset event is consumed).
bool EventWait(POOLKIND kind, uint32_t number, uint32_t milliseconds) {
  POOLEVENT& event = EventOf(kind, number);
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    uint32_t one = 1;
    if (kind == POOL_MANUAL ? event.state.load() == 1 : event.state.compare_exchange_strong(one, 0))
      return true;
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
    if (left <= 0)
      return false;
    timespec ts = {static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    event.sleepers.fetch_add(1);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&event.state), FUTEX_WAIT_PRIVATE, 0, &ts, nullptr, 0);
    event.sleepers.fetch_sub(1);
  }
}

uint32_t PoolAlloc(POOLKIND kind) {
  uint32_t number = s_pools[kind].free.Alloc();
  if (!number)
    YErrFatal("IAllocEvent: too many %s event allocs", s_poolNames[kind]);
  return number;
}

void PoolFree(POOLKIND kind, uint32_t number) {
  if (!s_pools[kind].free.Free(number))
    YErrFatal("IFreeEvent: too many %s event frees", s_poolNames[kind]);
}

// Each thread keeps the last event of each kind it gave back, so an uncontended lock does not
// go through the shared pool cursors on every enter. Events of an older pool generation are
// dropped; a thread's events go back to the pool when it ends.
struct EVENTCACHE {
  uint32_t number[2];
  uint32_t generation[2];
  ~EVENTCACHE() {
    for (int kind = 0; kind < 2; ++kind)
      if (number[kind] && generation[kind] == s_generation.load())
        PoolFree(static_cast<POOLKIND>(kind), number[kind]);
  }
};

thread_local EVENTCACHE t_cache;

uint32_t AllocEvent(POOLKIND kind) {
  EVENTCACHE& cache = t_cache;
  if (uint32_t number = cache.number[kind]) {
    cache.number[kind] = 0;
    if (cache.generation[kind] == s_generation.load(std::memory_order_relaxed))
      return number;
  }
  return PoolAlloc(kind);
}

void FreeEvent(POOLKIND kind, uint32_t number) {
  EventOf(kind, number).state.store(0, std::memory_order_release);
  EVENTCACHE& cache = t_cache;
  if (!cache.number[kind] &&
      s_pools[kind].free.FreeCount() > static_cast<int32_t>(YRWLOCK_EVENTS / 2)) {
    cache.number[kind]     = number;
    cache.generation[kind] = s_generation.load(std::memory_order_relaxed);
    return;
  }
  PoolFree(kind, number);
}

void InitPools() {
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  s_spinCount = cpus >= 2 ? 4000 : 1;
  s_generation.fetch_add(1);
  for (EVENTPOOL& pool : s_pools) {
    for (POOLEVENT& event : pool.events) {
      event.state.store(0);
      event.sleepers.store(0);
    }
    pool.free.Reset(s_spinCount);
  }
}

// Sleeps on a pooled event; a wait that runs out prints every debug-lock record and returns,
// and the caller tries again.
void WaitPooled(POOLKIND kind, uint32_t number) {
  if (EventWait(kind, number, s_waitTimeout.load(std::memory_order_relaxed)))
    return;
  s_timeouts.fetch_add(1);
  CDebugYCritSect::DumpAllEntries(__FILE__, __LINE__);
  CDebugYRWLock::DumpAllEntries(__FILE__, __LINE__);
}

// Puts a new event into an empty word (the caller is the first) or adds the increment to the
// word in place; the word's value afterwards.
uint32_t InstallOrJoin(std::atomic<uint32_t>& word, POOLKIND kind, uint32_t increment) {
  uint32_t value = word.load();
  for (;;) {
    if (value) {
      if (word.compare_exchange_weak(value, value + increment))
        return value + increment;
      continue;                                         // value now holds the word
    }
    uint32_t number = AllocEvent(kind);
    if (word.compare_exchange_strong(value, number))
      return number;
    FreeEvent(kind, number);
  }
}

// Takes one waiter out of the word; true when it was the last, the word is then cleared and
// its event (if it has one) back in the pool. full is the word's value with nobody else in it.
bool LeaveWord(std::atomic<uint32_t>& word, POOLKIND kind, uint32_t full, uint32_t decrement) {
  uint32_t value = word.load();
  for (;;) {
    if (value == full) {
      if (!word.compare_exchange_weak(value, 0))
        continue;
      if (full & EVENT_MASK)
        FreeEvent(kind, full & EVENT_MASK);
      return true;
    }
    if (word.compare_exchange_weak(value, value - decrement))
      return false;
  }
}

// ---- debug-lock records ----------------------------------------------------------------------

constexpr uint32_t REC_TAKEN = 0x80000000;
constexpr uint32_t REC_WRITE = 0x40000000;
constexpr uint32_t REC_LINE  = 0x3FFFFFFF;

enum DEBUGKIND { DEBUG_CRITSECT = 0, DEBUG_RWLOCK = 1 };

struct DEBUGRECORD {
  uint32_t    tick;          // at the request
  uint32_t    threadId;
  uint32_t    next;
  const char* file;
  uint32_t    flags;         // REC_TAKEN | REC_WRITE | line
};

struct DEBUGPOOL {
  YLazyCritSect lock;
  DEBUGRECORD   records[YDEBUGLOCK_ENTRIES];
  uint32_t      freeHead;
  int           ready;
  CDebugLock*   locks;       // every debug lock of the kind
};

DEBUGPOOL s_debugPools[2];

uint32_t Tick() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

uint32_t LockId(const CDebugLock* lock) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lock)); }

void DebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLine(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  YDebugOutput(line);
}

// Callers hold the pool's lock from here on.
DEBUGPOOL& ReadyPool(DEBUGKIND kind) {
  DEBUGPOOL& pool = s_debugPools[kind];
  if (!pool.ready) {
    pool.ready = 1;
    for (uint32_t i = 1; i < YDEBUGLOCK_ENTRIES; ++i)
      pool.records[i].next = i + 1 < YDEBUGLOCK_ENTRIES ? i + 1 : 0;
    pool.freeHead = 1;
  }
  return pool;
}

// The next record of a chain; a corrupt link is reported and ends the chain.
uint32_t NextOf(DEBUGPOOL& pool, const CDebugLock* lock, uint32_t index) {
  uint32_t next = pool.records[index].next;
  if (next < YDEBUGLOCK_ENTRIES)
    return next;
  const DEBUGRECORD& r = pool.records[index];
  DebugLine("%s(%u) : CDebugLock:%08x: entry has bad next %u\n", r.file, r.flags & REC_LINE, LockId(lock), next);
  pool.records[index].next = 0;
  return 0;
}

void PrintRecords(DEBUGPOOL& pool, const CDebugLock* lock) {
  uint32_t now = Tick();
  uint32_t index = lock->m_chain < YDEBUGLOCK_ENTRIES ? lock->m_chain : 0;
  for (; index; index = NextOf(pool, lock, index)) {
    const DEBUGRECORD& r = pool.records[index];
    DebugLine("%s(%u) : CDebugLock:%08x: tid:%03x %c %c t:%u\n", r.file, r.flags & REC_LINE, LockId(lock),
              r.threadId, (r.flags & REC_WRITE) ? 'W' : 'R', (r.flags & REC_TAKEN) ? 'T' : 'F', now - r.tick);
  }
}

uint32_t TakeRecord(DEBUGPOOL& pool, CDebugLock* lock, const char* file, uint32_t line, bool write) {
  uint32_t index = pool.freeHead;
  if (!index) {
    DebugLine("%s(%u) : CDebugLock:%08x no free entries\n", file, line, LockId(lock));
    PrintRecords(pool, lock);
    return 0;
  }
  DEBUGRECORD& r = pool.records[index];
  pool.freeHead = r.next < YDEBUGLOCK_ENTRIES ? r.next : 0;
  r.tick     = Tick();
  r.threadId = YThreadCurrentIdFast();
  r.file     = file;
  r.flags    = (line & REC_LINE) | (write ? REC_WRITE : 0);
  r.next     = lock->m_chain;
  lock->m_chain = index;
  return index;
}

void RemoveRecord(DEBUGPOOL& pool, CDebugLock* lock, uint32_t index) {
  uint32_t* link = &lock->m_chain;
  while (*link && *link != index)
    link = &pool.records[*link].next;
  if (*link != index)
    return;
  *link = pool.records[index].next;
  pool.records[index].next = pool.freeHead;
  pool.freeHead = index;
}

// The calling thread's record on the lock whose flags match (flags & mask) == value.
uint32_t FindRecord(DEBUGPOOL& pool, const CDebugLock* lock, uint32_t mask, uint32_t value) {
  uint32_t tid = YThreadCurrentIdFast();
  uint32_t index = lock->m_chain < YDEBUGLOCK_ENTRIES ? lock->m_chain : 0;
  for (; index; index = NextOf(pool, lock, index)) {
    const DEBUGRECORD& r = pool.records[index];
    if (r.threadId == tid && (r.flags & mask) == value)
      return index;
  }
  return 0;
}

void MarkTaken(DEBUGKIND kind, uint32_t index) {
  if (!index)
    return;
  DEBUGPOOL& pool = s_debugPools[kind];
  TYLockGuard<YLazyCritSect> guard(pool.lock);
  pool.records[index].flags |= REC_TAKEN;
}

void Forget(DEBUGKIND kind, CDebugLock* lock, uint32_t index) {
  if (!index)
    return;
  DEBUGPOOL& pool = s_debugPools[kind];
  TYLockGuard<YLazyCritSect> guard(pool.lock);
  RemoveRecord(pool, lock, index);
}

void JoinList(DEBUGKIND kind, CDebugLock* lock) {
  DEBUGPOOL& pool = s_debugPools[kind];
  TYLockGuard<YLazyCritSect> guard(pool.lock);
  ReadyPool(kind);
  lock->m_prev  = nullptr;
  lock->m_next  = pool.locks;
  lock->m_chain = 0;
  if (pool.locks)
    pool.locks->m_prev = lock;
  pool.locks = lock;
}

void LeaveList(DEBUGKIND kind, CDebugLock* lock) {
  DEBUGPOOL& pool = s_debugPools[kind];
  TYLockGuard<YLazyCritSect> guard(pool.lock);
  while (lock->m_chain)
    RemoveRecord(pool, lock, lock->m_chain);
  (lock->m_prev ? lock->m_prev->m_next : pool.locks) = lock->m_next;
  if (lock->m_next)
    lock->m_next->m_prev = lock->m_prev;
}

void DumpKind(DEBUGKIND kind, const char* title, const char* file, uint32_t line) {
  DEBUGPOOL& pool = s_debugPools[kind];
  TYLockGuard<YLazyCritSect> guard(pool.lock);
  ReadyPool(kind);
  DebugLine("%s(%u) : %s:DumpAllEntries\n", file, line, title);
  for (CDebugLock* lock = pool.locks; lock; lock = lock->m_next)
    PrintRecords(pool, lock);
}

}  // namespace

// ---- YRWLock ---------------------------------------------------------------------------------

// ---- the token and the reader word as one pair ----------------------------------------------
namespace {

typedef uint64_t __attribute__((may_alias)) PAIRWORD;

constexpr uint64_t PairOf(uint32_t token, uint32_t readers) { return uint64_t(token) | uint64_t(readers) << 32; }

constexpr uint64_t PAIR_FREE = PairOf(1, 0);            // nobody in, nobody forming a group
constexpr uint32_t LONE_READER = READERS_IN | READER_ONE;
constexpr uint64_t PAIR_LONE = PairOf(0, LONE_READER);  // one reader, admitted as it formed

// Both words change together from `from` to `to`, or not at all; `from` gets the pair as found.
inline bool PairUpdate(std::atomic<uint32_t>& token, uint64_t& from, uint64_t to, int success) {
  PAIRWORD* pair = reinterpret_cast<PAIRWORD*>(&token);
  return __atomic_compare_exchange_n(pair, &from, to, false, success, __ATOMIC_RELAXED);
}

inline bool PairExchange(std::atomic<uint32_t>& token, uint64_t from, uint64_t to, int success) {
  return PairUpdate(token, from, to, success);
}

// The thread sanitizer orders atomics by address, so it keeps the pair's halves apart. A reader
// that joined on the reader word takes the token's order (the writer before the group), and a
// reader that counts itself out on the reader word first gives its order to the token, where the
// next writer takes it (the reader that ends the group gives its own by the pair's exchange).
// Nothing in other builds.
inline void SyncAcquire(std::atomic<uint32_t>& token) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(&token);
#else
  (void)token;
#endif
}

inline void SyncRelease(std::atomic<uint32_t>& token) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(&token);
#else
  (void)token;
#endif
}

inline uint64_t PairLoad(std::atomic<uint32_t>& token) {
  return __atomic_load_n(reinterpret_cast<PAIRWORD*>(&token), __ATOMIC_RELAXED);
}

}  // namespace

YRWLock::YRWLock() : m_token(1), m_readers(0), m_writers(0), m_joined(0) {
  static_assert(sizeof(std::atomic<uint32_t>) == 4 && alignof(YRWLock) >= 8, "token and readers pair up");
  TYLockGuard<YLazyCritSect> guard(s_poolLock);
  if (s_liveLocks++ == 0)
    InitPools();
}

YRWLock::~YRWLock() {
  TYLockGuard<YLazyCritSect> guard(s_poolLock);
  --s_liveLocks;
}

// The lone reader's enter and leave are taken here, without a frame; everything else goes on
// to the full operations, which test the same cases again.
void YRWLock::Enter(int write) {
  // The free lock's first try is made here, where no register is saved: a locked exchange waits
  // for every earlier store, and the full path's saves come just before its own.
  if (write) {
    if (m_writers.load(std::memory_order_relaxed) == 0 && m_token.load(std::memory_order_relaxed) == 1 &&
        m_token.exchange(0, std::memory_order_acquire) == 1)
      return;
    return EnterExclusive();
  }
  if (m_joined.load(std::memory_order_relaxed) == 0 && m_writers.load(std::memory_order_relaxed) == 0 &&
      PairExchange(m_token, PAIR_FREE, PAIR_LONE, __ATOMIC_ACQUIRE))
    return;
  EnterShared();
}

void YRWLock::Leave(int write) {
  if (write)
    return LeaveExclusive();
  uint32_t value = m_readers.load(std::memory_order_relaxed);
  if (value == LONE_READER) {
    if (PairExchange(m_token, PAIR_LONE, PAIR_FREE, __ATOMIC_SEQ_CST)) {
      if (uint32_t writers = m_writers.load())
        EventSet(POOL_AUTO, writers & EVENT_MASK);
      return;
    }
    value = m_readers.load(std::memory_order_relaxed);
  }
  LeaveShared(value);
}

int YRWLock::TryEnter(int write) {
  if (!write)
    return TryEnterShared();
  return m_token.load(std::memory_order_relaxed) == 1 && m_token.exchange(0, std::memory_order_acquire) == 1;
}

void YRWLock::EnterExclusive() {
  for (uint32_t i = 0; i < s_spinCount && m_writers.load(std::memory_order_relaxed) == 0; ++i) {
    if (m_token.load(std::memory_order_relaxed) == 1 && m_token.exchange(0, std::memory_order_acquire) == 1)
      return;
    SpinStep();
  }
  uint32_t number = InstallOrJoin(m_writers, POOL_AUTO, 1) & EVENT_MASK;
  for (;;) {
    for (uint32_t i = 0; i < s_spinCount; ++i) {
      if (m_token.load(std::memory_order_relaxed) == 1 && m_token.exchange(0, std::memory_order_acquire) == 1) {
        LeaveWord(m_writers, POOL_AUTO, number, 1);
        return;
      }
      SpinStep();
    }
    // A leaver that missed our word is seen by the spin above; the event covers the rest.
    WaitPooled(POOL_AUTO, number);
  }
}

void YRWLock::ReleaseToken() {
  m_token.store(1, std::memory_order_release);
  if (uint32_t writers = m_writers.load())
    EventSet(POOL_AUTO, writers & EVENT_MASK);
}

// A stray leave (no matching enter) is dropped where the words show it: an exclusive leave
// while a reader group holds the token, a shared leave without an admitted group.
void YRWLock::LeaveExclusive() {
  if (m_readers.load(std::memory_order_relaxed) & READERS_IN)
    return;
  ReleaseToken();
}

// Counted in first, with an add that cannot fail as a compare-exchange does while the other
// readers change the word, and that is the first touch of the word's line: what the word held
// tells what the group is. A free lock becomes a lone group in FormGroup.
void YRWLock::EnterShared() {
  uint32_t value = m_readers.fetch_add(READER_ONE);
  if (value && !m_joined.load(std::memory_order_relaxed))
    m_joined.store(1, std::memory_order_relaxed);
  if (value & READERS_IN) {
    SyncAcquire(m_token);
    return;
  }
  if (value)
    return WaitAdmitted();
  FormGroup();
}

// The first reader of a new group (the word was empty; it now counts this reader and any that
// came since). A free token is taken with the word's bit 0 in one step; only the readers of a
// group still waiting for bit 0 sleep on its event, so a group admitted at once needs none.
// Otherwise the group gets an event for the later readers while this one waits for the
// exclusive side.
void YRWLock::FormGroup() {
  uint64_t pair = PairLoad(m_token);
  while (uint32_t(pair) == 1 && m_writers.load(std::memory_order_relaxed) == 0) {
    if (PairUpdate(m_token, pair, PairOf(0, uint32_t(pair >> 32) | READERS_IN), __ATOMIC_ACQ_REL))
      return;
  }
  uint32_t number = AllocEvent(POOL_MANUAL);
  m_readers.fetch_or(number);                           // nobody else puts an event in
  EnterExclusive();
  if ((m_readers.fetch_or(READERS_IN) & READER_COUNT) != READER_ONE)
    EventSet(POOL_MANUAL, number);
}

// A reader counted into a group that is not admitted yet. The group cannot end while it
// counts this reader, so its event, once in the word, stays there.
void YRWLock::WaitAdmitted() {
  for (;;) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < s_spinCount; ++i) {
      value = m_readers.load(std::memory_order_acquire);
      if (value & READERS_IN) {
        SyncAcquire(m_token);
        return;
      }
      SpinStep();
    }
    if (value & EVENT_MASK)
      WaitPooled(POOL_MANUAL, value & EVENT_MASK);
    else
      sched_yield();                                    // its first reader is about to put one in
  }
}

// A stray leave (no admitted group, or nobody counted in it) is dropped.
void YRWLock::LeaveShared(uint32_t value) {
  if (!(value & READERS_IN) || !(value & READER_COUNT))
    return;
  SyncRelease(m_token);
  value = m_readers.fetch_sub(READER_ONE) - READER_ONE;
  if (value & READER_COUNT)
    return;
  // Nobody is left: end the group unless a reader joined since the add (it ends it instead).
  // Whoever finds the group empty may end it, so a leave that lost the race to a later one
  // and finds a new empty group of the same event ends that one, which is as right.
  if (!PairExchange(m_token, PairOf(0, value), PAIR_FREE, __ATOMIC_SEQ_CST))
    return;
  if (value & EVENT_MASK)
    FreeEvent(POOL_MANUAL, value & EVENT_MASK);
  if (uint32_t writers = m_writers.load())
    EventSet(POOL_AUTO, writers & EVENT_MASK);
}

// Takes a free lock as a lone reader or joins an admitted group; a group still forming, or a
// writer, would make it wait.
int YRWLock::TryEnterShared() {
  uint64_t pair = PairLoad(m_token);
  for (;;) {
    uint32_t value = uint32_t(pair >> 32);
    if (value & READERS_IN) {
      if (m_readers.compare_exchange_weak(value, value + READER_ONE)) {
        SyncAcquire(m_token);
        return 1;
      }
      pair = PairLoad(m_token);
    } else if (pair == PAIR_FREE) {
      if (PairUpdate(m_token, pair, PAIR_LONE, __ATOMIC_ACQ_REL))
        return 1;
    } else {
      return 0;
    }
  }
}

void     YRWLockSetWaitTimeout(uint32_t milliseconds) { s_waitTimeout.store(milliseconds ? milliseconds : YRWLOCK_WAITMS); }
uint32_t YRWLockGetTimeoutCount() { return s_timeouts.load(); }
uint32_t YRWLockGetSpinCount() { return s_spinCount; }

// ---- CDebugYCritSect -------------------------------------------------------------------------

CDebugYCritSect::CDebugYCritSect() { JoinList(DEBUG_CRITSECT, this); }
CDebugYCritSect::~CDebugYCritSect() { LeaveList(DEBUG_CRITSECT, this); }

void CDebugYCritSect::Enter(const char* file, uint32_t line) {
  uint32_t index;
  {
    DEBUGPOOL& pool = s_debugPools[DEBUG_CRITSECT];
    TYLockGuard<YLazyCritSect> guard(pool.lock);
    index = TakeRecord(pool, this, file, line, true);
  }
  m_sect.Enter();
  MarkTaken(DEBUG_CRITSECT, index);
}

int CDebugYCritSect::TryEnter(const char* file, uint32_t line) {
  uint32_t index;
  {
    DEBUGPOOL& pool = s_debugPools[DEBUG_CRITSECT];
    TYLockGuard<YLazyCritSect> guard(pool.lock);
    index = TakeRecord(pool, this, file, line, true);
  }
  if (!m_sect.TryEnter()) {
    Forget(DEBUG_CRITSECT, this, index);
    return 0;
  }
  MarkTaken(DEBUG_CRITSECT, index);
  return 1;
}

void CDebugYCritSect::Leave(const char* file, uint32_t line) {
  {
    DEBUGPOOL& pool = s_debugPools[DEBUG_CRITSECT];
    TYLockGuard<YLazyCritSect> guard(pool.lock);
    if (uint32_t index = FindRecord(pool, this, REC_TAKEN, REC_TAKEN)) {
      RemoveRecord(pool, this, index);
    } else {
      DebugLine("%s(%u) : CDebugYCritSect:%08x:Leave without Enter\n", file, line, LockId(this));
      PrintRecords(pool, this);
    }
  }
  // Leaving a section another thread holds would release it under that thread.
  if (m_sect.IsHeld())
    m_sect.Leave();
}

void CDebugYCritSect::DumpAllEntries(const char* file, uint32_t line) {
  DumpKind(DEBUG_CRITSECT, "CDebugYCritSect", file, line);
}

// ---- CDebugYRWLock ---------------------------------------------------------------------------

CDebugYRWLock::CDebugYRWLock() { JoinList(DEBUG_RWLOCK, this); }
CDebugYRWLock::~CDebugYRWLock() { LeaveList(DEBUG_RWLOCK, this); }

namespace {

// Records a request unless the thread already owns the lock in a conflicting way.
uint32_t RecordRequest(CDebugLock* lock, const char* what, int write, const char* file, uint32_t line) {
  DEBUGPOOL& pool = s_debugPools[DEBUG_RWLOCK];
  TYLockGuard<YLazyCritSect> guard(pool.lock);
  uint32_t owned = write ? FindRecord(pool, lock, 0, 0) : FindRecord(pool, lock, REC_WRITE, REC_WRITE);
  if (owned) {
    DebugLine("%s(%u) : CDebugYRWLock:%08x:%s(%c) already owned\n", file, line, LockId(lock), what, write ? 'W' : 'R');
    PrintRecords(pool, lock);
    return 0;
  }
  return TakeRecord(pool, lock, file, line, write != 0);
}

}  // namespace

void CDebugYRWLock::Enter(int write, const char* file, uint32_t line) {
  uint32_t index = RecordRequest(this, "Enter", write, file, line);
  m_lock.Enter(write);
  MarkTaken(DEBUG_RWLOCK, index);
}

int CDebugYRWLock::TryEnter(int write, const char* file, uint32_t line) {
  uint32_t index = RecordRequest(this, "TryEnter", write, file, line);
  if (!m_lock.TryEnter(write)) {
    Forget(DEBUG_RWLOCK, this, index);
    return 0;
  }
  MarkTaken(DEBUG_RWLOCK, index);
  return 1;
}

void CDebugYRWLock::Leave(int write, const char* file, uint32_t line) {
  {
    DEBUGPOOL& pool = s_debugPools[DEBUG_RWLOCK];
    TYLockGuard<YLazyCritSect> guard(pool.lock);
    uint32_t kind = REC_TAKEN | (write ? REC_WRITE : 0);
    if (uint32_t index = FindRecord(pool, this, REC_TAKEN | REC_WRITE, kind)) {
      RemoveRecord(pool, this, index);
    } else {
      DebugLine("%s(%u) : CDebugYRWLock:%08x:Leave(%c) without Enter\n", file, line, LockId(this), write ? 'W' : 'R');
      PrintRecords(pool, this);
    }
  }
  m_lock.Leave(write);
}

void CDebugYRWLock::DumpAllEntries(const char* file, uint32_t line) {
  DumpKind(DEBUG_RWLOCK, "CDebugYRWLock", file, line);
}
