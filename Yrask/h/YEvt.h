// YEvt: a process-wide registry of handler functions keyed by (event type, subject, event id).
// A dispatch calls every handler of its id, newest first, until one breaks the chain. The
// handler set of a (type, subject) pair can be saved and restored as a stack.
//
// - Any thread may register, unregister or dispatch; handlers run without the registry's lock,
//   so they may change the registry themselves: a dispatch goes on with the next older handler.
// - A break request is matched by the data pointer: each dispatch should carry its own record.
#pragma once

#include <cstdint>

// ---- types -----------------------------------------------------------------------------------
// Receives the data pointer of the dispatch.
typedef void (*YEVTHANDLER)(void* data);

// ---- registration ----------------------------------------------------------------------------
// type: a four-character code chosen by the user of the registry; subject: for example a window
// handle, or 0. flags must be 0 ("!flags") and handler non-null ("handler"). Returns 1.
int  YEvtRegisterHandler   (uint32_t type, uintptr_t subject, uint32_t id, uint32_t flags,
                            YEVTHANDLER handler);
// Removes the matching entries of the current set (a null handler: every handler of the id);
// nonzero when one was removed.
int  YEvtUnregisterHandler (uint32_t type, uintptr_t subject, uint32_t id, YEVTHANDLER handler);
// Frees every saved and current set of the pair; nonzero when the pair existed.
int  YEvtUnregisterAll     (uint32_t type, uintptr_t subject);

// ---- handler-set stack -----------------------------------------------------------------------
// Saves the current set by putting a copy of it on top; nonzero when the pair exists.
int  YEvtPushHandlers      (uint32_t type, uintptr_t subject);
// Drops the current set and restores the saved one; with nothing saved, YEvtUnregisterAll.
int  YEvtPopHandlers       (uint32_t type, uintptr_t subject);

// ---- dispatch --------------------------------------------------------------------------------
// Calls the handlers of the id with data; nonzero when at least one was called.
int  YEvtDispatch          (uint32_t type, uintptr_t subject, uint32_t id, void* data);
// The dispatch of data stops after the handler that is running. Returns 1.
int  YEvtBreakHandlerChain (void* data);

// ---- module life -----------------------------------------------------------------------------
void YEvtDestroy           ();   // by YLibDestroy: frees the whole registry
