/*
 * Collects a text model file in one growing buffer and keeps track of whether the text could be
 * read back. Append first walks the arguments alongside the format, then formats and stores the
 * line even if an argument was bad. The first refusal marks the whole text as refused and records
 * its place, so callers can write everything and check Refused once at the end. The helpers below
 * go through Append and leave out values near zero.
 */
#include "MDLFile/MDLTextWriter.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLScanner.h"

#include "YErr.h"
#include "YMem.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Walks the arguments as the format consumes them; false when one would not read back. A
// comment line is never read, so only its quotes matter.
bool ArgumentsReadBack(const char* format, va_list args) {
  bool comment = format[0] == '/' && format[1] == '/';
  for (const char* p = format; *p; ++p) {
    if (*p != '%')
      continue;
    // Only a conversion directly behind a '"' counts as quoted; the length test for strings
    // depends on it.
    bool quoted = p > format && p[-1] == '"';
    if (*++p == '%')
      continue;
    // strchr also finds the terminating 0 of its list, so *p is tested first or the walk would run
    // past the end of the format.
    while (*p && strchr("-+ #0", *p))
      ++p;
    // A '*' takes an int of its own; left unread, it would shift every later argument.
    if (*p == '*') {
      (void)va_arg(args, int);
      ++p;
    }
    while (*p >= '0' && *p <= '9')
      ++p;
    if (*p == '.') {
      if (*++p == '*') {
        (void)va_arg(args, int);
        ++p;
      }
      while (*p >= '0' && *p <= '9')
        ++p;
    }
    int longs = 0;
    while (*p == 'l') {
      ++longs;
      ++p;
    }
    bool sized = *p == 'z';
    if (sized)
      ++p;
    // Short types arrive promoted to int, so 'h' does not change what is fetched.
    while (*p == 'h')
      ++p;
    switch (*p) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
        if (sized)
          (void)va_arg(args, size_t);
        else if (longs >= 2)
          (void)va_arg(args, long long);
        else if (longs == 1)
          (void)va_arg(args, long);
        else
          (void)va_arg(args, int);
        break;
      case 'g': case 'G': case 'f': case 'F': case 'e': case 'E':
        // Infinity and NaN print as words, not as number literals.
        if (!std::isfinite(va_arg(args, double)))
          return false;
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        if (text && strchr(text, '"'))
          return false;
        // A quoted string is one token of the scanner, its quotes included.
        if (text && quoted && !comment && strlen(text) + 2 > (size_t)MDLSCAN_TOKEN_LIMIT)
          return false;
        break;
      }
      case 'p':
        (void)va_arg(args, void*);
        break;
      default:
        // The argument's type is unknown here, so the walk cannot go on to the next one.
        YASSERT(!"conversion of the text writer");
        return true;
    }
  }
  return true;
}

}  // namespace

// ---- CMDLTextBuffer --------------------------------------------------------------------------

CMDLTextBuffer::CMDLTextBuffer()
    : m_size(0), m_capacity(MDLTEXT_RESERVE), m_refused(false), m_refusedAt(0), m_refusedReason(false) {
  m_data           = (char*)YMemAlloc(m_capacity, __FILE__, __LINE__, 0);
  m_data[0]        = 0;
  m_refusedText[0] = 0;
}

CMDLTextBuffer::~CMDLTextBuffer() {
  YMemFree(m_data, __FILE__, __LINE__, 0);
}

// The 1 is for the terminator. At 4194300 characters, 10 more need 4194311 bytes, over the first
// 4194304, so the capacity goes to 5242880. The block may move, which ends any pointer taken from
// Data.
void CMDLTextBuffer::Grow(size_t more) {
  size_t need = m_size + more + 1;
  if (need <= m_capacity)
    return;
  size_t capacity = m_capacity;
  while (capacity < need)
    capacity += MDLTEXT_GROWTH;
  m_data     = (char*)YMemReAlloc(m_data, capacity, __FILE__, __LINE__, 0);
  m_capacity = capacity;
}

void CMDLTextBuffer::Append(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VAppend(format, args);
  va_end(args);
}

void CMDLTextBuffer::VAppend(const char* format, va_list args) {
  char    line[MDLTEXT_APPEND];
  va_list check;
  // Walking the arguments uses up the list, so the check gets a copy and vsnprintf the original.
  va_copy(check, args);
  bool readsBack = ArgumentsReadBack(format, check);
  va_end(check);
  int written = vsnprintf(line, sizeof line, format, args);
  if (written < 0)
    return;
  // vsnprintf returns the uncut length: for a line of 1500 characters only 1023 are in the buffer
  // and may be copied.
  size_t length = (size_t)written < sizeof line ? (size_t)written : sizeof line - 1;
  // The offset is taken before the line is added, so it marks where the refused append begins.
  if (!readsBack && !m_refused) {
    m_refused   = true;
    m_refusedAt = m_size;
  }
  Grow(length);
  memcpy(m_data + m_size, line, length);
  m_size += length;
  m_data[m_size] = 0;
}

// Does nothing after an earlier refusal of either kind, so a refused value met first keeps its
// place as the cause.
void CMDLTextBuffer::Refuse(const char* format, ...) {
  if (m_refused)
    return;
  va_list args;
  va_start(args, format);
  vsnprintf(m_refusedText, sizeof m_refusedText, format, args);
  va_end(args);
  m_refused       = true;
  m_refusedAt     = m_size;
  m_refusedReason = true;
}

const char* CMDLTextBuffer::RefusedText() const {
  if (m_refusedReason)
    return m_refusedText;
  m_refusedText[0] = 0;
  if (!m_refused)
    return m_refusedText;
  // The refused append may have begun in the middle of a line, so the start is moved back to just
  // after the last line end.
  size_t start = m_refusedAt;
  while (start && m_data[start - 1] != '\n')
    --start;
  while (start < m_size && (m_data[start] == '\t' || m_data[start] == ' '))
    ++start;
  size_t end = start;
  while (end < m_size && m_data[end] != '\n' && m_data[end] != '\r' && end - start < sizeof m_refusedText - 1)
    ++end;
  memcpy(m_refusedText, m_data + start, end - start);
  m_refusedText[end - start] = 0;
  return m_refusedText;
}

// ---- helpers ---------------------------------------------------------------------------------

bool MDLTextIsZero(float value) {
  // NaN compares false and so is not left out as zero; it reaches Append, which refuses it.
  return std::fabs(value) < MDLTEXT_ZERO;
}

void MDLWriteTextVector(CMDLTextBuffer& out, const char* indent, int32_t keyword, const NQuillan::C3Vector& value) {
  // All three components are written or none: { 0, 0, 5 } keeps its zeros, since the text form has
  // no names for them.
  if (MDLTextIsZero(value.x) && MDLTextIsZero(value.y) && MDLTextIsZero(value.z))
    return;
  out.Append("%s%s { %g, %g, %g },\n", indent, MDLTokenText(keyword), value.x, value.y, value.z);
}

void MDLWriteTextFloat(CMDLTextBuffer& out, const char* indent, int32_t keyword, float value) {
  if (MDLTextIsZero(value))
    return;
  out.Append("%s%s %g,\n", indent, MDLTokenText(keyword), value);
}

void MDLWriteTextBounds(CMDLTextBuffer& out, const char* indent, const CMdlBounds& bounds) {
  MDLWriteTextVector(out, indent, MDLTOK_MINIMUMEXTENT, bounds.extentMin);
  MDLWriteTextVector(out, indent, MDLTOK_MAXIMUMEXTENT, bounds.extentMax);
  MDLWriteTextFloat(out, indent, MDLTOK_BOUNDSRADIUS, bounds.radius);
}
