// The three faction messages into the reputation module. The first byte picks the message
// (initial factions, a faction met, a standing change), the rest is the body. A refused message
// must leave every standing, flag and the met list as they were; nothing may read past the body
// or list more factions than there are slots.
#include "Base/CDataStore.h"
#include "FuzzLibrary.h"
#include "Ui/CGReputationInfo.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct SNAPSHOT {
  int64_t  standings[MAX_REPUTATION_FACTIONS];
  uint8_t  flags[MAX_REPUTATION_FACTIONS];
  uint32_t visible;
};

SNAPSHOT Take() {
  SNAPSHOT s;
  for (uint32_t i = 0; i < MAX_REPUTATION_FACTIONS; ++i) {
    s.standings[i] = CGReputationInfo::GetStanding(i);
    s.flags[i]     = CGReputationInfo::GetFlags(i);
  }
  s.visible = CGReputationInfo::GetNumVisible();
  return s;
}

bool Same(const SNAPSHOT& a, const SNAPSHOT& b) {
  for (uint32_t i = 0; i < MAX_REPUTATION_FACTIONS; ++i)
    if (a.standings[i] != b.standings[i] || a.flags[i] != b.flags[i])
      return false;
  return a.visible == b.visible;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  // A copy of exactly the body: a read past it is the address sanitizer's to see.
  std::vector<uint8_t> body(data + 1, data + size);
  static const uint8_t s_none = 0;
  CDataStore           msg;
  msg.SetBorrowed(body.empty() ? &s_none : body.data(), (uint32_t)body.size());
  SNAPSHOT before = Take();
  bool     taken  = false;
  switch (data[0] % 3) {
    case 0:  taken = CGReputationInfo::OnInitialFactions(&msg); break;
    case 1:  taken = CGReputationInfo::OnFactionVisible(&msg); break;
    default: taken = CGReputationInfo::OnStandingChanged(&msg); break;
  }
  if (!taken && !Same(before, Take()))
    abort();
  if (CGReputationInfo::GetNumVisible() > MAX_REPUTATION_FACTIONS)
    abort();
  return 0;
}
