// Game sound: not built yet. The declarations are the owner's; SoundInterfaceStandin.cpp records each call.
#pragma once

#include <cstdint>

void SoundInterfaceInitialize();
void SoundInterfaceShutdown();
void SoundInterfaceEnterWorld();
void SoundInterfaceLeaveWorld();
