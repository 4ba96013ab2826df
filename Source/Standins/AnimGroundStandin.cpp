// Owner: engine/Source/Anim/AnimGround.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

// Records the half length and does nothing with the callback.
void AnimSetGroundCallback(MODELGROUNDCALLBACK, float halfLength) {
  StandinsRecord("AnimSetGroundCallback(%g)", halfLength);
}
