// Writes to the settings store in a user folder given as the first argument.
//   reg_writer <dir> flip <flags>        rewrites "Qor\Test" "Big" with 256 KB of 'a', then of
//                                        'b', and so on, until killed
//   reg_writer <dir> values <id> <count> writes <count> values "p<id>_<n>" = n, then exits 0
#include "YLib.h"
#include "YReg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  YLibInitialize();
  if (argc < 4)
    return 2;
  YRegSetStoreRoot(argv[1], argv[1]);
  if (!strcmp(argv[2], "flip")) {
    uint32_t flags = uint32_t(strtoul(argv[3], nullptr, 0));
    std::string big(256 * 1024, 'a');
    for (unsigned n = 0;; ++n) {
      memset(big.data(), (n & 1) ? 'b' : 'a', big.size());
      if (!YRegSaveString("Qor\\Test", "Big", flags, big.c_str()))
        return 3;
      if (n == 0)
        printf("ready\n"), fflush(stdout);
    }
  }
  if (!strcmp(argv[2], "values") && argc >= 5) {
    int count = atoi(argv[4]);
    for (int n = 0; n < count; ++n) {
      std::string name = std::string("p") + argv[3] + "_" + std::to_string(n);
      if (!YRegSaveValue("Qor\\Test", name.c_str(), 0, uint32_t(n)))
        return 3;
    }
    return 0;
  }
  return 2;
}
