// The sound library on its non-realtime output: every test mixes into memory and listens to
// what came out. Fixtures are WAV files built here and served through the file callbacks.
#include "SoundLib/OsAudioOut.h"
#include "SoundLib/OsSndLib.h"
#include "SoundLib/OsSndLibInt.h"
#include "tools/wavwrite/WavFixture.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// OpenAL must never reach for a sound card in the tests.
const int s_quietBackends = setenv("ALSOFT_DRIVERS", "null", 1);

// Rate given to FSOUND_Init and used by Render to turn seconds into frames. The frame numbers in
// the tests depend on it: 0.2 s is 8820 frames, and one source frame at 22050 Hz covers two mixed
// frames.
constexpr int   kMixRate = 44100;

using namespace WavFixture;

// MS ADPCM (or stereo IMA ADPCM) through libsndfile's own writer.
Bytes SfWave(const std::vector<int16_t>& samples, int channels, uint32_t rate, int format, const std::string& path) {
  SF_INFO info{};
  info.samplerate = (int)rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | format;
  // The writer gets a real path here, so the caller must supply one that can be written. If
  // opening fails, the empty result makes the later stream open fail.
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf)
    return {};
  // The count is in frames, not values: 22050 interleaved stereo values are 11025 frames.
  sf_writef_short(sf, samples.data(), (sf_count_t)samples.size() / channels);
  // Closing writes out the last block and the final header, so it has to come before the file is
  // read back.
  sf_close(sf);
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// ---- files served from memory through the five callbacks -------------------------------------
struct MemFile {
  // Not owned: it points into s_files. Adding other names does not move a map entry, but storing
  // the same name again or clearing the map changes the data under an open handle.
  const Bytes* bytes;
  int          pos;
};

// File contents by the name a test passes to FSOUND_Stream_Open. An entry must be stored before
// the open and stay until the stream is closed.
std::map<std::string, Bytes> s_files;
// Equal counts mean that no handle leaked. They are atomic because a stream can also be closed
// from its end callback, which runs on the streaming thread.
std::atomic<int> s_opens{0}, s_closes{0};

// An unknown name returns null and is not counted, so a failed lookup does not upset the
// comparison of opens with closes.
void* MemOpen(const char* name) {
  auto it = s_files.find(name);
  if (it == s_files.end())
    return nullptr;
  ++s_opens;
  return new MemFile{&it->second, 0};
}
void MemClose(void* h) { ++s_closes; delete static_cast<MemFile*>(h); }
int MemRead(void* out, int size, void* h) {
  MemFile* f = static_cast<MemFile*>(h);
  int left = (int)f->bytes->size() - f->pos;
  // A read is cut to what is left: 20 bytes asked for at position 90 of 100 give 10. MemSeek can
  // leave the position past the end, which makes the rest negative and the result 0.
  int n = size < left ? size : left;
  if (n <= 0)
    return 0;
  memcpy(out, f->bytes->data() + f->pos, (size_t)n);
  f->pos += n;
  return n;
}
int MemSeek(void* h, int pos, signed char mode) {
  MemFile* f = static_cast<MemFile*>(h);
  // Modes 0, 1 and 2 count from the start, the current position and the end; another mode gives -1
  // and is refused. In a 100-byte file, mode 2 with -10 lands on 90.
  int base = mode == 0 ? 0 : mode == 1 ? f->pos : mode == 2 ? (int)f->bytes->size() : -1;
  if (base < 0 || base + pos < 0)
    return -1;
  // Changed only after the checks, so a refused seek leaves the position as it was. The result is
  // the new position, not a zero for success.
  f->pos = base + pos;
  return f->pos;
}
int MemTell(void* h) { return static_cast<MemFile*>(h)->pos; }

// ---- the library's log lines, captured ---------------------------------------------------------
std::mutex  s_logLock;
std::string s_logLines;

void CaptureLine(const char* line) {
  std::lock_guard<std::mutex> hold(s_logLock);
  s_logLines += line;
  s_logLines += '\n';
}

// Returns a copy made under the lock, so a test can search it while the library goes on logging.
std::string LoggedLines() {
  std::lock_guard<std::mutex> hold(s_logLock);
  return s_logLines;
}

std::atomic<int> s_allocs{0}, s_frees{0};
void* CountAlloc(unsigned int size) { ++s_allocs; return malloc(size); }
// Resizing changes neither count: the block is still one block that CountFree will see once.
void* CountRealloc(void* p, unsigned int size) { return realloc(p, size); }
void  CountFree(void* p) { ++s_frees; free(p); }

// ---- listening -------------------------------------------------------------------------------
struct Mix {
  std::vector<float> frames;   // interleaved stereo
  size_t Count() const { return frames.size() / 2; }
  float  L(size_t i) const { return frames[2 * i]; }
  float  R(size_t i) const { return frames[2 * i + 1]; }
  // Takes frames from `from` up to but not including `to`; side 0 is left and any other value is
  // right. `to` must not exceed Count(), and an empty range gives 0 instead of dividing by zero.
  double Rms(int side, size_t from, size_t to) const {
    double sum = 0;
    for (size_t i = from; i < to; ++i) { double v = side ? R(i) : L(i); sum += v * v; }
    return to > from ? std::sqrt(sum / (double)(to - from)) : 0.0;
  }
  // One past the last frame above the threshold.
  size_t End(float threshold = 0.01f) const {
    // Scans all the frames instead of stopping at the first quiet one, because a tone passes
    // through zero many times before it ends. Silence gives 0.
    size_t end = 0;
    for (size_t i = 0; i < Count(); ++i)
      if (std::fabs(L(i)) > threshold || std::fabs(R(i)) > threshold)
        end = i + 1;
    return end;
  }
  size_t Sounding(float threshold = 0.01f) const {
    // Counts loud frames wherever they are, so a gap lowers the result although End would not
    // notice it. A frame that is loud on both sides counts once.
    size_t n = 0;
    for (size_t i = 0; i < Count(); ++i)
      n += std::fabs(L(i)) > threshold || std::fabs(R(i)) > threshold;
    return n;
  }
};

// Mixes the next stretch of sound into memory and returns it. The non-realtime output advances by
// these calls, so consecutive calls hear consecutive sound: Render(0.2) takes 8820 frames, and the
// next call starts at the frame after them.
Mix Render(double seconds) {
  Mix m;
  m.frames.resize((size_t)(seconds * kMixRate) * 2);
  EXPECT_TRUE(OsAudioOutRender(m.frames.data(), (uint32_t)(m.frames.size() / 2)));
  return m;
}

struct EndLog {
  std::atomic<int>  calls{0};
  std::atomic<bool> onStreamThread{false};
  void*             userdata = nullptr;
};

signed char OnEnd(FSOUND_STREAM*, void*, int, void* userdata) {
  EndLog* log = static_cast<EndLog*>(userdata);
  log->userdata = userdata;
  log->onStreamThread = OsSndLibIsStreamThread() != 0;
  // Raised last: a test that has seen the count through WaitFor can then read the plain userdata
  // pointer written before it.
  ++log->calls;
  return 0;
}

// Polls for at most 400 steps of 5 ms, about 2 seconds, and lets a last look at the value decide.
// End callbacks arrive on another thread, so the return of Render does not mean that one has
// already run.
bool WaitFor(const std::atomic<int>& value, int target) {
  for (int i = 0; i < 400 && value.load() < target; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return value.load() >= target;
}

// Gives each test an initialised library with 12 channels on the non-realtime output, with files
// served from s_files and log lines captured. A test that closes the library or changes its output
// sets it up again before it ends.
class SndLib : public ::testing::Test {
protected:
  void SetUp() override {
    (void)s_quietBackends;
    s_files.clear();
    s_logLines.clear();
    // Installed after the old lines are cleared and before the library starts, so a test sees the
    // lines of its own run.
    OsSndLibSetLogProc(CaptureLine);
    FSOUND_File_SetCallbacks(MemOpen, MemClose, MemRead, MemSeek, MemTell);
    // The output has to be chosen before FSOUND_Init; afterwards FSOUND_SetOutput fails with
    // FMOD_ERR_BUSY, as OutputsAndNameTables checks.
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME));
    ASSERT_TRUE(FSOUND_Init(kMixRate, 12, 0));
  }
  void TearDown() override {
    // Closes first, while the file callbacks and the log procedure are still in place for whatever
    // the shutdown closes or reports.
    FSOUND_Close();
    FSOUND_File_SetCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    OsSndLibSetLogProc(nullptr);
  }

  FSOUND_STREAM* Open(const char* name, const Bytes& bytes, unsigned mode = FSOUND_2D) {
    // The bytes are copied into the map before the open, because MemOpen looks the name up there.
    // The default mode has no loop flag, so such a stream plays once.
    s_files[name] = bytes;
    FSOUND_STREAM* s = FSOUND_Stream_Open(name, mode, 0, 0);
    EXPECT_NE(s, nullptr) << name << " error " << FSOUND_GetError();
    return s;
  }
};

// ---- volume, pause, loops, channels ----------------------------------------------------------
TEST_F(SndLib, VolumeScalesTheLevelAndPauseSilences) {
  FSOUND_STREAM* s = Open("level.wav", Pcm16(Constant(22050, 16384), 1, 22050), FSOUND_2D | FSOUND_LOOP_NORMAL);
  int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  ASSERT_GE(ch, 0);
  Mix full = Render(0.2);
  ASSERT_TRUE(FSOUND_SetVolume(ch, 128));
  EXPECT_EQ(FSOUND_GetVolume(ch), 128);
  Mix half = Render(0.2);
  // Measures the second half of each 8820-frame stretch, so that a change of level at its start
  // does not enter the result.
  double a = full.Rms(0, 4200, 8800), b = half.Rms(0, 4200, 8800);
  ASSERT_GT(a, 0.1);
  // Volume runs from 0 to 255 and scales in proportion: 128 gives about 0.502 of the full level.
  EXPECT_NEAR(b / a, 128.0 / 255.0, 0.01);
  EXPECT_NEAR(full.Rms(0, 4200, 8800), full.Rms(1, 4200, 8800), 0.001);   // 2-D: centred

  ASSERT_TRUE(FSOUND_SetPaused(ch, 1));
  EXPECT_TRUE(FSOUND_IsPlaying(ch));   // paused channels still play
  Render(0.01);                        // the pause takes effect at the next block
  EXPECT_EQ(Render(0.2).Sounding(0.0001f), 0u);
  ASSERT_TRUE(FSOUND_SetPaused(ch, 0));
  // A resumed sound must fill nearly all of the 8820 frames; the margin leaves room for the start.
  EXPECT_GT(Render(0.2).Sounding(), 8000u);

  ASSERT_TRUE(FSOUND_SetMute(ch, 1));
  Render(0.01);
  EXPECT_EQ(Render(0.1).Sounding(0.0001f), 0u);
  FSOUND_SetMute(ch, 0);
  FSOUND_SetSFXMasterVolume(64);
  Mix master = Render(0.2);
  // The channel is still at 128, so comparing with `half` isolates the master volume: 64 / 255 is
  // about 0.251.
  EXPECT_NEAR(master.Rms(0, 4200, 8800) / half.Rms(0, 4200, 8800), 64.0 / 255.0, 0.01);
  FSOUND_SetSFXMasterVolume(255);
  FSOUND_Stream_Close(s);
}

TEST_F(SndLib, StartedPausedIsSilentUntilResumed) {
  FSOUND_STREAM* s = Open("level.wav", Pcm16(Constant(22050, 16384), 1, 22050));
  // The last argument starts the channel paused, so settings can be made before the first frame is
  // heard.
  int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 1);
  ASSERT_GE(ch, 0);
  EXPECT_EQ(Render(0.1).Sounding(0.0001f), 0u);
  FSOUND_SetPaused(ch, 0);
  EXPECT_GT(Render(0.1).Sounding(), 4000u);
  FSOUND_Stream_Close(s);
}

TEST_F(SndLib, LoopCountTwoPlaysThreeTimesThenEndsOnce) {
  // 0.1 s clip: three plays are 0.3 s = 13230 frames at the mix rate.
  FSOUND_STREAM* s = Open("clip.wav", Pcm16(Constant(2205, 16384), 1, 22050), FSOUND_2D | FSOUND_LOOP_NORMAL);
  EndLog log;
  // The count is of repeats after the first play, so 2 means three plays in all.
  ASSERT_TRUE(FSOUND_Stream_SetLoopCount(s, 2));
  ASSERT_TRUE(FSOUND_Stream_SetEndCallback(s, OnEnd, &log));
  int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  ASSERT_GE(ch, 0);
  Mix m = Render(0.6);
  EXPECT_NEAR((double)m.Sounding(), 13230.0, 60.0);
  for (size_t i = 1000; i < 13000; ++i)
    ASSERT_GT(m.L(i), 0.1f) << "gap at frame " << i;   // loops join without a gap
  ASSERT_TRUE(WaitFor(log.calls, 1));
  // The wait and the further mixing give a second, unwanted callback the chance to show up before
  // the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Render(0.1);
  EXPECT_EQ(log.calls.load(), 1);
  EXPECT_TRUE(log.onStreamThread.load());
  EXPECT_EQ(log.userdata, &log);
  EXPECT_FALSE(FSOUND_IsPlaying(ch));
  FSOUND_Stream_Close(s);
}

TEST_F(SndLib, LoopCountMinusOnePlaysOnAndOneShotsEnd) {
  FSOUND_STREAM* loop = Open("loop.wav", Pcm16(Constant(2205, 16384), 1, 22050), FSOUND_2D | FSOUND_LOOP_NORMAL);
  ASSERT_TRUE(FSOUND_Stream_SetLoopCount(loop, -1));
  // -1 is the lowest count allowed and loops without end; anything below it is refused.
  EXPECT_FALSE(FSOUND_Stream_SetLoopCount(loop, -2));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
  int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, loop, nullptr, 0);
  // One second holds ten passes of the 0.1 s clip, and the exact count means that not one frame is
  // quiet at a join or at the start.
  EXPECT_EQ(Render(1.0).Sounding(), (size_t)kMixRate);
  EXPECT_TRUE(FSOUND_IsPlaying(ch));
  FSOUND_Stream_Close(loop);
}

TEST_F(SndLib, TwelveBusyChannelsLeaveNoFreeOneAndStopAllFreesThem) {
  // One stream more than the 12 channels that SetUp asks for, so the last one finds none free.
  FSOUND_STREAM* streams[13];
  int handles[12];
  for (int i = 0; i < 13; ++i)
    streams[i] = Open(("s" + std::to_string(i)).c_str(), Pcm16(Constant(22050, 1000), 1, 22050));
  for (int i = 0; i < 12; ++i) {
    handles[i] = FSOUND_Stream_PlayEx(FSOUND_FREE, streams[i], nullptr, 0);
    ASSERT_GE(handles[i], 0);
  }
  EXPECT_EQ(FSOUND_Stream_PlayEx(FSOUND_FREE, streams[12], nullptr, 0), -1);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_CHANNEL_ALLOC);
  ASSERT_TRUE(FSOUND_StopSound(FSOUND_ALL));
  for (int h : handles)
    EXPECT_FALSE(FSOUND_IsPlaying(h));
  int again = FSOUND_Stream_PlayEx(FSOUND_FREE, streams[12], nullptr, 0);
  ASSERT_GE(again, 0);
  // A handle from before does not reach the sound that now has its channel.
  for (int h : handles) {
    EXPECT_FALSE(FSOUND_SetVolume(h, 0));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
  }
  // Still at full volume, so none of the refused calls with old handles reached the new sound.
  EXPECT_EQ(FSOUND_GetVolume(again), 255);
  for (FSOUND_STREAM* s : streams)
    FSOUND_Stream_Close(s);
}

// ---- frequency and time ----------------------------------------------------------------------
TEST_F(SndLib, FrequencyAndTime) {
  FSOUND_STREAM* s = Open("second.wav", Pcm16(Constant(22050, 16384), 1, 22050));
  EXPECT_EQ(FSOUND_Stream_GetLengthMs(s), 1000);
  int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 1);
  // Set while the channel is paused, so the whole clip plays at the new rate: 22050 source frames
  // at 44100 a second last half a second.
  ASSERT_TRUE(FSOUND_SetFrequency(ch, 44100));
  EXPECT_EQ(FSOUND_GetFrequency(ch), 44100);
  FSOUND_SetPaused(ch, 0);
  EXPECT_NEAR((double)Render(1.5).Sounding(), 0.5 * kMixRate, 100.0);   // doubled: half as long

  ch = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 1);
  ASSERT_GE(ch, 0) << FSOUND_GetError();
  // Also done while paused, so nothing before the 500 ms mark is heard or counted.
  ASSERT_TRUE(FSOUND_Stream_SetTime(s, 500));
  FSOUND_SetPaused(ch, 0);
  EXPECT_NEAR((double)Render(1.5).Sounding(), 0.5 * kMixRate, 100.0);   // 500 ms were left
  // The clip lasts 1000 ms, so a time past its end is refused.
  EXPECT_FALSE(FSOUND_Stream_SetTime(s, 2000));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
  EXPECT_FALSE(FSOUND_SetFrequency(ch, 0));
  FSOUND_Stream_Close(s);
}

// ---- 3-D -------------------------------------------------------------------------------------
TEST_F(SndLib, PositionPansAndDistanceAttenuates) {
  // 441 Hz at 22050 Hz is 50 samples a cycle, and one second holds 441 whole cycles, so the loop
  // joins without a jump in the wave.
  FSOUND_STREAM* s = Open("tone.wav", Pcm16(Sine(22050, 441.0f, 22050), 1, 22050), FSOUND_HW3D | FSOUND_LOOP_NORMAL);
  int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  ASSERT_GE(ch, 0);
  struct Row { float pos[3]; double leftOverRight; };
  // Listener at the origin looking along +z with +y up: +x is its right.
  const Row rows[] = {{{5, 0, 0}, 0.5}, {{-5, 0, 0}, 2.0}};
  for (const Row& r : rows) {
    ASSERT_TRUE(FSOUND_3D_SetAttributes(ch, r.pos, nullptr));
    // The stretch mixed right after a change is thrown away, so the measured one holds only the
    // new position.
    Render(0.02);
    Mix m = Render(0.2);
    double left = m.Rms(0, 0, m.Count()), right = m.Rms(1, 0, m.Count());
    // The ratio is a bound, not an exact value: below 1 the left side must be weaker than that
    // share of the right, above 1 it must be stronger.
    if (r.leftOverRight < 1.0) {
      EXPECT_LT(left, right * r.leftOverRight) << r.pos[0];
    } else {
      EXPECT_GT(left, right * r.leftOverRight) << r.pos[0];
    }
  }
  // Turning the listener round to face -z puts that sound at its right.
  FSOUND_3D_Listener_SetAttributes(nullptr, nullptr, 0, 0, -1, 0, 1, 0);
  Render(0.02);
  Mix turned = Render(0.2);
  // The sound is still at x = -5 from the last row; only the listener has turned.
  EXPECT_GT(turned.Rms(1, 0, turned.Count()), 2.0 * turned.Rms(0, 0, turned.Count()));
  FSOUND_3D_Listener_SetAttributes(nullptr, nullptr, 0, 0, 1, 0, 1, 0);

  // Inverse distance: twice the minimum distance is half the level; beyond the maximum it stays.
  ASSERT_TRUE(FSOUND_Sample_SetMinMaxDistance(FSOUND_Stream_GetSample(s), 1.0f, 4.0f));
  auto levelAt = [&](float z) {
    const float pos[3] = {0, 0, z};
    FSOUND_3D_SetAttributes(ch, pos, nullptr);
    Render(0.02);
    Mix m = Render(0.2);
    // Adds both sides, so the result follows distance and not how the sound is split between left
    // and right.
    return m.Rms(0, 0, m.Count()) + m.Rms(1, 0, m.Count());
  };
  // With a minimum of 1 and a maximum of 4, distances of 1, 2 and 4 give levels of 1, 1/2 and 1/4,
  // and 40 is treated as 4.
  double near = levelAt(1.0f), twice = levelAt(2.0f), far = levelAt(4.0f), beyond = levelAt(40.0f);
  EXPECT_NEAR(twice / near, 0.5, 0.02);
  EXPECT_NEAR(beyond / far, 1.0, 0.02);
  FSOUND_3D_SetRolloffFactor(2.0f);
  // The level is min / (min + rolloff * (distance - min)): with a rolloff of 2 at distance 2 that
  // is 1 / (1 + 2 * 1), a third.
  EXPECT_NEAR(levelAt(2.0f) / near, 1.0 / 3.0, 0.02);
  FSOUND_3D_SetRolloffFactor(1.0f);
  EXPECT_FALSE(FSOUND_Sample_SetMinMaxDistance(FSOUND_Stream_GetSample(s), 5.0f, 4.0f));

  float pos[3], fwd[3];
  const float listener[3] = {1, 2, 3};
  FSOUND_3D_Listener_SetAttributes(listener, nullptr, 0, 0, 1, 0, 1, 0);
  // The outputs that are not wanted are passed as null, so the call has to accept null for each of
  // them.
  FSOUND_3D_Listener_GetAttributes(pos, nullptr, &fwd[0], &fwd[1], &fwd[2], nullptr, nullptr, nullptr);
  EXPECT_EQ(pos[2], 3.0f);
  EXPECT_EQ(fwd[2], 1.0f);
  FSOUND_Stream_Close(s);
}

TEST_F(SndLib, DopplerRaisesAnApproachingSound) {
  FSOUND_STREAM* s = Open("tone.wav", Pcm16(Sine(22050, 441.0f, 22050), 1, 22050), FSOUND_HW3D | FSOUND_LOOP_NORMAL);
  int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  // Measures pitch in hertz: a cycle crosses zero twice, so half the sign changes in one second is
  // the frequency. The first 0.05 s is mixed and dropped to let a new velocity take effect.
  auto crossings = [&]() {
    Render(0.05);
    Mix m = Render(1.0);
    int n = 0;
    for (size_t i = 1; i < m.Count(); ++i)
      n += (m.R(i - 1) < 0) != (m.R(i) < 0);
    return n / 2;
  };
  // The sound is 10 units ahead, so a negative z velocity points at the listener. The same
  // position is passed both times, which leaves velocity as the only difference between the two
  // measurements.
  const float pos[3] = {0, 0, 10}, still[3] = {0, 0, 0}, toward[3] = {0, 0, -34.33f};
  FSOUND_3D_SetAttributes(ch, pos, still);
  int rest = crossings();
  FSOUND_3D_SetAttributes(ch, pos, toward);
  int moving = crossings();
  EXPECT_NEAR(rest, 441, 3);
  // 441 * 343.3 / 308.97 is about 490 Hz.
  EXPECT_NEAR(moving, 441.0 * 343.3 / (343.3 - 34.33), 6.0);   // a tenth of the speed of sound
  FSOUND_3D_SetDopplerFactor(0.0f);
  // A factor of 0 switches the shift off although the velocity is still set, so the pitch returns
  // to 441.
  EXPECT_NEAR(crossings(), 441, 3);
  FSOUND_3D_SetDopplerFactor(1.0f);
  FSOUND_Stream_Close(s);
}

// ---- decoders --------------------------------------------------------------------------------
int Crossings(const Mix& m, size_t from, size_t to) {
  // Counts single sign changes on the left side, two for each cycle. The loop reads frames `from`
  // up to `to` - 1, so `to` must not exceed Count().
  int n = 0;
  for (size_t i = from + 1; i < to; ++i)
    n += (m.L(i - 1) < 0) != (m.L(i) < 0);
  return n;
}

TEST_F(SndLib, DecodesPcmAndAdpcm) {
  TempDir dir;
  std::vector<int16_t> stereo;
  // Each value goes in twice, once for each side, so both channels carry the same tone and the
  // left one can stand for both.
  for (int16_t v : Sine(11025, 441.0f, 11025)) { stereo.push_back(v); stereo.push_back(v); }
  Bytes pcm8;
  // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0 and 32767 becomes 255.
  for (int16_t v : Sine(8000, 441.0f, 8000)) pcm8.push_back((unsigned char)(128 + v / 256));
  // libsndfile's stereo IMA writer stores a "fact" count that cannot be right, so that file
  // keeps the padding of its last block.
  struct Row { const char* name; Bytes file; int slackMs; };
  const Row rows[] = {
    {"pcm16-mono-22050", Pcm16(Sine(22050, 441.0f, 22050), 1, 22050), 0},
    {"pcm16-stereo-11025", Pcm16(stereo, 2, 11025), 0},
    {"pcm8-mono-8000", Wave({1, 1, 8000, 1, 8, {}}, pcm8), 0},
    {"ima-mono-22050", ImaAdpcm(Sine(22050, 441.0f, 22050), 22050), 0},
    {"ms-mono-22050", SfWave(Sine(22050, 441.0f, 22050), 1, 22050, SF_FORMAT_MS_ADPCM, dir.Path() + "/ms.wav"), 0},
    {"ms-stereo-11025", SfWave(stereo, 2, 11025, SF_FORMAT_MS_ADPCM, dir.Path() + "/ms2.wav"), 0},
    {"ima-stereo-11025", SfWave(stereo, 2, 11025, SF_FORMAT_IMA_ADPCM, dir.Path() + "/ima2.wav"), 10},
  };
  for (const Row& r : rows) {
    FSOUND_STREAM* s = Open(r.name, r.file);
    ASSERT_NE(s, nullptr) << r.name;
    // A slack of 0 demands exactly 1000 ms, so padding in the last ADPCM block must not be counted
    // as sound.
    EXPECT_NEAR(FSOUND_Stream_GetLengthMs(s), 1000, r.slackMs) << r.name;
    FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
    Mix m = Render(1.2);
    // A 441 Hz tone crosses zero 882 times a second, whatever the source rate.
    EXPECT_NEAR(Crossings(m, 1000, 1000 + kMixRate / 2), 441, 4) << r.name;
    EXPECT_GT(m.Rms(0, 1000, 20000), 0.15) << r.name;
    EXPECT_NEAR((double)m.End(), (double)kMixRate, 80.0) << r.name;   // one second, no padding
    FSOUND_Stream_Close(s);
  }
}

// Nibble by nibble, as the format defines it: the decoder's tables must give the same samples.
std::vector<int16_t> PlainIma(const Bytes& data, int channels, int blockAlign) {
  std::vector<int16_t> pcm;
  // Two samples a byte, shared between the channels, plus the one stored in the header: 256 bytes
  // mono and 512 bytes stereo both give 505 frames.
  const int perBlock = (blockAlign - 4 * channels) * 2 / channels + 1;
  for (size_t at = 0; at < data.size(); at += (size_t)blockAlign) {
    int bytes = (int)std::min<size_t>((size_t)blockAlign, data.size() - at);
    const unsigned char* b = &data[at];
    // Each channel has a 4-byte header; a tail too short to hold the headers yields no frames.
    int body = bytes - 4 * channels;
    if (body < 0)
      break;
    // A short stereo block counts only whole groups of 8 bytes, each worth 8 frames: a body of 29
    // bytes gives 1 + 24 frames and its last 5 bytes are ignored. A mono body of 33 bytes gives 1
    // + 66.
    int frames = 1 + std::min(channels == 1 ? body * 2 : body / 8 * 8, perBlock - 1);
    std::vector<int16_t> block((size_t)(frames * channels));
    for (int c = 0; c < channels; ++c) {
      // The header holds a signed little-endian first sample and a step index, which is cut to 88,
      // the last entry of the step table.
      int predictor = (int16_t)(b[4 * c] | (b[4 * c + 1] << 8)), index = std::min<int>(b[4 * c + 2], 88);
      block[(size_t)c] = (int16_t)predictor;
      for (int i = 1; i < frames; ++i) {
        // Mono: two a byte. Stereo: groups of 4 bytes (8 samples) per channel in turn.
        int n = i - 1, byte = channels == 1 ? n / 2 : (n / 8) * 8 + 4 * c + (n % 8) / 2;
        // The low half of a byte comes first. For the second stereo channel at i = 10, n is 9, so
        // the byte is 8 + 4 + 0 = 12 and its high half is used.
        int nibble = (b[4 * channels + byte] >> (4 * (n % 2))) & 15, step = kImaSteps[index];
        // The three low bits add a whole, a half and a quarter step to a fixed eighth, each
        // shifted on its own so that rounding matches. Nibble 5 at step 16 gives 2 + 4 + 16 = 22;
        // bit 8 makes it negative.
        int diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        predictor = std::clamp(predictor + (nibble & 8 ? -diff : diff), -32768, 32767);
        // Moved after the step has been used, so a nibble affects the step size of the next sample
        // and not its own.
        index = std::clamp(index + kImaIndex[nibble], 0, 88);
        block[(size_t)(i * channels + c)] = (int16_t)predictor;
      }
    }
    pcm.insert(pcm.end(), block.begin(), block.end());
  }
  return pcm;
}

TEST_F(SndLib, ImaAdpcmDecodesAsThePlainAlgorithm) {
  // Random bytes reach every nibble, both clipping ends and the top of the index range; block
  // headers hold extreme predictors and indexes past 88. The last block is cut short.
  uint32_t seed = 12345;
  // A fixed seed repeats the same bytes on each run, so a mismatch can be reproduced.
  auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return (unsigned char)(seed >> 24); };
  struct Row { int channels; int blockAlign; size_t bytes; };
  // The last two rows are the smallest cases: 5 mono bytes hold a header and one data byte, so 3
  // frames, and 8 stereo bytes hold just the headers, so 1 frame.
  const Row rows[] = {{1, 256, 256 * 7 + 37}, {2, 512, 512 * 5 + 8 + 8 * 3 + 5}, {1, 36, 36 * 40}, {1, 256, 5}, {2, 256, 8}};
  for (const Row& r : rows) {
    Bytes data((size_t)r.bytes);
    for (unsigned char& v : data)
      v = next();
    const int16_t predictors[] = {32767, -32768, 0, 1234};
    const int indexes[] = {88, 200, 0, 40};
    // Only blocks with room for complete headers are patched. The values rotate with the block and
    // the channel, so the two sides of a stereo block start differently.
    for (size_t at = 0, k = 0; at + 4 * (size_t)r.channels <= data.size(); at += (size_t)r.blockAlign, ++k)
      for (int c = 0; c < r.channels; ++c) {
        unsigned char* h = &data[at + 4 * (size_t)c];
        h[0] = (unsigned char)predictors[(k + c) % 4];
        h[1] = (unsigned char)((uint16_t)predictors[(k + c) % 4] >> 8);
        h[2] = (unsigned char)indexes[(k + 2 * c) % 4];
      }
    Bytes extra;
    // The extra format bytes are their own size, 2, followed by the frames in a block, worked out
    // as PlainIma does it: 505 for 256 bytes mono.
    Put16(extra, 2); Put16(extra, (uint32_t)((r.blockAlign - 4 * r.channels) * 2 / r.channels + 1));
    s_files["ima"] = Wave({0x11, (uint16_t)r.channels, 22050, (uint16_t)r.blockAlign, 4, extra}, data);
    std::vector<int16_t> want = PlainIma(data, r.channels, r.blockAlign);
    // Reads of odd sizes and reads of many blocks take the held-block and the direct paths.
    for (int chunk : {1, 333, 100000}) {
      OsSndDecoder* d = nullptr;
      ASSERT_EQ(OsSndDecoderOpen("ima", 0, &d), FMOD_ERR_NONE) << r.bytes;
      std::vector<int16_t> got, buf((size_t)(chunk * r.channels));
      // The decoder counts in frames, so the values to keep are n times the channels. A result of
      // 0 or less ends the loop.
      for (int n; (n = OsSndDecoderRead(d, buf.data(), chunk)) > 0;)
        got.insert(got.end(), buf.begin(), buf.begin() + n * r.channels);
      OsSndDecoderClose(d);
      EXPECT_EQ(got, want) << r.channels << " channels, " << r.bytes << " bytes, reads of " << chunk;
    }
  }
}

TEST_F(SndLib, StereoThreeDStreamsAreMixedToMonoAndPlaced) {
  std::vector<int16_t> stereo;
  for (int16_t v : Sine(22050, 441.0f, 22050)) { stereo.push_back(v); stereo.push_back(v); }
  FSOUND_STREAM* s = Open("stereo3d", Pcm16(stereo, 2, 22050), FSOUND_HW3D);
  int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  const float right[3] = {3, 0, 0};
  FSOUND_3D_SetAttributes(ch, right, nullptr);
  Render(0.02);
  Mix m = Render(0.3);
  // Both source channels are equal, so plain stereo playback would give a ratio of 1; a right side
  // twice as strong shows that the position was applied.
  EXPECT_GT(m.Rms(1, 0, m.Count()), 2.0 * m.Rms(0, 0, m.Count()));
  FSOUND_Stream_Close(s);
}

TEST_F(SndLib, MalformedFilesFailToOpen) {
  Bytes good = Pcm16(Constant(100, 1000), 1, 22050);
  auto patched = [&](size_t at, uint32_t value, int bytes) {
    Bytes b = good;
    // Copies the low bytes of the value over the header, which relies on a little-endian machine,
    // the byte order of WAV fields.
    memcpy(&b[at], &value, (size_t)bytes);
    return b;
  };
  Bytes noFmt;
  PutTag(noFmt, "RIFF"); Put32(noFmt, 20); PutTag(noFmt, "WAVE");
  PutTag(noFmt, "data"); Put32(noFmt, 4); Put32(noFmt, 0);
  Bytes shortFmt = good;
  shortFmt[16] = 8;   // "fmt " of 8 bytes
  Bytes mp3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x64};
  Bytes mp3Wave = patched(20, 0x55, 2);
  struct Row { const char* name; Bytes file; int error; };
  // Header offsets: 20 tag, 22 channels, 24 rate, 32 block align, 34 bits, 40 data size.
  const Row rows[] = {
    {"empty", {}, FMOD_ERR_FILE_BAD},
    {"riff-only", Bytes(good.begin(), good.begin() + 12), FMOD_ERR_FILE_BAD},
    {"cut-in-fmt", Bytes(good.begin(), good.begin() + 30), FMOD_ERR_FILE_BAD},
    {"cut-in-data", Bytes(good.begin(), good.end() - 10), FMOD_ERR_FILE_BAD},
    {"no-fmt", noFmt, FMOD_ERR_FILE_BAD},
    {"short-fmt", shortFmt, FMOD_ERR_FILE_BAD},
    {"zero-channels", patched(22, 0, 2), FMOD_ERR_FILE_BAD},
    {"three-channels", patched(22, 3, 2), FMOD_ERR_FILE_BAD},
    {"zero-rate", patched(24, 0, 4), FMOD_ERR_FILE_BAD},
    {"zero-block", patched(32, 0, 2), FMOD_ERR_FILE_BAD},
    {"data-past-end", patched(40, 0x7FFFFFF0, 4), FMOD_ERR_FILE_BAD},
    {"12-bit-pcm", patched(34, 12, 2), FMOD_ERR_FILE_FORMAT},
    {"unknown-tag", patched(20, 0x1234, 2), FMOD_ERR_FILE_FORMAT},
    {"mpeg-in-wave", mp3Wave, FMOD_ERR_FILE_FORMAT},
    {"mpeg", mp3, FMOD_ERR_FILE_FORMAT},
    {"text", Bytes(64, 'x'), FMOD_ERR_FILE_FORMAT},
  };
  // A damaged or impossible structure expects FMOD_ERR_FILE_BAD, and a readable file of a kind
  // that is not supported expects FMOD_ERR_FILE_FORMAT. The files go straight into s_files because
  // the Open helper would report the wanted failure as an error.
  for (const Row& r : rows) {
    s_files[r.name] = r.file;
    s_opens = 0;
    s_closes = 0;
    EXPECT_EQ(FSOUND_Stream_Open(r.name, FSOUND_2D, 0, 0), nullptr) << r.name;
    EXPECT_EQ(FSOUND_GetError(), r.error) << r.name;
    // A refused file must still be closed, on whichever path the open gave up.
    EXPECT_EQ(s_opens.load(), s_closes.load()) << r.name;
  }
  std::string logText = LoggedLines();
  EXPECT_NE(logText.find("'mpeg' is MPEG audio"), std::string::npos) << logText;
  EXPECT_NE(logText.find("'mpeg-in-wave' holds MPEG audio"), std::string::npos) << logText;

  EXPECT_EQ(FSOUND_Stream_Open("missing", FSOUND_2D, 0, 0), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_NOTFOUND);
  EXPECT_EQ(FSOUND_Stream_Open(nullptr, FSOUND_2D, 0, 0), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
}

// ---- end callback and the streaming thread ---------------------------------------------------
struct SlowEnd {
  std::atomic<int>  entered{0};
  std::atomic<bool> left{false};
};

signed char OnSlowEnd(FSOUND_STREAM*, void*, int, void* userdata) {
  SlowEnd* e = static_cast<SlowEnd*>(userdata);
  ++e->entered;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // Set as the last step, so a call that returns while it is still false did not wait for the
  // callback.
  e->left = true;
  return 0;
}

TEST_F(SndLib, ClearingOrClosingWaitsForARunningCallback) {
  enum { kClear, kStop, kClose };
  for (int how : {kClear, kStop, kClose}) {
    FSOUND_STREAM* s = Open("clip.wav", Pcm16(Constant(441, 16384), 1, 22050));
    SlowEnd e;
    FSOUND_Stream_SetEndCallback(s, OnSlowEnd, &e);
    FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
    Render(0.1);
    // Makes sure the callback has begun its 150 ms sleep, so the call under test really meets a
    // running one.
    ASSERT_TRUE(WaitFor(e.entered, 1));
    if (how == kClear) FSOUND_Stream_SetEndCallback(s, nullptr, nullptr);
    if (how == kStop)  FSOUND_Stream_Stop(s);
    // Clearing and stopping must have waited by now; for kClose the wait belongs to the close
    // below, so the check comes after it. The wait also matters to the test itself, since the
    // callback writes to a local of this loop.
    if (how != kClose) {
      EXPECT_TRUE(e.left.load()) << how;
    }
    FSOUND_Stream_Close(s);
    EXPECT_TRUE(e.left.load()) << how;
  }
}

TEST_F(SndLib, ClearedCallbackNeverRuns) {
  FSOUND_STREAM* s = Open("clip.wav", Pcm16(Constant(441, 16384), 1, 22050));
  EndLog log;
  FSOUND_Stream_SetEndCallback(s, OnEnd, &log);
  FSOUND_Stream_SetEndCallback(s, nullptr, nullptr);
  FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  Render(0.1);
  // Time for a wrongly kept callback to run, since it would come on the streaming thread after
  // Render returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(log.calls.load(), 0);
  FSOUND_Stream_Close(s);
}

signed char OnEndClose(FSOUND_STREAM* stream, void*, int, void* userdata) {
  // This runs on the thread that a close from elsewhere would wait for, so here the close must
  // return without waiting for the callback to finish.
  FSOUND_Stream_Close(stream);   // a record may close its stream from the callback
  ++*static_cast<std::atomic<int>*>(userdata);
  return 0;
}

TEST_F(SndLib, CallbackMayCloseItsOwnStream) {
  FSOUND_STREAM* s = Open("clip.wav", Pcm16(Constant(441, 16384), 1, 22050));
  std::atomic<int> calls{0};
  FSOUND_Stream_SetEndCallback(s, OnEndClose, &calls);
  FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  Render(0.1);
  // The count rises after the close inside the callback, so reaching 1 also shows that the close
  // returned. The test must not close the stream again.
  ASSERT_TRUE(WaitFor(calls, 1));
  // Leaves the streaming thread a moment to finish with the stream before the file counts are
  // compared.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(s_opens.load(), s_closes.load());
}

// ---- outputs, tables, memory -----------------------------------------------------------------
TEST_F(SndLib, EveryAllocationAndFileGoesThroughTheCallbacks) {
  // The memory functions can be changed only while the library is closed; the repeated call after
  // FSOUND_Init expects FMOD_ERR_BUSY.
  FSOUND_Close();
  s_allocs = 0;
  s_frees = 0;
  EXPECT_FALSE(FSOUND_SetMemorySystem(&s_allocs, 64, CountAlloc, CountRealloc, CountFree));   // no pools
  ASSERT_TRUE(FSOUND_SetMemorySystem(nullptr, 0, CountAlloc, CountRealloc, CountFree));
  ASSERT_TRUE(FSOUND_Init(kMixRate, 12, 0));
  EXPECT_FALSE(FSOUND_SetMemorySystem(nullptr, 0, CountAlloc, CountRealloc, CountFree));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_BUSY);
  s_opens = 0;
  s_closes = 0;
  FSOUND_STREAM* s = Open("ima", ImaAdpcm(Sine(5000, 441.0f, 22050), 22050));
  FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  Render(0.1);
  FSOUND_Stream_Close(s);
  FSOUND_Close();
  EXPECT_GT(s_allocs.load(), 2);
  // Compared after the stream and the library are closed, when nothing may be left allocated.
  EXPECT_EQ(s_allocs.load(), s_frees.load());
  EXPECT_EQ(s_opens.load(), 1);
  EXPECT_EQ(s_closes.load(), 1);
  // Puts the default allocator back while the library is closed, then starts it again so that
  // TearDown finds it running.
  FSOUND_SetMemorySystem(nullptr, 0, nullptr, nullptr, nullptr);
  ASSERT_TRUE(FSOUND_Init(kMixRate, 12, 0));
}

TEST_F(SndLib, OutputsAndNameTables) {
  FSOUND_Close();
  struct Row { int output; bool accepted; };
  const Row rows[] = {{-2, false}, {-1, true}, {0, true}, {1, true}, {2, true}, {3, false}, {4, true},
                      {5, true}, {6, true}, {7, false}, {9, false}, {11, false}, {12, true}, {13, false}};
  // Walks both ends and the gaps in between: a refused number has to set the error as well as
  // return false.
  for (const Row& r : rows) {
    EXPECT_EQ(FSOUND_SetOutput(r.output) != 0, r.accepted) << r.output;
    if (!r.accepted) {
      EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM) << r.output;
    }
  }
  EXPECT_STREQ(OsSndLibGetOutputName(1), "Windows Mulimedia");
  EXPECT_STREQ(OsSndLibGetOutputName(5), "Enlightment Sound Daemon");
  EXPECT_STREQ(OsSndLibGetOutputName(12), "No Sound (non-realtime)");
  EXPECT_EQ(OsSndLibGetOutputName(13), nullptr);
  EXPECT_STREQ(OsSndLibGetMixerName(4), "Autodetect");
  EXPECT_STREQ(OsSndLibGetMixerName(9), "Mono");
  EXPECT_EQ(OsSndLibGetMixerName(10), nullptr);
  EXPECT_FALSE(FSOUND_SetMixer(10));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
  EXPECT_TRUE(FSOUND_SetMixer(4));
  EXPECT_EQ(FSOUND_GetMixer(), 4);
  EXPECT_FALSE(FSOUND_SetBufferSize(-1));
  EXPECT_FALSE(FSOUND_SetMinHardwareChannels(-1));

  ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME));
  EXPECT_EQ(FSOUND_GetNumDrivers(), 1);
  EXPECT_STREQ(FSOUND_GetDriverName(0), "No Sound (non-realtime)");
  // This output has a single driver, number 0, so 1 is already out of range for both the name and
  // the selection.
  EXPECT_EQ(FSOUND_GetDriverName(1), nullptr);
  EXPECT_FALSE(FSOUND_SetDriver(1));
  // At least one channel is required; after this refusal the library is still closed, so the next
  // FSOUND_Init can succeed.
  EXPECT_FALSE(FSOUND_Init(kMixRate, 0, 0));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
  ASSERT_TRUE(FSOUND_Init(kMixRate, 12, 0));
  EXPECT_FALSE(FSOUND_SetOutput(0));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_BUSY);
  EXPECT_EQ(FSOUND_GetOutput(), FSOUND_OUTPUT_NOSOUND_NONREALTIME);
  EXPECT_EQ(FSOUND_GetMaxChannels(), 12);
  EXPECT_EQ(FSOUND_GetOutputRate(), kMixRate);
  EXPECT_EQ(FSOUND_GetNumHardwareChannels(), 0);
}

TEST_F(SndLib, CpuUsageIsMixTimeOverBufferTime) {
  FSOUND_STREAM* s = Open("tone.wav", Pcm16(Sine(22050, 441.0f, 22050), 1, 22050), FSOUND_HW3D | FSOUND_LOOP_NORMAL);
  FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  Render(0.5);
  float usage = FSOUND_GetCPUUsage();
  EXPECT_GT(usage, 0.0f);
  // The value is a percentage: mixing one sound must take less time than the sound lasts.
  EXPECT_LT(usage, 100.0f);
  FSOUND_Stream_Close(s);
}

TEST_F(SndLib, NonRealtimeOutputWritesAWaveFile) {
  TempDir dir;
  std::string path = dir.Path() + "/out.wav";
  FSOUND_STREAM* s = Open("level.wav", Pcm16(Constant(22050, 16384), 1, 22050));
  ASSERT_TRUE(OsAudioOutSetWaveFile(path.c_str()));
  FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  Render(0.1);
  // Ends the recording, so the file is complete before it is read back.
  ASSERT_TRUE(OsAudioOutSetWaveFile(nullptr));
  std::ifstream in(path, std::ios::binary);
  Bytes b((std::istreambuf_iterator<char>(in)), {});
  // A 44-byte header, then 4410 frames of two 16-bit samples, 4 bytes each.
  ASSERT_EQ(b.size(), 44u + 4410u * 4u);
  EXPECT_EQ(memcmp(b.data(), "RIFF", 4), 0);
  int16_t left;
  // The left sample of frame 2000, well inside the sound, at byte 44 + 8000.
  memcpy(&left, &b[44 + 4 * 2000], 2);
  EXPECT_GT(left, 5000);
  FSOUND_Stream_Close(s);
}

TEST_F(SndLib, NoSoundOutputMixesInRealTimeSoStreamsEnd) {
  FSOUND_Close();
  ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND));
  ASSERT_TRUE(FSOUND_Init(kMixRate, 12, 0));
  FSOUND_STREAM* s = Open("clip.wav", Pcm16(Constant(2205, 16384), 1, 22050));
  EndLog log;
  FSOUND_Stream_SetEndCallback(s, OnEnd, &log);
  auto start = std::chrono::steady_clock::now();
  FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  // This output is paced by the library itself, so a render from outside is refused with 0, and
  // the null buffer must not be written to.
  EXPECT_EQ(OsAudioOutRender(nullptr, 10), 0);   // not driven from outside
  ASSERT_TRUE(WaitFor(log.calls, 1));
  // The clip lasts 100 ms. The lower bound shows that it was played against the clock and not
  // mixed at once, with 20 ms allowed for mixing ahead.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
  FSOUND_Stream_Close(s);
  FSOUND_Close();
  // Returns to the output that SetUp chose, after the close that such a change needs.
  ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME));
  ASSERT_TRUE(FSOUND_Init(kMixRate, 12, 0));
}

TEST_F(SndLib, AutodetectOpensTheDefaultDevice) {
  // The tests' only back end is OpenAL's silent one, so this is the device path without hardware.
  FSOUND_Close();
  ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_AUTODETECT));
  EXPECT_GE(FSOUND_GetNumDrivers(), 1);
  EXPECT_NE(FSOUND_GetDriverName(0), nullptr);
  ASSERT_TRUE(FSOUND_Init(kMixRate, 12, 0));
  // After FSOUND_Init the library reports the output it settled on and not the autodetect value
  // that was set.
  EXPECT_EQ(FSOUND_GetOutput(), FSOUND_OUTPUT_ALSA);
  FSOUND_STREAM* s = Open("clip.wav", Pcm16(Constant(2205, 16384), 1, 22050));
  EndLog log;
  FSOUND_Stream_SetEndCallback(s, OnEnd, &log);
  FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
  // No Render call here: the device output has to pull the sound by itself for the clip to reach
  // its end.
  EXPECT_TRUE(WaitFor(log.calls, 1));
  FSOUND_Stream_Close(s);
  FSOUND_Close();
  ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME));
  ASSERT_TRUE(FSOUND_Init(kMixRate, 12, 0));
}

}  // namespace
