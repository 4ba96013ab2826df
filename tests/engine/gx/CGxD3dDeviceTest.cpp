// The Direct3D device on the software library: library loading and creation failures, present
// parameters, visibility and lost-device recovery, frames and clears, read-back, render targets,
// capabilities, and creation on a caller's window.
#include "GxD3dTestSupport.h"

#include "Os/Input.h"
#include "Os/OsGui.h"
#include "Os/OsSdlEvents.h"

#include <cmath>

using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

// Drives the Direct3D device through the Gx calls on a scripted Direct3D 9 library. A case sets
// the script for what the adapter offers or how calls fail, creates the device, acts, and then
// compares the library's journal of calls, its current state or the log. Script values have to be
// in place before the call they steer. The device is a single global one, so a case that creates
// several destroys each before making the next.
uint32_t Count(D3d9Call call) {
  return D3d9GetJournal().calls[call];
}

TEST_F(GxD3dTest, LibraryAndCreateDeviceFailuresLogAndCreateNothing) {
  const char* const createFailure = "CGxDeviceD3d::ICreateD3dDevice(): D3D CreateDevice failure: ";
  // The first three columns stop the start at successive stages: no library, no entry point, no
  // interface from it. The other rows get past these and let CreateDevice fail with their own
  // code.
  struct Row {
    int         registered;
    bool        noEntryPoint, createFails;
    HRESULT     createDevice;
    const char* line;   // null: no library or CreateDevice line at all
  } rows[] = {
      {0, false, false, D3D_OK, "CGxDeviceD3d::ILoadD3dLib(): unable to LoadLibrary()"},
      {1, true, false, D3D_OK, "CGxDeviceD3d::ILoadD3dLib(): unable to GetProcAddress()"},
      {1, false, true, D3D_OK, "CGxDeviceD3d::ILoadD3dLib(): unable to d3dCreateProc()"},
      {1, false, false, D3DERR_OUTOFVIDEOMEMORY,
       "Direct3D does not have enough display memory to perform the operation"},
      {1, false, false, D3DERR_DRIVERINTERNALERROR, "Driver internal error"},
      {1, false, false, D3DERR_NOTAVAILABLE, "This device does not support the queried technique"},
      {1, false, false, D3DERR_INVALIDCALL, "Invalid call"},
      {1, false, false, E_FAIL, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line ? row.line : "unknown result");
    D3d9ScriptReset();
    OsLibraryRegister(GX_D3D_LIBRARY, row.registered ? D3d9LibraryLookup : nullptr);
    D3d9GetScript().noEntryPoint       = row.noEntryPoint;
    D3d9GetScript().createFails        = row.createFails;
    D3d9GetScript().createDeviceResult = row.createDevice;
    EXPECT_EQ(Create(GxD3dWindowed()), nullptr);
    EXPECT_EQ(g_theGxDevicePtr, nullptr);
    EXPECT_EQ(CGxDeviceD3d::m_thisDevice, nullptr);
    // Whichever stage failed, the library must be let go again, so no load is left counted.
    EXPECT_EQ(OsLibraryLoadCount(), 0u);
    std::string log = Log();
    if (row.line) {
      EXPECT_NE(log.find(row.line), std::string::npos) << log;
    } else {
      // E_FAIL is a code without a text: the log has no CreateDevice line for it, though the
      // set-format line checked below still appears.
      EXPECT_EQ(log.find(createFailure), std::string::npos) << log;
    }
    if (row.createDevice != D3D_OK) {
      EXPECT_NE(log.find("CGxDeviceD3d::DeviceSetFormat(): unable to set format!"), std::string::npos);
    }
    // A fresh log per row: failure lines left by earlier rows would break the last row's check
    // that there is none.
    GxLogClose();
    remove(m_logDir.File("gx.log").c_str());
  }
}

TEST_F(GxD3dTest, PresentParametersForWindowedAndFullScreenFormats) {
  CGxFormat windowed = GxD3dWindowed();
  windowed.m_colorFormat = GxCF_Rgb565;   // the desktop's format wins
  windowed.m_refreshRate = 85;            // and no rate of its own
  ASSERT_NE(Create(windowed), nullptr);
  EXPECT_EQ(State().params.Windowed, 1);
  EXPECT_EQ(State().params.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(State().params.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(State().params.BackBufferWidth, 640u);   // the window's client size
  EXPECT_EQ(State().params.AutoDepthStencilFormat, D3DFMT_D24X8);
  EXPECT_EQ(State().params.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(State().behaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE);
  EXPECT_EQ(Dev().m_context, 1u);
  GxDevDestroy(g_theGxDevicePtr);

  ASSERT_NE(Create(GxD3dFullScreen(GxCF_Rgb565)), nullptr);
  EXPECT_EQ(State().params.Windowed, 0);
  EXPECT_EQ(State().params.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(State().params.BackBufferWidth, 800u);
  EXPECT_EQ(State().params.FullScreen_RefreshRateInHz, 60u);
  EXPECT_EQ(State().params.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
  GxDevDestroy(g_theGxDevicePtr);

  // Hardware vertex processing needs both the format's request and the adapter's support.
  CGxFormat software = GxD3dWindowed();
  software.m_hwTnL = 0;
  ASSERT_NE(Create(software), nullptr);
  EXPECT_EQ(State().behaviorFlags, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE);
  GxDevDestroy(g_theGxDevicePtr);
  // The reverse case: the format asks for hardware again, but an adapter with DevCaps 0 does not
  // offer it, and the flags come out as software too.
  D3d9GetScript().caps.DevCaps = 0;
  ASSERT_NE(Create(GxD3dWindowed()), nullptr);
  EXPECT_EQ(State().behaviorFlags, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE);
}

TEST_F(GxD3dTest, MinimisingHidesWithoutResetAndRestoringResetsOnce) {
  ASSERT_NE(Create(GxD3dWindowed()), nullptr);
  OsWindow* window = Dev().DeviceWindowHandle();
  EXPECT_EQ(GxDevWindowVisible(), 1);
  // The third argument is the kind of size change, 1 for minimised and 0 for restored; the fourth
  // packs the client size, height in the high word and width in the low one.
  OsGuiSendMessage(window, OS_WM_SIZE, 1, 0);                       // minimised
  EXPECT_EQ(GxDevWindowVisible(), 0);
  EXPECT_EQ(GxDevWindowVisible(), 0);
  EXPECT_EQ(Dev().m_context, 0u);
  EXPECT_EQ(Count(D3d9Call_Reset), 0u);
  OsGuiSendMessage(window, OS_WM_SIZE, 0, 480 << 16 | 640);        // restored
  EXPECT_EQ(GxDevWindowVisible(), 1);
  // A second query after the restore must not reset again; the count of 1 below covers both calls.
  EXPECT_EQ(GxDevWindowVisible(), 1);
  EXPECT_EQ(Count(D3d9Call_Reset), 1u);
  EXPECT_EQ(Dev().m_context, 1u);
}

// The fill callback of the test buffer. m_fillArg must point to an int, which counts the calls and
// so shows when the buffer was filled again. Vertices and indices are written only if the lock
// asks for them. The position pointer is used as the start of whole CGxVertexPC records. The three
// points (0,0,0), (1,0,0) and (2,0,0) lie on one line and cover no area, which is enough for
// checking a draw's result but not its pixels.
void FillTriangle(CGxBufLockRecord* lock, CGxBuf* buf) {
  *static_cast<int*>(buf->m_fillArg) += 1;
  if (lock->m_vertexAction)
    for (uint32_t i = 0; i < buf->m_numVertices; ++i)
      reinterpret_cast<CGxVertexPC*>(lock->m_vertexPtrs[GxVM_Position])[i] = {NQuillan::C3Vector(i, 0, 0),
                                                                               CImVector(0xFFFFFFFF)};
  if (lock->m_indexAction)
    for (uint32_t i = 0; i < buf->m_numIndices; ++i)
      lock->m_indexPtr[i] = (uint16_t)(i % buf->m_numVertices);
}

// Every default-pool object is released before the reset, or the library refuses it.
TEST_F(GxD3dTest, LostFullScreenDeviceRecoversOnceItCanBeReset) {
  ASSERT_NE(Create(GxD3dFullScreen()), nullptr);
  GxBufSetPoolSize(GxBWF_Dynamic1, GxVBF_PC, 1024, 3072);
  int fills = 0;
  CGxBuf* buf = GxBufCreate(GxBWF_Dynamic1, GxVBF_PC, 3, 3, FillTriangle, &fills);
  CGxTex* target = nullptr;
  CGxTexFlags rtFlags(GxTex_Linear, 0, 0, 0, 0, 1, 0);
  ASSERT_TRUE(GxTexCreate(64, 64, GxTex_Argb8888, rtFlags, nullptr, GxD3dNoTexels, &target));
  GxRsSet(GxRs_Texture0, target);
  CGxBatch batch = {GxPrim_Triangles, 3, 0, 0, 2};
  GxBufLock(buf);
  GxBufRenderBatches(&batch, 1);
  GxBufUnlock();
  EXPECT_EQ(fills, 1);
  ASSERT_NE(target->m_apiSpecificData, nullptr);
  // Taken after the first draw, so the count includes the render target that the draw made and can
  // be compared after the recovery.
  uint32_t defaultPool = D3d9LiveObjectsInPool(D3d(), D3DPOOL_DEFAULT);

  // Each GxDevWindowVisible call takes one level. Lost: hidden, and no reset is tried yet. Not
  // reset: the call itself resets the device and reports it visible. OK: still visible, with
  // nothing more to do.
  D3d9GetScript().cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3D_OK};
  EXPECT_EQ(GxDevWindowVisible(), 0);
  EXPECT_EQ(Count(D3d9Call_Reset), 0u);
  EXPECT_EQ(GxDevWindowVisible(), 1);
  EXPECT_EQ(Count(D3d9Call_Reset), 1u);
  EXPECT_EQ(D3d9LiveObjectsInPool(D3d(), D3DPOOL_DEFAULT), defaultPool)
      << "pools and saved surfaces made again, and the bound render target";
  EXPECT_NE(target->m_apiSpecificData, nullptr);
  EXPECT_EQ(target->m_needsUpdate, 0);
  EXPECT_EQ(GxDevWindowVisible(), 1);

  Journal().draws.clear();
  // The texture is not bound again before this draw, so the state set before the loss has to
  // survive the reset.
  GxBufLock(buf);
  GxBufRenderBatches(&batch, 1);
  GxBufUnlock();
  EXPECT_EQ(fills, 2) << "the buffer refills into its new space";
  ASSERT_EQ(Journal().draws.size(), 1u);
  EXPECT_EQ(Journal().draws[0].result, D3D_OK) << Journal().draws[0].error;
  GxRsSet(GxRs_Texture0, (void*)nullptr);
  GxTexDestroy(target);
  GxBufDestroy(&buf);
}

TEST_F(GxD3dTest, AFailedResetIsTriedAgain) {
  ASSERT_NE(Create(GxD3dFullScreen()), nullptr);
  // One level for each of the two queries. The first reset fails and leaves the device hidden; the
  // second query has to try again, and both attempts are counted.
  D3d9GetScript().cooperativeLevels = {D3DERR_DEVICENOTRESET, D3DERR_DEVICENOTRESET};
  D3d9GetScript().resetResult       = D3DERR_DRIVERINTERNALERROR;
  EXPECT_EQ(GxDevWindowVisible(), 0);
  D3d9GetScript().resetResult = D3D_OK;
  EXPECT_EQ(GxDevWindowVisible(), 1);
  EXPECT_EQ(Count(D3d9Call_Reset), 2u);
}

TEST_F(GxD3dTest, ClearColoursCycleWithoutTheClearColourMasterEnable) {
  ASSERT_NE(Create(GxD3dWindowed()), nullptr);
  GxSceneSetClearColor(CImVector(0xFF102030));
  // Drops the calls made during creation, so that clears[0] is the clear that follows.
  Journal().Clear();
  GxSceneClear(3);
  GxMasterEnableSet(GxMasterEnable_ClearColor, 0);
  // With counter values 0 to 255, the 257th clear is back at 0. Together with the clear before the
  // loop that makes 258 records, and clears[1 + n] has counter n.
  for (int i = 0; i < 257; ++i)
    GxSceneClear(1);
  std::vector<D3d9Record> clears = Calls(D3d9Call_Clear);
  ASSERT_EQ(clears.size(), 258u);
  EXPECT_EQ(clears[0].value, 0xFF102030u);
  EXPECT_EQ(clears[0].b, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
  EXPECT_EQ(clears[1].b, D3DCLEAR_TARGET);
  // Each channel fits 127.5 x (1 + sin), cut to a whole number: sin 0 gives 127 = 0x7F. For
  // counter 32 below, 0.7071 gives 217 = 0xD9 and -0.7071 gives 37 = 0x25.
  EXPECT_EQ(clears[1].value, 0xFF7F7F7Fu);                      // sin 0: mid-grey
  // c = 32: t = pi/4, red sin(3pi/4), green sin(5pi/4), blue sin(7pi/4).
  EXPECT_EQ(clears[1 + 32].value, 0xFFD92525u);
  EXPECT_NE(clears[2].value, clears[1].value);
  EXPECT_EQ(clears[1 + 256].value, clears[1].value) << "the counter runs 0 to 255";
  uint32_t word = 0;
  TYGrowableArray<CImVector> pixels;
  ASSERT_EQ(GxDevReadColor(CiRect(0, 0, 1, 1), pixels), 1);
  word = pixels[0].Packed();
  EXPECT_EQ(word, clears.back().value) << "the back buffer holds the last colour";
}

TEST_F(GxD3dTest, ReadColorExpandsEachBackBufferFormat) {
  // read is the colour after a trip through the back buffer's format. Five bits of red turn 0xFF
  // into 0x1F, which comes back as 0xF8: the lost low bits are filled with 0, not with copies of
  // the high ones. 0x80 and 0x40 have no low bits to lose.
  struct Row {
    D3DFORMAT desktop;
    D3DCOLOR  color;
    uint32_t  read;
  } rows[] = {{D3DFMT_R5G6B5, 0xFFFF8040, 0xFFF88040},
              {D3DFMT_X1R5G5B5, 0xFFFF8040, 0xFFF88040},
              {D3DFMT_X8R8G8B8, 0xFF123456, 0xFF123456}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.desktop);
    // A windowed device takes the desktop's format, so this is what chooses the back buffer's.
    D3d9GetScript().desktop.Format = row.desktop;
    ASSERT_NE(Create(GxD3dWindowed()), nullptr);
    GxSceneSetClearColor(CImVector(row.color));
    GxSceneClear(1);
    TYGrowableArray<CImVector> pixels;
    ASSERT_EQ(GxDevReadColor(CiRect(0, 0, 2, 3), pixels), 1);
    ASSERT_EQ(pixels.Count(), 6u);
    for (uint32_t i = 0; i < 6; ++i)
      EXPECT_EQ(pixels[i].Packed(), row.read);
    // A rectangle larger than the back buffer reads what it holds; the rest stays 0.
    ASSERT_EQ(GxDevReadColor(CiRect(0, 0, 481, 641), pixels), 1);
    // CiRect takes the bottom before the right edge, so this is 641 wide and 481 high, and rows
    // are 641 pixels apart in the result. Index 640 is the extra column of row 0, 641 * 480 the
    // start of the extra row, and 641 * 479 + 639 the last real pixel.
    EXPECT_EQ(pixels[640].Packed(), 0u);
    EXPECT_EQ(pixels[641 * 480].Packed(), 0u);
    EXPECT_EQ(pixels[641 * 479 + 639].Packed(), row.read);
    GxDevDestroy(g_theGxDevicePtr);
  }
}

TEST_F(GxD3dTest, PresentEndsTheSceneWaitsWithTheFixLagLockAndBeginsTheNext) {
  CGxFormat format = GxD3dWindowed();
  format.m_fixLag = 1;
  ASSERT_NE(Create(format), nullptr);
  EXPECT_TRUE(State().inScene);
  Journal().Clear();
  GxScenePresent(3);
  EXPECT_EQ(Journal().presents, 1u);
  EXPECT_EQ(Count(D3d9Call_EndScene), 1u);
  EXPECT_EQ(Count(D3d9Call_BeginScene), 1u);
  EXPECT_TRUE(State().inScene);
  // A single lock across the full 640 pixels. Locking a surface that was drawn to makes the
  // processor wait until that drawing is done.
  ASSERT_EQ(Journal().locks.size(), 1u);
  EXPECT_EQ(Journal().locks[0].flags, 0x810u);
  EXPECT_EQ(Journal().locks[0].rect.right, 640);
  EXPECT_EQ(Count(D3d9Call_Clear), 1u) << "the next frame starts cleared";
}

TEST_F(GxD3dTest, RenderTargetsRenderIntoTheTextureAndBack) {
  ASSERT_NE(Create(GxD3dWindowed()), nullptr);
  IDirect3DSurface9* backBuffer = State().renderTarget;
  CGxTex* target = nullptr;
  ASSERT_TRUE(GxTexCreate(128, 64, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 1, 0), nullptr, GxD3dNoTexels,
                          &target));
  g_theGxDevicePtr->ITexUpload(target);
  ASSERT_NE(target->m_apiSpecificData, nullptr);
  // The viewport is given as fractions, here the left half at full height. On the 128 x 64 target
  // that is 64 x 64 pixels; back on the 640 wide back buffer it is 320 wide.
  GxXformSetViewport(0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxDevSetRenderTarget(0, target, 0);
  D3d9ObjectInfo info;
  ASSERT_TRUE(D3d9GetObjectInfo(State().renderTarget, &info));
  EXPECT_EQ(info.width, 128u);
  EXPECT_EQ(State().viewport.Width, 64u) << "the viewport is sent again for the target";
  EXPECT_EQ(State().viewport.Height, 64u);
  GxDevSetRenderTarget(0, nullptr, 0);
  EXPECT_EQ(State().renderTarget, backBuffer);
  EXPECT_EQ(State().viewport.Width, 320u);
  GxTexDestroy(target);
}

TEST_F(GxD3dTest, CapabilitiesFromTheAdapter) {
  // target is the capability expected for a shader version: 1.4 shares the value 2 with 1.3, while
  // 3.0 and no shaders at all both give -1. tmus is the adapter's texture count held to at most 4,
  // so 8 gives 4 and 2 stays 2.
  struct Row {
    DWORD    pixelShaderVersion;
    int32_t  target;
    DWORD    textures;
    uint32_t tmus;
  } rows[] = {{D3DPsVersion(1, 1), 0, 8, 4}, {D3DPsVersion(1, 2), 1, 4, 4}, {D3DPsVersion(1, 3), 2, 2, 2},
              {D3DPsVersion(1, 4), 2, 4, 4}, {D3DPsVersion(2, 0), 4, 4, 4}, {D3DPsVersion(3, 0), -1, 4, 4},
              {0, -1, 1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pixelShaderVersion);
    D3d9GetScript().caps.PixelShaderVersion      = row.pixelShaderVersion;
    D3d9GetScript().caps.MaxSimultaneousTextures = row.textures;
    ASSERT_NE(Create(GxD3dWindowed()), nullptr);
    EXPECT_EQ(GxCaps().m_pixelShaderTarget, row.target);
    EXPECT_EQ(GxCaps().m_numTmus, row.tmus);
    GxDevDestroy(g_theGxDevicePtr);
  }
  D3d9Script& script = D3d9GetScript();
  script.caps.MaxAnisotropy = 1;
  script.caps.TextureOpCaps = D3DTEXOPCAPS_SELECTARG2;
  script.caps.RasterCaps    = 0;
  // Index 7 depends on the order of the script's format list. Losing this one format is enough to
  // turn m_texFmtDxt off.
  script.formats.erase(script.formats.begin() + 7);   // no DXT5
  ASSERT_NE(Create(GxD3dWindowed()), nullptr);
  const CGxCaps& caps = GxCaps();
  EXPECT_EQ(caps.m_maxTextureSize, 512u);
  EXPECT_EQ(caps.m_texFilterAnisotropic, 0u);
  EXPECT_EQ(caps.m_texFilterTrilinear, 1u);
  EXPECT_EQ(caps.m_texOpFlags[0], 0u);
  EXPECT_EQ(caps.m_texOpFlags[1], 1u);
  EXPECT_EQ(caps.m_depthBias + caps.m_lodBias, 0u);
  EXPECT_EQ(caps.m_texFmtDxt, 0u);
  EXPECT_EQ(caps.m_generateMipMaps, 1u);
  EXPECT_EQ(caps.m_rttFormatArgb8888 + caps.m_rttFormatRgb565, 2u);
  EXPECT_EQ(caps.m_texelCenter, 0u);
  // This line comes from the rows for shaders 1.3 and 1.4, since the log spans all devices of the
  // test. The last device still has the final row's version 0 and so target -1.
  EXPECT_TRUE(LogHas("\tpixelShaderTarget: 2"));
}

TEST_F(GxD3dTest, PixelShaderOverrideAcceptsTheDirect3dTargetsOnly) {
  ASSERT_NE(Create(GxD3dWindowed()), nullptr);
  EXPECT_EQ(GxDevOverride(GxOverride_PixelShader, 0), 1);
  EXPECT_EQ(GxCaps().m_pixelShaderTarget, 0);
  AssertionsReturn assertions;
  // A target outside the Direct3D range: the assertion is recorded instead of ending the test, and
  // the 0 set above must stay.
  GxDevOverride(GxOverride_PixelShader, CGxPixelShader::Target_nvrc);
  EXPECT_EQ(assertions.Texts(), std::vector<std::string>{
                                    "value >= CGxPixelShader::Target_ps_1_1 && value <= CGxPixelShader::Target_ps_2_0"});
  EXPECT_EQ(GxCaps().m_pixelShaderTarget, 0);
}

TEST_F(GxD3dTest, CreatingOnACallersWindowIsNotSupported) {
  AssertionsReturn assertions;
  ASSERT_EQ(OsSdlInitialize(), 1);
  OsWindow* window = OsGuiCreateWindow("caller", 320, 200, 1, OsDefWindowProc);
  ASSERT_NE(window, nullptr);
  CGxFormat format = GxD3dWindowed();
  CGxDevice* device = GxDevCreateOnWindow(GxApi_D3d9, window, &format);
  EXPECT_EQ(assertions.Texts(), std::vector<std::string>{"!\"FIX ME\""});
  // The assertion does not stop the creation: an object comes back, without a Direct3D device
  // behind it, and the test still has to destroy it.
  ASSERT_NE(device, nullptr) << "only the library and the capabilities are read";
  EXPECT_EQ(Dev().D3dDevice(), nullptr);
  EXPECT_EQ(GxCaps().m_numTmus, 0u);
  GxDevDestroy(device);
  OsGuiDestroyWindow(window);
  OsSdlShutdown();
}

}  // namespace
