#include "YStr.h"

#include "YErr.h"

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

bool YStrFormatMatches(const char* format, const char* kinds) {
  YPARAMCHECK(format, "format");
  YPARAMCHECK(kinds, "kinds");
  const char* k = kinds;
  for (const char* p = format; *p; ++p) {
    if (*p != '%')
      continue;
    ++p;
    if (*p == '%')
      continue;
    while (IsFlag(*p))
      ++p;
    if (!(p = SkipDigits(p)))
      return false;
    if (*p == '.' && !(p = SkipDigits(p + 1)))
      return false;
    if (!*k || !Takes(*k, *p))
      return false;
    ++k;
  }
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
