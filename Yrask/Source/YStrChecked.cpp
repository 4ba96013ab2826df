#include "YStr.h"

#include "YErr.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

bool IsFlag(char c)  { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether conversion letter c may take an argument of kind k.
bool Takes(char k, char c) {
  switch (k) {
    case 'd': return c == 'd' || c == 'i' || c == 'u';
    case 'u': return c == 'u' || c == 'x' || c == 'X' || c == 'o';
    case 'f': return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G';
    case 's': return c == 's';
    case 'c': return c == 'c';
    default:  return false;
  }
}

// Digits of a width or precision; a run this long is refused (no real text needs it).
constexpr int MAX_DIGITS = 3;

const char* SkipDigits(const char* p) {
  for (int n = 0; IsDigit(*p); ++p)
    if (++n > MAX_DIGITS)
      return nullptr;
  return p;
}

}  // namespace

// Conversions take the arguments in order, or all name theirs ("%2$s took %1$d"): then every
// argument is named at least once and each time as its kind, as printf requires of such a text.
bool YStrFormatMatches(const char* format, const char* kinds) {
  YPARAMCHECK(format, "format");
  YPARAMCHECK(kinds, "kinds");
  const size_t count = strlen(kinds);
  const char*  k     = kinds;
  int          numbered = -1;   // not known until the first conversion
  uint64_t     named    = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%')
      continue;
    ++p;
    if (*p == '%')
      continue;
    size_t      index = 0;
    const char* q     = p;
    for (; IsDigit(*q) && q - p < MAX_DIGITS; ++q)
      index = index * 10 + (size_t)(*q - '0');
    const int isNumbered = q > p && *q == '$';
    if (numbered >= 0 && numbered != isNumbered)
      return false;
    numbered = isNumbered;
    if (isNumbered) {
      if (index == 0 || index > count || index > 64)
        return false;
      p = q + 1;
    }
    while (IsFlag(*p))
      ++p;
    if (!(p = SkipDigits(p)))
      return false;
    if (*p == '.' && !(p = SkipDigits(p + 1)))
      return false;
    if (isNumbered) {
      if (!Takes(kinds[index - 1], *p))
        return false;
      named |= 1ull << (index - 1);
      continue;
    }
    if (!*k || !Takes(*k, *p))
      return false;
    ++k;
  }
  if (numbered == 1)
    return named == (count == 64 ? ~0ull : (1ull << count) - 1);
  return *k == 0;
}

bool YStrVPrintfChecked(char* buffer, size_t size, const char* format, const char* kinds, va_list args) {
  YPARAMCHECK(buffer, "buffer");
  if (!size)
    return false;
  if (!YStrFormatMatches(format, kinds)) {
    YStrCopy(buffer, format, size);
    return false;
  }
  // The format was checked against the arguments just above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  vsnprintf(buffer, size, format, args);
#pragma GCC diagnostic pop
  return true;
}

bool YStrPrintfChecked(char* buffer, size_t size, const char* format, const char* kinds, ...) {
  va_list args;
  va_start(args, kinds);
  bool ok = YStrVPrintfChecked(buffer, size, format, kinds, args);
  va_end(args);
  return ok;
}
