// Dpk: the archive format's hashes, cipher, keys and sector arithmetic.
#include "Dpk.h"

#include "DpkConstants.h"

#include <zlib.h>

#include <cstring>
#include <mutex>

namespace {

// Holds the scramble table that both the name hash and the word cipher draw on: rows 0 to 3 serve
// the hash types and row 4 the cipher. Table and file keys are themselves name hashes, so the
// table is built once, on first use, before any of them. The sector, attributes, CRC and header
// helpers work without it.
uint32_t       s_scramble[DPK_SCRAMBLE_ROWS][256];
std::once_flag s_scrambleOnce;

void BuildScrambleTable() {
  uint32_t state = DPK_SCRAMBLE_SEED;
  auto draw = [&state]() {
    state = state * DPK_SCRAMBLE_MUL + DPK_SCRAMBLE_ADD;
    return state >> 16;
  };
  // Column by column: for each index, rows 0 to 4.
  for (uint32_t index = 0; index < 256; ++index)
    for (uint32_t row = 0; row < DPK_SCRAMBLE_ROWS; ++row) {
      // Two statements fix the order, high half first. Swapping the draws would change the whole
      // table and so every hash and key.
      uint32_t high = draw() & 0xFFFF;
      uint32_t low  = draw() & 0xFFFF;
      s_scramble[row][index] = (high << 16) | low;
    }
}

inline uint32_t NextKey(uint32_t key) { return ((~key << 21) + DPK_CIPHER_KEYADD) | (key >> 11); }

}  // namespace

const uint32_t* DpkScrambleTable() {
  std::call_once(s_scrambleOnce, BuildScrambleTable);
  return &s_scramble[0][0];
}

uint32_t DpkHashString(const char* name, uint32_t type) {
  // The mask keeps the hash out of the cipher's row 4; type 3 starts at entry 768.
  const uint32_t* row = DpkScrambleTable() + (type & 3) * 256;
  uint32_t a = DPK_HASH_START_A;
  uint32_t b = DPK_HASH_START_B;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    uint32_t c = *p;
    if (c >= 'a' && c <= 'z')
      c -= 'a' - 'A';
    else if (c == '/')
      c = '\\';
    a = (b + a) ^ row[c];
    // Uses the new a, so this line must follow the one above.
    b = c + a + 33 * b + 3;
  }
  return a;
}

void DpkDecipher(void* data, size_t bytes, uint32_t key) {
  const uint32_t* row = DpkScrambleTable() + 4 * 256;
  unsigned char*  p   = static_cast<unsigned char*>(data);
  uint32_t        r   = DPK_CIPHER_START;
  for (size_t n = bytes / 4; n; --n, p += 4) {
    uint32_t word;
    memcpy(&word, p, 4);
    r += row[key & 0xFF];
    uint32_t plain = word ^ (r + key);
    memcpy(p, &plain, 4);
    // The running value takes in the plain word, here and in DpkEncipher, so both directions stay
    // in step.
    r   = plain + 33 * r + 3;
    key = NextKey(key);
  }
}

void DpkEncipher(void* data, size_t bytes, uint32_t key) {
  const uint32_t* row = DpkScrambleTable() + 4 * 256;
  unsigned char*  p   = static_cast<unsigned char*>(data);
  uint32_t        r   = DPK_CIPHER_START;
  for (size_t n = bytes / 4; n; --n, p += 4) {
    uint32_t plain;
    memcpy(&plain, p, 4);
    r += row[key & 0xFF];
    uint32_t word = plain ^ (r + key);
    memcpy(p, &word, 4);
    r   = plain + 33 * r + 3;
    key = NextKey(key);
  }
}

uint32_t DpkHashTableKey() { return DpkHashString(DPK_HASHTABLE_NAME, DPK_HASH_KEY); }

uint32_t DpkBlockTableKey() { return DpkHashString(DPK_BLOCKTABLE_NAME, DPK_HASH_KEY); }

// "a:b\c/d.txt" gives "d.txt"; a name ending in a separator gives an empty string.
const char* DpkLastComponent(const char* name) {
  const char* last = name;
  for (const char* p = name; *p; ++p)
    if (*p == ':')
      last = p + 1;
  const char* base = last;
  for (const char* p = last; *p; ++p)
    if (*p == '\\' || *p == '/')
      base = p + 1;
  return base;
}

uint32_t DpkFileKey(const char* name, uint32_t offset, uint32_t fileSize, uint32_t flags) {
  uint32_t key = DpkHashString(DpkLastComponent(name), DPK_HASH_KEY);
  // With this flag the key depends on the offset, so moving the data means enciphering it again.
  if (flags & DPK_FLAG_FIXKEY)
    key = (key + offset) ^ fileSize;
  return key;
}

uint64_t DpkSectorSize(uint32_t sectorShift) { return uint64_t(512) << (sectorShift & 31); }

uint32_t DpkSectorCount(uint32_t fileSize, uint32_t sectorSize) {
  // The 64-bit sum cannot wrap for sizes near 4 GB.
  return sectorSize ? uint32_t((uint64_t(fileSize) + sectorSize - 1) / sectorSize) : 0;
}

// For 10000 bytes in 4096-byte sectors, indexes 0 and 1 give 4096, index 2 gives 1808 and index 3
// gives 0.
uint32_t DpkSectorFullSize(uint32_t fileSize, uint32_t sectorSize, uint32_t index) {
  uint32_t count = DpkSectorCount(fileSize, sectorSize);
  if (index + 1 < count)
    return sectorSize;
  if (index + 1 > count)
    return 0;
  uint32_t rest = fileSize % sectorSize;
  // An exact multiple has remainder 0, yet its last sector is full.
  return rest ? rest : sectorSize;
}

uint64_t DpkAttributesSize(uint32_t present, uint32_t blockCount) {
  uint64_t size = DPK_ATTR_HEADER_SIZE;
  if (present & DPK_ATTR_CRC32)
    size += uint64_t(blockCount) * 4;
  if (present & DPK_ATTR_FILETIME)
    size += uint64_t(blockCount) * 8;
  if (present & DPK_ATTR_DIGEST)
    size += uint64_t(blockCount) * 16;
  return size;
}

uint32_t DpkCrc32(uint32_t crc, const void* data, size_t bytes) {
  const Bytef* p = static_cast<const Bytef*>(data);
  // zlib takes a 32-bit length, so larger runs go in 1 GB pieces.
  for (; bytes > 0x40000000; bytes -= 0x40000000, p += 0x40000000)
    crc = uint32_t(crc32(crc, p, 0x40000000));
  return uint32_t(crc32(crc, p, uInt(bytes)));
}

// The header is filled in even when the result is 0.
int DpkParseHeader(const void* bytes, DPKHEADER* header) {
  memcpy(header, bytes, sizeof *header);
  return header->magic == DPK_MAGIC && header->headerSize >= DPK_HEADER_SIZE;
}
