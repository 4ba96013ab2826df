/*
 * Reads one model file, passes the library's messages to stderr, and then lists its sections,
 * checks it or writes it in the form the output name selects. MDLConvMain parses the options and
 * sets up the file library before Convert runs the steps in order: read, list, strict test, check,
 * write. A step can end the run, so with -check nothing is written even when an output is named.
 * After the read, the name found in the loaded header is used in place of the one typed.
 */
#include "MDLConv.h"

#include "Anim/AnimCreate.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLGenObject.h"
#include "Model/Model.h"

#include "Base/Status.h"
#include "YFile2.h"
#include "YStr.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct OPTIONS {
  bool        strict   = false;
  bool        check    = false;
  bool        sections = false;
  const char* in       = nullptr;
  const char* out      = nullptr;
};

int Usage() {
  fprintf(stderr, "usage: mdlconv [-strict] [-check] [-sections] <in> [<out>]\n");
  return 1;
}

// A lone dash counts as a file name, because only a dash with something after it is an unknown
// option. A third name is rejected.
bool ParseOptions(int argc, char** argv, OPTIONS* o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!strcmp(a, "-strict"))
      o->strict = true;
    else if (!strcmp(a, "-check"))
      o->check = true;
    else if (!strcmp(a, "-sections"))
      o->sections = true;
    else if (a[0] == '-' && a[1])
      return false;
    else if (!o->in)
      o->in = a;
    else if (!o->out)
      o->out = a;
    else
      return false;
  }
  // An output may be left out only when -check or -sections gives the run something else to do.
  return o->in && (o->out || o->check || o->sections);
}

// The library reads names of the program's form; a tool's paths are made absolute first.
std::string Absolute(const char* path) {
  if (path[0] == '/')
    return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd))
    return path;
  return std::string(cwd) + "/" + path;
}

std::string NativeName(const char* name) {
  std::string s = name;
  for (char& c : s)
    if (c == '\\')
      c = '/';
  return s;
}

int PrintStatus(const CStatus& status) {
  int skipped = 0;
  for (const STATUSENTRY* e = status.Head(); e; e = status.Next(e)) {
    fputs(e->text, stderr);
    // Matches the wording of the library's message, so Convert's count of skipped sections depends
    // on that text.
    skipped += strstr(e->text, "Skipping section") != nullptr;
  }
  return skipped;
}

// Device and inode are compared, so links and other spellings of one path match. An output that
// does not exist yet fails stat and gives false.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void ListSections(const std::string& path) {
  uint32_t size  = 0;
  CStatus  status;
  void*    image = MDLFileLoadBinary(path.c_str(), &size, &status);
  PrintStatus(status);
  if (!image)
    return;
  const uint8_t* p = static_cast<const uint8_t*>(image);
  // A section is a four-byte tag, a four-byte length and the data: length 4 at position 0 puts the
  // next tag at 12. The 64-bit position cannot wrap on a huge length, which just ends the loop.
  for (uint64_t pos = 0; pos + 8 <= size;) {
    uint32_t length = 0;
    memcpy(&length, p + pos + 4, 4);
    printf("%.4s %8llu %10u\n", (const char*)p + pos, (unsigned long long)pos + 4, length);
    pos += 8 + (uint64_t)length;
  }
  MDLFileFreeBinary(image);
}

// The model runtime's own checks of a load: by default, with hit-test shapes (create flag 0x20
// makes them animated objects) and without lights (0x200), so that a model that passes loads.
bool CheckAsLoaded(const MDLDATA& data, const std::string& path) {
  CStatus  status;
  uint32_t size  = 0;
  void*    image = MDLFileGetFormat(path.c_str()) == MDLFILE_FORMAT_BINARY
                       ? MDLFileLoadBinary(path.c_str(), &size, &status) : nullptr;
  // Each further pass runs only for a model that has the records its flag concerns, and the first
  // failure ends the chain.
  bool ok = ModelCheckMdl(&data, 0, &status, image, size) &&
            (!data.hitTestShapes.Count() || ModelCheckMdl(&data, 0x20, &status, image, size)) &&
            (!data.lights.Count() || ModelCheckMdl(&data, 0x200, &status, image, size));
  if (image)
    MDLFileFreeBinary(image);
  PrintStatus(status);
  AnimDestroy();
  if (!ok)
    fprintf(stderr, "mdlconv: %s: the model runtime would refuse it\n", path.c_str());
  return ok;
}

// The binary form numbers nodes in the order of its sections, so ids in any other order are
// renumbered before it is written.
void NumberForBinary(MDLDATA* data, const std::string& out) {
  if (MDLFileGetFormat(out.c_str()) != MDLFILE_FORMAT_BINARY || data->model.animationFile[0] ||
      MDLFileObjectIdsInWriteOrder(data, nullptr, nullptr))
    return;
  if (MDLFileRenumberObjects(data))
    fprintf(stderr, "mdlconv: object ids renumbered in the order of the binary sections\n");
}

int Convert(const OPTIONS& o) {
  std::string in = Absolute(o.in);
  MDLDATA     data;
  CStatus     status;
  int         ok      = MDLFileRead(in.c_str(), &data, &status);
  int         skipped = PrintStatus(status);
  if (!ok)
    return 1;
  std::string read = NativeName(data.header.sourceFilename);
  if (read != in)
    fprintf(stderr, "mdlconv: read %s in place of %s\n", read.c_str(), in.c_str());
  if (o.sections && MDLFileGetFormat(read.c_str()) == MDLFILE_FORMAT_BINARY)
    ListSections(read);
  if (o.strict && status.GetMaxSeverity() >= 3) {
    fprintf(stderr, "mdlconv: %s: errors reported (-strict)\n", read.c_str());
    return 1;
  }
  if (o.check)
    return CheckAsLoaded(data, read) ? 0 : 1;
  if (!o.out)
    return 0;
  std::string out = Absolute(o.out);
  // Tested before the write, which would otherwise replace the input itself.
  if (SameFile(out, read)) {
    fprintf(stderr, "mdlconv: refusing to write over the input %s\n", read.c_str());
    return 1;
  }
  NumberForBinary(&data, out);
  CStatus written;
  ok = MDLFileWrite(out.c_str(), &data, &written);
  PrintStatus(written);
  if (ok && skipped)
    fprintf(stderr, "mdlconv: %d skipped section(s) are not in %s\n", skipped, out.c_str());
  return ok ? 0 : 1;
}

}  // namespace

int MDLConvMain(int argc, char** argv) {
  OPTIONS o;
  if (!ParseOptions(argc, argv, &o))
    return Usage();
  MDLFileInitialize();
  MDLFileSetOpenFlags(YFILE_OPEN_ANYPATH | YFILE_SEARCH_NAME);
  return Convert(o);
}
