// Owner: Source/Object/ObjectClient
#include "Standins/UnitsStandin.h"
#include "Standins/Standins.h"

// Records the name and map queries, then answers from the object's own fields.
const char* CGUnit_C::GetName() {
  StandinsRecord("CGUnit_C::GetName");
  return m_name;
}

uint32_t CGPlayer_C::GetMapID() {
  StandinsRecord("CGPlayer_C::GetMapID");
  return m_mapId;
}
