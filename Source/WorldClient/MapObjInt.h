// Shared internals of the map-object units: reading (MapObjRead), the cache and loading
// (MapObj), the per-frame update and resources (MapObjUpdate).
#pragma once

#include "WorldClient/MapObj.h"
#include "YErr.h"

#include <cstddef>
#include <cstdint>

// Posts "MAPBADFILE|file|what".
void      MapObjPostBadFile     (const char* file, const char* what);
// The root (and, for a whole file, every group) from mapObj->data: walked, checked, re-laid
// when a chunk is off its 4-byte boundary, and pointed into. fileSize bounds the MOGI ranges.
// False after a MAPBADFILE message; the caller frees the data.
bool      MapObjSetupRoot       (CMapObj* mapObj, bool wholeFile, uint32_t fileSize);
// A whole file in mapObj->data: its header copied and checked, then the root and the groups.
// False after a message; the caller frees the data.
bool      MapObjParseWholeFile  (CMapObj* mapObj);
// A group from its own bytes (group->data, the MOGI size of them). False after a message.
bool      MapObjSetupGroupData  (CMapObjGroup* group);
// What every parsed group does last: the parent's list, buffers, textures, the loaded flag.
void      MapObjFinishGroup     (CMapObjGroup* group);
// Frees mapObj->data.
void      MapObjFreeData        (CMapObj* mapObj);
// The pool's free and reset: everything the object holds, and back to the constructed state.
void      MapObjFreeContents    (CMapObj* mapObj);
void      MapObjResetRecord     (CMapObj* mapObj);
// The cache's list of all map objects, and taking one out of the cache.
CMapObj*  MapObjCacheFirst      ();
CMapObj*  MapObjCacheNext       (CMapObj* mapObj);
void      MapObjCacheRemove     (CMapObj* mapObj);

// Vertex-lit buffers (MapObjUpdate).
CGxBuf*   MapObjTakeBuffer      (CMapObjGroup* group, const SMOBatchRange& range);
void      MapObjGiveBuffer      (CGxBuf** buf);
void      MapObjDestroyBuffers  ();
// The material's textures, once, through the terrain's loader.
void      MapObjLoadMaterial    (CMapObj* mapObj, uint32_t materialId);

void*     MapObjAllocBlock      (size_t bytes);   // 16-byte aligned
void*     MapObjAllocReadBlock  (size_t bytes);   // the same, for a block a whole read fills
void      MapObjFreeBlock       (void* block);
