// Settings store hive files: any bytes either parse or are refused, and what parses writes
// back to bytes that parse again.
#include "Yrask/Source/Linux/YRegStore.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CRegHive hive;
  if (!hive.Parse(data, size))
    return 0;
  std::vector<uint8_t> bytes = hive.Serialize();
  CRegHive again;
  if (!again.Parse(bytes.data(), bytes.size()))
    abort();
  return 0;
}
