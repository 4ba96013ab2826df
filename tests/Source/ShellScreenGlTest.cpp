// Test needs a display
// The shell's screens on the OpenGL device under Xvfb and Mesa: one real loading-screen frame,
// read back, shows the bar's right edge where the fraction puts it; the console window paints
// on the same device without an assertion.
#include "Client/LoadingScreen.h"
#include "Console/ConsoleClient.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Event/EvtApi.h"
#include "Gxu/GxuFont.h"
#include "Scrn/Scrn.h"
#include "TestSupport.h"
#include "YFile2.h"
#include "engine/gx/GxGlTestSupport.h"
#include "gx/GxApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

using NQuillan::CImVector;

namespace {

constexpr uint32_t W = 640, H = 480;

// An uncompressed 32-bit TGA of one colour (B, G, R, A bytes of bgra).
void WriteTga(const std::string& path, uint16_t width, uint16_t height, uint32_t bgra) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2, bytes[12] = (uint8_t)width, bytes[13] = (uint8_t)(width >> 8);
  bytes[14] = (uint8_t)height, bytes[15] = (uint8_t)(height >> 8), bytes[16] = 32, bytes[17] = 8;
  for (uint32_t i = 0; i < (uint32_t)width * height; ++i)
    for (int b = 0; b < 4; ++b)
      bytes.push_back((uint8_t)(bgra >> (8 * b)));
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_TRUE(out);
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
}

bool Green(const CImVector& c) { return c.g > 200 && c.r < 60 && c.b < 60; }

class ShellScreenGlTest : public testing::Test {
protected:
  void SetUp() override {
    // Blue picture, green bar, a border that lets the bar show through.
    WriteTga(m_dir.File("Interface/Glues/loading.tga"), 64, 64, 0xFF000080);
    WriteTga(m_dir.File("Interface/Glues/LoadingBar/Loading-BarFill.tga"), 32, 8, 0xFF00FF00);
    WriteTga(m_dir.File("Interface/Glues/LoadingBar/Loading-BarBorder.tga"), 32, 8, 0x00FFFFFF);
    std::filesystem::create_directories(m_dir.File("Fonts"));
    for (const char* face : {"ARIALN.ttf", "FRIZQT__.TTF"})
      std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir.File("Fonts/") + face);
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    m_testDevice = GxDevTestInstall(nullptr);
    GxTestCreateGlDevice(&m_gl, W, H);
    if (!m_gl)
      return;
    GxuFontInitialize();
    ScrnInitialize(nullptr);
    ConsoleCommandInitialize();
  }
  void TearDown() override {
    if (m_gl) {
      LoadingScreenDisable();
      ConsoleCommandDestroy();
      CVarDestroy();
      ScrnDestroy();
      GxuFontShutdown();
      GxDevDestroy(m_gl);
    }
    GxDevTestInstall(m_testDevice);
    YFileRescanBaseDir();
  }

  // The frame presented by call, read back before its swap.
  std::vector<CImVector> Frame(void (*call)()) {
    GxDevRequestCapture();
    call();
    uint32_t         width = 0, height = 0;
    const CImVector* pixels = nullptr;
    GxDevGetCapture(&width, &height, &pixels);
    std::vector<CImVector> frame;
    if (pixels && width == W && height == H)
      frame.assign(pixels, pixels + (size_t)W * H);
    GxDevReleaseCapture();
    return frame;
  }

  TempDir    m_dir;
  CGxDevice* m_testDevice = nullptr;
  CGxDevice* m_gl         = nullptr;
};

}  // namespace

TEST_F(ShellScreenGlTest, LoadingBarEndsWhereTheFractionPutsIt) {
  LoadingScreenEnable();
  ASSERT_EQ(LoadingScreenTextureCount(), 3u);
  std::vector<CImVector> frame = Frame([] { LoadingScreenProgress(10, 40); });
  ASSERT_EQ(frame.size(), (size_t)W * H);
  EXPECT_FLOAT_EQ(LoadingScreenGetFraction(), 0.1875f);
  // The bar's middle row, whichever way up the rows come.
  uint32_t row = 0;
  for (uint32_t y : {(uint32_t)(0.075f * H), H - 1 - (uint32_t)(0.075f * H)})
    if (Green(frame[(size_t)y * W + W / 4]))
      row = y;
  ASSERT_NE(row, 0u) << "no bar in the frame";
  const CImVector* line = &frame[(size_t)row * W];
  uint32_t         edge = 0;
  while (edge < W && !Green(line[edge]))
    ++edge;
  uint32_t left = edge;
  while (edge < W && Green(line[edge]))
    ++edge;
  // The bar runs from 0.2375 to 0.2375 + 0.1875 x 0.525 of the width.
  EXPECT_NEAR(left, 0.2375 * W, 2.0);
  EXPECT_NEAR(edge, (0.2375 + 0.1875 * 0.525) * W, 2.0);
  EXPECT_EQ(line[W / 2].b, 0x80) << "the picture shows beyond the bar";
}

TEST_F(ShellScreenGlTest, ConsoleWindowPaints) {
  AssertionsReturn asserts;
  ConsoleScreenInitialize(nullptr);
  for (int i = 0; i < 20; ++i)
    ConsoleWrite("a console line", 0);
  ConsoleSetVisible(1);
  EvtIdleData idle{0.5f, 0};
  for (int i = 0; i < 4; ++i)
    ConsoleIdleHandler(&idle, nullptr);
  std::vector<CImVector> frame = Frame([] { ScrnPaint(); });
  ConsoleScreenDestroy();
  ASSERT_EQ(frame.size(), (size_t)W * H);
  EXPECT_EQ(asserts.Count(), 0u) << (asserts.Texts().empty() ? "" : asserts.Texts()[0]);
}
