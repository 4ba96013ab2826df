// CollisionDisplay: a model's collision mesh made visible, as a custom model (the triangles in
// half-transparent white and a red line along each triangle's normal) and as a custom-geoset
// draw of the mesh's bounding box.
#include "Model/ModelPrivate.h"

#include "Services/Texture.h"
#include "gx/GxApi.h"

#include <algorithm>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

// Colours read 0xAARRGGBB: 0x7F is an alpha of 127 out of 255, and BOUNDS_COLOR is cyan at alpha
// 128.
constexpr uint32_t SURFACE_COLOR = 0x7FFFFFFFu;
constexpr uint32_t LINE_COLOR    = 0xFFFF0000u;
constexpr uint32_t BOUNDS_COLOR  = 0x8000FFFFu;
constexpr uint32_t WHITE         = 0xFFFFFFFFu;

// Length of the normal lines: the smallest extent of the bounds, at least 1.
float LineLength(const CAaBox& b) {
  // A flat mesh has a zero extent, so the floor of 1 keeps its lines visible; bounds of 4 by 6 by
  // 0.5 also give 1, while 4 by 6 by 3 give 3.
  float smallest = std::min({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z});
  return std::max(smallest, 1.0f);
}

// Gives every triangle corner its own vertex, because the mesh has one normal per triangle and a
// shared vertex could hold only one. The new indices therefore simply count up.
HMODEL CreateSurface(const CCollisionData* c) {
  uint32_t                  n = c->m_indices.Count();
  TYGrowableArray<C3Vector> positions, normals;
  TYGrowableArray<C2Vector> uvs;
  TYGrowableArray<uint16_t> indices;
  positions.SetCount(n), normals.SetCount(n), uvs.SetCount(n), indices.SetCount(n);
  for (uint32_t i = 0; i < n; ++i) {
    positions[i] = c->m_vertices.Data()[c->m_indices.Data()[i]];
    // Corners 6, 7 and 8 all divide to 2 and take the normal of the third triangle.
    normals[i]   = c->m_normals.Data()[i / 3];
    uvs[i]       = C2Vector(0.0f, 0.0f);
    indices[i]   = (uint16_t)i;
  }
  CTexture* texture = TextureCreateSolid(CImVector(SURFACE_COLOR), nullptr);
  HMODEL    model   = ModelCreateCustom("Collision Debug", n, positions.Data(), normals.Data(), uvs.Data(), 3,
                                        indices.Data(), n, texture, 2, 0, CImVector(WHITE), 0);
  // The model holds its own reference to the texture, so the one from creation is given up here.
  if (texture)
    HandleClose(texture);
  return model;
}

void AddNormalLines(HMODEL model, const CCollisionData* c) {
  uint32_t                  triangles = c->m_normals.Count();
  float                     length    = LineLength(c->m_bounds);
  TYGrowableArray<C3Vector> positions, zeros;
  TYGrowableArray<C2Vector> uvs;
  TYGrowableArray<uint16_t> indices;
  positions.SetCount(2 * triangles), zeros.SetCount(2 * triangles), uvs.SetCount(2 * triangles);
  indices.SetCount(2 * triangles);
  const uint16_t* tri = c->m_indices.Data();
  const C3Vector* v   = c->m_vertices.Data();
  for (uint32_t t = 0; t < triangles; ++t) {
    C3Vector centroid     = (v[tri[3 * t]] + v[tri[3 * t + 1]] + v[tri[3 * t + 2]]) * 0.33333334f;
    // Each line owns two consecutive vertices: triangle 2 uses 4 at the centroid and 5 at the tip.
    positions[2 * t]      = centroid;
    positions[2 * t + 1]  = centroid + c->m_normals.Data()[t] * length;
    // The mesh is unshaded, so the normals passed are only filler.
    zeros[2 * t] = zeros[2 * t + 1] = C3Vector(0.0f);
    uvs[2 * t] = uvs[2 * t + 1] = C2Vector(0.0f, 0.0f);
    indices[2 * t]      = (uint16_t)(2 * t);
    indices[2 * t + 1]  = (uint16_t)(2 * t + 1);
  }
  CTexture* texture = TextureCreateSolid(CImVector(LINE_COLOR), nullptr);
  ModelAddCustomMesh(model, 2 * triangles, positions.Data(), zeros.Data(), uvs.Data(), 1, indices.Data(),
                     2 * triangles, texture, 0, MODEL_MAT_UNSHADED, CImVector(WHITE), 0);
  if (texture)
    HandleClose(texture);
}

// The custom model is simple; the second geoset needs the complex form.
HMODEL MakeComplex(HMODEL simple) {
  CModel* model   = new CModel;
  // The shared data is duplicated and the instance data copied before simple is closed, since
  // closing may free them. The cast requires a CModelSimple, and the handle passed in must not be
  // used afterwards.
  model->m_shared = static_cast<HMODELSHARED>(HandleDuplicate(ModelObject(simple)->m_shared));
  model->m_data   = new CModelComplex(*static_cast<CModelSimple*>(ModelDataOf(ModelObject(simple))));
  model->m_state  = CMODEL_LOADED;
  HandleClose(simple);
  return HandleCreate(model);
}

// The 24 vertices (four a face) and 36 indices of a box.
struct CBoxMesh {
  C3Vector positions[24];
  C3Vector normals[24];
  uint16_t indices[36];

  explicit CBoxMesh(const CAaBox& b) {
    for (uint32_t face = 0; face < 6; ++face) {
      // Faces come in low and high pairs per axis, with u and w the next two axes in cyclic order:
      // face 3 is the high y side, u is z, w is x, and its vertices are 12 to 15.
      uint32_t axis = face / 2, u = (axis + 1) % 3, w = (axis + 2) % 3;
      bool     high = face & 1;
      C3Vector n(0.0f);
      n[axis] = high ? 1.0f : -1.0f;
      for (uint32_t k = 0; k < 4; ++k) {
        C3Vector p;
        p[axis] = high ? b.max[axis] : b.min[axis];
        // k walks round the face: (min, min), (max, min), (max, max), (min, max) in u and w.
        p[u]    = (k == 1 || k == 2) ? b.max[u] : b.min[u];
        p[w]    = (k >= 2) ? b.max[w] : b.min[w];
        positions[4 * face + k] = p;
        normals[4 * face + k]   = n;
      }
      // Counter-clockwise seen from outside: the winding flips with the side.
      static const uint16_t low[6] = {0, 2, 1, 0, 3, 2}, upper[6] = {0, 1, 2, 0, 2, 3};
      for (uint32_t k = 0; k < 6; ++k)
        indices[6 * face + k] = (uint16_t)(4 * face + (high ? upper[k] : low[k]));
    }
  }
};

C44Matrix To44(const C34Matrix& m) {
  return C44Matrix(m.a0, m.a1, m.a2, 0.0f, m.b0, m.b1, m.b2, 0.0f, m.c0, m.c1, m.c2, 0.0f, m.d0, m.d1, m.d2, 1.0f);
}

}  // namespace

HMODEL CollisionDisplayCreate(HCOLLISIONDATA collide) {
  YPARAMCHECK(collide, "collide");
  if (collide->m_normals.Count() == 0)
    return nullptr;   // nothing to show
  // Conversion comes first, as ModelAddCustomMesh accepts only a complex model.
  HMODEL model = MakeComplex(CreateSurface(collide));
  AddNormalLines(model, collide);
  return model;
}

void CollisionDisplayDrawBounds(HMODEL model, const C34Matrix& world, void*) {
  HMODELSHARED shared = nullptr;
  ModelGetShared(model, &shared);
  CCollisionData* collide = ModelCollisionOf(shared);
  YPARAMCHECK(collide, "collide");
  CBoxMesh mesh(collide->m_bounds);
  // The push and its matching pop confine these render states to the box.
  GxRsPush();
  GxRsSet(GxRs_BlendingMode, (int32_t)2);
  // Depth writes are off so the translucent box does not hide what is drawn after it.
  GxRsSet(GxRs_DepthWrite, (int32_t)0);
  GxRsSet(GxRs_MatDiffuse, CImVector(BOUNDS_COLOR));
  GxRsSet(GxRs_Fog, (int32_t)0);
  GxXformPush(GxXform_World, To44(world));
  GxVertexShaderSelect(0);
  // The pointers lead into mesh, a local, so the unlock has to come before it goes out of scope.
  GxPrimLockVertexPtrs(24, mesh.positions, sizeof(C3Vector), mesh.normals, sizeof(C3Vector), nullptr, 0, nullptr, 0,
                       nullptr, 0, nullptr, 0);
  GxPrimIndexDraw(3, 36, mesh.indices);
  GxPrimUnlockVertexPtrs();
  GxXformPop(GxXform_World);
  GxRsPop();
}
