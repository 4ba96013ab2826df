// Owner: Source/Object/ObjectClient/UnitName_C.cpp
// Unit names and name plates.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

// The display name: m_name, which the name cache will fill.
const char* CGUnit_C::GetName() {
  StandinsRecord("CGUnit_C::GetName");
  return m_name;
}
int CGUnit_C::IsNameShown() {
  StandinsRecord("CGUnit_C::IsNameShown");
  return 0;
}
const char* CGUnit_C::BuildNameText() {
  StandinsRecord("CGUnit_C::BuildNameText");
  return m_name;
}
