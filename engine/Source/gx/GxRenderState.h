// GxRenderState: the 42 render states, their value enumerations, the master enables, and the
// records in which the device keeps application values, their journal and the hardware copy.
#pragma once

#include <cstdint>

// ---- render states ---------------------------------------------------------------------------
enum EGxRenderState {
  GxRs_PolygonOffset     = 0,
  GxRs_MatDiffuse        = 1,
  GxRs_MatEmissive       = 2,
  GxRs_MatSpecular       = 3,
  GxRs_MatSpecularExp    = 4,
  GxRs_NormalizeNormals  = 5,
  GxRs_SceneAmbient      = 6,
  GxRs_BlendingMode      = 7,
  GxRs_AlphaRef          = 8,
  GxRs_FogMode           = 9,
  GxRs_FogStart          = 10,
  GxRs_FogEnd            = 11,
  GxRs_FogDensity        = 12,
  GxRs_FogColor          = 13,
  GxRs_Lighting          = 14,
  GxRs_Fog               = 15,
  GxRs_DepthTest         = 16,
  GxRs_DepthFunc         = 17,
  GxRs_DepthWrite        = 18,
  GxRs_Culling           = 19,
  GxRs_Texture0          = 20,
  GxRs_Texture1          = 21,
  GxRs_Texture2          = 22,
  GxRs_Texture3          = 23,
  GxRs_ColorOp0          = 24,
  GxRs_ColorOp1          = 25,
  GxRs_ColorOp2          = 26,
  GxRs_ColorOp3          = 27,
  GxRs_LodBias0          = 28,
  GxRs_LodBias1          = 29,
  GxRs_LodBias2          = 30,
  GxRs_LodBias3          = 31,
  GxRs_TexGen0           = 32,
  GxRs_TexGen1           = 33,
  GxRs_TexGen2           = 34,
  GxRs_TexGen3           = 35,
  GxRs_TexTransform0     = 36,
  GxRs_TexTransform1     = 37,
  GxRs_TexTransform2     = 38,
  GxRs_TexTransform3     = 39,
  GxRs_PixelShader       = 40,
  GxRs_VertexShader      = 41,
  GxRenderStates_Last    = 42
};

constexpr uint32_t Gx_MaxRsStackDepth = 32;

// ---- value enumerations ----------------------------------------------------------------------
enum EGxBlend {
  GxBlend_Opaque = 0, GxBlend_AlphaKey = 1, GxBlend_Alpha = 2, GxBlend_Add = 3, GxBlend_Mod = 4,
  GxBlend_Mod2x = 5, GxBlend_ModAdd = 6, GxBlend_InvSrcAlphaAdd = 7, GxBlends_Last = 8
};
enum EGxFogStyle   { GxFog_Linear = 0, GxFog_Exp = 1, GxFog_Exp2 = 2, GxFogStyles_Last = 3 };
enum EGxCmp        { GxCmp_LEqual = 0, GxCmp_Equal = 1, GxCmp_GEqual = 2, GxCmps_Last = 3 };
enum EGxTexBlend {
  GxTexBlend_Opaque = 0, GxTexBlend_Modulate = 1, GxTexBlend_Decal = 2, GxTexBlend_Add = 3,
  GxTexBlend_Modulate2x = 4, GxTexBlends_Last = 5
};
enum EGxTexGen {
  GxTexGen_Disable = 0, GxTexGen_ObjectLinear = 1, GxTexGen_ViewLinear = 2, GxTexGen_EyeLinear = 3,
  GxTexGen_ReflectionMap = 4, GxTexGen_NormalMap = 5, GxTexGen_SphereMap = 6, GxTexGens_Last = 7
};
enum EGxXformStyle { GxTS_PassThru = 0, GxTS_Transform = 1, GxTS_Proj = 2 };

// ---- master enables (bit n of the device's word) ---------------------------------------------
enum EGxMasterEnables {
  GxMasterEnable_Lighting     = 0,
  GxMasterEnable_Fog          = 1,
  GxMasterEnable_DepthTest    = 2,
  GxMasterEnable_DepthWrite   = 3,
  GxMasterEnable_Culling      = 4,
  GxMasterEnable_FullClear    = 5,
  GxMasterEnable_DoubleBuffer = 6,
  GxMasterEnable_ClearColor   = 7,
  GxMasterEnable_PolygonFill  = 8,
  GxMasterEnables_Last        = 9
};
constexpr uint32_t GX_MASTERENABLES_ALL = 0x1FF;

// ---- records ---------------------------------------------------------------------------------
// A state's value: integer, colour and float states fill the three compared words, pointer
// states hold the pointer in the first word(s) and zero in the rest. The fourth word travels
// with the value and is never compared. Values are written and copied whole (m_v), so a copy
// never reads back through a wider load what narrower stores just wrote.
typedef uint32_t CGxStateWords __attribute__((vector_size(16)));

union CGxStateValue {
  CGxStateWords     m_v;
  uint32_t          m_u[4];
  int32_t           m_i[4];
  float             m_f[4];
  void*             m_p;
};
static_assert(sizeof(CGxStateValue) == 16);

struct CGxAppRenderState {
  CGxStateValue     m_value;
  uint32_t          m_stackDepth;       // journal depth at which the previous value was last kept
  uint32_t          m_dirty;            // nonzero while listed as dirty
};

// One journal entry: the value a state had before its first change at a push level.
struct CGxPushedRenderState {
  EGxRenderState    m_which;
  uint32_t          m_stackDepth;
  CGxStateValue     m_value;
};

// The value last sent to the hardware.
struct CGxStateBom {
  CGxStateValue     m_value;
};

// ---- state types -------------------------------------------------------------------------------
enum EGxRsType { GxRsType_Float = 0, GxRsType_Int = 1, GxRsType_Color = 2, GxRsType_Ptr = 3 };

// The type of each state (the GxRsSet overload that accepts it; the vertex-shader slot is a
// pointer that no overload accepts).
inline constexpr uint8_t g_gxRsType[GxRenderStates_Last] = {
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

inline EGxRsType GxRsType(EGxRenderState which) {
  return (uint32_t)which < GxRenderStates_Last ? (EGxRsType)g_gxRsType[which] : GxRsType_Int;
}
