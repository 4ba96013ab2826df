#include "Net/NetInternal.h"

#include "Net/NetClient/NetClient.h"
#include "Os/Time.h"
#include "YMem.h"

#include <cstring>

NetEventQueue::NetEventQueue(NetClient* owner)
    : m_owner(owner), m_head(nullptr), m_tail(nullptr), m_queuedBytes(0), m_queuedCount(0) {}

NetEventQueue::~NetEventQueue() { Clear(); }

void NetEventQueue::Post(int32_t kind, const void* payload, uint32_t size) {
  NETEVENTQUEUENODE* node = (NETEVENTQUEUENODE*)YMemAlloc(sizeof(NETEVENTQUEUENODE) + size, __FILE__, __LINE__, 0);
  node->m_next = nullptr;
  node->m_kind = kind;
  node->m_size = size;
  node->m_data = size ? (uint8_t*)(node + 1) : nullptr;
  if (size)
    std::memcpy(node->m_data, payload, size);
  TYLockGuard<YCritSect> guard(m_inboxLock);
  node->m_time = OsGetTickCount();
  if (m_tail)
    m_tail->m_next = node;
  else
    m_head = node;
  m_tail = node;
  m_queuedBytes.fetch_add(size, std::memory_order_relaxed);
  m_queuedCount.fetch_add(1, std::memory_order_relaxed);
  m_owner->AddDispatchRef();
}

NETEVENTQUEUENODE* NetEventQueue::TakeAll() {
  TYLockGuard<YCritSect> guard(m_inboxLock);
  NETEVENTQUEUENODE* head = m_head;
  m_head = m_tail = nullptr;
  m_queuedBytes.store(0, std::memory_order_relaxed);
  m_queuedCount.store(0, std::memory_order_relaxed);
  return head;
}

void NetEventQueue::FreeList(NETEVENTQUEUENODE* node) {
  while (node) {
    NETEVENTQUEUENODE* next = node->m_next;
    YMemFree(node, __FILE__, __LINE__, 0);
    node = next;
  }
}

// Dropped events give back their dispatch references.
void NetEventQueue::Clear() {
  TYLockGuard<YCritSect> pass(m_lock);
  NETEVENTQUEUENODE* node = TakeAll();
  for (NETEVENTQUEUENODE* n = node; n; n = n->m_next)
    m_owner->ReleaseDispatchRef();
  FreeList(node);
}
