// Sound debug commands of the sound designers: "SndDebugPingSound", "SndDebugRoomType" and the
// six reverb record commands that the world registers for the outdoor or the indoor set
// (SoundDebugRegisterChunkCommands in SoundInterface.h). Main thread only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SOUNDDEBUG_PROPERTIES = 22;
constexpr uint32_t SOUNDDEBUG_NAMECHARS  = 127;

// ---- interface -------------------------------------------------------------------------------
void SoundDebugInitialize();   // the two commands and the ping's IDLE handler
void SoundDebugShutdown  ();   // both record sets, the commands and the ping
int  SoundDebugPingIdle  (const void* data, void* param);
