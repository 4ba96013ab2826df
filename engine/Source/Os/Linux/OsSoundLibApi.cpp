// The default table of the sound layer's library calls, and the installed one.
#include "Os/OsSoundLibApi.h"

#include "Os/OsISoundCache.h"

namespace {

const SOUNDLIBAPI s_default = {
  FSOUND_SetOutput, FSOUND_SetDriver, FSOUND_SetMixer, FSOUND_SetBufferSize, FSOUND_SetHWND,
  FSOUND_SetMinHardwareChannels, FSOUND_SetMaxHardwareChannels, FSOUND_SetMemorySystem,
  FSOUND_File_SetCallbacks, FSOUND_3D_SetDistanceFactor, FSOUND_3D_SetDopplerFactor,
  FSOUND_3D_SetRolloffFactor, OsSndLibSetLogProc, FSOUND_Init, FSOUND_Close,
  FSOUND_GetError, FSOUND_GetOutput, FSOUND_GetDriver, FSOUND_GetNumDrivers, FSOUND_GetDriverName,
  FSOUND_GetDriverCaps, FSOUND_GetMixer, FSOUND_GetMaxChannels, FSOUND_GetNumHardwareChannels,
  FSOUND_GetOutputRate, FSOUND_GetCPUUsage, FSOUND_Update,
  FSOUND_StopSound, FSOUND_IsPlaying, FSOUND_SetPaused, FSOUND_SetMute, FSOUND_SetVolume,
  FSOUND_SetFrequency, FSOUND_SetSFXMasterVolume,
  FSOUND_3D_SetAttributes, FSOUND_3D_Listener_SetAttributes, FSOUND_3D_Listener_GetAttributes,
  FSOUND_Stream_Open, FSOUND_Stream_PlayEx, FSOUND_Stream_SetEndCallback, FSOUND_Stream_SetLoopCount,
  FSOUND_Stream_Stop, FSOUND_Stream_Close, FSOUND_Stream_GetLengthMs, FSOUND_Stream_SetTime,
  FSOUND_Stream_GetSample, FSOUND_Sample_SetMinMaxDistance,
  OsISoundCacheInitialize, OsISoundCacheShutdown, OsISoundCacheOpen, OsISoundCacheClose,
  OsISoundCacheRead, OsISoundCacheSeek, OsISoundCacheTell,
};

const SOUNDLIBAPI* s_api = &s_default;

}  // namespace

const SOUNDLIBAPI* OsSoundLibApi() {
  return s_api;
}

const SOUNDLIBAPI* OsSoundLibApiDefault() {
  return &s_default;
}

void OsSoundLibApiInstall(const SOUNDLIBAPI* api) {
  s_api = api ? api : &s_default;
}
