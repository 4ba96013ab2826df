// Owner: Source/Object/ObjectClient/PlayerActions_C.cpp
// The player's item actions: dropping the cursor's item.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Standins/Standins.h"

int CGPlayer_C::DropCursorItem(const NQuillan::C3Vector&) {
  StandinsRecord("CGPlayer_C::DropCursorItem");
  return 0;
}
