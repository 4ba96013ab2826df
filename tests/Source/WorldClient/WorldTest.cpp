#include "WorldClient/World.h"

#include "Base/Handle.h"
#include "Gxu/GxuLight.h"
#include "Model/Model.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "YLog.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/WorldScene.h"
#include "WorldClient/WorldVideo.h"
#include "MapGen.h"
#include "ModelFiles.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapLight.h"
#include "WorldClient/MapObj.h"
#include "tools/qmo-writer/QmoWrite.h"
#include "TestSupport.h"
#include "WorldFixture.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <filesystem>

using namespace NQuillan;

namespace {

// A started world on the recording device: video variables registered, then CWorld::Initialize.
class WorldTest : public ConsoleTest {
protected:
  // The video variables must exist before CWorld::Initialize runs, because their defaults already
  // set the far clip and the doodad density that later cases read. The device member is
  // constructed before this body, so the world starts on a ready device.
  WorldTest() {
    CVarInitialize("Config.qtf");
    WorldVideoRegisterVariables();
    CWorld::Initialize();
  }
  // Members are destroyed after this body, so Shutdown still has the device to release its
  // resources on.
  ~WorldTest() override {
    CWorld::Shutdown();
  }
  WorldDeviceScope device;
  StandinJournal   journal;
};

// The translation sits in the last row. With s = 2 and t = (10, 20, 30) the point (1, 2, 3) goes
// to (-4 + 10, 2 + 20, 6 + 30) = (6, 22, 36).
C44Matrix ScaledTurn(float s, const C3Vector& t) {
  // 90 degrees about z (row vectors: x goes to y), scaled.
  return C44Matrix(0, s, 0, 0, -s, 0, 0, 0, 0, 0, s, 0, t.x, t.y, t.z, 1);
}

struct TestModel : CHandleObject {};

// The callback is a plain function pointer with no context argument, so its count has to live at
// file scope. A case must zero it before the call it measures.
int  s_selections = 0;
void CountSelections(const NQuillan::C3Vector*, uint32_t, NQuillan::C3Vector) { ++s_selections; }

}  // namespace

TEST_F(WorldTest, InitializeSetsFlagsAndRegistersTheCommands) {
  // Masked before comparing, so further flags that the video variables turn on do not fail the
  // case.
  EXPECT_EQ(CWorld::renderFlags & WORLD_INIT_RENDERFLAGS, WORLD_INIT_RENDERFLAGS);
  EXPECT_NE(CWorld::whiteTexture, nullptr);
  EXPECT_EQ(CWorld::fogEnd, 350.0f);
  const char* commands[] = {"showDetailDoodads", "maxLOD", "showCull", "setShadow", "mapObjLightMode", "waterShow",
                            "showWater", "waterMaxLOD", "waterWaves", "waterSpecular", "waterRipples",
                            "waterParticulates", "showShadow", "showLowDetail", "showSimpleDoodads",
                            "detailDoodadAlpha", "enumTextures", "enumTextureGxCache"};
  for (const char* c : commands)
    EXPECT_NE(ConsoleCommandFind(c), nullptr) << c;
  EXPECT_EQ(ConsoleCommandFind("enumTextures")->m_category, (uint32_t)CATEGORY_DEBUG);
  EXPECT_EQ(ConsoleCommandFind("setShadow")->m_category, (uint32_t)CATEGORY_GRAPHICS);
}

// A chunk is about 33.33 units wide, and the radius is the far clip in chunks, rounded up: 177 /
// 33.33 = 5.3 gives 6, 350 gives 10.5 and so 11, 777 gives 23.3 and so 24.
TEST_F(WorldTest, ChunkRectangles) {
  struct Row {
    float   farClip;
    int32_t radius;
  } rows[] = {{177, 6}, {350, 11}, {777, 24}};
  for (const Row& r : rows) {
    CWorld::SetFarClip(r.farClip);
    EXPECT_EQ(CWorld::chunkRadius, r.radius) << r.farClip;
    // The centre: 17066.666 lies just short of 512 chunks from the corner.
    CWorld::ComputeChunkRects(C3Vector(0, 0, 0));
    // The origin falls in chunk 511. For radius 11 the inner rectangle starts at 500 and the outer
    // one ends at 523. Areas are 16 chunks wide, so the area rectangle starts at 499 >> 4 = 31.
    EXPECT_EQ(CWorld::chunkRectHi.minx, 511 - r.radius);
    EXPECT_EQ(CWorld::chunkRectOuter.maxx, 511 + r.radius + 1);
    EXPECT_EQ(CWorld::areaRect.minx, (511 - r.radius - 1) >> 4);
    EXPECT_EQ(CWorld::farBox.max.x, r.farClip);
    EXPECT_EQ(CWorld::nearBox.min.y, -150.0f);
  }
  CWorld::SetFarClip(350);
  // The map's corner is chunk 0. Eleven chunks to the low side would be negative and are cut to 0,
  // while the high side stays at 11.
  CWorld::ComputeChunkRects(C3Vector(17066.666f, 17066.666f, 0));
  EXPECT_EQ(CWorld::chunkRectHi.minx, 0);
  EXPECT_EQ(CWorld::chunkRectHi.maxx, 11);
  EXPECT_EQ(CWorld::chunkRectOuter.miny, 0);

  // More than r chunks beyond the corner: a recoverable report, then the map's corner.
  ReportCapture reports;
  // 500 units are 15 chunks past the corner, more than the radius of 11, so the upper edge would
  // land below 0. The offset is in world y yet the report names maxx: chunk x is counted along
  // world y.
  CWorld::ComputeChunkRects(C3Vector(17066.666f, 17066.666f + 500.0f, 0));
  ASSERT_EQ(reports.Reports().size(), 1u);
  EXPECT_EQ(reports.Reports()[0].text, "chunkRectHi.maxx > 0");
  EXPECT_EQ(CWorld::chunkRectHi.minx, 0);
  EXPECT_EQ(CWorld::chunkRectHi.maxx, 11);
}

TEST_F(WorldTest, UpdateKeepsFrameTimesAndWrapsTheWater) {
  for (uint32_t i = 0; i < WORLD_FRAMETIMES; ++i) {
    CWorld::SetTime(1000 + i, 0.005f);
    CWorld::Update();
  }
  // Frames of 5 ms would be 200 per second, but the reported rate stops at 100.
  EXPECT_EQ(CWorld::GetFramerate(), 100.0f);
  // As many frames as the history holds, so no 5 ms sample is left in the average and the rate is
  // 1 / 0.05 = 20.
  for (uint32_t i = 0; i < WORLD_FRAMETIMES; ++i) {
    CWorld::SetTime(2000, 0.05f);
    CWorld::Update();
  }
  EXPECT_NEAR(CWorld::GetFramerate(), 20.0f, 1e-3);

  // Offset 4 moves +u, offset 0 -u: one frame of 64 s reaches 64.0 exactly and restarts at 0.
  for (C4Vector& w : CWorld::waterOffsets)
    w = C4Vector(0, 0, 0, 1);
  // The first step stays just inside the limit at 63, and the second adds 1 to make 64. Whole
  // numbers are exact in float, which is why these comparisons need no tolerance.
  CWorld::SetTime(3000, 63.0f);
  CWorld::Update();
  EXPECT_EQ(CWorld::waterOffsets[4].x, 63.0f);
  EXPECT_EQ(CWorld::waterOffsets[0].x, -63.0f);
  CWorld::SetTime(3000, 1.0f);
  CWorld::Update();
  EXPECT_EQ(CWorld::waterOffsets[4].x, 0.0f);
  EXPECT_EQ(CWorld::waterOffsets[0].x, 0.0f);   // negative offsets wrap the same way
  EXPECT_EQ(CWorld::waterOffsets[4].w, 1.0f);
}

TEST_F(WorldTest, Commands) {
  // The first value lands in the top byte and the fourth in the lowest: 0.5 * 255 = 127.5 is cut
  // to 127, which is 0x7F.
  Run("setShadow 1 0 0 0.5");
  EXPECT_EQ(CWorld::shadowColor, 0xFF00007Fu);
  out.Clear();
  // One value out of range refuses the whole command, so the colour set above must survive
  // unchanged.
  Run("setShadow 1 2 0 0.5");
  EXPECT_TRUE(out.Has("Color values must be in range (0.0,1.0)."));
  EXPECT_EQ(CWorld::shadowColor, 0xFF00007Fu);

  struct Row {
    int      in;
    uint32_t out;
  } lods[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {7, 3}};
  // The level is held within 2 to 3: smaller requests are raised to 2 and larger ones lowered to
  // 3.
  for (const Row& r : lods) {
    Run(("maxLOD " + std::to_string(r.in)).c_str());
    EXPECT_EQ(CWorld::maxLod, r.out) << r.in;
  }
  Run("waterMaxLOD 9");
  EXPECT_EQ(CWorld::waterMaxLod, 4u);

  out.Clear();
  // The command takes no argument and flips the flag. Culling is on after start, so the first call
  // turns it off and the second turns it on again.
  Run("showCull");
  EXPECT_TRUE(out.Has("Terrain culling disabled."));
  EXPECT_FALSE(CWorld::renderFlags & WRF_CULLING);
  Run("showCull");
  EXPECT_TRUE(out.Has("Terrain culling enabled."));
  Run("detailDoodadAlpha 300");
  EXPECT_TRUE(out.Has("Alpha ref range 0 - 255."));
  // 300 is refused rather than cut to 255, so the value from before the command remains.
  EXPECT_EQ(CWorld::detailDoodadAlphaRef, 128u);
}

TEST_F(WorldTest, EnumTexturesWantsABareLogName) {
  TempDir logs;
  YLogSetDirectory(logs.Path().c_str());
  const char* bad[] = {"", "../evil", "a/b", "a\\b"};
  for (const char* name : bad) {
    out.Clear();
    // The handler is called directly, so the name reaches it exactly as written, the empty one
    // included. It answers 0 when it refuses and 1 when it has written the log.
    EXPECT_EQ(ConsoleCommandFind("enumTextures")->m_handler("enumTextures", name), 0) << name;
    EXPECT_TRUE(out.Has("Must specify log file name.")) << name;
  }
  // 192 chunks of four alpha layers of 2048 bytes: 1.5 MB.
  CMapArea* area = MapMemAllocArea();
  CMap::areaTable[0] = area;
  for (uint32_t c = 0; c < 192; ++c) {
    CMapChunk* chunk = area->chunkTable[c] = MapMemAllocChunk();
    // Taken by reference so that the allocated layer is stored in the chunk's own slot.
    for (CChunkLayer*& layer : chunk->layers) {
      layer        = MapMemAllocChunkLayer();
      layer->flags = 0x100;
    }
    chunk->nLayers = 4;
  }
  EXPECT_EQ(ConsoleCommandFind("enumTextures")->m_handler("enumTextures", "tex"), 1);
  // Released from the inside out: layers, then the chunk, then the area. The table entries are
  // cleared as well, so that the fixture's Shutdown does not meet memory already given back.
  for (uint32_t c = 0; c < 192; ++c) {
    CMapChunk* chunk = area->chunkTable[c];
    for (CChunkLayer*& layer : chunk->layers)
      MapMemFreeChunkLayer(layer);
    chunk->nLayers = 0;
    MapMemFreeChunk(chunk);
    area->chunkTable[c] = nullptr;
  }
  CMap::areaTable[0] = nullptr;
  MapMemFreeArea(area);
  // The log has to reach the disk before it is read below.
  YLogFlushAll();
  YLogSetDirectory("");
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(logs.Path()))
    if (entry.path().filename().string().rfind("tex_", 0) == 0)
      log = ReadFile(entry.path().string());
  EXPECT_NE(log.find("Terrain Texture in Mbytes:\t\t1.50"), std::string::npos) << log;
  EXPECT_NE(log.find("Total Texture in Mbytes:"), std::string::npos) << log;   // the texture manager's report
}

TEST_F(WorldTest, DayAndNightReachTheGlobalLightThroughTheShadingRecord) {
  const CImVector poison(0x12345678u);
  struct Row {
    bool mapLoaded;
  } rows[] = {{false}, {true}};
  for (const Row& r : rows) {
    // Run first without a map and then with one. The shading record has to be the current global
    // light's own record both times, so it is fetched after the light is created.
    CMapLight* global = r.mapLoaded ? MapCreateGlobalLight() : nullptr;
    CGxLight&  record = MapShadingRecord();
    EXPECT_EQ(&record, &MapGlobalLight()->light);
    // A recognisable colour in the three fields, and an intensity other than 1, make any field
    // that UpdateDayNight fails to write show up in the comparisons below.
    record.m_ambColor = record.m_dirColor = record.m_specColor = poison;
    record.m_ambIntensity = 0.5f;
    CWorld::UpdateDayNight(1, nullptr);
    const DayNightInfo* info = DayNightGetInfo();
    EXPECT_EQ(record.m_position, info->lightDirection) << r.mapLoaded;
    EXPECT_EQ(record.m_ambColor.Packed(), info->ambient.Packed());
    EXPECT_EQ(record.m_dirColor.Packed(), info->diffuse.Packed());
    EXPECT_EQ(record.m_specColor.Packed(), info->light.Color(DNW_SUN).Packed());
    EXPECT_EQ(record.m_ambIntensity, 1.0f);
    // A new entity starts from the global light's ambient, which its lighting keeps as target.
    CMapEntity* e = CWorld::CreateEntity(0, nullptr, 1, 2, 0);
    EXPECT_EQ(e->lightColor[1], MapGlobalLight()->light.m_ambColor.g);
    // Settled outdoors it keeps that colour rather than jumping to another one.
    CWorld::frameSeconds = 0.016f;
    e->Update();
    EXPECT_EQ(e->lightColor[0], info->ambient.r);
    EXPECT_EQ(e->targetColor[2], info->ambient.b);
    CWorld::RemoveObject(e);
    if (global) {
      // The unload keeps what day and night wrote last for the next map's global light.
      CImVector written = global->light.m_dirColor;
      MapFreeGlobalLight();
      EXPECT_EQ(MapShadingRecord().m_dirColor.Packed(), written.Packed());
    }
  }
}

TEST_F(WorldTest, CreateEntityMapsFlagsAndColours) {
  MapShadingRecord().m_ambColor = CImVector(0xFF, 10, 20, 30);
  struct Row {
    uint32_t flags, entityFlags;
  } rows[] = {{0, 0x100}, {1, 0x104}, {2, 0}, {3, 0x4}};
  for (const Row& r : rows) {
    CMapEntity* e = CWorld::CreateEntity(0, nullptr, 7, 8, r.flags);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->entityFlags, r.entityFlags) << r.flags;
    // Until MoveObject places it, an entity waits far outside the map, whose corner is at about
    // 17066 units.
    EXPECT_EQ(e->position, C3Vector(1e7f, 1e7f, 1e7f));
    EXPECT_EQ(e->owner1, 7u);
    EXPECT_EQ(e->lightColor[0], 10);
    EXPECT_EQ(e->targetColor[2], 30);
    CWorld::RemoveObject(e);
  }
}

TEST_F(WorldTest, MoveObjectTakesScaleOrientationAndBounds) {
  CMapEntity* e = CWorld::CreateEntity(0, nullptr, 1, 2, 0);
  CAaBox      local(C3Vector(-1, -2, 0), C3Vector(1, 2, 3));
  // Cleared by hand so that finding the flag set after the move proves MoveObject raised it.
  e->flags &= (uint16_t)~CMapBaseObj::Flag_LightsDirty;
  CWorld::MoveObject(e, ScaledTurn(2.0f, C3Vector(10, 20, 30)), local);
  EXPECT_EQ(e->position, C3Vector(10, 20, 30));
  EXPECT_EQ(e->scale, 2.0f);
  const float h = std::sqrt(0.5f);
  // A quarter turn about z has z = sin 45 and w = cos 45, both the root of 0.5. The sign of z
  // depends on the handedness convention, so its size alone is checked.
  EXPECT_NEAR(std::fabs(e->orientation.z), h, 1e-5);
  EXPECT_NEAR(e->orientation.w, h, 1e-5);
  EXPECT_NEAR(e->orientation.x, 0.0f, 1e-6);
  // x in -1..1 turns into y -2..2, y in -2..2 into x -4..4 (scaled by 2), z 0..6.
  EXPECT_EQ(e->bbox.min, C3Vector(6, 18, 30));
  EXPECT_EQ(e->bbox.max, C3Vector(14, 22, 36));
  // The sphere is taken from the turned box: its centre is the box's centre, and its radius is
  // half the diagonal. The half sizes 4, 2 and 3 give the root of 29, about 5.39.
  EXPECT_EQ(e->sphereCenter, C3Vector(10, 20, 33));
  EXPECT_NEAR(e->sphereRadius, std::sqrt(16.0f + 4.0f + 9.0f), 1e-5);
  // Placed again: its lights are chosen anew, and over no terrain it stands on nothing.
  EXPECT_TRUE(e->flags & CMapBaseObj::Flag_LightsDirty);
  EXPECT_EQ(e->parentLinkList.Head(), nullptr);

  // A zero scale divides nothing: scale 0, identity orientation.
  CWorld::MoveObject(e, ScaledTurn(0.0f, C3Vector(1, 2, 3)), local);
  EXPECT_EQ(e->scale, 0.0f);
  EXPECT_EQ(e->orientation, C4Quaternion());
  CWorld::RemoveObject(e);
}

TEST_F(WorldTest, WrongObjectsAreFatal) {
  // A chunk is a map object of a type these calls do not accept. Death tests run the statement in
  // a child process, so the chunk is still intact here for the later checks and has to be freed at
  // the end.
  CMapChunk* chunk = MapMemAllocChunk();
  EXPECT_DEATH(CWorld::RemoveObject(chunk), "CWorld::RemoveObject\\(\\): unhandled type");
  EXPECT_DEATH(CWorld::SetPlayerEntity(reinterpret_cast<CMapEntity*>(chunk)),
               "entity->GetType\\(\\) & CMapBaseObj::Type_Entity");
  EXPECT_DEATH(CWorld::MoveObject(chunk, C44Matrix(), CAaBox()),
               "baseObj->GetType\\(\\) & \\(CMapBaseObj::Type_Entity \\| CMapBaseObj::Type_DoodadDef\\)");
  MapMemFreeChunk(chunk);
}

TEST_F(WorldTest, FarClipAndDensitySizeThePoolsOnce) {
  // The variables' defaults asked already: density 16, then far clip 350.
  auto& pools = device->pools;
  ASSERT_EQ(pools.size(), 4u);
  struct Pool {
    uint32_t freq, format, vertices, indices;
  } expected[] = {{2, 3, 51200, 76800}, {1, 0, 35090, 185856}, {1, 2, 0x18000, 0x20000}, {1, 8, 0x10000, 0x10000}};
  // The second pool follows the chunk radius. At far clip 350 it is 11, so 2 * 11 * 11 * 145 =
  // 35090 vertices and 2 * 11 * 11 * 768 = 185856 indices.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pools[i].writeFreq, expected[i].freq);
    EXPECT_EQ(pools[i].format, expected[i].format);
    EXPECT_EQ(pools[i].vertices, expected[i].vertices);
    EXPECT_EQ(pools[i].indices, expected[i].indices);
  }
  CWorld::SetFarClip(177);
  CWorld::SetDetailDoodadDensity(8);
  EXPECT_EQ(pools.size(), 4u);   // smaller: nothing asked
  // Radius 24 exceeds what the pool for 11 can hold, so a larger one is asked for.
  CWorld::SetFarClip(777);
  ASSERT_EQ(pools.size(), 5u);
  EXPECT_EQ(pools[4].vertices, 2u * 24 * 24 * 145);
}

TEST_F(WorldTest, ObjectDefsByFileName) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("World"));
  ASSERT_TRUE(QmoWriteFile(dir.File("World/x.qmo"), QmoWrite(QmoBuilding()).bytes));
  YFileSetBasePath(dir.Path().c_str());
  ASSERT_TRUE(ModelFileWrite(dir.Path(), "World\\x.mdx", MDLGENDESC{}));
  AsyncFileReadInitialize();
  ModelInitialize();
  // Ids for objects made here count downwards: the building takes this value and the doodad after
  // it takes one less. It must be read before the first object is created.
  int32_t next = CMap::nextUniqueId;
  // Waited for and placed at once: the building's box at its snapped place.
  CMapBaseObj* mapObj = CWorld::CreateObjectDef("World\\x.qmo", C3Vector(1, 2, 3), 0.5f, 1, 1, 5, 6);
  ASSERT_NE(mapObj, nullptr);
  ASSERT_TRUE(mapObj->GetType() & CMapBaseObj::Type_MapObjDef);
  CMapObjDef* building = static_cast<CMapObjDef*>(mapObj);
  EXPECT_EQ((int32_t)building->uniqueId, next);
  ASSERT_NE(building->mapObj, nullptr);
  EXPECT_TRUE(building->mapObj->IsLoaded());
  EXPECT_FLOAT_EQ(building->position.z, 3.0f);
  EXPECT_LT(building->bbox.min.x, building->position.x);
  EXPECT_GT(building->bbox.max.y, building->position.y);
  CMapBaseObj* doodad = CWorld::CreateObjectDef("World\\x.mdx", C3Vector(1, 2, 3), 0.5f, 1, 0, 5, 6);
  ASSERT_NE(doodad, nullptr);
  EXPECT_TRUE(doodad->GetType() & CMapBaseObj::Type_DoodadDef);
  EXPECT_EQ(static_cast<CMapDoodadDef*>(doodad)->uniqueId, next - 1);
  EXPECT_NE(static_cast<CMapDoodadDef*>(doodad)->model, nullptr);

  // Held twice: two links in the global list; destroying once drops one.
  MapLinkChild(doodad, nullptr, &MapGlobalDoodadDefLinks());
  EXPECT_EQ(doodad->refCount, 2);
  CWorld::DestroyObjectDef(doodad);
  EXPECT_EQ(doodad->refCount, 1);
  EXPECT_EQ(MapGlobalDoodadDefLinks().Head()->owner, doodad);
  // The terrain frees nothing while a reference remains.
  EXPECT_EQ(doodad->GetType() & CMapBaseObj::Type_DoodadDef, (uint32_t)CMapBaseObj::Type_DoodadDef);
  CWorld::ShowObjectDef(mapObj, 0);
  EXPECT_TRUE(mapObj->flags & CMapBaseObj::Flag_Hidden);
  CWorld::ShowObjectDef(mapObj, 1);
  EXPECT_FALSE(mapObj->flags & CMapBaseObj::Flag_Hidden);
  CWorld::DestroyObjectDef(doodad);
  CWorld::DestroyObjectDef(mapObj);
  EXPECT_EQ(doodad->refCount, 0);
  {
    // A game object's building whose file is damaged: placed without its building, asked and moved
    // like the others, and the program goes on.
    std::vector<uint8_t> damaged = QmoWrite(QmoBuilding()).bytes;
    // Half the bytes leave a file that can be found and opened but not loaded completely, unlike
    // the missing one, which cannot be opened.
    damaged.resize(damaged.size() / 2);
    ASSERT_TRUE(QmoWriteFile(dir.File("World/broken.qmo"), damaged));
    YFileRescanBaseDir();
    for (const char* name : {"World\\missing.qmo", "World\\broken.qmo"}) {
      SCOPED_TRACE(name);
      CMapBaseObj* broken = CWorld::CreateObjectDef(name, C3Vector(1, 2, 3), 0.5f, 1, 1, 5, 6);
      ASSERT_NE(broken, nullptr);
      CMapObj* building = static_cast<CMapObjDef*>(broken)->mapObj;
      // Either no building object or one that never finished loading is accepted. What matters is
      // that the queries and the move below still work on the definition.
      EXPECT_TRUE(!building || !building->IsLoaded());
      EXPECT_FALSE(CWorld::ObjectDefContainsPoint(broken, C3Vector(1, 2, 3)));
      CAaBox box = CWorld::GetObjectBounds(broken);
      EXPECT_LE(box.min.x, box.max.x);
      CWorld::UpdateObjectDef(broken, C3Vector(4, 5, 6), 0.0f, 1);
      EXPECT_EQ(static_cast<CMapObjDef*>(broken)->position, C3Vector(4, 5, 6));
      CWorld::DestroyObjectDef(broken);
    }
  }
  EXPECT_EQ(MapGlobalDoodadDefLinks().Head(), nullptr);
  EXPECT_EQ(MapGlobalMapObjDefLinks().Head(), nullptr);
  EXPECT_EQ(MapFindDoodadDef(next - 1, 0), nullptr);
  EXPECT_EQ(MapFindMapObjDef(next), nullptr);
  // Buildings and models go first, then outstanding reads are waited for before the reader is
  // destroyed, and the file layer they read from goes last.
  CMapObj::Purge();
  ModelDestroy();
  AsyncFileReadWaitAll();
  AsyncFileReadDestroy();
  YFileDestroy();
}

TEST_F(WorldTest, AddBatchFacetsGivesWorldFacetsWithTheirTags) {
  const C3Vector vertices[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}};
  CWorld::ClearBatches();
  CWorldBatch* batch = CWorld::AddBatch();
  C44Matrix*   m     = CWorld::AddBatchMatrix();
  // Two components of the translation are set, so the case relies on AddBatchMatrix handing out an
  // identity matrix. Vertex (1, 0, 0) then becomes (11, 0, 5).
  m->d0              = 10.0f;
  m->d2              = 5.0f;
  uint16_t* idx      = CWorld::AllocVertexIndices(6);
  const uint16_t tris[6] = {0, 1, 2, 0, 1, 3};   // the second has no area
  for (int i = 0; i < 6; ++i)
    idx[i] = tris[i];
  batch->matrix         = m;
  batch->vertices       = vertices;
  batch->vertexIndices  = idx;
  batch->nVertexIndices = 6;
  batch->nTris          = 2;
  CWorldFacetList list;
  CWorld::AddBatchFacets(&list, 0x11, 0x22);
  // The second triangle's corners (0, 0, 0), (1, 0, 0) and (2, 0, 0) lie on one line and give no
  // normal, so it is dropped. Tags run parallel to facets, hence one of each.
  ASSERT_EQ(list.facets.Count(), 1u);
  const CFacet& f = list.facets[0];
  EXPECT_EQ(f.vertex[1], C3Vector(11, 0, 5));
  EXPECT_EQ(f.plane.normal, C3Vector(0, 0, 1));
  // The plane satisfies normal . p + d = 0, so ground at z = 5 has d = -5.
  EXPECT_EQ(f.plane.d, -5.0f);
  ASSERT_EQ(list.tags.Count(), 1u);
  EXPECT_EQ(list.tags[0].tag1, 0x11u);
  EXPECT_EQ(list.tags[0].tag2, 0x22u);
  EXPECT_DEATH(CWorld::GetBatch(1), "b < nBatches");
}

TEST_F(WorldTest, BatchListGrowsPastItsFirstBlocks) {
  CWorld::ClearBatches();
  // Takes a whole block at once, so the 100 indices asked for later need another one. Batches keep
  // raw pointers to their indices, so growing must not move blocks already handed out.
  uint16_t* first = CWorld::AllocVertexIndices(WORLD_MAX_VERTEX_INDICES);
  first[0]        = 7;
  for (uint32_t i = 0; i < WORLD_MAX_BATCHES + 8; ++i)
    CWorld::AddBatch()->nTris = (uint16_t)i;
  uint16_t* more = CWorld::AllocVertexIndices(100);
  more[0]        = 9;
  EXPECT_EQ(first[0], 7);   // earlier blocks stay where they were
  EXPECT_EQ(CWorld::GetBatchCount(), WORLD_MAX_BATCHES + 8);
  EXPECT_EQ(CWorld::GetBatch(WORLD_MAX_BATCHES + 7).nTris, WORLD_MAX_BATCHES + 7);
  // Clearing resets the counts but keeps the memory: pointers from before are handed out again and
  // must not be used past this point.
  CWorld::ClearBatches();
  EXPECT_EQ(CWorld::GetBatchCount(), 0u);
  EXPECT_EQ(CWorld::AllocVertexIndices(WORLD_MAX_VERTEX_INDICES), first);   // reused
}

TEST_F(WorldTest, ModelLightsStopAtTheFogEnd) {
  CMapEntity* e = CWorld::CreateEntity(0, nullptr, 1, 2, 0);
  CWorld::fogEnd = 100.0f;
  // Exactly at the fog end counts as beyond it, so the object is not lit; at 99 it is. The dirty
  // flag is set first to show that the second call really prepares the lights.
  e->distance    = 100.0f;
  e->flags |= CMapBaseObj::Flag_LightsDirty;
  CWorld::litObject = nullptr;
  CWorld::ModelLightsCallback(e, nullptr, nullptr);
  EXPECT_EQ(CWorld::litObject, nullptr);
  e->distance = 99.0f;
  CWorld::ModelLightsCallback(e, nullptr, nullptr);
  EXPECT_EQ(CWorld::litObject, e);
  EXPECT_FALSE(e->flags & CMapBaseObj::Flag_LightsDirty);   // its lights were set up
  // Without an object the model is lit by the light service around it.
  GxuLightSetCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, CountSelections, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr);
  HMODEL model = ModelCreateCustom("Lit", 0, nullptr, nullptr, nullptr, 3, nullptr, 0, nullptr, 0, 0,
                                   NQuillan::CImVector(0xFFFFFFFFu), 0);
  s_selections = 0;
  CWorld::ModelLightsCallback(nullptr, model, nullptr);
  EXPECT_EQ(CWorld::litObject, nullptr);
  EXPECT_EQ(s_selections, 1);
  HandleClose(model);
  // The callbacks are global and would otherwise stay in place for the cases that follow.
  GxuLightRestoreDefaults();
  CWorld::RemoveObject(e);
}

TEST_F(WorldTest, QueriesAnswerNothingWithoutAMap) {
  TempDir dir;
  MapGenTable table;
  for (uint32_t c = 0; c < 256; ++c) {
    MapGenChunk chunk = MapGenFlatChunk(c / 16, c % 16, 5.0f);
    chunk.areaId      = 0x10002;
    // Areas are stored 64 to a row. The point (1, 2) asked about below lies in chunk 511 on both
    // axes, and 511 >> 4 = 31.
    table.areas[31 * 64 + 31].chunks[c] = chunk;
  }
  std::filesystem::create_directories(dir.File("World/Maps/Test"));
  ASSERT_TRUE(MapGenWriteFile(dir.File("World/Maps/Test/Test.qdt"), MapGenWriteTable(table).bytes));
  YFileSetBasePath(dir.Path().c_str());
  YFileRescanBaseDir();
  // The map's file already exists here, but nothing is loaded, so the answers are zero and no
  // liquid.
  EXPECT_EQ(CWorld::GetHeight(1, 2), 0.0f);
  EXPECT_EQ(CWorld::GetAreaId(1, 2), 0u);
  EXPECT_EQ(CWorld::QueryLiquid(C3Vector(), nullptr, nullptr), WORLD_LIQUID_NONE);
  // Less than one chunk, so the radius is 1 and little has to be loaded around the start point.
  CWorld::SetFarClip(30.0f);
  CWorld::LoadMap("Test", C3Vector(1, 2, 0));
  EXPECT_TRUE(CWorld::IsMapLoaded());
  EXPECT_NEAR(CWorld::GetHeight(1, 2), 5.0f, 1e-4f);
  EXPECT_EQ(CWorld::GetAreaId(1, 2), 0x10002u);
  // The ground callback answers the height along the segment.
  float height = 0.0f;
  // The segment runs straight down from 20 to -20 and meets the flat ground at 5.
  ASSERT_TRUE(CWorld::GroundHeightCallback(C3Vector(1, 2, 20), C3Vector(1, 2, -20), &height));
  EXPECT_NEAR(height, 5.0f, 1e-3f);
  CWorld::UnloadMap();
  EXPECT_FALSE(CWorld::IsMapLoaded());
  EXPECT_EQ(CWorld::GetHeight(1, 2), 0.0f);
  YFileDestroy();
}
