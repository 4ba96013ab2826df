// Owner: Source/SoundInterface
#include "Standins/SoundInterfaceStandin.h"
#include "Standins/Standins.h"

void SoundInterfaceInitialize() { StandinsRecord("SoundInterfaceInitialize"); }
void SoundInterfaceShutdown()   { StandinsRecord("SoundInterfaceShutdown"); }
void SoundInterfaceEnterWorld() { StandinsRecord("SoundInterfaceEnterWorld"); }
void SoundInterfaceLeaveWorld() { StandinsRecord("SoundInterfaceLeaveWorld"); }

void SoundInterfaceSetZoneMusic(uint32_t id) { StandinsRecord("SoundInterfaceSetZoneMusic(%u)", id); }
void SoundInterfaceSetZoneAmbience(uint32_t a, uint32_t b) { StandinsRecord("SoundInterfaceSetZoneAmbience(%u, %u)", a, b); }
void SoundInterfaceStopZoneAmbience() { StandinsRecord("SoundInterfaceStopZoneAmbience"); }
void SoundInterfaceSetZonePreferences(uint32_t a, uint32_t b, uint32_t ms) {
  StandinsRecord("SoundInterfaceSetZonePreferences(%u, %u, %u)", a, b, ms);
}
void SoundInterfacePlayZoneIntro(uint32_t id, uint32_t priority) {
  StandinsRecord("SoundInterfacePlayZoneIntro(%u, %u)", id, priority);
}
void SoundInterfaceSetChunkDebugCommands(int indoor, uint32_t mapId) {
  StandinsRecord("SoundInterfaceSetChunkDebugCommands(%d, %u)", indoor, mapId);
}
void SoundInterfaceSetDefaultEnvironment(int indoor) { StandinsRecord("SoundInterfaceSetDefaultEnvironment(%d)", indoor); }

uint32_t SoundInterfaceDoodadStartLoop(uint32_t soundId, const NQuillan::C3Vector&) {
  StandinsRecord("SoundInterfaceDoodadStartLoop(%u)", soundId);
  return soundId ? (soundId << 16) | 1 : 0;
}
void SoundInterfaceDoodadStopLoop(uint32_t handle) { StandinsRecord("SoundInterfaceDoodadStopLoop(0x%X)", handle); }
void SoundInterfaceDoodadPlayOnce(uint32_t soundId, const NQuillan::C3Vector& position) {
  StandinsRecord("SoundInterfaceDoodadPlayOnce(%u, %g)", soundId, position.z);
}
