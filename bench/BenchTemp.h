// Temporary folders of the benchmark fixtures: made under /tmp and removed with everything in
// them when the process that made them exits normally.
#pragma once

#include <string>

// A new empty folder "/tmp/<prefix>.XXXXXX"; aborts when none can be made.
std::string BenchTempDir(const char* prefix);
