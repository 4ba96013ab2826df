// The party stand-in's members, for tests (Ui/PartyFrame.h and Ui/CGGameUI.h declare the owners'
// interfaces): slot i's GUID (0: empty) and its member record.
#pragma once

#include "Ui/CGGameUI.h"
#include "Ui/PartyFrame.h"

#include <cstdint>

extern uint64_t          g_partyFrameStandinGUID[4];
extern CGPartyMemberInfo g_partyFrameStandinInfo[4];
