/*
 * Pins down the colour types: the byte order of the packed CImVector, its conversion to and from
 * float channels, the RGB and HSV conversions, and the float layout of C3Color. HSV is passed in a
 * C3Vector with the hue in degrees and -1 as the hue of a grey. The conversions are checked by
 * tables first, then against each other over a grid. Values outside the accepted range end in a
 * report, so they are tested as deaths, except where reports are muted to see the fallback.
 */
#include "Quillan/C3Color.h"
#include "Quillan/CImVector.h"

#include "YErr.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace NQuillan;

namespace {

void ExpectNear(const C3Vector& a, const C3Vector& b, float tol = 1e-6f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(QuillanColour, PackedLayout) {
  // The constructor takes alpha first, but memory holds blue, green, red, alpha, which reads as
  // 0xAARRGGBB on a little-endian machine.
  CImVector red(255, 255, 0, 0);
  EXPECT_EQ(red.Packed(), 0xFFFF0000u);
  uint8_t bytes[4];
  std::memcpy(bytes, &red, 4);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 0xFF);

  CImVector c;
  c.Set(0x80102030u);
  EXPECT_EQ(c.a, 0x80);
  EXPECT_EQ(c.r, 0x10);
  EXPECT_EQ(c.g, 0x20);
  EXPECT_EQ(c.b, 0x30);
  EXPECT_EQ(c, CImVector(0x80, 0x10, 0x20, 0x30));
  c.Set(1, 2, 3, 4);
  EXPECT_EQ(c.Packed(), 0x01020304u);
  EXPECT_NE(c, red);
}

TEST(QuillanColour, FloatConversions) {
  CImVector c;
  // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and is stored as 127.
  c.FromC3Vector(C3Vector(1.0f, 0.5f, 0.0f));
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 127);
  EXPECT_EQ(c.b, 0);
  EXPECT_EQ(c.a, 255);
  // 1.0039 * 255 is about 255.9945, below the limit of 255.9999, so it is cut to 255. In the death
  // test, 1.01 gives 257.55 and is refused.
  c.FromC3Vector(C3Vector(1.0039f, 0.2f, 0.8f));   // just inside the byte limit
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 51);
  EXPECT_EQ(c.b, 204);
  ExpectNear(CImVector(0xFFFFFFFFu).ToC3Vector(), C3Vector(1, 1, 1));
  ExpectNear(CImVector(0x00336699u).ToC3Vector(), C3Vector(0.2f, 0.4f, 0.6f));
}

TEST(QuillanColourDeathTest, FloatChannelOutOfRange) {
  CImVector c;
  EXPECT_DEATH(c.FromC3Vector(C3Vector(-0.1f, 0, 0)), "x >= 0.0f");
  EXPECT_DEATH(c.FromC3Vector(C3Vector(0, 1.01f, 0)), "x <= 255.9999f");
}

TEST(QuillanColour, RGBtoHSV) {
  struct Row {
    C3Vector rgb, hsv;
  };
  // Hues that would come out negative are moved up by 360: for (1, 0, 0.5) the formula gives -30,
  // stored as 330.
  const Row rows[] = {
      {{0.5f, 0.5f, 0.5f}, {-1, 0, 0.5f}},
      {{0, 0, 0}, {-1, 0, 0}},
      {{1, 0, 0}, {0, 1, 1}},
      {{0, 1, 0}, {120, 1, 1}},
      {{0, 0, 1}, {240, 1, 1}},
      {{1, 0, 1}, {300, 1, 1}},
      {{1, 1, 0}, {60, 1, 1}},
      {{0.5f, 0.25f, 0.25f}, {0, 0.5f, 0.5f}},
      {{1, 0, 0.5f}, {330, 1, 1}},
  };
  for (const Row& r : rows) {
    C3Vector hsv;
    RGBtoHSV(r.rgb, hsv);
    ExpectNear(hsv, r.hsv, 1e-4f);
  }
}

TEST(QuillanColour, HSVtoRGB) {
  struct Row {
    C3Vector hsv, rgb;
  };
  // For hue 30, saturation 0.5, value 1, the hue is halfway through the first sector: red stays 1,
  // blue is 1 * (1 - 0.5) = 0.5, and green is 1 - 0.5 * 0.5 = 0.75.
  const Row rows[] = {
      {{0, 1, 1}, {1, 0, 0}},
      {{360, 1, 1}, {1, 0, 0}},
      {{120, 1, 1}, {0, 1, 0}},
      {{240, 1, 0.5f}, {0, 0, 0.5f}},
      {{-1, 0, 0.3f}, {0.3f, 0.3f, 0.3f}},
      {{500, 0, 0.7f}, {0.7f, 0.7f, 0.7f}},       // no saturation: the hue is not read
      {{359.9999f, 1, 1}, {1, 0, 0}},             // rounds toward sector 6, stays in 5
      {{30, 0.5f, 1}, {1, 0.75f, 0.5f}},
  };
  for (const Row& r : rows) {
    // Starts from values no row expects, so an output left unwritten fails.
    C3Vector rgb(9, 9, 9);
    HSVtoRGB(r.hsv, rgb);
    ExpectNear(rgb, r.rgb, 1e-4f);
  }
}

TEST(QuillanColour, HSVRoundTrip) {
  for (int r = 0; r <= 10; ++r)
    for (int g = 0; g <= 10; ++g)
      for (int b = 0; b <= 10; ++b) {
        C3Vector rgb(r * 0.1f, g * 0.1f, b * 0.1f), hsv, back;
        RGBtoHSV(rgb, hsv);
        HSVtoRGB(hsv, back);
        ExpectNear(back, rgb, 2e-6f);
      }
  // Hues close below 360 come back too.
  C3Vector hsv, back;
  // This hue is about 359.99994, close enough to 360 for rounding to push it into a sector that
  // does not exist.
  RGBtoHSV(C3Vector(1, 0, 1e-6f), hsv);
  HSVtoRGB(hsv, back);
  ExpectNear(back, C3Vector(1, 0, 1e-6f));
}

TEST(QuillanColour, InvalidHueGivesGreyAfterItsReport) {
  YErrMuteReports(1);   // the report returns instead of ending the process
  C3Vector rgb(9, 9, 9);
  HSVtoRGB(C3Vector(400, 1, 0.25f), rgb);
  YErrMuteReports(0);
  EXPECT_EQ(rgb, C3Vector(0.25f, 0.25f, 0.25f));
}

TEST(QuillanColourDeathTest, InvalidHues) {
  C3Vector rgb;
  // The pattern is a regular expression, so the parentheses of the message are escaped.
  EXPECT_DEATH(HSVtoRGB(C3Vector(400, 1, 1), rgb), "HSVtoRGB\\(\\): invalid hue");
  EXPECT_DEATH(HSVtoRGB(C3Vector(360.01f, 1, 1), rgb), "HSVtoRGB\\(\\): invalid hue");
  EXPECT_DEATH(HSVtoRGB(C3Vector(-10, 1, 1), rgb), "x >= 0.0f");
}

TEST(QuillanColour, FloatColourKeepsBlueGreenRed) {
  // The arguments are in memory order, blue first, so the third one is red.
  C3Color c(0.25f, 0.5f, 1.0f);
  float   raw[3];
  std::memcpy(raw, &c, sizeof raw);
  EXPECT_EQ(raw[0], 0.25f);
  EXPECT_EQ(raw[2], 1.0f);
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c[1], 0.5f);
  EXPECT_EQ(c.AsC3Vector(), C3Vector(0.25f, 0.5f, 1.0f));
  EXPECT_EQ(C3Color(C3Vector(1, 2, 3)), C3Color(1, 2, 3));
  EXPECT_EQ(C3Color(), C3Color(0, 0, 0));
}
