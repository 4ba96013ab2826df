// Shared internals of the sound library: its allocator, file access and log lines (all three
// through the host's hooks when it installs them) and the decoder the streams read through.
#pragma once

#include "SoundLib/OsSndLib.h"

#include <cstddef>
#include <cstdint>

// ---- memory and files, through the caller's callbacks ----------------------------------------
void*    OsSndAlloc      (size_t bytes);          // zero-filled; null on failure
void     OsSndFree       (void* ptr);

struct OsSndFileProcs {
  FSOUND_OPENCALLBACK  open;
  FSOUND_CLOSECALLBACK close;
  FSOUND_READCALLBACK  read;
  FSOUND_SEEKCALLBACK  seek;
  FSOUND_TELLCALLBACK  tell;
};
const OsSndFileProcs& OsSndFiles();

// A diagnostic line, through the host's log proc.
void     OsSndLog        (const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- decoder ---------------------------------------------------------------------------------
// Probes the file by content, checks a RIFF/WAVE header itself and decodes through libsndfile.
// Output is 16-bit, interleaved, with OsSndDecoderChannels channels (1 when opened as mono).
struct OsSndDecoder;

struct OsSndDecoderInfo {
  int      rate;
  int      channels;       // of the decoded output
  int64_t  frames;
};

// Returns FMOD_ERR_NONE and the decoder, or the error code (file not found, format, bad file).
int      OsSndDecoderOpen (const char* name, int mono, OsSndDecoder** decoder);
void     OsSndDecoderClose(OsSndDecoder* decoder);
void     OsSndDecoderGetInfo(const OsSndDecoder* decoder, OsSndDecoderInfo* info);
// Frames decoded into out (capacity frames); 0 at the end or on a read failure.
int      OsSndDecoderRead (OsSndDecoder* decoder, int16_t* out, int frames);
int      OsSndDecoderSeek (OsSndDecoder* decoder, int64_t frame);   // nonzero on success
