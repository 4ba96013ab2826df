// Owner: Source/Object/ObjectClient/CGPlayer_C.cpp
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Standins/Standins.h"

// Records the vocal's category; no sound is played.
void CGPlayer_C::PlayVocal(uint32_t category) { StandinsRecord("CGPlayer_C::PlayVocal(%u)", category); }
