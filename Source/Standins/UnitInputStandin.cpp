// Owner: Source/Object/ObjectClient/UnitInput_C.cpp
// The player's movement input on the unit and the unit's per-frame update.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

void CGUnit_C::MoveStart(uint32_t, int forward)  { StandinsRecord("CGUnit_C::MoveStart(%d)", forward); }
void CGUnit_C::MoveStop(uint32_t)                { StandinsRecord("CGUnit_C::MoveStop"); }
void CGUnit_C::StrafeStart(uint32_t, int left)   { StandinsRecord("CGUnit_C::StrafeStart(%d)", left); }
void CGUnit_C::StrafeStop(uint32_t)              { StandinsRecord("CGUnit_C::StrafeStop"); }
void CGUnit_C::TurnStart(uint32_t, int left)     { StandinsRecord("CGUnit_C::TurnStart(%d)", left); }
void CGUnit_C::TurnStop(uint32_t)                { StandinsRecord("CGUnit_C::TurnStop"); }
void CGUnit_C::PitchStart(uint32_t, int up)      { StandinsRecord("CGUnit_C::PitchStart(%d)", up); }
void CGUnit_C::PitchStop(uint32_t)               { StandinsRecord("CGUnit_C::PitchStop"); }
void CGUnit_C::SetFacing(uint32_t, float facing) { StandinsRecord("CGUnit_C::SetFacing(%g)", facing); }
void CGUnit_C::SetFacingLocal(float facing)      { StandinsRecord("CGUnit_C::SetFacingLocal(%g)", facing); }
void CGUnit_C::SetPitch(uint32_t, float pitch)   { StandinsRecord("CGUnit_C::SetPitch(%g)", pitch); }
void CGUnit_C::SetAllSpeeds(uint32_t, float speed) { StandinsRecord("CGUnit_C::SetAllSpeeds(%g)", speed); }
void CGUnit_C::FrameUpdate(uint32_t)             { StandinsRecord("CGUnit_C::FrameUpdate"); }
void CGUnit_C::EnableNameplates(bool enable)     { StandinsRecord("CGUnit_C::EnableNameplates(%d)", (int)enable); }
uint32_t CGUnit_C::GetQuestGiverStatus() {
  StandinsRecord("CGUnit_C::GetQuestGiverStatus");
  return 0;
}
