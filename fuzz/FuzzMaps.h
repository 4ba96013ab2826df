// Input rewrites of the map fuzz targets. A texture that cannot be loaded ends the program, and
// the fuzzer's files name textures that do not exist: the targets empty the texture names, and
// every other byte reaches the parse as it came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// An area record: the header that the record's first chunk holds locates 'MTEX' at the offset in
// bytes 12..15 (from the end of that first chunk's header); its size becomes 0, so no names.
inline void FuzzBlankAreaTextures(uint8_t* record, size_t size) {
  if (size < 16)
    return;
  uint32_t mtex;
  std::memcpy(&mtex, record + 12, 4);
  if ((uint64_t)mtex + 16 <= size)
    std::memset(record + 8 + mtex + 4, 0, 4);
}

// A map table: 'MVER', 'MPHD', then 'MAIN', whose 4096 entries of 16 bytes give each area's
// offset and size in the file. Every area that lies in the file is blanked as above.
inline void FuzzBlankTableTextures(uint8_t* table, size_t size) {
  size_t at = 0;
  for (int chunk = 0; chunk < 2; ++chunk) {
    if (size - at < 8)
      return;
    uint32_t bytes;
    std::memcpy(&bytes, table + at + 4, 4);
    if (bytes > size - at - 8)
      return;
    at += 8 + bytes;
  }
  if (size - at < 8 + 4096 * 16)
    return;
  const uint8_t* main = table + at + 8;
  for (uint32_t i = 0; i < 4096; ++i) {
    uint32_t offset, bytes;
    std::memcpy(&offset, main + i * 16, 4);
    std::memcpy(&bytes, main + i * 16 + 4, 4);
    if (offset && offset < size)
      FuzzBlankAreaTextures(table + offset, bytes < size - offset ? bytes : size - offset);
  }
}
