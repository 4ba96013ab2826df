/*
 * Exercises the per-thread trace of calls and data, largely by dumping it to a file and comparing
 * the text line by line. A thread has to register first and then enter a context; traced words and
 * pushed calls then land in that context, and thread and context refer to each other while bound.
 * The fixture does this set-up and its reverse for the tests that need live tracing. The plain
 * tests do the steps by hand, so that they can leave some out or take them in the wrong order.
 */
#include "Os/OsCall.h"
#include "Os/Tls.h"

#include "OsTestSupport.h"
#include "YErr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads in binary so that the CR survives. After the loop, at stands just behind the last CR LF:
// for "a", CR LF, "b" it is 3 against a size of 4, and the check fails. An unreadable dump gives
// no lines, so callers that index test the size first.
std::vector<std::string> DumpLines(const std::string& path) {
  OsCallDump(path.c_str());
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  EXPECT_EQ(at, text.size()) << "every line ends with CR LF";
  return lines;
}

// Bitwise CRC-32, written without tables so that it is an independent check. Words go in low byte
// first: 0x12345678 feeds 78, 56, 34, 12. No words at all give ~0xFFFFFFFF, which is 0.
uint32_t ReferenceCrc(const std::vector<uint32_t>& words) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) {
      crc ^= (w >> (8 * i)) & 0xFF;
      for (int k = 0; k < 8; ++k)
        crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
  return ~crc;
}

// A registered thread bound to a fresh context with tracing on.
class BoundContext : public testing::Test {
protected:
  // Registration must precede entering, because entering on an unregistered thread binds nothing.
  // The non-null result of the last call proves that the thread has its record.
  void SetUp() override {
    OsCallRegisterThread("Engine");
    m_context = OsCallCreateContextData("Context: interactive = 1, idleTime = 0");
    OsCallEnterContext(m_context);
    ASSERT_NE(OsCallSetThreadTrace(1), nullptr);
  }
  // Reverse order of SetUp: the context is left while the thread still has a record, and destroyed
  // once unbound.
  void TearDown() override {
    OsCallLeaveContext(m_context);
    OsCallDestroyContextData(m_context);
    OsCallUnregisterThread();
  }
  OsCallContextData* m_context = nullptr;
  TempDir            m_dir;
};

}  // namespace

TEST(OsCall, RegistrationAllocatesAFreshIndexEachTime) {
  OsCallRegisterThread("first");
  OsCallUnregisterThread();
  // Used here as a lookup: it returns the calling thread's record, or null once the thread has
  // unregistered.
  EXPECT_EQ(OsCallSetThreadTrace(0), nullptr);
  // The freed index now belongs to someone else; a new registration must not reuse it.
  uint32_t taken = OsTlsAlloc();
  int      marker = 5;
  OsTlsSetValue(taken, &marker);
  OsCallRegisterThread("second");
  OsCallThreadData* record = OsCallSetThreadTrace(0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(OsTlsGetValue(taken), &marker);
  EXPECT_EQ(std::string(record->m_name).rfind("second [", 0), 0u);
  std::atomic<bool> otherSeen{false};
  std::thread other([&] {
    // Registers and leaves while the main thread stays registered, so this exit must not tear down
    // what the main thread's record needs.
    OsCallRegisterThread("other");
    otherSeen = OsCallSetThreadTrace(0) != nullptr;
    OsCallUnregisterThread();
  });
  other.join();
  EXPECT_TRUE(otherSeen);
  EXPECT_EQ(OsCallSetThreadTrace(0), record);   // still registered after the other left
  OsCallUnregisterThread();
  OsTlsFree(taken);
}

TEST(OsCall, BindingOnAnUnregisteredThreadDoesNothing) {
  // Lets a failed assertion return and be counted, so the zero reports below show that these calls
  // are ignored without complaint.
  AssertionsReturn capture;
  OsCallContextData* context = OsCallCreateContextData("ctx");
  OsCallEnterContext(context);
  EXPECT_EQ(context->m_threadData, nullptr);
  OsCallLeaveContext(context);
  OsCallEnterContext(nullptr);
  OsCallBeginTurn();
  OsCallTraceData(1);
  EXPECT_EQ(OsCallGetTurnChecksum(), 0u);
  EXPECT_FALSE(OsCallPushCall(0x1000, 0x2000));
  EXPECT_EQ(capture.Reports().size(), 0u);
  OsCallDestroyContextData(context);
  OsCallDestroyContextData(nullptr);
}

TEST(OsCall, MisusedBindingAssertsAndProceeds) {
  AssertionsReturn capture;
  OsCallRegisterThread("t");
  OsCallContextData* a = OsCallCreateContextData("a");
  OsCallContextData* b = OsCallCreateContextData("b");
  OsCallEnterContext(a);
  EXPECT_EQ(a->m_threadData, OsCallSetThreadTrace(0));
  OsCallEnterContext(b);   // the thread is already bound
  EXPECT_EQ(capture.Count(YERR_ASSERTION), 1u);
  EXPECT_EQ(capture.Reports()[0].text, "threadData->m_contextData == 0");
  // Reports the mismatch and then still clears both sides: a, which was passed in, and b, which
  // the thread was really bound to.
  OsCallLeaveContext(a);   // bound to b now
  EXPECT_EQ(capture.Count(YERR_ASSERTION), 2u);
  EXPECT_EQ(capture.Reports()[1].text, "threadData->m_contextData == contextData");
  EXPECT_EQ(a->m_threadData, nullptr);
  EXPECT_EQ(b->m_threadData, nullptr);
  OsCallDestroyContextData(a);
  OsCallDestroyContextData(b);
  OsCallUnregisterThread();
}

TEST_F(BoundContext, TurnChecksumIsTheCrcOfTheTracedWords) {
  OsCallBeginTurn();
  std::vector<uint32_t> words = {0x12345678, 0, 0xFFFFFFFF, 0x3F800000};
  for (uint32_t w : words)
    OsCallTraceData(w);
  EXPECT_EQ(OsCallGetTurnChecksum(), ReferenceCrc(words));
  OsCallBeginTurn();
  EXPECT_EQ(OsCallGetTurnChecksum(), 0u);   // reset to all ones, finished as 0
  // The fixture does not set this switch, so the test has to turn it back on itself for the tests
  // that follow.
  OsCallSetTraceEnabled(0);
  OsCallTraceData(1);
  EXPECT_EQ(OsCallGetTurnChecksum(), 0u);
  OsCallSetTraceEnabled(1);
}

TEST_F(BoundContext, DumpKeepsTheNewest256WithTurnMarks) {
  // 300 words into 256 places lose the first 44, so the oldest left is 44 (0x2c) and the newest
  // 299 (0x12b). The mark of turn 1, begun at word 0, goes with them; turns 2 and 3 began at words
  // 100 (0x64) and 200 (0xc8).
  for (uint32_t i = 0; i < 300; ++i) {
    if (i % 100 == 0)
      OsCallBeginTurn();
    OsCallTraceData(i);
  }
  std::vector<std::string> lines = DumpLines(m_dir.File("calldump.log"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind(";Call Trace Log ", 0), 0u);
  EXPECT_EQ(lines[1], "; Context: Context: interactive = 1, idleTime = 0");
  std::vector<std::string> data, marks;
  // Starts behind the two heading lines. A mark is joined with the line after it, so its position
  // is checked along with its number.
  for (size_t i = 2; i < lines.size(); ++i) {
    if (lines[i].rfind(";data = ", 0) == 0)
      data.push_back(lines[i]);
    else if (lines[i].rfind(";[TURN", 0) == 0)
      marks.push_back(lines[i] + " before " + lines[i + 1]);
  }
  ASSERT_EQ(data.size(), 256u);
  EXPECT_EQ(data.front(), ";data = 0x0000002c = 0.000000");
  EXPECT_EQ(data.back(), ";data = 0x0000012b = 0.000000");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0], ";[TURN 00002] before ;data = 0x00000064 = 0.000000");
  EXPECT_EQ(marks[1], ";[TURN 00003] before ;data = 0x000000c8 = 0.000000");
  EXPECT_EQ(lines.back(), "");
}

TEST_F(BoundContext, EndingTurnsDropsTheirData) {
  OsCallBeginTurn();
  for (uint32_t i = 0; i < 5; ++i)
    OsCallTraceData(i);
  OsCallBeginTurn();
  OsCallTraceData(0x3F800000);   // 1.0f
  // Data is dropped one turn late: the first end leaves the oldest index at 0, the second moves it
  // to 5, where the second turn's single word lies.
  OsCallEndTurn();
  EXPECT_EQ(m_context->m_dataOldest, 0u);
  OsCallEndTurn();
  EXPECT_EQ(m_context->m_dataOldest, 5u);
  std::vector<std::string> lines = DumpLines(m_dir.File("drop.log"));
  // Two heading lines, the one remaining word and the closing empty line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], ";data = 0x3f800000 = 1.000000");
  AssertionsReturn capture;
  OsCallEndTurn();   // more turns completed than begun
  EXPECT_EQ(capture.Count(YERR_ASSERTION), 1u);
}

TEST_F(BoundContext, CallStackHolds512AndRecordsCalls) {
  for (uint32_t i = 0; i < OSCALL_STACKDEPTH; ++i)
    ASSERT_TRUE(OsCallPushCall(0x400000 + i, 0x500000 + i)) << i;
  EXPECT_FALSE(OsCallPushCall(0x999999, 0x888888));   // the 513th is not recorded
  // Runs from 511 down to 0; comparing before the decrement keeps the unsigned index from wrapping
  // inside the body. Pops return the second argument of each push, newest first.
  for (uint32_t i = OSCALL_STACKDEPTH; i-- > 0;)
    ASSERT_EQ(OsCallPopCall(), 0x500000u + i);
  EXPECT_EQ(OsCallPopCall(), 0u);

  // Both calls are popped again before the dump, yet they still appear in it: the log keeps the
  // first argument of a push, indented by depth.
  OsCallPushCall(0x7ffff7a01234, 0x1);
  OsCallPushCall(0x401000, 0x2);
  OsCallTraceData(7);
  OsCallPopCall();
  OsCallPopCall();
  std::vector<std::string> lines = DumpLines(m_dir.File("calls.log"));
  ASSERT_GE(lines.size(), 5u);
  // Counting from the end passes over whatever the 512 earlier pushes left in the log.
  size_t n = lines.size();
  EXPECT_EQ(lines[n - 4], "00007ffff7a01234");
  EXPECT_EQ(lines[n - 3], " 0000000000401000");
  EXPECT_EQ(lines[n - 2], "  ;data = 0x00000007 = 0.000000");
}

TEST_F(BoundContext, ContextOfAnotherThreadIsSkipped) {
  // Handshake: 1 means the worker is bound to its context, 2 that the dump is finished. Without
  // the wait the worker could unregister before the dump saw it.
  std::atomic<int> stage{0};
  std::thread other([&] {
    OsCallRegisterThread("Worker");
    OsCallContextData* context = OsCallCreateContextData("theirs");
    OsCallEnterContext(context);
    stage = 1;
    while (stage != 2)
      std::this_thread::yield();
    OsCallLeaveContext(context);
    OsCallDestroyContextData(context);
    OsCallUnregisterThread();
  });
  while (stage != 1)
    std::this_thread::yield();
  std::vector<std::string> lines = DumpLines(m_dir.File("threads.log"));
  stage = 2;
  other.join();
  bool skipped = false;
  for (const std::string& line : lines)
    skipped |= line.rfind(";Couldn't dump thread: Worker [", 0) == 0;
  EXPECT_TRUE(skipped);
}
