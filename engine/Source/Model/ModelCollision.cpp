// ModelCollision: the collision mesh of a model file (from a binary image's "CLID" section, a
// parsed model or a box), the box and segment queries against it in world space, its debug
// displays, and the instance's custom geosets that one of those displays uses.
#include "Model/ModelPrivate.h"

#include "Base/Status.h"
#include "Gxu/Gxu.h"
#include "MDLFile/MDLCollision.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "YMem.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CAaBox;
using NQuillan::CFacet;

namespace {

// These numbers tie a queued call to its handler: the setters pass one to ModelQueueMod, and
// ModelCollisionInitialize registers the handler under the same one. The three must stay distinct.
constexpr uint32_t KIND_SHOWCOLLISION   = 37;
constexpr uint32_t KIND_COLLISIONGEOSET = 38;
constexpr uint32_t KIND_GEOSETSVISIBLE  = 39;
// About 2.4e-7; a shorter normal or segment is treated as having no direction, which avoids
// dividing by a length near zero.
constexpr float    DEGENERATE           = 1.0f / (1 << 22);

// The fixed triangles of a box over vertices numbered x + 2y + 4z, counter-clockwise from outside.
constexpr uint16_t s_boxIndices[36] = {4, 6, 0, 0, 6, 2, 4, 0, 5, 5, 0, 1, 0, 2, 1, 1, 2, 3,
                                       2, 6, 3, 3, 6, 7, 1, 3, 5, 5, 3, 7, 5, 7, 4, 4, 7, 6};

CAaBox BoundsOf(const TYGrowableArray<C3Vector>& vertices) {
  return vertices.Count() ? CAaBox(vertices.Data(), vertices.Count()) : CAaBox();
}

// The caller owns the returned handle, and the builders give it back with HandleClose when their
// data fails a check.
HCOLLISIONDATA NewCollision() { return static_cast<HCOLLISIONDATA>(HandleCreate(new CCollisionData)); }

// ---- reading the section ----
class CChunkReader {
public:
  CChunkReader(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}
  // The subtraction cannot wrap, because m_at moves only after a check against the bytes left and
  // so stays at or below m_size.
  bool     Word(uint32_t* out) {
    if (m_size - m_at < 4)
      return false;
    std::memcpy(out, m_data + m_at, 4);
    m_at += 4;
    return true;
  }
  // count elements of elementSize bytes, checked against what is left before anything is allocated.
  template <class T>
  bool     Array(uint32_t count, uint32_t elementSize, TYGrowableArray<T>* out) {
    // The product is taken in 64 bits: a count of 0x80000000 with 2-byte elements would be 0 in 32
    // bits and pass the check.
    if ((uint64_t)count * elementSize > m_size - m_at)
      return false;
    // The raw copy is right only when T occupies exactly elementSize bytes, as with the 12-byte
    // vectors and 2-byte indices read by ReadChunks.
    out->SetCount(count);
    if (count)   // an empty array has no storage to copy into
      std::memcpy(out->Data(), m_data + m_at, (size_t)count * elementSize);
    m_at += count * elementSize;
    return true;
  }
  bool     AtEnd() const { return m_at == m_size; }

private:
  const uint8_t* m_data;
  uint32_t       m_size;
  uint32_t       m_at = 0;
};

// The first check the section fails, or null.
const char* ReadChunks(CChunkReader& in, CCollisionData* c) {
  // The chunks must come in the order vertices, triangles, normals, each as a tag, a count and the
  // elements. A failure can leave the earlier arrays filled, so the caller has to discard the
  // object when a message comes back.
  uint32_t tag = 0, count = 0;
  if (!in.Word(&tag) || tag != MDLTag("VRTX"))
    return "collision section: first chunk is not VRTX";
  // Triangle indices are 16 bits wide, so this limit keeps each vertex within their reach.
  if (!in.Word(&count) || count > 0xFFFF)
    return "collision section: vertex count above 0xFFFF";
  if (!in.Array(count, 12, &c->m_vertices))
    return "collision section: vertices overrun the section";
  if (!in.Word(&tag) || tag != MDLTag("TRI "))
    return "collision section: second chunk is not TRI";
  if (!in.Word(&count) || !in.Array(count, 2, &c->m_indices))
    return "collision section: indices overrun the section";
  if (!in.Word(&tag) || tag != MDLTag("NRMS"))
    return "collision section: third chunk is not NRMS";
  if (!in.Word(&count) || !in.Array(count, 12, &c->m_normals))
    return "collision section: normals overrun the section";
  if (!in.AtEnd())
    return "collision section: chunks do not end at the section's end";
  return nullptr;
}

// Whole triangles whose indices name vertices, and one normal per triangle: the queries index
// the arrays with these counts.
const char* CheckMesh(const CCollisionData* c) {
  // A mesh of 36 indices, for example, needs exactly 12 normals. The queries loop over the normal
  // count and read three indices per step without further checks, so a mesh that fails here must
  // not be kept.
  uint32_t indices = c->m_indices.Count();
  if (indices % 3)
    return "collision section: index count is not a multiple of 3";
  if (c->m_normals.Count() != indices / 3)
    return "collision section: normal count differs from the triangle count";
  for (uint32_t i = 0; i < indices; ++i)
    if (c->m_indices.Data()[i] >= c->m_vertices.Count())
      return "collision section: index beyond the vertices";
  return nullptr;
}

CCollisionData* CollisionOf(HMODEL model) {
  HMODELSHARED shared = nullptr;
  if (!ModelGetShared(model, &shared))
    return nullptr;
  return ModelCollisionOf(shared);
}

// Applies only the three rows a, b and c of the matrix and leaves out its translation, since a
// normal is a direction. The factor k undoes the scale: with a scale of 2 a unit normal comes out
// 2 long, and k = 0.5 brings it back to 1.
C3Vector RowTimes(const C3Vector& n, const C34Matrix& m, float k) {
  return C3Vector((n.x * m.a0 + n.y * m.b0 + n.z * m.c0) * k, (n.x * m.a1 + n.y * m.b1 + n.z * m.c1) * k,
                  (n.x * m.a2 + n.y * m.b2 + n.z * m.c2) * k);
}

// Strict per-axis rejection: all three corners below the minimum, or all above the maximum.
bool Rejected(const C3Vector v[3], const CAaBox& box) {
  // This compares extents only, so a triangle that passes diagonally by a corner of the box can be
  // kept without touching it. One that just touches a face is kept too: with a maximum x of 5,
  // corners at 5, 6 and 7 are not rejected.
  return (v[0].x < box.min.x && v[1].x < box.min.x && v[2].x < box.min.x) ||
         (v[0].x > box.max.x && v[1].x > box.max.x && v[2].x > box.max.x) ||
         (v[0].y < box.min.y && v[1].y < box.min.y && v[2].y < box.min.y) ||
         (v[0].y > box.max.y && v[1].y > box.max.y && v[2].y > box.max.y) ||
         (v[0].z < box.min.z && v[1].z < box.min.z && v[2].z < box.min.z) ||
         (v[0].z > box.max.z && v[1].z > box.max.z && v[2].z > box.max.z);
}

// ---- deferred kinds ----
void ModShowCollision(HMODEL model, const CModelModArgs& args) { ModelShowCollision(model, args.Byte(0)); }
// The handlers go back through the public setters with the stored argument, so a deferred call and
// an immediate one run the same code.
void ModCollisionGeoset(HMODEL model, const CModelModArgs& args) { ModelShowCollisionGeoset(model, args.Byte(0)); }
void ModGeosetsVisible(HMODEL model, const CModelModArgs& args) { ModelSetGeosetsVisible(model, args.Byte(0)); }

// ---- custom geosets ----
struct CCustomList {
  // A view of the array as it is now, common to both instance layouts. The count does not follow
  // later changes, so take a new view after an add or a remove.
  CCustomGeoset* data;
  uint32_t       count;
};

CCustomList CustomGeosets(CModelData* data) {
  if (data->IsComplex()) {
    CModelComplex* c = static_cast<CModelComplex*>(data);
    return {c->m_custGeosets.Data(), c->m_custGeosets.Count()};
  }
  CModelSimple* s = static_cast<CModelSimple*>(data);
  return {s->m_custGeosets.Data(), s->m_custGeosets.Count()};
}

}  // namespace

// ---- the handle object ------------------------------------------------------------------------------
void* CCollisionData::operator new(size_t bytes) { return YMemAlloc(bytes, "HCOLLISIONDATA", YERR_KIND_TYPE, 0); }
void  CCollisionData::operator delete(void* ptr) { YMemFree(ptr, "HCOLLISIONDATA", YERR_KIND_TYPE, 0); }

void ModelCollisionInitialize() {
  ModelRegisterMod(KIND_SHOWCOLLISION, ModShowCollision);
  ModelRegisterMod(KIND_COLLISIONGEOSET, ModCollisionGeoset);
  ModelRegisterMod(KIND_GEOSETSVISIBLE, ModGeosetsVisible);
}

// ---- building -----------------------------------------------------------------------------------------
HCOLLISIONDATA CollisionDataCreateFromImage(const void* image, uint32_t size, CStatus* status) {
  // The result points at the section's size word; the chunks follow it, and that size does not
  // include the word itself.
  const uint8_t* section = static_cast<const uint8_t*>(MDLFileFindSection(image, size, MDLTag("CLID")));
  if (!section)
    return nullptr;
  uint32_t bytes;
  std::memcpy(&bytes, section, 4);
  CChunkReader    in(section + 4, bytes);
  HCOLLISIONDATA  collide = NewCollision();
  const char*     failed  = ReadChunks(in, collide);
  if (!failed)
    failed = CheckMesh(collide);
  // Closing the handle here discards whatever the reader had already filled in, so callers get
  // either a checked mesh or null.
  if (failed) {
    if (status)
      status->Append(2, "%s", failed);
    HandleClose(collide);
    return nullptr;
  }
  collide->m_bounds = BoundsOf(collide->m_vertices);
  return collide;
}

HCOLLISIONDATA CollisionDataCreateFromMdl(const MDLDATA* mdl) {
  YPARAMCHECK(mdl, "mdldata");
  const MDLCOLLISIONSECTION& source = mdl->collision;
  // Having no vertices is answered with null and no message, and the upper limit is the one the
  // binary section has to meet.
  if (!source.vertices.Count() || source.vertices.Count() > 0xFFFF)
    return nullptr;
  HCOLLISIONDATA collide = NewCollision();
  collide->m_vertices.Set(source.vertices.Count(), source.vertices.Data());
  collide->m_indices.Set(source.triIndices.Count(), source.triIndices.Data());
  collide->m_normals.Set(source.facetNormals.Count(), source.facetNormals.Data());
  // The same check as for a binary section, but the message is dropped because this function takes
  // no status.
  if (CheckMesh(collide)) {
    HandleClose(collide);
    return nullptr;
  }
  collide->m_bounds = BoundsOf(collide->m_vertices);
  return collide;
}

HCOLLISIONDATA CollisionDataCreateBox(const CAaBox& box) {
  HCOLLISIONDATA collide = NewCollision();
  collide->m_vertices.SetCount(8);
  // The bits of i choose the corner: 5 is binary 101 and takes the maximum x, minimum y and
  // maximum z. s_boxIndices depends on this numbering.
  for (uint32_t i = 0; i < 8; ++i)
    collide->m_vertices[i] = C3Vector((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                      (i & 4) ? box.max.z : box.min.z);
  collide->m_indices.Set(36, s_boxIndices);
  collide->m_normals.SetCount(12);
  for (uint32_t t = 0; t < 12; ++t) {
    const C3Vector& p0 = collide->m_vertices[s_boxIndices[3 * t]];
    const C3Vector& p1 = collide->m_vertices[s_boxIndices[3 * t + 1]];
    const C3Vector& p2 = collide->m_vertices[s_boxIndices[3 * t + 2]];
    C3Vector        n  = C3Vector::Cross(p1 - p0, p2 - p0);
    float           l  = n.Mag();
    // A box with no thickness along an axis has triangles without area; their cross product is
    // kept as it is rather than divided by zero.
    collide->m_normals[t] = l < DEGENERATE ? n : n * (1.0f / l);
  }
  collide->m_bounds = box;
  return collide;
}

// ---- queries ------------------------------------------------------------------------------------------
void ModelCollide(HMODEL model, const C34Matrix& m, float scale, const CAaBox& box, TYGrowableArray<CFacet>* facets) {
  YPARAMCHECK(facets, "facets");
  CCollisionData* c = CollisionOf(model);
  if (!c)
    return;
  // The scale has to be the uniform scale contained in m, because it is used only to bring the
  // transformed normals back to length. It must not be zero.
  float    inverse   = 1.0f / scale;
  uint32_t triangles = c->m_normals.Count();
  // Room for every triangle at once; only the kept ones become facets.
  facets->Reserve(triangles, 1);
  const uint16_t* indices = c->m_indices.Data();
  const C3Vector* v       = c->m_vertices.Data();
  C3Vector        corner[3];
  for (uint32_t k = 0; k < triangles; ++k) {
    corner[0] = v[indices[3 * k]] * m;
    corner[1] = v[indices[3 * k + 1]] * m;
    corner[2] = v[indices[3 * k + 2]] * m;
    if (Rejected(corner, box))
      continue;
    // Facets are added to whatever the array already holds; nothing here empties it first.
    CFacet* f    = facets->New();
    f->vertex[0] = corner[0], f->vertex[1] = corner[1], f->vertex[2] = corner[2];
    f->plane.normal = RowTimes(c->m_normals.Data()[k], m, inverse);
    // Chosen so that Dot(normal, p) + d is 0 for points on the triangle: the normal (0, 0, 1) and
    // a corner at z = 5 give d = -5.
    f->plane.d      = -C3Vector::Dot(f->plane.normal, corner[0]);
  }
}

// Casts a ray with a unit direction and turns the nearest hit distance into a share of the
// segment. With a length of 10, a hit at 4 gives 0.4 and returns 1; a hit at 15 stores 1.5 but
// returns 0, so test the return value before using the fraction.
int ModelCollideSegment(HMODEL model, const C34Matrix& m, const C3Vector& start, const C3Vector& end, float* fraction) {
  YPARAMCHECK(fraction, "fraction");
  *fraction         = FLT_MAX;
  CCollisionData* c = CollisionOf(model);
  if (!c)
    return 0;
  C3Vector direction = end - start;
  float    length    = direction.Mag();
  if (length < DEGENERATE)
    return 0;   // a segment without direction touches nothing
  direction *= 1.0f / length;
  float           best    = FLT_MAX;
  const uint16_t* indices = c->m_indices.Data();
  const C3Vector* v       = c->m_vertices.Data();
  for (uint32_t k = 0; k < c->m_normals.Count(); ++k) {
    C3Vector a = v[indices[3 * k]] * m, b = v[indices[3 * k + 1]] * m, d = v[indices[3 * k + 2]] * m;
    float    t = 0.0f;
    // Hits beyond the segment's end also count as candidates here; the final comparison with 1
    // turns them down.
    if (GxuIntersectRayTriangle(&start, &direction, &a, &b, &d, &t) && t >= 0.0f && t < best)
      best = t;
  }
  if (best == FLT_MAX)
    return 0;
  *fraction = best / length;
  return *fraction <= 1.0f;
}

// The bounds are in the model's own space, with no matrix applied. A model without collision data
// gets a default box.
void ModelGetCollisionBounds(HMODEL model, CAaBox* box) {
  YPARAMCHECK(box, "box");
  CCollisionData* c = CollisionOf(model);
  *box              = c ? c->m_bounds : CAaBox();
}

// ---- debug displays -----------------------------------------------------------------------------------
void ModelShowCollision(HMODEL model, int show) {
  MODEL_PTR_CHECK(model);
  CModel*     m    = ModelObject(model);
  CModelData* data = ModelDataOf(m);
  // Until the instance data exists there is nowhere to keep the display, so the request is queued
  // under its kind.
  if (!data) {
    ModelQueueMod(model, KIND_SHOWCOLLISION, show);
    return;
  }
  if (!show) {
    if (data->m_collisionModel)
      HandleClose(data->m_collisionModel);
    data->m_collisionModel = nullptr;
    return;
  }
  CCollisionData* c = ModelCollisionOf(m->m_shared);
  // Showing twice keeps the display already there; creating another would overwrite the handle and
  // lose the first.
  if (c && !data->m_collisionModel)
    data->m_collisionModel = CollisionDisplayCreate(c);
}

void ModelShowCollisionGeoset(HMODEL model, int show) {
  MODEL_PTR_CHECK(model);
  CModel*     m    = ModelObject(model);
  CModelData* data = ModelDataOf(m);
  if (!data) {
    ModelQueueMod(model, KIND_COLLISIONGEOSET, show);
    return;
  }
  if (!ModelCollisionOf(m->m_shared))
    return;
  if (show) {
    // m_reserved holds the id of the geoset added here, with -1 for none, so a second show adds
    // nothing.
    if (data->m_reserved != -1)
      return;
    uint32_t id = 0;
    uint32_t before = CustomGeosets(data).count;
    ModelAddCustomGeoset(model, C3Vector(0.0f), CollisionDisplayDrawBounds, nullptr, &id);
    // ModelAddCustomGeoset returns no result and may refuse when the array is full. Only a grown
    // count proves that id was set, which is why the count is taken before the call.
    if (CustomGeosets(data).count > before)
      data->m_reserved = (int32_t)id;
  } else if (data->m_reserved != -1) {
    // The stored id is used only while it still lies inside the list, since
    // ModelRemoveCustomGeoset stops on one outside it. The marker goes back to -1 either way.
    if ((uint32_t)data->m_reserved < CustomGeosets(data).count)
      ModelRemoveCustomGeoset(model, (uint32_t)data->m_reserved);
    data->m_reserved = -1;
  }
}

void ModelSetGeosetsVisible(HMODEL model, int visible) {
  MODEL_PTR_CHECK(model);
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data) {
    ModelQueueMod(model, KIND_GEOSETSVISIBLE, visible);
    return;
  }
  if (visible)
    data->m_flags &= ~MODEL_FLAG_ALLHIDDEN;
  else
    data->m_flags |= MODEL_FLAG_ALLHIDDEN;
}

// ---- custom geosets -----------------------------------------------------------------------------------
void ModelAddCustomGeoset(HMODEL model, const C3Vector& position, MODELCUSTOMGEOSETPROC callback, void* arg,
                          uint32_t* id) {
  // The id is the record's index in the array, so the first geoset gets 0. When there is no
  // instance data or no room, *id is left untouched.
  MODEL_PTR_CHECK(model);
  YPARAMCHECK(id, "custGeosetId");
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data)
    return;
  CCustomGeoset record;
  record.m_position = position, record.m_callback = callback, record.m_arg = arg;
  if (data->IsComplex()) {
    CModelComplex* c = static_cast<CModelComplex*>(data);
    *id              = c->m_custGeosets.Count();
    *c->m_custGeosets.New() = record;
    return;
  }
  CModelSimple* s     = static_cast<CModelSimple*>(data);
  uint32_t      count = s->m_custGeosets.Count();
  if (!s->m_custGeosets.SetCount(count + 1))
    return;   // reported as a capacity error
  s->m_custGeosets[count] = record;
  *id                     = count;
}

void ModelSetCustomGeosetPosition(HMODEL model, uint32_t id, const C3Vector& position) {
  MODEL_PTR_CHECK(model);
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data)
    return;
  CCustomList list = CustomGeosets(data);
  // An id out of range is reported and ignored, and the list stays as it was.
  if (id >= list.count) {
    YREPORTINDEX("CCustomGeoset", id, list.count);
    return;
  }
  list.data[id].m_position = position;
}

void ModelRemoveCustomGeoset(HMODEL model, uint32_t id) {
  MODEL_PTR_CHECK(model);
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data)
    return;
  CCustomList list = CustomGeosets(data);
  YPARAMCHECK(id < list.count, "custGeosetId < unique->m_custGeosets.Count()");
  // Closes the gap by moving the later records down, which keeps their order but lowers their ids
  // by one: removing 1 of four turns 2 and 3 into 1 and 2. The count is cut only after the move,
  // while the last record is still there to copy.
  for (uint32_t i = id; i + 1 < list.count; ++i)
    list.data[i] = list.data[i + 1];
  if (data->IsComplex())
    static_cast<CModelComplex*>(data)->m_custGeosets.SetCount(list.count - 1);
  else
    static_cast<CModelSimple*>(data)->m_custGeosets.SetCount(list.count - 1);
}
