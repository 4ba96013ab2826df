// Blit: the converter table and its converters.
#include "Images/blit/Blit.h"

#include "YErr.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include "Os/OsCpu.h"
#include <immintrin.h>
// Defined for x86-64 builds alone; elsewhere the AVX2 converters are not compiled and the table
// keeps the plain ones.
#define BLIT_AVX2 1
#endif

namespace {

// One signature for all converters lets a single table hold them. Blit has already returned for a
// width or height of zero or less, so a converter can take both as positive. Strides are signed
// byte distances.
typedef void (*BLITPROC)(const BlitSize& size, const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride);

// ---- loads and stores that allow any alignment (file data lies at any offset) ------------------
inline uint32_t Load32(const uint8_t* p) { uint32_t v; memcpy(&v, p, 4); return v; }
inline uint16_t Load16(const uint8_t* p) { uint16_t v; memcpy(&v, p, 2); return v; }
inline uint64_t Load64(const uint8_t* p) { uint64_t v; memcpy(&v, p, 8); return v; }
inline void     Store32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }
inline void     Store16(uint8_t* p, uint16_t v) { memcpy(p, &v, 2); }
inline void     Store64(uint8_t* p, uint64_t v) { memcpy(p, &v, 8); }

// Any format other than DXT1 yields 16, so the caller must have ruled out the uncompressed formats
// first, as the switch in BlitRowSize does.
uint32_t BlockBytes(uint32_t format) { return format == BlitFormat_Dxt1 ? 8 : 16; }

// ---- plain copies ------------------------------------------------------------------------------
template <uint32_t BYTES>
void Copy(const BlitSize& size, const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride) {
  int32_t rowBytes = size.width * (int32_t)BYTES;
  // With no gap between rows on either side the image is one run of bytes: 10 pixels of 4 bytes
  // with both strides 40 go in a single copy. With a wider stride, rows are copied one by one and
  // the padding in the destination keeps its content.
  if (srcStride == rowBytes && dstStride == rowBytes) {
    memcpy(dst, src, (size_t)rowBytes * (size_t)size.height);
    return;
  }
  for (int32_t y = 0; y < size.height; ++y, src += srcStride, dst += dstStride)
    memcpy(dst, src, (size_t)rowBytes);
}

// Whole blocks of the image, strides ignored.
template <uint32_t BLOCKBYTES>
void CopyBlocks(const BlitSize& size, const uint8_t* src, int32_t, uint8_t* dst, int32_t) {
  // Partial blocks at the right and bottom edges count as whole ones: a 5 x 5 image has 2 x 2
  // blocks, 32 bytes for DXT1. Both images must therefore be tightly packed.
  size_t blocks = (size_t)((size.width + 3) / 4) * (size_t)((size.height + 3) / 4);
  memcpy(dst, src, blocks * BLOCKBYTES);
}

// ---- reductions from 32-bit ARGB: the top bits of each channel ---------------------------------
inline uint16_t To4444(uint32_t p) {
  // Each shift drops a channel's top four bits into place and the mask removes its neighbours:
  // 0x80FF4020 gives 0x8000, 0x0F00, 0x0040 and 0x0002, together 0x8F42. The bits below are cut
  // off, not rounded.
  return (uint16_t)(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
}
inline uint16_t To1555(uint32_t p) {
  // Alpha is reduced to its top bit, so 127 becomes 0 and 128 becomes 1. 0x80FF4020 gives 0xFD04.
  return (uint16_t)(((p >> 16) & 0x8000) | ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
}
inline uint16_t To565(uint32_t p) {
  // Alpha is dropped, and green keeps six bits where red and blue keep five: 0x80FF4020 gives
  // 0xFA04.
  return (uint16_t)(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
}

// A reduction of one pixel.
struct R4444 { static uint16_t One(uint32_t p) { return To4444(p); } };
struct R1555 { static uint16_t One(uint32_t p) { return To1555(p); } };
struct R565  { static uint16_t One(uint32_t p) { return To565(p); } };

// The reduction is a template parameter, not a function pointer, so it can be inlined into the
// pixel loop. The pixel loads and stores go through memcpy, so odd addresses and strides work.
template <class R>
void Reduce(const BlitSize& size, const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride) {
  for (int32_t y = 0; y < size.height; ++y, src += srcStride, dst += dstStride)
    for (int32_t x = 0; x < size.width; ++x)
      Store16(dst + 2 * x, R::One(Load32(src + 4 * x)));
}

#if defined(BLIT_AVX2)
// Eight pixels at a time where the processor has AVX2; the table takes these when it is built.
template <uint32_t SHIFT, uint32_t MASK>
__attribute__((target("avx2"), always_inline)) inline __m256i Field(__m256i p) {
  return _mm256_and_si256(_mm256_srli_epi32(p, SHIFT), _mm256_set1_epi32((int)MASK));
}

// Eight and One must give the same bits for the same pixel, because ReduceAvx2 uses Eight for the
// steps of sixteen and One for the rest of the row. Each 32-bit lane of Eight holds its result in
// the low 16 bits with zeros above, which the pack relies on.
struct A4444 {
  __attribute__((target("avx2"), always_inline)) static __m256i Eight(__m256i p) {
    return _mm256_or_si256(_mm256_or_si256(Field<16, 0xF000>(p), Field<12, 0x0F00>(p)),
                           _mm256_or_si256(Field<8, 0x00F0>(p), Field<4, 0x000F>(p)));
  }
  static uint16_t One(uint32_t p) { return To4444(p); }
};
struct A1555 {
  __attribute__((target("avx2"), always_inline)) static __m256i Eight(__m256i p) {
    return _mm256_or_si256(_mm256_or_si256(Field<16, 0x8000>(p), Field<9, 0x7C00>(p)),
                           _mm256_or_si256(Field<6, 0x03E0>(p), Field<3, 0x001F>(p)));
  }
  static uint16_t One(uint32_t p) { return To1555(p); }
};
struct A565 {
  __attribute__((target("avx2"), always_inline)) static __m256i Eight(__m256i p) {
    // Three fields suffice here, since this format has no alpha.
    return _mm256_or_si256(_mm256_or_si256(Field<8, 0xF800>(p), Field<5, 0x07E0>(p)), Field<3, 0x001F>(p));
  }
  static uint16_t One(uint32_t p) { return To565(p); }
};

// Sixteen pixels a step: the lanes' results fit 16 bits, so the unsigned pack keeps them; the
// pack works per 128-bit half, and the permute puts the halves back in order.
template <class R>
__attribute__((target("avx2"))) void ReduceAvx2(const BlitSize& size, const uint8_t* src, int32_t srcStride,
                                                uint8_t* dst, int32_t dstStride) {
  for (int32_t y = 0; y < size.height; ++y, src += srcStride, dst += dstStride) {
    int32_t x = 0;
    // The vector loop stops while a full step still fits, so nothing past the row is read or
    // written: a width of 35 takes two steps for 32 pixels and leaves 3 to the scalar loop.
    for (; x + 16 <= size.width; x += 16) {
      __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
      __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x + 32));
      // The pack leaves the 64-bit quarters as low a, low b, high a, high b. 0xD8 selects quarters
      // 0, 2, 1, 3, which is a followed by b in pixel order.
      __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(R::Eight(a), R::Eight(b)), 0xD8);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * x), packed);
    }
    for (; x < size.width; ++x)
      Store16(dst + 2 * x, R::One(Load32(src + 4 * x)));
  }
}

#endif

// ---- alpha test and blend of 32-bit ARGB onto 32-bit ARGB; the destination keeps its alpha -----
void AlphaTest(const BlitSize& size, const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride) {
  for (int32_t y = 0; y < size.height; ++y, src += srcStride, dst += dstStride)
    for (int32_t x = 0; x < size.width; ++x) {
      uint32_t s = Load32(src + 4 * x);
      // There is no threshold: alpha 1 replaces the colour just as fully as alpha 255, and alpha 0
      // leaves the destination pixel unwritten.
      if (s >> 24)
        Store32(dst + 4 * x, (Load32(dst + 4 * x) & 0xFF000000) | (s & 0x00FFFFFF));
    }
}

// d + floor((s - d) * a / 256) per colour channel; the shift of a negative product floors.
inline uint32_t BlendChannel(uint32_t s, uint32_t d, int32_t a) {
  // For s 200, d 100 and a 128 this is 100 + (12800 >> 8) = 150. Flooring shows on the way down: s
  // 100, d 101 and a 1 give -1 >> 8 = -1, so 100. With a from 0 to 255 the result stays between d
  // and s, so it fits 8 bits without clamping.
  return (uint32_t)((int32_t)d + (((int32_t)s - (int32_t)d) * a >> 8));
}

void AlphaBlend(const BlitSize& size, const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride) {
  for (int32_t y = 0; y < size.height; ++y, src += srcStride, dst += dstStride)
    for (int32_t x = 0; x < size.width; ++x) {
      uint32_t s = Load32(src + 4 * x);
      int32_t  a = (int32_t)(s >> 24);
      // The blend would return the destination unchanged for alpha 0, so the load and store can be
      // skipped.
      if (a == 0)
        continue;
      uint32_t d = Load32(dst + 4 * x);
      // Full alpha needs its own case because the blend divides by 256: s 255 over d 0 would give
      // 65025 >> 8 = 254 and fall short of the source.
      if (a == 255) {
        Store32(dst + 4 * x, (d & 0xFF000000) | (s & 0x00FFFFFF));
        continue;
      }
      uint32_t r = BlendChannel((s >> 16) & 0xFF, (d >> 16) & 0xFF, a);
      uint32_t g = BlendChannel((s >> 8) & 0xFF, (d >> 8) & 0xFF, a);
      uint32_t b = BlendChannel(s & 0xFF, d & 0xFF, a);
      // The channels can be joined without masks, because BlendChannel keeps each of them within 0
      // to 255.
      Store32(dst + 4 * x, (d & 0xFF000000) | r << 16 | g << 8 | b);
    }
}

// ---- DXT decoding ------------------------------------------------------------------------------
// oneThird[x] = floor(256 x / 3) + 1 and twoThirds[x] = floor(512 x / 3) + 1 over the 6-bit range
// (the 5-bit channels use the first 32 entries).
struct Thirds {
  std::array<uint32_t, 64> one;
  std::array<uint32_t, 64> two;
};

// Evaluated at compile time through the constexpr table below, so no start-up code runs and there
// is no order of initialisation to mind.
constexpr Thirds MakeThirds() {
  Thirds t{};
  for (uint32_t x = 0; x < 64; ++x) {
    // The added ones make up for the floors, so that mixing two equal values returns that value:
    // for 31 and 31 the sum is 5291 + 2646 = 7937, and 7937 >> 8 is 31. Without them 7935 would
    // give 30.
    t.one[x] = 256 * x / 3 + 1;
    t.two[x] = 512 * x / 3 + 1;
  }
  return t;
}

constexpr Thirds s_thirds = MakeThirds();

struct Rgb {
  uint32_t r, g, b;   // 5, 6 and 5 bits
};

// Red and blue come out as 0 to 31 and green as 0 to 63, which keeps them inside the 64 entries of
// the thirds tables.
inline Rgb Unpack565(uint16_t c) { return {(uint32_t)c >> 11, ((uint32_t)c >> 5) & 0x3F, (uint32_t)c & 0x1F}; }
// The first argument weighs two thirds and the second one third, so the order matters: 31 and 0
// give (5291 + 1) >> 8 = 20, while 0 and 31 give (1 + 2646) >> 8 = 10.
inline uint32_t OneThirdMix(uint32_t a, uint32_t b) { return (s_thirds.two[a] + s_thirds.one[b]) >> 8; }

// Destination packings of a decoded colour (opaque) and the transparent black of DXT1.
struct Pack8888 {
  // The size of Pixel also decides how DecodeDxt steps through the destination and how it joins
  // pixels into 8-byte stores.
  typedef uint32_t Pixel;
  // The channels are shifted to the top of their bytes and the low bits stay zero, so the
  // brightest colour is 0xFFF8FCF8 and not 0xFFFFFFFF.
  static Pixel Opaque(const Rgb& c) { return 0xFF000000u | c.r << 19 | c.g << 10 | c.b << 3; }
  // The 4-bit alpha replaces the opaque one and fills the top half of the byte: 15 becomes 0xF0.
  static Pixel Alpha4(Pixel p, uint32_t a) { return (p & 0x00FFFFFF) | a << 28; }
};
struct Pack4444 {
  typedef uint16_t Pixel;
  // The lowest bit of red and blue and the lowest two bits of green are lost. The shifts bind
  // tighter than the ors, so the last term needs no brackets.
  static Pixel Opaque(const Rgb& c) { return (Pixel)(0xF000 | (c.r >> 1) << 8 | (c.g >> 2) << 4 | c.b >> 1); }
  static Pixel Alpha4(Pixel p, uint32_t a) { return (Pixel)((p & 0x0FFF) | a << 12); }
};
// Has no Alpha4, so it can be used with DXT1 decoding alone; the constexpr branches in the decoder
// keep the call from being compiled there.
struct Pack1555 {
  typedef uint16_t Pixel;
  static Pixel Opaque(const Rgb& c) { return (Pixel)(0x8000 | c.r << 10 | (c.g >> 1) << 5 | c.b); }
};
// Block end colours pass through bit for bit. With no alpha in the format, the transparent fourth
// colour of DXT1 turns into plain black.
struct Pack565 {
  typedef uint16_t Pixel;
  static Pixel Opaque(const Rgb& c) { return (Pixel)(c.r << 11 | c.g << 5 | c.b); }
};

// The four colours of a colour block. DXT1 blocks with c0 <= c1 have three colours (the third the
// average) and transparent black as the fourth.
template <class PACK>
__attribute__((always_inline)) inline void BlockPalette(const uint8_t* block, bool dxt1, typename PACK::Pixel palette[4]) {
  // The raw words are kept beside the unpacked colours, because their order as 16-bit numbers is
  // what selects the form of a DXT1 block.
  uint16_t w0 = Load16(block), w1 = Load16(block + 2);
  Rgb c0 = Unpack565(w0), c1 = Unpack565(w1);
  palette[0] = PACK::Opaque(c0);
  palette[1] = PACK::Opaque(c1);
  // Both forms are computed and one is selected: random blocks would defeat a branch.
  typename PACK::Pixel third  = PACK::Opaque({OneThirdMix(c0.r, c1.r), OneThirdMix(c0.g, c1.g), OneThirdMix(c0.b, c1.b)});
  // The same mix with the ends swapped, one third c0 and two thirds c1.
  typename PACK::Pixel third2 = PACK::Opaque({OneThirdMix(c1.r, c0.r), OneThirdMix(c1.g, c0.g), OneThirdMix(c1.b, c0.b)});
  typename PACK::Pixel half   = PACK::Opaque({(c0.r + c1.r) >> 1, (c0.g + c1.g) >> 1, (c0.b + c1.b) >> 1});
  // DXT3 blocks have four colours whatever the order of the words. For DXT1 equal words fall into
  // the three-colour form.
  bool four  = !dxt1 || w0 > w1;
  palette[2] = four ? third : half;
  palette[3] = four ? third2 : 0;
}

// Pixel c of a block row: indices in the low 8 bits, DXT3 alpha in the low 16.
template <class PACK, bool DXT3>
__attribute__((always_inline)) inline uint64_t Pick(const typename PACK::Pixel palette[4], uint32_t indices,
                                                    uint64_t alpha, int32_t c) {
  // Pixel c has its two index bits at bit 2c: an index byte of 0xE4 gives pixels 0 to 3 the
  // colours 0, 1, 2 and 3.
  typename PACK::Pixel p = palette[(indices >> (2 * c)) & 3];
  if constexpr (DXT3)
    p = PACK::Alpha4(p, (uint32_t)(alpha >> (4 * c)) & 0xF);
  return p;
}

// Every block of the image, each written over the part of its 4 x 4 pixels inside the image.
template <class PACK, bool DXT3>
void DecodeDxt(const BlitSize& size, const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride) {
  typedef typename PACK::Pixel Pixel;
  constexpr uint32_t BLOCKBYTES = DXT3 ? 16 : 8;
  for (int32_t by = 0; by * 4 < size.height; ++by) {
    // The source advances by one stride per row of blocks, the destination by four strides, one
    // per pixel row. The cast comes before the product, so large offsets are formed at pointer
    // width.
    const uint8_t* block = src + (intptr_t)by * srcStride;
    // The last row of blocks may be cut: a height of 10 has three, with 4, 4 and 2 rows inside the
    // image. Columns are treated likewise.
    int32_t        rows  = size.height - by * 4 < 4 ? size.height - by * 4 : 4;
    uint8_t*       out   = dst + (intptr_t)by * 4 * dstStride;
    for (int32_t bx = 0; bx * 4 < size.width; ++bx, block += BLOCKBYTES) {
      Pixel palette[4];
      // A DXT3 block has 8 bytes of alpha first, then the end colours at 8 and the indices at 12.
      // In DXT1 these lie at 0 and 4.
      BlockPalette<PACK>(block + (DXT3 ? 8 : 0), !DXT3, palette);
      uint32_t indices = Load32(block + (DXT3 ? 12 : 4));
      uint64_t alpha   = DXT3 ? Load64(block) : 0;
      int32_t  cols    = size.width - bx * 4 < 4 ? size.width - bx * 4 : 4;
      uint8_t* at      = out + (size_t)bx * 4 * sizeof(Pixel);
      // Each pixel goes straight from a register to the destination: gathering a row in memory
      // first and copying it wide would stall the loads on the narrow stores.
      auto put = [&](uint8_t* row, int32_t c, uint32_t index, uint64_t a) {
        Pixel p = palette[(index >> (2 * c)) & 3];
        if constexpr (DXT3)
          p = PACK::Alpha4(p, (uint32_t)(a >> (4 * c)) & 0xF);
        memcpy(row + c * sizeof(Pixel), &p, sizeof p);
      };
      // Only a full block may take the wide stores, since they write four pixels in each of four
      // rows; at a cut edge they would run over the image's border.
      if (rows == 4 && cols == 4) {
        // Whole rows assembled in registers and stored 8 bytes at a time.
        for (int32_t r = 0; r < 4; ++r, at += dstStride, indices >>= 8, alpha >>= 16) {
          // Pick reads the low 8 index bits and low 16 alpha bits, so the loop shifts both down by
          // that much after every row.
          uint64_t p0 = Pick<PACK, DXT3>(palette, indices, alpha, 0);
          uint64_t p1 = Pick<PACK, DXT3>(palette, indices, alpha, 1);
          uint64_t p2 = Pick<PACK, DXT3>(palette, indices, alpha, 2);
          uint64_t p3 = Pick<PACK, DXT3>(palette, indices, alpha, 3);
          if constexpr (sizeof(Pixel) == 4) {
            // Pixel 0 goes into the low bits because the lowest byte is stored first on a
            // little-endian processor.
            Store64(at, p0 | p1 << 32);
            Store64(at + 8, p2 | p3 << 32);
          } else {
            Store64(at, p0 | p1 << 16 | p2 << 32 | p3 << 48);
          }
        }
        continue;
      }
      for (int32_t r = 0; r < rows; ++r, at += dstStride, indices >>= 8, alpha >>= 16)
        for (int32_t c = 0; c < cols; ++c)
          put(at, c, indices, alpha);
    }
  }
}

#if defined(BLIT_AVX2)
// DXT1 and DXT3 to 32-bit ARGB for images of whole blocks: each block's four colours sit in a
// register, and the indices of two rows pick eight pixels at once.
template <bool DXT3>
__attribute__((target("avx2"))) void DecodeDxtTo8888Avx2(const BlitSize& size, const uint8_t* src, int32_t srcStride,
                                                         uint8_t* dst, int32_t dstStride) {
  // The or of both sizes has a low bit set if either is no multiple of four: 8 | 6 is 14, and 14 &
  // 3 is 2. Such images go to the plain decoder, as the loop below writes whole blocks.
  if ((size.width | size.height) & 3)
    return DecodeDxt<Pack8888, DXT3>(size, src, srcStride, dst, dstStride);
  constexpr uint32_t BLOCKBYTES = DXT3 ? 16 : 8;
  // Lane k holds pixel k of a pair of rows, whose index starts at bit 2k; its DXT3 alpha starts at
  // bit 4k, hence the second set of shifts.
  const __m256i      shifts2 = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
  const __m256i      shifts4 = _mm256_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28);
  const __m256i      three   = _mm256_set1_epi32(3);
  for (int32_t by = 0; by * 4 < size.height; ++by) {
    const uint8_t* block = src + (intptr_t)by * srcStride;
    uint8_t*       out   = dst + (intptr_t)by * 4 * dstStride;
    for (int32_t bx = 0; bx * 4 < size.width; ++bx, block += BLOCKBYTES) {
      uint32_t pal[4];
      BlockPalette<Pack8888>(block + (DXT3 ? 8 : 0), !DXT3, pal);
      __m256i  colours = _mm256_setr_epi32((int)pal[0], (int)pal[1], (int)pal[2], (int)pal[3], (int)pal[0],
                                           (int)pal[1], (int)pal[2], (int)pal[3]);
      uint32_t indices = Load32(block + (DXT3 ? 12 : 4));
      uint8_t* at      = out + (size_t)bx * 16;
      // The first pass decodes rows 0 and 1 from the low 16 index bits, the second rows 2 and 3
      // after the shift.
      for (int32_t half = 0; half < 2; ++half, indices >>= 16) {
        __m256i idx    = _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32((int)indices), shifts2), three);
        __m256i pixels = _mm256_permutevar8x32_epi32(colours, idx);
        if constexpr (DXT3) {
          // Two rows of DXT3 alpha are eight 4-bit values, exactly one 32-bit word: bytes 0 to 3
          // for the first pass and 4 to 7 for the second.
          uint32_t a     = (uint32_t)Load32(block + 4 * half);
          __m256i  alpha = _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32((int)a), shifts4), _mm256_set1_epi32(0xF));
          pixels = _mm256_or_si256(_mm256_and_si256(pixels, _mm256_set1_epi32(0x00FFFFFF)), _mm256_slli_epi32(alpha, 28));
        }
        // The low half of the register is the upper row of the pair and the high half the row
        // below it.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + (intptr_t)(2 * half) * dstStride), _mm256_castsi256_si128(pixels));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + (intptr_t)(2 * half + 1) * dstStride),
                         _mm256_extracti128_si256(pixels, 1));
      }
    }
  }
}
#endif

// ---- the table ---------------------------------------------------------------------------------
struct ConverterTable {
  // A null entry means the combination has no converter, and both Blit and BlitIsSupported test
  // for it. The initialiser sets all entries to null before the constructor fills some.
  BLITPROC procs[BlitFormats_Last][BlitFormats_Last][BlitAlphas_Last] = {};

  ConverterTable() {
    procs[BlitFormat_Argb8888][BlitFormat_Argb8888][BlitAlpha_Opaque] = Copy<4>;
    procs[BlitFormat_Argb8888][BlitFormat_Argb8888][BlitAlpha_Test]   = AlphaTest;
    procs[BlitFormat_Argb8888][BlitFormat_Argb8888][BlitAlpha_Blend]  = AlphaBlend;
    procs[BlitFormat_Argb8888][BlitFormat_Argb4444][BlitAlpha_Opaque] = Reduce<R4444>;
    procs[BlitFormat_Argb8888][BlitFormat_Argb1555][BlitAlpha_Opaque] = Reduce<R1555>;
    procs[BlitFormat_Argb8888][BlitFormat_Rgb565][BlitAlpha_Opaque]   = Reduce<R565>;
    procs[BlitFormat_Argb4444][BlitFormat_Argb4444][BlitAlpha_Opaque] = Copy<2>;
    procs[BlitFormat_Argb1555][BlitFormat_Argb1555][BlitAlpha_Opaque] = Copy<2>;
    procs[BlitFormat_Rgb565][BlitFormat_Rgb565][BlitAlpha_Opaque]     = Copy<2>;
    procs[BlitFormat_Dxt1][BlitFormat_Dxt1][BlitAlpha_Opaque]         = CopyBlocks<8>;
    procs[BlitFormat_Dxt3][BlitFormat_Dxt3][BlitAlpha_Opaque]         = CopyBlocks<16>;
    // DXT5 can be copied but has no decoder, so a conversion from it to another format is
    // unsupported.
    procs[BlitFormat_Dxt5][BlitFormat_Dxt5][BlitAlpha_Opaque]         = CopyBlocks<16>;
    procs[BlitFormat_Dxt1][BlitFormat_Argb8888][BlitAlpha_Opaque]     = DecodeDxt<Pack8888, false>;
    procs[BlitFormat_Dxt1][BlitFormat_Argb1555][BlitAlpha_Opaque]     = DecodeDxt<Pack1555, false>;
    procs[BlitFormat_Dxt1][BlitFormat_Rgb565][BlitAlpha_Opaque]       = DecodeDxt<Pack565, false>;
    procs[BlitFormat_Dxt3][BlitFormat_Argb8888][BlitAlpha_Opaque]     = DecodeDxt<Pack8888, true>;
    procs[BlitFormat_Dxt3][BlitFormat_Argb4444][BlitAlpha_Opaque]     = DecodeDxt<Pack4444, true>;
#if defined(BLIT_AVX2)
    // The same conversions, wider, where the processor has AVX2.
    if (OsCpuHasAvx2()) {
      // These replace plain entries set above, so they must come after them. They have to produce
      // the same pixels, or images would differ from one processor to another.
      procs[BlitFormat_Argb8888][BlitFormat_Argb4444][BlitAlpha_Opaque] = ReduceAvx2<A4444>;
      procs[BlitFormat_Argb8888][BlitFormat_Argb1555][BlitAlpha_Opaque] = ReduceAvx2<A1555>;
      procs[BlitFormat_Argb8888][BlitFormat_Rgb565][BlitAlpha_Opaque]   = ReduceAvx2<A565>;
      procs[BlitFormat_Dxt1][BlitFormat_Argb8888][BlitAlpha_Opaque]     = DecodeDxtTo8888Avx2<false>;
      procs[BlitFormat_Dxt3][BlitFormat_Argb8888][BlitAlpha_Opaque]     = DecodeDxtTo8888Avx2<true>;
    }
#endif
  }
};

// The static is built in the first call, including the processor check, and later calls return the
// same table.
const ConverterTable& Table() {
  static const ConverterTable s_table;
  return s_table;
}

}  // namespace

void Blit(const BlitSize& size, uint32_t alpha, const void* src, int32_t srcStride, uint32_t srcFmt, void* dst,
          int32_t dstStride, uint32_t dstFmt) {
  // The ranges are checked before the lookup because the three values index the table directly.
  if (!YASSERTTEXT(alpha < BlitAlphas_Last, "alpha < BlitAlphas_Last") ||
      !YASSERTTEXT(srcFmt < BlitFormats_Last, "srcFmt < BlitFormats_Last") ||
      !YASSERTTEXT(dstFmt < BlitFormats_Last, "dstFmt < BlitFormats_Last") || !YASSERTTEXT(src, "src") ||
      !YASSERTTEXT(dst, "dst"))
    return;
  BLITPROC proc = Table().procs[srcFmt][dstFmt][alpha];
  // Comes before the test for an empty size, so an unsupported combination is reported even if
  // there is nothing to copy.
  if (!YASSERTTEXT(proc, "blit"))
    return;
  // A negative size must not reach the converters: in Copy it would become a huge size_t for
  // memcpy.
  if (size.width <= 0 || size.height <= 0)
    return;
  proc(size, static_cast<const uint8_t*>(src), srcStride, static_cast<uint8_t*>(dst), dstStride);
}

// Answers without asserting, so a caller can probe a combination before calling Blit.
bool BlitIsSupported(uint32_t srcFmt, uint32_t dstFmt, uint32_t alpha) {
  if (srcFmt >= BlitFormats_Last || dstFmt >= BlitFormats_Last || alpha >= BlitAlphas_Last)
    return false;
  return Table().procs[srcFmt][dstFmt][alpha] != nullptr;
}

// A DXT row holds whole blocks: widths below 4 (and any remainder) take a block of their own.
uint32_t BlitRowSize(uint32_t format, uint32_t width) {
  if (!YASSERTTEXT(format >= BlitFormat_Argb8888 && format < BlitFormats_Last,
                   "format >= BlitFormat_Argb8888 && format < BlitFormats_Last"))
    return 0;
  uint32_t rowSize = 0;
  switch (format) {
    case BlitFormat_Argb8888: rowSize = width * 4; break;
    case BlitFormat_Argb4444:
    case BlitFormat_Argb1555:
    case BlitFormat_Rgb565:   rowSize = width * 2; break;
    // The remaining formats are the DXT ones. A width of 5 gives (5 + 3) / 4 = 2 blocks, 16 bytes
    // for DXT1 and 32 for the others; width 0 counts as 4 and gives one block.
    default:                  rowSize = ((width < 4 ? 4 : width) + 3) / 4 * BlockBytes(format); break;
  }
  // Width 0 in an uncompressed format ends up here with 0, which is reported and still returned.
  YASSERTTEXT(rowSize, "rowSize");
  return rowSize;
}
