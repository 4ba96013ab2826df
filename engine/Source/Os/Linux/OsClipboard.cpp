// The clipboard over SDL's, which holds UTF-8 text and needs the video subsystem (on the dummy
// driver it is SDL's own store). SDL cannot tell an empty clipboard from an empty text: both
// read as "".
#include "Os/OsClipboard.h"

#include "Os/OSSystem.h"
#include "YErr.h"
#include "YMem.h"

#include <SDL.h>
#include <cstring>

namespace {

void ReportFailure(const char* step) {
  OsOutputDebugString("OsClipboard: %s failed: %s", step, SDL_GetError());
}

// SDL's copy of the text (free with SDL_free), or null after the report.
char* SdlClipboardText() {
  char* text = SDL_GetClipboardText();   // without video it sets its error and returns ""
  if (text && SDL_WasInit(SDL_INIT_VIDEO))
    return text;
  ReportFailure("SDL_GetClipboardText");
  SDL_free(text);
  return nullptr;
}

// The length of the longest run of whole characters of text that fits in limit bytes.
size_t WholeCharacters(const char* text, size_t length, size_t limit) {
  if (length <= limit)
    return length;
  while (limit && ((uint8_t)text[limit] & 0xC0) == 0x80)   // text[limit] continues a character
    --limit;
  return limit;
}

}  // namespace

char* OsClipboardGetString() {
  char* text = SdlClipboardText();
  if (!text)
    return nullptr;
  size_t length = strlen(text);
  char*  copy   = static_cast<char*>(YMemAlloc(length + 1, __FILE__, __LINE__, 0));
  if (copy)
    memcpy(copy, text, length + 1);
  SDL_free(text);
  return copy;
}

void OsClipboardFreeString(char* string) {
  if (string)
    YMemFree(string, __FILE__, __LINE__, 0);
}

int OsClipboardGetStringInto(char* buffer, size_t bufferSize) {
  YPARAMCHECK(buffer, "buffer");
  if (!bufferSize)
    return 0;
  char* text = SdlClipboardText();
  if (!text) {
    buffer[0] = 0;
    return 0;
  }
  size_t length = WholeCharacters(text, strlen(text), bufferSize - 1);
  memcpy(buffer, text, length);
  buffer[length] = 0;
  SDL_free(text);
  return 1;
}

int OsClipboardSetString(const char* string) {
  YPARAMCHECK(string, "string");
  if (SDL_SetClipboardText(string) != 0) {
    ReportFailure("SDL_SetClipboardText");
    return 0;
  }
  return 1;
}
