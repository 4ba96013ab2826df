// Combat mode: the local player's intent to fight its target. A repeating check measures range
// and facing and asks the server to start or stop the melee swing; a second timer stops the swing
// when the victim runs off. Main thread only; both timers are the client's GUID timers.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Player_CInt.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Object/ObjectClient/UnitHooks.h"
#include "Object/ObjectClient/UnitInt.h"

#include "Console/ConsoleVar.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGGameUI.h"
#include "YErr.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t ERR_OUT_OF_RANGE           = 112;
constexpr uint32_t ERR_NO_ATTACK_TARGET       = 141;
constexpr uint32_t ERR_INVALID_ATTACK_TARGET  = 142;
constexpr uint32_t ERR_ATTACK_PACIFIED        = 143;
constexpr uint32_t ERR_ATTACK_DEAD            = 144;
constexpr uint32_t ERR_BADATTACKFACING        = 195;
constexpr uint32_t ERR_BADATTACKPOS           = 196;
constexpr uint32_t ERR_CANTATTACK_NOTSTANDING = 208;

constexpr uint32_t UNIT_FLAG_PACIFIED   = 0x20000;   // may not attack
constexpr uint32_t UNIT_FLAG_NO_SWING   = 0x2000;
// Index of a 32-bit word in the unit's data, not a byte offset; UnitFloat reads it.
constexpr uint32_t UF_COMBATREACH       = 143;       // floats of the unit section
constexpr uint32_t UF_WEAPONREACH       = 144;
constexpr uint32_t CHECK_INTERVAL_MS    = 500;
constexpr uint32_t ATTACK_BREAK_MS      = 500;
constexpr float    START_RANGE_SQ       = 109.2025f;   // 10.45 yards
constexpr float    BREAK_RANGE_SQ       = 100.0f;      // 10 yards once the player swung
constexpr float    REACH_BONUS          = 1.3333334f;
// Closer than this the direction between the two positions means little, so RunCombatModeCheck
// skips the facing test.
constexpr float    FACING_TEST_MIN_SQ   = 0.11111111f; // a third of a yard
constexpr double   FACING_HALF_WINDOW   = 1.2217305;   // 70 degrees
constexpr double   TWO_PI               = 6.283185307179586;
constexpr int      REACTION_FRIENDLY    = 4;
constexpr uint32_t CANCEL_REASON_COMBAT = 14;
constexpr uint32_t SPELL_COL4_CANCEL_AND_SHEATHE = 0x2;
constexpr uint32_t SPELL_COL15_CANCEL           = 0x8;

// Zero means no timer is pending. The ids are shared by the whole file, so at most one check of
// each kind is tracked at a time.
uint32_t s_combatModeTimer;
uint32_t s_attackBreakTimer;

void PlayerCombatModeHandler(const EvtIdleData*, void*, uint64_t guid);
void PlayerAttackBreakHandler(const EvtIdleData*, void*, uint64_t guid);

// A NaN or infinity becomes 0. Otherwise a NaN in the reach sum would make the out-of-range
// comparison false and let the swing through at any distance.
float UnitFloat(CGUnit_C* unit, uint32_t word) {
  float value;
  memcpy(&value, &unit->m_unit->words[word], sizeof value);
  return std::isfinite(value) ? value : 0.0f;
}

// The variable is looked up on each call, so a changed value applies from the next check on.
// PlayerInitialize registers it; without it the limit is 30 yards.
float MaxDistance() {
  CVar* cvar = CVarLookup("CombatModeMaxDistance");
  YASSERTTEXT(cvar, "g_combatModeMaxDistance");
  return cvar ? cvar->m_floatValue : 30.0f;
}

float DistanceSq(CGUnit_C* a, CGUnit_C* b) {
  NQuillan::C3Vector pa, pb;
  a->GetPosition(&pa);
  b->GetPosition(&pb);
  const float dx = pa.x - pb.x, dy = pa.y - pb.y, dz = pa.z - pb.z;
  return dx * dx + dy * dy + dz * dz;
}

double Wrap(double angle) {
  // fmod keeps the sign of its input, so -0.5 stays -0.5 and is then lifted by a full turn to
  // about 5.78.
  double a = std::fmod(angle, TWO_PI);
  return a < 0.0 ? a + TWO_PI : a;
}

// The player's facing lies within 70 degrees of the way to the target. Both ends and the facing are
// reduced into [0, 2pi) first, so nothing loops; a non-finite facing is bad facing.
bool FacesWithinWindow(float facing, float toTarget) {
  if (!std::isfinite(facing) || !std::isfinite(toTarget))
    return false;
  // Only the lower edge is wrapped; the facing is lifted by a turn when it lies below it. For a
  // target at angle 0 the window runs from 5.06 to 7.50: a facing of 0.5 becomes 6.78 and passes,
  // a facing of 2.0 becomes 8.28 and fails.
  const double low = Wrap((double)toTarget - FACING_HALF_WINDOW);
  double       f   = Wrap(facing);
  if (f < low)
    f += TWO_PI;
  return f <= low + 2.0 * FACING_HALF_WINDOW;
}

const SpellRec* CastRow(CGUnit_C* unit) {
  return unit->IsCasting() ? g_spellDB.GetRecord((int32_t)unit->m_castingSpell) : nullptr;
}

void PlayerCombatModeHandler(const EvtIdleData*, void*, uint64_t guid) {
  // Cleared first, because ScheduleCombatModeCheck does nothing while an id is set; a stale id
  // would end the repeating check after one run.
  s_combatModeTimer = 0;
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  if (object && object->IsA(TYPEMASK_PLAYER))
    static_cast<CGPlayer_C*>(object)->RunCombatModeCheck();
}

void PlayerAttackBreakHandler(const EvtIdleData*, void*, uint64_t guid) {
  if (ClntObjMgrGetMode() == 1)
    return;
  // This timer has fired, so its id is dropped before anything below can try to kill it.
  s_attackBreakTimer = 0;
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  // A game-master switch leaves a timer for a player that is no longer the active one.
  if (!object || !object->IsA(TYPEMASK_PLAYER) || guid != CGPlayer_C::GetActive())
    return;
  CGPlayer_C* player = static_cast<CGPlayer_C*>(object);
  // True keeps the attack alive and arms the next look in 500 ms; false stops the swing and leaves
  // no timer behind.
  if (player->CheckAttackBreak())
    s_attackBreakTimer = UnitHooks().SetGuidTimer(ATTACK_BREAK_MS, PlayerAttackBreakHandler, guid, nullptr);
  else
    player->AttackStop();
}

void KillAttackBreakTimer() {
  if (s_attackBreakTimer)
    UnitHooks().KillTimer(s_attackBreakTimer, reinterpret_cast<const void*>(PlayerAttackBreakHandler),
                          "PlayerAttackBreakHandler");
  s_attackBreakTimer = 0;
}

}  // namespace

uint32_t CGPlayer_C::CombatModeTimer() { return s_combatModeTimer; }
uint32_t CGPlayer_C::AttackBreakTimer() { return s_attackBreakTimer; }

int CGPlayer_C::IsInCombatMode() { return (m_flags & PLAYERFLAG_COMBATMODE) != 0; }

// ---- entering and leaving ----------------------------------------------------------------------------
int CGPlayer_C::AttackTarget() {
  YASSERTTEXT(GetGUID() == GetActive(), "GetGUID() == GetActive()");
  if (!CGGameUI::GetPlayerControl())
    return 0;
  // The call is a toggle: made in combat mode it leaves that mode and returns 0, the same value as
  // a refusal.
  if (IsInCombatMode()) {
    SetCombatMode(0);
    return 0;
  }
  if (IsDead())
    return CGGameUI::DisplayError(ERR_ATTACK_DEAD), 0;
  if (GetUnitFlags() & UNIT_FLAG_PACIFIED)
    return CGGameUI::DisplayError(ERR_ATTACK_PACIFIED), 0;
  uint64_t  targetGUID = CGGameUI::GetTargetGUID();
  CGUnit_C* target     = PlayerUnitByGUID(targetGUID);
  // A target is kept if the object manager does not know its GUID, or if it is a unit whose
  // reaction is below friendly. A friendly unit or a known object that is no unit is replaced by
  // the nearest enemy.
  const bool keep      = targetGUID && (!ClntObjMgrGetObjectPtr(targetGUID) ||
                                   (target && GetReaction(target, this) < REACTION_FRIENDLY));
  if (!keep) {
    CGGameUI::TargetNearestEnemy(false);
    targetGUID = CGGameUI::GetTargetGUID();
    target     = PlayerUnitByGUID(targetGUID);
  }
  if (!targetGUID)
    return CGGameUI::DisplayError(ERR_NO_ATTACK_TARGET), 0;
  MaxDistance();
  // A kept GUID without a unit ends here without an error, as there is no position to measure.
  if (!target)
    return 0;
  const float m = MaxDistance();
  if (DistanceSq(this, target) > m * m)
    return CGGameUI::DisplayError(ERR_OUT_OF_RANGE), 0;
  // RunCombatModeCheck repeats these conditions. If the two drifted apart, combat mode could be
  // entered here and ended by the first check.
  if (!IsDead() && !(GetUnitFlags() & UNIT_FLAG_NO_SWING) && !target->IsDead() && CanAttack(this, target)) {
    SetCombatMode(1);
    return 1;
  }
  CGGameUI::DisplayError(ERR_INVALID_ATTACK_TARGET);
  return 0;
}

void CGPlayer_C::SetCombatMode(int on) {
  // The work is done on the active player, whichever object the call was made on. Being pacified
  // blocks entering only, never leaving.
  CGPlayer_C* player = GetActivePtr();
  if (!player || (on && (player->GetUnitFlags() & UNIT_FLAG_PACIFIED)))
    return;
  // The earlier state separates a change from a repeat: a fresh entry gets its first check without
  // delay, a repeated one after 500 ms, and leaving twice skips the interface signal and the
  // animations.
  const uint32_t old = player->m_flags & PLAYERFLAG_COMBATMODE;
  if (on) {
    player->m_flags |= PLAYERFLAG_COMBATMODE;
    player->ScheduleCombatModeCheck(!old);
  } else {
    // Dropping the two error flags lets the next combat mode report bad position and bad facing
    // again.
    player->m_flags &= ~(PLAYERFLAG_COMBATMODE | PLAYERFLAG_BADPOSITION | PLAYERFLAG_BADFACING);
    player->KillCombatModeCheck();
    if (player->IsMeleeBusy())
      player->AttackStop();
    SpellHooks().CancelAutoRepeat();
    if (!old)
      return;
  }
  if (on && player->IsCasting()) {
    // An unknown row counts as no flags.
    if (const SpellRec* row = CastRow(player)) {
      // Either bit cancels the running cast; the first one also sets weapon mode 0, the mode used
      // below to bring out the melee weapons.
      if (row->m_Attributes & SPELL_COL4_CANCEL_AND_SHEATHE) {
        SpellHooks().CancelSpell(1, 1, CANCEL_REASON_COMBAT);
        player->SetWeaponMode(0);
      } else if ((uint32_t)row->m_Column15 & SPELL_COL15_CANCEL) {
        SpellHooks().CancelSpell(1, 1, CANCEL_REASON_COMBAT);
      }
    }
  }
  CGGameUI::SignalCombatState(on ? 1 : 0);
  // In states 1 and 2 ToggleSheath takes its SetWeaponMode(0) branch, so it does not come back
  // here to switch combat mode off.
  const uint32_t weaponState = player->GetSheathState();
  if (on && (weaponState == 1 || weaponState == 2))
    player->ToggleSheath(1);
  else if (on && player->m_weaponMode != -1 && player->m_weaponMode != 0)
    player->SetWeaponMode(0);   // a pending sheathe or bow: the melee weapons come out instead
  if (!player->IsCasting())
    player->PlayBaseAnim(0);
  if (player->m_rangedStandTimer) {
    player->UpdateReadyAnim(1);
    player->PlayBaseAnim(0);
    player->StartRangedStandTimer();
  }
  if (on && player->GetStandState() != 0)
    player->SetStandState(0);
}

void CGPlayer_C::ToggleSheath(int forced) {
  // These three conditions hold even for a forced call; forced only skips the test of
  // m_sheatheTimerAnim.
  if (IsDead() || m_torsoState == ANIM_STATE_EMOTE || IsCasting())
    return;
  if (!forced && m_sheatheTimerAnim != -1)
    return;
  const uint32_t weaponState = GetSheathState();
  if (weaponState == 1 || weaponState == 2) {
    SetWeaponMode(0);
  } else {
    // Putting the weapons away also ends combat mode. That call cannot loop back, since
    // SetCombatMode toggles the sheath only when switching on.
    SetWeaponMode(1);
    if (IsInCombatMode())
      SetCombatMode(0);
  }
  // Standing on its feet the unit picks the stance of the new weapons at once.
  const uint32_t stand = GetStandState();
  if (stand < UNIT_NUMSTANDSTATES && s_standStateIdle[stand] == ANIM_STATE_IDLE)
    PlayBaseAnim(0);
}

void CGPlayer_C::SheatheOnMove() {
  if (IsInCombatMode())
    return;
  // Already in state 1 with no other mode set: ToggleSheath would turn this around and bring the
  // weapons out.
  if (GetSheathState() == 1 && (m_weaponMode == -1 || m_weaponMode == 1))
    return;
  ToggleSheath(1);
}

// ---- the combat-mode check -----------------------------------------------------------------------------
uint32_t CGPlayer_C::GetCombatModeCheckInterval() {
  // Holds because SetCombatMode sets the flag before it schedules the check.
  YASSERTTEXT(IsInCombatMode(), "IsInCombatMode()");
  return CHECK_INTERVAL_MS;
}

void CGPlayer_C::ScheduleCombatModeCheck(int immediate) {
  // A pending check wins: an immediate request does not shorten its delay, and no second chain of
  // checks starts.
  if (s_combatModeTimer)
    return;
  const uint32_t delay = immediate ? 0 : GetCombatModeCheckInterval();
  s_combatModeTimer    = UnitHooks().SetGuidTimer(delay, PlayerCombatModeHandler, GetGUID(), nullptr);
}

void CGPlayer_C::KillCombatModeCheck() {
  if (s_combatModeTimer)
    UnitHooks().KillTimer(s_combatModeTimer, reinterpret_cast<const void*>(PlayerCombatModeHandler),
                          "PlayerCombatModeHandler");
  s_combatModeTimer = 0;
}

void CGPlayer_C::KillCombatTimers() {
  // With no active player left, the timer is killed directly, since its id outlives the player
  // object.
  if (CGPlayer_C* player = GetActivePtr())
    player->KillCombatModeCheck();
  else if (s_combatModeTimer)
    UnitHooks().KillTimer(s_combatModeTimer, reinterpret_cast<const void*>(PlayerCombatModeHandler),
                          "PlayerCombatModeHandler"),
        s_combatModeTimer = 0;
  KillAttackBreakTimer();
}

bool CGPlayer_C::IsInAttackStartRange(CGUnit_C* unit) { return DistanceSq(this, unit) < START_RANGE_SQ; }

void CGPlayer_C::RunCombatModeCheck() {
  CGUnit_C* target = PlayerUnitByGUID(CGGameUI::GetTargetGUID());
  // A target the object manager does not know has no place or state: combat mode ends.
  if (!target) {
    SetCombatMode(0);
    if (IsMeleeBusy())
      AttackStop();
    return;
  }
  const float d2 = DistanceSq(this, target);
  const float m  = MaxDistance();
  // These failures end combat mode and return before the next check is scheduled. Range and facing
  // failures further down only stop the swing, so it can resume once the player moves or turns.
  if (IsDead() || (GetUnitFlags() & UNIT_FLAG_NO_SWING) || target->IsDead() || !CanAttack(this, target) ||
      m * m < d2) {
    SetCombatMode(0);
    if (IsMeleeBusy())
      AttackStop();
    return;
  }
  // With all four values at 1.5 the reach is 7.33 yards, about 53.8 squared: a target 7 yards away
  // (49) passes, one 8 yards away (64) does not.
  const float reach = UnitFloat(target, UF_WEAPONREACH) + UnitFloat(target, UF_COMBATREACH) +
                      UnitFloat(this, UF_WEAPONREACH) + UnitFloat(this, UF_COMBATREACH) + REACH_BONUS;
  if (d2 > reach * reach) {
    OnAttackOutOfRange(target->GetGUID());
    if (IsMeleeBusy())
      AttackStop();
  } else if (d2 >= FACING_TEST_MIN_SQ && !FacesWithinWindow(GetFacing(), [&] {
               NQuillan::C3Vector from, to;
               GetPosition(&from);
               target->GetPosition(&to);
               return MovementGetFacing(from, to);
             }())) {
    OnAttackBadFacing(target->GetGUID());
    if (IsMeleeBusy())
      AttackStop();
  } else if (!IsCasting() && !IsMeleeBusy()) {
    StartAttackOn(target);
  }
  if (CGPlayer_C* active = GetActivePtr())
    active->ScheduleCombatModeCheck(0);
}

bool CGPlayer_C::CheckAttackBreak() {
  // A victim that cannot be found counts as a broken attack.
  CGUnit_C* victim = PlayerUnitByGUID(m_attackTarget);
  if (!victim)
    return false;
  YASSERTTEXT(m_flags & PLAYERFLAG_ATTACKING, "m_flags & 0x00000010");
  // Before the first swing the distance is not tested, so an attack begun beyond 10 yards is not
  // broken off while the player closes in.
  if (!(m_flags & PLAYERFLAG_SWUNG))
    return true;
  return DistanceSq(this, victim) < BREAK_RANGE_SQ;
}

// ---- the player's attack slots ---------------------------------------------------------------------------
void CGPlayer_C::AttackStart(uint64_t victim) {
  CGUnit_C::AttackStart(victim);
  m_flags = (m_flags & ~PLAYERFLAG_SWUNG) | PLAYERFLAG_ATTACKING;
  if (GetGUID() != GetActive() || ClntObjMgrGetMode() == 1)
    return;
  // The old timer goes first; overwriting its id would leave it running with nothing able to kill
  // it.
  KillAttackBreakTimer();
  s_attackBreakTimer = UnitHooks().SetGuidTimer(ATTACK_BREAK_MS, PlayerAttackBreakHandler, GetGUID(), nullptr);
}

// The attack-break check starts counting distance once the active player has swung.
void CGPlayer_C::OnHitResult(const UNITCOMBATROUND* round) {
  // The extra test for a zero attacker keeps it from matching an active GUID of zero when there is
  // no active player.
  if (round && round->attacker && round->attacker == GetActive())
    m_flags |= PLAYERFLAG_SWUNG;
  CGUnit_C::OnHitResult(round);
}

void CGPlayer_C::OnAttackStopped(uint64_t victim, uint32_t face) {
  m_flags &= ~(PLAYERFLAG_ATTACKING | PLAYERFLAG_SWUNG);
  // The same condition as in AttackStart, so another player's stop does not kill the local
  // player's timer.
  if (GetGUID() == GetActive() && ClntObjMgrGetMode() != 1)
    KillAttackBreakTimer();
  CGUnit_C::OnAttackStopped(victim, face);
}

void CGPlayer_C::OnAttackBadFacing(uint64_t victim) {
  if (GetGUID() != GetActive()) {
    CGUnit_C::OnAttackBadFacing(victim);
    return;
  }
  // The check runs every 500 ms, so without this flag the error would be shown again each time.
  if (m_flags & PLAYERFLAG_BADFACING)
    return;
  CGGameUI::DisplayError(ERR_BADATTACKFACING);
  m_flags |= PLAYERFLAG_BADFACING;
}

void CGPlayer_C::OnAttackCancelled(uint64_t) { SetCombatMode(0); }

void CGPlayer_C::OnAttackOutOfRange(uint64_t) {
  if (GetGUID() != GetActive() || (m_flags & PLAYERFLAG_BADPOSITION))
    return;
  CGGameUI::DisplayError(ERR_BADATTACKPOS);
  m_flags |= PLAYERFLAG_BADPOSITION;
}

void CGPlayer_C::OnAttackNotStanding(uint64_t) { CGGameUI::DisplayError(ERR_CANTATTACK_NOTSTANDING); }
