// Direct3D states, lights and transforms: the blend, alpha, depth and stage tables, the light
// cache, world, projection and viewport, texture-coordinate generation, pixel shaders with their
// constants, the depth bias and the sampled pipeline check.
#include "GxD3dTestSupport.h"

#include "Os/Input.h"
#include "Os/OsGui.h"
#include "YFile2.h"

#include <cstring>
#include <filesystem>
#include <fstream>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Vector;
using NQuillan::CImVector;

namespace {

// Copying the bytes is the defined way to see a float's bit pattern; a pointer cast would break
// the aliasing rules. Bits(1.0f) gives 0x3F800000, and Float turns it back.
uint32_t Bits(float f) {
  uint32_t b;
  memcpy(&b, &f, 4);
  return b;
}

float Float(uint32_t b) {
  float f;
  memcpy(&f, &b, 4);
  return f;
}

class GxD3dStateTest : public GxD3dTest {
protected:
  void SetUp() override {
    GxD3dTest::SetUp();
    ASSERT_NE(Create(GxD3dWindowed(800, 600)), nullptr);
  }
  // Flushes changed render states without drawing. It is enough for tests that read render, stage,
  // sampler or material states; those on lights and on the world and texture matrices go through
  // Draw, where the rest of the flush takes place.
  void Sync() { g_theGxDevicePtr->IRsSync(0); }
  // One triangle through the immediate path: the whole flush runs before it.
  void Draw() {
    static const C3Vector  pos[3]   = {C3Vector(0, 0, 0), C3Vector(1, 0, 0), C3Vector(0, 1, 0)};
    // Colours are always supplied, so these vertices carry a diffuse member. The material test
    // relies on this when it expects COLOR1 as the material source.
    static const CImVector color[3] = {CImVector(0xFFFFFFFF), CImVector(0xFFFFFFFF), CImVector(0xFFFFFFFF)};
    static const uint16_t  indices[3] = {0, 1, 2};
    GxPrimLockVertexPtrs(3, pos, 12, nullptr, 0, color, 4, nullptr, 0, nullptr, 0, nullptr, 0);
    GxPrimLockIndexPtr(GxPrim_Triangles, 3, indices);
    GxPrimDrawElements();
    GxPrimUnlockIndexPtr();
    GxPrimUnlockVertexPtrs();
  }
  // Reads the value the device holds now. It cannot reveal a redundant call; for that, tests clear
  // the journal and look at RenderStates or Calls.
  DWORD Rs(D3DRENDERSTATETYPE state) { return State().renderStates[state]; }
  // Counts the SetTransform calls for one matrix among the journalled calls, so the result is
  // relative to the last Journal().Clear().
  uint32_t Transforms(D3DTRANSFORMSTATETYPE which) {
    uint32_t n = 0;
    for (const D3d9Record& r : Calls(D3d9Call_SetTransform))
      n += r.a == which;
    return n;
  }
  // Views the matrix as 16 floats, row by row: element 11 is row 2, column 3, and elements 12 to
  // 14 are the translation of a row-vector matrix.
  const float* Matrix(const D3DMATRIX& m) { return &m.m[0][0]; }
};

TEST_F(GxD3dStateTest, BlendModesAndTheAlphaTest) {
  // Zero factors and references in the rows below are placeholders: the loop checks src and dst
  // only when blending is on, and alphaRef only when the alpha test is on.
  struct Row {
    int32_t mode;
    DWORD   blend, src, dst;
    DWORD   alphaTest, alphaRef;
  } rows[] = {{GxBlend_Opaque, 0, 0, 0, 0, 0},
              {GxBlend_AlphaKey, 0, 0, 0, 1, 224},
              {GxBlend_Alpha, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1, 1},
              {GxBlend_Add, 1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 1, 1},
              {GxBlend_Mod, 1, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 1, 1},
              {GxBlend_Mod2x, 1, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, 1, 1},
              {GxBlend_ModAdd, 1, D3DBLEND_DESTCOLOR, D3DBLEND_ONE, 1, 1},
              {GxBlend_InvSrcAlphaAdd, 1, D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, 0, 0}};
  // With GREATEREQUAL, a reference of 1 rejects just the texels of alpha 0, while the alpha key's
  // 224 keeps 224 to 255.
  EXPECT_EQ(Rs(D3DRS_ALPHAFUNC), D3DCMP_GREATEREQUAL);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    GxRsSet(GxRs_BlendingMode, row.mode);
    Sync();
    EXPECT_EQ(Rs(D3DRS_ALPHABLENDENABLE), row.blend);
    if (row.blend) {
      EXPECT_EQ(Rs(D3DRS_SRCBLEND), row.src);
      EXPECT_EQ(Rs(D3DRS_DESTBLEND), row.dst);
    }
    EXPECT_EQ(Rs(D3DRS_ALPHATESTENABLE), row.alphaTest);
    if (row.alphaTest) {
      EXPECT_EQ(Rs(D3DRS_ALPHAREF), row.alphaRef);
    }
  }
  // The cache drops what is already set: the same mode again sends nothing.
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  Sync();
  // Alpha is now in place and the journal starts empty, so what follows is the difference between
  // two modes. Alpha and Add share the enable and the source factor; the destination factor alone
  // changes, from INVSRCALPHA to ONE, and is the one of these three states sent.
  Journal().Clear();
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Add);
  Sync();
  EXPECT_EQ(RenderStates(D3DRS_SRCBLEND), std::vector<uint32_t>{}) << "SRCALPHA both times";
  EXPECT_EQ(RenderStates(D3DRS_ALPHABLENDENABLE), std::vector<uint32_t>{});
  EXPECT_EQ(RenderStates(D3DRS_DESTBLEND), std::vector<uint32_t>{D3DBLEND_ONE});
}

TEST_F(GxD3dStateTest, DepthFunctionFollowsTheMasterEnableAndWritesTheirState) {
  GxRsSet(GxRs_DepthFunc, (int32_t)GxCmp_GEqual);
  Sync();
  EXPECT_EQ(Rs(D3DRS_ZFUNC), D3DCMP_GREATEREQUAL);
  // Switching the test off selects ALWAYS and leaves ZENABLE on. Direct3D writes no depth at all
  // with ZENABLE off, so turning that off would also stop the writes, which must keep following
  // GxRs_DepthWrite as the loop checks.
  GxMasterEnableSet(GxMasterEnable_DepthTest, 0);
  Sync();
  EXPECT_EQ(Rs(D3DRS_ZFUNC), D3DCMP_ALWAYS);
  EXPECT_EQ(Rs(D3DRS_ZENABLE), 1u);
  // Goes through 0, 1 and 0 again so that both directions of the change are seen while the depth
  // test is off.
  for (int32_t write : {0, 1, 0}) {
    GxRsSet(GxRs_DepthWrite, write);
    Sync();
    EXPECT_EQ(Rs(D3DRS_ZWRITEENABLE), (DWORD)write);
  }
  // The comparison chosen at the start has to come back without being set again: the master switch
  // overrides the state but does not replace it.
  GxMasterEnableSet(GxMasterEnable_DepthTest, 1);
  GxMasterEnableSet(GxMasterEnable_Lighting, 0);
  Sync();
  EXPECT_EQ(Rs(D3DRS_ZFUNC), D3DCMP_GREATEREQUAL);
  EXPECT_EQ(Rs(D3DRS_LIGHTING), 0u);
  GxRsSet(GxRs_Culling, 1);
  Sync();
  EXPECT_EQ(Rs(D3DRS_CULLMODE), D3DCULL_CW);
  EXPECT_EQ(Rs(D3DRS_FOGTABLEMODE), D3DFOG_LINEAR) << "table fog with W fog";
}

TEST_F(GxD3dStateTest, ANullTextureDisablesItsStageAndATextureRestoresTheOperation) {
  CGxTex* tex = nullptr;
  // The two flags after the filter show up below as the address modes: 1 gives WRAP for U and 0
  // gives CLAMP for V.
  ASSERT_TRUE(GxTexCreate(8, 8, GxTex_Argb8888, CGxTexFlags(GxTex_LinearMipLinear, 1, 0, 0, 0, 0, 0), nullptr,
                          GxD3dNoTexels, &tex));
  GxRsSet(GxRs_ColorOp1, (int32_t)GxTexBlend_Add);
  GxRsSet(GxRs_Texture1, tex);
  Sync();
  // A pointer into the device's state and not a copy, so the checks after each later Sync see the
  // new values through it.
  const DWORD* stage = State().stageStates[1];
  EXPECT_EQ(stage[D3DTSS_COLOROP], D3DTOP_ADD);
  EXPECT_EQ(stage[D3DTSS_ALPHAOP], D3DTOP_ADD);
  EXPECT_EQ(State().samplerStates[1][D3DSAMP_MIPFILTER], D3DTEXF_LINEAR);
  EXPECT_EQ(State().samplerStates[1][D3DSAMP_ADDRESSU], D3DTADDRESS_WRAP);
  EXPECT_EQ(State().samplerStates[1][D3DSAMP_ADDRESSV], D3DTADDRESS_CLAMP);
  GxRsSet(GxRs_Texture1, (void*)nullptr);
  Sync();
  EXPECT_EQ(stage[D3DTSS_COLOROP], D3DTOP_DISABLE);
  EXPECT_EQ(stage[D3DTSS_ALPHAOP], D3DTOP_DISABLE);
  // The operation is remembered while the stage is off. When the texture returns, the stage takes
  // up the decal operation and not the earlier Add.
  GxRsSet(GxRs_ColorOp1, (int32_t)GxTexBlend_Decal);   // not sent while the stage is off
  Sync();
  EXPECT_EQ(stage[D3DTSS_COLOROP], D3DTOP_DISABLE);
  GxRsSet(GxRs_Texture1, tex);
  Sync();
  EXPECT_EQ(stage[D3DTSS_COLOROP], D3DTOP_BLENDTEXTUREALPHA);
  EXPECT_EQ(stage[D3DTSS_ALPHAOP], D3DTOP_SELECTARG2);
  EXPECT_NE(State().textures[1], nullptr);
  // The stage lets go of the texture before it is destroyed.
  GxRsSet(GxRs_Texture1, (void*)nullptr);
  Sync();
  GxTexDestroy(tex);
}

TEST_F(GxD3dStateTest, AnIdentityWorldIsSentOnce) {
  // Sends the states and matrices still pending from device creation, so that the count below
  // starts from a world matrix already known to the device.
  Draw();
  Journal().Clear();
  for (int i = 0; i < 3; ++i) {
    // Setting, pushing and popping touch the matrix without changing its value. A cache that only
    // noted the touch would send the identity three times here.
    GxXformSetIdentity(GxXform_World);
    GxXformPush(GxXform_World);
    GxXformPop(GxXform_World);
    Draw();
  }
  EXPECT_EQ(Transforms(D3DTS_WORLD), 0u);
  GxXformTranslate(GxXform_World, C3Vector(1, 2, 3));
  Draw();
  GxXformSetIdentity(GxXform_World);
  Draw();
  Draw();
  // Three draws follow the change: the first sends the translation, the second the identity and
  // the third nothing.
  EXPECT_EQ(Transforms(D3DTS_WORLD), 2u) << "the translation and the identity after it";
}

// Two records whose checksums agree: x and y of a point light exchange a bit that neither
// word's key touches.
TEST_F(GxD3dStateTest, ALightWithAnUnchangedChecksumIsStillSent) {
  CGxLight light;
  light.m_flags    = CGxLight::F_Enabled | CGxLight::F_Positional;
  // The two words differ in bit 8 alone. Swapping x and y later moves that bit from one word to
  // the other and leaves every other bit of the light as it was.
  light.m_position = C3Vector(Float(0x3F800000), Float(0x3F800100), 2.0f);
  GxLightSet(0, &light, C3Vector(0, 0, 0));
  Draw();
  std::vector<D3d9Record> first;
  for (const D3d9Record& r : Calls(D3d9Call_SetLight))
    if (r.a == 0)
      first.push_back(r);
  ASSERT_FALSE(first.empty());
  Journal().Clear();
  Draw();
  EXPECT_TRUE(Calls(D3d9Call_SetLight).empty()) << "nothing changed";
  EXPECT_TRUE(Calls(D3d9Call_LightEnable).empty());
  light.m_position = C3Vector(Float(0x3F800100), Float(0x3F800000), 2.0f);
  GxLightSet(0, &light, C3Vector(0, 0, 0));
  Draw();
  std::vector<D3d9Record> second = Calls(D3d9Call_SetLight);
  // The light was sent although its checksum equals the previous one, as checked below. Equal
  // checksums therefore cannot be the sole reason to skip a light; skipping on them alone would
  // leave the old position in the device.
  ASSERT_EQ(second.size(), 1u);
  D3DLIGHT9 a, b;
  memcpy(&a, first.back().data, sizeof a);
  memcpy(&b, second[0].data, sizeof b);
  EXPECT_NE(memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(CGxDeviceD3d::ILightChecksum(a), CGxDeviceD3d::ILightChecksum(b));
  EXPECT_EQ(b.Type, D3DLIGHT_POINT);
  EXPECT_EQ(b.Range, 10000.0f);
  EXPECT_TRUE(Calls(D3d9Call_LightEnable).empty()) << "still enabled";
  // Switching the light off takes one LightEnable call. The earlier checks show that this call is
  // not repeated while the enable stays the same.
  GxLightEnable(0, 0);
  Draw();
  EXPECT_EQ(Calls(D3d9Call_LightEnable).size(), 1u);
  EXPECT_EQ(State().lightEnabled[0], 0);
}

TEST_F(GxD3dStateTest, ProjectionsGetTheDirect3dDepthRange) {
  // OpenGL's orthographic projection of z 0 to -500 and a frustum of near 1, far 3.
  C44Matrix ortho(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, -0.004f, 0, -1, -1, -1, 1);
  // For near 1 and far 3 the depth terms are -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) =
  // -3, with -1 in element 11.
  C44Matrix frustum(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0);
  // The floats are the expected elements 0, 10, 11 and 14. For the frustum, dividing by -1 gives
  // -2, 2, 1 and 3; halving the depth range from -1..1 to 0..1 gives (2 + 1) / 2 = 1.5 and (3 + 0)
  // / 2 = 1.5. Without the clear colour, elements 0, 10 and 14 are scaled by 0.2 and element 11
  // stays 1. For the orthographic matrix, -0.004 / 2 = -0.002 and (-1 + 1) / 2 = 0.
  struct Row {
    const C44Matrix& matrix;
    uint32_t         clearColor;
    float            a0, c2, c3, d2;
  } rows[] = {
      {ortho, 1, 0.5f, -0.002f, 0.0f, 0.0f},
      {ortho, 0, 0.5f, -0.002f, 0.0f, 0.0f},         // orthographic: never scaled
      {frustum, 1, -2.0f, 1.5f, 1.0f, 1.5f},         // divided by element 11 first
      {frustum, 0, -0.4f, 0.3f, 1.0f, 0.3f},         // the 0.2 scale
  };
  for (const Row& row : rows) {
    // Set before the projection, because the switch takes part in the conversion and the device's
    // matrix is read right after GxXformSetProjection, with no Sync or draw in between.
    GxMasterEnableSet(GxMasterEnable_ClearColor, row.clearColor);
    GxXformSetProjection(row.matrix);
    const float* m = Matrix(State().projection);
    EXPECT_FLOAT_EQ(m[0], row.a0);
    EXPECT_FLOAT_EQ(m[10], row.c2);
    EXPECT_FLOAT_EQ(m[11], row.c3);
    EXPECT_FLOAT_EQ(m[14], row.d2);
  }
  C44Matrix projection;
  // The stored matrix must be the unconverted frustum of the last row. Handing back the converted
  // one would make a caller that saves and restores the projection convert it twice.
  GxXformProjection(projection);
  EXPECT_EQ(projection, frustum) << "the device keeps the matrix it was given";
  // A depth element of 1 in a frustum would divide by zero: sent as it is, logged once.
  C44Matrix flat(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -3, 0);
  GxXformSetProjection(flat);
  GxXformSetProjection(flat);
  EXPECT_EQ(memcmp(Matrix(State().projection), &flat, 64), 0);
  std::string log = Log();
  // First and last occurrence agree when the text appears once, but also when it is missing, as
  // both are then npos. The next check rules that out.
  EXPECT_EQ(log.find("cannot be remapped"), log.rfind("cannot be remapped"));
  EXPECT_NE(log.find("cannot be remapped"), std::string::npos);
}

TEST_F(GxD3dStateTest, ViewportInPixelsOfTheRenderRectangle) {
  // The arguments are the x range, the y range and the depth range as fractions. On 800 x 600, x
  // from 0.25 to 0.75 starts at 200 and is 400 wide.
  GxXformSetViewport(0.25f, 0.75f, 0.25f, 0.75f, 0.0f, 1.0f);
  const D3DVIEWPORT9& vp = State().viewport;
  EXPECT_EQ((std::vector<DWORD>{vp.X, vp.Y, vp.Width, vp.Height}), (std::vector<DWORD>{200, 150, 400, 300}));
  // The y fractions count from the bottom while Direct3D's Y counts from the top, so 0.5 to 1.0 is
  // the upper half: Y = (1 - 1.0) * 600 = 0 with height 300. The first viewport is symmetric and
  // could not show a missing flip.
  GxXformSetViewport(0.0f, 1.0f, 0.5f, 1.0f, 0.25f, 0.5f);
  EXPECT_EQ((std::vector<DWORD>{vp.X, vp.Y, vp.Width, vp.Height}), (std::vector<DWORD>{0, 0, 800, 300}));
  EXPECT_EQ(vp.MinZ, 0.25f);
}

TEST_F(GxD3dStateTest, SphereMapsAndTextureTransforms) {
  CGxTex* tex = nullptr;
  ASSERT_TRUE(GxTexCreate(8, 8, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), nullptr, GxD3dNoTexels, &tex));
  GxRsSet(GxRs_Texture0, tex);
  Draw();
  EXPECT_EQ(State().stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], D3DTTFF_DISABLE) << "an identity pass-through";
  GxRsSet(GxRs_TexGen0, (int32_t)GxTexGen_SphereMap);
  GxRsSet(GxRs_TexTransform0, (int32_t)GxTS_Transform);
  GxXformPush(GxXform_Tex0, C44Matrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  Draw();
  EXPECT_EQ(State().stageStates[0][D3DTSS_TEXCOORDINDEX], D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
  EXPECT_EQ(State().stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], D3DTTFF_COUNT2);
  // Stays valid for the later draws too, since it points into the device's state; the row 2 checks
  // at the end read through it.
  const float* m = Matrix(State().texture[0]);
  EXPECT_EQ(m[0], 1.0f);    // 2 x 0.5
  EXPECT_EQ(m[5], 1.0f);
  // The reflection vector runs from -1 to 1, so it is halved and moved by 0.5 into 0 to 1. An
  // offset of 0.5, not 1.0, shows that this step comes after the pushed scale of 2: the other
  // order would double the offset.
  EXPECT_EQ(m[12], 0.5f);
  EXPECT_EQ(m[13], 0.5f);
  EXPECT_EQ(m[8], 0.0f) << "generated coordinates keep row 2";
  GxRsSet(GxRs_TexGen0, (int32_t)GxTexGen_Disable);
  GxRsSet(GxRs_TexTransform0, (int32_t)GxTS_Proj);
  GxXformPop(GxXform_Tex0);
  GxXformPush(GxXform_Tex0, C44Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1));
  Draw();
  // D3DTTFF_COUNT3 is 3 and D3DTTFF_PROJECTED is 0x100: three components are produced and the last
  // one divides the others.
  EXPECT_EQ(State().stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], 0x103u);
  EXPECT_EQ(State().stageStates[0][D3DTSS_TEXCOORDINDEX], 0u);
  GxRsSet(GxRs_TexTransform0, (int32_t)GxTS_Transform);
  GxXformPop(GxXform_Tex0);
  GxXformPush(GxXform_Tex0, C44Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1));
  Draw();
  GxXformPop(GxXform_Tex0);
  // Direct3D extends a two-component coordinate with a 1 in third place, so a translation takes
  // effect from row 2. The pushed matrix has 3 and 4 in row 3, from where they must be moved. The
  // sphere map above generates three components and so must not get this change.
  EXPECT_EQ(m[8], 3.0f) << "two-component coordinates translate through row 2";
  EXPECT_EQ(m[9], 4.0f);
  GxRsSet(GxRs_Texture0, (void*)nullptr);
  Sync();
  GxTexDestroy(tex);
}

TEST_F(GxD3dStateTest, PolygonOffsetMatchesOpenGlsSlopeAndOneDepthUnit) {
  GxRsSet(GxRs_PolygonOffset, 0.5f);
  Sync();
  // Direct3D takes these two float states as raw bits in a DWORD, hence the conversion. An offset
  // of 0.5 gives a slope factor of -8, and the constant bias is 1 / 2^24; both are negative so
  // that the geometry moves towards the viewer.
  EXPECT_EQ(Float(Rs(D3DRS_SLOPESCALEDEPTHBIAS)), -8.0f);
  EXPECT_EQ(Float(Rs(D3DRS_DEPTHBIAS)), -1.0f / 16777216.0f) << "one unit of a 24-bit depth buffer";
  GxRsSet(GxRs_PolygonOffset, 0.0f);
  Sync();
  // Compares the raw bits, so the value has to be positive zero: a negative zero, as from
  // multiplying 0 by a negative factor, would be 0x80000000.
  EXPECT_EQ(Rs(D3DRS_SLOPESCALEDEPTHBIAS), 0u);
  EXPECT_EQ(Rs(D3DRS_DEPTHBIAS), 0u);
}

TEST_F(GxD3dStateTest, OneMaterialChangeSendsTheMaterialOnce) {
  Journal().Clear();
  GxRsSet(GxRs_MatDiffuse, CImVector(0xFF336699));
  GxRsSet(GxRs_MatEmissive, CImVector(0xFF000080));
  Sync();
  // Two material colours changed before a single Sync, and they share one call. The colours are
  // read as ARGB, so 0xFF336699 has red 0x33 and blue 0x99; the ambient colour follows the diffuse
  // one.
  ASSERT_EQ(Calls(D3d9Call_SetMaterial).size(), 1u);
  const D3DMATERIAL9& m = State().material;
  EXPECT_FLOAT_EQ(m.Diffuse.r, 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(m.Ambient.b, 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(m.Emissive.b, 0x80 / 255.0f);
  Draw();
  EXPECT_EQ(Rs(D3DRS_DIFFUSEMATERIALSOURCE), D3DMCS_COLOR1) << "vertices with colours";
  EXPECT_EQ(Rs(D3DRS_AMBIENTMATERIALSOURCE), D3DMCS_COLOR1);
}

TEST_F(GxD3dStateTest, ThePipelineCheckIsSampledAndReportsItsResult) {
  // A null line means that no warning is expected, and an empty one that the warning stands alone.
  // A successful result that needs 2 passes also counts as unsupported, and a code without a text
  // of its own is reported as Unknown.
  struct Row {
    HRESULT     result;
    DWORD       passes;
    const char* line;
  } rows[] = {{D3D_OK, 1, nullptr},
              {D3DERR_UNSUPPORTEDCOLOROPERATION, 1,
               "\tThe device does not support a specified texture-blending operation for color values.\n"},
              {D3DERR_CONFLICTINGTEXTUREFILTER, 1, "\tThe current texture filters cannot be used together.\n"},
              {E_FAIL, 1, ""},
              {D3D_OK, 2, "\tUnknown\n"},
              {(HRESULT)0x88760999, 1, "\tUnknown\n"}};
  const std::string warning = "Gx: (WARN): Unsupported pipeline config expect graphical goo\n";
  for (const Row& row : rows) {
    D3d9GetScript().validateResult = row.result;
    D3d9GetScript().validatePasses = row.passes;
    // 0xFFE is 4094: the first draw brings the counter to 4095 and does nothing, the second
    // reaches 4096 and runs the check.
    Dev().SetValidateCounter(0xFFE);
    // The log is closed before it is removed, since an open file may refuse to be deleted.
    // Starting it afresh keeps the warnings of earlier rows out of this row's search.
    GxLogClose();
    remove(m_logDir.File("gx.log").c_str());
    Journal().Clear();
    Draw();
    EXPECT_EQ(Journal().calls[D3d9Call_ValidateDevice], 0u) << "not yet";
    Draw();
    EXPECT_EQ(Journal().calls[D3d9Call_ValidateDevice], 1u);
    std::string log = Log();
    if (!row.line) {
      EXPECT_EQ(log.find(warning), std::string::npos);
    } else {
      size_t at = log.find(warning);
      ASSERT_NE(at, std::string::npos);
      // The search starts at the warning, so the detail line has to come after it.
      if (*row.line)
        EXPECT_NE(log.find(row.line, at), std::string::npos) << row.line;
      else
        EXPECT_TRUE(log.find("\tThe", at) == std::string::npos && log.find("\tUnknown", at) == std::string::npos)
            << "E_FAIL adds no line";
    }
    // Stops the journal from storing the records of some 4096 draws. The call counters keep
    // running, as the final count of 2 is reached with recording off.
    Journal().recording = false;
    for (int i = 0; i < 4095; ++i)
      Draw();
    EXPECT_EQ(Journal().calls[D3d9Call_ValidateDevice], 1u) << "the next check is 4096 draws later";
    Draw();
    Journal().recording = true;
    EXPECT_EQ(Journal().calls[D3d9Call_ValidateDevice], 2u);
  }
}

// ---- pixel shaders -----------------------------------------------------------------------------------
void Put32(std::string& out, uint32_t v) {
  // Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
  for (int i = 0; i < 4; ++i)
    out += (char)(v >> (8 * i));
}

// Writes a parameter record of 104 bytes: the name padded with zeros to 32, the type, the
// register, and 64 bytes of value, enough for a 4 x 4 matrix. Only the first float is given and
// the other 15 are zero. A name longer than 32 characters would be cut off by the resize.
void PutParam(std::string& out, const char* name, uint32_t type, uint32_t reg, float first) {
  std::string n = name;
  n.resize(32, '\0');
  out += n;
  Put32(out, type);
  Put32(out, reg);
  Put32(out, Bits(first));
  out.append(60, '\0');
}

// A pixel-shader file whose block for the target holds the assembly text and three constants.
std::string PxsFile(uint32_t target, const std::string& text) {
  // The block holds two parameter lists, each behind its count, and then the length and the bytes
  // of the assembly text. The vector is in the first list and the two matrices are in the second;
  // their registers 0, 1 and 4 leave room for 1, 3 and 4 constants without overlap.
  std::string block;
  Put32(block, 1);
  PutParam(block, "color", CGxShaderParam::Type_Vector4, 0, 0.5f);
  Put32(block, 2);
  PutParam(block, "texMatrix", CGxShaderParam::Type_Matrix34, 1, 1.0f);
  PutParam(block, "view", CGxShaderParam::Type_Matrix44, 4, 2.0f);
  Put32(block, (uint32_t)text.size());
  block += text;
  std::string file;
  Put32(file, GX_PXS_PIXEL_MAGIC);
  Put32(file, GX_PXS_VERSION);
  // The header takes 8 bytes and each target's entry another 8, an offset and a size. The single
  // block follows the table directly, so its offset is 8 + 8 * GX_PXS_PIXEL_TARGETS. Targets
  // without a block have zeros in both fields.
  for (uint32_t t = 0; t < GX_PXS_PIXEL_TARGETS; ++t) {
    Put32(file, t == target ? 8 + 8 * GX_PXS_PIXEL_TARGETS : 0);
    Put32(file, t == target ? (uint32_t)block.size() : 0);
  }
  return file + block;
}

class GxD3dShaderTest : public GxD3dStateTest {
protected:
  // The device is created first, then the file layer is pointed at the temporary directory. Both
  // files put their text under target 2, and differ in that the second names a register the shader
  // model does not have.
  void SetUp() override {
    GxD3dStateTest::SetUp();
    YFileSetBasePath(m_files.Path().c_str());
    Write("Good.pxs", PxsFile(2, "ps.1.4\ntexld r0, t0\nmul r0, r0, c0\n"));
    Write("Bad.pxs", PxsFile(2, "ps.1.4\nmul r9, r0, c0\n"));
  }
  // The null binding is synced first so that the device no longer uses a shader when it is
  // released. The shaders go while the device still exists, before the base class tears down.
  void TearDown() override {
    GxRsSet(GxRs_PixelShader, (void*)nullptr);
    Sync();
    for (CGxPixelShader*& shader : m_shaders)
      GxPixelShaderRelease(&shader);
    GxD3dStateTest::TearDown();
    YFileRescanBaseDir();
  }
  void Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when the rescan looks for it.
    std::ofstream(m_files.File(name), std::ios::binary) << bytes;
    YFileRescanBaseDir();
  }
  // Keeps the shader for TearDown even when it did not assemble, because the object exists in that
  // case too and has to be released.
  CGxPixelShader* Shader(const char* name) {
    CGxPixelShader* shader = nullptr;
    GxPixelShaderCreate(&shader, name);
    m_shaders.push_back(shader);
    return shader;
  }
  // Lists the number of registers of each constant upload in call order, which shows both how many
  // uploads were made and how large they were.
  std::vector<uint32_t> ConstantCounts() {
    std::vector<uint32_t> counts;
    for (const D3d9Record& r : Calls(D3d9Call_SetPixelShaderConstantF))
      counts.push_back(r.b);
    return counts;
  }

  TempDir                      m_files;
  std::vector<CGxPixelShader*> m_shaders;
};

TEST_F(GxD3dShaderTest, AssembledShadersBindWithTheirConstants) {
  CGxPixelShader* good = Shader("Good.pxs");
  CGxPixelShader* bad  = Shader("Bad.pxs");
  ASSERT_NE(good->m_apiSpecific, nullptr);
  EXPECT_EQ(bad->m_apiSpecific, nullptr) << "r9 is beyond ps.1.4's registers";
  Journal().Clear();
  GxRsSet(GxRs_PixelShader, good);
  Sync();
  EXPECT_EQ(State().pixelShader, good->m_apiSpecific);
  EXPECT_EQ(ConstantCounts(), (std::vector<uint32_t>{1, 3, 4})) << "a vector, a 3 x 4 and a 4 x 4 matrix";
  // The matrix "view" starts at register 4, so its first element, 2.0, is found there.
  EXPECT_EQ(State().psConstants[4][0], 2.0f);
  Journal().Clear();
  // The head of the first list is "color", the one vector in the file. The shader stays bound, so
  // the Sync has to notice the changed parameter by itself.
  GxShaderSetVector4(good, good->m_params[0].Head(), C4Vector(7, 8, 9, 10));
  Sync();
  EXPECT_EQ(ConstantCounts(), std::vector<uint32_t>{1}) << "only the changed constant";
  EXPECT_EQ(State().psConstants[0][3], 10.0f);
  // Binding a shader without a Direct3D object must clear the previous one; otherwise the good
  // shader would go on drawing in its place.
  GxRsSet(GxRs_PixelShader, bad);
  Sync();
  EXPECT_EQ(State().pixelShader, nullptr);
}

TEST_F(GxD3dShaderTest, ShadersComeBackAfterAResetAndANewDevice) {
  CGxPixelShader* good = Shader("Good.pxs");
  GxRsSet(GxRs_PixelShader, good);
  Sync();
  void* before = good->m_apiSpecific;
  // The message carries the height in the upper 16 bits and the width in the lower ones. The
  // journal is cleared after it, and the reset is still counted: it happens in GxDevWindowVisible,
  // not while the message is handled.
  OsGuiSendMessage(Dev().DeviceWindowHandle(), OS_WM_SIZE, 0, 600 << 16 | 800);
  Journal().Clear();
  EXPECT_EQ(GxDevWindowVisible(), 1);
  EXPECT_EQ(Journal().calls[D3d9Call_Reset], 1u);
  EXPECT_EQ(good->m_apiSpecific, before) << "shaders survive a reset";
  EXPECT_EQ(State().pixelShader, before) << "and are bound again";
  CGxFormat format = GxD3dWindowed(800, 600);
  Journal().Clear();
  ASSERT_EQ(GxDevSetFormat(&format), 1);
  EXPECT_EQ(Journal().calls[D3d9Call_CreatePixelShader], 1u) << "made again for the new device";
  // The object of the old device cannot be used with the new one, so the pointer is read afresh
  // here and not compared with the earlier value.
  ASSERT_NE(good->m_apiSpecific, nullptr);
  EXPECT_EQ(State().pixelShader, good->m_apiSpecific);
}

}  // namespace
