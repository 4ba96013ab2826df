// CiRect: an integer rectangle of pixels or texels, fields in the order minY, minX, maxY, maxX.
// Maxima are exclusive: the rectangle is empty unless minY < maxY and minX < maxX.
#pragma once

#include <cstdint>

namespace NQuillan {

class CiRect {
public:
  int32_t minY;
  int32_t minX;
  int32_t maxY;
  int32_t maxX;

  constexpr CiRect() : minY(0), minX(0), maxY(0), maxX(0) {}
  constexpr CiRect(int32_t minY_, int32_t minX_, int32_t maxY_, int32_t maxX_)
      : minY(minY_), minX(minX_), maxY(maxY_), maxX(maxX_) {}

  bool    IsEmpty() const                   { return !(minY < maxY && minX < maxX); }
  int32_t Width() const                     { return maxX - minX; }
  int32_t Height() const                    { return maxY - minY; }

  bool    operator==(const CiRect& o) const { return minY == o.minY && minX == o.minX && maxY == o.maxY && maxX == o.maxX; }
  bool    operator!=(const CiRect& o) const { return !(*this == o); }
};

static_assert(sizeof(CiRect) == 16);

}  // namespace NQuillan
