// Owner: Source/SoundInterface
#include "SoundInterface/SoundInterface.h"
#include "Standins/SoundInterfaceStandinControl.h"
#include "Standins/Standins.h"

#include "Os/OsSound.h"

#include <map>
#include <set>
#include <string>

namespace {
// Sound entry id to file name, filled by SoundInterfaceStandinSetEntryFile and read by
// SoundInterfacePlayFadeInSound. The function-local static is built on first use, so entries can
// be set at any point, even during static initialisation.
std::map<int32_t, std::string>& EntryFiles() {
  static std::map<int32_t, std::string> s_files;
  return s_files;
}
}  // namespace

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

// Plays something only when a file was set for the entry and the sound layer is up; otherwise the
// call is just recorded and the result is null. fileIndex is journalled but does not choose the
// file.
Sound* SoundInterfacePlayFadeInSound(uint32_t soundEntry, int32_t fileIndex, float fadeSeconds, int looping) {
  StandinsRecord("SoundInterfacePlayFadeInSound(%u, %d, %g, %d)", soundEntry, fileIndex, fadeSeconds, looping);
  auto file = EntryFiles().find((int32_t)soundEntry);
  if (file == EntryFiles().end() || !Sound::IsInitialized())
    return nullptr;
  // The fourth argument is the reverse of looping: a looping sound passes 0, any other passes 1.
  Sound* sound = Sound::Create(0, file->second.c_str(), 0, looping ? 0 : 1, 0);
  if (sound) {
    // The volume goes to zero before the fade starts, so the sound rises from silence instead of
    // starting at the volume it was created with.
    sound->SetVolume(0.0f);
    sound->FadeIn(fadeSeconds, 1.0f);
  }
  return sound;
}

void SoundInterfaceStandinSetEntryFile(int32_t id, const char* filename) {
  // The map keeps its own copy of the name, so the caller's buffer may go away. Setting an id
  // again replaces its file, and forgetting an id that was never set does nothing.
  if (filename)
    EntryFiles()[id] = filename;
  else
    EntryFiles().erase(id);
}

void SoundInterfaceAttachSoundToObject(Sound*, CGObject_C*) { StandinsRecord("SoundInterfaceAttachSoundToObject"); }

namespace {
// Holds only the ids that loop, so absence already means "plays once" and an entry needs no setup
// to be found.
std::set<int32_t>& Looping() {
  static std::set<int32_t> s_looping;
  return s_looping;
}
}  // namespace

// Each positive id counts as existing. For zero or a negative id, looping is left unwritten, so
// check the result before reading it. looping may be null when only existence matters.
bool SoundInterfaceLookupEntry(int32_t id, bool* looping) {
  if (id <= 0)
    return false;
  if (looping)
    *looping = Looping().count(id) != 0;
  return true;
}

// Null even for an id that has a file set: only SoundInterfacePlayFadeInSound looks at EntryFiles.
// Callers must accept getting no sound.
Sound* SoundInterfacePlayPositionalSound(int32_t id, const NQuillan::C3Vector&, int32_t playCount) {
  StandinsRecord("SoundInterfacePlayPositionalSound(%d, %d)", id, playCount);
  return nullptr;
}

void SoundInterfacePlaySound(int32_t id, const NQuillan::C3Vector&, int32_t fileIndex, float volume) {
  StandinsRecord("SoundInterfacePlaySound(%d, %d, %g)", id, fileIndex, volume);
}

void SoundInterfaceStandinSetLooping(int32_t id, bool looping) {
  if (looping)
    Looping().insert(id);
  else
    Looping().erase(id);
}

uint32_t SoundInterfaceDoodadStartLoop(uint32_t soundId, const NQuillan::C3Vector&) {
  StandinsRecord("SoundInterfaceDoodadStartLoop(%u)", soundId);
  // The id fills the high 16 bits and the slot is fixed at 1, so id 5 gives 0x50001. Starting the
  // same id twice therefore returns the same handle.
  return soundId ? (soundId << 16) | 1 : 0;
}
void SoundInterfaceDoodadStopLoop(uint32_t handle) { StandinsRecord("SoundInterfaceDoodadStopLoop(0x%X)", handle); }
void SoundInterfaceDoodadPlayOnce(uint32_t soundId, const NQuillan::C3Vector& position) {
  // Only the height is journalled, exactly as passed in, with no offset added.
  StandinsRecord("SoundInterfaceDoodadPlayOnce(%u, %g)", soundId, position.z);
}
