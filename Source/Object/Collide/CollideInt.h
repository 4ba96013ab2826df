// CollideInt: what the collision files share: tolerances, the shape's constants and the log
// prefix.
#pragma once

#include "Object/Collide/Collide.h"

#include <cfloat>
#include <cinttypes>
#include <cmath>

namespace collide {

using NQuillan::C3Vector;
using NQuillan::C4Plane;
using NQuillan::CFacet;

constexpr float kSkin         = 1.0f / 720.0f;
constexpr float kMinDepth     = 1.0f / 72.0f;
constexpr float kSlab         = 1.0f / 36.0f;
constexpr float kMergeSq      = 0.00004822531f;   // (1/144)^2
constexpr float kE20          = 1.0f / 1048576.0f;   // 2^-20
constexpr float kE22          = 1.0f / 4194304.0f;   // 2^-22
constexpr float kSin1         = 0.017452406f;
constexpr float kCos1         = 0.9998477f;
constexpr float kCos40        = 0.76604444f;
constexpr float kCos50        = 0.64278764f;
constexpr float kTan50        = 1.1917536f;
constexpr float kPyramidSlope = 1.849399f;
constexpr float kPyrNx        = 0.8796419f;
constexpr float kPyrNz        = 0.4756366f;
constexpr float kFarAway      = 3.4028235e38f;
constexpr double kDeg         = 57.29578;

inline C3Vector Horizontal(const C3Vector& v) { return C3Vector(v.x, v.y, 0.0f); }
// v normalised when its length is at least min, else v unchanged.
inline C3Vector NormalizedOr(const C3Vector& v, float min = kE22) {
  float m = v.Mag();
  return m >= min ? v * (1.0f / m) : v;
}
inline double AngleDegrees(const C3Vector& a, const C3Vector& b) {
  double c = C3Vector::Dot(a, b);
  c = c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c;
  return std::acos(c) * kDeg;
}
inline C4Plane PlaneThrough(const C3Vector& n, const C3Vector& p) { return C4Plane(n, -C3Vector::Dot(n, p)); }
// Rounded to the nearest millisecond; a time past the counter's range (a surface far along a
// path that is walked very slowly) saturates.
inline uint32_t RoundMs(double ms) {
  if (!(ms > 0.0))
    return 0u;
  return ms >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)(ms + 0.5);
}

inline const SMovementHooks& Hooks() { return MovementHooks(); }

// The debug data of the unit being watched (null when another mover runs).
CollideDebugData* DebugFor(uint64_t guid);
void              DebugAddFacets(CollideDebugData* data);
void              DebugAddLine(CollideDebugData* data, const C3Vector& from, const C3Vector& to);
void              DebugAddSurface(CollideDebugData* data, const C3Vector& a, const C3Vector& b, uint32_t color);

// The walk's surface list (CollideWalk.cpp); released with the facets.
void              ReleaseSurfaces();

}  // namespace collide

// Checks of internal state: the expression with the mover's GUID, position and facing; fatal.
#define MOVER_ASSERT(mover, expr) ((expr) ? (void)0 : (mover)->AssertFailed(#expr, __FILE__, __LINE__))
#define MOVER_ASSERT_TEXT(mover, expr, text) ((expr) ? (void)0 : (mover)->AssertFailed((text), __FILE__, __LINE__))
