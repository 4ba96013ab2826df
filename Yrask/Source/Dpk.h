// Dpk: the archive format shared by the archive reader and the archive writer: the on-disk
// records, the name hashes, the scramble table, the word cipher, the key rules and the sector
// arithmetic. All integers on disk are little-endian; the records below are their exact layout.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t DPK_MAGIC            = 0x1A4B5044;   // "DPK" then 0x1A
constexpr uint32_t DPK_HEADER_SIZE      = 32;
constexpr uint32_t DPK_HEADER_ALIGN     = 512;          // the header lies at a multiple of this
constexpr uint32_t DPK_MAX_SECTOR_SHIFT = 15;           // larger shifts are refused (16 MB sectors)

// Hash types.
constexpr uint32_t DPK_HASH_TABLEINDEX  = 0;            // home slot in the hash table
constexpr uint32_t DPK_HASH_CHECKA      = 1;
constexpr uint32_t DPK_HASH_CHECKB      = 2;
constexpr uint32_t DPK_HASH_KEY         = 3;            // keys of tables and files
constexpr uint32_t DPK_SCRAMBLE_ROWS    = 5;            // rows 0-3 hash types, row 4 the cipher

// Block index values of a hash slot.
constexpr uint32_t DPK_BLOCK_EMPTY      = 0xFFFFFFFF;   // never used: ends a lookup
constexpr uint32_t DPK_BLOCK_DELETED    = 0xFFFFFFFE;   // used once, now free

// Block flags.
constexpr uint32_t DPK_FLAG_IMPLODE     = 0x00000100;   // short sectors are one implode stream
constexpr uint32_t DPK_FLAG_COMPRESS    = 0x00000200;   // short sectors begin with a method mask
constexpr uint32_t DPK_FLAG_COMPRESSED  = 0x0000FF00;   // either of the two above
constexpr uint32_t DPK_FLAG_ENCRYPTED   = 0x00010000;
constexpr uint32_t DPK_FLAG_FIXKEY      = 0x00020000;   // key = (key + offset) ^ file size
constexpr uint32_t DPK_FLAG_EXISTS      = 0x80000000;   // the entry holds a file

// The attributes file.
constexpr const char* DPK_ATTRIBUTES_NAME = "(attributes)";
constexpr const char* DPK_LISTFILE_NAME   = "(listfile)";   // names, one a line (tools only)
constexpr uint32_t DPK_ATTR_CRC32       = 1;
constexpr uint32_t DPK_ATTR_FILETIME    = 2;
constexpr uint32_t DPK_ATTR_DIGEST      = 4;
constexpr uint32_t DPK_ATTR_HEADER_SIZE = 8;            // version, present arrays

// ---- on-disk records -------------------------------------------------------------------------
struct DPKHEADER {
  uint32_t magic;
  uint32_t headerSize;          // at least DPK_HEADER_SIZE
  uint32_t archiveSize;         // not used by the reader
  uint16_t version;             // ignored
  uint16_t sectorShift;         // sector size = 512 << (shift & 31)
  uint32_t hashTableOffset;     // from the archive start
  uint32_t blockTableOffset;    // from the archive start
  uint32_t hashCount;           // a power of two
  uint32_t blockCount;
};

struct DPKHASHENTRY {
  uint32_t hashA;               // type-1 hash of the name
  uint32_t hashB;               // type-2 hash of the name
  uint16_t locale;              // 0 neutral
  uint8_t  platform;            // 0 neutral
  uint8_t  reserved;
  uint32_t blockIndex;          // or DPK_BLOCK_EMPTY / DPK_BLOCK_DELETED
};

struct DPKBLOCKENTRY {
  uint32_t offset;              // data offset from the archive start
  uint32_t storedSize;
  uint32_t fileSize;
  uint32_t flags;
};

static_assert(sizeof(DPKHEADER) == 32 && sizeof(DPKHASHENTRY) == 16 && sizeof(DPKBLOCKENTRY) == 16,
              "archive records keep their on-disk size");

// ---- hashes, scramble table and cipher -------------------------------------------------------
// The 5 x 256 scramble table, built on first use (thread-safe).
const uint32_t* DpkScrambleTable  ();
// Name hash of the given type: ASCII letters upper-cased, "/" read as "\".
uint32_t        DpkHashString     (const char* name, uint32_t type);
// Deciphers / enciphers the whole words of a run in place; trailing 1-3 bytes stay plain.
void            DpkDecipher       (void* data, size_t bytes, uint32_t key);
void            DpkEncipher       (void* data, size_t bytes, uint32_t key);

// ---- keys ------------------------------------------------------------------------------------
uint32_t        DpkHashTableKey   ();
uint32_t        DpkBlockTableKey  ();
// The text after the last ":", and of that after the last "\" (or "/").
const char*     DpkLastComponent  (const char* name);
// Key of a file: type-3 hash of its last component; with DPK_FLAG_FIXKEY, (key + offset) ^ size,
// the offset being the block entry's (relative to the archive start).
uint32_t        DpkFileKey        (const char* name, uint32_t offset, uint32_t fileSize, uint32_t flags);

// ---- sectors and the attributes file ---------------------------------------------------------
// 0 for a shift above 31 bits of range; callers check the shift first.
uint64_t        DpkSectorSize     (uint32_t sectorShift);
uint32_t        DpkSectorCount    (uint32_t fileSize, uint32_t sectorSize);
// Full (uncompressed) size of sector index: the sector size, the last one the remainder.
uint32_t        DpkSectorFullSize (uint32_t fileSize, uint32_t sectorSize, uint32_t index);
// Bytes of an attributes file with these arrays present for blockCount entries.
uint64_t        DpkAttributesSize (uint32_t present, uint32_t blockCount);

// CRC-32 of the attributes file (ISO-HDLC, zlib's crc32): continue from crc, 0 to start.
uint32_t        DpkCrc32          (uint32_t crc, const void* data, size_t bytes);

// ---- header ----------------------------------------------------------------------------------
// Nonzero when the 32 bytes hold a header: the magic and a header size of at least 32.
int             DpkParseHeader    (const void* bytes, DPKHEADER* header);
