// Scrn: the screen layers that paint each frame. Each layer is a rectangle of the window (window
// fractions, 0 to 1 across and 0 to 1 up) with a priority, flags and a paint function. A paint
// event paints the layers from the lowest priority to the highest, each into the part of its
// rectangle that opaque layers above it leave visible, then presents the frame; on request it
// also writes the presented frame to a screenshot file. Main thread only.
#pragma once

#include "Base/Handle.h"
#include "Quillan/CImVector.h"
#include "YRgn.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SCRNLAYER_TRANSPARENT  = 0x1;   // does not hide the layers below
constexpr uint32_t SCRNLAYER_ORTHO        = 0x2;   // identity view, orthographic projection of the visible rect
constexpr uint32_t SCRNLAYER_FULLVIEWPORT = 0x4;   // the viewport is the whole window
constexpr float    SCRN_ORTHO_FAR         = 500.0f;
constexpr uint32_t SCRN_PATH_CHARS        = 260;
inline constexpr char SCRN_SCREENSHOT_DIR[] = "Screenshots";

// ---- types -----------------------------------------------------------------------------------
typedef HOBJECT HLAYER;

// Called once per painted frame with the layer's rect, its visible part and the seconds since
// the previous painted frame.
typedef void (*SCRNPAINTFUNC)(void* param, const RECTF* rect, const RECTF* visible, float elapsedSec);
// 1 when a screenshot file was written, else 0.
typedef void (*SCRNSCREENSHOTCALLBACK)(int written);

// ---- life ------------------------------------------------------------------------------------
void        ScrnInitialize           (void* param);
void        ScrnDestroy              ();

// ---- layers ----------------------------------------------------------------------------------
// A null rect is the whole window. The layer joins the end of its priority group; it is
// returned with one reference, also through the out pointer, and lives until HandleClose drops
// the last.
HLAYER      ScrnLayerCreate          (const RECTF* rect, uint32_t flags, float priority, void* param,
                                      SCRNPAINTFUNC paint, HLAYER* layer);
void        ScrnLayerSetRect         (HLAYER layer, const RECTF* rect);
uint32_t    ScrnLayerGetFlags        (HLAYER layer);
void        ScrnLayerSetFlags        (HLAYER layer, uint32_t flags);

// ---- painting --------------------------------------------------------------------------------
void        ScrnSuppressPaint        (uint32_t value);
uint32_t    ScrnPaintSuppressed      ();
// Paints a frame now, outside the event loop.
void        ScrnPaint                ();
void        ScrnRenderActivityBegin  ();
void        ScrnRenderActivityEnd    ();

// ---- screenshots -----------------------------------------------------------------------------
// The next painted frame is captured, written and handed to the callback.
void        ScrnSetScreenshotCallback(SCRNSCREENSHOTCALLBACK callback);
// Writes the frame the device captured to "Screenshots\QorScrnShot_<time>.tga" (a second shot in
// the same second takes "_2", "_3", ...). 1 when the file was written.
int         ScrnScreenshot           ();

// ---- for tests -------------------------------------------------------------------------------
// The layers from the lowest priority to the highest, and the seconds accumulated for the next
// paint.
uint32_t    ScrnLayerCount           ();
HLAYER      ScrnLayerAt              (uint32_t index);
void        ScrnLayerGetVisibleRect  (HLAYER layer, RECTF* visible);
float       ScrnElapsedSeconds       ();
// The paint and idle handlers as the event system calls them.
int         ScrnPaintHandler         (const void* data, void* param);
int         ScrnIdleHandler          (const void* data, void* param);
// The path the next screenshot would take (0 when no name is free), and the file write itself.
int         ScrnScreenshotPath       (char* buffer, uint32_t size);
int         ScrnWriteScreenshot      (const char* path, const NQuillan::CImVector* pixels, uint32_t width,
                                      uint32_t height);
