// Geosets as sequences of equip and unequip over a loaded character model, with the visible ids after
// each step: hide and reduce rules, priorities and ties, numbers 0, helmets and races without
// boot geosets.
#include "Common/ComponentTestSupport.h"

#include "Common/ComponentCore/CharCustomization.h"
#include "Common/ComponentCore/CharGeoset.h"
#include "ModelFiles.h"

#include <set>

using namespace component_test;

namespace {

// Items go on and off a generated model, and the geoset ids left visible are compared after each
// step. An id is its section times 100 plus a number, so 1303 is number 3 of section 13. The set
// holds the chosen numbers and the equipped items' groups, and an apply turns them into visibility
// on the model. Direct changes to the set therefore need CharGeosetApply before the model is
// looked at.
typedef std::vector<uint32_t> Ids;

// The values double as record IDs in ItemDisplayInfo, so they start at 1 and Equip can look a
// record up by them.
enum { ROBE = 1, CHEST, ROBE_HIGH, GLOVES, BOOTS, HELM_DEFAULT, HELM_PREFERRED };

class CharGeoset : public ComponentFixture {
protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // Race 2 carries flag 0x2, which marks it as having no boot geosets; race 1 has no flags.
    Races(2, {0, 0x2});
    Table(g_itemDisplayInfoDB, "ItemDisplayInfo.dbc", [](DbcWriter& w) {
      // The number shown is the table value plus one: the robe's 2 appears as 1303, the chest's 1
      // as 1302 and the high robe's 3 as 1304. Gloves and boots use group 0 and appear as 402 and
      // 502.
      w.AddRow().Int("ID", ROBE).Int("GeosetGroup", 2, 2);
      w.AddRow().Int("ID", CHEST).Int("GeosetGroup", 2, 1);
      w.AddRow().Int("ID", ROBE_HIGH).Int("GeosetGroup", 2, 3);
      w.AddRow().Int("ID", GLOVES).Int("GeosetGroup", 0, 1);
      w.AddRow().Int("ID", BOOTS).Int("GeosetGroup", 0, 1);
      w.AddRow().Int("ID", HELM_DEFAULT).Int("HelmetGeosetVisID", 1);
      w.AddRow().Int("ID", HELM_PREFERRED).Int("HelmetGeosetVisID", 2);
    });
    Table(g_helmetGeosetVisDataDB, "HelmetGeosetVisData.dbc", [](DbcWriter& w) {
      // The array index is the race and the bits are sections, so index 1 with 0x1 covers the
      // hair, section 0, of race 1.
      w.AddRow().Int("ID", 1).Int("DefaultFlags", 1, 0x1).Int("PreferredFlags", 1, 0x1);
      w.AddRow().Int("ID", 2).Int("PreferredFlags", 1, 0x1);
    });
    CharCustomizationInitialize();
    ModelInitialize();
    // The character's geosets: the body (0) and nine of each section.
    MDLGENDESC character;
    character.geosets = {0};
    for (uint32_t section = 0; section < 15; ++section)
      for (uint32_t n = 1; n < 10; ++n)
        character.geosets.push_back(section * 100 + n);
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Character\\Test.mdx", character));
    MODELCREATEPARAMS params;
    params.flags = 0x2000;   // the cube when it cannot be loaded
    m_model = ModelCreate("Character\\Test.mdx", &params, nullptr);
    ASSERT_TRUE(ModelFilesLoadAll() && ModelIsLoaded(m_model, 0));
    ModelSetGeosetRangeVisible(m_model, 0, 1499, 1);   // hidden: shown only as the rules show them
    m_set   = CharGeosetCreate(m_model);
    CharCustomizationSetGeosets(m_set, 1, 1, 1, 2);
    CharCustomizationApplyGeosets(m_set, 0);
  }
  void TearDown() override {
    // The set works on the model, so it is closed first.
    HandleClose(m_set);
    HandleClose(m_model);
    ModelDestroy();
    CharCustomizationDestroy();
    ComponentFixture::TearDown();
  }
  void Equip(int display, uint32_t type, uint32_t race = 1) {
    CharCustomizationEquipItem(m_set, g_itemDisplayInfoDB.GetRecord(display), type, nullptr, race, 0);
  }
  // Unequipping is followed by an explicit apply here, while Equip needs none for its result to be
  // visible.
  void Unequip(int display, uint32_t type) {
    CharCustomizationUnequipItem(m_set, g_itemDisplayInfoDB.GetRecord(display), type, nullptr);
    CharCustomizationApplyGeosets(m_set, 0);
  }
  Ids Visible() const { return ModelVisibleGeosets(m_model); }
  // The visible id of a section, 0 when none.
  uint32_t In(uint32_t section) const {
    // The remainder test skips the body, id 0, which would otherwise count as section 0. Only the
    // first match is returned, so a section showing two geosets needs the full list.
    for (uint32_t id : Visible())
      if (id / 100 == section && id % 100)
        return id;
    return 0;
  }

  HMODEL      m_model = nullptr;
  HCHARGEOSET m_set   = nullptr;
};

const Ids START = {0, 101, 201, 301, 401, 501, 702, 1101, 1301, 1401};

}  // namespace

TEST_F(CharGeoset, TheCharactersOwnGeosets) {
  EXPECT_EQ(Visible(), START);
  // An apply ends with a merge, which drops what an earlier merge joined.
  CModelComplex* data = ModelComplexData(m_model);
  ASSERT_TRUE(data);
  // One entry in each of the three lists imitates the state a merge leaves; the apply has to empty
  // them.
  data->m_ownGeosets.New();
  data->m_geosets.New();
  data->m_colors.New();
  CharGeosetSetGeoset(m_set, 0, 0);    // 0 becomes 1 where it is not allowed
  CharGeosetSetGeoset(m_set, 8, 5);
  CharGeosetApply(m_set);
  EXPECT_EQ(data->m_ownGeosets.Count(), 0u);
  EXPECT_EQ(In(0), 1u);
  EXPECT_EQ(In(8), 805u);
  CharGeosetSetGeoset(m_set, 8, 0);    // allowed: nothing shown
  CharGeosetApply(m_set);
  EXPECT_EQ(In(8), 0u);
  // The stored number stays 0 here, whereas in section 0 the same request was turned into 1.
  EXPECT_EQ(m_set->m_numbers[8], 0u);
  EXPECT_DEATH(CharGeosetSetGeoset(m_set, 15, 1), "section < NUM_CHARGEOSETS");
}

TEST_F(CharGeoset, ARobeHidesAndReducesUntilItComesOff) {
  Equip(ROBE, 20);
  const CHARGEOSETGROUP* g = m_set->m_applied.groups;
  for (uint32_t hidden : {1u, 3u, 4u, 5u, 6u, 8u})
    EXPECT_TRUE(g[hidden].flags & GEOSETGROUP_HIDDEN) << hidden;
  EXPECT_TRUE(g[1].flags & GEOSETGROUP_REDUCED);
  // Compared with the start, 501, 1101 and 1401 are gone, 1301 has become 1303 and 801 is new.
  EXPECT_EQ(Visible(), (Ids{0, 101, 201, 301, 401, 702, 801, 1303}));
  Unequip(ROBE, 20);
  // Taking the robe off does not lead back to the starting list: 801, 901, 1001 and 1201 are now
  // shown as well, each section at its number 1.
  EXPECT_EQ(Visible(), (Ids{0, 101, 201, 301, 401, 501, 702, 801, 901, 1001, 1101, 1201, 1301, 1401}));
  for (const CHARGEOSETGROUP& group : m_set->m_applied.groups)
    EXPECT_EQ(group.flags, 0u);
}

TEST_F(CharGeoset, EqualPrioritiesTheLaterDecidesThenTheLowestType) {
  Equip(GLOVES, 10);
  Equip(CHEST, 5);
  EXPECT_EQ(In(13), 1302u);
  Equip(ROBE_HIGH, 20);
  EXPECT_EQ(In(13), 1304u);
  EXPECT_EQ(In(4), 402u);
  // Only the gloves come off, yet section 13 changes from 1304 to 1302. The unequip decides all
  // sections afresh, and then the order of equipping no longer counts.
  Unequip(GLOVES, 10);
  EXPECT_EQ(In(13), 1302u);   // chest (type 5) before robe (type 20)
  EXPECT_EQ(In(4), 401u);
}

TEST_F(CharGeoset, HelmetsAndPreferredGeosets) {
  CharGeosetSetGeoset(m_set, 0, 5);
  CharGeosetApply(m_set);
  EXPECT_EQ(In(0), 5u);
  // Indexed by section: 7 for section 0, 3 for section 1 and 4 for section 7. The entries not
  // listed are 0, meaning no preference.
  uint32_t preferred[NUM_CHARGEOSETS] = {7, 3, 0, 0, 0, 0, 0, 4};
  ComponentSetHelmGeosets(m_set, g_itemDisplayInfoDB.GetRecord(HELM_DEFAULT), 1, preferred, NUM_CHARGEOSETS);
  CharGeosetApply(m_set);
  EXPECT_EQ(In(0), 1u);      // the default flags cover the hair: its default number
  EXPECT_EQ(In(1), 0u);      // neither default nor preferred: left empty
  EXPECT_EQ(In(2), 201u);    // preferred number 0: the default
  ComponentSetHelmGeosets(m_set, g_itemDisplayInfoDB.GetRecord(HELM_PREFERRED), 1, preferred, NUM_CHARGEOSETS);
  CharGeosetApply(m_set);
  EXPECT_EQ(In(0), 7u);
  // Without a list the preferred flag has no number to use, so the hair falls back to 1.
  ComponentSetHelmGeosets(m_set, g_itemDisplayInfoDB.GetRecord(HELM_PREFERRED), 1, nullptr, 0);
  CharGeosetApply(m_set);
  EXPECT_EQ(In(0), 1u);
  EXPECT_EQ(In(7), 701u);

  s_messages.clear();
  ComponentSetHelmGeosets(m_set, g_itemDisplayInfoDB.GetRecord(HELM_PREFERRED), 32, nullptr, 0);
  EXPECT_TRUE(Caught("CHARCOMPONENTBADPARAM|raceID < (sizeof(helmData->m_DefaultFlags)"));
  // With no helmet involved, the preferred numbers apply directly: 4 in section 7 gives 704.
  ComponentSetPreferredGeosets(m_set, preferred, NUM_CHARGEOSETS);
  CharGeosetApply(m_set);
  EXPECT_EQ(In(7), 704u);
  EXPECT_DEATH(ComponentSetPreferredGeosets(m_set, preferred, 14), "numPreferredGeosets == NUM_CHARGEOSETS");
}

TEST_F(CharGeoset, BootsOnARaceWithoutBootGeosets) {
  // The same boots leave race 2 unchanged and give race 1 502, so the race passed with the item
  // decides, not the model.
  Equip(BOOTS, 8, 2);
  EXPECT_EQ(Visible(), START);
  Equip(BOOTS, 8, 1);
  EXPECT_EQ(In(5), 502u);
  s_messages.clear();
  Equip(BOOTS, 8, 0);
  Equip(BOOTS, 30, 1);
  EXPECT_EQ(s_messages, (std::vector<std::string>{"CHARCOMPONENTBADPARAM|raceID != 0",
                                                  "CHARCOMPONENTBADPARAM|inventoryType < INDEX_NUMSLOTS"}));
}

TEST_F(CharGeoset, HairStylesAndTheScalp) {
  Table(g_charHairGeosetsDB, "CharHairGeosets.dbc", [](DbcWriter& w) {
    w.AddRow().Int("ID", 1).Int("RaceID", 1).Int("VariationID", 0).Int("GeosetID", 4).Int("Flags", 1);
  });
  // SetUp initialized before this hair table was loaded, so the build has to run again to see it.
  CharCustomizationInitialize();
  CharCustomizationSetHairGeoset(m_set, 1, 0, 0);
  CharGeosetApply(m_set);
  EXPECT_TRUE(m_set->m_flags & CHARGEOSET_SCALP);
  Ids visible = Visible();
  // Flags 1 shows the scalp, number 1, together with style 4. Visible ids come in ascending order,
  // so the first three cover the body and all of section 0.
  EXPECT_EQ(std::vector<uint32_t>(visible.begin(), visible.begin() + 3), (Ids{0, 1, 4}));   // the scalp and style
}
