// OsHooks: what the platform layer needs of the layers above it. The platform layer sits below
// the event system and the engine services, so it never calls them directly: each installs its
// hooks here when it starts and removes them when it stops. Until a hook is installed the calls
// below do nothing (registration) or fail (reads), as they would without a current context or a
// running reader. Main thread only, like the callers.
#pragma once

#include <cstdint>

struct FILE2REC;

// ---- event system ----------------------------------------------------------------------------
constexpr uint32_t OS_EVENT_ID_IDLE = 5;   // the engine's idle event id

// Same shape as the event system's handler: nonzero lets a dispatch go on.
typedef int (*OSEVENTHANDLER)(const void* data, void* param);

struct OSEVENTHOOKS {
  // Register and unregister a handler (null parameter, priority 0) in the current context.
  void (*registerHandler)  (uint32_t id, OSEVENTHANDLER handler);
  void (*unregisterHandler)(uint32_t id, OSEVENTHANDLER handler);
};

void      OsSetEventHooks          (const OSEVENTHOOKS* hooks);   // the table must outlive its use
void      OsEventRegister          (uint32_t id, OSEVENTHANDLER handler);
void      OsEventUnregister        (uint32_t id, OSEVENTHANDLER handler);

// ---- background file reads -------------------------------------------------------------------
constexpr int OS_READ_PENDING = 0;
constexpr int OS_READ_DONE    = 1;   // every byte read
constexpr int OS_READ_FAILED  = 2;

struct OSREAD;                        // one queued read, owned by the reader
typedef void (*OSREADDONE)(void* arg);   // on the main thread, once the read has finished

struct OSREADHOOKS {
  // Queues a read of size bytes from the start of file into buffer; null when none can be made.
  OSREAD* (*start) (FILE2REC* file, void* buffer, uint32_t size, OSREADDONE done, void* arg);
  void    (*cancel)(OSREAD* read);   // a queued read is never made, a finished one never reported
  int     (*state) (const OSREAD* read);   // OS_READ_*
};

void      OsSetReadHooks           (const OSREADHOOKS* hooks);    // the table must outlive its use
OSREAD*   OsReadStart              (FILE2REC* file, void* buffer, uint32_t size, OSREADDONE done, void* arg);
void      OsReadCancel             (OSREAD* read);                // null does nothing
int       OsReadState              (const OSREAD* read);          // OS_READ_FAILED for null
