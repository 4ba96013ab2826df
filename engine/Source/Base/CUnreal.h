// CUnreal: a number in the IEEE-754 single-precision layout whose arithmetic, conversions and
// functions use integer operations only, so results depend on the input bits alone.
//
// Rules: an exponent field of 0 is zero (no subnormals); exponent 255 is an ordinary exponent
// (no infinities or NaNs); results are truncated; overflow is not detected. Values compare as
// the hardware floats with the same bits would.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

class CDataStore;

// ---- CUnreal ---------------------------------------------------------------------------------
class CUnreal {
public:
  uint32_t                bits;

  static constexpr CUnreal FromBits(uint32_t b)   { return CUnreal{b}; }
  static constexpr CUnreal FromFloat(float f)     { return CUnreal{std::bit_cast<uint32_t>(f)}; }
  constexpr float         ToFloat() const         { return std::bit_cast<float>(bits); }

  // Arithmetic
  static CUnreal          Multiply (CUnreal a, CUnreal b);
  static CUnreal          Divide   (CUnreal a, CUnreal b);    // asserts b != 0 unless a == b
  static CUnreal          Add      (CUnreal a, CUnreal b);
  static CUnreal          Subtract (CUnreal a, CUnreal b);
  static CUnreal          Reciprocal(CUnreal a);              // asserts a != 0
  static CUnreal          Floor    (CUnreal a);
  static CUnreal          Ceil     (CUnreal a);
  static CUnreal          Trunc    (CUnreal a);
  static CUnreal          Round    (CUnreal a);               // halves upward
  static CUnreal          Frac     (CUnreal a);               // sign of a
  static CUnreal          Fmod     (CUnreal a, CUnreal b);    // sign of a
  static CUnreal          IntPow   (CUnreal a, uint32_t n);

  // Functions (angles in radians)
  static CUnreal          Sqrt     (CUnreal a);               // 0 for zero and negatives
  static CUnreal          RSqrt    (CUnreal a);
  static CUnreal          Exp      (CUnreal a);
  static CUnreal          Log      (CUnreal a);               // sign of a ignored
  static CUnreal          Pow      (CUnreal a, CUnreal b);
  static CUnreal          Sin      (CUnreal a);
  static CUnreal          Cos      (CUnreal a);
  static CUnreal          Tan      (CUnreal a);
  static void             SinCos   (CUnreal a, CUnreal* s, CUnreal* c);
  static CUnreal          Asin     (CUnreal a);
  static CUnreal          Acos     (CUnreal a);               // magnitudes above 1 taken as 1
  static CUnreal          Atan     (CUnreal a);
  static CUnreal          Atan2    (CUnreal y, CUnreal x);

  // Comparison as single-precision floats
  static bool             Less     (CUnreal a, CUnreal b);
  static bool             Equal    (CUnreal a, CUnreal b);

  // Conversions
  static CUnreal          FromInt  (int32_t n);               // low bits dropped above 2^24
  static int32_t          ToInt    (CUnreal a);               // toward zero, saturating
  static int32_t          IntPowInt(int32_t base, uint32_t n);
  // Sign, integer right-aligned in width - decimals characters, point, decimals digits;
  // decimals < 0 means 6 with trailing zeros trimmed to one. Returns the characters written.
  static size_t           ToString (CUnreal value, char* buffer, size_t size, int width, int decimals);
  // Optional sign, digits and one point, up to the first other character; no exponent form.
  static CUnreal          FromString(const char* text);

  // Byte stream: the 32 bits as one unsigned 32-bit value
  void                    Put(CDataStore& store) const;
  void                    Get(CDataStore& store);
};

static_assert(sizeof(CUnreal) == 4);

// ---- named constants (u_1_01 is 1.01, u_n1_01 is -1.01) -------------------------------------
extern const CUnreal u_n2, u_n1, u_0, u_1, u_2, u_3, u_4, u_5, u_6, u_7, u_8, u_9, u_10, u_11,
                     u_12, u_13, u_14, u_15, u_16, u_18, u_20, u_22, u_24, u_26, u_28, u_30, u_31,
                     u_32, u_50, u_60, u_90, u_100, u_128, u_150, u_180, u_200, u_250, u_256, u_270,
                     u_300, u_400, u_500, u_512, u_600, u_700, u_800, u_900, u_1000, u_1200,
                     u_2000, u_9999, u_12865, u_n12865;
extern const CUnreal u_1_01, u_n1_01;
extern const CUnreal u_0_1, u_0_2, u_0_2b, u_0_3, u_0_4, u_0_4b, u_0_5, u_0_5b, u_0_6, u_0_6b,
                     u_0_7, u_0_8, u_0_9, u_1_02, u_1_2, u_1_5, u_2_5, u_n0_5, u_n1_5, u_n2_5,
                     u_0_75, u_0_625, u_0_25, u_0_1875, u_0_125, u_0_0625, u_0_03125, u_0_05,
                     u_0_04, u_0_49, u_1_3rd, u_1_6th, u_1_12th, u_1_30th;
extern const CUnreal u_0_0000001, u_0_0000002, u_0_0000004, u_0_0000008, u_0_00001, u_0_0001,
                     u_0_001, u_0_01, u_n0_01, u_0_02;
extern const CUnreal u_pi, u_npi, u_2pi, u_pi_2, u_npi_2, u_3pi_2, u_pi_4, u_pi_6, u_1_pi,
                     u_1_2pi, u_180_pi, u_pi_180;
extern const CUnreal u_sqrt2, u_sqrt2b, u_sqrt1_2, u_1_sqrt3, u_n1_sqrt3, u_ln2, u_log2e,
                     u_log10e;
extern const CUnreal u_max, u_nmax;
