// The NPC quest dialog. Texts are expanded for the active player; the lists and the item table
// are bounded here whatever the caller passes. Script functions read their arguments and raise
// their usage text before anything with a destructor exists (FrameScript_Error does not return).
#include "Ui/CGQuestFrame.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Services/SysMessage.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/NpcDialogHooks.h"
#include "Ui/QuestTextParser.h"
#include "Ui/ScriptArgs.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <cinttypes>
#include <cstring>

namespace {

// ---- constants ---------------------------------------------------------------------------------
enum : uint32_t {
  // The values index the slots and sizes arrays in SetDialogText, so both must keep this order.
  QUEST_GREETING        = 0,
  QUEST_DETAIL          = 1,
  QUEST_PROGRESS        = 2,
  QUEST_COMPLETE        = 3,
  QUEST_STATE_NUM_TYPES = 4,
};

enum : uint32_t {
  EVENT_QUEST_GREETING       = 277,
  EVENT_QUEST_DETAIL         = 278,
  EVENT_QUEST_PROGRESS       = 279,
  EVENT_QUEST_COMPLETE       = 280,
  EVENT_QUEST_FINISHED       = 281,
  EVENT_QUEST_ITEM_UPDATE    = 282,
  EVENT_QUEST_ACCEPT_CONFIRM = 325,
};

constexpr uint32_t CMSG_QUESTGIVER_CANCEL      = 384;
constexpr uint32_t CMSG_QUESTGIVER_QUERY_QUEST = 386;
constexpr uint32_t CMSG_QUESTGIVER_ACCEPT      = 389;
constexpr uint32_t CMSG_QUESTGIVER_SELECT      = 390;
constexpr uint32_t CMSG_QUESTGIVER_COMPLETE    = 392;
constexpr uint32_t CMSG_QUESTGIVER_REWARD      = 394;
constexpr uint32_t CMSG_QUEST_CONFIRM_ACCEPT   = 406;
constexpr uint32_t GERR_QUEST_CHOOSE_REWARD    = 133;

// Bits of an object's type mask, tested with & because a mask can hold several at once.
constexpr uint32_t TYPEBIT_ITEM       = 0x02;
constexpr uint32_t TYPEBIT_UNIT       = 0x08;
constexpr uint32_t TYPEBIT_GAMEOBJECT = 0x20;

constexpr uint32_t GREETING_CHARS = 256;
constexpr uint32_t TEXT_CHARS     = 1024;
constexpr uint32_t ICON_CHARS     = 260;

// ---- module state ------------------------------------------------------------------------------
struct QUESTENTRY {
  // One line of the greeting's quest lists.
  uint32_t questId;
  uint32_t level;
  char     title[QUEST_FRAME_TITLE_CHARS];
  // For an available quest, nonzero makes a click send CMSG_QUESTGIVER_SELECT instead of
  // CMSG_QUESTGIVER_QUERY_QUEST; active quests store 0.
  uint32_t flag;
};

// One cell of the item table. An item of 0 marks the end of its column.
struct ITEMCOLUMN {
  uint32_t item;
  uint32_t display;
  uint32_t count;
};

// COLUMNS is both the width of the table and the answer for an unknown kind, so it must be ruled
// out before it is used as an index.
enum : uint32_t { COLUMN_REWARD, COLUMN_CHOICE, COLUMN_REQUIRED, COLUMNS };

struct QUESTFRAME {
  // The GUID of the quest giver, and the open flag of the window: 0 means closed. The other fields
  // keep their values after a close.
  uint64_t   npc;
  uint32_t   questId;
  uint32_t   state;
  char       greeting[GREETING_CHARS];
  char       description[TEXT_CHARS];
  char       objectives[TEXT_CHARS];
  char       progress[TEXT_CHARS];
  char       reward[TEXT_CHARS];
  char       title[QUEST_FRAME_TITLE_CHARS];
  QUESTENTRY available[QUEST_FRAME_MAX_QUESTS];
  QUESTENTRY active[QUEST_FRAME_MAX_QUESTS];
  // The two counts together stay within QUEST_FRAME_MAX_QUESTS, so neither list can outgrow its
  // array.
  uint32_t   numAvailable;
  uint32_t   numActive;
  // Row first, then column: items[2][COLUMN_CHOICE] is the third reward to choose from. The three
  // columns fill independently.
  ITEMCOLUMN items[QUEST_FRAME_MAX_ITEMS][COLUMNS];
  uint32_t   money;
  uint32_t   completable;
  // Nonzero makes declining close the window here instead of telling the server.
  uint32_t   closeOnDecline;
  uint32_t   rewardChoice;
  // The shared quest offer stands apart from the NPC dialog; closing the window does not clear it.
  uint32_t   sharedQuest;
  uint64_t   sharer;
  char       sharedTitle[TEXT_CHARS];
};

QUESTFRAME s_frame;

const GAMEUIHOOKS& H() { return GameUIHooks(); }
const NPCDIALOGHOOKS& D() { return NpcDialogHooks(); }

// The hooks may be unset, so these three fall back to null or 0 and callers need to test only the
// result.
CGObject_C* Object(uint64_t guid) { return guid && H().ObjectPtr ? H().ObjectPtr(guid) : nullptr; }
uint32_t    TypeMask(CGObject_C* o) { return o && H().ObjectTypeMask ? H().ObjectTypeMask(o) : 0; }
uint64_t    ActivePlayer() { return H().ActivePlayer ? H().ActivePlayer() : 0; }

void Signal(uint32_t event) { CGScriptEvents::SignalEvent(event); }

// Finalizes the message before handing it over; with no Send hook it is dropped.
void Send(CDataStore& msg) {
  msg.Finalize();
  if (H().Send)
    H().Send(&msg);
}

// Writes the current s_frame.npc, so it must run before Close sets that to 0. The same holds for
// SendQuest.
void SendNpc(uint32_t id) {
  CDataStore msg;
  msg.Put(id).Put(s_frame.npc);
  Send(msg);
}

void SendQuest(uint32_t id, uint32_t quest) {
  CDataStore msg;
  msg.Put(id).Put(s_frame.npc).Put(quest);
  Send(msg);
}

// The text expanded for the active player into out; an empty result is a single space.
void Expand(const char* text, char* out, size_t size) {
  char expanded[TEXT_CHARS];
  // The parser is not run for null or empty text, so the buffer must already be terminated for the
  // test below.
  expanded[0] = 0;
  if (text && *text)
    QuestTextParserExpand(text, expanded, sizeof expanded, ActivePlayer(), 0);
  YStrCopy(out, *expanded ? expanded : " ", size);
}

// An empty cell has a count of 1, not 0, which is why zeroing the table is not enough.
void ClearItems() {
  for (auto& row : s_frame.items)
    for (ITEMCOLUMN& c : row)
      c = {0, 0, 1};
}

// Cuts a count to the rows of the item table and logs the cut. FillColumn does no check of its
// own, so each count passes through here first.
uint32_t Limit(uint32_t count, const char* what) {
  if (count <= QUEST_FRAME_MAX_ITEMS)
    return count;
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "Quest dialog: %u %s cut to %u", count, what,
                   QUEST_FRAME_MAX_ITEMS);
  return QUEST_FRAME_MAX_ITEMS;
}

void FillColumn(uint32_t column, const uint32_t* items, const uint32_t* displays, const uint32_t* counts,
                uint32_t count) {
  // Any of the arrays may be null: items and displays then become 0 and counts become 1. Rows past
  // count are left as ClearItems set them.
  for (uint32_t i = 0; i < count; ++i)
    s_frame.items[i][column] = {items ? items[i] : 0, displays ? displays[i] : 0, counts ? counts[i] : 1};
}

// Counts up to the first empty item, so a column of 5, 0, 7 has one row in use.
uint32_t RowsInUse(uint32_t column) {
  uint32_t n = 0;
  while (n < QUEST_FRAME_MAX_ITEMS && s_frame.items[n][column].item)
    ++n;
  return n;
}

// "reward", "choice" or "required" as a column; COLUMNS for another kind.
uint32_t ColumnOf(const char* kind) {
  if (!kind)
    return COLUMNS;
  // The lengths include the terminating zero (6 letters + 1, and 8 + 1 for "required"), so a
  // longer word such as "rewards" does not match.
  if (!YStrCmpI(kind, "reward", 7))
    return COLUMN_REWARD;
  if (!YStrCmpI(kind, "choice", 7))
    return COLUMN_CHOICE;
  if (!YStrCmpI(kind, "required", 9))
    return COLUMN_REQUIRED;
  return COLUMNS;
}

bool AddQuest(QUESTENTRY* list, uint32_t* count, uint32_t questId, const char* title, uint32_t level,
              uint32_t flag) {
  // Quests are taken only while the greeting is the current state, so SetDialogText with
  // QUEST_GREETING has to come first.
  if (s_frame.state != QUEST_GREETING)
    return false;
  // The limit covers both lists together: each available quest leaves one place fewer for the
  // active ones.
  if (s_frame.numAvailable + s_frame.numActive >= QUEST_FRAME_MAX_QUESTS) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "Quest dialog: quest %u left out, %u shown", questId,
                     QUEST_FRAME_MAX_QUESTS);
    return false;
  }
  QUESTENTRY& e = list[(*count)++];
  e.questId     = questId;
  e.level       = level;
  e.flag        = flag;
  YStrCopy(e.title, title ? title : "", sizeof e.title);
  return true;
}

void RaiseShareConfirm() {
  // Reads the name from the cache again, so the direct path and the callback path share this code.
  // A missing name becomes an empty string.
  const NameCache* name = g_nameCache.GetRecord(s_frame.sharer, nullptr, nullptr, nullptr);
  GameUITapCall("CGScriptEvents::SignalEvent(%u)", EVENT_QUEST_ACCEPT_CONFIRM);
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(EVENT_QUEST_ACCEPT_CONFIRM, "%s%s", name ? name->m_name : "", s_frame.sharedTitle);
}

void OnSharerName(uint32_t, const uint64_t* guid, void*, bool found) {
  // Another offer may have replaced this one while the name was on its way; only the current
  // sharer's name raises the question.
  if (found && guid && *guid == s_frame.sharer && s_frame.sharedQuest)
    RaiseShareConfirm();
}

// Does not say which item arrived, so a script has to read its items again on this event.
void OnItemArrived(uint32_t, const uint64_t*, void*, bool) { Signal(EVENT_QUEST_ITEM_UPDATE); }

// The name of the NPC's page material, null when none.
const char* BackgroundMaterial() {
  CGObject_C* npc  = Object(s_frame.npc);
  uint32_t    mask = TypeMask(npc);
  int32_t     material = 0;
  // An item that gives a quest takes the material from its item record, a game object from its
  // hook. A unit keeps 0 and so has no material.
  if (mask & TYPEBIT_ITEM) {
    uint64_t           guid   = s_frame.npc;
    const ItemStats_C* record = D().ObjectEntry
                                    ? g_itemStatsCache.GetRecord((int32_t)D().ObjectEntry(npc), &guid, nullptr, nullptr)
                                    : nullptr;
    material = record ? record->m_pageMaterial : 0;
  } else if ((mask & TYPEBIT_GAMEOBJECT) && D().GameObjectPageMaterial) {
    material = D().GameObjectPageMaterial(npc);
  }
  // Material 0 means none and is not looked up; a row with an empty name counts as none too.
  const PageTextMaterialRec* row = material ? g_pageTextMaterialDB.GetRecord(material) : nullptr;
  return row && row->m_Name && *row->m_Name ? row->m_Name : nullptr;
}

// ---- script functions --------------------------------------------------------------------------
int PushString(lua_State* L, const char* text) {
  lua_pushstring(L, text);
  return 1;
}

int PushNumber(lua_State* L, double value) {
  lua_pushnumber(L, value);
  return 1;
}

int Script_CloseQuest(lua_State*) {
  CGQuestFrame::Close();
  return 0;
}
int Script_GetTitleText(lua_State* L)     { return PushString(L, s_frame.title); }
int Script_GetGreetingText(lua_State* L)  { return PushString(L, s_frame.greeting); }
int Script_GetQuestText(lua_State* L)     { return PushString(L, s_frame.description); }
int Script_GetObjectiveText(lua_State* L) { return PushString(L, s_frame.objectives); }
int Script_GetProgressText(lua_State* L)  { return PushString(L, s_frame.progress); }
int Script_GetRewardText(lua_State* L)    { return PushString(L, s_frame.reward); }
int Script_GetNumAvailableQuests(lua_State* L) { return PushNumber(L, s_frame.numAvailable); }
int Script_GetNumActiveQuests(lua_State* L)    { return PushNumber(L, s_frame.numActive); }

// Shared argument check of the list functions. A non-number raises the usage text and does not
// return, while a number outside the list gives null, which each caller turns into its own answer.
const QUESTENTRY* Entry(lua_State* L, const char* usage, bool available) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("%s", usage);
  uint32_t at;
  if (!ScriptArgIndex(L, 1, available ? s_frame.numAvailable : s_frame.numActive, &at))
    return nullptr;
  return available ? &s_frame.available[at] : &s_frame.active[at];
}

int Script_GetAvailableTitle(lua_State* L) {
  const QUESTENTRY* e = Entry(L, "Usage: GetAvailableTitle(index)", true);
  if (!e) {
    lua_pushnil(L);
    return 1;
  }
  return PushString(L, e->title);
}

int Script_GetActiveTitle(lua_State* L) {
  const QUESTENTRY* e = Entry(L, "Usage: GetActiveTitle(index)", false);
  if (!e) {
    lua_pushnil(L);
    return 1;
  }
  return PushString(L, e->title);
}

int Script_GetAvailableLevel(lua_State* L) {
  const QUESTENTRY* e = Entry(L, "Usage: GetGetAvailableLevel(index)", true);
  // An index outside the list gives level 0, where the title functions give nil.
  return PushNumber(L, e ? e->level : 0);
}

int Script_GetActiveLevel(lua_State* L) {
  const QUESTENTRY* e = Entry(L, "Usage: GetGetActiveLevel(index)", false);
  return PushNumber(L, e ? e->level : 0);
}

int Script_SelectAvailableQuest(lua_State* L) {
  const QUESTENTRY* e = Entry(L, "Usage: SelectAvailableQuest(index)", true);
  // The flag stored with the quest decides the message; see AddAvailableQuest.
  if (e && ActivePlayer())
    SendQuest(e->flag ? CMSG_QUESTGIVER_SELECT : CMSG_QUESTGIVER_QUERY_QUEST, e->questId);
  return 0;
}

int Script_SelectActiveQuest(lua_State* L) {
  const QUESTENTRY* e = Entry(L, "Usage: SelectActiveQuest(index)", false);
  if (e && ActivePlayer())
    SendQuest(CMSG_QUESTGIVER_SELECT, e->questId);
  return 0;
}

int Script_AcceptQuest(lua_State*) {
  if (s_frame.npc && s_frame.state == QUEST_DETAIL && ActivePlayer()) {
    // Sent before Close, which clears the NPC that the message carries.
    SendQuest(CMSG_QUESTGIVER_ACCEPT, s_frame.questId);
    CGQuestFrame::Close();
  }
  return 0;
}

int Script_DeclineQuest(lua_State*) {
  if (!s_frame.npc)
    return 0;
  // A quest from an item, or one flagged to close on decline, ends here without a message.
  // Otherwise the server is told and the window stays open.
  if ((TypeMask(Object(s_frame.npc)) & TYPEBIT_ITEM) || s_frame.closeOnDecline)
    CGQuestFrame::Close();
  else
    SendNpc(CMSG_QUESTGIVER_CANCEL);
  return 0;
}

int Script_IsQuestCompletable(lua_State* L) {
  // Starts from the server's flag and then checks each required item until one falls short. With 3
  // needed and 2 carried, ok turns false and the loop ends. A missing count hook also counts as
  // too few.
  bool ok = s_frame.completable && ActivePlayer();
  for (uint32_t i = 0; ok && i < QUEST_FRAME_MAX_ITEMS; ++i) {
    const ITEMCOLUMN& c = s_frame.items[i][COLUMN_REQUIRED];
    // Required items are filled from row 0 without gaps, so the first empty cell ends the list.
    if (!c.item)
      break;
    ok = D().PlayerItemCount && D().PlayerItemCount(c.item) >= c.count;
  }
  ScriptPushBool(L, ok);
  return 1;
}

int Script_CompleteQuest(lua_State*) {
  // Does not close the window, unlike accepting.
  if (s_frame.npc && s_frame.state == QUEST_PROGRESS && ActivePlayer())
    SendQuest(CMSG_QUESTGIVER_COMPLETE, s_frame.questId);
  return 0;
}

int Script_GetQuestReward(lua_State* L) {
  if (!s_frame.npc || s_frame.state != QUEST_COMPLETE)
    return 0;
  uint32_t choices = RowsInUse(COLUMN_CHOICE);
  // Scripts count from 1, the table from 0; a missing argument becomes -1.
  int32_t  choice  = lua_isnumber(L, 1) ? ScriptArgInt(L, 1) - 1 : -1;
  // A choice is compulsory only when there is something to choose from. With three choices, 1 to 3
  // pass, while 0, 4 or no argument raise the error.
  if (choices && (choice < 0 || (uint32_t)choice >= choices))
    FrameScript_Error("Invalid reward choice in GetQuestReward([choice])");
  // With three choices and an argument of 2, choice and index are 1 and the item of the second row
  // is remembered. Without choices the argument is ignored and index 0 is sent.
  uint32_t index = choices && choice > 0 ? (uint32_t)choice : 0;
  s_frame.rewardChoice = choices ? s_frame.items[index][COLUMN_CHOICE].item : 0;
  if (ActivePlayer()) {
    CDataStore msg;
    msg.Put(CMSG_QUESTGIVER_REWARD).Put(s_frame.npc).Put(s_frame.questId).Put(index);
    Send(msg);
  }
  return 0;
}

int Script_GetRewardMoney(lua_State* L)      { return PushNumber(L, s_frame.money); }
int Script_GetNumQuestRewards(lua_State* L)  { return PushNumber(L, RowsInUse(COLUMN_REWARD)); }
int Script_GetNumQuestChoices(lua_State* L)  { return PushNumber(L, RowsInUse(COLUMN_CHOICE)); }
int Script_GetNumQuestItems(lua_State* L)    { return PushNumber(L, RowsInUse(COLUMN_REQUIRED)); }

int Script_GetQuestItemInfo(lua_State* L) {
  uint32_t column = lua_isstring(L, 1) ? ColumnOf(lua_tostring(L, 1)) : COLUMNS;
  uint32_t at;
  // The tests run left to right and the last one fills at, so past this line both column and at
  // are within the table.
  if (column == COLUMNS || !lua_isnumber(L, 2) || !ScriptArgIndex(L, 2, QUEST_FRAME_MAX_ITEMS, &at))
    FrameScript_Error("Invalid quest item in GetQuestItemInfo(\"type\", index)");
  const ITEMCOLUMN&  c      = s_frame.items[at][column];
  uint64_t           npc    = s_frame.npc;
  // An unknown item is requested with OnItemArrived. This call then answers with an empty name,
  // and QUEST_ITEM_UPDATE follows when the record arrives.
  const ItemStats_C* record = c.item ? g_itemStatsCache.GetRecord((int32_t)c.item, &npc, OnItemArrived, nullptr)
                                     : nullptr;
  // Shared by all calls and overwritten by each; Lua makes its own copy when the string is pushed.
  static char icon[ICON_CHARS];
  const char* base = ClientDBGetStringLookup(3);
  const char* file = H().ItemInventoryIcon ? H().ItemInventoryIcon(c.display) : nullptr;
  // The backslash is added only when there is a base path, so an empty base does not give a path
  // that starts with one.
  YStrPrintf(icon, sizeof icon, "%s%s%s", base ? base : "", base && *base ? "\\" : "", file ? file : "");
  lua_pushstring(L, record && record->GetName() ? record->GetName() : "");
  lua_pushstring(L, icon);
  lua_pushnumber(L, c.count);
  // Quality is -1 while the record is unknown, and also for an item whose inventory type is 0.
  lua_pushnumber(L, record && record->m_inventoryType ? record->m_quality : -1);
  // Counts as usable unless the hook says otherwise, so an item still loading is not shown as
  // unusable.
  ScriptPushBool(L, !record || !ActivePlayer() || !D().CanUseItem || D().CanUseItem(record));
  return 5;
}

int Script_QuestChooseRewardError(lua_State*) {
  CGGameUI::DisplayError(GERR_QUEST_CHOOSE_REWARD);
  return 0;
}

int Script_ConfirmAcceptQuest(lua_State*) {
  CDataStore msg;
  // Carries only the quest id, since a shared quest has no quest giver in this window.
  msg.Put(CMSG_QUEST_CONFIRM_ACCEPT).Put(s_frame.sharedQuest);
  Send(msg);
  return 0;
}

int Script_GetQuestBackgroundMaterial(lua_State* L) {
  const char* name = BackgroundMaterial();
  // Returns no value at all when there is no material.
  if (!name)
    return 0;
  return PushString(L, name);
}

struct FUNCTIONROW {
  const char* name;
  lua_CFunction function;
};

// Makes the script name and the C function from one word, so the two cannot drift apart.
#define ROW(n) {#n, Script_##n}
const FUNCTIONROW s_functions[] = {
    ROW(CloseQuest),           ROW(GetTitleText),          ROW(GetGreetingText),        ROW(GetQuestText),
    ROW(GetObjectiveText),     ROW(GetProgressText),       ROW(GetRewardText),          ROW(GetNumAvailableQuests),
    ROW(GetNumActiveQuests),   ROW(GetAvailableTitle),     ROW(GetActiveTitle),         ROW(GetAvailableLevel),
    ROW(GetActiveLevel),       ROW(SelectAvailableQuest),  ROW(SelectActiveQuest),      ROW(AcceptQuest),
    ROW(DeclineQuest),         ROW(IsQuestCompletable),    ROW(CompleteQuest),          ROW(GetQuestReward),
    ROW(GetRewardMoney),       ROW(GetNumQuestRewards),    ROW(GetNumQuestChoices),     ROW(GetNumQuestItems),
    ROW(GetQuestItemInfo),     ROW(QuestChooseRewardError), ROW(ConfirmAcceptQuest),    ROW(GetQuestBackgroundMaterial),
};
#undef ROW
// FunctionName trusts QUEST_FRAME_FUNCTIONS as the bound of this table, so the two must agree.
static_assert(sizeof s_functions / sizeof s_functions[0] == QUEST_FRAME_FUNCTIONS, "one row per function");

}  // namespace

// ---- the player code's calls ---------------------------------------------------------------------
void CGQuestFrame::SetDialogText(uint32_t state, const char* text, uint64_t npc, uint32_t questId) {
  GameUITapCall("CGQuestFrame::SetDialogText(%u, \"%s\", 0x%016" PRIX64 ", %u)", state, text ? text : "", npc,
                questId);
  // The state indexes the arrays below, so a value past the last one must stop here.
  if (state >= QUEST_STATE_NUM_TYPES) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "Quest dialog: state %u refused", state);
    return;
  }
  // If the GUID does not resolve to a unit, game object or item, the call changes nothing and the
  // previous dialog stays.
  if (!(TypeMask(Object(npc)) & (TYPEBIT_UNIT | TYPEBIT_GAMEOBJECT | TYPEBIT_ITEM)))
    return;
  // A greeting starts afresh with empty lists and texts. The other states replace only their own
  // text, so the description is still there when the progress page opens.
  if (state == QUEST_GREETING) {
    s_frame.numAvailable = s_frame.numActive = 0;
    s_frame.greeting[0] = s_frame.description[0] = s_frame.objectives[0] = 0;
    s_frame.progress[0] = s_frame.reward[0] = s_frame.title[0] = 0;
  }
  // In the order of the QUEST_ states: greeting 0, detail 1, progress 2, complete 3. The sizes
  // differ, so each slot is paired with its own.
  char* const slots[] = {s_frame.greeting, s_frame.description, s_frame.progress, s_frame.reward};
  const size_t sizes[] = {sizeof s_frame.greeting, sizeof s_frame.description, sizeof s_frame.progress,
                          sizeof s_frame.reward};
  Expand(text, slots[state], sizes[state]);
  s_frame.state   = state;
  s_frame.questId = questId;
  // The new GUID is stored only after this call, so a request to close the old NPC made during it
  // still matches s_frame.npc in CloseInteraction.
  CGGameUI::SetInteractNPC(npc, GAMEUI_INTERACT_RANGE);
  s_frame.npc          = npc;
  s_frame.rewardChoice = 0;
}

void CGQuestFrame::SetObjectiveText(const char* text) {
  GameUITapCall("CGQuestFrame::SetObjectiveText(\"%s\")", text ? text : "");
  // Missing objectives stay truly empty here, where Expand would store a single space.
  if (!text || !*text)
    s_frame.objectives[0] = 0;
  else
    Expand(text, s_frame.objectives, sizeof s_frame.objectives);
}

void CGQuestFrame::AddAvailableQuest(uint32_t questId, const char* title, uint32_t level, uint32_t flag) {
  GameUITapCall("CGQuestFrame::AddAvailableQuest(%u, \"%s\", %u, %u)", questId, title ? title : "", level, flag);
  AddQuest(s_frame.available, &s_frame.numAvailable, questId, title, level, flag);
}

void CGQuestFrame::AddActiveQuest(uint32_t questId, const char* title, uint32_t level) {
  GameUITapCall("CGQuestFrame::AddActiveQuest(%u, \"%s\", %u)", questId, title ? title : "", level);
  // The flag is 0 because selecting an active quest sends the same message whatever it holds.
  AddQuest(s_frame.active, &s_frame.numActive, questId, title, level, 0);
}

void CGQuestFrame::ShowGreeting() {
  // Carries no data: scripts read the lists when it is raised, so the quests must be added before
  // this call.
  Signal(EVENT_QUEST_GREETING);
  GameUITapCall("CGQuestFrame::ShowGreeting");
}

void CGQuestFrame::SetRewards(const char* title, const uint32_t* choiceItems, const uint32_t* choiceDisplays,
                              const uint32_t* choiceCounts, uint32_t numChoice, const uint32_t* rewardItems,
                              const uint32_t* rewardDisplays, const uint32_t* rewardCounts, uint32_t numReward,
                              uint32_t money, uint32_t closeFlag) {
  // Logged with the caller's counts, before they are cut, together with the last item of each
  // list.
  GameUITapCall("CGQuestFrame::SetRewards(\"%s\", %u, %u, %u, %u, %u, %u)", title ? title : "", numChoice,
                numChoice && choiceItems ? choiceItems[numChoice - 1] : 0, numReward,
                numReward && rewardItems ? rewardItems[numReward - 1] : 0, money, closeFlag);
  numChoice = Limit(numChoice, "choices");
  numReward = Limit(numReward, "rewards");
  // Empties all three columns, so required items from an earlier progress page are gone as well.
  ClearItems();
  FillColumn(COLUMN_CHOICE, choiceItems, choiceDisplays, choiceCounts, numChoice);
  FillColumn(COLUMN_REWARD, rewardItems, rewardDisplays, rewardCounts, numReward);
  YStrCopy(s_frame.title, title && *title ? title : " ", sizeof s_frame.title);
  s_frame.money          = money;
  s_frame.closeOnDecline = closeFlag;
  // Depends on the state that SetDialogText stored, so the text must be set before the rewards.
  // Every state other than QUEST_DETAIL raises QUEST_COMPLETE.
  Signal(s_frame.state == QUEST_DETAIL ? EVENT_QUEST_DETAIL : EVENT_QUEST_COMPLETE);
}

void CGQuestFrame::SetProgress(const char* title, const uint32_t* items, const uint32_t* counts,
                               const uint32_t* displays, uint32_t count, uint32_t completable, uint32_t closeFlag) {
  GameUITapCall("CGQuestFrame::SetProgress(\"%s\", %u, %u, %u, %u)", title ? title : "", count,
                count && items ? items[count - 1] : 0, completable, closeFlag);
  count = Limit(count, "required items");
  ClearItems();
  // FillColumn takes displays before counts, the reverse of this function's own parameters.
  FillColumn(COLUMN_REQUIRED, items, displays, counts, count);
  YStrCopy(s_frame.title, title ? title : "", sizeof s_frame.title);
  s_frame.completable    = completable;
  s_frame.closeOnDecline = closeFlag;
  Signal(EVENT_QUEST_PROGRESS);
}

void CGQuestFrame::OfferSharedQuest(uint32_t questId, const char* title, uint64_t sharer) {
  GameUITapCall("CGQuestFrame::OfferSharedQuest(%u, \"%s\", 0x%016" PRIX64 ")", questId, title ? title : "", sharer);
  // The offer is stored before the name is looked up, because both RaiseShareConfirm and
  // OnSharerName read it from s_frame.
  s_frame.sharedQuest = questId;
  s_frame.sharer      = sharer;
  YStrCopy(s_frame.sharedTitle, title ? title : "", sizeof s_frame.sharedTitle);
  // An unknown sharer is asked for; the question is raised when the name arrives.
  if (g_nameCache.GetRecord(sharer, &sharer, OnSharerName, nullptr))
    RaiseShareConfirm();
}

uint32_t CGQuestFrame::GetRewardChoice() { return s_frame.rewardChoice; }
void     CGQuestFrame::ClearRewardChoice() { s_frame.rewardChoice = 0; }

void CGQuestFrame::Close() {
  // A window that is already closed raises no event, so calling this again does no harm.
  if (uint64_t npc = s_frame.npc) {
    // Cleared first: ending the interaction asks this window to close again.
    s_frame.npc = 0;
    Signal(EVENT_QUEST_FINISHED);
    CGGameUI::ClearInteractNPC(npc);
  }
  GameUITapCall("CGQuestFrame::Close");
}

uint32_t CGQuestFrame::GetQuestItem(const char* kind, int32_t index) {
  uint32_t column = ColumnOf(kind);
  // The index counts from 0 here, unlike the script functions. A row that was not filled also
  // gives 0.
  if (column == COLUMNS || index < 0 || index >= (int32_t)QUEST_FRAME_MAX_ITEMS)
    return 0;
  return s_frame.items[index][column].item;
}

uint64_t    CGQuestFrame::GetNPC()          { return s_frame.npc; }
uint32_t    CGQuestFrame::GetState()        { return s_frame.state; }
uint32_t    CGQuestFrame::GetNumAvailable() { return s_frame.numAvailable; }
uint32_t    CGQuestFrame::GetNumActive()    { return s_frame.numActive; }
const char* CGQuestFrame::FunctionName(uint32_t i) { return i < QUEST_FRAME_FUNCTIONS ? s_functions[i].name : nullptr; }

// ---- module steps ------------------------------------------------------------------------------
void CGQuestFrame::Initialize() {
  s_frame = QUESTFRAME{};
  // Needed after the zeroing above, because an empty cell has a count of 1.
  ClearItems();
}

void CGQuestFrame::Shutdown() { Close(); }

void CGQuestFrame::RegisterScriptFunctions() {
  for (const FUNCTIONROW& row : s_functions)
    FrameScript_RegisterFunction(row.name, row.function);
}

void CGQuestFrame::UnregisterScriptFunctions() {
  for (const FUNCTIONROW& row : s_functions)
    FrameScript_UnregisterFunction(row.name);
}

int CGQuestFrame::CloseInteraction(uint64_t npc) {
  // A closed window has an NPC of 0, so a GUID of 0 is refused before the comparison could match
  // it. Returns 1 only when this window was the one closed.
  if (!npc || npc != s_frame.npc)
    return 0;
  Close();
  return 1;
}
