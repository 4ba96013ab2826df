// MDLRibbon: ribbon emitters ("RIBB", "RibbonEmitter" blocks), nodes that leave a textured ribbon
// behind them as they move. Several properties are a constant or an animated track.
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
constexpr uint32_t MDLRIBBON_FIXED_SIZE = 56;   // the fixed block after the node, its size word included

// ---- record ----------------------------------------------------------------------------------
// A value is animated when its track has keys; the constant is used otherwise.
struct MDLRIBBONEMITTER : MDLGENOBJECT {
  float                 heightAbove      = 0.0f;
  MDLFLOATTRACK         heightAboveTrack;                             // "KRHA"
  float                 heightBelow      = 0.0f;
  MDLFLOATTRACK         heightBelowTrack;                             // "KRHB"
  float                 alpha            = 1.0f;
  MDLFLOATTRACK         alphaTrack;                                   // "KRAL"
  NQuillan::C3Color     color            = NQuillan::C3Color(1.0f, 1.0f, 1.0f);
  MDLCOLORTRACK         colorTrack;                                   // "KRCO"
  uint32_t              emissionRate     = 0;
  float                 lifeSpan         = 0.0f;
  float                 gravity          = 0.0f;
  uint32_t              rows             = 0;
  uint32_t              columns          = 0;
  uint32_t              textureSlot      = 0;
  MDLINTTRACK           textureSlotTrack;                             // "KRTX"
  MDLFLOATTRACK         visibility;                                   // "KVIS"
  uint32_t              materialId       = 0;
                        MDLRIBBONEMITTER() : MDLGENOBJECT(MDLOBJ_TYPE_RIBBONEMITTER) {}
};

// ---- sections --------------------------------------------------------------------------------
int  MDLFileReadRibbonEmitters     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
// Nothing for a model that names an animation file.
int  MDLFileWriteRibbonEmitters    (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadRibbonEmitterText  (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteRibbonEmittersText(const MDLDATA* mdldata, CMDLTextBuffer& out);
// Bytes of one binary emitter, its size word included.
uint32_t MDLFileRibbonEmitterSize  (const MDLRIBBONEMITTER& ribbon);
