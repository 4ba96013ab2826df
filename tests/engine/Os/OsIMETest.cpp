// The input method layer fed with SDL editing and text events.
#include "OsWindowFixture.h"

#include <cstring>

namespace {

// Starts each test with the input method enabled once and an empty event queue, so the record
// counts in the tests cover only what they push themselves.
class OsIMETest : public OsWindowTest {
protected:
  void SetUp() override {
    OsWindowTest::SetUp();
    OsIMEEnable(1);
    std::vector<Rec> recs = Drain();
    // A fatal failure in SetUp keeps the test body from running, so no test starts from a wrong
    // enable state.
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].kind, OS_INPUT_IME);
    EXPECT_EQ(recs[0].a, OS_IME_CONTEXT);
  }
};

TEST_F(OsIMETest, CompositionGivesStartAndChangeWithTheCursorInUtf16Units) {
  PushEditing("\xE3\x81\x8B\xE3\x81\xAA", 1, 0);   // かな
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].a, OS_IME_START);
  EXPECT_EQ(recs[1].a, OS_IME_COMPOSITION);
  // Field c holds flags: 2 | 1 while text is being composed, 4 when the result is committed.
  EXPECT_EQ(recs[1].c, 2 | 1);
  int32_t start = -1, end = -1, cursor = -1;
  ASSERT_TRUE(OsIMEGetCompositionClause(&start, &end, &cursor));
  EXPECT_EQ(cursor, 1);
  char text[64];
  ASSERT_TRUE(OsIMEGetCompositionString(text, sizeof text));
  EXPECT_STREQ(text, "\xE3\x81\x8B\xE3\x81\xAA");
  // The first character takes 3 bytes and the terminator 1, which fits in 5; the second would need
  // 7. The cut falls between characters, never inside a UTF-8 sequence.
  ASSERT_TRUE(OsIMEGetCompositionString(text, 5));   // room for one character only
  EXPECT_STREQ(text, "\xE3\x81\x8B");

  PushEditing("\xF0\x9F\x98\x80" "a", 1, 1);   // 😀a, cursor after the emoji, "a" selected
  recs = Drain();
  // A composition is already running, so there is no second start record.
  ASSERT_EQ(recs.size(), 1u);
  ASSERT_TRUE(OsIMEGetCompositionClause(&start, &end, &cursor));
  // SDL counts characters, the layer UTF-16 units. The emoji is one character but a surrogate
  // pair, so cursor 1 becomes 2, and the selection of one more character ends at 3.
  EXPECT_EQ(cursor, 2);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 3);
}

TEST_F(OsIMETest, CommitWhileComposingGivesTheResultOnly) {
  PushEditing("\xE3\x81\x8B", 1, 0);
  PushText("\xE4\xBB\xAE");   // 仮
  std::vector<Rec> recs = Drain();
  // Start and composition come from the edit, then result and end from the commit. The committed
  // text gives no character record of its own.
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[2].kind, OS_INPUT_IME);
  EXPECT_EQ(recs[2].a, OS_IME_COMPOSITION);
  EXPECT_EQ(recs[2].c, 4);
  EXPECT_EQ(recs[3].a, OS_IME_END);
  char text[16];
  ASSERT_TRUE(OsIMEGetResultString(text, sizeof text));
  EXPECT_STREQ(text, "\xE4\xBB\xAE");
  EXPECT_EQ(OsIMEGetOpenLanguage(), OSIME_LANG_NONE);   // nothing is composed any more

  PushText("z");   // no composition: a plain character
  recs = Drain();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_CHAR);
}

TEST_F(OsIMETest, CancelledCompositionEnds) {
  PushEditing("k", 1, 0);
  PushEditing("", 0, 0);
  std::vector<Rec> recs = Drain();
  // The first edit gives start and composition. The empty one gives two more records, the last of
  // them the end.
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[3].a, OS_IME_END);
}

TEST_F(OsIMETest, EnableCountGatesCompositionEvents) {
  // The fixture has already enabled once, so the count goes 2, 1, 0 and then stays at 0. Only the
  // step from 1 to 0 sends a context record.
  OsIMEEnable(1);   // on, on
  OsIMEEnable(0);   // off: still attached
  EXPECT_EQ(OsIMEGetEnableCount(), 1u);
  EXPECT_TRUE(Drain().empty());
  OsIMEEnable(0);   // detached
  EXPECT_EQ(OsIMEGetEnableCount(), 0u);
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].a, OS_IME_CONTEXT);
  OsIMEEnable(0);   // a third changes nothing
  EXPECT_EQ(OsIMEGetEnableCount(), 0u);
  EXPECT_TRUE(Drain().empty());

  PushEditing("\xE3\x81\x8B", 1, 0);
  PushText("\xE3\x81\x8B");
  recs = Drain();
  // With the count at 0 the edit is dropped, and the text arrives as one character record holding
  // the code point: E3 81 8B decodes to 0x304B.
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_CHAR);
  EXPECT_EQ(recs[0].a, 0x304B);
}

TEST_F(OsIMETest, ExtendedEditingEventsCarryLongText) {
  std::string longText;
  for (int i = 0; i < 20; ++i)
    longText += "\xE3\x81\x8B";   // 60 bytes: more than an ordinary editing event holds
  SDL_Event e = {};
  e.type = SDL_TEXTEDITING_EXT;
  e.editExt.windowID = WindowId();
  // The event carries a pointer to heap memory that its receiver frees with SDL_free, so the text
  // must be an SDL_strdup copy and not the string's own buffer.
  e.editExt.text = SDL_strdup(longText.c_str());
  e.editExt.start = 20;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  EXPECT_EQ(Drain().size(), 2u);
  char text[128];
  ASSERT_TRUE(OsIMEGetCompositionString(text, sizeof text));
  EXPECT_EQ(longText, text);
}

TEST_F(OsIMETest, LanguageCandidatesAndLocale) {
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  // The locale alone is not enough: a language is reported only while something is being composed.
  EXPECT_EQ(OsIMEGetOpenLanguage(), OSIME_LANG_NONE);
  PushEditing("k", 1, 0);
  Drain();
  EXPECT_EQ(OsIMEGetOpenLanguage(), OSIME_LANG_JAPANESE);
  unsetenv("LC_ALL");

  const struct { const char* locale; int lang; } rows[] = {
      {"ja_JP.UTF-8", 1}, {"ko_KR", 2}, {"zh_TW.UTF-8", 3}, {"en_US.UTF-8", 0}, {"C", 0}, {nullptr, 0}};
  for (const auto& r : rows)
    EXPECT_EQ(OsIMELanguageFromLocale(r.locale), r.lang);

  TYGrowableArray<OsIMECandidate> list;
  // The list starts with one entry and the numbers with 7, so the checks can tell that the refused
  // call empties the list but leaves the page size alone.
  list.New()->text[0] = 0;
  int32_t pageSize = 7, count = 7, selection = 7;
  EXPECT_FALSE(OsIMEGetCandidateList(1, &pageSize, &count, &selection, &list));
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(pageSize, 7);
}

}  // namespace
