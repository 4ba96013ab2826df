#include "Object/GameObject/GameObjectSeats.h"

#include "YErr.h"

void GameObjectGetSeatPositions(const NQuillan::C34Matrix& m, uint32_t count, NQuillan::C3Vector* out) {
  if (!out || !count) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "slots", 0, 1);
    return;
  }
  if (count > MAX_CHAIR_SLOTS) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "slots <= MAX_CHAIR_SLOTS", 0, 1);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    float y = (float)i - ((float)count - 1.0f) / 2.0f;
    out[i]  = NQuillan::C3Vector(y * m.b0 + m.d0, y * m.b1 + m.d1, y * m.b2 + m.d2);
  }
}
