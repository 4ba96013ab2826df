// CGUnit_C: the display. The display id names four records (display, model, sound, blood) with
// their fallbacks; the model is loaded, skinned, time-synchronised and hooked, and a mounted unit
// rides on its mount's attach point 0. Game data faults are reported and fall back; they never
// end the client.
#include "Object/ObjectClient/UnitInt.h"

#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/UnitFootprints.h"

#include "Base/Status.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Common/ComponentCore/CharGeoset.h"
#include "Common/ComponentCore/TexComponent.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "Ui/CGCamera.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "WorldClient/Map.h"
#include "WorldClient/World.h"
#include "YStr.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t CREATUREMODEL_NO_FOOT_EFFECTS = 0x1;
// This one bit decides two things: ApplyCreatureSkins leaves such a model alone, and
// IsDisplayChanged reports when the old and new models differ in it.
constexpr uint32_t CREATUREMODEL_NO_SKINS        = 0x4;   // the model draws its own skins
constexpr uint32_t SKIN_TEXTURE_FIRST            = 11;    // replaceable ids 11, 12, 13
constexpr uint32_t UNIT_MODEL_FLAGS              = 0x100800;
constexpr uint32_t ATTACH_NO29                   = 29;
constexpr uint32_t BONE_18                       = 18;
constexpr char     NO_NAME[]                     = "NoName";
// Both the unit's body and its mount get these four animations synchronised, through TimeSync,
// right after the model is created.
const uint32_t     s_timeSynced[]                = {ANIM_WALK, ANIM_RUN, ANIM_RUNRIGHT, ANIM_RUNLEFT};

// The folder of a model file, "\" included ("Creature\Wolf\Wolf.mdx" gives "Creature\Wolf\").
size_t FolderChars(const char* modelName) {
  // The + 1 counts the backslash itself: in "Creature\Wolf\Wolf.mdx" the last one is at index 13,
  // so the result is 14. A name without a backslash gives 0, and the skin path is then the bare
  // skin name.
  const char* slash = strrchr(modelName, '\\');
  return slash ? (size_t)(slash - modelName) + 1 : 0;
}

void TimeSync(HMODEL model) {
  for (uint32_t animation : s_timeSynced)
    ModelSetAnimationTimeSync(model, animation);
}

// Last resort when a lookup failed: the first record of the table stands in, and the wanted id
// goes only into the warning. An empty table returns null without a message, so callers must still
// cope with null.
template <class T>
const T* FirstRecord(const QorClientDB<T>& table, const char* kind, int32_t wanted) {
  const T* first = table.GetRecordByIndex(0);
  if (first)
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "UNITMISSINGRECORD|%s|%d", kind, wanted);
  return first;
}

// The display's own sound id wins when it is nonzero and has a record; otherwise the model's id is
// tried. For example, a display with sound 0 on a model with sound 40 gives record 40. Either
// argument may be null, and the result is null when neither id leads to a record.
const CreatureSoundDataRec* SoundOf(const CreatureDisplayInfoRec* display, const CreatureModelDataRec* model) {
  const CreatureSoundDataRec* sound = display && display->m_SoundID ? g_creatureSoundDataDB.GetRecord(display->m_SoundID) : nullptr;
  if (!sound && model)
    sound = g_creatureSoundDataDB.GetRecord(model->m_SoundID);
  return sound;
}

// Only the first four characters count, so "$BTH2" still matches "$BTH". A shorter name fails at
// its terminator.
bool Tag(const char* name, const char* tag) { return strncmp(name, tag, 4) == 0; }

// "$XYn" with n in '0'..'3' for one of the prefixes.
bool FootTag(const char* name, const char* const* prefixes, size_t count) {
  // The length is tested first because name[3] is read next. With the prefix "$BL", "$BL0" to
  // "$BL3" match and "$BL4" does not.
  if (strlen(name) < 4 || name[3] < '0' || name[3] > '3')
    return false;
  for (size_t i = 0; i < count; ++i)
    if (strncmp(name, prefixes[i], 3) == 0)
      return true;
  return false;
}

}  // namespace

// The argument carries the unit's GUID rather than a pointer to the object. It is looked up again
// on each event, so an event for an object that is no longer found is dropped, and the type test
// must come before the cast to CGUnit_C.
void CGUnit_C_AnimEventCallback(const char* name, const NQuillan::C3Vector* position, void* arg) {
  CGObject_C* object = ClntObjMgrGetObjectPtr((uint64_t)(uintptr_t)arg);
  if (!object || !object->IsA(TYPE_UNIT) || !name)
    return;
  NQuillan::C3Vector at = position ? *position : NQuillan::C3Vector(0.0f);
  static_cast<CGUnit_C*>(object)->OnModelAnimEvent(name, at);
}

// A mount model's events: its breath puffs play on the mount, the rest as the unit's own.
void CGUnit_C_MountAnimEventCallback(const char* name, const NQuillan::C3Vector* position, void* arg) {
  CGObject_C* object = ClntObjMgrGetObjectPtr((uint64_t)(uintptr_t)arg);
  if (!object || !object->IsA(TYPE_UNIT) || !name)
    return;
  // This test has to come before the forwarding below: OnModelAnimEvent handles the same tag with
  // argument 0, which is the unit's own breath.
  if (Tag(name, "$BTH"))
    return static_cast<CGUnit_C*>(object)->PlayBreathEffect(1);
  NQuillan::C3Vector at = position ? *position : NQuillan::C3Vector(0.0f);
  static_cast<CGUnit_C*>(object)->OnModelAnimEvent(name, at);
}

// ---- records ------------------------------------------------------------------------------------------
void CGUnit_C::ResolveDisplayRecords() {
  // The order of the lookups matters. The display comes first because the other records are found
  // through its ids, and the model comes before sound and blood because both fall back to the
  // model's ids when the display's lead nowhere.
  int32_t id = (int32_t)m_unit->words[UF_DISPLAYID];
  // A zero id is only reported here. The lookup below still runs and, if it finds nothing, ends at
  // the first display record like an unknown id.
  if (!id)
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS, "Error, unit %d has displayID 0!", (int32_t)m_obj->entry);
  m_displayInfo = g_creatureDisplayInfoDB.GetRecord(id);
  if (!m_displayInfo) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS, "NOUNITDISPLAYID|%d|%s", id, GetName() ? GetName() : "");
    m_displayInfo = g_creatureDisplayInfoDB.GetRecordByIndex(0);
  }
  // An empty table leaves the unit without a display; world entry checks the tables.
  if (!m_displayInfo) {
    m_displayInfoExtra = nullptr, m_modelData = nullptr, m_soundData = nullptr, m_bloodRec = nullptr;
    return;
  }
  // This record has no fallback: null is a normal value and means the display is not
  // character-like. RefreshDisplay tests it to decide whether textures must be composed.
  m_displayInfoExtra = g_creatureDisplayInfoExtraDB.GetRecord(m_displayInfo->m_ExtendedDisplayInfoID);
  m_modelData        = g_creatureModelDataDB.GetRecord(m_displayInfo->m_ModelID);
  if (!m_modelData)
    m_modelData = FirstRecord(g_creatureModelDataDB, "CreatureModelData", m_displayInfo->m_ModelID);
  m_soundData = SoundOf(m_displayInfo, m_modelData);
  // The third step of the fallback: display's sound, model's sound, then the first record of the
  // table. After it m_soundData is null only when the table is empty. Blood levels below follow
  // the same three steps.
  if (!m_soundData)
    m_soundData = FirstRecord(g_creatureSoundDataDB, "CreatureSoundData", m_displayInfo->m_SoundID);
  m_bloodRec = g_unitBloodLevelsDB.GetRecord(m_displayInfo->m_BloodID);
  if (!m_bloodRec && m_modelData)
    m_bloodRec = g_unitBloodLevelsDB.GetRecord(m_modelData->m_BloodID);
  if (!m_bloodRec)
    m_bloodRec = FirstRecord(g_unitBloodLevelsDB, "UnitBloodLevels", m_displayInfo->m_BloodID);
}

// Compares the display id now in the unit's fields with the cached records and changes none of
// them. Both out values are zeroed first, so they are valid on every return. An unknown id is
// reported and counts as no change, which keeps the present display standing.
bool CGUnit_C::IsDisplayChanged(int* modelFlagChanged, int* oldModelFlag) {
  *modelFlagChanged = 0;
  *oldModelFlag     = 0;
  int32_t id = (int32_t)m_unit->words[UF_DISPLAYID];
  const CreatureDisplayInfoRec* display = g_creatureDisplayInfoDB.GetRecord(id);
  if (!display) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS, "NOUNITDISPLAYID|%d|%s", id, GetName() ? GetName() : "");
    return false;
  }
  if (display == m_displayInfo)
    return false;
  const CreatureModelDataRec* model = g_creatureModelDataDB.GetRecord(display->m_ModelID);
  if (model && model == m_modelData)
    return SoundOf(display, model) != m_soundData;
  uint32_t oldFlag = m_modelData ? (uint32_t)m_modelData->m_Flags & CREATUREMODEL_NO_SKINS : 0;
  uint32_t newFlag = model ? (uint32_t)model->m_Flags & CREATUREMODEL_NO_SKINS : 0;
  // Both values are masked to the same bit, so they can be compared directly. Old flags 0x5 and
  // new flags 0x1 give 4 and 0: modelFlagChanged becomes 1 and oldModelFlag 1. When the bit is
  // equal on both sides oldModelFlag stays 0, so it means something only together with
  // modelFlagChanged.
  if (oldFlag != newFlag) {
    *modelFlagChanged = 1;
    *oldModelFlag     = oldFlag != 0;
  }
  return true;
}

// Rebuilds the unit after its display id changed. The order is fixed: the old model is taken down
// while the old records are still cached, then the records are replaced, and only then is the new
// model built, because BuildDisplay reads them. The steps after it work on the new model.
void CGUnit_C::RefreshDisplay() {
  int flagChanged = 0, oldFlag = 0;
  if (!IsDisplayChanged(&flagChanged, &oldFlag))
    return;
  ReleaseDisplay();
  ResolveDisplayRecords();
  BuildDisplay();
  OnDisplayModelReplaced();
  RefreshWeaponAttachments();
  ApplyDisplayExtraEquipment();
  MarkPortraitDirty();
  // Releasing the display let go of the composed texture: a character-like display composes anew.
  if (m_displayInfoExtra)
    BuildCharacterTextures();
  // A negative value means no spell is waiting. The kit is played only now, when the new model is
  // in place, and the field is reset so that the next refresh does not play it again.
  if (m_pendingSpell >= 0) {
    PlayPendingSpellKit();
    m_pendingSpell = -1;
  }
  RefreshSheathing();
}

void CGUnit_C::MarkPortraitDirty() { CGGameUI::MarkPortraitDirty(GetGUID()); }

// Hands the model's collision bounds and the unit's scale to the movement code. If that refuses
// the box, the scale decides which message is written, so the log points either at the unit or at
// the model file.
void CGUnit_C::SetCollisionBox(HMODEL model, const char* modelPath) {
  if (!model)
    return;
  NQuillan::CAaBox box;
  ModelGetCollisionBounds(model, &box);
  float scale = GetScale();
  if (m_movement.SetCollisionBox(box, scale))
    return;
  // The bound is 2 to the power -20, about 0.00000095. Writing the test as a negated >= also sends
  // a NaN scale to the zero scale message. A refused box at scale 1.0 is reported against the
  // model path instead.
  if (!(std::fabs(scale) >= 1.0f / 1048576.0f))
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS, "ZEROSCALEUNIT|%d|%s", (int32_t)m_obj->entry, GetName() ? GetName() : "");
  else
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS, "NOCOLLISIONBOX|%s", modelPath ? modelPath : "");
}

// ---- the model ------------------------------------------------------------------------------------------
const char* CGUnit_C::GetModelFileName() {
  // The records are looked up from the unit's field, not taken from m_displayInfo and m_modelData,
  // so the first-record fallbacks do not apply here. The result is not null on any path: failures
  // return the constant "NoName". The string belongs to the table or is static, so callers must
  // not free it.
  int32_t id = (int32_t)m_unit->words[UF_DISPLAYID];
  const CreatureDisplayInfoRec* display = g_creatureDisplayInfoDB.GetRecord(id);
  if (!display) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS, "NOCREATUREDISPLAYIDFOUND|%d", id);
    return NO_NAME;
  }
  const CreatureModelDataRec* model = g_creatureModelDataDB.GetRecord(display->m_ModelID);
  if (!model || !model->m_ModelName) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "INVALIDDISPLAYMODELRECORD|%d|%d", display->m_ModelID, id);
    return NO_NAME;
  }
  return model->m_ModelName;
}

// Builds the body from the cached records and does nothing unless display, model, sound and blood
// are all present; the extra record is optional. ResolveDisplayRecords must therefore have run.
// From the creation of the model on, both the mounted and the unmounted case work on the local
// model.
void CGUnit_C::BuildDisplay() {
  if (!m_displayInfo || !m_modelData || !m_soundData || !m_bloodRec)
    return;
  // A mounted unit keeps its mount as the object's model: the new body is made apart and
  // seated on the mount's attach point 0.
  bool   mounted = m_displayFlags & UNITDISP_MOUNTED;
  HMODEL model   = nullptr;
  // The floating name hangs on the body: the new body gets its own once it is ready.
  ReleaseName();
  if (mounted) {
    DropRider();
    model = CreateObjectModel(GetModelFileName(), m_typeMask, UNIT_MODEL_FLAGS);
  } else {
    // The old model is unhooked while m_model still refers to it; after SetModel(nullptr) there
    // would be nothing left to unhook it by.
    UnhookModel(m_model);
    SetModel(nullptr);
    LoadModel(GetModelFileName(), m_typeMask, UNIT_MODEL_FLAGS);
    model = m_model;
  }
  if (!model)
    return;
  TimeSync(model);
  HookUnitModel(model);
  m_builtHookedModel = model;
  if (mounted) {
    // The reference from CreateObjectModel is now held by m_tempCharModel, and DropRider closes it
    // later.
    m_tempCharModel = model;
    AttachModel(m_model, ATTACH_MOUNTMAIN, model, 1.0f);
  }
  ApplyCreatureSkins(m_displayInfo, model, m_modelData);
  RefreshModelDataCopies();
  PlayBaseAnim(UNITPLAY_RESTART);
  // The new model takes over the unit's current alpha, so replacing the body does not reset its
  // transparency.
  ModelSetAlpha(model, m_alpha, 1);
  RefreshAuraVisuals();
  // Weapons can be attached at once only if the model has finished loading. Otherwise the flag
  // records that the attachments are still owed to it.
  if (ModelIsLoaded(model, 0)) {
    m_displayFlags &= ~UNITDISP_REBUILD_ATTACH;
    RefreshWeaponAttachments();
  } else {
    m_displayFlags |= UNITDISP_REBUILD_ATTACH;
  }
  RefreshSounds();
}

// Takes the body and what hangs on it down, and leaves the cached display records alone. A mounted
// unit keeps m_model, which is the mount, while an unmounted one ends without a model.
void CGUnit_C::ReleaseDisplay() {
  RefreshSheathing();
  EndCombatPresentation();
  UnitEffectRemoveAll(GetGUID());
  DetachAmmunition();
  if (m_texComponent)
    HandleClose(m_texComponent);
  if (m_geosetHandle)
    HandleClose(m_geosetHandle);
  // Both handles are emptied after closing, so a second release, or the close in
  // BuildCharacterTextures, does not close them again.
  m_texComponent = nullptr;
  m_geosetHandle = nullptr;
  bool mounted = m_displayFlags & UNITDISP_MOUNTED;
  UnhookModel(CharModel());
  SetTorsoAnimState(ANIM_STATE_NONE);
  SetBaseAnimState(ANIM_STATE_IDLE);
  // The mount stays the object's model; only the rider leaves it. Without a mount the gear on
  // the model goes with it.
  if (mounted) {
    DropRider();
  } else {
    ReleaseAttachments();
    SetModel(nullptr);
  }
  m_displayFlags &= ~UNITDISP_READY;
  RefreshSounds();
}

// Takes the rider off the mount's attach point 0 and lets it go; the mount stays.
void CGUnit_C::DropRider() {
  // The member is emptied first and the rest works on the local handle. The rider is unhooked and
  // detached while the handle is still held, and closing it comes last. Without a rider nothing
  // happens.
  HMODEL rider = m_tempCharModel;
  m_tempCharModel = nullptr;
  if (!rider)
    return;
  UnhookModel(rider);
  if (m_model)
    ModelDetach(m_model, ATTACH_MOUNTMAIN, rider);
  HandleClose(rider);
}

void CGUnit_C::ApplyCreatureSkins(const CreatureDisplayInfoRec* display, HMODEL model,
                                  const CreatureModelDataRec* modelRecord) {
  if (!display || !model || !modelRecord || ((uint32_t)modelRecord->m_Flags & CREATUREMODEL_NO_SKINS))
    return;
  const char* modelName = modelRecord->m_ModelName ? modelRecord->m_ModelName : "";
  size_t      folder    = FolderChars(modelName);
  // The three slots are independent: an empty, overlong or unloadable skin is skipped and the next
  // one is still tried. Slot i goes to replaceable id 11 + i, so the second variation replaces id
  // 12 even when the first is empty.
  for (uint32_t i = 0; i < 3; ++i) {
    const char* skin = display->m_TextureVariation[i];
    if (!skin || !*skin)
      continue;
    char path[260];
    // The sum must leave room for the terminator. With a folder of 14 characters a skin name of
    // 245 gives 259 and just fits; one of 246 gives 260 and is skipped.
    if (folder + strlen(skin) >= sizeof path)
      continue;
    memcpy(path, modelName, folder);
    YStrCopy(path + folder, skin, sizeof path - folder);
    CStatus  status;
    HTEXTURE texture = TextureCreate(path, &status, MapWorldTextureFlags(), 0);
    SysMessageAddStatus(&status, SYSMSG_GENERAL);
    if (!texture) {
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "newTexture|%s", path);
      continue;
    }
    ModelReplaceTexture(model, SKIN_TEXTURE_FIRST + i, texture, 0);
    // The handle from TextureCreate is owned here, so it is closed once the model has been given
    // the texture.
    HandleClose(texture);
  }
}

// Copies the footprint values of the unit's own model for OnFootFall, which reads them while the
// unit is on foot. Width comes from column 8 and length from column 7, each divided by 36, so a
// stored 18 becomes 0.5. CreateMountModel fills the mount's set in the same way, and the two must
// stay alike.
void CGUnit_C::RefreshModelDataCopies() {
  if (!m_modelData)
    return;
  m_footprintKind   = m_modelData->m_Column6;
  m_footprintWidth  = (float)((double)m_modelData->m_Column8 / 36.0);
  m_footprintLength = (float)((double)m_modelData->m_Column7 / 36.0);
  m_footEffectScale = m_modelData->m_FootstepSprayScale;
}

// Asks the body, not the mount, what it can do and stores the answers as flags. It has to run
// again for each new model, since the flags describe the model they were taken from.
void CGUnit_C::RefreshModelInfo() {
  HMODEL model = CharModel();
  if (!model)
    return;
  if (m_attackTarget) {
    RefreshSheathing();
    // A negative m_readySequence means there is no ready animation to play.
    if (m_readySequence >= 0)
      SetAnimation(model, (uint32_t)m_readySequence, 0, nullptr);
  }
  struct { uint32_t animation, flag; } const has[] = {
    {ANIM_SWIMRIGHT, UNITANIM_HAS_SWIMRIGHT}, {ANIM_SWIMLEFT, UNITANIM_HAS_SWIMLEFT},
    {ANIM_SWIMBACKWARDS, UNITANIM_HAS_SWIMBACK}, {ANIM_DROWN, UNITANIM_HAS_DROWN},
    {ANIM_WALKBACKWARDS, UNITANIM_HAS_WALKBACK}, {ANIM_RUNRIGHT, UNITANIM_HAS_RUNRIGHT},
    {ANIM_RUNLEFT, UNITANIM_HAS_RUNLEFT}, {ANIM_STUN, UNITANIM_HAS_STUN},
  };
  // Each flag is either set or cleared, so nothing learned from an earlier model survives.
  for (const auto& h : has)
    m_animFlags = ModelHasAnimation(model, h.animation) ? m_animFlags | h.flag : m_animFlags & ~h.flag;
  // The two flags have opposite senses: UNITDISP_NO_ATTACH29 is set when the attach point is
  // missing, UNITDISP_BONE18 when the bone is present.
  m_displayFlags = ModelHasLinkPoint(model, ATTACH_NO29) ? m_displayFlags & ~UNITDISP_NO_ATTACH29
                                                          : m_displayFlags | UNITDISP_NO_ATTACH29;
  m_displayFlags = ModelHasBone(model, BONE_18) ? m_displayFlags | UNITDISP_BONE18 : m_displayFlags & ~UNITDISP_BONE18;
  SetCollisionBox(model, GetModelFileName());
}

// The composed texture of a character-like creature: its baked texture, else the race's skin
// with face, hair and underwear pieces.
void CGUnit_C::BuildCharacterTextures() {
  HMODEL model = CharModel();
  const CreatureDisplayInfoExtraRec* extra = m_displayInfoExtra;
  if (!model || !extra)
    return;
  uint32_t race = (uint32_t)extra->m_RaceID, sex = (uint32_t)extra->m_SexID, skin = (uint32_t)extra->m_SkinID;
  if (m_texComponent)
    HandleClose(m_texComponent);
  m_texComponent = nullptr;
  // With a baked texture the face and hair are not composed, and m_texComponent stays null. Both
  // ways go on to the geosets below.
  if (extra->m_Texture && *extra->m_Texture) {
    char name[256];
    snprintf(name, sizeof name, "%s%s", "Textures\\BakedNpcTextures\\", extra->m_Texture);
    if (HTEXTURE base = CharCustomizationSetBaseTexturesByName(model, name, race, sex, skin, 1))
      HandleClose(base);
  } else {
    HTEXTURE base = CharCustomizationSetBaseTextures(model, race, sex, skin, 1);
    // Without a base skin there is nothing to compose on, so the method ends here and the geosets
    // are not touched.
    if (!base) {
      SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS,
                       "Error, skinID %d on character %s (race/sex is %d/%d)cannot be loaded, is it a missing file?",
                       (int)skin, GetName() ? GetName() : "", (int)race, (int)sex);
      return;
    }
    m_texComponent = TexComponentCreate(base, race, sex, skin, 1, 0);
    HandleClose(base);
    if (m_texComponent) {
      CharCustomizationAddFace(model, m_texComponent, race, sex, (uint32_t)extra->m_FaceID, skin, 1);
      CharCustomizationAddHair(model, m_texComponent, race, sex, (uint32_t)extra->m_HairStyleID,
                               (uint32_t)extra->m_HairColorID);
    }
  }
  // The values start at 1 so that the geoset call below has defined numbers for whatever the
  // lookup does not fill in.
  uint32_t facial[3] = {1, 1, 1};
  CharCustomizationGetFacialHair(race, sex, (uint32_t)extra->m_FacialHairID, facial);
  if (m_geosetHandle)
    HandleClose(m_geosetHandle);
  m_geosetHandle = CharGeosetCreate(model);
  if (!m_geosetHandle)
    return;
  // This must follow CharGeosetCreate, because the method returns at once while m_geosetHandle is
  // null.
  ApplyDisplayExtraEquipment();
  CharCustomizationSetGeosets(m_geosetHandle, facial[0], facial[1], facial[2], 2);
  CharCustomizationSetHairGeoset(m_geosetHandle, race, sex, (uint32_t)extra->m_HairStyleID);
}

// The extra record's equipment belongs with the item models of the attachments, which a unit
// does not carry yet: the geosets stay the undressed ones.
void CGUnit_C::ApplyDisplayExtraEquipment() {
  if (!m_geosetHandle || !m_displayInfoExtra)
    return;
  RefreshWeaponAttachments();
}

// GetModel hands out a reference that is closed here once the copy is made. The copy belongs to
// the caller, who must close it; null means there was no model or no copy.
HMODEL CGUnit_C::GetModelCopy(uint32_t flags) {
  HMODEL model = GetModel(nullptr);
  if (!model)
    return nullptr;
  HMODEL copy = ModelCopy(model, flags);
  HandleClose(model);
  return copy;
}

// ---- mount ---------------------------------------------------------------------------------------------
void CGUnit_C::RefreshMountDisplay() {
  // The shown flag decides first. With both flags set the unit rides; with only the shown flag the
  // mount stands alone; without the shown flag a riding unit gets off, even if the mounted flag is
  // set. Repeated calls do no harm to the state, since Mount returns early when the unit already
  // rides.
  uint32_t flags = GetUnitFlags();
  bool     mounted = flags & UNIT_FLAG_MOUNTED, shown = flags & UNIT_FLAG_MOUNT_SHOWN;
  if (mounted && shown)
    Mount();
  else if (shown)
    ShowMountWithoutRider();
  else if (m_displayFlags & UNITDISP_MOUNTED)
    Dismount(0);
}

// The display and model records of UNIT_FIELD_MOUNTDISPLAYID; an unknown display is reported once.
const CreatureModelDataRec* CGUnit_C::MountRecords(const CreatureDisplayInfoRec** display) {
  uint32_t id = m_unit->words[UF_MOUNTDISPLAYID];
  *display = g_creatureDisplayInfoDB.GetRecord((int32_t)id);
  // When the model record is the one missing, *display is already filled although the result is
  // null. Callers must therefore test the returned model, not the display.
  const CreatureModelDataRec* model = *display ? g_creatureModelDataDB.GetRecord((*display)->m_ModelID) : nullptr;
  if (!model || !model->m_ModelName) {
    ReportOnce(UNITFAULT_MOUNT_DISPLAY, "NOCREATUREDISPLAYIDFOUND|%u", id);
    return nullptr;
  }
  return model;
}

// A new mount model, time-synchronised and skinned, with the mount's footprint copies. Not hooked.
HMODEL CGUnit_C::CreateMountModel() {
  // The caller owns the returned handle. The mount's footprint fields are written only after the
  // model exists, so a failed creation leaves their earlier values.
  const CreatureDisplayInfoRec* display = nullptr;
  const CreatureModelDataRec*   model   = MountRecords(&display);
  if (!model)
    return nullptr;
  HMODEL mount = CreateObjectModel(model->m_ModelName, m_typeMask, UNIT_MODEL_FLAGS);
  if (!mount)
    return nullptr;
  TimeSync(mount);
  ApplyCreatureSkins(display, mount, model);
  m_mountFootprintKind   = model->m_Column6;
  m_mountFootprintWidth  = (float)((double)model->m_Column8 / 36.0);
  m_mountFootprintLength = (float)((double)model->m_Column7 / 36.0);
  m_mountFootEffectScale = model->m_FootstepSprayScale;
  return mount;
}

// Seats the unit on its mount. Every early return comes before m_model is touched, so on failure
// the unit stays on foot with its own model.
void CGUnit_C::Mount() {
  if ((m_displayFlags & UNITDISP_MOUNTED) || !m_model)
    return;
  // A mount left over from a dismount or shown alone is taken back instead of loading a second
  // one. Its handle moves out of the member, and the alpha of 255 undoes any fade.
  HMODEL mount = m_fadingPureMountModel;
  m_fadingPureMountModel = nullptr;
  if (mount)
    ModelSetAlpha(mount, 255, 1);
  else if (!(mount = CreateMountModel()))
    return;
  // The attach point can be checked only on a loaded model; one still loading is accepted without
  // the test. On failure the local mount handle is closed, as no member holds it any more.
  if (ModelIsLoaded(mount, 0) && !ModelHasLinkPoint(mount, ATTACH_MOUNTMAIN)) {
    ReportOnce(UNITFAULT_MOUNT_ATTACH, "MOUNTDISPLAYIDNOMOUNTATTACHMENT|%u", m_unit->words[UF_MOUNTDISPLAYID]);
    HandleClose(mount);
    return;
  }
  HookMountModel(mount);
  float scale = m_modelScale;
  // The negated comparison catches zero, negative values and NaN, and the second test catches
  // infinity. The value is a divisor below, so 1.0 replaces them all.
  if (!(scale > 0.0f) || !std::isfinite(scale)) {
    ReportOnce(UNITFAULT_MODEL_SCALE, "modelScale > 0.0f (%s)", GetName() ? GetName() : "");
    scale = 1.0f;
  }
  // The rider's reference moves to m_tempCharModel; the mount becomes the object's model.
  m_tempCharModel = m_model;
  // The member is emptied before SetModel so that the body is not treated as the model being
  // replaced; its handle now lives in m_tempCharModel.
  m_model         = nullptr;
  RemoveWorldEntity();
  SetModel(mount);
  // The rider's scale is relative to the mount's: with GetScale() at 1.0 and a mount scale of 2.0
  // the rider is attached at 0.5.
  AttachModel(mount, ATTACH_MOUNTMAIN, m_tempCharModel, GetScale() / scale);
  m_displayFlags |= UNITDISP_MOUNTED;
  m_scale = scale;
  // The mount's sound record, for a new mount and for one taken back from its fade alike.
  const CreatureDisplayInfoRec* display = nullptr;
  const CreatureModelDataRec*   model   = MountRecords(&display);
  m_mountSoundData = model ? SoundOf(display, model) : nullptr;
  OnMounted();
  PlayBaseAnim(0);
}

// The mount stands alone as the fading mount model at full alpha; the rider, if on it, gets off
// and the unit's own model stays the object's. Without a rider no attach point 0 is needed.
void CGUnit_C::ShowMountWithoutRider() {
  // Dismount stores the ridden mount in m_fadingPureMountModel, so the test below then finds it
  // and no new model is created.
  if (m_displayFlags & UNITDISP_MOUNTED)
    Dismount(0);
  if (!m_fadingPureMountModel)
    m_fadingPureMountModel = CreateMountModel();
  if (m_fadingPureMountModel)
    ModelSetAlpha(m_fadingPureMountModel, 255, 1);
}

// Undoes Mount: the body becomes the object's model again and the mount is kept as the fading
// model. A nonzero keepState leaves the current animation running instead of starting the base
// animation.
void CGUnit_C::Dismount(int keepState) {
  if (!(m_displayFlags & UNITDISP_MOUNTED))
    return;
  HMODEL mount = m_model, rider = m_tempCharModel;
  m_tempCharModel = nullptr;
  if (rider)
    ModelDetach(mount, ATTACH_MOUNTMAIN, rider);
  // The fading mount draws without callbacks: it is unhooked before it is kept.
  UnhookModel(mount);
  if (m_fadingPureMountModel)
    HandleClose(m_fadingPureMountModel);
  // The duplicate gives the fading member its own reference to the mount. It must be taken before
  // SetModel(rider), which ends the object's hold on it.
  m_fadingPureMountModel = HandleDuplicate(mount);
  SetModel(rider);
  m_displayFlags &= ~UNITDISP_MOUNTED;
  m_mountSoundData = nullptr;
  m_scale          = 1.0f;
  RefreshAuraVisuals();
  if (!keepState)
    PlayBaseAnim(0);
  m_mountState = ANIM_STATE_NONE;
  OnDismounted();
}

// ---- animation events ---------------------------------------------------------------------------------------
void CGUnit_C::OnModelAnimEvent(const char* name, const NQuillan::C3Vector& position) {
  // The first matching group handles the event and returns, so the order of the tests is the order
  // of precedence. A tag that matches none of them ends in the warning at the bottom.
  static const char* const s_combat[] = {"$CSS", "$BWP", "$CAH", "$DTH", "$CPP", "$AH0", "$AH1", "$AH2", "$AH3"};
  static const char* const s_release[] = {"$CST", "$CSR", "$CSL", "$BWR"};
  static const char* const s_left[]  = {"$BL", "$FL", "$RL", "$SL", "$WL"};
  static const char* const s_right[] = {"$BR", "$FR", "$RR", "$SR", "$WR"};
  for (const char* tag : s_combat)
    if (Tag(name, tag))
      return OnCombatEvent(name, position);
  for (const char* tag : s_release)
    if (Tag(name, tag)) {
      if (m_torsoState == ANIM_STATE_SPELLCAST)
        ShowCastAuraVisuals();
      return ReleasePendingSpell(&position);
    }
  if (Tag(name, "$SHL") || Tag(name, "$SHR"))
    return OnSheathingFinished();
  if (Tag(name, "$FSD")) {
    // The material under the unit is refreshed before the footstep sound. It stays in
    // m_groundMaterial, where OnFootFall reads it for the footprint and the spray.
    if (m_entity)
      CWorld::QueryEntityMaterial(m_entity, &m_groundMaterial);
    return PlayFootstepSound(position);
  }
  // Accepts "$FD1" to "$FD9" and "$FDX". "$FD0" is not accepted and falls through to the warning.
  if (strlen(name) >= 4 && strncmp(name, "$FD", 3) == 0 && ((name[3] >= '1' && name[3] <= '9') || name[3] == 'X'))
    return PlayEventSound(name);
  if (FootTag(name, s_left, 5))
    return OnFootFall(position, 1);
  if (FootTag(name, s_right, 5))
    return OnFootFall(position, 0);
  if (Tag(name, "$WGG"))
    return PlaySoundType(13);
  if (Tag(name, "$WNG"))
    return PlaySoundType(10);
  if (Tag(name, "$BTH"))
    return PlayBreathEffect(0);
  if (Tag(name, "$TRD"))
    return PlayCastSound();
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "OBSOLETEANIMEVENT|%s", name);
}

void CGUnit_C::OnFootFall(const NQuillan::C3Vector& position, int left) {
  // While riding, the print and the spray use the mount's values as stored by CreateMountModel; on
  // foot they use the copies from RefreshModelDataCopies.
  bool  mount  = m_displayFlags & UNITDISP_MOUNTED;
  int32_t kind = mount ? m_mountFootprintKind : m_footprintKind;
  float width  = mount ? m_mountFootprintWidth : m_footprintWidth;
  float length = mount ? m_mountFootprintLength : m_footprintLength;
  float scale  = mount ? m_mountFootEffectScale : m_footEffectScale;
  // The side is inverted for this call: a left foot, left = 1, passes 0 and a right foot passes 1.
  UnitFootprintLay(kind, width, length, position, GetFacing(), !left, m_groundMaterial);
  bool noEffects = m_modelData && ((uint32_t)m_modelData->m_Flags & CREATUREMODEL_NO_FOOT_EFFECTS);
  // Only the spray is held back when moving backward or by the model's flag; the footprint above
  // is laid in either case.
  if (!(m_movement.m_moveFlags & MOVEFLAG_BACKWARD) && !noEffects)
    UnitFootstepEffects(this, position, m_groundMaterial, GetScale() * scale);
  CGWorldFrame* frame = CGWorldFrame::GetWorldFrame();
  if (frame && frame->m_camera && m_modelData && m_modelData->m_FootstepShakeID)
    WorldFrameHooks().CameraAddCameraShakeAt(frame->m_camera, (uint32_t)m_modelData->m_FootstepShakeID, position);
}
