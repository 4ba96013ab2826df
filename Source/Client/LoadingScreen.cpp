/*
 * Shows a full-screen picture with a progress bar and draws its own frames during loading.
 * LoadingScreenEnable loads the images, creates their textures, a layer and the input handlers,
 * and registers LoadingScreenProgress with the interface loader. From then on a report updates the
 * fraction and runs DrawFrame, which paints with the same function as the layer. The upload
 * callback and the painters read one static struct, and LoadingScreenDisable empties it again.
 */
#include "Client/LoadingScreen.h"

#include "Event/EvtApi.h"
#include "FrameXML/FrameXML.h"
#include "Gxu/Gxu.h"
#include "Os/OsSdlEvents.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Scrn/Scrn.h"
#include "Services/Texture.h"
#include "Images/blit/Blit.h"
#include "YErr.h"
#include "gx/GxApi.h"

#include <algorithm>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;

namespace {

// Centre and size are fractions of the screen, with y counted from the bottom. The image marked as
// bar has a right edge that follows the progress.
struct LOADINGIMAGE {
  const char* file;
  bool        bar;
  float       centerX, centerY, width, height;
};

// The order is the drawing order, so the border lies over the fill. The full fill reaches from
// 0.2375 to 0.7625 across, inside the border's 0.2 to 0.8.
const LOADINGIMAGE s_images[LOADINGSCREEN_IMAGES] = {
    {"Interface\\Glues\\loading", false, 0.5f, 0.5f, 1.0f, 1.0f},
    {"Interface\\Glues\\LoadingBar\\Loading-BarFill", true, 0.5f, 0.075f, 0.525f, 0.025f},
    {"Interface\\Glues\\LoadingBar\\Loading-BarBorder", false, 0.5f, 0.075f, 0.6f, 0.05f},
};

const uint32_t s_inputEvents[] = {EVENT_ID_CHAR,      EVENT_ID_KEYDOWN,   EVENT_ID_KEYUP,    EVENT_ID_KEYREPEAT,
                                  EVENT_ID_MOUSEDOWN, EVENT_ID_MOUSEUP,   EVENT_ID_MOUSEMOVE};

struct LOADINGSCREEN {
  bool         active = false;
  // Pixels loaded for the upload. UploadImage frees them when it is done, otherwise
  // LoadingScreenDisable does; both clear the pointer afterwards.
  void*        mipBits[LOADINGSCREEN_IMAGES]  = {};
  EGxTexFormat format[LOADINGSCREEN_IMAGES]   = {};
  CGxTex*      textures[LOADINGSCREEN_IMAGES] = {};
  HLAYER       layer      = nullptr;
  uint32_t     current    = 0;
  uint32_t     total      = 1;
  bool         worldDone  = false;
  float        fraction   = 0.0f;
};

LOADINGSCREEN s_screen;

// The result 0 keeps the event from handlers of lower priority.
int SwallowInput(const void*, void*) { return 0; }

// The user argument is the image index itself, cast to a pointer. Lock only checks that pixels
// exist, Latch hands out one mip level, and the remaining commands end the upload and free the
// pixels.
void UploadImage(EGxTexCommand command, uint32_t width, uint32_t, uint32_t, uint32_t level, void* userArg,
                 uint32_t* stride, const void** texels) {
  uint32_t image = (uint32_t)(uintptr_t)userArg;
  if (image >= LOADINGSCREEN_IMAGES)
    return;
  void* chain = s_screen.mipBits[image];
  switch (command) {
    case GxTex_Lock:
      if (!chain)
        YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "mipBits", 0, 1);
      return;
    case GxTex_Latch:
      // The chain is an array of pointers to the levels' pixels, and the stride is worked out from
      // the width passed in for this call.
      if (!chain)
        return;
      *stride = BlitRowSize(GxTexFormatToBlitFormat(s_screen.format[image]), width);
      *texels = static_cast<void**>(chain)[level];
      return;
    default:
      TextureFreeMippedImage(chain);
      s_screen.mipBits[image] = nullptr;
      return;
  }
}

void DrawImage(uint32_t image) {
  const LOADINGIMAGE& im = s_images[image];
  float left   = im.centerX - im.width * 0.5f;
  // The left edge stays fixed: at a fraction of 0.5 the fill runs from 0.2375 to 0.5. The texture
  // coordinates still span 0 to 1, so the fill picture is squeezed, not cut off.
  float right  = im.bar ? left + s_screen.fraction * im.width : left + im.width;
  float bottom = im.centerY - im.height * 0.5f;
  float top    = bottom + im.height;
  const C3Vector pos[4] = {{left, bottom, 0.0f}, {right, bottom, 0.0f}, {left, top, 0.0f}, {right, top, 0.0f}};
  // The vertical coordinate is 1 at the bottom edge, because the image's first row is its top.
  const C2Vector tc[4]  = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
  static const C3Vector normal(0.0f, 0.0f, 1.0f);
  static const uint16_t indices[4] = {0, 1, 2, 3};
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxRsSet(GxRs_Texture0, static_cast<void*>(s_screen.textures[image]));
  // A stride of 0 makes the four corners share the one normal.
  GxPrimLockVertexPtrs(4, pos, sizeof(C3Vector), &normal, 0, nullptr, 0, nullptr, 0, tc, sizeof(C2Vector), nullptr,
                       0);
  GxPrimIndexDraw(GxPrim_TriangleStrip, 4, indices);
  GxPrimUnlockVertexPtrs();
}

// The push and pop keep the changed render states from leaking into whatever is drawn next. Images
// without a texture are passed over.
void Paint(void*, const RECTF*, const RECTF*, float) {
  GxRsPush();
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_Fog, (int32_t)0);
  GxVertexShaderSelect(0);
  for (uint32_t i = 0; i < LOADINGSCREEN_IMAGES; ++i)
    if (s_screen.textures[i])
      DrawImage(i);
  GxRsPop();
}

// One frame drawn and presented now: loading holds the event loop.
void DrawFrame() {
  // The viewport in force is saved here and put back after painting, as a report can arrive in the
  // middle of other work.
  float minX, maxX, minY, maxY, minZ, maxZ;
  GxXformViewport(&minX, &maxX, &minY, &maxY, &minZ, &maxZ);
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  C44Matrix identity;
  GxXformSetView(identity);
  C44Matrix ortho;
  GxuXformCreateOrtho(&ortho, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 500.0f);
  GxXformSetProjection(ortho);
  Paint(nullptr, nullptr, nullptr, 0.0f);
  GxXformSetViewport(minX, maxX, minY, maxY, minZ, maxZ);
  GxScenePresent(3);
  OsSdlPumpEvents();
}

void LoadImages() {
  for (uint32_t i = 0; i < LOADINGSCREEN_IMAGES; ++i) {
    uint32_t width = 0, height = 0, alphaBits = 0;
    int      opaque = 0;
    CStatus  status;
    s_screen.mipBits[i] = TextureLoadImage(s_images[i].file, &width, &height, &s_screen.format[i], &opaque, &status,
                                           &alphaBits);
    // An image that cannot be loaded leaves its texture null, and the screen appears without it.
    if (!s_screen.mipBits[i])
      continue;
    CGxTexFlags flags(GxTex_Linear, 0, 0, 0, 0, 0, 1);
    // Pixels and format are already stored under index i, where UploadImage looks for them through
    // the user argument.
    GxTexCreate(width, height, s_screen.format[i], flags, (void*)(uintptr_t)i, UploadImage, &s_screen.textures[i]);
    if (!s_screen.textures[i])
      YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "s_textureHandles[image]", 0, 1);
  }
}

}  // namespace

// 50 of 100 lines give 0.375, and 0.625 with the world loaded. The clamp catches a current above
// the total: 200 of 100 would otherwise give 1.5.
float LoadingScreenFraction(uint32_t current, uint32_t total, bool worldLoaded) {
  float f = total ? 0.75f * (float)current / (float)total : 0.0f;
  if (worldLoaded)
    f += 0.25f;
  return std::clamp(f, 0.0f, 1.0f);
}

void LoadingScreenEnable() {
  // A screen already up is removed first, so its layer, textures and handlers are not leaked or
  // doubled.
  LoadingScreenDisable();
  LoadImages();
  RECTF whole{0.0f, 0.0f, 1.0f, 1.0f};
  ScrnLayerCreate(&whole, SCRNLAYER_ORTHO | SCRNLAYER_FULLVIEWPORT, LOADINGSCREEN_LAYER_PRIORITY, nullptr, Paint,
                  &s_screen.layer);
  for (uint32_t id : s_inputEvents)
    EventRegisterEx(id, SwallowInput, nullptr, LOADINGSCREEN_INPUT_PRIORITY);
  s_screen.current   = 0;
  s_screen.total     = 1;
  s_screen.worldDone = false;
  s_screen.fraction  = 0.0f;
  FrameXML_SetProgressCallback(LoadingScreenProgress);
  s_screen.active = true;
}

bool LoadingScreenDisable() {
  if (!s_screen.active)
    return false;
  // The layer is closed before the textures, so that nothing is left painting from them.
  if (s_screen.layer)
    HandleClose(s_screen.layer);
  s_screen.layer = nullptr;
  for (uint32_t i = 0; i < LOADINGSCREEN_IMAGES; ++i) {
    if (s_screen.textures[i])
      GxTexDestroy(s_screen.textures[i]);
    s_screen.textures[i] = nullptr;
    // Releases pixels that no finished upload has freed.
    TextureFreeMippedImage(s_screen.mipBits[i]);
    s_screen.mipBits[i] = nullptr;
  }
  for (uint32_t id : s_inputEvents)
    EventUnregisterEx(id, SwallowInput, nullptr, EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER);
  FrameXML_SetProgressCallback(nullptr);
  s_screen.active = false;
  return true;
}

bool LoadingScreenIsActive() { return s_screen.active; }

// The counts are kept because LoadingScreenWorldLoaded repeats them.
void LoadingScreenProgress(uint32_t current, uint32_t total) {
  s_screen.current  = current;
  s_screen.total    = total;
  s_screen.fraction = LoadingScreenFraction(current, total, s_screen.worldDone);
  DrawFrame();
}

// Adds the world's share by repeating the last report: after 30 of 30 the bar goes from 0.75 to 1,
// and with no report yet, 0 of 1 gives 0.25.
void LoadingScreenWorldLoaded() {
  s_screen.worldDone = true;
  LoadingScreenProgress(s_screen.current, s_screen.total);
}

float LoadingScreenGetFraction() { return s_screen.fraction; }

uint32_t LoadingScreenTextureCount() {
  uint32_t n = 0;
  for (CGxTex* t : s_screen.textures)
    n += t ? 1 : 0;
  return n;
}
