// The game tooltip over a layout of four line pairs and a status bar, with real units: lines,
// layout, anchors, fading, the script methods, the unit texts and the health watcher, and the
// debug target lines (46 sent, 47 read).
#include "tests/Source/Object/PlayerFixture.h"
#include "Source/Ui/support/GameUiWorld.h"
#include "Source/Ui/support/ScriptEval.h"
#include "Source/Ui/support/TooltipFiles.h"

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleStatusBar.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameXML/FrameXML.h"
#include "FrameXML/FrameXML_Factory.h"
#include "Gxu/IGxuFont.h"
#include "Console/ConsoleVar.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Frame/CBackdropGenerator.h"
#include "Object/ObjectClient/CGCorpse_C.h"
#include "Magic/MagicClient/SpellHistory.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/SpellButtonHooks.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/CGQuestLog.h"
#include "Ui/CGTooltip.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/TradeWindowHooks.h"
#include "Object/QuestCache.h"
#include "Object/ObjectClient/CGBag.h"

#include "Base/Status.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// ---- in the shipped interface; first, since the unit fixtures leave their device's textures behind
class ShippedTooltipTest : public gameui_test::GameUiWorld {};

TEST_F(ShippedTooltipTest, TheInterfacesTooltipHasItsLinesMethodsAndClearEvent) {
  // Loading the interface creates the tooltip from its markup, so the pointer is looked up
  // afterwards.
  CGGameUI::Initialize();
  CGTooltip* tip = CGTooltip::GetTooltip();
  ASSERT_NE(tip, nullptr) << "the \"GameTooltip\" frame type makes the tooltip";
  EXPECT_EQ(tip->LineCapacity(), 10u);
  EXPECT_NE(tip->GetStatusBar(), nullptr);
  // Discards the events of loading, so CLEAR_TOOLTIP must come from the calls below.
  Events();
  EXPECT_EQ(Eval("GameTooltip:SetOwner(UIParent, 'ANCHOR_CURSOR')"), "");
  EXPECT_EQ(Eval("GameTooltip:SetText('hello')"), "");
  EXPECT_NE(Events().find("CLEAR_TOOLTIP();"), std::string::npos);
  EXPECT_EQ(Eval("GameTooltip:NumLines()"), "1");
  EXPECT_TRUE(tip->IsVisible());
  // Unloading takes the tooltip with it, so tip must not be used from here on.
  CGGameUI::UnloadInterface();
  EXPECT_EQ(CGTooltip::GetTooltip(), nullptr);
}

}  // namespace

using namespace unittest;
using NQuillan::CImVector;

namespace {

constexpr uint64_t CREATURE = 0xF130000000000501ull;
constexpr uint64_t OTHER    = 0xF130000000000502ull;

// Writes a small layout whose four line pairs, numbered from 1 in the markup, are the tooltip's
// whole capacity in these tests. The first left string is fixed to the tooltip's corner and the
// others hang below the one before; the right strings get no anchor here.
std::string TooltipXml() {
  std::string pairs;
  for (int i = 1; i <= 4; ++i) {
    std::string anchor = i == 1 ? "<Anchor point=\"TOPLEFT\"/>"
                                : "<Anchor point=\"TOPLEFT\" relativeTo=\"$parentTextLeft" + std::to_string(i - 1) +
                                      "\" relativePoint=\"BOTTOMLEFT\"/>";
    pairs += "<FontString name=\"$parentTextLeft" + std::to_string(i) +
             "\" font=\"Fonts\\FRIZQT__.TTF\" hidden=\"true\"><FontHeight><AbsValue val=\"12\"/></FontHeight><Anchors>" +
             anchor + "</Anchors></FontString>";
    pairs += "<FontString name=\"$parentTextRight" + std::to_string(i) +
             "\" font=\"Fonts\\FRIZQT__.TTF\" hidden=\"true\"><FontHeight><AbsValue val=\"12\"/></FontHeight></FontString>";
  }
  // UIParent comes first, since the frames after it name it as their parent.
  return "<Ui><Frame name=\"UIParent\" setAllPoints=\"true\"/>"
         "<Frame name=\"Owner\" parent=\"UIParent\"><Size><AbsDimension x=\"100\" y=\"100\"/></Size>"
         "<Anchors><Anchor point=\"CENTER\"/></Anchors></Frame>"
         "<GameTooltip name=\"GameTooltip\" parent=\"UIParent\" hidden=\"true\">"
         "<Size><AbsDimension x=\"100\" y=\"100\"/></Size>"
         "<Backdrop bgFile=\"Interface\\Test\\Bg\" edgeFile=\"Interface\\Test\\Edge\"/>"
         "<Layers><Layer level=\"ARTWORK\">" + pairs + "</Layer></Layers>"
         "<Frames><StatusBar name=\"$parentStatusBar\"/></Frames></GameTooltip></Ui>";
}

// A test usually calls Own(), fills the tooltip through one of its setters and reads the text back
// with Line() or Lines().
class TooltipTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    WriteFriendAndFoeTemplates();
    WriteTooltipFiles(m_dir, TooltipXml());
    // The files were written just now, so the folder is scanned again before the layout is loaded
    // from it.
    YFileRescanBaseDir();
    GxuFontInitialize();
    FrameScript_Initialize();
    FrameXML_RegisterDefaultFactories();
    // Must precede the load below: the factory ties the GameTooltip element to CGTooltip::Create,
    // without which the markup would not make the tooltip under test.
    FrameXML_RegisterFactory("GameTooltip", CGTooltip::Create);
    CGTooltip::RegisterScriptMethods();
    m_top = new CSimpleTop;
    CStatus status;
    ASSERT_EQ(FrameXML_LoadFile("Interface\\Test\\Tooltip.xml", &status), 1);
    // The templates are script globals from which the tooltip makes its texts. The second question
    // mark is escaped because two of them before a quote form a trigraph in older C++ and would
    // turn into another character.
    FrameScript_ExecuteString(
        "UNIT_LEVEL_TEMPLATE = 'Level %d'; UNIT_PLUS_LEVEL_TEMPLATE = 'Level %d Elite';"
        "UNIT_LEVEL_DEAD_TEMPLATE = 'Level %d (Dead)'; UNIT_LETHAL_LEVEL_TEMPLATE = 'Level ?\?';"
        "UNITNAME_TITLE_CHARM = '%s %d'; CORPSE_TOOLTIP = 'Corpse of %s';",   // a number where a name goes: shown unexpanded
        "test");
    m_tip = CGTooltip::GetTooltip();
    ASSERT_NE(m_tip, nullptr);
    m_owner = SimpleFrameRegistry_GetFrame("Owner", 0);
    // Both settings have to exist before a test changes them, because CVarSet() uses the looked-up
    // variable directly.
    CVarRegister("showGUIDs", nullptr, 0, "0", nullptr, 0, false, nullptr);
    CVarRegister("debugTargetInfo", nullptr, 0, "0", nullptr, 0, false, nullptr);
  }
  void TearDown() override {
    // The frames are deleted while the script system and the frame registry still exist.
    delete m_top;
    CGTooltip::UnregisterScriptMethods();
    FrameXML_UnregisterFactories();
    FrameScript_Destroy();
    SimpleFrameRegistry_Destroy();
    GxuFontShutdown();
    CVarDestroy();
    PlayerTest::TearDown();
  }

  // Gives an empty text for a missing string, a hidden one and one without text alike, so an empty
  // result does not tell which it was. Lines count from 0.
  std::string Line(uint32_t i, bool right = false) {
    CSimpleFontString* s = right ? m_tip->GetRightString(i) : m_tip->GetLeftString(i);
    return s && s->IsShown() && s->GetText() ? s->GetText() : "";
  }
  // Writes a line as its left text, then a bar and the right text if there is one, then a
  // semicolon: a plain line reads "only;" and a double one "L|R;".
  std::string Lines() {
    std::string out;
    for (uint32_t i = 0; i < m_tip->NumLines(); ++i)
      out += Line(i) + (Line(i, true).empty() ? "" : "|" + Line(i, true)) + ";";
    return out;
  }
  std::string Eval(const std::string& expression) { return ScriptEval(expression); }
  static void CVarSet(const char* name, const char* value) {
    CVarLookup(name)->Set(value, true, false, false);
  }
  // Setting the owner starts the tooltip afresh: earlier lines and the shown unit are gone, so a
  // test can build again from nothing.
  void Own() { m_tip->SetOwner(m_owner, TOOLTIP_ANCHOR_RIGHT, 0.0f); }
  // With emplace() an entry that is already there stays, so a faction or level passed in more wins
  // over the ones set here. Template 2 is hostile to the player's template 1.
  CGUnit_C* Foe(uint64_t guid, uint32_t level, Fields more = {}) {
    more.emplace(UNIT_FIELD_FACTIONTEMPLATE, 2);
    more.emplace(UNIT_FIELD_LEVEL, level);
    return CreateUnit(guid, 11, more);
  }

  // The fixture deletes m_top alone; m_tip and m_owner are looked up and not owned.
  CSimpleTop*   m_top   = nullptr;
  CGTooltip*    m_tip   = nullptr;
  CSimpleFrame* m_owner = nullptr;
};

// ---- lines, layout, showing ------------------------------------------------------------------------
TEST_F(TooltipTest, LinesBeyondTheLayoutsPairsAreDroppedAndEmptyLinesAreNotCounted) {
  ASSERT_EQ(m_tip->LineCapacity(), 4u);
  ASSERT_NE(m_tip->GetStatusBar(), nullptr);
  Own();
  m_tip->AddDoubleLine("", nullptr, CGTooltip::s_whiteColor, CGTooltip::s_whiteColor, 0);
  EXPECT_EQ(m_tip->NumLines(), 0u) << "both texts empty";
  // Six lines meet four pairs: e and f are lost without an error.
  for (const char* text : {"a", "b", "c", "d", "e", "f"})
    m_tip->AddLine(text, CGTooltip::s_whiteColor, 0);
  EXPECT_EQ(Lines(), "a;b;c;d;");
  m_tip->ShowBuilt();
  EXPECT_TRUE(m_tip->IsVisible());
  EXPECT_EQ(Eval("GameTooltip:NumLines()"), "4");
  m_tip->ClearLines();
  EXPECT_EQ(m_tip->NumLines(), 0u);
  EXPECT_EQ(Line(0), "") << "cleared lines are hidden";
  m_tip->ShowBuilt();
  EXPECT_FALSE(m_tip->IsVisible()) << "no line: the tooltip hides itself";
}

TEST_F(TooltipTest, LayoutWidthsWrapAndTheTopReanchor) {
  Own();
  m_tip->AddLine("Short", CGTooltip::s_whiteColor, 0);
  m_tip->ShowBuilt();
  float single = m_tip->GetWidth() - TOOLTIP_BORDER;
  float shortW = m_tip->GetLeftString(0)->GetStringWidth();
  ASSERT_GT(shortW, 0.0f) << "the font measures";
  EXPECT_NEAR(single, shortW, 1e-4);

  Own();
  m_tip->AddDoubleLine("Short", "Short", CGTooltip::s_whiteColor, CGTooltip::s_whiteColor, 1);
  m_tip->ShowBuilt();
  EXPECT_NEAR(m_tip->GetWidth() - TOOLTIP_BORDER, 2 * shortW + TOOLTIP_DOUBLE_LINE_GAP, 1e-4)
      << "a double line takes both texts and the gap; its right text turned wrapping off";

  Own();
  std::string longText;
  // Forty words are far wider than the limit. Rows break between words, so the widest may fall a
  // little short of the limit, and the check leaves a fifth for that.
  for (int i = 0; i < 40; ++i)
    longText += "word ";
  m_tip->AddLine(longText.c_str(), CGTooltip::s_whiteColor, 1);
  m_tip->ShowBuilt();
  float wrapped = m_tip->GetWidth() - TOOLTIP_BORDER;
  EXPECT_LE(wrapped, TOOLTIP_WRAP_WIDTH + 1e-4);
  EXPECT_GT(wrapped, TOOLTIP_WRAP_WIDTH * 0.8f);
  EXPECT_GT(m_tip->GetHeight(), 3 * m_tip->GetLeftString(0)->GetStringHeight() / 4 + TOOLTIP_BORDER);

  // An owner near the top: the tooltip hangs from the screen's top at its left edge.
  m_owner->ClearAllPoints(false);
  m_owner->SetPoint(FRAMEPOINT_TOPLEFT, SimpleFrameRegistry_GetFrame("UIParent", 0), FRAMEPOINT_TOPLEFT, 0.1f, 0.0f, true);
  // Settles the owner's new position first, since the tooltip takes its place from the owner's
  // rectangle.
  CLayoutFrame::ResizePendingAll();
  Own();
  m_tip->AddLine("Top", CGTooltip::s_whiteColor, 0);
  m_tip->ShowBuilt();
  EXPECT_NEAR(m_tip->GetTop(), TOOLTIP_TOP_LIMIT, 1e-4);
  EXPECT_NEAR(m_tip->GetLeft(), m_owner->GetRight(), 1e-4);
}

TEST_F(TooltipTest, AnchorNamesIgnoreCaseAndAnUnknownOneIsLeft) {
  struct {
    const char* script;
    int32_t     anchor;
  } const rows[] = {
      {"GameTooltip:SetOwner(Owner, 'anchor_right')", TOOLTIP_ANCHOR_RIGHT},
      {"GameTooltip:SetOwner(Owner, 'ANCHOR_RIGHT')", TOOLTIP_ANCHOR_RIGHT},
      {"GameTooltip:SetOwner(Owner, 'Anchor_Cursor')", TOOLTIP_ANCHOR_CURSOR},
      {"GameTooltip:SetOwner(Owner, 'ANCHOR_SIDEWAYS')", TOOLTIP_ANCHOR_LEFT},
      {"GameTooltip:SetOwner(Owner)", TOOLTIP_ANCHOR_LEFT},
  };
  for (const auto& row : rows) {
    // Sets the anchor to a value that no row expects, so a call that changed nothing would be
    // noticed.
    m_tip->SetOwner(m_owner, TOOLTIP_ANCHOR_NONE, 0.0f);
    EXPECT_EQ(Eval(row.script), "") << row.script;
    EXPECT_EQ(m_tip->GetAnchorType(), row.anchor) << row.script;
    EXPECT_EQ(Eval("GameTooltip:IsOwned(Owner)"), "1");
  }
  EXPECT_EQ(Eval("GameTooltip:IsOwned(UIParent)"), "nil");
  EXPECT_NE(Eval("GameTooltip:SetOwner()").find("Usage: SetOwner(owner [, anchor, offset])"), std::string::npos);
  // Called with a dot, the method gets no tooltip as its first argument, which is a different
  // error from a missing owner.
  EXPECT_NE(Eval("GameTooltip.NumLines()").find("Attempt to find 'this' in non-table object"), std::string::npos);
}

TEST_F(TooltipTest, AFadeIsFullForASecondAndGoneAfterTwoAndACursorTooltipHidesAtOnce) {
  Own();
  m_tip->AddLine("x", CGTooltip::s_whiteColor, 0);
  m_tip->ShowBuilt();
  m_tip->FadeOut();
  // The times add up: 0.9 s is within the full second, 1.5 s is half way through the fading one
  // (255 * 0.5 = 127.5, hence the tolerance of 1), and 2.1 s is past the end. Hiding puts alpha
  // back to 255, so the next tooltip starts opaque.
  m_tip->OnFrameUpdate(0.9f);
  EXPECT_EQ(m_tip->m_alpha, 255);
  m_tip->OnFrameUpdate(0.6f);
  EXPECT_NEAR(m_tip->m_alpha, 127, 1);
  EXPECT_TRUE(m_tip->IsVisible());
  m_tip->OnFrameUpdate(0.6f);
  EXPECT_FALSE(m_tip->IsVisible());
  EXPECT_EQ(m_tip->m_alpha, 255);

  m_tip->SetOwner(m_owner, TOOLTIP_ANCHOR_CURSOR, 0.0f);
  m_tip->AddLine("x", CGTooltip::s_whiteColor, 0);
  m_tip->ShowBuilt();
  ASSERT_TRUE(m_tip->IsVisible());
  m_tip->FadeOut();
  EXPECT_FALSE(m_tip->IsVisible());
}

TEST_F(TooltipTest, ScriptTextsColoursPaddingAndLinks) {
  EXPECT_EQ(Eval("GameTooltip:SetOwner(Owner, 'ANCHOR_RIGHT')"), "");
  // The first four numbers, 2, -1, 0.5 and 1, colour the left text: clamped to 1, 0, 0.5 and 1
  // they pack, alpha first, as FF FF 00 80. The remaining 0, 1, 0 colour the right text green, and
  // its alpha, which is not given, becomes 1.
  EXPECT_EQ(Eval("GameTooltip:AddLine('L', 'R', 2, -1, 0.5, 1, 0, 1, 0)"), "");
  CImVector left, right;
  m_tip->GetLeftString(0)->GetVertexColor(&left);
  m_tip->GetRightString(0)->GetVertexColor(&right);
  EXPECT_EQ(left.Packed(), 0xFFFF0080u) << "components clamped into 0..1, alpha 1 by default";
  EXPECT_EQ(right.Packed(), 0xFF00FF00u) << "the second colour group, alpha read";
  EXPECT_EQ(Eval("GameTooltip:AppendText(' more')"), "");
  EXPECT_EQ(Line(0), "L more");
  // SetText() starts over, so the right text and the appended part are gone as well.
  EXPECT_EQ(Eval("GameTooltip:SetText('only')"), "");
  EXPECT_EQ(Lines(), "only;");
  EXPECT_NE(Eval("GameTooltip:SetText()").find("Usage: SetText(\"text\" [, color])"), std::string::npos);
  EXPECT_NE(Eval("GameTooltip:AppendText()").find("Usage: AppendText(\"text\")"), std::string::npos);

  m_tip->SetPadding(0.0f);
  float before = m_tip->GetWidth();
  EXPECT_EQ(Eval("GameTooltip:SetPadding(64)"), "");
  // The new padding is read from the width after the layout is computed again. 64 script units are
  // 64 / 1024 * 0.8 = 0.05 in layout units.
  m_tip->UpdateLayout();
  EXPECT_NEAR(m_tip->GetWidth() - before, 64.0f / 1024.0f * 0.8f, 1e-4);

  // The rejected links cover another type, a missing number, zero, a number too large for 32 bits
  // and a text that is no number. The largest 32-bit value, 4294967295, is still accepted below.
  for (const char* bad : {"spell:5", "item:", "item:0", "item:99999999999999", "item:x"})
    EXPECT_NE(Eval(std::string("GameTooltip:SetHyperlink('") + bad + "')").find("Unknown link type"),
              std::string::npos) << bad;
  EXPECT_NE(Eval("GameTooltip:SetHyperlink()").find("Usage: SetHyperlink(link)"), std::string::npos);
  EXPECT_EQ(Eval("GameTooltip:SetHyperlink('item:4294967295')"), "");
}

TEST_F(TooltipTest, QualityCodesAndLockColours) {
  const char* const codes[] = {"|cff9d9d9d", "|cffffc600", "|cff1eff00", "|cff0070dd",
                               "|cffa335ee", "|cffff0000", "|cfff1e38a", "", ""};
  // 7 and 255 lie past the last coloured quality and must give an empty text, not a read beyond
  // the codes.
  const uint32_t qualities[] = {0, 1, 2, 3, 4, 5, 6, 7, 255};
  for (size_t i = 0; i < 9; ++i)
    EXPECT_STREQ(CGTooltip::ItemQualityColorCode(qualities[i]), codes[i]) << qualities[i];
  // The skills sit on both sides of each limit. For a lock that needs 100, the colour changes at
  // 100, 125, 150 and 200: red below 100, then orange, yellow and green, and grey from 200 on.
  struct {
    int32_t  skill;
    uint32_t color;
  } const locks[] = {{200, 0xFF808080u}, {199, 0xFF40BF40u}, {150, 0xFF40BF40u}, {149, 0xFFFFFF00u},
                     {125, 0xFFFFFF00u}, {124, 0xFFFF8040u}, {100, 0xFFFF8040u}, {99, 0xFFFF2020u}};
  for (const auto& l : locks)
    EXPECT_EQ(CGTooltip::LockDifficultyColor(l.skill, 100).Packed(), l.color) << l.skill;
  // The top four bits, 0xB, mark the GUID and the id fills the low end. A negative id is extended
  // by its sign to 64 bits, so its upper bits are ones already and the mark no longer shows.
  EXPECT_EQ(CGTooltip::SpellPseudoGUID(7), 0xB000000000000007ull);
  EXPECT_EQ(CGTooltip::SpellPseudoGUID(-7), 0xFFFFFFFFFFFFFFF9ull);
}

// ---- units ---------------------------------------------------------------------------------------------
TEST_F(TooltipTest, HostileUnitsFifteenLevelsAboveAreLethal) {
  Active({{UNIT_FIELD_LEVEL, 10}, {UNIT_FIELD_FACTIONTEMPLATE, 1}});
  // The player is level 10, so level 25 is exactly 15 above and loses its number, while 24 keeps
  // it. The dead unit is 20 above and still shows its level, so death is decided before the lethal
  // case.
  struct {
    uint32_t    level;
    uint32_t    flags;
    uint32_t    health;
    const char* line;
  } const rows[] = {
      {25, 0, 100, "Level ?\?"},
      {24, 0, 100, "Level 24"},
      {24, 0x40, 100, "Level 24 Elite"},
      {30, 0, 0, "Level 30 (Dead)"},
  };
  uint64_t guid = CREATURE;
  for (const auto& row : rows) {
    // A new GUID for each row makes a separate unit, so no row depends on how an earlier unit
    // would take new fields.
    Foe(guid, row.level, {{UNIT_FIELD_FLAGS, row.flags}, {UNIT_FIELD_HEALTH, row.health}});
    Own();
    m_tip->SetUnit(guid);
    // The level stands on the last line of these units, whatever comes above it.
    EXPECT_EQ(Line(m_tip->NumLines() - 1), row.line) << row.level;
    ++guid;
  }
}

TEST_F(TooltipTest, TheSameUnitIsNotRebuiltAndTheBarFollowsOnlyTheShownUnit) {
  Active({{UNIT_FIELD_LEVEL, 10}, {UNIT_FIELD_FACTIONTEMPLATE, 1}});
  Foe(CREATURE, 12);
  Foe(OTHER, 12);
  Own();
  m_tip->SetUnit(CREATURE);
  uint32_t lines = m_tip->NumLines();
  ASSERT_GT(lines, 0u);
  CSimpleStatusBar* bar = m_tip->GetStatusBar();
  EXPECT_EQ(bar->m_value, 100.0f);
  EXPECT_TRUE(bar->IsVisible());
  // This line is a marker: it survives as long as the tooltip is not rebuilt and is lost when it
  // is.
  m_tip->AddLine("extra", CGTooltip::s_whiteColor, 0);
  m_tip->SetUnit(CREATURE);
  EXPECT_EQ(m_tip->NumLines(), lines + 1) << "the same GUID again does nothing";
  // The refresh names the unit that changed, and the tooltip acts when that is the unit it shows.
  TooltipHooks().RefreshUnit(OTHER);
  EXPECT_EQ(m_tip->NumLines(), lines + 1) << "another unit's name changed";
  TooltipHooks().RefreshUnit(CREATURE);
  EXPECT_EQ(m_tip->NumLines(), lines) << "a name change of the shown unit rebuilds it";

  Set(CREATURE, {{UNIT_FIELD_HEALTH, 40}});
  EXPECT_EQ(bar->m_value, 40.0f) << "the watcher follows HEALTH";
  // The health watcher has to move with the shown unit. If it stayed on the old one, CREATURE's
  // change to 30 would overwrite the bar that now stands for OTHER.
  m_tip->SetUnit(OTHER);
  Set(CREATURE, {{UNIT_FIELD_HEALTH, 30}});
  EXPECT_EQ(bar->m_value, 100.0f) << "the old unit's watcher is gone";
  Set(OTHER, {{UNIT_FIELD_HEALTH, 70}});
  EXPECT_EQ(bar->m_value, 70.0f);
  m_tip->SetOwner(nullptr, TOOLTIP_ANCHOR_LEFT, 0.0f);
  Set(OTHER, {{UNIT_FIELD_HEALTH, 60}});
  EXPECT_EQ(bar->m_value, 70.0f) << "SetOwner dropped the unit";
  EXPECT_FALSE(bar->IsShown()) << "and hid the bar";
}

TEST_F(TooltipTest, ControllerLinesFollowTheCharmAndAMismatchedFormatShowsUnexpanded) {
  Active({{UNIT_FIELD_LEVEL, 10}, {UNIT_FIELD_FACTIONTEMPLATE, 1}});
  CacheName(PLAYER, "Me");
  // A GUID field takes two 32-bit words, low half first.
  CGUnit_C* unit = Foe(CREATURE, 12, {{UNIT_FIELD_CHARMEDBY, Lo(PLAYER)}, {UNIT_FIELD_CHARMEDBY + 1, Hi(PLAYER)}});
  char      text[64];
  CGTooltip::GetUnitOwnerText(unit, text, sizeof text);
  // Formatting a name through %d would read an argument of the wrong type, so the template itself
  // is copied out.
  EXPECT_STREQ(text, "%s %d");
  CGUnit_C* free = Foe(OTHER, 12);
  CGTooltip::GetUnitOwnerText(free, text, sizeof text);
  // The buffer still held the text from before, so an empty result shows that the function writes
  // to it even without a controller; the null unit below is treated the same way.
  EXPECT_STREQ(text, "");
  CGTooltip::GetUnitOwnerText(nullptr, text, sizeof text);
  EXPECT_STREQ(text, "");
}

TEST_F(TooltipTest, DebugTargetLinesAreAskedOnceAndReadOnlyForTheTarget) {
  Active({{UNIT_FIELD_LEVEL, 10}, {UNIT_FIELD_FACTIONTEMPLATE, 1}});
  Foe(CREATURE, 12);
  // Must be on before SetUnit(), which notes the debug target while it builds the unit.
  CVarSet("debugTargetInfo", "1");
  Own();
  s_sentMessages.clear();
  m_tip->SetUnit(CREATURE);
  EXPECT_EQ(m_tip->GetDebugTarget(), CREATURE);
  uint32_t lines = m_tip->NumLines();

  // Lays out a reply: the GUID in 8 bytes, the line count in 4, then the strings, each with its
  // closing zero, hence size() + 1.
  auto body = [](uint64_t guid, uint32_t count, std::initializer_list<std::string> strings) {
    std::vector<uint8_t> b = Bytes<uint64_t>({guid});
    std::vector<uint8_t> c = Bytes<uint32_t>({count});
    b.insert(b.end(), c.begin(), c.end());
    for (const std::string& s : strings)
      b.insert(b.end(), s.c_str(), s.c_str() + s.size() + 1);
    return b;
  };
  auto deliver = [](const std::vector<uint8_t>& b) {
    CDataStore msg;
    msg.PutData(b.data(), (uint32_t)b.size());
    msg.Finalize();
    return CGTooltip::OnDebugTargetInfo(nullptr, 47, 0, &msg);
  };
  // Hostile replies first: another GUID, a count past the lines, an unterminated string.
  EXPECT_EQ(deliver(body(OTHER, 1, {"x"})), 1);
  EXPECT_EQ(m_tip->NumLines(), lines);
  // The count promises one string, but 200 bytes follow without a closing zero, more than the 128
  // that are read for a line. The handler then returns 0, adds no line and gives up the pending
  // target.
  std::vector<uint8_t> unterminated = body(CREATURE, 1, {});
  unterminated.insert(unterminated.end(), 200, 'z');
  EXPECT_EQ(deliver(unterminated), 0);
  EXPECT_EQ(m_tip->NumLines(), lines) << "a string past 128 bytes is not read";
  EXPECT_EQ(m_tip->GetDebugTarget(), 0u);

  // The failed reply used up the request, so the target is set again by hand.
  m_tip->SetDebugTarget(CREATURE);
  // The count is the largest 32-bit number and five strings follow. The lines that the unit left
  // free are filled up to the capacity of 4, and the remaining strings are ignored.
  EXPECT_EQ(deliver(body(CREATURE, 0xFFFFFFFFu, {"a", "b", "c", "d", "e"})), 1);
  EXPECT_EQ(m_tip->NumLines(), 4u) << "the count is capped at the free lines";
  EXPECT_EQ(m_tip->GetDebugTarget(), 0u);
  EXPECT_EQ(deliver(body(CREATURE, 1, {"again"})), 1);
  EXPECT_EQ(m_tip->NumLines(), 4u) << "once only";
  EXPECT_EQ(deliver({1, 2, 3}), 0) << "a short message";
}

}  // namespace

namespace {

// ---- game objects ------------------------------------------------------------------------------
TEST_F(TooltipTest, AGameObjectSetsTheBackdropColourWhichOtherBuildersKeep) {
  constexpr uint64_t CHEST = 0xF110000000000900ull;
  Active({{UNIT_FIELD_LEVEL, 10}, {UNIT_FIELD_FACTIONTEMPLATE, 1}});
  GameObjectStats_C stats{};
  stats.m_type = 3;
  stats.m_names.Set(0, "Old Chest");
  // The stats are cached under entry 77 before the object exists, and the object names the same
  // entry below, so the tooltip has the name at once and need not wait for a reply.
  cachetest::GameObjects().Set(77, stats);
  ObjUpdateBuilder b;
  Fields f = ObjUpdateBuilder::CreateFields(CHEST, ID_GAMEOBJECT, {});
  f[OBJECT_FIELD_ENTRY] = 77;
  b.Create(CHEST, ID_GAMEOBJECT, f, 0);
  ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  ASSERT_NE(m_tip->GetBackdrop(), nullptr);
  Own();
  EXPECT_EQ(m_tip->SetGameObject(CHEST), 0);
  EXPECT_EQ(Lines(), "Old Chest;");
  EXPECT_EQ(m_tip->GetBackdrop()->GetVertexColor().Packed(), 0xFF002E5Au);
  Foe(CREATURE, 12);
  Own();
  m_tip->SetUnit(CREATURE);
  EXPECT_EQ(m_tip->GetBackdrop()->GetVertexColor().Packed(), 0xFF002E5Au) << "a unit build keeps it";
  EXPECT_EQ(m_tip->SetGameObject(CREATURE), 0) << "not a game object";
  // The cache outlives the test, so it is emptied for those that follow.
  cachetest::GameObjects().Reset();
}

// ---- corpses --------------------------------------------------------------------------------------
TEST_F(TooltipTest, ACorpseWaitsForItsOwnersNameAndTheReplyRebuildsIt) {
  constexpr uint64_t CORPSE = 0xF000000000000777ull, OWNER = 0x0000000000000042ull;
  Active({{UNIT_FIELD_LEVEL, 10}});
  ObjUpdateBuilder b;
  // The owner's GUID is what counts here, because the corpse's text is made from the owner's name.
  b.Create(CORPSE, ID_CORPSE,
           ObjUpdateBuilder::CreateFields(CORPSE, ID_CORPSE, {{CORPSE_FIELD_OWNER, Lo(OWNER)}, {CORPSE_FIELD_OWNER + 1, Hi(OWNER)}}),
           0);
  ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  Own();
  m_tip->AddLine("before", CGTooltip::s_whiteColor, 0);
  EXPECT_EQ(m_tip->SetCorpse(CORPSE), 0);
  EXPECT_EQ(Lines(), "before;") << "an unknown name leaves the tooltip as it was";
  // No setter is called at this point. The arriving name makes the tooltip carry out the waiting
  // corpse build, which replaces the line "before".
  CacheName(OWNER, "Ghost");
  EXPECT_EQ(Lines(), "Corpse of Ghost;");
  EXPECT_EQ(m_tip->SetCorpse(0x1234), 0) << "no such corpse";
  EXPECT_EQ(Lines(), "Corpse of Ghost;");
}

// ---- the player's items --------------------------------------------------------------------------
TEST_F(TooltipTest, InventoryAndBackpackSlotsNameThePlayersItems) {
  constexpr uint64_t HELM = ITEM_BASE + 1, PACKED = ITEM_BASE + 2;
  // The items go into list slots 0 and 23. The entries expected in this file are 100 plus the
  // slot, hence 100 for the helm and 123 for the packed item.
  ASSERT_EQ(Update(Dressed(PLAYER, {{0, HELM}, {23, PACKED}}, 39, 1, {{UNIT_FIELD_LEVEL, 10}})), 1);
  Own();
  objtest::s_journal.clear();
  // Script slots count from 1, so 1 reads list slot 0. The two results tell whether an item is
  // there and whether its cooldown runs.
  EXPECT_EQ(Eval("GameTooltip:SetInventoryItem('player', 1)"), "1,nil");
  EXPECT_EQ(m_tip->GetItemEntry(), 100u) << "the helm's entry was built";
  EXPECT_EQ(Eval("GameTooltip:SetInventoryItem('player', 2)"), "nil,nil") << "an empty slot";
  EXPECT_EQ(Eval("GameTooltip:SetBagItem(0, 1)"), "nil");
  EXPECT_EQ(m_tip->GetItemEntry(), 123u) << "backpack slot 1 is list slot 23";
  // 24 would be list slot 23, the first of the backpack, which this method refuses.
  for (const char* bad : {"GameTooltip:SetInventoryItem('player', 24)", "GameTooltip:SetInventoryItem('player', 0)",
                          "GameTooltip:SetInventoryItem('player', 70)", "GameTooltip:SetInventoryItem('player')"})
    EXPECT_NE(Eval(bad).find("Invalid inventory slot in SetInventoryItem"), std::string::npos) << bad;
  EXPECT_NE(Eval("GameTooltip:SetInventoryItem()").find("Usage: SetInventoryItem(unit, slot [, nameOnly])"),
            std::string::npos);
  EXPECT_NE(Eval("GameTooltip:SetBagItem(0)").find("Invalid bag slot in SetBagItem"), std::string::npos);
  EXPECT_NE(Eval("GameTooltip:SetLootItem()").find("Invalid loot slot in SetInventoryItem"), std::string::npos);
  EXPECT_NE(Eval("GameTooltip:SetQuestLogItem('reward')").find("Invalid quest item in SetQuestLogItem"),
            std::string::npos);
}


// Bags 1..10 are the container windows' bag positions, each read through its own slot list.
TEST_F(TooltipTest, BagPositionsShowTheItemsOfTheirOwnSlotLists) {
  constexpr uint64_t BAG = ITEM_BASE + 10, PACKED = ITEM_BASE + 11;
  ObjUpdateBuilder b;
  b.Create(PACKED, ID_ITEM,
           ObjUpdateBuilder::CreateFields(PACKED, ID_ITEM, {{OBJECT_FIELD_ENTRY, 555}, {ITEM_FIELD_OWNER, Lo(PLAYER)},
                                                            {ITEM_FIELD_OWNER + 1, Hi(PLAYER)}, {ITEM_FIELD_CONTAINED, Lo(BAG)},
                                                            {ITEM_FIELD_CONTAINED + 1, Hi(BAG)}}),
           0);
  // A slot takes two words, so SLOT_1 + 2 and + 3 hold the GUID of list slot 1, which scripts call
  // slot 2. Bag and item name each other: the item's CONTAINED field holds the bag's GUID.
  b.Create(BAG, ID_CONTAINER,
           ObjUpdateBuilder::CreateFields(BAG, ID_CONTAINER, {{OBJECT_FIELD_ENTRY, 300}, {CONTAINER_FIELD_NUM_SLOTS, 4},
                                                              {CONTAINER_FIELD_SLOT_1 + 2, Lo(PACKED)},
                                                              {CONTAINER_FIELD_SLOT_1 + 3, Hi(PACKED)}}),
           0);
  ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  // The bag lies in inventory slot 19, again with two words to a slot. UpdateBags() then makes it
  // bag position 1.
  Active({{UNIT_FIELD_LEVEL, 10}, {PLAYER_FIELD_INV_SLOT_1 + 19 * 2, Lo(BAG)}, {PLAYER_FIELD_INV_SLOT_1 + 19 * 2 + 1, Hi(BAG)}});
  CGContainerFrame::UpdateBags();
  ASSERT_EQ(CGContainerFrame::GetBagGUID(1), BAG);
  Own();
  EXPECT_EQ(Eval("GameTooltip:SetBagItem(1, 2)"), "nil");
  EXPECT_EQ(m_tip->GetItemEntry(), 555u) << "bag 1's slot 2 is its list slot 1";
  EXPECT_EQ(m_tip->GetItemGUID(), PACKED);
  struct { const char* call; } empty[] = {
      {"GameTooltip:SetBagItem(1, 1)"},    // an empty slot
      {"GameTooltip:SetBagItem(1, 5)"},    // past the bag's four slots
      {"GameTooltip:SetBagItem(1, 0)"},
      {"GameTooltip:SetBagItem(2, 2)"},    // no bag in position 2
      {"GameTooltip:SetBagItem(11, 2)"},
      {"GameTooltip:SetBagItem(-1, 2)"},
  };
  for (const auto& c : empty) {
    // Cleared by hand, so that the 555 of the earlier call is not taken for a result of this one.
    m_tip->m_itemEntry = 0;
    EXPECT_EQ(Eval(c.call), "nil") << c.call;
    EXPECT_EQ(m_tip->GetItemEntry(), 0u) << c.call;
  }
  // The bag positions are kept outside the fixture and are given up here, so the next test does
  // not find this test's bag.
  CGContainerFrame::OnLeaveWorld();
}

// The methods whose windows answer for themselves: their argument errors, and a window with
// nothing there leaves the tooltip as it was.
TEST_F(TooltipTest, WindowItemMethodsCheckTheirArgumentsAndShowNothingWhenTheWindowHasNothing) {
  Active({{UNIT_FIELD_LEVEL, 10}});
  Own();
  // The expected text is looked for inside the result and not compared whole. Numbers past a
  // limit, such as spell slot 1025 or trade slot 9, give the same error as a missing argument.
  struct { const char* call; const char* error; } bad[] = {
      {"GameTooltip:SetAction()", "Usage: SetAction(slot)"},
      {"GameTooltip:SetAction('x')", "Usage: SetAction(slot)"},
      {"GameTooltip:SetSpell(0, 'spell')", "Invalid spell slot in SetSpell"},
      {"GameTooltip:SetSpell(1025, 'spell')", "Invalid spell slot in SetSpell"},
      {"GameTooltip:SetSpell(1)", "Invalid spell slot in SetSpell"},
      {"GameTooltip:SetQuestItem('reward')", "Invalid quest item in SetQuestItem(\"type\", index)"},
      {"GameTooltip:SetQuestItem('reward', 7)", "Invalid quest item in SetQuestItem(\"type\", index)"},
      {"GameTooltip:SetTrainerService()", "Invalid trainer service in SetTrainerService(index)"},
      {"GameTooltip:SetTrainerService(0)", "Invalid trainer service in SetTrainerService(index)"},
      {"GameTooltip:SetMerchantItem('x')", "Invalid merchant slot in SetMerchantItem"},
      {"GameTooltip:SetTradePlayerItem(9)", "Invalid trade slot in SetTradePlayerItem"},
      {"GameTooltip:SetTradePlayerItem()", "Invalid trade slot in SetTradePlayerItem"},
      {"GameTooltip:SetTradeTargetItem(0)", "Invalid trade slot in SetTradeTargetItem"},
      {"GameTooltip.SetAction(1)", "Attempt to find 'this' in non-table object"},
  };
  for (const auto& c : bad)
    EXPECT_NE(Eval(c.call).find(c.error), std::string::npos) << c.call << " -> " << Eval(c.call);
  // A marker line, which must still be there after each of the calls that find nothing.
  m_tip->AddLine("before", CGTooltip::s_whiteColor, 0);
  struct { const char* call; const char* result; } nothing[] = {
      {"GameTooltip:SetSpell(1, 'PET')", "nil"},   // an empty book slot
      {"GameTooltip:SetQuestItem('choice', 1)", ""},
      {"GameTooltip:SetTrainerService(1)", ""},
      {"GameTooltip:SetMerchantItem(1)", ""},      // no vendor open
      {"GameTooltip:SetTradePlayerItem(1)", ""},
      {"GameTooltip:SetTradeTargetItem(8)", ""},
  };
  for (const auto& c : nothing) {
    EXPECT_EQ(Eval(c.call), c.result) << c.call;
    EXPECT_EQ(Lines(), "before;") << c.call;
  }
  EXPECT_EQ(Eval("GameTooltip:SetAction(5)"), "nil") << "an empty button";
  EXPECT_EQ(Lines(), "") << "an empty button clears the lines";
}

// An item's running cooldown reaches its line through the inventory and through an action button
// holding the item; a spell button shows the spell.
TEST_F(TooltipTest, ItemCooldownsReachTheInventoryAndActionButtonTooltips) {
  constexpr uint64_t HELM = ITEM_BASE + 1, PACKED = ITEM_BASE + 2;
  constexpr int32_t  MEND = 5;
  DbcWriter spells = Writer("Spell.dbc");
  spells.AddRow().Int("ID", MEND).String("Name", 0, "Mend");
  PutTable("Spell.dbc", &g_spellDB, spells);
  ItemStats_C helm = Record(1, 7), potion = Record(0, 8);
  // Both items carry the same spell, so a cooldown has to be told apart by the item's entry and
  // not by the spell alone.
  helm.m_spellId[0] = potion.m_spellId[0] = MEND;
  SetRecords({{0, helm}, {23, potion}});
  ASSERT_EQ(Update(Dressed(PLAYER, {{0, HELM}, {23, PACKED}}, 39, 1, {{UNIT_FIELD_LEVEL, 10}})), 1);
  FrameScript_SetGlobalString("ITEM_COOLDOWN_TIME", "Cooldown %d min");
  Own();

  EXPECT_EQ(Eval("GameTooltip:SetInventoryItem('player', 1)"), "1,nil") << "no cooldown runs";
  EXPECT_EQ(Lines().find("Cooldown"), std::string::npos) << Lines();
  // The cooldown is restored for entry 100, the helm. 90000 ms is a minute and a half and shows as
  // 2, so the half minute is not cut off.
  Spell_C_RestoreCooldown(MEND, 100, 0, 90000, 0, 0, 0);
  EXPECT_EQ(Eval("GameTooltip:SetInventoryItem('player', 1)"), "1,1");
  EXPECT_NE(Lines().find("Cooldown 2 min;"), std::string::npos) << Lines();

  // The action button reaches the player and the items through these hooks. The lambdas have no
  // captures and ask for the active player at each call. The first one names its return type
  // because a CGObject_C pointer is wanted, not the player's own type.
  SPELLBUTTONHOOKS hooks{};
  hooks.Player     = []() -> CGObject_C* { return CGPlayer_C::GetActivePtr(); };
  hooks.CountItems = [](uint32_t entry) { return CGPlayer_C::GetActivePtr()->GetInventory()->CountItems((int32_t)entry, 0); };
  hooks.ItemCooldown = [](uint32_t entry, int32_t* duration, uint32_t* start, int32_t* enable) {
    return Spell_C_GetItemCooldown((int32_t)entry, duration, start, enable);
  };
  SpellButtonSetHooks(&hooks);
  Set(PACKED, {{ITEM_FIELD_STACK_COUNT, 1}});
  // The sign tells what a button holds: -123 is item 123, and a positive value such as MEND is a
  // spell. The cast to uint32_t keeps the bits, and GetSlot() gives the negative number back.
  CGActionBarFrame::InitSlot(0, (uint32_t)-123);
  CGActionBarFrame::InitSlot(1, MEND);
  ASSERT_EQ(CGActionBarFrame::GetSlot(0), -123);
  // The helm's cooldown uses the same spell and still runs, yet the potion's button shows none.
  EXPECT_EQ(Eval("GameTooltip:SetAction(1)"), "nil") << "the potion's cooldown is not running";
  EXPECT_EQ(m_tip->GetItemEntry(), 123u);
  EXPECT_EQ(m_tip->GetItemGUID(), PACKED);
  // Now entry 123 gets a cooldown of its own, 150000 ms or two and a half minutes, which shows as
  // 3.
  Spell_C_RestoreCooldown(MEND, 123, 0, 150000, 0, 0, 0);
  EXPECT_EQ(Eval("GameTooltip:SetAction(1)"), "1");
  EXPECT_NE(Lines().find("Cooldown 3 min;"), std::string::npos) << Lines();
  Eval("GameTooltip:SetAction(2)");
  // With position 0, rfind() matches at the very start of the text alone, so this checks what the
  // first line begins with.
  EXPECT_EQ(Lines().rfind("Mend", 0), 0u) << Lines();
  EXPECT_EQ(Eval("GameTooltip:SetAction(121)"), "nil") << "past the bar: an empty button";
  EXPECT_EQ(Lines(), "");
  // The action buttons, the hooks and the spell history are not part of the fixture, so the test
  // clears them itself.
  CGActionBarFrame::ResetActions();
  SpellButtonSetHooks(nullptr);
  Spell_C_ClearHistory();
}

// A book slot's spell by list type (any case, unknown types the spell book), with its running
// cooldown's time left.
TEST_F(TooltipTest, SpellBookSlotsShowTheirSpellAndItsCooldownLeft) {
  constexpr int32_t MEND = 5, GROWL = 6;
  DbcWriter spells = Writer("Spell.dbc");
  spells.AddRow().Int("ID", MEND).Int("RecoveryTime", 120000).String("Name", 0, "Mend");
  spells.AddRow().Int("ID", GROWL).String("Name", 0, "Growl");
  PutTable("Spell.dbc", &g_spellDB, spells);
  FrameScript_SetGlobalString("ITEM_COOLDOWN_TIME", "Cooldown %d min");
  Active({{UNIT_FIELD_LEVEL, 10}});
  CGSpellBookFrame::Initialize();
  // SetSlot() counts from 0, so index 2 is slot 3 in the script calls.
  CGSpellBookFrame::SetSlot(2, MEND, SPELLBOOK_SPELL);
  CGSpellBookFrame::SetSlot(0, GROWL, SPELLBOOK_PET);
  Own();
  // An unknown type name falls back to the spell book, whereas leaving the type out is an error.
  struct { const char* call; const char* result; const char* first; } rows[] = {
      {"GameTooltip:SetSpell(3, 'spell')", "nil", "Mend"},
      {"GameTooltip:SetSpell(3, 'other')", "nil", "Mend"},
      {"GameTooltip:SetSpell(1, 'PET')", "nil", "Growl"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Eval(r.call), r.result) << r.call;
    EXPECT_EQ(Lines().rfind(r.first, 0), 0u) << r.call << ": " << Lines();
  }
  // The last row showed Growl, so that is what an untouched tooltip still holds.
  EXPECT_EQ(Eval("GameTooltip:SetSpell(3, 'ability')"), "nil") << "an empty ability slot";
  EXPECT_EQ(Lines().rfind("Growl", 0), 0u) << "an empty slot leaves the tooltip: " << Lines();
  // No item is given (0), so the cooldown belongs to the spell itself, and the 90000 ms left read
  // as 2 minutes.
  Spell_C_RestoreCooldown(MEND, 0, 0, 90000, 0, 0, 0);
  EXPECT_EQ(Eval("GameTooltip:SetSpell(3, 'spell')"), "1");
  EXPECT_NE(Lines().find("Cooldown 2 min"), std::string::npos) << Lines();
  Spell_C_ClearHistory();
  CGSpellBookFrame::Shutdown();
}

// A trainer service shows the recipe's item, the taught spell, or the service spell itself; a
// vendor's goods are shown only while its window is open and within its list.
TEST_F(TooltipTest, TrainerServicesAndVendorGoodsPickWhatTheyShow) {
  constexpr int32_t TEACH_RECIPE = 40, RECIPE = 41, TEACH_SPELL = 42, TAUGHT = 43, PLAIN = 44, TEACH_NOTHING = 45;
  DbcWriter spells = Writer("Spell.dbc");
  // Effects 36 and 57 teach the spell named by the trigger field at the same index. RECIPE keeps
  // its item at index 1 to match the teaching effect of TEACH_RECIPE, though its own effect 24 is
  // at index 0, so a lookup by the recipe's own index would miss 777.
  spells.AddRow().Int("ID", TEACH_RECIPE).Int("Effect", 0, 3).Int("Effect", 1, 36).Int("EffectTriggerSpell", 1, RECIPE);
  spells.AddRow().Int("ID", RECIPE).Int("Attributes", 0x20).Int("Effect", 0, 24).Int("EffectItemType", 1, 777)
      .String("Name", 0, "Brew");
  spells.AddRow().Int("ID", TEACH_SPELL).Int("Effect", 2, 57).Int("EffectTriggerSpell", 2, TAUGHT);
  spells.AddRow().Int("ID", TAUGHT).Int("Effect", 0, 24).String("Name", 0, "Taught");   // no recipe bit
  spells.AddRow().Int("ID", PLAIN).String("Name", 0, "Plain");
  spells.AddRow().Int("ID", TEACH_NOTHING).Int("Effect", 0, 36).Int("EffectTriggerSpell", 0, 999)
      .String("Name", 0, "Lesson");
  PutTable("Spell.dbc", &g_spellDB, spells);
  Active({{UNIT_FIELD_LEVEL, 10}});
  Own();
  m_tip->SetTrainerService(TEACH_RECIPE);
  EXPECT_EQ(m_tip->GetItemEntry(), 777u) << "the recipe's item, by the teaching effect's index";
  EXPECT_EQ(Lines(), "") << "the item waits for its record";
  struct { int32_t service; const char* first; } shown[] = {
      {TEACH_SPELL, "Taught"},
      {PLAIN, "Plain"},
      {TEACH_NOTHING, "Lesson"},   // the taught spell is missing
  };
  for (const auto& c : shown) {
    m_tip->SetTrainerService(c.service);
    EXPECT_EQ(Lines().rfind(c.first, 0), 0u) << c.service << ": " << Lines();
  }
  // Holds the text of the last service shown; the three calls that follow find nothing to show and
  // must not touch it.
  const std::string before = Lines();
  EXPECT_EQ(m_tip->SetTrainerService(12345), 0);   // an unknown service spell
  EXPECT_EQ(m_tip->SetTrainerService(-1), 0);      // a header row
  Eval("GameTooltip:SetTrainerService(6)");        // no trainer open
  EXPECT_EQ(Lines(), before);

  // The second value of a row is the item entry. Script index 2 is goods[1], so 802 is the entry
  // expected.
  const MERCHANTGOODS goods[] = {{0, 801, 0, -1, 10, 0, 1}, {1, 802, 0, 3, 20, 0, 5}};
  // Set to 0 so that an entry left from the services above is not taken for a vendor's item.
  m_tip->m_itemEntry = 0;
  Eval("GameTooltip:SetMerchantItem(2)");
  EXPECT_EQ(m_tip->GetItemEntry(), 0u) << "no vendor window open";
  CGMerchantFrame::Open(goods, 2, 0xF130000300000077ull);
  // 0 and 3 lie just outside the two goods on either side.
  for (const char* outside : {"GameTooltip:SetMerchantItem(0)", "GameTooltip:SetMerchantItem(3)"})
    Eval(outside);
  EXPECT_EQ(m_tip->GetItemEntry(), 0u);
  Eval("GameTooltip:SetMerchantItem(2)");
  EXPECT_EQ(m_tip->GetItemEntry(), 802u);
  CGMerchantFrame::Close();
}

// Trade slots: the player's item object in its trade slot, and the partner's item entry.
TEST_F(TooltipTest, TradeSlotsShowBothSides) {
  constexpr uint64_t PACKED = ITEM_BASE + 2, PARTNER = 0x0000000000000061ull;
  // Entries are 100 plus the key: 23 gives the player's 123 and 800 gives the partner's 900.
  SetRecords({{23, Record(13, 8)}, {800, Record(13, 9)}});
  ASSERT_EQ(Update(Dressed(PLAYER, {{23, PACKED}}, 39, 1, {{UNIT_FIELD_LEVEL, 10}})), 1);
  // These hooks answer for the trade session. The partner has an item in list slot 7 alone, which
  // is trade slot 8 for scripts; slots 0 to 7 return 1 and higher ones 0.
  TRADEWINDOWHOOKS hooks{};
  hooks.TradeSendSetItem = [](uint32_t, uint32_t, uint64_t, uint64_t) { return 1; };
  hooks.TradeMarkedSlot  = [](uint32_t) { return (int32_t)-1; };
  hooks.TradePartnerSlot = [](uint32_t slot, TRADEPARTNERSLOT* out) {
    *out = slot == 7 ? TRADEPARTNERSLOT{900, 9, 1, 0} : TRADEPARTNERSLOT{};
    return slot < 8 ? 1 : 0;
  };
  TradeWindowSetHooks(&hooks);
  CGTradeFrame::Open(PARTNER);
  // List slot 2 is trade slot 3 in the script call, and the final 23 is the item's place in the
  // inventory.
  CGTradeFrame::SetItem(2, 255, PACKED, PLAYER, 23);
  CGTradeFrame::Update();
  Own();
  Eval("GameTooltip:SetTradePlayerItem(3)");
  EXPECT_EQ(m_tip->GetItemEntry(), 123u);
  EXPECT_EQ(m_tip->GetItemGUID(), PACKED);
  Eval("GameTooltip:SetTradeTargetItem(8)");
  EXPECT_EQ(m_tip->GetItemEntry(), 900u);
  EXPECT_EQ(m_tip->GetItemGUID(), 0u) << "the partner's item is no object of ours";
  const std::string before = Lines();
  Eval("GameTooltip:SetTradePlayerItem(1)");   // empty slots change nothing
  Eval("GameTooltip:SetTradeTargetItem(1)");
  EXPECT_EQ(Lines(), before);
  EXPECT_EQ(m_tip->GetItemEntry(), 900u);
  // The window leaves first, while its hooks are still set.
  CGTradeFrame::OnLeaveWorld();
  TradeWindowSetHooks(nullptr);
}

// A unit shown before its name is known is filled again when the name arrives.
TEST_F(TooltipTest, AShownUnitIsRebuiltWhenItsNameArrives) {
  // This OTHER hides the creature of the same name declared above. It is a player, whose name
  // comes through the name cache and is not there yet.
  constexpr uint64_t OTHER = 0x0000000000000051ull;
  CGTooltip::InstallHooks();
  Active({{UNIT_FIELD_LEVEL, 10}});
  ObjUpdateBuilder b;
  b.Create(OTHER, ID_PLAYER,
           ObjUpdateBuilder::CreateFields(OTHER, ID_PLAYER, {{UNIT_FIELD_DISPLAYID, 1}, {UNIT_FIELD_HEALTH, 100},
                                                             {UNIT_FIELD_MAXHEALTH, 100}, {UNIT_FIELD_LEVEL, 12}}),
           0);
  ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  Own();
  m_tip->SetUnit(OTHER);
  EXPECT_EQ(Lines().find("Hero"), std::string::npos) << Lines();
  // Nothing else touches the tooltip between the two reads, so the new first line can come from
  // the name's arrival alone.
  CacheName(OTHER, "Hero");
  EXPECT_EQ(m_tip->GetUnitGUID(), OTHER);
  EXPECT_EQ(Lines().rfind("Hero;", 0), 0u) << "the name line leads: " << Lines();
}

// The quest log's item line reads the selected quest's reward and choice items.
TEST_F(TooltipTest, QuestLogItemsAreTheSelectedQuestsRewardsAndChoices) {
  ItemStats_C reward = Record(1, 1), choice = Record(1, 1);
  reward.m_names.Set(0, "Reward");
  choice.m_names.Set(0, "Choice");
  cachetest::Items().Set(700, reward);
  cachetest::Items().Set(701, choice);
  QuestCache quest;
  quest.m_head[0] = 55;
  snprintf(quest.m_title, sizeof quest.m_title, "Paid");
  // The first reward and the second choice are filled. The places differ on purpose of the check:
  // reading the wrong list or miscounting by one would give no item.
  quest.m_rewards[0] = {700, 1};
  quest.m_choices[1] = {701, 1};
  g_questCache.StoreRecord(quest, 55);
  // Quest id 55 in the first word of the player's log links the log to the cached record.
  ASSERT_EQ(Update(Dressed(PLAYER, {}, 39, 1, {{UNIT_FIELD_LEVEL, 10}, {PW + PF_QUEST_LOG_1_1, 55}})), 1);
  CGQuestLog::RegisterScriptFunctions();
  CGQuestLog::InstallHooks();
  CGQuestLog::Initialize();
  CGQuestLog::EnterWorld();
  Own();
  // With no quest selected the call raises no error and returns nothing.
  EXPECT_EQ(Eval("GameTooltip:SetQuestLogItem('reward', 1)"), "");
  EXPECT_EQ(m_tip->GetItemEntry(), 0u) << "no quest selected";
  // The quest is row 2 of the log's list, although it lies in the first log slot.
  Eval("SelectQuestLogEntry(2)");
  Eval("GameTooltip:SetQuestLogItem('reward', 1)");
  EXPECT_EQ(m_tip->GetItemEntry(), 700u);
  Eval("GameTooltip:SetQuestLogItem('choice', 2)");
  EXPECT_EQ(m_tip->GetItemEntry(), 701u);
  // Undoes by hand what this test set up beyond the fixture: the log's state, its script
  // functions, the hooks and the cached quest.
  CGQuestLog::LeaveWorld();
  CGQuestLog::UnregisterScriptFunctions();
  GameUISetModuleHooks(GAMEUIMODULE_QUESTLOG, nullptr);
  WorldFrameSetHooks(nullptr);
  g_questCache.Clear();
}

}  // namespace

