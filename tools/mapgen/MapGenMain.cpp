// qor-mapgen: writes map files for tests and for the demo data.
//   qor-mapgen sample DIR     "Testmap" with everything it draws with under DIR
#include "MapGen.h"

#include "YLib.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "sample") {
    std::fprintf(stderr, "usage: qor-mapgen sample DIR\n");
    return 2;
  }
  YLibInitialize();
  std::string error;
  bool        written = MapGenWriteSample(argv[2], &error);
  if (!written)
    std::fprintf(stderr, "qor-mapgen: %s\n", error.c_str());
  YLibDestroy();
  return written ? 0 : 1;
}
