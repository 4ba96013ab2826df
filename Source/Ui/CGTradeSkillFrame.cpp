#include "Ui/CGTradeSkillFrame.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ItemLines.h"
#include "Ui/HookTable.h"
#include "Ui/ScriptArgs.h"
#include "Ui/ServiceList.h"
#include "Ui/SpellButtonHooks.h"
#include "YStr.h"

#include <algorithm>
#include <climits>

namespace {

enum : uint32_t {
  EVENT_TRADE_SKILL_SHOW   = 290,
  EVENT_TRADE_SKILL_UPDATE = 291,
  EVENT_TRADE_SKILL_CLOSE  = 292,
};

constexpr int32_t  HEADER_ROW      = -1;
constexpr uint32_t REAGENT_SLOTS   = 8;
constexpr uint32_t TOOL_SLOTS      = 2;
constexpr int32_t  UNLIMITED       = -1;
constexpr uint32_t ICON_CHARS      = 260;
constexpr int32_t  STRINGLOOKUP_ICONPATH = 3;

constexpr uint32_t NUM_INVTYPES = 27;
const uint32_t s_invTypeSlots[NUM_INVTYPES] = {
    0,       0x1,     0x2,     0x4,      0x8,     0x10,    0x20,    0x40,     0x80,
    0x100,   0x200,   0xC00,   0x3000,   0x18000, 0x10000, 0x20000, 0x4000,   0x8000,
    0x780000, 0x40000, 0x10,   0x8000,   0x10000, 0x10000, 0,       0x20000,  0x20000,
};
enum : int32_t { INVTYPE_FINGER = 11, INVTYPE_TRINKET = 12, INVTYPE_BAG = 18 };

const char* const s_slotKeys[TRADESKILL_INVSLOT_BITS] = {
    "HEADSLOT",     "NECKSLOT",          "SHOULDERSLOT", "SHIRTSLOT",   "CHESTSLOT",   "WAISTSLOT",
    "LEGSSLOT",     "FEETSLOT",          "WRISTSLOT",    "HANDSSLOT",   "FINGER0SLOT", "FINGER1SLOT",
    "TRINKETSLOT",  "TRINKETSLOT",       "BACKSLOT",     "MAINHANDSLOT", "SECONDARYHANDSLOT", "RANGEDSLOT",
    "TABARDSLOT",   "BAGSLOT",           "BAGSLOT",      "BAGSLOT",     "BAGSLOT",     "NONEQUIPSLOT",
};
const char* const s_difficultyTexts[] = {"optimal", "medium", "easy", "trivial"};

// ---- hooks -----------------------------------------------------------------------------------
const RECIPELISTHOOKS s_hookDefaults = {
    [](uint32_t, uint32_t* count) -> const uint32_t* { *count = 0; return nullptr; },
    [](uint32_t, uint32_t* count) -> const uint32_t* { *count = 0; return nullptr; },
    [](uint32_t) { return 0u; },
    [](int32_t) -> const SkillLineAbilityRec* { return nullptr; },
};
RECIPELISTHOOKS s_hooks = s_hookDefaults;

// ---- state -----------------------------------------------------------------------------------
int32_t  s_skillLine;
int32_t  s_selectedSpell;
uint32_t s_pendingItems;
uint32_t s_numRows;
uint32_t s_numVisible;
uint32_t s_numSubClasses;
uint32_t s_invSlotsSeen;
uint32_t s_subClassFilter = SERVICELIST_ALL;
uint32_t s_invSlotFilter  = SERVICELIST_ALL;
uint32_t s_expanded       = SERVICELIST_ALL;

ServiceListPool<TradeSkillInfo>         s_rows;
ServiceListPool<TradeSkillSubClassInfo> s_headers;

void Signal(uint32_t event) {
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEvent(event);
}

const char* Safe(const char* text) { return text ? text : ""; }
const SpellRec* Spell(int32_t spell) { return spell > 0 ? g_spellDB.GetRecord(spell) : nullptr; }

// The second localised name of the first sub-class record of the class and sub-class, or its
// first name when the second is empty; null without a record.
const char* SubClassName(int32_t itemClass, int32_t itemSubClass) {
  const ItemSubClassRec* rec = ItemLinesFindSubClass(itemClass, itemSubClass);
  if (!rec)
    return nullptr;
  const char* verbose = rec->m_verboseName.Get();
  return verbose && verbose[0] ? verbose : Safe(rec->m_displayName.Get());
}

int32_t FindHeader(int32_t itemClass, int32_t itemSubClass) {
  for (uint32_t h = 0; h < s_numSubClasses; ++h)
    if (s_headers[h]->itemClass == itemClass && s_headers[h]->itemSubClass == itemSubClass)
      return (int32_t)h;
  return -1;
}

// ---- item records ----------------------------------------------------------------------------
void OnRebuildRecord(uint32_t, const uint64_t*, void*, bool found) {
  if (!found)
    return;
  if (s_pendingItems > 1) {
    --s_pendingItems;
    return;
  }
  s_pendingItems = 0;
  CGTradeSkillFrame::UpdateTradeSkillList(1);
}

void OnRowRecord(uint32_t, const uint64_t*, void*, bool found) {
  if (found)
    CGTradeSkillFrame::UpdateTradeSkillList(0);
}

ItemStats_C* ItemRecord(int32_t item, int32_t spell, TRADESKILLRECORDPROC callback) {
  if (item <= 0)
    return nullptr;
  uint64_t key = TradeSkillRequesterKey(spell);
  return g_itemStatsCache.GetRecord(item, &key, callback, nullptr);
}

void CancelItemRequests() {
  if (s_pendingItems > 0) {
    uint32_t rows = std::min(s_numRows, s_rows.Allocated());
    for (uint32_t i = 0; i < rows; ++i)
      if (s_rows[i]->itemId > 0)
        g_itemStatsCache.CancelCallback(s_rows[i]->itemId, OnRebuildRecord, nullptr);
  }
  s_pendingItems = 0;
}

// ---- the rebuild -----------------------------------------------------------------------------
uint32_t Difficulty(int32_t spell) {
  uint32_t race = 0, classId = 0;
  ListWindowHooks().PlayerRaceClass(&race, &classId);
  const SkillLineAbilityRec* ability = ListWindowHooks().FindAbility(race, classId, spell);
  if (!ability)
    return 0;
  int32_t low = 0, high = 0;
  TradeSkillThresholds(ability, &low, &high);
  int32_t mid  = (int32_t)(((int64_t)low + high) / 2);
  int32_t v    = ListWindowHooks().SkillValue((uint32_t)ability->m_SkillLine);
  return v < low ? 0 : v < mid ? 1 : v < high ? 2 : 3;
}

int32_t NumAvailable(const SpellRec* spell) {
  if (!spell)
    return 0;
  int32_t value = UNLIMITED;
  for (uint32_t r = 0; r < REAGENT_SLOTS && value != 0; ++r) {
    int32_t reagent = spell->m_Reagent[r], count = spell->m_ReagentCount[r];
    if (!reagent || count <= 0)
      continue;
    uint32_t times = SpellButtonHooks().CountItems((uint32_t)reagent) / (uint32_t)count;
    int32_t  n     = times > (uint32_t)INT32_MAX ? INT32_MAX : (int32_t)times;
    if (value == UNLIMITED || value >= n)
      value = n;
  }
  return value < 1 ? 0 : value;
}

void FillRow(TradeSkillInfo* row, int32_t spellId, int full) {
  const SpellRec* spell = Spell(spellId);
  row->spellId          = spellId;
  row->difficulty       = Difficulty(spellId);
  row->numAvailable     = NumAvailable(spell);
  row->itemId           = spell ? spell->m_EffectItemType[0] : 0;
  row->itemClass = row->itemSubClass = row->itemLevel = 0;
  row->invSlotMask      = TRADESKILL_NONEQUIP_SLOT;
  row->visible          = 1;

  const ItemStats_C* item = nullptr;
  if (row->itemId > 0) {
    item = ItemRecord(row->itemId, spellId, OnRebuildRecord);
    if (!item)
      ++s_pendingItems;
  }
  if (s_pendingItems)
    return;
  if (item) {
    row->itemClass    = item->m_class;
    row->itemSubClass = item->m_subClass;
    row->itemLevel    = item->m_itemLevel;
    row->invSlotMask  = TradeSkillInvSlotMask(item->m_inventoryType);
  }
  if (full) {
    if (FindHeader(row->itemClass, row->itemSubClass) < 0) {
      s_headers.Reserve(s_numSubClasses + 1);
      TradeSkillSubClassInfo* header = s_headers[s_numSubClasses++];
      *header                        = TradeSkillSubClassInfo{row->itemClass, row->itemSubClass, 0, 1, 0, nullptr};
    }
    s_invSlotsSeen |= row->invSlotMask;
  }
}

// ---- the sort --------------------------------------------------------------------------------
bool HeaderBefore(const TradeSkillSubClassInfo* a, const TradeSkillSubClassInfo* b) {
  if (a->itemClass != b->itemClass)
    return a->itemClass < b->itemClass;
  if (int c = ServiceListCompareNames(a->sortName, b->sortName))
    return c < 0;
  return a->itemSubClass < b->itemSubClass;
}

bool RowBefore(const TradeSkillInfo* a, const TradeSkillInfo* b) {
  if (int g = ServiceListGroupOrder(a, b, s_numSubClasses != 0, HEADER_ROW))
    return g < 0;
  const SpellRec* sa = Spell(a->spellId);
  const SpellRec* sb = Spell(b->spellId);
  if (sa && sb) {
    if (a->difficulty != b->difficulty)
      return a->difficulty < b->difficulty;
    if (a->itemLevel != b->itemLevel)
      return a->itemLevel > b->itemLevel;
    int c = YStrCmpI(Safe(sa->m_Name.Get()), Safe(sb->m_Name.Get()), YSTR_NOBOUND);
    if (c)
      return c < 0;
  } else if (sa || sb) {
    return sa != nullptr;
  }
  return ServiceListLastBefore(a, b);
}

// ---- script helpers --------------------------------------------------------------------------
int32_t NumberArg(lua_State* L, int index, const char* usage) {
  if (!lua_isnumber(L, index))
    FrameScript_Error("%s", usage);
  return ServiceListPosition(L, index);
}

// The row at a script position below bound, or null.
TradeSkillInfo* RowAt(int32_t position, uint32_t bound) {
  return ServiceListInRange(position, bound) ? s_rows[(uint32_t)position] : nullptr;
}
// While item records are awaited the scripts keep the earlier count; rows past the current ones
// are none.
TradeSkillInfo* VisibleRow(lua_State* L, const char* usage) {
  return RowAt(NumberArg(L, 1, usage), std::min(s_numVisible, s_numRows));
}
const SpellRec* VisibleRecipe(lua_State* L, const char* usage) {
  TradeSkillInfo* row = VisibleRow(L, usage);
  return row && row->spellId != HEADER_ROW ? Spell(row->spellId) : nullptr;
}

bool OnArg(lua_State* L, int index) {
  return lua_isnumber(L, index) ? lua_tonumber(L, index) != 0 : lua_toboolean(L, index) != 0;
}

// The index-th (1 = lowest) set bit of s_invSlotsSeen among 0..23; -1 when none.
int32_t SeenSlotBit(int32_t index) {
  for (uint32_t bit = 0; bit < TRADESKILL_INVSLOT_BITS; ++bit)
    if (s_invSlotsSeen >> bit & 1)
      if (--index == 0)
        return (int32_t)bit;
  return -1;
}

void Changed() {
  CGTradeSkillFrame::ApplyFilters();
  Signal(EVENT_TRADE_SKILL_UPDATE);
}

// ---- script functions ------------------------------------------------------------------------
int Script_CloseTradeSkill(lua_State*) {
  CGTradeSkillFrame::Close();
  return 0;
}

int Script_GetNumTradeSkills(lua_State* L) {
  lua_pushnumber(L, s_numVisible);
  return 1;
}

int Script_GetTradeSkillInfo(lua_State* L) {
  TradeSkillInfo* row = VisibleRow(L, "Usage: GetTradeSkillInfo(index)");
  if (row && row->spellId == HEADER_ROW) {
    const char* name   = SubClassName(row->itemClass, row->itemSubClass);
    int32_t     header = FindHeader(row->itemClass, row->itemSubClass);
    if (name)
      lua_pushstring(L, name);
    else
      lua_pushnil(L);
    lua_pushstring(L, "header");
    lua_pushnumber(L, 0);
    ScriptPushBool(L, header >= 0 && !s_headers[(uint32_t)header]->collapsed);
    return 4;
  }
  const SpellRec* spell = row ? Spell(row->spellId) : nullptr;
  if (!spell) {
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    lua_pushnil(L);
    return 4;
  }
  lua_pushstring(L, Safe(spell->m_Name.Get()));
  lua_pushstring(L, s_difficultyTexts[std::min<uint32_t>(row->difficulty, 3)]);
  lua_pushnumber(L, row->numAvailable);
  lua_pushnil(L);
  return 4;
}

int Script_SelectTradeSkill(lua_State* L) {
  CGTradeSkillFrame::SelectRecipe(NumberArg(L, 1, "Usage: SelectTradeSkill(index)"));
  return 0;
}

int Script_GetTradeSkillSelectionIndex(lua_State* L) {
  lua_pushnumber(L, CGTradeSkillFrame::GetSelectionIndex() + 1);
  return 1;
}

int Script_GetTradeSkillIcon(lua_State* L) {
  const SpellRec*    spell = VisibleRecipe(L, "Usage: GetTradeSkillIcon(index)");
  const ItemStats_C* item  = spell ? ItemRecord(spell->m_EffectItemType[0], spell->m_ID, OnRowRecord) : nullptr;
  if (!item) {
    lua_pushnil(L);
    return 1;
  }
  char path[ICON_CHARS];
  TradeSkillItemIconPath(item->m_displayId, path, sizeof path);
  lua_pushstring(L, path);
  return 1;
}

int Script_GetTradeSkillLine(lua_State* L) {
  const SkillLineRec* line = s_skillLine > 0 ? g_skillLineDB.GetRecord(s_skillLine) : nullptr;
  lua_pushstring(L, line ? Safe(line->m_Name.Get()) : "UNKNOWN");
  return 1;
}

int Script_GetTradeSkillItemStats(lua_State* L) {
  const SpellRec*    spell = VisibleRecipe(L, "Usage: GetTradeSkillItemStats(index)");
  const ItemStats_C* item  = spell ? ItemRecord(spell->m_EffectItemType[0], spell->m_ID, OnRowRecord) : nullptr;
  return item ? ServiceListPushItemStats(L, item) : 0;
}

int Script_GetTradeSkillItemLink(lua_State* L) {
  const SpellRec* spell = VisibleRecipe(L, "Usage: GetTradeSkillItemLink(index)");
  int32_t         id    = spell ? spell->m_EffectItemType[0] : 0;
  uint64_t        none  = 0;
  const ItemStats_C* item = id > 0 ? g_itemStatsCache.GetRecord(id, &none, nullptr, nullptr) : nullptr;
  if (!item)
    return 0;
  char link[512];
  YStrPrintf(link, sizeof link, "|Hitem:%d|h[%s]|h", id, Safe(item->GetName()));
  lua_pushstring(L, link);
  return 1;
}

int Script_GetTradeSkillNumReagents(lua_State* L) {
  lua_pushnumber(L, TradeSkillNumReagents(VisibleRecipe(L, "Usage: GetTradeSkillNumReagents(index)")));
  return 1;
}

int Script_GetTradeSkillReagentInfo(lua_State* L) {
  static const char* const usage = "Usage: GetTradeSkillReagentInfo(index, reagentIndex)";
  if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2))
    FrameScript_Error("%s", usage);
  const SpellRec* spell = VisibleRecipe(L, usage);
  return TradeSkillPushReagent(L, spell, ScriptArgInt(L, 2), OnRowRecord);
}

int Script_GetTradeSkillTools(lua_State* L) {
  const SpellRec* spell = VisibleRecipe(L, "Usage: GetTradeSkillTools(index)");
  return spell ? TradeSkillPushTools(L, spell, OnRowRecord) : 0;
}

int Script_GetTradeSkillSubClasses(lua_State* L) {
  if (!lua_checkstack(L, (int)s_numSubClasses + 1))
    return 0;
  for (uint32_t h = 0; h < s_numSubClasses; ++h) {
    const char* name = SubClassName(s_headers[h]->itemClass, s_headers[h]->itemSubClass);
    if (name)
      lua_pushstring(L, name);
    else
      lua_pushnil(L);
  }
  return (int)s_numSubClasses;
}

int Script_GetTradeSkillInvSlots(lua_State* L) {
  int count = 0;
  for (uint32_t bit = 0; bit < TRADESKILL_INVSLOT_BITS; ++bit)
    if (s_invSlotsSeen >> bit & 1) {
      lua_pushstring(L, ServiceListText(s_slotKeys[bit]));
      ++count;
    }
  return count;
}

int Script_SetTradeSkillSubClassFilter(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: SetTradeSkillSubClassFilter(index [, on\\off, exclusive])");
  int32_t index = ScriptArgInt(L, 1);
  if (index <= 0) {
    s_subClassFilter = SERVICELIST_ALL;
  } else {
    if ((uint32_t)(index - 1) >= s_numSubClasses)
      FrameScript_Error("Bad sub class in SetTradeSkillSubClassFilter");
    if (lua_isnoneornil(L, 2))
      FrameScript_Error("Missing on//off parameter in SetTradeSkillSubClassFilter");
    s_subClassFilter = ServiceListFilter(s_subClassFilter, ServiceListBit((uint32_t)(index - 1)), OnArg(L, 2),
                                         OnArg(L, 3));
  }
  Changed();
  return 0;
}

int Script_GetTradeSkillSubClassFilter(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetTradeSkillSubClassFilter(index)");
  int32_t index = ScriptArgInt(L, 1);
  if (index <= 0) {
    bool all = true;
    for (uint32_t h = 0; h < s_numSubClasses; ++h)
      all = all && ServiceListMaskHas(s_subClassFilter, h);
    ScriptPushBool(L, all);
    return 1;
  }
  if ((uint32_t)(index - 1) >= s_numSubClasses)
    FrameScript_Error("Bad sub class in GetTradeSkillSubClassFilter");
  ScriptPushBool(L, ServiceListMaskHas(s_subClassFilter, (uint32_t)(index - 1)));
  return 1;
}

int Script_SetTradeSkillInvSlotFilter(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: SetTradeSkillInvSlotFilter(index [, on\\off, exclusive])");
  int32_t index = ScriptArgInt(L, 1);
  if (index <= 0) {
    s_invSlotFilter = SERVICELIST_ALL;
  } else {
    int32_t bit = SeenSlotBit(index);
    if (bit < 0)
      FrameScript_Error("Bad inv slot in SetTradeSkillInvSlotFilter");
    if (lua_isnoneornil(L, 2))
      FrameScript_Error("Missing on//off parameter in SetTradeSkillInvSlotFilter");
    s_invSlotFilter = ServiceListFilter(s_invSlotFilter, 1u << bit, OnArg(L, 2), OnArg(L, 3));
  }
  Changed();
  return 0;
}

int Script_GetTradeSkillInvSlotFilter(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetTradeSkillInvSlotFilter(index)");
  int32_t index = ScriptArgInt(L, 1);
  if (index <= 0) {
    ScriptPushBool(L, (s_invSlotsSeen & ~s_invSlotFilter) == 0);
    return 1;
  }
  int32_t bit = SeenSlotBit(index);
  if (bit < 0)
    FrameScript_Error("Bad inv type in GetTradeSkillInvSlotFilter");
  ScriptPushBool(L, (s_invSlotFilter >> bit & 1) != 0);
  return 1;
}

// The header position of the header row at a script position; -1 when it is none.
int32_t HeaderOfRow(int32_t position) {
  TradeSkillInfo* row = RowAt(position, s_numRows);
  return row && row->spellId == HEADER_ROW ? FindHeader(row->itemClass, row->itemSubClass) : -1;
}

int Script_CollapseTradeSkillSubClass(lua_State* L) {
  int32_t position = NumberArg(L, 1, "Usage: CollapseTradeSkillSubClass(index)");
  s_expanded       = ServiceListExpansion(s_expanded, position, HeaderOfRow(position), false,
                                          "Bad sub class in CollapseTradeSkillSubClass");
  Changed();
  return 0;
}

int Script_ExpandTradeSkillSubClass(lua_State* L) {
  int32_t position = NumberArg(L, 1, "Usage: ExpandTradeSkillSubClass(index)");
  s_expanded       = ServiceListExpansion(s_expanded, position, HeaderOfRow(position), true,
                                          "Bad skill line in ExpandTradeSkillSubClass");
  Changed();
  return 0;
}

int Script_DoTradeSkill(lua_State* L) {
  TradeSkillInfo* row = VisibleRow(L, "Usage: DoTradeSkill(index)");
  if (row && row->spellId > 0)
    SpellButtonHooks().CastSpell(row->spellId);
  return 0;
}

const SCRIPTFUNCTIONROW s_functions[] = {
    {"CloseTradeSkill", Script_CloseTradeSkill},
    {"GetNumTradeSkills", Script_GetNumTradeSkills},
    {"GetTradeSkillInfo", Script_GetTradeSkillInfo},
    {"SelectTradeSkill", Script_SelectTradeSkill},
    {"GetTradeSkillSelectionIndex", Script_GetTradeSkillSelectionIndex},
    {"GetTradeSkillIcon", Script_GetTradeSkillIcon},
    {"GetTradeSkillLine", Script_GetTradeSkillLine},
    {"GetTradeSkillItemStats", Script_GetTradeSkillItemStats},
    {"GetTradeSkillItemLink", Script_GetTradeSkillItemLink},
    {"GetTradeSkillNumReagents", Script_GetTradeSkillNumReagents},
    {"GetTradeSkillReagentInfo", Script_GetTradeSkillReagentInfo},
    {"GetTradeSkillTools", Script_GetTradeSkillTools},
    {"GetTradeSkillSubClasses", Script_GetTradeSkillSubClasses},
    {"GetTradeSkillInvSlots", Script_GetTradeSkillInvSlots},
    {"SetTradeSkillSubClassFilter", Script_SetTradeSkillSubClassFilter},
    {"GetTradeSkillSubClassFilter", Script_GetTradeSkillSubClassFilter},
    {"SetTradeSkillInvSlotFilter", Script_SetTradeSkillInvSlotFilter},
    {"GetTradeSkillInvSlotFilter", Script_GetTradeSkillInvSlotFilter},
    {"CollapseTradeSkillSubClass", Script_CollapseTradeSkillSubClass},
    {"ExpandTradeSkillSubClass", Script_ExpandTradeSkillSubClass},
    {"DoTradeSkill", Script_DoTradeSkill},
};

}  // namespace

// ---- hooks -----------------------------------------------------------------------------------
void RecipeListSetHooks(const RECIPELISTHOOKS* hooks) {
  s_hooks = s_hookDefaults;
  if (hooks)
    HookTableMerge(&s_hooks, *hooks);
}

const RECIPELISTHOOKS& RecipeListHooks() { return s_hooks; }

// ---- shared with the craft window ------------------------------------------------------------
void TradeSkillThresholds(const SkillLineAbilityRec* ability, int32_t* low, int32_t* high) {
  *high = ability->m_Column10;
  *low  = ability->m_Column11 ? ability->m_Column11 : (int32_t)((int64_t)*high - 25);
}

uint32_t TradeSkillInvSlotMask(int32_t inventoryType) {
  uint32_t mask = inventoryType >= 0 && (uint32_t)inventoryType < NUM_INVTYPES ? s_invTypeSlots[inventoryType] : 0;
  if (inventoryType == INVTYPE_BAG)
    mask = 0x80000;
  else if (inventoryType == INVTYPE_FINGER)
    mask = 0x400;
  else if (inventoryType == INVTYPE_TRINKET)
    mask = 0x1000;
  return mask ? mask : TRADESKILL_NONEQUIP_SLOT;
}

void TradeSkillItemIconPath(int32_t displayId, char* buffer, size_t size) {
  const char* prefix = ClientDBGetStringLookup(STRINGLOOKUP_ICONPATH);
  buffer[0]          = '\0';
  if (prefix && prefix[0])
    YStrPrintf(buffer, size, "%s%s", prefix, "\\");
  YStrAppend(buffer, Safe(ListWindowHooks().ItemInventoryIcon((uint32_t)displayId)), size);
}

int TradeSkillNumReagents(const SpellRec* spell) {
  int count = 0;
  for (uint32_t r = 0; spell && r < REAGENT_SLOTS; ++r)
    count += spell->m_Reagent[r] != 0;
  return count;
}

namespace {
int32_t ReagentSlot(const SpellRec* spell, int32_t reagentIndex) {
  for (uint32_t r = 0; spell && r < REAGENT_SLOTS && reagentIndex > 0; ++r)
    if (spell->m_Reagent[r] && --reagentIndex == 0)
      return (int32_t)r;
  return -1;
}
}  // namespace

int32_t TradeSkillReagent(const SpellRec* spell, int32_t reagentIndex) {
  int32_t slot = ReagentSlot(spell, reagentIndex);
  return slot < 0 ? 0 : spell->m_Reagent[slot];
}

int TradeSkillPushReagent(lua_State* L, const SpellRec* spell, int32_t reagentIndex, TRADESKILLRECORDPROC callback) {
  int32_t slot = ReagentSlot(spell, reagentIndex);
  if (slot < 0) {
    for (int i = 0; i < 4; ++i)
      lua_pushnil(L);
    return 4;
  }
  int32_t            reagent = spell->m_Reagent[slot];
  const ItemStats_C* item    = ItemRecord(reagent, spell->m_ID, callback);
  if (item) {
    char path[ICON_CHARS];
    TradeSkillItemIconPath(item->m_displayId, path, sizeof path);
    lua_pushstring(L, Safe(item->GetName()));
    lua_pushstring(L, path);
  } else {
    lua_pushnil(L);
    lua_pushnil(L);
  }
  lua_pushnumber(L, spell->m_ReagentCount[slot]);
  lua_pushnumber(L, reagent > 0 ? SpellButtonHooks().CountItems((uint32_t)reagent) : 0);
  return 4;
}

int TradeSkillPushTools(lua_State* L, const SpellRec* spell, TRADESKILLRECORDPROC callback) {
  int count = 0;
  if (spell->m_RequiresSpellFocus)
    if (const SpellFocusObjectRec* focus = g_spellFocusObjectDB.GetRecord(spell->m_RequiresSpellFocus)) {
      lua_pushstring(L, Safe(focus->m_Name.Get()));
      ++count;
    }
  for (uint32_t t = 0; t < TOOL_SLOTS; ++t)
    if (const ItemStats_C* item = ItemRecord(spell->m_Totem[t], spell->m_ID, callback)) {
      lua_pushstring(L, Safe(item->GetName()));
      ++count;
    }
  return count;
}

// ---- the module ------------------------------------------------------------------------------
void CGTradeSkillFrame::Open(int32_t skillLine) {
  GameUITapCall("CGTradeSkillFrame::Open(%d)", skillLine);
  CancelItemRequests();
  if (skillLine == s_skillLine) {
    Close();
    return;
  }
  if (skillLine <= 0 || !g_skillLineDB.GetRecord(skillLine))
    return;
  s_skillLine     = skillLine;
  s_selectedSpell = 0;
  UpdateTradeSkillList(1);
  if (s_numRows)
    Signal(EVENT_TRADE_SKILL_SHOW);
}

void CGTradeSkillFrame::Close() {
  GameUITapCall("CGTradeSkillFrame::Close");
  s_skillLine = 0;
  Signal(EVENT_TRADE_SKILL_CLOSE);
}

void CGTradeSkillFrame::UpdateTradeSkillList(int32_t full) {
  GameUITapCall("CGTradeSkillFrame::UpdateTradeSkillList(%d)", full);
  if (full) {
    s_subClassFilter = s_invSlotFilter = s_expanded = SERVICELIST_ALL;
    s_invSlotsSeen                                  = 0;
  }
  CancelItemRequests();
  s_numRows = 0;
  if (full)
    s_numSubClasses = 0;
  // Without a list nothing is visible (not the count of the list before it); records still
  // awaited below keep the earlier count.
  uint32_t        count  = 0;
  const uint32_t* spells = s_skillLine && ListWindowHooks().Player()
                               ? RecipeListHooks().TradeSkillSpells((uint32_t)s_skillLine, &count)
                               : nullptr;
  if (!spells) {
    s_numVisible = 0;
    return;
  }
  s_rows.Reserve(count);
  s_numRows = count;
  for (uint32_t i = 0; i < count; ++i)
    FillRow(s_rows[i], (int32_t)spells[i], full);
  if (s_pendingItems)
    return;
  s_rows.Reserve(s_numRows + s_numSubClasses);
  for (uint32_t h = 0; h < s_numSubClasses; ++h) {
    TradeSkillInfo* row = s_rows[s_numRows + h];
    *row                = TradeSkillInfo{};
    row->spellId        = HEADER_ROW;
    row->itemClass      = s_headers[h]->itemClass;
    row->itemSubClass   = s_headers[h]->itemSubClass;
    row->visible        = 1;
  }
  s_numRows += s_numSubClasses;
  ApplyFilters();
  Signal(EVENT_TRADE_SKILL_UPDATE);
}

void CGTradeSkillFrame::ApplyFilters() {
  s_numVisible = s_numRows;
  for (uint32_t p = 0; p < s_numSubClasses; ++p) {
    TradeSkillSubClassInfo* header = s_headers[p];
    header->shown                  = ServiceListMaskHas(s_subClassFilter, p);
    header->collapsed              = !ServiceListMaskHas(s_expanded, p);
    header->count                  = 0;
    header->sortName               = SubClassName(header->itemClass, header->itemSubClass);
  }
  for (uint32_t i = 0; i < s_numRows; ++i) {
    TradeSkillInfo* row = s_rows[i];
    if (row->spellId == HEADER_ROW || !(row->invSlotMask & s_invSlotFilter))
      continue;
    int32_t header = FindHeader(row->itemClass, row->itemSubClass);
    if (header >= 0)
      ++s_headers[(uint32_t)header]->count;
  }
  for (uint32_t i = 0; i < s_numRows; ++i) {
    TradeSkillInfo* row    = s_rows[i];
    bool            header = row->spellId == HEADER_ROW;
    bool            shown  = header || (row->invSlotMask & s_invSlotFilter);
    if (shown && s_numSubClasses) {
      int32_t                       h = FindHeader(row->itemClass, row->itemSubClass);
      const TradeSkillSubClassInfo* g = s_headers[h < 0 ? 0 : (uint32_t)h];
      shown = g->shown && g->count && (header || !g->collapsed);
    }
    row->visible = shown;
    if (!shown)
      --s_numVisible;
  }
  std::sort(s_headers.Data(), s_headers.Data() + s_numSubClasses, HeaderBefore);
  for (uint32_t i = 0; i < s_numRows; ++i) {
    TradeSkillInfo* row = s_rows[i];
    row->order          = i;
    int32_t h           = s_numSubClasses ? FindHeader(row->itemClass, row->itemSubClass) : -1;
    row->headerPosition = h < 0 ? 0 : (uint32_t)h;
    row->sortVisible    = row->visible && (h < 0 || s_headers[(uint32_t)h]->shown);
  }
  std::sort(s_rows.Data(), s_rows.Data() + s_numRows, RowBefore);
}

void CGTradeSkillFrame::SelectRecipe(int32_t position) {
  TradeSkillInfo* row = RowAt(position, s_numRows);
  s_selectedSpell     = row && row->spellId > 0 ? row->spellId : 0;
}

int32_t CGTradeSkillFrame::GetSelectionIndex() {
  return ServiceListFindSpell(s_rows, s_numRows, s_selectedSpell);
}

int32_t CGTradeSkillFrame::GetOpenSkillLine() { return s_skillLine; }

int32_t CGTradeSkillFrame::GetRecipeItem(int32_t position, int32_t reagent, int32_t* spell) {
  TradeSkillInfo* row    = RowAt(position, std::min(s_numVisible, s_numRows));
  const SpellRec* recipe = row && row->spellId != HEADER_ROW ? Spell(row->spellId) : nullptr;
  *spell                 = recipe ? recipe->m_ID : 0;
  if (!recipe)
    return 0;
  return reagent ? TradeSkillReagent(recipe, reagent) : recipe->m_EffectItemType[0];
}

void CGTradeSkillFrame::EnterWorld() {
  s_skillLine = s_selectedSpell = 0;
  s_numRows = s_numSubClasses = s_numVisible = 0;
}

void CGTradeSkillFrame::LeaveWorld() { CancelItemRequests(); }

void CGTradeSkillFrame::Shutdown() {
  CancelItemRequests();
  s_rows.Release();
  s_headers.Release();
  s_numRows = s_numSubClasses = s_numVisible = 0;
}

void CGTradeSkillFrame::RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void CGTradeSkillFrame::UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

uint32_t CGTradeSkillFrame::GetNumRows() { return s_numRows; }
uint32_t CGTradeSkillFrame::GetNumVisible() { return s_numVisible; }
uint32_t CGTradeSkillFrame::GetNumSubClasses() { return s_numSubClasses; }
uint32_t CGTradeSkillFrame::GetPendingItems() { return s_pendingItems; }
uint32_t CGTradeSkillFrame::GetInvSlotsSeen() { return s_invSlotsSeen; }
const TradeSkillInfo* CGTradeSkillFrame::GetRow(uint32_t position) {
  return position < s_numRows ? s_rows[position] : nullptr;
}
