// GxLog: the device log "gx.log" (device start-up, formats, capabilities, overrides, device
// errors). One process-wide log, opened on first use; every line carries the log's time stamp.
#pragma once

#include <cstddef>

// ---- constants -------------------------------------------------------------------------------
constexpr size_t GX_LOG_CHARS       = 2048;   // a line of GxLog and GxLogPrintf, terminator included
constexpr size_t GX_DEBUGLOG_CHARS  = 256;    // a line of GxDebugLog, terminator included

// ---- interface -------------------------------------------------------------------------------
void GxLogOpen   ();
void GxLogClose  ();
// Formats and writes one line, opening the log when needed.
void GxLog       (const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same; the formatted text is passed on as text, never as a format.
void GxLogPrintf (const char* format, ...) __attribute__((format(printf, 1, 2)));
// Cut to 256 characters; written to the debugger output and to the log.
void GxDebugLog  (const char* format, ...) __attribute__((format(printf, 1, 2)));
