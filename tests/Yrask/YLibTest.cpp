/*
 * Checks that the library is already up when a test runs, and that a helper program started with a
 * status code prints ok and exits with that code.
 */
#include "TestSupport.h"
#include "YLib.h"
#include "YMem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ChildResult {
  int         status;
  std::string output;
};

ChildResult RunHelper(const std::string& args) {
  std::string cmd = TestHelperPath("static_alloc") + " " + args;
  ChildResult r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p)
    return r;
  char buf[256];
  while (fgets(buf, sizeof buf, p))
    r.output += buf;
  int status = pclose(p);
  // A child ended by a signal yields -1, like a failed popen, and so matches no expected code.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

TEST(YLib, StartedBeforeTests) {
  EXPECT_TRUE(YLibIsInitialized());
  void* p = YMEMALLOC(16);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(YMEMFREE(p));
}

TEST(YLib, StaticConstructorAllocatesAndExitStatusIsMainsResult) {
  for (int code : {0, 3, 42}) {
    ChildResult r = RunHelper(std::to_string(code));
    EXPECT_EQ(r.status, code);
    EXPECT_EQ(r.output, "ok\n");
  }
}
