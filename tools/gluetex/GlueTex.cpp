#include "GlueTex.h"

#include "TexWrite.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

struct RGBA {
  float r, g, b, a;
};

RGBA Mix(const RGBA& p, const RGBA& q, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

uint32_t Pack(const RGBA& c) {
  auto byte = [](float v) { return (uint32_t)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

constexpr RGBA CLEAR = {0, 0, 0, 0};
constexpr RGBA BLACK = {0, 0, 0, 1};

// ---- background -----------------------------------------------------------------------------
// A dusk gradient, darker towards the corners.
uint32_t Background(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  float fx = (x + 0.5f) / w - 0.5f, fy = (y + 0.5f) / h;
  RGBA  c  = Mix({0.13f, 0.20f, 0.33f, 1}, {0.02f, 0.03f, 0.06f, 1}, fy);
  float v  = 1.0f - 0.9f * (fx * fx + (fy - 0.4f) * (fy - 0.4f));
  return Pack({c.r * v, c.g * v, c.b * v, 1});
}

// ---- button faces ---------------------------------------------------------------------------
struct FACE {
  RGBA top, bottom, light, dark;
  bool pushed;   // the bevel turned inside out
};

// A black rim, a two-pixel bevel lit from the top left (the bottom right when pushed) and a
// vertical gradient inside.
uint32_t Face(const FACE& f, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
    return Pack(BLACK);
  bool nearTopLeft = x <= 2 || y <= 2, nearBottomRight = x >= w - 3 || y >= h - 3;
  if (nearTopLeft && !nearBottomRight)
    return Pack(f.pushed ? f.dark : f.light);
  if (nearBottomRight)
    return Pack(f.pushed ? f.light : f.dark);
  return Pack(Mix(f.top, f.bottom, (float)(y - 3) / (float)(h - 6)));
}

const FACE UP       = {{0.66f, 0.17f, 0.12f, 1}, {0.36f, 0.07f, 0.05f, 1}, {0.96f, 0.74f, 0.38f, 1}, {0.16f, 0.04f, 0.02f, 1}, false};
const FACE DOWN     = {{0.38f, 0.08f, 0.05f, 1}, {0.28f, 0.05f, 0.03f, 1}, {0.80f, 0.58f, 0.28f, 1}, {0.10f, 0.02f, 0.01f, 1}, true};
const FACE DISABLED = {{0.34f, 0.33f, 0.32f, 1}, {0.22f, 0.21f, 0.21f, 1}, {0.52f, 0.50f, 0.48f, 1}, {0.10f, 0.10f, 0.10f, 1}, false};

uint32_t ButtonUp(uint32_t x, uint32_t y, uint32_t w, uint32_t h)       { return Face(UP, x, y, w, h); }
uint32_t ButtonDown(uint32_t x, uint32_t y, uint32_t w, uint32_t h)     { return Face(DOWN, x, y, w, h); }
uint32_t ButtonDisabled(uint32_t x, uint32_t y, uint32_t w, uint32_t h) { return Face(DISABLED, x, y, w, h); }

// Added to the face under the mouse: a warm glow inside the rim, brightest at the middle.
uint32_t ButtonHighlight(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
    return Pack(BLACK);
  float fy = std::fabs((y + 0.5f) / h - 0.5f) * 2.0f;
  return Pack(Mix({0.30f, 0.22f, 0.08f, 1}, {0.14f, 0.09f, 0.02f, 1}, fy));
}

// ---- list entries (added to the screen) -----------------------------------------------------
uint32_t Bar(RGBA middle, RGBA edge, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  float fx   = std::fabs((x + 0.5f) / w - 0.5f) * 2.0f;   // 0 at the middle, 1 at the ends
  float fade = fx < 0.8f ? 1.0f : 1.0f - (fx - 0.8f) / 0.2f;
  RGBA  c    = (y == 0 || y == h - 1) ? edge : middle;
  return Pack({c.r * fade, c.g * fade, c.b * fade, 1});
}

uint32_t ListHighlight(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  return Bar({0.10f, 0.16f, 0.30f, 1}, {0.20f, 0.30f, 0.50f, 1}, x, y, w, h);
}

uint32_t ListSelected(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  return Bar({0.42f, 0.32f, 0.08f, 1}, {0.85f, 0.68f, 0.25f, 1}, x, y, w, h);
}

// ---- backdrops ------------------------------------------------------------------------------
// An edge strip of eight square cells: left, right, top and bottom edges, then the top-left,
// top-right, bottom-left and bottom-right corners. The backdrop turns the top and bottom cells on
// their side, so their outer side is the cell's left (top) and right (bottom) column. Returns the
// distance of the pixel from the frame's outside in cell pixels, negative outside a rounded
// corner of the given radius.
float EdgeDistance(uint32_t x, uint32_t y, uint32_t cell, float radius) {
  uint32_t piece = x / cell;
  float    u = (float)(x % cell) + 0.5f, v = (float)y + 0.5f, n = (float)cell;
  float    fromLeft = u, fromRight = n - u, fromTop = v, fromBottom = n - v;
  switch (piece) {
  case 0: case 2: return fromLeft;
  case 1: case 3: return fromRight;
  default: break;
  }
  float dx = piece == 4 || piece == 6 ? fromLeft : fromRight;
  float dy = piece == 4 || piece == 5 ? fromTop : fromBottom;
  if (dx < radius && dy < radius)
    return radius - std::hypot(radius - dx, radius - dy);
  return std::min(dx, dy);
}

// A border drawn as bands from the frame's outside inwards: the colour of the first band that
// reaches past the distance, clear outside the first and inside the last.
struct BAND {
  float until;
  RGBA  colour;
  bool  lit;   // lit along the band's middle instead of its plain colour
};

template <size_t N>
uint32_t Bands(float d, const BAND (&bands)[N]) {
  float from = 0.0f;
  for (const BAND& band : bands) {
    if (d >= 0.0f && d < band.until) {
      if (!band.lit)
        return Pack(band.colour);
      float middle = 0.5f * (from + band.until), half = 0.5f * (band.until - from);
      return Pack(Mix(band.colour, {band.colour.r * 0.56f, band.colour.g * 0.46f, band.colour.b * 0.3f, 1},
                      std::fabs(d - middle) / half));
    }
    from = band.until;
  }
  return Pack(CLEAR);
}

uint32_t EditBoxBorder(uint32_t x, uint32_t y, uint32_t, uint32_t h) {
  static const BAND bands[] = {{1.0f, {0.05f, 0.05f, 0.05f, 1}, false},
                               {3.0f, {0.72f, 0.68f, 0.58f, 1}, false},
                               {4.0f, {0.08f, 0.08f, 0.08f, 1}, false}};
  return Bands(EdgeDistance(x, y, h, 4.0f), bands);
}

uint32_t EditBoxBackground(uint32_t, uint32_t, uint32_t, uint32_t) { return Pack({0.02f, 0.02f, 0.03f, 0.88f}); }

// A light bar, brighter at the top, that the unit frames tint with their bar colours.
uint32_t StatusBar(uint32_t, uint32_t y, uint32_t, uint32_t h) {
  float v = 1.0f - 0.35f * (float)y / (float)(h - 1);
  return Pack({v, v, v, 1});
}

// Gold between two dark rims.
uint32_t DialogBorder(uint32_t x, uint32_t y, uint32_t, uint32_t h) {
  static const BAND bands[] = {{1.5f, {0.06f, 0.04f, 0.02f, 1}, false},
                               {7.0f, {0.98f, 0.82f, 0.42f, 1}, true},
                               {8.5f, {0.06f, 0.04f, 0.02f, 1}, false}};
  return Bands(EdgeDistance(x, y, h, 10.0f), bands);
}

uint32_t DialogBackground(uint32_t, uint32_t y, uint32_t, uint32_t h) {
  return Pack(Mix({0.07f, 0.08f, 0.13f, 0.97f}, {0.03f, 0.03f, 0.06f, 0.97f}, (y + 0.5f) / h));
}

// ---- cursor ---------------------------------------------------------------------------------
// An arrow with its tip at the top-left pixel: white, outlined in black, clear around it.
const float ARROW[][2] = {{0.5f, 0.5f}, {0.5f, 23.5f}, {5.5f, 18.5f}, {9.5f, 28.0f}, {14.5f, 26.0f}, {10.5f, 17.0f}, {17.5f, 17.0f}};
constexpr int ARROW_POINTS = sizeof ARROW / sizeof ARROW[0];

bool InsideArrow(float px, float py) {
  bool inside = false;
  for (int i = 0, j = ARROW_POINTS - 1; i < ARROW_POINTS; j = i++) {
    float xi = ARROW[i][0], yi = ARROW[i][1], xj = ARROW[j][0], yj = ARROW[j][1];
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
      inside = !inside;
  }
  return inside;
}

float ArrowEdgeDistance(float px, float py) {
  float best = 1e9f;
  for (int i = 0, j = ARROW_POINTS - 1; i < ARROW_POINTS; j = i++) {
    float ax = ARROW[j][0], ay = ARROW[j][1], bx = ARROW[i][0] - ax, by = ARROW[i][1] - ay;
    float t = std::clamp(((px - ax) * bx + (py - ay) * by) / (bx * bx + by * by), 0.0f, 1.0f);
    best    = std::min(best, std::hypot(px - ax - t * bx, py - ay - t * by));
  }
  return best;
}

uint32_t CursorArrow(uint32_t x, uint32_t y, uint32_t, uint32_t) {
  float px = x + 0.5f, py = y + 0.5f;
  bool  inside = InsideArrow(px, py);
  float d      = ArrowEdgeDistance(px, py);
  if (inside)
    return Pack(d < 1.3f ? BLACK : RGBA{1, 1, 1, 1});
  return Pack(d < 1.0f ? BLACK : CLEAR);
}

const GLUETEXTURE s_textures[] = {
  {"Interface\\Glues\\Common\\Background.tga", 256, 256, Background},
  {"Interface\\Glues\\Common\\ButtonUp.tga", 128, 32, ButtonUp},
  {"Interface\\Glues\\Common\\ButtonDown.tga", 128, 32, ButtonDown},
  {"Interface\\Glues\\Common\\ButtonDisabled.tga", 128, 32, ButtonDisabled},
  {"Interface\\Glues\\Common\\ButtonHighlight.tga", 128, 32, ButtonHighlight},
  {"Interface\\Glues\\Common\\ListHighlight.tga", 128, 16, ListHighlight},
  {"Interface\\Glues\\Common\\ListSelected.tga", 128, 16, ListSelected},
  {"Interface\\Glues\\Common\\EditBoxBorder.tga", 128, 16, EditBoxBorder},
  {"Interface\\Glues\\Common\\EditBoxBackground.tga", 16, 16, EditBoxBackground},
  {"Interface\\Glues\\Common\\DialogBorder.tga", 256, 32, DialogBorder},
  {"Interface\\Glues\\Common\\DialogBackground.tga", 64, 64, DialogBackground},
  {"Interface\\Cursor\\Point.tga", 32, 32, CursorArrow},
  {"Interface\\TargetingFrame\\UI-StatusBar.tga", 64, 16, StatusBar},
};

}  // namespace

const GLUETEXTURE* GlueTexList(size_t* count) {
  *count = sizeof s_textures / sizeof s_textures[0];
  return s_textures;
}

std::string GlueTexEncode(const GLUETEXTURE& texture) {
  tex_test::TgaLayout layout = tex_test::TgaTrueColor(texture.width, texture.height, 32, [&](uint32_t i) {
    return texture.pixel(i % texture.width, i / texture.width, texture.width, texture.height);
  });
  layout.descriptor |= 0x20;   // top row first
  tex_test::Bytes bytes = tex_test::Tga(layout);
  return std::string(bytes.begin(), bytes.end());
}

bool GlueTexWriteAll(const char* root, std::string* error) {
  size_t             count;
  const GLUETEXTURE* list = GlueTexList(&count);
  for (size_t i = 0; i < count; ++i) {
    std::string name = list[i].name;
    std::replace(name.begin(), name.end(), '\\', '/');
    std::filesystem::path path = std::filesystem::path(root) / name;
    std::error_code       ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::string     bytes = GlueTexEncode(list[i]);
    tex_test::Bytes data(bytes.begin(), bytes.end());
    if (!tex_test::WriteFile(path.string(), data)) {
      *error = path.string();
      return false;
    }
  }
  return true;
}
