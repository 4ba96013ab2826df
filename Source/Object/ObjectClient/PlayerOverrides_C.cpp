// The player's replacements of unit slots that no other player file owns: the local target, the
// combat log's debug mode on the swimming flag, death, the arm tracks and movement controls on
// animation-state changes, name rules, mounting, standing, level changes, cast time, and the
// start of a cast of the player. Most act only for the active player.
#include "Object/ObjectClient/Player_CInt.h"
#include "Object/ObjectClient/UnitInt.h"

#include "Console/ConsoleVar.h"
#include "Object/ItemStats.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "WorldClient/World.h"

namespace {

constexpr uint32_t UNIT_FLAG_SWIMMING_DEBUG  = 0x2000000;   // the server's combat-log debug mark
constexpr uint32_t UNIT_FLAG_GHOST_RELEASE   = 0x100000;
constexpr uint32_t SPELL_ATTR_RANGED         = 0x2;
constexpr uint32_t SPELL_FAILED_NOT_READY    = 59;
constexpr uint32_t ERR_PLAYER_DIED_S         = 68;
constexpr uint32_t EVENT_PLAYER_STAND        = 259;
constexpr uint32_t EVENT_PLAYER_SIT          = 260;

bool Immobile(int32_t state) {
  return (uint32_t)state < NUM_ANIMSTATES && (s_animStates[state].flags & ASF_STAND_TRANSITION);
}

bool InParty(uint64_t guid) {
  for (int32_t slot = 0; slot < 4; ++slot)
    if (guid && CGGameUI::GetPartyMemberGUID(slot) == guid)
      return true;
  return false;
}

bool RenderOwnName() {
  CVar* cvar = CVarLookup("UnitNameRenderOwn");
  return cvar && cvar->m_intValue != 0;
}

}  // namespace

uint64_t CGPlayer_C::GetLocalTargetGUID() {
  uint64_t target = CGGameUI::GetTargetGUID();
  return target && target == m_attackTarget ? target : CGUnit_C::GetLocalTargetGUID();
}

// The server marks the active player for the combat log's debug mode with this flag.
void CGPlayer_C::OnSwimmingFlagChanged() {
  if (IsActive())
    CombatLogDebugSetMode((GetUnitFlags() & UNIT_FLAG_SWIMMING_DEBUG) != 0);
}

void CGPlayer_C::OnHealthZero() {
  CGUnit_C::OnHealthZero();
  if (IsActive()) {
    CGGameUI::Target(0);
    CGGameUI::ClearInteractNPC(CGGameUI::GetInteractNPC());
    CGGameUI::CloseLoot(1, 0);
    QueryAllQuestGiverStatus();
    if (GetUnitFlags() & UNIT_FLAG_GHOST_RELEASE)
      RepopMe();
    return;
  }
  if (InParty(GetGUID()))
    CGGameUI::DisplayError(ERR_PLAYER_DIED_S, GetName());
}

// In the air the death state waits for the landing (the mover refreshes it then).
void CGPlayer_C::OnDeath() {
  CGUnit_C::OnDeath();
  ShowKillerName();
  if (IsActive() && !(GetMovement()->m_moveFlags & MOVEFLAG_FALLING))
    CGGameUI::UpdatePlayerDeathState();
}

void CGPlayer_C::SetTorsoAnimState(int32_t state) {
  int32_t old = m_torsoState;
  CGUnit_C::SetTorsoAnimState(state);
  if (old != state && (m_sheatheAnims[0] != -1 || m_sheatheAnims[1] != -1))
    ResetSheatheAnims(0);
}

void CGPlayer_C::SetBaseAnimState(int32_t state) {
  int32_t old = m_baseState;
  CGUnit_C::SetBaseAnimState(state);
  if (!IsActive() || old == state || Immobile(old) == Immobile(state))
    return;
  if (WorldFrameHooks().InputUpdateMovement)
    WorldFrameHooks().InputUpdateMovement();
}

int CGPlayer_C::IsNameShown(uint32_t renderMode) {
  bool target = CGGameUI::GetTargetGUID() == GetGUID();
  if (GetGUID() == ClntObjMgrGetActivePlayer() && !RenderOwnName())
    return 0;
  if ((GetUnitFlags() & UNIT_FLAGS_FADED) && !target)
    return 0;
  switch (renderMode) {
    case 1:         return target;
    case 2: case 3: return 1;
    default:        return 0;
  }
}

void CGPlayer_C::OnMounted() {
  if (CGUnit_C* target = PlayerUnitByGUID(CGGameUI::GetTargetGUID()))
    target->OnSelectionChanged();   // the name's place
}

void CGPlayer_C::OnDismounted() { OnMounted(); }

int CGPlayer_C::IsMountAllowed() {
  if (GetUnitFlags() & UNIT_FLAG_GHOST_RELEASE)
    return 1;
  bool groupFlag = false;
  if (!m_entity || !CWorld::QueryEntityGroupFlag(m_entity, &groupFlag))
    return 1;   // not inside a map-object group
  return groupFlag;
}

void CGPlayer_C::OnStandStateChanged(uint32_t, uint32_t newState) {
  if (!IsActive())
    return;
  if (!newState) {
    CGScriptEvents::SignalEvent(EVENT_PLAYER_STAND);
    return;
  }
  CGScriptEvents::SignalEvent(EVENT_PLAYER_SIT);
  if (GetUnitFlags() & UNIT_FLAG_LOOTING)
    CGGameUI::CloseLoot(1, 0);
  SetCombatMode(0);
}

void CGPlayer_C::OnLevelChanged() {
  if (IsActive()) {
    CGSpellBookFrame::SignalSpellsChanged();
    CGGameUI::UpdateTrainerServices();
    QueryAllQuestGiverStatus();
  }
  CGUnit_C::OnLevelChanged();
}

// The unit's rule without its answer for ranged spells: the ranged weapon's delay, when its record
// is cached, is added instead (in 64 bits, then clamped).
int32_t CGPlayer_C::GetSpellCastTime(const SpellRec* spell) {
  int64_t ms = 0;
  if (!RecordCastTime(spell, &ms))
    return 0;
  if (spell->m_Attributes & SPELL_ATTR_RANGED)
    if (CGItem_C* ranged = SlotItem(INVSLOT_RANGED))
      if (const ItemStats_C* record = ranged->GetItemStats())
        ms += record->m_delay;
  return ClampCastTime(ms);
}

void CGPlayer_C::SignalUnitAttack() { CGScriptEvents::SignalEvent(EVENT_UNIT_ATTACK, "player"); }

void CGPlayer_C::SignalUnitDefense() {
  SignalUnitAttack();
  CGScriptEvents::SignalEvent(EVENT_UNIT_DEFENSE, "player");
}

// Tracking stops for good here; it comes back only through RestorePlayerTracking.
void CGPlayer_C::OnSpellCastStart(const SpellRec* spell, uint32_t reason) {
  StopTracking(0);
  if (!spell || !(spell->m_Attributes & SPELL_ATTR_RANGED))
    return;
  if ((uint32_t)spell->m_ID == m_castingSpell && reason == SPELL_FAILED_NOT_READY)
    return;
  UpdateReadyAnim(0);
  PlayBaseAnim(0);
}
