// GxApi: device life, window queries, lights, render states, shaders, scene, transforms and
// counters of the flat interface, and the scratch buffers.
#include "gx/GxApi.h"

#include "Base/Activity.h"
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"
#include "gx/GxDisplay.h"
#include "gx/GxInt.h"
#include "YErr.h"

#include <cstring>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Vector;
using NQuillan::CImVector;
using NQuillan::CiRect;
using NQuillan::CRect;

// Routes the engine's graphics calls to the single device held in this pointer. GxDevCreate or
// GxDevCreateOnWindow fills it and GxDevDestroy clears it; nearly all other calls go through it
// without a null test, so a device must exist first. The display and adapter queries and the
// scratch buffers do not use it. Parameter checks end the process, while a failed assertion can
// return, after which a function either gives up or carries on with the value. Some calls hand
// over to a device method; others work directly on the device's matrix stacks or a shader's
// parameter list.
CGxDevice* g_theGxDevicePtr;

// The device GxDevCreate makes for api 0 (CGxDeviceOpenGL).
CGxDevice* GxDevNewOpenGl();

// A scope guard: a local of this type pushes the activity and its destructor pops it, so the two
// stay paired on every way out of the function.
CGxActivity::CGxActivity() { ActivityPush(GX_ACTIVITY); }
CGxActivity::~CGxActivity() { ActivityPop(GX_ACTIVITY); }

namespace {

// The format list grows by 64 entries once it holds 256.
class CGxFormatList : public TYGrowableArray<CGxFormat> {
public:
  void Reset() {
    this->SetCount(0);
    this->Reserve(GX_FORMATLIST_RESERVE, 0);
    m_step = GX_FORMATLIST_CHUNK;
  }
};

// Built on the first call and kept for the rest of the run; both back ends fill this same list.
CGxFormatList& FormatList() {
  static CGxFormatList s_list;
  return s_list;
}

// One buffer for each kind of data, so a vertex, an index and a texel block can be in use
// together, but not two of the same kind.
CGxScratchBuffer s_scratchVertex;
CGxScratchBuffer s_scratchIndex;
CGxScratchBuffer s_scratchTexel;

// Transform numbers: a number beyond the stacks stops the call; 5 and 6 only report.
bool CheckXform(uint32_t xf) {
  if (!YASSERTTEXT(xf < GxXforms_Last, "xf < GxXforms_Last"))
    return false;
  YASSERTTEXT(xf <= GxXform_World, "xf <= GxXform_World");
  return true;
}

// The condition is a constant 0, so each call reports. It can return, and the setters then still
// forward the value. Being cold and never inlined, it keeps the report out of the checks' normal
// path.
__attribute__((noinline, cold)) void RsTypeMismatch() {
  YASSERTTEXT(0, "!(\"GxRsSet(): inappropriate render state set\")");
}

}  // namespace

// ---- device and window -----------------------------------------------------------------------
TYGrowableArray<CGxFormat>* GxDevFormats(uint32_t api) {
  YASSERTTEXT(api < GxApis_Last, "api < GxApis_Last");
  CGxFormatList& list = FormatList();
  // Empties the list that an earlier call returned. A caller that wants the formats of both APIs
  // must copy the first result before asking for the second.
  list.Reset();
  if (api == GxApi_OpenGl)
    GxOglFormatList(list);
  else if (api == GxApi_D3d9)
    GxD3dFormatList(list);
  // An api that matched neither branch has added nothing, so it ends in null as well. The list
  // stays owned by this file; the caller must not delete it.
  return list.Count() ? &list : nullptr;
}

namespace {

// Only constructs the object. The device is not usable until one of the DeviceCreate overloads has
// succeeded on it, which is left to the two callers.
CGxDevice* CreateDevice(uint32_t api) {
  YASSERTTEXT(api < GxApis_Last, "api < GxApis_Last");
  switch (api) {
    case GxApi_OpenGl: return GxDevNewOpenGl();
    case GxApi_D3d9:   return new CGxDeviceD3d;
    // Reached by a number without a case of its own. The null makes both creators give up before
    // they call DeviceCreate.
    default:           YASSERTTEXT(0, "0"); return nullptr;
  }
}

}  // namespace

CGxDevice* GxDevCreate(uint32_t api, OSWINDOWPROC windowProc, const CGxFormat* format) {
  if (g_theGxDevicePtr)
    return nullptr;   // one device at a time
  // Set before DeviceCreate runs, so code reached from there that goes through the global already
  // finds the new device.
  g_theGxDevicePtr = CreateDevice(api);
  if (!YASSERTTEXT(g_theGxDevicePtr, "g_theGxDevicePtr"))
    return nullptr;
  if (g_theGxDevicePtr->DeviceCreate(windowProc, format))
    return g_theGxDevicePtr;
  // The pointer must be cleared along with the object: left set, it would dangle, and the test at
  // the top would refuse every later attempt.
  delete g_theGxDevicePtr;
  g_theGxDevicePtr = nullptr;
  return nullptr;
}

// Follows the same steps as GxDevCreate and differs only in the DeviceCreate overload, which gets
// a window in place of a window procedure. A change to the failure handling belongs in both.
CGxDevice* GxDevCreateOnWindow(uint32_t api, OsWindow* window, const CGxFormat* format) {
  if (g_theGxDevicePtr)
    return nullptr;
  g_theGxDevicePtr = CreateDevice(api);
  if (!YASSERTTEXT(g_theGxDevicePtr, "g_theGxDevicePtr"))
    return nullptr;
  if (g_theGxDevicePtr->DeviceCreate(window, format))
    return g_theGxDevicePtr;
  delete g_theGxDevicePtr;
  g_theGxDevicePtr = nullptr;
  return nullptr;
}

void GxDevDestroy(CGxDevice* devicePtr) {
  if (!devicePtr)
    return;
  // Also catches a second destroy through a kept pointer: the global is null by then, the two
  // differ, and the process ends before the object is touched again.
  YPARAMCHECK(devicePtr == g_theGxDevicePtr, "devicePtr == g_theGxDevicePtr");
  // The global still points at the device during DeviceDestroy and the delete, so teardown code
  // that goes through it finds the object. Clearing it last lets a new device be created.
  devicePtr->DeviceDestroy();
  delete devicePtr;
  g_theGxDevicePtr = nullptr;
}

int GxDevSetFormat(const CGxFormat* format)             { return g_theGxDevicePtr->DeviceSetFormat(format); }
// Points into the device, so the result dies with it in GxDevDestroy.
const CGxFormat* GxDevFormat()                          { return &g_theGxDevicePtr->m_format; }
uint32_t GxDevApi()                                     { return g_theGxDevicePtr->m_api; }
// May be called before a device exists, unlike the calls around it; the answer is then null.
OsWindow* GxDevWindowHandle()                           { return g_theGxDevicePtr ? g_theGxDevicePtr->DeviceWindowHandle() : nullptr; }
int GxDevWindowRect(CRect* rect)                        { return g_theGxDevicePtr->DeviceWindowRect(rect); }
int GxDevWindowScreenRect(CRect* rect)                  { return g_theGxDevicePtr->DeviceWindowScreenRect(rect); }
void GxDevSetTexLodShift(uint32_t shift)                { g_theGxDevicePtr->DeviceSetTexLodShift(shift); }
uint32_t GxDevTexLodShift()                             { return g_theGxDevicePtr->m_texLodShift; }
void GxDevSetTex32Bit(uint32_t flag)                    { g_theGxDevicePtr->DeviceSetTex32Bit(flag); }
uint32_t GxDevTex32Bit()                                { return g_theGxDevicePtr->m_tex32Bit; }
void GxDevSetGammaValue(float gamma)                    { g_theGxDevicePtr->DeviceSetGamma(gamma); }
void GxDevSetGammaRamp(const CGxGammaRamp ramp)         { g_theGxDevicePtr->DeviceSetGammaRamp(ramp); }
// The size has to come from the type. An array parameter is really a pointer, so sizeof(ramp)
// would copy only the bytes of a pointer.
void GxDevGetGammaRamp(CGxGammaRamp ramp)               { memcpy(ramp, g_theGxDevicePtr->m_gammaRamp, sizeof(CGxGammaRamp)); }
void GxDevGetDesktopGammaRamp(CGxGammaRamp ramp)        { memcpy(ramp, g_theGxDevicePtr->m_desktopGammaRamp, sizeof(CGxGammaRamp)); }
void GxDevRequestCapture()                              { g_theGxDevicePtr->DeviceRequestCapture(); }
void GxDevReleaseCapture()                              { g_theGxDevicePtr->ReleaseCapture(); }
const CGxCaps& GxCaps()                                 { return g_theGxDevicePtr->m_caps; }

int GxDevWindowEvent(uint32_t event, const CRect* rect, uintptr_t word) {
  return g_theGxDevicePtr->DeviceWindowEvent(event, rect, word);
}

int GxDevWindowVisible() {
  return g_theGxDevicePtr ? g_theGxDevicePtr->DeviceWindowVisible() : 0;
}

int GxDevOverride(uint32_t override, uint32_t value) {
  YASSERTTEXT(override <= GxOverrides_Last, "override <= GxOverrides_Last");
  return g_theGxDevicePtr->DeviceOverride(override, value);
}

void GxDevSetRenderTarget(uint32_t index, CGxTex* texture, uintptr_t word) {
  // A null texture passes. A texture without the render-target flag is reported but still handed
  // to the device.
  YASSERTTEXT((texture ? texture->m_flags.m_renderTarget : 1),
              "(texture ? texture->m_flags.m_renderTarget : 1)");
  g_theGxDevicePtr->DeviceSetRenderTarget(index, texture, word);
}

void GxDevGetCapture(uint32_t* width, uint32_t* height, const CImVector** pixels) {
  g_theGxDevicePtr->DeviceGetCapture(width, height, pixels);
}

int GxDevReadColor(const CiRect& rect, TYGrowableArray<CImVector>& pixels) {
  return g_theGxDevicePtr->DeviceReadColor(rect, pixels);
}

int GxDevReadDepth(const CiRect& rect, TYGrowableArray<float>& values) {
  return g_theGxDevicePtr->DeviceReadDepth(rect, values);
}

// The display queries need no device.
int GxDevEnumMonitorModes(TYGrowableArray<CGxMonitorMode>& modes) {
  return GxDisplayMonitorModes(modes);
}

int GxDevDesktopMode(CGxMonitorMode* mode) {
  return GxDisplayDesktopMode(mode);
}

// Calls a static device function, so the adapter can be identified before GxDevCreate, for
// instance to choose the api.
int GxDevDetectAdapter(uint16_t* vendorId, uint16_t* deviceId, uint32_t* driverHi, uint32_t* driverLo) {
  return CGxDevice::DeviceAdapterID(vendorId, deviceId, driverHi, driverLo);
}

int GxDevInferAdapter(uint16_t* adapterClass) {
  return CGxDevice::DeviceAdapterInfer(adapterClass);
}

// ---- lights ------------------------------------------------------------------------------------
void GxLightSet(uint32_t whichLight, const CGxLight* light, C3Vector origin) {
  YPARAMCHECK(whichLight < Gx_MaxLights, "whichLight < Gx_MaxLights");
  // The address is that of this call's own copy of origin. It is dead once the call returns, so
  // the device may read it but must not keep it.
  g_theGxDevicePtr->LightSet(whichLight, light, &origin);
}

void GxLightGet(uint32_t whichLight, CGxLight* light) {
  // The array is read directly below, so this check is what keeps the index inside it.
  YPARAMCHECK(whichLight < Gx_MaxLights, "whichLight < Gx_MaxLights");
  *light = g_theGxDevicePtr->m_appLights.m_lights[whichLight];
}

void GxLightEnable(uint32_t whichLight, uint32_t enable) {
  YPARAMCHECK(whichLight < Gx_MaxLights, "whichLight < Gx_MaxLights");
  g_theGxDevicePtr->LightEnable(whichLight, enable);
}

// ---- render states ---------------------------------------------------------------------------
namespace {

}  // namespace

// The inline GxRsSet comes here only with a value outside its entry in g_gxRsRange. The limits are
// written in both places and must change together: a table wider than a case would let a bad value
// pass in silence. An integer state given a float has no case here and ends as a type mismatch.
void GxRsCheckFloat(EGxRenderState which, float value) {
  switch (which) {
    case GxRs_PolygonOffset:
      YASSERTTEXT(value >= 0.0f && value <= 16.0f, "value >= 0.0f && value <= 16.0f");
      break;
    case GxRs_MatSpecularExp:
      YASSERTTEXT(value >= 0.0f && value <= 128.0f, "value >= 0.0f && value <= 128.0f");
      break;
    // Infinities and NaN miss even the widest float range of the table and so arrive here; for the
    // fog states they pass without a report.
    case GxRs_FogStart: case GxRs_FogEnd: case GxRs_FogDensity:
      break;
    case GxRs_LodBias0: case GxRs_LodBias1: case GxRs_LodBias2: case GxRs_LodBias3:
      YASSERTTEXT(value >= -2.0f && value <= 2.0f, "value >= -2.0f && value <= 2.0f");
      break;
    default:
      RsTypeMismatch();
      break;
  }
}

// The integer counterpart of GxRsCheckFloat, reached in the same way and bound to the same table.
// Float, colour and plain pointer states have no case and fall to the mismatch report.
void GxRsCheckInt(EGxRenderState which, int32_t value) {
  switch (which) {
    case GxRs_BlendingMode:
      YASSERTTEXT(value >= GxBlend_Opaque && value < GxBlends_Last,
                  "value >= GxBlend_Opaque && value < GxBlends_Last");
      break;
    case GxRs_AlphaRef:
      YASSERTTEXT(value >= 0 && value <= 255, "value >= 0 && value <= 255");
      break;
    case GxRs_FogMode:
      YASSERTTEXT(value >= GxFog_Linear && value < GxFogStyles_Last,
                  "value >= GxFog_Linear && value < GxFogStyles_Last");
      break;
    case GxRs_DepthFunc:
      YASSERTTEXT(value >= GxCmp_LEqual && value < GxCmps_Last,
                  "value >= GxCmp_LEqual && value < GxCmps_Last");
      break;
    case GxRs_ColorOp0: case GxRs_ColorOp1: case GxRs_ColorOp2: case GxRs_ColorOp3:
      YASSERTTEXT(value >= GxTexBlend_Opaque && value < GxTexBlends_Last,
                  "value >= GxTexBlend_Opaque && value < GxTexBlends_Last");
      break;
    case GxRs_TexGen0: case GxRs_TexGen1: case GxRs_TexGen2: case GxRs_TexGen3:
      YASSERTTEXT(value >= GxTexGen_Disable && value < GxTexGens_Last,
                  "value >= GxTexGen_Disable && value < GxTexGens_Last");
      break;
    case GxRs_TexTransform0: case GxRs_TexTransform1: case GxRs_TexTransform2: case GxRs_TexTransform3:
      // The upper bound is inclusive here, since GxTS_Proj is itself the last allowed value; the
      // enumerations above compare with an exclusive end marker.
      YASSERTTEXT(value >= GxTS_PassThru && value <= GxTS_Proj,
                  "value >= GxTS_PassThru && value <= GxTS_Proj");
      break;
    // These take any integer. They need their cases all the same, or a direct call would report
    // them as a type mismatch.
    case GxRs_NormalizeNormals: case GxRs_Lighting: case GxRs_Fog: case GxRs_DepthTest: case GxRs_DepthWrite:
    case GxRs_Culling: case GxRs_Texture0: case GxRs_Texture1: case GxRs_Texture2: case GxRs_Texture3:
      break;
    default:
      RsTypeMismatch();
      break;
  }
}

void GxRsCheckColor(EGxRenderState which) {
  if (g_gxRsType[which] != GxRsType_Color)
    RsTypeMismatch();
}

// Carries no location of its own; GX_RS_CHECK_STATE records one just before the call.
void GxRsSetFatal() {
  YErrFatal("%s", "which < GxRenderStates_Last");
}

void GxRsSet(EGxRenderState which, void* value) {
  // Must come first, as the number indexes g_gxRsType below. The pointer form gives up here and
  // returns, where the inline forms end the process.
  if (!YASSERTTEXT((uint32_t)which < GxRenderStates_Last, "which < GxRenderStates_Last"))
    return;
  // The vertex shader state is refused in this form whatever its type. As with a wrong type, the
  // refusal is only a report, and the value still goes to the device.
  if (g_gxRsType[which] != GxRsType_Ptr || which == GxRs_VertexShader)
    RsTypeMismatch();
  g_theGxDevicePtr->RsSet(which, value);
}

// The type of the target picks the device's RsGet overload. This function checks the state number
// only, not whether the state holds that type.
void GxRsGet(EGxRenderState which, float* value) {
  YPARAMCHECK((uint32_t)which < GxRenderStates_Last, "which < GxRenderStates_Last");
  g_theGxDevicePtr->RsGet(which, *value);
}

void GxRsGet(EGxRenderState which, int32_t* value) {
  YPARAMCHECK((uint32_t)which < GxRenderStates_Last, "which < GxRenderStates_Last");
  g_theGxDevicePtr->RsGet(which, *value);
}

void GxRsGet(EGxRenderState which, CImVector* value) {
  YPARAMCHECK((uint32_t)which < GxRenderStates_Last, "which < GxRenderStates_Last");
  g_theGxDevicePtr->RsGet(which, *value);
}

void GxRsGet(EGxRenderState which, void** value) {
  YPARAMCHECK((uint32_t)which < GxRenderStates_Last, "which < GxRenderStates_Last");
  g_theGxDevicePtr->RsGet(which, *value);
}

void GxRsPush()                  { g_theGxDevicePtr->RsPush(); }
void GxRsPop()                   { g_theGxDevicePtr->RsPop(); }
void GxRsSetDefaults()           { g_theGxDevicePtr->RsSetDefaults(); }
uint32_t GxRsStackOffset()       { return g_theGxDevicePtr->RsStackOffset(); }

int GxMasterEnableSet(uint32_t state, uint32_t enable) {
  YPARAMCHECK(state < GxMasterEnables_Last, "state < GxMasterEnables_Last");
  // Only 0 and 1 pass: 2 & ~1 leaves 2 and is reported. The value is then forwarded unchanged.
  YASSERTTEXT((enable & ~1u) == 0, "(enable & ~1) == 0");
  return g_theGxDevicePtr->MasterEnableSet(state, enable);
}

uint32_t GxMasterEnable(uint32_t state) {
  YPARAMCHECK(state < GxMasterEnables_Last, "state < GxMasterEnables_Last");
  return g_theGxDevicePtr->MasterEnable(state);
}

// ---- shaders ---------------------------------------------------------------------------------
void GxVertexShaderSelect(uint32_t shader) {
  YPARAMCHECK(shader < GxVertexShaders_Last, "shader < GxVertexShaders_Last");
  g_theGxDevicePtr->VertexShaderSelect(shader);
}

void GxPixelShaderCreate(CGxPixelShader** shader, const char* filename) {
  // On a null name nothing is written to the caller's pointer, so it should be initialised
  // beforehand.
  if (!YASSERTTEXT(filename, "filename"))
    return;
  g_theGxDevicePtr->PixelShaderCreate(shader, filename);
}

void GxPixelShaderRelease(CGxPixelShader** shader) {
  g_theGxDevicePtr->PixelShaderRelease(shader);
}

void GxShaderSetVector4(CGxShader* shader, CGxShaderParam* p, const C4Vector& value) {
  // GxShaderFindParam returns null for an unknown name, and that result ends here: it is reported,
  // and the shader is not marked as changed.
  if (!YASSERTTEXT(p, "p"))
    return;
  // Marks the shader, not just the parameter. Nothing checks that p belongs to this shader; with a
  // parameter of another one the wrong shader would be marked.
  shader->m_constantsChanged = 1;
  p->SetVector4(value);
}

void GxShaderSetMatrix34(CGxShader* shader, CGxShaderParam* p, const C34Matrix& value) {
  if (!YASSERTTEXT(p, "p"))
    return;
  shader->m_constantsChanged = 1;
  p->SetMatrix34(value);
}

void GxShaderSetMatrix44(CGxShader* shader, CGxShaderParam* p, const C44Matrix& value) {
  if (!YASSERTTEXT(p, "p"))
    return;
  shader->m_constantsChanged = 1;
  p->SetMatrix44(value);
}

// Starts the walk over the second list; the parameters of the first list cannot be reached through
// these functions. An empty list gives null.
CGxShaderParam* GxShaderFirstParam(CGxShader* shader) {
  return shader->m_params[1].Head();
}

CGxShaderParam* GxShaderNextParam(CGxShader* shader, CGxShaderParam* param) {
  return shader->m_params[1].Next(param);
}

CGxShaderParam* GxShaderFindParam(CGxShader* shader, const char* name) {
  if (!name)
    return nullptr;
  // A stored name may fill all 32 bytes with no closing zero, so the comparison must be bounded.
  // Case matters. The search is linear, so a caller that sets a value often does better to keep
  // the pointer while the shader's parameters live.
  for (CGxShaderParam* p = shader->m_params[1].Head(); p; p = shader->m_params[1].Next(p))
    if (!strncmp(p->m_name, name, GX_SHADER_NAME_CHARS))
      return p;
  return nullptr;
}

// ---- scene, transforms, counters -------------------------------------------------------------
void GxSceneSetClearColor(CImVector color) {
  g_theGxDevicePtr->SceneSetClearColor(color);
}

CImVector* GxSceneClearColor(CImVector* color) {
  *color = g_theGxDevicePtr->m_clearColor;
  return color;
}

void GxSceneClear(uint32_t mask) {
  // Lives to the end of the function, so the activity is popped only after the device call has
  // returned.
  CGxActivity timed;
  g_theGxDevicePtr->SceneClear(mask);
}

void GxScenePresent(uint32_t flags) {
  CGxActivity timed;
  g_theGxDevicePtr->ScenePresent(flags);
}

void GxXformSetViewport(float minX, float maxX, float minY, float maxY, float minZ, float maxZ) {
  YPARAMCHECK(minX < maxX, "minX < maxX");
  YPARAMCHECK(minY < maxY, "minY < maxY");
  // Depth may have no extent, unlike X and Y: 0.5 to 0.5 passes here, while the same pair for X
  // ends the process. A NaN fails these comparisons too.
  YPARAMCHECK(minZ <= maxZ, "minZ <= maxZ");
  YPARAMCHECK(minX >= 0.0f && maxX <= 1.0f, "minX >= 0.0f && maxX <= 1.0f");
  YPARAMCHECK(minY >= 0.0f && maxY <= 1.0f, "minY >= 0.0f && maxY <= 1.0f");
  YPARAMCHECK(minZ >= 0.0f && maxZ <= 1.0f, "minZ >= 0.0f && maxZ <= 1.0f");
  g_theGxDevicePtr->XformSetViewport(minX, maxX, minY, maxY, minZ, maxZ);
}

void GxXformViewport(float* minX, float* maxX, float* minY, float* maxY, float* minZ, float* maxZ) {
  // Stored as minimum and maximum for each axis in turn, in the order of the parameters. All six
  // targets are written, so none may be null.
  const float* v = g_theGxDevicePtr->m_viewport;
  *minX = v[0];
  *maxX = v[1];
  *minY = v[2];
  *maxY = v[3];
  *minZ = v[4];
  *maxZ = v[5];
}

void GxXformSetProjection(const C44Matrix& matrix) { g_theGxDevicePtr->XformSetProjection(matrix); }
void GxXformProjection(C44Matrix& matrix)          { matrix = g_theGxDevicePtr->m_projection; }
void GxXformSetView(const C44Matrix& matrix)       { g_theGxDevicePtr->XformSetView(matrix); }
// The view is the top of a matrix stack, so pushes and pops on GxXform_View change what this
// returns; the projection above is a single matrix outside the stacks.
void GxXformView(C44Matrix& matrix)                { matrix = g_theGxDevicePtr->m_xforms[GxXform_View].TopConst(); }

// The view stands on the left of the product, the same order as GxXformMultiply, which puts the
// added matrix on the right. Swapping the two gives a different matrix.
void GxXformViewProjection(C44Matrix& matrix) {
  matrix = g_theGxDevicePtr->m_xforms[GxXform_View].TopConst() * g_theGxDevicePtr->m_projection;
}

void GxXformSetBones(uint32_t numBones, const C34Matrix* matrices) {
  // The maximum itself is refused, so the largest set is one below it. A count of 0 passes but
  // still needs a non-null array.
  YPARAMCHECK(numBones < Gx_MaxBoneMatrices, "numBones < Gx_MaxBoneMatrices");
  YPARAMCHECK(matrices != nullptr, "matrices != 0");
  g_theGxDevicePtr->XformSetBones(numBones, matrices);
}

// Only the matrices handed over can be read: the array is the caller's and holds numBones.
void GxXformBone(uint32_t ndx, C34Matrix& matrix) {
  YPARAMCHECK(ndx < Gx_MaxBoneMatrices, "ndx < Gx_MaxBoneMatrices");
  const CGxDevice* device = g_theGxDevicePtr;
  // The limit above is fixed; this one follows the bones now set. With 20 set, 19 is the last
  // readable index, and beyond it matrix keeps its old content.
  if (!YASSERTTEXT(device->Bones() && ndx < device->NumBones(), "ndx < numBones"))
    return;
  matrix = device->Bones()[ndx];
}

void GxXformPush(uint32_t xf) {
  if (CheckXform(xf))
    g_theGxDevicePtr->m_xforms[xf].Push();
}

void GxXformPush(uint32_t xf, const C44Matrix& matrix) {
  if (!CheckXform(xf))
    return;
  CGxMatrixStack& stack = g_theGxDevicePtr->m_xforms[xf];
  // Pushing first keeps the old top beneath, so that GxXformPop brings it back; only the new level
  // is overwritten.
  stack.Push();
  stack.Top() = matrix;
}

void GxXformPop(uint32_t xf) {
  if (CheckXform(xf))
    g_theGxDevicePtr->m_xforms[xf].Pop();
}

void GxXformSetIdentity(uint32_t xf) {
  if (CheckXform(xf))
    g_theGxDevicePtr->m_xforms[xf].SetIdentity();
}

// Only a pushed level over an identity base may be replaced outright.
void GxXformSet(uint32_t xf, const C44Matrix& matrix) {
  if (!CheckXform(xf))
    return;
  CGxMatrixStack& stack = g_theGxDevicePtr->m_xforms[xf];
  YASSERTTEXT(stack.m_level > 0, "m_xforms[xf].m_level > 0");
  // Looks at level 0, the base, not at the level being replaced. Both assertions only report, and
  // the matrix is stored after either.
  YASSERTTEXT(stack.m_flags[0] & CGxMatrixStack::F_Identity,
              "m_xforms[xf].m_flags[0] & CGxMatrixStack::F_Identity");
  stack.Top() = matrix;
}

void GxXformTranslate(uint32_t xf, const C3Vector& v) {
  if (CheckXform(xf))
    g_theGxDevicePtr->m_xforms[xf].Top().Translate(v);
}

void GxXformScale(uint32_t xf, const C3Vector& v) {
  if (CheckXform(xf))
    g_theGxDevicePtr->m_xforms[xf].Top().Scale(v);
}

void GxXformMultiply(uint32_t xf, const C44Matrix& matrix) {
  if (!CheckXform(xf))
    return;
  C44Matrix& top = g_theGxDevicePtr->m_xforms[xf].Top();
  // The new matrix goes on the right of the current top, and the level is changed in place. Push
  // first if the old value is needed again.
  top = top * matrix;
}

// When the number is out of range the caller's matrix is left as it was.
void GxXformGet(uint32_t xf, C44Matrix& matrix) {
  if (CheckXform(xf))
    matrix = g_theGxDevicePtr->m_xforms[xf].TopConst();
}

uint32_t GxPerfCounterGet(uint32_t counter) {
  YPARAMCHECK(counter < GxPerfCounters_Last, "counter < GxPerfCounters_Last");
  return g_theGxDevicePtr->PerfCounterGet(counter);
}

// ---- scratch buffers -------------------------------------------------------------------------
// The growable array's own chunk rule is the scratch rule: powers of two, then 256 bytes.
uint8_t* CGxScratchBuffer::Request(uint32_t nBytes) {
  // The count only rises, so it is the largest request so far. After 1000 bytes a request for 200
  // returns the same block with the count still 1000; a request for 1500 may move the block, and
  // older pointers are then invalid.
  if (nBytes > m_bytes.Count())
    m_bytes.SetCount(nBytes);
  return m_bytes.Data();
}

void* GxScratchVertexBuffer(uint32_t nBytes) {
  // Only a report: a request at or over the limit is still served. The same holds for the two
  // functions below.
  YASSERTTEXT(nBytes < GX_SCRATCH_VERTEX_BYTES, "nBytes < sizeof(CGxVertexPNCT0T1) * Gx_MaxVertices");
  return s_scratchVertex.Request(nBytes);
}

uint16_t* GxScratchIndexBuffer(uint32_t nBytes) {
  YASSERTTEXT(nBytes < GX_SCRATCH_INDEX_BYTES, "nBytes < sizeof(uint16) * Gx_MaxIndices");
  return reinterpret_cast<uint16_t*>(s_scratchIndex.Request(nBytes));
}

void* GxScratchTexelBuffer(uint32_t nBytes) {
  YASSERTTEXT(nBytes <= GX_SCRATCH_TEXEL_BYTES, "nBytes <= sizeof(CArgb) * Gx_MaxTexWidth * Gx_MaxTexHeight");
  return s_scratchTexel.Request(nBytes);
}
