// DetailDoodad: ground clutter. Each kind is a tiny model (one texture, one geoset) read straight
// into vertex arrays; a chunk's instance merges the copies it places into at most two texture
// slots, drawn as one indexed batch each that fades out with distance through an alpha ramp.
// Geometries, instances and device buffers are recycled. Main thread only.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C4Plane.h"
#include "Quillan/CImVector.h"
#include "Services/Texture.h"
#include "stpl.h"

#include <cstdint>

class CGxBuf;
class CGxTex;
namespace NQuillan {
class C44Matrix;
}

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t DETAILDOODAD_SLOTS        = 2;
constexpr uint32_t DETAILDOODAD_GROWTH       = 512;
constexpr uint32_t DETAILDOODAD_MAX_VERTICES = 0xFFFF;     // 16-bit indices
constexpr float    DETAILDOODAD_DISTANCE     = 100.0f;
constexpr uint32_t DETAILDOODAD_RAMP_WIDTH   = 64;
constexpr uint32_t DETAILDOODAD_RAMP_HEIGHT  = 8;
constexpr const char* DETAILDOODAD_FOLDER    = "World\\NoDXT\\Detail\\";

// ---- types --------------------------------------------------------------------------------------------
class CDetailDoodadGeom {
public:
  HTEXTURE                            texture = nullptr;
  TYGrowableArray<NQuillan::C3Vector> positions;
  TYGrowableArray<NQuillan::C3Vector> normals;
  TYGrowableArray<NQuillan::C2Vector> texCoords;
  TYGrowableArray<NQuillan::CImVector> colors;    // instances only
  TYGrowableArray<uint16_t>           indices;    // a triangle list
  TYLink<CDetailDoodadGeom>           link;
};

struct CDetailDoodadData {
  const char*         modelPath = nullptr;   // in the table record
  bool                loaded    = false;
  HTEXTURE            texture   = nullptr;
  CDetailDoodadGeom*  geom      = nullptr;   // none until loaded, or when the model is bad
};

class CDetailDoodadInst {
public:
  // Appends a copy of the kind at a spot relative to the chunk corner; grey in shadow, every
  // normal the plane's.
  void                AddDoodad     (uint32_t kind, const NQuillan::C3Vector& position, bool shadowed,
                                     const NQuillan::C4Plane& plane);
  // Both device buffers back to the spare stack.
  void                ReleaseBuffers();
  // Draws the slots under the current world matrix (the chunk corner, camera-relative).
  void                Render        ();

  CDetailDoodadGeom*  geom[DETAILDOODAD_SLOTS]  = {};
  CGxBuf*             gxBuf[DETAILDOODAD_SLOTS] = {};
  TYLink<CDetailDoodadInst> link;
};

// ---- the module --------------------------------------------------------------------------------------
void                DetailDoodadInitialize ();
void                DetailDoodadDestroy    ();
CDetailDoodadInst*  DetailDoodadCreateInst ();
// Placement test: one doodad of the first kind at every square's centre instead of the random
// scatter ("Detail doodad debug test enabled.").
void                DetailDoodadSetDebug   (bool on);
void                DetailDoodadFreeInst   (CDetailDoodadInst* inst);

// ---- for tests and the placement ------------------------------------------------------------------------
uint32_t            DetailDoodadKindCount  ();
CDetailDoodadData*  DetailDoodadKind       (uint32_t kind);   // null past the list
CGxTex*             DetailDoodadAlphaRamp  ();
// The texture matrix of the fade: view depth 0.66·d gives u = 0, 0.99·d gives u = 1.
void                DetailDoodadFadeMatrix (NQuillan::C44Matrix* out);
// Reads a binary model image (the bytes after the magic) into the geometry's arrays, and the
// texture name; the text of the first failed check, or null.
const char*         DetailDoodadReadImage  (const void* image, uint32_t size, CDetailDoodadGeom* geom,
                                            char texture[261]);
// Device buffers created and destroyed so far.
void                DetailDoodadBufferCounts(uint32_t* created, uint32_t* destroyed);
