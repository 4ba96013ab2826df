#include "Quillan/C3Spline.h"

namespace NQuillan {

namespace {

// Basis rows: the polynomial weighting one of a segment's four points, highest power first.
constexpr float kBezierPosition[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
constexpr float kBezierVelocity[4][3] = {{-3, 6, -3}, {9, -12, 3}, {-9, 6, 0}, {3, 0, 0}};
constexpr float kCatmullRomPosition[4][4] = {
    {-0.5f, 1, -0.5f, 0}, {1.5f, -2.5f, 0, 1}, {-1.5f, 2, 0.5f, 0}, {0.5f, -0.5f, 0, 0}};
constexpr float kCatmullRomVelocity[4][3] = {{-1.5f, 2, -0.5f}, {4.5f, -5, 0}, {-4.5f, 4, 0.5f}, {1.5f, -1, 0}};
constexpr float kCatmullRomAcceleration[4][2] = {{-3, 2}, {9, -5}, {-9, 4}, {3, -1}};

constexpr int   kChords         = 20;
constexpr float kChordStep      = 0.05f;
constexpr float kMinVelocity    = 0.01f;   // shorter velocities give no direction
constexpr float kMinDirection   = CMath::s_epsilon;
constexpr float kMinSmoothAgree = 0.5f;    // velocity used when this close to the chord

// Sum over the four points of row(u) x point, each row by Horner's rule.
template <int N>
C3Vector Evaluate(const float (&basis)[4][N], const C3Vector p[4], float u) {
  C3Vector r(0.0f, 0.0f, 0.0f);
  for (int k = 0; k < 4; ++k) {
    float w = basis[k][0];
    for (int j = 1; j < N; ++j)
      w = w * u + basis[k][j];
    r += p[k] * w;
  }
  return r;
}

// Normalised in place when at least `minimum` long; false (v unchanged) otherwise.
bool NormalizeIfLonger(C3Vector& v, float minimum) {
  float mag = v.Mag();
  if (mag < minimum)
    return false;
  v *= 1.0f / mag;
  return true;
}

void SetRow(float& r0, float& r1, float& r2, const C3Vector& v) {
  r0 = v.x;
  r1 = v.y;
  r2 = v.z;
}

// Side (-a.y, a.x, 0), up a x b, position d; row a is already set.
void CompleteFrame(C34Matrix& out, const C3Vector& position) {
  C3Vector a(out.a0, out.a1, out.a2);
  C3Vector b(-a.y, a.x, 0.0f);
  NormalizeIfLonger(b, kMinDirection);
  SetRow(out.b0, out.b1, out.b2, b);
  SetRow(out.c0, out.c1, out.c2, C3Vector::Cross(a, b));
  SetRow(out.d0, out.d1, out.d2, position);
}

}  // namespace

// ---- C3Spline ------------------------------------------------------------------------------------
float C3Spline::TotalLength() {
  float sum = 0.0f;
  for (uint32_t i = 0; i < m_segLengths.Count(); ++i)
    sum += m_segLengths[i];
  return sum;
}

void C3Spline::ComputeSegmentLengths() {
  for (uint32_t seg = 0; seg < m_segLengths.Count(); ++seg) {
    C3Vector prev, cur;
    CurvePoint(seg, 0.0f, prev);
    float u = 0.0f, length = 0.0f;
    for (int k = 0; k < kChords; ++k) {
      u += kChordStep;   // accumulated in float: the last sample is at 1.0000001
      CurvePoint(seg, u, cur);
      length += (cur - prev).Mag();
      prev = cur;
    }
    m_segLengths[seg] = length;
  }
}

void C3Spline::PositionByArcLength(float t, C3Vector& out) {
  uint32_t seg;
  float    u;
  if (ArcLengthSegment(t, seg, u))
    SegmentPosition(seg, u, out);
}

void C3Spline::PositionUniform(float t, C3Vector& out) {
  uint32_t seg;
  float    u;
  if (UniformSegment(t, seg, u))
    SegmentPosition(seg, u, out);
}

void C3Spline::VelocityByArcLength(float t, C3Vector& out) {
  uint32_t seg;
  float    u;
  if (ArcLengthSegment(t, seg, u))
    CurveVelocity(seg, u, out);
}

void C3Spline::VelocityUniform(float t, C3Vector& out) {
  uint32_t seg;
  float    u;
  if (UniformSegment(t, seg, u))
    CurveVelocity(seg, u, out);
}

bool C3Spline::SetPoints(const C3Vector* points, uint32_t count) {
  if (!AssignPoints(points, count))
    return false;
  Recompute();
  return true;
}

void C3Spline::SetPoint(uint32_t index, const C3Vector& point) {
  m_points[index] = point;
  Recompute();
}

void C3Spline::Recompute() {
  ComputeSegmentLengths();
  m_totalLength = TotalLength();
}

void C3Spline::Position(float t, C3Vector& out, uint32_t mode) {
  if (SegmentCount() == 0)
    return;
  if (t <= 0.0f) {
    out = m_points[0];
  } else if (t >= 1.0f) {
    out = m_points[PointCount() - 1];
  } else if (mode == SPLINE_UNIFORM) {
    PositionUniform(t, out);
  } else if (mode == SPLINE_ARCLENGTH) {
    PositionByArcLength(t, out);
  }
}

void C3Spline::Velocity(float t, C3Vector& out, uint32_t mode) {
  t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  if (mode == SPLINE_UNIFORM)
    VelocityUniform(t, out);
  else if (mode == SPLINE_ARCLENGTH)
    VelocityByArcLength(t, out);
}

void C3Spline::Frame(float t, C34Matrix& out, uint32_t mode) {
  t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  if (mode == SPLINE_UNIFORM)
    YASSERT(0);   // no uniform frame
  else if (mode == SPLINE_ARCLENGTH)
    FrameByArcLength(t, out);
}

// Clamped truncation of s * t, so any number of segments works.
bool C3Spline::UniformSegment(float t, uint32_t& seg, float& u) const {
  uint32_t s = SegmentCount();
  if (s == 0)
    return false;
  float f = static_cast<float>(s) * t;
  seg = f <= 0.0f ? 0 : f >= static_cast<float>(s - 1) ? s - 1 : static_cast<uint32_t>(f);
  u   = static_cast<float>(s) * (t - static_cast<float>(seg) / static_cast<float>(s));
  return true;
}

// Walks the cached lengths; zero-length segments are never chosen (none would give a local
// parameter), and a spline of no length samples its first segment's start.
bool C3Spline::ArcLengthSegment(float t, uint32_t& seg, float& u) const {
  uint32_t s = SegmentCount();
  if (s == 0)
    return false;
  if (s == 1) {
    seg = 0;
    u   = t;
    return true;
  }
  float    d = m_totalLength * t, c = 0.0f, before = 0.0f;
  uint32_t last = s;   // the last segment with a length, and the sum before it
  for (seg = 0; seg < s; ++seg) {
    float length = m_segLengths[seg];
    if (length > 0.0f) {
      last   = seg;
      before = c;
      if (d < c + length)
        break;
    }
    c += length;
  }
  if (last == s) {
    seg = 0;
    u   = 0.0f;
    return true;
  }
  seg = last;
  u   = (d - before) / m_segLengths[seg];
  return true;
}

bool C3Spline::Refuse(const char* expression) {
  YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, expression, 1, 1);
  m_points.SetCount(0);
  m_segLengths.SetCount(0);
  m_totalLength = 0.0f;
  return false;
}

void C3Spline::SegmentPoints(uint32_t first, C3Vector p[4]) const {
  for (uint32_t k = 0; k < 4; ++k)
    p[k] = m_points[first + k];
}

// ---- C3SplineBezier ------------------------------------------------------------------------------
bool C3SplineBezier::AssignPoints(const C3Vector* points, uint32_t count) {
  uint32_t segments = count / 3;
  uint64_t nPoints  = 3ull * segments + 1;
  if (!points || segments == 0)
    return Refuse("count > 3");
  if (!(nPoints <= count))
    return Refuse("nPoints <= count");
  m_segLengths.SetCount(segments);
  m_points.SetCount(static_cast<uint32_t>(nPoints));
  for (uint32_t i = 0; i < nPoints; ++i)
    m_points[i] = points[i];
  return true;
}

void C3SplineBezier::CurvePoint(uint32_t seg, float u, C3Vector& out) const {
  C3Vector p[4];
  SegmentPoints(3 * seg, p);
  out = Evaluate(kBezierPosition, p, u);
}

void C3SplineBezier::CurveVelocity(uint32_t seg, float u, C3Vector& out) const {
  C3Vector p[4];
  SegmentPoints(3 * seg, p);
  out = Evaluate(kBezierVelocity, p, u);
}

// A short velocity leaves row a as the caller filled it; a vertical forward gives a zero side.
void C3SplineBezier::FrameByArcLength(float t, C34Matrix& out) {
  uint32_t seg;
  float    u;
  if (!ArcLengthSegment(t, seg, u))
    return;
  C3Vector position, forward;
  SegmentPosition(seg, u, position);
  CurveVelocity(seg, u, forward);
  if (NormalizeIfLonger(forward, kMinVelocity))
    SetRow(out.a0, out.a1, out.a2, forward);
  CompleteFrame(out, position);
}

// ---- C3SplineCatmullRom --------------------------------------------------------------------------
bool C3SplineCatmullRom::AssignPoints(const C3Vector* points, uint32_t count) {
  if (!points || !(count > 3))
    return Refuse("count > 3");
  m_segLengths.SetCount(count - 3);
  m_points.Set(count, points);
  return true;
}

void C3SplineCatmullRom::CurvePoint(uint32_t seg, float u, C3Vector& out) const {
  C3Vector p[4];
  SegmentPoints(seg, p);
  out = Evaluate(kCatmullRomPosition, p, u);
}

void C3SplineCatmullRom::CurveVelocity(uint32_t seg, float u, C3Vector& out) const {
  C3Vector p[4];
  SegmentPoints(seg, p);
  out = Evaluate(kCatmullRomVelocity, p, u);
}

void C3SplineCatmullRom::CurveAcceleration(uint32_t seg, float u, C3Vector& out) const {
  C3Vector p[4];
  SegmentPoints(seg, p);
  out = Evaluate(kCatmullRomAcceleration, p, u);
}

void C3SplineCatmullRom::SegmentPosition(uint32_t seg, float u, C3Vector& out) const {
  if (m_smooth) {
    CurvePoint(seg, u, out);
    return;
  }
  const C3Vector& from = m_points[seg + 1];
  out = from + (m_points[seg + 2] - from) * u;
}

void C3SplineCatmullRom::FrameByArcLength(float t, C34Matrix& out) {
  uint32_t seg;
  float    u;
  if (!ArcLengthSegment(t, seg, u))
    return;
  C3Vector position;
  SegmentPosition(seg, u, position);
  C3Vector chord = m_points[seg + 2] - m_points[seg + 1];
  NormalizeIfLonger(chord, kMinDirection);
  C3Vector forward = chord;
  bool     keep    = false;   // row a left as the caller filled it
  if (m_smooth) {
    C3Vector v;
    CurveVelocity(seg, u, v);
    if (!NormalizeIfLonger(v, kMinVelocity))
      keep = true;
    else if (C3Vector::Dot(v, chord) >= kMinSmoothAgree)
      forward = v;
  }
  if (!keep)
    SetRow(out.a0, out.a1, out.a2, forward);
  CompleteFrame(out, position);
}

void C3SplineCatmullRom::Curvature(float t, C3Vector& out) {
  uint32_t seg;
  float    u;
  if (!UniformSegment(t, seg, u))
    return;
  C3Vector v, w;
  CurveVelocity(seg, u, v);
  CurveAcceleration(seg, u, w);
  float    speed = v.Mag();
  float    cube  = speed * speed * speed;
  C3Vector vw    = C3Vector::Cross(v, w);
  out = C3Vector(cube / vw.x, cube / vw.y, cube / vw.z);
}

}  // namespace NQuillan
