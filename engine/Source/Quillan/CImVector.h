// CImVector: a packed colour, bytes b, g, r, a in memory (0xAARRGGBB read as one little-endian
// word), and the conversions between packed, float (C3Vector r, g, b in [0, 1]) and HSV colours
// (C3Vector hue in degrees [0, 360) or -1 for a grey, saturation and value in [0, 1]).
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>
#include <cstring>

namespace NQuillan {

class CImVector {
public:
  uint8_t b;
  uint8_t g;
  uint8_t r;
  uint8_t a;

  CImVector() : b(0), g(0), r(0), a(0) {}
  CImVector(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) : b(blue), g(green), r(red), a(alpha) {}
  explicit CImVector(uint32_t packed) { Set(packed); }

  void     Set   (uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) { *this = CImVector(alpha, red, green, blue); }
  void     Set   (uint32_t packed)       { std::memcpy(this, &packed, sizeof packed); }
  uint32_t Packed() const                { uint32_t v; std::memcpy(&v, this, sizeof v); return v; }

  bool     operator==(const CImVector& c) const { return Packed() == c.Packed(); }
  bool     operator!=(const CImVector& c) const { return !(*this == c); }

  // Alpha 255; each channel FloatToByte(c * 255), so channels must lie in [0, 1.0039].
  void     FromC3Vector(const C3Vector& c);
  // Alpha dropped; each channel times 1/255.
  C3Vector ToC3Vector  () const;
};

static_assert(sizeof(CImVector) == 4);

// Float colour (r, g, b) to (hue, saturation, value).
void RGBtoHSV(const C3Vector& rgb, C3Vector& hsv);
// (hue, saturation, value) to a float colour. A zero saturation ignores the hue; a hue of
// exactly 360 is 0; any other hue outside [0, 360) reports and gives the grey (v, v, v).
void HSVtoRGB(const C3Vector& hsv, C3Vector& rgb);

}  // namespace NQuillan
