// Timed spell effects of kits on units: the tint's fade, the size factors and their bounds, the
// emissive sums, the proc animations and the kinds that are never made.
#include "UnitFixture.h"
#include "SpellHooksDouble.h"

#include "Console/ConsoleVar.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/UnitInt.h"

#include <cmath>
#include <functional>

using namespace unittest;

namespace {

// Ids of the SpellVisualKit rows that SetUp writes, counted up from 20, so GROW is 21 and BAD_PROC
// is 31. The KIND names carry the number their row puts in Column12, and Kit() turns an id into
// the record that the unit's add and remove calls take.
enum KIT : int32_t {
  TINT = 20, GROW, SHRINK, GLOW_RED, GLOW_GREY, KIND6, KIND9, KIND10, KIND11, STEALTH, FLASH, BAD_PROC,
};

// The fixture's biped: every animation it plays and the three skin slots.
MDLGENDESC Biped() {
  MDLGENDESC biped;
  // The descriptor's own sequences are dropped first, so the model holds just the animations
  // listed by BipedAnims().
  biped.sequences.clear();
  for (uint32_t a : BipedAnims())
    biped.sequences.push_back(g_objectAnimNames[a]);
  biped.replaceables = {11, 12, 13};
  return biped;
}

// Fixture for effects that come straight from a kit record, with no spell or aura behind them. A
// test adds or removes a kit on m_unit, moves time on with UpdateSpellEffects, then reads the
// colour, size factor, emissive sum or proc animations. Nothing fades between those calls, so each
// elapsed value is part of the expected numbers.
class Unit_CAuraTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    // The biped with one geoset, so that its tint can be read back.
    MDLGENDESC biped = Biped();
    biped.geosets    = {0};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Biped\\Biped.mdx", biped));
    DbcWriter kits = Writer("SpellVisualKit.dbc");
    // Writes one kit row. Column12 selects the kind of effect, and the meaning of the four
    // characterParam values depends on that kind. AnimID is -1 in each row, so these kits bring no
    // animation of their own.
    auto kit = [&](int32_t id, int32_t kind, float a, float b = 0.0f, float c = 0.0f, float d = 0.0f) {
      kits.AddRow().Int("ID", id).Int("AnimID", -1).Int("Column12", kind).Float("characterParam", 0, a)
          .Float("characterParam", 1, b).Float("characterParam", 2, c).Float("characterParam", 3, d);
    };
    // A colour is stored as a float holding the number 0xRRGGBB. Any 24-bit whole number fits a
    // float exactly, so 0xFF8000 comes back as red 255, green 128, blue 0.
    kit(TINT, 1, (float)0xFF8000, 0.0f, 1.0f);
    kit(GROW, 2, 1.5f);
    kit(SHRINK, 2, 0.5f);
    kit(GLOW_RED, 5, (float)0xC00000);
    kit(GLOW_GREY, 5, (float)0x808040);
    kit(KIND6, 6, 0.0f);
    kit(KIND9, 9, 0.0f);
    kit(KIND10, 10, 0.0f);
    kit(KIND11, 11, 0.0f);
    kit(STEALTH, 7, 1.0f, 1.0f);
    // The third parameter is the fade-out and the fourth the hold, in seconds. Only the impact
    // call makes use of the hold: a kit added by AddKitSpellEffect stays until it is removed.
    kit(FLASH, 1, (float)0x0000FF, 0.0f, 0.5f, 0.5f);
    // Both indices lie outside the proc animation tables, 5 for standing and -1 for walking, so
    // that each of the two range checks reports once.
    kit(BAD_PROC, 7, 5.0f, -1.0f);
    // The table has to be in place before the tests look up records through Kit().
    PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);
    m_unit = CreateUnit(UNIT_A, 1);
    ASSERT_NE(m_unit, nullptr);
    Load(m_unit);
  }
  static const SpellVisualKitRec* Kit(int32_t id) { return g_spellVisualKitDB.GetRecord(id); }
  // Reads the tint back from the character model, which is where the effect step writes it. The
  // value is that of the last UpdateSpellEffects, not of the last add or remove.
  std::vector<uint8_t> Color() {
    uint8_t r = 0, g = 0, b = 0;
    ModelGetColor(m_unit->CharModel(), &r, &g, &b);
    return {r, g, b};
  }
  CGUnit_C* m_unit = nullptr;
};

TEST_F(Unit_CAuraTest, TheTintFadesFromTheKitColourToWhite) {
  ASSERT_TRUE(m_unit->AddKitSpellEffect(0, Kit(TINT)));
  m_unit->UpdateSpellEffects(3, 0.0f);
  // The blend used further down, 255 + h * (c - 255) / 256, would give 129 and 1 for green and
  // blue at h = 255. The exact 128 and 0 therefore require that full strength takes the kit's
  // colour as it is.
  EXPECT_EQ(Color(), (std::vector<uint8_t>{255, 128, 0})) << "h = 255: the kit's colour";
  m_unit->RemoveKitSpellEffect(Kit(TINT));   // fades out over value C, one second
  // The elapsed values add up: 495, 995 and 1245 ms into a fade of 1000 ms. For the first row
  // green is 255 + 128 * (128 - 255) / 256 = 255 - 63 = 192, and blue is 255 - 127 = 128, since
  // integer division drops the fraction toward zero.
  struct {
    float                elapsed;
    std::vector<uint8_t> color;
    uint32_t             left;
  } const rows[] = {
      {507.0f / 1024.0f, {255, 192, 128}, 1},   // 495 ms: factor 0.505, h = 128
      {0.5f, {255, 255, 255}, 1},               // 995 ms: h = 1 rounds every channel to white
      {0.25f, {255, 255, 255}, 0},              // past the fade: the desc goes, white stays
  };
  for (const auto& r : rows) {
    m_unit->UpdateSpellEffects(3, r.elapsed);
    EXPECT_EQ(Color(), r.color) << r.elapsed;
    // The effect is still counted during its fade-out, so removing the kit does not lower the
    // count at once. It drops only in the frame that passes the end of the fade.
    EXPECT_EQ(m_unit->SpellEffectCount(1), r.left) << r.elapsed;
  }
}

TEST_F(Unit_CAuraTest, AnImpactTintEndsByItself) {
  ASSERT_TRUE(m_unit->AddImpactSpellEffect(5, Kit(FLASH)));   // holds 500 ms, fades over 500 ms
  // 250 ms lies within the 500 ms hold, so the blue shows undiluted and no removal call is needed
  // later on.
  m_unit->UpdateSpellEffects(3, 0.25f);
  EXPECT_EQ(Color(), (std::vector<uint8_t>{0, 0, 255}));
  m_unit->UpdateSpellEffects(3, 0.5f);
  // At 750 ms half of the fade is left, 0.5 * 255 cut to h = 127. The red channel is then 255 +
  // 127 * -255 / 256 = 255 - 126 = 129.
  EXPECT_EQ(Color()[0], 255 + 127 * (0 - 255) / 256) << "750 ms: half way out, h = 127";
  // This brings the total to 1250 ms, past hold and fade together, so the effect must delete
  // itself and leave the model white.
  m_unit->UpdateSpellEffects(3, 0.5f);
  EXPECT_EQ(m_unit->SpellEffectCount(1), 0u);
  EXPECT_EQ(Color(), (std::vector<uint8_t>{255, 255, 255}));
}

TEST_F(Unit_CAuraTest, SizeFactorsMultiplyWithinTheirBounds) {
  EXPECT_FLOAT_EQ(m_unit->GetSizeFactor(), 1.0f);
  m_unit->AddKitSpellEffect(0, Kit(GROW));
  // The factor moves from 1 to 1.5 over the fade-in, so the test only bounds it here. The exact
  // 1.5 is asked for after the next 250 ms, when the fade-in is over.
  m_unit->UpdateSpellEffects(3, 0.1f);
  const float growing = m_unit->GetSizeFactor();
  EXPECT_GT(growing, 1.0f) << "half way through the fade-in";
  EXPECT_LE(growing, 2.0f);
  m_unit->UpdateSpellEffects(3, 0.25f);
  EXPECT_FLOAT_EQ(m_unit->GetSizeFactor(), 1.5f);
  EXPECT_FLOAT_EQ(m_unit->m_scale, 1.5f) << "the object's scale multiplier follows";
  m_unit->AddKitSpellEffect(1, Kit(GROW));
  m_unit->AddKitSpellEffect(2, Kit(GROW));
  // Three settled factors give 1.5 * 1.5 * 1.5 = 3.375. The bound applies to the product and not
  // to the single factors, which keep their 1.5.
  m_unit->UpdateSpellEffects(3, 0.25f);
  EXPECT_FLOAT_EQ(m_unit->GetSizeFactor(), 2.0f) << "3.375 is capped";
  // One call takes away one effect of the kit, so three additions need three removals.
  for (int i = 0; i < 3; ++i)
    m_unit->RemoveKitSpellEffect(Kit(GROW));
  for (int i = 0; i < 3; ++i)
    m_unit->AddKitSpellEffect(3 + i, Kit(SHRINK));
  // The three GROW effects are still fading out in this frame, but they cannot disturb the result:
  // even at full strength the product would be 3.375 * 0.125, about 0.42, which is still under the
  // lower bound of 0.75.
  m_unit->UpdateSpellEffects(3, 0.25f);
  EXPECT_FLOAT_EQ(m_unit->GetSizeFactor(), 0.75f) << "0.125 is raised";
  for (int i = 0; i < 3; ++i)
    m_unit->RemoveKitSpellEffect(Kit(SHRINK));
  // 500 ms is longer than the 400 ms fade-out of the SHRINK effects, and the GROW effects have had
  // 750 ms by now. With no factor left the product is 1 again, and it must reach m_scale as well.
  m_unit->UpdateSpellEffects(3, 0.5f);
  EXPECT_EQ(m_unit->SpellEffectCount(2), 0u) << "each fade-out of 400 ms is over";
  EXPECT_FLOAT_EQ(m_unit->GetSizeFactor(), 1.0f);
  EXPECT_FLOAT_EQ(m_unit->m_scale, 1.0f);
}

TEST_F(Unit_CAuraTest, TheAppliedSizeIsTheFactorsProductOnEveryFrame) {
  // The frame step takes the product again only while a factor fades; the plain product agrees.
  struct {
    int32_t add, remove;   // aura slot of a GROW to add, of one to remove (-1 none)
  } const steps[] = {{0, -1}, {-1, -1}, {1, -1}, {-1, -1}, {-1, -1}, {-1, 0}, {-1, -1}, {2, 1}, {-1, -1}, {-1, 2},
                     {-1, -1}, {-1, -1}, {-1, -1}};
  // The eight frames of a step last 0.016 * (1 + 2 + ... + 8) = 0.576 s, longer than either fade.
  // A change is thus followed through its whole fade, and the empty steps after it check the
  // frames in which no factor moves and the stored scale is kept.
  for (const auto& step : steps) {
    if (step.add >= 0)
      m_unit->AddKitSpellEffect(step.add, Kit(GROW));
    // The number in remove only tells that an effect goes, since the call names the kit and not
    // the slot. In the step that does both, the addition comes first, so a factor fading in and
    // one fading out overlap.
    if (step.remove >= 0)
      m_unit->RemoveKitSpellEffect(Kit(GROW));
    for (int frame = 0; frame < 8; ++frame) {
      m_unit->UpdateSpellEffects(3, 0.016f * (float)(frame + 1));
      // Compared on every frame, because a stale scale in the middle of a fade would be hidden by
      // a check at the end. The message gives the index of the step and the frame.
      ASSERT_FLOAT_EQ(m_unit->m_scale, m_unit->GetSizeFactor()) << &step - steps << " " << frame;
    }
  }
  EXPECT_EQ(m_unit->SpellEffectCount(2), 0u);
  EXPECT_FLOAT_EQ(m_unit->m_scale, 1.0f);
}

TEST_F(Unit_CAuraTest, EmissiveSumsAddAndGoBackToZero) {
  int32_t sum[3];
  // The sums change with the add and remove calls themselves; no frame step is needed before
  // reading them.
  m_unit->AddKitSpellEffect(0, Kit(GLOW_RED));
  m_unit->AddKitSpellEffect(1, Kit(GLOW_GREY));
  m_unit->GetEmissiveSum(sum);
  // Red is 0xC0 + 0x80 = 192 + 128 = 320. If the stored sum were cut to 255, taking away the red
  // glow would leave 63 in place of 128.
  EXPECT_EQ(std::vector<int32_t>(sum, sum + 3), (std::vector<int32_t>{320, 128, 64})) << "kept above 255";
  m_unit->RemoveKitSpellEffect(Kit(GLOW_RED));
  m_unit->GetEmissiveSum(sum);
  EXPECT_EQ(std::vector<int32_t>(sum, sum + 3), (std::vector<int32_t>{128, 128, 64}));
  m_unit->RemoveKitSpellEffect(Kit(GLOW_GREY));
  // Subtracting the kit's colour without finding an effect would leave the sums at -128, -128 and
  // -64.
  m_unit->RemoveKitSpellEffect(Kit(GLOW_GREY));   // none left: nothing subtracted
  m_unit->GetEmissiveSum(sum);
  EXPECT_EQ(std::vector<int32_t>(sum, sum + 3), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(Unit_CAuraTest, ProcAnimationsTakeTheLargestIndexAndOutOfRangeOnesFallBack) {
  // The two parameters are indices into the stand and walk animations, and index 1 is the stealth
  // pair in both.
  m_unit->AddKitSpellEffect(0, Kit(STEALTH));
  EXPECT_EQ(m_unit->m_spellProcStandAnim, (int32_t)ANIM_STEALTHSTAND);
  EXPECT_EQ(m_unit->m_spellProcWalkAnim, (int32_t)ANIM_STEALTHWALK);
  // Cleared so that the two counts below cover the bad kit alone.
  s_messages.clear();
  m_unit->AddKitSpellEffect(1, Kit(BAD_PROC));
  EXPECT_EQ(Messages("newDesc->standAnim < SPELLPROC_STANDSTATE_ANIMS_NUMTYPES"), 1u);
  EXPECT_EQ(Messages("newDesc->walkAnim < SPELLPROC_WALKSTATE_ANIMS_NUMTYPES"), 1u);
  // Of all proc effects on the unit the largest index wins. The bad kit is kept with index 0
  // instead of being refused, and 0 is below the 1 of the stealth kit.
  EXPECT_EQ(m_unit->m_spellProcStandAnim, (int32_t)ANIM_STEALTHSTAND) << "the clamped 0 does not win";
  // Only the clamped effect remains now. Its index 0 stands for the plain stand and walk, so the
  // fallback entries have to be valid animations.
  m_unit->RemoveKitSpellEffect(Kit(STEALTH));
  EXPECT_EQ(m_unit->m_spellProcStandAnim, (int32_t)ANIM_STAND);
  EXPECT_EQ(m_unit->m_spellProcWalkAnim, (int32_t)ANIM_WALK);
}

TEST_F(Unit_CAuraTest, KindsSixNineTenAndAboveAreNeverMade) {
  for (int32_t kit : {KIND6, KIND9, KIND10, KIND11}) {
    EXPECT_FALSE(m_unit->AddKitSpellEffect(0, Kit(kit))) << kit;
    EXPECT_FALSE(m_unit->AddImpactSpellEffect(1, Kit(kit))) << kit;
  }
  // A null kit is refused in the same way as an unsupported kind, so callers may pass on a lookup
  // that found nothing.
  EXPECT_FALSE(m_unit->AddKitSpellEffect(0, nullptr));
  // The lists of the other kinds are looked at too, so an effect filed under a wrong kind would
  // also be noticed.
  for (uint32_t kind = 0; kind < 11; ++kind)
    EXPECT_EQ(m_unit->SpellEffectCount(kind), 0u);
}

}  // namespace

// ---- cast presentation ------------------------------------------------------------------------------------
namespace {

// Puts spells, visuals and a ranged weapon on top of the kits of the base fixture. A spell leads
// to a visual, the visual to kits by their slot, and the tests start that chain with a direct call
// or by writing an aura or channel field of m_unit.
class Unit_CCastPresentationTest : public Unit_CAuraTest {
protected:
  void SetUp() override {
    // The base creates the unit and the kit table first; the tables below are only needed once a
    // test names a spell.
    Unit_CAuraTest::SetUp();
    DbcWriter spells = Writer("Spell.dbc");
    spells.AddRow().Int("ID", 1).Int("SpellVisualID", 10).Int("Attributes", 0x2);   // a shot
    spells.AddRow().Int("ID", 2).Int("SpellVisualID", 10);                           // not ranged
    // No visual 99 is written, so spells 3 and 4 name a record that is not there. They differ only
    // in the ranged attribute.
    spells.AddRow().Int("ID", 3).Int("SpellVisualID", 99).Int("Attributes", 0x2);   // only the weapon's
    spells.AddRow().Int("ID", 4).Int("SpellVisualID", 99);                           // none at all
    spells.AddRow().Int("ID", 5).Int("SpellVisualID", 12);                           // an aura
    spells.AddRow().Int("ID", 6).Int("SpellVisualID", 13);                           // a channel
    spells.AddRow().Int("ID", 7).Int("SpellVisualID", 13).Int("Attributes", 0x40000);   // one that draws nothing
    // Uses the same visual as spell 5, so the aura type is what makes the difference between the
    // two when they are put into a slot.
    spells.AddRow().Int("ID", 8).Int("SpellVisualID", 12).Int("Effect", 1, 6).Int("EffectAura", 1, 36);   // a form
    PutTable("Spell.dbc", &g_spellDB, spells);
    DbcWriter visuals = Writer("SpellVisual.dbc");
    visuals.AddRow().Int("ID", 10).Int("Kit", 0, TINT).Int("Kit", 2, 0).Int("Column14", 0);
    // Every copied column gets a value of its own, so a value that lands in the wrong column can
    // be told apart.
    visuals.AddRow().Int("ID", 11).Int("Kit", 0, GROW).Int("Kit", 1, SHRINK).Int("Kit", 2, GLOW_RED)
        .Int("Column6", 1).Int("Column7", 7).Int("Column8", 8).Int("Column9", 9).Int("Column14", 14);
    visuals.AddRow().Int("ID", 12).Int("Kit", SPELLVISUAL_KIT_IMPACT, FLASH).Int("Kit", SPELLVISUAL_KIT_STATE, GROW);
    visuals.AddRow().Int("ID", 13).Int("Kit", SPELLVISUAL_KIT_CHANNEL, GLOW_RED);
    PutTable("SpellVisual.dbc", &g_spellVisualDB, visuals);
    DbcWriter displays = Writer("ItemDisplayInfo.dbc");
    displays.AddRow().Int("ID", 900).Int("SpellVisualID", 11);
    PutTable("ItemDisplayInfo.dbc", &g_itemDisplayInfoDB, displays);
    // Set directly in the unit's words, without SetFields. The display leads to visual 11 through
    // its ItemDisplayInfo row.
    m_unit->m_unit->words[UF_VIRTUAL_ITEM_SLOT_DISPLAY + 2] = 900;   // the ranged weapon
  }
};

TEST_F(Unit_CCastPresentationTest, ARangedSpellTakesTheWeaponVisualOnlyWhereItsOwnIsZero) {
  SpellVisualRec v;
  // The result is put together in v, so the shared table record is not altered. Each of the listed
  // fields that is zero in the spell's own visual is filled from the weapon's: kit 0 is TINT and
  // stays, kits 1 and 2 are zero and are taken over.
  ASSERT_NE(m_unit->GetSpellVisual(g_spellDB.GetRecord(1), &v), nullptr);
  EXPECT_EQ(v.m_ID, 10) << "the spell's own record";
  EXPECT_EQ(v.m_Kit[0], (int32_t)TINT) << "its own kit stays";
  EXPECT_EQ(v.m_Kit[1], (int32_t)SHRINK);
  EXPECT_EQ(v.m_Kit[2], (int32_t)GLOW_RED);
  EXPECT_EQ(v.m_Kit[3], 0) << "beyond the three kits nothing is taken";
  EXPECT_EQ(v.m_Column6, 1);
  // The three columns are packed into one number, 7 * 100 + 8 * 10 + 9, so any mix-up among them
  // changes the result.
  EXPECT_EQ(v.m_Column7 * 100 + v.m_Column8 * 10 + v.m_Column9, 789);
  EXPECT_EQ(v.m_Column14, 14);

  ASSERT_NE(m_unit->GetSpellVisual(g_spellDB.GetRecord(2), &v), nullptr);
  EXPECT_EQ(v.m_Kit[1], 0) << "a spell that is not ranged keeps its own visual";
  ASSERT_NE(m_unit->GetSpellVisual(g_spellDB.GetRecord(3), &v), nullptr);
  // The id is not one of the fields taken from the weapon, so it stays 0 even though the kits come
  // from visual 11.
  EXPECT_EQ(v.m_ID, 0) << "without a visual of its own the record starts from zeros";
  EXPECT_EQ(v.m_Kit[0], (int32_t)GROW);
  EXPECT_EQ(m_unit->GetSpellVisual(g_spellDB.GetRecord(4), &v), nullptr);
  // The lookup by spell id goes through the same merge: kit 1 of spell 1 is the weapon's SHRINK,
  // while spell 2 is not ranged and has none there.
  EXPECT_EQ(m_unit->GetSpellKit(1, 1), g_spellVisualKitDB.GetRecord(SHRINK));
  EXPECT_EQ(m_unit->GetSpellKit(2, 1), nullptr);
  EXPECT_EQ(m_unit->GetSpellKit(1, 2), nullptr);
}

TEST_F(Unit_CCastPresentationTest, OnlyARememberedPrecastStopIsCarriedOut) {
  m_unit->m_castingSpell = 77;
  // An argument of 0 asks for the remembered stop to be carried out, and any other value is a
  // spell to remember. With nothing remembered the call must leave the running cast alone.
  m_unit->DeferPrecastStop(0);
  EXPECT_TRUE(m_unit->IsCasting()) << "nothing remembered";
  // This only stores the spell. The cast goes on until the next call with 0.
  m_unit->DeferPrecastStop(77);
  EXPECT_TRUE(m_unit->IsCasting());
  m_unit->DeferPrecastStop(0);
  EXPECT_FALSE(m_unit->IsCasting()) << "the remembered stop is carried out";
  EXPECT_EQ(m_unit->GetDeferredPrecastStop(), 0u) << "and forgotten";
}

TEST_F(Unit_CCastPresentationTest, TheReleaseEventStartsWhatTheCastHeldBack) {
  spelltest::RecordSpellVisualKits();
  // The kit, its sound and its camera shakes are held in separate fields, so each can be pending
  // with or without the others. ReleasePendingSpell has to deal with each one and reset it.
  m_unit->m_pendingKit       = STEALTH;
  m_unit->m_pendingKitShakes = 4;
  m_unit->m_castingSpell     = 2;
  // Cleared after the fields are set, so the counts cover just the release calls.
  s_journal.clear();
  const NQuillan::C3Vector at(1.0f, 2.0f, 3.0f);
  m_unit->ReleasePendingSpell(&at);
  EXPECT_EQ(JournalCount("SpellVisualsPlayKit(" + std::to_string(STEALTH) + ", 2, 1)"), 1u);
  EXPECT_EQ(JournalCount("SpellVisualsPlayCameraShakes(4)"), 1u);
  // The first release must have reset the fields, otherwise the kit and the shakes would start a
  // second time here. The bare names count the calls with any arguments.
  m_unit->ReleasePendingSpell(nullptr);
  EXPECT_EQ(JournalCount("SpellVisualsPlayKit"), 1u) << "each starts once";
  EXPECT_EQ(JournalCount("SpellVisualsPlayCameraShakes"), 1u);
  m_unit->m_pendingKitSound = 12;   // a sound held back alone plays and is gone
  m_unit->ReleasePendingSpell(nullptr);
  EXPECT_EQ(m_unit->m_pendingKitSound, 0);
  m_unit->m_pendingKitShakes = 2;   // as do shakes alone, at the unit
  m_unit->ReleasePendingSpell(nullptr);
  EXPECT_EQ(JournalCount("SpellVisualsPlayCameraShakes(2)"), 1u);
  EXPECT_EQ(m_unit->m_pendingKitShakes, 0);
  // The field must be reset before or regardless of the lookup, since an unknown id left in place
  // would be tried again at each release.
  m_unit->m_pendingKit = 5555;   // no such kit: cleared all the same
  m_unit->PlayPendingSpellKit();
  EXPECT_EQ(m_unit->m_pendingKit, 0);
  EXPECT_EQ(JournalCount("SpellVisualsPlayKit"), 1u);
  m_unit->m_pendingKit = TINT;
  m_unit->m_pendingKitSound = 12;
  // Drops a held kit together with its sound, so that a sound cannot be left waiting for a kit
  // that will not come.
  m_unit->ClearPendingKit();
  EXPECT_EQ(m_unit->m_pendingKit, 0);
  EXPECT_EQ(m_unit->m_pendingKitSound, 0);
}

}  // namespace

namespace {

// Auras of type 36 and 56 (the unit's form) come without the impact kit; the state kit shows.
TEST_F(Unit_CCastPresentationTest, AFormAuraShowsItsStateKitWithoutTheImpact) {
  // UF_ offsets count from the unit's own words, as in words[UF_...] in SetUp, while SetFields
  // counts from the start of the object. The 6 bridges the two, and the 3 is the aura slot.
  SetFields(UNIT_A, {{6 + UF_AURA + 3, 8}});
  EXPECT_TRUE(m_unit->HasActiveAura(3));
  // Spell 5 with the same visual does bring the tint, as the next test shows, so the missing
  // effect is due to the aura type and not to the tables.
  EXPECT_EQ(m_unit->SpellEffectCount(1), 0u) << "no impact tint";
  EXPECT_EQ(m_unit->SpellEffectCount(2), 1u) << "the state kit's size";
}

TEST_F(Unit_CCastPresentationTest, AnAuraSlotShowsItsImpactKitOnceAndItsStateKitWhileItHolds) {
  SetFields(UNIT_A, {{6 + UF_AURA + 3, 5}});
  EXPECT_TRUE(m_unit->HasActiveAura(3));
  EXPECT_EQ(m_unit->SpellEffectCount(1), 1u) << "the impact kit's tint, played once";
  EXPECT_EQ(m_unit->SpellEffectCount(2), 1u) << "the state kit's size";
  // After 250 ms the size has finished its fade-in, while the impact tint is still in its 500 ms
  // hold.
  m_unit->UpdateSpellEffects(3, 0.25f);
  EXPECT_FLOAT_EQ(m_unit->GetSizeFactor(), 1.5f);
  SetFields(UNIT_A, {{6 + UF_AURA + 3, 0}});
  EXPECT_FALSE(m_unit->HasActiveAura(3));
  // Two seconds cover the size's 400 ms fade-out as well as the 1000 ms that the tint lives. The
  // tint would have ended without the aura going away.
  m_unit->UpdateSpellEffects(3, 2.0f);
  EXPECT_EQ(m_unit->SpellEffectCount(2), 0u) << "faded out";
  EXPECT_EQ(m_unit->SpellEffectCount(1), 0u) << "the impact tint ended by itself";

  s_messages.clear();
  // Two broken links of the chain: spell 777 has no record, and spell 4 has one whose visual 99 is
  // missing. Each is reported once and leaves its slot inactive, so later code must not count on
  // an aura field alone.
  SetFields(UNIT_A, {{6 + UF_AURA + 4, 777}, {6 + UF_AURA + 5, 4}});
  EXPECT_EQ(Messages("NOSPELLIDFOUND|777"), 1u);
  EXPECT_EQ(Messages("SPELLVISUALIDNOTFOUND|99"), 1u);
  EXPECT_FALSE(m_unit->HasActiveAura(4));
  EXPECT_FALSE(m_unit->HasActiveAura(5));
}

}  // namespace

namespace {

TEST_F(Unit_CCastPresentationTest, AChannelSheathesUnlessItsSpellSaysNotAndShowsItsKitWhileItLasts) {
  int32_t sum[3];
  // The rows run in order on one unit, and each zero row undoes the one before it. Spells 6 and 7
  // share visual 13, so the attribute 0x40000 alone decides about sheathing. The red of 192 is the
  // 0xC0 of GLOW_RED.
  struct { uint32_t spell; bool sheathed, effect; int32_t red; } const rows[] = {
      {6, true, true, 192}, {0, false, false, 0}, {7, false, true, 192}, {0, false, false, 0},
  };
  for (const auto& r : rows) {
    SetFields(UNIT_A, {{6 + UF_CHANNEL_SPELL, r.spell}});
    // Sheathing is kept as a set of reasons, one bit each, and bit 8 belongs to the channel. The
    // test looks at this bit only, so other reasons do not matter.
    EXPECT_EQ((m_unit->m_sheatheReasons & (1u << 8)) != 0, r.sheathed) << r.spell;
    EXPECT_EQ(m_unit->HasChannelSpellEffect() != 0, r.effect) << r.spell;
    m_unit->GetEmissiveSum(sum);
    EXPECT_EQ(sum[0], r.red) << "the channel kit's glow comes and goes, " << r.spell;
  }
}

}  // namespace

// ---- aura models -------------------------------------------------------------------------------------------
namespace {

// The ids belong to different tables: effect names, kits and spells. Each group has its own range
// of numbers, so an id used with the wrong table finds no record instead of a misleading one.
enum : int32_t {
  HALO = 30, GLOW, GROUND,                                    // effects: with an end, without, in the world
  HALO_KIT = 60, GLOW_KIT, CHEST_KIT, AURA_ANIM_KIT,          // state kits
  LOW = 40, HIGH, CHEST, DANCE, FAR_UNSHOWN,                  // spells (priority 5, 9, 0, 1, 0)
  SPARK = 70, SWING_KIT, LIGHTNING_KIT, LINE_KIT, HIDDEN_PRECAST, IMPACT_TINT,
};

// Numbers of the model's attachment points. They are not the slots that SetAuraVisual and
// GetAuraVisualSpell take, where 0 is the base and 1 the head.
constexpr uint32_t LINK_BASE = 19, LINK_HEAD = 20, LINK_CHEST_OLD = 15;

// Fixture for the models that auras attach to a unit. SetAura writes an aura field, which leads
// through spell, visual and state kit to an effect model on a link point; At lists what hangs
// there, and PlayOut moves the one-shot sequences on to their end. Priorities in the spells decide
// which effect holds a point when several want it.
class Unit_CAuraModelTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    // The biped with the base and head link points and the chest's old one only.
    MDLGENDESC biped  = Biped();
    biped.attachments = {{LINK_BASE, ""}, {LINK_HEAD, ""}, {LINK_CHEST_OLD, ""}};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Biped\\Biped.mdx", biped));
    // This second model has the head point alone, so a test that changes the display can only
    // expect head effects to be carried over.
    biped.attachments = {{LINK_HEAD, ""}};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Pony\\Pony.mdx", biped));   // display 9
    MDLGENDESC halo;
    // Stand runs once, Hold repeats, and Decay is the end that plays when the effect is taken
    // away. The glow below has no Decay and is therefore removed at once; several expected lists
    // rest on this difference.
    halo.sequences  = {"Stand", "Hold", "Decay"};
    halo.nonLooping = {"Stand", "Decay"};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Spells\\Halo.mdx", halo));
    MDLGENDESC glow;
    glow.sequences  = {"Stand", "Hold"};
    glow.nonLooping = {"Stand"};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Spells\\Glow.mdx", glow));

    DbcWriter effects = Writer("SpellVisualEffectName.dbc");
    // The glow is the dead-unit slot's effect (slot 0), the corpse effect.
    effects.AddRow().Int("ID", HALO).String("FileName", "Spells\\Halo.mdx").Int("Column2", -1);
    effects.AddRow().Int("ID", GLOW).String("FileName", "Spells\\Glow.mdx").Int("Column2", 0);
    // The same file as the halo, but flag 0x8 makes it a world effect, which is not hung on the
    // unit.
    effects.AddRow().Int("ID", GROUND).String("FileName", "Spells\\Halo.mdx").Int("Flags", 0x8).Int("Column2", -1);
    PutTable("SpellVisualEffectName.dbc", &g_spellVisualEffectNameDB, effects);
    // Has to follow the effect table, because it builds the slot lookup from that table's rows.
    // The corpse effect is found through it.
    UnitEffectBuildSlotTable();
    DbcWriter kits = Writer("SpellVisualKit.dbc");
    // The effect columns of a kit are ordered otherwise than the aura visual slots: column 0 is
    // the head, 1 the chest and 2 the base, while slot 0 is the base and slot 1 the head.
    kits.AddRow().Int("ID", HALO_KIT).Int("AnimID", -1).Int("Effect", 0, HALO);
    kits.AddRow().Int("ID", GLOW_KIT).Int("AnimID", -1).Int("Effect", 0, GLOW).Int("Effect", 2, GLOW);
    kits.AddRow().Int("ID", CHEST_KIT).Int("AnimID", -1).Int("Effect", 1, GLOW);
    kits.AddRow().Int("ID", AURA_ANIM_KIT).Int("AnimID", (int32_t)ANIM_STUN).Int("Effect", 2, HALO);
    kits.AddRow().Int("ID", HIDDEN_PRECAST).Int("AnimID", 59);   // an animation of the object
    // A trail kit: colour, fade, duration in ms and alpha. The 128 becomes the top byte, so
    // 0xFF0000 is handed on as 0x80FF0000.
    kits.AddRow().Int("ID", SWING_KIT).Int("AnimID", -1).Int("Column12", 8).Float("characterParam", 0, (float)0xFF0000)
        .Float("characterParam", 1, -3.0f).Float("characterParam", 2, 250.0f).Float("characterParam", 3, 128.0f);
    kits.AddRow().Int("ID", LIGHTNING_KIT).Int("AnimID", -1).Int("Column12", 0);
    kits.AddRow().Int("ID", LINE_KIT).Int("AnimID", -1).Int("Column12", 10);
    // 255.0 is the colour 0x0000FF. The long hold and fade of ten seconds each keep the tint
    // alive, so a test may count it without watching the time.
    kits.AddRow().Int("ID", IMPACT_TINT).Int("AnimID", -1).Int("Column12", 1).Float("characterParam", 0, 255.0f)
        .Float("characterParam", 2, 10.0f).Float("characterParam", 3, 10.0f);
    PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);
    DbcWriter visuals = Writer("SpellVisual.dbc");
    visuals.AddRow().Int("ID", 1).Int("Kit", SPELLVISUAL_KIT_STATE, HALO_KIT);
    visuals.AddRow().Int("ID", 2).Int("Kit", SPELLVISUAL_KIT_STATE, GLOW_KIT);
    visuals.AddRow().Int("ID", 3).Int("Kit", SPELLVISUAL_KIT_STATE, CHEST_KIT);
    visuals.AddRow().Int("ID", 4).Int("Kit", SPELLVISUAL_KIT_STATE, AURA_ANIM_KIT);
    visuals.AddRow().Int("ID", 5).Int("Kit", SPELLVISUAL_KIT_PRECAST, HIDDEN_PRECAST)
        .Int("Kit", SPELLVISUAL_KIT_STATE, HALO_KIT);
    visuals.AddRow().Int("ID", 6).Int("Kit", SPELLVISUAL_KIT_CHANNEL, LINE_KIT);
    visuals.AddRow().Int("ID", 7).Int("Kit", SPELLVISUAL_KIT_IMPACT, SPARK).Int("Column6", 1).Int("Column7", GLOW)
        .Int("Column8", 1).Int("Column10", 33);
    visuals.AddRow().Int("ID", 8).Int("Kit", SPELLVISUAL_KIT_IMPACT, IMPACT_TINT);   // no state kit
    PutTable("SpellVisual.dbc", &g_spellVisualDB, visuals);
    DbcWriter spells = Writer("Spell.dbc");
    // Column104 is the priority with which the spell's effects compete for a point.
    spells.AddRow().Int("ID", LOW).Int("SpellVisualID", 1).Int("Column104", 5);
    spells.AddRow().Int("ID", HIGH).Int("SpellVisualID", 2).Int("Column104", 9);
    spells.AddRow().Int("ID", CHEST).Int("SpellVisualID", 3);
    spells.AddRow().Int("ID", DANCE).Int("SpellVisualID", 4).Int("Column104", 1);
    spells.AddRow().Int("ID", FAR_UNSHOWN).Int("SpellVisualID", 5);
    spells.AddRow().Int("ID", 50).Int("SpellVisualID", 6);
    spells.AddRow().Int("ID", 51).Int("SpellVisualID", 7);
    spells.AddRow().Int("ID", 53).Int("SpellVisualID", 8);
    // Shares visual 6 with spell 50, so a difference in behaviour between the two comes from the
    // attribute alone.
    spells.AddRow().Int("ID", 55).Int("SpellVisualID", 6).Int("Attributes", 0x4000);   // the caster faces its target
    // The amount is the base points plus the base dice, 49 + 1 = 50, which is the value the
    // console variable has to show later.
    spells.AddRow().Int("ID", 52).Int("SpellVisualID", 1).Int("EffectAura", 0, 76).Int("EffectBasePoints", 0, 49)
        .Int("EffectBaseDice", 0, 1);   // a zoom of 50 degrees
    PutTable("Spell.dbc", &g_spellDB, spells);
    m_unit = CreateUnit(UNIT_A, 1);
    ASSERT_NE(m_unit, nullptr);
    Load(m_unit);
  }
  void TearDown() override {
    UnitTest::TearDown();
  }
  void SetAura(uint32_t slot, uint32_t spell) { SetFields(UNIT_A, {{6 + UF_AURA + slot, spell}}); }
  // Pending model files are loaded first, so that the children can be named. The names come in the
  // order of the children, with a model that is playing its end still among them.
  std::vector<std::string> At(uint32_t link) {
    ModelFilesLoadAll();
    std::vector<std::string> names;
    for (const ModelChild& c : ModelChildrenAt(m_unit->CharModel(), link))
      names.push_back(ModelFileName(c.child));
    return names;
  }
  // Plays every model to the end of its one-shot sequences, then the unit's frame.
  void PlayOut() {
    ModelFilesLoadAll();
    // The time is given to the models, not to the unit. The unit's frame that follows has zero
    // length, so it adds no time of its own.
    ModelAdvanceAnimation(m_unit->CharModel(), 1100);
    m_unit->Animate(0.0f, 0.0f);
  }
  CGUnit_C* m_unit = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(Unit_CAuraModelTest, TheHigherPriorityHeadEffectShowsAndTheOtherReturnsWhenItGoes) {
  s_journal.clear();
  SetAura(0, LOW);
  EXPECT_EQ(At(LINK_HEAD), Names{"Spells\\Halo.mdx"});
  EXPECT_EQ(m_unit->GetAuraVisualSpell(1), (uint32_t)LOW);
  SetAura(1, HIGH);
  EXPECT_EQ(m_unit->GetAuraVisualSpell(1), (uint32_t)HIGH);
  // Both models hang on the point for a while: the halo gave up the slot but stays until its Decay
  // is over. Slot ownership and attached models must therefore be checked separately.
  EXPECT_EQ(At(LINK_HEAD), (Names{"Spells\\Halo.mdx", "Spells\\Glow.mdx"})) << "the halo plays its end";
  EXPECT_EQ(At(LINK_BASE), Names{"Spells\\Glow.mdx"});
  // The count is shared by all units, not kept per unit, so a test that leaves a decay running
  // would show in it.
  EXPECT_EQ(CGUnit_C::AuraDecayCount(), 1u);
  PlayOut();
  EXPECT_EQ(CGUnit_C::AuraDecayCount(), 0u);
  EXPECT_EQ(At(LINK_HEAD), Names{"Spells\\Glow.mdx"});

  // A lower priority does not take the point; the higher one going gives it back.
  m_unit->SetAuraVisual(1, HALO, LOW, 5, 0);
  EXPECT_EQ(m_unit->GetAuraVisualSpell(1), (uint32_t)HIGH);
  // The 1 here is the aura field's slot, not the head. The aura in field 0 is still on the unit,
  // so the search for a new holder finds LOW and its halo is made again.
  SetAura(1, 0);
  EXPECT_EQ(m_unit->GetAuraVisualSpell(1), (uint32_t)LOW);
  EXPECT_EQ(m_unit->GetAuraVisualSpell(0), 0u) << "the base effect of the aura that went";
  EXPECT_EQ(At(LINK_HEAD), Names{"Spells\\Halo.mdx"}) << "the glow has no end to play";
  EXPECT_EQ(At(LINK_BASE), Names{});
}

TEST_F(Unit_CAuraModelTest, AModelPlayingItsEndStaysUntilItEndsOrTheUnitIsDisabled) {
  SetAura(0, LOW);
  // Without this the one-shot Stand would still be running. Its end must lead to Hold and must not
  // be mistaken for the end of the Decay, which would take the model away.
  PlayOut();   // the one-shot ends: the hold follows, the model stays
  EXPECT_EQ(At(LINK_HEAD), Names{"Spells\\Halo.mdx"});
  SetAura(0, 0);
  EXPECT_EQ(m_unit->GetAuraVisualSpell(1), 0u);
  EXPECT_EQ(At(LINK_HEAD), Names{"Spells\\Halo.mdx"}) << "still playing its end";
  // The frame must not remove a decaying model merely because its slot has no spell any more.
  m_unit->Animate(0.0f, 0.0f);
  EXPECT_EQ(At(LINK_HEAD), Names{"Spells\\Halo.mdx"}) << "a frame before the end changes nothing";
  // Disabling does not wait for the Decay: the model is taken off and its entry in the shared
  // count goes with it.
  m_unit->Disable(0);
  EXPECT_EQ(CGUnit_C::AuraDecayCount(), 0u);
  EXPECT_EQ(At(LINK_HEAD), Names{}) << "gone at once";
}

TEST_F(Unit_CAuraModelTest, AUnitDestroyedWhileItsModelDecaysLeavesNothingBehind) {
  SetAura(0, LOW);
  ASSERT_EQ(At(LINK_HEAD), Names{"Spells\\Halo.mdx"});
  SetAura(0, 0);
  ASSERT_EQ(CGUnit_C::AuraDecayCount(), 1u);
  HMODEL halo = ModelChildrenAt(m_unit->CharModel(), LINK_HEAD).at(0).child;
  // The unit goes away in the middle of the Decay. Its entry has to be dropped here, since an end
  // reported later would reach a unit that no longer exists.
  Destroy(UNIT_A);
  EXPECT_EQ(CGUnit_C::AuraDecayCount(), 0u);
  EXPECT_EQ(ClntObjMgrGetObjectPtr(UNIT_A), nullptr);
  (void)halo;   // freed with its unit: the sanitizer builds watch the callback that would follow
}

TEST_F(Unit_CAuraModelTest, TheChestEffectFallsBackToTheOldChestPointAndAWorldEffectStandsApart) {
  SetAura(2, CHEST);
  // The biped has no new chest point, only number 15, so the effect can show only if the old point
  // is tried as well.
  EXPECT_EQ(At(LINK_CHEST_OLD), Names{"Spells\\Glow.mdx"});
  m_unit->SetAuraVisual(0, GROUND, 99, 0, 0);
  EXPECT_EQ(At(LINK_BASE), Names{}) << "a world effect is not attached";
  // The slot still owns the model although it hangs on no link point, so looking at the children
  // alone would miss it.
  EXPECT_NE(m_unit->GetAuraVisualModel(0), nullptr);
  m_unit->ClearAuraVisual(0);
  EXPECT_EQ(CGUnit_C::AuraDecayCount(), 1u) << "its model has an end";
  // Ends the running Decay without playing it out, after which the slot must no longer hand out
  // the model.
  m_unit->FinishAuraDecay();
  EXPECT_EQ(m_unit->GetAuraVisualModel(0), nullptr);
}

TEST_F(Unit_CAuraModelTest, TheCorpseEffectHoldsTheBaseOnADeadLootableUnit) {
  // Death and the loot flag come in two separate updates, so the effect must be decided again when
  // the flags change and not just at the moment of death.
  SetFields(UNIT_A, {{UNIT_FIELD_HEALTH, 0}});
  SetFields(UNIT_A, {{UNIT_DYNAMIC_FLAGS, 1}});
  EXPECT_EQ(At(LINK_BASE), Names{"Spells\\Glow.mdx"});
  // Priority 9 loses against the 100 of the corpse effect. The point is freed when the loot flag
  // goes, not by a stronger spell, and the glow leaves at once because it has no Decay.
  m_unit->SetAuraVisual(0, HALO, HIGH, 9, 0);
  EXPECT_EQ(At(LINK_BASE), Names{"Spells\\Glow.mdx"}) << "priority 100 keeps the point";
  SetFields(UNIT_A, {{UNIT_DYNAMIC_FLAGS, 0}});
  EXPECT_EQ(At(LINK_BASE), Names{});
}

TEST_F(Unit_CAuraModelTest, AnAnimatedStateKitTakesTheTorsoAndGivesItBack) {
  SetAura(5, DANCE);
  // The field remembers which aura slot holds the torso, with -1 for none. The value has to be
  // reset with the aura, or the torso would stay bound to an empty slot.
  EXPECT_EQ(m_unit->m_channelKitAuraSlot, 5);
  EXPECT_EQ(m_unit->GetCurrentTorsoAnimState(), ANIM_STATE_SPELLAURA);
  EXPECT_EQ(m_unit->GetCurrentTorsoAnim(), (uint32_t)ANIM_STUN);
  SetAura(5, 0);
  EXPECT_EQ(m_unit->m_channelKitAuraSlot, -1);
  EXPECT_NE(m_unit->GetCurrentTorsoAnimState(), ANIM_STATE_SPELLAURA);
}

TEST_F(Unit_CAuraModelTest, AUnitArrivesWithItsAurasShownAndMountingReplaysNoImpact) {
  // The aura is already among the fields at creation, so no field change follows that could show
  // it.
  CGUnit_C* other = CreateUnit(UNIT_B, 1, {{6 + UF_AURA + 4, LOW}});
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetAuraVisualSpell(1), (uint32_t)LOW) << "shown by the post-initialisation";
  SetAura(0, 53);
  EXPECT_EQ(m_unit->SpellEffectCount(1), 1u) << "the impact kit's tint";
  // Mounting and dismounting handle the auras again. The tint lasts long enough to be counted, so
  // a replayed impact would give 2 here.
  SetFields(UNIT_A, {{UNIT_FIELD_MOUNTDISPLAYID, 5}, {UNIT_FIELD_FLAGS, UNIT_FLAG_MOUNTED | UNIT_FLAG_MOUNT_SHOWN}});
  SetFields(UNIT_A, {{UNIT_FIELD_FLAGS, 0}});
  EXPECT_EQ(m_unit->SpellEffectCount(1), 1u) << "played once only";
}

TEST_F(Unit_CAuraModelTest, DismountingBringsTheAuraModelsBackToTheRider) {
  SetAura(0, LOW);
  HMODEL rider = m_unit->CharModel();
  SetFields(UNIT_A, {{UNIT_FIELD_MOUNTDISPLAYID, 5}, {UNIT_FIELD_FLAGS, UNIT_FLAG_MOUNTED | UNIT_FLAG_MOUNT_SHOWN}});
  ASSERT_EQ(m_unit->CharModel(), rider);
  EXPECT_EQ(At(LINK_HEAD), Names{"Spells\\Halo.mdx"}) << "the rider keeps it";
  SetFields(UNIT_A, {{UNIT_FIELD_FLAGS, 0}});
  EXPECT_EQ(At(LINK_HEAD), Names{"Spells\\Halo.mdx"});
  // Read from the unit's main model, which is the rider again after the dismount. Exactly one
  // child means that the halo was neither lost nor attached twice.
  EXPECT_EQ(ModelChildrenAt(m_unit->m_model, LINK_HEAD).size(), 1u);
}

TEST_F(Unit_CAuraModelTest, AZoomAuraOfTheActivePlayerSetsTheFieldOfViewAndItsEndRestoresIt) {
  CVarInitialize("Config.qtf");
  CVar* fov = CVarRegister("fov", nullptr, 0, "90", nullptr, 5, false, nullptr);
  ASSERT_NE(fov, nullptr);
  // UNIT_A is not the active player, so the same spell must leave the console variable alone.
  SetAura(0, 52);
  EXPECT_STREQ(fov->m_stringValue, "90") << "a creature's zoom is not the player's";
  CGUnit_C* player = CreatePlayer(PLAYER);
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(ClntObjMgrGetActivePlayer(), PLAYER);
  SetFields(PLAYER, {{6 + UF_AURA + 2, 52}});
  EXPECT_STREQ(fov->m_stringValue, "50");
  // The earlier value of 90 has to be kept somewhere while the zoom lasts, since the aura's own
  // data holds only the 50.
  SetFields(PLAYER, {{6 + UF_AURA + 2, 0}});
  EXPECT_STREQ(fov->m_stringValue, "90");
  s_messages.clear();
  // Removal looks the spell up as well. An id without a record is reported and the call returns
  // normally.
  player->RemoveAuraVisual(3, 999);
  EXPECT_EQ(Messages("Spell record not found.  Your spell.dbc file is probably out of date!"), 1u);
  Destroy(PLAYER);
  CVarDestroy();
}

TEST_F(Unit_CAuraModelTest, ANewDisplayTakesTheShownAuraModels) {
  SetAura(0, LOW);
  HMODEL before = m_unit->CharModel();
  HMODEL halo   = m_unit->GetAuraVisualModel(1);
  SetFields(UNIT_A, {{UNIT_FIELD_DISPLAYID, 9}});
  Load(m_unit);
  // Makes sure that the model really changed, because the checks after it would also hold if the
  // new display had been ignored.
  ASSERT_NE(m_unit->CharModel(), before);
  EXPECT_EQ(At(LINK_HEAD), Names{"Spells\\Halo.mdx"});
  // The handle is compared, not just the file name: a freshly made halo would have the right name
  // but would start its Stand again.
  EXPECT_EQ(m_unit->GetAuraVisualModel(1), halo) << "the same model, moved";
}

// The spell module's held lightning and channel line, recorded in the journal instead of made.
void RecordVisualObjects() {
  // Starts from the hooks in force and replaces two of them, so the others go on working as
  // before.
  SPELLHOOKS hooks          = SpellHooks();
  hooks.CreateHeldLightning = [](CGUnit_C*, const SpellVisualKitRec*, uint32_t spell, LightningObject** holder,
                                 uint32_t size) {
    StandinsRecord("SpellVisualsCreateHeldLightning(%u)", spell);
    // The caller gets its array back filled with null pointers, so it does not read entries that
    // nobody has set. The holder itself may be null.
    for (uint32_t i = 0; holder && i < size; ++i)
      holder[i] = nullptr;
  };
  hooks.CreateChannelLine = [](const SpellVisualKitRec*, uint64_t, uint64_t) -> FishingLineObject* {
    StandinsRecord("FishingLineObjectCreate");
    return nullptr;
  };
  SpellSetHooks(&hooks);
}

// ---- cast presentation over the owner operations the cast visuals call ------------------------------------
TEST_F(Unit_CAuraModelTest, TheCastVisualsOperations) {
  RecordVisualObjects();
  CGUnit_C* other = CreateUnit(UNIT_B, 1, {{6 + UF_AURA + 7, FAR_UNSHOWN}});
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->HasActiveAura(7)) << "its precast animates the object: not shown unasked";
  // The first list also names 0x1234, for which no object was created, so carrying out the list
  // has to pass over a target that cannot be found.
  const uint64_t a[] = {UNIT_B, 0x1234}, b[] = {UNIT_A};
  uint64_t       got[4];
  // The rows build on each other: each works on the target lists that the row before it left. New
  // rows belong at the end, or have to restore what they change.
  struct {
    const char*           what;
    std::function<void()> act;
    std::function<void()> check;
  } const rows[] = {
      {"SetCastTargets appends",
       [&] { m_unit->SetCastTargets(FAR_UNSHOWN, a, 2); m_unit->SetCastTargets(FAR_UNSHOWN, b, 1); },
       [&] {
         EXPECT_EQ(m_unit->GetCastTargets(got, 4, 0), 3u);
         EXPECT_EQ(got[2], UNIT_A);
       }},
      {"ShowCastAuraVisuals shows the spell's auras on the targets, forced, and empties the list",
       [&] { m_unit->ShowCastAuraVisuals(); },
       [&] {
         // The same aura was held back at creation because its precast animates the object. The
         // cast shows it in spite of that, and the emptied list keeps a later call from showing it
         // again.
         EXPECT_TRUE(other->HasActiveAura(7));
         EXPECT_EQ(m_unit->GetCastTargets(got, 4, 0), 0u);
       }},
      {"SetChannelTargets replaces",
       [&] { m_unit->SetChannelTargets(51, a, 2); m_unit->SetChannelTargets(51, b, 1); },
       [&] {
         // The last argument selects the list, 0 for the cast and 1 for the channel. Setting a
         // channel replaces the old targets, so the count is 1 and not 3.
         EXPECT_EQ(m_unit->GetCastTargets(got, 4, 1), 1u);
         EXPECT_EQ(got[0], UNIT_A);
       }},
      {"a held lightning of the same spell runs toward them, and takes them",
       [&] { m_unit->AddImpactSpellEffect(51, g_spellVisualKitDB.GetRecord(LIGHTNING_KIT)); },
       [&] {
         EXPECT_EQ(JournalCount("SpellVisualsCreateHeldLightning(51)"), 1u);
         // The lightning uses up the channel's targets, but only when its spell is the one they
         // were set for. The next row sets them for 51 and asks with 52.
         EXPECT_EQ(m_unit->GetCastTargets(got, 4, 1), 0u);
       }},
      {"another spell's lightning has none",
       [&] { m_unit->SetChannelTargets(51, a, 2); m_unit->AddImpactSpellEffect(52, g_spellVisualKitDB.GetRecord(LIGHTNING_KIT)); },
       [&] { EXPECT_EQ(JournalCount("SpellVisualsCreateHeldLightning"), 0u); }},
      {"a trail kit swings the trails with its colour, fade and duration",
       [&] {
         UNITHOOKS hooks       = UnitHooks();
         hooks.TrailStartSwing = [](void* trail, const NQuillan::CImVector& color, int32_t fade, uint32_t ms) {
           StandinsRecord("swing(%p, 0x%08X, %d, %u)", trail, color.Packed(), fade, ms);
         };
         UnitSetHooks(&hooks);
         // A made-up address that the recording hook only prints. It is set back to null after the
         // call, before anything else could take it for a real trail.
         m_unit->m_weaponTrails[1] = reinterpret_cast<void*>(0x10);
         m_unit->AddKitSpellEffect(0, g_spellVisualKitDB.GetRecord(SWING_KIT));
         m_unit->m_weaponTrails[1] = nullptr;
       },
       [&] {
         EXPECT_EQ(JournalCount("swing"), 1u) << "the one trail the unit has";
         EXPECT_EQ(JournalCount("swing(0x10, 0x80FF0000, -3, 250)"), 1u);
       }},
      {"clearing the precast visual that the cast timer holds stops it",
       [&] { m_unit->SetPrecastVisual(0); m_unit->StartCastTimer(44, 1000, 0); m_unit->SetPrecastVisual(0); },
       [&] { EXPECT_FALSE(m_unit->IsCasting()) << "the precast and its cast timer ended"; }},
      {"a cast that ended holds none",
       [&] { m_unit->StartCastTimer(45, 1000, 0); m_unit->StopCastTimer(45, 0); m_unit->SetPrecastVisual(0); },
       [&] { EXPECT_EQ(JournalCount("SpellVisualsStopPrecast"), 0u); }},
  };
  for (const auto& r : rows) {
    // The counts in a row cover that row alone. This is what lets the later lightning row expect 0
    // after an earlier one has recorded a call.
    s_journal.clear();
    r.act();
    SCOPED_TRACE(r.what);
    r.check();
  }
}

TEST_F(Unit_CAuraModelTest, ATwoTargetReleaseStartsTwoMissilesWithTheCastTime) {
  ASSERT_NE(CreateUnit(UNIT_B, 1), nullptr);
  // One missile at a unit, one at a point 20 units out; 10 units a second.
  UNITMISSILELAUNCH launches[2];
  for (UNITMISSILELAUNCH& l : launches) {
    l.caster = m_unit;
    l.spell  = 51;
    l.effect = HALO;
    l.speed  = 10.0f;
  }
  // The launches differ only in where they go: one follows a unit, the other has a fixed point and
  // no target.
  launches[0].target      = UNIT_B;
  launches[1].destination = NQuillan::C3Vector(20.0f, 0.0f, 0.0f);
  // Each missile's flight against the plain rule for its own distance and the elapsed time.
  auto flights = [](uint32_t elapsed) {
    std::vector<std::pair<uint32_t, uint32_t>> out;   // given, expected
    for (uint32_t i = 0; i < UnitEffectMissileCount(); ++i) {
      const MISSILENODE* missile = UnitEffectMissileAt(i);
      NQuillan::C3Vector start, destination;
      float              facing, pitch;
      // The distance is taken from the missile's own start and destination. The start need not be
      // the unit's position, so a figure worked out from the 20 units alone could be off.
      UnitEffectMissileAim(missile, &start, &destination, &facing, &pitch);
      NQuillan::C3Vector d = destination - start;
      float distance = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
      out.push_back({UnitEffectMissileFlightTime(missile), UnitEffectFlightTime(distance, 10.0f, elapsed)});
    }
    return out;
  };
  const SpellVisualRec* visual = g_spellVisualDB.GetRecord(7);
  // Torso idle: they leave at once.
  m_unit->SetPendingSpellRelease(launches, 2, visual, 0, 0);
  ASSERT_EQ(UnitEffectMissileCount(), 2u);
  for (auto [given, expected] : flights(0))
    EXPECT_EQ(given, expected);
  EXPECT_EQ(m_unit->PendingLaunchCount(), 0u);
  // The missiles are kept outside the unit, so they are removed between the cases to let each
  // count start from zero.
  UnitEffectsDestroyMissiles();

  struct {
    int32_t  startedAgo;   // ms since the cast began; negative: a start tick ahead of now
    // If the start lies ahead of the clock, now minus start would wrap to about 4294967246 ms for
    // 50 ms. The flight must then be reckoned with 0 elapsed.
    uint32_t elapsed;
  } const rows[] = {{300, 300}, {-50, 0}};
  for (const auto& r : rows) {
    m_unit->m_torsoState    = ANIM_STATE_SPELLCAST;
    // The negative value works through unsigned wrap-around: taking away (uint32_t)-50 is the same
    // as adding 50.
    m_unit->m_castStartTick = OsGetAsyncTimeMs() - (uint32_t)r.startedAgo;
    m_unit->SetPendingSpellRelease(launches, 2, visual, 0, 0);
    EXPECT_EQ(m_unit->PendingLaunchCount(), 2u) << "held for the release event";
    EXPECT_EQ(UnitEffectMissileCount(), 0u);
    // The event of the cast animation lets the launches go. Before it they wait on the unit and no
    // missile exists.
    m_unit->OnModelAnimEvent("$CST", NQuillan::C3Vector(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(UnitEffectMissileCount(), 2u) << r.startedAgo;
    for (auto [given, expected] : flights(r.elapsed))
      EXPECT_EQ(given, expected) << r.startedAgo;
    EXPECT_EQ(m_unit->PendingLaunchCount(), 0u);
    UnitEffectsDestroyMissiles();
  }
  // A base animation that ends the torso state lets the held missiles go, once; so does the
  // release that follows the effects' teardown, which finds none.
  m_unit->m_torsoState = ANIM_STATE_SPELLCAST;
  m_unit->SetPendingSpellRelease(launches, 2, visual, 0, 0);
  ASSERT_EQ(m_unit->PendingLaunchCount(), 2u);
  // The state is changed by hand, so nothing is released yet. The base animation started next has
  // to notice that the torso no longer holds the launches.
  m_unit->m_torsoState = ANIM_STATE_NONE;
  m_unit->SetBaseAnim(ANIM_STATE_RUN, UNITPLAY_RESTART);
  EXPECT_EQ(UnitEffectMissileCount(), 2u) << "the base start released them";
  EXPECT_EQ(m_unit->PendingLaunchCount(), 0u);
  m_unit->SetBaseAnim(ANIM_STATE_IDLE, UNITPLAY_RESTART);
  EXPECT_EQ(UnitEffectMissileCount(), 2u) << "nothing left to release";
  UnitEffectsDestroyMissiles();
  m_unit->m_torsoState = ANIM_STATE_SPELLCAST;
  m_unit->SetPendingSpellRelease(launches, 2, visual, 0, 0);
  // The teardown drops the launches without starting them, so the release that follows has nothing
  // to turn into missiles.
  m_unit->ReleaseSpellEffects();
  m_unit->m_torsoState = ANIM_STATE_NONE;
  m_unit->ReleasePendingSpell(nullptr);
  EXPECT_EQ(UnitEffectMissileCount(), 0u) << "the held launches went with the effects";
  EXPECT_EQ(m_unit->PendingLaunchCount(), 0u);
  // Leave-at-once does not wait for the event.
  m_unit->SetPendingSpellRelease(launches, 1, visual, 1, 1);
  EXPECT_EQ(UnitEffectMissileCount(), 1u);
  EXPECT_TRUE(m_unit->m_displayFlags & UNITDISP_THROWN_AWAY) << "a creature's ranged shot throws its weapon";
  UnitEffectsDestroyMissiles();
}

TEST_F(Unit_CAuraModelTest, AFacingChannelOfThePlayerTracksItsFirstTargetUntilItEnds) {
  CGUnit_C* player = CreatePlayer(PLAYER);
  ASSERT_NE(player, nullptr);
  // Two targets are given so that tracking the first can be told from tracking the last.
  const uint64_t targets[] = {UNIT_A, UNIT_B};
  struct {
    uint32_t spell;
    uint64_t tracked;
  } const rows[] = {{50, 0}, {0, 0}, {55, UNIT_A}, {0, 0}};
  for (const auto& r : rows) {
    // The targets must be known before the field changes, because the field update starts the
    // tracking and takes the first of them.
    player->SetChannelTargets(r.spell, targets, 2);
    SetFields(PLAYER, {{6 + UF_CHANNEL_SPELL, r.spell}});
    EXPECT_EQ(CGUnit_C::GetTrackedGUID(player), r.tracked) << r.spell;
    if (r.tracked)
      EXPECT_EQ(CGUnit_C::GetTrackingType(), TRACKTYPE_FACE_CHANNEL);
  }
  Destroy(PLAYER);
}

TEST_F(Unit_CAuraModelTest, TheChannelLineIsMadeForAKindTenKitAndGoesWithTheChannel) {
  RecordVisualObjects();
  CGUnit_C* bobber = CreateUnit(UNIT_B, 1);
  ASSERT_NE(bobber, nullptr);
  // The channel object is a 64-bit id in two fields, low half first. It arrives together with the
  // spell, so the line finds both ends when it is made.
  SetFields(UNIT_A, {{6 + UF_CHANNEL_OBJECT, (uint32_t)UNIT_B}, {6 + UF_CHANNEL_OBJECT + 1, (uint32_t)(UNIT_B >> 32)},
                     {6 + UF_CHANNEL_SPELL, 50}});
  // Whatever the field update recorded is dropped, so the count shows what UpdateChannelObject
  // does by itself.
  s_journal.clear();
  m_unit->UpdateChannelObject();
  EXPECT_EQ(JournalCount("FishingLineObjectCreate"), 1u);
  SetFields(UNIT_A, {{6 + UF_CHANNEL_SPELL, 0}});
  // The object field still names UNIT_B, so it is the missing channel spell that keeps a second
  // line from being made.
  m_unit->UpdateChannelObject();
  EXPECT_EQ(JournalCount("FishingLineObjectCreate"), 1u) << "no channel: none made";
}

}  // namespace
