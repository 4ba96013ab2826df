/*
 * Gives every mirrored object its common behaviour: a view of its update fields, one model, one
 * world entity and a fading alpha, with neutral defaults for the slots that derived classes
 * replace. Setting a model creates the entity and registers the model's event callback on it; once
 * the model has loaded, the readiness poll measures it and places the entity again with a real
 * bounding box. The fade is set up as a start tick and a target, then worked out on each fade
 * update. Constructor, post-initialisation, disable and re-enable share the alpha and flag fields,
 * so their order matters.
 */
#include "Object/ObjectClient/CGObject_C.h"
#include "Object/ObjectClient/UnitEffects.h"

#include "Base/Status.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "WorldClient/DayNight.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGWorldFrame.h"
#include "WorldClient/World.h"
#include "YErr.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t SYSMSG_CATEGORY_MODELLOG = SYSMSG_MODELS;

// The model is lit by its world entity's lights (the world skips entities beyond the fog).
void ModelEventCallback(void* entity, const NQuillan::C3Vector&, float, float, float, uint32_t) {
  // The pointer is the m_entity that CreateWorldEntity registered. RemoveWorldEntity unregisters
  // it, so the model never calls back with a removed entity.
  if (entity)
    CWorld::ModelLightsCallback(static_cast<CMapEntity*>(entity), nullptr, nullptr);
}

bool IsFiniteMatrix(const NQuillan::C34Matrix& m) {
  // Walks the twelve floats from a0 on, which relies on the matrix storing its four rows of three
  // without gaps.
  const float* f = &m.a0;
  for (int i = 0; i < 12; ++i)
    if (!std::isfinite(f[i]))
      return false;
  return true;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------------
CGObject_C::CGObject_C(uint32_t* fieldBlock, uint32_t, const CClientObjCreate&)
    : m_data(nullptr), m_obj(nullptr), m_scale(1.0f), m_model(nullptr), m_highlightMask(0), m_modelHeight(1.0f),
      m_entity(nullptr), m_flags(0), m_fadeStart(0), m_fadeDuration(0), m_alpha(0), m_startAlpha(0),
      m_targetAlpha(0), m_maxAlpha(255), m_typeId(ID_OBJECT), m_typeMask(TYPEMASK_OBJECT) {
  // Must come first: GetGUID and GetScale read through m_obj, and the type word has to be in the
  // block already.
  CGObject_C::SetFieldPointers(fieldBlock);
  uint32_t mask = fieldBlock[OBJECT_FIELD_TYPE];
  // The whole mask must match, not one bit of it. A mask no type has leaves the plain object type
  // from the initialiser list.
  for (uint32_t id = 0; id < NUM_CLIENT_OBJECT_TYPES; ++id)
    if (ClntObjMgrTypeMaskOf(id) == mask) {
      m_typeId   = id;
      m_typeMask = mask;
    }
  // Items, containers and dynamic objects name their model through their display records, the
  // other classes in their own constructors; none of those records are known here.
}

CGObject_C::~CGObject_C() {
  // One-shot effects hold references to the object's model: they go with the object.
  if (m_obj)
    UnitEffectRemoveAll(GetGUID());
  // Before the handle is closed, because this also clears the callback on m_model.
  RemoveWorldEntity();
  if (m_model)
    HandleClose(m_model);
  m_model = nullptr;
}

// The object section starts the block, so both pointers share one address. The block is not owned
// here and is not freed by the destructor.
void CGObject_C::SetFieldPointers(uint32_t* fieldBlock) {
  m_data = fieldBlock;
  m_obj  = reinterpret_cast<CGObjectData*>(fieldBlock);
}

// Runs after construction, so the virtual WantsFadeIn reaches the derived class's answer. The
// constructor left the target alpha at 0, which lets SetAlphaTarget(255) take effect.
void CGObject_C::PostInit(const CClientObjCreate&) {
  m_flags |= OBJECT_INITIALISED;
  m_scale = 1.0f;
  if (WantsFadeIn())
    SetAlphaTarget(255, OBJECT_FADE_MS);
  else
    SetAlphaTarget(255, 0);
}

uint32_t CGObject_C::ModelFlagsFor(uint32_t typeMask) {
  // Compares the complete mask, so pass a class's TYPEMASK value; a single type bit or another
  // combination falls to the default.
  switch (typeMask) {
    case TYPEMASK_UNIT:       return 0x100a00;
    case TYPEMASK_PLAYER:     return 0x100800;
    case TYPEMASK_GAMEOBJECT: return 0;
    default:                  return 0x200;
  }
}

void CGObject_C::LoadModelAndStand(const char* fileName) {
  if (!fileName || !*fileName)
    return;
  LoadModel(fileName, m_typeMask, ModelFlagsFor(m_typeMask));
  // The file name is only the fallback for warnings, used when GetModelFileName has nothing to
  // offer.
  SetAnimation(m_model, 0, 0, fileName);
}

// ---- fields ------------------------------------------------------------------------------------------
int CGObject_C::SetFieldValue(uint32_t field, uint32_t value) {
  // The index counts dwords from the start of the whole block, not of a section. The limit comes
  // from the m_typeMask kept in the object, so a changed type word in the block cannot widen it.
  if (field >= ClntObjMgrTotalFields(m_typeMask)) {
    char text[64];
    snprintf(text, sizeof text, "i < %s::TotalFields()", ClntObjMgrCheckName(m_typeMask));
    YPARAMCHECK(false, text);
  }
  m_data[field] = value;
  return 1;
}

// Takes a type id but stores its mask, and only in the field block; m_typeId and m_typeMask keep
// the class's own type.
void CGObject_C::SetTypeMask(uint32_t typeId) {
  uint32_t mask = ClntObjMgrTypeMaskOf(typeId);
  YPARAMCHECK(mask, "0");
  m_data[OBJECT_FIELD_TYPE] = mask;
}

// ---- slots ---------------------------------------------------------------------------------------------
void CGObject_C::Disable(int) {
  m_highlightMask = 0;
  m_flags         = (m_flags & ~OBJECT_DRAWN) | OBJECT_DISABLED;
  m_alpha         = 0;
  // With the target at 0, the SetAlphaTarget(255) in Reenable is a change again and not an early
  // return.
  m_targetAlpha   = 0;
}

void CGObject_C::Reenable() {
  // The reactivated flag stays up until OnReactivated clears it.
  m_flags = (m_flags & ~OBJECT_DISABLED) | OBJECT_REACTIVATED;
  SetAlphaTarget(255, WantsFadeIn() ? OBJECT_FADE_MS : 0);
}

void CGObject_C::OnReactivated() { m_flags &= ~OBJECT_REACTIVATED; }
CGBag* CGObject_C::GetBag() { return nullptr; }
void CGObject_C::GetPosition(NQuillan::C3Vector* out) { *out = NQuillan::C3Vector(0.0f); }
// Placement, world matrix and event updates all read the position through this slot, so a class
// with a real position must override it; overriding GetPosition alone would leave the model at the
// origin.
NQuillan::C3Vector* CGObject_C::CopyPosition(NQuillan::C3Vector* out) {
  *out = NQuillan::C3Vector(0.0f);
  return out;
}
float CGObject_C::GetFacing() { return 0.0f; }
NQuillan::C3Vector* CGObject_C::GetUpVector(NQuillan::C3Vector* out) {
  *out = NQuillan::C3Vector(0.0f, 0.0f, 1.0f);
  return out;
}
HMODEL CGObject_C::GetModel(int* special) {
  if (special)
    *special = 0;
  // Hands out a duplicate, keeping the caller's handle apart from the one this object closes.
  return HandleDuplicate(m_model);
}
const char* CGObject_C::GetModelFileName() { return ""; }
int CGObject_C::GetReactionColor(NQuillan::CImVector* out) {
  *out = NQuillan::CImVector(0xFFFFFFFFu);
  return 1;
}
void CGObject_C::RenderSelectionCircle() {}

// Returns 1 once per model set: 0 means either still loading or already reported, and SetModel
// clears the flag to arm it again.
int CGObject_C::UpdateModelReady() {
  if ((m_flags & OBJECT_MODELREADY) || !m_model || !ModelIsLoaded(m_model, 0))
    return 0;
  m_flags |= OBJECT_MODELREADY;
  NQuillan::CAaBox box;
  ModelGetBoundingBox(m_model, &box);
  // Height in model units, without any scale: a box from z -0.5 to 1.5 gives 2.0.
  m_modelHeight = box.max.z - box.min.z;
  // The placement made when the entity was created may have preceded loading, so it is repeated
  // now that the box can be read.
  PlaceWorldEntity();
  return 1;
}

// Works like UpdateModelReady with the other load query; AttachModel clears the flag, so each new
// attachment is waited for and reported again.
int CGObject_C::UpdateAttachmentsReady() {
  if ((m_flags & OBJECT_ATTACHREADY) || !m_model || !ModelIsLoaded(m_model, 1))
    return 0;
  m_flags |= OBJECT_ATTACHREADY;
  return 1;
}

int CGObject_C::OnFirstDrawReady() { return 0; }
void CGObject_C::Animate(float, float) {}

void CGObject_C::UpdateFade(CGWorldFrame*) {
  uint64_t guid = GetGUID();
  if (guid && CGGameUI::GetTargetGUID() == guid && guid != ClntObjMgrGetActivePlayer() &&
      ObjectSelectionCircleEnabled())
    RenderSelectionCircle();
  // Holds when no fade runs, and also on the update that finds the fade expired.
  uint32_t alpha = m_targetAlpha;
  if (m_fadeStart) {
    // The signed difference survives the tick counter wrapping round, and a start slightly ahead
    // of the clock comes out negative and counts as 0 below.
    int32_t elapsed = (int32_t)(OsGetAsyncTimeMs() - m_fadeStart);
    if (elapsed > (int32_t)m_fadeDuration) {
      m_fadeStart = 0;
    } else {
      // The duration is not 0 here, since SetAlphaTarget starts no fade for 0. From 0 to 255 over
      // 2000 ms, 500 ms gives step 0.25 and alpha 63 after truncation.
      double step = (double)(elapsed > 0 ? elapsed : 0) / m_fadeDuration;
      double a    = (m_startAlpha + step * ((double)m_targetAlpha - m_startAlpha)) / 255.0;
      a           = a < 0.0 ? 0.0 : a > 1.0 ? 1.0 : a;
      alpha       = (uint32_t)(255.0 * a);
    }
  }
  if (alpha > m_maxAlpha)
    alpha = m_maxAlpha;
  // The model is touched only when the value changes; m_alpha is the last value given.
  if (alpha != m_alpha) {
    if (m_model)
      ModelSetAlpha(m_model, (uint8_t)alpha, 1);
    m_alpha = (uint8_t)alpha;
  }
  AfterFade();
}

void CGObject_C::AfterTransform(CGWorldFrame*) {}

NQuillan::C34Matrix* CGObject_C::GetWorldMatrix(NQuillan::C34Matrix* out) {
  NQuillan::C3Vector position, up;
  CopyPosition(&position);
  GetUpVector(&up);
  // Two scales multiply: the object's scale field and m_scale, so 1.5 and 2 draw at 3.
  ModelBuildTransform(m_model, position, up, GetRenderFacing(), GetScale() * m_scale, out);
  return out;
}

int CGObject_C::UpdateVisibility(uint32_t inView) {
  // Only bit 0 counts. Out of view, the model still gets its event update at the object's
  // position, so its events do not stop with drawing.
  if (inView & 1) {
    m_flags |= OBJECT_INVIEW;
    return 1;
  }
  NQuillan::C3Vector position;
  CopyPosition(&position);
  if (m_model)
    ModelUpdateEventsAt(m_model, position, GetFacing(), NQuillan::C3Vector(0.0f, 0.0f, 1.0f), 1.0f);
  m_flags &= ~OBJECT_INVIEW;
  return 0;
}

void CGObject_C::DrawExtras(const NQuillan::C34Matrix&, const NQuillan::C3Vector&, const NQuillan::C3Vector&) {}
void CGObject_C::SpareHook(uintptr_t, uintptr_t, uintptr_t) {}
void CGObject_C::AfterFade() {}
// Drawing and entity placement use this facing, so an override can turn the model without changing
// GetFacing.
float CGObject_C::GetRenderFacing() { return GetFacing(); }
void CGObject_C::AnimationHook() {}
void CGObject_C::OnSelectionChanged() {}
int CGObject_C::IsPickable() { return 1; }
int CGObject_C::HasCollision() { return 1; }
int CGObject_C::CanInteract() { return 0; }
int CGObject_C::TargetsOnClick() { return 0; }
int CGObject_C::UsesFloatingTooltip() { return 0; }
void CGObject_C::OnLeftClick() {}
void CGObject_C::OnRightClick() {}
NQuillan::C34Matrix* CGObject_C::GetOrientationMatrix(NQuillan::C34Matrix* out) {
  *out = NQuillan::C34Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
  return out;
}
// An override returning 0 makes PostInit and Reenable show the object at once.
int CGObject_C::WantsFadeIn() { return 1; }
const char* CGObject_C::GetName() { return nullptr; }
uint32_t CGObject_C::GetPageTextId(void*) { return 0; }

// ---- model -------------------------------------------------------------------------------------------
void CGObject_C::LoadModel(const char* fileName, uint32_t typeMask, uint32_t modelFlags) {
  HMODEL model = CreateObjectModel(fileName, typeMask, modelFlags);
  YPARAMCHECK(model, "model");
  // SetModel takes over the handle; the old model is released only now, after the new one exists.
  SetModel(model);
}

HMODEL CGObject_C::CreateObjectModel(const char* fileName, uint32_t typeMask, uint32_t modelFlags) {
  YPARAMCHECK(fileName, "filename");
  MODELCREATEPARAMS params{};
  params.flags = modelFlags | OBJECT_MODEL_OPTIONS;
  // Anisotropic filtering wins when both flags are set. The shift binds before the OR: an
  // anisotropyShift of 2 adds 0x10000 | 0x40000 = 0x50000.
  if (CWorld::renderFlags & WRF_ANISOTROPIC)
    params.flags |= 0x10000 | CWorld::anisotropyShift << 17;
  else if (CWorld::renderFlags & WRF_TRILINEAR)
    params.flags |= 0x1000;
  if (typeMask & TYPE_GAMEOBJECT) {
    params.sequenceNames = g_gameObjectAnimNames;
    params.numSequences = 12;
  } else if (typeMask & TYPE_DYNAMICOBJECT) {
    params.sequenceNames = g_dynamicObjectAnimNames;
    params.numSequences = 3;
  } else {
    // Bone and camera names go only to this group; for the two above they stay empty from the
    // zeroed params.
    params.flags |= 0x44;
    params.sequenceNames = g_objectAnimNames;
    params.numSequences = NUM_OBJECTANIMATIONS;
    params.boneNames     = g_objectBoneNames;
    params.numBones      = NUM_OBJECTBONES;
    params.cameraNames   = g_objectCameraNames;
    params.numCameras    = 2;
  }
  CStatus status;
  HMODEL  model = ModelCreate(fileName, &params, &status);
  // Logged on success as well as failure; a null model is left for the caller to check.
  SysMessageAddStatus(&status, SYSMSG_CATEGORY_MODELLOG);
  return model;
}

void CGObject_C::SetModel(HMODEL model) {
  // Must run while m_model is still the old handle, whose callback it clears. A leftover entity
  // would also make CreateWorldEntity warn and refuse.
  RemoveWorldEntity();
  // Setting the same handle again must not close it, as it stays in use.
  if (m_model && m_model != model)
    HandleClose(m_model);
  m_model = model;
  if (m_model) {
    CreateWorldEntity();
    m_flags &= ~OBJECT_MODELREADY;
  }
}

int CGObject_C::AttachModel(HMODEL parent, uint32_t link, HMODEL child, float scale) {
  YPARAMCHECK(m_model, "m_model");
  if (!ModelAttach(parent, link, child, scale))
    return 0;
  // Makes UpdateAttachmentsReady wait on m_model again.
  m_flags &= ~OBJECT_ATTACHREADY;
  return 1;
}

int CGObject_C::SetAnimation(HMODEL model, uint32_t animation, uint32_t options, const char* modelName) {
  if (animation >= NUM_OBJECTANIMATIONS) {
    if (modelName)
      SysMessagePrintf(SYSMSG_ERROR, SYSMSG_ANIMATION, "BADOBJECTANIMMODEL|%d|%s", (int)animation, modelName);
    else
      SysMessagePrintf(SYSMSG_ERROR, SYSMSG_ANIMATION, "BADOBJECTANIM|%d", (int)animation);
    return 0;
  }
  // Bit 0 of options picks the random variant and bits 1 to 3 go to the model shifted down by one.
  // Options 3 on an object not drawn: 3 & 0xE = 2, with 0x8 it is 0xA, and the model gets 5.
  uint32_t modelOptions = options & 0xE;
  if (!(m_flags & OBJECT_DRAWN))
    modelOptions |= 0x8;
  int played = (options & 1) ? ModelSetRandomAnimation(model, animation, modelOptions >> 1)
                             : ModelSetAnimation(model, animation, modelOptions >> 1);
  if (played)
    return 1;
  // This virtual call runs before the last error is read, so an override must leave that error as
  // it is.
  const char* name = GetModelFileName();
  name             = name && *name ? name : modelName && *modelName ? modelName : "<unknown model>";
  switch (YErrGetLastError()) {
    case 1:
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_ANIMATION, "MODELMISSINGANIM|%s|%s|%d", name,
                       g_objectAnimNames[animation], (int)animation);
      break;
    case 3:  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_ANIMATION, "BADOBJECTNOANIM|%s", name); break;
    default: break;
  }
  return 0;
}

int CGObject_C::SetBoneAnimation(HMODEL model, uint32_t animation, uint32_t bone, uint32_t options) {
  if (animation >= NUM_OBJECTANIMATIONS) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_ANIMATION, "BADOBJECTANIM|%d", (int)animation);
    return 0;
  }
  uint32_t modelOptions = options & 0xE;
  if (!(m_flags & OBJECT_DRAWN))
    modelOptions |= 0x8;
  int played = (options & 1) ? ModelSetRandomBoneAnimation(model, animation, bone, modelOptions >> 1)
                             : ModelSetBoneAnimation(model, animation, bone, modelOptions >> 1);
  if (played)
    return 1;
  const char* name = GetModelFileName();
  name             = name && *name ? name : "<unknown model>";
  switch (YErrGetLastError()) {
    case 1:
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_ANIMATION, "MODELMISSINGANIM|%s|%s|%d", name,
                       g_objectAnimNames[animation], (int)animation);
      break;
    // A bone index beyond the name table is reported with an empty name and its number, so the
    // table is not read out of range.
    case 2:
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_ANIMATION, "%s|%s|%s|%d", "MODELMISSINGBONE", name,
                       bone < NUM_OBJECTBONES ? g_objectBoneNames[bone] : "", (int)bone);
      break;
    case 3:  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_ANIMATION, "BADOBJECTNOANIM|%s", name); break;
    default: break;
  }
  return 0;
}

// ---- world entity -----------------------------------------------------------------------------------------
void CGObject_C::CreateWorldEntity() {
  // In any other manager mode objects have no world entity; removal and placement make the same
  // test.
  if (ClntObjMgrGetMode() != 0)
    return;
  uint64_t guid = GetGUID();
  if (m_entity) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "OBJECTALREADYACTIVE|0x%016" PRIX64, guid);
    return;
  }
  uint32_t flags = (m_typeMask & TYPE_GAMEOBJECT) ? 3 : 0;
  if (m_typeMask & TYPE_DYNAMICOBJECT)
    flags += 2;
  m_entity = CWorld::CreateEntity(0, m_model, (uint32_t)guid, (uint32_t)(guid >> 32), flags);
  // Needs m_entity assigned, as it returns without one.
  PlaceWorldEntity();
  if (m_model)
    ModelSetCallback(m_model, ModelEventCallback, m_entity, 1);
}

void CGObject_C::RemoveWorldEntity() {
  if (ClntObjMgrGetMode() != 0 || !m_entity)
    return;
  CWorld::RemoveObject(reinterpret_cast<CMapBaseObj*>(m_entity));
  // Cleared so that a second call does nothing and CreateWorldEntity can run again.
  m_entity = nullptr;
  if (m_model)
    ModelSetCallback(m_model, nullptr, nullptr, 1);
}

void CGObject_C::PlaceWorldEntity() {
  if (ClntObjMgrGetMode() != 0 || !m_entity)
    return;
  NQuillan::C3Vector position;
  CopyPosition(&position);
  float facing = GetRenderFacing(), scale = GetScale();
  // Rotation about z with the scale folded in: facing of a quarter turn at scale 2 gives rows (0,
  // 2, 0), (-2, 0, 0), (0, 0, 2), up to rounding, then the position.
  float c = cosf(facing) * scale, s = sinf(facing) * scale;
  NQuillan::C34Matrix placement(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, scale, position.x, position.y, position.z);
  // A NaN or infinity in position, facing or scale is logged and the entity keeps its previous
  // placement.
  if (!IsFiniteMatrix(placement)) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "OBJECTBADPLACEMENT|0x%016" PRIX64, GetGUID());
    return;
  }
  const NQuillan::C34Matrix& p = placement;
  NQuillan::C44Matrix mat(p.a0, p.a1, p.a2, 0.0f, p.b0, p.b1, p.b2, 0.0f, p.c0, p.c1, p.c2, 0.0f, p.d0, p.d1, p.d2, 1.0f);
  NQuillan::CAaBox    box;
  if (m_model)
    ModelGetBoundingBox(m_model, &box);
  CWorld::MoveObject(reinterpret_cast<CMapBaseObj*>(m_entity), mat, box);
}

void CGObject_C::UpdateWorldTransform() {
  NQuillan::C34Matrix mat;
  GetWorldMatrix(&mat);
  if (CGCamera* camera = CGWorldFrame::GetWorldFrame() ? CGWorldFrame::GetActiveCamera() : nullptr) {
    // The model is drawn relative to the camera: object x 1000 with camera x 990 gives 10.
    // PlaceWorldEntity, in contrast, passes absolute world coordinates.
    mat.d0 -= camera->m_position.x;
    mat.d1 -= camera->m_position.y;
    mat.d2 -= camera->m_position.z;
  }
  if (m_model)
    ModelSetWorldTransform(m_model, mat, GetScale() * m_scale, NQuillan::C3Vector(0.0f), NQuillan::C3Vector(0.0f));
}

// ---- fade and highlight ----------------------------------------------------------------------------------
void CGObject_C::SetAlphaTarget(uint8_t target, uint32_t durationMs) {
  // Asking again for the same target neither restarts nor cuts short a running fade.
  if (target == m_targetAlpha)
    return;
  m_targetAlpha = target;
  // Starts from the alpha reached so far, so a fade reversed midway does not jump.
  m_startAlpha  = m_alpha;
  if (durationMs == 0) {
    // No fade: the target holds at once.
    m_fadeStart = 0;
    m_alpha     = target > m_maxAlpha ? m_maxAlpha : target;
    return;
  }
  m_fadeDuration = durationMs;
  // Zero means no fade, so a tick count of exactly 0 is stored as 1.
  m_fadeStart    = OsGetAsyncTimeMs();
  if (!m_fadeStart)
    m_fadeStart = 1;
}

void CGObject_C::SetHighlight(uint32_t type) {
  YPARAMCHECK(type < NUM_HIGHLIGHTTYPES, "type < NUM_HIGHLIGHTTYPES");
  // The types share one colour and differ only in their bit, which lets ClearHighlight know when
  // the last one goes.
  m_highlightMask |= 1u << type;
  if (m_model)
    ModelSetMaterialColor(m_model, DayNightGetInfo()->ambient, 1);
}

void CGObject_C::ClearHighlight(uint32_t type) {
  YPARAMCHECK(type < NUM_HIGHLIGHTTYPES, "type < NUM_HIGHLIGHTTYPES");
  m_highlightMask &= ~(1u << type);
  // The colour is reset only when no type is left: mask 3 without type 0 is 2, and the highlight
  // stays.
  if (!m_highlightMask && m_model)
    ModelSetMaterialColor(m_model, NQuillan::CImVector(), 1);
}
