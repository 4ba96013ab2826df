// Random finite facet sets and movers through the move request. The input: a mode byte (walk,
// strafe, fall, jump, swim, projectile), a facing byte, a slice length byte, then facets of nine
// signed 16-bit coordinates each (1/64 yard) around the mover. Every assertion the request reaches
// is a fault.
#include "Object/Collide/Collide.h"
#include "Object/Movement/Movement.h"
#include "WorldClient/World.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using NQuillan::C3Vector;
using NQuillan::CFacet;

std::vector<CFacet> s_facets;

void Source(const NQuillan::CAaBox&, CWorldFacetList* out, uint32_t) {
  out->facets.SetCount((uint32_t)s_facets.size());
  out->tags.SetCount((uint32_t)s_facets.size());
  for (uint32_t i = 0; i < s_facets.size(); ++i)
    out->facets[i] = s_facets[i], out->tags[i] = CWorldFacetTag{i & 1, 0};
}

float Coord(const uint8_t* p) { return (int16_t)(p[0] | (p[1] << 8)) / 64.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 3 + 18 * 256)
    return 0;
  s_facets.clear();
  for (size_t at = 3; at + 18 <= size; at += 18) {
    C3Vector v[3];
    for (int k = 0; k < 3; ++k)
      v[k] = C3Vector(Coord(data + at + 6 * k), Coord(data + at + 6 * k + 2), Coord(data + at + 6 * k + 4));
    s_facets.emplace_back();
    s_facets.back().Set(v[0], v[1], v[2]);
  }
  CollideSetFacetSourceForTests(&Source);
  uint8_t   mode = data[0] % 6;
  float     facing = data[1] * (6.2831855f / 256.0f);
  uint32_t  ms = 1 + data[2] * 4;
  CMovement mover(C3Vector(0.0f), facing, 0xF130000000000001ull);
  static const uint32_t kFlags[6] = {MOVEFLAG_FORWARD, MOVEFLAG_STRAFE_LEFT, MOVEFLAG_FALLING,
                                     MOVEFLAG_FALLING | MOVEFLAG_FORWARD, MOVEFLAG_SWIMMING | MOVEFLAG_FORWARD,
                                     MOVEFLAG_FALLING | MOVEFLAG_BACKWARD};
  mover.m_moveFlags = kFlags[mode];
  if (mode == 3)
    mover.m_verticalSpeed = -7.9555473f;
  mover.m_swimLevel = 1.0f;
  uint32_t now = 1000;
  for (int i = 0; i < 8 && (mover.m_moveFlags & MOVEFLAG_MASK_TRANSFALL); ++i) {
    mover.m_moveFlags &= ~MOVEFLAG_HALTED;
    float    d = 7.0f * ms * 0.001f;
    C3Vector v(std::cos(mover.m_facing) * d, std::sin(mover.m_facing) * d, mode == 4 ? d * 0.5f : 0.0f);
    if (mover.m_moveFlags & MOVEFLAG_STRAFE_LEFT)
      v = C3Vector(-v.y, v.x, v.z);
    mover.MoveRequest(now, ms, v);
    now += ms;
  }
  CollideSetFacetSourceForTests(nullptr);
  return 0;
}
