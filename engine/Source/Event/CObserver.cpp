/*
 * Keeps, for each observer, a hash table from message id to a record with two lists, callbacks and
 * listeners, and delivers messages by walking them. Adding a registration creates the record on
 * demand, and removing the last one frees it. While NotifyId walks a record its lock count is
 * raised, so removals only clear entries and set the purge flag; the outermost walk then calls
 * Purge. Records of all observers come from three shared pools, each behind its own lock.
 */
#include "Event/CObserver.h"

#include "Base/CDataAllocator.h"
#include "YErr.h"
#include "YLock.h"

#include <new>

namespace {

constexpr uint32_t REGS_PER_CHUNK       = 1024;
constexpr uint32_t CALLBACKS_PER_CHUNK  = 256;
constexpr uint32_t DISPATCHES_PER_CHUNK = 1024;
constexpr uint32_t CLEARED_ID           = 0xFFFFFFFF;

// A pool of one record type behind its own lock.
template <class T>
class TObserverPool {
public:
  explicit TObserverPool(uint32_t perChunk) : m_alloc(sizeof(T), perChunk) {}
  T* New() {
    TYLockGuard<YLazyCritSect> guard(m_lock);
    // The parentheses in T() zero a callback or dispatch record, and AddDispatch relies on the
    // null listener of a new one.
    return new (m_alloc.GetData(1, "CObserver", YERR_KIND_TYPE)) T();
  }
  void Delete(T* record) {
    record->~T();
    TYLockGuard<YLazyCritSect> guard(m_lock);
    m_alloc.PutData(record);
  }
  uint32_t Used() {
    TYLockGuard<YLazyCritSect> guard(m_lock);
    return m_alloc.DataUsed();
  }
  void Destroy(const char* tag) {
    TYLockGuard<YLazyCritSect> guard(m_lock);
    m_alloc.Destroy(tag, YERR_KIND_TYPE);
  }

private:
  YLazyCritSect  m_lock;
  CDataAllocator m_alloc;
};

TObserverPool<EventReg>         s_regPool(REGS_PER_CHUNK);
TObserverPool<EVENTCALLBACKREG> s_callbackPool(CALLBACKS_PER_CHUNK);
TObserverPool<EVENTDISPATCHREG> s_dispatchPool(DISPATCHES_PER_CHUNK);

void ClearDispatch(EVENTDISPATCHREG* d) {
  CObserverListener* listener = d->listener;
  // The record is cleared before the Release, which may delete the listener: code run by its
  // destructor must not find it still registered.
  d->listener    = nullptr;
  d->deliveredId = CLEARED_ID;
  if (listener)
    listener->Release();
}

}  // namespace

// Message id to its record; records come from the pool.
class CEventRegistry : public TYHashTable<EventReg, HASHKEY_DWORD> {
public:
  // Has to run here: in the base destructor, virtual calls no longer reach this class's FreeNode,
  // which returns the records to the pool.
  ~CEventRegistry() override { Clear(); }

protected:
  EventReg* AllocNode(TYExplicitList<EventReg>* slotlist, uint32_t extrabytes, uint32_t) override {
    YASSERTTEXT(extrabytes == 0, "extrabytes == 0");
    EventReg* reg = s_regPool.New();
    slotlist->Link(reg, STPL_LINK_AFTER, nullptr);
    return reg;
  }
  void FreeNode(EventReg* reg) override { s_regPool.Delete(reg); }
};

// ---- CObserver -------------------------------------------------------------------------------

CObserver::~CObserver() {
  if (!m_pEventRegistry)
    return;
  EventReg* reg = m_pEventRegistry->Head();
  while (reg) {
    EventReg* next = m_pEventRegistry->Next(reg);
    // Both calls take the id, not reg: the first already frees a record without listeners, and the
    // second then finds nothing.
    uint32_t  id   = reg->m_key.m_key;
    RemoveCallback(id, nullptr);
    RemoveDispatch(id, nullptr);   // frees reg unless a dispatch holds it
    reg = next;
  }
  if (!YASSERTTEXT(!m_pEventRegistry->Head(), "!m_pEventRegistry"))
    return;
  delete m_pEventRegistry;
  m_pEventRegistry = nullptr;
}

EventReg* CObserver::FindReg(uint32_t messageId) const {
  return m_pEventRegistry ? m_pEventRegistry->Find(messageId, HASHKEY_DWORD(messageId)) : nullptr;
}

EventReg* CObserver::GetReg(uint32_t messageId) {
  if (EventReg* reg = FindReg(messageId))
    return reg;
  if (!m_pEventRegistry)
    m_pEventRegistry = new CEventRegistry;
  EventReg* reg = m_pEventRegistry->New(messageId, HASHKEY_DWORD(messageId));
  YASSERTTEXT(reg, "pReg");
  return reg;
}

void CObserver::FreeRegIfEmpty(EventReg* reg) {
  if (!reg->IsEmpty())
    return;
  if (!YASSERTTEXT(!reg->Locked(), "!pReg->Locked()"))
    return;
  m_pEventRegistry->Delete(reg);
}

EVENTCALLBACKREG* CObserver::AddCallback(uint32_t messageId, OBSERVERCALLBACK callback, void* userData) {
  YPARAMCHECK(callback, "callback");
  EventReg* reg = GetReg(messageId);
  for (EVENTCALLBACKREG* c = reg->m_callbacks.Head(); c; c = reg->m_callbacks.Next(c)) {
    if (c->callback == callback) {
      c->userData = userData;
      return c;
    }
  }
  EVENTCALLBACKREG* c = s_callbackPool.New();
  YASSERTTEXT(c, "pCallbackReg");
  c->callback = callback;
  c->userData = userData;
  reg->m_callbacks.Link(c, STPL_LINK_BEFORE, nullptr);
  return c;
}

EVENTDISPATCHREG* CObserver::AddDispatch(uint32_t messageId, uint32_t deliveredId, CObserverListener* listener) {
  YPARAMCHECK(listener, "listener");
  EventReg*         reg = GetReg(messageId);
  EVENTDISPATCHREG* d   = reg->m_dispatches.Head();
  // Cleared entries hold null and never match, so a listener that unsubscribes and subscribes
  // again within one dispatch gets a new entry at the tail.
  while (d && d->listener != listener)
    d = reg->m_dispatches.Next(d);
  if (!d) {
    d = s_dispatchPool.New();
    YASSERTTEXT(d, "pDispatchReg");
    reg->m_dispatches.Link(d, STPL_LINK_BEFORE, nullptr);
  }
  // Taken before the old reference is dropped. On a repeated subscription both are the same
  // listener, whose count goes, say, from 2 to 3 and back to 2, leaving one reference per
  // registration.
  listener->AddRef();
  CObserverListener* old = d->listener;
  d->listener    = listener;
  d->deliveredId = deliveredId;
  if (old)
    old->Release();
  return d;
}

void CObserver::RemoveCallback(uint32_t messageId, OBSERVERCALLBACK callback) {
  EventReg* reg = FindReg(messageId);
  if (!reg)
    return;
  EVENTCALLBACKREG* c = reg->m_callbacks.Head();
  while (c) {
    EVENTCALLBACKREG* next = reg->m_callbacks.Next(c);
    // Passes over entries already cleared and over the cursor of a running walk, which lies on
    // NotifyId's stack and must not reach the pool.
    if (c->callback && (!callback || c->callback == callback)) {
      c->callback = nullptr;
      c->userData = nullptr;
      if (reg->Locked()) {
        reg->m_lock |= EVENTREG_PURGE;
      } else {
        reg->m_callbacks.Unlink(c);
        s_callbackPool.Delete(c);
      }
    }
    c = next;
  }
  if (!reg->Locked())
    FreeRegIfEmpty(reg);
}

void CObserver::RemoveDispatch(uint32_t messageId, CObserverListener* listener) {
  EventReg* reg = FindReg(messageId);
  if (!reg)
    return;
  EVENTDISPATCHREG* d = reg->m_dispatches.Head();
  while (d) {
    EVENTDISPATCHREG* next = reg->m_dispatches.Next(d);
    if (d->listener && (!listener || d->listener == listener)) {
      ClearDispatch(d);
      if (reg->Locked()) {
        reg->m_lock |= EVENTREG_PURGE;
      } else {
        reg->m_dispatches.Unlink(d);
        s_dispatchPool.Delete(d);
      }
    }
    d = next;
  }
  if (!reg->Locked())
    FreeRegIfEmpty(reg);
}

bool CObserver::IsObserved(uint32_t messageId) const {
  // The record outlives its last registration while a dispatch holds it, so this can be true with
  // every listener cleared. CInputObserver depends on that to avoid registering a handler twice.
  return FindReg(messageId) != nullptr;
}

bool CObserver::IsListening(uint32_t messageId, const CObserverListener* listener) const {
  EventReg* reg = FindReg(messageId);
  if (!reg || !listener)
    return false;
  for (EVENTDISPATCHREG* d = reg->m_dispatches.Head(); d; d = reg->m_dispatches.Next(d))
    if (d->listener == listener)
      return true;
  return false;
}

int CObserver::Notify(CObserverMsg* msg) {
  YPARAMCHECK(msg, "msg");
  return NotifyId(msg->m_id, msg);
}

void CObserver::Purge(EventReg* reg) {
  // No dispatch holds the record here, so the walks have unlinked their cursors and a null entry
  // can only be a cleared registration.
  reg->m_lock &= ~EVENTREG_PURGE;
  EVENTCALLBACKREG* c = reg->m_callbacks.Head();
  while (c) {
    EVENTCALLBACKREG* next = reg->m_callbacks.Next(c);
    if (!c->callback) {
      reg->m_callbacks.Unlink(c);
      s_callbackPool.Delete(c);
    }
    c = next;
  }
  EVENTDISPATCHREG* d = reg->m_dispatches.Head();
  while (d) {
    EVENTDISPATCHREG* next = reg->m_dispatches.Next(d);
    if (!d->listener) {
      reg->m_dispatches.Unlink(d);
      s_dispatchPool.Delete(d);
    }
    d = next;
  }
  // This may free reg, so the caller must not touch it afterwards.
  FreeRegIfEmpty(reg);
}

int CObserver::NotifyId(uint32_t messageId, CObserverMsg* msg) {
  YPARAMCHECK(msg, "msg");
  EventReg* reg = FindReg(messageId);
  if (!reg)
    return 0;
  // Keeps the observer alive if a callback or listener releases the last outside reference.
  AddRef();
  int handled = 0;

  // Registrations added during a walk land behind its cursor and wait for the next message.
  ++reg->m_lock;
  // Marks where the list ended when the walk began. Its null callback makes nested walks and
  // removals pass over it.
  EVENTCALLBACKREG cursor = {};
  reg->m_callbacks.Link(&cursor, STPL_LINK_BEFORE, nullptr);
  // Next is read after the call; the lock keeps c linked even if its callback has just removed
  // itself.
  for (EVENTCALLBACKREG* c = reg->m_callbacks.Head(); c != &cursor; c = reg->m_callbacks.Next(c)) {
    if (c->callback && c->callback(msg, c->userData))
      handled = 1;
  }
  reg->m_callbacks.Unlink(&cursor);

  EVENTDISPATCHREG dcursor = {};
  reg->m_dispatches.Link(&dcursor, STPL_LINK_BEFORE, nullptr);
  for (EVENTDISPATCHREG* d = reg->m_dispatches.Head(); d != &dcursor; d = reg->m_dispatches.Next(d)) {
    CObserverListener* listener = d->listener;
    if (!listener)
      continue;
    // The listener may unsubscribe itself: it lives until its call returns.
    listener->AddRef();
    // Set again for each listener, since the one before may have been given a different id.
    msg->m_id = d->deliveredId;
    if (listener->OnObserverMessage(msg))
      handled = 1;
    listener->Release();
  }
  reg->m_dispatches.Unlink(&dcursor);
  --reg->m_lock;

  // One removal during a single dispatch makes m_lock 0x80000001, and the decrement leaves
  // 0x80000000: unlocked, with a purge due. At the end of a nested dispatch the count is still 1,
  // so the purge waits for the outer one.
  if (!reg->Locked() && (reg->m_lock & EVENTREG_PURGE))
    Purge(reg);
  Release();
  return handled;
}

// ---- pools -----------------------------------------------------------------------------------

void ObserverGetPoolUse(uint32_t* regs, uint32_t* callbacks, uint32_t* dispatches) {
  if (regs)
    *regs = s_regPool.Used();
  if (callbacks)
    *callbacks = s_callbackPool.Used();
  if (dispatches)
    *dispatches = s_dispatchPool.Used();
}

// Observers must have dropped their registrations before this, because the chunks that hold them
// are freed.
void ObserverDestroyPools() {
  s_regPool.Destroy("EventReg");
  s_callbackPool.Destroy("EVENTCALLBACKREG");
  s_dispatchPool.Destroy("EVENTDISPATCHREG");
}
