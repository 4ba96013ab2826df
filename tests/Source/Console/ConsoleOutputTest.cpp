// The console output sink: every line reaches the tap once, from any thread, and the tee copies
// lines to stderr only when switched on.
#include "Console/ConsoleClient.h"
#include "Console/ConsoleOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ConsoleOutput, LinesFromManyThreadsReachTheTapWhole) {
  struct Seen {
    std::set<std::string> lines;
    size_t                count = 0;
  } seen;
  ConsoleOutputSetTap(
      [](const char* text, uint32_t, void* param) {
        Seen* s = static_cast<Seen*>(param);   // the tap runs under the sink's lock
        s->lines.insert(text);
        ++s->count;
      },
      &seen);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i)
        ConsolePrintf("thread %d line %d", CONSOLE_COLOR_DEFAULT, t, i);
    });
  for (std::thread& t : threads)
    t.join();
  ConsoleOutputSetTap(nullptr, nullptr);
  EXPECT_EQ(seen.count, 2000u);
  EXPECT_EQ(seen.lines.size(), 2000u);
  EXPECT_TRUE(seen.lines.count("thread 3 line 499"));
}

TEST(ConsoleOutput, TheTeeWritesToStderrOnlyWhenOn) {
  ConsoleOutputSetTee(0);
  testing::internal::CaptureStderr();
  ConsoleWrite("quiet line", CONSOLE_COLOR_DEFAULT);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ConsoleOutputSetTee(1);
  testing::internal::CaptureStderr();
  ConsoleWrite("loud line", CONSOLE_COLOR_ERROR);
  ConsoleWrite("", CONSOLE_COLOR_ERROR);
  ConsoleWrite("ends already\n", CONSOLE_COLOR_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud line\nends already\n");
  ConsoleOutputSetTee(0);
}

}  // namespace
