// Owner: Source/Object/ObjectClient/UnitMovement_C.cpp
// Movement sync of the units: the mover's news, the active mover's messages and the timed speeds.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

// Records speed changes, the mover's events and the active mover's messages as text, and leaves
// the unit's movement untouched. The first argument of the speed setters is unnamed and left out,
// so two calls that differ only there give the same text. Run speed 7 with message 5 becomes
// "CGUnit_C::SetRunSpeed(5, 7)".
void CGUnit_C::SetRunSpeed(uint32_t, uint32_t msgId, float speed) { StandinsRecord("CGUnit_C::SetRunSpeed(%u, %g)", msgId, speed); }
void CGUnit_C::SetWalkSpeed(uint32_t, float speed) { StandinsRecord("CGUnit_C::SetWalkSpeed(%g)", speed); }
void CGUnit_C::SetSwimSpeed(uint32_t, uint32_t msgId, float speed) { StandinsRecord("CGUnit_C::SetSwimSpeed(%u, %g)", msgId, speed); }
void CGUnit_C::SetTurnRate(uint32_t, float rate) { StandinsRecord("CGUnit_C::SetTurnRate(%g)", rate); }

void CGUnit_C::OnMoverEvent(uint32_t opcode, uint64_t guid) {
  // PRIX64 picks the right length for uint64_t on each platform, and 016 pads the guid: 0x2A is
  // written as 0x000000000000002A.
  StandinsRecord("CGUnit_C::OnMoverEvent(%u, 0x%016" PRIX64 ")", opcode, guid);
}
void CGUnit_C::OnMoverFallStart(uint32_t time, uint64_t guid) {
  StandinsRecord("CGUnit_C::OnMoverFallStart(%u, 0x%016" PRIX64 ")", time, guid);
}
void CGUnit_C::OnMoverHalted(uint64_t guid) { StandinsRecord("CGUnit_C::OnMoverHalted(0x%016" PRIX64 ")", guid); }
void CGUnit_C::OnMoverMoving(uint64_t guid) { StandinsRecord("CGUnit_C::OnMoverMoving(0x%016" PRIX64 ")", guid); }
void CGUnit_C::OnMoverLanded(uint32_t time, uint64_t guid) {
  StandinsRecord("CGUnit_C::OnMoverLanded(%u, 0x%016" PRIX64 ")", time, guid);
}
void CGUnit_C::OnMoverUpdate(uint32_t time, uint64_t guid) {
  StandinsRecord("CGUnit_C::OnMoverUpdate(%u, 0x%016" PRIX64 ")", time, guid);
}
void CGUnit_C::OnMoverSplineStarted(uint64_t guid) {
  StandinsRecord("CGUnit_C::OnMoverSplineStarted(0x%016" PRIX64 ")", guid);
}
// The message id is recorded in decimal and nothing is sent from here.
void CGUnit_C::SendActiveMoverMessage(uint32_t msgId, uint64_t guid) {
  StandinsRecord("CGUnit_C::SendActiveMoverMessage(%u, 0x%016" PRIX64 ")", msgId, guid);
}
