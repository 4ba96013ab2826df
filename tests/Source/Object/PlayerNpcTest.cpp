// The vendor, quest-giver and trainer messages through the handlers PlayerInitialize installs, and
// the player's inventory, vendor and NPC actions byte for byte as they leave: vendor lists and
// their failures, the quest dialog pages and progress lines, trainer lists, the equip
// confirmations, the tabard checks; bad bodies are refused once and change nothing.
#include "Ui/CGMerchantFrame.h"
#include "SentMessages.h"
#include "UnitFixture.h"

#include "../ConsoleCapture.h"
#include "Source/DB/CacheAnswers.h"

#include "Console/ConsoleCommand.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Game/Loot.h"
#include "Object/ItemStats.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Ui/CGClassTrainerFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "world/PlayerMsgBuilder.h"

#include <cinttypes>
#include <cstring>

using namespace unittest;
namespace pm = testpeer::player;

namespace {

// Feeds hand-built message bodies to the installed handlers, calls the player's outgoing actions,
// and checks the traces they leave: messages sent, interface calls in the journal, console lines,
// and the merchant, trainer and unit state. Each case starts from the same active player, built by
// ActivePlayer, and passes incoming bodies through Handle, which also checks that the body was
// read to its end. The traces are shared lists that keep growing, so a case clears the one it is
// about to count. Item and quest records come only from what a case stores, which lets it choose
// whether a record is at hand or arrives late.
constexpr uint64_t VENDOR  = UNIT_A;
constexpr uint64_t NPC     = UNIT_B;
constexpr uint64_t BAG     = 0x4000000000000019ull;   // in inventory slot 19
constexpr uint64_t ITEM    = 0x4000000000000100ull;   // items ITEM + n
// First word of the player's own fields, counted after the object and unit words. PW + 146 in an
// update is therefore the same field as m_plyr->words[146]; the tabard case sets it one way and
// changes it the other.
constexpr uint32_t PW      = CGObjectData_Fields + CGUnitData_Fields;
// Six object words come first, then word 49 of the unit's fields, the one the tabard case later
// writes directly as m_unit->words[49].
constexpr uint32_t UNIT_FIELD_COINAGE = 6 + 49;
// Both ids serve as indexes into the name table the bind case hands to the script engine, so they
// have to stay below NUM_GAME_SCRIPT_EVENTS.
constexpr uint32_t EVENT_EQUIP_BIND_CONFIRM     = 269;
constexpr uint32_t EVENT_AUTOEQUIP_BIND_CONFIRM = 270;

// Update fields hold a GUID as two 32-bit words, low word first. BAG splits into 0x19 and
// 0x40000000.
uint32_t Lo(uint64_t g) { return (uint32_t)g; }
uint32_t Hi(uint64_t g) { return (uint32_t)(g >> 32); }

// Cache services that do nothing: a query is dropped, so no answer comes by itself. A case
// supplies its records through StoreRecord or cachetest::Items.
void NoHandler(uint32_t, DBCACHEMSGHANDLER, void*) {}
void NoClear(uint32_t) {}
void CacheQuery(CDataStore*) {}
const DBCACHESERVICES s_cacheServices = {CacheQuery, NoHandler, NoClear};

// A frame whose script keeps "event:arg1 " of each event it hears in the global "seen".
class EventWatcher : public FrameScript_Object {
public:
  // Lends the watcher the plain frame's script class, so no class of its own has to be set up for
  // it.
  const FrameScript_Class* GetScriptClass() override { return FrameScript_GetSimpleClass(FRAMESCRIPT_FRAME); }
};

// Fixture that owns the set-up order and the helpers for building the player, running a handler
// and storing records.
class PlayerNpcTest : public UnitTest {
protected:
  // The services go in and the recording lists are emptied before PlayerInitialize runs. Clearing
  // s_installedHandlers after it would lose the handlers that Handle looks up by id.
  void SetUp() override {
    UnitTest::SetUp();
    ClntObjMgrSetServices(&RecordingServices());
    DBCacheSetServices(&s_cacheServices);
    s_sentMessages.clear();
    s_installedHandlers.clear();
    cachetest::Items().Reset();
    g_questCache.Clear();
    g_nameCache.Clear();
    g_guildInfoCache.Clear();
    PlayerInitialize();
  }
  // Undoes SetUp with the services removed last, so the shutdown calls and the cache clearing
  // still run with them in place.
  void TearDown() override {
    CGClassTrainerFrame::Shutdown();   // the trainer lists the cases opened
    PlayerShutdown();
    // Waiting equip confirmations are counted for the class, not for one player object. One left
    // behind would take index 0, which the bind case expects for its own first confirmation.
    PlayerForgetEquipConfirmations();
    cachetest::Items().Reset();
    g_questCache.Clear();
    g_nameCache.Clear();
    g_guildInfoCache.Clear();
    DBCacheSetServices(nullptr);
    ClntObjMgrSetServices(nullptr);
    UnitTest::TearDown();
  }

  // The active player with a four-slot bag in slot 19 and items: backpack slots 23 and 24 (entries
  // 23, 24), bag slot 0 (entry 50) and the chest, slot 4 (entry 4, bound).
  CGPlayer_C* ActivePlayer(Fields more = {}) {
    ObjUpdateBuilder b;
    // Adds one create block for an item owned by the player and lying in the given container. The
    // caller's extra fields go in first and emplace keeps an existing key, so they would win over
    // the values set here.
    auto item = [&](uint64_t guid, uint32_t entry, uint64_t container, uint32_t flags, uint8_t type = ID_ITEM,
                    Fields extra = {}) {
      extra.emplace(OBJECT_FIELD_ENTRY, entry);
      extra.emplace(ITEM_FIELD_OWNER, Lo(PLAYER));
      extra.emplace(ITEM_FIELD_OWNER + 1, Hi(PLAYER));
      extra.emplace(ITEM_FIELD_CONTAINED, Lo(container));
      extra.emplace(ITEM_FIELD_CONTAINED + 1, Hi(container));
      extra.emplace(ITEM_FIELD_STACK_COUNT, 1);
      extra.emplace(ITEM_FIELD_FLAGS, flags);
      b.Create(guid, type, ObjUpdateBuilder::CreateFields(guid, type, extra), 0);
    };
    item(ITEM + 23, 23, PLAYER, 0);
    item(ITEM + 24, 24, PLAYER, 0);
    item(ITEM + 4, 4, PLAYER, 1);
    item(ITEM + 50, 50, BAG, 0);
    item(BAG, 19, PLAYER, 0, ID_CONTAINER,
         {{CONTAINER_FIELD_NUM_SLOTS, 4}, {CONTAINER_FIELD_SLOT_1, Lo(ITEM + 50)}, {CONTAINER_FIELD_SLOT_1 + 1, Hi(ITEM + 50)}});
    // emplace does not replace a key that is present, so a value the caller put in `more`
    // overrides the default. The inventory words further down are assigned with [] and overwrite
    // instead.
    more.emplace(UNIT_FIELD_DISPLAYID, 1);
    more.emplace(UNIT_FIELD_HEALTH, 100);
    more.emplace(UNIT_FIELD_MAXHEALTH, 100);
    more.emplace(UNIT_FIELD_BYTES_0, 0x101);   // race 1, class 1
    // Gives slots 0 to 38, which keeps the empty backpack slot 30 that the move cases aim at
    // within range.
    more.emplace(PLAYER_FIELD_NUM_INV_SLOTS, 39);
    // Each slot takes two words, so slot 19 lands at PLAYER_FIELD_INV_SLOT_1 + 38 (low) and + 39
    // (high).
    for (auto [slot, guid] : {std::pair<uint32_t, uint64_t>{4, ITEM + 4}, {19, BAG}, {23, ITEM + 23}, {24, ITEM + 24}}) {
      more[PLAYER_FIELD_INV_SLOT_1 + slot * 2]     = Lo(guid);
      more[PLAYER_FIELD_INV_SLOT_1 + slot * 2 + 1] = Hi(guid);
    }
    // The last argument is 1 for the player and 0 for the items, which marks this object as the
    // active player. The items, the bag and the player travel in one update, which must apply as a
    // whole.
    b.Create(PLAYER, ID_PLAYER, ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER, more), 1);
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    CGGameUI::SetPlayerControl(1);
    return static_cast<CGPlayer_C*>(ClntObjMgrGetObjectPtr(PLAYER));
  }

  // Runs the handler PlayerInitialize installed for the id over the body.
  static int Handle(uint32_t id, const testpeer::Bytes& body) {
    MESSAGE_HANDLER handler = InstalledHandler(id);
    if (!handler) {
      // The returned 0 alone would not do: the cases that feed bad bodies expect 0 and would take
      // a missing handler for a refusal.
      ADD_FAILURE() << "no handler for " << id;
      return 0;
    }
    CDataStore msg;
    msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    int handled = handler(nullptr, id, 0, &msg);
    // Checked for refused bodies as well as accepted ones, so a handler that gives up early still
    // has to leave the read position at the end.
    EXPECT_EQ(msg.Tell(), msg.Size()) << id << ": the whole body is read";
    return handled;
  }
  // Counts refusals logged since s_messages was last cleared, so a case clears that list before
  // the message it wants to judge.
  static size_t Refusals() { return Messages("PLAYERMSGERROR|"); }

  static testpeer::Bytes Body(uint32_t id) {
    for (const SENTMSG& s : s_sentMessages)
      if (s.id == id)
        return s.body;
    return {};
  }
  // Ids in the order they were sent. Comparing the whole list shows both that the expected message
  // left and that no other one did.
  static std::vector<uint32_t> SentIds() {
    std::vector<uint32_t> ids;
    for (const SENTMSG& s : s_sentMessages)
      ids.push_back(s.id);
    return ids;
  }

  // Stores a quest record under its id. `more` runs before the store, so its changes are part of
  // the record when the store wakes whoever waits for that id; the late failure line of quest 11
  // depends on this.
  static void Quest(uint32_t id, const char* title, std::function<void(QuestCache&)> more = nullptr) {
    QuestCache q;
    q.m_head[0] = (int32_t)id;
    snprintf(q.m_title, sizeof q.m_title, "%s", title);
    if (more)
      more(q);
    g_questCache.StoreRecord(q, (int32_t)id);
  }
  // Stores an item record usable by any class and race. While Items().Hold(true) is in force the
  // record is kept back until Deliver(). A bonding of 2 is what makes the bind case's items ask
  // before they are equipped.
  static void ItemRecord(int32_t entry, const char* name, int32_t bonding = 0) {
    ItemStats_C r;
    r.m_names.Set(0, name);
    r.m_bonding        = bonding;
    r.m_allowedClasses = ~0u;   // anyone may use it
    r.m_allowedRaces   = ~0u;
    cachetest::Items().Set(entry, r);
  }

  // Returns an empty string both when `seen` was reset to "" and when no event has set it yet.
  std::string Seen() {
    const char* text = nullptr;
    return FrameScript_GetGlobalString("seen", &text) ? std::string(text) : std::string();
  }
};

}  // namespace

// ---- vendor ----------------------------------------------------------------------------------------------
TEST_F(PlayerNpcTest, VendorListsOpenTheMerchantWindowOrSayWhyNot) {
  ActivePlayer();
  ConsoleCapture console;
  struct Row {
    testpeer::Bytes body;
    int             opened;    // the merchant window's goods, -1: not opened
    uint32_t        last;      // the last goods' item
    const char*     printed;
  };
  // For a list without goods the last number decides the outcome: 0 still opens an empty window
  // and prints a line, 1 and 4 print their reason and open nothing, and 9 has no line and stays
  // silent.
  const Row rows[] = {
      {pm::VendorList(VENDOR, {}, 0), 0, 0, "Vendor has no inventory"},
      {pm::VendorList(VENDOR, {}, 1), -1, 0, "I don't think he likes you very much"},
      {pm::VendorList(VENDOR, {}, 4), -1, 0, "You can't shop while dead."},
      {pm::VendorList(VENDOR, {}, 9), -1, 0, nullptr},
      {pm::VendorList(VENDOR, {{1, 700, 9, 5, 100, 0, 1}, {2, 701, 9, 0xFFFFFFFF, 50, 0, 5}}), 2, 701, nullptr},
  };
  for (const Row& r : rows) {
    s_journal.clear();
    console.Clear();
    // Needed before each row: the first row opens the window, and without the close its vendor
    // GUID would still be there when the rows that must not open it are checked.
    CGMerchantFrame::Close();
    EXPECT_EQ(Handle(367, r.body), 1);
    EXPECT_EQ(CGMerchantFrame::GetVendorGUID(), r.opened >= 0 ? VENDOR : 0u);
    if (r.opened >= 0) {
      EXPECT_EQ(CGMerchantFrame::GetNumItems(), (uint32_t)r.opened);
      if (r.opened)
        EXPECT_EQ(CGMerchantFrame::GetGoods(r.opened - 1)->itemId, r.last);
    }
    EXPECT_EQ(console.Lines().size(), r.printed ? 1u : 0u);
    if (r.printed) {
      EXPECT_EQ(console.Count(r.printed), 1u);
    }
  }

  // The "buy" command buys from the vendor that answered last.
  s_sentMessages.clear();
  ConsoleCommandExecute("buy 701", 0);
  ASSERT_EQ(SentIds(), std::vector<uint32_t>{370});
  // Only the item was typed, so the byte after the item id is 1. The vendor comes from the list
  // handled in the last row above.
  EXPECT_EQ(s_sentMessages[0].body, testpeer::Writer().U64(VENDOR).U32(701).U8(1).U8(1).Get());
}

// Result codes are tested against one open window, because the sold-out mark and the stock count
// can only be seen on its goods.
TEST_F(PlayerNpcTest, SellAndBuyResultsShowTheirErrorsAndMarkSoldOutSlots) {
  ActivePlayer();
  ConsoleCapture console;
  // One item in vendor slot 7 with 5 in stock. The buy messages name slot 7, while GetGoods takes
  // the position in the list, here 0.
  ASSERT_EQ(Handle(367, pm::VendorList(VENDOR, {{7, 700, 9, 5, 100, 0, 1}})), 1);
  const struct {
    uint8_t     result;
    const char* error;   // null: none
  } sells[] = {{0, nullptr}, {1, "ERR_ITEM_NOT_FOUND"}, {2, "ERR_VENDOR_NOT_INTERESTED"}, {3, "ERR_VENDOR_HATES_YOU"},
               {4, "ERR_NOT_OWNER"}, {5, nullptr}};
  for (const auto& s : sells) {
    s_journal.clear();
    EXPECT_EQ(Handle(369, pm::SellResult(VENDOR, ITEM + 23, s.result)), 1);
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), s.error ? 1u : 0u) << (int)s.result;
    if (s.error) {
      EXPECT_EQ(JournalCount(std::string("CGGameUI::DisplayError(") + s.error + ")"), 1u);
    }
    // Result 5 has no error line and still unlocks the item, so the unlock depends on the result
    // being non-zero and not on its being a known one.
    EXPECT_EQ(JournalCount("CGGameUI::UnlockItem"), s.result ? 1u : 0u) << "result 0 ends the handler";
  }

  const struct {
    uint8_t     result;
    const char* error;
    const char* text;
  } buys[] = {
      {1, "ERR_VENDOR_SOLD_OUT", "Sold out."},        {2, "ERR_NOT_ENOUGH_MONEY", "Not enough money"},
      {3, "ERR_ITEM_NOT_FOUND", "Item creation failed."}, {4, "ERR_VENDOR_HATES_YOU", "Merchant doesn't like you."},
      {5, "ERR_VENDOR_TOO_FAR", "You are too far away."}, {6, nullptr, "Your inventory is full."},
      {7, "ERR_VENDOR_SOLD_OUT", "Sold out."},        {8, "ERR_ITEM_MAX_COUNT", "You already have the maximum number allowed."},
      {9, "ERR_ITEM_NOT_FOUND", ""},                  {11, "ERR_ITEM_NOT_FOUND", "Vendor error."},
  };
  // The error line and the console text are separate choices: 6 prints its text without an error,
  // 9 shows an error with nothing after the colon, and 11 gets the general "Vendor error.".
  for (const auto& b : buys) {
    SCOPED_TRACE((int)b.result);
    s_journal.clear();
    console.Clear();
    EXPECT_EQ(Handle(373, pm::BuyFailed(VENDOR, 7, 2, b.result)), 1);
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), b.error ? 1u : 0u);
    if (b.error) {
      EXPECT_EQ(JournalCount(std::string("CGGameUI::DisplayError(") + b.error + ")"), 1u);
    }
    EXPECT_EQ(console.Count(std::string("Buy 2 of 7 failed: ") + b.text), 1u);
    EXPECT_EQ(CGMerchantFrame::GetGoods(0)->available, b.result == 1 ? 0 : 5) << "only result 1 marks the slot sold out";
    // Puts the stock back to 5 after result 1 has set it to 0, so the next row can again tell an
    // untouched count from a sold-out one.
    CGMerchantFrame::UpdateAvailable(7, 5, VENDOR);
  }

  // A new count reaches the window for the last vendor only.
  s_journal.clear();
  EXPECT_EQ(Handle(372, pm::VendorAvailable(VENDOR, 7, 3)), 1);
  // The message is well formed, so the handler returns 1 even though the count 4 is not applied:
  // NPC is not the vendor whose list is open.
  EXPECT_EQ(Handle(372, pm::VendorAvailable(NPC, 7, 4)), 1);
  EXPECT_EQ(CGMerchantFrame::GetGoods(0)->available, 3);
  EXPECT_EQ(Handle(373, pm::BuyFailed(NPC, 7, 1, 1)), 1);
  EXPECT_EQ(CGMerchantFrame::GetGoods(0)->available, 3) << "another vendor's sold-out slot";
  CGMerchantFrame::Close();
}

// ---- quest dialog pages ------------------------------------------------------------------------------------
TEST_F(PlayerNpcTest, QuestPagesReachTheQuestFrameAndTheNPCPlaysItsEmotes) {
  ActivePlayer();
  DbcWriter emotes = Writer("Emotes.dbc");
  // The emotes the pages below name: 5 in the greeting, 6 and 7 in the pages after it.
  for (int32_t id : {5, 6, 7})
    emotes.AddRow().Int("ID", id);
  PutTable("Emotes.dbc", &g_emotesDB, emotes);
  // The value 2 in this word's second byte makes the unit a quest giver. At the end of the case
  // UNIT_A is created without it, and its status stays 0.
  CGUnit_C* npc = CreateUnit(NPC, 1, {{UNIT_FIELD_BYTES_1, 0x2u << 8}});
  ASSERT_NE(npc, nullptr);

  s_journal.clear();
  // The second number sorts each quest: 3 goes to the active list, 0 and 2 to the available one,
  // and 0 also sets the last argument there. The third number is passed on unchanged.
  std::vector<pm::GreetingQuest> quests = {{10, 3, 1, "Active one"}, {11, 0, 2, "New one"}, {12, 2, 3, "Later"}};
  ASSERT_EQ(Handle(385, pm::QuestList(NPC, "Hello", 100, 5, quests)), 1);
  EXPECT_EQ(JournalCount("CGQuestFrame::SetDialogText(0, \"Hello\", 0xF130000300000002, 0)"), 1u);
  EXPECT_EQ(JournalCount("CGQuestFrame::AddActiveQuest(10, \"Active one\", 1)"), 1u);
  EXPECT_EQ(JournalCount("CGQuestFrame::AddAvailableQuest(11, \"New one\", 2, 1)"), 1u) << "status 0 is flagged";
  EXPECT_EQ(JournalCount("CGQuestFrame::AddAvailableQuest(12, \"Later\", 3, 0)"), 1u);
  // The greeting is shown last, after the dialog text and both quest lists have been filled.
  EXPECT_EQ(s_journal.back(), "CGQuestFrame::ShowGreeting");
  ASSERT_EQ(npc->m_emoteQueue.Count(), 1u);
  EXPECT_EQ(npc->m_emoteQueue[0].emote, 5u);

  // Details: emote before delay on the wire; the list plays in its order (a stack, first last).
  s_journal.clear();
  ASSERT_EQ(Handle(388, pm::QuestDetails(NPC, 10, "Title", "Details", "Objectives", 1, {{1, 2, 3}}, {{4, 5, 6}, {7, 8, 9}},
                                         250, {{6, 10}, {7, 20}})),
            1);
  // Two entries, not three: the greeting's emote 5 is gone from the queue once the new page's
  // emotes are in.
  ASSERT_EQ(npc->m_emoteQueue.Count(), 2u);
  EXPECT_EQ(npc->m_emoteQueue[1].emote, 6u);
  EXPECT_EQ(npc->m_emoteQueue[0].emote, 7u);
  EXPECT_EQ(npc->m_emoteQueue[0].delay, 20u);
  EXPECT_EQ(JournalCount("CGQuestFrame::SetDialogText(1, \"Details\", 0xF130000300000002, 10)"), 1u);
  EXPECT_EQ(JournalCount("CGQuestFrame::SetObjectiveText(\"Objectives\")"), 1u);
  // Reads as the title, one choice with item 1, two rewards of which the last is item 7, the
  // money, and the flag given after the objectives.
  EXPECT_EQ(JournalCount("CGQuestFrame::SetRewards(\"Title\", 1, 1, 2, 7, 250, 1)"), 1u);

  // Request items: completable only with all three words set; offer reward: delay before emote.
  s_journal.clear();
  ASSERT_EQ(Handle(391, pm::RequestItems(NPC, 10, "Title", "Bring", 0, 6, 1, {{30, 2, 9}}, 1, 1, 0)), 1);
  EXPECT_EQ(JournalCount("CGQuestFrame::SetDialogText(2, \"Bring\", 0xF130000300000002, 10)"), 1u);
  // One required item, 30. The 0 after it is the completable result, since the last of the three
  // words sent was 0; a page sent with 1, 1, 1 shows 1 there. The final 1 is the number sent just
  // before the items.
  EXPECT_EQ(JournalCount("CGQuestFrame::SetProgress(\"Title\", 1, 30, 0, 1)"), 1u);
  ASSERT_EQ(Handle(393, pm::OfferReward(NPC, 10, "Title", "Thanks", 0, {{7, 30}}, {}, {{40, 1, 2}}, 90)), 1);
  ASSERT_EQ(npc->m_emoteQueue.Count(), 1u);
  EXPECT_EQ(npc->m_emoteQueue[0].emote, 7u);
  EXPECT_EQ(JournalCount("CGQuestFrame::SetDialogText(3, \"Thanks\", 0xF130000300000002, 10)"), 1u);
  // No choices, so their count and item are both 0, then one reward with item 40, and the money
  // 90.
  EXPECT_EQ(JournalCount("CGQuestFrame::SetRewards(\"Title\", 0, 0, 1, 40, 90, 0)"), 1u);

  // Invalid quests and the full log.
  ConsoleCapture console;
  const struct {
    uint32_t    reason;
    const char* error;
  } invalid[] = {{1, "ERR_QUEST_FAILED_LOW_LEVEL"}, {15, "ERR_QUEST_FAILED_MISSING_ITEMS"}, {3, nullptr}};
  // Reasons 1 and 15 show their error and print nothing. Reason 3 has no error and falls back to
  // the console line. In all three rows closing the quest frame is the last step.
  for (const auto& i : invalid) {
    s_journal.clear();
    console.Clear();
    ASSERT_EQ(Handle(395, pm::QuestInvalid(i.reason)), 1);
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), i.error ? 1u : 0u);
    if (i.error) {
      EXPECT_EQ(JournalCount(std::string("CGGameUI::DisplayError(") + i.error + ")"), 1u);
    }
    EXPECT_EQ(console.Count("Invalid quest!"), i.error ? 0u : 1u);
    EXPECT_EQ(s_journal.back(), "CGQuestFrame::Close");
  }
  s_journal.clear();
  ASSERT_EQ(Handle(401, {}), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_LOG_FULL)"), 1u);

  // 383 marks units that are quest givers only.
  ASSERT_EQ(Handle(383, pm::QuestGiverStatus(NPC, 2)), 1);
  EXPECT_EQ(npc->GetQuestGiverStatus(), 2u);
  CGUnit_C* other = CreateUnit(UNIT_A, 1);
  ASSERT_EQ(Handle(383, pm::QuestGiverStatus(UNIT_A, 2)), 1);
  EXPECT_EQ(other->GetQuestGiverStatus(), 0u);
  ASSERT_EQ(Handle(383, pm::QuestGiverStatus(ITEM + 23, 2)), 1) << "an item is ignored";
}

// Covers what is shown when a quest ends well or badly, and what happens when a name is not cached
// at that moment: the line is held back until its record arrives, then shown.
TEST_F(PlayerNpcTest, QuestCompletionNamesItsRewardsAndFailuresWaitForTheQuestRecord) {
  WriteFriendAndFoeTemplates();
  // The player and the NPC share faction template 1 from the tables just written, which makes the
  // NPC friendly. The repeated status request checked below goes to quest givers in view.
  ActivePlayer({{UNIT_FIELD_FACTIONTEMPLATE, 1}});
  CreateUnit(NPC, 1, {{UNIT_FIELD_FACTIONTEMPLATE, 1}, {UNIT_FIELD_BYTES_1, 0x2u << 8}});   // a friendly quest giver
  LootInitialize();   // as entering the world does
  // The money line takes its coin names from script globals, so the script engine has to run and
  // hold them before a reward is shown.
  ASSERT_EQ(FrameScript_Initialize(), 1);
  FrameScript_SetGlobalString("SILVER", "Silver");
  FrameScript_SetGlobalString("COPPER", "Copper");
  FrameScript_SetGlobalString("GOLD", "Gold");
  Quest(10, "The Ring");
  ItemRecord(700, "Sword");
  // Switched on after Sword was stored and before Shield, so the same message meets one item name
  // at hand and one still to come.
  cachetest::Items().Hold(true);
  ItemRecord(701, "Shield");

  s_journal.clear();
  ASSERT_EQ(Handle(397, pm::QuestComplete(10, 40, 150, {{700, 1}, {701, 1}})), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_COMPLETE_S, \"The Ring\")"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_REWARD_EXP_I)"), 1u);
  // 150 / 100 gives 1 silver and the remainder is 50 copper; a coin whose amount is zero is not
  // named.
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_REWARD_MONEY_S, \"1 Silver, 50 Copper\")"), 1u)
      << "silver first, the gold left out";
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_REWARD_ITEM_S, \"Sword\")"), 1u);
  EXPECT_EQ(JournalCount("CGQuestFrame::Close"), 1u);
  size_t asked = 0;
  // Counts the status requests (382) whose eight body bytes are exactly the NPC's GUID, compared
  // with the constant as it lies in memory.
  for (const SENTMSG& m : s_sentMessages)
    asked += m.id == 382 && m.body.size() == 8 && !memcmp(m.body.data(), &NPC, 8);
  EXPECT_EQ(asked, 1u) << "word 1 of the quest is 0: the quest givers in view are asked again";
  // Cleared before the delivery, so the Shield line counted next can only come from the record's
  // arrival.
  s_journal.clear();
  cachetest::Items().Deliver();
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_REWARD_ITEM_S, \"Shield\")"), 1u) << "when it arrives";
  cachetest::Items().Hold(false);

  // 10203 copper: all three coins; 10000: gold alone.
  s_journal.clear();
  ASSERT_EQ(Handle(397, pm::QuestComplete(10, 0, 10203, {})), 1);
  ASSERT_EQ(Handle(397, pm::QuestComplete(10, 0, 10000, {})), 1);
  // 10203 splits into 1 * 10000 + 2 * 100 + 3. For 10000 both remainders are zero, which leaves
  // the gold alone.
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_REWARD_MONEY_S, \"1 Gold, 2 Silver, 3 Copper\")"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_REWARD_MONEY_S, \"1 Gold\")"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_REWARD_EXP_I)"), 0u);

  // Failures: by reason; an uncached quest shows its line when the record comes.
  const struct {
    uint32_t                 reason;
    std::vector<std::string> errors;
  } failures[] = {
      {4, {"CGGameUI::DisplayError(ERR_QUEST_FAILED_BAG_FULL_S, \"The Ring\")", "CGGameUI::DisplayError(ERR_INV_FULL)"}},
      {48, {"CGGameUI::DisplayError(ERR_QUEST_FAILED_BAG_FULL_S, \"The Ring\")", "CGGameUI::DisplayError(ERR_INV_FULL)"}},
      {16, {"CGGameUI::DisplayError(ERR_QUEST_FAILED_MAX_COUNT_S, \"The Ring\")"}},
      {2, {"CGGameUI::DisplayError(ERR_QUEST_FAILED_S, \"The Ring\")"}},
  };
  for (const auto& f : failures) {
    s_journal.clear();
    ASSERT_EQ(Handle(398, pm::QuestFailed(10, f.reason)), 1);
    // Keeps just the error lines, in their order. The comparison therefore also fixes that reasons
    // 4 and 48 show the quest's line before ERR_INV_FULL.
    std::vector<std::string> shown;
    for (const std::string& line : s_journal)
      if (line.rfind("CGGameUI::DisplayError", 0) == 0)
        shown.push_back(line);
    EXPECT_EQ(shown, f.errors) << f.reason;
    EXPECT_EQ(JournalCount("CGQuestFrame::Close"), 1u);
  }
  s_journal.clear();
  ASSERT_EQ(Handle(398, pm::QuestFailed(11, 16)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u);
  // Storing the record releases the waiting line. It still has to be the one for reason 16, so the
  // reason is kept along with the wait.
  Quest(11, "Late");
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_FAILED_MAX_COUNT_S, \"Late\")"), 1u);
  FrameScript_Destroy();
  LootShutdown();
}

// Builds two logged quests that differ in what they can report: quest 10 has a game object
// objective and no event text, quest 12 has an event text, and both need item 23.
TEST_F(PlayerNpcTest, QuestUpdatesNameObjectivesKillsAndItemsStillNeeded) {
  // Log entries are six words apart from player word 343 on, each starting with the quest id, so
  // quest 12 sits at 343 + 6.
  CGPlayer_C* player = ActivePlayer({{PW + 343, 10}, {PW + 343 + 6, 12}});   // quest log entries 0 and 1
  ConsoleCapture console;
  ASSERT_EQ(FrameScript_Initialize(), 1);   // the kill credit's plural
  Quest(10, "The Ring", [](QuestCache& q) {
    // The flag tells a game object from a creature with the same number. The first kill message
    // below sends 77 with the top bit set to match this objective.
    q.m_objectives[0].m_target = (int32_t)(QUEST_TARGET_GAMEOBJECT | 77);
    snprintf(q.m_objectives[0].m_text, sizeof q.m_objectives[0].m_text, "Crates opened");
    q.m_objectives[1].m_itemId    = 23;
    q.m_objectives[1].m_itemCount = 3;
  });
  Quest(12, "Other", [](QuestCache& q) {
    q.m_objectives[0].m_itemId    = 23;
    q.m_objectives[0].m_itemCount = 5;
    snprintf(q.m_eventText, sizeof q.m_eventText, "Event done");
  });
  ItemRecord(23, "Gem");
  CreatureStats_C wolf;
  wolf.m_names.Set(0, "Wolf");
  // Stored before UNIT_A is created: the unit has entry 500 and must find its creature record,
  // which the check on m_creatureStats confirms.
  g_creatureCache.StoreRecord(wolf, 500);
  CreatureStats_C bear;
  bear.m_names.Set(0, "Bear");
  g_creatureCache.StoreRecord(bear, 501);

  // 402-404 for a quest the cache does not hold.
  for (uint32_t id : {402u, 403u}) {
    console.Clear();
    ASSERT_EQ(Handle(id, pm::QuestId(99)), 1);
    EXPECT_EQ(console.Count("Unkown questID (99) in QuestUpdate"), 1u) << id;
  }
  s_journal.clear();
  ASSERT_EQ(Handle(402, pm::QuestId(10)), 1);
  ASSERT_EQ(Handle(403, pm::QuestId(10)), 1);
  ASSERT_EQ(Handle(403, pm::QuestId(12)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_FAILED_S, \"The Ring\")"), 1u);
  // Quest 10 has no event text and gets the general line for message 403, while quest 12 shows its
  // own "Event done".
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_UNKNOWN_COMPLETE)"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_OBJECTIVE_COMPLETE_S, \"Event done\")"), 1u);

  // Kills: over a victim of that creature; the creature's name for another victim or none.
  CGUnit_C* victim = CreateUnit(UNIT_A, 1);   // entry 500
  ASSERT_NE(victim, nullptr);
  ASSERT_NE(victim->m_creatureStats, nullptr);
  s_journal.clear();
  ASSERT_EQ(Handle(404, pm::QuestAddKill(10, (int32_t)(0x80000000u | 77), 1, 4, 0)), 1);
  ASSERT_EQ(Handle(404, pm::QuestAddKill(10, 501, 2, 5, UNIT_A)), 1) << "a victim of another entry";
  ASSERT_EQ(Handle(404, pm::QuestAddKill(10, 501, 3, 5, 0)), 1);
  ASSERT_EQ(Handle(404, pm::QuestAddKill(10, 500, 1, 6, UNIT_A)), 1);
  // Of the four messages, the game object gives the FOUND line and the two for creature 501 give
  // the KILL lines. The last one adds no line, because UNIT_A is of entry 500 and carries the
  // credit itself.
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_ADD_FOUND_SII)"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_ADD_KILL_SII)"), 2u);
  // The 6 is the required total from the last message, 1 of 6.
  EXPECT_EQ(victim->m_killCreditNeeded, 6) << "the credit over the victim";
  EXPECT_EQ(Messages("PLAYERMSGERROR"), 0u);

  // Items: none needed shows nothing; a needed one shows (owned + count, at most required).
  s_journal.clear();
  ASSERT_EQ(Handle(405, pm::QuestAddItem(24, 1)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u);
  // The player owns one item 23 and one more is announced, so quest 10 counts 2 of its 3. Quest 12
  // needs the same item but adds no second line.
  ASSERT_EQ(Handle(405, pm::QuestAddItem(23, 1)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_QUEST_ADD_ITEM_SII)"), 1u) << "the first quest that reports ends it";
  // The message only reports. The inventory still counts the single item that ActivePlayer placed
  // in slot 23.
  EXPECT_EQ(player->m_bag.CountItems(23, 0), 1u);

  // A shared quest reaches the dialog, which waits for the sharer's name itself.
  s_journal.clear();
  ASSERT_EQ(Handle(407, pm::QuestConfirmAccept(10, "The Ring", OTHER)), 1);
  EXPECT_EQ(JournalCount("CGQuestFrame::OfferSharedQuest(10, \"The Ring\", 0x0000000100000002)"), 1u);
  Destroy(UNIT_A);   // its pending credit shows while the scripts are there
  FrameScript_Destroy();
}

// ---- trainer -------------------------------------------------------------------------------------------------
TEST_F(PlayerNpcTest, OnlyTheTrainerAskedForLastOpensAndFailuresPrint) {
  CGPlayer_C* player = ActivePlayer();
  ConsoleCapture console;
  // Opens the window for a different trainer first, so that the request to NPC has something to
  // close.
  CGClassTrainerFrame::SetTrainer(0, UNIT_A);
  ASSERT_EQ(CGClassTrainerFrame::GetTrainerGUID(), UNIT_A);
  player->RequestTrainerList(NPC);
  ASSERT_EQ(SentIds(), std::vector<uint32_t>{418});
  EXPECT_EQ(s_sentMessages[0].body, testpeer::Writer().U64(NPC).Get());
  EXPECT_EQ(CGClassTrainerFrame::GetTrainerGUID(), 0u) << "the window closes first";

  pm::TrainerService s;
  s.spell = 133, s.money = 10, s.level = 4, s.abilities[2] = 99;
  // The result is still 1: the body is complete and read to its end, but UNIT_A is not the trainer
  // asked last.
  ASSERT_EQ(Handle(419, pm::TrainerList(UNIT_A, 0, {s}, "Hi")), 1);
  EXPECT_EQ(CGClassTrainerFrame::GetTrainerGUID(), 0u) << "another trainer's list is dropped";
  ASSERT_EQ(Handle(419, pm::TrainerList(NPC, 2, {s, s}, "Welcome")), 1);
  EXPECT_EQ(CGClassTrainerFrame::GetTrainerGUID(), NPC);
  EXPECT_EQ(CGClassTrainerFrame::GetTrainerType(), 2u);
  EXPECT_STREQ(CGClassTrainerFrame::GetGreeting(), "Welcome");
  const TrainerServiceInfo* row = CGClassTrainerFrame::GetRow(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(CGClassTrainerFrame::GetNumRows(), 3u) << "two services and their header";
  // A spell id of -1 marks the header row, so the services start at row 1.
  EXPECT_EQ(row->spellId, -1);
  const TrainerServiceInfo* service = CGClassTrainerFrame::GetRow(1);
  EXPECT_EQ(service->spellId, 133);
  EXPECT_EQ(service->moneyCost, 10u);
  EXPECT_EQ(service->levelReq, 4u);
  EXPECT_EQ(service->abilityReq[2], 99u);

  const char* lines[] = {"Trainer service 133 unavailable", "Not enough money for trainer service 133",
                         "Not enough skill points for trainer service 133"};
  // Runs one step past the three known errors. Error 3 is handled but prints nothing, and the
  // checks on `error` keep lines[] from being read past its end.
  for (uint32_t error = 0; error < 4; ++error) {
    console.Clear();
    ASSERT_EQ(Handle(422, pm::TrainerBuyFailed(NPC, 133, error)), 1);
    EXPECT_EQ(console.Lines().size(), error < 3 ? 1u : 0u);
    if (error < 3) {
      EXPECT_EQ(console.Count(lines[error]), 1u);
    }
  }
}

// Hostile trainer lists leave the open list as it was; a state past the table is unavailable,
// and a long greeting is cut to the window's text.
TEST_F(PlayerNpcTest, HostileTrainerListsLeaveTheListIntact) {
  CGPlayer_C* player = ActivePlayer();
  player->RequestTrainerList(NPC);
  pm::TrainerService s;
  s.spell = 133;
  // The state every bad list below has to leave alone: trainer NPC, type 2, a header with two
  // services, and the greeting.
  ASSERT_EQ(Handle(419, pm::TrainerList(NPC, 2, {s, s}, "Welcome")), 1);
  ASSERT_EQ(CGClassTrainerFrame::GetNumRows(), 3u);
  // With an empty greeting the body's last byte is the string's terminator; overwriting it leaves
  // a greeting that never ends.
  testpeer::Bytes unterminated = pm::TrainerList(NPC, 2, {s}, "");
  unterminated.back() = 'x';
  const struct {
    const char*     name;
    testpeer::Bytes body;
  } hostile[] = {
      {"count past the bytes", pm::TrainerList(NPC, 0, {s}, "G", 2)},
      {"count 2^32 - 1", pm::TrainerList(NPC, 0, {}, "G", 0xFFFFFFFF)},
      {"greeting without a terminator", unterminated},
      {"another trainer", pm::TrainerList(UNIT_A, 0, {s}, "G")},
  };
  for (const auto& h : hostile) {
    SCOPED_TRACE(h.name);
    // The result is not compared, because the rows differ: the malformed lists are refused, while
    // the list from another trainer is read and dropped.
    Handle(419, h.body);
    EXPECT_EQ(CGClassTrainerFrame::GetTrainerGUID(), NPC);
    EXPECT_EQ(CGClassTrainerFrame::GetTrainerType(), 2u);
    EXPECT_EQ(CGClassTrainerFrame::GetNumRows(), 3u);
    EXPECT_STREQ(CGClassTrainerFrame::GetGreeting(), "Welcome");
  }
  s.state = 200;
  ASSERT_EQ(Handle(419, pm::TrainerList(NPC, 2, {s}, std::string(600, 'g'))), 1);
  ASSERT_EQ(CGClassTrainerFrame::GetNumRows(), 2u);
  EXPECT_EQ(CGClassTrainerFrame::GetRow(1)->state, TRAINER_SERVICE_UNAVAILABLE);
  // The one service is counted under index 1, the replaced state, and not under the 200 that was
  // sent.
  EXPECT_EQ(CGClassTrainerFrame::GetSkillLine(0)->stateCount[1], 1u);
  // 600 characters were sent; one place in the window's text is kept for the terminator.
  EXPECT_EQ(std::string(CGClassTrainerFrame::GetGreeting()), std::string(TRAINER_GREETING_CHARS - 1, 'g'));
  CGClassTrainerFrame::SetTrainer(0, 0);
}

// ---- bad bodies -------------------------------------------------------------------------------------------------
// Every valid body cut short anywhere is refused once and changes nothing; hostile counts are
// refused or kept to the room; each time the next valid message applies.
TEST_F(PlayerNpcTest, BadBodiesAreRefusedOnceAndTheNextMessageApplies) {
  CGPlayer_C* player = ActivePlayer();
  CreateUnit(NPC, 1, {{UNIT_FIELD_BYTES_1, 0x2u << 8}});
  // Makes NPC the trainer asked last. Without it the valid 419 bodies below would be dropped
  // instead of applied.
  player->RequestTrainerList(NPC);
  pm::TrainerService service;
  const std::vector<std::pair<uint32_t, testpeer::Bytes>> valid = {
      {367, pm::VendorList(VENDOR, {{1, 700, 9, 5, 100, 0, 1}})},
      {367, pm::VendorList(VENDOR, {}, 1)},
      {369, pm::SellResult(VENDOR, ITEM, 1)},
      {372, pm::VendorAvailable(VENDOR, 1, 2)},
      {373, pm::BuyFailed(VENDOR, 1, 1, 2)},
      {383, pm::QuestGiverStatus(NPC, 1)},
      {385, pm::QuestList(NPC, "Hi", 0, 0, {{1, 0, 0, "T"}})},
      {388, pm::QuestDetails(NPC, 1, "T", "D", "O", 0, {{1, 1, 1}}, {{2, 1, 1}}, 5, {{1, 2}})},
      {391, pm::RequestItems(NPC, 1, "T", "X", 0, 0, 0, {{1, 1, 1}}, 1, 1, 1)},
      {393, pm::OfferReward(NPC, 1, "T", "X", 0, {{1, 2}}, {{1, 1, 1}}, {}, 3)},
      {395, pm::QuestInvalid(1)},
      {397, pm::QuestComplete(1, 0, 0, {{5, 1}})},
      {398, pm::QuestFailed(1, 2)},
      {402, pm::QuestId(1)},
      {403, pm::QuestId(1)},
      {404, pm::QuestAddKill(1, 5, 1, 2, 0)},
      {405, pm::QuestAddItem(1, 1)},
      {407, pm::QuestConfirmAccept(1, "T", OTHER)},
      {419, pm::TrainerList(NPC, 0, {service}, "G")},
      {422, pm::TrainerBuyFailed(NPC, 1, 1)},
  };
  for (const auto& [id, body] : valid) {
    // Tries each shorter version of the body, from empty to one byte missing. None may pass as
    // complete, so adding an optional field at the end of a message would break this loop.
    for (size_t cut = 0; cut < body.size(); ++cut) {
      SCOPED_TRACE(std::to_string(id) + " cut at " + std::to_string(cut));
      s_messages.clear();
      s_journal.clear();
      testpeer::Bytes shortBody(body.begin(), body.begin() + (long)cut);
      EXPECT_EQ(Handle(id, shortBody), 0);
      EXPECT_EQ(Refusals(), 1u);
      // An entry here would mean that the handler acted before it had read everything. front() is
      // evaluated only when the check fails, so an empty journal is no problem.
      EXPECT_TRUE(s_journal.empty()) << s_journal.front();
    }
    // Cleared once for both calls that follow, so the zero refusals cover the longer body and the
    // exact one.
    s_messages.clear();
    testpeer::Bytes longer = body;
    longer.insert(longer.end(), {1, 2, 3});
    EXPECT_EQ(Handle(id, longer), 1) << id << ": bytes past the fields are read and left";
    EXPECT_EQ(Handle(id, body), 1) << id;
    EXPECT_EQ(Refusals(), 0u) << id;
  }

  // Hostile counts and strings.
  std::vector<pm::VendorItem> many(129, pm::VendorItem{3, 800, 1, 1, 1, 0, 1});
  // Marks the last two goods with their own item ids, so the window shows where the list was cut:
  // 827 as the last item means that 128 were kept and the 129th was left out.
  many[127].item = 827, many[128].item = 828;
  std::string longTitle(300, 'x');
  // A count above the room is cut down if the body really holds that many entries: 129 goods
  // become 128, 7 choices 6, 5 rewards 4, and a 300-character title keeps 63. If the body holds
  // fewer than the count says, the message is refused, even when the entries present would have
  // filled the room, as with 128 goods under a count of 129.
  const struct {
    uint32_t        id;
    testpeer::Bytes body;
    int             refused;     // else handled with the kept part, one warning
    std::string     applied;     // a journal line of what was kept
  } hostile[] = {
      {367, pm::VendorListCount(VENDOR, 129, many), 0, ""},   // 128 goods, the last 827 (below)
      {367, pm::VendorListCount(VENDOR, 255, {}), 1, ""},
      {367, pm::VendorListCount(VENDOR, 129, {many.begin(), many.begin() + 128}), 1, ""},
      {385, pm::QuestList(NPC, "Hi", 0, 0, std::vector<pm::GreetingQuest>(33, {1, 0, 0, "T"})), 0,
       "CGQuestFrame::ShowGreeting"},
      {388, pm::QuestDetails(NPC, 1, "T", "D", "O", 0, std::vector<pm::QuestItem>(7, {1, 1, 1}),
                             std::vector<pm::QuestItem>(5, {2, 1, 1}), 5, {}),
       0, "CGQuestFrame::SetRewards(\"T\", 6, 1, 4, 2, 5, 0)"},
      {388, pm::QuestDetails(NPC, 1, "T", "D", "O", 0, {}, {}, 5, {{1, 2}}, 0xFFFFFFFF), 1, ""},
      {391, pm::RequestItems(NPC, 1, "T", "X", 0, 0, 0, std::vector<pm::QuestItem>(7, {1, 1, 1}), 1, 1, 1), 0,
       "CGQuestFrame::SetProgress(\"T\", 6, 1, 1, 0)"},
      {419, pm::TrainerList(NPC, 0, {service}, "G", 2), 1, ""},
      {419, pm::TrainerList(NPC, 0, {}, "G", 0xFFFFFFFF), 1, ""},
      {385, pm::QuestList(NPC, longTitle, 0, 0, {{1, 0, 0, longTitle}}), 0,
       "CGQuestFrame::AddAvailableQuest(1, \"" + std::string(63, 'x') + "\", 0, 1)"},
      {407, testpeer::Writer().U32(1).Raw(testpeer::Bytes(40, 'a')).Get(), 1, ""},   // unterminated
  };
  for (const auto& h : hostile) {
    SCOPED_TRACE(std::to_string(h.id) + " " + h.applied);
    s_messages.clear();
    s_journal.clear();
    EXPECT_EQ(Handle(h.id, h.body), h.refused ? 0 : 1);
    EXPECT_EQ(Refusals(), h.refused ? 1u : 0u);
    if (h.refused) {
      EXPECT_TRUE(s_journal.empty());
    }
    else if (!h.applied.empty())
      EXPECT_EQ(JournalCount(h.applied), 1u);
    // Read before the quest dialog that follows takes the interaction from the vendor.
    if (&h == &hostile[2]) {
      // The 128 goods come from the first row; the two refused lists after it must not have
      // replaced them.
      ASSERT_EQ(CGMerchantFrame::GetNumItems(), 128u) << "the refused lists kept the window's goods";
      EXPECT_EQ(CGMerchantFrame::GetGoods(127)->itemId, 827u);
    }
  }
  s_journal.clear();
  EXPECT_EQ(Handle(367, pm::VendorList(VENDOR, {}, 0)), 1) << "the next list applies";
  EXPECT_EQ(CGMerchantFrame::GetNumItems(), 0u);
  EXPECT_EQ(CGMerchantFrame::GetVendorGUID(), VENDOR);
  CGMerchantFrame::Close();
}

// ---- the player's requests and item moves -----------------------------------------------------------------------
TEST_F(PlayerNpcTest, RequestsLeaveByteForByte) {
  CGPlayer_C* player = ActivePlayer();
  using testpeer::Writer;
  // Names who offered the resurrection. The first answer goes to OTHER and uses the offer up,
  // which is why the row that answers again sends nothing.
  PlayerSetResurrectOfferer(OTHER);
  // The rows run in order and share state: the second resurrect row relies on the first, and the
  // stored binder comes last because it changes what ActivateBinder(NPC) does.
  const struct {
    const char*          what;
    std::function<void()> act;
    uint32_t             id;   // 0: nothing sent
    // A container is sent as one byte: 255 for the player's own slots, or the inventory slot a bag
    // sits in, 19 for BAG. Splitting 3 from BAG slot 0 to slot 25 gives 19, 0, 255, 25, 3. The
    // order of the two places differs by action: SwapInvSlots(23, 30) sends 30 before 23, while
    // the same move through SwapItem sends 23 before 30.
    testpeer::Bytes      body;
  } rows[] = {
      {"inspect", [&] { player->NotifyInspect(OTHER); }, 263, Writer().U64(OTHER).Get()},
      {"inspect nobody", [&] { player->NotifyInspect(0); }, 0, {}},
      {"resurrect", [&] { CGPlayer_C::ResurrectResponse(1); }, 335, Writer().U64(OTHER).U8(1).Get()},
      {"resurrect again", [&] { CGPlayer_C::ResurrectResponse(0); }, 0, {}},
      {"repop alive", [&] { player->RepopMe(); }, 0, {}},
      {"vendor", [&] { player->ListInventory(VENDOR); }, 366, Writer().U64(VENDOR).Get()},
      {"quest giver", [&] { player->QuestGiverHello(NPC); }, 384, Writer().U64(NPC).Get()},
      {"binder", [&] { player->ActivateBinder(NPC); }, 423, Writer().U64(NPC).Get()},
      {"banker", [&] { player->ActivateBanker(NPC); }, 425, Writer().U64(NPC).Get()},
      {"petitions", [&] { player->ActivatePetitionVendor(NPC); }, 429, Writer().U64(NPC).Get()},
      {"tabard", [&] { player->RequestTabardDesigner(NPC); }, 483, Writer().U64(NPC).Get()},
      {"swap slots", [&] { player->SwapInvSlots(23, 30); }, 256, Writer().U8(30).U8(23).Get()},
      {"swap same", [&] { player->SwapInvSlots(23, 23); }, 0, {}},
      {"split", [&] { player->SplitItem(BAG, 0, PLAYER, 25, 3); }, 257, Writer().U8(19).U8(0).U8(255).U8(25).U8(3).Get()},
      {"split nowhere", [&] { player->SplitItem(0, 0, PLAYER, 25, 3); }, 0, {}},
      {"to bag", [&] { player->SwapInvItemToBag(PLAYER, 23, BAG); }, 254, Writer().U8(255).U8(23).U8(19).Get()},
      {"to unknown bag", [&] { player->SwapInvItemToBag(PLAYER, 23, NPC); }, 0, {}},
      {"loot slot", [&] { player->AutostoreLootItem(3); }, 251, Writer().U8(3).Get()},
      {"bag item", [&] { player->AutostoreBagItem(BAG, 1, 7); }, 252, Writer().U8(19).U8(1).U8(7).Get()},
      {"sell", [&] { player->SellItem(2, VENDOR, ITEM + 23); }, 368, Writer().U64(VENDOR).U64(ITEM + 23).U8(2).Get()},
      {"buy", [&] { player->BuyItem(VENDOR, 700, 5, 1); }, 370, Writer().U64(VENDOR).U32(700).U8(5).U8(1).Get()},
      {"buy in slot", [&] { player->BuyItemInSlot(700, 5, VENDOR, BAG, 2); }, 371,
       Writer().U64(VENDOR).U32(700).U64(BAG).U8(2).U8(5).Get()},
      {"undress", [&] { CGPlayer_C::Undress(); }, 32, {}},
      {"swap in the backpack", [&] { player->SwapItem(ITEM + 23, PLAYER, 23, PLAYER, 30, 0); }, 256,
       Writer().U8(23).U8(30).Get()},
      {"bag to backpack", [&] { player->SwapItem(ITEM + 50, BAG, 0, PLAYER, 30, 0); }, 255,
       Writer().U8(255).U8(30).U8(19).U8(0).Get()},
      {"from the ground", [&] { player->SwapItem(ITEM + 60, 0, 0, BAG, 2, 0); }, 258,
       Writer().U64(ITEM + 60).U8(19).U8(2).Get()},
      {"to an unknown bag", [&] { player->SwapItem(ITEM + 23, PLAYER, 23, NPC, 2, 0); }, 0, {}},
      {"off into an empty slot", [&] { player->SwapItem(ITEM + 4, PLAYER, 4, PLAYER, 30, 0); }, 256,
       Writer().U8(4).U8(30).Get()},
      {"the stored binder", [&] { PlayerSetBinder(NPC), player->ActivateBinder(NPC); }, 0, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    s_sentMessages.clear();
    r.act();
    // Exactly one message or none, so an action that sends something extra fails here before its
    // body is looked at.
    ASSERT_EQ(s_sentMessages.size(), r.id ? 1u : 0u);
    if (r.id) {
      EXPECT_EQ(s_sentMessages[0].id, r.id);
      EXPECT_EQ(s_sentMessages[0].body, r.body);
    }
  }

  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_DEATHBINDALREADYBOUND)"), 1u) << "the stored binder";
  s_sentMessages.clear();
  // Written straight into the unit's words. With the health at 100 the "repop alive" row sent
  // nothing; at 0 the same call sends 333.
  player->m_unit->words[UF_HEALTH] = 0;
  player->RepopMe();
  EXPECT_EQ(SentIds(), std::vector<uint32_t>{333});
}

// Follows a move that would bind an item: it is put on a waiting list, the interface gets an event
// with the index, and ConfirmPendingEquip either sends the move or unlocks the items.
TEST_F(PlayerNpcTest, BindOnEquipItemsWaitForTheirConfirmationOrTheirRecord) {
  CGPlayer_C* player = ActivePlayer();
  ASSERT_EQ(FrameScript_Initialize(), 1);
  // One entry for each event id, all null except the two events the watcher registers by name. The
  // vector lives past FrameScript_ClearScriptEvents at the end of the case.
  std::vector<const char*> names(NUM_GAME_SCRIPT_EVENTS, nullptr);
  names[EVENT_EQUIP_BIND_CONFIRM]     = "EQUIP_BIND_CONFIRM";
  names[EVENT_AUTOEQUIP_BIND_CONFIRM] = "AUTOEQUIP_BIND_CONFIRM";
  FrameScript_SetScriptEvents(names.data(), NUM_GAME_SCRIPT_EVENTS);
  {
    // The inner block ends the watcher's life before the event names are cleared and the script
    // engine is destroyed.
    EventWatcher watcher;
    // "seen or ''" covers the first event, when the global does not exist yet; arg1 is the index
    // to give to ConfirmPendingEquip.
    watcher.SetOnEventHandler("seen = (seen or '') .. event .. ':' .. (arg1 or '') .. ' '");
    watcher.RegisterScriptEvent("EQUIP_BIND_CONFIRM");
    watcher.RegisterScriptEvent("AUTOEQUIP_BIND_CONFIRM");
    ItemRecord(23, "Ring", 2);
    ItemRecord(50, "Cloak", 2);

    // Into the equipment: nothing leaves, the interface is asked; accept sends the swap.
    player->SwapItem(ITEM + 23, PLAYER, 23, PLAYER, 11, 0);
    EXPECT_TRUE(s_sentMessages.empty());
    EXPECT_EQ(Seen(), "EQUIP_BIND_CONFIRM:0 ");
    CGPlayer_C::ConfirmPendingEquip(0, 1);
    ASSERT_EQ(SentIds(), std::vector<uint32_t>{256});
    EXPECT_EQ(s_sentMessages[0].body, testpeer::Writer().U8(23).U8(11).Get());
    EXPECT_EQ(CGPlayer_C::PendingEquipCount(), 0u);

    // Out of a bag: refusing unlocks both sides; an index past the list does nothing.
    s_sentMessages.clear();
    FrameScript_SetGlobalString("seen", "");
    player->SwapItem(ITEM + 50, BAG, 0, PLAYER, 4, 0);
    EXPECT_EQ(Seen(), "EQUIP_BIND_CONFIRM:0 ") << "the freed record is reused";
    s_journal.clear();
    CGPlayer_C::ConfirmPendingEquip(5, 0);
    EXPECT_TRUE(s_journal.empty());
    CGPlayer_C::ConfirmPendingEquip(0, 0);
    // 0x132 is ITEM + 50, the cloak from the bag, and 0x104 is ITEM + 4, the item in slot 4 that
    // it would have replaced.
    EXPECT_EQ(JournalCount("CGGameUI::UnlockItem(0x4000000000000132)"), 1u);
    EXPECT_EQ(JournalCount("CGGameUI::UnlockItem(0x4000000000000104)"), 1u);
    EXPECT_TRUE(s_sentMessages.empty());

    // A record that comes later runs the confirmation then.
    cachetest::Items().Hold(true);
    ItemRecord(24, "Amulet", 2);
    FrameScript_SetGlobalString("seen", "");
    player->SwapItem(ITEM + 24, PLAYER, 24, PLAYER, 2, 0);
    EXPECT_EQ(Seen(), "");
    // The move holds its place in the list while the record is awaited. The event with the index
    // follows only when the record is delivered.
    EXPECT_EQ(CGPlayer_C::PendingEquipCount(), 1u);
    cachetest::Items().Deliver();
    EXPECT_EQ(Seen(), "EQUIP_BIND_CONFIRM:0 ");
    EXPECT_TRUE(s_sentMessages.empty());
    CGPlayer_C::ConfirmPendingEquip(0, 1);
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{256});
    cachetest::Items().Hold(false);

    // Auto-equip from the cursor: its own event; accepting picks the item up again and sends 253.
    s_sentMessages.clear();
    FrameScript_SetGlobalString("seen", "");
    CGGameUI::PickupItem(0, true, ITEM + 50, BAG, 1);
    player->AutoEquipItem(0);
    EXPECT_TRUE(s_sentMessages.empty());
    EXPECT_EQ(Seen(), "AUTOEQUIP_BIND_CONFIRM:0 ");
    CGPlayer_C::ConfirmPendingEquip(0, 1);
    ASSERT_EQ(SentIds(), std::vector<uint32_t>{253});
    EXPECT_EQ(s_sentMessages[0].body, testpeer::Writer().U8(19).U8(0).Get());
    EXPECT_EQ(CGGameUI::GetCursorItem(), 0u) << "the cursor is emptied after a send";

    // The waiting confirmations are bounded: past 64 a move is dropped with a warning.
    s_sentMessages.clear();
    s_messages.clear();
    // The first 64 moves each take a place, even though they all name the same item; the last two
    // give the two warnings.
    for (int i = 0; i < 66; ++i)
      player->SwapItem(ITEM + 23, PLAYER, 23, PLAYER, 11, 0);
    EXPECT_EQ(CGPlayer_C::PendingEquipCount(), 64u);
    EXPECT_EQ(Messages("EQUIPCONFIRMFULL|23"), 2u);
    EXPECT_TRUE(s_sentMessages.empty());
    PlayerForgetEquipConfirmations();

    // An equipped item auto-equipped goes back; a bound one is sent at once.
    s_sentMessages.clear();
    CGGameUI::PickupItem(4, true, ITEM + 4, PLAYER, 1);
    player->AutoEquipItem(0);
    EXPECT_TRUE(s_sentMessages.empty());
    EXPECT_EQ(CGGameUI::GetCursorItem(), 0u);
  }
  FrameScript_ClearScriptEvents();
  FrameScript_Destroy();
}

// Sets up a player who fails every later check and then removes one obstacle at a time, so the
// error shown tells which check comes first: colors, guild, existing design, rank, money.
TEST_F(PlayerNpcTest, TabardDesignChecksComeInOrder) {
  // Guild 8 in player word 145, rank 1 in word 146, and a purse one copper short of the price.
  CGPlayer_C* player = ActivePlayer({{PW + 145, 8}, {PW + 146, 1}, {UNIT_FIELD_COINAGE, 99999}});
  auto errors = [] {
    std::vector<std::string> shown;
    for (const std::string& line : s_journal)
      if (line.rfind("CGGameUI::DisplayError", 0) == 0)
        shown.push_back(line);
    return shown;
  };
  auto save = [&](int32_t background) {
    s_journal.clear();
    s_sentMessages.clear();
    player->SaveTabardDesign(1, 2, 1, 3, background, NPC);
    return errors();
  };
  // 18 gets past this check while 19 and -1 do not. The value is signed, so a test against the
  // upper end alone would let -1 through.
  EXPECT_EQ(save(19), std::vector<std::string>{"CGGameUI::DisplayError(ERR_GUILDEMBLEM_INVALID_TABARD_COLORS)"});
  EXPECT_EQ(save(-1), std::vector<std::string>{"CGGameUI::DisplayError(ERR_GUILDEMBLEM_INVALID_TABARD_COLORS)"});
  // The player's guild id is already 8, but without a cached record for it the answer is the same
  // as for having no guild.
  EXPECT_EQ(save(18), std::vector<std::string>{"CGGameUI::DisplayError(ERR_GUILDEMBLEM_NOGUILD)"});
  GuildStats_C guild;
  // One field other than -1 is enough to count as a design; here only the emblem style is set.
  guild.m_guildId = 8, guild.m_emblemStyle = 3, guild.m_emblemColor = guild.m_borderStyle = guild.m_borderColor =
      guild.m_background = -1;
  g_guildInfoCache.StoreRecord(guild, 8);
  EXPECT_EQ(save(18), std::vector<std::string>{"CGGameUI::DisplayError(ERR_GUILDEMBLEM_COLORSPRESENT)"})
      << "before the rank and the money";
  guild.m_emblemStyle = -1;
  g_guildInfoCache.StoreRecord(guild, 8);
  EXPECT_EQ(save(18), std::vector<std::string>{"CGGameUI::DisplayError(ERR_GUILDEMBLEM_NOTGUILDMASTER)"});
  // Rank 0 is the guild master, so the money check is reached next.
  player->m_plyr->words[146] = 0;
  EXPECT_EQ(save(18), std::vector<std::string>{"CGGameUI::DisplayError(ERR_NOT_ENOUGH_MONEY)"});
  EXPECT_TRUE(s_sentMessages.empty());
  // Exactly 100000 is enough; the 99999 before it was refused.
  player->m_unit->words[49] = 100000;
  EXPECT_TRUE(save(18).empty());
  ASSERT_EQ(SentIds(), std::vector<uint32_t>{482});
  EXPECT_EQ(s_sentMessages[0].body, testpeer::Writer().U32(1).U32(2).U32(1).U32(3).U32(18).U64(NPC).Get());
}

// Checks both ways an item leaves the cursor for good, and that the cursor is empty after each.
TEST_F(PlayerNpcTest, TheCursorItemDropsAtThePlayerOrIsSoldToTheVendor) {
  CGPlayer_C* player = ActivePlayer();
  player->m_movement.m_position = NQuillan::C3Vector(1.5f, 2.5f, 3.5f);
  EXPECT_EQ(CGPlayer_C::DropCursorItem(NQuillan::C3Vector(9, 9, 9)), 0) << "nothing on the cursor";
  EXPECT_TRUE(s_sentMessages.empty());
  CGGameUI::PickupItem(23, true, ITEM + 23, PLAYER, 1);
  EXPECT_EQ(CGPlayer_C::DropCursorItem(NQuillan::C3Vector(9, 9, 9)), 1);
  ASSERT_EQ(SentIds(), std::vector<uint32_t>{259});
  // The body carries the player's own position (1.5, 2.5, 3.5) as raw float bits, not the (9, 9,
  // 9) passed in. 255 and 23 name the backpack slot the item was picked up from.
  EXPECT_EQ(s_sentMessages[0].body, testpeer::Writer().U8(255).U8(23).U32(Bits(1.5f)).U32(Bits(2.5f)).U32(Bits(3.5f)).Get());
  EXPECT_EQ(CGGameUI::GetCursorItem(), 0u);

  // With an item on the cursor a vendor's click sells it (count 0) and empties the cursor.
  s_sentMessages.clear();
  CGGameUI::PickupItem(0, true, ITEM + 50, BAG, 1);
  // With an empty cursor this same call asks for the vendor's list with 366; here the sale, 368,
  // is sent in its place.
  player->ListInventory(VENDOR);
  ASSERT_EQ(SentIds(), std::vector<uint32_t>{368});
  EXPECT_EQ(s_sentMessages[0].body, testpeer::Writer().U64(VENDOR).U64(ITEM + 50).U8(0).Get());
  EXPECT_EQ(CGGameUI::GetCursorItem(), 0u);
}
