// The synthesiser on a generated one-instrument collection (a looped 8-bit square wave of
// 441 Hz at its unity note 60) and one-note songs.
#include "Os/OsMidiSynth.h"
#include "tools/midiwrite/MidiFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>

using namespace midi_test;

namespace {

// Renders generated notes and measures the output by mean square for loudness and by sign changes
// for pitch. The first tests play whole songs through Load and RenderSong, with a new synthesiser
// for each render. The fixture tests send single events to one synthesiser and render in steps, so
// voices and controllers carry over from one step to the next. The last tests feed extreme files
// and limit the time a render may take.
constexpr uint32_t kRate = 44100;

struct Loaded {
  OsMidiDls  dls;
  OsMidiSong song;
};

// Returns void because the ASSERT macros need it. A failure leaves only this function, so the
// calling test goes on.
void Load(Loaded* l, const Bytes& dls, const Bytes& smf) {
  ASSERT_TRUE(OsMidiDlsRead(dls.data(), dls.size(), &l->dls));
  ASSERT_TRUE(OsMidiSmfRead(smf.data(), smf.size(), &l->song));
}

// Interleaved stereo of `seconds`.
std::vector<float> RenderSong(const Loaded& l, double seconds, bool loop = false) {
  COsMidiSynth synth(kRate);
  synth.SetCollection(&l.dls);
  synth.Play(&l.song, loop);
  // Two floats make a frame, and Render takes frames: one second is 44100 frames in 88200 floats.
  std::vector<float> out(size_t(seconds * kRate) * 2);
  synth.Render(out.data(), out.size() / 2);
  return out;
}

// Mean square of the left channel over [from, to) seconds.
double Energy(const std::vector<float>& s, double from, double to, int side = 0) {
  // The end is clamped to the rendered length, so a window may reach past the buffer.
  size_t a = size_t(from * kRate), b = std::min(size_t(to * kRate), s.size() / 2);
  double sum = 0;
  for (size_t i = a; i < b; ++i)
    sum += double(s[2 * i + side]) * s[2 * i + side];
  // An empty window gives 0 instead of a division by zero.
  return b > a ? sum / double(b - a) : 0;
}

// Counts sign changes between neighbouring left samples, with zero taken as positive. A wave
// changes sign twice a period, so 441 Hz gives 882 a second.
int Crossings(const std::vector<float>& s, double from, double to) {
  size_t a = size_t(from * kRate), b = std::min(size_t(to * kRate), s.size() / 2);
  int n = 0;
  for (size_t i = a + 1; i < b; ++i)
    n += (s[2 * i] >= 0) != (s[2 * (i - 1)] >= 0);
  return n;
}

// 960 ticks a second: the note sounds from 0.5 s to 1.5 s.
TEST(OsMidiSynthTest, TheNoteSoundsInItsWindowOnly) {
  Loaded l;
  // The file sets no tempo, so the MIDI default of 500000 microseconds a quarter applies: 480
  // ticks last half a second, and the last argument is the rest before the note.
  Load(&l, TinyDls(), OneNoteFile(60, 960, 0, 480));
  std::vector<float> out = RenderSong(l, 2.0);
  EXPECT_EQ(Energy(out, 0.0, 0.5), 0.0);
  EXPECT_GT(Energy(out, 0.55, 1.45), 0.01);
  // The window opens 0.1 s after the note off, which leaves time for the release.
  EXPECT_LT(Energy(out, 1.6, 2.0), 1e-9);
  // 441 Hz for one second: 882 crossings.
  EXPECT_NEAR(Crossings(out, 0.5, 1.5), 882, 4);
}

TEST(OsMidiSynthTest, AnOctaveUpDoublesTheCrossings) {
  Loaded low, high;
  Load(&low, TinyDls(), OneNoteFile(60, 960));
  // Note 72 is twelve semitones above the unity note. The window stays clear of the start and of
  // the note off at 1 s.
  Load(&high, TinyDls(), OneNoteFile(72, 960));
  int a = Crossings(RenderSong(low, 1.0), 0.1, 0.9);
  int b = Crossings(RenderSong(high, 1.0), 0.1, 0.9);
  EXPECT_NEAR(double(b) / a, 2.0, 0.02);
}

// The wave is 0.1 s long: a looped note still sounds at 0.5 s, an unlooped one has ended.
TEST(OsMidiSynthTest, TheNoteSoundsAgainAfterTheLoopPoint) {
  Loaded looped, once;
  Load(&looped, TinyDls(0, 2205, 50, true), OneNoteFile(60, 960));
  Load(&once, TinyDls(0, 2205, 50, false), OneNoteFile(60, 960));
  std::vector<float> a = RenderSong(looped, 1.0);
  std::vector<float> b = RenderSong(once, 1.0);
  EXPECT_GT(Energy(a, 0.4, 0.9), 0.01);
  // The loop must keep the level of the first pass, not only make some sound.
  EXPECT_NEAR(Energy(a, 0.4, 0.9), Energy(a, 0.0, 0.09), 0.01);
  EXPECT_GT(Energy(b, 0.0, 0.09), 0.01);
  EXPECT_EQ(Energy(b, 0.15, 0.9), 0.0);
}

TEST(OsMidiSynthTest, ALoopingSongStartsOver) {
  Loaded l;
  Load(&l, TinyDls(), OneNoteFile(60, 480, 0, 480));  // 0.5 s rest, 0.5 s note
  std::vector<float> out = RenderSong(l, 2.0, true);
  // The second pass begins at 1.0 s, so its rest lasts until 1.5 s and its note until 2.0 s. The
  // check starts at 1.1 s to let the first note's release die away.
  EXPECT_LT(Energy(out, 1.1, 1.5), 1e-9);
  EXPECT_GT(Energy(out, 1.55, 1.95), 0.01);
  std::vector<float> once = RenderSong(l, 2.0, false);
  EXPECT_EQ(Energy(once, 1.1, 2.0), 0.0);
}

// Attack 0.5 s, decay 0.25 s to 40 %, release 0.5 s; the note is held for 1 s.
TEST(OsMidiSynthTest, TheVolumeEnvelopeShapesTheNote) {
  Loaded l;
  Load(&l, TinyDls(0, 2205, 50, true, false, Articulation(0.5, 0.25, 0.4, 0.5)), OneNoteFile(60, 960));
  std::vector<float> out = RenderSong(l, 2.0);
  double rising  = Energy(out, 0.0, 0.1);
  double peak    = Energy(out, 0.45, 0.55);
  // The decay ends at 0.75 s, so this window lies wholly in the sustain stage, before the note off
  // at 1 s.
  double held    = Energy(out, 0.8, 0.95);
  double fading  = Energy(out, 1.1, 1.2);
  EXPECT_LT(rising, peak * 0.1);
  // Energy goes with the square of the amplitude, so a sustain of 40 % shows as 0.16 of the peak.
  EXPECT_NEAR(held / peak, 0.4 * 0.4, 0.03);
  EXPECT_GT(fading, 0.0);
  EXPECT_LT(fading, held);
  EXPECT_EQ(Energy(out, 1.55, 2.0), 0.0);
}

// Sends events directly, without a song. The collection is declared before the synthesiser that is
// given its address, so it is destroyed after it.
class OsMidiSynthEvents : public ::testing::Test {
protected:
  void SetUp() override {
    Bytes file = TinyDls();
    ASSERT_TRUE(OsMidiDlsRead(file.data(), file.size(), &m_dls));
    m_synth.SetCollection(&m_dls);
  }
  // Renders the next stretch of sound: each call continues where the one before stopped.
  std::vector<float> Run(double seconds) {
    std::vector<float> out(size_t(seconds * kRate) * 2);
    m_synth.Render(out.data(), out.size() / 2);
    return out;
  }
  OsMidiDls    m_dls;
  COsMidiSynth m_synth{kRate};
};

TEST_F(OsMidiSynthEvents, VolumeExpressionAndPanScaleTheChannels) {
  m_synth.Event(0x90, 60, 127);
  double full = Energy(Run(0.2), 0.05, 0.2);
  m_synth.Event(0xB0, 7, 127);
  m_synth.Event(0xB0, 11, 64);            // expression half: amplitude (64/127)^2
  double expr = Energy(Run(0.2), 0.05, 0.2);
  // Channel volume starts at 100, not 127. Amplitude follows the square of each controller and
  // energy squares it again, hence the fourth powers: 2.601 * 0.0645 is about 0.168.
  EXPECT_NEAR(expr / full, std::pow(127.0 / 100, 4) * std::pow(64.0 / 127, 4), 0.01);
  m_synth.Event(0xB0, 10, 0);             // hard left
  std::vector<float> left = Run(0.1);
  EXPECT_GT(Energy(left, 0.0, 0.1, 0), 0.0);
  EXPECT_EQ(Energy(left, 0.0, 0.1, 1), 0.0);
  m_synth.Event(0xB0, 7, 0);
  EXPECT_EQ(Energy(Run(0.1), 0.0, 0.1), 0.0);
}

TEST_F(OsMidiSynthEvents, PitchBendReachesTwoSemitones) {
  m_synth.Event(0x90, 60, 100);
  int plain = Crossings(Run(1.0), 0.0, 1.0);
  // The low seven bits come first: 0x7F + (0x7F << 7) = 16383, and the centre 8192 is taken off.
  // Full bend up is a ratio of about 1.122, full bend down about 0.891.
  m_synth.Event(0xE0, 0x7F, 0x7F);        // +8191
  int up = Crossings(Run(1.0), 0.0, 1.0);
  m_synth.Event(0xE0, 0x00, 0x00);        // -8192
  int down = Crossings(Run(1.0), 0.0, 1.0);
  EXPECT_NEAR(double(up) / plain, std::pow(2.0, 2.0 / 12), 0.01);
  EXPECT_NEAR(double(down) / plain, std::pow(2.0, -2.0 / 12), 0.01);
}

TEST_F(OsMidiSynthEvents, SustainHoldsAndAllNotesOffReleases) {
  m_synth.Event(0xB0, 64, 127);
  m_synth.Event(0x90, 60, 100);
  // With the pedal down the note off is held back, so the note must still sound 0.2 s later.
  m_synth.Event(0x80, 60, 0);
  EXPECT_GT(Energy(Run(0.3), 0.2, 0.3), 0.01);
  m_synth.Event(0xB0, 64, 0);
  // Lets the release run out before the voices are counted.
  Run(0.1);
  EXPECT_EQ(m_synth.ActiveVoices(), 0);
  m_synth.Event(0x90, 60, 100);
  m_synth.Event(0x90, 64, 100);
  EXPECT_EQ(m_synth.ActiveVoices(), 2);
  m_synth.Event(0xB0, 123, 0);
  Run(0.1);
  EXPECT_EQ(m_synth.ActiveVoices(), 0);
}

TEST_F(OsMidiSynthEvents, ThirtyTwoVoicesAtMost) {
  // Three channels with 15 notes each ask for 45 voices, more than the limit.
  for (int channel = 0; channel < 3; ++channel)
    for (int note = 30; note < 45; ++note)
      m_synth.Event(uint8_t(0x90 | channel), uint8_t(note), 100);
  EXPECT_EQ(m_synth.ActiveVoices(), OS_MIDI_VOICES);
  EXPECT_GT(Energy(Run(0.1), 0.0, 0.1), 0.0);
}

TEST_F(OsMidiSynthEvents, ProgramsBanksAndTheDrumChannel) {
  m_synth.Event(0xC0, 5, 0);              // no program 5: silent
  m_synth.Event(0x90, 60, 100);
  EXPECT_EQ(m_synth.ActiveVoices(), 0);
  m_synth.Event(0xC0, 0, 0);
  // A missing bank falls back to bank 0, whereas the missing program above stays silent.
  m_synth.Event(0xB0, 0, 3);              // bank 3 is missing: bank 0 plays
  m_synth.Event(0x90, 60, 100);
  EXPECT_EQ(m_synth.ActiveVoices(), 1);
  m_synth.Event(0x99, 60, 100);           // a melodic instrument does not play on channel 10
  EXPECT_EQ(m_synth.ActiveVoices(), 1);

  Bytes     file = TinyDls(0, 2205, 50, true, true);
  OsMidiDls drums;
  ASSERT_TRUE(OsMidiDlsRead(file.data(), file.size(), &drums));
  // A melodic voice is still active here; the count of 0 after the next event shows that changing
  // the collection ends it.
  m_synth.SetCollection(&drums);
  m_synth.Event(0x90, 60, 100);
  EXPECT_EQ(m_synth.ActiveVoices(), 0);
  m_synth.Event(0x99, 36, 100);
  EXPECT_EQ(m_synth.ActiveVoices(), 1);
}

TEST_F(OsMidiSynthEvents, Int16MatchesFloat) {
  // Rendering advances the voices, so a second synthesiser gets the same events and both outputs
  // start from the same state.
  COsMidiSynth other(kRate);
  other.SetCollection(&m_dls);
  m_synth.Event(0x90, 60, 100);
  other.Event(0x90, 60, 100);
  std::vector<float>   f(2000);
  std::vector<int16_t> s(2000);
  m_synth.Render(f.data(), 1000);
  other.RenderInt16(s.data(), 1000);
  for (size_t i = 0; i < f.size(); ++i)
    ASSERT_NEAR(s[i], f[i] * 32767.0f, 1.0f) << i;
}

// ---- hostile files ---------------------------------------------------------------------------
double SecondsToRender(COsMidiSynth& synth, double seconds) {
  std::vector<float> out(size_t(seconds * kRate) * 2);
  // The buffer is allocated before the clock starts; the check for NaN and infinity counts towards
  // the measured time.
  auto start = std::chrono::steady_clock::now();
  synth.Render(out.data(), out.size() / 2);
  for (float v : out)
    EXPECT_TRUE(std::isfinite(v));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes the low byte first, as RIFF files store numbers.
void Patch32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = uint8_t(v >> (8 * i));
}

// Takes the first match of the id and steps over the id and the length, 4 bytes each. A missing id
// fails the test but does not stop it, and the result is then 0.
size_t BodyOf(const Bytes& file, const char* id) {
  for (size_t i = 0; i + 4 <= file.size(); ++i)
    if (memcmp(&file[i], id, 4) == 0)
      return i + 8;
  ADD_FAILURE() << id;
  return 0;
}

// The highest wave rate with the highest pitch a file can ask for, over a loop of two frames:
// every frame moves the position about 10^12 loop lengths on.
TEST(OsMidiSynthBounds, AShortLoopAtAnAbsurdPitchRendersInBoundedTime) {
  Bytes  file = TinyDls(0, 2, 2);
  size_t fmt = BodyOf(file, "fmt "), wsmp = BodyOf(file, "wsmp");
  Patch32(file, fmt + 4, OS_MIDI_MAX_WAVE_RATE);
  // The first four bytes of wsmp hold its size; the note and the tuning follow as two 16-bit
  // halves, the note in the low one.
  Patch32(file, wsmp + 4, 0x7FFF0000u);   // unity note 0, fine tune +32767 cents
  OsMidiDls dls;
  ASSERT_TRUE(OsMidiDlsRead(file.data(), file.size(), &dls));
  COsMidiSynth synth(kRate);
  synth.SetCollection(&dls);
  // Note 127 over unity note 0, 327.67 semitones of tuning and the bend of two add up to about 457
  // semitones, or 38 octaves.
  synth.Event(0x90, 127, 127);
  synth.Event(0xE0, 0x7F, 0x7F);
  ASSERT_EQ(synth.ActiveVoices(), 1);
  // Taking off one loop length at a time would need about 10^12 steps a frame, so the position has
  // to wrap in bounded work.
  EXPECT_LT(SecondsToRender(synth, 1.0), 2.0);
  EXPECT_EQ(synth.ActiveVoices(), 1);
}

// A looping song of 20000 notes that all fall on tick 0 and a length of 0 ticks: each pass
// would otherwise replay every event in every frame.
TEST(OsMidiSynthBounds, ASongOfEventsOnOneTickRendersInBoundedTime) {
  Bytes track;
  for (int i = 0; i < 10000; ++i)
    track.insert(track.end(), {0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0});
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  Bytes      smf = Cat({Header(0, 1, 480), BeChunk("MTrk", track)});
  Bytes      collection = TinyDls();
  OsMidiSong song;
  OsMidiDls  dls;
  ASSERT_TRUE(OsMidiSmfRead(smf.data(), smf.size(), &song));
  ASSERT_TRUE(OsMidiDlsRead(collection.data(), collection.size(), &dls));
  // Only a length of 0 puts the loop point on the tick of the events, which is the case under
  // test.
  ASSERT_EQ(song.lengthTicks, 0u);
  COsMidiSynth synth(kRate);
  synth.SetCollection(&dls);
  synth.Play(&song, true);
  EXPECT_LT(SecondsToRender(synth, 1.0), 2.0);
  // The time limit must not be met by stopping the song.
  EXPECT_TRUE(synth.IsPlaying());
}

}  // namespace
