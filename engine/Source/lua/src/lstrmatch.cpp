// Lua 5.1's pattern functions of the string library (find, match, gmatch with its 5.0 name gfind,
// gsub), with the same results, plus two bounds the library lacks: the matcher's recursion depth
// (one level per quantified item or capture, so a long pattern cannot overflow the C stack) and
// the number of steps of one call (a pattern that backtracks without end cannot hold the main
// loop). Past either the call raises "pattern too complex".
//
// As in 5.1 a pattern ends at its first zero byte ("%z" stands for the byte itself), and the
// matcher reads the pattern as it goes: a malformed part that the match never reaches is not
// reported.
#include "lua/src/lcompat50.h"

#include <cctype>
#include <cstring>

namespace {

constexpr char ESCAPE = '%';

constexpr ptrdiff_t CAPTURE_OPEN     = -1;   // capture length while its ")" is not reached
constexpr ptrdiff_t CAPTURE_POSITION = -2;   // "()": the position, not a text

struct CAPTURE {
  const char* start;
  ptrdiff_t   length;   // or CAPTURE_OPEN, CAPTURE_POSITION
};

struct MATCHSTATE {
  lua_State*  L;
  const char* src;
  const char* srcEnd;
  const char* patEnd;   // the pattern's first zero byte
  int         depth;
  uint32_t    steps;    // left for this call
  int         level;    // captures open or closed
  CAPTURE     capture[LUA_MAXCAPTURES];
};

[[noreturn]] void TooComplex(MATCHSTATE* ms) {
  luaL_error(ms->L, "pattern too complex");
  __builtin_unreachable();
}

void Step(MATCHSTATE* ms) {
  if (!ms->steps--)
    TooComplex(ms);
}

void Begin(MATCHSTATE* ms, lua_State* L, const char* s, size_t ls, const char* p) {
  ms->L      = L;
  ms->src    = s;
  ms->srcEnd = s + ls;
  ms->patEnd = p + strlen(p);
  ms->depth  = 0;
  ms->steps  = LUAQ_MATCH_MAXSTEPS;
  ms->level  = 0;
}

// ---- single characters ---------------------------------------------------------------------------
// "%a" and the other classes; a letter in upper case is the complement, any other character
// stands for itself.
bool InClass(int c, int cls) {
  bool in;
  switch (tolower(cls)) {
    case 'a': in = isalpha(c); break;
    case 'c': in = iscntrl(c); break;
    case 'd': in = isdigit(c); break;
    case 'l': in = islower(c); break;
    case 'p': in = ispunct(c); break;
    case 's': in = isspace(c); break;
    case 'u': in = isupper(c); break;
    case 'w': in = isalnum(c); break;
    case 'x': in = isxdigit(c); break;
    case 'z': in = c == 0; break;
    default:  return cls == c;
  }
  return isupper(cls) ? !in : in;
}

// The set from "[" at open to its "]" at close: classes, ranges "a-z" and single characters;
// "^" first is the complement.
bool InSet(int c, const char* open, const char* close) {
  const char* p      = open + 1;
  bool        inside = true;
  if (*p == '^') {
    inside = false;
    ++p;
  }
  for (; p < close; ++p) {
    if (*p == ESCAPE) {
      ++p;
      if (InClass(c, (unsigned char)*p))
        return inside;
    } else if (p[1] == '-' && p + 2 < close) {
      if ((unsigned char)p[0] <= c && c <= (unsigned char)p[2])
        return inside;
      p += 2;
    } else if ((unsigned char)*p == c) {
      return inside;
    }
  }
  return !inside;
}

// The end of the single-character item at p ("x", ".", "%x" or a set).
const char* ItemEnd(MATCHSTATE* ms, const char* p) {
  if (*p == ESCAPE) {
    if (p + 1 >= ms->patEnd)
      luaL_error(ms->L, "malformed pattern (ends with '%%')");
    return p + 2;
  }
  if (*p != '[')
    return p + 1;
  const char* q = p + 1;
  if (*q == '^')
    ++q;
  // The first character of a set is never its end, so "[]]" holds "]".
  do {
    if (q >= ms->patEnd)
      luaL_error(ms->L, "malformed pattern (missing ']')");
    char c = *q++;
    if (c == ESCAPE && q < ms->patEnd)
      ++q;
  } while (*q != ']');
  return q + 1;
}

// Whether the subject character at s is one that the item p..end stands for.
bool ItemMatches(MATCHSTATE* ms, const char* s, const char* p, const char* end) {
  Step(ms);
  if (s >= ms->srcEnd)
    return false;
  int c = (unsigned char)*s;
  switch (*p) {
    case '.':    return true;
    case ESCAPE: return InClass(c, (unsigned char)p[1]);
    case '[':    return InSet(c, p, end - 1);
    default:     return (unsigned char)*p == c;
  }
}

// ---- the matcher ---------------------------------------------------------------------------------
const char* Match(MATCHSTATE* ms, const char* s, const char* p);

// The longest run first, then shorter ones.
const char* Greedy(MATCHSTATE* ms, const char* s, const char* p, const char* end) {
  ptrdiff_t count = 0;
  while (ItemMatches(ms, s + count, p, end))
    ++count;
  for (; count >= 0; --count)
    if (const char* r = Match(ms, s + count, end + 1))
      return r;
  return nullptr;
}

// The shortest run first, then longer ones.
const char* Lazy(MATCHSTATE* ms, const char* s, const char* p, const char* end) {
  for (;;) {
    if (const char* r = Match(ms, s, end + 1))
      return r;
    if (!ItemMatches(ms, s, p, end))
      return nullptr;
    ++s;
  }
}

const char* OpenCapture(MATCHSTATE* ms, const char* s, const char* p, ptrdiff_t kind) {
  if (ms->level >= LUA_MAXCAPTURES)
    luaL_error(ms->L, "too many captures");
  ms->capture[ms->level] = {s, kind};
  ++ms->level;
  const char* r = Match(ms, s, p);
  if (!r)
    --ms->level;
  return r;
}

const char* CloseCapture(MATCHSTATE* ms, const char* s, const char* p) {
  int open = ms->level - 1;
  while (open >= 0 && ms->capture[open].length != CAPTURE_OPEN)
    --open;
  if (open < 0)
    luaL_error(ms->L, "invalid pattern capture");
  ms->capture[open].length = s - ms->capture[open].start;
  const char* r = Match(ms, s, p);
  if (!r)
    ms->capture[open].length = CAPTURE_OPEN;
  return r;
}

// "%bxy" at p: a run from x to its balancing y.
const char* Balanced(MATCHSTATE* ms, const char* s, const char* p) {
  if (p + 3 >= ms->patEnd)
    luaL_error(ms->L, "unbalanced pattern");
  char open = p[2], close = p[3];
  if (s >= ms->srcEnd || *s != open)
    return nullptr;
  int depth = 1;
  while (++s < ms->srcEnd) {
    Step(ms);
    if (*s == close) {
      if (--depth == 0)
        return s + 1;
    } else if (*s == open) {
      ++depth;
    }
  }
  return nullptr;
}

// "%1".."%9": the text of a closed capture again. A position capture never matches.
const char* BackReference(MATCHSTATE* ms, const char* s, int digit) {
  int index = digit - '1';
  if (index < 0 || index >= ms->level || ms->capture[index].length == CAPTURE_OPEN)
    luaL_error(ms->L, "invalid capture index");
  ptrdiff_t length = ms->capture[index].length;
  if (length < 0 || ms->srcEnd - s < length || memcmp(ms->capture[index].start, s, (size_t)length))
    return nullptr;
  return s + length;
}

// "%f[set]": between a character outside the set and one inside it (a zero byte before the
// subject and after it).
bool Frontier(MATCHSTATE* ms, const char* s, const char* set, const char** end) {
  if (*set != '[')
    luaL_error(ms->L, "missing '[' after '%%f' in pattern");
  *end = ItemEnd(ms, set);
  int before = s == ms->src ? 0 : (unsigned char)s[-1];
  int here   = s < ms->srcEnd ? (unsigned char)*s : 0;
  return !InSet(before, set, *end - 1) && InSet(here, set, *end - 1);
}

// The rest of the pattern from p against the subject from s; the end of the match or null.
// Items that need no backtracking are taken in the loop; the others recurse once each.
const char* MatchItems(MATCHSTATE* ms, const char* s, const char* p) {
  for (;;) {
    if (p >= ms->patEnd)
      return s;
    switch (*p) {
      case '(':
        if (p[1] == ')')
          return OpenCapture(ms, s, p + 2, CAPTURE_POSITION);
        return OpenCapture(ms, s, p + 1, CAPTURE_OPEN);
      case ')':
        return CloseCapture(ms, s, p + 1);
      case '$':
        if (p + 1 == ms->patEnd)
          return s == ms->srcEnd ? s : nullptr;
        break;
      case ESCAPE:
        if (p[1] == 'b') {
          s = Balanced(ms, s, p);
          if (!s)
            return nullptr;
          p += 4;
          continue;
        }
        if (p[1] == 'f') {
          const char* end;
          if (!Frontier(ms, s, p + 2, &end))
            return nullptr;
          p = end;
          continue;
        }
        if (isdigit((unsigned char)p[1])) {
          s = BackReference(ms, s, (unsigned char)p[1]);
          if (!s)
            return nullptr;
          p += 2;
          continue;
        }
        break;
      default:
        break;
    }
    const char* end     = ItemEnd(ms, p);
    bool        matches = ItemMatches(ms, s, p, end);
    char        suffix  = end < ms->patEnd ? *end : '\0';
    switch (suffix) {
      case '?':
        if (matches)
          if (const char* r = Match(ms, s + 1, end + 1))
            return r;
        p = end + 1;
        continue;
      case '*':
        return Greedy(ms, s, p, end);
      case '+':
        return matches ? Greedy(ms, s + 1, p, end) : nullptr;
      case '-':
        return Lazy(ms, s, p, end);
      default:
        if (!matches)
          return nullptr;
        ++s;
        p = end;
        continue;
    }
  }
}

const char* Match(MATCHSTATE* ms, const char* s, const char* p) {
  if (++ms->depth > LUAQ_MATCH_MAXDEPTH)
    TooComplex(ms);
  Step(ms);
  const char* r = MatchItems(ms, s, p);
  --ms->depth;
  return r;
}

// ---- results -------------------------------------------------------------------------------------
// Capture i; without captures, index 0 is the whole match s..e.
void PushCapture(MATCHSTATE* ms, int i, const char* s, const char* e) {
  if (i >= ms->level) {
    if (i != 0)
      luaL_error(ms->L, "invalid capture index");
    lua_pushlstring(ms->L, s, (size_t)(e - s));
    return;
  }
  const CAPTURE& c = ms->capture[i];
  if (c.length == CAPTURE_OPEN)
    luaL_error(ms->L, "unfinished capture");
  if (c.length == CAPTURE_POSITION)
    lua_pushinteger(ms->L, c.start - ms->src + 1);
  else
    lua_pushlstring(ms->L, c.start, (size_t)c.length);
}

// Every capture, or the whole match when there is none and s is given.
int PushCaptures(MATCHSTATE* ms, const char* s, const char* e) {
  int count = ms->level == 0 && s ? 1 : ms->level;
  luaL_checkstack(ms->L, count, "too many captures");
  for (int i = 0; i < count; ++i)
    PushCapture(ms, i, s, e);
  return count;
}

// ---- find and match ------------------------------------------------------------------------------
// A start position from the script: negative counts from the end; 0 based and within 0..len.
size_t StartIndex(lua_State* L, int arg, size_t len) {
  ptrdiff_t pos = luaL_optinteger(L, arg, 1);
  if (pos < 0)
    pos += (ptrdiff_t)len + 1;
  pos -= 1;
  if (pos < 0)
    return 0;
  return (size_t)pos > len ? len : (size_t)pos;
}

// Whether the pattern, up to its first zero byte, has none of the characters that make it more
// than plain text.
bool IsPlain(const char* p) { return !strpbrk(p, "^$*+?.([%-"); }

const char* FindPlain(const char* s, size_t ls, const char* p, size_t lp) {
  if (lp == 0)
    return s;
  if (lp > ls)
    return nullptr;
  const char* last = s + (ls - lp);
  for (const char* at = s; (at = static_cast<const char*>(memchr(at, *p, (size_t)(last - at) + 1)));) {
    if (!memcmp(at + 1, p + 1, lp - 1))
      return at;
    if (at++ == last)
      break;
  }
  return nullptr;
}

int FindOrMatch(lua_State* L, bool find) {
  size_t      ls, lp;
  const char* s     = luaL_checklstring(L, 1, &ls);
  const char* p     = luaL_checklstring(L, 2, &lp);
  size_t      start = StartIndex(L, 3, ls);
  if (find && (lua_toboolean(L, 4) || IsPlain(p))) {
    const char* at = FindPlain(s + start, ls - start, p, lp);
    if (!at) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushinteger(L, at - s + 1);
    lua_pushinteger(L, (ptrdiff_t)(at - s + lp));
    return 2;
  }
  MATCHSTATE ms;
  Begin(&ms, L, s, ls, p);
  bool anchored = *p == '^';
  if (anchored)
    ++p;
  for (const char* from = s + start;; ++from) {
    ms.level = 0;
    if (const char* e = Match(&ms, from, p)) {
      if (!find)
        return PushCaptures(&ms, from, e);
      lua_pushinteger(L, from - s + 1);
      lua_pushinteger(L, e - s);
      return PushCaptures(&ms, nullptr, nullptr) + 2;
    }
    if (anchored || from >= ms.srcEnd)
      break;
  }
  lua_pushnil(L);
  return 1;
}

// ---- gmatch --------------------------------------------------------------------------------------
// Upvalues: the subject, the pattern and the position of the next try. "^" is a plain
// character here; after an empty match the next try starts one further on.
int GmatchStep(lua_State* L) {
  size_t      ls;
  const char* s   = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p   = lua_tostring(L, lua_upvalueindex(2));
  ptrdiff_t   pos = lua_tointeger(L, lua_upvalueindex(3));
  MATCHSTATE  ms;
  Begin(&ms, L, s, ls, p);
  for (const char* from = s + pos; from <= ms.srcEnd; ++from) {
    ms.level      = 0;
    const char* e = Match(&ms, from, p);
    if (!e)
      continue;
    ptrdiff_t next = e - s + (e == from ? 1 : 0);
    lua_pushinteger(L, next);
    lua_replace(L, lua_upvalueindex(3));
    return PushCaptures(&ms, from, e);
  }
  return 0;
}

// ---- gsub ----------------------------------------------------------------------------------------
// A replacement text: "%0" the whole match, "%1".."%9" a capture, "%" before anything else
// that character.
void AddTemplate(MATCHSTATE* ms, luaL_Buffer* b, const char* s, const char* e) {
  size_t      length;
  const char* text = lua_tolstring(ms->L, 3, &length);
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != ESCAPE) {
      luaL_addchar(b, text[i]);
      continue;
    }
    ++i;   // may reach the terminator, which is then added as it is
    if (!isdigit((unsigned char)text[i])) {
      luaL_addchar(b, text[i]);
    } else if (text[i] == '0') {
      luaL_addlstring(b, s, (size_t)(e - s));
    } else {
      PushCapture(ms, text[i] - '1', s, e);
      luaL_addvalue(b);
    }
  }
}

// A match's replacement: a template, or the value of a table or function for the first
// capture (all captures for a function); false or nil keeps the match.
void AddReplacement(MATCHSTATE* ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms->L;
  switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
      AddTemplate(ms, b, s, e);
      return;
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      int n = PushCaptures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    default:   // a table
      PushCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
  }
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    lua_pushlstring(L, s, (size_t)(e - s));
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(b);
}

// gsub of a pattern that is plain text (no special character and no ")", which would be a
// capture error) by a template without "%": the occurrences, left to right and not
// overlapping, each replaced by the template, as the matcher would replace them one by one.
int GsubPlain(lua_State* L, const char* s, size_t ls, const char* p, size_t lp, int max) {
  size_t      lr;
  const char* r = lua_tolstring(L, 3, &lr);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  const char* from  = s;
  const char* end   = s + ls;
  int         count = 0;
  while (count < max) {
    const char* at = FindPlain(from, (size_t)(end - from), p, lp);
    if (!at)
      break;
    luaL_addlstring(&b, from, (size_t)(at - from));
    luaL_addlstring(&b, r, lr);
    ++count;
    from = at + lp;
  }
  luaL_addlstring(&b, from, (size_t)(end - from));
  luaL_pushresult(&b);
  lua_pushinteger(L, count);
  return 2;
}

bool PlainTemplate(lua_State* L, int type) {
  if (type != LUA_TSTRING)
    return false;
  size_t      lr;
  const char* r = lua_tolstring(L, 3, &lr);
  return !memchr(r, ESCAPE, lr);
}

bool PlainPattern(const char* p) { return *p && !strpbrk(p, "^$*+?.([%-)"); }

}  // namespace

// ---- interface -------------------------------------------------------------------------------
int luaQ_str_find(lua_State* L) { return FindOrMatch(L, true); }

int luaQ_str_match(lua_State* L) { return FindOrMatch(L, false); }

int luaQ_str_gmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, GmatchStep, 3);
  return 1;
}

int luaQ_str_gsub(lua_State* L) {
  size_t      ls;
  const char* s    = luaL_checklstring(L, 1, &ls);
  const char* p    = luaL_checkstring(L, 2);
  int         type = lua_type(L, 3);
  int         max  = luaL_optint(L, 4, (int)ls + 1);
  luaL_argcheck(L, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE, 3,
                "string/function/table expected");
  if (PlainPattern(p) && PlainTemplate(L, type))
    return GsubPlain(L, s, ls, p, strlen(p), max);
  bool anchored = *p == '^';
  if (anchored)
    ++p;
  MATCHSTATE ms;
  Begin(&ms, L, s, ls, p);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  const char* from  = s;
  int         count = 0;
  while (count < max) {
    ms.level      = 0;
    const char* e = Match(&ms, from, p);
    if (e) {
      ++count;
      AddReplacement(&ms, &b, from, e);
    }
    if (e && e > from)
      from = e;
    else if (from < ms.srcEnd)
      luaL_addchar(&b, *from++);
    else
      break;
    if (anchored)
      break;
  }
  luaL_addlstring(&b, from, (size_t)(ms.srcEnd - from));
  luaL_pushresult(&b);
  lua_pushinteger(L, count);
  return 2;
}

int luaQ_str_gsub_plain(lua_State* L) {
  int count = lua_type(L, 4);
  if (lua_type(L, 1) != LUA_TSTRING || lua_type(L, 2) != LUA_TSTRING || !PlainTemplate(L, lua_type(L, 3)) ||
      (count != LUA_TNONE && count != LUA_TNIL && count != LUA_TNUMBER))
    return -1;
  const char* p = lua_tostring(L, 2);
  if (!PlainPattern(p))
    return -1;
  size_t      ls;
  const char* s   = lua_tolstring(L, 1, &ls);
  int         max = count == LUA_TNUMBER ? (int)lua_tointeger(L, 4) : (int)ls + 1;   // luaL_optint's
  return GsubPlain(L, s, ls, p, strlen(p), max);
}

void luaQ_OpenStrMatch(lua_State* L) {
  static const luaL_Reg s_functions[] = {
    {"find", luaQ_str_find}, {"match", luaQ_str_match}, {"gmatch", luaQ_str_gmatch},
    {"gfind", luaQ_str_gmatch}, {"gsub", luaQ_str_gsub},
  };
  lua_getfield(L, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
  for (const luaL_Reg& r : s_functions) {
    lua_pushcfunction(L, r.func);
    lua_setfield(L, -2, r.name);
  }
  lua_pop(L, 1);
}
