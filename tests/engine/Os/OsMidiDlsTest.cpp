// The DLS reader on a generated collection and on truncated or inconsistent ones.
#include "Os/OsMidiDls.h"
#include "tools/midiwrite/MidiFixture.h"

#include <gtest/gtest.h>

using namespace midi_test;

namespace {

TEST(OsMidiDlsTest, ReadsTheTinyCollection) {
  Bytes     file = TinyDls(7, 1000, 50);
  OsMidiDls dls;
  ASSERT_TRUE(OsMidiDlsRead(file.data(), file.size(), &dls));
  ASSERT_EQ(dls.instruments.size(), 1u);
  const OsMidiDlsInstrument& ins = dls.instruments[0];
  EXPECT_EQ(ins.program, 7u);
  EXPECT_EQ(ins.bank, 0u);
  EXPECT_FALSE(ins.drum);
  ASSERT_EQ(ins.regions.size(), 1u);
  const OsMidiDlsRegion& r = ins.regions[0];
  EXPECT_EQ(r.keyLow, 0);
  EXPECT_EQ(r.keyHigh, 127);
  EXPECT_EQ(r.wave, 0u);
  EXPECT_EQ(r.sample.unityNote, 60);
  EXPECT_TRUE(r.sample.looped);
  EXPECT_EQ(r.sample.loopLength, 1000u);
  ASSERT_EQ(dls.waves.size(), 1u);
  EXPECT_EQ(dls.waves[0].sampleRate, 22050u);
  ASSERT_EQ(dls.waves[0].samples.size(), 1000u);
  EXPECT_FLOAT_EQ(dls.waves[0].samples[0], 0.75f);
  EXPECT_FLOAT_EQ(dls.waves[0].samples[25], -0.75f);
}

// Finds a chunk id and returns the offset of its length field.
size_t LengthOf(const Bytes& file, const char* id);

// Cut anywhere past the start of the instrument list, with the form length matching the cut,
// so that the inner chunks run past the data: none may be read.
TEST(OsMidiDlsTest, RejectsEveryTruncation) {
  Bytes  file = TinyDls();
  size_t lins = LengthOf(file, "lins") - 8;
  for (size_t size = lins + 1; size < file.size(); ++size) {
    Bytes cut(file.begin(), file.begin() + size);
    for (int i = 0; i < 4; ++i)
      cut[4 + i] = uint8_t((size - 8) >> (8 * i));
    OsMidiDls dls;
    EXPECT_FALSE(OsMidiDlsRead(cut.data(), cut.size(), &dls)) << size;
    EXPECT_TRUE(dls.instruments.empty() && dls.waves.empty()) << size;
  }
  Bytes     whole = file;
  OsMidiDls dls;
  EXPECT_FALSE(OsMidiDlsRead(whole.data(), 7, &dls));
}

// Finds a chunk id and returns the offset of its length field.
size_t LengthOf(const Bytes& file, const char* id) {
  for (size_t i = 0; i + 4 <= file.size(); ++i)
    if (memcmp(&file[i], id, 4) == 0)
      return i + 4;
  ADD_FAILURE() << id;
  return 0;
}

TEST(OsMidiDlsTest, RejectsInconsistentCollections) {
  Bytes good = TinyDls(0, 1000, 50);
  auto  patch32 = [&](size_t at, uint32_t v) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i)
      b[at + i] = uint8_t(v >> (8 * i));
    return b;
  };
  size_t wlnk = LengthOf(good, "wlnk");
  size_t ptbl = LengthOf(good, "ptbl");
  size_t wsmp = LengthOf(good, "wsmp");
  size_t rgnh = LengthOf(good, "rgnh");
  size_t fmt  = LengthOf(good, "fmt ");
  struct Row { const char* name; Bytes file; } rows[] = {
      {"region chunk length past its list", patch32(rgnh, 200)},
      {"pool index past the table", patch32(wlnk + 4 + 8, 1)},
      {"table count past the chunk", patch32(ptbl + 8, 3)},
      {"cue offset past the pool", patch32(ptbl + 12, 100000)},
      {"cue offset not at a wave", patch32(ptbl + 12, 2)},
      {"loop past the wave", patch32(wsmp + 4 + 32, 1001)},
      {"sample header past its chunk", patch32(wsmp + 4, 400)},
      {"key range reversed", patch32(rgnh + 4, 90 | 10u << 16)},
      {"12-bit samples", patch32(fmt + 4 + 12, 1 | 12u << 16)},
      {"compressed wave", patch32(fmt + 4, 2 | 1u << 16)},
      {"wave rate 0xFFFFFFFF", patch32(fmt + 4 + 4, 0xFFFFFFFF)},
      {"wave rate past the output's", patch32(fmt + 4 + 4, OS_MIDI_MAX_WAVE_RATE + 1)},
      {"wave rate 0", patch32(fmt + 4 + 4, 0)},
      {"form length past the data", patch32(4, uint32_t(good.size()))},
      {"not a collection", patch32(8, 0x45564157)},
  };
  for (const Row& row : rows) {
    OsMidiDls dls;
    EXPECT_FALSE(OsMidiDlsRead(row.file.data(), row.file.size(), &dls)) << row.name;
    EXPECT_TRUE(dls.instruments.empty()) << row.name;
  }
}

TEST(OsMidiDlsTest, ReadsDrumBanksAnd16BitWaves) {
  Bytes file = TinyDls();
  // The insh bank word: drum flag and MSB 1, LSB 2.
  size_t insh = LengthOf(file, "insh") + 8;
  uint32_t bank = 0x80000000u | 1u << 8 | 2u;
  for (int i = 0; i < 4; ++i)
    file[insh + i] = uint8_t(bank >> (8 * i));
  OsMidiDls dls;
  ASSERT_TRUE(OsMidiDlsRead(file.data(), file.size(), &dls));
  EXPECT_TRUE(dls.instruments[0].drum);
  EXPECT_EQ(dls.instruments[0].bank, 1u << 7 | 2u);

  // 16-bit: 2204 bytes become 1102 frames; the loop over 2204 frames then no longer fits.
  Bytes wide = TinyDls(0, 2204, 50);
  size_t fmt = LengthOf(wide, "fmt ") + 4;
  wide[fmt + 14] = 16;
  EXPECT_FALSE(OsMidiDlsRead(wide.data(), wide.size(), &dls));
}

}  // namespace

namespace {

TEST(OsMidiDlsTest, ReadsTheVolumeEnvelope) {
  Bytes     file = TinyDls(0, 2205, 50, true, false, Articulation(0.5, 0.25, 0.4, 2.0));
  OsMidiDls dls;
  ASSERT_TRUE(OsMidiDlsRead(file.data(), file.size(), &dls));
  const OsMidiDlsEnvelope& e = dls.instruments[0].regions[0].envelope;
  EXPECT_NEAR(e.attack, 0.5f, 1e-4f);
  EXPECT_NEAR(e.decay, 0.25f, 1e-4f);
  EXPECT_NEAR(e.sustain, 0.4f, 1e-4f);
  EXPECT_NEAR(e.release, 2.0f, 1e-4f);

  // A connection count past its chunk.
  size_t art = LengthOf(file, "art1") + 8;
  file[art] = 5;
  EXPECT_FALSE(OsMidiDlsRead(file.data(), file.size(), &dls));
}

}  // namespace
