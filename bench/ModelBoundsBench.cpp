// Model queries: ModelHitTestGeometry on a 20,000-triangle model against the device utilities'
// ray-mesh test over the same arrays, and ModelCollide of a box against 10,000 triangles
// against a plain loop transforming their 30,000 vertices by the same matrix.
#include "Model/ModelPrivate.h"

#include "Gxu/Gxu.h"
#include "Services/Texture.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <vector>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CAaBox;
using NQuillan::CFacet;
using NQuillan::CImVector;

namespace {

// Times two model queries, each beside a plain counterpart working on the same fixture data. Every
// benchmark function builds its own fixture ahead of the timed loop, so setup and teardown are not
// measured. The hit-test fixture gives one set of arrays to both the model and the mesh test; the
// collision fixture hangs a hand-filled collision mesh on a tiny model. In both, the device scope
// is the first member, so it exists before the model and is destroyed after the model's handle is
// closed.
constexpr uint32_t GRID = 100;   // 100 x 100 quads: 20,000 triangles

struct GridFixture {
  CGxTestDeviceScope    device;
  std::vector<C3Vector> positions, normals;
  std::vector<C2Vector> uvs;
  std::vector<uint16_t> indices;
  HMODEL                model = nullptr;

  GridFixture() {
    for (uint32_t y = 0; y <= GRID; ++y)
      for (uint32_t x = 0; x <= GRID; ++x) {
        // Heights cycle from 0 to 0.04, so the surface is not flat: x = 37, y = 61 sums to 442,
        // 442 % 5 is 2, and z is 0.02.
        positions.push_back(C3Vector((float)x, (float)y, 0.01f * (float)((x * 7 + y * 3) % 5)));
        normals.push_back(C3Vector(0, 0, 1));
        uvs.push_back(C2Vector(0, 0));
      }
    for (uint32_t y = 0; y < GRID; ++y)
      for (uint32_t x = 0; x < GRID; ++x) {
        // A row holds GRID + 1 = 101 vertices, so cell (37, 61) gives a = 6198, b = 6199, c =
        // 6299, d = 6300. The highest index is 10200; a GRID above 255 would no longer fit 16
        // bits.
        uint16_t a = (uint16_t)(y * (GRID + 1) + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + GRID + 1),
                 d = (uint16_t)(c + 1);
        indices.insert(indices.end(), {a, b, d, a, d, c});
      }
    model = ModelCreateCustom(nullptr, (uint32_t)positions.size(), positions.data(), normals.data(), uvs.data(), 3,
                              indices.data(), (uint32_t)indices.size(), nullptr, 0, 0, CImVector(0xFFFFFFFFu), 0);
    ++device->m_perfCounters[GxPerf_Frame];
    // Nothing in this benchmark animates or renders the model, so its geoset gets a matrix by hand
    // before the hit test.
    static_cast<CModelSimple*>(ModelDataOf(ModelObject(model)))->m_geosets[0].m_matrices = ModelMatricesAlloc(1);
  }
  ~GridFixture() {
    HandleClose(model);
    TextureFlushAll();
  }
};

// The segment crosses z = 0 at (37.6, 61.4), in the a, b, d half of cell (37, 61). That is
// triangle 2 * (61 * 100 + 37) = 12274, past the middle of the index list.
const C3Vector s_start(37.3f, 61.7f, 10.0f), s_end(37.9f, 61.1f, -10.0f);

void Ours_HitTestGeometry20k(benchmark::State& state) {
  GridFixture f;
  for (auto _ : state) {
    float d = 0.0f;
    benchmark::DoNotOptimize(ModelHitTestGeometry(f.model, s_start, 1.0f, s_end, 0, &d));
    benchmark::DoNotOptimize(d);
  }
}

void Base_HitTestGeometry20k(benchmark::State& state) {
  GridFixture f;
  C34Matrix   identity;
  for (auto _ : state) {
    // The mesh test is given a start and a unit direction instead of two end points, so this
    // conversion is timed with it.
    C3Vector dir = s_end - s_start;
    dir.Normalize();
    float d   = 0.0f;
    int   tri = 0;
    benchmark::DoNotOptimize(GxuIntersectRayTransformedMesh(&s_start, &dir, &identity, 1,
                                                            (uint32_t)f.positions.size(), f.positions.data(), 12, 0,
                                                            nullptr, 0, 3, (uint32_t)f.indices.size(),
                                                            f.indices.data(), &d, &tri));
    benchmark::DoNotOptimize(d);
  }
}

// ---- collision ---------------------------------------------------------------------------------------
constexpr uint32_t TRIANGLES = 10000;

struct CollideFixture {
  CGxTestDeviceScope device;
  HMODEL             model = nullptr;
  CCollisionData*    data  = new CCollisionData;
  C34Matrix          world;

  CollideFixture() {
    data->m_vertices.SetCount(3 * TRIANGLES);
    data->m_indices.SetCount(3 * TRIANGLES);
    data->m_normals.SetCount(TRIANGLES);
    for (uint32_t t = 0; t < TRIANGLES; ++t) {
      // Triangles share no vertices and lie 100 to a row: t = 250 fills vertices 750 to 752 with
      // (50, 2, 0), (51, 2, 0) and (50, 3, 0.5). The last index, 29999, still fits 16 bits.
      float x = (float)(t % 100), y = (float)(t / 100);
      data->m_vertices[3 * t]     = C3Vector(x, y, 0);
      data->m_vertices[3 * t + 1] = C3Vector(x + 1, y, 0);
      data->m_vertices[3 * t + 2] = C3Vector(x, y + 1, 0.5f);
      for (uint32_t k = 0; k < 3; ++k)
        data->m_indices[3 * t + k] = (uint16_t)(3 * t + k);
      data->m_normals[t] = C3Vector(0, 0, 1);
    }
    data->m_bounds = CAaBox(data->m_vertices.Data(), data->m_vertices.Count());
    Quad();
    // Doubles the mesh and shifts x by 3, so (20, 20, 0.5) lands on (43, 40, 1). The same factor
    // is passed to ModelCollide as 2.0f; change both together.
    world.a0 = world.b1 = world.c2 = 2.0f;
    world.d0 = 3.0f;
  }
  void Quad() {
    C3Vector p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    C2Vector uv[3];
    uint16_t i[3] = {0, 1, 2};
    model = ModelCreateCustom(nullptr, 3, p, n, uv, 3, i, 3, nullptr, 0, 0, CImVector(0xFFFFFFFFu), 0);
    // The visible triangle only carries the collision mesh. The model's shared data holds the
    // handle to it from here on, and the fixture never deletes data itself.
    ModelObject(model)->m_shared->m_collision = static_cast<HCOLLISIONDATA>(HandleCreate(data));
  }
  ~CollideFixture() { HandleClose(model); }
};

void Ours_CollideBox10k(benchmark::State& state) {
  CollideFixture          f;
  TYGrowableArray<CFacet> facets;
  // Taken back through the world matrix, the box spans x 18.5 to 28.5 and y 20 to 30, so it meets
  // only a small part of the 100 x 100 mesh.
  CAaBox                  box(C3Vector(40, 40, -1), C3Vector(60, 60, 1));
  for (auto _ : state) {
    facets.SetCount(0);
    ModelCollide(f.model, f.world, 2.0f, box, &facets);
    benchmark::DoNotOptimize(facets.Data());
  }
}

void Base_CollideBox10k(benchmark::State& state) {
  CollideFixture        f;
  std::vector<C3Vector> out(3 * TRIANGLES);
  const uint16_t*       indices  = f.data->m_indices.Data();
  const C3Vector*       vertices = f.data->m_vertices.Data();
  for (auto _ : state) {
    // No box test is made, so this cost does not depend on where the box lies.
    for (uint32_t i = 0; i < 3 * TRIANGLES; ++i)
      out[i] = vertices[indices[i]] * f.world;
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

BENCHMARK(Ours_HitTestGeometry20k)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_HitTestGeometry20k)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_CollideBox10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_CollideBox10k)->Unit(benchmark::kMicrosecond);
