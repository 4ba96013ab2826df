// MapArea: one of the 64 x 64 areas of a map, 16 x 16 terrain chunks, with the records its
// chunks share: the chunk table of its record in the map table file, its ground textures and
// its doodad and map-object placements. Records come from the area pool of MapMem.
#pragma once

#include "Services/Texture.h"
#include "WorldClient/MapBaseObj.h"
#include "stpl.h"

#include <cstdint>

struct CAsyncObject;

// A doodad placement as stored in an area's 'MDDF' (36 bytes).
struct SMDoodadDef {
  uint32_t                nameIndex;          // into the map's 'MDNM'
  uint32_t                uniqueId;
  float                   pos[3];
  float                   rot[3];             // degrees
  uint16_t                scale;              // 1024 = 1.0
  uint16_t                unused;
};
static_assert(sizeof(SMDoodadDef) == 36, "SMDoodadDef is the file record");

// A map-object placement as stored in a 'MODF' (64 bytes).
struct SMMapObjDef {
  uint32_t                nameIndex;          // into the map's 'MONM'
  uint32_t                uniqueId;
  float                   pos[3];
  float                   rot[3];             // degrees
  float                   extentsLow[3];
  float                   extentsHigh[3];
  uint16_t                unused0;
  uint16_t                doodadSet;
  uint16_t                nameSet;
  uint16_t                unused1;
};
static_assert(sizeof(SMMapObjDef) == 64, "SMMapObjDef is the file record");

// The loaded copy of a 'MAIN' or 'MCIN' entry: the file's offset and size with the two run-time
// words (the file holds zeros there).
struct SMEntryInfo {
  uint32_t                offset;             // absolute in the map table file; 0: none
  uint32_t                size;
  uint32_t                flags;              // bit 0: requested
  CAsyncObject*           asyncObject;        // the pending read
};
typedef SMEntryInfo SMAreaInfo;
typedef SMEntryInfo SMChunkInfo;

constexpr uint32_t MAP_AREA_MAX_TEXTURES = 96;

class CMapArea : public CMapBaseObj {
public:
  // ---- module: four read buffers of 0x28000 bytes, the synchronous buffer and the waiting list ----
  // Registers the poll callback that gives waiting reads the buffers completions returned.
  static void             Initialize();
  // Frees the read buffers when no read holds one.
  static void             Shutdown();

                          CMapArea();
  // Releases the placement arrays and empties chunkLinkList.
                          ~CMapArea();

  // Reads the area's record from its 'MAIN' entry: at once while the load flag is set, else
  // through the reader with a pooled buffer, or waiting for one. index must be set.
  void                    Load(SMAreaInfo* areaInfo);
  // Parses a record that starts with its 'MHDR' header and publishes the area.
  bool                    Parse(const uint8_t* data, uint32_t size);
  // Destroys a pending read, frees the resident chunks and releases the textures.
  void                    Purge();

  CMapChildLinkList       chunkLinkList;      // links from the resident chunks
  uint32_t                index;              // row * 64 + column
  uint32_t                indexX;             // column 0 .. 63
  uint32_t                indexY;             // row 0 .. 63
  uint32_t                chunkX;             // first global chunk column, 16 * column
  uint32_t                chunkY;
  int32_t                 rectRow0;           // the camera's outer rectangle inside the area
  int32_t                 rectCol0;
  int32_t                 rectRow1;
  int32_t                 rectCol1;
  uint32_t                nTextures;          // loaded from 'MTEX'
  CAsyncObject*           asyncObject;        // the pending read
  TYFixedArray<HTEXTURE>  texIdTable;         // at most 96, in 'MTEX' order
  TYGrowableArray<SMDoodadDef> doodadDefs;
  TYGrowableArray<SMMapObjDef> mapObjDefs;
  SMChunkInfo             chunkInfo[256];
  CMapChunk*              chunkTable[256];
  CMapChunkHeights        chunkHeights[256];  // of each chunk in chunkTable, set as it is published
};
