#pragma once
// Writers for the small texture files (.tga and .pxp) that the image and texture tests, the
// benchmarks and the fuzz seeds read. Test and tool code only.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tex_test {

using Bytes = std::vector<uint8_t>;

inline void Le(Bytes& b, uint32_t v, int n) { for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i))); }

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// ---- TGA -------------------------------------------------------------------------------------
struct TgaLayout {
  uint8_t  imageType    = 2;
  uint16_t width        = 0;
  uint16_t height       = 0;
  uint8_t  pixelDepth   = 32;
  uint8_t  descriptor   = 8;      // alpha bits 0-3, right-to-left 4, top-down 5
  Bytes    id;
  uint8_t  colorMapType = 0;
  uint16_t mapFirst     = 0;
  uint16_t mapLength    = 0;
  uint8_t  mapBits      = 0;
  Bytes    colorMap;
  Bytes    data;                  // pixel bytes as stored: raw pixels or RLE packets
  bool     footer       = false;
};

inline Bytes Tga(const TgaLayout& s) {
  Bytes b;
  b.push_back(uint8_t(s.id.size()));
  b.push_back(s.colorMapType);
  b.push_back(s.imageType);
  Le(b, s.mapFirst, 2);
  Le(b, s.mapLength, 2);
  b.push_back(s.mapBits);
  Le(b, 0, 2);
  Le(b, 0, 2);
  Le(b, s.width, 2);
  Le(b, s.height, 2);
  b.push_back(s.pixelDepth);
  b.push_back(s.descriptor);
  b.insert(b.end(), s.id.begin(), s.id.end());
  b.insert(b.end(), s.colorMap.begin(), s.colorMap.end());
  b.insert(b.end(), s.data.begin(), s.data.end());
  if (s.footer) {
    Le(b, 0, 4);
    Le(b, 0, 4);
    const char sig[18] = "TRUEVISION-XFILE.";
    b.insert(b.end(), sig, sig + 18);
  }
  return b;
}

// A raw true-colour image whose pixel i has the bytes of pixel(i) (B, G, R, A).
template <class F>
inline TgaLayout TgaTrueColor(uint16_t width, uint16_t height, uint8_t depth, F pixel) {
  TgaLayout s;
  s.width      = width;
  s.height     = height;
  s.pixelDepth = depth;
  s.descriptor = depth == 32 ? 8 : 0;
  for (uint32_t i = 0; i < uint32_t(width) * height; ++i) {
    uint32_t p = pixel(i);
    for (int k = 0; k < depth / 8; ++k)
      s.data.push_back(uint8_t(p >> (8 * k)));
  }
  return s;
}

// One RLE packet: a run of `count` copies of `pixel`, or `count` raw pixels.
inline void RlePacket(Bytes& b, bool run, uint32_t count, const Bytes& pixels) {
  b.push_back(uint8_t((count - 1) | (run ? 0x80 : 0)));
  b.insert(b.end(), pixels.begin(), pixels.end());
}

// ---- DXT blocks ------------------------------------------------------------------------------
// Colours as RGB 565 words; indices 2 bits a pixel, row by row, the low bits first.
inline Bytes Dxt1Block(uint16_t c0, uint16_t c1, uint32_t indices) {
  Bytes b;
  Le(b, c0, 2);
  Le(b, c1, 2);
  Le(b, indices, 4);
  return b;
}

// Explicit alpha: 4 bits a pixel, the low nibble first.
inline Bytes Dxt3Block(uint64_t alpha, uint16_t c0, uint16_t c1, uint32_t indices) {
  Bytes b;
  Le(b, uint32_t(alpha), 4);
  Le(b, uint32_t(alpha >> 32), 4);
  Bytes c = Dxt1Block(c0, c1, indices);
  b.insert(b.end(), c.begin(), c.end());
  return b;
}

// ---- PXP -------------------------------------------------------------------------------------
struct PxpLayout {
  char     magic[4]    = {'P', 'X', 'P', '2'};
  uint32_t version     = 1;
  uint8_t  compression = 2;       // 1 palettised, 2 direct
  uint8_t  alphaBits   = 0;
  uint8_t  pixelFormat = 2;
  uint8_t  hasMips     = 0;
  uint32_t width       = 0;
  uint32_t height      = 0;
  uint8_t  palette[256][4] = {};
  std::vector<Bytes> levels;      // stored one after the other behind the header
};

constexpr uint32_t PXP_HEADER_BYTES = 1172;

inline uint32_t PxpLevelOffset(const PxpLayout& s, size_t level) {
  uint32_t offset = PXP_HEADER_BYTES;
  for (size_t i = 0; i < level; ++i)
    offset += uint32_t(s.levels[i].size());
  return offset;
}

inline Bytes Pxp(const PxpLayout& s) {
  Bytes b(s.magic, s.magic + 4);
  Le(b, s.version, 4);
  b.push_back(s.compression);
  b.push_back(s.alphaBits);
  b.push_back(s.pixelFormat);
  b.push_back(s.hasMips);
  Le(b, s.width, 4);
  Le(b, s.height, 4);
  for (size_t i = 0; i < 16; ++i)
    Le(b, i < s.levels.size() ? PxpLevelOffset(s, i) : 0, 4);
  for (size_t i = 0; i < 16; ++i)
    Le(b, i < s.levels.size() ? uint32_t(s.levels[i].size()) : 0, 4);
  b.insert(b.end(), &s.palette[0][0], &s.palette[0][0] + 1024);
  for (const Bytes& level : s.levels)
    b.insert(b.end(), level.begin(), level.end());
  return b;
}

inline uint32_t Side(uint32_t side, uint32_t level) { return side >> level ? side >> level : 1; }

inline uint32_t LevelCount(uint32_t w, uint32_t h) {
  uint32_t n = 1;
  while (w > 1 || h > 1)
    w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1, ++n;
  return n;
}

// A direct 32-bit file; pixel (level, x, y) gives each pixel as 0xAARRGGBB.
template <class F>
inline PxpLayout PxpArgb8888(uint32_t width, uint32_t height, bool mips, F pixel) {
  PxpLayout s;
  s.width = width, s.height = height, s.hasMips = mips, s.pixelFormat = 2, s.compression = 2;
  uint32_t levels = mips ? LevelCount(width, height) : 1;
  for (uint32_t l = 0; l < levels; ++l) {
    Bytes b;
    for (uint32_t y = 0; y < Side(height, l); ++y)
      for (uint32_t x = 0; x < Side(width, l); ++x)
        Le(b, pixel(l, x, y), 4);
    s.levels.push_back(b);
  }
  return s;
}

// A direct DXT1 file whose every block is `block`.
inline PxpLayout PxpDxt1(uint32_t width, uint32_t height, bool mips, uint8_t alphaBits, const Bytes& block) {
  PxpLayout s;
  s.width = width, s.height = height, s.hasMips = mips, s.pixelFormat = 0, s.compression = 2;
  s.alphaBits = alphaBits;
  uint32_t levels = mips ? LevelCount(width, height) : 1;
  for (uint32_t l = 0; l < levels; ++l) {
    uint32_t blocks = ((Side(width, l) + 3) / 4) * ((Side(height, l) + 3) / 4);
    Bytes    b;
    for (uint32_t i = 0; i < blocks; ++i)
      b.insert(b.end(), block.begin(), block.end());
    s.levels.push_back(b);
  }
  return s;
}

// A palettised file: index(level, i) and alpha(level, i) per pixel, the alpha plane packed at
// the file's depth.
template <class I, class A>
inline PxpLayout PxpPalette(uint32_t width, uint32_t height, bool mips, uint8_t alphaBits, I index, A alpha) {
  PxpLayout s;
  s.width = width, s.height = height, s.hasMips = mips, s.pixelFormat = 8, s.compression = 1;
  s.alphaBits = alphaBits;
  uint32_t levels = mips ? LevelCount(width, height) : 1;
  for (uint32_t l = 0; l < levels; ++l) {
    uint32_t n = Side(width, l) * Side(height, l);
    Bytes    b;
    for (uint32_t i = 0; i < n; ++i)
      b.push_back(index(l, i));
    size_t plane = b.size();
    if (alphaBits == 8)
      for (uint32_t i = 0; i < n; ++i)
        b.push_back(alpha(l, i));
    if (alphaBits == 4) {
      b.resize(plane + (n + 1) / 2, 0);
      for (uint32_t i = 0; i < n; ++i)
        b[plane + i / 2] |= uint8_t((alpha(l, i) & 0xF) << ((i & 1) * 4));
    }
    if (alphaBits == 1) {
      b.resize(plane + (n + 7) / 8, 0);
      for (uint32_t i = 0; i < n; ++i)
        b[plane + i / 8] |= uint8_t((alpha(l, i) & 1) << (i & 7));
    }
    s.levels.push_back(b);
  }
  return s;
}

}  // namespace tex_test
