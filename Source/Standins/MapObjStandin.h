// Map-object models: not built yet. The declarations are the owner's; MapObjStandin.cpp records
// each call. Traversals call the installed group callback for the groups a test lists.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CAaBox.h"
#include "WorldClient/CWFrustum.h"
#include "stpl.h"

#include <cstdint>

class CMapObjDef;

// (group index, placement, liquid flag)
typedef void (*MAPOBJVISITGROUPPROC)(uint32_t groupIndex, CMapObjDef* placement, uint32_t liquidFlag);

class CMapObj {
public:
  static void       SetVisibleGroupCallback (MAPOBJVISITGROUPPROC callback);
  // rect: minimum y, minimum x, maximum y, maximum x of the view, fractions 0 .. 1.
  void              FindVisibleGroupsOutside(CMapObjDef* placement, const NQuillan::C44Matrix& mat, const float rect[4]);
  void              FindVisibleGroupsInside (CMapObjDef* placement, const TYGrowableArray<uint32_t>& groups);
  void              RenderGroup             (uint32_t groupIndex, uint32_t liquidFlag, const NQuillan::C44Matrix& invMat,
                                             CWFrustumList& frustums);
  // The liquid of a group at a point of the map object's space: kind (15 none) and level.
  uint32_t          GetLiquidLevel          (uint32_t groupIndex, const NQuillan::C3Vector& point, float* level);
  void              GetBounds               (NQuillan::CAaBox* box);
  bool              IsInsideConvexVolume    (const NQuillan::C3Vector& point);
  const char*       GetGroupName            (uint32_t groupIndex);
  // The view rectangles through which the outdoors is seen from inside, this frame.
  static uint32_t   GetExteriorViews        (const float (**views)[4]);

  // What the traversals visit; tests set them.
  struct Visit { uint32_t groupIndex; uint32_t liquidFlag; };
  TYGrowableArray<Visit> m_standinOutside;
  TYGrowableArray<Visit> m_standinInside;
  NQuillan::CAaBox  m_standinBounds;
};

extern float    g_mapObjStandinViews[20][4];
extern uint32_t g_mapObjStandinViewCount;
