/*
 * Checks the joining of geosets that use the same material into one larger geoset. Model() builds
 * a complex model from short descriptions, ModelMergeGeosets() joins what it can, and the tests
 * read the joined data from m_ownGeosets. The joined geoset also gets an entry at the end of the
 * model's geosets and colours, and its sources are marked hidden. The cases cover index and group
 * renumbering, a repeated merge, and models or materials that must be left alone.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using NQuillan::C3Vector;

namespace {

// A triangle-list geoset of `vertices` vertices on one material, every vertex in group 0 unless
// the groups say otherwise.
struct CSource {
  uint32_t                           material = 0;
  uint32_t                           vertices = 3;
  std::vector<std::vector<uint32_t>> groups   = {{1}};
  C3Vector                           center   = C3Vector(0.0f);
};

// Fills the shared geosets and the model's own geosets and colours to the same count, so that
// index i means the same source in all three.
HMODEL Model(const std::vector<CSource>& sources, uint32_t materials = 2) {
  HMODEL         model  = AnimatedModelCreate(nullptr, true);
  CModelComplex* c      = ComplexOf(model);
  CModelShared*  shared = ModelObject(model)->m_shared;
  shared->m_geosets.SetCount((uint32_t)sources.size());
  c->m_geosets.SetCount((uint32_t)sources.size());
  c->m_colors.SetCount((uint32_t)sources.size());
  for (uint32_t i = 0; i < sources.size(); ++i) {
    const CSource& s = sources[i];
    CGeosetShared& g = shared->m_geosets[i];
    g.materialId     = s.material;
    g.center         = s.center;
    // The position encodes its origin: x is the geoset's index and y the vertex's, so a joined
    // vertex can be traced back to its source.
    g.position.SetCount(s.vertices);
    for (uint32_t v = 0; v < s.vertices; ++v)
      g.position[v] = C3Vector((float)i, (float)v, 0.0f);
    g.normal.SetCount(s.vertices);
    g.texCoord.SetCount(1);
    g.texCoord[0].SetCount(s.vertices);
    g.primitiveVertices.SetCount(s.vertices);
    for (uint32_t v = 0; v < s.vertices; ++v)
      g.primitiveVertices[v] = (uint16_t)v;
    g.primitive.SetCount(1);
    g.primitive[0] = CPrimitive{3, s.vertices};
    std::vector<uint32_t> counts, flat;
    for (const auto& group : s.groups) {
      counts.push_back((uint32_t)group.size());
      flat.insert(flat.end(), group.begin(), group.end());
    }
    g.groupMatrixCounts.Set((uint32_t)counts.size(), counts.data());
    g.matrices.Set((uint32_t)flat.size(), flat.data());
    // Vertices take the groups in turn: with two groups, three vertices get 0, 1, 0.
    g.vertexGroup.SetCount(s.vertices);
    for (uint32_t v = 0; v < s.vertices; ++v)
      g.vertexGroup[v] = (uint8_t)(v % s.groups.size());
  }
  // The material slots exist but hold null, so these merges have to go by materialId alone.
  for (uint32_t m = 0; m < materials; ++m)
    *c->m_materials.New() = nullptr;
  return model;
}

bool Hidden(HMODEL model, uint32_t i) { return ComplexOf(model)->m_geosets[i].m_flags & GEOSET_HIDDEN; }

struct ModelMerge : ::testing::Test {
  void SetUp() override { ModelMergeRegisterMods(); }
  void TearDown() override { ModelFreeModPool(); }
};

}  // namespace

TEST_F(ModelMerge, EachMaterialsVisibleGeosetsJoinOnce) {
  // Sources 0, 2 and 3 share material 0 and have 3, 4 and 3 vertices, so the joined geoset has 10.
  // With four sources it becomes number 4.
  HMODEL model = Model({{0, 3, {{1}}, C3Vector(1, 0, 0)}, {1}, {0, 4, {{1}}, C3Vector(2, 0, 0)},
                        {0, 3, {{1}}, C3Vector(6, 3, 0)}});
  ASSERT_EQ(ModelMergeGeosets(model), 1);
  CModelComplex* c = ComplexOf(model);
  ASSERT_EQ(c->m_ownGeosets.Count(), 1u);
  const CGeosetShared& j = c->m_ownGeosets[0];
  EXPECT_EQ(j.colorIndex, 4u);
  EXPECT_EQ(j.materialId, 0u);
  EXPECT_EQ(c->m_geosets.Count(), 5u);
  EXPECT_EQ(c->m_colors.Count(), 5u);
  EXPECT_TRUE(Hidden(model, 0) && Hidden(model, 2) && Hidden(model, 3));
  EXPECT_FALSE(Hidden(model, 1)) << "alone on material 1";
  EXPECT_FALSE(Hidden(model, 4));
  EXPECT_EQ(j.position.Count(), 10u);
  ASSERT_EQ(j.primitive.Count(), 1u);
  EXPECT_EQ(j.primitive[0].vertexCount, 10u);
  // Each source's indices are raised by the number of vertices before it: source 2 starts at 3,
  // and source 3 at 3 + 4 = 7.
  EXPECT_EQ(j.primitiveVertices[3], 3u) << "the second source's indices follow the first's vertices";
  EXPECT_EQ(j.primitiveVertices[7], 7u);
  EXPECT_EQ(j.position[3].x, 2.0f);
  // x is (1 + 2 + 6) / 3 = 3 and y is (0 + 0 + 3) / 3 = 1. Weighting by vertices would give 2.9
  // and 0.9 instead.
  EXPECT_TRUE(j.center.x == 3.0f && j.center.y == 1.0f) << "the plain mean of the centres";
  // One shared bone list: one group, every vertex in it.
  EXPECT_EQ(j.groupMatrixCounts.Count(), 1u);
  EXPECT_EQ(j.matrices.Count(), 1u);
  for (uint32_t v = 0; v < j.vertexGroup.Count(); ++v)
    EXPECT_EQ(j.vertexGroup[v], 0u);

  // Again: the sources stay hidden, so nothing joins and the joined geoset goes.
  ModelMergeGeosets(model);
  // j refers to an element of m_ownGeosets, which is now empty, so it must not be read from here
  // on.
  EXPECT_EQ(c->m_ownGeosets.Count(), 0u);
  EXPECT_EQ(c->m_geosets.Count(), 4u);
  EXPECT_TRUE(Hidden(model, 0) && Hidden(model, 2));
  HandleClose(model);
}

TEST_F(ModelMerge, DistinctBoneListsAreDistinctGroups) {
  // The order of bones within a list counts: {1, 2} and {2, 1} stay separate, while the {1} found
  // in both sources is stored once.
  HMODEL model = Model({{0, 3, {{1}, {1, 2}}}, {0, 4, {{2, 1}, {1}}}});
  ModelMergeGeosets(model);
  const CGeosetShared& j = ComplexOf(model)->m_ownGeosets[0];
  ASSERT_EQ(j.groupMatrixCounts.Count(), 3u);
  std::vector<std::vector<uint32_t>> groups;
  // Walks the flat bone list with at as the start of each group. The step adds the count of the
  // current group before g moves on, so at runs 0, 2, 3.
  for (uint32_t g = 0, at = 0; g < 3; at += j.groupMatrixCounts[g++])
    groups.push_back(std::vector<uint32_t>(j.matrices.Data() + at, j.matrices.Data() + at + j.groupMatrixCounts[g]));
  // The middle group of each source is numbered first.
  EXPECT_EQ(groups, (std::vector<std::vector<uint32_t>>{{1, 2}, {1}, {2, 1}}));
  // Source 0's vertices alternate {1}, {1, 2}; source 1's {2, 1}, {1}.
  std::vector<uint8_t> bytes(j.vertexGroup.Data(), j.vertexGroup.Data() + j.vertexGroup.Count());
  // With {1, 2} as 0, {1} as 1 and {2, 1} as 2, the three vertices of source 0 become 1, 0, 1 and
  // the four of source 1 become 2, 1, 2, 1.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 1, 2, 1, 2, 1}));
  HandleClose(model);
}

TEST_F(ModelMerge, MaterialsThatCannotJoinStayAsTheyAre) {
  // Material 0 would need 40,000 + 30,000 vertices, above the 65,536 that 16-bit indices can
  // address. Material 1 still joins, so one material that fails does not stop the others.
  HMODEL model = Model({{0, 40000}, {0, 30000}, {1}, {1}});
  ModelMergeGeosets(model);
  CModelComplex* c = ComplexOf(model);
  ASSERT_EQ(c->m_ownGeosets.Count(), 1u) << "70,000 vertices do not fit 16-bit indices";
  EXPECT_EQ(c->m_ownGeosets[0].materialId, 1u);
  EXPECT_EQ(c->m_ownGeosets[0].colorIndex, 4u);
  EXPECT_FALSE(Hidden(model, 0) || Hidden(model, 1));
  HandleClose(model);

  HMODEL broken = Model({{0}, {0}});
  // A second primitive in one source is enough to keep its material from joining, and the other
  // source then stays visible too.
  ModelObject(broken)->m_shared->m_geosets[1].primitive.SetCount(2);
  ModelMergeGeosets(broken);
  EXPECT_EQ(ComplexOf(broken)->m_ownGeosets.Count(), 0u);
  EXPECT_FALSE(Hidden(broken, 0));
  HandleClose(broken);

  // A simple model is turned down with 0, where the complex model in the first test returned 1.
  HMODEL simple = AnimatedModelCreate(nullptr, false);
  EXPECT_EQ(ModelMergeGeosets(simple), 0);
  HandleClose(simple);
}
