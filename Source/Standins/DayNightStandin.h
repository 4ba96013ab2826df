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
};

DayNightInfo*     DayNightGetInfo       ();
void              DayNightUpdate        ();
void              DayNightForceUpdate   ();
void              DayNightRenderSky     ();
// Back to the white record.
void              DayNightStandinReset  ();
