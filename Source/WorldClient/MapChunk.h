// MapChunk: the terrain chunk module. A chunk's record in the map table file is read at once
// while the load flag is set, else through the reader with 16 pooled buffers of 15000 bytes and a
// waiting list; the parse builds its grid, normals, collision planes, liquids, sound emitters,
// layers and shadow, links it to its neighbours, its placements and its lights, and publishes it
// in its area. CMapChunk itself is declared with the other map records (MapBaseObj.h). A
// malformed record is a fatal report naming the file, the area and the chunk. Main thread only;
// the reader's worker fills the buffers under MapFileLock.
#pragma once

#include "WorldClient/MapArea.h"
#include "WorldClient/MapBaseObj.h"

#include <cstdint>

// ---- the record's layout -------------------------------------------------------------------------
constexpr uint32_t MAP_CHUNK_MAX_SIZE     = 15000;   // a record is smaller
constexpr uint32_t MAP_CHUNK_FIXED_SIZE   = 1164;    // 'MCNK' header, 128-byte header, heights, normals
constexpr uint32_t MAP_CHUNK_READ_BUFFERS = 16;
constexpr uint32_t MAP_CHUNK_LIQUID_SIZE  = 804;
constexpr uint32_t MAP_CHUNK_EMITTER_SIZE = 52;

// ---- sound emitter handlers ------------------------------------------------------------------------
// Created: each emitter right after it is read (it may replace emitter->first). Freed: the
// emitter's first word before the emitter is freed.
typedef void (*MAPSOUNDEMITTERCREATEDPROC)(CMapSoundEmitter* emitter);
typedef void (*MAPSOUNDEMITTERFREEDPROC)  (uintptr_t first);

// ---- module ---------------------------------------------------------------------------------------
// Builds the fixed tables and the pools of textures and buffers, clears the emitter handlers and
// registers the read poll callback. Called by CMap::Initialize.
void              MapChunkInitialize      ();
// Destroys the pooled buffers and textures ("g_gxBufCreateCount==g_gxBufDestroyCount") and frees
// the read buffers. Called by CMap::Shutdown.
void              MapChunkShutdown        ();
void              MapChunkSetSoundEmitterHandlers(MAPSOUNDEMITTERCREATEDPROC created, MAPSOUNDEMITTERFREEDPROC freed);
MAPSOUNDEMITTERFREEDPROC MapChunkSoundEmitterFreed();

// Returns the chunk's layers with their textures and texel buffers, its shadow and shader
// textures and buffers and its vertex buffer to their pools, frees its liquids and sound emitters
// (telling the freed handler) and unlinks it from its neighbours.
void              MapChunkReleaseContents (CMapChunk* chunk);

// Reads the chunk's record again into the synchronous buffer (the caller holds MapFileLock) and
// points its layers at their alpha maps and the chunk at its shadow map; false when the record
// is gone or malformed (reported).
bool              MapChunkReread          (CMapChunk* chunk);

// The area a chunk belongs to (by its global chunk column and row), null when not resident.
CMapArea*         MapChunkArea            (const CMapChunk* chunk);
