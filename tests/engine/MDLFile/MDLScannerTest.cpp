/*
 * Checks how the scanner splits model text into tokens, values and line numbers. Most tests run a
 * whole text through ScanAll, which drives one scanner to its end or first error, and compare the
 * token list with a table. Messages go to an optional status and are compared as text. The
 * remaining tests cover the keyword table and the scanner's behaviour at and after the end of its
 * input.
 */
#include "MDLFile/MDLScanner.h"

#include "MDLFile/MDLFile.h"

#include "Base/Status.h"
#include "MDLTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct TOKEN {
  int32_t     id;
  std::string value;   // integer, float or string value; a punctuation or word's text
  int32_t     line = 0;
};

// The line is left out of the comparison, so tables need only an id and a text; tests that care
// about lines compare them separately.
bool operator==(const TOKEN& a, const TOKEN& b) { return a.id == b.id && a.value == b.value; }

// gtest prints tokens with this when a comparison fails. It is found by argument-dependent lookup
// and so has to stay in the namespace of TOKEN.
std::ostream& operator<<(std::ostream& os, const TOKEN& t) { return os << "{" << t.id << " " << t.value << "}"; }

// An error token is kept as the last entry, while the end token is not stored. Floats are printed
// with six significant digits, so expected values must be written that way: 1e5 becomes 100000.
std::vector<TOKEN> ScanAll(const std::string& text, CStatus* status = nullptr) {
  CMDLScanner scanner(text.c_str(), MDLSCAN_TOKEN_LIMIT);
  scanner.SetStatus(status);
  std::vector<TOKEN> tokens;
  // The bound stops the test from hanging if the end is never reached. A text of more than 1000
  // tokens would be cut off without notice.
  for (int guard = 0; guard < 1000; ++guard) {
    int32_t id = scanner.Scan();
    if (id == MDLTOK_EOF)
      break;
    std::string value;
    char        number[32];
    if (id == MDLTOK_LONG)
      value = std::to_string(scanner.GetValue().i);
    else if (id == MDLTOK_FLOAT) {
      snprintf(number, sizeof number, "%g", scanner.GetValue().f);
      value = number;
    } else if (id == MDLTOK_STRING)
      value = scanner.GetValue().s;
    else
      value = scanner.GetText();
    tokens.push_back({id, value, scanner.GetLine()});
    if (id == MDLTOK_ERROR)
      break;
  }
  return tokens;
}

constexpr int32_t L = MDLTOK_LONG;
constexpr int32_t F = MDLTOK_FLOAT;
constexpr int32_t S = MDLTOK_STRING;
constexpr int32_t U = MDLTOK_UNKNOWN;

}  // namespace

// A sign joined to a number belongs to it, so "1-2" is two numbers and no operator. "017" is
// octal, 8 + 7 = 15, but "09" splits because 9 is no octal digit. "1e" falls back to 1 and a word,
// since no exponent digits follow. Keywords are case-sensitive and must match the whole word.
TEST(MDLScanner, LongestMatchAndRuleOrder) {
  struct CASE {
    const char*        text;
    std::vector<TOKEN> tokens;
  } cases[] = {
    {"1-2",        {{L, "1"}, {L, "-2"}}},
    {"1 - 2",      {{L, "1"}, {'-', "-"}, {L, "2"}}},
    {"--1",        {{'-', "-"}, {L, "-1"}}},
    {"1.5f",       {{F, "1.5"}}},
    {"1e5",        {{F, "100000"}}},
    {".5",         {{F, "0.5"}}},
    {"5.",         {{F, "5"}}},
    {"5F",         {{F, "5"}}},
    {"5",          {{L, "5"}}},
    {"1e",         {{L, "1"}, {U, "e"}}},
    {"+5",         {{L, "5"}}},
    {"+1.5",       {{F, "1.5"}}},
    {"0x1F",       {{L, "31"}}},
    {"017",        {{L, "15"}}},
    {"09",         {{L, "0"}, {L, "9"}}},
    {"0",          {{L, "0"}}},
    {"-.25e1d",    {{F, "-2.5"}}},
    {"1..2",       {{F, "1"}, {F, "0.2"}}},
    {"Version",    {{MDLTOK_VERSION, "Version"}}},
    {"version",    {{U, "version"}}},
    {"Versions",   {{U, "Versions"}}},
    {"ParticleEmitter2 Modulate2x static", {{MDLTOK_PARTICLEEMITTER2, "ParticleEmitter2"},
                                            {MDLTOK_MODULATE2X, "Modulate2x"}, {MDLTOK_STATIC, "static"}}},
    {"{a_1,}",     {{'{', "{"}, {U, "a_1"}, {',', ","}, {'}', "}"}}},
    {"@#$'`\x01\x80 x", {{U, "x"}}},   // characters outside the language are dropped
    {"4294967295 2147483648", {{L, "-1"}, {L, "-2147483648"}}},   // decimal wraps in 32 bits
  };
  for (const CASE& c : cases)
    EXPECT_EQ(ScanAll(c.text), c.tokens) << c.text;
}

// Unlike decimal numbers, which wrap, these stop at the largest word: 0x1FFFFFFFF needs 33 bits
// and gives 0xFFFFFFFF.
TEST(MDLScanner, HexAndOctalReadBackEveryWrittenWord) {
  // Written as "0x%08X", a flag word with its top bit set reads back unchanged.
  struct CASE {
    const char* text;
    uint32_t    value;
  } cases[] = {
    {"0xFF000000", 0xFF000000u},
    {"0xffffffff", 0xFFFFFFFFu},
    {"0x1FFFFFFFF", 0xFFFFFFFFu},        // saturates
    {"-0x10", 0xFFFFFFF0u},              // the sign applies after
    {"037777777777", 0xFFFFFFFFu},
  };
  for (const CASE& c : cases) {
    std::vector<TOKEN> t = ScanAll(c.text);
    ASSERT_EQ(t.size(), 1u) << c.text;
    // ScanAll prints the value as a signed number, so 0xFF000000 arrives as "-16777216". Parsing
    // it wide and casting to 32 unsigned bits restores the word.
    EXPECT_EQ((uint32_t)std::stoll(t[0].value), c.value) << c.text;
  }
}

TEST(MDLScanner, StringsCommentsAndLines) {
  std::vector<TOKEN> t = ScanAll("\"a\nb\" x /* one\ntwo\n */ y // rest \"not a string\"\r\nz \"back\\\"q");
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0], (TOKEN{S, "a\nb"}));
  EXPECT_EQ(t[0].line, 1);
  EXPECT_EQ(t[1], (TOKEN{U, "x"}));
  EXPECT_EQ(t[1].line, 2) << "the string's line feed counts";
  EXPECT_EQ(t[2], (TOKEN{U, "y"}));
  EXPECT_EQ(t[2].line, 4) << "the comment's line feeds count";
  EXPECT_EQ(t[3], (TOKEN{U, "z"}));
  // The carriage return and line feed after the comment count as one line.
  EXPECT_EQ(t[3].line, 5);
  // No escapes: the quote after a backslash ends the string.
  EXPECT_EQ(t[4], (TOKEN{S, "back\\"}));
  EXPECT_EQ(t[5], (TOKEN{U, "q"}));
  // An unclosed quote is dropped and scanning goes on after it.
  EXPECT_EQ(ScanAll("\"open"), (std::vector<TOKEN>{{U, "open"}}));
}

TEST(MDLScanner, LineCommentsEndAtEitherLineEnd) {
  // A file with line feeds only keeps everything after its first comment.
  EXPECT_EQ(ScanAll("// header\nVersion {\n}\n"),
            (std::vector<TOKEN>{{MDLTOK_VERSION, "Version"}, {'{', "{"}, {'}', "}"}}));
  EXPECT_EQ(ScanAll("// header\r\nModel // tail"), (std::vector<TOKEN>{{MDLTOK_MODEL, "Model"}}));
  CStatus status;
  // An open comment is reported, but the scan then finishes with the end token, so the list holds
  // no error token.
  EXPECT_EQ(ScanAll("a /* open", &status), (std::vector<TOKEN>{{U, "a"}}));
  EXPECT_EQ(StatusText(status), "3|Error (line 1): end of file in comment\n");
}

TEST(MDLScanner, TokenLimits) {
  // The limit is tried from both sides: 255 characters scan, 256 give an error token. A string of
  // 254 characters also reaches 256 with its two quotes.
  std::string word255(255, 'w'), word256(256, 'w');
  EXPECT_EQ(ScanAll(word255 + " x"), (std::vector<TOKEN>{{U, word255}, {U, "x"}}));
  CStatus status;
  std::vector<TOKEN> t = ScanAll("\n" + word256, &status);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].id, MDLTOK_ERROR);
  EXPECT_EQ(StatusText(status), "3|Error (line 2): Token buffer overflow\n");
  EXPECT_EQ(ScanAll(std::string(256, '7'), &status)[0].id, MDLTOK_ERROR) << "numbers keep the limit";

  // A string's token counts its quotes: 253 characters of text at most.
  std::string text253(253, 'p');
  EXPECT_EQ(ScanAll("\"" + text253 + "\""), (std::vector<TOKEN>{{S, text253}}));
  for (size_t n : {254u, 300u}) {
    CStatus overflow;
    EXPECT_EQ(ScanAll("\"" + std::string(n, 'p') + "\" x", &overflow)[0].id, MDLTOK_ERROR) << n;
    EXPECT_EQ(StatusText(overflow), "3|Error (line 1): Token buffer overflow\n");
  }
}

// The largest float is about 3.4028e38, so 3.4e38 passes and 3.5e38 does not; 1e400 is too large
// even for a double. The leading line feed proves that the message names the number's own line.
TEST(MDLScanner, FloatsOutOfRange) {
  // Too large for a float: an error at the line; too small is the nearest float, zero.
  for (const char* text : {"\n1e39", "\n-1e39", "\n3.5e38f", "\n1e400"}) {
    CStatus status;
    std::vector<TOKEN> t = ScanAll(text, &status);
    ASSERT_EQ(t.size(), 1u) << text;
    EXPECT_EQ(t[0].id, MDLTOK_ERROR) << text;
    EXPECT_EQ(StatusText(status), "3|Error (line 2): Float literal out of range\n") << text;
  }
  EXPECT_EQ(ScanAll("3.4e38 1e-50"), (std::vector<TOKEN>{{F, "3.4e+38"}, {F, "0"}}));
}

TEST(MDLScanner, TokenTexts) {
  MDLFileInitialize();
  EXPECT_STREQ(MDLTokenText('{'), "{");
  EXPECT_STREQ(MDLTokenText(MDLTOK_LONG), "Literal Long");
  EXPECT_STREQ(MDLTokenText(MDLTOK_FLOAT), "Literal Float");
  EXPECT_STREQ(MDLTokenText(MDLTOK_STRING), "Literal String");
  EXPECT_STREQ(MDLTokenText(MDLTOK_VERSION), "Version");
  EXPECT_STREQ(MDLTokenText(MDLTOK_COLLISION), "Collision");
  EXPECT_STREQ(MDLTokenText(MDLTOK_YAW), "Yaw");
  EXPECT_STREQ(MDLTokenText(MDLTOK_UNKNOWN), "Unknown");
  EXPECT_STREQ(MDLTokenText(MDLTOK_UNKNOWN + 1), "Unknown");
  // These three ids are pinned, so renumbering them fails the test. The loop below also needs the
  // range from MDLTOK_VERSION to MDLTOK_YAW to have no gaps, and each id a text of its own, since
  // two ids sharing a text could not both be looked up.
  EXPECT_EQ(MDLTOK_YAW, 478);
  EXPECT_EQ(MDLTOK_COLLISION, 281);
  EXPECT_EQ(MDLTOK_MESH, 269);
  // Every keyword scans as itself.
  for (int32_t id = MDLTOK_VERSION; id <= MDLTOK_YAW; ++id)
    EXPECT_EQ(MDLTokenLookup(MDLTokenText(id), (uint32_t)strlen(MDLTokenText(id))), id) << MDLTokenText(id);
}

TEST(MDLScanner, EndIsFinal) {
  CMDLScanner scanner("x", MDLSCAN_TOKEN_LIMIT);
  EXPECT_EQ(scanner.Scan(), MDLTOK_UNKNOWN);
  EXPECT_EQ(scanner.Scan(), MDLTOK_EOF);
  // Asking again after the end is allowed and gives the end again, until Reset starts the same
  // text over.
  EXPECT_EQ(scanner.Scan(), MDLTOK_EOF);
  scanner.Reset();
  EXPECT_EQ(scanner.Scan(), MDLTOK_UNKNOWN);
  EXPECT_EQ(scanner.GetLine(), 1);
}
