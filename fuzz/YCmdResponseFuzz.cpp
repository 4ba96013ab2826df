// Command lines with "@" response files: the input is the response file "r.rsp", read from a
// command line that names it. Its text may name itself or other files; any text either parses
// into the registered options or fails with a message, nested files stop at the depth limit,
// and nothing is read outside the file.
#include "FuzzLibrary.h"
#include "YCmd.h"
#include "YMem.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

enum { kSwitch = 1, kNumber, kSigned, kString, kFirst, kSecond };

int  AcceptExtra(const YCMDINFO*, const char* token) { return token && token[0] == '+'; }
void QuietError(const char*, const YCMDERROR*) {}

void Register() {
  static uint32_t s_flags  = 0;
  static char     s_text[32];
  YCmdRegisterArgument(YCMD_SWITCH, kSwitch, "fast", &s_flags, sizeof s_flags, 2, ~2u, nullptr);
  YCmdRegisterArgument(YCMD_NUMBER, kNumber, "count", nullptr, 0, 1, ~0u, nullptr);
  YCmdRegisterArgument(YCMD_NUMBER | YCMD_SIGNED, kSigned, "offset", nullptr, 0, 1, ~0u, nullptr);
  YCmdRegisterArgument(YCMD_STRING, kString, "name", s_text, sizeof s_text, 1, ~0u, nullptr);
  YCmdRegisterArgument(YCMD_STRING | YCMD_REQUIRED, kFirst, "first", nullptr, 0, 1, ~0u, nullptr);
  YCmdRegisterArgument(YCMD_STRING | YCMD_OPTIONAL, kSecond, "second", nullptr, 0, 1, ~0u, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = (FuzzStartLibrary(), true);
  (void)s_started;
  if (size > YCMD_MAXRESPONSEBYTES + 16 || !FuzzWriteInput("r.rsp", data, size))
    return 0;
  Register();
  // A file the input names is found beside it; the fuzzer's own folders are relative to where it
  // was started.
  int here = open(".", O_RDONLY | O_DIRECTORY);
  if (here < 0 || chdir(FuzzDataDir()) != 0)
    abort();
  int parsed = YCmdProcess("qorvandel @r.rsp", 1, AcceptExtra, QuietError);
  if (fchdir(here) != 0)
    abort();
  close(here);
  if (parsed) {
    char text[64];
    YCmdGetString(kString, text, sizeof text);
    char* copy = nullptr;
    if (YCmdGetStringCopy(kFirst, &copy) && copy)
      YMemFree(copy, __FILE__, __LINE__, 0);
    (void)YCmdGetNum(kNumber);
    (void)YCmdGetBool(kSwitch);
  }
  YCmdDestroy();
  return 0;
}
