// Cases for the test runner's own test (TestEachTest.cpp): each ends in one way, and two show that
// every case has a settings store of its own, holding what the program saved before main.
#include "YReg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// As some libraries do before main runs: the program's store exists before the cases are forked.
const int s_savedBeforeMain = YRegSaveValue("EachCases", "parent", 0, 1);

// A case that finds the other's value, or cannot save its own, shares a store with it.
void SaveOnce() {
  YRegDestroy();   // read what the file holds, not what this process read before
  uint32_t value = 0;
  EXPECT_EQ(s_savedBeforeMain, 1);
  EXPECT_TRUE(YRegLoadValue("EachCases", "parent", 0, &value) && value == 1) << "the program's own value";
  EXPECT_FALSE(YRegLoadValue("EachCases", "written", 0, &value)) << "value " << value;
  EXPECT_TRUE(YRegSaveValue("EachCases", "written", 0, 7));
}

}  // namespace

TEST(EachCases, Passes) {}
TEST(EachCases, Fails) { FAIL() << "the failure's own text"; }
TEST(EachCases, Skips) { GTEST_SKIP(); }
TEST(EachCases, Aborts) { abort(); }
TEST(EachCases, Hangs) { sleep(60); }
TEST(EachCases, SavesASetting) { SaveOnce(); }
TEST(EachCases, SavesTheSameSettingAgain) { SaveOnce(); }
TEST(EachCases, DISABLED_NeverRuns) { FAIL(); }
