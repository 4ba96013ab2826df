// MDLLight: lights ("LITE", "Light" blocks), nodes that light the scene around a model: a type,
// an attenuation range, a colour and intensity, an ambient colour and intensity, each a constant
// or an animated track, and a visibility track. Binary records carry the ambient constants from
// format version 700 on; the writers write that form only.
#pragma once

#include "MDLFile/MDLGenObject.h"

#include "Quillan/C3Color.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- constants -------------------------------------------------------------------------------
enum : int32_t {
  MDLLIGHT_OMNIDIRECTIONAL = 0,
  MDLLIGHT_DIRECTIONAL     = 1,
  MDLLIGHT_AMBIENT         = 2,
};

constexpr uint32_t MDLLIGHT_AMBIENT_VERSION = 700;   // binary ambient constants, text AmbColor
constexpr uint32_t MDLLIGHT_FIXED_SIZE      = 28;    // type, attenuation, colour, intensity
constexpr uint32_t MDLLIGHT_AMBIENT_SIZE    = 16;    // ambient colour and intensity

// ---- record ----------------------------------------------------------------------------------
// A value is animated when its track has keys; the constant is used otherwise.
struct MDLLIGHTSECTION : MDLGENOBJECT {
  int32_t               type                  = MDLLIGHT_OMNIDIRECTIONAL;
  MDLFLOATTRACK         attenuationStartTrack;                        // "KLAS"
  float                 attenuationStart      = 0.0f;
  MDLFLOATTRACK         attenuationEndTrack;                          // "KLAE"
  float                 attenuationEnd        = 0.0f;
  MDLCOLORTRACK         colorTrack;                                   // "KLAC"
  NQuillan::C3Color     color                 = NQuillan::C3Color(1.0f, 1.0f, 1.0f);
  MDLFLOATTRACK         intensityTrack;                               // "KLAI"
  float                 intensity             = 0.0f;
  MDLCOLORTRACK         ambColorTrack;                                // "KLBC"
  NQuillan::C3Color     ambColor              = NQuillan::C3Color(1.0f, 1.0f, 1.0f);
  MDLFLOATTRACK         ambIntensityTrack;                            // "KLBI"
  float                 ambIntensity          = 0.0f;
  MDLFLOATTRACK         visibility;                                   // "KVIS"
                        MDLLIGHTSECTION() : MDLGENOBJECT(MDLOBJ_TYPE_LIGHT) {}
};

// ---- sections --------------------------------------------------------------------------------
// Records are read by the rules of the file's version (MDLDATA::version, 0 without one).
int  MDLFileReadLights     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteLights    (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadLightText  (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteLightsText(const MDLDATA* mdldata, CMDLTextBuffer& out);
// Bytes of one binary record as written, its size word included.
uint32_t MDLFileLightSize  (const MDLLIGHTSECTION& light);
