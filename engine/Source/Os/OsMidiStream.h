#pragma once
// A read-only stream over a finished in-memory file, the one way the music player's readers
// take a file. A read is all or nothing; a seek always moves the position and reports whether
// it is still within the data.
#include <cstddef>
#include <cstdint>
#include <vector>

enum OsMidiSeekOrigin : int {
  OS_MIDI_SEEK_SET = 0,
  OS_MIDI_SEEK_CUR = 1,
  OS_MIDI_SEEK_END = 2,
};

class COsMidiStream {
public:
                 COsMidiStream(const uint8_t* data, size_t size);

  // Copies exactly `count` bytes and advances, or copies nothing and fails; the end of a read
  // must lie within the data and below 2^32.
  bool           Read           (void* buffer, uint32_t count, uint32_t* read);
  // Sets the position in every case; false when it lies beyond the end.
  bool           Seek           (int64_t move, int origin, uint64_t* position);
  uint64_t       Position       () const { return m_position; }

private:
  const uint8_t* m_data;
  size_t         m_size;
  uint64_t       m_position;
};

// Everything from the stream's position to its end, in one read; false (with `bytes` empty
// and the position kept) when the position is past the end or the rest is not one read.
bool OsMidiStreamReadRest(COsMidiStream* stream, std::vector<uint8_t>* bytes);
