// A unit's own checks of a cast before it is sent, and what the unit knows of spells: known
// spells, the skill-line ability of a spell and the next ranks, and the creature type.
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitSpellHooks.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Object/CreatureStats.h"
#include "SoundInterface/SoundHooks.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGPetInfo.h"
#include "YErr.h"

namespace {

// Failure codes of the failure table the checks report.
enum : uint32_t {
  FAILED_AFFECTING_COMBAT    = 0,
  FAILED_ALREADY_HAVE_SUMMON = 2,
  FAILED_CASTER_AURASTATE    = 9,
  FAILED_ITEM_NOT_READY      = 21,
  FAILED_MOVING              = 26,
  FAILED_NOTSTANDING         = 31,
  FAILED_NOT_MOUNTED         = 36,
  FAILED_NOT_READY           = 37,
  FAILED_NOT_SHAPESHIFT      = 38,
  FAILED_NO_PET              = 43,
  FAILED_NO_POWER            = 44,
  FAILED_ONLY_ABOVEWATER     = 45,
  FAILED_ONLY_DAYTIME        = 46,
  FAILED_ONLY_MOUNTED        = 48,
  FAILED_ONLY_NIGHTTIME      = 49,
  FAILED_ONLY_SHAPESHIFT     = 51,
  FAILED_ONLY_STEALTHED      = 52,
  FAILED_ONLY_UNDERWATER     = 53,
  FAILED_NO_MOUNTS_ALLOWED   = 80,
};

constexpr uint32_t ERR_SPELL_ALREADY_KNOWN_S = 45;

// Attribute words of the spell record.
constexpr uint32_t ATTR_DAYTIME_ONLY     = 0x1000;
constexpr uint32_t ATTR_NIGHT_ONLY       = 0x2000;
constexpr uint32_t ATTR_NOT_SHAPESHIFTED = 0x10000;
constexpr uint32_t ATTR_STEALTH_ONLY     = 0x20000;
constexpr uint32_t ATTR_CAST_MOUNTED     = 0x1000000;
constexpr uint32_t ATTR_CAST_SEATED      = 0x8000000;
constexpr uint32_t ATTR_NOT_IN_COMBAT    = 0x10000000;
constexpr uint32_t ATTREX_SUMMON_ALLOWED = 0x1;
constexpr uint32_t ATTREX_PLACEMENT_EX   = 0x4;
constexpr uint32_t PLACE_MOUNTED_ONLY    = 0x40;
constexpr uint32_t PLACE_ABOVE_WATER     = 0x80;
constexpr uint32_t PLACE_UNDER_WATER     = 0x100;
constexpr uint32_t INTERRUPT_MOVING      = 0x1;

constexpr int32_t  EFFECT_SUMMON         = 28;
constexpr int32_t  EFFECT_MOUNT          = 34;
constexpr int32_t  EFFECT_LEARN_SPELL    = 36;
constexpr int32_t  TARGET_PET            = 5;

constexpr uint32_t UNIT_FLAG_STEALTHED   = 0x8000;
constexpr uint32_t UNIT_FLAG_IN_COMBAT   = 0x80000;
constexpr uint32_t MOVEFLAG_ANY_MOVE     = 0x400F;

constexpr uint32_t UF_POWER1             = 17;
constexpr uint32_t UF_AURASTATE          = 113;
constexpr uint32_t UNIT_POWER_TYPES      = 4;

// Daytime: 05:30 to 20:00, both ends included.
constexpr int32_t  DAY_STARTS_MINUTE     = 5 * 60 + 30;
constexpr int32_t  DAY_ENDS_MINUTE       = 20 * 60;
// A rank chain longer than this, or one that comes back on itself, is broken game data.
constexpr uint32_t MAX_RANK_LINKS        = 64;

// Hooks until the spell module installs its own.
bool NotCooling(int32_t, uint32_t) { return false; }
bool ItemNotCooling(int32_t) { return false; }
int32_t NoCost(int32_t, int32_t) { return 0; }
void NoReport(int32_t, uint32_t) {}
const SkillLineAbilityRec* NoAbility(uint32_t, uint32_t, int32_t) { return nullptr; }
const SkillLineAbilityRec* NoLineAbility(int32_t, int32_t) { return nullptr; }
void NoCooldown(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) {}

// Filled by position, so the order must follow the members of UNITSPELLHOOKS.
constexpr UNITSPELLHOOKS s_defaults = {NotCooling, ItemNotCooling, NoCost, NoReport, NoAbility, NoLineAbility,
                                       NoCooldown};

// A null entry leaves the default in place, so an installer may fill part of the table and callers
// can use a hook without a null test.
template <typename F>
void Take(F& member, F given) {
  if (given)
    member = given;
}

bool IsDaytime() {
  int32_t minute = SoundHooks().GameMinuteOfDay();
  // A clock the server has not set yet counts as day, as the ambience does.
  if (minute < 0)
    return true;
  // Minutes 330 to 1200 are day; 329 and 1201 are night.
  return minute >= DAY_STARTS_MINUTE && minute <= DAY_ENDS_MINUTE;
}

// Field 16's placement bits, or field 17's when field 5 says they apply.
bool HasPlacement(const SpellRec* spell, uint32_t bit) {
  if ((uint32_t)spell->m_Column16 & bit)
    return true;
  return (spell->m_AttributesEx & ATTREX_PLACEMENT_EX) && ((uint32_t)spell->m_Column17 & bit);
}

// No form (0) takes bit 31.
uint32_t FormBit(uint32_t form) { return 1u << ((form + 31u) & 31u); }

// True needs a nonzero form with a record whose flag bit 0 is clear. Form 0 and a form without a
// record both give false.
bool FormAllowsCasting(uint32_t form) {
  const SpellShapeshiftFormRec* row = form ? g_spellShapeshiftFormDB.GetRecord((int32_t)form) : nullptr;
  return row && !(row->m_Flags & 0x1);
}

// Returns false so that a check can report and fail in one expression. CanCastSpell stops at the
// first false, so a refused cast reports one reason.
bool Refuse(const SpellRec* spell, uint32_t reason) {
  UnitSpellHooks().ReportFailure(spell->m_ID, reason);
  return false;
}

}  // namespace

UNITSPELLHOOKS g_unitSpellHooks = s_defaults;

void UnitSetSpellHooks(const UNITSPELLHOOKS* hooks) {
  // Starting from the defaults drops the hooks of an earlier call; passing null therefore restores
  // the whole default table.
  g_unitSpellHooks = s_defaults;
  if (!hooks)
    return;
  Take(g_unitSpellHooks.IsSpellCoolingDown, hooks->IsSpellCoolingDown);
  Take(g_unitSpellHooks.IsItemCoolingDown, hooks->IsItemCoolingDown);
  Take(g_unitSpellHooks.GetPowerCost, hooks->GetPowerCost);
  Take(g_unitSpellHooks.ReportFailure, hooks->ReportFailure);
  Take(g_unitSpellHooks.FindAbility, hooks->FindAbility);
  Take(g_unitSpellHooks.FindAbilityInSkillLine, hooks->FindAbilityInSkillLine);
  Take(g_unitSpellHooks.RestoreCooldown, hooks->RestoreCooldown);
}

// ---- the checks ------------------------------------------------------------------------------
bool CGUnit_C::IsLocalPet() const {
  uint64_t pet = CGPetInfo::GetPetGUID();
  // A pet GUID of 0 means there is no pet, so it must not be compared.
  return pet && pet == GetGUID();
}

// A negative type stands for health. Types 0 to 3 read unit words 17 to 20, so type 3 reads word
// 20; higher types yield 0 instead of reading an unrelated field.
int32_t CGUnit_C::GetPowerOfType(int32_t powerType) const {
  if (powerType < 0)
    return GetHealth();
  return (uint32_t)powerType < UNIT_POWER_TYPES ? (int32_t)UnitWord(UF_POWER1 + (uint32_t)powerType) : 0;
}

bool CGUnit_C::CheckSpellCost(const SpellRec* spell, CGItem_C* item) {
  const UNITSPELLHOOKS& hooks = UnitSpellHooks();
  // A cast from an item is judged by the item's cooldown alone; the spell's own cooldown and power
  // cost are not consulted.
  if (item)
    return hooks.IsItemCoolingDown((int32_t)item->m_obj->entry) ? Refuse(spell, FAILED_ITEM_NOT_READY) : true;
  // The last argument tells the hook whether the local pet casts (1) or another unit (0); the cost
  // query below passes the same.
  if (hooks.IsSpellCoolingDown(spell->m_ID, IsLocalPet() ? 1 : 0))
    return Refuse(spell, FAILED_NOT_READY);
  if (GetPowerOfType(spell->m_PowerType) < hooks.GetPowerCost(spell->m_ID, IsLocalPet() ? 1 : 0))
    return Refuse(spell, FAILED_NO_POWER);
  return true;
}

bool CGUnit_C::CheckSpellEffects(const SpellRec* spell) {
  // Read once for all three slots: a present summon blocks a further summon, a missing one blocks
  // effects aimed at the pet.
  bool hasSummon = UnitGUID(UF_SUMMON) != 0;
  for (uint32_t slot = 0; slot < 3; ++slot) {
    int32_t effect = spell->m_Effect[slot];
    // This refusal goes to the error display with the spell's name and bypasses ReportFailure. It
    // applies to players, so a pet being taught a spell is not stopped here.
    if (effect == EFFECT_LEARN_SPELL && IsA(TYPE_PLAYER) && IsSpellKnown(spell->m_EffectTriggerSpell[slot])) {
      const SpellRec* known = g_spellDB.GetRecord(spell->m_EffectTriggerSpell[slot]);
      CGGameUI::DisplayError(ERR_SPELL_ALREADY_KNOWN_S, known ? known->m_Name.Get() : "UNKNOWN");
      return false;
    }
    if (effect == EFFECT_SUMMON && hasSummon && !(spell->m_AttributesEx & ATTREX_SUMMON_ALLOWED))
      return Refuse(spell, FAILED_ALREADY_HAVE_SUMMON);
    bool petTarget = spell->m_ImplicitTargetA[slot] == TARGET_PET || spell->m_ImplicitTargetB[slot] == TARGET_PET;
    if (petTarget && !hasSummon)
      return Refuse(spell, FAILED_NO_PET);
  }
  return true;
}

// The order of the tests decides which reason is reported when several apply. Form, stealth,
// combat, aura state and mount permission come last, through CheckSpellForm.
bool CGUnit_C::CheckSpellState(const SpellRec* spell) {
  uint32_t flags    = GetUnitFlags();
  uint32_t attr     = spell->m_Attributes;
  bool     mounted  = flags & UNIT_FLAG_MOUNTED;
  bool     swimming = m_movement.m_moveFlags & MOVEFLAG_SWIMMING;
  if (HasPlacement(spell, PLACE_MOUNTED_ONLY) && !mounted)
    return Refuse(spell, FAILED_ONLY_MOUNTED);
  // This covers mounted-only spells too: passing the test above is not enough, they also need
  // ATTR_CAST_MOUNTED.
  if ((flags & (UNIT_FLAG_MOUNTED | UNIT_FLAG_MOUNT_SHOWN)) && !(attr & ATTR_CAST_MOUNTED))
    return Refuse(spell, FAILED_NOT_MOUNTED);
  if (GetStandState() != 0 && !(attr & ATTR_CAST_SEATED))
    return Refuse(spell, FAILED_NOTSTANDING);
  if ((attr & ATTR_DAYTIME_ONLY) && !IsDaytime())
    return Refuse(spell, FAILED_ONLY_DAYTIME);
  // A clock that is not set counts as day, so night-only spells are refused until the time is
  // known.
  if ((attr & ATTR_NIGHT_ONLY) && IsDaytime())
    return Refuse(spell, FAILED_ONLY_NIGHTTIME);
  if (HasPlacement(spell, PLACE_UNDER_WATER) && !swimming)
    return Refuse(spell, FAILED_ONLY_UNDERWATER);
  if (HasPlacement(spell, PLACE_ABOVE_WATER) && swimming)
    return Refuse(spell, FAILED_ONLY_ABOVEWATER);
  if (((uint32_t)spell->m_Column15 & INTERRUPT_MOVING) && (m_movement.m_moveFlags & MOVEFLAG_ANY_MOVE))
    return Refuse(spell, FAILED_MOVING);
  return CheckSpellForm(spell);
}

bool CGUnit_C::CheckSpellForm(const SpellRec* spell) {
  // The form is the third byte of UF_BYTES_1; 0 means no form.
  uint32_t form    = (UnitWord(UF_BYTES_1) >> 16) & 0xFF;
  uint32_t mask    = spell->m_ShapeshiftMask;
  // FormBit puts form 1 on bit 0 and form 5 on bit 4. Form 0 wraps round to bit 31, so a mask can
  // admit a unit without a form explicitly.
  bool     inMask  = mask & FormBit(form);
  bool     allows  = FormAllowsCasting(form);
  uint32_t flags   = GetUnitFlags();
  if (mask && !inMask && !allows)
    return Refuse(spell, FAILED_ONLY_SHAPESHIFT);
  if (allows && !inMask && (spell->m_Attributes & ATTR_NOT_SHAPESHIFTED))
    return Refuse(spell, FAILED_NOT_SHAPESHIFT);
  if ((spell->m_Attributes & ATTR_STEALTH_ONLY) && !(flags & UNIT_FLAG_STEALTHED))
    return Refuse(spell, FAILED_ONLY_STEALTHED);
  if ((spell->m_Attributes & ATTR_NOT_IN_COMBAT) && (flags & UNIT_FLAG_IN_COMBAT))
    return Refuse(spell, FAILED_AFFECTING_COMBAT);
  int32_t state = spell->m_CasterAuraState;
  // States count from 1, so state 3 tests bit 2. Values above 32 are refused before the shift,
  // which would be undefined on a 32-bit word; zero or less asks for nothing.
  if (state > 0 && (state > 32 || !(UnitWord(UF_AURASTATE) & (1u << (state - 1)))))
    return Refuse(spell, FAILED_CASTER_AURASTATE);
  // One mount effect in whichever slot is enough to require that mounts are allowed here.
  bool mountEffect = false;
  for (int32_t effect : spell->m_Effect)
    mountEffect |= effect == EFFECT_MOUNT;
  if (mountEffect && !IsMountAllowed())
    return Refuse(spell, FAILED_NO_MOUNTS_ALLOWED);
  return true;
}

// The checks run left to right and stop at the first refusal. The item, null for a plain cast,
// matters to the cost check alone. A null spell record is a caller's error and fatal, not a
// refusal.
bool CGUnit_C::CanCastSpell(const SpellRec* spell, CGItem_C* item) {
  if (!spell) {
    YErrFatal("spell");
  }
  return CheckSpellCost(spell, item) && CheckSpellEffects(spell) && CheckSpellState(spell);
}

// ---- spell knowledge -------------------------------------------------------------------------
bool CGUnit_C::IsSpellKnown(int32_t spell) {
  if (spell <= 0)
    return false;
  // The GUID match is what makes the cast to CGPlayer_C valid. Besides the active player, the
  // local pet has an answer; for other units the result is false.
  if (GetGUID() == CGPlayer_C::GetActive())
    return static_cast<CGPlayer_C*>(this)->KnowsSpell(spell);
  return IsLocalPet() && PlayerPetSpellKnown(spell);
}

const SkillLineAbilityRec* CGUnit_C::FindSkillLineAbility(int32_t spell) {
  const UNITSPELLHOOKS& hooks = UnitSpellHooks();
  // Units without creature stats are looked up by the low two bytes of UF_BYTES_0, the first being
  // the race; creatures go through their family's skill lines instead.
  if (!m_creatureStats) {
    uint32_t bytes0 = UnitWord(UF_BYTES_0);
    return hooks.FindAbility(bytes0 & 0xFF, (bytes0 >> 8) & 0xFF, spell);
  }
  const CreatureFamilyRec* family = g_creatureFamilyDB.GetRecord(m_creatureStats->m_creatureFamily);
  if (!family)
    return nullptr;
  // The family's first skill line wins; the second is asked when the first has no row for the
  // spell.
  const SkillLineAbilityRec* ability = hooks.FindAbilityInSkillLine(family->m_SkillLine[0], spell);
  return ability ? ability : hooks.FindAbilityInSkillLine(family->m_SkillLine[1], spell);
}

// Climbs the rank chain from the given spell, which is not itself tested first. With 100, 200, 300
// as ranks and just 300 known, asking for 100 finds 200 unknown, then 300 known, and returns true.
bool CGUnit_C::KnowsHigherRank(int32_t spell) {
  int32_t visited[MAX_RANK_LINKS];
  for (uint32_t links = 0; links < MAX_RANK_LINKS; ++links) {
    visited[links] = spell;
    const SkillLineAbilityRec* ability = FindSkillLineAbility(spell);
    // Column 8 of the ability row: the spell that supersedes this one.
    int32_t                    next    = ability ? ability->m_Column8 : 0;
    if (next < 1)
      return false;
    if (IsSpellKnown(next))
      return true;
    // The next spell is compared with the whole path, not just its start, so a loop entered later
    // also ends: 1, 2, 3, 2 stops at the third link when neither 2 nor 3 is known.
    for (uint32_t i = 0; i <= links; ++i)
      if (visited[i] == next)
        return false;
    spell = next;
  }
  return false;
}

int32_t CGUnit_C::GetSpellSkillLine(int32_t spell) {
  const SkillLineAbilityRec* ability = FindSkillLineAbility(spell);
  return ability ? ability->m_SkillLine : 0;
}

// A creature's own record decides; without one the race in the low byte of UF_BYTES_0 does. No
// race record, or a type of zero or less, gives 0.
int32_t CGUnit_C::GetCreatureType() {
  if (m_creatureStats)
    return m_creatureStats->m_creatureType;
  const ChrRacesRec* race = g_chrRacesDB.GetRecord((int32_t)(UnitWord(UF_BYTES_0) & 0xFF));
  return race && race->m_CreatureType > 0 ? race->m_CreatureType : 0;
}
