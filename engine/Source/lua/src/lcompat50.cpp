/*
 * Lets Lua 5.0 source and library calls work on the 5.1 library. A chunk passes once through a
 * small lexer, which records edits in a rewriter that copies lazily; the resulting text goes to
 * the 5.1 loader. The edits call global helper functions, so luaQ_OpenCompat50 has to run before a
 * rewritten chunk executes. The table functions agree on a table's size by going through luaQ_getn
 * and luaQ_setn, which use the table's own "n" field or a side table in the registry.
 */
#include "lua/src/lcompat50.h"

#include "lua/src/lnumber.h"

#include "YMem.h"

#include <cmath>
#include <cstring>

#ifdef LUA_COMPAT_VARARG
// External linkage comes from the extern declaration in the header; a const at namespace scope
// would otherwise be local to this file.
const uint32_t LUAQ_PREPASS_DEFAULT = 0;
#else
const uint32_t LUAQ_PREPASS_DEFAULT = LUAQ_PREPASS_VARARG;
#endif

namespace {

const char* const SIZES_KEY = "LUA_SIZES";   // registry: weak-keyed sizes of tables set by setn

// ---- output of the pre-pass --------------------------------------------------------------------
// Copies the source lazily: nothing is allocated until the first edit.
class CRewrite {
public:
  // Keeps a pointer to the caller's text, which must stay valid until Finish, and beyond it when
  // nothing was edited.
  CRewrite(const char* text, size_t size) : m_src(text), m_size(size) {}
  ~CRewrite() {
    if (m_out)
      YMEMFREE(m_out);
  }

  // Source up to pos, then text.
  void Insert(size_t pos, const char* text, size_t len) { Replace(pos, pos, text, len); }
  // Edits must come in ascending, non-overlapping order: m_copied marks how much source is already
  // consumed, and from - m_copied is unsigned, so stepping back would wrap.
  void Replace(size_t from, size_t to, const char* text, size_t len) {
    Append(m_src + m_copied, from - m_copied);
    Append(text, len);
    m_copied = to;
  }
  void Finish(CLuaSource* out) {
    // No buffer means no edit was made, so the result points at the caller's text and costs no
    // copy.
    if (!m_out) {
      out->SetOriginal(m_src, m_size);
      return;
    }
    Append(m_src + m_copied, m_size - m_copied);
    out->SetOwned(m_out, m_used);
    // The result now owns the buffer; clearing the pointer keeps the destructor from freeing it a
    // second time.
    m_out = nullptr;
  }

private:
  void Append(const char* text, size_t len) {
    if (!len)
      return;
    if (m_used + len > m_alloc) {
      // The first allocation leaves room for the usual insertions: 800 bytes of source give 800 +
      // 100 + 64 = 964. Later growth doubles, and the 64 keeps want above zero so that the
      // doubling loop ends.
      size_t want = m_alloc ? m_alloc : m_size + m_size / 8 + 64;
      while (want < m_used + len)
        want *= 2;
      m_out   = static_cast<char*>(YMEMREALLOC(m_out, want));
      m_alloc = want;
    }
    memcpy(m_out + m_used, text, len);
    m_used += len;
  }

  const char* m_src;
  size_t      m_size;
  size_t      m_copied = 0;
  char*       m_out    = nullptr;
  size_t      m_used   = 0;
  size_t      m_alloc  = 0;
};

// ---- the pre-pass lexer --------------------------------------------------------------------------
enum KEYWORD { KW_NONE, KW_FOR, KW_IN, KW_DO, KW_END, KW_FUNCTION, KW_IF, KW_REPEAT, KW_UNTIL };

// Explicit ASCII ranges keep the result independent of the C locale and of whether char is signed.
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c)  { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c)     { return c >= '0' && c <= '9'; }

// Only the keywords that open or close blocks matter here; other names are plain names.
KEYWORD Keyword(const char* s, size_t n) {
  // Switching on the length first keeps the comparisons inside the n bytes of the name. "while"
  // needs no entry because its block is counted at its "do"; "else" and "elseif" leave the block
  // depth as it is.
  switch (n) {
    case 2:
      if (s[0] == 'i')
        return s[1] == 'n' ? KW_IN : s[1] == 'f' ? KW_IF : KW_NONE;
      return s[0] == 'd' && s[1] == 'o' ? KW_DO : KW_NONE;
    case 3:
      if (s[0] == 'f')
        return s[1] == 'o' && s[2] == 'r' ? KW_FOR : KW_NONE;
      return s[0] == 'e' && s[1] == 'n' && s[2] == 'd' ? KW_END : KW_NONE;
    case 5:
      return !memcmp(s, "until", 5) ? KW_UNTIL : KW_NONE;
    case 6:
      return !memcmp(s, "repeat", 6) ? KW_REPEAT : KW_NONE;
    case 8:
      return !memcmp(s, "function", 8) ? KW_FUNCTION : KW_NONE;
    default:
      return KW_NONE;
  }
}

// A generic "for" whose expression list is still open: its "do" comes at these depths.
struct OPENFOR {
  uint32_t parens;
  uint32_t blocks;
};

constexpr uint32_t MAX_OPENFOR = 200;   // Lua's own parser refuses deeper nesting

// Walks the source once without parsing it, keeping just enough state to recognise loop headers,
// parameter lists and nesting depth. Depths count what the source holds, not the inserted text.
class CPrepass {
public:
  CPrepass(const char* text, size_t size, uint32_t options)
      : m_s(text), m_n(size), m_options(options), m_out(text, size) {}

  void Run(CLuaSource* out) {
    while (m_pos < m_n)
      Step();
    m_out.Finish(out);
  }

private:
  // Progress through a loop header. In "for k, v in", "for" gives FOR_NAME, k FOR_COMMA, the comma
  // FOR_NAME, v FOR_COMMA, and "in" is then accepted. In "for i = 1, 9" the "=" resets it to
  // FOR_NONE, so a numeric loop is left alone.
  enum FORSTATE { FOR_NONE, FOR_NAME, FOR_COMMA };

  void Step() {
    char c = m_s[m_pos];
    // Whitespace and comments do not reach Token, so they may stand inside a loop header or
    // parameter list without disturbing its state.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      ++m_pos;
      return;
    }
    if (c == '-' && Peek(1) == '-') {
      // Stepping over the dashes puts m_pos where a block comment's "[[" would start; a nested one
      // is rewritten just like a string.
      m_pos += 2;
      if (!LongBracket())
        SkipLine();
      return;
    }
    if (c == '[' && LongBracket())
      return Token(TOKEN_VALUE);
    if (c == '"' || c == '\'')
      return SkipQuoted(c);
    if (IsDigit(c) || (c == '.' && IsDigit(Peek(1))))
      return SkipNumber();
    if (IsNameStart(c))
      return Name();
    Punctuation(c);
  }

  // Past the end this yields 0, which matches none of the characters tested for, so callers need
  // no bounds check.
  char Peek(size_t ahead) const { return m_pos + ahead < m_n ? m_s[m_pos + ahead] : 0; }

  void SkipLine() {
    while (m_pos < m_n && m_s[m_pos] != '\n')
      ++m_pos;
  }

  void SkipQuoted(char quote) {
    ++m_pos;
    while (m_pos < m_n && m_s[m_pos] != quote && m_s[m_pos] != '\n')
      m_pos += m_s[m_pos] == '\\' && m_pos + 1 < m_n ? 2 : 1;
    if (m_pos < m_n && m_s[m_pos] == quote)
      ++m_pos;
    Token(TOKEN_VALUE);
  }

  void SkipNumber() {
    while (m_pos < m_n) {
      char c = m_s[m_pos];
      // Takes the sign of an exponent along, so 1e-5 stays one token.
      if ((c == 'e' || c == 'E') && (Peek(1) == '+' || Peek(1) == '-'))
        m_pos += 2;
      else if (IsNameChar(c) || c == '.')
        ++m_pos;
      else
        break;
    }
    Token(TOKEN_VALUE);
  }

  // At "[": a long bracket ("[[" nested as 5.0 reads it, or 5.1's "[==["), skipped whole; false
  // when the text here is no long bracket.
  bool LongBracket() {
    if (m_pos >= m_n || m_s[m_pos] != '[')
      return false;
    size_t level = 0;
    // "[==[" counts level 2 and "[[" level 0. A plain index such as a[i] fails the next test with
    // m_pos unmoved, and Step then treats the "[" as punctuation.
    while (m_pos + 1 + level < m_n && m_s[m_pos + 1 + level] == '=')
      ++level;
    if (m_pos + 1 + level >= m_n || m_s[m_pos + 1 + level] != '[')
      return false;
    if (level)
      return SkipLevelBracket(level);
    return SkipNestedBracket();
  }

  bool SkipLevelBracket(size_t level) {
    size_t p = m_pos + level + 2;
    for (; p < m_n; ++p) {
      // The length test guarantees that the whole closing bracket lies inside the text, so the
      // reads below stay in bounds.
      if (m_s[p] != ']' || p + level + 1 >= m_n)
        continue;
      size_t k = 0;
      while (k < level && m_s[p + 1 + k] == '=')
        ++k;
      // For level 2, "]==]" at p gives k = 2 and a final "]" at p + 3, so scanning resumes at p +
      // 4.
      if (k == level && m_s[p + 1 + level] == ']') {
        m_pos = p + level + 2;
        return true;
      }
    }
    m_pos = m_n;   // unfinished: Lua reports it
    return true;
  }

  // 5.0's "[[ ... ]]" counts inner "[[" and "]]"; 5.1 refuses the inner ones, so a string that
  // nests is given a level that its text does not contain.
  bool SkipNestedBracket() {
    size_t open  = m_pos;
    size_t depth = 1;
    bool   nests = false;
    size_t p     = m_pos + 2;
    while (p < m_n && depth) {
      if (m_s[p] == '[' && p + 1 < m_n && m_s[p + 1] == '[') {
        ++depth;
        nests = true;
        p += 2;
      } else if (m_s[p] == ']' && p + 1 < m_n && m_s[p + 1] == ']') {
        --depth;
        p += 2;
      } else {
        ++p;
      }
    }
    m_pos = p;
    // An unfinished bracket, or one without inner brackets, is left as written.
    if (depth || !nests)
      return true;
    // Here p is just past the final "]]". For "[[a[[b]]c]]" the text between holds no "]=]", so
    // level 1 is chosen and the output is "[=[a[[b]]c]=]".
    size_t close = p - 2;
    size_t level = FreeLevel(open + 2, close);
    // FreeLevel returns at most 61, so a bracket takes at most 63 bytes.
    char   bracket[64];
    bracket[0] = '[';
    memset(bracket + 1, '=', level);
    bracket[level + 1] = '[';
    // The opening bracket is replaced before the closing one because CRewrite moves only forward.
    m_out.Replace(open, open + 2, bracket, level + 2);
    bracket[0]         = ']';
    bracket[level + 1] = ']';
    m_out.Replace(close, close + 2, bracket, level + 2);
    return true;
  }

  // The smallest level whose closing bracket "]=...=]" the text does not hold.
  size_t FreeLevel(size_t from, size_t to) const {
    char close[64];
    for (size_t level = 1; level + 2 < sizeof close; ++level) {
      close[0] = ']';
      memset(close + 1, '=', level);
      close[level + 1] = ']';
      if (!Contains(from, to, close, level + 2))
        return level;
    }
    return sizeof close - 3;
  }

  bool Contains(size_t from, size_t to, const char* pattern, size_t len) const {
    for (size_t p = from; p + len <= to; ++p)
      if (m_s[p] == ']' && !memcmp(m_s + p, pattern, len))
        return true;
    return false;
  }

  enum TOKEN { TOKEN_NAME, TOKEN_VALUE, TOKEN_ELLIPSIS, TOKEN_OTHER };

  // Feeds the "for" and parameter-list states with a token that is neither keyword nor bracket.
  void Token(TOKEN kind) {
    if (m_for == FOR_NAME)
      m_for = kind == TOKEN_NAME ? FOR_COMMA : FOR_NONE;
    else if (m_for == FOR_COMMA)
      m_for = FOR_NONE;
    // Describes the token just read, so that a ")" can tell whether "..." came directly before it.
    m_lastEllipsis = kind == TOKEN_ELLIPSIS;
    // Names and punctuation keep the function head open, which lets "function a.b:c(" reach its
    // parenthesis.
    if (kind != TOKEN_NAME && kind != TOKEN_OTHER)
      m_funcHead = false;
  }

  void Name() {
    size_t start = m_pos;
    while (m_pos < m_n && IsNameChar(m_s[m_pos]))
      ++m_pos;
    KEYWORD kw = Keyword(m_s + start, m_pos - start);
    switch (kw) {
      case KW_NONE:
        return Token(TOKEN_NAME);   // other keywords count as names: none of them follows "for"
      case KW_FOR:
        // Returns without calling Token, which would see something other than a name and drop the
        // state just set.
        m_for = FOR_NAME;
        m_lastEllipsis = false;
        return;
      case KW_IN:
        if (m_for == FOR_COMMA)
          OpenFor();
        m_for = FOR_NONE;
        return Token(TOKEN_OTHER);
      case KW_DO:
        // Must precede the increment: OpenFor recorded the depth outside the loop body.
        CloseFor(start);
        ++m_blocks;
        return Token(TOKEN_OTHER);
      case KW_FUNCTION:
        m_funcHead = true;
        ++m_blocks;
        m_for = FOR_NONE;
        m_lastEllipsis = false;
        return;
      case KW_IF:
      case KW_REPEAT:
        ++m_blocks;
        return Token(TOKEN_OTHER);
      case KW_END:
      case KW_UNTIL:
        // Surplus "end" words in malformed source must not wrap the unsigned count.
        if (m_blocks)
          --m_blocks;
        return Token(TOKEN_OTHER);
    }
  }

  // Starts a wrapper call right after "in"; CloseFor ends it before the matching "do". "for k, v
  // in t do" becomes "for k, v in __framescript_for( t ) do".
  void OpenFor() {
    static const char s_open[] = " __framescript_for(";
    m_out.Insert(m_pos, s_open, sizeof s_open - 1);
    // Past the limit only the count grows, so the array is not overrun.
    if (m_openCount < MAX_OPENFOR)
      m_open[m_openCount] = {m_parens, m_blocks};
    ++m_openCount;
  }

  void CloseFor(size_t doPos) {
    if (!m_openCount || m_openCount > MAX_OPENFOR)
      return;
    // A "do" belongs to the loop only at the depths where its "in" stood. In "for k in
    // f(function() while x do end end) do" the inner "do" is seen at one parenthesis and one
    // block, so the wrapper stays open until the last one.
    const OPENFOR& top = m_open[m_openCount - 1];
    if (top.parens != m_parens || top.blocks != m_blocks)
      return;
    m_out.Insert(doPos, ") ", 2);
    --m_openCount;
  }

  void Punctuation(char c) {
    if (c == '.' && Peek(1) == '.' && Peek(2) == '.') {
      m_pos += 3;
      return Token(TOKEN_ELLIPSIS);
    }
    ++m_pos;
    if (c == '(' || c == '{' || c == '[') {
      if (c == '(' && m_funcHead) {
        m_funcHead   = false;
        // The depth the list will have once its "(" is counted, so at least 1; that leaves 0 free
        // to mean no list.
        m_paramDepth = m_parens + 1;
      }
      ++m_parens;
    } else if (c == ')' || c == '}' || c == ']') {
      // Equal depth identifies the ")" that ends the parameter list itself.
      if (c == ')' && m_paramDepth && m_paramDepth == m_parens) {
        m_paramDepth = 0;
        if (m_lastEllipsis && (m_options & LUAQ_PREPASS_VARARG)) {
          // Goes in right behind the ")", on the same line. The final ";" keeps a body that starts
          // with "(" from being read as a call on the inserted expression.
          static const char s_arg[] = " local arg=__framescript_vararg(...);";
          m_out.Insert(m_pos, s_arg, sizeof s_arg - 1);
        }
      }
      if (m_parens)
        --m_parens;
    }
    // Bypasses Token, which would end the loop header at the comma.
    if (c == ',' && m_for == FOR_COMMA) {
      m_for          = FOR_NAME;
      m_lastEllipsis = false;
      return;
    }
    Token(TOKEN_OTHER);
  }

  const char* m_s;
  size_t      m_n;
  size_t      m_pos = 0;
  uint32_t    m_options;
  CRewrite    m_out;
  FORSTATE    m_for          = FOR_NONE;
  bool        m_funcHead     = false;   // after "function", before its "("
  bool        m_lastEllipsis = false;
  uint32_t    m_paramDepth   = 0;       // paren depth inside a parameter list, 0 outside
  uint32_t    m_parens       = 0;
  // Blocks still waiting for "end" or "until".
  uint32_t    m_blocks       = 0;
  OPENFOR     m_open[MAX_OPENFOR];
  uint32_t    m_openCount    = 0;
};

// ---- 5.0 table library ---------------------------------------------------------------------------
int CheckInt(lua_State* L, int arg)        { return luaQ_NumberToInt(luaL_checknumber(L, arg)); }
int OptInt(lua_State* L, int arg, int def) { return lua_isnoneornil(L, arg) ? def : CheckInt(L, arg); }

// The number on top as a size, -1 when it is none; pops it.
int PopSize(lua_State* L) {
  // lua_isnumber also accepts numeric strings, so an "n" of "3" counts as 3. Callers treat any
  // negative value as no size.
  int n = lua_isnumber(L, -1) ? luaQ_NumberToInt(lua_tonumber(L, -1)) : -1;
  lua_pop(L, 1);
  return n;
}

// Leaves one value on the stack, the size table, and creates it on first use. Weak keys let a
// table be collected although its size is recorded here.
void PushSizes(lua_State* L) {
  lua_pushstring(L, SIZES_KEY);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1))
    return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setmetatable(L, -2);   // its own metatable, weak in its keys
  lua_pushstring(L, "__mode");
  lua_pushstring(L, "k");
  lua_rawset(L, -3);
  lua_pushstring(L, SIZES_KEY);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// Makes a relative index absolute so that later pushes do not shift it: -1 with three values
// becomes 3. Pseudo-indices such as the registry pass unchanged.
int AbsIndex(lua_State* L, int index) {
  return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

int CheckTableSize(lua_State* L, int arg) {
  luaL_checktype(L, arg, LUA_TTABLE);
  return luaQ_getn(L, arg);
}

int tgetn(lua_State* L) {
  lua_pushnumber(L, CheckTableSize(L, 1));
  return 1;
}

int tsetn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaQ_setn(L, 1, CheckInt(L, 2));
  lua_settop(L, 1);
  return 1;
}

int tinsert(lua_State* L) {
  int args = lua_gettop(L);
  int n    = CheckTableSize(L, 1) + 1;
  int pos  = n;
  if (args != 2) {
    pos = CheckInt(L, 2);
    // Inserting past the end stretches the size: position 10 in a table of size 3 records size 10
    // and moves nothing.
    if (pos > n)
      n = pos;
    // The value is taken from argument 3, whatever follows it.
    args = 3;
  }
  luaQ_setn(L, 1, n);
  // Moves from the top down so that no element is overwritten before it is copied: inserting at 2
  // in a table of size 3 moves 3 to 4, then 2 to 3. The 64-bit counter can go below the smallest
  // int.
  for (int64_t i = (int64_t)n - 1; i >= pos; --i) {
    lua_rawgeti(L, 1, (int)i);
    lua_rawseti(L, 1, (int)i + 1);
  }
  lua_pushvalue(L, args);
  lua_rawseti(L, 1, pos);
  return 0;
}

int tremove(lua_State* L) {
  int n   = CheckTableSize(L, 1);
  int pos = OptInt(L, 2, n);
  if (n <= 0)
    return 0;
  luaQ_setn(L, 1, n - 1);
  // The removed value stays on the stack beneath the moves and becomes the result. Removing 1 from
  // {a, b, c} moves b and c down, clears slot 3 and returns a.
  lua_rawgeti(L, 1, pos);
  for (int64_t i = pos; i < n; ++i) {
    lua_rawgeti(L, 1, (int)i + 1);
    lua_rawseti(L, 1, (int)i);
  }
  lua_pushnil(L);
  lua_rawseti(L, 1, n);
  return 1;
}

int tconcat(lua_State* L) {
  size_t      sepLen;
  const char* sep = luaL_optlstring(L, 2, "", &sepLen);
  luaL_checktype(L, 1, LUA_TTABLE);
  int64_t first = OptInt(L, 3, 1);
  int64_t last  = lua_isnoneornil(L, 4) ? luaQ_getn(L, 1) : CheckInt(L, 4);
  luaL_Buffer b;
  // The buffer may keep partial pieces on the stack, so the table is addressed by its fixed index
  // 1 and each value must be on top when it is added.
  luaL_buffinit(L, &b);
  // A 64-bit counter lets the loop end even when last is the largest int.
  for (int64_t i = first; i <= last; ++i) {
    lua_rawgeti(L, 1, (int)i);
    luaL_argcheck(L, lua_isstring(L, -1), 1, "table contains non-strings");
    luaL_addvalue(&b);
    if (i != last)
      luaL_addlstring(&b, sep, sepLen);
  }
  luaL_pushresult(&b);
  return 1;
}

int tforeachi(lua_State* L) {
  // The size is read once; calls that change the table do not change how many steps are made.
  int n = CheckTableSize(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, 2);
    lua_pushnumber(L, i);
    lua_rawgeti(L, 1, i);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1))
      return 1;
    lua_pop(L, 1);
  }
  return 0;
}

// t[a] < t[b] by the order function at 2, or by "<" without one.
bool SortLess(lua_State* L, int a, int b) {
  lua_rawgeti(L, 1, a);
  lua_rawgeti(L, 1, b);
  // tsort trims the stack to two slots, so index 2 holds either the order function or nil.
  if (lua_isnil(L, 2)) {
    bool less = lua_lessthan(L, -2, -1);
    lua_pop(L, 2);
    return less;
  }
  lua_pushvalue(L, 2);
  // Moves the function below the two values, giving the layout lua_call expects.
  lua_insert(L, -3);
  lua_call(L, 2, 1);
  bool less = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return less;
}

void SortSwap(lua_State* L, int a, int b) {
  lua_rawgeti(L, 1, a);
  lua_rawgeti(L, 1, b);
  // The top of the stack is the old t[b], so it is stored at a first, and the old t[a] then goes
  // to b.
  lua_rawseti(L, 1, a);
  lua_rawseti(L, 1, b);
}

// Heap sort: no recursion, and an inconsistent order function cannot take it out of bounds.
void SiftDown(lua_State* L, int root, int count) {
  for (;;) {
    // Element i has its children at 2i and 2i + 1, and the largest element belongs at the root.
    // The product is 64-bit because doubling a large index would overflow int.
    int64_t child = 2 * (int64_t)root;
    if (child > count)
      return;
    if (child < count && SortLess(L, (int)child, (int)child + 1))
      ++child;
    if (!SortLess(L, root, (int)child))
      return;
    SortSwap(L, root, (int)child);
    root = (int)child;
  }
}

int tsort(lua_State* L) {
  int n = CheckTableSize(L, 1);
  luaL_checkstack(L, 40, "");
  if (!lua_isnoneornil(L, 2))
    luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  // Elements above n / 2 have no children, so building the heap starts there.
  for (int root = n / 2; root >= 1; --root)
    SiftDown(L, root, n);
  // Each round moves the largest remaining element behind the shrinking heap: {3, 2, 1} becomes
  // {1, 2, 3}, is sifted to {2, 1, 3}, and the next swap finishes it. Equal elements may change
  // order.
  for (int last = n; last > 1; --last) {
    SortSwap(L, 1, last);
    SiftDown(L, 1, last - 1);
  }
  return 0;
}

// ---- string and math ---------------------------------------------------------------------------
// A replacement function's result that is no string or number deletes the match, as in 5.0.
int GsubCall(lua_State* L) {
  int args = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, args, 1);
  // 5.1's own gsub would keep the match for nil or false and raise an error for other types; an
  // empty string removes it instead.
  if (!lua_isstring(L, -1)) {
    lua_pop(L, 1);
    lua_pushstring(L, "");
  }
  return 1;
}

int str_gsub50(lua_State* L) {
  int type = lua_type(L, 3);
  // A table as replacement, which 5.1 allows, is refused here.
  if (type != LUA_TSTRING && type != LUA_TNUMBER && type != LUA_TFUNCTION)
    return luaL_argerror(L, 3, "string or function expected");
  // Plain text by plain text cannot fail, so it needs no call of its own (whose frame would name
  // any error); other arguments go through the call as before.
  if (type == LUA_TSTRING && lua_tocfunction(L, lua_upvalueindex(1)) == luaQ_str_gsub) {
    int results = luaQ_str_gsub_plain(L);
    if (results >= 0)
      return results;
  }
  if (type == LUA_TFUNCTION) {
    lua_pushvalue(L, 3);
    lua_pushcclosure(L, GsubCall, 1);
    lua_replace(L, 3);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

int math_mod50(lua_State* L) {
  // The result takes the sign of the dividend: -5 and 3 give -2, where 5.1's % operator gives 1.
  lua_pushnumber(L, fmod(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
  return 1;
}

// "for k, v in t do" over a table walks it with the global "next" of the moment, as in 5.0.
int framescript_for(lua_State* L) {
  if (lua_type(L, 1) != LUA_TTABLE) {
    // An ordinary iterator triple passes through; missing values become nil and extra ones are
    // dropped.
    lua_settop(L, 3);
    return 3;
  }
  lua_settop(L, 1);
  lua_getfield(L, LUA_GLOBALSINDEX, "next");
  lua_insert(L, 1);
  lua_pushnil(L);
  return 3;
}

int framescript_vararg(lua_State* L) {
  int n = lua_gettop(L);
  lua_createtable(L, n, 1);
  lua_insert(L, 1);
  // Counts down because the last argument is on top of the stack.
  for (int i = n; i >= 1; --i)
    lua_rawseti(L, 1, i);
  // Counts the arguments passed, so trailing nils are included, which the elements alone could not
  // show.
  lua_pushnumber(L, n);
  lua_setfield(L, 1, "n");
  return 1;
}

void SetField(lua_State* L, const char* table, const char* name, lua_CFunction f) {
  lua_getfield(L, LUA_GLOBALSINDEX, table);
  lua_pushcfunction(L, f);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

}  // namespace

// ---- CLuaSource ------------------------------------------------------------------------------
CLuaSource::~CLuaSource() {
  if (m_owned)
    YMEMFREE(m_owned);
}

void CLuaSource::SetOwned(char* text, size_t size) {
  if (m_owned)
    YMEMFREE(m_owned);
  m_owned = text;
  m_text  = text;
  m_size  = size;
}

// ---- interface -------------------------------------------------------------------------------
void luaQ_Prepass(const char* text, size_t size, uint32_t options, CLuaSource* out) {
  CPrepass pass(text, size, options);
  pass.Run(out);
}

int luaQ_LoadBuffer(lua_State* L, const char* text, size_t size, const char* name) {
  // The size is tested first, so an empty chunk's text is not read.
  if (size && text[0] == LUAQ_BINARY_SIGNATURE) {
    lua_pushfstring(L, "%s: binary chunks are not accepted", name);
    return LUA_ERRSYNTAX;
  }
  // When rewritten, the text lives in this local object; the loader has finished with it by the
  // time the function returns.
  CLuaSource source;
  luaQ_Prepass(text, size, LUAQ_PREPASS_DEFAULT, &source);
  return luaL_loadbuffer(L, source.Text(), source.Size(), name);
}

int luaQ_getn(lua_State* L, int index) {
  index = AbsIndex(L, index);
  lua_pushstring(L, "n");
  lua_rawget(L, index);
  int n = PopSize(L);
  if (n >= 0)
    return n;
  // A size recorded by luaQ_setn comes before counting, so it holds even when the elements say
  // otherwise.
  PushSizes(L);
  lua_pushvalue(L, index);
  lua_rawget(L, -2);
  n = PopSize(L);
  lua_pop(L, 1);
  if (n >= 0)
    return n;
  // The bound keeps n + 1 within int. {1, 2, nil, 4} without a recorded size counts 2.
  for (n = 0; n < 0x7FFFFFFF; ++n) {
    lua_rawgeti(L, index, n + 1);
    bool end = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (end)
      break;
  }
  return n;
}

void luaQ_setn(lua_State* L, int index, int n) {
  index = AbsIndex(L, index);
  lua_pushstring(L, "n");
  lua_rawget(L, index);
  // A numeric "n" must be updated in place, since luaQ_getn looks there first and would not see an
  // entry in the size table.
  if (PopSize(L) >= 0) {
    lua_pushstring(L, "n");
    lua_pushnumber(L, n);
    lua_rawset(L, index);
    return;
  }
  PushSizes(L);
  lua_pushvalue(L, index);
  lua_pushnumber(L, n);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void luaQ_OpenCompat50(lua_State* L) {
  static const luaL_Reg s_table[] = {
    {"getn", tgetn}, {"setn", tsetn}, {"insert", tinsert}, {"remove", tremove},
    {"concat", tconcat}, {"sort", tsort}, {"foreachi", tforeachi},
  };
  for (const luaL_Reg& r : s_table)
    SetField(L, "table", r.name, r.func);

  SetField(L, "string", "format", luaQ_str_format);
  // Must run before gsub is fetched below, so that the closure wraps the runtime's bounded version
  // and the shortcut in str_gsub50 applies.
  luaQ_OpenStrMatch(L);
  lua_getfield(L, LUA_GLOBALSINDEX, "string");
  lua_getfield(L, -1, "gsub");
  // Pops the fetched gsub and keeps it as the closure's upvalue 1.
  lua_pushcclosure(L, str_gsub50, 1);
  lua_setfield(L, -2, "gsub");
  lua_pop(L, 1);

  lua_getfield(L, LUA_GLOBALSINDEX, "math");
  lua_getfield(L, -1, "mod");
  bool noMod = lua_isnil(L, -1);
  lua_pop(L, 2);
  if (noMod)
    SetField(L, "math", "mod", math_mod50);

  // An existing __pow is kept; otherwise it becomes an alias of math.pow.
  lua_getfield(L, LUA_GLOBALSINDEX, "__pow");
  if (lua_isnil(L, -1)) {
    lua_getfield(L, LUA_GLOBALSINDEX, "math");
    lua_getfield(L, -1, "pow");
    lua_setfield(L, LUA_GLOBALSINDEX, "__pow");
    lua_pop(L, 1);
  }
  lua_pop(L, 1);

  // Rewritten chunks look these helpers up as globals when they run, so the names must match the
  // text that the pre-pass inserts.
  lua_register(L, "__framescript_for", framescript_for);
  if (LUAQ_PREPASS_DEFAULT & LUAQ_PREPASS_VARARG)
    lua_register(L, "__framescript_vararg", framescript_vararg);
}
