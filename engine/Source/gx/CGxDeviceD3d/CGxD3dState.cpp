// CGxDeviceD3d: render states. The cache of Direct3D states, the sending of each render state,
// material, lights through their cache, texture stages and samplers, pixel shaders and their
// constants, the flush before every draw and the sampled pipeline check.
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"

#include "Direct3D9/d3dx9.h"
#include "gx/GxInt.h"
#include "gx/GxLog.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

struct CBlendFactors {
  DWORD src, dst;
};

// Rows are picked by the blending mode's number, so their order must follow the enum. The first
// two are placeholders: GxRs_BlendingMode switches blending off for them and never reads their
// factors.
constexpr CBlendFactors s_blend[GxBlends_Last] = {
    {0, 0},                                    // opaque: blending off
    {0, 0},                                    // alpha key: blending off
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},       {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR},
    {D3DBLEND_DESTCOLOR, D3DBLEND_ONE},        {D3DBLEND_INVSRCALPHA, D3DBLEND_ONE}};

struct CFilters {
  DWORD mag, min, mip;
};

// Indexed by a texture's m_filter, from row 0 up to GxTex_Anisotropic; IRsSendTexture uses row 0
// for larger values. The last row is anisotropic in minification only, with linear magnification.
constexpr CFilters s_filters[5] = {
    {D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE},     {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_NONE},
    {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_POINT},  {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
    {D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR}};

struct CTexOps {
  DWORD color, alpha;
};

// Indexed by texture blend number. Color and alpha differ only in the third row, which mixes color
// by the texture's alpha but passes the second argument's alpha through unchanged.
constexpr CTexOps s_texOps[GxTexBlends_Last] = {
    {D3DTOP_SELECTARG1, D3DTOP_SELECTARG1},       {D3DTOP_MODULATE, D3DTOP_MODULATE},
    {D3DTOP_BLENDTEXTUREALPHA, D3DTOP_SELECTARG2}, {D3DTOP_ADD, D3DTOP_ADD},
    {D3DTOP_MODULATE2X, D3DTOP_MODULATE2X}};

// For both this table and the next, IRsSendToHw replaces an out-of-range index with 0, so linear
// fog and LESSEQUAL are the fallbacks.
constexpr DWORD s_fogModes[GxFogStyles_Last] = {D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};
constexpr DWORD s_depthFuncs[GxCmps_Last]    = {D3DCMP_LESSEQUAL, D3DCMP_EQUAL, D3DCMP_GREATEREQUAL};

struct CValidateText {
  HRESULT     result;
  const char* line;
};

// IValidatePipeline searches this from the top; a failure code with no row here is logged as
// unknown.
constexpr CValidateText s_validateTexts[] = {
    {D3DERR_WRONGTEXTUREFORMAT, "\tThe pixel format of the texture surface is not valid.\n"},
    {D3DERR_UNSUPPORTEDCOLOROPERATION,
     "\tThe device does not support a specified texture-blending operation for color values.\n"},
    {D3DERR_UNSUPPORTEDCOLORARG, "\tThe device does not support a specified texture-blending argument for color values.\n"},
    {D3DERR_UNSUPPORTEDALPHAOPERATION,
     "\tThe device does not support a specified texture-blending operation for the alpha channel.\n"},
    {D3DERR_UNSUPPORTEDALPHAARG,
     "\tThe device does not support a specified texture-blending argument for the alpha channel.\n"},
    {D3DERR_TOOMANYOPERATIONS,
     "\tThe application is requesting more texture-filtering operations than the device supports.\n"},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "\tThe current texture filters cannot be used together.\n"},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "\tThe device does not support the specified texture factor value.\n"},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "\tThe device does not support the specified texture filter.\n"},
    {D3DERR_DRIVERINTERNALERROR,
     "\tInternal driver error. Applications should generally shut down when receiving this error. For more "
     "information, see Driver Internal Errors.\n"},
    {D3DERR_DEVICELOST,
     "\tThe device has been lost but cannot be reset at this time. Therefore, rendering is not possible.\n"}};

// SetRenderState takes only DWORDs, so float states must travel as their raw bits: 1.0f goes out
// as 0x3F800000, not as 1. memcpy does this without breaking the aliasing rules.
DWORD FloatBits(float f) {
  DWORD bits;
  memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Maps channels from 0..255 to 0..1 and multiplies by scale without clamping, so a channel of 255
// with a light intensity of 2 gives 2.0.
D3DCOLORVALUE ColorValue(CImVector c, float scale = 1.0f) {
  return {c.r * scale / 255.0f, c.g * scale / 255.0f, c.b * scale / 255.0f, c.a * scale / 255.0f};
}

// Bits of depth of a depth-buffer format, for a depth bias of one unit.
uint32_t DepthBits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16:   return 16;
    case D3DFMT_D32:   return 32;
    default:           return 24;
  }
}

// A light as Direct3D takes it; constantAttenuation < 0 keeps the light's own.
D3DLIGHT9 MakeLight(const CGxLight& l, float constantAttenuation, float linear, float quadratic) {
  // Zeroing first gives the fields left unset below, such as the spot angles and the unused one of
  // Position and Direction, fixed values. The light cache compares whole records byte by byte and
  // relies on that.
  D3DLIGHT9 d = {};
  d.Type     = l.IsPositional() ? D3DLIGHT_POINT : D3DLIGHT_DIRECTIONAL;
  d.Diffuse  = ColorValue(l.m_dirColor, l.m_dirIntensity);
  d.Specular = ColorValue(l.m_specColor, l.m_specIntensity);
  d.Ambient  = ColorValue(l.m_ambColor, l.m_ambIntensity);
  const C3Vector& v = l.m_position;
  if (l.IsPositional()) {
    d.Position = {v.x, v.y, v.z};
  } else {
    // Normalizes the direction. A squared length within 2^-22 of 1 keeps the vector exactly as it
    // is, and a zero vector stays zero instead of dividing by zero. For (0, 3, 4), sq is 25 and s
    // is 0.2, giving (0, 0.6, 0.8).
    float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    float s  = std::fabs(sq - 1.0f) < 1.0f / (1 << 22) || sq <= 0.0f ? 1.0f : 1.0f / std::sqrt(sq);
    d.Direction = {v.x * s, v.y * s, v.z * s};
  }
  // Range cuts off point lights only, and Falloff matters only to spotlights, which are not made
  // here; Direct3D ignores both for directional lights.
  d.Range        = 10000.0f;
  d.Falloff      = 1.0f;
  d.Attenuation0 = constantAttenuation;
  d.Attenuation1 = linear;
  d.Attenuation2 = quadratic;
  return d;
}

}  // namespace

// ---- the state cache -----------------------------------------------------------------------------
void CGxDeviceD3d::IDsReset() {
  // Touches only the cache, not the device: with each entry unknown, the next IDsSet of a real
  // value no longer matches and goes out.
  for (uint32_t& state : m_deviceStates)
    state = GX_D3D_STATE_UNKNOWN;
  // Unknown stages count as enabled, so that the first texture state sent says what they are.
  for (uint32_t& enabled : m_stageEnabled)
    enabled = 1;
}

// Takes one flat index for all cached states; the per-stage ones are addressed as base plus stage.
// Without a device nothing is recorded, so the value is still sent when it is set again later.
void CGxDeviceD3d::IDsSet(uint32_t which, uint32_t value) {
  if (!YASSERTTEXT(which < DeviceStates_Last, "state < DeviceStates_Last") || !m_d3dDevice)
    return;
  if (m_deviceStates[which] == value)
    return;
  // Recorded before the call, whose result is not checked, so the cache holds the value last asked
  // for. A cached state set on the device by any other route would make the comparison above skip
  // needed calls.
  m_deviceStates[which] = value;
  IDirect3DDevice9* d = m_d3dDevice;
  // The chain depends on the order of the enumerators: each test assumes the earlier ones failed.
  // Ds_MinFilter0 + 1 is not below Ds_MinFilter0 but is below Ds_MipFilter0, so it sets the min
  // filter of sampler 1. A new state needs its own branch, or the last else sends it as alpha
  // testing.
  if (which == Ds_SrcBlend)
    d->SetRenderState(D3DRS_SRCBLEND, value);
  else if (which == Ds_DestBlend)
    d->SetRenderState(D3DRS_DESTBLEND, value);
  else if (which < Ds_MinFilter0)
    d->SetSamplerState(which - Ds_MagFilter0, D3DSAMP_MAGFILTER, value);
  else if (which < Ds_MipFilter0)
    d->SetSamplerState(which - Ds_MinFilter0, D3DSAMP_MINFILTER, value);
  else if (which < Ds_AddressU0)
    d->SetSamplerState(which - Ds_MipFilter0, D3DSAMP_MIPFILTER, value);
  else if (which < Ds_AddressV0)
    d->SetSamplerState(which - Ds_AddressU0, D3DSAMP_ADDRESSU, value);
  else if (which < Ds_TexTransformFlags0)
    d->SetSamplerState(which - Ds_AddressV0, D3DSAMP_ADDRESSV, value);
  else if (which < Ds_MaxAnisotropy0)
    d->SetTextureStageState(which - Ds_TexTransformFlags0, D3DTSS_TEXTURETRANSFORMFLAGS, value);
  else if (which < Ds_DiffuseMaterialSource)
    d->SetSamplerState(which - Ds_MaxAnisotropy0, D3DSAMP_MAXANISOTROPY, value);
  else if (which == Ds_DiffuseMaterialSource)
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, value);
  else if (which == Ds_AmbientMaterialSource)
    d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, value);
  else if (which == Ds_AlphaBlendEnable)
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, value);
  else
    d->SetRenderState(D3DRS_ALPHATESTENABLE, value);
}

// ---- setting up ------------------------------------------------------------------------------------
void CGxDeviceD3d::IStateInit() {
  IDirect3DDevice9* d = m_d3dDevice;
  // Must come before IRsSync, so that states going through IDsSet are not held back by values
  // cached for an earlier device state.
  IDsReset();
  // Stays on from here: GxRs_DepthTest is switched through ZFUNC instead, because Direct3D writes
  // no depth at all with ZENABLE off.
  d->SetRenderState(D3DRS_ZENABLE, 1);
  d->SetRenderState(D3DRS_LOCALVIEWER, 1);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // Only supplies default linear and quadratic attenuation. The lights' own attenuation reaches
  // the device with the first ILightsFlush.
  const CGxLight defaults;
  for (uint32_t i = 0; i < GX_D3D_LIGHTS; ++i) {
    const CGxLight& light = m_appLights.m_lights[i];
    ILightSend(i, MakeLight(light, 1.0f, defaults.m_linearAttenuation, defaults.m_quadraticAttenuation),
               light.IsEnabled());
    m_hwLights.m_lightDirty[i] = 1;
  }
  // ILightSend skips records equal to the cached ones, yet a device just reset has lost its
  // lights. After the loop all the lights are known, so this sends each of them whatever the
  // comparison said.
  ILightsResend();
  // Matches Direct3D's default solid fill. If the application has polygon fill off, the first
  // IFlush sees the difference and sends wireframe.
  m_hwMasterEnables   = GX_MASTERENABLES_ALL;
  m_lastWorldIdentity = 0;
  m_xforms[GxXform_World].m_dirty = 1;
  IRsSync(1);
  // Both getters add a reference to the surface they return, and those references must be released
  // before the device can be reset.
  d->GetRenderTarget(0, &m_defColorSurface);
  d->GetDepthStencilSurface(&m_defDepthSurface);
  IBeginFrame(3);
}

// ---- render states ---------------------------------------------------------------------------------
void CGxDeviceD3d::IRsSendToHw(EGxRenderState which) {
  if (!m_d3dDevice)
    return;
  IDirect3DDevice9* d = m_d3dDevice;
  // The same value is read as int, float and unsigned. Fog start, end and density and the LOD bias
  // are sent as u because Direct3D expects the float's bits in the DWORD.
  const CGxStateValue& v = m_appRenderStates[which].m_value;
  int32_t  i = v.m_i[0];
  float    f = v.m_f[0];
  uint32_t u = v.m_u[0];
  switch (which) {
    case GxRs_PolygonOffset:
      // As OpenGL's glPolygonOffset(-16 v, -1): the slope scaled by -16 v and one unit of the
      // depth format towards the viewer; no offset at all for 0.
      if (m_caps.m_depthBias) {
        // For f = 1 and a 24-bit format, the slope is -16 and the bias -1/16777216; for D16 the
        // bias is -1/65536. The bias does not grow with f. Both states are sent for 0 too, which
        // clears an earlier offset.
        bool  on    = f != 0.0f;
        float slope = on ? -16.0f * f : 0.0f;
        float units = on ? (float)(-1.0 / std::ldexp(1.0, (int)DepthBits(m_devDepthFormat))) : 0.0f;
        d->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(slope));
        d->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(units));
      }
      break;
    case GxRs_MatDiffuse:
    case GxRs_MatEmissive:
    case GxRs_MatSpecular:
    case GxRs_MatSpecularExp:
      IMaterialSend();
      break;
    case GxRs_NormalizeNormals: d->SetRenderState(D3DRS_NORMALIZENORMALS, i != 0); break;
    case GxRs_SceneAmbient:     d->SetRenderState(D3DRS_AMBIENT, u); break;
    case GxRs_BlendingMode:
      // u is unsigned, so a negative mode lands in the upper range and also turns blending off.
      // The factors stay cached meanwhile, and returning to the same mode sends only the enable.
      if (u <= GxBlend_AlphaKey || u >= GxBlends_Last) {
        IDsSet(Ds_AlphaBlendEnable, 0);
      } else {
        IDsSet(Ds_AlphaBlendEnable, 1);
        IDsSet(Ds_SrcBlend, s_blend[u].src);
        IDsSet(Ds_DestBlend, s_blend[u].dst);
      }
      break;
    case GxRs_AlphaRef:
      // IStateInit sets the comparison to GREATEREQUAL, so a reference of 0 would pass every pixel
      // and the test can be off. With 128, pixels of alpha 128 and above are kept.
      if (i < 1) {
        IDsSet(Ds_AlphaTestEnable, 0);
      } else {
        d->SetRenderState(D3DRS_ALPHAREF, u);
        IDsSet(Ds_AlphaTestEnable, 1);
      }
      break;
    case GxRs_FogMode: {
      // Per-pixel table fog is used only if the device also bases it on W; otherwise fog is
      // computed per vertex. Only one of the two mode states is set, leaving the other at
      // Direct3D's default of none.
      bool table = (m_d3dCaps.RasterCaps & D3DPRASTERCAPS_FOGTABLE) && (m_d3dCaps.RasterCaps & D3DPRASTERCAPS_WFOG);
      d->SetRenderState(table ? D3DRS_FOGTABLEMODE : D3DRS_FOGVERTEXMODE, s_fogModes[u < GxFogStyles_Last ? u : 0]);
      break;
    }
    case GxRs_FogStart:   d->SetRenderState(D3DRS_FOGSTART, u); break;
    case GxRs_FogEnd:     d->SetRenderState(D3DRS_FOGEND, u); break;
    case GxRs_FogDensity: d->SetRenderState(D3DRS_FOGDENSITY, u); break;
    case GxRs_FogColor:   d->SetRenderState(D3DRS_FOGCOLOR, u); break;
    // Here and in the cases below, the device gets the state combined with its master switch. The
    // stored value is not altered, so it applies again once the switch is back on.
    case GxRs_Lighting:   d->SetRenderState(D3DRS_LIGHTING, i && MasterEnable(GxMasterEnable_Lighting)); break;
    case GxRs_Fog:        d->SetRenderState(D3DRS_FOGENABLE, i && MasterEnable(GxMasterEnable_Fog)); break;
    case GxRs_DepthTest:
    case GxRs_DepthFunc: {
      int32_t test = m_appRenderStates[GxRs_DepthTest].m_value.m_i[0];
      uint32_t func = m_appRenderStates[GxRs_DepthFunc].m_value.m_u[0];
      bool on = MasterEnable(GxMasterEnable_DepthTest) && test;
      // A disabled test becomes ALWAYS, which lets every pixel pass while depth writes stay under
      // the control of GxRs_DepthWrite.
      d->SetRenderState(D3DRS_ZFUNC, on ? s_depthFuncs[func < GxCmps_Last ? func : 0] : D3DCMP_ALWAYS);
      // One ZFUNC carries both states, so both are marked as sent, whichever of them led here.
      for (EGxRenderState s : {GxRs_DepthTest, GxRs_DepthFunc}) {
        m_appRenderStates[s].m_dirty = 0;
        m_hwRenderStates[s].m_value  = m_appRenderStates[s].m_value;
      }
      break;
    }
    case GxRs_DepthWrite:
      d->SetRenderState(D3DRS_ZWRITEENABLE, i && MasterEnable(GxMasterEnable_DepthWrite));
      break;
    case GxRs_Culling:
      d->SetRenderState(D3DRS_CULLMODE, i && MasterEnable(GxMasterEnable_Culling) ? D3DCULL_CW : D3DCULL_NONE);
      break;
    case GxRs_Texture0: case GxRs_Texture1: case GxRs_Texture2: case GxRs_Texture3:
      IRsSendTexture(which - GxRs_Texture0, static_cast<CGxTex*>(v.m_p));
      break;
    case GxRs_ColorOp0: case GxRs_ColorOp1: case GxRs_ColorOp2: case GxRs_ColorOp3:
      IRsSendTexOps(which - GxRs_ColorOp0, i);
      break;
    case GxRs_LodBias0: case GxRs_LodBias1: case GxRs_LodBias2: case GxRs_LodBias3:
      if (m_caps.m_lodBias && (uint32_t)(which - GxRs_LodBias0) < m_caps.m_numTmus)
        d->SetSamplerState(which - GxRs_LodBias0, D3DSAMP_MIPMAPLODBIAS, u);
      break;
    case GxRs_TexGen0: case GxRs_TexGen1: case GxRs_TexGen2: case GxRs_TexGen3:
      IRsSendTexGen(which - GxRs_TexGen0, i);
      break;
    case GxRs_TexTransform0: case GxRs_TexTransform1: case GxRs_TexTransform2: case GxRs_TexTransform3:
      break;   // applied before each draw
    case GxRs_PixelShader:
      IRsSendPixelShader(static_cast<CGxPixelShader*>(v.m_p));
      break;
    case GxRs_VertexShader:
      break;
    default:
      YASSERTTEXT(0, "0");
      break;
  }
}

// One change of any material state sends the whole material once.
void CGxDeviceD3d::IMaterialSend() {
  CImVector diffuse(m_appRenderStates[GxRs_MatDiffuse].m_value.m_u[0]);
  CImVector emissive(m_appRenderStates[GxRs_MatEmissive].m_value.m_u[0]);
  CImVector specular(m_appRenderStates[GxRs_MatSpecular].m_value.m_u[0]);
  m_material.Diffuse  = ColorValue(diffuse);
  // Ambient repeats the diffuse color, so a change of GxRs_MatDiffuse also changes how the surface
  // takes ambient light.
  m_material.Ambient  = ColorValue(diffuse);
  m_material.Emissive = ColorValue(emissive);
  m_material.Specular = ColorValue(specular);
  m_material.Power    = m_appRenderStates[GxRs_MatSpecularExp].m_value.m_f[0];
  m_d3dDevice->SetMaterial(&m_material);
  // Clears the whole group, so the other three material states do not each send the same material
  // again.
  for (EGxRenderState s : {GxRs_MatDiffuse, GxRs_MatEmissive, GxRs_MatSpecular, GxRs_MatSpecularExp}) {
    m_appRenderStates[s].m_dirty = 0;
    m_hwRenderStates[s].m_value  = m_appRenderStates[s].m_value;
  }
}

// ---- lights --------------------------------------------------------------------------------------
uint32_t CGxDeviceD3d::ILightChecksum(const D3DLIGHT9& light) {
  // D3DLIGHT9 is 26 four-byte words, 104 bytes. Each word is XORed with a number counting down
  // from 25 before the wrapping sum, so a record of zeros gives 25 + 24 + ... + 0 = 325. Different
  // records can share a sum.
  uint32_t words[26];
  memcpy(words, &light, sizeof words);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < 26; ++i)
    sum += words[i] ^ (25 - i);
  return sum;
}

// Makes no device call. An index of -1 marks a light as unknown, so the next ILightSend sends both
// its record and its enable.
void CGxDeviceD3d::ILightCacheForget() {
  for (uint32_t i = 0; i < GX_D3D_LIGHTS; ++i) {
    m_lightCacheIndex[i]    = -1;
    m_lightCacheEnable[i]   = 0;
    m_lightCacheChecksum[i] = 0;
  }
  memset(m_lightCacheRecord, 0, sizeof m_lightCacheRecord);
  m_lightCacheKnown = 0;
}

// A light is sent when it differs from the record last sent in any of its 26 words: comparing
// the whole record costs no more than the checksum and, unlike it, sees every change. The
// checksum is still kept with the record.
int CGxDeviceD3d::ILightSend(uint32_t index, const D3DLIGHT9& light, BOOL enable) {
  // Returns 1 if anything went to the device, else 0. The comparison is by bytes, so 0.0 and -0.0
  // count as different, which costs only one extra send.
  bool unknown = m_lightCacheIndex[index] < 0;
  int  sent    = 0;
  if (unknown || memcmp(&light, &m_lightCacheRecord[index], sizeof light) != 0) {
    m_d3dDevice->SetLight(index, &light);
    m_lightCacheRecord[index]   = light;
    m_lightCacheChecksum[index] = ILightChecksum(light);
    sent = 1;
    // The cached enable of an unknown light says nothing about the device, so the enable is sent
    // without comparing it.
    if (unknown) {
      m_d3dDevice->LightEnable(index, enable);
      m_lightCacheIndex[index]  = (int32_t)index;
      m_lightCacheEnable[index] = enable;
      m_lightCacheKnown |= 1u << index;
      return sent;
    }
  }
  if (enable != m_lightCacheEnable[index]) {
    m_d3dDevice->LightEnable(index, enable);
    m_lightCacheEnable[index] = enable;
    sent = 1;
  }
  return sent;
}

// The common case, nothing changed, is one comparison of all eight records and enables.
uint32_t CGxDeviceD3d::ILightCachePass(const D3DLIGHT9 lights[GX_D3D_LIGHTS], const BOOL enables[GX_D3D_LIGHTS]) {
  // With eight lights the full mask is 0xFF. It is tested first because records cleared by
  // ILightCacheForget could otherwise pass for sent ones. The result is the number of lights sent,
  // 0 when all match.
  if (m_lightCacheKnown == (1u << GX_D3D_LIGHTS) - 1 &&
      memcmp(lights, m_lightCacheRecord, sizeof m_lightCacheRecord) == 0 &&
      memcmp(enables, m_lightCacheEnable, sizeof m_lightCacheEnable) == 0)
    return 0;
  uint32_t sent = 0;
  for (uint32_t i = 0; i < GX_D3D_LIGHTS; ++i)
    sent += (uint32_t)ILightSend(i, lights[i], enables[i]);
  return sent;
}

// Records the lights as sent without sending them, so the device must already hold exactly these
// values; otherwise ILightSend would later skip a change it needs.
void CGxDeviceD3d::ILightCacheFill(const D3DLIGHT9 lights[GX_D3D_LIGHTS], const BOOL enables[GX_D3D_LIGHTS]) {
  for (uint32_t i = 0; i < GX_D3D_LIGHTS; ++i) {
    m_lightCacheIndex[i]    = (int32_t)i;
    m_lightCacheRecord[i]   = lights[i];
    m_lightCacheEnable[i]   = enables[i];
    m_lightCacheChecksum[i] = ILightChecksum(lights[i]);
  }
  m_lightCacheKnown = (1u << GX_D3D_LIGHTS) - 1;
}

// Sends what the cache holds, not the application's current settings, and makes no comparison.
// Lights without a record are passed over.
void CGxDeviceD3d::ILightsResend() {
  for (uint32_t i = 0; i < GX_D3D_LIGHTS; ++i) {
    if (m_lightCacheIndex[i] < 0)
      continue;
    m_d3dDevice->SetLight(i, &m_lightCacheRecord[i]);
    m_d3dDevice->LightEnable(i, m_lightCacheEnable[i]);
  }
}

// Records are built again only for lights whose settings changed since they were last built.
void CGxDeviceD3d::ILightsFlush() {
  D3DLIGHT9 records[GX_D3D_LIGHTS];
  BOOL      enables[GX_D3D_LIGHTS];
  for (uint32_t i = 0; i < GX_D3D_LIGHTS; ++i) {
    const CGxLight& light = m_appLights.m_lights[i];
    // A light is built the first time and again when any byte of its settings differs from the
    // copy taken at the last build.
    if (!m_lightBuilt[i] || memcmp(&light, &m_lightSource[i], sizeof light) != 0) {
      m_lightRecords[i] =
          MakeLight(light, light.m_constantAttenuation, light.m_linearAttenuation, light.m_quadraticAttenuation);
      m_lightSource[i] = light;
      m_lightBuilt[i]  = 1;
    }
    records[i] = m_lightRecords[i];
    // Read afresh on each flush, because the enable is not part of D3DLIGHT9; ILightCachePass
    // compares it separately.
    enables[i] = light.IsEnabled();
    m_hwLights.m_lights[i]     = light;
    m_hwLights.m_lightDirty[i] = 0;
  }
  ILightCachePass(records, enables);
}

// ---- texture stages ----------------------------------------------------------------------------
void CGxDeviceD3d::IRsSendTexture(uint32_t stage, CGxTex* texId) {
  if (stage >= m_caps.m_numTmus)
    return;
  if (!texId) {
    m_d3dDevice->SetTexture(stage, nullptr);
    // The stage is switched off once, not for each null texture. Direct3D stops at the first
    // disabled stage, so the stages above it add nothing either.
    if (m_stageEnabled[stage]) {
      m_stageEnabled[stage] = 0;
      m_d3dDevice->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
      m_d3dDevice->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    return;
  }
  // A render target released before a reset is made again here, as binding it does at once.
  if (texId->m_flags.m_renderTarget && texId->m_needsUpdate)
    ITexUpload(texId);
  YASSERTTEXT(!(texId->m_flags.m_renderTarget && texId->m_needsUpdate),
              "!(tex->m_flags.m_renderTarget && tex->m_needsUpdate)");
  ITexMarkAsUsed(texId);
  ITexUpload(texId);
  // m_apiSpecificData is read only after the upload, since a texture made again there has a new
  // Direct3D object.
  HRESULT res = m_d3dDevice->SetTexture(stage, static_cast<IDirect3DTexture9*>(texId->m_apiSpecificData));
  YASSERTTEXT(res == D3D_OK, "res == ((HRESULT)0x00000000L)");
  const CFilters& filter = s_filters[texId->m_flags.m_filter <= GxTex_Anisotropic ? texId->m_flags.m_filter : 0];
  IDsSet(Ds_MagFilter0 + stage, filter.mag);
  IDsSet(Ds_MinFilter0 + stage, filter.min);
  IDsSet(Ds_MipFilter0 + stage, filter.mip);
  IDsSet(Ds_AddressU0 + stage, texId->m_flags.m_wrapU ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
  IDsSet(Ds_AddressV0 + stage, texId->m_flags.m_wrapV ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
  IDsSet(Ds_MaxAnisotropy0 + stage, texId->m_flags.m_maxAnisotropy);
  // A stage that was already on has its operations in place, and later changes arrive through
  // GxRs_ColorOp. One that was off still has D3DTOP_DISABLE and must get them back below.
  if (m_stageEnabled[stage])
    return;
  // Set before the call below, because IRsSendTexOps does nothing for a disabled stage. It also
  // dropped any operation changed while the stage was off, so the current application value is
  // sent now.
  m_stageEnabled[stage] = 1;
  EGxRenderState op = (EGxRenderState)(GxRs_ColorOp0 + stage);
  IRsSendTexOps(stage, m_appRenderStates[op].m_value.m_i[0]);
  m_appRenderStates[op].m_dirty = 0;
  m_hwRenderStates[op].m_value  = m_appRenderStates[op].m_value;
}

void CGxDeviceD3d::IRsSendTexOps(uint32_t stage, int32_t blend) {
  if (stage >= GX_D3D_MAX_TMUS || !m_stageEnabled[stage])
    return;
  // The cast turns negative blends into large numbers, so anything outside the table falls back to
  // modulate.
  const CTexOps& ops = s_texOps[(uint32_t)blend < GxTexBlends_Last ? blend : GxTexBlend_Modulate];
  m_d3dDevice->SetTextureStageState(stage, D3DTSS_COLOROP, ops.color);
  m_d3dDevice->SetTextureStageState(stage, D3DTSS_ALPHAOP, ops.alpha);
}

// ---- pixel shaders -------------------------------------------------------------------------------
// The shader's code block holds its assembly text for the Direct3D targets. m_reserved marks a
// shader whose Direct3D shader was made once, so that a release before a reset makes it again.
void CGxDeviceD3d::ICreatePixelShader(CGxPixelShader* shader) {
  if (!m_d3dDevice || !shader->m_code.Count())
    return;
  ID3DXBuffer* code = nullptr;
  // The length is passed explicitly, so the text needs no terminating zero. If assembly or
  // creation fails, the shader's fields stay as they were.
  HRESULT hr = D3DXAssembleShader(reinterpret_cast<const char*>(shader->m_code.Data()), shader->m_code.Count(),
                                  nullptr, nullptr, 0, &code, nullptr);
  IDirect3DPixelShader9* ps = nullptr;
  if (hr == D3D_OK && m_d3dDevice->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &ps) == D3D_OK) {
    // The shader entry owns this reference; PixelShaderRelease gives it up with the last user.
    shader->m_apiSpecific = ps;
    shader->m_reserved    = 1;
  }
  if (code)
    code->Release();
}

void CGxDeviceD3d::IRsSendPixelShader(CGxPixelShader* shader) {
  if (shader && shader->m_reserved && !shader->m_apiSpecific)
    ICreatePixelShader(shader);
  // No shader, or one that could not be made, gives null here, and SetPixelShader(nullptr) returns
  // the device to the fixed-function stages.
  IDirect3DPixelShader9* ps = shader ? static_cast<IDirect3DPixelShader9*>(shader->m_apiSpecific) : nullptr;
  m_d3dDevice->SetPixelShader(ps);
  // Constant registers belong to the device, not to a shader, and may hold the previous shader's
  // values, so each bind is followed by a flush of this shader's constants.
  if (ps)
    ShaderConstantsFlush(shader, 1);
}

void CGxDeviceD3d::IShaderConstantsFlush(CGxShaderParamList* list, int force) {
  // Registers of four floats taken by parameter types 0, 1 and 2. A type 2 parameter at register 4
  // fills c4 to c7, so m_value must hold 16 floats. Higher types are not sent but are still marked
  // unchanged.
  static const UINT s_registers[3] = {1, 3, 4};
  for (CGxShaderParam* p = list->Head(); p; p = list->Next(p)) {
    if (!p->m_changed && !force)
      continue;
    if (m_d3dDevice && p->m_type < 3)
      m_d3dDevice->SetPixelShaderConstantF(p->m_register, p->m_value, s_registers[p->m_type]);
    p->m_changed = 0;
  }
}

void CGxDeviceD3d::PixelShaderCreate(CGxPixelShader** shader, const char* filename) {
  CGxDevice::PixelShaderCreate(shader, filename);
  // An entry with m_reserved set has had its Direct3D shader made already; making another would
  // overwrite the held pointer and leak it.
  if (*shader && !(*shader)->m_reserved)
    ICreatePixelShader(*shader);
}

void CGxDeviceD3d::PixelShaderRelease(CGxPixelShader** shader) {
  CGxPixelShader* entry = *shader;
  // Only the last user releases the Direct3D object, and does so before the base call, after which
  // the entry may no longer be usable. Clearing m_reserved keeps IRsSendPixelShader from making
  // the shader again.
  if (entry && entry->m_refCount == 1 && entry->m_apiSpecific) {
    static_cast<IDirect3DPixelShader9*>(entry->m_apiSpecific)->Release();
    entry->m_apiSpecific = nullptr;
    entry->m_reserved    = 0;
  }
  CGxDevice::PixelShaderRelease(shader);
}

// ---- the flush before every draw -----------------------------------------------------------------
void CGxDeviceD3d::IFlush() {
  if (!m_d3dDevice)
    return;
  ILightsFlush();
  uint32_t app = m_appLights.m_masterEnables;
  if (app != m_hwMasterEnables) {
    uint32_t fill = 0;
    // Polygon fill is the only master switch sent from here; lighting, fog, depth and culling are
    // combined with theirs in IRsSendToHw.
    if (MasterEnableChanged(app, m_hwMasterEnables, 0, 0, GxMasterEnable_PolygonFill, &fill))
      m_d3dDevice->SetRenderState(D3DRS_FILLMODE, fill ? D3DFILL_SOLID : D3DFILL_WIREFRAME);
    m_hwMasterEnables = app;
  }
  uint32_t format = m_vertexBufferFormat;
  if (YASSERTTEXT(format < GxVertexBufferFormats_Last, "0")) {
    // The three formats named here take diffuse and ambient from the material set by
    // IMaterialSend; the others take them from the vertex color. Both go through the cache, so
    // draws of like formats cost no call.
    DWORD source = format == GxVBF_PN || format == GxVBF_PNT || format == GxVBF_PNT0T1 ? D3DMCS_MATERIAL : D3DMCS_COLOR1;
    IDsSet(Ds_DiffuseMaterialSource, source);
    IDsSet(Ds_AmbientMaterialSource, source);
  }
  IRsSync(0);
  if (m_xforms[GxXform_World].m_dirty)
    IXformWorldFlush();
  // Stages without a texture are skipped with their dirty flags untouched, so a pending matrix
  // goes out with the first draw that has a texture there.
  for (uint32_t stage = 0; stage < m_caps.m_numTmus; ++stage)
    if (m_appRenderStates[GxRs_Texture0 + stage].m_value.m_p &&
        (m_xforms[GxXform_Tex0 + stage].m_dirty || m_texGen[stage].m_dirty))
      IXformTexFlush(stage);
  IValidatePipeline();
}

// The counter, not the C library's generator, decides: the check is reproducible and leaves
// everybody else's random sequence alone.
void CGxDeviceD3d::IValidatePipeline() {
  m_validateCounter += 1;
  // Only draws whose counter has all the mask's bits clear go on: a mask of 255 would check one
  // draw in 256.
  if (m_validateCounter & GX_D3D_VALIDATE_MASK)
    return;
  // On a lost device validation would fail whatever the states are, so the check is left out.
  if (m_d3dDevice->TestCooperativeLevel() != D3D_OK)
    return;
  DWORD   passes = 0;
  HRESULT hr     = m_d3dDevice->ValidateDevice(&passes);
  // More than one pass also counts as unsupported, since each draw is issued for a single pass. In
  // that case hr is D3D_OK, no row below can match, and the warning is followed by the unknown
  // line.
  if (hr == D3D_OK && passes == 1)
    return;
  GxDebugLog("Gx: (WARN): Unsupported pipeline config expect graphical goo\n");
  // A plain E_FAIL names no cause, so the warning above stands alone.
  if (hr == E_FAIL)
    return;
  for (const CValidateText& t : s_validateTexts)
    if (hr == t.result && hr != D3D_OK) {
      GxDebugLog("%s", t.line);
      return;
    }
  GxDebugLog("\tUnknown\n");
}
