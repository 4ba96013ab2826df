// Status: a collector of diagnostic messages, each a severity (0 information, 1 warning,
// 2 error, 3 fatal) and a formatted text, kept in descending order of severity. Texts are
// formatted into one static buffer: a status is used on the main thread only.
#pragma once

#include "stpl.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr size_t STATUS_MAXTEXT = 255;   // characters of one formatted text

// ---- types -----------------------------------------------------------------------------------
struct STATUSENTRY {
  char*                 text;            // owned copy
  int32_t               severity;
  TYLink<STATUSENTRY>   link;
};

// ---- CStatus ---------------------------------------------------------------------------------
class CStatus {
public:
                        CStatus() = default;
                        CStatus(const CStatus&) = delete;
  CStatus&              operator=(const CStatus&) = delete;
  virtual               ~CStatus();

  virtual void          Touch() {}
  // Copies every entry of other, in its order, as Append with the text taken verbatim.
  virtual void          Merge(const CStatus& other);
  // After every entry of the same or a higher severity (oldest first among equals).
  virtual void          Append(int32_t severity, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Before every entry of the same or a lower severity (newest first among equals).
  virtual void          Add(int32_t severity, const char* format, ...) __attribute__((format(printf, 3, 4)));

  void                  VAppend(int32_t severity, const char* format, va_list args);
  void                  VAdd(int32_t severity, const char* format, va_list args);

  bool                  IsEmpty() const  { return m_list.IsEmpty(); }
  void                  Clear();
  int32_t               GetMaxSeverity() const;                  // 0 when empty
  size_t                GetTextLength(int32_t minSeverity) const;
  // Joins the texts of at least minSeverity; stops at the first that no longer fits.
  void                  GetText(char* buffer, size_t size, int32_t minSeverity) const;
  char*                 AllocText(int32_t minSeverity) const;    // free with YMemFree

  const STATUSENTRY*    Head() const     { return m_list.Head(); }
  const STATUSENTRY*    Next(const STATUSENTRY* entry) const { return m_list.Next(entry); }

private:
  void                  Insert(int32_t severity, const char* text, bool append);

  TYList<STATUSENTRY, &STATUSENTRY::link> m_list;
};

// ---- the global status -----------------------------------------------------------------------
// For code that has no status of its caller; nothing reads it back.
CStatus* StatusGetGlobal();
