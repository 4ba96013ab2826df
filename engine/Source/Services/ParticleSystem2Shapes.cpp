// The emitter shapes: where a particle starts and where it flies. Each placement draws its
// random values in a fixed order, so a seeded emitter repeats itself.
#include "Services/ParticleSystem2.h"

#include "Quillan/C33Matrix.h"

#include <cmath>

using NQuillan::C33Matrix;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CMath;

namespace {

// Holds the plane, sphere and spline emitter shapes. Each one's InitParticle sets the key, a
// random share of the time step as the age, then a position and velocity in the emitter's own
// coordinates, and ends by passing the particle and the transform to FinishPlacement. A nonzero z
// source overrides the shape's usual flight direction and sends the particle away from that point
// on the z axis. All random values come from the emitter's own generator, so adding, removing or
// reordering a draw changes every later particle of a seeded emitter.
float Clamp01(float f) { return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; }

// v normalised; a vector too short for a direction gives +z.
C3Vector Direction(const C3Vector& v) {
  float squared = v.SquaredMag();
  // The negated test sends NaN to +z as well, and it avoids dividing by zero.
  if (!(squared > CMath::s_epsilon * CMath::s_epsilon))
    return C3Vector(0.0f, 0.0f, 1.0f);
  return v * (1.0f / std::sqrt(squared));
}

// Away from the z source.
C3Vector FromZSource(const C3Vector& position, float zSource) {
  return Direction(position - C3Vector(0.0f, 0.0f, zSource));
}

}  // namespace

// ---- CPlaneEmitter2 ------------------------------------------------------------------------------
CPlaneEmitter2::CPlaneEmitter2() { m_emitterType = PARTICLE_EMITTER_PLANE; }

CPlaneEmitter2::CPlaneEmitter2(const CPlaneEmitter2& s, int copyParticles)
    : CParticleEmitter2(s, copyParticles), m_width(s.m_width), m_length(s.m_length), m_latitude(s.m_latitude),
      m_longitude(s.m_longitude) {}

CParticleEmitter2* CPlaneEmitter2::Clone(int copyParticles) { return new CPlaneEmitter2(*this, copyParticles); }

void CPlaneEmitter2::InitParticle(CParticle2& p, float dt, const C34Matrix& transform) {
  p.keyIndex   = 0;
  p.age        = ParticleUnitRandom(m_random) * dt;
  // Half the length times a signed random value centres the rectangle on the origin. The y draw
  // comes before x, and that order is part of the repeatable sequence.
  p.position.y = m_length * ParticleSignedRandom(m_random) * 0.5f;
  p.position.x = m_width * ParticleSignedRandom(m_random) * 0.5f;
  p.position.z = 0.0f;
  float v      = RandomSpeed();
  if (m_zSource != 0.0f) {
    p.velocity = FromZSource(p.position, m_zSource) * v;
  } else {
    float a    = ParticleSignedRandom(m_random) * m_latitude;
    float b    = ParticleSignedRandom(m_random) * m_longitude;
    // Angle a tilts away from +z and b turns about it, so a = 0 flies straight along z. The length
    // of the vector is always that of v.
    p.velocity = C3Vector(v * std::sin(a) * std::cos(b), v * std::sin(a) * std::sin(b), v * std::cos(a));
  }
  FinishPlacement(p, transform);
}

// ---- CSphereEmitter2 -------------------------------------------------------------------------------
CSphereEmitter2::CSphereEmitter2() { m_emitterType = PARTICLE_EMITTER_SPHERE; }

CSphereEmitter2::CSphereEmitter2(const CSphereEmitter2& s, int copyParticles)
    : CParticleEmitter2(s, copyParticles), m_minRadius(s.m_minRadius), m_maxRadius(s.m_maxRadius),
      m_radiusRange(s.m_radiusRange), m_latitude(s.m_latitude), m_longitude(s.m_longitude) {}

CParticleEmitter2* CSphereEmitter2::Clone(int copyParticles) { return new CSphereEmitter2(*this, copyParticles); }

void CSphereEmitter2::SetWidth(float value) {
  // The width setter holds the inner radius and the length setter the outer. Both recompute the
  // range, so they can be called in either order.
  m_minRadius   = value;
  m_radiusRange = m_maxRadius - m_minRadius;
}

void CSphereEmitter2::SetLength(float value) {
  m_maxRadius   = value;
  m_radiusRange = m_maxRadius - m_minRadius;
}

void CSphereEmitter2::InitParticle(CParticle2& p, float dt, const C34Matrix& transform) {
  p.keyIndex = 0;
  p.age      = ParticleUnitRandom(m_random) * dt;
  // Radii of 2 and 5 give a range of 3, and a random 0.5 puts the particle at 3.5. Radii are
  // spread evenly, not volume, so particles lie denser towards the centre.
  float r    = ParticleUnitRandom(m_random) * m_radiusRange + m_minRadius;
  float a    = ParticleSignedRandom(m_random) * m_latitude;
  float b    = ParticleSignedRandom(m_random) * m_longitude;
  // Here a is measured from the xy plane, unlike the plane emitter: a = 0 lies in that plane and a
  // quarter turn points along z.
  C3Vector d(std::cos(a) * std::cos(b), std::cos(a) * std::sin(b), std::sin(a));
  p.position = d * r;
  C3Vector flight = m_zSource != 0.0f ? FromZSource(p.position, m_zSource)
                    : (m_flags & PE2_ZVELONLY) ? C3Vector(0.0f, 0.0f, 1.0f)
                                               : d;
  p.velocity = flight * RandomSpeed();
  FinishPlacement(p, transform);
}

// ---- CSplineEmitter2 -------------------------------------------------------------------------------
CSplineEmitter2::CSplineEmitter2() { m_emitterType = PARTICLE_EMITTER_SPLINE; }

CSplineEmitter2::CSplineEmitter2(const CSplineEmitter2& s, int copyParticles)
    : CParticleEmitter2(s, copyParticles), m_baseRate(s.m_baseRate), m_start(s.m_start), m_end(s.m_end),
      m_spread(s.m_spread), m_offset(s.m_offset), m_restart(s.m_restart), m_spline(s.m_spline) {}

CParticleEmitter2* CSplineEmitter2::Clone(int copyParticles) { return new CSplineEmitter2(*this, copyParticles); }

void CSplineEmitter2::SetWidth(float value) { m_start = Clamp01(value); }

void CSplineEmitter2::SetLength(float value) {
  float v = Clamp01(value);
  // A change smaller than epsilon is ignored, so setting the same end again neither restarts the
  // spline nor touches the rate.
  if (std::fabs(v - m_end) < CMath::s_epsilon)
    return;
  m_end          = v;
  m_restart      = 1;
  // The rate follows the end: a base rate of 20 with an end of 0.5 emits at 10. The base is kept
  // apart so that repeated changes do not compound.
  m_emissionRate = v * m_baseRate;
}

void CSplineEmitter2::SetEmissionRate(float rate) {
  m_baseRate     = rate;
  m_emissionRate = m_baseRate * m_end;
}

void CSplineEmitter2::SetSplinePoints(const C3Vector* points, uint32_t count) { m_spline.SetPoints(points, count); }

void CSplineEmitter2::InitParticle(CParticle2& p, float dt, const C34Matrix& transform) {
  p.keyIndex = 0;
  p.age      = ParticleUnitRandom(m_random) * dt;
  float t;
  if (m_restart) {
    // The first particle after the end moves starts exactly at the end and takes no random value
    // for its place.
    t         = m_end;
    m_restart = 0;
  } else {
    t = m_start + (m_end - m_start) * ParticleUnitRandom(m_random);
  }
  p.position = C3Vector();
  m_spline.Position(t, p.position, NQuillan::SPLINE_ARCLENGTH);
  float v    = RandomSpeed();
  p.velocity = C3Vector(0.0f, 0.0f, v);
  if (m_zSource != 0.0f) {
    p.velocity = FromZSource(p.position, m_zSource) * v;
  } else if (m_spread != 0.0f) {
    float    angle = ParticleSignedRandom(m_random) * m_spread;
    C3Vector tangent;
    m_spline.Velocity(t, tangent, NQuillan::SPLINE_ARCLENGTH);
    C3Vector f(0.0f, 0.0f, 1.0f);
    if (tangent.SquaredMag() > CMath::s_epsilon * CMath::s_epsilon) {
      C33Matrix rotation;
      rotation.Rotation(angle, Direction(tangent), true);
      // The third row is where the rotation takes +z, so the flight direction is +z swung about
      // the tangent. If the tangent is too short to serve as an axis, f stays +z.
      f = C3Vector(rotation.c0, rotation.c1, rotation.c2);
    }
    if (m_offset != 0.0f)
      p.position += f * (m_offset * ParticleUnitRandom(m_random));
    p.velocity = f * v;
  }
  FinishPlacement(p, transform);
}
