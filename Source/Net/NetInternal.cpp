#include "Net/NetInternal.h"

#include "Net/NetClient/NetClient.h"
#include "Os/Time.h"
#include "YMem.h"

#include <cstring>

// A chunk lives while its producer holds it or a node cut from it is not freed.
struct NETEVENTCHUNK {
  std::atomic<uint32_t> live;
  uint32_t              used;
};

namespace {

constexpr uint32_t CHUNK_BYTES    = 64 * 1024;
constexpr uint32_t CHUNK_HEADER   = 16;
constexpr uint32_t CHUNK_MAX_NODE = CHUNK_BYTES / 8;
// The producer's hold on its current chunk: larger than any count of nodes cut from it, so the
// count cannot reach 0 before the producer retires the chunk and gives back what it did not cut.
constexpr uint32_t CHUNK_HOLD     = 1u << 30;
static_assert(sizeof(NETEVENTCHUNK) <= CHUNK_HEADER, "chunk header");

inline uint32_t NodeBytes(uint32_t size) { return (uint32_t)(sizeof(NETEVENTQUEUENODE) + size + 15) & ~15u; }

}  // namespace

NetEventQueue::NetEventQueue(NetClient* owner)
    : m_owner(owner), m_chunk(nullptr), m_chunkCut(0), m_spareCount(0), m_head(nullptr), m_tail(nullptr),
      m_queuedBytes(0), m_queuedCount(0) {}

NetEventQueue::~NetEventQueue() {
  Clear();
  if (m_chunk)
    ReleaseChunk(m_chunk, CHUNK_HOLD - m_chunkCut);
  while (m_spareCount)
    YMemFree(m_spares[--m_spareCount], __FILE__, __LINE__, 0);
}

void NetEventQueue::ReleaseChunk(NETEVENTCHUNK* chunk, uint32_t nodes) {
  if (chunk->live.fetch_sub(nodes, std::memory_order_acq_rel) != nodes)
    return;
  {
    TYLockGuard<YCritSect> guard(m_spareLock);
    if (m_spareCount < sizeof m_spares / sizeof m_spares[0]) {
      m_spares[m_spareCount++] = chunk;
      return;
    }
  }
  YMemFree(chunk, __FILE__, __LINE__, 0);
}

// Inbox lock held.
NETEVENTQUEUENODE* NetEventQueue::AllocNode(uint32_t size) {
  uint32_t bytes = NodeBytes(size);
  if (bytes > CHUNK_MAX_NODE) {
    NETEVENTQUEUENODE* node = (NETEVENTQUEUENODE*)YMemAlloc(sizeof(NETEVENTQUEUENODE) + size, __FILE__, __LINE__, 0);
    node->m_chunk           = nullptr;
    return node;
  }
  if (!m_chunk || m_chunk->used + bytes > CHUNK_BYTES) {
    if (m_chunk)
      ReleaseChunk(m_chunk, CHUNK_HOLD - m_chunkCut);
    m_chunk = nullptr;
    {
      TYLockGuard<YCritSect> guard(m_spareLock);
      if (m_spareCount)
        m_chunk = m_spares[--m_spareCount];
    }
    if (!m_chunk)
      m_chunk = (NETEVENTCHUNK*)YMemAlloc(CHUNK_BYTES, __FILE__, __LINE__, 0);
    m_chunk->live.store(CHUNK_HOLD, std::memory_order_relaxed);
    m_chunk->used = CHUNK_HEADER;
    m_chunkCut    = 0;
  }
  NETEVENTQUEUENODE* node = (NETEVENTQUEUENODE*)((uint8_t*)m_chunk + m_chunk->used);
  m_chunk->used += bytes;
  ++m_chunkCut;
  node->m_chunk = m_chunk;
  return node;
}

uint64_t NetEventQueue::Post(int32_t kind, const void* payload, uint32_t size) {
  return Post(kind, payload, size, OsGetTickCount());
}

uint64_t NetEventQueue::Post(int32_t kind, const void* payload, uint32_t size, uint32_t time) {
  TYLockGuard<YCritSect> guard(m_inboxLock);
  NETEVENTQUEUENODE* node = AllocNode(size);
  node->m_next = nullptr;
  node->m_kind = kind;
  node->m_size = size;
  node->m_data = size ? (uint8_t*)(node + 1) : nullptr;
  if (size)
    std::memcpy(node->m_data, payload, size);
  node->m_time = time;
  if (m_tail)
    m_tail->m_next = node;
  else
    m_head = node;
  m_tail = node;
  m_queuedBytes += size;
  ++m_queuedCount;
  return m_queuedBytes;
}

NETEVENTQUEUENODE* NetEventQueue::TakeAll(uint32_t* count) {
  TYLockGuard<YCritSect> guard(m_inboxLock);
  NETEVENTQUEUENODE* head = m_head;
  m_head = m_tail = nullptr;
  if (count)
    *count = m_queuedCount;
  m_queuedBytes = 0;
  m_queuedCount = 0;
  return head;
}

bool NetEventQueue::IsEmpty() {
  TYLockGuard<YCritSect> guard(m_inboxLock);
  return !m_head;
}

uint64_t NetEventQueue::QueuedBytes() {
  TYLockGuard<YCritSect> guard(m_inboxLock);
  return m_queuedBytes;
}

// Nodes of one chunk follow each other: each run gives its chunk back in one step.
void NetEventQueue::FreeList(NETEVENTQUEUENODE* node) {
  NETEVENTCHUNK* run   = nullptr;
  uint32_t       count = 0;
  while (node) {
    NETEVENTQUEUENODE* next  = node->m_next;
    NETEVENTCHUNK*     chunk = node->m_chunk;
    if (chunk != run && run) {
      ReleaseChunk(run, count);
      count = 0;
    }
    run = chunk;
    if (chunk)
      ++count;
    else
      YMemFree(node, __FILE__, __LINE__, 0);
    node = next;
  }
  if (run)
    ReleaseChunk(run, count);
}

void NetEventQueue::Clear() {
  TYLockGuard<YCritSect> pass(m_lock);
  FreeList(TakeAll());
}
