// NetInternal: the net client's event queue. Network threads post connection events with a
// copy of their payload; the main thread drains them in order (NetClient::DrainEvents). Posting
// takes only the short inbox lock, so a network thread never waits for a drain pass; the queue
// lock proper is held by the main thread for a whole pass, handlers included. The events in the
// inbox count as dispatch references of the owner (NetClient::HasDispatchRefs). A thread posting
// many events at once stages them in a batch of its own and publishes it in one step, so the
// inbox lock is taken once per batch rather than once per event.
//
// The queue counts what its events cost in memory, node and payload (Cost), from the moment
// they are published until the drain frees them (FreeTaken): events taken from the inbox but
// left for a later pass still count.
#pragma once

#include "YLock.h"

#include <atomic>
#include <cstdint>

// ---- event kinds ---------------------------------------------------------------------------------
enum NETEVENT : int32_t {
  NET_EVENT_DATA          = 18,
  NET_EVENT_CONNECTED     = 19,
  NET_EVENT_DISCONNECTED  = 20,
  NET_EVENT_CONNECTFAILED = 21,
  NET_EVENT_DELETE        = 22,
};

struct NETEVENTCHUNK;

// One posted event; its bytes follow the node in the same block. Small nodes are cut from shared
// chunks, so posting and freeing them seldom reaches the allocator. A data event holds one or
// more messages of one read in records (NetEventRecordBytes): the length (4 bytes), 4 unused
// bytes, the message, padding to 8. Staging appends a message to the batch's last data event
// while that is the last node cut from the batch's chunk, so a read of many small messages costs
// one node.
struct NETEVENTQUEUENODE {
  NETEVENTQUEUENODE* m_next;
  NETEVENTCHUNK*     m_chunk;     // null: a block of its own
  int32_t            m_kind;
  uint32_t           m_time;      // tick count when posted
  uint8_t*           m_data;      // null when there are no bytes
  uint32_t           m_size;      // bytes behind the node
  uint32_t           m_done;      // data events: record bytes already handled by the drain
};

constexpr uint32_t NETEVENT_RECORD_HEADER = 8;
inline uint32_t NetEventRecordBytes(uint32_t size) { return (NETEVENT_RECORD_HEADER + size + 7) & ~7u; }
// The message of the record at `record`, and its length.
inline const uint8_t* NetEventRecordMessage(const uint8_t* record, uint32_t* size) {
  uint32_t length;
  __builtin_memcpy(&length, record, sizeof length);
  *size = length;
  return record + NETEVENT_RECORD_HEADER;
}

// The chunk small nodes are cut from, and the count cut from it so far.
struct NetEventCutter {
  NETEVENTCHUNK*        m_chunk = nullptr;
  uint32_t              m_cut   = 0;
};

// Events staged by one thread and not yet visible to the drain, oldest first. The batch cuts
// its nodes from a chunk of its own, so staging takes no lock; the chunk stays with the batch
// across publishes until ReleaseBatch.
struct NetEventBatch {
  NETEVENTQUEUENODE*    m_head  = nullptr;
  NETEVENTQUEUENODE*    m_tail  = nullptr;
  uint64_t              m_bytes = 0;      // what the events cost (NetEventQueue::NodeCost)
  uint32_t              m_count = 0;      // events (nodes)
  NetEventCutter        m_cutter;
};

// ---- NetEventQueue -------------------------------------------------------------------------------
class NetEventQueue {
public:
                        NetEventQueue();
                        ~NetEventQueue();

  // Bytes a node with `body` bytes behind it holds, rounded as cut; and a data event that holds
  // one message of `size` bytes.
  static uint32_t       NodeCost(uint32_t body) { return (uint32_t)(sizeof(NETEVENTQUEUENODE) + body + 15) & ~15u; }
  static uint32_t       Cost(uint32_t size)     { return NodeCost(NetEventRecordBytes(size)); }

  // Network threads (or the main thread for the delete request). The bytes now held.
  uint64_t              Post(int32_t kind, const void* payload, uint32_t size);
  // The same with the tick count already taken (a batch of messages shares one).
  uint64_t              Post(int32_t kind, const void* payload, uint32_t size, uint32_t time);
  // Copies one event into the caller's batch (a message joins the batch's last data event when
  // it can); the drain sees it once the batch is published.
  void                  Stage(NetEventBatch* batch, int32_t kind, const void* payload, uint32_t size,
                              uint32_t time);
  // Appends the batch to the inbox in one step and empties it; the bytes now held.
  uint64_t              Publish(NetEventBatch* batch);
  // Drops what the batch holds unpublished and gives its chunk back (before the queue goes).
  void                  ReleaseBatch(NetEventBatch* batch);
  // Main thread: everything posted so far, oldest first, and its count; the caller frees it with
  // FreeTaken (the nodes hold their bytes until then).
  NETEVENTQUEUENODE*    TakeAll(uint32_t* count = nullptr, NETEVENTQUEUENODE** tail = nullptr);
  bool                  IsEmpty();
  // Frees taken nodes and stops counting their bytes.
  void                  FreeTaken(NETEVENTQUEUENODE* node);
  void                  Clear();

  // Bytes the published events hold until the drain frees them (any thread, without the lock).
  uint64_t              QueuedBytes() const   { return m_queuedBytes.load(std::memory_order_relaxed); }

  YCritSect             m_lock;           // held for a whole drain pass

private:
  NETEVENTQUEUENODE*    AllocNode(NetEventCutter* cutter, uint32_t body);
  NETEVENTQUEUENODE*    Fill(NETEVENTQUEUENODE* node, int32_t kind, const void* payload, uint32_t size,
                             uint32_t time);
  bool                  AppendMessage(NetEventBatch* batch, const void* payload, uint32_t size, uint32_t time);
  uint64_t              FreeList(NETEVENTQUEUENODE* node);
  void                  RetireChunk(NetEventCutter* cutter);
  void                  ReleaseChunk(NETEVENTCHUNK* chunk, uint32_t nodes = 1);
  void                  Append(NETEVENTQUEUENODE* head, NETEVENTQUEUENODE* tail, uint64_t bytes, uint32_t count,
                               uint64_t* queued);

  // The producers', the drain's and the inbox's fields on lines of their own: the main thread
  // takes the queue lock for every pass.
  alignas(64) YCritSect m_chunkLock;
  NetEventCutter        m_shared;         // for single posts (chunk lock)
  alignas(64) YCritSect m_spareLock;
  uint32_t              m_spareCount;
  NETEVENTCHUNK*        m_spares[128];    // emptied chunks kept for reuse (8 MiB at most)
  alignas(64) YCritSect m_inboxLock;
  NETEVENTQUEUENODE*    m_head;
  NETEVENTQUEUENODE*    m_tail;
  std::atomic<uint64_t> m_queuedBytes;    // cost of the events published and not yet freed
  std::atomic<uint32_t> m_queuedCount;    // events in the inbox (written under the inbox lock)
};
