// The petition window's state: not built yet. The declarations are the owner's;
// Standins/NpcDialogsStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGPetitionInfo {
// Closes a shown petition, then shows this one (id 0 and GUID 0: none) once its record is in.
void SetPetition(uint32_t petitionId, uint64_t petitionGUID);
// The petition's signers and the value sent with each.
void SetSigners (uint32_t count, const uint64_t* signers, const uint32_t* values);
}  // namespace CGPetitionInfo
