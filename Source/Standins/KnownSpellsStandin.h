// The known-spell stand-in's list, for tests, with the interface it stands in for
// (Object/ObjectClient/CGPlayer_C.h).
#pragma once

#include "Object/ObjectClient/CGPlayer_C.h"

#include <cstdint>
#include <vector>

void KnownSpellsStandinSet  (const std::vector<int32_t>& spells);
void KnownSpellsStandinReset();
