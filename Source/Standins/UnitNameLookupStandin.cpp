// Owner: Source/Ui/CGGameUI_Target.cpp
#include "Ui/CGGameUI.h"
#include "Standins/Standins.h"

// The lookup by name is not built: no unit is found.
uint64_t GameUIFindUnitByName(const char* name, uint32_t typeMask) {
  StandinsRecord("GameUIFindUnitByName(\"%s\", 0x%x)", name ? name : "", typeMask);
  return 0;
}
