/*
 * Filters short text messages by severity and category and passes those that get through to a
 * numbered log file and a callback. The printf and status entry points both end in SysMessageAdd,
 * which applies the filter, builds the log line and serves the two outputs. Switch, severity
 * range, category mask, log handle and callback are file-level state shared by all functions. The
 * channel starts disabled, so messages are dropped until SysMessageInitialize or
 * SysMessageSetEnabled turns it on.
 */
#include "Services/SysMessage.h"

#include "Base/Status.h"
#include "Os/OsFile.h"
#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

namespace {

// The table is indexed directly by severity, so its rows must stay in the order of the severity
// constants.
struct SEVERITYINFO {
  const char* name;
  uint8_t     red, green, blue;
  float       value;
};

const SEVERITYINFO s_severities[SYSMSG_NUMTYPES] = {
  {"INFO",    255, 255, 255, 10.0f},
  {"WARNING", 255, 255, 127, 15.0f},
  {"ERROR",   255, 127, 127, 15.0f},
  {"FATAL",   127, 255, 255, 20.0f},
};

// Letter i stands for category bit i; the order here fixes the order of the field in the log.
const char     s_categoryLetters[] = "GWUAMOS";
// Numbers stop at 999, so the three-digit name measured in SysMessageOpenLogFile is the longest
// there is.
constexpr uint32_t LOG_FILE_LIMIT  = 1000;
constexpr uint32_t ERR_FILE_EXISTS = 80;

int            s_enabled      = 0;
int32_t        s_minSeverity  = SYSMSG_INFO;
int32_t        s_maxSeverity  = SYSMSG_FATAL;
uint32_t       s_categoryMask = 0xFFFFFFFF;
OSHANDLE       s_logFile      = OS_INVALID_HANDLE;
SYSMSGCALLBACK s_callback     = nullptr;

bool IsKnownSeverity(int32_t severity) {
  return severity >= 0 && severity < SYSMSG_NUMTYPES;
}

// The filter without the text: a message it refuses needs no formatting.
bool PassesFilter(int32_t severity, uint32_t categories) {
  // The categories need only one bit in common with the mask; a message with no category bit never
  // passes.
  return s_enabled && severity >= s_minSeverity && severity <= s_maxSeverity && (categories & s_categoryMask);
}

bool Passes(const char* msg, int32_t severity, uint32_t categories) {
  return PassesFilter(severity, categories) && msg[0];
}

void WriteLogLine(const char* line) {
  if (s_logFile == OS_INVALID_HANDLE)
    return;
  uint32_t written = 0;
  OsWriteFile(s_logFile, line, (uint32_t)YStrLen(line), &written);
}

// Creates the first free numbered log below prefix; never opens a file that exists.
OSHANDLE CreateNumberedLog(const char* prefix) {
  char name[SYSMSG_PATHBYTES];
  for (uint32_t n = 0; n < LOG_FILE_LIMIT; ++n) {
    YStrPrintf(name, sizeof(name), "%sSysMsgLog%03u.txt", prefix, n);
    // This check only saves a create attempt. OS_CREATE_NEW is what protects an existing file,
    // should one appear between the check and the create.
    if (OsCheckFile(name))
      continue;
    OSHANDLE file = OsCreateFile(name, OS_GENERIC_WRITE, OS_FILE_SHARE_READ, OS_CREATE_NEW,
                                 OS_FILE_ATTRIBUTE_NORMAL);
    if (file != OS_INVALID_HANDLE)
      return file;
    // A name taken in the meantime moves on to the next number; any other failure ends the search.
    if (YErrGetLastError() != ERR_FILE_EXISTS)
      return OS_INVALID_HANDLE;
  }
  return OS_INVALID_HANDLE;
}

}  // namespace

// ---- channel ---------------------------------------------------------------------------------

void SysMessageInitialize() {
  // The filter returns to its widest setting, while a callback or log file set earlier stays in
  // place.
  s_enabled      = 1;
  s_minSeverity  = SYSMSG_INFO;
  s_maxSeverity  = SYSMSG_FATAL;
  s_categoryMask = 0xFFFFFFFF;
}

void SysMessageDestroy() {
  s_enabled = 0;
  SysMessageCloseLogFile();
}

// Returns 1 for a dropped message as well as a delivered one, so the result does not tell whether
// it was logged. The callback gets the bare text, not the log line.
int SysMessageAdd(const char* msg, int32_t severity, uint32_t categories) {
  YPARAMCHECK(msg, "msg");
  YPARAMCHECK(severity < SYSMSG_NUMTYPES, "severity < SYSMSG_NUMTYPES");
  // A negative severity lies below every minimum the setters accept.
  if (!IsKnownSeverity(severity) || !Passes(msg, severity, categories))
    return 1;
  char field[32];
  SysMessageFormatCategories(field, sizeof(field), categories);
  char line[SYSMSG_LINEBYTES];
  // Categories 0x5 with severity 1 and the text "low" give "G-U----|WARNING|low" and a line end.
  YStrPrintf(line, sizeof(line), "%s|%s|%s\r\n", field, s_severities[severity].name, msg);
  line[sizeof(line) - 1] = 0;
  WriteLogLine(line);
  if (s_callback)
    s_callback(msg, severity);
  return 1;
}

int SysMessageVPrintf(int32_t severity, uint32_t categories, const char* format, va_list args) {
  YPARAMCHECK(format, "format");
  // Only a known severity may leave early; an unknown one goes on to SysMessageAdd, whose checks
  // deal with it.
  if (IsKnownSeverity(severity) && !PassesFilter(severity, categories))
    return 1;
  char text[SYSMSG_MAXTEXT + 1];
  YStrVPrintf(text, sizeof(text), format, args);
  text[SYSMSG_MAXTEXT] = 0;
  return SysMessageAdd(text, severity, categories);
}

int SysMessagePrintf(int32_t severity, uint32_t categories, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = SysMessageVPrintf(severity, categories, format, args);
  va_end(args);
  return result;
}

int SysMessageAddStatus(const CStatus* status, uint32_t categories) {
  YPARAMCHECK(status, "status");
  if (status->IsEmpty())
    return 1;
  // The whole status becomes one message at its highest severity. The text is freed right after
  // the call, so a callback that wants to keep it must copy it.
  char* text   = status->AllocText(0);
  int   result = SysMessageAdd(text, status->GetMaxSeverity(), categories);
  YMEMFREE(text);
  return result;
}

void SysMessageFormatCategories(char* buffer, size_t size, uint32_t categories) {
  YPARAMCHECK(buffer, "buffer");
  char c[7];
  // An unset bit leaves a dash, so the field is always 7 characters wide; the buffer needs 8 bytes
  // with the terminator.
  for (int i = 0; i < 7; ++i)
    c[i] = (categories & (1u << i)) ? s_categoryLetters[i] : '-';
  YStrPrintf(buffer, size, "%c%c%c%c%c%c%c", c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
}

// ---- filter ----------------------------------------------------------------------------------

void SysMessageSetEnabled(int enabled) {
  s_enabled = enabled;
}

int SysMessageGetEnabled() {
  return s_enabled;
}

void SysMessageSetMinSeverity(int32_t minSeverity) {
  if (!(minSeverity < SYSMSG_NUMTYPES)) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "minSeverity < SYSMSG_NUMTYPES", 0, 1);
    return;
  }
  s_minSeverity = minSeverity;
  // The minimum never exceeds the maximum: raising the minimum to 3 in a range of 0 to 1 gives 3
  // to 3. The other setter pulls the minimum down in the same way.
  if (s_maxSeverity < minSeverity)
    s_maxSeverity = minSeverity;
}

void SysMessageSetMaxSeverity(int32_t maxSeverity) {
  if (!(maxSeverity < SYSMSG_NUMTYPES)) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "maxSeverity < SYSMSG_NUMTYPES", 0, 1);
    return;
  }
  s_maxSeverity = maxSeverity;
  if (s_minSeverity > maxSeverity)
    s_minSeverity = maxSeverity;
}

int32_t SysMessageGetMinSeverity() {
  return s_minSeverity;
}

int32_t SysMessageGetMaxSeverity() {
  return s_maxSeverity;
}

void SysMessageSetCategoryMask(uint32_t mask) {
  s_categoryMask = mask;
}

uint32_t SysMessageGetCategoryMask() {
  return s_categoryMask;
}

// ---- severity attributes ---------------------------------------------------------------------

void SysMessageGetColor(int32_t severity, float* red, float* green, float* blue) {
  YPARAMCHECK(red && green && blue, "color");
  // An unknown severity yields black, so the outputs are set on this path too.
  if (!IsKnownSeverity(severity)) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "severity < SYSMSG_NUMTYPES", 0, 1);
    *red = *green = *blue = 0.0f;
    return;
  }
  // Bytes become fractions of 1: 255 gives 1.0 and 127 about 0.498.
  const SEVERITYINFO& info = s_severities[severity];
  *red   = info.red / 255.0f;
  *green = info.green / 255.0f;
  *blue  = info.blue / 255.0f;
}

float SysMessageGetSeverityValue(int32_t severity) {
  if (!IsKnownSeverity(severity)) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "severity < SYSMSG_NUMTYPES", 0, 1);
    return 0.0f;
  }
  return s_severities[severity].value;
}

// ---- outputs ---------------------------------------------------------------------------------

void SysMessageSetCallback(SYSMSGCALLBACK callback) {
  // There is a single slot: a new callback replaces the old one, and null turns this output off.
  s_callback = callback;
}

// The file name is joined straight onto the prefix, so the prefix must end in a separator for the
// log to land inside that directory. A prefix that is too long returns early and leaves the
// current log open.
void SysMessageOpenLogFile(const char* prefix) {
  YPARAMCHECK(prefix, "prefix");
  // The longest name the prefix takes must fit, or no file is opened.
  if (YStrLen(prefix) + sizeof("SysMsgLog000.txt") > SYSMSG_PATHBYTES)
    return;
  char dir[SYSMSG_PATHBYTES];
  YStrCopy(dir, prefix, sizeof(dir));
  if (!OsCheckDirectory(dir))
    OsCreateDirectory(dir, 1);
  // The directory is tested again because the result of creating it is not looked at.
  if (!OsCheckDirectory(dir)) {
    // The previous log is still open here, so it can receive this error.
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_GENERAL, "Error cannot create directory %s", dir);
    return;
  }
  // The old handle must be closed before it is overwritten. If no new file can be created, logging
  // to file stops and the callback goes on.
  SysMessageCloseLogFile();
  s_logFile = CreateNumberedLog(dir);
}

void SysMessageCloseLogFile() {
  if (s_logFile == OS_INVALID_HANDLE)
    return;
  OsCloseFile(s_logFile);
  // Resetting the handle makes a second close do nothing and stops WriteLogLine from using a
  // closed file.
  s_logFile = OS_INVALID_HANDLE;
}
