// The event handler registry: key nodes per (type, subject) in a hash table, each with a stack
// of handler tables; entries chained newest first. One lock guards it all and is never held
// while a handler runs. A dispatch keeps its position as the registration number of the last
// handler it called, so the registry may change under it.
#include "YEvt.h"

#include "YErr.h"
#include "YLock.h"
#include "YMem.h"
#include "stpl.h"

#include <new>

namespace {

// ---- data ------------------------------------------------------------------------------------
struct ENTRY {
  ENTRY*       next;
  uint32_t     id;
  uint32_t     number;       // registration number within the key node
  YEVTHANDLER  handler;
};

struct HANDLERTABLE {
  ENTRY**       chains;      // size chains, indexed by id & (size - 1)
  uint32_t      size;        // a power of two
  uint32_t      count;
  HANDLERTABLE* saved;       // the table below this one on the stack
};

struct KEYNODE {
  KEYNODE*      next;
  uint32_t      type;
  uintptr_t     subject;
  uint32_t      nextNumber;
  HANDLERTABLE* current;     // top of the stack, never null
};

struct BREAKCMD {
  TYLink<BREAKCMD> m_link;
  void*            data;
};

typedef TYList<BREAKCMD, &BREAKCMD::m_link> BREAKLIST;

struct REGISTRY {
  KEYNODE**     keys;
  uint32_t      keySize;     // a power of two
  uint32_t      keyCount;
  BREAKLIST     breaks;
};

// Registration numbers are 32 bits; a dispatch starts above all of them.
constexpr uint64_t NUMBER_ABOVE_ALL = 1ull << 32;

YLazyCritSect s_lock;
REGISTRY*     s_registry;
int           s_dispatching;   // dispatches in progress
int           s_changed;       // the registry changed since a lone dispatch last searched

typedef TYLockGuard<YLazyCritSect> LOCK;

// ---- allocation ------------------------------------------------------------------------------
template <class T>
T* AllocZeroed(size_t count) {
  return static_cast<T*>(YMemAlloc(sizeof(T) * count, __FILE__, __LINE__, YMEM_ZEROFILL));
}

void Free(void* ptr) {
  if (ptr)
    YMemFree(ptr, __FILE__, __LINE__, 0);
}

// The smallest power of two above 2n + 2: a table of n items that has to grow.
uint32_t GrownSize(uint32_t n) {
  uint32_t size = 4;
  while (size <= 2 * n + 2)
    size <<= 1;
  return size;
}

uint32_t KeyIndex(uint32_t type, uintptr_t subject, uint32_t size) {
  return (uint32_t)(((uintptr_t)type ^ subject) & (size - 1));
}

// ---- handler tables --------------------------------------------------------------------------
HANDLERTABLE* NewTable(uint32_t size) {
  HANDLERTABLE* table = AllocZeroed<HANDLERTABLE>(1);
  table->chains       = AllocZeroed<ENTRY*>(size);
  table->size         = size;
  return table;
}

void FreeTable(HANDLERTABLE* table) {
  for (uint32_t i = 0; i < table->size; ++i) {
    for (ENTRY* entry = table->chains[i]; entry;) {
      ENTRY* next = entry->next;
      Free(entry);
      entry = next;
    }
  }
  Free(table->chains);
  Free(table);
}

// Copies (or moves) the chains of src into dst, keeping the order within each chain, so that
// the entries of one id stay newest first.
void CopyChains(const HANDLERTABLE* src, HANDLERTABLE* dst, bool move) {
  ENTRY** tails = AllocZeroed<ENTRY*>(dst->size);
  for (uint32_t i = 0; i < src->size; ++i) {
    for (ENTRY* entry = src->chains[i]; entry;) {
      ENTRY* next = entry->next;
      ENTRY* item = entry;
      if (!move) {
        item  = AllocZeroed<ENTRY>(1);
        *item = *entry;
      }
      item->next     = nullptr;
      uint32_t slot  = item->id & (dst->size - 1);
      ENTRY**  at    = tails[slot] ? &tails[slot]->next : &dst->chains[slot];
      *at            = item;
      tails[slot]    = item;
      entry          = next;
    }
  }
  dst->count = src->count;
  Free(tails);
}

void GrowTable(KEYNODE* node) {
  HANDLERTABLE* old   = node->current;
  HANDLERTABLE* table = NewTable(GrownSize(old->count));
  CopyChains(old, table, true);
  table->saved  = old->saved;
  node->current = table;
  Free(old->chains);
  Free(old);
}

// ---- key nodes -------------------------------------------------------------------------------
REGISTRY* GetRegistry() {
  if (!s_registry) {
    void* mem  = AllocZeroed<REGISTRY>(1);
    s_registry = new (mem) REGISTRY;
  }
  return s_registry;
}

KEYNODE** FindKeyLink(uint32_t type, uintptr_t subject) {
  if (!s_registry || !s_registry->keys)
    return nullptr;
  KEYNODE** link = &s_registry->keys[KeyIndex(type, subject, s_registry->keySize)];
  for (; *link; link = &(*link)->next)
    if ((*link)->type == type && (*link)->subject == subject)
      return link;
  return nullptr;
}

KEYNODE* FindKey(uint32_t type, uintptr_t subject) {
  KEYNODE** link = FindKeyLink(type, subject);
  return link ? *link : nullptr;
}

void GrowKeys(REGISTRY* reg) {
  uint32_t  size = GrownSize(reg->keyCount);
  KEYNODE** keys = AllocZeroed<KEYNODE*>(size);
  for (uint32_t i = 0; i < reg->keySize; ++i) {
    for (KEYNODE* node = reg->keys[i]; node;) {
      KEYNODE* next = node->next;
      KEYNODE** at  = &keys[KeyIndex(node->type, node->subject, size)];
      node->next    = *at;
      *at           = node;
      node          = next;
    }
  }
  Free(reg->keys);
  reg->keys    = keys;
  reg->keySize = size;
}

KEYNODE* FindOrAddKey(uint32_t type, uintptr_t subject) {
  if (KEYNODE* node = FindKey(type, subject))
    return node;
  REGISTRY* reg = GetRegistry();
  if (reg->keyCount >= reg->keySize / 2)
    GrowKeys(reg);
  KEYNODE* node   = AllocZeroed<KEYNODE>(1);
  node->type      = type;
  node->subject   = subject;
  node->current   = NewTable(GrownSize(0));
  KEYNODE** at    = &reg->keys[KeyIndex(type, subject, reg->keySize)];
  node->next      = *at;
  *at             = node;
  ++reg->keyCount;
  return node;
}

void FreeKey(KEYNODE* node) {
  for (HANDLERTABLE* table = node->current; table;) {
    HANDLERTABLE* saved = table->saved;
    FreeTable(table);
    table = saved;
  }
  Free(node);
}

bool RemoveKey(uint32_t type, uintptr_t subject) {
  KEYNODE** link = FindKeyLink(type, subject);
  if (!link)
    return false;
  KEYNODE* node = *link;
  *link         = node->next;
  --s_registry->keyCount;
  FreeKey(node);
  s_changed = 1;
  return true;
}

// ---- dispatch helpers ------------------------------------------------------------------------
// The first entry of the id older than the last one called, from entry on.
ENTRY* NextOlder(ENTRY* entry, uint32_t id, uint64_t last) {
  for (; entry; entry = entry->next)
    if (entry->id == id && entry->number < last)
      return entry;
  return nullptr;
}

ENTRY* Search(uint32_t type, uintptr_t subject, uint32_t id, uint64_t last) {
  KEYNODE* node = FindKey(type, subject);
  if (!node)
    return nullptr;
  HANDLERTABLE* table = node->current;
  return NextOlder(table->chains[id & (table->size - 1)], id, last);
}

BREAKCMD* FindBreak(void* data) {
  if (!s_registry)
    return nullptr;
  for (BREAKCMD* cmd = s_registry->breaks.Head(); cmd; cmd = s_registry->breaks.Next(cmd))
    if (cmd->data == data)
      return cmd;
  return nullptr;
}

bool TakeBreak(void* data) {
  BREAKCMD* cmd = FindBreak(data);
  if (!cmd)
    return false;
  s_registry->breaks.DeleteNode(cmd);
  return true;
}

}  // namespace

// ---- registration ----------------------------------------------------------------------------
int YEvtRegisterHandler(uint32_t type, uintptr_t subject, uint32_t id, uint32_t flags,
                        YEVTHANDLER handler) {
  YPARAMCHECK(handler, "handler");
  YPARAMCHECK(!flags, "!flags");
  LOCK lock(s_lock);
  KEYNODE* node = FindOrAddKey(type, subject);
  if (node->current->count >= node->current->size / 2)
    GrowTable(node);
  HANDLERTABLE* table = node->current;
  ENTRY*        entry = AllocZeroed<ENTRY>(1);
  entry->id           = id;
  entry->number       = node->nextNumber++;
  entry->handler      = handler;
  ENTRY** chain       = &table->chains[id & (table->size - 1)];
  entry->next         = *chain;
  *chain              = entry;
  ++table->count;
  s_changed = 1;
  return 1;
}

int YEvtUnregisterHandler(uint32_t type, uintptr_t subject, uint32_t id, YEVTHANDLER handler) {
  LOCK lock(s_lock);
  KEYNODE* node = FindKey(type, subject);
  if (!node)
    return 0;
  HANDLERTABLE* table   = node->current;
  int           removed = 0;
  for (ENTRY** link = &table->chains[id & (table->size - 1)]; *link;) {
    ENTRY* entry = *link;
    if (entry->id != id || (handler && entry->handler != handler)) {
      link = &entry->next;
      continue;
    }
    *link = entry->next;
    Free(entry);
    --table->count;
    removed = 1;
  }
  if (removed)
    s_changed = 1;
  return removed;
}

int YEvtUnregisterAll(uint32_t type, uintptr_t subject) {
  LOCK lock(s_lock);
  return RemoveKey(type, subject);
}

// ---- handler-set stack -----------------------------------------------------------------------
int YEvtPushHandlers(uint32_t type, uintptr_t subject) {
  LOCK lock(s_lock);
  KEYNODE* node = FindKey(type, subject);
  if (!node)
    return 0;
  HANDLERTABLE* copy = NewTable(node->current->size);
  CopyChains(node->current, copy, false);
  copy->saved   = node->current;
  node->current = copy;
  s_changed     = 1;
  return 1;
}

int YEvtPopHandlers(uint32_t type, uintptr_t subject) {
  LOCK lock(s_lock);
  KEYNODE* node = FindKey(type, subject);
  if (!node)
    return 0;
  HANDLERTABLE* top = node->current;
  if (!top->saved)
    return RemoveKey(type, subject);
  node->current = top->saved;
  FreeTable(top);
  s_changed = 1;
  return 1;
}

// ---- dispatch --------------------------------------------------------------------------------
int YEvtDispatch(uint32_t type, uintptr_t subject, uint32_t id, void* data) {
  uint64_t last       = NUMBER_ABOVE_ALL;
  ENTRY*   remembered = nullptr;
  int      called     = 0;
  s_lock.Enter();
  ++s_dispatching;
  for (;;) {
    if (TakeBreak(data))
      break;
    ENTRY* entry;
    if (remembered && !s_changed) {
      entry = NextOlder(remembered->next, id, last);
    } else {
      entry = Search(type, subject, id, last);
      if (s_dispatching == 1)
        s_changed = 0;
    }
    if (!entry)
      break;
    last                = entry->number;
    remembered          = entry;
    YEVTHANDLER handler = entry->handler;
    s_lock.Leave();
    handler(data);
    called = 1;
    s_lock.Enter();
  }
  --s_dispatching;
  while (TakeBreak(data)) {
  }
  s_lock.Leave();
  return called;
}

int YEvtBreakHandlerChain(void* data) {
  LOCK lock(s_lock);
  // With no dispatch in progress the request has nothing to stop; kept, it would swallow the
  // first handler of some later dispatch of the same record.
  if (!s_dispatching)
    return 1;
  BREAKCMD* cmd = GetRegistry()->breaks.NewNode(STPL_LINK_BEFORE);
  cmd->data     = data;
  return 1;
}

// ---- module life -----------------------------------------------------------------------------
void YEvtDestroy() {
  LOCK lock(s_lock);
  REGISTRY* reg = s_registry;
  if (!reg)
    return;
  s_registry = nullptr;
  s_changed  = 1;
  for (uint32_t i = 0; i < reg->keySize; ++i) {
    for (KEYNODE* node = reg->keys[i]; node;) {
      KEYNODE* next = node->next;
      FreeKey(node);
      node = next;
    }
  }
  Free(reg->keys);
  reg->breaks.Clear();
  reg->~REGISTRY();
  Free(reg);
}
