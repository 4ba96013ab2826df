// Mirror handlers: registration, the queue of requests made while handlers run, the field reader
// with its snapshots and the change notifier.
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrClientInt.h"

#include "Base/CDataStore.h"
#include "YErr.h"
#include "YMem.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Type-wide lists: [level][field of the level's own section], and which of them hold handlers.
constexpr uint32_t TYPELIST_WORDS = (OBJMGR_MAX_FIELDS + 63) / 64;
struct TYPELISTS {
  MIRRORHANDLERLIST lists[NUM_CLIENT_OBJECT_TYPES][OBJMGR_MAX_FIELDS];
  uint32_t          counts[NUM_CLIENT_OBJECT_TYPES];
  uint64_t          used[NUM_CLIENT_OBJECT_TYPES][TYPELIST_WORDS];
};
TYPELISTS* s_typeLists;
uint32_t   s_serial;

TYPELISTS& TypeLists() {
  if (!s_typeLists)
    s_typeLists = new TYPELISTS();
  return *s_typeLists;
}

uint32_t BlockBytes(uint32_t typeMask) { return ClntObjMgrTotalFields(typeMask) * 4; }

// Freed registrations kept for the next ones: a crowd of objects registers and drops thousands of
// them at a time. Main thread only, as the manager is.
constexpr uint32_t       SPARE_HANDLERS_MAX = 4096;
std::vector<CMirrorHandler*> s_spareHandlers;

// Constructed without zeroing: NewHandler sets every field.
CMirrorHandler* TakeHandler() {
  if (s_spareHandlers.empty())
    return new CMirrorHandler;
  CMirrorHandler* h = s_spareHandlers.back();
  s_spareHandlers.pop_back();
  return new (h) CMirrorHandler;
}

void DropHandler(CMirrorHandler* h) {
  if (h->m_oldBytes && h->m_oldBytes != h->m_inlineBytes)
    YMemFree(h->m_oldBytes, "OMGR", 0, 0);
  if (s_spareHandlers.size() >= SPARE_HANDLERS_MAX) {
    delete h;
    return;
  }
  h->~CMirrorHandler();
  s_spareHandlers.push_back(h);
}

// Handlers made or freed so far: a walk that sorted an entry's handlers sorts them again when
// this moved.
uint32_t s_handlerEdits;

// Every handler snapshotted and walked at every field, sent or not (ObjMgrSetPlainWalk).
bool s_plainWalk;

CMirrorHandler* NewHandler(uint64_t guid, uint32_t typeMask, uint32_t offset, uint32_t count, MIRRORHANDLER proc,
                           uintptr_t param, uint32_t order, const uint8_t* current) {
  CMirrorHandler* h = TakeHandler();
  ++s_handlerEdits;
  h->m_handler  = proc;
  h->m_param    = param;
  h->m_guid     = guid;
  h->m_typeMask = typeMask;
  h->m_offset   = offset;
  h->m_field    = offset / 4;
  h->m_count    = count;
  h->m_order    = order;
  h->m_serial   = ++s_serial;
  uint32_t at   = typeMask ? ClntObjMgrSectionBase(ClntObjMgrTypeIndex(typeMask)) + offset : offset;
  h->m_first    = at / 4;
  h->m_fields   = std::max(1u, (count + at % 4 + 3) / 4);
  std::memset(h->m_inlineBytes, 0, sizeof h->m_inlineBytes);
  h->m_oldBytes = !count                           ? nullptr
                : count <= sizeof h->m_inlineBytes ? h->m_inlineBytes
                                                   : (uint8_t*)YMemAlloc(count, "OMGR", 0, 0);
  if (count)
    current ? memcpy(h->m_oldBytes, current, count) : memset(h->m_oldBytes, 0, count);
  return h;
}

// Leaves the walk that runs, so that no pending entry outlives its handler.
void FreeHandler(CMirrorHandler* h) {
  if (std::vector<OBJPENDING>* pending = s_curMgr ? s_curMgr->m_pending : nullptr)
    std::erase_if(*pending, [h](const OBJPENDING& p) { return p.handler == h; });
  h->m_fieldLink.Unlink();
  if (h->m_typeMask && s_typeLists) {
    uint32_t level = ClntObjMgrTypeIndex(h->m_typeMask);
    if (!s_typeLists->lists[level][h->m_field].Head())
      s_typeLists->used[level][h->m_field / 64] &= ~(1ull << (h->m_field % 64));
  }
  ++s_handlerEdits;
  DropHandler(h);
}

bool Deferred(const OBJHANDLERREQUEST& request) {
  if (!s_curMgr->m_callingMirrorHandlers)
    return false;
  OBJHANDLERREQUEST* queued = new OBJHANDLERREQUEST(request);
  s_curMgr->m_requests.Link(queued);
  return true;
}

// Handlers registered so far (of any kind).
uint32_t s_handlerAdds;

void AddObjectHandler(uint32_t offset, uint32_t count, uint64_t guid, MIRRORHANDLER handler, uintptr_t param,
                      uint32_t order) {
  C_OBJECTHASH* entry = ClntObjMgrFindHashEntry(guid);
  if (!entry)
    return;
  uint32_t section = ClntObjMgrFieldSection(offset, entry->m_typeMask);
  YPARAMCHECK(section < NUM_CLIENT_OBJECT_TYPES, "section < NUM_CLIENT_OBJECT_TYPES");
  YPARAMCHECK((uint64_t)offset + count <= BlockBytes(entry->m_typeMask), "offset + count <= block bytes");
  const uint8_t* current = reinterpret_cast<const uint8_t*>(entry->m_fields) + offset;
  entry->m_handlers.Link(NewHandler(guid, 0, offset, count, handler, param, order, current));
  ++entry->m_handlerCount;
  ++s_handlerAdds;
}

void RemoveObjectHandler(uint32_t offset, MIRRORHANDLER handler, uint64_t guid, uintptr_t param) {
  C_OBJECTHASH* entry = ClntObjMgrFindHashEntry(guid);
  if (!entry)
    return;
  for (CMirrorHandler* h = entry->m_handlers.Head(); h; h = entry->m_handlers.Next(h)) {
    if (h->m_field == offset / 4 && h->m_handler == handler && h->m_param == param) {
      FreeHandler(h);
      --entry->m_handlerCount;
      return;
    }
  }
}

void AddTypeHandler(uint32_t typeMask, uint32_t offset, uint32_t count, MIRRORHANDLER handler, uintptr_t param,
                    uint32_t order) {
  uint32_t level = ClntObjMgrTypeIndex(typeMask);
  YPARAMCHECK((uint64_t)ClntObjMgrSectionBase(level) + offset + count <= BlockBytes(typeMask),
              "offset + count <= block bytes");
  TypeLists().lists[level][offset / 4].Link(NewHandler(0, typeMask, offset, count, handler, param, order, nullptr));
  TypeLists().used[level][offset / 4 / 64] |= 1ull << (offset / 4 % 64);
  ++TypeLists().counts[level];
  ++s_handlerAdds;
}

void RemoveTypeHandler(uint32_t typeMask, uint32_t offset, MIRRORHANDLER handler) {
  uint32_t level = ClntObjMgrTypeIndex(typeMask);
  if (offset / 4 >= OBJMGR_MAX_FIELDS)
    return;
  MIRRORHANDLERLIST& list = TypeLists().lists[level][offset / 4];
  for (CMirrorHandler* h = list.Head(); h; h = list.Next(h)) {
    if (h->m_handler == handler && h->m_param == 0) {
      FreeHandler(h);
      --TypeLists().counts[level];
      return;
    }
  }
}

}  // namespace

// ---- registration ------------------------------------------------------------------------------------
MIRRORHANDLERLIST& ObjMgrTypeList(uint32_t level, uint32_t field) { return TypeLists().lists[level][field]; }
uint32_t ObjMgrTypeHandlerCount(uint32_t level) {
  return s_typeLists && level < NUM_CLIENT_OBJECT_TYPES ? s_typeLists->counts[level] : 0;
}

void ClntObjMgrAddMirrorHandler(uint32_t offset, uint32_t count, uint64_t guid, MIRRORHANDLER handler,
                                uintptr_t param, uint32_t order) {
  if (!s_curMgr || Deferred({{}, guid, 0, offset, count, handler, param, order, 1}))
    return;
  AddObjectHandler(offset, count, guid, handler, param, order);
}

void ClntObjMgrRemoveMirrorHandler(uint32_t offset, MIRRORHANDLER handler, uint64_t guid, uintptr_t param) {
  if (!s_curMgr || Deferred({{}, guid, 0, offset, 0, handler, param, 0, 0}))
    return;
  RemoveObjectHandler(offset, handler, guid, param);
}

void ClntObjMgrAddTypeMirrorHandler(uint32_t typeMask, uint32_t offset, uint32_t count, MIRRORHANDLER handler,
                                    uintptr_t param, uint32_t order) {
  if (s_curMgr && Deferred({{}, 0, typeMask, offset, count, handler, param, order, 1}))
    return;
  AddTypeHandler(typeMask, offset, count, handler, param, order);
}

void ClntObjMgrRemoveTypeMirrorHandler(uint32_t typeMask, uint32_t offset, MIRRORHANDLER handler) {
  if (s_curMgr && Deferred({{}, 0, typeMask, offset, 0, handler, 0, 0, 0}))
    return;
  RemoveTypeHandler(typeMask, offset, handler);
}

void ClntObjMgrReplayHandlerRequests() {
  ClntObjMgr* mgr = s_curMgr;
  if (!mgr)
    return;
  YPARAMCHECK(!mgr->m_callingMirrorHandlers, "!s_curMgr->m_callingMirrorHandlers");
  while (OBJHANDLERREQUEST* r = mgr->m_requests.Head()) {
    mgr->m_requests.Unlink(r);
    if (r->m_typeMask && r->m_add)
      AddTypeHandler(r->m_typeMask, r->m_offset, r->m_count, r->m_handler, r->m_param, r->m_order);
    else if (r->m_typeMask)
      RemoveTypeHandler(r->m_typeMask, r->m_offset, r->m_handler);
    else if (r->m_add)
      AddObjectHandler(r->m_offset, r->m_count, r->m_guid, r->m_handler, r->m_param, r->m_order);
    else
      RemoveObjectHandler(r->m_offset, r->m_handler, r->m_guid, r->m_param);
    delete r;
  }
}

bool ObjMgrRemovalQueued(const CMirrorHandler* h) {
  const OBJREQUESTLIST& queue = s_curMgr->m_requests;
  for (OBJHANDLERREQUEST* r = queue.Head(); r; r = queue.Next(r)) {
    if (r->m_add || r->m_handler != h->m_handler || r->m_offset / 4 != h->m_field)
      continue;
    if (h->m_typeMask ? r->m_typeMask && ClntObjMgrTypeIndex(r->m_typeMask) == ClntObjMgrTypeIndex(h->m_typeMask)
                      : !r->m_typeMask && r->m_guid == h->m_guid && r->m_param == h->m_param)
      return true;
  }
  return false;
}

void ObjMgrFreeEntryHandlers(C_OBJECTHASH* entry) {
  while (CMirrorHandler* h = entry->m_handlers.Head())
    FreeHandler(h);
  entry->m_handlerCount = 0;
}

void ObjMgrFreeTypeHandlers() {
  for (CMirrorHandler* h : s_spareHandlers)
    ::operator delete(h);
  s_spareHandlers.clear();
  s_spareHandlers.shrink_to_fit();
  if (!s_typeLists)
    return;
  for (uint32_t level = 0; level < NUM_CLIENT_OBJECT_TYPES; ++level) {
    for (MIRRORHANDLERLIST& list : s_typeLists->lists[level])
      while (CMirrorHandler* h = list.Head())
        FreeHandler(h);
    s_typeLists->counts[level] = 0;
  }
}

void ObjMgrSetPlainWalk(bool on) { s_plainWalk = on; }

void ObjMgrFreeRequests() {
  while (OBJHANDLERREQUEST* r = s_curMgr->m_requests.Head()) {
    s_curMgr->m_requests.Unlink(r);
    delete r;
  }
}

// ---- the walk --------------------------------------------------------------------------------------------
namespace {

// A vector whose storage is kept for the next walk: a walk runs for every object of a message,
// and may run inside another one (a handler's own update), so each takes a spare of its own.
template <class T>
class CReusedVector {
public:
  CReusedVector() {
    std::vector<std::vector<T>>& spares = Spares();
    if (!spares.empty()) {
      m_items.swap(spares.back());
      spares.pop_back();
    }
  }
  ~CReusedVector() {
    m_items.clear();
    std::vector<std::vector<T>>& spares = Spares();
    if (spares.size() < SPARES)
      spares.push_back(std::move(m_items));
  }
  CReusedVector(const CReusedVector&)            = delete;
  CReusedVector& operator=(const CReusedVector&) = delete;
  std::vector<T>& operator*() { return m_items; }

private:
  static constexpr size_t SPARES = 8;
  static std::vector<std::vector<T>>& Spares() {
    static std::vector<std::vector<T>> s_spares;
    return s_spares;
  }
  std::vector<T> m_items;
};

// Set bits of a word without the library call that a build for every x86-64 makes of popcount.
inline uint32_t Bits(uint32_t v) {
  v = v - ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// The mask words of values data. More than OBJMGR_MAX_MASK_WORDS: the words and one value per
// set bit are consumed and the data refused.
bool ReadMask(CDataStore* msg, uint32_t* words, uint32_t* count, const char** reason) {
  uint8_t m = 0;
  msg->Get(m);
  uint32_t left = msg->IsValid() ? msg->Size() - msg->Tell() : 0;
  if (!msg->IsValid() || (uint32_t)m * 4 > left) {
    msg->Seek(msg->Size() + 1);
    *reason = "truncated mask";
    return false;
  }
  *count = m;
  if (m <= OBJMGR_MAX_MASK_WORDS) {
    msg->GetArray(words, m);
    return true;
  }
  uint64_t bits = 0;
  for (uint32_t w = 0; w < m; ++w) {
    uint32_t word = 0;
    msg->Get(word);
    bits += Bits(word);
  }
  uint64_t end = msg->Tell() + bits * 4;
  msg->Seek(end > msg->Size() ? msg->Size() + 1 : (uint32_t)end);
  *reason = "too many mask words";
  return false;
}

inline uint32_t Bits64(uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  return (uint32_t)((((v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full) * 0x0101010101010101ull) >> 56);
}

// Set bits of the mask, two words at a time.
uint32_t CountBits(const uint32_t* words, uint32_t count) {
  uint32_t bits = 0, w = 0;
  for (; w + 1 < count; w += 2)
    bits += Bits64((uint64_t)words[w + 1] << 32 | words[w]);
  if (w < count)
    bits += Bits(words[w]);
  return bits;
}

bool BitSet(const uint32_t* words, uint32_t count, uint32_t field) {
  return field / 32 < count && (words[field / 32] >> (field % 32) & 1);
}

// Values the store must still hold for the set bits.
bool ValuesPresent(CDataStore* msg, const uint32_t* words, uint32_t count, const char** reason) {
  uint64_t need = (uint64_t)CountBits(words, count) * 4;
  if (msg->IsValid() && need <= msg->Size() - msg->Tell())
    return true;
  msg->Seek(msg->Size() + 1);
  *reason = "truncated values";
  return false;
}

// The value of each set bit, in ascending field order, into its field; bits from total on are
// dropped with their values.
void CopySentFields(const uint32_t* words, uint32_t count, const uint8_t* value, uint32_t* fields, uint32_t total) {
  // The words wholly inside the type's fields need no test per bit.
  uint32_t whole = total / 32 < count ? total / 32 : count;
  for (uint32_t w = 0; w < whole; ++w)
    for (uint32_t bits = words[w]; bits; bits &= bits - 1, value += 4)
      memcpy(&fields[w * 32 + (uint32_t)std::countr_zero(bits)], value, 4);
  for (uint32_t w = whole; w < count; ++w)
    for (uint32_t bits = words[w]; bits; bits &= bits - 1, value += 4) {
      uint32_t field = w * 32 + (uint32_t)std::countr_zero(bits);
      if (field >= total)
        return;
      memcpy(&fields[field], value, 4);
    }
}

// Mask and values of values data, consumed at once and read in place: the mask words are
// copied, *values points at the value of the first set bit.
bool ReadValuesData(CDataStore* msg, uint32_t* words, uint32_t* count, const uint8_t** values, const char** reason) {
  uint32_t          at     = msg->Tell();
  uint32_t          left   = msg->IsValid() ? msg->Size() - at : 0;
  OBJUPDATECONTEXT* update = s_curMgr ? s_curMgr->m_update : nullptr;
  const uint8_t*    p      = nullptr;
  if (update && update->msg == msg && msg->IsValid()) {
    p = update->inPlace + at;
  } else {
    void* rest = nullptr;
    msg->GetDataInSitu(rest, left);
    p = static_cast<const uint8_t*>(rest);
  }
  uint32_t       m = p && left ? p[0] : 0;
  if (!p || !left || m > OBJMGR_MAX_MASK_WORDS || m * 4 > left - 1) {
    // Short data, or too many words: the reader of the store reports it.
    msg->Seek(at);
    return ReadMask(msg, words, count, reason) && ValuesPresent(msg, words, *count, reason);
  }
  // A few words: a loop, not a string copy, counting as it goes two words at a time from the
  // message bytes (a count that read two words just stored as one would wait for both stores).
  uint32_t sent = 0, w = 0;
  for (; w + 1 < m; w += 2) {
    uint64_t pair;
    memcpy(&pair, p + 1 + 4 * w, 8);
    memcpy(&words[w], &pair, 8);
    sent += Bits64(pair);
  }
  if (w < m) {
    memcpy(&words[w], p + 1 + 4 * w, 4);
    sent += Bits(words[w]);
  }
  *count          = m;
  uint32_t bytes  = 1 + m * 4;
  uint32_t vBytes = sent * 4;
  if (vBytes > left - bytes) {
    msg->Seek(msg->Size() + 1);
    *reason = "truncated values";
    return false;
  }
  *values = p + bytes;
  msg->Seek(at + bytes + vBytes);
  return true;
}


bool HasHandlers(const C_OBJECTHASH* entry) {
  if (entry->m_handlerCount)
    return true;
  if (!s_typeLists)
    return false;
  // The levels of each type's chain, by type id.
  static const uint8_t s_chains[NUM_CLIENT_OBJECT_TYPES][3] = {
    {0, 8, 8}, {0, 1, 8}, {0, 1, 2}, {0, 3, 8}, {0, 3, 4}, {0, 5, 8}, {0, 6, 8}, {0, 7, 8}};
  for (uint8_t level : s_chains[entry->m_typeId])
    if (level < NUM_CLIENT_OBJECT_TYPES && s_typeLists->counts[level])
      return true;
  return false;
}

uint8_t* WatchedBytes(const C_OBJECTHASH* entry, const CMirrorHandler* h) {
  uint8_t* block = reinterpret_cast<uint8_t*>(entry->m_fields);
  if (!h->m_typeMask)
    return block + h->m_offset;
  return block + ClntObjMgrSectionBase(ClntObjMgrTypeIndex(h->m_typeMask)) + h->m_offset;
}

// Whether the data sends one of the fields that h's bytes lie in: the notifier calls h only at
// such a field, so only then is its snapshot of the block read.
inline bool SendsFields(const uint32_t* words, uint32_t count, uint32_t first, uint32_t fields) {
  if (s_plainWalk)
    return true;
  uint32_t field = first;
  uint32_t end   = field + fields;
  if (fields == 1)
    return field / 32 < count && (words[field / 32] >> (field % 32) & 1);
  while (field < end && field / 32 < count) {
    uint32_t shift = field % 32;
    uint32_t span  = std::min(end - field, 32 - shift);
    uint32_t bits  = words[field / 32] >> shift;
    if (span < 32)
      bits &= (1u << span) - 1;
    if (bits)
      return true;
    field += span;
  }
  return false;
}

inline bool Sends(const uint32_t* words, uint32_t count, const CMirrorHandler* h) {
  return SendsFields(words, count, h->m_first, h->m_fields);
}

// The entry's own handlers as spans, rebuilt when a handler was made or freed since.
const std::vector<OBJHANDLERSPAN>& Spans(C_OBJECTHASH* entry) {
  if (!entry->m_spansBuilt || entry->m_spanEdits != s_handlerEdits) {
    entry->m_spans.clear();
    for (CMirrorHandler* h = entry->m_handlers.Head(); h; h = entry->m_handlers.Next(h))
      entry->m_spans.push_back({h->m_first, h->m_fields, h});
    entry->m_spanEdits  = s_handlerEdits;
    entry->m_spansBuilt = true;
  }
  return entry->m_spans;
}

void Advance(std::vector<OBJPENDING>& pending) {
  for (OBJPENDING& p : pending)
    --p.countdown;
  std::erase_if(pending, [](const OBJPENDING& p) { return p.countdown == 0; });
}

void Register(std::vector<OBJPENDING>& pending, CMirrorHandler* h) {
  std::erase_if(pending, [h](const OBJPENDING& p) { return p.handler == h; });
  OBJPENDING p{h, (h->m_count + h->m_offset % 4 + 3) / 4};
  if (h->m_order == 1)
    pending.insert(pending.begin(), p);
  else
    pending.push_back(p);
}

// An entry's own handlers whose bytes the data sends, in field order (list order within a
// field), for a walk over the fields in ascending order: one pass over the list instead of one
// per field. Sorted again from the walk's field when a handler was made or freed since.
class CEntryHandlers {
public:
  CEntryHandlers(C_OBJECTHASH* entry, const uint32_t* words, uint32_t count)
      : m_entry(entry), m_words(words), m_count(count) {}

  template <class FN>
  void At(uint32_t field, FN fn) {
    if (!m_entry->m_handlerCount)
      return;
    if (!m_built || m_edits != s_handlerEdits)
      Build(field);
    while (m_next < m_sorted.size() && m_sorted[m_next]->m_field < field)
      ++m_next;
    while (m_next < m_sorted.size() && m_sorted[m_next]->m_field == field)
      fn(m_sorted[m_next++]);
  }

  // The field of the next handler At has not given yet; UINT32_MAX when none is left.
  uint32_t NextField() const {
    return m_built && m_next < m_sorted.size() ? m_sorted[m_next]->m_field : UINT32_MAX;
  }

private:
  void Build(uint32_t from) {
    m_sorted.clear();
    // An entry's own handler starts in the field it is registered at.
    for (const OBJHANDLERSPAN& span : Spans(m_entry))
      if (span.first >= from && SendsFields(m_words, m_count, span.first, span.fields))
        m_sorted.push_back(span.handler);
    auto byField = [](const CMirrorHandler* a, const CMirrorHandler* b) { return a->m_field < b->m_field; };
    if (!std::is_sorted(m_sorted.begin(), m_sorted.end(), byField))
      std::stable_sort(m_sorted.begin(), m_sorted.end(), byField);
    m_next  = 0;
    m_edits = s_handlerEdits;
    m_built = true;
  }

  C_OBJECTHASH*                m_entry;
  const uint32_t*              m_words;
  uint32_t                     m_count;
  CReusedVector<CMirrorHandler*> m_sortedStore;
  std::vector<CMirrorHandler*>&  m_sorted = *m_sortedStore;
  size_t                       m_next  = 0;
  uint32_t                     m_edits = 0;
  bool                         m_built = false;
};

// The first field from on, within the walk's section, whose type-wide list holds handlers; the
// section's end when none does. The plain walk visits every field of a section with handlers.
uint32_t NextTypeField(const CFieldWalk& walk, uint32_t from) {
  if (walk.m_levelEnd <= from || !ObjMgrTypeHandlerCount(walk.m_level))
    return walk.m_levelEnd > from ? walk.m_levelEnd : from;
  if (s_plainWalk)
    return from;
  const uint64_t* used = s_typeLists->used[walk.m_level];
  uint32_t        end  = walk.m_levelEnd - walk.m_sectionStart;
  for (uint32_t i = from - walk.m_sectionStart; i < end;) {
    uint64_t bits = used[i / 64] >> (i % 64);
    if (bits)
      return std::min(walk.m_sectionStart + i + (uint32_t)std::countr_zero(bits), walk.m_levelEnd);
    i = (i / 64 + 1) * 64;
  }
  return walk.m_levelEnd;
}

// Calls fn for every handler registered at field (type-wide list first, then the entry's own).
template <class FN>
void HandlersAt(CEntryHandlers& own, const CFieldWalk& walk, uint32_t field, FN fn) {
  if (ObjMgrTypeHandlerCount(walk.m_level)) {
    MIRRORHANDLERLIST& list = ObjMgrTypeList(walk.m_level, field - walk.m_sectionStart);
    for (CMirrorHandler* h = list.Head(); h; h = list.Next(h))
      fn(h);
  }
  own.At(field, fn);
}

void Snapshot(const C_OBJECTHASH* entry, CMirrorHandler* h) {
  const uint8_t* watched = WatchedBytes(entry, h);
  if (!h->m_typeMask)
    memcpy(h->m_oldBytes, watched, h->m_count);
  OBJUPDATECONTEXT* update = s_curMgr->m_update;
  if (!update)
    return;
  if (!update->snapshots.empty() && update->snapshots.back().block > update->block)
    update->ordered = false;
  update->snapshots.push_back({update->block, h->m_serial, (uint32_t)update->bytes.size()});
  update->bytes.insert(update->bytes.end(), watched, watched + h->m_count);
}

// The first snapshot of h taken in the current block. The first pass takes them block by block,
// so the block's run is found by halves rather than by a walk over the whole message's.
const uint8_t* OldBytes(const CMirrorHandler* h) {
  OBJUPDATECONTEXT* update = s_curMgr->m_update;
  if (!update)
    return h->m_oldBytes;
  const std::vector<OBJSNAPSHOT>& all = update->snapshots;
  auto                            it  = all.begin();
  if (update->ordered) {
    // Every handler of a block asks for the same run: it is searched once.
    if (update->runBlock != update->block || update->runCount != all.size()) {
      update->runStart = (size_t)(std::lower_bound(all.begin(), all.end(), update->block,
                                                   [](const OBJSNAPSHOT& s, uint32_t block) { return s.block < block; }) -
                                  all.begin());
      update->runBlock = update->block;
      update->runCount = all.size();
    }
    it = all.begin() + (ptrdiff_t)update->runStart;
  }
  for (; it != all.end(); ++it) {
    if (update->ordered && it->block != update->block)
      break;
    if (it->block == update->block && it->serial == h->m_serial)
      return update->bytes.data() + it->at;
  }
  return h->m_oldBytes;
}

// Restores the words the client owns: the GUID and the class's mask. False when the data
// had sent other values.
bool RestoreOwnWords(C_OBJECTHASH* entry) {
  uint64_t guid  = entry->GUID();
  bool     clean = entry->m_fields[0] == (uint32_t)guid && entry->m_fields[1] == (uint32_t)(guid >> 32) &&
               entry->m_fields[2] == entry->m_typeMask;
  entry->m_fields[0] = (uint32_t)guid;
  entry->m_fields[1] = (uint32_t)(guid >> 32);
  entry->m_fields[2] = entry->m_typeMask;
  return clean;
}

}  // namespace

bool ObjMgrSkipValues(CDataStore* msg, const char** reason) {
  uint32_t       words[OBJMGR_MAX_MASK_WORDS], count = 0;
  const uint8_t* values = nullptr;
  return ReadValuesData(msg, words, &count, &values, reason);
}

bool ClntObjMgrReadValues(C_OBJECTHASH* entry, CDataStore* msg, int creating, int zeroMissing, const char** reason) {
  // The whole data is present before a field is written; it is read in place.
  uint32_t       words[OBJMGR_MAX_MASK_WORDS], count = 0;
  const uint8_t* value = nullptr;
  bool           fast = creating || !HasHandlers(entry);
  if (!ReadValuesData(msg, words, &count, &value, reason))
    return false;
  uint32_t  total  = ClntObjMgrTotalFields(entry->m_typeMask);
  uint32_t* fields = entry->m_fields;
  if (fast) {
    // Nothing to snapshot: only the fields sent are written. The values of bits past the
    // type's fields come last and are dropped.
    if (zeroMissing)
      memset(fields, 0, total * 4);
    CopySentFields(words, count, value, fields, total);
  } else {
    // A handler's bytes start in the field it is registered at, so snapshots taken before any
    // field is written hold what a field-by-field walk would have seen. Only handlers whose
    // bytes the data sends are called for this block; zeroing the fields it leaves out changes
    // every handler's bytes, so then each keeps its copy of them.
    auto take = [&](CMirrorHandler* h) {
      if (zeroMissing || Sends(words, count, h))
        Snapshot(entry, h);
    };
    CFieldWalk walk(entry->m_typeMask);
    for (uint32_t field = 0; field < total;) {
      walk.Advance(field);
      if (walk.m_level == TYPE_LEVEL_NONE)
        break;
      field = NextTypeField(walk, field);
      if (field >= walk.m_levelEnd)
        continue;
      MIRRORHANDLERLIST& list = ObjMgrTypeList(walk.m_level, field - walk.m_sectionStart);
      for (CMirrorHandler* h = list.Head(); h; h = list.Next(h))
        take(h);
      ++field;
    }
    for (const OBJHANDLERSPAN& span : Spans(entry))
      if (zeroMissing || SendsFields(words, count, span.first, span.fields))
        Snapshot(entry, span.handler);
    if (zeroMissing)
      memset(fields, 0, total * 4);
    CopySentFields(words, count, value, fields, total);
  }
  if (!RestoreOwnWords(entry) && !creating) {
    *reason = "rewrite of the GUID or type";
    return false;
  }
  return true;
}

bool     ObjMgrEntryHasHandlers(const C_OBJECTHASH* entry) { return HasHandlers(entry); }
uint32_t ObjMgrHandlerAdds() { return s_handlerAdds; }

bool ObjMgrNotifyEntry(C_OBJECTHASH* entry, CDataStore* msg, int compare, const char** reason) {
  if (!HasHandlers(entry))
    return ObjMgrSkipValues(msg, reason);
  uint32_t words[OBJMGR_MAX_MASK_WORDS], count = 0;
  if (!ReadMask(msg, words, &count, reason) || !ValuesPresent(msg, words, count, reason))
    return false;
  uint32_t total = ClntObjMgrTotalFields(entry->m_typeMask);
  ClntObjMgr*              mgr = s_curMgr;
  CReusedVector<OBJPENDING> pendingStore;
  std::vector<OBJPENDING>&  pending = *pendingStore;
  std::vector<OBJPENDING>* savedPending = mgr->m_pending;
  mgr->m_pending                        = &pending;
  CFieldWalk     walk(entry->m_typeMask);
  CEntryHandlers own(entry, words, count);
  uint64_t       guid = entry->GUID();
  // A handler none of whose fields is sent is never run: it is left out of the pending list,
  // where it would change neither the others' order nor their calls.
  auto pend = [&](CMirrorHandler* h) {
    if (!h->m_typeMask || Sends(words, count, h))
      Register(pending, h);
  };
  uint32_t valuesAt = msg->Tell();
  for (uint32_t field = 0; field < total;) {
    walk.Advance(field);
    if (!pending.empty())
      Advance(pending);
    HandlersAt(own, walk, field, pend);
    if (pending.empty() && !s_plainWalk) {
      // Nothing runs before the next field where a handler starts.
      field = std::min({own.NextField(), NextTypeField(walk, field + 1), total});
      continue;
    }
    if (!BitSet(words, count, field++))
      continue;
    uint32_t sectionBase = ClntObjMgrSectionBase(walk.m_level);
    mgr->m_callingMirrorHandlers = 1;
    // A copy: a handler's queued removal must not change the list being walked.
    CReusedVector<OBJPENDING> runStore;
    std::vector<OBJPENDING>&  run = *runStore;
    run.assign(pending.begin(), pending.end());
    for (const OBJPENDING& p : run) {
      CMirrorHandler* h       = p.handler;
      auto            it      = std::find_if(pending.begin(), pending.end(),
                                             [h](const OBJPENDING& q) { return q.handler == h; });
      if (it == pending.end())
        continue;
      const uint8_t* watched = WatchedBytes(entry, h);
      const uint8_t* old     = OldBytes(h);
      bool           same    = !memcmp(watched, old, h->m_count);
      if (compare)
        it->countdown = 1;
      if (ObjMgrRemovalQueued(h))
        continue;
      if (compare ? same : h->m_count < 4 && same) {
        it->countdown = 1;
        continue;
      }
      uint32_t offset = (uint32_t)(watched - reinterpret_cast<uint8_t*>(entry->m_fields)) - sectionBase;
      it->countdown   = 1;
      h->m_handler(offset, h->m_count, guid, old, h->m_param);
    }
    mgr->m_callingMirrorHandlers = 0;
    ClntObjMgrReplayHandlerRequests();
  }
  mgr->m_pending = savedPending;
  // The values are dropped: the handlers read the fields the first pass wrote.
  msg->Seek(valuesAt + CountBits(words, count) * 4);
  return true;
}
