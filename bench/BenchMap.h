// The terrain benchmarks' surroundings: the services they read files through, the sample map
// started on them, and the windowed OpenGL device of the drawing benchmarks.
#pragma once

#include "MapGen.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "YFile2.h"
#include "gx/GxApi.h"

#include <cstdint>
#include <string>

// The system messages, the reader and the texture manager; the file facade reads dir when one is
// given.
inline void BenchMapStartServices(const char* dir) {
  if (dir) {
    YFileSetBasePath(dir);
    YFileRescanBaseDir();
  }
  SysMessageInitialize();
  AsyncFileReadInitialize();
  TextureInitialize();
}
inline void BenchMapStopServices() {
  TextureShutdown();
  AsyncFileReadDestroy();
  SysMessageDestroy();
}

// The sample map written to dir, the services reading it and the terrain module started.
inline void BenchMapOpenSample(const std::string& dir) {
  MapGenWriteSample(dir, nullptr);
  BenchMapStartServices(dir.c_str());
  CMap::Initialize();
}

// A windowed OpenGL device of width x height; null without a display.
inline CGxDevice* BenchCreateGlDevice(uint32_t width, uint32_t height) {
  CGxFormat format(1, width, height, GxCF_ArgbX888, GxCF_Ds24X, 60, 0, 1, 0);
  return GxDevCreate(GxApi_OpenGl, nullptr, &format);
}
