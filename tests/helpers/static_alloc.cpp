// Allocates from a static constructor, before main runs, then exits with the code given as its
// first argument. Prints "ok" when the early block is intact and the allocator's totals count it
// (its free takes exactly its bytes off them).
#include "YLib.h"
#include "YMem.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

struct EarlyUser {
  char* m_block;
  EarlyUser() : m_block(static_cast<char*>(YMEMALLOC(64))) { memset(m_block, 'x', 64); }
};

EarlyUser s_early;

}  // namespace

int main(int argc, char** argv) {
  YLibInitialize();
  bool intact = s_early.m_block && YMemGetSize(s_early.m_block, __FILE__, __LINE__) == 64 &&
                s_early.m_block[0] == 'x' && s_early.m_block[63] == 'x';
  size_t before = YMemGetBytesInUse(nullptr, nullptr, nullptr);
  YMEMFREE(s_early.m_block);
  size_t after = YMemGetBytesInUse(nullptr, nullptr, nullptr);
  bool   counted = before >= 64 && before - after == 64;
  printf("%s\n", intact && counted ? "ok" : "broken");
  YLibDestroy();
  return argc > 1 ? atoi(argv[1]) : 0;
}
