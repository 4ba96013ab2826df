// LitWrite: writes "lights.lit" files for tests and fuzz seeds. A LitFile holds the lights with
// their header words (3-5 the position in inches, in the file's axis order; 6 and 7 the radii)
// and four blocks of 18 curves; Write lays them out as the client reads them. Counts may be set
// past what a curve's 32 slots hold, and the declared light count may differ from the lights.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct LitKey {
  int32_t                           time;     // half-minutes
  uint32_t                          value;    // colour word
};

struct LitBlock {
  std::vector<LitKey>               curves[18];
  std::vector<float>                fogEnd, fogScalar;       // per key of curve 7, in inches
  int32_t                           glow = 0;               // value P
  int32_t                           valueQ = 0;
  std::vector<std::array<float, 4>> sky;                     // per key of curve 9, written by component
  int32_t                           countOverride[18];       // -1: the curve's size
  LitBlock() { for (int32_t& c : countOverride) c = -1; }
};

struct LitLight {
  float                             header[16] = {};
  LitBlock                          blocks[4];
};

struct LitFile {
  uint32_t                          version = 0x80000004;
  int64_t                           countOverride = -1;      // the light count written, -1: the lights'
  std::vector<LitLight>             lights;
};

std::vector<uint8_t> LitWrite  (const LitFile& file);
// A global light and one placed light at world (1000, 2000, 30) with radii 10 and 20 (written in
// inches with the file's axes), on the map-centre convention. Curves 0-17 of every block hold two
// or three keys; block 1 (foul weather) differs from block 0; fog ends 36 x 500 and 36 x 300.
LitFile              LitFixture();
// The sample map's light: one global light with a day and a night. Every curve of every block
// runs through midnight, dawn (6:00), noon and dusk (18:00); by day the light is warm and bright
// under a blue sky, by night dim and blue under a dark one; the sea and the lake are blue-green,
// deeper where deep. Fog ends 800 units out by day and 400 by night, starting at 40 % of its end;
// foul weather greys the colours and halves the fog; under water the light is blue-green and the
// fog ends at 60 units.
LitFile              LitSample();
bool                 LitWriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
