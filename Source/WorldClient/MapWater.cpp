#include "WorldClient/MapWater.h"

#include "Base/Handle.h"
#include "Base/Status.h"
#include "Services/SysMessage.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Sky.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldInt.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <algorithm>
#include <cmath>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

constexpr int32_t STATUS_ERROR = 3;   // a status entry of this severity: the file was not read

// Base names are formats as they stand: the frame number 1 .. 30 goes in.
const char* const s_liquidTexBaseName[LIQUID_COUNT] = {
  "XTextures\\river\\lake_a.%d.pxp", "XTextures\\ocean\\ocean_h.%d.pxp", "XTextures\\lava\\lava.%d.pxp",
  "XTextures\\slime\\slime.%d.pxp",  "XTextures\\river\\lake_a.%d.pxp",  nullptr,
  "XTextures\\lava\\lava.%d.pxp",    "XTextures\\slime\\slime.%d.pxp",   "XTextures\\river\\fast_a.%d.pxp",
};

struct LiquidFrames {
  HTEXTURE frames[LIQUID_FRAMES];
  bool     missing[LIQUID_FRAMES];   // the manager's stand-in for a file it could not read
  bool     ready;
};

typedef TYList<WaterRadWave, &WaterRadWave::freeLink>   FreeRipples;
typedef TYList<WaterRadWave, &WaterRadWave::activeLink> ActiveRipples;

struct Gradient {
  CGxTex*  texture;
  bool     refreshed;
  uint32_t texels[MAP_WATER_GRADIENT_W * MAP_WATER_GRADIENT_H];
};

LiquidFrames    s_liquids[LIQUID_COUNT];
float           s_oceanRamp[256];
float           s_waterRamp[256];
Gradient        s_gradients[2];
CGxTex*         s_skyReflection;
uint32_t        s_skyTexels[MAP_WATER_GRADIENT_W * MAP_WATER_GRADIENT_H];
CGxPixelShader* s_oceanShader;
WaterRadWave*   s_ripplePool;
FreeRipples     s_freeRipples;
ActiveRipples   s_activeRipples;

bool CheckLiquid(uint32_t liquid) {
  WORLD_ASSERT(liquid < LIQUID_COUNT, "liquid < LIQUID_COUNT");
  if (liquid >= LIQUID_COUNT)
    return false;
  WORLD_ASSERT(s_liquidTexBaseName[liquid], "liquidTexBaseName[liquid]");
  return s_liquidTexBaseName[liquid] != nullptr;
}

CGxTexFlags FrameFlags() {
  uint32_t     flags  = CWorld::renderFlags;
  EGxTexFilter filter = (flags & WRF_ANISOTROPIC) ? GxTex_Anisotropic
                        : (flags & WRF_TRILINEAR)  ? GxTex_LinearMipLinear
                                                   : GxTex_LinearMipNearest;
  return CGxTexFlags(filter, 1, 1, 0, 0, 0, filter == GxTex_Anisotropic ? CWorld::anisotropy : 1);
}

void GradientTexels(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t, uint32_t level, void* userArg,
                    uint32_t* stride, const void** texels) {
  uint32_t  pair = (uint32_t)(uintptr_t)userArg;
  Gradient& g    = s_gradients[pair & 1];
  if (command == GxTex_Lock) {
    WORLD_ASSERT(height == MAP_WATER_GRADIENT_H, "h == 64");
    WORLD_ASSERT(level == 0, "mipLevel == 0");
    return;
  }
  if (command != GxTex_Latch || height != MAP_WATER_GRADIENT_H || width != MAP_WATER_GRADIENT_W)
    return;
  const DayNightInfo* info = DayNightGetInfo();
  uint32_t rows[MAP_WATER_GRADIENT_H];
  MapWaterGradientRows(info->liquidColors[pair & 1][0], info->liquidColors[pair & 1][1], pair == 0, rows);
  for (uint32_t r = 0; r < MAP_WATER_GRADIENT_H; ++r)
    for (uint32_t c = 0; c < MAP_WATER_GRADIENT_W; ++c)
      g.texels[r * MAP_WATER_GRADIENT_W + c] = rows[r];
  *stride = width * 4;
  *texels = g.texels;
}

CGxTex* MakeTexture(GXTEXCALLBACK callback, void* arg) {
  if (!g_theGxDevicePtr)
    return nullptr;
  CGxTex* texture = nullptr;
  GxTexCreate(MAP_WATER_GRADIENT_W, MAP_WATER_GRADIENT_H, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0),
              arg, callback, &texture);
  return texture;
}

}  // namespace

// ---- frames ------------------------------------------------------------------------------------------------
uint32_t MapWaterFrameAt(float worldTime) {
  double   t     = std::fmod((double)worldTime, (double)LIQUID_PERIOD);
  int32_t  frame = (int32_t)std::floor(t / LIQUID_PERIOD * LIQUID_FRAMES);
  return (uint32_t)std::clamp(frame, 0, (int32_t)LIQUID_FRAMES - 1);
}

HTEXTURE MapWaterGetLiquidTexture(uint32_t liquid) {
  if (!CheckLiquid(liquid))
    return nullptr;
  LiquidFrames& l = s_liquids[liquid];
  if (!l.ready) {
    bool ready = true;
    for (uint32_t k = 0; k < LIQUID_FRAMES; ++k) {
      if (!l.frames[k]) {
        char    name[256];
        CStatus status;
        YStrPrintf(name, sizeof name, s_liquidTexBaseName[liquid], k + 1);
        l.frames[k]  = TextureCreate(name, &status, FrameFlags(), 0);
        l.missing[k] = !l.frames[k] || status.GetMaxSeverity() >= STATUS_ERROR;
        SysMessageAddStatus(&status, SYSMSG_GENERAL);
      }
      ready = ready && !l.missing[k] && TextureGetGxTex(l.frames[k], 0, nullptr);
    }
    l.ready = ready;
  }
  return l.frames[MapWaterFrameAt(CWorld::worldTime)];
}

bool MapWaterLiquidReady(uint32_t liquid) { return liquid < LIQUID_COUNT && s_liquids[liquid].ready; }

void MapWaterReleaseLiquidTextures(uint32_t liquid) {
  if (liquid >= LIQUID_COUNT)
    return;
  for (HTEXTURE& t : s_liquids[liquid].frames)
    if (t) {
      HandleClose(t);
      t = nullptr;
    }
  s_liquids[liquid].ready = false;
}

// ---- ripples ------------------------------------------------------------------------------------------------
bool WaterRadWave::Update(float dt) {
  age += dt;
  if (age > lifetime)
    return false;
  outerRadius = age * speed;
  innerRadius = outerRadius - width;
  amplitude   = 1.0f - age * invLifetime;
  return true;
}

void MapWaterAddRipple(const C3Vector& center, float width, float lifetime, float value3, float speed, float value5) {
  if (!CWorld::waterRipples)
    return;
  WaterRadWave* w = s_freeRipples.Head();
  if (!w)
    return;
  w->freeLink.Unlink();
  s_activeRipples.Link(w, STPL_LINK_AFTER, nullptr);
  w->center = center, w->width = width, w->lifetime = lifetime, w->value3 = value3, w->speed = speed;
  w->value5      = value5;
  w->age         = 0.0f;
  w->outerRadius = 0.0f;
  w->innerRadius = -width;
  w->invWidth    = width != 0.0f ? 1.0f / width : 0.0f;
  w->invLifetime = lifetime != 0.0f ? 1.0f / lifetime : 0.0f;
}

uint32_t MapWaterUpdateRipples(float dt) {
  uint32_t alive = 0;
  for (WaterRadWave *w = s_activeRipples.Head(), *next; w; w = next) {
    next = s_activeRipples.Next(w);
    if (w->Update(dt)) {
      ++alive;
      continue;
    }
    w->activeLink.Unlink();
    s_freeRipples.Link(w, STPL_LINK_AFTER, nullptr);
  }
  return alive;
}

// ---- gradients and ramps ----------------------------------------------------------------------------------
void MapWaterGradientRows(CImVector a, CImVector b, bool ocean, uint32_t rows[MAP_WATER_GRADIENT_H]) {
  const int32_t from[3] = {a.r, a.g, a.b}, to[3] = {b.r, b.g, b.b};
  int32_t value[3], step[3];
  for (uint32_t c = 0; c < 3; ++c) {
    value[c] = from[c] * 256;
    step[c]  = (to[c] - from[c]) * 4;   // 256 / 64 per row
  }
  for (uint32_t r = 0; r < MAP_WATER_GRADIENT_H; ++r) {
    rows[r] = CImVector(0xFF, (uint8_t)(value[0] >> 8), (uint8_t)(value[1] >> 8), (uint8_t)(value[2] >> 8)).Packed();
    for (uint32_t c = 0; c < 3; ++c)
      value[c] += step[c];
  }
  if (!ocean)
    return;
  CImVector last(rows[MAP_WATER_GRADIENT_H - 1]);
  C3Vector  rgb(last.r / 255.0f, last.g / 255.0f, last.b / 255.0f), hsv;
  NQuillan::RGBtoHSV(rgb, hsv);
  hsv.z *= 0.75f;
  NQuillan::HSVtoRGB(hsv, rgb);
  auto byte = [](float v) { return (uint8_t)std::clamp(std::lrint(v * 255.0f), 0L, 255L); };
  rows[MAP_WATER_GRADIENT_H - 1] = CImVector(0xFF, byte(rgb.x), byte(rgb.y), byte(rgb.z)).Packed();
}

float MapWaterOceanRamp(uint32_t depth) { return s_oceanRamp[depth & 0xFF]; }
float MapWaterWaterRamp(uint32_t depth) { return s_waterRamp[depth & 0xFF]; }

CGxTex* MapWaterGradient(uint32_t pair) { return s_gradients[pair & 1].texture; }

void MapWaterRefreshGradient(uint32_t pair) {
  Gradient& g = s_gradients[pair & 1];
  if (g.refreshed || !g.texture)
    return;
  g.refreshed = true;
  GxTexUpdate(g.texture, 0, 0, (int32_t)MAP_WATER_GRADIENT_W, (int32_t)MAP_WATER_GRADIENT_H, 0);
  // Nothing binds the reflection yet; refreshing it with the water keeps its texels current.
  if (s_skyReflection)
    GxTexUpdate(s_skyReflection, 0, 0, (int32_t)MAP_WATER_GRADIENT_W, (int32_t)MAP_WATER_GRADIENT_H, 1);
}

void MapWaterNewFrame() { s_gradients[0].refreshed = s_gradients[1].refreshed = false; }

CGxPixelShader* MapWaterOceanShader() { return s_oceanShader; }
CGxTex*         MapWaterSkyReflection() { return s_skyReflection; }

void MapWaterFillSkyReflection(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t, uint32_t, void*,
                               uint32_t* stride, const void** texels) {
  if (command != GxTex_Latch || width > MAP_WATER_GRADIENT_W || height > MAP_WATER_GRADIENT_H)
    return;
  DayNightFillSkyGradient(s_skyTexels, width, height, width);
  *stride = width * 4;
  *texels = s_skyTexels;
}

// ---- life ----------------------------------------------------------------------------------------------------
void MapWaterInitialize() {
  s_ripplePool = new WaterRadWave[MAP_WATER_RIPPLES];
  for (uint32_t i = 0; i < MAP_WATER_RIPPLES; ++i)
    s_freeRipples.Link(&s_ripplePool[i], STPL_LINK_BEFORE, nullptr);
  for (LiquidFrames& l : s_liquids)
    l = LiquidFrames{};
  for (uint32_t d = 0; d < 256; ++d) {
    s_oceanRamp[d] = (float)std::min(1.0, 0.021875 * d);
    s_waterRamp[d] = (float)std::min(1.0, d / 42.0);
  }
  for (uint32_t pair = 0; pair < 2; ++pair) {
    s_gradients[pair].refreshed = false;
    s_gradients[pair].texture   = MakeTexture(GradientTexels, (void*)(uintptr_t)pair);
  }
  s_skyReflection = MakeTexture(MapWaterFillSkyReflection, nullptr);
  s_oceanShader   = nullptr;
  if (g_theGxDevicePtr)
    GxPixelShaderCreate(&s_oceanShader, "Shaders\\Pixel\\Ocean0.pxs");
}

void MapWaterDestroy() {
  for (Gradient& g : s_gradients) {
    if (g.texture)
      GxTexDestroy(g.texture);
    g.texture = nullptr;
  }
  if (s_skyReflection)
    GxTexDestroy(s_skyReflection);
  s_skyReflection = nullptr;
  for (uint32_t liquid = 0; liquid < LIQUID_COUNT; ++liquid)
    MapWaterReleaseLiquidTextures(liquid);
  s_activeRipples.UnlinkAll();
  s_freeRipples.UnlinkAll();
  delete[] s_ripplePool;
  s_ripplePool = nullptr;
  if (s_oceanShader)
    GxPixelShaderRelease(&s_oceanShader);
  s_oceanShader = nullptr;
}
