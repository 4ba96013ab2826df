// CRect: a screen rectangle, top >= bottom and right >= left.
#pragma once

namespace NQuillan {

class CRect {
public:
  float t;
  float l;
  float b;
  float r;

  CRect() : t(0.0f), l(0.0f), b(0.0f), r(0.0f) {}
  CRect(float t_, float l_, float b_, float r_) : t(t_), l(l_), b(b_), r(r_) {}

  bool operator==(const CRect& o) const { return t == o.t && l == o.l && b == o.b && r == o.r; }
  bool operator!=(const CRect& o) const { return !(*this == o); }
};

static_assert(sizeof(CRect) == 16);

}  // namespace NQuillan
