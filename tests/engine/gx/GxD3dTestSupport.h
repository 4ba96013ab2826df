// Helpers of the Direct3D back end's tests: the software Direct3D library registered as
// "d3d9.dll" with a fresh script, SDL's dummy video driver, the device log in a temporary folder,
// and the device made through GxDevCreate. Every test ends with no library loaded and nothing
// of the Direct3D library still held.
#pragma once

#include "Direct3D9/D3d9Script.h"
#include "GxTestSupport.h"
#include "Os/OsLibrary.h"
#include "TestSupport.h"
#include "YLog.h"
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"
#include "gx/GxApi.h"
#include "gx/GxLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Windowed 640 x 480 and full-screen 800 x 600 formats, hardware transform asked for.
inline CGxFormat GxD3dWindowed(uint32_t width = 640, uint32_t height = 480) {
  return CGxFormat(1, width, height, GxCF_ArgbX888, GxCF_Ds24X, 0, 0, 1, 0);
}

inline CGxFormat GxD3dFullScreen(uint32_t colorFormat = GxCF_ArgbX888) {
  return CGxFormat(0, 800, 600, colorFormat, GxCF_Ds24X, 60, 1, 1, 0);
}

// A texel callback for textures whose texels the tests never look at (render targets, bindings).
inline void GxD3dNoTexels(EGxTexCommand, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t* pitch,
                          const void** texels) {
  static const uint32_t s_texels[512 * 512] = {};
  if (pitch)
    *pitch = 512 * 4;
  if (texels)
    *texels = s_texels;
}

class GxD3dTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    D3d9ScriptReset();
    CGxDeviceD3d::ITexFormatMapReset();
    OsLibraryRegister(GX_D3D_LIBRARY, D3d9LibraryLookup);
    GxLogClose();
    YLogSetDirectory(m_logDir.Path().c_str());
  }
  void TearDown() override {
    if (g_theGxDevicePtr)
      GxDevDestroy(g_theGxDevicePtr);
    OsLibraryRegister(GX_D3D_LIBRARY, nullptr);
    EXPECT_EQ(OsLibraryLoadCount(), 0u);
    EXPECT_EQ(D3d9GetJournal().leaks, 0u) << D3d9GetJournal().leakReport;
    EXPECT_EQ(D3d9LiveLibraries(), 0u);
    GxLogClose();
    YLogSetDirectory("");
  }

  CGxDeviceD3d* Create(const CGxFormat& format) {
    return static_cast<CGxDeviceD3d*>(GxDevCreate(GxApi_D3d9, nullptr, &format));
  }
  CGxDeviceD3d& Dev() { return *static_cast<CGxDeviceD3d*>(g_theGxDevicePtr); }
  IDirect3DDevice9* D3d() { return Dev().D3dDevice(); }
  const D3d9DeviceState& State() { return *D3d9GetDeviceState(D3d()); }
  D3d9Journal& Journal() { return D3d9GetJournal(); }
  // The calls of one kind since the journal was last cleared.
  std::vector<D3d9Record> Calls(D3d9Call call) { return Journal().Of(call); }
  // The values set for one render state, in order.
  std::vector<uint32_t> RenderStates(D3DRENDERSTATETYPE state) {
    std::vector<uint32_t> values;
    for (const D3d9Record& r : Calls(D3d9Call_SetRenderState))
      if (r.a == state)
        values.push_back(r.value);
    return values;
  }
  std::string Log() {
    GxLogClose();
    return ReadFile(m_logDir.File("gx.log"));
  }
  bool LogHas(const std::string& text) { return Log().find(text) != std::string::npos; }

  TempDir m_logDir;
};
