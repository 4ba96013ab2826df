// Collision against a plain loop, same run:
// - WalkPatch512: a walking CMovement::MoveRequest of 100 ms across a 512-facet patch (16 x 16
//   terrain quads, gently uneven, with one wall along the path), every facet gathered for each
//   slice, against a bare loop that copies each of those facets into the collision polygon and
//   clips it by six planes four times. Also counts the microseconds per request.
#include "Object/Collide/Collide.h"
#include "Object/Movement/Movement.h"
#include "WorldClient/World.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using NQuillan::C3Vector;
using NQuillan::C4Plane;
using NQuillan::CFacet;

constexpr int   QUADS = 16;
constexpr float CELL  = 0.5f;

std::vector<CFacet> MakePatch() {
  std::vector<CFacet> facets;
  auto height = [](int i, int j) { return 0.05f * std::sin(i * 0.7f) * std::cos(j * 0.9f); };
  for (int i = 0; i < QUADS; ++i)
    for (int j = 0; j < QUADS; ++j) {
      C3Vector a(i * CELL, j * CELL, height(i, j)), b((i + 1) * CELL, j * CELL, height(i + 1, j));
      C3Vector c((i + 1) * CELL, (j + 1) * CELL, height(i + 1, j + 1)), d(i * CELL, (j + 1) * CELL, height(i, j + 1));
      facets.emplace_back(), facets.back().Set(a, b, c);
      facets.emplace_back(), facets.back().Set(a, c, d);
    }
  // The wall: 512 facets in all, the wall's two among them replacing a far corner's quad.
  facets.resize(QUADS * QUADS * 2 - 2);
  C3Vector w0(0, 6.0f, 0), w1(8, 6.0f, 0), w2(8, 6.0f, 3), w3(0, 6.0f, 3);
  facets.emplace_back(), facets.back().Set(w0, w2, w1);
  facets.emplace_back(), facets.back().Set(w0, w3, w2);
  return facets;
}

const std::vector<CFacet>& Patch() {
  static const std::vector<CFacet> patch = MakePatch();
  return patch;
}

void Source(const NQuillan::CAaBox&, CWorldFacetList* out, uint32_t) {
  const auto& p = Patch();
  out->facets.SetCount((uint32_t)p.size());
  out->tags.SetCount((uint32_t)p.size());
  for (uint32_t i = 0; i < p.size(); ++i)
    out->facets[i] = p[i], out->tags[i] = CWorldFacetTag{0, 0};
}

void Ours_WalkPatch512(benchmark::State& state) {
  CollideSetFacetSourceForTests(&Source);
  CMovement mover(C3Vector(0.5f, 5.5f, 0.2f), 0.0f, 0xF130000000000001ull);
  mover.m_moveFlags = MOVEFLAG_FORWARD;
  uint32_t now = 1000;
  for (auto _ : state) {
    if (mover.m_position.x > 7.0f || !(mover.m_moveFlags & MOVEFLAG_FORWARD) || mover.IsFalling()) {
      mover.m_position  = C3Vector(0.5f, 5.5f, 0.2f);
      mover.m_moveFlags = MOVEFLAG_FORWARD;
      mover.MoveRequest(now, 100, C3Vector(0.0f, 0.0f, 0.0f));   // settles on the patch
      mover.m_moveFlags = MOVEFLAG_FORWARD;
    }
    mover.m_moveFlags &= ~MOVEFLAG_HALTED;
    // Along the wall, a little towards it: the box keeps meeting it.
    benchmark::DoNotOptimize(mover.MoveRequest(now, 100, C3Vector(0.69f, 0.05f, 0.0f)));
    now += 100;
  }
  // Seconds per request, printed with its prefix (us).
  state.counters["per_request"] =
      benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  CollideSetFacetSourceForTests(nullptr);
}
BENCHMARK(Ours_WalkPatch512);

void Base_WalkPatch512(benchmark::State& state) {
  const auto& p = Patch();
  C4Plane planes[6] = {
      C4Plane(C3Vector(1, 0, 0), -4.0f),  C4Plane(C3Vector(-1, 0, 0), -1.0f), C4Plane(C3Vector(0, 1, 0), -7.0f),
      C4Plane(C3Vector(0, -1, 0), 1.0f),  C4Plane(C3Vector(0, 0, 1), -2.0f),  C4Plane(C3Vector(0, 0, -1), -0.5f),
  };
  for (auto _ : state) {
    uint32_t kept = 0;
    for (const CFacet& f : p)
      for (int k = 0; k < 4; ++k) {
        CollidePolygon poly;
        poly.SetTriangle(f);
        float depth;
        kept += CollideClipPolygonByPlanes(planes, 6, &poly, &depth);
      }
    benchmark::DoNotOptimize(kept);
  }
}
BENCHMARK(Base_WalkPatch512);

}  // namespace
