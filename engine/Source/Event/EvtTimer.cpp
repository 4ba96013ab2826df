// One-shot timers of a context: records indexed by small ids that are reused through a free
// stack, kept in a min-heap by due tick. The context lock is left around every callback, so a
// callback may set or kill timers of its own context.
#include "Event/EvtInt.h"

#include "YErr.h"
#include "YMem.h"

#include <cmath>
#include <new>

namespace {

constexpr uint32_t TIMER_MAX_DELAY = 0x7FFFFFFF;
constexpr const char* TIMER_TYPE   = "EvtTimer";

bool IsLive(const EvtTimer* t) {
  return t->m_func || t->m_guidFunc;
}

// Milliseconds of a delay in seconds: negative or NaN counts as 0, huge ones are clamped.
uint32_t SecondsToMs(float seconds) {
  double ms = (double)seconds * 1000.0;
  if (!(ms > 0.0))
    return 0;
  if (ms >= (double)TIMER_MAX_DELAY)
    return TIMER_MAX_DELAY;
  return (uint32_t)ms;
}

constexpr size_t TIMER_LINE = 64;
static_assert(sizeof(EvtTimer) == TIMER_LINE, "a timer record fills one cache line");

void FreeId(EvtContext* c, uint32_t id) {
  YASSERT(id < c->m_timerIdTable.Count());
  uint32_t count = c->m_freeTimerIds.Count();
  EvtReserve(c->m_freeTimerIds, count + 1);
  c->m_freeTimerIds.SetCount(count + 1);
  c->m_freeTimerIds.Data()[count] = id;
}

void PopDeadTops(EvtContext* c) {
  while (uint32_t id = c->m_timerHeap.TopId()) {
    EvtTimer* top = c->m_timerIdTable[id];
    if (IsLive(top))
      return;
    c->m_timerHeap.Pop();
    FreeId(c, id);
  }
}

uint32_t TakeId(EvtContext* c) {
  uint32_t freeCount = c->m_freeTimerIds.Count();
  if (freeCount) {
    uint32_t id = c->m_freeTimerIds.Data()[freeCount - 1];
    c->m_freeTimerIds.SetCount(freeCount - 1);
    return id;
  }
  uint32_t old = c->m_timerIdTable.Count();
  uint32_t id  = old ? old : 1;
  c->m_timerIdTable.Grow(id + 1);
  return id;
}

// Sets take ids from the top of the free stack: start loading the records of the next few, so
// that a run of sets does not wait for memory at every step (leaving the lock waits for the
// record's stores). Always inlined: a function that only prefetches counts as free of effects,
// and a call of it is removed as dead code.
constexpr uint32_t TIMER_PREFETCH_IDS = 32;

[[gnu::always_inline]] inline void PrefetchRecord(EvtContext* c) {
  uint32_t freeCount = c->m_freeTimerIds.Count();
  if (freeCount >= TIMER_PREFETCH_IDS)
    __builtin_prefetch(c->m_timerIdTable[c->m_freeTimerIds.Data()[freeCount - TIMER_PREFETCH_IDS]], 1);
}

struct TIMERSET {
  EvtTimerFunc     func;
  EvtGuidTimerFunc guidFunc;
  void*            param;
  uint64_t         guid;
};

enum TIMERFORM { TIMER_MS, TIMER_SECONDS, TIMER_AT };

uint32_t SetTimer(TIMERFORM form, uint32_t ms, float seconds, uint32_t dueTick, const TIMERSET& set) {
  if (!set.func && !set.guidFunc)
    return 0;
  CEvtContextRef ref(0);
  EvtContext* c = ref.Get();
  if (!c)
    return 0;
  TYLockGuard<YCritSect> lock(c->m_lock);
  uint32_t id = TakeId(c);
  // A free id's record has left the heap: it was taken off its top before the id was freed.
  EvtTimer* t = c->m_timerIdTable[id];

  uint32_t now = EvtGetTickCount();
  uint32_t due;
  float    interval;
  switch (form) {
    case TIMER_MS:
      due      = now + ms;
      interval = (float)((double)ms * 0.001);
      break;
    case TIMER_SECONDS:
      due      = now + SecondsToMs(seconds);
      interval = seconds > 0.0f ? seconds : 0.0f;
      break;
    default:
      due      = dueTick;
      interval = (float)((double)EvtTickDiff(dueTick, now) * 0.001);
      break;
  }
  t->m_id        = id;
  t->m_due       = due;
  t->m_interval  = interval;
  t->m_pass      = c->m_timerPass;
  t->m_func      = set.func;
  t->m_param     = set.func ? set.param : nullptr;
  t->m_guidFunc  = set.guidFunc;
  t->m_guid      = set.guid;
  t->m_guidParam = set.guidFunc ? set.param : nullptr;
  c->m_timerHeap.Push(id, due);
  PrefetchRecord(c);
  return id;
}

uint64_t Guid(uint32_t low, uint32_t high) {
  return ((uint64_t)high << 32) | low;
}

}  // namespace

// ---- setting ---------------------------------------------------------------------------------
uint32_t EventSetTimer(uint32_t delayMs, EvtTimerFunc callback, void* param) {
  return SetTimer(TIMER_MS, delayMs, 0.0f, 0, {callback, nullptr, param, 0});
}

uint32_t EventSetGuidTimer(uint32_t delayMs, EvtGuidTimerFunc callback, uint32_t guidLow, uint32_t guidHigh,
                           void* param) {
  return SetTimer(TIMER_MS, delayMs, 0.0f, 0, {nullptr, callback, param, Guid(guidLow, guidHigh)});
}

uint32_t EventSetTimerSeconds(EvtTimerFunc callback, void* param, float seconds) {
  return SetTimer(TIMER_SECONDS, 0, seconds, 0, {callback, nullptr, param, 0});
}

uint32_t EventSetGuidTimerSeconds(EvtGuidTimerFunc callback, void* param, float seconds, uint32_t guidLow,
                                  uint32_t guidHigh) {
  return SetTimer(TIMER_SECONDS, 0, seconds, 0, {nullptr, callback, param, Guid(guidLow, guidHigh)});
}

uint32_t EventSetTimerAt(uint32_t dueTick, EvtTimerFunc callback, void* param) {
  return SetTimer(TIMER_AT, 0, 0.0f, dueTick, {callback, nullptr, param, 0});
}

uint32_t EventSetGuidTimerAt(uint32_t dueTick, EvtGuidTimerFunc callback, uint32_t guidLow, uint32_t guidHigh,
                             void* param) {
  return SetTimer(TIMER_AT, 0, 0.0f, dueTick, {nullptr, callback, param, Guid(guidLow, guidHigh)});
}

// ---- killing and queries -----------------------------------------------------------------------
void EventKillTimer(uint32_t timerId, const void* callback, const char* name) {
  if (!timerId)
    return;
  CEvtContextRef ref(0);
  EvtContext* c = ref.Get();
  if (!c)
    return;
  TYLockGuard<YCritSect> lock(c->m_lock);
  uint32_t count = c->m_timerIdTable.Count();
  if (timerId >= count) {
    YREPORTINDEX(TIMER_TYPE, timerId, count);
    return;
  }
  EvtTimer* t = c->m_timerIdTable[timerId];
  if (!IsLive(t))
    return;
  if ((t->m_func && reinterpret_cast<const void*>(t->m_func) != callback) ||
      (t->m_guidFunc && reinterpret_cast<const void*>(t->m_guidFunc) != callback)) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("Error, attempt to kill eventID %d with mismatching handler (%s)!", (int)timerId, name ? name : "");
  }
  t->m_func     = nullptr;
  t->m_guidFunc = nullptr;
  PopDeadTops(c);
}

float EventGetTimerRemaining(uint32_t timerId) {
  if (!timerId)
    return 0.0f;
  CEvtContextRef ref(0);
  EvtContext* c = ref.Get();
  if (!c)
    return 0.0f;
  TYLockGuard<YCritSect> lock(c->m_lock);
  uint32_t count = c->m_timerIdTable.Count();
  if (timerId >= count) {
    YREPORTINDEX(TIMER_TYPE, timerId, count);
    return 0.0f;
  }
  EvtTimer* t = c->m_timerIdTable[timerId];
  if (!IsLive(t))
    return 0.0f;
  int32_t left = EvtTickDiff(t->m_due, EvtGetTickCount());
  return left >= 1 ? (float)((double)left * 0.001) : 0.0f;
}

// ---- scheduler side --------------------------------------------------------------------------
// A timer set during the pass for the pass's own tick (a callback re-arming itself with delay 0,
// on a clock that has not moved on) waits for the next turn: firing it again at once would repeat
// it for as long as the tick stays the same. Timers set for an earlier tick still fire now.
//
// A pass takes the due entries off the heap a run at a time, touching no record and starting the
// loads of all their records, then goes through the run in order, one record at a time under the
// lock. Nothing but this pass pops the heap, so without sets and kills in between the order, the
// fired set and the order of freed ids are those of popping one entry a step. A timer set by a
// callback for a tick earlier than the next entry of the run comes first; a run entry killed by a
// callback is dead when its turn comes and is freed then.
namespace {

constexpr uint32_t TIMER_RUN = 32;

struct RUNENTRY {
  uint32_t due;
  uint32_t id;
};

struct PASS {
  EvtContext*                 c;
  uint32_t                    now;
  uint32_t                    pass;
  int                         ran;
  TYGrowableArray<EvtTimer*>* deferred;
};

// The entry's record has left the heap. Under the lock; leaves it around the callback.
void RunTimer(PASS& p, uint32_t id) {
  EvtContext* c   = p.c;
  EvtTimer*   top = c->m_timerIdTable[id];
  if (!IsLive(top)) {
    FreeId(c, id);
    return;
  }
  if (EvtTickDiff(top->m_due, p.now) == 0 && top->m_pass == p.pass) {
    *p.deferred->New() = top;
    return;
  }
  FreeId(c, id);
  EvtIdleData      data     = {top->m_interval, p.now};
  EvtTimerFunc     func     = top->m_func;
  EvtGuidTimerFunc guidFunc = top->m_guidFunc;
  void*            param    = func ? top->m_param : top->m_guidParam;
  uint64_t         guid     = top->m_guid;
  top->m_func     = nullptr;   // fired: the record waits for its id's reuse
  top->m_guidFunc = nullptr;
  c->m_lock.Leave();
  if (func)
    func(&data, param);
  else
    guidFunc(&data, param, guid);
  p.ran = 1;
  c->m_lock.Enter();
}

}  // namespace

int EvtTimerProcess(EvtContext* context) {
  YPARAMCHECK(context, "context");
  EvtContext* c = context;
  TYGrowableArray<EvtTimer*> deferred;
  PASS p = {c, EvtGetTickCount(), 0, 0, &deferred};
  RUNENTRY run[TIMER_RUN];
  c->m_lock.Enter();
  p.pass = ++c->m_timerPass;
  for (;;) {
    uint32_t n = 0;
    while (n < TIMER_RUN) {
      uint32_t id = c->m_timerHeap.TopId();
      if (!id)
        break;
      uint32_t due = c->m_timerHeap.TopDue();
      if (EvtTickDiff(due, p.now) > 0)
        break;
      __builtin_prefetch(c->m_timerIdTable[id]);
      run[n++] = {due, id};
      c->m_timerHeap.Pop();
    }
    if (!n)
      break;
    for (uint32_t i = 0; i < n; ++i) {
      // Entries left in the heap are due no earlier than the run's: only a set can put one ahead.
      while (uint32_t id = c->m_timerHeap.TopId()) {
        if (EvtTickDiff(c->m_timerHeap.TopDue(), run[i].due) >= 0)
          break;
        c->m_timerHeap.Pop();
        RunTimer(p, id);
      }
      RunTimer(p, run[i].id);
    }
  }
  PopDeadTops(c);   // dead entries not yet due that reached the top
  for (uint32_t i = 0; i < deferred.Count(); ++i)
    c->m_timerHeap.Push(deferred[i]->m_id, deferred[i]->m_due);
  c->m_lock.Leave();
  return p.ran;
}

uint32_t EvtTimerNextDelay(EvtContext* context, uint32_t now) {
  YPARAMCHECK(context, "context");
  TYLockGuard<YCritSect> lock(context->m_lock);
  if (!context->m_timerHeap.Count())
    return 0xFFFFFFFF;
  int32_t left = EvtTickDiff(context->m_timerHeap.TopDue(), now);
  return left > 0 ? (uint32_t)left : 0;
}

void EvtTimerDestroyAll(EvtContext* context) {
  EvtContext* c = context;
  TYLockGuard<YCritSect> lock(c->m_lock);
  c->m_timerHeap.Clear();
  c->m_timerIdTable.Clear();
  c->m_freeTimerIds.Clear();
}

// ---- CEvtTimerHeap -----------------------------------------------------------------------------
void CEvtTimerHeap::Push(uint32_t id, uint32_t due) {
  if (m_count == m_items.Count()) {
    EvtReserve(m_items, m_count + 1);
    m_items.SetCount(m_count + 1);
  }
  SiftUp(m_count++, {due, id});
}

namespace {

// Index of the earliest due of the n (1..4) entries from first; ties go to the lower index.
inline uint32_t EarliestOf(const CEvtTimerHeap::ENTRY* items, uint32_t first, uint32_t n) {
  uint32_t best = first;
  for (uint32_t i = 1; i < n; ++i)
    best = EvtTickDiff(items[first + i].due, items[best].due) < 0 ? first + i : best;
  return best;
}

// The same for a full group, as a two-round pairing without branches.
inline uint32_t EarliestOfFour(const CEvtTimerHeap::ENTRY* items, uint32_t first) {
  uint32_t a = first + (EvtTickDiff(items[first + 1].due, items[first].due) < 0);
  uint32_t b = first + 2 + (EvtTickDiff(items[first + 3].due, items[first + 2].due) < 0);
  return EvtTickDiff(items[b].due, items[a].due) < 0 ? b : a;
}

}  // namespace

// Bottom-up: the hole left by the top moves down to a leaf along the earliest child of each
// group, and the last entry then rises from there. Which of two equally due timers comes first
// is the heap's business only.
void CEvtTimerHeap::Pop() {
  if (!m_count)
    return;
  uint32_t count = --m_count;
  if (!count)
    return;
  ENTRY*   items = m_items.Data();
  ENTRY    last  = items[count];
  uint32_t hole  = 0;
  uint32_t child = 1;
  while (child + 3 < count) {
    // The groups of all four children sit side by side: start loading them a level ahead.
    const ENTRY* next = &items[child * 4 + 1];
    __builtin_prefetch(next);
    __builtin_prefetch(next + 8);
    __builtin_prefetch(next + 15);
    uint32_t best = EarliestOfFour(items, child);
    items[hole]   = items[best];
    hole          = best;
    child         = hole * 4 + 1;
  }
  if (child < count) {
    uint32_t best = EarliestOf(items, child, count - child);
    items[hole]   = items[best];
    hole          = best;
  }
  while (hole) {
    uint32_t parent = (hole - 1) / 4;
    if (EvtTickDiff(items[parent].due, last.due) <= 0)
      break;
    items[hole] = items[parent];
    hole        = parent;
  }
  items[hole] = last;
}

void CEvtTimerHeap::Clear() {
  m_count = 0;
  m_items.Clear();
}

// Places the entry at index or above it: stops at a parent due no later than the entry.
void CEvtTimerHeap::SiftUp(uint32_t index, ENTRY e) {
  ENTRY* items = m_items.Data();
  while (index) {
    uint32_t parent = (index - 1) / 4;
    if (EvtTickDiff(items[parent].due, e.due) <= 0)
      break;
    items[index] = items[parent];
    index        = parent;
  }
  items[index] = e;
}

// ---- CEvtTimerTable ----------------------------------------------------------------------------
void CEvtTimerTable::Grow(uint32_t count) {
  while (m_blocks.Count() * EVT_TIMER_BLOCK < count) {
    size_t bytes  = TIMER_LINE * EVT_TIMER_BLOCK + TIMER_LINE - 1;
    void*  memory = YMemAlloc(bytes, __FILE__, __LINE__, YMEM_ZEROFILL);
    uintptr_t first = ((uintptr_t)memory + TIMER_LINE - 1) & ~(uintptr_t)(TIMER_LINE - 1);
    uint32_t  n     = m_blocks.Count();
    EvtReserve(m_blocks, n + 1);
    m_blocks.SetCount(n + 1);
    m_blocks.Data()[n] = {reinterpret_cast<EvtTimer*>(first), memory};
  }
  m_count = count > m_count ? count : m_count;
}

void CEvtTimerTable::Clear() {
  for (uint32_t i = 0; i < m_blocks.Count(); ++i)
    YMemFree(m_blocks.Data()[i].memory, __FILE__, __LINE__, 0);
  m_blocks.Clear();
  m_count = 0;
}
