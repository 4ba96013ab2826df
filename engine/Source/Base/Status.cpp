/*
 * Keeps diagnostic texts in a list sorted by falling severity and joins them into one string on
 * request. A new message is formatted in one shared buffer and then duplicated into its own entry,
 * which leaves the buffer free for the next message. Merging skips the formatting, so a percent
 * sign in a copied text stays as it is.
 */
#include "Base/Status.h"

#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

namespace {

char s_formatBuffer[STATUS_MAXTEXT + 1];

// Formats into the shared buffer; null when the format is missing (reported) or gives "".
const char* FormatEntry(const char* format, va_list args) {
  YPARAMCHECK(format, "format");
  YStrVPrintf(s_formatBuffer, sizeof(s_formatBuffer), format, args);
  s_formatBuffer[STATUS_MAXTEXT] = 0;
  return s_formatBuffer[0] ? s_formatBuffer : nullptr;
}

CStatus s_globalStatus;

}  // namespace

CStatus::~CStatus() {
  Clear();
}

void CStatus::Insert(int32_t severity, const char* text, bool append) {
  STATUSENTRY* entry = static_cast<STATUSENTRY*>(
      YMemAlloc(sizeof(STATUSENTRY), "STATUSENTRY", YERR_KIND_TYPE, YMEM_ZEROFILL));
  new (entry) STATUSENTRY{};
  entry->text     = YStrDup(text, __FILE__, __LINE__);
  entry->severity = severity;
  STATUSENTRY* at = m_list.Head();
  for (; at; at = m_list.Next(at)) {
    // In a list of severities 3, 2, 2, 1, a new 2 goes before the 1 when appended and before the
    // first 2 when added. If the loop finds no such entry, at is null and the new one goes last.
    if (append ? at->severity < severity : at->severity <= severity)
      break;
  }
  m_list.Link(entry, STPL_LINK_BEFORE, at);
}

void CStatus::Merge(const CStatus& other) {
  for (const STATUSENTRY* e = other.Head(); e; e = other.Next(e))
    Insert(e->severity, e->text, true);
}

void CStatus::VAppend(int32_t severity, const char* format, va_list args) {
  if (const char* text = FormatEntry(format, args))
    Insert(severity, text, true);
}

void CStatus::VAdd(int32_t severity, const char* format, va_list args) {
  if (const char* text = FormatEntry(format, args))
    Insert(severity, text, false);
}

void CStatus::Append(int32_t severity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VAppend(severity, format, args);
  va_end(args);
}

void CStatus::Add(int32_t severity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VAdd(severity, format, args);
  va_end(args);
}

void CStatus::Clear() {
  while (STATUSENTRY* entry = m_list.Head()) {
    m_list.Unlink(entry);
    // The text is freed while the entry can still be read. The entry was constructed in raw
    // memory, so its destructor runs by hand before the block is released.
    YMEMFREE(entry->text);
    entry->~STATUSENTRY();
    YMemFree(entry, "STATUSENTRY", YERR_KIND_TYPE, 0);
  }
}

int32_t CStatus::GetMaxSeverity() const {
  const STATUSENTRY* head = m_list.Head();
  // The sort order puts the highest severity at the head.
  return head ? head->severity : 0;
}

size_t CStatus::GetTextLength(int32_t minSeverity) const {
  size_t length = 0;
  for (const STATUSENTRY* e = Head(); e; e = Next(e)) {
    if (e->severity >= minSeverity)
      length += YStrLen(e->text);
  }
  return length;
}

void CStatus::GetText(char* buffer, size_t size, int32_t minSeverity) const {
  YPARAMCHECK(buffer, "buffer");
  if (!size)
    return;
  buffer[0]   = 0;
  size_t used = 0;
  for (const STATUSENTRY* e = Head(); e; e = Next(e)) {
    if (e->severity < minSeverity)
      continue;
    size_t length = YStrLen(e->text);
    // used stays below size, so the subtraction cannot wrap. Equality stops too, because the NUL
    // needs a byte: with size 10 and used 4, a text of 5 fits and one of 6 does not.
    if (length >= size - used)
      break;
    memcpy(buffer + used, e->text, length + 1);
    used += length;
  }
}

char* CStatus::AllocText(int32_t minSeverity) const {
  size_t size = GetTextLength(minSeverity) + 1;
  char*  text = static_cast<char*>(YMEMALLOC(size));
  GetText(text, size, minSeverity);
  return text;
}

CStatus* StatusGetGlobal() {
  return &s_globalStatus;
}
