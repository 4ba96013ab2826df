/*
 * Checks an interned string class: equal texts share one reference-counted representation, held in
 * a table by a process-wide manager. Comparing GetRep() pointers therefore shows sharing,
 * RefCount() shows how many strings hold a text, and the manager's Find tells whether it is still
 * in the table. A default string has a null text and is kept distinct from the interned "".
 */
#include "Base/RCString.h"

#include "YStr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The manager is process-wide: every test uses texts of its own.

TEST(RCString, EqualTextsShareOneRepresentation) {
  // Built at run time, so its address differs from the literal's and sharing can only come from
  // comparing the characters.
  std::string built = "Frame";
  built += "Name";
  RCString a("FrameName");
  RCString b;
  b.Copy(built.c_str());
  EXPECT_EQ(a.GetRep(), b.GetRep());
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetRep()->RefCount(), 2u);
  EXPECT_NE(a.GetString(), built.c_str());   // an owned copy

  // Case and slash variants hash alike but stay apart.
  RCString upper("FRAMENAME"), slash("Frame/Name"), back("Frame\\Name");
  EXPECT_NE(upper.GetRep(), a.GetRep());
  // With equal hashes both texts land in the same slot, so a lookup has to compare the exact
  // characters as well.
  EXPECT_EQ(upper.GetRep()->m_hash, a.GetRep()->m_hash);
  EXPECT_FALSE(upper == a);
  EXPECT_NE(slash.GetRep(), back.GetRep());
  EXPECT_STREQ(upper.GetString(), "FRAMENAME");
  EXPECT_STREQ(a.GetString(), "FrameName");
}

TEST(RCString, EqualityWithTexts) {
  // empty has a null text and equals only null; blank holds an interned "" and equals only "".
  RCString empty, blank(""), text("EqText");
  struct Row { const RCString* s; const char* text; bool equal; } rows[] = {
    {&empty, nullptr,  true},  {&empty, "",       false}, {&empty, "EqText", false},
    {&blank, nullptr,  false}, {&blank, "",       true},  {&blank, "EqText", false},
    {&text,  nullptr,  false}, {&text,  "EqText", true},  {&text,  "eqtext", false},
    {&text,  "EqTex",  false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(*r.s == r.text, r.equal) << (r.text ? r.text : "(null)");
  EXPECT_EQ(empty.GetString(), nullptr);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(blank.IsEmpty());
  EXPECT_FALSE(empty == blank);
  EXPECT_TRUE(RCString() == empty);
}

TEST(RCString, SelfAssignmentKeepsTheRepresentation) {
  RCString a("SelfOnly");
  CStringRep* rep = a.GetRep();
  ASSERT_EQ(rep->RefCount(), 1u);
  RCString& same = a;
  // With a count of 1, releasing the old representation before taking the new one would free the
  // very text being assigned.
  a = same;
  EXPECT_EQ(a.GetRep(), rep);
  EXPECT_EQ(rep->RefCount(), 1u);
  // The text lives in the only representation that holds it.
  a.Copy(a.GetString());
  EXPECT_EQ(a.GetRep(), rep);
  EXPECT_EQ(rep->RefCount(), 1u);
  // An empty string, "" and null all append nothing.
  a += RCString();
  a += "";
  a += nullptr;
  EXPECT_STREQ(a.GetString(), "SelfOnly");
}

TEST(RCString, LastReleaseFreesTheRepresentation) {
  RCStringManager* manager = RCStringManager::Get();
  {
    RCString a("Transient");
    RCString b(a);
    RCString c;
    c = a;
    // a, b and c hold it. Copying another text into c then gives one reference back.
    EXPECT_EQ(a.GetRep()->RefCount(), 3u);
    c.Copy("Other transient");
    EXPECT_EQ(a.GetRep()->RefCount(), 2u);
    EXPECT_NE(manager->Find("Transient"), nullptr);
  }
  // All three strings ended with the block above, so both texts must have left the table.
  EXPECT_EQ(manager->Find("Transient"), nullptr);
  EXPECT_EQ(manager->Find("Other transient"), nullptr);

  RCString again("Transient");
  EXPECT_EQ(manager->Find("Transient"), again.GetRep());
  // Find takes no reference: after the lookup above the count is still 1.
  EXPECT_EQ(again.GetRep()->RefCount(), 1u);

  // The empty representation outlives every release.
  CStringRep* empty = CStringRep::Empty();
  { RCString e1, e2(e1); e2 = e1; }
  EXPECT_EQ(RCString().GetRep(), empty);
  EXPECT_EQ(empty->GetString(), nullptr);
}

TEST(RCString, TableGrowsPastItsFirstBuckets) {
  RCStringManager* manager = RCStringManager::Get();
  // All 3000 strings stay alive together, so the table cannot reuse the place of a released one
  // and has to grow.
  RCString names[3000];
  char text[32];
  for (int i = 0; i < 3000; ++i) {
    YStrPrintf(text, sizeof(text), "Grow%d", i);
    names[i].Copy(text);
  }
  // The mask is the slot count less one: 3 stands for 4 slots and 8191 for 8192.
  EXPECT_GT(manager->SlotMask(), 3);
  EXPECT_LE(manager->SlotMask(), 8191);
  for (int i = 0; i < 3000; i += 97) {
    YStrPrintf(text, sizeof(text), "Grow%d", i);
    EXPECT_EQ(manager->Find(text), names[i].GetRep()) << text;
  }
}

// Past the slot limit the table stops growing and its chains grow instead. Case variants share a
// hash and so a slot; releasing every other name and interning them again must find nothing stale.
TEST(RCString, ManyNamesPastTheSlotLimitStayDistinctAndFindable) {
  RCStringManager* manager = RCStringManager::Get();
  // Two case variants each make 48000 texts, which over 8192 slots is nearly six per slot.
  constexpr int kCount = 24000;
  std::vector<RCString> lower(kCount), upper(kCount);
  char text[32];
  for (int i = 0; i < kCount; ++i) {
    YStrPrintf(text, sizeof(text), "many%dname", i);
    lower[i].Copy(text);
    YStrPrintf(text, sizeof(text), "MANY%dNAME", i);
    upper[i].Copy(text);
  }
  EXPECT_EQ(manager->SlotMask(), 8191);
  // Each string is the only holder of its text, so this takes every even lowercase name out of a
  // chain whose other members stay.
  for (int i = 0; i < kCount; i += 2)
    lower[i] = RCString();
  for (int i = 0; i < kCount; ++i) {
    YStrPrintf(text, sizeof(text), "many%dname", i);
    CStringRep* found = manager->Find(text);
    if (i % 2) {
      ASSERT_EQ(found, lower[i].GetRep()) << text;
      // Interning a live text again must join the representation already there and not add a
      // second one to the chain.
      ASSERT_EQ(RCString(text).GetRep(), found) << text;
    } else {
      // The released name must be gone before it is interned again, into a chain that has changed
      // since.
      ASSERT_EQ(found, nullptr) << text;
      lower[i].Copy(text);
      ASSERT_STREQ(lower[i].GetString(), text);
    }
    YStrPrintf(text, sizeof(text), "MANY%dNAME", i);
    ASSERT_EQ(manager->Find(text), upper[i].GetRep()) << text;
    ASSERT_EQ(upper[i].GetRep()->m_hash, lower[i].GetRep()->m_hash);
    ASSERT_NE(upper[i].GetRep(), lower[i].GetRep());
  }
}

TEST(RCString, LengthLimit) {
  // The limit includes the NUL, so one character less is the longest text allowed.
  std::string ok(MAX_RCSTRING_LENGTH - 1, 'x');
  RCString a(ok.c_str());
  EXPECT_EQ(YStrLen(a.GetString()), (size_t)MAX_RCSTRING_LENGTH - 1);

  std::string tooLong(MAX_RCSTRING_LENGTH, 'y');
  // The expected message is a regular expression, hence the escaped parentheses. The fatal
  // construction runs in a child process only.
  EXPECT_DEATH({ RCString b(tooLong.c_str()); },
               "YStrLen\\(source\\)<\\(unsigned\\)MAX_RCSTRING_LENGTH");
}

TEST(RCString, ConcatenationAndAppend) {
  RCString a("Left");
  EXPECT_TRUE(a + "Right" == "LeftRight");
  // Joined texts are interned too, so the result is the same representation as that of a string
  // made in one piece.
  EXPECT_EQ((a + RCString("Right")).GetRep(), RCString("LeftRight").GetRep());
  EXPECT_TRUE(RCString::Concat(nullptr, "Solo") == "Solo");

  RCString s;
  s += "Start";
  EXPECT_EQ(s.GetRep(), RCString("Start").GetRep());
  s += RCString("Mid");
  s += "End";
  EXPECT_TRUE(s == "StartMidEnd");
  RCString t;
  t += s;
  // Appending to an empty string ends up with the other string's representation.
  EXPECT_EQ(t.GetRep(), s.GetRep());
  RCString blank("");
  blank += "Filled";
  EXPECT_TRUE(blank == "Filled");

  // 1023 characters fit; one more is fatal, and so is a join of texts longer than the buffer.
  std::string half(511, 'h');
  RCString h(half.c_str());
  // 511 + 512 = 1023 characters, exactly the most that fit.
  RCString full = h + (half + "h").c_str();
  EXPECT_EQ(YStrLen(full.GetString()), 1023u);
  EXPECT_DEATH({ full += "z"; }, "YStrLen\\(source\\)<\\(unsigned\\)MAX_RCSTRING_LENGTH");
  std::string huge(3000, 'q');
  EXPECT_DEATH({ RCString::Concat(huge.c_str(), huge.c_str()); },
               "YStrLen\\(source\\)<\\(unsigned\\)MAX_RCSTRING_LENGTH");
  EXPECT_DEATH({ RCString x("Tail"); x += huge.c_str(); },
               "YStrLen\\(source\\)<\\(unsigned\\)MAX_RCSTRING_LENGTH");
}

TEST(RCString, Substring) {
  RCString five("abcde");
  // start is included and end is not. A negative start counts as 0 and an end past the text as its
  // length, so {-3, 2} gives "ab" and {1, 99} gives "bcde". An end at or before start gives "".
  // -40000 does not fit 16 bits: cut down it would become 25536, past the end, instead of counting
  // as 0.
  struct Row { int32_t start, end; const char* text; } rows[] = {
    {1, 3, "bc"}, {1, 99, "bcde"}, {0, 5, "abcde"}, {4, 5, "e"},
    {5, 9, ""},            // the interned empty text
    {6, 9, nullptr},       // the empty string
    {-3, 2, "ab"}, {-40000, 1, "a"},
    {3, 1, ""}, {2, 2, ""}, {2, -7, ""},
  };
  for (const Row& r : rows) {
    RCString part = five.Substring(r.start, r.end);
    // A null row expects the null-text string, which is not the same as "": IsEmpty() is false for
    // the latter.
    if (!r.text)
      EXPECT_TRUE(part.IsEmpty()) << r.start << ".." << r.end;
    else
      EXPECT_TRUE(part == r.text) << r.start << ".." << r.end << ": " << (part.GetString() ? part.GetString() : "(null)");
  }
  EXPECT_EQ(five.Substring(5, 5).GetRep(), RCString("").GetRep());
  EXPECT_TRUE(RCString().Substring(0, 3).IsEmpty());
  // Start 5 of "abcde" gives the interned "", but start 0 of "" gives the null-text string,
  // although both starts equal the length.
  EXPECT_TRUE(RCString("").Substring(0, 3).IsEmpty());
}

TEST(RCString, CopyOut) {
  RCString s("CopyOutText");
  char buf[64];
  EXPECT_EQ(s.CopyOut(buf, sizeof(buf)), 11u);
  EXPECT_STREQ(buf, "CopyOutText");
  // Room for 5 holds four characters and the NUL; the result counts the characters only.
  EXPECT_EQ(s.CopyOut(buf, 5), 4u);
  EXPECT_STREQ(buf, "Copy");
  // A size beyond 16 bits is used as 0xFFFF, never as its cut-off low bits.
  buf[0] = '#';
  // The low 16 bits of 0x10000 are 0; used as the size they would leave '#' in place. The buffer
  // is smaller than the size stated, but the text needs only 12 bytes.
  s.CopyOut(buf, 0x10000);
  EXPECT_STREQ(buf, "CopyOutText");
  buf[0] = '#';
  // With no room not even a NUL is written.
  EXPECT_EQ(s.CopyOut(buf, 0), 0u);
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(RCString().CopyOut(buf, sizeof(buf)), 0u);
  EXPECT_STREQ(buf, "");
}
