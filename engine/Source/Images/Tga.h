// CTgaFile: reads and writes Truevision TGA images. Uncompressed and run-length-encoded
// true-colour (24-bit, or 32-bit with 8 alpha bits) and colour-mapped images are read; written
// files are uncompressed true colour with a TGA 2.0 footer. Pixels are B, G, R (, A) in memory.
// Failures set the library's last error (YErrSetLastError) to one of the codes below and return
// 0; a null name or pixel pointer is a fatal parameter error.
#pragma once

#include <cstddef>
#include <cstdint>

struct FILE2REC;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t TGA_ERR_RLEOVERRUN     = 0xF7200077;   // an RLE packet runs past the image
constexpr uint32_t TGA_ERR_NOIMAGEDATA    = 0xF7200078;   // image type 0, or a side of 0
constexpr uint32_t TGA_ERR_GREY           = 0xF720007A;   // image types 3 and 11
constexpr uint32_t TGA_ERR_BADTYPE        = 0xF720007B;   // unknown image type
constexpr uint32_t TGA_ERR_16BIT          = 0xF720007C;   // 16-bit true colour
constexpr uint32_t TGA_ERR_BADDEPTH       = 0xF720007D;   // depth less alpha not 24, or not 32-bit
constexpr uint32_t TGA_ERR_NOFILE         = 0xF720007E;
constexpr uint32_t TGA_ERR_NOIMAGE        = 0xF720007F;
constexpr uint32_t TGA_ERR_NOTHINGTOWRITE = 0xF7200081;
constexpr uint32_t TGA_ERR_ALPHADEPTH     = 0xF7200082;   // alpha removal needs 8 alpha bits
constexpr uint32_t TGA_ERR_RLE            = 0xF7200083;   // not possible on a compressed image
constexpr uint32_t TGA_ERR_NOCOLORMAP     = 0xF7200084;   // colour-mapped image without a map
constexpr uint32_t TGA_ERR_COLORMAPENTRY  = 0xF7200085;   // map entries not 15, 16, 24 or 32 bits,
                                                          // or indices not 8 or 16 bits
constexpr uint32_t TGA_ERR_COLORMAPINDEX  = 0xF7200086;   // an index outside the map
constexpr uint32_t TGA_ERR_TRUNCATED      = 0xF7200087;   // the file ends before its data does
constexpr uint32_t TGA_ERR_TOOLARGE       = 0xF7200088;   // more than TGA_MAX_IMAGE_BYTES
constexpr uint32_t TGA_WARN_ALPHA32       = 0x8720012D;   // 32-bit, alpha depth 0: taken as 8
constexpr uint32_t TGA_WARN_ALPHA24       = 0x8720012E;   // 24-bit claimed 8 alpha bits: cleared

// Images whose pixels (with an added alpha channel) would take more are refused before
// anything is allocated.
constexpr size_t   TGA_MAX_IMAGE_BYTES    = 64u << 20;

// ReadImage flags.
constexpr uint32_t TGA_READ_ADDALPHA      = 0x1;   // an image without alpha gets alpha 255
constexpr uint32_t TGA_READ_EXPANDMAP     = 0x2;   // colour-mapped images become true colour

// Image types.
constexpr uint8_t  TGA_TYPE_NONE          = 0;
constexpr uint8_t  TGA_TYPE_MAPPED        = 1;
constexpr uint8_t  TGA_TYPE_TRUECOLOR     = 2;
constexpr uint8_t  TGA_TYPE_GREY          = 3;
constexpr uint8_t  TGA_TYPE_RLE           = 8;     // added to the three above

// Image descriptor bits.
constexpr uint8_t  TGA_DESC_ALPHAMASK     = 0x0F;
constexpr uint8_t  TGA_DESC_RIGHTTOLEFT   = 0x10;
constexpr uint8_t  TGA_DESC_TOPDOWN       = 0x20;

constexpr char     TGA_SIGNATURE[]        = "TRUEVISION-XFILE.";

// English text of one of the codes above, or null for any other code.
const char* TgaErrorText(uint32_t code);

// ---- file records ----------------------------------------------------------------------------
#pragma pack(push, 1)
struct TGAHEADER {
  uint8_t           idLength;        // bytes of the ID field after the header
  uint8_t           colorMapType;    // 0 none
  uint8_t           imageType;
  uint16_t          colorMapFirst;   // index of the first entry
  uint16_t          colorMapLength;  // entries
  uint8_t           colorMapBits;    // bits per entry
  uint16_t          xOrigin;
  uint16_t          yOrigin;
  uint16_t          width;
  uint16_t          height;
  uint8_t           pixelDepth;      // bits
  uint8_t           descriptor;      // TGA_DESC_*
};

struct TGAFOOTER {
  uint32_t          extensionOffset;
  uint32_t          developerOffset;
  char              signature[18];   // TGA_SIGNATURE and its terminator
};
#pragma pack(pop)
static_assert(sizeof(TGAHEADER) == 18);
static_assert(sizeof(TGAFOOTER) == 26);

// ---- CTgaFile --------------------------------------------------------------------------------
class CTgaFile {
public:
                    CTgaFile();
                    CTgaFile(const CTgaFile&) = delete;
  CTgaFile&         operator=(const CTgaFile&) = delete;
                    ~CTgaFile();

  // Opens the file and reads the header, the ID field and the colour map; the pixels wait.
  bool              Open         (const char* fileName);
  // TGA_READ_* flags. An image already loaded is a fatal parameter error.
  bool              ReadImage    (uint32_t flags);
  bool              SetTopDown   (bool topDown);
  // An 8-bit alpha channel from one byte per pixel, or 255 when alpha is null.
  bool              AddAlpha     (const uint8_t* alpha);
  bool              RemoveAlpha  ();
  uint8_t*          GetImage     ();
  uint8_t*          GetImage32   ();
  // An uncompressed true-colour image (depth 24 or 32, alpha 0 or 8) from a copy of pixels.
  bool              Create       (const uint8_t* pixels, uint32_t width, uint32_t height, uint8_t pixelDepth,
                                  uint8_t alphaBits, bool topDown, bool rightToLeft);
  bool              Compress     ();
  bool              Write        (const char* path);
  void              Close        ();

  const TGAHEADER&  Header       () const { return m_header; }
  uint32_t          Width        () const { return m_header.width; }
  uint32_t          Height       () const { return m_header.height; }
  uint32_t          PixelDepth   () const { return m_header.pixelDepth; }
  uint32_t          AlphaBits    () const { return m_header.descriptor & TGA_DESC_ALPHAMASK; }
  uint32_t          BytesPerPixel() const { return (m_header.pixelDepth + 7u) / 8u; }
  bool              IsTopDown    () const { return (m_header.descriptor & TGA_DESC_TOPDOWN) != 0; }
  bool              IsRle        () const { return m_header.imageType >= 9 && m_header.imageType <= 11; }
  size_t            ImageBytes   () const { return m_imageBytes; }

private:
  bool              ReadTrueColor(uint32_t flags);
  bool              ReadMapped   (uint32_t flags);
  bool              ReadRaw      (bool addAlpha);
  bool              ReadRle      (bool addAlpha);
  bool              ExpandColorMap(uint32_t flags);
  bool              CheckImageSize(bool addAlpha);
  void              AddAlphaInPlace();
  void              SetAlphaBits (uint32_t bits);
  void              FreeImage    ();
  size_t            PixelDataOffset() const;

  FILE2REC*         m_file;
  uint8_t*          m_image;
  TGAHEADER         m_header;
  uint8_t*          m_addlHeaderData;   // the ID field
  TGAFOOTER         m_footer;
  size_t            m_imageBytes;       // pixel bytes in m_image (the RLE bytes while compressed)
  uint8_t*          m_colorMap;
  size_t            m_colorMapBytes;
  uint32_t          m_fileSize;
};
