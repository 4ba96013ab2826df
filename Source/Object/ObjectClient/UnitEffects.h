// One-shot effect models: attached to a unit's link point or placed free in the world, the unit
// effect slots, the effect models' anim events, death holds kept while an effect plays, and the
// missiles that fly from a caster to a target or a point. Main thread only.
#pragma once

#include "Model/Model.h"
#include "Quillan/C3Vector.h"

#include <cstdint>

struct SpellVisualEffectNameRec;
class CGObject_C;
class CGUnit_C;
class CMapDoodadDef;

constexpr uint32_t NUM_UNITEFFECTATTACHPOINTS = 12;
constexpr uint32_t NUM_UNITEFFECTSLOTS        = 43;
constexpr uint32_t UNITEFFECT_STANDALONE      = 4;   // the attach point without a link point

// Slots other code names.
constexpr uint32_t UNITEFFECT_SLOT_DEAD       = 0;
constexpr uint32_t UNITEFFECT_SLOT_LEVELUP    = 1;
constexpr uint32_t UNITEFFECT_SLOT_BREATH     = 6;
constexpr uint32_t UNITEFFECT_SLOT_BUBBLES    = 7;
constexpr uint32_t UNITEFFECT_SLOT_RUNSPLASH  = 35;
constexpr uint32_t UNITEFFECT_SLOT_WALKSPLASH = 36;
constexpr uint32_t UNITEFFECT_SLOT_DEATH      = 42;

// Where a missile or a spell meets its target.
constexpr uint32_t SPELL_VISUAL_ATTACH_HEAD  = 0;
constexpr uint32_t SPELL_VISUAL_ATTACH_CHEST = 1;
constexpr uint32_t SPELL_VISUAL_ATTACH_BASE  = 2;

// ---- module --------------------------------------------------------------------------------------
// Registers showEffectsStandalone and fills the slot table from SpellVisualEffectName.
void          UnitEffectsInitialize    ();
void          UnitEffectsShutdown      ();
// The world frame's step after the footprints: missiles moved and drawn, death holds of effects
// that finished loading. Positions are drawn relative to the camera.
void          UnitEffectsUpdate        (const NQuillan::C3Vector& cameraPosition,
                                        const NQuillan::C3Vector& viewDirection);
// Leaving the world: every missile and standalone effect goes, the purge timer stops.
void          UnitEffectsFreeNodePools ();

// ---- slots ---------------------------------------------------------------------------------------
void          UnitEffectBuildSlotTable ();
uint32_t      UnitEffectGetSlotEffectId(uint32_t slot);
// The slot's effect on the unit (attach point 4: standalone at position, or at the unit).
void          UnitEffectPlaySlot       (uint32_t slot, const NQuillan::C3Vector* position, uint64_t guid,
                                        float facing, float scale, int useAlternateModel);

// ---- one-shot effects ----------------------------------------------------------------------------
// Owner: the spell of an effect that lasts as long as a cast, 0 for impacts. removeAtEnd: the node
// goes when its "Stand" sequence has played out; otherwise UnitEffectRemoveOwned removes it.
void          UnitEffectAttach         (const SpellVisualEffectNameRec* row, CGObject_C* object, uint32_t attachPoint,
                                        uint32_t owner, int removeAtEnd, int useAlternateModel);
// Shown only when the model is already in the cache (for instance by PrecacheSpellVisual).
void          UnitEffectPlayStandalone (const SpellVisualEffectNameRec* row, const NQuillan::C3Vector& position,
                                        const uint64_t* targets, uint32_t targetCount, float facing, float scale);
void          UnitEffectRemoveOwned    (CGObject_C* object, uint32_t owner);
void          UnitEffectRemoveAll      (uint64_t guid);
// 0 head, 1 chest, 2 base.
uint32_t      UnitEffectGetHitLocation (uint32_t spell, uint64_t caster);
void          UnitEffectGetHitPoint    (CGObject_C* target, uint32_t hitLocation, NQuillan::C3Vector* out);
typedef void (*UNITEFFECTEVENTPROC)(const char* name, const NQuillan::C3Vector* position, void* arg);
HMODEL        UnitEffectCreateModel    (const char* fileName, UNITEFFECTEVENTPROC callback, void* arg);
HMODEL        UnitEffectCreateSpellEffectModel(uint32_t effectId);
bool          SpellVisualEffectIsWorldPlaced(uint32_t effectId, bool* worldPlaced);
CMapDoodadDef* UnitEffectPlaceInWorld  (uint32_t effectId, const NQuillan::C3Vector& position, float facing);
int32_t       UnitEffectGetAttachLinkPoint(uint32_t attachPoint);
// Loads every model of the spell's visual once so that later plays find it cached.
void          PrecacheSpellVisual      (uint32_t spell);

// Anim-event data: a decimal SoundEntries id; a decimal SpellEffectCameraShakes id.
void          PlayEffectSound          (const char* data, const NQuillan::C3Vector& position);
void          PlayEffectCameraShake    (const char* data, const NQuillan::C3Vector& position);

// What is alive (the console's and the tests' view).
uint32_t      UnitEffectNodeCount      (uint64_t guid);
uint32_t      UnitEffectStandaloneCount();
uint32_t      UnitEffectPurgeTimer     (uint32_t* due);

// ---- missiles ------------------------------------------------------------------------------------
struct UNITMISSILELAUNCH {
  CGObject_C*        caster          = nullptr;
  uint32_t           spell           = 0;
  uint64_t           target          = 0;       // 0: flies to destination
  NQuillan::C3Vector launch;
  NQuillan::C3Vector destination;
  float              speed           = 0.0f;    // world units per second
  uint32_t           itemDisplay     = 0;       // the model when the effect has none
  uint32_t           inventoryType   = 0;
  uint32_t           effect          = 0;       // SpellVisualEffectName
  uint32_t           impactKit       = 0;       // SpellVisualKit
  uint32_t           motion          = 0;       // 0 straight, 1 along the ground
  uint8_t            hit             = 1;       // 0: the arrival shows the miss reason
  uint32_t           missReason      = 0;
  uint32_t           sound           = 0;       // SoundEntries of the flight
};
struct MISSILENODE;

// Elapsed: ms the caster has spent in its cast state, taken off the flight.
void          UnitEffectAddMissile     (const UNITMISSILELAUNCH& launch, uint32_t elapsedMs);
// False once the missile arrived: it is gone then.
bool          MoveMissile              (MISSILENODE* missile);
// The flight in ms: round-half-even(distance / speed x 1000 - 0.5) less the elapsed time.
uint32_t      UnitEffectFlightTime     (float distance, float speed, uint32_t elapsedMs);
uint32_t      UnitEffectMissileCount   ();
// The flight in ms the missile was given at its launch.
uint32_t      UnitEffectMissileFlightTime(const MISSILENODE* missile);
MISSILENODE*  UnitEffectMissileAt      (uint32_t index);
void          UnitEffectMissilePosition(const MISSILENODE* missile, NQuillan::C3Vector* current, uint32_t* motion);
void          UnitEffectMissileAim     (const MISSILENODE* missile, NQuillan::C3Vector* start,
                                        NQuillan::C3Vector* destination, float* facing, float* pitch);
void          UnitEffectsDestroyMissiles();
