// QmoWrite: the map-object file writer of the tests, benchmarks and tools (never linked into the
// client). A QmoFile holds the root records and the groups; Write lays them out as a version-14
// ".qmo" file chunk by chunk with correct sizes and MOGI offsets, and records where each chunk
// landed so that a test can damage the bytes on purpose. QmoBuilding is the project's one-room
// building; QmoRandomGroup a large group of random triangles with a built BSP.
#pragma once

#include "Common/AaBsp.h"
#include "WorldClient/MapObjFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct QmoLiquid {
  uint32_t                       verts[2] = {0, 0};   // columns, rows
  uint32_t                       tiles[2] = {0, 0};
  NQuillan::C3Vector             corner;
  uint16_t                       material = 0;
  std::vector<float>             heights;             // rows x columns
  std::vector<uint8_t>           tileBytes;           // tile rows x tile columns
};

struct QmoGroup {
  std::string                    name;
  uint32_t                       flags = 0;
  NQuillan::C3Vector             bboxMin, bboxMax;
  uint16_t                       portalStart = 0, portalCount = 0;
  uint8_t                        fogs[4] = {0, 0, 0, 0};
  uint32_t                       liquidType = SMOLIQUID_NONE;
  SMOBatchRange                  lmRanges[4] = {};
  SMOBatchRange                  vlRanges[4] = {};
  uint32_t                       groupId = 0;
  std::vector<SMOPoly>           polys;
  std::vector<NQuillan::C3Vector> verts, normals;
  std::vector<NQuillan::C2Vector> texCoords, lightmapCoords;
  std::vector<uint16_t>          indices;
  std::vector<SMOBatch>          batches;
  std::vector<uint16_t>          lightRefs, doodadRefs;
  std::vector<CAaBspNode>        nodes;
  std::vector<uint16_t>          faceRefs;
  std::vector<uint32_t>          colors;
  std::vector<SMOLightmapRect>   lightmapRects;
  std::vector<uint8_t>           lightmapBytes;       // MOLD data as it stands (32772 a record)
  QmoLiquid                      liquid;

  // A triangle with its flat normal and (0, 0) coordinates; the index of it.
  uint32_t                       AddTriangle(const NQuillan::C3Vector& a, const NQuillan::C3Vector& b,
                                             const NQuillan::C3Vector& c, uint8_t material = 0, uint8_t polyFlags = 0);
  // One vertex-lit range and batch over every triangle, MOIN the identity, the batch boxed.
  void                           AddBatchOverAll(uint8_t material);
  // The box of the vertices.
  void                           FitBox();
  // Each batch's box: whole units around the vertices its indices name (relative to the
  // group's ranges, whose first vertices the renderer adds).
  void                           FitBatchBoxes();
  // A tree of CAaBsp::Build over the triangles, with flag 0x1.
  void                           BuildBsp();
};

struct QmoFile {
  uint32_t                       version = 14;
  uint32_t                       ambColor = 0;
  uint32_t                       mapObjId = 0;
  std::vector<std::string>       textures;            // MOTX strings; offsets in textureOffsets
  std::vector<SMOMaterial>       materials;
  std::vector<NQuillan::C3Vector> portalVerts;
  std::vector<SMOPortal>         portals;
  std::vector<SMOPortalRef>      portalRefs;
  std::vector<SMOLight>          lights;
  std::vector<SMODoodadSet>      doodadSets;
  std::vector<std::string>       doodadNames;
  std::vector<SMODoodadDef>      doodadDefs;          // nameOffset: index into doodadNames
  std::vector<SMOFog>            fogs;
  std::vector<NQuillan::C4Plane> convexPlanes;
  bool                           writeConvexPlanes = true;
  bool                           padStrings = true;   // string blocks padded to 4 bytes
  uint32_t                       padBeforeGroups = 0; // bytes between MOMO and the first MOGP
  std::vector<QmoGroup>          groups;

  // The MOTX offset of textures[i]; call after all textures are added (padStrings applies).
  uint32_t                       TextureOffset(size_t i) const;
};

// Written bytes and where each chunk header stands: "MOMO", "MOTX", ... for the root and
// "g<N>.MOPY" and so on for group N ("g<N>" for its MOGP header).
struct QmoImage {
  std::vector<uint8_t>           bytes;
  std::map<std::string, uint32_t> at;
  uint32_t                       At(const std::string& chunk) const;   // aborts when absent
  uint32_t                       Data(const std::string& chunk) const { return At(chunk) + 8; }
  void                           Put32(uint32_t offset, uint32_t value);
  void                           Put16(uint32_t offset, uint16_t value);
  void                           Put8 (uint32_t offset, uint8_t value) { bytes.at(offset) = value; }
  uint32_t                       Get32(uint32_t offset) const;
};

QmoImage  QmoWrite       (const QmoFile& file);
bool      QmoWriteFile   (const std::string& path, const std::vector<uint8_t>& bytes);

// The one-room building (see QmoWrite.cpp for its parts); withTexture names "Textures\Wall"
// in a third material that no batch uses, whose 8 x 8 TGA QmoWallTga gives.
QmoFile   QmoBuilding    (bool withTexture = false);
// The building as the sample map shows it: the floor and the slab under floorTexture, walls and
// roof under wallTexture, both repeating every 4 units, a grey lightmap and no emissive glow.
QmoFile   QmoTexturedBuilding(const char* wallTexture, const char* floorTexture);
std::vector<uint8_t> QmoWallTga();
// A group of n random triangles (fixed seed) with a built BSP inside +-range.
QmoGroup  QmoRandomGroup (uint32_t triangles, uint32_t seed, float range, float size);
