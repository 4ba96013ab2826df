// Profile: sections and keys in hash tables, texts interned in string blocks, the line scanner of
// the file format, the canonical writer and the replace-on-success save.
#include "Services/Profile.h"

#include "Os/OsFile.h"
#include "YErr.h"
#include "YFile2.h"
#include "YMem.h"
#include "YStr.h"
#include "stpl.h"

#include <emmintrin.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

namespace ProfileInternal {

// A name in a string block: compared without regard to case (or as the same pointer).
class NAMEKEY {
public:
  NAMEKEY&          operator=(const char* name)      { m_str = name; return *this; }
  bool              operator==(const char* name) const { return name == m_str || !YStrCmpI(m_str, name, YSTR_NOBOUND); }
  const char*       m_str = nullptr;
};

// Node storage of a profile: blocks handed out front to back and freed with the profile, since
// no section or key is removed while it lives. A load makes one node per key line; taking them
// from blocks keeps the allocator out of the loop.
struct NODEBLOCK {
  TYLink<NODEBLOCK> m_link;
  uint8_t*          Data()                           { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(NODEBLOCK) % 16 == 0, "node blocks keep their nodes 16-byte aligned");

class NODEARENA {
public:
                    NODEARENA()                      = default;
                    NODEARENA(const NODEARENA&)      = delete;
  NODEARENA&        operator=(const NODEARENA&)      = delete;
                    ~NODEARENA();
  // 16-byte aligned; from the room left in the first block without a call.
  void*             Alloc(size_t bytes) {
    bytes = (bytes + 15) & ~(size_t)15;
    if (bytes > m_left)
      return AllocBlock(bytes);
    void* at = m_next;
    m_next  += bytes;
    m_left  -= bytes;
    return at;
  }

private:
  void*             AllocBlock(size_t bytes);

  TYList<NODEBLOCK, &NODEBLOCK::m_link> m_blocks;    // the first has room
  uint8_t*          m_next = nullptr;                // the first block's room
  size_t            m_left = 0;
};

// A hash table whose nodes live in the profile's arena: freeing a node only destroys it.
template <class T>
class ARENATABLE : public TYHashTable<T, NAMEKEY> {
public:
  NODEARENA*        m_arena = nullptr;

  // Starts with `slots` slots (a power of two) instead of growing from 4.
  void              Presize(uint32_t slots)         { if (this->m_slotMask == -1) this->SetSlotCount(slots); }

protected:
  T* AllocNode(TYExplicitList<T>* slotlist, uint32_t, uint32_t) override {
    T* element = new (m_arena->Alloc(sizeof(T))) T;
    slotlist->Link(element, STPL_LINK_AFTER, nullptr);
    return element;
  }
  void FreeNode(T* element) override { element->~T(); }
};

// A key's values in order: three in the node, more in a block of their own. Emptying keeps the
// room for the next values.
class VALUES {
public:
                    VALUES()                         = default;
                    VALUES(const VALUES&)            = delete;
  VALUES&           operator=(const VALUES&)         = delete;
                    ~VALUES()                        { if (m_data != m_inline) YMemFree(m_data, __FILE__, __LINE__, 0); }

  uint32_t          Count() const                    { return m_count; }
  const char* const* Data() const                    { return m_data; }
  void              Clear()                          { m_count = 0; }
  void              Append(const char* value) {
    if (m_count == m_capacity)
      Grow();
    m_data[m_count++] = value;
  }

private:
  static constexpr uint32_t INLINE = 3;
  void              Grow();

  const char**      m_data     = m_inline;
  uint32_t          m_count    = 0;
  uint32_t          m_capacity = INLINE;
  const char*       m_inline[INLINE];
};

class KEYVALUE : public TYHashObject<KEYVALUE, NAMEKEY> {
public:
  VALUES            m_values;
};

class SECTION : public TYHashObject<SECTION, NAMEKEY> {
public:
                    ~SECTION()                       { m_keys.Clear(); }
  ARENATABLE<KEYVALUE> m_keys;
};

// Key slots of a new section: a section of a few dozen keys fills them without a rehash.
constexpr uint32_t SECTION_KEY_SLOTS = 16;

// String storage: the header, then `capacity` bytes of text.
struct STRINGBLOCK {
  TYLink<STRINGBLOCK> m_link;
  uint32_t          m_strings;    // handed out and not released
  size_t            m_capacity;
  size_t            m_used;

  char*             Text()                           { return reinterpret_cast<char*>(this + 1); }
  bool              Holds(const char* text)          {
    uintptr_t at = (uintptr_t)text, begin = (uintptr_t)Text();
    return at >= begin && at < begin + m_capacity;
  }
};

}  // namespace ProfileInternal

using namespace ProfileInternal;

// ---- node storage ------------------------------------------------------------------------------
namespace {

constexpr size_t NODE_BLOCK_BYTES = 32768 - 64;   // within the allocator's small blocks

}  // namespace

NODEARENA::~NODEARENA() {
  while (NODEBLOCK* block = m_blocks.Head()) {
    m_blocks.Unlink(block);
    block->~NODEBLOCK();
    YMemFree(block, __FILE__, __LINE__, 0);
  }
}

// A new first block for a node that does not fit in the room left (which is given up).
void* NODEARENA::AllocBlock(size_t bytes) {
  size_t     capacity = bytes > NODE_BLOCK_BYTES ? bytes : NODE_BLOCK_BYTES;
  NODEBLOCK* block    = new (YMemAlloc(sizeof(NODEBLOCK) + capacity, __FILE__, __LINE__, 0)) NODEBLOCK;
  m_blocks.Link(block, STPL_LINK_AFTER, nullptr);
  m_next = block->Data() + bytes;
  m_left = capacity - bytes;
  return block->Data();
}

void VALUES::Grow() {
  uint32_t     capacity = m_capacity * 2;
  const char** data     = static_cast<const char**>(YMemAlloc(sizeof(const char*) * capacity, __FILE__, __LINE__, 0));
  memcpy(data, m_data, sizeof(const char*) * m_count);
  if (m_data != m_inline)
    YMemFree(m_data, __FILE__, __LINE__, 0);
  m_data     = data;
  m_capacity = capacity;
}

class Profile : public CHandleObject {
public:
                    Profile              ()          { m_sections.m_arena = &m_nodes; }
                    ~Profile             () override;

  NODEARENA                                        m_nodes;
  ARENATABLE<SECTION>                              m_sections;
  TYList<STRINGBLOCK, &STRINGBLOCK::m_link>        m_blocks;   // the first is the current block
};

namespace {

// ---- string blocks -----------------------------------------------------------------------------
STRINGBLOCK* NewBlock(size_t capacity, size_t padding = 0) {
  void*        memory = YMemAlloc(sizeof(STRINGBLOCK) + capacity + padding, __FILE__, __LINE__, 0);
  STRINGBLOCK* block  = new (memory) STRINGBLOCK;
  block->m_strings  = 0;
  block->m_capacity = capacity;
  block->m_used     = 0;
  return block;
}

STRINGBLOCK* BlockOf(Profile* profile, const char* text) {
  for (STRINGBLOCK* block = profile->m_blocks.Head(); block; block = profile->m_blocks.Next(block))
    if (block->Holds(text))
      return block;
  return nullptr;
}

// A copy of the text at the end of the current block, or of a new block when it lacks room.
// (The loader shares its texts from its own block instead: ShareLoaded.)
const char* StoreString(Profile* profile, const char* text) {
  YPARAMCHECK(text, "string");
  size_t       bytes = strlen(text) + 1;
  STRINGBLOCK* block = profile->m_blocks.Head();
  if (!block || block->m_capacity - block->m_used < bytes) {
    block = NewBlock(bytes > PROFILE_BLOCK_BYTES ? bytes : PROFILE_BLOCK_BYTES);
    profile->m_blocks.Link(block, STPL_LINK_AFTER, nullptr);
  }
  char* at = block->Text() + block->m_used;
  memmove(at, text, bytes);
  block->m_used += bytes;
  ++block->m_strings;
  return at;
}

// An emptied block is used again from its start, as the current block.
void ReleaseString(Profile* profile, const char* text) {
  YPARAMCHECK(text, "string");
  STRINGBLOCK* block = BlockOf(profile, text);
  if (!YASSERTTEXT(block, "stringBlock") || !YASSERTTEXT(block->m_strings, "stringBlock->strings"))
    return;
  if (--block->m_strings)
    return;
  block->m_used = 0;
  profile->m_blocks.Link(block, STPL_LINK_AFTER, nullptr);
}

// ---- sections and keys -------------------------------------------------------------------------
// Names hash without regard to ASCII letter case, as they compare. A load hashes one name per line
// and knows its length, so the hash takes eight bytes a step with their case folded together.
inline uint64_t Load64(const char* p) { uint64_t v; memcpy(&v, p, 8); return v; }
inline uint64_t Load32(const char* p) { uint32_t v; memcpy(&v, p, 4); return v; }

// Each byte 'A'..'Z' of the word to 'a'..'z'; other bytes, those above 0x7F too, stay.
inline uint64_t FoldCase(uint64_t word) {
  constexpr uint64_t HIGH = 0x8080808080808080ull, ONES = 0x0101010101010101ull;
  uint64_t set   = word | HIGH;   // each byte's subtraction below stays within the byte
  uint64_t upper = (set - ONES * 'A') & ~(set - ONES * ('Z' + 1)) & ~word & HIGH;
  return word | upper >> 2;
}

// Both halves of the full product folded together: every bit of the high half depends on every
// bit of the word.
inline uint64_t HashStep(uint64_t hash, uint64_t word) {
  unsigned __int128 product = (unsigned __int128)(hash ^ FoldCase(word)) * 0x9E3779B97F4A7C15ull;
  return (uint64_t)product ^ (uint64_t)(product >> 64);
}

inline uint32_t HashName(const char* name, size_t length) {
  uint64_t hash = 0xCBF29CE484222325ull ^ length;
  for (; length > 8; length -= 8, name += 8)
    hash = HashStep(hash, Load64(name));
  // The last one to eight bytes, read in two overlapping halves (or byte by byte below four).
  uint64_t word = 0;
  if (length >= 4)
    word = Load32(name) | Load32(name + length - 4) << 32;
  else if (length)
    word = (uint64_t)(uint8_t)name[0] | (uint64_t)(uint8_t)name[length / 2] << 8 | (uint64_t)(uint8_t)name[length - 1] << 16;
  hash = HashStep(hash, word);
  return (uint32_t)(hash ^ hash >> 32);
}

inline uint32_t HashName(const char* name) { return HashName(name, strlen(name)); }

SECTION* FindSection(Profile* profile, const char* name) { return profile->m_sections.Find(HashName(name), name); }

KEYVALUE* FindKey(SECTION* section, const char* key) { return section->m_keys.Find(HashName(key), key); }

SECTION* FindOrAddSection(Profile* profile, const char* name) {
  uint32_t hash = HashName(name);
  if (SECTION* section = profile->m_sections.Find(hash, name))
    return section;
  SECTION* section = profile->m_sections.New(hash, StoreString(profile, name));
  section->m_keys.m_arena = &profile->m_nodes;
  section->m_keys.Presize(SECTION_KEY_SLOTS);
  return section;
}

KEYVALUE* FindOrAddKey(Profile* profile, SECTION* section, const char* key) {
  uint32_t hash = HashName(key);
  if (KEYVALUE* kv = section->m_keys.Find(hash, key))
    return kv;
  return section->m_keys.New(hash, StoreString(profile, key));
}

// The new text is stored before the old values are released, so a text that is itself one of
// them is copied before its block can be reused.
void AddValue(Profile* profile, const char* section, const char* key, const char* text, bool replace) {
  KEYVALUE*   kv     = FindOrAddKey(profile, FindOrAddSection(profile, section), key);
  const char* stored = StoreString(profile, text);
  if (replace) {
    for (uint32_t i = kv->m_values.Count(); i-- > 0;)
      ReleaseString(profile, kv->m_values.Data()[i]);
    kv->m_values.Clear();
  }
  kv->m_values.Append(stored);
}

void CheckProfile(HPROFILE profile) { YPARAMCHECK(profile, "profilePtr"); }

void CheckNames(HPROFILE profile, const char* section, const char* key) {
  CheckProfile(profile);
  YPARAMCHECK(section, "section");
  YPARAMCHECK(key, "key");
}

int Add(HPROFILE profile, const char* section, const char* key, const char* text, bool replace) {
  CheckNames(profile, section, key);
  YPARAMCHECK(text, "value");
  AddValue(profile, section, key, text, replace);
  return 1;
}

// The value text, or null.
const char* Value(HPROFILE profile, const char* section, const char* key, uint32_t index) {
  SECTION* s = FindSection(profile, section);
  if (!s)
    return nullptr;
  KEYVALUE* kv = FindKey(s, key);
  if (!kv || index >= kv->m_values.Count())
    return nullptr;
  return kv->m_values.Data()[index];
}

// The checks of a getter, then its value.
template <class T>
const char* GetValueFor(HPROFILE profile, const char* section, const char* key, T* value, uint32_t index) {
  CheckNames(profile, section, key);
  YPARAMCHECK(value, "value");
  return Value(profile, section, key, index);
}

// 'A' .. 'ABCD': up to four bytes after the quote, first byte highest.
int32_t CharacterConstant(const char* text) {
  uint32_t packed = 0;
  for (const char* p = text + 1; p < text + 5 && *p && *p != '\''; ++p)
    packed = packed << 8 | (uint8_t)*p;
  return (int32_t)packed;
}

// ---- reading -----------------------------------------------------------------------------------
// The scans of a line, sixteen bytes a step: lines, keys and items are short, and a call into
// the C library's search costs more than the search. The loaded block has SCAN_PADDING zeroed
// bytes after its text, so a step may read past the end of the span it searches.
constexpr size_t SCAN_PADDING = 16;

inline int MatchMask(const char* p, __m128i a, __m128i b) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, a), _mm_cmpeq_epi8(bytes, b)));
}

// The first of the two characters in [p, end), or end.
inline char* FindEither(char* p, char* end, char a, char b) {
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
  for (; p < end; p += 16)
    if (int mask = MatchMask(p, va, vb)) {
      char* at = p + __builtin_ctz((unsigned)mask);
      return at < end ? at : end;
    }
  return end;
}

inline char* FindLineEnd(char* p, char* end) { return FindEither(p, end, '\r', '\n'); }

// The first of the three characters in [p, end), or end.
inline char* FindAny(char* p, char* end, char a, char b, char c) {
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
  for (; p < end; p += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit   = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, va), _mm_cmpeq_epi8(bytes, vb)),
                                 _mm_cmpeq_epi8(bytes, vc));
    if (int mask = _mm_movemask_epi8(hit)) {
      char* at = p + __builtin_ctz((unsigned)mask);
      return at < end ? at : end;
    }
  }
  return end;
}

// The character in [p, end), or null.
inline char* Find(char* p, char* end, char c) {
  char* at = FindEither(p, end, c, c);
  return at < end ? at : nullptr;
}

// Every text of the loaded block is shared from it: counted there, not copied.
const char* ShareLoaded(STRINGBLOCK* block, const char* text) {
  ++block->m_strings;
  return text;
}

// A header's section: found, or made with its name shared from the block.
SECTION* AddLoadedSection(Profile* profile, STRINGBLOCK* block, const char* name, size_t length) {
  uint32_t hash    = HashName(name, length);
  SECTION* section = profile->m_sections.Find(hash, name);
  if (section)
    return section;
  section = profile->m_sections.New(hash, ShareLoaded(block, name));
  section->m_keys.m_arena = &profile->m_nodes;
  section->m_keys.Presize(SECTION_KEY_SLOTS);
  return section;
}

// A loaded line's key: found, or made with its name shared from the block.
KEYVALUE* LoadedKey(STRINGBLOCK* block, SECTION* section, const char* key, size_t keyLength) {
  uint32_t  hash = HashName(key, keyLength);
  KEYVALUE* kv   = section->m_keys.Find(hash, key);
  return kv ? kv : section->m_keys.New(hash, ShareLoaded(block, key));
}

// Splits a value (terminated at `end`) into items and appends each to the key.
void AddItems(STRINGBLOCK* block, SECTION* section, const char* key, size_t keyLength, char* value, char* end) {
  KEYVALUE* kv = nullptr;
  for (char* q = value; q < end;) {
    char* item;
    if (*q == '"') {
      item        = q + 1;
      char* close = Find(item, end, '"');
      if (close) {
        *close = 0;
        q      = close + 1;
        if (q < end && *q == ',')
          ++q;
      } else {
        q = end;
      }
    } else {
      item        = q;
      char* comma = Find(q, end, ',');
      if (comma) {
        *comma = 0;
        q      = comma + 1;
      } else {
        q = end;
      }
    }
    if (!kv)
      kv = LoadedKey(block, section, key, keyLength);
    kv->m_values.Append(ShareLoaded(block, item));
  }
}

// The line scanner, in the block's own copy of the text: it writes zeros at "]", "=", commas,
// closing quotes and line ends.
void ParseBlock(Profile* profile, STRINGBLOCK* block, size_t length) {
  char*    p       = block->Text();
  char*    end     = p + length;
  SECTION* section = nullptr;
  while (p < end) {
    if (*p == '\r' || *p == '\n') {
      ++p;
      continue;
    }
    if (*p == '/' && p[1] == '/') {   // p[1] is the terminator at the end of the text
      p = FindLineEnd(p, end);
      continue;
    }
    if (*p == '[') {
      char* lineEnd = FindLineEnd(p, end);
      if (char* close = Find(p + 1, lineEnd, ']')) {
        *close = 0;
        section = AddLoadedSection(profile, block, p + 1, (size_t)(close - p - 1));
      }
      p = lineEnd;
      continue;
    }
    // A key runs to the first "=" after its first character; a line without one is skipped.
    char* equals = FindAny(p + 1, end, '=', '\r', '\n');
    if (equals == end || *equals != '=') {
      p = equals;
      continue;
    }
    char* lineEnd = FindLineEnd(equals + 1, end);
    if (section) {
      *equals  = 0;
      *lineEnd = 0;   // the block's terminator when the text ends here
      AddItems(block, section, p, (size_t)(equals - p), equals + 1, lineEnd);
    }
    p = lineEnd < end ? lineEnd + 1 : end;
  }
}

// ---- writing -----------------------------------------------------------------------------------
bool HasLineEnd(const char* text) { return strpbrk(text, "\r\n") != nullptr; }

bool SectionWritable(const char* name) { return !strpbrk(name, "]\r\n"); }

bool KeyWritable(const char* key) {
  if (!key[0] || key[0] == '[' || (key[0] == '/' && key[1] == '/') || HasLineEnd(key))
    return false;
  return !strchr(key + 1, '=');
}

bool NeedsQuotes(const char* value) { return !value[0] || strchr(value, ','); }

bool ValueWritable(const char* value) {
  if (HasLineEnd(value))
    return false;
  if (NeedsQuotes(value) || value[0] == '"')
    return !strchr(value, '"');
  return true;
}

bool FormatKey(const KEYVALUE* kv, std::string* text) {
  if (!KeyWritable(kv->m_key.m_str))
    return false;
  text->append(kv->m_key.m_str).push_back('=');
  for (uint32_t i = 0; i < kv->m_values.Count(); ++i) {
    const char* value = kv->m_values.Data()[i];
    if (!ValueWritable(value))
      return false;
    if (i)
      text->push_back(',');
    if (NeedsQuotes(value))
      text->append("\"").append(value).append("\"");
    else
      text->append(value);
  }
  text->append("\r\n");
  return true;
}

// ---- the file ----------------------------------------------------------------------------------
bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += (size_t)n;
  }
  return true;
}

// A new file beside the target, with the mode a new file gets (the target's own when it exists).
int CreateTemporary(const char* native, char* temp, size_t size) {
  static uint32_t s_serial;
  for (int attempt = 0; attempt < 100; ++attempt) {
    snprintf(temp, size, "%s.%ld.%u.tmp", native, (long)getpid(), ++s_serial);
    int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      struct stat target;
      if (fd >= 0 && stat(native, &target) == 0)
        fchmod(fd, target.st_mode & 07777);
      return fd;
    }
  }
  return -1;
}

bool ReplaceFile(const char* native, const std::string& text) {
  char temp[OS_MAX_PATH + 32];
  int  fd = CreateTemporary(native, temp, sizeof temp);
  if (fd < 0)
    return false;
  bool written = WriteAll(fd, text) && fsync(fd) == 0;
  written &= close(fd) == 0;
  if (written && rename(temp, native) == 0)
    return true;
  unlink(temp);
  return false;
}

}  // namespace

// ---- Profile -----------------------------------------------------------------------------------
// A section's key table destroys its nodes with its chunks; the names need not outlive them.
Profile::~Profile() {
  m_sections.Clear();
  while (STRINGBLOCK* block = m_blocks.Head()) {
    m_blocks.Unlink(block);
    block->~STRINGBLOCK();
    YMemFree(block, __FILE__, __LINE__, 0);
  }
}

// ---- life and files ----------------------------------------------------------------------------
HPROFILE ProfileCreate() { return new Profile; }

void ProfileDestroy(HPROFILE profile) { delete profile; }

int ProfileLoad(HPROFILE profile, const char* path) {
  CheckProfile(profile);
  YPARAMCHECK(path, "path");
  size_t length = strlen(path);
  if (length >= PROFILE_PATH_CHARS)
    return 0;
  char name[PROFILE_PATH_CHARS];
  memcpy(name, path, length + 1);
  // Bytes of multibyte characters are never white space.
  while (length > 1 && (unsigned char)name[length - 1] < 0x80 && isspace((unsigned char)name[length - 1]))
    name[--length] = 0;
  void*    data = nullptr;
  uint32_t size = 0;
  if (!YFileLoadFile(name, &data, &size, 0, nullptr))
    return 0;
  ProfileLoadFromMemory(profile, static_cast<const char*>(data), size);
  YFileUnloadFile(data);
  return 1;
}

int ProfileLoadFromMemory(HPROFILE profile, const char* text, size_t length) {
  CheckProfile(profile);
  YPARAMCHECK(text || !length, "text");
  if (const void* zero = length ? memchr(text, 0, length) : nullptr)
    length = (size_t)(static_cast<const char*>(zero) - text);
  STRINGBLOCK* block = NewBlock(length + 1, SCAN_PADDING);
  if (length)
    memcpy(block->Text(), text, length);
  memset(block->Text() + length, 0, 1 + SCAN_PADDING);
  block->m_used         = block->m_capacity;
  profile->m_blocks.Link(block, STPL_LINK_BEFORE, nullptr);
  ParseBlock(profile, block, length);
  return 1;
}

int ProfileFormat(HPROFILE profile, std::string* text) {
  CheckProfile(profile);
  YPARAMCHECK(text, "text");
  text->clear();
  for (SECTION* section = profile->m_sections.Head(); section; section = profile->m_sections.Next(section)) {
    if (!SectionWritable(section->m_key.m_str))
      return 0;
    text->append("[").append(section->m_key.m_str).append("]\r\n");
    for (KEYVALUE* kv = section->m_keys.Head(); kv; kv = section->m_keys.Next(kv))
      if (!FormatKey(kv, text))
        return 0;
    text->append("\r\n");
  }
  return 1;
}

int ProfileSave(HPROFILE profile, const char* path) {
  CheckProfile(profile);
  YPARAMCHECK(path, "path");
  if (strlen(path) >= PROFILE_PATH_CHARS)
    return 0;
  std::string text;
  char        native[OS_MAX_PATH];
  if (!ProfileFormat(profile, &text) || !OsPathToNative(path, native, sizeof native))
    return 0;
  return ReplaceFile(native, text) ? 1 : 0;
}

// ---- additions and replacements ----------------------------------------------------------------
int ProfileAddBool(HPROFILE p, const char* s, const char* k, int v) { return Add(p, s, k, v ? "true" : "false", false); }
int ProfileSetBool(HPROFILE p, const char* s, const char* k, int v) { return Add(p, s, k, v ? "true" : "false", true); }

int ProfileAddInt(HPROFILE p, const char* s, const char* k, int32_t v) {
  char text[16];
  YStrPrintf(text, sizeof text, "%d", (int)v);
  return Add(p, s, k, text, false);
}
int ProfileSetInt(HPROFILE p, const char* s, const char* k, int32_t v) {
  char text[16];
  YStrPrintf(text, sizeof text, "%d", (int)v);
  return Add(p, s, k, text, true);
}

int ProfileAddInt64(HPROFILE p, const char* s, const char* k, int64_t v) {
  char text[24];
  YStrPrintf(text, sizeof text, "%" PRId64, v);
  return Add(p, s, k, text, false);
}
int ProfileSetInt64(HPROFILE p, const char* s, const char* k, int64_t v) {
  char text[24];
  YStrPrintf(text, sizeof text, "%" PRId64, v);
  return Add(p, s, k, text, true);
}

int ProfileAddFloat(HPROFILE p, const char* s, const char* k, float v) {
  char text[64];
  YStrPrintf(text, sizeof text, "%f", (double)v);
  return Add(p, s, k, text, false);
}
int ProfileSetFloat(HPROFILE p, const char* s, const char* k, float v) {
  char text[64];
  YStrPrintf(text, sizeof text, "%f", (double)v);
  return Add(p, s, k, text, true);
}

int ProfileAddUnreal(HPROFILE p, const char* s, const char* k, const CUnreal* v) {
  CheckNames(p, s, k);
  YPARAMCHECK(v, "value");
  char text[64];
  CUnreal::ToString(*v, text, sizeof text, 1, -1);
  return Add(p, s, k, text, false);
}
int ProfileSetUnreal(HPROFILE p, const char* s, const char* k, const CUnreal* v) {
  CheckNames(p, s, k);
  YPARAMCHECK(v, "value");
  char text[64];
  CUnreal::ToString(*v, text, sizeof text, 1, -1);
  return Add(p, s, k, text, true);
}

int ProfileAddString(HPROFILE p, const char* s, const char* k, const char* v) { return Add(p, s, k, v, false); }
int ProfileSetString(HPROFILE p, const char* s, const char* k, const char* v) { return Add(p, s, k, v, true); }

// ---- queries -------------------------------------------------------------------------------------
int ProfileGetBool(HPROFILE p, const char* s, const char* k, bool* value, uint32_t index) {
  const char* text = GetValueFor(p, s, k, value, index);
  *value = text && !YStrCmpI(text, "true", YSTR_NOBOUND);
  return text ? 1 : 0;
}

int ProfileGetInt(HPROFILE p, const char* s, const char* k, int32_t* value, uint32_t index) {
  const char* text = GetValueFor(p, s, k, value, index);
  *value = !text ? 0 : text[0] == '\'' ? CharacterConstant(text) : YStrToInt(text);
  return text ? 1 : 0;
}

int ProfileGetInt64(HPROFILE p, const char* s, const char* k, int64_t* value, uint32_t index) {
  const char* text = GetValueFor(p, s, k, value, index);
  *value = text ? YStrToInt64(text) : 0;
  return text ? 1 : 0;
}

int ProfileGetFloat(HPROFILE p, const char* s, const char* k, float* value, uint32_t index) {
  const char* text = GetValueFor(p, s, k, value, index);
  *value = text ? YStrToFloat(text) : 0.0f;
  return text ? 1 : 0;
}

int ProfileGetUnreal(HPROFILE p, const char* s, const char* k, CUnreal* value, uint32_t index) {
  const char* text = GetValueFor(p, s, k, value, index);
  *value = text ? CUnreal::FromString(text) : CUnreal::FromBits(0);
  return text ? 1 : 0;
}

int ProfileGetString(HPROFILE p, const char* s, const char* k, char* buffer, size_t size, uint32_t index) {
  const char* text = GetValueFor(p, s, k, buffer, index);
  if (!text) {
    if (size)
      buffer[0] = 0;
    return 0;
  }
  if (size)
    YStrCopy(buffer, text, size);
  return 1;
}

const char* ProfileGetValue(HPROFILE p, const char* s, const char* k, uint32_t index) {
  CheckNames(p, s, k);
  return Value(p, s, k, index);
}

uint32_t ProfileGetValueCount(HPROFILE p, const char* s, const char* k) {
  CheckNames(p, s, k);
  SECTION*  section = FindSection(p, s);
  KEYVALUE* kv      = section ? FindKey(section, k) : nullptr;
  return kv ? kv->m_values.Count() : 0;
}

int32_t ProfileFindValue(HPROFILE p, const char* s, const char* k, const char* value) {
  CheckNames(p, s, k);
  YPARAMCHECK(value, "value");
  SECTION*  section = FindSection(p, s);
  KEYVALUE* kv      = section ? FindKey(section, k) : nullptr;
  for (uint32_t i = 0; kv && i < kv->m_values.Count(); ++i)
    if (!YStrCmpI(kv->m_values.Data()[i], value, YSTR_NOBOUND))
      return (int32_t)i;
  return -1;
}

int ProfileHasSection(HPROFILE p, const char* s) {
  CheckProfile(p);
  YPARAMCHECK(s, "section");
  return FindSection(p, s) ? 1 : 0;
}

void ProfileEnumSections(HPROFILE p, PROFILEENUMSECTIONSPROC callback, uintptr_t userData) {
  CheckProfile(p);
  YPARAMCHECK(callback, "callback");
  for (SECTION* section = p->m_sections.Head(); section; section = p->m_sections.Next(section))
    callback(section->m_key.m_str, userData);
}

void ProfileEnumKeys(HPROFILE p, const char* s, PROFILEENUMKEYSPROC callback, uintptr_t userData) {
  CheckProfile(p);
  YPARAMCHECK(s, "section");
  YPARAMCHECK(callback, "callback");
  SECTION* pSection = FindSection(p, s);
  YPARAMCHECK(pSection, "pSection");
  for (KEYVALUE* kv = pSection->m_keys.Head(); kv; kv = pSection->m_keys.Next(kv))
    callback(kv->m_key.m_str, kv->m_values.Count() ? kv->m_values.Data()[0] : "", userData);
}
