/*
 * Keeps the spells the player and the pet know, arranged in three slot lists (spells, abilities,
 * pet), and serves them to scripts, drag and drop, and casting. Learn sets a bit for each known
 * spell, records special ones such as duel, language and shapeshift spells, and then gives a slot
 * to those that belong in the book; Forget undoes the bit and the slot. Slots chosen or moved here
 * are sent on as messages, and scripts hear of changes through events that are dropped while the
 * script event table is inactive. Initialize sizes the tables from the databases and must come
 * before learning, while Reset empties the contents and keeps the sizes. Script functions check
 * their arguments in SlotArgs or FormArg before they touch a list.
 */
#include "Ui/CGSpellBookFrame.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGPetInfo.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Ui/GameUIHooks.h"
#include "Services/SysMessage.h"
#include "Ui/ScriptArgs.h"
#include "Ui/SpellButtonHooks.h"
#include "YStr.h"
#include "YErr.h"

#include <lua5.1/lua.hpp>

#include <algorithm>
#include <vector>

namespace {

// ---- constants -------------------------------------------------------------------------------
enum : uint32_t {
  // These values must match the positions in the event name table of CGScriptEvents, where 244 is
  // "SPELLS_CHANGED".
  EVENT_LANGUAGE_LIST_CHANGED      = 242,
  EVENT_SPELLS_CHANGED             = 244,
  EVENT_CURRENT_SPELL_CAST_CHANGED = 245,
  EVENT_SPELL_UPDATE_COOLDOWN      = 246,
  EVENT_UPDATE_SHAPESHIFT_FORMS    = 370,
};
enum : uint32_t { GERR_LEARN_SPELL_S = 48, GERR_LEARN_ABILITY_S = 49, GERR_LEARN_RECIPE_S = 50 };

// Word indexes into the array SpellButtonPlayerFields returns, not byte offsets.
constexpr uint32_t UW_BYTES_0    = 28;
constexpr uint32_t UW_AURA       = 50;
// Four bits for each aura, eight auras to a word, so the 40 auras searched use the words 106 to
// 110.
constexpr uint32_t UW_AURAFLAGS  = 106;
constexpr uint32_t TOGGLE_AURAS  = 40;   // the player's own auras the toggle test looks through

// Indexed by list, as are the two sound tables below: spells, abilities, pet.
const char* const s_pickupSounds[SPELLBOOK_LISTS] = {"igSpellBookSpellIconPickup", "igAbilityIconPickup",
                                                     "igSpellBookSpellIconPickup"};
const char* const s_dropSounds[SPELLBOOK_LISTS]   = {"igSpellBookSpellIconDrop", "igAbilityIconDrop",
                                                     "igSpellBookSpellIconDrop"};
const char* const s_castSounds[SPELLBOOK_LISTS]   = {"GAMESPELLACTIVATE", "GAMEABILITYACTIVATE", "GAMESPELLACTIVATE"};

// ---- state -----------------------------------------------------------------------------------
int32_t               s_slots[SPELLBOOK_LISTS][MAXIMUM_LEARNED_SPELLS];
// One bit per spell identifier. It also covers spells that have no slot in the book.
std::vector<uint32_t> s_knownBits;
// Number of valid bits. While it is 0, before Initialize and after Shutdown, SetBit does nothing
// and IsSpellKnown answers false.
uint32_t              s_numBits;
// Indexed by language identifier; 0 means that no spell for the language is known.
std::vector<int32_t>  s_languageSpells;
std::vector<int32_t>  s_effect33Spells;
// Kept sorted by FormLess. The position plus one is the index scripts use, so learning a form can
// renumber the others.
std::vector<int32_t>  s_shapeshiftForms;
int32_t               s_duelSpell;
int32_t               s_stuckSpell;
// Filled slots of the spell list, without abilities and pet spells. Learn and Forget keep it;
// SetSlot does not touch it, which works for PickupSlot because its two calls only exchange
// contents.
int32_t               s_playerSpellCount;
bool                  s_hasPetSpells;
// -1 means none, and s_currentList has a meaning only while this is 0 or more.
int32_t               s_currentSlot = -1;
uint32_t              s_currentList;

const SPELLBUTTONHOOKS& H() { return SpellButtonHooks(); }

bool            HasPlayer() { return H().Player() != nullptr; }

void Signal(uint32_t event) {
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEvent(event);
}

// An empty slot holds 0, so slot contents can be passed straight in and give null without a
// database lookup.
const SpellRec* Record(int32_t spell) { return spell > 0 ? g_spellDB.GetRecord(spell) : nullptr; }

// Spell 37 is bit 5 of word 1. Bits past the table are ignored, so callers need no range test
// against s_numBits.
void SetBit(uint32_t bit, bool on) {
  if (bit >= s_numBits)
    return;
  if (on)
    s_knownBits[bit / 32] |= 1u << (bit % 32);
  else
    s_knownBits[bit / 32] &= ~(1u << (bit % 32));
}

// Slot code of message 288: list 0 slot s as s + 1, list 1 as -(s + 1).
int32_t SlotCode(int32_t slot, uint32_t list) { return list == SPELLBOOK_ABILITY ? -(slot + 1) : slot + 1; }

// Slot 4 of the ability list is sent as -5, slot 4 of the spell list as 5. The code has no form
// for the pet list, so callers keep pet slots away from here.
void SendSlot(int32_t spell, int32_t slot, uint32_t list) {
  CDataStore msg;
  msg.Put(CMSG_SET_SPELL_SLOT).Put((uint32_t)spell).Put(SlotCode(slot, list));
  msg.Finalize();
  GameUIHooks().Send(&msg);
}

// The first slot of list 0 or 1 holding the spell (list 0 first at each index); false when none.
bool FindBookSlot(int32_t spell, int32_t* slot, uint32_t* list) {
  // Spell 0 would match the first empty slot, so callers rule it out beforehand.
  for (int32_t s = 0; s < MAXIMUM_LEARNED_SPELLS; ++s)
    for (uint32_t l = SPELLBOOK_SPELL; l <= SPELLBOOK_ABILITY; ++l)
      if (s_slots[l][s] == spell) {
        *slot = s;
        *list = l;
        return true;
      }
  return false;
}

int32_t FindInList(int32_t spell, uint32_t list) {
  for (int32_t s = 0; s < MAXIMUM_LEARNED_SPELLS; ++s)
    if (s_slots[list][s] == spell)
      return s;
  return -1;
}

// Orders by m_Column104, then by name without regard to case. A missing record counts as 0 with an
// empty name. Equal forms compare false both ways, as sorting requires, and the stable sort leaves
// them in the order learned.
bool FormLess(int32_t a, int32_t b) {
  const SpellRec* ra = Record(a);
  const SpellRec* rb = Record(b);
  int32_t         oa = ra ? ra->m_Column104 : 0;
  int32_t         ob = rb ? rb->m_Column104 : 0;
  if (oa != ob)
    return oa < ob;
  const char* na = ra && ra->m_Name.Get() ? ra->m_Name.Get() : "";
  const char* nb = rb && rb->m_Name.Get() ? rb->m_Name.Get() : "";
  return YStrCmpI(na, nb, (size_t)-1) < 0;
}

// A word of the player's unit section, 0 without a player.
uint32_t PlayerWord(uint32_t word) {
  // 0 can also be the field's real value, so callers that must tell the cases apart test for a
  // player first.
  const uint32_t* fields = SpellButtonPlayerFields();
  return fields ? fields[word] : 0;
}

// The misc value of the spell's first effect with the shapeshift aura, 0 without one.
int32_t FormOfSpell(const SpellRec* rec) {
  // The record must not be null; callers check it before asking.
  for (uint32_t e = 0; e < 3; ++e)
    if (rec->m_EffectAura[e] == SPELLAURA_SHAPESHIFT)
      return rec->m_EffectMiscValue[e];
  return 0;
}

const char* IconTexture(int32_t iconId) {
  const SpellIconRec* icon = g_spellIconDB.GetRecord(iconId);
  return icon ? icon->m_TextureFilename : nullptr;
}

// ---- script arguments ------------------------------------------------------------------------
struct BOOKSLOT {
  // 0-based here, 1-based in scripts.
  int32_t  slot;
  uint32_t list;
};

// Turns a script's slot number and book word into list coordinates: (3, "ability") becomes slot 2
// of list 1. Bad input raises a script error, and the callers index s_slots directly afterwards
// because they count on that error not returning.
BOOKSLOT SlotArgs(lua_State* L, const char* function) {
  static const char* const s_types[SPELLBOOK_LISTS] = {"spell", "ability", "pet"};
  // The types are tested strictly: Lua would convert the string "3" to a number and a number to a
  // string, and both are refused here.
  if (lua_type(L, 1) != LUA_TNUMBER || lua_type(L, 2) != LUA_TSTRING)
    FrameScript_Error("Invalid spell slot in %s", function);
  int32_t slot = ScriptArgInt(L, 1);
  if (slot < 1 || slot > MAXIMUM_LEARNED_SPELLS)
    FrameScript_Error("Invalid spell slot in %s", function);
  const char* type = lua_tostring(L, 2);
  for (uint32_t list = 0; list < SPELLBOOK_LISTS; ++list)
    if (!YStrCmpI(type, s_types[list], (size_t)-1))
      return {slot - 1, list};
  FrameScript_Error("Invalid spell slot in %s", function);
}

// A form index 1..count as 0-based; -1 when out of range; missing, not a number or 0 raises usage.
int32_t FormArg(lua_State* L, const char* usage) {
  // The two kinds of bad index differ: a missing or zero argument is a usage error, while 9 with
  // four forms known gives -1 and lets the caller answer with empty results.
  if (lua_type(L, 1) != LUA_TNUMBER || ScriptArgInt(L, 1) == 0)
    FrameScript_Error("%s", usage);
  int32_t index = ScriptArgInt(L, 1);
  return index >= 1 && (size_t)index <= s_shapeshiftForms.size() ? index - 1 : -1;
}

// ---- script functions ------------------------------------------------------------------------
int Script_GetSpellTexture(lua_State* L) {
  BOOKSLOT    a       = SlotArgs(L, "GetSpellTexture");
  const char* texture = CGSpellBookFrame::GetSpellTexture(s_slots[a.list][a.slot]);
  if (texture)
    lua_pushstring(L, texture);
  else
    lua_pushnil(L);
  return 1;
}

int Script_GetSpellName(lua_State* L) {
  BOOKSLOT        a   = SlotArgs(L, "GetSpellName");
  const SpellRec* rec = Record(s_slots[a.list][a.slot]);
  // Both results are pushed as nil for an empty slot, so scripts receive two values either way.
  if (!rec) {
    lua_pushnil(L);
    lua_pushnil(L);
    return 2;
  }
  lua_pushstring(L, rec->m_Name.Get() ? rec->m_Name.Get() : "");
  lua_pushstring(L, rec->m_NameSubtext.Get() ? rec->m_NameSubtext.Get() : "");
  return 2;
}

int Script_GetSpellCooldown(lua_State* L) {
  BOOKSLOT a = SlotArgs(L, "GetSpellCooldown");
  // The last argument tells the helper whether the slot belongs to the pet list; its return value
  // is passed on as the number of script results.
  return SpellButtonPushCooldown(L, s_slots[a.list][a.slot], a.list == SPELLBOOK_PET ? 1 : 0);
}

int Script_PickupSpell(lua_State* L) {
  BOOKSLOT a = SlotArgs(L, "PickupSpell");
  CGSpellBookFrame::PickupSlot(a.slot, a.list);
  return 0;
}

int Script_CastSpell(lua_State* L) {
  BOOKSLOT a = SlotArgs(L, "CastSpell");
  CGSpellBookFrame::CastSlot(a.slot, a.list);
  return 0;
}

int Script_IsCurrentCast(lua_State* L) {
  BOOKSLOT a = SlotArgs(L, "IsCurrentCast");
  ScriptPushBool(L, CGSpellBookFrame::IsCurrentSlot(a.slot, a.list));
  return 1;
}

// Raises the event without changing the book, which makes listening scripts read it again.
int Script_UpdateSpells(lua_State*) {
  Signal(EVENT_SPELLS_CHANGED);
  return 0;
}

int Script_PlayerHasSpells(lua_State* L) {
  ScriptPushBool(L, s_playerSpellCount > 0);
  return 1;
}

// Returns 1 and the name for the pet's tab, or two nils. The name comes from the player's class
// record, with "PET" in its place while there is no player.
int Script_HasPetSpells(lua_State* L) {
  if (!s_hasPetSpells) {
    lua_pushnil(L);
    lua_pushnil(L);
    return 2;
  }
  lua_pushnumber(L, 1);
  if (!HasPlayer()) {
    lua_pushstring(L, "PET");
    return 2;
  }
  // The class is the second byte of the word: 0x00000301 shifted right by 8 and masked gives 3.
  const ChrClassesRec* rec = g_chrClassesDB.GetRecord((int32_t)((PlayerWord(UW_BYTES_0) >> 8) & 0xFF));
  if (rec && rec->m_PetNameToken)
    lua_pushstring(L, rec->m_PetNameToken);
  else
    lua_pushnil(L);
  return 2;
}

int Script_IsSpellPassive(lua_State* L) {
  BOOKSLOT        a   = SlotArgs(L, "IsSpellPassive");
  const SpellRec* rec = Record(s_slots[a.list][a.slot]);
  ScriptPushBool(L, rec && (rec->m_Attributes & SPELLBOOK_ATTR_PASSIVE));
  return 1;
}

int Script_GetNumShapeshiftForms(lua_State* L) {
  lua_pushnumber(L, (double)s_shapeshiftForms.size());
  return 1;
}

// Returns texture, name and whether the form is the current one; three nils for an index out of
// range or a missing record.
int Script_GetShapeshiftFormInfo(lua_State* L) {
  int32_t         index = FormArg(L, "Usage: GetShapeshiftFormInfo(index)");
  const SpellRec* rec   = index >= 0 ? Record(s_shapeshiftForms[index]) : nullptr;
  if (!rec) {
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnil(L);
    return 3;
  }
  const char* texture = IconTexture(rec->m_SpellIconID);
  if (texture)
    lua_pushstring(L, texture);
  else
    lua_pushnil(L);
  lua_pushstring(L, rec->m_Name.Get() ? rec->m_Name.Get() : "");
  int32_t form = FormOfSpell(rec);
  // The test against 0 keeps a spell without a shapeshift effect from matching a player whose form
  // is 0.
  ScriptPushBool(L, form != 0 && (uint32_t)form == SpellButtonPlayerForm(SpellButtonPlayerFields()));
  return 3;
}

int Script_CastShapeshiftForm(lua_State* L) {
  int32_t         index = FormArg(L, "Usage: CastShapeshiftForm(index)");
  const SpellRec* rec   = index >= 0 ? Record(s_shapeshiftForms[index]) : nullptr;
  if (!rec)
    return 0;
  int32_t form = FormOfSpell(rec);
  // When the player is already in this form, its record decides: with flag bit 1 set the call ends
  // silently, without it the spell is cast again.
  if (form != 0 && (uint32_t)form == SpellButtonPlayerForm(SpellButtonPlayerFields())) {
    const SpellShapeshiftFormRec* formRec = g_spellShapeshiftFormDB.GetRecord(form);
    if (formRec && (formRec->m_Flags & 1))
      return 0;
  }
  H().CastSpell(rec->m_ID);
  SoundInterfacePlayUISound((rec->m_Attributes & SPELLBOOK_ATTR_ABILITY) ? "GAMEABILITYACTIVATE" : "GAMESPELLACTIVATE");
  return 0;
}

int Script_GetShapeshiftFormCooldown(lua_State* L) {
  int32_t index = FormArg(L, "Usage: GetShapeshiftFormCooldown(index)");
  // An index out of range answers 0, 0, 1, so the script still receives three numbers.
  if (index < 0) {
    lua_pushnumber(L, 0);
    lua_pushnumber(L, 0);
    lua_pushnumber(L, 1);
    return 3;
  }
  return SpellButtonPushCooldown(L, s_shapeshiftForms[index], 0);
}

// Builds the script name and the function name from one word, so the two cannot drift apart.
#define ROW(name) {#name, Script_##name}
const SCRIPTFUNCTIONROW s_functions[] = {
    ROW(GetSpellTexture),       ROW(GetSpellName),          ROW(GetSpellCooldown),
    ROW(PickupSpell),           ROW(CastSpell),             ROW(IsCurrentCast),
    ROW(UpdateSpells),          ROW(PlayerHasSpells),       ROW(HasPetSpells),
    ROW(IsSpellPassive),        ROW(GetNumShapeshiftForms), ROW(GetShapeshiftFormInfo),
    ROW(CastShapeshiftForm),    ROW(GetShapeshiftFormCooldown),
};
#undef ROW
// A new script function needs its row and a higher SPELLBOOK_FUNCTIONS, otherwise the build stops
// here.
static_assert(sizeof s_functions / sizeof s_functions[0] == SPELLBOOK_FUNCTIONS, "one row per function");

// Declared ahead because ReplaceSpell uses both directly; its inner steps are therefore not
// reported as AddSpell and RemoveSpell calls.
void Learn(int32_t spell, int32_t slotHint, int32_t announce);
void Forget(int32_t spell);

// SetSlot, PickupSlot and CastSlot treat a slot outside the list as a fatal error, where GetSlot
// and IsCurrentSlot simply answer 0 or false.
void CheckSlot(int32_t slot) {
  if (slot < 0)
    YErrFatal("slot >= 0");
  if (slot >= MAXIMUM_LEARNED_SPELLS)
    YErrFatal("slot < MAXIMUM_LEARNED_SPELLS");
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------
void CGSpellBookFrame::Initialize() {
  // The databases must be loaded by now. Identifiers index the table directly, so a highest
  // identifier of 100 needs 101 bits.
  s_numBits = g_spellDB.GetMaxID() > 0 ? (uint32_t)g_spellDB.GetMaxID() + 1 : 0;
  // The extra word takes the remainder: 101 / 32 + 1 = 4 words. Even with no bits there is one
  // word.
  s_knownBits.assign(s_numBits / 32 + 1, 0);
  s_languageSpells.assign(g_languagesDB.GetMaxID() > 0 ? (size_t)g_languagesDB.GetMaxID() + 1 : 0, 0);
  Reset();
}

// Frees the two tables sized by Initialize. The slot lists keep their contents until the next
// Reset.
void CGSpellBookFrame::Shutdown() {
  s_knownBits.clear();
  s_knownBits.shrink_to_fit();
  s_numBits = 0;
  s_languageSpells.clear();
  s_languageSpells.shrink_to_fit();
}

void CGSpellBookFrame::RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void CGSpellBookFrame::UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

// Clears by filling the sized tables, not by shrinking them, so learning can start again without
// another Initialize. No event is raised.
void CGSpellBookFrame::Reset() {
  GameUITapCall("CGSpellBookFrame::Reset");
  std::fill(s_knownBits.begin(), s_knownBits.end(), 0u);
  for (auto& list : s_slots)
    std::fill(std::begin(list), std::end(list), 0);
  s_duelSpell  = 0;
  s_stuckSpell = 0;
  std::fill(s_languageSpells.begin(), s_languageSpells.end(), 0);
  s_effect33Spells.clear();
  s_shapeshiftForms.clear();
  s_playerSpellCount = 0;
  s_currentList      = 0;
  s_hasPetSpells     = false;
  s_currentSlot      = -1;
}

// ---- learning --------------------------------------------------------------------------------
void CGSpellBookFrame::AddSpell(int32_t spell, int32_t slotHint, int32_t announce) {
  GameUITapCall("CGSpellBookFrame::AddSpell(%d, %d, %d)", spell, slotHint, announce);
  Learn(spell, slotHint, announce);
}

namespace {
// Runs in stages, and each early return leaves the earlier stages in force: known bit, special
// spells, shapeshift forms, announcement, then the slot. A spell can thus be known and announced
// without appearing in the book.
void Learn(int32_t spell, int32_t slotHint, int32_t announce) {
  if (spell < 0 || spell > g_spellDB.GetMaxID())
    return;
  const SpellRec* rec = Record(spell);
  if (!rec)
    return;
  // Set before the exits below, so IsSpellKnown is true for hidden spells and recipes too.
  SetBit((uint32_t)spell, true);

  // The first effect alone is examined here, while the shapeshift search below goes through all
  // three.
  switch (rec->m_Effect[0]) {
  case SPELLEFFECT_DUEL:
    s_duelSpell = spell;
    break;
  case SPELLEFFECT_STUCK:
    s_stuckSpell = spell;
    break;
  case SPELLEFFECT_LANGUAGE: {
    int32_t language = rec->m_EffectMiscValue[0];
    if (language < 0 || (size_t)language >= s_languageSpells.size()) {
      // A language outside the table is logged and skipped; the break leaves the switch only, so
      // the spell can still get its slot.
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "SPELLBOOKBADLANGUAGE|%d|%d", spell, language);
      break;
    }
    s_languageSpells[(size_t)language] = spell;
    CGChatFrame::SignalLanguageListChanged();
    break;
  }
  case SPELLEFFECT_EFFECT_33:
    s_effect33Spells.push_back(spell);
    break;
  default:
    break;
  }

  for (uint32_t e = 0; e < 3; ++e) {
    if (rec->m_EffectAura[e] != SPELLAURA_SHAPESHIFT)
      continue;
    // Learning a form again adds no second entry and raises no event.
    if (std::find(s_shapeshiftForms.begin(), s_shapeshiftForms.end(), spell) == s_shapeshiftForms.end()) {
      s_shapeshiftForms.push_back(spell);
      std::stable_sort(s_shapeshiftForms.begin(), s_shapeshiftForms.end(), FormLess);
      Signal(EVENT_UPDATE_SHAPESHIFT_FORMS);
    }
    break;
  }

  const char* name = rec->m_Name.Get() ? rec->m_Name.Get() : "";
  // Hidden spells get neither a message nor a slot.
  if (rec->m_Attributes & SPELLBOOK_ATTR_HIDDEN)
    return;
  // Recipes are announced but take no slot.
  if (rec->m_Attributes & SPELLBOOK_ATTR_RECIPE) {
    if (announce)
      CGGameUI::DisplayError(GERR_LEARN_RECIPE_S, name);
    return;
  }
  const bool ability = (rec->m_Attributes & SPELLBOOK_ATTR_ABILITY) != 0;
  if (announce)
    CGGameUI::DisplayError(ability ? GERR_LEARN_ABILITY_S : GERR_LEARN_SPELL_S, name);
  // Records with a positive m_Column3 stop here as well, after their announcement.
  if (rec->m_Column3 > 0)
    return;

  const uint32_t list = ability ? SPELLBOOK_ABILITY : SPELLBOOK_SPELL;
  int32_t        slot = -1;
  bool           hinted = false;
  // A hint outside 1..1024 either way counts as none.
  const int64_t magnitude = slotHint < 0 ? -(int64_t)slotHint : slotHint;
  // The sign of the hint is ignored because the list comes from the spell itself: 5 and -5 both
  // ask for slot 4. An occupied slot falls through to the search. The 64-bit magnitude lets the
  // lowest 32-bit value be negated without overflow.
  if (magnitude >= 1 && magnitude <= MAXIMUM_LEARNED_SPELLS && !s_slots[list][magnitude - 1]) {
    slot   = magnitude - 1;
    hinted = true;
  } else {
    // Slot 0 of the ability list is left free for the melee attack, so other abilities search from
    // slot 1.
    int32_t first = list == SPELLBOOK_ABILITY && rec->m_Effect[0] != SPELLEFFECT_MELEE_ATTACK ? 1 : 0;
    for (int32_t s = first; s < MAXIMUM_LEARNED_SPELLS && slot < 0; ++s)
      if (!s_slots[list][s])
        slot = s;
  }
  // With the list full the spell stays known but has no slot, and neither the event nor the
  // message follows.
  if (slot < 0)
    return;
  s_slots[list][slot] = spell;
  if (list == SPELLBOOK_SPELL)
    ++s_playerSpellCount;
  // Spells learned without announcement raise no event, so the caller can add many and then call
  // SignalSpellsChanged once.
  if (announce)
    Signal(EVENT_SPELLS_CHANGED);
  // A slot taken from the hint is one the caller already knows, so only a slot picked by the
  // search is sent.
  if (!hinted)
    SendSlot(spell, slot, list);
}
}  // namespace

void CGSpellBookFrame::RemoveSpell(int32_t spell) {
  GameUITapCall("CGSpellBookFrame::RemoveSpell(%d)", spell);
  Forget(spell);
}

namespace {
// Empties the slot without moving the others up, so the remaining spells keep their positions.
void Forget(int32_t spell) {
  if (spell < 0)
    return;
  SetBit((uint32_t)spell, false);
  int32_t  slot = -1;
  uint32_t list = 0;
  // 0 marks an empty entry and must not be searched for: it would match a free slot and lower the
  // count for nothing.
  bool     emptied = spell != 0 && FindBookSlot(spell, &slot, &list);
  if (emptied) {
    s_slots[list][slot] = 0;
    if (list == SPELLBOOK_SPELL)
      --s_playerSpellCount;
  }
  if (spell != 0) {
    for (int32_t& entry : s_languageSpells)
      if (entry == spell)
        entry = 0;
    // Takes out every copy of the spell, in case it was learned more than once.
    s_effect33Spells.erase(std::remove(s_effect33Spells.begin(), s_effect33Spells.end(), spell), s_effect33Spells.end());
  }
  // Raised only when a slot of the book changed, not for a spell that was merely known.
  if (emptied)
    Signal(EVENT_SPELLS_CHANGED);
}
}  // namespace

// The order matters: the old slot is looked up before Forget empties it, and Forget must empty it
// before Learn can take it. An old spell in ability slot 4 gives the hint -5, which leads the new
// one back to slot 4 of its own list.
void CGSpellBookFrame::ReplaceSpell(int32_t oldSpell, int32_t newSpell) {
  GameUITapCall("CGSpellBookFrame::ReplaceSpell(%d, %d)", oldSpell, newSpell);
  int32_t  slot = -1;
  uint32_t list = 0;
  bool     had  = oldSpell > 0 && FindBookSlot(oldSpell, &slot, &list);
  Forget(oldSpell);
  Learn(newSpell, had ? SlotCode(slot, list) : 0, 1);
  // Learn sends nothing for a hinted slot, so the result is sent here. It reads the slot again
  // instead of using newSpell: if the new spell went to another list or got no slot, 0 is sent for
  // the emptied place.
  if (had)
    SendSlot(s_slots[list][slot], slot, list);
}

// Raises no event; scripts learn of it when the caller signals.
void CGSpellBookFrame::ClearPetSpells() {
  GameUITapCall("CGSpellBookFrame::ClearPetSpells");
  std::fill(std::begin(s_slots[SPELLBOOK_PET]), std::end(s_slots[SPELLBOOK_PET]), 0);
  s_hasPetSpells = false;
}

// Puts the spell in the first free pet slot. Nothing is sent or signalled, and the same spell
// added twice takes two slots.
void CGSpellBookFrame::AddPetSpell(int32_t spell) {
  GameUITapCall("CGSpellBookFrame::AddPetSpell(%d)", spell);
  // The pet's action value keeps 16 bits of the identifier.
  if (spell < 0 || spell > 0xFFFF)
    return;
  const SpellRec* rec = Record(spell);
  if (!rec || (rec->m_Attributes & SPELLBOOK_ATTR_HIDDEN))
    return;
  // Set before the search, so it holds even when the pet list has no free slot left.
  s_hasPetSpells = true;
  for (int32_t& slot : s_slots[SPELLBOOK_PET])
    if (slot < 1) {
      slot = spell;
      return;
    }
}

// Writes the slot as told: 0 empties it, and neither the known bits nor the spell count are
// adjusted. Changes to the pet list stay local, with the event but no message.
void CGSpellBookFrame::SetSlot(int32_t slot, int32_t spell, uint32_t list) {
  CheckSlot(slot);
  if (list >= SPELLBOOK_LISTS)
    return;
  s_slots[list][slot] = spell;
  if (list != SPELLBOOK_PET)
    SendSlot(spell, slot, list);
  Signal(EVENT_SPELLS_CHANGED);
}

// ---- signals ---------------------------------------------------------------------------------
void CGSpellBookFrame::SignalSpellsChanged() {
  GameUITapCall("CGSpellBookFrame::SignalSpellsChanged");
  Signal(EVENT_SPELLS_CHANGED);
}
void CGSpellBookFrame::SignalCooldownUpdate() {
  GameUITapCall("CGSpellBookFrame::SignalCooldownUpdate");
  Signal(EVENT_SPELL_UPDATE_COOLDOWN);
}

// Finds the slot to show as current. A spell being cast goes before one waiting for a target, and
// at each index the lists are searched in the order spells, abilities, pet.
void CGSpellBookFrame::UpdateCurrentSpell() {
  GameUITapCall("CGSpellBookFrame::UpdateCurrentSpell");
  int32_t spell = H().CastingSpell();
  if (spell <= 0)
    spell = H().TargetingSpell();
  if (spell <= 0) {
    s_currentSlot = -1;
  } else {
    bool found = false;
    for (int32_t s = 0; s < MAXIMUM_LEARNED_SPELLS && !found; ++s)
      for (uint32_t l = 0; l < SPELLBOOK_LISTS && !found; ++l)
        if (s_slots[l][s] == spell) {
          s_currentSlot = s;
          s_currentList = l;
          found         = true;
        }
  }
  Signal(EVENT_CURRENT_SPELL_CAST_CHANGED);
}

// ---- drag, drop and cast ---------------------------------------------------------------------
void CGSpellBookFrame::PickupSlot(int32_t slot, uint32_t list) {
  // One click does one of three things: takes the slot's spell onto the cursor, puts the same
  // spell back, or exchanges the carried spell with the slot's.
  CheckSlot(slot);
  if (list >= SPELLBOOK_LISTS)
    return;
  const int32_t spell       = s_slots[list][slot];
  const int32_t cursorState = CGGameUI::GetCursorState();
  // The cursor has to be read before ClearCursor below; 0 means that it carries no spell.
  const int32_t dropped     = cursorState == CURSOR_SPELL || cursorState == CURSOR_PET_SPELL ? CGGameUI::GetCursorSpell() : 0;
  const bool    petSpell    = cursorState == CURSOR_PET_SPELL;
  CGGameUI::ClearCursor();

  // Dropping a spell on a slot that already holds it just plays the sound, with no messages or
  // events.
  if (dropped && spell == dropped) {
    SoundInterfacePlayUISound(s_dropSounds[list]);
    return;
  }
  if (!dropped) {
    if (spell) {
      CGGameUI::PickupSpell((uint32_t)spell, list == SPELLBOOK_PET);
      SoundInterfacePlayUISound(s_pickupSounds[list]);
    }
    return;
  }
  const SpellRec* rec     = Record(dropped);
  const bool      ability = rec && (rec->m_Attributes & SPELLBOOK_ATTR_ABILITY);
  bool            accepted;
  // A pet spell fits the pet list alone, and a player's spell fits only the list its ability
  // attribute names. After a refusal the cursor is already empty and the book unchanged.
  if (petSpell)
    accepted = list == SPELLBOOK_PET;
  else
    accepted = list == (ability ? SPELLBOOK_ABILITY : SPELLBOOK_SPELL);
  if (!accepted)
    return;
  // The carried spell must still have a slot in this list, since the exchange needs a place for
  // the other spell.
  int32_t own = FindInList(dropped, list);
  if (own < 0)
    return;
  // With 133 in slot 2 dropped on slot 5 holding 116, slot 2 receives 116 and then slot 5 receives
  // 133. An empty slot 5 leaves slot 2 empty. Each call sends its own message, except for the pet
  // list.
  SetSlot(own, spell, list);
  SetSlot(slot, dropped, list);
  SoundInterfacePlayUISound(s_dropSounds[list]);
}

void CGSpellBookFrame::CastSlot(int32_t slot, uint32_t list) {
  CheckSlot(slot);
  if (list >= SPELLBOOK_LISTS)
    return;
  const int32_t cursorState = CGGameUI::GetCursorState();
  // With a spell on the cursor, the click is a drop and not a cast.
  if (cursorState == CURSOR_SPELL || cursorState == CURSOR_PET_SPELL) {
    PickupSlot(slot, list);
    return;
  }
  // Without control of the character nothing happens, and the cursor keeps what it carries.
  if (!CGGameUI::GetPlayerControl())
    return;
  const int32_t spell = s_slots[list][slot];
  CGGameUI::ClearCursor();
  if (!spell)
    return;
  // The order decides what a second click means: an active toggle is switched off and a spell
  // waiting for its target is called off; otherwise the spell goes to the pet or is cast. The
  // list's sound follows in each case.
  if (IsSpellToggleActive(spell)) {
    H().CancelAura(spell);
  } else if (spell == H().TargetingSpell()) {
    H().CancelTargeting();
  } else if (list == SPELLBOOK_PET) {
    CDataStore msg;
    // Spell 133 is packed as 0x01000085. The mask loses nothing of a spell stored by AddPetSpell,
    // which refuses identifiers above 0xFFFF.
    msg.Put(CMSG_PET_ACTION).Put(CGPetInfo::GetPetGUID()).Put(((uint32_t)spell & 0xFFFF) | 0x01000000u)
        .Put(CGGameUI::GetTargetGUID());
    msg.Finalize();
    GameUIHooks().Send(&msg);
  } else {
    H().CastSpell(spell);
  }
  SoundInterfacePlayUISound(s_castSounds[list]);
}

// True when the spell has an active icon and one of the player's first 40 auras is this spell with
// its lowest flag bit set.
bool CGSpellBookFrame::IsSpellToggleActive(int32_t spell) {
  const SpellRec* rec = Record(spell);
  if (!rec || !rec->m_ActiveIconID)
    return false;
  const uint32_t* fields = SpellButtonPlayerFields();
  if (!fields)
    return false;
  for (uint32_t aura = 0; aura < TOGGLE_AURAS; ++aura) {
    if (fields[UW_AURA + aura] != (uint32_t)spell)
      continue;
    // Aura 10 has its spell in word 60 and its flags in word 106 + 1 = 107, shifted right by 4 * 2
    // = 8. If the bit is clear the search goes on, since a later aura may hold the same spell.
    uint32_t flags = fields[UW_AURAFLAGS + aura / 8] >> (4 * (aura % 8));
    if (flags & 1)
      return true;
  }
  return false;
}

// GetSlot answers 0 for a slot or list out of range, which has no record, so the result is false
// and not an error.
bool CGSpellBookFrame::IsToggleAuraActive(int32_t slot, uint32_t list) {
  return IsSpellToggleActive(GetSlot(slot, list));
}

// A spell counts as current while the trade skill or craft window it opens is showing, or while
// the player is in its form. Casting is not considered here; IsCurrentSlot adds that.
bool CGSpellBookFrame::IsSpellCurrent(int32_t spell) {
  const SpellRec* rec = Record(spell);
  if (!rec || !HasPlayer())
    return false;
  if (rec->m_Effect[0] == SPELLEFFECT_TRADE_SKILL) {
    int32_t misc = rec->m_EffectMiscValue[0];
    // A misc value of 0 means the window is recognised by the spell's skill line; any other value
    // is compared with the open craft. A line of 0 is no match, even if no window is open.
    if (misc == 0) {
      int32_t line = H().SpellSkillLine(spell);
      if (line && line == CGTradeSkillFrame::GetOpenSkillLine())
        return true;
    } else if (misc == CGCraftInfo::GetOpenCraft()) {
      return true;
    }
  }
  int32_t form = FormOfSpell(rec);
  return form != 0 && (uint32_t)form == SpellButtonPlayerForm(SpellButtonPlayerFields());
}

bool CGSpellBookFrame::IsCurrentSlot(int32_t slot, uint32_t list) {
  if (slot < 0 || slot >= MAXIMUM_LEARNED_SPELLS || list >= SPELLBOOK_LISTS)
    return false;
  // The slot found by UpdateCurrentSpell is compared by position, so a second slot with the same
  // spell is not current through this test.
  if (slot == s_currentSlot && list == s_currentList)
    return true;
  return IsSpellCurrent(s_slots[list][slot]);
}

// ---- reads -----------------------------------------------------------------------------------
int32_t CGSpellBookFrame::GetSlot(int32_t slot, uint32_t list) {
  return slot >= 0 && slot < MAXIMUM_LEARNED_SPELLS && list < SPELLBOOK_LISTS ? s_slots[list][slot] : 0;
}
bool CGSpellBookFrame::IsSpellKnown(int32_t spell) {
  // The range test comes first, so a negative or too large identifier answers false without
  // touching the table. Spell 37 reads bit 5 of word 1.
  return spell >= 0 && (uint32_t)spell < s_numBits && (s_knownBits[(uint32_t)spell / 32] >> (spell % 32) & 1);
}
int32_t CGSpellBookFrame::GetLanguageSpell(uint32_t language) {
  return language < s_languageSpells.size() ? s_languageSpells[language] : 0;
}
int32_t  CGSpellBookFrame::GetDuelSpell() { return s_duelSpell; }
int32_t  CGSpellBookFrame::GetStuckSpell() { return s_stuckSpell; }
uint32_t CGSpellBookFrame::GetNumEffect33Spells() { return (uint32_t)s_effect33Spells.size(); }
int32_t  CGSpellBookFrame::GetEffect33Spell(uint32_t index) {
  return index < s_effect33Spells.size() ? s_effect33Spells[index] : 0;
}
uint32_t CGSpellBookFrame::GetNumShapeshiftForms() { return (uint32_t)s_shapeshiftForms.size(); }
int32_t  CGSpellBookFrame::GetShapeshiftFormSpell(uint32_t index) {
  return index < s_shapeshiftForms.size() ? s_shapeshiftForms[index] : 0;
}
// -1 for none; test this before using GetCurrentList, which is 0 after a Reset and looks like the
// spell list.
int32_t  CGSpellBookFrame::GetCurrentSlot() { return s_currentSlot; }
uint32_t CGSpellBookFrame::GetCurrentList() { return s_currentList; }

// The melee attack shows the texture the action bar supplies instead of its record's icon. Null
// means no record or no icon, which scripts receive as nil.
const char* CGSpellBookFrame::GetSpellTexture(int32_t spell) {
  const SpellRec* rec = Record(spell);
  if (!rec)
    return nullptr;
  if (rec->m_Effect[0] == SPELLEFFECT_MELEE_ATTACK)
    return CGActionBarFrame::GetAttackTexture();
  return IconTexture(rec->m_SpellIconID);
}

// The chat's languages are the ones the book learned.
int32_t CGChatFrame::GetLanguageSpell(uint32_t language) { return CGSpellBookFrame::GetLanguageSpell(language); }
