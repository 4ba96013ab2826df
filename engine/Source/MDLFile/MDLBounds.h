// MDLBounds: CMdlBounds, the extent record of the model, of every sequence, of every geoset and
// of every per-sequence geoset extent, with its binary form (radius first) and its text items.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class CMDLTextReader;
class CMsgBuffer;

// ---- CMdlBounds ------------------------------------------------------------------------------
struct CMdlBounds {
  NQuillan::C3Vector    extentMin;
  NQuillan::C3Vector    extentMax;
  float                 radius;
                        CMdlBounds() : radius(0.0f) {}
};

constexpr uint32_t MDLBOUNDS_SIZE = 28;   // binary: radius, minimum, maximum

// ---- binary form -----------------------------------------------------------------------------
// The caller has checked that the 28 bytes are there.
void  MDLReadBounds (CMsgBuffer& in, CMdlBounds* bounds);
void  MDLWriteBounds(CMsgBuffer& out, const CMdlBounds& bounds);

// ---- text form -------------------------------------------------------------------------------
// "MinimumExtent" and "MaximumExtent" { x, y, z } and "BoundsRadius" number: 1 when the token is
// one of them and its value has been read (the "," after it is the caller's).
int   MDLFileReadTextBoundsItem (CMDLTextReader& reader, int32_t token, CMdlBounds* bounds);
// "{" items "}" of those three, each followed by "," and at most once.
void  MDLFileReadTextBoundsBlock(CMDLTextReader& reader, CMdlBounds* bounds);
