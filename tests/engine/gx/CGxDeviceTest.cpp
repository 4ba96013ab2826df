// The device base: construction, frames, gamma, capture and render rectangles, render states
// and their journal, lights, texture bookkeeping, vertex formats, primitives and buffers.
#include "GxTestSupport.h"
#include "YLog.h"
#include "gx/GxLog.h"

#include <cmath>
#include <cstring>
#include <functional>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;
using NQuillan::CiRect;
using NQuillan::CRect;

namespace {

// Fill callback that leaves its output arguments unwritten, so textures can be created and
// uploaded in these tests without any texel data.
void NoTexels(EGxTexCommand, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t*, const void**) {}

// Creates a texture with maximum anisotropy 1 and the do-nothing callback. A failed creation is
// reported by EXPECT, because ASSERT needs a void function, and the helper then returns whatever
// GxTexCreate left in the pointer, null at first. The caller has to destroy the texture.
CGxTex* MakeTex(uint32_t w, uint32_t h, EGxTexFormat format, EGxTexFilter filter = GxTex_Linear,
                uint32_t renderTarget = 0) {
  CGxTex* tex = nullptr;
  EXPECT_TRUE(GxTexCreate(w, h, format, CGxTexFlags(filter, 0, 0, 0, 0, renderTarget, 1), nullptr, NoTexels, &tex));
  return tex;
}

// Clock value shared by the tests and FakeTicks. It lives at namespace scope because the tick
// source is a plain function with no state of its own.
uint64_t s_fakeTicks;
uint64_t FakeTicks() { return s_fakeTicks; }

// Puts FakeTicks in place for one test. The tick source is a static setting of CGxDevice, not of
// one device, so the destructor has to clear it or the fake clock would carry over into later
// tests.
class TickSourceScope {
public:
  explicit TickSourceScope(uint64_t ticksPerSecond) { s_fakeTicks = 1000; CGxDevice::SetTickSource(FakeTicks, ticksPerSecond); }
  ~TickSourceScope() { CGxDevice::SetTickSource(nullptr, 0); }
};

}  // namespace

// ---- construction and frames ---------------------------------------------------------------------
TEST_F(GxDeviceTest, ConstructionDefaults) {
  for (uint32_t i = 0; i < GxPerfCounters_Last; ++i)
    EXPECT_EQ(GxPerfCounterGet(i), 0u) << "counter " << i;
  EXPECT_EQ(GxDevApi(), GX_API_NONE);
  CImVector clear;
  EXPECT_EQ(GxSceneClearColor(&clear)->Packed(), 0xFF000000u);
  float v[6];
  GxXformViewport(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  const float viewport[6] = {0, 1, 0, 1, 0, 1};
  EXPECT_EQ(memcmp(v, viewport, sizeof v), 0);
  // Only the per-lock pools start with a size. The other write frequencies stay at 0 until
  // GxBufSetPoolSize is called for them.
  for (uint32_t freq = 0; freq < GxBufWriteFreqs_Last; ++freq)
    for (uint32_t format = 0; format < GxVertexBufferFormats_Last; ++format) {
      EXPECT_EQ(Dev().m_poolVertexSize[freq][format], freq == GxBWF_PerLock ? 16384u : 0u);
      EXPECT_EQ(Dev().m_poolIndexSize[freq][format], freq == GxBWF_PerLock ? 16384u : 0u);
    }
  // Reference for the memcmp below: a default CGxCaps with its anisotropy cleared. The three
  // capabilities that are not 0 are checked one by one, cleared in the copy, and then the whole
  // structures are compared. Any new capability with a value other than 0 therefore needs its own
  // line here.
  CGxCaps zero;
  zero.m_maxTexAnisotropy = 0;
  CGxCaps caps = GxCaps();
  EXPECT_EQ(caps.m_maxTexAnisotropy, 1u);
  EXPECT_EQ(caps.m_rttFormatArgb8888, 1u);
  EXPECT_EQ(caps.m_rttFormatRgb565, 1u);
  caps.m_maxTexAnisotropy = 0;
  caps.m_rttFormatArgb8888 = caps.m_rttFormatRgb565 = 0;
  EXPECT_EQ(memcmp(&caps, &zero, sizeof caps), 0) << "every other capability is 0";
  // The Last values mean that no vertex format and no primitive type has been selected yet.
  EXPECT_EQ(Dev().m_vertexBufferFormat, (uint32_t)GxVertexBufferFormats_Last);
  EXPECT_EQ(Dev().m_primType, (uint32_t)GxPrims_Last);
  for (uint32_t m = 0; m < GxMasterEnables_Last; ++m)
    EXPECT_EQ(GxMasterEnable(m), 1u);
}

TEST_F(GxDeviceTest, PresentsCountFramesAndKeepTextureCounters) {
  CGxTex* tex = MakeTex(64, 64, GxTex_Argb8888);
  // Three 16-bit indices give the 6 index bytes expected after the first present.
  uint16_t indices[3] = {0, 1, 2};
  GxPrimLockIndexPtr(GxPrim_Triangles, 3, indices);
  GxPrimUnlockIndexPtr();
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_IndexBytes), 6u);
  // Counters read after a present describe the frame that it closed. Nothing was drawn before the
  // second and third presents, so the index bytes fall to 0, while the frame number keeps counting
  // and the texture totals follow creation and destruction.
  GxScenePresent(0);
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Frame), 3u);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_IndexBytes), 0u) << "per-frame counters restart";
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Textures), 1u);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_TextureBytes), 64u * 64 * 4);
  GxTexDestroy(tex);
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Textures), 0u);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_TextureBytes), 0u);
}

TEST_F(GxDeviceTest, FrameRateAveragesEightFrames) {
  TickSourceScope ticks(8000);
  // Eight frames fill the whole averaging window, so nothing measured before the fake clock was
  // installed takes part in the result.
  for (int i = 0; i < 8; ++i) {
    s_fakeTicks += 128;   // 8 x 128 = 1024: still "too fast to measure"
    GxScenePresent(0);
  }
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Fps), 99u);
  // Another eight frames push all the short ones out of the window: 8000 ticks a second * 8 frames
  // / 8000 ticks = 8.
  for (int i = 0; i < 8; ++i) {
    s_fakeTicks += 1000;
    GxScenePresent(0);
  }
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Fps), 8u) << "8000 ticks a second, 1000 ticks a frame";
  // The window now holds 7 * 1000 + 9000 = 16000 ticks. The rate is taken from the total time,
  // giving 4; averaging the eight separate rates would give about 7.
  s_fakeTicks += 9000;   // one slow frame among seven: 8000 * 8 / 16000
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Fps), 4u);
}

TEST_F(GxDeviceTest, GammaRamps) {
  CGxGammaRamp ramp;
  GxDevGetGammaRamp(ramp);
  // The factor 257 spreads 0..255 over the full 16-bit range, since 255 * 257 = 65535.
  for (uint32_t i = 0; i < 256; ++i)
    ASSERT_EQ(ramp[0][i], 257 * i) << "identity at construction, entry " << i;
  // Moves away from the identity first, so that the check after gamma 1.0 sees a ramp that was
  // really recomputed and not the one left from construction.
  GxDevSetGammaValue(2.0f);
  GxDevSetGammaValue(1.0f);
  GxDevGetGammaRamp(ramp);
  for (uint32_t c = 0; c < 3; ++c)
    for (uint32_t i = 0; i < 256; ++i)
      ASSERT_EQ(ramp[c][i], 257 * i) << "gamma 1.0, channel " << c << " entry " << i;
  GxDevSetGammaValue(2.0f);
  GxDevGetGammaRamp(ramp);
  // The exponent is the gamma value itself, not its inverse. Entry 128 becomes 65535 * (128 /
  // 255)^2 = 16512.5, cut to 16512, against 32896 in the identity ramp.
  EXPECT_EQ(ramp[1][128], (uint16_t)(65535.0 * std::pow(128.0 / 255.0, 2.0)));
  EXPECT_EQ(ramp[2][255], 65535);
  CGxGammaRamp desktop;
  GxDevGetDesktopGammaRamp(desktop);
  EXPECT_EQ(desktop[0][128], 257 * 128) << "the desktop ramp is not touched";
  // Setting a ramp directly replaces all three channels, so the result can be compared as one
  // block of memory.
  GxDevSetGammaRamp(desktop);
  GxDevGetGammaRamp(ramp);
  EXPECT_EQ(memcmp(ramp, desktop, sizeof ramp), 0);
}

TEST_F(GxDeviceTest, CaptureReadsTheRenderRectangle) {
  // The outputs start with values other than 0 and null, so the checks prove that the getter
  // writes all three even when no capture exists.
  uint32_t w = 1, h = 1;
  const CImVector* pixels = reinterpret_cast<const CImVector*>(&w);
  GxDevGetCapture(&w, &h, &pixels);
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(pixels, nullptr);

  // CRect takes top, left, bottom, right, so this window is 40 wide and 30 high.
  Dev().SetTestWindowRect(CRect(0, 0, 30, 40));
  // The request only sets a flag. The pixels are read during the next present, which also clears
  // the flag, so one request gives one capture.
  GxDevRequestCapture();
  GxScenePresent(0);
  GxDevGetCapture(&w, &h, &pixels);
  ASSERT_EQ(w, 40u);
  ASSERT_EQ(h, 30u);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels[0], GxTestPixel(0, 0));
  // Rows follow each other without padding: 29 * 40 + 39 = 1199 is the last of the 1200 pixels.
  EXPECT_EQ(pixels[29 * 40 + 39], GxTestPixel(39, 29));
  EXPECT_EQ(Dev().m_captureRequested, 0u);

  // Releasing brings back the state before the first capture: both sizes 0 and a null pointer.
  GxDevReleaseCapture();
  GxDevGetCapture(&w, &h, &pixels);
  EXPECT_EQ(w + h, 0u);
  EXPECT_EQ(pixels, nullptr);
}

TEST_F(GxDeviceTest, RenderTargetSetsTheRenderRectangle) {
  Dev().SetTestWindowRect(CRect(0, 0, 600, 800));
  CGxTex* target = MakeTex(256, 128, GxTex_Argb8888, GxTex_Linear, 1);
  GxDevSetRenderTarget(0, target, 0);
  // The 256 by 128 texture gives bottom 128 and right 256, because the rectangle names the
  // vertical edge first.
  EXPECT_EQ(Dev().RenderRect(), CRect(0, 0, 128, 256));

  // Each edge is clamped on its own: top -5 becomes 0, left 10 is inside and stays, bottom 500
  // becomes 128 and right 300 becomes 256.
  CiRect clamped(-5, 10, 500, 300);
  Dev().IClampToRenderRect(&clamped);
  EXPECT_EQ(clamped, CiRect(0, 10, 128, 256));

  // A null target hands the render rectangle back to the window. This comes before the destroy, so
  // the device is not left with a destroyed texture as its target.
  GxDevSetRenderTarget(0, nullptr, 0);
  EXPECT_EQ(Dev().RenderRect(), CRect(0, 0, 600, 800));
  GxTexDestroy(target);
}

// ---- render states -------------------------------------------------------------------------------
struct RsCase {
  const char*                         name;
  // Runs on a device whose states have all been sent already. It may flush by itself; those sends
  // are not counted.
  std::function<void(CGxDeviceTest&)> steps;
  // The state that is checked, which need not be the one the steps set: a blending mode also
  // changes the alpha reference, and a master enable makes its state be sent again.
  EGxRenderState                      state;
  int32_t                             value;       // after the steps
  uint32_t                            sends;       // of the state at a flush after the steps
};

TEST_F(GxDeviceTest, RenderStateJournal) {
  // Fog and lighting start at 1, the depth function and the alpha reference at 0. A row expects no
  // send when the steps end on the value the back end already has, and one send when they end on
  // another value or when a flush inside the steps sent a value that was later undone.
  const RsCase cases[] = {
      {"change in a push, pop before the flush", [](CGxDeviceTest&) { GxRsPush(); GxRsSet(GxRs_Fog, 0); GxRsPop(); },
       GxRs_Fog, 1, 0},
      {"change in a push sent, then popped",
       [](CGxDeviceTest& d) { GxRsPush(); GxRsSet(GxRs_Fog, 0); d.IRsSync(0); GxRsPop(); }, GxRs_Fog, 1, 1},
      {"two levels change the same state",
       [](CGxDeviceTest&) {
         // The inner pop brings back 1 and the outer pop 0. As 0 is what was last sent, the flush
         // has nothing to do.
         GxRsPush(); GxRsSet(GxRs_DepthFunc, 1); GxRsPush(); GxRsSet(GxRs_DepthFunc, 2); GxRsPop(); GxRsPop();
       },
       GxRs_DepthFunc, 0, 0},
      {"one pop of two levels",
       [](CGxDeviceTest&) {
         // Only the inner level is undone, so the value is 1, differs from the 0 that was last
         // sent, and goes out once.
         GxRsPush(); GxRsSet(GxRs_DepthFunc, 1); GxRsPush(); GxRsSet(GxRs_DepthFunc, 2); GxRsPop();
       },
       GxRs_DepthFunc, 1, 1},
      {"changed back before the flush", [](CGxDeviceTest&) { GxRsSet(GxRs_Fog, 0); GxRsSet(GxRs_Fog, 1); },
       GxRs_Fog, 1, 0},
      {"blend 1 sets the alpha reference", [](CGxDeviceTest&) { GxRsSet(GxRs_BlendingMode, 1); }, GxRs_AlphaRef,
       224, 1},
      {"blend in a push, popped: the alpha reference is restored too",
       [](CGxDeviceTest& d) { GxRsPush(); GxRsSet(GxRs_BlendingMode, 2); d.IRsSync(0); GxRsPop(); }, GxRs_AlphaRef, 0,
       1},
      {"blend 7 sets it back to 0",
       [](CGxDeviceTest& d) { GxRsSet(GxRs_BlendingMode, 1); d.IRsSync(0); GxRsSet(GxRs_BlendingMode, 7); },
       GxRs_AlphaRef, 0, 1},
      {"master enable 0 off re-sends lighting", [](CGxDeviceTest&) { GxMasterEnableSet(0, 0); }, GxRs_Lighting, 1,
       1},
      {"master enable 4 back on re-sends culling",
       [](CGxDeviceTest& d) { GxMasterEnableSet(4, 0); d.IRsSync(0); GxMasterEnableSet(4, 1); }, GxRs_Culling, 1, 1},
  };
  for (const RsCase& c : cases) {
    // Every row gets a fresh device, so pushes and changed states from one row cannot reach the
    // next.
    CGxTestDeviceScope scope;
    CGxDeviceTest& dev = *scope;
    // The forced flush sends all states, which leaves nothing pending. Without it the later counts
    // would include the states still waiting from construction.
    dev.IRsSync(1);
    dev.ClearRecords();
    c.steps(dev);
    // Drops the sends made by flushes inside the steps, so that only the flush below is counted.
    dev.ClearRecords();
    int32_t value = -1;
    GxRsGet(c.state, &value);
    EXPECT_EQ(value, c.value) << c.name;
    dev.IRsSync(0);
    EXPECT_EQ(dev.SentCount(c.state), c.sends) << c.name;
    // Looks at the value as well as the number of sends. Rows that expect no send have no matching
    // record here. Reading the integer member works because every state in the table is an
    // integer.
    for (uint32_t i = 0; i < dev.m_sent.Count(); ++i) {
      if (dev.m_sent[i].which == c.state) {
        EXPECT_EQ(dev.m_sent[i].value.m_i[0], c.value) << c.name;
      }
    }
  }
}

TEST_F(GxDeviceTest, StoresOnlyChangesAndJournalsOncePerLevel) {
  Dev().IRsSync(1);
  // The new value is compared as a float, and -0.0 equals 0.0, so the store is skipped. The sign
  // bit read below shows that the old +0.0 is still there.
  GxRsSet(GxRs_PolygonOffset, -0.0f);
  GxRsSet(GxRs_Lighting, 1);
  EXPECT_EQ(Dev().m_dirtyStates.Count(), 0u) << "-0.0 over 0.0 and an equal value change nothing";
  float offset = 1.0f;
  GxRsGet(GxRs_PolygonOffset, &offset);
  EXPECT_FALSE(std::signbit(offset));

  GxRsPush();
  // All five values differ from the one before, yet the level records the old value only once and
  // the state is listed as dirty only once. The pop needs just the value from before the push,
  // which is 1.
  for (int32_t v : {0, 1, 0, 1, 0})
    GxRsSet(GxRs_Fog, v);
  EXPECT_EQ(Dev().m_pushedStates.Count(), 1u);
  EXPECT_EQ(Dev().m_dirtyStates.Count(), 1u);
  GxRsPop();
  EXPECT_EQ(Dev().m_pushedStates.Count(), 0u);
  int32_t fog = 0;
  GxRsGet(GxRs_Fog, &fog);
  EXPECT_EQ(fog, 1);
}

TEST_F(GxDeviceTest, ForcedFlushSendsEveryState) {
  // The argument 1 sends each state whether it changed or not; with 0 only the changed ones go
  // out, and right after a full flush there are none.
  Dev().IRsSync(1);
  EXPECT_EQ(Dev().m_sent.Count(), (uint32_t)GxRenderStates_Last);
  Dev().ClearRecords();
  Dev().IRsSync(0);
  EXPECT_EQ(Dev().m_sent.Count(), 0u);
}

TEST_F(GxDeviceTest, DefaultsLeaveSpecularExponentAndDepthWrite) {
  // Moves four states off their defaults. The reset below must bring back the last two and leave
  // the first two alone.
  GxRsSet(GxRs_MatSpecularExp, 12.0f);
  GxRsSet(GxRs_DepthWrite, 0);
  GxRsSet(GxRs_FogEnd, 7.0f);
  GxRsSet(GxRs_ColorOp2, 3);
  GxRsSetDefaults();
  // Each variable starts with a value other than the expected one, so a getter that wrote nothing
  // would fail the test.
  float exponent = 0, fogEnd = 0;
  int32_t depthWrite = 1, colorOp = 0;
  GxRsGet(GxRs_MatSpecularExp, &exponent);
  GxRsGet(GxRs_DepthWrite, &depthWrite);
  GxRsGet(GxRs_FogEnd, &fogEnd);
  GxRsGet(GxRs_ColorOp2, &colorOp);
  EXPECT_EQ(exponent, 12.0f);
  EXPECT_EQ(depthWrite, 0);
  EXPECT_EQ(fogEnd, 1.0f);
  EXPECT_EQ(colorOp, 1);
  CImVector fogColor;
  GxRsGet(GxRs_FogColor, &fogColor);
  EXPECT_EQ(fogColor.Packed(), 0xFFFF0000u);
}

TEST_F(GxDeviceTest, BindingAPendingRenderTargetUploadsIt) {
  CGxTex* target = MakeTex(64, 64, GxTex_Argb8888, GxTex_Linear, 1);
  CGxTex* plain  = MakeTex(64, 64, GxTex_Argb8888);
  GxRsSet(GxRs_Texture1, plain);
  EXPECT_TRUE(plain->m_needsUpdate) << "an ordinary texture waits for the back end";
  // Binding a render target that still needs its update uploads it at once, unlike the plain
  // texture above.
  GxRsSet(GxRs_Texture0, target);
  EXPECT_FALSE(target->m_needsUpdate);
  // Marks the target as pending again while it stays bound. The next set passes the same pointer,
  // so the state value does not change, but the upload must still happen.
  GxTexUpdate(target, 0, 0, 8, 8, 0);
  GxRsSet(GxRs_Texture0, target);
  EXPECT_FALSE(target->m_needsUpdate) << "bound again with the same pointer, still uploaded";
  // Both uploads belong to the render target.
  EXPECT_EQ(Dev().m_uploads, 2u);
  // Unbinds both textures before they are destroyed, so the render states hold no pointers to
  // them. The cast gives the argument the type void*, which a bare nullptr does not have.
  GxRsSet(GxRs_Texture0, (void*)nullptr);
  GxRsSet(GxRs_Texture1, (void*)nullptr);
  GxTexDestroy(target);
  GxTexDestroy(plain);
}

TEST(GxDeviceDeathTest, RenderStateStackLimits) {
  // The text on stderr is a marker: the pattern wants it before the assertion, which proves that
  // the first Gx_MaxRsStackDepth pushes succeed and that the next one fails. Death tests run their
  // statement in a child process, so this one is not harmed.
  EXPECT_DEATH(
      {
        CGxTestDeviceScope scope;
        for (uint32_t i = 0; i < Gx_MaxRsStackDepth; ++i)
          GxRsPush();
        fprintf(stderr, "32 pushes\n");
        GxRsPush();
      },
      "32 pushes(.|\n)*" + Literally("mStackOffsets.Count() < Gx_MaxRsStackDepth"));
  // A pop needs a matching push. On an empty stack it is an assertion and does not pass quietly.
  EXPECT_DEATH(
      {
        CGxTestDeviceScope scope;
        GxRsPop();
      },
      Literally("mStackOffsets.Count() > 0"));
}

TEST_F(GxDeviceTest, MasterEnableChangeTest) {
  // Starts at a value that is neither 0 nor 1, to show that the function writes the flag.
  uint32_t flag = 7;
  // Each word is taken without the bits of its own mask, and the result tells whether the chosen
  // bit differs between the two. The flag receives the bit of the first word: here 1 against 0 in
  // the second.
  EXPECT_TRUE(CGxDevice::MasterEnableChanged(0x1FF, 0x1FE, 0, 0, 0, &flag));
  EXPECT_EQ(flag, 1u);
  // Mask 1 removes bit 0 from the first word, so both sides are 0 and nothing has changed. The
  // flag is written even when the function returns false.
  EXPECT_FALSE(CGxDevice::MasterEnableChanged(0x1FF, 0x1FE, 1, 0, 0, &flag)) << "masked off in the app word";
  EXPECT_EQ(flag, 0u);
  // The fifth argument is the bit index: bit 2 is set in both words, so there is no change and the
  // flag is 1.
  EXPECT_FALSE(CGxDevice::MasterEnableChanged(0x004, 0x004, 0, 0, 2, &flag));
  EXPECT_EQ(flag, 1u);
}

// ---- lights --------------------------------------------------------------------------------------
TEST_F(GxDeviceTest, LightsStoreRelativeToTheOriginAndTrackChanges) {
  CGxLight defaults;
  GxLightGet(3, &defaults);
  EXPECT_EQ(defaults.m_flags, 0u);
  EXPECT_EQ(defaults.m_position, C3Vector(0, 0, 1));
  EXPECT_EQ(defaults.m_ambColor.Packed(), 0xFF000000u);
  EXPECT_EQ(defaults.m_dirColor.Packed(), 0xFFFFFFFFu);
  EXPECT_EQ(defaults.m_constantAttenuation, 0.0f);
  EXPECT_EQ(defaults.m_linearAttenuation, 0.7f);
  EXPECT_EQ(defaults.m_quadraticAttenuation, 0.03f);

  CGxLight point;
  point.m_flags    = CGxLight::F_Enabled | CGxLight::F_Positional;
  point.m_position = C3Vector(12, 0, 0);
  // The third argument is the origin. For a positional light it is subtracted before storing: 12 -
  // 10 = 2.
  GxLightSet(2, &point, C3Vector(10, 0, 0));
  CGxLight stored;
  GxLightGet(2, &stored);
  EXPECT_EQ(stored.m_position, C3Vector(2, 0, 0));
  EXPECT_EQ(Dev().m_hwLights.m_lightDirty[2], 1u);

  // This light keeps its default flags and so is not positional; its position is a direction,
  // which has no place relative to an origin.
  CGxLight sun;
  sun.m_position = C3Vector(0, 1, 0);
  GxLightSet(4, &sun, C3Vector(10, 0, 0));
  GxLightGet(4, &stored);
  EXPECT_EQ(stored.m_position, C3Vector(0, 1, 0)) << "a direction is not moved";

  // Light 5 still has its initial values, the same as those read from light 3 above, so nothing
  // has to be sent.
  GxLightSet(5, &defaults, C3Vector(0, 0, 0));
  EXPECT_EQ(Dev().m_hwLights.m_lightDirty[5], 0u) << "equal to the hardware copy";

  Dev().m_hwLights.m_lightDirty[6] = 0;
  GxLightEnable(6, 0);
  EXPECT_EQ(Dev().m_hwLights.m_lightDirty[6], 0u) << "disabling a light the hardware has disabled";
  // A change that is already waiting must survive an enable call that changes nothing; clearing
  // the flag here would lose that change.
  Dev().m_hwLights.m_lightDirty[6] = 1;
  GxLightEnable(6, 0);
  EXPECT_EQ(Dev().m_hwLights.m_lightDirty[6], 1u) << "the flag is left as it was";
  Dev().m_hwLights.m_lightDirty[6] = 0;
  GxLightEnable(6, 1);
  EXPECT_EQ(Dev().m_hwLights.m_lightDirty[6], 1u);
  GxLightGet(6, &stored);
  EXPECT_TRUE(stored.IsEnabled());
}

// ---- textures ------------------------------------------------------------------------------------
TEST_F(GxDeviceTest, TextureMemoryEstimate) {
  // The expected bytes are width * height * bytes per texel, so 256 * 256 * 4 = 262144. Either
  // mipmap filter multiplies this by 1.3, giving 340787 after the fraction is cut. A LOD shift of
  // 1 halves both sides: 128 * 128 * 4 = 65536. Dxt1 takes half a byte per texel, Dxt5 one byte
  // and Rgb565 two.
  struct {
    uint32_t      size;
    EGxTexFormat  format;
    EGxTexFilter  filter;
    uint32_t      lodShift;
    uint32_t      bytes;
  } const cases[] = {
      {256, GxTex_Argb8888, GxTex_Linear, 0, 262144},
      {256, GxTex_Argb8888, GxTex_LinearMipLinear, 0, 340787},
      {256, GxTex_Argb8888, GxTex_LinearMipNearest, 0, 340787},
      {256, GxTex_Argb8888, GxTex_Linear, 1, 65536},
      {256, GxTex_Dxt1, GxTex_Linear, 0, 32768},
      {256, GxTex_Dxt5, GxTex_Linear, 0, 65536},
      {256, GxTex_Rgb565, GxTex_Nearest, 0, 131072},
  };
  // The test device starts without DXT support, so it is switched on before the Dxt textures are
  // created.
  Dev().m_caps.m_texFmtDxt = 1;
  for (const auto& c : cases) {
    GxDevSetTexLodShift(c.lodShift);
    CGxTex* tex = MakeTex(c.size, c.size, c.format, c.filter);
    EXPECT_EQ(Dev().TexMemorySize(tex), c.bytes) << "format " << c.format << " filter " << c.filter;
    GxTexDestroy(tex);
  }
}

TEST_F(GxDeviceTest, DirtyRectanglesGrowAndUploadsEmptyThem) {
  CGxTex* tex = MakeTex(64, 64, GxTex_Argb8888);
  EXPECT_EQ(tex->m_updateRect, CiRect(0, 0, 64, 64)) << "whole at creation";
  Dev().ITexUpload(tex);
  // The empty rectangle is inverted, with its minimum at the texture size and its maximum at 0.
  // Joining it with any rectangle inside the texture then gives exactly that rectangle, with no
  // special case.
  EXPECT_EQ(tex->m_updateRect, CiRect(64, 64, 0, 0)) << "empty after an upload";

  GxTexUpdate(tex, 0, 0, 10, 10, 0);
  // GxTexUpdate takes x before y as loose numbers, but CiRect is top, left, bottom, right. Joined
  // with the first 10 by 10 area, this one gives rows 0..30 and columns 0..40.
  CiRect second(5, 20, 30, 40);
  GxTexUpdate(tex, &second, 0);
  EXPECT_EQ(tex->m_updateRect, CiRect(0, 0, 30, 40));
  EXPECT_TRUE(GxTexNeedsUpdate(tex));
  // A last argument of 1 uploads at once. The 8 by 8 area lies inside the joined rectangle, so 30
  // * 40 texels are sent.
  GxTexUpdate(tex, 0, 0, 8, 8, 1);
  EXPECT_FALSE(GxTexNeedsUpdate(tex)) << "upload now";
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_TexUploads), 2u);
  // The whole texture from the first upload and the joined rectangle from the second: 16384 + 4800
  // = 21184 bytes.
  EXPECT_EQ(GxPerfCounterGet(GxPerf_TexUploadBytes), 64u * 64 * 4 + 30 * 40 * 4);

  // Top and bottom are both 5, so the rectangle has no height.
  CiRect empty(5, 5, 5, 9);
  GxTexUpdate(tex, &empty, 0);
  EXPECT_EQ(tex->m_updateRect, CiRect(0, 0, 64, 64)) << "an empty rectangle means the whole texture";
  // Empties the rectangle again. Otherwise the next update would be joined with the whole texture
  // and its clamping could not be seen.
  Dev().ITexUpload(tex);
  GxTexUpdate(tex, -20, 50, 900, 70, 0);
  EXPECT_EQ(tex->m_updateRect, CiRect(50, 0, 64, 64)) << "kept inside the texture";

  Dev().ITexUpload(tex);
  // A new callback makes the whole texture pending, since all of its texels may now differ. The
  // test uses the address of second only as a recognisable user argument.
  GxTexSetUserFunc(tex, NoTexels, &second);
  EXPECT_EQ(tex->m_updateRect, CiRect(0, 0, 64, 64));
  EXPECT_TRUE(tex->m_needsUpdate);
  EXPECT_EQ(tex->m_userArg, &second);
  GxTexDestroy(tex);
}

TEST_F(GxDeviceTest, FlagsUpdateOnlyOnChange) {
  CGxTex* tex = MakeTex(32, 32, GxTex_Argb4444);
  // Cleared by hand before each set, so that a value of 1 afterwards can only come from
  // GxTexSetFlags.
  tex->m_needsFlagUpdate = 0;
  CGxTexFlags flags(GxTex_LinearMipLinear, 1, 0, 0, 0, 0, 1);
  GxTexSetFlags(tex, flags);
  EXPECT_EQ(tex->m_needsFlagUpdate, 1);
  tex->m_needsFlagUpdate = 0;
  GxTexSetFlags(tex, flags);
  EXPECT_EQ(tex->m_needsFlagUpdate, 0);
  CGxTexFlags got;
  GxTexGetFlags(tex, &got);
  EXPECT_EQ(got, flags);
  GxTexDestroy(tex);
}

TEST_F(GxDeviceTest, TexFlagsBitLayout) {
  // The flags constructor checks its arguments against the device capabilities, so these have to
  // be set before any flags are built.
  Dev().m_caps.m_texFilterAnisotropic = 1;
  Dev().m_caps.m_maxTexAnisotropy     = 16;
  // The filter takes the low three bits, five single-bit flags follow at 8 to 128, and the
  // anisotropy starts at bit 8: 251 + 5 * 256 = 1531.
  EXPECT_EQ(CGxTexFlags(GxTex_LinearMipLinear, 1, 1, 1, 1, 1, 5).Word(), 3u | 8 | 16 | 32 | 64 | 128 | 5u << 8);
  EXPECT_EQ(CGxTexFlags(GxTex_Anisotropic, 0, 1, 0, 0, 0, 31).Word(), 4u | 16 | 16u << 8) << "clamped to the caps";
  // The anisotropy field is five bits wide, 0x1FFF >> 8 = 31. Unpacking a word does not clamp it
  // to the capability of 16.
  EXPECT_EQ(CGxTexFlags::FromWord(0x1FFF).m_maxAnisotropy, 31u);
  EXPECT_EQ(CGxTexFlags().Word(), 0u);

  Dev().m_caps.m_texFilterAnisotropic = 0;
  Dev().m_caps.m_maxTexAnisotropy     = 1;
  // Records failed assertions and lets the code after them run on, so the result of the refused
  // filter can be inspected: the requested anisotropy of 8 comes down to 1.
  AssertionsReturn assertions;
  CGxTexFlags aniso(GxTex_Anisotropic, 0, 0, 0, 0, 0, 8);
  ASSERT_EQ(assertions.Texts(), std::vector<std::string>{"filter == GxTex_Anisotropic ? GxCaps().m_texFilterAnisotropic : 1"});
  EXPECT_EQ(aniso.m_maxAnisotropy, 1u);
}

TEST_F(GxDeviceTest, TextureListAndUseCounters) {
  CGxTex* a = MakeTex(8, 8, GxTex_Argb8888);
  CGxTex* b = MakeTex(16, 16, GxTex_Argb8888);
  CGxTex* c = MakeTex(32, 32, GxTex_Argb8888);
  // Removal moves the last entry into the gap, so the list does not keep its order and an index
  // into it does not stay with one texture.
  GxTexDestroy(a);
  ASSERT_EQ(Dev().m_textures.Count(), 2u);
  EXPECT_EQ(Dev().m_textures[0], c) << "the last entry takes the freed place";
  EXPECT_EQ(Dev().m_textures[1], b);
  GxTexDestroy(a);
  EXPECT_EQ(Dev().m_textures.Count(), 2u) << "a second destroy changes nothing";

  // A texture counts once per frame however often it is marked, so b and c give 2 textures and
  // 1024 + 4096 = 5120 bytes.
  Dev().ITexMarkAsUsed(b);
  Dev().ITexMarkAsUsed(b);
  Dev().ITexMarkAsUsed(c);
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_TexUsed), 2u);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_TexUsedBytes), 16u * 16 * 4 + 32 * 32 * 4);
  Dev().ITexMarkAsUsed(b);
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_TexUsed), 1u) << "counted again in the next frame";
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Textures), 2u);
  GxTexDestroy(b);
  GxTexDestroy(c);
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Textures), 0u);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_TextureBytes), 0u);
}

TEST(GxDeviceDestruction, LeftoverTexturesAndPushedStacksAssert) {
  // Declared outside the inner block, so it is still recording when the device is destroyed at the
  // closing brace.
  AssertionsReturn assertions;
  {
    CGxTestDeviceScope scope;
    scope->m_texApiData = true;
    // The returned pointer is dropped on purpose, which leaves the texture in the device when it
    // is destroyed.
    MakeTex(8, 8, GxTex_Argb8888);
    GxXformPush(GxXform_World);
  }
  // The order matters: the leftover texture is reported before the matrix stack that is still
  // pushed.
  EXPECT_EQ(assertions.Texts(), (std::vector<std::string>{"0", "m_level == 0"}));
}

// ---- vertex formats, primitives and buffers ------------------------------------------------------
TEST(GxVertexFormats, SizesAndOffsets) {
  // Size, then the offsets of position, normal, colour, tex 0, tex 1, members 5 and 6.
  const int32_t table[GxVertexBufferFormats_Last][8] = {
      {24, 0, 12, -1, -1, -1, -1, -1}, {28, 0, 12, 24, -1, -1, -1, -1}, {32, 0, 12, -1, 24, -1, -1, -1},
      {36, 0, 12, 24, 28, -1, -1, -1}, {40, 0, 12, -1, 24, 32, -1, -1}, {44, 0, 12, 24, 28, 36, -1, -1},
      {24, 0, -1, 12, 16, -1, -1, -1}, {16, 0, -1, 12, -1, -1, -1, -1}, {28, 0, -1, -1, 12, 20, -1, -1},
  };
  for (uint32_t f = 0; f < GxVertexBufferFormats_Last; ++f) {
    // A size is the sum of the members present: 12 bytes each for position and normal, 4 for
    // colour and 8 for each texture coordinate pair. Format 3 is 12 + 12 + 4 + 8 = 36.
    EXPECT_EQ((int32_t)GxVertexSize(f), table[f][0]) << "format " << f;
    // An offset of -1 means that the format lacks the member. Column 0 holds the size, so member m
    // is found in column 1 + m.
    for (uint32_t m = 0; m < GxVertexMembers_Last; ++m)
      EXPECT_EQ(GxVertexMemberOffset(f, m), table[f][1 + m]) << "format " << f << " member " << m;
  }
}

TEST_F(GxDeviceTest, VertexFormatFromThePointersPresent) {
  C3Vector p[4], n[4];
  CImVector c[4];
  C2Vector t0[4], t1[4];
  // Normal, colour, tex 0, tex 1 present; the format, or -1 for the assertion.
  struct { bool n, c, t0, t1; int32_t format; } const cases[] = {
      {1, 0, 0, 0, 0}, {1, 1, 0, 0, 1}, {1, 0, 1, 0, 2}, {1, 1, 1, 0, 3}, {1, 0, 1, 1, 4}, {1, 1, 1, 1, 5},
      {0, 1, 1, 0, 6}, {0, 1, 0, 0, 7}, {0, 0, 1, 1, 8},
      {0, 0, 0, 0, -1}, {0, 0, 1, 0, -1}, {0, 0, 0, 1, -1}, {1, 0, 0, 1, -1}, {1, 1, 0, 1, -1}, {0, 1, 0, 1, -1},
      {0, 1, 1, 1, -1},
  };
  AssertionsReturn assertions;
  // Locks positions only, a combination that matches no format, so the selection stays empty and
  // the vertices are counted without any bytes.
  GxPrimLockVertexPtrs(4, p, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  GxPrimUnlockVertexPtrs();
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_VertexBytes), 0u) << "no format selected yet: no vertex size to count";
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Vertices), 4u);
  // Gives the rows below a valid format to start from, because a rejected combination has to leave
  // the previous format in place.
  Dev().m_vertexBufferFormat = GxVBF_PC;
  for (const auto& k : cases) {
    // The recorder is shared by all rows, so it is emptied to make the count belong to this row
    // alone.
    assertions.Clear();
    uint32_t before = Dev().m_vertexBufferFormat;
    GxPrimLockVertexPtrs(4, p, 12, k.n ? n : nullptr, 12, k.c ? c : nullptr, 4, nullptr, 0, k.t0 ? t0 : nullptr, 8,
                         k.t1 ? t1 : nullptr, 8);
    GxPrimUnlockVertexPtrs();
    uint32_t expect = k.format < 0 ? before : (uint32_t)k.format;
    EXPECT_EQ(Dev().m_vertexBufferFormat, expect) << k.n << k.c << k.t0 << k.t1;
    EXPECT_EQ(assertions.Count(), k.format < 0 ? 1u : 0u) << k.n << k.c << k.t0 << k.t1;
    // The count is checked again because the expectation above does not stop the test, and the
    // first text exists only if an assertion was recorded.
    if (k.format < 0 && assertions.Count()) {
      EXPECT_EQ(assertions.Texts()[0], "!\"CGxDevice::PrimLockAndProcessVertexPtrs(): unhandled vertex format\"");
    }
  }
}

TEST(GxPrimitives, Counts) {
  // Lines use n / 2, triangles n / 3, both rounded down; a line strip has n - 1, triangle strips
  // and fans n - 2. The counts are unsigned, so the rows with 0, 1 or 2 indices check that the
  // subtraction ends at 0 and does not wrap round. An unknown type gives 0.
  struct { uint32_t type, n, prims; } const cases[] = {
      {GxPrim_Points, 7, 7},        {GxPrim_Lines, 7, 3},          {GxPrim_LineStrip, 30, 29},
      {GxPrim_Triangles, 30, 10},   {GxPrim_TriangleStrip, 30, 28}, {GxPrim_TriangleFan, 30, 28},
      {GxPrim_TriangleStrip, 5, 3}, {GxPrim_LineStrip, 1, 0},       {GxPrim_LineStrip, 0, 0},
      {GxPrim_TriangleStrip, 2, 0}, {GxPrim_TriangleStrip, 1, 0},   {GxPrim_TriangleFan, 1, 0},
      {GxPrim_Triangles, 2, 0},     {GxPrims_Last, 9, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GxPrimCount(c.type, c.n), c.prims) << "type " << c.type << " indices " << c.n;
}

TEST_F(GxDeviceTest, PointerDrawsCountVerticesIndicesAndPrimitives) {
  static CGxVertexPNC vertices[100];
  uint16_t indices[30] = {};
  GxPrimLockVertexPtrs(100, &vertices[0].p, sizeof(CGxVertexPNC), &vertices[0].n, sizeof(CGxVertexPNC),
                       &vertices[0].c, sizeof(CGxVertexPNC), nullptr, 0, nullptr, 0, nullptr, 0);
  // Both draws add index bytes, (30 + 2) * 2 = 64. The two-index strip yields no triangle, so only
  // the 10 of the first draw count as primitives, but it is still a batch. The vertices are
  // counted at the lock, 100 * 28 = 2800 bytes, and not per draw.
  GxPrimIndexDraw(GxPrim_Triangles, 30, indices);
  GxPrimIndexDraw(GxPrim_TriangleStrip, 2, indices);
  GxPrimUnlockVertexPtrs();
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_VertexBytes), 2800u);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Vertices), 100u);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_IndexBytes), 64u);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Primitives), 10u);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Batches), 2u);
}

TEST_F(GxDeviceTest, LockMismatches) {
  TempDir logs;
  YLogSetDirectory(logs.Path().c_str());
  // Closes a log that may be open from earlier, so the message below goes to gx.log in the
  // temporary directory.
  GxLogClose();
  std::string debug;
  // The hook is a lambda without captures, so it reaches the local string through this static
  // pointer. The hook is removed again before the string goes out of scope.
  static std::string* s_debug;
  s_debug = &debug;
  YDebugSetOutputHook([](const char* text) { *s_debug += text; });
  uint16_t indices[3] = {0, 1, 2};
  GxPrimLockIndexPtr(GxPrim_Triangles, 3, indices);
  GxPrimUnlockIndexPtr();
  // The second unlock has no lock to match. It is reported to the debug output and the log, but
  // does not assert.
  GxPrimUnlockIndexPtr();
  YDebugSetOutputHook(nullptr);
  EXPECT_EQ(debug, "CGxDevice::PrimUnlockIndexPtr(): lock mismatch!\n");
  GxPrimIndexDraw(GxPrim_Triangles, 3, indices);
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Primitives), 1u) << "still usable";
  // The log is closed before it is read, so that its contents are complete on disk.
  GxLogClose();
  std::string log = ReadFile(logs.File("gx.log"));
  EXPECT_NE(log.find("CGxDevice::PrimUnlockIndexPtr(): lock mismatch!"), std::string::npos) << log;
  YLogSetDirectory("");

  AssertionsReturn assertions;
  GxPrimLockIndexPtr(GxPrim_Triangles, 3, indices);
  // A second lock without an unlock is treated more strictly than a spare unlock: it is an
  // assertion.
  GxPrimLockIndexPtr(GxPrim_Triangles, 3, indices);
  EXPECT_EQ(assertions.Texts(), std::vector<std::string>{"!\"CGxDevice::PrimLockIndexPtr(): lock mismatch\""});
  // One unlock ends the test with no index lock left open.
  GxPrimUnlockIndexPtr();
}

TEST_F(GxDeviceTest, ImmediateModeFlushesAtTheVertexLimit) {
  GxPrimBegin(GxPrim_Points);
  // One vertex more than a block can hold. The full block is drawn by itself and the block goes on
  // with the remaining vertex, which gives the two batches counted below.
  for (uint32_t i = 0; i < Gx_MaxVertices + 1; ++i) {
    GxPrimColor(CImVector(0xFF00FF00u));
    GxPrimVertex(C3Vector((float)i, 0, 0));
  }
  EXPECT_EQ(Dev().m_primVertexArray.Count(), 1u) << "a new block with the same type";
  EXPECT_EQ(Dev().m_primType, (uint32_t)GxPrim_Points);
  GxPrimEnd();
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Batches), 2u);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Primitives), Gx_MaxVertices + 1);
  // Only position and colour were given, 12 + 4 = 16 bytes per vertex.
  EXPECT_EQ(GxPerfCounterGet(GxPerf_VertexBytes), (Gx_MaxVertices + 1) * 16) << "position and colour";
  GxPrimBegin(GxPrim_Points);
  GxPrimEnd();
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Batches), 0u) << "an empty block draws nothing";
}

TEST_F(GxDeviceTest, BuffersAndSharedBuffers) {
  // Each format has its own shared buffer, which starts with a size of one vertex and one index.
  for (uint32_t f = 0; f < GxVertexBufferFormats_Last; ++f) {
    CGxBuf* shared = GxBufShared(f);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_writeFreq, (uint32_t)GxBWF_PerLock);
    EXPECT_EQ(shared->m_vbFormat, f);
    EXPECT_EQ(shared->m_numVertices, 1u);
    EXPECT_EQ(shared->m_numIndices, 1u);
  }
  CGxBuf* shared = GxBufShared(GxVBF_PC);
  // The statuses are set by hand to show that SetSize puts the vertex part back to New: the old
  // contents do not fit the new size.
  shared->m_vertexStatus = shared->m_indexStatus = GxBufStatus_Valid;
  shared->SetSize(100, 300);
  EXPECT_EQ(shared->m_numVertices, 100u);
  EXPECT_EQ(shared->m_vertexStatus, (uint32_t)GxBufStatus_New);

  CGxBuf* buf = GxBufCreate(GxBWF_Static, GxVBF_PN, 10, 30, nullptr, nullptr);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(buf->m_vertexPos, -1);
  EXPECT_EQ(buf->m_vertexStatus, (uint32_t)GxBufStatus_New);
  {
    // The size and contents of a static buffer are settled at creation, so SetSize and SetDirty
    // both assert and return without changing anything, as the checks after this block confirm.
    AssertionsReturn assertions;
    buf->SetSize(20, 40);
    buf->m_vertexStatus = GxBufStatus_Valid;
    buf->SetDirty(GxBufStatus_Refill, GxBufStatus_Refill);
    EXPECT_EQ(assertions.Texts(), (std::vector<std::string>{"m_writeFreq != GxBWF_Static", "m_writeFreq != GxBWF_Static"}));
  }
  EXPECT_EQ(buf->m_numVertices, 10u) << "a static buffer keeps its size";
  EXPECT_EQ(buf->m_vertexStatus, (uint32_t)GxBufStatus_Valid);

  // The second member is the index count: 5 indices make 3 strip triangles, and 30 make 10
  // separate ones.
  CGxBatch batches[2] = {{GxPrim_TriangleStrip, 5, 0, 0xFFFFFFFF, 0xFFFFFFFF}, {GxPrim_Triangles, 30, 5, 0, 9}};
  GxBufLock(buf);
  GxBufRenderBatches(batches, 2);
  // Draws the first batch again. Primitives and batches add up for each draw, while the 10
  // vertices of the locked buffer are counted once.
  GxBufRender(batches[0]);
  GxBufUnlock();
  GxScenePresent(0);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Vertices), 10u);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Primitives), 3u + 10 + 3);
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Batches), 3u);
  // Takes the address of the pointer, so that the caller's copy can be set to null.
  GxBufDestroy(&buf);
  EXPECT_EQ(buf, nullptr);

  // The per-lock pool refuses a new size and keeps its 16384, while the dynamic pool below accepts
  // one.
  EXPECT_FALSE(GxBufSetPoolSize(GxBWF_PerLock, GxVBF_PN, 1, 2));
  EXPECT_EQ(Dev().m_poolVertexSize[GxBWF_PerLock][GxVBF_PN], 16384u);
  EXPECT_TRUE(GxBufSetPoolSize(GxBWF_Dynamic1, GxVBF_PN, 98304, 131072));
  EXPECT_EQ(Dev().m_poolVertexSize[GxBWF_Dynamic1][GxVBF_PN], 98304u);
  EXPECT_EQ(Dev().m_poolIndexSize[GxBWF_Dynamic1][GxVBF_PN], 131072u);
}

TEST(GxBuffers, DirtySetterKeepsMarkedParts) {
  CGxBuf buf(GxBWF_Dynamic1, GxVBF_PN, 4, 6, nullptr, nullptr);
  buf.m_vertexStatus = GxBufStatus_Valid;
  // The index part is still New from construction. Only the Valid vertex part moves to Refill, so
  // a part already waiting for its first fill is not turned into a mere refill.
  buf.SetDirty(GxBufStatus_Refill, GxBufStatus_Refill);
  EXPECT_EQ(buf.m_vertexStatus, (uint32_t)GxBufStatus_Refill);
  EXPECT_EQ(buf.m_indexStatus, (uint32_t)GxBufStatus_New) << "a marked part keeps its status";
}

namespace {

// The smallest pool that can be instantiated. Its Lock and Unlock do no work, because the test
// concerns only the buffer list and the marks.
class CTestPool : public CGxPool {
public:
  CTestPool() : CGxPool(4096) {}
  int  Lock(void**, uint32_t, int32_t) override { return 0; }
  void Unlock() override {}
};

}  // namespace

TEST(GxBuffers, PoolsLinkAndMarkTheirBuffers) {
  // The buffers are declared before the pool and outlive it. The pool's destructor must therefore
  // unlink a, or its link would point into a list that is gone.
  CGxBuf a(GxBWF_Dynamic1, GxVBF_PN, 4, 6, nullptr, nullptr), b(GxBWF_Dynamic1, GxVBF_PN, 4, 6, nullptr, nullptr);
  {
    CTestPool pool;
    EXPECT_EQ(pool.m_size, 4096u);
    pool.Link(&a);
    pool.Link(&b);
    EXPECT_EQ(pool.m_bufList.Head(), &b) << "linked at the head";
    // Set to Valid first, because a part with any other mark would keep its status and the refill
    // would not show.
    a.m_vertexStatus = a.m_indexStatus = b.m_vertexStatus = b.m_indexStatus = GxBufStatus_Valid;
    pool.MarkForRefill(GxBufStatus_Refill, GxBufStatus_Refill);
    EXPECT_EQ(a.m_indexStatus, (uint32_t)GxBufStatus_Refill);
    EXPECT_EQ(b.m_vertexStatus, (uint32_t)GxBufStatus_Refill);
    pool.Unlink(&b);
    EXPECT_EQ(pool.m_bufList.Head(), &a);
    pool.SetResetMark();
    EXPECT_EQ(pool.m_resetMark, 1);
  }
  EXPECT_FALSE(a.m_poolLink.IsLinked()) << "the pool unlinks its buffers";
}

TEST(GxVertexFormats, ColourQueries) {
  // Indexed by format. The entries agree with the size table above: 1 exactly where the colour
  // offset is not -1.
  const uint32_t hasColor[GxVertexBufferFormats_Last] = {0, 1, 0, 1, 0, 1, 1, 1, 0};
  // A format that has colour already, or has no coloured form, is the assertion and stays.
  const uint32_t addColor[GxVertexBufferFormats_Last] = {1, 1, 3, 3, 5, 5, 6, 7, 8};
  AssertionsReturn assertions;
  for (uint32_t f = 0; f < GxVertexBufferFormats_Last; ++f) {
    EXPECT_EQ((uint32_t)CGxDevice::VertexFormatHasColor(f), hasColor[f]) << f;
    EXPECT_EQ(CGxDevice::VertexFormatAddColor(f), addColor[f]) << f;
  }
  EXPECT_EQ(assertions.Count(), 4u) << "formats 1, 3, 5 and 8";
  // 9 is one past the last format. The query asserts and answers that there is no colour.
  EXPECT_EQ(CGxDevice::VertexFormatHasColor(9), 0);
  EXPECT_EQ(assertions.Count(), 5u);
}
