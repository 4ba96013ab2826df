/*
 * Animates and draws chunk liquids and keeps what they need: frame textures, depth ramps, colour
 * gradients and a fixed pool of ripples. CChunkLiquid::Render picks a liquid type, refreshes its
 * gradient if it has one and calls DrawLiquid, which builds a strip and locks a shared buffer that
 * FillLiquid fills. Frame textures are created on first use, and a type is not drawn until all its
 * frames are ready. MapWaterInitialize must run before the rest, and MapWaterNewFrame once a frame
 * so that gradients follow the day's colours.
 */
#include "WorldClient/MapWater.h"

#include "Base/Handle.h"
#include "Base/Status.h"
#include "Services/SysMessage.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/Sky.h"
#include "WorldClient/World.h"
#include "YStr.h"
#include "gx/CGxBuf.h"
#include "gx/CGxShader.h"
#include "gx/GxApi.h"
#include "YErr.h"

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

// Handles are owned here and closed by MapWaterReleaseLiquidTextures. Once ready is set, the
// frames are no longer checked until a release clears it.
struct LiquidFrames {
  HTEXTURE frames[LIQUID_FRAMES];
  bool     missing[LIQUID_FRAMES];   // the manager's stand-in for a file it could not read
  bool     ready;
};

// A ripple is on exactly one of the two lists at a time, moving between them without allocation.
typedef TYList<WaterRadWave, &WaterRadWave::freeLink>   FreeRipples;
typedef TYList<WaterRadWave, &WaterRadWave::activeLink> ActiveRipples;

// The texels live in static storage because the callback hands out a pointer to them rather than a
// copy.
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

// Rejects numbers past the table and the one entry without a name, number 5.
bool CheckLiquid(uint32_t liquid) {
  YASSERTTEXT(liquid < LIQUID_COUNT, "liquid < LIQUID_COUNT");
  if (liquid >= LIQUID_COUNT)
    return false;
  YASSERTTEXT(s_liquidTexBaseName[liquid], "liquidTexBaseName[liquid]");
  return s_liquidTexBaseName[liquid] != nullptr;
}

// Anisotropic wins when both flags are set. The flags are read only when a frame is created.
CGxTexFlags FrameFlags() {
  uint32_t     flags  = CWorld::renderFlags;
  EGxTexFilter filter = (flags & WRF_ANISOTROPIC) ? GxTex_Anisotropic
                        : (flags & WRF_TRILINEAR)  ? GxTex_LinearMipLinear
                                                   : GxTex_LinearMipNearest;
  return CGxTexFlags(filter, 1, 1, 0, 0, 0, filter == GxTex_Anisotropic ? CWorld::anisotropy : 1);
}

// The user argument is the pair number itself, not a pointer; pair 0 is the ocean. Lock only
// checks the request, and Latch computes the texels from the current liquid colours. Each row has
// a single colour, so only the row coordinate matters in a lookup.
void GradientTexels(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t, uint32_t level, void* userArg,
                    uint32_t* stride, const void** texels) {
  uint32_t  pair = (uint32_t)(uintptr_t)userArg;
  Gradient& g    = s_gradients[pair & 1];
  if (command == GxTex_Lock) {
    YASSERTTEXT(height == MAP_WATER_GRADIENT_H, "h == 64");
    YASSERTTEXT(level == 0, "mipLevel == 0");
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

// Gives null without a device, so users of these textures have to accept null.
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
  // Halfway through the period gives frame 15 of 0 .. 29. The clamp turns a negative time into
  // frame 0.
  double   t     = std::fmod((double)worldTime, (double)LIQUID_PERIOD);
  int32_t  frame = (int32_t)std::floor(t / LIQUID_PERIOD * LIQUID_FRAMES);
  return (uint32_t)std::clamp(frame, 0, (int32_t)LIQUID_FRAMES - 1);
}

// Creates absent frames and then returns the one for the current world time. That handle may not
// be drawable yet, so DrawLiquid asks MapWaterLiquidReady after this call, which is also what sets
// the flag.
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
        // A missing frame with a handle is not requested again until a release, and until then it
        // keeps the whole liquid from becoming ready.
        l.missing[k] = !l.frames[k] || status.GetMaxSeverity() >= STATUS_ERROR;
        SysMessageAddStatus(&status, SYSMSG_GENERAL);
      }
      // The device texture is asked for on every call until all frames have one, which lets a late
      // load complete the set.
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
  // With lifetime 2, speed 3 and width 1, age 1 gives an outer radius of 3, an inner radius of 2
  // and amplitude 0.5. False means the ripple has expired and its other values are stale.
  age += dt;
  if (age > lifetime)
    return false;
  outerRadius = age * speed;
  innerRadius = outerRadius - width;
  amplitude   = 1.0f - age * invLifetime;
  return true;
}

// Dropped silently when ripples are off or the pool is used up; live ripples are not replaced.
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
  // The ring starts as a point, so the inner radius is negative until the wave has travelled its
  // own width.
  w->innerRadius = -width;
  // Zero width or lifetime gives an inverse of 0 instead of a division by zero.
  w->invWidth    = width != 0.0f ? 1.0f / width : 0.0f;
  w->invLifetime = lifetime != 0.0f ? 1.0f / lifetime : 0.0f;
}

uint32_t MapWaterUpdateRipples(float dt) {
  uint32_t alive = 0;
  for (WaterRadWave *w = s_activeRipples.Head(), *next; w; w = next) {
    // Fetched before the update, as an expired ripple leaves this list and could not lead on to
    // the next.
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
    // Fixed point with 8 fraction bits. From 100 to 164 the value starts at 25600 and steps by
    // 256, one unit a row, so row 63 holds 163: the end colour itself is not reached.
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
  // The ocean's deepest row is darkened to three quarters of its HSV value, hue and saturation
  // kept: (200, 100, 40) becomes (150, 75, 30).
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

// Updates a pair at most once between two calls of MapWaterNewFrame, however many liquids are
// drawn.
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

// Null when the ocean shader is switched off or was not created.
CGxPixelShader* MapWaterSpecularShader() { return CMap::EnableOceanShader() ? s_oceanShader : nullptr; }
CGxTex*         MapWaterSkyReflection() { return s_skyReflection; }

void MapWaterFillSkyReflection(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t, uint32_t, void*,
                               uint32_t* stride, const void** texels) {
  // Sizes below the full one are accepted; rows are then packed at the requested width, which the
  // stride reports.
  if (command != GxTex_Latch || width > MAP_WATER_GRADIENT_W || height > MAP_WATER_GRADIENT_H)
    return;
  DayNightFillSkyGradient(s_skyTexels, width, height, width);
  *stride = width * 4;
  *texels = s_skyTexels;
}

// ---- life ----------------------------------------------------------------------------------------------------
void MapWaterInitialize() {
  // The pool is allocated once, and every ripple starts on the free list. MapWaterDestroy is the
  // counterpart that gives all of this back.
  s_ripplePool = new WaterRadWave[MAP_WATER_RIPPLES];
  for (uint32_t i = 0; i < MAP_WATER_RIPPLES; ++i)
    s_freeRipples.Link(&s_ripplePool[i], STPL_LINK_BEFORE, nullptr);
  for (LiquidFrames& l : s_liquids)
    l = LiquidFrames{};
  for (uint32_t d = 0; d < 256; ++d) {
    // The ocean ramp reaches 1 at depth byte 46 and the water ramp at 42; byte 21 gives about 0.46
    // and 0.5.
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
  // The links are part of the ripples, so both lists must be emptied before the pool's memory
  // goes.
  s_activeRipples.UnlinkAll();
  s_freeRipples.UnlinkAll();
  delete[] s_ripplePool;
  s_ripplePool = nullptr;
  if (s_oceanShader)
    GxPixelShaderRelease(&s_oceanShader);
  s_oceanShader   = nullptr;
}

// ---- chunk liquids -------------------------------------------------------------------------------------------
namespace {

constexpr float    TILE          = 4.1666665f;
constexpr uint32_t LIQUID_VERTS  = 81;
constexpr uint32_t LIQUID_STRIP  = 192;

// What FillLiquid needs, passed through the buffer's fill argument; type selects both the tiles
// and the vertex format.
struct LiquidFill {
  const CChunkLiquid* liquid;
  uint32_t            type;
  uint32_t            indexCount;
  uint16_t            indices[LIQUID_STRIP];
};

// The vertex of entry k in the chunk corner's frame (the world pass translates by the corner), by
// the drawn type's family. Heights are world heights and the ocean lies at 0, so z is taken
// relative to the corner's height too.
template <class Write> void WriteVertices(const LiquidFill& arg, Write write) {
  // Walks the 9 by 9 grid and leaves storing to the caller's functor, so both vertex formats share
  // the positions and coordinates. The family is the type's low two bits: type 4 falls in family 0
  // and type 6 in family 2.
  const CChunkLiquid& l      = *arg.liquid;
  uint32_t            family = arg.type & 3;
  const C3Vector      corner = l.chunk ? l.chunk->origin : C3Vector(0.0f);
  const C3Vector&     camera = CWorld::GetCameraPosition();
  bool                inWater = CWorld::GetCameraLiquid() == 0;
  double              whole   = 0.0;
  // Only the fraction is kept, so the flow starts over every 40 units of world time: time 50 gives
  // 0.25.
  float               flow    = (float)std::modf((double)CWorld::worldTime * 0.025, &whole);
  for (uint32_t k = 0; k < LIQUID_VERTS; ++k) {
    const SChunkLiquidVert& v = l.verts[k];
    // Rows run towards -x and columns towards -y, so entry 10 lies one tile along both.
    C3Vector p(-(float)(k / 9) * TILE, -(float)(k % 9) * TILE, (family == 1 ? 0.0f : v.height) - corner.z);
    NQuillan::C2Vector tc;
    if (family == 1) {
      tc = NQuillan::C2Vector(0.5f, s_oceanRamp[v.bytes[0]]);
    } else if (family == 0) {
      // Under water the depth coordinate comes from the squared distance to the camera, reaching 1
      // at 15 units; otherwise from the vertex's depth byte.
      float depth = inWater ? (corner + p - camera).SquaredMag() * 0.0044444446f : s_waterRamp[v.bytes[0]];
      tc          = NQuillan::C2Vector(0.5f, depth);
    } else {
      // In this family the four bytes are two 16-bit coordinates, low byte first; a raw value of
      // 256 is 3 texture repeats.
      uint16_t s = (uint16_t)(v.bytes[0] | v.bytes[1] << 8), t = (uint16_t)(v.bytes[2] | v.bytes[3] << 8);
      tc = NQuillan::C2Vector(s * (3.0f / 256.0f) + flow, t * (3.0f / 256.0f));
    }
    write(k, p, tc);
  }
}

// Serves both kinds of lock: for Write it fills the memory given, for Supply it fills scratch
// memory and hands back pointers and strides. Returning early leaves the record as it came.
void FillLiquid(CGxBufLockRecord* lock, CGxBuf* buf) {
  auto* arg = (LiquidFill*)buf->m_fillArg;
  YASSERTTEXT(lock->m_vertexAction != GxBufAction_None, "cmd.vertex.op != GxBufOp_Nop");
  YASSERTTEXT(lock->m_indexAction != GxBufAction_None, "cmd.index.op != GxBufOp_Nop");
  if (!arg || !lock->m_vertexAction || !lock->m_indexAction)
    return;
  bool     magma  = (arg->type & 3) == 2;
  uint32_t stride = magma ? sizeof(CGxVertexPCT) : sizeof(CGxVertexPNT);
  auto*    base   = (uint8_t*)(lock->m_vertexAction == GxBufAction_Write ? lock->m_vertexPtrs[GxVM_Position]
                                                                          : GxScratchVertexBuffer(LIQUID_VERTS * stride));
  uint16_t* idx = lock->m_indexAction == GxBufAction_Write ? lock->m_indexPtr
                                                           : GxScratchIndexBuffer(LIQUID_STRIP * sizeof(uint16_t));
  if (!base || !idx)
    return;
  WriteVertices(*arg, [&](uint32_t k, const C3Vector& p, const NQuillan::C2Vector& tc) {
    if (magma)
      ((CGxVertexPCT*)base)[k] = CGxVertexPCT{p, CImVector(0xFFFFFFFFu), tc};
    else
      ((CGxVertexPNT*)base)[k] = CGxVertexPNT{p, C3Vector(0.0f, 0.0f, 1.0f), tc};
  });
  YASSERTTEXT(arg->indexCount <= buf->m_numIndices, "arg->indexCount <= gxBuf->IndexCount()");
  std::copy(arg->indices, arg->indices + std::min(arg->indexCount, buf->m_numIndices), idx);
  if (lock->m_vertexAction == GxBufAction_Supply) {
    lock->m_vertexPtrs[GxVM_Position] = base;
    // The offsets follow the vertex structs: position takes 12 bytes, then colour 4 or normal 12,
    // which puts the texture coordinate at 16 or 24. A change to either struct must be repeated
    // here.
    lock->m_vertexPtrs[magma ? GxVM_Color : GxVM_Normal] = base + 12;
    lock->m_vertexPtrs[GxVM_Tex0] = base + (magma ? 16 : 24);
    for (uint32_t m : {GxVM_Position, GxVM_Normal, GxVM_Color, GxVM_Tex0})
      lock->m_vertexStrides[m] = stride;
  }
  if (lock->m_indexAction == GxBufAction_Supply)
    lock->m_indexPtr = idx;
}

// Asks for the frame first, since that call loads it and sets the ready state; a liquid that is
// not ready leaves the render state untouched.
void DrawLiquid(const CChunkLiquid* liquid, uint32_t type) {
  HTEXTURE frame = MapWaterGetLiquidTexture(type);
  if (!MapWaterLiquidReady(type))
    return;
  bool magma = (type & 3) == 2;
  GxRsSet(magma ? GxRs_Texture0 : GxRs_Texture1, (void*)TextureGetGxTex(frame, 0, nullptr));
  CGxBuf* gxBuf = GxBufShared(magma ? GxVBF_PCT : GxVBF_PNT);
  if (!gxBuf)
    return;
  // Static because the shared buffer keeps a pointer to it after this function returns; each draw
  // overwrites it.
  static LiquidFill arg;
  arg.liquid     = liquid;
  arg.type       = type;
  // Built before the lock, as the fill callback copies these indices.
  arg.indexCount = MapWaterStripIndices(liquid->tiles, type, arg.indices);
  gxBuf->SetSize(LIQUID_VERTS, LIQUID_STRIP);
  gxBuf->m_fillCallback = FillLiquid;
  gxBuf->m_fillArg      = &arg;
  GxBufLock(gxBuf);
  YASSERTTEXT(arg.indexCount <= gxBuf->m_numIndices, "arg.indexCount <= gxBuf->IndexCount()");
  // The batch covers only the indices in use, not the 192 the buffer is sized for. With no
  // matching tile nothing is rendered, but the buffer is still unlocked.
  if (arg.indexCount && arg.indexCount <= gxBuf->m_numIndices)
    GxBufRender(CGxBatch{GxPrim_TriangleStrip, arg.indexCount, 0, 0, LIQUID_VERTS - 1});
  GxBufUnlock();
}

}  // namespace

// Turns each unbroken run of matching tiles in a row into a piece of one triangle strip and
// returns the index count. Only the low four bits of a tile are compared with the type.
uint32_t MapWaterStripIndices(const uint8_t tiles[64], uint32_t type, uint16_t out[192]) {
  uint32_t n = 0;
  auto     a = [](uint32_t i, uint32_t j) { return (uint16_t)(i * 9 + j); };
  for (uint32_t i = 0; i < 8; ++i)
    for (uint32_t j = 0; j < 8;) {
      if ((tiles[i * 8 + j] & 0x0F) != type) {
        ++j;
        continue;
      }
      // The doubled first index and the repeated last one join runs through triangles of no area.
      // Tile (0, 0) alone gives 0, 0, 9, 1, 10, 10. A run of n tiles takes 4 + 2n indices, an even
      // number, so the next run keeps the same winding.
      out[n++] = a(i, j), out[n++] = a(i, j), out[n++] = a(i + 1, j);
      for (; j < 8 && (tiles[i * 8 + j] & 0x0F) == type; ++j)
        out[n++] = a(i, j + 1), out[n++] = a(i + 1, j + 1);
      out[n] = out[n - 1];
      ++n;
    }
  return n;
}

// Kind 0 draws type 4 with gradient 1, kind 1 draws type 1 with gradient 0, and kind 2 draws type
// 6, which needs no gradient. Other kinds draw nothing.
void CChunkLiquid::Render(uint32_t kind) {
  switch (kind) {
    case 0:
      MapWaterRefreshGradient(1);
      DrawLiquid(this, 4);
      break;
    case 1:
      MapWaterRefreshGradient(0);
      DrawLiquid(this, 1);
      break;
    case 2:
      DrawLiquid(this, 6);
      break;
    default:
      break;
  }
}
