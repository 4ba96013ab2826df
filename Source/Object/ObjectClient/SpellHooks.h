// SpellHooks: the spell module as the object classes reach it. The spell module sits above the
// units and items (it reads their fields and objects), so it installs its calls at start-up
// (SpellInstallHooks, with the units' hooks). Until then nothing is cast or cancelled, no spell
// is current or targeting, ranges and points are 0, no area visual is made, no precast animation
// has a follow-on and no spell suppresses its impacts. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class CGItem_C;
class CGObject_C;
class CGUnit_C;
struct CSpellVisual;
struct FishingLineObject;
struct LightningObject;
struct OrrindelObject;
struct SpellRec;
struct SpellVisualKitRec;

// ---- hooks -----------------------------------------------------------------------------------
struct SPELLHOOKS {
  // Entering and leaving the world, with the unit system.
  void     (*Initialize)          ();
  void     (*Shutdown)            ();
  bool     (*CastSpell)           (int32_t spell, CGItem_C* item);
  void     (*CancelSpell)         (int notify, int sendCancel, uint32_t reason);
  uint64_t (*GetCurrentSpellItem) ();
  uint64_t (*GetPendingUnitTarget)();
  int      (*IsTargeting)         ();
  void     (*CancelTargeting)     ();
  // The ground cursor of a spell waiting for its place: whether it turns, and a quarter turn.
  int      (*IsModelRotatable)    ();
  void     (*RotateModel)         ();
  bool     (*TargetObject)        (CGObject_C* object);
  int      (*TargetLocation)      (const NQuillan::C3Vector& point);
  void     (*GetSpellRange)       (int32_t spell, float* minRange, float* maxRange);
  void     (*GetEffectPoints)     (const SpellRec* spell, uint32_t effect, int32_t* minPoints, int32_t* maxPoints,
                                   uint32_t level, int32_t pet);
  // The area model of a dynamic object's spell visual kit (null: none), and its release.
  CSpellVisual* (*CreateAreaVisual)(const NQuillan::C3Vector& position, uint32_t spellId, const SpellVisualKitRec* kit);
  void     (*ReleaseAreaVisual)   (CSpellVisual* visual);
  // The spell visuals of a unit's cast: its precast's end (reason 2 a failure with its code), a kit
  // played on the unit, and camera shakes at a point.
  void     (*StopPrecast)         (int32_t spell, CGUnit_C* caster, uint32_t reason, uint32_t code);
  void     (*PlayKit)             (CGUnit_C* unit, const SpellVisualKitRec* kit, uint32_t spell, int oneShot);
  void     (*PlayCameraShakes)    (uint32_t shakes, const NQuillan::C3Vector& position);
  // The animation that follows a precast animation (a load animation's hold), -1 for none.
  int32_t  (*GetPrecastTransition)(int32_t animation);
  // The held chain lightning of a kit toward the caster's impact targets (up to holderSize
  // objects written, the rest null), and the end of one held object.
  void     (*CreateHeldLightning) (CGUnit_C* caster, const SpellVisualKitRec* kit, uint32_t spell,
                                   LightningObject** holder, uint32_t holderSize);
  void     (*EndLightning)        (LightningObject* object);
  // The line of a channel kit from the caster to its channel object, hidden until shown.
  FishingLineObject* (*CreateChannelLine)(const SpellVisualKitRec* kit, uint64_t object, uint64_t caster);
  void     (*ShowChannelLine)     (FishingLineObject* line);
  void     (*DestroyChannelLine)  (FishingLineObject* line);
  // An auto-repeating spell (a wand or ranged shot) stops repeating.
  void     (*CancelAutoRepeat)    ();
  // A spell one of whose effects applies an aura of type 36 or 56: its impacts show nothing.
  bool     (*AppliesAura36Or56)   (const SpellRec* spell);
  // The falling shards of an area kit (procedure 9) over a dynamic object (null: none), and their
  // end when the object goes.
  OrrindelObject* (*CreateAreaShards)(const NQuillan::C3Vector& centre, float radius, const SpellVisualKitRec* kit);
  void     (*StopAreaShards)      (OrrindelObject* shards);
  // The name of an aura effect type (the combat log's debug lines); null when unknown.
  const char* (*AuraEffectName)   (int32_t auraType);
};

// ---- interface -------------------------------------------------------------------------------
// Null members keep their defaults; null restores every default.
void               SpellSetHooks(const SPELLHOOKS* hooks);

// Written by SpellSetHooks alone; read inline.
extern SPELLHOOKS  g_spellHooks;
inline const SPELLHOOKS& SpellHooks() { return g_spellHooks; }
