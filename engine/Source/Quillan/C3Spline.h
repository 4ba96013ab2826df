// C3Spline: a 3-D curve through a list of points, sampled by a parameter t in [0, 1] spread
// evenly over the segments (uniform) or over the arc length, estimated per segment by 20 chords
// and cached. Two kinds: C3SplineBezier (cubic segments sharing end points) and
// C3SplineCatmullRom (a Catmull-Rom curve through the points, or straight lines between them).
// Points may come from peers: a bad count is refused with a recoverable report and leaves the
// spline empty, and an empty spline writes nothing when sampled.
#pragma once

#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"

#include "stpl.h"

#include <cstdint>

namespace NQuillan {

// Sampling modes of Position, Velocity and Frame.
enum SPLINEMODE { SPLINE_UNIFORM = 0, SPLINE_ARCLENGTH = 1 };

class C3Spline {
public:
  virtual ~C3Spline() = default;

  // ---- the eight operations of each kind -------------------------------------------------------
  virtual float TotalLength          ();                                  // sum of the segment lengths
  virtual void  ComputeSegmentLengths();
  virtual void  PositionByArcLength  (float t, C3Vector& out);
  virtual void  PositionUniform      (float t, C3Vector& out);
  // Derivatives with respect to the segment's local parameter.
  virtual void  VelocityByArcLength  (float t, C3Vector& out);
  virtual void  VelocityUniform      (float t, C3Vector& out);
  // Rows a forward, b side, c up, d position.
  virtual void  FrameByArcLength     (float t, C34Matrix& out) = 0;
  // Keeps the points the kind can use; false (reported, spline left empty) for a bad count.
  virtual bool  AssignPoints         (const C3Vector* points, uint32_t count) = 0;

  // ---- points and sampling ---------------------------------------------------------------------
  bool     SetPoints   (const C3Vector* points, uint32_t count);   // AssignPoints, then Recompute
  void     SetPoint    (uint32_t index, const C3Vector& point);   // index checked by the array
  void     Recompute   ();
  // t <= 0 the first point, t >= 1 the last; otherwise by mode. Other modes write nothing.
  void     Position    (float t, C3Vector& out, uint32_t mode);
  void     Velocity    (float t, C3Vector& out, uint32_t mode);   // t clamped to [0, 1]
  void     Frame       (float t, C34Matrix& out, uint32_t mode);  // arc length only
  float    Length      () const { return m_totalLength; }
  uint32_t PointCount  () const { return m_points.Count(); }
  uint32_t SegmentCount() const { return m_segLengths.Count(); }
  const C3Vector& Point(uint32_t index) const { return m_points[index]; }
  float    SegmentLength(uint32_t seg) const  { return m_segLengths[seg]; }

protected:
  C3Spline() : m_totalLength(0.0f) {}

  // The curve of segment seg at local parameter u: position and derivative.
  virtual void CurvePoint     (uint32_t seg, float u, C3Vector& out) const = 0;
  virtual void CurveVelocity  (uint32_t seg, float u, C3Vector& out) const = 0;
  // The sampled position; the curve unless a kind says otherwise.
  virtual void SegmentPosition(uint32_t seg, float u, C3Vector& out) const { CurvePoint(seg, u, out); }

  // Segment and local parameter for t by the two parameterisations; false with no segment.
  bool UniformSegment  (float t, uint32_t& seg, float& u) const;
  bool ArcLengthSegment(float t, uint32_t& seg, float& u) const;
  // Empties the spline after a refused point count.
  bool Refuse          (const char* expression);
  // Four points of a segment from `first`, each read through the array's guard.
  void SegmentPoints   (uint32_t first, C3Vector p[4]) const;

  float                     m_totalLength;
  TYGrowableArray<C3Vector> m_points;
  TYGrowableArray<float>    m_segLengths;
};

// ---- cubic Bezier segments: points 3i .. 3i + 3 ------------------------------------------------
class C3SplineBezier : public C3Spline {
public:
  void FrameByArcLength(float t, C34Matrix& out) override;
  // Keeps 3 * (count / 3) + 1 points (at least four); "nPoints <= count".
  bool AssignPoints    (const C3Vector* points, uint32_t count) override;

protected:
  void CurvePoint   (uint32_t seg, float u, C3Vector& out) const override;
  void CurveVelocity(uint32_t seg, float u, C3Vector& out) const override;
};

// ---- Catmull-Rom segments: points i .. i + 3, running from i + 1 to i + 2 -----------------------
class C3SplineCatmullRom : public C3Spline {
public:
  explicit C3SplineCatmullRom(uint32_t smooth = 1) : m_smooth(smooth) {}

  void FrameByArcLength(float t, C34Matrix& out) override;
  // Keeps every point; "count > 3".
  bool AssignPoints    (const C3Vector* points, uint32_t count) override;

  // |v|^3 divided component by component by v x w (v velocity, w acceleration), uniform t.
  void Curvature       (float t, C3Vector& out);
  void CurveAcceleration(uint32_t seg, float u, C3Vector& out) const;

  uint32_t m_smooth;   // non-zero: the Catmull-Rom curve; zero: straight lines between points

protected:
  void CurvePoint     (uint32_t seg, float u, C3Vector& out) const override;
  void CurveVelocity  (uint32_t seg, float u, C3Vector& out) const override;
  void SegmentPosition(uint32_t seg, float u, C3Vector& out) const override;
};

}  // namespace NQuillan
