// Scrn: screen layers, the paint and idle handlers, and screenshots.
#include "Scrn/Scrn.h"

#include "Scrn/ScrnPerf.h"
#include "Scrn/ScrnStock.h"

#include "Base/Activity.h"
#include "Event/EvtApi.h"
#include "Gxu/Gxu.h"
#include "Gxu/GxuFont.h"
#include "Images/Tga.h"
#include "Os/OsFile.h"
#include "Os/Time.h"
#include "YErr.h"
#include "YMem.h"
#include "YStr.h"
#include "gx/GxApi.h"
#include "stpl.h"

#include <new>

using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

constexpr uint32_t SCRN_ACTIVITY   = 15;
constexpr int      SCRN_ALLOC_LINE = -2;
constexpr uint32_t SCRN_MAX_SHOTS  = 1000;   // names tried for the shots of one second
constexpr RECTF    WHOLE_WINDOW    = {0.0f, 0.0f, 1.0f, 1.0f};

class CScrnLayer : public CHandleObject {
public:
  static void*      operator new   (size_t bytes) { return YMemAlloc(bytes, "HLAYER", SCRN_ALLOC_LINE, 0); }
  static void       operator delete(void* p)      { YMemFree(p, "HLAYER", SCRN_ALLOC_LINE, 0); }

  RECTF             m_rect;
  RECTF             m_visible;
  float             m_priority;
  uint32_t          m_flags;
  void*             m_param;
  SCRNPAINTFUNC     m_paint;
  TYLink<CScrnLayer> m_link;        // the layer list; the destructor unlinks
};

// Ascending priority from head to tail.
TYList<CScrnLayer, &CScrnLayer::m_link> s_layers;
float                  s_elapsed;
SCRNSCREENSHOTCALLBACK s_screenshotCallback;
uint32_t               s_suppress;

CScrnLayer* Layer(HLAYER layer) {
  return static_cast<CScrnLayer*>(HandleToPointer(layer));
}

float Max(float a, float b) { return a > b ? a : b; }
float Min(float a, float b) { return a < b ? a : b; }

bool IsEmpty(const RECTF& r) { return r.right <= r.left || r.bottom <= r.top; }

// From the highest priority down: each layer sees what the opaque layers above it left.
void ComputeVisibleRects() {
  uint32_t region = 0;
  YRgnCreate(&region, 0);
  YRgnCombineRect(region, &WHOLE_WINDOW, 0, YRGN_OR);
  for (CScrnLayer* layer = s_layers.Tail(); layer; layer = s_layers.Prev(layer)) {
    RECTF bound;
    YRgnGetBoundingRect(region, &bound);
    const RECTF& r = layer->m_rect;
    layer->m_visible = {Max(bound.left, r.left), Max(bound.top, r.top), Min(bound.right, r.right),
                        Min(bound.bottom, r.bottom)};
    if (!(layer->m_flags & SCRNLAYER_TRANSPARENT))
      YRgnCombineRect(region, &r, 0, YRGN_DIFF);
  }
  YRgnDelete(region);
}

void PaintLayer(CScrnLayer* layer) {
  const RECTF& v = layer->m_visible;
  if (layer->m_flags & SCRNLAYER_FULLVIEWPORT)
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  else
    GxXformSetViewport(v.left, v.right, v.top, v.bottom, 0.0f, 1.0f);
  if (layer->m_flags & SCRNLAYER_ORTHO) {
    C44Matrix ortho;
    GxuXformCreateOrtho(&ortho, v.left, v.right, v.top, v.bottom, 0.0f, SCRN_ORTHO_FAR);
    GxXformSetView(C44Matrix());
    GxXformSetProjection(ortho);
  }
  layer->m_paint(layer->m_param, &layer->m_rect, &layer->m_visible, s_elapsed);
}

// The walk holds a reference on the layer it paints and on the next one while a paint function
// runs, so a paint function may close any layer: a layer that only the walk still holds was
// closed, and is passed over (the walk's release frees it).
void PaintLayers() {
  CScrnLayer* layer = s_layers.Head();
  if (layer)
    HandleDuplicate(layer);
  while (layer) {
    CScrnLayer* next = s_layers.Next(layer);
    if (next)
      HandleDuplicate(next);
    if (layer->m_refcount > 1 && !IsEmpty(layer->m_visible) && layer->m_paint)
      PaintLayer(layer);
    HandleClose(layer);
    layer = next;
  }
}

void PresentFrame() {
  if (!s_screenshotCallback) {
    GxScenePresent(3);
    return;
  }
  SCRNSCREENSHOTCALLBACK callback = s_screenshotCallback;
  s_screenshotCallback = nullptr;
  GxDevRequestCapture();
  GxScenePresent(3);
  int written = ScrnScreenshot();
  callback(written);
  GxDevReleaseCapture();
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------
// The overlay's batch and the stock fonts live inside the font system's life.
void ScrnInitialize(void* param) {
  (void)param;
  EventRegister(EVENT_ID_IDLE, ScrnIdleHandler);
  EventRegister(EVENT_ID_PAINT, ScrnPaintHandler);
  GxuFontInitialize();
  ScrnPerfInitialize();
  ScrnStockInitialize();
}

void ScrnDestroy() {
  ScrnPerfDestroy();
  EventUnregister(EVENT_ID_IDLE, ScrnIdleHandler);
  EventUnregister(EVENT_ID_PAINT, ScrnPaintHandler);
  ScrnStockDestroy();
  GxuFontShutdown();
}

// ---- layers ----------------------------------------------------------------------------------
// After the last layer of a lower or equal priority, else at the head.
HLAYER ScrnLayerCreate(const RECTF* rect, uint32_t flags, float priority, void* param, SCRNPAINTFUNC paint,
                       HLAYER* layerOut) {
  CScrnLayer* layer = new CScrnLayer;
  layer->m_rect     = rect ? *rect : WHOLE_WINDOW;
  layer->m_visible  = {0.0f, 0.0f, 0.0f, 0.0f};
  layer->m_priority = priority;
  layer->m_flags    = flags;
  layer->m_param    = param;
  layer->m_paint    = paint;
  CScrnLayer* before = s_layers.Tail();
  while (before && before->m_priority > priority)
    before = s_layers.Prev(before);
  s_layers.Link(layer, STPL_LINK_AFTER, before);
  HLAYER handle = HandleCreate(layer);
  if (layerOut)
    *layerOut = handle;
  return handle;
}

void ScrnLayerSetRect(HLAYER layer, const RECTF* rect) {
  YPARAMCHECK(layer, "layer");
  YPARAMCHECK(rect, "rect");
  Layer(layer)->m_rect = *rect;
}

uint32_t ScrnLayerGetFlags(HLAYER layer) {
  YPARAMCHECK(layer, "layer");
  return Layer(layer)->m_flags;
}

void ScrnLayerSetFlags(HLAYER layer, uint32_t flags) {
  YPARAMCHECK(layer, "layer");
  Layer(layer)->m_flags = flags;
}

uint32_t ScrnLayerCount() {
  uint32_t count = 0;
  for (CScrnLayer* layer = s_layers.Head(); layer; layer = s_layers.Next(layer))
    ++count;
  return count;
}

HLAYER ScrnLayerAt(uint32_t index) {
  for (CScrnLayer* layer = s_layers.Head(); layer; layer = s_layers.Next(layer))
    if (!index--)
      return layer;
  return nullptr;
}

void ScrnLayerGetVisibleRect(HLAYER layer, RECTF* visible) {
  *visible = Layer(layer)->m_visible;
}

// ---- painting --------------------------------------------------------------------------------
void ScrnSuppressPaint(uint32_t value) {
  s_suppress = value;
}

uint32_t ScrnPaintSuppressed() {
  return s_suppress;
}

float ScrnElapsedSeconds() {
  return s_elapsed;
}

int ScrnIdleHandler(const void* data, void* param) {
  (void)param;
  if (data)
    s_elapsed += static_cast<const EvtIdleData*>(data)->seconds;
  return 1;
}

// While painting is suppressed or the window cannot be seen, the seconds keep accumulating.
int ScrnPaintHandler(const void* data, void* param) {
  (void)data, (void)param;
  if (s_suppress || !GxDevWindowVisible())
    return 1;
  ScrnRenderActivityBegin();
  ComputeVisibleRects();
  float viewport[6];
  GxXformViewport(&viewport[0], &viewport[1], &viewport[2], &viewport[3], &viewport[4], &viewport[5]);
  PaintLayers();
  GxXformSetViewport(viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]);
  PresentFrame();
  s_elapsed = 0.0f;
  ScrnRenderActivityEnd();
  return 1;
}

void ScrnPaint() {
  ScrnPaintHandler(nullptr, nullptr);
}

void ScrnRenderActivityBegin() {
  ActivityPush(SCRN_ACTIVITY);
}

void ScrnRenderActivityEnd() {
  ActivityPop(SCRN_ACTIVITY);
}

// ---- screenshots -----------------------------------------------------------------------------
void ScrnSetScreenshotCallback(SCRNSCREENSHOTCALLBACK callback) {
  s_screenshotCallback = callback;
}

int ScrnScreenshotPath(char* buffer, uint32_t size) {
  char stamp[64];
  OsGetTimeStampString(stamp, sizeof stamp);
  char name[SCRN_PATH_CHARS];
  for (uint32_t shot = 1; shot <= SCRN_MAX_SHOTS; ++shot) {
    if (shot == 1)
      YStrPrintf(name, sizeof name, "%s\\QorScrnShot_%s.tga", SCRN_SCREENSHOT_DIR, stamp);
    else
      YStrPrintf(name, sizeof name, "%s\\QorScrnShot_%s_%u.tga", SCRN_SCREENSHOT_DIR, stamp, shot);
    if (!OsPathToNative(name, buffer, size))
      return 0;
    if (!OsCheckFile(buffer))
      return 1;
  }
  return 0;
}

// A shot that cannot be written returns 0, so its caller learns of it.
int ScrnScreenshot() {
  uint32_t width = 0, height = 0;
  const CImVector* pixels = nullptr;
  GxDevGetCapture(&width, &height, &pixels);
  if (!pixels || !width || !height)
    return 0;
  OsCreateDirectory(SCRN_SCREENSHOT_DIR, 0);
  char path[SCRN_PATH_CHARS];
  if (!ScrnScreenshotPath(path, sizeof path))
    return 0;
  return ScrnWriteScreenshot(path, pixels, width, height);
}

// 32 bits a pixel with 8 of alpha, top row first, as captured.
int ScrnWriteScreenshot(const char* path, const CImVector* pixels, uint32_t width, uint32_t height) {
  CTgaFile tga;
  bool written = tga.Create(reinterpret_cast<const uint8_t*>(pixels), width, height, 32, 8, true, false) &&
                 tga.Write(path);
  tga.Close();
  return written ? 1 : 0;
}
