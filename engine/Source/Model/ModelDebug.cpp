// ModelDebug: debug shapes (a box and a sphere model for an instance's bounds, its hit-test
// shapes as an extra geoset) and the immediate, unsorted drawing of one model.
#include "Model/ModelPrivate.h"

#include "Base/Activity.h"
#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"
#include "Services/Texture.h"
#include "gx/GxApi.h"

#include <cmath>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

// Turns bounds and hit-test shapes into drawable geometry, and draws a single model at once
// without the scene's sorting. The Append functions add shapes to a CMesh, which becomes a
// separate model for a box or sphere, or an extra geoset of the instance for the hit-test shapes.
// The bounds model hangs off its owner in m_boundsModel, and ModelDraw draws it by calling itself,
// as it does for attached models. Sphere requests on a model without data are queued and come back
// through the handlers that ModelDebugInitialize registers.
constexpr uint32_t ACTIVITY_MODELS   = 13;
constexpr uint32_t KIND_HIDEBOUNDS   = 10;
constexpr uint32_t KIND_SHOWSPHERE   = 36;
constexpr uint32_t BOUNDS_COLOR      = 0x7F00FFFFu;
constexpr uint32_t HITTEST_COLOR     = 0x7FFF0000u;
constexpr uint32_t WHITE             = 0xFFFFFFFFu;
constexpr uint32_t SPHERE_STEPS      = 15;
constexpr uint32_t CYLINDER_SEGMENTS = 16;
constexpr double   PI                = 3.14159265358979323846;

// ---- meshes ----
struct CMesh {
  // The three vertex arrays grow together, so one index selects the position, normal and texture
  // coordinate of a vertex.
  std::vector<C3Vector> positions;
  std::vector<C3Vector> normals;
  std::vector<C2Vector> uvs;
  std::vector<uint16_t> indices;
  // 3 goes with separate triangles, as the box and cylinder write them; the sphere's strip needs
  // 4.
  uint32_t              primType = 3;

  // Returns the new vertex's index. Indices are 16 bits wide, so a mesh must stay within 65536
  // vertices.
  uint16_t Vertex(const C3Vector& p, const C3Vector& n, const C2Vector& uv = C2Vector(0.0f, 0.0f)) {
    positions.push_back(p), normals.push_back(n), uvs.push_back(uv);
    return (uint16_t)(positions.size() - 1);
  }
  HMODEL Create(const char* name, CTexture* texture, uint32_t blend, uint32_t flags) const {
    return ModelCreateCustom(name, (uint32_t)positions.size(), positions.data(), normals.data(), uvs.data(), primType,
                             indices.data(), (uint32_t)indices.size(), texture, blend, flags, CImVector(WHITE), 0);
  }
};

constexpr float s_boxUV[24][2] = {{0, 1}, {0, 1}, {0, 0}, {0, 1}, {1, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 0}, {1, 1}, {0, 1}, {1, 1},
                                  {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {1, 1}};
// Two triangles a face. The indices of a triangle leave the same remainder by 3, so its vertices
// share one normal: 12, 18 and 0 are the x-normal vertices of corners 4, 6 and 0, on the low x
// side.
constexpr uint16_t s_boxIndices[36] = {12, 18, 0,  0,  18, 6,  13, 1,  16, 16, 1,  4,  2,  8,  5,  5,  8,  11,
                                       7,  19, 10, 10, 19, 22, 3,  9,  15, 15, 9,  21, 17, 23, 14, 14, 23, 20};

// Three vertices a corner (x, y and z normals), corners z outermost, then y, then x, min first.
void AppendBox(CMesh& mesh, const C3Vector& lo, const C3Vector& hi, bool textured) {
  // Index offset that lets several shapes share one mesh; the table counts from 0.
  uint16_t first = (uint16_t)mesh.positions.size();
  for (uint32_t c = 0; c < 8; ++c) {
    // The bits of c choose high or low for each axis: c = 5 is high x, low y, high z.
    bool     x = c & 1, y = c & 2, z = c & 4;
    C3Vector p(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z);
    C3Vector n[3] = {C3Vector(x ? 1.0f : -1.0f, 0, 0), C3Vector(0, y ? 1.0f : -1.0f, 0), C3Vector(0, 0, z ? 1.0f : -1.0f)};
    for (uint32_t k = 0; k < 3; ++k) {
      const float* uv = s_boxUV[3 * c + k];
      mesh.Vertex(p, n[k], textured ? C2Vector(uv[0], uv[1]) : C2Vector(0.0f, 0.0f));
    }
  }
  for (uint16_t i : s_boxIndices)
    mesh.indices.push_back((uint16_t)(first + i));
}

// Poles, then 15 rings of 15 from the top; one strip, counter-clockwise from outside.
void AppendSphere(CMesh& mesh, const C3Vector& center, float r) {
  uint16_t first = (uint16_t)mesh.positions.size();
  mesh.Vertex(center + C3Vector(0, 0, r), C3Vector(0, 0, 1));
  for (uint32_t i = 0; i < SPHERE_STEPS; ++i) {
    // The rings stop short of the poles, which are vertices of their own: theta runs from PI/16 to
    // 15*PI/16.
    double theta = (i + 1) * PI / (SPHERE_STEPS + 1);
    for (uint32_t j = 0; j < SPHERE_STEPS; ++j) {
      double   phi = j * 2.0 * PI / SPHERE_STEPS;
      double   rho = std::sin(theta) * r;
      C3Vector local((float)(std::sin(phi) * rho), (float)(std::cos(phi) * rho), (float)(std::cos(theta) * r));
      C3Vector n = local;
      // With a zero radius the offset has no direction, and the normal stays zero instead of being
      // divided by its length.
      if (n.SquaredMag() > 0.0f)
        n.Normalize();
      mesh.Vertex(center + local, n);
    }
  }
  uint16_t bottom = mesh.Vertex(center - C3Vector(0, 0, r), C3Vector(0, 0, -1));
  // Ring and step to vertex index. The first + 1 skips the top pole, and j wraps, so step 15
  // closes a ring on its own vertex 0.
  auto R = [&](uint32_t i, uint32_t j) { return (uint16_t)(first + 1 + SPHERE_STEPS * i + j % SPHERE_STEPS); };
  std::vector<uint16_t>& s = mesh.indices;
  size_t                 at = s.size();
  // Around the top pole; every other triangle is degenerate.
  for (uint32_t j = 0; j < SPHERE_STEPS; ++j)
    s.push_back(R(0, j)), s.push_back(first);
  s.push_back(R(0, 0));
  // Each band repeats the previous last index, which keeps its triangles' winding outward.
  for (uint32_t i = 0; i + 1 < SPHERE_STEPS; ++i) {
    // Starting on the previous index again joins the bands into one strip through triangles
    // without area. A band adds 2 + 2 * 15 = 32 indices, an even number, so each band starts with
    // the same winding.
    s.push_back(R(i, 0));
    s.push_back(R(i + 1, 0));
    for (uint32_t j = 1; j <= SPHERE_STEPS; ++j)
      s.push_back(R(i, j)), s.push_back(R(i + 1, j));
  }
  // Around the bottom pole.
  s.push_back(R(SPHERE_STEPS - 1, 0));
  for (uint32_t j = 1; j <= SPHERE_STEPS; ++j)
    s.push_back(bottom), s.push_back(R(SPHERE_STEPS - 1, j));
  (void)at;
}

// The cross product of g and (1, 1, 1), which vanishes when g points along that diagonal; a cross
// product with the x axis then takes its place. For example, (0, 0, 1) gives (-1, 1, 0) before
// scaling. g must not be zero, and AppendCylinder passes a unit vector.
C3Vector Perpendicular(const C3Vector& g) {
  C3Vector r(g.y - g.z, g.z - g.x, g.x - g.y);
  if (r.SquaredMag() < 1e-12f)
    r = C3Vector(0.0f, -g.z, g.y).SquaredMag() > 1e-12f ? C3Vector(0.0f, -g.z, g.y) : C3Vector(-g.y, g.x, 0.0f);
  r.Normalize();
  return r;
}

void AppendCylinder(CMesh& mesh, const C3Vector& a, const C3Vector& b, float radius) {
  C3Vector g = b - a;
  if (g.SquaredMag() > 0.0f)
    g.Normalize();
  else
    g = C3Vector(0, 0, 1);
  // g is a unit vector at right angles to r0, so r1 has the length of r0 and the two span the
  // circle.
  C3Vector r0 = Perpendicular(g) * radius, r1 = C3Vector::Cross(g, r0);
  C3Vector ring[CYLINDER_SEGMENTS];
  for (uint32_t k = 0; k < CYLINDER_SEGMENTS; ++k) {
    double t = k * 2.0 * PI / CYLINDER_SEGMENTS;
    ring[k]  = r0 * (float)std::cos(t) + r1 * (float)std::sin(t);
  }
  // Caps and side repeat the ring positions because their normals differ: two caps of 17 vertices
  // and two side rings of 16 make 66.
  uint16_t top = mesh.Vertex(b, g);
  for (const C3Vector& o : ring)
    mesh.Vertex(b + o, g);
  uint16_t base = mesh.Vertex(a, -g);
  for (const C3Vector& o : ring)
    mesh.Vertex(a + o, -g);
  uint16_t sideA = (uint16_t)mesh.positions.size();
  for (const C3Vector& o : ring)
    mesh.Vertex(a + o, o * (1.0f / radius));
  uint16_t sideB = (uint16_t)mesh.positions.size();
  for (const C3Vector& o : ring)
    mesh.Vertex(b + o, o * (1.0f / radius));
  std::vector<uint16_t>& s = mesh.indices;
  for (uint16_t k = 0; k < CYLINDER_SEGMENTS; ++k) {
    uint16_t n = (uint16_t)((k + 1) % CYLINDER_SEGMENTS);
    s.insert(s.end(), {top, (uint16_t)(top + 1 + k), (uint16_t)(top + 1 + n)});
    // The base cap lists its ring backwards so that it faces away from the top.
    s.insert(s.end(), {base, (uint16_t)(base + 1 + n), (uint16_t)(base + 1 + k)});
    s.insert(s.end(), {(uint16_t)(sideA + k), (uint16_t)(sideA + n), (uint16_t)(sideB + n)});
    s.insert(s.end(), {(uint16_t)(sideA + k), (uint16_t)(sideB + n), (uint16_t)(sideB + k)});
  }
}

void AppendPlane(CMesh& mesh, const C3Vector& at, float width, float length) {
  uint16_t first = (uint16_t)mesh.positions.size();
  float    w = width * 0.5f, l = length * 0.5f;
  const C3Vector up(0, 0, 1);
  mesh.Vertex(at + C3Vector(-w, -l, 0), up);
  mesh.Vertex(at + C3Vector(-w, l, 0), up);
  mesh.Vertex(at + C3Vector(w, -l, 0), up);
  mesh.Vertex(at + C3Vector(w, l, 0), up);
  for (uint16_t i : {0, 2, 1, 1, 2, 3})
    mesh.indices.push_back((uint16_t)(first + i));
}

// ---- deferred kinds ----
void ModShowSphere(HMODEL model, const CModelModArgs&) { ModelShowBoundingSphere(model); }
void ModHideBounds(HMODEL model, const CModelModArgs&) { ModelHideBoundingSphere(model); }

// Box and sphere share this one slot, so showing either replaces the other. Clearing the handle
// after closing it keeps a second call from closing it twice.
void ReleaseBoundsModel(CModelData* data) {
  if (data->m_boundsModel)
    HandleClose(data->m_boundsModel);
  data->m_boundsModel = nullptr;
}

// ---- the hit-test shapes geoset ----
struct CShapeGroup {
  // Counts of the vertices and indices the shape added, its primitive type, and the number of the
  // object whose matrix moves it.
  uint32_t vertices, indices, primType, object;
};

void BuildShapes(const CModelShared* shared, CMesh& mesh, std::vector<CShapeGroup>& groups) {
  uint32_t shapes = shared->m_hitTests.Count(), pivots = shared->m_pivots.Count();
  for (uint32_t i = 0; i < shapes; ++i) {
    const CHitTest& h  = shared->m_hitTests.Data()[i];
    // The last pivots are taken as those of the hit tests: with 10 pivots and 3 shapes, shape 0
    // uses pivot 7. With fewer pivots than shapes, the offset is zero.
    C3Vector        p  = pivots >= shapes ? shared->m_pivots.Data()[pivots - shapes + i] : C3Vector(0.0f);
    uint32_t        v0 = (uint32_t)mesh.positions.size(), i0 = (uint32_t)mesh.indices.size();
    uint32_t        type = 3;
    switch (h.type) {
      case 0:  AppendBox(mesh, h.a + p, h.b + p, false); break;
      case 1:  AppendCylinder(mesh, h.a, h.b, h.radius); break;
      case 2:  AppendSphere(mesh, h.a, h.radius), type = 4; break;
      default: AppendPlane(mesh, p, h.a.x, h.a.y); break;
    }
    // Sizes are differences from the counts before the shape was added; a sphere gives 227
    // vertices and 510 indices.
    groups.push_back({(uint32_t)mesh.positions.size() - v0, (uint32_t)mesh.indices.size() - i0, type,
                      pivots >= shapes ? pivots - shapes + i : i});
  }
}

void SetShapeGroups(CGeosetShared* g, const std::vector<CShapeGroup>& groups) {
  uint32_t n = (uint32_t)groups.size();
  // One primitive run and one matrix per shape. This replaces the single run that
  // ModelAddCustomMesh set up, so a sphere's strip can sit beside triangle lists.
  g->primitive.SetCount(n);
  g->groupMatrixCounts.SetCount(n);
  g->matrices.SetCount(n);
  g->vertexGroup.SetCount(g->position.Count());
  uint32_t vertex = 0;
  for (uint32_t k = 0; k < n; ++k) {
    g->primitive[k].type        = groups[k].primType;
    g->primitive[k].vertexCount = groups[k].indices;
    g->groupMatrixCounts[k]     = 1;
    g->matrices[k]              = groups[k].object;
    // Groups follow the vertex order, so their vertex counts must add up to the position count.
    for (uint32_t i = 0; i < groups[k].vertices; ++i)
      g->vertexGroup[vertex++] = (uint8_t)k;
  }
  g->skinned = n > 1;
}

// ---- immediate drawing ----
void DrawGeoset(const CModelRenderData& rd, CGeoset* geoset, const CGeosetShared* g, CStatus* status) {
  if (geoset->m_flags & GEOSET_HIDDEN)
    return;
  // A fully transparent colour draws nothing. An index outside the colour array skips the test,
  // and the geoset is drawn.
  if (g->colorIndex < rd.numColors && !rd.colors[g->colorIndex].m_color.a)
    return;
  // A skinned geoset without this frame's matrices is left out, as the scene does.
  if (g->skinned && !ModelMatricesGet(geoset->m_matrices))
    return;
  ModelRenderTransparentGeoset(rd, geoset, g, status);
}

void DrawGeosets(const CModelRenderData& rd, CStatus* status) {
  const CModelShared*  shared   = rd.shared;
  uint32_t             fromFile = shared->m_geosets.Count();
  const CGeosetShared* own      = nullptr;
  uint32_t             numOwn   = 0;
  if (rd.data->IsComplex()) {
    CModelComplex* c = static_cast<CModelComplex*>(rd.data);
    own = c->m_ownGeosets.Data(), numOwn = c->m_ownGeosets.Count();
  }
  // Instance geosets line up with the file's first and the instance's own after them. With 2 from
  // the file, entry 3 uses own[1]. The second bound stops at the last geoset that has shared data.
  for (uint32_t i = 0; i < rd.numGeosets && i < fromFile + numOwn; ++i)
    DrawGeoset(rd, &rd.geosets[i], i < fromFile ? &shared->m_geosets.Data()[i] : &own[i - fromFile], status);
}

void DrawDebugModels(const CModelData* data) {
  if (data->m_boundsModel)
    ModelDraw(data->m_boundsModel, nullptr, 0);
  if (data->m_collisionModel)
    ModelDraw(data->m_collisionModel, nullptr, 0);
}

void DrawComplex(HMODEL model, const CModelRenderData& rd, CModelComplex* c, uint32_t flags, CStatus* status) {
  // The hidden flag holds back geosets, emitters and ribbons alone; the debug models, custom
  // geosets and attached models below are drawn regardless of it.
  if (!(c->m_flags & MODEL_FLAG_ALLHIDDEN)) {
    DrawGeosets(rd, status);
    if (!(flags & MODEL_SCENE_FIRSTLAYER)) {
      for (uint32_t i = 0; i < c->m_emitters.Count(); ++i)
        if (c->m_emitters[i])
          c->m_emitters[i]->Render();
      for (uint32_t i = 0; i < c->m_ribbons.Count(); ++i)
        if (c->m_ribbons[i])
          c->m_ribbons[i]->Render();
    }
  }
  DrawDebugModels(c);
  for (uint32_t i = 0; i < c->m_custGeosets.Count(); ++i)
    ModelRenderCustomGeoset(model, &c->m_custGeosets[i]);
  for (uint32_t slot = 0; slot < c->m_attachments.Count(); ++slot) {
    if (!ModelSlotVisible(c, slot))
      continue;
    LINKLIST& links = c->m_attachments[slot];
    for (LINKUNIQUE* link = links.Head(); link; link = links.Next(link))
      if (link->m_model)
        ModelDraw(link->m_model, nullptr, rd.flags & MODEL_SCENE_NOFOG);   // the scene's fog, not this model's last layer's
  }
}

}  // namespace

void ModelDebugInitialize() {
  ModelRegisterMod(KIND_HIDEBOUNDS, ModHideBounds);
  ModelRegisterMod(KIND_SHOWSPHERE, ModShowSphere);
}

// ---- debug models -----------------------------------------------------------------------------------
HMODEL ModelCreateBoxModel(const CAaBox& box, CTexture* texture, uint32_t blendMode) {
  CMesh mesh;
  AppendBox(mesh, box.min, box.max, true);
  // Only the texture made here is closed below; a texture passed in stays the caller's.
  CTexture* solid = texture ? nullptr : TextureCreateSolid(CImVector(BOUNDS_COLOR), nullptr);
  HMODEL    model = mesh.Create("BoundingBox", texture ? texture : solid, blendMode, blendMode == 2 ? MODEL_MAT_TWOSIDED : 0);
  if (solid)
    HandleClose(solid);
  return model;
}

HMODEL ModelCreateSphereModelAt(CTexture* texture, const C3Vector& center, float radius, uint32_t blendMode) {
  CMesh mesh;
  mesh.primType = 4;
  AppendSphere(mesh, center, radius);
  return mesh.Create("Bounding Sphere", texture, blendMode, 0);
}

HMODEL ModelCreateSphereModel(CTexture* texture, float radius) {
  return ModelCreateSphereModelAt(texture, C3Vector(0.0f), radius, 0);
}

void ModelShowBoundingSphere(HMODEL model) {
  MODEL_PTR_CHECK(model);
  CModel*     m    = ModelObject(model);
  CModelData* data = ModelDataOf(m);
  // Without data there is nowhere to keep the bounds model, so the call is queued and repeated by
  // ModShowSphere.
  if (!data) {
    ModelQueueMod(model, KIND_SHOWSPHERE);
    return;
  }
  ReleaseBoundsModel(data);
  // The sphere is a snapshot of the bounds at this moment; when they change, it has to be made
  // again.
  const CBoundsData& b       = ModelCurrentBounds(data, m->m_shared);
  CTexture*          texture = TextureCreateSolid(CImVector(BOUNDS_COLOR), nullptr);
  if (!texture)
    return;
  data->m_boundsModel = ModelCreateSphereModelAt(texture, b.center, b.radius, 2);
  data->m_flags |= MODEL_FLAG_SPHERE;
  HandleClose(texture);
}

void ModelShowBoundingBox(HMODEL model) {
  MODEL_PTR_CHECK(model);
  CModel*     m    = ModelObject(model);
  CModelData* data = ModelDataOf(m);
  // Unlike the sphere, a box asked for before the data is there is dropped, not queued.
  if (!data)
    return;
  ReleaseBoundsModel(data);
  const CBoundsData& b = ModelCurrentBounds(data, m->m_shared);
  data->m_boundsModel  = ModelCreateBoxModel(CAaBox(b.min, b.max), nullptr, 2);
  data->m_flags &= ~MODEL_FLAG_SPHERE;
}

void ModelHideBoundingSphere(HMODEL model) {
  MODEL_PTR_CHECK(model);
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data) {
    ModelQueueMod(model, KIND_HIDEBOUNDS);
    return;
  }
  // Removes a box as well, since both use the same slot.
  ReleaseBoundsModel(data);
}

void ModelShowHitTestShapes(HMODEL model) {
  MODEL_PTR_CHECK(model);
  CModel*     m    = ModelObject(model);
  CModelData* data = ModelDataOf(m);
  if (!data || !data->IsComplex() || (data->m_flags & MODEL_FLAG_HITTESTS) || !m->m_shared->m_hitTests.Count())
    return;
  CModelComplex*           c = static_cast<CModelComplex*>(data);
  CMesh                    mesh;
  std::vector<CShapeGroup> groups;
  BuildShapes(m->m_shared, mesh, groups);
  CTexture* texture = TextureCreateSolid(CImVector(HITTEST_COLOR), nullptr);
  ModelAddCustomMesh(model, (uint32_t)mesh.positions.size(), mesh.positions.data(), mesh.normals.data(),
                     mesh.uvs.data(), 3, mesh.indices.data(), (uint32_t)mesh.indices.size(), texture, 2, 0,
                     CImVector(WHITE), 0);
  if (texture)
    HandleClose(texture);
  // The data was checked to be complex above, so ModelAddCustomMesh has appended its geoset, and
  // the last own geoset is the one to split into groups.
  SetShapeGroups(&c->m_ownGeosets[c->m_ownGeosets.Count() - 1], groups);
  c->m_hitTestGeoset = (int32_t)c->m_geosets.Count() - 1;
  c->m_flags |= MODEL_FLAG_HITTESTS;
}

// The shapes' geoset goes only while it is still the last one: a merge may have joined or moved
// the geosets since.
void ModelHideHitTestShapes(HMODEL model) {
  MODEL_PTR_CHECK(model);
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data || !data->IsComplex() || !(data->m_flags & MODEL_FLAG_HITTESTS))
    return;
  CModelComplex* c = static_cast<CModelComplex*>(data);
  // Both arrays lose their last entry together, which keeps the pairing DrawGeosets relies on.
  // Index 4 is removed from 5 geosets; with 6 it is left in place.
  if (c->m_hitTestGeoset >= 0 && c->m_ownGeosets.Count() && (uint32_t)c->m_hitTestGeoset + 1 == c->m_geosets.Count()) {
    c->m_geosets.SetCount(c->m_geosets.Count() - 1);
    c->m_ownGeosets.SetCount(c->m_ownGeosets.Count() - 1);
  }
  c->m_hitTestGeoset = -1;
  c->m_flags &= ~MODEL_FLAG_HITTESTS;
}

// ---- immediate drawing -----------------------------------------------------------------------------
void ModelDraw(HMODEL model, CStatus* status, uint32_t flags) {
  MODEL_PTR_CHECK(model);
  CModelRenderData rd;
  // Returns before the pushes, so that each push below is matched by its pop.
  if (!rd.Init(model, flags | ModelRenderSceneFog()) || !rd.shared)
    return;
  ActivityPush(ACTIVITY_MODELS);
  GxRsPush();
  if (rd.data->IsComplex()) {
    DrawComplex(model, rd, static_cast<CModelComplex*>(rd.data), flags, status);
  } else {
    if (!(rd.data->m_flags & MODEL_FLAG_ALLHIDDEN))
      DrawGeosets(rd, status);
    DrawDebugModels(rd.data);
  }
  GxRsPop();
  ActivityPop(ACTIVITY_MODELS);
}

int ModelRenderLogEnable(const char*) { return 0; }
