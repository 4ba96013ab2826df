// Owner: Source/WorldClient/DayNight.cpp
#include "Standins/DayNightStandin.h"
#include "Standins/Standins.h"

namespace {
// Keeps one day and night record that callers share through a pointer, filled with white defaults
// on first use or by a reset. Updates and sky drawing are recorded and leave it unchanged.
DayNightInfo s_info;
bool         s_ready;
}

void DayNightStandinReset() {
  const NQuillan::CImVector white(0xFFFFFFFFu);
  // Values follow the field order of DayNightInfo, so a field added or moved there must be matched
  // here.
  s_info = DayNightInfo{NQuillan::C3Vector(0.0f), NQuillan::C3Vector(0.0f, 0.0f, -1.0f), white, white, white, white,
                        0.0f, 1e10f, white, 1.0f, white, white, white, 0, white, 0.0f, 1e10f};
  s_ready = true;
}

DayNightInfo* DayNightGetInfo() {
  if (!s_ready)
    DayNightStandinReset();
  return &s_info;
}
void DayNightUpdate()      { StandinsRecord("DayNightUpdate"); }
void DayNightForceUpdate() { StandinsRecord("DayNightForceUpdate"); }
void DayNightRenderSky()   { StandinsRecord("DayNightRenderSky"); }
