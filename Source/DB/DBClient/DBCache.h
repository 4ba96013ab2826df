// DBCache: a cache of records the server sends on request, by key. A record that is here comes
// back at once; a key that is not is asked of the server once, however many callers wait for
// it, and every waiting caller's callback runs once when the answer arrives. Answers nobody
// asked for are stored too. Persistent caches keep their valid records in a file between runs
// (DBCacheFile.h). Main thread only.
//
// - An entry's record lives inside the entry, so its address holds until a not-found answer,
//   Invalidate, Clear or exit removes the entry.
// - A delivery walks a detached copy of the key's callbacks: a callback may cancel others of the
//   key (they are skipped and freed afterwards), and answers for and removals of the key being
//   delivered wait until the walk ends. A not-found entry leaves the table before its callbacks
//   run, so asking again from one starts a new query.
// - Answers are read into a scratch record and stored only when clean; a key of 0 (GUID 0) is
//   never stored, since such an entry would end the next load of the file like its end marker.
// - Past the entry limit an unasked answer for a new key is dropped (logged once per cache).
#pragma once

#include "Base/CDataStore.h"
#include "DB/DBClient/DBCacheFile.h"
#include "stpl.h"
#include "YErr.h"
#include "YMem.h"

#include <cstddef>
#include <cstdint>
#include <new>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t DBCACHE_NOTFOUND            = 0x80000000;   // key bit of a not-found answer
constexpr uint32_t DBCACHE_DEFAULT_ENTRY_LIMIT = 262144;
constexpr uint32_t DBCACHE_LOAD_MET            = 65536;        // bits of the loader's met-hash filter

// ---- services ----------------------------------------------------------------------------------
// (key's low 32 bits, the caller's GUID copy, the caller's parameter, found)
typedef void (*DBCACHECALLBACKPROC)(uint32_t key, const uint64_t* guid, void* param, bool found);
// A message handler as the client services call it: (parameter, id, time, message) -> 1 handled,
// 0 malformed.
typedef int  (*DBCACHEMSGHANDLER)(void* param, uint32_t msgId, uint32_t time, CDataStore* msg);

// The client services sit above the caches, so they install these calls when they start
// (ClientServices::Initialize) and remove them when they stop. Until then a query is not sent
// and handlers are neither set nor cleared.
struct DBCACHESERVICES {
  void (*Send)               (CDataStore* msg);
  void (*SetMessageHandler)  (uint32_t msgId, DBCACHEMSGHANDLER handler, void* param);
  void (*ClearMessageHandler)(uint32_t msgId);
};

// Null removes the calls; the table must outlive its use.
void                   DBCacheSetServices(const DBCACHESERVICES* services);
const DBCACHESERVICES& DBCacheServices   ();
// One warning line of the caches: "DBCACHE|<name>|<what>".
void                   DBCacheLog        (const char* name, const char* what);

// ---- entries -----------------------------------------------------------------------------------
// One waiting caller; zero-filled from the allocator under its type name.
struct DBCACHECALLBACK {
  TYLink<DBCACHECALLBACK> m_link;
  DBCACHECALLBACKPROC   m_func;
  uint64_t              m_guid;         // copy of the GUID the caller gave
  void*                 m_param;
  uint32_t              m_cancelled;    // withdrawn during a delivery: skipped, freed after it
};
typedef TYList<DBCACHECALLBACK, &DBCACHECALLBACK::m_link> DBCACHECALLBACKLIST;

DBCACHECALLBACK*       DBCacheNewCallback  (DBCACHECALLBACKPROC func, uint64_t guid, void* param);
void                   DBCacheFreeCallbacks(DBCACHECALLBACKLIST* list);

// One key's entry: a node of the cache's hash table. What a lookup reads comes first and the
// record right after it, so that a walk and a small record's read share the entry's first cache
// line; the lists that only deliveries and saves walk come last.
template <class T, class KEY, class HASHKEY>
struct DBCACHEHASH {
  uint32_t              m_hash        = 0;   // the key; the GUID's low half for the name cache
  uint8_t               m_valid       = 0;   // 1 once a record is stored; 0 while pending
  uint8_t               m_noSave      = 0;   // 1 keeps the entry out of the file
  uint8_t               m_delivering  = 0;   // deliveries of this entry under way
  uint8_t               m_removeAfter = 0;   // a removal asked for during a delivery
  TYLink<DBCACHEHASH>   m_slotLink;
  HASHKEY               m_hashKey;
  KEY                   m_key         = 0;   // the key as last stored
  T                     m_record;
  TYLink<DBCACHEHASH>   m_allLink;           // the full list, in creation order
  DBCACHECALLBACKLIST   m_callbacks;         // oldest first
  T*                    m_deferred    = nullptr;   // an answer that arrived during a delivery

                        ~DBCACHEHASH()  { DBCacheFreeCallbacks(&m_callbacks); FreeDeferred(); }
  void                  FreeDeferred();
};

// ---- DBCache -----------------------------------------------------------------------------------
template <class T, class KEY, class HASHKEY>
class DBCache : public TYHashTable<DBCACHEHASH<T, KEY, HASHKEY>, KEY> {
public:
  typedef DBCACHEHASH<T, KEY, HASHKEY> ENTRY;

                        DBCache(uint32_t fileTag, const char* fileName, uint32_t queryMessageId, bool sendGuid,
                                bool persistent);
                        ~DBCache() override;

  // The valid record of key, or null. With a callback a missing key is asked for (one query per
  // key) and the callback runs once with the answer; without one nothing is asked. guid is read
  // only with a callback.
  T*                    GetRecord     (KEY key, const uint64_t* guid, DBCACHECALLBACKPROC callback, void* param);
  // A record a handler built: stored under key and delivered to the waiting callbacks.
  void                  StoreRecord   (const T& record, KEY key);
  // The standard answer: one (single) or an 8-bit count of (key, record) answers, bit 31 of the
  // key saying not found. False for a malformed answer (see AnswerFailed); the earlier answers
  // of a counted message stay delivered.
  bool                  HandleResponse(CDataStore* msg, bool single);
  // The server has no record for key: its callbacks run with found = false, the entry goes.
  void                  RecordNotFound(KEY key);
  // An answer for key could not be read: a pending entry is resolved as not found, a valid
  // one keeps its record.
  void                  AnswerFailed  (KEY key);
  // Forgets key (as not found), so the next GetRecord with a callback asks again.
  void                  Invalidate    (KEY key);
  // Withdraws every waiting caller of key with this function and parameter, uncalled. The entry
  // stays pending; no new query is sent.
  void                  CancelCallback(KEY key, DBCACHECALLBACKPROC callback, void* param);
  void                  SetNoSave     (KEY key);
  // Deletes every entry; callbacks are freed uncalled.
  void                  Clear         ();
  // The cache file (persistent caches only): Load at start-up, Save at exit.
  void                  Load          ();
  bool                  Save          ();

  void                  SetEntryLimit (uint32_t limit)        { m_entryLimit = limit; }
  uint32_t              EntryLimit    () const                { return m_entryLimit; }
  uint32_t              EntryCount    () const                { return m_entryCount; }
  // The entry of key, valid or pending; null when absent.
  const ENTRY*          Entry         (KEY key) const         { return FindEntry(key); }

  const uint32_t        m_fileTag;
  const char* const     m_fileName;
  const uint32_t        m_queryMessageId;
  const bool            m_sendGuid;
  const bool            m_persistent;

protected:
  // Small entries come from the table's own chunks, so that entries made one after another lie
  // side by side and a hit reads one line of a dense run; large ones (which a chunk would zero
  // whole) are blocks of their own, tagged with their type's name.
  static constexpr bool SMALL_ENTRY = sizeof(DBCACHEHASH<T, KEY, HASHKEY>) <= 256;
  ENTRY*                AllocNode     (TYExplicitList<ENTRY>* slotlist, uint32_t extrabytes, uint32_t allocflags) override;
  void                  FreeNode      (ENTRY* entry) override;

private:
  static constexpr uint32_t HEAD_SIZE = (uint32_t)sizeof(KEY) + 4;   // a file entry's key and size

  // A delivery under way: the key and its detached callbacks.
  struct DELIVERY {
    KEY                 m_key;
    DBCACHECALLBACKLIST* m_list;
    DELIVERY*           m_outer;
  };

  static uint32_t       HashOf        (KEY key)               { return (uint32_t)(uint64_t)key; }
  ENTRY*                FindEntry     (KEY key) const;
  ENTRY*                CreateEntry   (KEY key);
  void                  FreeEntry     (ENTRY* entry);
  void                  SendQuery     (KEY key, uint64_t guid);
  void                  Store         (KEY key, const T& record);
  void                  DeliverFound  (ENTRY* entry);
  void                  RemoveEntry   (ENTRY* entry);
  void                  RunCallbacks  (KEY key, DBCACHECALLBACKLIST* list, bool found);
  void                  FinishDelivery(ENTRY* entry);
  bool                  LoadEntries   (DBCacheFileReader* file);
  bool                  WriteEntries  (DBCacheFileWriter* file);

  uint32_t              m_entryCount;
  uint32_t              m_entryLimit;
  bool                  m_limitLogged;
  DELIVERY*             m_deliveries;   // innermost first
};

// =================================================================================================
// Implementation
// =================================================================================================
template <class T, class KEY, class HASHKEY>
void DBCACHEHASH<T, KEY, HASHKEY>::FreeDeferred() {
  if (!m_deferred)
    return;
  m_deferred->~T();
  YMemFree(m_deferred, __FILE__, __LINE__, 0);
  m_deferred = nullptr;
}

template <class T, class KEY, class HASHKEY>
DBCache<T, KEY, HASHKEY>::DBCache(uint32_t fileTag, const char* fileName, uint32_t queryMessageId, bool sendGuid,
                                  bool persistent)
    : m_fileTag(fileTag), m_fileName(fileName), m_queryMessageId(queryMessageId), m_sendGuid(sendGuid),
      m_persistent(persistent), m_entryCount(0), m_entryLimit(DBCACHE_DEFAULT_ENTRY_LIMIT), m_limitLogged(false),
      m_deliveries(nullptr) {}

// The client saves and clears the caches before the library closes (DBCacheSaveAll), so at
// process exit this finds them empty.
template <class T, class KEY, class HASHKEY>
DBCache<T, KEY, HASHKEY>::~DBCache() {
  Clear();
  this->ReleaseSlots();
}

// The 32-bit caches compare the hash value alone (it is the key); the name cache compares the
// whole GUID as well.
template <class T, class KEY, class HASHKEY>
typename DBCache<T, KEY, HASHKEY>::ENTRY* DBCache<T, KEY, HASHKEY>::FindEntry(KEY key) const {
  if (this->m_slotMask == -1)
    return nullptr;
  uint32_t hash = HashOf(key);
  for (ENTRY* entry = this->SlotOf(hash).Head(); entry; entry = entry->m_slotLink.Next())
    if (entry->m_hash == hash && (sizeof(KEY) <= 4 || entry->m_key == key))
      return entry;
  return nullptr;
}

template <class T, class KEY, class HASHKEY>
typename DBCache<T, KEY, HASHKEY>::ENTRY* DBCache<T, KEY, HASHKEY>::AllocNode(TYExplicitList<ENTRY>* slotlist,
                                                                           uint32_t extrabytes, uint32_t allocflags) {
  if constexpr (SMALL_ENTRY)
    return TYHashTable<ENTRY, KEY>::AllocNode(slotlist, extrabytes, allocflags);
  void*  mem   = YMemAlloc(sizeof(ENTRY) + extrabytes, "DBCACHEHASH", YERR_KIND_TYPE, allocflags);
  ENTRY* entry = new (mem) ENTRY;
  slotlist->Link(entry, STPL_LINK_AFTER, nullptr);
  return entry;
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::FreeNode(ENTRY* entry) {
  if constexpr (SMALL_ENTRY) {
    TYHashTable<ENTRY, KEY>::FreeNode(entry);   // its destructor, then back to the chunks
    return;
  }
  entry->~ENTRY();   // its links unlink themselves; its callbacks are freed uncalled
  YMemFree(entry, "DBCACHEHASH", YERR_KIND_TYPE, 0);
}

template <class T, class KEY, class HASHKEY>
typename DBCache<T, KEY, HASHKEY>::ENTRY* DBCache<T, KEY, HASHKEY>::CreateEntry(KEY key) {
  ENTRY* entry     = this->New(HashOf(key), key);
  entry->m_hashKey = HASHKEY(key);
  ++m_entryCount;
  // Up to the table's largest slot count, one slot per entry: a hit then walks about one entry.
  uint32_t slots = (uint32_t)this->m_slotMask + 1;
  if (m_entryCount > slots && slots < STPL_HASH_MAXSLOTS)
    this->SetSlotCount(2 * slots);
  return entry;
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::FreeEntry(ENTRY* entry) {
  this->Unlink(entry);
  --m_entryCount;
  this->FreeNode(entry);
}

template <class T, class KEY, class HASHKEY>
T* DBCache<T, KEY, HASHKEY>::GetRecord(KEY key, const uint64_t* guid, DBCACHECALLBACKPROC callback, void* param) {
  if (!key)
    return nullptr;
  ENTRY* entry = FindEntry(key);
  if (entry && entry->m_valid)
    return &entry->m_record;
  if (!callback)
    return nullptr;
  uint64_t asker = guid ? *guid : 0;
  bool     ask   = !entry;
  if (ask) {
    entry        = CreateEntry(key);
    entry->m_key = key;
  }
  entry->m_callbacks.Link(DBCacheNewCallback(callback, asker, param), STPL_LINK_BEFORE, nullptr);
  if (ask)
    SendQuery(key, asker);
  return nullptr;
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::SendQuery(KEY key, uint64_t guid) {
  CDataStore msg;
  msg.Put(m_queryMessageId);
  if constexpr (sizeof(KEY) == 8)
    msg.Put((uint64_t)key);
  else
    msg.Put((uint32_t)key);
  if (m_sendGuid)
    msg.Put(guid);
  msg.Finalize();
  DBCacheServices().Send(&msg);
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::StoreRecord(const T& record, KEY key) {
  Store(key, record);
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::Store(KEY key, const T& record) {
  if (!key)
    return;
  ENTRY* entry = FindEntry(key);
  if (!entry) {
    if (m_entryCount >= m_entryLimit) {
      if (!m_limitLogged)
        DBCacheLog(m_fileName, "entry limit reached: unasked answers for new keys are dropped");
      m_limitLogged = true;
      return;
    }
    entry = CreateEntry(key);
  }
  if (entry->m_delivering) {
    if (!entry->m_deferred)
      entry->m_deferred = new (YMemAlloc(sizeof(T), __FILE__, __LINE__, YMEM_ZEROFILL)) T;
    *entry->m_deferred    = record;
    entry->m_removeAfter = 0;
    return;
  }
  entry->m_record = record;
  entry->m_valid  = 1;
  entry->m_key    = key;
  DeliverFound(entry);
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::RunCallbacks(KEY key, DBCACHECALLBACKLIST* list, bool found) {
  DELIVERY delivery = {key, list, m_deliveries};
  m_deliveries      = &delivery;
  for (DBCACHECALLBACK* cb = list->Head(); cb; cb = list->Next(cb))
    if (!cb->m_cancelled)
      cb->m_func((uint32_t)(uint64_t)key, &cb->m_guid, cb->m_param, found);
  m_deliveries = delivery.m_outer;
  DBCacheFreeCallbacks(list);
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::DeliverFound(ENTRY* entry) {
  DBCACHECALLBACKLIST list;
  list.Splice(&entry->m_callbacks, STPL_LINK_BEFORE, nullptr);
  ++entry->m_delivering;
  RunCallbacks(entry->m_key, &list, true);
  --entry->m_delivering;
  if (!entry->m_delivering)
    FinishDelivery(entry);
}

// What was asked for the entry while its callbacks ran: a removal, or a newer answer.
template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::FinishDelivery(ENTRY* entry) {
  if (entry->m_removeAfter) {
    RemoveEntry(entry);
    return;
  }
  if (!entry->m_deferred)
    return;
  entry->m_record = static_cast<T&&>(*entry->m_deferred);
  entry->FreeDeferred();
  DeliverFound(entry);
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::RemoveEntry(ENTRY* entry) {
  if (entry->m_delivering) {
    entry->m_removeAfter = 1;
    entry->FreeDeferred();
    return;
  }
  KEY key = entry->m_key;
  this->Unlink(entry);   // out of the table first: a callback asking again starts anew
  --m_entryCount;
  DBCACHECALLBACKLIST list;
  list.Splice(&entry->m_callbacks, STPL_LINK_BEFORE, nullptr);
  RunCallbacks(key, &list, false);
  this->FreeNode(entry);
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::RecordNotFound(KEY key) {
  if (ENTRY* entry = key ? FindEntry(key) : nullptr)
    RemoveEntry(entry);
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::AnswerFailed(KEY key) {
  ENTRY* entry = key ? FindEntry(key) : nullptr;
  if (entry && !entry->m_valid)
    RemoveEntry(entry);
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::Invalidate(KEY key) {
  RecordNotFound(key);
}

template <class T, class KEY, class HASHKEY>
bool DBCache<T, KEY, HASHKEY>::HandleResponse(CDataStore* msg, bool single) {
  uint32_t count = 1;
  if (!single) {
    uint8_t n = 0;
    msg->Get(n);
    count = n;
  }
  for (uint32_t i = 0; i < count && msg->IsValid(); ++i) {
    uint32_t raw = 0;
    msg->Get(raw);
    if (!msg->IsValid())
      return false;
    if (raw & DBCACHE_NOTFOUND) {
      RecordNotFound((KEY)(raw & ~DBCACHE_NOTFOUND));
      continue;
    }
    KEY key = (KEY)raw;
    T   record;
    if (!record.Read(msg) || !msg->IsValid()) {
      AnswerFailed(key);
      return false;
    }
    Store(key, record);
  }
  return msg->IsValid();
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::CancelCallback(KEY key, DBCACHECALLBACKPROC callback, void* param) {
  for (DELIVERY* d = m_deliveries; d; d = d->m_outer)
    if (d->m_key == key)
      for (DBCACHECALLBACK* cb = d->m_list->Head(); cb; cb = d->m_list->Next(cb))
        if (cb->m_func == callback && cb->m_param == param)
          cb->m_cancelled = 1;
  ENTRY* entry = FindEntry(key);
  if (!entry)
    return;
  for (DBCACHECALLBACK* cb = entry->m_callbacks.Head(); cb;) {
    DBCACHECALLBACK* next = entry->m_callbacks.Next(cb);
    if (cb->m_func == callback && cb->m_param == param) {
      entry->m_callbacks.Unlink(cb);
      cb->~DBCACHECALLBACK();
      YMemFree(cb, "DBCACHECALLBACK", YERR_KIND_TYPE, 0);
    }
    cb = next;
  }
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::SetNoSave(KEY key) {
  if (ENTRY* entry = FindEntry(key))
    entry->m_noSave = 1;
}

template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::Clear() {
  for (ENTRY* entry = this->Head(); entry;) {
    ENTRY* next = this->Next(entry);
    if (entry->m_delivering) {
      entry->m_removeAfter = 1;   // its delivery removes it when the walk ends
      entry->FreeDeferred();
    } else {
      FreeEntry(entry);
    }
    entry = next;
  }
  m_limitLogged = false;
}

// ---- the cache file ------------------------------------------------------------------------------
template <class T, class KEY, class HASHKEY>
void DBCache<T, KEY, HASHKEY>::Load() {
  if (!m_persistent)
    return;
  DBCacheFileReader file;
  if (!file.Open(m_fileName))
    return;
  DBCACHEFILEHEADER header = {m_fileTag, DBCACHE_FILE_BUILD, T::FILE_RECORD_SIZE, T::FILE_VERSION};
  if (!file.ReadHeader(header))
    return;
  if (!LoadEntries(&file))
    Clear();   // a damaged file leaves none of its records behind
}

// False for a damaged file; a key of 0 or the entry limit ends the load. A key of the file is
// looked up only when an entry of its hash's low bits has been met: the lookup walks entries
// spread over the whole heap, and a file seldom repeats a key.
template <class T, class KEY, class HASHKEY>
bool DBCache<T, KEY, HASHKEY>::LoadEntries(DBCacheFileReader* file) {
  uint8_t    data[DBCACHE_FILE_MAX_RECORD];
  uint8_t    spare[HEAD_SIZE];
  uint64_t   met[DBCACHE_LOAD_MET / 64] = {};
  CDataStore record;
  auto       bit = [&](uint32_t hash) -> uint64_t& { return met[hash % DBCACHE_LOAD_MET / 64]; };
  auto       mask = [](uint32_t hash) { return (uint64_t)1 << (hash % 64); };
  for (ENTRY* entry = this->Head(); entry; entry = this->Next(entry))
    bit(entry->m_hash) |= mask(entry->m_hash);
  for (;;) {
    const uint8_t* head = file->ReadView(HEAD_SIZE, spare, "bytesRead == sizeof(DWORD) + sizeof(KEY)");
    if (!head)
      return false;
    KEY      key;
    uint32_t size;
    memcpy(&key, head, sizeof key);
    memcpy(&size, head + sizeof key, sizeof size);
    if (!key)
      return true;
    if (size > DBCACHE_FILE_MAX_RECORD) {
      file->Log("itemSize <= (sizeof(data) / sizeof(data[0]))");
      return false;
    }
    const uint8_t* bytes = file->ReadView(size, data, "record bytes");
    if (!bytes)
      return false;
    uint32_t hash  = HashOf(key);
    ENTRY*   entry = bit(hash) & mask(hash) ? FindEntry(key) : nullptr;
    if (!entry && m_entryCount >= m_entryLimit) {
      file->Log("entry limit reached: the rest of the file is not loaded");
      return true;
    }
    if (!entry) {
      entry = CreateEntry(key);
      bit(hash) |= mask(hash);
    }
    record.SetBorrowed(bytes, size);
    // Read into the entry itself: a failure clears the whole cache anyway.
    if (!entry->m_record.Read(&record) || !record.IsRead()) {
      file->Log("record does not fill its entry");
      return false;
    }
    entry->m_valid = 1;
    entry->m_key   = key;
  }
}

template <class T, class KEY, class HASHKEY>
bool DBCache<T, KEY, HASHKEY>::Save() {
  if (!m_persistent)
    return true;
  DBCacheFileWriter file;
  if (!file.Open(m_fileName))
    return false;
  DBCACHEFILEHEADER header = {m_fileTag, DBCACHE_FILE_BUILD, T::FILE_RECORD_SIZE, T::FILE_VERSION};
  if (!file.WriteHeader(header) || !WriteEntries(&file))
    return false;
  static const KEY      s_endKey  = 0;
  static const uint32_t s_endSize = 0;
  if (!file.Write(&s_endKey, sizeof s_endKey, "bytesWritten == sizeof(endMarkerKey)") ||
      !file.Write(&s_endSize, sizeof s_endSize, "bytesWritten == sizeof(endMarker)"))
    return false;
  return file.Commit();
}

// Valid entries not marked no-save, in creation order; a record over the file's limit is left
// out, since the loader could not hold it.
template <class T, class KEY, class HASHKEY>
bool DBCache<T, KEY, HASHKEY>::WriteEntries(DBCacheFileWriter* file) {
  CDataStore store;
  for (ENTRY* entry = this->Head(); entry; entry = this->Next(entry)) {
    if (!entry->m_valid || entry->m_noSave || !entry->m_key)
      continue;
    store.Reset();
    store.Put(entry->m_key);
    uint32_t sizeAt = store.Size();
    store.Put((uint32_t)0);
    entry->m_record.Write(&store);
    uint32_t bytes = store.Size() - HEAD_SIZE;
    if (bytes > DBCACHE_FILE_MAX_RECORD)
      continue;
    store.Set(sizeAt, bytes);
    store.Finalize();
    const void* data = nullptr;
    store.GetBufferParams(&data, nullptr, nullptr);
    if (!file->Write(data, store.Size(), "bytesWritten == r.Size()"))
      return false;
  }
  return true;
}
