#pragma once
// A read-only stream over a finished in-memory file. A read is all or nothing; a seek always
// moves the position and reports whether it is still within the data; a clone reads nothing.
#include <cstddef>
#include <cstdint>

enum OsMidiSeekOrigin : int {
  OS_MIDI_SEEK_SET = 0,
  OS_MIDI_SEEK_CUR = 1,
  OS_MIDI_SEEK_END = 2,
};

class COsMidiStream {
public:
                 COsMidiStream(const uint8_t* data, size_t size);

  // Copies exactly `count` bytes and advances, or copies nothing and fails.
  bool           Read           (void* buffer, uint32_t count, uint32_t* read);
  // Sets the position in every case; false when it lies beyond the end.
  bool           Seek           (int64_t move, int origin, uint64_t* position);
  // A new stream at position 0 over no data.
  COsMidiStream  Clone          () const;
  uint64_t       Position       () const { return m_position; }

private:
  const uint8_t* m_data;
  size_t         m_size;
  uint64_t       m_position;
};
