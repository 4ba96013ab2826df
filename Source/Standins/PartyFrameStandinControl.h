// The party stand-in's members, for tests, with the interface it stands in for (Ui/PartyFrame.h,
// Ui/CGGameUI.h).
#pragma once

#include "Ui/CGGameUI.h"
#include "Ui/PartyFrame.h"

#include <cstdint>

// The GUIDs that CGGameUI::IsPlayerOrPartyMember answers (none by default).
void PartyFrameStandinSetMembers(const uint64_t* guids, uint32_t count);
