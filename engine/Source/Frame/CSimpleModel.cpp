/*
 * Shows one animated model inside a frame's rectangle and exposes its settings to Lua. The setters
 * store values or pass them to the model handle; the drawing happens when the ARTWORK batch calls
 * Draw, which sets projection, viewport, lights and fog, has PlaceModel animate and position the
 * model, and renders it. A model may finish loading late, so SetupModel, which reads the bounds
 * and a requested camera, runs from whichever of SetModel, GetWidth, GetHeight, PlaceModel or Draw
 * first finds it loaded. A script handler can clear the model in mid-draw, so m_model is tested
 * again afterwards.
 */
#include "Frame/CSimpleModel.h"

#include "Frame/CRenderBatch.h"
#include "Frame/CSimpleFrameScript.h"
#include "Frame/FrameInt.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "Model/Model.h"
#include "gx/GxApi.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <algorithm>
#include <cmath>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

constexpr uint32_t CHUNK_BYTES = 1024;
constexpr const char* SETLIGHT_USAGE =
    "Usage: SetLight(enabled[, omni, dirX, dirY, dirZ, ambIntensity[, ambR, ambG, ambB], dirIntensity[, dirR, dirG, "
    "dirB]])";

CSimpleModel* This(lua_State* L) { return static_cast<CSimpleModel*>(CSimpleFrameScript_This(L, FRAMESCRIPT_MODEL)); }

// Truncates toward zero, so 2.7 gives 2. A value that is not a number reads as 0, so callers that
// must tell the two apart test lua_isnumber as well.
int32_t Int(lua_State* L, int index) { return (int32_t)lua_tonumber(L, index); }

float Number(lua_State* L, int index, const char* usage) {
  if (!lua_isnumber(L, index))
    FrameScript_Error("%s", usage);
  return (float)lua_tonumber(L, index);
}

int Script_SetModel(lua_State* L) {
  CSimpleModel* model = This(L);
  if (lua_type(L, 2) != LUA_TSTRING)
    FrameScript_Error("Usage: SetModel(\"file\")");
  const char* file = lua_tostring(L, 2);
  // The old model is released even when the load fails, so a bad file or an empty string leaves
  // the frame without a model as well as raising the error.
  model->SetModel(file, nullptr, nullptr);
  if (!model->m_model)
    FrameScript_Error("Invalid model file: %s", file);
  return 0;
}

int Script_ClearModel(lua_State* L) {
  This(L)->SetModel((HMODEL) nullptr);
  return 0;
}

int Script_SetPosition(lua_State* L) {
  // Nothing is checked here: lua_tonumber reads a missing argument as 0, so SetPosition(1) gives
  // (1, 0, 0).
  This(L)->m_position = C3Vector((float)lua_tonumber(L, 2), (float)lua_tonumber(L, 3), (float)lua_tonumber(L, 4));
  return 0;
}

int Script_SetFacing(lua_State* L) {
  CSimpleModel* model = This(L);
  model->m_facing     = Number(L, 2, "Usage: SetFacing(facing)");
  return 0;
}

int Script_SetScale(lua_State* L) {
  CSimpleModel* model = This(L);
  model->m_modelScale = Number(L, 2, "Usage: SetScale(scale)");
  return 0;
}

int Script_SetSequence(lua_State* L) {
  CSimpleModel* model = This(L);
  // Called for its type check only; the value is read again as an integer.
  Number(L, 2, "Usage: SetSequence(sequence)");
  model->SetSequence(Int(L, 2));
  return 0;
}

int Script_SetSequenceTime(lua_State* L) {
  CSimpleModel* model = This(L);
  if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3))
    FrameScript_Error("Usage: SetSequenceTime(sequence, time)");
  model->SetSequenceTime(Int(L, 2), Int(L, 3));
  return 0;
}

// 0..255, not 0..1 as for other frames.
int Script_SetAlpha(lua_State* L) {
  CSimpleModel* model = This(L);
  const double  alpha = Number(L, 2, "Usage: SetAlpha(alpha)");
  // The clamp must come before the cast, because converting an out-of-range double to uint8_t is
  // undefined, and NaN is replaced first because clamp would let it through. So 127.9 gives 127,
  // 300 gives 255 and -5 gives 0.
  model->SetFrameAlpha((uint8_t)std::clamp(alpha != alpha ? 0.0 : std::trunc(alpha), 0.0, 255.0));
  return 0;
}

int Script_SetCamera(lua_State* L) {
  CSimpleModel* model = This(L);
  Number(L, 2, "Usage: SetCamera(index)");
  model->SetCameraIndex(Int(L, 2));
  return 0;
}

// The colour at first .. first + 2 when all three are numbers; alpha 255.
bool ReadLightColor(lua_State* L, int first, CImVector* color) {
  // All three are tested before anything is written, so an incomplete colour leaves the caller's
  // default in place.
  if (!lua_isnumber(L, first) || !lua_isnumber(L, first + 1) || !lua_isnumber(L, first + 2))
    return false;
  *color = CImVector(255, FrameScriptColorByte(lua_tonumber(L, first)), FrameScriptColorByte(lua_tonumber(L, first + 1)),
                     FrameScriptColorByte(lua_tonumber(L, first + 2)));
  return true;
}

// The optional ambient colour shifts the arguments after it. In SetLight(1, 0, 0, 0, -1, 0, 0.8)
// the ambient intensity in slot 7 is 0, so slot 8 is the directional intensity, 0.8. With an
// ambient intensity of 0.5 and its colour in slots 8 to 10, the directional intensity is read from
// slot 11.
int Script_SetLight(lua_State* L) {
  CSimpleModel* model = This(L);
  CGxLight      light;
  // Int gives 0 for a non-number too, so the inner test separates a missing argument, which is an
  // error, from a plain 0, which stores a default-constructed light.
  if (Int(L, 2) == 0 || !lua_isnumber(L, 2)) {
    if (!lua_isnumber(L, 2))
      FrameScript_Error("%s", SETLIGHT_USAGE);
    model->SetLight(light);
    return 0;
  }
  for (int i = 3; i <= 7; ++i)
    if (!lua_isnumber(L, i))
      FrameScript_Error("%s", SETLIGHT_USAGE);
  light.m_flags = CGxLight::F_Enabled | (Int(L, 3) != 0 ? CGxLight::F_Positional : 0);
  light.m_position     = C3Vector((float)lua_tonumber(L, 4), (float)lua_tonumber(L, 5), (float)lua_tonumber(L, 6));
  light.m_ambIntensity = (float)lua_tonumber(L, 7);
  int next = 8;
  if (std::fabs(light.m_ambIntensity) >= LAYOUT_EPSILON && ReadLightColor(L, 8, &light.m_ambColor))
    next = 11;
  light.m_dirIntensity = Number(L, next, SETLIGHT_USAGE);
  if (std::fabs(light.m_dirIntensity) >= LAYOUT_EPSILON)
    ReadLightColor(L, next + 1, &light.m_dirColor);
  model->SetLight(light);
  return 0;
}

int Script_GetPosition(lua_State* L) {
  CSimpleModel* model = This(L);
  lua_pushnumber(L, model->m_position.x);
  lua_pushnumber(L, model->m_position.y);
  lua_pushnumber(L, model->m_position.z);
  return 3;
}

int Script_GetFacing(lua_State* L) {
  lua_pushnumber(L, This(L)->m_facing);
  return 1;
}

int Script_GetScale(lua_State* L) {
  lua_pushnumber(L, This(L)->m_modelScale);
  return 1;
}

int Script_AdvanceTime(lua_State* L) {
  This(L)->AdvanceTime();
  return 0;
}

int Script_ReplaceIconTexture(lua_State* L) {
  CSimpleModel* model = This(L);
  if (lua_type(L, 2) != LUA_TSTRING)
    FrameScript_Error("Usage: ReplaceIconTexture(\"texture\")");
  model->ReplaceTexture(MODELFRAME_ICON_TEXTURE, lua_tostring(L, 2));
  return 0;
}

int Script_SetFogColor(lua_State* L) {
  CSimpleModel* model = This(L);
  // Setting the colour also turns fog on; SetFogNear and SetFogFar only store distances.
  model->m_fogColor   = FrameScriptReadColor(L, 2);
  model->SetFog(true);
  return 0;
}

int Script_SetFogNear(lua_State* L) {
  CSimpleModel* model = This(L);
  model->m_fogNear    = Number(L, 2, "Usage: SetFogNear(value)");
  return 0;
}

int Script_SetFogFar(lua_State* L) {
  CSimpleModel* model = This(L);
  model->m_fogFar     = Number(L, 2, "Usage: SetFogFar(value)");
  return 0;
}

int Script_ClearFog(lua_State* L) {
  This(L)->SetFog(false);
  return 0;
}

const FrameScript_Method MODEL_METHODS[] = {
  {"SetModel", Script_SetModel},
  {"ClearModel", Script_ClearModel},
  {"SetPosition", Script_SetPosition},
  {"SetFacing", Script_SetFacing},
  {"SetScale", Script_SetScale},
  {"SetSequence", Script_SetSequence},
  {"SetSequenceTime", Script_SetSequenceTime},
  {"SetAlpha", Script_SetAlpha},
  {"SetCamera", Script_SetCamera},
  {"SetLight", Script_SetLight},
  {"GetPosition", Script_GetPosition},
  {"GetFacing", Script_GetFacing},
  {"GetScale", Script_GetScale},
  {"AdvanceTime", Script_AdvanceTime},
  {"ReplaceIconTexture", Script_ReplaceIconTexture},
  {"SetFogColor", Script_SetFogColor},
  {"SetFogNear", Script_SetFogNear},
  {"SetFogFar", Script_SetFogFar},
  {"ClearFog", Script_ClearFog},
};
// A row added to or removed from the table must change this count too, or the build stops.
static_assert(sizeof MODEL_METHODS / sizeof MODEL_METHODS[0] == 19);

// F_Enabled is not set, so SetLights uses the model's own lights until SetLight stores an enabled
// one.
CGxLight DefaultFrameLight() {
  CGxLight light;
  light.m_flags        = CGxLight::F_Positional;
  light.m_ambColor     = CImVector(0xFFFFFFFFu);
  light.m_dirColor     = CImVector(0xFFFFFFFFu);
  light.m_ambIntensity = 1.0f;
  light.m_dirIntensity = 1.0f;
  return light;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// ---- life ----------------------------------------------------------------------------------------
CSimpleModel::CSimpleModel(CSimpleFrame* parent)
    : CSimpleFrame(parent), m_model(nullptr), m_camera(nullptr), m_cameraIndex(0), m_light(DefaultFrameLight()),
      m_position(0.0f, 0.0f, 0.0f), m_facing(0.0f), m_modelScale(1.0f), m_modelFlags(0),
      m_fogColor(255, 255, 255, 255), m_fogNear(0.0f), m_fogFar(1.0f), m_bounds{C3Vector(0.0f), C3Vector(0.0f)},
      m_onUpdateModel(0), m_onAnimFinished(0) {}

// The model goes first: SetModel detaches AnimDone, which was registered with this frame as its
// parameter, so an animation ending later cannot call into a destroyed frame.
CSimpleModel::~CSimpleModel() {
  SetModel((HMODEL) nullptr);
  ReplaceCamera(nullptr);
  for (int* handler : {&m_onUpdateModel, &m_onAnimFinished}) {
    FrameScript_ReleaseFunction(*handler);
    *handler = 0;
  }
}

const FrameScript_Class* CSimpleModel::GetScriptClass() { return FrameScript_GetSimpleClass(FRAMESCRIPT_MODEL); }

void CSimpleModel::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_MODEL, MODEL_METHODS, sizeof MODEL_METHODS / sizeof MODEL_METHODS[0]);
}

// ---- the model -----------------------------------------------------------------------------------
int CSimpleModel::AnimDone(void* param) {
  auto* self = static_cast<CSimpleModel*>(param);
  if (self->m_onAnimFinished > 0)
    FrameScript_Execute(self->m_onAnimFinished, self);
  return 1;   // the animation goes on as it would without the handler
}

// The frame takes its own duplicate, so the caller still owns the reference it passed in and has
// to close it.
void CSimpleModel::SetModel(HMODEL model) {
  if (m_model) {
    // The old model may live on elsewhere: it no longer reports to this frame.
    ModelSetAnimDoneCallback(m_model, nullptr, nullptr);
    HandleClose(m_model);
  }
  m_model = model ? static_cast<HMODEL>(HandleDuplicate(model)) : nullptr;
  if (!m_model)
    return;
  ModelSetCallback(m_model, nullptr, nullptr, 1);
  // SetFrameAlpha reaches only the model held at the time, so a new model has to be given the
  // current alpha here.
  ModelSetAlpha(m_model, m_alpha, 1);
  ModelSetAnimDoneCallback(m_model, AnimDone, this);
  // A model that is already loaded is set up at once. Otherwise the flag left by an earlier model
  // is cleared, so that IsReadyForSetup can report this one when its load is done.
  if (ModelIsLoaded(m_model, 1))
    SetupModel();
  else
    m_modelFlags &= ~MODELFRAME_SETUP;
}

void CSimpleModel::SetModel(const char* file, const MODELCREATEPARAMS* params, CStatus* status) {
  HMODEL model = file && *file ? ModelCreate(file, params, status) : nullptr;
  SetModel(model);
  // The frame holds its own duplicate by now, so the reference from ModelCreate would leak if it
  // were not closed.
  if (model)
    HandleClose(model);
}

bool CSimpleModel::IsReadyForSetup() {
  return m_model && !(m_modelFlags & MODELFRAME_SETUP) && ModelIsLoaded(m_model, 1);
}

void CSimpleModel::SetupModel() {
  if (!m_model)
    return;
  // One set-up uses the index up, since TakeModelCamera clears the flag. A later model therefore
  // keeps the camera already held unless SetCameraIndex is called again.
  if (m_modelFlags & MODELFRAME_CAMERA_INDEX)
    TakeModelCamera((uint32_t)m_cameraIndex);
  NQuillan::CAaBox box;
  ModelGetBoundingBox(m_model, &box);
  m_bounds[0] = box.min;
  m_bounds[1] = box.max;
  // Bounds and flag are written before Resize, so a GetWidth or GetHeight call made during it
  // reads the new bounds instead of starting the set-up again.
  m_modelFlags |= MODELFRAME_SETUP;
  Resize(true);
}

// No camera is held while MODELFRAME_CAMERA_INDEX is set, so a close is due only when the flag is
// clear. Clearing the flag at the end means that a camera set here cancels a waiting index.
void CSimpleModel::ReplaceCamera(HCAMERA camera) {
  if (!(m_modelFlags & MODELFRAME_CAMERA_INDEX) && m_camera)
    HandleClose(m_camera);
  m_camera = camera ? static_cast<HCAMERA>(HandleDuplicate(camera)) : nullptr;
  m_modelFlags &= ~MODELFRAME_CAMERA_INDEX;
}

void CSimpleModel::SetCamera(HCAMERA camera) { ReplaceCamera(camera); }

// The model hands out a new reference, which the frame's own duplicate replaces.
void CSimpleModel::TakeModelCamera(uint32_t index) {
  HCAMERA camera = ModelGetCamera(m_model, index);
  ReplaceCamera(camera);
  if (camera)
    HandleClose(camera);
}

void CSimpleModel::SetCameraIndex(int32_t index) {
  if (m_model && (m_modelFlags & MODELFRAME_SETUP)) {
    TakeModelCamera((uint32_t)index);
    return;
  }
  // Without a set-up model (or any model) the index waits for the next set-up.
  ReplaceCamera(nullptr);
  m_cameraIndex = index;
  // This has to follow ReplaceCamera, which clears the flag.
  m_modelFlags |= MODELFRAME_CAMERA_INDEX;
}

void CSimpleModel::SetLight(const CGxLight& light) { m_light = light; }

void CSimpleModel::SetSequence(int32_t sequence) {
  if (m_model)
    ModelSetAnimation(m_model, (uint32_t)sequence, 8);
}

int CSimpleModel::SetSequenceTime(int32_t sequence, int32_t time) {
  return m_model ? ModelSetBoneAnimationTime(m_model, (uint32_t)sequence, (uint32_t)time, 0) : 1;
}

// Returns 1 without a model. When an OnUpdateModel handler is set, PlaceModel does not call
// ModelAnimate itself, so the handler has to advance the model through the script method of this
// name.
int CSimpleModel::AdvanceTime() { return m_model ? ModelAnimate(m_model) : 1; }

void CSimpleModel::ReplaceTexture(uint32_t replaceableId, const char* file) {
  if (!m_model)
    return;
  CStatus  status;
  HTEXTURE texture = TextureCreate(file, &status, CGxTexFlags(GxTex_LinearMipNearest, 0, 0, 0, 0, 0, 1), 0);
  // Load problems go to the system messages and not to the caller; the texture is passed on to the
  // model even when it is null.
  SysMessageAddStatus(&status, SYSMSG_UI);
  ModelReplaceTexture(m_model, replaceableId, texture, 0);
  if (texture)
    HandleClose(texture);
}

void CSimpleModel::SetFrameAlpha(uint8_t alpha) {
  CSimpleFrame::SetFrameAlpha(alpha);
  if (m_model)
    ModelSetAlpha(m_model, alpha, 1);
}

// A non-zero m_width wins; 0 means that the width comes from the model's bounding box, so asking
// for it can trigger the set-up. A box from x = -0.1 to 0.3 gives 0.4, and before any set-up the
// result is 0.
float CSimpleModel::GetWidth() {
  if (m_width != 0.0f)
    return m_width;
  if (IsReadyForSetup())
    SetupModel();
  return m_bounds[1].x - m_bounds[0].x;
}

float CSimpleModel::GetHeight() {
  if (m_height != 0.0f)
    return m_height;
  if (IsReadyForSetup())
    SetupModel();
  return m_bounds[1].y - m_bounds[0].y;
}

// ---- placement and drawing -----------------------------------------------------------------------
void CSimpleModel::CameraPoints(C3Vector* position, C3Vector* target) const {
  *position = *target = C3Vector(0.0f, 0.0f, 0.0f);
  if (m_camera && !(m_modelFlags & MODELFRAME_CAMERA_INDEX)) {
    *position = m_camera->m_position.m_value;
    *target   = m_camera->m_target.m_value;
  }
}

// Completes a late set-up, advances the animation and then hands the model its world placement.
// The camera points are taken before the handler runs, so a camera changed by the handler does not
// affect this placement.
void CSimpleModel::PlaceModel() {
  if (!m_model)
    return;
  if (!(m_modelFlags & MODELFRAME_SETUP) && ModelIsLoaded(m_model, 0))
    SetupModel();
  C3Vector position, target;
  CameraPoints(&position, &target);
  // The handler runs in place of the automatic ModelAnimate. Without a handler, a 0 from
  // ModelAnimate ends the call and no new placement is set.
  if (m_onUpdateModel > 0)
    FrameScript_Execute(m_onUpdateModel, this);
  else if (!ModelAnimate(m_model))
    return;
  if (!m_model)   // the handler may have cleared it
    return;
  // Position, facing and scale are read after the handler, so its changes count in this draw. The
  // frame's scale applies to both offset and size: with m_scale 0.5, position (2, 0, 0) and
  // m_modelScale 2 become (1, 0, 0) and 1.
  const float s = m_scale;
  ModelSetWorldPosition(m_model, m_position * s, m_facing, C3Vector(0.0f, 0.0f, 1.0f), m_modelScale * s, position,
                        target - position);
}

void CSimpleModel::RenderDrawLayer(CRenderBatch* batch, uint32_t layer) {
  CSimpleFrame::RenderDrawLayer(batch, layer);
  // Testing for one layer makes the frame add its model once, not once per layer. The batch is
  // given a bare frame pointer, and Draw tests m_model again because the model may have been
  // cleared since.
  if (m_model && layer == DRAWLAYER_ARTWORK)
    batch->AddCallback(RenderModel, this);
}

void CSimpleModel::RenderModel(void* param) { static_cast<CSimpleModel*>(param)->Draw(); }

// Fills every device light slot: either the enabled frame light alone or the model's own lights,
// then switched-off lights for the rest.
void CSimpleModel::SetLights(const C3Vector& cameraPosition) {
  CGxLight off;
  uint32_t used = 0;
  if (m_light.m_flags & CGxLight::F_Enabled) {
    GxLightSet(used++, &m_light, C3Vector(0.0f));
  } else {
    const bool     camera = m_camera && !(m_modelFlags & MODELFRAME_CAMERA_INDEX);
    const uint32_t count  = ModelGetNumLights(m_model);
    // At most the device's lights; a missing record is skipped.
    for (uint32_t i = 0; i < count && used < Gx_MaxLights; ++i) {
      CGxLight light;
      if (!ModelGetLight(m_model, i, &light))
        continue;
      // With a camera, positional lights are moved relative to it: a light at (5, 0, 0) and a
      // camera at (2, 0, 0) give (3, 0, 0).
      if (camera && (light.m_flags & CGxLight::F_Positional))
        light.m_position = light.m_position - cameraPosition;
      // Slots are filled without gaps: if record 1 of 3 is missing, records 0 and 2 go to slots 0
      // and 1.
      GxLightSet(used++, &light, C3Vector(0.0f));
    }
  }
  // Lights set by earlier drawing would otherwise still act on this model.
  while (used < Gx_MaxLights)
    GxLightSet(used++, &off, C3Vector(0.0f));
}

void CSimpleModel::Draw() {
  if (!m_model)
    return;
  CRect rect;
  // A frame sized by its model may have no rectangle before the set-up, so the set-up is tried and
  // the rectangle asked for once more. No device state has changed yet, so returning here needs no
  // restore.
  if (!GetRect(&rect)) {
    if (IsReadyForSetup())
      SetupModel();
    if (!m_model || !GetRect(&rect))
      return;
  }
  C44Matrix projection, view;
  float     saved[6];
  // The projection and viewport calls below replace these, so they are saved here and put back at
  // the end, even when the visible rectangle is empty.
  GxXformProjection(projection);
  GxXformView(view);
  GxXformViewport(&saved[0], &saved[1], &saved[2], &saved[3], &saved[4], &saved[5]);
  C3Vector position, target;
  CameraPoints(&position, &target);
  if (m_camera && !(m_modelFlags & MODELFRAME_CAMERA_INDEX))
    CameraSetupWorldProjection(m_camera, rect);
  else
    CameraSetupScreenProjection(rect, C2Vector(rect.l, rect.t));
  // Maps the rectangle from a space 0.8 wide and 0.6 high to viewport fractions, cut off at the
  // screen edges: l = 0.2 and r = 0.6 give 0.25 and 0.75, and l = -0.1 gives 0. A frame wholly off
  // screen ends up with equal edges and is skipped.
  const float left = Clamp01(rect.l / 0.8f), right = Clamp01(rect.r / 0.8f);
  const float bottom = Clamp01(rect.t / 0.6f), top = Clamp01(rect.b / 0.6f);
  if (left < right && bottom < top) {
    GxXformSetViewport(left, right, bottom, top, 0.0f, 1.0f);
    GxSceneClear(2);
    SetLights(position);
    // The master switch is saved and restored separately from the render states between GxRsPush
    // and GxRsPop.
    const uint32_t fogMaster = GxMasterEnable(GxMasterEnable_Fog);
    GxRsPush();
    // The fog settings are applied before PlaceModel runs the handler, so fog distances changed
    // there show from the next draw.
    if (m_modelFlags & MODELFRAME_FOG) {
      GxMasterEnableSet(GxMasterEnable_Fog, 1);
      GxRsSet(GxRs_Fog, (int32_t)1);
      GxRsSet(GxRs_FogMode, (int32_t)0);
      GxRsSet(GxRs_FogStart, m_fogNear);
      GxRsSet(GxRs_FogEnd, m_fogFar);
      GxRsSet(GxRs_FogColor, m_fogColor);
    } else {
      GxMasterEnableSet(GxMasterEnable_Fog, 0);
    }
    PlaceModel();
    if (m_model) {
      C3Vector direction = target - position;
      const float length = direction.Mag();
      // Without a camera both points are 0, so the length is 0 and the division must be skipped;
      // the direction then stays zero. An offset of (0, 3, 4) has length 5 and becomes (0, 0.6,
      // 0.8).
      if (length >= LAYOUT_EPSILON)
        direction = direction * (1.0f / length);
      ModelSceneBegin(position, direction);
      ModelAddToScene(m_model, 0);
      ModelSceneRender(0);
    }
    GxRsPop();
    GxMasterEnableSet(GxMasterEnable_Fog, fogMaster);
  }
  GxXformSetProjection(projection);
  GxXformSetView(view);
  GxXformSetViewport(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
}

// ---- XML -----------------------------------------------------------------------------------------
void CSimpleModel::SetOnUpdateModel(const char* source) {
  char chunk[CHUNK_BYTES];
  // A frame named Bar gives the chunk name "Bar:OnUpdateModel"; an unnamed one gives
  // ":OnUpdateModel".
  YStrPrintf(chunk, sizeof chunk, "%s:OnUpdateModel", m_name ? m_name : "");
  // A negative result resets the slot to 0, which PlaceModel's test treats as no handler.
  if (FrameScript_SetHandler(&m_onUpdateModel, source, chunk) < 0)
    m_onUpdateModel = 0;
}

void CSimpleModel::SetOnAnimFinished(const char* source) {
  char chunk[CHUNK_BYTES];
  YStrPrintf(chunk, sizeof chunk, "%s:OnAnimFinished", m_name ? m_name : "");
  if (FrameScript_SetHandler(&m_onAnimFinished, source, chunk) < 0)
    m_onAnimFinished = 0;
}

void CSimpleModel::LoadScripts(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadScripts(node, status);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (!YStrCmpI(child->GetName(), "OnUpdateModel", YSTR_NOBOUND))
      SetOnUpdateModel(child->GetText());
    else if (!YStrCmpI(child->GetName(), "OnAnimFinished", YSTR_NOBOUND))
      SetOnAnimFinished(child->GetText());
  }
}

bool CSimpleModel::LoadXML(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadXML(node, status);
  if (const char* file = node->GetAttributeByName("file"); file && *file) {
    SetModel(file, nullptr, status);
    if (!m_model)
      status->Append(1, "Bad model file: %s", file);
  }
  if (const char* scale = node->GetAttributeByName("scale")) {
    // A scale of zero or less is reported in status, and the scale already in force stays.
    const float value = YStrToFloat(scale);
    if (value > 0.0f)
      m_modelScale = value;
    else
      status->Append(1, "Invalid model scale: %s", scale);
  }
  // Negative distances are raised to 0, so "-3" is stored as 0.
  if (const char* fogNear = node->GetAttributeByName("fogNear"))
    m_fogNear = std::max(YStrToFloat(fogNear), 0.0f);
  if (const char* fogFar = node->GetAttributeByName("fogFar"))
    m_fogFar = std::max(YStrToFloat(fogFar), 0.0f);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    if (!YStrCmpI(child->GetName(), "FogColor", YSTR_NOBOUND)) {
      LoadXML_Color(child, &m_fogColor, status);
      SetFog(true);
    }
  SetFrameAlpha(m_alpha);
  return true;
}
