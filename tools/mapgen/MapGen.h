// MapGen: the map writer of the tests, benchmarks and tools (never linked into the client). It
// lays out a map table (".qdt") and a low-detail height file (".qdl") chunk by chunk with correct
// sizes and offsets, from plain descriptions written field by field, and names the place of every
// tag, size, offset and count it wrote, so that a test can damage exactly one of them.
// MapGenSample describes "Testmap", the project's sample map.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using MapGenBytes = std::vector<uint8_t>;

// A map-object placement (64 bytes in a 'MODF') and a doodad placement (36 bytes in an 'MDDF').
struct MapGenMapObj {
  uint32_t                nameIndex = 0;
  uint32_t                uniqueId  = 0;
  float                   pos[3]    = {0, 0, 0};   // p0, p1, p2 as the file stores them
  float                   rot[3]    = {0, 0, 0};   // degrees
  float                   lo[3]     = {0, 0, 0};   // extents e0, e1, e2
  float                   hi[3]     = {0, 0, 0};   // f0, f1, f2
  uint16_t                doodadSet = 0;
  uint16_t                nameSet   = 0;
};

struct MapGenDoodad {
  uint32_t                nameIndex = 0;
  uint32_t                uniqueId  = 0;
  float                   pos[3]    = {0, 0, 0};
  float                   rot[3]    = {0, 0, 0};
  uint16_t                scale     = 1024;
};

struct MapGenLayer {
  uint32_t                texture  = 0;            // index into the area's textures
  uint32_t                flags    = 0;            // 0x100: alpha map
  uint32_t                effectId = 0;
  MapGenBytes             alpha;                   // 2048 bytes (64 x 64 x 4 bits) with flag 0x100
};

// One chunk record: header values, grids and the optional parts, in file order.
struct MapGenChunk {
  uint32_t                flags     = 0;           // bit 0 shadow, bits 2..5 liquid slots (set from the parts)
  uint32_t                indexX    = 0;           // column within the area
  uint32_t                indexY    = 0;           // row within the area
  uint32_t                areaId    = 0;
  uint16_t                holes     = 0;
  uint16_t                dominant[8] = {};
  uint8_t                 noClutter[8] = {};
  std::array<float, 145>  heights{};               // outer 9 x 9, then inner 8 x 8
  std::array<int8_t, 145 * 3> normals{};
  std::vector<MapGenLayer> layers;
  std::vector<uint32_t>   doodadRefs;
  std::vector<uint32_t>   mapObjRefs;
  MapGenBytes             shadow;                  // 512 bytes: flag bit 0
  std::array<MapGenBytes, 4> liquids;              // 804 bytes each where present
  std::vector<MapGenBytes> emitters;               // 52 bytes each
};

struct MapGenArea {
  std::vector<std::string> textures;               // 'MTEX' in order
  std::vector<MapGenDoodad> doodads;
  std::vector<MapGenMapObj> mapObjs;
  std::map<uint32_t, MapGenChunk> chunks;          // row * 16 + column within the area
};

struct MapGenTable {
  uint32_t                version = 18;
  std::vector<std::string> doodadNames;            // 'MDNM'
  std::vector<std::string> mapObjNames;            // 'MONM'
  bool                    hasMapObj = false;       // the map-wide 'MODF'
  MapGenMapObj            mapObj;
  std::string             tagAfterNames;           // another chunk after 'MONM' instead, when set
  std::map<uint32_t, MapGenArea> areas;            // row * 64 + column
};

struct MapGenLowDetail {
  uint32_t                version = 0x12;
  std::map<uint32_t, std::array<int16_t, 545>> areas;   // row * 64 + column: outer 17 x 17, inner 16 x 16
};

// What was written and where: `at` maps a field's name to its byte offset in `bytes`.
// Names: "MVER.tag", "MPHD.size", "MPHD.doodadNames", "MAIN.17.offset", "MDNM.size",
// "MODF.tag", "area.2080.MHDR.mcin", "area.2080.MCIN.size", "area.2080.MCIN.5.offset",
// "area.2080.chunk.5.MCLY.tag", "area.2080.chunk.5.nLayers" and so on (see MapGen.cpp);
// "area.N" and "area.N.chunk.C" name the first byte of a record, "area.N.end" the byte after it.
struct MapGenFile {
  MapGenBytes             bytes;
  std::map<std::string, uint32_t> at;

  uint32_t                Get32(const std::string& field) const;
  void                    Set32(const std::string& field, uint32_t value);
  void                    SetTag(const std::string& field, const char* tag);   // in reading order
  bool                    Has(const std::string& field) const { return at.count(field) != 0; }
};

MapGenFile      MapGenWriteTable   (const MapGenTable& table);
MapGenFile      MapGenWriteLowDetail(const MapGenLowDetail& low);

// Helpers for descriptions.
MapGenChunk     MapGenFlatChunk    (uint32_t row, uint32_t column, float height);
MapGenBytes     MapGenLiquid       (float minHeight, float maxHeight, uint8_t tileFlags);
MapGenDoodad    MapGenDoodadAt     (uint32_t nameIndex, uint32_t uniqueId, float worldX, float worldY, float z);

// "Testmap": areas 31..32 x 31..32 around the world origin, the low-detail heights of them and
// their 12 neighbours, and the files it needs beside the two map files.
MapGenTable     MapGenSampleTable  ();
MapGenLowDetail MapGenSampleLowDetail();
// Writes under dir World\Maps\Testmap\Testmap.qdt, .qdl and lights.lit, the layer textures, the
// liquids' frames (XTextures), the tree with its texture, the building with its textures and the
// sky's sun and moon sprites (Textures).
bool            MapGenWriteSample  (const std::string& dir, std::string* error);
bool            MapGenWriteFile    (const std::string& path, const MapGenBytes& bytes);
