// Parses its own command line with YCmdProcessCommandLine and prints the values found:
// -name (string), -n (number), -v (switch) and one optional positional string.
#include "YCmd.h"
#include "YLib.h"

#include <cstdio>

int main() {
  YLibInitialize();
  YCmdRegisterArgument(YCMD_STRING, 1, "name", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  YCmdRegisterArgument(YCMD_NUMBER, 2, "n", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  YCmdRegisterArgument(YCMD_SWITCH, 3, "v", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  YCmdRegisterArgument(YCMD_STRING | YCMD_OPTIONAL, 4, "", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  int  ok = YCmdProcessCommandLine(nullptr, nullptr);
  char name[256] = "", pos[256] = "";
  YCmdGetString(1, name, sizeof(name));
  YCmdGetString(4, pos, sizeof(pos));
  printf("ok=%d name=[%s] n=%u v=%d pos=[%s]\n", ok, name, YCmdGetNum(2), YCmdGetBool(3), pos);
  YLibDestroy();
  return 0;
}
