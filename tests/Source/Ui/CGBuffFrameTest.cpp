// The player's buffs inside the shipped interface: the list keeps its order as auras move, come
// and go; duplicate spells and hidden spells; the filter words; expiry times; the script
// functions with their errors; the aura field watch from entering to leaving the world; and the
// time of one rebuild over a full list.
#include "Source/Ui/support/SpellButtonWorld.h"

#include "Ui/CGBuffFrame.h"

#include <chrono>

using namespace spellbutton_test;

namespace {

constexpr uint32_t UW_AURA = 50, UW_AURAFLAGS = 106;
constexpr int32_t  MIGHT = 10, SHIELD = 11, CURSE = 12, POISON = 13, AURA = 14, HIDDEN = 15, HIDDEN2 = 16,
                   TIMED = 17, NORECORD = 999;

class BuffFrameTest : public SpellButtonWorld {
protected:
  void SetUp() override {
    SpellButtonWorld::SetUp();
    Spells({{MIGHT, [](DbcRow& r) { r.String("Name", 0, "Might"); }},
            {SHIELD, nullptr},
            {CURSE, nullptr},
            {POISON, nullptr},
            {AURA, nullptr},
            {HIDDEN, [](DbcRow& r) { r.Int("Attributes", 0x80); }},
            {HIDDEN2, [](DbcRow& r) { r.Int("AttributesEx", 0x10000000); }},
            {TIMED, [](DbcRow& r) { r.Int("DurationIndex", 5).String("Name", 0, "Haste"); }}});
    Table(g_spellDurationDB, "SpellDuration.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 5).Int("Duration", 30000); });
    Enter();    // The shipped scripts' errors fail the test.
    FrameScript_RegisterFunction("_ERRORMESSAGE", [](lua_State* L) {
      ADD_FAILURE() << "script error: " << (lua_tostring(L, 1) ? lua_tostring(L, 1) : "?");
      return 0;
    });
  }

  // Puts spell into aura slot with its 4 flag bits (0x2: shown, 0x1: cancelable).
  void Aura(uint32_t slot, uint32_t spell, uint32_t flags = 0x2) {
    s_player.words[UW_AURA + slot] = spell;
    uint32_t& word = s_player.words[UW_AURAFLAGS + slot / 8];
    word           = (word & ~(0xFu << (slot % 8 * 4))) | flags << (slot % 8 * 4);
  }
  void Clear(uint32_t slot) { Aura(slot, 0, 0); }

  // The list as "slot:spell" pairs up to the first empty entry.
  std::string List() {
    std::string out;
    for (int32_t i = 0; i < (int32_t)BUFF_ENTRIES && CGBuffFrame::GetEntry(i).auraSlot >= 0; ++i)
      out += std::to_string(CGBuffFrame::GetEntry(i).auraSlot) + ":" + std::to_string(CGBuffFrame::GetEntry(i).spellId) + " ";
    return out;
  }
  // Runs the watch the interface installed, as the object manager does on a field change.
  const Mirror* AuraWatch() {
    for (const Mirror& m : s_world.mirrors)
      if (m.count == BUFF_FIELD_BYTES)
        return &m;
    return nullptr;
  }
  void FieldsChanged() {
    const Mirror* m = AuraWatch();
    ASSERT_NE(m, nullptr);
    m->proc(m->offset, m->count, m->guid, nullptr, 0);
  }
};

TEST_F(BuffFrameTest, EnteringWatchesTheAuraFieldsAndLeavingStops) {
  const Mirror* watch = AuraWatch();
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(watch->offset, 24u + 200u);   // the unit block's base in the fake world
  EXPECT_EQ(watch->guid, PLAYER);
  Aura(3, MIGHT);
  FieldsChanged();
  EXPECT_EQ(List(), "3:10 ");
  EXPECT_EQ(GameEvents(), "PLAYER_AURAS_CHANGED();");
  CGBuffFrame::OnLeaveWorld();
  EXPECT_EQ(AuraWatch(), nullptr);
}

TEST_F(BuffFrameTest, EntriesKeepTheirPlaceAsAurasMoveComeAndGo) {
  Aura(5, MIGHT);
  Aura(9, SHIELD);
  FieldsChanged();
  EXPECT_EQ(List(), "5:10 9:11 ");
  Aura(1, CURSE);   // a lower slot is still appended
  FieldsChanged();
  EXPECT_EQ(List(), "5:10 9:11 1:12 ");
  Clear(5);         // moves to another slot: keeps its place
  Aura(20, MIGHT);
  FieldsChanged();
  EXPECT_EQ(List(), "20:10 9:11 1:12 ");
  Clear(9);         // gone: the later ones close up
  FieldsChanged();
  EXPECT_EQ(List(), "20:10 1:12 ");
  Aura(7, CURSE, 0x1);   // a slot that does not show: the entry goes
  Clear(1);
  FieldsChanged();
  EXPECT_EQ(List(), "20:10 ");
}

TEST_F(BuffFrameTest, OneEntryPerSpellAndHiddenSpellsLeftOut) {
  Aura(0, MIGHT);
  Aura(4, MIGHT);
  Aura(6, HIDDEN);
  Aura(7, HIDDEN2);
  Aura(8, NORECORD);   // a spell without a record shows
  Aura(10, TIMED);
  FieldsChanged();
  EXPECT_EQ(List(), "0:10 8:999 10:17 ");
  EXPECT_EQ(Eval("GetPlayerBuff(0)"), "0,1");   // without a duration it lasts until cancelled
  EXPECT_EQ(Eval("GetPlayerBuff(2)"), "2,0");
  EXPECT_EQ(Eval("GetPlayerBuff(3)"), "-1,0");
}

TEST_F(BuffFrameTest, FilterWordsPickClassesAndCancelability) {
  Aura(0, MIGHT, 0x3);      // helpful, cancelable
  Aura(32, CURSE, 0x2);     // harmful
  Aura(33, POISON, 0x3);    // harmful, cancelable
  Aura(40, AURA, 0x8);      // passive (shown by bit 3)
  FieldsChanged();
  ASSERT_EQ(List(), "0:10 32:12 33:13 40:14 ");
  struct ROW {
    const char* call;
    const char* result;
  } rows[] = {
      {"GetPlayerBuff(0, \"HARMFUL|CANCELABLE\")", "2,1"},
      {"GetPlayerBuff(0, \"CANCELABLE\")", "-1,0"},   // no class named: nothing passes
      {"GetPlayerBuff(0, \"harmful\")", "1,1"},
      {"GetPlayerBuff(1, \"HARMFUL\")", "2,1"},
      {"GetPlayerBuff(2, \"HARMFUL\")", "-1,0"},
      {"GetPlayerBuff(0, \"HELPFUL NOT_CANCELABLE\")", "-1,0"},
      {"GetPlayerBuff(0, \"HARMFUL | NOT_CANCELABLE\")", "1,1"},
      {"GetPlayerBuff(0, \"PASSIVE|BOGUS\")", "3,1"},
      {"GetPlayerBuff(3)", "3,1"},
      {"GetPlayerBuff(-1)", "-1,0"},
      {"GetPlayerBuff()", "error: [string \"test\"]:1: Usage: GetPlayerBuff(index [, \"filter\"])"},
  };
  for (const ROW& r : rows)
    EXPECT_EQ(Eval(r.call), r.result) << r.call;
}

TEST_F(BuffFrameTest, TimeLeftTextureAndCancel) {
  Aura(2, MIGHT);
  FieldsChanged();
  CGBuffFrame::SetExpiry(2, 5000);
  CGBuffFrame::SetExpiry(56, 5000);   // past the slots: ignored
  s_now += 1500;
  EXPECT_EQ(Eval("GetPlayerBuffTimeLeft(0)"), "3.5");
  s_now += 4000;
  EXPECT_EQ(Eval("GetPlayerBuffTimeLeft(0)"), "0");
  EXPECT_EQ(Eval("GetPlayerBuffTimeLeft(1)"), "0");
  EXPECT_EQ(Eval("GetPlayerBuffTimeLeft(99)"), "0");
  EXPECT_EQ(Eval("GetPlayerBuffTexture(0)"), "Interface\\Icons\\Spell_Fire");
  EXPECT_EQ(Eval("GetPlayerBuffTexture(1)"), "nil");
  EXPECT_EQ(Eval("GetPlayerBuffTexture(-3)"), "nil");
  Calls();
  Eval("CancelPlayerBuff(0)");
  Eval("CancelPlayerBuff(1)");
  Eval("CancelPlayerBuff(-1)");
  EXPECT_EQ(Calls(), "cancelaura 10;");
  EXPECT_EQ(Eval("CancelPlayerBuff('x')"), "error: [string \"test\"]:1: Usage: CancelPlayerBuff(buffIndex)");
  EXPECT_EQ(Eval("GetPlayerBuffTexture()"), "error: [string \"test\"]:1: Usage: GetPlayerBuffTexture(buffIndex)");
  EXPECT_EQ(Eval("GetPlayerBuffTimeLeft()"), "error: [string \"test\"]:1: Usage: GetPlayerBuffTimeLeft(buffIndex)");
}

TEST_F(BuffFrameTest, ShippedBuffRowShowsTheAuras) {
  Aura(0, MIGHT);
  Aura(33, CURSE);
  FieldsChanged();
  EXPECT_EQ(Eval("BuffButton0:IsShown(), BuffButton1:IsShown(), BuffButton16:IsShown()"), "1,nil,1");
  EXPECT_EQ(Eval("BuffButton16.buffIndex"), "1");
}

TEST_F(BuffFrameTest, TooltipShowsTheBuffAndItsTimeLeft) {
  Aura(0, MIGHT);
  Aura(2, TIMED);
  FieldsChanged();
  Eval("GameTooltip:SetOwner(UIParent)");
  struct ROW {
    int32_t     buff;
    uint32_t    ms;
    const char* name;
    const char* line;   // the tooltip's last line
  } rows[] = {
      {1, 125000, "Haste", "3 min remaining"},   // minutes rounded up
      {1, 60000, "Haste", "1 min remaining"},
      {1, 59999, "Haste", "59 sec remaining"},
      {1, 0, "Haste", "0 sec remaining"},
      {0, 9000, "Might", "Might"},               // lasts until cancelled: no time line
  };
  for (const ROW& r : rows) {
    CGBuffFrame::SetExpiry((uint32_t)CGBuffFrame::GetEntry(r.buff).auraSlot, r.ms);
    Eval("GameTooltip:ClearLines()");
    EXPECT_EQ(Eval("GameTooltip:SetPlayerBuff(" + std::to_string(r.buff) + ")"), "") << r.ms;
    std::string lines = Eval("GameTooltip:NumLines()");
    EXPECT_EQ(Eval("GameTooltipTextLeft1:GetText()"), r.name) << r.ms;
    EXPECT_EQ(Eval("GameTooltipTextLeft" + lines + ":GetText()"), r.line) << r.ms;
  }
  EXPECT_EQ(Eval("GameTooltip:SetPlayerBuff()"), "error: [string \"test\"]:1: Usage: SetPlayerBuff(buffIndex)");
  Eval("GameTooltip:ClearLines()");
  EXPECT_EQ(Eval("GameTooltip:SetPlayerBuff(5), GameTooltip:SetPlayerBuff(99), GameTooltip:NumLines()"), "nil,nil,0");
}

TEST_F(BuffFrameTest, NoPlayerNoRebuild) {
  Aura(0, MIGHT);
  s_world.player = 0;
  CGBuffFrame::Update();
  EXPECT_EQ(List(), "");
  EXPECT_EQ(GameEvents(), "");
}

// The closing note's figure: one rebuild over 56 shown auras that stay.
TEST_F(BuffFrameTest, FullListRebuildTime) {
  Spells({});
  for (uint32_t slot = 0; slot < BUFF_ENTRIES; ++slot)
    Aura(slot, 100 + slot);
  CGBuffFrame::Update();
  ASSERT_EQ(CGBuffFrame::GetEntry(55).auraSlot, 55);
  constexpr int RUNS  = 2000;
  auto          timed = [] {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < RUNS; ++i)
      CGBuffFrame::Update();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / RUNS;
  };
  double withRow = timed();              // the shipped buff row redraws on each event
  CGScriptEvents::SetActive(false);      // the rebuild alone
  double alone = timed();
  CGScriptEvents::SetActive(true);
  EXPECT_EQ(CGBuffFrame::GetEntry(0).spellId, 100u);
  printf("CGBuffFrame::Update with 56 auras: %.2f us alone, %.2f us with the buff row's handler\n", alone, withRow);
  RecordProperty("update_us", std::to_string(alone));
}

}  // namespace
