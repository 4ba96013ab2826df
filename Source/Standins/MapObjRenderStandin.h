// Map-object drawing and portal visibility: not built yet. The declarations are the owner's (in
// WorldClient/MapObj.h); MapObjRenderStandin.cpp records each call. The traversals call the
// installed group callback for the groups a test lists for that map object.
#pragma once

#include "WorldClient/MapObj.h"
#include "stpl.h"

#include <cstdint>

struct MapObjRenderStandinVisit {
  uint32_t groupIndex;
  uint32_t liquidFlag;
};
struct MapObjRenderStandinVisits {
  TYGrowableArray<MapObjRenderStandinVisit> outside;
  TYGrowableArray<MapObjRenderStandinVisit> inside;
};

// What the traversals of one map object visit; tests fill it.
MapObjRenderStandinVisits& MapObjRenderStandinFor(const CMapObj* mapObj);
void                       MapObjRenderStandinReset();

extern float    g_mapObjStandinViews[20][4];
extern uint32_t g_mapObjStandinViewCount;
