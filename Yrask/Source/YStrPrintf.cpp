// Formatted printing. Plain formats go straight to the system's bounded formatter. Formats that
// number their arguments ("%2$s"), or use conversions the system formatter lacks ("I64", "D",
// "U", the 16-bit text conversions "S" and "C", "%n"), go through the library's own formatter:
// it classifies every conversion, fetches the arguments in number order with their own types
// and prints each conversion on its own through the system formatter.
#include "YStr.h"

#include "YErr.h"
#include "YMem.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<int> s_positional;   // library option 10

constexpr int    MAX_CONVERSIONS  = 256;
constexpr int    MAX_ARGS         = 256;
constexpr size_t MAX_CONV_TEXT    = 256;        // a conversion's text is shorter than this
constexpr size_t POSITIONAL_LIMIT = 0x100000;   // the positional formatter's size without a bound
constexpr size_t WIDE_STACK_BYTES = 1024;

enum ArgType : uint8_t { ARG_NONE, ARG_INT, ARG_INT64, ARG_PTR, ARG_DOUBLE, ARG_LDOUBLE };

enum ConvKind : uint8_t {
  CONV_PRINT,       // handed to the system formatter
  CONV_PERCENT,     // "%%"
  CONV_WIDESTR,     // "S": 16-bit text, printed as UTF-8
  CONV_WIDECHAR,    // "C": one 16-bit character, printed as UTF-8
  CONV_COUNT,       // "n": its pointer is taken but never written
  CONV_LITERAL,     // unknown type letter: copied as it stands
  CONV_DANGLING,    // "%" at the end of the format
};

enum SizeMod : uint8_t { SIZE_NONE, SIZE_HH, SIZE_H, SIZE_L, SIZE_LL, SIZE_BIGL, SIZE_Z, SIZE_J, SIZE_T };

constexpr const char* s_sizeText[] = {"", "hh", "h", "l", "ll", "L", "z", "j", "t"};

struct ConvInfo {
  const char* start;        // the '%'
  const char* end;          // past the type letter
  const char* flags;
  const char* width;        // digits, when widthArg < 0
  const char* prec;         // digits, when precArg < 0
  uint8_t     flagsLen;
  uint8_t     widthLen;
  uint8_t     precLen;
  bool        hasPrec;
  bool        bad;          // argument number out of range
  int         widthArg;     // 0-based argument of a '*' width, or -1
  int         precArg;
  int         arg;          // 0-based argument of the value, or -1
  SizeMod     size;
  char        type;         // translated type letter
  ConvKind    kind;
  ArgType     argType;
};

union ArgValue {
  int         i;
  long long   ll;
  void*       p;
  double      d;
  long double ld;
};

struct Output {
  char*  buffer;
  size_t pos;
  size_t cap;   // characters that fit before the terminator
  bool   full;
};

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at p followed by '$': the 1-based number, with p moved past the '$'. Otherwise 0 and
// p unchanged. Numbers too large to be valid come back as MAX_ARGS + 1.
int ParseArgNumber(const char*& p) {
  const char* q = p;
  int         n = 0;
  while (IsDigit(*q)) {
    if (n <= MAX_ARGS)
      n = n * 10 + (*q - '0');
    ++q;
  }
  if (q == p || *q != '$')
    return 0;
  p = q + 1;
  return n ? n : -1;
}

// A '*' width or precision at p: its argument (explicit "*m$" or the next one), or -1.
int ParseStar(const char*& p, int& last, ConvInfo& c) {
  const char* q = p;
  int         n = ParseArgNumber(q);
  if (n) {
    if (n < 0 || n > MAX_ARGS)
      c.bad = true;
    p    = q;
    last = n - 1;
    return n - 1;
  }
  return ++last;
}

SizeMod ParseSize(const char*& p) {
  switch (*p) {
    case 'h':
      if (p[1] == 'h') { p += 2; return SIZE_HH; }
      ++p;
      return SIZE_H;
    case 'l':
      if (p[1] == 'l') { p += 2; return SIZE_LL; }
      ++p;
      return SIZE_L;
    case 'q': ++p; return SIZE_LL;
    case 'L': ++p; return SIZE_BIGL;
    case 'z': ++p; return SIZE_Z;
    case 'j': ++p; return SIZE_J;
    case 't': ++p; return SIZE_T;
    case 'I':
      if (p[1] == '6' && p[2] == '4') { p += 3; return SIZE_LL; }
      if (p[1] == '3' && p[2] == '2') { p += 3; return SIZE_NONE; }
      ++p;
      return SIZE_Z;   // pointer-sized
    default:
      return SIZE_NONE;
  }
}

inline ArgType IntType(SizeMod size) {
  return size == SIZE_NONE || size == SIZE_H || size == SIZE_HH ? ARG_INT : ARG_INT64;
}

void Classify(ConvInfo& c) {
  c.kind    = CONV_PRINT;
  c.argType = ARG_NONE;
  switch (c.type) {
    case 'D': c.type = 'd'; c.argType = IntType(c.size); break;
    case 'U': c.type = 'u'; c.argType = IntType(c.size); break;
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
      c.argType = IntType(c.size);
      break;
    case 'c': c.argType = ARG_INT; break;   // "%lc" takes a wint_t, still an int
    case 's': case 'p': c.argType = ARG_PTR; break;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
      c.argType = c.size == SIZE_BIGL ? ARG_LDOUBLE : ARG_DOUBLE;
      break;
    case 'S': c.kind = CONV_WIDESTR;  c.argType = ARG_PTR; break;
    case 'C': c.kind = CONV_WIDECHAR; c.argType = ARG_INT; break;
    case 'n': c.kind = CONV_COUNT;    c.argType = ARG_PTR; break;
    case '%': c.kind = CONV_PERCENT; break;
    case 0:   c.kind = CONV_DANGLING; break;
    default:  c.kind = CONV_LITERAL; break;
  }
}

// Parses the conversion at p (a '%'). last is the 0-based argument of the previous conversion;
// it is advanced by whatever this conversion takes.
void ParseConversion(const char* p, int& last, ConvInfo& c) {
  c          = ConvInfo{};
  c.start    = p;
  c.widthArg = c.precArg = c.arg = -1;
  const char* q      = p + 1;
  int         number = ParseArgNumber(q);
  if (number) {
    if (number < 0 || number > MAX_ARGS)
      c.bad = true;
  }
  c.flags = q;
  while (*q && strchr("-+ #0'", *q))
    ++q;
  c.flagsLen = uint8_t(q - c.flags < 255 ? q - c.flags : 255);
  if (*q == '*') {
    ++q;
    c.widthArg = ParseStar(q, last, c);
  } else {
    c.width = q;
    while (IsDigit(*q))
      ++q;
    c.widthLen = uint8_t(q - c.width < 255 ? q - c.width : 255);
  }
  if (*q == '.') {
    ++q;
    c.hasPrec = true;
    if (*q == '*') {
      ++q;
      c.precArg = ParseStar(q, last, c);
    } else {
      c.prec = q;
      while (IsDigit(*q))
        ++q;
      c.precLen = uint8_t(q - c.prec < 255 ? q - c.prec : 255);
    }
  }
  c.size = ParseSize(q);
  c.type = *q;
  c.end  = *q ? q + 1 : q;
  Classify(c);
  if (c.argType != ARG_NONE) {
    c.arg = number ? number - 1 : last + 1;
    last  = c.arg;
  }
  if (c.widthArg >= MAX_ARGS || c.precArg >= MAX_ARGS || c.arg >= MAX_ARGS)
    c.bad = true;
}

// Characters of a conversion for the plain-format check: 1 between "%" and the type letter
// (flags, digits, sizes), 2 what only the library's formatter handles: numbered arguments, the
// "I" sizes, and type letters the system formatter lacks or must not see.
struct FormatClasses {
  uint8_t of[256];
  constexpr FormatClasses() : of{} {
    for (const char* s = "0123456789-+ #'.*hlLqzjt"; *s; ++s)
      of[uint8_t(*s)] = 1;
    for (const char* s = "$IDUSCn"; *s; ++s)
      of[uint8_t(*s)] = 2;
  }
};
constexpr FormatClasses s_formatClasses;

// True when the format needs the library's formatter; what it lets through is plain C.
bool NeedsOwnFormatter(const char* format) {
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(format);;) {
    while (*p != '%') {
      if (!*p)
        return false;
      ++p;
    }
    ++p;
    while (s_formatClasses.of[*p] == 1)
      ++p;
    if (s_formatClasses.of[*p] == 2)
      return true;
    if (!*p)
      return false;
    ++p;
  }
}

// ---- output ----------------------------------------------------------------------------------
void Put(Output& out, const char* text, size_t len) {
  size_t room = out.cap - out.pos;
  if (len > room) {
    len      = room;
    out.full = true;
  }
  memcpy(out.buffer + out.pos, text, len);
  out.pos += len;
}

// Takes the result of one snprintf at the output position.
void Advance(Output& out, int written) {
  if (written < 0) {
    out.buffer[out.pos] = 0;   // an encoding error prints nothing
    return;
  }
  size_t room = out.cap - out.pos;
  if (size_t(written) > room) {
    out.pos  = out.cap;
    out.full = true;
    return;
  }
  out.pos += size_t(written);
}

template <typename T>
int Emit(Output& out, const char* conv, int stars, const int* star, T value) {
  char*  dst  = out.buffer + out.pos;
  size_t size = out.cap - out.pos + 1;
  switch (stars) {
    case 0:  return snprintf(dst, size, conv, value);
    case 1:  return snprintf(dst, size, conv, star[0], value);
    default: return snprintf(dst, size, conv, star[0], star[1], value);
  }
}

// "%" flags width [. precision] size type, with '*' kept for star widths.
void BuildConversion(const ConvInfo& c, bool withPrec, SizeMod size, char type, char* conv) {
  char* s = conv;
  *s++    = '%';
  memcpy(s, c.flags, c.flagsLen);
  s += c.flagsLen;
  if (c.widthArg >= 0) {
    *s++ = '*';
  } else {
    memcpy(s, c.width, c.widthLen);
    s += c.widthLen;
  }
  if (withPrec && c.hasPrec) {
    *s++ = '.';
    if (c.precArg >= 0) {
      *s++ = '*';
    } else {
      memcpy(s, c.prec, c.precLen);
      s += c.precLen;
    }
  }
  const char* sizeText = s_sizeText[size];
  size_t      sizeLen  = strlen(sizeText);
  memcpy(s, sizeText, sizeLen);
  s += sizeLen;
  *s++ = type;
  *s   = 0;
}

// ---- 16-bit text -----------------------------------------------------------------------------
inline size_t EncodeUtf8(uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = char(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = char(0xC0 | cp >> 6);
    out[1] = char(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = char(0xE0 | cp >> 12);
    out[1] = char(0x80 | ((cp >> 6) & 0x3F));
    out[2] = char(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | cp >> 18);
  out[1] = char(0x80 | ((cp >> 12) & 0x3F));
  out[2] = char(0x80 | ((cp >> 6) & 0x3F));
  out[3] = char(0x80 | (cp & 0x3F));
  return 4;
}

// UTF-8 of at most maxUnits units of src (up to its terminator) into dst (dstSize bytes with the
// terminator; whole sequences only). Returns the full UTF-8 length. A lone surrogate becomes
// U+FFFD.
size_t Utf16ToUtf8(const uint16_t* src, size_t maxUnits, char* dst, size_t dstSize) {
  size_t len     = 0;
  size_t written = 0;
  for (size_t i = 0; i < maxUnits && src[i]; ++i) {
    uint32_t cp = src[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < maxUnits && src[i + 1] >= 0xDC00 && src[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    char   seq[4];
    size_t n = EncodeUtf8(cp, seq);
    if (written == len && dstSize && written + n < dstSize) {
      memcpy(dst + written, seq, n);
      written += n;
    }
    len += n;
  }
  if (dstSize)
    dst[written] = 0;
  return len;
}

void PrintWideText(Output& out, const ConvInfo& c, const uint16_t* text, int width, int prec) {
  static const uint16_t s_null[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  if (!text)
    text = s_null;
  size_t maxUnits = c.hasPrec && prec >= 0 ? size_t(prec) : SIZE_MAX;
  size_t len      = Utf16ToUtf8(text, maxUnits, nullptr, 0);
  char   stackText[WIDE_STACK_BYTES];
  char*  utf8 = len < sizeof stackText ? stackText
                                       : static_cast<char*>(YMemAlloc(len + 1, __FILE__, __LINE__, 0));
  Utf16ToUtf8(text, maxUnits, utf8, len + 1);
  char conv[MAX_CONV_TEXT + 8];
  BuildConversion(c, false, SIZE_NONE, 's', conv);
  Advance(out, Emit(out, conv, c.widthArg >= 0 ? 1 : 0, &width, static_cast<const char*>(utf8)));
  if (utf8 != stackText)
    YMemFree(utf8, __FILE__, __LINE__, 0);
}

void PrintWideChar(Output& out, const ConvInfo& c, int ch, int width) {
  uint16_t unit[2] = {uint16_t(ch), 0};
  char     utf8[8];
  if (!unit[0]) {
    utf8[0] = 0;
  } else {
    Utf16ToUtf8(unit, 1, utf8, sizeof utf8);
  }
  char conv[MAX_CONV_TEXT + 8];
  BuildConversion(c, false, SIZE_NONE, 's', conv);
  Advance(out, Emit(out, conv, c.widthArg >= 0 ? 1 : 0, &width, static_cast<const char*>(utf8)));
}

int DigitsValue(const char* digits, size_t len) {
  int n = 0;
  for (size_t i = 0; i < len && n < 100000000; ++i)
    n = n * 10 + (digits[i] - '0');
  return n;
}

void PrintConversion(Output& out, const ConvInfo& c, const ArgValue* values) {
  int stars[2];
  int starCount = 0;
  int width     = 0;
  int prec      = c.hasPrec ? DigitsValue(c.prec, c.precLen) : -1;
  if (c.widthArg >= 0)
    stars[starCount++] = width = values[c.widthArg].i;
  if (c.precArg >= 0)
    stars[starCount++] = prec = values[c.precArg].i;

  switch (c.kind) {
    case CONV_PERCENT:  Put(out, "%", 1); return;
    case CONV_LITERAL:  Put(out, c.start, size_t(c.end - c.start)); return;
    case CONV_DANGLING:
    case CONV_COUNT:    return;
    case CONV_WIDESTR:  PrintWideText(out, c, static_cast<const uint16_t*>(values[c.arg].p), width, prec); return;
    case CONV_WIDECHAR: PrintWideChar(out, c, values[c.arg].i, width); return;
    case CONV_PRINT:    break;
  }

  char conv[MAX_CONV_TEXT + 8];
  BuildConversion(c, true, c.size, c.type, conv);
  const ArgValue& v = values[c.arg];
  switch (c.argType) {
    case ARG_INT:     Advance(out, Emit(out, conv, starCount, stars, v.i)); break;
    case ARG_INT64:   Advance(out, Emit(out, conv, starCount, stars, v.ll)); break;
    case ARG_PTR:     Advance(out, Emit(out, conv, starCount, stars, v.p)); break;
    case ARG_DOUBLE:  Advance(out, Emit(out, conv, starCount, stars, v.d)); break;
    case ARG_LDOUBLE: Advance(out, Emit(out, conv, starCount, stars, v.ld)); break;
    case ARG_NONE:    break;
  }
}

void NoteArg(ArgType* types, int& count, int arg, ArgType type) {
  if (arg < 0)
    return;
  if (types[arg] == ARG_NONE)   // the first conversion that names an argument decides its type
    types[arg] = type;
  if (arg + 1 > count)
    count = arg + 1;
}

void FetchArgs(const ArgType* types, int count, va_list args, ArgValue* values) {
  va_list ap;
  va_copy(ap, args);
  memset(values, 0, sizeof(ArgValue) * size_t(count));
  for (int i = 0; i < count; ++i) {
    switch (types[i]) {
      case ARG_NONE:                                           // a number no conversion uses
      case ARG_INT:     values[i].i  = va_arg(ap, int); break;
      case ARG_INT64:   values[i].ll = va_arg(ap, long long); break;
      case ARG_PTR:     values[i].p  = va_arg(ap, void*); break;
      case ARG_DOUBLE:  values[i].d  = va_arg(ap, double); break;
      case ARG_LDOUBLE: values[i].ld = va_arg(ap, long double); break;
    }
  }
  va_end(ap);
}

// The library's formatter. Output stops before a conversion past the limits (256 conversions,
// argument numbers 1 to 256, conversion text under 256 characters).
size_t OwnPrintf(char* buffer, size_t size, const char* format, va_list args) {
  ArgType     types[MAX_ARGS] = {};
  int         argCount        = 0;
  int         convCount       = 0;
  int         last            = -1;
  const char* stop            = nullptr;
  for (const char* p = strchr(format, '%'); p; p = strchr(p, '%')) {
    ConvInfo c;
    ParseConversion(p, last, c);
    if (++convCount > MAX_CONVERSIONS || c.bad || size_t(c.end - p) >= MAX_CONV_TEXT) {
      stop = p;
      break;
    }
    NoteArg(types, argCount, c.widthArg, ARG_INT);
    NoteArg(types, argCount, c.precArg, ARG_INT);
    NoteArg(types, argCount, c.arg, c.argType);
    if (!*c.end)
      break;
    p = c.end;
  }

  ArgValue values[MAX_ARGS];
  FetchArgs(types, argCount, args, values);

  Output      out{buffer, 0, size - 1, false};
  const char* p = format;
  last          = -1;
  while (!out.full) {
    const char* q = strchr(p, '%');
    if (!q || q == stop) {
      Put(out, p, q ? size_t(q - p) : strlen(p));
      break;
    }
    Put(out, p, size_t(q - p));
    if (out.full)
      break;
    ConvInfo c;
    ParseConversion(q, last, c);
    PrintConversion(out, c, values);
    p = c.end;
  }
  buffer[out.pos] = 0;
  return out.pos;
}

size_t SystemPrintf(char* buffer, size_t size, const char* format, va_list args) {
  int written = vsnprintf(buffer, size, format, args);
  if (written < 0) {
    buffer[0] = 0;
    return 0;
  }
  return size_t(written) >= size ? size - 1 : size_t(written);
}

}  // namespace

void YStrSetPositionalPrintf(int on) { s_positional.store(on ? 1 : 0, std::memory_order_relaxed); }

int YStrGetPositionalPrintf() { return s_positional.load(std::memory_order_relaxed); }

size_t YStrVPrintf(char* buffer, size_t size, const char* format, va_list args) {
  YPARAMCHECK(buffer || !size, "buffer || !bufferchars");
  YPARAMCHECK(format, "format");
  if (!size)
    return 0;
  if (size == YSTR_NOBOUND && YStrGetPositionalPrintf())
    size = POSITIONAL_LIMIT;
  if (NeedsOwnFormatter(format))
    return OwnPrintf(buffer, size, format, args);
  return SystemPrintf(buffer, size, format, args);
}

size_t YStrPrintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t written = YStrVPrintf(buffer, size, format, args);
  va_end(args);
  return written;
}
