// mdlconv: see MDLConv.h.
#include "MDLConv.h"

#include "MDLFile/MDLFile.h"

#include "YLib.h"

int main(int argc, char** argv) {
  YLibInitialize();
  int result = MDLConvMain(argc, argv);
  // The result is held until the model library and YLib are shut down.
  MDLFileDestroy();
  YLibDestroy();
  return result;
}
