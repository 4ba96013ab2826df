// Crash writer: header, dump sections, memory dumps, minidump, stack capture and descriptions.
#include "YCrash.h"

#include "TestSupport.h"
#include "YErr.h"
#include "YMem.h"
#include "YStr.h"
#include "tools/minidump-reader/QorMiniDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Line writer into a vector of lines.
void CollectLine(void* destination, const char* format, ...) {
  // Lines longer than YCRASH_LINE_CHARS are cut by vsnprintf, and the extra character is room for
  // the terminator. One call makes one entry, so the tests can count calls by counting lines.
  char line[YCRASH_LINE_CHARS + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  static_cast<std::vector<std::string>*>(destination)->push_back(line);
}

using Lines = std::vector<std::string>;

bool Has(const Lines& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos)
      return true;
  return false;
}

// A `from` above zero lets a caller pass over an earlier match, such as the opening rule of a log.
// The result is an index into the whole list, not relative to `from`, and -1 means no match.
int IndexOf(const Lines& lines, const std::string& text, int from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos)
      return static_cast<int>(i);
  return -1;
}

// Lines of one section: after its heading (title, short rule, empty line) up to the next heading
// or the closing rule.
Lines Section(const Lines& lines, const std::string& title) {
  Lines out;
  int at = IndexOf(lines, "    " + title);
  if (at < 0)
    return out;
  // A title that isn't found gives an empty result, so callers check the size before they index
  // into it. The step of 3 passes the title, its short rule and the empty line.
  for (size_t i = at + 3; i < lines.size(); ++i) {
    // A rule of 40 dashes opens the next heading and one of 78 closes the log. Only the first kind
    // is preceded by an empty line that belongs to the heading, hence the length check below.
    if (lines[i] == std::string(40, '-') || lines[i] == std::string(78, '-')) {
      if (!out.empty() && out.back().empty() && lines[i].size() == 40)
        out.pop_back();   // the empty line that opens the next heading
      break;
    }
    out.push_back(lines[i]);
  }
  // Trailing empty lines are dropped so that a section can be compared as a whole with an expected
  // list.
  while (!out.empty() && out.back().empty())
    out.pop_back();
  return out;
}

std::string ProgramPath() {
  char path[4096];
  // readlink adds no terminator, so the string is built from the returned length. A failed call
  // returns -1 and gives an empty path.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return std::string(path, n > 0 ? n : 0);
}

// ---- header --------------------------------------------------------------------------------------
struct TimeRow {
  YCRASHTIME  time;
  const char* expected;
};

// The rows cover the edges of the 12-hour clock: hour 0 prints as 12 AM, hour 12 as 12 PM, and
// hour 13 as a space-padded 1 PM. Days are padded with a space and milliseconds with zeros, so 7
// becomes .007.
const TimeRow s_timeRows[] = {
  {{2024, 1, 2, 12, 5, 6, 7},     "Time:     Jan  2, 2024 12:05:06.007 PM"},
  {{2023, 12, 31, 0, 0, 0, 0},    "Time:     Dec 31, 2023 12:00:00.000 AM"},
  {{2024, 7, 14, 13, 59, 59, 999}, "Time:     Jul 14, 2024  1:59:59.999 PM"},
  {{2024, 3, 9, 11, 30, 1, 250},  "Time:     Mar  9, 2024 11:30:01.250 AM"},
};

TEST(YCrashHeader, TimeLines) {
  for (const TimeRow& row : s_timeRows) {
    Lines lines;
    // Only the time is asked for, so the title passed here must not show up. That leaves three
    // lines: opening rule, time, closing rule.
    YCrashWriteHeader(YCRASH_HEADER_TIME, CollectLine, &lines, "ignored", &row.time);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(78, '='));
    EXPECT_EQ(lines[1], row.expected);
    EXPECT_EQ(lines[2], std::string(78, '-'));
  }
}

TEST(YCrashHeader, AllLinesInOrder) {
  YCRASHTIME t = {2024, 1, 2, 0, 1, 2, 3};
  // Flags of 0 and 1 must both give the complete header of eight lines.
  for (uint32_t flags : {0u, 1u}) {
    Lines lines;
    YCrashWriteHeader(flags, CollectLine, &lines, "My Title", &t);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], std::string(78, '='));
    EXPECT_EQ(lines[1], "My Title");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Exe:      " + ProgramPath());
    EXPECT_EQ(lines[4], "Time:     Jan  2, 2024 12:01:02.003 AM");
    // rfind with position 0 can match only at the start, so this is a prefix test. User and
    // computer names differ between machines. The prefix is ten characters long, so a size above
    // 10 proves that a name follows it.
    EXPECT_EQ(lines[5].rfind("User:     ", 0), 0u);
    EXPECT_GT(lines[5].size(), 10u);
    EXPECT_EQ(lines[6].rfind("Computer: ", 0), 0u);
    EXPECT_EQ(lines[7], std::string(78, '-'));
  }
  // An empty title prints no title line, even when asked for.
  Lines lines;
  YCrashWriteHeader(YCRASH_HEADER_TITLE | YCRASH_HEADER_EXE, CollectLine, &lines, "", &t);
  EXPECT_EQ(lines, (Lines{std::string(78, '='), "Exe:      " + ProgramPath(), std::string(78, '-')}));
}

TEST(YCrashHeader, UnknownUser) {
  // The values are copied into strings because the pointers from getenv need not stay valid once
  // the variables are removed.
  std::string user = getenv("USER") ? getenv("USER") : "";
  std::string logname = getenv("LOGNAME") ? getenv("LOGNAME") : "";
  unsetenv("USER");
  unsetenv("LOGNAME");
  Lines lines;
  YCrashWriteHeader(YCRASH_HEADER_USER, CollectLine, &lines, nullptr, nullptr);
  // The environment is put back before the checks, since a failing ASSERT returns from the test at
  // once and would leave later tests without these variables.
  if (!user.empty())
    setenv("USER", user.c_str(), 1);
  if (!logname.empty())
    setenv("LOGNAME", logname.c_str(), 1);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "User:     <unknown>");
}

// ---- dump sections ---------------------------------------------------------------------------------
TEST(YCrashDump, ContextPrintsRegistersAndCode) {
  ucontext_t context;
  // getcontext fills in the registers of this thread, so RIP and RSP point at real code and a real
  // stack that the writer can read.
  getcontext(&context);
  Lines lines;
  YCrashWriteDump(0, CollectLine, &lines, 0, &context);
  EXPECT_EQ(lines.front(), std::string(78, '-'));
  Lines regs = Section(lines, "x86-64 Registers");
  ASSERT_GE(regs.size(), 5u);
  char rip[64];
  // The expected value comes from the saved context. A writer that printed its own live registers
  // would show another RIP and fail here.
  snprintf(rip, sizeof rip, "RIP=%016llX", static_cast<unsigned long long>(context.uc_mcontext.gregs[REG_RIP]));
  EXPECT_EQ(regs[1].rfind("RDI=", 0), 0u);
  EXPECT_NE(regs[1].find(rip), std::string::npos) << regs[1];
  EXPECT_EQ(regs[4].rfind("CS =", 0), 0u) << regs[4];
  Lines memory = Section(lines, "Memory Dump");
  char code[96];
  snprintf(code, sizeof code, "Code: 16 bytes starting at (RIP = %016llX)",
           static_cast<unsigned long long>(context.uc_mcontext.gregs[REG_RIP]));
  EXPECT_TRUE(Has(memory, code));
  EXPECT_TRUE(Has(memory, "Stack: 1024 bytes starting at (RSP = "));
  EXPECT_TRUE(Has(lines, "Stack Trace (Manual)"));
  EXPECT_TRUE(Has(lines, "Stack Trace (Using DBGHELP.DLL)"));
  EXPECT_TRUE(Has(lines, "Loaded Modules"));
}

// Titles of the log's sections, in order: a line between two short rules. (The stack's memory
// dump shows whatever text earlier code left there, so the structure is what tells.)
Lines Headings(const Lines& lines) {
  Lines out;
  // Starting at 1 and testing i + 1 keeps both neighbours inside the list. Written this way, the
  // condition also holds up for an empty list, where size() - 1 would wrap to a huge number.
  for (size_t i = 1; i + 1 < lines.size(); ++i)
    if (lines[i - 1] == std::string(40, '-') && lines[i + 1] == std::string(40, '-') &&
        lines[i].rfind("    ", 0) == 0)
      out.push_back(lines[i].substr(4));
  return out;
}

TEST(YCrashDump, CallingThreadPrintsNeitherRegistersNorCode) {
  Lines lines;
  // A null context means the calling thread. Flags of 0 still select the remaining sections, each
  // of which must appear exactly once.
  YCrashWriteDump(0, CollectLine, &lines, 0, nullptr);
  Lines headings = Headings(lines);
  EXPECT_EQ(std::count(headings.begin(), headings.end(), "x86-64 Registers"), 0);
  for (const char* title : {"Stack Trace (Manual)", "Stack Trace (Using DBGHELP.DLL)", "Loaded Modules", "Memory Dump"})
    EXPECT_EQ(std::count(headings.begin(), headings.end(), title), 1) << title;
  // The memory dump opens with the stack: no code block before it.
  Lines memory = Section(lines, "Memory Dump");
  ASSERT_FALSE(memory.empty());
  EXPECT_EQ(memory[0].rfind("Stack: 1024 bytes starting at (RSP = ", 0), 0u) << memory[0];
  for (const std::string& line : memory)
    EXPECT_NE(line.rfind("Code: ", 0), 0u) << line;
  EXPECT_EQ(lines.back(), std::string(78, '-'));
}

// The manual trace starts at the caller of the writer and follows the frame-pointer chain.
__attribute__((noinline)) void DumpFromHere(Lines* lines, int skip, uintptr_t* returnAddress) {
  *returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  YCrashWriteDump(YCRASH_DUMP_MANUAL | YCRASH_DUMP_UNWIND, CollectLine, lines, skip, nullptr);
  // The empty statement keeps the writer from being the last thing called. Otherwise the compiler
  // could turn that call into a jump, and this function's frame would be missing from the trace.
  asm volatile("" ::: "memory");
}

TEST(YCrashDump, TracesStartAtTheCallerAndSkip) {
  Lines lines, skipped;
  uintptr_t ret = 0, retSkipped = 0;
  // The two calls stand at different places and so have different return addresses, which is why
  // each one records its own.
  DumpFromHere(&lines, 0, &ret);
  DumpFromHere(&skipped, 1, &retSkipped);
  Lines manual = Section(lines, "Stack Trace (Manual)");
  Lines manualSkipped = Section(skipped, "Stack Trace (Manual)");
  ASSERT_GE(manual.size(), 4u);
  EXPECT_EQ(manual[0], "Address          Frame            Logical addr      Module");
  // Line 2 (first frame) is inside DumpFromHere; the next one is our return address.
  char expected[32], expectedSkipped[32];
  // The space after the sixteen digits makes the match cover the whole address column.
  snprintf(expected, sizeof expected, "%016llX ", static_cast<unsigned long long>(ret));
  snprintf(expectedSkipped, sizeof expectedSkipped, "%016llX ", static_cast<unsigned long long>(retSkipped));
  // With one frame skipped, the return address moves up from index 3 to index 2, because the frame
  // of DumpFromHere is gone.
  EXPECT_EQ(manual[3].rfind(expected, 0), 0u) << manual[3];
  EXPECT_EQ(manualSkipped[2].rfind(expectedSkipped, 0), 0u) << manualSkipped[2];
  // The first frame lies in DumpFromHere, which is part of the test program, so its line has to
  // name this executable as the module.
  EXPECT_NE(manual[2].find(" 0001:"), std::string::npos);
  EXPECT_NE(manual[2].find(ProgramPath()), std::string::npos);

  Lines unwind = Section(lines, "Stack Trace (Using DBGHELP.DLL)");
  Lines unwindSkipped = Section(skipped, "Stack Trace (Using DBGHELP.DLL)");
  ASSERT_GE(unwind.size(), 2u);
  // This section has no column titles in front of its frames. The return address is therefore at
  // index 1, or at index 0 when one frame is skipped.
  EXPECT_EQ(unwind[1].rfind(expected, 0), 0u) << unwind[1];
  EXPECT_EQ(unwindSkipped[0].rfind(expectedSkipped, 0), 0u) << unwindSkipped[0];
  EXPECT_TRUE(Has(unwind, " libc.so.6 ")) << "the trace reaches the runtime's start";
}

TEST(YCrashDump, WithoutUnwinderTheOtherSectionsStay) {
  // A null unwinder stands in for a library that can't be loaded. It stays in force until the
  // restore call, which comes before the checks so that a failure can't carry it into later tests.
  YCrashSetUnwinder(nullptr);
  Lines lines;
  YCrashWriteDump(YCRASH_DUMP_UNWIND | YCRASH_DUMP_MANUAL | YCRASH_DUMP_STACK, CollectLine, &lines, 0, nullptr);
  YCrashRestoreUnwinder();
  // The whole section is compared: the error line must be its only content, with no frames after
  // it.
  EXPECT_EQ(Section(lines, "Stack Trace (Using DBGHELP.DLL)"),
            (Lines{"****  Couldn't load DBGHELP.DLL, error: 2"}));
  EXPECT_GE(Section(lines, "Stack Trace (Manual)").size(), 3u);
  EXPECT_TRUE(Has(lines, "Stack: 1024 bytes"));
}

TEST(YCrashDump, FailureLinesOnlyWithTheirFlag) {
  Lines plain, failures;
  // The two dumps differ only in the failures flag, so a line that begins with the stars can be
  // traced back to that flag.
  YCrashWriteDump(YCRASH_DUMP_UNWIND, CollectLine, &plain, 0, nullptr);
  YCrashWriteDump(YCRASH_DUMP_UNWIND | YCRASH_DUMP_FAILURES, CollectLine, &failures, 0, nullptr);
  EXPECT_FALSE(Has(plain, "**** "));
  EXPECT_TRUE(Has(failures, "**** SymGetLineFromAddr() failed, error: "));
}

TEST(YCrashDump, ModulesSortedWithSymbols) {
  Lines lines;
  YCrashWriteDump(YCRASH_DUMP_SYMBOLS, CollectLine, &lines, 0, nullptr);
  Lines modules = Section(lines, "Loaded Modules");
  unsigned long long previous = 0;
  bool program = false, libc = false, malloc = false;
  for (const std::string& l : modules) {
    unsigned long long base = 0, end = 0;
    // Only the lines that give a module's address range convert both numbers. Symbol lines and
    // headings yield fewer and are passed over, so `previous` compares one module's base with that
    // of the module before it.
    if (sscanf(l.c_str(), "0x%16llX - 0x%16llX", &base, &end) == 2) {
      EXPECT_GE(base, previous) << l;
      EXPECT_GT(end, base) << l;
      previous = base;
      program |= l.find(ProgramPath()) != std::string::npos;
      libc |= l.find("libc.so.6") != std::string::npos;
    }
    // The colon before the name and the parenthesis after it keep longer names that merely contain
    // malloc from counting.
    malloc |= l.find(": malloc (") != std::string::npos;
  }
  EXPECT_TRUE(program);
  EXPECT_TRUE(libc);
  EXPECT_TRUE(malloc);
  EXPECT_TRUE(Has(modules, "    Dumping Symbols"));
}

// ---- memory dumps ------------------------------------------------------------------------------
ucontext_t ContextAt(uintptr_t sp) {
  ucontext_t context;
  // getcontext runs first so that the rest of the structure holds real values, then the two stack
  // registers are replaced. A frame pointer of zero leaves no chain to follow from the made-up
  // stack.
  getcontext(&context);
  context.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(sp);
  context.uc_mcontext.gregs[REG_RBP] = 0;
  return context;
}

TEST(YCrashDump, UnalignedStackStartsWithMarker) {
  alignas(16) static unsigned char buffer[2048];
  for (size_t i = 0; i < sizeof buffer; ++i)
    buffer[i] = static_cast<unsigned char>(i);
  for (size_t k : {1u, 5u, 15u}) {
    // The buffer is aligned to 16, so k is exactly the offset of the start within its row. Even
    // for k = 15 the dump ends at byte 32 + 15 + 1024 = 1071, inside the 2048 bytes.
    uintptr_t  start   = reinterpret_cast<uintptr_t>(buffer) + 32 + k;
    ucontext_t context = ContextAt(start);
    Lines lines;
    YCrashWriteDump(YCRASH_DUMP_STACK, CollectLine, &lines, 0, &context);
    int at = IndexOf(lines, "Stack: 1024 bytes");
    ASSERT_GE(at, 0);
    const std::string& mark = lines[at + 2];
    // A row has a 10-character address, then three columns per byte with one more space after
    // every four bytes, and its text part starts at column 62. For k = 5 that gives hex = 10 + 15
    // + 1 = 26 and chr = 62 + 5 = 67.
    size_t hex = 10 + 3 * k + k / 4, chr = 62 + k;
    EXPECT_EQ(mark.rfind("* = addr", 0), 0u) << mark;
    // The line ends at the star in the text part, with no blanks after it.
    EXPECT_EQ(mark.size(), chr + 1);
    // The label fills columns 0 to 7. From there on, two stars cover the hex digits of the first
    // byte, one covers its character, and every other column must be blank.
    for (size_t c = 8; c < mark.size(); ++c)
      EXPECT_EQ(mark[c], c == hex || c == hex + 1 || c == chr ? '*' : ' ') << "k " << k << " column " << c;
    char aligned[16];
    // Rows start at the address rounded down to a multiple of 16 and print just its low 32 bits as
    // eight digits.
    snprintf(aligned, sizeof aligned, "%08X: ", static_cast<unsigned>(start & ~uintptr_t(15)));
    EXPECT_EQ(lines[at + 3].rfind(aligned, 0), 0u) << lines[at + 3];
    // 1024 bytes from an unaligned start span 65 lines.
    EXPECT_EQ(lines[at + 3 + 65], "");
    EXPECT_NE(lines[at + 3 + 64].find(":"), std::string::npos);
  }
  // An aligned start has no marker line.
  ucontext_t context = ContextAt(reinterpret_cast<uintptr_t>(buffer) + 32);
  Lines lines;
  YCrashWriteDump(YCRASH_DUMP_STACK, CollectLine, &lines, 0, &context);
  int at = IndexOf(lines, "Stack: 1024 bytes");
  EXPECT_EQ(lines[at + 2].rfind("* = addr", 0), std::string::npos);
}

TEST(YCrashDump, HexLineLayout) {
  // The values sit on the borders of what is printable: space and '~' appear as themselves, while
  // 0, 0x7F, 0xFF and the small control values appear as dots.
  alignas(16) static unsigned char bytes[16] = {'A', 'b', 0, 0x7F, 0x20, '~', 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ucontext_t context = ContextAt(reinterpret_cast<uintptr_t>(bytes));
  // RIP points at plain data here. The code block is only read, never run, and its 16 bytes fill
  // exactly one row.
  context.uc_mcontext.gregs[REG_RIP] = reinterpret_cast<greg_t>(bytes);
  Lines lines;
  YCrashWriteDump(YCRASH_DUMP_CODE, CollectLine, &lines, 0, &context);
  int at = IndexOf(lines, "Code: 16 bytes");
  ASSERT_GE(at, 0);
  char expected[128];
  snprintf(expected, sizeof expected,
           "%08X: 41 62 00 7F  20 7E FF 01  02 03 04 05  06 07 08 09  Ab.. ~..........",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(bytes)));
  EXPECT_EQ(lines[at + 2], expected);
  EXPECT_EQ(lines[at + 3], "");
  EXPECT_EQ(lines[at + 4], "");
}

TEST(YCrashDump, UnreadableAddressEndsTheDump) {
  long   page = sysconf(_SC_PAGESIZE);
  char*  map  = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(map, MAP_FAILED);
  // The second page loses all access, so the readable part ends at an exact, known address.
  // Starting 64 bytes before it gives 64 / 16 = 4 good rows, and the fifth is the first that can't
  // be read.
  ASSERT_EQ(mprotect(map + page, page, PROT_NONE), 0);
  uintptr_t  start   = reinterpret_cast<uintptr_t>(map + page - 64);
  ucontext_t context = ContextAt(start);
  Lines lines;
  YCrashWriteDump(YCRASH_DUMP_STACK, CollectLine, &lines, 0, &context);
  int at = IndexOf(lines, "Stack: 1024 bytes");
  ASSERT_GE(at, 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(lines[at + 2 + i].find("<can't"), std::string::npos);
  char expected[64];
  snprintf(expected, sizeof expected, "%08X: <can't read from this address>",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(map + page)));
  // The rows start at at + 2, so the failing one is at at + 6. The empty line after it shows that
  // the dump stops there and doesn't repeat the message for the rest of the 1024 bytes.
  EXPECT_EQ(lines[at + 6], expected);
  EXPECT_EQ(lines[at + 7], "");
  munmap(map, 2 * page);

  // A stack pointer into nothing at all: the first line already says so.
  context = ContextAt(16);
  lines.clear();
  YCrashWriteDump(YCRASH_DUMP_STACK, CollectLine, &lines, 0, &context);
  at = IndexOf(lines, "Stack: 1024 bytes");
  // Address 16 is a multiple of 16, so no marker line comes in between and the message stands
  // where the first row would be.
  EXPECT_EQ(lines[at + 2], "00000010: <can't read from this address>");
}

TEST(YCrashMemory, ReadMemory) {
  int value = 42, copy = 0;
  EXPECT_TRUE(YCrashReadMemory(reinterpret_cast<uintptr_t>(&value), &copy, sizeof copy));
  EXPECT_EQ(copy, 42);
  // An unreadable address has to come back as false; the process must not fault.
  EXPECT_FALSE(YCrashReadMemory(16, &copy, sizeof copy));
  // The four bytes would start at 0x...FFFD and run past the top of the address space to end at 1.
  EXPECT_FALSE(YCrashReadMemory(~uintptr_t(0) - 2, &copy, sizeof copy));   // wraps
  // A read of zero bytes succeeds even at an address that can't be read.
  EXPECT_TRUE(YCrashReadMemory(16, &copy, 0));
}

TEST(YCrashDump, HeapLinesAfterOutOfMemory) {
#ifdef YRASK_MEM_SYSTEM
  GTEST_SKIP() << "the allocator is routed to malloc: no heaps to list";
#endif
  void* block = YMEMALLOC(100);   // at least one heap in use
  YMemSetOutOfMemory();           // stays set for the rest of this process
  Lines lines;
  // Only the manual trace is asked for. The heap list is expected because the out-of-memory mark
  // is set, and the block is freed only after the dump so that a heap is in use while it is
  // written.
  YCrashWriteDump(YCRASH_DUMP_MANUAL, CollectLine, &lines, 0, nullptr);
  YMEMFREE(block);
  // The search starts at 1 to pass the opening rule. The line after the next long rule is the
  // first of the heap list.
  int rule = IndexOf(lines, std::string(78, '-'), 1);
  ASSERT_GE(rule, 0);
  ASSERT_GT(lines.size(), static_cast<size_t>(rule + 1));
  int blocks = -1, bytes = -1, line = -1;
  char name[300];
  // The name is read up to the opening parenthesis, at most 299 characters to leave room for the
  // terminator in `name`. A result of 4 means both counts, the name and the line number were all
  // found.
  EXPECT_EQ(sscanf(lines[rule + 1].c_str(), "%5d %5d %299[^(](%d)", &blocks, &bytes, name, &line), 4)
      << lines[rule + 1];
  EXPECT_EQ(lines.back(), std::string(78, '-'));
}

// ---- minidump ------------------------------------------------------------------------------------
bool ReadDump(const std::string& path, QorMiniDump* dump, std::string* error) {
  // The dump is binary and may contain zero bytes, so its length is passed along with the data.
  std::string bytes = ReadFile(path);
  return QorReadMiniDump(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dump, error);
}

TEST(YCrashMiniDump, RoundTripThroughTheReader) {
  EXPECT_EQ(YCrashHasMiniDump(), 1);
  TempDir dir;
  std::string path = dir.File("a.dmp");
  // The null entry is left out of the file, but the others keep their positions: the reader finds
  // texts 0 and 2, not 0 and 1.
  const char* texts[3] = {"The Title", nullptr, "third"};
  ASSERT_NE(YCrashWriteMiniDump(path.c_str(), nullptr, 3, texts), 0);
  QorMiniDump dump;
  std::string error;
  ASSERT_TRUE(ReadDump(path, &dump, &error)) << error;
  // Without an exception record the signal is 0 and the thread is the calling one. Registers are
  // still stored, and the stack copy starts exactly at the stored RSP.
  EXPECT_EQ(dump.header.signal, 0u);
  EXPECT_EQ(dump.header.threadId, static_cast<uint32_t>(gettid()));
  EXPECT_EQ(dump.texts, (std::map<uint32_t, std::string>{{0, "The Title"}, {2, "third"}}));
  ASSERT_TRUE(dump.hasRegisters);
  EXPECT_EQ(dump.stackStart, dump.registers.rsp);
  EXPECT_GT(dump.stack.size(), 256u);
  EXPECT_LE(dump.stack.size(), YCRASH_DUMP_STACK_BYTES);
}

TEST(YCrashMiniDump, CrashRecordAndTextLimit) {
  TempDir dir;
  std::string path = dir.File("b.dmp");
  alignas(16) static unsigned char stack[256];
  // The fill pattern makes it possible to tell that the stored stack came from this array and not
  // from the real stack of the thread.
  memset(stack, 0xAB, sizeof stack);
  ucontext_t context = ContextAt(reinterpret_cast<uintptr_t>(stack));
  YCRASHEXCEPTION e = {};
  e.code = 0xC0000005;
  e.signal = 11;
  e.threadId = 1234;
  e.address = 0x401000;
  e.context = &context;
  // All twenty strings exist before the first pointer is taken. If the vector grew inside the
  // loop, the strings would move and the earlier c_str() pointers could dangle.
  std::vector<std::string> storage(20);
  const char* texts[20];
  for (int i = 0; i < 20; ++i)
    texts[i] = (storage[i] = "t" + std::to_string(i)).c_str();
  ASSERT_NE(YCrashWriteMiniDump(path.c_str(), &e, 20, texts), 0);
  QorMiniDump dump;
  std::string error;
  ASSERT_TRUE(ReadDump(path, &dump, &error)) << error;
  EXPECT_EQ(dump.header.code, 0xC0000005u);
  EXPECT_EQ(dump.header.signal, 11u);
  EXPECT_EQ(dump.header.faultAddress, 0x401000u);
  EXPECT_EQ(dump.header.threadId, 1234u);
  // Of the twenty texts the first sixteen are kept, so "t15" is the last one in the file.
  EXPECT_EQ(dump.texts.size(), 16u);
  EXPECT_EQ(dump.texts[15], "t15");
  EXPECT_EQ(dump.stackStart, reinterpret_cast<uintptr_t>(stack));
  // The copy may run on into readable memory behind the array, so its size is only bounded from
  // below. Bytes 0 and 255 are the two ends of the array.
  ASSERT_GE(dump.stack.size(), sizeof stack);
  EXPECT_EQ(dump.stack[0], 0xAB);
  EXPECT_EQ(dump.stack[255], 0xAB);
  // The folder doesn't exist, so the file can't be opened and the writer reports failure with 0.
  EXPECT_EQ(YCrashWriteMiniDump(dir.File("no/such/dir.dmp").c_str(), nullptr, 0, nullptr), 0);
}

TEST(YCrashMiniDump, ReaderRejectsDamagedFiles) {
  TempDir dir;
  std::string path = dir.File("c.dmp");
  const char* texts[1] = {"title"};
  ASSERT_NE(YCrashWriteMiniDump(path.c_str(), nullptr, 1, texts), 0);
  std::string good = ReadFile(path);
  QorMiniDump dump;
  std::string error;
  // Every cut of the file fails cleanly.
  for (size_t n = 0; n < good.size(); n += 97)
    EXPECT_FALSE(QorReadMiniDump(reinterpret_cast<const uint8_t*>(good.data()), n, &dump, &error)) << n;
  std::string bad = good;
  // One changed bit in the first byte of the header is enough for the reader to refuse the file.
  bad[0] ^= 1;
  EXPECT_FALSE(QorReadMiniDump(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &dump, &error));
  bad = good;
  bad[bad.size() - 1] = 'x';   // the title loses its terminator
  EXPECT_FALSE(QorReadMiniDump(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &dump, &error));
  bad = good;
  // The value is 16 below 2^32. A bounds check that added an offset of 16 or more to it in 32 bits
  // would wrap to a small number and let the stream through.
  uint32_t huge = 0xFFFFFFF0;   // size of the register stream
  memcpy(&bad[sizeof(YCRASHDUMPHEADER) + 4], &huge, 4);
  EXPECT_FALSE(QorReadMiniDump(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &dump, &error));
}

// ---- error log ------------------------------------------------------------------------------------
TEST(YCrashLog, ReportLogStartsWithHeaderAndEndsWithDump) {
  TempDir dir;
  // The override moves the log and the minidump into the temporary folder, whose contents the test
  // then reads.
  YErrSetProgramDirOverride(dir.Path().c_str());
  YErrSetLogTitle("Crash Test Title");
  ReportCapture capture(0);
  YErrReportError(0x85100001, "a.cpp", 3, "text", 1, 1);
  char path[260];
  ASSERT_TRUE(YErrGetLogPath(path, sizeof path));
  std::string log = ReadFile(path);
  // Title and folder are shared by the whole process, so both are reset as soon as the log's text
  // has been read into memory.
  YErrSetLogTitle("");
  YErrSetProgramDirOverride(nullptr);
  EXPECT_EQ(log.rfind(std::string(78, '=') + "\r\nCrash Test Title\r\n\r\nExe:      " + ProgramPath() + "\r\n", 0), 0u)
      << log.substr(0, 400);
  // Both positions are checked against npos before they are compared. npos is the largest value of
  // its type, so a missing dump would otherwise pass as coming after the message.
  size_t message = log.find("\r\n\r\nThis application has encountered a critical error:");
  size_t dump    = log.find("    Stack Trace (Manual)");
  EXPECT_NE(message, std::string::npos);
  EXPECT_NE(dump, std::string::npos);
  EXPECT_LT(message, dump);
  EXPECT_EQ(log.find("x86-64 Registers"), std::string::npos);
  // The minidump has the same name as the log with the last three characters exchanged, and its
  // text 0 is the log's title.
  std::string dmp = std::string(path).substr(0, strlen(path) - 3) + "dmp";
  QorMiniDump minidump;
  std::string error;
  ASSERT_TRUE(ReadDump(dmp, &minidump, &error)) << error;
  EXPECT_EQ(minidump.texts[0], "Crash Test Title");
}

// ---- stacks and symbols ----------------------------------------------------------------------------
__attribute__((noinline)) int CaptureHere(uintptr_t* addresses, int count, int skip, uintptr_t* ret) {
  *ret = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  // `count` goes in as the capacity of the array and comes back as the number of frames stored.
  YCrashCaptureStack(addresses, &count, skip);
  asm volatile("" ::: "memory");
  return count;
}

TEST(YCrashStack, CaptureSkipsAndLimits) {
  uintptr_t a[64], b[64], ret = 0, retSkipped = 0;
  int n = CaptureHere(a, 64, 0, &ret);
  int m = CaptureHere(b, 64, 1, &retSkipped);
  ASSERT_GE(n, 3);
  EXPECT_LE(n, YCRASH_CAPTURE_FRAMES);
  EXPECT_EQ(a[1], ret);
  EXPECT_EQ(b[0], retSkipped);
  // Both captures start from the same depth, so skipping one frame must leave exactly one fewer.
  EXPECT_EQ(m, n - 1);
  // A full array ends the capture early, and a capacity of 0 stores nothing.
  EXPECT_EQ(CaptureHere(a, 2, 0, &ret), 2);
  EXPECT_EQ(CaptureHere(a, 0, 0, &ret), 0);
}

TEST(YCrashStack, DescribeAddressesCachesInStringTable) {
  // The address lies four bytes into the function, so the description has to find the symbol that
  // starts before it and print the distance as +4.
  uintptr_t address = reinterpret_cast<uintptr_t>(&getpid) + 4;   // not interposed by the sanitizer
  uintptr_t unknown = 0x10;
  uintptr_t addresses[2] = {address, unknown};
  char texts[2][YCRASH_DESCRIBE_CHARS];
  YCrashDescribeAddresses(addresses, 2, texts);
  EXPECT_NE(strstr(texts[0], "libc.so.6 "), nullptr) << texts[0];
  EXPECT_NE(strstr(texts[0], "getpid"), nullptr) << texts[0];
  EXPECT_NE(strstr(texts[0], "+4 (0)"), nullptr) << texts[0];
  EXPECT_STREQ(texts[1], "<unknown module> <unknown symbol>+0 (0)");
  char key[32];
  // The key is the address as sixteen upper-case hex digits inside a fixed frame. It has to match
  // the writer's format exactly, or the look-ups below would miss the entry.
  snprintf(key, sizeof key, "<sym-%016llX>", static_cast<unsigned long long>(address));
  const char* cached;
  {
    YStrTableScope scope(key);
    cached = scope.Value();
    ASSERT_NE(cached, nullptr);
    EXPECT_STREQ(cached, texts[0]);
  }
  // A second look-up comes from the table, even when the entry was changed there.
  {
    YStrTableScope scope(key);
    // The replaced text could not come from a symbol search. Getting it back proves that the table
    // is asked first.
    scope.Add(key, "cached text");
  }
  YCrashDescribeAddresses(addresses, 1, texts);
  EXPECT_STREQ(texts[0], "cached text");
}

// The callback ignores its context pointer, so the count is kept in a global, which the test
// resets before the request.
int g_dumpCalls;
void CountHeap(void*, const YMEMDUMPHEAP*) { ++g_dumpCalls; }

TEST(YCrashDebug, Requests) {
  uintptr_t word = 77;
  // Request 1 clears the word it is given and returns 1.
  EXPECT_EQ(YDebugRequest(1, &word), 1);
  EXPECT_EQ(word, 0u);
  char buffer[32];
  // The cast passes the number as a full 64-bit value. Request 3 writes it into the buffer with a
  // comma between groups of three digits.
  YDebugRequest(3, uint64_t(1234567), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "1,234,567");
  YMEMDUMPREQUEST request = {1, CountHeap, nullptr};
  g_dumpCalls = 0;
  YDebugRequest(2, &request);
  EXPECT_EQ(g_dumpCalls, 0);
  // Numbers 0 and 5 name no request that is handled, and the answer is 0.
  EXPECT_EQ(YDebugRequest(0), 0);
  EXPECT_EQ(YDebugRequest(5), 0);
  EXPECT_EQ(YErrCheckDebugHelp(1), 1);
}

}  // namespace
