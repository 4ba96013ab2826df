// Message queues: messages are copied into recycled blocks, queued under the context lock and
// dispatched in the context's next turn.
#include "Event/EvtInt.h"

#include "YErr.h"

#include <cstring>
#include <new>

namespace {

alignas(CDataRecycler) unsigned char s_recyclerStorage[sizeof(CDataRecycler)];
CDataRecycler* s_recycler;

// The null check takes no lock, so the first call must be over before other threads use the
// queues; EvtQueueInitialize makes that call.
CDataRecycler* Recycler() {
  if (!s_recycler)
    s_recycler = new (s_recyclerStorage) CDataRecycler(EVT_RECYCLER_NODES, EVT_RECYCLER_BLOCKS);
  return s_recycler;
}

EvtMessage* NewMessage(uint32_t id, const void* data, size_t bytes) {
  YPARAMCHECK(bytes <= (size_t)0x7FFFFFFF - EVT_MESSAGE_HEADER, "bytes");
  size_t need = EVT_MESSAGE_HEADER + bytes;
  // Placement new below builds a whole EvtMessage, so even an empty message needs that much room.
  if (need < sizeof(EvtMessage))
    need = sizeof(EvtMessage);
  void*  block = nullptr;
  size_t size  = 0;
  CDataRecycler* recycler = Recycler();
  // With need 100, a taken block of 64 bytes is grown by ReAlloc, one of 256 is used as it is and
  // runs neither branch, and with none taken a new one is allocated.
  if (recycler->Take(&block, &size) && size < need)
    block = recycler->ReAlloc(block, need, &size, __FILE__, __LINE__);
  else if (!block)
    block = recycler->Alloc(need, &size, __FILE__, __LINE__);
  EvtMessage* message = new (block) EvtMessage;
  // The size of the block, not of the payload; the release path chooses between recycling and
  // freeing by it.
  message->m_size = size;
  message->m_id   = id;
  if (data && bytes)
    memcpy(message->m_data, data, bytes);
  return message;
}

void ReleaseMessage(EvtMessage* message) {
  // Read first, because the destructor ends the message's lifetime.
  size_t block = message->m_size;
  message->~EvtMessage();
  if (block <= EVT_RECYCLE_LIMIT)
    Recycler()->Put(message, block, __FILE__, __LINE__);
  else
    Recycler()->Free(message, __FILE__, __LINE__);
}

// Dispatched blocks that go back to the recycler are put a batch at a time.
constexpr int32_t RELEASE_BATCH = 16;

void DispatchAll(EvtContext* context, EVTMESSAGELIST& local) {
  void*   blocks[RELEASE_BATCH];
  size_t  sizes[RELEASE_BATCH];
  int32_t held = 0;
  // With 20 recyclable messages, 16 blocks go back inside the loop and the last 4 after it.
  while (EvtMessage* message = local.Head()) {
    local.Unlink(message);
    EvtDispatch(context, message->m_id, message->m_data);
    size_t block = message->m_size;
    if (block > EVT_RECYCLE_LIMIT) {
      ReleaseMessage(message);
      continue;
    }
    message->~EvtMessage();
    blocks[held]  = message;
    sizes[held++] = block;
    if (held == RELEASE_BATCH) {
      Recycler()->Put(blocks, sizes, held, __FILE__, __LINE__);
      held = 0;
    }
  }
  if (held)
    Recycler()->Put(blocks, sizes, held, __FILE__, __LINE__);
}

}  // namespace

void EvtQueueInitialize() {
  Recycler();
}

void EvtQueueDestroy() {
  Recycler()->Purge();
}

CDataRecycler* EvtGetMessageRecycler() {
  return Recycler();
}

void EvtProcessMessages(EvtContext* context) {
  YPARAMCHECK(context, "context");
  EVTMESSAGELIST local;
  {
    // The lock covers only the splice. Handlers run without it, and what they post to this context
    // lands in m_queue and waits for the next call.
    TYLockGuard<YCritSect> lock(context->m_lock);
    local.Splice(&context->m_queue);
  }
  DispatchAll(context, local);
}

// Drops the messages undispatched and takes no lock, so the caller must have the context to
// itself.
void EvtFreeMessages(EvtContext* context) {
  while (EvtMessage* message = context->m_queue.Head()) {
    context->m_queue.Unlink(message);
    ReleaseMessage(message);
  }
}

int EventPostMessage(HEVENTCONTEXT context, uint32_t id, const void* data, size_t bytes) {
  YPARAMCHECK(id < EVENTIDS, "id < EVENTIDS");
  CEvtContextRef ref(context);
  EvtContext* c = ref.Get();
  if (!c || c->m_state == EVT_STATE_CLOSED)
    return 0;
  EvtMessage* message = NewMessage(id, data, bytes);
  {
    TYLockGuard<YCritSect> lock(c->m_lock);
    // Tested again under the lock because the context can close while the message is being copied.
    // DestroyContext sets CLOSED under this same lock and drains the queue afterwards, so a
    // message linked here is not left behind.
    if (c->m_state != EVT_STATE_CLOSED) {
      c->m_queue.Link(message);
      return 1;
    }
  }
  ReleaseMessage(message);
  return 0;
}

int EventScanMessages(EvtScannerCallback scanner, void* param) {
  YPARAMCHECK(scanner, "scanner");
  CEvtContextRef ref(0);
  EvtContext* c = ref.Get();
  if (!c || c->m_state == EVT_STATE_CLOSED)
    return 0;
  EVTMESSAGELIST local;
  {
    TYLockGuard<YCritSect> lock(c->m_lock);
    // The scanner runs on the detached list without the lock. If A and B are queued and C is
    // posted during the scan, the queue ends as A, B, C.
    local.Splice(&c->m_queue);
  }
  for (EvtMessage* m = local.Head(); m; m = local.Next(m))
    scanner(m->m_id, m->m_data, param);
  TYLockGuard<YCritSect> lock(c->m_lock);
  c->m_queue.Splice(&local, STPL_LINK_AFTER, nullptr);   // scanned ones ahead of newer posts
  return 1;
}

int EvtIsMessagePending(HEVENTCONTEXT context) {
  CEvtContextRef ref(context);
  EvtContext* c = ref.Get();
  if (!c)
    return 0;
  TYLockGuard<YCritSect> lock(c->m_lock);
  return c->m_queue.IsEmpty() ? 0 : 1;
}

int EvtProcessOneMessage(HEVENTCONTEXT context) {
  CEvtContextRef ref(context);
  EvtContext* c = ref.Get();
  if (!c)
    return 0;
  EvtMessage* message;
  int more;
  {
    TYLockGuard<YCritSect> lock(c->m_lock);
    message = c->m_queue.Head();
    if (!message)
      return 0;
    c->m_queue.Unlink(message);
    // Taken before the dispatch, so posts made by the handler are not counted. A result of 0 can
    // mean an empty queue or that the last message was just handled.
    more = c->m_queue.IsEmpty() ? 0 : 1;
  }
  EvtDispatch(c, message->m_id, message->m_data);
  ReleaseMessage(message);
  return more;
}
