// Players: the life cycle through update messages, the inventory's edges, equipment changes and
// the display bracket, the field watchers, the console commands against the messages they send,
// the fallbacks for bad server data, the game master's watch and far sight.
#include "PlayerFixture.h"
#include "SpellHooksDouble.h"

#include "../ConsoleCapture.h"
#include "Source/DB/CacheAnswers.h"

#include "Common/ClientTables.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Console/ConsoleCommand.h"
#include "Object/ItemStats.h"
#include "Object/QuestCache.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/PlayerGM_C.h"
#include "Object/ObjectClient/UnitCombatLog.h"
#include "Object/ObjectClient/UnitHooks.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "tests/Source/Ui/PartyTestSlots.h"
#include "Source/WorldFrameScope.h"
#include "Ui/CGWorldFrame.h"

#include <cstring>

using namespace unittest;

namespace {

// Fixture of the player tests: on top of the base fixture it loads small race, item display, skill
// and faction tables. The expected ids, names and warnings in the tests below come from these
// rows, so a changed row usually means a changed expectation.
class Player_CTest : public PlayerTest {
protected:
  void SetUp() override {
    // The base goes first, so the rows written afterwards are the ones in place when a test body
    // starts.
    PlayerTest::SetUp();
    WritePlayerTables();
  }

  void WritePlayerTables() {
    DbcWriter races = Writer("ChrRaces.dbc");
    // Race 1 is the good one: display 1 for the male, 6 for the female. Race 2 carries the faults
    // that BadDataWarnsAndKeepsThePlayer looks for: a female display, 77, that has no record, and
    // a negative mount scale, which must read back as 1.
    races.AddRow().Int("ID", 1).Int("MaleDisplayID", 1).Int("FemaleDisplayID", 6).Float("MountScale", 1.25f);
    races.AddRow().Int("ID", 2).Int("MaleDisplayID", 8).Int("FemaleDisplayID", 77).Float("MountScale", -1.0f);
    PutTable("ChrRaces.dbc", &g_chrRacesDB, races);
    DbcWriter items = Writer("ItemDisplayInfo.dbc");
    // Display ids 10 to 29 exist. Display 10 is the helmet: its vis id 1 points at the
    // HelmetGeosetVisData row that the helmet test writes. Display 28 is the one with a flag set,
    // and the first test wears it in slot 18.
    for (int32_t id = 10; id < 30; ++id)
      items.AddRow().Int("ID", id).Int("Flags", id == 28 ? 1 : 0).Int("HelmetGeosetVisID", id == 10 ? 1 : 0);
    PutTable("ItemDisplayInfo.dbc", &g_itemDisplayInfoDB, items);
    DbcWriter skills = Writer("SkillLine.dbc");
    skills.AddRow().Int("ID", 5).String("Name", 0, "Swords");
    // Column5 is what sets this row apart from skill 5: with 4 there, a rise of the skill is
    // logged on the console but shows no game error.
    skills.AddRow().Int("ID", 6).Int("Column5", 4).String("Name", 0, "Hidden");
    PutTable("SkillLine.dbc", &g_skillLineDB, skills);
    DbcWriter factions = Writer("Faction.dbc");
    // Stormwind also begins with "sto", but its reputationIndex is -1. The command "setfaction 100
    // sto" must pass over it and find faction 9, Stonemasons.
    factions.AddRow().Int("ID", 3).Int("reputationIndex", -1).String("Name", 0, "Stormwind");
    factions.AddRow().Int("ID", 7).Int("reputationIndex", 2).String("Name", 0, "Ironforge");
    factions.AddRow().Int("ID", 9).Int("reputationIndex", 3).String("Name", 0, "Stonemasons");
    PutTable("Faction.dbc", &g_factionDB, factions);
  }
};

// ---- the life cycle ----------------------------------------------------------------------------------------
TEST_F(Player_CTest, AnActivePlayerWearsItsItemsGetsBothWatcherSetsAndItsTimerFiresOnce) {
  // The key is the equipment slot and the second number of a Record is the display id: slot 4 with
  // display 11 is what m_components[4] must show further down.
  SetRecords({{0, Record(1, 10)}, {4, Record(5, 11)}, {15, Record(13, 12)}, {16, Record(14, 13)},
              {17, Record(15, 14)}, {18, Record(19, 28)}, {19, Record(18, 20)}});
  // The item in slot n has the GUID ITEM_BASE + n, here and in the other tests, so an item can be
  // found again from its slot alone.
  std::map<uint32_t, uint64_t> slots;
  for (uint32_t slot : {0u, 4u, 15u, 16u, 17u, 18u, 19u})
    slots[slot] = ITEM_BASE + slot;
  // Cleared just before the create message, so the counts below cover this one update: seven items
  // put on together, yet a single signal 183.
  s_journal.clear();
  // 39 is the slot count sent and the 1 after it makes this the client's own player; tests pass 0
  // there for another player. The top byte of UNIT_FIELD_BYTES_1 is the sheath state, here 2.
  ASSERT_EQ(Update(Dressed(PLAYER, slots, 39, 1, {{UNIT_FIELD_BYTES_1, 2u << 24}})), 1) << ClntObjMgrLastUpdateError();
  CGPlayer_C* player = Player(PLAYER);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetTypeMask(), 0x19u);
  EXPECT_EQ(CGPlayer_C::GetActive(), PLAYER);
  EXPECT_EQ(CGPlayer_C::GetRealActivePlayer(), PLAYER);
  EXPECT_EQ(CGPlayer_C::ActiveWatchersOwner(), PLAYER);
  EXPECT_EQ(CombatLogOwner(), PLAYER) << "the combat log's owner";
  EXPECT_TRUE(player->m_sheatheReasons & (1u << 5)) << "ranged drawn in sheath state 2";
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(183, player)"), 1u) << "one recompose for the whole outfit";
  EXPECT_EQ(JournalCount("CGGameUI::EnterWorld"), 1u);
  EXPECT_EQ(player->m_components[4].displayId, 11u) << "the chest's pieces";
  EXPECT_EQ(player->m_components[0].displayId, 0u) << "the head is no component slot";
  EXPECT_EQ(player->GetChestItemFields(), ClntObjMgrGetObjectPtr(ITEM_BASE + 4)->GetFieldBlock());

  // The watchers answer: the GM bit is per player, the money is the active player's.
  // The name's text is rebuilt through the name module's hook.
  ConsoleCapture console;
  // Static because the hook is a plain function pointer, so its lambda can capture nothing. It is
  // zeroed by hand since a static keeps its count if the test runs again in the same process.
  static int s_nameTexts;
  s_nameTexts = 0;
  // The whole hook table is swapped for an empty one with a single entry, and the saved copy goes
  // back after the flag checks.
  UNITHOOKS saved = g_unitHooks, hooks = {};
  hooks.NameUpdateText = [](void*) { ++s_nameTexts; };
  UnitSetHooks(&hooks);
  int nameToken = 0;
  // Any non-null address will do as a handle, since the hook ignores its argument. It must be null
  // again before the saved hooks return and before the local variable ends.
  player->m_nameHandle = &nameToken;
  s_journal.clear();
  Set(PLAYER, {{PW + PF_BYTES_2, PLAYER_FLAG_GM}});
  EXPECT_EQ(console.Count("Showing GM label to users"), 1u);
  EXPECT_EQ(s_nameTexts, 1) << "the name shows the label";
  s_journal.clear();
  // The GM bit stays set while the AFK bit joins it, so the word changes but the watched bit does
  // not. A watcher that compared whole words would rebuild the name a second time.
  Set(PLAYER, {{PW + PF_BYTES_2, PLAYER_FLAG_GM | PLAYER_FLAG_AFK}});
  EXPECT_EQ(s_nameTexts, 1) << "another bit";
  player->m_nameHandle = nullptr;
  g_unitHooks = saved;
  s_journal.clear();
  Set(PLAYER, {{UNIT_FIELD_COINAGE, 5}});
  EXPECT_EQ(JournalCount("CGGameUI::UpdateTrainerServices"), 1u);

  // The timer is due at 500 ms: nothing at 499, both hooks at 499 + 1. s_hooks was not cleared
  // before, so the empty check also shows that creation and the field updates called none of them.
  AdvanceTimers(499);
  EXPECT_TRUE(s_hooks.empty());
  AdvanceTimers(1);
  EXPECT_EQ(s_hooks, (std::vector<std::string>{"LoggedIn(1)", "LoadingScreenDisable"}));
  AdvanceTimers(1000);
  EXPECT_EQ(s_hooks.size(), 2u) << "once";

  // The active player outlives a destroy message; the manager's own destroy ends it.
  ClntObjMgrDestroyObject(PLAYER);
  EXPECT_EQ(CGPlayer_C::ActiveWatchersOwner(), 0u);
  EXPECT_EQ(PlayerPostInitTimer(), 0u);
  // The items are objects of their own and stay in the manager when their wearer goes, so the test
  // removes them one by one.
  for (uint32_t slot : {0u, 4u, 15u, 16u, 17u, 18u, 19u})
    Destroy(ITEM_BASE + slot);
}

// The same 500 ms timer on two other paths: with a cinematic waiting it starts that instead of
// hiding the loading screen, and a shutdown before it is due must cancel it for good.
TEST_F(Player_CTest, ThePostInitTimerStartsAPendingCinematicAndNeverRunsAfterAWorldExit) {
  // Set before the player exists, because the timer armed at creation looks for it when it fires.
  PlayerSetPendingCinematic(41);
  Active();
  s_journal.clear();
  AdvanceTimers(500);
  EXPECT_EQ(JournalCount("CGGameUI::StartCinematic(41)"), 1u);
  EXPECT_EQ(s_hooks, (std::vector<std::string>{"LoggedIn(1)"})) << "no loading screen hidden";
  ClntObjMgrDestroyObject(PLAYER);

  Active();
  ASSERT_NE(PlayerPostInitTimer(), 0u);
  // 300 of the 500 ms pass, then the shutdown. The 500 ms that follow reach 800 in all, well past
  // the moment the timer was due, so a timer left alive would show in s_hooks.
  AdvanceTimers(300);
  PlayerShutdown();
  EXPECT_EQ(PlayerPostInitTimer(), 0u);
  s_hooks.clear();
  AdvanceTimers(500);
  EXPECT_TRUE(s_hooks.empty()) << "killed with the world";
  // Puts back what PlayerShutdown took away, such as the console commands, before the player is
  // destroyed.
  PlayerInitialize();
  Destroy(PLAYER);
}

// ---- the inventory -------------------------------------------------------------------------------------------
TEST_F(Player_CTest, InventoryEdges) {
  struct Case {
    const char*                  name;
    // The slot count as the server sends it; expectCount is what the bag makes of it, at most 69.
    uint32_t                     count;
    std::map<uint32_t, uint64_t> slots;
    // False means the item object is never created: the slot fields then name a GUID that the
    // object manager cannot find.
    bool                         records;
    uint32_t                     expectCount;
    size_t                       ranged;    // 1: the ranged item draws it (sheathe reason 5 in sheath state 2)
    size_t                       missing;   // PLAYERITEMMISSING warnings
  };
  // Slots run from 0, so a count of 16 ends at slot 15 and the item in slot 17 is ignored although
  // its fields are sent. A count of 70 becomes 69, slot 17 is in range and the ranged item is
  // drawn. A zero GUID is an empty slot and gives no warning, unlike a GUID without an object.
  const Case cases[] = {
      {"count 16 keeps the ranged slot out", 16, {{17, ITEM_BASE + 17}}, true, 16, 0, 0},
      {"count 0", 0, {{0, ITEM_BASE}}, true, 0, 0, 0},
      {"count 70 clamps", 70, {{17, ITEM_BASE + 17}}, true, 69, 1, 0},
      {"a zero GUID shows nothing", 39, {{4, 0}}, true, 39, 0, 0},
      {"an item never sent", 39, {{4, ITEM_BASE + 4}}, false, 39, 0, 1},
  };
  SetRecords({{0, Record(1, 10)}, {4, Record(5, 11)}, {17, Record(15, 14)}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s_journal.clear();
    s_messages.clear();
    const Fields     sheath = {{UNIT_FIELD_BYTES_1, 2u << 24}};
    ObjUpdateBuilder b = c.records ? Dressed(OTHER, c.slots, c.count, 0, sheath) : Dressed(OTHER, {}, c.count, 0, sheath);
    if (!c.records) {
      // The slot words are written by hand, so that the message carries a GUID but no item. A GUID
      // takes two words, low half first: slot 4 lies at PLAYER_FIELD_INV_SLOT_1 + 8 and + 9.
      Fields f = sheath;
      for (const auto& [slot, item] : c.slots)
        f[PLAYER_FIELD_INV_SLOT_1 + slot * 2] = Lo(item), f[PLAYER_FIELD_INV_SLOT_1 + slot * 2 + 1] = Hi(item);
      b = Dressed(OTHER, {}, c.count, 0, f);
    }
    ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    CGPlayer_C* player = Player(OTHER);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->m_bag.SlotCount(), c.expectCount);
    // Moves bit 5 down to 0 or 1, so it can be compared with the expected number.
    EXPECT_EQ((player->m_sheatheReasons >> 5) & 1u, c.ranged);
    EXPECT_EQ(Messages("PLAYERITEMMISSING|"), c.missing);
    // 255 is the answer for a GUID that lies in no slot, be it the player's own or an unknown one.
    EXPECT_EQ(player->FindInventorySlot(OTHER), 255u);
    EXPECT_EQ(player->FindInventorySlot(0x1234), 255u);
    // The next case creates OTHER again under the same GUID, so this one has to go first. Items
    // are destroyed only where the case made them: not for a zero GUID, nor for the item never
    // sent.
    Destroy(OTHER);
    for (const auto& [slot, item] : c.slots)
      if (item && c.records)
        Destroy(item);
  }
  PlayerSetItemProficiency(15, 7);
  // The mask is kept per item class: 15 gives back what was set, and 16, which this test never
  // sets, reads as 0.
  EXPECT_EQ(CGPlayer_C::GetItemProficiency(15), 7u);
  EXPECT_EQ(CGPlayer_C::GetItemProficiency(16), 0u);
  EXPECT_EQ(CGPlayer_C::GetFieldBase(ID_PLAYER), 736);
  EXPECT_EQ(CGPlayer_C::GetFieldBase(ID_CONTAINER), 144);
}

// The item timers are the active player's: another player leaving view keeps them, the active
// player's own destruction drops them.
TEST_F(Player_CTest, ItemTimersGoWithTheActivePlayerOnly) {
  ASSERT_NE(Active(), nullptr);
  ASSERT_EQ(Update(Dressed(OTHER, {}, 39, 0)), 1) << ClntObjMgrLastUpdateError();
  // The array is as long as the setter expects, ITEM_EXPIRATION_ENCHANTMENTS entries. The check on
  // enchantTimes[4] shows that the last of the five values is taken over too.
  const uint32_t enchantments[ITEM_EXPIRATION_ENCHANTMENTS] = {1, 2, 3, 4, 5};
  PlayerSetItemExpiration(ITEM_BASE, 600, enchantments);
  PlayerSetItemExpiration(ITEM_BASE, 300, enchantments);   // replaces
  // Null instead of an array is allowed and leaves the enchantment times at 0.
  PlayerSetItemExpiration(ITEM_BASE + 1, 60, nullptr);
  ASSERT_NE(PlayerGetItemExpiration(ITEM_BASE), nullptr);
  EXPECT_EQ(PlayerGetItemExpiration(ITEM_BASE)->duration, 300u);
  EXPECT_EQ(PlayerGetItemExpiration(ITEM_BASE)->enchantTimes[4], 5u);
  EXPECT_EQ(PlayerGetItemExpiration(ITEM_BASE + 1)->enchantTimes[0], 0u);
  EXPECT_EQ(PlayerGetItemExpiration(ITEM_BASE + 2), nullptr);
  Destroy(OTHER);
  EXPECT_NE(PlayerGetItemExpiration(ITEM_BASE), nullptr) << "another player went";
  ClntObjMgrDestroyObject(PLAYER);   // the manager keeps the active player through a destroy message
  EXPECT_EQ(PlayerGetItemExpiration(ITEM_BASE), nullptr);
  EXPECT_EQ(PlayerGetItemExpiration(ITEM_BASE + 1), nullptr);
}

// A player's relation reached through the unit's interface: the active player and the party count
// as 2 where the unit would answer 3; a creature keeps the unit's answer.
TEST_F(Player_CTest, RelationNamesTheActivePlayerAndThePartyAsFriends) {
  constexpr uint64_t CHARMER = 0x0000000100000077ull, MEMBER = 0x0000000100000078ull, STRANGER = 0x1234;
  ASSERT_NE(Active(), nullptr);
  // OTHER is charmed by a GUID for which this test creates no object, so the answer 4 below must
  // come from the field alone, without finding the charmer.
  Fields charmed = {{UNIT_FIELD_CHARMEDBY, Lo(CHARMER)}, {UNIT_FIELD_CHARMEDBY + 1, Hi(CHARMER)}};
  ASSERT_EQ(Update(Dressed(OTHER, {}, 39, 0, charmed)), 1) << ClntObjMgrLastUpdateError();
  CGUnit_C* creature = CreateUnit(UNIT_A, 1);
  ASSERT_NE(creature, nullptr);
  // The party slots are global, so PartyTestClear empties them again at the end.
  PartyTestSlots({MEMBER});
  struct Case {
    uint64_t guid;
    int      player, unit;
  };
  // Each row holds a GUID, the charmed player's answer and the creature's. The player answers 0
  // for itself, 2 for the active player and a party member, 4 for its charmer and 3 for the rest,
  // GUID 0 included. The creature says 3 throughout.
  const Case cases[] = {{PLAYER, 2, 3}, {MEMBER, 2, 3}, {STRANGER, 3, 3}, {0, 3, 3}, {CHARMER, 4, 3}, {OTHER, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guid);
    EXPECT_EQ(CGUnit_C::GetRelationTo(Player(OTHER), c.guid), c.player);
    EXPECT_EQ(CGUnit_C::GetRelationTo(creature, c.guid), c.unit);
  }
  PartyTestClear();
}

// ---- equipment changes -------------------------------------------------------------------------------------------
TEST_F(Player_CTest, EquipmentChanges) {
  SetRecords({{0, Record(1, 10)}, {2, Record(2, 12)}, {15, Record(13, 15, 3)}, {16, Record(13, 16)},
              {17, Record(15, 17)}, {20, Record(13, 18)}});
  // The items exist before the player puts them on, with entry slot + 100 and PLAYER as owner, so
  // a later change of a slot field alone is enough to equip them.
  for (uint32_t slot : {0u, 2u, 15u, 16u, 17u, 20u})
    ASSERT_NE(Create(ITEM_BASE + slot, ID_ITEM,
                     {{OBJECT_FIELD_ENTRY, slot + 100}, {ITEM_FIELD_OWNER, Lo(PLAYER)}, {ITEM_FIELD_OWNER + 1, Hi(PLAYER)}}),
              nullptr);
  CGPlayer_C* player = Active();
  ASSERT_NE(player, nullptr);
  // Gives the two words that put a GUID into a slot; GUID 0 empties the slot. Both halves go in
  // one message, so no half-written GUID is seen.
  auto slotField = [](uint32_t slot, uint64_t guid) {
    return Fields{{PLAYER_FIELD_INV_SLOT_1 + slot * 2, Lo(guid)}, {PLAYER_FIELD_INV_SLOT_1 + slot * 2 + 1, Hi(guid)}};
  };

  // A helmet on and off gives back the geoset words the character chose.
  uint32_t words[PLAYER_GEOSET_WORDS];
  // A copy, not a pointer: the words are compared byte for byte after the helmet has come and
  // gone.
  memcpy(words, player->m_geosetWords, sizeof words);
  Set(PLAYER, slotField(0, ITEM_BASE));
  Set(PLAYER, slotField(0, 0));
  EXPECT_EQ(memcmp(words, player->m_geosetWords, sizeof words), 0);
  EXPECT_EQ(player->m_components[0].displayId, 0u);

  // The same GUID written again changes nothing but the console line.
  Set(PLAYER, slotField(2, ITEM_BASE + 2));
  ConsoleCapture console;
  s_journal.clear();
  // Slot 2 starts at word 2 * 2 = 4, and its low word is sent with the value it already holds. The
  // health change travels in the same message.
  Set(PLAYER, {{PLAYER_FIELD_INV_SLOT_1 + 4, Lo(ITEM_BASE + 2)}, {UNIT_FIELD_HEALTH, 99}});
  EXPECT_EQ(JournalCount("CGTradeSkillFrame::UpdateTradeSkillList"), 0u);
  EXPECT_EQ(player->m_components[2].displayId, 0u) << "the neck adds no texture piece";

  // Weapons sheathed (state 0): the main hand's item moved to the off hand plays both hands.
  Set(PLAYER, slotField(15, ITEM_BASE + 15));
  Set(PLAYER, slotField(16, ITEM_BASE + 16));
  // Equipping the two weapons may have left animations here. With both set to -1, the 90 expected
  // below can only come from the swap.
  player->m_sheatheAnims[0] = player->m_sheatheAnims[1] = -1;
  Fields swap = slotField(15, ITEM_BASE + 20);
  // Both slots must change in one message. Sent one after the other, the first message would
  // already drop the old main hand item from slot 15, and the second would look like an unrelated
  // equip.
  for (auto& f : slotField(16, ITEM_BASE + 15))
    swap[f.first] = f.second;
  Set(PLAYER, swap);
  EXPECT_EQ(player->m_sheatheAnims[0], 90) << "hip sheathe of sheathe type 3";
  EXPECT_EQ(player->m_sheatheAnims[1], 90) << "both hands";

  // Emptying the ranged slot with the bow drawn resets the weapon mode and cancels a ranged spell.
  DbcWriter spells = Writer("Spell.dbc");
  // Spell 77 is the ranged spell that is being cast when the slot is emptied.
  spells.AddRow().Int("ID", 77).Int("Attributes", 2);
  PutTable("Spell.dbc", &g_spellDB, spells);
  Set(PLAYER, {{UNIT_FIELD_BYTES_1, 2u << 24}});
  Set(PLAYER, slotField(17, ITEM_BASE + 17));
  // The weapon mode and the running cast are set by hand, after the bow is in the slot and drawn,
  // so that the emptying alone has to reset one and cancel the other.
  player->m_weaponMode   = 3;
  player->m_castingSpell = 77;
  spelltest::InstallSpellDouble();
  s_journal.clear();
  Set(PLAYER, slotField(17, 0));
  EXPECT_EQ(player->m_weaponMode, 0);
  EXPECT_EQ(JournalCount("Spell_C_CancelSpell(1, 1, 14)"), 1u);
  spelltest::RemoveSpellDouble();
  // Ends the made-up cast by hand, so the steps below and the destruction of the player do not
  // find it still running.
  player->m_castingSpell = 0;

  // Nested display updates recompose once; two pending records, one arrives and one fails.
  s_journal.clear();
  // The bracket counts its depth: two begins make 2, the first end leaves 1 and signals nothing,
  // the second reaches 0 and recomposes.
  player->BeginDisplayUpdate();
  player->BeginDisplayUpdate();
  player->EndDisplayUpdate();
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(183, player)"), 0u);
  player->EndDisplayUpdate();
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(183, player)"), 1u);
  s_journal.clear();
  // Each pending record holds the display back until its answer comes. A failed answer, with a
  // null item and 0, must release its hold as well, or the outfit would never be composed again.
  // Two holds and two answers give one signal and leave m_displayRefresh at 0.
  player->AddPendingItemRecord();
  player->AddPendingItemRecord();
  player->OnItemRecordArrived(static_cast<CGItem_C*>(ClntObjMgrGetObjectPtr(ITEM_BASE + 15)), 1);
  player->OnItemRecordArrived(nullptr, 0);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(183, player)"), 1u);
  EXPECT_EQ(player->m_displayRefresh, 0);
  Destroy(PLAYER);
  for (uint32_t slot : {0u, 2u, 15u, 16u, 17u, 20u})
    Destroy(ITEM_BASE + slot);
}

// A helmet that hides hair and beard gives back, when it comes off, the geosets the character chose.
TEST_F(Player_CTest, TakingOffAHelmetRestoresTheHairAndFacialHair) {
  DbcWriter facial = Writer("CharacterFacialHairStyles.dbc");
  // Race 1, sex 1, variation 0 is the look of the player created below. The first geoset, 2, must
  // turn up in m_geosetWords[7], and the 5 of the hair row in m_geosetWords[0].
  facial.AddRow().Int("RaceID", 1).Int("SexID", 1).Int("VariationID", 0).Int("Geoset", 0, 2).Int("Geoset", 1, 3)
      .Int("Geoset", 2, 4);
  PutTable("CharacterFacialHairStyles.dbc", &g_characterFacialHairStylesDB, facial);
  DbcWriter hair = Writer("CharHairGeosets.dbc");
  hair.AddRow().Int("ID", 1).Int("RaceID", 1).Int("SexID", 1).Int("VariationID", 0).Int("GeosetID", 5);
  PutTable("CharHairGeosets.dbc", &g_charHairGeosetsDB, hair);
  DbcWriter helmets = Writer("HelmetGeosetVisData.dbc");
  // Row 1 is the one that item display 10 names in its HelmetGeosetVisID.
  helmets.AddRow().Int("ID", 1).Int("DefaultFlags", 1, 0x8F);
  PutTable("HelmetGeosetVisData.dbc", &g_helmetGeosetVisDataDB, helmets);
  // The tables are installed before the customization starts up, and the end of the test takes
  // both down in the opposite order, after the player is gone.
  ClientTablesInstall(ClientDBSharedTables());
  CharCustomizationInitialize();
  SetRecords({{0, Record(1, 10)}});
  ASSERT_NE(Create(ITEM_BASE, ID_ITEM, {{OBJECT_FIELD_ENTRY, 100}, {ITEM_FIELD_OWNER, Lo(PLAYER)}, {ITEM_FIELD_OWNER + 1, Hi(PLAYER)}}),
            nullptr);
  // UNIT_FIELD_BYTES_0 holds the race in its lowest byte and the sex in the third: 1 | 1 << 16 is
  // race 1, sex 1. Display 6 is that race's female model, a character model; others get no geoset
  // handle.
  CGPlayer_C* player = Active({{UNIT_FIELD_DISPLAYID, 6}, {UNIT_FIELD_BYTES_0, 1 | 1u << 16}});
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->m_geosetHandle, nullptr);
  EXPECT_EQ(player->m_geosetWords[0], 5u);
  EXPECT_EQ(player->m_geosetWords[7], 2u);
  // Reads the sections afresh from the handle at each call, so one lambda serves before, during
  // and after the helmet.
  auto sections = [&] {
    std::vector<uint32_t> v;
    for (uint32_t i : {0u, 1u, 2u, 3u, 7u})
      v.push_back(player->m_geosetHandle->m_numbers[i]);
    return v;
  };
  std::vector<uint32_t> own = sections();
  Set(PLAYER, {{PLAYER_FIELD_INV_SLOT_1, Lo(ITEM_BASE)}, {PLAYER_FIELD_INV_SLOT_1 + 1, Hi(ITEM_BASE)}});
  // Without this check the last comparison would also pass if the helmet had never hidden
  // anything.
  EXPECT_NE(sections(), own) << "the helmet hides them";
  Set(PLAYER, {{PLAYER_FIELD_INV_SLOT_1, 0}, {PLAYER_FIELD_INV_SLOT_1 + 1, 0}});
  EXPECT_EQ(sections(), own);
  ClntObjMgrDestroyObject(PLAYER);
  Destroy(ITEM_BASE);
  CharCustomizationDestroy();
  ClientTablesInstall(nullptr);
}

// ---- watchers -----------------------------------------------------------------------------------------------------
TEST_F(Player_CTest, WatchersOfTheActivePlayer) {
  CGPlayer_C* player = Active();
  ASSERT_NE(player, nullptr);
  struct Case {
    const char* name;
    uint32_t    line, before, after;
    const char* shown;   // the game error the journal shows, or null
  };
  const Case skills[] = {
      {"a skill gained", 5, 0, 5, "CGGameUI::DisplayError(ERR_SKILL_GAINED_S"},
      {"a skill raised", 5, 5, 6, "CGGameUI::DisplayError(ERR_SKILL_UP_SI"},
      {"a hidden category", 6, 0, 3, nullptr},
  };
  ConsoleCapture console;
  for (const Case& c : skills) {
    SCOPED_TRACE(c.name);
    Set(PLAYER, {{PW + PF_SKILL_INFO_1_1, c.line | c.before << 16}});
    s_journal.clear();
    Set(PLAYER, {{PW + PF_SKILL_INFO_1_1, c.line | c.after << 16}});
    // Both errors are added up, so showing the wrong one besides the right one fails too. The
    // console line comes in every case, even for the hidden skill.
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SKILL_GAINED_S") + JournalCount("CGGameUI::DisplayError(ERR_SKILL_UP_SI"), c.shown ? 1u : 0u);
    if (c.shown)
      EXPECT_EQ(JournalCount(c.shown), 1u);
    EXPECT_TRUE(console.Contains("Skill " + std::to_string(c.line) + " increased from " + std::to_string(c.before)));
  }
  Set(PLAYER, {{PW + PF_SKILL_INFO_1_1, 0}});

  // Money below the trade offer lowers the offer by the shortfall.
  Set(PLAYER, {{UNIT_FIELD_COINAGE, 100}});
  // The money starts at 100, above the offer of 80. At 50 the offer is short by 80 - 50 = 30,
  // which is the amount taken back.
  s_tradeMoney = 80;
  s_hooks.clear();
  Set(PLAYER, {{UNIT_FIELD_COINAGE, 50}});
  EXPECT_EQ(s_hooks, (std::vector<std::string>{"RemoveMoney(30)"}));

  // A replaced pet: the watch moves before PLAYER_PET_CHANGED.
  Create(UNIT_A, ID_UNIT, {{UNIT_FIELD_DISPLAYID, 1}});
  Create(UNIT_B, ID_UNIT, {{UNIT_FIELD_DISPLAYID, 1}});
  Set(PLAYER, {{UNIT_FIELD_CHARM, Lo(UNIT_A)}, {UNIT_FIELD_CHARM + 1, Hi(UNIT_A)}});
  EXPECT_EQ(static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(UNIT_A))->GetEventWatchCount(), 1u);
  s_journal.clear();
  // One message replaces the charm. UNIT_A must lose its watch as UNIT_B gains one: a watch left
  // behind would keep A's count at 1.
  Set(PLAYER, {{UNIT_FIELD_CHARM, Lo(UNIT_B)}, {UNIT_FIELD_CHARM + 1, Hi(UNIT_B)}});
  EXPECT_EQ(static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(UNIT_A))->GetEventWatchCount(), 0u);
  EXPECT_EQ(static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(UNIT_B))->GetEventWatchCount(), 1u);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(192)"), 1u);

  // A bank slot that changes unlocks the item now in it.
  s_journal.clear();
  // Two words on from the first bank slot is the low half of the second. The high half stays 0, so
  // the GUID to unlock is 0x77; it belongs to no object here.
  Set(PLAYER, {{PW + PF_BANK_SLOT_1 + 2, 0x77}});
  EXPECT_EQ(JournalCount("CGGameUI::UnlockItem(0x0000000000000077)"), 1u);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(326)"), 1u);

  // A quest taken shows its title now when cached, else when the record arrives; the objective
  // words of a kept quest show nothing.
  QuestCache quest = {};
  snprintf(quest.m_title, sizeof quest.m_title, "%s", "Wolves");
  // Quest 40 is cached before it is taken, quest 41 only afterwards, which gives the two ways to
  // the title. The journal is not cleared between them, so the counts are running totals: 1, still
  // 1, still 1, then 2.
  g_questCache.StoreRecord(quest, 40);
  s_journal.clear();
  Set(PLAYER, {{PW + PF_QUEST_LOG_1_1, 40}});
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_ACCEPTED_S"), 1u);
  Set(PLAYER, {{PW + PF_QUEST_LOG_1_1 + 1, 3}});
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_ACCEPTED_S"), 1u) << "objectives alone";
  // The id word of another log slot, so quest 40 keeps its place while 41 is added.
  Set(PLAYER, {{PW + PF_QUEST_LOG_1_1 + 6, 41}});
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_ACCEPTED_S"), 1u) << "not cached yet";
  g_questCache.StoreRecord(quest, 41);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_ACCEPTED_S"), 2u) << "on arrival";
  // Empties the cache, so neither quest is left behind for a later test.
  g_questCache.Clear();
  Destroy(PLAYER);
  Destroy(UNIT_A);
  Destroy(UNIT_B);
}

// ---- console commands --------------------------------------------------------------------------------------------
TEST_F(Player_CTest, CommandsSendTheirMessages) {
  ConsoleCapture console;
  struct Case {
    const char*          line;
    uint32_t             id;       // 0: nothing sent
    std::vector<uint8_t> body;
    // Null means that the output is not checked, not that nothing is printed.
    const char*          printed;
  };
  // The body is what follows the message id. setfaction sends the faction before the level, the
  // reverse of how they are typed. The action flags run from 0 to 17, so 18 is refused. The Off
  // command needs no second argument and sends 0. acceptres sends nothing as long as no offer is
  // remembered.
  const Case cases[] = {
      {"buy 0", 0, {}, "Usage: buy <muid>, where <muid> is the item id"},
      {"buy", 0, {}, "Usage: buy <muid>, where <muid> is the item id"},
      {"buy 12", 0, {}, "Must click a vendor first"},
      {"setfaction 100 sto", 281, Bytes<uint32_t>({9, 100}), nullptr},
      {"setfaction 100", 0, {}, "Unknown faction (usage: setfaction <level> <faction name>)"},
      {"setfaction abc", 0, {}, "Unknown faction (usage: setfaction <level> <faction name>)"},
      {"CombatDebugForceActionOn 18", 0, {}, "invalid argument"},
      {"CombatDebugForceActionOn 3 1", 24, Bytes<uint32_t>({3, 1}), nullptr},
      {"CombatDebugForceActionOtherOff 2", 25, Bytes<uint32_t>({2, 0}), nullptr},
      {"acceptres", 0, {}, nullptr},
      {"godmode 1", 34, {1}, nullptr},
      {"guildcreate", 0, {}, "You must specify a guild name!"},
      {"cinematic 12", 235, Bytes<uint32_t>({12}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    s_sentMessages.clear();
    console.Clear();
    Run(c.line);
    // An assert, since the lines below read the first message.
    ASSERT_EQ(s_sentMessages.size(), c.id ? 1u : 0u);
    if (c.id) {
      EXPECT_EQ(s_sentMessages[0].id, c.id);
      EXPECT_EQ(s_sentMessages[0].body, c.body);
    }
    if (c.printed)
      EXPECT_EQ(console.Count(c.printed), 1u);
  }
  console.Clear();
  Run("CombatDebugForceActionOn");
  // One usage line and 18 flags make 19 lines, so index 18 is flag 17.
  ASSERT_EQ(console.Lines().size(), 19u) << "the usage and the 18 flags";
  EXPECT_EQ(console.Lines()[0].text, "usage: CombatDebugForceActionOn [x] [0|1] where [x] is one of:");
  EXPECT_EQ(console.Lines()[18].text, "  17   DEBUGCOMBAT_NEVERBLOCKMELEE");

  // An offer remembered is answered once.
  PlayerSetResurrectOfferer(0x99);
  s_sentMessages.clear();
  Run("acceptres");
  Run("acceptres");
  // The first acceptres uses up the offer; the second finds none and sends nothing.
  ASSERT_EQ(s_sentMessages.size(), 1u);
  EXPECT_EQ(s_sentMessages[0].id, 335u);

  // Leaving the world takes every command away; entering registers all 29 again.
  PlayerShutdown();
  EXPECT_EQ(ConsoleCommandFind("buy"), nullptr);
  EXPECT_EQ(ConsoleCommandFind("DumpDeathHoldLogs"), nullptr);
  // Registers the commands again, so the shutdown above does not carry over to whatever runs next.
  PlayerInitialize();
  EXPECT_NE(ConsoleCommandFind("buy"), nullptr);
  EXPECT_NE(ConsoleCommandFind("DumpDeathHoldLogs"), nullptr);
}

// ---- bad server data -------------------------------------------------------------------------------------------------
TEST_F(Player_CTest, BadDataWarnsAndKeepsThePlayer) {
  // Collects reports through the whole test, for the check in its last line that bad data led to
  // warnings alone.
  ReportCapture reports;
  struct Case {
    uint32_t    race, sex;
    const char* warning;
  };
  // The two rows for race 2 fail at different steps: female display 77 has no display record,
  // while the male's display 8 has one, but it names a model record 77 that does not exist.
  const Case lookups[] = {
      {99, 0, "Error, race 99 not found in race table!"},
      {1, 2, "Error, attempted to look up model for player with sex 2 (UNITSEX_NONE)"},
      {1, 3, "Error, unrecognized sex code 3!"},
      {2, 1, "Error, unknown displayInfo 77 specified for player race 2 sex 1!"},
      {2, 0, "Error, unknown model record 77 specified for player race 2 sex 0!"},
  };
  for (const Case& c : lookups) {
    SCOPED_TRACE(c.warning);
    s_messages.clear();
    EXPECT_EQ(CGPlayer_C::GetRaceModelRecord(c.race, c.sex), nullptr);
    EXPECT_EQ(Messages(c.warning), 1u);
  }
  // The counter-check: a good race and sex does resolve, so the nulls above are not simply due to
  // empty tables.
  ASSERT_NE(CGPlayer_C::GetRaceModelRecord(1, 0), nullptr);

  s_messages.clear();
  CGPlayer_C* zero = Active({{UNIT_FIELD_DISPLAYID, 0}});
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(Messages("PLAYERDISPLAYIDZERO|0x0000000100000001"), 1u);
  EXPECT_STREQ(zero->GetModelFileName(), "Creature\\Biped\\Biped.mdx") << "the race's display";
  // Each part creates PLAYER anew under the same GUID, so the previous one must be gone. The
  // manager is asked directly, because the active player outlives a destroy message.
  ClntObjMgrDestroyObject(PLAYER);

  // A model that is not a character's builds no components; a character's whose skin is missing
  // keeps its own textures and still gets its geosets.
  CGPlayer_C* plain = Active();
  EXPECT_EQ(plain->m_geosetHandle, nullptr);
  EXPECT_EQ(plain->m_texComponent, nullptr);
  ClntObjMgrDestroyObject(PLAYER);
  s_messages.clear();
  CGPlayer_C* skinless = Active({{UNIT_FIELD_DISPLAYID, 6}});
  ASSERT_NE(skinless, nullptr);
  EXPECT_EQ(Messages("Error, skinID 0 on character"), 1u);
  EXPECT_EQ(skinless->m_texComponent, nullptr);
  EXPECT_NE(skinless->m_geosetHandle, nullptr);
  ClntObjMgrDestroyObject(PLAYER);

  s_messages.clear();
  // UNIT_FIELD_BYTES_0 of 2 is race 2, sex 0, hence the warning's 99|2|0: display, race, sex. Race
  // 2 also brings the mount scale of -1.
  CGPlayer_C* odd = Active({{UNIT_FIELD_DISPLAYID, 99}, {UNIT_FIELD_BYTES_0, 2}});
  ASSERT_NE(odd, nullptr);
  EXPECT_STREQ(odd->GetModelFileName(), "NoName");
  EXPECT_GE(Messages("INVALIDPLAYERDISPLAYID|99|2|0"), 1u);
  EXPECT_FLOAT_EQ(odd->GetMountScale(), 1.0f) << "a negative scale";
  ASSERT_NE(odd->m_model, nullptr);
  EXPECT_TRUE(ModelIsPlaceholder(odd->m_model)) << "an unknown display";
  ClntObjMgrDestroyObject(PLAYER);

  // Display 0 of a race the table lacks: the cube.
  s_messages.clear();
  CGPlayer_C* lost = Active({{UNIT_FIELD_DISPLAYID, 0}, {UNIT_FIELD_BYTES_0, 99}});
  ASSERT_NE(lost, nullptr);
  EXPECT_GE(Messages("Error, race 99 not found in race table!"), 1u);
  ASSERT_NE(lost->m_model, nullptr);
  EXPECT_TRUE(ModelIsPlaceholder(lost->m_model));
  ClntObjMgrDestroyObject(PLAYER);

  // Without any blood record the unit builds no display at all: the player still gets the cube.
  g_unitBloodLevelsDB.Unload();
  // Placed last because the blood table, once unloaded, is not loaded again in this test.
  CGPlayer_C* bare = Active();
  ASSERT_NE(bare, nullptr);
  ASSERT_NE(bare->m_model, nullptr);
  EXPECT_TRUE(ModelIsPlaceholder(bare->m_model));
  ClntObjMgrDestroyObject(PLAYER);
  EXPECT_EQ(reports.Reports().size(), 0u) << "nothing fatal";
}

// ---- the game master's watch and far sight ------------------------------------------------------------------------------
TEST_F(Player_CTest, WatchingAnotherPlayerAndComingBack) {
  Active();
  ASSERT_EQ(Update(Dressed(OTHER, {}, 39, 0)), 1);
  // The test calls the handler that was installed for message 470 directly, playing the server's
  // answer to a watch request.
  MESSAGE_HANDLER watch = InstalledHandler(470);
  ASSERT_NE(watch, nullptr);
  // Builds a message as it would arrive, the id and then the body, and reads the id off again, so
  // the handler starts at the first byte of the body.
  auto answer = [&](std::vector<uint8_t> body) {
    CDataStore msg;
    uint32_t   id = 470;
    msg.PutData(&id, 4);
    if (!body.empty())
      msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    uint32_t read;
    msg.Get(read);
    return watch(nullptr, 470, 0, &msg);
  };

  PlayerGMWatchByName("Other");
  EXPECT_TRUE(PlayerGMWatchIsPending());
  // The answer carries the GUID of a player this client knows, so the watch begins at once: the
  // active player changes while the real one stays PLAYER.
  answer(Bytes<uint64_t>({OTHER}));
  EXPECT_FALSE(PlayerGMWatchIsPending());
  EXPECT_EQ(CGPlayer_C::GetActive(), OTHER);
  EXPECT_EQ(CGPlayer_C::ActiveWatchersOwner(), OTHER) << "only the watched player holds the set";
  EXPECT_EQ(CGPlayer_C::GetRealActivePlayer(), PLAYER);

  // The hidden real player sends a heartbeat at most every 500 ms.
  s_sentMessages.clear();
  // Twelve updates 100 ms apart span 1100 ms, in which two full gaps of 500 ms fit.
  for (int frame = 0; frame < 12; ++frame) {
    PlayerGMUpdate(nullptr);
    AdvanceMs(100);
  }
  // Adds 1 for each message with id 233; other messages sent meanwhile do not disturb the count.
  size_t heartbeats = 0;
  for (const SENTMSG& s : s_sentMessages)
    heartbeats += s.id == 233;
  EXPECT_EQ(heartbeats, 2u);

  // Fewer than 8 bytes: back to the real player.
  answer({1, 2, 3});
  EXPECT_EQ(CGPlayer_C::GetActive(), PLAYER);
  EXPECT_EQ(CGPlayer_C::ActiveWatchersOwner(), PLAYER);
  EXPECT_EQ(PlayerGMWatchedGUID(), 0u);

  // A watched player this client does not know: one repeat per 500 ms, however often asked.
  PlayerGMWatchByGUID(0x4242);
  answer(Bytes<uint64_t>({0x4242}));
  // Cleared after the first request and its answer, so only the repeats are counted.
  s_sentMessages.clear();
  // Ten frames span 900 ms, and in each the server again names the unknown player. Without the 500
  // ms limit every answer could bring another request, ten instead of two.
  for (int frame = 0; frame < 10; ++frame) {
    PlayerGMUpdate(nullptr);
    answer(Bytes<uint64_t>({0x4242}));
    AdvanceMs(100);
  }
  EXPECT_EQ(s_sentMessages.size(), 2u);
  ASSERT_FALSE(s_sentMessages.empty());
  // A zero byte, then the GUID's eight bytes, lowest first: 0x4242 begins with 0x42, 0x42.
  EXPECT_EQ(s_sentMessages[0].body, (std::vector<uint8_t>{0, 0x42, 0x42, 0, 0, 0, 0, 0, 0}));
  PlayerGMWatchStop();
  Destroy(OTHER);
  Destroy(PLAYER);
}

TEST_F(Player_CTest, FarSightAndTheShowPlayerSwitch) {
  CGPlayer_C* player = Active();
  ASSERT_NE(player, nullptr);
  Create(UNIT_A, ID_UNIT, {{UNIT_FIELD_DISPLAYID, 1}});
  WorldFrameScope world;
  // The camera looks at UNIT_A before the field names it, so the change finds nothing to do and
  // combat mode survives.
  world.Camera()->SetTarget(ClntObjMgrGetObjectPtr(UNIT_A));
  s_journal.clear();
  player->m_flags |= PLAYERFLAG_COMBATMODE;
  Set(PLAYER, {{PW + PF_FARSIGHT, Lo(UNIT_A)}, {PW + PF_FARSIGHT + 1, Hi(UNIT_A)}});
  EXPECT_TRUE(player->IsInCombatMode()) << "already the camera's target";
  world.Camera()->SetTarget(nullptr);
  // Called directly, because the field keeps its value and the watcher would not run again. Now
  // the camera has no target, and far sight really starts.
  player->UpdateFarsight();
  EXPECT_FALSE(player->IsInCombatMode()) << "far sight leaves combat mode";
  EXPECT_TRUE(player->m_flags & PLAYERFLAG_FARSIGHT);
  EXPECT_EQ(player->GetControlledUnit(), nullptr) << "charms nothing";
  // Clearing the GUID ends far sight: the flag goes and the active mover is the player itself.
  Set(PLAYER, {{PW + PF_FARSIGHT, 0}, {PW + PF_FARSIGHT + 1, 0}});
  EXPECT_FALSE(player->m_flags & PLAYERFLAG_FARSIGHT);
  EXPECT_EQ(CGUnit_C::GetActiveMover(), PLAYER);

  // The toggle answers with the new state, 0 for hidden, while PlayerSetVisible(1) below answers 0
  // as the state it replaces.
  EXPECT_EQ(PlayerToggleVisible(), 0);
  // Visibility is asked for with 1 and still refused, because the switch is off.
  EXPECT_EQ(player->UpdateVisibility(1), 0) << "hidden";
  EXPECT_FALSE(player->IsInView());
  EXPECT_EQ(PlayerSetVisible(1), 0);
  player->m_displayFlags |= UNITDISP_READY;   // only a model whose textures are ready counts in view
  EXPECT_EQ(player->UpdateVisibility(1), 1);
  Destroy(UNIT_A);
  Destroy(PLAYER);
}

// A guild record's arrival is remembered across PlayerIdle calls, and UpdateFade compares it with
// the player's own guild, so the order of these calls is what the test is about.
TEST_F(Player_CTest, AGuildArrivalRefreshesItsPlayersTabardForOneFrame) {
  CGPlayer_C* player = Active({{PW + PF_GUILDID, 5}});
  ASSERT_NE(player, nullptr);
  WorldFrameScope world;   // the world update runs for a world frame only
  CGWorldFrame&   frame = *world.m_frame;
  CGPlayer_C::OnGuildRecordArrived(6);
  s_journal.clear();
  player->UpdateFade(&frame);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(359)"), 0u) << "another guild";
  CGPlayer_C::OnGuildRecordArrived(5);
  // The first PlayerIdle after the arrival leaves it in force for the UpdateFade that follows; the
  // second one, below, ends it.
  PlayerIdle(nullptr);
  player->UpdateFade(&frame);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(359)"), 1u);
  PlayerIdle(nullptr);
  s_journal.clear();
  player->UpdateFade(&frame);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(359)"), 0u) << "gone after a frame";
  ClntObjMgrDestroyObject(PLAYER);
}

}  // namespace
