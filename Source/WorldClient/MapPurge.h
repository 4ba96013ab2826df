// MapPurge: freeing what streaming loaded. Areas leave the area table and their pool with their
// chunks; a chunk's contents go back to their pools in a fixed order; placements are freed only
// when no link owns them any more (refCount 0). Main thread only.
#pragma once

#include "WorldClient/MapArea.h"
#include "WorldClient/MapBaseObj.h"

// The links of the resident areas (owner the area, no parent), in request order.
CMapChildLinkList& MapAreaLinkList       ();

// Every resident area with its chunks, and the world's record of the camera's map object.
void              MapPurgeAllAreas      ();
// One area: its table entry, its 'MAIN' flags bit 0 and pending-read word, its link, its
// contents and its record.
void              MapFreeArea           (CMapArea* area);
// One resident chunk of an area: its 'MCIN' pending-read word, flags bit 0 and table slot, its
// link, its contents and its record.
void              MapFreeChunk          (CMapArea* area, CMapChunk* chunk);
// A chunk's contents: read, layers, clutter, buffers and textures, liquids, placements and links,
// sound emitters; its neighbours forget it.
void              MapPurgeChunk         (CMapChunk* chunk);
// Placements, each only at refCount 0.
void              MapPurgeDoodadDef     (CMapDoodadDef* doodadDef);
void              MapPurgeMapObjDef     (CMapObjDef* mapObjDef);
void              MapPurgeMapObjDefGroup(CMapObjDefGroup* group);
