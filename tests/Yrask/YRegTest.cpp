/*
 * Exercises the registry store, which keeps a user hive and a machine hive as files under two root
 * directories. The fixture gives each test its own roots, and the tests then save, load, enumerate
 * and delete through the YReg calls. Others go round those calls: they write hive bytes by hand,
 * start a helper process that writes the same store, or kill that helper midway. Together they pin
 * down which hive answers, which error is left behind, and that a file is either read whole or
 * refused.
 */
#include "TestSupport.h"
#include "YErr.h"
#include "YReg.h"
#include "Yrask/Source/Linux/YRegStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kKey = "Qor\\Client";

// Points the store at two directories inside a temporary one, so tests neither share values nor
// touch a real store. Neither directory exists at first, which is why tests that plant a file call
// mkdir themselves.
class YRegTest : public testing::Test {
protected:
  void SetUp() override { YRegSetStoreRoot(User().c_str(), Machine().c_str()); }
  void TearDown() override { YRegSetStoreRoot(nullptr, nullptr); }

  std::string User() const { return m_dir.File("user"); }
  std::string Machine() const { return m_dir.File("machine"); }
  std::string UserHive() const { return User() + "/user.reg"; }

  // Drops the call's result on purpose: a load that delivers nothing leaves the fallback in place,
  // so 0xDEAD in a check means no value was found.
  static uint32_t Load(const char* key, const char* value, uint32_t flags, uint32_t fallback = 0xDEAD) {
    uint32_t v = fallback;
    YRegLoadValue(key, value, flags, &v);
    return v;
  }

  TempDir m_dir;
};

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Runs the reg_writer helper with its standard output on a pipe and hands the read end to the
// caller, who must close it and wait for the process. Returns -1 if the pipe or the fork fails.
pid_t StartHelper(const std::vector<std::string>& args, int* out) {
  int pipefd[2];
  if (pipe(pipefd) != 0)
    return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    std::string path = TestHelperPath("reg_writer");
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and stream buffers copied from
    // the test program, and 127 reaches the parent as the exit status.
    _exit(127);
  }
  // While the parent held the write end open, a read would never see the end of the output after
  // the helper is gone.
  close(pipefd[1]);
  *out = pipefd[0];
  return pid;
}

// A hive file built field by field: keys of (path, values of (name, type, data)), with a
// correct checksum, so that only the reader's own checks can refuse it.
struct RawValue {
  std::string name;
  uint32_t    type;
  std::string data;
};
struct RawKey {
  std::string           path;
  std::vector<RawValue> values;
  uint32_t              valueCount = UINT32_MAX;   // as stated in the file; default: the real count
};

// Writes the low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out += char(v >> (8 * i));
}

// The length goes in front and no terminator follows, so the text may hold zero bytes, as number
// data does.
void PutText(std::string& out, const std::string& text) {
  Put32(out, uint32_t(text.size()));
  out += text;
}

// Lays out 8 signature bytes, the payload size, the checksum and then the payload, 16 bytes of
// header in all. A keyCount or valueCount other than UINT32_MAX is written as stated, even if it
// contradicts the entries that follow.
std::string HiveFile(const std::vector<RawKey>& keys, uint32_t keyCount = UINT32_MAX) {
  std::string payload;
  Put32(payload, keyCount == UINT32_MAX ? uint32_t(keys.size()) : keyCount);
  for (const RawKey& k : keys) {
    PutText(payload, k.path);
    Put32(payload, k.valueCount == UINT32_MAX ? uint32_t(k.values.size()) : k.valueCount);
    for (const RawValue& v : k.values) {
      PutText(payload, v.name);
      Put32(payload, v.type);
      PutText(payload, v.data);
    }
  }
  // 32-bit FNV-1a over the payload alone; unsigned char keeps bytes above 127 from being
  // sign-extended before the xor.
  uint32_t fnv = 2166136261u;
  for (unsigned char c : payload)
    fnv = (fnv ^ c) * 16777619u;
  // The length is given because the literal holds a zero byte, at which a plain conversion would
  // stop after seven characters.
  std::string file("QORREG\1\0", 8);
  Put32(file, uint32_t(payload.size()));
  Put32(file, fnv);
  return file + payload;
}

RawValue Dword(const std::string& name, uint32_t v) {
  std::string data;
  Put32(data, v);
  return {name, YREG_TYPE_DWORD, data};
}

void WriteRaw(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the file's modification time back, as if it had been written a while ago.
void Age(const std::string& path) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  // Access and modification time both go back 60 seconds.
  times[0].tv_sec -= 60;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST_F(YRegTest, UserHiveBeforeMachineHive) {
  // The machine hive holds 1 and the user hive 2, so the number read tells which hive answered.
  ASSERT_TRUE(YRegSaveValue(kKey, "Width", YREG_MACHINE, 1));
  EXPECT_EQ(Load(kKey, "Width", 0), 1u);   // only the machine hive has it
  ASSERT_TRUE(YRegSaveValue(kKey, "Width", 0, 2));
  EXPECT_EQ(Load(kKey, "Width", 0), 2u);
  EXPECT_EQ(Load(kKey, "Width", YREG_MACHINE), 1u);
  EXPECT_EQ(Load(kKey, "Width", YREG_SKIPMACHINE), 2u);
  // Deleting the user's value uncovers the machine's 1 again.
  ASSERT_TRUE(YRegDeleteValue(kKey, "Width", YREG_SKIPMACHINE));
  EXPECT_EQ(Load(kKey, "Width", 0), 1u);
  EXPECT_EQ(Load(kKey, "Width", YREG_SKIPMACHINE), 0xDEADu);
}

TEST_F(YRegTest, FailuresSetTheLastError) {
  uint32_t v = 7;
  YRegSaveValue(kKey, "Width", 0, 1);
  // Each flag rules out one hive, so together they leave none to open. Width does exist, which
  // separates this error from a missing value.
  EXPECT_FALSE(YRegLoadValue(kKey, "Width", YREG_SKIPMACHINE | YREG_MACHINE, &v));
  EXPECT_EQ(YErrGetLastError(), YERR_OPEN_FAILED);
  EXPECT_FALSE(YRegLoadValue(kKey, "Missing", 0, &v));
  EXPECT_EQ(YErrGetLastError(), YERR_FILE_NOT_FOUND);
  EXPECT_FALSE(YRegLoadValue("Qor\\Nowhere", "Width", 0, &v));
  EXPECT_EQ(YErrGetLastError(), YERR_FILE_NOT_FOUND);
  // None of the failed loads wrote to the output.
  EXPECT_EQ(v, 7u);
  EXPECT_FALSE(YRegDeleteValue(kKey, "Missing", 0));
  EXPECT_EQ(YErrGetLastError(), YERR_FILE_NOT_FOUND);
  EXPECT_FALSE(YRegDeleteValue(kKey, "Width", YREG_SKIPMACHINE | YREG_MACHINE));
  EXPECT_EQ(YErrGetLastError(), YERR_OPEN_FAILED);
  std::string longKey(300, 'k');
  EXPECT_FALSE(YRegSaveValue(longKey.c_str(), "Width", 0, 1));
  EXPECT_EQ(YErrGetLastError(), YREG_ERR_PATH_TOO_LONG);
}

TEST_F(YRegTest, ValuesConvertBetweenStringAndNumber) {
  struct Row {
    const char* text;
    uint32_t    number;
  } rows[] = {{"0x10", 16}, {"42", 42}, {"010", 8}, {"4294967295", 0xFFFFFFFF},
              {"99999999999", 0xFFFFFFFF}, {"-1", 0xFFFFFFFF}, {"junk", 0}};
  // The prefix picks the base: 0x10 is 16 and 010 is octal 8. 99999999999 is clamped to the
  // largest value rather than cut to its low 32 bits, -1 wraps to the same number, and text
  // without digits gives 0.
  for (const Row& r : rows) {
    ASSERT_TRUE(YRegSaveString(kKey, "Text", 0, r.text));
    EXPECT_EQ(Load(kKey, "Text", 0), r.number) << r.text;
  }

  ASSERT_TRUE(YRegSaveValue(kKey, "Number", 0, 4000000000u));
  char text[16];
  ASSERT_TRUE(YRegLoadString(kKey, "Number", 0, text, sizeof text));
  EXPECT_STREQ(text, "4000000000");
  // Four bytes hold three digits and the terminator. The call still succeeds, so a caller cannot
  // tell from the result that the text was cut.
  ASSERT_TRUE(YRegLoadString(kKey, "Number", 0, text, 4));
  EXPECT_STREQ(text, "400");

  ASSERT_TRUE(YRegSaveString(kKey, "Name", 0, "a long realm name"));
  ASSERT_TRUE(YRegLoadString(kKey, "Name", 0, text, 7));
  EXPECT_STREQ(text, "a long");

  // Binary data read as a number leaves the number as it was.
  ASSERT_TRUE(YRegSaveData(kKey, "Blob", 0, "\1\2\3\4", 4));
  EXPECT_EQ(Load(kKey, "Blob", 0, 55), 55u);
}

TEST_F(YRegTest, DataKeepsItsTypeAndSize) {
  // Nine bytes: two strings with their terminators, and the literal's own closing zero, which ends
  // the list.
  const char multi[] = "one\0two\0";
  ASSERT_TRUE(YRegSaveData(kKey, "Multi", YREG_MULTISTRING, multi, sizeof multi));
  // With a null pointer the stated size of 99 is ignored and an empty value is stored.
  ASSERT_TRUE(YRegSaveData(kKey, "Empty", 0, nullptr, 99));
  char buf[32];
  uint32_t type = 0;
  size_t read = 0;
  ASSERT_TRUE(YRegLoadData(kKey, "Multi", 0, &type, buf, sizeof buf, &read));
  EXPECT_EQ(type, YREG_TYPE_MULTISTRING);
  ASSERT_EQ(read, sizeof multi);
  EXPECT_EQ(memcmp(buf, multi, sizeof multi), 0);
  ASSERT_TRUE(YRegLoadData(kKey, "Empty", 0, &type, buf, sizeof buf, &read));
  EXPECT_EQ(type, YREG_TYPE_BINARY);
  EXPECT_EQ(read, 0u);

  // Unlike a string, data is not cut to fit: 9 bytes into 4 fails, but the needed size is reported
  // so the caller can try again with a larger buffer.
  EXPECT_FALSE(YRegLoadData(kKey, "Multi", 0, &type, buf, 4, &read));
  EXPECT_EQ(YErrGetLastError(), YREG_ERR_MORE_DATA);
  EXPECT_EQ(read, sizeof multi);
}

TEST_F(YRegTest, NamesIgnoreCaseAndEmptyComponents) {
  ASSERT_TRUE(YRegSaveValue("Qor\\Client", "Width", 0, 640));
  // Leading, trailing and doubled backslashes add no component, so these spellings name one key.
  EXPECT_EQ(Load("QOR\\client\\", "WIDTH", 0), 640u);
  EXPECT_EQ(Load("\\qor\\\\Client", "width", 0), 640u);
  EXPECT_EQ(Load("Software\\Orrindel Entertainment\\Qor\\Client", "Width", YREG_FULLPATH), 640u);
  // The service base is a different parent key, so the same relative path finds nothing there.
  EXPECT_EQ(Load("Qor\\Client", "Width", YREG_SERVICEBASE), 0xDEADu);
}

TEST_F(YRegTest, BaseKeys) {
  char buf[64];
  ASSERT_TRUE(YRegGetBaseKey(0, buf, sizeof buf));
  EXPECT_STREQ(buf, "Software\\Orrindel Entertainment\\");
  ASSERT_TRUE(YRegGetBaseKey(YREG_SERVICEBASE, buf, sizeof buf));
  EXPECT_STREQ(buf, "Software\\Vexnet\\");
  ASSERT_TRUE(YRegGetBaseKey(YREG_FULLPATH, buf, sizeof buf));
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(YRegGetBaseKey(0, buf, 8));
}

TEST_F(YRegTest, DeletingTheLastValueRemovesEmptyParents) {
  ASSERT_TRUE(YRegSaveValue("Qor\\Keep", "Stay", 0, 1));
  ASSERT_TRUE(YRegSaveValue("Qor\\Keep\\Deep\\Er", "Go", 0, 2));
  uint32_t n = 0;
  ASSERT_TRUE(YRegGetNumSubKeys("Qor\\Keep\\Deep", 0, &n));
  EXPECT_EQ(n, 1u);
  // Er loses its last value and goes, then Deep, now empty, goes too. The climb stops at Keep,
  // which still holds Stay.
  ASSERT_TRUE(YRegDeleteValue("Qor\\Keep\\Deep\\Er", "Go", 0));
  EXPECT_FALSE(YRegGetNumSubKeys("Qor\\Keep\\Deep", 0, &n));
  ASSERT_TRUE(YRegGetNumSubKeys("Qor\\Keep", 0, &n));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(Load("Qor\\Keep", "Stay", 0), 1u);

  // With the last value gone the whole chain goes, the base key included.
  ASSERT_TRUE(YRegDeleteValue("Qor\\Keep", "Stay", 0));
  EXPECT_FALSE(YRegGetNumSubKeys("", 0, &n));
  // The full path flag with an empty name means the root of the hive, which remains even with
  // nothing in it.
  ASSERT_TRUE(YRegGetNumSubKeys("", YREG_FULLPATH, &n));
  EXPECT_EQ(n, 0u);
}

TEST_F(YRegTest, SubKeysAreEnumeratedAndCounted) {
  // "Realms b" is a sibling that merely begins with the same text, so matching by prefix without
  // the backslash would count it. Saving c\d also creates c, which makes three subkeys: A, b and
  // c.
  for (const char* k : {"Qor\\Realms\\b", "Qor\\Realms\\A", "Qor\\Realms\\c\\d", "Qor\\Realms b"})
    ASSERT_TRUE(YRegSaveValue(k, "v", 0, 1));
  uint32_t n = 0;
  ASSERT_TRUE(YRegGetNumSubKeys("Qor\\Realms", 0, &n));
  EXPECT_EQ(n, 3u);
  const char* expected[] = {"Qor\\Realms\\A", "Qor\\Realms\\b", "Qor\\Realms\\c"};
  char buf[64];
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(YRegEnumKey("Qor\\Realms", 0, i, buf, sizeof buf));
    EXPECT_STREQ(buf, expected[i]);
  }
  EXPECT_FALSE(YRegEnumKey("Qor\\Realms", 0, 3, buf, sizeof buf));
  EXPECT_EQ(YErrGetLastError(), YREG_ERR_NO_MORE_ITEMS);
  // The first name has 12 characters and needs 13 bytes with its terminator.
  EXPECT_FALSE(YRegEnumKey("Qor\\Realms", 0, 0, buf, 12));
  EXPECT_EQ(YErrGetLastError(), YREG_ERR_MORE_DATA);
  EXPECT_FALSE(YRegEnumKey("Qor\\Realms", YREG_MACHINE, 0, buf, sizeof buf));

  // A key with subkeys is not deleted; a leaf is, in either hive.
  EXPECT_FALSE(YRegDeleteKey("Qor\\Realms\\c", 0));
  // Deleting a key, unlike deleting a last value, leaves the emptied parent: c is still there for
  // the next call to delete.
  EXPECT_TRUE(YRegDeleteKey("Qor\\Realms\\c\\d", 0));
  EXPECT_TRUE(YRegDeleteKey("Qor\\Realms\\c", 0));
  ASSERT_TRUE(YRegGetNumSubKeys("Qor\\Realms", 0, &n));
  EXPECT_EQ(n, 2u);
}

TEST_F(YRegTest, StoreSurvivesAReopen) {
  ASSERT_TRUE(YRegSaveString(kKey, "Realm", YREG_FLUSH, "Greywater"));
  ASSERT_TRUE(YRegSaveValue(kKey, "Gamma", YREG_MACHINE | YREG_FLUSH, 12));
  // Moving to an empty place and back shows that the values come from the files; the failed load
  // in between proves that the switch took effect.
  YRegSetStoreRoot(m_dir.File("elsewhere").c_str(), m_dir.File("elsewhere").c_str());
  EXPECT_EQ(Load(kKey, "Gamma", 0), 0xDEADu);
  YRegSetStoreRoot(User().c_str(), Machine().c_str());
  char buf[32];
  ASSERT_TRUE(YRegLoadString(kKey, "Realm", 0, buf, sizeof buf));
  EXPECT_STREQ(buf, "Greywater");
  EXPECT_EQ(Load(kKey, "Gamma", 0), 12u);
  EXPECT_TRUE(FileExists(UserHive()));
  EXPECT_TRUE(FileExists(Machine() + "/machine.reg"));
}

TEST_F(YRegTest, ReadOnlyMachineHiveRefusesWrites) {
  ASSERT_TRUE(YRegSaveValue(kKey, "Gamma", YREG_MACHINE, 12));
  // The value had to be saved before this, since the flag refuses both saving and deleting in the
  // machine hive. The user hive stays writable.
  YRegSetStoreRoot(User().c_str(), Machine().c_str(), YREG_STORE_MACHINE_READONLY);
  EXPECT_FALSE(YRegSaveValue(kKey, "Gamma", YREG_MACHINE, 13));
  EXPECT_EQ(YErrGetLastError(), YERR_ACCESS_DENIED);
  EXPECT_FALSE(YRegDeleteValue(kKey, "Gamma", YREG_MACHINE));
  EXPECT_EQ(YErrGetLastError(), YERR_ACCESS_DENIED);
  EXPECT_EQ(Load(kKey, "Gamma", 0), 12u);
  EXPECT_TRUE(YRegSaveValue(kKey, "Gamma", 0, 14));
}

TEST_F(YRegTest, DamagedHiveIsKeptAsideAndReplaced) {
  mkdir(User().c_str(), 0700);
  std::ofstream(UserHive()) << "QORREG not really a hive";
  // Reading reports the damage but does not repair it. The save further down is what moves the
  // file to .damaged, reports once and starts a new hive.
  EXPECT_EQ(Load(kKey, "Width", YREG_SKIPMACHINE), 0xDEADu);
  EXPECT_EQ(YErrGetLastError(), YREG_ERR_INVALID_DATA);
  ReportCapture capture;
  ASSERT_TRUE(YRegSaveValue(kKey, "Width", 0, 5));
  EXPECT_EQ(capture.Count(YERR_FILE), 1u);
  EXPECT_TRUE(FileExists(UserHive() + ".damaged"));
  EXPECT_EQ(Load(kKey, "Width", 0), 5u);
}

TEST_F(YRegTest, DamagedBytesNeverParse) {
  ASSERT_TRUE(YRegSaveString(kKey, "Realm", 0, "Greywater"));
  ASSERT_TRUE(YRegSaveData(kKey, "Blob", 0, "12345678", 8));
  std::ifstream in(UserHive(), std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), {});
  // More than the 16 header bytes, so the loop reaches the payload as well.
  ASSERT_GT(good.size(), 16u);
  // Every cut and every flipped byte is detected rather than read.
  for (size_t i = 0; i < good.size(); ++i) {
    // One pass changes byte i and keeps the length, the other keeps the first i bytes. At i = 0
    // the cut leaves an empty file, which must count as damaged and not as a hive without values.
    for (int cut = 0; cut < 2; ++cut) {
      std::string bad = cut ? good.substr(0, i) : good;
      if (!cut)
        bad[i] ^= 0x41;
      std::ofstream(UserHive(), std::ios::binary | std::ios::trunc) << bad;
      char buf[16];
      EXPECT_FALSE(YRegLoadString(kKey, "Realm", YREG_SKIPMACHINE, buf, sizeof buf)) << i;
      EXPECT_EQ(YErrGetLastError(), YREG_ERR_INVALID_DATA);
    }
  }
}

TEST_F(YRegTest, KilledWriterLeavesOldOrNewFile) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 40; ++round) {
    int out = -1;
    pid_t pid = StartHelper({User(), "flip", round % 2 ? "8" : "0"}, &out);
    ASSERT_GT(pid, 0);
    char ready[8] = {};
    ASSERT_GT(read(out, ready, sizeof ready - 1), 0);   // the first write is complete
    // A pause of 0 to 11999 microseconds lets the kill land at different points of a write. The
    // fixed seed repeats the same pauses on each run.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 12000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out);
    // A helper that ended by itself was not interrupted, and the round would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));

    // Larger than the 256 KB value, because a buffer that is too small would cut the string
    // without an error.
    std::string big(300 * 1024, 0);
    ASSERT_TRUE(YRegLoadString("Qor\\Test", "Big", YREG_SKIPMACHINE, big.data(), big.size())) << round;
    big.resize(strlen(big.c_str()));
    ASSERT_EQ(big.size(), 256u * 1024);
    // The text must be one character repeated; a second character would mean parts of two writes
    // in one file.
    EXPECT_EQ(big.find_first_not_of(big[0]), std::string::npos);
    EXPECT_FALSE(FileExists(UserHive() + ".damaged"));
  }
}

TEST_F(YRegTest, StaleTemporaryFileIsIgnored) {
  ASSERT_TRUE(YRegSaveValue(kKey, "Width", 0, 5));
  std::ofstream(UserHive() + ".tmp") << "half a hive";
  EXPECT_EQ(Load(kKey, "Width", 0), 5u);
  // The next save has to cope with the leftover file: it keeps Width, adds Height and leaves no
  // temporary file behind.
  ASSERT_TRUE(YRegSaveValue(kKey, "Height", 0, 6));
  EXPECT_EQ(Load(kKey, "Width", 0), 5u);
  EXPECT_EQ(Load(kKey, "Height", 0), 6u);
  EXPECT_FALSE(FileExists(UserHive() + ".tmp"));
}

TEST_F(YRegTest, ConcurrentWritersLoseNothing) {
  constexpr int kCount = 40;
  std::vector<pid_t> pids;
  std::vector<int>   outs;
  for (int p = 0; p < 2; ++p) {
    int out = -1;
    // Two processes and two threads save to the same key at once. A writer that started from an
    // outdated copy of the hive would wipe out values the others had just saved.
    pids.push_back(StartHelper({User(), "values", std::to_string(p), std::to_string(kCount)}, &out));
    outs.push_back(out);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([t] {
      for (int n = 0; n < kCount; ++n)
        YRegSaveValue("Qor\\Test", ("t" + std::to_string(t) + "_" + std::to_string(n)).c_str(), 0, n);
    });
  for (std::thread& t : threads)
    t.join();
  for (size_t i = 0; i < pids.size(); ++i) {
    int status = 0;
    // The pipe is closed only after the helper has ended, as writing to a pipe without a reader
    // would kill it with SIGPIPE.
    waitpid(pids[i], &status, 0);
    close(outs[i]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // All 160 names must be there, p from the processes and t from the threads, each holding its own
  // number.
  for (const char* prefix : {"p0_", "p1_", "t0_", "t1_"})
    for (int n = 0; n < kCount; ++n)
      EXPECT_EQ(Load("Qor\\Test", (prefix + std::to_string(n)).c_str(), 0), uint32_t(n)) << prefix << n;
}

TEST_F(YRegTest, HostileHivesAreRefusedQuickly) {
  const std::string deep = [] {
    std::string p = "a";
    for (int i = 0; i < 100000; ++i)
      p += "\\a";   // 100 001 components
    return p;
  }();
  const std::string wide(40 * 1024, 'w');
  // "Software\" takes 9 characters and the k's 251, which makes exactly 260, a length that is
  // still accepted.
  const std::string key260 = "Software\\" + std::string(260 - 9, 'k');
  struct Row {
    const char*         name;
    std::vector<RawKey> keys;
    uint32_t            keyCount;
    bool                parses;
  };
  const Row rows[] = {
      {"path of 100 001 components", {{deep, {Dword("V", 1)}}}, UINT32_MAX, false},
      {"40 KB path", {{wide, {Dword("V", 1)}}}, UINT32_MAX, false},
      {"path of 260 characters", {{"Software", {}}, {key260, {Dword("V", 1)}}}, UINT32_MAX, true},
      {"key count beyond the bytes", {{"Software", {}}}, 0xFFFFFFF0u, false},
      {"value count beyond the bytes", {{"Software", {}, 0x40000000u}}, UINT32_MAX, false},
      {"one path twice", {{"Software", {}}, {"SOFTWARE", {}}}, UINT32_MAX, false},
      {"one value name twice", {{"Software", {Dword("Width", 1), Dword("WIDTH", 2)}}}, UINT32_MAX, false},
      {"key without its parent", {{"Software\\Qor", {Dword("V", 1)}}}, UINT32_MAX, false},
  };
  mkdir(User().c_str(), 0700);
  for (const Row& row : rows) {
    WriteRaw(UserHive(), HiveFile(row.keys, row.keyCount));
    auto     start = std::chrono::steady_clock::now();
    uint32_t error = 0;
    // Reads the hive directly, so a refused file and its error can be told from a value that is
    // merely absent.
    std::shared_ptr<const CRegHive> hive = RegStoreRead(YREGHIVE_USER, &error);
    double   seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The time limit catches a reader that works through the claimed size, such as 0xFFFFFFF0
    // keys, before comparing it with the bytes present.
    EXPECT_LT(seconds, 1.0) << row.name;
    EXPECT_EQ(hive != nullptr, row.parses) << row.name;
    if (!row.parses) {
      EXPECT_EQ(error, YREG_ERR_INVALID_DATA) << row.name;
    }
  }
  EXPECT_EQ(Load(key260.c_str(), "V", YREG_FULLPATH), 0xDEADu);   // the last row is damaged
  // Row 2 is the 260-character path. It is written again because the loop left its last row in the
  // file.
  WriteRaw(UserHive(), HiveFile(rows[2].keys));
  EXPECT_EQ(Load(key260.c_str(), "V", YREG_FULLPATH), 1u);
}

TEST_F(YRegTest, LargeHiveParsesInLinearTime) {
  // 100 000 keys under one parent and one key of 100 000 values: inserting keys one by one
  // into a sorted list, or looking up each value name before adding it, is quadratic here.
  std::vector<RawKey> keys{{"Big", {}}, {"Big\\Values", {}}};
  for (int i = 0; i < 100000; ++i) {
    // The names run down from K99999 to K0, so a sorted list filled in file order would take
    // nearly every key at its front. K0 comes last and holds 99999.
    keys.push_back({"Big\\K" + std::to_string(99999 - i), {Dword("V", uint32_t(i))}});
    // Reached by index each time, since the push_back above may move the vector's elements.
    keys[1].values.push_back(Dword("N" + std::to_string(i), uint32_t(i)));
  }
  mkdir(User().c_str(), 0700);
  WriteRaw(UserHive(), HiveFile(keys));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Load("Big\\K0", "V", YREG_FULLPATH | YREG_SKIPMACHINE), 99999u);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
  EXPECT_EQ(Load("Big\\Values", "N77777", YREG_FULLPATH | YREG_SKIPMACHINE), 77777u);
  uint32_t n = 0;
  ASSERT_TRUE(YRegGetNumSubKeys("Big", YREG_FULLPATH, &n));
  // The 100000 numbered keys and Values.
  EXPECT_EQ(n, 100001u);
}

TEST_F(YRegTest, SettledFileIsParsedOnceAndChangesAreSeen) {
  ASSERT_TRUE(YRegSaveValue(kKey, "Width", 0, 5));
  Age(UserHive());
  EXPECT_EQ(Load(kKey, "Width", YREG_SKIPMACHINE), 5u);
  // Counted after one load has parsed the aged file, so the 101 reads that follow must all be
  // served without parsing it again.
  uint32_t parses = RegStoreParseCount();
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(Load(kKey, "Width", YREG_SKIPMACHINE), 5u);
  char text[16];
  EXPECT_TRUE(YRegLoadString(kKey, "Width", YREG_SKIPMACHINE, text, sizeof text));
  EXPECT_EQ(RegStoreParseCount(), parses);

  // Another process rewrites the file in place (same size, same inode): the next read sees it.
  std::string bytes = ReadFile(UserHive());
  // A second root is used to produce a valid file with its own checksum for the value 6. Both
  // files hold one four-byte number under the same names, hence the equal size, which alone cannot
  // give the change away.
  YRegSetStoreRoot(m_dir.File("other").c_str(), Machine().c_str());
  ASSERT_TRUE(YRegSaveValue(kKey, "Width", 0, 6));
  std::string changed = ReadFile(m_dir.File("other") + "/user.reg");
  ASSERT_EQ(changed.size(), bytes.size());
  YRegSetStoreRoot(User().c_str(), Machine().c_str());
  WriteRaw(UserHive(), changed);
  EXPECT_EQ(Load(kKey, "Width", YREG_SKIPMACHINE), 6u);

  // And a write of this process is seen at once.
  ASSERT_TRUE(YRegSaveValue(kKey, "Width", 0, 7));
  EXPECT_EQ(Load(kKey, "Width", YREG_SKIPMACHINE), 7u);
}
