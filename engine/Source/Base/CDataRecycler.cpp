#include "Base/CDataRecycler.h"

#include "YMem.h"

namespace {

constexpr int RECYCLER_CHUNK_LINE = 96;

// The held stack's tag counts its pops in the high half and the blocks it holds in the low half:
// a pop takes one from the count and adds one to the pops, a push adds one to the count.
constexpr uintptr_t HELD_POP   = (uintptr_t)1 << 32;
constexpr uintptr_t HELD_COUNT = HELD_POP - 1;

int32_t HeldCount(uintptr_t tag) {
  return (int32_t)(tag & HELD_COUNT);
}

bool CompareExchange16(RECYCLERSTACK* stack, RECYCLERSTACK& expected, RECYCLERNODE* top, uintptr_t tag) {
  bool swapped;
  __asm__ __volatile__("lock cmpxchg16b %1"
                       : "=@ccz"(swapped), "+m"(*stack), "+a"(expected.m_top), "+d"(expected.m_tag)
                       : "b"(top), "c"(tag)
                       : "memory");
  return swapped;
}

// A torn read of the two words only makes the following compare-exchange fail.
RECYCLERSTACK Load(const RECYCLERSTACK* stack) {
  RECYCLERSTACK head;
  head.m_tag = __atomic_load_n(&stack->m_tag, __ATOMIC_ACQUIRE);
  head.m_top = __atomic_load_n(&stack->m_top, __ATOMIC_ACQUIRE);
  return head;
}

// On the chunk and free-node stacks only pops change the tag: a pop's compare-exchange fails
// whenever another pop came between its read and its swap, and a node can only be pushed again
// after it was popped. So a push there swaps the top word alone.
void Push(RECYCLERSTACK* stack, RECYCLERNODE* node) {
  RECYCLERNODE* top = __atomic_load_n(&stack->m_top, __ATOMIC_ACQUIRE);
  do {
    __atomic_store_n(&node->m_next, top, __ATOMIC_RELEASE);
  } while (!__atomic_compare_exchange_n(&stack->m_top, &top, node, true, __ATOMIC_RELEASE, __ATOMIC_ACQUIRE));
}

// Nodes live in chunks that are freed only by Purge, so reading a node that another thread has
// just popped is safe; the counted head rejects the stale next it may yield. The tag moves by
// popTag, which also keeps the held stack's count.
RECYCLERNODE* Pop(RECYCLERSTACK* stack, uintptr_t popTag) {
  RECYCLERSTACK head = Load(stack);
  while (head.m_top) {
    RECYCLERNODE* next = __atomic_load_n(&head.m_top->m_next, __ATOMIC_ACQUIRE);
    if (CompareExchange16(stack, head, next, head.m_tag + popTag))
      return head.m_top;
  }
  return nullptr;
}

// Pops up to want nodes in one swap: the first popped is returned, the last one's next is left
// as it was in the stack, and the count popped is written. The walk reads nodes of the stack as it
// was loaded; the swap succeeds only if no pop came meanwhile, and then none of them has moved.
RECYCLERNODE* PopMany(RECYCLERSTACK* stack, int32_t want, int32_t* popped) {
  RECYCLERSTACK head = Load(stack);
  for (;;) {
    RECYCLERNODE* last = head.m_top;
    if (!last) {
      *popped = 0;
      return nullptr;
    }
    int32_t n = 1;
    RECYCLERNODE* next = __atomic_load_n(&last->m_next, __ATOMIC_ACQUIRE);
    while (n < want && next) {
      last = next;
      next = __atomic_load_n(&last->m_next, __ATOMIC_ACQUIRE);
      ++n;
    }
    RECYCLERNODE* first = head.m_top;
    if (CompareExchange16(stack, head, next, head.m_tag + 1)) {
      *popped = n;
      return first;
    }
  }
}

// Pushes the node on the held stack unless it already holds max blocks: the count and the top
// change in one swap, so the bound holds however many threads put at once.
bool PushHeld(RECYCLERSTACK* stack, RECYCLERNODE* node, int32_t max) {
  RECYCLERSTACK head = Load(stack);
  do {
    if (HeldCount(head.m_tag) >= max)
      return false;
    __atomic_store_n(&node->m_next, head.m_top, __ATOMIC_RELEASE);
  } while (!CompareExchange16(stack, head, node, head.m_tag + 1));
  return true;
}

}  // namespace

CDataRecycler::CDataRecycler(int32_t nodesPerChunk, int32_t maxBlocks)
    : m_chunks{nullptr, 0}, m_held{nullptr, 0}, m_freeNodes{nullptr, 0} {
  maxBlocks       = maxBlocks < 1 ? 1 : maxBlocks;
  nodesPerChunk   = nodesPerChunk < 1 ? 1 : nodesPerChunk;
  m_maxBlocks     = maxBlocks;
  m_nodesPerChunk = nodesPerChunk > maxBlocks ? maxBlocks : nodesPerChunk;
}

CDataRecycler::~CDataRecycler() {
  Purge();
}

void CDataRecycler::Purge() {
  while (RECYCLERNODE* node = Pop(&m_held, HELD_POP - 1))
    Free(node->m_block, __FILE__, __LINE__);
  m_freeNodes = {nullptr, m_freeNodes.m_tag + 1};
  while (RECYCLERNODE* chunk = Pop(&m_chunks, 1))
    YMemFree(chunk, __FILE__, __LINE__, 0);
}

void* CDataRecycler::Alloc(size_t bytes, size_t* sizeOut, const char* tag, int line) {
  if (sizeOut)
    *sizeOut = bytes;
  return YMemAlloc(bytes, tag, line, 0);
}

void* CDataRecycler::ReAlloc(void* block, size_t bytes, size_t* sizeOut, const char* tag, int line) {
  if (sizeOut)
    *sizeOut = bytes;
  return YMemReAlloc(block, bytes, tag, line, 0);
}

void CDataRecycler::Free(void* block, const char* tag, int line) {
  YMemFree(block, tag, line, 0);
}

int CDataRecycler::Take(void** block, size_t* size) {
  RECYCLERNODE* node = Pop(&m_held, HELD_POP - 1);
  if (!node) {
    *block = nullptr;
    *size  = 0;
    return 0;
  }
  *block = __atomic_load_n(&node->m_block, __ATOMIC_ACQUIRE);
  *size  = node->m_size;
  Push(&m_freeNodes, node);
  return 1;
}

void CDataRecycler::Put(void* block, size_t size, const char* tag, int line) {
  if (HeldCount(__atomic_load_n(&m_held.m_tag, __ATOMIC_ACQUIRE)) >= m_maxBlocks) {
    Free(block, tag, line);
    return;
  }
  RECYCLERNODE* node;
  while (!(node = Pop(&m_freeNodes, 1)))
    AddChunk();
  node->m_size = size;
  __atomic_store_n(&node->m_block, block, __ATOMIC_RELEASE);
  if (PushHeld(&m_held, node, m_maxBlocks))
    return;
  Push(&m_freeNodes, node);   // others filled it meanwhile
  Free(block, tag, line);
}

// The nodes are chained newest first, so the stack ends as count single puts would leave it; when
// others filled the stack meanwhile, the newest blocks are the ones freed.
void CDataRecycler::Put(void* const* blocks, const size_t* sizes, int32_t count, const char* tag, int line) {
  int32_t room = m_maxBlocks - HeldCount(__atomic_load_n(&m_held.m_tag, __ATOMIC_ACQUIRE));
  int32_t keep = count < room ? count : room;
  if (keep < 1) {
    for (int32_t i = 0; i < count; ++i)
      Free(blocks[i], tag, line);
    return;
  }
  // Nodes for blocks 0 .. keep-1: top is the newest, bottom the oldest.
  RECYCLERNODE* top    = nullptr;
  RECYCLERNODE* bottom = nullptr;
  int32_t       have   = 0;
  while (have < keep) {
    int32_t popped;
    RECYCLERNODE* node = PopMany(&m_freeNodes, keep - have, &popped);
    if (!node) {
      AddChunk();
      continue;
    }
    // A node just popped may still be read by a pop that loaded it before: its links and block
    // are written as the single put writes them, atomically, so such a read is never torn.
    for (int32_t i = 0; i < popped; ++i, ++have) {
      RECYCLERNODE* next = __atomic_load_n(&node->m_next, __ATOMIC_ACQUIRE);
      node->m_size = sizes[have];
      __atomic_store_n(&node->m_block, blocks[have], __ATOMIC_RELEASE);
      __atomic_store_n(&node->m_next, top, __ATOMIC_RELEASE);
      if (!top)
        bottom = node;
      top  = node;
      node = next;
    }
  }
  RECYCLERSTACK head = Load(&m_held);
  for (;;) {
    int32_t space = m_maxBlocks - HeldCount(head.m_tag);
    while (keep > space && keep > 0) {   // give the newest back
      RECYCLERNODE* node = top;
      top = node->m_next;
      --keep;
      Free(node->m_block, tag, line);
      Push(&m_freeNodes, node);
    }
    if (!keep)
      break;
    __atomic_store_n(&bottom->m_next, head.m_top, __ATOMIC_RELEASE);
    if (CompareExchange16(&m_held, head, top, head.m_tag + (uintptr_t)keep))
      break;
  }
  for (int32_t i = have; i < count; ++i)
    Free(blocks[i], tag, line);
}

int32_t CDataRecycler::FreeCapacity() const {
  return m_maxBlocks - HeldCount(__atomic_load_n(&m_held.m_tag, __ATOMIC_ACQUIRE));
}

// A chunk is its own link node followed by its nodes.
void CDataRecycler::AddChunk() {
  size_t bytes = sizeof(RECYCLERNODE) * ((size_t)m_nodesPerChunk + 1);
  RECYCLERNODE* chunk = static_cast<RECYCLERNODE*>(YMemAlloc(bytes, __FILE__, RECYCLER_CHUNK_LINE, 0));
  Push(&m_chunks, chunk);
  for (int32_t i = 1; i <= m_nodesPerChunk; ++i)
    Push(&m_freeNodes, &chunk[i]);
}
