// ModelRecords: the element records of loaded models and the material handles.
#include "Model/ModelPrivate.h"

#include "YMem.h"

// ---- CGeosetShared ---------------------------------------------------------------------------
CGeosetShared::CGeosetShared(const CGeosetShared& other)
    : position(other.position), vertexGroup(other.vertexGroup), normal(other.normal), texCoord(other.texCoord),
      primitive(other.primitive), primitiveVertices(other.primitiveVertices),
      groupMatrixCounts(other.groupMatrixCounts), matrices(other.matrices), boneIndices(other.boneIndices),
      boneWeights(other.boneWeights), skinned(other.skinned), materialId(other.materialId), center(other.center),
      radius(other.radius), selectionGroup(other.selectionGroup), colorIndex(other.colorIndex),
      selectionFlags(other.selectionFlags) {}

CGeosetShared& CGeosetShared::operator=(const CGeosetShared& other) {
  // Without this test, assigning a record to itself would run every array's assignment with the
  // same array as source and destination.
  if (this == &other)
    return *this;
  position          = other.position;
  vertexGroup       = other.vertexGroup;
  normal            = other.normal;
  texCoord          = other.texCoord;
  primitive         = other.primitive;
  primitiveVertices = other.primitiveVertices;
  groupMatrixCounts = other.groupMatrixCounts;
  matrices          = other.matrices;
  boneIndices       = other.boneIndices;
  boneWeights       = other.boneWeights;
  skinned           = other.skinned;
  materialId        = other.materialId;
  center            = other.center;
  radius            = other.radius;
  selectionGroup    = other.selectionGroup;
  colorIndex        = other.colorIndex;
  selectionFlags    = other.selectionFlags;
  return *this;
}

// Last-declared first.
CGeosetShared::~CGeosetShared() {
  // The ten arrays go in the reverse of the order in which the copy constructor fills them; a new
  // array belongs in all three places: copy, assignment and here.
  boneWeights.Clear();
  boneIndices.Clear();
  matrices.Clear();
  groupMatrixCounts.Clear();
  primitiveVertices.Clear();
  primitive.Clear();
  texCoord.Clear();
  normal.Clear();
  vertexGroup.Clear();
  position.Clear();
}

// ---- CGeoset -----------------------------------------------------------------------------------
// A new geoset's matrices never resolve, so a skinned one waits until it is animated this frame.
CGeoset::CGeoset() : m_matrices(ModelMatricesNone()) {}

// ---- CModelTexture -----------------------------------------------------------------------------
CModelTexture::CModelTexture(const CModelTexture& other)
    : m_texture(static_cast<CTexture*>(HandleDuplicate(other.m_texture))), m_replaceableId(other.m_replaceableId) {}

// Needs no self-assignment test, because SetTexture duplicates the incoming handle before it
// closes the old one.
CModelTexture& CModelTexture::operator=(const CModelTexture& other) {
  SetTexture(other.m_texture);
  m_replaceableId = other.m_replaceableId;
  return *this;
}

// The record owns one handle of its own to the texture, taken in SetTexture or the copy
// constructor, and gives it back here.
CModelTexture::~CModelTexture() {
  if (m_texture)
    HandleClose(m_texture);
}

// The caller keeps its own handle; the record stores a duplicate. Duplicating comes first because
// the old and new texture may be the same: closing first could drop the last reference to the
// object about to be kept.
void CModelTexture::SetTexture(CTexture* texture) {
  CTexture* old = m_texture;
  m_texture     = static_cast<CTexture*>(HandleDuplicate(texture));
  if (old)
    HandleClose(old);
}

// ---- materials -----------------------------------------------------------------------------------
void* CModelMaterialShared::operator new(size_t bytes) { return YMemAlloc(bytes, "HMATERIALSHARED", YERR_KIND_TYPE, 0); }
// Names the same tag and kind as operator new above; change the two together.
void  CModelMaterialShared::operator delete(void* ptr) { YMemFree(ptr, "HMATERIALSHARED", YERR_KIND_TYPE, 0); }

void* CModelMaterial::operator new(size_t bytes) { return YMemAlloc(bytes, "HMATERIAL", YERR_KIND_TYPE, 0); }
void  CModelMaterial::operator delete(void* ptr) { YMemFree(ptr, "HMATERIAL", YERR_KIND_TYPE, 0); }

// The shared part is held by handle, so it is closed and not deleted: other materials may hold
// handles to it too.
CModelMaterial::~CModelMaterial() {
  if (m_shared)
    HandleClose(m_shared);
}
