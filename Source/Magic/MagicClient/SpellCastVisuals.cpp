// The phases of a cast as the units show them: the precast, its stop, the cast kit at the go, and
// the hit targets' impacts or missiles and the missed targets' feedback. Nothing is kept here: the
// units carry the pending kits, impacts and launches forward.
#include "Magic/MagicClient/SpellVisuals.h"

#include "Magic/MagicClient/MagicClientInt.h"
#include "Magic/MagicClient/SpellCastTargets.h"
#include "Magic/MagicClient/SpellValues.h"

#include "DB/DBClient/ClientDB.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundInterface.h"
#include "WorldClient/World.h"
#include "YErr.h"

#include <algorithm>
#include <vector>

namespace {
constexpr uint32_t SPELL_ATTR_SHOWS_RANGED   = 0x2;
constexpr uint32_t SPELL_ATTR_NO_CAST_SHEATHE = 0x40000;
constexpr uint32_t SPELL_ATTR_TRACK_TARGET  = 0x400000;
constexpr uint32_t GO_FLAG_NO_CAST_KIT      = 0x1;
constexpr uint32_t GO_FLAG_NO_AREA          = 0x8;
constexpr int32_t  ANIM_LOAD_BOW            = 105;
constexpr int32_t  ANIM_LOAD_RIFLE          = 106;
constexpr uint32_t CAST_STOP_FAILED         = 2;
constexpr uint32_t FAILED_INTERRUPTED_COMBAT = 18;

void WarnNoSpell(int32_t spellId) { SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "NOSPELLIDFOUND|%d", spellId); }
void WarnNoVisual(int32_t spellId) {
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "SPELLVISUALIDNOTFOUND|%d", spellId);
}

NQuillan::C3Vector PositionOf(CGObject_C* object) {
  NQuillan::C3Vector position;
  object->GetPosition(&position);
  return position;
}

// Null for a zero GUID, for an object the manager does not return and for an object that is no
// unit; the callers simply skip such targets.
CGUnit_C* FindUnit(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// The spell row, the caster's merged visual (in `storage`) and its cast kit (may be null).
struct CastVisuals {
  const SpellRec*          spell  = nullptr;
  // May point into the caller's `storage`, which therefore has to live as long as this struct is
  // used.
  const SpellVisualRec*    visual = nullptr;
  const SpellVisualKitRec* kit    = nullptr;
};

// Answers false after a warning when the spell row or the visual is missing, and `out` is then
// only partly filled. A missing kit is no failure, so callers have to test `kit` before they play
// it.
bool SpellVisualsGetCastVisuals(CGUnit_C* caster, int32_t spellId, SpellVisualRec* storage, CastVisuals* out) {
  out->spell = g_spellDB.GetRecord(spellId);
  if (!out->spell) {
    WarnNoSpell(spellId);
    return false;
  }
  out->visual = caster->GetSpellVisual(out->spell, storage);
  if (!out->visual) {
    WarnNoVisual(spellId);
    return false;
  }
  // Kit 1 is the one for the cast itself; SpellVisualsPlayPrecast asks for kit 0, and impacts use
  // m_Kit[2].
  out->kit = caster->GetSpellKit((uint32_t)spellId, 1);
  return true;
}

// The cast kit on the caster; answers whether a cast animation was played.
int SpellVisualsPlayCastKit(CGUnit_C* caster, const SpellRec* spell, const SpellVisualRec* visual,
                            const SpellVisualKitRec* kit, const uint64_t* targets, uint32_t count) {
  YASSERTTEXT(caster->IsA(TYPE_UNIT), "caster->IsA(TYPE_UNIT)");
  uint32_t spellId  = (uint32_t)spell->m_ID;
  int      animated = 0;
  // A kit with an animation hands its sound ID to SetKitAnimation; a kit without one has its sound
  // played directly in the else branch. Both ways run the camera shakes.
  if (kit->m_AnimID != 0) {
    // -1 stands for no animation chosen, since 0 counts as a valid choice in the test further
    // down.
    int32_t chosen = -1;
    int     fits   = caster->SetKitAnimation(kit->m_AnimID, visual->m_Kit[1], kit->m_SoundID, kit->m_Column18, &chosen);
    caster->AddImpactSpellEffect(spellId, kit);
    SpellVisualsPlayCameraShakes((uint32_t)kit->m_Column18, PositionOf(caster));
    // SetCastingSpell brackets the torso request: it gets the spell ID here and 0 at the end of
    // the branch. Its answer decides whether the extra call with 1 is made in between.
    int otherShown = caster->SetCastingSpell(spellId, 0, 0);
    // When SetKitAnimation answers 0 the torso is not asked at all, `animated` stays 0 and the
    // pending kit is cleared below.
    if (fits)
      animated = caster->RequestTorsoState(ANIM_STATE_SPELLCAST, 0, 0);
    if (animated) {
      caster->EndSpellReadyHold(spellId, 1);
      caster->SetSheatheReason(1, !(spell->m_Attributes & SPELL_ATTR_NO_CAST_SHEATHE), 0);
    } else {
      caster->ClearPendingKit();
    }
    if (!otherShown)
      caster->SetCastingSpell(0, 1, 0);
    // The test for >= 0 has to come before the conversion to unsigned, which would turn -1 into
    // 4294967295 and query a flag for that index.
    if (animated && chosen >= 0 && ObjectAnimHasFlag((uint32_t)chosen))
      caster->SetCastTargets(spellId, targets, count);
    caster->SetCastingSpell(0, 0, 0);
  } else {
    if (kit->m_SoundID)
      SoundInterfacePlayObjectSound(kit->m_SoundID, caster);
    SpellVisualsPlayCameraShakes((uint32_t)kit->m_Column18, PositionOf(caster));
  }
  // Without a cast animation nothing above has asked the torso to leave the precast state, so it
  // is worked out again from the kits.
  if (!animated && caster->GetCurrentTorsoAnimState() == ANIM_STATE_SPELLPRECAST)
    caster->UpdateTorsoFromKits(0);
  return animated;
}

// Area effect, then the cast kit and its procedure, as the go flags allow.
int PlayGoCastPart(CGUnit_C* caster, int32_t spellId, const CSpellCastTargets* targets, const CastVisuals& cv,
                   const uint64_t* list, uint32_t count, const uint8_t* reasons, uint32_t flags) {
  // Either flag, 0x1 or 0x8, drops the area effect, but only 0x1 drops the cast kit. Flags 0x8
  // thus still play the kit, while flags 0x1 play neither and the answer is 0.
  if (!(flags & (GO_FLAG_NO_AREA | GO_FLAG_NO_CAST_KIT)) && targets &&
      (targets->m_targetFlags & TARGET_FLAG_DEST_LOCATION))
    SpellVisualsPlayEffectAt(targets->m_dstPosition, (uint32_t)cv.visual->m_MissileModel, list, count);
  int animated = 0;
  if (!(flags & GO_FLAG_NO_CAST_KIT) && cv.kit) {
    animated = SpellVisualsPlayCastKit(caster, cv.spell, cv.visual, cv.kit, list, count);
    // `reasons` is null for a list of hits; for misses it runs parallel to `list`, one reason for
    // each target.
    SpellVisualsRunKitProcedure(caster, cv.kit, (uint32_t)spellId, list, count, reasons);
  }
  return animated;
}

// Builds one launch for each listed object that can be found, or a single launch to the
// destination point, and hands them to the caster in one batch. Both callers come here only for
// spells with a speed above 0.
void SpellVisualsLaunchMissiles(CGUnit_C* caster, const SpellRec* spell, const SpellVisualRec* visual, uint32_t launch1,
                                uint32_t launch2, const CSpellCastTargets* targets, const uint64_t* list, uint32_t count,
                                const uint8_t* reasons, int leaveAtOnce) {
  // m_Column6 or launch1 alone is enough for a launch. The list must be filled even for the
  // destination branch, which does not read it.
  if (!caster || !count || !list || !targets || (!visual->m_Column6 && !launch1))
    return;
  UNITMISSILELAUNCH base;
  base.caster        = caster;
  base.spell         = (uint32_t)spell->m_ID;
  base.launch        = PositionOf(caster);
  base.speed         = spell->m_Speed;
  base.itemDisplay   = launch1;
  base.inventoryType = launch2;
  base.effect        = (uint32_t)visual->m_Column7;
  base.impactKit     = (uint32_t)visual->m_Kit[2];
  base.motion        = visual->m_Column8 == 1 ? 1 : 0;
  // The presence of a reason list marks the whole batch as missed. Hits come with a null list, get
  // `hit` 1 and carry the fixed miss reason 1.
  base.hit           = reasons ? 0 : 1;
  base.sound         = (uint32_t)visual->m_Column10;
  std::vector<UNITMISSILELAUNCH> launches;
  // Unit and game object flags win over a destination point: flags 0x0042 give one missile per
  // listed target and none to the point.
  if (targets->m_targetFlags & (TARGET_FLAG_UNIT | TARGET_FLAG_GAMEOBJECT)) {
    for (uint32_t i = 0; i < count; ++i) {
      // An object that cannot be found has no position to fly to and is left out. The index still
      // advances, which keeps reasons[i] in step with list[i].
      CGObject_C* object = list[i] ? ClntObjMgrGetObjectPtr(list[i]) : nullptr;
      if (!object)
        continue;
      UNITMISSILELAUNCH launch = base;
      launch.target      = list[i];
      launch.destination = PositionOf(object);
      launch.missReason  = reasons ? reasons[i] : 1;
      launches.push_back(launch);
    }
  } else if (targets->m_targetFlags & TARGET_FLAG_DEST_LOCATION) {
    UNITMISSILELAUNCH launch = base;
    launch.target      = 0;
    launch.destination = targets->m_dstPosition;
    launch.missReason  = 1;
    launches.push_back(launch);
  }
  // `launches` is local and `visual` may point into the storage of the calling function, so both
  // pointers are good only for the duration of this call.
  if (!launches.empty())
    caster->SetPendingSpellRelease(launches.data(), (uint32_t)launches.size(), visual,
                                   (spell->m_Attributes & SPELL_ATTR_SHOWS_RANGED) ? 1 : 0, leaveAtOnce);
}
}  // namespace

void SpellVisualsPlayPrecast(int32_t spellId, const CSpellCastTargets* targets, CGUnit_C* caster, uint32_t castTime,
                             uint32_t timeout, uint32_t flags) {
  YPARAMCHECK(caster, "caster");
  // Logged ahead of every early return but the parameter check, so a cast without a row, a visual
  // or a kit still gets its entry.
  CombatLogSpellCastStart((uint32_t)spellId, caster->GetGUID());
  const SpellRec* spell = g_spellDB.GetRecord(spellId);
  if (!spell) {
    WarnNoSpell(spellId);
    return;
  }
  // Goes by the cast time the caster works out, not by the `castTime` argument. A spell with
  // neither that time nor attribute 0x2 plays no precast kit, yet still reaches the shakes and the
  // cast timer.
  bool           shown = caster->GetSpellCastTime(spell) > 0 || (spell->m_Attributes & SPELL_ATTR_SHOWS_RANGED);
  SpellVisualRec storage{};
  // Only the existence of a visual matters here; the kit is fetched by spell ID below and
  // `storage` is not read again.
  if (!caster->GetSpellVisual(spell, &storage)) {
    WarnNoVisual(spellId);
    return;
  }
  const SpellVisualKitRec* kit = caster->GetSpellKit((uint32_t)spellId, 0);
  if (!kit)
    return;
  YASSERTTEXT(caster->IsA(TYPE_UNIT), "caster->IsA(TYPE_UNIT)");
  // Any nonzero flag ends the precast before its sound, its animation and its cast timer.
  if (flags)
    return;
  if (kit->m_SoundID && castTime)
    SoundInterfacePlayObjectSound(kit->m_SoundID, caster);
  SpellVisualsPlayCameraShakes((uint32_t)kit->m_Column18, PositionOf(caster));
  // Tells StartCastTimer whether the torso took the precast state. It stays 0 when nothing is
  // shown or no animation was accepted.
  int started = 0;
  if (shown) {
    SpellVisualsPlayKit(caster, kit, (uint32_t)spellId, 0);
    // Has to run before the next test, which reads the two animation members to learn what came of
    // it.
    caster->SetCastAnimation(kit->m_AnimID);
    // Taken: an animation (the kit's or the precast fallback) or one pending until the model loads.
    bool accepted = caster->m_castAnim >= 0 || caster->m_pendingCastAnim >= 0;
    if (accepted) {
      // The two loading animations pass the timeout on to the torso: kit animation 105 with a
      // timeout of 3000 requests 3000 and TORSO_NO_SPEED, any other animation requests 0 and 0.
      bool load = kit->m_AnimID == ANIM_LOAD_BOW || kit->m_AnimID == ANIM_LOAD_RIFLE;
      started   = caster->RequestTorsoState(ANIM_STATE_SPELLPRECAST, load ? timeout : 0, load ? TORSO_NO_SPEED : 0);
    }
  }
  caster->StartCastTimer((uint32_t)spellId, castTime, started);
  // m_unitTargetGUID is shared with game objects, so the unit flag is tested by itself; a target
  // that came with 0x0800 alone is not tracked.
  if (shown && (spell->m_Attributes & SPELL_ATTR_TRACK_TARGET) && targets &&
      (targets->m_targetFlags & TARGET_FLAG_UNIT))
    CGUnit_C::TrackTarget(targets->m_unitTargetGUID, 0, 0);
}

void SpellVisualsStopPrecast(int32_t spellId, CGUnit_C* caster, uint32_t reason, uint32_t failureCode) {
  YPARAMCHECK(caster, "caster");
  // Only this pair is deferred: reason 2 with code 18 leaves weapon animation, tracking and timer
  // as they are, while reason 2 with code 17 stops all three now.
  if (reason == CAST_STOP_FAILED && failureCode == FAILED_INTERRUPTED_COMBAT) {
    caster->DeferPrecastStop((uint32_t)spellId);
    return;
  }
  caster->ResetRangedWeaponAnim();
  CGUnit_C::RestorePlayerTracking(reason == 0);
  caster->StopCastTimer((uint32_t)spellId, reason);
}

void SpellVisualsPlayGo(int32_t spellId, const CSpellCastTargets* targets, CGUnit_C* caster, const uint64_t* hits,
                        uint32_t hitCount, uint32_t launch1, uint32_t launch2, uint32_t flags) {
  if (!caster)
    return;
  SpellVisualRec storage{};
  CastVisuals    cv;
  if (!SpellVisualsGetCastVisuals(caster, spellId, &storage, &cv))
    return;
  int animated = PlayGoCastPart(caster, spellId, targets, cv, hits, hitCount, nullptr, flags);
  // The launches carry m_Kit[2] as their impact kit, so a spell with a speed returns before any
  // impact is queued here.
  if (cv.spell->m_Speed > 0.0f) {
    SpellVisualsLaunchMissiles(caster, cv.spell, cv.visual, launch1, launch2, targets, hits, hitCount, nullptr,
                               (flags & GO_FLAG_NO_CAST_KIT) ? 1 : 0);
    return;
  }
  // Comes before the impact checks, so a spell without an impact kit or with an aura effect still
  // hands over its targets.
  caster->SetChannelTargets((uint32_t)spellId, hits, hitCount);
  const SpellVisualKitRec* impact = g_spellVisualKitDB.GetRecord(cv.visual->m_Kit[2]);
  if (!impact || SpellHasAuraEffect(cv.spell) || !hits)
    return;
  for (uint32_t i = 0; i < hitCount; ++i)
    if (CGUnit_C* target = FindUnit(hits[i]))
      caster->QueueImpact((uint32_t)spellId, target, impact, !animated);
}

void SpellVisualsPlayGoMissed(int32_t spellId, const CSpellCastTargets* targets, CGUnit_C* caster,
                              const uint64_t* misses, const uint8_t* reasons, uint32_t missCount, uint32_t launch1,
                              uint32_t launch2, uint32_t flags) {
  // `misses` and `reasons` are parallel arrays of missCount entries, so one without the other is
  // of no use.
  if (!caster || !missCount || !misses || !reasons)
    return;
  SpellVisualRec storage{};
  CastVisuals    cv;
  if (!SpellVisualsGetCastVisuals(caster, spellId, &storage, &cv))
    return;
  if (caster->GetCurrentTorsoAnimState() == ANIM_STATE_SPELLPRECAST)
    caster->UpdateTorsoFromKits(0);
  // The caller's reasons are const, so changes go into a copy. The cast part runs before the
  // adjustment and sees the reasons as received; the missiles get the adjusted ones.
  std::vector<uint8_t> adjusted(reasons, reasons + missCount);
  PlayGoCastPart(caster, spellId, targets, cv, misses, missCount, adjusted.data(), flags);
  // A reason whose target cannot be found as a unit keeps the value it came with.
  for (uint32_t i = 0; i < missCount; ++i)
    if (CGUnit_C* target = FindUnit(misses[i]))
      adjusted[i] = (uint8_t)target->AdjustMissReason(adjusted[i]);
  if (cv.spell->m_Speed > 0.0f) {
    SpellVisualsLaunchMissiles(caster, cv.spell, cv.visual, launch1, launch2, targets, misses, missCount,
                               adjusted.data(), (flags & GO_FLAG_NO_CAST_KIT) ? 1 : 0);
    return;
  }
  // Miss texts and log lines are for the active player's own casts; other casters are done once
  // the visuals have played.
  if (caster->GetGUID() != ClntObjMgrGetActivePlayer())
    return;
  // The GUID comparison above is what makes this downcast valid.
  CGPlayer_C* player = static_cast<CGPlayer_C*>(static_cast<CGObject_C*>(caster));
  for (uint32_t i = 0; i < missCount; ++i) {
    CGUnit_C* target = FindUnit(misses[i]);
    if (!target)
      continue;
    // An on-next-swing spell hands its miss to the player object for later; other spells show and
    // log it at once.
    if (cv.spell->m_Attributes & SPELL_ATTR_ON_NEXT_SWING) {
      player->AddDeferredSpellMiss(target->AdjustMissReason(adjusted[i]), (uint32_t)spellId, misses[i]);
    } else {
      target->ShowMissText(adjusted[i]);
      CombatLogSpellMiss(adjusted[i], (uint32_t)spellId, caster->GetGUID(), misses[i]);
    }
  }
}

// There is no casting unit here, so the visual comes straight from the table instead of through
// GetSpellVisual, and neither a cast kit nor missiles are played.
void SpellVisualsPlayGameObjectGo(int32_t spellId, const CSpellCastTargets* targets, CGGameObject_C* object,
                                  const uint64_t* guids, uint32_t count, uint32_t noArea, uint32_t isHitList) {
  YPARAMCHECK(object, "caster");
  const SpellRec* spell = g_spellDB.GetRecord(spellId);
  if (!spell) {
    WarnNoSpell(spellId);
    return;
  }
  const SpellVisualRec* visual = g_spellVisualDB.GetRecord(spell->m_SpellVisualID);
  if (!visual) {
    WarnNoVisual(spellId);
    return;
  }
  // Impacts play at once, for hits only and for spells without travel time. The negated comparison
  // also counts a negative speed as none.
  if (isHitList && count && guids && !(spell->m_Speed > 0.0f)) {
    if (const SpellVisualKitRec* impact = g_spellVisualKitDB.GetRecord(visual->m_Kit[2]))
      for (uint32_t i = 0; i < count; ++i)
        if (CGUnit_C* target = FindUnit(guids[i]))
          SpellVisualsPlayImpactKit(target, impact);
  }
  // Independent of isHitList and of the speed: a list of misses still brings up the area effect.
  if (!noArea && targets && (targets->m_targetFlags & TARGET_FLAG_DEST_LOCATION))
    SpellVisualsPlayEffectAt(targets->m_dstPosition, (uint32_t)visual->m_MissileModel, guids, count);
}

// ---- the area model of a dynamic object -----------------------------------------------------------
struct CSpellVisual {
  // Placed by SpellVisualCreateAreaModel and taken out of the world by SpellVisualRelease.
  CMapDoodadDef* doodad  = nullptr;
  uint32_t       spellId = 0;
};

// The caller owns the result and gives it back through SpellVisualRelease. Null means that the
// spell, its visual or its model is missing, or that placing the model failed. The unnamed kit
// parameter has no influence.
CSpellVisual* SpellVisualCreateAreaModel(const NQuillan::C3Vector& position, uint32_t spellId,
                                         const SpellVisualKitRec*) {
  const SpellRec*       spell  = g_spellDB.GetRecord((int32_t)spellId);
  const SpellVisualRec* visual = spell ? g_spellVisualDB.GetRecord(spell->m_SpellVisualID) : nullptr;
  if (!visual || !visual->m_MissileModel)
    return nullptr;
  CMapDoodadDef* doodad = UnitEffectPlaceInWorld((uint32_t)visual->m_MissileModel, position, 0.0f);
  if (!doodad)
    return nullptr;
  return new CSpellVisual{doodad, spellId};
}

void SpellVisualRelease(CSpellVisual* visual) {
  // Accepts the null that SpellVisualCreateAreaModel may answer, so callers need no test of their
  // own.
  if (!visual)
    return;
  // The struct holds the doodad pointer, so the model has to leave the world before the delete.
  if (visual->doodad)
    CWorld::RemoveObject(visual->doodad);
  delete visual;
}
