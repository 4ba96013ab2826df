// The sound layer: Sound records over the sound library's streams and channels.
#include "Os/OsSound.h"

#include "Base/CDataAllocator.h"
#include "Os/OsHooks.h"
#include "Os/OsSoundLibApi.h"
#include "Os/Time.h"
#include "Quillan/C33Matrix.h"
#include "YErr.h"
#include "YInterlocked.h"
#include "YLock.h"
#include "YLog.h"
#include "YMem.h"
#include "YStr.h"

#include <cmath>
#include <new>

using NQuillan::C33Matrix;
using NQuillan::C3Vector;

// Plays streamed sounds through the sound library and keeps one pooled Sound record for each, from
// creation until Destroy. Creation checks the category limit and the name, opens the stream and,
// unless asked to start paused, puts it on a channel; settings made without a channel are stored
// and applied at the start. Intrusive lists hold the records that need periodic work, and Update,
// run from the idle event, goes through them: finished streams, fades, tracked positions, spread,
// then distance culling. The library's thread touches only the finished list, under its lock.
// Initialize must succeed before Update is hooked to the idle event, and Shutdown destroys the
// remaining records before it closes the library.
SOUNDPOSITIONCALLBACK Sound::s_positionCallback = nullptr;

namespace {

// Only the low eight bits of a caller's flags reach the record; CreateStream masks off the rest.
constexpr uint32_t s_callerFlags      = 0xFF;
// Indexed by category and compared with s_categoryCount in CanCreate: category 0 is in effect
// unlimited, category 1 allows one sound on a channel, category 2 allows two.
constexpr int32_t  s_categoryLimit[SOUND_CATEGORIES] = {0x7FFFFFFF, 1, 2};
// Below this FadeIn ignores the request, while FadeOut stops the sound at once.
constexpr float    s_minFadeSeconds   = 0.1f;
constexpr float    s_halfPi           = 1.5707964f;
constexpr uint32_t s_poolBlocksPerChunk = 40;
constexpr const char* s_logName       = "Sound.log";
constexpr const char* s_memTag        = "FMod";

const char* const s_outputNames[FSOUND_OUTPUT_COUNT] = {
  "No Sound", "Windows Mulimedia", "Direct Sound", "A3D", "Open Sound System",
  "Enlightment Sound Daemon", "Alsa", "ASIO", "XBox", "PlayStation 2", "Mac Sound Manager",
  "Gamecube", "No Sound (non-realtime)",
};
const char* const s_mixerNames[FSOUND_MIXER_MAX] = {
  "Low quality autodetect", "Blend mode (obsolete)", "MMXP5 (obsolete)", "MMXP6 (obsolete)",
  "Autodetect", "FPU", "MMXP5", "MMXP6", "Low quality mono", "Mono",
};

// ---- layer state -----------------------------------------------------------------------------
TYList<Sound, &Sound::m_allLink>      s_allSounds;
// A record can be on several lists at once because each list uses its own link member. For the
// fade, tracked, spread and distance lists a flag bit in m_flags mirrors membership, so change
// them through Join and Leave only.
TYList<Sound, &Sound::m_fadeLink>     s_fadeSounds;
TYList<Sound, &Sound::m_trackedLink>  s_trackedSounds;
TYList<Sound, &Sound::m_spreadLink>   s_spreadSounds;
TYList<Sound, &Sound::m_distanceLink> s_distanceSounds;
// Filled by the library's thread and emptied by Update, so it is touched only under
// s_finishedLock. No flag bit mirrors it, since m_flags is not guarded by that lock.
TYList<Sound, &Sound::m_finishedLink> s_finishedSounds;
YLazyCritSect                         s_finishedLock;

// Built on the first call, so the pool does not depend on the order in which globals are
// constructed.
CDataAllocator& Pool() {
  static CDataAllocator s_pool(sizeof(Sound), s_poolBlocksPerChunk);
  return s_pool;
}

// Number of records per category that hold the SOUND_COUNTED flag, which means those started on a
// channel; a record created paused is not in it yet.
volatile int32_t s_categoryCount[SOUND_CATEGORIES];
float            s_effectsVolume = 1.0f;
float            s_musicVolume   = 0.5f;
// -1 means never set, so the first SetMuted call takes effect with either value. Code that asks
// whether effects are muted must compare with 1, as -1 is also non-zero.
int              s_muted         = -1;
int32_t          s_outputRate    = 44100;
HYLOG            s_log           = 0;
// Zero for the first log opened; Initialize then adds YLOG_APPEND, so a later call adds to the
// log.
uint32_t         s_logFlags      = 0;
int              s_initialized   = 0;

const SOUNDLIBAPI& Lib() {
  return *OsSoundLibApi();
}

// ---- axes --------------------------------------------------------------------------------------
void ToLib(const C3Vector& v, float out[3]) {
  // Game (x, y, z) becomes library (-y, z, x): (1, 2, 3) gives (-2, 3, 1). Directions and
  // velocities take the same mapping as positions.
  out[0] = -v.y;
  out[1] = v.z;
  out[2] = v.x;
}

// Exact inverse of ToLib: (-2, 3, 1) gives (1, 2, 3) again. Change the two together, or the
// listener position read back in Update no longer matches the sounds' positions.
C3Vector FromLib(const float in[3]) {
  return C3Vector(in[2], -in[0], in[1]);
}

// ---- list membership by flag ---------------------------------------------------------------------
template <class LIST>
void Join(LIST& list, Sound* sound, uint32_t flag) {
  // A second Join is a no-op, so callers need not ask first; a fade restarted on a record already
  // in the list just gets its new rate and start time.
  if (sound->m_flags & flag)
    return;
  list.Link(sound);
  sound->m_flags |= flag;
}

// Does nothing unless the flag is set, so Stop can call it for lists the record never joined.
template <class LIST>
void Leave(LIST& list, Sound* sound, uint32_t flag) {
  if (!(sound->m_flags & flag))
    return;
  list.Unlink(sound);
  sound->m_flags &= ~flag;
}

// ---- library callbacks -------------------------------------------------------------------------
void* MemAlloc(unsigned int size) {
  return YMemAlloc(size, s_memTag, 0, 0);
}

void* MemReAlloc(void* ptr, unsigned int size) {
  return YMemReAlloc(ptr, size, s_memTag, 0, 0);
}

void MemFree(void* ptr) {
  if (ptr)
    YMemFree(ptr, s_memTag, 0, 0);
}

// Cache handles are below 0x10000 and never 0, so they pass as the library's handle pointer.
void* FileOpen(const char* name) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(Lib().CacheOpen(name)));
}

// Undoes the cast in FileOpen; the pointer is only a number in disguise and must never be
// dereferenced.
uint32_t CacheHandle(void* handle) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

void FileClose(void* handle) {
  Lib().CacheClose(CacheHandle(handle));
}

int FileRead(void* buffer, int size, void* handle) {
  return Lib().CacheRead(buffer, size, CacheHandle(handle));
}

int FileSeek(void* handle, int pos, signed char mode) {
  return Lib().CacheSeek(CacheHandle(handle), pos, mode);
}

int FileTell(void* handle) {
  return Lib().CacheTell(CacheHandle(handle));
}

// The library's own lines join the layer's in "Sound.log", through the one handle and in order.
void LibraryLine(const char* line) {
  // The line goes in as an argument and not as the format, so a percent sign in the library's text
  // is printed as it is.
  YLogWrite(s_log, "%s", line);
}

// Library thread: only queues the record; Update takes it from there.
signed char StreamEnd(FSOUND_STREAM*, void*, int, void* param) {
  YASSERT(param);
  if (!param)
    return 0;
  // This runs beside the main thread, so the record is neither stopped nor freed here; the lock
  // covers just the link into the queue that Update pops from.
  TYLockGuard<YLazyCritSect> hold(s_finishedLock);
  s_finishedSounds.Link(static_cast<Sound*>(param), STPL_LINK_AFTER, nullptr);
  return 0;
}

int IdleHandler(const void*, void*) {
  Sound::Update();
  return 1;
}

// ---- initialisation ----------------------------------------------------------------------------
struct SoundSettings {
  // For the fields that default to -1 it means no choice was made: StartLibrary passes -1 on for
  // the output, turns it into driver 0 or the autodetect mixer, and skips the hardware channel
  // setters.
  int32_t output         = -1;
  int32_t driver         = -1;
  int32_t mixer          = -1;
  int32_t bufferSize     = 0;
  int32_t minHardware    = -1;
  int32_t maxHardware    = -1;
  int32_t mixRate        = 44100;
  int32_t softwareChannels = 12;
  int32_t initFlags      = 128;
  float   distanceFactor = 1.0f;
  float   dopplerFactor  = 1.0f;
  float   rolloffFactor  = 1.0f;
  int32_t memoryCache    = 1;
};

// The getters write straight into the fields, so a default stands wherever a getter leaves its
// argument alone.
void ReadSettings(SoundSettings& s, SOUNDGETPARAMINT getInt, SOUNDGETPARAMFLOAT getFloat) {
  getInt("SoundOutputSystem", &s.output);
  getInt("SoundDriver", &s.driver);
  getInt("SoundMixer", &s.mixer);
  getInt("SoundBufferSize", &s.bufferSize);
  getInt("SoundMinHardwareChannels", &s.minHardware);
  getInt("SoundMaxHardwareChannels", &s.maxHardware);
  getInt("SoundMixRate", &s.mixRate);
  getInt("SoundSoftwareChannels", &s.softwareChannels);
  getInt("SoundInitFlags", &s.initFlags);
  getFloat("SoundDistanceFactor", &s.distanceFactor);
  getFloat("SoundDopplerFactor", &s.dopplerFactor);
  getFloat("SoundRolloffFactor", &s.rolloffFactor);
  getInt("SoundMemoryCache", &s.memoryCache);
  // Cleared after the read, so the configuration cannot turn this bit on.
  s.initFlags &= ~0x200;
}

// A setter's failure: logged with its value, and the library's code returned.
int SetterFailed(const char* name, int value) {
  // The code is fetched before anything else is asked of the library, so it belongs to the setter
  // that failed.
  int error = Lib().GetError();
  YLogWrite(s_log, "Error: %s(%i) returned %i", name, value, error);
  return error;
}

// Steps up to and including the library's start; 0 on success.
int StartLibrary(const SoundSettings& s) {
  const SOUNDLIBAPI& lib = Lib();
  // Output, driver, mixer, buffer, memory and file hooks are set before Init, because the library
  // takes them up when it starts. Each value is checked just before its setter, so a bad one
  // returns SOUND_ERR_RANGE with the earlier setters already applied.
  if (s.output < -1 || s.output > FSOUND_OUTPUT_NOSOUND_NONREALTIME)
    return SOUND_ERR_RANGE;
  if (!lib.SetOutput(s.output))
    return SetterFailed("FSOUND_SetOutput", s.output);

  // Counted after SetOutput, as the list of drivers depends on the output system chosen.
  int drivers = lib.GetNumDrivers();
  if (s.driver < -1 || s.driver >= drivers)
    return SOUND_ERR_RANGE;
  int driver = s.driver == -1 ? 0 : s.driver;
  if (!lib.SetDriver(driver))
    return SetterFailed("FSOUND_SetDriver", driver);

  if (s.mixer < -1 || s.mixer >= FSOUND_MIXER_MAX)
    return SOUND_ERR_RANGE;
  int mixer = s.mixer == -1 ? FSOUND_MIXER_AUTODETECT : s.mixer;
  if (!lib.SetMixer(mixer))
    return SetterFailed("FSOUND_SetMixer", mixer);

  if (s.bufferSize < 0)
    return SOUND_ERR_RANGE;
  // 0 keeps the library's own buffer size, and LogStarted then reports it as "default".
  if (s.bufferSize && !lib.SetBufferSize(s.bufferSize))
    return SetterFailed("FSOUND_SetBufferSize", s.bufferSize);

  lib.SetHWND(nullptr);   // the library needs no window here

  if (s.minHardware < -1 || s.maxHardware < -1)
    return SOUND_ERR_RANGE;
  if (s.minHardware != -1 && !lib.SetMinHardwareChannels(s.minHardware))
    return SetterFailed("FSOUND_SetMinHardwareChannels", s.minHardware);
  if (s.maxHardware != -1 && !lib.SetMaxHardwareChannels(s.maxHardware))
    return SetterFailed("FSOUND_SetMaxHardwareChannels", s.maxHardware);

  // Done ahead of CacheInitialize and Init, so what those allocate already comes from the YMem
  // wrappers.
  if (!lib.SetMemorySystem(nullptr, 0, MemAlloc, MemReAlloc, MemFree)) {
    int error = lib.GetError();
    YLogWrite(s_log, "Error: FSOUND_SetMemorySystem(NULL, 0, <YMem wrappers>) returned %i", error);
    return error;
  }
  YLogWrite(s_log, "memory system configured: YMem wrappers");

  lib.CacheInitialize(s.memoryCache);
  lib.File_SetCallbacks(FileOpen, FileClose, FileRead, FileSeek, FileTell);
  lib.D3_SetDistanceFactor(s.distanceFactor);
  lib.D3_SetDopplerFactor(s.dopplerFactor);
  lib.D3_SetRolloffFactor(s.rolloffFactor);

  if (!lib.Init(s.mixRate, s.softwareChannels, (unsigned)s.initFlags)) {
    int error = lib.GetError();
    YLogWrite(s_log, "Error: FSOUND_Init(%i, %i, %i) returned %i", s.mixRate, s.softwareChannels,
              s.initFlags, error);
    return error;
  }
  return 0;
}

// An index outside the table, such as an error value from the library, gives an empty string and
// no read past the end.
const char* NameOr(const char* const* table, int count, int index) {
  return index >= 0 && index < count ? table[index] : "";
}

// Reads output, driver and mixer back from the library and not from the settings, because a
// setting of -1 says nothing about what was picked.
void LogStarted(const SoundSettings& s) {
  const SOUNDLIBAPI& lib = Lib();
  int output = lib.GetOutput();
  YLogWrite(s_log, "Output system: %i '%s'", output, NameOr(s_outputNames, FSOUND_OUTPUT_COUNT, output));
  int          driver = lib.GetDriver();
  unsigned int caps   = 0;
  lib.GetDriverCaps(driver, &caps);
  const char* driverName = lib.GetDriverName(driver);
  YLogWrite(s_log, "Driver: %i '%s' %08x", driver, driverName ? driverName : "", caps);
  int mixer = lib.GetMixer();
  YLogWrite(s_log, "Mixer: %i '%s'", mixer, NameOr(s_mixerNames, FSOUND_MIXER_MAX, mixer));
  if (s.bufferSize)
    YLogWrite(s_log, "Buffer size: %ims", s.bufferSize);
  else
    YLogWrite(s_log, "Buffer size: default");
  int all      = lib.GetMaxChannels();
  int hardware = lib.GetNumHardwareChannels();
  // The 2D hardware count is what remains: with 44 channels in all, 16 of them 3D hardware and 12
  // software, the line shows 44 - 16 - 12 = 16.
  YLogWrite(s_log, "Channels: %i (%i software, %i 2D hardware(dsound), %i 3D hardware)", all,
            s.softwareChannels, all - hardware - s.softwareChannels, hardware);
  YLogWrite(s_log, "Output rate: %i Hz", lib.GetOutputRate());
  YLogWrite(s_log, "Initialization flags: %08x", (unsigned)s.initFlags);
}

}  // namespace

// ---- the record ----------------------------------------------------------------------------------
Sound::Sound()
  : m_channel(-1), m_stream(nullptr), m_flags(0), m_savedFlags(0), m_fadeStart(0), m_fadeVolume(0),
    m_fadeRate(0.0f), m_spread(0.0f), m_position(0.0f), m_velocity(0.0f), m_sourceId{0, 0},
    m_maxDistance(0.0f), m_volume(1.0f), m_frequency(22050), m_nameHash(0xFFFFFFFF), m_category(0) {}

Sound::~Sound() = default;   // the links unlink themselves

// ---- layer -----------------------------------------------------------------------------------------
int Sound::Initialize(SOUNDGETPARAMINT getParamInt, SOUNDGETPARAMFLOAT getParamFloat,
                      SOUNDGETPARAMSTRING getParamString) {
  YASSERT(getParamInt);
  YASSERT(getParamFloat);
  YASSERT(getParamString);
  if (!getParamInt || !getParamFloat || !getParamString)
    return SOUND_ERR_RANGE;
  // Each call opens the log afresh, even when the layer is already running, so the old handle has
  // to be closed first.
  if (s_log)
    YLogClose(s_log);   // the previous initialisation's handle; its lines are on disk
  YLogCreate(s_logName, s_logFlags, &s_log);
  s_logFlags |= YLOG_APPEND;
  // Hooked up once the log is open and before StartLibrary, so lines the library writes during its
  // setup are kept.
  Lib().SetLogProc(LibraryLine);
  YLogWrite(s_log, "Sound::Initialize()");
  // A repeated call changes no setting: it leaves its lines in the log and reports success.
  if (s_initialized) {
    YLogWrite(s_log, "Already Initialized");
    YLogFlush(s_log);
    return 0;
  }

  SoundSettings settings;
  ReadSettings(settings, getParamInt, getParamFloat);
  int result = StartLibrary(settings);
  // s_initialized is still 0 and the idle handler is not registered, so the caller may try
  // Initialize again.
  if (result) {
    YLogFlush(s_log);
    return result;
  }
  // The rate asked for, not one read back from the library; GetOutputRate returns this value.
  s_outputRate = settings.mixRate;
  LogStarted(settings);
  OsEventRegister(OS_EVENT_ID_IDLE, IdleHandler);
  YLogWrite(s_log, "Sound::Initialize() complete");
  for (uint32_t i = 0; i < SOUND_CATEGORIES; ++i)
    YInterlockedExchange(&s_categoryCount[i], 0);
  s_initialized = 1;
  YLogFlush(s_log);
  return 0;
}

void Sound::Shutdown() {
  // Destroy takes the record off s_allSounds through its destructor, so the head moves on until
  // the list is empty. This comes before Close, because stopping and closing the streams needs the
  // library.
  while (Sound* sound = s_allSounds.Head())
    Destroy(sound);
  if (!s_initialized)
    return;
  const SOUNDLIBAPI& lib = Lib();
  OsEventUnregister(OS_EVENT_ID_IDLE, IdleHandler);
  lib.StopSound(FSOUND_ALL);
  lib.Close();
  // Unhooked only after Close, so lines written while closing still reach the log. The log handle
  // stays open until the next Initialize.
  lib.SetLogProc(nullptr);
  lib.CacheShutdown();
  YLogFlush(s_log);
  s_initialized = 0;
  s_muted       = -1;
}

int Sound::IsInitialized() {
  return s_initialized;
}

void Sound::Update() {
  // Finished streams, queued by the library's thread.
  for (;;) {
    Sound* sound;
    {
      // The lock covers only the removal of one record. Stop and Destroy clear the end callback,
      // which waits for a running one, and that one may itself be waiting for this lock; holding
      // it across them would deadlock.
      TYLockGuard<YLazyCritSect> hold(s_finishedLock);
      sound = s_finishedSounds.Head();
      if (sound)
        s_finishedSounds.Unlink(sound);
    }
    if (!sound)
      break;
    // Without SOUND_KEEP the record is freed here, so a caller's pointer to it is dead once the
    // stream ends. With it the record stays, closed, until Release.
    if (sound->m_flags & SOUND_KEEP)
      sound->Stop();
    else
      Destroy(sound);
  }

  // Fades.
  uint32_t now = OsGetTickCount();
  for (Sound* sound = s_fadeSounds.Head(); sound;) {
    // Fetched first because the body can take the record off the list or free it.
    Sound* next = s_fadeSounds.Next(sound);
    // FadeInMs can queue a record before it has a channel; such a record is skipped until it gets
    // one.
    if (sound->m_channel != -1) {
      YASSERT(sound->m_stream);
      // The unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is
      // 32 ms.
      float delta = sound->m_fadeRate * (float)(int32_t)(now - sound->m_fadeStart);
      // The sign bit tells fade-out from fade-in. A fade-out from volume 0 has the rate -0.0,
      // which a test for less than zero would miss.
      if (std::signbit(sound->m_fadeRate)) {
        // m_fadeVolume is the level at the start of the fade-out: from 200 over 2 seconds the rate
        // is -0.1 per ms, so the level is 150 after 500 ms and reaches 0 after 2000 ms.
        int32_t level = (int32_t)(delta + (float)sound->m_fadeVolume);
        if (level <= 0) {
          // The channel goes first, so the restored pre-fade level is never heard.
          Leave(s_fadeSounds, sound, SOUND_IN_FADE);
          // A sound that is neither culled nor kept has nothing to come back for and is freed. A
          // culled loop is suspended with its stream open; a kept one is stopped.
          if (!(sound->m_flags & (SOUND_OUT_OF_RANGE | SOUND_KEEP))) {
            Destroy(sound);
          } else {
            if (sound->m_flags & SOUND_OUT_OF_RANGE)
              sound->Suspend();
            else
              sound->Stop();
            // The steps of the fade have overwritten m_volume, so the level from before it is put
            // back for a later Resume.
            sound->SetVolumeByte(sound->m_fadeVolume);
          }
        } else {
          sound->SetVolumeByte(level > 255 ? 255 : level);
        }
      } else {
        // A fade-in climbs from 0 and m_fadeVolume is its target: 255 over 2 seconds is 0.1275 per
        // ms, so 127 after one second.
        int32_t level = (int32_t)delta;
        if (level >= sound->m_fadeVolume)
          sound->EndFade();
        else
          sound->SetVolumeByte(level < 0 ? 0 : level);
      }
    }
    sound = next;
  }

  // Positions that follow game objects.
  if (s_positionCallback) {
    // Next is read after the callback has run, so the callback must not destroy the sound or take
    // it off this list.
    for (Sound* sound = s_trackedSounds.Head(); sound; sound = s_trackedSounds.Next(sound)) {
      if (sound->m_channel == -1)
        continue;
      // The callback works on a copy, so when it returns 0 the sound keeps its last position.
      C3Vector position = sound->m_position;
      if (!s_positionCallback(&position, sound->m_sourceId[0], sound->m_sourceId[1]))
        continue;
      sound->m_position = position;
      sound->ApplyPosition(position);
    }
  }

  // Read once for both loops below, so spread and culling measure from the same point.
  C3Vector listener = GetListenerPosition();

  // Spread: the nearer to 1, the more the sound comes from straight below the listener.
  for (Sound* sound = s_spreadSounds.Head(); sound; sound = s_spreadSounds.Next(sound)) {
    if (sound->m_channel == -1)
      continue;
    float    s = sound->m_spread < 0.0f ? 0.0f : (sound->m_spread > 1.0f ? 1.0f : sound->m_spread);
    // Height is dropped, so the sound is turned about the listener at its horizontal distance: 10
    // units away with a spread of 0.5 is still 10 units away, tilted by 45 degrees.
    C3Vector d(sound->m_position.x - listener.x, sound->m_position.y - listener.y, 0.0f);
    // Almost straight above or below, the rotation axis built from d would be close to zero, so
    // the position already set is left.
    if (std::fabs(d.x) < 0.001f && std::fabs(d.y) < 0.001f)
      continue;
    C33Matrix rotation;
    rotation.Rotation(s * s_halfPi, C3Vector(-d.y, d.x, 0.0f), false);
    // Sent to the library only; m_position keeps the real place, which the next pass and the
    // culling need. Running after the tracking loop, it replaces the position sent there.
    sound->ApplyPosition(listener + d * rotation);
  }

  // Distance culling.
  for (Sound* sound = s_distanceSounds.Head(); sound;) {
    // Taken first, as FadeOut may fall through to Stop, which takes the record off this list.
    Sound* next = s_distanceSounds.Next(sound);
    float  d2   = (sound->m_position - listener).SquaredMag();
    if (d2 > sound->m_maxDistance) {
      if (!(sound->m_flags & SOUND_OUT_OF_RANGE)) {
        if (sound->m_flags & SOUND_LOOPING) {
          // The flag is set before the fade so that Update ends it with Suspend and not Destroy,
          // and so that the next pass does not start the fade again.
          sound->m_flags |= SOUND_OUT_OF_RANGE;
          sound->FadeOut(SOUND_CULL_FADE);
        } else if (!sound->IsFadingOut()) {
          // Without the IsFadingOut test each Update would restart the clock from the current,
          // lower level, and the fade would drag on.
          sound->FadeOut(SOUND_CULL_FADE);   // a one-shot fades out once and then ends
        }
      }
    } else if (sound->m_flags & SOUND_OUT_OF_RANGE) {
      sound->m_flags &= ~SOUND_OUT_OF_RANGE;
      // Read before Resume and FadeIn. If the fade-out is still under way, m_volume is a passing
      // level, so the target is the one saved in m_fadeVolume: a sound faded from 200 to 80 climbs
      // back to 200. After Suspend, m_volume is already restored.
      int wasFading = (sound->m_flags & SOUND_IN_FADE) != 0;
      sound->Resume();
      // If Resume got no channel it has closed the stream, and FadeIn then returns without doing
      // anything.
      sound->FadeIn(SOUND_CULL_FADE, wasFading ? (float)sound->m_fadeVolume / 255.0f : sound->m_volume);
    }
    sound = next;
  }

  // Last, so that the positions set above are in place when the library does its own update.
  Lib().Update();
}

// ---- creation ------------------------------------------------------------------------------------
int Sound::CanCreate(uint32_t category, const char* filename, uint32_t flags) {
  if (category >= SOUND_CATEGORIES)
    return 0;
  // Only sounds counted in by StartOnChannel weigh here, so a suspended loop gives its place to
  // others.
  if (s_categoryCount[category] >= s_categoryLimit[category])
    return 0;
  if (!(flags & SOUND_UNIQUE))
    return 1;
  YASSERT(filename);
  if (!filename)
    return 0;
  // The same normalised hash that CreateStream stores, so the comparison is by hash and not by the
  // text of the name.
  uint32_t hash = YStrHash(filename, YSTRHASH_NORMALIZE, 0);
  for (Sound* sound = s_allSounds.Head(); sound; sound = s_allSounds.Next(sound)) {
    // A stopped record (stream closed) no longer sounds.
    if (sound->m_nameHash != hash || !sound->m_stream)
      continue;
    // A namesake in a fade does not block the new sound, unless it is out of range: that one is a
    // culled loop, which comes back when the listener does.
    if (!(sound->m_flags & SOUND_IN_FADE) || (sound->m_flags & SOUND_OUT_OF_RANGE))
      return 0;
  }
  return 1;
}

Sound* Sound::CreateStream(uint32_t category, const char* filename, uint32_t flags, uint32_t mode,
                           int32_t loopCount, int looping, int startPaused) {
  YASSERT(filename);
  if (!filename)
    return nullptr;
  void* block = Pool().GetData(0);
  YASSERTTEXT(block, "sound");
  if (!block)
    return nullptr;
  Sound* sound = new (block) Sound;
  s_allSounds.Link(sound);
  sound->m_nameHash  = YStrHash(filename, YSTRHASH_NORMALIZE, 0);
  sound->m_flags    |= flags & s_callerFlags;
  sound->m_category  = category;
  // A one-shot started under the effects mute would not be heard, so it is refused. Music and
  // loops go on, since a loop may outlast the mute; StartOnChannel starts it muted.
  if (!looping && !(sound->m_flags & SOUND_MUSIC) && s_muted == 1) {
    Destroy(sound);
    return nullptr;
  }

  const SOUNDLIBAPI& lib = Lib();
  sound->m_stream = lib.Stream_Open(filename, mode, 0, 0);
  if (!sound->m_stream) {
    // Destroy copes with a record that has no stream or channel, so it serves the failure paths
    // here too and takes the record off s_allSounds.
    Destroy(sound);
    return nullptr;
  }
  // The end callback hands the record to Update. With a loop count of -1 the stream has no natural
  // end, so it plays until it is stopped.
  if (!looping) {
    lib.Stream_SetEndCallback(sound->m_stream, StreamEnd, sound);
  } else if (loopCount != 0) {
    lib.Stream_SetLoopCount(sound->m_stream, loopCount);
    lib.Stream_SetEndCallback(sound->m_stream, StreamEnd, sound);
  }
  if (looping)
    sound->m_flags |= SOUND_LOOPING;
  // No channel is taken and the category count is unchanged; the first SetPaused(0) does both.
  if (startPaused)
    return sound;
  if (!sound->StartOnChannel()) {
    Destroy(sound);
    return nullptr;
  }
  // StartOnChannel leaves the channel paused, so the sound is first heard with its volume and mute
  // already set.
  lib.SetPaused(sound->m_channel, 0);
  return sound;
}

Sound* Sound::CreateStream2D(uint32_t category, const char* filename, uint32_t flags, int startPaused) {
  if (!CanCreate(category, filename, flags))
    return nullptr;
  return CreateStream(category, filename, flags, FSOUND_2D, 0, 0, startPaused);
}

Sound* Sound::CreateStream3D(uint32_t category, const char* filename, uint32_t flags, int startPaused) {
  if (!CanCreate(category, filename, flags))
    return nullptr;
  Sound* sound = CreateStream(category, filename, flags, FSOUND_HW3D, 0, 0, startPaused);
  if (!sound)
    return nullptr;
  // Set after creation, so SetPosition and the distance and spread setters, which ignore sounds
  // without this flag, work only from here on.
  sound->m_flags |= SOUND_3D;
  if (!startPaused)
    sound->SetPaused(0);
  return sound;
}

Sound* Sound::Create2D(uint32_t category, const char* filename, uint32_t flags, int32_t playCount,
                       int startPaused) {
  if (playCount == 1)
    return CreateStream2D(category, filename, flags, startPaused);
  if (!CanCreate(category, filename, flags))
    return nullptr;
  // Plays become repeats: 3 plays are 2 loops after the first pass, and 0 plays gives -1, which is
  // endless. 1 never gets here, as it takes the one-shot path above.
  int32_t loopCount = playCount - 1;
  YASSERT(loopCount >= -1);
  if (loopCount < -1)
    return nullptr;
  return CreateStream(category, filename, flags, FSOUND_2D | FSOUND_LOOP_NORMAL, loopCount, 1, startPaused);
}

Sound* Sound::Create(uint32_t category, const char* filename, uint32_t flags, int32_t playCount,
                     int startPaused) {
  if (playCount == 1)
    return CreateStream3D(category, filename, flags, startPaused);
  if (!CanCreate(category, filename, flags))
    return nullptr;
  int32_t loopCount = playCount - 1;
  YASSERT(loopCount >= -1);
  if (loopCount < -1)
    return nullptr;
  // Created paused whatever the caller asked, so SOUND_3D is set before SetPaused(0) puts the
  // stream on a channel.
  Sound* sound = CreateStream(category, filename, flags, FSOUND_HW3D | FSOUND_LOOP_NORMAL, loopCount, 1, 1);
  if (!sound)
    return nullptr;
  sound->m_flags |= SOUND_3D;
  if (!startPaused && !sound->SetPaused(0)) {
    Destroy(sound);   // no free channel
    return nullptr;
  }
  return sound;
}

// Takes the address of the caller's pointer so it can be cleared along with the record.
void Sound::Release(Sound** sound) {
  YASSERT(sound);
  if (!sound || !*sound)
    return;
  Destroy(*sound);
  *sound = nullptr;
}

void Sound::Destroy(Sound* sound) {
  sound->Stop();   // clears the end callback, which waits for one already running
  sound->CountOut();
  {
    TYLockGuard<YLazyCritSect> hold(s_finishedLock);
    // The stream may have ended already, leaving the record queued. After Stop no callback can
    // queue it again, so this unlink is final; the lock is needed because the thread may be
    // linking other records.
    sound->m_finishedLink.Unlink();
  }
  sound->~Sound();
  Pool().PutData(sound);
}

// ---- one sound -------------------------------------------------------------------------------------
int Sound::StartOnChannel() {
  const SOUNDLIBAPI& lib = Lib();
  // Started paused on a channel the library picks, so that mute, volume, pitch and position are in
  // place before the caller unpauses it.
  int channel = lib.Stream_PlayEx(FSOUND_FREE, m_stream, nullptr, 1);
  if (channel < 0)
    return 0;
  // Stored before the calls below, since ApplyVolume and ApplyPosition address the sound through
  // m_channel.
  m_channel = channel;
  CountIn();
  // Music passes the effects mute, so it is never started muted.
  if (s_muted == 1 && !(m_flags & SOUND_MUSIC))
    lib.SetMute(m_channel, 1);
  ApplyVolume();
  if (m_flags & SOUND_FREQUENCY_SET)
    lib.SetFrequency(m_channel, m_frequency);   // a pitch set before the start
  if (m_flags & SOUND_POSITION_SET)
    ApplyPosition(m_position);
  return 1;
}

float Sound::ClassVolume() const {
  return (m_flags & SOUND_MUSIC) ? s_musicVolume : s_effectsVolume;
}

void Sound::ApplyVolume() {
  // The product is cut to a whole number: a volume of 0.5 in a class at 0.5 gives 63.75, sent as
  // 63. m_volume itself stays unscaled, so a class volume can change later without loss.
  Lib().SetVolume(m_channel, (int)(m_volume * ClassVolume() * 255.0f));
}

// Takes the position as an argument so that Update can send a displaced one for spread without
// changing m_position.
void Sound::ApplyPosition(const C3Vector& position) {
  float pos[3];
  float vel[3];
  ToLib(position, pos);
  ToLib(m_velocity, vel);
  Lib().D3_SetAttributes(m_channel, pos, (m_flags & SOUND_VELOCITY_SET) ? vel : nullptr);
}

// The flag makes a record count once however often it starts, and lets CountOut be called from
// Stop and again from Destroy.
void Sound::CountIn() {
  if (m_flags & SOUND_COUNTED)
    return;
  m_flags |= SOUND_COUNTED;
  YInterlockedIncrement(&s_categoryCount[m_category]);
}

void Sound::CountOut() {
  if (!(m_flags & SOUND_COUNTED))
    return;
  m_flags &= ~SOUND_COUNTED;
  // Initialize sets the counts back to 0, so a record counted earlier must not push its category
  // below zero.
  if (s_categoryCount[m_category] > 0)
    YInterlockedDecrement(&s_categoryCount[m_category]);
}

int Sound::SetPaused(int paused) {
  // A suspended sound belongs to the distance culling; only Resume may start it again.
  if (!m_stream || (m_flags & SOUND_SUSPENDED))
    return 0;
  const SOUNDLIBAPI& lib = Lib();
  if (m_channel != -1) {
    lib.SetPaused(m_channel, paused ? 1 : 0);
    return 1;
  }
  // Without a channel the sound is not running, so pausing it succeeds with nothing to do, while
  // unpausing starts it and fails if no channel is free.
  if (paused)
    return 1;
  if (!StartOnChannel())
    return 0;
  lib.SetPaused(m_channel, 0);
  return 1;
}

int Sound::IsPlaying() const {
  // A culled loop is silent but will return, so it still counts as playing.
  if (m_flags & SOUND_SUSPENDED)
    return 1;
  if (m_channel == -1)
    return 0;
  return Lib().IsPlaying(m_channel) ? 1 : 0;
}

int Sound::IsOutOfRange() const {
  return (m_flags & SOUND_OUT_OF_RANGE) != 0;
}

int Sound::IsFadingOut() const {
  return (m_flags & SOUND_IN_FADE) && std::signbit(m_fadeRate);
}

void Sound::SetVolume(float volume) {
  YASSERT(volume >= 0.0f && volume <= 1.0f);
  volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
  m_flags  |= SOUND_VOLUME_SET;
  m_volume  = volume;
  // Without a channel, or while suspended, the value is only stored; StartOnChannel applies it.
  if (!(m_flags & SOUND_SUSPENDED) && m_channel != -1)
    ApplyVolume();
}

// The steps of a fade come through here and so overwrite m_volume; the level to return to is kept
// in m_fadeVolume.
void Sound::SetVolumeByte(int32_t volume) {
  YASSERT(volume >= 0 && volume <= 255);
  volume = volume < 0 ? 0 : (volume > 255 ? 255 : volume);
  SetVolume((float)volume / 255.0f);
}

int32_t Sound::GetVolumeByte() const {
  if (m_channel == -1)
    return 0;
  // Rounded, because a byte turned into a fraction and back can land just under the whole number,
  // and cutting it would lose a step.
  return (int32_t)std::lround(m_volume * 255.0f);
}

void Sound::SetFrequency(int32_t hz) {
  m_frequency  = hz;
  m_flags     |= SOUND_FREQUENCY_SET;
  if (!(m_flags & SOUND_SUSPENDED) && m_channel != -1)
    Lib().SetFrequency(m_channel, hz);
}

void Sound::SetPosition(const C3Vector& position, const C3Vector* velocity) {
  if (!(m_flags & SOUND_3D))
    return;
  m_position  = position;
  m_flags    |= SOUND_POSITION_SET;
  // Without a velocity the one given earlier stays in force, as SOUND_VELOCITY_SET is not cleared.
  if (velocity) {
    m_velocity  = *velocity;
    m_flags    |= SOUND_VELOCITY_SET;
  }
  if (!(m_flags & SOUND_SUSPENDED) && m_channel != -1)
    ApplyPosition(m_position);
}

void Sound::SetMinMaxDistance(float minimum, float maximum) {
  if (!(m_flags & SOUND_3D) || !m_stream)
    return;
  const SOUNDLIBAPI& lib = Lib();
  // The range is put on the stream's sample and not kept in the record, so it needs an open
  // stream; Suspend leaves the stream open.
  lib.Sample_SetMinMaxDistance(lib.Stream_GetSample(m_stream), minimum, maximum);
}

void Sound::SetMaxDistance(float maxDistance) {
  if (!(m_flags & SOUND_3D))
    return;
  m_maxDistance = maxDistance;
  // Exactly 0 switches the culling off for this sound.
  if (maxDistance == 0.0f)
    Leave(s_distanceSounds, this, SOUND_IN_DISTANCE);
  else
    Join(s_distanceSounds, this, SOUND_IN_DISTANCE);
}

void Sound::SetSpread(float spread) {
  if (!(m_flags & SOUND_3D))
    return;
  // Only exactly -1 switches spread off; any other value is brought into range, so -0.5 counts as
  // 0.
  if (spread == -1.0f) {
    Leave(s_spreadSounds, this, SOUND_IN_SPREAD);
    return;
  }
  m_spread = spread < 0.0f ? 0.0f : (spread > 1.0f ? 1.0f : spread);
  if (m_channel != -1)
    Join(s_spreadSounds, this, SOUND_IN_SPREAD);
}

void Sound::SetPositionSource(uint32_t idLow, uint32_t idHigh) {
  if (!(m_flags & SOUND_3D) || m_channel == -1 || !m_stream)
    return;
  m_sourceId[0] = idLow;
  m_sourceId[1] = idHigh;
  // An id of 0 in both halves stops the tracking, and the sound stays where it was last placed.
  if (idLow || idHigh)
    Join(s_trackedSounds, this, SOUND_IN_TRACKED);
  else
    Leave(s_trackedSounds, this, SOUND_IN_TRACKED);
}

void Sound::FadeIn(float seconds, float volume) {
  YASSERT(volume >= 0.0f && volume <= 1.0f);
  if (!m_stream || seconds < s_minFadeSeconds)
    return;
  volume       = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
  m_fadeVolume = (int32_t)(volume * 255.0f);
  // Volume steps per millisecond, positive for a fade-in; Update multiplies it by the time since
  // m_fadeStart.
  m_fadeRate   = (float)m_fadeVolume / (seconds * 1000.0f);
  if (m_channel == -1)
    return;
  m_fadeStart = OsGetTickCount();
  Join(s_fadeSounds, this, SOUND_IN_FADE);
}

// For a stream that has no channel yet: the record joins the list at once, and Update begins to
// step it when it has a channel.
void Sound::FadeInMs(uint32_t milliseconds, float volume) {
  YASSERT(volume >= 0.0f && volume <= 1.0f);
  if (!m_stream || milliseconds == 0)
    return;
  volume       = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
  m_fadeVolume = (int32_t)(volume * 255.0f);
  m_fadeRate   = (float)m_fadeVolume / (float)milliseconds;
  if (m_flags & SOUND_SUSPENDED)
    return;
  YASSERT(m_channel == -1);
  m_fadeStart = OsGetTickCount();
  Join(s_fadeSounds, this, SOUND_IN_FADE);
}

void Sound::FadeOut(float seconds) {
  // With no channel, or too little time to fade, the sound simply stops, which also closes its
  // stream.
  if (m_channel == -1 || !m_stream || seconds < s_minFadeSeconds) {
    Stop();
    return;
  }
  // Kept both as the start of the ramp and as the level to restore. Called during a fade, it takes
  // the level reached so far.
  m_fadeVolume = GetVolumeByte();
  m_fadeRate   = -((float)m_fadeVolume / (seconds * 1000.0f));
  m_fadeStart  = OsGetTickCount();
  Join(s_fadeSounds, this, SOUND_IN_FADE);
}

void Sound::FadeOutMs(uint32_t milliseconds) {
  if (m_channel == -1 || !m_stream || milliseconds == 0) {
    Stop();
    return;
  }
  m_fadeVolume = GetVolumeByte();
  m_fadeRate   = -((float)m_fadeVolume / (float)milliseconds);
  m_fadeStart  = OsGetTickCount();
  Join(s_fadeSounds, this, SOUND_IN_FADE);
}

// One field serves both directions: m_fadeVolume is the target of a fade-in and the earlier level
// of a fade-out, so either way the sound is left at its proper volume.
void Sound::EndFade() {
  if (!(m_flags & SOUND_IN_FADE))
    return;
  Leave(s_fadeSounds, this, SOUND_IN_FADE);
  SetVolumeByte(m_fadeVolume);
}

// The callback is cleared first, so closing the stream cannot queue the record again. Each later
// step tests its own state, so a second call changes nothing. The record stays on s_allSounds but
// cannot restart, as its stream is gone.
void Sound::Stop() {
  const SOUNDLIBAPI& lib = Lib();
  if (m_stream)
    lib.Stream_SetEndCallback(m_stream, nullptr, nullptr);
  CountOut();
  if (m_channel != -1) {
    if (lib.IsPlaying(m_channel))
      lib.StopSound(m_channel);
    m_channel = -1;
  }
  if (m_stream) {
    lib.Stream_Stop(m_stream);
    lib.Stream_Close(m_stream);
    m_stream = nullptr;
  }
  // Comes after the channel is gone, so the restored volume is only stored and not heard.
  EndFade();
  Leave(s_trackedSounds, this, SOUND_IN_TRACKED);
  Leave(s_spreadSounds, this, SOUND_IN_SPREAD);
  Leave(s_distanceSounds, this, SOUND_IN_DISTANCE);
}

// Gives up the channel and the category place but keeps the stream open for Resume. The record
// stays on the distance list, which is how Update notices that it is back in range.
void Sound::Suspend() {
  if (m_flags & SOUND_SUSPENDED)
    return;
  const SOUNDLIBAPI& lib = Lib();
  if (m_stream)
    lib.Stream_SetEndCallback(m_stream, nullptr, nullptr);
  CountOut();
  if (m_channel != -1) {
    lib.StopSound(m_channel);
    m_channel = -1;
  }
  if (m_stream)
    lib.Stream_Stop(m_stream);
  // Saved before the two Leave calls clear their bits; Resume reads from it which lists to rejoin.
  m_savedFlags  = m_flags;
  m_flags      |= SOUND_SUSPENDED;
  Leave(s_trackedSounds, this, SOUND_IN_TRACKED);
  Leave(s_spreadSounds, this, SOUND_IN_SPREAD);
}

void Sound::Resume() {
  if (!(m_flags & SOUND_SUSPENDED))
    return;
  const SOUNDLIBAPI& lib = Lib();
  // Suspend removed the end callback, so it is put back before the stream plays again.
  if (m_stream)
    lib.Stream_SetEndCallback(m_stream, StreamEnd, this);
  if (!m_stream || !StartOnChannel()) {
    m_flags &= ~SOUND_SUSPENDED;   // a stopped sound no longer reports itself playing
    Stop();
    return;
  }
  if (m_savedFlags & SOUND_IN_TRACKED)
    Join(s_trackedSounds, this, SOUND_IN_TRACKED);
  if (m_savedFlags & SOUND_IN_SPREAD)
    Join(s_spreadSounds, this, SOUND_IN_SPREAD);
  m_flags &= ~SOUND_SUSPENDED;
  if (m_flags & SOUND_FREQUENCY_SET)
    lib.SetFrequency(m_channel, m_frequency);
  lib.SetPaused(m_channel, 0);
}

int32_t Sound::GetLengthMs() const {
  YASSERT(m_stream);
  return m_stream ? Lib().Stream_GetLengthMs(m_stream) : 0;
}

int Sound::SetTime(int32_t milliseconds) {
  YASSERT(m_stream);
  return m_stream ? (Lib().Stream_SetTime(m_stream, milliseconds) ? 1 : 0) : 0;
}

void Sound::SetSampleReverb(const SOUNDREVERBCHANNEL*) {}

void Sound::SetListenerReverb(const SOUNDREVERBPROPERTIES*) {}

Sound* Sound::GetFirst() {
  return s_allSounds.Head();
}

// Read the next record before destroying the current one, since its link goes with it.
Sound* Sound::GetNext(const Sound* sound) {
  return sound ? s_allSounds.Next(sound) : nullptr;
}

// ---- listener and global controls ------------------------------------------------------------------
void Sound::SetListener(const C3Vector& position, const C3Vector* velocity, const C3Vector& forward,
                        const C3Vector& up) {
  float pos[3], vel[3], f[3], t[3];
  ToLib(position, pos);
  if (velocity)
    ToLib(*velocity, vel);
  ToLib(forward, f);
  ToLib(up, t);
  // A missing velocity is passed on as null, so the unfilled vel array is never read.
  Lib().D3_Listener_SetAttributes(pos, velocity ? vel : nullptr, f[0], f[1], f[2], t[0], t[1], t[2]);
}

C3Vector Sound::GetListenerPosition() {
  // Starts at the origin, so that is the answer if the library writes nothing.
  float pos[3] = {0.0f, 0.0f, 0.0f};
  float vel[3], f[3], t[3];
  Lib().D3_Listener_GetAttributes(pos, vel, &f[0], &f[1], &f[2], &t[0], &t[1], &t[2]);
  return FromLib(pos);
}

namespace {

// The order of the tests also turns a NaN into 0, since both comparisons fail for it.
float ClampVolume(float volume) {
  if (volume >= 1.0f)
    return 1.0f;
  return volume > 0.0f ? volume : 0.0f;
}

// Channel volumes of one class, after its class volume changed.
void ReapplyClass(uint32_t music) {
  for (Sound* sound = s_allSounds.Head(); sound; sound = s_allSounds.Next(sound)) {
    // music must be 0 or SOUND_MUSIC itself, because it is compared with the masked bit and not
    // with a truth value.
    if ((sound->m_flags & SOUND_MUSIC) != music || sound->m_channel == -1)
      continue;
    if (!(sound->m_flags & SOUND_SUSPENDED))
      sound->SetVolume(sound->m_volume);
  }
}

}  // namespace

void Sound::SetEffectsVolume(float volume) {
  s_effectsVolume = ClampVolume(volume);
  ReapplyClass(0);
}

void Sound::SetMusicVolume(float volume) {
  s_musicVolume = ClampVolume(volume);
  ReapplyClass(SOUND_MUSIC);
}

float Sound::GetEffectsVolume() {
  return s_effectsVolume;
}

float Sound::GetMusicVolume() {
  return s_musicVolume;
}

void Sound::SetMasterVolume(float volume) {
  // Goes to the library's own master level, so the stored sound and class volumes are untouched.
  // Rounded: 0.5 is sent as 128.
  Lib().SetSFXMasterVolume((int)std::lround(ClampVolume(volume) * 255.0f));
}

void Sound::SetMuted(int muted) {
  // Brought to 0 or 1 first, so the comparison with s_muted holds for any non-zero argument.
  muted = muted ? 1 : 0;
  if (muted == s_muted)
    return;
  s_muted = muted;
  // Only sounds on a channel are changed here; the others pick the mute up from s_muted in
  // StartOnChannel.
  for (Sound* sound = s_allSounds.Head(); sound; sound = s_allSounds.Next(sound))
    if (!(sound->m_flags & SOUND_MUSIC) && sound->m_channel != -1)
      Lib().SetMute(sound->m_channel, (signed char)muted);
}

// Gives -1 until SetMuted is first called and again after Shutdown, so compare with 1 and do not
// use it as a truth value.
int Sound::GetMuted() {
  return s_muted;
}

float Sound::GetCPUUsage() {
  return Lib().GetCPUUsage();
}

int32_t Sound::GetOutputRate() {
  return s_outputRate;
}

int32_t Sound::GetCategoryCount(uint32_t category) {
  return category < SOUND_CATEGORIES ? s_categoryCount[category] : 0;
}

// ---- enumeration -----------------------------------------------------------------------------------
int Sound::GetNumOutputs() {
  return FSOUND_OUTPUT_COUNT;
}

const char* Sound::GetOutputName(int index) {
  YASSERT(index >= 0 && index <= FSOUND_OUTPUT_NOSOUND_NONREALTIME);
  return NameOr(s_outputNames, FSOUND_OUTPUT_COUNT, index);
}

int Sound::GetNumDrivers() {
  return Lib().GetNumDrivers();
}

const char* Sound::GetDriverName(int index) {
  int count = Lib().GetNumDrivers();
  YASSERTTEXT(index >= 0 && index < count, "index >= 0 && index < FSOUND_GetNumDrivers()");
  // Both an index out of range and a null name from the library end up as an empty string, so the
  // caller never gets null.
  const char* name = index >= 0 && index < count ? Lib().GetDriverName(index) : nullptr;
  return name ? name : "";
}

int Sound::GetNumMixers() {
  return FSOUND_MIXER_MAX;
}

const char* Sound::GetMixerName(int index) {
  YASSERT(index >= 0 && index < FSOUND_MIXER_MAX);
  return NameOr(s_mixerNames, FSOUND_MIXER_MAX, index);
}
