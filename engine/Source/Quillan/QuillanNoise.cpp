/*
 * Turns integer lattice coordinates into repeatable hashes, and blends the values and slopes drawn
 * from those hashes into smooth noise. A point is split into a cell and a fraction, the cell's
 * corners are hashed, each hash becomes a Corner, and BlendCell folds the corners one axis at a
 * time into a Jet, whose value is then shaped. Derivatives travel through the same blend, so the
 * slope outputs are analytic rather than sampled. Nothing is kept between calls; the shared data
 * are two tables that are only read here.
 */
#include "Quillan/QuillanNoise.h"

#include "Quillan/CRandom.h"

#include <cmath>

namespace NQuillan {

const float s_latticeSlopes[16] = {
    -1.0f + 0.0f / 15,  -1.0f + 2.0f / 15,  -1.0f + 4.0f / 15,  -1.0f + 6.0f / 15,
    -1.0f + 8.0f / 15,  -1.0f + 10.0f / 15, -1.0f + 12.0f / 15, -1.0f + 14.0f / 15,
    -1.0f + 16.0f / 15, -1.0f + 18.0f / 15, -1.0f + 20.0f / 15, -1.0f + 22.0f / 15,
    -1.0f + 24.0f / 15, -1.0f + 26.0f / 15, -1.0f + 28.0f / 15, -1.0f + 30.0f / 15,
};

namespace {

// n must lie in 1..31 here and in Rotl: at 0 the other shift would be by 32, which is undefined.
uint32_t Rotr(uint32_t v, int n) { return (v >> n) | (v << (32 - n)); }
uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

float FloatOfBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A value with its derivatives along the three axes.
struct Jet {
  double v;
  double d[3];
};

Jet Constant(double v) { return {v, {0.0, 0.0, 0.0}}; }

// a * wa + b * wb + c * wc + e * we, derivatives likewise.
Jet Combine(const Jet& a, double wa, const Jet& b, double wb, const Jet& c, double wc, const Jet& e, double we) {
  Jet r;
  r.v = a.v * wa + b.v * wb + c.v * wc + e.v * we;
  for (int i = 0; i < 3; ++i)
    r.d[i] = a.d[i] * wa + b.d[i] * wb + c.d[i] * wc + e.d[i] * we;
  return r;
}

// A lattice corner seen along the axes not yet blended: its value and one slope per axis.
struct Corner {
  Jet value;
  // A slope is itself a Jet because, once x is blended, the y and z slopes vary with x, and that
  // variation belongs in the final derivative.
  Jet slope[3];
};

// Hermite basis at t and its derivative: far value, near slope, far slope.
struct Basis {
  double h, p, q;      // 3t^2 - 2t^3, t^3 - 2t^2 + t, t^3 - t^2
  double dh, dp, dq;
};

// At t = 0 only dp is 1 and at t = 1 only dq is 1, so the blend meets each corner with exactly
// that corner's slope, and neighbouring cells join smoothly. At t = 0.5, h = 0.5, p = 0.125 and q
// = -0.125.
Basis BasisAt(double t) {
  double t2 = t * t, t3 = t2 * t;
  return {3 * t2 - 2 * t3, t3 - 2 * t2 + t, t3 - t2, 6 * t - 6 * t2, 3 * t2 - 4 * t + 1, 3 * t2 - 2 * t};
}

// Blends near and far corners along `axis`: the value by the Hermite basis with the slopes of
// that axis, the slopes of the later axes by the smooth weight h.
Corner Blend(const Corner& n, const Corner& f, uint32_t axis, const Basis& b, uint32_t axes) {
  Corner r;
  const Jet zero = Constant(0.0);
  r.value = Combine(n.value, 1.0 - b.h, f.value, b.h, n.slope[axis], b.p, f.slope[axis], b.q);
  // Combine carried the derivatives along axes already blended; this adds the product rule's other
  // half, the change of the weights themselves along this axis.
  r.value.d[axis] += -b.dh * n.value.v + b.dh * f.value.v + b.dp * n.slope[axis].v + b.dq * f.slope[axis].v;
  // Slopes up to this axis are spent and stay unset in r; later passes must not read them.
  for (uint32_t k = axis + 1; k < axes; ++k) {
    r.slope[k] = Combine(n.slope[k], 1.0 - b.h, f.slope[k], b.h, zero, 0.0, zero, 0.0);
    r.slope[k].d[axis] += b.dh * (f.slope[k].v - n.slope[k].v);
  }
  return r;
}

// The blend over a cell of `axes` axes: corners[] x fastest, reduced axis by axis.
Jet BlendCell(Corner* corners, const double* t, uint32_t axes) {
  uint32_t count = 1u << axes;
  for (uint32_t axis = 0; axis < axes; ++axis) {
    Basis b = BasisAt(t[axis]);
    count /= 2;
    // Works in place: entry c is written after 2c and 2c + 1 are read, and later passes of the
    // loop read higher entries only, so c must ascend.
    for (uint32_t c = 0; c < count; ++c)
      corners[c] = Blend(corners[2 * c], corners[2 * c + 1], axis, b, axes);
  }
  return corners[0].value;
}

double Shape(double g) { return 3 * g * g - 2 * g * g * g; }

// Floor cell of each coordinate (wrapping to 32 bits) and its fraction.
void CellOf(const double* p, uint32_t axes, uint32_t* cell, double* t) {
  for (uint32_t a = 0; a < axes; ++a) {
    // Floor, not truncation, keeps the fraction in 0..1 below zero: -0.25 gives cell -1 and
    // fraction 0.75.
    double f = std::floor(p[a]);
    // Converting a negative double straight to unsigned is undefined; through int64_t, -1 wraps to
    // 0xFFFFFFFF, whose far corner wraps on to 0. The coordinate must be finite and fit int64_t.
    cell[a]  = static_cast<uint32_t>(static_cast<int64_t>(f));
    t[a]     = p[a] - f;
  }
}

uint32_t HashOf(const uint32_t* c, uint32_t axes) {
  return axes == 1 ? LatticeHash(c[0]) : axes == 2 ? LatticeHash(c[0], c[1]) : LatticeHash(c[0], c[1], c[2]);
}

// Corner hashes of the cell in x-fastest order.
void CornerHashes(const uint32_t* cell, uint32_t axes, uint32_t* hashes) {
  // Bit a of c picks the far side of axis a: c = 5 is (x + 1, y, z + 1). BlendCell relies on this
  // order to find its pairs.
  for (uint32_t c = 0; c < (1u << axes); ++c) {
    uint32_t at[3];
    for (uint32_t a = 0; a < axes; ++a)
      at[a] = cell[a] + ((c >> a) & 1);
    hashes[c] = HashOf(at, axes);
  }
}

Jet ValueNoise(const double* p, uint32_t axes) {
  uint32_t cell[3], hashes[8];
  double   t[3];
  CellOf(p, axes, cell, t);
  CornerHashes(cell, axes, hashes);
  Corner corners[8];
  for (uint32_t c = 0; c < (1u << axes); ++c) {
    corners[c].value = Constant(LatticeValue(hashes[c]));
    for (uint32_t a = 0; a < axes; ++a)
      corners[c].slope[a] = Constant(LatticeSlope(hashes[c], a));
  }
  return BlendCell(corners, t, axes);
}

Jet TableNoise3(const double* p) {
  uint32_t cell[3], hashes[8];
  double   t[3];
  CellOf(p, 3, cell, t);
  CornerHashes(cell, 3, hashes);
  Corner corners[8];
  for (uint32_t c = 0; c < 8; ++c) {
    // Values here span -1..1, unlike the 0..1 of LatticeValue, hence the different remapping
    // before Shape.
    corners[c].value = Constant(s_latticeSlopes[hashes[c] & 15]);
    for (uint32_t a = 0; a < 3; ++a)
      corners[c].slope[a] = Constant(s_latticeSlopes[(hashes[c] >> (4 * (a + 1))) & 15]);
  }
  return BlendCell(corners, t, 3);
}

template <size_t N, class F>
void ForEachNeighbour(uint32_t* vtx, const uint32_t (&centre)[N], F hash) {
  YASSERT(vtx != 0);
  if (!vtx)
    return;
  uint32_t total = 1;
  for (size_t a = 0; a < N; ++a)
    total *= 3;
  // The base-3 digits of n are the offsets plus one: on two axes n = 5 is (i + 1, j), and n = 4 is
  // the centre.
  for (uint32_t n = 0; n < total; ++n) {
    uint32_t at[N], rest = n;
    for (size_t a = 0; a < N; ++a, rest /= 3)
      at[a] = centre[a] + rest % 3 - 1;
    vtx[n] = hash(at);
  }
}

}  // namespace

// ---- hashes --------------------------------------------------------------------------------------
uint32_t LatticeHash(uint32_t x) {
  const uint32_t* table = CRandom::s_table;
  uint32_t h = x ^ Rotr(x, 11) ^ Rotr(x, 21);
  // The differing rotations keep equal table words from cancelling under xor when the four 6-bit
  // fields agree.
  return Rotl(table[(h >> 18) & 63], 3) ^ Rotl(table[(h >> 12) & 63], 2) ^ Rotl(table[(h >> 6) & 63], 1) ^
         table[h & 63];
}

// The rotated inner hash makes the order of coordinates matter, so (x, y) and (y, x) hash
// differently in general.
uint32_t LatticeHash(uint32_t x, uint32_t y) { return LatticeHash(x ^ Rotl(LatticeHash(y), 4)); }

uint32_t LatticeHash(uint32_t x, uint32_t y, uint32_t z) { return LatticeHash(x, y ^ Rotl(LatticeHash(z), 4)); }

uint32_t LatticeHash(uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
  return LatticeHash(x, y, z ^ Rotl(LatticeHash(w), 4));
}

void LatticeCorners(uint32_t i, uint32_t* vtx) {
  YASSERT(vtx != 0);
  if (!vtx)
    return;
  vtx[0] = LatticeHash(i);
  vtx[1] = LatticeHash(i + 1);
}

void LatticeCorners(uint32_t i, uint32_t j, uint32_t* vtx) {
  YASSERT(vtx != 0);
  if (!vtx)
    return;
  const uint32_t cell[2] = {i, j};
  CornerHashes(cell, 2, vtx);
}

void LatticeCorners(uint32_t i, uint32_t j, uint32_t k, uint32_t* vtx) {
  YASSERT(vtx != 0);
  if (!vtx)
    return;
  const uint32_t cell[3] = {i, j, k};
  CornerHashes(cell, 3, vtx);
}

void LatticeNeighbours(uint32_t i, uint32_t* vtx) {
  const uint32_t c[1] = {i};
  ForEachNeighbour(vtx, c, [](const uint32_t* at) { return LatticeHash(at[0]); });
}

void LatticeNeighbours(uint32_t i, uint32_t j, uint32_t* vtx) {
  const uint32_t c[2] = {i, j};
  ForEachNeighbour(vtx, c, [](const uint32_t* at) { return LatticeHash(at[0], at[1]); });
}

void LatticeNeighbours(uint32_t i, uint32_t j, uint32_t k, uint32_t* vtx) {
  const uint32_t c[3] = {i, j, k};
  ForEachNeighbour(vtx, c, [](const uint32_t* at) { return LatticeHash(at[0], at[1], at[2]); });
}

// ---- corner data ---------------------------------------------------------------------------------
float LatticeValue(uint32_t hash) { return FloatOfBits(0x3F800000u | ((hash >> 21) << 12)) - 1.0f; }

float LatticeSlope(uint32_t hash, uint32_t axis) {
  YASSERT(axis < 3);
  uint32_t bits = (hash >> (7 * (axis % 3))) & 0x7F;
  // The seven bits fill the top of the mantissa of a float in [2, 4), giving 2 + bits / 64: 0
  // yields -1, 64 yields 0 and 127 yields 0.984375.
  return FloatOfBits(0x40000000u | (bits << 16)) - 3.0f;
}

// ---- noise ---------------------------------------------------------------------------------------
double Noise1(double x) { return Shape(ValueNoise(&x, 1).v); }

double Noise2(double x, double y) {
  const double p[2] = {x, y};
  double b = ValueNoise(p, 2).v;
  // Equals Shape(0.625 * b), expanded: b = 0.8 gives 0.5 and b = 1.6 gives 1.
  return 1.171875 * b * b - 0.48828125 * b * b * b;
}

double Noise3(double x, double y, double z) {
  const double p[3] = {x, y, z};
  return Shape(ValueNoise(p, 3).v);
}

double Noise3(double x, double y, double z, C3Vector& slope) {
  const double p[3] = {x, y, z};
  Jet b = TableNoise3(p);
  // These are the slopes of the blend before shaping; the returned value's own gradient would need
  // the further factor 0.625 * 6g(1 - g), g being Shape's argument.
  slope = C3Vector(static_cast<float>(b.d[0]), static_cast<float>(b.d[1]), static_cast<float>(b.d[2]));
  return Shape(0.625 * b.v + 0.1875);
}

double FractalNoise3(double x, double y, double z, C3Vector& slope) {
  double   sum = 0.0, weight = 1.0, scale = 1.0;
  C3Vector total(0.0f, 0.0f, 0.0f);
  for (int octave = 0; octave < 5; ++octave, weight *= 0.5, scale *= 2.0) {
    C3Vector s;
    sum += weight * Noise3(x * scale, y * scale, z * scale, s);
    // No weight is needed: the octave's scale from the chain rule and its weight multiply to 1, as
    // in 4 * 0.25.
    total += s;
  }
  slope = total;
  return sum * 0.516129;
}

}  // namespace NQuillan
