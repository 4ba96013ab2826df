/*
 * Turns the player's unit fields into a packed array, s_buffs: used entries come first, and the
 * first one with auraSlot -1 ends the list. OnEnterWorld sets a field watch whose handler calls
 * Update, which drops ended auras, appends new ones and then signals the scripts. Expiry times are
 * kept apart in s_expiry by aura slot, so SetExpiry may come before or after the Update that lists
 * the aura. Scripts get an entry index from GetPlayerBuff and pass it to the other three
 * functions. Initialize has to run before the first Update.
 */
#include "Ui/CGBuffFrame.h"

#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Os/Time.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScriptArgs.h"
#include "Ui/SpellButtonHooks.h"
#include "YErr.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <algorithm>
#include <iterator>
#include <cstring>

namespace {

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t EVENT_PLAYER_AURAS_CHANGED = 188;
constexpr uint32_t TYPEID_UNIT                = 3;
// Word indices into the unit block: 56 spell words at 50..105, then 7 flag words at 106..112. In
// bytes that is offset 200 and 63 * 4 = 252 long, so BUFF_FIELD_OFFSET and BUFF_FIELD_BYTES must
// change along with these.
constexpr uint32_t UW_AURA                    = 50;
constexpr uint32_t UW_AURAFLAGS               = 106;
constexpr uint32_t AURAFLAG_CANCELABLE        = 0x1;
constexpr uint32_t AURAFLAG_SHOWN             = 0xE;
constexpr uint32_t SPELL_ATTR_HIDDEN          = 0x80;
constexpr uint32_t SPELL_ATTREX_HIDDEN        = 0x10000000;
constexpr size_t   FILTER_WORD_CHARS          = 32;

constexpr BUFFENTRY EMPTY_ENTRY = {-1, 0, 0, 0};

// ---- state -----------------------------------------------------------------------------------
BUFFENTRY s_buffs[BUFF_ENTRIES];
// Indexed by aura slot, not by list entry: absolute tick counts in milliseconds.
uint32_t  s_expiry[BUFF_ENTRIES];
uint64_t  s_watched;   // the player whose aura fields are watched, 0 when none

// Eight slots share a word, four bits each: slot 10 is in word 106 + 1, shifted down by 2 * 4 = 8.
uint32_t AuraFlags(const uint32_t* fields, uint32_t slot) {
  return fields[UW_AURAFLAGS + slot / 8] >> (slot % 8 * 4) & 0xF;
}

// A spell without a record counts as shown.
bool SpellIsShown(uint32_t spell) {
  const SpellRec* rec = g_spellDB.GetRecord((int32_t)spell);
  return !rec || (!(rec->m_Attributes & SPELL_ATTR_HIDDEN) && !(rec->m_AttributesEx & SPELL_ATTREX_HIDDEN));
}

// 0 needs a duration row with a value of 0 or more; a missing spell, a missing duration or a
// negative one gives 1.
uint32_t UntilCancelled(uint32_t spell) {
  const SpellRec*         rec      = g_spellDB.GetRecord((int32_t)spell);
  const SpellDurationRec* duration = rec ? g_spellDurationDB.GetRecord(rec->m_DurationIndex) : nullptr;
  return duration && duration->m_Duration >= 0 ? 0 : 1;
}

// The first shown aura slot holding spell, -1 when none.
int32_t FindShownSlot(const uint32_t* fields, uint32_t spell) {
  for (uint32_t slot = 0; slot < BUFF_ENTRIES; ++slot)
    if (fields[UW_AURA + slot] == spell && (AuraFlags(fields, slot) & AURAFLAG_SHOWN))
      return (int32_t)slot;
  return -1;
}

bool ListHolds(uint32_t spell) {
  for (const BUFFENTRY& e : s_buffs) {
    // The list has no gaps, so the first empty entry ends the search.
    if (e.auraSlot < 0)
      return false;
    if (e.spellId == spell)
      return true;
  }
  return false;
}

void SetEntry(BUFFENTRY* e, const uint32_t* fields, uint32_t slot) {
  e->auraSlot       = (int32_t)slot;
  e->spellId        = fields[UW_AURA + slot];
  e->auraFlags      = AuraFlags(fields, slot);
  e->untilCancelled = UntilCancelled(e->spellId);
}

// Keeps the entries whose spell still shows (refreshed from its slot), closing the gaps.
void RefreshEntries(const uint32_t* fields) {
  // After a removal i stays put, because the next entry has moved into its place: with A, B, C and
  // B gone, C lands at 1 and is checked there.
  uint32_t i = 0;
  while (i < BUFF_ENTRIES && s_buffs[i].auraSlot >= 0) {
    int32_t slot = FindShownSlot(fields, s_buffs[i].spellId);
    if (slot >= 0) {
      SetEntry(&s_buffs[i], fields, (uint32_t)slot);
      ++i;
      continue;
    }
    std::copy(s_buffs + i + 1, s_buffs + BUFF_ENTRIES, s_buffs + i);
    // The shift leaves the last entry as it was, so it is emptied to keep a full list from holding
    // it twice.
    s_buffs[BUFF_ENTRIES - 1] = EMPTY_ENTRY;
  }
}

void AppendNewAuras(const uint32_t* fields) {
  for (uint32_t slot = 0; slot < BUFF_ENTRIES; ++slot) {
    uint32_t spell = fields[UW_AURA + slot];
    // ListHolds keeps one entry per spell: a spell in two shown slots is listed once, for the
    // lower slot.
    if (!spell || !(AuraFlags(fields, slot) & AURAFLAG_SHOWN) || !SpellIsShown(spell) || ListHolds(spell))
      continue;
    BUFFENTRY* free = std::find_if(std::begin(s_buffs), std::end(s_buffs), [](const BUFFENTRY& e) { return e.auraSlot < 0; });
    if (free == std::end(s_buffs))
      return;
    SetEntry(free, fields, slot);
  }
}

const uint32_t* PlayerFields() {
  CGObject_C* player = SpellButtonHooks().Player();
  return player ? SpellButtonHooks().PlayerUnitFields(player) : nullptr;
}

// The arguments are ignored: whatever field changed, the whole list is brought up to date.
int OnAuraFieldsChanged(uint32_t, uint32_t, uint64_t, const void*, uintptr_t) {
  CGBuffFrame::Update();
  return 1;
}

// Adding and removing the watch both use this, so they name the same offset.
uint32_t AuraFieldOffset() { return (uint32_t)GameUIHooks().FieldBase(TYPEID_UNIT) + BUFF_FIELD_OFFSET; }

bool InRange(int32_t index) { return index >= 0 && (uint32_t)index < BUFF_ENTRIES; }

// The filter's classes and cancel words.
struct BUFFFILTER {
  bool helpful, harmful, passive, cancelable, notCancelable;
};

BUFFFILTER ParseFilter(const char* filter) {
  if (!filter)
    return {true, true, true, false, false};
  // Classes start out false, so a filter with no class word, such as "CANCELABLE" alone, passes
  // nothing. Unknown words are ignored.
  BUFFFILTER f = {};
  char       word[FILTER_WORD_CHARS];
  while (*filter) {
    if (!YStrTokenize(&filter, word, sizeof word, " |", nullptr))
      continue;
    if (!YStrCmpI(word, "HELPFUL", SIZE_MAX))
      f.helpful = true;
    else if (!YStrCmpI(word, "HARMFUL", SIZE_MAX))
      f.harmful = true;
    else if (!YStrCmpI(word, "PASSIVE", SIZE_MAX))
      f.passive = true;
    else if (!YStrCmpI(word, "CANCELABLE", SIZE_MAX))
      f.cancelable = true;
    else if (!YStrCmpI(word, "NOT_CANCELABLE", SIZE_MAX))
      f.notCancelable = true;
  }
  return f;
}

// Slots 0..31 are helpful, 32..39 harmful and 40..55 passive. The entry must be in use: slot -1
// would become a huge unsigned number and count as passive. Asking for both cancel words passes
// nothing.
bool Passes(const BUFFFILTER& f, const BUFFENTRY& e) {
  uint32_t slot  = (uint32_t)e.auraSlot;
  bool     klass = slot < BUFF_HARMFUL_FIRST ? f.helpful : slot < BUFF_PASSIVE_FIRST ? f.harmful : f.passive;
  if (!klass)
    return false;
  bool cancelable = e.auraFlags & AURAFLAG_CANCELABLE;
  return !(f.cancelable && !cancelable) && !(f.notCancelable && cancelable);
}

// ---- script functions ------------------------------------------------------------------------
int32_t IndexArg(lua_State* L, const char* usage) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("%s", usage);
  return ScriptArgInt(L, 1);
}

int Script_GetPlayerBuff(lua_State* L) {
  int32_t     index  = IndexArg(L, "Usage: GetPlayerBuff(index [, \"filter\"])");
  const char* filter = lua_isstring(L, 2) ? lua_tostring(L, 2) : nullptr;
  // Tested here because FindBuff takes an unsigned index. The index counts from 0 among passing
  // entries: with slots 3, 33, 5 listed, "HARMFUL" and 0 give entry 1.
  int32_t     buff   = index >= 0 ? CGBuffFrame::FindBuff((uint32_t)index, filter) : -1;
  lua_pushnumber(L, buff);
  lua_pushnumber(L, buff >= 0 ? s_buffs[buff].untilCancelled : 0);
  return 2;
}

int Script_GetPlayerBuffTexture(lua_State* L) {
  int32_t             index = IndexArg(L, "Usage: GetPlayerBuffTexture(buffIndex)");
  const SpellRec*     spell = InRange(index) && s_buffs[index].auraSlot >= 0 ? g_spellDB.GetRecord((int32_t)s_buffs[index].spellId) : nullptr;
  const SpellIconRec* icon  = spell ? g_spellIconDB.GetRecord(spell->m_SpellIconID) : nullptr;
  if (icon && icon->m_TextureFilename)
    lua_pushstring(L, icon->m_TextureFilename);
  else
    lua_pushnil(L);
  return 1;
}

int Script_GetPlayerBuffTimeLeft(lua_State* L) {
  int32_t index = IndexArg(L, "Usage: GetPlayerBuffTimeLeft(buffIndex)");
  lua_pushnumber(L, CGBuffFrame::GetTimeLeft(index) * 0.001);
  return 1;
}

// The request names the spell, not the slot. The entry is not touched here; it leaves the list
// when Update finds the aura gone.
int Script_CancelPlayerBuff(lua_State* L) {
  int32_t index = IndexArg(L, "Usage: CancelPlayerBuff(buffIndex)");
  if (InRange(index) && s_buffs[index].auraSlot >= 0)
    SpellButtonHooks().CancelAura((int32_t)s_buffs[index].spellId);
  return 0;
}

const SCRIPTFUNCTIONROW s_functions[BUFF_FUNCTIONS] = {
    {"GetPlayerBuff", Script_GetPlayerBuff},
    {"GetPlayerBuffTexture", Script_GetPlayerBuffTexture},
    {"GetPlayerBuffTimeLeft", Script_GetPlayerBuffTimeLeft},
    {"CancelPlayerBuff", Script_CancelPlayerBuff},
};

}  // namespace

// ---- interface -------------------------------------------------------------------------------
void CGBuffFrame::Initialize() {
  // Zeroed memory would not do: auraSlot 0 is a real slot, so every entry would look used.
  std::fill(std::begin(s_buffs), std::end(s_buffs), EMPTY_ENTRY);
  std::fill(std::begin(s_expiry), std::end(s_expiry), 0u);
}

void CGBuffFrame::OnEnterWorld() {
  uint64_t player = GameUIHooks().ActivePlayer();
  if (!player)
    return;
  // Kept so that OnLeaveWorld removes the watch under the GUID it was added with, whoever is the
  // active player by then.
  s_watched = player;
  GameUIHooks().AddMirrorHandler(AuraFieldOffset(), BUFF_FIELD_BYTES, player, OnAuraFieldsChanged);
  // Lists the auras that are already there, without waiting for a field to change.
  Update();
}

void CGBuffFrame::OnLeaveWorld() {
  if (!s_watched)
    return;
  GameUIHooks().RemoveMirrorHandler(AuraFieldOffset(), OnAuraFieldsChanged, s_watched);
  s_watched = 0;
}

void CGBuffFrame::RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void CGBuffFrame::UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

void CGBuffFrame::SetExpiry(uint32_t auraSlot, uint32_t milliseconds) {
  GameUITapCall("CGBuffFrame::SetExpiry(%u, %u)", auraSlot, milliseconds);
  if (auraSlot < BUFF_ENTRIES)
    s_expiry[auraSlot] = OsGetAsyncTimeMs() + milliseconds;
}

void CGBuffFrame::Update() {
  const uint32_t* fields = PlayerFields();
  if (!fields)
    return;
  // Removing comes first: it frees places, so the new auras go behind the survivors. The event
  // comes last, so scripts that read the list see the finished one.
  RefreshEntries(fields);
  AppendNewAuras(fields);
  CGScriptEvents::SignalEvent(EVENT_PLAYER_AURAS_CHANGED);
}

uint32_t CGBuffFrame::GetTimeLeft(int32_t buffIndex) {
  if (!InRange(buffIndex) || s_buffs[buffIndex].auraSlot < 0)
    return 0;
  // The tick count wraps: the difference read as signed tells a past expiry.
  int32_t left = (int32_t)(s_expiry[s_buffs[buffIndex].auraSlot] - OsGetAsyncTimeMs());
  // An expiry at 0x10 read at 0xFFFFFFF0 gives 0x20, so 32 ms are left. This holds for times less
  // than 2^31 ms (about 24 days) apart.
  return left > 0 ? (uint32_t)left : 0;
}

// The reference is to the live array, so a later Update can put another aura behind it.
const BUFFENTRY& CGBuffFrame::GetEntry(int32_t buffIndex) {
  if (!YASSERTTEXT(InRange(buffIndex), "buffIndex >= 0 && buffIndex < (sizeof(m_buffs) / sizeof(m_buffs[0]))"))
    return EMPTY_ENTRY;
  return s_buffs[buffIndex];
}

int32_t CGBuffFrame::FindBuff(uint32_t index, const char* filter) {
  BUFFFILTER f = ParseFilter(filter);
  for (uint32_t i = 0; i < BUFF_ENTRIES && s_buffs[i].auraSlot >= 0; ++i) {
    if (!Passes(f, s_buffs[i]))
      continue;
    // The count drops for passing entries alone, so index 2 returns the third of them.
    if (index-- == 0)
      return (int32_t)i;
  }
  return -1;
}
