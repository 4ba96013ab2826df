// NetInternal: the net client's event queue. Network threads post connection events with a
// copy of their payload; the main thread drains them in order (NetClient::DrainEvents). Posting
// takes only the short inbox lock, so a network thread never waits for a drain pass; the queue
// lock proper is held by the main thread for a whole pass, handlers included. The events in the
// inbox count as dispatch references of the owner (NetClient::HasDispatchRefs). A thread posting
// many events at once stages them in a batch of its own and publishes it in one step, so the
// inbox lock is taken once per batch rather than once per event.
//
// The queue counts what its events cost in memory, node and bytes (NodeCost), from the moment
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
struct EVENTBYTES;

// One posted event; its bytes follow the node in the same block. Small nodes are cut from shared
// chunks, so posting and freeing them seldom reaches the allocator. A data event holds one or
// more whole messages of one read, framed as on the wire (length prefix, then the message): the
// messages of a read are staged as runs of their frames, and a run joins the batch's last data
// event while that is the last node cut from the batch's chunk.
struct NETEVENTQUEUENODE {
  NETEVENTQUEUENODE* m_next;
  NETEVENTCHUNK*     m_chunk;     // null: a block of its own
  int32_t            m_kind;
  uint32_t           m_time;      // tick count when posted
  uint8_t*           m_data;      // null when there are no bytes
  uint32_t           m_size;      // bytes behind the node
  uint32_t           m_done;      // data events: frame bytes already handled by the drain
};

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
  // one message of `size` bytes (a prefix of 2 bytes, or 3 past 0x7FFF).
  static uint32_t       NodeCost(uint32_t body) { return (uint32_t)(sizeof(NETEVENTQUEUENODE) + body + 15) & ~15u; }
  static uint32_t       Cost(uint32_t size)     { return NodeCost((size > 0x7FFF ? 3 : 2) + size); }

  // Network threads (or the main thread for the delete request). The bytes now held.
  uint64_t              Post(int32_t kind, const void* payload, uint32_t size);
  // The same with the tick count already taken (a batch of messages shares one).
  uint64_t              Post(int32_t kind, const void* payload, uint32_t size, uint32_t time);
  // Copies one event into the caller's batch (a message joins the batch's last data event when
  // it can); the drain sees it once the batch is published.
  void                  Stage(NetEventBatch* batch, int32_t kind, const void* payload, uint32_t size,
                              uint32_t time);
  // The same for a run of whole frames of one read, copied as they stand.
  void                  StageFrames(NetEventBatch* batch, const uint8_t* frames, uint32_t bytes, uint32_t time);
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
  NETEVENTQUEUENODE*    Fill(NETEVENTQUEUENODE* node, int32_t kind, const EVENTBYTES& bytes, uint32_t time);
  bool                  AppendData(NetEventBatch* batch, const EVENTBYTES& bytes, uint32_t time);
  void                  StageBytes(NetEventBatch* batch, int32_t kind, const EVENTBYTES& bytes, uint32_t time);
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
