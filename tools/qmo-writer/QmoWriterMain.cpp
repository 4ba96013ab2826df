// qor-qmo: writes the project's map-object fixtures.
//   qor-qmo building FILE [--texture]   the one-room building (and its wall texture beside it)
//   qor-qmo random FILE TRIANGLES       one group of random triangles with a built BSP
//   qor-qmo version FILE N              the building with another version number
#include "QmoWrite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
  fprintf(stderr, "usage: qor-qmo building FILE [--texture] | random FILE TRIANGLES | version FILE N\n");
  return 2;
}

int Write(const std::string& path, const QmoFile& file) {
  if (!QmoWriteFile(path, QmoWrite(file).bytes)) {
    fprintf(stderr, "qor-qmo: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return Usage();
  std::string what = argv[1], path = argv[2];
  if (what == "building") {
    bool texture = argc > 3 && !strcmp(argv[3], "--texture");
    if (texture && !QmoWriteFile(path.substr(0, path.find_last_of('/') + 1) + "Wall.tga", QmoWallTga()))
      return 1;
    return Write(path, QmoBuilding(texture));
  }
  if (what == "random" && argc > 3) {
    long n = strtol(argv[3], nullptr, 10);
    if (n <= 0 || n > 21845)
      return Usage();
    QmoFile file;
    file.groups.push_back(QmoRandomGroup((uint32_t)n, 1, 200.0f, 6.0f));
    SMOMaterial m{};
    file.materials.push_back(m);
    file.textures = {""};
    return Write(path, file);
  }
  if (what == "version" && argc > 3) {
    QmoFile file = QmoBuilding(false);
    file.version = (uint32_t)strtoul(argv[3], nullptr, 10);
    return Write(path, file);
  }
  return Usage();
}
