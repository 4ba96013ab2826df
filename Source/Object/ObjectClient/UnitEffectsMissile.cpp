// Missiles: a model flying from a launch point to its target's hit point (homing) or to a fixed
// destination, kept above the ground, that shows its attack's outcome when it arrives.
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/UnitEffectsInt.h"

#include "Base/CDataAllocator.h"
#include "Component/ComponentItemModels.h"
#include "DB/DBClient/ClientDB.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/OsSound.h"
#include "Os/Time.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C4Plane.h"
#include "Quillan/CMath.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGGameUI.h"
#include "WorldClient/World.h"
#include "YErr.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C4Plane;

// Keeps every live missile in one list of pool-allocated nodes and moves each by the clock rather
// than by a stored speed. UnitEffectAddMissile resolves the destination, builds the model, fixes
// the flight time and puts a death hold on the target. Once a frame UnitEffectsUpdateMissiles
// sends each missile through MoveMissile and then DrawMissile. When the time is up, Arrive shows
// the hit or miss and releases the hold, and DestroyMissile closes the model, fades the sound and
// returns the node to the pool. A node pointer is therefore dead as soon as MoveMissile returns
// false.
struct MISSILENODE {
  HMODEL   model = nullptr;
  uint64_t caster = 0;
  C3Vector start;
  C3Vector current;
  C3Vector destination;
  C3Vector aimedAt;      // the destination facing and pitch were computed for
  C3Vector normal{0.0f, 0.0f, 1.0f};
  uint64_t target = 0;
  uint32_t launchTime = 0;
  uint32_t flightTime = 0;
  float    pitch  = 0.0f;
  float    facing = 0.0f;
  uint32_t spell  = 0;
  uint32_t impactKit = 0;
  uint32_t motion = 0;
  uint8_t  showMiss = 0;
  uint32_t missReason = 0;
  uint32_t flags = 0;
  Sound*   sound = nullptr;
};

namespace {

constexpr uint32_t PROBE_FLAGS      = 273;
constexpr float    GROUND_CLEARANCE = 0.3f;
constexpr uint32_t FLAG_FLIGHT      = 0x1;
constexpr uint32_t FLAG_SPEEDSET    = 0x2;
constexpr uint32_t FLAG_AIMED       = 0x4;   // facing and pitch hold for aimedAt
constexpr uint32_t REASON_BLOCKED   = 7;
constexpr uint32_t REASON_DEFLECTED = 9;
constexpr uint32_t NUM_MISSREASONS  = 10;
// Indexed by miss reason, with an entry for each reason below NUM_MISSREASONS. A blocked miss (7)
// gives state 5, a deflected one (9) gives state 2.
constexpr uint32_t s_missVictimState[NUM_MISSREASONS] = {0, 0, 0, 0, 6, 2, 3, 5, 0, 2};   // 0: none

// The pool hands out raw memory for the nodes; the list decides which of them are alive.
struct MISSILESTATE {
  CDataAllocator            pool{sizeof(MISSILENODE), 10};
  std::vector<MISSILENODE*> list;
};

// A function-local static is built on first use, so callers do not depend on the order of static
// initialization.
MISSILESTATE& State() {
  static MISSILESTATE s_state;
  return s_state;
}

// A vertical probe at (x, y) from z + above down to z - below; the hit height and the facet.
bool ProbeGround(float x, float y, float z, float above, float below, float* ground, C4Plane* facet) {
  // With z 10, above 5 and below 25 the segment runs from 15 down to -15, so a hit at fraction 0.5
  // gives a ground height of 0.
  C3Vector segment[2] = {C3Vector(x, y, z + above), C3Vector(x, y, z - below)};
  float    fraction   = 1.0f;
  C4Plane  plane;
  if (!CWorld::IntersectEntitySegment(segment, &fraction, &plane, PROBE_FLAGS))
    return false;
  *ground = segment[0].z + (segment[1].z - segment[0].z) * fraction;
  if (facet)
    *facet = plane;
  return true;
}

// Looks the target up again on each call, so the point follows a moving object. When the object is
// gone, out stays untouched, and MoveMissile relies on that to fly on to the last known
// destination.
bool HitPoint(uint64_t target, uint32_t spell, uint64_t caster, C3Vector* out) {
  CGObject_C* object = target ? ClntObjMgrObjectPtr(__FILE__, __LINE__, target) : nullptr;
  if (!object)
    return false;
  UnitEffectGetHitPoint(object, UnitEffectGetHitLocation(spell, caster), out);
  return true;
}

// The off hand's item info: eight bytes, all zero when the hand holds nothing.
bool HasOffHandInfo(CGUnit_C* unit) {
  const uint8_t* info = unit->GetVirtualItemInfo(1);
  if (!info)
    return false;
  for (int i = 0; i < 8; ++i)
    if (info[i])
      return true;
  return false;
}

// Ends a missile at any stage. The node must not be used afterwards.
void DestroyMissile(MISSILENODE* missile) {
  MISSILESTATE& s = State();
  if (missile->model)
    HandleClose(missile->model);
  missile->model = nullptr;
  if (missile->sound)
    SoundInterfaceFadeOutAndRelease(missile->sound, 2.0f);
  missile->sound = nullptr;
  // Arrive sets the target to 0 once it has released the hold, so this release is for missiles
  // that end before their outcome was shown.
  if (missile->target)
    if (CGUnit_C* unit = UnitEffectsUnitOf(missile->target))
      unit->ReleaseDeathHold(missile->caster, "MISSILENODE immaturely freed", __FILE__, __LINE__);
  missile->target = 0;
  auto it = std::find(s.list.begin(), s.list.end(), missile);
  if (it != s.list.end())
    s.list.erase(it);
  // The node was built with placement new in a pool block, so its destructor has to run by hand
  // before the block goes back.
  missile->~MISSILENODE();
  s.pool.PutData(missile);
}

// Shows the outcome on the target, if the GUID still names a unit. It leaves the node itself
// alone; MoveMissile destroys it next.
void Arrive(MISSILENODE* missile) {
  CGUnit_C* unit = UnitEffectsUnitOf(missile->target);
  if (!unit)
    return;
  if (missile->showMiss) {
    uint32_t reason = missile->missReason;
    // A block needs something in the off hand. Without item info or a displayed item the reason
    // turns from 7 into 9, so the unit shows state 2 instead of 5.
    if (reason == REASON_BLOCKED && (!HasOffHandInfo(unit) || !unit->GetVirtualItemDisplay(1)))
      reason = REASON_DEFLECTED;
    // Reasons past the table come from the wire: nothing is shown for them.
    if (reason != 0 && reason < NUM_MISSREASONS) {
      CombatLogSpellMiss(reason, missile->spell, missile->caster, missile->target);
      CGGameUI::OnSpellMiss(missile->target, reason);
      // The check for a non-zero caster keeps a missile without a caster from matching when there
      // is no active player.
      if (missile->caster && missile->caster == ClntObjMgrGetActivePlayer())
        unit->AddVictimStateText(s_missVictimState[reason]);
      if (s_missVictimState[reason])
        unit->SetVictimState(s_missVictimState[reason], 0, 0, 0, 0);
    }
  } else {
    // A hit sets state 1 and passes on whether the unit's health has run out. An impact kit
    // without a record just shows no kit.
    unit->SetVictimState(1, unit->GetHealth() <= 0, 0, 1000, 0);
    if (const SpellVisualKitRec* kit = g_spellVisualKitDB.GetRecord((int32_t)missile->impactKit))
      unit->PlayImpactKit(missile->spell, kit);
  }
  // The outcome may have taken the unit away.
  if (CGUnit_C* still = UnitEffectsUnitOf(missile->target))
    still->ReleaseDeathHold(missile->caster, "MoveMissile", __FILE__, __LINE__);
  // Marks the hold as settled, so that DestroyMissile does not release it a second time.
  missile->target = 0;
}

// Places the model relative to the camera. A missile with motion 1 is tilted to the ground normal
// from MoveMissile, others are turned by facing about Z and then by pitch about Y.
void DrawMissile(MISSILENODE* missile, const C3Vector& camera, const C3Vector& view) {
  const C3Vector relative = missile->current - camera;
  C34Matrix      world;
  if (missile->motion == 1) {
    if (!ModelBuildTransform(missile->model, relative, missile->normal, missile->facing, 1.0f, &world))
      return;
  } else {
    world.Translate(relative);
    world.Rotate(missile->facing, C3Vector(0.0f, 0.0f, 1.0f), true);
    world.Rotate(missile->pitch, C3Vector(0.0f, 1.0f, 0.0f), true);
  }
  if (!ModelAnimate(missile->model))
    return;
  // Animation events are updated for a model out of sight too; only the world transform and the
  // scene entry depend on visibility.
  if (ModelIsVisibleAt(missile->model, relative, 0.0f, C3Vector(0.0f, 0.0f, 1.0f), 1.0f, 1)) {
    ModelSetWorldTransform(missile->model, world, 1.0f, camera, view);
    ModelUpdateEvents(missile->model, world);
    ModelAddToScene(missile->model, 0);
  } else {
    ModelUpdateEvents(missile->model, world);
  }
}

}  // namespace

// Returns milliseconds. Distance 30 at speed 20 gives 1499.5 before rounding, which ties to 1500;
// with 200 ms already elapsed, 1300 remain. An unusable speed or distance gives 0, which makes the
// missile arrive on its first update.
uint32_t UnitEffectFlightTime(float distance, float speed, uint32_t elapsedMs) {
  if (!std::isfinite(speed) || speed <= 0.0f || !std::isfinite(distance))
    return 0;
  double t = std::nearbyint((double)distance / (double)speed * 1000.0 - 0.5);   // ties to even
  // Only an elapsed time shorter than the flight is taken off; a longer one leaves the full flight
  // time.
  if ((double)elapsedMs < t)
    t -= (double)elapsedMs;
  if (t < 0.0)
    t = 0.0;
  // The cap keeps the result within a signed 32-bit value, as the remaining time is computed in
  // one during the update.
  if (t > 2147483647.0)
    t = 2147483647.0;
  return (uint32_t)t;
}

// Creates nothing when the target cannot be found or no model can be made. Both are settled before
// a node is allocated, so those exits have nothing to undo.
void UnitEffectAddMissile(const UNITMISSILELAUNCH& launch, uint32_t elapsedMs) {
  const uint64_t casterGuid = launch.caster ? launch.caster->GetGUID() : 0;
  C3Vector       destination = launch.destination;
  if (launch.target && !HitPoint(launch.target, launch.spell, casterGuid, &destination))
    return;
  HMODEL model = nullptr;
  const SpellVisualEffectNameRec* row = g_spellVisualEffectNameDB.GetRecord((int32_t)launch.effect);
  // An effect row with a file name wins over the item display, which is not tried even if that
  // file yields no model.
  if (row && row->m_FileName && *row->m_FileName) {
    model = UnitEffectCreateModel(row->m_FileName, nullptr, nullptr);
  } else if (launch.itemDisplay) {
    if (const ItemDisplayInfoRec* display = g_itemDisplayInfoDB.GetRecord((int32_t)launch.itemDisplay))
      model = ComponentCreateItemModel(display, launch.inventoryType, nullptr);
  }
  if (!model)
    return;
  MISSILESTATE& s     = State();
  void*         block = s.pool.GetData(1, "MISSILENODE", __LINE__);
  // No node owns the model yet, so it has to be closed here.
  if (!block) {
    HandleClose(model);
    return;
  }
  auto* missile        = new (block) MISSILENODE;
  s.list.push_back(missile);
  missile->model       = model;
  missile->caster      = casterGuid;
  missile->start       = launch.launch;
  missile->destination = destination;
  missile->target      = launch.target;
  missile->spell       = launch.spell;
  missile->impactKit   = launch.impactKit;
  missile->motion      = launch.motion;
  missile->showMiss    = launch.hit == 0;
  missile->missReason  = launch.missReason;
  // A ground-bound missile starts on the ground, searched from 5 above to 25 below the launch
  // point. If none is found it becomes an ordinary flying missile.
  if (missile->motion == 1) {
    float ground;
    if (ProbeGround(missile->start.x, missile->start.y, missile->start.z, 5.0f, 25.0f, &ground, nullptr))
      missile->start.z = ground;
    else
      missile->motion = 0;
  }
  missile->current    = missile->start;
  missile->launchTime = OsGetTickCount();
  if (launch.sound)
    missile->sound = SoundInterfacePlayPositionalSound((int32_t)launch.sound, missile->current, 0);
  // Measured after the start may have been moved to the ground, so the flight time fits the path
  // really taken.
  const C3Vector d        = missile->destination - missile->start;
  const float    squared  = d.x * d.x + d.y * d.y + d.z * d.z;
  YASSERTTEXT(squared >= 0.0f, "x >= .0f");
  missile->flightTime = UnitEffectFlightTime(std::sqrt(std::max(squared, 0.0f)), launch.speed, elapsedMs);
  if (missile->flightTime > 0)
    missile->flags |= FLAG_FLIGHT;
  // The hold is kept under the caster's GUID, and Arrive or DestroyMissile must release it with
  // the same one.
  if (CGUnit_C* unit = UnitEffectsUnitOf(missile->target))
    unit->AddDeathHold(casterGuid, "UnitEffectAddMissile", __FILE__, __LINE__);
}

// Returns true while the missile flies, and false once it has arrived and its node has been freed.
bool MoveMissile(MISSILENODE* missile) {
  const uint32_t now = OsGetTickCount();
  if (missile->target)
    HitPoint(missile->target, missile->spell, missile->caster, &missile->destination);
  // Unsigned subtraction stays right when the tick count wraps. A flight time of 0 fails the test
  // below at once.
  const uint32_t elapsed = now - missile->launchTime;
  if (elapsed < missile->flightTime) {
    // The fraction runs between the start and the present destination, so a moving target bends
    // the path but not the arrival time. After 500 of 1500 ms the missile is a third of the way.
    const float    f     = (float)elapsed / (float)missile->flightTime;
    const C3Vector d     = missile->destination - missile->start;
    const float    x     = missile->start.x + d.x * f;
    const float    y     = missile->start.y + d.y * f;
    const float    zLine = missile->start.z + d.z * f;
    float          ground;
    C4Plane        facet;
    // The probe is centred on the height of the last frame, not on the straight line, so it
    // follows the ground the missile has been over.
    if (ProbeGround(x, y, missile->current.z, 5.0f, 5.0f, &ground, &facet)) {
      if (missile->motion == 0) {
        // With ground at 10 and the line at 10.1, the gap is under 0.3 and the missile is lifted
        // to 10.3; at 11 it stays on its line.
        missile->current.z = zLine - ground < GROUND_CLEARANCE ? ground + GROUND_CLEARANCE : zLine;
      } else if (missile->motion == 1) {
        missile->current.z = ground;
        missile->normal    = facet.normal;
      }
    } else {
      missile->current.z = zLine;
      missile->normal    = C3Vector(0.0f, 0.0f, 1.0f);
    }
    missile->current.x = x;
    missile->current.y = y;
    // Facing and pitch depend on the start and the destination alone: a missile that does not
    // home in keeps them.
    if (!(missile->flags & FLAG_AIMED) || missile->aimedAt.x != missile->destination.x ||
        missile->aimedAt.y != missile->destination.y || missile->aimedAt.z != missile->destination.z) {
      missile->facing  = MovementGetFacing(missile->start, missile->destination);
      missile->pitch   = -std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
      missile->aimedAt = missile->destination;
      missile->flags |= FLAG_AIMED;
    }
    if (missile->sound) {
      const C3Vector velocity = missile->destination - missile->current;
      missile->sound->SetPosition(missile->current, &velocity);
    }
    return true;
  }
  // Arrive reads the node, so it has to come before DestroyMissile frees it.
  Arrive(missile);
  DestroyMissile(missile);
  return false;
}

void UnitEffectsUpdateMissiles(const C3Vector& cameraPosition, const C3Vector& viewDirection) {
  MISSILESTATE& s   = State();
  // Arrivals may launch or end other missiles: the pass works on a copy and skips those gone.
  const std::vector<MISSILENODE*> missiles = s.list;
  for (MISSILENODE* missile : missiles) {
    if (std::find(s.list.begin(), s.list.end(), missile) == s.list.end())
      continue;
    // Waits for the model to load, then fits one run of the animation to the time left: 2000 ms of
    // animation with 1000 ms to go plays at speed 2. The flag is set first, so this is tried once
    // per missile.
    if ((missile->flags & FLAG_FLIGHT) && !(missile->flags & FLAG_SPEEDSET) && ModelIsLoaded(missile->model, 0)) {
      missile->flags |= FLAG_SPEEDSET;
      uint32_t duration = 0;
      if (ModelGetAnimationDuration(missile->model, 0, &duration)) {
        // The signed difference turns negative when the deadline has passed, and the speed is then
        // left alone.
        const int32_t remaining =
            (int32_t)(missile->launchTime + missile->flightTime - OsGetTickCount());
        if (remaining > 0)
          ModelSetSpeed(missile->model, (float)duration / (float)remaining, 0);
      }
    }
    if (!MoveMissile(missile))
      continue;
    DrawMissile(missile, cameraPosition, viewDirection);
  }
}

void UnitEffectsDestroyMissiles() {
  MISSILESTATE& s = State();
  // DestroyMissile erases its own entry, which is what ends this loop.
  while (!s.list.empty())
    DestroyMissile(s.list.back());
}

uint32_t UnitEffectMissileCount() { return (uint32_t)State().list.size(); }

uint32_t UnitEffectMissileFlightTime(const MISSILENODE* missile) { return missile ? missile->flightTime : 0; }

// Null for an index past the end. Indices shift down when an earlier missile ends, so do not keep
// them between updates.
MISSILENODE* UnitEffectMissileAt(uint32_t index) {
  MISSILESTATE& s = State();
  return index < s.list.size() ? s.list[index] : nullptr;
}

// All four outputs must be given; unlike in UnitEffectMissilePosition they are not tested for
// null. A null missile leaves them unwritten.
void UnitEffectMissileAim(const MISSILENODE* missile, C3Vector* start, C3Vector* destination, float* facing,
                          float* pitch) {
  if (!missile)
    return;
  *start       = missile->start;
  *destination = missile->destination;
  *facing      = missile->facing;
  *pitch       = missile->pitch;
}

void UnitEffectMissilePosition(const MISSILENODE* missile, C3Vector* current, uint32_t* motion) {
  if (!missile)
    return;
  if (current)
    *current = missile->current;
  if (motion)
    *motion = missile->motion;
}
