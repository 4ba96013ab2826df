// MDLHitTest: hit-test shapes ("HTST", "HitTestShape" or "CollisionShape" blocks), nodes carrying
// a simple solid (box, cylinder, sphere or plane) that the runtime tests rays against.
#pragma once

#include "MDLFile/MDLGenObject.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- shape types -----------------------------------------------------------------------------
enum : int32_t {
  MDLSHAPE_BOX      = 0,   // data: minimum x, y, z, maximum x, y, z
  MDLSHAPE_CYLINDER = 1,   // data: base x, y, z, length (along z), radius
  MDLSHAPE_SPHERE   = 2,   // data: centre x, y, z, radius
  MDLSHAPE_PLANE    = 3,   // data: length, width
};                         // a type above 3 carries no data

constexpr uint32_t MDLSHAPE_DATA_FLOATS = 6;

// ---- record ----------------------------------------------------------------------------------
struct MDLHITTESTSHAPE : MDLGENOBJECT {
  int32_t               shapeType = MDLSHAPE_BOX;                    // 0 to 255
  float                 shapeData[MDLSHAPE_DATA_FLOATS] = {};        // by type, see above
                        MDLHITTESTSHAPE() : MDLGENOBJECT(MDLOBJ_TYPE_HITTESTSHAPE) {}
};

// Bytes of a type's data in the binary file: 24, 20, 16, 8, or 0 above 3.
uint32_t MDLFileShapeDataSize(int32_t shapeType);

// ---- sections --------------------------------------------------------------------------------
int  MDLFileReadHitTestShapes     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
// Written also for a model that names an animation file.
int  MDLFileWriteHitTestShapes    (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadHitTestShapeText  (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteHitTestShapesText(const MDLDATA* mdldata, CMDLTextBuffer& out);
