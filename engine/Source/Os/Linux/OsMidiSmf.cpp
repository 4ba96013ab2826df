// Standard MIDI file reader. Every length is checked against what remains before it is used.
#include "Os/OsMidiSmf.h"
#include "Os/OsMidiStream.h"

#include "YErr.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns the bytes of a MIDI file into one time-ordered event list in the caller's song.
// OsMidiSmfLoad takes the bytes from a stream, OsMidiSmfRead from memory, and both end in Parse,
// which strips an optional RIFF wrapper, checks the header and hands the track chunks to
// ReadTrack. The tracks append to the same event vector and share one end tick, so the list is in
// order only after the sort at the end of Parse. When parsing fails, the song is reset and the
// result is false.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

struct Cursor {
  const uint8_t* p;
  size_t         left;

  bool Byte(uint8_t* out) {
    if (left == 0)
      return false;
    *out = *p++;
    --left;
    return true;
  }
  // Moves by all of n or not at all, so a failed skip leaves the cursor where it was.
  bool Skip(size_t n) {
    if (n > left)
      return false;
    p += n;
    left -= n;
    return true;
  }
  // A variable-length quantity has at most four bytes (28 bits).
  bool Vlq(uint32_t* out) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Byte(&b))
        return false;
      // Seven bits per byte, highest group first: 0x81 0x48 gives 1 << 7 | 0x48 = 200.
      value = value << 7 | (b & 0x7F);
      if (!(b & 0x80)) {
        *out = value;
        return true;
      }
    }
    return false;
  }
};

// Program change and channel pressure carry one data byte, the other channel messages two.
// ReadTrack has dealt with 0xF0 and above before it asks.
int DataBytes(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// Delta times add up from tick 0 in each track. Data that runs out between two events ends the
// track normally; inside an event it is an error. Events pushed before an error stay in the song
// until OsMidiSmfRead resets it.
bool ReadTrack(const uint8_t* data, size_t size, OsMidiSong* song, uint32_t* endTick) {
  Cursor  c{data, size};
  uint32_t tick    = 0;
  uint8_t  running = 0;
  while (c.left > 0) {
    uint32_t delta;
    if (!c.Vlq(&delta))
      return false;
    tick += delta;
    uint8_t status;
    if (!c.Byte(&status))
      return false;
    if (status == 0xFF) {
      uint8_t  type;
      uint32_t length;
      if (!c.Byte(&type) || !c.Vlq(&length) || length > c.left)
        return false;
      // Three big-endian bytes of microseconds per quarter note: 07 A1 20 gives 500000.
      if (type == 0x51 && length == 3)
        song->events.push_back({tick, OS_MIDI_TEMPO, 0, 0, uint32_t(c.p[0]) << 16 | uint32_t(c.p[1]) << 8 | c.p[2]});
      c.Skip(length);
      // Running status does not survive a meta event: a data byte in the next status position is
      // rejected.
      running = 0;
      if (type == 0x2F)
        break;
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      uint32_t length;
      if (!c.Vlq(&length) || !c.Skip(length))
        return false;
      running = 0;
      continue;
    }
    if (status > 0xF0)
      return false;                       // system common and real-time bytes do not belong in a file
    uint8_t first;
    // Running status: the byte read is already the first data byte. After 90 3C 64, a delta
    // followed by 3E 64 is another 0x90 event.
    if (status < 0x80) {
      if (running == 0)
        return false;
      first  = status;
      status = running;
    } else if (!c.Byte(&first)) {
      return false;
    }
    running = status;
    // Stays 0 for one-byte messages, so the high-bit test below works for both kinds.
    uint8_t second = 0;
    if (DataBytes(status) == 2 && !c.Byte(&second))
      return false;
    if ((first | second) & 0x80)
      return false;
    song->events.push_back({tick, status, first, second, 0});
  }
  *endTick = std::max(*endTick, tick);
  return true;
}

// Finds the MIDI data inside an "RMID" wrapper: the "data" chunk of the RIFF form.
bool Unwrap(const uint8_t** data, size_t* size) {
  // Data without a RIFF header passes through unchanged and counts as success.
  if (*size < 12 || memcmp(*data, "RIFF", 4) != 0)
    return true;
  if (memcmp(*data + 8, "RMID", 4) != 0)
    return false;
  size_t riff = Le32(*data + 4);
  // The RIFF length counts from byte 8 and so includes the four bytes of the form type.
  if (riff < 4 || riff > *size - 8)
    return false;
  Cursor c{*data + 12, riff - 4};
  while (c.left >= 8) {
    const uint8_t* id = c.p;
    uint32_t       length = Le32(c.p + 4);
    c.Skip(8);
    if (length > c.left)
      return false;
    if (memcmp(id, "data", 4) == 0) {
      *data = c.p;
      *size = length;
      return true;
    }
    c.Skip(length);
    // Chunks are padded to even length. If the pad byte after the last chunk is absent, this skip
    // fails and the loop ends anyway.
    c.Skip(length & 1);
  }
  return false;
}

bool Parse(const uint8_t* data, size_t size, OsMidiSong* song) {
  if (!data || !Unwrap(&data, &size))
    return false;
  Cursor c{data, size};
  if (c.left < 14 || memcmp(c.p, "MThd", 4) != 0)
    return false;
  uint32_t headerLength = Be32(c.p + 4);
  if (headerLength < 6 || headerLength > c.left - 8)
    return false;
  uint16_t format   = Be16(c.p + 8);
  uint16_t tracks   = Be16(c.p + 10);
  uint16_t division = Be16(c.p + 12);
  c.Skip(8 + size_t(headerLength));
  if (format > 1 || tracks == 0 || (format == 0 && tracks != 1) || division == 0)
    return false;
  song->format = format;
  // A set high bit means clock time: the high byte is the negated frame rate, the low byte the
  // ticks per frame. 0xE728 gives 25 * 40 = 1000 ticks per second.
  if (division & 0x8000) {
    int     fps       = -int8_t(division >> 8);
    uint8_t subframes = uint8_t(division);
    if (fps <= 0 || subframes == 0)
      return false;
    song->ticksPerSecond = uint32_t(fps == 29 ? 30 : fps) * subframes;
  } else {
    song->ticksPerQuarter = division;
  }
  uint32_t endTick = 0;
  // Chunks of other types are skipped without being counted, so the loop runs until the announced
  // number of tracks is found.
  for (uint16_t found = 0; found < tracks;) {
    if (c.left < 8)
      return false;
    const uint8_t* id     = c.p;
    uint32_t       length = Be32(c.p + 4);
    c.Skip(8);
    if (length > c.left)
      return false;
    if (memcmp(id, "MTrk", 4) == 0) {
      if (!ReadTrack(c.p, length, song, &endTick))
        return false;
      ++found;
    }
    c.Skip(length);
  }
  // Stability keeps events of equal tick in file order, so a tempo in the first track still
  // precedes notes at the same tick in later ones.
  std::stable_sort(song->events.begin(), song->events.end(),
                   [](const OsMidiEvent& a, const OsMidiEvent& b) { return a.tick < b.tick; });
  song->lengthTicks = endTick;
  return true;
}

}  // namespace

bool OsMidiSmfRead(const uint8_t* data, size_t size, OsMidiSong* song) {
  *song = OsMidiSong{};
  if (Parse(data, size, song))
    return true;
  YDebugPrintf("OsMidiSmf: not a readable MIDI file (%zu bytes)\n", size);
  *song = OsMidiSong{};
  return false;
}

bool OsMidiSmfLoad(COsMidiStream* stream, OsMidiSong* song) {
  std::vector<uint8_t> bytes;
  if (OsMidiStreamReadRest(stream, &bytes))
    return OsMidiSmfRead(bytes.data(), bytes.size(), song);
  *song = OsMidiSong{};
  return false;
}
