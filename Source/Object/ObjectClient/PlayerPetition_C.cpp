// Petitions and guild charters.
#include "Object/ObjectClient/Player_CInt.h"

namespace {

constexpr PLAYERHANDLER s_rows[] = {
  {0, nullptr},
};

}  // namespace

PLAYERHANDLERS PlayerPetitionHandlers() { return {s_rows, 0}; }
