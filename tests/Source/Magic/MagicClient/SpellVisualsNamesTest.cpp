// The spell visuals' start-up tables: the aura names by aura type, the kits' animations turned into
// animation indices with their warnings, the precast transitions, the fishing-line tables and the
// lightning manager, and what a second start-up and the shutdown do.
#include "../../Object/UnitFixture.h"

#include "Magic/MagicClient/SpellVisuals.h"

#include <cmath>

using namespace unittest;

namespace {

struct KitRow {
  int32_t id;
  int32_t anim;      // field 2 as written
  int32_t expected;  // after the start-up
};
// Animation-name rows, in table order: 10 names an animation, 20 and the first 30 do not ("spellcast"
// differs in case), the second 30 does, 40 is index 0 and 50 is used by no kit.
const std::pair<int32_t, const char*> s_animNames[] = {
    {10, "SpellCast"}, {20, "NotAnAnimation"}, {30, "spellcast"}, {30, "FishingLoop"}, {40, "Stand"}, {50, "Nope"},
};
const KitRow s_kits[] = {
    {1, 10, 32},   // "SpellCast"
    {2, 10, 32},   // the same row
    {3, 20, -1},   // a name not in the list: one warning for both kits
    {4, 20, -1},
    {5, 99, -1},   // no row at all: no warning
    {6, 0, -1},
    {7, -5, -1},
    {8, 30, 134},  // the second row of that id names an animation
    {9, 40, 0},
};
const std::pair<const char*, const char*> s_transitions[] = {
    {"LoadBow", "HoldBow"},       // 105 -> 109
    {"LoadBow", "Stand"},         // the earlier row wins
    {"", "Stand"},                // empty names are ignored
    {"LoadRifle", ""},
    {"LoadThrown", "NoSuchAnim"}, // 112 stays -1
    {"NoSuchAnim", "Stand"},
    {"FishingLoop", "FishingCast"},  // 134 -> 133
    {"Stand", "Run"},             // 0 -> 5
};

class SpellVisualsNamesTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DbcWriter names = Writer("SpellVisualAnimName.dbc");
    for (const auto& [id, name] : s_animNames)
      names.AddRow().Int("AnimID", id).String("Name", name);
    PutTable("SpellVisualAnimName.dbc", &g_spellVisualAnimNameDB, names);
    DbcWriter kits = Writer("SpellVisualKit.dbc");
    for (const KitRow& k : s_kits)
      kits.AddRow().Int("ID", k.id).Int("AnimID", k.anim);
    PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);
    DbcWriter transitions = Writer("SpellVisualPrecastTransitions.dbc");
    int32_t   id          = 1;
    for (const auto& [from, to] : s_transitions)
      transitions.AddRow().Int("ID", id++).String("PrecastAnimName", from).String("TransitionAnimName", to);
    PutTable("SpellVisualPrecastTransitions.dbc", &g_spellVisualPrecastTransitionsDB, transitions);
    Auras({});
    SpellVisualsKitTableReloaded();
    s_messages.clear();
  }
  void TearDown() override {
    SpellVisualsShutdown();
    UnitTest::TearDown();
  }
  // Aura types 88 down to 0 (table order is not type order) and one of type 200; `skip` leaves a
  // type out, `twice` writes one a second time.
  void Auras(std::initializer_list<int32_t> skip, int32_t twice = -1) {
    DbcWriter auras = Writer("SpellAuraNames.dbc");
    for (int32_t t = (int32_t)SPELL_NUM_AURA_TYPES - 1; t >= 0; --t) {
      if (std::find(skip.begin(), skip.end(), t) != skip.end())
        continue;
      auras.AddRow().Int("EnumID", t).String("EnumName", "AURA_" + std::to_string(t)).String("Name", 0, "Aura " + std::to_string(t));
      if (t == twice)
        auras.AddRow().Int("EnumID", t).String("EnumName", "AGAIN").String("Name", 0, "Again");
    }
    auras.AddRow().Int("EnumID", 200).String("EnumName", "FAR").String("Name", 0, "Far");
    PutTable("SpellAuraNames.dbc", &g_spellAuraNamesDB, auras);
  }
  static std::vector<int32_t> KitAnims() {
    std::vector<int32_t> out;
    for (const KitRow& k : s_kits)
      out.push_back(g_spellVisualKitDB.GetRecord(k.id)->m_AnimID);
    return out;
  }
  static std::vector<int32_t> Expected() {
    std::vector<int32_t> out;
    for (const KitRow& k : s_kits)
      out.push_back(k.expected);
    return out;
  }
};

TEST_F(SpellVisualsNamesTest, KitAnimationsBecomeIndicesWithOneWarningPerUnknownNameRow) {
  SpellVisualsInitAnimNames();
  EXPECT_EQ(KitAnims(), Expected());
  // From the last row to the first; the first row of id 30 was looked at in vain.
  EXPECT_EQ(s_messages, (std::vector<std::string>{"Anim name not found in AnimCompiles for id 30",
                                                  "Anim name not found in AnimCompiles for id 20"}));
}

TEST_F(SpellVisualsNamesTest, PrecastTransitions) {
  SpellVisualsInitAnimNames();
  const std::pair<int32_t, int32_t> rows[] = {
      {105, 109}, {106, -1}, {112, -1}, {134, 133}, {0, 5}, {4, -1}, {135, -1}, {-1, -1}, {1000, -1},
  };
  for (const auto& [anim, next] : rows)
    EXPECT_EQ(SpellVisualsGetPrecastTransition(anim), next) << anim;
}

TEST_F(SpellVisualsNamesTest, AuraNamesByType) {
  EXPECT_STREQ(SpellAuraEffectName(3), SPELL_INVALID_AURA_EFFECT) << "before the start-up";
  SpellVisualsInitAnimNames();
  const std::tuple<int32_t, const char*, const char*> rows[] = {
      {0, "Aura 0", "AURA_0"},
      {42, "Aura 42", "AURA_42"},
      {88, "Aura 88", "AURA_88"},
      {89, SPELL_INVALID_AURA_EFFECT, SPELL_INVALID_AURA_EFFECT},
      {200, SPELL_INVALID_AURA_EFFECT, SPELL_INVALID_AURA_EFFECT},
      {-1, SPELL_INVALID_AURA_EFFECT, SPELL_INVALID_AURA_EFFECT},
  };
  for (const auto& [type, name, enumName] : rows) {
    EXPECT_STREQ(SpellAuraEffectName(type), name) << type;
    EXPECT_STREQ(SpellAuraEffectEnumName(type), enumName) << type;
  }
}

TEST_F(SpellVisualsNamesTest, FishingLineTablesAndTheLightningManager) {
  EXPECT_EQ(SpellVisualsLightningManager(), nullptr);
  SpellVisualsInitAnimNames();
  EXPECT_NE(SpellVisualsLightningManager(), nullptr);
  const float* sag = FishingLineSag();
  EXPECT_EQ(sag[0], 0.0f);
  EXPECT_NEAR(sag[100], -1.0f, 1e-5f);
  EXPECT_NEAR(sag[50], -std::sin(3.14159265f * 0.25f), 1e-5f);
  EXPECT_NEAR(sag[200], 0.0f, 1e-5f);
  for (uint32_t i = 0; i < FISHING_LINE_POINTS; ++i) {
    EXPECT_LE(sag[i], 0.0f) << i;
    EXPECT_EQ(FishingLineIndices()[i], i);
  }
}

TEST_F(SpellVisualsNamesTest, ASecondStartUpChangesNothingAndTheKitsAreTranslatedOnce) {
  SpellVisualsInitAnimNames();
  CLightningManager* manager = SpellVisualsLightningManager();
  s_messages.clear();
  SpellVisualsInitAnimNames();
  EXPECT_EQ(KitAnims(), Expected());
  EXPECT_EQ(SpellVisualsLightningManager(), manager);
  EXPECT_TRUE(s_messages.empty());

  // Shutdown frees the tables; the kits keep their indices, also through the next start-up.
  SpellVisualsShutdown();
  EXPECT_EQ(SpellVisualsLightningManager(), nullptr);
  EXPECT_EQ(SpellVisualsGetPrecastTransition(105), -1);
  EXPECT_STREQ(SpellAuraEffectEnumName(0), SPELL_INVALID_AURA_EFFECT);
  SpellVisualsInitAnimNames();
  EXPECT_EQ(KitAnims(), Expected());
  EXPECT_TRUE(s_messages.empty());
  EXPECT_EQ(SpellVisualsGetPrecastTransition(105), 109);
  EXPECT_STREQ(SpellAuraEffectName(7), "Aura 7");
}

TEST_F(SpellVisualsNamesTest, AMissingOrRepeatedAuraTypeIsFatal) {
  Auras({40});
  EXPECT_DEATH(SpellVisualsInitAnimNames(), "s_auraNames\\[i\\]");
  Auras({}, 12);
  EXPECT_DEATH(SpellVisualsInitAnimNames(), "!s_auraNames\\[enumID\\]");
}

}  // namespace
