// Light files: any bytes are refused with no lights left, or read into lights whose key counts
// and times stay within their tracks, whose fog and sky arrays match tracks 7 and 9, and whose
// every track evaluates, blended, at any half-minute.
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
  if (size > 0x1000000 || !FuzzWriteInput("lights.lit", data, size))
    return 0;
  YFileRescanBaseDir();
  TYGrowableArray<LightData> lights;
  if (!DayNightReadLightFile("lights.lit", lights))
    return lights.Count() == 0 ? 0 : (abort(), 0);
  for (uint32_t i = 0; i < lights.Count(); ++i)
    for (const LightBlock& b : lights[i].blocks) {
      for (uint32_t c = 0; c < LIGHT_CURVES; ++c) {
        if (b.tracks[c].Count() > LIGHT_MAX_KEYS)
          abort();
        for (uint32_t k = 0; k < b.tracks[c].Count(); ++k)
          if (b.tracks[c][k].time < 0 || b.tracks[c][k].time >= (int32_t)LIGHT_HALF_MINUTES)
            abort();
      }
      if (b.fog.Count() != b.tracks[7].Count() || b.sky.Count() != b.tracks[9].Count())
        abort();
      for (int32_t t : {0, 1439, 2879}) {
        DayNightLightValues v{};
        DayNightEvaluateLight(t, &v, b, &b, 50);
        for (uint32_t track = 18; track < 24; ++track) {
          float f = 0.0f;
          DayNightGetTrackValue(t, track, b, nullptr, &f);
        }
      }
    }
  return 0;
}
