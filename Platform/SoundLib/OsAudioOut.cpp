/*
 * Keeps one audio output in a static state object that the exported functions share, mostly under
 * its lock. The first open creates an OpenAL device and context, and the last close tears them
 * down. Loopback kinds pull sound in blocks: the registered feeders run first, then OpenAL renders
 * the block, and then it goes to the WAV file if one is set. Those blocks are driven by a
 * background thread for the silent kind and by the caller for the non-realtime kind. A device
 * output is mixed by OpenAL itself, so no block is rendered here and feeders are not called.
 */
#include "SoundLib/OsAudioOut.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr uint32_t kRenderBlock  = 2048;   // frames per mixed block of a loopback output
constexpr uint32_t kMaxFeeders   = 8;
constexpr uint32_t kMaxDevices   = 32;
constexpr uint32_t kMaxElapsedMs = 1000;

struct Feeder {
  OSAUDIOFEEDPROC proc;
  void*           context;
};

struct WaveFile {
  FILE*    file;
  uint32_t dataBytes;
};

struct AudioOut {
  std::mutex              lock;        // open state and feeders; held while rendering
  // Zero means closed; device and context are valid only while this is above zero.
  int                     references;
  OSAUDIOKIND             kind;
  int                     rate;
  ALCdevice*              device;
  ALCcontext*             context;
  Feeder                  feeders[kMaxFeeders];
  uint32_t                feederCount;
  WaveFile                wave;
  uint32_t                lastRenderMs;
  std::thread             silentThread;
  std::atomic<bool>       silentQuit;
  std::mutex              quitLock;    // with quitWake: ends the silent thread's wait at once
  std::condition_variable quitWake;
  std::atomic<uint64_t>   mixNs;       // time spent mixing (or feeding a device output)
  std::atomic<uint64_t>   bufferNs;    // audio time mixed
  std::chrono::steady_clock::time_point loadStart;
  char                    deviceNames[kMaxDevices][256];
  int                     deviceCount;

  // A process that ends with the output open must not die on a joinable thread.
  ~AudioOut() {
    StopSilent();
  }

  // Does nothing when no thread was started or it was already joined. The caller must not hold
  // lock, because the thread takes it for each block and the join would never return.
  void StopSilent() {
    if (!silentThread.joinable())
      return;
    {
      // Setting the flag under quitLock keeps the thread from testing it, missing the notification
      // and then sleeping out its whole wait.
      std::lock_guard<std::mutex> quit(quitLock);
      silentQuit = true;
    }
    quitWake.notify_all();
    silentThread.join();
  }
};

// Built on the first call with every plain member zeroed, so it starts closed, with no feeders, no
// file and no device list.
AudioOut& Out() {
  static AudioOut s_out{};
  return s_out;
}

uint64_t NowNs() {
  return (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch()).count();
}

uint32_t NowMs() { return (uint32_t)(NowNs() / 1000000); }

void PutU16(unsigned char* p, uint32_t v) { p[0] = (unsigned char)v; p[1] = (unsigned char)(v >> 8); }
// Low byte first whatever the host order: 0x12345678 is stored as 78 56 34 12.
void PutU32(unsigned char* p, uint32_t v) { PutU16(p, v & 0xFFFF); PutU16(p + 2, v >> 16); }

// Written twice per file: first with size 0 to reserve the 44 bytes, then with the real size when
// the file is finished. The final seek returns to the end so samples are appended after the
// header. A stereo 16-bit frame takes 4 bytes, so 48000 Hz gives 192000 bytes per second.
void WriteWaveHeader(FILE* file, int rate, uint32_t dataBytes) {
  unsigned char h[44];
  memcpy(h, "RIFF", 4);      PutU32(h + 4, 36 + dataBytes);
  memcpy(h + 8, "WAVEfmt ", 8); PutU32(h + 16, 16);
  PutU16(h + 20, 1);         PutU16(h + 22, 2);
  PutU32(h + 24, (uint32_t)rate); PutU32(h + 28, (uint32_t)rate * 4);
  PutU16(h + 32, 4);         PutU16(h + 34, 16);
  memcpy(h + 36, "data", 4); PutU32(h + 40, dataBytes);
  fseek(file, 0, SEEK_SET);
  fwrite(h, 1, sizeof(h), file);
  fseek(file, 0, SEEK_END);
}

void FinishWave(AudioOut& o) {
  if (!o.wave.file)
    return;
  WriteWaveHeader(o.wave.file, o.rate, o.wave.dataBytes);
  fclose(o.wave.file);
  o.wave = {};
}

// count may not exceed kRenderBlock, the size of pcm. Samples beyond full scale are clamped rather
// than wrapped: 1.5 becomes 32767 and 0.5 becomes 16383. dataBytes grows by the bytes fwrite
// reports, so a short write is not counted in full.
void AppendWave(AudioOut& o, const float* frames, uint32_t count) {
  int16_t pcm[kRenderBlock * 2];
  for (uint32_t i = 0; i < count * 2; ++i) {
    float v = frames[i] * 32767.0f;
    pcm[i] = (int16_t)(v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : (int)v);
  }
  o.wave.dataBytes += (uint32_t)fwrite(pcm, 1, count * 4, o.wave.file);
}

// One block of at most kRenderBlock frames; o.lock is held.
void RenderBlock(AudioOut& o, float* out, uint32_t frames) {
  // Feeders run before the render so that what they queue is there for this block. They run with
  // the lock held, so a feeder must not call functions here that take it, such as adding or
  // removing a feeder.
  for (uint32_t i = 0; i < o.feederCount; ++i)
    o.feeders[i].proc(o.feeders[i].context, frames);
  // Discarded output still needs a destination, and the WAV file takes its samples from it.
  float scratch[kRenderBlock * 2];
  float* dest = out ? out : scratch;
  uint64_t start = NowNs();
  alcRenderSamplesSOFT(o.device, dest, (ALCsizei)frames);
  o.mixNs += NowNs() - start;
  o.bufferNs += (uint64_t)frames * 1000000000ull / (uint64_t)o.rate;
  if (o.wave.file)
    AppendWave(o, dest, frames);
}

// Needs o.lock held. 5000 frames are mixed as 2048, 2048 and 904; zero frames do nothing.
void RenderLocked(AudioOut& o, float* out, uint32_t frames) {
  while (frames) {
    uint32_t n = frames < kRenderBlock ? frames : kRenderBlock;
    RenderBlock(o, out, n);
    if (out)
      out += n * 2;
    frames -= n;
  }
}

// "No Sound": mixes in real time so that streams move on and end, then drops the output.
void SilentThread() {
  AudioOut& o = Out();
  uint64_t next = NowNs();
  // At 48000 Hz a block lasts 42666666 ns, about 43 ms.
  const uint64_t blockNs = (uint64_t)kRenderBlock * 1000000000ull / (uint64_t)o.rate;
  while (!o.silentQuit.load()) {
    {
      std::lock_guard<std::mutex> hold(o.lock);
      RenderBlock(o, nullptr, kRenderBlock);
    }
    // The deadline advances by whole blocks instead of restarting from the current time, so mixing
    // time and late wake-ups do not add up. A thread that is slightly late skips the wait until it
    // has caught up.
    next += blockNs;
    uint64_t now = NowNs();
    if (next > now) {
      std::unique_lock<std::mutex> quit(o.quitLock);
      o.quitWake.wait_for(quit, std::chrono::nanoseconds(next - now), [&o] { return o.silentQuit.load(); });
    } else if (now - next > 100 * blockNs) {
      next = now;   // far behind (a stopped debugger): do not race to catch up
    }
  }
}

// The float stereo format must match the buffers RenderBlock passes. On failure nothing stays open
// and null is returned.
ALCdevice* OpenLoopback(int rate, int refreshMs, ALCcontext** context) {
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device)
    return nullptr;
  ALCint attrs[16];
  int n = 0;
  attrs[n++] = ALC_FORMAT_CHANNELS_SOFT; attrs[n++] = ALC_STEREO_SOFT;
  attrs[n++] = ALC_FORMAT_TYPE_SOFT;     attrs[n++] = ALC_FLOAT_SOFT;
  attrs[n++] = ALC_FREQUENCY;            attrs[n++] = rate;
  attrs[n++] = ALC_HRTF_SOFT;            attrs[n++] = ALC_FALSE;
  attrs[n++] = ALC_OUTPUT_LIMITER_SOFT;  attrs[n++] = ALC_FALSE;
  // OpenAL takes a rate in Hz, not a period: 20 ms becomes 50.
  if (refreshMs > 0) { attrs[n++] = ALC_REFRESH; attrs[n++] = 1000 / refreshMs; }
  attrs[n] = 0;
  *context = alcCreateContext(device, attrs);
  if (!*context) {
    alcCloseDevice(device);
    return nullptr;
  }
  return device;
}

ALCdevice* OpenDevice(const char* name, int rate, int refreshMs, ALCcontext** context) {
  ALCdevice* device = alcOpenDevice(name);
  if (!device)
    return nullptr;
  ALCint attrs[8];
  int n = 0;
  attrs[n++] = ALC_FREQUENCY; attrs[n++] = rate;
  if (refreshMs > 0) { attrs[n++] = ALC_REFRESH; attrs[n++] = 1000 / refreshMs; }
  attrs[n] = 0;
  *context = alcCreateContext(device, attrs);
  if (!*context) {
    alcCloseDevice(device);
    return nullptr;
  }
  return device;
}

// Fills the table once; later calls reuse it, so devices plugged in afterwards do not appear, and
// returned name pointers keep their contents. OpenAL's list is a run of terminated strings closed
// by an empty one. Names are cut at 255 characters.
void EnumerateDevices(AudioOut& o) {
  if (o.deviceCount)
    return;
  const char* list = nullptr;
  if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
    list = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
  else if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT"))
    list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  // Index 0 is always the default device; the named ones follow.
  snprintf(o.deviceNames[0], sizeof(o.deviceNames[0]), "%s", "Default device");
  o.deviceCount = 1;
  for (; list && *list && o.deviceCount < (int)kMaxDevices; list += strlen(list) + 1)
    snprintf(o.deviceNames[o.deviceCount++], sizeof(o.deviceNames[0]), "%s", list);
}

}  // namespace

int OsAudioOutOpen(OSAUDIOKIND kind, const char* device, int rate, int refreshMs) {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> hold(o.lock);
  if (o.references) {
    ++o.references;
    return 1;
  }
  // Checked only for the first opener. It also keeps the divisions by o.rate away from zero.
  if (rate < 8000 || rate > 192000)
    return 0;
  ALCcontext* context = nullptr;
  ALCdevice* dev = kind == OSAUDIO_DEVICE ? OpenDevice(device, rate, refreshMs, &context)
                                          : OpenLoopback(rate, refreshMs, &context);
  if (!dev)
    return 0;
  // The context must be current before the distance model is set, since that call acts on the
  // current context.
  alcMakeContextCurrent(context);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  o.device = dev;
  o.context = context;
  o.kind = kind;
  o.rate = rate;
  o.references = 1;
  o.mixNs = 0;
  o.bufferNs = 0;
  o.loadStart = std::chrono::steady_clock::now();
  o.lastRenderMs = NowMs();
  if (kind == OSAUDIO_SILENT) {
    // A previous close leaves the flag true, so it is cleared before the new thread can test it.
    // The rate must be stored by now too, because the thread reads it before taking the lock.
    o.silentQuit = false;
    o.silentThread = std::thread(SilentThread);
  }
  return 1;
}

void OsAudioOutClose() {
  AudioOut& o = Out();
  std::unique_lock<std::mutex> hold(o.lock);
  if (!o.references || --o.references)
    return;
  // The lock is released for the join because the thread may be waiting for it to render its next
  // block.
  if (o.silentThread.joinable()) {
    hold.unlock();
    o.StopSilent();
    hold.lock();
  }
  FinishWave(o);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(o.context);
  alcCloseDevice(o.device);
  o.context = nullptr;
  o.device = nullptr;
  // Registrations end with the last close; users must add their feeders again after reopening.
  o.feederCount = 0;
}

int OsAudioOutIsOpen() { return Out().references > 0; }

OSAUDIOKIND OsAudioOutGetKind() { return Out().kind; }

int OsAudioOutGetRate() { return Out().rate; }

int OsAudioOutGetNumDevices() {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> hold(o.lock);
  EnumerateDevices(o);
  return o.deviceCount;
}

const char* OsAudioOutGetDeviceName(int index) {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> hold(o.lock);
  EnumerateDevices(o);
  return index >= 0 && index < o.deviceCount ? o.deviceNames[index] : nullptr;
}

// A pair added twice is called twice per block. Once kMaxFeeders entries are in use, further ones
// are ignored.
void OsAudioOutAddFeeder(OSAUDIOFEEDPROC proc, void* context) {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> hold(o.lock);
  if (o.feederCount < kMaxFeeders)
    o.feeders[o.feederCount++] = {proc, context};
}

void OsAudioOutRemoveFeeder(OSAUDIOFEEDPROC proc, void* context) {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> hold(o.lock);
  for (uint32_t i = 0; i < o.feederCount; ++i) {
    if (o.feeders[i].proc != proc || o.feeders[i].context != context)
      continue;
    // The last entry fills the gap, so the calling order of the remaining feeders can change.
    o.feeders[i] = o.feeders[--o.feederCount];
    return;
  }
}

int OsAudioOutRender(float* out, uint32_t frames) {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> hold(o.lock);
  if (!o.references || o.kind != OSAUDIO_NONREALTIME)
    return 0;
  RenderLocked(o, out, frames);
  // Restarts the elapsed count, so OsAudioOutRenderElapsed does not mix again for the time before
  // this call.
  o.lastRenderMs = NowMs();
  return 1;
}

void OsAudioOutRenderElapsed() {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> hold(o.lock);
  if (!o.references || o.kind != OSAUDIO_NONREALTIME)
    return;
  uint32_t now = NowMs();
  // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 5
  // gives 11.
  uint32_t elapsed = now - o.lastRenderMs;
  if (elapsed > kMaxElapsedMs)
    elapsed = kMaxElapsedMs;
  uint32_t frames = (uint32_t)((uint64_t)elapsed * (uint64_t)o.rate / 1000);
  if (!frames)
    return;
  RenderLocked(o, nullptr, frames);
  // Keep the remainder of the millisecond count so no time is lost between calls.
  o.lastRenderMs += (uint32_t)((uint64_t)frames * 1000 / (uint64_t)o.rate);
}

int OsAudioOutSetWaveFile(const char* path) {
  AudioOut& o = Out();
  std::lock_guard<std::mutex> hold(o.lock);
  // The current recording is finished first, even if opening the new path then fails.
  FinishWave(o);
  if (!path)
    return 1;
  if (!o.references || o.kind != OSAUDIO_NONREALTIME)
    return 0;
  FILE* file = fopen(path, "wb");
  if (!file)
    return 0;
  o.wave.file = file;
  o.wave.dataBytes = 0;
  WriteWaveHeader(file, o.rate, 0);
  return 1;
}

float OsAudioOutGetCPUUsage() {
  AudioOut& o = Out();
  if (!o.references)
    return 0.0f;
  // Loopback kinds compare mixing time with audio produced: 1 ms spent on a 42.7 ms block is about
  // 2.3 percent. A device output has no such blocks, so wall time since opening is the base.
  if (o.kind != OSAUDIO_DEVICE) {
    uint64_t buffer = o.bufferNs.load();
    return buffer ? (float)(100.0 * (double)o.mixNs.load() / (double)buffer) : 0.0f;
  }
  double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - o.loadStart).count();
  return wall > 0 ? (float)(100.0 * (double)o.mixNs.load() / wall) : 0.0f;
}

// An atomic add without the lock, so it may be called from within a feeder.
void OsAudioOutAddWorkTime(uint64_t nanoseconds) { Out().mixNs += nanoseconds; }
