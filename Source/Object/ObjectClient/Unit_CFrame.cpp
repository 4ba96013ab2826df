// CGUnit_C: what a unit does each frame for the world frame: the frame update (the stale check,
// the turn toward its target, blood drops, the entity's place), the world update (name plate,
// target pulse, blood splats, nocked ammunition, debug path), the world matrix, the cull test,
// the bow strings, the selection circle, the breath puffs and the fading mount model.
// Main thread only.
#include "Object/ObjectClient/UnitInt.h"

#include "Component/ComponentItemModels.h"
#include "DB/DBClient/ClientDB.h"
#include "Game/ViolenceLevel.h"
#include "WorldClient/Shadow.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CAaBox.h"
#include "Services/Texture.h"
#include "Ui/CGWorldFrame.h"
#include "gx/GxApi.h"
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

// One generator serves all units and is created on first use. Its seed is fixed, so the same order
// of calls gives the same numbers; adding a call anywhere shifts every later result.
NQuillan::CRandom& Random() {
  static NQuillan::CRandom s_random(0x55AA1234);
  return s_random;
}

// The pulse of the current target: its direction and the tick of its last turn.
struct PULSE {
  // Nonzero while the green rises, zero while it falls.
  int      up;
  uint32_t toggled;
};
// Shared by all units, since one target pulses at a time; a change of target carries on in the
// same phase.
PULSE s_pulse;

constexpr uint32_t BLOOD_SPLAT_DELAY_MS    = 500;
constexpr float    BLOOD_SPLAT_SIDE        = 2.0f / 3.0f;
constexpr uint32_t AMMO_LINK_POINT         = 35;
constexpr uint32_t BOW_END_0               = 0;
constexpr uint32_t BOW_END_1               = 1;
constexpr uint32_t BOW_HAND_EVENT          = 19;
constexpr uint32_t BOW_MAX_POINTS          = 65532;   // 16-bit indices
constexpr uint32_t SHEATH_RANGED           = 2;
constexpr uint32_t ANIM_READY_BOW          = 105;
constexpr uint32_t DEBUG_PATH_SPHERE_COLOR = 0xFF00FF00;
constexpr uint32_t DEBUG_PATH_AT_COLOR     = 0xFF00FF00;
constexpr uint32_t DEBUG_PATH_POINT_COLOR  = 0xFFFF0000;

// Per-frame bow strings of every unit: one line list, drawn and emptied once a frame.
TYGrowableArray<C3Vector> s_bowPoints;
// Pairs of indices into s_bowPoints, one pair for each line. The two lists have to be emptied
// together, or the indices would point at the wrong points.
TYGrowableArray<uint16_t> s_bowIndices;

}  // namespace

// A splat waiting to be laid. The one link serves both a unit's pending list and the free pool, so
// a node may be in just one of them at a time.
struct BLOODSPLATNODE {
  BLOODSPLATNODE*   next;
  // The tick from which the splat may be laid.
  uint32_t          due;
  C3Vector          position;
};

namespace {

BLOODSPLATNODE* s_freeSplats;

// A node from the pool still holds its old values; the caller has to set the tick, the position
// and the link.
BLOODSPLATNODE* TakeSplat() {
  BLOODSPLATNODE* node = s_freeSplats;
  if (!node)
    return new BLOODSPLATNODE{};
  s_freeSplats = node->next;
  return node;
}

void ReturnSplat(BLOODSPLATNODE* node) {
  node->next   = s_freeSplats;
  s_freeSplats = node;
}

// A ground marker of the debug path: a unit square, two high, from point - (0.5, 0.5, 1).
void GroundMarker(const C3Vector& at, uint32_t color) {
  NQuillan::CAaBox box;
  box.min = C3Vector(at.x - 0.5f, at.y - 0.5f, at.z - 1.0f);
  box.max = C3Vector(box.min.x + 1.0f, box.min.y + 1.0f, box.min.z + 2.0f);
  ShadowProjectTexture(box, nullptr, NQuillan::CImVector(color), 0.5f);
}

}  // namespace

// Deletes pooled nodes only. Splats still pending on a unit must first go through
// ClearBloodSplats, which returns them to the pool.
void CGUnit_C::FreeBloodSplatPool() {
  while (BLOODSPLATNODE* node = s_freeSplats) {
    s_freeSplats = node->next;
    delete node;
  }
}

// Affects blood drops and splats alike, because both draw from the shared generator.
void CGUnit_C::SeedFrameRandom(uint32_t seed) { Random().Seed(seed); }

// ---- the frame update ---------------------------------------------------------------------------------
void CGUnit_C::FrameUpdate(uint32_t frameTime) {
  // Read before the next statement replaces the flag, since both the old and the new value are
  // needed.
  const bool wasAnimated = m_animFlags & UNITANIM_WAS_ANIMATED;
  // Moves this period's mark into the previous one and clears it, so it has to be set again before
  // the next update. A unit marked once and then no more is finished on the second update; on the
  // third wasAnimated is false and nothing is repeated.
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
  // The turn comes before the entity's update, so that the entity is updated with this frame's
  // facing in place.
  UpdateFacing();
  if (m_displayFlags & UNITDISP_BLEEDING)
    DropBlood(frameTime);
  CWorld::UpdateEntity(m_entity);
}

void CGUnit_C::DropBlood(uint32_t frameTime) {
  const UnitBloodRec* blood = BloodRecord();
  // The timer isn't advanced while there is no blood record, so drops can begin as soon as one is
  // available.
  if (!blood || TickDiff(frameTime, m_nextBloodDrop) < 0)
    return;
  // At least two seconds between drops, plus a random part that keeps bleeding units out of step.
  m_nextBloodDrop = frameTime + BLOOD_DROP_MS + Random().Roll(BLOOD_DROP_SPREAD_MS);
  C3Vector at;
  GetPosition(&at);
  at.x += Random().Signed() / 6.0f;
  at.y += Random().Signed() / 6.0f;
  UnitBloodSplatLay(blood->m_ID, SizeClass(), at);
}

// ---- the world update ----------------------------------------------------------------------------------
void CGUnit_C::UpdateFade(CGWorldFrame* frame) {
  if (!YASSERTTEXT(frame, "worldFrame"))
    return;
  // The frame's own tick while the world frame runs one; the clock otherwise.
  const uint32_t now = frame->m_frameTick ? frame->m_frameTick : OsGetAsyncTimeMs();
  // The pulse and the splats get the same tick, so both work from one moment within a frame.
  UpdatePlateInRange(frame);
  UpdatePulse(now);
  LayDueBloodSplats(now);
  if (m_displayFlags & UNITDISP_ATTACH_AMMO) {
    // The request is used up before the attempt and replaced by the attached flag, even if no
    // model results. UpdateBowString tests that flag, so it doesn't ask again until
    // DetachAmmunition clears both.
    m_displayFlags = (m_displayFlags & ~UNITDISP_ATTACH_AMMO) | UNITDISP_AMMO_ATTACHED;
    AttachAmmunition();
  }
  if (ObjectDebugTargetPathEnabled() && CGGameUI::GetTargetGUID() == GetGUID())
    DrawDebugPath();
  CGObject_C::UpdateFade(frame);
}

// ---- blood splats ---------------------------------------------------------------------------------------
const UnitBloodRec* CGUnit_C::BloodRecord() {
  int32_t level = GetViolenceLevel();
  // The violence level indexes a three-entry array, hence the range check. A null result means no
  // blood is laid; callers have to test for it.
  return m_bloodRec && level >= 0 && level < 3 ? g_unitBloodDB.GetRecord(m_bloodRec->m_UnitBloodID[level]) : nullptr;
}

uint32_t CGUnit_C::SizeClass() const { return m_modelData ? (uint32_t)m_modelData->m_Column6 : 0; }

void CGUnit_C::AddBloodSplat(int side) {
  BLOODSPLATNODE* node = TakeSplat();
  node->due            = OsGetAsyncTimeMs() + BLOOD_SPLAT_DELAY_MS;
  // The two numbers are drawn in this order, r1 first; swapping them would change the result for a
  // given seed.
  double r1 = Random().Signed(), r2 = Random().Signed();
  // The side vector (2/3 to the right, or to the left) turned to the facing the unit is drawn with.
  double along = side == 1 ? -BLOOD_SPLAT_SIDE : BLOOD_SPLAT_SIDE;
  double f     = GetRenderFacing();
  GetPosition(&node->position);
  node->position.x += (float)(r2 / 6.0 + along * std::cos(f));
  node->position.y += (float)(r1 / 6.0 + along * std::sin(f));
  // Added at the front, which gives the newest-first order that LayDueBloodSplats walks.
  node->next     = m_bloodSplats;
  m_bloodSplats  = node;
}

// The list's latest splat is first: the walk stops at the first one still to come.
void CGUnit_C::LayDueBloodSplats(uint32_t now) {
  const UnitBloodRec* blood = nullptr;
  bool                looked = false;
  while (BLOODSPLATNODE* node = m_bloodSplats) {
    // Older splats wait behind the newest one. Two added at 0 and 300 ms have due ticks of 500 and
    // 800, and both are laid by the first update from 800 on.
    if (TickDiff(node->due, now) > 0)
      break;
    // The record is looked up at most once per call, and not at all while nothing is due. Without
    // a record the due nodes still go back to the pool, unlaid.
    if (!looked) {
      blood  = BloodRecord();
      looked = true;
    }
    if (blood)
      UnitBloodSplatLay(blood->m_ID, SizeClass(), node->position);
    // The unit's list must move on before the node is returned, because ReturnSplat overwrites its
    // link.
    m_bloodSplats = node->next;
    ReturnSplat(node);
  }
}

// Drops the pending splats without laying them; the nodes go to the pool, not to the heap.
void CGUnit_C::ClearBloodSplats() {
  while (BLOODSPLATNODE* node = m_bloodSplats) {
    m_bloodSplats = node->next;
    ReturnSplat(node);
  }
}

uint32_t CGUnit_C::PendingBloodSplats() const {
  uint32_t n = 0;
  for (const BLOODSPLATNODE* node = m_bloodSplats; node; node = node->next)
    ++n;
  return n;
}

// ---- ammunition ---------------------------------------------------------------------------------------------
void CGUnit_C::SetAmmunition(uint32_t displayId, uint32_t inventoryType) {
  // Takes effect at the next AttachAmmunition; a model that is already attached isn't replaced.
  m_ammoDisplayId     = displayId;
  m_ammoInventoryType = inventoryType;
}

// Once per shot: the bow-pull asks for it (display flag 0x8), the cast's end takes it off.
void CGUnit_C::AttachAmmunition() {
  HMODEL model = CharModel();
  // Without a cast, a display id or a body nothing is made. An existing ammunition model also
  // stops it, since creating a second would lose the first handle.
  if (!IsCasting() || !m_ammoDisplayId || !model || m_ammoModel)
    return;
  const ItemDisplayInfoRec* record = g_itemDisplayInfoDB.GetRecord((int32_t)m_ammoDisplayId);
  m_ammoModel = ComponentCreateItemModel(record, m_ammoInventoryType, nullptr);
  // If the model can't be attached its handle is closed and the pointer cleared, so a non-null
  // m_ammoModel means an attached model that this unit must close.
  if (m_ammoModel && !AttachModel(model, AMMO_LINK_POINT, m_ammoModel, 1.0f)) {
    HandleClose(m_ammoModel);
    m_ammoModel = nullptr;
  }
}

void CGUnit_C::DetachAmmunition() {
  // The flags are cleared even when there is no model, so that the next shot can ask again.
  m_displayFlags &= ~(UNITDISP_ATTACH_AMMO | UNITDISP_AMMO_ATTACHED);
  if (!m_ammoModel)
    return;
  // The body may already be gone; the ammunition's own handle is closed in either case.
  if (HMODEL model = CharModel())
    ModelDetach(model, AMMO_LINK_POINT, m_ammoModel);
  HandleClose(m_ammoModel);
  m_ammoModel = nullptr;
}

// ---- selection circle and debug path ---------------------------------------------------------------------
void CGUnit_C::RenderSelectionCircle() {
  HMODEL model = CharModel();
  NQuillan::CAaBox bounds;
  if (!model || !ModelGetBoundingBox(model, &bounds))
    return;
  NQuillan::CImVector color;
  GetReactionColor(&color);
  color.a = 127;   // alpha factor 0.5
  double extent = std::max(bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y);
  // Half the longer ground side, scaled. Bounds of 2 by 3 at scale 1.5 give 0.5 * 3 * 1.5 = 2.25,
  // so the projection box is 4.5 square and 9 high. The extra height lets the circle reach ground
  // above or below the feet.
  float  c      = (float)(0.5 * extent * GetScale());
  C3Vector at;
  GetPosition(&at);
  NQuillan::CAaBox box;
  box.min = C3Vector(at.x - c, at.y - c, at.z - 2.0f * c);
  box.max = C3Vector(at.x + c, at.y + c, at.z + 2.0f * c);
  // The render states must be set before the projection draws with them.
  ObjectSelectionSetRenderStates();
  ShadowProjectTexture(box, nullptr, color, 0.5f);
}

void CGUnit_C::DrawDebugPath() {
  const uint32_t count = m_pathPoints.Count();
  // Capped at the number of points, so that count - own can't wrap below zero and no index goes
  // past the array.
  const uint32_t own   = std::min(m_pathSplinePoints, count);
  const CMoveSpline* spline = m_movement.m_spline;
  // Unless a flying spline is still running, the path is shown as projected ground markers, one at
  // the unit and one at each point. A flying path has no ground to project on and gets spheres and
  // a line.
  if (!(spline && (spline->flags & MOVESPLINE_FLYING) && !(spline->flags & MOVESPLINE_ENDED))) {
    C3Vector at;
    GetPosition(&at);
    GroundMarker(at, DEBUG_PATH_AT_COLOR);
    for (uint32_t i = 0; i < count; ++i)
      GroundMarker(m_pathPoints[i], DEBUG_PATH_POINT_COLOR);
    return;
  }
  C3Vector camera;
  CGWorldFrame::GetActiveCameraPosition(&camera);
  // The texture and the sphere are made for this call and closed below. If either can't be made
  // the loop is skipped and the line is still drawn.
  HTEXTURE texture = TextureCreateSolid(NQuillan::CImVector(DEBUG_PATH_SPHERE_COLOR), nullptr);
  HMODEL   sphere  = texture ? ModelCreateSphereModel(texture, 0.5f) : nullptr;
  for (uint32_t i = 0; sphere && i < own; ++i) {
    // Positions are given relative to the camera; the line below does the same through its world
    // transform.
    NQuillan::C34Matrix place(1, 0, 0, 0, 1, 0, 0, 0, 1, m_pathPoints[i].x - camera.x, m_pathPoints[i].y - camera.y,
                              m_pathPoints[i].z - camera.z);
    ModelSetWorldTransform(sphere, place, 1.0f, C3Vector(0.0f), C3Vector(0.0f));
    ModelDraw(sphere, nullptr, 0);
  }
  if (sphere)
    HandleClose(sphere);
  if (texture)
    HandleClose(texture);
  // The points after the first own ones form the line, and a line needs two of them.
  if (count - own < 2)
    return;
  TYGrowableArray<uint16_t> strip;
  // The strip uses 16-bit indices, so a longer path is cut off at the limit.
  const uint32_t drawn = std::min(count - own, BOW_MAX_POINTS);
  strip.SetCount(drawn);
  for (uint32_t i = 0; i < drawn; ++i)
    strip[i] = (uint16_t)i;
  NQuillan::C44Matrix world;
  world.Translate(C3Vector(-camera.x, -camera.y, -camera.z));
  const NQuillan::CImVector white(0xFFFFFFFFu);
  const C3Vector            normal(0.0f, 0.0f, 1.0f);
  GxXformPush(GxXform_World, world);
  GxPrimLockVertexPtrs(drawn, &m_pathPoints[own], sizeof(C3Vector), &normal, 0, &white, 0, nullptr, 0, nullptr, 0,
                       nullptr, 0);
  GxPrimIndexDraw(GxPrim_LineStrip, drawn, strip.Data());
  GxPrimUnlockVertexPtrs();
  GxXformPop(GxXform_World);
}

// ---- bow strings ---------------------------------------------------------------------------------------------
void CGUnit_C::AfterTransform(CGWorldFrame*) {
  if (GetSheathState() == SHEATH_RANGED)
    UpdateBowString();
}

void CGUnit_C::UpdateBowString() {
  const uint32_t anim = GetCurrentTorsoAnim();
  if (anim == ANIM_HOLDBOW) {
    // Holding the bow marks it as drawn and asks for ammunition once. UpdateFade fulfils the
    // request, so the model is made there and not in this call.
    m_displayFlags |= UNITDISP_BOW_DRAWN;
    if (!(m_displayFlags & UNITDISP_AMMO_ATTACHED))
      m_displayFlags |= UNITDISP_ATTACH_AMMO;
  } else if (anim != ANIM_ATTACKBOW && anim != ANIM_READY_BOW) {
    return;
  }
  HMODEL bow = GetAttachmentModel(ATTACHSLOT_RANGED), body = CharModel();
  C3Vector end0, end1, hand;
  // A model without the string's events has no string (asking for an object it lacks is a fault).
  if (!bow || !body || !ModelHasBone(bow, BOW_END_0) || !ModelHasBone(bow, BOW_END_1) ||
      !ModelGetEventPosition(bow, BOW_END_0, 1, &end0) || !ModelGetEventPosition(bow, BOW_END_1, 1, &end1))
    return;
  NQuillan::C34Matrix world;
  GetWorldMatrix(&world);
  // The hand position is filled in only if both checks pass, and it is read below only when
  // drawing is true.
  const bool drawing = (anim == ANIM_READY_BOW || anim == ANIM_HOLDBOW || (m_displayFlags & UNITDISP_BOW_DRAWN)) &&
                       ModelHasBone(body, BOW_HAND_EVENT) && ModelGetEventPosition(body, BOW_HAND_EVENT, 1, &hand);
  const uint32_t adding = drawing ? 3 : 2;
  // Flushes the batch early when this string would pass the index limit: 65530 + 3 is more than
  // 65532. RenderBowStrings also empties the lists.
  if (s_bowPoints.Count() + adding > BOW_MAX_POINTS) {
    C3Vector camera;
    CGWorldFrame::GetActiveCameraPosition(&camera);
    RenderBowStrings(camera);
  }
  // Must be read after the possible flush, which starts the numbering again at 0. With base 6 a
  // drawn string adds 6, 8, 8, 7: from one end to the hand and on to the other end. At rest it
  // adds 6, 7.
  const uint16_t base = (uint16_t)s_bowPoints.Count();
  *s_bowPoints.New() = end0 * world;
  *s_bowPoints.New() = end1 * world;
  if (drawing) {
    *s_bowPoints.New()  = hand * world;
    *s_bowIndices.New() = base;
    *s_bowIndices.New() = (uint16_t)(base + 2);
    *s_bowIndices.New() = (uint16_t)(base + 2);
    *s_bowIndices.New() = (uint16_t)(base + 1);
  } else {
    *s_bowIndices.New() = base;
    *s_bowIndices.New() = (uint16_t)(base + 1);
  }
}

void CGUnit_C::RenderBowStrings(const C3Vector& camera) {
  if (s_bowIndices.Count()) {
    NQuillan::C44Matrix world;
    // The points are collected in world space, so one shift by the camera position serves the
    // whole batch.
    world.Translate(C3Vector(-camera.x, -camera.y, -camera.z));
    const NQuillan::CImVector white(0xFFFFFFFFu);
    const C3Vector            normal(0.0f, 0.0f, 1.0f);
    // The depth settings are changed between a push and a pop, so that later drawing gets its own
    // states back.
    GxRsPush();
    GxXformPush(GxXform_World, world);
    GxRsSet(GxRs_DepthTest, 1);
    GxRsSet(GxRs_DepthWrite, 1);
    GxPrimLockVertexPtrs(s_bowPoints.Count(), s_bowPoints.Data(), sizeof(C3Vector), &normal, 0, &white, 0, nullptr, 0,
                         nullptr, 0, nullptr, 0);
    GxPrimIndexDraw(GxPrim_Lines, s_bowIndices.Count(), s_bowIndices.Data());
    GxPrimUnlockVertexPtrs();
    GxXformPop(GxXform_World);
    GxRsPop();
  }
  // Runs even if nothing was drawn, so the next frame starts with both lists empty.
  ClearBowStrings();
}

uint32_t CGUnit_C::PendingBowStringIndices() { return s_bowIndices.Count(); }

void CGUnit_C::ClearBowStrings() {
  s_bowPoints.SetCount(0);
  s_bowIndices.SetCount(0);
}

// A living creature within 20 units of the object the camera follows keeps its plate up to date.
void CGUnit_C::UpdatePlateInRange(CGWorldFrame* frame) {
  // The cheap tests come first; the followed object is looked up for living units that aren't
  // players, while name plates are on.
  if (!IsNameplatesEnabled() || IsA(TYPE_PLAYER) || GetHealth() <= 0)
    return;
  CGObject_C* followed = ClntObjMgrGetObjectPtr(CGGameUI::GetCurrentObjectTrack());
  if (!followed)
    return;
  C3Vector a, b;
  GetPosition(&a);
  followed->GetPosition(&b);
  double dx = (double)a.x - b.x, dy = (double)a.y - b.y, dz = (double)a.z - b.z;
  // Compares squares, 20 * 20 = 400, and so needs no square root.
  if (dx * dx + dy * dy + dz * dz <= 400.0)
    UpdateNamePlate(frame);
}

uint8_t CGUnit_C::PulseGreen(uint32_t now) {
  // The unsigned difference stays right when the tick counter wraps. After a long pause the
  // direction flips once and a new half begins at now, without catching up on the missed ones.
  if ((uint32_t)(now - s_pulse.toggled) >= PULSE_HALF_MS) {
    s_pulse.up      = !s_pulse.up;
    s_pulse.toggled = now;
  }
  // The part of the half period still to come, from 1 down to 0. At 125 ms it is 0.75, so a rising
  // pulse gives 0.25 * 128 = 32 and a falling one 96.
  double e = (double)(int32_t)(PULSE_HALF_MS - (now - s_pulse.toggled)) * 0.002;
  double g = (s_pulse.up ? 1.0 - e : e) * 128.0;
  return (uint8_t)(g < 0.0 ? 0.0 : g > 128.0 ? 128.0 : g);
}

void CGUnit_C::UpdatePulse(uint32_t now) {
  // Only the current target pulses: the player is looked up for that one alone.
  CGPlayer_C* player  = CGGameUI::GetTargetGUID() == GetGUID() ? CGPlayer_C::GetActivePtr() : nullptr;
  bool        pulsing = player && (player->m_flags & PLAYER_COMBAT_MODE);
  if (pulsing) {
    m_displayFlags |= UNITDISP_PULSE;
    // Replaces the green byte, bits 8 to 15, and keeps the other three. The color is shared, which
    // works because one unit pulses at a time.
    uint32_t color = s_pulseColor.Packed();
    s_pulseColor   = NQuillan::CImVector((color & 0xFFFF00FFu) | ((uint32_t)PulseGreen(now) << 8));
    UpdateNameColor();
  } else if (m_displayFlags & UNITDISP_PULSE) {
    // The flag remembers that this unit was pulsing, so its name color is refreshed once more when
    // that ends and then left alone.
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
  // Negative means no blending. From 0 to 1 it says how far the model is tilted to the surface: it
  // follows the progress of dying or lying down, stays at 1 asleep and runs back on getting up,
  // where a progress of 0.25 gives 0.75.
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
  // This branch builds the matrix itself and doesn't use the up vector; other movement goes to
  // ModelBuildTransform.
  if ((move & MOVEFLAG_SWIMMING) && (move & MOVEFLAG_FORWARD)) {
    // Swimming forward: turned by the facing and pitched, about the unit's feet.
    double yaw = kTwoPi - facing, pitch = kTwoPi - m_movement.m_pitch;
    // Taking the angles from 2pi flips the sign of the sines and keeps the cosines. At facing pi/2
    // and pitch 0, cy is 0 and sy is -1, so the first row is (0, scale, 0).
    double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    *out = NQuillan::C34Matrix((float)(cy * cp * scale), (float)(-sy * cp * scale), (float)(sp * scale),
                               (float)(sy * scale), (float)(cy * scale), 0.0f,
                               (float)(-cy * sp * scale), (float)(sy * sp * scale), (float)(cp * scale),
                               position.x, position.y, position.z);
    return out;
  }
  ModelBuildTransform(model, position, up, facing, scale, out);
  return out;
}

// ---- the cull test -------------------------------------------------------------------------------------------
int CGUnit_C::UpdateVisibility(uint32_t inView) {
  // The effect waits for this call and the flag is cleared with it, so each request plays once.
  if (m_animFlags & UNITANIM_LEVELUP_PENDING) {
    UnitEffectPlaySlot(EFFECT_LEVEL_UP, nullptr, GetGUID(), GetFacing(), 1.0f, 0);
    m_animFlags &= ~UNITANIM_LEVELUP_PENDING;
  }
  if (!(inView & 1))
    RemoveNamePlate();
  // Only a model whose textures are ready is counted in view.
  int visible = CGObject_C::UpdateVisibility((m_displayFlags & UNITDISP_READY) ? inView : inView & ~1u);
  // The composed textures are checked just for visible units with extra display data, which spares
  // the rest the work.
  if (visible && m_displayInfoExtra)
    ValidateTextureComponent();
  return visible;
}

// ---- breath ----------------------------------------------------------------------------------------------
int32_t CGUnit_C::ChooseBreath(uint32_t* delay) {
  *delay = BREATH_NONE_MS;
  // These units get no puff, and the long delay set above keeps the question from being asked
  // again for ten seconds.
  if (!IsBreathShown() || (m_modelData && (m_modelData->m_Flags & MODELDATA_NO_BREATH)))
    return BREATH_KIND_NONE;
  float    level = 0.0f;
  C3Vector flow(0.0f), at;
  uint32_t kind      = 15;
  bool     submerged = false;
  GetPosition(&at);
  if (m_entity && CWorld::GetEntityLiquidStatus(m_entity, &level, &flow, &kind, &submerged)) {
    // Bubbles need the surface more than 5 units above the scaled collision height: at height 2
    // and scale 1, more than 7 above the feet. In shallower liquid there is no breath at all, and
    // the cold test is not reached.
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

// Plays a puff at once, outside the schedule: the delay is dropped and neither breath timer
// changes.
void CGUnit_C::PlayBreathEffect(int mount) {
  uint32_t delay = 0;
  int32_t  kind  = ChooseBreath(&delay);
  if (kind != BREATH_KIND_NONE)
    UnitEffectPlaySlot((uint32_t)kind, nullptr, GetGUID(), GetFacing(), 1.0f, mount);
}

void CGUnit_C::UpdateBreath(uint32_t t) {
  if (IsDead())
    return;
  // A negative timer has never been set and counts as due. The timers are wider than a tick so
  // that every 32-bit tick remains a valid value beside that mark.
  auto due = [t](int64_t timer) { return timer < 0 || TickDiff(t, (uint32_t)timer) >= 0; };
  if (m_breathTimer >= 0 && m_mountBreathTimer >= 0 && !due(m_breathTimer) && !due(m_mountBreathTimer))
    return;
  uint32_t delay = 0;
  // With the BONE18_UNIT flag the puff waits for the idle state. The timer isn't moved while
  // waiting, so the test is repeated on each call until it passes.
  if (due(m_breathTimer) && (m_baseState == ANIM_STATE_IDLE || !(m_displayFlags & UNITDISP_BONE18_UNIT))) {
    int32_t kind  = ChooseBreath(&delay);
    // Set even if there is nothing to play, so the surroundings are tested again after the delay
    // and not on every frame.
    m_breathTimer = (uint32_t)(t + delay);
    if (kind != BREATH_KIND_NONE)
      UnitEffectPlaySlot((uint32_t)kind, nullptr, GetGUID(), GetFacing(), 1.0f, 0);
  }
  if (m_mountBreathTimer >= 0 && !due(m_mountBreathTimer))
    return;
  bool mounted = GetUnitFlags() & UNIT_FLAG_MOUNTED;
  if ((mounted && m_mountState == ANIM_STATE_IDLE) || !(m_displayFlags & UNITDISP_BONE18_MOUNT)) {
    int32_t kind = ChooseBreath(&delay);
    if (kind != BREATH_KIND_NONE)
      UnitEffectPlaySlot((uint32_t)kind, nullptr, GetGUID(), GetFacing(), 1.0f, 1);
    uint32_t at = t + delay;
    // Keeps the rider's and the mount's puffs apart. At t = 1000 with a delay of 2000 both would
    // fall on 3000, so the mount's moves to 4000.
    if (m_breathTimer >= 0 && at == (uint32_t)m_breathTimer)
      at += delay / 2;
    m_mountBreathTimer = at;
  }
}

// ---- the fading mount ------------------------------------------------------------------------------------
uint8_t CGUnit_C::FadingMountAlpha(uint32_t elapsedMs, int fadingOut) {
  // Held at full once the fade time is over. At 250 ms a fade-out gives 0.75 * 255, rounded to
  // 191, and a fade-in gives 64.
  double f = elapsedMs >= FADE_MS ? 1.0 : (double)elapsedMs / FADE_MS;
  return (uint8_t)std::lround((fadingOut ? 1.0 - f : f) * 255.0);
}

// Faded units are limited to 85, a third of full alpha.
void CGUnit_C::RefreshAlpha() { m_maxAlpha = (GetUnitFlags() & UNIT_FLAGS_FADED) ? 255 / 3 : 255; }

void CGUnit_C::StartMountFade() {
  // Position, facing and scale are copied at the start, so the old mount fades where it was left
  // while the unit moves on.
  m_mountFadeStart  = OsGetAsyncTimeMs();
  m_mountFadeActive = true;
  m_mountFadeOut    = true;
  GetPosition(&m_mountFadePosition);
  m_mountFadeFacing = GetRenderFacing();
  m_mountFadeScale  = GetScale() * m_scale;
}

void CGUnit_C::DrawExtras(const NQuillan::C34Matrix&, const C3Vector&, const C3Vector&) {
  if (m_mountFadeActive)
    DrawFadingMount();
}

void CGUnit_C::DrawFadingMount() {
  // An active fade needs its model in place before the first draw; without one nothing is drawn.
  if (!m_mountFadeActive || !YASSERTTEXT(m_fadingPureMountModel, "m_fadingPureMountModel"))
    return;
  uint32_t elapsed = OsGetAsyncTimeMs() - m_mountFadeStart;
  if (elapsed > FADE_MS) {
    // A finished fade-out gives the model up: it is unhooked while the handle is still open, then
    // closed, and the pointer and the active mark are cleared so that later frames skip it.
    if (m_mountFadeOut) {
      UnhookModel(m_fadingPureMountModel);
      HandleClose(m_fadingPureMountModel);
      m_fadingPureMountModel = nullptr;
      m_mountFadeActive      = false;
      return;
    }
    // A finished fade-in stays active and goes on being drawn at full alpha.
    elapsed = FADE_MS;
  }
  // The clock isn't held for loading, so a model that arrives late appears partway through its
  // fade.
  if (!ModelIsLoaded(m_fadingPureMountModel, 0))
    return;
  NQuillan::C34Matrix m;
  // Drawn upright, with a fixed up vector in place of the unit's own.
  ModelBuildTransform(m_fadingPureMountModel, m_mountFadePosition, C3Vector(0.0f, 0.0f, 1.0f), m_mountFadeFacing,
                      m_mountFadeScale, &m);
  ModelSetWorldTransform(m_fadingPureMountModel, m, m_mountFadeScale, m_mountFadePosition, C3Vector(0.0f, 0.0f, 1.0f));
  ModelSetAlpha(m_fadingPureMountModel, FadingMountAlpha(elapsed, m_mountFadeOut), 1);
  ModelAddToScene(m_fadingPureMountModel, 0);
}
