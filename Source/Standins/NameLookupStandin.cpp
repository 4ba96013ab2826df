// Owner: Source/Ui/CGGameUI_Target.cpp
// The lookup of a unit in view by its name: not built yet.
#include "Ui/CGGameUI.h"
#include "Standins/Standins.h"

uint64_t GameUIFindUnitByName(const char* name, uint32_t typeMask) {
  StandinsRecord("GameUIFindUnitByName(\"%s\", 0x%X)", name ? name : "(null)", typeMask);
  return 0;
}
