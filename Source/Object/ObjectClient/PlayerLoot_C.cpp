// Loot and money messages.
#include "Object/ObjectClient/Player_CInt.h"

namespace {

constexpr PLAYERHANDLER s_rows[] = {
  {0, nullptr},
};

}  // namespace

PLAYERHANDLERS PlayerLootHandlers() { return {s_rows, 0}; }
