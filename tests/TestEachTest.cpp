// The runner of one process per case (QOR_TEST_EACH), run on a program whose cases pass, fail,
// skip, abort, hang and write settings.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct CasesRun {
  std::string output;
  int         status = -1;
};

CasesRun RunCases(const std::string& arguments) {
  // The limit of 2 seconds ends the case that sleeps for 60. Standard error is merged so that one
  // pipe carries everything.
  std::string command = "env QOR_TEST_EACH=2 QOR_TEST_TIMEOUT=2 QOR_SETTINGS_DIR=private " +
                        TestHelperPath("each_cases") + " " + arguments + " 2>&1";
  CasesRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    run.output.append(buffer, n);
  int status = pclose(pipe);
  // -1 stands for a run that did not exit normally, and also for one that could not be started.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

TEST(TestEach, EveryOutcomeIsReportedAndAnyFailureFailsTheRun) {
  CasesRun run = RunCases("");
  // Each piece is searched for on its own, since cases running two at a time may finish in any
  // order. The three passes are Passes and the two that save a setting. The disabled case is not
  // counted among the 7.
  const char* expected[] = {
      "passed  EachCases.Passes (",
      "FAILED  EachCases.Fails (status 1,",
      "the failure's own text",
      "skipped EachCases.Skips (",
      "FAILED  EachCases.Aborts (signal 6,",
      "FAILED  EachCases.Hangs (timed out,",
      "passed  EachCases.SavesASetting (",
      "passed  EachCases.SavesTheSameSettingAgain (",
      "7 cases: 3 passed, 1 skipped, 3 failed",
      "  failed: EachCases.Hangs",
  };
  for (const char* line : expected)
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  EXPECT_EQ(run.output.find("NeverRuns"), std::string::npos);
  EXPECT_EQ(run.status, 1);
}

TEST(TestEach, TheFilterChoosesTheCases) {
  // P* takes Passes, and S* takes Skips and both Saves cases, which the part after the dash
  // removes again: two remain.
  CasesRun run = RunCases("--gtest_filter=EachCases.P*:EachCases.S*-EachCases.Saves*");
  EXPECT_NE(run.output.find("2 cases: 1 passed, 1 skipped, 0 failed"), std::string::npos) << run.output;
  EXPECT_EQ(run.status, 0);
}
