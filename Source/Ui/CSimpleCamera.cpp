/*
 * Keeps a camera's orientation as three rows, forward, left and up, and sets them from a
 * direction, from a direction with an up hint, or from angles. Each setter builds its vectors and
 * stores them together through SetRows; the getters read single rows back.
 */
#include "Ui/CSimpleCamera.h"

#include <cmath>

using NQuillan::C33Matrix;
using NQuillan::C3Vector;

namespace {

// Bounds a squared horizontal length in SetDirection (about 0.0005 as a length) and the distance
// of |dot| from 1 in SetDirectionUp.
constexpr float EPSILON = 2.3841858e-7f;   // 2^-22

C3Vector Row(const C33Matrix& m, int row) {
  switch (row) {
    case 0:  return C3Vector(m.a0, m.a1, m.a2);
    case 1:  return C3Vector(m.b0, m.b1, m.b2);
    default: return C3Vector(m.c0, m.c1, m.c2);
  }
}

C3Vector Cross(const C3Vector& a, const C3Vector& b) {
  return C3Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

C3Vector Normalized(const C3Vector& v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0.0f ? C3Vector(v.x / length, v.y / length, v.z / length) : v;
}

void SetRows(C33Matrix* m, const C3Vector& f, const C3Vector& l, const C3Vector& u) {
  *m = C33Matrix(f.x, f.y, f.z, l.x, l.y, l.z, u.x, u.y, u.z);
}

}  // namespace

CSimpleCamera::CSimpleCamera() : CSimpleCamera(SIMPLECAMERA_NEARCLIP, SIMPLECAMERA_FARCLIP, SIMPLECAMERA_FOV) {}

CSimpleCamera::CSimpleCamera(float nearClip, float farClip, float fov)
    : m_position(0.0f), m_orientation(), m_nearClip(nearClip), m_farClip(farClip), m_fov(fov), m_aspect(1.0f) {
  SetFacing(0.0f, 0.0f, 0.0f);
}

C3Vector CSimpleCamera::GetForward() const { return Row(m_orientation, 0); }
C3Vector CSimpleCamera::GetLeft() const    { return Row(m_orientation, 1); }
C3Vector CSimpleCamera::GetUp() const      { return Row(m_orientation, 2); }

void CSimpleCamera::SetDirection(const C3Vector& forward) {
  if (forward.x * forward.x + forward.y * forward.y + forward.z * forward.z == 0.0f)
    return;
  // A forward with almost no x and y gives no usable horizontal left, so +x is used: (0, 0, 1)
  // gets up (0, 1, 0). Otherwise (1, 0, 0) gets left (0, 1, 0) and up (0, 0, 1).
  C3Vector left(1.0f, 0.0f, 0.0f);
  if (forward.x * forward.x + forward.y * forward.y >= EPSILON)
    left = Normalized(C3Vector(-forward.y, forward.x, 0.0f));
  // Forward is stored unscaled: the rows have unit length only when the caller passes a unit
  // vector.
  SetRows(&m_orientation, forward, left, Cross(forward, left));
}

void CSimpleCamera::SetDirectionUp(const C3Vector& forward, const C3Vector& up) {
  if (forward.x * forward.x + forward.y * forward.y + forward.z * forward.z == 0.0f)
    return;
  float    dot  = forward.x * up.x + forward.y * up.y + forward.z * up.z;
  // The parallel test assumes unit vectors. The stored up is recomputed from forward and left, so
  // the given up need not be perpendicular.
  C3Vector left = std::fabs(std::fabs(dot) - 1.0f) < EPSILON ? C3Vector(1.0f, 0.0f, 0.0f) : Normalized(Cross(up, forward));
  SetRows(&m_orientation, forward, left, Cross(forward, left));
}

// Computed in double: the rows stay orthonormal to float precision at any angle.
void CSimpleCamera::SetFacing(float yaw, float pitch, float roll) {
  double cy = std::cos((double)yaw), sy = std::sin((double)yaw);
  double cp = std::cos((double)pitch), sp = std::sin((double)pitch);
  double cr = std::cos((double)roll), sr = std::sin((double)roll);
  C3Vector forward((float)(cy * cp), (float)(sy * cp), (float)-sp);
  C3Vector left((float)(-sy * cr + cy * sp * sr), (float)(cy * cr + sy * sp * sr), (float)(cp * sr));
  C3Vector up((float)(sy * sr + cy * sp * cr), (float)(-cy * sr + sy * sp * cr), (float)(cp * cr));
  SetRows(&m_orientation, forward, left, up);
}
