/*
 * Plays decoded sound files through OpenAL sources behind a handle-based channel interface. A
 * stream owns a decoder and one block of PCM; playing it binds it to a channel, and Feed then
 * moves blocks from the decoder into the buffers queued on that channel's source. Feeding is done
 * by a streaming thread, by FSOUND_Update, by a hook before mixing on outputs that are not a
 * device, and by calls that start, resume or seek. One mutex guards channels, streams and the list
 * of pending end callbacks, which the streaming thread runs with the mutex released. Output,
 * driver and memory choices must be made before FSOUND_Init.
 */
#include "SoundLib/OsSndLibInt.h"
#include "SoundLib/OsAudioOut.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace {

// ---- limits ----------------------------------------------------------------------------------
constexpr int      kRingBuffers    = 4;        // decoded blocks queued ahead per channel
// Four blocks of 4096 frames hold 16384 frames, about 370 ms at 44100 Hz, which is how long
// feeding may stall before a channel runs dry.
constexpr int      kBufferFrames   = 4096;     // frames per decoded block
constexpr int      kMaxChannels    = 240;      // leaves OpenAL sources for the MIDI player
// Twelve bits give 4096 possible indexes, so kMaxChannels must stay below that for the index not
// to spill into the generation.
constexpr int      kIndexBits      = 12;       // channel handle: index | generation << 12
constexpr int      kIndexMask      = (1 << kIndexBits) - 1;
// This is 19 bits; shifted up by 12 it fills bits 12 to 30 and leaves the sign bit clear, so a
// handle can't be mistaken for a negative error result.
constexpr uint32_t kGenerationMax  = 0x7FFFF;  // keeps handles positive
constexpr int      kStreamPeriodMs = 10;
constexpr float    kSpeedOfSound   = 343.3f;   // metres per second
constexpr float    kDefaultMaxDistance = 1000000000.0f;

const char* const kOutputNames[FSOUND_OUTPUT_COUNT] = {
  "No Sound", "Windows Mulimedia", "Direct Sound", "A3D", "Open Sound System",
  "Enlightment Sound Daemon", "Alsa", "ASIO", "XBox", "PlayStation 2", "Mac Sound Manager",
  "Gamecube", "No Sound (non-realtime)",
};

const char* const kMixerNames[FSOUND_MIXER_MAX] = {
  "Low quality autodetect", "Blend mode (obsolete)", "MMXP5 (obsolete)", "MMXP6 (obsolete)",
  "Autodetect", "FPU", "MMXP5", "MMXP6", "Low quality mono", "Mono",
};

// One OpenAL source with its ring of buffers. Between calls each buffer is either in free or
// queued on the source, so freeCount + queued equals kRingBuffers.
struct Channel {
  ALuint          source;
  // The full set of names, kept unchanged so that Unqueue can rebuild the free list and
  // DestroyChannels can delete them.
  ALuint          buffers[kRingBuffers];
  // A stack: only the first freeCount entries are meaningful.
  ALuint          free[kRingBuffers];
  int             freeCount;
  int             queued;
  FSOUND_STREAM*  stream;        // null while the channel is free
  // Starts at 1 and goes up on each release, so handles given out for an earlier sound stop
  // matching.
  uint32_t        generation;
  int             volume;        // 0..255
  int             frequency;     // Hz
  bool            paused;
  bool            muted;
  float           position[3];
  float           velocity[3];
};

}  // namespace

struct FSOUND_SAMPLE {
  FSOUND_STREAM*  stream;
  float           minDistance;
  float           maxDistance;
};

// Everything one open file needs. It is allocated by FSOUND_Stream_Open and lives until
// FSOUND_Stream_Close, independent of whether a channel plays it.
struct FSOUND_STREAM {
  OsSndDecoder*         decoder;
  // Describes the decoder's output, so channels is already 1 when a stereo file is downmixed for
  // 3-D.
  OsSndDecoderInfo      info;
  uint32_t              mode;
  int                   loopCount;     // as set; -1 for ever
  // Counted down by DecodeBlock at each rewind and reloaded from loopCount by Rewind; -1 is never
  // counted down.
  int                   loopsLeft;
  bool                  decodeDone;    // every frame of every loop is queued
  // Mirrors Channel::stream: both links are set in FSOUND_Stream_PlayEx and cleared in
  // ReleaseChannel, and must change together.
  int                   channel;       // channel index, -1 when not playing
  FSOUND_STREAMCALLBACK endCallback;
  void*                 endUser;
  bool                  endPending;    // in the pending list
  bool                  endRunning;    // its callback runs on the streaming thread now
  bool                  closeDeferred; // closed from inside its own callback
  // Meaningful only while endPending is set.
  FSOUND_STREAM*        nextPending;
  FSOUND_SAMPLE         sample;
  int16_t*              pcm;           // kBufferFrames decoded frames
};

namespace {

// The whole library state. The single instance has static storage, which is zeroed before
// construction, so members without an initialiser start as null, false or 0.
struct Lib {
  std::mutex               lock;               // channels, streams and the pending list
  std::condition_variable  wake;               // streaming thread: work or quit
  std::condition_variable  callbackDone;       // a running end callback returned
  // Atomic because FSOUND_GetError and several setters touch it without taking the lock.
  std::atomic<int>         error;
  bool                     initialised;
  int                      output = FSOUND_OUTPUT_AUTODETECT;
  // What OpenOutput really opened; it can differ from output, which keeps the caller's request.
  int                      activeOutput;
  int                      driver;
  int                      mixer = FSOUND_MIXER_AUTODETECT;
  int                      bufferMs;
  int                      minHardware = -1;
  int                      maxHardware = -1;
  FSOUND_ALLOCCALLBACK     alloc;
  FSOUND_REALLOCCALLBACK   realloc;
  FSOUND_FREECALLBACK      release;
  OsSndFileProcs           files;
  float                    distanceFactor = 1.0f;
  float                    dopplerFactor = 1.0f;
  float                    rolloffFactor = 1.0f;
  int                      sfxVolume = 255;
  int                      mixRate = 44100;
  unsigned int             initFlags;
  int                      channelCount;
  Channel*                 channels;
  std::thread              streamThread;
  std::atomic<std::thread::id> streamThreadId;
  bool                     quit;
  FSOUND_STREAM*           pending;
  float                    listenerPos[3];
  float                    listenerVel[3];
  float                    listenerFwd[3] = {0.0f, 0.0f, 1.0f};
  float                    listenerUp[3] = {0.0f, 1.0f, 0.0f};
  std::atomic<OSSNDLOGPROC> logProc{nullptr};

  // A process that ends without FSOUND_Close must not die on a joinable thread.
  ~Lib() {
    // The thread needs the lock to see quit and leave its loop, so the lock is let go before the
    // join.
    if (!streamThread.joinable())
      return;
    { std::lock_guard<std::mutex> hold(lock); quit = true; }
    wake.notify_all();
    streamThread.join();
  }
};

Lib& L() {
  static Lib s_lib;
  return s_lib;
}

// Returns 0 so that callers can fail in one statement; functions with another failure value use
// the comma operator, as in Fail(code), -1.
signed char Fail(int code) {
  L().error = code;
  return 0;
}

signed char Ok() {
  L().error = FMOD_ERR_NONE;
  return 1;
}

// ---- default memory and files ----------------------------------------------------------------
void* DefaultAlloc(unsigned int size) { return malloc(size); }
void  DefaultFree(void* ptr) { free(ptr); }

void  DefaultLog(const char* line) { fprintf(stderr, "%s\n", line); }

void* StdOpen(const char* name) { return fopen(name, "rb"); }
void  StdClose(void* handle) { if (handle) fclose(static_cast<FILE*>(handle)); }
// A short count at the end of the file is passed on as it is, and a size of zero or less reads
// nothing.
int   StdRead(void* buffer, int size, void* handle) {
  return size > 0 ? (int)fread(buffer, 1, (size_t)size, static_cast<FILE*>(handle)) : 0;
}
int   StdSeek(void* handle, int pos, signed char mode) {
  int whence = mode == 1 ? SEEK_CUR : mode == 2 ? SEEK_END : SEEK_SET;
  return fseek(static_cast<FILE*>(handle), pos, whence);
}
int   StdTell(void* handle) { return (int)ftell(static_cast<FILE*>(handle)); }

const OsSndFileProcs kStdFiles = {StdOpen, StdClose, StdRead, StdSeek, StdTell};

// ---- conversions -----------------------------------------------------------------------------
// The library's axes are left-handed, OpenAL's right-handed: z is mirrored.
void ToAl(const float* v, ALfloat* out) { out[0] = v[0]; out[1] = v[1]; out[2] = -v[2]; }

bool Is3D(const FSOUND_STREAM* s) { return (s->mode & FSOUND_HW3D) != 0; }

// Turns a handle into its channel, or null when it is negative, out of range or stale. Handle
// 12293 is 3 x 4096 + 5: channel 5, valid only while its generation is 3. Generations begin at 1,
// so bare indexes such as 5 never match. The caller holds the lock.
Channel* Lookup(int handle) {
  Lib& g = L();
  if (handle < 0 || !g.initialised)
    return nullptr;
  int index = handle & kIndexMask;
  if (index >= g.channelCount)
    return nullptr;
  Channel& ch = g.channels[index];
  return ch.stream && ch.generation == ((uint32_t)handle >> kIndexBits) ? &ch : nullptr;
}

// Finds the index by pointer subtraction, so it must be given the element of the channel array
// itself, not a copy.
int HandleOf(const Channel& ch) {
  return (int)((ch.generation << kIndexBits) | (uint32_t)(&ch - L().channels));
}

// ---- channel state to OpenAL -----------------------------------------------------------------
void ApplyGain(const Channel& ch) {
  // Both volumes scale linearly and multiply: 128 on the channel and 128 on the master give about
  // 0.25. Mute leaves volume untouched, so unmuting restores it.
  float gain = ch.muted ? 0.0f : (float)ch.volume / 255.0f * (float)L().sfxVolume / 255.0f;
  alSourcef(ch.source, AL_GAIN, gain);
}

void ApplyPitch(const Channel& ch) {
  // The pitch is relative to the file's own rate: 22050 Hz on a 44100 Hz file gives 0.5, half
  // speed and an octave lower.
  alSourcef(ch.source, AL_PITCH, (float)ch.frequency / (float)ch.stream->info.rate);
}

void ApplyDistances(const Channel& ch) {
  const FSOUND_SAMPLE& s = ch.stream->sample;
  alSourcef(ch.source, AL_REFERENCE_DISTANCE, s.minDistance);
  alSourcef(ch.source, AL_MAX_DISTANCE, s.maxDistance);
  alSourcef(ch.source, AL_ROLLOFF_FACTOR, L().rolloffFactor);
}

void ApplyPlacement(const Channel& ch) {
  // A sound without 3-D is pinned to the listener with no rolloff. All of these are set each time,
  // because the source may have served a 3-D stream before.
  if (!Is3D(ch.stream)) {
    alSourcei(ch.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(ch.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(ch.source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSourcef(ch.source, AL_ROLLOFF_FACTOR, 0.0f);
    return;
  }
  ALfloat v[3];
  alSourcei(ch.source, AL_SOURCE_RELATIVE, AL_FALSE);
  ToAl(ch.position, v);
  alSourcefv(ch.source, AL_POSITION, v);
  ToAl(ch.velocity, v);
  alSourcefv(ch.source, AL_VELOCITY, v);
  // Also restores the rolloff that an earlier stream without 3-D may have set to 0 on this source.
  ApplyDistances(ch);
}

void ApplyGlobals() {
  Lib& g = L();
  alDopplerFactor(g.dopplerFactor);
  // OpenAL wants the speed in world units per second: with 100 units to the metre it becomes
  // 34330.
  alSpeedOfSound(kSpeedOfSound * (g.distanceFactor > 0.0f ? g.distanceFactor : 1.0f));
  ALfloat v[3], orientation[6];
  ToAl(g.listenerPos, v);
  alListenerfv(AL_POSITION, v);
  ToAl(g.listenerVel, v);
  alListenerfv(AL_VELOCITY, v);
  ToAl(g.listenerFwd, orientation);
  ToAl(g.listenerUp, orientation + 3);
  alListenerfv(AL_ORIENTATION, orientation);
}

// ---- decoding into the channel's ring --------------------------------------------------------
int DecodeBlock(FSOUND_STREAM* s) {
  // Returns the next block's frame count, or 0 once the stream has nothing more. At the end of the
  // file a looping stream rewinds and reads again in the second pass; the limit of two passes
  // stops a file that yields no frames from looping for ever.
  for (int rewinds = 0; rewinds < 2; ++rewinds) {
    int got = OsSndDecoderRead(s->decoder, s->pcm, kBufferFrames);
    if (got > 0)
      return got;
    bool loops = (s->mode & FSOUND_LOOP_NORMAL) && s->loopsLeft != 0;
    if (!loops || !OsSndDecoderSeek(s->decoder, 0))
      break;
    // A count of 2 gives three passes in all: the first, then one for each rewind as it drops to 1
    // and 0.
    if (s->loopsLeft > 0)
      --s->loopsLeft;
  }
  s->decodeDone = true;   // the end, or a file that gives nothing even after a rewind
  return 0;
}

void Rewind(FSOUND_STREAM* s) {
  OsSndDecoderSeek(s->decoder, 0);
  s->loopsLeft = s->loopCount;
  s->decodeDone = false;
}

// Leaves the source empty and in its initial state: a stopped source counts every buffer queued
// on it as processed, which would throw the next refill away.
void Unqueue(Channel& ch) {
  // The rewind has to come first, since OpenAL refuses to detach buffers from a source that is
  // playing or paused.
  alSourceRewind(ch.source);
  alSourcei(ch.source, AL_BUFFER, 0);
  // Rebuilding the list from the full set is right whatever was queued, and it also fills the list
  // for a newly created channel.
  memcpy(ch.free, ch.buffers, sizeof(ch.free));
  ch.freeCount = kRingBuffers;
  ch.queued = 0;
}

// Frees the channel without touching the decoder, so the stream keeps its position. Raising the
// generation is what makes the old handle invalid.
void ReleaseChannel(Channel& ch) {
  Unqueue(ch);
  if (ch.stream)
    ch.stream->channel = -1;
  ch.stream = nullptr;
  ch.generation = ch.generation >= kGenerationMax ? 1 : ch.generation + 1;
}

void QueueEndCallback(FSOUND_STREAM* s) {
  Lib& g = L();
  // A stream already in the list must not be linked again: overwriting its nextPending would
  // corrupt the chain.
  if (!s->endCallback || s->endPending)
    return;
  s->endPending = true;
  s->nextPending = g.pending;
  g.pending = s;
  g.wake.notify_one();
}

void CancelEndCallback(FSOUND_STREAM* s) {
  if (!s->endPending)
    return;
  // Walks the links rather than the nodes, so removing the first entry needs no special case.
  for (FSOUND_STREAM** p = &L().pending; *p; p = &(*p)->nextPending) {
    if (*p != s)
      continue;
    *p = s->nextPending;
    break;
  }
  s->endPending = false;
}

// Blocks until the stream's callback has returned. The streaming thread is let through, because it
// would be waiting for itself when the callback stops or closes its own stream. The wait releases
// the lock, so callers can't assume that shared state is unchanged afterwards.
void WaitEndCallback(std::unique_lock<std::mutex>& hold, FSOUND_STREAM* s) {
  while (s->endRunning && !OsSndLibIsStreamThread())
    L().callbackDone.wait(hold);
}

// Tops the ring up, starts a channel that should play, and ends one that has played out.
void Feed(Channel& ch) {
  // Must be called with the lock held. It may release the channel, after which ch.stream is null
  // and earlier handles to it are stale.
  FSOUND_STREAM* s = ch.stream;
  if (!s)
    return;
  ALint processed = 0;
  alGetSourcei(ch.source, AL_BUFFERS_PROCESSED, &processed);
  // Played buffers go back to the free list before refilling, otherwise there would be no room for
  // new blocks.
  for (; processed > 0 && ch.queued > 0; --processed, --ch.queued)
    alSourceUnqueueBuffers(ch.source, 1, &ch.free[ch.freeCount++]);
  ALenum format = s->info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  while (ch.freeCount > 0 && !s->decodeDone) {
    int frames = DecodeBlock(s);
    if (!frames)
      break;
    ALuint buffer = ch.free[--ch.freeCount];
    // OpenAL copies the data, so s->pcm can be reused for the next block at once. A full stereo
    // block is 4096 x 2 x 2 = 16384 bytes.
    alBufferData(buffer, format, s->pcm, frames * s->info.channels * 2, s->info.rate);
    alSourceQueueBuffers(ch.source, 1, &buffer);
    ++ch.queued;
  }
  // A paused channel is still filled, so that it can start without delay, but it is neither
  // started nor ended.
  if (ch.paused)
    return;
  ALint state = AL_STOPPED;
  alGetSourcei(ch.source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING)
    return;
  if (ch.queued > 0) {
    alSourcePlay(ch.source);   // the first start, or the ring ran dry
    return;
  }
  // Nothing is queued, yet the decoder has not reported its end, so the channel is kept for a
  // later call.
  if (!s->decodeDone)
    return;
  // The channel is released before the callback is queued, so the stream is already unbound when
  // its callback runs and may be played again from there.
  ReleaseChannel(ch);
  QueueEndCallback(s);
}

void FeedAll() {
  Lib& g = L();
  for (int i = 0; i < g.channelCount; ++i)
    Feed(g.channels[i]);
}

// Called by the output just before it mixes, with the output's own lock held; taking our lock
// second fixes the order for the whole library. Nothing may call into the output's mixing while
// holding L().lock.
void FeedBeforeMix(void*, uint32_t) {
  std::lock_guard<std::mutex> hold(L().lock);
  if (L().initialised)
    FeedAll();
}

// Stops a stream and rewinds it; a pending end callback is dropped, a running one awaited.
void StopStream(std::unique_lock<std::mutex>& hold, FSOUND_STREAM* s) {
  // After FSOUND_Close the channel array is gone, while streams may still be open and be stopped
  // or closed.
  if (s->channel >= 0 && L().initialised)
    ReleaseChannel(L().channels[s->channel]);
  s->channel = -1;
  // Cancelling comes before waiting, so that no new run can begin from the list while the lock is
  // released in the wait.
  CancelEndCallback(s);
  WaitEndCallback(hold, s);
  Rewind(s);
}

// The stream must be off its channel and out of the pending list first, since nothing here unlinks
// it. The destructor is called by hand because the memory came from OsSndAlloc.
void FreeStream(FSOUND_STREAM* s) {
  OsSndDecoderClose(s->decoder);
  OsSndFree(s->pcm);
  s->~FSOUND_STREAM();
  OsSndFree(s);
}

void RunEndCallbacks(std::unique_lock<std::mutex>& hold) {
  Lib& g = L();
  // The head is read afresh on each pass, because the list may change while the lock is released
  // for a callback.
  while (FSOUND_STREAM* s = g.pending) {
    g.pending = s->nextPending;
    s->endPending = false;
    FSOUND_STREAMCALLBACK callback = s->endCallback;
    if (!callback)
      continue;
    s->endRunning = true;
    // The mutex is not recursive, so a callback that plays, stops or closes a stream would
    // deadlock if it were still held.
    hold.unlock();
    callback(s, nullptr, 0, s->endUser);
    hold.lock();
    s->endRunning = false;
    // The callback closed its own stream. Only now, after the last use of s, can the memory go.
    if (s->closeDeferred)
      FreeStream(s);
    g.callbackDone.notify_all();
  }
}

// Feeds the channels about every 10 ms and runs end callbacks. The lock is held except during the
// wait and the callbacks, so the public calls get in at those points.
void StreamThread() {
  Lib& g = L();
  g.streamThreadId = std::this_thread::get_id();
  std::unique_lock<std::mutex> hold(g.lock);
  while (!g.quit) {
    auto start = std::chrono::steady_clock::now();
    FeedAll();
    if (OsAudioOutGetKind() == OSAUDIO_DEVICE)
      OsAudioOutAddWorkTime((uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now() - start).count());
    RunEndCallbacks(hold);
    // The predicate ends the wait early for quitting or a pending callback and is checked before
    // sleeping, so a notification sent while the thread was busy is not lost.
    g.wake.wait_for(hold, std::chrono::milliseconds(kStreamPeriodMs),
                    [&] { return g.quit || g.pending != nullptr; });
  }
  g.streamThreadId = std::thread::id();
}

// ---- start-up pieces -------------------------------------------------------------------------
int OpenOutput() {
  Lib& g = L();
  // Driver 0 passes no name to the output; only higher numbers are looked up.
  const char* device = g.driver > 0 ? OsAudioOutGetDeviceName(g.driver) : nullptr;
  int refresh = g.bufferMs;
  switch (g.output) {
  case FSOUND_OUTPUT_NOSOUND:
    g.activeOutput = g.output;
    return OsAudioOutOpen(OSAUDIO_SILENT, nullptr, g.mixRate, refresh);
  case FSOUND_OUTPUT_NOSOUND_NONREALTIME:
    g.activeOutput = g.output;
    return OsAudioOutOpen(OSAUDIO_NONREALTIME, nullptr, g.mixRate, refresh);
  // Only autodetection falls back to silence. An output chosen by name fails FSOUND_Init when its
  // device can't be opened.
  case FSOUND_OUTPUT_AUTODETECT:
    g.activeOutput = FSOUND_OUTPUT_ALSA;
    if (OsAudioOutOpen(OSAUDIO_DEVICE, device, g.mixRate, refresh))
      return 1;
    OsSndLog("OsSndLib: no sound device could be opened; using '%s'", kOutputNames[0]);
    g.activeOutput = FSOUND_OUTPUT_NOSOUND;
    return OsAudioOutOpen(OSAUDIO_SILENT, nullptr, g.mixRate, refresh);
  default:
    g.activeOutput = g.output;
    return OsAudioOutOpen(OSAUDIO_DEVICE, device, g.mixRate, refresh);
  }
}

// The array arrives zeroed from OsSndAlloc, so each channel starts with no stream. A failure part
// way returns 0 and leaves channelCount at the number completed, which lets DestroyChannels clean
// up just those.
int CreateChannels(int count) {
  Lib& g = L();
  g.channels = static_cast<Channel*>(OsSndAlloc(sizeof(Channel) * (size_t)count));
  if (!g.channels)
    return 0;
  // Clears an error left by earlier calls, which would otherwise be blamed on the first source.
  alGetError();
  int made = 0;
  for (; made < count; ++made) {
    Channel& ch = g.channels[made];
    ch.generation = 1;
    alGenSources(1, &ch.source);
    if (alGetError() != AL_NO_ERROR)
      break;
    alGenBuffers(kRingBuffers, ch.buffers);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteSources(1, &ch.source);
      break;
    }
    Unqueue(ch);
  }
  g.channelCount = made;
  return made == count;
}

void DestroyChannels() {
  Lib& g = L();
  for (int i = 0; i < g.channelCount; ++i) {
    // Buffers still attached to a source can't be deleted, so the queue is emptied first.
    Unqueue(g.channels[i]);
    alDeleteSources(1, &g.channels[i].source);
    alDeleteBuffers(kRingBuffers, g.channels[i].buffers);
  }
  OsSndFree(g.channels);
  g.channels = nullptr;
  g.channelCount = 0;
}

// Runs apply under the lock on one channel or, for FSOUND_ALL, on each channel in use; the latter
// succeeds even when none is. The function passed in must not call a public function that locks
// again.
template <class F> signed char ForChannels(int handle, F apply) {
  std::lock_guard<std::mutex> hold(L().lock);
  Lib& g = L();
  if (!g.initialised)
    return Fail(FMOD_ERR_UNINITIALIZED);
  if (handle == FSOUND_ALL) {
    for (int i = 0; i < g.channelCount; ++i)
      if (g.channels[i].stream)
        apply(g.channels[i]);
    return Ok();
  }
  Channel* ch = Lookup(handle);
  if (!ch)
    return Fail(FMOD_ERR_INVALID_PARAM);
  apply(*ch);
  return Ok();
}

}  // namespace

// ---- internals shared with the decoder -------------------------------------------------------
void* OsSndAlloc(size_t bytes) {
  // The allocation callback takes a 32-bit size, so a larger request is refused rather than cut
  // short.
  if (bytes > 0xFFFFFFFFu)
    return nullptr;
  FSOUND_ALLOCCALLBACK alloc = L().alloc ? L().alloc : DefaultAlloc;
  void* p = alloc((unsigned int)bytes);
  if (p)
    memset(p, 0, bytes);
  return p;
}

void OsSndFree(void* ptr) {
  if (!ptr)
    return;
  // Uses the callback set now, so the memory system must be chosen before the first stream is
  // opened for each block to return to the allocator it came from.
  FSOUND_FREECALLBACK release = L().release ? L().release : DefaultFree;
  release(ptr);
}

// Testing open alone is enough, because FSOUND_File_SetCallbacks stores either all five callbacks
// or none.
const OsSndFileProcs& OsSndFiles() { return L().files.open ? L().files : kStdFiles; }

void OsSndLog(const char* format, ...) {
  char    line[1024];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 1023 characters and always terminated. The log procedure gets the
  // line without a newline.
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  OSSNDLOGPROC proc = L().logProc.load();
  (proc ? proc : DefaultLog)(line);
}

// ---- set-up ----------------------------------------------------------------------------------
signed char FSOUND_SetOutput(int output) {
  if (L().initialised)
    return Fail(FMOD_ERR_BUSY);
  bool refused = output == FSOUND_OUTPUT_A3D || (output >= FSOUND_OUTPUT_ASIO && output <= FSOUND_OUTPUT_GC);
  if (output < FSOUND_OUTPUT_AUTODETECT || output > FSOUND_OUTPUT_NOSOUND_NONREALTIME || refused)
    return Fail(FMOD_ERR_INVALID_PARAM);
  L().output = output;
  // Driver numbers count within one output, so a new output starts again at 0. Call
  // FSOUND_SetDriver after this, not before.
  L().driver = 0;
  return Ok();
}

signed char FSOUND_SetDriver(int driver) {
  if (L().initialised)
    return Fail(FMOD_ERR_BUSY);
  if (driver < 0 || driver >= FSOUND_GetNumDrivers())
    return Fail(FMOD_ERR_INVALID_PARAM);
  L().driver = driver;
  return Ok();
}

signed char FSOUND_SetMixer(int mixer) {
  if (mixer < 0 || mixer >= FSOUND_MIXER_MAX)
    return Fail(FMOD_ERR_INVALID_PARAM);
  L().mixer = mixer;
  return Ok();
}

signed char FSOUND_SetBufferSize(int milliseconds) {
  if (L().initialised)
    return Fail(FMOD_ERR_BUSY);
  if (milliseconds < 0 || milliseconds > 2000)
    return Fail(FMOD_ERR_INVALID_PARAM);
  L().bufferMs = milliseconds;
  return Ok();
}

signed char FSOUND_SetHWND(void*) { return Ok(); }

signed char FSOUND_SetMinHardwareChannels(int count) {
  if (count < 0)
    return Fail(FMOD_ERR_INVALID_PARAM);
  L().minHardware = count;
  return Ok();
}

signed char FSOUND_SetMaxHardwareChannels(int count) {
  if (count < 0)
    return Fail(FMOD_ERR_INVALID_PARAM);
  L().maxHardware = count;
  return Ok();
}

signed char FSOUND_SetMemorySystem(void* pool, int poolLength, FSOUND_ALLOCCALLBACK alloc,
                                   FSOUND_REALLOCCALLBACK realloc, FSOUND_FREECALLBACK release) {
  if (L().initialised)
    return Fail(FMOD_ERR_BUSY);
  // Fixed pools are not supported, and alloc and release must be given together or both left null,
  // which selects malloc and free.
  if (pool || poolLength || !alloc != !release)
    return Fail(FMOD_ERR_INVALID_PARAM);
  L().alloc = alloc;
  L().realloc = realloc;
  L().release = release;
  return Ok();
}

void FSOUND_File_SetCallbacks(FSOUND_OPENCALLBACK open, FSOUND_CLOSECALLBACK close,
                              FSOUND_READCALLBACK read, FSOUND_SEEKCALLBACK seek,
                              FSOUND_TELLCALLBACK tell) {
  if (!open || !close || !read || !seek || !tell) {
    L().files = {};
    return;
  }
  L().files = {open, close, read, seek, tell};
}

signed char FSOUND_Init(int mixRate, int softwareChannels, unsigned int flags) {
  Lib& g = L();
  if (g.initialised)
    return Fail(FMOD_ERR_INIT);
  if (mixRate < 8000 || mixRate > 192000 || softwareChannels < 1 || softwareChannels > kMaxChannels)
    return Fail(FMOD_ERR_INVALID_PARAM);
  g.mixRate = mixRate;
  g.initFlags = flags;
  if (!OpenOutput())
    return Fail(FMOD_ERR_INIT);
  // A partial set is not accepted: if OpenAL can't supply the requested number of channels, all
  // are destroyed and the output is closed again.
  if (!CreateChannels(softwareChannels)) {
    DestroyChannels();
    OsAudioOutClose();
    return Fail(FMOD_ERR_INIT);
  }
  // Listener and scale settings made before FSOUND_Init were only stored; this sends them to
  // OpenAL.
  ApplyGlobals();
  {
    std::lock_guard<std::mutex> hold(g.lock);
    g.quit = false;
    g.pending = nullptr;
    // Set before the thread starts, so that the first pass of the streaming thread already sees
    // valid channels.
    g.initialised = true;
  }
  g.streamThread = std::thread(StreamThread);
  if (OsAudioOutGetKind() != OSAUDIO_DEVICE)
    OsAudioOutAddFeeder(FeedBeforeMix, nullptr);
  return Ok();
}

void FSOUND_Close() {
  Lib& g = L();
  if (!g.initialised)
    return;
  // Done before taking our lock, in keeping with the order in which the output's lock comes first.
  OsAudioOutRemoveFeeder(FeedBeforeMix, nullptr);
  {
    std::unique_lock<std::mutex> hold(g.lock);
    for (int i = 0; i < g.channelCount; ++i)
      if (FSOUND_STREAM* s = g.channels[i].stream)
        StopStream(hold, s);
    // Streams that had already played out are on no channel, so the loop above misses them; their
    // callbacks are dropped here.
    while (g.pending)
      CancelEndCallback(g.pending);
    g.quit = true;
    g.wake.notify_all();
  }
  // Joined outside the lock, which the thread must take to see quit. The channels are destroyed
  // only after it has stopped feeding them.
  g.streamThread.join();
  {
    std::lock_guard<std::mutex> hold(g.lock);
    DestroyChannels();
    g.initialised = false;
  }
  OsAudioOutClose();   // its lock comes before ours: a mixing output feeds us under it
}

// ---- queries ---------------------------------------------------------------------------------
int FSOUND_GetError() { return L().error; }

int FSOUND_GetOutput() { return L().initialised ? L().activeOutput : L().output; }

int FSOUND_GetDriver() { return L().driver; }

int FSOUND_GetNumDrivers() {
  int output = FSOUND_GetOutput();
  if (output == FSOUND_OUTPUT_NOSOUND || output == FSOUND_OUTPUT_NOSOUND_NONREALTIME)
    return 1;
  return OsAudioOutGetNumDevices();
}

const char* FSOUND_GetDriverName(int driver) {
  int output = FSOUND_GetOutput();
  if (output == FSOUND_OUTPUT_NOSOUND || output == FSOUND_OUTPUT_NOSOUND_NONREALTIME)
    return driver == 0 ? kOutputNames[output] : nullptr;
  return OsAudioOutGetDeviceName(driver);
}

signed char FSOUND_GetDriverCaps(int driver, unsigned int* caps) {
  if (!caps || driver < 0 || driver >= FSOUND_GetNumDrivers())
    return Fail(FMOD_ERR_INVALID_PARAM);
  *caps = 0;   // no hardware channels, no EAX
  return Ok();
}

int FSOUND_GetMixer() { return L().mixer; }

int FSOUND_GetMaxChannels() { return L().initialised ? L().channelCount : 0; }

int FSOUND_GetNumHardwareChannels() { return 0; }

int FSOUND_GetOutputRate() { return L().initialised ? OsAudioOutGetRate() : 0; }

float FSOUND_GetCPUUsage() { return OsAudioOutGetCPUUsage(); }

void FSOUND_Update() {
  if (!L().initialised)
    return;
  // Rendering may call FeedBeforeMix, which takes the lock itself, so it has to happen before the
  // lock is taken here.
  OsAudioOutRenderElapsed();
  std::lock_guard<std::mutex> hold(L().lock);
  FeedAll();
}

// ---- channels --------------------------------------------------------------------------------
signed char FSOUND_StopSound(int channel) {
  std::unique_lock<std::mutex> hold(L().lock);
  Lib& g = L();
  if (!g.initialised)
    return Fail(FMOD_ERR_UNINITIALIZED);
  if (channel == FSOUND_ALL) {
    for (int i = 0; i < g.channelCount; ++i)
      if (FSOUND_STREAM* s = g.channels[i].stream)
        StopStream(hold, s);
    return Ok();
  }
  Channel* ch = Lookup(channel);
  if (!ch)
    return Fail(FMOD_ERR_INVALID_PARAM);
  StopStream(hold, ch->stream);
  return Ok();
}

signed char FSOUND_IsPlaying(int channel) {
  std::lock_guard<std::mutex> hold(L().lock);
  L().error = FMOD_ERR_NONE;
  // A paused channel still counts as playing, because only its binding to a stream is checked.
  return Lookup(channel) ? 1 : 0;
}

signed char FSOUND_SetPaused(int channel, signed char paused) {
  // Resuming goes through Feed, which tops up the ring and restarts the source where it was
  // paused.
  return ForChannels(channel, [paused](Channel& ch) {
    ch.paused = paused != 0;
    if (ch.paused)
      alSourcePause(ch.source);
    else
      Feed(ch);
  });
}

signed char FSOUND_GetPaused(int channel) {
  std::lock_guard<std::mutex> hold(L().lock);
  Channel* ch = Lookup(channel);
  return ch && ch->paused ? 1 : 0;
}

signed char FSOUND_SetMute(int channel, signed char mute) {
  return ForChannels(channel, [mute](Channel& ch) {
    ch.muted = mute != 0;
    ApplyGain(ch);
  });
}

signed char FSOUND_SetVolume(int channel, int volume) {
  if (volume < 0 || volume > 255)
    return Fail(FMOD_ERR_INVALID_PARAM);
  return ForChannels(channel, [volume](Channel& ch) {
    ch.volume = volume;
    ApplyGain(ch);
  });
}

int FSOUND_GetVolume(int channel) {
  std::lock_guard<std::mutex> hold(L().lock);
  Channel* ch = Lookup(channel);
  return ch ? ch->volume : 0;
}

signed char FSOUND_SetFrequency(int channel, int frequency) {
  if (frequency < 100 || frequency > 705600)
    return Fail(FMOD_ERR_INVALID_PARAM);
  return ForChannels(channel, [frequency](Channel& ch) {
    ch.frequency = frequency;
    ApplyPitch(ch);
  });
}

int FSOUND_GetFrequency(int channel) {
  std::lock_guard<std::mutex> hold(L().lock);
  Channel* ch = Lookup(channel);
  return ch ? ch->frequency : 0;
}

void FSOUND_SetSFXMasterVolume(int volume) {
  std::lock_guard<std::mutex> hold(L().lock);
  Lib& g = L();
  // Out-of-range values are clamped, not refused: 300 becomes 255. The gain of sounds already
  // playing is updated at once.
  g.sfxVolume = volume < 0 ? 0 : volume > 255 ? 255 : volume;
  for (int i = 0; g.initialised && i < g.channelCount; ++i)
    if (g.channels[i].stream)
      ApplyGain(g.channels[i]);
}

int FSOUND_GetSFXMasterVolume() { return L().sfxVolume; }

// ---- 3-D -------------------------------------------------------------------------------------
void FSOUND_3D_SetDistanceFactor(float unitsPerMetre) {
  if (unitsPerMetre <= 0.0f)
    return;
  std::lock_guard<std::mutex> hold(L().lock);
  L().distanceFactor = unitsPerMetre;
  if (L().initialised)
    ApplyGlobals();
}

void FSOUND_3D_SetDopplerFactor(float scale) {
  if (scale < 0.0f)
    return;
  std::lock_guard<std::mutex> hold(L().lock);
  L().dopplerFactor = scale;
  if (L().initialised)
    ApplyGlobals();
}

void FSOUND_3D_SetRolloffFactor(float scale) {
  if (scale < 0.0f)
    return;
  std::lock_guard<std::mutex> hold(L().lock);
  Lib& g = L();
  g.rolloffFactor = scale;
  // Channels without 3-D are skipped, since their rolloff must stay 0.
  for (int i = 0; g.initialised && i < g.channelCount; ++i)
    if (g.channels[i].stream && Is3D(g.channels[i].stream))
      ApplyDistances(g.channels[i]);
}

signed char FSOUND_3D_SetAttributes(int channel, const float* position, const float* velocity) {
  if (channel == FSOUND_ALL)
    return Fail(FMOD_ERR_INVALID_PARAM);
  return ForChannels(channel, [position, velocity](Channel& ch) {
    if (position)
      memcpy(ch.position, position, sizeof(ch.position));
    if (velocity)
      memcpy(ch.velocity, velocity, sizeof(ch.velocity));
    // For a stream without 3-D the vectors are stored but not sent, as its source stays fixed to
    // the listener.
    if (Is3D(ch.stream))
      ApplyPlacement(ch);
  });
}

void FSOUND_3D_Listener_SetAttributes(const float* position, const float* velocity, float fx, float fy,
                                      float fz, float tx, float ty, float tz) {
  Lib& g = L();
  std::lock_guard<std::mutex> hold(g.lock);
  // A null position or velocity leaves the stored one as it was, while the orientation is always
  // replaced.
  if (position)
    memcpy(g.listenerPos, position, sizeof(g.listenerPos));
  if (velocity)
    memcpy(g.listenerVel, velocity, sizeof(g.listenerVel));
  const float fwd[3] = {fx, fy, fz}, up[3] = {tx, ty, tz};
  memcpy(g.listenerFwd, fwd, sizeof(fwd));
  memcpy(g.listenerUp, up, sizeof(up));
  if (g.initialised)
    ApplyGlobals();
}

void FSOUND_3D_Listener_GetAttributes(float* position, float* velocity, float* fx, float* fy, float* fz,
                                      float* tx, float* ty, float* tz) {
  Lib& g = L();
  std::lock_guard<std::mutex> hold(g.lock);
  if (position)
    memcpy(position, g.listenerPos, sizeof(g.listenerPos));
  if (velocity)
    memcpy(velocity, g.listenerVel, sizeof(g.listenerVel));
  float* out[6] = {fx, fy, fz, tx, ty, tz};
  const float in[6] = {g.listenerFwd[0], g.listenerFwd[1], g.listenerFwd[2],
                       g.listenerUp[0], g.listenerUp[1], g.listenerUp[2]};
  for (int i = 0; i < 6; ++i)
    if (out[i])
      *out[i] = in[i];
}

// ---- streams ---------------------------------------------------------------------------------
FSOUND_STREAM* FSOUND_Stream_Open(const char* name, unsigned int mode, int, int) {
  if (!name || !*name) {
    Fail(FMOD_ERR_INVALID_PARAM);
    return nullptr;
  }
  OsSndDecoder* decoder = nullptr;
  // A 3-D stream asks for a mono downmix, because OpenAL does not place stereo buffers in space.
  int err = OsSndDecoderOpen(name, (mode & FSOUND_HW3D) != 0, &decoder);
  if (err != FMOD_ERR_NONE) {
    Fail(err);
    return nullptr;
  }
  void* mem = OsSndAlloc(sizeof(FSOUND_STREAM));
  OsSndDecoderInfo info;
  OsSndDecoderGetInfo(decoder, &info);
  int16_t* pcm = static_cast<int16_t*>(OsSndAlloc(sizeof(int16_t) * kBufferFrames * (size_t)info.channels));
  // Both allocations are checked together; OsSndFree accepts null, so one cleanup path covers
  // either failing.
  if (!mem || !pcm) {
    OsSndFree(mem);
    OsSndFree(pcm);
    OsSndDecoderClose(decoder);
    Fail(FMOD_ERR_MEMORY);
    return nullptr;
  }
  FSOUND_STREAM* s = new (mem) FSOUND_STREAM{};
  s->decoder = decoder;
  s->info = info;
  s->mode = mode;
  s->loopCount = (mode & FSOUND_LOOP_NORMAL) ? -1 : 0;
  s->loopsLeft = s->loopCount;
  s->channel = -1;
  s->sample = {s, 1.0f, kDefaultMaxDistance};
  s->pcm = pcm;
  Ok();
  return s;
}

int FSOUND_Stream_PlayEx(int channel, FSOUND_STREAM* stream, void*, signed char paused) {
  Lib& g = L();
  std::unique_lock<std::mutex> hold(g.lock);
  if (!g.initialised)
    return Fail(FMOD_ERR_UNINITIALIZED), -1;
  if (!stream || (channel != FSOUND_FREE && (channel < 0 || channel >= g.channelCount)))
    return Fail(FMOD_ERR_INVALID_PARAM), -1;
  int index = channel;
  // Stops at the first free channel, because setting index ends the loop condition.
  for (int i = 0; index == FSOUND_FREE && i < g.channelCount; ++i)
    if (!g.channels[i].stream)
      index = i;
  if (index == FSOUND_FREE)
    return Fail(FMOD_ERR_CHANNEL_ALLOC), -1;
  // A stream has one decoder and can be on one channel only, so playing it again takes it off its
  // present channel.
  if (stream->channel >= 0)
    ReleaseChannel(g.channels[stream->channel]);
  Channel& ch = g.channels[index];
  if (ch.stream)
    StopStream(hold, ch.stream);
  // A stream not yet at its end keeps its position, so a FSOUND_Stream_SetTime made beforehand
  // decides where playback starts.
  if (stream->decodeDone)
    Rewind(stream);   // played to its end before: start again
  ch.stream = stream;
  stream->channel = index;
  ch.volume = 255;
  ch.frequency = stream->info.rate;
  ch.paused = paused != 0;
  ch.muted = false;
  memset(ch.position, 0, sizeof(ch.position));
  memset(ch.velocity, 0, sizeof(ch.velocity));
  ApplyGain(ch);
  ApplyPitch(ch);
  ApplyPlacement(ch);
  // Taken before Feed, because a stream with no frames is released there and the generation moves
  // on. The caller then holds a handle that is simply no longer playing.
  int handle = HandleOf(ch);
  Feed(ch);
  g.error = FMOD_ERR_NONE;
  return handle;
}

signed char FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* userdata) {
  if (!stream)
    return Fail(FMOD_ERR_INVALID_PARAM);
  std::unique_lock<std::mutex> hold(L().lock);
  // Once this returns on another thread, the old callback is not running and won't run again, so
  // its user data may be freed. Replacing it with a new callback does not wait, and a pending end
  // then calls the new one.
  if (!callback) {
    CancelEndCallback(stream);
    WaitEndCallback(hold, stream);
  }
  stream->endCallback = callback;
  stream->endUser = userdata;
  return Ok();
}

signed char FSOUND_Stream_SetLoopCount(FSOUND_STREAM* stream, int count) {
  if (!stream || count < -1)
    return Fail(FMOD_ERR_INVALID_PARAM);
  std::lock_guard<std::mutex> hold(L().lock);
  // Takes effect only for streams opened with FSOUND_LOOP_NORMAL, which DecodeBlock tests first.
  // Blocks already queued are not affected.
  stream->loopCount = count;
  stream->loopsLeft = count;
  return Ok();
}

signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream) {
  if (!stream)
    return Fail(FMOD_ERR_INVALID_PARAM);
  std::unique_lock<std::mutex> hold(L().lock);
  StopStream(hold, stream);
  return Ok();
}

signed char FSOUND_Stream_Close(FSOUND_STREAM* stream) {
  if (!stream)
    return Fail(FMOD_ERR_INVALID_PARAM);
  std::unique_lock<std::mutex> hold(L().lock);
  StopStream(hold, stream);
  stream->endCallback = nullptr;
  // StopStream has waited for a callback running on the streaming thread, so this is still set
  // only when the call comes from inside that callback.
  if (stream->endRunning)
    stream->closeDeferred = true;   // closed from its own callback: freed when it returns
  else
    FreeStream(stream);
  return Ok();
}

int FSOUND_Stream_GetLengthMs(FSOUND_STREAM* stream) {
  if (!stream)
    return Fail(FMOD_ERR_INVALID_PARAM), 0;
  // The product is 64-bit, and the result is capped to fit an int: 66150 frames at 44100 Hz give
  // 1500 ms.
  int64_t ms = stream->info.frames * 1000 / stream->info.rate;
  return ms > 0x7FFFFFFF ? 0x7FFFFFFF : (int)ms;
}

signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int milliseconds) {
  if (!stream || milliseconds < 0)
    return Fail(FMOD_ERR_INVALID_PARAM);
  std::lock_guard<std::mutex> hold(L().lock);
  int64_t frame = (int64_t)milliseconds * stream->info.rate / 1000;
  // Seeking exactly to the end is allowed; the next decode then ends the stream or starts its next
  // loop.
  if (frame > stream->info.frames || !OsSndDecoderSeek(stream->decoder, frame))
    return Fail(FMOD_ERR_INVALID_PARAM);
  stream->decodeDone = false;
  if (stream->channel >= 0) {
    Channel& ch = L().channels[stream->channel];
    // Drops the blocks decoded from the old position, so the jump is heard at once rather than
    // after the ring has played out.
    Unqueue(ch);
    Feed(ch);
  }
  return Ok();
}

FSOUND_SAMPLE* FSOUND_Stream_GetSample(FSOUND_STREAM* stream) {
  if (!stream)
    return Fail(FMOD_ERR_INVALID_PARAM), nullptr;
  // The sample is part of the stream: it is not freed separately and is gone once the stream is
  // closed.
  return &stream->sample;
}

signed char FSOUND_Sample_SetMinMaxDistance(FSOUND_SAMPLE* sample, float minimum, float maximum) {
  // The negated comparisons also refuse NaN, which would pass a plain minimum <= 0 test.
  if (!sample || !(minimum > 0.0f) || !(maximum >= minimum))
    return Fail(FMOD_ERR_INVALID_PARAM);
  std::lock_guard<std::mutex> hold(L().lock);
  sample->minDistance = minimum;
  sample->maxDistance = maximum;
  FSOUND_STREAM* s = sample->stream;
  if (L().initialised && s->channel >= 0 && Is3D(s))
    ApplyDistances(L().channels[s->channel]);
  return Ok();
}

// ---- name tables -----------------------------------------------------------------------------
const char* OsSndLibGetOutputName(int output) {
  return output >= 0 && output < FSOUND_OUTPUT_COUNT ? kOutputNames[output] : nullptr;
}

const char* OsSndLibGetMixerName(int mixer) {
  return mixer >= 0 && mixer < FSOUND_MIXER_MAX ? kMixerNames[mixer] : nullptr;
}

void OsSndLibSetLogProc(OSSNDLOGPROC proc) { L().logProc = proc; }

// When no thread runs, the stored id is the default one, which equals no running thread's id, so
// the answer is 0.
int OsSndLibIsStreamThread() { return L().streamThreadId.load() == std::this_thread::get_id(); }
