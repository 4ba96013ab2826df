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

// Model creation: flags (0x2000: a substitute cube when the file cannot be loaded) and the
// names the creator wants resolved.
struct MODELCREATEPARAMS {
  uint32_t           flags;
  const char* const* sequenceNames;
  uint32_t           sequenceCount;
  const char* const* boneNames;
  uint32_t           boneCount;
  const char* const* linkPointNames;
  uint32_t           linkPointCount;
  const char* const* cameraNames;
  uint32_t           cameraCount;
};

// (model, event, argument): the model-event callback.
typedef void (*MODELCALLBACK)(HMODEL model, uint32_t event, void* arg);

HMODEL ModelCreate            (const char* fileName, const MODELCREATEPARAMS* params, CStatus* status);
int    ModelIsLoaded          (HMODEL model, int withAttachments);
void   ModelSetMaterialColor  (HMODEL model, uint32_t color, int flag);
void   ModelSetAlpha          (HMODEL model, uint8_t alpha, int withAttachments);
int    ModelSetAnimation      (HMODEL model, uint32_t animation, uint32_t options);
int    ModelSetRandomAnimation(HMODEL model, uint32_t animation, uint32_t options);
int    ModelSetBoneAnimation  (HMODEL model, uint32_t bone, uint32_t animation, uint32_t options);
int    ModelSetRandomBoneAnimation(HMODEL model, uint32_t bone, uint32_t animation, uint32_t options);
bool   ModelAttach            (HMODEL parent, HMODEL child, uint32_t linkPoint, float scale);
void   ModelSetCallback       (HMODEL model, MODELCALLBACK callback, void* arg, int withAttachments);
void   ModelUpdateEventsAt    (HMODEL model, const NQuillan::C3Vector& position, float facing, float scale);
void   ModelBuildTransform    (HMODEL model, const NQuillan::C3Vector& position, const NQuillan::C3Vector& up,
                               float facing, float scale, NQuillan::C34Matrix* out);

extern int g_modelStandinAnimate;
// What the stand-in's models answer: loaded (ModelIsLoaded) and the animations they have
// (ids below this count play; the rest are refused).
extern int      g_modelStandinLoaded;
extern uint32_t g_modelStandinAnimations;
// The creation options of the last ModelCreate.
extern MODELCREATEPARAMS g_modelStandinLastParams;
