// Model: the flat interface of the model runtime. A model instance (HMODEL) shares the data of
// its model file (HMODELSHARED) with every other instance of that file; both are reference-counted
// handles, released with HandleClose. Operations made while a model still loads or waits for the
// source of a copy are recorded and replayed in order once it is loaded. Main thread only.
#pragma once

#include "Anim/AnimData.h"
#include "Base/Handle.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CFacet.h"
#include "Quillan/CImVector.h"
#include "Quillan/C4Plane.h"
#include "stpl.h"

#include <cstdint>

class CCamera;
struct CGxLight;
class CStatus;
class CTexture;
class CModelShared;
class CModelMaterial;
class CModelMaterialShared;
struct CModelTexture;
class CCollisionData;
struct MDLDATA;

// ---- handles ---------------------------------------------------------------------------------
typedef HOBJECT               HMODEL;            // a CModel
typedef CModelShared*         HMODELSHARED;
typedef CModelMaterial*       HMATERIAL;
typedef CModelMaterialShared* HMATERIALSHARED;
typedef CCollisionData*       HCOLLISIONDATA;    // a model file's collision mesh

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

// (argument, object): draws a foreign transparent object of the model scene.
typedef void (*MODELSCENEOBJECTPROC)(void* arg, void* object);

extern MODELPROJECT2DCALLBACK s_Project2dCallback;

// ---- the module --------------------------------------------------------------------------------
void          ModelInitialize      ();
void          ModelDestroy         ();

// ---- creation from files -------------------------------------------------------------------------
// The model of a file: from the cache, read in the background or at once; null when it cannot
// be loaded (or the placeholder cube under flag 0x2000). A null status uses the module's own.
HMODEL        ModelCreate          (const char* fileName, const MODELCREATEPARAMS* params, CStatus* status);
// The checks a load of the model makes under the create flags, with their messages, without
// loading anything: 1 when such a load would pass them. The model as read from its file, and for
// a binary file its image (MDLFileLoadBinary), from which its animation is built; a parsed
// model's animation file is read.
int           ModelCheckMdl        (const MDLDATA* mdldata, uint32_t createFlags, CStatus* status,
                                    const void* image = nullptr, uint32_t length = 0);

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

// ---- the scene ---------------------------------------------------------------------------------
// Scene flags of ModelAddToScene and ModelDraw.
constexpr uint32_t MODEL_SCENE_NOTRANSPARENT = 0x1;   // transparent materials are not queued
constexpr uint32_t MODEL_SCENE_FIRSTLAYER    = 0x2;   // first layer only, no emitters
constexpr uint32_t MODEL_SCENE_NOLIGHTING    = 0x4;
constexpr uint32_t MODEL_SCENE_NOFOG         = 0x8;

// One frame: begin, set the frustum, add the models, then render both passes at once or the
// opaque pass and later the transparent pass. Entries hold a reference on their model until
// their pass ends.
void          ModelSceneBegin      (const NQuillan::C3Vector& scenePosition, const NQuillan::C3Vector& viewDirection);
void          ModelSceneSetFrustum ();   // from the device's view x projection
void          ModelSceneGetFrustum (NQuillan::C4Plane planes[6]);
void          ModelSceneSetFrustumPlanes(const NQuillan::C4Plane planes[6]);
void          ModelAddToScene      (HMODEL model, uint32_t flags);
// A transparent object drawn as draw(arg, object), sorted with the models by priority and distance.
void          ModelSceneAddObject  (const NQuillan::C3Vector& position, int32_t priority, MODELSCENEOBJECTPROC draw,
                                    void* arg, void* object);
void          ModelSceneRender     (CStatus* status);
void          ModelSceneRenderOpaque(CStatus* status);
void          ModelSceneRenderTransparent(CStatus* status);
// What the frame has queued so far: opaque layers (with the scene flags of each, 0 past the end)
// and transparent objects.
uint32_t      ModelSceneOpaqueCount();
uint32_t      ModelSceneOpaqueFlags(uint32_t index);
uint32_t      ModelSceneTransparentCount();
// Stores bias - 1 clamped to -1..1.
void          ModelSetTexLodBias   (float bias);
void          ModelSetProject2dCallback(MODELPROJECT2DCALLBACK callback);

// ---- visibility, bounds and hit tests ----------------------------------------------------------
// 1 when the bounding sphere (or with recurse an attached model's) touches the scene's frustum.
int           ModelIsVisible       (HMODEL model, const NQuillan::C34Matrix& world, float scale, int recurse);
int           ModelIsVisibleAt     (HMODEL model, const NQuillan::C3Vector& position, float angle,
                                    const NQuillan::C3Vector& axis, float scale, int recurse);
// 0 and the outputs untouched when the model is not loaded.
int           ModelGetBoundingBox  (HMODEL model, NQuillan::CAaBox* box);
int           ModelGetExtents      (HMODEL model, NQuillan::CAaBox* box);
int           ModelGetSequenceExtents(HMODEL model, uint32_t sequence, NQuillan::CAaBox* box);
int           ModelGetBoundingSphere(HMODEL model, NQuillan::C3Vector* center, float* radius);
int           ModelHasHitTestShapes(HMODEL model);
// Segments in world space; distances in world units from start.
int           ModelHitTestSphere   (HMODEL model, const NQuillan::C3Vector& start, float scale,
                                    const NQuillan::C3Vector& end, int recurse, float* distance);
int           ModelHitTestShapes   (HMODEL model, const NQuillan::C3Vector& start, float scale,
                                    const NQuillan::C3Vector& end, int recurse, float* distance);
int           ModelHitTestGeometry (HMODEL model, const NQuillan::C3Vector& start, float scale,
                                    const NQuillan::C3Vector& end, int recurse, float* distance);
int           ModelHitTestSphereGeometry(HMODEL model, const NQuillan::C3Vector& start, float scale,
                                    const NQuillan::C3Vector& end, float* distance, int recurse);
// Test flags.
constexpr uint32_t MODEL_HIT_SPHERE      = 0x01;
constexpr uint32_t MODEL_HIT_SHAPES      = 0x02;
constexpr uint32_t MODEL_HIT_GEOMETRY    = 0x04;
constexpr uint32_t MODEL_HIT_CAPPED      = 0x08;   // geometry distance capped by the earlier one
constexpr uint32_t MODEL_HIT_AFTERSHAPES = 0x10;   // geometry after a shapes miss
// 0 miss, 1 sphere, 2 shapes, 3 geometry.
uint32_t      ModelHitTest         (HMODEL model, const NQuillan::C3Vector& start, float scale,
                                    const NQuillan::C3Vector& end, uint32_t flags, float* linePos,
                                    float* centerDistSq, int recurse);

// ---- the model cache ---------------------------------------------------------------------------
// A copy of the cached model of the file, or null.
HMODEL        ModelCacheFind       (const char* fileName, const MODELCREATEPARAMS* params);
void          ModelCacheAdd        (const char* fileName, HMODEL model, uint32_t createFlags, CStatus* status);
// Releases at most four entries unused elsewhere for more than 29,999 ms; true when any went.
int           ModelCacheFlush      (uint32_t now, CStatus* status);
void          ModelCacheRemove     (const char* fileName);
void          ModelCacheClear      ();
uint32_t      ModelCacheCount      ();

// ---- debug shapes and immediate drawing --------------------------------------------------------
HMODEL        ModelCreateBoxModel  (const NQuillan::CAaBox& box, CTexture* texture, uint32_t blendMode);
HMODEL        ModelCreateSphereModel(CTexture* texture, float radius);
void          ModelShowBoundingSphere(HMODEL model);
void          ModelShowBoundingBox (HMODEL model);
void          ModelHideBoundingSphere(HMODEL model);
void          ModelShowHitTestShapes(HMODEL model);
void          ModelHideHitTestShapes(HMODEL model);
// Draws the model now, unsorted, with the caller's view and world transforms.
void          ModelDraw            (HMODEL model, CStatus* status, uint32_t flags);
// Always 0: model render logging is not available.
int           ModelRenderLogEnable (const char* fileName);

// ---- collision data ----------------------------------------------------------------------------
// Null when the image has no (or a damaged) collision section; damage goes to the status.
HCOLLISIONDATA CollisionDataCreateFromImage(const void* image, uint32_t size, CStatus* status);
HCOLLISIONDATA CollisionDataCreateFromMdl(const MDLDATA* mdl);
HCOLLISIONDATA CollisionDataCreateBox(const NQuillan::CAaBox& box);
// Appends the world-space facets of the triangles the world box does not reject.
void          ModelCollide         (HMODEL model, const NQuillan::C34Matrix& world, float scale,
                                    const NQuillan::CAaBox& box, TYGrowableArray<NQuillan::CFacet>* facets);
// True when the segment hits at a fraction at most 1; the fraction of the nearest hit, or the
// largest float when nothing is hit.
int           ModelCollideSegment  (HMODEL model, const NQuillan::C34Matrix& world, const NQuillan::C3Vector& start,
                                    const NQuillan::C3Vector& end, float* fraction);
void          ModelGetCollisionBounds(HMODEL model, NQuillan::CAaBox* box);
void          ModelShowCollision   (HMODEL model, int show);
void          ModelShowCollisionGeoset(HMODEL model, int show);
void          ModelSetGeosetsVisible(HMODEL model, int visible);
// A loaded model of the mesh and its normals; null for a mesh without triangles.
HMODEL        CollisionDisplayCreate(HCOLLISIONDATA collide);
// Custom-geoset draw of the collision bounds.
void          CollisionDisplayDrawBounds(HMODEL model, const NQuillan::C34Matrix& world, void* arg);

// ---- custom geosets ----------------------------------------------------------------------------
// Ids are indices: removing one shifts the later ids down.
void          ModelAddCustomGeoset (HMODEL model, const NQuillan::C3Vector& position, MODELCUSTOMGEOSETPROC callback,
                                    void* arg, uint32_t* id);
void          ModelSetCustomGeosetPosition(HMODEL model, uint32_t id, const NQuillan::C3Vector& position);
void          ModelRemoveCustomGeoset(HMODEL model, uint32_t id);
// ---- animation (forwarded to the instance's animation; recorded while the model loads) ----------
// Sequence starters answer 0 with last error 3 when the model has no animation.
int           ModelSetAnimation          (HMODEL model, uint32_t animation, uint32_t flags);
int           ModelSetRandomAnimation    (HMODEL model, uint32_t animation, uint32_t flags);
int           ModelSetAnimationVariation (HMODEL model, uint32_t animation, uint32_t variation, uint32_t flags);
int           ModelSetBoneAnimation      (HMODEL model, uint32_t animation, uint32_t bone, uint32_t flags);
int           ModelSetRandomBoneAnimation(HMODEL model, uint32_t animation, uint32_t bone, uint32_t flags);
int           ModelSetBoneAnimationVariation(HMODEL model, uint32_t animation, uint32_t variation, uint32_t bone,
                                          uint32_t flags);
int           ModelCopyBoneAnimation     (HMODEL model, uint32_t bone, uint32_t sameAsBone, uint32_t flags);
// With recurse, the models of the visible attachment slots too.
int           ModelSetAnimationTime      (HMODEL model, int32_t ms, int recurse);
int           ModelSetBoneAnimationTime  (HMODEL model, uint32_t bone, int32_t ms, int recurse);
void          ModelSetSpeed              (HMODEL model, float speed, int recurse);
int           ModelSetBoneSpeed          (HMODEL model, uint32_t bone, float speed, int recurse);
void          ModelSetAnimDoneCallback   (HMODEL model, ANIMDONECALLBACK callback, void* arg);
void          ModelSetSequenceCallback   (HMODEL model, uint32_t animation, ANIMSEQCALLBACK callback, void* arg);
void          ModelSetAnimEventCallback  (HMODEL model, ANIMEVENTCALLBACK callback, void* arg, int recurse);
int           ModelSetBoneLookAtPoint    (HMODEL model, uint32_t bone, const NQuillan::C3Vector& point);
int           ModelClearBoneLookAtPoint  (HMODEL model, uint32_t bone);
int           ModelSetBoneLookAtDirection(HMODEL model, uint32_t bone, const NQuillan::C3Vector& direction);
int           ModelClearBoneLookAtDirection(HMODEL model, uint32_t bone);
int           ModelSetAnimationTimeSync  (HMODEL model, uint32_t animation);
int           ModelSetBoneStatusFlag     (HMODEL model, uint32_t bone, int set);

// Queries: 0 (speeds 1.0) when the model is not loaded or has no animation.
int           ModelHasAnimation          (HMODEL model, uint32_t animation);
uint32_t      ModelGetNumAnimations      (HMODEL model);
uint32_t      ModelGetNumAnimationVariations(HMODEL model, uint32_t animation);
int           ModelGetAnimationDuration  (HMODEL model, uint32_t animation, uint32_t* duration);
int           ModelGetAnimationMoveSpeed (HMODEL model, uint32_t animation, float* moveSpeed);
int           ModelGetAnimationName      (HMODEL model, uint32_t animation, char* buffer, uint32_t length);
float         ModelGetAnimationProgress  (HMODEL model);
float         ModelGetSpeed              (HMODEL model);
float         ModelGetBoneSpeed          (HMODEL model, uint32_t bone);
uint32_t      ModelGetNumKeyFrames       (HMODEL model);
int           ModelHasBoneLookAtPoint    (HMODEL model, uint32_t bone);
int           ModelHasBoneLookAtDirection(HMODEL model, uint32_t bone);
int           ModelEventHasKeys          (HMODEL model, uint32_t event);
int           ModelGetBonePivot          (HMODEL model, uint32_t bone, NQuillan::C3Vector* pivot);
int           ModelGetBonePivotWorld     (HMODEL model, uint32_t bone, NQuillan::C3Vector* pivot);
int           ModelGetEventPosition      (HMODEL model, uint32_t event, int modelSpace, NQuillan::C3Vector* position);

// ---- per frame ---------------------------------------------------------------------------------
// Advances the animation by this frame's time (attached models too); 0 when not loaded.
int           ModelAnimate               (HMODEL model);
int           ModelAdvanceAnimation      (HMODEL model, int32_t ms);
int           ModelSuppressAnimEvents    (HMODEL model, int suppress, int recurse);
int           ModelClearBoneTracks       (HMODEL model, int recurse);
void          ModelUpdateEvents          (HMODEL model, const NQuillan::C34Matrix& world);
void          ModelUpdateEventsAt        (HMODEL model, const NQuillan::C3Vector& position, float angle,
                                          const NQuillan::C3Vector& axis, float scale);
void          ModelUpdateCameras         (HMODEL model, const NQuillan::C34Matrix& world);
void          ModelUpdateCamerasAt       (HMODEL model, const NQuillan::C3Vector& position, float angle,
                                          const NQuillan::C3Vector& axis, float scale);
int           ModelAnimLogEnable         (int enable);   // logging is not available: 0

// ---- placement ---------------------------------------------------------------------------------
// Computes the frame's matrices of the instance and its attached models.
void          ModelSetWorldTransform     (HMODEL model, const NQuillan::C34Matrix& world, float scale,
                                          const NQuillan::C3Vector& reference, const NQuillan::C3Vector& direction);
void          ModelSetWorldPosition      (HMODEL model, const NQuillan::C3Vector& position, float angle,
                                          const NQuillan::C3Vector& axis, float scale,
                                          const NQuillan::C3Vector& reference, const NQuillan::C3Vector& direction);
void          ModelSetWorldPositionScaled(HMODEL model, const NQuillan::C3Vector& position, float angle,
                                          const NQuillan::C3Vector& axis, const NQuillan::C3Vector& scale,
                                          const NQuillan::C3Vector& reference, const NQuillan::C3Vector& direction);
// Orientation from the file's mode (0 upright, 1 pitched, 2 aligned to the surface); 0 when not loaded.
int           ModelBuildTransform        (HMODEL model, const NQuillan::C3Vector& position,
                                          const NQuillan::C3Vector& normal, float angle, float scale,
                                          NQuillan::C34Matrix* out);
int           ModelBuildTransformBlended (HMODEL model, const NQuillan::C3Vector& position,
                                          const NQuillan::C3Vector& normal, float angle, float scale,
                                          uint32_t otherMode, float factor, NQuillan::C34Matrix* out);

// ---- attachments ---------------------------------------------------------------------------------
// 1 attached (or recorded while the parent loads); 0 when the parent is not complex, has no such
// link point, or the child is the parent or holds it among its own attached models.
int           ModelAttach                (HMODEL parent, uint32_t id, HMODEL child, float scale);
// Removes the first link of the child at the point (1 also when there was none); its lights go off.
int           ModelDetach                (HMODEL parent, uint32_t id, HMODEL child);
int           ModelDetachLinkPoint       (HMODEL parent, uint32_t id);
void          ModelDetachAll             (HMODEL parent);
int           ModelHasLinkPoint          (HMODEL model, uint32_t id);
// The link point's resting position (its pivot) in the model's own space, before animation and
// world placement; 0 when the model is not loaded, not complex or has no such point.
int           ModelGetLinkPointPosition  (HMODEL model, uint32_t id, NQuillan::C3Vector* position);
// Up to *entries models in attach order, each a new reference for the caller.
int           ModelGetAttachedModels     (HMODEL model, uint32_t id, HMODEL* list, uint32_t* entries);
int           ModelGetNumAttachedModels  (HMODEL model, uint32_t id, uint32_t* count);
uint32_t      ModelGetNumAttachmentSlots (HMODEL model);
void          ModelEnableLights          (HMODEL model, int enable);

// ---- lighting, cameras, lights, emitters -------------------------------------------------------------
void          ModelSetCallback           (HMODEL model, MODELCALLBACK callback, void* arg, int recurse);
// The default lighting around a loaded model's world position.
void          ModelDefaultLightsCallback (HMODEL model, void* arg);
uint32_t      ModelGetNumCameras         (HMODEL model);
// A new reference to the camera the caller's index names, or null.
CCamera*      ModelGetCamera             (HMODEL model, uint32_t index);
int           ModelIsCameraActive        (HMODEL model, uint32_t index);
uint32_t      ModelGetNumLights          (HMODEL model);
// The light's record, locked: the caller unlocks it with GxuLightUnlock.
CGxLight*     ModelLockLight             (HMODEL model, uint32_t index);
// A copy of the light's record (locked and unlocked again); 0 for a simple instance or no light.
int           ModelGetLight              (HMODEL model, uint32_t index, CGxLight* out);
void          ModelSetParticleEmission   (HMODEL model, int on, int recurse);
void          ModelSetRibbonsVisible     (HMODEL model, int visible);
uint32_t      ModelGetNumBones           (HMODEL model);
int           ModelIsBoundingSphereShown (HMODEL model);
int           ModelIsBoundingBoxShown    (HMODEL model);
int           ModelAreHitTestShapesShown (HMODEL model);
typedef int (*MODELENUMOBJECTPROC)(uint32_t objectId, const char* name, void* arg);
void          ModelEnumObjectNames       (HMODEL model, MODELENUMOBJECTPROC callback, void* arg);
int32_t       ModelGetAnimationTime      (HMODEL model, uint32_t animation);
uint32_t      ModelGetCurrentSequence    (HMODEL model);
void          ModelSetMotionBlend        (HMODEL model, int on);
uint32_t      ModelGetMotionBlend        (HMODEL model);
int           ModelHasBone               (HMODEL model, uint32_t bone);

// ---- materials and textures (a change gives the instance its own copy of a shared material) -------
void          ModelSetMaterialColor      (HMODEL model, NQuillan::CImVector color, int recurse);
// True when a slot, ribbon or (with recurse) attached model took the texture, or the call was
// recorded while the model loads. The id must not be 0.
int           ModelReplaceTexture        (HMODEL model, uint32_t replaceableId, CTexture* texture, int recurse);
// Blend layers stay blended when on, else become alpha-keyed.
void          ModelSetLayerMode          (HMODEL model, int on);
void          ModelShowMaterialLayer     (HMODEL model, uint32_t material, uint32_t layer, int show);
void          ModelRestoreBlendModes     (HMODEL model, int recurse);
void          ModelSetBlendMode          (HMODEL model, uint32_t mode, int recurse);
// Masks of MODEL_MAT_* bits; a bit in both ends cleared.
void          ModelSetLayerFlags         (HMODEL model, uint32_t setMask, uint32_t clearMask, int recurse);
uint32_t      ModelGetNumTextures        (HMODEL model);
uint32_t      ModelGetTextureReplaceableId(HMODEL model, uint32_t slot);
int           ModelMaterialIsUnique      (HMATERIAL material);
HMATERIAL     ModelMaterialCopy          (HMATERIAL material);

// ---- appearance ------------------------------------------------------------------------------------
// Nonzero hide hides the file's geosets of that selection group (of the range, both ends included).
void          ModelSetGeosetVisible      (HMODEL model, uint32_t geosetId, int hide);
void          ModelSetGeosetRangeVisible (HMODEL model, uint32_t lowestId, uint32_t highestId, int hide);
// 0 fades the model out, 255 shows it opaque; partly transparent layers blend.
void          ModelSetAlpha              (HMODEL model, uint8_t alpha, int recurse);
uint8_t       ModelGetAlpha              (HMODEL model);   // 255 while loading
void          ModelSetColor              (HMODEL model, uint8_t red, uint8_t green, uint8_t blue, int recurse);
void          ModelGetColor              (HMODEL model, uint8_t* red, uint8_t* green, uint8_t* blue);
void          ModelHighlight             (HMODEL model, uint8_t red, uint8_t green, uint8_t blue);
void          ModelUnhighlight           (HMODEL model);
int           ModelIsHighlighted         (HMODEL model);

// ---- merging -----------------------------------------------------------------------------------------
// Per material, the visible geosets join one geoset the instance owns, and are hidden. 1 when
// recorded while the model loads; 0 for a simple instance.
int           ModelMergeGeosets          (HMODEL model);
