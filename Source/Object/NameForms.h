// NameForms: the four grammatical forms of a name that creature, game-object and item records
// carry, and the owned-string helpers the records share. Each form is an allocated copy owned by
// the holder; on the wire an empty form 1..3 stands for the form before it.
#pragma once

#include <cstdint>

class CDataStore;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NAMEFORMS_COUNT = 4;
constexpr uint32_t NAMEFORMS_CHARS = 256;   // a form of at most 255 characters and its NUL

// ---- owned strings ---------------------------------------------------------------------------
// Replaces *slot with a copy of text (null leaves it null), freeing what it held.
void        RecordSetString (char** slot, const char* text);
void        RecordFreeString(char** slot);
// Puts the store into its lasting read-error state: a record whose values cannot be held.
void        RecordFailRead  (CDataStore* store);

// ---- CRecordString: one owned text of a record, copied deeply --------------------------------
class CRecordString {
public:
                CRecordString()                           : m_str(nullptr) {}
                CRecordString(const CRecordString& other) : m_str(nullptr) { Set(other.m_str); }
  CRecordString& operator=(const CRecordString& other)    { Set(other.m_str); return *this; }
                CRecordString(CRecordString&& other) noexcept : m_str(other.m_str) { other.m_str = nullptr; }
  CRecordString& operator=(CRecordString&& other) noexcept;
                ~CRecordString()                          { RecordFreeString(&m_str); }

  void          Set      (const char* text)               { RecordSetString(&m_str, text); }
  bool          IsHeld   () const                         { return m_str != nullptr; }
  const char*   Get      () const                         { return m_str ? m_str : ""; }

  char*         m_str;          // null: none
};

// ---- CNameForms ------------------------------------------------------------------------------
class CNameForms {
public:
                CNameForms()                              : m_form() {}
                CNameForms(const CNameForms& other);
  CNameForms&   operator=(const CNameForms& other);
                CNameForms(CNameForms&& other) noexcept;
  CNameForms&   operator=(CNameForms&& other) noexcept;
                ~CNameForms();

  // Reads the four forms; false (the held forms kept) when the store fails.
  bool          Read     (CDataStore* store);
  // Puts all four held forms (a missing one as "").
  void          Write    (CDataStore* store) const;
  // Form index (0..3), "" when not held.
  const char*   Get      (uint32_t index) const;
  // The form the script layer's plural rule picks for count.
  const char*   GetForCount(int count) const;
  void          Set      (uint32_t index, const char* text);
  void          Clear    ();

  char*         m_form[NAMEFORMS_COUNT];
};
