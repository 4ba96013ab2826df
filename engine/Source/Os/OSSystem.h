// OSSystem: facts about the machine, the background sleep, named events, shared memory,
// opening web addresses, debugger output, and the floating-point and thread-priority settings.
#pragma once

#include "YLock.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
enum OSTYPE {
  OsType_Unknown   = 0,
  OsType_Win95     = 1,
  OsType_Win95OSR2 = 2,
  OsType_Win98     = 3,
  OsType_Win98SE   = 4,
  OsType_WinME     = 5,
  OsType_WinNT4    = 6,
  OsType_Win2000   = 7,
  OsType_WinXP     = 8,
  OsType_MacOS9    = 9,
  OsType_MacOSX    = 10,
  OsType_Linux     = 11,
};

constexpr size_t   OS_DEBUGSTRING_BYTES   = 256;
constexpr size_t   OS_URL_MAXCHARS        = 1024;     // addresses of this length or more are refused
constexpr int      OS_PRIORITY_ERROR      = 0x7FFFFFFF;

// OsSharedMemory::Open modes.
constexpr uint32_t OS_SHMEM_CREATE        = 0;        // fails when the name exists
constexpr uint32_t OS_SHMEM_OPEN_WRITE    = 1;
constexpr uint32_t OS_SHMEM_OPEN_ALWAYS   = 2;        // creates or opens
constexpr uint32_t OS_SHMEM_OPEN_READ     = 3;

// ---- types -----------------------------------------------------------------------------------
// Starts the browser on a checked http(s) address; nonzero when it started.
typedef int (*OSURLSPAWNPROC)(const char* url);
// Nonzero while a window of this program is active.
typedef int (*OSACTIVEWINDOWPROC)();

struct OsNamedEvent;

// ---- OsSharedMemory: one named shared block ---------------------------------------------------
class OsSharedMemory {
public:
                  OsSharedMemory();
                  ~OsSharedMemory();
                  OsSharedMemory(const OsSharedMemory&) = delete;
  OsSharedMemory& operator=(const OsSharedMemory&) = delete;

  int             Open(const char* name, uint32_t size, uint32_t mode);   // 0 success, 1 failure
  int             Protect(uint32_t mode);                                 // 0 read-only, 1 read-write
  void            Close();

  void*           m_view;
  size_t          m_size;          // the mapped size, which may exceed the size asked for
  int             m_handle;        // the shared object's descriptor, -1 when closed
  int             m_created;       // this object created the name and removes it on Close
  char            m_name[256];
};

// ---- machine ---------------------------------------------------------------------------------
uint32_t      OsGetProcessorCount      ();
void          OsSleep                  (uint32_t milliseconds);   // 0 yields
int           OsGetOsType              ();
void          OsGetOsTypeName          (char* buffer, size_t size);
int           OsGetComputerName        (char* buffer, uint32_t* size);
int           OsGetUserName            (char* buffer, uint32_t* size);
uint32_t      OsGetTotalPhysicalMemory ();                        // bytes, at most 0xFFFFFFFF

// ---- inactive sleep --------------------------------------------------------------------------
int           OsGetSleepWhenInactive   ();
void          OsSetSleepWhenInactive   (int sleep);
uint32_t      OsGetInactiveSleepMs     ();
void          OsSetInactiveSleepMs     (uint32_t milliseconds);

// ---- named events ----------------------------------------------------------------------------
OsNamedEvent* OsCreateNamedEvent       (const char* name);        // null on failure
void          OsCloseNamedEvent        (OsNamedEvent* event);
YHANDLE       OsNamedEventHandle       (OsNamedEvent* event);     // manual reset, not signalled
int           OsNamedEventExists       (const char* name);

// ---- browser ---------------------------------------------------------------------------------
int           OsOpenUrl                (const char* address);
void          OsSetUrlSpawnProc        (OSURLSPAWNPROC proc);     // null: xdg-open
void          OsSetActiveWindowProc    (OSACTIVEWINDOWPROC proc);
OSACTIVEWINDOWPROC OsGetActiveWindowProc();

// ---- processor and thread settings -----------------------------------------------------------
void          OsSetFpuControl          ();
int           OsGetThreadPriority      ();                        // OS_PRIORITY_ERROR on failure
int           OsSetThreadPriority      (int priority);
// The calling thread's name as debuggers and the process list show it (the first 15 characters).
void          OsSetThreadName          (const char* name);

// ---- debugger output and beep ----------------------------------------------------------------
void          OsOutputDebugString      (const char* format, ...) __attribute__((format(printf, 1, 2)));
void          OsOutputDebugStringV     (const char* format, va_list args);
void          OsBeep                   (uint32_t frequency, uint32_t duration);
