// CGPetitionInfo: the petition shown to the player (message 433, read by the player code) and its
// signers. It waits until the petition's record and every signer's name are known, then raises
// PETITION_SHOW; the script functions read, sign, offer and close it.
#pragma once

#include <cstdint>

constexpr uint32_t CMSG_PETITION_SIGN  = 434;
constexpr uint32_t CMSG_OFFER_PETITION = 436;

struct CGPetition;

namespace CGPetitionInfo {
void        OnEnterWorld             ();
void        OnLeaveWorld             ();
void        RegisterScriptFunctions  ();
void        UnregisterScriptFunctions();
// Closes a shown petition, then shows this one (id 0 and GUID 0: none) once its record is in.
void        SetPetition              (uint32_t petitionId, uint64_t petitionGUID);
// The petition's signers and the value sent with each.
void        SetSigners               (uint32_t count, const uint64_t* signers, const uint32_t* values);

uint64_t    GetPetitionGUID          ();
uint32_t    GetNumSigners            ();
// Signer names still awaited from the name cache.
uint32_t    GetNamesAwaited          ();
const CGPetition* GetRecord          ();
bool        CanSign                  ();
}  // namespace CGPetitionInfo
