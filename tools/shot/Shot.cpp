/*
 * Grabs an X display's root window as 8-bit RGB, writes and reads such images as PNG, and reduces
 * rectangles of them to whole-number figures. The steps share one layout, rows from the top with
 * three bytes a pixel and no padding, so a grab can be saved, read back and measured. Measure
 * clips its rectangle first and judges the pixels against the commonest colour, while Changed
 * compares two images of one size. Grabbing and file work report failure by returning false, with
 * a text passed through Fail.
 */
#include "Shot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace shot {

namespace {

// ---- PNG pieces ------------------------------------------------------------------------------
const uint8_t s_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back((uint8_t)(v >> shift));
}

uint32_t Get32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

// The length counts the data alone, while the checksum covers type and data but not the length,
// which is why start is taken after it.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, (uint32_t)data.size());
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, (uint32_t)crc32(0, out.data() + start, (uInt)(out.size() - start)));
}

int Paeth(int a, int b, int c) {
  // On a tie the order left, above, corner is part of the format. For a = 10, b = 20, c = 10 the
  // estimate is 20, so b wins.
  int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one row's filter in place; prior is the row above (zeros for the first).
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    // Three bytes back is the same channel of the pixel to the left, already restored because the
    // row runs left to right. The prior row must be restored too. Sums wrap modulo 256, as PNG
    // asks.
    int left = i >= 3 ? row[i - 3] : 0, up = prior[i], corner = i >= 3 ? prior[i - 3] : 0;
    switch (filter) {
    case 0: break;
    case 1: row[i] = (uint8_t)(row[i] + left); break;
    case 2: row[i] = (uint8_t)(row[i] + up); break;
    case 3: row[i] = (uint8_t)(row[i] + (left + up) / 2); break;
    case 4: row[i] = (uint8_t)(row[i] + Paeth(left, up, corner)); break;
    default: return false;
    }
  }
  return true;
}

bool Fail(std::string* error, const std::string& text) {
  if (error)
    *error = text;
  return false;
}

int Distance(const uint8_t* a, const int* b) {
  return std::max({abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2])});
}

Rect Clip(const Image& image, Rect r) {
  // A rectangle wholly outside comes back with width or height 0, which callers test. On an image
  // 100 wide, x = -5 with w = 20 becomes x = 0 with w = 15.
  int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  int x1 = std::min(r.x + r.w, image.width), y1 = std::min(r.y + r.h, image.height);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

bool Inside(const Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// The shift that brings a channel mask's top bit to bit 7.
int MaskShift(unsigned long mask) {
  // Red in a 565 pixel, 0xF800, has its top bit at 15 and gives 8; blue, 0x001F, gives -3, which
  // Channel takes as a shift to the left. A full five-bit channel thus becomes 248, not 255.
  int top = 63;
  while (top > 0 && !(mask >> top & 1))
    --top;
  return top - 7;
}

uint8_t Channel(unsigned long pixel, unsigned long mask, int shift) {
  unsigned long v = pixel & mask;
  return (uint8_t)(shift >= 0 ? v >> shift : v << -shift);
}

// The columns of the middle third of the rows, by their mean colour: how many are unlike the
// rightmost one, which a bar filled from the left leaves empty until it is full.
uint32_t Fill(const Image& image, const Rect& r) {
  // Needs at least one column; Measure returns before the call otherwise. One row is read even
  // when a third of the height rounds to 0.
  int top = r.y + r.h / 3, rows = std::max(r.h / 3, 1);
  std::vector<int> means((size_t)r.w * 3, 0);
  for (int x = r.x; x < r.x + r.w; ++x) {
    int sum[3] = {};
    for (int y = top; y < top + rows && y < r.y + r.h; ++y)
      for (int c = 0; c < 3; ++c)
        sum[c] += image.At(x, y)[c];
    for (int c = 0; c < 3; ++c)
      means[(size_t)(x - r.x) * 3 + (size_t)c] = sum[c] / rows;
  }
  const int* last   = &means[(size_t)(r.w - 1) * 3];
  uint32_t   unlike = 0;
  for (int x = 0; x < r.w; ++x) {
    uint8_t column[3] = {(uint8_t)means[(size_t)x * 3], (uint8_t)means[(size_t)x * 3 + 1], (uint8_t)means[(size_t)x * 3 + 2]};
    unlike += Distance(column, last) > INK_DISTANCE;
  }
  // Thousandths of the width: 30 columns of 200 give 150. A bar of one even colour gives 0 both
  // empty and full, as no column then differs from the last.
  return unlike * 1000 / (uint32_t)r.w;
}

}  // namespace

// ---- grabbing ------------------------------------------------------------------------------------
bool Grab(const char* display, Image* out, std::string* error) {
  Display* x = XOpenDisplay(display);
  if (!x)
    return Fail(error, std::string("cannot open the display ") + (display ? display : "$DISPLAY"));
  Window            root = DefaultRootWindow(x);
  XWindowAttributes attributes;
  XImage*           image = XGetWindowAttributes(x, root, &attributes)
                                ? XGetImage(x, root, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height,
                                            AllPlanes, ZPixmap)
                                : nullptr;
  // Covers a failed attribute query as well as a failed grab; the display is closed on this path
  // too.
  if (!image) {
    XCloseDisplay(x);
    return Fail(error, "cannot read the root window");
  }
  out->width  = image->width;
  out->height = image->height;
  out->rgb.resize((size_t)out->width * (size_t)out->height * 3);
  int red = MaskShift(image->red_mask), green = MaskShift(image->green_mask), blue = MaskShift(image->blue_mask);
  for (int py = 0; py < out->height; ++py)
    for (int px = 0; px < out->width; ++px) {
      unsigned long pixel = XGetPixel(image, px, py);
      uint8_t*      rgb   = &out->rgb[((size_t)py * (size_t)out->width + (size_t)px) * 3];
      rgb[0]              = Channel(pixel, image->red_mask, red);
      rgb[1]              = Channel(pixel, image->green_mask, green);
      rgb[2]              = Channel(pixel, image->blue_mask, blue);
    }
  XDestroyImage(image);
  XCloseDisplay(x);
  return true;
}

// ---- PNG files -----------------------------------------------------------------------------------
bool WritePng(const std::string& path, const Image& image, std::string* error) {
  size_t               stride = (size_t)image.width * 3;
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * (size_t)image.height);
  for (int y = 0; y < image.height; ++y) {
    // Each row starts with its filter type; 0 means the bytes follow unchanged.
    raw.push_back(0);
    raw.insert(raw.end(), image.rgb.begin() + (ptrdiff_t)(stride * (size_t)y),
               image.rgb.begin() + (ptrdiff_t)(stride * (size_t)(y + 1)));
  }
  // The worst case goes in as the room available; compress2 replaces it with the size it used, to
  // which packed is then cut.
  uLongf               packedSize = compressBound((uLong)raw.size());
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), (uLong)raw.size(), 3) != Z_OK)
    return Fail(error, "cannot compress the image");
  packed.resize(packedSize);
  std::vector<uint8_t> header;
  Put32(header, (uint32_t)image.width);
  Put32(header, (uint32_t)image.height);
  // Eight bits a channel, type 2 for RGB, then compression, filter and interlace methods 0.
  // ReadPng insists on the same depth, type and interlace.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  std::vector<uint8_t> file(s_signature, s_signature + 8);
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", packed);
  Chunk(file, "IEND", {});
  FILE* f = fopen(path.c_str(), "wb");
  if (!f)
    return Fail(error, "cannot write " + path);
  bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
  ok      = fclose(f) == 0 && ok;
  return ok || Fail(error, "cannot write " + path);
}

bool ReadPng(const std::string& path, Image* out, std::string* error) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f)
    return Fail(error, "cannot read " + path);
  std::vector<uint8_t> file;
  uint8_t              chunk[65536];
  size_t               n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0 && file.size() < (256u << 20))
    file.insert(file.end(), chunk, chunk + n);
  fclose(f);
  if (file.size() < 8 || memcmp(file.data(), s_signature, 8) != 0)
    return Fail(error, path + " is not a PNG file");
  uint32_t             width = 0, height = 0;
  std::vector<uint8_t> packed;
  size_t               at = 8;
  while (at < file.size()) {
    // Length, type and checksum take 12 bytes, the least a chunk can have. This check must come
    // first: it lets Get32 read and keeps the subtraction below from wrapping.
    if (file.size() - at < 12)
      return Fail(error, path + ": a chunk runs past the end");
    uint32_t length = Get32(&file[at]);
    if (length > file.size() - at - 12)
      return Fail(error, path + ": a chunk runs past the end");
    const uint8_t* type = &file[at + 4];
    const uint8_t* data = &file[at + 8];
    if (!memcmp(type, "IHDR", 4)) {
      // The length is tested first so that data[12] is sure to lie inside the chunk.
      if (length != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0)
        return Fail(error, path + ": only 8-bit RGB images without interlacing are read");
      width  = Get32(data);
      height = Get32(data + 4);
    } else if (!memcmp(type, "IDAT", 4)) {
      // IDAT chunks are pieces of one zlib stream, so they are joined before inflating.
      packed.insert(packed.end(), data, data + length);
    }
    at += 12 + (size_t)length;
    if (!memcmp(type, "IEND", 4))
      break;
  }
  // Zero also stands for a file without IHDR. The limit keeps the raw buffer at 805322752 bytes or
  // less.
  if (!width || !height || width > 16384 || height > 16384)
    return Fail(error, path + ": no image or an image too large");
  size_t               stride = (size_t)width * 3;
  std::vector<uint8_t> raw((stride + 1) * height);
  uLongf               rawSize = (uLongf)raw.size();
  // rawSize goes in as the room available and comes back as the bytes produced; fewer than the
  // header promises is a failure too.
  if (uncompress(raw.data(), &rawSize, packed.data(), (uLong)packed.size()) != Z_OK || rawSize != raw.size())
    return Fail(error, path + ": the image data does not inflate to its size");
  out->width  = (int)width;
  out->height = (int)height;
  out->rgb.assign(stride * height, 0);
  std::vector<uint8_t> zero(stride, 0);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = &out->rgb[stride * y];
    memcpy(row, &raw[(stride + 1) * y + 1], stride);
    // Rows go from the top because a filter may read the row above in its restored form.
    if (!Unfilter(raw[(stride + 1) * y], row, y ? row - stride : zero.data(), stride))
      return Fail(error, path + ": unknown row filter");
  }
  return true;
}

// ---- figures -------------------------------------------------------------------------------------
Figures Measure(const Image& image, Rect rect) {
  Figures figures;
  Rect    r = Clip(image, rect);
  // With nothing left after clipping the figures keep their defaults, and the divisions below
  // never see a zero count.
  if (!r.w || !r.h)
    return figures;
  // Four bits a channel give 16 x 16 x 16 bins, so near shades can count as one colour: (0x12,
  // 0x34, 0x56) falls in bin 0x135.
  std::vector<uint32_t> bins(4096, 0);
  uint64_t              sum[3] = {};
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const uint8_t* p = image.At(x, y);
      ++bins[(size_t)(p[0] >> 4) << 8 | (size_t)(p[1] >> 4) << 4 | (size_t)(p[2] >> 4)];
      for (int c = 0; c < 3; ++c)
        sum[c] += p[c];
    }
  uint64_t count = (uint64_t)r.w * (uint64_t)r.h;
  // On a tie the lowest bin wins. It holds at least one pixel, so modeCount cannot be 0 below.
  size_t   mode  = (size_t)(std::max_element(bins.begin(), bins.end()) - bins.begin());
  for (uint32_t b : bins)
    figures.colours += b != 0;
  // The commonest colour: the mean of the pixels in the commonest bin.
  uint64_t modeSum[3] = {}, modeCount = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const uint8_t* p = image.At(x, y);
      if (((size_t)(p[0] >> 4) << 8 | (size_t)(p[1] >> 4) << 4 | (size_t)(p[2] >> 4)) != mode)
        continue;
      ++modeCount;
      for (int c = 0; c < 3; ++c)
        modeSum[c] += p[c];
    }
  int      modeColour[3];
  uint64_t flat = 0, ink = 0;
  for (int c = 0; c < 3; ++c) {
    modeColour[c]   = (int)(modeSum[c] / modeCount);
    figures.mean[c] = (int)(sum[c] / count);
  }
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      int d = Distance(image.At(x, y), modeColour);
      flat += d <= TOLERANCE;
      ink += d > INK_DISTANCE;
    }
  figures.flat = (uint32_t)(flat * 1000 / count);
  figures.ink  = (uint32_t)(ink * 1000 / count);
  figures.fill = Fill(image, r);
  // The band is the ring of up to BAND pixels round the rectangle, cut off at the image's edge. A
  // rectangle that fills the image has none, and band and edge keep their defaults.
  Rect     outer     = Clip(image, {r.x - BAND, r.y - BAND, r.w + 2 * BAND, r.h + 2 * BAND});
  uint64_t bandSum[3] = {}, bandCount = 0;
  for (int y = outer.y; y < outer.y + outer.h; ++y)
    for (int x = outer.x; x < outer.x + outer.w; ++x) {
      if (Inside(r, x, y))
        continue;
      ++bandCount;
      for (int c = 0; c < 3; ++c)
        bandSum[c] += image.At(x, y)[c];
    }
  if (!bandCount)
    return figures;
  for (int c = 0; c < 3; ++c) {
    figures.band[c] = (int)(bandSum[c] / bandCount);
    figures.edge    = std::max(figures.edge, abs(figures.mean[c] - figures.band[c]));
  }
  return figures;
}

uint32_t Changed(const Image& a, const Image& b, Rect rect) {
  // Clipping to a alone is enough, as images of unequal size are turned away next; they give 0,
  // like images without a change.
  Rect r = Clip(a, rect);
  if (a.width != b.width || a.height != b.height || !r.w || !r.h)
    return 0;
  uint64_t changed = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const uint8_t* p = b.At(x, y);
      int            q[3] = {p[0], p[1], p[2]};
      changed += Distance(a.At(x, y), q) > TOLERANCE;
    }
  // Rounds down: 1 changed pixel in 2000 gives 0.
  return (uint32_t)(changed * 1000 / ((uint64_t)r.w * (uint64_t)r.h));
}

}  // namespace shot
