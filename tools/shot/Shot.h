// Screenshots for the end-to-end check of the README's first command: an RGB image taken from an
// X display, written to and read from PNG files (8-bit RGB, the check's own files), and the
// figures the check asks of a rectangle of it. Shares nothing with the client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shot {

struct Image {
  int                  width  = 0;
  int                  height = 0;
  std::vector<uint8_t> rgb;                       // width * height * 3, rows from the top
  const uint8_t*       At(int x, int y) const { return &rgb[((size_t)y * (size_t)width + (size_t)x) * 3]; }
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// What a rectangle looks like. Colours within TOLERANCE of each other (largest channel
// difference) count as one.
struct Figures {
  int      mean[3]  = {};   // the rectangle's mean colour
  int      band[3]  = {};   // the mean colour of a band of BAND pixels around it (inside the image)
  int      edge     = 0;    // largest channel difference of the two means: does it stand out?
  uint32_t flat     = 0;    // per mille of pixels in the commonest colour: 1000 is one flat colour
  uint32_t ink      = 0;    // per mille of pixels far (INK_DISTANCE) from the commonest colour: text, lines
  uint32_t colours  = 0;    // distinct colours, 4 bits a channel
  uint32_t fill     = 0;    // per mille of columns unlike the last one (a bar filled from the left)
};

constexpr int TOLERANCE    = 16;
constexpr int INK_DISTANCE = 48;
constexpr int BAND         = 8;

// false with *error when the display cannot be opened or read.
bool    Grab     (const char* display, Image* out, std::string* error);
bool    WritePng (const std::string& path, const Image& image, std::string* error);
// Reads what WritePng writes (8-bit RGB, not interlaced, any of the five row filters).
bool    ReadPng  (const std::string& path, Image* out, std::string* error);
// The rectangle clipped to the image; an empty one gives zero figures.
Figures Measure  (const Image& image, Rect rect);
// Per mille of the rectangle's pixels that differ (more than TOLERANCE) between two images of
// one size.
uint32_t Changed (const Image& a, const Image& b, Rect rect);

}  // namespace shot
