// MDLGeosetAnim: geoset animations ("GEOA", "GeosetAnim" blocks): an opacity and a colour for
// one geoset, each constant or animated. Text files older than version 600 carry the same items
// inside their geoset blocks, which create the animations as they are read.
#pragma once

#include "MDLFile/MDLKeyframe.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
class TSet;
struct MDLDATA;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MDLGEOSETANIM_COLOR       = 0x1;   // the colour is used
constexpr uint32_t MDLGEOSETANIM_FIXED_SIZE  = 28;    // size word, id, alpha, colour, flags

// ---- record ----------------------------------------------------------------------------------
struct MDLGEOSETANIMSECTION {
  MDLFLOATTRACK         alpha;                                    // "KGAO"
  float                 staticAlpha = 1.0f;
  uint32_t              flags       = 0;                          // MDLGEOSETANIM_*
  MDLCOLORTRACK         color;                                    // "KGAC", blue, green, red
  NQuillan::C3Color     staticColor = NQuillan::C3Color(1.0f, 1.0f, 1.0f);
  uint32_t              geosetId    = 0;                          // index into the geosets
};

// ---- sections --------------------------------------------------------------------------------
// Appends to the animations already held.
int      MDLFileReadGeosetAnims     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
int      MDLFileWriteGeosetAnims    (const MDLDATA* mdldata, CMsgBuffer& out);
int      MDLFileReadTextGeosetAnim  (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int      MDLFileWriteTextGeosetAnims(const MDLDATA* mdldata, CMDLTextBuffer& out);
uint32_t MDLFileGeosetAnimSize      (const MDLGEOSETANIMSECTION& anim);

// ---- items -----------------------------------------------------------------------------------
// Registers "Alpha", "Color" and "GeosetId" in a block's set, none repeatable.
void     MDLFileRegisterTextGeosetAnim(TSet& set);
// "Alpha"/"Opacity" (a track), "Color" (a track), "static" with "Alpha"/"Opacity" or "Color", and
// "GeosetId": 1 when the token was one and has been read with its "," (a "static" before
// another keyword is reported). Marks the set itself.
int      MDLFileReadTextGeosetAnimItem(CMDLTextReader& reader, int32_t token, const char* text, TSet& set,
                                       MDLGEOSETANIMSECTION* anim);
