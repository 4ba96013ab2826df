// Vendor, quest-giver and trainer messages.
#include "Object/ObjectClient/Player_CInt.h"

namespace {

constexpr PLAYERHANDLER s_rows[] = {
  {0, nullptr},
};

}  // namespace

PLAYERHANDLERS PlayerNpcHandlers() { return {s_rows, 0}; }
