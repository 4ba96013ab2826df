// Spell visual kits: a kit's effect models on a unit's attach points, its impact form, its camera
// shakes and the procedures the spell side runs (chain lightning, world glow).
#include "Magic/MagicClient/SpellVisuals.h"
#include "Magic/MagicClient/SpellVisualObjects.h"

#include "DB/DBClient/ClientDB.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/Unit_C.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "YErr.h"

using NQuillan::C3Vector;

namespace {

// Kit effect fields by attach point.
enum : uint32_t {
  // These numbers are not the m_Effect indexes below: the head effect sits in slot 0 but goes to
  // attach point 1. Each use has to pair the two explicitly.
  ATTACH_BASE      = 0,
  ATTACH_HEAD      = 1,
  ATTACH_LEFTHAND  = 2,
  ATTACH_RIGHTHAND = 3,
  ATTACH_BREATH    = 5,
  ATTACH_CHEST     = 6,
  ATTACH_SPECIAL1  = 7,
  ATTACH_SPECIAL2  = 8,
  ATTACH_SPECIAL3  = 9,
};
// m_Effect[] slots: fields 3-8 of the row.
enum : uint32_t { EFFECT_HEAD, EFFECT_CHEST, EFFECT_BASE, EFFECT_LEFTHAND, EFFECT_RIGHTHAND, EFFECT_BREATH };

// Values of the kit's m_Column12 that SpellVisualsRunKitProcedure acts on; any other value runs
// nothing.
constexpr int32_t KITPROC_CHAIN_LIGHTNING = 0;
constexpr int32_t KITPROC_WORLD_GLOW      = 6;

constexpr int32_t SPELL_EFFECT_APPLY_AURA = 6;

}  // namespace

void SpellVisualsAttachEffect(CGUnit_C* unit, uint32_t effectId, uint32_t attachPoint, uint32_t spellId, int oneShot) {
  // An ID of 0 marks an unused slot. It returns before the checks, so a kit's empty slots never
  // reach them.
  if (!effectId)
    return;
  YPARAMCHECK(unit, "object");
  YPARAMCHECK(attachPoint < NUM_UNITEFFECTATTACHPOINTS, "attach < NUM_UNITEFFECTATTACHPOINTS");
  UnitEffectAttach(g_spellVisualEffectNameDB.GetRecord((int32_t)effectId), unit, attachPoint, spellId, oneShot, 0);
}

void SpellVisualsPlayKit(CGUnit_C* unit, const SpellVisualKitRec* kit, uint32_t spellId, int oneShot) {
  if (!kit)
    return;
  // Pairs each effect slot with its attach point and fixes the order in which they are attached,
  // which is not the order of the slots in the row.
  const struct {
    int32_t  effect;
    uint32_t point;
  } order[] = {
      {kit->m_Effect[EFFECT_HEAD], ATTACH_HEAD},         {kit->m_Effect[EFFECT_LEFTHAND], ATTACH_LEFTHAND},
      {kit->m_Effect[EFFECT_RIGHTHAND], ATTACH_RIGHTHAND}, {kit->m_Effect[EFFECT_BASE], ATTACH_BASE},
      {kit->m_Effect[EFFECT_BREATH], ATTACH_BREATH},     {kit->m_Effect[EFFECT_CHEST], ATTACH_CHEST},
      {kit->m_SpecialEffect[0], ATTACH_SPECIAL1},        {kit->m_SpecialEffect[1], ATTACH_SPECIAL2},
      {kit->m_SpecialEffect[2], ATTACH_SPECIAL3},
  };
  for (const auto& e : order)
    SpellVisualsAttachEffect(unit, (uint32_t)e.effect, e.point, spellId, oneShot);
  // No targets are passed, so a chain lightning kit draws no lightning from here; that takes a
  // direct call with a target list.
  SpellVisualsRunKitProcedure(unit, kit, spellId, nullptr, 0, nullptr);
}

// A shorter form than SpellVisualsPlayKit: head, chest and base only, always one-shot and with
// spell ID 0. It adds camera shakes, an animation and a sound, and it does not run the kit
// procedure.
void SpellVisualsPlayImpactKit(CGUnit_C* unit, const SpellVisualKitRec* kit) {
  if (!kit)
    return;
  SpellVisualsAttachEffect(unit, (uint32_t)kit->m_Effect[EFFECT_HEAD], ATTACH_HEAD, 0, 1);
  SpellVisualsAttachEffect(unit, (uint32_t)kit->m_Effect[EFFECT_CHEST], ATTACH_CHEST, 0, 1);
  SpellVisualsAttachEffect(unit, (uint32_t)kit->m_Effect[EFFECT_BASE], ATTACH_BASE, 0, 1);
  // Needed even after the calls above, which return early for empty slots without looking at the
  // unit.
  YPARAMCHECK(unit, "object");
  C3Vector position;
  unit->GetPosition(&position);
  SpellVisualsPlayCameraShakes((uint32_t)kit->m_Column18, position);
  unit->PlayImpactKitAnim(kit);
  // A sound ID of 0 means the kit is silent.
  if (kit->m_SoundID)
    SoundInterfacePlayObjectSound(kit->m_SoundID, unit);
}

void SpellVisualsPlayKitById(CGUnit_C* unit, uint32_t kitId) {
  // An unknown kit ID does nothing. A known one is played in its impact form, without hand, breath
  // or special effects.
  if (const SpellVisualKitRec* kit = g_spellVisualKitDB.GetRecord((int32_t)kitId))
    SpellVisualsPlayImpactKit(unit, kit);
}

void SpellVisualsPlayEffectAt(const C3Vector& position, uint32_t effectId, const uint64_t* targets,
                              uint32_t targetCount) {
  // The effect stands at a position, so no unit or attach point is involved.
  UnitEffectPlayStandalone(g_spellVisualEffectNameDB.GetRecord((int32_t)effectId), position, targets, targetCount,
                           0.0f, 1.0f);
}

void SpellVisualsPlayCameraShakes(uint32_t shakesId, const C3Vector& position) {
  const SpellEffectCameraShakesRec* row = g_spellEffectCameraShakesDB.GetRecord((int32_t)shakesId);
  if (!row)
    return;
  // The active camera is asked for only once a world frame exists; with neither, the shakes are
  // dropped.
  CGCamera* camera = CGWorldFrame::GetWorldFrame() ? CGWorldFrame::GetActiveCamera() : nullptr;
  if (!camera)
    return;
  // A row can hold several shakes, all centred on the same position; zero entries are unused.
  for (int32_t shake : row->m_CameraShake)
    if (shake)
      WorldFrameHooks().CameraAddCameraShakeAt(camera, (uint32_t)shake, position);
}

void SpellVisualsRunKitProcedure(CGUnit_C* unit, const SpellVisualKitRec* kit, uint32_t spellId,
                                 const uint64_t* targets, uint32_t targetCount, const uint8_t* missReasons) {
  // Unlike SpellVisualsAttachEffect, a null unit is accepted here and simply ends the call.
  if (!unit || !kit)
    return;
  switch (kit->m_Column12) {
    case KITPROC_CHAIN_LIGHTNING:
      // The bolts need somewhere to go, so a call without a target list starts none.
      if (targets)
        CreateLightningObj(unit, targets, targetCount, spellId, kit, nullptr, 0);
      break;
    case KITPROC_WORLD_GLOW:
      // A call that brings miss reasons does not start the glow.
      if (!missReasons)
        SpellVisualsStartWorldGlow(kit, spellId);
      break;
    default:
      break;
  }
}

bool SpellAppliesAura36Or56(const SpellRec* spell) {
  if (!spell)
    return false;
  // Effect and aura must match in the same slot: aura 36 beside an effect other than 6 does not
  // count, even if another slot applies some other aura.
  for (int i = 0; i < 3; ++i)
    if (spell->m_Effect[i] == SPELL_EFFECT_APPLY_AURA && (spell->m_EffectAura[i] == 36 || spell->m_EffectAura[i] == 56))
      return true;
  return false;
}
