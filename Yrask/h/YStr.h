// YStr: bounded string routines, formatted printing (with an optional positional mode), number
// parsers, a tokenizer, the string hashes and a small table of string pairs. Text is UTF-8;
// sizes are in bytes and YSTR_NOBOUND as a size means no bound. A null pointer argument is a
// fatal parameter error naming the parameter.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

constexpr size_t YSTR_NOBOUND = 0x7FFFFFFF;

// YStrHash flags
constexpr uint32_t YSTRHASH_NORMALIZE     = 0;   // "a".."z" upper-cased, "/" taken as "\"
constexpr uint32_t YSTRHASH_CASESENSITIVE = 1;

// ---- length, copy, compare -------------------------------------------------------------------
size_t       YStrLen     (const char* string);
size_t       YStrLenW    (const uint16_t* string);
size_t       YStrCopy    (char* dest, const char* source, size_t destSize);
size_t       YStrAppend  (char* dest, const char* source, size_t destSize);
char*        YStrDup     (const char* string, const char* file, int line);
int          YStrCmp     (const char* string1, const char* string2, size_t maxCount);
int          YStrCmpI    (const char* string1, const char* string2, size_t maxCount);
const char*  YStrChr     (const char* string, char ch);
const char*  YStrRChr    (const char* string, char ch);
const char*  YStrStr     (const char* string, const char* search);
const char*  YStrStrI    (const char* string, const char* search);
void         YStrUpper   (char* string);
void         YStrLower   (char* string);

inline char* YStrChr (char* s, char c)               { return const_cast<char*>(YStrChr(static_cast<const char*>(s), c)); }
inline char* YStrRChr(char* s, char c)               { return const_cast<char*>(YStrRChr(static_cast<const char*>(s), c)); }
inline char* YStrStr (char* s, const char* p)        { return const_cast<char*>(YStrStr(static_cast<const char*>(s), p)); }
inline char* YStrStrI(char* s, const char* p)        { return const_cast<char*>(YStrStrI(static_cast<const char*>(s), p)); }

// ---- formatting ------------------------------------------------------------------------------
size_t       YStrPrintf  (char* buffer, size_t size, const char* format, ...);
size_t       YStrVPrintf (char* buffer, size_t size, const char* format, va_list args);
void         YStrSetPositionalPrintf(int on);   // library option 10
int          YStrGetPositionalPrintf();
size_t       YStrPrintThousands(char* buffer, size_t size, uint64_t value);   // "1,234,567"; "***" when cut

// ---- checked formatting of formats that come from data (localised strings, scripts, tables) --
// kinds names the arguments given, one letter each: 'd' an int (taken by %d, %i or %u), 'u' an
// unsigned int (%u, %x, %X, %o), 'f' a double (%f, %F, %e, %E, %g, %G), 's' a string (%s),
// 'c' an int as a character (%c). Flags, a width and a precision in digits are allowed; '*',
// length modifiers, %n and positions are not. When each conversion takes its argument in order
// and every argument is taken, the text is formatted and true returned; otherwise the format is
// copied as it stands (bounded and terminated) and false returned.
bool         YStrPrintfChecked (char* buffer, size_t size, const char* format, const char* kinds, ...);
bool         YStrVPrintfChecked(char* buffer, size_t size, const char* format, const char* kinds, va_list args);
// Whether format's conversions match kinds as above.
bool         YStrFormatMatches (const char* format, const char* kinds);

// ---- numbers ---------------------------------------------------------------------------------
void         YStrInitFractionTable();
int32_t      YStrToInt   (const char* string);
uint32_t     YStrToUInt  (const char* string);
int64_t      YStrToInt64 (const char* string);
double       YStrToDouble(const char* string);
float        YStrToFloat (const char* string);

// ---- tokens ----------------------------------------------------------------------------------
// Takes the next token at *string into buffer (cut to bufferChars - 1) and moves *string past
// it; returns the characters stored. Double quotes group a token only when whitespace holds '"';
// *quoted (may be null) tells whether a double quote was met.
size_t       YStrTokenize(const char** string, char* buffer, size_t bufferChars,
                          const char* whitespace, int* quoted);

// ---- hashes ----------------------------------------------------------------------------------
uint32_t     YStrHash     (const char* string, uint32_t flags, uint32_t seed);
uint64_t     YStrHash64   (const char* string, uint32_t flags, uint32_t seedLow, uint32_t seedHigh);
uint32_t     YStrHashBytes(const void* data, size_t length, uint32_t initial);
uint32_t     YStrHashI    (const char* string);

// ---- string-pair table -----------------------------------------------------------------------
// YStrTableFind(key) takes the table's lock and keeps it; end it with YStrTableFind(nullptr)
// (returns the value found) or YStrTableAdd. YStrTableScope does that for a scope. Add returns
// the stored copy of the value, or value itself when the pair could not be stored (no free slot
// or a key over 255 characters); values are cut to 255 characters.
const char*  YStrTableFind (const char* key);
const char*  YStrTableAdd  (const char* key, const char* value);
void         YStrTableClear();

class YStrTableScope {
public:
                 YStrTableScope(const char* key) : m_value(YStrTableFind(key)) {}
                 ~YStrTableScope()                  { if (m_open) YStrTableFind(nullptr); }
  const char*    Value() const                      { return m_value; }
  const char*    Add(const char* key, const char* value) { m_open = false; return YStrTableAdd(key, value); }
                 YStrTableScope(const YStrTableScope&) = delete;
  YStrTableScope& operator=(const YStrTableScope&) = delete;
private:
  const char*    m_value;
  bool           m_open = true;
};
