// A small zip writer for test fixtures: stored and raw-deflated entries, with knobs for the
// malformed archives the reader must refuse.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// The numeric overrides change header fields alone. The payload, its stored size and the CRC still
// come from data, so an entry can be wrong in one chosen place.
struct ZipTestEntry {
  ZipTestEntry(std::string n, std::string d, uint16_t m = 8) : name(std::move(n)), data(std::move(d)), method(m) {}
  std::string name;
  std::string data;
  uint16_t    method        = 8;       // 0 stored, 8 deflated; anything else is written stored
  std::string localName;               // empty: the central name
  // Goes into both the local and the central header, cut to 32 bits.
  int64_t     uncompSize    = -1;      // -1: the real size
  // Central header only. 0 is a usable override, hence -1 as the unset value.
  int64_t     localOffset   = -1;      // -1: the real offset
  // The full name is still written after the header, so a differing length shifts where a reader
  // expects the next record.
  uint16_t    nameLength    = 0;       // 0: the real length (central header)
};

struct ZipTestOptions {
  std::string comment;
  bool        multiDisk = false;
  // Offsets count from the start of the prefix: after 4 bytes of prefix the first entry sits at
  // offset 4.
  std::string prefix;                  // bytes before the first entry
};

inline std::string ZipRawDeflate(const std::string& data, int level = 6) {
  z_stream zs{};
  // Negative window bits leave out the zlib header and trailer, which zip entries do not carry.
  deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound gives room for the whole result, so one deflate call with Z_FINISH is enough.
  std::string out(deflateBound(&zs, data.size()) + 16, '\0');
  zs.next_in   = (Bytef*)data.data();
  zs.avail_in  = (uInt)data.size();
  zs.next_out  = (Bytef*)out.data();
  zs.avail_out = (uInt)out.size();
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Low byte first, with higher bits dropped: 0x04034B50 comes out as 50 4B 03 04.
inline void ZipPut16(std::string& s, uint32_t v) { s += (char)(v & 0xFF); s += (char)(v >> 8 & 0xFF); }
inline void ZipPut32(std::string& s, uint32_t v) { ZipPut16(s, v & 0xFFFF); ZipPut16(s, v >> 16); }

// One pass writes local records into zip and gathers the directory in central, which is appended
// after the last entry.
inline std::string BuildZip(const std::vector<ZipTestEntry>& entries, const ZipTestOptions& options = {}) {
  std::string zip = options.prefix, central;
  for (const ZipTestEntry& e : entries) {
    std::string stored = e.method == 8 ? ZipRawDeflate(e.data) : e.data;
    uint32_t    crc    = (uint32_t)crc32(0, (const Bytef*)e.data.data(), (uInt)e.data.size());
    uint32_t    usize  = e.uncompSize >= 0 ? (uint32_t)e.uncompSize : (uint32_t)e.data.size();
    // Must be read before the local header is appended, while zip still ends where this entry
    // starts.
    uint32_t    offset = e.localOffset >= 0 ? (uint32_t)e.localOffset : (uint32_t)zip.size();
    const std::string& local = e.localName.empty() ? e.name : e.localName;
    ZipPut32(zip, 0x04034B50); ZipPut16(zip, 20); ZipPut16(zip, 0); ZipPut16(zip, e.method);
    ZipPut32(zip, 0); ZipPut32(zip, crc); ZipPut32(zip, (uint32_t)stored.size()); ZipPut32(zip, usize);
    ZipPut16(zip, (uint32_t)local.size()); ZipPut16(zip, 0);
    zip += local + stored;
    ZipPut32(central, 0x02014B50); ZipPut16(central, 20); ZipPut16(central, 20); ZipPut16(central, 0);
    ZipPut16(central, e.method); ZipPut32(central, 0); ZipPut32(central, crc);
    ZipPut32(central, (uint32_t)stored.size()); ZipPut32(central, usize);
    ZipPut16(central, e.nameLength ? e.nameLength : (uint32_t)e.name.size());
    ZipPut16(central, 0); ZipPut16(central, 0); ZipPut16(central, 0); ZipPut16(central, 0);
    ZipPut32(central, 0); ZipPut32(central, offset);
    central += e.name;
  }
  // Taken before the directory is appended, so it is the directory's start.
  uint32_t centralAt = (uint32_t)zip.size();
  zip += central;
  uint16_t count = (uint16_t)entries.size();
  ZipPut32(zip, 0x06054B50);
  ZipPut16(zip, options.multiDisk ? 1 : 0); ZipPut16(zip, 0);
  ZipPut16(zip, count); ZipPut16(zip, count);
  ZipPut32(zip, (uint32_t)central.size()); ZipPut32(zip, centralAt);
  ZipPut16(zip, (uint32_t)options.comment.size());
  zip += options.comment;
  return zip;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the file can be read straight
  // after.
  std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
}

// Text and noise mixed, so deflate has both work and matches.
inline std::string MixedData(size_t size, uint32_t seed = 1) {
  std::string s;
  s.reserve(size);
  uint32_t x = seed;
  while (s.size() < size) {
    // Unsigned wraparound makes the sequence repeat exactly for a given seed.
    x = x * 214013 + 2531011;
    if ((x >> 16) & 1)
      s += "the quick brown fox jumps over the lazy dog ";
    else
      for (int i = 0; i < 16; ++i) { x = x * 214013 + 2531011; s += (char)(x >> 16); }
  }
  // Pieces are 44 or 16 bytes long, so the loop can overshoot the size.
  s.resize(size);
  return s;
}
