// CGxDevice: render states. Setters store only changed values, journal the old value once per
// push level and list the state as dirty; the flush sends the dirty states whose value differs
// from the copy last sent.
#include "gx/CGxDevice.h"

#include "gx/GxInt.h"
#include "YErr.h"

#include <cstring>

using NQuillan::CImVector;

namespace {

constexpr int32_t s_blendAlphaRef[GxBlends_Last] = {0, 224, 1, 1, 1, 1, 1, 0};

// States 14, 15, 16, 18 and 19, re-sent when master enables 0 to 4 change.
constexpr EGxRenderState s_masterEnableState[5] = {GxRs_Lighting, GxRs_Fog, GxRs_DepthTest, GxRs_DepthWrite,
                                                   GxRs_Culling};

constexpr EGxRsType s_rsType[GxRenderStates_Last] = {
    GxRsType_Float, GxRsType_Color, GxRsType_Color, GxRsType_Color,     // 0 .. 3
    GxRsType_Float, GxRsType_Int,   GxRsType_Color, GxRsType_Int,       // 4 .. 7
    GxRsType_Int,   GxRsType_Int,   GxRsType_Float, GxRsType_Float,     // 8 .. 11
    GxRsType_Float, GxRsType_Color, GxRsType_Int,   GxRsType_Int,       // 12 .. 15
    GxRsType_Int,   GxRsType_Int,   GxRsType_Int,   GxRsType_Int,       // 16 .. 19
    GxRsType_Ptr,   GxRsType_Ptr,   GxRsType_Ptr,   GxRsType_Ptr,       // 20 .. 23
    GxRsType_Int,   GxRsType_Int,   GxRsType_Int,   GxRsType_Int,       // 24 .. 27
    GxRsType_Float, GxRsType_Float, GxRsType_Float, GxRsType_Float,     // 28 .. 31
    GxRsType_Int,   GxRsType_Int,   GxRsType_Int,   GxRsType_Int,       // 32 .. 35
    GxRsType_Int,   GxRsType_Int,   GxRsType_Int,   GxRsType_Int,       // 36 .. 39
    GxRsType_Ptr,   GxRsType_Ptr};                                      // 40, 41

const char* const s_textureIntText[4] = {
    "!value || which != GxRs_Texture0", "!value || which != GxRs_Texture1",
    "!value || which != GxRs_Texture2", "!value || which != GxRs_Texture3"};

CGxStateValue IntValue(int32_t value) {
  CGxStateValue v;
  v.m_i[0] = v.m_i[1] = v.m_i[2] = value;
  v.m_u[3] = 0;
  return v;
}

CGxStateValue FloatValue(float v0, float v1, float v2) {
  CGxStateValue v;
  v.m_f[0] = v0;
  v.m_f[1] = v1;
  v.m_f[2] = v2;
  v.m_u[3] = 0;
  return v;
}

CGxStateValue PtrValue(void* value) {
  CGxStateValue v;
  v.m_u[2] = v.m_u[3] = 0;
  v.m_p = value;
  return v;
}

bool IsTextureState(EGxRenderState which) {
  return which >= GxRs_Texture0 && which <= GxRs_Texture3;
}

// A pointer state takes no other value's bits as an address: a report that lets the caller go on
// (a debugger's "continue") must not leave a wild pointer for the back end to bind.
bool RefusesValue(EGxRenderState which, uint32_t bits) {
  return bits && s_rsType[which] == GxRsType_Ptr;
}

}  // namespace

EGxRsType GxRsType(EGxRenderState which) {
  return (uint32_t)which < GxRenderStates_Last ? s_rsType[which] : GxRsType_Int;
}

// ---- storing ---------------------------------------------------------------------------------
void CGxDevice::IRsStore(EGxRenderState which, const CGxStateValue& value) {
  CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  if (!rs.m_dirty) {
    *m_dirtyStates.New() = which;
    rs.m_dirty = 1;
  }
  uint32_t depth = mStackOffsets.Count();
  if (rs.m_stackDepth != depth) {
    CGxPushedRenderState* pushed = m_pushedStates.New();
    pushed->m_which      = which;
    pushed->m_stackDepth = rs.m_stackDepth;
    pushed->m_value      = rs.m_value;
    rs.m_stackDepth      = depth;
  }
  rs.m_value = value;
}

// A state number beyond the table is the array's index report, and nothing is stored.
bool CGxDevice::IRsValid(EGxRenderState which) const {
  return (uint32_t)which < GxRenderStates_Last || (m_appRenderStates.CheckIndex((uint32_t)which), false);
}

void CGxDevice::RsSet(EGxRenderState which, int32_t value) {
  if (!IRsValid(which))
    return;
  if (IsTextureState(which))
    GX_ASSERT(!value, s_textureIntText[which - GxRs_Texture0]);
  if (RefusesValue(which, (uint32_t)value))
    return;
  if (m_appRenderStates.Data()[which].m_value.m_i[0] != value)
    IRsStore(which, IntValue(value));
  if (which == GxRs_BlendingMode && (uint32_t)value < GxBlends_Last)
    RsSet(GxRs_AlphaRef, s_blendAlphaRef[value]);
}

void CGxDevice::RsSet(EGxRenderState which, float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  if (!IRsValid(which) || RefusesValue(which, bits))
    return;
  if (m_appRenderStates.Data()[which].m_value.m_f[0] != value)
    IRsStore(which, FloatValue(value, value, value));
}

void CGxDevice::RsSet(EGxRenderState which, CImVector value) {
  if (!IRsValid(which) || RefusesValue(which, value.Packed()))
    return;
  if (m_appRenderStates.Data()[which].m_value.m_u[0] != value.Packed())
    IRsStore(which, IntValue((int32_t)value.Packed()));
}

void CGxDevice::RsSet(EGxRenderState which, float v0, float v1, float v2) {
  if (!IRsValid(which) || s_rsType[which] == GxRsType_Ptr)
    return;
  const CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  if (rs.m_value.m_f[0] != v0 || rs.m_value.m_f[1] != v1 || rs.m_value.m_f[2] != v2)
    IRsStore(which, FloatValue(v0, v1, v2));
}

void CGxDevice::RsSet(EGxRenderState which, void* value) {
  if (!IRsValid(which))
    return;
  const CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  if (rs.m_value.m_p != value || rs.m_value.m_u[2] != 0)
    IRsStore(which, PtrValue(value));
  // Binding a render target whose contents are pending uploads them now.
  CGxTex* texId = static_cast<CGxTex*>(value);
  if (IsTextureState(which) && texId && texId->m_flags.m_renderTarget && texId->m_needsUpdate)
    ITexUpload(texId);
}

void CGxDevice::RsGet(EGxRenderState which, int32_t& value) const {
  value = m_appRenderStates[which].m_value.m_i[0];
}

void CGxDevice::RsGet(EGxRenderState which, float& value) const {
  value = m_appRenderStates[which].m_value.m_f[0];
}

void CGxDevice::RsGet(EGxRenderState which, CImVector& value) const {
  value.Set(m_appRenderStates[which].m_value.m_u[0]);
}

void CGxDevice::RsGet(EGxRenderState which, void*& value) const {
  const CGxStateValue& v = m_appRenderStates[which].m_value;
  value = s_rsType[which] == GxRsType_Ptr ? v.m_p : nullptr;
}

void CGxDevice::RsGet(EGxRenderState which, float& v0, float& v1, float& v2) const {
  const CGxStateValue& v = m_appRenderStates[which].m_value;
  v0 = v.m_f[0];
  v1 = v.m_f[1];
  v2 = v.m_f[2];
}

// ---- the stack -------------------------------------------------------------------------------
void CGxDevice::RsPush() {
  if (!GX_ASSERT(mStackOffsets.Count() < Gx_MaxRsStackDepth, "mStackOffsets.Count() < Gx_MaxRsStackDepth"))
    return;
  *mStackOffsets.New() = m_pushedStates.Count();
}

void CGxDevice::RsPop() {
  if (!GX_ASSERT(mStackOffsets.Count() > 0, "mStackOffsets.Count() > 0"))
    return;
  uint32_t topOfStk = mStackOffsets.Data()[mStackOffsets.Count() - 1];
  int64_t  ndx      = (int64_t)m_pushedStates.Count() - 1;
  for (; ndx >= (int64_t)topOfStk; --ndx) {
    const CGxPushedRenderState& pushed = m_pushedStates.Data()[ndx];
    CGxAppRenderState& rs = m_appRenderStates.Data()[pushed.m_which];
    if (!rs.m_dirty) {
      *m_dirtyStates.New() = pushed.m_which;
      rs.m_dirty = 1;
    }
    rs.m_value      = pushed.m_value;
    rs.m_stackDepth = pushed.m_stackDepth;
  }
  GX_ASSERT(topOfStk == ndx + 1, "topOfStk_ == ndx_ + 1");
  if (topOfStk <= m_pushedStates.Count())
    m_pushedStates.SetCount(topOfStk);
  mStackOffsets.SetCount(mStackOffsets.Count() - 1);
}

// ---- defaults --------------------------------------------------------------------------------
void CGxDevice::IRsSetDefaultValues() {
  CGxAppRenderState* rs = m_appRenderStates.Data();
  rs[GxRs_MatDiffuse].m_value = IntValue((int32_t)0xFFFFFFFF);
  rs[GxRs_FogEnd].m_value     = FloatValue(1.0f, 1.0f, 1.0f);
  rs[GxRs_FogColor].m_value   = IntValue((int32_t)0xFFFF0000);
  rs[GxRs_Lighting].m_value   = IntValue(1);
  rs[GxRs_Fog].m_value        = IntValue(1);
  rs[GxRs_DepthTest].m_value  = IntValue(1);
  rs[GxRs_DepthWrite].m_value = IntValue(1);
  rs[GxRs_Culling].m_value    = IntValue(1);
  for (uint32_t stage = 0; stage < 4; ++stage)
    rs[GxRs_ColorOp0 + stage].m_value = IntValue(GxTexBlend_Modulate);
}

// States 4 and 18 keep their values.
void CGxDevice::RsSetDefaults() {
  RsSet(GxRs_PolygonOffset, 0.0f);
  RsSet(GxRs_MatDiffuse, CImVector(0xFFFFFFFFu));
  RsSet(GxRs_MatEmissive, CImVector(0u));
  RsSet(GxRs_MatSpecular, CImVector(0u));
  RsSet(GxRs_NormalizeNormals, 0);
  RsSet(GxRs_SceneAmbient, CImVector(0u));
  RsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
  RsSet(GxRs_FogMode, (int32_t)GxFog_Linear);
  RsSet(GxRs_FogStart, 0.0f);
  RsSet(GxRs_FogEnd, 1.0f);
  RsSet(GxRs_FogDensity, 0.0f);
  RsSet(GxRs_FogColor, CImVector(0xFFFF0000u));
  RsSet(GxRs_Lighting, 1);
  RsSet(GxRs_Fog, 1);
  RsSet(GxRs_DepthTest, 1);
  RsSet(GxRs_DepthFunc, (int32_t)GxCmp_LEqual);
  RsSet(GxRs_Culling, 1);
  for (uint32_t stage = 0; stage < 4; ++stage) {
    RsSet((EGxRenderState)(GxRs_Texture0 + stage), (void*)nullptr);
    RsSet((EGxRenderState)(GxRs_ColorOp0 + stage), (int32_t)GxTexBlend_Modulate);
    RsSet((EGxRenderState)(GxRs_LodBias0 + stage), 0.0f);
    RsSet((EGxRenderState)(GxRs_TexGen0 + stage), (int32_t)GxTexGen_Disable);
    RsSet((EGxRenderState)(GxRs_TexTransform0 + stage), (int32_t)GxTS_PassThru);
  }
  RsSet(GxRs_PixelShader, (void*)nullptr);
  RsSet(GxRs_VertexShader, (void*)nullptr);
}

// ---- the flush -------------------------------------------------------------------------------
void CGxDevice::IRsForceSend(EGxRenderState which) {
  if (!IRsValid(which))
    return;
  CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  *m_dirtyStates.New() = which;
  rs.m_dirty = 1;
  CGxStateValue& hw = m_hwRenderStates.Data()[which].m_value;
  hw.m_u[0] = ~rs.m_value.m_u[0];
  hw.m_u[1] = ~rs.m_value.m_u[1];
  hw.m_u[2] = ~rs.m_value.m_u[2];
  hw.m_u[3] = 0;
}

void CGxDevice::IRsSync(int force) {
  if (force)
    for (uint32_t which = 0; which < GxRenderStates_Last; ++which)
      IRsForceSend((EGxRenderState)which);
  CGxAppRenderState* app = m_appRenderStates.Data();
  CGxStateBom*       hw  = m_hwRenderStates.Data();
  const EGxRenderState* dirty = m_dirtyStates.Data();
  for (uint32_t i = m_dirtyStates.Count(); i-- > 0;) {
    EGxRenderState which = dirty[i];
    CGxAppRenderState& rs = app[which];
    if (!rs.m_dirty)
      continue;
    const CGxStateValue& sent = hw[which].m_value;
    if (rs.m_value.m_u[0] != sent.m_u[0] || rs.m_value.m_u[1] != sent.m_u[1] || rs.m_value.m_u[2] != sent.m_u[2])
      IRsSendToHw(which);
    hw[which].m_value = rs.m_value;
    rs.m_dirty = 0;
  }
  m_dirtyStates.SetCount(0);
  CGxPixelShader* shader = static_cast<CGxPixelShader*>(app[GxRs_PixelShader].m_value.m_p);
  if (shader && shader->m_constantsChanged)
    ShaderConstantsFlush(shader, 0);
}

// ---- master enables --------------------------------------------------------------------------
int CGxDevice::MasterEnableSet(uint32_t masterEnable, uint32_t enable) {
  if (masterEnable >= GxMasterEnables_Last)
    return 0;
  uint32_t bit = 1u << masterEnable;
  m_appLights.m_masterEnables = (enable & 1) ? m_appLights.m_masterEnables | bit : m_appLights.m_masterEnables & ~bit;
  if (masterEnable < 5)
    IRsForceSend(s_masterEnableState[masterEnable]);
  return 1;
}

uint32_t CGxDevice::MasterEnable(uint32_t masterEnable) const {
  return masterEnable < GxMasterEnables_Last ? (m_appLights.m_masterEnables >> masterEnable) & 1 : 0;
}

int CGxDevice::MasterEnableChanged(uint32_t appWord, uint32_t hwWord, uint32_t mask1, uint32_t mask2, uint32_t bit,
                                   uint32_t* flag) {
  uint32_t app = ((appWord & ~mask1) >> bit) & 1;
  uint32_t hw  = ((hwWord & ~mask2) >> bit) & 1;
  *flag = app;
  return app != hw;
}
