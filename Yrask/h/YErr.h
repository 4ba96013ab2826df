// YErr: the one path for assertions, parameter checks, memory and index errors and every other
// error that cannot be handed back to a caller. A report composes a message, writes the error log,
// lets the registered handlers see it and asks the user (or the dialog hook) what to do.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- error codes -----------------------------------------------------------------------------
constexpr uint32_t YERR_ASSERTION    = 0x85100000;
constexpr uint32_t YERR_HANDLELEAK   = 0x8510007F;
constexpr uint32_t YERR_INDEX        = 0x85100080;
constexpr uint32_t YERR_FILE         = 0x85100083;
constexpr uint32_t YERR_FATAL        = 0x85100084;

// System error numbers kept as the library's codes.
constexpr uint32_t YERR_FILE_NOT_FOUND    = 2;
constexpr uint32_t YERR_ACCESS_DENIED     = 5;
constexpr uint32_t YERR_INVALID_HANDLE    = 6;
constexpr uint32_t YERR_NOT_ENOUGH_MEMORY = 8;
constexpr uint32_t YERR_HANDLE_EOF        = 38;
constexpr uint32_t YERR_INVALID_PARAMETER = 87;
constexpr uint32_t YERR_OPEN_FAILED       = 110;

// ---- "line or kind" values: zero or negative says what the name argument is ------------------
constexpr int YERR_KIND_FUNCTION  = -1;
constexpr int YERR_KIND_TYPE      = -2;
constexpr int YERR_KIND_HANDLE    = -3;
constexpr int YERR_KIND_FILE      = -4;
constexpr int YERR_KIND_EXCEPTION = -5;

// ---- dialog answers and styles (what the dialog layer receives and returns) ------------------
enum YERRBUTTONS { YERR_BUTTONS_OK, YERR_BUTTONS_OKCANCEL, YERR_BUTTONS_YESNO, YERR_BUTTONS_YESNOCANCEL };
enum YERRANSWER  { YERR_ANSWER_NONE = 0, YERR_ANSWER_OK = 1, YERR_ANSWER_CANCEL = 2,
                   YERR_ANSWER_YES = 6, YERR_ANSWER_NO = 7 };

struct YERRDIALOG {
  const char* caption;
  const char* text;
  YERRBUTTONS buttons;
  int         defaultButton;  // 0-based index of the default button
  int         warningIcon;    // 1 warning, 0 error icon
  int         recoverable;
  uintptr_t   owner;          // window that owns the dialog (YMsgGetDialogOwner), 0 for none
};

// Shows the report and returns the answer. The default hook prints to stderr and answers
// "continue" for a recoverable report and "terminate" for a fatal one.
typedef YERRANSWER (*YERRDIALOGHOOK)(const YERRDIALOG* dialog);
// Tells whether a debugger is attached; the default asks the system (a tracer on the process).
typedef int (*YERRDEBUGGERPROBE)();

typedef int  (*YERRHANDLER)(uint32_t code, const char* errorText, const char* name, int lineOrKind,
                            const char* text);
typedef int  (*YERRLOGTEXTCALLBACK)(char* buffer, size_t size);
// Receives every debugger-output text; the default writes it to stderr.
typedef void (*YDEBUGOUTPUTHOOK)(const char* text);

// ---- reporting -------------------------------------------------------------------------------
int      YErrReportError        (uint32_t code, const char* name, int lineOrKind, const char* text,
                                 int recoverable, int exitCode);
int      YErrReportErrorFmt     (uint32_t code, const char* name, int lineOrKind, int recoverable,
                                 int exitCode, const char* format, ...)
                                 __attribute__((format(printf, 6, 7)));
void     YErrSetFatalLocation   (const char* file, int line);
[[noreturn]] void YErrFatal     (const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- last error and error texts --------------------------------------------------------------
int      YErrSetLastError       (uint32_t code);
uint32_t YErrGetLastError       ();
int      YErrGetErrorText       (uint32_t code, char* buffer, size_t size);
int      YErrRegisterErrorSource(uint32_t facility, const void* module);
uint32_t YErrFromErrno          (int err);       // errno -> library code

// ---- handlers, log and settings --------------------------------------------------------------
void     YErrRegisterHandler    (YERRHANDLER handler);
void     YErrRemoveHandler      (YERRHANDLER handler);
void     YErrSetLogTitle        (const char* text);
void     YErrSetLogTextCallback (YERRLOGTEXTCALLBACK callback);
int      YErrGetLogPath         (char* buffer, size_t size);
// The log written by the report in progress (for handlers); 0 when this report wrote none.
int      YErrGetReportLogPath   (char* buffer, size_t size);
void     YErrMuteReports        (int mute);
int      YErrIsReporting        ();
void     YErrReportLeakedHandle (const char* kind, const char* detail);
void     YErrSetDialogHook      (YERRDIALOGHOOK hook);     // null restores the default
void     YErrSetDebuggerProbe   (YERRDEBUGGERPROBE probe); // null restores the default
void     YErrSetNoLogs          (int on);    // library option 7
int      YErrGetNoLogs          ();
void     YErrSetDebugErrorOutput(int on);    // library option 1
int      YErrGetDebugErrorOutput();
void     YErrSetNoMinidumps     (int on);    // option "No Minidumps"
int      YErrGetNoMinidumps     ();
// Directory of the program for the error logs; tests point it at a temporary folder (null or
// empty restores the directory of the running executable).
void     YErrSetProgramDirOverride(const char* dir);
// 1 and the program's directory (the override when set), without a trailing '/'.
int      YErrGetProgramDir      (char* buffer, size_t size);
// Whether the symbol support for crash logs is present (always, with glibc's backtrace).
int      YErrCheckDebugHelp     (int ask);

// ---- threads known to the crash writer -------------------------------------------------------
void     YErrRegisterThread     (uintptr_t thread, uint32_t threadId);
void     YErrUnregisterThread   (uintptr_t thread, uint32_t threadId);

// ---- debugger output -------------------------------------------------------------------------
void     YDebugPrintf           (const char* format, ...) __attribute__((format(printf, 1, 2)));
void     YDebugOutput           (const char* text);
void     YDebugSetOutputHook    (YDEBUGOUTPUTHOOK hook);   // null restores stderr

// ---- module life -----------------------------------------------------------------------------
void     YErrInitialize         ();   // by YLibInitialize: options, main thread
void     YErrDestroy            ();   // by YLibExit

// ---- calling conventions of the rest of the system -------------------------------------------
// Assertion: fatal report of the expression text; the caller goes on when the report returns.
#define YASSERT(expr)                                                                             \
  ((expr) ? (void)0 : (void)YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, #expr, 0, 1))

// Assertion with its own text (where the expression's text is not the one to report). The value
// says whether it held, so that code after a report that returns (a debugger's "continue") can
// stop safely.
#define YASSERTTEXT(expr, text)                                                                   \
  ((expr) ? true : ((void)YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, (text), 0, 1), false))

// The fatal check of every module: an impossible argument or state ends the process with a fatal
// report of `text` (the parameter's name or the failed condition) at the caller's file and line.
// YPARAMCHECK(false, text) is the unconditional form.
#define YPARAMCHECK(expr, text)                                                                   \
  do {                                                                                            \
    if (!(expr)) {                                                                                \
      YErrSetFatalLocation(__FILE__, __LINE__);                                                   \
      YErrFatal("%s", (text));                                                                    \
    }                                                                                             \
  } while (0)

// Out-of-range index of a container: recoverable report under the element type's name.
#define YREPORTINDEX(typeName, index, count)                                                      \
  YErrReportErrorFmt(YERR_INDEX, (typeName), YERR_KIND_TYPE, 1, 1,                                \
                     "index (0x%08X), array size (0x%08X)", (unsigned)(index), (unsigned)(count))

// ---- exception filter, freeze watchdog and thread logs -----------------------------------------
// Key-state hook of the platform layer: nonzero while Ctrl, Alt and Shift are held and Page Down
// is pressed. Without one the watchdog watches the heartbeat only.
typedef int (*YERRHOTKEYHOOK)();

// Turns SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGTRAP into a fatal report with a "Crash" log, then
// lets the signal's default action end the process. Also gives the calling thread its signal stack.
void     YErrInstallExceptionFilter();
// A signal stack for the calling thread, so that its stack overflow is reported too (the filter's
// installer gets one; other threads call this once). 1 on success.
int      YErrInstallThreadSignalStack();
void     YErrRemoveThreadSignalStack();      // before a thread with a signal stack ends
void     YErrStartFreezeWatchdog (uint32_t seconds, int hotKey);   // both 0: stop
void     YErrStopFreezeWatchdog  ();                                 // waits up to 1000 ms
void     YErrHeartbeat           ();
void     YErrPauseFreezeWatchdog ();
void     YErrResumeFreezeWatchdog();
void     YErrSetHotKeyHook       (YERRHOTKEYHOOK hook);              // null: no hot key
YERRHOTKEYHOOK YErrGetHotKeyHook ();
// Logs every registered thread into a new error log of that kind.
void     YErrDumpThreads         (const char* message, const char* kind);
// Tests: the watchdog's one-second wait in milliseconds (0 restores 1000).
void     YErrSetFreezeWatchdogTick(uint32_t milliseconds);
