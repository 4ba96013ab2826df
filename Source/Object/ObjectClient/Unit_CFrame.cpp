// CGUnit_C: what a unit does each frame for the world frame: the frame update (the stale check,
// the turn toward its target, blood drops, the entity's place), the world update (the target
// pulse), the world matrix, the cull test, the breath puffs and the fading mount model.
// Main thread only.
#include "Object/ObjectClient/UnitInt.h"

#include "Game/ViolenceLevel.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/UnitFootprints.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/CRandom.h"
#include "Ui/CGGameUI.h"
#include "WorldClient/World.h"
#include "YErr.h"

#include <cmath>

using NQuillan::C3Vector;

namespace {

constexpr uint32_t UNITANIM_WAS_ANIMATED   = 0x40000;
constexpr uint32_t UNITDISP_PULSE          = 0x200;
constexpr uint32_t PLAYER_COMBAT_MODE      = 0x400;   // the player's m_flags
constexpr uint32_t BLOOD_DROP_MS           = 2000;
constexpr uint32_t BLOOD_DROP_SPREAD_MS    = 3000;
constexpr uint32_t PULSE_HALF_MS           = 500;
constexpr uint32_t FADE_MS                 = 1000;
constexpr uint32_t BREATH_NONE_MS          = 10000;
constexpr uint32_t BREATH_WATER_MS         = 4000;
constexpr uint32_t BREATH_COLD_MS          = 2000;
constexpr int32_t  BREATH_KIND_NONE        = -1;
constexpr int32_t  BREATH_KIND_COLD        = 6;
constexpr int32_t  BREATH_KIND_WATER       = 7;
constexpr uint32_t UNITDISP_BONE18_UNIT    = 0x2000;
constexpr uint32_t UNITDISP_BONE18_MOUNT   = 0x4000;
constexpr uint32_t MODELDATA_BLEND_ALWAYS  = 0x200;
constexpr uint32_t MODELDATA_NO_BLEND      = 0x4;
constexpr uint32_t MODELDATA_NO_BREATH     = 0x2;
constexpr uint32_t EFFECT_LEVEL_UP         = 1;
constexpr uint32_t ORIENT_SURFACE          = 2;
constexpr double   kTwoPi                  = 6.283185307179586;

NQuillan::CRandom& Random() {
  static NQuillan::CRandom s_random(0x55AA1234);
  return s_random;
}

// The pulse of the current target: its direction and the tick of its last turn.
struct PULSE {
  int      up;
  uint32_t toggled;
};
PULSE s_pulse;

}  // namespace

void CGUnit_C::SeedFrameRandom(uint32_t seed) { Random().Seed(seed); }

// ---- the frame update ---------------------------------------------------------------------------------
void CGUnit_C::FrameUpdate(uint32_t frameTime) {
  const bool wasAnimated = m_animFlags & UNITANIM_WAS_ANIMATED;
  m_animFlags = (m_animFlags & ~(UNITANIM_WAS_ANIMATED | UNITANIM_ANIMATED)) |
                ((m_animFlags & UNITANIM_ANIMATED) ? UNITANIM_WAS_ANIMATED : 0);
  // Drawn in the last period but not in this one: what it had to show is finished at once.
  if (wasAnimated && !(m_animFlags & UNITANIM_WAS_ANIMATED)) {
    FinishCurrentRound();
    PlayQueuedImpacts();
    ReleasePendingSpell(nullptr);
    UnitEffectRemoveAll(GetGUID());
  }
  // A unit without an entity (the active player before its world is there) skips its placing.
  if (!m_entity)
    return;
  UpdateFacing();
  if (m_displayFlags & UNITDISP_BLEEDING)
    DropBlood(frameTime);
  CWorld::UpdateEntity(m_entity);
}

void CGUnit_C::DropBlood(uint32_t frameTime) {
  int32_t level = GetViolenceLevel();
  const UnitBloodRec* blood =
      m_bloodRec && level >= 0 && level < 3 ? g_unitBloodDB.GetRecord(m_bloodRec->m_UnitBloodID[level]) : nullptr;
  if (!blood || TickDiff(frameTime, m_nextBloodDrop) < 0)
    return;
  m_nextBloodDrop = frameTime + BLOOD_DROP_MS + Random().Roll(BLOOD_DROP_SPREAD_MS);
  C3Vector at;
  GetPosition(&at);
  at.x += Random().Signed() / 6.0f;
  at.y += Random().Signed() / 6.0f;
  UnitBloodSplatLay(blood->m_ID, m_modelData ? (uint32_t)m_modelData->m_Column6 : 0, at);
}

// ---- the world update ----------------------------------------------------------------------------------
void CGUnit_C::UpdateFade(CGWorldFrame* frame) {
  if (!YASSERTTEXT(frame, "worldFrame"))
    return;
  UpdatePlateInRange(frame);
  UpdatePulse(OsGetAsyncTimeMs());
  CGObject_C::UpdateFade(frame);
}

// A living creature within 20 units of the object the camera follows keeps its plate up to date.
void CGUnit_C::UpdatePlateInRange(CGWorldFrame* frame) {
  if (!IsNameplatesEnabled() || IsA(TYPE_PLAYER) || GetHealth() <= 0)
    return;
  CGObject_C* followed = ClntObjMgrGetObjectPtr(CGGameUI::GetCurrentObjectTrack());
  if (!followed)
    return;
  C3Vector a, b;
  GetPosition(&a);
  followed->GetPosition(&b);
  double dx = (double)a.x - b.x, dy = (double)a.y - b.y, dz = (double)a.z - b.z;
  if (dx * dx + dy * dy + dz * dz <= 400.0)
    UpdateNamePlate(frame);
}

uint8_t CGUnit_C::PulseGreen(uint32_t now) {
  if ((uint32_t)(now - s_pulse.toggled) >= PULSE_HALF_MS) {
    s_pulse.up      = !s_pulse.up;
    s_pulse.toggled = now;
  }
  double e = (double)(int32_t)(PULSE_HALF_MS - (now - s_pulse.toggled)) * 0.002;
  double g = (s_pulse.up ? 1.0 - e : e) * 128.0;
  return (uint8_t)(g < 0.0 ? 0.0 : g > 128.0 ? 128.0 : g);
}

void CGUnit_C::UpdatePulse(uint32_t now) {
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  bool pulsing = player && CGGameUI::GetTargetGUID() == GetGUID() && (player->m_flags & PLAYER_COMBAT_MODE);
  if (pulsing) {
    m_displayFlags |= UNITDISP_PULSE;
    uint32_t color = s_pulseColor.Packed();
    s_pulseColor   = NQuillan::CImVector((color & 0xFFFF00FFu) | ((uint32_t)PulseGreen(now) << 8));
    UpdateNameColor();
  } else if (m_displayFlags & UNITDISP_PULSE) {
    m_displayFlags &= ~UNITDISP_PULSE;
    UpdateNameColor();
  }
}

// ---- the world matrix -----------------------------------------------------------------------------------
NQuillan::C34Matrix* CGUnit_C::GetWorldMatrix(NQuillan::C34Matrix* out) {
  C3Vector position, up;
  CopyPosition(&position);
  GetUpVector(&up);
  const float    facing = GetRenderFacing(), scale = GetScale() * m_scale;
  const uint32_t anim   = m_baseAnim;
  const uint32_t flags  = m_modelData ? (uint32_t)m_modelData->m_Flags : 0;
  HMODEL         model  = m_model;
  float          factor = -1.0f;
  if (anim == ANIM_DEATH || anim == ANIM_SLEEPDOWN)
    factor = ModelGetAnimationProgress(model);
  else if (anim == ANIM_SLEEP || ((flags & MODELDATA_BLEND_ALWAYS) && !(flags & MODELDATA_NO_BLEND)))
    factor = 1.0f;
  else if (anim == ANIM_SLEEPUP)
    factor = 1.0f - ModelGetAnimationProgress(model);
  if (factor >= 0.0f) {
    ModelBuildTransformBlended(model, position, up, facing, scale, ORIENT_SURFACE, factor, out);
    return out;
  }
  const uint32_t move = m_movement.m_moveFlags;
  if ((move & MOVEFLAG_SWIMMING) && (move & MOVEFLAG_FORWARD)) {
    // Swimming forward: turned by the facing and pitched, about the unit's feet.
    double yaw = kTwoPi - facing, pitch = kTwoPi - m_movement.m_pitch;
    double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    *out = NQuillan::C34Matrix((float)(cy * cp * scale), (float)(-sy * cp * scale), (float)(sp * scale),
                               (float)(sy * scale), (float)(cy * scale), 0.0f,
                               (float)(-cy * sp * scale), (float)(sy * sp * scale), (float)(cp * scale),
                               position.x, position.y, position.z);
    return out;
  }
  return CGObject_C::GetWorldMatrix(out);
}

// ---- the cull test -------------------------------------------------------------------------------------------
int CGUnit_C::UpdateVisibility(uint32_t inView) {
  if (m_animFlags & UNITANIM_LEVELUP_PENDING) {
    UnitEffectPlaySlot(GetGUID(), EFFECT_LEVEL_UP, 0);
    m_animFlags &= ~UNITANIM_LEVELUP_PENDING;
  }
  if (!(inView & 1))
    RemoveNamePlate();
  // Only a model whose textures are ready is counted in view.
  int visible = CGObject_C::UpdateVisibility((m_displayFlags & UNITDISP_READY) ? inView : inView & ~1u);
  if (visible && m_displayInfoExtra)
    ValidateTextureComponent();
  return visible;
}

// ---- breath ----------------------------------------------------------------------------------------------
int32_t CGUnit_C::ChooseBreath(uint32_t* delay) {
  *delay = BREATH_NONE_MS;
  if (!IsBreathShown() || (m_modelData && (m_modelData->m_Flags & MODELDATA_NO_BREATH)))
    return BREATH_KIND_NONE;
  float    level = 0.0f;
  C3Vector flow(0.0f), at;
  uint32_t kind      = 15;
  bool     submerged = false;
  GetPosition(&at);
  if (m_entity && CWorld::GetEntityLiquidStatus(m_entity, &level, &flow, &kind, &submerged)) {
    if (GetScale() * m_movement.m_collisionHeight + 5.0f < level - at.z) {
      *delay = BREATH_WATER_MS;
      return BREATH_KIND_WATER;
    }
    return BREATH_KIND_NONE;
  }
  if (CWorld::IsBreathArea(m_entity, ClntObjMgrGetMapID(), at)) {
    *delay = BREATH_COLD_MS;
    return BREATH_KIND_COLD;
  }
  return BREATH_KIND_NONE;
}

void CGUnit_C::UpdateBreath(uint32_t t) {
  if (IsDead())
    return;
  auto due = [t](int64_t timer) { return timer < 0 || TickDiff(t, (uint32_t)timer) >= 0; };
  if (m_breathTimer >= 0 && m_mountBreathTimer >= 0 && !due(m_breathTimer) && !due(m_mountBreathTimer))
    return;
  uint32_t delay = 0;
  if (due(m_breathTimer) && (m_baseState == ANIM_STATE_IDLE || !(m_displayFlags & UNITDISP_BONE18_UNIT))) {
    int32_t kind  = ChooseBreath(&delay);
    m_breathTimer = (uint32_t)(t + delay);
    if (kind != BREATH_KIND_NONE)
      UnitEffectPlaySlot(GetGUID(), (uint32_t)kind, 0);
  }
  if (m_mountBreathTimer >= 0 && !due(m_mountBreathTimer))
    return;
  bool mounted = GetUnitFlags() & UNIT_FLAG_MOUNTED;
  if ((mounted && m_mountState == ANIM_STATE_IDLE) || !(m_displayFlags & UNITDISP_BONE18_MOUNT)) {
    int32_t kind = ChooseBreath(&delay);
    if (kind != BREATH_KIND_NONE)
      UnitEffectPlaySlot(GetGUID(), (uint32_t)kind, 1);
    uint32_t at = t + delay;
    if (m_breathTimer >= 0 && at == (uint32_t)m_breathTimer)
      at += delay / 2;
    m_mountBreathTimer = at;
  }
}

// ---- the fading mount ------------------------------------------------------------------------------------
uint8_t CGUnit_C::FadingMountAlpha(uint32_t elapsedMs, int fadingOut) {
  double f = elapsedMs >= FADE_MS ? 1.0 : (double)elapsedMs / FADE_MS;
  return (uint8_t)std::lround((fadingOut ? 1.0 - f : f) * 255.0);
}

void CGUnit_C::StartMountFade() {
  m_mountFadeStart  = OsGetAsyncTimeMs();
  m_mountFadeActive = true;
  m_mountFadeOut    = true;
  GetPosition(&m_mountFadePosition);
  m_mountFadeFacing = GetRenderFacing();
  m_mountFadeScale  = GetScale() * m_scale;
}

void CGUnit_C::DrawFadingMount() {
  if (!m_mountFadeActive || !YASSERTTEXT(m_fadingPureMountModel, "m_fadingPureMountModel"))
    return;
  uint32_t elapsed = OsGetAsyncTimeMs() - m_mountFadeStart;
  if (elapsed > FADE_MS) {
    if (m_mountFadeOut) {
      UnhookModel(m_fadingPureMountModel);
      HandleClose(m_fadingPureMountModel);
      m_fadingPureMountModel = nullptr;
      m_mountFadeActive      = false;
      return;
    }
    elapsed = FADE_MS;
  }
  if (!ModelIsLoaded(m_fadingPureMountModel, 0))
    return;
  NQuillan::C34Matrix m;
  ModelBuildTransform(m_fadingPureMountModel, m_mountFadePosition, C3Vector(0.0f, 0.0f, 1.0f), m_mountFadeFacing,
                      m_mountFadeScale, &m);
  ModelSetWorldTransform(m_fadingPureMountModel, m, m_mountFadeScale, m_mountFadePosition, C3Vector(0.0f, 0.0f, 1.0f));
  ModelSetAlpha(m_fadingPureMountModel, FadingMountAlpha(elapsed, m_mountFadeOut), 1);
  ModelAddToScene(m_fadingPureMountModel, 0);
}
