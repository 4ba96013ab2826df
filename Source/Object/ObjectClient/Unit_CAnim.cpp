// CGUnit_C: animation states. The base state (the whole body) is chosen from the mover, the torso
// state plays on top by priority, a mounted unit's movement states go to its mount. States turn
// into animation ids with the model's fallbacks; finished sequences come back through the
// per-unit ANIMENDDATA records and the anim-end queue.
#include "Object/ObjectClient/UnitInt.h"

#include "Base/CDataStore.h"
#include "FrameScript/FrameScript_Object.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "YMem.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t MSG_STANDSTATECHANGE = 244;
constexpr uint32_t EVENT_PLAYER_ALIVE   = 255;
constexpr uint32_t SOUNDTYPE_JUMPSTART  = 14;
constexpr uint32_t JUMP_SOUND_MS        = 300;
// The largest signed time, handed to ModelSetAnimationTime when a sequence should begin from its
// end, as one played with a negative speed must.
constexpr int32_t  AT_END_MS            = 0x7FFFFFFF;
constexpr uint32_t UPDATE_TORSO_FORCED  = 64;

uint32_t Now() { return OsGetAsyncTimeMs(); }

bool IsAttackState(int32_t s) { return CGUnit_C::IsSwingState(s); }
bool IsWoundState(int32_t s) { return CGUnit_C::IsHitReactionState(s); }

// Relies on the order of the queue types: everything from ANIMQUEUE_SITDOWN up to the end counts
// as a stand type, ANIMQUEUE_DEAD included, which Animate then exempts from waiting. A new combat
// type has to go below ANIMQUEUE_SITDOWN.
bool IsStandQueueType(uint32_t type) { return type >= ANIMQUEUE_SITDOWN && type < ANIMQUEUE_NUMTYPES; }

// The model runtime's finished-sequence callback: the record names the unit by GUID.
int AnimEndCallback(void* arg) {
  const ANIMENDDATA* data = static_cast<const ANIMENDDATA*>(arg);
  if (!data || !YASSERTTEXT(data->animID < NUM_OBJECTANIMATIONS, "animEndData->animID < NUM_OBJECTANIMATIONS"))
    return 1;
  // Looking the unit up by GUID means a sequence that ends after its unit has left the object
  // manager finds nothing and is dropped, instead of reaching through a stale pointer.
  CGObject_C* object = ClntObjMgrGetObjectPtr(data->unit);
  if (!object || !object->IsA(TYPE_UNIT))
    return 1;
  CGUnit_C* unit = static_cast<CGUnit_C*>(object);
  // The record must be the very one the unit now holds for this animation; a callback carrying a
  // different record is asserted and ignored.
  if (!YASSERTTEXT(unit->m_callbackList[data->animID] == data, "m_callbackList[animID]->unit == GetGUID()"))
    return 1;
  unit->OnAnimationFinished(data->animID);
  return 1;
}

}  // namespace

// ---- tables -------------------------------------------------------------------------------------------
const ANIMSTATEROW s_animStates[NUM_ANIMSTATES] = {
  {"ANIM_STATE_NONE", 0x20000, 0, 0},            {"ANIM_STATE_DEAD", 0x409, 1000, 0},
  {"ANIM_STATE_SPELL", 0, 50, 0},                {"ANIM_STATE_IDLE", 0x22000, 0, 0},
  {"ANIM_STATE_STOP", 0x22000, 0, 0},            {"ANIM_STATE_WALK", 0x22104, 5, 0},
  {"ANIM_STATE_RUN", 0x22104, 5, 0},             {"ANIM_STATE_WALK_BACKWARDS", 0x22904, 5, 0},
  {"ANIM_STATE_STRAFE_WALK_LEFT", 0x22104, 5, 0}, {"ANIM_STATE_STRAFE_WALK_RIGHT", 0x22104, 5, 0},
  {"ANIM_STATE_STRAFE_RUN_LEFT", 0x22104, 5, 0}, {"ANIM_STATE_STRAFE_RUN_RIGHT", 0x22104, 5, 0},
  {"ANIM_STATE_DIAG_WALK_LEFT", 0x22104, 10, 0}, {"ANIM_STATE_DIAG_WALK_RIGHT", 0x22104, 10, 0},
  {"ANIM_STATE_DIAG_RUN_LEFT", 0x22104, 10, 0},  {"ANIM_STATE_DIAG_RUN_RIGHT", 0x22104, 10, 0},
  {"ANIM_STATE_DIAG_BACKWARDS_LEFT", 0x22904, 10, 0}, {"ANIM_STATE_DIAG_BACKWARDS_RIGHT", 0x22904, 10, 0},
  {"ANIM_STATE_TURNING_LEFT", 0x22000, 5, 0},    {"ANIM_STATE_TURNING_RIGHT", 0x22000, 5, 0},
  {"ANIM_STATE_SWIM_IDLE", 0x2004, 0, 0},        {"ANIM_STATE_SWIM", 0x2104, 0, 0},
  {"ANIM_STATE_SWIM_STRAFE_LEFT", 0x2104, 0, 0}, {"ANIM_STATE_SWIM_STRAFE_RIGHT", 0x2104, 0, 0},
  {"ANIM_STATE_SWIM_BACKWARDS", 0x2104, 0, 0},   {"ANIM_STATE_KNEEL", 0, 0, 0},
  {"ANIM_STATE_RISE", 0, 0, 0},                  {"ANIM_STATE_WOUND", 0x21, 70, 1},
  {"ANIM_STATE_CRITICALWOUND", 0x21, 70, 1},     {"ANIM_STATE_STUN", 0x9, 60, 11},
  {"ANIM_STATE_ATTACK_HIT", 0x2231, 80, 0},      {"ANIM_STATE_ATTACK_READY", 0x22020, 0, 0},
  {"ANIM_STATE_ATTACK_MISS", 0x2231, 70, 10},    {"ANIM_STATE_ATTACKOFF_HIT", 0x2231, 80, 0},
  {"ANIM_STATE_ATTACKOFF_MISS", 0x2231, 70, 10}, {"ANIM_STATE_PARRY", 0x2020, 70, 1},
  {"ANIM_STATE_DODGE", 0x2020, 70, 1},           {"ANIM_STATE_SPELLPRECAST", 0x2B, 71, 0},
  {"ANIM_STATE_SPELLCAST", 0x40211, 72, 10},     {"ANIM_STATE_NPC_OBSOLETE", 0, 50, 0},
  {"ANIM_STATE_BLOCK", 0x20, 75, 0},             {"ANIM_STATE_JUMPING", 0x22001, 90, 0},
  {"ANIM_STATE_JUMP_LANDING", 0x22001, 90, 0},   {"ANIM_STATE_FALLING", 0x22001, 90, 0},
  {"ANIM_STATE_LOOTBEGIN", 0x488, 41, 0},        {"ANIM_STATE_LOOTEND", 0xC8, 40, 0},
  {"ANIM_STATE_EMOTE", 0x20021, 30, 0},          {"ANIM_STATE_SPELLIMPACT", 0x20025, 81, 0},
  {"ANIM_STATE_MOUNTED", 0x4024, 100, 0},        {"ANIM_STATE_SPECIALMOUNTANIM", 0x2000, 20, 0},
  {"ANIM_STATE_SITDOWN", 0x30005, 2, 0},         {"ANIM_STATE_SITTING", 0xA0005, 1, 0},
  {"ANIM_STATE_SITUP", 0x30005, 3, 0},           {"ANIM_STATE_SLEEPDOWN", 0x30005, 2, 0},
  {"ANIM_STATE_SLEEPING", 0xA0005, 1, 0},        {"ANIM_STATE_SLEEPUP", 0x30005, 3, 0},
  {"ANIM_STATE_SITCHAIRLOW", 0xA0004, 1, 0},     {"ANIM_STATE_SITCHAIRMEDIUM", 0xA0004, 1, 0},
  {"ANIM_STATE_SITCHAIRHIGH", 0xA0004, 1, 0},    {"ANIM_STATE_KNEELDOWN", 0x30005, 2, 0},
  {"ANIM_STATE_KNEELING", 0xA0005, 1, 0},        {"ANIM_STATE_KNEELUP", 0x30005, 3, 0},
  {"ANIM_STATE_CHANNELSPELL", 0x8221, 29, 0},    {"ANIM_STATE_SPELLAURA", 0x21, 29, 0},
};

// Indexed by stand state and read as the last resort of ChooseBaseAnimState, once no movement or
// combat state applies. Stand state 3, for example, rests in ANIM_STATE_SLEEPING. The order must
// match the stand state values.
const int32_t s_standStateIdle[UNIT_NUMSTANDSTATES] = {
  ANIM_STATE_IDLE, ANIM_STATE_SITTING, ANIM_STATE_IDLE, ANIM_STATE_SLEEPING, ANIM_STATE_SITCHAIRLOW,
  ANIM_STATE_SITCHAIRMEDIUM, ANIM_STATE_SITCHAIRHIGH, ANIM_STATE_DEAD, ANIM_STATE_KNEELING,
};

// Indexed by queue type. PlayQueuedAnim skips an INVALID_ANIM_STATE entry, since the combat types
// and ANIMQUEUE_SITCHAIRUP are played by other means there.
const int32_t s_standStateAnims[ANIMQUEUE_NUMTYPES] = {
  INVALID_ANIM_STATE, INVALID_ANIM_STATE, INVALID_ANIM_STATE, ANIM_STATE_SITDOWN, ANIM_STATE_SITUP,
  ANIM_STATE_SLEEPDOWN, ANIM_STATE_SLEEPUP, ANIM_STATE_SITCHAIRLOW, INVALID_ANIM_STATE, ANIM_STATE_SITCHAIRLOW,
  ANIM_STATE_SITCHAIRMEDIUM, ANIM_STATE_SITCHAIRHIGH, ANIM_STATE_DEAD, ANIM_STATE_KNEELDOWN, ANIM_STATE_KNEELUP,
};

// Indexed by the stand state being left. ANIMQUEUE_NONE is refused by QueueAnim, so leaving state
// 0 or 7 queues no rising animation.
const uint32_t s_standUpQueue[UNIT_NUMSTANDSTATES] = {
  ANIMQUEUE_NONE, ANIMQUEUE_SITUP, ANIMQUEUE_SITCHAIRUP, ANIMQUEUE_SLEEPUP, ANIMQUEUE_SITCHAIRUP,
  ANIMQUEUE_SITCHAIRUP, ANIMQUEUE_SITCHAIRUP, ANIMQUEUE_NONE, ANIMQUEUE_KNEELUP,
};

// Indexed by the stand state being entered. Together with s_standUpQueue it splits a change into
// two steps: from state 1 to 3, ANIMQUEUE_SITUP is queued first and ANIMQUEUE_SLEEPDOWN after it.
const uint32_t s_standDownQueue[UNIT_NUMSTANDSTATES] = {
  ANIMQUEUE_NONE, ANIMQUEUE_SITDOWN, ANIMQUEUE_SITCHAIR, ANIMQUEUE_SLEEPDOWN, ANIMQUEUE_SITCHAIRLOW,
  ANIMQUEUE_SITCHAIRMEDIUM, ANIMQUEUE_SITCHAIRHIGH, ANIMQUEUE_DEAD, ANIMQUEUE_KNEELDOWN,
};

namespace {

// Both ends are inclusive, so a single animation is written with first equal to last.
struct ANIMRANGE {
  uint32_t first, last;
  uint8_t  callback;
};

// Maps animation ids to the ANIMCB_ kind that OnAnimationFinished switches on. The ranges do not
// overlap; if they did, the later entry would win, because the constructor of ANIMROWS writes them
// in order. An id in none of them keeps callback 0 and is neither hooked for its end nor accepted
// by QueueAnimEnd.
constexpr ANIMRANGE s_callbackRanges[] = {
  {0, 0, ANIMCB_END_FORCED},   {3, 3, ANIMCB_END_FORCED},     {1, 1, ANIMCB_DEATH},      {131, 131, ANIMCB_DEATH},
  {5, 5, ANIMCB_RUN},          {8, 10, ANIMCB_COMBAT},        {14, 14, ANIMCB_COMBAT},   {20, 24, ANIMCB_COMBAT},
  {36, 36, ANIMCB_COMBAT},     {16, 19, ANIMCB_COMBAT},       {85, 88, ANIMCB_COMBAT},   {117, 117, ANIMCB_COMBAT},
  {30, 30, ANIMCB_COMBAT},     {31, 33, ANIMCB_TORSO},        {51, 59, ANIMCB_TORSO},    {60, 84, ANIMCB_TORSO},
  {95, 95, ANIMCB_TORSO},      {113, 113, ANIMCB_TORSO},      {118, 123, ANIMCB_TORSO},  {129, 129, ANIMCB_TORSO},
  {133, 133, ANIMCB_TORSO},    {34, 35, ANIMCB_NPC},          {37, 37, ANIMCB_JUMPSTART}, {39, 39, ANIMCB_REPLAY_BASE},
  {46, 46, ANIMCB_RANGED},     {49, 49, ANIMCB_RANGED},       {50, 50, ANIMCB_LOOT},     {89, 90, ANIMCB_SHEATH},
  {96, 96, ANIMCB_REPLAY_BASE}, {98, 99, ANIMCB_REPLAY_BASE}, {101, 101, ANIMCB_REPLAY_BASE},
  {114, 114, ANIMCB_REPLAY_BASE}, {116, 116, ANIMCB_REPLAY_BASE}, {105, 106, ANIMCB_RELOAD},
  {112, 112, ANIMCB_RELOAD},   {107, 107, ANIMCB_THROWN},
};

// Animations on both models' hook lists; the other animations with a callback (and
// FishingLoop) are on the unit's own model's only.
constexpr uint32_t s_bothHooks[] = {0, 3, 5, 8, 9, 10, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 30, 36, 37, 39, 85, 86, 87, 88, 117};

struct ANIMFLAGROW {
  uint32_t animation;
  uint8_t  flags;
};
constexpr ANIMFLAGROW s_animFlagRows[] = {
  {1, 0x6}, {6, 0x4}, {131, 0x6}, {132, 0x4}, {59, 0x1}, {67, 0x10}, {113, 0x10}, {122, 0x10}, {123, 0x10},
  {95, 0x8}, {121, 0x8}, {127, 0x8},
};

// Expands the compact lists into one row per animation id while compiling. An id outside the array
// would then be a compile error and not a stray write.
struct ANIMROWS {
  ANIMROW rows[NUM_ANIMATIONROWS] = {};
  constexpr ANIMROWS() {
    for (const ANIMRANGE& r : s_callbackRanges)
      for (uint32_t a = r.first; a <= r.last; ++a)
        rows[a].callback = r.callback, rows[a].hook = 1;
    // Row 134 gets a hook bit but no callback kind, and both hooking loops ask for both, so no end
    // callback is set for it.
    rows[134].hook = 1;
    // Must follow the range loop, which sets hook to 1 and would undo this. Hook bit 1 stands for
    // the unit's own model and bit 2 for the mount: animation 5 ends with 3 and reports from both,
    // animation 31 keeps 1 and reports from the unit's model alone.
    for (uint32_t a : s_bothHooks)
      rows[a].hook = 3;
    for (const ANIMFLAGROW& f : s_animFlagRows)
      rows[f.animation].flags = f.flags;
  }
};

// Built by the compiler: the table needs no guard on every look-up.
constexpr ANIMROWS s_animRows;

}  // namespace

const ANIMROW* UnitAnimRows() { return s_animRows.rows; }

// ---- helpers -----------------------------------------------------------------------------------------
bool CGUnit_C::ModelHas(uint32_t animID) {
  // Without a model, or with an id outside the table, the answer is false, so callers take their
  // fallback. That also lets them pass a negative override cast to unsigned.
  HMODEL model = CharModel();
  return model && animID < NUM_OBJECTANIMATIONS && ModelHasAnimation(model, animID);
}

// Without a spell-proc override the answer needs no look at the model.
uint32_t CGUnit_C::StandAnim() {
  if (m_spellProcStandAnim == ANIM_STAND)
    return ANIM_STAND;
  return ModelHas((uint32_t)m_spellProcStandAnim) ? (uint32_t)m_spellProcStandAnim : ANIM_STAND;
}

uint32_t CGUnit_C::WalkAnim() {
  if (m_spellProcWalkAnim == ANIM_WALK)
    return ANIM_WALK;
  return ModelHas((uint32_t)m_spellProcWalkAnim) ? (uint32_t)m_spellProcWalkAnim : ANIM_WALK;
}

uint32_t CGUnit_C::GetStandState() const {
  // The low byte of this word is the stand state and the top byte the sheath state: 0x02000003
  // reads as stand state 3 and sheath state 2. Values out of range read as 0, so the result can
  // index the stand state tables directly.
  uint32_t state = m_unit->words[UF_BYTES_1] & 0xFF;
  return state < UNIT_NUMSTANDSTATES ? state : 0;
}

uint32_t CGUnit_C::GetSheathState() const {
  uint32_t state = m_unit->words[UF_BYTES_1] >> 24;
  return state < 3 ? state : 0;
}

// True while a stand change is waiting in the queue or its transition is being played.
// SetStandState refuses new requests during that time.
int CGUnit_C::IsImmobileAnimState() const {
  return (m_displayFlags & UNITDISP_STAND_QUEUED) || (State(m_baseState).flags & ASF_STAND_TRANSITION);
}

// A queued stand change rules this out, so a unit about to get up counts as immobile and no longer
// as seated.
int CGUnit_C::IsSeatedAnimState() const {
  return (State(m_baseState).flags & ASF_SEATED) && !(m_displayFlags & UNITDISP_STAND_QUEUED);
}

// Turns a state into an animation id by combining the model's capability flags with the choices
// stored on the unit. The cast, kit and impact states give UNITANIM_NONE when nothing was chosen,
// so callers must range-check the result before using it as an index. Several ids are returned
// without asking whether the model has them.
uint32_t CGUnit_C::AnimationOfState(int32_t state) {
  switch (state) {
    case ANIM_STATE_DEAD: {
      float level = 0.0f;
      bool  drown = false;
      if ((m_animFlags & UNITANIM_HAS_DROWN) && m_entity &&
          CWorld::GetEntityLiquidStatus(m_entity, &level, nullptr, nullptr, nullptr)) {
        NQuillan::C3Vector feet;
        GetPosition(&feet);
        // A unit drowns when the liquid stands more than half its model height above its feet.
        // With the surface at 12, the feet at 10 and a height of 3, the depth 2 exceeds 1.5 and
        // ANIM_DROWN is chosen. OnDeathFinished asks again to pick the matching final pose.
        drown = level - feet.z > 0.5f * m_modelHeight;
      }
      return drown ? ANIM_DROWN : ANIM_DEATH;
    }
    case ANIM_STATE_SPELL: return ANIM_SPELL;
    case ANIM_STATE_STOP:  return ModelHas(ANIM_STOP) ? ANIM_STOP : StandAnim();
    case ANIM_STATE_WALK: case ANIM_STATE_STRAFE_WALK_LEFT: case ANIM_STATE_STRAFE_WALK_RIGHT:
    case ANIM_STATE_DIAG_WALK_LEFT: case ANIM_STATE_DIAG_WALK_RIGHT:
      return WalkAnim();
    case ANIM_STATE_RUN: case ANIM_STATE_STRAFE_RUN_LEFT: case ANIM_STATE_STRAFE_RUN_RIGHT:
    case ANIM_STATE_DIAG_RUN_LEFT: case ANIM_STATE_DIAG_RUN_RIGHT:
      return ANIM_RUN;
    case ANIM_STATE_WALK_BACKWARDS: case ANIM_STATE_DIAG_BACKWARDS_LEFT: case ANIM_STATE_DIAG_BACKWARDS_RIGHT:
      // A model without a backward walk gets the forward one; for states flagged
      // ASF_BACK_NO_WALKBACK, MoveSpeedFactor negates its speed and SetBaseAnim starts it at the
      // end, so it runs in reverse.
      return (m_animFlags & UNITANIM_HAS_WALKBACK) ? ANIM_WALKBACKWARDS : WalkAnim();
    case ANIM_STATE_TURNING_LEFT:        return ANIM_SHUFFLELEFT;
    case ANIM_STATE_TURNING_RIGHT:       return ANIM_SHUFFLERIGHT;
    case ANIM_STATE_SWIM_IDLE:           return ANIM_SWIMIDLE;
    case ANIM_STATE_SWIM:                return ANIM_SWIM;
    case ANIM_STATE_SWIM_STRAFE_LEFT:    return (m_animFlags & UNITANIM_HAS_SWIMLEFT) ? ANIM_SWIMLEFT : ANIM_SWIMIDLE;
    case ANIM_STATE_SWIM_STRAFE_RIGHT:   return (m_animFlags & UNITANIM_HAS_SWIMRIGHT) ? ANIM_SWIMRIGHT : ANIM_SWIMIDLE;
    case ANIM_STATE_SWIM_BACKWARDS:      return (m_animFlags & UNITANIM_HAS_SWIMBACK) ? ANIM_SWIMBACKWARDS : ANIM_SWIMIDLE;
    case ANIM_STATE_RISE:                return ANIM_RISE;
    case ANIM_STATE_WOUND:               return GetWoundAnim();
    case ANIM_STATE_CRITICALWOUND:       return ANIM_COMBATCRITICAL;
    case ANIM_STATE_STUN:                return ANIM_STUN;
    case ANIM_STATE_ATTACK_HIT: case ANIM_STATE_ATTACK_MISS:       return ChooseAttackAnim(0);
    case ANIM_STATE_ATTACKOFF_HIT: case ANIM_STATE_ATTACKOFF_MISS: return ChooseAttackAnim(1);
    case ANIM_STATE_PARRY:               return ChooseParryAnim();
    case ANIM_STATE_ATTACK_READY:
      // An unset ready sequence plays the stand animation; the fault is reported once.
      if (m_readySequence < 0 || (uint32_t)m_readySequence >= NUM_OBJECTANIMATIONS) {
        ReportOnce(UNITFAULT_READY_SEQUENCE, "m_readySequence != 0xffffffff (%s)", GetName() ? GetName() : "");
        return StandAnim();
      }
      return ModelHas((uint32_t)m_readySequence) ? (uint32_t)m_readySequence : StandAnim();
    case ANIM_STATE_DODGE:               return ANIM_DODGE;
    case ANIM_STATE_SPELLPRECAST:        return m_castAnim >= 0 ? (uint32_t)m_castAnim : UNITANIM_NONE;
    case ANIM_STATE_SPELLCAST: case ANIM_STATE_CHANNELSPELL: case ANIM_STATE_SPELLAURA:
      return m_kitAnim >= 0 ? (uint32_t)m_kitAnim : UNITANIM_NONE;
    case ANIM_STATE_BLOCK:               return ANIM_SHIELDBLOCK;
    case ANIM_STATE_JUMPING:             return ANIM_JUMPSTART;
    case ANIM_STATE_JUMP_LANDING:        return ANIM_JUMPEND;
    case ANIM_STATE_FALLING:             return ANIM_FALL;
    case ANIM_STATE_LOOTBEGIN: case ANIM_STATE_LOOTEND: return ANIM_LOOT;
    case ANIM_STATE_EMOTE:               return GetEmoteAnimation(m_currentEmote);
    case ANIM_STATE_SPELLIMPACT:         return m_impactAnim >= 0 ? (uint32_t)m_impactAnim : UNITANIM_NONE;
    case ANIM_STATE_MOUNTED:             return ANIM_MOUNT;
    case ANIM_STATE_SPECIALMOUNTANIM:    return ANIM_MOUNTSPECIAL;
    case ANIM_STATE_SITDOWN:             return ANIM_SITGROUNDDOWN;
    case ANIM_STATE_SITTING:             return ANIM_SITGROUND;
    case ANIM_STATE_SITUP:               return ANIM_SITGROUNDUP;
    case ANIM_STATE_SLEEPDOWN:           return ANIM_SLEEPDOWN;
    case ANIM_STATE_SLEEPING:            return ANIM_SLEEP;
    case ANIM_STATE_SLEEPUP:             return ANIM_SLEEPUP;
    case ANIM_STATE_SITCHAIRLOW:         return ANIM_SITCHAIRLOW;
    case ANIM_STATE_SITCHAIRMEDIUM:      return ANIM_SITCHAIRMED;
    case ANIM_STATE_SITCHAIRHIGH:        return ANIM_SITCHAIRHIGH;
    case ANIM_STATE_KNEELDOWN:           return ANIM_KNEELSTART;
    case ANIM_STATE_KNEELING:            return ANIM_KNEELLOOP;
    case ANIM_STATE_KNEELUP:             return ANIM_KNEELEND;
    default:                             return StandAnim();   // idle, kneel and the rest
  }
}

// ---- choosing the base state ---------------------------------------------------------------------------
int32_t CGUnit_C::ChooseBaseAnimState() {
  // The fields that choosing and playing the state read lie on separate lines of the record:
  // ask for them together.
  __builtin_prefetch(&m_unit->words[UF_FLAGS]);
  __builtin_prefetch(&m_unit->words[UF_BYTES_1]);
  __builtin_prefetch(&m_unit->words[UF_TARGET]);
  __builtin_prefetch(m_obj);
  // Zero health alone is not enough: either the death has been marked with UNITANIM_DEAD, or the
  // unit is still being set up and should appear dead straight away. Otherwise the choice goes on
  // as for a living unit, and SetBaseAnim decides whether a dead unit may play it.
  if (IsDead() && ((m_animFlags & UNITANIM_DEAD) || !(m_displayFlags & UNITDISP_INITIALISED))) {
    SetTorsoAnimState(ANIM_STATE_NONE);
    return ANIM_STATE_DEAD;
  }
  // A player's own rules need the whole player: not before its post-initialisation.
  const bool player = m_playerRules;
  // ANIM_STATE_NONE is zero, so a zero answer means looting has no say and the choice continues.
  if (player)
    if (int32_t state = static_cast<CGPlayer_C*>(this)->GetLootAnimState())
      return state;
  const CMovement& m     = m_movement;
  uint32_t         flags = m.m_moveFlags;
  if (flags & MOVEFLAG_FALLING_FAR)
    return ANIM_STATE_FALLING;
  if (m.m_verticalSpeed != 0.0f)
    return ANIM_STATE_JUMPING;
  // One swimming direction is shown at a time: backward wins over strafing, strafing left over
  // right, and any of them over forward. There are no diagonal swim states.
  if (flags & MOVEFLAG_SWIMMING) {
    if (flags & MOVEFLAG_BACKWARD)     return ANIM_STATE_SWIM_BACKWARDS;
    if (flags & MOVEFLAG_STRAFE_LEFT)  return ANIM_STATE_SWIM_STRAFE_LEFT;
    if (flags & MOVEFLAG_STRAFE_RIGHT) return ANIM_STATE_SWIM_STRAFE_RIGHT;
    return (flags & MOVEFLAG_FORWARD) ? ANIM_STATE_SWIM : ANIM_STATE_SWIM_IDLE;
  }
  // Tested before the walk and run split, because moving backward has no run variant whatever the
  // speed.
  if (flags & MOVEFLAG_BACKWARD) {
    if (flags & MOVEFLAG_STRAFE_LEFT)  return ANIM_STATE_DIAG_BACKWARDS_LEFT;
    if (flags & MOVEFLAG_STRAFE_RIGHT) return ANIM_STATE_DIAG_BACKWARDS_RIGHT;
    return ANIM_STATE_WALK_BACKWARDS;
  }
  // Walking reaches up to twice the walk speed. With a walk speed of 2.5, a unit moving at 5.0
  // still walks and one at 7.0 runs.
  bool walking = m.m_currentSpeed <= 2.0f * m.m_walkSpeed;
  if (flags & MOVEFLAG_STRAFE_LEFT)
    return walking ? ANIM_STATE_STRAFE_WALK_LEFT : ANIM_STATE_STRAFE_RUN_LEFT;
  if (flags & MOVEFLAG_STRAFE_RIGHT)
    return walking ? ANIM_STATE_STRAFE_WALK_RIGHT : ANIM_STATE_STRAFE_RUN_RIGHT;
  // A forward flag with no speed falls through to the combat and stand states, so a unit that is
  // held in place does not run on the spot.
  if ((flags & MOVEFLAG_FORWARD) && m.m_currentSpeed > 0.0f)
    return walking ? ANIM_STATE_WALK : ANIM_STATE_RUN;
  // Combat mode counts for the local player alone and just while standing. The two tests below
  // ignore the stand state, so an attack target gives the ready pose even to a unit whose stand
  // state is not 0.
  if (player && GetStandState() == 0 && GetGUID() == ClntObjMgrGetActivePlayer() &&
      static_cast<CGPlayer_C*>(this)->IsInCombatMode())
    return ANIM_STATE_ATTACK_READY;
  if (!(GetUnitFlags() & UNIT_FLAG_KEEPS_TARGET_OUT) && m_attackTarget)
    return ANIM_STATE_ATTACK_READY;
  if (m_currentDamageInfo || (GetSheathState() == 2 && m_rangedStandTimer))
    return ANIM_STATE_ATTACK_READY;
  return s_standStateIdle[GetStandState()];
}

// A mounted unit takes two calls: the first seats the rider, the second chooses the movement
// state, which SetBaseAnim passes to the mount if it carries ASF_MOUNT_STATE. A chosen state
// without that flag is played by the rider.
void CGUnit_C::PlayBaseAnim(uint32_t playFlags) {
  if (GetUnitFlags() & UNIT_FLAG_MOUNTED)
    SetBaseAnim(ANIM_STATE_MOUNTED, playFlags);
  SetBaseAnim(ChooseBaseAnimState(), playFlags);
}

void CGUnit_C::ResetIdleAnim() {
  if (!(GetUnitFlags() & UNIT_FLAG_LOOTING))
    PlayBaseAnim(0);
}

void CGUnit_C::SetBaseAnimState(int32_t state) { m_baseState = state; }

// ---- playing the base state ----------------------------------------------------------------------------
void CGUnit_C::SetBaseAnim(int32_t state, uint32_t playFlags) {
  if (!YASSERTTEXT((uint32_t)state < NUM_ANIMSTATES, "newState < NUM_ANIMSTATES") || state == ANIM_STATE_NONE)
    return;
  const uint32_t  flags = State(state).flags;
  const ANIMROW*  rows  = UnitAnimRows();
  bool torsoWhole = m_torsoState && ((State(m_torsoState).flags & ASF_TORSO_WHOLE) ||
                                     (m_torsoAnim < NUM_OBJECTANIMATIONS && (rows[m_torsoAnim].flags & ANF_WHOLE_BODY)));
  // A torso animation that covers the whole body would be overwritten by the base, so the state is
  // noted without being played. m_baseAnim keeps naming the last base animation that was started.
  if (torsoWhole && !(flags & ASF_ENDS_TORSO)) {
    SetBaseAnimState(state);
    return;
  }
  // Sequences that run in reverse have to start from their last frame, since a negative speed from
  // time zero has nothing left to play. Callers can also ask for the end outright with
  // UNITPLAY_AT_END.
  bool atEnd = (playFlags & UNITPLAY_AT_END) || ((playFlags & UNITPLAY_RESTART) && (flags & ASF_RESTART_AT_END)) ||
               (flags & ASF_BACKWARDS) || ((flags & ASF_BACK_NO_WALKBACK) && !(m_animFlags & UNITANIM_HAS_WALKBACK));
  // The mount has its own state and animation fields, so m_baseState stays with the rider. Until
  // the mount is displayed and has a model the request is dropped, not remembered.
  if ((GetUnitFlags() & UNIT_FLAG_MOUNTED) && (flags & ASF_MOUNT_STATE)) {
    if (!(m_displayFlags & UNITDISP_MOUNTED) || !m_model)
      return;
    if (state == m_mountState && !(playFlags & UNITPLAY_RESTART))
      return;
    m_mountState = state;
    m_mountAnim  = AnimationOfState(state);
    SetAnimation(m_model, m_mountAnim, 2, nullptr);
    ApplySpeed(m_model, state, m_mountAnim, NUM_OBJECTBONES);
    if (atEnd)
      ModelSetAnimationTime(m_model, AT_END_MS, 0);
    return;
  }
  // Keeps a dead unit from leaving its death state, unless something holds the death back through
  // m_deathHoldCount.
  if (IsDead() && state != ANIM_STATE_DEAD && m_deathHoldCount == 0)
    return;
  uint32_t animation = AnimationOfState(state);
  // Both must match before the call is skipped, because one state can map to different animations
  // over time: ANIM_STATE_ATTACK_READY follows m_readySequence, for instance, and has to be played
  // again when that changes.
  if (!(playFlags & UNITPLAY_RESTART) && state == m_baseState && animation == m_baseAnim)
    return;
  int walkFlag  = animation == ANIM_STEALTHSTAND || (animation == ANIM_STAND && m_attackTarget);
  int wholeBody = 0;
  if (!PlayBaseAnimation(state, animation, walkFlag, &wholeBody))
    return;
  // Taken before the new state is stored, since ClearStrafeTwist needs the old and the new one.
  const int32_t previous = m_baseState;
  m_baseAnim = animation;
  SetBaseAnimState(state);
  SetSheatheReason(3, animation < NUM_OBJECTANIMATIONS && (rows[animation].flags & ANF_SHEATHES), 0);
  // A torso state that survives to this point means the base was started around it on the lower
  // spine split. In the other whole-body case PlayBaseAnimation has already ended the presentation
  // and cleared the torso.
  if (wholeBody && m_torsoState)
    EndCombatPresentation();
  if (atEnd && CharModel())
    ModelSetAnimationTime(CharModel(), AT_END_MS, 0);
  ClearStrafeTwist(previous, state);
  // Depends on the strafe and diagonal states being contiguous in the enumeration, from the first
  // strafe walk to the last diagonal backward state.
  if (state >= ANIM_STATE_STRAFE_WALK_LEFT && state <= ANIM_STATE_DIAG_BACKWARDS_RIGHT)
    ApplyStrafeTwist();
  UpdateLookAt();
}

// Starts the base animation in one of three ways: over the whole body when no torso plays or the
// state ends it, around the torso when the model has a lower spine bone, or by priority when it
// has none. A result of 1 means the state may be recorded, even if a stronger torso kept the
// animation from starting; wholeBody tells the first two cases from the third.
int CGUnit_C::PlayBaseAnimation(int32_t state, uint32_t animation, int walkFlag, int* wholeBody) {
  HMODEL model = CharModel();
  if (!model)
    return 0;
  const uint32_t flags     = State(state).flags;
  uint32_t       playFlags = ((flags & ASF_PLAY_FLAG_8) ? 8 : 0) | (walkFlag ? 1 : 0);
  if (!m_torsoState || (flags & ASF_ENDS_TORSO)) {
    ReleasePendingSpell(nullptr);
    EndCombatPresentation();
    if (m_torsoState == ANIM_STATE_EMOTE)
      SendEmoteState(0);
    if (!SetAnimation(model, animation, playFlags | 2, nullptr))
      return 0;
    // The replaced torso sequence will not report its own end, so its end is queued and its
    // follow-up work still happens at the next flush. Running it here would re-enter the base
    // animation code. NotePreemptedAttack reads m_torsoState and must come before the state is
    // cleared.
    if (m_torsoState) {
      NotePreemptedAttack(state);
      QueueAnimEnd(m_torsoAnim);
      SetTorsoAnimState(ANIM_STATE_NONE);
    }
    // The jump is joined at the point it has reached, so one first seen 450 ms into its flight
    // starts 450 ms into the sequence and makes no sound. The jump sound is kept for the first 300
    // ms.
    if (state == ANIM_STATE_JUMPING) {
      uint32_t jumpMs = m_movement.GetFallTime();
      ModelSetAnimationTime(model, (int32_t)jumpMs, 0);
      if (jumpMs < JUMP_SOUND_MS)
        PlaySoundType(SOUNDTYPE_JUMPSTART);
    }
    *wholeBody = 1;
  } else {
    const ANIMSTATEROW& torso = State(m_torsoState);
    // An idle base lets the legs join the torso's animation instead of standing still. The id is
    // changed in the local copy alone, so SetBaseAnim still records the idle animation as
    // m_baseAnim.
    if (state == ANIM_STATE_IDLE && (torso.flags & ASF_TORSO_TO_BASE)) {
      animation = m_torsoAnim;
      playFlags |= 4;
    }
    if (ModelHasBone(model, BONE_SPINELOW)) {
      // The torso keeps its bone track from the lower spine up; the base takes the rest.
      if (!SetAnimation(model, animation, playFlags | 2, nullptr))
        return 0;
      // Starting the base covers the whole model, so the torso's animation has to be put back on
      // the lower spine afterwards; the reverse order would lose it.
      if (m_torsoAnim < NUM_OBJECTANIMATIONS)
        SetBoneAnimation(model, m_torsoAnim, BONE_SPINELOW, 2);
      *wholeBody = 1;
    } else if (torso.priority < State(state).priority) {
      // With no bone to split at, the two compete for one track and the base needs a strictly
      // higher priority. A base of priority 5 against a torso of 70 starts nothing, yet the
      // function still returns 1 and the state is recorded for later.
      if (!SetAnimation(model, animation, playFlags | 2, nullptr))
        return 0;
      NotePreemptedAttack(state);
      EndCombatPresentation();
    }
  }
  ApplySpeed(model, state, animation, NUM_OBJECTBONES);
  return 1;
}

// ---- torso states --------------------------------------------------------------------------------------
void CGUnit_C::SetTorsoAnimState(int32_t state) {
  int32_t  old     = m_torsoState;
  uint32_t changed = State(old).flags ^ State(state).flags;
  // The bow string's drawing (the world update) lets go of a bow no longer drawn.
  if ((m_displayFlags & UNITDISP_BOW_DRAWN) && state != ANIM_STATE_SPELLPRECAST)
    m_displayFlags &= ~UNITDISP_BOW_DRAWN;
  if (old == ANIM_STATE_SPELLCAST && state != ANIM_STATE_SPELLCAST) {
    m_pendingCastAnim = -1;
    SetSheatheReason(1, 0, 0);
  }
  if (old == ANIM_STATE_EMOTE && state != ANIM_STATE_EMOTE)
    SetSheatheReason(6, 0, 1);
  // Stamped on entry alone, so asking for ANIM_STATE_SPELLCAST again while it plays keeps the
  // first tick.
  if (state == ANIM_STATE_SPELLCAST && old != ANIM_STATE_SPELLCAST)
    m_castStartTick = Now();
  // The exclusive-or is set when the old and new states differ in ASF_HOLDS_LEVELUP. A held
  // level-up is then handed on as pending; passing between two states that both hold it leaves it
  // waiting.
  if ((changed & ASF_HOLDS_LEVELUP) && (m_animFlags & UNITANIM_LEVELUP_HELD))
    m_animFlags = (m_animFlags & ~UNITANIM_LEVELUP_HELD) | UNITANIM_LEVELUP_PENDING;
  m_torsoState = state;
}

// Gives the speed that fits a sequence into the wanted time and stores the time window on the unit
// as it goes. A 2000 ms sequence wanted in 1000 ms runs at 2.0, and wanted in 4000 ms at 0.5, or
// at 1.0 under TORSO_SPEED_UP_ONLY. An unknown duration or a wanted time of 0 gives 1.0, but the
// window is written all the same.
float CGUnit_C::TimedSpeed(uint32_t animID, uint32_t wantedMs, uint32_t requestFlags) {
  uint32_t duration = 0;
  HMODEL   model    = CharModel();
  if (model)
    ModelGetAnimationDuration(model, animID, &duration);
  m_animStart    = Now();
  m_animEnd      = m_animStart + wantedMs;
  m_animDuration = wantedMs;
  if (!duration || !wantedMs || duration == wantedMs || (requestFlags & TORSO_NO_SPEED))
    return 1.0f;
  if ((requestFlags & TORSO_SPEED_UP_ONLY) && wantedMs >= duration)
    return 1.0f;
  return (float)((double)duration / wantedMs);
}

float CGUnit_C::MoveSpeedFactor(int32_t state, uint32_t animID) {
  bool     mountedState = (GetUnitFlags() & UNIT_FLAG_MOUNTED) && (m_displayFlags & UNITDISP_MOUNTED) && m_mountState;
  uint32_t flags        = State(mountedState ? m_mountState : state).flags;
  float    speed        = 1.0f;
  if ((flags & ASF_MOVE_SPEED) && (m_movement.m_moveFlags & MOVEFLAG_MASK_TRANSLATE)) {
    float  moveSpeed = 0.0f;
    HMODEL model     = mountedState ? m_model : CharModel();
    if (model)
      ModelGetAnimationMoveSpeed(model, animID, &moveSpeed);
    float scale = m_modelScale;
    // The negated comparison also catches a NaN scale, which a plain test for zero or less would
    // let through. Scale 1 is used so that the division below stays finite.
    if (!(scale > 0.0f) || !std::isfinite(scale)) {
      ReportOnce(UNITFAULT_MODEL_SCALE, "modelScale > 0.0f (%s)", GetName() ? GetName() : "");
      scale = 1.0f;
    }
    // An animation that reports no movement speed gets 0 and freezes, which avoids dividing by
    // zero.
    speed = moveSpeed > 0.0f ? (float)((double)m_movement.m_currentSpeed / ((double)moveSpeed * scale)) : 0.0f;
  }
  if ((flags & ASF_BACKWARDS) || ((flags & ASF_BACK_NO_WALKBACK) && !(m_animFlags & UNITANIM_HAS_WALKBACK)))
    speed = -speed;
  return speed;
}

// Passing NUM_OBJECTBONES as the bone means the whole model; a smaller number sets the speed of
// that bone's track.
void CGUnit_C::ApplySpeed(HMODEL model, int32_t state, uint32_t animID, uint32_t bone) {
  float speed = MoveSpeedFactor(state, animID);
  if (bone < NUM_OBJECTBONES)
    ModelSetBoneSpeed(model, bone, speed, 0);
  else
    ModelSetSpeed(model, speed, 0);
}

// The gate for upper-body states. It returns 0 for a refusal or failure and 1 when the state was
// started or had no animation to play. wantedMs stretches the animation to a given time, with 0
// leaving its own pace. Asking for ANIM_STATE_NONE gives the upper body back to the base.
int CGUnit_C::RequestTorsoState(int32_t state, uint32_t wantedMs, uint32_t requestFlags) {
  if (!YASSERTTEXT((uint32_t)state < NUM_ANIMSTATES, "state < NUM_ANIMSTATES"))
    return 0;
  const ANIMROW* rows = UnitAnimRows();
  if (state == ANIM_STATE_NONE) {
    if (!m_torsoState)
      return 0;
    const SpellRec* spell = m_castingSpell ? g_spellDB.GetRecord((int32_t)m_castingSpell) : nullptr;
    // While a spell with a cast time is still being cast, ending the torso state would drop the
    // casting pose, so the request becomes ANIM_STATE_SPELLPRECAST and goes through the normal
    // checks below.
    if (!spell || GetSpellCastTime(spell) <= 0) {
      m_torsoAnim = StandAnim();
      // The torso is cleared before PlayBaseAnim, so that SetBaseAnim finds no torso to hold it
      // back and can take the whole body.
      SetTorsoAnimState(ANIM_STATE_NONE);
      m_animStart = 0;
      PlayBaseAnim(0);
      // The base animation takes the upper body back, at the base state's speed. An unarmed
      // stand (no target, alive) and the stealth stand keep the lower spine's track.
      m_torsoAnim    = m_baseAnim;
      bool spineOnly = m_torsoAnim == ANIM_STEALTHSTAND || (m_torsoAnim == ANIM_STAND && !m_attackTarget && !IsDead());
      PlayTorsoAnimation(ANIM_STATE_NONE, m_torsoAnim, MoveSpeedFactor(m_baseState, m_torsoAnim),
                         spineOnly ? requestFlags : requestFlags | TORSO_WHOLE_BODY);
      return 1;
    }
    state = ANIM_STATE_SPELLPRECAST;
  }
  const ANIMSTATEROW& next = State(state);
  const uint32_t      base = State(m_baseState).flags;
  bool                forced = requestFlags & TORSO_FORCED;
  // This refusal and the next one hold even for a forced request: TORSO_FORCED overrides the base
  // state's veto and the priorities, not a base animation that bars torso play or a state that
  // does not restart itself.
  if (m_baseAnim < NUM_OBJECTANIMATIONS && (rows[m_baseAnim].flags & ANF_NO_TORSO))
    return 0;
  if (state == m_torsoState && !(next.flags & ASF_RESTARTS))
    return 0;
  if ((base & ASF_ENDS_TORSO) && !(base & ASF_ALLOWS_TORSO) && !forced)
    return 0;
  // The bonus counts for the newcomer and not for the state being played. A miss at 70 with bonus
  // 10 reaches 80 and may replace a hit at 80, but once it plays it defends with 70, so a wound at
  // 70 plus 1 can replace it.
  if (m_torsoState && next.priority + next.bonus < State(m_torsoState).priority && !forced)
    return 0;
  uint32_t animation = AnimationOfState(state);
  if (animation >= NUM_OBJECTANIMATIONS)
    return 1;
  if (animation == ANIM_HOLDBOW)
    StartRangedWeaponAnim(0);
  ShowThrownWeapon(0);
  EndCombatPresentation();
  ReleasePendingSpell(nullptr);
  PlayQueuedImpacts();
  m_torsoAnim = animation;
  // Set before anything is played, so each failure below has to clear it again. The torso then
  // ends up in ANIM_STATE_NONE and not in the state it had before the request.
  SetTorsoAnimState(state);
  HMODEL model = CharModel();
  if (!model) {
    SetTorsoAnimState(ANIM_STATE_NONE);
    return 0;
  }
  if (IsWoundState(state)) {
    m_woundStart               = Now();
    m_currentWoundAnimDuration = 0;
    // A wound without a known length is refused, as m_currentWoundAnimDuration would otherwise be
    // left at zero beside a fresh m_woundStart.
    if (!ModelGetAnimationDuration(model, animation, &m_currentWoundAnimDuration) || !m_currentWoundAnimDuration) {
      SetTorsoAnimState(ANIM_STATE_NONE);
      return 0;
    }
  }
  if (!PlayTorsoAnimation(state, animation, TimedSpeed(animation, wantedMs, requestFlags), requestFlags)) {
    SetTorsoAnimState(ANIM_STATE_NONE);
    return 0;
  }
  return 1;
}

// Picks between the whole model and the track from the lower spine up. The speed has to be set on
// the same target as the animation, or it would alter the legs' pace instead of the torso's. A
// base state without ASF_SPINE_TRACK gives up the whole body.
int CGUnit_C::PlayTorsoAnimation(int32_t state, uint32_t animation, float speed, uint32_t requestFlags) {
  HMODEL model = CharModel();
  if (!model || animation >= NUM_OBJECTANIMATIONS)
    return 0;
  bool whole = (requestFlags & TORSO_WHOLE_BODY) || (State(state).flags & ASF_TORSO_WHOLE) ||
               (UnitAnimRows()[animation].flags & ANF_WHOLE_BODY);
  if (!(State(m_baseState).flags & ASF_SPINE_TRACK) || whole) {
    if (!SetAnimation(model, animation, 2, nullptr))
      return 0;
    ModelSetSpeed(model, speed, 0);
    return 1;
  }
  if (!SetBoneAnimation(model, animation, BONE_SPINELOW, 2))
    return 0;
  ModelSetBoneSpeed(model, BONE_SPINELOW, speed, 0);
  return 1;
}

// Just writes a warning. It reads the torso state as it stands, so it has to be called before that
// state is cleared.
void CGUnit_C::NotePreemptedAttack(int32_t baseState) {
  if (IsAttackState(m_torsoState))
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "Warning, %s attack state %d preempted by state %d!",
                     GetName() ? GetName() : "", (int)m_torsoState, (int)baseState);
}

namespace {
bool Animates(const SpellVisualKitRec* kit) {
  return kit && kit->m_AnimID >= 0 && kit->m_AnimID < (int32_t)NUM_OBJECTANIMATIONS;
}
}  // namespace

// Decides what the upper body shows once its last animation is over. The first source that has
// something wins: an aura's state kit, the channelled spell's kit, the lasting emote from the
// unit's fields, and finally nothing, which returns the body to the base.
void CGUnit_C::UpdateTorsoFromKits(uint32_t requestFlags) {
  // The aura whose state kit animates (its slot chosen with the auras' state kits).
  uint32_t slot = (uint32_t)m_channelKitAuraSlot;
  if (slot < UNIT_AURA_SLOTS) {
    const SpellVisualKitRec* kit = UnitSpellKit(m_unit->words[UF_AURA + slot], SPELLVISUAL_KIT_STATE);
    if (Animates(kit)) {
      m_kitAnim = kit->m_AnimID;
      RequestTorsoState(ANIM_STATE_SPELLAURA, 0, requestFlags);
      return;
    }
  }
  const SpellVisualKitRec* channel = UnitSpellKit(m_unit->words[UF_CHANNEL_SPELL], SPELLVISUAL_KIT_CHANNEL);
  if (Animates(channel)) {
    m_kitAnim = channel->m_AnimID;
    RequestTorsoState(ANIM_STATE_CHANNELSPELL, 0, requestFlags);
    return;
  }
  if (uint32_t emote = m_unit->words[UF_EMOTE_STATE]) {
    PlayEmoteById((int32_t)emote, requestFlags);
    return;
  }
  // The next quest-giver emote waits from the end of the one shown.
  if (m_emoteQueue.Count() && m_torsoState == ANIM_STATE_EMOTE)
    m_emoteQueue[m_emoteQueue.Count() - 1].delay += Now();
  RequestTorsoState(ANIM_STATE_NONE, 0, requestFlags);
}

int CGUnit_C::PlayEmote(int32_t emote, uint32_t requestFlags) {
  // Stored before the request because AnimationOfState reads it from there; it keeps the new value
  // even when the request is refused.
  m_currentEmote = emote;
  return RequestTorsoState(ANIM_STATE_EMOTE, 0, requestFlags);
}

// Goes from the emote to its animation record and from there to the id. A gap in either table or
// an id out of range gives the stand animation, so the result can be played as it is.
uint32_t CGUnit_C::GetEmoteAnimation(int32_t emote) {
  const EmotesRec*     record = g_emotesDB.GetRecord(emote);
  const EmoteAnimsRec* anim   = record ? g_emoteAnimsDB.GetRecord(record->m_EmoteAnimID) : nullptr;
  if (!anim || anim->m_AnimID < 0 || anim->m_AnimID >= (int32_t)NUM_OBJECTANIMATIONS)
    return StandAnim();
  return (uint32_t)anim->m_AnimID;
}

void CGUnit_C::SetCastAnimation(int32_t animation) {
  HMODEL model = CharModel();
  // Which animations exist cannot be told before the model has loaded, so the wish is parked in
  // m_pendingCastAnim and m_castAnim keeps its old value.
  if (!model || !ModelIsLoaded(model, 0)) {
    m_pendingCastAnim = animation;
    return;
  }
  if (animation >= 0 && ModelHas((uint32_t)animation))
    m_castAnim = animation;
  else
    m_castAnim = ModelHas(ANIM_SPELLPRECAST) ? (int32_t)ANIM_SPELLPRECAST : -1;
}

// Settles which animation a spell kit can show on this model and stores it with the effects that
// go with it. Nothing is stored until an animation has been found, so a result of 0 leaves the
// previous kit animation and its pending effects as they were.
int CGUnit_C::SetKitAnimation(int32_t animation, int32_t pendingKit, int32_t pendingSound, int32_t pendingShakes,
                              int32_t* out) {
  if (animation < 0 || animation >= (int32_t)NUM_OBJECTANIMATIONS)
    return 0;
  uint32_t anim = (uint32_t)animation;
  // The three special attacks are interchangeable here: whichever the kit names, the weapon in
  // hand decides. A main-hand item has to be displayed, not be in sheath state 1, and actually
  // hang on the right hand; otherwise the unarmed one is used.
  if (anim == ANIM_SPECIAL1H || anim == ANIM_SPECIAL2H || anim == ANIM_SPECIALUNARMED) {
    uint32_t mainHand = GetVirtualItemDisplay(0);
    HMODEL   model    = CharModel();
    uint32_t attached = 0;
    if (model)
      ModelGetNumAttachedModels(model, ATTACH_HANDRIGHT, &attached);
    if (mainHand && GetSheathState() != 1 && attached) {
      const uint8_t* info = GetVirtualItemInfo(0);
      anim = info && info[3] == 17 ? ANIM_SPECIAL2H : ANIM_SPECIAL1H;
    } else {
      anim = ANIM_SPECIALUNARMED;
    }
  }
  // Steps down until the model has the animation. A missing ANIM_SPECIAL2H tries ANIM_ATTACK2HL
  // and then ANIM_ATTACK1H, which has no fallback and returns 0. The chains contain no loop, and a
  // new entry must keep it so or this would not end.
  while (!ModelHas(anim)) {
    uint32_t fallback;
    switch (anim) {
      case ANIM_ATTACK2HL: case ANIM_SPECIAL1H: case ANIM_KICK:                   fallback = ANIM_ATTACK1H; break;
      case ANIM_SPELLCASTDIRECTED: case ANIM_SPELLCASTOMNI: case ANIM_EMOTEUSESTANDING: fallback = ANIM_SPELLCAST; break;
      case ANIM_SPECIAL2H:                                                        fallback = ANIM_ATTACK2HL; break;
      case ANIM_SPECIALUNARMED:                                                   fallback = ANIM_ATTACKUNARMED; break;
      default:                                                                    return 0;
    }
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_ANIMATION, "COMBATANIMFALLBACK|%s|%d|%d", GetName() ? GetName() : "",
                     (int)anim, (int)fallback);
    anim = fallback;
  }
  m_kitAnim          = (int32_t)anim;
  m_pendingKit       = pendingKit;
  m_pendingKitSound  = pendingSound;
  m_pendingKitShakes = pendingShakes;
  if (out)
    *out = m_kitAnim;
  return 1;
}

void CGUnit_C::PlayImpactKitAnim(const SpellVisualKitRec* kit) {
  // An id of 0 is treated as no animation here, unlike in Animates, which accepts 0. An id that is
  // too large is turned away later by RequestTorsoState.
  if (!kit || kit->m_AnimID <= 0)
    return;
  m_impactAnim = kit->m_AnimID;
  RequestTorsoState(ANIM_STATE_SPELLIMPACT, 0, 0);
}

// ---- spell-proc overrides ---------------------------------------------------------------------------------
void CGUnit_C::SetSpellProcStandAnim(uint32_t index) {
  static const int32_t s_stand[3] = {ANIM_STAND, ANIM_STEALTHSTAND, ANIM_DEATH};
  if (index >= 3)
    return;
  if (s_stand[index] == m_spellProcStandAnim)
    return;
  m_spellProcStandAnim = s_stand[index];
  if (index == 2)
    PlaySoundType(4);
  // The override shows at once just for an idle unit; in other states it is picked up when
  // StandAnim is next asked. The restart flag forces the replay although the state itself has not
  // changed.
  if (m_baseState == ANIM_STATE_IDLE)
    SetBaseAnim(ANIM_STATE_IDLE, UNITPLAY_RESTART);
}

void CGUnit_C::SetSpellProcWalkAnim(uint32_t index) {
  static const int32_t s_walk[2] = {ANIM_WALK, ANIM_STEALTHWALK};
  if (index >= 2 || s_walk[index] == m_spellProcWalkAnim)
    return;
  m_spellProcWalkAnim = s_walk[index];
  if (m_baseState == ANIM_STATE_WALK)
    SetBaseAnim(ANIM_STATE_WALK, UNITPLAY_RESTART);
}

// ---- finished animations --------------------------------------------------------------------------------
ANIMENDDATA* CGUnit_C::AnimEndData(uint32_t animID) {
  if (animID >= NUM_OBJECTANIMATIONS)
    return nullptr;
  if (!m_callbackList[animID]) {
    ANIMENDDATA* data = static_cast<ANIMENDDATA*>(UnitAnimEndPool().GetData(1, "ANIMENDDATA", __LINE__));
    data->unit        = GetGUID();
    data->animID      = animID;
    m_callbackList[animID] = data;
  }
  return m_callbackList[animID];
}

// The hooked models hold plain pointers to these records, so they have to be unhooked before this
// runs.
void CGUnit_C::FreeAnimEndData() {
  for (ANIMENDDATA*& data : m_callbackList)
    if (data) {
      UnitAnimEndPool().PutData(data);
      data = nullptr;
    }
}

void CGUnit_C::HookUnitModel(HMODEL model) {
  if (!model)
    return;
  // The GUID itself travels as the pointer value, so the model keeps no address of the unit that
  // could outlive it.
  ModelSetAnimEventCallback(model, CGUnit_C_AnimEventCallback, reinterpret_cast<void*>((uintptr_t)GetGUID()), 0);
  const ANIMROW* rows = UnitAnimRows();
  for (uint32_t a = NUM_OBJECTANIMATIONS; a-- > 0;)
    if ((rows[a].hook & 1) && rows[a].callback)
      ModelSetSequenceCallback(model, a, AnimEndCallback, AnimEndData(a));
}

// Uses the same records as the unit's own model, so an end on the mount arrives in
// OnAnimationFinished just like one on the rider. That is why the run case there checks both.
void CGUnit_C::HookMountModel(HMODEL model) {
  if (!model)
    return;
  ModelSetAnimEventCallback(model, CGUnit_C_MountAnimEventCallback, reinterpret_cast<void*>((uintptr_t)GetGUID()), 0);
  const ANIMROW* rows = UnitAnimRows();
  for (uint32_t a = NUM_OBJECTANIMATIONS; a-- > 0;)
    if ((rows[a].hook & 2) && rows[a].callback)
      ModelSetSequenceCallback(model, a, AnimEndCallback, AnimEndData(a));
}

void CGUnit_C::UnhookModel(HMODEL model) {
  if (!model)
    return;
  if (model == m_builtHookedModel)
    m_builtHookedModel = nullptr;
  ModelSetAnimEventCallback(model, nullptr, nullptr, 0);
  const ANIMROW* rows = UnitAnimRows();
  // Clears an animation with either hook bit, so it serves the unit's model and the mount's alike.
  for (uint32_t a = 0; a < NUM_OBJECTANIMATIONS; ++a)
    if (rows[a].hook && rows[a].callback)
      ModelSetSequenceCallback(model, a, nullptr, nullptr);
}

// Notes an end to be handled later, for sequences cut off before the model could report them.
// Animations without a callback kind are left out, since handling them would do nothing. The array
// grows by 16 entries at a time and keeps its memory between flushes.
void CGUnit_C::QueueAnimEnd(uint32_t animID) {
  if (animID >= NUM_OBJECTANIMATIONS || !UnitAnimRows()[animID].callback)
    return;
  if (m_animEndCount == m_animEndCapacity) {
    uint32_t capacity = m_animEndCapacity + 16;
    auto*    grown    = static_cast<ANIMENDQUEUEENTRY*>(YMemAlloc(capacity * sizeof(ANIMENDQUEUEENTRY), __FILE__, __LINE__, 0));
    if (m_animEndCount)
      memcpy(grown, m_animEndQueue, m_animEndCount * sizeof(ANIMENDQUEUEENTRY));
    if (m_animEndQueue)
      YMemFree(m_animEndQueue, __FILE__, __LINE__, 0);
    m_animEndQueue    = grown;
    m_animEndCapacity = capacity;
  }
  m_animEndQueue[m_animEndCount++] = {GetGUID(), animID};
}

// Handles the entries present at the start, newest first. With 3 entries and 1 added meanwhile,
// index 3 moves to the front and the count becomes 1.
void CGUnit_C::FlushAnimEndQueue() {
  uint32_t count = m_animEndCount;
  for (uint32_t i = count; i-- > 0;) {
    // Copied out because OnAnimationFinished can lead back to QueueAnimEnd, which may move the
    // array to new memory.
    ANIMENDQUEUEENTRY entry = m_animEndQueue[i];
    if (entry.unit == GetGUID())
      OnAnimationFinished(entry.animID);
  }
  // Callbacks may have queued more; those stay for the next flush.
  if (m_animEndCount > count)
    memmove(m_animEndQueue, m_animEndQueue + count, (m_animEndCount - count) * sizeof(ANIMENDQUEUEENTRY));
  m_animEndCount -= count;
}

// Decides what follows a finished sequence, whether the model reported it or the queue did. The
// unit may have moved on since, so several cases check the present state before acting.
void CGUnit_C::OnAnimationFinished(uint32_t animID) {
  if (animID >= NUM_OBJECTANIMATIONS)
    return;
  // Comes before the table because an emote can use an animation of any kind; its end must lead to
  // the next torso state and not to what that animation normally triggers.
  if (m_torsoState == ANIM_STATE_EMOTE && animID == m_torsoAnim) {
    UpdateTorsoFromKits(UPDATE_TORSO_FORCED);
    return;
  }
  switch (UnitAnimRows()[animID].callback) {
    case ANIMCB_END_FORCED: EndForcedAnim(); break;
    case ANIMCB_DEATH:      OnDeathFinished(); break;
    case ANIMCB_RUN: {
      bool mountRun = (GetUnitFlags() & UNIT_FLAG_MOUNTED) && (m_displayFlags & UNITDISP_MOUNTED) &&
                      m_mountState == ANIM_STATE_RUN;
      // A run is kept going by starting it again when it ends. SetBaseAnim sends it to the mount
      // or the body by the mounted flags.
      if (m_baseState == ANIM_STATE_RUN || mountRun)
        SetBaseAnim(ANIM_STATE_RUN, UNITPLAY_RESTART);
      break;
    }
    case ANIMCB_COMBAT: OnCombatAnimFinished(animID); break;
    case ANIMCB_TORSO:
      if (m_torsoState == ANIM_STATE_SPELLCAST || m_torsoState == ANIM_STATE_SPELLIMPACT ||
          m_torsoState == ANIM_STATE_CHANNELSPELL || m_torsoState == ANIM_STATE_SPELLAURA)
        UpdateTorsoFromKits(UPDATE_TORSO_FORCED);
      PlayPendingSpellKit();
      break;
    case ANIMCB_NPC:         UpdateTorsoFromKits(UPDATE_TORSO_FORCED); break;
    case ANIMCB_JUMPSTART:
      // Goes straight to the model, so m_baseAnim still holds ANIM_JUMPSTART. Later calls for
      // ANIM_STATE_JUMPING thus find nothing changed and do not start the jump afresh in mid-air.
      if (HMODEL model = CharModel())
        SetAnimation(model, ANIM_JUMP, 2, nullptr);
      break;
    case ANIMCB_REPLAY_BASE: PlayBaseAnim(UNITPLAY_RESTART); break;
    case ANIMCB_RANGED:      OnRangedShotFinished(); break;
    case ANIMCB_LOOT:        ResetIdleAnim(); break;
    case ANIMCB_SHEATH:      OnSheathingFinished(); break;
    case ANIMCB_RELOAD:      OnReloadFinished(); break;
    case ANIMCB_THROWN:      OnThrownShotFinished(); break;
    default:                 break;
  }
}

void CGUnit_C::EndForcedAnim() {
  m_animFlags &= ~UNITANIM_FORCED;
  PlayBaseAnim(UNITPLAY_RESTART);
}

void CGUnit_C::OnDeathFinished() {
  // A forced death animation was just for show, so the unit goes back to the base state it should
  // have.
  if (m_animFlags & UNITANIM_FORCED) {
    m_animFlags &= ~UNITANIM_FORCED;
    SetBaseAnim(ChooseBaseAnimState(), UNITPLAY_RESTART);
    return;
  }
  // A living unit can reach this too, for example with ANIM_DEATH as its stand override, and then
  // nothing more is to be done.
  if (!IsDead())
    return;
  ShowKillCredit();
  m_deadTick   = Now();
  HMODEL model = CharModel();
  // Puts the resting pose on the model without changing m_baseAnim, so repeated calls for
  // ANIM_STATE_DEAD do not play the dying motion again.
  if (model)
    SetAnimation(model, AnimationOfState(ANIM_STATE_DEAD) == ANIM_DROWN ? ANIM_DROWNED : ANIM_DEAD, 2, nullptr);
}

// Brings a unit back to life on screen. The dead mark must go first, or ChooseBaseAnimState could
// still answer with the death state and QueueAnim would refuse new entries. A unit that still has
// no health is reported, but the reset goes on.
void CGUnit_C::RestoreUnit() {
  m_animFlags &= ~UNITANIM_DEAD;
  if (IsDead())
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "RestoreUnit() on %s, but unit has %d health!",
                       GetName() ? GetName() : "", GetHealth());
  m_deathHoldCount = 0;
  FlushAnimQueue();
  PlayBaseAnim(0);
  if (GetGUID() == ClntObjMgrGetActivePlayer())
    SignalGameEvent(EVENT_PLAYER_ALIVE);
}

void CGUnit_C::NewWound() {
  // The combat presentation shows victim state 1 (a wound) for 1000 ms.
  OnAttacked(1, 0);
}

// ---- the anim queue ----------------------------------------------------------------------------------------
int CGUnit_C::QueueAnim(uint32_t type) {
  if (!YASSERTTEXT(type < ANIMQUEUE_NUMTYPES, "type < ANIMQUEUE_NUMTYPES") || type == ANIMQUEUE_NONE)
    return 0;
  if (type == ANIMQUEUE_WOUND && IsAttackState(m_torsoState))
    return 0;
  if (m_animFlags & UNITANIM_DEAD)
    return 0;
  auto* node = static_cast<ANIMQUEUENODE*>(UnitAnimQueuePool().GetData(1, "ANIMQUEUENODE", __LINE__));
  node->type = type;
  ANIMQUEUENODE** tail = &m_animQueue;
  while (*tail)
    tail = &(*tail)->next;
  *tail = node;
  if (IsStandQueueType(type))
    m_displayFlags |= UNITDISP_STAND_QUEUED;
  return 1;
}

namespace {
void Unlink(ANIMQUEUENODE** head, ANIMQUEUENODE* node) {
  for (ANIMQUEUENODE** at = head; *at; at = &(*at)->next)
    if (*at == node) {
      *at = node->next;
      return;
    }
}
}  // namespace

// Takes a node out without playing it, yet still has its combat result dealt with by
// ResolveQueuedCombat. The silent argument suppresses the warning and nothing else. The node is
// back in the pool on return, so callers must have read its next pointer before.
void CGUnit_C::ResolveQueuedAnim(ANIMQUEUENODE* node, int silent) {
  Unlink(&m_animQueue, node);
  if (node->type == ANIMQUEUE_ATTACK && !silent && !ClntObjMgrGetObjectPtr(node->victim))
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "WARNING discarding attack queue with no victimptr!");
  ResolveQueuedCombat(node);
  UnitAnimQueuePool().PutData(node);
}

void CGUnit_C::PlayQueuedAnim(ANIMQUEUENODE* node) {
  Unlink(&m_animQueue, node);
  // Copied because the node goes back to the pool before the switch. On the combat path the node
  // is passed on to PlayQueuedCombat and is not returned here.
  uint32_t type = node->type;
  m_displayFlags &= ~UNITDISP_STAND_QUEUED;
  if (type == ANIMQUEUE_ATTACK || type == ANIMQUEUE_WOUND)
    return PlayQueuedCombat(node);
  UnitAnimQueuePool().PutData(node);
  switch (type) {
    // Getting up from a chair has no animation of its own, so the base state is simply chosen and
    // started again.
    case ANIMQUEUE_SITCHAIRUP: PlayBaseAnim(UNITPLAY_RESTART); break;
    default:
      if (s_standStateAnims[type] != INVALID_ANIM_STATE)
        SetBaseAnim(s_standStateAnims[type], UNITPLAY_RESTART);
      break;
  }
}

void CGUnit_C::FlushAnimQueue() {
  while (m_animQueue)
    ResolveQueuedAnim(m_animQueue, 1);
  m_displayFlags &= ~UNITDISP_STAND_QUEUED;
}

size_t CGUnit_C::AnimQueueLength() const {
  size_t n = 0;
  for (const ANIMQUEUENODE* node = m_animQueue; node; node = node->next)
    ++n;
  return n;
}

// One playable node per frame, oldest first; runs of the same type collapse into their last.
void CGUnit_C::Animate(float, float elapsed) {
  m_animFlags |= UNITANIM_ANIMATED;
  UpdateSpellEffects(3, elapsed);
  UpdateAuraVisuals();
  UpdateChannelObject();
  ProcessDeferredSheathe();
  FlushAnimEndQueue();
  UpdateTracking();
  UpdateBreath(Now());
  UpdateEmoteQueue();
  if (m_castSheatheArmed && TickDiff(Now(), m_castSheatheDue) >= 0) {
    m_castSheatheArmed = false;
    SetSheatheReason(7, 0, 0);
  }
  // It is enough that either the base or the torso state allows queued play; otherwise the queue
  // waits untouched for a later frame.
  if (!((State(m_baseState).flags | State(m_torsoState).flags) & ASF_QUEUE_ALLOWED) || !m_animQueue)
    return;
  ANIMQUEUENODE* node = m_animQueue;
  // A stand change waits until the present transition has finished, so sitting down is not cut off
  // by getting up. Death does not wait.
  if (IsStandQueueType(node->type) && node->type != ANIMQUEUE_DEAD &&
      (State(m_baseState).flags & ASF_STAND_TRANSITION))
    return;
  // With wound, wound, sit down in the queue, the first wound is resolved unseen, the second is
  // played and the sitting waits for a later frame. Attacks whose flags differ in bit 0x200 are
  // kept apart.
  while (node->next && node->next->type == node->type &&
         (node->type != ANIMQUEUE_ATTACK || !((node->attackFlags ^ node->next->attackFlags) & 0x200))) {
    ANIMQUEUENODE* earlier = node;
    // The step forward has to come before ResolveQueuedAnim, which returns the earlier node to the
    // pool.
    node                   = node->next;
    ResolveQueuedAnim(earlier, 0);
  }
  PlayQueuedAnim(node);
}

// ---- stand states ---------------------------------------------------------------------------------------------
void CGUnit_C::OnStandStateFieldChanged(uint32_t oldState, uint32_t newState) {
  if (IsReactivated())
    return;
  if (newState >= UNIT_NUMSTANDSTATES || oldState >= UNIT_NUMSTANDSTATES) {
    ReportOnce(UNITFAULT_STAND_STATE, "UNITBADSTANDSTATE|%u|%u", oldState, newState);
    // Both values index the queue tables below, so bad ones are replaced by 0 before use.
    newState = newState < UNIT_NUMSTANDSTATES ? newState : 0;
    oldState = oldState < UNIT_NUMSTANDSTATES ? oldState : 0;
  }
  OnStandStateChanged(oldState, newState);
  SetSheatheReason(2, newState != 0, 0);
  // The rising motion is queued when the unit is really down or on its way there; a unit shown in
  // another state, such as running, has nothing to get up from.
  if ((IsImmobileAnimState() || IsSeatedAnimState()) && (newState == 0 || oldState != 0))
    QueueAnim(s_standUpQueue[oldState]);
  if (newState != 0 || !(m_movement.m_moveFlags & MOVEFLAG_MASK_STEPPED))
    QueueAnim(s_standDownQueue[newState]);
  // An emote belongs to the old posture, so the torso is chosen anew.
  if (m_torsoState == ANIM_STATE_EMOTE)
    UpdateTorsoFromKits(UPDATE_TORSO_FORCED);
}

// Sends a request and changes nothing locally: a result of 1 means it was sent, not that the unit
// has changed. The new state takes effect when the unit's field changes and
// OnStandStateFieldChanged runs.
int CGUnit_C::SetStandState(uint32_t state) {
  // States 4 to 6, the chair heights, cannot be requested through here, and neither can values
  // past the end.
  if ((state >= 4 && state <= 6) || state >= UNIT_NUMSTANDSTATES)
    return 0;
  if (IsImmobileAnimState() || IsCasting() || (GetUnitFlags() & UNIT_FLAG_MOUNTED) || GetStandState() == state)
    return 0;
  CDataStore msg;
  msg.Put(MSG_STANDSTATECHANGE).Put(state);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
  return 1;
}
