// Test needs a display
// The OpenGL device on Mesa's software renderer under a private X server (tools/with-display):
// the context and what the probe finds, clearing, presenting and capturing, drawing with blend,
// alpha, depth and culling states, textures in every format and their upload rules, shaders,
// render targets and format changes; and, without OpenGL, the pixel-format rules, colour swap
// and skinning.
#include "GxGlTestSupport.h"

#include "YFile2.h"
#include "YLog.h"
#include "gx/CGxDeviceOpenGL/CGxDeviceOpenGl.h"
#include "gx/CGxDeviceOpenGL/GlExtSupport.h"
#include "gx/GxLog.h"
#include "Os/OsGui.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

// Size of the window that the fixture opens. Tests also use H to turn a y-up coordinate into a row
// counted from the top.
constexpr uint32_t W = 640, H = 480;
// Colours are packed as alpha, red, green, blue from the high byte down, the order in which
// CImVector::Packed gives a pixel back, so a read pixel compares directly with these.
constexpr uint32_t RED = 0xFFFF0000u, GREEN = 0xFF00FF00u, BLUE = 0xFF0000FFu, BLACK = 0xFF000000u;

// Clip space from pixels (y up) of a target of the given size; z passes unchanged.
C44Matrix PixelOrtho(float width, float height) {
  // Only the scale and offset are set; the rest relies on a new matrix being the identity. With a
  // width of 640, x 0 goes to -1, x 320 to 0 and x 640 to 1. The offset sits in the d row because
  // vectors multiply from the left.
  C44Matrix m;
  m.a0 = 2.0f / width;
  m.b1 = 2.0f / height;
  m.d0 = -1.0f;
  m.d1 = -1.0f;
  return m;
}

// ---- textures from memory ---------------------------------------------------------------------
struct TexSource {
  uint32_t                          bytesPerTexel = 4;   // 0: the levels are DXT blocks
  std::vector<std::vector<uint8_t>> levels;              // by mip level
  // Tests compare this list to see which levels an upload asked for, and clear it before a step
  // whose uploads they want to count alone.
  std::vector<uint32_t>             latched;             // the levels asked for, in order
};

// The callback lends pointers into the TexSource and copies nothing, so the source has to outlive
// every upload of its texture. Changing the levels in place is how tests change what the next
// upload sees.
void TexCallback(EGxTexCommand command, uint32_t width, uint32_t, uint32_t, uint32_t level, void* arg,
                 uint32_t* pitch, const void** texels) {
  TexSource* source = static_cast<TexSource*>(arg);
  if (command != GxTex_Latch)
    return;
  // The level is recorded before its presence is checked, so a request for a level the source does
  // not have shows up too and is answered with a null pointer. For DXT levels the pitch comes out
  // as 0.
  source->latched.push_back(level);
  *pitch  = width * source->bytesPerTexel;
  *texels = level < source->levels.size() ? source->levels[level].data() : nullptr;
}

template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& texels) {
  // Copies the texels in the machine's own byte order, so a 16-bit texel given as a number is laid
  // out just as an array of uint16_t would be.
  std::vector<uint8_t> bytes(texels.size() * sizeof(T));
  memcpy(bytes.data(), texels.data(), bytes.size());
  return bytes;
}

// An 8 x 8 checker of two texels, `a` where x + y is even.
template <class T>
std::vector<uint8_t> Checker(T a, T b, uint32_t size = 8) {
  // The template type sets the texel size: uint32_t for the 32-bit format and uint16_t for the
  // 16-bit ones, giving 256 or 128 bytes at the default size.
  std::vector<T> texels(size * size);
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x)
      texels[y * size + x] = (x + y) % 2 ? b : a;
  return Bytes(texels);
}

std::vector<uint8_t> Solid(uint32_t color, uint32_t size) {
  return Bytes(std::vector<uint32_t>(size * size, color));
}

// The largest difference over red, green and blue. Alpha is left out, so callers that care about
// it have to compare it themselves.
int ChannelDiff(CImVector a, CImVector b) {
  int d = 0;
  d = std::max(d, std::abs(a.r - b.r));
  d = std::max(d, std::abs(a.g - b.g));
  d = std::max(d, std::abs(a.b - b.b));
  return d;
}

// ---- the fixture ----------------------------------------------------------------------------------
class OpenGlTest : public ::testing::Test {
protected:
  // If no device comes back, m_device stays null and the drawing state is left alone, since the
  // calls in Flat need a device.
  void SetUp() override {
    CGxDevice* device = nullptr;
    GxTestCreateGlDevice(&device, W, H);
    m_device = static_cast<CGxDeviceOpenGl*>(device);
    if (!m_device)
      return;
    Flat(W, H);
  }
  // Textures are destroyed while their device still exists, then the device. The global pointer is
  // checked instead of m_device, so this also works after a setup that made no device.
  void TearDown() override {
    for (CGxTex* tex : m_textures)
      GxTexDestroy(tex);
    if (g_theGxDevicePtr)
      GxDevDestroy(g_theGxDevicePtr);
  }

  // Unlit, unfogged, no depth test or culling, pixel coordinates over a target of that size.
  void Flat(float width, float height) {
    // Tests start from this state and turn on only what they examine. It has to be called again
    // after a change of render target or window format, because the projection is tied to the size
    // in pixels.
    GxRsSet(GxRs_Lighting, 0);
    GxRsSet(GxRs_Fog, 0);
    GxRsSet(GxRs_DepthTest, 0);
    GxRsSet(GxRs_Culling, 0);
    GxXformSetView(C44Matrix());
    GxXformSetProjection(PixelOrtho(width, height));
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  }

  // A quad over pixels [x0, x1) x [y0, y1) (y up) at depth z, counter-clockwise unless asked;
  // texture coordinates (0, 0) at its top left.
  void Quad(float x0, float y0, float x1, float y1, CImVector color, bool textured = false, float z = 0.0f,
            bool clockwise = false) {
    // The arrays live on the stack and the device is only lent pointers to them, so the draw and
    // both unlocks have to happen before this method returns.
    C3Vector  pos[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    CImVector col[4] = {color, color, color, color};
    // The texture's v runs downwards while y runs up: the bottom corners get v 1 and the top
    // corners v 0, so row 0 of a texture shows at the top of the quad.
    C2Vector  tc[4]  = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    // Both orders start at the bottom left corner; the clockwise one walks the same four corners
    // the other way, so only the winding differs.
    uint16_t  ccw[4] = {0, 1, 2, 3}, cw[4] = {0, 3, 2, 1};
    GxPrimLockVertexPtrs(4, pos, sizeof(C3Vector), nullptr, 0, col, sizeof(CImVector), nullptr, 0,
                         textured ? tc : nullptr, textured ? sizeof(C2Vector) : 0, nullptr, 0);
    GxPrimLockIndexPtr(GxPrim_TriangleFan, 4, clockwise ? cw : ccw);
    GxPrimDrawElements();
    GxPrimUnlockIndexPtr();
    GxPrimUnlockVertexPtrs();
  }

  // The pixel at x and y (y up, as the quads are given).
  CImVector Pixel(int32_t x, int32_t y) {
    // Reads a rectangle of one pixel. Its rows count from the top, so in a window 480 high y 10 is
    // row 469. The height is asked for each time because tests resize the window. An empty read
    // fails the expectation and yields 0 instead of indexing an empty array.
    TYGrowableArray<CImVector> pixels;
    int32_t top = (int32_t)WindowHeight() - 1 - y;
    // CiRect takes top, left, bottom, right, with the last two excluded.
    EXPECT_EQ(GxDevReadColor(CiRect(top, x, top + 1, x + 1), pixels), 1);
    return pixels.Count() ? pixels[0] : CImVector(0u);
  }

  uint32_t WindowHeight() {
    NQuillan::CRect rect;
    GxDevWindowRect(&rect);
    return (uint32_t)rect.b;
  }

  // The depth test relies on this resetting the depth as well as the colour: where nothing is
  // drawn afterwards, it reads back 1.0.
  void Clear(uint32_t color) {
    GxSceneSetClearColor(CImVector(color));
    GxSceneClear(3);
  }

  // The fixture keeps the texture for TearDown, so a test must not destroy it. The source stays
  // the caller's and is read at each upload, which may come much later than this call, for
  // instance after a change of format.
  CGxTex* Texture(uint32_t size, EGxTexFormat format, TexSource* source, CGxTexFlags flags = CGxTexFlags()) {
    CGxTex* tex = nullptr;
    EXPECT_EQ(GxTexCreate(size, size, format, flags, source, TexCallback, &tex), 1);
    m_textures.push_back(tex);
    return tex;
  }

  CGxDeviceOpenGl*     m_device = nullptr;
  std::vector<CGxTex*> m_textures;
};

}  // namespace

// ---- the context -------------------------------------------------------------------------------------
TEST_F(OpenGlTest, ContextOnLlvmpipeAndItsCapabilities) {
  // glGetString gives null when no context is current, so the assertion has to stop the test
  // before strstr reads the name.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ASSERT_NE(renderer, nullptr);
  EXPECT_NE(strstr(renderer, "llvmpipe"), nullptr) << renderer;
  const CGxCaps& caps = GxCaps();
  EXPECT_EQ(caps.m_numTmus, 4u) << "llvmpipe has more units; four are used";
  EXPECT_EQ(caps.m_maxTextureSize, 512u);
  EXPECT_EQ(caps.m_colorRgba, 1u);
  EXPECT_EQ(caps.m_texFmtDxt, 1u);
  EXPECT_EQ(caps.m_generateMipMaps, 1u);
  EXPECT_EQ(caps.m_pixelShaderTarget, (int32_t)CGxPixelShader::Target_arbfp1);
  EXPECT_EQ(caps.m_rttFormatArgb8888, 1u) << "the render-target framebuffer is 8 bits a channel";
  EXPECT_TRUE(GlExtHas(WglExt_Pbuffer));
  EXPECT_EQ(GxDevApi(), (uint32_t)GxApi_OpenGl);
  EXPECT_NE(GxDevWindowHandle(), nullptr);
  EXPECT_EQ(GxDevWindowVisible(), 1);
  NQuillan::CRect rect;
  EXPECT_EQ(GxDevWindowRect(&rect), 1);
  // CRect takes top, left, bottom, right, hence the height before the width.
  EXPECT_EQ(rect, NQuillan::CRect(0.0f, 0.0f, (float)H, (float)W));
  EXPECT_EQ(m_device->GetError(), 0u);
}

// A frame's bins, freed at its end newest first, stay at the top of the heap for the next frame
// instead of going back to the system.
TEST_F(OpenGlTest, FreedFrameBlocksStayWithTheHeap) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "malloc is the sanitizer's, which mallopt does not set";
#endif
  ASSERT_NE(m_device, nullptr);
  // Each block is 64 KiB plus 16 bytes, below glibc's default limit of 128 KiB for giving an
  // allocation its own mapping, so the blocks come from the heap. Together they take about 4 MB,
  // far more than glibc by default keeps at the top before it trims.
  constexpr size_t BLOCK = 65552, BLOCKS = 64;
  std::vector<void*> blocks(BLOCKS);
  for (void*& b : blocks) {
    b = malloc(BLOCK);
    ASSERT_NE(b, nullptr);
    // Writing touches every page, so the blocks take up real memory as a frame's data would.
    memset(b, 1, BLOCK);
  }
  // Counts from 63 down to 0; testing before the decrement keeps the unsigned index from wrapping.
  // Freeing the newest first lets each block merge with the free space at the top of the heap.
  for (size_t i = BLOCKS; i-- > 0;)
    free(blocks[i]);
  // keepcost is the free space at the top of the heap that a trim could give back. Half of the
  // blocks, 2,097,664 bytes, is enough to pass, because some of them may have been placed in older
  // gaps further down.
  EXPECT_GE(mallinfo2().keepcost, BLOCKS / 2 * BLOCK);
}

// ---- clearing, presenting, capturing ---------------------------------------------------------------------
TEST_F(OpenGlTest, ClearReadsBackExactlyAndPresentClearsRedWithoutTheClearColor) {
  Clear(0xFF336699u);
  EXPECT_EQ(Pixel(10, 10).Packed(), 0xFF336699u);
  EXPECT_EQ(Pixel(W - 1, H - 1).Packed(), 0xFF336699u);

  // Present clears the window after showing it, and that clear is what the next pixel read sees.
  GxMasterEnableSet(GxMasterEnable_ClearColor, 0);
  GxScenePresent(3);
  EXPECT_EQ(Pixel(100, 100).Packed(), RED) << "the present's clear is opaque red";
  // The colour set by Clear is not set again here: it has to survive the time the enable was off.
  GxMasterEnableSet(GxMasterEnable_ClearColor, 1);
  GxScenePresent(3);
  EXPECT_EQ(Pixel(100, 100).Packed(), 0xFF336699u);
}

TEST_F(OpenGlTest, CaptureHoldsTheFrameJustDrawnNotTheNextClear) {
  Clear(BLACK);
  Quad(100, 100, 200, 150, CImVector(GREEN));
  // The clear colour changes after the drawing and before the present, so black in the capture
  // means the drawn frame and blue would mean the clear that follows it. The request must come
  // before the present that it captures.
  GxSceneSetClearColor(CImVector(BLUE));
  GxDevRequestCapture();
  GxScenePresent(3);
  uint32_t width = 0, height = 0;
  const CImVector* pixels = nullptr;
  GxDevGetCapture(&width, &height, &pixels);
  ASSERT_NE(pixels, nullptr);
  ASSERT_EQ(width, W);
  ASSERT_EQ(height, H);
  // Turns a y-up row into the capture's top-down rows: y 120 is row 480 - 1 - 120 = 359. The quad
  // covers y 100 to 149, so y 150 is the first row outside it.
  auto at = [&](uint32_t x, uint32_t yUp) { return pixels[(H - 1 - yUp) * W + x].Packed(); };
  EXPECT_EQ(at(150, 120), GREEN);
  EXPECT_EQ(at(99, 120), BLACK);
  EXPECT_EQ(at(150, 150), BLACK) << "the quad ends below row 150";
  EXPECT_EQ(at(150, 149), GREEN) << "the capture's first row is the top one";
  EXPECT_EQ(Pixel(150, 120).Packed(), BLUE) << "the window was cleared after the capture";
  // The pixel pointer is good only until this release; asking again afterwards gives null.
  GxDevReleaseCapture();
  GxDevGetCapture(&width, &height, &pixels);
  EXPECT_EQ(pixels, nullptr);
}

// ---- window messages -----------------------------------------------------------------------------------
namespace {

// A window procedure is a plain function and can carry no state of its own, so the messages are
// collected here. The test empties the list before it starts.
std::vector<uint32_t> s_passedOn;

// The answer 7 tells a message that was passed on from one the device dealt with itself, which
// answers 0.
intptr_t RecordingProc(OsWindow*, uint32_t msg, uintptr_t, intptr_t) {
  s_passedOn.push_back(msg);
  return 7;
}

}  // namespace

TEST_F(OpenGlTest, WindowMessagesBecomeDeviceEvents) {
  s_passedOn.clear();
  m_device->m_windowProc = RecordingProc;
  OsWindow* window = GxDevWindowHandle();
  // The size travels in one number, the width 320 in the low 16 bits and the height 240 in the
  // next 16; the shift binds tighter than the or.
  EXPECT_EQ(OsGuiSendMessage(window, OS_WM_SIZE, 0, 320 | 240 << 16), 7) << "a size is passed on as well";
  NQuillan::CRect rect;
  GxDevWindowRect(&rect);
  EXPECT_EQ(rect, NQuillan::CRect(0.0f, 0.0f, 240.0f, 320.0f));
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 320) << "the viewport follows the new size";
  EXPECT_EQ(OsGuiSendMessage(window, OS_WM_KILLFOCUS, 0, 0), 0);
  EXPECT_EQ(OsGuiSendMessage(window, OS_WM_SETFOCUS, 0, 0), 0);
  EXPECT_TRUE(m_device->HasContext()) << "a windowed device ignores the focus";
  EXPECT_EQ(OsGuiSendMessage(window, OS_WM_SYSCOMMAND, OS_SC_SCREENSAVE, 0), 0) << "no screen saver";
  EXPECT_EQ(OsGuiSendMessage(window, OS_WM_CHAR, 'a', 0), 7);
  // The focus and screen saver messages are absent, which shows that the device kept them to
  // itself.
  EXPECT_EQ(s_passedOn, (std::vector<uint32_t>{OS_WM_SIZE, OS_WM_CHAR}));
  m_device->m_windowProc = nullptr;
  NQuillan::CRect screen;
  EXPECT_EQ(GxDevWindowScreenRect(&screen), 1);
  EXPECT_EQ(screen.b - screen.t, 240.0f);
  CGxDevice* device = m_device;
  device->SetWindowRect(NQuillan::CRect(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(GxDevWindowVisible(), 0);
  EXPECT_EQ(GxDevWindowScreenRect(&screen), 0) << "a window without area has no screen rectangle";
  EXPECT_EQ(screen, NQuillan::CRect(0.0f, 0.0f, 0.0f, 0.0f));
}

// ---- drawing ----------------------------------------------------------------------------------------
TEST_F(OpenGlTest, VertexColoursKeepTheirChannels) {
  Clear(BLACK);
  Quad(10, 10, 20, 20, CImVector(RED));
  // Three different channel values, so an exchange of red and blue, or of either with green, would
  // show.
  Quad(30, 10, 40, 20, CImVector(0xFF102030u));
  EXPECT_EQ(Pixel(15, 15).Packed(), RED);
  EXPECT_EQ(Pixel(35, 15).Packed(), 0xFF102030u);
}

TEST_F(OpenGlTest, BlendModesAndTheAlphaKey) {
  // The source alpha 0x80 is 128 / 255, about 0.502. For red, alpha blending gives 128 + 64 *
  // 0.498, about 160; adding gives 128 + 64 = 192; modulating gives 255 * 64 / 255 = 64.
  const CImVector dst(0xFF4080C0u), src(0x80FF8000u);
  struct Row {
    EGxBlend mode;
    float    r, g, b;   // expected
  };
  auto f = [](uint8_t v) { return v / 255.0f; };
  float a = f(src.a);
  const Row rows[] = {
      {GxBlend_Alpha, f(src.r) * a + f(dst.r) * (1 - a), f(src.g) * a + f(dst.g) * (1 - a), f(src.b) * a + f(dst.b) * (1 - a)},
      {GxBlend_Add, std::min(1.0f, f(src.r) * a + f(dst.r)), std::min(1.0f, f(src.g) * a + f(dst.g)),
       std::min(1.0f, f(src.b) * a + f(dst.b))},
      {GxBlend_Mod, f(src.r) * f(dst.r), f(src.g) * f(dst.g), f(src.b) * f(dst.b)},
  };
  for (const Row& row : rows) {
    // The target is cleared again for each mode, because the quad before it has already changed
    // the pixels to blend with.
    Clear(dst.Packed());
    GxRsSet(GxRs_BlendingMode, (int32_t)row.mode);
    Quad(10, 10, 20, 20, src);
    // This constructor takes alpha first, then red, green and blue.
    CImVector want((uint8_t)255, (uint8_t)std::lround(row.r * 255), (uint8_t)std::lround(row.g * 255),
                   (uint8_t)std::lround(row.b * 255));
    CImVector got = Pixel(15, 15);
    // Up to two steps of difference per channel are allowed, since the renderer may round its
    // blending differently from lround.
    EXPECT_LE(ChannelDiff(got, want), 2) << "mode " << row.mode << ": " << std::hex << got.Packed() << " for "
                                         << want.Packed();
  }
  Clear(BLACK);
  // The two quads lie on either side of the threshold, 223 and 224 of 255, so a comparison that is
  // off by one would be caught.
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_AlphaKey);
  Quad(10, 10, 20, 20, CImVector(0xDFFF0000u));
  Quad(30, 10, 40, 20, CImVector(0xE0FF0000u));
  EXPECT_EQ(Pixel(15, 15).Packed(), BLACK) << "alpha 0xDF is below the key";
  EXPECT_EQ(Pixel(35, 15).r, 0xFF) << "alpha 0xE0 passes, drawn without blending";
}

TEST_F(OpenGlTest, DepthTestDepthWriteAndClockwiseCulling) {
  Clear(BLACK);
  GxRsSet(GxRs_DepthTest, 1);
  // With this projection z passes straight through, and OpenGL maps it to a depth of (z + 1) / 2:
  // 0.2 becomes 0.6 and 0.6 becomes 0.8. The smaller one is nearer.
  Quad(10, 10, 30, 30, CImVector(RED), false, 0.2f);
  Quad(20, 20, 40, 40, CImVector(BLUE), false, 0.6f);
  EXPECT_EQ(Pixel(25, 25).Packed(), RED) << "the farther quad fails the depth test";
  EXPECT_EQ(Pixel(35, 35).Packed(), BLUE);
  // Depth reads back top row first: the column through both quads, from y 39 down to y 10.
  TYGrowableArray<float> depth;
  // Row H - 40 is y 39 and the last row is y 10, thirty rows in all at x 35. At y 39 the blue quad
  // covers that column; at y 10 nothing does, so the cleared value is still there.
  ASSERT_EQ(GxDevReadDepth(CiRect((int32_t)H - 40, 35, (int32_t)H - 10, 36), depth), 1);
  ASSERT_EQ(depth.Count(), 30u);
  EXPECT_NEAR(depth[0], 0.8f, 1e-3f) << "the blue quad's depth at the top";
  EXPECT_NEAR(depth[29], 1.0f, 1e-3f) << "the cleared depth below both quads";

  Clear(BLACK);
  // Turned off only after the clear, and on again before the next one, because OpenGL's depth mask
  // holds for clearing too.
  GxRsSet(GxRs_DepthWrite, 0);
  Quad(10, 10, 30, 30, CImVector(RED), false, 0.2f);
  GxRsSet(GxRs_DepthWrite, 1);
  Quad(20, 20, 40, 40, CImVector(BLUE), false, 0.6f);
  EXPECT_EQ(Pixel(25, 25).Packed(), BLUE) << "the first quad wrote no depth";

  Clear(BLACK);
  // With the depth test off, culling alone decides whether a quad appears.
  GxRsSet(GxRs_DepthTest, 0);
  GxRsSet(GxRs_Culling, 1);
  Quad(10, 10, 20, 20, CImVector(RED), false, 0.0f, true);
  Quad(30, 10, 40, 20, CImVector(RED));
  EXPECT_EQ(Pixel(15, 15).Packed(), BLACK) << "a clockwise quad is culled";
  EXPECT_EQ(Pixel(35, 15).Packed(), RED);
  // The culling state itself stays at 1; the master enable overrides it. The quad is drawn again
  // on the spot that was black a moment ago, so no new clear is needed.
  GxMasterEnableSet(GxMasterEnable_Culling, 0);
  Quad(10, 10, 20, 20, CImVector(RED), false, 0.0f, true);
  EXPECT_EQ(Pixel(15, 15).Packed(), RED) << "the master enable turns culling off";
}

// ---- textures ---------------------------------------------------------------------------------------
TEST_F(OpenGlTest, CheckersInEveryFormatWithNearestFiltering) {
  struct Row {
    EGxTexFormat         format;
    uint32_t             bytes;
    std::vector<uint8_t> texels;
  };
  // The same red and blue in each layout, for instance 0xF800 and 0x001F with 5, 6 and 5 bits.
  // Every channel is either empty or full, so widening to 8 bits gives exactly RED and BLUE and
  // the comparison needs no tolerance.
  const Row rows[] = {
      {GxTex_Argb8888, 4, Checker<uint32_t>(RED, BLUE)},
      {GxTex_Argb4444, 2, Checker<uint16_t>(0xFF00, 0xF00F)},
      {GxTex_Argb1555, 2, Checker<uint16_t>(0xFC00, 0x801F)},
      {GxTex_Rgb565, 2, Checker<uint16_t>(0xF800, 0x001F)},
  };
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Opaque);
  for (const Row& row : rows) {
    TexSource source;
    source.bytesPerTexel = row.bytes;
    source.levels        = {row.texels};
    CGxTex* tex = Texture(8, row.format, &source);
    Clear(BLACK);
    GxRsSet(GxRs_Texture0, tex);
    // Eight texels over 64 pixels make each texel 8 pixels wide. White vertices leave the texel
    // colours as they are.
    Quad(0, 0, 64, 64, CImVector(0xFFFFFFFFu), true);
    for (uint32_t ty = 0; ty < 8; ++ty)
      for (uint32_t tx = 0; tx < 8; ++tx) {
        // Texel row 0 is the top of the quad.
        uint32_t want = (tx + ty) % 2 ? BLUE : RED;
        // Samples near the middle of each texel, away from its edges: texel (0, 0) is read at
        // pixel (4, 59) and texel (7, 7) at (60, 3).
        ASSERT_EQ(Pixel((int32_t)(tx * 8 + 4), (int32_t)(63 - ty * 8 - 4)).Packed(), want)
            << "format " << row.format << " texel " << tx << ", " << ty;
      }
  }
}

TEST_F(OpenGlTest, DxtBlocksUploadCompressed) {
  // Two colours, red and blue; in every row of a block the first two texels take red.
  std::vector<uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0x50, 0x50, 0x50, 0x50};
  TexSource source;
  source.bytesPerTexel = 0;
  source.levels        = {{}};
  // An 8 x 8 level takes four blocks of 4 x 4 texels, 8 bytes each, stored left to right and then
  // downwards.
  for (int i = 0; i < 4; ++i)
    source.levels[0].insert(source.levels[0].end(), block.begin(), block.end());
  CGxTex* tex = Texture(8, GxTex_Dxt1, &source);
  Clear(BLACK);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Opaque);
  GxRsSet(GxRs_Texture0, tex);
  Quad(0, 0, 64, 64, CImVector(0xFFFFFFFFu), true);
  // The blocks are alike, so the pattern repeats every four texels. Pixel row 60 lies in the
  // topmost texel row.
  for (uint32_t tx = 0; tx < 8; ++tx)
    EXPECT_EQ(Pixel((int32_t)(tx * 8 + 4), 60).Packed(), tx % 4 < 2 ? RED : BLUE) << "texel " << tx;
  EXPECT_EQ(m_device->GetError(), 0u);
}

TEST_F(OpenGlTest, DxtTexelsOfAnUncompressedTextureAreConvertedTo565) {
  std::vector<uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0x50, 0x50, 0x50, 0x50};
  TexSource source;
  source.bytesPerTexel = 0;
  source.levels        = {{}};
  for (int i = 0; i < 4; ++i)
    source.levels[0].insert(source.levels[0].end(), block.begin(), block.end());
  CGxTex* tex = nullptr;
  // Created directly because the fixture's helper takes a single format, while here the texture is
  // 565 and the texels handed over are DXT1. It still joins m_textures so that TearDown destroys
  // it.
  ASSERT_EQ(GxTexCreateEx(GxTex_2d, 8, 8, 0, GxTex_Rgb565, GxTex_Dxt1, CGxTexFlags(), &source, TexCallback, &tex), 1);
  m_textures.push_back(tex);
  Clear(BLACK);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Opaque);
  GxRsSet(GxRs_Texture0, tex);
  Quad(0, 0, 64, 64, CImVector(0xFFFFFFFFu), true);
  for (uint32_t tx = 0; tx < 8; ++tx)
    EXPECT_EQ(Pixel((int32_t)(tx * 8 + 4), 60).Packed(), tx % 4 < 2 ? RED : BLUE) << "texel " << tx;
  // A dirty rectangle converts again and replaces just that part.
  for (size_t at : {0, 16}) {   // blocks 0 and 2 (below it) turn blue; only block 0 is said to
    source.levels[0][at]     = 0x1F;
    source.levels[0][at + 1] = 0x00;
  }
  GxTexUpdate(tex, 0, 0, 4, 4, 0);
  Quad(0, 0, 64, 64, CImVector(0xFFFFFFFFu), true);
  // Pixel row 60 is texel row 0, in block 0; row 20 below is texel row 5, in block 2.
  EXPECT_EQ(Pixel(4, 60).Packed(), BLUE);
  EXPECT_EQ(Pixel(4, 20).Packed(), RED) << "block 2 was not sent again";
  EXPECT_EQ(m_device->GetError(), 0u);
}

TEST_F(OpenGlTest, LodShiftSendsTheShiftedLevelAsLevelZero) {
  TexSource source;
  // Builds the whole chain from 256 down to 1, nine levels numbered 0 to 8; halving 1 gives 0 and
  // ends the loop.
  for (uint32_t size = 256; size; size /= 2)
    source.levels.push_back(Solid(GREEN, size));
  // Set before the texture is first uploaded, so the first upload already leaves out the two
  // largest levels.
  GxDevSetTexLodShift(2);
  CGxTex* tex = Texture(256, GxTex_Argb8888, &source, CGxTexFlags(GxTex_LinearMipLinear, 0, 0, 0, 0, 0, 0));
  GxRsSet(GxRs_Texture0, tex);
  Quad(0, 0, 64, 64, CImVector(0xFFFFFFFFu), true);
  EXPECT_EQ(source.latched, (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8}));
  // Asks OpenGL itself about the texture, since the device's own records would not prove what was
  // sent. Level 0 there is source level 2, 256 / 4 = 64 texels wide, and level 1 is 32.
  glBindTexture(GL_TEXTURE_2D, CGxDeviceOpenGl::TexName(tex));
  GLint width = 0, height = 0, next = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &next);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 64);
  EXPECT_EQ(next, 32);
  EXPECT_EQ(Pixel(32, 32).Packed(), GREEN);

  // A new shift releases every texture: the next use uploads it again at the new size.
  source.latched.clear();
  GxDevSetTexLodShift(0);
  // No state is set again: drawing with the texture still selected has to be enough to bring it
  // back, starting from level 0.
  Quad(0, 0, 64, 64, CImVector(0xFFFFFFFFu), true);
  ASSERT_FALSE(source.latched.empty());
  EXPECT_EQ(source.latched[0], 0u);
  glBindTexture(GL_TEXTURE_2D, CGxDeviceOpenGl::TexName(tex));
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 256);
}

TEST_F(OpenGlTest, DirtyRectangleUpdatesOnlyThatRectangle) {
  TexSource source;
  source.levels = {Solid(RED, 64)};
  CGxTex* tex = Texture(64, GxTex_Argb8888, &source);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Opaque);
  GxRsSet(GxRs_Texture0, tex);
  // This draw uploads the whole red texture. Without it the later update would be the first
  // upload, and everything would turn blue.
  Quad(0, 0, 64, 64, CImVector(0xFFFFFFFFu), true);
  // Every texel changes in memory; only rows 8 to 24 and columns 8 to 16 are said to.
  source.levels[0] = Solid(BLUE, 64);
  // The rectangle is left, top, right, bottom, with the last two excluded. The quad shows one
  // texel per pixel, so texel row r is at y 63 - r: row 23 is the last blue one and row 24 is red
  // again.
  GxTexUpdate(tex, 8, 8, 16, 24, 0);
  Clear(BLACK);
  Quad(0, 0, 64, 64, CImVector(0xFFFFFFFFu), true);
  EXPECT_EQ(Pixel(12, 63 - 12).Packed(), BLUE) << "inside";
  EXPECT_EQ(Pixel(12, 63 - 23).Packed(), BLUE) << "inside, last row";
  EXPECT_EQ(Pixel(16, 63 - 12).Packed(), RED) << "right of it";
  EXPECT_EQ(Pixel(12, 63 - 24).Packed(), RED) << "below it";
  EXPECT_EQ(Pixel(40, 63 - 40).Packed(), RED);
}

// View-linear coordinates come back to world space before the texture matrix: a quad of world
// [-64, 64]^2 shows its texture's four quadrants by world quadrant however the view turns about
// z, on the first unit and on the second. The generation state stays set while the view turns,
// as it does for the terrain from one frame to the next.
TEST_F(OpenGlTest, ViewLinearCoordinatesStayWithTheWorldWhenTheViewTurns) {
  const uint32_t        texels[4] = {RED, GREEN, BLUE, 0xFFFFFFFFu};
  std::vector<uint32_t> quadrants(8 * 8);
  // Each quadrant is 4 x 4 texels of one colour: number 0 at low x and low y, 1 at high x, 2 at
  // high y and 3 at both, the same numbering as the bits of q below.
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      quadrants[y * 8 + x] = texels[(y / 4) * 2 + x / 4];
  TexSource source;
  source.levels = {Bytes(quadrants)};
  CGxTex* tex = Texture(8, GxTex_Argb8888, &source);
  C44Matrix projection;   // view (0, 0) at the centre, one unit a pixel
  projection.a0 = 2.0f / W, projection.b1 = 2.0f / H;
  GxXformSetProjection(projection);
  C44Matrix toUnit;   // world [-64, 64] to [0, 1]
  // World -64 gives -64 / 128 + 0.5 = 0 and world 64 gives 1. A quadrant's centre at -32 lands on
  // 0.25, well inside its texels, so filtering cannot mix colours.
  toUnit.a0 = toUnit.b1 = 1.0f / 128.0f, toUnit.d0 = toUnit.d1 = 0.5f;
  for (uint32_t unit = 0; unit < 2; ++unit) {
    // The states of the second unit follow directly after those of the first, so adding the unit
    // number picks the right one.
    auto state = [unit](EGxRenderState first) { return (EGxRenderState)(first + unit); };
    GxRsSet(state(GxRs_ColorOp0), (int32_t)GxTexBlend_Opaque);
    GxRsSet(state(GxRs_Texture0), tex);
    GxRsSet(state(GxRs_TexTransform0), (int32_t)GxTS_Transform);
    GxXformPush((EGxXform)(GxXform_Tex0 + unit), toUnit);
    GxRsSet(state(GxRs_TexGen0), (int32_t)GxTexGen_ViewLinear);
    // From the second angle on only the view changes, so the device has to adjust the generated
    // coordinates by itself.
    for (float degrees : {0.0f, 90.0f, 30.0f}) {
      C44Matrix view;
      view.Rotation(degrees * 3.14159265f / 180.0f, C3Vector(0.0f, 0.0f, 1.0f), true);
      GxXformSetView(view);
      Clear(BLACK);
      // The quad carries no texture coordinates; they are all generated. Its corners are in world
      // space and turn with the view.
      Quad(-64, -64, 64, 64, CImVector(0xFFFFFFFFu));
      for (uint32_t q = 0; q < 4; ++q) {
        C3Vector world(q & 1 ? 32.0f : -32.0f, q & 2 ? 32.0f : -32.0f, 0.0f);
        // Follows the quadrant's centre through the same view to find its pixel. At 0 degrees the
        // centre (32, 32) of quadrant 3 is read at pixel (352, 272) and has to be white.
        C3Vector eye = world * view;
        EXPECT_EQ(Pixel((int32_t)std::lround(W / 2 + eye.x), (int32_t)std::lround(H / 2 + eye.y)).Packed(), texels[q])
            << "unit " << unit << ", quadrant " << q << " at " << degrees << " degrees";
      }
    }
    // Everything set for this unit is taken back, the pushed matrix too, so that the first unit's
    // texture does not show through while the second one is tested.
    GxRsSet(state(GxRs_TexGen0), (int32_t)GxTexGen_Disable);
    GxXformPop((EGxXform)(GxXform_Tex0 + unit));
    GxRsSet(state(GxRs_TexTransform0), (int32_t)GxTS_PassThru);
    GxRsSet(state(GxRs_Texture0), (void*)nullptr);
  }
}

TEST_F(OpenGlTest, UploadWithoutAUnitSendsStageZeroAgain) {
  TexSource red, blue;
  red.levels  = {Solid(RED, 8)};
  blue.levels = {Solid(BLUE, 8)};
  CGxTex* a = Texture(8, GxTex_Argb8888, &red);
  CGxTex* b = Texture(8, GxTex_Argb8888, &blue);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Opaque);
  GxRsSet(GxRs_Texture0, a);
  Quad(0, 0, 16, 16, CImVector(0xFFFFFFFFu), true);
  // The stage's render state still names a, so nothing looks changed to the next draw. Unless the
  // upload marks the stage to be sent again, that draw would show blue.
  GxTexUpdate(b, nullptr, 1);   // binds b on unit 0 behind the texture state
  EXPECT_FALSE(b->m_needsUpdate);
  Clear(BLACK);
  Quad(0, 0, 16, 16, CImVector(0xFFFFFFFFu), true);
  EXPECT_EQ(Pixel(8, 8).Packed(), RED) << "stage 0 is bound to its own texture again";
}

// ---- shaders ----------------------------------------------------------------------------------------
namespace {

// Writes the low byte first whatever the machine's order: 0x01020304 becomes 04 03 02 01.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out += (char)(v >> (8 * i));
}

// A pixel-shader file with code only for the fragment-program target and one constant at
// register 0 in its second list.
std::string FragmentProgramFile(const std::string& code) {
  std::string block;
  // The two lists' lengths come first: none in the first list, one in the second.
  Put32(block, 0);
  Put32(block, 1);
  std::string name = "color";
  // Names take a fixed 32 bytes in the file, so the short one is filled up with zeros. With the
  // fields around it, 116 bytes come before the code.
  name.resize(32, '\0');
  block += name;
  Put32(block, CGxShaderParam::Type_Vector4);
  Put32(block, 0);
  block.append(64, '\0');
  Put32(block, (uint32_t)code.size());
  block += code;
  std::string file;
  Put32(file, GX_PXS_PIXEL_MAGIC);
  Put32(file, GX_PXS_VERSION);
  // The file opens with 8 bytes of magic and version, then an offset and a size for each target.
  // The only block follows that table; targets without code get 0 for both.
  uint32_t offset = 8 + 8 * GX_PXS_PIXEL_TARGETS;
  for (uint32_t t = 0; t < GX_PXS_PIXEL_TARGETS; ++t) {
    bool ours = t == CGxPixelShader::Target_arbfp1;
    Put32(file, ours ? offset : 0);
    Put32(file, ours ? (uint32_t)block.size() : 0);
  }
  return file + block;
}

}  // namespace

TEST_F(OpenGlTest, FragmentProgramsTakeTheirConstantsAndABadOneHasNoCode) {
  GxLogDir log;
  // Shader names are looked up under the base path, so it has to point at the test's own directory
  // before the shaders are created.
  YFileSetBasePath(log.m_dir.Path().c_str());
  // The stream is a temporary, so it is closed and its data written by the end of this statement,
  // before the directory is scanned again.
  std::ofstream(log.m_dir.File("good.pxs"), std::ios::binary)
      << FragmentProgramFile("!!ARBfp1.0\nPARAM c = program.local[0];\nMOV result.color, c;\nEND\n");
  std::ofstream(log.m_dir.File("bad.pxs"), std::ios::binary)
      << FragmentProgramFile("!!ARBfp1.0\nMOV result.color, nothing;\nEND\n");
  YFileRescanBaseDir();
  CGxPixelShader* good = nullptr;
  CGxPixelShader* bad  = nullptr;
  GxPixelShaderCreate(&good, "good.pxs");
  GxPixelShaderCreate(&bad, "bad.pxs");
  ASSERT_NE(good, nullptr);
  EXPECT_NE(good->m_apiSpecific, nullptr);
  EXPECT_EQ(bad->m_apiSpecific, nullptr);
  EXPECT_EQ(bad->m_code.Count(), 0u) << "a program the driver refuses leaves the shader without code";
  EXPECT_TRUE(log.Has("fragment program error"));

  // The constant is green while the quads are drawn in red, so the colour of a pixel tells whether
  // the program or the fixed pipeline produced it.
  GxShaderSetVector4(good, GxShaderFindParam(good, "color"), NQuillan::C4Vector(0.0f, 1.0f, 0.0f, 1.0f));
  GxRsSet(GxRs_PixelShader, good);
  Clear(BLACK);
  Quad(10, 10, 20, 20, CImVector(RED));
  EXPECT_EQ(Pixel(15, 15).Packed(), GREEN) << "the program's constant gives the colour";
  GxRsSet(GxRs_PixelShader, bad);
  Quad(30, 10, 40, 20, CImVector(RED));
  EXPECT_EQ(Pixel(35, 15).Packed(), RED) << "a shader without code draws with the fixed pipeline";

  // A new context makes the programs again; the bound shader and its constant still apply.
  GxRsSet(GxRs_PixelShader, good);
  CGxFormat format(1, 320, 240, GxCF_ArgbX888, GxCF_Ds24X, 60, 0, 1, 0);
  // The programs belong to the old context and go with it. The constant is deliberately not set
  // again, so green afterwards shows that the device sent it anew.
  ASSERT_EQ(GxDevSetFormat(&format), 1);
  EXPECT_NE(good->m_apiSpecific, nullptr);
  Flat(320, 240);
  Clear(BLACK);
  Quad(10, 10, 20, 20, CImVector(RED));
  EXPECT_EQ(Pixel(15, 15).Packed(), GREEN) << "after the context was made again";
  // The shader is taken out of the render state before its release, so the state does not go on
  // naming a released shader.
  GxRsSet(GxRs_PixelShader, (void*)nullptr);
  GxPixelShaderRelease(&good);
  GxPixelShaderRelease(&bad);
  EXPECT_EQ(m_device->GetError(), 0u);
  // Takes the base path off this test's directory, so that later tests in the same process do not
  // look for files there.
  YFileSetBasePath("");
  YFileRescanBaseDir();
}

// ---- buffers ----------------------------------------------------------------------------------------
namespace {

// What the fill callback hands out: one quad as two triangles. It has to live as long as the
// buffer, which reads it again at each lock.
struct BufSource {
  CGxVertexPC vertices[4];
  uint16_t    indices[6];
  bool        noIndices = false;
};

// Fills the record with pointers into the source. Position and colour point into the same array of
// vertices, so each is stepped through by the size of a whole vertex.
void FillQuad(CGxBufLockRecord* lock, CGxBuf* buf) {
  BufSource* source = static_cast<BufSource*>(buf->m_fillArg);
  lock->m_vertexPtrs[GxVM_Position] = &source->vertices[0].p;
  lock->m_vertexPtrs[GxVM_Color]    = &source->vertices[0].c;
  lock->m_indexPtr                  = source->noIndices ? nullptr : source->indices;
}

}  // namespace

TEST_F(OpenGlTest, BuffersDrawTheirBatchesAndSkipBadOnes) {
  GxLogDir log;
  // Colours in RGBA order, as the capability says this device wants them.
  uint32_t green = 0xFF00FF00u;
  BufSource source = {{{{10, 10, 0}, CImVector(green)}, {{20, 10, 0}, CImVector(green)},
                       {{20, 20, 0}, CImVector(green)}, {{10, 20, 0}, CImVector(green)}},
                      {0, 1, 2, 0, 2, 3}};
  CGxBuf* buf = GxBufCreate(GxBWF_Static, GxVBF_PC, 4, 6, FillQuad, &source);
  ASSERT_NE(buf, nullptr);
  // The buffer was asked for as static. The later part of the test depends on this change, since
  // the callback has to run again at the next lock for noIndices to take effect.
  EXPECT_EQ(buf->m_writeFreq, (uint32_t)GxBWF_PerLock) << "every buffer is filled at every lock here";
  Clear(BLACK);
  // The second batch would need 3 + 6 = 9 indices where there are 6, and the third names vertex 4
  // where the last one is 3. Each has to be skipped and logged by its number while the first one
  // still draws.
  CGxBatch batches[] = {{GxPrim_Triangles, 6, 0, 0xFFFFFFFF, 0xFFFFFFFF},
                        {GxPrim_Triangles, 6, 3, 0, 3},     // past the indices
                        {GxPrim_Triangles, 3, 0, 0, 4}};    // past the vertices
  GxBufLock(buf);
  GxBufRenderBatches(batches, 3);
  GxBufUnlock();
  EXPECT_EQ(Pixel(15, 15).Packed(), green);
  EXPECT_TRUE(log.Has("BufRender(): batch 1"));
  EXPECT_TRUE(log.Has("BufRender(): batch 2"));

  // Batch 0 was drawn a moment ago, so the missing indices are the only reason for the quad to be
  // absent now.
  source.noIndices = true;
  Clear(BLACK);
  GxBufLock(buf);
  GxBufRenderBatches(batches, 1);
  GxBufUnlock();
  EXPECT_EQ(Pixel(15, 15).Packed(), BLACK);
  EXPECT_TRUE(log.Has("the fill callback gave no indices"));
  GxBufDestroy(&buf);
  EXPECT_EQ(m_device->GetError(), 0u);
}

// ---- render targets and formats ------------------------------------------------------------------------
TEST_F(OpenGlTest, RenderTargetKeepsTopAtTheTop) {
  // The source has no levels, because the texture gets its contents from drawing.
  TexSource none;
  CGxTex* target = Texture(256, GxTex_Argb8888, &none, CGxTexFlags(GxTex_Nearest, 0, 0, 0, 0, 1, 0));
  GxDevSetRenderTarget(0, target, 0);
  GxDevSetRenderTarget(0, target, 0);   // the same target again changes nothing
  // The projection has to follow the target's size, and has to be set back for the window once the
  // target is released.
  Flat(256, 256);
  Clear(BLACK);
  Quad(0, 128, 256, 256, CImVector(RED));    // top half
  Quad(0, 0, 256, 128, CImVector(BLUE));     // bottom half
  Quad(0, 0, 32, 32, CImVector(GREEN));      // bottom left corner
  // Read back from the target itself: rows from its top, whatever the window's height.
  TYGrowableArray<CImVector> read;
  // Pixel cannot be used here, as it turns rows over by the window's height. Row 0 is the target's
  // top: row 200 is y 55, in the blue half, and row 255 is y 0, in the green corner.
  ASSERT_EQ(GxDevReadColor(CiRect(0, 0, 256, 256), read), 1);
  ASSERT_EQ(read.Count(), 256u * 256u);
  EXPECT_EQ(read[0].Packed(), RED) << "the top-left pixel";
  EXPECT_EQ(read[200 * 256 + 100].Packed(), BLUE);
  EXPECT_EQ(read[255 * 256 + 10].Packed(), GREEN) << "the bottom-left corner";
  GxDevSetRenderTarget(0, nullptr, 0);
  EXPECT_EQ(Pixel(100, 100).Packed(), 0xFF000000u) << "the window was not drawn into";

  Flat(W, H);
  Clear(BLACK);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Opaque);
  GxRsSet(GxRs_Texture0, target);
  // Drawn as an ordinary texture at one texel per pixel, the picture has to come out the same way
  // up as it was drawn, although OpenGL itself counts rows from the bottom.
  Quad(0, 0, 256, 256, CImVector(0xFFFFFFFFu), true);
  EXPECT_EQ(Pixel(128, 200).Packed(), RED);
  EXPECT_EQ(Pixel(128, 60).Packed(), BLUE);
  EXPECT_EQ(Pixel(10, 10).Packed(), GREEN);
  EXPECT_EQ(m_device->GetError(), 0u);
}

TEST_F(OpenGlTest, NewFormatRecreatesTheContextAndTexturesUploadAgain) {
  TexSource source;
  source.levels = {Solid(GREEN, 8)};
  CGxTex* tex = Texture(8, GxTex_Argb8888, &source);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Opaque);
  GxRsSet(GxRs_Texture0, tex);
  Quad(0, 0, 16, 16, CImVector(0xFFFFFFFFu), true);
  EXPECT_NE(CGxDeviceOpenGl::TexName(tex), 0u);

  CGxFormat format(1, 800, 600, GxCF_ArgbX888, GxCF_Ds24X, 60, 0, 1, 0);
  // Forgets the first upload, so the list shows only what the change of format causes, before
  // anything is drawn.
  source.latched.clear();
  ASSERT_EQ(GxDevSetFormat(&format), 1);
  EXPECT_EQ(GxDevFormat()->m_size[0], 800u);
  EXPECT_EQ(WindowHeight(), 600u);
  // The new context sends every state, the bound texture too, which uploads it whole again.
  EXPECT_EQ(source.latched, std::vector<uint32_t>{0});
  EXPECT_FALSE(tex->m_needsUpdate);
  Flat(800, 600);
  Clear(BLACK);
  Quad(0, 0, 16, 16, CImVector(0xFFFFFFFFu), true);
  EXPECT_EQ(Pixel(8, 8).Packed(), GREEN);
  // This pixel lies outside the old 640 x 480 window, so reading it shows that the new size is
  // really in use.
  EXPECT_EQ(Pixel(700, 500).Packed(), BLACK);
}

TEST(OpenGl, FailedCreateLeavesNoDeviceAndAWindowedCreateFollows) {
  // Without the fixture no device is made or destroyed for this test, so it first checks that none
  // was left over.
  ASSERT_EQ(g_theGxDevicePtr, nullptr);
  GxLogDir log;
  // Full screen at a size the display does not offer.
  CGxFormat fullscreen(0, 720, 400, GxCF_ArgbX888, GxCF_Ds24X, 60, 0, 1, 0);
  EXPECT_EQ(GxDevCreate(GxApi_OpenGl, nullptr, &fullscreen), nullptr);
  EXPECT_EQ(g_theGxDevicePtr, nullptr);
  EXPECT_TRUE(log.Has("no display mode of 720 x 400"));
  CGxFormat windowed(1, 320, 240, GxCF_Rgb565, GxCF_Ds160, 60, 0, 1, 0);
  CGxDevice* device = GxDevCreate(GxApi_OpenGl, nullptr, &windowed);
  GxTestPinLoadedLibraries();
  // Without a display the test is skipped on a developer's machine, but in CI the assertion below
  // makes it fail, so a broken setup there does not go unnoticed.
  if (!device && !GxTestInCi())
    GTEST_SKIP() << "no OpenGL display";
  ASSERT_NE(device, nullptr) << "a 16-bit windowed format takes what the display gives";
  EXPECT_EQ(g_theGxDevicePtr, device);
  GxDevDestroy(device);
}

// ---- without OpenGL --------------------------------------------------------------------------------------
TEST(OpenGlPixelFormat, RequestsAndMatches) {
  struct Row {
    uint32_t color, depth;
    uint8_t  window;
    // The values in the rows are bits: colour, then red, green, blue and alpha, then depth and
    // stencil.
    CGxOglPixelFormat got;
    int      matches;
  };
  const Row rows[] = {
      {GxCF_Rgb565, GxCF_Ds160, 1, {24, 8, 8, 8, 0, 24, 0}, 1},          // windowed: colour not checked
      {GxCF_Rgb565, GxCF_Ds160, 0, {24, 8, 8, 8, 0, 24, 0}, 0},          // full screen: exact colour
      {GxCF_Rgb565, GxCF_Ds160, 0, {16, 5, 6, 5, 0, 24, 8}, 1},          // more depth and stencil is fine
      {GxCF_ArgbX888, GxCF_Ds24X, 0, {24, 8, 8, 8, 8, 24, 8}, 1},        // alpha not checked for X888
      {GxCF_Argb8888, GxCF_Ds24X, 0, {24, 8, 8, 8, 0, 24, 0}, 0},        // alpha asked, none given
      {GxCF_ArgbX888, GxCF_Ds320, 1, {24, 8, 8, 8, 0, 24, 0}, 0},        // less depth than asked
      {GxCF_ArgbX888, GxCF_Ds248, 1, {24, 8, 8, 8, 0, 24, 0}, 0},        // no stencil
      {GxCF_ArgbX888, GxCF_Ds24X, 1, {24, 8, 8, 8, 0, 24, 0}, 1},
  };
  for (const Row& row : rows) {
    CGxFormat format(row.window, 640, 480, row.color, row.depth, 60, 0, 1, 0);
    CGxOglPixelFormat asked = GxOglRequestedPixelFormat(row.color, row.depth);
    EXPECT_EQ(GxOglPixelFormatMatches(asked, row.got, format), row.matches)
        << "colour " << row.color << " depth " << row.depth << " window " << (int)row.window;
  }
  // Numbers that name no known format fall back to 16 bits of colour and 16 of depth.
  CGxOglPixelFormat unknown = GxOglRequestedPixelFormat(9, 99);
  EXPECT_EQ(unknown.m_color, 16u);
  EXPECT_EQ(unknown.m_depth, 16u);
  // The colour bits count only red, green and blue, 3 * 10 = 30; the two alpha bits are counted
  // apart.
  CGxOglPixelFormat deep = GxOglRequestedPixelFormat(GxCF_Argb2101010, GxCF_Ds248);
  EXPECT_EQ(deep.m_color, 30u);
  EXPECT_EQ(deep.m_alpha, 2u);
  EXPECT_EQ(deep.m_stencil, 8u);
}

TEST(OpenGlVertices, ColourSwapAndSkinningWithBadBoneIndices) {
  CImVector colors[3] = {CImVector(0x11223344u), CImVector(0xFF0000FFu), CImVector(0x80FF0000u)};
  uint32_t out[3];
  CGxDeviceOpenGl::SwapColors(3, colors, sizeof(CImVector), out);
  // Alpha and green keep their places while red 0x22 and blue 0x44 change over.
  EXPECT_EQ(out[0], 0x11443322u);
  EXPECT_EQ(out[1], 0xFFFF0000u);
  EXPECT_EQ(out[2], 0x800000FFu);
  // Long enough for the vector path and a tail.
  std::vector<CImVector> many(37);
  std::vector<uint32_t>  swapped(37);
  for (uint32_t i = 0; i < 37; ++i)
    many[i].Set(0x01020304u * (i + 1));
  CGxDeviceOpenGl::SwapColors(37, many.data(), sizeof(CImVector), swapped.data());
  for (uint32_t i = 0; i < 37; ++i) {
    CImVector c = many[i];
    ASSERT_EQ(swapped[i], (uint32_t)c.a << 24 | (uint32_t)c.b << 16 | (uint32_t)c.g << 8 | c.r) << i;
  }
  // The float after each colour makes the stride 8 bytes. A swap that stepped by 4 would take the
  // padding for the second colour.
  struct Strided { CImVector c; float pad; } strided[2] = {{CImVector(0x11223344u), 0}, {CImVector(0xFF0000FFu), 0}};
  CGxDeviceOpenGl::SwapColors(2, &strided[0].c, sizeof(Strided), out);
  EXPECT_EQ(out[0], 0x11443322u);
  EXPECT_EQ(out[1], 0xFFFF0000u);

  CGxDeviceOpenGl device;   // no window or context: skinning needs neither
  C34Matrix bones[2];
  bones[1].d0 = 10.0f;
  bones[1].Rotation(1.5707964f, C3Vector(0, 0, 1), true);
  // Set again after the rotation, so the bone is known to move by exactly 10 whatever Rotation
  // does with the offset.
  bones[1].d0 = 10.0f;
  device.XformSetBones(2, bones);
  C3Vector pos[3]    = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  C3Vector normal[3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  // Four indices per vertex, of which the first decides the result here: vertex 0 follows bone 1
  // although its other three name bone 0. Vertex 2 names bone 200 where there are two.
  uint8_t  boneIndex[3 * 4] = {1, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0};
  C3Vector outPos[3], outNormal[3];
  device.SkinVertices(3, pos, sizeof(C3Vector), normal, sizeof(C3Vector), boneIndex, 4, outPos, outNormal);
  // The quarter turn takes (1, 0, 0) to (0, 1, 0), and the offset then gives (10, 1, 0).
  EXPECT_NEAR(outPos[0].x, 10.0f, 1e-5f);
  EXPECT_NEAR(outPos[0].y, 1.0f, 1e-5f);
  EXPECT_NEAR(outNormal[0].x, 0.0f, 1e-5f) << "normals turn but do not move";
  EXPECT_NEAR(outNormal[0].y, 1.0f, 1e-5f);
  EXPECT_EQ(outPos[1], pos[1]) << "bone 0 is the identity here";
  EXPECT_EQ(outPos[2], pos[2]) << "an index past the bone count takes the identity";
  EXPECT_EQ(outNormal[2], normal[2]);
  // This device is a local object not made through GxDevCreate, so the test shuts it down itself.
  device.DeviceDestroy();
}

// Full screen at the display's own mode; the focus takes the context away and gives it back.
TEST(OpenGl, FullScreenFocusLossAndReturn) {
  ASSERT_EQ(g_theGxDevicePtr, nullptr);
  GxLogDir log;
  CGxMonitorMode desktop{};
  if (!GxDevDesktopMode(&desktop)) {
    if (GxTestInCi())
      FAIL() << "no display in CI";
    GTEST_SKIP() << "no display";
  }
  // The desktop's own size is used because full screen needs a mode that the display offers.
  CGxFormat format(0, desktop.m_width, desktop.m_height, GxCF_ArgbX888, GxCF_Ds24X, 60, 1, 1, 0);
  CGxDeviceOpenGl* device = static_cast<CGxDeviceOpenGl*>(GxDevCreate(GxApi_OpenGl, nullptr, &format));
  GxTestPinLoadedLibraries();
  ASSERT_NE(device, nullptr) << log.Text();
  EXPECT_TRUE(log.Has("Fullscreen, ArgbX888, Ds24X"));
  GxDevSetGammaValue(0.8f);   // full screen: the ramp goes to the window system
  OsWindow* window = GxDevWindowHandle();
  // The message is sent by hand, so the test does not depend on a window manager moving the focus.
  OsGuiSendMessage(window, OS_WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(device->HasContext()) << "losing the focus in full screen gives up the context";
  GxSceneClear(3);   // nothing to draw on, and no harm
  GxScenePresent(3);
  OsGuiSendMessage(window, OS_WM_SETFOCUS, 0, 0);
  ASSERT_TRUE(device->HasContext()) << "the focus brings it back";
  // Clearing and reading back a colour not used before shows that the returned context really
  // draws.
  GxSceneSetClearColor(CImVector(0xFF204060u));
  GxSceneClear(3);
  TYGrowableArray<CImVector> pixels;
  ASSERT_EQ(GxDevReadColor(CiRect(10, 10, 11, 11), pixels), 1);
  EXPECT_EQ(pixels[0].Packed(), 0xFF204060u);
  EXPECT_EQ(device->GetError(), 0u);
  GxDevDestroy(device);
}
