// The model runtime: not built yet. The declarations are the owner's; ModelStandin.cpp records each call.
#pragma once

#include "Base/Handle.h"
#include "Quillan/C3Vector.h"

#include <cstdint>

class CStatus;

typedef HOBJECT HMODEL;   // a reference-counted model handle

void ModelInitialize();
void ModelDestroy();
// True when at least one cached model was released.
int  ModelCacheFlush(uint32_t now, CStatus* status);

// Drawing a frame of models: the models added since the scene began, with the caller's states.
void ModelSceneBegin      (const NQuillan::C3Vector& cameraPosition, const NQuillan::C3Vector& viewDirection);
void ModelAddToScene      (HMODEL model, uint32_t flags);
void ModelSceneRender     (uint32_t flags);
void ModelSetWorldPosition(HMODEL model, const NQuillan::C3Vector& position, float angle,
                           const NQuillan::C3Vector& axis, float scale, const NQuillan::C3Vector& reference,
                           const NQuillan::C3Vector& viewDirection);
