// RCString: a reference-counted, interned string. Every distinct text exists once, in a
// CStringRep owned by the process-wide RCStringManager; copying a string takes a reference, and
// two strings are equal exactly when they share a representation.
//
// - Texts are short names: below MAX_RCSTRING_LENGTH characters, longer ones are fatal.
// - The shared empty representation has a null text and is never freed; a default string
//   holds it. The interned "" is a different representation.
// - Texts hash with YStrHashI (case- and slash-insensitive) but compare with YStrCmp, so "Name"
//   and "name" share a bucket and stay two representations.
// - Nothing locks and reference counts are plain: strings belong to the main thread.
#pragma once

#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr int32_t MAX_RCSTRING_LENGTH = 1024;   // a text has fewer characters than this
constexpr int32_t RCSTRING_JOIN_SIZE  = 2049;   // buffer two texts are joined in, NUL included

class CStringRep;

// ---- CStringRepKey: the text of a representation, compared case-sensitively -----------------------
// The text itself is stored right behind its CStringRep, in the same block; the key only points
// to it and frees nothing.
class CStringRepKey {
public:
  CStringRepKey&    operator=(const char* str)       { m_str = str; return *this; }
  bool              operator==(const char* str) const;
  const char*       GetString() const                { return m_str; }

private:
  const char*       m_str = nullptr;
};

// ---- CStringRep: one interned text ---------------------------------------------------------------
class CStringRep : public TYHashObject<CStringRep, CStringRepKey> {
public:
                    CStringRep()                     = default;
                    CStringRep(const CStringRep&)    = delete;   // the manager owns every one
  CStringRep&       operator=(const CStringRep&)     = delete;
  virtual           ~CStringRep()                    = default;
  // Drops one reference; the last one unlinks and frees the representation.
  virtual void      Release();
  void              AddRef()                         { ++m_refCount; }
  const char*       GetString() const                { return m_key.GetString(); }
  uint32_t          RefCount() const                 { return m_refCount; }

  // The shared empty representation (null text).
  static CStringRep* Empty();

  uint32_t          m_refCount = 0;
};

// ---- RCStringManager: the table of every representation ------------------------------------------
class RCStringManager : public TYHashTable<CStringRep, CStringRepKey> {
public:
  // The process-wide manager, created on first use and never destroyed.
  static RCStringManager* Get();

  // The representation of text (not null), created with no reference when new.
  CStringRep*       Intern(const char* text);
  // The representation of text without creating one; null when absent.
  CStringRep*       Find(const char* text) const;
  void              Free(CStringRep* rep)            { Delete(rep); }
};

// ---- RCString ------------------------------------------------------------------------------------
class RCString {
public:
                    RCString();
  explicit          RCString(const char* text);
                    RCString(const RCString& other);
  virtual           ~RCString();

  // Interns text (null: the empty representation) and takes a reference on it.
  void              Copy(const char* text);
  RCString&         operator=(const RCString& other);
  RCString&         operator=(const char* text)      { Copy(text); return *this; }

  const char*       GetString() const;               // null for the empty representation
  bool              IsEmpty() const                  { return m_ptr == CStringRep::Empty(); }

  // The empty representation equals only null; other texts compare case-sensitively.
  bool              operator==(const char* text) const;
  bool              operator!=(const char* text) const { return !(*this == text); }
  bool              operator==(const RCString& other) const { return m_ptr == other.m_ptr; }
  bool              operator!=(const RCString& other) const { return m_ptr != other.m_ptr; }

  // A string of a followed by b (null counts as "").
  static RCString   Concat(const char* a, const char* b);
  friend RCString   operator+(const RCString& a, const char* b) { return Concat(a.GetString(), b); }
  friend RCString   operator+(const RCString& a, const RCString& b) { return Concat(a.GetString(), b.GetString()); }
  // Appending null or "" changes nothing; an empty string takes the other text as it is.
  RCString&         operator+=(const char* text);
  RCString&         operator+=(const RCString& other);

  // Characters from start (a negative start counts as 0) up to the smaller of end and the
  // length. A start at the length gives the interned "", one past it the empty string.
  RCString          Substring(int32_t start, int32_t end) const;

  // Copies the text into buffer (size in bytes, at most 0xFFFF used), always terminated;
  // the empty representation gives "". Returns the characters copied.
  uint32_t          CopyOut(char* buffer, uint32_t size) const;

  CStringRep*       GetRep() const                   { return m_ptr; }

private:
  CStringRep*       m_ptr;   // never null
};
