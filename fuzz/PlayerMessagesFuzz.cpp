// The player's server messages: the handlers of every player message file, read from the files'
// own tables, so rows added to any of them are fed too.
#include "FuzzPlayers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return fuzzplayers::Initialize(fuzzplayers::PlayerSetup(PlayerAllHandlers()));
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzplayers::Run(data, size); }
