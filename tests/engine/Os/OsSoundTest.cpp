/*
 * Tests the Sound layer first against a recording double of the sound library and then end to end
 * on the real mixer. In the fixture tests a function table writes calls down as text and keeps
 * channel and stream state in the FakeLib behind g_fake, so a test can check both what was asked
 * for and what it led to. Settings and object positions come from global maps, filled before
 * Sound::Initialize or Sound::Update reads them. Long fades are tested by moving m_fadeStart into
 * the past instead of sleeping. The last two tests render real sound and read a helper process's
 * log.
 */
#include "Os/OsSound.h"
#include "Os/OsSoundLibApi.h"

#include "OsTestSupport.h"
#include "TestSupport.h"

#include "Event/EvtApi.h"
#include "SoundLib/OsAudioOut.h"
#include "YErr.h"
#include "YFile2.h"
#include "YLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

using NQuillan::C3Vector;

namespace {

// ---- a recording double of the sound library -----------------------------------------------------
struct FakeStream {
  std::string           name;
  unsigned              mode      = 0;
  int                   loopCount = 0;
  FSOUND_STREAMCALLBACK callback  = nullptr;
  void*                 userdata  = nullptr;
  // Stream_Close clears this flag and leaves the object in FakeLib::streams, so a test can still
  // look at a stream after the Sound that owned it is gone.
  bool                  open      = true;
};

// A default-constructed value means a free slot: StopSound and Stream_Close assign one to free a
// channel, and Stream_PlayEx assigns one before it takes the slot.
struct FakeChannel {
  bool        used    = false;
  bool        paused  = false;
  bool        muted   = false;
  int         volume  = 255;
  int         frequency = 0;
  bool        hasPos  = false;
  float       pos[3]  = {0, 0, 0};
  FakeStream* stream  = nullptr;
};

// The expected texts "Init(44100,12,129)" and "Channels: 12 (12 software" carry the same number,
// so a change here has to be checked against them.
constexpr int FAKE_CHANNELS = 12;

struct FakeLib {
  std::vector<std::string>                 calls;
  // Held by pointer because the address of a FakeStream is the handle the layer gets. Growing the
  // vector must not move the objects.
  std::vector<std::unique_ptr<FakeStream>> streams;
  FakeChannel                              channels[FAKE_CHANNELS];
  int   error         = 0;
  // Starts outside the 0 to 255 range the tests expect, so a master volume that was not passed on
  // shows up.
  int   masterVolume  = -1;
  float listener[3]   = {0, 0, 0};
  int   drivers       = 1;
  int   output        = -1;
  int   mixer         = 4;
  bool  failMixer     = false;
  bool  failInit      = false;
  bool  failOpen      = false;
  int   cacheMegabytes = -1;
  int   initFlags     = -1;
};

// The table's entries are plain function pointers with no context argument, so they find their
// state here. It points at the running fixture's FakeLib and is null between tests, when the fake
// functions must not be called.
FakeLib* g_fake;

// The attribute has the compiler check the arguments from the second on against the format string.
// It sits on a separate declaration because GCC does not accept it in this place on a definition.
void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Record(const char* format, ...) {
  // vsnprintf cuts a longer text at 255 characters, so a test that expects a long stream name in
  // HasCall would not find it.
  char    text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  g_fake->calls.push_back(text);
}

// Undoes the cast made in Stream_Open: the library's opaque handle is the FakeStream's own
// address.
FakeStream* S(FSOUND_STREAM* stream) { return reinterpret_cast<FakeStream*>(stream); }
// Gives null for -1, for FSOUND_ALL and for numbers from 12 up. The callers differ in what they
// make of it: SetPaused and D3_SetAttributes fail with 14, while SetMute, SetVolume and
// SetFrequency ignore it and report success.
FakeChannel* Ch(int channel) {
  return channel >= 0 && channel < FAKE_CHANNELS ? &g_fake->channels[channel] : nullptr;
}

// Returns 0, the failure result of the library's calls, so a fake function can set the code and
// leave in one statement. A later success does not clear the code; GetError keeps giving the last
// one.
signed char FailWith(int error) { g_fake->error = error; return 0; }

// The table is built once and shared by the tests. That works because the lambdas capture nothing
// and look g_fake up at the time of the call.
const SOUNDLIBAPI& FakeApi() {
  static SOUNDLIBAPI api = [] {
    SOUNDLIBAPI a = {};
    a.SetOutput     = [](int v) -> signed char { Record("SetOutput(%d)", v); g_fake->output = v; return 1; };
    a.SetDriver     = [](int v) -> signed char { Record("SetDriver(%d)", v); return 1; };
    a.SetMixer      = [](int v) -> signed char {
      Record("SetMixer(%d)", v);
      if (g_fake->failMixer)
        return FailWith(7);
      g_fake->mixer = v;
      return 1;
    };
    a.SetBufferSize = [](int v) -> signed char { Record("SetBufferSize(%d)", v); return 1; };
    a.SetHWND       = [](void*) -> signed char { return 1; };
    a.SetMinHardwareChannels = [](int v) -> signed char { Record("SetMinHardwareChannels(%d)", v); return 1; };
    a.SetMaxHardwareChannels = [](int v) -> signed char { Record("SetMaxHardwareChannels(%d)", v); return 1; };
    a.SetMemorySystem = [](void* pool, int length, FSOUND_ALLOCCALLBACK alloc, FSOUND_REALLOCCALLBACK re,
                           FSOUND_FREECALLBACK release) -> signed char {
      // The last number is 1 when the three callbacks are all set and 0 if one is missing.
      Record("SetMemorySystem(%p,%d,%d)", pool, length, alloc && re && release);
      void* p = alloc(24);   // the wrappers reach the library allocator
      p       = re(p, 48);
      release(p);
      return 1;
    };
    a.File_SetCallbacks = [](FSOUND_OPENCALLBACK o, FSOUND_CLOSECALLBACK c, FSOUND_READCALLBACK r,
                             FSOUND_SEEKCALLBACK s, FSOUND_TELLCALLBACK t) {
      Record("File_SetCallbacks(%d)", o && c && r && s && t);
    };
    a.D3_SetDistanceFactor = [](float v) { Record("SetDistanceFactor(%g)", v); };
    a.D3_SetDopplerFactor  = [](float v) { Record("SetDopplerFactor(%g)", v); };
    a.D3_SetRolloffFactor  = [](float v) { Record("SetRolloffFactor(%g)", v); };
    a.SetLogProc = [](OSSNDLOGPROC) {};
    a.Init = [](int rate, int channels, unsigned flags) -> signed char {
      Record("Init(%d,%d,%u)", rate, channels, flags);
      g_fake->initFlags = (int)flags;
      return g_fake->failInit ? FailWith(3) : 1;
    };
    a.Close          = [] { Record("Close()"); };
    a.GetError       = [] { return g_fake->error; };
    // After SetOutput(-1) the double reports 12 as the system it settled on. The log test relies
    // on this to see "Output system: 12" and not the -1 that was asked for.
    a.GetOutput      = [] { return g_fake->output == -1 ? 12 : g_fake->output; };
    a.GetDriver      = [] { return 0; };
    a.GetNumDrivers  = [] { return g_fake->drivers; };
    a.GetDriverName  = [](int d) -> const char* { return d == 0 ? "Fake Device" : nullptr; };
    a.GetDriverCaps  = [](int, unsigned* caps) -> signed char { *caps = 0x10; return 1; };
    a.GetMixer       = [] { return g_fake->mixer; };
    a.GetMaxChannels = [] { return FAKE_CHANNELS; };
    a.GetNumHardwareChannels = [] { return 0; };
    a.GetOutputRate  = [] { return 44100; };
    a.GetCPUUsage    = [] { return 1.5f; };
    a.Update         = [] {};
    a.StopSound = [](int channel) -> signed char {
      Record("StopSound(%d)", channel);
      // FSOUND_ALL is negative, so Ch() would turn it into null and nothing would stop. It needs
      // its own branch, which frees the whole array.
      if (channel == FSOUND_ALL) {
        for (FakeChannel& c : g_fake->channels)
          c = FakeChannel();
        return 1;
      }
      if (FakeChannel* c = Ch(channel))
        *c = FakeChannel();
      return 1;
    };
    // Looks at `used` alone, so a paused channel still counts as playing.
    a.IsPlaying = [](int channel) -> signed char { FakeChannel* c = Ch(channel); return c && c->used; };
    a.SetPaused = [](int channel, signed char paused) -> signed char {
      Record("SetPaused(%d,%d)", channel, paused);
      FakeChannel* c = Ch(channel);
      if (!c)
        return FailWith(14);
      c->paused = paused;
      return 1;
    };
    a.SetMute = [](int channel, signed char mute) -> signed char {
      Record("SetMute(%d,%d)", channel, mute);
      if (FakeChannel* c = Ch(channel))
        c->muted = mute;
      return 1;
    };
    a.SetVolume = [](int channel, int volume) -> signed char {
      Record("SetVolume(%d,%d)", channel, volume);
      if (FakeChannel* c = Ch(channel))
        c->volume = volume;
      return 1;
    };
    a.SetFrequency = [](int channel, int hz) -> signed char {
      Record("SetFrequency(%d,%d)", channel, hz);
      if (FakeChannel* c = Ch(channel))
        c->frequency = hz;
      return 1;
    };
    // Not written to the call list; tests read the value from masterVolume instead.
    a.SetSFXMasterVolume = [](int v) { g_fake->masterVolume = v; };
    // Leaves no call text either. hasPos tells a position that was sent from the zeros a fresh
    // channel starts with.
    a.D3_SetAttributes = [](int channel, const float* pos, const float*) -> signed char {
      FakeChannel* c = Ch(channel);
      if (!c)
        return FailWith(14);
      c->hasPos = true;
      for (int i = 0; i < 3; ++i)
        c->pos[i] = pos[i];
      return 1;
    };
    a.D3_Listener_SetAttributes = [](const float* pos, const float*, float, float, float, float, float, float) {
      for (int i = 0; i < 3; ++i)
        g_fake->listener[i] = pos[i];
    };
    a.D3_Listener_GetAttributes = [](float* pos, float*, float*, float*, float*, float*, float*, float*) {
      for (int i = 0; i < 3; ++i)
        pos[i] = g_fake->listener[i];
    };
    a.Stream_Open = [](const char* name, unsigned mode, int, int) -> FSOUND_STREAM* {
      Record("Stream_Open(%s,%04x)", name, mode);
      // A refused open is recorded as a call but adds no stream, so streams.size() counts the
      // opens that succeeded.
      if (g_fake->failOpen) {
        FailWith(9);
        return nullptr;
      }
      g_fake->streams.push_back(std::make_unique<FakeStream>());
      g_fake->streams.back()->name = name;
      g_fake->streams.back()->mode = mode;
      return reinterpret_cast<FSOUND_STREAM*>(g_fake->streams.back().get());
    };
    // The wanted channel is recorded but has no influence: the lowest free slot is taken. The slot
    // is reset first so that mute, volume or frequency from an earlier sound cannot leak into the
    // new one. With the 12 slots in use the result is -1 with error 16.
    a.Stream_PlayEx = [](int channel, FSOUND_STREAM* stream, void*, signed char paused) -> int {
      Record("Stream_PlayEx(%d,%d)", channel, paused);
      for (int i = 0; i < FAKE_CHANNELS; ++i) {
        FakeChannel& c = g_fake->channels[i];
        if (c.used)
          continue;
        c        = FakeChannel();
        c.used   = true;
        c.paused = paused;
        c.stream = S(stream);
        return i;
      }
      FailWith(16);
      return -1;
    };
    // The double stores the callback and does not call it. A test plays the end of a stream by
    // calling it with the stored userdata.
    a.Stream_SetEndCallback = [](FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* user) -> signed char {
      Record("Stream_SetEndCallback(%s)", callback ? "set" : "null");
      S(stream)->callback = callback;
      S(stream)->userdata = user;
      return 1;
    };
    a.Stream_SetLoopCount = [](FSOUND_STREAM* stream, int count) -> signed char {
      Record("Stream_SetLoopCount(%d)", count);
      S(stream)->loopCount = count;
      return 1;
    };
    a.Stream_Stop  = [](FSOUND_STREAM*) -> signed char { Record("Stream_Stop()"); return 1; };
    a.Stream_Close = [](FSOUND_STREAM* stream) -> signed char {
      Record("Stream_Close()");
      S(stream)->open = false;
      // Closing a stream also frees the channel it played on, so a slot does not keep pointing at
      // a closed stream.
      for (FakeChannel& c : g_fake->channels)
        if (c.stream == S(stream))
          c = FakeChannel();
      return 1;
    };
    a.Stream_GetLengthMs = [](FSOUND_STREAM*) { return 1000; };
    a.Stream_SetTime     = [](FSOUND_STREAM*, int ms) -> signed char { Record("Stream_SetTime(%d)", ms); return 1; };
    // The stream's address doubles as its sample handle. Sample_SetMinMaxDistance records the
    // distances and does not look at the handle.
    a.Stream_GetSample   = [](FSOUND_STREAM* stream) { return reinterpret_cast<FSOUND_SAMPLE*>(stream); };
    a.Sample_SetMinMaxDistance = [](FSOUND_SAMPLE*, float mn, float mx) -> signed char {
      Record("Sample_SetMinMaxDistance(%g,%g)", mn, mx);
      return 1;
    };
    a.CacheInitialize = [](int32_t mb) { g_fake->cacheMegabytes = mb; };
    a.CacheShutdown   = [] { Record("CacheShutdown()"); };
    // The file functions return zeros because the fake streams hold no sound data to read.
    a.CacheOpen       = [](const char*) -> uint32_t { return 0; };
    a.CacheClose      = [](uint32_t) {};
    a.CacheRead       = [](void*, int32_t, uint32_t) -> int32_t { return 0; };
    a.CacheSeek       = [](uint32_t, int32_t, int32_t) -> int32_t { return 0; };
    a.CacheTell       = [](uint32_t) -> int32_t { return 0; };
    return a;
  }();
  return api;
}

// ---- settings over maps, and a position table (the game sound side) --------------------------------
std::map<std::string, int32_t> g_ints;
std::map<std::string, float>   g_floats;

// For a name that is not in the map the result is 0 and *value stays untouched, so the layer's own
// default applies. That is how SetMixer(4) turns up in the first test without a mixer setting.
int GetParamInt(const char* name, int32_t* value) {
  auto it = g_ints.find(name);
  if (it == g_ints.end())
    return 0;
  *value = it->second;
  return 1;
}
int GetParamFloat(const char* name, float* value) {
  auto it = g_floats.find(name);
  if (it == g_floats.end())
    return 0;
  *value = it->second;
  return 1;
}
int GetParamString(const char*, const char**) { return 0; }

std::map<uint64_t, C3Vector> g_objects;

// The two id halves form one 64-bit key, and the cast has to come before the shift because a
// 32-bit value cannot be shifted by 32. Id low 7 and high 1 look up 0x100000007.
int ObjectPosition(C3Vector* position, uint32_t idLow, uint32_t idHigh) {
  auto it = g_objects.find(((uint64_t)idHigh << 32) | idLow);
  if (it == g_objects.end())
    return 0;
  *position = it->second;
  return 1;
}

// Compares the whole text and searches everything recorded so far. A test that cares about one
// step has to clear the list just before it.
bool HasCall(const std::string& call) {
  for (const std::string& c : g_fake->calls)
    if (c == call)
      return true;
  return false;
}

class SoundLayer : public ::testing::Test {
protected:
  void SetUp() override {
    // g_fake has to be set before a fake function can run, and the table has to be installed
    // before a test calls Start.
    g_fake = &m_fake;
    g_ints.clear();
    g_floats.clear();
    g_objects.clear();
    OsSoundLibApiInstall(&FakeApi());
    YLogSetDirectory(m_dir.Path().c_str());
  }
  void TearDown() override {
    // Shutdown comes first because it still calls into the fake library, which needs both the
    // installed table and g_fake. The class volumes are static and would carry over, so they go
    // back to 1.0 and 0.5; the expected music level of 127 depends on that 0.5.
    Sound::Shutdown();
    Sound::SetEffectsVolume(1.0f);
    Sound::SetMusicVolume(0.5f);
    Sound::s_positionCallback = nullptr;
    OsSoundLibApiInstall(nullptr);
    YLogSetDirectory("");
    g_fake = nullptr;
  }
  void Start() { ASSERT_EQ(Sound::Initialize(GetParamInt, GetParamFloat, GetParamString), 0); }
  // Usable only while the sound has a channel: m_channel is -1 for a prepared, stopped or
  // suspended sound, and the index is not checked.
  FakeChannel& Channel(const Sound* sound) { return m_fake.channels[sound->m_channel]; }
  std::string Log() {
    // Pushes out log lines that may still be buffered before the file is read back.
    YLogFlushAll();
    return ReadFile(m_dir.File("Sound.log"));
  }

  FakeLib m_fake;
  TempDir m_dir;
};

// ---- start and stop -------------------------------------------------------------------------------
TEST_F(SoundLayer, InitializeAppliesSettingsAndLogs) {
  // 0x281 without 0x200 is 0x81. The same value is expected twice below, as decimal 129 in the
  // Init call and as 00000081 in the log.
  g_ints["SoundInitFlags"]   = 0x281;   // 0x200 is always cleared
  g_ints["SoundMemoryCache"] = 4;
  g_ints["SoundBufferSize"]  = 100;
  g_floats["SoundRolloffFactor"] = 2.0f;
  Start();
  EXPECT_TRUE(HasCall("SetOutput(-1)"));
  EXPECT_TRUE(HasCall("SetDriver(0)"));
  EXPECT_TRUE(HasCall("SetMixer(4)"));
  EXPECT_TRUE(HasCall("SetBufferSize(100)"));
  EXPECT_TRUE(HasCall("SetRolloffFactor(2)"));
  EXPECT_TRUE(HasCall("Init(44100,12,129)"));
  // The setting was not given, so its -1 must not be handed to the library as if it were a channel
  // count.
  EXPECT_FALSE(HasCall("SetMinHardwareChannels(-1)"));
  EXPECT_EQ(m_fake.cacheMegabytes, 4);
  EXPECT_EQ(Sound::GetOutputRate(), 44100);
  EXPECT_TRUE(Sound::IsInitialized());

  // A second start counts as success and leaves the "Already Initialized" line that the log check
  // below looks for.
  EXPECT_EQ(Sound::Initialize(GetParamInt, GetParamFloat, GetParamString), 0);
  Sound::Shutdown();
  EXPECT_TRUE(HasCall("StopSound(-3)"));
  EXPECT_TRUE(HasCall("Close()"));
  EXPECT_TRUE(HasCall("CacheShutdown()"));
  EXPECT_FALSE(Sound::IsInitialized());

  std::string log = Log();
  // The search starts at the top for each text, so this shows that the lines are present, not
  // their order.
  for (const char* line : {"Sound::Initialize()", "memory system configured: YMem wrappers",
                           "Output system: 12 'No Sound (non-realtime)'", "Driver: 0 'Fake Device' 00000010",
                           "Mixer: 4 'Autodetect'", "Buffer size: 100ms",
                           "Channels: 12 (12 software, 0 2D hardware(dsound), 0 3D hardware)",
                           "Output rate: 44100 Hz", "Initialization flags: 00000081",
                           "Sound::Initialize() complete", "Already Initialized"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(SoundLayer, SettingOutOfRangeIsErrorFourteen) {
  // The values lie just outside the accepted ranges: 13 output systems are numbered 0 to 12, ten
  // mixers 0 to 9, and the double has one driver, number 0. The rows with -2 lie one below -1, the
  // value the first test sees passed to SetOutput.
  struct Row { const char* name; int32_t value; } rows[] = {
    {"SoundOutputSystem", 13}, {"SoundOutputSystem", -2}, {"SoundDriver", 1}, {"SoundDriver", -2},
    {"SoundMixer", 10}, {"SoundMixer", -2}, {"SoundBufferSize", -1},
    {"SoundMinHardwareChannels", -2}, {"SoundMaxHardwareChannels", -2},
  };
  for (const Row& row : rows) {
    g_ints.clear();
    m_fake.calls.clear();
    g_ints[row.name] = row.value;
    EXPECT_EQ(Sound::Initialize(GetParamInt, GetParamFloat, GetParamString), SOUND_ERR_RANGE) << row.name;
    EXPECT_FALSE(Sound::IsInitialized());
    // With a start position of 0, rfind matches at the very beginning or not at all, so this fails
    // just for calls whose text begins with "Init(".
    for (const std::string& call : m_fake.calls)
      EXPECT_NE(call.rfind("Init(", 0), 0u) << row.name;
  }
}

TEST_F(SoundLayer, LibraryFailuresReturnTheLibraryCode) {
  m_fake.failMixer = true;
  EXPECT_EQ(Sound::Initialize(GetParamInt, GetParamFloat, GetParamString), 7);
  // A failed start must leave the layer ready for another try; this one gets past the mixer and
  // fails at Init with the fake's code 3.
  m_fake.failMixer = false;
  m_fake.failInit  = true;
  EXPECT_EQ(Sound::Initialize(GetParamInt, GetParamFloat, GetParamString), 3);
  EXPECT_FALSE(Sound::IsInitialized());
  std::string log = Log();
  EXPECT_NE(log.find("Error: FSOUND_SetMixer(4) returned 7"), std::string::npos);
  EXPECT_NE(log.find("Error: FSOUND_Init(44100, 12, 128) returned 3"), std::string::npos);
}

// ---- creation limits ------------------------------------------------------------------------------
TEST_F(SoundLayer, CategoryLimits) {
  Start();
  // Category 1 takes one sound at a time, category 2 takes two, and category 3 refuses both kinds
  // of creation here, even a prepared one.
  Sound* first = Sound::CreateStream2D(1, "a.wav", 0, 0);
  ASSERT_NE(first, nullptr);
  size_t opens = m_fake.streams.size();
  EXPECT_EQ(Sound::CreateStream2D(1, "b.wav", 0, 0), nullptr);
  EXPECT_EQ(m_fake.streams.size(), opens);   // refused before anything was opened
  EXPECT_EQ(Sound::Create2D(3, "c.wav", 0, 0, 0), nullptr);
  EXPECT_EQ(Sound::CreateStream2D(3, "c.wav", 0, 1), nullptr);

  // Streams and looping sounds share one count, so one of each fills category 2.
  Sound* two[2] = {Sound::CreateStream2D(2, "d.wav", 0, 0), Sound::Create2D(2, "e.wav", 0, 0, 0)};
  EXPECT_NE(two[0], nullptr);
  EXPECT_NE(two[1], nullptr);
  EXPECT_EQ(Sound::CreateStream2D(2, "f.wav", 0, 0), nullptr);
  EXPECT_EQ(Sound::GetCategoryCount(2), 2);

  // Release takes the address of the pointer so that it can null it for the caller. It also gives
  // the category slot back, which is why "b.wav", refused above, can be created afterwards.
  Sound::Release(&first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(Sound::GetCategoryCount(1), 0);
  Sound* again = Sound::CreateStream2D(1, "b.wav", 0, 0);
  EXPECT_NE(again, nullptr);

  Sound* none = nullptr;
  Sound::Release(&none);
  EXPECT_EQ(none, nullptr);
}

TEST_F(SoundLayer, UniqueRefusedWhileSoundingButNotWhileFading) {
  Start();
  // Names are matched without regard to case or to the kind of slash: "Sound\\Hit.wav" and
  // "sound/hit.WAV" count as the same sound.
  Sound* first = Sound::CreateStream2D(0, "Sound\\Hit.wav", SOUND_UNIQUE, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Sound::CreateStream2D(0, "sound/hit.WAV", SOUND_UNIQUE, 0), nullptr);
  Sound* plain = Sound::CreateStream2D(0, "sound/hit.WAV", 0, 0);   // not unique: allowed
  EXPECT_NE(plain, nullptr);
  plain->Stop();   // a stopped record no longer sounds
  // The last argument prepares the sound without starting it. It has no channel yet but already
  // blocks a second unique sound of that name.
  Sound* prepared = Sound::CreateStream2D(0, "other.wav", SOUND_UNIQUE, 1);
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(Sound::CreateStream2D(0, "other.wav", SOUND_UNIQUE, 0), nullptr);

  first->FadeOut(1.0f);
  EXPECT_TRUE(first->IsFadingOut());
  Sound* second = Sound::CreateStream2D(0, "sound\\hit.wav", SOUND_UNIQUE, 0);
  EXPECT_NE(second, nullptr);
}

TEST_F(SoundLayer, NoStreamOrNoChannelLeavesNoRecord) {
  Start();
  m_fake.failOpen = true;
  EXPECT_EQ(Sound::CreateStream2D(1, "a.wav", 0, 0), nullptr);
  m_fake.failOpen = false;
  // With the slots marked as taken by hand, the stream still opens and the failure comes one step
  // later, in Stream_PlayEx. The layer then has to close a stream it has already opened.
  for (FakeChannel& c : m_fake.channels)
    c.used = true;
  EXPECT_EQ(Sound::CreateStream2D(1, "a.wav", 0, 0), nullptr);
  EXPECT_EQ(Sound::Create(1, "a.wav", 0, 0, 0), nullptr);
  for (const auto& stream : m_fake.streams)
    EXPECT_FALSE(stream->open);
  // Category 1 holds one sound, so a slot lost in a failed creation would make the last creation
  // of this test fail as well.
  EXPECT_EQ(Sound::GetCategoryCount(1), 0);
  for (FakeChannel& c : m_fake.channels)
    c.used = false;
  EXPECT_NE(Sound::CreateStream2D(1, "a.wav", 0, 0), nullptr);
}

// ---- mute and class volumes ------------------------------------------------------------------------
TEST_F(SoundLayer, EffectsMute) {
  Start();
  // Muting treats the kinds differently: a one-shot effect is refused before its stream is opened,
  // music plays on unmuted, and an endless effect is created silent so that it can be heard after
  // unmuting.
  Sound::SetMuted(1);
  size_t opens = m_fake.streams.size();
  EXPECT_EQ(Sound::CreateStream2D(0, "hit.wav", 0, 0), nullptr);
  EXPECT_EQ(m_fake.streams.size(), opens);

  Sound* music = Sound::CreateStream2D(0, "song.wav", SOUND_MUSIC, 0);
  ASSERT_NE(music, nullptr);
  EXPECT_FALSE(Channel(music).muted);
  EXPECT_FALSE(Channel(music).paused);
  EXPECT_EQ(Channel(music).volume, 127);   // 1.0 x music 0.5 x 255

  Sound* loop = Sound::Create2D(0, "wind.wav", 0, 0, 0);
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(Channel(loop).muted);
  // A play count of 0 means endless, which the library is told as -1.
  EXPECT_EQ(m_fake.streams.back()->loopCount, -1);
  EXPECT_EQ(m_fake.streams.back()->mode, FSOUND_2D | FSOUND_LOOP_NORMAL);

  Sound::SetMuted(0);
  EXPECT_FALSE(Channel(loop).muted);
}

TEST_F(SoundLayer, MusicStartedWhileMutedPlaysOnceUnmuted) {
  Start();
  Sound::SetMuted(1);
  Sound* music = Sound::Create2D(0, "song.wav", SOUND_MUSIC, 3, 1);
  ASSERT_NE(music, nullptr);
  // Three plays are one pass and two repeats, so the library gets 2.
  EXPECT_EQ(m_fake.streams.back()->loopCount, 2);
  // A prepared sound has an open stream but gets its channel in SetPaused(0). Channel(music) must
  // not be used before that call.
  EXPECT_EQ(music->m_channel, -1);
  ASSERT_TRUE(music->SetPaused(0));
  Sound::SetMuted(0);
  EXPECT_FALSE(Channel(music).muted);
  EXPECT_FALSE(Channel(music).paused);
  EXPECT_EQ(Channel(music).volume, 127);
}

TEST_F(SoundLayer, ClassAndMasterVolumes) {
  Start();
  Sound* effect = Sound::CreateStream2D(0, "hit.wav", 0, 0);
  Sound* music  = Sound::CreateStream2D(0, "song.wav", SOUND_MUSIC, 0);
  ASSERT_TRUE(effect && music);
  effect->SetVolume(0.5f);
  EXPECT_EQ(Channel(effect).volume, 127);
  Sound::SetEffectsVolume(1.5f);
  EXPECT_EQ(Sound::GetEffectsVolume(), 1.0f);
  Sound::SetEffectsVolume(0.5f);
  // 0.5 x 0.5 x 255 = 63.75, cut to 63. The music channel must stay at 127 because the effects
  // volume does not apply to it.
  EXPECT_EQ(Channel(effect).volume, 63);
  EXPECT_EQ(Channel(music).volume, 127);
  Sound::SetMusicVolume(-1.0f);
  EXPECT_EQ(Sound::GetMusicVolume(), 0.0f);
  EXPECT_EQ(Channel(music).volume, 0);
  // This is the sound's own level, rounded from 127.5 and free of the class volume. The channel
  // value above is cut down instead, which is why one half shows as 128 here and as 127 there.
  EXPECT_EQ(effect->GetVolumeByte(), 128);

  Sound::SetMasterVolume(0.5f);
  EXPECT_EQ(m_fake.masterVolume, 128);
  Sound::SetMasterVolume(3.0f);
  EXPECT_EQ(m_fake.masterVolume, 255);
}

// ---- fades -----------------------------------------------------------------------------------------
TEST_F(SoundLayer, ShortFades) {
  Start();
  // SOUND_KEEP leaves the record alive after the sound has stopped. The fields can therefore be
  // read below, and the test has to release the record itself.
  Sound* sound = Sound::CreateStream2D(0, "hit.wav", SOUND_KEEP, 0);
  ASSERT_NE(sound, nullptr);
  // A fade of 0.05 s is too short to be run as a fade: fading in sets no fade flag, and fading out
  // stops the sound on the spot.
  sound->FadeIn(0.05f, 1.0f);
  EXPECT_FALSE(sound->m_flags & SOUND_IN_FADE);
  sound->FadeOut(0.05f);
  EXPECT_EQ(sound->m_stream, nullptr);   // stopped at once, the record stays
  EXPECT_EQ(sound->m_channel, -1);
  EXPECT_FALSE(m_fake.streams.back()->open);
  EXPECT_FALSE(sound->IsPlaying());
  Sound::Release(&sound);
}

TEST_F(SoundLayer, FadeOutToZeroReleasesStopsOrSuspends) {
  Start();
  Sound* loose = Sound::CreateStream2D(0, "a.wav", 0, 0);
  Sound* kept  = Sound::CreateStream2D(0, "b.wav", SOUND_KEEP, 0);
  ASSERT_TRUE(loose && kept);
  // `loose` is deleted by the update that ends its fade, so its fate is checked through the fake
  // stream, which m_fake still owns.
  FakeStream* looseStream = m_fake.streams[0].get();
  kept->SetVolume(0.8f);
  loose->FadeOut(1.0f);
  kept->FadeOutMs(1000);
  EXPECT_TRUE(kept->IsFadingOut());

  // Half-way: the level falls with the elapsed time.
  kept->m_fadeStart  -= 500;
  loose->m_fadeStart -= 500;
  Sound::Update();
  // The start level is 0.8 x 255 = 204, and half of it is 102. One step is about 5 ms of this
  // fade, so the tolerance of 3 allows for the real time that passes before the update.
  EXPECT_NEAR(kept->GetVolumeByte(), 102, 3);

  kept->m_fadeStart  -= 1000;
  loose->m_fadeStart -= 1000;
  // Built before the update because stopping sets m_channel to -1.
  std::string keptVolume = "SetVolume(" + std::to_string(kept->m_channel) + ",204)";
  // The earlier SetVolume(0.8f) recorded the very text that must not appear now, so the list has
  // to be emptied first.
  m_fake.calls.clear();
  Sound::Update();
  EXPECT_FALSE(HasCall(keptVolume));          // the full level is not heard before the stop
  EXPECT_FALSE(looseStream->open);            // released
  EXPECT_EQ(Sound::GetCategoryCount(0), 0);
  EXPECT_EQ(kept->m_stream, nullptr);         // stopped, the record stays
  // A fade works on m_volume, so the level from before it is put back at the end. It comes back
  // from its byte form, 204/255.
  EXPECT_FLOAT_EQ(kept->m_volume, 204.0f / 255.0f);
  EXPECT_FALSE(kept->m_flags & SOUND_IN_FADE);
  Sound::Release(&kept);
}

TEST_F(SoundLayer, OutOfRangeLoopSuspendsAndResumes) {
  Start();
  Sound::SetListener(C3Vector(0, 0, 0), nullptr, C3Vector(1, 0, 0), C3Vector(0, 0, 1));
  Sound* loop = Sound::Create(0, "fire.wav", 0, 0, 0);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(m_fake.streams.back()->mode, FSOUND_HW3D | FSOUND_LOOP_NORMAL);
  loop->SetVolume(0.6f);
  loop->SetFrequency(11025);
  loop->SetPosition(C3Vector(20, 0, 0));
  loop->SetMaxDistance(100.0f);   // squared: 10 units
  // The limit is compared with the squared distance: 20 units away gives 400, which is above 100,
  // so the loop starts to fade out.
  Sound::Update();
  EXPECT_TRUE(loop->IsOutOfRange());
  EXPECT_TRUE(loop->IsFadingOut());

  // Moves the start of the fade 3 s back so that the next update finds it finished.
  loop->m_fadeStart -= 3000;
  Sound::Update();
  // A suspended loop gives up its channel and its category slot but keeps its stream open and
  // still reports that it plays.
  EXPECT_TRUE(loop->m_flags & SOUND_SUSPENDED);
  EXPECT_EQ(loop->m_channel, -1);
  EXPECT_NE(loop->m_stream, nullptr);
  EXPECT_TRUE(loop->IsPlaying());
  EXPECT_EQ(Sound::GetCategoryCount(0), 0);
  EXPECT_FLOAT_EQ(loop->m_volume, 153.0f / 255.0f);   // the pre-fade level

  // The squared distance is now 25, below the limit of 100, so the next update has to bring the
  // loop back.
  loop->SetPosition(C3Vector(5, 0, 0));
  Sound::Update();
  EXPECT_FALSE(loop->IsOutOfRange());
  EXPECT_FALSE(loop->m_flags & SOUND_SUSPENDED);
  ASSERT_NE(loop->m_channel, -1);
  // The resumed loop gets a freshly reset channel with frequency 0, so 11025 can only be there if
  // the layer sent it again.
  EXPECT_EQ(Channel(loop).frequency, 11025);
  EXPECT_FALSE(Channel(loop).paused);
  EXPECT_TRUE(loop->m_flags & SOUND_IN_FADE);
  EXPECT_FALSE(loop->IsFadingOut());
  // The loop fades back in to its level from before the suspension, 0.6 x 255 = 153.
  EXPECT_EQ(loop->m_fadeVolume, 153);
  EXPECT_EQ(Sound::GetCategoryCount(0), 1);
}

TEST_F(SoundLayer, OneShotBeyondRangeFadesOnce) {
  Start();
  Sound* shot = Sound::CreateStream3D(0, "hit.wav", 0, 0);
  ASSERT_NE(shot, nullptr);
  shot->SetPosition(C3Vector(20, 0, 0));
  shot->SetMaxDistance(100.0f);
  Sound::Update();
  EXPECT_TRUE(shot->IsFadingOut());
  // A one-shot is not marked for a later return as a loop is; it just fades out.
  EXPECT_FALSE(shot->IsOutOfRange());
  // With the start moved 700 ms back, a fade begun anew by the second update would overwrite this
  // value with a later time.
  uint32_t start = shot->m_fadeStart - 700;
  shot->m_fadeStart = start;
  Sound::Update();
  EXPECT_EQ(shot->m_fadeStart, start);   // not restarted
}

// ---- positions --------------------------------------------------------------------------------------
TEST_F(SoundLayer, PositionsReachTheLibraryInItsAxes) {
  Start();
  Sound* sound = Sound::CreateStream3D(0, "hit.wav", 0, 0);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(m_fake.streams.back()->mode, FSOUND_HW3D);
  sound->SetPosition(C3Vector(1, 2, 3));
  // Engine (x, y, z) becomes (-y, z, x) in the library, so (1, 2, 3) arrives as (-2, 3, 1). The
  // listener goes through the same change, and GetListenerPosition undoes it.
  EXPECT_EQ(Channel(sound).pos[0], -2.0f);
  EXPECT_EQ(Channel(sound).pos[1], 3.0f);
  EXPECT_EQ(Channel(sound).pos[2], 1.0f);

  Sound::SetListener(C3Vector(4, 5, 6), nullptr, C3Vector(1, 0, 0), C3Vector(0, 0, 1));
  EXPECT_EQ(m_fake.listener[0], -5.0f);
  EXPECT_EQ(m_fake.listener[1], 6.0f);
  EXPECT_EQ(m_fake.listener[2], 4.0f);
  EXPECT_EQ(Sound::GetListenerPosition(), C3Vector(4, 5, 6));

  Sound* flat = Sound::CreateStream2D(0, "ui.wav", 0, 0);
  flat->SetPosition(C3Vector(1, 2, 3));
  EXPECT_FALSE(Channel(flat).hasPos);   // 2-D sounds have no position
}

TEST_F(SoundLayer, SpreadBlendsTowardsBelowTheListener) {
  Start();
  Sound::SetListener(C3Vector(10, 20, 5), nullptr, C3Vector(1, 0, 0), C3Vector(0, 0, 1));
  Sound* full = Sound::CreateStream3D(0, "a.wav", 0, 0);
  Sound* none = Sound::CreateStream3D(0, "b.wav", 0, 0);
  ASSERT_TRUE(full && none);
  full->SetPosition(C3Vector(13, 24, 0));
  none->SetPosition(C3Vector(13, 24, 0));
  full->SetSpread(1.0f);
  none->SetSpread(0.0f);
  Sound::Update();
  // Spread 1: listener + (0, 0, -5) = (10, 20, 0); spread 0: own direction at the listener's height.
  EXPECT_NEAR(Channel(full).pos[0], -20.0f, 1e-4);
  EXPECT_NEAR(Channel(full).pos[1], 0.0f, 1e-4);
  EXPECT_NEAR(Channel(full).pos[2], 10.0f, 1e-4);
  // The sound keeps its own x and y and takes the listener's height: (13, 24, 5) in engine axes,
  // which is (-24, 5, 13) in the library's.
  EXPECT_NEAR(Channel(none).pos[0], -24.0f, 1e-4);
  EXPECT_NEAR(Channel(none).pos[1], 5.0f, 1e-4);
  EXPECT_NEAR(Channel(none).pos[2], 13.0f, 1e-4);

  // A negative spread switches the blending off. The position then goes out unchanged, so the
  // height is 0 again and x is -24.
  full->SetSpread(-1.0f);
  EXPECT_FALSE(full->m_flags & SOUND_IN_SPREAD);
  full->SetPosition(C3Vector(13, 24, 0));
  Sound::Update();
  EXPECT_NEAR(Channel(full).pos[1], 0.0f, 1e-4);
  EXPECT_NEAR(Channel(full).pos[0], -24.0f, 1e-4);
}

TEST_F(SoundLayer, TrackedPositionsFollowTheCallback) {
  Start();
  Sound* sound = Sound::CreateStream3D(0, "a.wav", 0, 0);
  ASSERT_NE(sound, nullptr);
  // The arguments are the low and the high half of the object's id, matching the key stored in
  // g_objects below.
  sound->SetPositionSource(7, 1);
  EXPECT_TRUE(sound->m_flags & SOUND_IN_TRACKED);
  Sound::Update();   // no callback installed: nothing
  EXPECT_FALSE(Channel(sound).hasPos);
  Sound::s_positionCallback = ObjectPosition;
  Sound::Update();   // object not found: nothing
  EXPECT_FALSE(Channel(sound).hasPos);
  g_objects[((uint64_t)1 << 32) | 7] = C3Vector(1, 2, 3);
  Sound::Update();
  EXPECT_EQ(sound->m_position, C3Vector(1, 2, 3));
  EXPECT_EQ(Channel(sound).pos[0], -2.0f);
  // An id of zero in both halves ends the tracking.
  sound->SetPositionSource(0, 0);
  EXPECT_FALSE(sound->m_flags & SOUND_IN_TRACKED);
}

// ---- stream end ------------------------------------------------------------------------------------
TEST_F(SoundLayer, StreamEndOnAnotherThreadReleasesOrStops) {
  Start();
  Sound* loose = Sound::CreateStream2D(0, "a.wav", 0, 0);
  Sound* kept  = Sound::CreateStream2D(0, "b.wav", SOUND_KEEP, 0);
  ASSERT_TRUE(loose && kept);
  // Taken now because the update deletes `loose`, and with it the way to its stream.
  FakeStream* streams[2] = {m_fake.streams[0].get(), m_fake.streams[1].get()};
  std::thread library([&] {
    for (FakeStream* s : streams)
      s->callback(reinterpret_cast<FSOUND_STREAM*>(s), nullptr, 0, s->userdata);
  });
  // The join makes sure that both end notices have been delivered before Sound::Update acts on
  // them in the test's own thread.
  library.join();
  Sound::Update();
  EXPECT_FALSE(streams[0]->open);
  EXPECT_FALSE(streams[1]->open);
  EXPECT_EQ(kept->m_stream, nullptr);
  // The callback is taken off the stream, so the library cannot call back with the userdata of a
  // record that is gone.
  EXPECT_TRUE(HasCall("Stream_SetEndCallback(null)"));
  // A kept record leaves its category once it has stopped, although it still exists until Release.
  EXPECT_EQ(Sound::GetCategoryCount(0), 0);
  Sound::Release(&kept);
}

TEST_F(SoundLayer, PassThroughsAndEnumeration) {
  Start();
  // Two plays make it a looping sound, and the last argument leaves it without a channel. Length,
  // time and distances work all the same, because they go to the stream.
  Sound* sound = Sound::Create(0, "a.wav", 0, 2, 1);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->m_channel, -1);
  EXPECT_TRUE(sound->m_flags & SOUND_LOOPING);
  EXPECT_EQ(sound->GetLengthMs(), 1000);
  EXPECT_TRUE(sound->SetTime(500));
  EXPECT_TRUE(HasCall("Stream_SetTime(500)"));
  sound->SetMinMaxDistance(2.0f, 40.0f);
  EXPECT_TRUE(HasCall("Sample_SetMinMaxDistance(2,40)"));
  EXPECT_FLOAT_EQ(Sound::GetCPUUsage(), 1.5f);

  EXPECT_EQ(Sound::GetNumOutputs(), 13);
  EXPECT_STREQ(Sound::GetOutputName(1), "Windows Mulimedia");
  EXPECT_STREQ(Sound::GetOutputName(5), "Enlightment Sound Daemon");
  EXPECT_EQ(Sound::GetNumMixers(), 10);
  EXPECT_STREQ(Sound::GetMixerName(9), "Mono");
  EXPECT_STREQ(Sound::GetDriverName(0), "Fake Device");
  // Has to exist before the failing call. Driver 1 is out of range with one driver, and the
  // capture lets the call return and keeps the assertion's text for the checks below.
  AssertionsReturn capture;
  EXPECT_STREQ(Sound::GetDriverName(1), "");
  ASSERT_EQ(capture.Count(YERR_ASSERTION), 1u);
  EXPECT_EQ(capture.Reports()[0].text, "index >= 0 && index < FSOUND_GetNumDrivers()");
}

// ---- the idle event ---------------------------------------------------------------------------------
// Game sound sets a random pitch on a paused sound before it starts; the start applies it.
TEST_F(SoundLayer, APitchSetBeforeTheStartReachesTheChannel) {
  Start();
  Sound* sound = Sound::CreateStream2D(0, "a.wav", 0, 1);
  ASSERT_NE(sound, nullptr);
  // There is no channel to pass the value to yet, so the record has to hold it until SetPaused(0)
  // starts the sound.
  sound->SetFrequency(18742);
  ASSERT_TRUE(sound->SetPaused(0));
  EXPECT_EQ(Channel(sound).frequency, 18742);
  Sound::Release(&sound);
}

TEST_F(SoundLayer, IdleEventRunsTheUpdate) {
  EventInitialize(1, 0);
  EvtSchedLoopBegin();
  // Static so that the handler, a lambda without captures, can write to it. The reset that follows
  // matters when the test is repeated in one process.
  static int s_result = -1;
  s_result = -1;
  EventCreateContextEx(0, [](const void*, void*) {
    s_result = Sound::Initialize(GetParamInt, GetParamFloat, GetParamString);
    return 1;
  }, nullptr, 5, 0);
  // The handler runs inside the event loop, so the loop is stepped until a result is there. The
  // limit of 20 turns a handler that does not run into a failed assertion instead of a hang.
  for (int i = 0; i < 20 && s_result == -1; ++i)
    EvtSchedLoopStep();
  ASSERT_EQ(s_result, 0);
  Sound* sound = Sound::CreateStream2D(0, "a.wav", 0, 0);
  ASSERT_NE(sound, nullptr);
  FakeStream* stream = m_fake.streams.back().get();
  stream->callback(reinterpret_cast<FSOUND_STREAM*>(stream), nullptr, 0, stream->userdata);
  // Sound::Update is not called here; stepping the event loop has to be enough to close the
  // finished stream.
  for (int i = 0; i < 20 && stream->open; ++i)
    EvtSchedLoopStep();
  EXPECT_FALSE(stream->open);   // the idle handler released the finished sound
  // Done while the event system still exists. TearDown calls Shutdown once more, so a second call
  // has to be harmless.
  Sound::Shutdown();
  EvtSchedLoopEnd();
  EventDestroy();
}

// ---- end to end on the real mixer ------------------------------------------------------------------
// OpenAL must never reach for a sound card in the tests.
const int s_quietBackends = setenv("ALSOFT_DRIVERS", "null", 1);

constexpr int   kMixRate = 44100;
constexpr float kPi      = 3.14159265358979f;

// A 16-bit mono PCM WAV file.
std::string Wav(const std::vector<int16_t>& samples, uint32_t rate) {
  // Writes the low byte first, as WAV requires, whatever the byte order of the machine.
  auto u32 = [](std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s += (char)(v >> (8 * i)); };
  auto u16 = [](std::string& s, uint32_t v) { s += (char)v; s += (char)(v >> 8); };
  std::string w = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36, plus two bytes a sample.
  u32(w, 36 + (uint32_t)samples.size() * 2);
  w += "WAVEfmt ";
  // Format chunk of 16 bytes: PCM, one channel, the sample rate, bytes per second, 2 bytes a
  // frame, 16 bits.
  u32(w, 16); u16(w, 1); u16(w, 1); u32(w, rate); u32(w, rate * 2); u16(w, 2); u16(w, 16);
  w += "data";
  u32(w, (uint32_t)samples.size() * 2);
  for (int16_t v : samples)
    u16(w, (uint16_t)v);
  return w;
}

struct Mix {
  std::vector<float> frames;   // interleaved stereo
  // `side` is 0 for left and 1 for right; the step of two stays on that side, and the divisor is
  // the number of frames.
  double Rms(int side) const {
    double sum = 0;
    for (size_t i = side; i < frames.size(); i += 2)
      sum += (double)frames[i] * frames[i];
    return std::sqrt(sum / (double)(frames.size() / 2));
  }
};

Mix Render(double seconds) {
  Mix m;
  // The cast to whole frames comes before the doubling, so the buffer cannot end in half a frame:
  // 0.05 s gives 2205 frames and 4410 floats.
  m.frames.resize((size_t)(seconds * kMixRate) * 2);
  EXPECT_TRUE(OsAudioOutRender(m.frames.data(), (uint32_t)(m.frames.size() / 2)));
  return m;
}

TEST(SoundLayerMixer, PlaysThroughTheRealLibraryAndCache) {
  (void)s_quietBackends;
  TempDir dir;
  mkdir(dir.File("Sound").c_str(), 0755);
  // A constant value has the same RMS over any stretch, so the ratio of two measurements is the
  // ratio of the volumes.
  std::vector<int16_t> level(4410, 16384);   // 0.2 s at 22050 Hz
  std::vector<int16_t> sine(22050);
  // 441 Hz at 22050 Hz is 50 samples a cycle, so the one-second file holds 441 whole cycles and
  // loops without a jump.
  for (size_t i = 0; i < sine.size(); ++i)
    sine[i] = (int16_t)(16000.0f * std::sin(2.0f * kPi * 441.0f * (float)i / 22050.0f));
  std::ofstream(dir.File("Sound/Level.wav"), std::ios::binary) << Wav(level, 22050);
  std::ofstream(dir.File("Sound/Tone.wav"), std::ios::binary) << Wav(sine, 22050);
  // The base path belongs to the whole process, so it is saved here and put back at the end for
  // the tests that follow.
  char base[1024];
  YFileGetBasePath(base, sizeof base);
  YFileSetBasePath(dir.Path().c_str());
  YFileRescanBaseDir();
  YLogSetDirectory(dir.Path().c_str());
  // Null selects the real library instead of an installed table.
  OsSoundLibApiInstall(nullptr);
  g_ints.clear();
  g_floats.clear();
  // On this output time moves with OsAudioOutRender, so the test decides how much of a sound has
  // been played.
  g_ints["SoundOutputSystem"] = FSOUND_OUTPUT_NOSOUND_NONREALTIME;
  ASSERT_EQ(Sound::Initialize(GetParamInt, GetParamFloat, GetParamString), 0);

  Sound* shot = Sound::CreateStream2D(0, "Sound\\Level.wav", 0, 0);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetLengthMs(), 200);
  double full = Render(0.05).Rms(0);
  EXPECT_GT(full, 0.2);
  shot->SetVolume(0.5f);
  // Skips 10 ms so that the measurement starts after the volume change has taken hold.
  Render(0.01);
  double half = Render(0.05).Rms(0);
  EXPECT_NEAR(half / full, 0.5, 0.05);
  // Brings the total to 0.31 s, past the end of the 0.2 s sound.
  Render(0.2);
  // The end arrives on the library's thread; the update releases the record.
  for (int i = 0; i < 200 && Sound::GetCategoryCount(0) != 0; ++i) {
    // 200 rounds of 5 ms give the end notice about a second to arrive before the check below
    // fails.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Sound::Update();
  }
  EXPECT_EQ(Sound::GetCategoryCount(0), 0);

  // Engine axes: facing +x with +z up, -y is the listener's right.
  Sound::SetListener(C3Vector(0, 0, 0), nullptr, C3Vector(1, 0, 0), C3Vector(0, 0, 1));
  Sound* loop = Sound::Create(0, "Sound\\Tone.wav", 0, 0, 0);
  ASSERT_NE(loop, nullptr);
  loop->SetPosition(C3Vector(0, -5, 0));
  Render(0.02);
  Mix right = Render(0.2);
  // The two sides must differ clearly, by a factor of two, so swapped or missing axes would fail
  // here.
  EXPECT_GT(right.Rms(1), 2.0 * right.Rms(0));
  Sound::Release(&loop);

  Sound::Shutdown();
  YLogSetDirectory("");
  YFileSetBasePath(base);
  YFileRescanBaseDir();
}

// Without a sound device the library says so and falls back to its silent output; that line
// stays in "Sound.log" among the layer's, in order.
TEST(SoundLayerLog, TheLibrarysFallbackLineStaysInTheLog) {
  TempDir     dir;
  // The single quotes keep a path with spaces in one piece for the shell. Standard error is
  // dropped so that the pipe carries the helper's result alone.
  std::string cmd = "'" + TestHelperPath("sound_nodevice") + "' '" + dir.Path() + "' 2>/dev/null";
  FILE*       child = popen(cmd.c_str(), "r");
  ASSERT_NE(child, nullptr);
  char result[32] = "";
  fgets(result, sizeof result, child);
  // pclose waits for the helper to end, so the log it wrote is complete when it is read below.
  ASSERT_EQ(pclose(child), 0);
  EXPECT_STREQ(result, "0\n");
  std::string log = ReadFile(dir.File("Sound.log"));
  size_t      at  = 0;
  for (const char* line : {"Sound::Initialize()", "memory system configured: YMem wrappers",
                           "no sound device could be opened", "Output system: 0 'No Sound'",
                           "Sound::Initialize() complete"}) {
    // The search goes on from the previous hit, so a line that appears too early is not found and
    // the order is checked along with the presence.
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in:\n" << log;
    at = found;
  }
}

}  // namespace
