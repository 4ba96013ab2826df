/*
 * Covers the screen with a black quad whose alpha follows a clock, and holds keyboard and mouse
 * events in a handler that returns 0 meanwhile. One static record carries the whole state.
 * ScreenFadeStart creates the layer and runs towards black, the picture then holds at full alpha,
 * and ScreenFadeIn runs back and ends the fade by itself. Time moves on only in the paint, which
 * works out the alpha, draws, and calls the callback one paint after the end was reached.
 */
#include "Ui/ScreenFade.h"

#include "Base/Handle.h"
#include "Event/EvtApi.h"
#include "Os/Time.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "Scrn/Scrn.h"
#include "gx/GxApi.h"

#include <cmath>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

enum : int32_t { MODE_HOLD = 0, MODE_IN = 1, MODE_OUT = 2 };

struct SCREENFADE {
  bool               active   = false;
  HLAYER             layer    = nullptr;
  int32_t            mode     = MODE_HOLD;
  float              duration = 0.0f;
  bool               started  = false;
  uint32_t           startTick = 0;
  bool               done     = false;
  SCREENFADECALLBACK callback = nullptr;
  void*              param    = nullptr;
  uint32_t           alpha    = 0;
};

SCREENFADE s_fade;

const uint32_t s_blockedEvents[] = {EVENT_ID_CHAR, EVENT_ID_KEYDOWN, EVENT_ID_KEYUP, EVENT_ID_KEYREPEAT,
                                    EVENT_ID_MOUSEDOWN, EVENT_ID_MOUSEUP, EVENT_ID_MOUSEMOVE};

int Block(const void*, void*) { return 0; }

// NaN, infinity, zero and negative lengths all become 0, which Alpha treats as reached at the
// first paint.
float Seconds(float s) { return std::isfinite(s) && s > 0.0f ? s : 0.0f; }

uint32_t Alpha(uint32_t now, bool* reached) {
  *reached = false;
  if (s_fade.mode == MODE_HOLD)
    return 255;
  float elapsed = 0.0f;
  // The clock starts at the first paint after a start, so time lost before that paint does not
  // shorten the fade.
  if (!s_fade.started)
    s_fade.startTick = now;
  else
    elapsed = (float)(now - s_fade.startTick) * 0.001f;
  // Also catches a duration of 0 before the division below.
  if (elapsed >= s_fade.duration) {
    *reached = true;
    return s_fade.mode == MODE_OUT ? 255 : 0;
  }
  // With a duration of 2 seconds, 500 ms give 63.75, cut to 63: fading out returns 63, fading in
  // 192.
  double a = (double)elapsed / s_fade.duration * 255.0;
  uint32_t v = a <= 0.0 ? 0u : a >= 255.0 ? 255u : (uint32_t)a;
  return s_fade.mode == MODE_OUT ? v : 255 - v;
}

void DrawQuad(uint32_t alpha) {
  static const C3Vector positions[4] = {C3Vector(0, 0, 0), C3Vector(1, 0, 0), C3Vector(0, 1, 0), C3Vector(1, 1, 0)};
  static const C2Vector texcoords[4] = {C2Vector(0, 1), C2Vector(1, 1), C2Vector(0, 0), C2Vector(1, 0)};
  static const C3Vector normal(0, 0, 1);
  static const uint16_t indices[4]   = {0, 1, 2, 3};
  // Black at the fade's alpha: the layer beneath shows through the rest.
  CImVector color(alpha << 24);
  GxRsPush();
  GxRsSet(GxRs_Lighting, 0);
  GxRsSet(GxRs_Fog, 0);
  GxRsSet(GxRs_BlendingMode, 2);
  GxRsSet(GxRs_Texture0, (void*)nullptr);
  GxVertexShaderSelect(0);
  // A stride of 0 lets the single normal and colour serve all four vertices.
  GxPrimLockVertexPtrs(4, positions, sizeof(C3Vector), &normal, 0, &color, 0, nullptr, 0, texcoords, sizeof(C2Vector),
                       nullptr, 0);
  GxPrimIndexDraw(4, 4, indices);
  GxPrimUnlockVertexPtrs();
  GxRsPop();
}

void Paint(void*, const RECTF*, const RECTF*, float) { ScreenFadePaintNow(); }

void Unblock() {
  for (uint32_t id : s_blockedEvents)
    EventUnregisterEx(id, Block, nullptr, EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER);
}

}  // namespace

void ScreenFadePaintNow() {
  if (!s_fade.active)
    return;
  bool reached = false;
  s_fade.alpha = Alpha(OsGetAsyncTimeMs(), &reached);
  if (g_theGxDevicePtr)
    DrawQuad(s_fade.alpha);
  s_fade.started = true;
  if (s_fade.done) {
    // Copied and cleared before the call, because the callback may itself call ScreenFadeIn or
    // ScreenFadeStart, and clearing afterwards would wipe the new fade. A finished fade-in is also
    // torn down first.
    SCREENFADECALLBACK callback = s_fade.callback;
    void*              param    = s_fade.param;
    if (s_fade.mode == MODE_IN)
      ScreenFadeEnd();
    s_fade.mode = MODE_HOLD;
    s_fade.done = false;
    s_fade.callback = nullptr;
    if (callback)
      callback(param);
  } else if (reached) {
    s_fade.done = true;
  }
}

void ScreenFadeStart(SCREENFADECALLBACK callback, void* param, float seconds) {
  if (s_fade.active)
    ScreenFadeEnd();
  seconds = Seconds(seconds);
  RECTF whole{0.0f, 0.0f, 1.0f, 1.0f};
  uint32_t flags = seconds > 0.0f ? SCRNLAYER_TRANSPARENT | SCRNLAYER_ORTHO | SCRNLAYER_FULLVIEWPORT
                                  : SCRNLAYER_ORTHO | SCRNLAYER_FULLVIEWPORT;
  ScrnLayerCreate(&whole, flags, SCREENFADE_LAYER_PRIORITY, nullptr, Paint, &s_fade.layer);
  for (uint32_t id : s_blockedEvents)
    EventRegisterEx(id, Block, nullptr, SCREENFADE_INPUT_PRIORITY);
  s_fade.active   = true;
  s_fade.started  = false;
  s_fade.mode     = MODE_OUT;
  s_fade.duration = seconds;
  s_fade.done     = false;
  s_fade.callback = callback;
  s_fade.param    = param;
}

void ScreenFadeIn(SCREENFADECALLBACK callback, void* param, float seconds) {
  // Without a running fade nothing happens, and the callback is not called.
  if (!s_fade.active)
    return;
  s_fade.duration = Seconds(seconds);
  s_fade.started  = false;
  s_fade.mode     = MODE_IN;
  s_fade.done     = false;
  s_fade.callback = callback;
  s_fade.param    = param;
}

// Can be called with no fade running. A fade cut short here does not call its callback.
void ScreenFadeEnd() {
  if (s_fade.layer)
    HandleClose(s_fade.layer);
  s_fade.layer = nullptr;
  if (s_fade.active)
    Unblock();
  s_fade.active  = false;
  s_fade.started = false;
}

bool     ScreenFadeIsActive() { return s_fade.active; }
uint32_t ScreenFadeAlpha()    { return s_fade.alpha; }
