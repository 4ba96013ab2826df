/*
 * Keeps a mask of the targets a pending cast still wants, s_targetingFlags, and clears it bit by
 * bit. Spell_C_ChooseTargets loads the mask from the spell row; the object, location and trade
 * slot functions then clear bits in it while they write the matching value and flag into
 * s_pendingCast. When a fill leaves the mask at zero the cast is sent, so zero also means that no
 * targeting is going on. The queries test the same mask and change nothing. The cursor model has
 * its own state: it must be destroyed before the next one is prepared, and its game object record
 * may arrive later through a callback.
 */
#include "Magic/MagicClient/SpellTargeting.h"

#include "Magic/MagicClient/Spell_C.h"
#include "Magic/MagicClient/SpellCastInt.h"
#include "Magic/MagicClient/SpellCastTargets.h"
#include "Magic/MagicClient/SpellFailure.h"
#include "Magic/MagicClient/SpellValues.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "Object/GameObjectStats.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGTradeFrame.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "YStr.h"

namespace {

// Wanted bits of the queries and rules.
constexpr uint16_t WANT_ITEM_TARGET = TARGET_FLAG_ITEM | TARGET_FLAG_ITEM_OR_GAMEOBJECT;          // 0x4010
// The combined bit belongs to both this mask and the next, so an item or a game object can satisfy
// it, and either one clears it.
constexpr uint16_t WANT_GAMEOBJECT  = TARGET_FLAG_GAMEOBJECT | TARGET_FLAG_ITEM_OR_GAMEOBJECT;    // 0x4800
constexpr uint16_t WANT_LOCATION    = TARGET_FLAG_SOURCE_LOCATION | TARGET_FLAG_DEST_LOCATION;    // 0x0060
// Used only by Spell_C_CanTargetObject, where a spell that waits for a ground point accepts a unit
// too.
constexpr uint16_t WANT_ANY_UNIT    = TARGET_FLAG_UNIT | WANT_LOCATION;                           // 0x0062

// Values of the first implicit target that Spell_C_ChooseTargets acts on. Most add one wanted bit;
// 1 takes the dead bit away and 16 leaves the choice to the player.
constexpr int32_t IMPLICIT_NO_DEAD_UNIT = 1;
constexpr int32_t IMPLICIT_ENEMY        = 6;
constexpr int32_t IMPLICIT_PICK         = 16;
constexpr int32_t IMPLICIT_FRIEND       = 21;
constexpr int32_t IMPLICIT_GAMEOBJECT   = 23;
constexpr int32_t IMPLICIT_ANY_UNIT     = 25;
constexpr int32_t IMPLICIT_ITEM_OR_GO   = 26;
constexpr int32_t IMPLICIT_PVP_HELPABLE = 35;

constexpr int32_t SPELL_EFFECT_SUMMON_OBJECT      = 50;
constexpr int32_t SPELL_EFFECT_TRANS_DOOR         = 76;
constexpr int32_t SPELL_EFFECT_SUMMON_OBJECT_WILD = 81;   // the cursor turns

constexpr float QUARTER_TURN = 1.5707964f;
constexpr float FULL_TURN    = 6.2831855f;

// Empty means that no text is waiting. A text serves one cast: Spell_C_ChooseTargets empties the
// buffer when it takes it.
char         s_spellString[SPELL_STRING_CHARS + 1];
CMapBaseObj* s_spellWorldModel;
bool         s_spellWorldModelRotatable;
// Radians. For a model that cannot be turned it only holds the caster's facing as last read.
float        s_spellWorldModelFacing;

const SpellRec* PendingSpell() { return g_spellDB.GetRecord(s_pendingCast.m_spellID); }

// True means the object is refused: it is the caster and the spell excludes its caster. Without a
// spell row nothing is refused.
bool NotSelf(CGObject_C* object) {
  const SpellRec* row = PendingSpell();
  return object->GetGUID() == s_pendingCast.m_casterGUID && row && (row->m_AttributesEx & SPELL_ATTR_EX_NOT_SELF);
}

// A dead unit is taken only when a dead one is wanted, a living one only when not.
bool DeadRuleAllows(CGUnit_C* unit) { return unit->IsDead() == ((s_targetingFlags & TARGET_FLAG_UNIT_DEAD) != 0); }

// The wanted unit bit the unit fills, in rule order; 0 when none.
uint16_t UnitRule(CGPlayer_C* player, CGUnit_C* unit) {
  // Only one bit is returned even if the unit fits several, so the caller clears just that one and
  // the others stay wanted. The plain unit bit comes last because it accepts any unit and would
  // otherwise hide the narrower rules.
  if ((s_targetingFlags & TARGET_FLAG_UNIT_PVP_HELPABLE) && CGUnit_C::CanHelpPvP(player, unit))
    return TARGET_FLAG_UNIT_PVP_HELPABLE;
  if ((s_targetingFlags & TARGET_FLAG_UNIT_FRIEND) && CGUnit_C::CanAssist(player, unit))
    return TARGET_FLAG_UNIT_FRIEND;
  if ((s_targetingFlags & TARGET_FLAG_UNIT_ENEMY) && CGUnit_C::CanAttack(player, unit))
    return TARGET_FLAG_UNIT_ENEMY;
  if (s_targetingFlags & TARGET_FLAG_UNIT)
    return TARGET_FLAG_UNIT;
  return 0;
}

bool CanBeOpenedBySpell(CGObject_C* object) {
  // The cast is unchecked, so callers must have tested for TYPE_GAMEOBJECT first.
  return static_cast<CGGameObject_C*>(object)->CanSpellOpen(PendingSpell(), SpellObject(s_pendingCast.m_itemTargetGUID));
}

// A creature type t matches bit t - 1 of the mask; no type, or one outside 1..32, never does.
bool CreatureTypeAllowed(CGUnit_C* unit, uint32_t mask) {
  // An empty mask means no restriction. Otherwise type 7, for example, tests bit 6 (0x40). The
  // limits 1 to 32 also keep the shift count within 0 to 31, outside of which the shift would be
  // undefined.
  if (!mask)
    return true;
  int32_t type = unit->GetCreatureType();
  return type >= 1 && type <= 32 && (mask >> (type - 1) & 1);
}

// d is a squared distance, so the limits are squared instead of taking a root. Both ends count as
// in range: with limits of 8 and 30, d must lie between 64 and 900.
bool InRange(int32_t spell, float d) {
  float minRange, maxRange;
  Spell_C_GetSpellRange(spell, &minRange, &maxRange);
  return (double)minRange * minRange <= d && d <= (double)maxRange * maxRange;
}

void SendWhenComplete() {
  if (s_targetingFlags)
    return;
  SpellRefreshButtons();
  Spell_C_SendCast(&s_pendingCast);
}

uint64_t RequestGUID(int32_t spell) {
  // The spell ID fills the low word, so spell 133 gives 0xB000000000000085. A negative ID gets a
  // high word of all ones instead.
  return (uint64_t)(spell < 0 ? 0xFFFFFFFFu : SPELL_CURSOR_GUID_HIGH) << 32 | (uint32_t)spell;
}

void CreateSpellWorldModel(const GameObjectStats_C* record) {
  const GameObjectDisplayInfoRec* display = g_gameObjectDisplayInfoDB.GetRecord(record->m_displayId);
  CGObject_C*                     caster  = SpellObject(s_pendingCast.m_casterGUID);
  // Without a display row, a model name or a caster there is simply no model; targeting itself
  // goes on.
  if (!display || !display->m_ModelName || !*display->m_ModelName || !caster)
    return;
  NQuillan::C3Vector position;
  caster->GetPosition(&position);
  // The caster's position is only a starting place, as no ground point is known here.
  s_spellWorldModel = CWorld::CreateObjectDef(display->m_ModelName, position, 0.0f, 0, 1, 0, 0);
  if (s_spellWorldModel)
    CWorld::ShowObjectDef(s_spellWorldModel, 0);
}

// The record came: a model only while that spell still waits for its target and has none.
void Spell_C_SpellWorldModelCallback(uint32_t key, const uint64_t*, void* param, bool found) {
  // The spell ID travels inside the pointer parameter. The reply may come after targeting ended or
  // moved to another spell, hence the comparison; zero is refused separately because
  // Spell_C_GetTargetingSpell returns 0 when idle and would match it.
  int32_t spell = (int32_t)(intptr_t)param;
  if (!found || s_spellWorldModel || !spell || Spell_C_GetTargetingSpell() != spell)
    return;
  if (const GameObjectStats_C* record = g_gameObjectCache.GetRecord((int32_t)key, nullptr, nullptr, nullptr))
    CreateSpellWorldModel(record);
}

}  // namespace

// ---- targeting ---------------------------------------------------------------------------------
bool Spell_C_ChooseTargets(const SpellRec* spell) {
  // Assigned, not merged, so nothing wanted by an earlier cast survives. Only the low 16 bits of
  // the field are used.
  s_targetingFlags = (uint16_t)spell->m_AttributesExB;
  int32_t implicit = spell->m_ImplicitTargetA[0];
  switch (implicit) {
  // The one case that removes a bit: with it gone, DeadRuleAllows accepts living units only.
  case IMPLICIT_NO_DEAD_UNIT: s_targetingFlags &= (uint16_t)~TARGET_FLAG_UNIT_DEAD; break;
  case IMPLICIT_ENEMY:        s_targetingFlags |= TARGET_FLAG_UNIT_ENEMY; break;
  case IMPLICIT_FRIEND:       s_targetingFlags |= TARGET_FLAG_UNIT_FRIEND; break;
  case IMPLICIT_GAMEOBJECT:   s_targetingFlags |= TARGET_FLAG_GAMEOBJECT; break;
  case IMPLICIT_ANY_UNIT:     s_targetingFlags |= TARGET_FLAG_UNIT; break;
  case IMPLICIT_ITEM_OR_GO:   s_targetingFlags |= TARGET_FLAG_ITEM_OR_GAMEOBJECT; break;
  case IMPLICIT_PVP_HELPABLE: s_targetingFlags |= TARGET_FLAG_UNIT_PVP_HELPABLE; break;
  default: break;
  }
  // A text set beforehand fills the string target at once. Without one the bit stays set, and the
  // cast keeps waiting.
  if ((s_targetingFlags & TARGET_FLAG_STRING) && s_spellString[0]) {
    s_pendingCast.SetTargetString(s_spellString);
    s_targetingFlags &= (uint16_t)~TARGET_FLAG_STRING;
    s_pendingCast.m_targetFlags |= TARGET_FLAG_STRING;
    s_spellString[0] = 0;
  }
  SpellRefreshButtons();
  // Nothing is wanted, so the cast goes out without a look at the player's current target.
  if (!s_targetingFlags) {
    Spell_C_SendCast(&s_pendingCast);
    return true;
  }
  // Returns before the current target is tried, so a fitting target is not used up without the
  // player's pick.
  if (implicit == IMPLICIT_PICK)
    return false;
  return Spell_C_TargetObject(SpellObject(CGGameUI::GetTargetGUID()));
}

bool Spell_C_TargetObject(CGObject_C* object) {
  // True from this function means that the object filled a wanted bit, not that the cast was sent:
  // other bits may still be open.
  if (!s_targetingFlags || !object)
    return false;
  CGPlayer_C* player = SpellActivePlayer();
  YASSERT(player);
  if (NotSelf(object))
    return false;
  // Copies for undoing the fill if the range test below fails.
  uint16_t filled = s_pendingCast.m_targetFlags, wanted = s_targetingFlags;
  if (CGUnit_C* unit = SpellUnit(object)) {
    if (!DeadRuleAllows(unit))
      return false;
    uint16_t rule = UnitRule(player, unit);
    if (!rule)
      return false;
    // Only the matched rule leaves the wanted mask, while the cast records the plain unit flag
    // whichever rule matched.
    s_targetingFlags &= (uint16_t)~rule;
    s_pendingCast.m_unitTargetGUID = object->GetGUID();
    s_pendingCast.m_targetFlags |= TARGET_FLAG_UNIT;
    // The dead bit is a condition on the unit rather than a target of its own, so no rule clears
    // it. With plain unit plus dead wanted, UnitRule accounts for the first and this line for the
    // second; otherwise the mask would never reach zero.
    if (unit->IsDead())
      s_targetingFlags &= (uint16_t)~TARGET_FLAG_UNIT_DEAD;
  } else if (object->IsA(TYPE_ITEM)) {
    if (!(s_targetingFlags & WANT_ITEM_TARGET))
      return false;
    s_pendingCast.m_targetFlags |= TARGET_FLAG_ITEM;
    s_pendingCast.m_itemTargetGUID = object->GetGUID();
    // Both bits go, since one item answers either wish.
    s_targetingFlags &= (uint16_t)~WANT_ITEM_TARGET;
  } else if (object->IsA(TYPE_GAMEOBJECT)) {
    if (!(s_targetingFlags & WANT_GAMEOBJECT))
      return false;
    s_pendingCast.m_targetFlags |= TARGET_FLAG_GAMEOBJECT;
    // Game objects share the GUID field with units; the flag set above tells which kind it holds.
    s_pendingCast.m_unitTargetGUID = object->GetGUID();
    s_targetingFlags &= (uint16_t)~WANT_GAMEOBJECT;
  } else {
    return false;
  }
  // Only a cast that holds a unit target is measured here; one with just an item or a game object
  // skips the test.
  if (s_pendingCast.m_targetFlags & TARGET_FLAG_UNIT) {
    CGObject_C* target = SpellObject(s_pendingCast.m_unitTargetGUID);
    if (target && !SpellIsInRange(player, target, s_pendingCast.m_spellID)) {
      // The cast keeps waiting: the flags come back before the report, which then ends nothing.
      s_pendingCast.m_unitTargetGUID = 0;
      s_pendingCast.m_targetFlags    = filled;
      s_targetingFlags               = wanted;
      Spell_C_ReportFailure(s_pendingCast.m_spellID, SPELL_FAILED_OUT_OF_RANGE, -1, -1);
      return false;
    }
  }
  SendWhenComplete();
  return true;
}

int Spell_C_TargetLocation(const NQuillan::C3Vector& point) {
  if (!s_targetingFlags)
    return 0;
  bool taken = true;
  // One point fills one location, source first. A spell that wants both (0x0060) needs two calls:
  // the first returns 1 with the destination still open, the second sends the cast.
  if (s_targetingFlags & TARGET_FLAG_SOURCE_LOCATION) {
    s_pendingCast.m_srcPosition = point;
    s_pendingCast.m_targetFlags |= TARGET_FLAG_SOURCE_LOCATION;
    s_targetingFlags &= (uint16_t)~TARGET_FLAG_SOURCE_LOCATION;
  } else if (s_targetingFlags & TARGET_FLAG_DEST_LOCATION) {
    s_pendingCast.m_dstPosition = point;
    s_pendingCast.m_targetFlags |= TARGET_FLAG_DEST_LOCATION;
    s_targetingFlags &= (uint16_t)~TARGET_FLAG_DEST_LOCATION;
  } else {
    taken = false;
  }
  SpellRefreshButtons();
  if (taken && !s_targetingFlags)
    Spell_C_SendCast(&s_pendingCast);
  return taken;
}

int Spell_C_TargetTradeSlot(int32_t slot) {
  // The sign is tested before the slot is converted to unsigned for the trade window.
  if (!(s_targetingFlags & WANT_ITEM_TARGET) || slot < 0 || slot >= (int32_t)SPELL_TRADE_SLOTS ||
      !CGTradeFrame::IsPartnerSlotOffered((uint32_t)slot))
    return 0;
  s_pendingCast.m_targetFlags |= TARGET_FLAG_TRADE_ITEM;
  // The field carries the slot number here, not a GUID: slot 6 is stored as 6, and the trade flag
  // marks it as such.
  s_pendingCast.m_itemTargetGUID = (uint64_t)(int64_t)slot;
  s_targetingFlags &= (uint16_t)~WANT_ITEM_TARGET;
  SpellRefreshButtons();
  if (!s_targetingFlags)
    Spell_C_SendCast(&s_pendingCast);
  return 1;
}

int      Spell_C_IsTargeting() { return s_targetingFlags != 0; }
int32_t  Spell_C_GetTargetingSpell() { return s_targetingFlags ? s_pendingCast.m_spellID : 0; }
uint16_t Spell_C_GetTargetingFlags() { return s_targetingFlags; }

void Spell_C_CancelTargeting() {
  // Without this test a call while nothing is being targeted would still reach
  // Spell_C_CancelSpell.
  if (s_targetingFlags)
    Spell_C_CancelSpell(1, 1, SPELL_FAILED_ERROR);
}

// Null clears the text, the same as an empty string.
void Spell_C_SetSpellString(const char* text) { YStrCopy(s_spellString, text ? text : "", SPELL_STRING_CHARS); }
const char* Spell_C_GetSpellString() { return s_spellString; }

// ---- queries -----------------------------------------------------------------------------------
bool Spell_C_NeedsUnit() { return s_targetingFlags & 0x058A; }
bool Spell_C_CanTargetSelf() {
  const SpellRec* row = PendingSpell();
  // 0x050A is the mask of Spell_C_NeedsUnit without 0x0080, so a spell that wants only that bit
  // does not offer the caster. A missing row counts as allowing it.
  return (s_targetingFlags & 0x050A) && !(row && (row->m_AttributesEx & SPELL_ATTR_EX_NOT_SELF));
}
// This mask and the next two share 0x0400, so a spell that wants only a dead unit answers true to
// all three.
bool Spell_C_NeedsHelpableOrDeadUnit() { return s_targetingFlags & 0x0408; }
bool Spell_C_NeedsFriendlyOrDeadUnit() { return s_targetingFlags & 0x0500; }
bool Spell_C_NeedsEnemyOrDeadUnit() { return s_targetingFlags & 0x0480; }
bool Spell_C_NeedsDeadUnit() { return s_targetingFlags & TARGET_FLAG_UNIT_DEAD; }
bool Spell_C_CanTargetItems() { return s_targetingFlags & WANT_ITEM_TARGET; }
bool Spell_C_NeedsLocation() { return s_targetingFlags & WANT_LOCATION; }
bool Spell_C_WaitingForStringInput() { return s_targetingFlags & TARGET_FLAG_STRING; }
bool Spell_C_NeedsGameObject() { return s_targetingFlags & WANT_GAMEOBJECT; }
bool Spell_C_CanTargetGameObject(CGObject_C* object) {
  return (s_targetingFlags & WANT_GAMEOBJECT) && object && object->IsA(TYPE_GAMEOBJECT) && CanBeOpenedBySpell(object);
}

// A trial of what Spell_C_TargetObject would be asked to take, leaving the mask and the cast
// untouched. It also checks creature type and whether the spell can open a game object, which that
// function does not.
bool Spell_C_CanTargetObject(uint64_t guid, int checkRange) {
  CGObject_C* object = SpellObject(guid);
  if (!object)
    return false;
  CGPlayer_C* player = SpellActivePlayer();
  YASSERT(player);
  if (NotSelf(object))
    return false;
  if (CGUnit_C* unit = SpellUnit(object)) {
    if (!DeadRuleAllows(unit))
      return false;
    bool acceptable = ((s_targetingFlags & TARGET_FLAG_UNIT_PVP_HELPABLE) && CGUnit_C::CanHelpPvP(player, unit)) ||
                      ((s_targetingFlags & TARGET_FLAG_UNIT_FRIEND) && CGUnit_C::CanAssist(player, unit)) ||
                      ((s_targetingFlags & TARGET_FLAG_UNIT_ENEMY) && CGUnit_C::CanAttack(player, unit)) ||
                      (s_targetingFlags & WANT_ANY_UNIT);
    const SpellRec* row = PendingSpell();
    // Without a spell row the mask is 0, which lets every creature type through.
    if (!acceptable || !CreatureTypeAllowed(unit, row ? row->m_TargetCreatureType : 0))
      return false;
  } else if (object->IsA(TYPE_ITEM)) {
    if (!(s_targetingFlags & WANT_ITEM_TARGET))
      return false;
  } else if (object->IsA(TYPE_GAMEOBJECT)) {
    if (!(s_targetingFlags & WANT_GAMEOBJECT) || !CanBeOpenedBySpell(object))
      return false;
  } else {
    return false;
  }
  // Unlike the fill, this measures items and game objects as well as units.
  return !checkRange || InRange(s_pendingCast.m_spellID, (float)SpellDistanceSquared(player, object));
}

bool Spell_C_IsLocationInRange(const NQuillan::C3Vector& point, int checkRange) {
  // Without a wanted location the answer is false, even when the range is not to be checked.
  if (!(s_targetingFlags & WANT_LOCATION))
    return false;
  CGPlayer_C* player = SpellActivePlayer();
  YASSERT(player);
  return !checkRange || InRange(s_pendingCast.m_spellID, (float)SpellDistanceSquared(player, point));
}

float Spell_C_GetTargetingRadius() {
  CGPlayer_C* player = SpellActivePlayer();
  YASSERT(player);
  const SpellRec* row = PendingSpell();
  if (!row)
    return 0.0f;
  // The larger radius of the first two effects. Each is base plus level times growth: 8 yards with
  // 0.5 per level gives 13 at level 10. A missing radius row counts as 0, and the result is never
  // negative.
  float radius = 0.0f;
  for (uint32_t i = 0; i < 2; ++i) {
    const SpellRadiusRec* rec = g_spellRadiusDB.GetRecord(row->m_EffectRadiusIndex[i]);
    float r = rec ? (float)((double)rec->m_Radius + (double)player->UnitWord(UF_LEVEL) * rec->m_RadiusPerLevel) : 0.0f;
    if (r > radius)
      radius = r;
  }
  return radius;
}

// ---- ground-target cursor ----------------------------------------------------------------------
void Spell_C_PrepareSpellWorldModel(const SpellRec* spell) {
  // The pointer is the only handle on the model, so overwriting a live one would lose it.
  YASSERTTEXT(!s_spellWorldModel, "!s_spellWorldModel");
  // Reset before the search, so a spell without a cursor model does not inherit the last one's
  // state.
  s_spellWorldModelRotatable = false;
  s_spellWorldModelFacing    = 0.0f;
  for (uint32_t i = 0; i < SPELL_NUM_EFFECTS; ++i) {
    int32_t effect = spell->m_Effect[i];
    if (effect != SPELL_EFFECT_SUMMON_OBJECT && effect != SPELL_EFFECT_TRANS_DOOR &&
        effect != SPELL_EFFECT_SUMMON_OBJECT_WILD)
      continue;
    // Set before the request, so it already holds when the model is made later by the callback.
    s_spellWorldModelRotatable = effect == SPELL_EFFECT_SUMMON_OBJECT_WILD;
    uint64_t                 guid   = RequestGUID(spell->m_ID);
    const GameObjectStats_C* record = g_gameObjectCache.GetRecord(spell->m_EffectMiscValue[i], &guid,
                                                                  Spell_C_SpellWorldModelCallback,
                                                                  (void*)(intptr_t)spell->m_ID);
    // A record at hand gives the model now; otherwise the callback makes it. Either way the search
    // ends with the first matching effect.
    if (record)
      CreateSpellWorldModel(record);
    return;
  }
}

void Spell_C_DestroySpellWorldModel() {
  if (!s_spellWorldModel)
    return;
  CWorld::DestroyObjectDef(s_spellWorldModel);
  // Cleared so that a repeated call does nothing and the next prepare passes its check.
  s_spellWorldModel = nullptr;
}

CMapBaseObj* Spell_C_GetSpellWorldModel() { return s_spellWorldModel; }
bool         Spell_C_IsSpellWorldModelRotatable() { return s_spellWorldModelRotatable; }

float Spell_C_GetSpellWorldModelFacing() {
  // A model that can turn keeps the player's rotation. Any other follows the caster, read again on
  // each call, and keeps the last value if the caster is not found.
  if (s_spellWorldModelRotatable)
    return s_spellWorldModelFacing;
  if (CGObject_C* caster = SpellObject(s_pendingCast.m_casterGUID))
    s_spellWorldModelFacing = caster->GetFacing();
  return s_spellWorldModelFacing;
}

void Spell_C_RotateSpellWorldModel() {
  // From 0, three calls give about 4.71; the fourth reaches the full turn and wraps to 0. One
  // subtraction is enough as long as the facing was below a full turn before the call.
  s_spellWorldModelFacing += QUARTER_TURN;
  if (s_spellWorldModelFacing >= FULL_TURN)
    s_spellWorldModelFacing -= FULL_TURN;
}
