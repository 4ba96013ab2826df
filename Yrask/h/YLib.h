// Start-up and shut-down of the utility library. The process entry arranges YLibStartup before
// every static constructor; the client's main function calls YLibInitialize first and
// YLibDestroy last. YLibExit (leak report, heap release) runs only when the runtime start-up
// returns, which a normal exit never does; tests call it directly.
#pragma once

#include <atomic>

void YLibStartup   ();
void YLibInitialize();
void YLibDestroy   ();
void YLibExit      ();
// Read on every global `new`, so inline.
extern std::atomic<int> g_yLibInitialized;
inline int YLibIsInitialized() { return g_yLibInitialized.load(std::memory_order_relaxed); }
