// Owner: Source/Ui/PartyFrame.cpp
#include "Ui/PartyFrame.h"
#include "Standins/Standins.h"

#include <cinttypes>

void PartyFrameOnActivePlayerChanged(uint64_t guid) {
  StandinsRecord("PartyFrameOnActivePlayerChanged(0x%016" PRIX64 ")", guid);
}
