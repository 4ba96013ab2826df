// Start-up and shut-down of the utility library.
#include "YLib.h"

#include "YCmd.h"
#include "YComp.h"
#include "YErr.h"
#include "YEvt.h"
#include "YFile.h"
#include "YFile2.h"
#include "YLog.h"
#include "YMem.h"
#include "YMsg.h"
#include "YReg.h"
#include "YRgn.h"
#include "YStr.h"

#include <atomic>

namespace {


// The process entry's first step: runs before every static constructor of the program
// (constructors without a priority run after all prioritised ones).
__attribute__((constructor(101))) void LibStartupHook() { YLibStartup(); }

}  // namespace

std::atomic<int> g_yLibInitialized;

void YLibStartup() {
  YLogInitialize();
  YMemInitialize();
}

void YLibInitialize() {
  YStrInitFractionTable();
  YErrInitialize();
  g_yLibInitialized = 1;
}

void YLibDestroy() {
  YRgnDestroy();
  YMsgDestroy();
  YEvtDestroy();
  YCmdDestroy();
  YFileDestroyArchives();
  YFileDestroy();
  YCompDestroy();
}

void YLibExit() {
  YErrSetLogTextCallback(nullptr);
  YRegDestroy();
  // The crash writer's symbol texts live in the string-pair table: not a leak.
  YStrTableClear();
  YMemDestroy();
  YErrDestroy();
  YLogDestroy();
  g_yLibInitialized = 0;
}

