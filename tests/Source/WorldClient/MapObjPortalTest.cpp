// Portal queries on the one-room building: segment crossings and the indoor minimap walk.
#include "MapObjFixture.h"

#include <string>

using NQuillan::C3Vector;
using NQuillan::CAaBox;

class MapObjPortalTest : public MapObjTest {
protected:
  CMapObj* LoadAs(const QmoFile& f) {
    std::string name = "World\\P" + std::to_string(m_loaded.size()) + ".qmo";
    Put(name, QmoWrite(f).bytes);
    CMapObj* m = MapMemAllocMapObj();
    m_loaded.push_back(m);
    return m->Read(name.c_str()) ? m : nullptr;
  }

  // The building with a partition door across the room's middle (y = 0), back to the outside.
  static QmoFile Partitioned() {
    QmoFile f = QmoBuilding();
    f.portalVerts.insert(f.portalVerts.end(), {{-2, 0, 0}, {2, 0, 0}, {2, 0, 4}, {-2, 0, 4}});
    f.portals.push_back(SMOPortal{4, 4, C3Vector(0, 1, 0), 0.0f});
    f.portalRefs.push_back(SMOPortalRef{1, 0, 1, 0});
    f.groups[1].portalCount = 2;
    return f;
  }
};

TEST_F(MapObjPortalTest, ASegmentReportsItsNearestCrossingOrderedByTheStartsSide) {
  CMapObj* m = LoadAs(Partitioned());
  ASSERT_NE(m, nullptr);
  struct Row {
    C3Vector start, end;
    float    limit;
    bool     found;
    float    dist;
    uint16_t first, second;
  } rows[] = {
      {{0, -30, 2}, {0, 30, 2}, 1.0f, true, 20.0f / 60.0f, 0, 1},   // both doors: the front one
      {{0, -5, 2}, {0, -30, 2}, 1.0f, true, 5.0f / 25.0f, 1, 0},    // from inside, out
      {{0, -30, 2}, {0, 30, 2}, 0.3f, false, 0.3f, 9, 9},           // the door lies past the limit
      {{3, -30, 2}, {3, 0, 2}, 1.0f, false, 1.0f, 9, 9},            // beside the door, through the wall
  };
  for (const Row& row : rows) {
    float    dist      = row.limit;
    uint16_t groups[2] = {9, 9};
    EXPECT_EQ(m->IntersectPortals(row.start, row.end, &dist, groups), row.found) << row.start.y;
    EXPECT_NEAR(dist, row.dist, 1e-5f);
    EXPECT_EQ(groups[0], row.first);
    EXPECT_EQ(groups[1], row.second);
  }
}

TEST_F(MapObjPortalTest, MinimapTilesFollowTheGroupsExtents) {
  struct Row {
    float    ex, ey;
    uint32_t cols, rows;
    float    width, height;
  } rows[] = {
      {100, 10, 1, 1, 128, 16},
      {300, 10, 3, 1, 128, 16},
      {10, 300, 1, 3, 16, 128},
      {0, 10, 0, 0, 0, 0},           // no extent, no tiles
      {40000, 10, 255, 1, 128, 16},  // capped
  };
  std::vector<CWorldMinimapQuad> store(400);
  for (const Row& row : rows) {
    QmoFile f = QmoBuilding();
    f.groups[1].bboxMin = C3Vector(0, 0, 0);
    f.groups[1].bboxMax = C3Vector(row.ex, row.ey, 8);
    CMapObj* m = LoadAs(f);
    ASSERT_NE(m, nullptr);
    CWorldMinimapQuadList list = {(uint32_t)store.size(), 0, store.data()};
    CAaBox box(C3Vector(-1e5f, -1e5f, -100), C3Vector(1e5f, 1e5f, 100));
    ASSERT_TRUE(m->CollectMinimapQuads(1, box, &list));
    ASSERT_EQ(list.count, row.cols * row.rows) << row.ex;
    if (!list.count)
      continue;
    const CWorldMinimapQuad& last = store[list.count - 1];
    EXPECT_EQ(last.groupIndex, 1);
    EXPECT_EQ(last.cellX, (int32_t)row.cols - 1);
    EXPECT_EQ(last.cellY, (int32_t)row.rows - 1);
    EXPECT_FLOAT_EQ(last.box.max.x - last.box.min.x, row.width);
    EXPECT_FLOAT_EQ(last.box.max.y - last.box.min.y, row.height);
    EXPECT_FLOAT_EQ(last.box.min.z, 4.0f);   // the box's middle height
    EXPECT_FLOAT_EQ(last.box.max.z, 4.0f);
  }
  int warnings = 0;
  for (const std::string& s : s_messages)
    warnings += s.find("tiles capped") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(MapObjPortalTest, APortalBeyondOneFaceOfTheBoxLeadsNowhere) {
  QmoFile f = QmoBuilding();
  f.groups[0].flags = 0;   // the outside as an indoor group with a minimap
  CMapObj* m = LoadAs(f);
  ASSERT_NE(m, nullptr);
  std::vector<CWorldMinimapQuad> store(64);
  struct Row {
    float    minZ;
    bool     reachesOutside;
  } rows[] = {{0.0f, true}, {5.0f, false}};   // the door spans z 0 .. 4
  for (const Row& row : rows) {
    CWorldMinimapQuadList list = {(uint32_t)store.size(), 0, store.data()};
    CAaBox box(C3Vector(-30, -30, row.minZ), C3Vector(30, 30, 1));
    ASSERT_TRUE(m->CollectMinimapQuads(1, box, &list));
    bool outside = false;
    for (uint32_t i = 0; i < list.count; ++i)
      outside |= store[i].groupIndex == 0;
    EXPECT_EQ(outside, row.reachesOutside) << row.minZ;
    EXPECT_GT(list.count, 0u);
  }
  // An exterior group has no tiles of its own, and an unloaded map object answers false.
  CWorldMinimapQuadList list = {(uint32_t)store.size(), 0, store.data()};
  CMapObj empty;
  EXPECT_FALSE(empty.CollectMinimapQuads(0, CAaBox(), &list));
}
