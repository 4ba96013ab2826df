// OsSdlEvents: SDL set-up for the window layer and the translation of SDL events into the
// layer's window messages, one message at a time for the input pump.
#pragma once

#include "Os/Input.h"

#include <cstdint>

// ---- life ------------------------------------------------------------------------------------
// Video and events on the calling (main) thread; counted, so nested users may share it.
int       OsSdlInitialize          ();
void      OsSdlShutdown            ();
int       OsSdlIsInitialized       ();
// Whether message boxes can be shown: a display and a real video driver.
int       OsSdlHasDisplay          ();

// ---- messages --------------------------------------------------------------------------------
// The next message, translated from SDL's queue as needed; false when nothing waits. *time is the
// message time on the OsGetTickCount clock.
int       OsSdlGetMessage          (OsWindowMessage* message, uint32_t* time);
// Lets SDL read the window system's events into its queue without translating or dispatching
// any, so a program busy outside its event loop still answers the desktop. Nothing without SDL.
void      OsSdlPumpEvents          ();
// Queues a message behind the ones already translated.
int       OsSdlPostMessage         (const OsWindowMessage& message);
// Drops every translated message and every SDL event (tests).
void      OsSdlFlushMessages       ();
