/*
 * Converts colours between packed bytes, floats and hue, saturation and value. The packed
 * conversions scale by 255 or its reciprocal; the HSV pair share six hue sectors of 60 degrees. No
 * state is kept, and a saturation of 0 marks a grey whose hue carries no meaning.
 */
#include "Quillan/CImVector.h"

namespace NQuillan {

namespace {

constexpr float kOo255 = 0.003921569f;
constexpr float kOo60  = 0.016666668f;

uint8_t ChannelOf(float c) { return static_cast<uint8_t>(CMath::FloatToByte(c * 255.0f)); }

}  // namespace

void CImVector::FromC3Vector(const C3Vector& c) {
  Set(255, ChannelOf(c.x), ChannelOf(c.y), ChannelOf(c.z));
}

C3Vector CImVector::ToC3Vector() const { return C3Vector(r * kOo255, g * kOo255, b * kOo255); }

void RGBtoHSV(const C3Vector& rgb, C3Vector& hsv) {
  uint32_t hi    = rgb.LargestMagnitudeIndex();
  uint32_t lo    = rgb.SmallestMagnitudeIndex();
  float    value = rgb[hi];
  float    delta = rgb[hi] - rgb[lo];
  float    sat   = value == 0.0f ? 0.0f : delta / value;
  // A grey leaves with hue -1 before the division by delta, which is 0 for it.
  hsv = C3Vector(-1.0f, sat, value);
  if (sat == 0.0f)
    return;
  // The largest channel picks the base sector. For (1, 0, 0.5) this gives -0.5, then -30 degrees,
  // which wraps to 330.
  float hue = hi == 0 ? (rgb.y - rgb.z) / delta
            : hi == 1 ? 2.0f + (rgb.z - rgb.x) / delta
                      : 4.0f + (rgb.x - rgb.y) / delta;
  hue *= 60.0f;
  hsv.x = hue < 0.0f ? hue + 360.0f : hue;
}

void HSVtoRGB(const C3Vector& hsv, C3Vector& rgb) {
  float s = hsv.y, v = hsv.z;
  if (s == 0.0f) {
    rgb = C3Vector(v, v, v);
    return;
  }
  float    x      = (hsv.x == 360.0f ? 0.0f : hsv.x) * kOo60;
  uint32_t sector = CMath::FloatToByte(x);
  // FloatToByte rounds to 1/16384: a hue just below a sector's end must stay in that sector
  // (just below 360 it would otherwise read as the invalid sector 6).
  if (sector > 0 && static_cast<float>(sector) > x)
    --sector;
  float    f      = x - static_cast<float>(sector);
  float    p      = v * (1.0f - s);
  // Hue 90 with s = v = 1 gives sector 1 and f = 0.5, so p = 0, q = 0.5 and the colour (0.5, 1,
  // 0).
  float    q      = v * (1.0f - s * f);
  float    t      = v * (1.0f - s * (1.0f - f));
  switch (sector) {
    case 0: rgb = C3Vector(v, t, p); return;
    case 1: rgb = C3Vector(q, v, p); return;
    case 2: rgb = C3Vector(p, v, t); return;
    case 3: rgb = C3Vector(p, q, v); return;
    case 4: rgb = C3Vector(t, p, v); return;
    case 5: rgb = C3Vector(v, p, q); return;
  }
  YASSERTTEXT(false, "!(\"HSVtoRGB(): invalid hue\")");
  rgb = C3Vector(v, v, v);
}

}  // namespace NQuillan
