// The music player on the non-realtime output: files arrive through the asynchronous reader,
// play starts with the second arrival, and the volume scales what the output mixes.
#include "Os/OsSoundMIDI.h"
#include "tools/midiwrite/MidiFixture.h"

#include "Os/OSSystem.h"
#include "Services/AsyncFileRead.h"
#include "SoundLib/OsAudioOut.h"
#include "TestSupport.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace midi_test;

namespace {

// OpenAL must never reach for a sound card or a sound server in the tests.
const int s_quietBackends = setenv("ALSOFT_DRIVERS", "null", 1);

std::atomic<int>  s_reads{0};
std::atomic<bool> s_gateOpen{true};

// Holds every read after the first at a gate.
int GatedRead(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead, FILEOVERLAPPED* overlapped) {
  // The count goes up before the gate is looked at, so once a test sees s_reads at 2 the second
  // read has arrived here. The first read gets 1 from the increment, skips the loop and goes
  // straight to the file.
  if (++s_reads > 1)
    while (!s_gateOpen.load())
      OsSleep(1);
  return YFileReadFile(file, buffer, count, bytesRead, overlapped);
}
const ASYNCFILEREADPROCS s_gated = {YFileSetFilePointer, GatedRead};

class OsSoundMIDITest : public ::testing::Test {
protected:
  void SetUp() override {
    (void)s_quietBackends;
    Write("song.mid", OneNoteFile(60, 96000));   // 100 s
    Write("inst.dls", TinyDls());
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    // Both values are globals that outlive a test, so the count and the gate are put back before
    // the reader can issue its first read.
    s_reads    = 0;
    s_gateOpen = true;
    AsyncFileReadSetFileProcs(&s_gated);
    AsyncFileReadInitialize();
    ASSERT_TRUE(OsAudioOutOpen(OSAUDIO_NONREALTIME, nullptr, 44100, 0));
    ASSERT_TRUE(OsSoundMIDIInitialize());
  }
  void TearDown() override {
    // A test that stops early on a failed assertion can leave the gate shut. It has to open before
    // AsyncFileReadWaitAll, which would otherwise wait for a read that cannot finish.
    s_gateOpen = true;
    AsyncFileReadWaitAll();
    OsSoundMIDIShutdown();
    OsAudioOutClose();
    AsyncFileReadDestroy();
    AsyncFileReadSetFileProcs(nullptr);
    YFileDestroy();
  }
  void Write(const char* name, const Bytes& bytes) {
    FILE* f = fopen(m_dir.File(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  // Rendering moves the non-realtime output forward by `frames`, so calls whose result is dropped
  // serve to skip sound. The buffer holds two floats a frame, and the mean runs over both sides
  // together.
  static double Rms(uint32_t frames) {
    std::vector<float> out(frames * 2);
    OsAudioOutRender(out.data(), frames);
    double sum = 0;
    for (float v : out)
      sum += double(v) * v;
    return std::sqrt(sum / out.size());
  }
  TempDir m_dir;
};

TEST_F(OsSoundMIDITest, PlayStartsWithTheSecondArrival) {
  s_gateOpen = false;
  OsSoundMIDIPlay("song.mid", "inst.dls");
  while (s_reads.load() < 2)
    OsSleep(1);
  AsyncFileReadPoll(nullptr, nullptr);    // the first file's completion alone
  EXPECT_FALSE(OsSoundMIDIIsPlaying());
  s_gateOpen = true;
  AsyncFileReadWaitAll();
  // Completions are handed on from AsyncFileReadPoll, so it is called until play begins. The bound
  // of 100 rounds makes a failed start end in the expectation below, not in a hang.
  for (int i = 0; i < 100 && !OsSoundMIDIIsPlaying(); ++i) {
    AsyncFileReadPoll(nullptr, nullptr);
    OsSleep(1);
  }
  EXPECT_TRUE(OsSoundMIDIIsPlaying());
  Rms(4096);                              // the queued start
  EXPECT_GT(Rms(8192), 0.01);
  OsSoundMIDIStop();
  EXPECT_FALSE(OsSoundMIDIIsPlaying());
  // Lets the sound still on its way run out, because the next block is compared with exact
  // silence.
  Rms(8192);
  EXPECT_EQ(Rms(4096), 0.0);
}

TEST_F(OsSoundMIDITest, AnEmptyNameQueuesNothing) {
  OsSoundMIDIPlay("song.mid", "");
  OsSoundMIDIPlay("", "inst.dls");
  OsSoundMIDIPlay("song.mid", nullptr);
  EXPECT_EQ(s_reads.load(), 0);
  EXPECT_FALSE(AsyncFileReadIsBusy());
  EXPECT_FALSE(OsSoundMIDIIsPlaying());
}

TEST_F(OsSoundMIDITest, AMissingFileStaysIdle) {
  OsSoundMIDIPlay("song.mid", "missing.dls");
  AsyncFileReadWaitAll();
  AsyncFileReadPoll(nullptr, nullptr);
  EXPECT_FALSE(OsSoundMIDIIsPlaying());
}

TEST_F(OsSoundMIDITest, VolumeMapsToHundredthsOfADecibel) {
  // The expected values follow (volume - 1) x 9600: 0.25 gives -0.75 x 9600 = -7200.
  struct Row { float volume; int32_t expected; } rows[] = {{1.0f, 0}, {0.5f, -4800}, {0.0f, -9600}, {0.25f, -7200}};
  for (const Row& row : rows) {
    OsSoundMIDISetVolume(row.volume);
    EXPECT_EQ(OsSoundMIDIGetAttenuation(), row.expected) << row.volume;
  }
  OsSoundMIDISetVolume(1.0f);
  OsSoundMIDIPlay("song.mid", "inst.dls");
  AsyncFileReadWaitAll();
  for (int i = 0; i < 100 && !OsSoundMIDIIsPlaying(); ++i) {
    AsyncFileReadPoll(nullptr, nullptr);
    OsSleep(1);
  }
  ASSERT_TRUE(OsSoundMIDIIsPlaying());
  Rms(8192);
  double full = Rms(16384);
  OsSoundMIDISetVolume(0.5f);
  Rms(8192);                              // buffers queued at the old level
  double half = Rms(16384);
  ASSERT_GT(full, 0.0);
  // Half volume is -4800 hundredths, or -48 dB, an amplitude ratio of 10^-2.4, about 0.004. The
  // tolerance is a fifth of that ratio, since an absolute one could accept silence.
  EXPECT_NEAR(half / full, std::pow(10.0, -48.0 / 20.0), 0.2 * std::pow(10.0, -48.0 / 20.0));
}

}  // namespace
