// The NPC quest dialog over a real active player and quest givers in view: the pages the player
// code hands it, its limits, and the script functions that read it and answer the server.
#include "tests/Source/Object/PlayerFixture.h"

#include "FrameScript/FrameScript.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGQuestFrame.h"
#include "Ui/GameUIHooks.h"
#include "Ui/NpcDialogHooks.h"
#include "world/PlayerMsgBuilder.h"

#include <algorithm>
#include <string>

using namespace unittest;
namespace pm = testpeer::player;

namespace {

// NPC is created as a unit in SetUp and SCROLL as an item in the decline test. SHARER never
// becomes an object here; only its name is put in the cache.
constexpr uint64_t NPC    = 0xF130000300000002ull;
constexpr uint64_t SCROLL = 0x4000000000000777ull;
constexpr uint64_t SHARER = 0x0000000000000042ull;

// Filled by the call tap and read by the item count hook. Both lists are globals that outlive a
// test, so SetUp empties them.
std::vector<std::string>     s_calls;
std::map<uint32_t, uint32_t> s_carried;   // item -> count in the bags

// Replaces the dialog's surroundings with recorders: sent messages land in s_sentMessages,
// interface calls in s_calls, and bag counts come from s_carried. Tests feed a page through
// Deliver or the CGQuestFrame setters, act through Eval as a script would, then compare the
// recorded messages and events.
class QuestFrameTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    FrameScript_Initialize();
    CGQuestFrame::RegisterScriptFunctions();
    CGQuestFrame::Initialize();
    // The hook in force is kept before it is replaced, because TearDown has to put it back.
    m_send            = GameUIHooks().Send;
    GAMEUIHOOKS hooks = {};
    hooks.Send        = RecordSentMessage;
    GameUISetHooks(&hooks);
    NPCDIALOGHOOKS dialog  = {};
    // Asks count first, since indexing the map with an unknown item would add an entry for it.
    dialog.PlayerItemCount = [](uint32_t item) { return s_carried.count(item) ? s_carried[item] : 0u; };
    NpcDialogSetHooks(&dialog);
    s_calls.clear();
    s_carried.clear();
    GameUISetCallTap([](const char* call) { s_calls.push_back(call); });
    // The shared quest test depends on a name that is not known yet, so nothing may be left over
    // from an earlier test.
    g_nameCache.Clear();
    ASSERT_NE(Active(), nullptr);
    ASSERT_NE(CreateUnit(NPC, 1), nullptr);
    // Cleared last, so that messages sent while the player and the giver are created do not count
    // against a test.
    s_sentMessages.clear();
  }
  void TearDown() override {
    // The dialog closes first, while the hooks, the tap and the script context it may use are
    // still in place.
    CGQuestFrame::Close();
    GameUISetCallTap(nullptr);
    GAMEUIHOOKS hooks = {};
    hooks.Send        = m_send;
    GameUISetHooks(&hooks);
    NpcDialogSetHooks(nullptr);
    g_nameCache.Clear();
    FrameScript_Destroy();
    PlayerTest::TearDown();
  }

  void (*m_send)(CDataStore*) = nullptr;

  // Runs an expression in the script context and joins its results with commas; a failure comes
  // back as text starting with "error: ". Calls made only for their effect go through here too,
  // with the result ignored.
  static std::string Eval(const std::string& expression) {
    lua_State*  L     = FrameScript_GetContext();
    // The stack height is restored on both ways out, so one Eval leaves nothing behind for the
    // next.
    int         top   = lua_gettop(L);
    std::string chunk = "return " + expression;
    if (luaL_loadstring(L, chunk.c_str()) || lua_pcall(L, 0, LUA_MULTRET, 0)) {
      std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
      lua_settop(L, top);
      // Lua puts the chunk's name and line before the message, as in [string "return F()"]:1:
      // Usage. Skipping the five characters of the mark leaves the bare message to compare.
      size_t where = error.find("]:1: ");
      return "error: " + (where == std::string::npos ? error : error.substr(where + 5));
    }
    std::string out;
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
      // The comma depends on text already being there, so an empty first result leaves no comma in
      // front.
      if (!out.empty())
        out += ",";
      if (lua_isnil(L, i))
        out += "nil";
      else if (lua_type(L, i) == LUA_TNUMBER) {
        char text[32];
        // This format prints whole numbers without a decimal point, so a count reads 5 and not
        // 5.0.
        snprintf(text, sizeof text, "%.14g", lua_tonumber(L, i));
        out += text;
      } else
        out += lua_tostring(L, i);
    }
    lua_settop(L, top);
    return out;
  }
  static size_t Calls(const std::string& call) { return (size_t)std::count(s_calls.begin(), s_calls.end(), call); }
  // The sent messages as "id:body bytes in hex".
  static std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const SENTMSG& m : s_sentMessages) {
      std::string line = std::to_string(m.id) + ":";
      for (uint8_t b : m.body) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", b);
        line += hex;
      }
      out.push_back(line);
    }
    return out;
  }
  // Builds the expected line in the form Sent uses: the id in decimal, then the guid's eight bytes
  // and each value's four, lowest byte first. Body(394, NPC, {77, 2}) gives
  // 394:02000000030030f14d00000002000000.
  static std::string Body(uint32_t id, uint64_t guid, std::vector<uint32_t> values = {}) {
    std::string line = std::to_string(id) + ":";
    char        hex[3];
    for (int i = 0; i < 8; ++i)
      snprintf(hex, sizeof hex, "%02x", (unsigned)(guid >> (8 * i)) & 0xFF), line += hex;
    for (uint32_t v : values)
      for (int i = 0; i < 4; ++i)
        snprintf(hex, sizeof hex, "%02x", (v >> (8 * i)) & 0xFF), line += hex;
    return line;
  }
  // Opens the page for state with quest 77 and an empty text, then fills its rewards: the first
  // choices items of 101 to 109, one fixed item 300 and 250 money. The page comes first because
  // SetRewards itself names neither the state nor the giver.
  static void Rewards(uint32_t state, uint32_t choices, uint32_t closeFlag = 0) {
    uint32_t items[9] = {101, 102, 103, 104, 105, 106, 107, 108, 109}, ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t reward[1] = {300};
    CGQuestFrame::SetDialogText(state, "", NPC, 77);
    CGQuestFrame::SetRewards("Title", items, ones, ones, choices, reward, ones, ones, 1, 250, closeFlag);
  }
};

// ---- the greeting ------------------------------------------------------------------------------
TEST_F(QuestFrameTest, AGreetingHoldsEightQuestsAndSelectsThemByTheirFlag) {
  std::vector<pm::GreetingQuest> quests;
  // The second field sorts the list: 0 and 2 land among the available quests, 3 and 4 among the
  // active ones. Five and three fill the eight places, which the two kinds share.
  for (uint32_t i = 0; i < 5; ++i)
    quests.push_back({10 + i, i == 0 ? 0u : 2u, 20 + i, "Offer " + std::to_string(i)});
  for (uint32_t i = 0; i < 3; ++i)
    quests.push_back({30 + i, 3 + (i & 1), 40 + i, "Running " + std::to_string(i)});
  ASSERT_EQ(Deliver(385, pm::QuestList(NPC, "Well met", 0, 0, quests)), 1);
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(277)"), 1u);
  EXPECT_EQ(CGGameUI::GetInteractNPC(), NPC);
  EXPECT_EQ(Eval("GetNumAvailableQuests(), GetNumActiveQuests()"), "5,3");
  EXPECT_EQ(Eval("GetGreetingText()"), "Well met");
  CGQuestFrame::AddAvailableQuest(99, "Ninth", 1, 0);
  EXPECT_EQ(Eval("GetNumAvailableQuests(), GetNumActiveQuests()"), "5,3") << "a ninth entry";

  // Script indices start at 1, so available quest 2 is the entry with i = 1, level 21, and active
  // quest 3 has i = 2, level 42.
  EXPECT_EQ(Eval("GetAvailableTitle(2), GetAvailableLevel(2), GetActiveTitle(3), GetActiveLevel(3)"),
            "Offer 1,21,Running 2,42");
  EXPECT_EQ(Eval("GetAvailableTitle(6), GetAvailableLevel(6), GetActiveTitle(0)"), "nil,0,nil");
  EXPECT_EQ(Eval("GetAvailableLevel()"), "error: Usage: GetGetAvailableLevel(index)");
  EXPECT_EQ(Eval("SelectActiveQuest()"), "error: Usage: SelectActiveQuest(index)");

  Eval("SelectAvailableQuest(6)");
  EXPECT_TRUE(s_sentMessages.empty()) << "count + 1 sends nothing";
  Eval("SelectAvailableQuest(1)");   // status 0: flagged
  Eval("SelectAvailableQuest(2)");
  Eval("SelectActiveQuest(1)");
  // The flagged offer 10 goes out as message 390, like the active quest 30, while the ordinary
  // offer 11 uses 386.
  EXPECT_EQ(Sent(), (std::vector<std::string>{Body(390, NPC, {10}), Body(386, NPC, {11}), Body(390, NPC, {30})}));

  // Each entry has status 2, so all compete for the available places. Eight fit, and the new
  // greeting has cleared the earlier active quests.
  std::vector<pm::GreetingQuest> crowd(255, {5, 2, 1, "Crowd"});
  ASSERT_EQ(Deliver(385, pm::QuestList(NPC, "Busy", 0, 0, crowd)), 1);
  EXPECT_EQ(Eval("GetNumAvailableQuests(), GetNumActiveQuests()"), "8,0") << "a count of 255";
}

// Lists arrive only in the greeting, and only for a giver in view.
TEST_F(QuestFrameTest, QuestsOutsideTheGreetingAndGiversOutOfViewAreIgnored) {
  CGQuestFrame::SetDialogText(0, "Hi", 0xF130000300000099ull, 0);
  EXPECT_EQ(CGQuestFrame::GetNPC(), 0u);
  CGQuestFrame::SetDialogText(1, "Details", NPC, 5);
  CGQuestFrame::AddAvailableQuest(1, "Late", 1, 0);
  EXPECT_EQ(CGQuestFrame::GetNumAvailable(), 0u);
  // An unknown state is refused before anything changes: the state and text of the previous page
  // are both still there.
  CGQuestFrame::SetDialogText(7, "Bad state", NPC, 5);
  EXPECT_EQ(CGQuestFrame::GetState(), 1u);
  EXPECT_EQ(Eval("GetQuestText()"), "Details");
}

// ---- rewards -------------------------------------------------------------------------------------
TEST_F(QuestFrameTest, NineChoicesKeepSixAndTheRewardNeedsAValidChoice) {
  Rewards(3, 9);
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(280)"), 1u);
  EXPECT_EQ(Eval("GetNumQuestChoices(), GetNumQuestRewards(), GetNumQuestItems(), GetRewardMoney()"), "6,1,0,250");
  EXPECT_EQ(Eval("GetRewardText()"), " ") << "an empty reward text";
  // GetQuestItem counts from 0 and ignores the case of the kind, so index 5 is the sixth and last
  // choice kept. An index past the end gives 0.
  EXPECT_EQ(CGQuestFrame::GetQuestItem("CHOICE", 5), 106u);
  EXPECT_EQ(CGQuestFrame::GetQuestItem("reward", 0), 300u);
  EXPECT_EQ(CGQuestFrame::GetQuestItem("reward", 1), 0u);
  EXPECT_EQ(CGQuestFrame::GetQuestItem("required", 6), 0u);

  // With choices on offer one has to be named: no argument, 0 and 7 are each outside 1 to 6 and
  // raise an error instead of sending.
  for (const char* bad : {"GetQuestReward()", "GetQuestReward(0)", "GetQuestReward(7)"})
    EXPECT_EQ(Eval(bad), "error: Invalid reward choice in GetQuestReward([choice])") << bad;
  EXPECT_TRUE(s_sentMessages.empty());
  Eval("GetQuestReward(3)");
  // The script's choice 3 is sent as index 2, counted from 0, and stands for item 103.
  EXPECT_EQ(Sent(), (std::vector<std::string>{Body(394, NPC, {77, 2})}));
  EXPECT_EQ(CGQuestFrame::GetRewardChoice(), 103u);

  s_sentMessages.clear();
  Rewards(3, 0);
  Eval("GetQuestReward()");
  EXPECT_EQ(Sent(), (std::vector<std::string>{Body(394, NPC, {77, 0})})) << "no choices";
  EXPECT_EQ(CGQuestFrame::GetRewardChoice(), 0u);

  s_sentMessages.clear();
  Rewards(1, 2);
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(278)"), 1u);
  Eval("GetQuestReward(1)");
  EXPECT_TRUE(s_sentMessages.empty()) << "only the complete page takes a reward";
  Eval("AcceptQuest()");
  EXPECT_EQ(Sent(), (std::vector<std::string>{Body(389, NPC, {77})}));
  EXPECT_EQ(CGQuestFrame::GetNPC(), 0u);
  // A single close event by now means that taking a reward and changing pages did not close the
  // dialog; only accepting did.
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(281)"), 1u);
}

TEST_F(QuestFrameTest, ItemRowsAreReadByKindAndBadKindsRaise) {
  Rewards(3, 2);
  EXPECT_EQ(Eval("GetQuestItemInfo(\"Choice\", 2)"), "INV_Misc_QuestionMark,1,-1,1") << "an item not cached yet: no name";
  for (const char* bad : {"GetQuestItemInfo(\"loot\", 1)", "GetQuestItemInfo(\"reward\", 7)", "GetQuestItemInfo(1)"})
    EXPECT_EQ(Eval(bad), "error: Invalid quest item in GetQuestItemInfo(\"type\", index)") << bad;
}

// ---- progress and declining ------------------------------------------------------------------------
TEST_F(QuestFrameTest, CompletableNeedsTheFlagAndEveryRequiredCount) {
  uint32_t items[2] = {500, 501}, counts[2] = {3, 1}, displays[2] = {0, 0};
  CGQuestFrame::SetDialogText(2, "Bring them", NPC, 8);
  const struct {
    uint32_t    completable, have500, have501;
    const char* result;
  } rows[] = {{1, 3, 1, "1"}, {1, 5, 1, "1"}, {1, 2, 1, "nil"}, {1, 3, 0, "nil"}, {0, 3, 1, "nil"}};
  // The quest asks for three of 500 and one of 501. Having more is enough, one short of either is
  // not, and full bags do not help without the server's flag.
  for (const auto& r : rows) {
    CGQuestFrame::SetProgress("Bring", items, counts, displays, 2, r.completable, 0);
    // Set after SetProgress on purpose: the bags are counted when IsQuestCompletable is called,
    // not when the page arrives.
    s_carried = {{500, r.have500}, {501, r.have501}};
    EXPECT_EQ(Eval("IsQuestCompletable()"), r.result) << r.completable << " " << r.have500 << " " << r.have501;
  }
  EXPECT_EQ(Eval("GetNumQuestItems(), GetProgressText()"), "2,Bring them");
  Eval("CompleteQuest()");
  // The last row left the quest not completable, yet the message goes out, so CompleteQuest leaves
  // that decision to the server.
  EXPECT_EQ(Sent(), (std::vector<std::string>{Body(392, NPC, {8})}));
}

TEST_F(QuestFrameTest, DeclineAsksTheServerUnlessAnItemOrTheCloseFlagEndsItHere) {
  CGQuestFrame::SetDialogText(1, "x", NPC, 8);
  Eval("DeclineQuest()");
  EXPECT_EQ(Sent(), (std::vector<std::string>{Body(384, NPC)}));
  EXPECT_EQ(CGQuestFrame::GetNPC(), NPC) << "the window waits for the server";

  s_sentMessages.clear();
  Rewards(1, 0, 1);
  Eval("DeclineQuest()");
  EXPECT_TRUE(s_sentMessages.empty());
  EXPECT_EQ(CGQuestFrame::GetNPC(), 0u) << "the close flag";

  ObjUpdateBuilder b;
  // The scroll has to exist as an object first, since a giver out of view is ignored by
  // SetDialogText.
  b.Create(SCROLL, ID_ITEM, ObjUpdateBuilder::CreateFields(SCROLL, ID_ITEM, {{OBJECT_FIELD_ENTRY, 900}}), 0);
  ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  CGQuestFrame::SetDialogText(1, "From a scroll", SCROLL, 9);
  ASSERT_EQ(CGQuestFrame::GetNPC(), SCROLL);
  Eval("DeclineQuest()");
  EXPECT_TRUE(s_sentMessages.empty());
  EXPECT_EQ(CGQuestFrame::GetNPC(), 0u) << "an item giver";
  // One close for the flag and one for the item; the first decline only sent its message and
  // raised none.
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(281)"), 2u);
}

// ---- a shared quest ---------------------------------------------------------------------------------
TEST_F(QuestFrameTest, ASharedQuestWaitsForItsSharersName) {
  ASSERT_EQ(Deliver(407, pm::QuestConfirmAccept(61, "The Ring", SHARER)), 1);
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(325)"), 0u) << "the name is asked for first";
  // The arrival of the name releases the waiting confirmation, which is why the event count goes
  // from 0 to 1 without another message being delivered.
  CacheName(SHARER, "Ayla");
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(325)"), 1u);
  Eval("ConfirmAcceptQuest()");
  ASSERT_EQ(s_sentMessages.size(), 1u);
  EXPECT_EQ(s_sentMessages.back().id, 406u);
  // The answer carries the quest id alone, without the sharer's guid.
  EXPECT_EQ(s_sentMessages.back().body, Bytes<uint32_t>({61}));
  ASSERT_EQ(Deliver(407, pm::QuestConfirmAccept(62, "Again", SHARER)), 1);
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(325)"), 2u) << "a known name raises it at once";
}

}  // namespace
