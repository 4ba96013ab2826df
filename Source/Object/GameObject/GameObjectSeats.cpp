#include "Object/GameObject/GameObjectSeats.h"

#include "Services/SysMessage.h"
#include "YErr.h"

bool GameObjectGetSeatPositions(const NQuillan::C34Matrix& m, uint32_t count, NQuillan::C3Vector* out) {
  if (!out) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "slots", 0, 1);
    return false;
  }
  // The count comes from the object's record, that is from the server.
  if (!count || count > MAX_CHAIR_SLOTS) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "GAMEOBJECT|%s|%u seats",
                     count ? "slots <= MAX_CHAIR_SLOTS" : "slots", count);
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    NQuillan::C3Vector seat(0.0f, (float)i - ((float)count - 1.0f) / 2.0f, 0.0f);   // not integer halves
    out[i] = seat * m;
  }
  return true;
}
