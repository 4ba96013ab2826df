// OsAudioOut: the one process-wide audio output, shared by the sound mixer and the MIDI player.
// It owns the OpenAL device and context. A device output plays through OpenAL's default device
// (or a named one); the silent outputs use OpenAL's loopback device: "No Sound" mixes in real
// time on a thread of its own and discards, the non-realtime output mixes only when asked, on
// the caller's thread, and can write what it mixed to a 16-bit stereo WAV file.
#pragma once

#include <cstdint>

// ---- kinds of output -------------------------------------------------------------------------
enum OSAUDIOKIND {
  OSAUDIO_DEVICE      = 0,   // a sound card through OpenAL's back ends
  OSAUDIO_SILENT      = 1,   // loopback, real time, discarded
  OSAUDIO_NONREALTIME = 2,   // loopback, mixed by OsAudioOutRender
};

// Called before every mixed block of a loopback output with the block's frame count, so the
// users can queue what that block will consume.
typedef void (*OSAUDIOFEEDPROC)(void* context, uint32_t frames);

// ---- life ------------------------------------------------------------------------------------
// Opens the output, or takes another reference when one is open (the first opener's kind and
// rate hold). device: null for the default device. refreshMs: 0 for OpenAL's own.
int         OsAudioOutOpen          (OSAUDIOKIND kind, const char* device, int rate, int refreshMs);
void        OsAudioOutClose         ();                       // drops one reference
int         OsAudioOutIsOpen        ();
OSAUDIOKIND OsAudioOutGetKind       ();
int         OsAudioOutGetRate       ();

// ---- devices ---------------------------------------------------------------------------------
int         OsAudioOutGetNumDevices ();                       // at least 1: the default device
const char* OsAudioOutGetDeviceName (int index);              // null out of range

// ---- feeders ---------------------------------------------------------------------------------
void        OsAudioOutAddFeeder     (OSAUDIOFEEDPROC proc, void* context);
void        OsAudioOutRemoveFeeder  (OSAUDIOFEEDPROC proc, void* context);

// ---- non-realtime mixing ---------------------------------------------------------------------
// Mixes frames of interleaved stereo float on the calling thread (out may be null); 0 unless
// the output is non-realtime.
int         OsAudioOutRender        (float* out, uint32_t frames);
// Mixes the milliseconds elapsed since the previous call (at most one second).
void        OsAudioOutRenderElapsed ();
// Writes every rendered frame to a WAV file from now on; null finishes and closes the file.
int         OsAudioOutSetWaveFile   (const char* path);

// ---- load ------------------------------------------------------------------------------------
// Mix time over the mixed buffer time, in percent (loopback outputs); a device output reports
// the time its users spent feeding it, added through OsAudioOutAddWorkTime.
float       OsAudioOutGetCPUUsage   ();
void        OsAudioOutAddWorkTime   (uint64_t nanoseconds);
