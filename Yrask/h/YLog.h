// YLog: buffered text logs named by small integer handles, writable from any thread. Each log
// collects time-stamped, indented lines ending in CR LF in a 64 KB buffer that reaches the
// file once more than 0xBFFF bytes are buffered, and on flush and close. Relative names (not
// starting with "/") go below the log directory, or the program's own folder when none is
// set; "\" in names is taken as "/". A line, time stamp and indent included, is cut at 16 KB.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

typedef uint32_t HYLOG;   // 0 is no log

// ---- creation flags --------------------------------------------------------------------------
constexpr uint32_t YLOG_OPENNOW = 0x01;   // open the file at creation, not at the first write
constexpr uint32_t YLOG_NOFILE  = 0x02;   // lines are buffered and dropped; no disk access
constexpr uint32_t YLOG_APPEND  = 0x04;   // append to an existing file instead of replacing it

// ---- limits ----------------------------------------------------------------------------------
constexpr size_t YLOG_BUFFER_BYTES = 65536;
constexpr size_t YLOG_WRITE_MARK   = 0xBFFF;   // more buffered bytes than this go to the file
constexpr size_t YLOG_MAX_LINE     = 16384;    // one line or one dump, CR LF included
constexpr int    YLOG_MAX_INDENT   = 128;
constexpr size_t YLOG_MAX_NAME     = 260;

// ---- module life -----------------------------------------------------------------------------
void YLogInitialize   ();
int  YLogIsInitialized();
// Writes and closes every log still open and reports each as a leaked "HYLOG".
void YLogDestroy      ();

// ---- logs ------------------------------------------------------------------------------------
// 0 (and *log 0) when YLOG_OPENNOW was given and the file could not be opened.
int  YLogCreate       (const char* filename, uint32_t flags, HYLOG* log);
void YLogClose        (HYLOG log);
void YLogWrite        (HYLOG log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void YLogVWrite       (HYLOG log, const char* format, va_list args);
// A line that the next provisional line replaces; an ordinary line after it keeps it.
void YLogWriteProvisional(HYLOG log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "%04x: " lines of 8 bytes in hex and as characters.
void YLogDump         (HYLOG log, const void* data, size_t length);
int  YLogSetIndent    (HYLOG log, int indent);   // the previous indent
int  YLogAddIndent    (HYLOG log, int change);   // the previous indent
void YLogSetTimeStamps(HYLOG log, int on);
void YLogFlush        (HYLOG log);
void YLogFlushAll     ();

// ---- folders ---------------------------------------------------------------------------------
void YLogSetDirectory (const char* directory);   // "" restores the program's folder
void YLogGetDirectory (char* buffer, size_t size);
// Creates every folder of the path's directory part; 1 when it exists afterwards.
int  YLogCreatePath   (const char* path);

// ---- library option 5: echo every line to the debugger output --------------------------------
void YLogSetDebugOutput(int on);
int  YLogGetDebugOutput();
