// MDLGeoset: geosets ("GEOS", "Geoset" blocks), the pieces of a model's mesh: vertices with
// normals, texture coordinates and vertex groups, primitives as index lists, matrix groups,
// skinning lists, a material and extents. Also the vector-list helpers that other sections
// (collision, particle emitters) share.
//
// After a successful read of either form the lists agree: primitive types and counts are as
// many, the counts add up to the index list, every index names a vertex, and, when there are
// matrix groups, every vertex group names one and the group sizes add up to the matrix list.
// Per-vertex lists (normals, vertex groups) are checked against the vertex count in text only.
#pragma once

#include "MDLFile/MDLBounds.h"

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "stpl.h"

#include <cstddef>
#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- primitive types (the OpenGL primitive modes) --------------------------------------------
enum : uint8_t {
  MDLPRIM_POINTS        = 0,
  MDLPRIM_LINES         = 1,
  MDLPRIM_LINELOOP      = 2,
  MDLPRIM_LINESTRIP     = 3,
  MDLPRIM_TRIANGLES     = 4,
  MDLPRIM_TRIANGLESTRIP = 5,
  MDLPRIM_TRIANGLEFAN   = 6,
  MDLPRIM_QUADS         = 7,
  MDLPRIM_QUADSTRIP     = 8,
  MDLPRIM_POLYGONS      = 9,
  MDLPRIM_COUNT         = 10,    // higher types have no text form
};

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MDLGEOSET_UNSELECTABLE   = 0x1;
constexpr uint32_t MDLGEOSET_FIXED_SIZE     = 128;   // size word, ten chunk headers, fixed fields
constexpr uint32_t MDLFILE_GEOSETANIM_VERSION = 600; // older text geosets hold their animation

// ---- record ----------------------------------------------------------------------------------
struct MDLPRIMITIVES {
  TYGrowableArray<uint8_t>            types;           // "PTYP", MDLPRIM_*, one per primitive
  TYGrowableArray<uint32_t>           counts;          // "PCNT", indices of each primitive
  TYGrowableArray<uint16_t>           vertices;        // "PVTX", every primitive's indices in order
};

struct MDLGEOSETSECTION {
  TYGrowableArray<NQuillan::C3Vector> vertices;        // "VRTX"
  TYGrowableArray<NQuillan::C3Vector> normals;         // "NRMS"
  // "UVAS": one set per texture channel, one entry per vertex.
  TYGrowableArray<TYGrowableArray<NQuillan::C2Vector>> texCoords;
  TYGrowableArray<uint8_t>            vertexGroups;    // "GNDX", the matrix group of each vertex
  MDLPRIMITIVES                       primitives;
  TYGrowableArray<uint32_t>           groupMatrixCounts; // "MTGC", matrix ids of each group
  TYGrowableArray<uint32_t>           matrices;        // "MATS", node object ids, group by group
  TYGrowableArray<uint32_t>           boneIndices;     // "BIDX"
  TYGrowableArray<uint32_t>           boneWeights;     // "BWGT"
  uint32_t                            materialId     = 0;
  CMdlBounds                          extent;
  TYGrowableArray<CMdlBounds>         sequenceExtents; // one per sequence
  uint32_t                            selectionGroup = 0;
  uint32_t                            flags          = 0;   // MDLGEOSET_*
};

// ---- sections --------------------------------------------------------------------------------
int      MDLFileReadGeosets      (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
int      MDLFileWriteGeosets     (const MDLDATA* mdldata, CMsgBuffer& out);
int      MDLFileReadTextGeoset   (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
// Refuses the text for primitive types without a keyword and for lists that disagree.
int      MDLFileWriteTextGeosets (const MDLDATA* mdldata, CMDLTextBuffer& out);
// Bytes of one binary record, its size word included (64 bits: a caller's lists may be large).
uint64_t MDLFileGeosetSize       (const MDLGEOSETSECTION& geoset);
// The first way the lists disagree (see above), as a message ending in a line feed, or null.
const char* MDLFileCheckGeoset   (const MDLGEOSETSECTION& geoset, char* message, size_t size);

// ---- vector lists ----------------------------------------------------------------------------
// A tagged chunk: tag, count, count x (x, y, z). A wrong tag, or a count the input cannot hold,
// adds "Invalid %s section in Geoset.\n" with the name (severity 2) and gives 0; a count of 0
// leaves the list as it was. *bytesUsed grows by the chunk's size.
int      MDLFileReadVectorChunk  (CMsgBuffer& in, uint32_t tag, const char* name,
                                  TYGrowableArray<NQuillan::C3Vector>* vectors, uint32_t* bytesUsed,
                                  CStatus* status);
void     MDLFileWriteVectorChunk (CMsgBuffer& out, uint32_t tag, const TYGrowableArray<NQuillan::C3Vector>& vectors);
// [count] "{" { "{" x "," y "," z "}" "," } "}", after the item's keyword; the vectors are
// appended, and a count that differs warns with the name. 1 while the reader has no error.
int      MDLFileReadTextVectors  (CMDLTextReader& reader, const char* name,
                                  TYGrowableArray<NQuillan::C3Vector>* vectors);
int      MDLFileReadTextVectors  (CMDLTextReader& reader, const char* name,
                                  TYGrowableArray<NQuillan::C2Vector>* vectors);
// "\t%s %d {\n", one "\t\t{ %g, %g, %g },\n" per vector and "\t}\n", also when empty.
void     MDLFileWriteTextVectors (const TYGrowableArray<NQuillan::C3Vector>& vectors, int32_t keyword,
                                  CMDLTextBuffer& out);
