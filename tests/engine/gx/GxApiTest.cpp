// The flat interface: its checks with their texts and order, device life without a back end,
// render-state type checks, transforms and matrix stacks, timed entry points and the scratch
// buffers.
#include "GxTestSupport.h"

#include "Base/Activity.h"

#include <functional>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

// Supplies no data. It stands in where a texture needs a callback to get past the "userFunc != 0"
// check.
void NoTexels(EGxTexCommand, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t*, const void**) {}

// Adds nothing to the fixture; it gives the tests of this interface a suite name of their own.
class GxApiDeviceTest : public GxDeviceTest {};

// One call that must end the process, with the text expected in its error output.
struct FatalCase {
  const char*           text;
  std::function<void()> call;
};

// Each call ends the process with its text as the fatal parameter error.
void ExpectFatal(const FatalCase* cases, size_t count) {
  // EXPECT_DEATH runs its statement in a child process, so the device scope is made there and
  // nothing the call does reaches this process. Literally lets the text, full of brackets and
  // operators, be matched as it stands instead of as a pattern.
  for (size_t i = 0; i < count; ++i)
    EXPECT_DEATH(
        {
          CGxTestDeviceScope scope;
          cases[i].call();
        },
        Literally(cases[i].text))
        << cases[i].text;
}

}  // namespace

// ---- fatal parameter errors ------------------------------------------------------------------------
TEST(GxApiDeathTest, TextureCreationChecksInOrder) {
  CGxTexFlags linear(GxTex_Linear, 0, 0, 0, 0, 0, 1);
  // Differs from linear in the fifth argument alone, which asks for generated mipmaps.
  CGxTexFlags mips(GxTex_Linear, 0, 0, 0, 1, 0, 1);
  // Many rows would fail later checks too, which proves the order: 3 by 3 breaks both power-of-two
  // rules and reports the width. For the aspect rows, 32 is below 512 / 8 = 64, and 512 is above 8
  // * 32 = 256. The callback is checked before the minimum size, so the 4 by 8 and 8 by 4 rows
  // must pass NoTexels.
  CGxTex* tex = nullptr;
  // The first failing check is reported, so each row passes every earlier one.
  const FatalCase cases[] = {
      {"target <= GxTexTargets_Last",
       [&] { GxTexCreateEx((EGxTexTarget)3, 1024, 8, 0, GxTex_Argb8888, GxTex_Argb8888, linear, nullptr, nullptr, &tex); }},
      {"width <= Gx_MaxTexWidth", [&] { GxTexCreate(1024, 3, GxTex_Argb8888, linear, nullptr, nullptr, &tex); }},
      {"height <= Gx_MaxTexHeight", [&] { GxTexCreate(3, 1024, GxTex_Argb8888, linear, nullptr, nullptr, &tex); }},
      {"(width & (width - 1)) == 0", [&] { GxTexCreate(3, 3, GxTex_Argb8888, linear, nullptr, nullptr, &tex); }},
      {"(height & (height - 1)) == 0", [&] { GxTexCreate(4, 3, GxTex_Argb8888, linear, nullptr, nullptr, &tex); }},
      {"float(width) >= Gx_MinTexAspect * float(height)",
       [&] { GxTexCreate(32, 512, GxTex_Argb8888, linear, nullptr, nullptr, &tex); }},
      {"float(width) <= Gx_MaxTexAspect * float(height)",
       [&] { GxTexCreate(512, 32, GxTex_Argb8888, linear, nullptr, nullptr, &tex); }},
      {"format < GxTexFormats_Last", [&] { GxTexCreate(2, 2, (EGxTexFormat)8, linear, nullptr, nullptr, &tex); }},
      {"(format >= GxTex_Dxt1 && format <= GxTex_Dxt5) ? GxCaps().m_texFmtDxt : 1",
       [&] { GxTexCreate(2, 2, GxTex_Dxt3, linear, nullptr, nullptr, &tex); }},
      {"(flags.m_generateMipMaps) ? (GxCaps().m_generateMipMaps && !(format >= GxTex_Dxt1 && format <= GxTex_Dxt5)) : 1",
       [&] { GxTexCreate(2, 2, GxTex_Argb8888, mips, nullptr, nullptr, &tex); }},
      {"(flags.m_filter == GxTex_Anisotropic) ? GxCaps().m_texFilterAnisotropic : 1",
       [&] { GxTexCreate(2, 2, GxTex_Argb8888, CGxTexFlags::FromWord(GxTex_Anisotropic), nullptr, nullptr, &tex); }},
      {"dataFormat < GxTexFormats_Last",
       [&] { GxTexCreateEx(GxTex_2d, 2, 2, 0, GxTex_Argb8888, (EGxTexFormat)9, linear, nullptr, nullptr, &tex); }},
      {"userFunc != 0", [&] { GxTexCreate(2, 2, GxTex_Argb8888, linear, nullptr, nullptr, &tex); }},
      {"width >= Gx_MinTexWidth", [&] { GxTexCreate(4, 8, GxTex_Argb8888, linear, nullptr, NoTexels, &tex); }},
      {"height >= Gx_MinTexHeight", [&] { GxTexCreate(8, 4, GxTex_Argb8888, linear, nullptr, NoTexels, &tex); }},
  };
  ExpectFatal(cases, sizeof cases / sizeof cases[0]);
}

// The arguments are the minimum and maximum of x, then y, then z. The three order checks come
// before the range checks: the second row has maxX = 2 but reports "minY < maxY". An empty depth
// range is allowed, since z alone is compared with <=.
TEST(GxApiDeathTest, ViewportChecksInOrder) {
  const FatalCase cases[] = {
      {"minX < maxX", [] { GxXformSetViewport(1, 1, 1, 1, 2, 1); }},
      {"minY < maxY", [] { GxXformSetViewport(0, 2, 1, 1, 2, 1); }},
      {"minZ <= maxZ", [] { GxXformSetViewport(-1, 2, -1, 2, 2, 1); }},
      {"minX >= 0.0f && maxX <= 1.0f", [] { GxXformSetViewport(0, 2, -1, 2, 0, 2); }},
      {"minY >= 0.0f && maxY <= 1.0f", [] { GxXformSetViewport(0, 1, -1, 2, 0, 2); }},
      {"minZ >= 0.0f && maxZ <= 1.0f", [] { GxXformSetViewport(0, 1, 0, 1, 0, 2); }},
  };
  ExpectFatal(cases, sizeof cases / sizeof cases[0]);
}

TEST(GxApiDeathTest, OtherParameterChecks) {
  // Static storage lets the lambdas use the arrays without a capture, as their initialisers have
  // no capture list.
  static C3Vector p[2];
  // One element more than the limit, so the pointer really covers the count that is refused.
  static uint16_t indices[Gx_MaxIndices + 1];
  // Where a row passes a plain number, it is mostly the first one refused: lights end at 7, master
  // enables at 8, and a call may set at most 255 bones.
  const FatalCase cases[] = {
      {"vertexCount > 0", [] { GxPrimLockVertexPtrs(0, p, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
      {"vertexCount <= Gx_MaxVertices",
       [] { GxPrimLockVertexPtrs(Gx_MaxVertices + 1, p, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
      {"pos && posStride", [] { GxPrimLockVertexPtrs(2, p, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
      {"primType < GxPrims_Last", [] { GxPrimLockIndexPtr(GxPrims_Last, 3, indices); }},
      {"indexCount > 0", [] { GxPrimLockIndexPtr(GxPrim_Lines, 0, indices); }},
      {"indexCount <= Gx_MaxIndices", [] { GxPrimLockIndexPtr(GxPrim_Lines, Gx_MaxIndices + 1, indices); }},
      {"indices != 0", [] { GxPrimIndexDraw(GxPrim_Lines, 2, nullptr); }},
      {"which < GxRenderStates_Last", [] { GxRsSet(GxRenderStates_Last, 1); }},
      {"which < GxRenderStates_Last", [] { float f; GxRsGet((EGxRenderState)99, &f); }},
      {"state < GxMasterEnables_Last", [] { GxMasterEnableSet(9, 1); }},
      {"state < GxMasterEnables_Last", [] { GxMasterEnable(9); }},
      {"whichLight < Gx_MaxLights", [] { CGxLight l; GxLightSet(8, &l, C3Vector()); }},
      {"whichLight < Gx_MaxLights", [] { CGxLight l; GxLightGet(8, &l); }},
      {"shader < GxVertexShaders_Last", [] { GxVertexShaderSelect(2); }},
      {"format < GxVertexBufferFormats_Last", [] { GxVertexSize(9); }},
      {"counter < GxPerfCounters_Last", [] { GxPerfCounterGet(13); }},
      {"numBones < Gx_MaxBoneMatrices", [] { static C34Matrix m; GxXformSetBones(256, &m); }},
      {"matrices != 0", [] { GxXformSetBones(3, nullptr); }},
      {"ndx < Gx_MaxBoneMatrices", [] { C34Matrix m; GxXformBone(256, m); }},
      {"texId != 0", [] { GxTexUpdate(nullptr, 0, 0, 1, 1, 0); }},
      {"texId != 0", [] { GxTexDestroy(nullptr); }},
      {"devicePtr == g_theGxDevicePtr", [] { CGxDeviceTest other; GxDevDestroy(&other); }},
  };
  ExpectFatal(cases, sizeof cases / sizeof cases[0]);
}

// ---- limits that pass --------------------------------------------------------------------------
TEST_F(GxApiDeviceTest, LimitsThatPass) {
  // Full-size arrays, because the locks below name Gx_MaxVertices elements; static keeps them off
  // the stack.
  static C3Vector positions[Gx_MaxVertices];
  static C3Vector normals[Gx_MaxVertices];
  static uint16_t indices[Gx_MaxIndices];
  CGxTex* tex = nullptr;
  // 512 = 8 * 64, so the aspect check includes its bound. The width is also the largest one
  // allowed.
  EXPECT_TRUE(GxTexCreate(512, 64, GxTex_Argb8888, CGxTexFlags(), nullptr, NoTexels, &tex)) << "aspect exactly 8";
  // Overwrites tex, but the first texture can still be reached through the device's list, which
  // the loop at the end empties.
  EXPECT_TRUE(GxTexCreate(8, 64, GxTex_Argb8888, CGxTexFlags(), nullptr, NoTexels, &tex)) << "aspect exactly 1/8";
  EXPECT_EQ(tex->m_width, 8u);
  // Locking exactly Gx_MaxVertices is allowed, whereas GxBufCreate refuses that count.
  GxPrimLockVertexPtrs(Gx_MaxVertices, positions, 12, normals, 12, 0, 0, 0, 0, 0, 0, 0, 0);
  GxPrimIndexDraw(GxPrim_Triangles, Gx_MaxIndices, indices);
  GxPrimUnlockVertexPtrs();
  GxScenePresent(0);
  // A triangle list uses three indices for each primitive. The counter is read after the present.
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Primitives), Gx_MaxIndices / 3);
  // Takes the first entry again and again; the loop ends because destroying a texture removes it
  // from the list.
  while (Dev().m_textures.Count())
    GxTexDestroy(Dev().m_textures[0]);
}

// ---- assertions that go on -----------------------------------------------------------------------
TEST_F(GxApiDeviceTest, BufferCreationAssertions) {
  AssertionsReturn assertions;
  // The limit is strict here, so the maximum itself fails the check. A buffer still comes back and
  // has to be destroyed.
  CGxBuf* buf = GxBufCreate(GxBWF_Dynamic1, GxVBF_PN, Gx_MaxVertices, 3, nullptr, nullptr);
  EXPECT_EQ(assertions.Texts(), std::vector<std::string>{"numVertices < Gx_MaxVertices"});
  GxBufDestroy(&buf);
  assertions.Clear();
  // Breaks four rules in one call. All four are reported, in the order of the checks, because a
  // failed assertion does not stop the creation.
  buf = GxBufCreate(GxBufWriteFreqs_Last, GxVertexBufferFormats_Last, 0, Gx_MaxIndices, nullptr, nullptr);
  EXPECT_EQ(assertions.Texts(), (std::vector<std::string>{"writeFreq < GxBufWriteFreqs_Last",
                                                          "format < GxVertexBufferFormats_Last", "numVertices > 0",
                                                          "numIndices < Gx_MaxIndices"}));
  GxBufDestroy(&buf);
  assertions.Clear();
  EXPECT_EQ(GxBufShared(GxVertexBufferFormats_Last), nullptr);
  // Both arguments are out of range and both are reported, while the result is -1.
  EXPECT_EQ(GxVertexMemberOffset(9, 7), -1);
  EXPECT_EQ(assertions.Texts(), (std::vector<std::string>{"format < GxVertexBufferFormats_Last",
                                                          "format < GxVertexBufferFormats_Last",
                                                          "member < GxVertexMembers_Last"}));
}

TEST_F(GxApiDeviceTest, RenderStateTypeAndRangeChecks) {
  // The assertion text is the source expression itself, a negated string literal, so the quotes
  // and the exclamation mark belong to it.
  const std::string mismatch = "!(\"GxRsSet(): inappropriate render state set\")";
  // The type of the value picks the GxRsSet overload, and each overload accepts the states of its
  // own kind. The numbers in the row names are those of the states. Rows marked "unchecked" take
  // odd values without an assertion, and 16.0 passes for the polygon offset because its range
  // includes the upper end.
  struct {
    const char*           name;
    std::function<void()> set;
    const char*           text;   // null: no assertion
  } const cases[] = {
      {"float 0 in range", [] { GxRsSet(GxRs_PolygonOffset, 16.0f); }, nullptr},
      {"float 0", [] { GxRsSet(GxRs_PolygonOffset, 16.5f); }, "value >= 0.0f && value <= 16.0f"},
      {"float 4", [] { GxRsSet(GxRs_MatSpecularExp, 200.0f); }, "value >= 0.0f && value <= 128.0f"},
      {"float 11 unchecked", [] { GxRsSet(GxRs_FogEnd, 1e9f); }, nullptr},
      {"float 30", [] { GxRsSet(GxRs_LodBias2, -2.5f); }, "value >= -2.0f && value <= 2.0f"},
      {"float on an integer state", [] { GxRsSet(GxRs_Fog, 1.0f); }, mismatch.c_str()},
      {"int 7", [] { GxRsSet(GxRs_BlendingMode, 8); }, "value >= GxBlend_Opaque && value < GxBlends_Last"},
      {"int 8", [] { GxRsSet(GxRs_AlphaRef, 256); }, "value >= 0 && value <= 255"},
      {"int 9", [] { GxRsSet(GxRs_FogMode, 3); }, "value >= GxFog_Linear && value < GxFogStyles_Last"},
      {"int 17", [] { GxRsSet(GxRs_DepthFunc, -1); }, "value >= GxCmp_LEqual && value < GxCmps_Last"},
      {"int 26", [] { GxRsSet(GxRs_ColorOp2, 5); }, "value >= GxTexBlend_Opaque && value < GxTexBlends_Last"},
      {"int 34", [] { GxRsSet(GxRs_TexGen2, 7); }, "value >= GxTexGen_Disable && value < GxTexGens_Last"},
      {"int 39", [] { GxRsSet(GxRs_TexTransform3, 3); }, "value >= GxTS_PassThru && value <= GxTS_Proj"},
      {"int 5 unchecked", [] { GxRsSet(GxRs_NormalizeNormals, 77); }, nullptr},
      {"int texture 0", [] { GxRsSet(GxRs_Texture2, 0); }, nullptr},
      {"int texture not 0", [] { GxRsSet(GxRs_Texture2, 1); }, "!value || which != GxRs_Texture2"},
      {"int on a colour state", [] { GxRsSet(GxRs_FogColor, 5); }, mismatch.c_str()},
      {"colour 13", [] { GxRsSet(GxRs_FogColor, CImVector(0x12345678u)); }, nullptr},
      {"colour on a float state", [] { GxRsSet(GxRs_FogStart, CImVector(1u)); }, mismatch.c_str()},
      {"pointer 40", [] { GxRsSet(GxRs_PixelShader, (void*)nullptr); }, nullptr},
      {"pointer 41", [] { GxRsSet(GxRs_VertexShader, (void*)nullptr); }, mismatch.c_str()},
  };
  AssertionsReturn assertions;
  for (const auto& c : cases) {
    // Drops what the previous row recorded, so the comparison below sees this row's assertions
    // alone.
    assertions.Clear();
    c.set();
    std::vector<std::string> expect;
    if (c.text)
      expect.push_back(c.text);
    EXPECT_EQ(assertions.Texts(), expect) << c.name;
  }
  // Reads back values that rows of the table left behind, so these checks depend on the last set
  // of each state: 200 for the exponent, 256 for the alpha reference.
  float exponent = 0;
  GxRsGet(GxRs_MatSpecularExp, &exponent);
  EXPECT_EQ(exponent, 200.0f) << "stored after the assertion";
  int32_t value = 0;
  // The colour is read through the integer getter as its plain 32-bit word.
  GxRsGet(GxRs_FogColor, &value);
  EXPECT_EQ((uint32_t)value, 0x12345678u);
  GxRsGet(GxRs_AlphaRef, &value);
  EXPECT_EQ(value, 256);
  // Starts as a pointer that is not null, so a null result shows that the getter wrote it.
  void* bound = &value;
  GxRsGet(GxRs_Texture2, &bound);
  EXPECT_EQ(bound, nullptr) << "a number is never bound as a texture";
}

// A value other than 0 or 1 fails the assertion but is still applied through its lowest bit: 2 is
// binary 10 and switches off, 3 is binary 11 and switches on.
TEST_F(GxApiDeviceTest, MasterEnableKeepsTheLowestBit) {
  AssertionsReturn assertions;
  GxMasterEnableSet(3, 2);
  EXPECT_EQ(assertions.Texts(), std::vector<std::string>{"(enable & ~1) == 0"});
  EXPECT_EQ(GxMasterEnable(3), 0u);
  GxMasterEnableSet(3, 3);
  EXPECT_EQ(GxMasterEnable(3), 1u);
  // Nine enables fill bits 0 to 8, which is 0x1FF. Switching number 3 off and on again has left
  // the others set.
  EXPECT_EQ(Dev().m_appLights.m_masterEnables, 0x1FFu);
}

TEST_F(GxApiDeviceTest, OtherAssertions) {
  AssertionsReturn assertions;
  // The result is still 1 although the assertion has failed.
  EXPECT_EQ(GxDevOverride(2, 0), 1);
  CGxTex* tex = nullptr;
  GxTexCreate(8, 8, GxTex_Argb8888, CGxTexFlags(), nullptr, NoTexels, &tex);
  // The texture was created without the render-target flag and is reported for it. The null on the
  // next line passes, since that check applies to a texture that is given.
  GxDevSetRenderTarget(0, tex, 0);
  GxDevSetRenderTarget(0, nullptr, 0);
  // Sets the flag by hand, so that the next call can fail for its index alone.
  tex->m_flags.m_renderTarget = 1;
  GxDevSetRenderTarget(2, tex, 0);
  EXPECT_EQ(Dev().RenderRect(), Dev().WindowRect()) << "a third target is refused";
  GxPixelShaderCreate(nullptr, nullptr);
  EXPECT_EQ(GxTexNeedsUpdate(nullptr), 0);
  EXPECT_EQ(GxTexFormatToBlitFormat(GxTex_Dxt5), (uint32_t)GxTex_Dxt5);
  GxTexFormatToBlitFormat(8);
  GxBlitFormatToTexFormat(8);
  // One list for the whole test, in call order. A call that should pass but asserts would show up
  // here as an extra text.
  EXPECT_EQ(assertions.Texts(), (std::vector<std::string>{"override <= GxOverrides_Last",
                                                          "(texture ? texture->m_flags.m_renderTarget : 1)",
                                                          "index < GX_RENDERTARGETS", "filename", "texId != 0", "texFormat < GxTexFormats_Last",
                                                          "blitFormat < BlitFormats_Last"}));
  GxTexDestroy(tex);
}

// ---- device life without a back end -------------------------------------------------------------
// Without a display device the queries find nothing.
TEST(GxApi, DeviceLifeWithoutADevice) {
  // The test needs a process without a current device; one left by an earlier test would change
  // the answers below.
  ASSERT_EQ(g_theGxDevicePtr, nullptr);
  CGxFakeDisplaySource noDisplays;
  // Null equals the current device pointer here, so this passes the check that is fatal for a
  // foreign device.
  GxDevDestroy(nullptr);
  EXPECT_EQ(GxDevWindowVisible(), 0);
  EXPECT_EQ(GxDevWindowHandle(), nullptr);
  EXPECT_EQ(GxDevFormats(GxApi_OpenGl), nullptr);
  EXPECT_EQ(GxDevFormats(GxApi_D3d9), nullptr) << "no Direct3D library";
  TYGrowableArray<CGxMonitorMode> modes;
  // Puts three entries in the array beforehand, to show that a failed enumeration empties it.
  modes.SetCount(3);
  EXPECT_EQ(GxDevEnumMonitorModes(modes), 0);
  EXPECT_EQ(modes.Count(), 0u);
  CGxMonitorMode desktop{};
  EXPECT_EQ(GxDevDesktopMode(&desktop), 0);
  // The starting values differ from the expected ones, so the checks prove that a failed query
  // writes its outputs: 0xFFFF for vendor and device, 0 for the class.
  uint16_t vendor = 0, device = 0, adapterClass = 7;
  uint32_t hi = 1, lo = 1;
  EXPECT_EQ(GxDevDetectAdapter(&vendor, &device, &hi, &lo), 0);
  EXPECT_EQ(vendor, 0xFFFF);
  EXPECT_EQ(device, 0xFFFF);
  EXPECT_EQ(hi + lo, 0u);
  EXPECT_EQ(GxDevInferAdapter(&adapterClass), 0);
  EXPECT_EQ(adapterClass, 0);

  AssertionsReturn assertions;
  EXPECT_EQ(GxDevCreate(GxApi_D3d9, nullptr, nullptr), nullptr);
  EXPECT_EQ(assertions.Texts(), std::vector<std::string>{}) << "no Direct3D library: a failure, logged";
  assertions.Clear();
  // An unknown API sets off three assertions in turn: the range check, the "0" and the check for a
  // device at the end. The call still returns null.
  EXPECT_EQ(GxDevCreate(GxApis_Last, nullptr, nullptr), nullptr);
  EXPECT_EQ(assertions.Texts(), (std::vector<std::string>{"api < GxApis_Last", "0", "g_theGxDevicePtr"}));
  assertions.Clear();
  EXPECT_EQ(GxDevFormats(GxApis_Last), nullptr);
  EXPECT_EQ(assertions.Texts(), std::vector<std::string>{"api < GxApis_Last"});
  EXPECT_EQ(g_theGxDevicePtr, nullptr);
}

TEST(GxApi, DestroyTheCurrentDevice) {
  // The device is allocated with new and given to GxDevDestroy; the test does not touch it after
  // that call.
  CGxDeviceTest* device = new CGxDeviceTest;
  GxDevTestInstall(device);
  device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
  // DeviceCreate has to fill the buffer list, so the destruction below runs on a device that holds
  // buffers.
  EXPECT_EQ(device->m_bufList.Head() != nullptr, true);
  GxDevDestroy(device);
  EXPECT_EQ(g_theGxDevicePtr, nullptr);
}

TEST_F(GxApiDeviceTest, FormatAndWindowQueries) {
  CGxFormat format(1, 1024, 768, GxCF_ArgbX888, GxCF_Ds24X, 60, 1, 1, 0);
  EXPECT_EQ(GxDevSetFormat(&format), 1);
  EXPECT_EQ(GxDevFormat()->m_size[0], 1024u);
  EXPECT_TRUE(Dev().IsWindowed());
  NQuillan::CRect resized(0, 0, 300, 400), rect;
  EXPECT_EQ(GxDevWindowEvent(0, &resized, 0), 1);
  EXPECT_EQ(GxDevWindowRect(&rect), 1);
  EXPECT_EQ(rect, resized);
  EXPECT_EQ(Dev().RenderRect(), resized) << "the window rectangle setter also sets the render rectangle";
  EXPECT_EQ(GxDevWindowVisible(), 1);
  GxDevSetTexLodShift(2);
  GxDevSetTex32Bit(1);
  EXPECT_EQ(GxDevTexLodShift(), 2u);
  EXPECT_EQ(GxDevTex32Bit(), 1u);
}

// ---- transforms ------------------------------------------------------------------------------------
TEST_F(GxApiDeviceTest, MatrixStacks) {
  CGxMatrixStack& world = Dev().m_xforms[GxXform_World];
  C44Matrix before;
  before.Translate(C3Vector(1, 2, 3));
  GxXformPush(GxXform_World, before);
  // A push without a matrix copies the top, so the translation below starts from 1 and gives 1 + 5
  // = 6 in d0.
  GxXformPush(GxXform_World);
  world.m_dirty = 0;
  GxXformTranslate(GxXform_World, C3Vector(5, 0, 0));
  C44Matrix moved;
  GxXformGet(GxXform_World, moved);
  EXPECT_EQ(moved.d0, 6.0f);
  // Cleared again because the translation may set it; the check further down must see the mark of
  // the pop alone.
  world.m_dirty = 0;
  GxXformPop(GxXform_World);
  C44Matrix after;
  GxXformGet(GxXform_World, after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(world.m_dirty, 1u) << "pop marks the stack changed";

  GxXformSetIdentity(GxXform_World);
  world.m_dirty = 0;
  GxXformSetIdentity(GxXform_World);
  EXPECT_EQ(world.m_dirty, 0u) << "already the identity";
  GxXformScale(GxXform_World, C3Vector(2, 3, 4));
  // Applies the matrix after what is already on the stack. The y scale stays 3 in b1, and the z
  // translation stays 3 in d2; the other order would scale it to 3 * 4 = 12.
  GxXformMultiply(GxXform_World, before);
  GxXformGet(GxXform_World, after);
  EXPECT_EQ(after.b1, 3.0f);
  EXPECT_EQ(after.d2, 3.0f);
  // The flag belongs to level 1, the current one. Left set, it would make the next
  // GxXformSetIdentity skip its work.
  EXPECT_EQ(world.m_flags[1] & CGxMatrixStack::F_Identity, 0u);
  GxXformPop(GxXform_World);

  AssertionsReturn assertions;
  // The base level is not meant to be written through GxXformSet, so a set without an earlier push
  // is reported.
  GxXformSet(GxXform_Tex1, before);
  EXPECT_EQ(assertions.Texts(), std::vector<std::string>{"m_xforms[xf].m_level > 0"});
  GxXformSetIdentity(GxXform_Tex1);
  assertions.Clear();
  // Three pushes take the level from 0 to 3. The fourth is reported and leaves the level at 3.
  for (int i = 0; i < 4; ++i)
    GxXformPush(GxXform_Tex0);
  EXPECT_EQ(assertions.Texts(), std::vector<std::string>{"m_level < Gx_MaxMatrixStackDepth"});
  EXPECT_EQ(Dev().m_xforms[GxXform_Tex0].m_level, 3u);
  // One pop more than the level allows; the last one leaves the level at 0 and does not wrap
  // around.
  for (int i = 0; i < 4; ++i)
    GxXformPop(GxXform_Tex0);
  EXPECT_EQ(Dev().m_xforms[GxXform_Tex0].m_level, 0u);
  assertions.Clear();
  GxXformPush(GxXform_View);
  GxXformPush(GxXforms_Last);
  EXPECT_EQ(assertions.Texts(), (std::vector<std::string>{"xf <= GxXform_World", "xf < GxXforms_Last"}));
  // Puts the view stack back to its base level by hand after the reported push.
  Dev().m_xforms[GxXform_View].m_level = 0;
}

TEST_F(GxApiDeviceTest, ViewProjectionAndBones) {
  C44Matrix view, projection;
  view.Translate(C3Vector(0, 0, -5));
  projection.Scale(C3Vector(2, 2, 1));
  GxXformSetView(view);
  GxXformSetProjection(projection);
  C44Matrix got;
  GxXformView(got);
  EXPECT_EQ(got, view);
  GxXformProjection(got);
  EXPECT_EQ(got, projection);
  GxXformViewProjection(got);
  // The view comes first in the product, so a point goes through the view and then the projection.
  EXPECT_EQ(got, view * projection);
  EXPECT_EQ(Dev().m_xforms[GxXform_View].m_level, 0u) << "the view is the top of its stack";

  C34Matrix bones[3];
  // Marks the last bone, to show that the whole array is taken over and that index 2 reads the
  // third entry.
  bones[2].d0 = 7.0f;
  GxXformSetBones(3, bones);
  C34Matrix bone;
  GxXformBone(2, bone);
  EXPECT_EQ(bone.d0, 7.0f);
  AssertionsReturn assertions;
  bone.d0 = 1.0f;
  // Index 3 is under the fixed limit, so it is not fatal, but only bones 0 to 2 were set. The
  // output keeps the 1.0 stored just before.
  GxXformBone(3, bone);
  EXPECT_EQ(assertions.Texts(), std::vector<std::string>{"ndx < numBones"}) << "beyond the caller's array";
  EXPECT_EQ(bone.d0, 1.0f);
}

// ---- timed entry points ------------------------------------------------------------------------
TEST_F(GxApiDeviceTest, DrawingCallsChargeTheGxActivity) {
  static C3Vector p[3];
  uint16_t indices[3] = {0, 1, 2};
  ActivityReset();
  GxPrimLockVertexPtrs(3, p, 12, p, 12, 0, 0, 0, 0, 0, 0, 0, 0);
  GxPrimIndexDraw(GxPrim_Triangles, 3, indices);   // lock, draw, unlock
  GxPrimUnlockVertexPtrs();
  GxSceneClear(3);
  GxScenePresent(0);
  // Lock 1, indexed draw 3, unlock 1, clear 1 and present 1 make 7 calls, all within the one frame
  // that the present ends.
  EXPECT_EQ(ActivityGetCallsPerFrame(15), 7.0f);
  GxRsSet(GxRs_Fog, 0);
  GxXformPush(GxXform_World);
  GxXformPop(GxXform_World);
  EXPECT_EQ(ActivityGetCallsPerFrame(15), 7.0f) << "states and transforms are not timed";
  // Zero depth shows that each timed entry was also left.
  EXPECT_EQ(ActivityGetDepth(), 0u);
}

// ---- scratch buffers ---------------------------------------------------------------------------
TEST(GxScratch, GrowthSteps) {
  CGxScratchBuffer scratch;
  // Capacity grows to the next power of two up to 512, then to the next multiple of 256: 300 gives
  // 512, 513 gives 768, 769 gives 1024. The count keeps the largest request so far, so asking for
  // 2 after 3 leaves it at 3. The rows build on each other and must stay in this order.
  struct { uint32_t request, count, allocated; } const steps[] = {
      {3, 3, 4},     {2, 3, 4},     {4, 4, 4},      {5, 5, 8},       {9, 9, 16},      {100, 100, 128},
      {200, 200, 256}, {300, 300, 512}, {513, 513, 768}, {700, 700, 768}, {769, 769, 1024}, {98303, 98303, 98304},
  };
  uint8_t* previous = nullptr;
  uint32_t previousAllocated = 0;
  for (const auto& s : steps) {
    uint8_t* buffer = scratch.Request(s.request);
    EXPECT_EQ(scratch.Count(), s.count) << s.request;
    EXPECT_EQ(scratch.Allocated(), s.allocated) << s.request;
    // Compares the address only while the capacity is unchanged, since growth may move the memory.
    if (s.allocated == previousAllocated) {
      EXPECT_EQ(buffer, previous) << "no growth, no move: " << s.request;
    }
    buffer[s.request - 1] = 0x5A;   // writable up to the request
    previous          = buffer;
    previousAllocated = s.allocated;
  }
}

TEST(GxScratch, SameMemoryAndLimits) {
  void* vertices = GxScratchVertexBuffer(1000);
  EXPECT_EQ(GxScratchVertexBuffer(1000), vertices) << "the same memory on a repeated request";
  EXPECT_EQ(GxScratchVertexBuffer(10), vertices) << "and on a smaller one";
  uint16_t* indices = GxScratchIndexBuffer(64);
  EXPECT_EQ(GxScratchIndexBuffer(64), indices);
  EXPECT_NE((void*)indices, vertices) << "three buffers";

  AssertionsReturn assertions;
  // The bounds follow from the limits: 44 bytes * 16384 vertices = 720896, 2 * 49152 indices =
  // 98304, and 4 * 512 * 512 texels = 1048576. The first two are strict, so their largest request
  // is one byte less; the texel bound itself is allowed.
  GxScratchVertexBuffer(720895);
  GxScratchIndexBuffer(98303);
  GxScratchTexelBuffer(1048576);
  EXPECT_EQ(assertions.Count(), 0u) << "the largest requests allowed";
  // One byte more than above in each buffer, so each call must be reported exactly once.
  GxScratchVertexBuffer(720896);
  GxScratchIndexBuffer(98304);
  GxScratchTexelBuffer(1048577);
  EXPECT_EQ(assertions.Texts(), (std::vector<std::string>{"nBytes < sizeof(CGxVertexPNCT0T1) * Gx_MaxVertices",
                                                          "nBytes < sizeof(uint16) * Gx_MaxIndices",
                                                          "nBytes <= sizeof(CArgb) * Gx_MaxTexWidth * Gx_MaxTexHeight"}));
}
