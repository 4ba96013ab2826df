// Placeholder string routines; replaced by the full module.
#include "YStr.h"
#include "YMem.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>

size_t YStrLen(const char* s) { return strlen(s); }
size_t YStrCopy(char* d, const char* s, size_t n) {
  if (!n) return 0;
  size_t l = strlen(s);
  if (l > n - 1) l = n - 1;
  memcpy(d, s, l);
  d[l] = 0;
  return l;
}
size_t YStrAppend(char* d, const char* s, size_t n) {
  if (!n) return 0;
  size_t l = strnlen(d, n - 1);
  return l + YStrCopy(d + l, s, n - l);
}
char* YStrDup(const char* s, const char* file, int line) {
  size_t l = strlen(s) + 1;
  char* d = (char*)YMemAlloc(l, file, line, 0);
  memcpy(d, s, l);
  return d;
}
int YStrCmp(const char* a, const char* b, size_t n) { return strncmp(a, b, n); }
int YStrCmpI(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }
const char* YStrChr(const char* s, char c) { return c ? strchr(s, c) : nullptr; }
const char* YStrRChr(const char* s, char c) { return c ? strrchr(s, c) : nullptr; }
size_t YStrVPrintf(char* b, size_t n, const char* f, va_list a) {
  if (!n) return 0;
  int r = vsnprintf(b, n, f, a);
  if (r < 0) { b[0] = 0; return 0; }
  return (size_t)r >= n ? n - 1 : (size_t)r;
}
size_t YStrPrintf(char* b, size_t n, const char* f, ...) {
  va_list a;
  va_start(a, f);
  size_t r = YStrVPrintf(b, n, f, a);
  va_end(a);
  return r;
}
void YStrInitFractionTable() {}

namespace {
const uint32_t s_table[16] = {0x486E26EE, 0xDCAA16B3, 0xE1918EEF, 0x202DAFDB, 0x341C7DC7, 0x1C365303,
                              0x40EF2D37, 0x65FD5E49, 0xD6057177, 0x904ECE93, 0x1C38024F, 0x98FD323B,
                              0xE3061AE7, 0xA39B0FA1, 0x9797F25F, 0xE4444563};
}
uint32_t YStrHash(const char* s, uint32_t flags, uint32_t seed) {
  uint32_t h = seed ? seed : 0x7FED7FED, t = 0xEEEEEEEE;
  for (; *s; ++s) {
    uint32_t c = (unsigned char)*s;
    if (!(flags & 1)) { if (c >= 'a' && c <= 'z') c -= 32; if (c == '/') c = '\\'; }
    h = (h + t) ^ (s_table[c >> 4] - s_table[c & 15]);
    t = c + 33 * t + h + 3;
  }
  return h ? h : 1;
}
