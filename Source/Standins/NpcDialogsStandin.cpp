// Owner: Source/Ui/CGTaxiMapFrame.cpp
// NPC dialogs, maps and small windows.
#include "Ui/CGGuildRegistrarFrame.h"
#include "Ui/CGPetitionInfo.h"
#include "Ui/CGTabardFrame.h"
#include "Ui/CGTaxiMapFrame.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGTaxiMapFrame::Open(uint64_t master, uint32_t node, uint64_t mask1, uint64_t mask2, const float rect[4]) {
  StandinsRecord("CGTaxiMapFrame::Open(0x%016" PRIX64 ", %u, 0x%016" PRIX64 ", 0x%016" PRIX64 ", %g, %g, %g, %g)", master,
                 node, mask1, mask2, rect[0], rect[1], rect[2], rect[3]);
}
void CGTaxiMapFrame::Close() { StandinsRecord("CGTaxiMapFrame::Close"); }
void CGPetitionInfo::SetPetition(uint32_t id, uint64_t guid) {
  StandinsRecord("CGPetitionInfo::SetPetition(%u, 0x%016" PRIX64 ")", id, guid);
}
void CGPetitionInfo::SetSigners(uint32_t count, const uint64_t* signers, const uint32_t* values) {
  StandinsRecord("CGPetitionInfo::SetSigners(%u, 0x%016" PRIX64 ", %u)", count, count ? signers[0] : 0,
                 count ? values[0] : 0);
}
void CGGuildRegistrarFrame::Open(uint64_t registrar, const uint32_t offer[GUILD_REGISTRAR_OFFER_VALUES]) {
  StandinsRecord("CGGuildRegistrarFrame::Open(0x%016" PRIX64 ", %u, %u, %u, %u, %u)", registrar, offer[0], offer[1],
                 offer[2], offer[3], offer[4]);
}
void CGTabardFrame::Open(uint64_t npc) { StandinsRecord("CGTabardFrame::Open(0x%016" PRIX64 ")", npc); }
