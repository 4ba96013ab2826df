// ModelPrivate: the objects of the model runtime shared by its source files: the instance
// (CModel) with its two forms of per-instance data, the shared model data, the element records,
// materials, deferred operations and the per-draw view of an instance.
#pragma once

#include "Model/Model.h"

#include "Anim/AnimData.h"
#include "Anim/AnimEval.h"
#include "Gxu/GxuLight.h"
#include "Services/Camera.h"
#include "Services/Texture.h"
#include "stpl.h"

#include <cstdint>
#include <cstring>

class CParticleEmitter2;
class CRibbonEmitter;
class CStatus;
struct MDLDATA;

// ---- states of a CModel ----------------------------------------------------------------------
constexpr uint32_t CMODEL_LOADED         = 1;
constexpr uint32_t CMODEL_ASYNC_WAIT     = 2;
constexpr uint32_t CMODEL_COPY_WAIT      = 3;
constexpr uint32_t CMODEL_COPY_WAIT_ANIM = 4;

// ---- per-instance flags (CModelData::m_flags) --------------------------------------------------
constexpr uint32_t MODEL_FLAG_SPHERE    = 0x01;   // the debug bounds model is a sphere
constexpr uint32_t MODEL_FLAG_SCALED    = 0x02;   // normals need renormalising
constexpr uint32_t MODEL_FLAG_COPYANIM  = 0x04;   // on a source while a copy keeps its animation
constexpr uint32_t MODEL_FLAG_HITTESTS  = 0x08;
constexpr uint32_t MODEL_FLAG_ALLHIDDEN = 0x10;
constexpr uint32_t MODEL_FLAG_COMPLEX   = 0x20;

// ---- capacities of the simple form -------------------------------------------------------------
constexpr uint32_t MODEL_SIMPLE_GEOSETS   = 5;
constexpr uint32_t MODEL_SIMPLE_COLORS    = 5;
constexpr uint32_t MODEL_SIMPLE_CUSTOM    = 1;
constexpr uint32_t MODEL_SIMPLE_MATERIALS = 4;
constexpr uint32_t MODEL_SIMPLE_TEXTURES  = 4;

// ---- layer flags (CTexLayer::m_flags) ----------------------------------------------------------
constexpr uint32_t TEXLAYER_UNSHADED     = 0x01;
constexpr uint32_t TEXLAYER_UNFOGGED     = 0x02;
constexpr uint32_t TEXLAYER_NODEPTHTEST  = 0x04;
constexpr uint32_t TEXLAYER_NODEPTHWRITE = 0x08;
constexpr uint32_t TEXLAYER_TWOSIDED     = 0x10;

constexpr uint32_t GEOSET_HIDDEN         = 0x01;   // CGeoset::m_flags
constexpr uint32_t GEOSET_PROJECTED2D    = 0x10;   // CGeosetShared::selectionFlags

// ---- tagged arrays -------------------------------------------------------------------------------
struct MODELTAG_IMOD { static constexpr const char* name = "IMod"; };
struct MODELTAG_MDLF { static constexpr const char* name = "MDLF"; };

// A fixed array whose storage carries a source tag and line instead of its element type's name.
template <class T, class TAG, int LINE>
class TSTaggedArray : public TYFixedArray<T> {
public:
                    TSTaggedArray() = default;
                    TSTaggedArray(const TSTaggedArray& other) : TYFixedArray<T>() { this->Set(other.Count(), other.Data()); }
  TSTaggedArray&    operator=(const TSTaggedArray& other) { TYFixedArray<T>::operator=(other); return *this; }
  const char*       GetAllocName() const override { return TAG::name; }
  int               GetAllocLine() const override { return LINE; }
};

// The element type's name in capacity reports.
template <class T> struct TSModelTypeName;

// Inline storage of at most N elements. A count above the capacity is reported as an array error
// under the element type's name and refused: nothing is ever written past the storage.
template <class T, uint32_t N>
class TSFixedCapArray {
public:
                    TSFixedCapArray()                { m_count = N; }
  uint32_t          Count() const                    { return m_count; }
  static constexpr uint32_t Capacity()               { return N; }
  T*                Data()                           { return m_data; }
  const T*          Data() const                     { return m_data; }
  T&                operator[](uint32_t i)           { return m_data[i < N ? i : 0]; }
  const T&          operator[](uint32_t i) const     { return m_data[i < N ? i : 0]; }
  // 1 when set; 0 (reported, count unchanged) above the capacity.
  int               SetCount(uint32_t count) {
    if (count > N) {
      YErrReportErrorFmt(YERR_INDEX, TSModelTypeName<T>::name, YERR_KIND_TYPE, 1, 1,
                         "index (0x%08X), array size (0x%08X)", (unsigned)count, (unsigned)N);
      return 0;
    }
    m_count = count;
    return 1;
  }

private:
  uint32_t          m_count;
  T                 m_data[N] = {};
};

// ---- element records -------------------------------------------------------------------------------
struct CPrimitive {
  uint32_t          type        = 3;   // GxPrim_Triangles
  uint32_t          vertexCount = 0;   // entries of primitiveVertices it uses
};

typedef TSTaggedArray<NQuillan::C2Vector, MODELTAG_IMOD, 266> CTexCoordSet;

struct CGeosetShared {
  TSTaggedArray<NQuillan::C3Vector, MODELTAG_IMOD, 276> position;
  TSTaggedArray<uint8_t,            MODELTAG_IMOD, 277> vertexGroup;
  TSTaggedArray<NQuillan::C3Vector, MODELTAG_IMOD, 278> normal;
  TSTaggedArray<CTexCoordSet,       MODELTAG_IMOD, 279> texCoord;
  TSTaggedArray<CPrimitive,         MODELTAG_IMOD, 280> primitive;
  TSTaggedArray<uint16_t,           MODELTAG_IMOD, 281> primitiveVertices;
  TSTaggedArray<uint32_t,           MODELTAG_IMOD, 282> groupMatrixCounts;
  TSTaggedArray<uint32_t,           MODELTAG_IMOD, 283> matrices;
  TSTaggedArray<uint32_t,           MODELTAG_IMOD, 284> boneIndices;
  TSTaggedArray<uint32_t,           MODELTAG_IMOD, 285> boneWeights;
  uint32_t          skinned        = 0;
  uint32_t          materialId     = 0;
  NQuillan::C3Vector center        = NQuillan::C3Vector(0.0f);
  float             radius         = 0.0f;
  uint32_t          selectionGroup = 0;
  uint32_t          colorIndex     = 0;
  uint32_t          selectionFlags = 0;

                    CGeosetShared() = default;
                    CGeosetShared(const CGeosetShared& other);
  CGeosetShared&    operator=(const CGeosetShared& other);
                    ~CGeosetShared();
};

struct CGeoset {
  uint32_t          m_matrices;            // matrix-pool handle
  uint32_t          m_flags = 0;           // GEOSET_HIDDEN
                    CGeoset();
};

struct CCustomGeoset {
  NQuillan::C3Vector m_position = NQuillan::C3Vector(0.0f);
  MODELCUSTOMGEOSETPROC m_callback = nullptr;
  void*             m_arg      = nullptr;
};

struct CTexSlot {
  uint32_t          op       = 1;    // texture blend operation (EGxTexBlend)
  int32_t           texIndex = -1;   // index into the instance's textures, -1 none
};

struct CTexLayer {
  uint32_t          m_coordMode = 6;
  uint32_t          m_flags     = 0;   // TEXLAYER_*
  uint32_t          m_blend     = 0;   // EGxBlend
  CTexSlot          m_slot[2];
  uint8_t           m_alpha     = 255;
};

struct CTexStageShared {
  int32_t           texAnimId = -1;
  int32_t           coordSet  = 0;   // -1 none
  uint32_t          animated  = 0;   // the stage's texture transform mode (EGxXformStyle)
  uint32_t          texMode   = 0;   // bit 0 sphere map, bit 1 the model texture LOD bias
};

struct CTexLayerShared {
  uint32_t          m_blend = 0;
  CTexStageShared   m_stage[2];
};

// One texture slot of an instance; the slot holds one reference on its texture.
struct CModelTexture {
  CTexture*         m_texture       = nullptr;
  uint32_t          m_replaceableId = 0;

                    CModelTexture() = default;
                    CModelTexture(const CModelTexture& other);
  CModelTexture&    operator=(const CModelTexture& other);
                    ~CModelTexture();
  void              SetTexture(CTexture* texture);   // adds a reference, releases the old one
};

struct CBoundsData {
  NQuillan::C3Vector min    = NQuillan::C3Vector(0.0f);
  NQuillan::C3Vector max    = NQuillan::C3Vector(0.0f);
  NQuillan::C3Vector center = NQuillan::C3Vector(0.0f);
  float             radius  = 0.0f;
};

struct CHitTest {
  uint32_t          type   = 0;   // 0 box, 1 cylinder, 2 sphere, 3 plane
  NQuillan::C3Vector a     = NQuillan::C3Vector(0.0f);
  NQuillan::C3Vector b     = NQuillan::C3Vector(0.0f);
  float             radius = 0.0f;
};

struct LINKUNIQUE {
  TYLink<LINKUNIQUE> m_link;
  HMODEL            m_model;
  float             m_scale;
};
typedef TYList<LINKUNIQUE, &LINKUNIQUE::m_link> LINKLIST;

template <> struct TSModelTypeName<CGeoset>       { static constexpr const char* name = "CGeoset"; };
template <> struct TSModelTypeName<CGeosetColor>  { static constexpr const char* name = "CGeosetColor"; };
template <> struct TSModelTypeName<CCustomGeoset> { static constexpr const char* name = "CCustomGeoset"; };
template <> struct TSModelTypeName<HMATERIAL>     { static constexpr const char* name = "HMATERIAL"; };
template <> struct TSModelTypeName<CModelTexture> { static constexpr const char* name = "CModelTexture"; };

// ---- materials -------------------------------------------------------------------------------------
class CModelMaterialShared : public CHandleObject {
public:
  static void*      operator new   (size_t bytes);   // tagged "HMATERIALSHARED"
  static void       operator delete(void* ptr);

  TYGrowableArray<CTexLayerShared> m_layers;
  uint32_t          m_priorityPlane = 0;
};

class CModelMaterial : public CHandleObject {
public:
                    ~CModelMaterial() override;      // releases the shared material
  static void*      operator new   (size_t bytes);   // tagged "HMATERIAL"
  static void       operator delete(void* ptr);

  TYGrowableArray<CTexLayer> m_layers;
  HMATERIALSHARED   m_shared = nullptr;
  NQuillan::CImVector m_color;                       // 0: no material colour
};

// ---- shared model data -----------------------------------------------------------------------------
class CModelShared : public CHandleObject {
public:
                    CModelShared();
                    ~CModelShared() override;
  const char*       GetName() const override { return m_name; }
  static void*      operator new   (size_t bytes);   // tagged "HMODELSHARED"
  static void       operator delete(void* ptr);

  TYFixedArray<CBoundsData>   m_seqBounds;
  TYFixedArray<int32_t>       m_linkPoints;         // attachment index by id, -1 none
  TSTaggedArray<NQuillan::C3Vector, MODELTAG_IMOD, 376> m_pivots;
  TYFixedArray<CHitTest>      m_hitTests;
  TYFixedArray<CGeosetShared> m_geosets;
  TYFixedArray<uint32_t>      m_emitterPivots;      // object id of each particle emitter
  TYFixedArray<uint32_t>      m_ribbonPivots;       // object id of each ribbon
  TYFixedArray<uint32_t>      m_extra;
  uint32_t          m_numBoneMatrices = 1;
  uint32_t          m_numTexAnims     = 0;
  uint32_t          m_orientation     = 0;
  HOBJECT           m_collision       = nullptr;   // HCOLLISIONDATA
  char              m_name[260];
  CBoundsData       m_bounds;
  uint8_t           m_numGeosets      = 0;
  uint8_t           m_numLayers       = 0;
};

// ---- per-instance data -----------------------------------------------------------------------------
struct CModelData {
  MODELCALLBACK     m_callback;
  void*             m_callbackArg;
  uint32_t          m_flags;
  NQuillan::C34Matrix m_world;
  uint32_t          m_texMatrices;        // matrix-pool handle of the texture-animation matrices
  HANIM             m_anim           = nullptr;
  HMODEL            m_boundsModel    = nullptr;
  int32_t           m_reserved       = -1;
  HMODEL            m_collisionModel = nullptr;

                    CModelData();
  void              CopyHeader   (const CModelData& source);
  void              ReleaseHeader();
  bool              IsComplex() const { return (m_flags & MODEL_FLAG_COMPLEX) != 0; }
};

struct CModelSimple : CModelData {
  TSFixedCapArray<CGeoset, MODEL_SIMPLE_GEOSETS>        m_geosets;
  TSFixedCapArray<CGeosetColor, MODEL_SIMPLE_COLORS>    m_colors;
  TSFixedCapArray<CCustomGeoset, MODEL_SIMPLE_CUSTOM>   m_custGeosets;
  TSFixedCapArray<HMATERIAL, MODEL_SIMPLE_MATERIALS>    m_materials;
  TSFixedCapArray<CModelTexture, MODEL_SIMPLE_TEXTURES> m_textures;

                    CModelSimple();                        // every count 0
                    CModelSimple(const CModelSimple& source);
                    ~CModelSimple();
  static void*      operator new   (size_t bytes);
  static void       operator delete(void* ptr);
};

struct CModelComplex : CModelData {
  TYGrowableArray<CGeoset>       m_geosets;
  TYGrowableArray<CGeosetShared> m_ownGeosets;
  TYGrowableArray<CGeosetColor>  m_colors;
  TYGrowableArray<CCustomGeoset> m_custGeosets;
  TYGrowableArray<HMATERIAL>     m_materials;
  TYGrowableArray<CModelTexture> m_textures;
  TYFixedArray<HGXULIGHT>        m_lights;
  TYFixedArray<LINKLIST>         m_attachments;
  TSTaggedArray<uint8_t, MODELTAG_MDLF, 484> m_attachStatus;
  TYFixedArray<CParticleEmitter2*> m_emitters;
  TYFixedArray<CRibbonEmitter*>  m_ribbons;
  TYFixedArray<HCAMERA>          m_cameras;
  TYFixedArray<int32_t>          m_cameraMap;
  TYFixedArray<NQuillan::C34Matrix> m_hitTestXforms;
  int32_t           m_hitTestGeoset = -1;   // index in m_geosets of the shown hit-test shapes

                    CModelComplex();
                    CModelComplex(const CModelComplex& source);
  explicit          CModelComplex(const CModelSimple& source);
                    ~CModelComplex();
  static void*      operator new   (size_t bytes);
  static void       operator delete(void* ptr);
};

// ---- deferred operations ------------------------------------------------------------------------
constexpr uint32_t MODEL_MOD_KINDS    = 40;
constexpr uint32_t MODEL_MOD_ARGBYTES = 32;   // room for every kind with pointer-sized handles
constexpr uint32_t MODEL_MOD_MAXARGS  = 4;

enum EModelModArg {
  MODARG_INT = 0, MODARG_HANDLE = 1, MODARG_FLOAT = 2, MODARG_VECTOR = 3, MODARG_BYTE = 4,
  MODARG_COLOR = 5, MODARG_POINTER = 6, MODARG_BYTE2 = 7, MODARG_END = 8
};

constexpr uint32_t MODELMOD_FINISHCOPY = 7;

struct CModelModItem {
  TYLink<CModelModItem> m_link;
  uint32_t          m_kind;
  alignas(8) uint8_t m_args[MODEL_MOD_ARGBYTES];
};
typedef TYList<CModelModItem, &CModelModItem::m_link> MODLIST;

// The stored arguments of one item, read back by position in the kind's argument list.
class CModelModArgs {
public:
                    CModelModArgs(uint32_t kind, const uint8_t* bytes) : m_kind(kind), m_bytes(bytes) {}
  int32_t           Int    (uint32_t pos) const;
  HOBJECT           Handle (uint32_t pos) const;
  float             Float  (uint32_t pos) const;
  const NQuillan::C3Vector* Vector(uint32_t pos) const;
  uint8_t           Byte   (uint32_t pos) const;
  const NQuillan::CImVector* Color(uint32_t pos) const;
  void*             Pointer(uint32_t pos) const;

private:
  uint32_t          m_kind;
  const uint8_t*    m_bytes;
};

typedef void (*MODELMODPROC)(HMODEL model, const CModelModArgs& args);

// The argument types of a kind (MODARG_END terminated) and their byte offsets.
const uint8_t*    ModelModArgTypes  (uint32_t kind);
uint32_t          ModelModArgOffset (uint32_t kind, uint32_t pos);
// Each owner registers the operation that replays its kinds.
void              ModelRegisterMod  (uint32_t kind, MODELMODPROC proc);
void              ModelQueueMod     (HMODEL model, uint32_t kind, ...);
void              ModelReplayMods   (HMODEL model);
void              ModelDropMods     (HMODEL model);
// Forgets the queued finishing of a waiting copy (its item's reference on the copy goes too).
void              ModelDropFinishCopy(HMODEL source, HMODEL copy);
void              ModelFreeModPool  ();
uint32_t          ModelModPoolCount ();

// ---- the instance ----------------------------------------------------------------------------------
class CModel : public CHandleObject {
public:
                    CModel() = default;
                    ~CModel() override;
  static void*      operator new   (size_t bytes);   // tagged "HMODEL"
  static void       operator delete(void* ptr);

  // CModelSimple or CModelComplex when loaded; the read request while it loads; a counted
  // reference to the source model while a copy waits.
  void*             m_data   = nullptr;
  MODELCREATEPARAMS* m_params = nullptr;
  HMODELSHARED      m_shared = nullptr;
  uint32_t          m_state  = 0;
  MODLIST           m_mods;
};

inline CModel*     ModelObject(HMODEL model)  { return static_cast<CModel*>(model); }
inline CModelData* ModelDataOf(CModel* model) {
  return model->m_state == CMODEL_LOADED ? static_cast<CModelData*>(model->m_data) : nullptr;
}

// The loader gives a pending read back through this when a model is destroyed while it loads.
typedef void (*MODELRELEASEASYNCPROC)(CModel* model);
extern MODELRELEASEASYNCPROC g_modelReleaseAsync;

// The default lighting callback: the light service's selection around the point.
void              ModelDefaultLightingCallback(void* arg, const NQuillan::C3Vector& scenePosition, float x, float y,
                                              float z, uint32_t count);

// ---- objects and copies ---------------------------------------------------------------------------
HMODELSHARED      ModelSharedCreate (const char* name);   // one reference
void              ModelDestroyData  (CModelData* data);   // by its form
// A new CModel sharing the source's data (no reference yet): loaded at once, or waiting.
CModel*           ModelNewCopy      (CModel* source);
void              ModelFinishCopy   (CModel* copy, CModel* source);
// Geometry of a custom geoset into `geoset`.
void              ModelSetCustomGeometry(CGeosetShared* geoset, uint32_t vertexCount, const NQuillan::C3Vector* positions,
                                         const NQuillan::C3Vector* normals, const NQuillan::C2Vector* texCoords,
                                         uint32_t primType, const uint16_t* indices, uint32_t indexCount,
                                         uint32_t materialId);
void              ModelSwitchLightsOff(HMODEL model);

// ---- drawing ---------------------------------------------------------------------------------------
// The per-draw view of one instance.
struct CModelRenderData {
  CGeoset*          geosets     = nullptr;
  CGeosetColor*     colors      = nullptr;
  uint32_t          numGeosets  = 0;
  uint32_t          numColors   = 0;
  HMATERIAL*        materials   = nullptr;
  uint32_t          numMaterials = 0;
  CModelTexture*    textures    = nullptr;
  uint32_t          numTextures = 0;
  HMODEL            model       = nullptr;
  CModelData*       data        = nullptr;
  CModelShared*     shared      = nullptr;
  uint32_t          flags       = 0;

  // Sets every field (a record is reused from draw to draw); false when the model is not loaded.
  bool              Init(HMODEL model, uint32_t renderFlags);
};

// Render flag 0x8 (fog off for everything drawn) when the device's fog is off as a pass begins:
// a layer without "Unfogged" takes the fog of the scene that draws it and never turns it on.
uint32_t          ModelRenderSceneFog();

// Scene statics the draws read.
extern NQuillan::C3Vector s_scenePosition;
extern float      s_texLodBias;
extern bool       s_verticesLocked;

void              ModelRenderGeosetLayer (const CModelRenderData& rd, CGeoset* geoset, const CGeosetShared* geoShared,
                                          uint32_t layer, int setStates, int newVertices, CStatus* status);
void              ModelRenderGeosetLayers(const CModelRenderData& rd, CGeoset* geoset, const CGeosetShared* geoShared,
                                          uint32_t layer, int newVertices, CStatus* status);
void              ModelRenderTransparentGeoset(const CModelRenderData& rd, CGeoset* geoset,
                                               const CGeosetShared* geoShared, CStatus* status);
void              ModelRenderCustomGeoset(HMODEL model, const CCustomGeoset* object);
// Ends the opaque pass's reuse of locked vertex and index pointers.
void              ModelRenderUnlockVertices();
// True when the material's layers share alpha and coordinate sets (drawn under one lock).
bool              ModelMaterialSharesSetup(const CModelMaterial* material);

// ---- collision data ------------------------------------------------------------------------------
class CCollisionData : public CHandleObject {
public:
  static void*      operator new   (size_t bytes);   // tagged "HCOLLISIONDATA"
  static void       operator delete(void* ptr);

  TYGrowableArray<NQuillan::C3Vector> m_vertices;    // at most 65535
  TYGrowableArray<uint16_t>           m_indices;     // three per triangle, each below the vertex count
  TYGrowableArray<NQuillan::C3Vector> m_normals;     // one per triangle
  NQuillan::CAaBox                    m_bounds;
};

inline CCollisionData* ModelCollisionOf(const CModelShared* shared) {
  return shared ? static_cast<CCollisionData*>(shared->m_collision) : nullptr;
}

// ---- the model scene and its neighbours -----------------------------------------------------------
// Hooks of the particle code, deferred kinds, the frame's pools; at shut-down the pools' references.
void              ModelSceneInitialize();
void              ModelSceneDestroy   ();
void              ModelDebugInitialize();
void              ModelCollisionInitialize();
// The order in which a binary heap that compares only ranks gives back entries 0 .. n - 1 pushed
// in turn with ranks[i]: smaller ranks first, ties as the heap's moves leave them. heap is
// scratch of 2 * (n + 1) elements; order receives the entries' numbers.
void              ModelSceneHeapOrder(const uint32_t* ranks, uint32_t n, uint32_t* heap, uint32_t* order);
// The scene's view planes and its position, read by the visibility tests.
const NQuillan::C4Plane* ModelSceneViewPlanes();
// The current bounds: the current sequence's when per-sequence bounds apply, else the file's.
const CBoundsData& ModelCurrentBounds(const CModelData* data, const CModelShared* shared);
// The debug sphere model around a centre.
HMODEL            ModelCreateSphereModelAt(CTexture* texture, const NQuillan::C3Vector& center, float radius,
                                           uint32_t blendMode);

// A null model handle of a public operation: the fatal parameter error "modelptr".
#define MODEL_PTR_CHECK(model)                                                                       \
  do {                                                                                               \
    if (!(model)) {                                                                                  \
      YErrSetLastError(87);                                                                          \
      YPARAMCHECK(false, "modelptr");                                                                \
    }                                                                                                \
  } while (0)

// ---- the model cache ------------------------------------------------------------------------------
// ModelCacheAdd at a given tick count.
void              ModelCacheAddAt     (const char* fileName, HMODEL model, uint32_t createFlags, uint32_t now,
                                       CStatus* status);
// The params' sequence, bone and camera name tables onto an instance with an animation.
void              ModelApplyNameTables(CModelData* data, const MODELCREATEPARAMS* params);
// ---- animation, placement and the frame's matrices ------------------------------------------------
// Walks into attached models stop at this depth, whatever the links say.
constexpr uint32_t MODEL_WALK_DEPTH = 32;
extern uint32_t   g_modelWalkDepth;

void              ModelAnimInitialize();   // registers the deferred kinds, resets the pools
void              ModelAnimDestroy   ();
void              ModelAttachRegisterMods();
void              ModelMiscRegisterMods();
void              ModelMaterialsRegisterMods();
void              ModelAppearanceRegisterMods();
void              ModelMergeRegisterMods();
// Gives the slot its own copy of a shared material (one reference less on the old one).
void              ModelMaterialMakeUnique(HMATERIAL* slot);
// Whether an attachment slot shows this frame; asks the animation once per frame and slot.
bool              ModelSlotVisible   (CModelData* data, uint32_t slot);
// The pivot of a slot's link point in the model's space; false when the animation or the pivots
// do not name one.
bool              ModelSlotPivot     (const CModelComplex* complex, const CModelShared* shared, uint32_t slot,
                                      NQuillan::C3Vector* pivot);

// fn(child) for every link of every slot of a complex instance, in slot and list order; with
// visibleOnly, slots the animation hides are skipped.
template <class F>
void ModelForEachLinked(CModelData* data, bool visibleOnly, F fn) {
  if (!data || !data->IsComplex() || g_modelWalkDepth >= MODEL_WALK_DEPTH)
    return;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  ++g_modelWalkDepth;
  for (uint32_t slot = 0; slot < complex->m_attachments.Count(); ++slot) {
    if (visibleOnly && !ModelSlotVisible(complex, slot))
      continue;
    LINKLIST& links = complex->m_attachments[slot];
    for (LINKUNIQUE* link = links.Head(); link; link = links.Next(link))
      if (link->m_model)
        fn(link->m_model);
  }
  --g_modelWalkDepth;
}

// The geoset, colour, material and texture arrays of either form.
void              ModelInstanceArrays  (CModelData* data, CModelRenderData* view);
void              ModelCalcMatrices    (CModelData* data, CModelShared* shared, const NQuillan::C3Vector* reference,
                                        const NQuillan::C3Vector* direction);
void              ModelPlaceAttached   (HMODEL model, uint32_t slotTransform, float scale, uint32_t scaled,
                                        const NQuillan::C3Vector* reference, const NQuillan::C3Vector* direction);
void              ModelUpdateDebugModel(HMODEL model);
void              ModelMatricesReset   ();
uint32_t          ModelTransformPoolInUse();
uint32_t          ModelLayerPoolInUse  ();
