// CPXPFile: parsing, level checks and decoding.
#include "PXPFile/Pxp.h"

#include "Images/blit/Blit.h"
#include "Images/ImageFuncs.h"
#include "YErr.h"
#include "YFile2.h"
#include "YMem.h"
#include "stpl.h"

#include <cstring>

#if defined(__x86_64__)
#include "Os/OsCpu.h"
#include <immintrin.h>
#endif

namespace {

// Decodes texture files held in memory, palettised or direct, into a requested pixel format, and
// also builds 32-bit mip chains from caller pixels. Open fills one buffer shared by all objects
// and hands it to Source, which copies the header and keeps only a pointer to the bytes. Lock,
// Lock2 and the chain calls need that pointer; they find a level through LevelData, which checks
// it against the file size, and convert it in DecodeLevel. Lock owns a temporary buffer that the
// next Lock or Unlock frees, while Lock2 writes straight to the caller. CopyMip works apart from
// this on m_images, and needs level 0 first because that level sets the dimensions.
constexpr char s_magic[4] = {'P', 'X', 'P', '2'};

// Indexed by EPixelFormat, so the order must follow that enum: DXT5 stands at 7, behind the
// layoutless 6, and not beside the other DXT formats.
constexpr uint32_t s_blitFormats[NUM_PIXEL_FORMATS] = {
    BlitFormat_Dxt1,   BlitFormat_Dxt3,   BlitFormat_Argb8888, BlitFormat_Argb1555, BlitFormat_Argb4444,
    BlitFormat_Rgb565, BlitFormat_Unknown, BlitFormat_Dxt5,    BlitFormat_Unknown};

// The buffer every Open reads into; it only grows.
class CPxpFileBuffer : public TYGrowableArray<uint8_t> {
public:
  const char* GetAllocName() const override { return "PXPB"; }
};

// Built on the first call and kept for the whole run. An object that opened a file points into
// this buffer, so its levels have to be decoded before any object calls Open again.
CPxpFileBuffer& FileBuffer() {
  static CPxpFileBuffer s_buffer;
  return s_buffer;
}

// The DXT values 0, 1 and 7 are not contiguous, so a range test would not do.
bool IsDxt(uint32_t format) { return format == PIXEL_DXT1 || format == PIXEL_DXT3 || format == PIXEL_DXT5; }

// Halves a side once per level and stops at 1, so the short side of an oblong image stays valid:
// 256 x 64 at level 7 gives 2 x 1. Levels of 32 and more are caught first because shifting a
// 32-bit value that far is undefined.
uint32_t Side(uint32_t side, uint32_t level) {
  uint32_t s = level < 32 ? side >> level : 0;
  return s ? s : 1;
}

// A power of two shares no bit with its predecessor: 64 & 63 is 0, but 96 & 95 is 64. Zero would
// pass that test and is excluded separately.
bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// Decoded size of a level in formats 2 to 5; anything else is an assertion.
size_t GetMipSize(uint32_t format, uint32_t w, uint32_t h, uint32_t* rowBytes) {
  uint32_t bytes = 0;
  switch (format) {
    case PIXEL_ARGB8888: bytes = 4; break;
    case PIXEL_ARGB1555:
    case PIXEL_ARGB4444:
    case PIXEL_RGB565:   bytes = 2; break;
    default:             YASSERTTEXT(0, "0"); return 0;
  }
  if (rowBytes)
    *rowBytes = w * bytes;
  // Widened before multiplying: 32768 x 32768 x 4 is 2^32, which would wrap to 0 in 32 bits.
  return (size_t)w * h * bytes;
}

// Bytes of a palettised level: the indices and the alpha plane.
size_t PaletteLevelSize(size_t pixels, uint32_t alphaBits) {
  // The plane is rounded up to whole bytes: 10 pixels take 10 + 2 bytes at depth 1, and 5 pixels
  // take 5 + 3 at depth 4. Any other depth gives 0, which LevelData refuses, so such a level never
  // reaches the decoding loops.
  switch (alphaBits) {
    case 0:  return pixels;
    case 1:  return pixels + (pixels + 7) / 8;
    case 4:  return pixels + (pixels + 1) / 2;
    case 8:  return pixels * 2;
    default: return 0;
  }
}

// The alpha of pixel i at the plane's depth, as 8 bits (depth 0: 255).
inline uint32_t AlphaAt(const uint8_t* plane, size_t i, uint32_t depth) {
  // Packed depths start at the low bits of each byte. At depth 4, pixel 3 is the high half of byte
  // 1, and the factor 17 stretches 0..15 to 0..255 (8 becomes 136). At depth 1, pixel 10 is bit 2
  // of byte 1.
  switch (depth) {
    case 8:  return plane[i];
    case 4:  return ((plane[i >> 1] >> ((i & 1) * 4)) & 0xF) * 17;
    case 1:  return (plane[i >> 3] >> (i & 7)) & 1 ? 0xFF : 0x00;
    default: return 0xFF;
  }
}

// The depth is a template argument so that AlphaAt's switch can be settled at compile time instead
// of once per pixel.
template <uint32_t DEPTH>
void DecodePalette8888At(const uint32_t colours[256], const uint8_t* index, const uint8_t* plane, size_t pixels,
                         uint8_t* out) {
  for (size_t i = 0; i < pixels; ++i) {
    // The OR is enough because the caller leaves the top byte of each colour at zero.
    uint32_t p = colours[index[i]] | AlphaAt(plane, i, DEPTH) << 24;
    memcpy(out + 4 * i, &p, 4);
  }
}

#if defined(__x86_64__)
// Eight pixels a step: the palette entries by eight loads into the two halves of a register (the
// processor's gather instruction is slower than the loads), alpha bytes from the plane, or 255.
template <uint32_t DEPTH>
__attribute__((target("avx2"))) void DecodePalette8888Avx2(const uint32_t colours[256], const uint8_t* index,
                                                           const uint8_t* plane, size_t pixels, uint8_t* out) {
  size_t i = 0;
  // Only whole groups of eight are handled here, so neither the loads nor the store run past the
  // level; 19 pixels take two steps and leave three.
  for (; i + 8 <= pixels; i += 8) {
    uint64_t at;
    // Reads eight indices at once; on this little-endian processor pixel i is the lowest byte, so
    // the shifts below pick the pixels in order.
    memcpy(&at, index + i, 8);
    __m128i lo = _mm_cvtsi32_si128((int)colours[at & 0xFF]);
    lo         = _mm_insert_epi32(lo, (int)colours[at >> 8 & 0xFF], 1);
    lo         = _mm_insert_epi32(lo, (int)colours[at >> 16 & 0xFF], 2);
    lo         = _mm_insert_epi32(lo, (int)colours[at >> 24 & 0xFF], 3);
    __m128i hi = _mm_cvtsi32_si128((int)colours[at >> 32 & 0xFF]);
    hi         = _mm_insert_epi32(hi, (int)colours[at >> 40 & 0xFF], 1);
    hi         = _mm_insert_epi32(hi, (int)colours[at >> 48 & 0xFF], 2);
    hi         = _mm_insert_epi32(hi, (int)colours[at >> 56], 3);
    __m256i colour = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    __m256i alpha  = _mm256_set1_epi32((int)0xFF000000u);
    // Depth 8 widens eight plane bytes to 32 bits and moves them to the alpha position. Depth 0
    // keeps the constant 255 and does not touch the plane.
    if constexpr (DEPTH == 8)
      alpha = _mm256_slli_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane + i))), 24);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_or_si256(colour, alpha));
  }
  // The remaining 0 to 7 pixels go through the plain loop. The plane advances by i only at depth
  // 8, where it has one byte per pixel; at depth 0 it is not read.
  DecodePalette8888At<DEPTH>(colours, index + i, DEPTH == 8 ? plane + i : plane, pixels - i, out + 4 * i);
}
#endif

// The palette as 32-bit colours without alpha, then one loop per alpha depth.
void DecodePalette8888(const uint8_t (*palette)[4], const uint8_t* index, const uint8_t* plane, size_t pixels,
                       uint32_t depth, uint8_t* out) {
  uint32_t colours[256];
  // The fourth palette byte is dropped, which leaves the top byte clear for the alpha that the
  // loops OR in.
  for (int i = 0; i < 256; ++i)
    colours[i] = (uint32_t)palette[i][0] | (uint32_t)palette[i][1] << 8 | (uint32_t)palette[i][2] << 16;
#if defined(__x86_64__)
  // The vector loop covers depths 8 and 0 only; the packed depths 4 and 1 take the plain loops on
  // every processor.
  const bool avx2 = OsCpuHasAvx2();
  if (avx2 && depth == 8)
    return DecodePalette8888Avx2<8>(colours, index, plane, pixels, out);
  if (avx2 && depth == 0)
    return DecodePalette8888Avx2<0>(colours, index, plane, pixels, out);
#endif
  switch (depth) {
    case 8:  DecodePalette8888At<8>(colours, index, plane, pixels, out); break;
    case 4:  DecodePalette8888At<4>(colours, index, plane, pixels, out); break;
    case 1:  DecodePalette8888At<1>(colours, index, plane, pixels, out); break;
    default: DecodePalette8888At<0>(colours, index, plane, pixels, out); break;
  }
}

}  // namespace

// One status for the whole class: messages from different objects collect here. Lock and Lock2
// report to it directly, the building methods only when the caller passes no status.
CStatus& CPXPFile::OwnStatus() {
  static CStatus s_status;
  return s_status;
}

uint32_t CPXPFile::BlitFormatOf(uint32_t pixelFormat) {
  return pixelFormat < NUM_PIXEL_FORMATS ? s_blitFormats[pixelFormat] : (uint32_t)BlitFormat_Unknown;
}

// Starts as an empty 0 x 0 image of 32-bit pixels with one level. The zero sides make CopyMip
// refuse higher levels until level 0 has set a size.
CPXPFile::CPXPFile() : m_images(nullptr), m_header{}, m_inMemoryImage(nullptr), m_fileSize(0), m_levelCount(1),
                       m_lockBuffer(nullptr) {
  memcpy(m_header.magic, s_magic, sizeof s_magic);
  m_header.version     = PXP_VERSION;
  m_header.pixelFormat = PIXEL_ARGB8888;
}

// Close leaves the lock buffer alone, so it has to be released separately.
CPXPFile::~CPXPFile() {
  Close();
  FreeLockBuffer();
}

// Forgets the file bytes without freeing them, since they are not owned, but frees the built
// chain. The header and level count stay, so Width and Height still answer afterwards.
void CPXPFile::Close() {
  m_inMemoryImage = nullptr;
  m_fileSize      = 0;
  if (m_images)
    YMemFree(m_images, __FILE__, __LINE__, 0);
  m_images = nullptr;
}

// Resetting the pointer makes repeated calls harmless; Lock, Unlock and the destructor all call
// this without asking whether a buffer exists.
void CPXPFile::FreeLockBuffer() {
  if (m_lockBuffer)
    YMemFree(m_lockBuffer, __FILE__, __LINE__, 0);
  m_lockBuffer = nullptr;
}

// Must run after each change of the sides or of hasMips, since the level checks rely on
// m_levelCount. The cap keeps valid levels inside the header's 16-entry offset and size tables.
void CPXPFile::UpdateLevelCount() {
  m_levelCount = m_header.hasMips ? CalcMipCount(m_header.width, m_header.height) : 1;
  if (m_levelCount > PXP_MAX_MIPLEVELS)
    m_levelCount = PXP_MAX_MIPLEVELS;
}

// ---- reading ---------------------------------------------------------------------------------
bool CPXPFile::Open(const char* fileName) {
  YPARAMCHECK(fileName, "filename");
  Close();
  FILE2REC* file = nullptr;
  if (!YFileOpenFile(fileName, &file))
    return false;
  uint32_t size = YFileGetFileSize(file, nullptr);
  uint32_t got  = 0;
  // The size is judged before the shared buffer grows, so an oversized file costs no memory.
  // 0xFFFFFFFF is treated as a failed size query.
  bool     ok   = size != 0xFFFFFFFF && size <= PXP_MAX_FILE_BYTES;
  if (ok) {
    CPxpFileBuffer& buffer = FileBuffer();
    if (buffer.Count() < size)
      buffer.SetCount(size);
    // An empty file or a short read counts as failure. The buffer may still be longer than this
    // file, which is why the size travels separately to Source.
    ok = size && YFileReadFile(file, buffer.Data(), size, &got, nullptr) && got == size;
  }
  YFileCloseFile(file);
  return ok && Source(FileBuffer().Data(), size);
}

bool CPXPFile::Source(const void* fileBits, uint32_t fileSize) {
  if (!YASSERTTEXT(fileBits, "fileBits"))
    return false;
  Close();
  if (fileSize < sizeof(PXPHEADER))
    return false;
  // Copied rather than used in place, so fileBits needs no particular alignment. The length test
  // above has to come first.
  memcpy(&m_header, fileBits, sizeof m_header);
  if (memcmp(m_header.magic, s_magic, sizeof s_magic) || m_header.version != PXP_VERSION)
    return false;
  if (m_header.width < 1 || m_header.width > PXP_MAX_SIDE || m_header.height < 1 || m_header.height > PXP_MAX_SIDE)
    return false;
  // Set only after all the checks, as this pointer is what marks the object as ready for locking.
  // Compression, alpha depth, pixel format and level offsets are not examined here but when a
  // level is locked.
  m_inMemoryImage = static_cast<const uint8_t*>(fileBits);
  m_fileSize      = fileSize;
  UpdateLevelCount();
  return true;
}

void CPXPFile::SetHasMips(uint8_t value) {
  m_header.hasMips = value;
  UpdateLevelCount();
}

bool CPXPFile::SetAlphaBits(uint32_t depth) {
  if (depth > 8)
    return false;
  m_header.alphaBits = (uint8_t)depth;
  return true;
}

// Level 0 is valid even without mips; higher levels need both the flag and a place below the level
// count.
bool CPXPFile::IsValidMip(uint32_t level) const {
  return level == 0 || (m_header.hasMips && level < m_levelCount);
}

uint32_t CPXPFile::GetMipBytes(uint32_t level) const {
  if (!IsValidMip(level))
    return 0;
  // Independent of the alpha depth: level 1 of a 64 x 32 image gives 32 x 16 x 4 = 2048. An
  // invalid level gives 0.
  if (m_header.compression == PXP_COMPRESSION_PALETTE)
    return Side(m_header.width, level) * Side(m_header.height, level) * 4;
  return m_header.mipSizes[level];
}

// Measured in the file's own format, not the requested one. A 10 x 6 DXT1 level has 3 x 2 blocks
// of 8 bytes, 48 in all. A result of 0 means no known layout and makes LevelData fail.
size_t CPXPFile::StoredLevelSize(uint32_t level) const {
  uint32_t w = Side(m_header.width, level), h = Side(m_header.height, level);
  if (m_header.compression == PXP_COMPRESSION_PALETTE)
    return PaletteLevelSize((size_t)w * h, m_header.alphaBits);
  if (m_header.pixelFormat >= NUM_PIXEL_FORMATS || m_header.pixelFormat == PIXEL_FORMAT8)
    return 0;
  // Whole blocks: a side that is not a multiple of 4 still fills its last block.
  if (IsDxt(m_header.pixelFormat))
    return (size_t)((w + 3) / 4) * ((h + 3) / 4) * (m_header.pixelFormat == PIXEL_DXT1 ? 8 : 16);
  return MipLevelSize(level, m_header.width, m_header.height, m_header.pixelFormat);
}

// The level's bytes when offset and stored size lie inside the file and the stored size holds
// at least `expected` bytes; null otherwise (a stored size of 0 included).
const uint8_t* CPXPFile::LevelData(uint32_t level, size_t expected) const {
  if (!IsValidMip(level) || level >= PXP_MAX_MIPLEVELS)
    return nullptr;
  // Held in 64 bits so the sum cannot wrap: offset 0xFFFFFFF0 plus size 0x20 would become 0x10 in
  // 32 bits and pass the file size test.
  uint64_t offset = m_header.mipOffsets[level], stored = m_header.mipSizes[level];
  if (!stored || !expected || offset + stored > m_fileSize || stored < expected)
    return nullptr;
  return m_inMemoryImage + offset;
}

// Whether a level can be decoded into format from the bytes the file holds; checked before a
// buffer of the decoded size is allocated, so that size stays within a multiple of the input.
bool CPXPFile::LevelIsReadable(uint32_t format, uint32_t level) const {
  uint32_t w = Side(m_header.width, level), h = Side(m_header.height, level);
  // Palettised levels convert to the 16- and 32-bit formats 2 to 5 only, and the size asked for
  // includes the alpha plane.
  if (m_header.compression == PXP_COMPRESSION_PALETTE)
    return format >= PIXEL_ARGB8888 && format <= PIXEL_RGB565 &&
           LevelData(level, PaletteLevelSize((size_t)w * h, m_header.alphaBits));
  if (IsDxt(format))
    return LevelData(level, MipLevelSize(level, m_header.width, m_header.height, format)) != nullptr;
  uint32_t srcBlit = BlitFormatOf(m_header.pixelFormat);
  return srcBlit != BlitFormat_Unknown && BlitIsSupported(srcBlit, BlitFormatOf(format), BlitAlpha_Opaque) &&
         LevelData(level, StoredLevelSize(level));
}

// ---- decoding --------------------------------------------------------------------------------
bool CPXPFile::DecodePalette(uint32_t format, uint32_t level, void* destination) {
  uint32_t       w = Side(m_header.width, level), h = Side(m_header.height, level);
  size_t         pixels = (size_t)w * h;
  uint32_t       depth  = m_header.alphaBits;
  // This one check covers indices and alpha plane together, so the loops below run without bounds
  // tests.
  const uint8_t* data   = LevelData(level, PaletteLevelSize(pixels, depth));
  if (!data)
    return false;
  const uint8_t* plane = data + pixels;
  const uint8_t (*pal)[4] = m_header.palette;
  switch (format) {
    case PIXEL_ARGB8888:
      DecodePalette8888(pal, data, plane, pixels, depth, static_cast<uint8_t*>(destination));
      return true;
    case PIXEL_ARGB4444:
    case PIXEL_ARGB1555:
    case PIXEL_RGB565: {
      uint8_t* out = static_cast<uint8_t*>(destination);
      for (size_t i = 0; i < pixels; ++i, out += 2) {
        const uint8_t* e = pal[data[i]];
        // Without an alpha plane the 16-bit formats get alpha 0, whereas the 32-bit path above
        // yields 255.
        uint32_t b = e[0], g = e[1], r = e[2], a = depth ? AlphaAt(plane, i, depth) : 0;
        uint32_t v = 0;
        // Keeps the high bits of each channel. For a 0x88, r 0xFF, g 0x80, b 0x10 this gives
        // 0x8F81; the 565 case below gives 0xFC02 for the same colour.
        if (format == PIXEL_ARGB4444)
          v = (a >> 4) << 12 | (r >> 4) << 8 | (g & 0xF0) | b >> 4;
        else if (format == PIXEL_ARGB1555)
          v = (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        else
          v = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        // Written byte by byte, low byte first, so the destination needs no 16-bit alignment.
        out[0] = (uint8_t)v;
        out[1] = (uint8_t)(v >> 8);
      }
      return true;
    }
    default:
      return false;
  }
}

// One level of the file into destination (the lock buffer or the caller's). copyBlocks: DXT
// levels are copied (Lock2); otherwise the caller has handled them (Lock).
bool CPXPFile::DecodeLevel(uint32_t format, uint32_t level, void* destination, uint32_t* rowBytes, bool copyBlocks) {
  uint32_t w = Side(m_header.width, level), h = Side(m_header.height, level);
  if (m_header.compression == PXP_COMPRESSION_PALETTE) {
    // The row size is asked for only in formats that have one here, because GetMipSize asserts on
    // others.
    if (rowBytes && format >= PIXEL_ARGB8888 && format <= PIXEL_RGB565)
      GetMipSize(format, w, h, rowBytes);
    return DecodePalette(format, level, destination);
  }
  if (IsDxt(format) && copyBlocks) {
    size_t         bytes = MipLevelSize(level, m_header.width, m_header.height, format);
    const uint8_t* data  = LevelData(level, bytes);
    if (!data)
      return false;
    memcpy(destination, data, bytes);
    if (rowBytes)
      *rowBytes = BlitRowSize(BlitFormatOf(format), w);
    return true;
  }
  uint32_t fileFormat = m_header.pixelFormat;
  uint32_t srcBlit    = BlitFormatOf(fileFormat);
  uint32_t dstBlit    = BlitFormatOf(format);
  if (srcBlit == BlitFormat_Unknown || !BlitIsSupported(srcBlit, dstBlit, BlitAlpha_Opaque))
    return false;
  const uint8_t* data = LevelData(level, StoredLevelSize(level));
  if (!data)
    return false;
  // A local row size is needed because the caller may pass no rowBytes, while Blit needs the pitch
  // in any case.
  uint32_t dstRow = 0;
  GetMipSize(format, w, h, &dstRow);
  Blit(BlitSize{(int32_t)w, (int32_t)h}, BlitAlpha_Opaque, data, (int32_t)BlitRowSize(srcBlit, w), srcBlit,
       destination, (int32_t)dstRow, dstBlit);
  if (rowBytes)
    *rowBytes = dstRow;
  return true;
}

bool CPXPFile::Lock(uint32_t format, uint32_t level, void** pixels, uint32_t* rowBytes) {
  YPARAMCHECK(m_inMemoryImage, "m_inMemoryImage");
  // Done before any check, so a pointer from the previous Lock is dead even when this call fails.
  FreeLockBuffer();
  if (!IsValidMip(level))
    return false;
  // A stored size of 0 marks a level the file does not hold.
  if (!m_header.mipSizes[level])
    return false;   // "filesize"
  uint32_t w = Side(m_header.width, level), h = Side(m_header.height, level);
  if (m_header.compression != PXP_COMPRESSION_PALETTE && m_header.compression != PXP_COMPRESSION_DIRECT) {
    OwnStatus().Append(3, "JPEG decompresion not enabled");
    return false;
  }
  if (m_header.compression == PXP_COMPRESSION_DIRECT && m_header.pixelFormat >= NUM_PIXEL_FORMATS)
    return false;   // "pixelFormat < NUM_PIXEL_FORMATS"
  // No copy is made: the result points into the file bytes and lasts only as long as they do.
  // Writing through it would change the source, and Unlock has nothing to free for it.
  if (m_header.compression == PXP_COMPRESSION_DIRECT && IsDxt(format)) {
    const uint8_t* data = LevelData(level, MipLevelSize(level, m_header.width, m_header.height, format));
    if (!data)
      return false;
    *pixels = const_cast<uint8_t*>(data);
    if (rowBytes)
      *rowBytes = BlitRowSize(BlitFormatOf(format), w);
    return true;
  }
  // Gives 0 for formats outside 2 to 5, which ends the call below. rowBytes may already be written
  // when the lock then fails on an unreadable level.
  size_t bytes = GetMipSize(format, w, h, rowBytes);
  if (!bytes || !LevelIsReadable(format, level))
    return false;
  m_lockBuffer = YMemAlloc(bytes, __FILE__, __LINE__, 0);
  if (!DecodeLevel(format, level, m_lockBuffer, rowBytes, false)) {
    FreeLockBuffer();
    return false;
  }
  *pixels = m_lockBuffer;
  return true;
}

// Releases the buffer whichever level it holds; the argument only decides the return value.
bool CPXPFile::Unlock(uint32_t level) {
  FreeLockBuffer();
  return IsValidMip(level);
}

// Leaves the lock buffer untouched, so a pointer from an earlier Lock stays usable. The
// destination's size cannot be checked here and is the caller's duty.
bool CPXPFile::Lock2(uint32_t format, uint32_t level, void* destination, uint32_t* rowBytes) {
  YPARAMCHECK(m_inMemoryImage, "m_inMemoryImage");
  if (!IsValidMip(level) || !m_header.mipSizes[level])
    return false;
  if (m_header.compression != PXP_COMPRESSION_PALETTE && m_header.compression != PXP_COMPRESSION_DIRECT) {
    OwnStatus().Append(3, "JPEG decompresion not enabled");
    return false;
  }
  if (m_header.compression == PXP_COMPRESSION_DIRECT) {
    if (m_header.pixelFormat >= NUM_PIXEL_FORMATS)
      return false;
    if (!IsDxt(format) && !(format >= PIXEL_ARGB8888 && format <= PIXEL_RGB565)) {
      YASSERTTEXT(0, "!\"CPXPFile::Lock2(): unhandled format\"");
      return false;
    }
  }
  return DecodeLevel(format, level, destination, rowBytes, true);
}

bool CPXPFile::LockChain(uint32_t format, void** chain, uint32_t firstLevel, bool direct) {
  YPARAMCHECK(m_inMemoryImage, "m_inMemoryImage");
  if (!IsValidMip(firstLevel) || firstLevel >= m_levelCount)
    return false;
  // The chain's level 0 is the file's firstLevel. With a 256 x 256 file and firstLevel 2 the chain
  // is 64 x 64, and file level 4 lands in chain level 2.
  uint32_t w = Side(m_header.width, firstLevel), h = Side(m_header.height, firstLevel);
  if (!*chain)
    *chain = AllocMipChain(format, w, h, __FILE__, __LINE__);
  else
    InitMipChain(format, w, h, *chain);
  for (uint32_t level = firstLevel; level < m_levelCount; ++level) {
    uint8_t* out = MipLevelPtr(*chain, level - firstLevel);
    if (direct) {
      // If a level fails, the chain stays in *chain partly filled, even when it was allocated
      // here, and is the caller's to release.
      if (!Lock2(format, level, out, nullptr))
        return false;
      continue;
    }
    void* pixels = nullptr;
    if (!Lock(format, level, &pixels, nullptr))
      return false;
    // The copy must precede Unlock, which frees the pixels. Level and sides are counted from the
    // chain's top, matching the slot that out points to.
    memcpy(out, pixels, MipLevelSize(level - firstLevel, w, h, format));
    Unlock(level);
  }
  return true;
}

bool CPXPFile::LockMips(uint32_t format, void** chain, uint32_t firstLevel) {
  return LockChain(format, chain, firstLevel, false);
}

bool CPXPFile::Lock2Mips(uint32_t format, void** chain, uint32_t firstLevel) {
  bool ok = LockChain(format, chain, firstLevel, true);
  // Happens on failure too, so a second attempt needs the bytes supplied again. The built chain
  // and the header are kept, unlike the chain in Close.
  m_inMemoryImage = nullptr;
  return ok;
}

// ---- building ----------------------------------------------------------------------------------
bool CPXPFile::CopyMip(const void* pixels, uint32_t width, uint32_t height, uint32_t alphaDepth, uint32_t level,
                       CStatus* status) {
  YPARAMCHECK(pixels, "pImg");
  CStatus& out = status ? *status : OwnStatus();
  if (!IsPowerOfTwo(width) || width > 512 || !IsPowerOfTwo(height) || height > 512) {
    out.Append(3, "Illegal source dimensions (%u,%u)\n", width, height);
    return false;
  }
  // Level 0 defines the image: its sides and alpha depth go into the header and the level count
  // follows from them. The alpha depth passed with higher levels is ignored.
  if (level == 0) {
    // A chain of another size cannot take the new levels.
    if (m_images && (m_header.width != width || m_header.height != height)) {
      YMemFree(m_images, __FILE__, __LINE__, 0);
      m_images = nullptr;
    }
    m_header.width     = width;
    m_header.height    = height;
    m_header.alphaBits = (uint8_t)alphaDepth;
    UpdateLevelCount();
  }
  if (!m_images && m_header.width && m_header.height)
    m_images = AllocMipChain(PIXEL_ARGB8888, m_header.width, m_header.height, __FILE__, __LINE__);
  if (!m_images) {
    out.Append(3, "Failed to allocate MIP buffers\n");
    return false;
  }
  // Levels above 0 are accepted only if hasMips was set beforehand; otherwise the count is 1.
  if (level >= m_levelCount) {
    out.Append(3, "Illegal MIP level %u specified\n", level);
    return false;
  }
  // Each level must have exactly the halved sides of level 0: for a 256 x 64 image, level 3 has to
  // be 32 x 8.
  uint32_t w = Side(m_header.width, level), h = Side(m_header.height, level);
  if (w != width || h != height) {
    out.Append(3, "Expected (%u,%u) size for MIP %u, but got (%u,%u)\n", w, h, level, width, height);
    return false;
  }
  memcpy(MipLevelPtr(m_images, level), pixels, (size_t)width * height * 4);
  return true;
}

// Copies from the source's built chain, not from its file bytes, so a source that was merely
// opened has nothing to give. All of CopyMip's rules apply, including level 0 first and the 512
// limit.
bool CPXPFile::CopyMipFrom(const CPXPFile& source, uint32_t level, CStatus* status) {
  if (!source.m_images || !source.IsValidMip(level)) {
    (status ? *status : OwnStatus()).Append(3, "Tried to copy MIP %u from source image, but no such MIP exists.\n", level);
    return false;
  }
  return CopyMip(MipLevelPtr(source.m_images, level), Side(source.Width(), level), Side(source.Height(), level),
                 source.AlphaBits(), level, status);
}
