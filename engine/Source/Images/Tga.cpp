// CTgaFile: reading, conversion and writing.
#include "Images/Tga.h"

#include "Os/OsFile.h"
#include "YErr.h"
#include "YFile2.h"
#include "YMem.h"

#include <cstring>

namespace {

// Loads TGA images, converts them in memory and writes them out again. An image comes either from
// Open followed by ReadImage, which picks the raw or the packet reader by image type, or from
// Create. The conversions then rework the pixel buffer and change the header to match, since later
// steps take depth, alpha and compression from the header alone. Compress belongs after the other
// conversions, because they refuse packed pixels. Write puts out whatever the object holds at that
// moment. Failures found here are reported through the library's last error and a false or null
// result.
bool Fail(uint32_t code) {
  YErrSetLastError(code);
  return false;
}

// Image buffers come and go whole: a heap of their own keeps its memory between images instead of
// giving it back each time the last image goes.
uint32_t Heap() {
  // The heap is created on the first call and shared by every CTgaFile.
  static uint32_t s_heap = YMemHeapCreate(0, 0, 0, "CTgaFile", __LINE__);
  return s_heap;
}
// A request for 0 bytes becomes 1, so the heap is not asked for an empty block.
uint8_t* Alloc(size_t bytes) { return static_cast<uint8_t*>(YMemHeapAlloc(Heap(), 0, bytes ? bytes : 1)); }
void     Free(void* p)       { if (p) YMemHeapFree(Heap(), 0, p); }

// Bytes of one colour-map entry: 15- and 16-bit entries take two.
uint32_t EntryBytes(uint32_t bits) { return (bits + 7) / 8; }

// A short read counts as a failure: 10 bytes where 18 were asked for gives false.
bool ReadExactly(FILE2REC* file, void* buffer, uint32_t bytes) {
  uint32_t got = 0;
  return YFileReadFile(file, buffer, bytes, &got, nullptr) && got == bytes;
}

// Nothing to write is a success and does not touch the file.
bool WriteAll(OSHANDLE file, const void* data, size_t bytes) {
  uint32_t written = 0;
  return bytes == 0 || (OsWriteFile(file, data, (uint32_t)bytes, &written) && written == bytes);
}

// One colour-map entry as B, G, R (, A).
void MapEntry(const uint8_t* entry, uint32_t bits, uint8_t* out, uint32_t outBytes) {
  if (bits <= 16) {
    uint32_t v = (uint32_t)entry[0] | (uint32_t)entry[1] << 8;
    uint32_t b = v & 0x1F, g = (v >> 5) & 0x1F, r = (v >> 10) & 0x1F;
    // Repeating the top three bits at the bottom stretches 5 bits over the full byte range: 31
    // becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. Bit 15 of the entry is ignored.
    out[0] = (uint8_t)(b << 3 | b >> 2);
    out[1] = (uint8_t)(g << 3 | g >> 2);
    out[2] = (uint8_t)(r << 3 | r >> 2);
    return;
  }
  // The entry is already in output order; with outBytes 3, the fourth byte of a 32-bit entry is
  // dropped.
  memcpy(out, entry, outBytes);
}

struct ERRORTEXT {
  uint32_t    code;
  const char* text;
};

// TgaErrorText finds only codes with a row here, so a new code needs one as well.
const ERRORTEXT s_errorTexts[] = {
    {TGA_ERR_RLEOVERRUN, "an RLE packet runs past the end of the image"},
    {TGA_ERR_NOIMAGEDATA, "the file holds no image data"},
    {TGA_ERR_GREY, "grey-scale images are not supported"},
    {TGA_ERR_BADTYPE, "unknown image type"},
    {TGA_ERR_16BIT, "16-bit true-colour images are not supported"},
    {TGA_ERR_BADDEPTH, "unsupported pixel depth"},
    {TGA_ERR_NOFILE, "no file is open"},
    {TGA_ERR_NOIMAGE, "no image is loaded"},
    {TGA_ERR_NOTHINGTOWRITE, "there is no image to write"},
    {TGA_ERR_ALPHADEPTH, "the alpha depth is not 8 bits"},
    {TGA_ERR_RLE, "the image is RLE-compressed"},
    {TGA_ERR_NOCOLORMAP, "colour-mapped image without a colour map"},
    {TGA_ERR_COLORMAPENTRY, "unsupported colour-map entries"},
    {TGA_ERR_COLORMAPINDEX, "a colour-map index lies outside the map"},
    {TGA_ERR_TRUNCATED, "the file is truncated"},
    {TGA_ERR_TOOLARGE, "the image is too large"},
    {TGA_WARN_ALPHA32, "a 32-bit image without alpha depth was taken to have 8 alpha bits"},
    {TGA_WARN_ALPHA24, "a 24-bit image claimed 8 alpha bits"},
};

}  // namespace

const char* TgaErrorText(uint32_t code) {
  for (const ERRORTEXT& e : s_errorTexts)
    if (e.code == code)
      return e.text;
  return nullptr;
}

CTgaFile::CTgaFile()
    : m_file(nullptr), m_image(nullptr), m_header{}, m_addlHeaderData(nullptr), m_footer{}, m_imageBytes(0),
      m_colorMap(nullptr), m_colorMapBytes(0), m_fileSize(0) {}

CTgaFile::~CTgaFile() { Close(); }

// Can be called at any time and repeatedly, since each pointer is cleared once released. Apart
// from idLength the header keeps its values, which Open relies on when it chooses an error code
// after closing.
void CTgaFile::Close() {
  FreeImage();
  Free(m_addlHeaderData);
  m_addlHeaderData   = nullptr;
  // PixelDataOffset adds this length and Write tests it, so it must not outlive the ID bytes.
  m_header.idLength  = 0;
  Free(m_colorMap);
  m_colorMap      = nullptr;
  m_colorMapBytes = 0;
  if (m_file)
    YFileCloseFile(m_file);
  m_file     = nullptr;
  m_fileSize = 0;
}

void CTgaFile::FreeImage() {
  Free(m_image);
  m_image      = nullptr;
  m_imageBytes = 0;
}

// The order in the file is header, ID field, colour map, pixels: a 10-byte ID and 256 entries of 3
// bytes put the pixels at 18 + 10 + 768 = 796.
size_t CTgaFile::PixelDataOffset() const { return sizeof(TGAHEADER) + m_header.idLength + m_colorMapBytes; }

// Replaces only the low four bits, so the orientation bits survive.
void CTgaFile::SetAlphaBits(uint32_t bits) {
  m_header.descriptor = (uint8_t)((m_header.descriptor & ~TGA_DESC_ALPHAMASK) | (bits & TGA_DESC_ALPHAMASK));
}

// ---- opening ---------------------------------------------------------------------------------
bool CTgaFile::Open(const char* fileName) {
  YPARAMCHECK(fileName, "filename");
  YPARAMCHECK(*fileName, "*filename");
  // Drops whatever image and file the object held, so one object can open several files in turn.
  Close();
  if (!YFileOpenFile(fileName, &m_file)) {
    m_file = nullptr;
    return false;
  }
  m_fileSize = YFileGetFileSize(m_file, nullptr);
  if (!ReadExactly(m_file, &m_header, sizeof m_header)) {
    Close();
    return Fail(TGA_ERR_TRUNCATED);
  }
  if (m_header.idLength) {
    m_addlHeaderData = Alloc(m_header.idLength);
    if (!ReadExactly(m_file, m_addlHeaderData, m_header.idLength)) {
      Close();
      return Fail(TGA_ERR_TRUNCATED);
    }
  }
  if (m_header.colorMapType && m_header.colorMapLength) {
    m_colorMapBytes = (size_t)m_header.colorMapLength * EntryBytes(m_header.colorMapBits);
    // The size comes from the file itself, so it is held against the file size before anything is
    // allocated for it. Entries of 0 bits give 0 bytes and end here too.
    if (!m_colorMapBytes || m_colorMapBytes > m_fileSize) {
      m_colorMapBytes = 0;
      Close();
      // The header still holds colorMapBits after Close, which separates an entry size of 0 from a
      // map longer than the file.
      return Fail(m_header.colorMapBits ? TGA_ERR_TRUNCATED : TGA_ERR_COLORMAPENTRY);
    }
    m_colorMap = Alloc(m_colorMapBytes);
    if (!ReadExactly(m_file, m_colorMap, (uint32_t)m_colorMapBytes)) {
      Close();
      return Fail(TGA_ERR_TRUNCATED);
    }
  }
  // Left alone, 24 - 8 = 16 colour bits would make ReadTrueColor refuse the image. Open still
  // succeeds, so the last error can hold this warning after a true result.
  if (m_header.pixelDepth == 24 && AlphaBits() == 8) {
    SetAlphaBits(0);
    YErrSetLastError(TGA_WARN_ALPHA24);
  }
  return true;
}

// ---- reading the pixels ----------------------------------------------------------------------
bool CTgaFile::ReadImage(uint32_t flags) {
  YPARAMCHECK(m_image == nullptr, "m_image == 0");
  if (!m_file)
    return Fail(TGA_ERR_NOFILE);
  // This is the unpacked size; both readers size their buffer by it, for colour-mapped images in
  // index bytes.
  m_imageBytes = (size_t)m_header.width * m_header.height * BytesPerPixel();
  switch (m_header.imageType) {
    case TGA_TYPE_NONE:                      return Fail(TGA_ERR_NOIMAGEDATA);
    case TGA_TYPE_MAPPED:
    case TGA_TYPE_MAPPED + TGA_TYPE_RLE:     return ReadMapped(flags);
    case TGA_TYPE_TRUECOLOR:
    case TGA_TYPE_TRUECOLOR + TGA_TYPE_RLE:  return ReadTrueColor(flags);
    case TGA_TYPE_GREY:
    case TGA_TYPE_GREY + TGA_TYPE_RLE:       return Fail(TGA_ERR_GREY);
    default:                                 return Fail(TGA_ERR_BADTYPE);
  }
}

bool CTgaFile::ReadTrueColor(uint32_t flags) {
  // Colour bits must come to 24: depth 24 with alpha 0 and depth 32 with alpha 8 pass, while depth
  // 32 with alpha 0 does not.
  if (m_header.pixelDepth - AlphaBits() != 24)
    return Fail(m_header.pixelDepth == 16 ? TGA_ERR_16BIT : TGA_ERR_BADDEPTH);
  bool addAlpha = (flags & TGA_READ_ADDALPHA) && AlphaBits() == 0;
  return IsRle() ? ReadRle(addAlpha) : ReadRaw(addAlpha);
}

bool CTgaFile::ReadMapped(uint32_t flags) {
  if (!m_colorMap)
    return Fail(TGA_ERR_NOCOLORMAP);
  if (m_header.pixelDepth != 8 && m_header.pixelDepth != 16)
    return Fail(TGA_ERR_COLORMAPENTRY);
  // The pixels are still indices here, so no alpha is added yet; ExpandColorMap does that once
  // they are colours.
  if (!(IsRle() ? ReadRle(false) : ReadRaw(false)))
    return false;
  if (!(flags & TGA_READ_EXPANDMAP) || ExpandColorMap(flags))
    return true;
  FreeImage();   // a failed read leaves no image
  return false;
}

// The image must have pixels, fit the size limit and have its data start inside the file.
bool CTgaFile::CheckImageSize(bool addAlpha) {
  size_t pixels = (size_t)m_header.width * m_header.height;
  if (!pixels)
    return Fail(TGA_ERR_NOIMAGEDATA);
  // A 4096 x 4096 image at 3 bytes takes 48 MiB; with alpha it takes 64 MiB, which just passes
  // because only more than the limit is refused.
  if (pixels * (BytesPerPixel() + (addAlpha ? 1 : 0)) > TGA_MAX_IMAGE_BYTES)
    return Fail(TGA_ERR_TOOLARGE);
  // ReadRle subtracts this offset from the file size unsigned, so the test also keeps that
  // difference above 0.
  if (PixelDataOffset() >= m_fileSize)
    return Fail(TGA_ERR_TRUNCATED);
  return true;
}

// The pixels are read at the far end of the buffer when alpha is added, so the expansion can run
// forwards in place.
bool CTgaFile::ReadRaw(bool addAlpha) {
  if (!CheckImageSize(addAlpha))
    return false;
  size_t pixels = (size_t)m_header.width * m_header.height;
  size_t offset = addAlpha ? pixels : 0;
  if (YFileSetFilePointer(m_file, (int32_t)PixelDataOffset(), nullptr, YFILE_BEGIN) != PixelDataOffset())
    return Fail(TGA_ERR_TRUNCATED);
  m_image = Alloc(m_imageBytes + offset);
  if (!ReadExactly(m_file, m_image + offset, (uint32_t)m_imageBytes)) {
    FreeImage();
    return Fail(TGA_ERR_TRUNCATED);
  }
  if (addAlpha)
    AddAlphaInPlace();
  return true;
}

// Reads the packets in one go, unpacks them into a buffer of the full image size and marks the
// image as uncompressed. Bytes left over once all pixels are filled are ignored.
bool CTgaFile::ReadRle(bool addAlpha) {
  if (!CheckImageSize(addAlpha))
    return false;
  size_t   pixels = (size_t)m_header.width * m_header.height;
  uint32_t bpp    = BytesPerPixel();
  // No packet stream longer than one header per pixel can be needed.
  size_t   rest   = m_fileSize - PixelDataOffset();
  size_t   limit  = pixels * (bpp + 1);
  uint32_t bytes  = (uint32_t)(rest < limit ? rest : limit);
  if (YFileSetFilePointer(m_file, (int32_t)PixelDataOffset(), nullptr, YFILE_BEGIN) != PixelDataOffset())
    return Fail(TGA_ERR_TRUNCATED);
  uint8_t* packets = Alloc(bytes);
  uint32_t got     = 0;
  // A failed read counts as 0 bytes, which the loop then reports as a truncated file. A short read
  // matters only if the packets really need the missing bytes.
  if (!YFileReadFile(m_file, packets, bytes, &got, nullptr))
    got = 0;
  size_t   offset = addAlpha ? pixels : 0;
  m_image         = Alloc(m_imageBytes + offset);
  uint8_t* out    = m_image + offset;
  size_t   at = 0, missing = pixels;
  uint32_t code = 0;
  while (missing && !code) {
    if (at >= got) {
      code = TGA_ERR_TRUNCATED;
      break;
    }
    uint8_t  head  = packets[at++];
    uint32_t count = (head & 0x7Fu) + 1;
    // At 3 bytes per pixel, head 0x83 means 4 copies of the one pixel that follows, 3 bytes in
    // all; head 0x03 means 4 separate pixels, 12 bytes.
    size_t   need  = head & 0x80 ? bpp : (size_t)count * bpp;
    // Both checks come before the copy: the first protects the output buffer, the second the
    // packet buffer.
    if (count > missing)
      code = TGA_ERR_RLEOVERRUN;
    else if (got - at < need)
      code = TGA_ERR_TRUNCATED;
    else if (head & 0x80)
      for (uint32_t i = 0; i < count; ++i, out += bpp)
        memcpy(out, packets + at, bpp);
    else
      memcpy(out, packets + at, need), out += need;
    at += need;
    missing -= code ? 0 : count;
  }
  Free(packets);
  if (code) {
    FreeImage();
    return Fail(code);
  }
  // Turns 10 into 2 and 9 into 1, so IsRle is false and the conversions accept the image.
  m_header.imageType -= TGA_TYPE_RLE;
  if (addAlpha)
    AddAlphaInPlace();
  return true;
}

// The pixels lie at offset width x height of an image with room for one more byte each.
void CTgaFile::AddAlphaInPlace() {
  size_t   pixels = (size_t)m_header.width * m_header.height;
  uint32_t bpp    = BytesPerPixel();
  const uint8_t* src = m_image + pixels;
  uint8_t*       dst = m_image;
  // With 100 pixels of 3 bytes the source starts at 100 and the output at 0. Output gains one byte
  // per pixel and catches up only at the end, so no unread pixel is overwritten.
  for (size_t i = 0; i < pixels; ++i, src += bpp, dst += bpp + 1) {
    uint8_t pixel[4];
    memcpy(pixel, src, bpp);   // the last pixels' source and destination overlap
    memcpy(dst, pixel, bpp);
    dst[bpp] = 0xFF;
  }
  // The depth must be set before the alpha bits: 24 + 8 - 0 gives 32, but with the alpha already
  // at 8 it would stay 24. The byte count below needs the new depth in turn.
  m_header.pixelDepth = (uint8_t)(m_header.pixelDepth + 8 - AlphaBits());
  SetAlphaBits(8);
  m_imageBytes = pixels * BytesPerPixel();
}

// Builds the colours in a new buffer and leaves the indices, map and header alone until every
// index has been checked.
bool CTgaFile::ExpandColorMap(uint32_t flags) {
  uint32_t bits = m_header.colorMapBits;
  if (bits != 15 && bits != 16 && bits != 24 && bits != 32)
    return Fail(TGA_ERR_COLORMAPENTRY);
  // The fourth byte of a 32-bit entry is kept as alpha only when the descriptor declares 8 alpha
  // bits.
  uint32_t outBytes  = bits == 32 && AlphaBits() == 8 ? 4 : 3;
  uint32_t inBytes   = EntryBytes(bits);
  uint32_t indexSize = BytesPerPixel();
  size_t   pixels    = (size_t)m_header.width * m_header.height;
  bool     addAlpha  = (flags & TGA_READ_ADDALPHA) && outBytes == 3;
  // Checked again because a 1-byte index grows to 3 or 4 bytes.
  if (pixels * (outBytes + (addAlpha ? 1 : 0)) > TGA_MAX_IMAGE_BYTES)
    return Fail(TGA_ERR_TOOLARGE);
  uint8_t* image = Alloc(pixels * outBytes + (addAlpha ? pixels : 0));
  uint8_t* out   = image + (addAlpha ? pixels : 0);
  for (size_t i = 0; i < pixels; ++i, out += outBytes) {
    const uint8_t* p     = m_image + i * indexSize;
    int32_t        index = indexSize == 2 ? (int32_t)(p[0] | p[1] << 8) : (int32_t)p[0];
    // Signed, so an index below the first entry shows as negative: with a first entry of 16, index
    // 20 gives entry 4 and index 10 gives -6, which is refused.
    int32_t        entry = index - (int32_t)m_header.colorMapFirst;
    if (entry < 0 || entry >= (int32_t)m_header.colorMapLength) {
      Free(image);
      return Fail(TGA_ERR_COLORMAPINDEX);
    }
    MapEntry(m_colorMap + (size_t)entry * inBytes, bits, out, outBytes);
  }
  FreeImage();
  // The map and its header fields go together; otherwise Write would describe a map that is no
  // longer there.
  Free(m_colorMap);
  m_image                 = image;
  m_colorMap              = nullptr;
  m_colorMapBytes         = 0;
  m_header.colorMapType   = 0;
  m_header.colorMapFirst  = 0;
  m_header.colorMapLength = 0;
  m_header.colorMapBits   = 0;
  m_header.imageType      = TGA_TYPE_TRUECOLOR;
  m_header.pixelDepth     = (uint8_t)(outBytes * 8);
  SetAlphaBits(outBytes == 4 ? 8 : 0);
  m_imageBytes = pixels * outBytes;
  // Needs the pixels at the offset chosen for out above and the header already at depth 24 with no
  // alpha.
  if (addAlpha)
    AddAlphaInPlace();
  return true;
}

// ---- conversions -----------------------------------------------------------------------------
bool CTgaFile::SetTopDown(bool topDown) {
  // Asking for the order the image already has succeeds even when it is compressed or not loaded.
  if (IsTopDown() == topDown)
    return true;
  if (IsRle())
    return Fail(TGA_ERR_RLE);
  if (!m_image)
    return Fail(TGA_ERR_NOIMAGE);
  size_t   rowBytes = (size_t)m_header.width * BytesPerPixel();
  uint8_t* image    = Alloc(m_imageBytes);
  // Copies whole rows in reverse, so of three rows the last comes first; the order within a row
  // stays the same.
  for (uint32_t y = 0; y < m_header.height; ++y)
    memcpy(image + (size_t)y * rowBytes, m_image + (size_t)(m_header.height - 1 - y) * rowBytes, rowBytes);
  Free(m_image);
  m_image = image;
  m_header.descriptor ^= TGA_DESC_TOPDOWN;
  return true;
}

bool CTgaFile::AddAlpha(const uint8_t* alpha) {
  if (!m_image)
    return Fail(TGA_ERR_NOIMAGE);
  if (IsRle())
    return Fail(TGA_ERR_RLE);
  // Existing alpha is stripped first, so the new channel replaces it instead of becoming a fifth
  // byte.
  if (AlphaBits() && !RemoveAlpha())
    return false;
  size_t   pixels = (size_t)m_header.width * m_header.height;
  uint32_t bpp    = BytesPerPixel();
  uint8_t* image  = Alloc(pixels * (bpp + 1));
  for (size_t i = 0; i < pixels; ++i) {
    memcpy(image + i * (bpp + 1), m_image + i * bpp, bpp);
    // The alpha bytes are taken in the stored row order, so alpha must hold width x height of them
    // in that order.
    image[i * (bpp + 1) + bpp] = alpha ? alpha[i] : 0xFF;
  }
  Free(m_image);
  m_image             = image;
  m_header.pixelDepth = (uint8_t)(m_header.pixelDepth + 8);
  SetAlphaBits(8);
  m_imageBytes = pixels * (bpp + 1);
  return true;
}

bool CTgaFile::RemoveAlpha() {
  if (!m_image)
    return Fail(TGA_ERR_NOIMAGE);
  if (IsRle())
    return Fail(TGA_ERR_RLE);
  if (AlphaBits() == 0 && m_header.pixelDepth == 24)
    return true;
  // A 32-bit image that declares no alpha is treated as having 8 bits of it, with a warning, and
  // the removal goes on.
  if (AlphaBits() == 0) {
    SetAlphaBits(8);
    YErrSetLastError(TGA_WARN_ALPHA32);
  }
  if (AlphaBits() != 8)
    return Fail(TGA_ERR_ALPHADEPTH);
  if (m_header.pixelDepth != 32)
    return Fail(TGA_ERR_BADDEPTH);
  size_t pixels = (size_t)m_header.width * m_header.height;
  // Packs forwards in place. Pixel 1 moves from bytes 4-6 to 3-5, which overlap, hence memmove;
  // the buffer keeps its size and only m_imageBytes shrinks.
  for (size_t i = 0; i < pixels; ++i)
    memmove(m_image + i * 3, m_image + i * 4, 3);
  m_header.pixelDepth = 24;
  SetAlphaBits(0);
  m_imageBytes = pixels * 3;
  return true;
}

// The object keeps ownership. The pointer goes stale when the image is freed or replaced, as
// SetTopDown, AddAlpha, Compress and Close can do.
uint8_t* CTgaFile::GetImage() {
  if (!m_image)
    YErrSetLastError(TGA_ERR_NOIMAGE);
  return m_image;
}

uint8_t* CTgaFile::GetImage32() {
  if (!GetImage())
    return nullptr;
  if (m_header.pixelDepth != 32) {
    YErrSetLastError(TGA_ERR_BADDEPTH);
    return nullptr;
  }
  return m_image;
}

// ---- making and writing ----------------------------------------------------------------------
bool CTgaFile::Create(const uint8_t* pixels, uint32_t width, uint32_t height, uint8_t pixelDepth, uint8_t alphaBits,
                      bool topDown, bool rightToLeft) {
  YPARAMCHECK(pixels, "pImg");
  YPARAMCHECK((pixelDepth == 32) || (pixelDepth == 24), "(bPixelDepth == 32) || (bPixelDepth == 24)");
  YPARAMCHECK((alphaBits == 0) || (alphaBits == 8), "(bAlphaBits == 0) || (bAlphaBits == 8)");
  // The old image is released before the copy below, so pixels must not point into this object's
  // own buffer.
  FreeImage();
  Free(m_addlHeaderData);
  Free(m_colorMap);
  m_addlHeaderData    = nullptr;
  m_colorMap          = nullptr;
  m_colorMapBytes     = 0;
  m_header            = TGAHEADER{};
  m_header.imageType  = TGA_TYPE_TRUECOLOR;
  m_header.width      = (uint16_t)width;
  m_header.height     = (uint16_t)height;
  m_header.pixelDepth = pixelDepth;
  // The flags land on the descriptor's orientation bits: alpha 8 and top-down give 8 + 32 = 0x28.
  m_header.descriptor = (uint8_t)(alphaBits + 16 * (rightToLeft ? 1 : 0) + 32 * (topDown ? 1 : 0));
  m_imageBytes        = (size_t)m_header.width * m_header.height * BytesPerPixel();
  m_image             = Alloc(m_imageBytes);
  // Reads width x height pixels with no padding between rows.
  memcpy(m_image, pixels, m_imageBytes);
  m_footer = TGAFOOTER{};
  memcpy(m_footer.signature, TGA_SIGNATURE, sizeof TGA_SIGNATURE);
  return true;
}

bool CTgaFile::Write(const char* path) {
  YPARAMCHECK(path, "path");
  if (!m_image)
    return Fail(TGA_ERR_NOTHINGTOWRITE);
  if (m_header.idLength)
    YASSERTTEXT(m_addlHeaderData, "m_addlHeaderData");
  if (m_header.colorMapType)
    YASSERTTEXT(m_colorMap || !m_header.colorMapLength, "m_colorMap");
  OSHANDLE file = OsCreateFile(path, OS_GENERIC_WRITE, 0, OS_CREATE_ALWAYS, OS_FILE_ATTRIBUTE_NORMAL);
  if (file == OS_INVALID_HANDLE)
    return false;
  TGAFOOTER footer = m_footer;
  // Open does not read a footer, so the signature is put into the copy here for loaded images too.
  memcpy(footer.signature, TGA_SIGNATURE, sizeof TGA_SIGNATURE);
  // The order is that of the file, and the chain stops at the first failure.
  bool ok = WriteAll(file, &m_header, sizeof m_header) &&
            (!m_addlHeaderData || WriteAll(file, m_addlHeaderData, m_header.idLength)) &&
            (!m_colorMap || WriteAll(file, m_colorMap, m_colorMapBytes)) && WriteAll(file, m_image, m_imageBytes) &&
            WriteAll(file, &footer, sizeof footer);
  // The file is closed even after a failed write, and a failing close counts as a failed write.
  if (!OsCloseFile(file))
    ok = false;
  // Removes the file so that no partly written image stays behind.
  if (!ok)
    OsDeleteFile(path);
  return ok;
}

// Run packets for 2 to 128 equal pixels, raw packets of up to 128 others; packets stay within a
// row. An output that would reach the uncompressed size leaves the image as it was.
bool CTgaFile::Compress() {
  if (!m_image)
    return Fail(TGA_ERR_NOTHINGTOWRITE);
  if (IsRle())
    return Fail(TGA_ERR_RLE);
  uint32_t bpp = BytesPerPixel(), width = m_header.width;
  uint8_t* out = Alloc(m_imageBytes);
  size_t   used = 0;
  for (uint32_t y = 0; y < m_header.height; ++y) {
    const uint8_t* row = m_image + (size_t)y * width * bpp;
    for (uint32_t x = 0; x < width;) {
      uint32_t run = 1;
      // The limit of 128 comes from the packet head, which has 7 bits for the count less 1.
      while (x + run < width && run < 128 && !memcmp(row + (x + run) * bpp, row + x * bpp, bpp))
        ++run;
      uint32_t raw = 0;
      // A raw packet ends before a pixel that equals its successor, so that pixel can start a run:
      // A B C C C becomes a raw packet of 2 and a run of 3.
      if (run < 2)
        while (x + raw < width && raw < 128 &&
               !(x + raw + 1 < width && !memcmp(row + (x + raw) * bpp, row + (x + raw + 1) * bpp, bpp)))
          ++raw;
      uint32_t count = run >= 2 ? run : (raw ? raw : 1);
      // At 3 bytes per pixel a run of 5 costs 4 bytes instead of 15, while 2 raw pixels cost 7
      // instead of 6.
      size_t   need  = 1 + (run >= 2 ? bpp : (size_t)count * bpp);
      // This also keeps the writes inside the buffer. The result is still true, so IsRle tells a
      // caller whether the image was packed.
      if (used + need >= m_imageBytes) {
        Free(out);
        return true;
      }
      out[used++] = (uint8_t)((count - 1) | (run >= 2 ? 0x80 : 0));
      // One copy serves both kinds: need - 1 is a single pixel for a run and all count pixels for
      // a raw packet.
      memcpy(out + used, row + x * bpp, need - 1);
      used += need - 1;
      x += count;
    }
  }
  Free(m_image);
  m_image      = out;
  // Write takes its length from here, so it must be the packed size from now on.
  m_imageBytes = used;
  m_header.imageType += TGA_TYPE_RLE;
  return true;
}
