// qor-mapgen: writes map files for tests and for the demo data.
//   qor-mapgen sample DIR     "Testmap" with its textures and building under DIR
#include "MapGen.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "sample") {
    std::fprintf(stderr, "usage: qor-mapgen sample DIR\n");
    return 2;
  }
  std::string error;
  if (!MapGenWriteSample(argv[2], &error)) {
    std::fprintf(stderr, "qor-mapgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
