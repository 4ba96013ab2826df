// NetInternal: the net client's event queue. Network threads post connection events with a
// copy of their payload; the main thread drains them in order (NetClient::DrainEvents). Posting
// takes only the short inbox lock, so a network thread never waits for a drain pass; the queue
// lock proper is held by the main thread for a whole pass, handlers included. The events in the
// inbox count as dispatch references of the owner (NetClient::HasDispatchRefs).
#pragma once

#include "YLock.h"

#include <atomic>
#include <cstdint>

class NetClient;

// ---- event kinds ---------------------------------------------------------------------------------
enum NETEVENT : int32_t {
  NET_EVENT_DATA          = 18,
  NET_EVENT_CONNECTED     = 19,
  NET_EVENT_DISCONNECTED  = 20,
  NET_EVENT_CONNECTFAILED = 21,
  NET_EVENT_DELETE        = 22,
};

struct NETEVENTCHUNK;

// One posted event; the payload (if any) follows the node in the same block. Small nodes are cut
// from shared chunks, so posting and freeing them seldom reaches the allocator.
struct NETEVENTQUEUENODE {
  NETEVENTQUEUENODE* m_next;
  NETEVENTCHUNK*     m_chunk;     // null: a block of its own
  int32_t            m_kind;
  uint32_t           m_time;      // tick count when posted
  uint8_t*           m_data;      // null when there is no payload
  uint32_t           m_size;
};

// ---- NetEventQueue -------------------------------------------------------------------------------
class NetEventQueue {
public:
  explicit              NetEventQueue(NetClient* owner);
                        ~NetEventQueue();

  // Network threads (or the main thread for the delete request). The payload bytes now queued.
  uint64_t              Post(int32_t kind, const void* payload, uint32_t size);
  // The same with the tick count already taken (a batch of messages shares one).
  uint64_t              Post(int32_t kind, const void* payload, uint32_t size, uint32_t time);
  // Main thread: everything posted so far, oldest first, and its count; the caller frees it with
  // FreeList.
  NETEVENTQUEUENODE*    TakeAll(uint32_t* count = nullptr);
  bool                  IsEmpty();
  void                  FreeList(NETEVENTQUEUENODE* node);
  void                  Clear();

  uint64_t              QueuedBytes();

  YCritSect             m_lock;           // held for a whole drain pass

private:
  NETEVENTQUEUENODE*    AllocNode(uint32_t size);
  void                  ReleaseChunk(NETEVENTCHUNK* chunk, uint32_t nodes = 1);

  NetClient*            m_owner;
  NETEVENTCHUNK*        m_chunk;          // the chunk nodes are cut from (inbox lock)
  uint32_t              m_chunkCut;       // nodes cut from it so far
  YCritSect             m_spareLock;
  NETEVENTCHUNK*        m_spares[128];    // emptied chunks kept for reuse (8 MiB at most)
  uint32_t              m_spareCount;
  YCritSect             m_inboxLock;
  NETEVENTQUEUENODE*    m_head;
  NETEVENTQUEUENODE*    m_tail;
  uint64_t              m_queuedBytes;    // payload bytes posted and not yet taken (inbox lock)
  uint32_t              m_queuedCount;
};
