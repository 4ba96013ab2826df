// OsIME: the input method as SDL reports it (editing and text events).
#include "Os/OsIME.h"

#include "Base/Utf8.h"
#include "Os/Linux/OsSdlInt.h"
#include "YErr.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

namespace {

// Enable calls nest; while this is 0, both translate functions ignore their input.
uint32_t s_enableCount;
int      s_composing;
char     s_composition[OSIME_TEXT_BYTES];
char     s_result[OSIME_TEXT_BYTES];
int32_t  s_cursor;        // code points before the cursor
int32_t  s_selection;     // code points selected after the cursor

// Copies at most size - 1 bytes, never cutting a UTF-8 sequence, and terminates.
void CopyBounded(char* dst, uint32_t size, const char* src) {
  if (!size)
    return;
  uint32_t n = (uint32_t)strlen(src);
  // src[n] is the first byte left out; if it continues a sequence, the cut moves back to that
  // sequence's start. With size 4 and the bytes 61 62 C3 A9, n goes from 3 to 2 and "ab" is
  // copied.
  if (n > size - 1) {
    n = size - 1;
    while (n && ((uint8_t)src[n] & 0xC0) == 0x80)
      --n;
  }
  memcpy(dst, src, n);
  dst[n] = 0;
}

// UTF-16 units of the first `points` code points of the text (all of it for -1).
int32_t UnitsOf(const char* text, int32_t points) {
  int32_t units = 0;
  for (int32_t i = 0; points < 0 || i < points; ++i) {
    uint32_t bytes = 0;
    uint32_t c = UTF8DecodeChar(text, &bytes);
    // The test for zero bytes also keeps the loop from standing still when points is -1.
    if (c == UTF8_ENDOFTEXT || !bytes)
      break;
    text += bytes;
    // Code points from 0x10000 up take a surrogate pair, and a malformed sequence counts as one
    // unit.
    units += (c != UTF8_BADCHAR && c >= 0x10000) ? 2 : 1;
  }
  return units;
}

OsWindowMessage Message(uint32_t msg, intptr_t lparam = 0) { return {msg, 0, lparam}; }

// Sent through the main window, as a change of input context is.
void SendContextChange() {
  OsGuiSendMessage(OsGuiGetWindow(0), OS_WM_IME_SETCONTEXT, 1, 0);
}

}  // namespace

// ---- feed ------------------------------------------------------------------------------------
int OsIMETranslateEditing(const char* text, int32_t start, int32_t length, OsWindowMessage* out) {
  // out needs room for two messages; the return value says how many were written.
  if (!s_enableCount || !text)
    return 0;
  int n = 0;
  // Empty text means the composition was emptied or cancelled. It yields messages only if one was
  // running.
  if (!*text) {
    if (!s_composing)
      return 0;
    s_composing = 0;
    s_composition[0] = 0;
    s_cursor = s_selection = 0;
    out[n++] = Message(OS_WM_IME_COMPOSITION, OS_GCS_COMPSTR | OS_GCS_CURSORPOS);
    out[n++] = Message(OS_WM_IME_ENDCOMPOSITION);
    return n;
  }
  if (!s_composing) {
    s_composing = 1;
    out[n++] = Message(OS_WM_IME_STARTCOMPOSITION);
  }
  CopyBounded(s_composition, sizeof s_composition, text);
  // A negative start or length is taken as 0.
  s_cursor = start < 0 ? 0 : start;
  s_selection = length < 0 ? 0 : length;
  out[n++] = Message(OS_WM_IME_COMPOSITION, OS_GCS_COMPSTR | OS_GCS_CURSORPOS);
  return n;
}

int OsIMETranslateText(const char* text, OsWindowMessage* out) {
  // -1 says that the text ended no composition, and out is left untouched.
  if (!s_enableCount || !s_composing || !text)
    return -1;
  // The result outlives the composition, so it can still be fetched when the messages are handled;
  // it stays until the next commit or OsIMEInitialize.
  CopyBounded(s_result, sizeof s_result, text);
  s_composing = 0;
  s_composition[0] = 0;
  s_cursor = s_selection = 0;
  out[0] = Message(OS_WM_IME_COMPOSITION, OS_GCS_RESULTSTR);
  out[1] = Message(OS_WM_IME_ENDCOMPOSITION);
  return 2;
}

// ---- interface -------------------------------------------------------------------------------
void OsIMEInitialize() {
  s_enableCount = 0;
  s_composing = 0;
  s_composition[0] = s_result[0] = 0;
  s_cursor = s_selection = 0;
}

void OsIMEDestroy() {
  OsIMEInitialize();
}

void OsIMEEnable(int flag) {
  if (flag) {
    // Only the first enable and the last matching disable change the context.
    if (s_enableCount++ == 0)
      SendContextChange();
    return;
  }
  if (!s_enableCount)
    return;
  if (--s_enableCount)
    return;
  // Detaching ends a composition in progress.
  if (s_composing) {
    // Cleared before the message goes out, so a handler that asks for the composition finds none.
    s_composing = 0;
    s_composition[0] = 0;
    s_cursor = s_selection = 0;
    OsGuiSendMessage(OsGuiGetWindow(0), OS_WM_IME_ENDCOMPOSITION, 0, 0);
  }
  SendContextChange();
}

uint32_t OsIMEGetEnableCount() { return s_enableCount; }

int OsIMELanguageFromLocale(const char* locale) {
  if (!locale)
    return OSIME_LANG_NONE;
  // Only the first two letters count, in lower case: "ja_JP.UTF-8" is Japanese, "C" is none.
  if (!strncmp(locale, "ja", 2))
    return OSIME_LANG_JAPANESE;
  if (!strncmp(locale, "ko", 2))
    return OSIME_LANG_KOREAN;
  if (!strncmp(locale, "zh", 2))
    return OSIME_LANG_CHINESE;
  return OSIME_LANG_NONE;
}

int OsIMEGetOpenLanguage() {
  if (!s_composing)
    return OSIME_LANG_NONE;
  // The POSIX order of precedence. The first variable with a value decides, even if it names none
  // of the three languages.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = getenv(name);
    if (value && *value)
      return OsIMELanguageFromLocale(value);
  }
  return OSIME_LANG_NONE;
}

int OsIMEGetCompositionString(char* buffer, uint32_t size) {
  YPARAMCHECK(buffer, "buffer");
  if (!size)
    return 0;
  // Zeroes the whole buffer, not just the byte after the text.
  memset(buffer, 0, size);
  CopyBounded(buffer, size, s_composition);
  return 1;
}

int OsIMEGetResultString(char* buffer, uint32_t size) {
  YPARAMCHECK(buffer, "buffer");
  if (!size)
    return 0;
  memset(buffer, 0, size);
  CopyBounded(buffer, size, s_result);
  return 1;
}

// Converts SDL's code points into UTF-16 units. With cursor 1, selection 2 and three characters
// below 0x10000, start and cursor are 1 and end is 3; were the first character above that, they
// would be 2 and 4. Outside a composition the outputs stay unwritten.
int OsIMEGetCompositionClause(int32_t* start, int32_t* end, int32_t* cursor) {
  YPARAMCHECK(start && end && cursor, "start && end && cursor");
  if (!s_composing)
    return 0;
  *cursor = UnitsOf(s_composition, s_cursor);
  *start = *cursor;
  *end = UnitsOf(s_composition, s_cursor + s_selection);
  return 1;
}

int OsIMEGetCandidateList(uint32_t, int32_t*, int32_t*, int32_t*, TYGrowableArray<OsIMECandidate>* candidates) {
  YPARAMCHECK(candidates, "candidates");
  // The caller's list is emptied even though there are no candidates to report, so no old entries
  // remain.
  candidates->Clear();
  return 0;
}
