// The game's notices over the shipped interface and a fake world: zone texts, combat results by
// unit token, items received with their loot lines, follow, portraits and the party's watches.
#include "Source/Ui/support/GameUiWorld.h"

#include "DB/DBClient/DBCaches.h"
#include "Ui/CGPortraitButton.h"
#include "Ui/CGTooltip.h"
#include "Ui/PartyFrame.h"

#include <string>

using namespace gameui_test;

namespace {

// Calls the game's notification entry points directly and checks the script events, sent messages
// and state they leave behind. The fake objects and the hooks set in SetUp supply names, icons,
// colours and the player's pet, and the item cache supplies item records. A script handler appends
// each event with its arguments to one global string, which All reads and clears, while Events
// gives the shorter form. Both must be drained before a step whose events are to be compared on
// their own.
constexpr uint64_t PLAYER = 0x42;
constexpr uint64_t PET    = 0x50;
constexpr uint64_t OTHER  = 0x60;
constexpr uint64_t MEMBER = 0x70;

// The pet's guid as the UnitSummon hook reports it, and only for PLAYER. It sits outside the
// fixture because the hook captures nothing, and SetUp zeroes it so that one test's pet does not
// reach the next.
inline uint64_t s_summon = 0;

class GameNotificationsTest : public GameUiWorld {
protected:
  void SetUp() override {
    GameUiWorld::SetUp();
    s_summon = 0;
    AddPlayer(PLAYER).name = "Me";
    GAMEUIHOOKS hooks          = {};
    hooks.UnitSummon           = [](CGObject_C* o) { return Fake(o)->guid == PLAYER ? s_summon : 0; };
    hooks.ObjectName           = [](CGObject_C* o) { return Fake(o)->name.c_str(); };
    hooks.ItemInventoryIcon    = [](uint32_t display) { return display == 7 ? "INV_Sword" : "INV_Misc"; };
    hooks.ItemQualityColorCode = [](uint32_t quality) { return quality == 4 ? "|cffa335ee" : "|cff0070dd"; };
    // The hooks and the player object are in place before Initialize, so loading the interface
    // already runs against them.
    GameUISetHooks(&hooks);
    CGGameUI::Initialize();
    ASSERT_TRUE(CGGameUI::IsLoaded());
    // Every argument of each event, "NAME(a,b,...);".
    FrameScript_ExecuteString("H_onEvent = function() all = (all or '') .. event .. '(' .. (arg1 or 'nil') .. ',' "
                              ".. (arg2 or 'nil') .. ',' .. (arg3 or 'nil') .. ',' .. (arg4 or 'nil') .. ',' "
                              ".. (arg5 or 'nil') .. ');' end",
                              "test");
    // Loading the interface raises events of its own. Draining both records here lets a test
    // compare complete strings from its first call.
    Events();
    All();
  }
  void TearDown() override {
    g_itemStatsCache.Clear();
    GameUiWorld::TearDown();
  }
  // Reading clears the whole record even when a filter is given, so events that do not match are
  // lost. A test that needs two filters takes All() once and calls Filter on the copy.
  std::string All(const char* only = nullptr) {
    const char* text = nullptr;
    std::string all  = FrameScript_GetGlobalString("all", &text) && text ? text : "";
    FrameScript_ClearGlobal("all");
    return only ? Filter(all, only) : all;
  }
  // The events whose names contain only.
  static std::string Filter(const std::string& all, const char* only) {
    std::string kept;
    // An event ends at the first ");" and the search resumes two characters later. An argument
    // that contained ");" would be cut there.
    for (size_t at = 0, end; (end = all.find(");", at)) != std::string::npos; at = end + 2) {
      std::string one = all.substr(at, end + 2 - at);
      // Only the part before the bracket is matched, so a filter word inside an argument does not
      // select the event.
      if (one.substr(0, one.find('(')).find(only) != std::string::npos)
        kept += one;
    }
    return kept;
  }
  // Storing the record also finishes item pushes that were waiting for this id. The default
  // display 7 is the one the icon hook maps to INV_Sword.
  static void Record(int32_t id, int32_t quality, const char* name, int32_t display = 7) {
    ItemStats_C record = {};
    record.m_quality   = quality;
    record.m_displayId = display;
    record.m_names.Set(0, name);
    g_itemStatsCache.StoreRecord(record, id);
  }
};

TEST_F(GameNotificationsTest, ZoneTextsChangeIgnoringCaseAndEmptyTextsClear) {
  struct Row {
    const char* zone;
    const char* subzone;
    const char* minimap;
    const char* events;
  } rows[] = {
      // the first zone text of a world sets the world map to the player's zone first
      {"Tower", "Yard", "Yard", "WORLD_MAP_UPDATE();ZONE_CHANGED();MINIMAP_ZONE_CHANGED();"},
      {"TOWER", "yard", "YARD", ""},                                // case alone is no change
      {"Tower", "Cellar", "Cellar", "ZONE_CHANGED();MINIMAP_ZONE_CHANGED();"},
      {"Tower", nullptr, "Tower", "ZONE_CHANGED();MINIMAP_ZONE_CHANGED();"},   // the sub-zone emptied
      {"Tower", "", "Tower", ""},                                   // empty stays empty
  };
  // The rows build on each other, as an event is raised only when a text differs from the row
  // before. "Cellar" to null is a change and null to "" is not, because both count as empty.
  for (const Row& r : rows) {
    CGGameUI::SetZoneText(10, r.zone, r.subzone);
    CGGameUI::SetMinimapZoneText(r.minimap);
    EXPECT_EQ(Events(), r.events) << r.zone << "/" << (r.subzone ? r.subzone : "null");
  }
  EXPECT_STREQ(CGGameUI::GetZoneText(), "Tower");
  EXPECT_STREQ(CGGameUI::GetSubZoneText(), "");
  EXPECT_EQ(CGGameUI::GetAreaId(), 10u);
}

TEST_F(GameNotificationsTest, CombatResultsRaiseOncePerTokenWithTheirNames) {
  Add(PET).name = "Rex";
  // The pet is also made the target, so two unit tokens name the same object and an event about it
  // must be raised once for each.
  s_summon      = PET;
  CGGameUI::Target(PET);
  All();
  CGGameUI::OnUnitCombat(PLAYER, 1, 0x08, 12);
  // 0x10008 still contains the critical bit 0x08 of the call above, yet the event says ABSORB: the
  // higher bit takes precedence.
  CGGameUI::OnUnitCombat(PLAYER, 2, 0x10008, 5);
  CGGameUI::OnUnitCombat(PLAYER, 9, 0, 5);      // no name: nothing
  CGGameUI::OnUnitCombat(OTHER, 1, 0, 5);       // no token names it
  EXPECT_EQ(All("UNIT_COMBAT"), "UNIT_COMBAT(player,WOUND,CRITICAL,12,0);UNIT_COMBAT(player,DODGE,ABSORB,5,0);");

  CGGameUI::OnSpellMiss(PET, 2);
  CGGameUI::OnSpellMiss(PET, 10);
  EXPECT_EQ(All("UNIT_SPELLMISS"), "UNIT_SPELLMISS(pet,RESIST,nil,nil,nil);UNIT_SPELLMISS(target,RESIST,nil,nil,nil);");

  // A heal leaves the fifth argument nil, while damage from this entry point fills it with 0.
  CGGameUI::OnHeal(PLAYER, 30);
  CGGameUI::OnDamageLog(PLAYER, 7);
  EXPECT_EQ(All("UNIT_COMBAT"), "UNIT_COMBAT(player,HEAL,,30,nil);UNIT_COMBAT(player,WOUND,,7,0);");
}

TEST_F(GameNotificationsTest, SpellDamageLogOnlyForPlayerAndPetPeriodicOnlyWithTheSetting) {
  Add(PET).name = "Rex";
  s_summon      = PET;
  struct Row {
    uint64_t    victim;
    uint32_t    amount, school, flags, absorbed;
    const char* raised;
  } rows[] = {
      {PET, 20, 0, 0x02, 0, "UNIT_COMBAT(pet,HEAL,,20,nil);"},
      {PET, 20, 0, 0x102, 0, ""},                            // periodic heal, setting absent
      {PLAYER, 9, 2, 0x40, 0, "UNIT_COMBAT(player,WOUND,CRITICAL,9,2);"},
      {PLAYER, 9, 2, 0x40, 9, "UNIT_COMBAT(player,WOUND,ABSORB,9,2);"},
      {PLAYER, 9, 0xFFFFFFFF, 0, 0, ""},                     // no school
      {PLAYER, 9, 2, 0x200, 0, ""},
      {OTHER, 9, 2, 0, 0, ""},
  };
  // In the flags, 0x02 marks a heal, 0x100 a periodic effect and 0x40 a critical hit, so 0x102 is
  // a periodic heal. Absorbing the full 9 of 9 turns CRITICAL into ABSORB, and the school arrives
  // as the last argument.
  for (const Row& r : rows) {
    CGGameUI::OnSpellDamageLog(r.victim, r.amount, r.school, r.flags, r.absorbed);
    EXPECT_EQ(All("UNIT_COMBAT"), r.raised) << std::hex << r.flags;
  }
  // Registered only after the loop, because the periodic row there needs the setting to be absent.
  // The call below repeats that row's values and now raises the event.
  CVarRegister("CombatLogPeriodicSpells", nullptr, 0, "1", nullptr, 0, false, nullptr);
  CGGameUI::OnSpellDamageLog(PET, 20, 0, 0x102, 0);
  EXPECT_EQ(All("UNIT_COMBAT"), "UNIT_COMBAT(pet,HEAL,,20,nil);");
}

TEST_F(GameNotificationsTest, ItemPushesShowLootLinesColouredFromQualityThree) {
  Record(100, 2, "Bread");
  Record(101, 4, "Blade");
  Add(MEMBER).name = "Anna";
  CGGameUI::OnItemPushResult(255, 100, PLAYER, 0, 1);
  CGGameUI::OnItemPushResult(2, 101, PLAYER, 1, 1);
  CGGameUI::OnItemPushResult(0, 100, PLAYER, 0, 0);                   // not shown: the push alone
  CGGameUI::OnItemPushResult(0, 101, MEMBER, 0, 1);
  CGGameUI::OnItemPushResult(0, 101, MEMBER, 1, 1);                   // pushed to another: nothing
  CGGameUI::OnItemPushResult(0, 101, MEMBER, 0, 0);
  CGGameUI::OnItemPushResult(0, 101, OTHER, 0, 1);                    // not in view
  // The event's number is one above the bag passed in, with 255 reported as 0: bags 255, 2 and 0
  // give 0, 3 and 1. The fourth argument chooses "item" over "loot" in the text, and a fifth
  // argument of 0 leaves out the chat line but keeps the push.
  std::string all = All();
  EXPECT_EQ(Filter(all, "ITEM_PUSH"), "ITEM_PUSH(0,INV_Sword,nil,nil,nil);ITEM_PUSH(3,INV_Sword,nil,nil,nil);"
                              "ITEM_PUSH(1,INV_Sword,nil,nil,nil);");
  EXPECT_EQ(Filter(all, "CHAT_MSG_LOOT"), "CHAT_MSG_LOOT(You receive loot: |Hitem:100|h[Bread]|h.,,,,);"
                  "CHAT_MSG_LOOT(You receive item: |cffa335ee|Hitem:101|h[Blade]|h|r.,,,,);"
                  "CHAT_MSG_LOOT(Anna receives loot: |cffa335ee|Hitem:101|h[Blade]|h|r.,,,,);");
}

TEST_F(GameNotificationsTest, ItemPushWaitsForItsRecordAndIsDroppedWhenTheWorldIsLeft) {
  CGGameUI::OnItemPushResult(255, 300, PLAYER, 0, 1);
  EXPECT_EQ(All("ITEM_PUSH"), "");
  // The push above raised nothing while item 300 was unknown. Storing the record supplies the
  // name, and the loot line follows from inside this call.
  Record(300, 1, "Stone");
  EXPECT_EQ(All("CHAT_MSG_LOOT"), "CHAT_MSG_LOOT(You receive loot: |Hitem:300|h[Stone]|h.,,,,);");

  CGGameUI::OnItemPushResult(255, 301, PLAYER, 0, 1);
  // Leaving the world discards the waiting push, so the record that arrives next must print
  // nothing.
  CGGameUI::LeaveWorld();
  Record(301, 1, "Pebble");
  EXPECT_EQ(All("CHAT_MSG_LOOT"), "");
  CGGameUI::EnterWorld();
}

TEST_F(GameNotificationsTest, FollowPortraitsNamesAndPartyWatches) {
  Add(OTHER).name = "Bob";
  CGGameUI::OnAutoFollow(2, OTHER, 0);
  CGGameUI::OnAutoFollow(2, 0, OTHER);
  CGGameUI::OnAutoFollow(1, OTHER, 0);
  CGGameUI::OnAutoFollow(2, 0, 0x999);    // gone from view: an empty name
  EXPECT_EQ(Events(), "AUTOFOLLOW_BEGIN(Bob);AUTOFOLLOW_END(Bob);AUTOFOLLOW_END();");

  auto PopDirtyPortrait = [] {
    uint64_t guid = 0;
    return CGPortraitButton::TakeDirty(&guid) ? guid : 0;
  };
  // OTHER is marked twice but queued once, at its first position, giving OTHER, PLAYER, PET. Once
  // taken it may be queued again, and it then goes behind PET.
  for (uint64_t g : {OTHER, PLAYER, OTHER, PET})
    CGGameUI::MarkPortraitDirty(g);
  EXPECT_EQ(PopDirtyPortrait(), OTHER);
  CGGameUI::MarkPortraitDirty(OTHER);
  EXPECT_EQ(PopDirtyPortrait(), PLAYER);
  EXPECT_EQ(PopDirtyPortrait(), PET);
  EXPECT_EQ(PopDirtyPortrait(), OTHER);
  EXPECT_EQ(PopDirtyPortrait(), 0u);

  CGGameUI::Target(OTHER);
  Events();
  // Static because the hook below captures nothing and could not reach a local. It is cleared by
  // hand since it outlives one run of the test.
  static std::vector<uint64_t> s_refilled;
  s_refilled.clear();
  // The installed hooks are copied so they can be put back once the name updates have run.
  const TOOLTIPHOOKS saved = TooltipHooks();
  TOOLTIPHOOKS tooltip = {};
  tooltip.RefreshUnit  = [](uint64_t guid) { s_refilled.push_back(guid); };
  TooltipSetHooks(&tooltip);
  CGGameUI::UpdateUnitName(OTHER);
  CGGameUI::UpdateUnitName(MEMBER);       // no token: nothing raised
  TooltipSetHooks(nullptr);
  TooltipSetHooks(&saved);
  EXPECT_EQ(Events(), "UNIT_NAME_UPDATE(target);");
  EXPECT_EQ(s_refilled, (std::vector<uint64_t>{OTHER, MEMBER})) << "the tooltip is asked each time";

  FakeObject& member = Add(MEMBER);
  CGGameUI::AddPartyMember(0, MEMBER);
  CGPartyFrame::AddMember(MEMBER, 1);
  // The member was added by two routes but must be watched only once, so that the single release
  // in ClearParty brings the count back to 0.
  EXPECT_EQ(member.watches, 1);
  CGGameUI::ClearParty();
  EXPECT_EQ(member.watches, 0);
  EXPECT_EQ(CGGameUI::GetPartyMemberGUID(0), 0u);

  CGGameUI::OnGuildInviteRequest("Anna", "Wolves");
  // A null name arrives in the script as an empty string and not as nil.
  CGGameUI::OnResurrectRequest(nullptr);
  EXPECT_EQ(All("_REQUEST"), "GUILD_INVITE_REQUEST(Anna,Wolves,nil,nil,nil);RESURRECT_REQUEST(,nil,nil,nil,nil);");
}

TEST_F(GameNotificationsTest, ClosingLootOnTheTargetCorpseReleasesItThenClearsTheTarget) {
  constexpr uint64_t CORPSE = 0x80;
  constexpr uint64_t CHEST  = 0x81;
  Add(CORPSE).dead = 1;
  Add(CHEST, 0x03);   // an item
  CGGameUI::BeginLoot(CORPSE, 5, 1);
  EXPECT_EQ(CGGameUI::GetTargetGUID(), CORPSE) << "a looted unit becomes the target";
  // Drops what opening the loot sent, so the next check sees only the messages of closing it.
  Sent();
  EXPECT_EQ(CGGameUI::GetLootGUID(), CORPSE);
  CGGameUI::CloseLoot(1, 0);
  // The order matters: 338 for the release goes out first, then 304 with guid 0 as the target is
  // cleared.
  EXPECT_EQ(Sent(), "338,304(0),");
  EXPECT_EQ(CGGameUI::GetTargetGUID(), 0u);

  EXPECT_EQ(CGGameUI::GetLootGUID(), 0u);

  CGGameUI::BeginLoot(CHEST, 0, 1);
  Sent();
  CGGameUI::CloseLoot(1, 1);
  EXPECT_EQ(Sent(), "") << "an opened item stays open";
  EXPECT_EQ(CGGameUI::GetLootGUID(), CHEST);
  CGGameUI::CloseLoot(0, 0);
  EXPECT_EQ(Sent(), "") << "closed without the release";
  EXPECT_EQ(CGGameUI::GetLootGUID(), 0u);
  CGGameUI::CloseLoot(1, 0);
  EXPECT_EQ(Sent(), "") << "nothing looted";
}

}  // namespace
