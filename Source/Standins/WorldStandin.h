// The world and its video variables: not built yet. The declarations are the owner's; WorldStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CWorld {
void Initialize();
void Shutdown();
}  // namespace CWorld

// The world's video and detail variables, registered by the device start-up.
void WorldVideoRegisterVariables();
