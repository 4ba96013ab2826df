// C22Matrix: a 2x2 matrix for 2-D rotations (row vectors, p' = p * M).
#pragma once

#include "Quillan/C2Vector.h"

#include <cmath>

namespace NQuillan {

class C22Matrix {
public:
  float a0, a1;
  float b0, b1;

  C22Matrix() : a0(1.0f), a1(0.0f), b0(0.0f), b1(1.0f) {}
  C22Matrix(float a0_, float a1_, float b0_, float b1_) : a0(a0_), a1(a1_), b0(b0_), b1(b1_) {}

  // a = (cos, sin), b = (-sin, cos): counter-clockwise for row vectors.
  void Rotation(float angle) {
    float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    a0 = c, a1 = s, b0 = -s, b1 = c;
  }
  float     Determinant() const                  { return a0 * b1 - a1 * b0; }
  C22Matrix operator*  (const C22Matrix& m) const {
    return C22Matrix(a0 * m.a0 + a1 * m.b0, a0 * m.a1 + a1 * m.b1, b0 * m.a0 + b1 * m.b0, b0 * m.a1 + b1 * m.b1);
  }
  bool      operator== (const C22Matrix& m) const { return a0 == m.a0 && a1 == m.a1 && b0 == m.b0 && b1 == m.b1; }
  bool      operator!= (const C22Matrix& m) const { return !(*this == m); }
};

inline C2Vector operator*(const C2Vector& v, const C22Matrix& m) {
  return C2Vector(v.x * m.a0 + v.y * m.b0, v.x * m.a1 + v.y * m.b1);
}

static_assert(sizeof(C22Matrix) == 16);

}  // namespace NQuillan
