/*
 * Checks directory listing, removal of a tree and the temporary directories made per process, all
 * on real paths under /tmp. Making a new temporary directory also sweeps earlier ones, so the
 * sweep test first lays out one store that must go and four that each differ from it in one
 * respect, makes a directory, then looks at which stores are left.
 */
#include "YDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace {

// lstat looks at the entry itself, so a dangling symbolic link still counts as existing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The pid of a child that has exited and been reaped: no process has it for now.
int EndedPid() {
  pid_t child = fork();
  if (child == 0)
    _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::string MakeStore(const std::string& name, bool old) {
  std::string path = "/tmp/" + name;
  mkdir(path.c_str(), 0700);
  mkdir((path + "/sub").c_str(), 0700);
  std::ofstream(path + "/sub/user.reg") << "x";
  // Setting the times comes last: creating sub afterwards would refresh the directory's
  // modification time. 1000 seconds after the epoch is far in the past.
  if (old) {
    utimbuf times{1000, 1000};
    utime(path.c_str(), &times);
  }
  return path;
}

TEST(YDir, ListsEntriesOfADirectory) {
  char dir[64];
  ASSERT_TRUE(YDirMakeProcessTemp("qordirtest", dir, sizeof dir));
  std::ofstream(std::string(dir) + "/a") << "1";
  YDIRREC* rec = YDirOpen(dir);
  ASSERT_NE(rec, nullptr);
  std::set<std::string> names;
  while (const char* name = YDirNext(rec))
    names.insert(name);
  YDirClose(rec);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "a"}));
  EXPECT_EQ(YDirOpen((std::string(dir) + "/a").c_str()), nullptr);
  EXPECT_TRUE(YDirRemoveTree(dir));
  EXPECT_FALSE(Exists(dir));
}

// Only idle directories of ended processes with the exact name form are swept.
TEST(YDir, ProcessTempSweepsWhatEndedProcessesLeft) {
  int         ended    = EndedPid();
  std::string pid      = std::to_string(ended);
  // The parent's pid stands for a process that is still running.
  std::string live     = std::to_string(getppid());
  std::string leftOld  = MakeStore("qorsweeptest." + pid + ".AbCdEf", true);
  std::string leftNew  = MakeStore("qorsweeptest." + pid + ".GhIjKl", false);
  std::string liveOld  = MakeStore("qorsweeptest." + live + ".MnOpQr", true);
  std::string oddName  = MakeStore("qorsweeptest." + pid + ".toolong7", true);
  std::string other    = MakeStore("qorsweeptestx." + pid + ".StUvWx", true);

  char dir[64];
  ASSERT_TRUE(YDirMakeProcessTemp("qorsweeptest", dir, sizeof dir));
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(std::string(dir).rfind("/tmp/qorsweeptest." + std::to_string(getpid()) + ".", 0), 0u);
  EXPECT_FALSE(Exists(leftOld));
  for (const std::string& kept : {leftNew, liveOld, oddName, other}) {
    EXPECT_TRUE(Exists(kept)) << kept;
    YDirRemoveTree(kept.c_str());
  }
  YDirRemoveTree(dir);
}

TEST(YDir, ProcessTempFailsWhenThePathDoesNotFit) {
  char dir[16];
  EXPECT_FALSE(YDirMakeProcessTemp("averyverylongprefix", dir, sizeof dir));
  EXPECT_EQ(dir[0], 0);
}

}  // namespace
