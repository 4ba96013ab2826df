/*
 * Keeps the trainer window's list of services and answers the Lua functions that read, filter and
 * buy from it. SetTrainer records who is talked to and of which type, and SetServiceList must
 * follow it because the type decides headers, filters and order. Both it and UpdateServiceList end
 * in ApplyFilters, which marks rows visible and sorts them, and then signal the scripts. Services
 * and headers share one row array, and s_state holds the counts and masks over two pools. Script
 * functions address rows by their sorted position, so a position holds only until the next sort.
 */
#include "Ui/CGClassTrainerFrame.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/QuestTextParser.h"
#include "Ui/ScriptArgs.h"
#include "Ui/ServiceList.h"
#include "Ui/SpellTooltipText.h"
#include "YStr.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>

namespace {

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t EVENT_TRAINER_SHOW   = 286;
constexpr uint32_t EVENT_TRAINER_UPDATE = 287;
constexpr uint32_t EVENT_TRAINER_CLOSED = 288;

constexpr int32_t  EFFECT_CREATE_ITEM     = 24;
constexpr int32_t  EFFECT_LEARN_SPELL     = 36;
constexpr int32_t  EFFECT_SKILL_STEP      = 44;
constexpr int32_t  EFFECT_LEARN_PET_SPELL = 57;
constexpr uint32_t SPELL_ATTR_TRADESKILL  = 0x20;
constexpr uint32_t SPELL_ATTR_PASSIVE     = 0x40;
// Two bits, 0x400 and 0x4. The test with & in the effect lines passes when either one is set.
constexpr uint32_t SPELL_ATTR_NEXT_SWING  = 0x404;
constexpr uint32_t SPELL_ATTR_NEXT_RANGED = 0x2;
constexpr uint32_t SPELL_EFFECTS          = 3;

constexpr int32_t  HEADER_KNOWN_TALENTS   = -1;
constexpr int32_t  HEADER_SKILL_STEPS     = 1;
constexpr int32_t  HEADER_RECIPES         = 2;
// Shares the value -1 with HEADER_KNOWN_TALENTS but lives in another field: this one marks a row's
// spellId, that one a headerId or skillLineId.
constexpr int32_t  HEADER_ROW             = -1;   // the spell id of a header row

// Bits 0 to 2, one for each word StateOfWord knows.
constexpr uint32_t STATE_MASK_SCRIPTS     = 7;
// The upper half of the 64-bit requester key that CreatedItem builds; the lower half is the spell
// id. For spell 5 the key is 0xB000000000000005.
constexpr uint64_t ITEM_REQUESTER_HIGH    = 0xB0000000ull << 32;
constexpr uint64_t ITEM_REQUESTER_NEGATIVE = 0xBFFFFFFFull << 32;
constexpr uint32_t DESCRIPTION_CHARS      = 1024;

// ---- state -----------------------------------------------------------------------------------
struct TRAINERSTATE {
  // Zero means no trainer is open: UpdateServiceList then does nothing and CloseInteraction
  // refuses. The type below is left as it was when a trainer closes.
  uint64_t trainerGUID      = 0;
  uint32_t trainerType      = 0;
  // Service rows and header rows together. numVisible counts those at the front that pass the
  // filters, so numVisible never exceeds numRows once ApplyFilters has run.
  uint32_t numRows          = 0;
  uint32_t numVisible       = 0;
  uint32_t numSkillLines    = 0;
  // The spell id and not the position, so the selection stays on the same service when a sort
  // moves the rows. It is 0 for no selection and -1 when a header row was selected.
  int32_t  selectedSpell    = 0;
  // One bit per service state: row state n is let through when bit n is set. 3 is binary 011,
  // states 0 and 1.
  uint32_t typeFilter       = 3;
  // This mask and the next are indexed by header position, not by skill line id. They keep their
  // meaning only while the header order stands, which is why SetServiceList resets both.
  uint32_t skillLineFilter  = SERVICELIST_ALL;
  uint32_t expanded         = SERVICELIST_ALL;
  char     greeting[TRAINER_GREETING_CHARS] = {};
};

TRAINERSTATE                          s_state;
// The pool hands out pointers and sorting swaps those pointers, not the structures. A row pointer
// taken before a sort still names the same service afterwards, but its index may differ.
ServiceListPool<TrainerServiceInfo>   s_services;
ServiceListPool<TrainerSkillLineInfo> s_skillLines;

const LISTWINDOWHOOKS& H() { return ListWindowHooks(); }

// Stays silent while the script events are inactive, so the state can change without scripts being
// told.
void Signal(uint32_t event) {
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEvent(event);
}

// The type as the module treats it.
uint32_t Type() {
  // Any type other than talent and tradeskill is handled as a class trainer, so an unexpected
  // value still gets a header scheme and a sort order. Some script functions compare the raw
  // trainerType instead.
  return s_state.trainerType == TRAINER_TYPE_TALENT || s_state.trainerType == TRAINER_TYPE_TRADESKILL
             ? s_state.trainerType
             : TRAINER_TYPE_CLASS;
}
bool IsTalent() { return Type() == TRAINER_TYPE_TALENT; }

const char*     Safe(const char* text) { return text ? text : ""; }
const SpellRec* Spell(int32_t id) { return id > 0 ? g_spellDB.GetRecord(id) : nullptr; }
// Ids above INT32_MAX would turn negative in the cast, so they count as no record, as does 0.
const SpellRec* Spell(uint32_t id) { return id && id <= (uint32_t)INT32_MAX ? g_spellDB.GetRecord((int32_t)id) : nullptr; }
const char*     SkillLineName(int32_t id) {
  const SkillLineRec* rec = id > 0 ? g_skillLineDB.GetRecord(id) : nullptr;
  return rec ? rec->m_Name.Get() : nullptr;
}

bool HasEffect(const SpellRec* spell, int32_t effect) {
  // Reads the spell without a null test, so callers check the record first. LearnEffect needs the
  // same, while StepEffect accepts null and returns -1.
  for (uint32_t e = 0; e < SPELL_EFFECTS; ++e)
    if (spell->m_Effect[e] == effect)
      return true;
  return false;
}
// The first effect 36 or 57, -1 without one.
int32_t LearnEffect(const SpellRec* spell) {
  for (uint32_t e = 0; e < SPELL_EFFECTS; ++e)
    if (spell->m_Effect[e] == EFFECT_LEARN_SPELL || spell->m_Effect[e] == EFFECT_LEARN_PET_SPELL)
      return (int32_t)e;
  return -1;
}
// The first effect 44, -1 without one.
int32_t StepEffect(const SpellRec* spell) {
  // The null test sits in the loop condition, so a missing required step gives -1 and callers need
  // no test of their own.
  for (uint32_t e = 0; spell && e < SPELL_EFFECTS; ++e)
    if (spell->m_Effect[e] == EFFECT_SKILL_STEP)
      return (int32_t)e;
  return -1;
}
int32_t MaxPoints(const SpellRec* spell, int32_t effect) {
  int32_t minPoints = 0, maxPoints = 0;
  // The effect index is cast to unsigned, so -1 must be ruled out before the call. Of the two
  // bounds the hook fills in, only the upper one is used.
  H().EffectPoints(spell, (uint32_t)effect, &minPoints, &maxPoints, 0, 0);
  return maxPoints;
}
const SpellRec* Taught(const SpellRec* spell, int32_t effect) {
  // Takes the result of LearnEffect directly: -1 gives null, and so does a trigger spell without a
  // record.
  return effect >= 0 ? Spell(spell->m_EffectTriggerSpell[effect]) : nullptr;
}
// Whether the unit knows the spell or a higher rank of it.
bool Knows(uint64_t unit, int32_t spell) {
  return H().UnitHasSpell(unit, spell) || H().UnitKnowsHigherRank(unit, spell);
}

// ---- rows and headers ------------------------------------------------------------------------
TrainerServiceInfo*   Row(uint32_t position) { return s_services[position]; }
TrainerSkillLineInfo* Header(uint32_t position) { return s_skillLines[position]; }

// The first header with the id among those in use; -1 without one.
int32_t FindHeader(int32_t id) {
  // Scans only the headers in use, because the pool may hold older entries beyond numSkillLines.
  // The result is also the bit position in skillLineFilter and expanded.
  for (uint32_t i = 0; i < s_state.numSkillLines; ++i)
    if (Header(i)->skillLineId == id)
      return (int32_t)i;
  return -1;
}

bool HasPointCost(const TRAINERSERVICE& s) { return s.pointCost[0] || s.pointCost[1]; }

// Headers: id -1 first, then the ones some service costs no points for, then by name; a header
// without a record follows those with one, then the ids decide.
bool HeaderBefore(const TrainerSkillLineInfo* a, const TrainerSkillLineInfo* b) {
  // Equal ids must compare as not before in both directions, since std::sort needs a strict order.
  // Past this point at most one of the two can be -1.
  if (a->skillLineId == b->skillLineId)
    return false;
  if (a->skillLineId == HEADER_KNOWN_TALENTS || b->skillLineId == HEADER_KNOWN_TALENTS)
    return a->skillLineId == HEADER_KNOWN_TALENTS;
  // 0 sorts before 1, so a header with at least one service free of points precedes a header whose
  // services all cost points.
  if (a->allCostPoints != b->allCostPoints)
    return a->allCostPoints < b->allCostPoints;
  if (int c = ServiceListCompareNames(SkillLineName(a->skillLineId), SkillLineName(b->skillLineId)))
    return c < 0;
  return a->skillLineId < b->skillLineId;
}

// Rows, visible first. The three orders of the trainer types; a row whose spell has no record
// follows those with one in its group; the spell id and the position before the sort end ties.
const char* RowName(const TrainerServiceInfo* r) {
  // Callable only when sortSpell is set. RowBefore tests both rows before it compares names.
  return Safe(static_cast<const SpellRec*>(r->sortSpell)->m_Name.Get());
}

// Reads the visible, sortHeader, sortSpell and sortPosition fields that ApplyFilters fills just
// before sorting; with stale values the order would be wrong. Hidden rows skip the type-specific
// rules and fall through to spell id and former position.
bool RowBefore(const TrainerServiceInfo* a, const TrainerServiceInfo* b) {
  if (a->visible != b->visible)
    return a->visible > b->visible;
  if (a->visible) {
    uint32_t type = Type();
    // Tradeskill rows group by the header id itself, steps (1) before recipes (2). The other types
    // group by header position, which follows the order HeaderBefore gave.
    if (type == TRAINER_TYPE_TRADESKILL) {
      if (a->headerId != b->headerId)
        return a->headerId < b->headerId;
    } else if (a->sortHeader != b->sortHeader) {
      return a->sortHeader < b->sortHeader;
    }
    // A header row leads its own group, so the services below it follow directly in the visible
    // list.
    bool ha = a->spellId == HEADER_ROW, hb = b->spellId == HEADER_ROW;
    if (ha != hb)
      return ha;
    // Talents are ordered by state before name, so within one header equal states stay together.
    if (type == TRAINER_TYPE_TALENT && a->state != b->state)
      return a->state < b->state;
    if (!a->sortSpell || !b->sortSpell) {
      if (a->sortSpell || b->sortSpell)
        return a->sortSpell != nullptr;
    } else {
      // Class trainers compare level, then skill rank, then name; tradeskill trainers start at
      // skill rank and talents go straight to the name. For a class trainer, level 4 rank 50 comes
      // before level 10 rank 1.
      if (type == TRAINER_TYPE_CLASS && a->levelReq != b->levelReq)
        return a->levelReq < b->levelReq;
      if (type != TRAINER_TYPE_TALENT && a->skillRankReq != b->skillRankReq)
        return a->skillRankReq < b->skillRankReq;
      int c = YStrCmp(RowName(a), RowName(b), SIZE_MAX);
      if (c)
        return c < 0;
    }
  }
  if (a->spellId != b->spellId)
    return a->spellId < b->spellId;
  // std::sort is not stable, so the position before the sort is the last tie-break. Without it,
  // equal rows could change places on each refresh.
  return a->sortPosition < b->sortPosition;
}

// ---- availability ----------------------------------------------------------------------------
uint8_t RowState(TrainerServiceInfo* row, const SpellRec* spell, uint64_t player) {
  // Works out the state in stages: what the spell teaches, then skill and step, then required
  // abilities, then player level. A later stage runs only while the state is still available, so
  // the first obstacle decides.
  bool            talent = IsTalent();
  uint8_t         state  = TRAINER_SERVICE_AVAILABLE;
  uint64_t        pet    = 0;
  int32_t         learned = 0;
  uint32_t        learnEffects = 0, known = 0;
  bool            stop   = false;
  for (uint32_t e = 0; e < SPELL_EFFECTS && !stop; ++e) {
    int32_t taught = spell->m_EffectTriggerSpell[e];
    switch (spell->m_Effect[e]) {
    case EFFECT_LEARN_SPELL:
      ++learnEffects;
      learned = taught;
      // Only talents become superseded here. Such an effect is not added to known, so the check
      // after the loop cannot turn the state into used.
      if (talent && H().UnitKnowsHigherRank(player, taught))
        state = TRAINER_SERVICE_SUPERSEDED;
      else if (Knows(player, taught))
        ++known;
      break;
    case EFFECT_SKILL_STEP: {
      PLAYERSKILLENTRY entry;
      // A skill step is used up once the player's step in that skill reaches the points the effect
      // gives: with step 2 and a maximum of 2 points the row is used.
      if (ServiceListFindSkill(spell->m_EffectMiscValue[e], &entry) && (int32_t)entry.step >= MaxPoints(spell, (int32_t)e))
        state = TRAINER_SERVICE_USED;
      break;
    }
    case EFFECT_LEARN_PET_SPELL:
      ++learnEffects;
      pet = H().PlayerPet(0);
      // Without a pet, or with one of level 0, nothing can be taught. The effect is already in
      // learnEffects but not in known, so the later comparison cannot overwrite unavailable with
      // used.
      if (!pet || !H().UnitLevel(pet)) {
        pet   = 0;
        state = TRAINER_SERVICE_UNAVAILABLE;
        stop  = true;
      } else if (Knows(pet, taught)) {
        ++known;
      } else if (row->levelReq > 1 && H().UnitLevel(pet) < row->levelReq) {
        state = TRAINER_SERVICE_UNAVAILABLE;
        stop  = true;
      }
      break;
    default:
      break;
    }
  }
  // Used only when every learn effect is already known. With two learn effects and one known, 1
  // differs from 2 and the row can still be available. The first condition keeps spells without
  // learn effects from matching as 0 == 0.
  if (learnEffects && known == learnEffects)
    state = TRAINER_SERVICE_USED;
  if (state == TRAINER_SERVICE_AVAILABLE && row->skillReq) {
    PLAYERSKILLENTRY entry;
    bool             found   = ServiceListFindSkill((int32_t)row->skillReq, &entry);
    // A skill the player lacks counts as maximum 0, so a required step that gives any points fails
    // the test below.
    uint32_t         maximum = found ? entry.maximum : 0;
    if (found && entry.value < row->skillRankReq)
      state = TRAINER_SERVICE_UNAVAILABLE;
    const SpellRec* step = Spell(row->stepReq);
    for (uint32_t e = 0; step && e < SPELL_EFFECTS; ++e) {
      if (step->m_Effect[e] != EFFECT_SKILL_STEP || (uint32_t)step->m_EffectMiscValue[e] != row->skillReq)
        continue;
      // One step point stands for five points of skill maximum. A required step of 2 needs a
      // maximum of at least 10. The product is taken in 64 bits so that large record values cannot
      // overflow.
      if ((int64_t)maximum < 5 * (int64_t)MaxPoints(step, (int32_t)e))
        state = TRAINER_SERVICE_UNAVAILABLE;
      break;
    }
  }
  if (state != TRAINER_SERVICE_AVAILABLE)
    return state;
  for (uint32_t i = 0; i < 3; ++i) {
    int32_t need = (int32_t)row->abilityReq[i];
    if (!row->abilityReq[i])
      continue;
    // pet is nonzero only when a pet-teaching effect found a usable pet, so the abilities required
    // are then looked up on the pet.
    uint64_t unit = pet ? pet : player;
    if (Knows(unit, need))
      continue;
    // For a talent, a missing requirement need not mean unavailable: if the ability record of the
    // required spell points at the very spell this service teaches, the row is reported as
    // superseded.
    if (talent && !pet && learned) {
      uint32_t race = 0, classId = 0;
      H().PlayerRaceClass(&race, &classId);
      const SkillLineAbilityRec* ability = H().FindAbility(race, classId, need);
      if (ability && ability->m_Column8 == learned)
        return TRAINER_SERVICE_SUPERSEDED;
    }
    return TRAINER_SERVICE_UNAVAILABLE;
  }
  if (row->levelReq > 1 && H().UnitLevel(player) < row->levelReq)
    return TRAINER_SERVICE_UNAVAILABLE;
  return state;
}

// ---- script arguments ------------------------------------------------------------------------
// The row named by the number at index 1; usage raised when it is no number; null for no row.
TrainerServiceInfo* RowArg(lua_State* L, const char* usage) {
  if (!ServiceListHasNumber(L, 1))
    FrameScript_Error("%s", usage);
  // The range test is against numRows and not numVisible, so filtered-out rows at the end can
  // still be addressed.
  int32_t position = ServiceListPosition(L, 1);
  return ServiceListInRange(position, s_state.numRows) ? Row((uint32_t)position) : nullptr;
}
// The same with the service's spell record; null for no row or no record.
const SpellRec* SpellArg(lua_State* L, const char* usage, TrainerServiceInfo** rowOut = nullptr) {
  TrainerServiceInfo* row = RowArg(L, usage);
  if (rowOut)
    *rowOut = row;
  // A header row has spell id -1, for which Spell gives null. Functions built on this therefore
  // treat headers like a missing row.
  return row ? Spell(row->spellId) : nullptr;
}

// The item record a recipe creates, asked for with the taught spell as the requester.
void OnItemRecord(uint32_t, const uint64_t*, void*, bool) { CGClassTrainerFrame::UpdateServiceList(); }
const ItemStats_C* CreatedItem(const SpellRec* taught) {
  // Returns null for a spell that creates no item or when the cache gives no record; callers must
  // handle both. OnItemRecord then refreshes the list, whose update event lets scripts ask again.
  int32_t  itemId = taught->m_EffectItemType[0];
  uint64_t key    = (taught->m_ID < 0 ? ITEM_REQUESTER_NEGATIVE : ITEM_REQUESTER_HIGH) | (uint32_t)taught->m_ID;
  return itemId ? g_itemStatsCache.GetRecord(itemId, &key, OnItemRecord, nullptr) : nullptr;
}
bool MakesItem(const SpellRec* taught) {
  // Both tests are needed: the tradeskill attribute, and item creation in the first effect, the
  // slot from which CreatedItem reads the item.
  return taught && (taught->m_Attributes & SPELL_ATTR_TRADESKILL) && taught->m_Effect[0] == EFFECT_CREATE_ITEM;
}

void PushText(lua_State* L, const char* text) {
  if (text && text[0])
    lua_pushstring(L, text);
  else
    lua_pushnil(L);
}

// ---- script functions ------------------------------------------------------------------------
int Script_OpenTrainer(lua_State*) {
  // Asks for the list with the player's own guid as the trainer. SetTrainer has a matching case
  // that sets no NPC interaction for that guid.
  if (uint64_t player = H().Player())
    H().RequestTrainerList(player);
  return 0;
}

int Script_CloseTrainer(lua_State*) {
  CGClassTrainerFrame::SetTrainer(0, 0);
  return 0;
}

int Script_GetNumTrainerServices(lua_State* L) {
  // Visible rows are sorted to the front, so scripts can walk from the first row up to this count
  // without meeting a hidden one.
  lua_pushnumber(L, s_state.numVisible);
  return 1;
}

int Script_GetTrainerServiceInfo(lua_State* L) {
  // Returns four values on each path: name, subtext, kind and an expanded flag. The flag is 1 for
  // services and for a missing row; only headers can be collapsed.
  TrainerServiceInfo* row = RowArg(L, "Usage: GetTrainerServiceInfo(index)");
  if (!row) {
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnumber(L, 1);
    return 4;
  }
  if (row->spellId == HEADER_ROW) {
    // The tradeskill headers and the known-talents header are not skill lines and take their names
    // from the interface texts. Other header ids are looked up as skill line records.
    const char* name = nullptr;
    if (Type() == TRAINER_TYPE_TRADESKILL && row->headerId == HEADER_SKILL_STEPS)
      name = ServiceListText("TRADESKILL_SERVICE_STEP");
    else if (Type() == TRAINER_TYPE_TRADESKILL && row->headerId == HEADER_RECIPES)
      name = ServiceListText("TRADESKILL_SERVICE_LEARN");
    else if (IsTalent() && row->headerId == HEADER_KNOWN_TALENTS)
      name = ServiceListText("KNOWN_TALENTS_HEADER");
    else
      name = SkillLineName(row->headerId);
    if (name)
      lua_pushstring(L, name);
    else
      lua_pushnil(L);
    lua_pushstring(L, "");
    lua_pushstring(L, "header");
    int32_t header = FindHeader(row->headerId);
    ScriptPushBool(L, header < 0 || !Header((uint32_t)header)->collapsed);
    return 4;
  }
  const SpellRec* spell = Spell(row->spellId);
  if (spell) {
    lua_pushstring(L, Safe(spell->m_Name.Get()));
    lua_pushstring(L, Safe(spell->m_NameSubtext.Get()));
  } else {
    lua_pushnil(L);
    lua_pushnil(L);
  }
  // Superseded has no word of its own and is reported as unavailable.
  lua_pushstring(L, row->state == TRAINER_SERVICE_AVAILABLE ? "available"
                    : row->state == TRAINER_SERVICE_USED   ? "used"
                                                           : "unavailable");
  lua_pushnumber(L, 1);
  return 4;
}

int Script_SelectTrainerService(lua_State* L) {
  if (!ServiceListHasNumber(L, 1))
    FrameScript_Error("Usage: SelectTrainerService(index)");
  CGClassTrainerFrame::SelectService(ServiceListPosition(L, 1));
  return 0;
}

int Script_IsTradeskillTrainer(lua_State* L) {
  ScriptPushBool(L, s_state.trainerType == TRAINER_TYPE_TRADESKILL);
  return 1;
}

int Script_IsTalentTrainer(lua_State* L) {
  // True also when no trainer is open, because the guid is tested first.
  ScriptPushBool(L, !s_state.trainerGUID || s_state.trainerType == TRAINER_TYPE_TALENT);
  return 1;
}

int Script_GetTrainerSelectionIndex(lua_State* L) {
  lua_pushnumber(L, CGClassTrainerFrame::GetSelectionIndex() + 1);
  return 1;
}

int Script_GetTrainerGreetingText(lua_State* L) {
  lua_pushstring(L, s_state.greeting);
  return 1;
}

int Script_GetTrainerServiceIcon(lua_State* L) {
  const SpellRec* spell = SpellArg(L, "Usage: GetTrainerServiceIcon(index)");
  if (!spell) {
    lua_pushnil(L);
    return 1;
  }
  if (Type() == TRAINER_TYPE_TRADESKILL) {
    // A tradeskill recipe shows the icon of the item it makes. If the taught spell makes none, the
    // code falls through to the service spell's own icon.
    const SpellRec* taught = Taught(spell, LearnEffect(spell));
    if (taught && taught->m_EffectItemType[0]) {
      const ItemStats_C* item = CreatedItem(taught);
      // No fallback to the spell icon here: nil is returned, and the refresh after the item record
      // arrives gives the script another chance to ask.
      if (!item) {
        lua_pushnil(L);
        return 1;
      }
      char        path[260];
      const char* folder = Safe(ClientDBGetStringLookup(3));
      // The separator is added only after a non-empty folder, so an empty one does not leave a
      // path that starts with a backslash.
      YStrPrintf(path, sizeof path, "%s%s", folder, folder[0] ? "\\" : "");
      YStrAppend(path, Safe(H().ItemInventoryIcon((uint32_t)item->m_displayId)), sizeof path);
      lua_pushstring(L, path);
      return 1;
    }
  }
  const SpellIconRec* icon = spell->m_SpellIconID > 0 ? g_spellIconDB.GetRecord(spell->m_SpellIconID) : nullptr;
  if (icon && icon->m_TextureFilename)
    lua_pushstring(L, icon->m_TextureFilename);
  else
    lua_pushnil(L);
  return 1;
}

int Script_GetTrainerServiceSkillLine(lua_State* L) {
  const SpellRec* spell = SpellArg(L, "Usage: GetTrainerServiceSkillLine(index)");
  if (!spell || !H().Player()) {
    lua_pushnil(L);
    return 1;
  }
  int32_t learn = LearnEffect(spell);
  // The ability record belongs to the taught spell, so that id is looked up when there is one; a
  // service without a learn effect is looked up by its own id.
  int32_t asked = learn >= 0 ? spell->m_EffectTriggerSpell[learn] : spell->m_ID;
  uint32_t race = 0, classId = 0;
  H().PlayerRaceClass(&race, &classId);
  const SkillLineAbilityRec* ability = H().FindAbility(race, classId, asked);
  const char*                name    = ability ? SkillLineName(ability->m_SkillLine) : nullptr;
  if (name)
    lua_pushstring(L, name);
  else
    lua_pushnil(L);
  return 1;
}

int Script_GetTrainerServiceCost(lua_State* L) {
  TrainerServiceInfo* row = RowArg(L, "Usage: GetTrainerServiceCost(index)");
  lua_pushnumber(L, row ? row->moneyCost : 0);
  lua_pushnumber(L, row ? row->pointCost[0] : 0);
  lua_pushnumber(L, row ? row->pointCost[1] : 0);
  return 3;
}

int Script_GetTrainerServiceLevelReq(lua_State* L) {
  TrainerServiceInfo* row = RowArg(L, "Usage: GetTrainerServiceLevelReq(index)");
  lua_pushnumber(L, row ? row->levelReq : 0);
  return 1;
}

int Script_GetTrainerServiceSkillReq(lua_State* L) {
  TrainerServiceInfo* row   = RowArg(L, "Usage: GetTrainerServiceSkillReq(index)");
  // The bound on skillReq guards the cast to a signed id. When skill or rank is 0, or there is no
  // player, the result is nil, 0, 1: no requirement, counted as met.
  const SkillLineRec* skill = row && H().Player() && row->skillReq && row->skillRankReq && row->skillReq <= INT32_MAX
                                  ? g_skillLineDB.GetRecord((int32_t)row->skillReq)
                                  : nullptr;
  if (!skill) {
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    lua_pushnumber(L, 1);
    return 3;
  }
  const char* name = Safe(skill->m_Name.Get());
  if (name[0]) {
    lua_pushstring(L, name);
    lua_pushnumber(L, row->skillRankReq);
  } else {
    lua_pushnil(L);
    lua_pushnumber(L, 0);
  }
  PLAYERSKILLENTRY entry;
  ScriptPushBool(L, ServiceListFindSkill((int32_t)row->skillReq, &entry) && entry.value >= row->skillRankReq);
  return 3;
}

int Script_GetTrainerServiceNumAbilityReq(lua_State* L) {
  TrainerServiceInfo* row   = RowArg(L, "Usage: GetTrainerServiceAbilityReq(index)");
  uint32_t            count = 0;
  // The comparison adds 0 or 1 per slot. The loop condition includes row, so a missing row counts
  // 0.
  for (uint32_t i = 0; row && i < 3; ++i)
    count += (int32_t)row->abilityReq[i] > 0;
  lua_pushnumber(L, count);
  return 1;
}

int Script_GetTrainerServiceAbilityReq(lua_State* L) {
  if (!ServiceListHasNumber(L, 2))
    FrameScript_Error("Usage: GetTrainerServiceAbilityReq(index)");
  TrainerServiceInfo* row  = RowArg(L, "Usage: GetTrainerServiceAbilityReq(index)");
  int32_t             req  = ScriptArgInt(L, 2) - 1;
  // Scripts count requirements from 1, so 1 to 3 become slots 0 to 2. Others give nil and count as
  // met.
  if (!row || req < 0 || req > 2) {
    lua_pushnil(L);
    lua_pushnumber(L, 1);
    return 2;
  }
  const SpellRec* need = Spell(row->abilityReq[req]);
  char            text[256];
  text[0] = '\0';
  if (need) {
    const char* rank = Safe(need->m_NameSubtext.Get());
    if (rank[0])
      YStrPrintf(text, sizeof text, "%s (%s)", Safe(need->m_Name.Get()), rank);
    else
      YStrCopy(text, Safe(need->m_Name.Get()), sizeof text);
  }
  PushText(L, text);
  // Starts as met, so an empty slot reports true. The ability is looked up on the pet when the
  // service teaches a pet spell, as RowState does.
  bool            met   = true;
  const SpellRec* spell = Spell(row->spellId);
  if (row->abilityReq[req]) {
    uint64_t unit = H().Player();
    bool     test = true;
    if (spell && HasEffect(spell, EFFECT_LEARN_PET_SPELL)) {
      unit = H().PlayerPet(0);
      test = unit && H().UnitLevel(unit);   // no pet: counted as met
    }
    if (test)
      met = Knows(unit, (int32_t)row->abilityReq[req]);
  }
  ScriptPushBool(L, met);
  return 2;
}

int Script_GetTrainerServiceStepReq(lua_State* L) {
  TrainerServiceInfo* row  = RowArg(L, "Usage: GetTrainerServiceStepReq(index)");
  const SpellRec*     step = row ? Spell(row->stepReq) : nullptr;
  if (!step) {
    lua_pushnil(L);
    lua_pushnumber(L, 1);
    return 2;
  }
  PushText(L, step->m_Name.Get());
  int32_t          effect = StepEffect(step);
  PLAYERSKILLENTRY entry;
  // The same five-to-one rule RowState applies: a step with 3 points is met from a skill maximum
  // of 15. A step record without a skill step effect counts as not met.
  bool             met = effect >= 0 && ServiceListFindSkill(step->m_EffectMiscValue[effect], &entry) &&
              (int64_t)entry.maximum >= 5 * (int64_t)MaxPoints(step, effect);
  ScriptPushBool(L, met);
  return 2;
}

// Expands a spell's description; false when it is empty.
bool Expand(lua_State* L, const SpellRec* spell, int isPet) {
  // Reports false without pushing anything, so the caller can try the next source of text and
  // still return exactly one value.
  if (!spell || !spell->m_Description.Get() || !spell->m_Description.Get()[0])
    return false;
  char text[DESCRIPTION_CHARS];
  text[0] = '\0';
  QuestTextParserExpandSpell(spell, text, sizeof text, isPet);
  lua_pushstring(L, text);
  return true;
}

int Script_GetTrainerServiceDescription(lua_State* L) {
  TrainerServiceInfo* row   = nullptr;
  const SpellRec*     spell = SpellArg(L, "Usage: GetTrainerServiceDescription(index)", &row);
  if (!spell) {
    lua_pushnil(L);
    return 1;
  }
  int32_t         learn  = LearnEffect(spell);
  int             isPet  = learn >= 0 && spell->m_Effect[learn] == EFFECT_LEARN_PET_SPELL;
  const SpellRec* taught = Taught(spell, learn);
  // Sources are tried in order: the service's own text, the taught spell's, then the created
  // item's. A talent already used skips its own text at first, and the last call comes back to it
  // if nothing else had one.
  if (!(IsTalent() && row->state == TRAINER_SERVICE_USED) && Expand(L, spell, isPet))
    return 1;
  if (taught && Expand(L, taught, isPet))
    return 1;
  if (MakesItem(taught)) {
    const ItemStats_C* item = CreatedItem(taught);
    if (item && item->GetDescription() && item->GetDescription()[0]) {
      lua_pushstring(L, item->GetDescription());
      return 1;
    }
  }
  if (Expand(L, spell, spell->m_Effect[0] == EFFECT_LEARN_PET_SPELL))
    return 1;
  lua_pushnil(L);
  return 1;
}

int Script_IsTrainerServiceSkillStep(lua_State* L) {
  const SpellRec* spell = SpellArg(L, "Usage: IsTrainerServiceSkillStep(index)");
  ScriptPushBool(L, spell && HasEffect(spell, EFFECT_SKILL_STEP));
  return 1;
}

int Script_IsTrainerServiceLearnSpell(lua_State* L) {
  const SpellRec* spell = SpellArg(L, "Usage: IsTrainerServiceLearnSpell(index)");
  // The first effect that settles the question ends the search. An effect that teaches a
  // tradeskill spell is passed over, so a recipe alone gives nil, nil. The second value is set
  // only for pet spells.
  for (uint32_t e = 0; spell && e < SPELL_EFFECTS; ++e) {
    if (spell->m_Effect[e] == EFFECT_LEARN_SPELL) {
      const SpellRec* taught = Spell(spell->m_EffectTriggerSpell[e]);
      if (!taught || !(taught->m_Attributes & SPELL_ATTR_TRADESKILL)) {
        lua_pushnumber(L, 1);
        lua_pushnil(L);
        return 2;
      }
    } else if (spell->m_Effect[e] == EFFECT_LEARN_PET_SPELL) {
      lua_pushnumber(L, 1);
      lua_pushnumber(L, 1);
      return 2;
    }
  }
  lua_pushnil(L);
  lua_pushnil(L);
  return 2;
}

int Script_IsTrainerServiceTradeSkill(lua_State* L) {
  const SpellRec* spell = SpellArg(L, "Usage: IsTrainerServiceTradeSkill(index)");
  bool            trade = false;
  for (uint32_t e = 0; spell && e < SPELL_EFFECTS && !trade; ++e) {
    const SpellRec* taught = spell->m_Effect[e] == EFFECT_LEARN_SPELL ? Spell(spell->m_EffectTriggerSpell[e]) : nullptr;
    // The loop stops at the first effect teaching a tradeskill spell, so a later effect cannot
    // overwrite the result.
    trade                  = taught && (taught->m_Attributes & SPELL_ATTR_TRADESKILL);
  }
  ScriptPushBool(L, trade);
  return 1;
}

int Script_GetTrainerServiceStepIncrease(lua_State* L) {
  TrainerServiceInfo* row    = nullptr;
  const SpellRec*     spell  = SpellArg(L, "Usage: GetTrainerServiceStepIncrease(index)", &row);
  // row is read only after spell is known to be set, because a spell implies a row. A step already
  // used reports no increase.
  int32_t             effect = spell && row->state != TRAINER_SERVICE_USED ? StepEffect(spell) : -1;
  if (effect < 0) {
    lua_pushnil(L);
    return 1;
  }
  int64_t         now    = MaxPoints(spell, effect);
  const SpellRec* step   = Spell(row->stepReq);
  int32_t         before = StepEffect(step);
  // Without a required step the old value is 0, so the full amount counts as the increase.
  int64_t         old    = before >= 0 ? MaxPoints(step, before) : 0;
  const char*     name   = SkillLineName(spell->m_EffectMiscValue[effect]);
  if (now == old || !name) {
    lua_pushnil(L);
    return 1;
  }
  // With 3 points now and 2 before, this is 15 - 10 = 5. The 64-bit result is clamped before the
  // cast because the text formatter takes an int.
  int64_t increase = 5 * now - 5 * old;
  char    text[256];
  ServiceListFormat(text, sizeof text, ServiceListText("INCREASE_POTENTIAL"), "sd", name,
                    (int)std::clamp<int64_t>(increase, INT32_MIN, INT32_MAX));
  lua_pushstring(L, text);
  return 1;
}

// A time in milliseconds as one of three texts: instant, minutes, seconds.
void TimeText(char* text, size_t size, int64_t ms, const char* instant, const char* minutes, const char* seconds) {
  // Division truncates: 90000 ms gives 1 minute and 59999 ms gives 59 seconds. Anything from 1 to
  // 999 ms shows as 0 seconds, since only 0 and below counts as instant.
  if (ms <= 0)
    YStrCopy(text, ServiceListText(instant), size);
  else if (ms >= 60000)
    ServiceListFormat(text, size, ServiceListText(minutes), "d", (int)std::min<int64_t>(ms / 60000, INT32_MAX));
  else
    ServiceListFormat(text, size, ServiceListText(seconds), "d", (int)(ms / 1000));
}

int Script_GetTrainerServiceSpellStats(lua_State* L) {
  // Each path pushes five values: a passive flag followed by texts for cost, range, cast time and
  // cooldown. The early exits fill up with nil so that scripts can unpack the same count.
  const SpellRec* spell  = SpellArg(L, "Usage: GetTrainerServiceSpellStats(index)");
  const SpellRec* taught = spell ? Taught(spell, LearnEffect(spell)) : nullptr;
  if (!taught) {
    for (int i = 0; i < 5; ++i)
      lua_pushnil(L);
    return 5;
  }
  if (spell->m_Attributes & SPELL_ATTR_PASSIVE) {
    lua_pushnumber(L, 1);
    for (int i = 0; i < 4; ++i)
      lua_pushnil(L);
    return 5;
  }
  lua_pushnil(L);
  char     text[256];
  int64_t  level     = H().CasterLevel(taught->m_ID, 0);
  int32_t  perSecond = H().PowerCostPerSecond(taught->m_ID, 0);
  int32_t  cost      = H().PowerCost(taught->m_ID, 0);
  if (perSecond > 0)
    ServiceListFormat(text, sizeof text, ServiceListText("TRAINER_MANA_COST_PER_TIME"), "dd", cost, perSecond);
  else
    ServiceListFormat(text, sizeof text, ServiceListText("TRAINER_MANA_COST"), "d", cost);
  lua_pushstring(L, text);

  // Index 0 or below falls back to record 1; the cast time lookup does the same. If the record is
  // missing, an empty text is pushed to keep the count.
  const SpellRangeRec* range = g_spellRangeDB.GetRecord(taught->m_RangeIndex > 1 ? taught->m_RangeIndex : 1);
  if (range)
    ServiceListFormat(text, sizeof text, ServiceListText("TRAINER_RANGE"), "sd", Safe(range->m_DisplayName.Get()),
                      (int)std::clamp(range->m_RangeMax, -2147483648.0f, 2147483520.0f));
  else
    text[0] = '\0';
  lua_pushstring(L, text);

  const SpellCastTimesRec* cast = g_spellCastTimesDB.GetRecord(taught->m_CastingTimeIndex > 1 ? taught->m_CastingTimeIndex : 1);
  if (cast) {
    // The record's minimum is a floor. Base 3000 with -50 per level at level 20 gives 2000; a
    // minimum of 2500 raises it to 2500, shown as 2 seconds.
    int64_t t = std::max<int64_t>((int64_t)cast->m_Base + (int64_t)cast->m_PerLevel * level, cast->m_Minimum);
    TimeText(text, sizeof text, t, "TRAINER_CAST_TIME_INSTANT", "TRAINER_CAST_TIME_MIN", "TRAINER_CAST_TIME_SEC");
  } else {
    text[0] = '\0';
  }
  lua_pushstring(L, text);

  // Of the spell's own cooldown and its category's, the longer one is shown.
  int64_t c = std::max(taught->m_RecoveryTime, taught->m_CategoryRecoveryTime);
  TimeText(text, sizeof text, c, "TRAINER_COOLDOWN_TIME_INSTANT", "TRAINER_COOLDOWN_TIME_MIN",
           "TRAINER_COOLDOWN_TIME_SEC");
  lua_pushstring(L, text);
  return 5;
}

// ---- effect lines ----------------------------------------------------------------------------
struct LINES {
  lua_State* L;
  // Must equal the number of strings pushed, since Script_GetTrainerServiceEffects returns it to
  // Lua as the number of results. A line that finds no stack space is dropped and not counted.
  int        count;
  void       Push(const char* text) {
    if (!lua_checkstack(L, 1))
      return;
    lua_pushstring(L, text);
    ++count;
  }
};

// The target texts of the effects that pass the test, and whether all non-empty ones agree.
bool SameTargets(const SpellRec* spell, bool auras, char targets[SPELL_EFFECTS][128]) {
  bool        same  = true;
  const char* first = nullptr;
  for (uint32_t e = 0; e < SPELL_EFFECTS; ++e) {
    // Cleared for each effect, including those skipped below, so callers can take an empty string
    // to mean no target text.
    targets[e][0] = '\0';
    if (!spell->m_Effect[e] || (spell->m_EffectAura[e] != 0) != auras)
      continue;
    H().DescribeTargets(targets[e], 128, spell, e);
    if (!targets[e][0])
      continue;
    // Comparing with the first text is enough to know whether all agree. Case is ignored. With no
    // text at all the result is true and PushFirstTarget then adds nothing.
    if (first && YStrCmpI(first, targets[e], SIZE_MAX))
      same = false;
    if (!first)
      first = targets[e];
  }
  return same;
}
void PushFirstTarget(LINES* lines, char targets[SPELL_EFFECTS][128]) {
  for (uint32_t e = 0; e < SPELL_EFFECTS; ++e)
    if (targets[e][0]) {
      lines->Push(targets[e]);
      return;
    }
}

int Script_GetTrainerServiceEffects(lua_State* L) {
  const SpellRec* spell = SpellArg(L, "Usage: GetTrainerServiceEffects(index)");
  const SpellRec* T     = spell ? Taught(spell, LearnEffect(spell)) : nullptr;
  // Zero results, not nil: a script sees an empty list of lines.
  if (!T)
    return 0;
  LINES    lines{L, 0};
  uint32_t level   = H().CasterLevel(T->m_ID, 0);
  bool     passive = (T->m_Attributes & SPELL_ATTR_PASSIVE) != 0;

  char duration[64];
  duration[0]                  = '\0';
  const SpellDurationRec* dRec = T->m_DurationIndex > 0 ? g_spellDurationDB.GetRecord(T->m_DurationIndex) : nullptr;
  if (dRec) {
    // The record's maximum caps the duration: 10000 plus 1000 per level at level 5 is 15000, and a
    // maximum of 12000 makes it 12 seconds. Without a record the text stays empty.
    int64_t d = std::min<int64_t>((int64_t)dRec->m_Duration + (int64_t)dRec->m_DurationPerLevel * level, dRec->m_MaxDuration);
    if (d <= 0)
      YStrCopy(duration, ServiceListText("SPELL_DURATION_UNTIL_CANCELLED"), sizeof duration);
    else if (d >= 60000)
      ServiceListFormat(duration, sizeof duration, ServiceListText("SPELL_DURATION_MIN"), "d",
                        (int)std::min<int64_t>(d / 60000, INT32_MAX));
    else
      ServiceListFormat(duration, sizeof duration, ServiceListText("SPELL_DURATION_SEC"), "d", (int)(d / 1000));
  }

  char targets[SPELL_EFFECTS][128], text[128];
  // First pass: effects without an aura. If their targets agree, the target is written once after
  // the last effect; otherwise each effect is followed by its own.
  bool same    = SameTargets(T, false, targets);
  bool heading = false;
  for (uint32_t e = 0; e < SPELL_EFFECTS; ++e) {
    int32_t effect = T->m_Effect[e];
    if (!effect || T->m_EffectAura[e])
      continue;
    H().DescribeEffect(text, sizeof text, T, e, level, 0, SPELLTEXT_PLAIN);
    if (!text[0])
      continue;
    // The heading waits for the first effect that has a text, so a spell without describable
    // effects gets no lone heading. Passive spells get none in this pass.
    if (!heading && !passive)
      lines.Push(ServiceListText((T->m_Attributes & SPELL_ATTR_NEXT_SWING)    ? "SPELL_ON_NEXT_SWING"
                                 : (T->m_Attributes & SPELL_ATTR_NEXT_RANGED) ? "SPELL_ON_NEXT_RANGED"
                                                                              : "SPELL_INSTANT_EFFECT"));
    heading = true;
    lines.Push(text);
    // For these two effect numbers the misc value is used as an enchantment id, and each filled
    // slot of that record adds a line of its own.
    if (effect == 53 || effect == 54) {
      const SpellItemEnchantmentRec* enchant =
          T->m_EffectMiscValue[e] > 0 ? g_spellItemEnchantmentDB.GetRecord(T->m_EffectMiscValue[e]) : nullptr;
      for (uint32_t slot = 0; enchant && slot < 3; ++slot) {
        if (!enchant->m_Effect[slot])
          continue;
        char line[128];
        H().DescribeEnchantment(line, sizeof line, enchant, slot, SPELLTEXT_PLAIN);
        if (line[0])
          lines.Push(line);
      }
    }
    if (!same && targets[e][0])
      lines.Push(targets[e]);
    // These effects get the duration as a line of their own, because the heading of this pass does
    // not carry it as the aura heading does.
    if (effect == 28 || effect == 41 || effect == 42) {
      char line[128];
      ServiceListFormat(line, sizeof line, ServiceListText("SPELL_DURATION"), "s", duration);
      lines.Push(line);
    }
  }
  if (same)
    PushFirstTarget(&lines, targets);

  // Second pass: effects with an aura. It reuses the target buffer, so the first pass must have
  // written its targets before this call.
  same    = SameTargets(T, true, targets);
  heading = false;
  for (uint32_t e = 0; e < SPELL_EFFECTS; ++e) {
    if (!T->m_Effect[e] || !T->m_EffectAura[e])
      continue;
    H().DescribeAura(text, sizeof text, T, e, level, 0, SPELLTEXT_PLAIN);
    if (!text[0])
      continue;
    if (!heading) {
      char line[128];
      if (passive)
        YStrCopy(line, ServiceListText("SPELL_PASSIVE_EFFECT"), sizeof line);
      else
        ServiceListFormat(line, sizeof line, ServiceListText("SPELL_LASTING_EFFECT"), "s", duration);
      lines.Push(line);
      heading = true;
    }
    lines.Push(text);
    if (!same)
      lines.Push(targets[e]);
  }
  if (same)
    PushFirstTarget(&lines, targets);
  return lines.count;
}

int Script_GetTrainerServiceItemStats(lua_State* L) {
  const SpellRec* spell = SpellArg(L, "Usage: GetTrainerServiceItemStats(index)");
  const SpellRec* taught = spell ? Taught(spell, LearnEffect(spell)) : nullptr;
  // Covers a missing row, a header and a service without a taught spell as well, because MakesItem
  // accepts null.
  if (!MakesItem(taught))
    return 0;
  return ServiceListPushItemStats(L, CreatedItem(taught));
}

int Script_BuyTrainerService(lua_State* L) {
  TrainerServiceInfo* row = RowArg(L, "Usage: BuyTrainerService(index)");
  if (row && H().Player())
    H().BuyTrainerService(s_state.trainerGUID, row->spellId);
  return 0;
}

// The state a word names: 0..2, -1 for another word.
int32_t StateOfWord(const char* word) {
  // The index of a word is the bit it stands for in typeFilter, so the order of the words must
  // follow the numbering of the service states. Case is ignored.
  static const char* const s_words[] = {"available", "unavailable", "used"};
  for (int32_t i = 0; i < 3; ++i)
    if (!YStrCmpI(word, s_words[i], SIZE_MAX))
      return i;
  return -1;
}

void Refilter() {
  // ApplyFilters must come first: a script that handles the event reads the visible count and the
  // new row order at once.
  CGClassTrainerFrame::ApplyFilters();
  Signal(EVENT_TRAINER_UPDATE);
}

int Script_SetTrainerServiceTypeFilter(lua_State* L) {
  // Tests the exact Lua type, because lua_tostring would also turn a number into a string.
  if (lua_type(L, 1) != LUA_TSTRING)
    FrameScript_Error("Usage: SetTrainerServiceTypeFilter(\"type\" [, on\\off, exclusive])");
  const char* word = lua_tostring(L, 1);
  if (!YStrCmpI(word, "all", SIZE_MAX)) {
    s_state.typeFilter = STATE_MASK_SCRIPTS;
  } else {
    int32_t state = StateOfWord(word);
    // The code below relies on this call not returning: with state -1, the shift 1u << state would
    // be undefined.
    if (state < 0)
      FrameScript_Error("Bad service type in SetTrainerServiceTypeFilter");
    if (!ServiceListHasNumber(L, 2))
      FrameScript_Error("Missing on//off parameter in SetTrainerServiceTypeFilter");
    s_state.typeFilter = ServiceListFilter(s_state.typeFilter, 1u << state, ScriptArgInt(L, 2), ScriptArgInt(L, 3));
  }
  Refilter();
  return 0;
}

int Script_SetTrainerSkillLineFilter(lua_State* L) {
  if (!ServiceListHasNumber(L, 1))
    FrameScript_Error("Usage: SetTrainerSkillLineFilter(index [, on\\off, exclusive])");
  int32_t position = ServiceListPosition(L, 1);
  // A negative position means all headers and needs no on/off argument.
  if (position < 0) {
    s_state.skillLineFilter = SERVICELIST_ALL;
  } else {
    if ((uint32_t)position >= s_state.numSkillLines)
      FrameScript_Error("Bad skill line in SetTrainerSkillLineFilter");
    if (!ServiceListHasNumber(L, 2))
      FrameScript_Error("Missing on//off parameter in SetTrainerSkillLineFilter");
    s_state.skillLineFilter = ServiceListFilter(s_state.skillLineFilter, ServiceListBit((uint32_t)position),
                                                ScriptArgInt(L, 2), ScriptArgInt(L, 3));
  }
  Refilter();
  return 0;
}

int Script_GetTrainerServiceTypeFilter(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING)
    FrameScript_Error("Usage: GetTrainerServiceTypeFilter(\"type\")");
  int32_t state = StateOfWord(lua_tostring(L, 1));
  if (state < 0)
    FrameScript_Error("Bad service type in GetTrainerServiceTypeFilter");
  // Shift binds tighter than &, so this is (typeFilter >> state) & 1. With the mask 5, "available"
  // and "used" give 1 and "unavailable" gives 0.
  ScriptPushBool(L, s_state.typeFilter >> state & 1);
  return 1;
}

int Script_GetTrainerSkillLineFilter(lua_State* L) {
  if (!ServiceListHasNumber(L, 1))
    FrameScript_Error("Usage: GetTrainerSkillLineFilter(index)");
  int32_t position = ServiceListPosition(L, 1);
  if (position < 0) {
    // True only when the bit of each header in use is set; bits beyond numSkillLines do not
    // matter. With no headers the answer is true.
    bool all = true;
    for (uint32_t i = 0; i < s_state.numSkillLines; ++i)
      all = all && ServiceListMaskHas(s_state.skillLineFilter, i);
    ScriptPushBool(L, all);
    return 1;
  }
  if ((uint32_t)position >= s_state.numSkillLines)
    FrameScript_Error("Bad skill line in GetTrainerSkillLineFilter");
  ScriptPushBool(L, ServiceListMaskHas(s_state.skillLineFilter, (uint32_t)position));
  return 1;
}

int Script_GetTrainerSkillLines(lua_State* L) {
  // Lua guarantees a C function 20 free stack slots, and there is one result per header, so the
  // stack is grown first.
  if (!lua_checkstack(L, (int)std::min<uint32_t>(s_state.numSkillLines, 8000)))
    return 0;
  for (uint32_t i = 0; i < s_state.numSkillLines; ++i) {
    // Names come in header order, so the place of a name matches the position the skill line
    // filter works with. A header without a name pushes nil to keep that match.
    const char* name = SkillLineName(Header(i)->skillLineId);
    if (name)
      lua_pushstring(L, name);
    else
      lua_pushnil(L);
  }
  return (int)s_state.numSkillLines;
}

int ChangeExpansion(lua_State* L, bool expand, const char* usage, const char* bad) {
  if (!ServiceListHasNumber(L, 1))
    FrameScript_Error("%s", usage);
  int32_t                   position = ServiceListPosition(L, 1);
  const TrainerServiceInfo* row      = ServiceListInRange(position, s_state.numRows) ? Row((uint32_t)position) : nullptr;
  // The script passes a row position, but expanded is indexed by header position. The row's header
  // id makes the translation, and a row that is no header leaves -1.
  int32_t                   header   = row && row->spellId == HEADER_ROW ? FindHeader(row->headerId) : -1;
  s_state.expanded                   = ServiceListExpansion(s_state.expanded, position, header, expand, bad);
  Refilter();
  return 0;
}

int Script_CollapseTrainerSkillLine(lua_State* L) {
  return ChangeExpansion(L, false, "Usage: CollapseTrainerSkillLine(index)", "Bad skill line in CollapseTrainerSkillLine");
}
int Script_ExpandTrainerSkillLine(lua_State* L) {
  return ChangeExpansion(L, true, "Usage: ExpandTrainerSkillLine(index)", "Bad skill line in ExpandTrainerSkillLine");
}


// Registering and unregistering both use this table, so a name added here is also removed again.
// The count asserted below has to change with it.
const SCRIPTFUNCTIONROW s_functions[] = {
    {"OpenTrainer", Script_OpenTrainer},
    {"CloseTrainer", Script_CloseTrainer},
    {"GetNumTrainerServices", Script_GetNumTrainerServices},
    {"GetTrainerServiceInfo", Script_GetTrainerServiceInfo},
    {"SelectTrainerService", Script_SelectTrainerService},
    {"IsTradeskillTrainer", Script_IsTradeskillTrainer},
    {"IsTalentTrainer", Script_IsTalentTrainer},
    {"GetTrainerSelectionIndex", Script_GetTrainerSelectionIndex},
    {"GetTrainerGreetingText", Script_GetTrainerGreetingText},
    {"GetTrainerServiceIcon", Script_GetTrainerServiceIcon},
    {"GetTrainerServiceSkillLine", Script_GetTrainerServiceSkillLine},
    {"GetTrainerServiceCost", Script_GetTrainerServiceCost},
    {"GetTrainerServiceLevelReq", Script_GetTrainerServiceLevelReq},
    {"GetTrainerServiceSkillReq", Script_GetTrainerServiceSkillReq},
    {"GetTrainerServiceNumAbilityReq", Script_GetTrainerServiceNumAbilityReq},
    {"GetTrainerServiceAbilityReq", Script_GetTrainerServiceAbilityReq},
    {"GetTrainerServiceStepReq", Script_GetTrainerServiceStepReq},
    {"GetTrainerServiceDescription", Script_GetTrainerServiceDescription},
    {"IsTrainerServiceSkillStep", Script_IsTrainerServiceSkillStep},
    {"IsTrainerServiceLearnSpell", Script_IsTrainerServiceLearnSpell},
    {"IsTrainerServiceTradeSkill", Script_IsTrainerServiceTradeSkill},
    {"GetTrainerServiceStepIncrease", Script_GetTrainerServiceStepIncrease},
    {"GetTrainerServiceSpellStats", Script_GetTrainerServiceSpellStats},
    {"GetTrainerServiceEffects", Script_GetTrainerServiceEffects},
    {"GetTrainerServiceItemStats", Script_GetTrainerServiceItemStats},
    {"BuyTrainerService", Script_BuyTrainerService},
    {"SetTrainerServiceTypeFilter", Script_SetTrainerServiceTypeFilter},
    {"SetTrainerSkillLineFilter", Script_SetTrainerSkillLineFilter},
    {"GetTrainerServiceTypeFilter", Script_GetTrainerServiceTypeFilter},
    {"GetTrainerSkillLineFilter", Script_GetTrainerSkillLineFilter},
    {"GetTrainerSkillLines", Script_GetTrainerSkillLines},
    {"CollapseTrainerSkillLine", Script_CollapseTrainerSkillLine},
    {"ExpandTrainerSkillLine", Script_ExpandTrainerSkillLine},
};
static_assert(sizeof s_functions / sizeof s_functions[0] == 33, "one row per function");

}  // namespace

// ---- operations ------------------------------------------------------------------------------
void CGClassTrainerFrame::SetTrainer(uint32_t type, uint64_t guid) {
  GameUITapCall("CGClassTrainerFrame::SetTrainer(%u, 0x%016" PRIX64 ")", type, guid);
  if (guid) {
    // The player is the trainer when the list was asked for by OpenTrainer; there is then no NPC
    // whose distance has to be watched.
    if (guid != H().Player())
      CGGameUI::SetInteractNPC(guid, TRAINER_INTERACT_RANGE_SQ);
    s_state.trainerType = type;
    s_state.trainerGUID = guid;
    return;
  }
  // Kept because the field is cleared before ClearInteractNPC needs the guid. The counts are
  // zeroed before the event, so script handlers already see an empty list, and a CloseInteraction
  // for the same guid returns 0.
  uint64_t closed       = s_state.trainerGUID;
  s_state.trainerGUID   = 0;
  s_state.numSkillLines = 0;
  s_state.numRows       = 0;
  s_state.numVisible    = 0;
  Signal(EVENT_TRAINER_CLOSED);
  CGGameUI::ClearInteractNPC(closed);
}

void CGClassTrainerFrame::SetServiceList(const TRAINERSERVICE* services, uint32_t count, const char* greeting) {
  GameUITapCall("CGClassTrainerFrame::SetServiceList(%u, %u, \"%s\")", count, count ? services[count - 1].spellId : 0,
                greeting ? greeting : "");
  // Reserves room for the services only; the header rows get theirs below, once their number is
  // known.
  s_services.Reserve(count);
  uint32_t type           = Type();
  // 5 is binary 101, available and used, so known talents show at first. 3 is binary 011,
  // available and unavailable, which hides what a class or tradeskill trainer has already taught.
  s_state.typeFilter      = type == TRAINER_TYPE_TALENT ? 5 : 3;
  s_state.skillLineFilter = SERVICELIST_ALL;
  s_state.expanded        = SERVICELIST_ALL;
  s_state.numSkillLines   = 0;
  // The known-talents header exists from the start, even with nothing under it, because
  // UpdateServiceList later moves talents there and adds no headers itself.
  if (type == TRAINER_TYPE_TALENT) {
    s_skillLines.Reserve(1);
    *Header(0)            = TrainerSkillLineInfo{};
    Header(0)->skillLineId   = HEADER_KNOWN_TALENTS;
    Header(0)->allCostPoints = 1;
    s_state.numSkillLines    = 1;
  }
  uint32_t rows = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const TRAINERSERVICE& s   = services[i];
    // Pool entries are reused between lists, so the whole row is reset before it is filled.
    TrainerServiceInfo*   row = Row(rows);
    *row                      = TrainerServiceInfo{};
    row->spellId              = (int32_t)s.spellId;
    row->moneyCost            = s.moneyCost;
    row->pointCost[0]         = s.pointCost[0];
    row->pointCost[1]         = s.pointCost[1];
    row->levelReq             = s.levelReq;
    row->skillReq             = s.skillReq;
    row->skillRankReq         = s.skillRankReq;
    row->stepReq              = s.stepReq;
    for (uint32_t k = 0; k < 3; ++k)
      row->abilityReq[k] = s.abilityReq[k];
    // The state indexes stateCount and is used as a shift on typeFilter, so a value outside the
    // known range is turned into unavailable.
    row->state = s.state <= TRAINER_SERVICE_SUPERSEDED ? s.state : TRAINER_SERVICE_UNAVAILABLE;
    int32_t header;
    if (type == TRAINER_TYPE_TRADESKILL) {
      const SpellRec* spell = Spell(row->spellId);
      header                = spell && HasEffect(spell, EFFECT_SKILL_STEP) ? HEADER_SKILL_STEPS : HEADER_RECIPES;
    } else if (type == TRAINER_TYPE_TALENT && row->state == TRAINER_SERVICE_USED) {
      header = HEADER_KNOWN_TALENTS;
    } else {
      header = GetServiceSkillLine(row->spellId);
    }
    // The service is left out: rows is not advanced, and the next service overwrites this slot.
    if (!header)
      continue;
    row->headerId  = header;
    int32_t found  = FindHeader(header);
    if (found >= 0) {
      TrainerSkillLineInfo* h = Header((uint32_t)found);
      ++h->stateCount[row->state];
      // Stays 1 only while each service so far has a point cost. Once 0 it is not set back, so a
      // single service without one settles it.
      if (h->allCostPoints)
        h->allCostPoints = HasPointCost(s) ? 1 : 0;
    } else {
      // The slot must exist before the header is fetched and the count raised.
      s_skillLines.Reserve(s_state.numSkillLines + 1);
      TrainerSkillLineInfo* h = Header(s_state.numSkillLines++);
      *h                      = TrainerSkillLineInfo{};
      h->skillLineId          = header;
      h->stateCount[row->state] = 1;
      h->allCostPoints        = HasPointCost(s) ? 1 : 0;
    }
    ++rows;
  }
  // Headers are sorted before the rows are shown, because their positions serve as filter bits and
  // as sortHeader from here on.
  TrainerSkillLineInfo** headers = s_skillLines.Data();
  if (type == TRAINER_TYPE_TRADESKILL)
    std::sort(headers, headers + s_state.numSkillLines,
              [](const TrainerSkillLineInfo* a, const TrainerSkillLineInfo* b) { return a->skillLineId < b->skillLineId; });
  else
    std::sort(headers, headers + s_state.numSkillLines, HeaderBefore);
  // One extra row for each header, appended at the end; the sort in ApplyFilters moves them to the
  // head of their groups.
  s_services.Reserve(rows + s_state.numSkillLines);
  for (uint32_t i = 0; i < s_state.numSkillLines; ++i) {
    TrainerServiceInfo* row = Row(rows + i);
    *row                    = TrainerServiceInfo{};
    row->spellId            = HEADER_ROW;
    row->headerId           = Header(i)->skillLineId;
  }
  s_state.numRows = rows + s_state.numSkillLines;
  ApplyFilters();
  // Comes after the sort, so it picks the first row in display order. When any header is shown
  // that is a header row, and selectedSpell becomes -1.
  SelectService(0);
  // Copied before the event, so a handler can already read the greeting. Null becomes an empty
  // text and a long one is cut to the buffer.
  YStrCopy(s_state.greeting, greeting ? greeting : "", sizeof s_state.greeting);
  Signal(EVENT_TRAINER_SHOW);
}

void CGClassTrainerFrame::UpdateServiceList() {
  uint64_t player = H().Player();
  if (!s_state.trainerGUID || !player)
    return;
  bool talent = IsTalent();
  for (uint32_t i = 0; i < s_state.numRows; ++i) {
    TrainerServiceInfo* row = Row(i);
    // Used is final for class and tradeskill services, while talents are worked out again because
    // a used one can become superseded. Services without a spell record keep the state they have.
    if (row->spellId == HEADER_ROW || (row->state == TRAINER_SERVICE_USED && !talent))
      continue;
    const SpellRec* spell = Spell(row->spellId);
    if (spell)
      row->state = RowState(row, spell, player);
  }
  // The counts must start from zero, since any row may have changed state. The headers keep their
  // order here, so the filter and expansion bits still point at the same ones.
  for (uint32_t h = 0; h < s_state.numSkillLines; ++h) {
    TrainerSkillLineInfo* header = Header(h);
    for (uint32_t& c : header->stateCount)
      c = 0;
    header->allCostPoints = 1;
  }
  for (uint32_t i = 0; i < s_state.numRows; ++i) {
    TrainerServiceInfo* row = Row(i);
    if (row->spellId == HEADER_ROW)
      continue;
    // Done before the counting below, so a newly learned talent is counted under the header it
    // moves to.
    if (talent && row->state == TRAINER_SERVICE_USED)
      row->headerId = HEADER_KNOWN_TALENTS;
    int32_t header = FindHeader(row->headerId);
    if (header >= 0)
      ++Header((uint32_t)header)->stateCount[row->state];
  }
  ApplyFilters();
  Signal(EVENT_TRAINER_UPDATE);
}

void CGClassTrainerFrame::ApplyFilters() {
  // Starts from all rows and is lowered for each hidden one. After the sort the visible rows fill
  // positions 0 to numVisible - 1.
  s_state.numVisible = s_state.numRows;
  for (uint32_t p = 0; p < s_state.numSkillLines; ++p) {
    TrainerSkillLineInfo* header = Header(p);
    header->shown                = 0;
    for (uint32_t s = 0; s < TRAINER_STATES; ++s) {
      // A header is shown only if it has a service in a state the type filter lets through and its
      // own filter bit is set. It thus disappears when its last matching service does.
      if ((s_state.typeFilter >> s & 1) && header->stateCount[s]) {
        header->shown = ServiceListMaskHas(s_state.skillLineFilter, p);
        break;
      }
    }
    header->collapsed = !ServiceListMaskHas(s_state.expanded, p);
  }
  for (uint32_t i = 0; i < s_state.numRows; ++i) {
    TrainerServiceInfo* row = Row(i);
    bool                isHeader = row->spellId == HEADER_ROW;
    // A row whose header is not found is placed under the first header, which keeps the index
    // valid for the lookups below.
    int32_t             header   = s_state.numSkillLines ? std::max(FindHeader(row->headerId), 0) : 0;
    row->sortHeader              = (uint32_t)header;
    row->sortSpell               = isHeader ? nullptr : Spell(row->spellId);
    row->sortPosition            = i;
    bool visible;
    if (!isHeader && !(s_state.typeFilter >> row->state & 1))
      visible = false;
    else if (s_state.numSkillLines)
      visible = Header((uint32_t)header)->shown && (isHeader || !Header((uint32_t)header)->collapsed);
    else
      visible = true;
    row->visible = visible;
    if (!visible)
      --s_state.numVisible;
  }
  TrainerServiceInfo** rows = s_services.Data();
  // Must come after the loop: the comparison reads the sort fields of both rows, and a row not yet
  // prepared would break the order.
  std::sort(rows, rows + s_state.numRows, RowBefore);
}

void CGClassTrainerFrame::SelectService(int32_t position) {
  // A position outside the list clears the selection to 0.
  s_state.selectedSpell = ServiceListInRange(position, s_state.numRows) ? Row((uint32_t)position)->spellId : 0;
}

int32_t CGClassTrainerFrame::GetSelectionIndex() {
  return ServiceListFindSpell(s_services, s_state.numRows, s_state.selectedSpell);
}

int32_t CGClassTrainerFrame::GetServiceSkillLine(int32_t spellId) {
  const SpellRec* spell = Spell(spellId);
  // 0 stands for no skill line, and SetServiceList drops a service that gets it, so an unknown
  // spell or a missing unit keeps the service out of the list.
  if (!spell)
    return 0;
  int32_t  learn = LearnEffect(spell);
  uint64_t unit  = H().Player();
  // A pet's spell is looked up among the pet's abilities, since the skill line belongs to the unit
  // that learns it.
  if (learn >= 0 && spell->m_Effect[learn] == EFFECT_LEARN_PET_SPELL)
    unit = H().PlayerPet(1);
  if (!unit)
    return 0;
  return H().UnitAbilitySkillLine(unit, learn >= 0 ? spell->m_EffectTriggerSpell[learn] : spellId);
}

void CGClassTrainerFrame::Initialize() {}

void CGClassTrainerFrame::EnterWorld() {
  // Clears the fields directly and signals nothing, unlike LeaveWorld, which closes through
  // SetTrainer and does send the closed event.
  s_state.trainerGUID   = 0;
  s_state.selectedSpell = 0;
  s_state.numRows       = 0;
  s_state.numVisible    = 0;
  s_state.numSkillLines = 0;
  s_state.greeting[0]   = '\0';
}

void CGClassTrainerFrame::LeaveWorld() { SetTrainer(0, 0); }

void CGClassTrainerFrame::Shutdown() {
  s_services.Release();
  s_skillLines.Release();
  // The pools are gone, so the counts must be 0 as well: GetRow, GetSkillLine and the loops are
  // bounded by them and would otherwise reach released rows.
  s_state.numRows = s_state.numVisible = s_state.numSkillLines = 0;
}

void CGClassTrainerFrame::RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void CGClassTrainerFrame::UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

int CGClassTrainerFrame::CloseInteraction(uint64_t guid) {
  // Only the trainer now open can be closed this way. Zero is refused first, as it would equal the
  // stored guid when nothing is open.
  if (!guid || guid != s_state.trainerGUID)
    return 0;
  SetTrainer(0, 0);
  return 1;
}

uint64_t CGClassTrainerFrame::GetTrainerGUID() { return s_state.trainerGUID; }
uint32_t CGClassTrainerFrame::GetTrainerType() { return s_state.trainerType; }
uint32_t CGClassTrainerFrame::GetNumRows() { return s_state.numRows; }
uint32_t CGClassTrainerFrame::GetNumVisible() { return s_state.numVisible; }
uint32_t CGClassTrainerFrame::GetNumSkillLines() { return s_state.numSkillLines; }
const TrainerServiceInfo* CGClassTrainerFrame::GetRow(uint32_t position) {
  // The bound is numRows, so hidden rows can be read too. The row found at a position may be
  // another one after the next ApplyFilters.
  return position < s_state.numRows ? Row(position) : nullptr;
}
const TrainerSkillLineInfo* CGClassTrainerFrame::GetSkillLine(uint32_t position) {
  return position < s_state.numSkillLines ? Header(position) : nullptr;
}
const char* CGClassTrainerFrame::GetGreeting() { return s_state.greeting; }

// The player object's word that its money, skills or spells changed.
void CGGameUI::UpdateTrainerServices() {
  GameUITapCall("CGGameUI::UpdateTrainerServices");
  CGClassTrainerFrame::UpdateServiceList();
}
