// NameForms: the four grammatical forms of a name that creature, game-object and item records
// carry, and the owned-string helpers the records share. Texts are copies owned by the holder;
// on the wire an empty form 1..3 stands for the form before it.
//
// A holder may keep room for short texts inside itself: a cache entry holds its record, so a
// record whose texts fit its room costs no allocation beyond the entry's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CDataStore;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NAMEFORMS_COUNT = 4;
constexpr uint32_t NAMEFORMS_CHARS = 256;   // a form of at most 255 characters and its NUL
constexpr uint32_t NAMEFORMS_ROOM  = 64;    // bytes of the forms held without an allocation
constexpr uint32_t RECORDREADER_BYTES = 2048;   // the longest record a CRecordReader reads

// ---- owned strings ---------------------------------------------------------------------------
// Replaces *slot with a copy of text (null leaves it null), freeing what it held.
void        RecordSetString (char** slot, const char* text);
void        RecordFreeString(char** slot);
// The same for a holder with room of roomBytes at room (null, 0: none); *slot is null, room or
// an allocation. text may lie in what *slot holds.
void        RecordSetText   (char** slot, const char* text, char* room, uint32_t roomBytes);
void        RecordSetText   (char** slot, const char* text, size_t length, char* room, uint32_t roomBytes);
void        RecordFreeText  (char** slot, const char* room);
// Puts the store into its lasting read-error state: a record whose values cannot be held.
void        RecordFailRead  (CDataStore* store);

// ---- CRecordReader: a record's fields read from memory -------------------------------------------
// Reads the fields where a borrowed store's bytes lie, and otherwise takes the bytes at the
// store's read position (up to RECORDREADER_BYTES) in one read, so that the fields cost no call
// each. A field that does not fit fails like the store's own read: it and every later one.
// Finish must follow: it moves the store to the end of the fields read, or puts it into its
// lasting error state when one failed, as reading them from the store would have.
class CRecordReader {
public:
  explicit      CRecordReader(CDataStore* store);
                CRecordReader(const CRecordReader&) = delete;
  CRecordReader& operator=(const CRecordReader&) = delete;

  template <class V>
  void          Get      (V& value) {
    if (m_have - m_at < sizeof value)
      return Fail();
    memcpy(&value, m_data + m_at, sizeof value);
    m_at += (uint32_t)sizeof value;
  }
  // The next bytes, left in the reader (null when they do not fit).
  const uint8_t* Take    (uint32_t bytes) {
    if (m_have - m_at < bytes) {
      Fail();
      return nullptr;
    }
    m_at += bytes;
    return m_data + m_at - bytes;
  }
  // A text that fits maxChars bytes with its NUL: its bytes in the reader and its length, or null.
  const char*   GetString(uint32_t maxChars, uint32_t* length) {
    uint32_t    left = m_have - m_at;
    const char* text = reinterpret_cast<const char*>(m_data + m_at);
    const char* nul  = FindNul(text, left < maxChars ? left : maxChars);
    if (!nul) {
      Fail();
      return nullptr;
    }
    *length = (uint32_t)(nul - text);
    m_at += *length + 1;
    return text;
  }
  bool          IsValid  () const                          { return !m_failed; }
  // False when a field failed.
  bool          Finish   ();

private:
  // The first NUL of the bytes, eight at a time: a zero byte sets the top bit of its own byte,
  // and the lowest one set is the first zero.
  static const char* FindNul(const char* bytes, uint32_t count) {
    uint32_t i = 0;
    for (; count - i >= 8; i += 8) {
      uint64_t word;
      memcpy(&word, bytes + i, 8);
      uint64_t zero = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
      if (zero)
        return bytes + i + (__builtin_ctzll(zero) >> 3);
    }
    for (; i < count; ++i)
      if (!bytes[i])
        return bytes + i;
    return nullptr;
  }
  void          Fail     ();

  CDataStore*   m_store;
  const uint8_t* m_data;        // the store's own bytes, or m_bytes
  uint32_t      m_start;        // the store's read position when the bytes were taken
  uint32_t      m_have;
  uint32_t      m_at;
  bool          m_failed;
  uint8_t       m_bytes[RECORDREADER_BYTES];
};

// ---- CRecordStringT: one owned text of a record, copied deeply --------------------------------
template <uint32_t ROOM>
struct CRecordRoom {
  char*         Room()                                    { return m_room; }
  char          m_room[ROOM];
};
template <>
struct CRecordRoom<0> {
  char*         Room()                                    { return nullptr; }
};

// ROOM bytes inside the holder take a text that fits them with its NUL; a longer one is
// allocated.
template <uint32_t ROOM>
class CRecordStringT : private CRecordRoom<ROOM> {
public:
                CRecordStringT()                           : m_str(nullptr) {}
                CRecordStringT(const CRecordStringT& other) : m_str(nullptr) { Set(other.m_str); }
  CRecordStringT& operator=(const CRecordStringT& other)   { Set(other.m_str); return *this; }
                CRecordStringT(CRecordStringT&& other) noexcept : m_str(nullptr) { Take(other); }
  CRecordStringT& operator=(CRecordStringT&& other) noexcept { Take(other); return *this; }
                ~CRecordStringT()                          { RecordFreeText(&m_str, this->Room()); }

  void          Set      (const char* text)                { RecordSetText(&m_str, text, this->Room(), ROOM); }
  // length characters at text, which is not null (its NUL need not follow).
  void          Set      (const char* text, size_t length) { RecordSetText(&m_str, text, length, this->Room(), ROOM); }
  bool          IsHeld   () const                          { return m_str != nullptr; }
  const char*   Get      () const                          { return m_str ? m_str : ""; }

  char*         m_str;          // null: none

private:
  // An allocation changes hands; a text in the other's room is copied into this one's.
  void          Take     (CRecordStringT& other) {
    if (this == &other)
      return;
    if (!other.m_str || other.m_str == other.Room()) {
      Set(other.m_str);
      RecordFreeText(&other.m_str, other.Room());
      return;
    }
    RecordFreeText(&m_str, this->Room());
    m_str       = other.m_str;
    other.m_str = nullptr;
  }
};
typedef CRecordStringT<0> CRecordString;

// ---- CNameForms ------------------------------------------------------------------------------
// The four forms live in one block, back to back with their NULs; a form equal to the one before
// it shares its bytes. The block is the holder's room when it fits there.
class CNameForms {
public:
                CNameForms()                              : m_block(nullptr), m_bytes(0), m_at{NONE, NONE, NONE, NONE} {}
                CNameForms(const CNameForms& other);
  CNameForms&   operator=(const CNameForms& other);
                CNameForms(CNameForms&& other) noexcept;
  CNameForms&   operator=(CNameForms&& other) noexcept;
                ~CNameForms();

  // The four forms as read: texts inside the reader, an empty form 1..3 or one equal to the
  // form before it given as that form.
  struct TEXTS {
    const char* m_text[NAMEFORMS_COUNT];
    uint32_t    m_length[NAMEFORMS_COUNT];
  };

  // Reads the four forms; false (the held forms kept) when the store fails.
  bool          Read     (CDataStore* store);
  // The same in two steps, for a record that reads more fields before it takes its forms.
  static bool   ReadTexts(CRecordReader* in, TEXTS* texts);
  void          Assign   (const TEXTS& texts);
  // Puts all four held forms (a missing one as "").
  void          Write    (CDataStore* store) const;
  // Form index (0..3), "" when not held.
  const char*   Get      (uint32_t index) const;
  // The form the script layer's plural rule picks for count.
  const char*   GetForCount(int count) const;
  void          Set      (uint32_t index, const char* text);
  void          Clear    ();

private:
  static constexpr uint32_t NONE = 0xFFFFFFFF;   // m_at of a form not held

  // Replaces the forms with copies of texts (null: not held); a form given by the same pointer
  // as the one before it shares its bytes. The texts may lie in the current block.
  void          Build    (const TEXTS& texts);

  char*         m_block;        // null, m_room or an allocation
  uint32_t      m_bytes;
  uint32_t      m_at[NAMEFORMS_COUNT];   // offset of each form in m_block, or NONE
  char          m_room[NAMEFORMS_ROOM];
};
