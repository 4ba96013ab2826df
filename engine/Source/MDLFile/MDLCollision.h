// MDLCollision: the collision mesh ("CLID", "Collision" block), a small triangle mesh with one
// normal per triangle from which the runtime builds a model's collision data.
#pragma once

#include "Quillan/C3Vector.h"
#include "stpl.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- record ----------------------------------------------------------------------------------
// A mesh read from a file holds whole triangles, indices below the vertex count and at most one
// normal per triangle.
struct MDLCOLLISIONSECTION {
  TYGrowableArray<NQuillan::C3Vector> vertices;       // "VRTX"
  TYGrowableArray<uint16_t>           triIndices;     // "TRI ", three per triangle
  TYGrowableArray<NQuillan::C3Vector> facetNormals;   // "NRMS", one per triangle
};

constexpr uint32_t MDLCOLLISION_HEADER_SIZE = 24;      // the three chunks' tags and counts

// ---- sections --------------------------------------------------------------------------------
int  MDLFileReadCollision      (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
// Nothing without vertices; written also for a model that names an animation file.
int  MDLFileWriteCollision     (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadCollisionText  (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteCollisionText (const MDLDATA* mdldata, CMDLTextBuffer& out);
// The first way the mesh does not hold together, as a message ending in a line feed, or null.
const char* MDLFileCheckCollision(const MDLCOLLISIONSECTION& collision);
