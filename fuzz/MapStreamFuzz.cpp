// Streaming a whole map: any table bytes are loaded around a camera, which then walks a path
// the input's first bytes choose, with the world queries asked on the way, and unloaded; a
// malformed table ends in a report, never a read outside what the file holds.
#include "FuzzLibrary.h"
#include "FuzzMaps.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/World.h"
#include "gx/Test/CGxDeviceTest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using NQuillan::C3Vector;

namespace {

std::string s_dir;

void Shutdown() {
  CMap::Shutdown();
  TextureShutdown();
  AsyncFileReadDestroy();
  std::filesystem::remove_all(s_dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    FuzzStartLibraryFatalReturns();
    GxDevTestInstall(new CGxDeviceTest);
    char pattern[] = "/tmp/qor-mapstream-XXXXXX";
    s_dir          = mkdtemp(pattern) ? pattern : "/tmp";
    std::filesystem::create_directories(s_dir + "/World/Maps/F");
    YFileSetBasePath(s_dir.c_str());
    SysMessageInitialize();
    AsyncFileReadInitialize();
    TextureInitialize();
    CMap::Initialize();
    atexit(Shutdown);
    return true;
  }();
  (void)s_started;
  if (size < 8 || size > (1u << 20))
    return 0;
  // Eight bytes of camera path: start chunk row and column, then steps.
  uint8_t path[8];
  std::memcpy(path, data, 8);
  FILE* f = std::fopen((s_dir + "/World/Maps/F/F.qdt").c_str(), "wb");
  if (!f)
    return 0;
  std::vector<uint8_t> table(data + 8, data + size);
  FuzzBlankTableTextures(table.data(), table.size());
  std::fwrite(table.data(), 1, table.size(), f);
  std::fclose(f);
  FuzzInputFiles files;
  auto at = [](int32_t row, int32_t column) {
    return C3Vector(17066.666f - ((float)row + 0.5f) * 33.333332f, 17066.666f - ((float)column + 0.5f) * 33.333332f,
                    10.0f);
  };
  int32_t row = 480 + path[0] % 64, column = 480 + path[1] % 64;
  CWorld::SetFarClip(30.0f + (float)(path[2] % 4) * 40.0f);
  CWorld::LoadMap("F", at(row, column));
  for (int step = 3; step < 8 && CMap::bActive; ++step) {
    row += (path[step] & 3) - 1;
    column += ((path[step] >> 2) & 3) - 1;
    C3Vector eye = at(row, column);
    CWorld::Prepare(eye, eye + C3Vector(10.0f, 0.0f, -1.0f));
    CWorld::Update();
    float    dist = 1.0f;
    C3Vector hit;
    CMap::Intersect(eye, eye + C3Vector(40.0f, -30.0f, -60.0f), &hit, &dist, 0x111);
    CMap::GetHeight(eye.x, eye.y);
    CWorldFacetList facets;
    CMap::GetFacets(NQuillan::CAaBox(eye - C3Vector(2.0f), eye + C3Vector(2.0f)), &facets, 0x111);
  }
  AsyncFileReadWaitAll();
  if (CMap::bActive)
    MapUnload();
  return 0;
}
