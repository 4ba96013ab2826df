// The MIDI file reader on generated files, good and malformed.
#include "Os/OsMidiSmf.h"
#include "tools/midiwrite/MidiFixture.h"

#include <gtest/gtest.h>

using namespace midi_test;

namespace {

// Builds MIDI files in memory from the fixture's chunk helpers, passes them to OsMidiSmfRead and
// checks the merged event list or the refusal. The accepted files cover one track, several tracks
// and a RIFF wrapper. The refused ones are built or patched so that one length, count or byte
// breaks the format.
TEST(OsMidiSmfTest, ReadsAOneNoteFile) {
  Bytes       file = OneNoteFile(60, 960, 5);
  OsMidiSong  song;
  ASSERT_TRUE(OsMidiSmfRead(file.data(), file.size(), &song));
  EXPECT_EQ(song.format, 0);
  EXPECT_EQ(song.ticksPerQuarter, 480u);
  EXPECT_EQ(song.lengthTicks, 960u);
  ASSERT_EQ(song.events.size(), 3u);
  EXPECT_EQ(song.events[0].status, 0xC0);
  EXPECT_EQ(song.events[0].data1, 5);
  EXPECT_EQ(song.events[1].status, 0x90);
  EXPECT_EQ(song.events[2].tick, 960u);
  EXPECT_EQ(song.events[2].status, 0x80);
}

TEST(OsMidiSmfTest, MergesFormat1TracksWithRunningStatusAndTempo) {
  // Tempo 07 A1 20 is 500000 microseconds a quarter; the end-of-track meta event that follows is
  // not stored as an event.
  Bytes t1 = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00};
  // Deltas add up within the track: note on at 0x10, a second note at 0x20 that reuses status
  // 0x91, note off at 0x40. With the tempo event that makes four.
  Bytes t2 = {0x10, 0x91, 60, 90, 0x10, 64, 90, 0x20, 0x81, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
  // The header counts two tracks, so the XTRA chunk between them must be skipped without counting
  // as one.
  Bytes file = Cat({Header(1, 2, 96), BeChunk("MTrk", t1), BeChunk("XTRA", {1, 2}), BeChunk("MTrk", t2)});
  OsMidiSong song;
  ASSERT_TRUE(OsMidiSmfRead(file.data(), file.size(), &song));
  ASSERT_EQ(song.events.size(), 4u);
  EXPECT_EQ(song.events[0].status, OS_MIDI_TEMPO);
  EXPECT_EQ(song.events[0].tempo, 500000u);
  EXPECT_EQ(song.events[2].tick, 0x20u);
  EXPECT_EQ(song.events[2].status, 0x91);
  EXPECT_EQ(song.events[2].data1, 64);
  EXPECT_EQ(song.lengthTicks, 0x40u);
}

TEST(OsMidiSmfTest, ReadsTheRmidWrapper) {
  Bytes smf  = OneNoteFile(64, 100);
  Bytes rmid = List("RIFF", "RMID", {Chunk("INFO", {1, 2, 3}), Chunk("data", smf)});
  OsMidiSong song;
  ASSERT_TRUE(OsMidiSmfRead(rmid.data(), rmid.size(), &song));
  EXPECT_EQ(song.events.size(), 3u);
}

TEST(OsMidiSmfTest, RejectsMalformedFiles) {
  Bytes good = OneNoteFile(60, 960);
  Bytes longTrack = good;
  // The header chunk takes 14 bytes and the track id 4 more, so offset 21 is the low byte of the
  // big-endian track length.
  longTrack[14 + 7] += 1;                 // track length one past the data
  Bytes shortFile(good.begin(), good.end() - 3);
  // A set high bit means another byte follows; four of them in a row ask for a fifth, one more
  // than a MIDI file quantity may have.
  Bytes vlq5 = Cat({Header(0, 1, 96), BeChunk("MTrk", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1})});
  Bytes vlqCut = Cat({Header(0, 1, 96), BeChunk("MTrk", {0x81, 0x81})});
  Bytes metaLong = Cat({Header(0, 1, 96), BeChunk("MTrk", {0x00, 0xFF, 0x01, 0x10, 'a'})});
  Bytes sysexLong = Cat({Header(0, 1, 96), BeChunk("MTrk", {0x00, 0xF0, 0x7F, 0xF7})});
  // After the delta comes 60, a data byte, with no earlier status in the track to apply it to.
  Bytes noRunning = Cat({Header(0, 1, 96), BeChunk("MTrk", {0x00, 60, 100})});
  Bytes dataHigh = Cat({Header(0, 1, 96), BeChunk("MTrk", {0x00, 0x90, 0x90, 100})});
  Bytes realtime = Cat({Header(0, 1, 96), BeChunk("MTrk", {0x00, 0xF8})});
  Bytes wrapLong = List("RIFF", "RMID", {Chunk("data", good)});
  // RIFF, the form length, RMID and the data id take 4 bytes each, so offset 16 is the low byte of
  // the little-endian chunk length.
  wrapLong[16] += 4;                      // "data" chunk length past the form
  Bytes wrapNoData = List("RIFF", "RMID", {Chunk("INFO", {1, 2})});
  struct Row { const char* name; Bytes file; } rows[] = {
      {"empty", {}},
      {"track length past the data", longTrack},
      {"truncated track", shortFile},
      {"five-byte quantity", vlq5},
      {"cut quantity", vlqCut},
      {"meta length past the track", metaLong},
      {"sysex length past the track", sysexLong},
      {"running status without a status", noRunning},
      {"status byte as data", dataHigh},
      {"real-time byte", realtime},
      {"format 2", Cat({Header(2, 1, 96), BeChunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})})},
      {"format 0 with two tracks", Cat({Header(0, 2, 96), BeChunk("MTrk", {}), BeChunk("MTrk", {})})},
      {"missing track", Header(1, 2, 96)},
      {"no header", BeChunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})},
      {"header length past the data", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 9, 0, 0, 0, 1, 0, 96}},
      {"division 0", Cat({Header(0, 1, 0), BeChunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})})},
      {"RMID data past the form", wrapLong},
      {"RMID without data", wrapNoData},
  };
  for (const Row& row : rows) {
    OsMidiSong song;
    // The song starts with one event, so a refused file must also clear what the caller passed in.
    song.events.push_back({});
    EXPECT_FALSE(OsMidiSmfRead(row.file.data(), row.file.size(), &song)) << row.name;
    EXPECT_TRUE(song.events.empty()) << row.name;
  }
}

}  // namespace
