/*
 * Checks a list of formatted messages kept in order of severity, highest first. Add places a text
 * before the entries of its own severity and Append places it after them. GetText, GetTextLength
 * and AllocText work on the joined texts, without separators, of all entries at or above a given
 * severity.
 */
#include "Base/Status.h"

#include "YMem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const CStatus& s) {
  std::vector<std::string> out;
  for (const STATUSENTRY* e = s.Head(); e; e = s.Next(e))
    out.push_back(e->text);
  return out;
}

// The status of the worked example: d (3), b, a (2, newest first), c (2, appended).
void FillExample(CStatus& s) {
  s.Add(2, "a");
  s.Add(2, "b");
  s.Append(2, "c");
  s.Add(3, "d");
}

}  // namespace

TEST(Status, AddAndAppendKeepSeverityOrder) {
  CStatus s;
  FillExample(s);
  EXPECT_EQ(Texts(s), (std::vector<std::string>{"d", "b", "a", "c"}));
  EXPECT_EQ(s.GetMaxSeverity(), 3);

  CStatus mixed;
  mixed.Append(0, "i1");
  mixed.Append(1, "w1");
  mixed.Add(0, "i2");
  mixed.Append(1, "w2");
  mixed.Append(3, "f");
  // i2 was added and so precedes i1, while w2 was appended and so follows w1; f outranks them all.
  EXPECT_EQ(Texts(mixed), (std::vector<std::string>{"f", "w1", "w2", "i2", "i1"}));
}

TEST(Status, GetTextFiltersAndStopsAtFirstMisfit) {
  CStatus s;
  FillExample(s);
  char buffer[64];
  s.GetText(buffer, sizeof(buffer), 3);
  EXPECT_STREQ(buffer, "d");
  // Room for 3 holds two texts of one character and the NUL.
  s.GetText(buffer, 3, 0);
  EXPECT_STREQ(buffer, "db");
  s.GetText(buffer, sizeof(buffer), 0);
  EXPECT_STREQ(buffer, "dbac");
  s.GetText(buffer, 1, 0);
  EXPECT_STREQ(buffer, "");
  // The length leaves out the NUL, which a caller must add when sizing a buffer.
  EXPECT_EQ(s.GetTextLength(2), 4u);
  EXPECT_EQ(s.GetTextLength(3), 1u);

  // A long text that no longer fits stops the walk even when a later short one would.
  CStatus t;
  t.Append(2, "long text");
  t.Append(1, "x");
  t.GetText(buffer, 5, 0);
  EXPECT_STREQ(buffer, "");

  char* all = s.AllocText(0);
  EXPECT_STREQ(all, "dbac");
  // The text from AllocText belongs to the caller, even when it is empty.
  YMEMFREE(all);
}

TEST(Status, EmptyFormatsMergeAndClear) {
  CStatus s;
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.GetMaxSeverity(), 0);
  // The formatted result decides: an empty one adds no entry.
  s.Add(2, "%s", "");
  EXPECT_TRUE(s.IsEmpty());

  CStatus other;
  other.Add(1, "100%% sure");
  // The stored text contains "%d" itself, so Merge must carry it over without formatting it a
  // second time.
  other.Add(2, "%s", "a %d b");
  s.Add(1, "mine");
  s.Merge(other);
  // Within severity 1 the merged entry lands behind "mine", which was there before.
  EXPECT_EQ(Texts(s), (std::vector<std::string>{"a %d b", "mine", "100% sure"}));

  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
  char* none = s.AllocText(0);
  EXPECT_STREQ(none, "");
  YMEMFREE(none);
}

TEST(Status, LongTextsAreCutTo255) {
  CStatus s;
  std::string big(300, 'x');
  s.Add(1, "%s", big.c_str());
  EXPECT_EQ(std::string(s.Head()->text), std::string(255, 'x'));
}

TEST(Status, GlobalStatusIsOneObject) {
  EXPECT_NE(StatusGetGlobal(), nullptr);
  EXPECT_EQ(StatusGetGlobal(), StatusGetGlobal());
}

TEST(StatusDeathTest, NullFormatAndBuffer) {
  CStatus s;
  const char* none = nullptr;
  EXPECT_DEATH(s.Add(1, none), "format");
  EXPECT_DEATH(s.Append(1, none), "format");
  EXPECT_DEATH(s.GetText(nullptr, 4, 0), "buffer");
}
