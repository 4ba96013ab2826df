// OsClipboard: text on the system clipboard, UTF-8 on both sides. The clipboard needs SDL's
// video subsystem; without it every call fails. Failures go to the debug output.
#pragma once

#include <cstddef>

// ---- functions -------------------------------------------------------------------------------
// The clipboard's text in a new allocation of the library allocator, or null on failure.
char*     OsClipboardGetString     ();
void      OsClipboardFreeString    (char* string);              // null is ignored
// At most bufferSize - 1 bytes, always terminated (cut at a character boundary). 1, or 0 on failure.
int       OsClipboardGetStringInto (char* buffer, size_t bufferSize);
// Replaces the clipboard's content; 1, or 0 on failure.
int       OsClipboardSetString     (const char* string);
