/*
 * Checks the YStr string functions with GoogleTest, mostly by running rows of inputs and expected
 * results through the same few assertions. The hash tests also compare against a plain reference
 * implementation, and the fatal parameter checks run in child processes whose printed report is
 * matched. Two pieces of state outlive a single call: the switch that selects the positional
 * formatter and the string-pair table. The formatting fixture saves and restores the switch around
 * each test, and the table fixture clears the table before and after. Table tests that use the
 * plain functions call find before add, while the others go through a scope object.
 */
#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- fatal parameter checks ------------------------------------------------------------------
// In the dying child the handler prints what the report named and stops the dialog.
int PrintFatalHandler(uint32_t code, const char*, const char*, int, const char* text) {
  // The death test matches this line on stderr, so its layout must agree with the expected pattern
  // built there. A null text prints as an empty name instead of reaching %s.
  fprintf(stderr, "fatal 0x%08X [%s]\n", code, text ? text : "");
  return 0;
}

// Puts a backslash before each character with a meaning in regular expressions, so that a
// parameter name is matched literally. Without it "[*string]" would be a character class matching
// one letter; it becomes "\[\*string\]".
std::string EscapeRegex(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (strchr("\\^$.|?*+()[]{}", c))
      out += '\\';
    out += c;
  }
  return out;
}

struct ParamCase {
  // The text the fatal report must carry, which for some checks is a whole condition and not a
  // plain parameter name.
  const char*           name;
  std::function<void()> call;
};

TEST(YStrDeath, NullArgumentsAreFatalAndNameTheParameter) {
  // In this style the child starts the test program again and runs this test up to the death check
  // in question, so the cases must come in the same order on each run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  char        buf[8];
  const char* cursor = "x";
  const char* nullCursor = nullptr;
  // Each row has one null that is not allowed, so the name in the report can come from that check
  // alone. The null passed last to YStrTokenize is permitted. Lambdas with [&] use the locals
  // above, which outlive the loop.
  const ParamCase cases[] = {
      {"string",                 [] { YStrLen(nullptr); }},
      {"string",                 [] { YStrLenW(nullptr); }},
      {"dest",                   [] { YStrCopy(nullptr, "a", 4); }},
      {"source",                 [&] { YStrCopy(buf, nullptr, 4); }},
      {"dest",                   [] { YStrAppend(nullptr, "a", 4); }},
      {"source",                 [&] { YStrAppend(buf, nullptr, 4); }},
      {"string",                 [] { YStrDup(nullptr, __FILE__, __LINE__); }},
      {"string1",                [] { YStrCmp(nullptr, "a", YSTR_NOBOUND); }},
      {"string2",                [] { YStrCmpI("a", nullptr, YSTR_NOBOUND); }},
      {"string",                 [] { YStrChr(static_cast<const char*>(nullptr), 'a'); }},
      {"search",                 [] { YStrStr("abc", nullptr); }},
      {"search",                 [] { YStrStrI("abc", nullptr); }},
      {"string",                 [] { YStrUpper(nullptr); }},
      {"string",                 [] { YStrToDouble(nullptr); }},
      {"format",                 [&] { YStrPrintf(buf, sizeof buf, nullptr); }},
      {"buffer || !bufferchars", [] { YStrPrintf(nullptr, 8, "x"); }},
      {"string",                 [&] { YStrTokenize(nullptr, buf, sizeof buf, " ", nullptr); }},
      {"*string",                [&] { YStrTokenize(&nullCursor, buf, sizeof buf, " ", nullptr); }},
      {"buffer || !bufferchars", [&] { YStrTokenize(&cursor, nullptr, 8, " ", nullptr); }},
      {"whitespace",             [&] { YStrTokenize(&cursor, buf, sizeof buf, nullptr, nullptr); }},
      {"string",                 [] { YStrHash(nullptr, 0, 0); }},
      {"string",                 [] { YStrHashI(nullptr); }},
  };
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected = EscapeRegex("fatal 0x85100084 [" + std::string(c.name) + "]");
    // The handler is registered inside the statement, so it is set in the child and the parent
    // keeps its own. The child must exit with code 1; death by a signal, such as a crash on the
    // null pointer, fails the case.
    EXPECT_EXIT(
        {
          YErrRegisterHandler(PrintFatalHandler);
          c.call();
        },
        testing::ExitedWithCode(1), expected);
  }
}

// ---- length, copy, append --------------------------------------------------------------------
TEST(YStr, LengthMatchesStrlenAtEveryAlignmentAndLength) {
  // The furthest terminator lands at 31 + 79 = 110, inside the 128 bytes. The 64-byte alignment
  // makes each offset a true misalignment.
  alignas(64) char text[128];
  for (size_t offset = 0; offset < 32; ++offset) {
    for (size_t len = 0; len < 80; ++len) {
      // Refilled each time, because the terminator of the previous round would otherwise cut a
      // longer text short.
      memset(text, 'x', sizeof text);
      text[offset + len] = 0;
      ASSERT_EQ(YStrLen(text + offset), len) << "offset " << offset;
      char   dest[128];
      size_t limit = len / 2 + 1;   // cuts every text but the empty one
      // The limit counts the terminator: for len 10 it is 6, so 5 characters are copied. For len 0
      // it is 1, which is just enough for the empty text.
      ASSERT_EQ(YStrCopy(dest, text + offset, limit), len < limit ? len : limit - 1);
      ASSERT_EQ(strlen(dest), len < limit ? len : limit - 1);
      ASSERT_EQ(YStrCopy(dest, text + offset, YSTR_NOBOUND), len);
      ASSERT_STREQ(dest, text + offset);
    }
  }
}

// Long texts cross several 64-byte lines; each text ends at the last byte before an inaccessible
// page, at every position of its line, so a scan that read past the terminator's page faults.
TEST(YStr, LengthOfLongTextsAndTextsEndingAtAPageEnd) {
  // The furthest terminator lands at 63 + 249 = 312, inside the 320 bytes.
  alignas(64) char text[320];
  for (size_t offset = 0; offset < 64; ++offset) {
    for (size_t len = 0; len < 250; len += 3) {
      memset(text, 'y', sizeof text);
      text[offset + len] = 0;
      ASSERT_EQ(YStrLen(text + offset), strlen(text + offset)) << "offset " << offset << " len " << len;
    }
  }
  long  page = sysconf(_SC_PAGESIZE);
  // Two pages are mapped and the second is then made inaccessible, so the first byte after the
  // text's terminator faults when touched.
  char* map  = static_cast<char*>(mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(map, MAP_FAILED);
  ASSERT_EQ(mprotect(map + page, size_t(page), PROT_NONE), 0);
  // Fills the whole readable page, so a text may start anywhere before its last byte and still run
  // up to the one terminator.
  memset(map, 'z', size_t(page));
  char* end = map + page - 1;
  *end      = 0;
  for (size_t len = 0; len < 200; ++len)
    ASSERT_EQ(YStrLen(end - len), len);
  munmap(map, size_t(page) * 2);
}

TEST(YStr, CopyReadsNoFurtherThanItsBoundOnAnUnterminatedSource) {
  // The source's bytes end at the bound; the sanitizer build sees any read past it.
  std::vector<char> source(5, 'q');
  char              dest[8];
  // A size of 6 leaves room for 5 characters and the terminator. The copy therefore has to stop by
  // its count, since there is no sixth source byte to look at.
  EXPECT_EQ(YStrCopy(dest, source.data(), 6), 5u);
  EXPECT_STREQ(dest, "qqqqq");
}

TEST(YStr, CopyCases) {
  struct Case {
    const char* source;
    size_t      size;
    // The number of characters copied, not the length of the source: "hello" with size 5 gives 4,
    // where strlcpy would give 5.
    size_t      result;
    const char* text;
  } const cases[] = {
      {"hello", 1, 0, ""},  {"hello", 3, 2, "he"},  {"hello", 5, 4, "hell"},
      {"hello", 6, 5, "hello"}, {"hello", 64, 5, "hello"}, {"", 8, 0, ""},
  };
  for (const Case& c : cases) {
    char dest[64];
    // The filler shows stray writes. With size 64 the byte after the terminator must still be '#',
    // so the rest of the destination is not padded with zeros as strncpy would do.
    memset(dest, '#', sizeof dest);
    EXPECT_EQ(YStrCopy(dest, c.source, c.size), c.result) << c.size;
    EXPECT_STREQ(dest, c.text) << c.size;
    EXPECT_EQ(dest[c.result + 1], '#') << "wrote past the terminator";
  }
  char untouched[2] = {'#', '#'};
  // Size 0 leaves no room even for a terminator, so nothing is written.
  EXPECT_EQ(YStrCopy(untouched, "abc", 0), 0u);
  EXPECT_EQ(untouched[0], '#');
}

TEST(YStr, AppendCases) {
  struct Case {
    const char* dest;
    const char* source;
    // The size of the whole destination, not the room left in it. For "abc" + "def" with size 5,
    // one character fits beside the three present and the terminator, which gives "abcd".
    size_t      size;
    size_t      result;
    const char* text;
  } const cases[] = {
      {"abc", "def", 16, 6, "abcdef"},
      {"abc", "def", 5, 4, "abcd"},
      {"abc", "def", 4, 3, "abc"},
      {"abcdef", "xy", 4, 3, "abc"},   // the destination is cut at size - 1 first
      {"", "xyz", 2, 1, "x"},
      {"abc", "", 16, 3, "abc"},
  };
  for (const Case& c : cases) {
    char dest[32];
    strcpy(dest, c.dest);
    EXPECT_EQ(YStrAppend(dest, c.source, c.size), c.result) << c.dest << "+" << c.source;
    EXPECT_STREQ(dest, c.text);
  }
  char dest[4] = "ab";
  // With size 0 the result is 0 although the destination holds two characters, and the text is
  // left uncut.
  EXPECT_EQ(YStrAppend(dest, "zz", 0), 0u);
  EXPECT_STREQ(dest, "ab");
}

TEST(YStr, AppendWithoutBoundAppendsEverything) {
  std::string long1(300, 'a'), long2(500, 'b');
  std::vector<char> dest(1000);
  strcpy(dest.data(), long1.c_str());
  // 300 + 500 characters and a terminator fit in the 1000 bytes; with no bound given, the caller
  // has to guarantee that room.
  EXPECT_EQ(YStrAppend(dest.data(), long2.c_str(), YSTR_NOBOUND), 800u);
  EXPECT_EQ(std::string(dest.data()), long1 + long2);
}

TEST(YStr, DupCopiesIntoAnAllocatorBlock) {
  char* copy = YStrDup("some text", __FILE__, __LINE__);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "some text");
  // Nine characters and the terminator make 10; the check is a lower limit, so a block of a larger
  // size is accepted too. The copy belongs to the caller and goes back through YMemFree.
  EXPECT_GE(YMemGetSize(copy, __FILE__, __LINE__), 10);
  EXPECT_TRUE(YMemFree(copy, __FILE__, __LINE__, 0));
}

TEST(YStr, WideLength) {
  // The length counts 16-bit units, so the surrogate pair 0xD83D 0xDE00 counts as two and the
  // total is 4.
  const uint16_t text[] = {'a', 0x20AC, 0xD83D, 0xDE00, 0};
  EXPECT_EQ(YStrLenW(text), 4u);
  const uint16_t empty[] = {0};
  EXPECT_EQ(YStrLenW(empty), 0u);
}

// ---- compare and search ----------------------------------------------------------------------
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(YStr, CompareCases) {
  // "Zeta" against "alpha" shows the two orders: by bytes 'Z' (0x5A) comes before 'a' (0x61), but
  // without case z comes after a. A count of 0 compares nothing, so "x" and "y" are equal.
  struct Case {
    const char* a;
    const char* b;
    size_t      count;
    int         cmp;
    int         cmpI;
  } const cases[] = {
      {"abc", "abc", YSTR_NOBOUND, 0, 0},   {"abc", "abd", YSTR_NOBOUND, -1, -1},
      {"abc", "ABC", YSTR_NOBOUND, 1, 0},   {"abcX", "abcY", 3, 0, 0},
      {"ab", "abc", YSTR_NOBOUND, -1, -1},  {"Zeta", "alpha", YSTR_NOBOUND, -1, 1},
      {"x", "y", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(YStrCmp(c.a, c.b, c.count)), c.cmp) << c.a << " " << c.b;
    EXPECT_EQ(Sign(YStrCmpI(c.a, c.b, c.count)), c.cmpI) << c.a << " " << c.b;
  }
}

TEST(YStr, SearchCases) {
  const char* text = "a/b/Cde/cDE";
  EXPECT_EQ(YStrChr(text, '/'), text + 1);
  EXPECT_EQ(YStrRChr(text, '/'), text + 7);
  EXPECT_EQ(YStrChr(text, 'z'), nullptr);
  // Unlike strchr and strrchr, these searches do not find the terminator: looking for '\0' gives
  // null.
  EXPECT_EQ(YStrChr(text, '\0'), nullptr);
  EXPECT_EQ(YStrRChr(text, '\0'), nullptr);
  EXPECT_EQ(YStrStr(text, "cDE"), text + 8);
  EXPECT_EQ(YStrStr(text, "xyz"), nullptr);
  // Ignoring case finds "Cde" at 4 first, while the exact search for "cDE" above has to pass it
  // and go on to 8.
  EXPECT_EQ(YStrStrI(text, "cde"), text + 4);
  EXPECT_EQ(YStrStrI(text, "DE/C"), text + 5);
  EXPECT_EQ(YStrStrI(text, "cdex"), nullptr);
  EXPECT_EQ(YStrStrI("aaab", "AAB"), static_cast<const char*>("aaab") + 1);
  // An empty search text gives null, where strstr would return the start of the text.
  EXPECT_EQ(YStrStr("", ""), nullptr);
  EXPECT_EQ(YStrStrI("", "a"), nullptr);
}

TEST(YStr, UpperAndLower) {
  char text[] = "Mixed Case/Path_09";
  YStrUpper(text);
  EXPECT_STREQ(text, "MIXED CASE/PATH_09");
  YStrLower(text);
  EXPECT_STREQ(text, "mixed case/path_09");
}

// ---- numbers ---------------------------------------------------------------------------------
TEST(YStr, IntegerParsers) {
  // Parsing stops at the first character that is no digit, and neither a leading space nor a plus
  // sign is accepted. The unsigned parser gives 0 for a minus sign. Values too large for 32 bits
  // keep their low 32 bits: 1234567890123 - 287 * 4294967296 = 1912276171.
  struct Case {
    const char* text;
    int32_t     toInt;
    uint32_t    toUInt;
    int64_t     toInt64;
  } const cases[] = {
      {"0", 0, 0, 0},
      {"42", 42, 42, 42},
      {"-17", -17, 0, -17},
      {" 5", 0, 0, 0},
      {"+5", 0, 0, 0},
      {"12abc", 12, 12, 12},
      {"abc", 0, 0, 0},
      {"-", 0, 0, 0},
      {"2147483647", INT32_MAX, 2147483647u, 2147483647},
      {"-2147483648", INT32_MIN, 0, -2147483648LL},
      {"4294967295", -1, UINT32_MAX, 4294967295LL},
      {"9223372036854775807", -1, UINT32_MAX, INT64_MAX},
      {"-9223372036854775808", 0, 0, INT64_MIN},
      {"1234567890123", 1912276171, 1912276171u, 1234567890123LL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(YStrToInt(c.text), c.toInt) << c.text;
    EXPECT_EQ(YStrToUInt(c.text), c.toUInt) << c.text;
    EXPECT_EQ(YStrToInt64(c.text), c.toInt64) << c.text;
  }
}

TEST(YStr, DoubleParser) {
  struct Case {
    const char* text;
    double      value;
  } const cases[] = {
      {"1.5e+2", 150},
      {"-0.25", -0.25},
      {".5", 0.5},
      {"letters", 0},
      {"3", 3},
      {"-12.125", -12.125},
      {"2.5E3", 2500},
      {"1e-3", 0.001},
      {"7.", 7},
      {"-.75", -0.75},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.1234567890123456789012345", 0.12345678901234568},
      {"4294967296", 4294967296.0},
      {"1.5x9", 1.5},
  };
  for (const Case& c : cases) {
    // This comparison allows a difference of 4 units in the last place, so small rounding
    // differences in the long digit strings pass.
    EXPECT_DOUBLE_EQ(YStrToDouble(c.text), c.value) << c.text;
    EXPECT_FLOAT_EQ(YStrToFloat(c.text), static_cast<float>(c.value)) << c.text;
  }
  // Overflow gives positive infinity, not the largest finite double.
  EXPECT_EQ(YStrToDouble("1e999"), HUGE_VAL);
}

// ---- tokenizer -------------------------------------------------------------------------------
struct Token {
  std::string text;
  // 1 for a token that stood in quotes, 0 for a plain one. This is what tells an empty quoted
  // token from no token at all.
  int         quoted;
};

// Collects tokens until the cursor reaches the terminator, so it ends only if each call moves the
// cursor on. A text made up of separators alone yields one empty token. bufferChars must not
// exceed the 64 bytes of the local buffer.
std::vector<Token> TokenizeAll(const char* text, const char* separators, size_t bufferChars = 64) {
  std::vector<Token> tokens;
  const char*        cursor = text;
  while (*cursor) {
    char buffer[64];
    // Starts at a value the tokenizer does not report, so a call that left the flag unset would
    // show in the tests that check it.
    int  quoted = -1;
    YStrTokenize(&cursor, buffer, bufferChars, separators, &quoted);
    tokens.push_back({buffer, quoted});
  }
  return tokens;
}

TEST(YStr, TokenizerQuotedPair) {
  // The quote mark in the separator set turns quoting on. The space inside the quotes then belongs
  // to the token instead of ending it.
  auto tokens = TokenizeAll("first \"second third\" fourth", " \"");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].text, "first");
  EXPECT_EQ(tokens[0].quoted, 0);
  EXPECT_EQ(tokens[1].text, "second third");
  EXPECT_EQ(tokens[1].quoted, 1);
  EXPECT_EQ(tokens[2].text, "fourth");
  EXPECT_EQ(tokens[2].quoted, 0);
}

TEST(YStr, TokenizerCases) {
  struct Case {
    const char*              text;
    const char*              separators;
    // Includes the terminator: with 4, "abcdefgh" is stored as "abc" and the next call starts at
    // "ij", not at "defgh".
    size_t                   bufferChars;
    std::vector<std::string> tokens;
  } const cases[] = {
      {"  a,,b ;c", " ,;", 64, {"a", "b", "c"}},          // runs of separators are skipped
      {"\"a b\" c", " ", 64, {"\"a", "b\"", "c"}},          // no quote in the set: plain text
      {"one\"two\"", " \"", 64, {"one", "two"}},             // a quote ends the token unconsumed
      {"\"\" x", " \"", 64, {"", "x"}},                      // an empty quoted token
      {"\"open to end", " \"", 64, {"open to end"}},
      {"abcdefgh ij", " ", 4, {"abc", "ij"}},                // the rest of a long token is skipped
  };
  for (const Case& c : cases) {
    auto tokens = TokenizeAll(c.text, c.separators, c.bufferChars);
    std::vector<std::string> texts;
    for (const Token& t : tokens)
      texts.push_back(t.text);
    EXPECT_EQ(texts, c.tokens) << c.text;
  }
}

TEST(YStr, TokenizerAtTheEndAndWithoutBuffer) {
  const char* cursor = "   ";
  // The buffer and the flag start with other values to prove that a call finding no token still
  // resets both.
  char        buffer[8] = "junk";
  int         quoted    = 7;
  EXPECT_EQ(YStrTokenize(&cursor, buffer, sizeof buffer, " ", &quoted), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(*cursor, 0);
  EXPECT_EQ(quoted, 0);

  cursor = "skip me";
  // A null buffer is allowed with size 0 and skips a token. The separator after "skip" is consumed
  // as well, which leaves the cursor on "me".
  EXPECT_EQ(YStrTokenize(&cursor, nullptr, 0, " ", nullptr), 0u);
  EXPECT_STREQ(cursor, "me");
}

// ---- hashes ----------------------------------------------------------------------------------
TEST(YStr, HashValues) {
  // Computed by hand from the tables and the update rule.
  EXPECT_EQ(YStrHash("A", 0, 0), 0x39AE09CFu);
  EXPECT_EQ(YStrHash("a", 0, 0), 0x39AE09CFu);
  // Flags 1 hashes the bytes as they are, so "a" no longer matches "A".
  EXPECT_EQ(YStrHash("a", 1, 0), 0x0A99785Fu);
  EXPECT_EQ(YStrHash("", 0, 0), 0x7FED7FEDu);
  // For an empty text the result is the seed itself, and a seed of 0 acts as 0x7FED7FED, as the
  // line above shows.
  EXPECT_EQ(YStrHash("", 0, 5), 5u);
  EXPECT_EQ(YStrHash("abc", 1, 123), 0xE14519D0u);
  EXPECT_EQ(YStrHash("abc", 0, 0x12345678), 0xCD4917A9u);
  EXPECT_EQ(YStrHash("interface/glue.toc", 0, 0), 0xBD85555Fu);

  EXPECT_EQ(YStrHash64("", 0, 0, 0), 0x7FED7FED7FED7FEDull);
  EXPECT_EQ(YStrHash64("a", 0, 0, 0), 0xD94B6EBADEA010B5ull);
  // "A" hashed as it stands equals "a" hashed with flags 0, so the folding goes to upper case.
  EXPECT_EQ(YStrHash64("A", 1, 0, 0), 0xD94B6EBADEA010B5ull);
  EXPECT_EQ(YStrHash64("abc", 1, 5, 7), 0x6EB15175607F75A4ull);
  EXPECT_EQ(YStrHash64("Interface\\Glue.toc", 0, 0, 0), 0x6E73E424625DCCBAull);
}

TEST(YStr, HashNormalizesCaseAndSlashesOnlyWithFlagsZero) {
  const char* lower = "interface/glue/main.toc";
  const char* upper = "INTERFACE\\GLUE\\MAIN.TOC";
  EXPECT_EQ(YStrHash(lower, 0, 0), YStrHash(upper, 0, 0));
  EXPECT_NE(YStrHash(lower, 1, 0), YStrHash(upper, 1, 0));
  EXPECT_EQ(YStrHash64(lower, 0, 1, 2), YStrHash64(upper, 0, 1, 2));
  EXPECT_NE(YStrHash64(lower, 1, 1, 2), YStrHash64(upper, 1, 1, 2));
}

// Lookup2 written the plain way: the tail zero-padded to a whole block, whose third word goes
// in shifted by one byte because the low byte of c carries the length.
uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Changes the three words in place, and each step uses the values the steps before it have just
// produced, so their order is part of the result. The middle step of each round shifts left and
// the other two shift right.
void RefMix(uint32_t& a, uint32_t& b, uint32_t& c) {
  const int shifts[9] = {13, 8, 13, 12, 16, 5, 3, 10, 15};
  for (int round = 0; round < 3; ++round) {
    a = (a - b - c) ^ (c >> shifts[round * 3 + 0]);
    b = (b - c - a) ^ (a << shifts[round * 3 + 1]);
    c = (c - a - b) ^ (b >> shifts[round * 3 + 2]);
  }
}

uint32_t RefLookup2(const std::vector<uint8_t>& data, uint32_t initial) {
  uint32_t a = 0x9E3779B9, b = 0x9E3779B9, c = initial;
  // The length rounded down to whole blocks: 25 bytes give 24, leaving one for the tail. A
  // multiple of 12 leaves an empty tail, yet the final mix below still runs.
  size_t   full = data.size() / 12 * 12;
  for (size_t i = 0; i < full; i += 12) {
    a += Word(&data[i]);
    b += Word(&data[i + 4]);
    c += Word(&data[i + 8]);
    RefMix(a, b, c);
  }
  uint8_t tail[12] = {};
  std::copy(data.begin() + long(full), data.end(), tail);
  a += Word(tail);
  b += Word(tail + 4);
  // The tail holds at most 11 bytes, so the top byte of its third word is zero and the shift loses
  // nothing.
  c += (Word(tail + 8) << 8) + uint32_t(data.size());
  RefMix(a, b, c);
  return c;
}

TEST(YStr, HashBytesIsLookup2) {
  std::vector<uint8_t> data;
  // Lengths 0 to 40 cover each tail length from 0 to 11 after none, one and two full blocks, and
  // some after three.
  for (size_t len = 0; len <= 40; ++len) {
    for (uint32_t initial : {0u, 1u, 0xDEADBEEFu}) {
      ASSERT_EQ(YStrHashBytes(data.data(), data.size(), initial), RefLookup2(data, initial))
          << "length " << len;
    }
    // Added after the checks, so the data has exactly len bytes in each round. The values start
    // 200, 237, 18; those above 127 would expose bytes read as signed.
    data.push_back(uint8_t(len * 37 + 200));
  }
  // Trailing zero bytes still change the hash: the length is part of it.
  const uint8_t zeros[4] = {};
  EXPECT_NE(YStrHashBytes(zeros, 3, 0), YStrHashBytes(zeros, 4, 0));
  EXPECT_EQ(YStrHashBytes(nullptr, 0, 9), RefLookup2({}, 9));
}

TEST(YStr, HashIIgnoresCaseAndSlashDirection) {
  const char* text = "Textures/Minimap/map01.blp";
  std::string upper = "TEXTURES\\MINIMAP\\MAP01.BLP";
  // Ties the hash to YStrHashBytes: it works on the text in upper case with backslashes, from an
  // initial value of 0.
  EXPECT_EQ(YStrHashI(text), YStrHashBytes(upper.data(), upper.size(), 0));
  EXPECT_EQ(YStrHashI(text), YStrHashI(upper.c_str()));
  EXPECT_NE(YStrHashI(text), YStrHashI("Textures/Minimap/map02.blp"));
  // Only the first 1023 bytes count.
  std::string a(1023, 'k'), b = a;
  a += "tail one";
  b += "other tail";
  EXPECT_EQ(YStrHashI(a.c_str()), YStrHashI(b.c_str()));
  // Pins the limit from the other side: byte 1023 still counts, since dropping it changes the
  // hash.
  EXPECT_NE(YStrHashI(a.substr(0, 1022).c_str()), YStrHashI(a.c_str()));
}

// ---- thousands -------------------------------------------------------------------------------
TEST(YStr, PrintThousands) {
  struct Case {
    uint64_t    value;
    // Includes the terminator, so "1,234" needs 6. A number that does not fit becomes size - 1
    // stars, because cut digits would read as a different value. The largest value takes 20 digits
    // and 6 commas, so 26 is one too few.
    size_t      size;
    const char* text;
  } const cases[] = {
      {0, 16, "0"},
      {999, 16, "999"},
      {1000, 16, "1,000"},
      {1234567, 16, "1,234,567"},
      {1234567, 5, "****"},
      {1234, 6, "1,234"},
      {1234, 5, "****"},
      {UINT64_MAX, 64, "18,446,744,073,709,551,615"},
      {UINT64_MAX, 26, "*************************"},
      {12, 1, ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(YStrPrintThousands(buffer, c.size, c.value), strlen(c.text)) << c.value;
    EXPECT_STREQ(buffer, c.text) << c.value;
  }
}

// ---- formatting ------------------------------------------------------------------------------
class YStrPrintfTest : public testing::TestWithParam<int> {
protected:
  void SetUp() override {
    // The switch holds for later calls outside this fixture too, so the previous setting is kept
    // for TearDown.
    m_saved = YStrGetPositionalPrintf();
    YStrSetPositionalPrintf(GetParam());
  }
  void TearDown() override { YStrSetPositionalPrintf(m_saved); }

private:
  int m_saved = 0;
};

// Runs each test of the fixture twice, with the switch at 0 and at 1. Apart from the unbounded
// case, both formatters have to meet the same expectations.
INSTANTIATE_TEST_SUITE_P(Modes, YStrPrintfTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& i) { return i.param ? "Positional" : "System"; });

TEST_P(YStrPrintfTest, PrintsAndCuts) {
  char buffer[16];
  EXPECT_EQ(YStrPrintf(buffer, sizeof buffer, "%s=%d", "abc", 42), 6u);
  EXPECT_STREQ(buffer, "abc=42");
  // The full text would be "abcdef-0000abcd". The result is the 7 characters written, not the 15
  // that snprintf would report.
  EXPECT_EQ(YStrPrintf(buffer, 8, "%s-%08x", "abcdef", 0xABCDu), 7u);
  EXPECT_STREQ(buffer, "abcdef-");
  EXPECT_EQ(YStrPrintf(buffer, 4, "%1$s", "abcdef"), 3u);
  EXPECT_STREQ(buffer, "abc");
  buffer[0] = '#';
  EXPECT_EQ(YStrPrintf(buffer, 0, "%s", "abc"), 0u);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(YStrPrintf(buffer, 1, "%s", "abc"), 0u);
  EXPECT_STREQ(buffer, "");
}

TEST_P(YStrPrintfTest, NumberedArguments) {
  char buffer[128];
  // The result counts the formatted text, here "b a", whatever order the arguments were passed in.
  EXPECT_EQ(YStrPrintf(buffer, sizeof buffer, "%2$s %1$s", "a", "b"), 3u);
  EXPECT_STREQ(buffer, "b a");
  // Mixed widths fetched in number order with their own types.
  YStrPrintf(buffer, sizeof buffer, "%3$.2f|%1$d|%2$lld|%4$s|%1$x", 255, 1LL << 40, 2.5, "s");
  EXPECT_STREQ(buffer, "2.50|255|1099511627776|s|ff");
  // Number 2 is used by nothing and taken as an int.
  YStrPrintf(buffer, sizeof buffer, "%3$s %1$d", 7, 99, "three");
  EXPECT_STREQ(buffer, "three 7");
  // Unnumbered conversions take the argument after the previous one.
  YStrPrintf(buffer, sizeof buffer, "%2$s %s %1$s", "one", "two", "three");
  EXPECT_STREQ(buffer, "two three one");
  // Each star takes an int before the value itself: 5 then 42, and 6 and 2 before the text. The
  // precision 2 cuts it to "ab" and the width 6 pads it on the right.
  YStrPrintf(buffer, sizeof buffer, "[%*d] [%-*.*s]", 5, 42, 6, 2, "abcdef");
  EXPECT_STREQ(buffer, "[   42] [ab    ]");
  // Here the width is numbered as well: argument 1 gives the 4 and argument 2 the printed 7.
  YStrPrintf(buffer, sizeof buffer, "[%2$*1$d]", 4, 7);
  EXPECT_STREQ(buffer, "[   7]");
  // The long double must be fetched with its own type, or the int after it would be read from the
  // wrong place.
  YStrPrintf(buffer, sizeof buffer, "%1$Lf %2$d", 1.25L, 3);
  EXPECT_STREQ(buffer, "1.250000 3");
}

TEST_P(YStrPrintfTest, ForeignConversions) {
  char buffer[128];
  YStrPrintf(buffer, sizeof buffer, "%I64d %I64u %I64X %D %U %I32d %Iu", -(1LL << 40),
             (unsigned long long)UINT64_MAX, 0xABCDEF0123ULL, -5, 7u, 12, size_t(1) << 33);
  EXPECT_STREQ(buffer, "-1099511627776 18446744073709551615 ABCDEF0123 -5 7 12 8589934592");

  // Wide text is written as UTF-8: 0xFC becomes C3 BC, and the pair D83D DE00 becomes the four
  // bytes F0 9F 98 80.
  const uint16_t wide[] = {'G', 'r', 0xFC, 0xDF, 'e', ' ', 0x20AC, 0xD83D, 0xDE00, 0};
  YStrPrintf(buffer, sizeof buffer, "<%S>", wide);
  // The literal is split before "e" because a hex escape takes in as many hex digits as follow it.
  EXPECT_STREQ(buffer, "<Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\xF0\x9F\x98\x80>");
  // The precision counts wide characters and not output bytes: 3 gives "Gr" and 0xFC, which is 4
  // bytes.
  YStrPrintf(buffer, sizeof buffer, "<%.3S|%8S|%C%C>", wide, u"ab", 0x20AC, 'x');
  EXPECT_STREQ(buffer, "<Gr\xC3\xBC|      ab|\xE2\x82\xAC" "x>");
  // Half a surrogate pair on its own is replaced by EF BF BD, the UTF-8 form of U+FFFD, and the
  // text goes on after it.
  const uint16_t lone[] = {'a', 0xD800, 'b', 0};
  YStrPrintf(buffer, sizeof buffer, "%S", lone);
  EXPECT_STREQ(buffer, "a\xEF\xBF\xBD" "b");
  YStrPrintf(buffer, sizeof buffer, "%S", static_cast<const uint16_t*>(nullptr));
  EXPECT_STREQ(buffer, "(null)");
}

TEST_P(YStrPrintfTest, CountConversionIsNeverWritten) {
  char buffer[64];
  int  count = -1;
  // The conversion still uses up its pointer argument, otherwise the %s after it would take &count
  // as its text.
  EXPECT_EQ(YStrPrintf(buffer, sizeof buffer, "ab%ncd%s", &count, "ef"), 6u);
  EXPECT_STREQ(buffer, "abcdef");
  EXPECT_EQ(count, -1);
}

TEST_P(YStrPrintfTest, OddFormats) {
  char buffer[64];
  EXPECT_EQ(YStrPrintf(buffer, sizeof buffer, "100%% %s", "sure"), 9u);
  EXPECT_STREQ(buffer, "100% sure");
  // "%%" prints one percent sign and the unknown "%k" is shown as written, so two percent signs
  // stand together in the result.
  YStrPrintf(buffer, sizeof buffer, "%1$s%%%k", "x");
  EXPECT_STREQ(buffer, "x%%k");
  // A lone percent sign at the end of the format prints nothing.
  YStrPrintf(buffer, sizeof buffer, "%1$s tail %", "x");
  EXPECT_STREQ(buffer, "x tail ");
  // Number 0 is no argument: output stops at it.
  YStrPrintf(buffer, sizeof buffer, "%1$s before %0$s after", "x");
  EXPECT_STREQ(buffer, "x before ");
}

TEST_P(YStrPrintfTest, TruncationInsideANumberedConversion) {
  char buffer[6];
  // Five characters fit: "ab" takes two, which leaves room for the first three digits of the
  // number.
  EXPECT_EQ(YStrPrintf(buffer, sizeof buffer, "%2$s%1$d", 123456, "ab"), 5u);
  EXPECT_STREQ(buffer, "ab123");
  EXPECT_EQ(YStrPrintf(buffer, sizeof buffer, "%2$s%1$s", "x", "abcdefgh"), 5u);
  EXPECT_STREQ(buffer, "abcde");
}

TEST_P(YStrPrintfTest, ConversionAndArgumentLimits) {
  char buffer[1024];
  std::string format;
  // One conversion more than the limit of 256, all naming the same argument. The output stops
  // there and keeps the 256 characters already written.
  for (int i = 0; i < 257; ++i)
    format += "%1$c";
  EXPECT_EQ(YStrPrintf(buffer, sizeof buffer, format.c_str(), 'z'), 256u);
  EXPECT_EQ(std::string(buffer), std::string(256, 'z'));

  // Argument number 257 is over the limit, so the output ends after "a" and the "b" behind the
  // conversion is lost too.
  EXPECT_EQ(YStrPrintf(buffer, sizeof buffer, "a%257$db", 1), 1u);
  EXPECT_STREQ(buffer, "a");

  // A single conversion of 264 characters is refused in the same way, and the text before it
  // stays.
  std::string longConversion = "%1$" + std::string(260, '0') + "d";
  EXPECT_EQ(YStrPrintf(buffer, sizeof buffer, ("x" + longConversion).c_str(), 1), 1u);
  EXPECT_STREQ(buffer, "x");
}

TEST_P(YStrPrintfTest, NoBound) {
  // The text is longer than 0x100000 and shorter than the buffer, so the positional limit shows
  // while the system formatter has room for all of it.
  std::string big(0x180000, 'w');
  std::vector<char> buffer(0x200000);
  size_t written = YStrPrintf(buffer.data(), YSTR_NOBOUND, "%s", big.c_str());
  size_t numbered = YStrPrintf(buffer.data(), YSTR_NOBOUND, "%1$s", big.c_str());
  if (GetParam()) {   // the positional formatter stops at 0x100000 characters
    // One less than 0x100000, because the limit includes the terminator.
    EXPECT_EQ(written, 0xFFFFFu);
    EXPECT_EQ(numbered, 0xFFFFFu);
  } else {
    EXPECT_EQ(written, big.size());
    EXPECT_EQ(numbered, big.size());
  }
  // The second call wrote over the first, so the length can be compared with its result alone.
  EXPECT_EQ(strlen(buffer.data()), numbered);
}

TEST(YStr, PositionalSwitch) {
  int saved = YStrGetPositionalPrintf();
  YStrSetPositionalPrintf(1);
  EXPECT_EQ(YStrGetPositionalPrintf(), 1);
  YStrSetPositionalPrintf(0);
  EXPECT_EQ(YStrGetPositionalPrintf(), 0);
  YStrSetPositionalPrintf(saved);
}

// ---- string-pair table -----------------------------------------------------------------------
class YStrTable : public testing::Test {
protected:
  void SetUp() override { YStrTableClear(); }
  void TearDown() override { YStrTableClear(); }

  // The scope object is gone by the time the pointer is returned, so callers read the value
  // without holding it.
  static const char* Lookup(const char* key) {
    YStrTableScope scope(key);
    return scope.Value();
  }
  // Keeps an existing value and adds on a miss. The returned text does not prove that the pair was
  // stored: a key of 256 characters gets its value back but is not found later.
  static const char* Insert(const char* key, const char* value) {
    YStrTableScope scope(key);
    return scope.Value() ? scope.Value() : scope.Add(key, value);
  }
};

// Runs fn on another thread; false when it did not finish in time (the table stayed locked).
bool FinishesOnAnotherThread(std::function<void()> fn) {
  // Shared with the thread, so the task stays alive when the wait times out and this function
  // returns while the thread is still blocked.
  auto task = std::make_shared<std::packaged_task<void()>>(std::move(fn));
  auto done = task->get_future();
  // Detached because joining a thread that waits for a held lock would hang the test instead of
  // failing it.
  std::thread([task] { (*task)(); }).detach();
  return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

TEST_F(YStrTable, FindAddAndFindAgain) {
  EXPECT_EQ(YStrTableFind("0x401000"), nullptr);
  const char* stored = YStrTableAdd("0x401000", "main+0x10");
  EXPECT_STREQ(stored, "main+0x10");
  EXPECT_EQ(YStrTableFind("0x401000"), stored);
  // A null key after a hit returns the value just found.
  EXPECT_EQ(YStrTableFind(nullptr), stored);
  EXPECT_EQ(Lookup("0X401000"), nullptr);   // keys compare with case
  // Done on another thread because a lock that lets its owner in again would hide the fact that
  // this thread still holds it.
  EXPECT_TRUE(FinishesOnAnotherThread([] { Lookup("x"); }));
}

TEST_F(YStrTable, ManyPairsSurviveGrowth) {
  char key[32], value[32];
  for (int i = 0; i < 3000; ++i) {
    snprintf(key, sizeof key, "key%d", i);
    // The value's number differs from the key's, so a value returned for the wrong key is noticed.
    snprintf(value, sizeof value, "value%d", i * 7);
    Insert(key, value);
  }
  int found = 0;
  for (int i = 0; i < 3000; ++i) {
    snprintf(key, sizeof key, "key%d", i);
    snprintf(value, sizeof value, "value%d", i * 7);
    const char* v = Lookup(key);
    found += v != nullptr;
    if (v) {
      EXPECT_STREQ(v, value);
    }
  }
  EXPECT_GT(found, 2900);   // a cache: a pair that finds no slot is dropped, but rarely
}

TEST_F(YStrTable, LongTextsAndReplacement) {
  std::string longKey(256, 'k'), longValue(400, 'v');
  // Keys may have up to 255 characters, so this one is one too long. A value is treated
  // differently: the 400 characters further down are cut to 255 and stored.
  EXPECT_EQ(Insert(longKey.c_str(), "x"), std::string("x"));
  EXPECT_EQ(Lookup(longKey.c_str()), nullptr);   // refused, never cut into another key
  EXPECT_EQ(Lookup(longKey.substr(0, 255).c_str()), nullptr);
  EXPECT_EQ(std::string(Insert("key", longValue.c_str())), longValue.substr(0, 255));
  // Insert would return the old value on a hit, so replacing it takes a direct find followed by an
  // add.
  YStrTableFind("key");
  EXPECT_STREQ(YStrTableAdd("key", "new"), "new");
  EXPECT_STREQ(Lookup("key"), "new");
}

TEST_F(YStrTable, AddWithNoSlotStillReleasesTheLock) {
  // Fill the ten slots the target key may take (1024 slots after the first growth).
  const char* target = "target";
  Lookup("prime");   // first use grows the slot array
  uint32_t h       = YStrHashI(target);
  size_t   first   = h & 1023;
  // The first candidate slot comes from the low ten bits of the hash and the second from the next
  // ten. The eight after the second complete the list and wrap at the end: from 1020 they are
  // 1021, 1022, 1023, 0 and so on to 4.
  size_t   second  = (h >> 10) & 1023;
  // A set, because the first slot may be among the others; the list is then shorter than ten and
  // no slot gets two fillers.
  std::set<size_t> wanted = {first, second};
  for (size_t i = 1; i <= 8; ++i)
    wanted.insert((second + i) & 1023);
  std::vector<std::string> fillers;
  for (size_t slot : wanted) {
    for (int n = 0;; ++n) {
      std::string key = "f" + std::to_string(n) + "_" + std::to_string(slot);
      // Tries names until one has this slot as its first choice, which takes about 1024 attempts
      // on average.
      if ((YStrHashI(key.c_str()) & 1023) == slot) {
        fillers.push_back(key);
        break;
      }
    }
  }
  for (const std::string& f : fillers)
    Insert(f.c_str(), "filler");
  // Confirms that all fillers are in the table at once. If one were missing, the target might find
  // a free slot and the test would prove nothing.
  for (const std::string& f : fillers)
    ASSERT_STREQ(Lookup(f.c_str()), "filler");

  EXPECT_EQ(YStrTableFind(target), nullptr);
  const char* value = "caller's value";
  // Compares pointers, not texts: without a slot the caller gets its own pointer back, so the
  // value lives only as long as the caller's text.
  EXPECT_EQ(YStrTableAdd(target, value), value);
  EXPECT_TRUE(FinishesOnAnotherThread([] { Lookup("other"); }));
  EXPECT_EQ(Lookup(target), nullptr);
}

TEST_F(YStrTable, ThreadsShareTheTable) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value because the loop goes on changing it. It is part of
    // each key, so the threads add separate pairs and compete for the table alone.
    threads.emplace_back([t] {
      char key[32], value[32];
      for (int i = 0; i < 400; ++i) {
        snprintf(key, sizeof key, "t%d/%d", t, i);
        snprintf(value, sizeof value, "%d", i);
        Insert(key, value);
        const char* v = Lookup(key);
        // Null is acceptable here, since a pair may have been dropped; a value that is found has
        // to be the right one.
        if (v) {
          EXPECT_STREQ(v, value);
        }
      }
    });
  }
  for (std::thread& t : threads)
    t.join();
  int found = 0;
  for (int i = 0; i < 400; ++i)
    found += Lookup(("t3/" + std::to_string(i)).c_str()) != nullptr;
  EXPECT_GT(found, 380);
}

TEST_F(YStrTable, ClearForgetsEverything) {
  Insert("a", "1");
  YStrTableClear();
  EXPECT_EQ(Lookup("a"), nullptr);
  // Insert returns an existing value unchanged, so "2" shows that the old pair is gone.
  EXPECT_STREQ(Insert("a", "2"), "2");
}

// ---- checked formatting ----------------------------------------------------------------------
// A format from data takes exactly the arguments given, in order, or shows as it stands.
TEST(YStrChecked, OneIntegerFormat) {
  struct Row {
    const char* format;
    // False means the format was refused, and the output is then the format itself with even its
    // "%%" left as it is.
    bool        ok;
    const char* text;
  };
  const Row rows[] = {
    {"Position in queue: %d", true, "Position in queue: 42"},
    {"%i ahead", true, "42 ahead"},
    {"%u", true, "42"},
    {"%05d|%-4d|", false, "%05d|%-4d|"},        // two conversions for one argument
    {"%5d%%", true, "   42%"},
    {"no number", false, "no number"},           // the argument is not taken
    {"%s", false, "%s"},                          // a string conversion would read an int
    {"%n", false, "%n"},
    {"%ld", false, "%ld"},
    {"%*d", false, "%*d"},
    {"%1$d", true, "42"},
    {"%1$d %1$i", true, "42 42"},              // an argument named twice
    {"%2$d", false, "%2$d"},                   // past the arguments
    {"%0$d", false, "%0$d"},
    {"%1$d %d", false, "%1$d %d"},             // numbered and in order mixed
    {"%1$s", false, "%1$s"},
    {"%99999d", false, "%99999d"},
    {"trailing %", false, "trailing %"},
    {"%.2f", false, "%.2f"},
  };
  for (const Row& r : rows) {
    char out[64];
    // The string "d" lists the kinds of the arguments, here one integer. The integer conversions
    // %d, %i and %u all accept it, but %ld does not because it would read a wider value.
    EXPECT_EQ(YStrPrintfChecked(out, sizeof out, r.format, "d", 42), r.ok) << r.format;
    EXPECT_STREQ(out, r.text) << r.format;
  }
}

TEST(YStrChecked, KindsInOrderAndBounded) {
  char out[16];
  // One letter for each argument in order: s for a text, u for an unsigned number. The conversions
  // are checked against these letters before anything is printed.
  EXPECT_TRUE(YStrPrintfChecked(out, sizeof out, "%s has %u", "su", "Bob", 7u));
  EXPECT_STREQ(out, "Bob has 7");
  EXPECT_FALSE(YStrPrintfChecked(out, sizeof out, "%u has %s", "su", "Bob", 7u));
  EXPECT_STREQ(out, "%u has %s");
  // Cutting the result to the buffer is no refusal, so the call still returns true.
  EXPECT_TRUE(YStrPrintfChecked(out, 8, "%s", "s", "a long name here"));
  EXPECT_STREQ(out, "a long ");
  // With no kinds listed, the %s has no argument to take and the format is refused. It is shown
  // under the same bound: size 6 leaves 5 characters.
  EXPECT_FALSE(YStrPrintfChecked(out, 6, "%s and more", "", 0));
  EXPECT_STREQ(out, "%s an");
  // A translation that turns the arguments round names them.
  EXPECT_TRUE(YStrPrintfChecked(out, sizeof out, "%2$u: %1$s", "su", "Bob", 7u));
  EXPECT_STREQ(out, "7: Bob");
  // Numbered formats must use every listed argument, so naming the second alone is refused.
  EXPECT_FALSE(YStrPrintfChecked(out, sizeof out, "%2$u", "su", "Bob", 7u)) << "the name left out";
  EXPECT_STREQ(out, "%2$u");
  // The kind goes with the argument's number and not with the place of the conversion, so number 2
  // is still an unsigned value when it is named first.
  EXPECT_FALSE(YStrPrintfChecked(out, sizeof out, "%2$s: %1$s", "su", "Bob", 7u)) << "a number as text";
}

}  // namespace
