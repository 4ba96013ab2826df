// string.format of the script runtime: Lua's conversions plus positional arguments ("%2$s").
// Each item is checked against the shape "[-+ #0]*(%d*)%.?(%d*)" and a known conversion letter,
// then printed on its own with exactly one argument of the type that letter takes, so no text
// from a script reaches the C formatter unchecked.
#include "lua/src/lcompat50.h"
#include "lua/src/lnumber.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr int    MAX_DIGITS    = 2;     // of a width or a precision
constexpr size_t MAX_ITEM_TEXT = 18;    // flags, width and precision before the letter
constexpr size_t ITEM_BYTES    = 512;   // room for one printed item (width and precision <= 99)

const char FLAGS[] = "-+ #0";

// Scans flags, width and precision; the position after them, or null when too long.
const char* ScanItem(const char* p, const char* end) {
  const char* start = p;
  while (p < end && *p && strchr(FLAGS, *p))
    ++p;
  int digits = 0;
  while (p < end && isdigit((unsigned char)*p) && ++digits <= MAX_DIGITS)
    ++p;
  if (digits > MAX_DIGITS)
    return nullptr;
  if (p < end && *p == '.') {
    ++p;
    digits = 0;
    while (p < end && isdigit((unsigned char)*p) && ++digits <= MAX_DIGITS)
      ++p;
    if (digits > MAX_DIGITS)
      return nullptr;
  }
  return (size_t)(p - start) > MAX_ITEM_TEXT ? nullptr : p;
}

// Prints into the buffer; the length comes from snprintf's return, cut to the room it had.
void AddPrinted(luaL_Buffer* b, int n) {
  if (n < 0)
    n = 0;
  if ((size_t)n >= ITEM_BYTES)
    n = (int)ITEM_BYTES - 1;
  luaL_addsize(b, (size_t)n);
}

void AddQuoted(lua_State* L, luaL_Buffer* b, int arg) {
  size_t      len;
  const char* s = luaL_checklstring(L, arg, &len);
  luaL_addchar(b, '"');
  for (size_t i = 0; i < len; ++i) {
    char c = s[i];
    if (c == '"' || c == '\\' || c == '\n') {
      luaL_addchar(b, '\\');
      luaL_addchar(b, c);
    } else if (c == '\0') {
      luaL_addlstring(b, "\\000", 4);
    } else {
      luaL_addchar(b, c);
    }
  }
  luaL_addchar(b, '"');
}

void AddString(lua_State* L, luaL_Buffer* b, int arg, const char* form, bool precision) {
  size_t      len;
  const char* s = luaL_checklstring(L, arg, &len);
  if (!precision && len >= 100) {
    lua_pushvalue(L, arg);   // long texts are kept whole, the width ignored
    luaL_addvalue(b);
    return;
  }
  char* out = luaL_prepbuffer(b);
  AddPrinted(b, snprintf(out, ITEM_BYTES, form, s));
}

}  // namespace

int luaQ_str_format(lua_State* L) {
  size_t      len;
  const char* p   = luaL_checklstring(L, 1, &len);
  const char* end = p + len;
  int         arg = 1;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while (p < end) {
    if (*p != '%') {
      luaL_addchar(&b, *p++);
      continue;
    }
    if (++p < end && *p == '%') {
      luaL_addchar(&b, *p++);
      continue;
    }
    if (end - p >= 2 && isdigit((unsigned char)p[0]) && p[1] == '$') {
      arg = p[0] - '0';
      p += 2;
    }
    ++arg;
    const char* item = p;
    p                = ScanItem(p, end);
    if (!p)
      return luaL_error(L, "invalid format (width or precision too long)");
    if (p >= end)
      return luaL_error(L, "invalid option in `format'");
    char form[MAX_ITEM_TEXT + 4];
    form[0] = '%';
    memcpy(form + 1, item, (size_t)(p - item));
    form[1 + (p - item)] = *p;
    form[2 + (p - item)] = 0;
    bool precision       = memchr(item, '.', (size_t)(p - item)) != nullptr;
    switch (*p++) {
      case 'c': case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': {
        int value = luaQ_NumberToInt(luaL_checknumber(L, arg));
        AddPrinted(&b, snprintf(luaL_prepbuffer(&b), ITEM_BYTES, form, value));
        break;
      }
      case 'e': case 'E': case 'f': case 'g': case 'G': {
        double value = luaL_checknumber(L, arg);
        AddPrinted(&b, snprintf(luaL_prepbuffer(&b), ITEM_BYTES, form, value));
        break;
      }
      case 'q':
        AddQuoted(L, &b, arg);
        break;
      case 's':
        AddString(L, &b, arg, form, precision);
        break;
      default:
        return luaL_error(L, "invalid option in `format'");
    }
  }
  luaL_pushresult(&b);
  return 1;
}
