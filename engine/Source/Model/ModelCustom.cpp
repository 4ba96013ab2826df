// ModelCustom: copies of models, models and meshes built from caller geometry, and the material
// builder they use.
#include "Model/ModelPrivate.h"

#include "Quillan/CMath.h"

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// Builds models from geometry handed in by callers, and copies of existing models.
// ModelCreateCustom allocates a simple instance with one geoset, fills its material, colour and
// geometry, computes the bounds and only then marks it loaded. ModelAddCustomMesh instead appends
// one mesh to an existing complex instance. Both go through ModelCreateMaterial and
// ModelSetCustomGeometry, and the material and colour indices stored in the geoset tie the pieces
// together.
constexpr const char* CUSTOM_MODEL_NAME = "Custom Built Model";

// Caller material flags to layer flags, as the file's shading flags map.
uint32_t LayerFlags(uint32_t materialFlags) {
  uint32_t flags = 0;
  if (materialFlags & MODEL_MAT_UNSHADED)
    flags |= TEXLAYER_UNSHADED;
  if (materialFlags & MODEL_MAT_TWOSIDED)
    flags |= TEXLAYER_TWOSIDED;
  if (materialFlags & MODEL_MAT_UNFOGGED)
    flags |= TEXLAYER_UNFOGGED;
  if (materialFlags & MODEL_MAT_NODEPTHTEST)
    flags |= TEXLAYER_NODEPTHTEST;
  if (materialFlags & MODEL_MAT_NODEPTHWRITE)
    flags |= TEXLAYER_NODEPTHWRITE;
  return flags;
}

// The box around every vertex of every shared geoset; zero bounds when there are none.
void CalcCustomBounds(CModelShared* shared) {
  CBoundsData& bounds = shared->m_bounds;
  bounds              = CBoundsData();
  // The first vertex seeds both corners, so zero does not get into the box when the vertices all
  // lie on one side of the origin. Vertices at x 5 and 9 give 5 to 9, not 0 to 9.
  bool first          = true;
  for (uint32_t g = 0; g < shared->m_geosets.Count(); ++g) {
    const CGeosetShared& geoset = shared->m_geosets[g];
    for (uint32_t i = 0; i < geoset.position.Count(); ++i) {
      const C3Vector& v = geoset.position.Data()[i];
      if (first) {
        bounds.min = bounds.max = v;
        first                   = false;
      }
      bounds.min = C3Vector(std::min(bounds.min.x, v.x), std::min(bounds.min.y, v.y), std::min(bounds.min.z, v.z));
      bounds.max = C3Vector(std::max(bounds.max.x, v.x), std::max(bounds.max.y, v.y), std::max(bounds.max.z, v.z));
    }
  }
  bounds.center = (bounds.min + bounds.max) * 0.5f;
  // The sphere is centred on the box and reaches the farthest vertex, which can be nearer than the
  // box's corners. Squared distances are compared, so one square root at the end is enough.
  float largest = 0.0f;
  for (uint32_t g = 0; g < shared->m_geosets.Count(); ++g) {
    const CGeosetShared& geoset = shared->m_geosets[g];
    for (uint32_t i = 0; i < geoset.position.Count(); ++i)
      largest = std::max(largest, (geoset.position.Data()[i] - bounds.center).SquaredMag());
  }
  bounds.radius = NQuillan::CMath::sqrt(largest);
}

}  // namespace

// ---- copies ----------------------------------------------------------------------------------------
HMODEL ModelCopy(HMODEL source, uint32_t flags) {
  if (!source)
    return nullptr;
  CModel*     from   = ModelObject(source);
  // Null while the source has no data yet. The COPYANIM flag is on the source just for the
  // ModelNewCopy call and is cleared right after, so a later copy made without MODEL_COPY_KEEPANIM
  // does not see it.
  CModelData* loaded = ModelDataOf(from);
  if (loaded && (flags & MODEL_COPY_KEEPANIM))
    loaded->m_flags |= MODEL_FLAG_COPYANIM;
  CModel* copy = ModelNewCopy(from);
  if (copy->m_state != CMODEL_LOADED && (flags & MODEL_COPY_KEEPANIM))
    copy->m_state = CMODEL_COPY_WAIT_ANIM;
  if (loaded)
    loaded->m_flags &= ~MODEL_FLAG_COPYANIM;
  HMODEL handle = HandleCreate(copy);
  // A copy that is not loaded yet is queued on the source by its handle, so the caller has the
  // handle at once and the copy is finished later.
  if (copy->m_state != CMODEL_LOADED)
    ModelQueueMod(source, MODELMOD_FINISHCOPY, handle);
  return handle;
}

// ---- materials -------------------------------------------------------------------------------------
HMATERIAL ModelCreateMaterial(CModelTexture* slot, uint32_t textureIndex, CTexture* texture, uint32_t blendMode,
                              uint32_t materialFlags, uint32_t replaceableId) {
  YPARAMCHECK(slot, "slot");
  slot->SetTexture(texture);
  slot->m_replaceableId = replaceableId;

  CModelMaterialShared* shared = new CModelMaterialShared;
  CTexLayerShared*      sl     = shared->m_layers.New();
  sl->m_blend                  = blendMode;
  sl->m_stage[0].texAnimId     = -1;
  sl->m_stage[0].coordSet      = 0;

  CModelMaterial* material   = new CModelMaterial;
  material->m_shared         = static_cast<HMATERIALSHARED>(HandleCreate(shared));
  CTexLayer* layer           = material->m_layers.New();
  layer->m_coordMode         = 2;
  layer->m_flags             = LayerFlags(materialFlags);
  layer->m_blend             = blendMode;
  layer->m_slot[0].op        = 1;
  // textureIndex must be the position of slot in the owner's texture array, since the layer finds
  // its texture by number and not by pointer.
  layer->m_slot[0].texIndex  = (int32_t)textureIndex;
  return static_cast<HMATERIAL>(HandleCreate(material));
}

// ---- custom geometry --------------------------------------------------------------------------------
void ModelSetCustomGeometry(CGeosetShared* geoset, uint32_t vertexCount, const C3Vector* positions,
                            const C3Vector* normals, const C2Vector* texCoords, uint32_t primType,
                            const uint16_t* indices, uint32_t indexCount, uint32_t materialId) {
  // A null array becomes a zero count, whatever vertexCount says, so a missing stream is stored as
  // empty.
  geoset->position.Set(positions ? vertexCount : 0, positions);
  geoset->normal.Set(normals ? vertexCount : 0, normals);
  geoset->texCoord.SetCount(1);
  geoset->texCoord[0].Set(texCoords ? vertexCount : 0, texCoords);
  geoset->primitive.SetCount(1);
  geoset->primitive[0].type        = primType;
  // Counts indices, not vertices: a box of 24 vertices and 36 indices stores 36.
  geoset->primitive[0].vertexCount = indices ? indexCount : 0;
  geoset->primitiveVertices.Set(indices ? indexCount : 0, indices);
  geoset->materialId = materialId;
}

namespace {

// A loaded custom model: one shared geoset, a simple instance with one geoset, colour, material
// and texture slot.
CModel* AllocCustom(const char* name) {
  CModel* model   = new CModel;
  model->m_shared = ModelSharedCreate(name ? name : CUSTOM_MODEL_NAME);
  model->m_shared->m_geosets.SetCount(1);
  model->m_shared->m_numBoneMatrices = 1;
  model->m_shared->m_numGeosets      = 1;
  CModelSimple* data = new CModelSimple;
  data->m_geosets.SetCount(1);
  data->m_colors.SetCount(1);
  data->m_materials.SetCount(1);
  data->m_textures.SetCount(1);
  // The state is left to the caller, which sets CMODEL_LOADED once the geometry is in.
  model->m_data = data;
  return model;
}

}  // namespace

HMODEL ModelCreateCustom(const char* name, uint32_t vertexCount, const C3Vector* positions, const C3Vector* normals,
                         const C2Vector* texCoords, uint32_t primType, const uint16_t* indices, uint32_t indexCount,
                         CTexture* texture, uint32_t blendMode, uint32_t materialFlags, CImVector color,
                         uint32_t replaceableId) {
  CModel*       model = AllocCustom(name);
  CModelSimple* data  = static_cast<CModelSimple*>(model->m_data);
  data->m_materials[0] = ModelCreateMaterial(&data->m_textures[0], 0, texture, blendMode, materialFlags, replaceableId);
  data->m_colors[0].m_color = color;
  ModelSetCustomGeometry(&model->m_shared->m_geosets[0], vertexCount, positions, normals, texCoords, primType, indices,
                         indexCount, 0);
  // Needs the positions in place, so it follows ModelSetCustomGeometry.
  CalcCustomBounds(model->m_shared);
  model->m_state = CMODEL_LOADED;
  return HandleCreate(model);
}

int ModelAddCustomMesh(HMODEL model, uint32_t vertexCount, const C3Vector* positions, const C3Vector* normals,
                       const C2Vector* texCoords, uint32_t primType, const uint16_t* indices, uint32_t indexCount,
                       CTexture* texture, uint32_t blendMode, uint32_t materialFlags, CImVector color,
                       uint32_t replaceableId) {
  YPARAMCHECK(model, "model");
  // Returns 0 before anything has changed when the model has no data yet or is a simple instance.
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data || !data->IsComplex())
    return 0;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  uint32_t       slot    = complex->m_textures.Count();
  // The array grows before the address of its new element is taken, as growth may move the
  // elements.
  complex->m_textures.SetCount(slot + 1);
  HMATERIAL material = ModelCreateMaterial(&complex->m_textures[slot], slot, texture, blendMode, materialFlags,
                                           replaceableId);
  // Read before the append, the count is the index the new material gets: with 3 materials
  // present, 3.
  uint32_t  materialId = complex->m_materials.Count();
  *complex->m_materials.New() = material;
  CGeosetShared* geoset = complex->m_ownGeosets.New();
  ModelSetCustomGeometry(geoset, vertexCount, positions, normals, texCoords, primType, indices, indexCount, materialId);
  geoset->colorIndex = complex->m_colors.Count();
  // The new instance geoset pairs with the new own geoset by position: DrawGeosets takes entry i
  // past the file's geosets from m_ownGeosets[i - fromFile], so both arrays must grow together.
  complex->m_geosets.New();
  complex->m_colors.New()->m_color = color;
  return 1;
}
