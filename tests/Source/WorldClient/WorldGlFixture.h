// The world's display tests' surroundings: the OpenGL device under a private X server
// (tools/with-display), the day-and-night lights file, the console variables, the system messages,
// the reader and the texture manager, and the world started on them.
#pragma once

#include "engine/gx/GxGlTestSupport.h"

#include "Console/ConsoleVar.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "Source/Console/ConsoleFixture.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldVideo.h"
#include "YFile2.h"
#include "gx/GxApi.h"
#include "tools/lit-writer/LitWrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

class WorldGlTest : public ConsoleTest {
protected:
  // A fixture's SetUp writes its own files, calls this and returns when m_device is null.
  void StartWorld(uint32_t width, uint32_t height) {
    m_width = width, m_height = height;
    GxTestCreateGlDevice(&m_device, width, height);
    if (!m_device)
      return;
    std::filesystem::create_directories(base.Path("World"));
    ASSERT_TRUE(LitWriteFile(base.Path("World/lights.lit"), LitWrite(LitFixture())));
    YFileRescanBaseDir();
    CVarInitialize("Config.qtf");
    WorldVideoRegisterVariables();
    SysMessageInitialize();
    AsyncFileReadInitialize();
    TextureInitialize();
    CWorld::Initialize();
    *DayNightGetInfo() = DayNightInfo{};
  }
  // A fixture's TearDown releases its own records first, then calls this.
  void StopWorld() {
    if (!m_device)
      return;
    CWorld::Shutdown();
    TextureShutdown();
    AsyncFileReadDestroy();
    SysMessageDestroy();
    CWorld::renderFlags = 0;
    GxDevDestroy(m_device);
    m_device = nullptr;
  }

  // The frame's pixels, row 0 at the top; empty when the read-back fails.
  std::vector<NQuillan::CImVector> ReadFrame() const {
    TYGrowableArray<NQuillan::CImVector> pixels;
    EXPECT_EQ(GxDevReadColor(NQuillan::CiRect(0, 0, (int32_t)m_height, (int32_t)m_width), pixels), 1);
    std::vector<NQuillan::CImVector> out;
    if (pixels.Count() == m_width * m_height)
      out.assign(pixels.Data(), pixels.Data() + pixels.Count());
    return out;
  }

  CGxDevice* m_device = nullptr;
  uint32_t   m_width  = 0;
  uint32_t   m_height = 0;
};
