// Time: the processor's time-stamp counter, a millisecond clock since boot, a cached
// seconds-since-1970 clock, time-stamp strings, the Windows-shaped file-time and system-time
// forms with their conversions, and the background calibration of the counter rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// ---- types -----------------------------------------------------------------------------------
// 100-nanosecond units since 1 January 1601 UTC, split in two 32-bit halves.
struct OsFileTime {
  uint32_t  dwLowDateTime;
  uint32_t  dwHighDateTime;
};

struct OsSystemTime {
  uint16_t  wYear;
  uint16_t  wMonth;          // 1..12
  uint16_t  wDayOfWeek;      // 0 Sunday
  uint16_t  wDay;            // 1..31
  uint16_t  wHour;
  uint16_t  wMinute;
  uint16_t  wSecond;
  uint16_t  wMilliseconds;
};

// ---- counters and clocks ---------------------------------------------------------------------
uint64_t  OsGetProcessorTicks          ();
uint64_t  OsGetProcessorTicksPerSecond ();   // measured over 50 ms on first use, then cached
float     OsGetSecondsPerProcessorTick ();   // computed once
uint32_t  OsGetAsyncTimeMs             ();   // ms since boot, wrapping at 32 bits
uint32_t  OsGetTickCount               ();   // the same clock
float     OsGetTickSeconds             ();   // OsGetTickCount in seconds
time_t    OsGetTime                    (time_t* result);
uint32_t  OsGetUnixTime                ();   // seconds since 1970, re-read at most every 500 ms

// ---- strings ---------------------------------------------------------------------------------
void      OsGetCTimeString             (char* buffer, size_t size);
void      OsGetTimeStampString         (char* buffer, size_t size);   // "%m%d%y_%H%M%S"
void      OsFormatTime                 (char* buffer, size_t size, const char* format, time_t seconds);

// ---- Windows time forms ----------------------------------------------------------------------
void      OsGetFileTime                (OsFileTime* filetime);
int       OsTimeCompareFileTimes       (const OsFileTime* filetime1, const OsFileTime* filetime2);
void      OsTimeAddSeconds             (OsFileTime* filetime, uint32_t seconds);
void      OsGetSystemTime              (OsSystemTime* sysTime);
void      OsGetLocalTime               (OsSystemTime* sysTime);
int       OsTimeCompareSystemTimes     (const OsSystemTime* sysTime1, const OsSystemTime* sysTime2);
void      OsUnixTimeToFileTime         (uint32_t seconds, OsFileTime* fileTime);
int       OsTimeFileTimeToLocal        (const OsFileTime* fileTime, OsFileTime* localFileTime);
int       OsTimeFileTimeToSystemTime   (const OsFileTime* fileTime, OsSystemTime* sysTime);
int       OsSystemTimeToFileTime       (const OsSystemTime* sysTime, OsFileTime* fileTime);
int       OsUnixTimeToLocalSystemTime  (uint32_t seconds, OsSystemTime* localSysTime);

// ---- calibration (not started by the client) -------------------------------------------------
void      OsTimeCalibrationStart       ();
void      OsTimeCalibrationStop        ();
int       OsTimeCalibrationRunning     ();

// ---- sources (tests) -------------------------------------------------------------------------
typedef uint64_t (*OSMONOTONICPROC)();          // nanoseconds since boot
typedef time_t   (*OSTIMEPROC)(time_t* result);
// Null restores the system clock. Replacing the time source empties the 500 ms cache.
void      OsTimeSetMonotonicSource     (OSMONOTONICPROC source);
void      OsTimeSetTimeSource          (OSTIMEPROC source);
