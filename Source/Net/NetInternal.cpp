#include "Net/NetInternal.h"

#include "Net/NetClient/NetClient.h"
#include "Net/NetClient/QorConnection.h"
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

}  // namespace

NetEventQueue::NetEventQueue()
    : m_spareCount(0), m_spares{}, m_head(nullptr), m_tail(nullptr), m_queuedBytes(0), m_queuedCount(0) {}

NetEventQueue::~NetEventQueue() {
  Clear();
  RetireChunk(&m_shared);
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

// Gives back the hold on the cutter's chunk less what was cut from it.
void NetEventQueue::RetireChunk(NetEventCutter* cutter) {
  if (cutter->m_chunk)
    ReleaseChunk(cutter->m_chunk, CHUNK_HOLD - cutter->m_cut);
  *cutter = NetEventCutter();
}

// The caller owns the cutter (a batch, or the shared one under the chunk lock).
NETEVENTQUEUENODE* NetEventQueue::AllocNode(NetEventCutter* cutter, uint32_t body) {
  uint32_t bytes = NodeCost(body);
  if (bytes > CHUNK_MAX_NODE) {
    NETEVENTQUEUENODE* node = (NETEVENTQUEUENODE*)YMemAlloc(sizeof(NETEVENTQUEUENODE) + body, __FILE__, __LINE__, 0);
    node->m_chunk           = nullptr;
    return node;
  }
  NETEVENTCHUNK* chunk = cutter->m_chunk;
  if (!chunk || chunk->used + bytes > CHUNK_BYTES) {
    RetireChunk(cutter);
    chunk = nullptr;
    {
      TYLockGuard<YCritSect> guard(m_spareLock);
      if (m_spareCount)
        chunk = m_spares[--m_spareCount];
    }
    if (!chunk)
      chunk = (NETEVENTCHUNK*)YMemAlloc(CHUNK_BYTES, __FILE__, __LINE__, 0);
    chunk->live.store(CHUNK_HOLD, std::memory_order_relaxed);
    chunk->used     = CHUNK_HEADER;
    cutter->m_chunk = chunk;
  }
  NETEVENTQUEUENODE* node = (NETEVENTQUEUENODE*)((uint8_t*)chunk + chunk->used);
  chunk->used += bytes;
  ++cutter->m_cut;
  node->m_chunk = chunk;
  return node;
}

// The bytes of one event: for a data event the message as framed on the wire (prefix, then the
// message), else the payload as it stands.
struct EVENTBYTES {
  uint8_t     prefix[QORC_HEADER_MAX];
  uint32_t    prefixBytes;
  const void* payload;
  uint32_t    size;

  EVENTBYTES(int32_t kind, const void* bytes, uint32_t length) : prefixBytes(0), payload(bytes), size(length) {
    if (kind == NET_EVENT_DATA)
      prefixBytes = QorFrameWriteHeader(prefix, length);
  }
  uint32_t Total() const { return prefixBytes + size; }
  void     CopyTo(uint8_t* out) const {
    std::memcpy(out, prefix, prefixBytes);
    if (size)
      std::memcpy(out + prefixBytes, payload, size);
  }
};

NETEVENTQUEUENODE* NetEventQueue::Fill(NETEVENTQUEUENODE* node, int32_t kind, const EVENTBYTES& bytes, uint32_t time) {
  uint32_t body = bytes.Total();
  node->m_next  = nullptr;
  node->m_kind  = kind;
  node->m_size  = body;
  node->m_done  = 0;
  node->m_data  = body ? (uint8_t*)(node + 1) : nullptr;
  if (body)
    bytes.CopyTo(node->m_data);
  node->m_time = time;
  return node;
}

// Grows the batch's last data event in place: it must be the last node cut from the batch's
// chunk, of the same read (time), with room left in the chunk.
bool NetEventQueue::AppendData(NetEventBatch* batch, const EVENTBYTES& bytes, uint32_t time) {
  NETEVENTQUEUENODE* tail  = batch->m_tail;
  NETEVENTCHUNK*     chunk = batch->m_cutter.m_chunk;
  if (!tail || !chunk || tail->m_chunk != chunk || tail->m_kind != NET_EVENT_DATA || tail->m_time != time)
    return false;
  uint32_t oldCost = NodeCost(tail->m_size);
  uint32_t newCost = NodeCost(tail->m_size + bytes.Total());
  if ((uint8_t*)tail + oldCost != (uint8_t*)chunk + chunk->used || chunk->used - oldCost + newCost > CHUNK_BYTES)
    return false;
  chunk->used += newCost - oldCost;
  bytes.CopyTo(tail->m_data + tail->m_size);
  tail->m_size += bytes.Total();
  batch->m_bytes += newCost - oldCost;
  return true;
}

void NetEventQueue::StageBytes(NetEventBatch* batch, int32_t kind, const EVENTBYTES& bytes, uint32_t time) {
  if (kind == NET_EVENT_DATA && AppendData(batch, bytes, time))
    return;
  NETEVENTQUEUENODE* node = Fill(AllocNode(&batch->m_cutter, bytes.Total()), kind, bytes, time);
  if (batch->m_tail)
    batch->m_tail->m_next = node;
  else
    batch->m_head = node;
  batch->m_tail = node;
  batch->m_bytes += NodeCost(node->m_size);
  ++batch->m_count;
}

// Inbox lock held.
void NetEventQueue::Append(NETEVENTQUEUENODE* head, NETEVENTQUEUENODE* tail, uint64_t bytes, uint32_t count,
                           uint64_t* queued) {
  if (!head) {
    *queued = m_queuedBytes.load(std::memory_order_relaxed);
    return;
  }
  if (m_tail)
    m_tail->m_next = head;
  else
    m_head = head;
  m_tail = tail;
  *queued = m_queuedBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  m_queuedCount.store(m_queuedCount.load(std::memory_order_relaxed) + count, std::memory_order_release);
}

uint64_t NetEventQueue::Post(int32_t kind, const void* payload, uint32_t size) {
  return Post(kind, payload, size, OsGetTickCount());
}

uint64_t NetEventQueue::Post(int32_t kind, const void* payload, uint32_t size, uint32_t time) {
  EVENTBYTES         bytes(kind, payload, size);
  NETEVENTQUEUENODE* node;
  {
    TYLockGuard<YCritSect> guard(m_chunkLock);
    node = Fill(AllocNode(&m_shared, bytes.Total()), kind, bytes, time);
  }
  TYLockGuard<YCritSect> guard(m_inboxLock);
  uint64_t queued;
  Append(node, node, NodeCost(node->m_size), 1, &queued);
  return queued;
}

void NetEventQueue::Stage(NetEventBatch* batch, int32_t kind, const void* payload, uint32_t size, uint32_t time) {
  StageBytes(batch, kind, EVENTBYTES(kind, payload, size), time);
}

void NetEventQueue::StageFrames(NetEventBatch* batch, const uint8_t* frames, uint32_t bytes, uint32_t time) {
  EVENTBYTES run(0, frames, bytes);   // copied as they stand
  StageBytes(batch, NET_EVENT_DATA, run, time);
}

uint64_t NetEventQueue::Publish(NetEventBatch* batch) {
  uint64_t queued;
  {
    TYLockGuard<YCritSect> guard(m_inboxLock);
    Append(batch->m_head, batch->m_tail, batch->m_bytes, batch->m_count, &queued);
  }
  batch->m_head = batch->m_tail = nullptr;
  batch->m_bytes = 0;
  batch->m_count = 0;
  return queued;
}

void NetEventQueue::ReleaseBatch(NetEventBatch* batch) {
  FreeList(batch->m_head);
  RetireChunk(&batch->m_cutter);
  *batch = NetEventBatch();
}

NETEVENTQUEUENODE* NetEventQueue::TakeAll(uint32_t* count, NETEVENTQUEUENODE** tail) {
  // An empty inbox is seen without the lock: a drain that finds nothing never holds up a post.
  if (!m_queuedCount.load(std::memory_order_acquire)) {
    if (count)
      *count = 0;
    if (tail)
      *tail = nullptr;
    return nullptr;
  }
  TYLockGuard<YCritSect> guard(m_inboxLock);
  NETEVENTQUEUENODE* head = m_head;
  if (tail)
    *tail = m_tail;
  m_head = m_tail = nullptr;
  if (count)
    *count = m_queuedCount.load(std::memory_order_relaxed);
  m_queuedCount.store(0, std::memory_order_relaxed);
  return head;
}

bool NetEventQueue::IsEmpty() {
  TYLockGuard<YCritSect> guard(m_inboxLock);
  return !m_head;
}

// Nodes of one chunk follow each other: each run gives its chunk back in one step. Returns what
// the nodes cost.
uint64_t NetEventQueue::FreeList(NETEVENTQUEUENODE* node) {
  NETEVENTCHUNK* run   = nullptr;
  uint32_t       count = 0;
  uint64_t       bytes = 0;
  while (node) {
    NETEVENTQUEUENODE* next  = node->m_next;
    NETEVENTCHUNK*     chunk = node->m_chunk;
    bytes += NodeCost(node->m_size);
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
  return bytes;
}

void NetEventQueue::FreeTaken(NETEVENTQUEUENODE* node) {
  if (node)
    m_queuedBytes.fetch_sub(FreeList(node), std::memory_order_relaxed);
}

void NetEventQueue::Clear() {
  TYLockGuard<YCritSect> pass(m_lock);
  FreeTaken(TakeAll());
}
