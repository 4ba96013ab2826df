// CGUnit_C: the class itself. Life cycle (construction from the create block, post-initialisation,
// disable, re-enable, reset, destruction), the slots the unit fills, the cast and ranged-stand
// timers, and the small queries other features ask of a unit.
#include "Object/ObjectClient/UnitInt.h"

#include "Base/Status.h"
#include "DB/DBClient/DBCaches.h"
#include "Event/EvtApi.h"
#include "Game/ViolenceLevel.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Object/CreatureStats.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitHooks.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGCamera.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "YMem.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstring>

namespace {

// OnCastEnded tests just the low byte of a reason for 0, so 2 takes the path that refreshes the
// torso. The value also serves for a cast cut short by a new cast, by death or by Disable, not
// just for a timer that ran out.
constexpr uint32_t CAST_REASON_EXPIRED  = 2;
constexpr uint32_t SPELL_FAILED_TARGETS_DEAD = 63;
constexpr uint32_t UPDATE_TORSO_FORCED  = 64;
constexpr uint32_t SPELL_ATTR_NO_CAST_TIME = 0x2;
constexpr int64_t  CAST_TIME_LIMIT      = 0x7FFFFFFE;

// Held as a GUID, not a pointer, so it may name a unit that is not constructed yet; the
// constructor and the movement records compare against it. 0 means no mover.
uint64_t s_activeMover;

uint32_t Now() { return OsGetAsyncTimeMs(); }

// Null for an unknown GUID and for an object that is not a unit; the IsA test is what makes the
// downcast valid.
CGUnit_C* UnitByGUID(uint64_t guid) {
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// Both unit timers carry the GUID: a unit that is gone when one fires is simply not found.
void SpellFizzleTimer(const EvtIdleData*, void*, uint64_t guid) {
  if (CGUnit_C* unit = UnitByGUID(guid)) {
    // The timer has fired, so its id is dropped before anything below could try to kill it.
    unit->m_spellFizzleTimer = 0;
    unit->OnCastEnded(CAST_REASON_EXPIRED);
  }
}

void RangedStandTimerHandler(const EvtIdleData*, void*, uint64_t guid) {
  if (CGUnit_C* unit = UnitByGUID(guid))
    unit->OnRangedStandTimer();
}

// The client's timer service, through the hooks it installs.
uint32_t ArmGuidTimer(uint32_t ms, EvtGuidTimerFunc handler, uint64_t guid) {
  return UnitHooks().SetGuidTimer(ms, handler, guid, nullptr);
}

// The id comes by value, so a caller must clear or overwrite m_spellFizzleTimer itself. An id of 0
// means no timer and is ignored.
void KillFizzleTimer(uint32_t timer) {
  if (timer)
    UnitHooks().KillTimer(timer, reinterpret_cast<const void*>(SpellFizzleTimer), "SpellFizzleTimer");
}

// Answers the constructor's cache request. The unit is looked up again by GUID because it may have
// gone while the request was out, and the record is then read with no callback. When the entry was
// not found, m_creatureStats stays as it was.
void CreatureStatsArrived(uint32_t key, const uint64_t* guid, void*, bool found) {
  CGUnit_C* unit = guid ? UnitByGUID(*guid) : nullptr;
  if (!unit || !found)
    return;
  unit->m_creatureStats = g_creatureCache.GetRecord((int32_t)key, guid, nullptr, nullptr);
}

const SpellVisualKitRec* CastKit(uint32_t spellId) { return UnitSpellKit(spellId, SPELLVISUAL_KIT_CAST); }

}  // namespace

// Follows spell, visual and kit records, and gives null as soon as one link is missing, which
// includes spell 0. The kind indexes m_Kit without a check, so callers must pass a valid kit kind.
const SpellVisualKitRec* UnitSpellKit(uint32_t spellId, uint32_t kind) {
  const SpellRec*       spell  = spellId ? g_spellDB.GetRecord((int32_t)spellId) : nullptr;
  const SpellVisualRec* visual = spell ? g_spellVisualDB.GetRecord(spell->m_SpellVisualID) : nullptr;
  return visual ? g_spellVisualKitDB.GetRecord(visual->m_Kit[kind]) : nullptr;
}

// The blood-level row names a blood record for the current violence level.
bool CGUnit_C::HasBlood() const {
  int32_t level = GetViolenceLevel();
  return m_bloodRec && level >= 0 && level < 3 && g_unitBloodDB.GetRecord(m_bloodRec->m_UnitBloodID[level]);
}

// With a maximum of 100, health 19 bleeds (95 < 100) and health 20 does not (100 < 100 fails). The
// product is taken in 64 bits because five times a large health would overflow 32. A dead unit
// loses the flag.
void CGUnit_C::UpdateBleeding() {
  int64_t health = GetHealth(), maximum = (int32_t)m_unit->words[UF_MAXHEALTH];
  // Below a fifth of the maximum, multiplied out: a maximum of 0 bleeds for nobody.
  if (health > 0 && health * 5 < maximum && HasBlood())
    m_displayFlags |= UNITDISP_BLEEDING;
  else
    m_displayFlags &= ~UNITDISP_BLEEDING;
}

NQuillan::CImVector CGUnit_C::s_pulseColor(0xFFFF0000u);

// ---- pools ---------------------------------------------------------------------------------------------
CDataAllocator& UnitAnimEndPool() {
  static CDataAllocator s_pool(sizeof(ANIMENDDATA), 1024);
  return s_pool;
}

CDataAllocator& UnitAnimQueuePool() {
  static CDataAllocator s_pool(sizeof(ANIMQUEUENODE), 100);
  return s_pool;
}

uint32_t CGUnit_C::PoolBlocksUsed() { return UnitAnimEndPool().DataUsed() + UnitAnimQueuePool().DataUsed(); }

// ---- construction ----------------------------------------------------------------------------------------
CGUnit_C::CGUnit_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
    : CGObject_C(fieldBlock, time, create), m_unit(nullptr),
      m_movement(create.move.position, create.move.facing, (uint64_t)fieldBlock[1] << 32 | fieldBlock[0]),
      m_createGUID(create.guid) {
  // Must come first: m_unit is still null here, and the steps below that read unit fields, such as
  // GetHealth, go through it.
  CGUnit_C::SetFieldPointers(fieldBlock);
  m_movement.Initialize(create.move, (create.flags & 1) || GetGUID() == s_activeMover);
  ResolveDisplayRecords();
  BuildDisplay();
  // Equality, not IsA, which a player would pass as well: a player does not ask the creature
  // cache. If the record is not there yet, CreatureStatsArrived stores it later.
  if (GetTypeMask() == TYPEMASK_UNIT) {
    uint64_t guid = GetGUID();
    m_creatureStats = g_creatureCache.GetRecord((int32_t)m_obj->entry, &guid, CreatureStatsArrived, nullptr);
  }
  UpdateBleeding();
  m_lastHealth = GetHealth();
}

CGUnit_C::~CGUnit_C() {
  // The derived part of a player is already destroyed at this point, so the teardown below must
  // run by the plain unit's rules.
  m_playerRules = false;
  RemoveWatchers();
  ClearBloodSplats();
  DetachAmmunition();
  ReleaseName();
  RemoveNamePlate();
  KillTimers();
  ReleaseAttachments();
  if (m_tempCharModel) {
    UnhookModel(m_tempCharModel);
    HandleClose(m_tempCharModel);
    m_tempCharModel = nullptr;
  }
  // Finished animations still queued are dropped unhandled here, whereas Disable flushes them. The
  // buffer itself is freed further down.
  m_animEndCount = 0;
  ReleasePaperDollModel();
  m_attackTarget = 0;
  UnhookModel(m_model);
  if (m_fadingPureMountModel) {
    UnhookModel(m_fadingPureMountModel);
    HandleClose(m_fadingPureMountModel);
    m_fadingPureMountModel = nullptr;
  }
  ReleaseDeathEffect();
  FlushAnimQueue();
  DestroyImpactEffects();
  ReleaseDeathHolds();
  ReleaseSpellEffects();
  // A damage record still held is resolved without playing.
  m_currentDamageInfo = nullptr;
  StopSpellLoopSound();
  StopCreatureLoopSound();
  RemoveInteractIcon();
  // Every model that held the records is unhooked: they can go back to the pool.
  FreeAnimEndData();
  if (m_texComponent)
    HandleClose(m_texComponent);
  if (m_geosetHandle)
    HandleClose(m_geosetHandle);
  if (m_animEndQueue)
    YMemFree(m_animEndQueue, __FILE__, __LINE__, 0);
  m_animEndQueue    = nullptr;
  m_animEndCapacity = 0;
  // Otherwise a later unit constructed with the same GUID would be taken for the active mover at
  // once.
  if (GetGUID() == s_activeMover)
    s_activeMover = 0;
}

// The object's own fields fill the first 24 bytes, six words, so unit word n is word 6 + n of the
// block. UF_LEVEL (26) is block word 32, and the 178 unit words end where the player's fields
// begin, at word 184.
void CGUnit_C::SetFieldPointers(uint32_t* fieldBlock) {
  CGObject_C::SetFieldPointers(fieldBlock);
  m_unit = reinterpret_cast<CGUnitData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 24);
}

// Copies from the start of the unit section, so a shorter count replaces the leading fields and
// leaves the rest. A count that is too large copies nothing.
int CGUnit_C::CopyUnitFields(const void* source, uint32_t bytes) {
  if (!YASSERTTEXT(bytes <= sizeof(*m_unit), "bytes <= sizeof(*m_unit)"))
    return 0;
  memcpy(m_unit, source, bytes);
  return 1;
}

// Second half of construction. The object is complete now, so virtual calls such as GetMountScale
// reach a derived class's override, which they could not do from the constructor.
void CGUnit_C::PostInit(const CClientObjCreate& create) {
  m_playerRules = IsA(TYPE_PLAYER);
  m_movement.ApplyTransport(create.move);
  m_modelScale = GetMountScale();
  CGObject_C::PostInit(create);
  // The construction's display build hooked the model it made; hooking it again changes nothing.
  if (CharModel() != m_builtHookedModel)
    HookUnitModel(CharModel());
  m_builtHookedModel = nullptr;
  RefreshSounds();
  // The race is the low byte of the word. A value without a race record is not taken over, and
  // m_raceValue keeps its initial 0.
  if (g_chrRacesDB.GetRecord((int32_t)(m_unit->words[UF_BYTES_0] & 0xFF)))
    m_raceValue = m_unit->words[UF_BYTES_0] & 0xFF;
  SetSheatheReason(0, GetSheathState() == 1, 1);
  RefreshModelDataCopies();
  RefreshWeaponAttachments();
  // A character-like creature composes its texture and geosets from its extra display record.
  if (m_displayInfoExtra)
    BuildCharacterTextures();
  if (m_geosetHandle) {
    CharGeosetApply(m_geosetHandle);
    UpdateWorldTransform();
  }
  if (!IsDead()) {
    PlayBaseAnim(UNITPLAY_RESTART);
  } else {
    // The unit was already dead when it came into view: the death pose is taken at its end instead
    // of being played through, and the moment of creation stands in for the time of death that
    // IsLootableCorpse compares with.
    m_animFlags |= UNITANIM_DEAD;
    m_deadTick = Now();
    PlayBaseAnim(UNITPLAY_RESTART | UNITPLAY_AT_END);
  }
  m_displayFlags |= UNITDISP_INITIALISED;
  UpdateReadyAnim(0);   // the weapons' ready animation and hand grips, now that they count
  RefreshAlpha();
  RefreshMountDisplay();
  RefreshSheathing();
  UpdateTorsoFromKits(0);
  if (m_entity)
    CWorld::QueryEntityMaterial(m_entity, &m_groundMaterial);
  m_displayedFacing = m_movement.LocalToWorldFacing();
  ResetFacing(m_movement.m_facing);
  AddWatchers();
  if (m_unit->words[UF_DYNAMIC_FLAGS] & 1)
    ShowLootableCorpseEffect();
  // The active player's far-sight field may already name this unit from before it existed here.
  // Now that it does, the player's view is updated. The GUID is two words, low word first.
  uint64_t    active = ClntObjMgrGetActivePlayer();
  CGObject_C* player = active && active != GetGUID() ? ClntObjMgrGetObjectPtr(active) : nullptr;
  if (player && player->IsA(TYPE_PLAYER)) {
    const uint32_t* d = player->m_data;
    if (((uint64_t)d[PLAYER_FIELD_FARSIGHT + 1] << 32 | d[PLAYER_FIELD_FARSIGHT]) == GetGUID())
      static_cast<CGPlayer_C*>(player)->UpdateFarsight();
  }
  AddAllAuraVisuals();
}

// ---- movement records ---------------------------------------------------------------------------------------
void CGUnit_C::ApplyCreateMovement(uint32_t, const CClientObjCreate& create, int activePlayer) {
  // The GUID is recorded in every case, but the active player's mover keeps its present state.
  // Just the low byte of activePlayer counts, so 0x100 would read as not active.
  m_createGUID = create.guid;
  if (!(activePlayer & 0xFF))
    m_movement.Initialize(create.move, GetGUID() == s_activeMover);
}

// Takes the record's movement without touching the transport, which ApplyMovementUpdate attaches
// in its later pass.
void CGUnit_C::ApplyMovementRecord(uint32_t, const CMovementStatus& status) {
  m_movement.Initialize(status, GetGUID() == s_activeMover);
}

// The second pass: the transport the record names exists by now. The first pass leaves the
// active mover's record alone; it applies here.
void CGUnit_C::ApplyMovementUpdate(const CMovementStatus& status) {
  if (GetGUID() == s_activeMover)
    m_movement.Initialize(status, 1);
  m_movement.ApplyTransport(status);
  ResetIdleAnim();
}

// Renews just the transport link from the create record; the mover is not initialised again.
void CGUnit_C::ReapplyMovement(const CClientObjCreate& create) {
  m_movement.ApplyTransport(create.move);
  ResetIdleAnim();
}

// ---- disable, re-enable, reset ----------------------------------------------------------------------------------
void CGUnit_C::KillTimers() {
  // Kills the timer without ending the cast: m_castingSpell stays set. A caller that wants the
  // cast finished has to use StopCastTimer first, as Disable does.
  KillFizzleTimer(m_spellFizzleTimer);
  m_spellFizzleTimer = 0;
  StopRangedStandTimer();
}

void CGUnit_C::Disable(int shutdown) {
  CGObject_C::Disable(shutdown);
  EndCombatPresentation();
  m_attackTarget = 0;
  FlushAnimQueue();
  StopSpellLoopSound();
  StopCreatureLoopSound();
  ShowKillCredit();
  StopRangedStandTimer();
  FlushAnimEndQueue();
  // Must precede KillTimers, so that the cast ends through OnCastEnded and its effects, precast
  // visual and sheathe reason are cleaned up too.
  if (m_castingSpell)
    StopCastTimer(m_castingSpell, CAST_REASON_EXPIRED);
  KillTimers();
  m_movement.RemoveFromMoverList();
  m_emoteQueue.SetCount(0);
  m_animFlags &= ~(UNITANIM_LEVELUP_HELD | UNITANIM_LEVELUP_PENDING);
  m_displayFlags &= ~UNITDISP_INITIALISED;
  RemoveWatchers();
  RemoveNamePlate();
  ClearBloodSplats();
  FinishAuraDecay();
}

// The watchers were out while the unit was disabled, so what derives from the fields, such as the
// alpha and the bleeding flag, is worked out afresh before they go back in.
void CGUnit_C::Reenable() {
  CGObject_C::Reenable();
  RefreshDisplay();
  RefreshAlpha();
  m_displayedFacing = m_movement.LocalToWorldFacing();
  ResetFacing(m_movement.m_facing);
  UpdateBleeding();
  AddWatchers();
}

void CGUnit_C::OnReactivated() {
  CGObject_C::OnReactivated();
  RefreshSounds();
  PlayBaseAnim(IsDead() ? UNITPLAY_RESTART | UNITPLAY_AT_END : UNITPLAY_RESTART);
  SetTorsoAnimState(ANIM_STATE_NONE);
  RefreshMountDisplay();
}

// ---- the object's slots ----------------------------------------------------------------------------------------
void CGUnit_C::GetPosition(NQuillan::C3Vector* out) { m_movement.LocalToWorld(out); }
NQuillan::C3Vector* CGUnit_C::CopyPosition(NQuillan::C3Vector* out) {
  m_movement.LocalToWorld(out);
  return out;
}
float CGUnit_C::GetFacing() { return m_movement.LocalToWorldFacing(); }
NQuillan::C3Vector* CGUnit_C::GetUpVector(NQuillan::C3Vector* out) {
  *out = m_movement.m_groundNormal;
  return out;
}

// While mounted, m_model is the mount and m_tempCharModel the rider; the rider is what callers
// get, with special set to 1. The result is a new reference that the caller must close.
HMODEL CGUnit_C::GetModel(int* special) {
  bool rider = m_displayFlags & UNITDISP_MOUNTED;
  if (special)
    *special = rider;
  return HandleDuplicate(rider ? m_tempCharModel : m_model);
}

// PreUpdate: what waited for the model to load.
int CGUnit_C::UpdateModelReady() {
  int ready = CGObject_C::UpdateModelReady();
  HMODEL model = CharModel();
  if (!model || !ModelIsLoaded(model, 0))
    return ready;
  if (m_pendingCastAnim >= 0) {
    int32_t pending   = m_pendingCastAnim;
    // Cleared before the call, so that anything SetCastAnimation stores there again survives for
    // the next pass.
    m_pendingCastAnim = -1;
    SetCastAnimation(pending);
  }
  if (m_displayFlags & UNITDISP_REBUILD_ATTACH) {
    m_displayFlags &= ~UNITDISP_REBUILD_ATTACH;
    RefreshWeaponAttachments();
  }
  // Repeats on each pass while the mount is shown and loaded, which is why a missing mount point
  // goes through ReportOnce.
  if ((m_displayFlags & UNITDISP_MOUNTED) && m_model && ModelIsLoaded(m_model, 0)) {
    if (ModelHasBone(m_model, 18))
      m_displayFlags |= UNITDISP_MOUNT_BONE18;
    if (!ModelHasLinkPoint(m_model, ATTACH_MOUNTMAIN))
      ReportOnce(UNITFAULT_MOUNT_ATTACH, "MOUNTDISPLAYIDNOMOUNTATTACHMENT|%u", m_unit->words[UF_MOUNTDISPLAYID]);
  }
  if (!m_nameHandle)
    CreateName();
  // Slot 26 under its object name: for a unit it places the floating name, which now exists.
  OnSelectionChanged();
  return ready;
}

// PreAnimate: once the model and what is attached to it have loaded.
int CGUnit_C::UpdateAttachmentsReady() {
  if (!CGObject_C::UpdateAttachmentsReady())
    return 0;
  MakeWeaponTrails();
  MarkPortraitDirty();
  return 1;
}

// CheckModelReady: the model facts once it has loaded and its composed textures are ready.
int CGUnit_C::OnFirstDrawReady() {
  // Answers 1 in the one call that sets UNITDISP_READY; calls after that give 0 while the flag
  // stays set. A creature with an extra display record also waits for its composed texture.
  HMODEL model = CharModel();
  if ((m_displayFlags & UNITDISP_READY) || !model || !ModelIsLoaded(model, 0))
    return 0;
  if (m_displayInfoExtra && m_texComponent && !TexComponentIsLoaded(m_texComponent, 0))
    return 0;
  m_displayFlags |= UNITDISP_READY;
  RefreshModelInfo();
  MarkPortraitDirty();
  return 1;
}

void CGUnit_C::AnimationHook() { SetBaseAnim(ANIM_STATE_SPECIALMOUNTANIM, 0); }
int  CGUnit_C::IsPickable() { return 1; }
int  CGUnit_C::HasCollision() { return 0; }
// A unit whose creature record is absent or has not arrived counts as one that can be interacted
// with.
int  CGUnit_C::CanInteract() { return !(m_creatureStats && (m_creatureStats->m_flags & CREATURE_FLAG_NO_CURSOR)); }
int  CGUnit_C::TargetsOnClick() { return CanInteract(); }
int  CGUnit_C::WantsFadeIn() { return !(GetUnitFlags() & UNIT_FLAG_NOT_SELECTABLE); }

// ---- the unit's own slots that the class answers ----------------------------------------------------------------
const char*     CGUnit_C::GetAFKText() { return ""; }
const char*     CGUnit_C::GetDNDText() { return ""; }
const char*     CGUnit_C::GetGMText() { return ""; }
uint64_t        CGUnit_C::GetLocalTargetGUID() { return m_facingTarget; }
void            CGUnit_C::PlayCastSound() {}
void            CGUnit_C::OnSwimmingFlagChanged() {}
uint64_t        CGUnit_C::GetFacingTargetGUID() { return 0; }
void            CGUnit_C::OnAttackNotification(uint64_t) {}
const uint32_t* CGUnit_C::GetChestItemFields() { return nullptr; }
uint32_t        CGUnit_C::GetWoundAnim() { return ANIM_COMBATWOUND; }
float           CGUnit_C::GetMountScale() { return 1.0f; }
void            CGUnit_C::OnMounted() {}
void            CGUnit_C::OnDismounted() {}
int             CGUnit_C::IsMountAllowed() { return 1; }
void            CGUnit_C::OnStandStateChanged(uint32_t, uint32_t) {}
void            CGUnit_C::SendEmoteState(uint32_t) {}
// Both outputs are zeroed even though the answer is 0, so a caller may read them without testing
// the result.
int             CGUnit_C::GetDefenseSkill(uint32_t* value, int32_t* bonus) { *value = 0, *bonus = 0; return 0; }
int             CGUnit_C::GetWeaponSkill(uint32_t, uint32_t* value, int32_t* bonus) { *value = 0, *bonus = 0; return 0; }
float           CGUnit_C::GetBlockChance() { return 0.0f; }
float           CGUnit_C::GetDodgeChance() { return 0.0f; }
float           CGUnit_C::GetParryChance() { return 0.0f; }
void            CGUnit_C::UpdateEnchantVisual() {}
void            CGUnit_C::RemoveEnchantVisual() {}
void            CGUnit_C::SetEnchantVisual() {}
void            CGUnit_C::OnWeaponModeRequested(uint32_t) {}

// Marks the time of death and ends what the living unit was doing. It does not itself set
// UNITANIM_DEAD, which IsLootableCorpse and AddPendingExperience go by, so the corpse is not
// lootable on the strength of this call alone.
void CGUnit_C::OnHealthZero() {
  m_deadTick     = Now();
  m_attackTarget = 0;
  if (m_castingSpell)
    StopCastTimer(m_castingSpell, CAST_REASON_EXPIRED);
  // The local player's spell aimed at this unit fails: its target died.
  if (GetGUID() == SpellHooks().GetPendingUnitTarget())
    SpellHooks().CancelSpell(1, 1, SPELL_FAILED_TARGETS_DEAD);
  if (GetGUID() == ClntObjMgrGetActivePlayer())
    StopTracking(0);
  CombatLogUnitDies(GetGUID());
}

// Nothing plays here; the change is just noted. The flag depends on whether the current torso
// state is one that holds the level-up back, and Disable drops both flags.
void CGUnit_C::OnLevelChanged() {
  if (State(m_torsoState).flags & ASF_HOLDS_LEVELUP)
    m_animFlags |= UNITANIM_LEVELUP_HELD;
  else
    m_animFlags |= UNITANIM_LEVELUP_PENDING;
}

void CGUnit_C::ShakeCamera() {
  CGWorldFrame* frame = CGWorldFrame::GetWorldFrame();
  if (!frame || !frame->m_camera || !m_modelData || !m_modelData->m_CombatShakeID)
    return;
  NQuillan::C3Vector at;
  GetPosition(&at);
  WorldFrameHooks().CameraAddCameraShakeAt(frame->m_camera, (uint32_t)m_modelData->m_CombatShakeID, at);
}

// Two words per slot: slot 0 starts at word 42 and slot 2 at word 46, ending just below UF_FLAGS
// at 48. The pointer leads into the live field block, so its contents change with the unit's
// fields.
const uint8_t* CGUnit_C::GetVirtualItemInfo(uint32_t slot) {
  if (slot >= 3)
    return nullptr;
  return reinterpret_cast<const uint8_t*>(&m_unit->words[UF_VIRTUAL_ITEM_INFO + slot * 2]);
}

uint32_t CGUnit_C::GetVirtualItemDisplay(uint32_t slot) {
  return slot < 3 ? m_unit->words[UF_VIRTUAL_ITEM_SLOT_DISPLAY + slot] : 0;
}

// A composed texture whose pieces fail is reported once; the unit keeps its model without them.
int CGUnit_C::ValidateTextureComponent() {
  // A unit without a composed texture has nothing to check and counts as valid.
  if (!m_texComponent)
    return 1;
  CStatus status;
  int     result = TexComponentUpdate(&status, m_texComponent, 0);
  ReportTextureComponentFault(status);
  return result;
}

void CGUnit_C::ReportTextureComponentFault(const CStatus& status) {
  if (status.GetMaxSeverity() < SYSMSG_ERROR)
    return;
  char text[512];
  status.GetText(text, sizeof text, SYSMSG_ERROR);
  NQuillan::C3Vector at;
  GetPosition(&at);
  ReportOnce(UNITFAULT_TEXTURE_COMPONENT, "creatureID %d (%s)(%g,%g,%g): %s", (int32_t)m_obj->entry,
             GetName() ? GetName() : "", at.x, at.y, at.z, text);
}

// Five points per level, with the level capped by m_Column21 when that is positive. Level 60 with
// a cap of 50 gives 250, not 300; a cap of 0 leaves 300. The work is done in 64 bits so that a
// wild level field saturates instead of wrapping.
int32_t CGUnit_C::GetSpellLevelValue(const SpellRec* spell) {
  int64_t value = (int64_t)(int32_t)m_unit->words[UF_LEVEL] * 5;
  if (spell && spell->m_Column21 > 0 && value > (int64_t)spell->m_Column21 * 5)
    value = (int64_t)spell->m_Column21 * 5;
  return (int32_t)(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
}

// In 64 bits, clamped below the "no cast time" value that attribute 0x2 alone gives.
int32_t CGUnit_C::GetSpellCastTime(const SpellRec* spell) {
  if (!spell)
    return 0;
  if (spell->m_Attributes & SPELL_ATTR_NO_CAST_TIME)
    return 0x7FFFFFFF;
  int64_t ms = 0;
  return RecordCastTime(spell, &ms) ? ClampCastTime(ms) : 0;
}

// Base 3000, -50 per level and minimum 1500 at level 40: 3000 - 2000 = 1000, raised to 1500; a
// cast speed of -10 percent then gives 1350. The percentage comes after the minimum, so the result
// may lie below it. GetSpellLevelValue is divided by 5 to get the capped level back. Without a
// record, ms is not written.
bool CGUnit_C::RecordCastTime(const SpellRec* spell, int64_t* ms) {
  const SpellCastTimesRec* times = spell ? g_spellCastTimesDB.GetRecord(spell->m_CastingTimeIndex) : nullptr;
  if (!times)
    return false;
  int64_t t = (int64_t)times->m_Base + (int64_t)times->m_PerLevel * (GetSpellLevelValue(spell) / 5);
  if (t < times->m_Minimum)
    t = times->m_Minimum;
  if (t > 0)
    t += t * (int64_t)(int32_t)m_unit->words[UF_MOD_CAST_SPEED] / 100;
  *ms = t;
  return true;
}

int32_t CGUnit_C::ClampCastTime(int64_t ms) {
  if (ms < 1)
    return 0;
  return (int32_t)(ms > CAST_TIME_LIMIT ? CAST_TIME_LIMIT : ms);
}

// ---- queries ----------------------------------------------------------------------------------------------
int CGUnit_C::GetRelation(uint64_t guid) const {
  // A charmer hides the summoner and a charm hides the summoned unit: while charmed, the unit
  // answers 3 for its summoner, not 4. The tests for a non-zero guid keep an empty field from
  // matching GUID 0.
  uint64_t charmer = UnitGUID(UF_CHARMEDBY);
  charmer          = charmer ? charmer : UnitGUID(UF_SUMMONEDBY);
  if (guid && guid == charmer)
    return 4;
  uint64_t charm = UnitGUID(UF_CHARM);
  charm          = charm ? charm : UnitGUID(UF_SUMMON);
  if (guid && guid == charm)
    return 1;
  return guid == GetGUID() ? 0 : 3;
}

int CGUnit_C::GetResistance(uint32_t school, int32_t* value, int32_t* clamped, int32_t* positive,
                            int32_t* negative) const {
  // The outputs are left unwritten for a bad school, so callers must test the result first.
  if (school >= UNIT_RESISTANCE_SCHOOLS) {
    YREPORTINDEX("UNIT_FIELD_RESISTANCES", school, UNIT_RESISTANCE_SCHOOLS);
    return 0;
  }
  *value    = (int32_t)m_unit->words[UF_RESISTANCES + school];
  *clamped  = *value > 0 ? *value : 0;
  *positive = (int32_t)m_unit->words[UF_RESISTANCEBUFFMODSPOSITIVE + school];
  *negative = (int32_t)m_unit->words[UF_RESISTANCEBUFFMODSNEGATIVE + school];
  return 1;
}

// The 24 for a unit has to agree with the offset SetFieldPointers uses. A type not listed, a
// player included, is reported as an error.
int32_t CGUnit_C::GetFieldBase(uint32_t typeId) {
  switch (typeId) {
    case ID_OBJECT:    return 0;
    case ID_ITEM:      return 24;
    case ID_UNIT:      return 24;
    case ID_CONTAINER: return 144;
    default:
      YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "GetFieldBase: type %u", typeId);
      return -1;
  }
}

// Works for an object of any type, not just units; out is left untouched when the GUID is unknown.
int CGUnit_C::GetPositionOf(uint64_t guid, NQuillan::C3Vector* out) {
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  if (!object)
    return 0;
  object->GetPosition(out);
  return 1;
}

// Health at 0 is not enough: the unit must also carry UNITANIM_DEAD, so the corpse is not lootable
// before that flag is set. A tick taken before m_deadTick gives 0.
int CGUnit_C::IsLootableCorpse(uint32_t now) const {
  return IsDead() && (m_animFlags & UNITANIM_DEAD) && TickDiff(now, m_deadTick) >= 0 &&
         (m_unit->words[UF_DYNAMIC_FLAGS] & 1);
}

// Amounts add up while the unit is not yet flagged dead: 50 and then 30 wait as 80. Once
// UNITANIM_DEAD is set, the whole sum is shown at once and the wait ends.
void CGUnit_C::AddPendingExperience(uint32_t amount) {
  m_pendingExperience += amount;
  m_displayFlags |= UNITDISP_PENDING_XP;
  if (!(m_animFlags & UNITANIM_DEAD))
    return;
  ShowPendingExperience();
  m_pendingExperience = 0;
  m_displayFlags &= ~UNITDISP_PENDING_XP;
}

// ---- the active mover -------------------------------------------------------------------------------------
uint64_t CGUnit_C::GetActiveMover() { return s_activeMover; }

// The previous mover is stopped before s_activeMover changes, so it halts while it still counts as
// the active one. Setting the same GUID again stops nothing, and 0 leaves no mover.
void CGUnit_C::SetActiveMover(uint64_t guid) {
  uint64_t previous = s_activeMover;
  if (previous && previous != guid)
    if (CGUnit_C* unit = UnitByGUID(previous))
      unit->m_movement.MoveStop(Now());
  s_activeMover = guid;
}

// ---- cast timer -------------------------------------------------------------------------------------------
int CGUnit_C::StartCastTimer(uint32_t spell, uint32_t ms, int sheathe) {
  if (m_castingSpell)
    StopCastTimer(m_castingSpell, CAST_REASON_EXPIRED);
  // StopCastTimer has already done this if a spell was being cast; this catches a timer left
  // without one. An id of 0 is harmless.
  KillFizzleTimer(m_spellFizzleTimer);
  // If nothing stops the cast within ms, the timer ends it with the expired reason.
  m_spellFizzleTimer = ArmGuidTimer(ms, SpellFizzleTimer, GetGUID());
  SetCastingSpell(spell, 1, sheathe);
  SetPrecastVisual(spell);
  return 0;
}

// Answers 1 and changes nothing when a cast is running and the call is not forced. Setting the
// same spell again leaves the sheathing alone.
int CGUnit_C::SetCastingSpell(uint32_t spell, int forced, int sheathe) {
  if (m_castingSpell && !forced)
    return 1;
  // Runs before m_castingSpell is overwritten, because EndCastSheathe needs the spell that is
  // ending to find its cast kit.
  if (spell != m_castingSpell) {
    if (spell && sheathe)
      SetSheatheReason(7, 1, 0);
    else if (!spell)
      EndCastSheathe(m_castingSpell, 0);
  }
  m_castingSpell = spell;
  return 0;
}

// When the spell's cast kit has an animation, sheathe reason 7 is kept for another 1000 ms, so the
// weapons do not come back during it. Without one, or when immediate is set, the reason ends now
// and any armed delay is cancelled.
void CGUnit_C::EndCastSheathe(uint32_t spell, int immediate) {
  const SpellVisualKitRec* kit = CastKit(spell);
  if (!immediate && kit && kit->m_AnimID != -1) {
    m_castSheatheDue   = Now() + UNIT_CAST_SHEATHE_MS;
    m_castSheatheArmed = true;
    return;
  }
  SetSheatheReason(7, 0, 0);
  m_castSheatheArmed = false;
}

// A stop for another spell is ignored, so a late stop of an earlier cast cannot end the one now
// running.
void CGUnit_C::StopCastTimer(uint32_t spell, uint32_t reason) {
  if (!spell || spell != m_castingSpell)
    return;
  KillFizzleTimer(m_spellFizzleTimer);
  m_spellFizzleTimer = 0;
  OnCastEnded(reason);
}

// Expiry and StopCastTimer both end here. The spell is saved first because SetCastingSpell clears
// it, while the visual and the kit lookup below still need it.
void CGUnit_C::OnCastEnded(uint32_t reason) {
  uint32_t spell     = m_castingSpell;
  m_spellFizzleTimer = 0;
  if (spell) {
    RemoveOneShotEffects(spell);
    SetCastingSpell(0, 1, 0);
    ForgetPrecastVisual(spell);
  }
  StopSpellLoopSound();
  DetachAmmunition();
  if (m_torsoState == ANIM_STATE_SPELLPRECAST) {
    // A bow, rifle or thrown shot finishes through its own handler, which also looks after the
    // weapon.
    uint32_t current = GetCurrentTorsoAnim();
    if (current == ANIM_ATTACKBOW || current == ANIM_ATTACKRIFLE) {
      OnRangedShotFinished();
    } else if (current == ANIM_ATTACKTHROWN) {
      OnThrownShotFinished();
    } else {
      const SpellVisualKitRec* kit = CastKit(spell);
      // With a reason whose low byte is 0 and a cast kit that has an animation, the torso is left
      // for that animation to take over. In the other cases the precast pose would stay on, so the
      // torso is chosen again by force.
      if (!(kit && kit->m_AnimID >= 0 && (reason & 0xFF) == 0))
        UpdateTorsoFromKits(UPDATE_TORSO_FORCED);
    }
  }
  YASSERTTEXT(!m_spellFizzleTimer, "!m_spellFizzleTimer");
}

void CGUnit_C::DelayCastTimer(uint32_t delayMs) {
  if (!m_spellFizzleTimer || !delayMs)
    return;
  // Must be read before the timer is killed. The answer is in seconds: 1.25 left with a delay of
  // 500 gives 1250 + 500 = 1750 ms for the new timer. The sum is held in 64 bits and limited to
  // 0..INT32_MAX.
  double remaining = EventGetTimerRemaining(m_spellFizzleTimer);
  KillFizzleTimer(m_spellFizzleTimer);
  int64_t ms = (int64_t)std::llround(remaining * 1000.0) + delayMs;
  m_spellFizzleTimer = ArmGuidTimer((uint32_t)(ms < 0 ? 0 : ms > INT32_MAX ? INT32_MAX : ms), SpellFizzleTimer, GetGUID());
}

// ---- ranged stand -----------------------------------------------------------------------------------------
void CGUnit_C::StartRangedStandTimer() {
  // A start while the timer runs begins the 3000 ms again; without the stop, the old timer would
  // still fire early.
  StopRangedStandTimer();
  m_rangedStandTimer = ArmGuidTimer(UNIT_RANGED_STAND_MS, RangedStandTimerHandler, GetGUID());
}

void CGUnit_C::StopRangedStandTimer() {
  if (m_rangedStandTimer)
    UnitHooks().KillTimer(m_rangedStandTimer, reinterpret_cast<const void*>(RangedStandTimerHandler),
                          "RangedStandTimerHandler");
  m_rangedStandTimer = 0;
}

void CGUnit_C::OnRangedStandTimer() {
  m_rangedStandTimer = 0;
  RefreshSheathing();
  // A unit in the dead state is left as it lies; restarting the base animation would disturb the
  // corpse.
  if (m_baseState != ANIM_STATE_DEAD)
    PlayBaseAnim(UNITPLAY_RESTART);
}

// ---- faults reported once per unit --------------------------------------------------------------------------
// What stopped the client on bad game data or server values is a recoverable report, once per
// unit and fault; the unit goes on with its fallback.
void CGUnit_C::ReportOnce(uint32_t fault, const char* format, ...) {
  // Each fault is one UNITFAULT bit, and the bit is set before the report goes out. Text beyond
  // 511 characters is cut off.
  if (m_reportedFaults & fault)
    return;
  m_reportedFaults |= fault;
  char    text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Passed through "%s" because the finished text can contain percent signs, from a name for
  // example, that must not be read as format codes.
  YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "%s", text);
}
