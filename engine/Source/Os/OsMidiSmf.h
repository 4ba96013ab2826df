#pragma once
// Standard MIDI file reader: formats 0 and 1, bare or inside a RIFF "RMID" wrapper.
// The tracks are merged into one list ordered by tick (stable, so a track's own order holds).
#include <cstddef>
#include <cstdint>
#include <vector>

class COsMidiStream;

constexpr uint8_t OS_MIDI_TEMPO = 0xFF;   // status of a tempo event; `tempo` holds µs per quarter

struct OsMidiEvent {
  uint32_t tick;                          // absolute, in file ticks
  uint8_t  status;                        // channel message status (0x80..0xEF) or OS_MIDI_TEMPO
  uint8_t  data1;
  uint8_t  data2;
  uint32_t tempo;                         // µs per quarter note, tempo events only
};

struct OsMidiSong {
  uint16_t                 format;        // 0 or 1
  uint32_t                 ticksPerQuarter; // 0 for time-code timing
  uint32_t                 ticksPerSecond;  // time-code timing only, else 0
  uint32_t                 lengthTicks;   // tick of the last event or end of track
  std::vector<OsMidiEvent> events;
};

// Parses `size` bytes; false (with `song` cleared) when anything is out of bounds or unsupported.
bool OsMidiSmfRead(const uint8_t* data, size_t size, OsMidiSong* song);
// Reads the song from everything between the stream's position and its end, as above.
bool OsMidiSmfLoad(COsMidiStream* stream, OsMidiSong* song);
