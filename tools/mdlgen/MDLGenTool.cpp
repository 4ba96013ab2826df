// mdlgen: writes a named fixture model in the form its extension names.
//   mdlgen <model> <out.mdl|out.mdx>
#include "MDLGen.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"

#include "Base/Status.h"
#include "YLib.h"
#include "YStr.h"

#include <cstdio>

namespace {

int Usage() {
  fprintf(stderr, "usage: mdlgen <model> <out.mdl|out.mdx>\nmodels:");
  for (const char* const* name = MDLGenModelNames(); *name; ++name)
    fprintf(stderr, " %s", *name);
  fprintf(stderr, "\n");
  // Doubles as main's exit code when the argument count is wrong.
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    return Usage();
  YLibInitialize();
  MDLFileInitialize();
  int result = 1;
  {
    // The inner scope destroys data and status before MDLFileDestroy and YLibDestroy run below, so
    // neither outlives the libraries it was made under.
    MDLDATA data;
    CStatus status;
    YStrCopy(data.header.exporterName, "mdlgen", sizeof data.header.exporterName);
    if (!MDLGenBuild(argv[1], &data)) {
      Usage();
    } else if (MDLFileWrite(argv[2], &data, &status)) {
      result = 0;
    }
    // Messages are printed after success too, so a written file can still come with text on
    // stderr.
    for (const STATUSENTRY* e = status.Head(); e; e = status.Next(e))
      fputs(e->text, stderr);
  }
  MDLFileDestroy();
  YLibDestroy();
  return result;
}
