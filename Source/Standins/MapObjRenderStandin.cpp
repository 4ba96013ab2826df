// Owner: Source/WorldClient/MapObjRender.cpp
#include "Standins/MapObjRenderStandin.h"
#include "Standins/Standins.h"

#include <map>

// Plays back group visibility for map objects from lists filled in beforehand. Visits() maps a map
// object's address to its outside and inside lists; a traversal records its call, looks itself up
// there and hands the listed groups to s_visit. Both the list and the callback therefore have to
// be set before a traversal visits anything.
float    g_mapObjStandinViews[20][4];
uint32_t g_mapObjStandinViewCount;

namespace {
CMapObj::VISITGROUPPROC s_visit;
std::map<const CMapObj*, MapObjRenderStandinVisits>& Visits() {
  static std::map<const CMapObj*, MapObjRenderStandinVisits> s_visits;
  return s_visits;
}
}  // namespace

// Adds an empty entry for a map object not seen before, so the result can be filled at once. The
// reference holds until MapObjRenderStandinReset, as std::map does not move its elements.
MapObjRenderStandinVisits& MapObjRenderStandinFor(const CMapObj* mapObj) { return Visits()[mapObj]; }
// Drops the lists but keeps s_visit and the exterior views.
void MapObjRenderStandinReset() { Visits().clear(); }

void CMapObj::SetVisibleGroupCallback(VISITGROUPPROC callback) { s_visit = callback; }

void CMapObj::FindVisibleGroupsOutside(CMapObjDef* placement, const NQuillan::C44Matrix&, const float rect[4]) {
  StandinsRecord("CMapObj::FindVisibleGroupsOutside(%p, %g, %g, %g, %g)", (void*)placement, rect[0], rect[1], rect[2],
                 rect[3]);
  // Unlike operator[], find adds no entry for a map object without lists.
  auto it = Visits().find(this);
  if (it == Visits().end() || !s_visit)
    return;
  for (uint32_t i = 0; i < it->second.outside.Count(); ++i)
    s_visit(it->second.outside[i].groupIndex, placement, it->second.outside[i].liquidFlag);
}

void CMapObj::FindVisibleGroupsInside(CMapObjDef* placement, const TYGrowableArray<uint32_t>& groups) {
  StandinsRecord("CMapObj::FindVisibleGroupsInside(%p, %u)", (void*)placement, groups.Count());
  auto it = Visits().find(this);
  if (it == Visits().end() || !s_visit)
    return;
  for (uint32_t i = 0; i < it->second.inside.Count(); ++i)
    s_visit(it->second.inside[i].groupIndex, placement, it->second.inside[i].liquidFlag);
}

// The record holds the number of frustums, found by walking the list, not the frustums themselves.
void CMapObj::RenderGroup(uint32_t groupIndex, uint32_t liquidFlag, const NQuillan::C44Matrix&, CWFrustumList& frustums) {
  uint32_t n = 0;
  for (CWFrustum* f = frustums.Head(); f; f = frustums.Next(f))
    ++n;
  StandinsRecord("CMapObj::RenderGroup(%u, %u, %u)", groupIndex, liquidFlag, n);
}

uint32_t CMapObj::GetExteriorViews(const float (**views)[4]) {
  *views = g_mapObjStandinViews;
  return g_mapObjStandinViewCount;
}
