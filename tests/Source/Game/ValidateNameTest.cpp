// Name validation: letters by locale, the grave accent, lengths of character and guild names, and
// the forbidden patterns and reserved names of the game tables.
#include "Game/ValidateName.h"

#include "DB/DBClient/ClientDB.h"
#include "Source/DB/DBTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32_t EN = 0, KO = VALIDATENAME_LOCALE_KOREAN;

// UTF-8 of one code point.
std::string U8(uint32_t c) {
  std::string s;
  // Three ranges cover what the tests need: one byte below 0x80, two below 0x800, three above
  // that. The three-byte form is the longest here, so pass nothing beyond 0xFFFF.
  if (c < 0x80) {
    s += (char)c;
  } else if (c < 0x800) {
    // Shifts bind tighter than the bitwise or, so the lead byte is 0xC0 | (c >> 6). 0xDF becomes
    // C3 9F.
    s += (char)(0xC0 | c >> 6), s += (char)(0x80 | (c & 0x3F));
  } else {
    // The lead byte takes the top 4 bits and the next two take 6 bits each: 0xAC00 becomes EA B0
    // 80.
    s += (char)(0xE0 | c >> 12), s += (char)(0x80 | ((c >> 6) & 0x3F)), s += (char)(0x80 | (c & 0x3F));
  }
  return s;
}
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

class ValidateNameTest : public testing::Test {
protected:
  // The order matters: the rows must be on disk before Load, and the tables loaded before
  // ValidateNameInitialize builds its patterns from them.
  void SetUp() override {
    // The first pattern matches grim only as a whole word, so "Grim" is refused and "Grimmy"
    // passes; the second matches any name that starts with bad.
    Write("NamesProfanity.dbc", {"ID=1 Name=\"[[:<:]]grim[[:>:]]\"", "ID=2 Name=\"^bad\""});
    Write("NamesReserved.dbc", {"ID=1 Name=\"Guard\"", "ID=2 Name=\"Keeperofthegates\""});
    g_namesProfanityDB.Load();
    g_namesReservedDB.Load();
    ValidateNameInitialize();
  }
  void TearDown() override {
    // After AnInvalidPatternIsFatal this is the second shutdown in a row, since that test
    // initializes again only inside the death test's child process. ValidateNameShutdown therefore
    // has to bear being called twice.
    ValidateNameShutdown();
    g_namesProfanityDB.Unload();
    g_namesReservedDB.Unload();
  }
  void Write(const char* file, const std::vector<std::string>& rows) {
    DbcWriter   writer = TableWriter(file);
    std::string error, text;
    for (const std::string& row : rows)
      text += row + "\n";
    // A failed ASSERT leaves only Write, not the test that called it, so the caller carries on
    // with whatever table is there.
    ASSERT_TRUE(DbcParseRows(text, &writer, &error)) << error;
    ASSERT_TRUE(writer.Write(m_files.Path(file), &error)) << error;
    YFileRescanBaseDir();
  }
  DBFilesDir m_files;
};

}  // namespace

// The rows also fix which answer wins when several rules apply. "Bad" plus 30 letters is profane
// rather than too long, and the 16-letter "Keeperofthegates" is reserved although a character name
// ends at 12. Graves do not count towards the minimum: "B`o" has three characters but two letters,
// so it is too short.
TEST_F(ValidateNameTest, CharacterAndGuildNames) {
  const std::string hangul = U8(0xAC00), grave = "`";
  struct Row {
    const char* what;
    int32_t     locale;
    std::string name;
    int         character, guild;
  } rows[] = {
      {"empty", EN, "", VALIDATENAME_NO_NAME, VALIDATENAME_NO_NAME},
      {"two letters", EN, "Bo", VALIDATENAME_TOO_SHORT, VALIDATENAME_TOO_SHORT},
      {"three letters", EN, "Bob", VALIDATENAME_SUCCESS, VALIDATENAME_SUCCESS},
      {"twelve", EN, Repeat("a", 12), VALIDATENAME_SUCCESS, VALIDATENAME_SUCCESS},
      {"thirteen", EN, Repeat("a", 13), VALIDATENAME_TOO_LONG, VALIDATENAME_SUCCESS},
      {"a grave inside", EN, "Bo`b", VALIDATENAME_SUCCESS, VALIDATENAME_SUCCESS},
      {"a grave in front", EN, "`Bob", VALIDATENAME_STARTS_WITH_GRAVE, VALIDATENAME_STARTS_WITH_GRAVE},
      {"two graves", EN, "B`o`b", VALIDATENAME_TWO_GRAVES, VALIDATENAME_TWO_GRAVES},
      {"a grave and two letters", EN, "B`o", VALIDATENAME_TOO_SHORT, VALIDATENAME_TOO_SHORT},
      {"a space", EN, "Bo b", VALIDATENAME_INVALID_CHARACTER, VALIDATENAME_SUCCESS},
      {"a digit", EN, "Bob2", VALIDATENAME_INVALID_CHARACTER, VALIDATENAME_INVALID_CHARACTER},
      {"the letter 0xDF", EN, "Bo" + U8(0xDF), VALIDATENAME_INVALID_CHARACTER, VALIDATENAME_INVALID_CHARACTER},
      {"0xC6 first", EN, U8(0xC6) + "lfred", VALIDATENAME_SUCCESS, VALIDATENAME_SUCCESS},
      {"Hangul, Korean", KO, Repeat(hangul, 8), VALIDATENAME_SUCCESS, VALIDATENAME_SUCCESS},
      {"nine Hangul", KO, Repeat(hangul, 9), VALIDATENAME_TOO_LONG, VALIDATENAME_SUCCESS},
      {"Hangul in a Latin name", KO, "Bob" + hangul, VALIDATENAME_MIXED_LANGUAGES, VALIDATENAME_MIXED_LANGUAGES},
      {"Hangul, other locale", EN, Repeat(hangul, 3), VALIDATENAME_INVALID_CHARACTER, VALIDATENAME_INVALID_CHARACTER},
      {"a compatibility letter", KO, Repeat(U8(0x3131), 3), VALIDATENAME_INVALID_CHARACTER,
       VALIDATENAME_INVALID_CHARACTER},
      {"24 with spaces", EN, Repeat("abc ", 6), VALIDATENAME_INVALID_CHARACTER, VALIDATENAME_SUCCESS},
      {"25 with spaces", EN, Repeat("abc ", 6) + "d", VALIDATENAME_INVALID_CHARACTER, VALIDATENAME_TOO_LONG},
      {"a forbidden word", EN, "Grimmy", VALIDATENAME_SUCCESS, VALIDATENAME_SUCCESS},
      {"a forbidden word alone", EN, "Grim", VALIDATENAME_PROFANE, VALIDATENAME_PROFANE},
      {"a forbidden start, any case", EN, "BADger", VALIDATENAME_PROFANE, VALIDATENAME_PROFANE},
      {"reserved, any case", EN, "gUARD", VALIDATENAME_RESERVED, VALIDATENAME_RESERVED},
      {"long and reserved", EN, "Keeperofthegates", VALIDATENAME_RESERVED, VALIDATENAME_RESERVED},
      {"not UTF-8", EN, "Bo\xFF", VALIDATENAME_FAILURE, VALIDATENAME_FAILURE},
      {"profane and too long", EN, "Bad" + Repeat("a", 30), VALIDATENAME_PROFANE, VALIDATENAME_PROFANE},
      {"past the conversion buffer", EN, Repeat("a", 2000), VALIDATENAME_FAILURE, VALIDATENAME_FAILURE},
      {"the last syllable", KO, Repeat(U8(0xD79D), 3), VALIDATENAME_SUCCESS, VALIDATENAME_SUCCESS},
      {"a syllable outside KS X 1001", KO, Repeat(U8(0xAC02), 3), VALIDATENAME_INVALID_CHARACTER,
       VALIDATENAME_INVALID_CHARACTER},
  };
  // Each name goes through both validators, because the limits differ: 13 letters or a space fail
  // for a character and pass for a guild.
  for (const Row& r : rows) {
    EXPECT_EQ(ValidateCharacterName(r.locale, r.name.c_str()), r.character) << r.what;
    EXPECT_EQ(ValidateGuildName(r.locale, r.name.c_str()), r.guild) << r.what;
  }
  // Null is answered as too short, unlike the empty string, which gives VALIDATENAME_NO_NAME.
  EXPECT_EQ(ValidateCharacterName(EN, nullptr), VALIDATENAME_TOO_SHORT);
}

TEST_F(ValidateNameTest, ThePatternsAreTheTablesAndGoAtShutdown) {
  // The name table stays loaded here, so the success that follows shows that the check uses the
  // built patterns and not the table rows.
  ValidateNameShutdown();
  EXPECT_EQ(ValidateCharacterName(EN, "Grim"), VALIDATENAME_SUCCESS);
  ValidateNameInitialize();
  EXPECT_EQ(ValidateCharacterName(EN, "Grim"), VALIDATENAME_PROFANE);
}

TEST_F(ValidateNameTest, TheSyllableTableIsAscending) {
  static const uint16_t table[] = {
#include "Game/HangulKsx1001.inc"
  };
  ASSERT_EQ(sizeof table / sizeof table[0], 2350u);
  EXPECT_EQ(table[0], 0xAC00);
  EXPECT_EQ(table[2349], 0xD79D);
  // The comparison is strict, so a duplicate fails as well as a swapped pair. With both ends
  // checked above, every entry lies between 0xAC00 and 0xD79D.
  for (size_t i = 1; i < 2350; ++i)
    ASSERT_LT(table[i - 1], table[i]) << i;
}

TEST_F(ValidateNameTest, AnInvalidPatternIsFatal) {
  ValidateNameShutdown();
  // The unclosed parenthesis makes the expression invalid. The expected message is itself a
  // regular expression, hence the escaped parenthesis there.
  Write("NamesProfanity.dbc", {"ID=1 Name=\"bad(\""});
  g_namesProfanityDB.Load();
  EXPECT_DEATH(ValidateNameInitialize(), "Error, invalid profanity filter expression: \"bad\\(\"");
}
