// Prints a minidump written by the crash writer: qor-minidump <file.dmp>
#include "QorMiniDump.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <file.dmp>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QorMiniDump dump;
  std::string error;
  // The iterators read the stream buffer directly and leave the stream's state alone, so this
  // catches a file that did not open. An empty file passes and is refused below as shorter than
  // its header.
  if (!in.good() && !in.eof()) {
    fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  if (!QorReadMiniDump(bytes.data(), bytes.size(), &dump, &error)) {
    fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  printf("signal %u, code 0x%08X, fault address 0x%016" PRIX64 ", thread 0x%08X\n", dump.header.signal,
         dump.header.code, dump.header.faultAddress, dump.header.threadId);
  // A dump without a register stream is still valid and just lacks this line.
  if (dump.hasRegisters) {
    const YCRASHDUMPREGS& r = dump.registers;
    printf("RIP=%016" PRIX64 "  RSP=%016" PRIX64 "  RBP=%016" PRIX64 "  FLG=%016" PRIX64 "\n", r.rip, r.rsp,
           r.rbp, r.eflags);
  }
  printf("stack: %zu bytes at 0x%016" PRIX64 "\n", dump.stack.size(), dump.stackStart);
  // The map is ordered by index, so texts print in ascending index whatever their order in the
  // file.
  for (const auto& [index, text] : dump.texts)
    printf("text %u: %s\n", index, text.c_str());
  return 0;
}
