// The spell tooltip's lines that read the active player: the required form against the player's
// form, the required equipment against what the player wears, and a passive skill's chance.
#include "tests/Source/Object/PlayerFixture.h"
#include "Source/Ui/support/TooltipFiles.h"

#include "Base/Status.h"
#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameXML/FrameXML.h"
#include "FrameXML/FrameXML_Factory.h"
#include "Gxu/IGxuFont.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Magic/MagicClient/SpellTable.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Ui/CGTooltip.h"

#include <filesystem>
#include <fstream>
#include <string>

using namespace unittest;

namespace {

constexpr uint64_t SWORD       = 0x4000000000000077ull;
// Update fields are numbered in one run, object fields first, then unit fields, then the player's
// own, so an offset inside the player's part needs both earlier counts added.
constexpr uint32_t DODGE_WORD  = CGObjectData_Fields + CGUnitData_Fields + PF_DODGE_PERCENTAGE;
enum : int32_t { BEAR_ROAR = 300, SLASH, EVASION, SCORCH, FIRE_BLAST, SECRET };

std::string TooltipXml() {
  std::string pairs;
  // Six rows of a left and a right string, all created hidden. With $parent replaced by the
  // frame's name they become GameTooltipTextLeft1 to GameTooltipTextRight6.
  for (int i = 1; i <= 6; ++i)
    for (const char* side : {"Left", "Right"})
      pairs += std::string("<FontString name=\"$parentText") + side + std::to_string(i) +
               "\" font=\"Fonts\\FRIZQT__.TTF\" hidden=\"true\"><FontHeight><AbsValue val=\"12\"/></FontHeight>"
               "</FontString>";
  return "<Ui><Frame name=\"UIParent\" setAllPoints=\"true\"/>"
         "<GameTooltip name=\"GameTooltip\" parent=\"UIParent\" hidden=\"true\">"
         "<Layers><Layer level=\"ARTWORK\">" + pairs + "</Layer></Layers></GameTooltip></Ui>";
}

// Gives the tests a bare tooltip over hand-written tables, so that a test needs no more than a
// player with the right fields and a SetSpell call to compare whole lines.
class TooltipSpellPlayerTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    WriteTooltipFiles(m_dir, TooltipXml());
    DbcWriter spells = Writer("Spell.dbc");
    // Form n is bit n - 1 of the mask: 0x4 is form 3 and 0x10 is form 5, the two rows of
    // SpellShapeshiftForm.dbc below. An EquippedItemClass of -1 asks for no equipment.
    spells.AddRow().Int("ID", BEAR_ROAR).String("Name", 0, "Roar").Int("ShapeshiftMask", 0x4 | 0x10)
        .Int("EquippedItemClass", -1).Int("Effect", 0, 3);
    // Here the bit number is the subclass itself: 0x80 is bit 7, Swords, and 0x100 is bit 8,
    // Maces.
    spells.AddRow().Int("ID", SLASH).String("Name", 0, "Slash").Int("EquippedItemClass", 2)
        .Int("EquippedItemSubClassMask", 0x80 | 0x100).Int("Effect", 0, 3);
    // Attribute 0x40 makes the spell passive, and effect 20 leads to the dodge text.
    spells.AddRow().Int("ID", EVASION).String("Name", 0, "Evasion").Int("Attributes", 0x40)
        .Int("EquippedItemClass", -1).Int("Effect", 0, 20);
    spells.AddRow().Int("ID", SCORCH).String("Name", 0, "Scorch").Int("ManaCost", 20).Int("EquippedItemClass", -1)
        .Int("Effect", 0, 3);
    spells.AddRow().Int("ID", FIRE_BLAST).String("Name", 0, "Fire Blast").Int("EquippedItemClass", -1).Int("Effect", 0, 3);
    spells.AddRow().Int("ID", SECRET).String("Name", 0, "Secret").Int("EquippedItemClass", -1).Int("Effect", 0, 3);
    PutTable("Spell.dbc", &g_spellDB, spells);
    // Race 1, class 2 knows Scorch and Fire Blast on the line "Fire" and Secret on a hidden line.
    DbcWriter races = Writer("ChrRaces.dbc");
    races.AddRow().Int("ID", 1);
    PutTable("ChrRaces.dbc", &g_chrRacesDB, races);
    DbcWriter classes = Writer("ChrClasses.dbc");
    classes.AddRow().Int("ID", 2);
    PutTable("ChrClasses.dbc", &g_chrClassesDB, classes);
    DbcWriter pairs = Writer("CharBaseInfo.dbc");
    // Must agree with the race and class bytes that the skill line test gives its player.
    pairs.AddRow().Byte("RaceID", 0, 1).Byte("ClassID", 0, 2);
    PutTable("CharBaseInfo.dbc", &g_charBaseInfoDB, pairs);
    DbcWriter lines = Writer("SkillLine.dbc");
    lines.AddRow().Int("ID", 8).String("Name", 0, "Fire");
    lines.AddRow().Int("ID", 9).Int("Column6", 4).String("Name", 0, "Hidden");
    PutTable("SkillLine.dbc", &g_skillLineDB, lines);
    DbcWriter abilities = Writer("SkillLineAbility.dbc");
    abilities.AddRow().Int("ID", 1).Int("SkillLine", 8).Int("Spell", SCORCH);
    abilities.AddRow().Int("ID", 2).Int("SkillLine", 8).Int("Spell", FIRE_BLAST);
    abilities.AddRow().Int("ID", 3).Int("SkillLine", 9).Int("Spell", SECRET);
    PutTable("SkillLineAbility.dbc", &g_skillLineAbilityDB, abilities);
    SpellTableInitialize();
    DbcWriter forms = Writer("SpellShapeshiftForm.dbc");
    forms.AddRow().Int("ID", 3).String("Name", 0, "Bear");
    forms.AddRow().Int("ID", 5).String("Name", 0, "Dire Bear");
    PutTable("SpellShapeshiftForm.dbc", &g_spellShapeshiftFormDB, forms);
    DbcWriter subclasses = Writer("ItemSubClass.dbc");
    subclasses.AddRow().Int("classID", 2).Int("subClassID", 7).String("displayName", 0, "Swords");
    subclasses.AddRow().Int("classID", 2).Int("subClassID", 8).String("displayName", 0, "Maces");
    PutTable("ItemSubClass.dbc", &g_itemSubClassDB, subclasses);
    YFileRescanBaseDir();
    GxuFontInitialize();
    FrameScript_Initialize();
    FrameXML_RegisterDefaultFactories();
    // The GameTooltip tag has to be known before the XML is loaded, because the tooltip object is
    // made by this factory during the load.
    FrameXML_RegisterFactory("GameTooltip", CGTooltip::Create);
    m_top = new CSimpleTop;
    CStatus status;
    // A failed ASSERT leaves SetUp at once; GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_EQ(FrameXML_LoadFile("Interface\\Test\\Tooltip.xml", &status), 1);
    // The two texts for a required form differ in one character, a space against a colon, so the
    // expected lines also prove which of them was picked.
    FrameScript_ExecuteString(
        "SPELL_REQUIRED_FORM = 'Requires %s'; SPELL_REQUIRED_FORM_NOSPACE = 'Requires:%s';"
        "SPELL_EQUIPPED_ITEM = 'Needs %s'; SPELL_CAST_TIME_INSTANT = 'Instant';"
        "CHANCE_TO_DODGE = '%.2f%% chance to dodge'; SPELL_SKILL_LINE = 'Skill: %s'; MANA_COST = '%d Mana'",
        "test");
    m_tip = CGTooltip::GetTooltip();
    ASSERT_NE(m_tip, nullptr);
    // No test sets an owner itself; they all rely on this one.
    m_tip->SetOwner(SimpleFrameRegistry_GetFrame("UIParent", 0), TOOLTIP_ANCHOR_RIGHT, 0.0f);
  }
  // The frames' top goes while the script engine, the frame registry and the fonts are still up,
  // and the base fixture, set up first, is taken down last.
  void TearDown() override {
    SpellTableShutdown();
    delete m_top;
    FrameXML_UnregisterFactories();
    FrameScript_Destroy();
    SimpleFrameRegistry_Destroy();
    GxuFontShutdown();
    PlayerTest::TearDown();
  }

  // The lines as "left|right;".
  std::string Lines() {
    std::string out;
    // Rows past NumLines are not read, so text left in them by an earlier spell cannot reach the
    // result. Every row ends in ";", even one with an empty left side.
    for (uint32_t i = 0; i < m_tip->NumLines(); ++i) {
      CSimpleFontString* l = m_tip->GetLeftString(i);
      CSimpleFontString* r = m_tip->GetRightString(i);
      out += std::string(l && l->GetText() ? l->GetText() : "");
      // The right strings start hidden, so one counts only when it is shown and has text.
      if (r && r->IsShown() && r->GetText() && r->GetText()[0])
        out += std::string("|") + r->GetText();
      out += ";";
    }
    return out;
  }
  // Rows count from 0, and the row must exist, as its string is used without a null check. The
  // packed value reads alpha, red, green, blue from the top byte down: 0xFFFF2020 is opaque red.
  uint32_t Color(uint32_t line) {
    NQuillan::CImVector c;
    m_tip->GetLeftString(line)->GetVertexColor(&c);
    return c.Packed();
  }

  // Owned here: made in SetUp, deleted in TearDown. The tooltip below is just a pointer to the one
  // the XML load created.
  CSimpleTop* m_top = nullptr;
  CGTooltip*  m_tip = nullptr;
};

}  // namespace

TEST_F(TooltipSpellPlayerTest, TheRequiredFormAgainstThePlayersForm) {
  // The form is the third byte of the field, so 3u << 16 is form 3. Its mask bit is 1 << 2 = 0x4,
  // which the spell's 0x14 contains.
  CGPlayer_C* player = Active({{UNIT_FIELD_BYTES_1, 3u << 16}});
  ASSERT_NE(player, nullptr);
  m_tip->SetSpell(BEAR_ROAR, 0, 0, 0);
  EXPECT_EQ(Lines(), "Roar;Instant;Requires Bear, Dire Bear;");
  EXPECT_EQ(Color(2), 0xFFFFFFFFu) << "in form 3: allowed, white";
  // The second argument 1 asks for the action button text, which drops the cast line as well.
  m_tip->SetSpell(BEAR_ROAR, 1, 0, 0);
  EXPECT_EQ(Lines(), "Roar;") << "an action button says nothing of an allowed form";
  // Changes the same player in place to form 0, which has no bit in any mask.
  Set(PLAYER, {{UNIT_FIELD_BYTES_1, 0}});
  m_tip->SetSpell(BEAR_ROAR, 1, 0, 0);
  EXPECT_EQ(Lines(), "Roar;Requires:Bear, Dire Bear;");
  EXPECT_EQ(Color(1), 0xFFFF2020u) << "no form: red";
}

TEST_F(TooltipSpellPlayerTest, TheRequiredEquipmentAgainstWhatThePlayerWears) {
  ItemStats_C sword = Record(13, 1);
  // Subclass 7 gives bit 0x80 of the spell's 0x180. One match is enough: no mace is worn, and the
  // line is still white.
  sword.m_subClass  = 7;
  SetRecords({{15, sword}});
  ASSERT_EQ(Update(Dressed(PLAYER, {{15, SWORD}}, 39, 1)), 1) << ClntObjMgrLastUpdateError();
  m_tip->SetSpell(SLASH, 0, 0, 0);
  EXPECT_EQ(Lines(), "Slash;Instant;Needs Swords, Maces;");
  EXPECT_EQ(Color(2), 0xFFFFFFFFu) << "a sword is worn";
  m_tip->SetSpell(SLASH, 1, 0, 0);
  EXPECT_EQ(Lines(), "Slash;");
}

TEST_F(TooltipSpellPlayerTest, APassiveSkillShowsThePlayersChance) {
  // The field holds a float as its raw 32 bits, hence Bits. The format's %.2f makes 12.50 of 12.5.
  ASSERT_NE(Active({{DODGE_WORD, Bits(12.5f)}}), nullptr);
  EXPECT_EQ(m_tip->SetSpell(EVASION, 0, 0, 0), 1) << "the chance changes with time";
  EXPECT_EQ(Lines(), "Evasion;12.50% chance to dodge;") << "passive: no cast line";
}

TEST_F(TooltipSpellPlayerTest, TheSkillLineUnlessHiddenOrTheNamesPrefix) {
  // Race is the low byte and class the next one: 1 | 2 << 8 = 0x0201, race 1 and class 2. Without
  // them the player would not match the skill tables.
  ASSERT_NE(Active({{UNIT_FIELD_BYTES_0, 1u | 2u << 8}}), nullptr);
  m_tip->SetSpell(SCORCH, 0, 0, 0);
  EXPECT_EQ(Lines(), "Scorch;Skill: Fire|20 Mana;Instant;");
  // With the skill name left out and no mana cost to show, the whole row disappears instead of
  // staying blank.
  m_tip->SetSpell(FIRE_BLAST, 0, 0, 0);
  EXPECT_EQ(Lines(), "Fire Blast;Instant;") << "the name starts with the line's";
  m_tip->SetSpell(SECRET, 0, 0, 0);
  EXPECT_EQ(Lines(), "Secret;Instant;") << "a line of kind 4 is not named";
}
