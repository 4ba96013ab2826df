// Bags of items: not built yet. The declaration is the owner's; CGBagStandin.cpp finds items
// among those tests put in it.
#pragma once

#include <cstdint>

class CGItem_C;

class CGBag {
public:
  // The first item whose OBJECT_FIELD_ENTRY is entryId, with the GUID of its bag and its slot;
  // null, 0 and 0 when none.
  CGItem_C*             FindItemByEntry(uint32_t entryId, uint64_t* bagGUID = nullptr, uint32_t* slot = nullptr,
                                        uint32_t rangeFlags = 0xFFFFFFFF);
};

// ---- the stand-in's contents, for tests: GUIDs of mirrored items --------------------------------
void CGBagStandinAddItem(uint64_t itemGUID);
void CGBagStandinReset  ();
