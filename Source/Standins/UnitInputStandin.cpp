// Owner: Source/Object/ObjectClient/UnitInput_C.cpp
// The quest giver status the world frame reads for its cursor.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

uint32_t CGUnit_C::GetQuestGiverStatus() {
  StandinsRecord("CGUnit_C::GetQuestGiverStatus");
  return 0;
}
