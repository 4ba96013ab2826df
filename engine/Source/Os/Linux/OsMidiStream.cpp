// Memory stream the music loader reads its files through.
#include "Os/OsMidiStream.h"

#include "YErr.h"

#include <cstring>

// Serves reads and seeks over a block of memory that it points to and does not own, so the block
// must outlive the stream. Read and Seek share one position, which a failed seek may leave beyond
// the end; reads then fail until a seek brings it back. OsMidiStreamReadRest combines the two to
// copy what is left.
COsMidiStream::COsMidiStream(const uint8_t* data, size_t size)
    : m_data(data), m_size(data ? size : 0), m_position(0) {}

bool COsMidiStream::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (read)
    *read = 0;
  uint64_t end = m_position + count;
  // All or nothing: at position 8 of 10 bytes, a count of 4 fails and moves nothing.
  if (end > UINT32_MAX || end > m_size || (count && !buffer))
    return false;
  if (count)
    memcpy(buffer, m_data + m_position, count);
  m_position = end;
  if (read)
    *read = count;
  return true;
}

bool COsMidiStream::Seek(int64_t move, int origin, uint64_t* position) {
  uint64_t base = 0;
  switch (origin) {
    case OS_MIDI_SEEK_SET: base = 0; break;
    case OS_MIDI_SEEK_CUR: base = m_position; break;
    case OS_MIDI_SEEK_END: base = m_size; break;
    default:
      YASSERT(0);
      break;
  }
  // Unsigned wrap-around: a move before the start lands far beyond the end and fails there.
  m_position = base + uint64_t(move);
  if (position)
    *position = m_position;
  return m_position <= m_size;
}

bool OsMidiStreamReadRest(COsMidiStream* stream, std::vector<uint8_t>* bytes) {
  bytes->clear();
  uint64_t start = stream->Position(), end = 0;
  bool     inside = stream->Seek(0, OS_MIDI_SEEK_END, &end);
  // Restored before the checks, so a refusal leaves the position unchanged.
  stream->Seek(int64_t(start), OS_MIDI_SEEK_SET, nullptr);
  if (!inside || start > end || end - start > UINT32_MAX)
    return false;
  bytes->resize(size_t(end - start));
  uint32_t read = 0;
  if (stream->Read(bytes->data(), uint32_t(bytes->size()), &read))
    return true;
  bytes->clear();
  return false;
}
