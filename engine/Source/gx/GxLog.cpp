// GxLog: the device log.
#include "gx/GxLog.h"

#include "Os/OSSystem.h"
#include "YLog.h"
#include "YStr.h"

#include <cstdarg>

namespace {

// Keeps one log handle for the process, zero while closed; text is formatted into a stack buffer,
// and each write opens the log if necessary, even after a close.
HYLOG s_gxLog;

void GxLogWriteText(const char* text) {
  GxLogOpen();
  YLogWrite(s_gxLog, "%s", text);
}

}  // namespace

void GxLogOpen() {
  if (!s_gxLog)
    YLogCreate("gx.log", 0, &s_gxLog);
}

void GxLogClose() {
  if (!s_gxLog)
    return;
  YLogClose(s_gxLog);
  s_gxLog = 0;
}

void GxLog(const char* format, ...) {
  char text[GX_LOG_CHARS];
  va_list args;
  va_start(args, format);
  YStrVPrintf(text, sizeof text, format, args);
  va_end(args);
  GxLogWriteText(text);
}

void GxLogPrintf(const char* format, ...) {
  char text[GX_LOG_CHARS];
  va_list args;
  va_start(args, format);
  YStrVPrintf(text, sizeof text, format, args);
  va_end(args);
  // Passed through "%s", so a percent sign in the finished text is not read as a conversion.
  GxLog("%s", text);
}

void GxDebugLog(const char* format, ...) {
  char text[GX_DEBUGLOG_CHARS];
  va_list args;
  va_start(args, format);
  YStrVPrintf(text, sizeof text, format, args);
  va_end(args);
  OsOutputDebugString("%s", text);
  GxLog("%s", text);
}
