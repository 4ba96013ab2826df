#include "LitWrite.h"

#include <cstdio>
#include <cstring>

namespace {
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = (uint8_t)(v >> (8 * i));
}
void PutF(std::vector<uint8_t>& out, size_t at, float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  Put32(out, at, u);
}
constexpr size_t kBlock = 5456;

void WriteBlock(std::vector<uint8_t>& out, size_t at, const LitBlock& b) {
  for (uint32_t c = 0; c < 18; ++c) {
    int32_t n = b.countOverride[c] >= 0 ? b.countOverride[c] : (int32_t)b.curves[c].size();
    Put32(out, at + c * 4, (uint32_t)n);
    for (size_t k = 0; k < b.curves[c].size() && k < 32; ++k) {
      Put32(out, at + 72 + c * 256 + k * 8, (uint32_t)b.curves[c][k].time);
      Put32(out, at + 72 + c * 256 + k * 8 + 4, b.curves[c][k].value);
    }
  }
  for (size_t k = 0; k < 32; ++k) {
    PutF(out, at + 4680 + k * 4, k < b.fogEnd.size() ? b.fogEnd[k] : 0.0f);
    PutF(out, at + 4808 + k * 4, k < b.fogScalar.size() ? b.fogScalar[k] : 0.0f);
    for (size_t v = 0; v < 4; ++v)
      PutF(out, at + 4940 + v * 128 + k * 4, k < b.sky.size() ? b.sky[k][v] : 0.0f);
  }
  Put32(out, at + 4936, (uint32_t)b.glow);
  Put32(out, at + 5452, (uint32_t)b.valueQ);
}
}  // namespace

std::vector<uint8_t> LitWrite(const LitFile& f) {
  size_t n = f.lights.size();
  std::vector<uint8_t> out(8 + n * (64 + 4 * kBlock), 0);
  Put32(out, 0, f.version);
  Put32(out, 4, (uint32_t)(f.countOverride >= 0 ? f.countOverride : (int64_t)n));
  for (size_t i = 0; i < n; ++i)
    for (size_t w = 0; w < 16; ++w)
      PutF(out, 8 + i * 64 + w * 4, f.lights[i].header[w]);
  for (size_t i = 0; i < n; ++i)
    for (size_t b = 0; b < 4; ++b)
      WriteBlock(out, 8 + n * 64 + (i * 4 + b) * kBlock, f.lights[i].blocks[b]);
  return out;
}

LitFile LitFixture() {
  LitFile f;
  f.lights.resize(2);
  for (size_t l = 0; l < 2; ++l)
    for (size_t b = 0; b < 4; ++b) {
      LitBlock& blk = f.lights[l].blocks[b];
      // Distinct colours per light, block and curve; foul weather (odd blocks) darker.
      for (uint32_t c = 0; c < 18; ++c) {
        uint32_t base = 0xFF000000u | (uint32_t)(0x40 + 0x20 * l) << 16 | (uint32_t)(0x10 + 0x08 * c) << 8 |
                        (uint32_t)(b & 1 ? 0x00 : 0xC8);
        blk.curves[c] = {{0, base}, {1440, base ^ 0x00202020u}};
        if (c % 3 == 0)
          blk.curves[c].push_back({2160, base ^ 0x00101010u});
      }
      blk.fogEnd    = {36.0f * 500.0f, 36.0f * 300.0f};
      blk.fogScalar = {0.25f, 0.75f};
      blk.glow      = (b & 1) ? 0 : 1;
      blk.sky       = {{0, 0.2f, 0, 0}, {0, 0.8f, 0, 0}, {0, 0.5f, 0, 0}};
    }
  // World (C - c/36, C - a/36, b/36) = (1000, 2000, 30) on the map-centre convention.
  const float C = 17066.666f;
  float* h = f.lights[1].header;
  h[3] = (C - 2000.0f) * 36.0f;
  h[4] = 30.0f * 36.0f;
  h[5] = (C - 1000.0f) * 36.0f;
  h[6] = 10.0f * 36.0f;
  h[7] = 20.0f * 36.0f;
  return f;
}

namespace {
// Colours of one curve at midnight, dawn, noon and dusk.
struct LitDay {
  uint32_t night, dawn, noon, dusk;
};
// Curves 0 - 17: diffuse, ambient, six sky colours from the zenith to the horizon (the last also
// the fog's), the shadow scalar (its red), the sun, three cloud colours, one colour the world does
// not read, and the shallow and deep colours of the ocean, then of the lake.
const LitDay kSampleDay[18] = {
    {0xFF304060u, 0xFFC08060u, 0xFFFFF4E0u, 0xFFD09070u},   // diffuse
    {0xFF182030u, 0xFF504848u, 0xFF606870u, 0xFF504850u},   // ambient
    {0xFF02040Cu, 0xFF283C70u, 0xFF2060C0u, 0xFF2C3C78u},   // zenith
    {0xFF040810u, 0xFF384C80u, 0xFF3070C8u, 0xFF3C4C88u},
    {0xFF060C18u, 0xFF586090u, 0xFF4888D0u, 0xFF605890u},
    {0xFF0A1220u, 0xFF9078A0u, 0xFF68A0D8u, 0xFF987098u},
    {0xFF0C1828u, 0xFFD09080u, 0xFF90B8E0u, 0xFFD08870u},
    {0xFF101C30u, 0xFFE0A888u, 0xFFB0C8E0u, 0xFFE09878u},   // horizon and fog
    {0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u},   // shadow scalar
    {0xFF8090C0u, 0xFFFFB070u, 0xFFFFF8E0u, 0xFFFF9860u},   // sun and moon
    {0xFF303848u, 0xFFE0B8A0u, 0xFFFFFFFFu, 0xFFE0A890u},   // clouds: lit
    {0xFF101820u, 0xFF706070u, 0xFFB0B8C8u, 0xFF706068u},   //         base
    {0xFF000000u, 0xFF201008u, 0xFF101010u, 0xFF201008u},   //         added
    {0xFF404040u, 0xFF808080u, 0xFFFFFFFFu, 0xFF808080u},
    {0xFF0C1C28u, 0xFF285060u, 0xFF3A7890u, 0xFF2C5060u},   // ocean: shallow
    {0xFF040C14u, 0xFF0C2030u, 0xFF10304Cu, 0xFF0C2030u},   //        deep
    {0xFF102430u, 0xFF34606Cu, 0xFF4A8CA0u, 0xFF385C68u},   // lake:  shallow
    {0xFF061018u, 0xFF102838u, 0xFF183C58u, 0xFF102838u},   //        deep
};
constexpr int32_t kSampleTimes[4] = {0, 720, 1440, 2160};   // half-minutes

// Each channel moved toward grey by half.
uint32_t Greyed(uint32_t c) {
  uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF, grey = (r + g + b) / 3;
  return (c & 0xFF000000u) | ((r + grey) / 2) << 16 | ((g + grey) / 2) << 8 | (b + grey) / 2;
}
// A blue-green tint: red dropped to a quarter, green to three quarters.
uint32_t UnderWater(uint32_t c) {
  uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  return (c & 0xFF000000u) | (r / 4) << 16 | (g * 3 / 4) << 8 | b;
}
}  // namespace

LitFile LitSample() {
  LitFile f;
  f.lights.resize(1);
  for (uint32_t b = 0; b < 4; ++b) {
    LitBlock& blk  = f.lights[0].blocks[b];
    bool      foul = b & 1, water = b >= 2;
    for (uint32_t c = 0; c < 18; ++c) {
      const LitDay&  day        = kSampleDay[c];
      const uint32_t colours[4] = {day.night, day.dawn, day.noon, day.dusk};
      for (uint32_t k = 0; k < 4; ++k) {
        uint32_t colour = colours[k];
        if (c != 8 && foul)
          colour = Greyed(colour);
        if (c != 8 && water)
          colour = UnderWater(colour);
        blk.curves[c].push_back({kSampleTimes[k], colour});
      }
    }
    // Fog in inches, one entry per key of curve 7; cloud density per key of curve 9.
    for (float end : {400.0f, 600.0f, 800.0f, 600.0f}) {
      float units = water ? 60.0f : foul ? end / 2 : end;
      blk.fogEnd.push_back(units * 36.0f);
      blk.fogScalar.push_back(water ? 0.1f : 0.4f);
    }
    for (float density : {0.5f, 0.4f, 0.3f, 0.4f})
      blk.sky.push_back({0.0f, foul ? 0.9f : density, 0.0f, 0.0f});
    blk.glow = 1;
  }
  return f;
}

bool LitWriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* fp = fopen(path.c_str(), "wb");
  if (!fp)
    return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  return fclose(fp) == 0 && ok;
}
