// Day and night: not built yet. The declarations are the owner's; DayNightStandin.cpp records
// each call and keeps a white record whose fog ends at 1e10.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"

#include <cstdint>

struct DayNightInfo {
  NQuillan::C3Vector  position;       // the camera
  NQuillan::C3Vector  lightVector;
  NQuillan::CImVector outdoorColor;   // the colour entities take outdoors
  NQuillan::CImVector ambientColor;
  NQuillan::CImVector thirdColor;
  NQuillan::CImVector shadowColor;
  float               fogStart;
  float               fogEnd;
  NQuillan::CImVector fogColor;
  float               glow;           // sky glow amount 0 .. 1 (the stand-in's name for it)
  // Read by the map-object renderer: the light of window materials, the colour of liquid in
  // vertex-lit groups, and the camera's map-object fog after blending.
  NQuillan::CImVector windowDiffuse;
  NQuillan::CImVector windowAmbient;
  NQuillan::CImVector liquidLightColor;
  uint32_t            inMapObjFog;
  NQuillan::CImVector finalFogColor;
  float               finalFogStart;
  float               finalFogEnd;
};

DayNightInfo*     DayNightGetInfo       ();
void              DayNightUpdate        ();
void              DayNightForceUpdate   ();
void              DayNightRenderSky     ();
// Back to the white record.
void              DayNightStandinReset  ();
