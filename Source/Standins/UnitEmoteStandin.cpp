// Owner: Source/Object/ObjectClient/Unit_CEmote.cpp
// Emotes and talk animations.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

void CGUnit_C::PlayEmoteById(uint32_t emote) { StandinsRecord("CGUnit_C::PlayEmoteById(%u)", emote); }
