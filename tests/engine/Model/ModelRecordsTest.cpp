/*
 * Pins down the starting values of the model records and the behaviour of their arrays: the
 * allocation tag, the deep copy and the fixed capacity. The records are built on the stack and
 * read directly, with no model loaded.
 */
#include "Model/ModelPrivate.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using NQuillan::CImVector;

TEST(ModelRecords, Defaults) {
  CPrimitive prim;
  EXPECT_EQ(prim.type, 3u);
  EXPECT_EQ(prim.vertexCount, 0u);
  CTexLayer layer;
  EXPECT_EQ(layer.m_coordMode, 6u);
  EXPECT_EQ(layer.m_slot[0].op, 1u);
  EXPECT_EQ(layer.m_slot[1].texIndex, -1);
  EXPECT_EQ(layer.m_alpha, 255);
  CTexLayerShared shared;
  const int32_t expected[9] = {0, -1, 0, 0, 0, -1, 0, 0, 0};
  // With the sizes equal, the compare below covers the whole record, and a field that changes the
  // size stops the build until the expected words are updated.
  static_assert(sizeof(CTexLayerShared) == sizeof expected);
  EXPECT_EQ(memcmp(&shared, expected, sizeof expected), 0);
  CGeosetColor color;
  EXPECT_EQ(color.m_color, CImVector(0xFFFFFFFFu));
  EXPECT_EQ(color.m_tint, CImVector(0xFFFFFFFFu));
  EXPECT_EQ(color.m_staticAlpha, 1.0f);
  EXPECT_EQ(color.m_alphaFactor, 1.0f);
  CGeoset geoset;
  EXPECT_EQ(geoset.m_flags, 0u);
  EXPECT_EQ(ModelMatricesGet(geoset.m_matrices), nullptr) << "a new geoset's handle has expired";
}

// Shared geoset arrays carry their source tag; the copy is element by element.
TEST(ModelRecords, GeosetArraysAreTaggedAndCopiedDeeply) {
  CGeosetShared g;
  EXPECT_STREQ(g.position.GetAllocName(), "IMod");
  EXPECT_EQ(g.position.GetAllocLine(), 276);
  EXPECT_EQ(g.boneWeights.GetAllocLine(), 285);
  g.texCoord.SetCount(2);
  // The inner arrays are made by SetCount on the outer one, and each must carry its tag before it
  // holds any element.
  EXPECT_EQ(g.texCoord[1].GetAllocLine(), 266);
  g.texCoord[1].SetCount(3);
  g.texCoord[1][2] = NQuillan::C2Vector(0.25f, 0.75f);
  g.colorIndex     = 4;
  CGeosetShared copy(g);
  EXPECT_EQ(copy.texCoord[1].Count(), 3u);
  // Equal values alone would also pass if both records shared one block, so the storage has to
  // differ too.
  EXPECT_NE(copy.texCoord[1].Data(), g.texCoord[1].Data());
  EXPECT_EQ(copy.texCoord[1][2].y, 0.75f);
  EXPECT_EQ(copy.colorIndex, 4u);
  EXPECT_EQ(copy.texCoord[1].GetAllocLine(), 266);
  CModelShared shared;
  EXPECT_EQ(shared.m_pivots.GetAllocLine(), 376);
  CModelComplex complex;
  EXPECT_STREQ(complex.m_attachStatus.GetAllocName(), "MDLF");
  EXPECT_EQ(complex.m_attachStatus.GetAllocLine(), 484);
}

// A count above an inline array's capacity is reported with the element type's name and
// refused; nothing is written past the storage.
TEST(ModelRecords, InlineArraysRefuseCountsAboveTheirCapacity) {
  ReportCapture capture(0);
  CModelSimple simple;
  // Lambdas without captures convert to plain function pointers, which lets arrays of five
  // different element types share one table.
  struct Row {
    const char* name;
    int (*set)(CModelSimple&, uint32_t);
    uint32_t (*count)(const CModelSimple&);
    uint32_t capacity;
  } rows[] = {
      {"CGeoset", [](CModelSimple& s, uint32_t n) { return s.m_geosets.SetCount(n); },
       [](const CModelSimple& s) { return s.m_geosets.Count(); }, 5},
      {"CGeosetColor", [](CModelSimple& s, uint32_t n) { return s.m_colors.SetCount(n); },
       [](const CModelSimple& s) { return s.m_colors.Count(); }, 5},
      {"CCustomGeoset", [](CModelSimple& s, uint32_t n) { return s.m_custGeosets.SetCount(n); },
       [](const CModelSimple& s) { return s.m_custGeosets.Count(); }, 1},
      {"HMATERIAL", [](CModelSimple& s, uint32_t n) { return s.m_materials.SetCount(n); },
       [](const CModelSimple& s) { return s.m_materials.Count(); }, 4},
      {"CModelTexture", [](CModelSimple& s, uint32_t n) { return s.m_textures.SetCount(n); },
       [](const CModelSimple& s) { return s.m_textures.Count(); }, 4},
  };
  for (const Row& r : rows) {
    // Reports of the row before are dropped, so the count of one below belongs to this row.
    capture.Clear();
    EXPECT_TRUE(r.set(simple, r.capacity)) << r.name;
    EXPECT_FALSE(r.set(simple, r.capacity + 1)) << r.name;
    // A refused count leaves the old one in place: for CGeoset 5 is accepted, 6 is refused, and
    // Count still gives 5.
    EXPECT_EQ(r.count(simple), r.capacity) << r.name;
    // Stops here when there is no report, because the next lines read the first one.
    ASSERT_EQ(capture.Count(YERR_INDEX), 1u) << r.name;
    EXPECT_EQ(capture.Reports()[0].name, r.name);
    EXPECT_EQ(capture.Reports()[0].lineOrKind, YERR_KIND_TYPE);
    r.set(simple, 0);
  }
}
