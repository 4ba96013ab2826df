// The model runtime: not built yet. The declarations are the owner's; ModelStandin.cpp records each call.
#pragma once

#include "Base/Handle.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CImVector.h"

#include <cstdint>

class CStatus;

typedef HOBJECT HMODEL;   // a model handle

// (position, texture, colour): geosets projected onto the ground.
typedef void (*MODELPROJECT2DCALLBACK)(const NQuillan::C3Vector& position, void* texture, NQuillan::CImVector color);
// (segment start, end, height out): the ground under a vertical segment; 0 when none.
typedef int  (*MODELGROUNDCALLBACK)(const NQuillan::C3Vector& start, const NQuillan::C3Vector& end, float* height);
// (position, argument): draws a custom object of the model scene.
typedef void (*MODELSCENEOBJECTPROC)(void* arg);

extern MODELPROJECT2DCALLBACK s_Project2dCallback;

void ModelInitialize();
void ModelDestroy();
// True when at least one cached model was released.
int  ModelCacheFlush(uint32_t now, CStatus* status);

void ModelAddToScene          (HMODEL model, uint32_t flags);
// True when it is loaded and was animated for this frame; the stand-in answers g_modelStandinAnimate.
int  ModelAnimate             (HMODEL model);
void ModelShowCollision       (HMODEL model, int show);
void ModelShowCollisionGeoset (HMODEL model, int show);
void ModelSetGeosetsVisible   (HMODEL model, int visible);
void ModelSetWorldTransform   (HMODEL model, const NQuillan::C34Matrix& mat, float scale,
                               const NQuillan::C3Vector& camera, const NQuillan::C3Vector& direction);
void ModelUpdateEvents        (HMODEL model, const NQuillan::C44Matrix& mat);
void ModelGetBoundingBox      (HMODEL model, NQuillan::CAaBox* box);
void ModelSceneAddObject      (const NQuillan::C3Vector& position, float sort, MODELSCENEOBJECTPROC draw, void* arg,
                               void* object);
void ModelDefaultLightsCallback(HMODEL model, void* lightArgs);
void ModelSetTexLodBias       (float bias);
void AnimSetGroundCallback    (MODELGROUNDCALLBACK callback, float halfLength);

extern int g_modelStandinAnimate;
