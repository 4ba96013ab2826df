// Spell visuals: the start-up tables (SpellVisualsNames.cpp), the kits (SpellVisualKits.cpp), the cast
// visuals (SpellCastVisuals.cpp) and the visual objects (SpellVisualObjects.cpp, SpellVisualShards.cpp).
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class CLightningManager;

// ---- start-up tables ---------------------------------------------------------------------------
constexpr uint32_t SPELL_NUM_AURA_TYPES = 89;
constexpr uint32_t FISHING_LINE_POINTS  = 201;
inline constexpr char SPELL_INVALID_AURA_EFFECT[] = "INVALID_SPELL_AURA_EFFECT";

// Once per process (a second call changes nothing until SpellVisualsShutdown): the aura names
// (a missing or repeated aura type is fatal), the fishing-line tables, every kit's animation name
// rewritten to an animation index (-1 none; a warning per name row that is not an animation), the
// precast transitions and the lightning manager.
void SpellVisualsInitAnimNames();
// The lightning manager and the aura and transition tables go; the kits keep their indices.
void SpellVisualsShutdown();
// The kit table was loaded anew: the next start-up translates its animations again.
void SpellVisualsKitTableReloaded();
// The animation that follows a precast animation once it has played; -1 when the index is outside
// 0..134 or has none.
int32_t SpellVisualsGetPrecastTransition(int32_t animation);
// The aura type's first localised display name and its enumeration-style name;
// SPELL_INVALID_AURA_EFFECT outside 0..88 or before the start-up.
const char* SpellAuraEffectName    (int32_t auraType);
const char* SpellAuraEffectEnumName(int32_t auraType);
// For the visual objects: the bolt manager (null before the start-up and after the shutdown) and the
// fishing line's droop factors (negative, 0 at both ends) and line-strip indices 0..200.
CLightningManager* SpellVisualsLightningManager();
const float*       FishingLineSag();
const uint16_t*    FishingLineIndices();

// The world frame's per-frame update, after the world time is set, and its render.
void SpellVisualsUpdate(float elapsed);
void SpellVisualsRender();

// ---- the area visuals of dynamic objects ----------------------------------------------------------
struct SpellVisualKitRec;
struct CSpellVisual;

// The area model of a spell visual kit at a position; released with SpellVisualRelease.
CSpellVisual* SpellVisualCreateAreaModel(const NQuillan::C3Vector& position, uint32_t spellId,
                                         const SpellVisualKitRec* kit);
void          SpellVisualRelease        (CSpellVisual* visual);

// ---- precast visuals -------------------------------------------------------------------------
struct CSpellCastTargets;
class CGUnit_C;

// The precast of a cast on the caster: its visual waits up to castTime (ms; timeout the longest
// wait), flags bit 0x1 from the cast message.
void SpellVisualsPlayPrecast(int32_t spellId, const CSpellCastTargets* targets, CGUnit_C* caster,
                             uint32_t castTime, uint32_t timeout, uint32_t flags);
// Ends the precast: reason 2 a failure with its code.
void SpellVisualsStopPrecast(int32_t spellId, CGUnit_C* caster, uint32_t reason, uint32_t failureCode);

// ---- the go of a cast ------------------------------------------------------------------------
class CGGameObject_C;

// A unit's spell went off: its cast kit, then missiles or impacts on the hit targets.
void SpellVisualsPlayGo(int32_t spellId, const CSpellCastTargets* targets, CGUnit_C* caster, const uint64_t* hits,
                        uint32_t hitCount, uint32_t launch1, uint32_t launch2, uint32_t flags);
// The missed targets of the same go, with their MISS_REASON each.
void SpellVisualsPlayGoMissed(int32_t spellId, const CSpellCastTargets* targets, CGUnit_C* caster,
                              const uint64_t* misses, const uint8_t* reasons, uint32_t missCount, uint32_t launch1,
                              uint32_t launch2, uint32_t flags);
// A game object's spell went off: once for the hit list (isHitList 1), once for the misses (0).
void SpellVisualsPlayGameObjectGo(int32_t spellId, const CSpellCastTargets* targets, CGGameObject_C* object,
                                  const uint64_t* guids, uint32_t count, uint32_t noArea, uint32_t isHitList);
// ---- kits ------------------------------------------------------------------------------------
struct SpellRec;

// A kit's nine effects on the unit (head, left hand, right hand, base, breath, chest, then the three
// special points), then its procedure without targets. spellId owns effects that stay until that
// cast ends; oneShot: they go when they have played.
void SpellVisualsPlayKit(CGUnit_C* unit, const SpellVisualKitRec* kit, uint32_t spellId, int oneShot);
// One effect model at an attach point (effect 0: nothing). A null unit or an attach point of
// NUM_UNITEFFECTATTACHPOINTS or more is fatal.
void SpellVisualsAttachEffect(CGUnit_C* unit, uint32_t effectId, uint32_t attachPoint, uint32_t spellId, int oneShot);
// The impact form: head, chest and base effects once, the camera shakes at the unit, the kit's
// animation and its sound. Hands, breath, special points and the procedure are not played.
void SpellVisualsPlayImpactKit(CGUnit_C* unit, const SpellVisualKitRec* kit);
// The impact form of a SpellVisualKit row on the unit; nothing for an id without a row.
void SpellVisualsPlayKitById(CGUnit_C* unit, uint32_t kitId);
// An effect model played once at a world position toward the targets.
void SpellVisualsPlayEffectAt(const NQuillan::C3Vector& position, uint32_t effectId, const uint64_t* targets,
                              uint32_t targetCount);
// The camera shakes of a SpellEffectCameraShakes row at a world position on the active camera.
void SpellVisualsPlayCameraShakes(uint32_t shakesId, const NQuillan::C3Vector& position);
// The spell side of a kit's procedure: chain lightning (0) toward a given target list, the world
// glow (6) when no miss reasons are given; other procedures are the unit's.
void SpellVisualsRunKitProcedure(CGUnit_C* unit, const SpellVisualKitRec* kit, uint32_t spellId,
                                 const uint64_t* targets, uint32_t targetCount, const uint8_t* missReasons);
// One of the spell's effects applies an aura of type 36 or 56.
bool SpellAppliesAura36Or56(const SpellRec* spell);

// ---- spell visual objects ----------------------------------------------------------------------
// The objects themselves, the shards of an area kit and the glow's state: SpellVisualObjects.h.
struct LightningObject;
struct FishingLineObject;

// The world glow of a kit (procedure 6) over the cast of the spell.
void SpellVisualsStartWorldGlow(const SpellVisualKitRec* kit, uint32_t spellId);

// The held chain lightning of a kit (procedure 0) toward the caster's impact targets.
void SpellVisualsCreateHeldLightning(CGUnit_C* caster, const SpellVisualKitRec* kit, uint32_t spellId,
                                     LightningObject** holder, uint32_t holderSize);
// The line of a channel kit (procedure 10) from the caster to the bobber, hidden until shown.
FishingLineObject* FishingLineObjectCreate(const SpellVisualKitRec* kit, uint64_t bobber, uint64_t caster);
void               FishingLineObjectShow(FishingLineObject* line);
void               FishingLineObjectDestroy(FishingLineObject* line);
