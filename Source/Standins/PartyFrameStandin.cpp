// Owner: Source/Ui/PartyFrame.cpp
#include "Ui/PartyFrame.h"
#include "Ui/CGGameUI.h"
#include "Standins/PartyFrameStandinControl.h"
#include "Standins/Standins.h"

#include <cinttypes>

// Answers party questions from two parallel arrays of four slots that tests fill, where slot i's
// GUID belongs to slot i's member record. Changes to the party, such as AddMember, are only
// recorded and do not alter the slots.
void PartyFrameOnActivePlayerChanged(uint64_t guid) {
  StandinsRecord("PartyFrameOnActivePlayerChanged(0x%016" PRIX64 ")", guid);
}

// The party the tests give: no party otherwise.
uint64_t          g_partyFrameStandinGUID[4];
CGPartyMemberInfo g_partyFrameStandinInfo[4];

CGPartyMemberInfo* CGPartyFrame::GetPartyMemberInfo(uint64_t guid) {
  StandinsRecord("CGPartyFrame::GetPartyMemberInfo");
  // GUID 0 marks an empty slot, so a search for 0 must fail instead of matching one. If a GUID is
  // in two slots, the lower one wins.
  for (uint32_t i = 0; i < 4; ++i)
    if (guid && g_partyFrameStandinGUID[i] == guid)
      return &g_partyFrameStandinInfo[i];
  return nullptr;
}

// The local player is the caller's to test; the stand-in knows the party slots.
int CGGameUI::IsPlayerOrPartyMember(uint64_t guid) {
  StandinsRecord("CGGameUI::IsPlayerOrPartyMember");
  for (uint32_t i = 0; i < 4; ++i)
    if (guid && g_partyFrameStandinGUID[i] == guid)
      return 1;
  return 0;
}

void CGGameUI::SetPartyMemberEnabled(int enabled, uint64_t guid) {
  StandinsRecord("CGGameUI::SetPartyMemberEnabled(%d, 0x%016" PRIX64 ")", enabled, guid);
}
// The slot is signed, so -1 and 4 both give 0, the same answer as an empty slot.
uint64_t CGGameUI::GetPartyMemberGUID(int32_t slot) { return slot >= 0 && slot < 4 ? g_partyFrameStandinGUID[slot] : 0; }
void CGPartyFrame::AddMember(uint64_t guid, uint32_t online) {
  StandinsRecord("CGPartyFrame::AddMember(0x%016" PRIX64 ", %u)", guid, online);
}
