// The terrain file tests' surroundings: a recording device, a temporary game folder that the file
// facade reads, the system messages, the reader and the texture manager, and the terrain module
// started with a map marked loaded. Files are written by the map writer.
#pragma once

#include "MapGen.h"
#include "MapServices.h"
#include "Model/Model.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "TestSupport.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/World.h"
#include "WorldFixture.h"
#include "YFile2.h"
#include "gx/CGxShader.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The open map table, for the reader's file calls on its worker thread.
inline std::atomic<FILE2REC*>& MapTestTableFile() {
  static std::atomic<FILE2REC*> s_file{nullptr};
  return s_file;
}

// The warnings the system messages received.
inline std::vector<std::string>& MapTestWarnings() {
  static std::vector<std::string> s_warnings;
  return s_warnings;
}
inline void MapTestMessage(const char* text, int32_t severity) {
  if (severity == SYSMSG_WARNING)
    MapTestWarnings().push_back(text);
}

// Captures every report and lets a fatal one return, as a break without a debugger does, so that
// a test sees what the reader does after its report.
class ContinuingReports : public ReportCapture {
public:
  ContinuingReports() : ReportCapture(1) { YErrSetDialogHook([](const YERRDIALOG*) { return YERR_ANSWER_NONE; }); }
  ~ContinuingReports() { YErrSetDialogHook(nullptr); }
};

class MapFileTest : public testing::Test {
protected:
  void SetUp() override {
    MapTestWarnings().clear();
    m_device->m_caps.m_pixelShaderTarget = CGxPixelShader::Target_nvrc;
    m_device->m_caps.m_maxTextureSize    = 256;
    MapTestStartServices(m_dir.Path().c_str(), MapTestMessage);
    CWorld::renderFlags = 0;
    CMap::Initialize();
  }
  void TearDown() override {
    CloseTable();
    CMap::bActive = false;
    CMap::Shutdown();
    g_mapLoadSynchronous = 0;
    // Doodad models the test made stay in the model cache; they go while their textures' device
    // and manager still exist.
    ModelCacheClear();
    MapTestStopServices();
    YFileDestroy();
  }
  // The sample map written to the data folder and loaded around a point with a far clip.
  void LoadSampleMap(float farClip = 1000.0f, const NQuillan::C3Vector& at = NQuillan::C3Vector(0.0f, 0.0f, 10.0f)) {
    std::string error;
    ASSERT_TRUE(MapGenWriteSample(m_dir.Path(), &error)) << error;
    YFileRescanBaseDir();
    CWorld::SetFarClip(farClip);
    CWorld::LoadMap("Testmap", at);
  }
  void Write(std::string rel, const MapGenBytes& bytes) {
    for (char& c : rel)
      c = c == '\\' ? '/' : c;
    std::filesystem::path path = m_dir.File(rel);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    YFileRescanBaseDir();
  }
  void WriteTexture(const std::string& name) {
    tex_test::Bytes b = tex_test::Pxp(tex_test::PxpArgb8888(8, 8, false, [](uint32_t, uint32_t, uint32_t) {
      return 0xFF808080u;
    }));
    Write(name, b);
  }
  // Writes the table as World\Maps\T\T.qdt, opens it as the map's file and reads its header chunks.
  bool OpenTable(const MapGenFile& file) {
    CloseTable();
    Write("World\\Maps\\T\\T.qdt", file.bytes);
    if (!YFileOpenFile("World\\Maps\\T\\T.qdt", &CMap::qdtFile) || !CMap::qdtFile)
      return false;
    CMap::bActive = true;
    MapTestTableFile() = CMap::qdtFile;
    return MapReadTable(CMap::qdtFile);
  }
  void CloseTable() {
    MapTestTableFile() = nullptr;
    if (CMap::qdtFile)
      YFileCloseFile(CMap::qdtFile);
    CMap::qdtFile = nullptr;
  }

  WorldDeviceScope m_device;
  TempDir          m_dir;
};

// A pixel shader file with "layerMask" and some code for every target.
inline MapGenBytes MapTestShaderFile() {
  MapGenBytes out;
  auto put = [](MapGenBytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b.push_back((uint8_t)(v >> (8 * i)));
  };
  MapGenBytes block;
  put(block, 0);
  put(block, 1);
  std::string name = "layerMask";
  name.resize(32, '\0');
  block.insert(block.end(), name.begin(), name.end());
  put(block, CGxShaderParam::Type_Vector4);
  put(block, 2);
  put(block, 0);
  block.insert(block.end(), 60, 0);
  std::string code = "terrain code";
  put(block, (uint32_t)code.size());
  block.insert(block.end(), code.begin(), code.end());
  put(out, GX_PXS_PIXEL_MAGIC);
  put(out, GX_PXS_VERSION);
  uint32_t offset = 8 + 8 * GX_PXS_PIXEL_TARGETS;
  for (uint32_t t = 0; t < GX_PXS_PIXEL_TARGETS; ++t) {
    put(out, offset + t * (uint32_t)block.size());
    put(out, (uint32_t)block.size());
  }
  for (uint32_t t = 0; t < GX_PXS_PIXEL_TARGETS; ++t)
    out.insert(out.end(), block.begin(), block.end());
  return out;
}
