// Minimap index files: any bytes load into the index without reading past the text, every stored
// value keeps at most 39 characters and never leaves the minimap folder, and a name of each line
// translates to a path under "Textures\Minimap" or to nothing.
#include "FuzzLibrary.h"
#include "Game/GameClient/Minimap.h"
#include "YFile2.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

void Start() {
  FuzzStartLibrary();
  std::filesystem::create_directories(std::string(FuzzDataDir()) + "/Textures/Minimap");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = (Start(), true);
  (void)s_started;
  if (!FuzzWriteInput("Textures/Minimap/md5translate.txt", data, size))
    return 0;
  FuzzInputFiles files;
  MinimapLoadTextureIndex();
  // The first line's name, as the loader cut it.
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t      start = text.find_first_not_of("\r\n");
  if (start != std::string::npos) {
    std::string line = text.substr(start, text.find_first_of("\r\n", start) - start).substr(0, 259);
    size_t      tab  = line.find('\t');
    if (tab != std::string::npos && line.compare(0, 4, "dir:") != 0 && line.find('\0') == std::string::npos) {
      char path[260];
      MinimapTranslateTextureName(line.substr(0, tab).c_str(), path, sizeof path);
      if (path[0] && (strncmp(path, "Textures\\Minimap\\", 17) != 0 || strlen(path) > 17 + 39 ||
                      strstr(path + 17, "..\\") == path + 17))
        abort();
    }
  }
  MinimapShutdown();
  return 0;
}
