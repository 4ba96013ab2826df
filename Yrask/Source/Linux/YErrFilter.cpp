// The exception filter: fault signals become a fatal report with a "Crash" log of the faulting
// context, then the signal's default action ends the process. Handlers run on an alternate
// signal stack, so a stack overflow is reported too.
#include "YErr.h"

#include "../YCrashInt.h"
#include "../YErrInt.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t    SIGNAL_STACK_BYTES = 256 * 1024;   // the report and the dump run on it
constexpr uintptr_t GUARD_ZONE_BYTES   = 1024 * 1024;  // below a stack: the kernel's gap and guard
constexpr uintptr_t NEAR_STACK_BYTES   = 64 * 1024;    // without known bounds: around the stack pointer
constexpr uint32_t  CODE_ACCESS_VIOLATION = 0xC0000005;
constexpr uint32_t  CODE_STACK_OVERFLOW   = 0xC00000FD;
constexpr greg_t    PAGE_FAULT_WRITE      = 0x2;       // bit of the page fault's error code

const int s_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

struct CODENAME {
  uint32_t    code;
  const char* name;
};

const CODENAME s_codeNames[] = {
  {0x80000001, "GUARD_PAGE"},           {0x80000002, "DATATYPE_MISALIGNMENT"},
  {0x80000003, "BREAKPOINT"},           {0x80000004, "SINGLE_STEP"},
  {0xC0000005, "ACCESS_VIOLATION"},     {0xC0000006, "IN_PAGE_ERROR"},
  {0xC0000008, "INVALID_HANDLE"},       {0xC000001D, "ILLEGAL_INSTRUCTION"},
  {0xC0000025, "NONCONTINUABLE_EXCEPTION"}, {0xC0000026, "INVALID_DISPOSITION"},
  {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"}, {0xC000008D, "FLT_DENORMAL_OPERAND"},
  {0xC000008E, "FLT_DIVIDE_BY_ZERO"},   {0xC000008F, "FLT_INEXACT_RESULT"},
  {0xC0000090, "FLT_INVALID_OPERATION"}, {0xC0000091, "FLT_OVERFLOW"},
  {0xC0000092, "FLT_STACK_CHECK"},      {0xC0000093, "FLT_UNDERFLOW"},
  {0xC0000094, "INT_DIVIDE_BY_ZERO"},   {0xC0000095, "INT_OVERFLOW"},
  {0xC0000096, "PRIV_INSTRUCTION"},     {0xC00000FD, "STACK_OVERFLOW"},
};

struct STACKBOUNDS {
  uintptr_t low;    // lowest usable address; 0 when unknown
  uintptr_t high;
};

thread_local STACKBOUNDS s_stack;
thread_local void*       s_signalStack;

// The first crash's record; later crashes fall through to the default action.
std::atomic<int> s_crashing;
YCRASHEXCEPTION  s_record;
ucontext_t       s_context;
char             s_name[80];
char             s_text[512];

const char* CodeName(uint32_t code) {
  for (const CODENAME& c : s_codeNames)
    if (c.code == code)
      return c.name;
  return "unknown exception";
}

bool InGuardZone(uintptr_t address, uintptr_t sp) {
  if (s_stack.low)
    return address < s_stack.low + 4096 && address + GUARD_ZONE_BYTES >= s_stack.low;
  uintptr_t distance = address > sp ? address - sp : sp - address;
  return distance < NEAR_STACK_BYTES;
}

uint32_t CodeOf(int signal, const siginfo_t* info, const ucontext_t* context) {
  switch (signal) {
    case SIGSEGV: {
      uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
      uintptr_t sp      = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
      return InGuardZone(address, sp) ? CODE_STACK_OVERFLOW : CODE_ACCESS_VIOLATION;
    }
    case SIGBUS:
      return info->si_code == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGFPE:
      switch (info->si_code) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTINV: return 0xC0000090;
        case FPE_FLTSUB: return 0xC000008C;
      }
      return 0xC0000090;
    case SIGILL:
      return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGTRAP:
      return info->si_code == TRAP_TRACE ? 0x80000004 : 0x80000003;
  }
  return 0;
}

void FallThrough(int signal) {
  // Raised while blocked in this handler: delivered with the default action once it returns
  // (a fault would also recur when its instruction runs again).
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void FillRecord(int signal, const siginfo_t* info, const ucontext_t* context) {
  memcpy(&s_context, context, sizeof s_context);
  const greg_t* r = context->uc_mcontext.gregs;
  s_record = {};
  s_record.code       = CodeOf(signal, info, context);
  s_record.signal     = signal;
  s_record.signalCode = info->si_code;
  s_record.threadId   = YErrSysThreadId();
  s_record.address    = static_cast<uintptr_t>(r[REG_RIP]);
  s_record.context    = &s_context;
  if (s_record.code == CODE_ACCESS_VIOLATION) {
    s_record.numParams = 2;
    s_record.params[0] = (r[REG_ERR] & PAGE_FAULT_WRITE) ? 1 : 0;
    s_record.params[1] = reinterpret_cast<uintptr_t>(info->si_addr);
  }
}

void ComposeReport() {
  unsigned cs = static_cast<unsigned>(s_context.uc_mcontext.gregs[REG_CSGSFS] & 0xFFFF);
  snprintf(s_name, sizeof s_name, "0x%08X (%s) at %04X:%016llX", s_record.code, CodeName(s_record.code),
           cs, static_cast<unsigned long long>(s_record.address));
  s_text[0] = 0;
  if (s_record.code == CODE_ACCESS_VIOLATION && s_record.numParams == 2)
    snprintf(s_text, sizeof s_text,
             "The instruction at \"0x%016llX\" referenced memory at \"0x%016llX\".\nThe memory could not be \"%s\".",
             static_cast<unsigned long long>(s_record.address),
             static_cast<unsigned long long>(s_record.params[1]), YErrMessageText(s_record.params[0] ? 17 : 16));
}

void CrashHandler(int signal, siginfo_t* info, void* contextArg) {
  int idle = 0;
  if (YErrIsReporting() || !s_crashing.compare_exchange_strong(idle, 1)) {
    FallThrough(signal);
    return;
  }
  const ucontext_t* context = static_cast<const ucontext_t*>(contextArg);
  FillRecord(signal, info, context);
  ComposeReport();
  const void* pending = YErrTakePendingException();
  YErrSetPendingException(pending ? pending : &s_record);
  YErrReportError(YERR_FATAL, s_name, YERR_KIND_EXCEPTION, s_text, 0, 1);
  FallThrough(signal);
}

void RecordStackBounds() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0)
    return;
  void*  address = nullptr;
  size_t size    = 0;
  if (pthread_attr_getstack(&attr, &address, &size) == 0 && address)
    s_stack = {reinterpret_cast<uintptr_t>(address), reinterpret_cast<uintptr_t>(address) + size};
  pthread_attr_destroy(&attr);
}

// Signal stacks of ended threads, kept for the next threads: a thread's start and end then need
// no mapping call, which takes the address space's lock for writing while every other thread
// that starts or ends waits for it. Only the pages a handler touched are resident. The slots are
// taken and filled by atomic exchange, so no lock is held across a fork.
constexpr uint32_t SPARE_SIGNAL_STACKS = 64;
std::atomic<void*> s_spareStacks[SPARE_SIGNAL_STACKS];

void* TakeSignalStack() {
  for (std::atomic<void*>& slot : s_spareStacks)
    if (slot.load(std::memory_order_relaxed))
      if (void* stack = slot.exchange(nullptr, std::memory_order_acquire))
        return stack;
  void* stack = mmap(nullptr, SIGNAL_STACK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                     -1, 0);
  return stack == MAP_FAILED ? nullptr : stack;
}

// The stack is no thread's alternate stack any more.
void GiveSignalStack(void* stack) {
  for (std::atomic<void*>& slot : s_spareStacks) {
    void* empty = nullptr;
    if (!slot.load(std::memory_order_relaxed) &&
        slot.compare_exchange_strong(empty, stack, std::memory_order_release, std::memory_order_relaxed))
      return;
  }
  munmap(stack, SIGNAL_STACK_BYTES);
}

}  // namespace

int YErrInstallThreadSignalStack() {
  if (s_signalStack)
    return 1;
  void* stack = TakeSignalStack();
  if (!stack)
    return 0;
  stack_t ss = {};
  ss.ss_sp   = stack;
  ss.ss_size = SIGNAL_STACK_BYTES;
  if (sigaltstack(&ss, nullptr) != 0) {
    GiveSignalStack(stack);
    return 0;
  }
  s_signalStack = stack;
  RecordStackBounds();
  return 1;
}

void YErrRemoveThreadSignalStack() {
  if (!s_signalStack)
    return;
  stack_t ss  = {};
  ss.ss_flags = SS_DISABLE;
  if (sigaltstack(&ss, nullptr) != 0)
    return;
  GiveSignalStack(s_signalStack);
  s_signalStack = nullptr;
}

void YErrInstallExceptionFilter() {
  YCrashWarmUp();
  YErrInstallThreadSignalStack();
  struct sigaction action = {};
  action.sa_sigaction = CrashHandler;
  action.sa_flags     = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : s_signals)
    sigaction(signal, &action, nullptr);
}
