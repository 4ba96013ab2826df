// The item text window over objects in view: the page chain and its turning, the toggle, an item
// that waits for its record, the server's read answer, and a game object's foreign-language page.
#include "tests/Source/Object/PlayerFixture.h"

#include "FrameScript/FrameScript.h"
#include "Object/GameObjectStats.h"
#include "Common/GameObjectDefs/GameObjectDefs.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGItemTextFrame.h"
#include "Ui/GameUIHooks.h"
#include "Ui/NpcDialogHooks.h"
#include "world/PlayerMsgBuilder.h"

#include <algorithm>
#include <string>

using namespace unittest;
namespace pm = testpeer::player;

namespace {

// BOOK and LETTER are created as items and PLAQUE as a game object. The hooks in SetUp tell the
// two items apart by GUID alone: BOOK reports the PLAIN flag, LETTER reports no flags.
constexpr uint64_t BOOK    = 0x4000000000000701ull;
constexpr uint64_t LETTER  = 0x4000000000000702ull;
constexpr uint64_t PLAQUE  = 0xF110000100000703ull;
constexpr uint32_t ORCISH  = 1;
constexpr uint32_t PLAIN   = 0x20000;

std::vector<std::string>      s_calls;
// Read through operator[], so an object that was never given a page answers 0.
std::map<uint64_t, uint32_t>  s_firstPage;   // object -> first page
std::vector<uint64_t>         s_readAsked;   // 173 asked for these
uint32_t                      s_skill;       // 0: the language is unknown

// All three callbacks do nothing, so a cache miss brings no reply. A missing record arrives only
// when the test itself calls StoreRecord, which lets a test choose the moment.
const DBCACHESERVICES s_cacheServices = {[](CDataStore*) {}, [](uint32_t, DBCACHEMSGHANDLER, void*) {},
                                         [](uint32_t) {}};

// Runs the real frame and a real Lua context against hooks that answer from the variables above.
// Tests drive the window through OpenItemText, ShowPage and Lua calls, then check the Lua results
// and the recorded calls.
class ItemTextFrameTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    FrameScript_Initialize();
    CGItemTextFrame::RegisterScriptFunctions();
    CGItemTextFrame::Initialize();
    DBCacheSetServices(&s_cacheServices);
    NPCDIALOGHOOKS h         = {};
    h.ObjectEntry            = [](CGObject_C* o) { return o->m_obj->entry; };
    // The callback argument is ignored: the page id is always known at once, so a test can only
    // make the window wait for cached records.
    h.PageTextId             = [](CGObject_C* o, NPCDIALOGCACHEPROC) { return s_firstPage[o->GetGUID()]; };
    h.ItemFieldFlags         = [](CGObject_C* o) { return o->GetGUID() == BOOK ? PLAIN : 0u; };
    h.ReadItem               = [](CGObject_C* o) { s_readAsked.push_back(o->GetGUID()); };
    h.GameObjectPageLanguage = [](CGObject_C*) { return (int32_t)ORCISH; };
    // Reads s_skill on each call, so a test can learn the language midway by changing the
    // variable. Zero means unknown.
    h.KnowsLanguage          = [](uint32_t, uint32_t* skill) { return (*skill = s_skill) != 0; };
    NpcDialogSetHooks(&h);
    // These variables are file-level and outlive a test, so what the previous one left has to be
    // cleared here.
    s_calls.clear();
    s_firstPage.clear();
    s_readAsked.clear();
    s_skill = 0;
    GameUISetCallTap([](const char* call) { s_calls.push_back(call); });
    g_pageTextCache.Clear();
    g_itemStatsCache.Clear();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_NE(Active(), nullptr);
  }
  // The frame shuts down while its hooks and the script context still exist; the context and the
  // base fixture go last.
  void TearDown() override {
    CGItemTextFrame::Shutdown();
    GameUISetCallTap(nullptr);
    NpcDialogSetHooks(nullptr);
    DBCacheSetServices(nullptr);
    g_pageTextCache.Clear();
    g_itemStatsCache.Clear();
    g_gameObjectCache.Clear();
    CGChatFrame::Shutdown();
    FrameScript_Destroy();
    PlayerTest::TearDown();
  }

  // Runs the expression as a Lua return statement and joins every result with commas, nil written
  // as "nil". Three results such as Page two, 2 and nil become "Page two,2,nil"; a call without
  // results gives an empty string.
  static std::string Eval(const std::string& expression) {
    lua_State* L   = FrameScript_GetContext();
    int        top = lua_gettop(L);
    EXPECT_EQ(luaL_loadstring(L, ("return " + expression).c_str()) || lua_pcall(L, 0, LUA_MULTRET, 0), 0)
        << lua_tostring(L, -1);
    std::string out;
    for (int i = top + 1; i <= lua_gettop(L); ++i)
      out += std::string(out.empty() ? "" : ",") + (lua_isnil(L, i) ? "nil" : lua_tostring(L, i));
    // Drops the results, so the hundreds of calls in the page cap test do not grow the Lua stack.
    lua_settop(L, top);
    return out;
  }
  // Counts exact matches since SetUp, so the expected numbers are running totals for the whole
  // test.
  static size_t Calls(const std::string& call) { return (size_t)std::count(s_calls.begin(), s_calls.end(), call); }
  // Stores one page record under its id. A next of 0 ends the chain, and text longer than m_text
  // is cut to fit.
  static void Page(int32_t id, const char* text, int32_t next) {
    PageTextCache_C page;
    snprintf(page.m_text, sizeof page.m_text, "%s", text);
    page.m_nextPage = next;
    g_pageTextCache.StoreRecord(page, id);
  }
  static void Create(uint64_t guid, uint32_t typeId, uint32_t entry, uint32_t firstPage) {
    ObjUpdateBuilder b;
    b.Create(guid, typeId, ObjUpdateBuilder::CreateFields(guid, typeId, {{OBJECT_FIELD_ENTRY, entry}}), 0);
    // A failed assertion returns from Create only; the calling test carries on.
    ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    s_firstPage[guid] = firstPage;
  }
};

TEST_F(ItemTextFrameTest, PagesTurnAlongTheChainAndASecondUseCloses) {
  Page(1, "Page one", 2);
  Page(2, "Page two", 0);
  DbcWriter materials = Writer("PageTextMaterial.dbc");
  // ID 2 matches m_pageMaterial below, and record 900 matches the entry BOOK is created with. That
  // is the path by which the item yields "Parchment".
  materials.AddRow().Int("ID", 2).String("Name", "Parchment");
  PutTable("PageTextMaterial.dbc", &g_pageTextMaterialDB, materials);
  ItemStats_C record;
  record.m_pageMaterial = 2;
  g_itemStatsCache.StoreRecord(record, 900);
  Create(BOOK, ID_ITEM, 900, 1);
  CGItemTextFrame::OpenItemText(BOOK, 0);
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(273)"), 1u);
  EXPECT_EQ(Eval("ItemTextGetMaterial()"), "Parchment");
  EXPECT_EQ(CGGameUI::GetInteractNPC(), BOOK);
  EXPECT_TRUE(s_readAsked.empty()) << "a plain item is shown as it is";
  EXPECT_EQ(Eval("ItemTextGetText(), ItemTextGetPage(), ItemTextHasNextPage()"), "Page one,1,1");
  Eval("ItemTextPrevPage()");
  EXPECT_EQ(Eval("ItemTextGetPage()"), "1") << "the first page has none before it";
  Eval("ItemTextNextPage()");
  EXPECT_EQ(Eval("ItemTextGetText(), ItemTextGetPage(), ItemTextHasNextPage()"), "Page two,2,nil");
  // Page two has no successor, so turning on must leave the window at page 2.
  Eval("ItemTextNextPage()");
  EXPECT_EQ(Eval("ItemTextGetPage()"), "2");
  Eval("ItemTextPrevPage()");
  EXPECT_EQ(Eval("ItemTextGetText(), ItemTextGetPage()"), "Page one,1");

  // The same GUID while the window is open acts as a toggle and also clears the interact target.
  CGItemTextFrame::OpenItemText(BOOK, 0);
  EXPECT_EQ(CGItemTextFrame::GetItemTextGUID(), 0u);
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(276)"), 1u) << "closed once";
  EXPECT_EQ(CGGameUI::GetInteractNPC(), 0u);
  CGItemTextFrame::OpenItemText(BOOK, 0);
  EXPECT_EQ(CGItemTextFrame::GetItemTextGUID(), BOOK) << "a third use opens it again";
  Eval("CloseItemText()");
  EXPECT_EQ(CGItemTextFrame::GetItemTextGUID(), 0u);
}

TEST_F(ItemTextFrameTest, ATwoPageCycleStopsAtThePageCap) {
  Page(5, "Five", 6);
  Page(6, "Six", 5);
  Create(BOOK, ID_ITEM, 900, 5);
  CGItemTextFrame::OpenItemText(BOOK, 0);
  // Pages alternate from page 1, "Five" on odd numbers and "Six" on even ones. Expecting "Six" at
  // the end therefore relies on ITEM_TEXT_MAX_PAGES being even, and on 600 turns being enough to
  // reach it. There is no next page at the cap, although record 6 still links to 5.
  for (int i = 0; i < 600; ++i)
    Eval("ItemTextNextPage()");
  EXPECT_EQ(Eval("ItemTextGetPage(), ItemTextHasNextPage(), ItemTextGetText()"),
            std::to_string(ITEM_TEXT_MAX_PAGES) + ",nil,Six");
  EXPECT_LE(CGItemTextFrame::GetPageSlots(), ITEM_TEXT_MAX_PAGES);
}

// An item that is not marked readable is asked for (173); its page shows once the server's answer
// and its record have both arrived.
TEST_F(ItemTextFrameTest, AnUnreadItemWaitsForTheAnswerAndItsRecord) {
  Page(3, "Dear friend", 0);
  Create(LETTER, ID_ITEM, 901, 3);
  CGItemTextFrame::OpenItemText(LETTER, 0);
  // LETTER has no PLAIN flag, so opening it goes through the ReadItem hook instead of showing the
  // page.
  EXPECT_EQ(s_readAsked, std::vector<uint64_t>{LETTER});
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(275)"), 0u);
  CGItemTextFrame::ShowPage(LETTER, 1);   // 174 before the item record
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(275)"), 0u) << "the record is asked for";
  ItemStats_C record;
  // Storing the record completes the wait: the signal is already counted when this call returns,
  // with no further ShowPage.
  g_itemStatsCache.StoreRecord(record, 901);
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(275)"), 1u);
  EXPECT_EQ(Eval("ItemTextGetText()"), "Dear friend");
  // BOOK is not the object being read, so the answer is ignored and the total stays at 1.
  CGItemTextFrame::ShowPage(BOOK, 1);
  EXPECT_EQ(Calls("CGScriptEvents::SignalEvent(275)"), 1u) << "another object's page";
}

TEST_F(ItemTextFrameTest, AGameObjectPageInAForeignLanguageIsScrambledUnlessKnown) {
  DbcWriter words = Writer("LanguageWords.dbc");
  int       id    = 1;
  for (const char* w : {"ko", "lok", "zug", "throm", "kagg"})
    words.AddRow().Int("ID", id++).Int("LanguageID", ORCISH).String("Word", w);
  PutTable("LanguageWords.dbc", &g_languageWordsDB, words);
  CGChatFrame::Initialize();
  Page(8, "Here lies <Name> the brave", 0);
  GameObjectStats_C plaque{};
  plaque.m_type = GAMEOBJECT_TYPE_TEXT;
  g_gameObjectCache.StoreRecord(plaque, 902);
  Create(PLAQUE, ID_GAMEOBJECT, 902, 8);
  CGItemTextFrame::OpenItemText(PLAQUE, 0);
  // s_skill is still 0 from SetUp, so this is the scrambled form, kept for comparison at the end.
  std::string scrambled = Eval("ItemTextGetText()");
  EXPECT_NE(scrambled, "Here lies <Name> the brave");
  EXPECT_NE(scrambled.find("<Name>"), std::string::npos) << "tags are kept";
  s_skill = 300;
  // Changing the skill is followed by another ShowPage, which renders the page again with the
  // language now known.
  CGItemTextFrame::ShowPage(PLAQUE, 1);
  EXPECT_EQ(Eval("ItemTextGetText()"), "Here lies <Name> the brave");
  // With 0 as the second argument the page is scrambled even at skill 300. Equality with the first
  // result also requires scrambling to be repeatable: the same text must give the same words each
  // time.
  CGItemTextFrame::ShowPage(PLAQUE, 0);
  EXPECT_EQ(Eval("ItemTextGetText()"), scrambled) << "untranslated while the translation runs";
}

}  // namespace
