// Random generator and intersection tests against a standard generator and against the same
// arithmetic written inline over raw floats, measured in the same run.
#include "Quillan/CRandom.h"
#include "Quillan/QuillanIntersect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

using namespace NQuillan;

namespace {

// Each pair of benchmarks prepares its inputs from a fixed seed before the timed loop, then runs
// the library call and its baseline over equal data. Hit counts and sums are passed to
// DoNotOptimize so the work can't be dropped; they are not compared with each other. The ray and
// box baselines receive pointers to the first float of a library object and index onward from
// there, so they depend on those types being tightly packed floats in the order the baselines
// read.
constexpr size_t kDraws = 1 << 20;
constexpr size_t kCases = 1000000;

struct FacetCase {
  CRay   ray;
  CFacet facet;
};

struct BoxCase {
  CRay   ray;
  CAaBox box;
};

// Rays from above a field of small tilted triangles, about half of them hitting.
std::vector<FacetCase> FacetCases() {
  std::mt19937 rng(3);
  // The order in which a call's arguments are evaluated is unspecified, so another compiler may
  // draw different cases from the same seed. Both benchmarks of a pair call the same generator and
  // so still see the same cases.
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<FacetCase> cases(kCases);
  for (FacetCase& c : cases) {
    C3Vector base(u(rng) * 10, u(rng) * 10, u(rng));
    // The first edge runs 0.5 to 1.5 along x and the second 0.5 to 1.5 along y, with at most 0.3
    // on the other axes, so no triangle is degenerate.
    c.facet.Set(base, base + C3Vector(1 + u(rng) * 0.5f, u(rng) * 0.3f, u(rng) * 0.3f),
                base + C3Vector(u(rng) * 0.3f, 1 + u(rng) * 0.5f, u(rng) * 0.3f));
    // The ray starts 5 above the base corner, shifted by -0.3 to 0.9 in x and y, and drifts
    // sideways by at most 0.1 per unit of descent, which gives both hits and misses.
    c.ray.origin    = base + C3Vector(0.3f + u(rng) * 0.6f, 0.3f + u(rng) * 0.6f, 5);
    c.ray.direction = C3Vector(u(rng) * 0.1f, u(rng) * 0.1f, -1);
  }
  return cases;
}

std::vector<BoxCase> BoxCases() {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<BoxCase> cases(kCases);
  for (BoxCase& c : cases) {
    C3Vector lo(u(rng), u(rng), u(rng));
    c.box = CAaBox(lo, lo + C3Vector(1 + u(rng) * 0.5f, 1 + u(rng) * 0.5f, 1 + u(rng) * 0.5f));
    c.ray.origin    = C3Vector(u(rng) * 6, u(rng) * 6, u(rng) * 6);
    // The target lies -0.5 to 1.5 from the low corner on each axis, so it can fall outside the
    // box. The direction is not normalised: t = 1 is the target itself.
    C3Vector target = lo + C3Vector(0.5f + u(rng), 0.5f + u(rng), 0.5f + u(rng));
    c.ray.direction = target - c.ray.origin;
  }
  return cases;
}

// ---- the inline baselines: the same steps over raw floats ---------------------------------------
inline bool InlineRayFacet(const float* o, const float* d, const float* f, float& tOut, float* hitOut) {
  // f: normal x y z, plane d, then three vertices.
  float denom = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
  // Signed distance of the origin from the plane, in units of the normal's length.
  float dist  = f[0] * o[0] + f[1] * o[1] + f[2] * o[2] + f[3];
  bool  on    = std::fabs(dist) < 0.01f;
  // A ray nearly parallel to the plane is rejected before the division below, unless its origin is
  // within 0.01 of the plane, which counts as a hit point at t = 0.
  if (std::fabs(denom) < 0.0001f && !on)
    return false;
  // With the origin 5 above a level facet and the ray pointing straight down, dist is 5 and denom
  // is -1, so t is 5.
  float t = on ? 0.0f : -dist / denom;
  float p[3] = {o[0] + d[0] * t, o[1] + d[1] * t, o[2] + d[2] * t};
  float ax = std::fabs(f[0]), ay = std::fabs(f[1]), az = std::fabs(f[2]);
  // Drops the axis where the normal is largest, so the triangle keeps its greatest area when
  // projected: a normal of (0.1, 0.2, 0.9) gives axis 2, and the test runs in x and y.
  int   axis = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
  static const int kKeep[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  int   ku = kKeep[axis][0], kv = kKeep[axis][1];
  const float* v = f + 4;
  float pu = p[ku], pv = p[kv];
  // Starts from the third vertex, so the first pass of the loop handles the closing edge.
  float prevU = v[6 + ku], prevV = v[6 + kv];
  bool  prevFlag = prevV >= pv, inside = false;
  for (int k = 0; k < 3; ++k) {
    float cu = v[3 * k + ku], cv = v[3 * k + kv];
    bool  flag = cv >= pv;
    // An edge counts only if its ends lie on different sides of pv, and it toggles inside when it
    // crosses on the side of greater u. Multiplying out avoids a division, and comparing with flag
    // corrects for the sign of prevV - cv. For the triangle (0,0), (1,0), (0,1) and the point
    // (0.25, 0.25), the closing edge fails the test, the second edge doesn't straddle, and the
    // last compares 0.75 >= 0.25 with flag true, so the point is inside.
    if (flag != prevFlag && (((cv - pv) * (prevU - cu) >= (cu - pu) * (prevV - cv)) == flag))
      inside = !inside;
    prevU = cu;
    prevV = cv;
    prevFlag = flag;
  }
  if (!inside)
    return false;
  tOut = t;
  hitOut[0] = p[0];
  hitOut[1] = p[1];
  hitOut[2] = p[2];
  return true;
}

inline bool InlineRayAaBox(const float* o, const float* d, const float* lo, const float* hi, float& tOut,
                           float* hitOut) {
  float cand[3];
  bool  middle[3], inside = true;
  for (int i = 0; i < 3; ++i) {
    // On each axis cand is the box plane facing the origin; middle marks an axis where the origin
    // already lies between the two planes.
    middle[i] = false;
    if (o[i] < lo[i]) {
      cand[i] = lo[i];
      inside = false;
    } else if (o[i] > hi[i]) {
      cand[i] = hi[i];
      inside = false;
    } else {
      cand[i] = 0.0f;
      middle[i] = true;
    }
  }
  if (inside) {
    tOut = 0.0f;
    hitOut[0] = o[0];
    hitOut[1] = o[1];
    hitOut[2] = o[2];
    return true;
  }
  float far[3];
  // Minus one marks an axis with no plane to reach, either because the origin is between the
  // planes or because the ray doesn't move along it.
  for (int i = 0; i < 3; ++i)
    far[i] = (!middle[i] && d[i] != 0.0f) ? (cand[i] - o[i]) / d[i] : -1.0f;
  // The box is entered at the last of the facing planes to be crossed, so the largest t wins. For
  // a unit box at zero, origin (-2, 0.5, 0.5) and direction (1, 0, 0), far is {2, -1, -1} and the
  // hit is (0, 0.5, 0.5) at t = 2.
  int w = 0;
  for (int i = 1; i < 3; ++i)
    if (far[i] > far[w])
      w = i;
  if (far[w] < 0.0f)
    return false;
  float p[3];
  for (int i = 0; i < 3; ++i) {
    if (i == w) {
      // The plane's own value is used, so rounding can't push the hit off the face.
      p[i] = cand[i];
      continue;
    }
    p[i] = o[i] + far[w] * d[i];
    // This also rejects a ray that starts outside on an axis along which it doesn't move.
    if (p[i] < lo[i] || p[i] > hi[i])
      return false;
  }
  tOut = far[w];
  hitOut[0] = p[0];
  hitOut[1] = p[1];
  hitOut[2] = p[2];
  return true;
}

}  // namespace

// ---- CRandom::Next against std::mt19937 ----------------------------------------------------------
static void Ours_RandomNext(benchmark::State& state) {
  // The generator lives outside the timed loop, so iterations continue one sequence and seeding is
  // not measured.
  CRandom r(12345);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t i = 0; i < kDraws; ++i)
      sum += r.Next() >> 7;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(Ours_RandomNext);

static void Base_RandomNext(benchmark::State& state) {
  std::mt19937 r(12345);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t i = 0; i < kDraws; ++i)
      sum += r() >> 7;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(Base_RandomNext);

// ---- IntersectRayFacet over 1M prepared cases ----------------------------------------------------
static void Ours_RayFacet(benchmark::State& state) {
  std::vector<FacetCase> cases = FacetCases();
  for (auto _ : state) {
    uint32_t hits = 0;
    float    tsum = 0;
    for (const FacetCase& c : cases) {
      float    t;
      C3Vector hit;
      if (IntersectRayFacet(c.ray, c.facet, &t, &hit)) {
        ++hits;
        // Using both t and hit.x keeps both outputs needed; they are read only after a hit.
        tsum += t + hit.x;
      }
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(tsum);
  }
}
BENCHMARK(Ours_RayFacet);

static void Base_RayFacet(benchmark::State& state) {
  std::vector<FacetCase> cases = FacetCases();
  for (auto _ : state) {
    uint32_t hits = 0;
    float    tsum = 0;
    for (const FacetCase& c : cases) {
      float t, hit[3];
      // The facet is read as 13 consecutive floats from the normal's x: normal, plane distance,
      // then nine vertex coordinates.
      if (InlineRayFacet(&c.ray.origin.x, &c.ray.direction.x, &c.facet.plane.normal.x, t, hit)) {
        ++hits;
        tsum += t + hit[0];
      }
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(tsum);
  }
}
BENCHMARK(Base_RayFacet);

// ---- IntersectRayAaBox over 1M prepared cases ----------------------------------------------------
static void Ours_RayAaBox(benchmark::State& state) {
  std::vector<BoxCase> cases = BoxCases();
  for (auto _ : state) {
    uint32_t hits = 0;
    float    tsum = 0;
    for (const BoxCase& c : cases) {
      float    t;
      C3Vector hit;
      if (IntersectRayAaBox(c.ray, c.box, &t, &hit)) {
        ++hits;
        tsum += t + hit.x;
      }
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(tsum);
  }
}
BENCHMARK(Ours_RayAaBox);

static void Base_RayAaBox(benchmark::State& state) {
  std::vector<BoxCase> cases = BoxCases();
  for (auto _ : state) {
    uint32_t hits = 0;
    float    tsum = 0;
    for (const BoxCase& c : cases) {
      float t, hit[3];
      if (InlineRayAaBox(&c.ray.origin.x, &c.ray.direction.x, &c.box.min.x, &c.box.max.x, t, hit)) {
        ++hits;
        tsum += t + hit[0];
      }
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(tsum);
  }
}
BENCHMARK(Base_RayAaBox);

// ---- CAaBox::IntersectSegment on ten million box and segment pairs ---------------------------------
namespace {
struct SegmentCase {
  CAaBox   box;
  C3Vector p, q;
};

// One million pairs, each measured ten times: about a third of the segments touch their box.
std::vector<SegmentCase> SegmentCases() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<SegmentCase> cases(kCases);
  for (SegmentCase& c : cases) {
    C3Vector lo(u(rng), u(rng), u(rng));
    c.box = CAaBox(lo, lo + C3Vector(1 + u(rng) * 0.5f, 1 + u(rng) * 0.5f, 1 + u(rng) * 0.5f));
    // Both ends are drawn independently within 4 units of zero on each axis, while the boxes stay
    // between -1 and 2.5.
    c.p   = C3Vector(u(rng) * 4, u(rng) * 4, u(rng) * 4);
    c.q   = C3Vector(u(rng) * 4, u(rng) * 4, u(rng) * 4);
  }
  return cases;
}

// The textbook slab test: clip t in 0..1 against each axis's pair of planes.
inline bool SlabSegment(const float* lo, const float* hi, const float* p, const float* q) {
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    float d = q[i] - p[i];
    // A segment with no extent on this axis can't be divided by d; it passes only if it lies
    // between the two planes.
    if (d == 0.0f) {
      if (p[i] < lo[i] || p[i] > hi[i])
        return false;
      continue;
    }
    float inv = 1.0f / d, a = (lo[i] - p[i]) * inv, b = (hi[i] - p[i]) * inv;
    // With a negative d the far plane comes first, so the pair is put in order. For planes 0 and
    // 1, p = -1 and q = 3, a is 0.25 and b is 0.5.
    if (a > b)
      std::swap(a, b);
    t0 = a > t0 ? a : t0;
    t1 = b < t1 ? b : t1;
    // The interval common to the axes so far is empty. Equality passes, so a segment that only
    // touches the box counts as a hit.
    if (t0 > t1)
      return false;
  }
  return true;
}
constexpr int kSegmentPasses = 10;
}  // namespace

static void Ours_SegmentAaBox(benchmark::State& state) {
  std::vector<SegmentCase> cases = SegmentCases();
  for (auto _ : state) {
    uint32_t hits = 0;
    for (int pass = 0; pass < kSegmentPasses; ++pass)
      for (const SegmentCase& c : cases)
        hits += c.box.IntersectSegment(c.p, c.q);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kSegmentPasses * (int64_t)kCases);
}
BENCHMARK(Ours_SegmentAaBox)->Unit(benchmark::kMillisecond);

static void Base_SegmentAaBox(benchmark::State& state) {
  std::vector<SegmentCase> cases = SegmentCases();
  for (auto _ : state) {
    uint32_t hits = 0;
    for (int pass = 0; pass < kSegmentPasses; ++pass)
      for (const SegmentCase& c : cases)
        hits += SlabSegment(&c.box.min.x, &c.box.max.x, &c.p.x, &c.q.x);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kSegmentPasses * (int64_t)kCases);
}
BENCHMARK(Base_SegmentAaBox)->Unit(benchmark::kMillisecond);
