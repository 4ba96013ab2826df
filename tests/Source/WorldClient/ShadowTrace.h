// The shadow module's calls into a test's journal while the scope lives.
#pragma once

#include "WorldClient/Shadow.h"

#include <string>
#include <vector>

struct ShadowTraceScope {
  explicit ShadowTraceScope(std::vector<std::string>& journal) {
    Journal() = &journal;
    ShadowSetTrace([](const char* line) { Journal()->push_back(line); });
  }
  ~ShadowTraceScope() {
    ShadowSetTrace(nullptr);
    Journal() = nullptr;
  }
  static std::vector<std::string>*& Journal() {
    static std::vector<std::string>* journal;
    return journal;
  }
};
