// OsSoundLibApi: the one table through which the sound layer calls the sound library and the
// sound file cache. The default table points at the library's FSOUND calls and at the cache;
// tests install a recording double in its place.
#pragma once

#include "SoundLib/OsSndLib.h"

#include <cstdint>

// ---- SOUNDLIBAPI -----------------------------------------------------------------------------
// One entry per call the layer makes, named after the call without its "FSOUND_" prefix
// ("3D_" calls as "D3_").
struct SOUNDLIBAPI {
  // set-up
  signed char    (*SetOutput)              (int output);
  signed char    (*SetDriver)              (int driver);
  signed char    (*SetMixer)               (int mixer);
  signed char    (*SetBufferSize)          (int milliseconds);
  signed char    (*SetHWND)                (void* window);
  signed char    (*SetMinHardwareChannels) (int count);
  signed char    (*SetMaxHardwareChannels) (int count);
  signed char    (*SetMemorySystem)        (void* pool, int poolLength, FSOUND_ALLOCCALLBACK alloc,
                                            FSOUND_REALLOCCALLBACK realloc, FSOUND_FREECALLBACK release);
  void           (*File_SetCallbacks)      (FSOUND_OPENCALLBACK open, FSOUND_CLOSECALLBACK close,
                                            FSOUND_READCALLBACK read, FSOUND_SEEKCALLBACK seek,
                                            FSOUND_TELLCALLBACK tell);
  void           (*D3_SetDistanceFactor)   (float unitsPerMetre);
  void           (*D3_SetDopplerFactor)    (float scale);
  void           (*D3_SetRolloffFactor)    (float scale);
  void           (*SetLogProc)             (OSSNDLOGPROC proc);      // the library's own lines
  signed char    (*Init)                   (int mixRate, int softwareChannels, unsigned int flags);
  void           (*Close)                  ();

  // queries
  int            (*GetError)               ();
  int            (*GetOutput)              ();
  int            (*GetDriver)              ();
  int            (*GetNumDrivers)          ();
  const char*    (*GetDriverName)          (int driver);
  signed char    (*GetDriverCaps)          (int driver, unsigned int* caps);
  int            (*GetMixer)               ();
  int            (*GetMaxChannels)         ();
  int            (*GetNumHardwareChannels) ();
  int            (*GetOutputRate)          ();
  float          (*GetCPUUsage)            ();
  void           (*Update)                 ();

  // channels
  signed char    (*StopSound)              (int channel);
  signed char    (*IsPlaying)              (int channel);
  signed char    (*SetPaused)              (int channel, signed char paused);
  signed char    (*SetMute)                (int channel, signed char mute);
  signed char    (*SetVolume)              (int channel, int volume);
  signed char    (*SetFrequency)           (int channel, int frequency);
  void           (*SetSFXMasterVolume)     (int volume);

  // 3-D, in the library's axes
  signed char    (*D3_SetAttributes)       (int channel, const float* position, const float* velocity);
  void           (*D3_Listener_SetAttributes)(const float* position, const float* velocity,
                                            float fx, float fy, float fz, float tx, float ty, float tz);
  void           (*D3_Listener_GetAttributes)(float* position, float* velocity, float* fx, float* fy,
                                            float* fz, float* tx, float* ty, float* tz);

  // streams
  FSOUND_STREAM* (*Stream_Open)            (const char* name, unsigned int mode, int offset, int length);
  int            (*Stream_PlayEx)          (int channel, FSOUND_STREAM* stream, void* dsp, signed char paused);
  signed char    (*Stream_SetEndCallback)  (FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* userdata);
  signed char    (*Stream_SetLoopCount)    (FSOUND_STREAM* stream, int count);
  signed char    (*Stream_Stop)            (FSOUND_STREAM* stream);
  signed char    (*Stream_Close)           (FSOUND_STREAM* stream);
  int            (*Stream_GetLengthMs)     (FSOUND_STREAM* stream);
  signed char    (*Stream_SetTime)         (FSOUND_STREAM* stream, int milliseconds);
  FSOUND_SAMPLE* (*Stream_GetSample)       (FSOUND_STREAM* stream);
  signed char    (*Sample_SetMinMaxDistance)(FSOUND_SAMPLE* sample, float minimum, float maximum);

  // the sound file cache
  void           (*CacheInitialize)        (int32_t megabytes);
  void           (*CacheShutdown)          ();
  uint32_t       (*CacheOpen)              (const char* name);
  void           (*CacheClose)             (uint32_t handle);
  int32_t        (*CacheRead)              (void* buffer, int32_t count, uint32_t handle);
  int32_t        (*CacheSeek)              (uint32_t handle, int32_t offset, int32_t mode);
  int32_t        (*CacheTell)              (uint32_t handle);
};

// ---- the table -------------------------------------------------------------------------------
const SOUNDLIBAPI* OsSoundLibApi        ();                        // the table in use
const SOUNDLIBAPI* OsSoundLibApiDefault ();                        // the library's own calls
// Null restores the default. The table must outlive its use; install it while no sound exists.
void               OsSoundLibApiInstall (const SOUNDLIBAPI* api);
