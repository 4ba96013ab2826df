// YCrash: the sections of an error log after the message (header, registers, stack traces,
// loaded modules, memory dumps), the minidump beside it, and stack capture and address
// descriptions for other modules. Everything here works in fixed buffers and never calls YMem,
// so that it runs inside a signal handler and with a broken allocator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ucontext.h>

// ---- header flags (0 or bit 0 set: all) --------------------------------------------------------
constexpr uint32_t YCRASH_HEADER_ALL      = 0x01;
constexpr uint32_t YCRASH_HEADER_TITLE    = 0x02;   // only when the title is not empty
constexpr uint32_t YCRASH_HEADER_EXE      = 0x04;
constexpr uint32_t YCRASH_HEADER_TIME     = 0x08;
constexpr uint32_t YCRASH_HEADER_COMPUTER = 0x10;
constexpr uint32_t YCRASH_HEADER_USER     = 0x20;

// ---- dump section flags (0 or bit 0 set: the defaults below) -----------------------------------
constexpr uint32_t YCRASH_DUMP_REGISTERS  = 0x00010000;   // only with a context
constexpr uint32_t YCRASH_DUMP_UNWIND     = 0x00020000;   // unwinder trace
constexpr uint32_t YCRASH_DUMP_PARAMS     = 0x00040000;   // four stack words per unwound frame
constexpr uint32_t YCRASH_DUMP_MANUAL     = 0x00080000;   // frame-pointer chain
constexpr uint32_t YCRASH_DUMP_CODE       = 0x00100000;   // only with a context
constexpr uint32_t YCRASH_DUMP_STACK      = 0x00200000;
constexpr uint32_t YCRASH_DUMP_MODULES    = 0x00400000;
constexpr uint32_t YCRASH_DUMP_SYMBOLS    = 0x00800000;   // implies YCRASH_DUMP_MODULES
constexpr uint32_t YCRASH_DUMP_FAILURES   = 0x80000000;   // per-frame lookup failures too
constexpr uint32_t YCRASH_DUMP_DEFAULT_CONTEXT = 0x007B0000;
constexpr uint32_t YCRASH_DUMP_DEFAULT_THREAD  = 0x006A0000;

constexpr int      YCRASH_MAX_FRAMES      = 100;          // traced frames of a dump
constexpr int      YCRASH_CAPTURE_FRAMES  = 32;           // YCrashCaptureStack
constexpr int      YCRASH_MAX_MODULES     = 256;
constexpr int      YCRASH_MAX_TEXTS       = 16;           // user text streams of a minidump
constexpr size_t   YCRASH_LINE_CHARS      = 2045;         // one formatted log line
constexpr size_t   YCRASH_DESCRIBE_CHARS  = 256;          // one address description

// ---- minidump file ------------------------------------------------------------------------------
// Little-endian: the header, then streams of (type, size, bytes) until the end of the file.
constexpr uint32_t YCRASH_DUMP_MAGIC      = 0x504D4451;   // "QDMP"
constexpr uint32_t YCRASH_DUMP_VERSION    = 1;
constexpr uint32_t YCRASH_STREAM_REGISTERS = 1;           // YCRASHDUMPREGS
constexpr uint32_t YCRASH_STREAM_STACK     = 2;           // uint64 start address, then the bytes
constexpr uint32_t YCRASH_STREAM_TEXT      = 0x1000;      // + index: text with its terminator
constexpr uint32_t YCRASH_DUMP_STACK_BYTES = 64 * 1024;   // at most, from the stack pointer up

#pragma pack(push, 1)
struct YCRASHDUMPHEADER {
  uint32_t magic;
  uint32_t version;
  uint32_t signal;          // 0 for a report without a crash
  uint32_t code;            // exception code, 0 without a crash
  uint64_t faultAddress;    // instruction address of the crash, 0 without one
  uint32_t threadId;        // the reporting thread
  uint32_t streams;
};
struct YCRASHDUMPSTREAM {
  uint32_t type;
  uint32_t size;            // bytes that follow
};
// General registers in this order, then RIP, EFLAGS and the packed CS/GS/FS/SS word.
struct YCRASHDUMPREGS {
  uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp;
  uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  uint64_t rip, eflags, csgsfs;
};
#pragma pack(pop)
static_assert(sizeof(YCRASHDUMPHEADER) == 32, "minidump header layout");
static_assert(sizeof(YCRASHDUMPREGS) == 19 * 8, "minidump register layout");

// ---- types ----------------------------------------------------------------------------------------
// Writes one line: formats into YCRASH_LINE_CHARS and adds CR LF. YCrashWriteLineFd is the
// writer of the error logs; its destination points to the file descriptor (an int).
typedef void (*YCRASHLINEPROC)(void* destination, const char* format, ...);

// Fixed time of a header (local time); a null time means now.
struct YCRASHTIME {
  int year;
  int month;                // 1-12
  int day;
  int hour;                 // 0-23
  int minute;
  int second;
  int millisecond;
};

// A crash as the exception filter keeps it for the report: the pending exception record.
struct YCRASHEXCEPTION {
  uint32_t          code;          // 0xC0000005 access violation, ...
  int               signal;
  int               signalCode;    // si_code
  uint32_t          threadId;
  uintptr_t         address;       // instruction address
  uint32_t          numParams;     // 2 for an access violation
  uintptr_t         params[2];     // 0 read / 1 written, the accessed address
  const ucontext_t* context;
};

// Stack unwinder: fills up to max return addresses of the calling thread's stack and returns
// how many. The default is glibc's backtrace.
typedef int (*YCRASHUNWINDER)(void** frames, int max);

// ---- log sections -----------------------------------------------------------------------------------
void     YCrashWriteHeader      (uint32_t flags, YCRASHLINEPROC writer, void* destination,
                                 const char* title, const YCRASHTIME* time);
void     YCrashWriteDump        (uint32_t flags, YCRASHLINEPROC writer, void* destination,
                                 int skipFrames, const ucontext_t* context);
void     YCrashWriteLineFd      (void* destination, const char* format, ...)
                                 __attribute__((format(printf, 2, 3)));

// ---- minidump ---------------------------------------------------------------------------------------
// Written by a helper thread while the caller waits; texts past YCRASH_MAX_TEXTS are ignored and
// null texts are skipped (their stream numbers stay). Nonzero when the file was written.
int      YCrashWriteMiniDump    (const char* file, const YCRASHEXCEPTION* exception, int numTexts,
                                 const char* const* texts);
int      YCrashHasMiniDump      ();

// ---- stacks and symbols ---------------------------------------------------------------------------
// Return addresses of the calling thread after skipFrames (this function's own frame never
// counts); *count in: room in addresses (at most 32 used), out: addresses stored.
void     YCrashCaptureStack     (uintptr_t* addresses, int* count, int skipFrames);
// One "%s %s+%d %s(%d)" text per address into texts[i] (YCRASH_DESCRIBE_CHARS each), cached in
// the string table.
void     YCrashDescribeAddresses(const uintptr_t* addresses, int count,
                                 char (*texts)[YCRASH_DESCRIBE_CHARS]);
// 1: clears *(uintptr_t*)arg, returns 1; 2: YMemDumpStateEx(const YMEMDUMPREQUEST*);
// 3: YStrPrintThousands with (uint64_t value, char* buffer, size_t size); 4: YMemMarkAllHeapsEx.
// Any other request returns 0.
intptr_t YDebugRequest          (uint32_t request, ...);

// ---- tests and diagnostics ----------------------------------------------------------------------------
void     YCrashSetUnwinder      (YCRASHUNWINDER unwinder);   // null: no unwinder (failure line)
void     YCrashRestoreUnwinder  ();                          // glibc's backtrace again
// Copies bytes from any address without faulting; false when a byte is unreadable.
bool     YCrashReadMemory       (uintptr_t address, void* buffer, size_t bytes);
