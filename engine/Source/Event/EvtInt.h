// EvtInt: shared internals of the event module: the context, handler, message and timer
// records, the due-tick heap, the wake event and the operations the module's parts call.
#pragma once

#include "Event/EvtApi.h"

#include "Base/CDataRecycler.h"
#include "Base/Prop.h"
#include "Os/OsCall.h"
#include "YLock.h"
#include "stpl.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

// ---- constants -------------------------------------------------------------------------------
constexpr int32_t  EVT_STATE_RUNNING      = 0;
constexpr int32_t  EVT_STATE_CLOSING      = 1;
constexpr int32_t  EVT_STATE_CLOSED       = 2;

constexpr uint32_t EVT_FLAG_INITIALIZED   = 1;
constexpr uint32_t EVT_FLAG_INTERACTIVE   = 2;
constexpr uint32_t EVT_FLAG_PAINTPENDING  = 4;

constexpr uint32_t EVT_WEIGHT_INTERACTIVE = 1000;
constexpr uint32_t EVT_WEIGHT_OTHER       = 1;
constexpr uint32_t EVT_HANDLE_BUCKETS     = 8;
constexpr float    EVT_CONTEXT_HANDLER_PRIORITY = 1000.0f;
constexpr uint32_t EVT_WATCHDOG_SECONDS   = 20;

constexpr size_t   EVT_RECYCLE_LIMIT      = 256;     // whole blocks of at most this go back
constexpr int32_t  EVT_RECYCLER_NODES     = 64;
constexpr int32_t  EVT_RECYCLER_BLOCKS    = 64;

// Ticks are 32-bit and wrap: they compare by signed difference.
inline int32_t EvtTickDiff(uint32_t a, uint32_t b) { return (int32_t)(a - b); }

// Grows an array by doubling (the array's own growth is linear once past 256 bytes).
template <class T>
inline void EvtReserve(TYGrowableArray<T>& array, uint32_t need) {
  uint32_t have = array.Allocated();
  if (have >= need)
    return;
  uint32_t grown = have * 2 > 16 ? have * 2 : 16;
  array.ReallocData(grown > need ? grown : need);
}

// ---- TEvtHeap: binary min-heap of records by due tick ----------------------------------------
// T carries m_heap (the heap it is in, null for none), m_heapIndex and m_due. Each entry keeps a
// copy of its record's due tick, so sifting compares without touching the records.
template <class T>
class TEvtHeap {
public:
  uint32_t              Count() const           { return m_count; }
  T*                    Top() const             { return m_count ? m_items.Data()[0].item : nullptr; }
  T*                    At(uint32_t i) const    { return m_items.Data()[i].item; }
  void                  Push(T* item);
  T*                    Pop();
  void                  Remove(T* item);
  void                  SetDue(T* item, uint32_t due);   // moves it when it is in a heap

private:
  struct ENTRY {
    uint32_t            due;
    T*                  item;
  };
  void                  Place(const ENTRY& e, uint32_t index) { m_items.Data()[index] = e; e.item->m_heapIndex = index; }
  void                  SiftUp(uint32_t index);
  void                  SiftDown(uint32_t index);

  TYGrowableArray<ENTRY> m_items;
  uint32_t              m_count = 0;
};

// ---- CEvtTimerHeap: a context's timers, a four-way min-heap of ids by due tick ---------------
// Entries are (due tick, id): 8 bytes, and sifting touches no record. The children of entry i
// are 4i+1..4i+4, one 32-byte group: half the levels of a binary heap, each read from one or two
// cache lines. Nothing looks a timer up in the heap: a record is only ever taken off its top,
// and a free id's record is never in it.
class CEvtTimerHeap {
public:
  uint32_t              Count() const           { return m_count; }
  uint32_t              TopId() const           { return m_count ? m_items.Data()[0].id : 0; }
  uint32_t              TopDue() const          { return m_items.Data()[0].due; }   // Count() > 0
  void                  Push(uint32_t id, uint32_t due);
  void                  Pop();
  void                  Clear();

  struct ENTRY {
    uint32_t            due;
    uint32_t            id;
  };

private:
  void                  SiftUp(uint32_t index, ENTRY e);

  TYGrowableArray<ENTRY> m_items;
  uint32_t              m_count = 0;
};

// ---- CEvtWakeEvent: auto-reset wake event of a scheduler thread ------------------------------
class CEvtWakeEvent {
public:
  void                  Set();
  int                   TryConsume();           // 1 when it was set (and is now clear)
  int                   Wait(uint32_t ms);      // 1 when set, 0 on timeout

private:
  std::mutex            m_mutex;
  std::condition_variable m_cond;               // waits on the steady clock (CLOCK_MONOTONIC)
  bool                  m_set = false;
};

// ---- records ---------------------------------------------------------------------------------
// A removed record has no function. A removal while a dispatch of the context runs only marks
// the record and queues it on the context's removed list; when the outermost dispatch ends they
// are unlinked and freed. So a walk can always go on from the record whose handler it just
// called, and it reaches exactly the records that are still registered behind that one.
struct EvtHandler {
  TYLink<EvtHandler>    m_link;
  EvtHandlerFunc        m_func;                 // null once removed
  void*                 m_param;
  float                 m_priority;
  EvtHandler*           m_nextRemoved;
};
typedef TYList<EvtHandler, &EvtHandler::m_link> EVTHANDLERLIST;

struct EvtMessage {
  size_t                m_size;                 // bytes of the whole block
  TYLink<EvtMessage>    m_link;
  uint32_t              m_id;
  alignas(8) uint8_t    m_data[4];              // payload, at least 4 bytes
};
typedef TYList<EvtMessage, &EvtMessage::m_link> EVTMESSAGELIST;
constexpr size_t EVT_MESSAGE_HEADER = offsetof(EvtMessage, m_data);

struct EvtKeyDown {
  TYLink<EvtKeyDown>    m_link;
  uint32_t              m_key;
};
typedef TYList<EvtKeyDown, &EvtKeyDown::m_link> EVTKEYLIST;

// One cache line. A record is in the heap from its setting until it is taken off the top; no
// record needs to know where in the heap it is (see CEvtTimerHeap).
struct alignas(64) EvtTimer {
  uint32_t              m_id;
  uint32_t              m_due;
  float                 m_interval;             // seconds
  uint32_t              m_pass;                 // the context's timer pass it was set in
  EvtTimerFunc          m_func;
  void*                 m_param;
  EvtGuidTimerFunc      m_guidFunc;
  uint64_t              m_guid;
  void*                 m_guidParam;
};

// ---- CEvtTimerTable: a context's timer records by id ------------------------------------------
// Records live in blocks of EVT_TIMER_BLOCK consecutive ids, created zero-filled (dead, in no heap)
// as the table grows and freed with it; a record never moves, and finding one reads no table of
// pointers. Entry 0 is never used.
constexpr uint32_t EVT_TIMER_BLOCK = 64;

class CEvtTimerTable {
public:
                        CEvtTimerTable() = default;
                        ~CEvtTimerTable()       { Clear(); }
                        CEvtTimerTable(const CEvtTimerTable&) = delete;
  CEvtTimerTable&       operator=(const CEvtTimerTable&) = delete;

  uint32_t              Count() const           { return m_count; }
  EvtTimer*             operator[](uint32_t id) const {   // id < Count()
    return m_blocks.Data()[id / EVT_TIMER_BLOCK].records + id % EVT_TIMER_BLOCK;
  }
  void                  Grow(uint32_t count);   // to count ids; the new records are dead
  void                  Clear();

private:
  struct BLOCK {
    EvtTimer*           records;                // cache-line aligned
    void*               memory;
  };
  TYGrowableArray<BLOCK> m_blocks;
  uint32_t              m_count = 0;
};

struct EvtThread;

struct EvtContext {
  TYLink<EvtContext>    m_bucketLink;
  HEVENTCONTEXT         m_handle;
  YCritSect             m_lock;                 // state, queue, held keys, timers
  uint32_t              m_lastRunTick;
  int32_t               m_state;
  TEvtHeap<EvtContext>* m_heap;
  uint32_t              m_heapIndex;
  uint32_t              m_due;
  uint32_t              m_lastIdleTick;
  uint32_t              m_flags;
  uint32_t              m_idleTime;
  uint32_t              m_createIdleTime;
  uint32_t              m_weight;
  uint32_t              m_requestedWeight;
  int                   m_weightChanged;
  EVTHANDLERLIST        m_handlers[EVENTIDS];
  uint32_t              m_dispatchDepth;        // dispatches running on the context
  EvtHandler*           m_removed;              // removed while they ran, freed after
  EVTMESSAGELIST        m_queue;
  uint32_t              m_buttons;
  EVTKEYLIST            m_keys;
  CEvtTimerTable        m_timerIdTable;
  TYGrowableArray<uint32_t>  m_freeTimerIds;
  CEvtTimerHeap         m_timerHeap;
  uint32_t              m_timerPass;            // counts the passes that fire timers
  HPROPCONTEXT          m_props;
  OsCallContextData*    m_callRecord;           // debug flag 1, else null
  int                   m_watchdog;             // debug flag 2
};
typedef TYList<EvtContext, &EvtContext::m_bucketLink> EVTCONTEXTLIST;

struct EvtThread {
  TYLink<EvtThread>     m_link;
  uint32_t              m_slot;
  uint32_t              m_users;
  uint32_t              m_load;
  uint32_t              m_averageWeight;
  uint32_t              m_contextCount;
  uint32_t              m_migrationCredits;
  CEvtWakeEvent         m_wake;
  TEvtHeap<EvtContext>  m_heap;
};

// ---- context lookup --------------------------------------------------------------------------
// Finds a context by handle (0: the current one) and keeps it alive while it lives: under the
// bucket's shared lock, or without a lock on the thread that runs the context's turn.
class CEvtContextRef {
public:
  explicit              CEvtContextRef(HEVENTCONTEXT handle);
                        ~CEvtContextRef();
                        CEvtContextRef(const CEvtContextRef&) = delete;
  CEvtContextRef&       operator=(const CEvtContextRef&) = delete;
  EvtContext*           Get() const             { return m_context; }

private:
  EvtContext*           m_context;
  uint32_t              m_bucket;               // locked bucket, or EVT_HANDLE_BUCKETS for none
};

// ---- operations shared by the module's parts ---------------------------------------------------
// EvtApi
void          EvtDispatch              (EvtContext* context, uint32_t id, const void* data);
void          EvtRegisterHandler       (EvtContext* context, uint32_t id, EvtHandlerFunc handler,
                                        void* param, float priority);
void          EvtUnregisterHandlers    (EvtContext* context, uint32_t id, EvtHandlerFunc handler,
                                        void* param, uint32_t flags);
void          EvtContextFreeContents   (EvtContext* context);
int           EvtCloseQuery            (uint32_t kind);

// EvtQueue
void          EvtQueueInitialize       ();
void          EvtQueueDestroy          ();
void          EvtProcessMessages       (EvtContext* context);
void          EvtFreeMessages          (EvtContext* context);
CDataRecycler* EvtGetMessageRecycler   ();

// EvtTimer
int           EvtTimerProcess          (EvtContext* context);
uint32_t      EvtTimerNextDelay        (EvtContext* context, uint32_t now);
void          EvtTimerDestroyAll       (EvtContext* context);

// EvtInput
void          EvtInputInitialize       ();
void          EvtInputDestroy          ();
int           EvtProcessInput          (EvtContext* context, int* quit);

// EvtSched
void          EvtSchedInitialize       (uint32_t threadCount, int netPump);
void          EvtSchedDestroy          ();
HEVENTCONTEXT EvtSchedCreateContext    (int interactive, EvtHandlerFunc initializeHandler,
                                        EvtHandlerFunc destroyHandler, uint32_t idleTime,
                                        uint32_t debugFlags);
void          EvtSchedRequestShutdown  ();
int           EvtSchedRunMessageLoop   ();
EvtContext*   EvtSchedRunningContext   ();      // the context whose turn this thread runs
void          EvtWatchdogHeartbeat     ();

// Test hooks: the handle counter, and whether it has wrapped; the scheduler threads that have
// attached a slot so far (they attach asynchronously after EvtSchedInitialize).
void          EvtSchedSetHandleCounter (uint32_t last, int wrapped);
uint32_t      EvtSchedAttachedThreads  ();

// ---- TEvtHeap implementation -------------------------------------------------------------------
template <class T>
void TEvtHeap<T>::Push(T* item) {
  if (m_count == m_items.Count()) {
    EvtReserve(m_items, m_count + 1);
    m_items.SetCount(m_count + 1);
  }
  item->m_heap = this;
  Place({item->m_due, item}, m_count++);
  SiftUp(item->m_heapIndex);
}

template <class T>
T* TEvtHeap<T>::Pop() {
  T* top = Top();
  if (top)
    Remove(top);
  return top;
}

template <class T>
void TEvtHeap<T>::Remove(T* item) {
  uint32_t index = item->m_heapIndex;
  item->m_heap   = nullptr;
  ENTRY last = m_items.Data()[--m_count];
  if (last.item == item)
    return;
  Place(last, index);
  if (index && EvtTickDiff(m_items.Data()[(index - 1) / 2].due, last.due) > 0)
    SiftUp(index);
  else
    SiftDown(index);
}

template <class T>
void TEvtHeap<T>::SetDue(T* item, uint32_t due) {
  if (item->m_due == due)
    return;
  item->m_due = due;
  if (item->m_heap != this)
    return;
  m_items.Data()[item->m_heapIndex].due = due;
  SiftUp(item->m_heapIndex);
  SiftDown(item->m_heapIndex);
}

// Stops at a parent due no later than the item.
template <class T>
void TEvtHeap<T>::SiftUp(uint32_t index) {
  ENTRY* items = m_items.Data();
  ENTRY  e     = items[index];
  while (index) {
    uint32_t parent = (index - 1) / 2;
    if (EvtTickDiff(items[parent].due, e.due) <= 0)
      break;
    Place(items[parent], index);
    index = parent;
  }
  Place(e, index);
}

// Takes the right child when it is due no later than the left; stops when the item is due no
// later than that child.
template <class T>
void TEvtHeap<T>::SiftDown(uint32_t index) {
  ENTRY* items = m_items.Data();
  ENTRY  e     = items[index];
  for (;;) {
    uint32_t child = index * 2 + 1;
    if (child >= m_count)
      break;
    if (child + 1 < m_count && EvtTickDiff(items[child + 1].due, items[child].due) <= 0)
      ++child;
    if (EvtTickDiff(e.due, items[child].due) <= 0)
      break;
    Place(items[child], index);
    index = child;
  }
  Place(e, index);
}
