// The string-pair table: a small process-wide cache of key/value texts (the crash writer keeps
// its address descriptions here). Texts live packed in 8192-byte chunks, so a pair costs no
// allocation of its own; an open-addressed slot array points at the keys. One spin word
// serialises all use, and a Find(key) keeps it until Find(nullptr) or Add ends the lookup.
#include "YStr.h"

#include "YErr.h"
#include "YMem.h"

#include <atomic>
#include <cstring>
#include <sched.h>

namespace {

constexpr size_t   CHUNK_BYTES    = 8192;
constexpr size_t   MAX_TEXT       = 255;   // characters of a stored key or value
constexpr uint32_t FIRST_EXPONENT = 10;
constexpr int      EXTRA_PROBES   = 8;

struct Chunk {
  Chunk* next;
  char   text[CHUNK_BYTES - sizeof(Chunk*)];
};
static_assert(sizeof(Chunk) == CHUNK_BYTES, "a chunk is one 8192-byte block");

// A pair may use a chunk up to its byte 8190, so that byte 8191 always stays 0.
constexpr size_t CHUNK_TEXT_LIMIT = CHUNK_BYTES - 1 - sizeof(Chunk*);

struct PairTable {
  Chunk*       chunks;      // newest first
  size_t       used;        // bytes used in the newest chunk's text
  const char** slots;       // 2^exponent keys, or null before first use
  uint32_t     exponent;
  size_t       strings;     // stored texts, two per pair
  const char*  lastValue;   // what the last Find(key) found
};

PairTable            s_table;
std::atomic<int32_t> s_spin;
thread_local bool    s_held;   // this thread holds the spin word

void Lock() {
  if (s_held)
    return;
  for (;;) {
    if (s_spin.fetch_add(1, std::memory_order_acquire) + 1 == 1)
      break;
    s_spin.fetch_sub(1, std::memory_order_relaxed);
    while (s_spin.load(std::memory_order_relaxed) != 0)
      sched_yield();
  }
  s_held = true;
}

void Unlock() {
  if (!s_held)
    return;
  s_held = false;
  s_spin.fetch_sub(1, std::memory_order_release);
}

inline size_t SlotCount() { return s_table.slots ? size_t(1) << s_table.exponent : 0; }

inline const char* ValueOf(const char* key) { return key + strlen(key) + 1; }

inline bool Fits(const char* const* slots, size_t index, const char* key) {
  return !slots[index] || !strcmp(slots[index], key);
}

// The slot for key in slots (2^exponent of them): empty or holding the same key; -1 for none.
long ProbeIn(const char* const* slots, uint32_t exponent, const char* key, uint32_t hash) {
  size_t mask  = (size_t(1) << exponent) - 1;
  size_t index = hash & mask;
  if (Fits(slots, index, key))
    return long(index);
  index = (hash >> exponent) & mask;
  if (Fits(slots, index, key))
    return long(index);
  for (int i = 1; i <= EXTRA_PROBES; ++i) {
    size_t next = (index + size_t(i)) & mask;
    if (Fits(slots, next, key))
      return long(next);
  }
  return -1;
}

void Grow() {
  uint32_t     exponent = s_table.slots ? s_table.exponent + 1 : FIRST_EXPONENT;
  size_t       count    = size_t(1) << exponent;
  const char** slots    = static_cast<const char**>(YMemAlloc(count * sizeof(char*), __FILE__, __LINE__, 0));
  memset(slots, 0, count * sizeof(char*));
  for (size_t i = 0, old = SlotCount(); i < old; ++i) {
    const char* key = s_table.slots[i];
    if (!key)
      continue;
    long index = ProbeIn(slots, exponent, key, YStrHashI(key));
    if (index >= 0)   // a pair with no room in the new array drops out of the cache
      slots[index] = key;
  }
  if (s_table.slots)
    YMemFree(s_table.slots, __FILE__, __LINE__, 0);
  s_table.slots    = slots;
  s_table.exponent = exponent;
}

long Probe(const char* key) {
  if (s_table.strings >= SlotCount())
    Grow();
  return ProbeIn(s_table.slots, s_table.exponent, key, YStrHashI(key));
}

char* Reserve(size_t bytes) {
  if (!s_table.chunks || s_table.used + bytes > CHUNK_TEXT_LIMIT) {
    Chunk* chunk = static_cast<Chunk*>(YMemAlloc(sizeof(Chunk), __FILE__, __LINE__, 0));
    memset(chunk, 0, sizeof(Chunk));
    chunk->next    = s_table.chunks;
    s_table.chunks = chunk;
    s_table.used   = 0;
  }
  char* text = s_table.chunks->text + s_table.used;
  s_table.used += bytes;
  return text;
}

// Stores the pair; returns the stored value, or null when the key cannot be stored. A key
// longer than a stored key may be is refused rather than cut, since a cut copy would answer
// for a different key.
const char* Store(const char* key, const char* value) {
  size_t keyLen = strlen(key);
  if (keyLen > MAX_TEXT)
    return nullptr;
  size_t valueLen = strnlen(value, MAX_TEXT);
  long   index    = Probe(key);
  if (index < 0)
    return nullptr;
  char* copy = Reserve(keyLen + 1 + valueLen + 1);
  memcpy(copy, key, keyLen);
  copy[keyLen] = 0;
  memcpy(copy + keyLen + 1, value, valueLen);
  copy[keyLen + 1 + valueLen] = 0;
  if (!s_table.slots[index])
    s_table.strings += 2;
  s_table.slots[index] = copy;
  return copy + keyLen + 1;
}

}  // namespace

const char* YStrTableFind(const char* key) {
  if (!key) {
    const char* value = s_held ? s_table.lastValue : nullptr;
    Unlock();
    return value;
  }
  Lock();
  long index        = Probe(key);
  s_table.lastValue = index >= 0 && s_table.slots[index] ? ValueOf(s_table.slots[index]) : nullptr;
  return s_table.lastValue;
}

const char* YStrTableAdd(const char* key, const char* value) {
  YPARAMCHECK(key, "key");
  YPARAMCHECK(value, "value");
  Lock();
  const char* stored = Store(key, value);
  Unlock();
  return stored ? stored : value;
}

void YStrTableClear() {
  bool held = s_held;
  Lock();
  for (Chunk* chunk = s_table.chunks; chunk;) {
    Chunk* next = chunk->next;
    YMemFree(chunk, __FILE__, __LINE__, 0);
    chunk = next;
  }
  if (s_table.slots)
    YMemFree(s_table.slots, __FILE__, __LINE__, 0);
  s_table = PairTable{};
  if (!held)
    Unlock();
}
