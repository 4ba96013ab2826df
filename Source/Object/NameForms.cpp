/*
 * Manages the texts of records: single strings held in a slot, and sets of four name forms packed
 * into one block. A read runs through CRecordReader, which hands out pointers into its bytes;
 * ReadTexts collects them, and Build copies them into the block. Until that copy the reader must
 * stay alive. Both kinds of holder use their inner room for short texts and the allocator for
 * longer ones, so every release first checks that the pointer is not the room. New text is copied
 * before old text is freed, because the source may lie in the old storage.
 */
#include "Object/NameForms.h"

#include "Base/CDataStore.h"
#include "FrameScript/FrameScript.h"
#include "YMem.h"

#include <cstring>

namespace {

// The allocator hashes its tag whenever the call site differs from its last one: every text of
// the records comes from this one site, so a record's texts after its first one skip the hash.
constexpr const char* s_tag = "NameForms.cpp";

char* AllocText(size_t bytes) {
  return static_cast<char*>(YMemAlloc(bytes, s_tag, __LINE__, 0));
}

void FreeText(char* text) {
  YMemFree(text, s_tag, __LINE__, 0);
}

// The same n bytes at a and b.
bool SameBytes(const char* a, const char* b, uint32_t n) {
  uint32_t i = 0;
  // Copying into words avoids unaligned access; 19 bytes are compared as two words and three
  // single bytes.
  for (; n - i >= 8; i += 8) {
    uint64_t x, y;
    memcpy(&x, a + i, 8);
    memcpy(&y, b + i, 8);
    if (x != y)
      return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i])
      return false;
  return true;
}

}  // namespace

void RecordSetText(char** slot, const char* text, char* room, uint32_t roomBytes) {
  if (!text) {
    RecordFreeText(slot, room);
    return;
  }
  RecordSetText(slot, text, strlen(text), room, roomBytes);
}

void RecordSetText(char** slot, const char* text, size_t length, char* room, uint32_t roomBytes) {
  char* old = *slot;
  // The held text set to itself at its full length needs no work. A shorter length goes on and
  // cuts the text.
  if (text == old && !old[length])
    return;
  // The NUL needs a place too: a room of 64 bytes takes 63 characters, while 64 characters get an
  // allocation of 65 bytes. With no room, even an empty text is allocated.
  char* copy = length < roomBytes ? room : AllocText(length + 1);
  memmove(copy, text, length);   // text may lie in the room
  copy[length] = 0;
  *slot        = copy;
  // Freed only after the copy, since text may point into it.
  if (old && old != room)
    FreeText(old);
}

void RecordFreeText(char** slot, const char* room) {
  if (*slot && *slot != room)
    FreeText(*slot);
  *slot = nullptr;
}

void RecordSetString(char** slot, const char* text) {
  RecordSetText(slot, text, nullptr, 0);
}

void RecordFreeString(char** slot) {
  RecordFreeText(slot, nullptr);
}

void RecordFailRead(CDataStore* store) {
  store->Seek(store->Size() + 1);
}

// ---- CRecordReader ------------------------------------------------------------------------------
CRecordReader::CRecordReader(CDataStore* store)
    : m_store(store), m_data(m_bytes), m_start(0), m_have(0), m_at(0), m_failed(!store->IsValid()) {
  if (m_failed)
    return;
  m_start             = store->Tell();
  uint32_t    left    = store->Size() - m_start;
  const void* data    = nullptr;
  uint32_t    alloc   = 0;
  store->GetBufferParams(&data, nullptr, &alloc);
  if (alloc == CDATASTORE_BORROWED) {   // the whole stream lies in memory at data
    m_data = static_cast<const uint8_t*>(data) + m_start;
    m_have = left;
    return;
  }
  // The store may hold less than the buffer, and asking for more than is left would fail a short
  // but complete record.
  m_have = left < RECORDREADER_BYTES ? left : RECORDREADER_BYTES;
  store->GetData(m_bytes, m_have);
  if (!store->IsValid())
    Fail();
}

void CRecordReader::Fail() {
  m_failed = true;
  m_have = m_at = 0;   // every later field fails too
}

bool CRecordReader::Finish() {
  if (m_failed) {
    RecordFailRead(m_store);
    return false;
  }
  // The buffered read may have run far past the record. From a start of 100 with fields of 60
  // bytes, the store goes back to 160 even if 2048 were taken.
  m_store->Seek(m_start + m_at);
  return true;
}

// ---- CNameForms ------------------------------------------------------------------------------
CNameForms::CNameForms(CNameForms&& other) noexcept : CNameForms() {
  *this = static_cast<CNameForms&&>(other);
}

// Starts from the empty state because the assignment calls Clear, which reads m_block.
CNameForms::CNameForms(const CNameForms& other) : CNameForms() {
  *this = other;
}

CNameForms& CNameForms::operator=(const CNameForms& other) {
  if (this == &other)
    return *this;
  Clear();
  if (other.m_block) {
    m_block = other.m_bytes <= NAMEFORMS_ROOM ? m_room : AllocText(other.m_bytes);
    memcpy(m_block, other.m_block, other.m_bytes);
  }
  m_bytes = other.m_bytes;
  // The offsets count from the start of the block, so they hold unchanged in the copy.
  memcpy(m_at, other.m_at, sizeof m_at);
  return *this;
}

// An allocation changes hands; forms in the other's room are copied into this one's.
CNameForms& CNameForms::operator=(CNameForms&& other) noexcept {
  if (this == &other)
    return *this;
  // Only an allocation can be taken over, as the room is part of the other object. In the else
  // branch other is a named value, so the copying assignment is chosen and not this one again.
  if (other.m_block && other.m_block != other.m_room) {
    Clear();
    m_block = other.m_block;
    m_bytes = other.m_bytes;
    memcpy(m_at, other.m_at, sizeof m_at);
    other.m_block = nullptr;
  } else {
    *this = other;
  }
  // The taken block was already set to null, so this does not free it.
  other.Clear();
  return *this;
}

CNameForms::~CNameForms() {
  Clear();
}

void CNameForms::Clear() {
  if (m_block && m_block != m_room)
    FreeText(m_block);
  m_block = nullptr;
  m_bytes = 0;
  for (uint32_t& at : m_at)
    at = NONE;
}

void CNameForms::Build(const TEXTS& texts) {
  // The first pass counts each run of equal pointers once: "Wolf" followed by three times the same
  // "Wolves" needs 5 + 7 = 12 bytes, with offsets 0, 5, 5, 5. Pointers are compared and not
  // contents.
  uint32_t bytes = 0;
  for (uint32_t i = 0; i < NAMEFORMS_COUNT; ++i)
    if (texts.m_text[i] && (!i || texts.m_text[i] != texts.m_text[i - 1]))
      bytes += texts.m_length[i] + 1;
  // Forms for the room are put together apart from it while they may lie in it.
  char     local[NAMEFORMS_ROOM];
  char*    room  = m_block == m_room ? local : m_room;
  char*    block = !bytes ? nullptr : bytes <= NAMEFORMS_ROOM ? room : AllocText(bytes);
  uint32_t at[NAMEFORMS_COUNT];
  uint32_t used = 0;
  for (uint32_t i = 0; i < NAMEFORMS_COUNT; ++i) {
    if (!texts.m_text[i]) {
      at[i] = NONE;
    } else if (i && texts.m_text[i] == texts.m_text[i - 1]) {
      at[i] = at[i - 1];
    } else {
      memcpy(block + used, texts.m_text[i], texts.m_length[i]);
      block[used + texts.m_length[i]] = 0;
      at[i] = used;
      used += texts.m_length[i] + 1;
    }
  }
  Clear();   // only now: the texts may lie in the old block
  // The stack buffer ends with this function, so its forms move into the room now that the old
  // ones are no longer needed.
  if (block == local) {
    memcpy(m_room, local, used);
    block = m_room;
  }   // else already in place
  m_block = block;
  m_bytes = used;
  memcpy(m_at, at, sizeof m_at);
}

bool CNameForms::ReadTexts(CRecordReader* in, TEXTS* texts) {
  for (uint32_t i = 0; i < NAMEFORMS_COUNT; ++i) {
    uint32_t    length = 0;
    const char* text   = in->GetString(NAMEFORMS_CHARS, &length);
    if (!text)
      return false;
    const char* before = i ? texts->m_text[i - 1] : nullptr;
    // An empty form takes the one before it, which may itself be shared: "Wolf", "Wolves", "", ""
    // gives "Wolves" for the last three. An empty first form stays an empty text.
    if (before && (!length || (length == texts->m_length[i - 1] && SameBytes(text, before, length)))) {
      texts->m_text[i]   = before;   // shares the bytes of the form before it
      texts->m_length[i] = texts->m_length[i - 1];
      continue;
    }
    texts->m_text[i]   = text;
    texts->m_length[i] = length;
  }
  return true;
}

void CNameForms::Assign(const TEXTS& texts) {
  Build(texts);   // frees the forms it replaces
}

bool CNameForms::Read(CDataStore* store) {
  CRecordReader in(store);
  TEXTS         texts;
  // The result can be ignored: a failed field is remembered by the reader, and Finish returns
  // false before the incomplete texts are used.
  ReadTexts(&in, &texts);
  if (!in.Finish())
    return false;
  // The texts point into the reader or the store's memory, so they are copied while the reader
  // still exists.
  Assign(texts);
  return true;
}

void CNameForms::Write(CDataStore* store) const {
  // Shared forms are written out in full; reading them back finds them equal and shares them
  // again.
  for (uint32_t i = 0; i < NAMEFORMS_COUNT; ++i)
    store->Put(Get(i));
}

const char* CNameForms::Get(uint32_t index) const {
  // The range check comes first, so a bad index never reaches m_at.
  return index < NAMEFORMS_COUNT && m_at[index] != NONE ? m_block + m_at[index] : "";
}

const char* CNameForms::GetForCount(int count) const {
  // A negative plural index turns into a large unsigned one, for which Get returns "".
  return Get((uint32_t)FrameScript_GetPluralIndex(count));
}

void CNameForms::Set(uint32_t index, const char* text) {
  if (index >= NAMEFORMS_COUNT)
    return;
  TEXTS texts;
  // Shared forms come out as equal pointers, so Build keeps them shared. Changing form 0 of four
  // shared ones leaves forms 1 to 3 with the old text.
  for (uint32_t i = 0; i < NAMEFORMS_COUNT; ++i)
    texts.m_text[i] = m_at[i] != NONE ? m_block + m_at[i] : nullptr;
  // A null text removes the form.
  texts.m_text[index] = text;
  for (uint32_t i = 0; i < NAMEFORMS_COUNT; ++i)
    texts.m_length[i] = texts.m_text[i] ? (uint32_t)strlen(texts.m_text[i]) : 0;
  Build(texts);
}
