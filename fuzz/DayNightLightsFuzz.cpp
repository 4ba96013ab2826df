// Light files: any bytes are refused or give lights whose key counts and times stay within their
// curves, and every curve of every block evaluates at any half-minute.
#include "FuzzLibrary.h"

#include "WorldClient/DayNight.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    FuzzStartLibrary();
    return true;
  }();
  (void)s_started;
  if (size > 0x1000000)
    return 0;
  TYGrowableArray<LightData> lights;
  if (!DayNightParseLights(data, (uint32_t)size, LIGHT_MAP_CENTRE, lights))
    return lights.Count() == 0 ? 0 : (abort(), 0);
  for (uint32_t i = 0; i < lights.Count(); ++i)
    for (const LightBlock& b : lights[i].blocks) {
      for (uint32_t c = 0; c < LIGHT_CURVES; ++c) {
        if (b.counts[c] > LIGHT_MAX_KEYS)
          abort();
        for (uint32_t k = 0; k < b.counts[c]; ++k)
          if (b.curves[c][k].time < 0 || b.curves[c][k].time >= (int32_t)LIGHT_HALF_MINUTES)
            abort();
      }
      DayNightLightValues v;
      for (int32_t t : {0, 1439, 2879})
        DayNightEvalBlock(b, &b, 50, t, &v);
    }
  return 0;
}
