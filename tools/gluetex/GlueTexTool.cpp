// qor-gluetex: writes the textures of the pre-game screens under a data root.
//   qor-gluetex ROOT
#include "GlueTex.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: qor-gluetex ROOT\n");
    return 1;
  }
  std::string error;
  if (!GlueTexWriteAll(argv[1], &error)) {
    fprintf(stderr, "qor-gluetex: cannot write %s\n", error.c_str());
    return 1;
  }
  return 0;
}
