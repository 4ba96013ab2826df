// Profile: the file format's reading rules as a table of texts and the sections, keys and values
// they give; typed additions and queries; the canonical save with its round trip, the texts it
// refuses and the failures that must leave an old file alone; the parameter checks.
#include "Services/Profile.h"

#include "TestSupport.h"
#include "YFile2.h"
#include "engine/gx/GxTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every section, key and value, through the enumerations and the value queries:
// "[section]\n" then "key=<v1><v2>\n" per key.
std::string Dump(HPROFILE profile) {
  // The enumeration callbacks carry only one integer of user data, so the address of this local
  // passes the profile and the output through both levels.
  struct Walk {
    HPROFILE    profile;
    std::string out;
    std::string section;
  } walk{profile, {}, {}};
  ProfileEnumSections(
      profile,
      [](const char* section, uintptr_t user) {
        Walk& w = *reinterpret_cast<Walk*>(user);
        w.out += "[" + std::string(section) + "]\n";
        // The key callback receives no section name, so it is kept here for the value queries.
        w.section = section;
        ProfileEnumKeys(
            w.profile, section,
            [](const char* key, const char*, uintptr_t user) {
              Walk& w = *reinterpret_cast<Walk*>(user);
              w.out += std::string(key) + "=";
              // Brackets around each value keep cases apart that plain joining would blur: the
              // values "a,b" and "c" give <a,b><c>, and an empty value gives <>. A section without
              // keys leaves just its header line.
              for (uint32_t i = 0; i < ProfileGetValueCount(w.profile, w.section.c_str(), key); ++i)
                w.out += "<" + std::string(ProfileGetValue(w.profile, w.section.c_str(), key, i)) + ">";
              w.out += "\n";
            },
            user);
      },
      reinterpret_cast<uintptr_t>(&walk));
  return walk.out;
}

std::string Parse(const std::string& text) {
  HPROFILE profile = ProfileCreate();
  // Loading is expected to succeed for every text, even an empty one or one without a usable line;
  // such lines are dropped and are not errors.
  EXPECT_EQ(ProfileLoadFromMemory(profile, text.data(), text.size()), 1);
  std::string dump = Dump(profile);
  ProfileDestroy(profile);
  return dump;
}

bool WriteText(const std::string& path, const std::string& text) {
  // Binary mode keeps line ends byte for byte.
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return false;
  bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
  // The file is closed first, so that happens even after a short write. The close result counts
  // too, because buffered bytes may fail only then.
  return fclose(file) == 0 && ok;
}

size_t FilesIn(const std::string& dir) {
  size_t count = 0;
  if (DIR* d = opendir(dir.c_str())) {
    // Names with a leading dot are skipped, which removes "." and ".." but would also hide a dot
    // file. Subdirectories count as entries, and a directory that cannot be opened gives 0.
    while (dirent* e = readdir(d))
      count += e->d_name[0] != '.';
    closedir(d);
  }
  return count;
}

// Loads go through the file layer, whose names are relative to its base directory: the test's.
class ProfileTest : public testing::Test {
protected:
  void SetUp() override { YFileSetBasePath(m_dir.Path().c_str()); }
  void TearDown() override {
    // The profile is destroyed before the file layer is shut down.
    ProfileDestroy(m_profile);
    YFileDestroy();
  }

  // GoogleTest builds a new fixture object for each test, so every test starts with an empty
  // profile and a directory of its own. Both members outlive TearDown.
  HPROFILE m_profile = ProfileCreate();
  TempDir  m_dir;
};

}  // namespace

TEST(ProfileRead, FileTextsGiveTheirSectionsKeysAndValues) {
  // Some rules show only by comparing cases. An empty item counts when a comma follows it, so ",x"
  // gives two values, but "x," gives one and "k=" none. The search for "=" skips the first
  // character, so "=x=1" is the key "=x" with the value 1 and "==2" the key "=" with the value 2.
  // A header ends at its first "]", so "[A] rest]" is section A.
  const struct {
    // A std::string, because one case has a zero byte inside: its length of 17 covers the text
    // after the zero too. A plain char pointer would end at 8 bytes, and the case would no longer
    // show that the loader itself stops there.
    std::string text;
    const char* dump;
  } cases[] = {
      {"[A]\r\nx=1,2\r\nX=3\r\n", "[A]\nx=<1><2><3>\n"},                  // repeated keys accumulate
      {"[A]\r\nname= Bob \r\n", "[A]\nname=< Bob >\n"},                   // nothing is trimmed
      {"[A]\r\n k=v\r\nk =w\r\n", "[A]\n k=<v>\nk =<w>\n"},
      {"[A]\r\nk=\"a,b\",c\r\n", "[A]\nk=<a,b><c>\n"},
      {"[A]\r\nk=\"a\"b,c\r\n", "[A]\nk=<a><b><c>\n"},                  // the next item starts after the quote
      {"[A]\r\nk=\"open,x\r\nj=1", "[A]\nk=<open,x>\nj=<1>\n"},        // an unclosed quote runs to the end
      {"[A]\r\nk=\r\n", "[A]\n"},                                        // an empty value creates no key
      {"[A]\r\nk=,x\r\nj=x,\r\n", "[A]\nk=<><x>\nj=<x>\n"},
      {"k=1\r\n[A]\r\nj=2", "[A]\nj=<2>\n"},                             // orphan key lines are ignored
      {"[A\r\nk=1\r\n", ""},                                             // no complete header yet
      {"[A]\r\n[B\r\nk=1", "[A]\nk=<1>\n"},                              // an incomplete header changes nothing
      {"[A]\r\n//c=1\r\nnoequals\r\n;k=2\r\n", "[A]\n;k=<2>\n"},
      {"[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "[A]\nk=<1><2>\n"},             // names fold case
      {"[A] rest]\r\nk=a=b//c", "[A]\nk=<a=b//c>\n"},
      {"[A]\r\n=x=1\r\n==2\r\n", "[A]\n=x=<1>\n==<2>\n"},              // a leading "=" belongs to the key
      {"[A]\rk=1\nj=2\n\n\r\r", "[A]\nk=<1>\nj=<2>\n"},
      {"[A]\r\n[B]\r\nk=1", "[A]\n[B]\nk=<1>\n"},
      {"[]\r\nk=1", "[]\nk=<1>\n"},
      {std::string("[A]\r\nk=1\0[B]\r\nj=2", 17), "[A]\nk=<1>\n"},      // a zero byte ends the text
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Parse(c.text), c.dump) << c.text;
}

TEST_F(ProfileTest, LoadsMergeAndLookupsFoldCase) {
  const std::string text = "[Qor Config]\r\nRegion=3\r\nLanguage=enUS\r\n";
  ProfileLoadFromMemory(m_profile, text.data(), text.size());
  // The same text a second time adds its values to the existing keys, so Region then holds 3
  // twice.
  ProfileLoadFromMemory(m_profile, text.data(), text.size());
  EXPECT_EQ(ProfileGetValueCount(m_profile, "qor config", "REGION"), 2u);
  int32_t region = 0;
  EXPECT_EQ(ProfileGetInt(m_profile, "Qor Config", "Region", &region, 1), 1);
  EXPECT_EQ(region, 3);
  // The two values have the indexes 0 and 1, so index 2 fails. The failed query also sets the
  // output to 0, replacing the 3 read before.
  EXPECT_EQ(ProfileGetInt(m_profile, "Qor Config", "Region", &region, 2), 0);
  EXPECT_EQ(region, 0);
  // The result is the index of the matching value, here the first, or -1 when there is none;
  // values are compared without regard to case.
  EXPECT_EQ(ProfileFindValue(m_profile, "Qor Config", "Language", "ENUS"), 0);
  EXPECT_EQ(ProfileFindValue(m_profile, "Qor Config", "Language", "deDE"), -1);
  EXPECT_EQ(ProfileHasSection(m_profile, "QOR CONFIG"), 1);
  EXPECT_EQ(ProfileHasSection(m_profile, "Other"), 0);
  // The leading space is part of the name, so this is another key, one that does not exist.
  EXPECT_EQ(ProfileGetValue(m_profile, "Qor Config", " Region", 0), nullptr);
}

// Names are hashed a word at a time with their letters folded: a name of any length, with any
// letter at any position, is found under its other case, loaded or added; the bytes beside the
// letter range ('@', '[', '`', '{') and bytes above 0x7F are not letters.
TEST_F(ProfileTest, NamesOfEveryLengthFoldEachLetter) {
  std::string text = "[Sec]\r\n";
  std::vector<std::string> names;
  // Twenty lengths with 26 letters give 520 names, all different even after folding. The remainder
  // moves the letter along: at length 3, A is at position 0, B at 1, C at 2 and D at 0 again. As
  // no length exceeds 26, every position gets a letter.
  for (size_t length = 1; length <= 20; ++length)
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      std::string name(length, '_');
      name[(letter - 'A') % length] = letter;
      names.push_back(name);
    }
  for (size_t i = 0; i < names.size(); ++i)
    text += names[i] + "=" + std::to_string(i) + "\r\n";
  ProfileLoadFromMemory(m_profile, text.data(), text.size());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string lower = names[i];
    for (char& c : lower)
      c = (char)tolower((unsigned char)c);
    // A count of exactly 1 shows both that the loaded name is found under its lower case and that
    // no two names were merged.
    EXPECT_EQ(ProfileGetValueCount(m_profile, "SEC", lower.c_str()), 1u) << lower;
    // Adding under the lower-case name must reach the loaded key, so the original spelling then
    // reports two values.
    ProfileAddString(m_profile, "sec", lower.c_str(), "again");
    EXPECT_EQ(ProfileGetValueCount(m_profile, "Sec", names[i].c_str()), 2u) << names[i];
  }
  // The members of each pair differ only in bit 0x20, just as "A" and "a" do: "@" is 0x40 and "`"
  // is 0x60. Folding that flipped the bit without checking for a letter would merge them and give
  // a count of 2. The last pair puts the character in the ninth byte, past the first eight.
  const char* distinct[] = {"k@y", "k`y", "k[y", "k{y", "k\xC1y", "k\xE1y", "longname@", "longname`"};
  for (const char* name : distinct)
    ProfileAddString(m_profile, "Sec", name, name);
  for (const char* name : distinct) {
    EXPECT_EQ(ProfileGetValueCount(m_profile, "Sec", name), 1u) << name;
    EXPECT_STREQ(ProfileGetValue(m_profile, "Sec", name, 0), name);
  }
}

TEST_F(ProfileTest, TypedValuesAreWrittenAndReadAsText) {
  CUnreal unreal = CUnreal::FromFloat(2.5f);
  ProfileAddBool(m_profile, "S", "b", 1);
  ProfileAddBool(m_profile, "S", "b", 0);
  ProfileAddInt(m_profile, "S", "i", -7);
  // The smallest value has no positive counterpart in 64 bits, so writing it by negating first
  // would overflow.
  ProfileAddInt64(m_profile, "S", "l", INT64_MIN);
  ProfileAddFloat(m_profile, "S", "f", 1.5f);
  ProfileAddUnreal(m_profile, "S", "u", &unreal);
  ProfileAddString(m_profile, "S", "s", "hello");
  // Float and CUnreal differ as text: 1.5f is written with six decimals, the CUnreal 2.5 without
  // trailing zeros.
  const struct {
    const char* key;
    uint32_t    index;
    const char* text;
  } texts[] = {{"b", 0, "true"}, {"b", 1, "false"}, {"i", 0, "-7"}, {"l", 0, "-9223372036854775808"},
               {"f", 0, "1.500000"}, {"u", 0, "2.5"}, {"s", 0, "hello"}};
  for (const auto& t : texts)
    EXPECT_STREQ(ProfileGetValue(m_profile, "S", t.key, t.index), t.text) << t.key;
  bool flag = false;
  EXPECT_EQ(ProfileGetBool(m_profile, "S", "b", &flag, 0), 1);
  EXPECT_TRUE(flag);
  EXPECT_EQ(ProfileGetBool(m_profile, "S", "b", &flag, 1), 1);
  EXPECT_FALSE(flag);
  int64_t wide = 0;
  ProfileGetInt64(m_profile, "S", "l", &wide, 0);
  EXPECT_EQ(wide, INT64_MIN);
  float f = 0;
  ProfileGetFloat(m_profile, "S", "f", &f, 0);
  EXPECT_EQ(f, 1.5f);
  CUnreal read;
  ProfileGetUnreal(m_profile, "S", "u", &read, 0);
  // The bits are compared, so the way through text must be exact and not merely close.
  EXPECT_EQ(read.bits, unreal.bits);
  // Four bytes hold three characters and the terminator, so "hello" becomes "hel" and the call
  // still reports 1. For a missing key it reports 0 and empties the buffer.
  char buffer[4];
  EXPECT_EQ(ProfileGetString(m_profile, "S", "s", buffer, sizeof buffer, 0), 1);
  EXPECT_STREQ(buffer, "hel");
  EXPECT_EQ(ProfileGetString(m_profile, "S", "missing", buffer, sizeof buffer, 0), 0);
  EXPECT_STREQ(buffer, "");
  // A Set leaves exactly its one value.
  EXPECT_EQ(ProfileGetValueCount(m_profile, "S", "b"), 2u);
  ProfileSetInt(m_profile, "S", "b", 12);
  EXPECT_EQ(ProfileGetValueCount(m_profile, "S", "b"), 1u);
  EXPECT_STREQ(ProfileGetValue(m_profile, "S", "b", 0), "12");
  // A Set may take one of the key's own values.
  ProfileAddString(m_profile, "S", "b", "second");
  // Index 1 is "second", after the "12" set above. The argument is one of the values being
  // replaced, so a Set that dropped the old values before taking the new one would read text that
  // is gone.
  ProfileSetString(m_profile, "S", "b", ProfileGetValue(m_profile, "S", "b", 1));
  EXPECT_EQ(Dump(m_profile).find("b=<second>\n") != std::string::npos, true) << Dump(m_profile);
}

TEST_F(ProfileTest, CharacterConstantsPackFirstByteHighest) {
  // 'Ab' gives 0x41 * 256 + 0x62 = 0x4162. Characters after the fourth are ignored, the closing
  // quote may be missing, and the byte 0xFF counts as 255, not -1. Without a leading quote the
  // text is read as a decimal number up to the first other character.
  const struct {
    const char* text;
    int32_t     value;
  } cases[] = {{"'Ab'", 0x4162}, {"'ABCD'", 0x41424344}, {"'ABCDE'", 0x41424344}, {"'A", 0x41},
               {"'AB'x", 0x4142}, {"''", 0},           {"'\xFF'", 0xFF},      {"42", 42}, {"-3x", -3}};
  for (const auto& c : cases) {
    ProfileSetString(m_profile, "S", "k", c.text);
    // Starts at -1 so that the expected 0 of the empty constant must really have been stored.
    int32_t value = -1;
    ProfileGetInt(m_profile, "S", "k", &value, 0);
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST_F(ProfileTest, SaveWritesTheCanonicalFormAndReadsBackEqual) {
  // The input has bare line feeds, split keys and needless variety; the saved form must have CRLF,
  // one line per key under its first spelling, and quotes only where the loader needs them. The
  // empty value is written as "" because a bare "empty=" would create no key when loaded.
  const std::string text = "[A]\nx=1,2\nX=3\nk=\"a,b\",c\n[B]\n[C]\nq= spaced ,a\"b\n";
  ProfileLoadFromMemory(m_profile, text.data(), text.size());
  ProfileSetString(m_profile, "C", "empty", "");
  ProfileAddString(m_profile, "C", "long", std::string(1000, 'v').c_str());
  std::string path = m_dir.File("Qor.ini");
  ASSERT_EQ(ProfileSave(m_profile, path.c_str()), 1);
  // A blank line follows every section, the last included, and a quote inside an item stays as it
  // is.
  EXPECT_EQ(ReadFile(path), "[A]\r\nx=1,2,3\r\nk=\"a,b\",c\r\n\r\n[B]\r\n\r\n[C]\r\nq= spaced ,a\"b\r\nempty=\"\"\r\nlong=" +
                                std::string(1000, 'v') + "\r\n\r\n");
  HPROFILE again = ProfileCreate();
  // The name is relative to the base directory from SetUp and differs from the saved file in
  // letter case as well.
  EXPECT_EQ(ProfileLoad(again, "qor.INI  "), 1);   // trailing white space is cut
  EXPECT_EQ(Dump(again), Dump(m_profile));
  ProfileDestroy(again);
  EXPECT_EQ(FilesIn(m_dir.Path()), 1u);   // no temporary file is left
}

TEST_F(ProfileTest, EmptyProfileSavesAnEmptyFile) {
  std::string path = m_dir.File("empty.ini");
  // Old content is put there first, so an empty file afterwards proves that the save replaced it.
  ASSERT_TRUE(WriteText(path, "old"));
  EXPECT_EQ(ProfileSave(m_profile, path.c_str()), 1);
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(ProfileTest, TextsTheFormatCannotCarryAreNotSaved) {
  // Each text would load as something else: a line break ends the line, a leading quote opens a
  // quoted item, "a=b" splits at its "=", "[k" looks like a header, "//k" is skipped, and "a]b"
  // ends its header early.
  const struct {
    const char *section, *key, *value;
  } cases[] = {
      {"S", "k", "two\nlines"}, {"S", "k", "cr\r"},    {"S", "k", "\"lead"},  {"S", "k", "a,\"b"},
      {"S", "a=b", "v"},        {"S", "[k", "v"},      {"S", "//k", "v"},     {"S", "", "v"},
      {"a]b", "k", "v"},        {"line\n", "k", "v"},
  };
  std::string path = m_dir.File("keep.ini");
  for (const auto& c : cases) {
    // The file is written anew for each case, so one case cannot affect the check of the next.
    ASSERT_TRUE(WriteText(path, "old"));
    HPROFILE profile = ProfileCreate();
    ProfileAddString(profile, c.section, c.key, c.value);
    std::string text;
    EXPECT_EQ(ProfileFormat(profile, &text), 0) << c.section << " " << c.key << " " << c.value;
    EXPECT_EQ(ProfileSave(profile, path.c_str()), 0) << c.section << " " << c.key << " " << c.value;
    EXPECT_EQ(ReadFile(path), "old");
    ProfileDestroy(profile);
  }
}

TEST_F(ProfileTest, FailedWritesLeaveTheOldFile) {
  // With 4000 characters the text is far larger than the 100-byte limit set further down.
  ProfileAddString(m_profile, "S", "k", std::string(4000, 'x').c_str());
  // The target is a directory: the write succeeds, the replacement does not.
  std::string dir = m_dir.File("sub");
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  EXPECT_EQ(ProfileSave(m_profile, dir.c_str()), 0);
  // The one entry is the directory itself, so the failed replacement left no temporary file.
  EXPECT_EQ(FilesIn(m_dir.Path()), 1u);
  EXPECT_EQ(ProfileSave(m_profile, m_dir.File("missing/Qor.ini").c_str()), 0);
  // A full disk, made with a file-size limit in a child process.
  std::string path = m_dir.File("Qor.ini");
  ASSERT_TRUE(WriteText(path, "old settings"));
  // The size limit applies to a whole process and an unprivileged one cannot raise its hard limit
  // again, so it is set in a child and the later tests are not affected.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going over the limit raises SIGXFSZ, which would end the child by default; when it is
    // ignored, the write returns an error that ProfileSave can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit skips exit handlers and the flushing of stream buffers copied from the parent. Status
    // 0 means that the save reported failure, as it should.
    _exit(ProfileSave(m_profile, path.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFile(path), "old settings");
  EXPECT_EQ(FilesIn(m_dir.Path()), 2u);   // the directory and the old file
  // Paths longer than 259 characters are refused, not cut to another path.
  std::string longPath = m_dir.File(std::string(300 - m_dir.Path().size(), 'p'));
  // The name is sized by the directory's length, so the whole path has about 300 characters
  // wherever the temporary directory is.
  EXPECT_EQ(ProfileSave(m_profile, longPath.c_str()), 0);
  EXPECT_EQ(ProfileLoad(m_profile, longPath.c_str()), 0);
}

TEST_F(ProfileTest, UnreadableFileLeavesTheProfileUnchanged) {
  // The profile needs some content, or being unchanged would prove little.
  ProfileAddInt(m_profile, "S", "k", 1);
  std::string before = Dump(m_profile);
  // A relative and an absolute path are both tried, as either may name a missing file.
  EXPECT_EQ(ProfileLoad(m_profile, "absent.ini"), 0);
  EXPECT_EQ(ProfileLoad(m_profile, m_dir.File("absent.ini").c_str()), 0);
  EXPECT_EQ(Dump(m_profile), before);
}

TEST(ProfileDeathTest, NullArgumentsNameTheirCheck) {
  // In this style the child runs the test program again from its start up to the death statement,
  // instead of going on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char*                    text;
    std::function<void(HPROFILE)>  call;
  };
  // Each text is the expression expected in the report of the failing check. The last case passes
  // valid pointers, but its section does not exist, and enumerating its keys ends in a check as
  // well.
  const Case cases[] = {
      {"profilePtr", [](HPROFILE) { ProfileHasSection(nullptr, "S"); }},
      {"section", [](HPROFILE p) { ProfileAddInt(p, nullptr, "k", 1); }},
      {"key", [](HPROFILE p) { ProfileGetValue(p, "S", nullptr, 0); }},
      {"value", [](HPROFILE p) { ProfileGetInt(p, "S", "k", nullptr, 0); }},
      {"value", [](HPROFILE p) { ProfileSetString(p, "S", "k", nullptr); }},
      {"path", [](HPROFILE p) { ProfileLoad(p, nullptr); }},
      {"path", [](HPROFILE p) { ProfileSave(p, nullptr); }},
      {"pSection", [](HPROFILE p) { ProfileEnumKeys(p, "absent", [](const char*, const char*, uintptr_t) {}, 0); }},
  };
  // The profile is created inside the death statement, so it exists only in the child that dies.
  for (const Case& c : cases)
    EXPECT_DEATH(c.call(ProfileCreate()), Literally(c.text)) << c.text;
}
