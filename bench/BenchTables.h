// The tables of the benchmarks' fixtures, written where the client reads them.
#pragma once

#include "DbcWrite.h"

#include <cstdlib>
#include <string>

// Writes the table as dir + table; aborts when it cannot be written.
inline void BenchWriteTable(const char* table, const std::string& dir, const DbcWriter& writer) {
  std::string error;
  if (!writer.Write(dir + table, &error))
    abort();
}
