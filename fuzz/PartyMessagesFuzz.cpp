// The party and guild messages: every handler of the party file's table, on the player's fuzz setup.
#include "FuzzPlayers.h"

#include "Object/ObjectClient/Player_CInt.h"

namespace {
std::vector<PLAYERHANDLER> PartyRows() {
  PLAYERHANDLERS table = PlayerPartyHandlers();
  return std::vector<PLAYERHANDLER>(table.rows, table.rows + table.count);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return fuzzplayers::Initialize(fuzzplayers::PlayerSetup(PartyRows()));
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzplayers::Run(data, size); }
