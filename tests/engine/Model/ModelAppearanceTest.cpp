/*
 * Checks how a model's look is changed: geosets hidden by group, alpha with its effect on blend
 * modes, tint and highlight, each with or without the attached models. The helpers build a model
 * by hand whose geosets use one material, and read back the hidden groups and current blend modes.
 * A material keeps the file's modes in its shared part beside the current ones, so a change of
 * alpha can be undone.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A material whose layers have the given file blend modes.
HMATERIAL Material(std::vector<uint32_t> blends) {
  CModelMaterial* m = new CModelMaterial;
  m->m_shared       = static_cast<HMATERIALSHARED>(HandleCreate(new CModelMaterialShared));
  m->m_shared->m_layers.SetCount((uint32_t)blends.size());
  m->m_layers.SetCount((uint32_t)blends.size());
  // Both copies start equal. Alpha changes touch the layer's own mode, and the shared one is what
  // it is restored from.
  for (uint32_t i = 0; i < blends.size(); ++i)
    m->m_shared->m_layers[i].m_blend = m->m_layers[i].m_blend = blends[i];
  return static_cast<HMATERIAL>(HandleCreate(m));
}

// A complex model with one slot and one geoset per selection group, all on material 0.
HMODEL Model(std::vector<uint32_t> groups) {
  HMODEL         model  = AnimatedModelCreate(nullptr, true, 1);
  CModelComplex* c      = ComplexOf(model);
  CModelShared*  shared = ModelObject(model)->m_shared;
  shared->m_geosets.SetCount((uint32_t)groups.size());
  c->m_geosets.SetCount((uint32_t)groups.size());
  c->m_colors.SetCount((uint32_t)groups.size());
  for (uint32_t i = 0; i < groups.size(); ++i) {
    shared->m_geosets[i].selectionGroup = groups[i];
    // Each geoset has its own color entry, so a change that reached just the first one would be
    // noticed.
    shared->m_geosets[i].colorIndex     = i;
  }
  *c->m_materials.New() = Material({0, 1, 4});
  return model;
}

// Lists the groups in geoset order, one entry per hidden geoset, so a group used twice appears
// twice.
std::vector<uint32_t> Hidden(HMODEL model) {
  std::vector<uint32_t> groups;
  for (uint32_t i = 0; i < ComplexOf(model)->m_geosets.Count(); ++i)
    if (ComplexOf(model)->m_geosets[i].m_flags & GEOSET_HIDDEN)
      groups.push_back(ModelObject(model)->m_shared->m_geosets[i].selectionGroup);
  return groups;
}

std::vector<uint32_t> Blends(HMODEL model) {
  std::vector<uint32_t> out;
  HMATERIAL m = ComplexOf(model)->m_materials[0];
  for (uint32_t i = 0; i < m->m_layers.Count(); ++i)
    out.push_back(m->m_layers[i].m_blend);
  return out;
}

struct ModelAppearance : ::testing::Test {
  void SetUp() override { ModelAppearanceRegisterMods(); ModelAttachRegisterMods(); ModelMiscRegisterMods(); }
  void TearDown() override { ModelFreeModPool(); }
};

}  // namespace

TEST_F(ModelAppearance, GeosetsAreHiddenBySelectionGroup) {
  HMODEL model = Model({0, 1, 50, 99, 100, 101, 101, 102});
  // A last argument of 1 hides the group and 0 shows it again. Both geosets of group 101 change,
  // while 100 and 102 do not.
  ModelSetGeosetVisible(model, 101, 1);
  EXPECT_EQ(Hidden(model), (std::vector<uint32_t>{101, 101}));
  ModelSetGeosetVisible(model, 101, 0);
  EXPECT_TRUE(Hidden(model).empty());
  // Both ends of the range are included: 1 and 99 are hidden, their neighbours 0 and 100 are not.
  ModelSetGeosetRangeVisible(model, 1, 99, 1);
  EXPECT_EQ(Hidden(model), (std::vector<uint32_t>{1, 50, 99}));
  HandleClose(model);

  HMODEL pending = PendingModelCreate("P.mdx");
  ModelSetGeosetVisible(pending, 3, 1);
  // Until the load is done the alpha reads as fully opaque.
  EXPECT_EQ(ModelGetAlpha(pending), 255);
  PendingModelFinish(pending, true);
  HandleClose(pending);
}

TEST_F(ModelAppearance, AlphaSetsTheBytesAndTheBlendModes) {
  HMODEL model = Model({0, 1});
  // The copy is made before any change, when both models still have the same blend modes, so the
  // check after the loop can tell whether the change leaked into it.
  HMODEL copy  = ModelCopy(model, 0);
  struct { uint8_t alpha; uint8_t byte; std::vector<uint32_t> blends; } cases[] = {
      {128, 128, {2, 2, 4}},   // partly transparent: opaque and alpha-keyed layers blend
      {0, 0, {0, 1, 4}},       // nothing drawn: the file's modes again
      {255, 255, {0, 1, 4}},
  };
  // The order of the cases matters: 128 changes the modes first, so the two cases after it have
  // something to restore.
  for (const auto& c : cases) {
    ModelSetAlpha(model, c.alpha, 0);
    EXPECT_EQ(ComplexOf(model)->m_colors[1].m_color.a, c.byte) << (int)c.alpha;
    EXPECT_EQ(Blends(model), c.blends) << (int)c.alpha;
    EXPECT_EQ(ModelGetAlpha(model), c.alpha);
  }
  EXPECT_EQ(Blends(copy), (std::vector<uint32_t>{0, 1, 4})) << "the copy keeps its own material";
  // The same alpha again changes nothing and separates nothing.
  HMATERIAL shared = ComplexOf(copy)->m_materials[0];
  ModelSetAlpha(copy, 255, 0);
  EXPECT_EQ(ComplexOf(copy)->m_materials[0], shared);
  // A damaged static alpha is clamped.
  ComplexOf(model)->m_colors[0].m_staticAlpha = 3.0f;
  ModelSetAlpha(model, 200, 0);
  // Unclamped, 3 * 200 = 600 would not fit in the byte.
  EXPECT_EQ(ComplexOf(model)->m_colors[0].m_color.a, 200) << "as if it were 1";
  HandleClose(copy);
  HandleClose(model);
}

TEST_F(ModelAppearance, RecurseFadesAndTintsTheWeaponToo) {
  HMODEL model = Model({0}), sword = Model({0});
  ASSERT_EQ(ModelAttach(model, 0, sword, 1.0f), 1);
  ModelSetAlpha(model, 100, 0);
  EXPECT_EQ(ModelGetAlpha(sword), 255);
  // The model's own alpha is 100 already. The recursive call must go on to the weapon even though
  // nothing changes on the model itself.
  ModelSetAlpha(model, 100, 1);
  EXPECT_EQ(ModelGetAlpha(sword), 100);
  ModelSetColor(model, 10, 20, 30, 1);
  uint8_t r, g, b;
  ModelGetColor(sword, &r, &g, &b);
  // 10 + 20 + 30, a short way to compare the three channels at once.
  EXPECT_EQ(r + g + b, 60);
  EXPECT_EQ(ComplexOf(sword)->m_colors[0].m_tint.a, 255) << "the tint's alpha stays";
  // The flag is set on the sword's geoset alone, so a highlight reported for the model must come
  // from the attached weapon.
  ModelObject(sword)->m_shared->m_geosets[0].selectionFlags = 1;
  EXPECT_EQ(ModelIsHighlighted(model), 0);
  ModelHighlight(model, 1, 2, 3);
  EXPECT_EQ(ModelIsHighlighted(model), 1) << "through the weapon";
  ModelUnhighlight(model);
  EXPECT_EQ(ModelIsHighlighted(model), 0);
  ModelGetColor(sword, &r, &g, &b);
  // Removing the highlight sets the color to white; the tint of 10, 20, 30 given earlier does not
  // return.
  EXPECT_EQ(r + g + b, 3 * 255);
  HandleClose(sword);
  HandleClose(model);
}
