// MapPrepare: streaming around the camera, each frame. MapPrepare frees what left the world's
// rectangles, requests the ring between the inner and the outer rectangle, waits for what the
// inner rectangle lacks, completes the map objects near the camera and creates doodad models a
// few a frame; MapUpdate (MapUpdate.cpp) picks each chunk's level of detail, ages chunks and
// hands what the view sees to the scene. Main thread only.
#pragma once

#include "WorldClient/MapBaseObj.h"

#include <cstdint>

constexpr uint32_t MAP_DOODAD_MODELS_PER_FRAME = 17;   // outside a load

// Called by CWorld::Prepare after the rectangles and the view box are set, and by the load.
void              MapPrepare            ();
// Called by CWorld::Update each frame.
void              MapUpdate             ();

// Every map-object definition in service, in order of creation.
void              MapForEachMapObjDef   (void (*fn)(CMapObjDef* def, void* context), void* context);
template <typename Fn>
void              MapForEachMapObjDef   (Fn&& fn) {
  MapForEachMapObjDef([](CMapObjDef* def, void* c) { (*static_cast<Fn*>(c))(def); }, &fn);
}
