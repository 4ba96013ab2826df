// The selection circle: its console variables, the ring texture whose texels the client makes,
// the loaded circle texture and the render states of the circle's draw call.
#include "Object/ObjectClient/CGObject_C.h"

#include "Base/Handle.h"
#include "Base/Status.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrClientInt.h"
#include "Services/Texture.h"
#include "gx/GxApi.h"

namespace {

CVar*     s_selectionCircle;
CVar*     s_debugTargetPath;
HTEXTURE  s_ringTexture;
HTEXTURE  s_circleTexture;
// Static because RingTexels hands out its address whenever the texture asks for its texels, long
// after initialisation has returned.
uint32_t  s_ringTexels[OBJECTSELECTION_RING_WIDTH * OBJECTSELECTION_RING_HEIGHT];

void RingTexels(EGxTexCommand command, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t* stride,
                const void** texels) {
  if (command != GxTex_Latch)
    return;
  *stride = OBJECTSELECTION_RING_WIDTH * 4;
  *texels = s_ringTexels;
}

// A guid without an object is skipped, and the result is 1 either way, so one missing object does
// not alter the enumeration.
int PlaceVisible(void*, uint64_t guid) {
  if (CGObject_C* object = ClntObjMgrGetObjectPtr(guid))
    object->PlaceWorldEntity();
  return 1;
}

}  // namespace

void ObjectSelectionFillRing(uint32_t* texels, uint32_t width, uint32_t height) {
  for (uint32_t j = 0; j < width; ++j) {
    // Maps the columns to 0..12: alpha rises over the first 2 units, is full up to 10 and falls to
    // 0 at 12. With width 13, column 1 gets 127, column 6 gets 255 and column 12 gets 0. A single
    // column would divide by zero, so it takes x = 0 and is transparent.
    double x = width > 1 ? 12.0 * j / (width - 1) : 0.0;
    double a = x < 2.0 ? x / 2.0 : x < 10.0 ? 1.0 : (12.0 - x) / 2.0;
    // Keeps the cast below from a negative value, for which the conversion to unsigned is
    // undefined.
    a        = a < 0.0 ? 0.0 : a;
    uint32_t alpha = (uint32_t)(255.0 * a);
    for (uint32_t row = 0; row < height; ++row)
      texels[row * width + j] = alpha << 24 | 0x00FFFFFFu;
  }
}

void ObjectSelectionInitialize() {
  s_selectionCircle = CVarRegister("ObjectSelectionCircle", nullptr, 0, "1", nullptr, CATEGORY_GAME, false, nullptr);
  s_debugTargetPath = CVarRegister("DebugTargetPath", nullptr, 0, "0", nullptr, CATEGORY_GAME, false, nullptr);
  ObjectSelectionFillRing(s_ringTexels, OBJECTSELECTION_RING_WIDTH, OBJECTSELECTION_RING_HEIGHT);
  // Without a graphics device the console variables and texels are still set up; only the textures
  // are left out.
  if (!g_theGxDevicePtr)
    return;
  CGxTexFlags flags(GxTex_Linear, 0, 0, 0, 0, 0, 0);
  s_ringTexture = TextureCreateNamed("ObjectSelectionRing", OBJECTSELECTION_RING_WIDTH, OBJECTSELECTION_RING_HEIGHT,
                                     GxTex_Argb8888, flags);
  if (CGxTex* gxTex = s_ringTexture ? TextureGetGxTex(s_ringTexture, 0, nullptr) : nullptr)
    GxTexSetUserFunc(gxTex, RingTexels, nullptr);
  CStatus status;
  s_circleTexture = TextureCreate(OBJECTSELECTION_TEXTURE, &status, flags, 0);
}

void ObjectSelectionShutdown() {
  if (s_ringTexture)
    HandleClose(s_ringTexture);
  if (s_circleTexture)
    HandleClose(s_circleTexture);
  // Clearing the handles keeps a second shutdown from closing them again and makes
  // ObjectSelectionSetRenderStates return early.
  s_ringTexture   = nullptr;
  s_circleTexture = nullptr;
}

void Object_C_Initialize() { ObjectSelectionInitialize(); }
void Object_C_Shutdown()   { ObjectSelectionShutdown(); }

void ObjectSelectionSetRenderStates() {
  // Returns before touching any state, so a missing texture never leaves the states half set.
  if (!s_ringTexture || !s_circleTexture || !g_theGxDevicePtr)
    return;
  GxRsSet(GxRs_BlendingMode, 3);
  GxRsSet(GxRs_Culling, 0);
  GxRsSet(GxRs_Lighting, 0);
  GxRsSet(GxRs_DepthWrite, 0);
  GxRsSet(GxRs_Texture0, TextureGetGxTex(s_circleTexture, 1, nullptr));
  GxRsSet(GxRs_Texture1, TextureGetGxTex(s_ringTexture, 0, nullptr));
}

// Before registration the answer is true, in line with the registered default of "1"; the debug
// path below likewise answers false, as its "0" does.
bool ObjectSelectionCircleEnabled() { return s_selectionCircle ? s_selectionCircle->m_intValue != 0 : true; }
bool ObjectDebugTargetPathEnabled() { return s_debugTargetPath && s_debugTargetPath->m_intValue != 0; }

void ObjectRefreshAllVisible() { ClntObjMgrEnumVisibleObjects(PlaceVisible, nullptr); }
