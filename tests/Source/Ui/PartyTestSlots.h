// The party as tests set it: emptied without events, or a GUID put into member slot 0..3 through
// the party's own calls (the slots below it filled and emptied again) while the scripts hear no
// events, so a loaded interface does not react to the set-up.
#pragma once

#include "Ui/CGScriptEvents.h"
#include "Ui/PartyFrame.h"

#include <cstdint>
#include <initializer_list>

inline void PartyTestClear() { CGPartyFrame::Initialize(); }

inline CGPartyMemberInfo* PartyTestPlace(uint32_t slot, uint64_t guid) {
  constexpr uint64_t FILLER = 0x7F7F7F7F00000000ull;
  bool               active = CGScriptEvents::IsActive();
  CGScriptEvents::SetActive(false);
  for (uint32_t i = 0; i < slot; ++i)
    if (!CGPartyFrame::GetMemberGUID((int32_t)i))
      CGPartyFrame::AddMember(FILLER + i, 1);
  if (CGPartyFrame::GetMemberGUID((int32_t)slot))
    CGPartyFrame::RemoveMember(CGPartyFrame::GetMemberGUID((int32_t)slot));
  CGPartyFrame::AddMember(guid, 1);
  for (uint32_t i = 0; i < slot; ++i)
    CGPartyFrame::RemoveMember(FILLER + i);
  CGScriptEvents::SetActive(active);
  return CGPartyFrame::GetPartyMemberInfo(guid);
}

// Slots 0.. filled in order, the others empty.
inline void PartyTestSlots(std::initializer_list<uint64_t> guids) {
  PartyTestClear();
  bool active = CGScriptEvents::IsActive();
  CGScriptEvents::SetActive(false);
  for (uint64_t guid : guids)
    CGPartyFrame::AddMember(guid, 1);
  CGScriptEvents::SetActive(active);
}
