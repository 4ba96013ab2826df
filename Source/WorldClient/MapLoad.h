// MapLoad: the readers of a map's two files. The map table (".qdt") gives the header, the 64 x 64
// area entries (into CMap::areaInfo), the doodad and map-object name blocks and an optional
// map-wide map-object placement; the low-detail file (".qdl") gives a coarse height record per
// area. Every seek and read of the map table, here and by the area and chunk readers on the
// reader's worker thread, holds MapFileLock. A malformed file stops the program through the error
// reporter; when a report returns (tests), the reader stops and answers false. Main thread only.
#pragma once

#include "WorldClient/MapArea.h"
#include "WorldClient/MapBaseObj.h"

#include <cstdint>

struct FILE2REC;
class  YCritSect;

// The map header ('MPHD', 128 bytes).
struct SMMapHeader {
  uint32_t                nDoodadNames;       // in 'MDNM'
  uint32_t                unused0;
  uint32_t                nMapObjNames;       // in 'MONM'
  uint8_t                 unused1[116];
};
static_assert(sizeof(SMMapHeader) == 128, "SMMapHeader is the file record");

// ---- the map table ---------------------------------------------------------------------------------
// Reads 'MVER', 'MPHD', 'MAIN', 'MDNM', 'MONM' and an optional 'MODF' from the file's start.
bool              MapReadTable          (FILE2REC* file);
// Releases both name blocks and their offset tables.
void              MapFreeTable          ();
// Whether the table's area entries, the areas' chunk entries and the low-detail heights are taken
// in AVX2 steps where the processor has them (the default); off, in the plain steps. Both give the
// same results.
void              MapSetWideSteps       (bool on);
// On, and the processor has AVX2.
bool              MapWideSteps          ();
const SMMapHeader& MapGetHeader         ();
uint32_t          MapGetVersion         ();
// The map-wide placement of the 'MODF', when the table has one.
bool              MapGetGlobalMapObjDef (SMMapObjDef* placement);
// A name by its index; an index at or past the names the block holds is a malformed map (null).
const char*       MapGetDoodadName      (uint32_t index);
const char*       MapGetMapObjName      (uint32_t index);
uint32_t          MapGetDoodadNameCount ();   // entries of the offset tables
uint32_t          MapGetMapObjNameCount ();
// Bytes of the map table file read last, for the area and chunk bounds.
uint32_t          MapGetTableFileSize   ();
const char*       MapGetTableFileName   ();

// The one lock of the map table file's position and of the area and chunk read buffers.
YCritSect&        MapFileLock           ();

// ---- the low-detail heights ------------------------------------------------------------------------
// Reads "<mapDir>\<name>.qdl"; a missing file is no error and leaves every entry empty.
bool              MapReadLowDetail      (const char* mapDir, const char* mapName);
// Returns every record to the heap and clears the table.
void              MapFreeLowDetail      ();
// The record of area (row, column), null where the map has none.
CMapAreaLow*      MapLowDetailArea      (uint32_t row, uint32_t column);
CMapAreaLow**     MapLowDetailTable     ();   // 64 x 64, row * 64 + column

// ---- load, preload and unload (MapUnload.cpp) -------------------------------------------------------
// "World\Maps\<name>": reads the low-detail file and the table, places a map-wide map object,
// prepares the world's rectangles at once and reads the map's lights.
void              MapLoad               (const char* mapName);
// The world's new rectangles at once, after every area and the model and texture caches were let go.
void              MapPreload            ();
// Frees everything the map loaded and closes its table.
void              MapUnload             ();
bool              MapIsLoaded           ();
const char*       MapGetDirectory       ();
const char*       MapGetName            ();

// ---- the day-and-night module's loaders --------------------------------------------------------------
class CTexture;
// Linear, unwrapped; messages with category 2. Null when it cannot be loaded.
void              MapLoadSkyTexture     (const char* fileName, CTexture** slot);
void              MapReleaseSkyTexture  (CTexture** slot);
// "Environments\Stars\stars.mdl" with animation 0 started; messages with category 16.
void              MapLoadStarsModel     (void** slot);
void              MapReleaseStarsModel  (void** slot);

// ---- reports -----------------------------------------------------------------------------------------
// A field of a map file outside what the file holds: the malformed-map report naming the file,
// the area (-1 for none) and the field.
void              MapReportMalformed    (const char* source, int line, const char* fileName, int32_t area,
                                         const char* field);
