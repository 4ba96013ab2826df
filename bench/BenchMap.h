// The terrain benchmarks' surroundings: the services they read files through, the sample map
// started on them, and the windowed OpenGL device of the drawing benchmarks.
#pragma once

#include "Base/Status.h"
#include "DbcWrite.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MapGen.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "YFile2.h"
#include "gx/GxApi.h"
#include "tools/mdlgen/MDLGen.h"
#include "tools/texwrite/TexWrite.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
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

// One kind of ground clutter under dir: the grass model (a cube textured by Textures\Grass.tga,
// solid argb) and the ground-effect tables naming it for effect 1, density 0.
inline void BenchWriteGrassClutter(const std::string& dir, uint32_t argb) {
  for (const char* sub : {"/DBFilesClient", "/World/NoDXT/Detail", "/Textures"})
    std::filesystem::create_directories(dir + sub);
  tex_test::WriteFile(dir + "/Textures/Grass.tga",
                      tex_test::Tga(tex_test::TgaTrueColor(8, 8, 32, [argb](uint32_t) { return argb; })));
  MDLDATA data;
  MDLGenBuild("cube", &data);
  std::strncpy(data.textures[0].image, "Textures\\Grass.tga", MDLTEXTURE_PATH_CHARS - 1);
  CStatus status;
  MDLFileWrite((dir + "/World/NoDXT/Detail/grass.mdx").c_str(), &data, &status);
  DbcWriter kinds(*DbcFindLayout("GroundEffectDoodad.dbc"));
  kinds.AddRow().Int("ID", 1).Int("Column1", 0).String("ModelName", "grass.mdx");
  kinds.Write(dir + "/DBFilesClient/GroundEffectDoodad.dbc");
  DbcWriter effects(*DbcFindLayout("GroundEffectTexture.dbc"));
  DbcRow&   grass = effects.AddRow().Int("ID", 1).Int("Density", 0);
  for (uint32_t i = 0; i < 4; ++i)
    grass.Int("Doodad", i, 0);
  effects.Write(dir + "/DBFilesClient/GroundEffectTexture.dbc");
}
