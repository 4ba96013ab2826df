// CRandom: an additive lagged generator over a fixed table of 64 words. Four cursors step
// backwards through the table with strides 1, 3, 6, 7 and cycles 47, 53, 59, 61; the whole state
// is two words, so generators are embedded by value. Same seed, same sequence.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CMath.h"

#include <cstdint>

namespace NQuillan {

class CRandom {
public:
  // ---- the generator table and the text-hash multiplier (also read by the lattice hashes) -------
  static const uint32_t s_table[64];
  static constexpr uint32_t s_textMultiplier = 0xF8ADB853;

  CRandom() { Seed(0); }
  explicit CRandom(uint32_t seed) { Seed(seed); }

  // ---- seeding and raw values ----------------------------------------------------------------
  void     Seed        (uint32_t seed);
  void     SeedFromText(const char* text);             // text not null
  uint32_t Next        ();
  uint32_t Roll        (uint32_t sides);                // [0, sides); sides > 0
  uint32_t Sum         () const { return m_sum; }      // the last value returned
  uint32_t Cursors     () const { return m_cursors; }  // byte offsets: 47, 53, 59, 61 cycles, high first

  // ---- distributions ---------------------------------------------------------------------------
  float    Uniform       ()                          { return UniformFromBits(Next()); }
  float    UniformNonZero()                          { return NonZeroFromBits(Next()); }
  float    Signed        ()                          { return SignedFromBits(Next()); }
  double   UniformD      ();
  double   UniformNonZeroD();
  double   SignedD       ();
  float    Exponential   (float mean = 1.0f);
  double   ExponentialD  (double mean = 1.0);
  float    Gaussian      (float mean = 0.0f, float deviation = 1.0f);
  double   GaussianD     (double mean = 0.0, double deviation = 1.0);
  C2Vector UnitCircle    ();
  C3Vector UnitSphere    ();

  // ---- fills: count values in the order they are drawn (buf != 0) ----------------------------
  void Fill               (uint32_t* buf, uint32_t count);
  void FillUniform        (float* buf, uint32_t count);
  void FillUniform        (double* buf, uint32_t count);
  void FillUniformNonZero (float* buf, uint32_t count);
  void FillUniformNonZero (double* buf, uint32_t count);
  void FillSigned         (float* buf, uint32_t count);
  void FillSigned         (double* buf, uint32_t count);
  void FillExponential    (float* buf, uint32_t count, float mean = 1.0f);
  void FillExponential    (double* buf, uint32_t count, double mean = 1.0);
  void FillGaussian       (float* buf, uint32_t count, float mean = 0.0f, float deviation = 1.0f);
  void FillGaussian       (double* buf, uint32_t count, double mean = 0.0, double deviation = 1.0);
  void FillUnitCircle     (C2Vector* buf, uint32_t count);
  void FillUnitSphere     (C3Vector* buf, uint32_t count);

  // ---- forward Fisher-Yates shuffles; count - 1 values drawn ---------------------------------
  void Shuffle(char* text);                             // length from the terminator
  void Shuffle(uint8_t* buf, uint32_t count);
  void Shuffle(uint16_t* buf, uint32_t count);
  void Shuffle(uint32_t* buf, uint32_t count);
  void Shuffle(uint64_t* buf, uint32_t count);

  // ---- mappings of raw values: u in [1, 2) from the low mantissa bits --------------------------
  static float  UniformFromBits(uint32_t v);               // u - 1: [0, 1)
  static float  NonZeroFromBits(uint32_t v);               // 2 - u: (0, 1]
  static float  SignedFromBits (uint32_t v);               // bit 31 set: 2 - u, else u - 2
  static double UniformFromBits(uint32_t v1, uint32_t v2); // 20 bits of v1 over 32 of v2
  static double NonZeroFromBits(uint32_t v1, uint32_t v2);
  static double SignedFromBits (uint32_t v1, uint32_t v2); // sign from bit 31 of v1

private:
  template <class T> void ShuffleElements(T* buf, uint32_t count);

  uint32_t m_sum;
  uint32_t m_cursors;
};

static_assert(sizeof(CRandom) == 8);

// The program's shared generator: seeded with 0 at program start and from the tick count during
// client start-up. Main thread only.
extern CRandom g_random;

// ---- inline definitions ------------------------------------------------------------------------
namespace NRandomDetail {

// One cursor byte (four times its index) stepped back by `stride` entries modulo `cycle`.
inline uint32_t StepCursor(uint32_t offset, uint32_t stride, uint32_t cycle) {
  return offset >= 4 * stride ? offset - 4 * stride : offset + 4 * (cycle - stride);
}

inline uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline uint32_t Entry(uint32_t offset) { return CRandom::s_table[offset >> 2]; }

inline float FloatOfBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace NRandomDetail

inline uint32_t CRandom::Next() {
  using namespace NRandomDetail;
  uint32_t c47 = StepCursor(m_cursors >> 24, 1, 47);
  uint32_t c53 = StepCursor((m_cursors >> 16) & 0xFF, 3, 53);
  uint32_t c59 = StepCursor((m_cursors >> 8) & 0xFF, 6, 59);
  uint32_t c61 = StepCursor(m_cursors & 0xFF, 7, 61);
  m_cursors = (c47 << 24) | (c53 << 16) | (c59 << 8) | c61;
  m_sum += Rotl(Entry(c47), 1) ^ Rotl(Entry(c53), 2) ^ Rotl(Entry(c59), 3) ^ Entry(c61);
  return m_sum;
}

inline uint32_t CRandom::Roll(uint32_t sides) {
  YASSERT(sides > 0);
  return CMath::MulHigh(sides, Next());
}

inline float CRandom::UniformFromBits(uint32_t v) {
  return NRandomDetail::FloatOfBits(0x3F800000u | (v & 0x7FFFFFu)) - 1.0f;
}

inline float CRandom::NonZeroFromBits(uint32_t v) {
  return 2.0f - NRandomDetail::FloatOfBits(0x3F800000u | (v & 0x7FFFFFu));
}

inline float CRandom::SignedFromBits(uint32_t v) {
  float u = NRandomDetail::FloatOfBits(0x3F800000u | (v & 0x7FFFFFu));
  return (v & 0x80000000u) ? 2.0f - u : u - 2.0f;
}

}  // namespace NQuillan
