// The minidump beside an error log: the program's own small format (YCrash.h) holding the crash,
// the registers, the reporting thread's stack and the caller's text streams. Written by a helper
// thread while the reporting thread waits, so the reporting thread's stack stays still.
#include "YCrash.h"

#include "YCrashInt.h"
#include "YErr.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Must stay a power of two, because ReadableStack rounds down with the mask PAGE_BYTES - 1. It is
// also the size of the copy buffer in WriteStack.
constexpr uintptr_t PAGE_BYTES = 4096;

// Lives in the frame of YCrashWriteMiniDump, which joins the helper before it returns, so the
// pointers stay good for the whole write.
struct MINIDUMPJOB {
  const char*            file;
  const YCRASHEXCEPTION* exception;
  int                    numTexts;
  const char* const*     texts;
  const ucontext_t*      context;    // the exception's, or the caller's own
  uint32_t               threadId;
  int                    result;
};

bool WriteAll(int fd, const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes) {
    ssize_t n = write(fd, p, bytes);
    if (n < 0 && errno == EINTR)
      continue;
    // No progress counts as a failure as well, since retrying a write that takes nothing could
    // loop forever. A short write is no failure: the rest goes out on the next round.
    if (n <= 0)
      return false;
    p     += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteStream(int fd, uint32_t type, const void* data, uint32_t size) {
  YCRASHDUMPSTREAM stream = {type, size};
  return WriteAll(fd, &stream, sizeof stream) && WriteAll(fd, data, size);
}

// Readable bytes from sp upwards, whole pages at a time, at most YCRASH_DUMP_STACK_BYTES.
uint32_t ReadableStack(uintptr_t sp) {
  // Probes one byte per page, first at sp itself and then at each page start. With sp = 0x7010 the
  // probes hit 0x7010, 0x8000 and 0x9000; if the last one fails, the result is 0x9000 - 0x7010 =
  // 0x1FF0 bytes.
  uintptr_t end = sp;
  while (end - sp < YCRASH_DUMP_STACK_BYTES) {
    char probe;
    if (!YCrashReadMemory(end, &probe, 1))
      break;
    end = (end & ~(PAGE_BYTES - 1)) + PAGE_BYTES;
  }
  uintptr_t bytes = end - sp;
  // When sp is not page aligned the last step can end past the limit, hence the clamp.
  return static_cast<uint32_t>(bytes < YCRASH_DUMP_STACK_BYTES ? bytes : YCRASH_DUMP_STACK_BYTES);
}

bool WriteStack(int fd, uintptr_t sp) {
  uint32_t bytes = ReadableStack(sp);
  // The payload is the 8-byte start address followed by the stack bytes, and the size covers both.
  // It is written before the stack is copied, so exactly this many bytes must follow.
  YCRASHDUMPSTREAM stream = {YCRASH_STREAM_STACK, static_cast<uint32_t>(sizeof(uint64_t) + bytes)};
  uint64_t start = sp;
  if (!WriteAll(fd, &stream, sizeof stream) || !WriteAll(fd, &start, sizeof start))
    return false;
  char chunk[PAGE_BYTES];
  for (uint32_t done = 0; done < bytes;) {
    uint32_t n = bytes - done < PAGE_BYTES ? bytes - done : static_cast<uint32_t>(PAGE_BYTES);
    // A page can become unreadable after the probe. Zeros keep the payload at the length already
    // announced, so the streams behind it stay in step.
    if (!YCrashReadMemory(sp + done, chunk, n))
      memset(chunk, 0, n);
    if (!WriteAll(fd, chunk, n))
      return false;
    done += n;
  }
  return true;
}

YCRASHDUMPREGS RegistersOf(const ucontext_t* context) {
  const greg_t* r = context->uc_mcontext.gregs;
  auto g = [r](int i) { return static_cast<uint64_t>(r[i]); };
  // Positional initialisation: the order here must match the field order of YCRASHDUMPREGS.
  return {g(REG_RAX), g(REG_RBX), g(REG_RCX), g(REG_RDX), g(REG_RSI), g(REG_RDI), g(REG_RBP),
          g(REG_RSP), g(REG_R8),  g(REG_R9),  g(REG_R10), g(REG_R11), g(REG_R12), g(REG_R13),
          g(REG_R14), g(REG_R15), g(REG_RIP), g(REG_EFL), g(REG_CSGSFS)};
}

int WriteMiniDumpFile(MINIDUMPJOB* job) {
  int fd = open(job->file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return 0;
  int texts = job->numTexts < YCRASH_MAX_TEXTS ? job->numTexts : YCRASH_MAX_TEXTS;
  // Registers and stack make two, and each text that is not null adds one. The header carries this
  // count, so it must agree with the loop below: three texts with a null in the middle give 4.
  uint32_t streams = 2;
  for (int i = 0; i < texts; ++i)
    streams += job->texts[i] != nullptr;
  const YCRASHEXCEPTION* e = job->exception;
  YCRASHDUMPHEADER header = {YCRASH_DUMP_MAGIC, YCRASH_DUMP_VERSION,
                             e ? static_cast<uint32_t>(e->signal) : 0, e ? e->code : 0,
                             e ? static_cast<uint64_t>(e->address) : 0, job->threadId, streams};
  YCRASHDUMPREGS regs = RegistersOf(job->context);
  // The first failed write stops all that follow, and the function then returns 0.
  bool ok = WriteAll(fd, &header, sizeof header) &&
            WriteStream(fd, YCRASH_STREAM_REGISTERS, &regs, sizeof regs) &&
            WriteStack(fd, static_cast<uintptr_t>(regs.rsp));
  for (int i = 0; ok && i < texts; ++i) {
    const char* text = job->texts[i];
    // The type holds the text's index, so a null entry leaves a gap in the numbers instead of
    // shifting the later texts. The size includes the terminator.
    if (text)
      ok = WriteStream(fd, YCRASH_STREAM_TEXT + static_cast<uint32_t>(i), text,
                       static_cast<uint32_t>(strlen(text) + 1));
  }
  close(fd);
  return ok;
}

void* MiniDumpThread(void* param) {
  MINIDUMPJOB* job = static_cast<MINIDUMPJOB*>(param);
  job->result = WriteMiniDumpFile(job);
  return nullptr;
}

}  // namespace

int YCrashWriteMiniDump(const char* file, const YCRASHEXCEPTION* exception, int numTexts,
                        const char* const* texts) {
  if (!file || !file[0])
    return 0;
  // Used when the caller brought no context: the dump then shows the registers of this very call.
  ucontext_t self;
  if (!exception || !exception->context)
    getcontext(&self);
  // A null texts array forces the count to 0, so the loops over the texts never touch it.
  MINIDUMPJOB job = {file, exception, texts ? numTexts : 0, texts,
                     exception && exception->context ? exception->context : &self,
                     exception ? exception->threadId : YErrSysThreadId(), 0};
  pthread_t thread;
  if (pthread_create(&thread, nullptr, MiniDumpThread, &job) != 0)
    return WriteMiniDumpFile(&job);   // no thread to be had: write it here
  // The job, self and the stack being copied all belong to this thread, so it must not move on
  // before the helper is done.
  pthread_join(thread, nullptr);
  return job.result;
}

int YCrashHasMiniDump() { return 1; }
