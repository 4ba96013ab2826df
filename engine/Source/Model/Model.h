// Model: the flat interface of the model runtime. A model instance (HMODEL) shares the data of
// its model file (HMODELSHARED) with every other instance of that file; both are reference-counted
// handles, released with HandleClose. Operations made while a model still loads or waits for the
// source of a copy are recorded and replayed in order once it is loaded. Main thread only.
#pragma once

#include "Base/Handle.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CImVector.h"

#include <cstdint>

class CStatus;
class CTexture;
class CModelShared;
class CModelMaterial;
class CModelMaterialShared;
struct CModelTexture;

// ---- handles ---------------------------------------------------------------------------------
typedef HOBJECT               HMODEL;            // a CModel
typedef CModelShared*         HMODELSHARED;
typedef CModelMaterial*       HMATERIAL;
typedef CModelMaterialShared* HMATERIALSHARED;

// ---- creation parameters ---------------------------------------------------------------------
// The name tables are the caller's and must outlive the model (the animation keeps the sequence
// table's address to recognise it).
struct MODELCREATEPARAMS {
  uint32_t            flags          = 0;
  const char* const*  sequenceNames  = nullptr;   // with flag 0x02
  uint32_t            numSequences   = 0;
  const char* const*  boneNames      = nullptr;   // with flag 0x04
  uint32_t            numBones       = 0;
  const char* const*  cameraNames    = nullptr;   // with flag 0x40, complex models only
  uint32_t            numCameras     = 0;
};

// ---- copy flags --------------------------------------------------------------------------------
constexpr uint32_t MODEL_COPY_KEEPANIM = 0x1;   // the copy keeps the source's animation state

// ---- material flags of custom meshes -----------------------------------------------------------
constexpr uint32_t MODEL_MAT_UNSHADED     = 0x01;
constexpr uint32_t MODEL_MAT_TWOSIDED     = 0x10;
constexpr uint32_t MODEL_MAT_UNFOGGED     = 0x20;
constexpr uint32_t MODEL_MAT_NODEPTHTEST  = 0x40;
constexpr uint32_t MODEL_MAT_NODEPTHWRITE = 0x80;

// ---- callbacks ---------------------------------------------------------------------------------
// (world box of the quad, projection P, colour): a 2-D geoset projected onto the world.
typedef void (*MODELPROJECT2DCALLBACK)(const NQuillan::CAaBox& box, const NQuillan::C44Matrix& projection,
                                       NQuillan::CImVector color);
// (a new reference to the model, placement of the object, argument): draws a custom geoset.
typedef void (*MODELCUSTOMGEOSETPROC)(HMODEL model, const NQuillan::C34Matrix& placement, void* arg);
// (argument, scene position, world position x, y, z, light count): the model's lighting callback.
typedef void (*MODELCALLBACK)(void* arg, const NQuillan::C3Vector& scenePosition, float x, float y, float z,
                              uint32_t count);

extern MODELPROJECT2DCALLBACK s_Project2dCallback;

// ---- the module --------------------------------------------------------------------------------
void          ModelInitialize      ();
void          ModelDestroy         ();

// ---- creation from files -------------------------------------------------------------------------
// The model of a file: from the cache, read in the background or at once; null when it cannot
// be loaded (or the placeholder cube under flag 0x2000). A null status uses the module's own.
HMODEL        ModelCreate          (const char* fileName, const MODELCREATEPARAMS* params, CStatus* status);

// ---- objects -----------------------------------------------------------------------------------
// True when loaded. `shared` is set in every state, `data` only when loaded (else null).
int           ModelGetDataAndShared(HMODEL model, void** data, HMODELSHARED* shared);
int           ModelGetData         (HMODEL model, void** data);
int           ModelGetShared       (HMODEL model, HMODELSHARED* shared);
// With `withAttachments`, every model attached to it, at any depth, must be loaded too.
int           ModelIsLoaded        (HMODEL model, int withAttachments);
const char*   ModelSharedGetName   (HMODELSHARED shared);

// ---- copies and custom models ------------------------------------------------------------------
// A new instance sharing the source's file data; null for a null source. The caller owns it.
HMODEL        ModelCopy            (HMODEL source, uint32_t flags);
// A loaded one-geoset model of the caller's geometry (copied); the texture gets a reference.
HMODEL        ModelCreateCustom    (const char* name, uint32_t vertexCount, const NQuillan::C3Vector* positions,
                                    const NQuillan::C3Vector* normals, const NQuillan::C2Vector* texCoords,
                                    uint32_t primType, const uint16_t* indices, uint32_t indexCount,
                                    CTexture* texture, uint32_t blendMode, uint32_t materialFlags,
                                    NQuillan::CImVector color, uint32_t replaceableId);
// One more such geoset on a loaded complex model; false (nothing queued) otherwise.
int           ModelAddCustomMesh   (HMODEL model, uint32_t vertexCount, const NQuillan::C3Vector* positions,
                                    const NQuillan::C3Vector* normals, const NQuillan::C2Vector* texCoords,
                                    uint32_t primType, const uint16_t* indices, uint32_t indexCount,
                                    CTexture* texture, uint32_t blendMode, uint32_t materialFlags,
                                    NQuillan::CImVector color, uint32_t replaceableId);
// Stores the texture (a reference) and the id in `slot` and builds a one-layer material on it.
HMATERIAL     ModelCreateMaterial  (CModelTexture* slot, uint32_t textureIndex, CTexture* texture,
                                    uint32_t blendMode, uint32_t materialFlags, uint32_t replaceableId);

// ---- per-frame matrix pool ---------------------------------------------------------------------
// n consecutive matrices valid until the first allocation of the next frame.
uint32_t      ModelMatricesAlloc   (uint32_t count);
NQuillan::C34Matrix* ModelMatricesGet(uint32_t handle);   // null once the handle has expired
uint32_t      ModelMatricesNone    ();                    // never resolves
void          ModelRenderInitialize();
void          ModelRenderDestroy   ();
