// Benchmark needs a display
// The minimap against plain code on the same work, same run:
// - Blips1000: the blip rule over 1,000 visible units around the view (a quarter of them the
//   player's pets, a quarter beyond the view radius), against ClntObjMgrEnumVisibleObjects with an
//   empty callback over the same objects.
// - RenderPass: one draw of the minimap's picture on the OpenGL device (4 outdoor quads under the
//   mask, 50 point-of-interest icons, 100 blips), against the same 154 strips drawn with direct
//   GxPrimIndexDraw calls and the same textures. Without a display it is skipped; the blips then
//   run on the test device.
#include "BenchUnits.h"
#include "FrameScript/FrameScript_Object.h"
#include "Game/GameClient/Minimap.h"
#include "Gxu/Gxu.h"
#include "Services/Texture.h"
#include "Ui/CGMinimapFrame.h"
#include "WorldClient/DayNight.h"
#include "gx/GxApi.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tools/texwrite/TexWrite.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

constexpr uint32_t UNITS  = 1000;
// Unit i has the id BASE + i. The pet update and the hand-made blips refer to units by the same
// sum.
constexpr uint64_t BASE   = 0xF130000100000000ull;
// Written into the pets' summoner field and given to the blip context as the player, so the two
// must be the same value for pets to be recognised.
constexpr uint64_t OWNER  = 0x0000000100000042ull;
constexpr float    RADIUS = 133.33333f;
// With the four terrain quads these make the 154 strips of a render pass.
constexpr uint32_t POIS   = 50, BLIPS = 100;

void WriteTextures(const std::string& dir) {
  for (const char* sub : {"/Textures", "/Interface/Minimap"})
    std::filesystem::create_directories(dir + sub);
  // The generator ignores the pixel index, so a whole 64 x 64 image has one colour.
  auto solid = [](uint32_t argb) { return tex_test::Tga(tex_test::TgaTrueColor(64, 64, 32, [argb](uint32_t) { return argb; })); };
  tex_test::WriteFile(dir + "/Textures/MinimapMask.tga", solid(0xFFFFFFFFu));
  tex_test::WriteFile(dir + "/Tile.tga", solid(0xFF40C020u));
  tex_test::WriteFile(dir + "/Interface/Minimap/POIIcons.tga", solid(0xFFFFD000u));
  tex_test::WriteFile(dir + "/Interface/Minimap/ObjectIcons.tga", solid(0xFF00FF00u));
}

// Holds one of two devices: gl when an OpenGL device could be created, otherwise test. The render
// benchmarks look at gl to decide whether they can run.
struct FIXTURE {
  CGxDevice*                          gl = nullptr;
  std::unique_ptr<CGxTestDeviceScope> test;
  // Filled by the blip benchmark only; the render pass draws from the minimap's own lists.
  std::vector<OBJINFO>                lists[MINIMAP_BLIP_LISTS];

  // The order matters: a device comes first, then the textures, the unit world and its units. The
  // pet update follows because it addresses units that must already exist.
  FIXTURE() {
    CGxFormat format(1, 640, 480, GxCF_ArgbX888, GxCF_Ds24X, 60, 0, 1, 0);
    gl = GxDevCreate(GxApi_OpenGl, nullptr, &format);
    if (!gl)
      test = std::make_unique<CGxTestDeviceScope>();
    WriteTextures(BenchTempDir("minimapbench"));
    BenchStartUnitWorld("minimapbench");
    BenchCreateReadyUnits(UNITS, BASE, [](uint32_t i) {
      testpeer::MoveRecord move;
      // Units with i % 4 == 3 stand at 200, outside the 133.3 radius. The others are spread inside
      // it: unit 50 is at 60, and the farthest, unit 98, at about 117.6.
      const float distance = i % 4 == 3 ? RADIUS * 1.5f : RADIUS * 0.9f * (float)(i % 100) / 100.0f;
      move.pos[0]          = distance * ((i & 1) ? 1.0f : -1.0f);
      // At most 6, too little to carry an inner unit across the radius.
      move.pos[1]          = (float)(i % 7);
      return move;
    });
    // A quarter are the player's pets: they take the list's append.
    testpeer::ObjUpdateBuilder b;
    // Multiples of four never have remainder 3, so all 250 pets are in range, which the check in
    // Ours_Blips1000 relies on. The 64-bit owner is sent as two 32-bit fields, low half first:
    // 0x42, then 1.
    for (uint32_t i = 0; i < UNITS; i += 4)
      b.Values(BASE + i, {{UNIT_FIELD_SUMMONEDBY, (uint32_t)OWNER}, {UNIT_FIELD_SUMMONEDBY + 1, (uint32_t)(OWNER >> 32)}});
    testpeer::Bytes body = b.Body();
    CDataStore      msg;
    // The message is given a pointer into body, so body has to live until the update has been
    // handled.
    msg.SetBorrowed(body.data(), (uint32_t)body.size());
    ClntObjMgrHandleUpdateObject(1, &msg);
    if (gl)
      StartMinimap();
    // The units go before the pools they hold records of (static objects end after this).
    std::atexit([] { ClntObjMgrShutdown(); });
  }

  // The unit's textures, four tiles over the view of the block's centre, the icons and blips.
  void StartMinimap() {
    // Static, because the script system is handed pointers into this table and may use them after
    // the function returns. The extra entry makes EVENT_MINIMAP_UPDATE_ZOOM itself a valid index.
    static std::vector<const char*> s_events(EVENT_MINIMAP_UPDATE_ZOOM + 1, "EVENT");
    FrameScript_SetScriptEvents(s_events.data(), (uint32_t)s_events.size());
    CGMinimapFrame::Initialize(0);
    for (uint32_t i = 0; i < 4; ++i) {
      CStatus status;
      // The four quads load the same file, which lets the baseline bind the texture of quad 0 for
      // all of them.
      CGMinimapFrame::GetQuads()[i].texture = TextureCreate("Tile.tga", &status, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), 0);
    }
    *DayNightGetInfo()           = DayNightInfo{};
    // The rest of the lighting data was just reset to defaults, so these two colours are set after
    // that assignment.
    DayNightGetInfo()->ambient   = CImVector(0xFF808080u);
    DayNightGetInfo()->diffuse   = CImVector(0xFFFFFFFFu);
    CGMinimapFrame::GetIndoorState()->inside = 0;
    CGMinimapFrame::ClipQuads(C2Vector(0.5f, 0.5f), 0.25f, 1.0f);
    std::vector<POIINFO>& pois = CGMinimapFrame::GetPOIs();
    // Centres run from x = 0 to 0.098, inside the 0.108-wide projection set below; the icon number
    // cycles through 16 values.
    for (uint32_t i = 0; i < POIS; ++i)
      pois.push_back(POIINFO{i % 16, {}, C2Vector(0.002f * (float)i, 0.05f), "poi"});
    // Dealt out in turn over the blip lists, with x from 0 to 0.099, so the centres also fall
    // inside the projection.
    for (uint32_t i = 0; i < BLIPS; ++i)
      CGMinimapFrame::GetBlips(i % MINIMAP_BLIP_LISTS).push_back(OBJINFO{BASE + i, 0.001f * (float)i, 0.03f});
    C44Matrix projection;
    GxuXformCreateOrtho(&projection, 0.0f, 0.108f, 0.0f, 0.108f, -1.0f, 1.0f);
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    GxXformSetProjection(projection);
    GxXformSetView(C44Matrix());
    // These states are set once for both render benchmarks. Their passes change state only between
    // GxRsPush and GxRsPop, so this set-up is what each pass begins with.
    GxRsSet(GxRs_Lighting, (int32_t)0);
    GxRsSet(GxRs_DepthTest, (int32_t)0);
    GxRsSet(GxRs_Culling, (int32_t)0);
    GxRsSet(GxRs_Fog, (int32_t)0);
    GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  }
};

// Built by whichever benchmark runs first and then shared, so the units are created only once.
FIXTURE& Fixture() {
  static FIXTURE f;
  return f;
}

void Ours_Blips1000(benchmark::State& state) {
  FIXTURE& f = Fixture();
  MINIMAPBLIPCONTEXT context = {OWNER, nullptr, C3Vector(0.0f, 0.0f, 0.0f), RADIUS, 1.0f, f.lists};
  for (auto _ : state) {
    // Clearing keeps the vectors' capacity, so after the first pass the appends need no new memory
    // as long as the counts stay the same.
    for (std::vector<OBJINFO>& list : f.lists)
      list.clear();
    ClntObjMgrEnumVisibleObjects(CGMinimapFrame::AddBlip, &context);
    benchmark::DoNotOptimize(f.lists[MINIMAPBLIP_PETS].data());
  }
  // Checks the last pass: 250 pets are expected, and any other count marks the run as failed
  // instead of reporting a time for the wrong work.
  if (f.lists[MINIMAPBLIP_PETS].size() != UNITS / 4)
    state.SkipWithError("the pets did not all get their blips");
}
BENCHMARK(Ours_Blips1000)->Unit(benchmark::kMicrosecond);

void Base_Blips1000(benchmark::State& state) {
  // Called only for its side effect of creating the units; the returned reference is not needed.
  Fixture();
  for (auto _ : state)
    benchmark::DoNotOptimize(ClntObjMgrEnumVisibleObjects([](void*, uint64_t) { return 1; }, nullptr));
}
BENCHMARK(Base_Blips1000)->Unit(benchmark::kMicrosecond);

void Ours_RenderPass(benchmark::State& state) {
  FIXTURE& f = Fixture();
  if (!f.gl) {
    state.SkipWithError("no OpenGL display (run under tools/with-display)");
    return;
  }
  for (auto _ : state) {
    GxRsPush();
    CGMinimapFrame::DrawTerrain();
    CGMinimapFrame::DrawPOIIcons();
    CGMinimapFrame::DrawBlips();
    GxRsPop();
    // Waits for the device to finish, so the time includes the drawing and not just the queueing
    // of commands.
    glFinish();
  }
}
BENCHMARK(Ours_RenderPass)->Unit(benchmark::kMicrosecond);

// The same strips, textures and colours, each drawn from its four corners.
void Base_RenderPass(benchmark::State& state) {
  FIXTURE& f = Fixture();
  if (!f.gl) {
    state.SkipWithError("no OpenGL display (run under tools/with-display)");
    return;
  }
  CStatus  status;
  CGxTex*  tile  = TextureGetGxTex(CGMinimapFrame::GetQuads()[0].texture, 1, &status);
  CGxTex*  mask  = TextureGetGxTex(CGMinimapFrame::MaskTexture(), 1, &status);
  // Strip order: the first two corners share the low y and the last two the high y, giving
  // triangles 0-1-2 and 1-2-3.
  const uint16_t indices[4] = {0, 1, 2, 3};
  const C3Vector normal(0.0f, 0.0f, 1.0f);
  const CImVector white(0xFFFFFFFFu);
  // A quarter of the texture each way. The v coordinate runs against y: the low corners take 0.25
  // and the high ones 0.
  const C2Vector coords[4] = {C2Vector(0.0f, 0.25f), C2Vector(0.25f, 0.25f), C2Vector(0.0f, 0.0f), C2Vector(0.25f, 0.0f)};
  // Corners in the order that indices and coords expect. A centre of 0.05 with h = 0.01 gives
  // corners at 0.04 and 0.06.
  auto square = [&](C2Vector at, float h, C3Vector out[4]) {
    out[0] = C3Vector(at.x - h, at.y - h, 0.0f), out[1] = C3Vector(at.x + h, at.y - h, 0.0f);
    out[2] = C3Vector(at.x - h, at.y + h, 0.0f), out[3] = C3Vector(at.x + h, at.y + h, 0.0f);
  };
  for (auto _ : state) {
    GxRsPush();
    GxRsSet(GxRs_Texture0, tile);
    GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Modulate);
    GxRsSet(GxRs_Texture1, mask);
    GxRsSet(GxRs_ColorOp1, (int32_t)GxTexBlend_Modulate);
    for (uint32_t i = 0; i < 4; ++i) {
      const MinimapQuadData& q = CGMinimapFrame::GetQuads()[i];
      // Positions and both coordinate sets are read ready-made from the quad. The zero strides
      // make the four vertices share one normal and one colour.
      GxPrimLockVertexPtrs(4, q.positions, sizeof(C3Vector), &normal, 0, &white, 0, nullptr, 0, q.tileCoords,
                           sizeof(C2Vector), q.maskCoords, sizeof(C2Vector));
      GxPrimIndexDraw(GxPrim_TriangleStrip, 4, indices);
      GxPrimUnlockVertexPtrs();
    }
    // The icons and blips pass no second coordinate set, so the mask stage is switched off before
    // them.
    GxRsSet(GxRs_Texture1, (void*)nullptr);
    C3Vector corners[4];
    for (const POIINFO& poi : CGMinimapFrame::GetPOIs()) {
      // The corners array is reused, so each square is locked, drawn and unlocked before the next
      // one overwrites it.
      square(poi.center, MINIMAP_POI_HALFSIZE, corners);
      GxPrimLockVertexPtrs(4, corners, sizeof(C3Vector), &normal, 0, &white, 0, nullptr, 0, coords, sizeof(C2Vector),
                           nullptr, 0);
      GxPrimIndexDraw(GxPrim_TriangleStrip, 4, indices);
      GxPrimUnlockVertexPtrs();
    }
    for (uint32_t l = 0; l < MINIMAP_BLIP_LISTS; ++l)
      for (const OBJINFO& blip : CGMinimapFrame::GetBlips(l)) {
        square(C2Vector(blip.x, blip.y), MINIMAP_BLIP_HALFSIZE, corners);
        GxPrimLockVertexPtrs(4, corners, sizeof(C3Vector), &normal, 0, &white, 0, nullptr, 0, coords, sizeof(C2Vector),
                             nullptr, 0);
        GxPrimIndexDraw(GxPrim_TriangleStrip, 4, indices);
        GxPrimUnlockVertexPtrs();
      }
    GxRsPop();
    glFinish();
  }
}
BENCHMARK(Base_RenderPass)->Unit(benchmark::kMicrosecond);

}  // namespace
