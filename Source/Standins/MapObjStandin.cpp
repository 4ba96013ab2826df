// Owner: Source/WorldClient/MapObj.cpp
#include "Standins/MapObjStandin.h"
#include "Standins/Standins.h"

// Plays back a map object's traversals and queries from fields on the object itself. The
// traversals record their call, then pass the groups in m_standinOutside or m_standinInside, in
// list order, to the one callback that all map objects share. The other queries give fixed
// answers, apart from the bounds and the exterior views, which return what was set.
float    g_mapObjStandinViews[20][4];
uint32_t g_mapObjStandinViewCount;

namespace {
MAPOBJVISITGROUPPROC s_visit;
}

void CMapObj::SetVisibleGroupCallback(MAPOBJVISITGROUPPROC callback) { s_visit = callback; }

void CMapObj::FindVisibleGroupsOutside(CMapObjDef* placement, const NQuillan::C44Matrix&, const float rect[4]) {
  StandinsRecord("CMapObj::FindVisibleGroupsOutside(%p, %g, %g, %g, %g)", (void*)placement, rect[0], rect[1], rect[2],
                 rect[3]);
  // s_visit is tested before each visit, so no callback means no visits, and one that clears
  // s_visit ends the loop.
  for (uint32_t i = 0; i < m_standinOutside.Count() && s_visit; ++i)
    s_visit(m_standinOutside[i].groupIndex, placement, m_standinOutside[i].liquidFlag);
}

void CMapObj::FindVisibleGroupsInside(CMapObjDef* placement, const TYGrowableArray<uint32_t>& groups) {
  // Only the number of groups passed in is used; the visits come from m_standinInside.
  StandinsRecord("CMapObj::FindVisibleGroupsInside(%p, %u)", (void*)placement, groups.Count());
  for (uint32_t i = 0; i < m_standinInside.Count() && s_visit; ++i)
    s_visit(m_standinInside[i].groupIndex, placement, m_standinInside[i].liquidFlag);
}

void CMapObj::RenderGroup(uint32_t groupIndex, uint32_t liquidFlag, const NQuillan::C44Matrix&, CWFrustumList& frustums) {
  uint32_t n = 0;
  for (CWFrustum* f = frustums.Head(); f; f = frustums.Next(f))
    ++n;
  StandinsRecord("CMapObj::RenderGroup(%u, %u, %u)", groupIndex, liquidFlag, n);
}

uint32_t CMapObj::GetLiquidLevel(uint32_t groupIndex, const NQuillan::C3Vector&, float* level) {
  StandinsRecord("CMapObj::GetLiquidLevel(%u)", groupIndex);
  // The level is optional; it is zeroed although kind 15 says there is no liquid.
  if (level)
    *level = 0.0f;
  return 15;
}

void CMapObj::GetBounds(NQuillan::CAaBox* box) { *box = m_standinBounds; }

bool CMapObj::IsInsideConvexVolume(const NQuillan::C3Vector&) {
  StandinsRecord("CMapObj::IsInsideConvexVolume");
  return false;
}

const char* CMapObj::GetGroupName(uint32_t) { return "group"; }

// Hands out the array itself, not a copy, so later changes to it show through the pointer.
uint32_t CMapObj::GetExteriorViews(const float (**views)[4]) {
  *views = g_mapObjStandinViews;
  return g_mapObjStandinViewCount;
}
