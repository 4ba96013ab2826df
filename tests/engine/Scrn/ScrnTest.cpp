// Test needs a display
// Screen layers on the recording back end: paint order, the visibility pass and its clamping,
// the viewport, ortho and full-viewport flags, suppression and the accumulated seconds while the
// window cannot be seen, paint functions that close layers, and screenshots; one screenshot of
// a real OpenGL frame read back with the TGA reader.
#include "../gx/GxTestSupport.h"

#include "Event/EvtApi.h"
#include "Gxu/Gxu.h"
#include "Images/Tga.h"
#include "YFile2.h"
#include "Os/OsFile.h"
#include "Scrn/Scrn.h"
#include "Scrn/ScrnPerf.h"
#include "Scrn/ScrnStock.h"
#include "gx/CGxDeviceOpenGL/CGxDeviceOpenGl.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

// What one call of Record saw: its arguments and the transforms in force at that moment. The
// viewport is three low and high pairs, the last of them the depth range.
struct Painted {
  int   id;
  RECTF visible;
  float viewport[6];
  float seconds;
  C44Matrix view, projection;
};

std::vector<Painted> s_painted;

// The paint function that Layer gives its layers. Each call adds one entry, so s_painted also
// shows the paint order. The param carries the test's id, not an address. The transforms must be
// read here, because ScrnPaint puts the viewport back after the layers.
void Record(void* param, const RECTF*, const RECTF* visible, float seconds) {
  Painted p;
  p.id      = (int)(intptr_t)param;
  p.visible = *visible;
  p.seconds = seconds;
  GxXformViewport(&p.viewport[0], &p.viewport[1], &p.viewport[2], &p.viewport[3], &p.viewport[4], &p.viewport[5]);
  GxXformView(p.view);
  GxXformProjection(p.projection);
  s_painted.push_back(p);
}

std::vector<int> Ids() {
  std::vector<int> ids;
  for (const Painted& p : s_painted)
    ids.push_back(p.id);
  return ids;
}

// The stock face under dir: a DejaVu face under the name the screen layers ask for.
void PutStockFace(const std::string& dir) {
  // The base path has to be dir before this call, since the rescan at the end works on the current
  // base. The copy throws when the system font is absent, which fails the test.
  std::filesystem::create_directories(dir + "/Fonts");
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir + "/Fonts/" + SCRN_STOCK_FONT,
                             std::filesystem::copy_options::overwrite_existing);
  YFileRescanBaseDir();
}

bool Same(const RECTF& a, const RECTF& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Layers made by a test are closed when it ends.
class ScrnTest : public GxDeviceTest {
protected:
  void SetUp() override { s_painted.clear(); }
  void TearDown() override {
    // Closes the one reference that Layer took. A layer made straight through ScrnLayerCreate must
    // be closed by its test, or the count below is not 0.
    for (HLAYER layer : m_layers)
      HandleClose(layer);
    ScrnSuppressPaint(0);
    EXPECT_EQ(ScrnLayerCount(), 0u);
  }
  // A null rect stands for the whole window and flags of 0 make an opaque layer. The handle comes
  // back both as the result and through out. The fixture owns it, so callers must not close it.
  HLAYER Layer(float priority, int id, uint32_t flags = 0, const RECTF* rect = nullptr) {
    HLAYER out = nullptr;
    HLAYER layer = ScrnLayerCreate(rect, flags, priority, (void*)(intptr_t)id, Record, &out);
    EXPECT_EQ(layer, out);
    m_layers.push_back(layer);
    return layer;
  }
  // Feeds the idle handler directly, so a test decides how many seconds pass before the next
  // paint.
  void Idle(float seconds) {
    EvtIdleData data = {seconds, 0};
    ScrnIdleHandler(&data, nullptr);
  }

  std::vector<HLAYER> m_layers;
};

}  // namespace

// ---- order and visibility ------------------------------------------------------------------------
TEST_F(ScrnTest, PaintsByPriorityEqualPrioritiesInCreationOrder) {
  // The layers are transparent because a full opaque one would hide those beneath it, and they
  // would not be painted.
  Layer(2.0f, 20, SCRNLAYER_TRANSPARENT);
  Layer(1.0f, 10, SCRNLAYER_TRANSPARENT);
  Layer(2.0f, 21, SCRNLAYER_TRANSPARENT);
  Layer(0.5f, 5, SCRNLAYER_TRANSPARENT);
  Layer(2.0f, 22, SCRNLAYER_TRANSPARENT);
  uint32_t frames = GxPerfCounterGet(GxPerf_Frame);
  ScrnPaint();
  EXPECT_EQ(Ids(), (std::vector<int>{5, 10, 20, 21, 22}));
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Frame), frames + 1) << "the frame is presented";
}

TEST_F(ScrnTest, InitializeMakesThePerformanceOverlayLayerAndTheStockFonts) {
  TempDir data;
  // The order matters: the base path, then the face, then ScrnInitialize, which ends the program
  // when the face is not found.
  YFileSetBasePath(data.Path().c_str());
  PutStockFace(data.Path());
  ScrnInitialize(nullptr);
  ASSERT_NE(ScrnStockObject(0), nullptr);
  EXPECT_EQ(ScrnStockObject(1), ScrnStockObject(0)) << "one face, flags and height: one cached font";
  EXPECT_EQ(ScrnStockHeight(1), 5.0f / 256.0f) << "the stored height, not converted";
  // Dividing by 0.6 turns interface units into a fraction of the screen height: 5 / 256 is about
  // 0.0195, and one pixel of 480 lines about 0.0021.
  EXPECT_NEAR(TextBlockGetFontHeight(ScrnStockObject(1)) / 0.6, 5.0 / 256.0, 1.0 / 480.0)
      << "made at the stock height in interface units, to the pixel of a 480-line screen";
  EXPECT_STREQ(TextBlockGetFontName(ScrnStockObject(0)), "Fonts\\FRIZQT__.TTF");
  ASSERT_EQ(ScrnLayerCount(), 1u);
  ASSERT_EQ(ScrnLayerAt(0), ScrnPerfLayer());
  EXPECT_EQ(ScrnLayerGetFlags(ScrnPerfLayer()), SCRNLAYER_TRANSPARENT | SCRNLAYER_ORTHO);
  Layer(2.0f, 20, SCRNLAYER_TRANSPARENT);
  // The sorted order is now 19 at 1.9, the overlay at 2.0 and 20 at 2.0, which puts the overlay at
  // index 1.
  Layer(1.9f, 19, SCRNLAYER_TRANSPARENT);
  EXPECT_EQ(ScrnLayerAt(1), ScrnPerfLayer()) << "priority 2.0, before later layers of 2.0";
  ScrnPerfSetDisplay(1);
  ScrnPaint();
  EXPECT_EQ(Ids(), (std::vector<int>{19, 20}));
  EXPECT_NE(std::string(ScrnPerfLine(0)).find(" FPS, "), std::string::npos) << ScrnPerfLine(0);
  EXPECT_NE(std::string(ScrnPerfLine(1)).find("<unknown 3D API>"), std::string::npos) << "the recording device";
  EXPECT_GT(GxPerfCounterGet(GxPerf_Batches), 0u) << "the overlay's text is drawn";
  // The overlay's layer and the fonts go here, while layers 19 and 20 stay until TearDown closes
  // them.
  ScrnDestroy();
  ScrnPerfOverlayReset();
  EXPECT_EQ(ScrnPerfLayer(), nullptr);
  EXPECT_EQ(ScrnStockObject(0), nullptr);
  EXPECT_EQ(TextBlockFontCount(), 0u) << "both slots released";
  EXPECT_EQ(ScrnLayerCount(), 2u) << "only the overlay's layer goes";
  YFileSetBasePath("");
  YFileRescanBaseDir();
}

using ScrnDeathTest = ScrnTest;

// A data root without the stock face: the end names the file and the root.
TEST_F(ScrnDeathTest, AMissingStockFaceIsNamed) {
  TempDir data;
  YFileSetBasePath(data.Path().c_str());
  // The message is a regular expression: the brackets are escaped, the dot after Fonts matches the
  // backslash, and the slash after the root is optional.
  std::string message = "s_stockObjects\\[stockID\\]\nThe stock font \"Fonts.FRIZQT__.TTF\" is missing from " +
                        data.Path() + "/? or is not a TrueType face";
  // The statement runs in a child process, so the failed start leaves no layer or font behind in
  // this one.
  EXPECT_DEATH(ScrnInitialize(nullptr), message);
  YFileSetBasePath("");
  YFileRescanBaseDir();
}

TEST_F(ScrnTest, NoLayersStillPresents) {
  uint32_t frames = GxPerfCounterGet(GxPerf_Frame);
  ScrnPaint();
  EXPECT_EQ(GxPerfCounterGet(GxPerf_Frame), frames + 1);
}

TEST_F(ScrnTest, AnOpaqueLayerHidesWhatIsBelowATransparentOneDoesNot) {
  Layer(1.0f, 1);
  HLAYER top = Layer(2.0f, 2);
  ScrnPaint();
  EXPECT_EQ(Ids(), std::vector<int>{2}) << "a full opaque layer leaves nothing of the one below";
  s_painted.clear();
  // Visibility is worked out anew in each paint, so changing the flag is enough to bring layer 1
  // back.
  ScrnLayerSetFlags(top, SCRNLAYER_TRANSPARENT);
  EXPECT_EQ(ScrnLayerGetFlags(top), SCRNLAYER_TRANSPARENT);
  ScrnPaint();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
}

TEST_F(ScrnTest, VisibleRectsAreClampedAndBecomeTheViewport) {
  // Rects run from 0 to 1 with y growing upwards, given as low x, low y, high x, high y; this one
  // is the upper half of the window.
  const RECTF topHalf = {0.0f, 0.5f, 1.0f, 1.0f};
  // Layer 3 takes the part with y above 0.5 and layer 2 takes x above 0.5 from the rest, leaving
  // 0.25 to 0.5 on both axes.
  const RECTF middle  = {0.25f, 0.25f, 0.75f, 0.75f};
  const RECTF corner  = {0.5f, 0.0f, 1.0f, 0.5f};
  Layer(3.0f, 3, 0, &topHalf);
  // The flag changes the viewport only: the layer is still opaque and still cuts the middle one.
  Layer(2.0f, 2, SCRNLAYER_FULLVIEWPORT, &corner);
  Layer(1.0f, 1, 0, &middle);
  ScrnPaint();
  ASSERT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
  // The middle layer: the bounds of what the top half and the corner leave (the bottom left
  // quarter), within its own rect.
  EXPECT_TRUE(Same(s_painted[0].visible, RECTF{0.25f, 0.25f, 0.5f, 0.5f}));
  const float* v = s_painted[0].viewport;
  EXPECT_EQ(v[0], 0.25f);
  EXPECT_EQ(v[1], 0.5f);
  EXPECT_EQ(v[2], 0.25f);
  EXPECT_EQ(v[3], 0.5f);
  EXPECT_EQ(v[4], 0.0f);
  EXPECT_EQ(v[5], 1.0f);
  // The corner's visible rect is its own, its viewport the whole window.
  EXPECT_TRUE(Same(s_painted[1].visible, corner));
  EXPECT_EQ(s_painted[1].viewport[0], 0.0f);
  EXPECT_EQ(s_painted[1].viewport[1], 1.0f);
  EXPECT_EQ(s_painted[1].viewport[3], 1.0f);
  float after[6];
  GxXformViewport(&after[0], &after[1], &after[2], &after[3], &after[4], &after[5]);
  EXPECT_EQ(after[0], 0.0f) << "the viewport is restored after the layers";
  EXPECT_EQ(after[1], 1.0f);
}

TEST_F(ScrnTest, OrthoLayersGetAnIdentityViewAndTheirOrthoProjection) {
  C44Matrix view;
  // Moves the current view away from identity, so an identity seen by the layer must have been set
  // for it.
  view.d0 = 5.0f;
  GxXformSetView(view);
  const RECTF rect = {0.0f, 0.0f, 0.5f, 1.0f};
  Layer(1.0f, 1, SCRNLAYER_ORTHO | SCRNLAYER_TRANSPARENT, &rect);
  ScrnPaint();
  ASSERT_EQ(s_painted.size(), 1u);
  EXPECT_EQ(s_painted[0].view, C44Matrix());
  C44Matrix ortho;
  GxuXformCreateOrtho(&ortho, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, SCRN_ORTHO_FAR);
  EXPECT_EQ(s_painted[0].projection, ortho);
}

// ---- seconds, suppression, invisible windows ----------------------------------------------------------
TEST_F(ScrnTest, SecondsAccumulateWhileNothingIsPaintedAndAreHandedOverWhole) {
  Layer(1.0f, 1);
  Idle(0.25f);
  ScrnPaint();
  ASSERT_EQ(s_painted.size(), 1u);
  EXPECT_FLOAT_EQ(s_painted[0].seconds, 0.25f);
  EXPECT_EQ(ScrnElapsedSeconds(), 0.0f);

  Dev().SetTestWindowRect(NQuillan::CRect(0.0f, 0.0f, 0.0f, 0.0f));   // minimised
  Idle(0.5f);
  ScrnPaint();
  Idle(0.125f);
  ScrnSuppressPaint(1);
  EXPECT_EQ(ScrnPaintSuppressed(), 1u);
  // The window can be seen again, so suppression alone stops this paint. CRect takes the height of
  // 480 before the width of 640. The sum stays at 0.5 + 0.125 = 0.625.
  Dev().SetTestWindowRect(NQuillan::CRect(0.0f, 0.0f, 480.0f, 640.0f));
  ScrnPaint();
  EXPECT_EQ(s_painted.size(), 1u) << "neither an invisible window nor a suppressed paint paints";
  EXPECT_FLOAT_EQ(ScrnElapsedSeconds(), 0.625f);
  ScrnSuppressPaint(0);
  ScrnPaint();
  ASSERT_EQ(s_painted.size(), 2u);
  EXPECT_FLOAT_EQ(s_painted[1].seconds, 0.625f);
}

// ---- paint functions that close layers ------------------------------------------------------------------
namespace {

// Shared by the test and its paint function through param. The handles are owned here until the
// paint function closes them.
struct Closer {
  HLAYER self = nullptr, next = nullptr;
  int    paints = 0;
};

void CloseSelfAndNext(void* param, const RECTF*, const RECTF*, float) {
  Closer* closer = static_cast<Closer*>(param);
  closer->paints += 1;
  // The next layer goes first, then the one being painted, so the paint loop loses both its
  // current layer and its successor during this call.
  HandleClose(closer->next);
  HandleClose(closer->self);
  closer->next = closer->self = nullptr;
}

}  // namespace

TEST_F(ScrnTest, APaintFunctionMayCloseItsOwnLayerAndTheNext) {
  Closer closer;
  closer.self = ScrnLayerCreate(nullptr, SCRNLAYER_TRANSPARENT, 1.0f, &closer, CloseSelfAndNext, nullptr);
  closer.next = ScrnLayerCreate(nullptr, SCRNLAYER_TRANSPARENT, 2.0f, (void*)(intptr_t)2, Record, nullptr);
  Layer(3.0f, 3, SCRNLAYER_TRANSPARENT);
  ScrnPaint();
  EXPECT_EQ(closer.paints, 1);
  EXPECT_EQ(Ids(), std::vector<int>{3}) << "the closed next layer is not painted, the one after it is";
  EXPECT_EQ(ScrnLayerCount(), 1u);
  ScrnPaint();
  EXPECT_EQ(closer.paints, 1);
}

TEST_F(ScrnTest, ClosingTheLastReferenceUnlinksTheLayer) {
  HLAYER layer = ScrnLayerCreate(nullptr, 0, 1.0f, nullptr, Record, nullptr);
  // Adds a second reference to the same layer, so it stays linked until the same handle has been
  // closed twice.
  HandleDuplicate(layer);
  HandleClose(layer);
  EXPECT_EQ(ScrnLayerCount(), 1u) << "one reference is left";
  RECTF visible;
  // The visible rect is worked out by the paint, so it is read afterwards.
  ScrnPaint();
  ScrnLayerGetVisibleRect(layer, &visible);
  EXPECT_TRUE(Same(visible, RECTF{0.0f, 0.0f, 1.0f, 1.0f})) << "a null rect is the whole window";
  HandleClose(layer);
  EXPECT_EQ(ScrnLayerCount(), 0u);
}

// ---- screenshots ----------------------------------------------------------------------------------------
namespace {

// One entry for each finished request: 1 when the file was written, 0 when the shot failed.
std::vector<int> s_shots;

void ShotCallback(int written) {
  s_shots.push_back(written);
}

// The current directory, and the file layer's base, are a temporary folder while this lives:
// screenshots go under it. Shots() names them as the program does, "Screenshots\<file>".
class InTempDir {
public:
  InTempDir() : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(m_dir.Path());
    YFileSetBasePath(m_dir.Path().c_str());
  }
  // This body runs before m_dir is destroyed, so the process has left the folder by then.
  ~InTempDir() {
    std::filesystem::current_path(m_previous);
    YFileSetBasePath("");
    YFileRescanBaseDir();
  }
  std::vector<std::string> Shots() const {
    std::vector<std::string> names;
    std::filesystem::path dir = std::filesystem::path(m_dir.Path()) / SCRN_SCREENSHOT_DIR;
    if (std::filesystem::exists(dir))
      for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(std::string(SCRN_SCREENSHOT_DIR) + "\\" + entry.path().filename().string());
    // Directory iteration has no set order; sorting gives the callers a stable first and last
    // name.
    std::sort(names.begin(), names.end());
    // Shots are written after the last scan, so the rescan comes before a caller hands these names
    // to ReadShot, which opens them through the file layer.
    YFileRescanBaseDir();
    return names;
  }

  TempDir               m_dir;
  std::filesystem::path m_previous;
};

// The pixels of a written screenshot, top row first.
std::vector<uint32_t> ReadShot(const std::string& path, uint32_t* width, uint32_t* height) {
  // On failure the result is empty and *width and *height stay untouched, so callers set them to 0
  // first.
  CTgaFile tga;
  std::vector<uint32_t> pixels;
  if (!tga.Open(path.c_str()) || !tga.ReadImage(0) || !tga.SetTopDown(true)) {
    ADD_FAILURE() << "cannot read " << path << ": " << std::hex << YErrGetLastError();
    return pixels;
  }
  *width  = tga.Width();
  *height = tga.Height();
  EXPECT_EQ(tga.PixelDepth(), 32u);
  EXPECT_EQ(tga.AlphaBits(), 8u);
  pixels.resize((size_t)*width * *height);
  // Copies four bytes per pixel, which relies on the depth checked above. The copy is made before
  // Close, while the image is still held by the reader.
  memcpy(pixels.data(), tga.GetImage(), pixels.size() * 4);
  tga.Close();
  return pixels;
}

}  // namespace

TEST_F(ScrnTest, ScreenshotsOfTheNextFrame) {
  InTempDir dir;
  s_shots.clear();
  ScrnSetScreenshotCallback(ShotCallback);
  EXPECT_TRUE(s_shots.empty()) << "the request waits for a painted frame";
  ScrnPaint();
  // The first paint used up the first request, so each further shot needs a request of its own.
  ScrnSetScreenshotCallback(ShotCallback);
  ScrnPaint();
  ASSERT_EQ(s_shots, (std::vector<int>{1, 1}));
  std::vector<std::string> shots = dir.Shots();
  ASSERT_EQ(shots.size(), 2u) << "two shots in one second make two files";
  EXPECT_NE(shots[0].find("QorScrnShot_"), std::string::npos);
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels = ReadShot(shots[0], &width, &height);
  ASSERT_EQ(width, 640u);
  ASSERT_EQ(height, 480u);
  EXPECT_EQ(pixels[0], GxTestPixel(0, 0).Packed());
  // Index 479 * 640 + 639 = 307199 is the last pixel; with index 0 this checks two opposite
  // corners, so a flipped image would fail.
  EXPECT_EQ(pixels[479 * 640 + 639], GxTestPixel(639, 479).Packed());
  uint32_t frames = 0;
  const CImVector* captured = nullptr;
  GxDevGetCapture(&frames, &height, &captured);
  EXPECT_EQ(captured, nullptr) << "the capture is released after the shot";

  // The callback still comes, with 0, and the number of files stays at 2.
  Dev().m_readResult = 0;   // the device delivers no capture
  ScrnSetScreenshotCallback(ShotCallback);
  ScrnPaint();
  EXPECT_EQ(s_shots, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(ScrnScreenshot(), 0);
  EXPECT_EQ(dir.Shots().size(), 2u);
}

TEST(ScrnOpenGl, ScreenshotHoldsThePaintedFrame) {
  ASSERT_EQ(g_theGxDevicePtr, nullptr);
  CGxFormat format(1, 320, 240, GxCF_ArgbX888, GxCF_Ds24X, 60, 0, 1, 0);
  CGxDevice* device = GxDevCreate(GxApi_OpenGl, nullptr, &format);
  GxTestPinLoadedLibraries();
  if (!device) {
    // An unset, empty or "0" variable skips the test; any other value turns a missing display into
    // a failure.
    const char* ci = getenv("QOR_CI");
    if (ci && *ci && strcmp(ci, "0"))
      FAIL() << "no OpenGL display in CI";
    GTEST_SKIP() << "no OpenGL display (the test runs under tools/with-display)";
  }
  InTempDir dir;
  s_shots.clear();
  // The frame: cleared to one colour, the top left quarter painted by a layer in another.
  GxSceneSetClearColor(CImVector(0xFF102030u));
  GxSceneClear(3);
  const RECTF quarter = {0.0f, 0.5f, 0.5f, 1.0f};
  HLAYER layer = ScrnLayerCreate(&quarter, SCRNLAYER_TRANSPARENT, 1.0f, nullptr,
                                 [](void*, const RECTF*, const RECTF*, float) {
                                   // During this call the viewport is the layer's visible rect,
                                   // which confines the clear to the quarter.
                                   GxSceneSetClearColor(CImVector(0xFFC08040u));
                                   GxSceneClear(3);
                                   GxSceneSetClearColor(CImVector(0xFF000000u));
                                 },
                                 nullptr);
  ScrnSetScreenshotCallback(ShotCallback);
  ScrnPaint();
  HandleClose(layer);
  ASSERT_EQ(s_shots, std::vector<int>{1});
  std::vector<std::string> shots = dir.Shots();
  ASSERT_EQ(shots.size(), 1u);
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels = ReadShot(shots[0], &width, &height);
  ASSERT_EQ(width, 320u);
  ASSERT_EQ(height, 240u);
  // Row 10, column 10 lies inside the layer's 160 by 120 pixels; row 200, column 300 lies outside
  // them.
  EXPECT_EQ(pixels[10 * 320 + 10], 0xFFC08040u) << "top left: the layer";
  EXPECT_EQ(pixels[200 * 320 + 300], 0xFF102030u) << "bottom right: the clear";
  GxDevDestroy(device);
}

// The overlay on: yellow text in the top left of a black frame, in stock font 1, and nothing
// below the eleven lines.
TEST(ScrnOpenGl, TheOverlayDrawsItsLinesAsText) {
  ASSERT_EQ(g_theGxDevicePtr, nullptr);
  CGxFormat format(1, 320, 240, GxCF_ArgbX888, GxCF_Ds24X, 60, 0, 1, 0);
  CGxDevice* device = GxDevCreate(GxApi_OpenGl, nullptr, &format);
  GxTestPinLoadedLibraries();
  if (!device) {
    const char* ci = getenv("QOR_CI");
    if (ci && *ci && strcmp(ci, "0"))
      FAIL() << "no OpenGL display in CI";
    GTEST_SKIP() << "no OpenGL display (the test runs under tools/with-display)";
  }
  InTempDir dir;
  PutStockFace(dir.m_dir.Path());
  ScrnInitialize(nullptr);
  GxSceneSetClearColor(CImVector(0xFF000000u));
  // Paints one frame with the overlay on or off, reads its screenshot back and returns two counts:
  // yellow pixels in the top third and lit pixels in the bottom half.
  auto paint = [&](int display) {
    ScrnPerfSetDisplay(display);
    GxSceneClear(3);
    s_shots.clear();
    ScrnSetScreenshotCallback(ShotCallback);
    ScrnPaint();
    std::vector<std::string> shots = dir.Shots();
    uint32_t width = 0, height = 0;
    // Without a shot the vector is empty and width and height stay 0, so the size check fails and
    // the loops read nothing.
    std::vector<uint32_t> pixels = shots.empty() ? std::vector<uint32_t>() : ReadShot(shots.back(), &width, &height);
    // With the folder gone, shots.back() in the next call can only be that call's own shot.
    std::filesystem::remove_all(dir.m_dir.File(SCRN_SCREENSHOT_DIR));
    YFileRescanBaseDir();
    // Yellow pixels in the top third, and text pixels of any colour below the lines.
    EXPECT_EQ(pixels.size(), 320u * 240u);
    uint32_t yellow = 0, below = 0;
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        CImVector c;
        c.Set(pixels[y * width + x]);
        // The frame is cleared to black, so a channel above 0x40 means drawn text; dimmer edge
        // pixels are not counted.
        bool lit = c.r > 0x40 || c.g > 0x40 || c.b > 0x40;
        // At a height of 240 this covers rows 0 to 79, and the check below covers rows 121 to 239;
        // the rows between count for neither.
        if (y < height / 3 && c.r > 0x80 && c.g > 0x80 && c.b < 0x40)
          ++yellow;
        if (y > height / 2 && lit)
          ++below;
      }
    return std::make_pair(yellow, below);
  };
  auto off = paint(0);
  EXPECT_EQ(off.first, 0u) << "the overlay off draws nothing";
  auto on = paint(1);
  EXPECT_GT(on.first, 200u) << "eleven lines of yellow text";
  EXPECT_EQ(on.second, 0u) << "the lines stay in the top of the frame";
  ScrnPerfSetDisplay(0);
  // The layer and the fonts are released while the device still exists; the device goes last.
  ScrnDestroy();
  ScrnPerfOverlayReset();
  GxDevDestroy(device);
}
