// Owner: Source/Glue
#include "Standins/GlueMgrStandin.h"

#include <atomic>

namespace {
std::atomic<uint32_t> s_disconnects;
}

int CGlueMgr::HandleDisconnect(NetClient*) {
  ++s_disconnects;
  return 1;
}

uint32_t GlueMgrStandinDisconnects() { return s_disconnects.load(); }
