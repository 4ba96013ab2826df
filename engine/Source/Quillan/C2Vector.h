// C2Vector: a 2-D point or direction.
#pragma once

namespace NQuillan {

class C2Vector {
public:
  float x;
  float y;

  C2Vector() : x(0.0f), y(0.0f) {}
  C2Vector(float x_, float y_) : x(x_), y(y_) {}
  explicit C2Vector(float v) : x(v), y(v) {}

  float     SquaredMag() const                  { return x * x + y * y; }
  static float Dot(const C2Vector& a, const C2Vector& b) { return a.x * b.x + a.y * b.y; }

  C2Vector  operator+ (const C2Vector& v) const { return C2Vector(x + v.x, y + v.y); }
  C2Vector  operator- (const C2Vector& v) const { return C2Vector(x - v.x, y - v.y); }
  C2Vector  operator- () const                  { return C2Vector(-x, -y); }
  C2Vector  operator* (float f) const           { return C2Vector(x * f, y * f); }
  C2Vector  operator/ (float f) const           { float r = 1.0f / f; return C2Vector(x * r, y * r); }
  C2Vector& operator+=(const C2Vector& v)       { x += v.x; y += v.y; return *this; }
  C2Vector& operator-=(const C2Vector& v)       { x -= v.x; y -= v.y; return *this; }
  C2Vector& operator*=(float f)                 { x *= f; y *= f; return *this; }
  C2Vector& operator/=(float f)                 { float r = 1.0f / f; x *= r; y *= r; return *this; }
  bool      operator==(const C2Vector& v) const { return x == v.x && y == v.y; }
  bool      operator!=(const C2Vector& v) const { return !(*this == v); }
};

inline C2Vector operator*(float f, const C2Vector& v) { return v * f; }

static_assert(sizeof(C2Vector) == 8);

}  // namespace NQuillan
