/*
 * Shows a unit's paper doll model in a script-controlled frame. SetUnit stores the GUID, fetches
 * the unit's model, and gives the frame its camera index and light. UpdateModel runs the placement
 * pass, which finishes the model setup, makes sure there is a camera, and places the model using
 * the camera's points. SetRotation only stores the angle, so a new rotation shows at the next
 * placement.
 */
#include "Ui/CGCharacterModelBase.h"

#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Services/Camera.h"
#include "Ui/CGScriptEvents.h"

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// Filled by RegisterScriptMethods and emptied by UnregisterScriptMethods; s_class points at it, so
// scripts find the methods only between those two calls.
FrameScript_MethodHash s_methods;
const FrameScript_Class s_class = {"PlayerModel", &s_methods, &g_frameScriptSimpleClasses[FRAMESCRIPT_MODEL]};

CGCharacterModelBase* This(lua_State* L) {
  return static_cast<CGCharacterModelBase*>(FrameScript_GetObjectThis(L, &s_class));
}

int Script_SetUnit(lua_State* L) {
  CGCharacterModelBase* frame = This(L);
  if (lua_type(L, 2) != LUA_TSTRING)
    FrameScript_Error("Usage: SetUnit(\"unit\")");
  frame->SetUnit(CGScriptEvents::GetUnitGUID(lua_tostring(L, 2)));
  return 0;
}

int Script_UpdateModel(lua_State* L) {
  This(L)->PlaceModel();
  return 0;
}

int Script_SetRotation(lua_State* L) {
  CGCharacterModelBase* frame = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetRotation(rotation (in radians))");
  frame->m_rotation = (float)lua_tonumber(L, 2);
  return 0;
}

const FrameScript_Method METHODS[] = {
  {"SetUnit", Script_SetUnit},
  {"UpdateModel", Script_UpdateModel},
  {"SetRotation", Script_SetRotation},
};

CGxLight UnitLight() {
  CGxLight light;
  light.m_flags        = CGxLight::F_Enabled;
  // Halfway between -y and -z, with a length of about 1.
  light.m_position     = C3Vector(0.0f, -0.707106f, -0.707106f);
  light.m_ambColor     = CImVector(0xFFFFFFFFu);
  light.m_ambIntensity = 0.7f;
  light.m_dirColor     = CImVector(0xFFFFFFCCu);
  light.m_dirIntensity = 0.8f;
  return light;
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------
CGCharacterModelBase::CGCharacterModelBase(CSimpleFrame* parent)
    : CSimpleModel(parent), m_unitGUID(0), m_rotation(0.0f) {}

// The model stays until the base releases it.
CGCharacterModelBase::~CGCharacterModelBase() { m_unitGUID = 0; }

CSimpleFrame* CGCharacterModelBase::Create(CSimpleFrame* parent) { return new CGCharacterModelBase(parent); }

const FrameScript_Class* CGCharacterModelBase::ScriptClass() { return &s_class; }
const FrameScript_Class* CGCharacterModelBase::GetScriptClass() { return &s_class; }

void CGCharacterModelBase::RegisterScriptMethods() {
  FrameScript_RegisterMethods(METHODS, sizeof METHODS / sizeof METHODS[0], &s_methods);
}

void CGCharacterModelBase::UnregisterScriptMethods() { FrameScript_UnregisterMethods(&s_methods); }

void CGCharacterModelBase::OnModelCreated(HMODEL) {}
bool CGCharacterModelBase::WantsPrivateModel() { return false; }

// ---- the unit --------------------------------------------------------------------------------
void CGCharacterModelBase::SetUnit(uint64_t guid) {
  // Stored before the lookup, so a GUID that is 0, not present or not a unit is still remembered,
  // while the model, camera and light stay as they were.
  m_unitGUID          = guid;
  CGObject_C* object  = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  if (!object || !object->IsA(TYPE_UNIT))
    return;
  HMODEL model = static_cast<CGUnit_C*>(object)->GetPaperDollModel(WantsPrivateModel());
  // The hook sees the model before the frame does. A null model reaches both calls, since only the
  // close below is guarded.
  OnModelCreated(model);
  SetModel(model);
  if (model)
    HandleClose(model);
  // The index comes before the fallback, because TryDefaultCamera tests the camera index flag and
  // gives up when it is set.
  SetCameraIndex(CHARMODEL_CAMERA_INDEX);
  TryDefaultCamera();
  SetLight(UnitLight());
}

void CGCharacterModelBase::TryDefaultCamera() {
  // SetUnit and every placement pass call this, so it must do nothing once a camera or a camera
  // index is in place.
  if ((m_modelFlags & MODELFRAME_CAMERA_INDEX) || m_camera || !m_model)
    return;
  C3Vector center(0.0f);
  float    radius = 0.0f;
  ModelGetBoundingSphere(m_model, &center, &radius);
  HCAMERA  camera   = CameraCreate();
  float    fov      = CHARMODEL_DEFAULT_FOV;
  float    nearClip = CHARMODEL_DEFAULT_NEAR;
  // The eye stays at this fixed point whatever the model; only the target moves, to the centre of
  // the bounding sphere.
  C3Vector position(5.5555558f, 0.0f, 2.4166667f);
  camera->m_fov.Set(&fov);
  camera->m_target.Set(&center);
  camera->m_position.Set(&position);
  camera->m_nearClip.Set(&nearClip);
  SetCamera(camera);
  HandleClose(camera);
}

// ---- placement -------------------------------------------------------------------------------
// Neither the position nor the scale follows the frame's scale, and the rotation replaces the
// facing.
void CGCharacterModelBase::PlaceModel() {
  if (!m_model)
    return;
  // Setup waits for the model to load; while the flag is clear, each pass tries again.
  if (!(m_modelFlags & MODELFRAME_SETUP) && ModelIsLoaded(m_model, 1))
    SetupModel();
  TryDefaultCamera();
  C3Vector position, target;
  CameraPoints(&position, &target);
  // A script handler takes the place of ModelAnimate here. Without one, a false result from
  // ModelAnimate ends the pass before placement.
  if (m_onUpdateModel > 0)
    FrameScript_Execute(m_onUpdateModel, this);
  else if (!ModelAnimate(m_model))
    return;
  if (!m_model)   // the handler may have cleared it
    return;
  // The last argument is a direction, not a point: from (5.56, 0, 2.42) to a target at (0, 0, 1)
  // it is (-5.56, 0, -1.42).
  ModelSetWorldPosition(m_model, m_position, m_rotation, C3Vector(0.0f, 0.0f, 1.0f), m_modelScale, position,
                        target - position);
}
