// Item component models over a tiny model file: link points by inventory type and hand, names
// by folder and race, textures, item visual effects and the substitute cube.
#include "Common/ComponentTestSupport.h"

#include "Anim/AnimQuery.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Component/ComponentItemModels.h"
#include "tools/mdlgen/MDLGen.h"

#include <string>

using namespace component_test;

namespace {

enum { SHOULDERS = 1, SWORD, NOTHING, UNTEXTURED, MISSING_MODEL, HELM, GLOWING };

const std::string OC = "Item\\ObjectComponents\\";

class ComponentItemModels : public ComponentFixture {
protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    Races(1);
    Table(g_itemDisplayInfoDB, "ItemDisplayInfo.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", SHOULDERS).String("ModelName", 0, "PadL.mdx").String("ModelName", 1, "PadR.mdx")
                .String("ModelTexture", 0, "Pad.tga").String("ModelTexture", 1, "Pad.tga");
      w.AddRow().Int("ID", SWORD).String("ModelName", 0, "Sword.mdx").String("ModelTexture", 0, "Sword");
      w.AddRow().Int("ID", NOTHING);
      w.AddRow().Int("ID", UNTEXTURED).String("ModelName", 0, "Sword.mdx").String("ModelTexture", 0, "NoSuch");
      w.AddRow().Int("ID", MISSING_MODEL).String("ModelName", 0, "Gone.mdx");
      w.AddRow().Int("ID", HELM).String("ModelName", 0, "Helm.mdx");
      w.AddRow().Int("ID", GLOWING).String("ModelName", 0, "Sword.mdx").Int("ItemVisual", 3);
    });
    Table(g_itemVisualsDB, "ItemVisuals.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 3).Int("Slot", 1, 9); });
    Table(g_itemVisualEffectsDB, "ItemVisualEffects.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 9).String("Model", "Spells\\Glow.mdx");
    });
    CharCustomizationInitialize();
    for (const std::string& name : {OC + "Shoulder\\PadL.mdx", OC + "Shoulder\\PadR.mdx", OC + "Weapon\\Sword.mdx",
                                    OC + "Head\\Helm_R1U.mdx", std::string("Spells\\Glow.mdx"), std::string("Char.mdx")})
      Put(name, MDLBytes().Magic().Section("VERS", MDLBytes().U32(800)).Vector());
    Image(OC + "Shoulder\\Pad.pxp", 8, 8, 0xFF00FF00);
    Image(OC + "Weapon\\Sword.pxp", 8, 8, 0xFF00FF00);
    m_char = ModelCreate("Char.mdx", nullptr, nullptr);
    ASSERT_NE(m_char, nullptr);
  }
  void TearDown() override {
    HandleClose(m_char);
    CharCustomizationDestroy();
    ComponentFixture::TearDown();
  }
  int Set(int display, uint32_t type, int offHand = 0, int decorate = 0) {
    return ComponentSetItemModels(0, 1, decorate, m_char, g_itemDisplayInfoDB.GetRecord(display), type, offHand,
                                  nullptr, nullptr, nullptr, nullptr);
  }
  CModelStandin*                   Char() const { return ModelStandinObject(m_char); }
  CModelStandin::Attachment       Last() const { return Char()->Attachments().back(); }
  static CModelStandin*            Of(HMODEL model) { return ModelStandinObject(model); }

  HMODEL m_char = nullptr;
};

}  // namespace

TEST_F(ComponentItemModels, ShouldersHangAtLinksSixAndFive) {
  EXPECT_EQ(Set(SHOULDERS, 3), 1);
  ASSERT_EQ(Char()->Attachments().size(), 2u);
  EXPECT_EQ(Char()->Attachments()[0].linkPoint, 6u);
  EXPECT_EQ(Of(Char()->Attachments()[0].child)->m_name, OC + "Shoulder\\PadL.mdx");
  EXPECT_EQ(Char()->Attachments()[1].linkPoint, 5u);
  EXPECT_EQ(Char()->Attachments()[1].scale, 1.0f);
  CModelStandin* pad = Of(Char()->Attachments()[1].child);
  EXPECT_EQ(pad->m_refcount, 1);   // the attachment's own reference
  EXPECT_EQ(pad->m_createParams.flags, ITEMMODEL_CREATE_FLAGS);
  EXPECT_EQ(pad->m_sequenceNames, (std::vector<std::string>{"Stand", "InFlight", "BowPull", "BowRelease"}));
  EXPECT_EQ(pad->m_boneNames, (std::vector<std::string>{"$WTB", "$WTT", "$CCH"}));
  uint32_t sequence = 1;
  HANIM    anim     = static_cast<CModelData*>(pad->m_data)->m_anim;
  ASSERT_TRUE(anim && AnimGetCurrentSequence(anim, &sequence));
  EXPECT_EQ(sequence, 0u);
  ASSERT_EQ(pad->Textures().count(ITEMMODEL_REPLACEABLE), 1u);
  EXPECT_EQ(strcasecmp(TextureGetName(pad->Textures().at(ITEMMODEL_REPLACEABLE)), (OC + "Shoulder\\Pad.pxp").c_str()), 0);
}

TEST_F(ComponentItemModels, OneHandedWeaponsByHand) {
  Set(SWORD, 13, 1);
  EXPECT_EQ(Last().linkPoint, 2u);
  Set(SWORD, 13, 0);
  EXPECT_EQ(Last().linkPoint, 1u);
  Set(SWORD, 17, 1);   // two-handed: no off-hand variant
  EXPECT_EQ(Last().linkPoint, 1u);
  EXPECT_EQ(Set(SWORD, 5), 1);   // a chest has no component models
  EXPECT_EQ(Char()->Attachments().size(), 3u);
}

TEST_F(ComponentItemModels, ADisplayWithoutModelsAttachesNothing) {
  EXPECT_EQ(Set(NOTHING, 13), 1);
  EXPECT_TRUE(Char()->Attachments().empty());
  ITEMMODELNAMES names[2];
  EXPECT_EQ(ComponentGetItemModelNames(g_itemDisplayInfoDB.GetRecord(NOTHING), 3, names, 2, 0), 0u);
  EXPECT_EQ(ComponentGetItemModelNames(g_itemDisplayInfoDB.GetRecord(SHOULDERS), 3, names, 2, 0), 2u);
  EXPECT_STREQ(names[1].textureName, "Pad.PXP");
  EXPECT_EQ(names[1].linkPoint, 5u);
}

TEST_F(ComponentItemModels, AMissingTextureLeavesTheModelUntextured) {
  Set(UNTEXTURED, 13);
  ASSERT_EQ(Char()->Attachments().size(), 1u);
  EXPECT_TRUE(Of(Last().child)->Textures().empty());
  EXPECT_TRUE(Caught("TEXCOMPONENTNOTEXTURE|4:" + OC + "Weapon\\NoSuch!"));
}

TEST_F(ComponentItemModels, AMissingModelFileGivesTheSubstituteCube) {
  Set(MISSING_MODEL, 13);
  ASSERT_EQ(Char()->Attachments().size(), 1u);
  EXPECT_EQ(Of(Last().child)->m_substitute, 1);
  EXPECT_EQ(Of(Last().child)->m_name, OC + "Weapon\\Gone.mdx");
}

TEST_F(ComponentItemModels, HelmetsAreDecoratedForRaceAndSex) {
  Set(HELM, 1, 0, 1);
  ASSERT_EQ(Char()->Attachments().size(), 1u);
  EXPECT_EQ(Of(Last().child)->m_name, OC + "Head\\Helm_R1U.mdx");
  EXPECT_EQ(Last().linkPoint, 11u);
  s_messages.clear();
  EXPECT_EQ(ComponentSetItemModels(0, 7, 1, m_char, g_itemDisplayInfoDB.GetRecord(HELM), 1, 0, nullptr, nullptr,
                                   nullptr, nullptr), 1);
  EXPECT_TRUE(Caught("CHARCOMPONENTBADPARAM|raceID <= (uint)g_chrRacesDB.GetMaxID()"));
  EXPECT_EQ(Char()->Attachments().size(), 1u);
}

TEST_F(ComponentItemModels, ItemVisualEffectsHangAtTheirLinkPoints) {
  Set(GLOWING, 21);
  ASSERT_EQ(Char()->Attachments().size(), 1u);
  CModelStandin* sword = Of(Last().child);
  ASSERT_EQ(sword->Attachments().size(), 1u);
  EXPECT_EQ(sword->Attachments()[0].linkPoint, 1u);
  EXPECT_EQ(Of(sword->Attachments()[0].child)->m_name, "Spells\\Glow.mdx");
  EXPECT_EQ(Of(sword->Attachments()[0].child)->m_createParams.flags, ITEMEFFECT_CREATE_FLAGS);
  EXPECT_EQ(Of(sword->Attachments()[0].child)->m_sequenceNames, (std::vector<std::string>{"stand"}));
}

TEST_F(ComponentItemModels, CreatedModelsAreReturnedNotAttached) {
  HMODEL   models[2] = {};
  uint32_t links[2]  = {};
  EXPECT_EQ(ComponentCreateItemModels(1, 0, SHOULDERS, 0, 3, 0, models, links), 2u);
  EXPECT_EQ(links[0], 6u);
  EXPECT_EQ(links[1], 5u);
  EXPECT_TRUE(Char()->Attachments().empty());
  for (HMODEL m : models)
    HandleClose(m);
  EXPECT_EQ(ComponentCreateItemModels(1, 0, 999, 0, 3, 0, models, links), 0u);
  uint32_t time = 7;
  HMODEL   pad  = ComponentCreateItemModel(g_itemDisplayInfoDB.GetRecord(SHOULDERS), 3, &time);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(Of(pad)->m_name, OC + "Shoulder\\PadR.mdx");
  EXPECT_EQ(time, 1000u) << "the duration of the sequence it plays";
  HandleClose(pad);
  EXPECT_EQ(ComponentCreateItemModel(g_itemDisplayInfoDB.GetRecord(SWORD), 13, &time), nullptr);   // no component 1
}
