// CPXPFile: the engine's texture file (magic "PXP2"): a fixed 1172-byte header and up to 16 mip
// levels stored one after the other, either as 8-bit palette indices followed by an alpha plane,
// or directly in a pixel format (DXT1/3/5 blocks, 16- or 32-bit pixels). Single levels or whole
// mip chains are decoded into a requested pixel format (ImageFuncs numbering). Every level is
// checked against the file's bytes before it is read; a level outside them fails its lock.
#pragma once

#include "Base/Status.h"

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
enum EPixelFormat {
  PIXEL_DXT1        = 0,
  PIXEL_DXT3        = 1,
  PIXEL_ARGB8888    = 2,
  PIXEL_ARGB1555    = 3,
  PIXEL_ARGB4444    = 4,
  PIXEL_RGB565      = 5,
  PIXEL_FORMAT6     = 6,   // 8 bits, no layout
  PIXEL_DXT5        = 7,
  PIXEL_FORMAT8     = 8,   // palettised files: the texture manager chooses by alpha depth
  NUM_PIXEL_FORMATS = 9
};

constexpr uint32_t PXP_COMPRESSION_JPEG    = 0;   // not supported
constexpr uint32_t PXP_COMPRESSION_PALETTE = 1;
constexpr uint32_t PXP_COMPRESSION_DIRECT  = 2;

constexpr uint32_t PXP_VERSION             = 1;
constexpr uint32_t PXP_MAX_MIPLEVELS       = 16;
constexpr uint32_t PXP_MAX_SIDE            = 32768;   // 16 levels
constexpr size_t   PXP_MAX_FILE_BYTES      = 128u << 20;   // larger files are not read

// ---- file records ----------------------------------------------------------------------------
struct PXPHEADER {
  char              magic[4];                      // "PXP2"
  uint32_t          version;                       // PXP_VERSION
  uint8_t           compression;                   // PXP_COMPRESSION_*
  uint8_t           alphaBits;                     // 0, 1, 4 or 8
  uint8_t           pixelFormat;                   // EPixelFormat; direct files: of the levels
  uint8_t           hasMips;                       // 0: level 0 only; else down to 1 x 1
  uint32_t          width;
  uint32_t          height;
  uint32_t          mipOffsets[PXP_MAX_MIPLEVELS]; // from the start of the file
  uint32_t          mipSizes[PXP_MAX_MIPLEVELS];
  uint8_t           palette[256][4];               // B, G, R, unused
};
static_assert(sizeof(PXPHEADER) == 1172);

// ---- CPXPFile --------------------------------------------------------------------------------
class CPXPFile {
public:
                    CPXPFile();
                    CPXPFile(const CPXPFile&) = delete;
  CPXPFile&         operator=(const CPXPFile&) = delete;
                    ~CPXPFile();

  // Reads the whole file into the buffer all objects share (the next Open of any object
  // overwrites it), then Source.
  bool              Open        (const char* fileName);
  // Keeps the bytes (not owned) and checks the header: magic, version, sides of 1 to 32768.
  bool              Source      (const void* fileBits, uint32_t fileSize);
  void              Close       ();

  bool              HasMips     () const { return m_header.hasMips != 0; }
  void              SetHasMips  (uint8_t value);
  bool              SetAlphaBits(uint32_t depth);   // above 8 fails
  bool              IsValidMip  (uint32_t level) const;
  // Stored bytes of a direct level; a palettised level's size as 32-bit ARGB.
  uint32_t          GetMipBytes (uint32_t level) const;

  // One level in `format`. Direct DXT levels come back as a pointer into the file bytes; other
  // results live in the lock buffer until Unlock or the next Lock.
  bool              Lock        (uint32_t format, uint32_t level, void** pixels, uint32_t* rowBytes);
  bool              Unlock      (uint32_t level);
  // The same decode into a caller's buffer of the level's size (DXT levels padded to 4 x 4).
  bool              Lock2       (uint32_t format, uint32_t level, void* destination, uint32_t* rowBytes);
  // Levels from firstLevel to the last into a chain of the first level's size: *chain null
  // allocates one (AllocMipChain), else the block is laid out as one (InitMipChain).
  bool              LockMips    (uint32_t format, void** chain, uint32_t firstLevel);
  // As LockMips through Lock2; afterwards the bytes are forgotten and need a new Source.
  bool              Lock2Mips   (uint32_t format, void** chain, uint32_t firstLevel);

  // Building an image level by level (32-bit pixels, sides powers of two up to 512); errors go
  // to status, or to the class's own status when null.
  bool              CopyMip     (const void* pixels, uint32_t width, uint32_t height, uint32_t alphaDepth,
                                 uint32_t level, CStatus* status);
  bool              CopyMipFrom (const CPXPFile& source, uint32_t level, CStatus* status);

  const PXPHEADER&  Header      () const { return m_header; }
  uint32_t          Width       () const { return m_header.width; }
  uint32_t          Height      () const { return m_header.height; }
  uint32_t          AlphaBits   () const { return m_header.alphaBits; }
  uint32_t          PixelFormat () const { return m_header.pixelFormat; }
  uint32_t          Compression () const { return m_header.compression; }
  uint32_t          LevelCount  () const { return m_levelCount; }
  void*             Images      () const { return m_images; }
  bool              InMemory    () const { return m_inMemoryImage != nullptr; }

  static CStatus&   OwnStatus   ();
  // Blit format of a pixel format; BlitFormat_Unknown for 6, 8 and above.
  static uint32_t   BlitFormatOf(uint32_t pixelFormat);

private:
  const uint8_t*    LevelData   (uint32_t level, size_t expected) const;
  bool              LevelIsReadable(uint32_t format, uint32_t level) const;
  size_t            StoredLevelSize(uint32_t level) const;
  bool              DecodeLevel (uint32_t format, uint32_t level, void* destination, uint32_t* rowBytes,
                                 bool copyBlocks);
  bool              DecodePalette(uint32_t format, uint32_t level, void* destination);
  bool              LockChain   (uint32_t format, void** chain, uint32_t firstLevel, bool direct);
  void              UpdateLevelCount();
  void              FreeLockBuffer();

  void*             m_images;          // 32-bit chain built by CopyMip
  PXPHEADER         m_header;
  const uint8_t*    m_inMemoryImage;   // not owned
  uint32_t          m_fileSize;
  uint32_t          m_levelCount;
  void*             m_lockBuffer;
};
