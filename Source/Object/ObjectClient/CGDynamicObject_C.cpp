/*
 * Carries a spell's area effect on the client, from its creation to its release. The constructor
 * writes place and facing into the field block. PostInit then follows the spell id through the
 * spell tables to a model, and StartVisual follows it to an area visual, shards and a looping
 * sound. Once the model is loaded, UpdateModelReady derives the scale from the radius in the
 * fields. Disable takes away the world entity and the sound but leaves the area visual and shards,
 * which Reenable reuses and the destructor releases.
 */
#include "Object/ObjectClient/CGDynamicObject_C.h"

#include "DB/DBClient/ClientDB.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/OsSound.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundInterface.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Object/ObjectClient/UnitEffects.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t PLAYER_FARSIGHT = CGObjectData_Fields + CGUnitData_Fields + 140;
constexpr char     NO_NAME[]       = "NoName";
constexpr char     EVENT_SOUND[]   = "$SND";
constexpr char     EVENT_SHAKE[]   = "$SHK";

// Copies the bits of the word instead of converting its value: the word 0x3F800000 reads as 1.0,
// where a plain cast would give 1065353216.0. memcpy also keeps clear of the aliasing rules that a
// pointer cast would break.
float FieldFloat(const uint32_t* fields, uint32_t index) {
  float f;
  memcpy(&f, &fields[index], sizeof f);
  return f;
}

void SetFieldFloat(uint32_t* fields, uint32_t index, float value) { memcpy(&fields[index], &value, sizeof value); }

// Gives null both for an unknown spell and for a spell without a visual record, and logs neither;
// GetModelFileName walks the same chain with messages.
const SpellVisualRec* VisualOf(uint32_t spellId) {
  const SpellRec* spell = g_spellDB.GetRecord((int32_t)spellId);
  return spell ? g_spellVisualDB.GetRecord(spell->m_SpellVisualID) : nullptr;
}

// The type test has to come before the static_cast, since a GUID may name an object of another
// type; that case gives null, like an object that is gone.
CGDynamicObject_C* Find(uint64_t guid) {
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  return object && object->IsA(TYPE_DYNAMICOBJECT) ? static_cast<CGDynamicObject_C*>(object) : nullptr;
}

// The model callbacks carry the object's GUID, never its address: the object may be gone.
void OnAnimEvent(const char* name, const NQuillan::C3Vector* position, void* arg) {
  NQuillan::C3Vector at = position ? *position : NQuillan::C3Vector(0.0f);
  (void)arg;
  // The four-character prefix picks the effect and the rest of the name is its argument: "$SND12"
  // plays "12". A null name falls through to the warning.
  if (name && strncmp(name, EVENT_SOUND, 4) == 0)
    PlayEffectSound(name + 4, at);
  else if (name && strncmp(name, EVENT_SHAKE, 4) == 0)
    PlayEffectCameraShake(name + 4, at);
  else
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS,
                     "UNKNOWNANIMEVENT|%s|CGDynamicObject_C|CGDynamicObject_C::HandleAnimEvent", name ? name : "");
}

int OnAnimDone(void* arg) {
  uint64_t guid = (uint64_t)(uintptr_t)arg;
  if (CGDynamicObject_C* object = Find(guid))
    if (object->m_model)
      ModelSetAnimation(object->m_model,
                        ModelHasAnimation(object->m_model, DYNOBJ_ANIM_HOLD) ? DYNOBJ_ANIM_HOLD : DYNOBJ_ANIM_STAND, 0);
  return 1;
}

}  // namespace

// ---- life -----------------------------------------------------------------------------------------------
CGDynamicObject_C::CGDynamicObject_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
    : CGObject_C(fieldBlock, time, create), m_dynamicObj(nullptr), m_modelFlags(0), m_dynScale(1.0f),
      m_areaVisual(nullptr), m_shards(nullptr), m_sound(nullptr) {
  CGDynamicObject_C::SetFieldPointers(fieldBlock);
  // GetPosition and GetFacing read the field block, so the create record's values must be stored
  // there.
  SetFieldFloat(m_data, DYNAMICOBJECT_POS_X + 0, create.move.position.x);
  SetFieldFloat(m_data, DYNAMICOBJECT_POS_X + 1, create.move.position.y);
  SetFieldFloat(m_data, DYNAMICOBJECT_POS_X + 2, create.move.position.z);
  SetFieldFloat(m_data, DYNAMICOBJECT_FACING, create.move.facing);
}

CGDynamicObject_C::~CGDynamicObject_C() {
  // Disable has already removed the entity of a disabled object, so it is removed here just for
  // one still enabled.
  if (!IsDisabled())
    RemoveWorldEntity();
  if (m_areaVisual)
    SpellHooks().ReleaseAreaVisual(m_areaVisual);
  m_areaVisual = nullptr;
  if (m_shards)
    SpellHooks().StopAreaShards(m_shards);
  m_shards = nullptr;
  FadeOutSound();
}

void CGDynamicObject_C::SetFieldPointers(uint32_t* fieldBlock) {
  CGObject_C::SetFieldPointers(fieldBlock);
  // Skips 24 bytes, six 32-bit words. The DYNAMICOBJECT_ indices count from the start of the whole
  // block, so they go with m_data and not with this pointer.
  m_dynamicObj = reinterpret_cast<CGDynamicObjectData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 24);
}

void CGDynamicObject_C::PostInit(const CClientObjCreate& create) {
  CGObject_C::PostInit(create);
  uint64_t guid = GetGUID();
  ClntObjMgrShowObject(guid);
  const char* name = GetModelFileName();
  // The placeholder name means that no model file was found. The object then lives on without a
  // model or entity, and StartVisual below still runs.
  if (strcmp(name, NO_NAME) != 0)
    LoadModel(name, m_typeMask, ModelFlagsFor(m_typeMask));
  if (m_model) {
    CreateWorldEntity();
    ModelSetAnimEventCallback(m_model, OnAnimEvent, (void*)(uintptr_t)guid, 0);
    ModelSetAnimDoneCallback(m_model, OnAnimDone, (void*)(uintptr_t)guid);
  }
  StartVisual();
  // A GUID takes two words, low half first: the words 5 and 1 make 0x100000005.
  uint64_t caster = (uint64_t)m_data[DYNAMICOBJECT_CASTER + 1] << 32 | m_data[DYNAMICOBJECT_CASTER];
  uint64_t active = ClntObjMgrGetActivePlayer();
  if (GetKind() != DYNOBJ_KIND_FARSIGHT || !active || caster != active)
    return;
  CGObject_C* player = ClntObjMgrObjectPtr(__FILE__, __LINE__, active);
  if (!player || !player->IsA(TYPE_PLAYER))
    return;
  uint64_t farsight = (uint64_t)player->m_data[PLAYER_FARSIGHT + 1] << 32 | player->m_data[PLAYER_FARSIGHT];
  // The view is updated just when the local player cast this far-sight object and the player's own
  // field already names it.
  if (farsight == guid)
    static_cast<CGPlayer_C*>(player)->UpdateFarsight();
}

void CGDynamicObject_C::Disable(int shutdown) {
  CGObject_C::Disable(shutdown);
  RemoveWorldEntity();
  FadeOutSound();
}

void CGDynamicObject_C::Reenable() {
  CGObject_C::Reenable();
  // Restarts the sound that Disable faded out. An area visual or shards kept from before are not
  // created a second time.
  StartVisual();
  CreateWorldEntity();
}

void CGDynamicObject_C::FadeOutSound() {
  if (!m_sound)
    return;
  SoundInterfaceFadeOutAndRelease(m_sound, DYNOBJ_SOUND_FADE_OUT);
  // Clearing the handle makes a second call harmless, as when the destructor runs after Disable.
  m_sound = nullptr;
}

// Spell -> visual -> area kit: its area model and its looping sound.
void CGDynamicObject_C::StartVisual() {
  uint32_t              spellId = m_data[DYNAMICOBJECT_SPELLID];
  const SpellVisualRec* visual  = VisualOf(spellId);
  if (!visual || !visual->m_Column11)
    return;
  const SpellVisualKitRec* kit = g_spellVisualKitDB.GetRecord(visual->m_AreaKit);
  if (!kit)
    return;
  // The null tests here and below keep a repeated call from overwriting, and so losing, a visual
  // or shards still held.
  if (kit->m_Column12 == 9 && !m_areaVisual) {
    NQuillan::C3Vector at;
    m_areaVisual = SpellHooks().CreateAreaVisual(*CopyPosition(&at), spellId, kit);
  }
  if (kit->m_Column12 == 9 && !m_shards) {
    NQuillan::C3Vector at;
    m_shards = SpellHooks().CreateAreaShards(*CopyPosition(&at), GetRadius(), kit);
  }
  if (kit->m_SoundID) {
    // Lets go of a sound still playing before its handle is replaced.
    FadeOutSound();
    m_sound = SoundInterfacePlayFadeInSound(kit->m_SoundID, -1, DYNOBJ_SOUND_FADE_IN, 1);
    if (m_sound)
      SoundInterfaceAttachSoundToObject(m_sound, this);
  }
}

// ---- slots ----------------------------------------------------------------------------------------------
void CGDynamicObject_C::GetPosition(NQuillan::C3Vector* out) {
  *out = NQuillan::C3Vector(FieldFloat(m_data, DYNAMICOBJECT_POS_X), FieldFloat(m_data, DYNAMICOBJECT_POS_X + 1),
                            FieldFloat(m_data, DYNAMICOBJECT_POS_X + 2));
}

NQuillan::C3Vector* CGDynamicObject_C::CopyPosition(NQuillan::C3Vector* out) {
  GetPosition(out);
  return out;
}

float CGDynamicObject_C::GetFacing() { return FieldFloat(m_data, DYNAMICOBJECT_FACING); }
// Stays 1.0 until UpdateModelReady has run, and for the kinds whose scale is fixed.
float CGDynamicObject_C::GetScale() { return m_dynScale; }

float CGDynamicObject_C::GetRadius() const {
  // Zero and negative radii pass through unchanged; the clamp in UpdateModelReady deals with the
  // scale they lead to.
  float radius = FieldFloat(m_data, DYNAMICOBJECT_RADIUS);
  return std::isfinite(radius) ? radius : 1.0f;
}

// Walks spell, visual and effect name, and each broken link logs its own message. An empty file
// name logs just the final one. The result is not null: every failure ends in the placeholder that
// PostInit tests for.
const char* CGDynamicObject_C::GetModelFileName() {
  uint32_t        spellId = m_data[DYNAMICOBJECT_SPELLID];
  const SpellRec* spell   = g_spellDB.GetRecord((int32_t)spellId);
  const char*     name    = nullptr;
  if (!spell) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "NOSPELLIDFOUND|%d", (int32_t)spellId);
  } else if (const SpellVisualRec* visual = g_spellVisualDB.GetRecord(spell->m_SpellVisualID); !visual) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "SPELLVISUALIDNOTFOUND|%d|%d", spell->m_SpellVisualID,
                     (int32_t)spellId);
  } else if (!visual->m_Column11) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "SPELLEFFECTNOAREAEFFECT|%d", visual->m_ID);
  } else if (const SpellVisualEffectNameRec* effect = g_spellVisualEffectNameDB.GetRecord(visual->m_MissileModel);
             !effect) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "SPELLEFFECTIDNOTFOUND|%d", visual->m_MissileModel);
  } else if (effect->m_FileName && effect->m_FileName[0]) {
    name = effect->m_FileName;
  }
  if (name)
    return name;
  SysMessagePrintf(SYSMSG_FATAL, SYSMSG_WORLD, "NOOBJECTFILENAME|%d|Dynamic", (int32_t)m_obj->entry);
  return NO_NAME;
}

int CGDynamicObject_C::UpdateModelReady() {
  if (!CGObject_C::UpdateModelReady())
    return 0;
  m_modelFlags = 0;
  if (ModelHasAnimation(m_model, DYNOBJ_ANIM_STAND))
    m_modelFlags |= DYNOBJ_HAS_STAND;
  if (ModelHasAnimation(m_model, DYNOBJ_ANIM_HOLD))
    m_modelFlags |= DYNOBJ_HAS_HOLD;
  uint8_t kind = GetKind();
  if (kind != DYNOBJ_KIND_FIXED && kind != DYNOBJ_KIND_FARSIGHT) {
    NQuillan::C3Vector center;
    float              modelRadius = 0.0f;
    ModelGetBoundingSphere(m_model, &center, &modelRadius);
    float scale = m_dynScale;
    if (modelRadius > 0.001f) {
      // Stretches the model's bounding sphere to the effect's radius: radius 10 over a sphere of 4
      // gives 2.5. A sphere of 0.001 or less is no usable divisor, so the effect record's
      // m_Column4 takes its place if positive.
      scale = GetRadius() / modelRadius;
    } else if (const SpellVisualRec* visual = VisualOf(m_data[DYNAMICOBJECT_SPELLID])) {
      const SpellVisualEffectNameRec* effect = g_spellVisualEffectNameDB.GetRecord(visual->m_MissileModel);
      if (effect && effect->m_Column4 > 0)
        scale = GetRadius() / (float)effect->m_Column4;
    }
    // Radius 10 over a sphere of 0.05 gives 200, which is cut to 100. A result that is not finite
    // becomes 1.0.
    m_dynScale = std::isfinite(scale) ? std::fmin(std::fmax(scale, DYNOBJ_MIN_SCALE), DYNOBJ_MAX_SCALE) : 1.0f;
  }
  // A model with the hold animation but no stand is put into hold here.
  if ((m_modelFlags & DYNOBJ_HAS_HOLD) && !(m_modelFlags & DYNOBJ_HAS_STAND))
    ModelSetAnimation(m_model, DYNOBJ_ANIM_HOLD, 0);
  PlaceWorldEntity();
  return 1;
}
