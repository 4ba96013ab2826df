// The screenshot figures of the end-to-end check: what they say of drawn shapes, and the PNG
// files they are kept in.
#include "Shot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>

namespace {

// Paints rectangles of known size on a plain ground, so that the per-thousand shares from
// shot::Measure and shot::Changed can be worked out by hand. The PNG half writes such an image and
// reads it back. It also encodes PNG bytes itself with a chosen row filter, so the reader meets
// filters 1 to 4 and damaged files without relying on shot::WritePng.
shot::Image Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  shot::Image image;
  image.width  = w;
  image.height = h;
  for (int i = 0; i < w * h; ++i)
    image.rgb.insert(image.rgb.end(), {r, g, b});
  return image;
}

// Writes v into all three channels, so the shapes are grey. Nothing is clipped: r must lie inside
// the image, or the index leaves rgb.
void Fill(shot::Image& image, shot::Rect r, uint8_t v) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      for (int c = 0; c < 3; ++c)
        image.rgb[((size_t)y * (size_t)image.width + (size_t)x) * 3 + (size_t)c] = v;
}

TEST(Shot, FiguresOfShapes) {
  // A dark box on a light screen, with three white one-pixel strokes of "text" in it.
  shot::Image screen = Filled(200, 100, 200, 200, 200);
  Fill(screen, {50, 30, 100, 40}, 40);
  // The strokes at y 40, 48 and 56 cover 3 * 80 = 240 of the box's 4000 pixels, or 60 in a
  // thousand. That leaves 940 for the box colour, and both fall inside the second row's ranges.
  for (int line = 0; line < 3; ++line)
    Fill(screen, {60, 40 + line * 8, 80, 1}, 255);
  struct Row {
    const char* what;
    shot::Rect  rect;
    uint32_t    flatMin, flatMax, inkMin, inkMax;
    int         edgeMin, edgeMax;
  } rows[] = {
    {"the light part alone is flat", {0, 0, 40, 20}, 1000, 1000, 0, 0, 0, 0},
    {"the box stands out from its band", {50, 30, 100, 40}, 900, 960, 50, 70, 120, 170},
    {"a strip of the box without strokes", {50, 30, 100, 8}, 1000, 1000, 0, 0, 100, 170},
    {"the whole screen: two colours, little ink", {0, 0, 200, 100}, 750, 800, 200, 250, 0, 0},
    {"a rectangle past the edges is clipped", {-10, -10, 30, 30}, 1000, 1000, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    shot::Figures f = shot::Measure(screen, row.rect);
    EXPECT_GE(f.flat, row.flatMin) << row.what;
    EXPECT_LE(f.flat, row.flatMax) << row.what;
    EXPECT_GE(f.ink, row.inkMin) << row.what;
    EXPECT_LE(f.ink, row.inkMax) << row.what;
    EXPECT_GE(f.edge, row.edgeMin) << row.what;
    EXPECT_LE(f.edge, row.edgeMax) << row.what;
  }
  EXPECT_EQ(shot::Measure(screen, {0, 0, 200, 100}).colours, 3u);
  EXPECT_EQ(shot::Measure(screen, {300, 0, 10, 10}).colours, 0u) << "outside: nothing";

  // A bar two fifths full: orange from the left on a dark track, with a light frame.
  shot::Image bar = Filled(100, 12, 40, 40, 60);
  Fill(bar, {0, 4, 40, 4}, 240);
  // The lit part spans 40 of 100 columns but only 4 of 12 rows. 400 is its share of the width; its
  // share of the area would be 133.
  EXPECT_EQ(shot::Measure(bar, {0, 0, 100, 12}).fill, 400u);
  EXPECT_EQ(shot::Measure(bar, {40, 0, 60, 12}).fill, 0u) << "the empty part";
  EXPECT_EQ(shot::Measure(screen, {0, 0, 40, 20}).fill, 0u) << "no bar";

  shot::Image later = screen;
  Fill(later, {0, 0, 100, 50}, 0);
  EXPECT_EQ(shot::Changed(screen, later, {0, 0, 200, 100}), 250u);
  EXPECT_EQ(shot::Changed(screen, later, {100, 50, 100, 50}), 0u);
}

// One row filter for every row, as other writers choose them.
std::string PngWithFilter(const shot::Image& image, uint8_t filter) {
  size_t               stride = (size_t)image.width * 3;
  std::vector<uint8_t> raw;
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(filter);
    const uint8_t* row   = &image.rgb[stride * (size_t)y];
    const uint8_t* prior = y ? row - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      // Neighbours outside the image count as 0. They come from the unfiltered pixels, and three
      // bytes back is the same channel of the pixel before.
      int left = i >= 3 ? row[i - 3] : 0, up = prior ? prior[i] : 0, corner = prior && i >= 3 ? prior[i - 3] : 0;
      int predicted = filter == 1 ? left : filter == 2 ? up : filter == 3 ? (left + up) / 2 : 0;
      if (filter == 4) {
        // Paeth: the neighbour nearest to left + up - corner wins, and ties go to left, then up. A
        // reader that breaks ties differently gets other bytes.
        int p = left + up - corner, pa = abs(p - left), pb = abs(p - up), pc = abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      // The difference wraps modulo 256: just right of the 250 square, a 10 with left 250 gives
      // -240, stored as 16, and 250 + 16 wraps back to 10.
      raw.push_back((uint8_t)(row[i] - predicted));
    }
  }
  uLongf               size = compressBound((uLong)raw.size());
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), (uLong)raw.size());
  // The length counts data alone, while the CRC covers type and data; both go out high byte first.
  auto chunk = [](std::string& out, const char* type, const std::string& data) {
    uint32_t n = (uint32_t)data.size();
    out += {(char)(n >> 24), (char)(n >> 16), (char)(n >> 8), (char)n};
    std::string body = std::string(type, 4) + data;
    out += body;
    uint32_t crc = (uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size());
    out += {(char)(crc >> 24), (char)(crc >> 16), (char)(crc >> 8), (char)crc};
  };
  std::string header = {0, 0, 0, (char)image.width, 0, 0, 0, (char)image.height, 8, 2, 0, 0, 0};
  std::string file   = "\x89PNG\r\n\x1a\n";
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", std::string((const char*)packed.data(), size));
  chunk(file, "IEND", "");
  return file;
}

TEST(Shot, PngFilesReadBackAndBadOnesAreRefused) {
  TempDir     dir;
  shot::Image image = Filled(7, 5, 10, 20, 30);
  Fill(image, {2, 1, 3, 3}, 250);
  std::string error;
  ASSERT_TRUE(shot::WritePng(dir.File("a.png"), image, &error)) << error;
  shot::Image back;
  ASSERT_TRUE(shot::ReadPng(dir.File("a.png"), &back, &error)) << error;
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.rgb, image.rgb);
  for (uint8_t filter = 1; filter <= 4; ++filter) {
    std::ofstream(dir.File("f.png"), std::ios::binary) << PngWithFilter(image, filter);
    ASSERT_TRUE(shot::ReadPng(dir.File("f.png"), &back, &error)) << int(filter) << error;
    EXPECT_EQ(back.rgb, image.rgb) << "filter " << int(filter);
  }
  std::string good = PngWithFilter(image, 0);
  // The signature takes 8 bytes and IHDR 25, so the first 33 bytes end right before IDAT, and 40
  // bytes stop inside that chunk's type. The last 12 bytes are the empty IEND chunk.
  const std::pair<const char*, std::string> bad[] = {
    {"not a PNG file", "GIF89a"},
    {"a chunk runs past the end", good.substr(0, 40)},
    {"does not inflate", good.substr(0, 33) + std::string("\0\0\0\4IDATxxxx\0\0\0\0", 16) + good.substr(good.size() - 12)},
    {"unknown row filter", PngWithFilter(image, 9)},
  };
  for (const auto& [message, bytes] : bad) {
    std::ofstream(dir.File("bad.png"), std::ios::binary) << bytes;
    EXPECT_FALSE(shot::ReadPng(dir.File("bad.png"), &back, &error)) << message;
    EXPECT_NE(error.find(message), std::string::npos) << message << ": " << error;
  }
}

}  // namespace
