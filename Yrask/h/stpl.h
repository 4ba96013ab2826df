// stpl: the library's container templates. Intrusive doubly linked lists (TYList, TYExplicitList
// on the link record TYLink), arrays (TYFixedArray, TYGrowableArray) and hash tables of objects
// derived from TYHashObject (TYHashTable, TYHashObjectChunk) with their key classes.
//
// - Lists never allocate to link or unlink; an element carries one TYLink per list it can be in.
// - Storage of arrays and nodes is tagged with the element's run-time type name and line -2.
// - Nothing locks: a container shared between threads is guarded by its owner.
// - Nothing throws: broken preconditions are assertions and parameter checks; a bad array
//   index is the recoverable index report, after which a zeroed dummy element is yielded.
// - Link, list and array words are pointer-sized. A positive TYLink::m_next is the address of the
//   next element; zero or below is the complement of the list's end link (user-space addresses
//   are positive as signed numbers).
#pragma once

#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <sanitizer/asan_interface.h>
#include <type_traits>
#include <typeinfo>

// ---- constants -------------------------------------------------------------------------------
constexpr intptr_t STPL_LINKOFFSET_UNSET = 0xDDDDDDDD;   // explicit list before SetLinkOffset

// Link types of Link, NewNode and Splice (NewNode also takes 0: not linked).
constexpr int      STPL_LINK_NONE   = 0;
constexpr int      STPL_LINK_AFTER  = 1;   // after the relative element; null: at the head
constexpr int      STPL_LINK_BEFORE = 2;   // before the relative element; null: at the tail

constexpr int32_t  STPL_HASH_FIRSTSLOTS  = 4;
constexpr int32_t  STPL_HASH_MAXSLOTS    = 8192;
constexpr uint32_t STPL_HASH_FULLNESS    = 13;    // doubling once the counter passes this
constexpr uint32_t STPL_HASH_FIRSTCHUNK  = 16;    // elements in a chunk table's first chunk
constexpr uint32_t STPL_HASH_FIRSTPOOL   = 8;     // elements in a plain table's first chunk
constexpr uint32_t STPL_HASH_POOLBYTES   = 32768; // largest chunk of a plain table (an allocator small block)

// A link type other than the ones allowed: a fatal parameter report.
#define STPL_INVALIDCASE(name, value)                                                             \
  do {                                                                                            \
    YErrSetFatalLocation(__FILE__, __LINE__);                                                     \
    YErrFatal("Invalid case: %s=%u", (name), (unsigned)(value));                                  \
  } while (0)

// ---- TYLink: the link record embedded in an element -------------------------------------------
template <class T>
class TYLink {
public:
                    TYLink()                         : m_prev(nullptr), m_next(0) {}
                    TYLink(const TYLink&)            : m_prev(nullptr), m_next(0) {}   // membership is not copied
  TYLink&           operator=(const TYLink&)         { return *this; }
                    ~TYLink()                        { Unlink(); }

  bool              IsLinked() const                 { return m_prev != nullptr; }
  T*                Next() const                     { return m_next > 0 ? reinterpret_cast<T*>(m_next) : nullptr; }
  // The link that m_next leads to; a negative offset is derived from this (linked) link.
  TYLink*           NextLink(intptr_t linkoffset) const;
  void              Unlink(intptr_t linkoffset = -1);

  TYLink*           m_prev;       // previous link record (the end link for the first element)
  intptr_t          m_next;       // > 0: next element; otherwise ~(address of the end link)
};

// ---- TYExplicitList: a list through a link member given at run time ----------------------------
template <class T>
class TYExplicitList {
public:
                    TYExplicitList();
                    TYExplicitList(const TYExplicitList& other);   // an empty list, same offset
  TYExplicitList&   operator=(const TYExplicitList&) = delete;
                    ~TYExplicitList();

  void              SetLinkOffset(intptr_t linkoffset);
  intptr_t          LinkOffset() const               { return m_linkoffset; }
  TYLink<T>*        GetLink(const T* element) const;
  bool              IsEmpty() const                  { return m_endLink.m_next <= 0; }
  T*                Head() const                     { return m_endLink.Next(); }
  T*                Tail() const;
  T*                Next(const T* element) const     { return GetLink(element)->Next(); }
  T*                Prev(const T* element) const;

  void              Link(T* element, int linktype = STPL_LINK_BEFORE, T* relative = nullptr);
  void              Unlink(T* element)               { GetLink(element)->Unlink(m_linkoffset); }
  void              UnlinkAll();
  // Empties the list without touching its elements: the caller resets their links itself.
  void              Forget()                         { InitEnd(); }
  // Links at the tail an element whose link holds nothing to keep: it is overwritten, not
  // unlinked first (an element of a list that was forgotten, or of none).
  void              LinkTailOver(T* element);
  T*                NewNode(int linktype, uint32_t extrabytes = 0, uint32_t allocflags = 0);
  T*                DeleteNode(T* element);
  void              Clear();
  void              Splice(TYExplicitList* list, int linktype = STPL_LINK_BEFORE, T* relative = nullptr);

protected:
  void              InitEnd();
  T*                ElementOf(const TYLink<T>* link) const;

  intptr_t          m_linkoffset;   // byte offset of the TYLink inside the element
  TYLink<T>         m_endLink;      // closes the ring
};

// ---- TYList: a list through a link member fixed by the element type ----------------------------
template <class T, TYLink<T> T::*LINK>
class TYList : public TYExplicitList<T> {
public:
                    TYList();
                    TYList(const TYList& other)      : TYExplicitList<T>(other) {}
  TYList&           operator=(const TYList&) = delete;

private:
  using TYExplicitList<T>::SetLinkOffset;
};

// ---- TYFixedArray: an array sized exactly to its count ------------------------------------------
template <class T>
class TYFixedArray {
public:
                    TYFixedArray()                   : m_alloc(0), m_count(0), m_data(nullptr) {}
                    TYFixedArray(const TYFixedArray& other);
  TYFixedArray&     operator=(const TYFixedArray& other);
  virtual           ~TYFixedArray();

  virtual const char* GetAllocName() const          { return typeid(T).name(); }
  virtual int       GetAllocLine() const             { return YERR_KIND_TYPE; }

  uint32_t          Count() const                    { return (uint32_t)m_count; }
  uint32_t          Allocated() const                { return (uint32_t)m_alloc; }
  T*                Data() const                     { return m_data; }
  T&                operator[](uint32_t index);
  const T&          operator[](uint32_t index) const;
  int               CheckIndex(uint32_t index) const;   // 1 in range; otherwise reported, 0
  void              SetCount(uint32_t count);
  // Plain elements only: the count without constructing new elements, for a caller that writes
  // every element's bytes at once (a copy would otherwise write each element twice).
  void              SetCountUninitialized(uint32_t count);
  void              Set(uint32_t count, const T* data);
  void              ReallocData(uint32_t count);
  void              ReallocMove(uint32_t count);
  void              Clear();                          // destroys every element, frees the storage

protected:
  static constexpr bool s_plain = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;
  void              Construct(uintptr_t from, uintptr_t to);
  void              Destroy(uintptr_t from, uintptr_t to);
  static T&         IndexDummy();

  uintptr_t         m_alloc;        // elements the storage holds
  uintptr_t         m_count;        // elements in use
  T*                m_data;         // null while nothing is allocated
};

// A fixed array tagged with a four-character code and a number; the same as TYFixedArray.
template <class T, uint32_t FOURCC, int NUMBER>
class TYFixedArray_ : public TYFixedArray<T> {};

// ---- TYGrowableArray: an array that grows by chunks and never shrinks its storage ---------------
template <class T>
class TYGrowableArray : public TYFixedArray<T> {
public:
                    TYGrowableArray()                : m_step(0) {}
                    TYGrowableArray(const TYGrowableArray& other);
  TYGrowableArray&  operator=(const TYGrowableArray& other);

  void              SetCount(uint32_t count);
  // Grows the count to count, leaving the new elements unconstructed for the caller to write
  // (plain elements only).
  void              GrowUninitialized(uint32_t count);
  T*                New();
  void              Reserve(uint32_t count, int round);
  uint32_t          CalcChunkSize(uint32_t need);
  static uint32_t   RoundUpToChunk(uint32_t count, uint32_t chunk);
  uint32_t          Step() const                     { return (uint32_t)m_step; }

protected:
  uintptr_t         m_step;         // growth granularity in elements; 0 until fixed
};

// ---- hash keys: equality and assignment; the caller supplies the hash value ----------------------
class HASHKEY_NONE {
public:
  bool              operator==(const HASHKEY_NONE&) const { return true; }
};

class HASHKEY_INT {
public:
                    HASHKEY_INT(int32_t key = 0)     : m_key(key) {}
  bool              operator==(const HASHKEY_INT& o) const { return m_key == o.m_key; }
  int32_t           m_key;
};

class HASHKEY_DWORD {
public:
                    HASHKEY_DWORD(uint32_t key = 0)  : m_key(key) {}
  bool              operator==(const HASHKEY_DWORD& o) const { return m_key == o.m_key; }
  uint32_t          m_key;
};

class HASHKEY_LONGLONG {
public:
                    HASHKEY_LONGLONG(uint64_t key = 0) : m_key(key) {}
  bool              operator==(const HASHKEY_LONGLONG& o) const { return m_key == o.m_key; }
  uint64_t          m_key;
};

class CHashKeyGUID {
public:
                    CHashKeyGUID(uint64_t guid = 0)  : m_guid(guid) {}
  bool              operator==(const CHashKeyGUID& o) const { return m_guid == o.m_guid; }
  uint64_t          m_guid;
};

// An owned copy of a string, compared ignoring case.
class HASHKEY_STRI {
public:
                    HASHKEY_STRI()                   : m_str(nullptr) {}
                    HASHKEY_STRI(const char* str)    : m_str(nullptr) { *this = str; }
                    HASHKEY_STRI(const HASHKEY_STRI& o) : m_str(nullptr) { *this = o.m_str; }
                    ~HASHKEY_STRI();
  HASHKEY_STRI&     operator=(const char* str);
  HASHKEY_STRI&     operator=(const HASHKEY_STRI& o) { return *this = o.m_str; }
  bool              operator==(const char* str) const;
  bool              operator==(const HASHKEY_STRI& o) const { return *this == o.m_str; }
  const char*       GetString() const                { return m_str; }
  char*             m_str;
};

// A texture file name (owned copy, compared ignoring case over 260 characters) and its flags.
class HASHKEY_TEXTUREFILE {
public:
                    HASHKEY_TEXTUREFILE()            : m_name(nullptr), m_flags(0) {}
                    HASHKEY_TEXTUREFILE(const char* name, uint32_t flags) : m_name(nullptr), m_flags(0) { Set(name, flags); }
                    HASHKEY_TEXTUREFILE(const HASHKEY_TEXTUREFILE& o) : m_name(nullptr), m_flags(0) { *this = o; }
                    ~HASHKEY_TEXTUREFILE();
  HASHKEY_TEXTUREFILE& operator=(const HASHKEY_TEXTUREFILE& o) { Set(o.m_name, o.m_flags); return *this; }
  void              Set(const char* name, uint32_t flags);
  bool              operator==(const HASHKEY_TEXTUREFILE& o) const;
  char*             m_name;
  uint32_t          m_flags;
};

// A file path held in the key, compared ignoring case.
class CHashKeyFilePath {
public:
                    CHashKeyFilePath()               { m_path[0] = 0; }
                    CHashKeyFilePath(const char* path) { *this = path; }
  CHashKeyFilePath& operator=(const char* path)      { YStrCopy(m_path, path ? path : "", sizeof(m_path)); return *this; }
  bool              operator==(const char* path) const { return path && !YStrCmpI(m_path, path, YSTR_NOBOUND); }
  bool              operator==(const CHashKeyFilePath& o) const { return *this == o.m_path; }
  char              m_path[260];
};

// ---- TYHashObject: base of every element of a hash table ----------------------------------------
template <class T, class KEY>
class TYHashObject {
public:
  uint32_t          m_hash;         // hash value the element was inserted under
  TYLink<T>         m_slotLink;     // its slot's list (chunk tables: or the free list)
  TYLink<T>         m_allLink;      // the table's list of all elements, insertion order
  KEY               m_key;
};

// ---- TYHashSlot: one slot of a hash table -------------------------------------------------------
// Its list and the number of elements in it, so that the fullness check of New needs no walk of
// the chain. A copy is an empty slot with the same link offset.
template <class T>
class TYHashSlot : public TYExplicitList<T> {
public:
                    TYHashSlot()                     : m_count(0) {}
                    TYHashSlot(const TYHashSlot& o)  : TYExplicitList<T>(o), m_count(0) {}

  uint32_t          m_count;
};

// ---- TYHashTable --------------------------------------------------------------------------------
// Duplicates coexist: New never looks for an equal element, and Find returns the newest.
// A plain table does not free its elements when destroyed: owners Clear it first.
// Elements without extra bytes or allocation flags come from the table's own chunks (tagged with
// the element's type name); freed ones are reused, and the chunks are freed once no element of
// them lives. An element keeps its address while it lives, also after an Unlink, and a table
// destroyed with elements still alive leaves their chunks allocated. A subclass that allocates
// its own elements (AllocNode) frees them itself too (FreeNode).
template <class T, class KEY>
class TYHashTable {
public:
                    TYHashTable();
                    TYHashTable(const TYHashTable&) = delete;
  TYHashTable&      operator=(const TYHashTable&) = delete;
  virtual           ~TYHashTable();

  template <class K>
  T*                New(uint32_t hashval, const K& key, uint32_t extrabytes = 0, uint32_t allocflags = 0);
  template <class K>
  T*                Find(uint32_t hashval, const K& key) const;
  T*                Head() const                     { return m_allList.Head(); }
  T*                Next(const T* element) const     { return m_allList.Next(element); }
  void              Unlink(T* element);
  void              Delete(T* element);
  void              Clear();
  virtual void      Destroy();
  int32_t           SlotMask() const                 { return m_slotMask; }

protected:
  virtual void      FreeNode(T* element);
  virtual T*        AllocNode(TYExplicitList<T>* slotlist, uint32_t extrabytes, uint32_t allocflags);
  TYHashSlot<T>&    SlotOf(uint32_t hashval) const   { return m_slots.Data()[hashval & (uint32_t)m_slotMask]; }
  void              SetSlotCount(uint32_t count);
  void              ReleaseSlots();
  static intptr_t   SlotLinkOffset();
  static intptr_t   AllLinkOffset();

  TYExplicitList<T>                   m_allList;
  uint32_t                            m_fullness;
  TYGrowableArray<TYHashSlot<T>>      m_slots;
  int32_t                             m_slotMask;   // -1 without slots, else slot count - 1

private:
  // A chunk of element storage: this header, then its elements.
  struct alignas(16) POOLCHUNK {
    POOLCHUNK*      m_next;         // the next older chunk
    uintptr_t       m_bytes;        // element bytes after the header
  };
  static constexpr bool s_poolable = alignof(T) <= alignof(POOLCHUNK);
  void*             PoolTake();
  void              PoolGive(void* mem);
  bool              PoolOwns(const void* mem) const;
  void              PoolAddChunk();
  void              PoolRelease();

  POOLCHUNK*        m_poolChunks = nullptr;   // newest first
  unsigned char*    m_poolNext   = nullptr;   // never used storage of the newest chunk
  unsigned char*    m_poolEnd    = nullptr;
  void*             m_poolFree   = nullptr;   // freed storage, each holding the next one's address
  uint32_t          m_poolLive   = 0;         // elements taken and not given back
  uint32_t          m_poolGrow   = STPL_HASH_FIRSTPOOL;   // elements of the next chunk
  bool              m_poolMixed  = false;     // some elements are blocks of their own
};

// ---- TYHashObjectChunk: a hash table that hands out elements from doubling chunks ----------------
// Freed elements go to a free list with their contents and are reused without construction;
// an element's address never changes while the table lives.
template <class T, class KEY>
class TYHashObjectChunk : public TYHashTable<T, KEY> {
public:
                    TYHashObjectChunk()              : m_chunkSize(STPL_HASH_FIRSTCHUNK) { m_freeList.SetLinkOffset(this->SlotLinkOffset()); }
                    ~TYHashObjectChunk() override;
  void              Destroy() override;
  uint32_t          ChunkSize() const                { return m_chunkSize; }

protected:
  void              FreeNode(T* element) override;
  T*                AllocNode(TYExplicitList<T>* slotlist, uint32_t extrabytes, uint32_t allocflags) override;

private:
  struct CHUNK {
    TYGrowableArray<T>  m_elements;
    TYLink<CHUNK>       m_link;
  };
  CHUNK*            AddChunk();
  void              FreeChunks();

  TYExplicitList<T>                   m_freeList;
  uint32_t                            m_chunkSize;
  TYList<CHUNK, &CHUNK::m_link>       m_chunks;    // newest first
};

// =================================================================================================
// Implementation
// =================================================================================================

// Byte offset of a link member, taken on static storage of the element type without constructing
// an element (the sanitizer would read the absent vtable of a polymorphic type).
template <class T>
__attribute__((no_sanitize("undefined"))) inline intptr_t StplLinkOffset(TYLink<T> T::*member) {
  alignas(T) static unsigned char s_probe[sizeof(T)];
  T* probe = reinterpret_cast<T*>(s_probe);
  return reinterpret_cast<unsigned char*>(&(probe->*member)) - s_probe;
}

// ---- TYLink -------------------------------------------------------------------------------------
template <class T>
TYLink<T>* TYLink<T>::NextLink(intptr_t linkoffset) const {
  if (m_next <= 0)
    return reinterpret_cast<TYLink*>(~m_next);
  if (linkoffset < 0)
    linkoffset = reinterpret_cast<intptr_t>(this) - m_prev->m_next;
  return reinterpret_cast<TYLink*>(m_next + linkoffset);
}

template <class T>
void TYLink<T>::Unlink(intptr_t linkoffset) {
  if (!m_prev)
    return;
  NextLink(linkoffset)->m_prev = m_prev;
  m_prev->m_next               = m_next;
  m_prev                       = nullptr;
  m_next                       = 0;
}

// ---- TYExplicitList -----------------------------------------------------------------------------
template <class T>
TYExplicitList<T>::TYExplicitList() : m_linkoffset(STPL_LINKOFFSET_UNSET) {
  InitEnd();
}

template <class T>
TYExplicitList<T>::TYExplicitList(const TYExplicitList& other) : m_linkoffset(other.m_linkoffset) {
  InitEnd();
}

template <class T>
TYExplicitList<T>::~TYExplicitList() {
  UnlinkAll();
  m_endLink.m_prev = nullptr;   // the end link is not an element's link: nothing to unlink
  m_endLink.m_next = 0;
}

template <class T>
void TYExplicitList<T>::InitEnd() {
  m_endLink.m_prev = &m_endLink;
  m_endLink.m_next = ~reinterpret_cast<intptr_t>(&m_endLink);
}

template <class T>
void TYExplicitList<T>::SetLinkOffset(intptr_t linkoffset) {
  if (linkoffset == m_linkoffset)
    return;
  if (m_linkoffset != STPL_LINKOFFSET_UNSET)
    UnlinkAll();
  m_linkoffset = linkoffset;
  InitEnd();
}

template <class T>
TYLink<T>* TYExplicitList<T>::GetLink(const T* element) const {
  return reinterpret_cast<TYLink<T>*>(reinterpret_cast<intptr_t>(element) + m_linkoffset);
}

template <class T>
T* TYExplicitList<T>::ElementOf(const TYLink<T>* link) const {
  if (link == &m_endLink)
    return nullptr;
  return reinterpret_cast<T*>(reinterpret_cast<intptr_t>(link) - m_linkoffset);
}

template <class T>
T* TYExplicitList<T>::Tail() const {
  return ElementOf(m_endLink.m_prev);
}

template <class T>
T* TYExplicitList<T>::Prev(const T* element) const {
  return ElementOf(GetLink(element)->m_prev);
}

template <class T>
void TYExplicitList<T>::Link(T* element, int linktype, T* relative) {
  if (linktype != STPL_LINK_AFTER && linktype != STPL_LINK_BEFORE)
    STPL_INVALIDCASE("linktype", linktype);
  TYLink<T>* link = GetLink(element);
  link->Unlink(m_linkoffset);
  TYLink<T>* at = relative ? GetLink(relative) : &m_endLink;
  if (linktype == STPL_LINK_AFTER) {
    link->m_prev                     = at;
    link->m_next                     = at->m_next;
    at->NextLink(m_linkoffset)->m_prev = link;
    at->m_next                       = reinterpret_cast<intptr_t>(element);
  } else {
    TYLink<T>* prev = at->m_prev;
    link->m_prev    = prev;
    link->m_next    = prev->m_next;
    prev->m_next    = reinterpret_cast<intptr_t>(element);
    at->m_prev      = link;
  }
}

template <class T>
void TYExplicitList<T>::LinkTailOver(T* element) {
  TYLink<T>* link = GetLink(element);
  TYLink<T>* prev = m_endLink.m_prev;
  link->m_prev    = prev;
  link->m_next    = prev->m_next;
  prev->m_next    = reinterpret_cast<intptr_t>(element);
  m_endLink.m_prev = link;
}

template <class T>
void TYExplicitList<T>::UnlinkAll() {
  while (T* element = Head())
    Unlink(element);
}

template <class T>
T* TYExplicitList<T>::NewNode(int linktype, uint32_t extrabytes, uint32_t allocflags) {
  void* mem  = YMemAlloc(sizeof(T) + extrabytes, typeid(T).name(), YERR_KIND_TYPE, allocflags | YMEM_ZEROFILL);
  T*    node = new (mem) T;
  if (linktype != STPL_LINK_NONE)
    Link(node, linktype, nullptr);
  return node;
}

template <class T>
T* TYExplicitList<T>::DeleteNode(T* element) {
  T* next = Next(element);
  Unlink(element);
  element->~T();
  YMemFree(element, typeid(T).name(), YERR_KIND_TYPE, 0);
  return next;
}

template <class T>
void TYExplicitList<T>::Clear() {
  for (T* element = Head(); element;)
    element = DeleteNode(element);
}

template <class T>
void TYExplicitList<T>::Splice(TYExplicitList* list, int linktype, T* relative) {
  YPARAMCHECK(list, "list");
  YPARAMCHECK(list != this, "list != this");
  YPARAMCHECK(list->m_linkoffset == m_linkoffset, "list->m_linkoffset == m_linkoffset");
  if (linktype != STPL_LINK_AFTER && linktype != STPL_LINK_BEFORE)
    STPL_INVALIDCASE("linktype", linktype);
  if (list->IsEmpty())
    return;
  intptr_t   first     = list->m_endLink.m_next;
  TYLink<T>* firstLink = list->GetLink(reinterpret_cast<T*>(first));
  TYLink<T>* lastLink  = list->m_endLink.m_prev;
  TYLink<T>* at        = relative ? GetLink(relative) : &m_endLink;
  if (linktype == STPL_LINK_AFTER) {
    TYLink<T>* nextLink = at->NextLink(m_linkoffset);
    lastLink->m_next    = at->m_next;
    nextLink->m_prev    = lastLink;
    firstLink->m_prev   = at;
    at->m_next          = first;
  } else {
    TYLink<T>* prev     = at->m_prev;
    lastLink->m_next    = prev->m_next;
    at->m_prev          = lastLink;
    firstLink->m_prev   = prev;
    prev->m_next        = first;
  }
  list->InitEnd();
}

// ---- TYList -------------------------------------------------------------------------------------
template <class T, TYLink<T> T::*LINK>
TYList<T, LINK>::TYList() {
  TYExplicitList<T>::SetLinkOffset(StplLinkOffset<T>(LINK));
}

// ---- TYFixedArray -------------------------------------------------------------------------------
template <class T>
TYFixedArray<T>::TYFixedArray(const TYFixedArray& other) : m_alloc(0), m_count(0), m_data(nullptr) {
  Set(other.Count(), other.m_data);
}

template <class T>
TYFixedArray<T>& TYFixedArray<T>::operator=(const TYFixedArray& other) {
  if (this != &other)
    Set(other.Count(), other.m_data);
  return *this;
}

template <class T>
TYFixedArray<T>::~TYFixedArray() {
  Clear();
}

template <class T>
void TYFixedArray<T>::Construct(uintptr_t from, uintptr_t to) {
  for (uintptr_t i = from; i < to; ++i)
    new (m_data + i) T;
}

template <class T>
void TYFixedArray<T>::Destroy(uintptr_t from, uintptr_t to) {
  if constexpr (!std::is_trivially_destructible_v<T>)
    for (uintptr_t i = from; i < to; ++i)
      m_data[i].~T();
}

template <class T>
T& TYFixedArray<T>::IndexDummy() {
  alignas(T) static thread_local unsigned char s_dummy[sizeof(T)];
  memset(s_dummy, 0, sizeof(s_dummy));
  return *reinterpret_cast<T*>(s_dummy);
}

template <class T>
int TYFixedArray<T>::CheckIndex(uint32_t index) const {
  if (index < m_count)
    return 1;
  YErrReportErrorFmt(YERR_INDEX, GetAllocName(), GetAllocLine(), 1, 1, "index (0x%08X), array size (0x%08X)",
                     (unsigned)index, (unsigned)m_count);
  return 0;
}

template <class T>
T& TYFixedArray<T>::operator[](uint32_t index) {
  if (index < m_count || CheckIndex(index))
    return m_data[index];
  return IndexDummy();
}

template <class T>
const T& TYFixedArray<T>::operator[](uint32_t index) const {
  if (index < m_count || CheckIndex(index))
    return m_data[index];
  return IndexDummy();
}

template <class T>
void TYFixedArray<T>::Clear() {
  Destroy(0, m_count);
  if (m_data)
    YMemFree(m_data, GetAllocName(), GetAllocLine(), 0);
  m_data  = nullptr;
  m_alloc = 0;
  m_count = 0;
}

template <class T>
void TYFixedArray<T>::SetCount(uint32_t count) {
  if (count == m_count)
    return;
  if (!count) {
    Clear();
    return;
  }
  uintptr_t old = m_count;
  ReallocData(count);
  Construct(old, count);
  m_count = count;
}

template <class T>
void TYFixedArray<T>::SetCountUninitialized(uint32_t count) {
  static_assert(s_plain, "only plain elements may stay unconstructed");
  if (count == m_count)
    return;
  if (!count) {
    Clear();
    return;
  }
  ReallocData(count);
  m_count = count;
}

template <class T>
void TYFixedArray<T>::ReallocData(uint32_t count) {
  if (count < m_count) {
    Destroy(count, m_count);
    m_count = count;
  }
  m_alloc = count;
  if (!count) {
    Clear();
    return;
  }
  size_t bytes = sizeof(T) * (size_t)count;
  if (!m_data) {
    m_data = static_cast<T*>(YMemAlloc(bytes, GetAllocName(), GetAllocLine(), 0));
    return;
  }
  if constexpr (s_plain) {
    // Copying a plain element is copying its bytes: let the allocator move the block.
    m_data = static_cast<T*>(YMemReAlloc(m_data, bytes, GetAllocName(), GetAllocLine(), 0));
  } else {
    if (YMemReAlloc(m_data, bytes, GetAllocName(), GetAllocLine(), YMEM_INPLACE))
      return;
    T* data = static_cast<T*>(YMemAlloc(bytes, GetAllocName(), GetAllocLine(), 0));
    for (uintptr_t i = 0; i < m_count; ++i)
      new (data + i) T(m_data[i]);
    Destroy(0, m_count);
    YMemFree(m_data, GetAllocName(), GetAllocLine(), 0);
    m_data = data;
  }
}

template <class T>
void TYFixedArray<T>::ReallocMove(uint32_t count) {
  m_alloc = count;
  if (!count) {
    if (m_data)
      YMemFree(m_data, GetAllocName(), GetAllocLine(), 0);
    m_data = nullptr;
    return;
  }
  m_data = static_cast<T*>(YMemReAlloc(m_data, sizeof(T) * (size_t)count, GetAllocName(), GetAllocLine(), 0));
}

template <class T>
void TYFixedArray<T>::Set(uint32_t count, const T* data) {
  // The old elements are destroyed before the block may move, so none is leaked or moved raw.
  Destroy(0, m_count);
  m_count = 0;
  ReallocMove(count);
  for (uint32_t i = 0; i < count; ++i)
    new (m_data + i) T(data[i]);
  m_count = count;
}

// ---- TYGrowableArray ----------------------------------------------------------------------------
template <class T>
TYGrowableArray<T>::TYGrowableArray(const TYGrowableArray& other) : TYFixedArray<T>(other), m_step(other.m_step) {}

template <class T>
TYGrowableArray<T>& TYGrowableArray<T>::operator=(const TYGrowableArray& other) {
  if (this != &other) {
    this->Set(other.Count(), other.m_data);
    m_step = other.m_step;
  }
  return *this;
}

template <class T>
void TYGrowableArray<T>::SetCount(uint32_t count) {
  if (count > this->m_count) {
    Reserve(count - (uint32_t)this->m_count, 1);
    this->Construct(this->m_count, count);
  } else {
    this->Destroy(count, this->m_count);
  }
  this->m_count = count;
}

template <class T>
void TYGrowableArray<T>::GrowUninitialized(uint32_t count) {
  static_assert(TYFixedArray<T>::s_plain, "only plain elements may stay unconstructed");
  if (count <= this->m_count)
    return;
  Reserve(count - (uint32_t)this->m_count, 1);
  this->m_count = count;
}

template <class T>
T* TYGrowableArray<T>::New() {
  if (this->m_count >= this->m_alloc)
    Reserve(1, 1);
  T* element = new (this->m_data + this->m_count) T;
  ++this->m_count;
  return element;
}

template <class T>
void TYGrowableArray<T>::Reserve(uint32_t count, int round) {
  uint32_t need = (uint32_t)this->m_count + count;
  if (this->m_alloc >= need)
    return;
  if (round)
    need = RoundUpToChunk(need, m_step ? (uint32_t)m_step : CalcChunkSize(need));
  this->ReallocData(need);
}

template <class T>
uint32_t TYGrowableArray<T>::CalcChunkSize(uint32_t need) {
  uint32_t cap = 256 / sizeof(T) > 8 ? (uint32_t)(256 / sizeof(T)) : 8;
  if (need >= cap) {
    m_step = cap;
    return cap;
  }
  uint32_t chunk = 1;
  while (chunk * 2 <= need)
    chunk *= 2;
  return chunk;
}

template <class T>
uint32_t TYGrowableArray<T>::RoundUpToChunk(uint32_t count, uint32_t chunk) {
  uint32_t rest = count % chunk;
  return rest ? count + chunk - rest : count;
}

// ---- hash keys ----------------------------------------------------------------------------------
inline HASHKEY_STRI::~HASHKEY_STRI() {
  if (m_str)
    YMemFree(m_str, __FILE__, __LINE__, 0);
}

inline HASHKEY_STRI& HASHKEY_STRI::operator=(const char* str) {
  if (str == m_str)
    return *this;
  char* copy = str ? YStrDup(str, __FILE__, __LINE__) : nullptr;   // str may point into m_str
  if (m_str)
    YMemFree(m_str, __FILE__, __LINE__, 0);
  m_str = copy;
  return *this;
}

inline bool HASHKEY_STRI::operator==(const char* str) const {
  if (str == m_str)
    return true;
  return str && m_str && !YStrCmpI(m_str, str, YSTR_NOBOUND);
}

inline HASHKEY_TEXTUREFILE::~HASHKEY_TEXTUREFILE() {
  if (m_name)
    YMemFree(m_name, __FILE__, __LINE__, 0);
}

inline void HASHKEY_TEXTUREFILE::Set(const char* name, uint32_t flags) {
  m_flags = flags;
  if (name == m_name)
    return;
  char* copy = name ? YStrDup(name, __FILE__, __LINE__) : nullptr;
  if (m_name)
    YMemFree(m_name, __FILE__, __LINE__, 0);
  m_name = copy;
}

inline bool HASHKEY_TEXTUREFILE::operator==(const HASHKEY_TEXTUREFILE& o) const {
  if (m_flags != o.m_flags)
    return false;
  if (m_name == o.m_name)
    return true;
  return m_name && o.m_name && !YStrCmpI(m_name, o.m_name, 260);
}

// ---- TYHashTable --------------------------------------------------------------------------------
template <class T, class KEY>
intptr_t TYHashTable<T, KEY>::SlotLinkOffset() {
  static const intptr_t s_offset = StplLinkOffset<T>(&T::m_slotLink);
  return s_offset;
}

template <class T, class KEY>
intptr_t TYHashTable<T, KEY>::AllLinkOffset() {
  static const intptr_t s_offset = StplLinkOffset<T>(&T::m_allLink);
  return s_offset;
}

template <class T, class KEY>
TYHashTable<T, KEY>::TYHashTable() : m_fullness(0), m_slotMask(-1) {
  m_allList.SetLinkOffset(AllLinkOffset());
}

template <class T, class KEY>
TYHashTable<T, KEY>::~TYHashTable() {
  ReleaseSlots();
  if (!m_poolLive)
    PoolRelease();
}

template <class T, class KEY>
void TYHashTable<T, KEY>::ReleaseSlots() {
  m_allList.UnlinkAll();
  for (uint32_t i = 0; i < m_slots.Count(); ++i)
    m_slots.Data()[i].UnlinkAll();
  m_slots.Clear();
  m_fullness = 0;
  m_slotMask = -1;
}

// Every element, the old slots' chains one after another, goes to the end of its new slot. Each
// one is linked afresh, so the chain it leaves is only read.
template <class T, class KEY>
void TYHashTable<T, KEY>::SetSlotCount(uint32_t count) {
  TYExplicitList<T> moved;
  moved.SetLinkOffset(SlotLinkOffset());
  for (uint32_t i = 0; i < m_slots.Count(); ++i)
    moved.Splice(&m_slots.Data()[i], STPL_LINK_BEFORE, nullptr);
  m_slots.SetCount(count);
  TYHashSlot<T>* slots = m_slots.Data();
  for (uint32_t i = 0; i < count; ++i) {
    slots[i].SetLinkOffset(SlotLinkOffset());
    slots[i].m_count = 0;
  }
  m_slotMask  = (int32_t)count - 1;
  T* element  = moved.Head();
  moved.Forget();
  while (element) {
    T*             next = element->m_slotLink.Next();
    TYHashSlot<T>& slot = SlotOf(element->m_hash);
    slot.LinkTailOver(element);
    ++slot.m_count;
    element = next;
  }
}

template <class T, class KEY>
template <class K>
T* TYHashTable<T, KEY>::New(uint32_t hashval, const K& key, uint32_t extrabytes, uint32_t allocflags) {
  if (m_slotMask == -1)
    SetSlotCount(STPL_HASH_FIRSTSLOTS);
  if (m_slotMask < STPL_HASH_MAXSLOTS - 1) {
    // The counter goes down by 3, then up by one for each element already in the slot; the
    // slots double as soon as it passes the limit on the way.
    m_fullness     = m_fullness > 3 ? m_fullness - 3 : 0;
    uint32_t chain = SlotOf(hashval).m_count;
    if (chain > STPL_HASH_FULLNESS - m_fullness) {
      m_fullness = 0;
      SetSlotCount(2 * ((uint32_t)m_slotMask + 1));
    } else {
      m_fullness += chain;
    }
  }
  TYHashSlot<T>& slot    = SlotOf(hashval);
  T*             element = AllocNode(&slot, extrabytes, allocflags);
  ++slot.m_count;
  m_allList.Link(element, STPL_LINK_BEFORE, nullptr);
  element->m_hash = hashval;
  element->m_key  = key;
  return element;
}

template <class T, class KEY>
template <class K>
T* TYHashTable<T, KEY>::Find(uint32_t hashval, const K& key) const {
  if (m_slotMask == -1)
    return nullptr;
  const TYHashSlot<T>& slot = SlotOf(hashval);
  for (T* element = slot.Head(); element; element = slot.Next(element))
    if (element->m_hash == hashval && element->m_key == key)
      return element;
  return nullptr;
}

template <class T, class KEY>
void TYHashTable<T, KEY>::Unlink(T* element) {
  if (!element->m_slotLink.IsLinked())
    return;
  if (m_slotMask >= 0 && element->m_allLink.IsLinked()) {   // in a slot, not in a free list
    uint32_t& count = SlotOf(element->m_hash).m_count;
    count -= count > 0;
  }
  element->m_slotLink.Unlink(SlotLinkOffset());
  m_allList.Unlink(element);
}

template <class T, class KEY>
void TYHashTable<T, KEY>::Delete(T* element) {
  YPARAMCHECK(element, "ptr");
  Unlink(element);
  FreeNode(element);
}

// The elements go in the order of the list of all: the table is emptied first, and each
// element's links are reset before it is freed, so that no element's neighbours are touched.
// An element in that list but in no slot is only taken out of it.
template <class T, class KEY>
void TYHashTable<T, KEY>::Clear() {
  m_fullness        = 0;
  T* element        = m_allList.Head();
  m_allList.Forget();
  TYHashSlot<T>* slots = m_slots.Data();
  for (uint32_t i = 0; i < m_slots.Count(); ++i) {
    slots[i].Forget();
    slots[i].m_count = 0;
  }
  while (element) {
    T* next = element->m_allLink.Next();
    element->m_allLink.m_prev = nullptr;
    element->m_allLink.m_next = 0;
    if (element->m_slotLink.IsLinked()) {
      element->m_slotLink.m_prev = nullptr;
      element->m_slotLink.m_next = 0;
      FreeNode(element);
    }
    element = next;
  }
}

template <class T, class KEY>
void TYHashTable<T, KEY>::Destroy() {
  ReleaseSlots();
  if (!m_poolLive)
    PoolRelease();
}

template <class T, class KEY>
void TYHashTable<T, KEY>::FreeNode(T* element) {
  element->~T();   // its links unlink themselves
  if (s_poolable && (!m_poolMixed || PoolOwns(element)))
    PoolGive(element);
  else
    YMemFree(element, typeid(T).name(), YERR_KIND_TYPE, 0);
}

template <class T, class KEY>
T* TYHashTable<T, KEY>::AllocNode(TYExplicitList<T>* slotlist, uint32_t extrabytes, uint32_t allocflags) {
  if (!s_poolable || extrabytes || allocflags) {
    m_poolMixed = true;
    return slotlist->NewNode(STPL_LINK_AFTER, extrabytes, allocflags);
  }
  void* mem = PoolTake();
  std::memset(mem, 0, sizeof(T));   // as a zero-filled block of its own
  T* element = new (mem) T;
  slotlist->Link(element, STPL_LINK_AFTER, nullptr);
  return element;
}

// The storage of a freed element may be poisoned for the address sanitizer; what the table
// reads or writes of it is unpoisoned first.
template <class T, class KEY>
void* TYHashTable<T, KEY>::PoolTake() {
  void* mem = m_poolFree;
  if (mem) {
    ASAN_UNPOISON_MEMORY_REGION(mem, sizeof(T));
    m_poolFree = *static_cast<void**>(mem);
  } else {
    if (m_poolNext == m_poolEnd)
      PoolAddChunk();
    mem = m_poolNext;
    ASAN_UNPOISON_MEMORY_REGION(mem, sizeof(T));
    m_poolNext += sizeof(T);
  }
  ++m_poolLive;
  return mem;
}

template <class T, class KEY>
void TYHashTable<T, KEY>::PoolGive(void* mem) {
  *static_cast<void**>(mem) = m_poolFree;
  ASAN_POISON_MEMORY_REGION(mem, sizeof(T));
  m_poolFree = mem;
  if (!--m_poolLive)
    PoolRelease();
}

template <class T, class KEY>
bool TYHashTable<T, KEY>::PoolOwns(const void* mem) const {
  uintptr_t at = reinterpret_cast<uintptr_t>(mem);
  for (const POOLCHUNK* chunk = m_poolChunks; chunk; chunk = chunk->m_next) {
    uintptr_t first = reinterpret_cast<uintptr_t>(chunk + 1);
    if (at >= first && at - first < chunk->m_bytes)
      return true;
  }
  return false;
}

template <class T, class KEY>
void TYHashTable<T, KEY>::PoolAddChunk() {
  uint32_t most  = STPL_HASH_POOLBYTES / sizeof(T) ? STPL_HASH_POOLBYTES / (uint32_t)sizeof(T) : 1;
  uint32_t count = m_poolGrow < most ? m_poolGrow : most;
  uintptr_t bytes = (uintptr_t)count * sizeof(T);
  // Nothing reads an element's storage before AllocNode zeroes it.
  void* mem = YMemAlloc(sizeof(POOLCHUNK) + bytes, typeid(T).name(), YERR_KIND_TYPE, YMEM_OVERWRITTEN);
  POOLCHUNK* chunk = new (mem) POOLCHUNK{m_poolChunks, bytes};
  m_poolChunks     = chunk;
  m_poolNext       = reinterpret_cast<unsigned char*>(chunk + 1);
  m_poolEnd        = m_poolNext + bytes;
  ASAN_POISON_MEMORY_REGION(m_poolNext, bytes);
  if (m_poolGrow < most)
    m_poolGrow *= 2;
}

template <class T, class KEY>
void TYHashTable<T, KEY>::PoolRelease() {
  while (POOLCHUNK* chunk = m_poolChunks) {
    m_poolChunks = chunk->m_next;
    ASAN_UNPOISON_MEMORY_REGION(chunk + 1, chunk->m_bytes);
    YMemFree(chunk, typeid(T).name(), YERR_KIND_TYPE, 0);
  }
  m_poolNext = m_poolEnd = nullptr;
  m_poolFree = nullptr;
  m_poolGrow = STPL_HASH_FIRSTPOOL;
}

// ---- TYHashObjectChunk --------------------------------------------------------------------------
template <class T, class KEY>
TYHashObjectChunk<T, KEY>::~TYHashObjectChunk() {
  FreeChunks();
  m_freeList.UnlinkAll();
}

template <class T, class KEY>
void TYHashObjectChunk<T, KEY>::Destroy() {
  this->Clear();
  FreeChunks();
  m_freeList.UnlinkAll();
  m_chunkSize = STPL_HASH_FIRSTCHUNK;
}

template <class T, class KEY>
void TYHashObjectChunk<T, KEY>::FreeNode(T* element) {
  this->m_allList.Unlink(element);
  m_freeList.Link(element, STPL_LINK_AFTER, nullptr);   // also leaves its slot
}

template <class T, class KEY>
typename TYHashObjectChunk<T, KEY>::CHUNK* TYHashObjectChunk<T, KEY>::AddChunk() {
  void*  mem   = YMemAlloc(sizeof(CHUNK), typeid(TYHashObjectChunk).name(), YERR_KIND_TYPE, YMEM_ZEROFILL);
  CHUNK* chunk = new (mem) CHUNK;
  m_chunks.Link(chunk, STPL_LINK_AFTER, nullptr);
  chunk->m_elements.Reserve(m_chunkSize, 0);
  m_chunkSize *= 2;
  return chunk;
}

template <class T, class KEY>
void TYHashObjectChunk<T, KEY>::FreeChunks() {
  while (CHUNK* chunk = m_chunks.Head()) {
    m_chunks.Unlink(chunk);
    chunk->~CHUNK();   // destroys every element, in use or free
    YMemFree(chunk, typeid(TYHashObjectChunk).name(), YERR_KIND_TYPE, 0);
  }
}

template <class T, class KEY>
T* TYHashObjectChunk<T, KEY>::AllocNode(TYExplicitList<T>* slotlist, uint32_t extrabytes, uint32_t) {
  YASSERT(!extrabytes);
  T* element = m_freeList.Head();
  if (!element) {
    CHUNK* chunk = m_chunks.Head();
    if (chunk) {
      uint32_t alloc = chunk->m_elements.Allocated(), count = chunk->m_elements.Count();
      YASSERT(alloc >= count);
      if (alloc <= count)
        chunk = nullptr;
    }
    if (!chunk)
      chunk = AddChunk();
    element = chunk->m_elements.New();
  }
  slotlist->Link(element, STPL_LINK_AFTER, nullptr);
  return element;
}
