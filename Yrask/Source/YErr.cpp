// The error reporter: message composition, handlers, the question to the user, the last error,
// error texts, the fatal location and the thread registry. Everything here works in fixed
// buffers and takes its list nodes from malloc, so that reports still work when YMem is broken.
#include "YErr.h"

#include "YErrInt.h"
#include "YMsg.h"
#include "YReg.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <pthread.h>

namespace {

// ---- message texts ---------------------------------------------------------------------------
const char* const s_texts[YERR_TEXT_COUNT] = {
  "ERROR #%u (0x%08x)",
  "This application has encountered a critical error:\n\n%s\n",
  "Program:\t%s\n",
  "File:\t%s\nLine:\t%d\n",
  "Function:\t%s\n",
  "Object:\t%s\n",
  "Handle:\t%s\n",
  "Expr:\t%s\n\n",
  "\n%s\n\n",
  "Press OK to terminate the application.",
  "Do you wish to keep running anyway?\n\tOK:\tKeep running\n\tCancel:\tTerminate application",
  "File:\t%s\n",
  "Do you wish to break to the debugger?\n\tYes:\tBreak to debugger\n\tNo:\tTerminate application",
  "Do you wish to break to the debugger?\n\tYes:\tBreak to debugger\n\tNo:\tTerminate application"
  "\n\tCancel:\tKeep running",
  "Exception:\t%s\n",
  "The instruction at \"0x%08X\" referenced memory at \"0x%08X\".\nThe memory could not be \"%s\".",
  "read",
  "written",
  "Couldn't locate the \"DbgHelp.dll\" debugging DLL.\n\nSome debugging information will be missing "
  "from error log files. Press OK to continue, or press Cancel to terminate the program.",
  "Missing Debugging DLL",
};

// Indices into s_texts, so the order must match the table. AddText hands its arguments to these
// formats without a compiler check: changing a placeholder in a text means changing the calls that
// use it.
enum : unsigned {
  TEXT_ERRORNUM = 0, TEXT_CRITICAL, TEXT_PROGRAM, TEXT_FILELINE, TEXT_FUNCTION, TEXT_OBJECT,
  TEXT_HANDLE, TEXT_EXPR, TEXT_TEXT, TEXT_ASK_OK, TEXT_ASK_OKCANCEL, TEXT_FILE, TEXT_ASK_YESNO,
  TEXT_ASK_YESNOCANCEL, TEXT_EXCEPTION,
};

// The library's own facility and the two more the program's module answers for.
constexpr uint32_t FACILITY_YRASK   = 0x510;
constexpr uint32_t FACILITY_EXTRA1  = 0x876;
constexpr uint32_t FACILITY_EXTRA2  = 0x878;
// errno values without a system error number of their own travel as this plus the errno value.
constexpr uint32_t ERRNO_CODE_BIT   = 0x20000000;

// ---- module state ----------------------------------------------------------------------------
struct HANDLER {
  HANDLER*    prev;
  HANDLER*    next;
  YERRHANDLER handler;   // null while removal waits for the handler walk to end
};

// FindSource takes the first match, so the order of the list decides between two entries for one
// facility.
struct SOURCE {
  SOURCE*     next;
  uint32_t    facility;
  const void* module;
};

// One slot for the whole process. The thread id keeps YErrFatal on one thread from taking a
// location set by another.
struct FATALLOCATION {
  const char* file;
  int         line;
  uint32_t    threadId;
};

pthread_mutex_t s_generalLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
// A lock of its own, because the general lock is held for as long as the dialog is open, and
// threads can still register and leave in that time.
pthread_mutex_t s_threadLock  = PTHREAD_MUTEX_INITIALIZER;

HANDLER*        s_handlers;
// Number of handler walks under way, guarded by the general lock. While it is not 0, removed
// handlers are marked but not freed.
int             s_handlerWalk;
SOURCE*         s_sources;
int             s_sourcesRegistered;
FATALLOCATION   s_fatal;
// The first s_threadCount entries are in use, in no particular order.
YERRTHREAD      s_threads[YERR_MAX_THREADS];
int             s_threadCount;

thread_local uint32_t s_lastError;

std::atomic<int>               s_reporting;
std::atomic<int>               s_muted;
std::atomic<int>               s_debugErrorOutput;
std::atomic<int>               s_debugMemory{-1};   // -1: not read yet
std::atomic<YERRDIALOGHOOK>    s_dialogHook;
std::atomic<YERRDEBUGGERPROBE> s_debuggerProbe;
std::atomic<YDEBUGOUTPUTHOOK>  s_debugOutputHook;

// Report buffers: one report runs at a time (s_reporting), so they need not live on the stack,
// which may be small in a crash.
char s_message    [YERR_MESSAGE_CHARS];
char s_errorText  [YERR_ERRTEXT_CHARS];
char s_programPath[YERR_PATH_CHARS];
char s_caption    [YERR_PATH_CHARS];
char s_displayName[1024];
char s_debugLine  [YERR_MESSAGE_CHARS];

const char s_ownModule[] = "Yrask";

// ---- errno and system error numbers ----------------------------------------------------------
struct ERRNOCODE {
  uint32_t code;
  int      err;
};

// First match wins in both directions.
const ERRNOCODE s_errnoCodes[] = {
  {0, 0},           {2, ENOENT},        {3, ENOTDIR},      {4, EMFILE},     {4, ENFILE},
  {5, EACCES},      {5, EPERM},         {5, EISDIR},       {6, EBADF},      {8, ENOMEM},
  {17, EXDEV},      {19, EROFS},        {50, ENOTSUP},     {50, ENOSYS},    {80, EEXIST},
  {87, EINVAL},     {109, EPIPE},       {112, ENOSPC},     {145, ENOTEMPTY}, {170, EBUSY},
  {206, ENAMETOOLONG}, {223, EFBIG},    {1117, EIO},       {1460, ETIMEDOUT},
};

// Leaves *err alone when it returns false. 0x20000068 gives 0x68, or 104, through the first test;
// 5 gives EACCES through the table. Code 0 succeeds with errno 0.
bool CodeToErrno(uint32_t code, int* err) {
  if ((code & 0xFFFF0000) == ERRNO_CODE_BIT) {
    *err = static_cast<int>(code & 0xFFFF);
    return true;
  }
  for (const ERRNOCODE& e : s_errnoCodes)
    if (e.code == code) {
      *err = e.err;
      return true;
    }
  return false;
}

// Bits 16 to 27: 0x05100007 gives 0x510. Codes built with ERRNO_CODE_BIT give 0, as that bit lies
// above the field.
uint32_t Facility(uint32_t code) { return (code >> 16) & 0xFFF; }

// ---- bounded text assembly -------------------------------------------------------------------
class CTextBuilder {
public:
  // The size must be at least 1, because the terminator is written at once. The buffer stays the
  // caller's.
  CTextBuilder(char* buffer, size_t size) : m_buffer(buffer), m_size(size), m_length(0) { m_buffer[0] = 0; }
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AddText(unsigned index, ...);
private:
  void AddV(const char* format, va_list args);
  char*  m_buffer;
  size_t m_size;
  size_t m_length;
};

void CTextBuilder::AddV(const char* format, va_list args) {
  // A full buffer drops further text without a sign to the caller.
  if (m_length + 1 >= m_size)
    return;
  int n = vsnprintf(m_buffer + m_length, m_size - m_length, format, args);
  if (n < 0)
    return;
  m_length += static_cast<size_t>(n);
  // vsnprintf returns the length it wanted, not what it stored. With 2000 of 2048 used and 100
  // characters to add, 47 fit and the length would become 2100; it is held at 2047, where the
  // terminator is.
  if (m_length > m_size - 1)
    m_length = m_size - 1;
}

void CTextBuilder::Add(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AddV(format, args);
  va_end(args);
}

void CTextBuilder::AddText(unsigned index, ...) {
  va_list args;
  va_start(args, index);
  AddV(YErrMessageText(index), args);
  va_end(args);
}

// The size counts the terminator, and a size of 0 writes nothing. Longer sources are cut and still
// terminated.
void CopyBounded(char* dest, const char* source, size_t size) {
  if (!size)
    return;
  size_t n = strnlen(source, size - 1);
  memcpy(dest, source, n);
  dest[n] = 0;
}

// ---- report steps ----------------------------------------------------------------------------
// The dialog caption: the program's file name up to its last '.'.
void MakeCaption(const char* programPath) {
  // "/opt/tool.v2.bin" gives "tool.v2". A name whose last dot is its first character gives an
  // empty caption.
  const char* slash = strrchr(programPath, '/');
  CopyBounded(s_caption, slash ? slash + 1 : programPath, sizeof s_caption);
  if (char* dot = strrchr(s_caption, '.'))
    *dot = 0;
}

// A mangled type name shows as "plain (mangled)"; other names stay as they are.
const char* DisplayName(const char* name, int lineOrKind) {
  if (!name[0] || (lineOrKind != YERR_KIND_TYPE && lineOrKind != YERR_KIND_HANDLE))
    return name;
  // The first characters of type names as GCC and Clang mangle them: a length digit, N for nested
  // or S for standard names, and _Z for full symbols. "3Foo" shows as "Foo (3Foo)". This is a
  // rough filter; what the demangler rejects comes back unchanged.
  bool mangledForm = (name[0] >= '0' && name[0] <= '9') || name[0] == 'N' || name[0] == 'S' ||
                     strncmp(name, "_Z", 2) == 0;
  if (!mangledForm || !name[1])
    return name;
  int   status = 0;
  // With no buffer given, the result comes from malloc and must go back through free, which is why
  // it is copied to s_displayName first.
  char* plain  = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || !plain) {
    free(plain);
    return name;
  }
  snprintf(s_displayName, sizeof s_displayName, "%s (%s)", plain, name);
  free(plain);
  return s_displayName;
}

void WriteDebugLine(uint32_t code, const char* name, int lineOrKind) {
  CTextBuilder line(s_debugLine, sizeof s_debugLine);
  line.Add("%s", name);
  // A positive value prints as a line number, as in "main.cpp(42) : error 7: ...". Other values
  // add nothing to the name.
  if (lineOrKind > 0)
    line.Add("(%u)", static_cast<unsigned>(lineOrKind));
  line.Add(" : error %u: %s\n", code & 0xFFFF, s_errorText);
  YDebugOutput(s_debugLine);
}

// Reads s_errorText and s_programPath, so RunReport must fill both before the call.
void ComposeMessage(uint32_t code, const char* name, int lineOrKind, const char* text) {
  CTextBuilder msg(s_message, sizeof s_message);
  msg.AddText(TEXT_CRITICAL, s_errorText);
  msg.AddText(TEXT_PROGRAM, s_programPath);
  if (name[0]) {
    // Kinds and line numbers share one parameter, so a value that is none of the kinds listed here
    // is shown as a line number. An empty name leaves the line out.
    switch (lineOrKind) {
      case YERR_KIND_FUNCTION:  msg.AddText(TEXT_FUNCTION, name); break;
      case YERR_KIND_TYPE:      msg.AddText(TEXT_OBJECT, name); break;
      case YERR_KIND_HANDLE:    msg.AddText(TEXT_HANDLE, name); break;
      case YERR_KIND_FILE:      msg.AddText(TEXT_FILE, name); break;
      case YERR_KIND_EXCEPTION: msg.AddText(TEXT_EXCEPTION, name); break;
      default:                  msg.AddText(TEXT_FILELINE, name, lineOrKind); break;
    }
  }
  msg.AddText(code == YERR_ASSERTION ? TEXT_EXPR : TEXT_TEXT, text);
}

enum ANSWERACTION { ACTION_CONTINUE, ACTION_BREAK, ACTION_TERMINATE };

// One situation with its wording, its buttons and the meaning of the answers. An answer that
// equals neither continuing nor breaking terminates.
struct QUESTION {
  unsigned    text;
  YERRBUTTONS buttons;
  int         defaultButton;
  int         warningIcon;
  YERRANSWER  continuing;   // YERR_ANSWER_NONE: no answer continues
  YERRANSWER  breaking;
};

// Rows by (debugger present, recoverable).
const QUESTION s_questions[2][2] = {
  {{TEXT_ASK_OK, YERR_BUTTONS_OK, 0, 0, YERR_ANSWER_NONE, YERR_ANSWER_NONE},
   {TEXT_ASK_OKCANCEL, YERR_BUTTONS_OKCANCEL, 1, 1, YERR_ANSWER_OK, YERR_ANSWER_NONE}},
  {{TEXT_ASK_YESNO, YERR_BUTTONS_YESNO, 1, 0, YERR_ANSWER_NONE, YERR_ANSWER_YES},
   {TEXT_ASK_YESNOCANCEL, YERR_BUTTONS_YESNOCANCEL, 1, 1, YERR_ANSWER_CANCEL, YERR_ANSWER_YES}},
};

ANSWERACTION ActionOf(const QUESTION& q, YERRANSWER answer, bool debugger) {
  // With a debugger present a missing answer passes both tests below and terminates.
  if (answer == YERR_ANSWER_NONE && !debugger)   // the dialog could not be shown
    return ACTION_BREAK;
  // YERR_ANSWER_NONE in the row means that no answer continues. Without the first test, a missing
  // answer to the Yes/No question would equal it and let the program run on.
  if (q.continuing != YERR_ANSWER_NONE && answer == q.continuing)
    return ACTION_CONTINUE;
  if (q.breaking != YERR_ANSWER_NONE && answer == q.breaking)
    return ACTION_BREAK;
  return ACTION_TERMINATE;
}

// Needs the general lock and no walk under way, since a walk could be standing on a node freed
// here.
void SweepRemovedHandlers() {
  HANDLER* node = s_handlers;
  while (node) {
    // Read before the node may be freed.
    HANDLER* next = node->next;
    if (!node->handler) {
      (node->prev ? node->prev->next : s_handlers) = next;
      if (next)
        next->prev = node->prev;
      free(node);
    }
    node = next;
  }
}

// Walks the handlers from the head; false when one stopped the report. Runs under the lock.
bool CallHandlers(uint32_t code, const char* name, int lineOrKind, const char* text) {
  bool goOn = true;
  // The lock is recursive, so a handler can remove handlers, itself included, during the walk. The
  // raised count makes that mark the nodes instead of freeing the one in use. A handler added
  // meanwhile goes in at the head, behind this walk, and is first called by the next report.
  ++s_handlerWalk;
  for (HANDLER* node = s_handlers; node; node = node->next) {
    // Handlers run newest first, and a return of 0 ends the walk, so older ones do not see the
    // report.
    if (node->handler && !node->handler(code, s_errorText, name, lineOrKind, text)) {
      goOn = false;
      break;
    }
  }
  // Frees what was marked during the walk, once the outermost walk is over.
  if (--s_handlerWalk == 0)
    SweepRemovedHandlers();
  return goOn;
}

ANSWERACTION AskUser(const QUESTION& q, bool debugger, bool recoverable, uint32_t code,
                     const char* name, int lineOrKind, const char* text) {
  // Held through the handlers and the dialog: other threads that need this lock wait until the
  // question is answered.
  YErrGeneralLock lock;
  // A handler that stops the report also takes the place of the answer. No dialog appears; a
  // recoverable error continues and another one terminates.
  if (!CallHandlers(code, name, lineOrKind, text))
    return recoverable ? ACTION_CONTINUE : ACTION_TERMINATE;
  YERRDIALOG dialog = {s_caption, s_message, q.buttons, q.defaultButton, q.warningIcon, recoverable,
                       YMsgGetDialogOwner()};
  // Loaded once, so that the pointer tested is the pointer called even if another thread changes
  // the hook in between.
  YERRDIALOGHOOK hook = s_dialogHook.load();
  YERRANSWER answer = hook ? hook(&dialog) : YErrSysDefaultDialog(&dialog);
  return ActionOf(q, answer, debugger);
}

int IsDebuggerPresent() {
  YERRDEBUGGERPROBE probe = s_debuggerProbe.load();
  return probe ? probe() : YErrSysTracerPresent();
}

// Expects s_reporting to be claimed by YErrReportError, as it fills the static report buffers.
// Returns 1 when the program goes on, also after a break; termination does not return.
int RunReport(uint32_t code, const char* name, int lineOrKind, const char* text, int recoverable,
              int exitCode) {
  name = name ? name : "";
  text = text ? text : "";
  YErrBeginReportLog();
  if (!YErrSysProgramPath(s_programPath, sizeof s_programPath))
    s_programPath[0] = 0;
  MakeCaption(s_programPath);

  // Codes without a text show their number: 0x05100007 becomes "ERROR #7 (0x05100007)".
  if (!YErrGetErrorText(code, s_errorText, sizeof s_errorText) || !s_errorText[0])
    snprintf(s_errorText, sizeof s_errorText, YErrMessageText(TEXT_ERRORNUM), code & 0xFFFF, code);

  // For display and the log only. The handlers in AskUser get the name as the caller passed it.
  const char* shownName = DisplayName(name, lineOrKind);
  WriteDebugLine(code, shownName, lineOrKind);
  ComposeMessage(code, shownName, lineOrKind, text);
  if (!YErrGetNoLogs())
    YErrWriteLog(s_message);

  bool debugger = IsDebuggerPresent() != 0;
  const QUESTION& q = s_questions[debugger][recoverable != 0];
  // The question is added after the log is written, so the log holds the message without it. The
  // message is at most one less than the buffer, so there is room for at least the terminator; a
  // full message loses the question.
  size_t used = strlen(s_message);
  CopyBounded(s_message + used, YErrMessageText(q.text), sizeof s_message - used);

  switch (AskUser(q, debugger, recoverable != 0, code, name, lineOrKind, text)) {
    case ACTION_CONTINUE:
      return 1;
    case ACTION_BREAK:
      YErrSysBreak();
      return 1;
    case ACTION_TERMINATE:
      break;
  }
  // From here on, reports raised while the process shuts down return 0 at the first test in
  // YErrReportError.
  s_muted = 1;
  YErrSysTerminate(exitCode);
}

void RegisterOwnSources() {
  YErrGeneralLock lock;
  if (s_sourcesRegistered)
    return;
  // Set before the allocations, so a failed malloc is not tried again until YErrDestroy clears the
  // flag.
  s_sourcesRegistered = 1;
  // Own sources go to the tail, so a source that a caller has registered for the same facility is
  // found first.
  SOURCE** tail = &s_sources;
  while (*tail)
    tail = &(*tail)->next;
  for (uint32_t facility : {FACILITY_YRASK, FACILITY_EXTRA1, FACILITY_EXTRA2}) {
    SOURCE* node = static_cast<SOURCE*>(malloc(sizeof(SOURCE)));
    if (!node)
      return;
    *node = {nullptr, facility, s_ownModule};
    *tail = node;
    tail  = &node->next;
  }
}

// The lock is released on return and YErrDestroy frees the nodes, so use the result for a null
// test and do not read through it later.
const SOURCE* FindSource(uint32_t facility) {
  YErrGeneralLock lock;
  for (const SOURCE* node = s_sources; node; node = node->next)
    if (node->facility == facility)
      return node;
  return nullptr;
}

// A stored value is reduced to 0 or 1, so 5 reads as 1. The fallback comes back unchanged when
// there is no value.
int ReadOption(const char* name, int fallback) {
  uint32_t value = 0;
  return YRegLoadValue("Internal", name, 0, &value) ? value != 0 : fallback;
}

// A caller's text from its format and arguments; no format gives an empty text.
void FormatText(char* text, size_t size, const char* format, va_list args) {
  if (!format) {
    text[0] = 0;
    return;
  }
  vsnprintf(text, size, format, args);
}

}  // namespace

// ---- shared internals ------------------------------------------------------------------------
const char* YErrMessageText(unsigned index) { return index < YERR_TEXT_COUNT ? s_texts[index] : ""; }

void YErrLockGeneral()   { pthread_mutex_lock(&s_generalLock); }
void YErrUnlockGeneral() { pthread_mutex_unlock(&s_generalLock); }

// Hands out a copy, so the caller can work on it without the lock. Threads in it may have ended
// since. Entries beyond maxThreads are left out.
int YErrGetThreads(YERRTHREAD* threads, int maxThreads) {
  pthread_mutex_lock(&s_threadLock);
  int n = s_threadCount < maxThreads ? s_threadCount : maxThreads;
  for (int i = 0; i < n; ++i)
    threads[i] = s_threads[i];
  pthread_mutex_unlock(&s_threadLock);
  return n;
}

// ---- reporting -------------------------------------------------------------------------------
int YErrReportError(uint32_t code, const char* name, int lineOrKind, const char* text,
                    int recoverable, int exitCode) {
  if (s_muted.load())
    return 0;
  int idle = 0;
  // Lets one report in. A second one, from another thread or from a handler of the first, gets 0
  // at once instead of waiting; waiting inside a handler would never end, and going on would
  // overwrite the buffers in use.
  if (!s_reporting.compare_exchange_strong(idle, 1))
    return 0;
  int result = RunReport(code, name, lineOrKind, text, recoverable, exitCode);
  s_reporting = 0;
  return result;
}

int YErrReportErrorFmt(uint32_t code, const char* name, int lineOrKind, int recoverable,
                       int exitCode, const char* format, ...) {
  // On the stack, because formatting happens before s_reporting is claimed and two threads may be
  // here together.
  char text[YERR_MESSAGE_CHARS];
  va_list args;
  va_start(args, format);
  FormatText(text, sizeof text, format, args);
  va_end(args);
  return YErrReportError(code, name, lineOrKind, text, recoverable, exitCode);
}

// Call it on the same thread just before YErrFatal. The file pointer is kept without a copy, so it
// must outlive that call, as __FILE__ does.
void YErrSetFatalLocation(const char* file, int line) {
  YErrGeneralLock lock;
  s_fatal = {file, line, YErrSysThreadId()};
}

void YErrFatal(const char* format, ...) {
  // Stays like this when this thread has set no location; the null name then leaves the location
  // line out of the message.
  FATALLOCATION where = {nullptr, 0, 0};
  {
    YErrGeneralLock lock;
    if (s_fatal.file && s_fatal.threadId == YErrSysThreadId()) {
      where   = s_fatal;
      // Cleared so that a later fatal error does not show this location again.
      s_fatal = {nullptr, 0, 0};
    }
  }
  char text[YERR_MESSAGE_CHARS];
  va_list args;
  va_start(args, format);
  FormatText(text, sizeof text, format, args);
  va_end(args);
  YErrReportError(YERR_FATAL, where.file, where.line, text, 0, 1);
  // Reached when the report was refused, because reports are muted or one is running, and when it
  // ended in a break. A fatal error must not return in these cases either.
  YErrSysTerminate(1);
}

int YErrIsReporting() { return s_reporting.load(); }

void YErrMuteReports(int mute) { s_muted = mute != 0; }

void YErrSetDialogHook(YERRDIALOGHOOK hook) { s_dialogHook = hook; }

void YErrSetDebuggerProbe(YERRDEBUGGERPROBE probe) { s_debuggerProbe = probe; }

// ---- last error and error texts --------------------------------------------------------------
int YErrSetLastError(uint32_t code) {
  s_lastError = code;
  int err = 0;
  // errno follows where the code has a counterpart and keeps its value otherwise.
  if (CodeToErrno(code, &err))
    errno = err;
  return 0;
}

uint32_t YErrGetLastError() { return s_lastError; }

// The reverse of CodeToErrno, though not an exact one: EPERM gives 5, which turns back into
// EACCES. An errno without a row survives the round trip, as 104 becomes 0x20000068.
uint32_t YErrFromErrno(int err) {
  for (const ERRNOCODE& e : s_errnoCodes)
    if (e.err == err)
      return e.code;
  return ERRNO_CODE_BIT | static_cast<uint32_t>(err);
}

// Returns 1 with a text in the buffer, or 0 with an empty string. A null buffer or a size of 0 is
// a fatal error and ends the process.
int YErrGetErrorText(uint32_t code, char* buffer, size_t size) {
  if (!buffer) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("buffer");
  }
  if (!size) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("bufferchars");
  }
  buffer[0] = 0;
  // Must come before FindSource, which would otherwise miss the library's own facilities.
  RegisterOwnSources();
  // A registered source is one of the program's modules, which carry no message table.
  if (FindSource(Facility(code)))
    return 0;
  int err = 0;
  if (!CodeToErrno(code, &err))
    return 0;
  char scratch[YERR_ERRTEXT_CHARS];
  // This strerror_r returns the text's address, which need not be scratch, so the copy is made
  // from the return value.
  CopyBounded(buffer, strerror_r(err, scratch, sizeof scratch), size);
  return buffer[0] != 0;
}

// Returns 0 when malloc fails. Entries go to the head without a check for duplicates, so the
// newest one for a facility is the one found.
int YErrRegisterErrorSource(uint32_t facility, const void* module) {
  SOURCE* node = static_cast<SOURCE*>(malloc(sizeof(SOURCE)));
  if (!node)
    return 0;
  YErrGeneralLock lock;
  *node     = {s_sources, facility, module};
  s_sources = node;
  return 1;
}

// ---- handlers --------------------------------------------------------------------------------
void YErrRegisterHandler(YERRHANDLER handler) {
  // Null marks a removed node, so it cannot be registered.
  if (!handler)
    return;
  HANDLER* node = static_cast<HANDLER*>(malloc(sizeof(HANDLER)));
  if (!node)
    return;
  YErrGeneralLock lock;
  *node = {nullptr, s_handlers, handler};
  if (s_handlers)
    s_handlers->prev = node;
  s_handlers = node;
}

void YErrRemoveHandler(YERRHANDLER handler) {
  YErrGeneralLock lock;
  // Marks every entry with this handler: one registered twice is called twice per report, but a
  // single removal takes out both.
  for (HANDLER* node = s_handlers; node; node = node->next)
    if (node->handler == handler)
      node->handler = nullptr;
  // During a walk the nodes stay in place, and CallHandlers frees them at its end.
  if (!s_handlerWalk)
    SweepRemovedHandlers();
}

// ---- options ---------------------------------------------------------------------------------
void YErrSetDebugErrorOutput(int on) { s_debugErrorOutput = on != 0; }
int  YErrGetDebugErrorOutput()       { return s_debugErrorOutput.load(); }

void YErrReportLeakedHandle(const char* kind, const char* detail) {
  // The option is read at the first leak and then kept, so a later change to the stored value has
  // no effect in this run.
  if (s_debugMemory.load() < 0)
    s_debugMemory = ReadOption("Debug Memory", 0);
  if (!s_debugMemory.load())
    return;
  char subject[YERR_PATH_CHARS];
  if (detail)
    snprintf(subject, sizeof subject, "%s (%s)", kind ? kind : "", detail);
  else
    snprintf(subject, sizeof subject, "%s", kind ? kind : "");
  // With debug error output on, the leak becomes one line of debug text; there is no log, handler
  // call or dialog.
  if (s_debugErrorOutput.load()) {
    YDebugPrintf("Yrask Error : handle never released -- %s\n", subject);
    return;
  }
  YErrReportError(YERR_HANDLELEAK, subject, YERR_KIND_HANDLE, nullptr, 1, 1);
}

int YErrCheckDebugHelp(int) { return 1; }

// ---- threads ---------------------------------------------------------------------------------
void YErrRegisterThread(uintptr_t thread, uint32_t threadId) {
  pthread_mutex_lock(&s_threadLock);
  bool known = false;
  // A thread id already listed keeps its first entry. When the table is full, the thread is left
  // out without notice.
  for (int i = 0; i < s_threadCount; ++i)
    known |= s_threads[i].threadId == threadId;
  if (!known && s_threadCount < YERR_MAX_THREADS)
    s_threads[s_threadCount++] = {thread, threadId};
  pthread_mutex_unlock(&s_threadLock);
}

void YErrUnregisterThread(uintptr_t, uint32_t threadId) {
  pthread_mutex_lock(&s_threadLock);
  for (int i = 0; i < s_threadCount; ++i)
    if (s_threads[i].threadId == threadId) {
      // The last entry fills the gap, so the order changes: removing 11 from 11, 12, 13 leaves 13,
      // 12.
      s_threads[i] = s_threads[--s_threadCount];
      break;
    }
  pthread_mutex_unlock(&s_threadLock);
}

// ---- debugger output -------------------------------------------------------------------------
void YDebugOutput(const char* text) {
  if (!text)
    return;
  YDEBUGOUTPUTHOOK hook = s_debugOutputHook.load();
  // A hook replaces the output to stderr; it does not add to it.
  if (hook) {
    hook(text);
    return;
  }
  fputs(text, stderr);
}

void YDebugSetOutputHook(YDEBUGOUTPUTHOOK hook) { s_debugOutputHook = hook; }

void YDebugPrintf(const char* format, ...) {
  // Longer text is cut at 255 characters, and a newline at its end is then lost.
  char text[256];
  va_list args;
  va_start(args, format);
  FormatText(text, sizeof text, format, args);
  va_end(args);
  YDebugOutput(text);
}

// ---- module life -----------------------------------------------------------------------------
void YErrInitialize() {
  // The current setting is the fallback, so a choice made before start-up holds unless a stored
  // value overrides it.
  s_debugErrorOutput = ReadOption("Debug Error Output", s_debugErrorOutput.load());
  YErrSetNoMinidumps(ReadOption("No Minidumps", YErrGetNoMinidumps()));
  YErrRegisterThread(static_cast<uintptr_t>(pthread_self()), YErrSysThreadId());
}

void YErrDestroy() {
  {
    YErrGeneralLock lock;
    // Marked first and swept only outside a walk, so a call from within a handler leaves the
    // freeing to CallHandlers.
    for (HANDLER* node = s_handlers; node; node = node->next)
      node->handler = nullptr;
    if (!s_handlerWalk)
      SweepRemovedHandlers();
    while (SOURCE* node = s_sources) {
      s_sources = node->next;
      free(node);
    }
    // Lets the next YErrGetErrorText enter the library's own sources again, since error texts can
    // still be asked for after shut-down.
    s_sourcesRegistered = 0;
  }
  pthread_mutex_lock(&s_threadLock);
  s_threadCount = 0;
  pthread_mutex_unlock(&s_threadLock);
}
