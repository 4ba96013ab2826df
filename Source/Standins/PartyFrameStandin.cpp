// Owner: Source/Ui/PartyFrame.cpp
#include "Ui/PartyFrame.h"
#include "Ui/CGGameUI.h"
#include "Standins/PartyFrameStandinControl.h"
#include "Standins/Standins.h"

#include <cinttypes>
#include <vector>

namespace {
std::vector<uint64_t>& Members() {
  static std::vector<uint64_t> s_members;
  return s_members;
}
}  // namespace

void PartyFrameOnActivePlayerChanged(uint64_t guid) {
  StandinsRecord("PartyFrameOnActivePlayerChanged(0x%016" PRIX64 ")", guid);
}

void PartyFrameStandinSetMembers(const uint64_t* guids, uint32_t count) { Members().assign(guids, guids + count); }

int CGGameUI::IsPlayerOrPartyMember(uint64_t guid) {
  for (uint64_t member : Members())
    if (member == guid)
      return 1;
  return 0;
}
