// DpkWrite: the archive writer of the tests and tools (never linked into the client). It lays
// out an archive (junk prefix, header, file data, hash table, block table) with every feature
// of the format the reader reads, and can damage it on purpose for the hostile-archive tests.
#pragma once

#include "Dpk.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- deliberate damage of one file -----------------------------------------------------------
constexpr uint32_t DPKW_BAD_DECREASING_TABLE = 0x01;   // offset table entry 2 below entry 1
constexpr uint32_t DPKW_BAD_DAMAGED_SECTOR   = 0x02;   // one byte of the first stored sector flipped
constexpr uint32_t DPKW_BAD_CRC              = 0x04;   // wrong CRC-32 in the attributes file
constexpr uint32_t DPKW_BAD_BLOCKINDEX       = 0x08;   // the hash slot names a block past the table
constexpr uint32_t DPKW_BAD_ZERO_SECTOR      = 0x10;   // the first stored sector has length 0
constexpr uint32_t DPKW_BAD_PAST_STORED      = 0x20;   // the last offset entry lies past the stored size
constexpr uint32_t DPKW_BAD_NOT_A_FILE       = 0x40;   // the block entry lacks DPK_FLAG_EXISTS

// ---- types -----------------------------------------------------------------------------------
struct DPKWRITEFILE {
  std::string          name;
  std::vector<uint8_t> data;
  uint32_t             flags      = DPK_FLAG_EXISTS;  // plus IMPLODE/COMPRESS/ENCRYPTED/FIXKEY
  uint8_t              mask       = 0x02;             // method mask of DPK_FLAG_COMPRESS sectors
  uint32_t             huffmanType = 0;               // Huffman weight row of mask bit 0x01
  uint32_t             implodeLiterals = 0;           // implode: 0 raw, 1 coded literals
  uint32_t             implodeDictBits = 6;           // implode dictionary: 4, 5, 6 (1, 2, 4 KB)
  uint16_t             locale     = 0;
  uint8_t              platform   = 0;
  uint32_t             damage     = 0;                // DPKW_BAD_* bits
};

struct DPKWRITEOPTIONS {
  uint32_t sectorShift      = 3;        // 4096-byte sectors
  uint32_t hashCount        = 0;        // 0: a power of two of at least twice the entries
  uint32_t junkPrefix       = 0;        // bytes in front; the header lands at the next 512 * k
  bool     listfile         = true;     // "(listfile)": the names, one a line
  uint32_t attributes       = 0;        // DPK_ATTR_* arrays of "(attributes)"; 0: no such file
  bool     attributesMisfit = false;    // one byte more than its flags allow
  // Header damage: the values written instead of the true ones (-1 / 0: the true value).
  int32_t  headerShift      = -1;
  uint32_t headerHashCount  = 0;
  uint32_t headerBlockCount = 0;
  uint32_t truncateBytes    = 0;        // cut from the end of the archive (the block table)
};

// ---- CDpkWriter ------------------------------------------------------------------------------
class CDpkWriter {
public:
  explicit                CDpkWriter(const DPKWRITEOPTIONS& options = {});

  DPKWRITEFILE&           Add(const std::string& name, const std::vector<uint8_t>& data,
                              uint32_t flags = DPK_FLAG_EXISTS, uint8_t mask = 0x02);
  // A deleted slot (0xFFFFFFFE) with the name's hashes at its home slot, placed first.
  void                    AddDeleted(const std::string& name);
  // Empty with *error set on failure (an encoder missing, a name too long).
  std::vector<uint8_t>    Build(std::string* error = nullptr);
  bool                    Write(const std::string& path, std::string* error = nullptr);

  DPKWRITEOPTIONS&        Options()                          { return m_options; }

private:
  DPKWRITEOPTIONS           m_options;
  std::vector<DPKWRITEFILE> m_files;
  std::vector<std::string>  m_deleted;
};

// ---- encoders --------------------------------------------------------------------------------
// One sector encoded by the file's method (mask byte + stream, or an implode stream); empty when
// it does not shrink, or when no encoder exists for the method (*error tells).
std::vector<uint8_t> DpkWriteEncodeSector(const DPKWRITEFILE& file, const uint8_t* data, size_t size,
                                          std::string* error);
