/*
 * Drives the world scene's sorting, culling, portal views and frame passes on a recording device,
 * so results are read from logs and not from pixels. Most tests take records from the map's pools,
 * file them with a WorldSceneSort function, run CWorld::Render and then check the captured
 * messages, callback pairs, draw records and g_worldScene counters. The last three load a
 * generated map to get a real building or terrain around the camera. The scene's lists link
 * records without owning them, so a record must leave its lists before the test frees it.
 */
#include "Quillan/CFacet.h"
#include "ShadowTrace.h"
#include "WorldClient/Map.h"
#include "WorldClient/DetailDoodad.h"
#include "WorldClient/WaterParticulates.h"
#include "WorldClient/WorldScene.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapTexture.h"

#include "Gxu/Gxu.h"
#include "Model/Model.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "WorldClient/MapObj.h"
#include "Ui/CGWorldFrame.h"
#include "Source/WorldFrameScope.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/Sky.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldVideo.h"
#include "WorldFixture.h"
#include "MapGen.h"
#include "Common/MapDefs.h"
#include "tools/qmo-writer/QmoWrite.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace NQuillan;

namespace {

// File-level because the message callback is a plain function with no context argument; the
// fixture empties it so that a test can index its messages from 0.
std::vector<std::string> s_messages;
std::vector<std::pair<uint32_t, uint32_t>> s_rendered;   // (pass, owner 1)

void CaptureMessage(const char* text, int32_t) { s_messages.push_back(text); }

// Logs a callback twice: as a pair for comparing whole sets, and as a journal line such as "entity
// 9 pass 1" for checking its place among other steps.
void EntityCallback(void*, uint32_t pass, uint32_t owner1, uint32_t, uintptr_t) {
  s_rendered.push_back({pass, owner1});
  StandinsRecord("entity %u pass %u", owner1, pass);
}

// A world on the recording device with a camera at (0, 0, 10) looking along +x.
class WorldSceneTest : public ConsoleTest {
protected:
  // Console variables come before their registration, and textures before the world that loads
  // some. Frame() runs last because it needs the initialised world and the camera settings above
  // it.
  WorldSceneTest() {
    // The caps are copied, changed in one field and set back, so the device's other capabilities
    // keep their values.
    CGxCaps caps   = GxCaps();
    caps.m_numTmus = 2;
    device->SetCaps(caps);
    CVarInitialize("Config.qtf");
    WorldVideoRegisterVariables();
    // Textures live with this test's device: the world's specks and the sky load some.
    TextureInitialize();
    CWorld::Initialize();
    SysMessageInitialize();
    SysMessageSetCallback(CaptureMessage);
    // Whatever start-up reported is dropped here, after the callback is in place.
    s_messages.clear();
    s_rendered.clear();
    m_world.Camera()->m_farClip = 350.0f;
    // A quarter turn in radians, the same field of view that Frame() gives its projection.
    m_world.Camera()->m_fov     = 1.5707964f;
    m_world.Camera()->m_aspect  = 1.0f;
    CWorld::SetEntityRenderCallback(EntityCallback, nullptr);
    Frame();
  }
  // Undoes the constructor while the device member still exists, since members are destroyed after
  // this body. The callbacks go first, so nothing is recorded during shutdown.
  ~WorldSceneTest() override {
    CWorld::SetEntityRenderCallback(nullptr, nullptr);
    SysMessageSetCallback(nullptr);
    SysMessageDestroy();
    // A test that stopped at a failed ASSERT may have left records linked, so the lists are
    // emptied before the world goes down.
    ClearLists();
    CWorld::Shutdown();
    TextureShutdown();
    // A test's building may have held the camera: it does not outlive the test.
    g_worldScene.camMapObjDef   = nullptr;
    g_worldScene.camMapObj      = nullptr;
    g_worldScene.camMapObjGroup = nullptr;
    // The flags are static and outlast the fixture; bits that one test sets or clears would
    // otherwise reach the next.
    CWorld::renderFlags = 0;
  }
  // What the world frame does before the terrain sorts: the camera's view and a fresh viewport.
  void Frame() {
    // The view matrix only turns: its eye stays at the origin, and the camera's real position goes
    // to Prepare through m_eye.
    C3Vector eye(0, 0, 0), at(1, 0, 0), up(0, 0, 1);
    C44Matrix view, projection;
    GxuXformCreateLookAt(&eye, &at, &up, &view);
    GxuXformCreateProjection(&projection, 1.5707964f, 1.0f, 1.0f, 350.0f);
    GxXformSetView(view);
    GxXformSetProjection(projection);
    // Render leaves the viewport's far depth at 0.95, so the full 0 to 1 range is set again before
    // the next frame splits it.
    GxXformSetViewport(0, 1, 0, 1, 0, 1);
    CWorld::Prepare(m_eye, m_eye + C3Vector(1, 0, 0));
  }
  // Unlinks what the scene has filed without freeing it; the records stay with the test or the
  // map.
  static void ClearLists() {
    WorldSceneClearBuckets();
    WorldSceneVisibleChunks().UnlinkAll();
    WorldSceneVisibleDoodads().UnlinkAll();
    WorldSceneVisibleEntities().UnlinkAll();
    WorldSceneCulledEntities().UnlinkAll();
    WorldSceneLowDetailAreas().UnlinkAll();
    for (uint32_t k = 0; k < 3; ++k)
      WorldSceneVisibleLiquids(k).UnlinkAll();
    // Groups need more than UnlinkAll, because their frustums belong to the scene's pool and have
    // to be handed back. Both loops take the head again each time, as the step before has removed
    // it.
    while (CMapObjDefGroup* g = WorldSceneVisibleGroups().Head()) {
      g->sceneLink.Unlink();
      while (CWFrustum* f = g->frustumList.Head())
        WorldSceneReleaseFrustum(f);
    }
  }
  // The sphere is filled in before sorting because the sort derives the entity's distance from it:
  // the centre's distance less the radius.
  CMapEntity* Entity(uint32_t owner, const C3Vector& centre, float radius) {
    CMapEntity* e   = CWorld::CreateEntity(0, nullptr, owner, 0, 0);
    e->sphereCenter = centre;
    e->sphereRadius = radius;
    WorldSceneSortEntity(e);
    return e;
  }
  // Files a pool chunk with a box 20 long, 20 wide and 5 high. The sorting distance is passed
  // separately and need not agree with x, which lets a test pick a bucket freely. A holeMask of 0
  // is solid ground and 0xFFFF is nothing but holes. The caller frees the chunk.
  CMapChunk* Chunk(float x, float distance, uint16_t holes = 1) {
    CMapChunk* c = MapMemAllocChunk();
    c->bbox      = CAaBox(C3Vector(x, -10, 0), C3Vector(x + 20, 10, 5));
    c->origin    = c->bbox.max;
    c->holeMask  = holes;
    c->detailDoodadInst = nullptr;
    WorldSceneSortChunk(c, distance);
    return c;
  }
  // A drawn chunk holds a buffer of the chunk pool until it is freed.
  static void FreeChunk(CMapChunk* c) {
    // A chunk that was never drawn has no buffer to give back.
    if (c->gxBuf)
      MapChunkReleaseBuffer(c->gxBuf);
    c->gxBuf = nullptr;
    MapMemFreeChunk(c);
  }
  // Looks at the lists that ClearLists empties, buckets included. Called after Render, it shows
  // that the frame consumed what was sorted into it.
  bool IsEmpty() {
    bool empty = !WorldSceneVisibleChunks().Head() && !WorldSceneVisibleDoodads().Head() &&
                 !WorldSceneVisibleEntities().Head() && !WorldSceneCulledEntities().Head() &&
                 !WorldSceneVisibleGroups().Head() && !WorldSceneLowDetailAreas().Head();
    for (uint32_t k = 0; k < 3; ++k)
      empty = empty && !WorldSceneVisibleLiquids(k).Head();
    for (uint32_t b = 0; b < WORLDSCENE_BUCKETS; ++b) {
      WorldSceneBucket& bucket = WorldSceneGetBucket(b);
      empty = empty && !bucket.chunks.Head() && !bucket.entities.Head() && !bucket.doodads.Head() &&
              !bucket.mapObjDefs.Head();
    }
    return empty;
  }

  // Declared first and so destroyed last: the frame scope and the journal below go before the
  // device does.
  WorldDeviceScope device;
  WorldFrameScope  m_world{true};
  StandinJournal   journal;
  C3Vector         m_eye = C3Vector(0, 0, 10);
};

}  // namespace

// Checks both ends of the bucket range. A negative distance is clamped to bucket 0, while one past
// the range gives WORLDSCENE_BUCKETS, one beyond the last index, which the sorters answer with a
// message and no link.
TEST_F(WorldSceneTest, SortersFileIntoBuckets) {
  EXPECT_EQ(WorldSceneBucketOf(-5.0f), 0u);
  EXPECT_EQ(WorldSceneBucketOf(34.0f), 1u);
  EXPECT_EQ(WorldSceneBucketOf(866.7f), WORLDSCENE_BUCKETS);
  CMapChunk* near = Chunk(10, -5.0f);
  EXPECT_EQ(WorldSceneGetBucket(0).chunks.Head(), near);
  CMapChunk* far = Chunk(10, 866.7f);
  EXPECT_FALSE(far->sceneLink.IsLinked());
  // The centre at 867.7 less the radius of 1 gives 866.7, just out of range; the distance is
  // stored even though the entity is not filed.
  CMapEntity* e = Entity(1, C3Vector(867.7f, 0, 10), 1.0f);
  EXPECT_FALSE(e->sceneLink.IsLinked());
  EXPECT_NEAR(e->distance, 866.7f, 1e-3);
  // Two messages for three sorts: the near chunk reports nothing.
  ASSERT_EQ(s_messages.size(), 2u);
  EXPECT_EQ(s_messages[0], "CHUNKDISTTOOFARTOSORT");
  EXPECT_EQ(s_messages[1], "ENTITYDISTTOOFARTOSORT");
  // The near chunk still hangs in bucket 0 and must leave it before it is freed.
  ClearLists();
  CWorld::RemoveObject(e);
  FreeChunk(near);
  FreeChunk(far);
}

// The draw distance includes its limit: 151 - 1 = 150 is drawn, 151.001 - 1 = 150.001 is not.
// Drawn entities reach the callback in pass 1, and those too far away or outside the frustum in
// pass 2.
TEST_F(WorldSceneTest, EntityDrawDistanceAndTheCallback) {
  CMapEntity* at     = Entity(1, C3Vector(151.0f, 0, 10), 1.0f);   // distance 150: the draw distance
  CMapEntity* beyond = Entity(2, C3Vector(151.001f, 0, 10), 1.0f);
  CMapEntity* behind = Entity(3, C3Vector(-100.0f, 0, 10), 1.0f);  // bucket 0, outside the frustum
  at->entityFlags |= CMapEntity::Flag_NoShadow | CMapEntity::Flag_BlobShadow;
  // At distance 49 and without shadow flags, this is the one drawn entity that should cast a model
  // shadow.
  CMapEntity* shadowed = Entity(4, C3Vector(50.0f, 0, 10), 1.0f);
  std::vector<std::string> shadows;
  ShadowTraceScope         trace(shadows);
  CWorld::Render();
  std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 1}, {1, 4}, {2, 2}, {2, 3}};
  // Sorted by pass and then owner, so the check covers which calls were made and not their order.
  std::sort(s_rendered.begin(), s_rendered.end());
  EXPECT_EQ(s_rendered, expected);   // every entity once
  EXPECT_EQ(std::count_if(shadows.begin(), shadows.end(), [](const std::string& l) { return l.rfind("ShadowRenderModel", 0) == 0; }), 1);   // the one without flag 0x8
  // The counter takes in the two culled entities as well as the two drawn ones.
  EXPECT_EQ(g_worldScene.entitiesRendered, 4u);
  EXPECT_TRUE(IsEmpty());
  for (CMapEntity* e : {at, beyond, behind, shadowed})
    CWorld::RemoveObject(e);
}

// Three things that must not be drawn or hidden by mistake: a chunk made of holes, a liquid of a
// kind without a list, and ground when culling is off.
TEST_F(WorldSceneTest, HolesLiquidKind3AndOccluders) {
  CMapChunk*    allHoles = Chunk(20, 20, 0xFFFF);
  CMapChunk*    solid    = Chunk(40, 40, 0);
  CChunkLiquid* magma3   = MapMemAllocChunkLiquid();
  magma3->chunk          = solid;
  magma3->maxLevel       = 5.0f;
  // The visible liquid lists are numbered 0 to 2, so kind 3 has nowhere to go and the sorter has
  // to pass it over.
  WorldSceneSortLiquid(magma3, 3);
  // With detail doodads on, Render would keep near chunks listed for the later doodad pass, and
  // the empty check below would fail.
  CWorld::renderFlags &= ~WRF_DETAILDOODADS;
  CWorld::Render();
  EXPECT_EQ(g_worldScene.visibleChunks, 1u);   // the chunk of holes only is not drawn
  EXPECT_EQ(journal.Count("CChunkLiquid::Render"), 0u);
  EXPECT_TRUE(IsEmpty());

  // Culling off: no occluders, nothing hidden.
  journal.Clear();
  CWorld::renderFlags &= ~WRF_CULLING;
  Frame();
  // The first Render unlinked the chunk, so it has to be filed again for this frame.
  WorldSceneSortChunk(solid, 40);
  // Zeroed so that the count below belongs to the second Render alone.
  g_worldScene.visibleChunks = 0;
  CWorld::Render();
  EXPECT_EQ(g_worldScene.visibleChunks, 1u);
  EXPECT_FALSE(WorldSceneHorizonTestSphere(C3Vector(100, 0, 10), 0, 1.0f));
  CChunkLiquid* slot = magma3;
  MapMemFreeChunkLiquid(&slot);
  FreeChunk(allHoles);
  FreeChunk(solid);
}

// The horizon tests return true for hidden. Each case changes one thing, the position, a flag, the
// horizon or the distance limit, so the result can be put down to that change.
TEST_F(WorldSceneTest, HorizonHidesWhatLiesBesideOrBelow) {
  CWorld::renderFlags |= WRF_CULLING;
  WorldSceneResetHorizon();
  EXPECT_FALSE(WorldSceneHorizonTestSphere(C3Vector(100, 0, 10), 0, 1.0f));
  // Far beside the view on either side: the column range is empty.
  EXPECT_TRUE(WorldSceneHorizonTestSphere(C3Vector(100, -400, 10), 0, 1.0f));
  // With a 90 degree view the frame reaches y = 100 to either side at x = 100, so a sphere of
  // radius 1 at 400 is well outside it.
  EXPECT_TRUE(WorldSceneHorizonTestSphere(C3Vector(100, 400, 10), 0, 1.0f));
  // Nearer than 50 is visible unless flag 8 asks.
  EXPECT_FALSE(WorldSceneHorizonTestSphere(C3Vector(20, -400, 10), 0, 1.0f));
  // The same sphere as in the line before; WSH_FAR alone turns the answer.
  EXPECT_TRUE(WorldSceneHorizonTestSphere(C3Vector(20, -400, 10), WSH_FAR, 1.0f));
  // A raised horizon hides what lies below it; the distance limit hides what lies beyond.
  for (uint32_t i = 0; i < WORLDSCENE_HORIZON; ++i)
    WorldSceneHorizon()[i] = 0.5f;
  EXPECT_TRUE(WorldSceneHorizonTestSphere(C3Vector(100, 0, 10), 0, 1.0f));
  EXPECT_TRUE(WorldSceneHorizonTestBox(CAaBox(C3Vector(100, -1, 9), C3Vector(102, 1, 11)), 0));
  // Once the horizon is lowered again the same box is visible, so it was the raised horizon that
  // hid it.
  WorldSceneResetHorizon();
  EXPECT_FALSE(WorldSceneHorizonTestBox(CAaBox(C3Vector(100, -1, 9), C3Vector(102, 1, 11)), 0));
  // The sphere's nearest point is 99 away, past a limit of 80.
  g_worldScene.distCull = 80.0f;
  EXPECT_TRUE(WorldSceneHorizonTestSphere(C3Vector(100, 0, 10), WSH_DIST, 1.0f));
  // The limit sits in the shared g_worldScene, so it is raised again for the tests that follow.
  g_worldScene.distCull = 500.0f;
}

// A second visit must not link the group again, but it does add another frustum, since each portal
// gives its own view of the same group.
TEST_F(WorldSceneTest, AGroupSeenThroughTwoPortalsIsListedOnce) {
  CMapObj          mapObj;
  CMapObjDef*      def   = MapMemAllocMapObjDef();
  CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
  def->mapObj            = &mapObj;
  group->groupIndex      = 3;
  // A visit finds the group by its index among the definition's children, so it has to be linked
  // first; index 4 has no such child and trips the assertion.
  MapLinkChild(group, def, &def->groupLinkList);
  WorldSceneVisitGroup(3, def, 1);
  WorldSceneVisitGroup(3, def, 1);
  uint32_t listed = 0, frustums = 0;
  for (CMapObjDefGroup* g = WorldSceneVisibleGroups().Head(); g; g = WorldSceneVisibleGroups().Next(g))
    ++listed;
  for (CWFrustum* f = group->frustumList.Head(); f; f = group->frustumList.Next(f))
    ++frustums;
  EXPECT_EQ(listed, 1u);
  EXPECT_EQ(frustums, 2u);
  // The death test runs in a child process, so the lists here are unchanged by it.
  EXPECT_DEATH(WorldSceneVisitGroup(4, def, 0), "mapObjDefGroup");
  // Drawing the group uses up its two frustums, which go back to the free pool.
  CWorld::Render();
  EXPECT_EQ(group->frustumList.Head(), nullptr);
  EXPECT_GE(WorldSceneFreeFrustumCount(), 2u);
  MapUnlinkFromParents(group);
  MapMemFreeMapObjDefGroup(group);
  MapMemFreeMapObjDef(def);
}

// The stack index runs from 0 to 15, so 15 pushes fill it and a sixteenth asserts, as does a pop
// at 0.
TEST_F(WorldSceneTest, FrustumStackLimits) {
  EXPECT_DEATH(WorldScenePopFrustum(), "frustumIndex > 0");
  for (uint32_t i = 0; i < WORLDSCENE_FRUSTUMS - 1; ++i)
    WorldScenePushFrustum();
  EXPECT_EQ(WorldSceneFrustumIndex(), 15u);
  EXPECT_DEATH(WorldScenePushFrustum(), "frustumIndex < 15");
  // The stack outlasts the test and is brought back to index 0.
  for (uint32_t i = 0; i < WORLDSCENE_FRUSTUMS - 1; ++i)
    WorldScenePopFrustum();
}

// Corners 0 to 3 are the near face, a unit square, and 4 to 7 the far face, twice as wide.
// Narrowing cuts both by the same fractions.
TEST_F(WorldSceneTest, NarrowingCutsBothFaces) {
  const C3Vector c[8] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 2}, {0, 2, 2}, {2, 2, 2}, {2, 0, 2}};
  CWFrustum f;
  f.FromCorners(c);
  WorldSceneSetFrustum(f);
  // The full rectangle must give back the corners unchanged.
  WorldSceneNarrowFrustum({0, 0, 1, 1});
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(WorldSceneGetFrustum()->corners[i], c[i]) << i;
  WorldSceneNarrowFrustum({0.25f, 0.25f, 0.75f, 0.75f});
  const CWFrustum* n = WorldSceneGetFrustum();
  // The fractions scale with the face: 0.25 and 0.75 of the near width 1 stay 0.25 and 0.75, while
  // of the far width 2 they become 0.5 and 1.5.
  EXPECT_EQ(n->corners[0], C3Vector(0.25f, 0.25f, 0));
  EXPECT_EQ(n->corners[2], C3Vector(0.75f, 0.75f, 0));
  EXPECT_EQ(n->corners[4], C3Vector(0.5f, 0.5f, 2));
  EXPECT_EQ(n->corners[6], C3Vector(1.5f, 1.5f, 2));
  // Degenerate corners keep the entry as it was.
  const C3Vector flat[8] = {};
  WorldSceneNarrowCorners(flat, {0, 0, 1, 1});
  EXPECT_EQ(WorldSceneGetFrustum()->corners[4], C3Vector(0.5f, 0.5f, 2));
}

// The points are in clip space with w = 1, so the screen spans -1 to 1. The three rows lie across
// the left edge, across the right edge and wholly outside, and the last leaves no vertices.
TEST_F(WorldSceneTest, PortalClipper) {
  struct Row {
    float    x0, x1;
    uint32_t count;
  } rows[] = {{-0.5f, 0.5f, 4}, {0.5f, 1.5f, 4}, {2.0f, 3.0f, 0}};
  for (const Row& r : rows) {
    // The clipper works in place and updates the count. Cutting a convex polygon by a plane can
    // add a vertex, so the array has room for more than its four corners.
    C4Vector p[8] = {{r.x0, -0.5f, 0, 1}, {r.x1, -0.5f, 0, 1}, {r.x1, 0.5f, 0, 1}, {r.x0, 0.5f, 0, 1}};
    uint32_t n    = 4;
    WorldSceneClipPortal(p, &n);
    EXPECT_EQ(n, r.count) << r.x0;
    for (uint32_t i = 0; i < n; ++i)
      EXPECT_LE(p[i].x, 1.0f + 1e-6f);
  }
  // The straddling square is cut at x = w = 1, at the interpolated corners.
  C4Vector p[8] = {{0.5f, -0.5f, 0, 1}, {1.5f, -0.5f, 0, 1}, {1.5f, 0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}};
  uint32_t n    = 4;
  WorldSceneClipPortal(p, &n);
  ASSERT_EQ(n, 4u);
  // The edges at y = -0.5 and 0.5 run from x = 0.5 to 1.5 and are cut halfway, which makes two new
  // corners on x = 1.
  uint32_t onEdge = 0;
  for (uint32_t i = 0; i < n; ++i)
    onEdge += std::fabs(p[i].x - 1.0f) < 1e-5f && std::fabs(std::fabs(p[i].y) - 0.5f) < 1e-5f;
  EXPECT_EQ(onEdge, 2u);
  // A polygon larger than the old fixed buffers.
  C4Vector ring[20 + 4];
  // Twenty points a twentieth of a turn apart on a circle of radius 2. The screen's corners lie
  // 1.41 from the centre, so the ring encloses the screen and something must remain.
  for (uint32_t i = 0; i < 20; ++i)
    ring[i] = C4Vector(2.0f * std::cos(i * 0.31415927f), 2.0f * std::sin(i * 0.31415927f), 0, 1);
  n = 20;
  WorldSceneClipPortal(ring, &n);
  EXPECT_GT(n, 0u);
  // Four side planes add at most one vertex each: 20 + 4 = 24.
  EXPECT_LE(n, 24u);
}

// Files one record of each sort, renders one frame and checks the order of its passes from three
// sources: the device's draws and viewports, the journal and the missing-texture messages. A
// second frame then checks that the depth split does not build up.
TEST_F(WorldSceneTest, PassesRunInOrderAndEmptyTheirLists) {
  // One of everything, all ahead of the camera.
  NQuillan::C3Vector quad[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  NQuillan::C2Vector uvs[3];
  uint16_t           indices[3] = {0, 1, 2};
  HMODEL model = ModelCreateCustom(nullptr, 3, quad, quad, uvs, 3, indices, 3, nullptr, 0, 0,
                                   NQuillan::CImVector(0xFFFFFFFFu), 0);
  CMapAreaLow low{};
  low.bbox = CAaBox(C3Vector(500, -50, 0), C3Vector(600, 50, 20));
  // The table holds a pointer to a local, so the entry is set back to null before the test ends.
  MapLowDetailTable()[32 * 64 + 32] = &low;
  CMapChunk* chunk = Chunk(30, 30);
  CChunkLiquid* liquids[3];
  const uint32_t kinds[3] = {0, 1, 2};
  for (uint32_t i = 0; i < 3; ++i) {
    liquids[i]           = MapMemAllocChunkLiquid();
    liquids[i]->chunk    = chunk;
    liquids[i]->maxLevel = 2.0f;
    WorldSceneSortLiquid(liquids[i], kinds[i]);
  }
  CMapObj          mapObj;
  CMapObjDef*      def   = MapMemAllocMapObjDef();
  CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
  def->mapObj       = &mapObj;
  def->bbox         = CAaBox(C3Vector(60, -5, 0), C3Vector(70, 5, 10));
  def->sphereCenter = C3Vector(65, 0, 5);
  def->sphereRadius = 8.0f;
  group->groupIndex = 2;
  MapLinkChild(group, def, &def->groupLinkList);
  WorldSceneSortMapObjDef(def);
  CMapDoodadDef* near = MapMemAllocDoodadDef();
  CMapDoodadDef* far  = MapMemAllocDoodadDef();
  for (CMapDoodadDef* d : {near, far}) {
    d->model        = model;
    d->sphereRadius = 1.0f;
    d->mat          = C44Matrix();
  }
  near->sphereCenter = C3Vector(20, 0, 10);
  far->sphereCenter  = C3Vector(130, 0, 10);
  far->sphereRadius  = 10.0f;   // large enough not to be culled as small
  WorldSceneSortDoodad(near);
  WorldSceneSortDoodad(far);
  CMapEntity* entity = Entity(9, C3Vector(40, 0, 10), 1.0f);
  // The far doodad begins at 130 - 10 = 120, beyond this fog end, and the near one at 19, inside
  // it.
  CWorld::fogEnd     = 100.0f;
  SkyInitialize();
  journal.Clear();
  CMap::DebugAddTriangle(NQuillan::CFacet(1.0f), nullptr, NQuillan::CImVector(0xFF00FF00u));
  // Cleared right before Render, so front() is the frame's own first draw.
  device->drawn.clear();

  CWorld::Render();
  SkyShutdown();
  // On the device: the sky dome at the far plane first, the low-detail area, the debug triangle last.
  ASSERT_GE(device->drawn.size(), 3u);
  // Equal minimum and maximum depth pins the dome to the far plane, where later draws can cover
  // it.
  EXPECT_EQ(device->drawn.front().minZ, 1.0f);
  EXPECT_EQ(device->drawn.front().maxZ, 1.0f);
  size_t lowDetail = 0;
  for (const DrawRecord& d : device->drawn)
    lowDetail += d.buffer && d.count == 3072;
  EXPECT_EQ(lowDetail, 1u);
  EXPECT_EQ(device->drawn.back().count, 3u);
  // Without a depth test the triangle shows through whatever was drawn before it.
  EXPECT_EQ(device->drawn.back().depthTest, 0);
  // Debug triangles last for one frame; drawing them empties the store.
  EXPECT_EQ(CMap::DebugVertexCount(), 0u);
  const char* order[] = {"entity 9 pass 1"};
  int previous = -1;
  for (const char* step : order) {
    int at = journal.First(step);
    EXPECT_GT(at, previous) << step;
    previous = at;
  }
  // Liquids of kind 1, then 0, then 2: each asks first for its frames (not in the test data, so
  // each load is reported and nothing is drawn).
  auto firstMessage = [](const char* part) {
    for (size_t i = 0; i < s_messages.size(); ++i)
      if (s_messages[i].find(part) != std::string::npos)
        return (int)i;
    // A missing message gives -1, which fails the first comparison below or breaks the rising
    // order.
    return -1;
  };
  int ocean = firstMessage("ocean_h.1."), water = firstMessage("lake_a.1."), magma = firstMessage("lava.1.");
  EXPECT_GE(ocean, 0);
  EXPECT_GT(water, ocean);
  EXPECT_GT(magma, water);
  // The doodad beyond the fog end goes to the model scene with flags 7.
  std::vector<uint32_t> scene;
  for (uint32_t i = 0; i < ModelSceneOpaqueCount(); ++i)
    scene.push_back(ModelSceneOpaqueFlags(i));
  // The order within the model scene is not under test, just that one doodad has flags 0 and the
  // other 7.
  std::sort(scene.begin(), scene.end());
  EXPECT_EQ(scene, (std::vector<uint32_t>{0, 7}));
  ModelSceneRender(nullptr);
  // Depth split: 5 % for the low-detail terrain behind everything.
  auto& vp = device->viewports;
  ASSERT_GE(vp.size(), 4u);
  // The last three viewports are the main range, the low-detail strip from 0.95 to 1, and the main
  // range restored.
  size_t k = vp.size() - 3;
  EXPECT_FLOAT_EQ(vp[k].maxZ, 0.95f);
  EXPECT_FLOAT_EQ(vp[k + 1].minZ, 0.95f);
  EXPECT_FLOAT_EQ(vp[k + 1].maxZ, 1.0f);
  EXPECT_FLOAT_EQ(vp[k + 2].maxZ, 0.95f);
  // The detail-doodad pass takes the chunk left in the list.
  CWorld::RenderDetailDoodads();
  EXPECT_TRUE(IsEmpty());

  // The next frame, with the viewport set afresh, splits the same way.
  Frame();
  device->viewports.clear();
  CWorld::Render();
  ASSERT_GE(device->viewports.size(), 1u);
  // If the split were applied to the range left by the last frame, this would be 0.95 * 0.95 =
  // 0.9025.
  EXPECT_FLOAT_EQ(device->viewports[0].maxZ, 0.95f);
  ModelSceneRender(nullptr);

  MapLowDetailTable()[32 * 64 + 32] = nullptr;
  CWorld::RemoveObject(entity);
  for (CMapDoodadDef* d : {near, far}) {
    // Both doodads share one model handle, which is closed once below, so they let go of it first.
    d->model = nullptr;
    MapMemFreeDoodadDef(d);
  }
  HandleClose(model);
  MapUnlinkFromParents(group);
  MapMemFreeMapObjDefGroup(group);
  MapMemFreeMapObjDef(def);
  // A reference, because the free function takes the address of the pointer itself.
  for (CChunkLiquid*& l : liquids)
    MapMemFreeChunkLiquid(&l);
  chunk->detailDoodadInst = nullptr;
  FreeChunk(chunk);
}

// The limit is exclusive: 99.9 gets an instance, 100 does not. Terrain drawing is off, which shows
// that the doodad pass does not depend on it.
TEST_F(WorldSceneTest, DetailDoodadsStayBelowOneHundred) {
  CWorld::renderFlags &= ~WRF_CHUNKS;
  CWorld::renderFlags |= WRF_DETAILDOODADS;
  // One bare layer each: the near chunk gets an empty clutter instance, the one at 100 none.
  CChunkLayer layers[2];
  CMapChunk*  chunks[2] = {Chunk(60, 99.9f), Chunk(80, 100.0f)};
  for (uint32_t i = 0; i < 2; ++i) {
    layers[i].effectId  = 0xFFFF;
    layers[i].tex       = nullptr;
    layers[i].gxTexture = nullptr;
    chunks[i]->nLayers   = 1;
    chunks[i]->layers[0] = &layers[i];
  }
  CMapChunk* near = chunks[0];
  CMapChunk* at   = chunks[1];
  CWorld::Render();
  // Render keeps the near chunk listed for RenderDetailDoodads, which unlinks it; the chunk at 100
  // has already been dropped.
  EXPECT_TRUE(near->sceneLink.IsLinked());
  EXPECT_FALSE(at->sceneLink.IsLinked());
  ASSERT_NE(near->detailDoodadInst, nullptr);
  EXPECT_EQ(at->detailDoodadInst, nullptr);
  void* placed = near->detailDoodadInst;
  CWorld::RenderDetailDoodads();
  EXPECT_TRUE(IsEmpty());
  // Placed once: the next frame keeps the instance.
  WorldSceneSortChunk(near, 50.0f);
  CWorld::Render();
  EXPECT_EQ(near->detailDoodadInst, placed);
  CWorld::RenderDetailDoodads();
  for (CMapChunk* c : chunks) {
    DetailDoodadFreeInst(static_cast<CDetailDoodadInst*>(c->detailDoodadInst));
    c->detailDoodadInst = nullptr;
    c->nLayers          = 0;
    // The layers are locals, so the pool record must not go on pointing at them.
    c->layers[0]        = nullptr;
    MapMemFreeChunk(c);
  }
}

// Turning water off skips the drawing but must not leave the liquid listed, or the record freed
// below would still be linked.
TEST_F(WorldSceneTest, WaterFlagClearStillEmptiesTheLists) {
  CWorld::renderFlags &= ~WRF_WATER;
  CMapChunk*    chunk  = Chunk(30, 30);
  CChunkLiquid* liquid = MapMemAllocChunkLiquid();
  liquid->chunk        = chunk;
  liquid->maxLevel     = 2.0f;
  WorldSceneSortLiquid(liquid, 1);
  CWorld::Render();
  // Takes the near chunk that Render left listed, so the empty check can hold.
  CWorld::RenderDetailDoodads();
  EXPECT_EQ(journal.Count("CChunkLiquid::Render"), 0u);
  EXPECT_TRUE(IsEmpty());
  MapMemFreeChunkLiquid(&liquid);
  chunk->detailDoodadInst = nullptr;
  FreeChunk(chunk);
}

// The one-room building with a row of 17 windows in its +x wall, each a portal between the room
// and the outside.
QmoFile SeventeenWindows() {
  // Adds the windows to the stock building and rebuilds its portal references. Group 0 is the
  // outside and group 1 the room, and each window needs one reference from either side.
  QmoFile f = QmoBuilding();
  std::vector<SMOPortalRef> outside = {f.portalRefs[0]}, room = {f.portalRefs[1]};
  for (uint32_t i = 0; i < 17; ++i) {
    // The windows start at y = -4.2 and are 0.3 wide every 0.5, so the last ends at 4.1 and a gap
    // of 0.2 keeps neighbours apart.
    float    y    = -4.2f + 0.5f * (float)i;
    uint16_t base = (uint16_t)f.portalVerts.size();
    f.portalVerts.insert(f.portalVerts.end(),
                         {{10, y, 3.5f}, {10, y + 0.3f, 3.5f}, {10, y + 0.3f, 4.5f}, {10, y, 4.5f}});
    // The plane x = 10, facing out: 1 * 10 - 10 = 0 for the window's corners.
    f.portals.push_back(SMOPortal{base, 4, C3Vector(1, 0, 0), -10.0f});
    uint16_t portal = (uint16_t)(f.portals.size() - 1);
    outside.push_back(SMOPortalRef{portal, 1, 1, 0});
    room.push_back(SMOPortalRef{portal, 0, -1, 0});
  }
  // A group names its references by start and count, so they must lie together: the outside's 18
  // first, then the room's 18 from index 18.
  f.portalRefs = outside;
  f.portalRefs.insert(f.portalRefs.end(), room.begin(), room.end());
  f.groups[0].portalStart = 0;
  f.groups[0].portalCount = (uint16_t)outside.size();
  f.groups[1].portalStart = (uint16_t)outside.size();
  f.groups[1].portalCount = (uint16_t)room.size();
  return f;
}

// One view more than the scene can keep must widen the last one and not be lost. The building's
// place comes from whole chunks: 31 * 16 + 8 = 504 from the map's edge, and half a chunk more for
// the centre.
TEST_F(WorldSceneTest, ASeventeenthExteriorViewWidensTheSixteenth) {
  // Flat ground below the building's floor, the building placed unturned at the centre of chunk
  // (8, 8) of area (31, 31), and the camera standing in its room looking at the windows.
  const float hx = MAP_CENTER - 504.5f * MAP_CHUNK_SIZE, hy = hx;
  QmoFile     building = SeventeenWindows();
  MapGenTable table;
  table.mapObjNames = {"World\\MapObjects\\Windows.qmo"};
  MapGenArea& area  = table.areas[31 * 64 + 31];
  for (uint32_t c = 0; c < 256; ++c)
    area.chunks[c] = MapGenFlatChunk(c / 16, c % 16, -5.0f);
  MapGenMapObj placement;
  placement.uniqueId = 1;
  // Placements are measured from the map's corner with the axes exchanged: the first coordinate
  // comes from world y and the third from world x.
  placement.pos[0]   = MAP_CENTER - hy;
  placement.pos[2]   = MAP_CENTER - hx;
  placement.rot[1]   = -180.0f;   // the placement's yaw is taken from a half turn
  C3Vector bmin = building.groups[0].bboxMin, bmax = building.groups[0].bboxMax;
  // Subtracting from MAP_CENTER reverses the order, so the low corner comes from the building's
  // maximum and the high one from its minimum.
  placement.lo[0] = MAP_CENTER - (hy + bmax.y), placement.hi[0] = MAP_CENTER - (hy + bmin.y);
  placement.lo[1] = bmin.z, placement.hi[1] = 8.0f;
  placement.lo[2] = MAP_CENTER - (hx + bmax.x), placement.hi[2] = MAP_CENTER - (hx + bmin.x);
  area.mapObjs.push_back(placement);
  // Index 0 in the area's placements; the chunk beneath the building refers to it.
  area.chunks[8 * 16 + 8].mapObjRefs.push_back(0);
  std::filesystem::create_directories(base.Path("World/Maps/Test"));
  std::filesystem::create_directories(base.Path("World/MapObjects"));
  ASSERT_TRUE(MapGenWriteFile(base.Path("World/Maps/Test/Test.qdt"), MapGenWriteTable(table).bytes));
  ASSERT_TRUE(QmoWriteFile(base.Path("World/MapObjects/Windows.qmo"), QmoWrite(building).bytes));
  YFileRescanBaseDir();
  // Height 4 is the middle of the windows, which run from 3.5 to 4.5.
  m_eye = C3Vector(hx, hy, 4.0f);
  CWorld::SetFarClip(100.0f);
  CWorld::LoadMap("Test", m_eye);
  ASSERT_TRUE(CWorld::IsMapLoaded());
  CWorld::renderFlags |= WRF_MAPOBJS;
  Frame();
  CWorld::Update();
  CMapObjDef* def = MapMapObjDefList().Head();
  ASSERT_NE(def, nullptr);
  ASSERT_TRUE(def->mapObj && def->mapObj->IsLoaded());
  CWorld::Render();
  EXPECT_EQ(g_worldScene.viewerMapObjDef, def);
  EXPECT_STREQ(CWorld::GetCameraGroupName(), "Room");
  // The room's traversal saw every window once; the scene keeps sixteen views.
  const float (*raw)[4] = nullptr;
  // Seventeen views from the room's 18 references: the building's own portal adds none from here.
  ASSERT_EQ(CMapObj::GetExteriorViews(&raw), 17u);
  const WorldSceneRect* views = nullptr;
  ASSERT_EQ(WorldSceneExteriorViews(&views), 16u);
  for (uint32_t i = 0; i < 15; ++i) {
    // A raw view is stored as minY, minX, maxY, maxX.
    EXPECT_EQ(views[i].minY, raw[i][0]) << i;
    EXPECT_EQ(views[i].minX, raw[i][1]) << i;
    EXPECT_EQ(views[i].maxY, raw[i][2]) << i;
    EXPECT_EQ(views[i].maxX, raw[i][3]) << i;
  }
  // The 16th grows to the union of itself and the 17th, two distinct windows.
  EXPECT_NE(raw[15][1], raw[16][1]);
  EXPECT_EQ(views[15].minY, std::fmin(raw[15][0], raw[16][0]));
  EXPECT_EQ(views[15].minX, std::fmin(raw[15][1], raw[16][1]));
  EXPECT_EQ(views[15].maxY, std::fmax(raw[15][2], raw[16][2]));
  EXPECT_EQ(views[15].maxX, std::fmax(raw[15][3], raw[16][3]));
  ClearLists();
  CWorld::UnloadMap();
}

// The liquid at the camera comes from the loaded terrain: flat ground under a chunk liquid whose
// tiles take each kind in turn.
TEST_F(WorldSceneTest, ANewLiquidAtTheCameraRescattersOrStopsTheSpecks) {
  MapGenTable table;
  for (uint32_t c = 0; c < 256; ++c) {
    MapGenChunk chunk = MapGenFlatChunk(c / 16, c % 16, -50.0f);
    // The tiles start without a liquid, but the record exists, so the test can change them after
    // loading.
    chunk.liquids[0]  = MapGenLiquid(20.0f, 20.0f, 0x0F);
    table.areas[31 * 64 + 31].chunks[c] = chunk;
  }
  std::filesystem::create_directories(base.Path("World/Maps/Test"));
  ASSERT_TRUE(MapGenWriteFile(base.Path("World/Maps/Test/Test.qdt"), MapGenWriteTable(table).bytes));
  YFileRescanBaseDir();
  m_eye = C3Vector(1, 2, -5);   // under the ocean's level 0
  CWorld::SetFarClip(30.0f);
  CWorld::LoadMap("Test", m_eye);
  ASSERT_TRUE(CWorld::IsMapLoaded());
  // Writes one kind into the tiles of the first liquid of each loaded chunk. WORLD_LIQUID_NONE is
  // a query result, not a tile value, and becomes 0x0F.
  auto LiquidAtCamera = [](uint32_t kind) {
    for (CMapBaseObj* o = MapMemChunkList().Head(); o; o = MapMemChunkList().Next(o))
      if (CChunkLiquid* l = static_cast<CMapChunk*>(o)->liquids[0])
        std::fill(std::begin(l->tiles), std::end(l->tiles), (uint8_t)(kind == WORLD_LIQUID_NONE ? 0x0F : kind));
  };
  CWaterParticulates* specks = CWorld::waterParticulates;
  ASSERT_TRUE(specks);
  specks->Enable(false);
  CWorld::renderFlags |= WRF_PARTICULATES;
  // The rows run in order and build on each other, as the specks keep their state between them.
  // The low two bits of a liquid pick the type, so 6 gives 2 and 4 gives 0. When no liquid is
  // found, the specks stay on with the type they had.
  struct Row {
    uint32_t liquid;
    bool     enabled;
    uint32_t type;
    uint32_t camera;
  } rows[] = {
      {1, true, 1, 1},
      {6, true, 2, 2},
      {6, true, 2, 2},
      {3, true, 2, WORLD_LIQUID_NONE},   // slime on the terrain is passed over: the specks stay
      {WORLD_LIQUID_NONE, true, 2, WORLD_LIQUID_NONE},
      {4, true, 0, 0},
  };
  for (const Row& r : rows) {
    LiquidAtCamera(r.liquid);
    Frame();
    EXPECT_EQ(CWorld::GetCameraLiquid(), r.camera) << r.liquid;
    EXPECT_EQ(specks->IsEnabled(), r.enabled) << r.liquid;
    EXPECT_EQ(specks->Type(), r.type) << r.liquid;
  }
  // Magma's larger size takes effect at its next scatter: from 1/18 to 1/6 of a unit.
  LiquidAtCamera(2);
  Frame();
  specks->Reset(2);
  EXPECT_GE(specks->ParticleAt(0).size, 0.5f / 9.0f);
  // With the command off, a new liquid leaves them alone.
  specks->Enable(false);
  // The liquid then changes from 2 to 0, which with the flag set would have switched the specks
  // on.
  CWorld::renderFlags &= ~WRF_PARTICULATES;
  LiquidAtCamera(0);
  Frame();
  EXPECT_FALSE(specks->IsEnabled());
  LiquidAtCamera(WORLD_LIQUID_NONE);
  Frame();
  EXPECT_EQ(CWorld::GetCameraLiquid(), WORLD_LIQUID_NONE);
  CWorld::UnloadMap();
}

// Inside a building whose room holds slime, the camera's liquid comes from the room (the ground
// below has none): slime stops the specks.
TEST_F(WorldSceneTest, ASlimeRoomAroundTheCameraStopsTheSpecks) {
  MapGenTable table;
  for (uint32_t c = 0; c < 256; ++c)
    table.areas[31 * 64 + 31].chunks[c] = MapGenFlatChunk(c / 16, c % 16, -50.0f);
  table.mapObjNames = {"World\\Slime.qmo"};
  // The map carries this one building itself, not through an area. Its position is (-y, z, -x)
  // from the world's origin, with no MAP_CENTER offset, so (-2, -9, -1) stands for (1, 2, -9).
  table.hasMapObj   = true;
  // At world (1, 2, -9), unturned: the room's box holds the camera at (1, 2, -5).
  table.mapObj.pos[0] = -2.0f, table.mapObj.pos[1] = -9.0f, table.mapObj.pos[2] = -1.0f;
  table.mapObj.rot[1] = -180.0f;
  for (uint32_t i = 0; i < 3; ++i)
    table.mapObj.lo[i] = -100.0f, table.mapObj.hi[i] = 100.0f;
  QmoFile building = QmoBuilding();
  // Group 1 is the room; the liquid is set on it and not on the outside group.
  building.groups[1].liquidType = 3;
  std::filesystem::create_directories(base.Path("World/Maps/Test"));
  ASSERT_TRUE(QmoWriteFile(base.Path("World/Slime.qmo"), QmoWrite(building).bytes));
  ASSERT_TRUE(MapGenWriteFile(base.Path("World/Maps/Test/Test.qdt"), MapGenWriteTable(table).bytes));
  YFileRescanBaseDir();
  m_eye = C3Vector(1, 2, -5);
  CWorld::SetFarClip(30.0f);
  CWorld::LoadMap("Test", m_eye);
  ASSERT_TRUE(CWorld::IsMapLoaded());
  CWaterParticulates* specks = CWorld::waterParticulates;
  ASSERT_TRUE(specks);
  // Switched on first, so that finding them off below proves a change.
  specks->Enable(true);
  CWorld::renderFlags |= WRF_PARTICULATES;
  Frame();
  EXPECT_EQ(CWorld::GetCameraLiquid(), 3u);
  EXPECT_FALSE(specks->IsEnabled());
  CWorld::UnloadMap();
}
