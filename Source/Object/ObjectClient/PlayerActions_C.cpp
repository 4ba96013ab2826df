// The player's actions and their answers.
#include "Object/ObjectClient/Player_CInt.h"

namespace {

constexpr PLAYERHANDLER s_rows[] = {
  {0, nullptr},
};

}  // namespace

PLAYERHANDLERS PlayerActionHandlers() { return {s_rows, 0}; }
