// Internals shared by the SDL modules of the window layer (Input, OsGui, OsIME, OsSdlEvents,
// OsGuiDialog). Not for callers outside the layer; tests reach the ring and counters here.
#pragma once

#include "Os/Input.h"
#include "Os/OSSystem.h"
#include "Os/OsGui.h"
#include "Os/Time.h"

#include <SDL.h>
#include <cstdint>

// ---- windows ---------------------------------------------------------------------------------
struct OsWindow {
  SDL_Window*       sdl;           // null for a window record without a system window (tests)
  OSWINDOWPROC      proc;
  OsGuiRect         normal;        // the restored rectangle while maximised or minimised
  int               normalKnown;
};

// The main window without the assertion: null before registration.
OsWindow* OsGuiPeekMainWindow      ();
OsWindow* OsGuiWindowFromSdl       (SDL_Window* window);
// Frees the system cursors before the video subsystem goes.
void      OsGuiReleaseCursors      ();

// ---- input ring and state --------------------------------------------------------------------
void      OsInputPush              (int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d);
int       OsInputPop               (int32_t* kind, int32_t* a, int32_t* b, int32_t* c, int32_t* d);
void      OsInputStampTime         (int32_t d);
uint32_t  OsInputHeldButtons       ();
int       OsInputIsAppActive       ();
// Back to the initial state: empty ring, mode 0, nothing held, no chained procedure.
void      OsInputReset             ();
// Calls of SDL_CaptureMouse since the last reset.
void      OsInputGetCaptureCounts  (uint32_t* captures, uint32_t* releases);

// ---- input method feed -------------------------------------------------------------------------
constexpr int OSIME_MAX_MESSAGES = 4;
// The messages an editing event gives (0 while the enable count is 0).
int       OsIMETranslateEditing    (const char* text, int32_t start, int32_t length,
                                    OsWindowMessage* out);
// The messages committed text gives while composing; -1 when not composing (plain characters).
int       OsIMETranslateText       (const char* text, OsWindowMessage* out);

// ---- helpers ---------------------------------------------------------------------------------------
inline intptr_t OsMakeLParam(int32_t lo, int32_t hi) {
  return (intptr_t)(uint32_t)(((uint32_t)(uint16_t)lo) | ((uint32_t)(uint16_t)hi << 16));
}
inline int32_t  OsLParamLo(intptr_t lp) { return (int16_t)(uint16_t)((uint32_t)lp & 0xFFFF); }
inline int32_t  OsLParamHi(intptr_t lp) { return (int16_t)(uint16_t)(((uint32_t)lp >> 16) & 0xFFFF); }
