// Quaternion algebra, conversions and spherical interpolations.
#include "Quillan/C4Quaternion.h"

#include "Quillan/C33Matrix.h"

#include <algorithm>

namespace NQuillan {

namespace {

// Implements quaternion algebra with w as the first constructor argument, conversions to and from
// axis-angle and matrices, and interpolation between rotations. Exp and Log move between unit
// quaternions and half-angle vectors, and the spline control functions do their averaging in that
// vector space before returning through Exp. Squad then blends keys and controls with three Slerp
// calls. The algebra expects unit input in most places, and this tolerance keeps divisions by a
// tiny sine out of Slerp, Exp and Log.
constexpr float s_sinTolerance = 1.0f / 2097152.0f;   // 2^-21

// Component-wise helpers over all four components.
C4Quaternion Scaled(const C4Quaternion& q, float f) { return q * f; }

}  // namespace

// ---- algebra -------------------------------------------------------------------------------------
C4Quaternion C4Quaternion::Multiply(const C4Quaternion& p, const C4Quaternion& q) {
  // Hamilton product, so order matters: x times y gives +z, while y times x gives -z.
  return C4Quaternion(p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z,
                      p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                      p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
                      p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x);
}

float C4Quaternion::Dot(const C4Quaternion& p, const C4Quaternion& q) {
  return p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
}

C4Quaternion C4Quaternion::UnitInverse() const {
  YASSERT(IsUnit());
  // The conjugate inverts only at norm 1; for a quaternion of length 2 the product with it would
  // be 4, not 1.
  return Conjugate();
}

C4Quaternion C4Quaternion::Inverse() const {
  float n = SquaredNorm();
  if (std::fabs(n) < CMath::s_epsilon) {
    YASSERTTEXT(false, "\"C4Quaternion::Inverse(): cannot invert an invalid (zero-norm) quaternion.\"");
    // Returning here keeps the reciprocal below from dividing by a norm near zero.
    return C4Quaternion();
  }
  return Conjugate() * (1.0f / n);
}

// ---- conversions ---------------------------------------------------------------------------------
C4Quaternion C4Quaternion::FromAxisAngle(float angle, const C3Vector& axis) {
  float mag = axis.Mag();
  YASSERT(CMath::fequal_(mag, 1.0f));
  // Quaternions hold half the angle: a turn of pi about z gives w = 0 and z = 1, up to rounding.
  // The axis is not normalized here, so its length carries into the result.
  float h = 0.5f * angle;
  float s = std::sin(h);
  return C4Quaternion(std::cos(h), axis.x * s, axis.y * s, axis.z * s);
}

void C4Quaternion::ToAxisAngle(float& angle, C3Vector& axis) const {
  float v = x * x + y * y + z * z;
  // Without a vector part there is no axis, so x is chosen with angle 0. The negated test sends
  // NaN this way as well.
  if (!(v > 0.0f)) {
    angle = 0.0f;
    axis  = C3Vector(1.0f, 0.0f, 0.0f);
    return;
  }
  // Rounding can push w just past 1, where acos returns NaN; the clamp prevents that.
  angle   = 2.0f * std::acos(std::clamp(w, -1.0f, 1.0f));
  float f = 1.0f / CMath::sqrt(v);
  axis    = C3Vector(x * f, y * f, z * f);
}

// R is the column-convention matrix, the transpose of the row-vector matrix r.
C4Quaternion C4Quaternion::FromC33Matrix(const C33Matrix& r) {
  const float r_[3][3] = {{r.a0, r.b0, r.c0}, {r.a1, r.b1, r.c1}, {r.a2, r.b2, r.c2}};
  float       tr       = r_[0][0] + r_[1][1] + r_[2][2];
  // For a rotation the trace is 4w^2 - 1, so a positive one means w above 0.5 and a safe divisor.
  // Identity has trace 3: s = 2, w = 1.
  if (tr > 0.0f) {
    float s = CMath::sqrt(tr + 1.0f);
    float w = 0.5f * s;
    s       = 0.5f / s;
    return C4Quaternion(w, (r_[2][1] - r_[1][2]) * s, (r_[0][2] - r_[2][0]) * s, (r_[1][0] - r_[0][1]) * s);
  }
  YASSERT(r_[0][0] == r.a0 && r_[1][1] == r.b1 && r_[2][2] == r.c2);
  static constexpr int next[3] = {1, 2, 0};
  int i = 0;
  // With a small w, the largest diagonal element picks the largest of x, y and z, keeping the root
  // and the divisor away from zero. For diagonal (-1, -1, 1), i = 2 and s = 2, so z = 1.
  if (r_[1][1] > r_[0][0])
    i = 1;
  if (r_[2][2] > r_[i][i])
    i = 2;
  // The cyclic order of i, j and k gives the difference used for w its right sign.
  int   j = next[i], k = next[j];
  float s = CMath::sqrt(r_[i][i] - r_[j][j] - r_[k][k] + 1.0f);
  float q[3];
  q[i] = 0.5f * s;
  s    = 0.5f / s;
  q[j] = (r_[i][j] + r_[j][i]) * s;
  q[k] = (r_[i][k] + r_[k][i]) * s;
  return C4Quaternion((r_[k][j] - r_[j][k]) * s, q[0], q[1], q[2]);
}

C4Quaternion C4Quaternion::Exp() const {
  // Only the vector part is read; w is ignored.
  float theta = std::sqrt(x * x + y * y + z * z);
  float s     = std::sin(theta);
  // At theta 0 the ratio would be 0/0, so its limit of 1 is used.
  float f     = std::fabs(s) >= s_sinTolerance ? s / theta : 1.0f;
  return C4Quaternion(std::cos(theta), x * f, y * f, z * f);
}

C4Quaternion C4Quaternion::Log() const {
  float f = 1.0f;
  // Keeps acos within its domain when rounding lifts w to 1 or beyond; f then stays 1. For w = 0,
  // theta is pi/2, so the vector part is stretched to the half angle.
  if (std::fabs(w) < 1.0f) {
    float theta = std::acos(w);
    float s     = std::sin(theta);
    if (std::fabs(s) >= s_sinTolerance)
      f = theta / s;
  }
  return C4Quaternion(0.0f, x * f, y * f, z * f);
}

// ---- interpolation -------------------------------------------------------------------------------
C4Quaternion C4Quaternion::Slerp(const C4Quaternion& a, float t, const C4Quaternion& b) {
  float c    = Dot(a, b);
  float sign = 1.0f;
  // q and -q are the same rotation, so flipping the weight of b takes the shorter arc. At t = 1
  // the result is then -b.
  if (c < 0.0f) {
    c    = -c;
    sign = -1.0f;
  }
  float s = std::sqrt(std::fabs(1.0f - c * c));
  // The keys are practically the same rotation here, and the weights below would divide by almost
  // zero.
  if (std::fabs(s) < s_sinTolerance)
    return a;
  float omega = std::atan2(s, c);
  float wa    = std::sin((1.0f - t) * omega) / s;
  float wb    = sign * std::sin(t * omega) / s;
  return C4Quaternion(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb);
}

C4Quaternion C4Quaternion::Squad(const C4Quaternion& q1, float t, const C4Quaternion& s1, const C4Quaternion& s2,
                                 const C4Quaternion& q2) {
  // The blend weight is 0 at t = 0 and t = 1 and 0.5 midway, so the curve meets the keys and the
  // controls only bend it between them.
  return Slerp(Slerp(q1, t, q2), 2.0f * t * (1.0f - t), Slerp(s1, t, s2));
}

// T = (Log(q0* q1) - Log(q1* q2)) / 4.
void C4Quaternion::SquadTangent(const C4Quaternion& q0, const C4Quaternion& q1, const C4Quaternion& q2,
                                C4Quaternion& t) {
  YASSERT(q0.IsUnit());
  YASSERT(q1.IsUnit());
  YASSERT(q2.IsUnit());
  // Both logs are steps relative to q1's frame. With equal steps on both sides they cancel, and
  // the control is q1 itself.
  C4Quaternion l0 = (q0.UnitInverse() * q1).Log();
  C4Quaternion l1 = (q1.UnitInverse() * q2).Log();
  t               = Scaled(l0 - l1, 0.25f);
}

void C4Quaternion::SquadControl(const C4Quaternion& q0, const C4Quaternion& q1, const C4Quaternion& q2,
                                C4Quaternion& sIn, C4Quaternion& sOut) {
  C4Quaternion t;
  SquadTangent(q0, q1, q2, t);
  sIn  = q1 * t.Exp();
  sOut = sIn;
}

void C4Quaternion::SquadControlPair(const C4Quaternion& q0, const C4Quaternion& q1, const C4Quaternion& q2,
                                    C4Quaternion& sIn, C4Quaternion& sOut) {
  C4Quaternion t;
  SquadTangent(q0, q1, q2, t);
  sIn  = q1 * t.Exp();
  // Negating the vector mirrors the control about q1, so the two sides differ unless the tangent
  // is zero.
  sOut = q1 * (-t).Exp();
}

void C4Quaternion::TcbControl(const C4Quaternion& q0_, const C4Quaternion& q1, const C4Quaternion& q2_, float t0,
                              float t1, float t2, float tension, float continuity, float bias,
                              C4Quaternion& first, C4Quaternion& second) {
  C4Quaternion q0 = q0_, q2 = q2_;
  C4Quaternion lIn(0.0f, 0.0f, 0.0f, 0.0f), lOut(0.0f, 0.0f, 0.0f, 0.0f);
  // A time out of order marks a neighbour as absent: its log is not computed and is copied from
  // the other side further down. With both absent, the logs stay zero and both controls equal q1.
  if (t0 <= t1) {
    if (Dot(q0, q1) < 0.0f)
      q0 = -q0;
    lIn = (q0.Conjugate() * q1).Log();
  }
  if (t1 <= t2) {
    if (Dot(q1, q2) < 0.0f)
      q2 = -q2;
    lOut = (q1.Conjugate() * q2).Log();
  }
  if (t0 > t1)
    lIn = lOut;
  if (t1 > t2)
    lOut = lIn;

  float fOut = 1.0f, fIn = 1.0f;
  if (t0 < t2) {
    // Corrects for uneven key spacing: times 0, 1, 4 give h = 0.5, fOut = 1.5 and fIn = 0.5, while
    // even spacing gives 1 and 1. Continuity of either sign pulls both back towards 1.
    float h = 2.0f / (t2 - t0);
    fOut    = h * (t2 - t1);
    fIn     = h * (t1 - t0);
    fOut += std::fabs(continuity) * (1.0f - fOut);
    fIn += std::fabs(continuity) * (1.0f - fIn);
  }
  float k    = 1.0f - tension;
  // With all three parameters zero and even spacing, the weights are -0.5 and 0.5 for both
  // controls, which yields the same quarter difference of logs as SquadTangent. Tension 1 makes k
  // zero, leaving half of -lOut for first and half of lIn for second.
  float mOut = fOut * (1.0f - bias) * k * (1.0f - continuity) * 0.5f - 1.0f;
  float nOut = fOut * k * (1.0f + bias) * (1.0f + continuity) * 0.5f;
  first      = q1 * Scaled(lOut * mOut + lIn * nOut, 0.5f).Exp();
  float mIn  = -fIn * k * (1.0f + continuity) * (1.0f - bias) * 0.5f;
  float nIn  = 1.0f - fIn * k * (1.0f - continuity) * (1.0f + bias) * 0.5f;
  second     = q1 * Scaled(lOut * mIn + lIn * nIn, 0.5f).Exp();
}

}  // namespace NQuillan

namespace NQuillan {

C4Quaternion C4Quaternion::FromMatrixRows(const C3Vector& a, const C3Vector& b, const C3Vector& c) {
  return FromC33Matrix(C33Matrix(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z));
}

}  // namespace NQuillan
