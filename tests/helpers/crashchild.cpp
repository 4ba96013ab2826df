// Crashes in the way its first argument names, with the exception filter installed and the error
// logs going to the folder of its second argument: read, write, intdiv, overflow, thread (a crash
// on a thread the reporter does not know) and dialog (a crash inside an open report's dialog).
#include "YErr.h"
#include "YLib.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

volatile uintptr_t s_badAddress = 16;   // read at run time, so the compiler cannot see the fault

volatile int* Bad() { return reinterpret_cast<volatile int*>(s_badAddress); }
int  Read()  { return *Bad(); }
void Write() { *Bad() = 1; }

void DivideByZero() {
  // idiv itself: a division in C++ would be caught by the undefined-behaviour checks first.
  asm volatile("xor %%ecx, %%ecx\n\tmov $1, %%eax\n\tcdq\n\tidiv %%ecx" ::: "eax", "ecx", "edx");
}

int Recurse(int depth) {
  if (depth < 0)   // never: the stack ends first
    return 0;
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return Recurse(depth + 1) + frame[0];
}

YERRANSWER CrashingDialog(const YERRDIALOG*) {
  Write();
  return YERR_ANSWER_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return 2;
  YLibInitialize();
  YErrSetProgramDirOverride(argv[2]);
  YErrSetLogTitle("crash child");
  YErrInstallExceptionFilter();
  const char* what = argv[1];
  if (!strcmp(what, "read"))
    return Read();
  if (!strcmp(what, "write"))
    Write();
  else if (!strcmp(what, "intdiv"))
    DivideByZero();
  else if (!strcmp(what, "overflow"))
    return Recurse(0);
  else if (!strcmp(what, "thread"))
    std::thread(Read).join();
  else if (!strcmp(what, "dialog")) {
    YErrSetDialogHook(CrashingDialog);
    YErrReportError(0x85100001, "dialog.cpp", 7, "before the crash", 1, 1);
  }
  return 0;
}
