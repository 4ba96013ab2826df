// The OpenGL device for the tests that draw and read the frame back under a private X server
// (tools/with-display). Without a display the test is skipped, and in CI (QOR_CI set and not "0")
// it fails.
#pragma once

#include "engine/gx/GxTestSupport.h"

#include "YFile2.h"
#include "Gxu/Gxu.h"
#include "gx/GxApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// True in a CI run, where a missing display is a failure rather than a skip.
inline bool GxTestInCi() {
  const char* ci = getenv("QOR_CI");
  return ci && *ci && strcmp(ci, "0") != 0;
}

// The OpenGL device on a window of width x height in *device, current; null once the test is
// marked skipped or failed, after which the caller's SetUp returns.
inline void GxTestCreateGlDevice(CGxDevice** device, uint32_t width = 640, uint32_t height = 480) {
  CGxFormat format(1, width, height, GxCF_ArgbX888, GxCF_Ds24X, 60, 0, 1, 0);
  *device = GxDevCreate(GxApi_OpenGl, nullptr, &format);
  GxTestPinLoadedLibraries();
  if (*device)
    return;
  if (GxTestInCi())
    FAIL() << "no OpenGL display in CI";
  GTEST_SKIP() << "no OpenGL display (the test runs under tools/with-display)";
}

// A frame seen straight down, orthographic, over 40 x 30 units (x across the window, y up it) on
// the whole viewport, cleared to clear, with plain states pushed: no lighting, culling, depth test
// or fog. The caller pops the states once it has drawn.
inline void GxTestBeginTopDownFrame(NQuillan::CImVector clear) {
  NQuillan::C44Matrix projection, view;
  GxuXformCreateOrtho(&projection, -20.0f, 20.0f, -15.0f, 15.0f, -100.0f, 100.0f);
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxXformSetProjection(projection);
  GxXformSetView(view);
  GxSceneSetClearColor(clear);
  GxSceneClear(3);
  GxRsPush();
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_Culling, (int32_t)0);
  GxRsSet(GxRs_DepthTest, (int32_t)0);
  GxRsSet(GxRs_Fog, (int32_t)0);
}

// A fixture with the device on a window of W x H. A test that reads files puts them in m_dir and
// calls UseDataDir; the base path is set back when the test ends.
class GxGlDeviceTest : public testing::Test {
protected:
  static constexpr uint32_t W = 640, H = 480;

  // A fixture's own SetUp calls this first and returns when HasDevice() is false.
  void SetUp() override { GxTestCreateGlDevice(&m_device, W, H); }
  // A fixture's own TearDown shuts its layers down first, then calls this.
  void TearDown() override {
    if (m_device)
      GxDevDestroy(m_device);
    m_device = nullptr;
    if (!m_dataDir)
      return;
    YFileSetBasePath("");
    YFileRescanBaseDir();
  }
  bool HasDevice() const { return m_device != nullptr; }
  // The file layer reads from m_dir, whose files are written by now.
  void UseDataDir() {
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    m_dataDir = true;
  }

  TempDir    m_dir;
  CGxDevice* m_device  = nullptr;
  bool       m_dataDir = false;
};
