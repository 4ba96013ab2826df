// CGxDeviceOpenGl: the OpenGL state cache, render states, lights, matrices, the viewport, pixel
// shaders and the flush that runs before every draw.
#include "gx/CGxDeviceOpenGL/CGxDeviceOpenGl.h"

#include "gx/CGxDeviceOpenGL/CGxOglInt.h"
#include "gx/CGxDeviceOpenGL/GlExtSupport.h"
#include "gx/GxInt.h"
#include "gx/GxLog.h"

#include <cmath>
#include <cstring>

using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

// Source and destination factor by blending mode. Modes up to GxBlend_AlphaKey switch blending off
// in IRsSendToHw, so their rows are never read.
constexpr GLenum s_blendFactors[GxBlends_Last][2] = {
    {GL_ONE, GL_ZERO},           {GL_ONE, GL_ZERO},
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {GL_SRC_ALPHA, GL_ONE},
    {GL_DST_COLOR, GL_ZERO},     {GL_DST_COLOR, GL_SRC_COLOR},
    {GL_DST_COLOR, GL_ONE},      {GL_ONE_MINUS_SRC_ALPHA, GL_ONE}};
// The last mode, GL_COMBINE, needs more than the mode itself: DsSendToHw then also sets up the
// combiner inputs and scales.
constexpr GLenum s_texEnvModes[GxTexBlends_Last] = {GL_REPLACE, GL_MODULATE, GL_DECAL, GL_ADD, GL_COMBINE};
constexpr GLenum s_fogModes[GxFogStyles_Last]    = {GL_LINEAR, GL_EXP, GL_EXP2};
constexpr GLenum s_depthFuncs[GxCmps_Last]       = {GL_LEQUAL, GL_EQUAL, GL_GEQUAL};
constexpr GLenum s_texGenCoords[4]               = {GL_S, GL_T, GL_R, GL_Q};
// Indexed by coordinate in the order S, T, R, Q, the same order as the Ds_TexGen groups, because
// DsSendToHw derives the index from the entry number.
constexpr GLenum s_texGenEnables[4]              = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};

// S and T, R, Q by texture-coordinate generation 0 to 6.
constexpr GLenum s_texGenModes[GxTexGens_Last][3] = {
    {0, 0, 0},
    {GL_OBJECT_LINEAR, GL_OBJECT_LINEAR, 0},
    {GL_EYE_LINEAR, GL_EYE_LINEAR, 0},
    {GL_EYE_LINEAR, GL_EYE_LINEAR, 0},
    {GL_REFLECTION_MAP, GL_REFLECTION_MAP, 0},
    {GL_NORMAL_MAP, GL_NORMAL_MAP, 0},
    {GL_SPHERE_MAP, 0, 0}};

// The per-unit entries: first entry and the text of their active-unit check.
struct CUnitGroup {
  // The group covers GX_OGL_MAX_TMUS consecutive entries from here, one per unit.
  uint32_t    first;
  const char* text;
};
// These entries end in OpenGL calls that act on whichever unit is active, so DsSet checks that the
// unit of the entry is the active one.
constexpr CUnitGroup s_unitGroups[] = {
    {CGxDeviceOpenGl::Ds_TexTarget0, "(uint)(which - Ds_TexTarget0) == DsGet(Ds_ActiveTexture)"},
    {CGxDeviceOpenGl::Ds_TexGenS0, "(uint)(which - Ds_TexGenS0) == DsGet(Ds_ActiveTexture)"},
    {CGxDeviceOpenGl::Ds_TexGenT0, "(uint)(which - Ds_TexGenT0) == DsGet(Ds_ActiveTexture)"},
    {CGxDeviceOpenGl::Ds_TexGenR0, "(uint)(which - Ds_TexGenR0) == DsGet(Ds_ActiveTexture)"},
    {CGxDeviceOpenGl::Ds_TexGenQ0, "(uint)(which - Ds_TexGenQ0) == DsGet(Ds_ActiveTexture)"},
    {CGxDeviceOpenGl::Ds_TexEnvMode0, "(uint)(which - Ds_TexEnvMode0) == DsGet(Ds_ActiveTexture)"},
    {CGxDeviceOpenGl::Ds_TextureArray0, "(uint)(which - Ds_TextureArray0) == DsGet(Ds_ActiveTexture)"}};

// The cache holds plain 32-bit words, so a float is stored by its bit pattern (1.0f becomes
// 0x3F800000) and BitsFloat turns it back unchanged. A cast would drop the fraction.
uint32_t FloatBits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

// Maps 0 to 255 onto 0 to 1, so a byte of 51 gives 0.2.
void ColorFloats(CImVector c, float* out) {
  out[0] = c.r / 255.0f;
  out[1] = c.g / 255.0f;
  out[2] = c.b / 255.0f;
  out[3] = c.a / 255.0f;
}

// The intensity scales red, green and blue but not alpha. Nothing is clamped: a byte of 255 at
// intensity 2 gives 2.0.
void ScaledColor(CImVector c, float intensity, float* out) {
  out[0] = c.r * intensity / 255.0f;
  out[1] = c.g * intensity / 255.0f;
  out[2] = c.b * intensity / 255.0f;
  out[3] = c.a / 255.0f;
}

void EnableCap(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

void EnableClient(GLenum array, bool on) {
  if (on)
    glEnableClientState(array);
  else
    glDisableClientState(array);
}

// The engine's matrices with z negated for OpenGL's eye space, which looks down -z.
C44Matrix ViewForGl(const C44Matrix& view) {
  // Points are row vectors here, so the third column produces z. Negating it on a copy turns a
  // view depth of 5 into -5 and leaves x and y alone. IProjectionLoad negates its c row to cancel
  // this.
  C44Matrix m = view;
  m.a2 = -m.a2;
  m.b2 = -m.b2;
  m.c2 = -m.c2;
  m.d2 = -m.d2;
  return m;
}

// glLoadMatrixf reads sixteen floats from a0 on, so the members must lie in order from a0 to d3.
// Row-vector matrices stored by rows have the layout OpenGL expects, and no transpose is needed.
void LoadMatrix(const C44Matrix& m) {
  glLoadMatrixf(&m.a0);
}

// Colours and intensities are compared together because ILightSend sends their product; a change
// in either makes the sent colour stale.
bool ColorsDiffer(const CGxLight& a, const CGxLight& b) {
  return a.m_ambColor != b.m_ambColor || a.m_dirColor != b.m_dirColor || a.m_specColor != b.m_specColor ||
         a.m_ambIntensity != b.m_ambIntensity || a.m_dirIntensity != b.m_dirIntensity ||
         a.m_specIntensity != b.m_specIntensity;
}

}  // namespace

// ---- the state cache ---------------------------------------------------------------------------
void CGxDeviceOpenGl::DsReset() {
  // Only the cache changes here, nothing is sent. Zero stands for "off" and for unit 0, which is
  // how a new context starts.
  memset(m_deviceStates, 0, sizeof m_deviceStates);
  // The exception to the zeroes: OpenGL starts with depth writes on.
  m_deviceStates[Ds_DepthMask] = 1;
}

// An index past the table reads as 0.
uint32_t CGxDeviceOpenGl::DsGet(uint32_t which) const {
  return which < DeviceStates_Last ? m_deviceStates[which] : 0;
}

// The way cached state reaches OpenGL: a value equal to the cached one is dropped, anything else
// is stored and passed to DsSendToHw. Changing one of these states by a direct OpenGL call would
// leave the cache wrong, and a later DsSet could then skip a call that is needed.
void CGxDeviceOpenGl::DsSet(uint32_t which, uint32_t value, int force) {
  if (!YASSERTTEXT(which < DeviceStates_Last, "which < DeviceStates_Last"))
    return;
  // With another unit active, the call would change that unit while the cache recorded the change
  // for this one.
  for (const CUnitGroup& group : s_unitGroups)
    if (which >= group.first && which < group.first + GX_OGL_MAX_TMUS)
      YASSERTTEXT(which - group.first == m_deviceStates[Ds_ActiveTexture], group.text);
  uint32_t old = m_deviceStates[which];
  // Force is for start-up, when the cached value may equal the wanted one without ever having been
  // sent.
  if (old == value && !force)
    return;
  m_deviceStates[which] = value;
  // The old value goes along because some entries need it: a texture target must be disabled by
  // its own name before the next one is enabled.
  DsSendToHw(which, old, value);
}

// A per-unit entry of a unit other than the active one: makes that unit active first.
void CGxDeviceOpenGl::DsSetUnit(uint32_t which, uint32_t unit, uint32_t value) {
  DsSet(Ds_ActiveTexture, unit);
  // The caller passes the first entry of a group, so Ds_TexEnvMode0 with unit 2 writes the third
  // entry.
  DsSet(which + unit, value);
}

// Turns one changed entry into OpenGL calls. The per-unit groups are matched by range first and
// act on the active unit; the single entries follow in the switch.
void CGxDeviceOpenGl::DsSendToHw(uint32_t which, uint32_t oldValue, uint32_t v) {
  if (which >= Ds_TexTarget0 && which < Ds_TexTarget0 + 4) {
    // The entry holds the target enum itself, 0 meaning none. The old target goes off first so
    // that two targets are not enabled on one unit.
    if (oldValue)
      glDisable(oldValue);
    if (v)
      glEnable(v);
    return;
  }
  if (which >= Ds_TexGenS0 && which < Ds_TexEnvMode0) {
    // The S, T, R and Q groups follow one another with four units each, so entry offset 9 gives 9
    // / 4 = 2, the R coordinate. Reordering those enum entries would break this.
    uint32_t coord = (which - Ds_TexGenS0) / 4;
    if (v) {
      glTexGeni(s_texGenCoords[coord], GL_TEXTURE_GEN_MODE, (GLint)v);
      // Going from one mode to another leaves generation enabled; the enable is needed only when
      // coming from 0.
      if (!oldValue)
        glEnable(s_texGenEnables[coord]);
    } else {
      glDisable(s_texGenEnables[coord]);
    }
    return;
  }
  if (which >= Ds_TexEnvMode0 && which < Ds_TexEnvMode0 + 4) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLint)v);
    if (v == GL_COMBINE) {
      // Modulate, doubled: texture times the previous stage, alpha modulated alone.
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
      // The doubling: 0.5 times 0.5 gives 0.5 instead of 0.25, and OpenGL clamps the result to 1.
      // The scale applies only in GL_COMBINE mode, so it need not be reset for the other modes.
      glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
      glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
    }
    return;
  }
  // Acts on the client-side active unit, which the Ds_ActiveTexture entry moves together with the
  // server-side one.
  if (which >= Ds_TextureArray0 && which < Ds_TextureArray0 + 4)
    return EnableClient(GL_TEXTURE_COORD_ARRAY, v != 0);
  switch (which) {
    case Ds_DepthMask:
      glDepthMask(v ? GL_TRUE : GL_FALSE);
      break;
    case Ds_ActiveTexture:
      // With a single unit there is nothing to select, and the multitexture entry points are not
      // called.
      if (m_caps.m_numTmus < 2)
        break;
      YASSERTTEXT(v <= m_caps.m_numTmus, "newVal <= m_caps.m_numTmus");
      // OpenGL keeps two selectors: the first steers texture, environment and generation calls,
      // the second the texture-coordinate arrays. Both move together so that one cache entry can
      // describe them.
      g_glExt.glActiveTextureARB(GL_TEXTURE0_ARB + v);
      g_glExt.glClientActiveTextureARB(GL_TEXTURE0_ARB + v);
      break;
    case Ds_NormalArray:       EnableClient(GL_NORMAL_ARRAY, v != 0); break;
    case Ds_ColorArray:        EnableClient(GL_COLOR_ARRAY, v != 0); break;
    case Ds_VertexArrayRange:  break;   // no vertex-array-range storage on this device
    case Ds_PolygonOffsetFill: EnableCap(GL_POLYGON_OFFSET_FILL, v != 0); break;
    // The cached word is the factor's bit pattern; the constant units term stays at -1.
    case Ds_PolygonOffset:     glPolygonOffset(BitsFloat(v), -1.0f); break;
    case Ds_Blend:             EnableCap(GL_BLEND, v != 0); break;
    case Ds_AlphaTest:         EnableCap(GL_ALPHA_TEST, v != 0); break;
    // Without the extension this entry and the three after it change only in the cache, since
    // OpenGL would reject the unknown capability.
    case Ds_RegisterCombiners:
      if (GlExtHas(GlExt_RegisterCombiners))
        EnableCap(GL_REGISTER_COMBINERS_NV, v != 0);
      break;
    case Ds_PerStageConstants:
      if (GlExtHas(GlExt_RegisterCombiners2))
        EnableCap(GL_PER_STAGE_CONSTANTS_NV, v != 0);
      break;
    case Ds_TextureShader:
      if (GlExtHas(GlExt_TextureShader))
        EnableCap(GL_TEXTURE_SHADER_NV, v != 0);
      break;
    case Ds_FragmentProgram:
      if (GlExtHas(GlExt_FragmentProgram))
        EnableCap(GL_FRAGMENT_PROGRAM_ARB, v != 0);
      break;
    case Ds_MatrixMode:        glMatrixMode(v); break;
    // Both factors share one word, the source in the upper half: GL_SRC_ALPHA (0x0302) with
    // GL_ONE_MINUS_SRC_ALPHA (0x0303) is 0x03020303. One comparison in DsSet thus covers the pair.
    case Ds_BlendFunc:         glBlendFunc(v >> 16, v & 0xFFFF); break;
    default:                   break;
  }
}

// ---- colour sources ------------------------------------------------------------------------------
void CGxDeviceOpenGl::IColorSet(int32_t source, const float* value) {
  // Cs_Array has no single value to store, as its colours come from the vertex data.
  if (!YASSERTTEXT(source != Cs_Array, "source != Cs_Array") || source < 0 || source > Cs_Constant)
    return;
  // Only the stored value and its dirty flag change here. IFlush makes the glColor call, so
  // several changes between two draws cost one call.
  if (memcmp(m_colorValue[source], value, sizeof m_colorValue[source])) {
    memcpy(m_colorValue[source], value, sizeof m_colorValue[source]);
    m_colorDirty[source] = 1;
  }
}

// Selecting a source sends nothing by itself; the flag makes IFlush send that source's colour even
// if its value has not changed.
void CGxDeviceOpenGl::IColorSelect(int32_t source) {
  if (m_colorSource != source) {
    m_colorSource        = source;
    m_colorSourceChanged = 1;
  }
}

// ---- the initial state ---------------------------------------------------------------------------
void CGxDeviceOpenGl::IStateInit() {
  // The cache must be cleared before the first DsSet below, or values left from an earlier context
  // could suppress calls that the new one needs.
  DsReset();
  m_colorSource        = Cs_None;
  m_colorSourceChanged = 1;
  m_colorDirty[0] = m_colorDirty[1] = 1;
  // A new context is taken as having all masters on, so the first IFlush acts only on those that
  // are off.
  m_hwMasterEnables    = GX_MASTERENABLES_ALL;
  DsSet(Ds_MatrixMode, GL_MODELVIEW, 1);
  // OpenGL transforms an eye plane by the inverse of the current model-view matrix when it is set.
  // The identity keeps the planes below exactly as written.
  glLoadIdentity();
  // OpenGL's default planes for R and Q are all zero. These make R generate z and Q generate w,
  // for both eye-linear and object-linear modes.
  static const GLfloat planeR[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  static const GLfloat planeQ[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (uint32_t unit = 0; unit < m_caps.m_numTmus; ++unit) {
    // Forced because the cleared cache already reads 0, which would suppress the call for unit 0.
    DsSet(Ds_ActiveTexture, unit, 1);
    glTexGenfv(GL_R, GL_EYE_PLANE, planeR);
    glTexGenfv(GL_R, GL_OBJECT_PLANE, planeR);
    glTexGenfv(GL_Q, GL_EYE_PLANE, planeQ);
    glTexGenfv(GL_Q, GL_OBJECT_PLANE, planeQ);
  }
  DsSet(Ds_ActiveTexture, 0);
  static const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  // Specular light is added after texturing, so a dark texture does not darken highlights.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  // OpenGL transforms a light position by the model-view matrix current at the glLight call, so
  // the view alone must be loaded before the lights go out. ILoadModelView puts the combined
  // matrix back afterwards.
  ILoadView();
  for (uint32_t i = 0; i < Gx_MaxLights; ++i)
    ILightSend(i, m_appLights.m_lights[i], 1);
  ILoadModelView();
  glEnableClientState(GL_VERTEX_ARRAY);
  // With colour material on, glColor supplies the ambient and diffuse material. That is why
  // GxRs_MatDiffuse goes through IColorSet and not through glMaterial.
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  // Stays on: IViewportLoad keeps the scissor box equal to the viewport, which also confines
  // clears, as they ignore the viewport but obey the scissor.
  glEnable(GL_SCISSOR_TEST);
  // Rows are read as tightly packed. With OpenGL's default of 4, a row of three RGB pixels would
  // be read as 12 bytes, not 9.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (CGxMatrixStack& stack : m_xforms)
    stack.m_dirty = 1;
  for (CGxMatrixStack& stack : m_texGen)
    stack.m_dirty = 1;
}

// ---- render states -------------------------------------------------------------------------------
void CGxDeviceOpenGl::IRsSendMasterEnabled(GLenum glCap, EGxRenderState which, uint32_t masterEnable) {
  // The capability is on only when both the state and its master are on, so a master that is off
  // overrides a state of 1.
  EnableCap(glCap, m_appRenderStates[which].m_value.m_i[0] && MasterEnable(masterEnable));
}

// Sends the application's value of one state. The integer, float and colour below are readings of
// the same stored value, and each case uses the one that fits its state.
void CGxDeviceOpenGl::IRsSendToHw(EGxRenderState which) {
  const CGxStateValue& value = m_appRenderStates[which].m_value;
  int32_t  i = value.m_i[0];
  float    f = value.m_f[0];
  float    c[4];
  ColorFloats(CImVector(value.m_u[0]), c);
  switch (which) {
    case GxRs_PolygonOffset: {
      float factor = f * -16.0f;
      // Zero turns the offset off altogether; the -0.0 that comes from f = 0 also compares equal.
      // An offset of 0.5 gives a factor of -8, which pulls the surface towards the viewer.
      if (factor == 0.0f) {
        DsSet(Ds_PolygonOffsetFill, 0);
      } else {
        DsSet(Ds_PolygonOffset, FloatBits(factor));
        DsSet(Ds_PolygonOffsetFill, 1);
      }
      break;
    }
    case GxRs_MatDiffuse:
      // The colour is only stored here and goes out at the end of IFlush, after the render states.
      IColorSet(Cs_Material, c);
      IColorSelect(Cs_Material);
      break;
    case GxRs_MatEmissive:     glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c); break;
    case GxRs_MatSpecular:     glMaterialfv(GL_FRONT, GL_SPECULAR, c); break;
    case GxRs_MatSpecularExp:  glMaterialf(GL_FRONT, GL_SHININESS, f); break;
    case GxRs_NormalizeNormals: EnableCap(GL_NORMALIZE, i != 0); break;
    case GxRs_SceneAmbient:    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c); break;
    case GxRs_BlendingMode:
      // Opaque modes and values outside the table disable blending and leave the cached blend
      // function as it was.
      if (i <= GxBlend_AlphaKey || i >= GxBlends_Last) {
        DsSet(Ds_Blend, 0);
      } else {
        DsSet(Ds_Blend, 1);
        DsSet(Ds_BlendFunc, s_blendFactors[i][0] << 16 | s_blendFactors[i][1]);
      }
      break;
    case GxRs_AlphaRef:
      // A reference of 0 would pass every pixel, so the test is switched off. Otherwise pixels at
      // or above the reference stay: 128 compares against about 0.502.
      if (i <= 0) {
        DsSet(Ds_AlphaTest, 0);
      } else {
        glAlphaFunc(GL_GEQUAL, i / 255.0f);
        DsSet(Ds_AlphaTest, 1);
      }
      break;
    case GxRs_FogMode:
      // The unsigned cast makes a negative value large, so one comparison rejects both ends of the
      // range.
      if ((uint32_t)i < GxFogStyles_Last)
        glFogi(GL_FOG_MODE, (GLint)s_fogModes[i]);
      break;
    case GxRs_FogStart:        glFogf(GL_FOG_START, f); break;
    case GxRs_FogEnd:          glFogf(GL_FOG_END, f); break;
    case GxRs_FogDensity:      glFogf(GL_FOG_DENSITY, f); break;
    case GxRs_FogColor:        glFogfv(GL_FOG_COLOR, c); break;
    case GxRs_Lighting:        IRsSendMasterEnabled(GL_LIGHTING, which, GxMasterEnable_Lighting); break;
    case GxRs_Fog:             IRsSendMasterEnabled(GL_FOG, which, GxMasterEnable_Fog); break;
    case GxRs_DepthTest:       IRsSendMasterEnabled(GL_DEPTH_TEST, which, GxMasterEnable_DepthTest); break;
    case GxRs_Culling:         IRsSendMasterEnabled(GL_CULL_FACE, which, GxMasterEnable_Culling); break;
    case GxRs_DepthFunc:
      if ((uint32_t)i < GxCmps_Last)
        glDepthFunc(s_depthFuncs[i]);
      break;
    case GxRs_DepthWrite:
      DsSet(Ds_DepthMask, MasterEnable(GxMasterEnable_DepthWrite) ? (uint32_t)(i != 0) : 0);
      break;
    case GxRs_Texture0: case GxRs_Texture1: case GxRs_Texture2: case GxRs_Texture3:
      IRsSendTexture(which - GxRs_Texture0, static_cast<CGxTex*>(value.m_p));
      break;
    case GxRs_ColorOp0: case GxRs_ColorOp1: case GxRs_ColorOp2: case GxRs_ColorOp3: {
      uint32_t unit = which - GxRs_ColorOp0;
      if (unit < m_caps.m_numTmus && (uint32_t)i < GxTexBlends_Last)
        DsSetUnit(Ds_TexEnvMode0, unit, s_texEnvModes[i]);
      break;
    }
    case GxRs_LodBias0: case GxRs_LodBias1: case GxRs_LodBias2: case GxRs_LodBias3: {
      uint32_t unit = which - GxRs_LodBias0;
      if (!GlExtHas(GlExt_TextureLodBias) || unit >= m_caps.m_numTmus)
        break;
      DsSet(Ds_ActiveTexture, unit);
      glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, f);
      break;
    }
    case GxRs_TexGen0: case GxRs_TexGen1: case GxRs_TexGen2: case GxRs_TexGen3:
      IRsSendTexGen(which - GxRs_TexGen0, i);
      break;
    case GxRs_TexTransform0: case GxRs_TexTransform1: case GxRs_TexTransform2: case GxRs_TexTransform3:
      // The style itself is not sent. ITexMatricesFlush reads it later in the same flush, and the
      // dirty mark makes it rebuild the unit's matrix.
      m_xforms[GxXform_Tex0 + (which - GxRs_TexTransform0)].m_dirty = 1;
      break;
    case GxRs_PixelShader:
      IRsSendPixelShader(static_cast<CGxPixelShader*>(value.m_p));
      break;
    default:
      break;
  }
}

void CGxDeviceOpenGl::IRsSendTexture(uint32_t unit, CGxTex* texId) {
  if (unit >= m_caps.m_numTmus)
    return;
  DsSet(Ds_ActiveTexture, unit);
  // No texture means no enabled target, so the unit drops out of texturing.
  if (!texId) {
    DsSet(Ds_TexTarget0 + unit, 0);
    return;
  }
  DsSet(Ds_TexTarget0 + unit, GL_TEXTURE_2D);
  IOglTexBind(texId, unit);
  // An update still pending is done right after the bind, so the coming draw does not use old
  // contents.
  if (texId->m_needsUpdate || texId->m_needsFlagUpdate)
    IOglTexUpload(texId, unit);
  ITexMarkAsUsed(texId);
}

// Generation 2 derives its matrix from the view; the others need none.
void CGxDeviceOpenGl::IRsSendTexGen(uint32_t unit, int32_t value) {
  if (!YASSERTTEXT((uint32_t)value < GxTexGens_Last, "value <= 6") || unit >= m_caps.m_numTmus)
    return;
  DsSet(Ds_ActiveTexture, unit);
  const GLenum* modes = s_texGenModes[value];
  // S and T share the first mode. Sphere mapping has only that one, so R and Q get 0 and their
  // generation is disabled.
  DsSet(Ds_TexGenS0 + unit, modes[0]);
  DsSet(Ds_TexGenT0 + unit, modes[0]);
  DsSet(Ds_TexGenR0 + unit, modes[1]);
  DsSet(Ds_TexGenQ0 + unit, modes[2]);
  CGxMatrixStack& gen = m_texGen[unit];
  // The identity lets the caller's texture matrix act alone in ITexMatricesFlush. The mark is
  // needed because the matrix of an earlier view-linear mode may still be loaded.
  if (value != GxTexGen_ViewLinear) {
    gen.SetIdentity();
    gen.m_dirty = 1;
    return;
  }
  ITexGenFromView(unit);
}

// The view-linear generation matrix: eye space back to view space, from the current view.
void CGxDeviceOpenGl::ITexGenFromView(uint32_t unit) {
  C44Matrix v = ViewForGl(m_xforms[GxXform_View].TopConst());
  C44Matrix& m = m_texGen[unit].Top();
  // Copies the diagonal and the last column; the next line swaps the rest of the 3x3 part across
  // the diagonal. For a rotation that transpose is the inverse. Reading from v, not m, keeps the
  // swaps from using values already overwritten.
  m = v;
  m.a1 = v.b0; m.a2 = v.c0; m.b0 = v.a1; m.b2 = v.c1; m.c0 = v.a2; m.c1 = v.b2;
  m.d0 = -v.d0; m.d1 = -v.d1; m.d2 = -v.d2;
}

void CGxDeviceOpenGl::IRsSendPixelShader(CGxPixelShader* shader) {
  // A shader without a program here, such as one the driver refused, draws through the
  // fixed-function pipeline.
  if (!shader || !shader->m_apiSpecific) {
    DsSet(Ds_FragmentProgram, 0);
    return;
  }
  if (m_caps.m_pixelShaderTarget != CGxPixelShader::Target_arbfp1 || !GlExtHas(GlExt_FragmentProgram))
    return;
  g_glExt.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, (GLuint)(uintptr_t)shader->m_apiSpecific);
  DsSet(Ds_FragmentProgram, 1);
}

// ---- pixel shaders -------------------------------------------------------------------------------
// A program the driver refuses is logged, and the shader then has no code on this device.
void CGxDeviceOpenGl::ICreateProgram(CGxPixelShader* shader) {
  // A shader that already has a program is left alone, so the call can be repeated over the whole
  // list.
  if (shader->m_apiSpecific || !shader->m_code.Count() || !m_glContext || !GlExtHas(GlExt_FragmentProgram))
    return;
  if (m_caps.m_pixelShaderTarget == CGxPixelShader::Target_nvrc) {
    static int s_logged;
    if (!s_logged++)
      GxLog("CGxDeviceOpenGl: register-combiner shaders are not supported; shaders stay off");
    return;
  }
  if (m_caps.m_pixelShaderTarget != CGxPixelShader::Target_arbfp1)
    return;
  uint32_t length = shader->m_code.Count();
  // Trailing zero bytes are not program text: code of "abc" and two zeroes has a count of 5 and a
  // length of 3.
  while (length && !shader->m_code.Data()[length - 1])
    --length;
  // The driver reads the text up to a terminator whatever length it is given, and a file's code
  // has none of its own.
  TYGrowableArray<char> text;
  text.SetCount(length + 1);
  memcpy(text.Data(), shader->m_code.Data(), length);
  text.Data()[length] = 0;
  GLuint program = 0;
  g_glExt.glGenProgramsARB(1, &program);
  g_glExt.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
  g_glExt.glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, (GLsizei)length, text.Data());
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  // OpenGL reports -1 when the program was accepted, otherwise the byte offset of the error.
  if (position != -1) {
    const GLubyte* text = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    GxLog("CGxDeviceOpenGl: %s: fragment program error at %d: %s", shader->m_key.m_str ? shader->m_key.m_str : "?",
          (int)position, text ? reinterpret_cast<const char*>(text) : "");
    g_glExt.glDeleteProgramsARB(1, &program);
    // Without code, the count check at the top stops further attempts to build this shader, so the
    // error is logged once and not at each rebuild.
    shader->m_code.Clear();
    program = 0;
  }
  // The program bound here is not the bound shader's: the next flush binds that one again.
  IRsForceSend(GxRs_PixelShader);
  // The program's number is kept in the pointer field itself; 0 becomes null, which the other
  // methods read as "no program".
  shader->m_apiSpecific = (void*)(uintptr_t)program;
  GetError();
}

// Once the context is gone the number is merely forgotten. The code text stays, so ICreateProgram
// can build the program again.
void CGxDeviceOpenGl::IReleaseProgram(CGxPixelShader* shader) {
  GLuint program = (GLuint)(uintptr_t)shader->m_apiSpecific;
  if (program && m_glContext && GlExtHas(GlExt_FragmentProgram))
    g_glExt.glDeleteProgramsARB(1, &program);
  shader->m_apiSpecific = nullptr;
}

void CGxDeviceOpenGl::PixelShaderCreate(CGxPixelShader** shader, const char* filename) {
  CGxDevice::PixelShaderCreate(shader, filename);
  if (*shader)
    ICreateProgram(*shader);
}

void CGxDeviceOpenGl::PixelShaderRelease(CGxPixelShader** shader) {
  // A count of 1 means this call drops the last reference. The program goes first, while the
  // shader object can still be read.
  if (*shader && (*shader)->m_refCount == 1)
    IReleaseProgram(*shader);
  CGxDevice::PixelShaderRelease(shader);
}

// A program made again has lost its constants: every parameter is sent at the next flush.
void CGxDeviceOpenGl::IShaderProgramsCreate() {
  for (CGxPixelShader* shader = m_pixelShaders.Head(); shader; shader = m_pixelShaders.Next(shader)) {
    ICreateProgram(shader);
    if (!shader->m_apiSpecific)
      continue;
    for (CGxShaderParamList& list : shader->m_params)
      for (CGxShaderParam* p = list.Head(); p; p = list.Next(p))
        p->m_changed = 1;
    shader->m_constantsChanged = 1;
  }
}

void CGxDeviceOpenGl::IShaderProgramsRelease() {
  for (CGxPixelShader* shader = m_pixelShaders.Head(); shader; shader = m_pixelShaders.Next(shader))
    IReleaseProgram(shader);
}

// One call per four-float register of each parameter sent.
void CGxDeviceOpenGl::IShaderConstantsFlush(CGxShaderParamList* list, int force) {
  // Registers by parameter type: types 0, 1 and 2 take 1, 3 and 4. An unknown type takes none and
  // sends nothing.
  static const uint32_t s_registers[3] = {1, 3, 4};
  bool send = m_glContext && GlExtHas(GlExt_FragmentProgram);
  for (CGxShaderParam* p = list->Head(); p; p = list->Next(p)) {
    if (!p->m_changed && !force)
      continue;
    uint32_t registers = p->m_type < 3 ? s_registers[p->m_type] : 0;
    // Local parameters belong to the program bound at the time, so the shader must be bound before
    // this runs. A three-register parameter at register 5 fills 5, 6 and 7 from floats 0, 4 and 8
    // on.
    for (uint32_t r = 0; send && r < registers; ++r)
      g_glExt.glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, p->m_register + r, p->m_value + 4 * r);
    p->m_changed = 0;
  }
}

// ---- lights --------------------------------------------------------------------------------------
void CGxDeviceOpenGl::ILoadView() {
  // The view without the world matrix, as light positions are not relative to the object being
  // drawn.
  DsSet(Ds_MatrixMode, GL_MODELVIEW);
  LoadMatrix(ViewForGl(m_xforms[GxXform_View].TopConst()));
}

void CGxDeviceOpenGl::ILoadModelView() {
  DsSet(Ds_MatrixMode, GL_MODELVIEW);
  // With row vectors the left matrix applies first: world, then view.
  LoadMatrix(m_xforms[GxXform_World].TopConst() * ViewForGl(m_xforms[GxXform_View].TopConst()));
  // Both marks are cleared together because the loaded matrix holds both.
  m_xforms[GxXform_World].m_dirty = 0;
  m_xforms[GxXform_View].m_dirty  = 0;
}

// Sends what differs from the copy last sent (everything when forced); the view must be loaded.
void CGxDeviceOpenGl::ILightSend(uint32_t index, const CGxLight& light, int force) {
  CGxLight& sent  = m_hwLights.m_lights[index];
  GLenum    which = GL_LIGHT0 + index;
  // The position is sent without comparing it, since the view may have changed even if the light
  // did not. A disabled light skips it and gets it when it is enabled.
  if (light.IsEnabled()) {
    GLfloat position[4];
    const NQuillan::C3Vector& p = light.m_position;
    if (light.IsPositional()) {
      position[0] = p.x, position[1] = p.y, position[2] = p.z, position[3] = 1.0f;
    } else {
      // The stored vector is the direction in which the light travels, while OpenGL wants the one
      // towards the light, with w = 0. So (0, 0, -2) has a squared length of 4, a scale of 0.5,
      // and is sent as (0, 0, 1).
      float length2 = p.x * p.x + p.y * p.y + p.z * p.z;
      // Vectors already close to unit length skip the square root, and a zero vector keeps a scale
      // of 1, which avoids a division by zero.
      float scale   = std::fabs(length2 - 1.0f) <= 1.0f / (1 << 22) || length2 <= 0.0f ? 1.0f : 1.0f / std::sqrt(length2);
      position[0] = -p.x * scale, position[1] = -p.y * scale, position[2] = -p.z * scale, position[3] = 0.0f;
    }
    glLightfv(which, GL_POSITION, position);
  }
  if (force || light.IsEnabled() != sent.IsEnabled())
    EnableCap(which, light.IsEnabled());
  if (force || ColorsDiffer(light, sent)) {
    GLfloat color[4];
    ScaledColor(light.m_ambColor, light.m_ambIntensity, color);
    glLightfv(which, GL_AMBIENT, color);
    ScaledColor(light.m_dirColor, light.m_dirIntensity, color);
    glLightfv(which, GL_DIFFUSE, color);
    ScaledColor(light.m_specColor, light.m_specIntensity, color);
    glLightfv(which, GL_SPECULAR, color);
  }
  if (force || light.m_constantAttenuation != sent.m_constantAttenuation)
    glLightf(which, GL_CONSTANT_ATTENUATION, light.m_constantAttenuation);
  if (force || light.m_linearAttenuation != sent.m_linearAttenuation)
    glLightf(which, GL_LINEAR_ATTENUATION, light.m_linearAttenuation);
  if (force || light.m_quadraticAttenuation != sent.m_quadraticAttenuation)
    glLightf(which, GL_QUADRATIC_ATTENUATION, light.m_quadraticAttenuation);
  // Must come after the comparisons above, which need the copy as it was last sent.
  sent = light;
  m_hwLights.m_lightDirty[index] = 0;
}

// Light positions live in eye space: a changed view re-sends every light's position.
void CGxDeviceOpenGl::ILightsFlush(int force) {
  bool viewChanged  = m_xforms[GxXform_View].m_dirty != 0;
  bool worldChanged = m_xforms[GxXform_World].m_dirty != 0;
  bool viewLoaded   = false;
  for (uint32_t i = 0; i < Gx_MaxLights; ++i) {
    // A change of the world matrix alone re-sends no light.
    if (!force && !viewChanged && !m_hwLights.m_lightDirty[i])
      continue;
    // Loaded at most once per call, and only if some light is actually sent.
    if (!viewLoaded)
      ILoadView();
    viewLoaded = true;
    ILightSend(i, m_appLights.m_lights[i], force);
  }
  // Needed after any light was sent, because ILoadView left the view alone in the model-view
  // matrix and vertices would miss their world transform.
  if (viewLoaded || worldChanged || viewChanged)
    ILoadModelView();
}

// ---- matrices and viewport -------------------------------------------------------------------------
void CGxDeviceOpenGl::IProjectionLoad() {
  if (!m_glContext)
    return;
  C44Matrix m = m_projection;
  // Cancels the z flip of ViewForGl: this row multiplies eye-space z, and -5 times -c equals 5
  // times c. The copy keeps m_projection in the engine's form.
  m.c0 = -m.c0, m.c1 = -m.c1, m.c2 = -m.c2, m.c3 = -m.c3;
  // While this master is off, the rows that multiply x, y and z shrink to a fifth and d stays, as
  // if eye space were scaled by 0.2. An orthographic matrix, whose d3 is 1, is left alone. IFlush
  // loads the projection again when this master changes.
  if (!MasterEnable(GxMasterEnable_ClearColor) && m.d3 != 1.0f) {
    m.a0 *= 0.2f, m.a1 *= 0.2f, m.a2 *= 0.2f, m.a3 *= 0.2f;
    m.b0 *= 0.2f, m.b1 *= 0.2f, m.b2 *= 0.2f, m.b3 *= 0.2f;
    m.c0 *= 0.2f, m.c1 *= 0.2f, m.c2 *= 0.2f, m.c3 *= 0.2f;
  }
  // Into a target the image is turned upside down, so its first row is the top one.
  if (m_rtTexture && !m_caps.m_rttOrientation)
    m.a1 = -m.a1, m.b1 = -m.b1, m.c1 = -m.c1, m.d1 = -m.d1;
  DsSet(Ds_MatrixMode, GL_PROJECTION);
  LoadMatrix(m);
  DsSet(Ds_MatrixMode, GL_MODELVIEW);
}

// The projection is loaded at once and does not wait for IFlush as world and view do.
void CGxDeviceOpenGl::XformSetProjection(const C44Matrix& matrix) {
  CGxDevice::XformSetProjection(matrix);
  IProjectionLoad();
}

// A unit generating view-linear coordinates takes its matrix from the new view: the state
// itself may not change again (a unit that keeps generation 2 from frame to frame is not sent).
void CGxDeviceOpenGl::XformSetView(const C44Matrix& matrix) {
  CGxDevice::XformSetView(matrix);
  // Makes the next ILightsFlush send the lights again and reload the model-view matrix.
  m_xforms[GxXform_View].m_dirty = 1;
  // Looks at the states last sent. A unit that is only about to switch to generation 2 gets its
  // matrix from IRsSendTexGen when that state is sent.
  for (uint32_t unit = 0; unit < m_caps.m_numTmus && unit < GX_OGL_MAX_TMUS; ++unit)
    if (m_hwRenderStates[GxRs_TexGen0 + unit].m_value.m_i[0] == GxTexGen_ViewLinear)
      ITexGenFromView(unit);
}

// Fractions of the render rectangle (a target's own size while one is set).
void CGxDeviceOpenGl::IViewportLoad() {
  if (!m_glContext)
    return;
  const NQuillan::CRect& render = RenderRect();
  float w = render.r - render.l, h = render.b - render.t;
  const float* v = m_viewport;
  int32_t x = (int32_t)(v[0] * w);
  int32_t y = (int32_t)(v[2] * h);
  // Measured from the truncated left edge, so neighbouring viewports meet without a gap: 801
  // pixels split at 0.5 give 0 to 400 and then 401 pixels from 400 on.
  GLsizei width  = (GLsizei)(v[1] * w - x);
  GLsizei height = (GLsizei)(v[3] * h - y);
  // The image in a target is upside down, so the rectangle is mirrored too: in a height of 100, y
  // = 10 with height 30 becomes y = 60.
  if (m_rtTexture && !m_caps.m_rttOrientation)
    y = (int32_t)(h - y - height);
  glViewport(x, y, width, height);
  glScissor(x, y, width, height);
  glDepthRange(v[4], v[5]);
}

void CGxDeviceOpenGl::XformSetViewport(float minX, float maxX, float minY, float maxY, float minZ, float maxZ) {
  CGxDevice::XformSetViewport(minX, maxX, minY, maxY, minZ, maxZ);
  IViewportLoad();
}

void CGxDeviceOpenGl::ITexMatricesFlush() {
  bool any = false;
  for (uint32_t unit = 0; unit < m_caps.m_numTmus; ++unit) {
    CGxMatrixStack& tex = m_xforms[GxXform_Tex0 + unit];
    CGxMatrixStack& gen = m_texGen[unit];
    if (!tex.m_dirty && !gen.m_dirty)
      continue;
    // Each unit has its own texture matrix, so the unit must be active before its matrix is
    // loaded.
    DsSet(Ds_ActiveTexture, unit);
    DsSet(Ds_MatrixMode, GL_TEXTURE);
    any = true;
    int32_t style = m_appRenderStates[GxRs_TexTransform0 + unit].m_value.m_i[0];
    if (style == GxTS_PassThru)
      glLoadIdentity();
    else if (YASSERTTEXT(style == GxTS_Transform || style == GxTS_Proj, "0"))
      // Generation first (view-linear: eye space back to camera-relative world space), then the
      // caller's texture matrix, which is written for those world-space coordinates.
      LoadMatrix(gen.TopConst() * tex.TopConst());
    tex.m_dirty = 0;
    gen.m_dirty = 0;
  }
  // The matrix mode was changed only if some unit was sent, and only then is it put back.
  if (any)
    DsSet(Ds_MatrixMode, GL_MODELVIEW);
}

// A bound texture marked dirty since it was bound uploads at its next use: this draw.
void CGxDeviceOpenGl::ITexBoundUpload() {
  for (uint32_t unit = 0; unit < m_caps.m_numTmus; ++unit) {
    // Reads the states last sent, that is, the textures really bound to the units, not those
    // merely requested.
    CGxTex* texId = static_cast<CGxTex*>(m_hwRenderStates[GxRs_Texture0 + unit].m_value.m_p);
    if (!texId || (!texId->m_needsUpdate && !texId->m_needsFlagUpdate))
      continue;
    DsSet(Ds_ActiveTexture, unit);
    IOglTexUpload(texId, unit);
  }
}

// ---- the flush -------------------------------------------------------------------------------------
void CGxDeviceOpenGl::IFlush() {
  ILightsFlush(0);
  uint32_t masters = m_appLights.m_masterEnables;
  // Leaves a 1 for each master that differs from the last flush, so unchanged masters cost no
  // call.
  uint32_t changed = masters ^ m_hwMasterEnables;
  if (changed & (1u << GxMasterEnable_PolygonFill))
    glPolygonMode(GL_FRONT_AND_BACK, masters & (1u << GxMasterEnable_PolygonFill) ? GL_FILL : GL_LINE);
  // Recorded before the projection is loaded, so the next flush compares against these masters.
  m_hwMasterEnables = masters;
  if (changed & (1u << GxMasterEnable_ClearColor))
    IProjectionLoad();
  // Comes before the two calls below: textures must be bound before pending uploads are looked
  // for, and generation modes and transform styles must be settled before the texture matrices are
  // built from them.
  IRsSync(0);
  ITexBoundUpload();
  ITexMatricesFlush();
  // Nothing to send when the source is the same and its value is clean. The range tests come first
  // because only Cs_Material to Cs_Constant have a dirty flag to read.
  if (!m_colorSourceChanged && (m_colorSource < 0 || m_colorSource > Cs_Constant || !m_colorDirty[m_colorSource]))
    return;
  if (!YASSERTTEXT(m_colorSource >= Cs_Material && m_colorSource <= Cs_Array, "0"))
    return;
  // A changed source sends its value even if clean, because the current OpenGL colour may still be
  // that of another source. With Cs_Array the vertices bring their own colours, so no call is
  // made.
  if (m_colorSource != Cs_Array) {
    glColor4fv(m_colorValue[m_colorSource]);
    m_colorDirty[m_colorSource] = 0;
  }
  m_colorSourceChanged = 0;
}
