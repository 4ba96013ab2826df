/*
 * Keeps the list behind the craft window as rows built from the player's spells of one craft type,
 * and serves it to the interface scripts by position. Open sets the type and calls
 * UpdateCraftList, which rebuilds rows and headers from the hooks; ApplyFilters then counts, hides
 * and sorts them, and CRAFT_UPDATE tells the scripts to read again. Collapsing or expanding a
 * header changes just the expansion mask and repeats the ApplyFilters step. The state is
 * file-wide, so a position is good only until the next sort, while the selection is held as a
 * spell id and outlives it.
 */
#include "Ui/CGCraftInfo.h"

#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Ui/GameUIHooks.h"
#include "Ui/QuestTextParser.h"
#include "Ui/ScriptArgs.h"
#include "Ui/ServiceList.h"
#include "Ui/SpellButtonHooks.h"
#include "YStr.h"

#include <algorithm>

namespace {

enum : uint32_t {
  EVENT_CRAFT_SHOW   = 343,
  EVENT_CRAFT_UPDATE = 344,
  EVENT_CRAFT_CLOSE  = 345,
};

// Stored as the spellId of a header row. Spell() looks up positive ids only, so a header never
// reaches the spell table.
constexpr int32_t  HEADER_ROW        = -1;
constexpr int32_t  CRAFT_TRAIN       = 1;   // the pet-training list: rank order, the pet's descriptions
constexpr int32_t  EFFECT_LEARN      = 36;
constexpr int32_t  EFFECT_LEARN_PET  = 57;
constexpr uint32_t DESCRIPTION_CHARS = 1024;

const char* const s_tokens[]           = {"USE", "TRAIN", "DISGUISE", "ENSCRIBE"};
const char* const s_difficultyTexts[] = {"none", "optimal", "medium", "easy", "trivial"};

// ---- state -----------------------------------------------------------------------------------
int32_t  s_craftType;
int32_t  s_selectedSpell;
uint32_t s_numRows;
uint32_t s_numSkillLines;
uint32_t s_numHeaders;     // header records in use: one more than s_numSkillLines counts when alone
uint32_t s_numVisible;
// One bit per header position. ApplyFilters derives each header's collapsed flag from it, so a
// flag written straight into a header record is lost on the next run.
uint32_t s_expanded = SERVICELIST_ALL;

ServiceListPool<CraftInfo>          s_rows;
ServiceListPool<CraftSkillLineInfo> s_headers;

void Signal(uint32_t event) {
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEvent(event);
}

const char*     Safe(const char* text) { return text ? text : ""; }
const SpellRec* Spell(int32_t spell) { return spell > 0 ? g_spellDB.GetRecord(spell) : nullptr; }
const char*     SkillLineName(int32_t skillLine) {
  const SkillLineRec* line = skillLine > 0 ? g_skillLineDB.GetRecord(skillLine) : nullptr;
  return line ? line->m_Name.Get() : nullptr;
}

// Searches the first s_numSkillLines records, not s_numHeaders, so in a list with a single skill
// line it returns -1 for every row.
int32_t FindHeader(int32_t skillLine) {
  for (uint32_t h = 0; h < s_numSkillLines; ++h)
    if (s_headers[h]->skillLine == skillLine)
      return (int32_t)h;
  return -1;
}

// Passed along when reagents or tools are pushed. A record that arrives later rebuilds the list,
// and the CRAFT_UPDATE from that makes the scripts ask again; with the window closed the rebuild
// stops early and signals nothing.
void OnRecord(uint32_t, const uint64_t*, void*, bool found) {
  if (found)
    CGCraftInfo::UpdateCraftList();
}

// Places the player's skill among three limits: low, the midpoint and high. With low 100 and high
// 150 the midpoint is 125, so skill 99 gives 1, 100 gives 2, 125 gives 3 and 150 gives 4. A high
// of 0 means no rating.
uint32_t Difficulty(const SkillLineAbilityRec* ability) {
  int32_t low = 0, high = 0;
  TradeSkillThresholds(ability, &low, &high);
  if (!high)
    return 0;
  int32_t v   = ListWindowHooks().SkillValue((uint32_t)ability->m_SkillLine);
  // The sum is taken in 64 bits so that two large thresholds cannot overflow before the division.
  int32_t mid = (int32_t)(((int64_t)low + high) / 2);
  return v < low ? 1 : v < mid ? 2 : v < high ? 3 : 4;
}

// ---- the sort --------------------------------------------------------------------------------
bool HeaderBefore(const CraftSkillLineInfo* a, const CraftSkillLineInfo* b) {
  // std::sort needs a strict order, so equal skill lines must compare as not before. Different
  // lines with equal names fall through to the id, which keeps their order fixed.
  if (a->skillLine == b->skillLine)
    return false;
  if (int c = ServiceListCompareNames(SkillLineName(a->skillLine), SkillLineName(b->skillLine)))
    return c < 0;
  return a->skillLine < b->skillLine;
}

// Compares in layers: group order, then difficulty from 0 upwards, then texts, then
// ServiceListLastBefore for what is still equal. A row whose spell has no record goes behind one
// that has a record.
bool RowBefore(const CraftInfo* a, const CraftInfo* b) {
  if (int g = ServiceListGroupOrder(a, b, s_numSkillLines != 0, HEADER_ROW))
    return g < 0;
  const SpellRec* sa = Spell(a->spellId);
  const SpellRec* sb = Spell(b->spellId);
  if (sa && sb) {
    if (a->difficulty != b->difficulty)
      return a->difficulty < b->difficulty;
    int c = 0;
    // The training list compares the subtext ahead of the name, but still after difficulty; other
    // craft types go straight to the name.
    if (s_craftType == CRAFT_TRAIN)
      c = YStrCmpI(Safe(sa->m_NameSubtext.Get()), Safe(sb->m_NameSubtext.Get()), YSTR_NOBOUND);
    if (!c)
      c = YStrCmpI(Safe(sa->m_Name.Get()), Safe(sb->m_Name.Get()), YSTR_NOBOUND);
    if (c)
      return c < 0;
  } else if (sa || sb) {
    return sa != nullptr;
  }
  return ServiceListLastBefore(a, b);
}

// ---- script helpers --------------------------------------------------------------------------
CraftInfo* Row(lua_State* L, const char* usage) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("%s", usage);
  int32_t position = ServiceListPosition(L, 1);
  // The bound is s_numRows, not s_numVisible, so rows hidden under a collapsed header can still be
  // addressed. A number out of range gives null rather than a usage error.
  return ServiceListInRange(position, s_numRows) ? s_rows[(uint32_t)position] : nullptr;
}

// Null stands alike for a bad position, a header row and a spell without a record, so callers need
// a single test.
const SpellRec* RowSpell(lua_State* L, const char* usage) {
  CraftInfo* row = Row(L, usage);
  return row && row->spellId != HEADER_ROW ? Spell(row->spellId) : nullptr;
}

void PushText(lua_State* L, const char* text) {
  if (text)
    lua_pushstring(L, text);
  else
    lua_pushnil(L);
}

// Enough after a change of the expansion mask: the rows stay and are only filtered and sorted
// again, without asking the player's lists.
void Changed() {
  CGCraftInfo::ApplyFilters();
  Signal(EVENT_CRAFT_UPDATE);
}

// ---- script functions ------------------------------------------------------------------------
int Script_CloseCraft(lua_State*) {
  CGCraftInfo::Close();
  return 0;
}

int Script_GetCraftName(lua_State* L) {
  const SpellRec* spell =
      s_craftType > 0 ? Spell((int32_t)RecipeListHooks().CraftSpell((uint32_t)s_craftType)) : nullptr;
  PushText(L, spell ? Safe(spell->m_Name.Get()) : nullptr);
  return 1;
}

int Script_GetCraftButtonToken(lua_State* L) {
  // A type outside the table (a spell's misc value) shows as the closed window's.
  bool known = s_craftType >= 0 && (size_t)s_craftType < sizeof s_tokens / sizeof s_tokens[0];
  lua_pushstring(L, s_tokens[known ? s_craftType : 0]);
  return 1;
}

int Script_GetNumCrafts(lua_State* L) {
  lua_pushnumber(L, s_numVisible);
  return 1;
}

// The number of results depends on the row: a header gives its name, "header" and whether it is
// open; a spell gives name, subtext, difficulty text and nil; no row or no spell record gives four
// nils.
int Script_GetCraftInfo(lua_State* L) {
  CraftInfo* row = Row(L, "Usage: GetCraftInfo(index)");
  if (row && row->spellId == HEADER_ROW) {
    int32_t header = FindHeader(row->skillLine);
    PushText(L, SkillLineName(row->skillLine));
    lua_pushstring(L, "header");
    ScriptPushBool(L, header >= 0 && !s_headers[(uint32_t)header]->collapsed);
    return 3;
  }
  const SpellRec* spell = row ? Spell(row->spellId) : nullptr;
  if (!spell) {
    for (int i = 0; i < 4; ++i)
      lua_pushnil(L);
    return 4;
  }
  lua_pushstring(L, Safe(spell->m_Name.Get()));
  lua_pushstring(L, Safe(spell->m_NameSubtext.Get()));
  // The clamp keeps the index inside the five texts.
  lua_pushstring(L, s_difficultyTexts[std::min<uint32_t>(row->difficulty, 4)]);
  lua_pushnil(L);
  return 4;
}

int Script_SelectCraft(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: SelectCraft(index)");
  CGCraftInfo::SelectRecipe(ServiceListPosition(L, 1));
  return 0;
}

int Script_GetCraftSelectionIndex(lua_State* L) {
  // Positions are 0-based inside and 1-based for scripts, so position 4 is reported as 5.
  lua_pushnumber(L, CGCraftInfo::GetSelectionIndex() + 1);
  return 1;
}

int Script_GetCraftIcon(lua_State* L) {
  const SpellRec*     spell = RowSpell(L, "Usage: GetTradeSkillIcon(index)");
  const SpellIconRec* icon  = spell ? g_spellIconDB.GetRecord(spell->m_SpellIconID) : nullptr;
  PushText(L, icon ? icon->m_TextureFilename : nullptr);
  return 1;
}

int Script_GetCraftSkillLine(lua_State* L) {
  CraftInfo* row = Row(L, "Usage: GetCraftSkillLine(index)");
  PushText(L, row ? SkillLineName(row->skillLine) : nullptr);
  return 1;
}

int Script_GetCraftNumReagents(lua_State* L) {
  lua_pushnumber(L, TradeSkillNumReagents(RowSpell(L, "Usage: GetCraftNumReagents(index)")));
  return 1;
}

int Script_GetCraftReagentInfo(lua_State* L) {
  static const char* const usage = "Usage: GetCraftReagentInfo(index, reagentIndex)";
  if (!lua_isnumber(L, 2))
    FrameScript_Error("%s", usage);
  const SpellRec* spell = RowSpell(L, usage);
  return TradeSkillPushReagent(L, spell, ScriptArgInt(L, 2), OnRecord);
}

int Script_GetCraftSpellFocus(lua_State* L) {
  const SpellRec* spell = RowSpell(L, "Usage: GetTradeSkillSpellFocus(index)");
  // Without a spell this returns no values at all, unlike the functions that push nil.
  return spell ? TradeSkillPushTools(L, spell, OnRecord) : 0;
}

// Prefers the spell's own description. When that is empty, the first learning effect names the
// taught spell whose text is used instead: a spell with a blank text and EFFECT_LEARN_PET in its
// second effect is described by m_EffectTriggerSpell[1] with pet set to 1.
int Script_GetCraftDescription(lua_State* L) {
  const SpellRec* spell = RowSpell(L, "Usage: GetCraftDescription(index)");
  if (!spell) {
    lua_pushnil(L);
    return 1;
  }
  const SpellRec* described = nullptr;
  int             pet       = 0;
  const char*     own       = spell->m_Description.Get();
  if (own && own[0]) {
    described = spell;
    pet       = s_craftType == CRAFT_TRAIN;
  } else {
    for (uint32_t e = 0; e < 3; ++e)
      if (spell->m_Effect[e] == EFFECT_LEARN || spell->m_Effect[e] == EFFECT_LEARN_PET) {
        described = Spell(spell->m_EffectTriggerSpell[e]);
        pet       = spell->m_Effect[e] == EFFECT_LEARN_PET;
        // The first learning effect decides. If its spell has no record or no text the result is
        // nil, and later effects are not tried.
        break;
      }
  }
  const char* text = described ? described->m_Description.Get() : nullptr;
  if (!text || !text[0]) {
    lua_pushnil(L);
    return 1;
  }
  char buffer[DESCRIPTION_CHARS];
  buffer[0] = '\0';
  QuestTextParserExpandSpell(described, buffer, sizeof buffer, pet);
  lua_pushstring(L, buffer);
  return 1;
}

// The header position of the header row at a script position; -1 when it is none.
int32_t HeaderOfRow(const CraftInfo* row) {
  return row && row->spellId == HEADER_ROW ? FindHeader(row->skillLine) : -1;
}

int Script_CollapseCraftSkillLine(lua_State* L) {
  CraftInfo* row = Row(L, "Usage: CollapseCraftSkillLine(index)");
  // Both the raw position and the header position go in; the latter is -1 when the row is no
  // header.
  s_expanded     = ServiceListExpansion(s_expanded, ServiceListPosition(L, 1), HeaderOfRow(row), false,
                                        "Bad skill line in CollapseCraftSkillLine");
  Changed();
  return 0;
}

int Script_ExpandCraftSkillLine(lua_State* L) {
  CraftInfo* row = Row(L, "Usage: ExpandCraftSkillLine(index)");
  s_expanded     = ServiceListExpansion(s_expanded, ServiceListPosition(L, 1), HeaderOfRow(row), true,
                                        "Bad skill line in ExpandCraftSkillLine");
  Changed();
  return 0;
}

int Script_DoCraft(lua_State* L) {
  CraftInfo* row = Row(L, "Usage: DoCraft(index)");
  // Header rows and positions out of range cast nothing and raise no error.
  if (row && row->spellId > 0)
    SpellButtonHooks().CastSpell(row->spellId);
  return 0;
}

// Registering and unregistering both walk this table, so a function added here is covered by both.
const SCRIPTFUNCTIONROW s_functions[] = {
    {"CloseCraft", Script_CloseCraft},
    {"GetCraftName", Script_GetCraftName},
    {"GetCraftButtonToken", Script_GetCraftButtonToken},
    {"GetNumCrafts", Script_GetNumCrafts},
    {"GetCraftInfo", Script_GetCraftInfo},
    {"SelectCraft", Script_SelectCraft},
    {"GetCraftSelectionIndex", Script_GetCraftSelectionIndex},
    {"GetCraftIcon", Script_GetCraftIcon},
    {"GetCraftSkillLine", Script_GetCraftSkillLine},
    {"GetCraftNumReagents", Script_GetCraftNumReagents},
    {"GetCraftReagentInfo", Script_GetCraftReagentInfo},
    {"GetCraftSpellFocus", Script_GetCraftSpellFocus},
    {"GetCraftDescription", Script_GetCraftDescription},
    {"CollapseCraftSkillLine", Script_CollapseCraftSkillLine},
    {"ExpandCraftSkillLine", Script_ExpandCraftSkillLine},
    {"DoCraft", Script_DoCraft},
};

}  // namespace

// The type has to be set before UpdateCraftList, which reads it. Scripts therefore receive
// CRAFT_UPDATE ahead of CRAFT_SHOW when there is a list. Since a closed window has type 0, Open(0)
// on it also takes the closing branch.
void CGCraftInfo::Open(int32_t craftType) {
  GameUITapCall("CGCraftInfo::Open(%d)", craftType);
  if (craftType == s_craftType) {
    Close();
    return;
  }
  s_craftType     = craftType;
  s_selectedSpell = 0;
  s_expanded      = SERVICELIST_ALL;
  UpdateCraftList();
  Signal(EVENT_CRAFT_SHOW);
}

// Clears the type alone; rows, counts and selection stay as they were until a later rebuild, Open
// or EnterWorld. CRAFT_CLOSE is signalled even if the window was already closed.
void CGCraftInfo::Close() {
  GameUITapCall("CGCraftInfo::Close");
  s_craftType = 0;
  Signal(EVENT_CRAFT_CLOSE);
}

void CGCraftInfo::UpdateCraftList() {
  GameUITapCall("CGCraftInfo::UpdateCraftList");
  // A list that stops here shows nothing (not the count of the list before it).
  s_numRows = s_numSkillLines = s_numHeaders = s_numVisible = 0;
  // These early returns come after the counts are zeroed and raise no CRAFT_UPDATE.
  if (!s_craftType || !ListWindowHooks().Player())
    return;
  uint32_t        count  = 0;
  const uint32_t* spells = s_craftType > 0 ? RecipeListHooks().CraftSpells((uint32_t)s_craftType, &count) : nullptr;
  if (!spells)
    return;
  s_rows.Reserve(count);
  s_numRows = count;
  for (uint32_t i = 0; i < count; ++i) {
    CraftInfo*                 row     = s_rows[i];
    const SkillLineAbilityRec* ability = RecipeListHooks().PlayerAbility((int32_t)spells[i]);
    *row                               = CraftInfo{};
    row->spellId                       = (int32_t)spells[i];
    row->skillLine                     = ability ? ability->m_SkillLine : 0;
    row->difficulty                    = ability ? Difficulty(ability) : 0;
    bool known                         = false;
    for (uint32_t h = 0; h < s_numHeaders && !known; ++h)
      known = s_headers[h]->skillLine == row->skillLine;
    if (!known) {
      s_headers.Reserve(s_numHeaders + 1);
      *s_headers[s_numHeaders++] = CraftSkillLineInfo{row->skillLine, 0, 0};
    }
  }
  // A list of one skill line has no headers.
  s_numSkillLines = s_numHeaders > 1 ? s_numHeaders : 0;
  // Header rows are appended behind the spells and reach their places in the sort. Three spells on
  // two lines give 5 rows; three on one line stay at 3.
  s_rows.Reserve(s_numRows + s_numSkillLines);
  for (uint32_t h = 0; h < s_numSkillLines; ++h) {
    CraftInfo* row = s_rows[s_numRows + h];
    *row           = CraftInfo{};
    row->spellId   = HEADER_ROW;
    row->skillLine = s_headers[h]->skillLine;
  }
  s_numRows += s_numSkillLines;
  ApplyFilters();
  Signal(EVENT_CRAFT_UPDATE);
}

void CGCraftInfo::ApplyFilters() {
  // Starts from all rows and is lowered once per hidden row below.
  s_numVisible = s_numRows;
  for (uint32_t p = 0; p < s_numSkillLines; ++p) {
    s_headers[p]->collapsed = !ServiceListMaskHas(s_expanded, p);
    s_headers[p]->count     = 0;
  }
  for (uint32_t i = 0; i < s_numRows; ++i) {
    // Header rows are left out, so count is the number of spells under the header.
    int32_t h = s_rows[i]->spellId == HEADER_ROW ? -1 : FindHeader(s_rows[i]->skillLine);
    if (h >= 0)
      ++s_headers[(uint32_t)h]->count;
  }
  // Must come before the row loop: headerPosition is an index into the sorted headers, and the row
  // sort relies on it.
  std::sort(s_headers.Data(), s_headers.Data() + s_numSkillLines, HeaderBefore);
  for (uint32_t i = 0; i < s_numRows; ++i) {
    CraftInfo* row      = s_rows[i];
    row->order          = i;
    row->headerPosition = 0;
    row->sortVisible    = 1;
    if (!s_numSkillLines)
      continue;
    int32_t                   h = FindHeader(row->skillLine);
    const CraftSkillLineInfo* g = s_headers[h < 0 ? 0 : (uint32_t)h];
    row->headerPosition         = h < 0 ? 0 : (uint32_t)h;
    // A collapsed header stays visible while its spells do not. With 5 rows, headers of 2 and 1
    // spells and the first collapsed, s_numVisible ends at 3.
    row->sortVisible            = g->count && (row->spellId == HEADER_ROW || !g->collapsed);
    if (!row->sortVisible)
      --s_numVisible;
  }
  std::sort(s_rows.Data(), s_rows.Data() + s_numRows, RowBefore);
}

// A header row or a position out of range clears the selection. Storing the spell rather than the
// position lets the selection survive a sort or a rebuild.
void CGCraftInfo::SelectRecipe(int32_t position) {
  CraftInfo* row  = ServiceListInRange(position, s_numRows) ? s_rows[(uint32_t)position] : nullptr;
  s_selectedSpell = row && row->spellId > 0 ? row->spellId : 0;
}

int32_t CGCraftInfo::GetSelectionIndex() { return ServiceListFindSpell(s_rows, s_numRows, s_selectedSpell); }

int32_t CGCraftInfo::GetOpenCraft() { return s_craftType; }

// Also demands a spell record, so a non-zero result can be looked up without a further check.
int32_t CGCraftInfo::GetRowSpell(int32_t position) {
  CraftInfo* row = ServiceListInRange(position, s_numRows) ? s_rows[(uint32_t)position] : nullptr;
  return row && row->spellId > 0 && Spell(row->spellId) ? row->spellId : 0;
}

int32_t CGCraftInfo::GetReagentItem(int32_t position, int32_t reagent) {
  return TradeSkillReagent(Spell(GetRowSpell(position)), reagent);
}

// Resets without signalling CRAFT_CLOSE. The pools keep their memory for the next list, and the
// expansion mask is left to Open.
void CGCraftInfo::EnterWorld() {
  s_craftType = s_selectedSpell = 0;
  s_numRows = s_numSkillLines = s_numHeaders = s_numVisible = 0;
}

// The counts have to fall with the pools, because GetRow and the script functions check positions
// against s_numRows before touching a row.
void CGCraftInfo::Shutdown() {
  s_rows.Release();
  s_headers.Release();
  s_numRows = s_numSkillLines = s_numHeaders = s_numVisible = 0;
}

void CGCraftInfo::RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void CGCraftInfo::UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

uint32_t         CGCraftInfo::GetNumRows() { return s_numRows; }
uint32_t         CGCraftInfo::GetNumVisible() { return s_numVisible; }
uint32_t         CGCraftInfo::GetNumSkillLines() { return s_numSkillLines; }
const CraftInfo* CGCraftInfo::GetRow(uint32_t position) { return position < s_numRows ? s_rows[position] : nullptr; }
