/*
 * Computes single-precision arithmetic and elementary functions with integer operations on the
 * 32-bit pattern; floating-point types appear only in constants and tables evaluated at compile
 * time. Public CUnreal methods take the bits out of their arguments, pass them to the helpers of
 * the anonymous namespace and wrap the result again. Those helpers build on Mul, AddBits and
 * RecipBits, and sine, arc cosine and reciprocal interpolate in constant tables through Lerp. The
 * arithmetic treats a zero exponent field as the number zero and mostly cuts surplus bits off
 * instead of rounding. Nothing here keeps mutable state, so calls need no order.
 */
#include "Base/CUnreal.h"

#include "Base/CDataStore.h"
#include "YErr.h"
#include "YStr.h"

#include <array>

namespace {

// ---- layout ----------------------------------------------------------------------------------
constexpr uint32_t kSign     = 0x80000000;
constexpr uint32_t kExpMask  = 0x7F800000;
constexpr uint32_t kFracMask = 0x007FFFFF;
constexpr uint32_t kOne      = 0x3F800000;
constexpr uint32_t kMinusOne = 0xBF800000;
constexpr uint32_t kMax      = 0x7F7FFFFF;
constexpr uint32_t kSqrt2    = 0x3FB504F3;

constexpr uint32_t ExpOf(uint32_t a)         { return (a >> 23) & 0xFF; }
// Index of the highest set bit. v must not be 0: countl_zero would give 32 and the result would
// wrap, so callers test for zero first.
constexpr uint32_t Msb(uint32_t v)           { return 31 - (uint32_t)std::countl_zero(v); }
constexpr uint32_t Bits(float f)             { return std::bit_cast<uint32_t>(f); }
constexpr uint32_t Neg(uint32_t a)           { return a ^ kSign; }
constexpr uint32_t Abs(uint32_t a)           { return a & ~kSign; }
// Minus zero and negative subnormals count as zero, hence not as negative.
constexpr bool     IsNegative(uint32_t a)    { return (a & kSign) && ExpOf(a); }
// Moves the exponent field by d (the value must stay in range; callers check).
constexpr uint32_t Scale(uint32_t a, int32_t d) { return (uint32_t)((int32_t)a + d * (1 << 23)); }

// ---- tables ----------------------------------------------------------------------------------
// Compile-time evaluation in long double; the tables are fixed data of the program.
constexpr long double kPiL = 3.141592653589793238462643383279502884L;

// Taylor series: each term is the one before times -x^2 / (2n (2n + 1)). The table asks for x
// below pi/2, where 39 steps leave nothing a 32-bit entry could show.
constexpr long double SinL(long double x) {
  long double term = x, sum = x;
  for (int n = 1; n < 40; ++n) {
    term *= -x * x / ((2.0L * n) * (2.0L * n + 1));
    sum  += term;
  }
  return sum;
}

// Newton's iteration from a start at or above the root. The early return keeps x / r from becoming
// 0 / 0 as r shrinks, and gives AcosL(1) its exact 0.
constexpr long double SqrtL(long double x) {
  if (x <= 0)
    return 0;
  long double r = x > 1 ? x : 1;
  for (int i = 0; i < 200; ++i)
    r = (r + x / r) / 2;
  return r;
}

// |x| <= sqrt(1/2): the series converges at least as 1/2^n.
constexpr long double AsinL(long double x) {
  // Each coefficient follows from the previous one by (2n + 1)^2 / ((2n + 2)(2n + 3)), so no
  // factorials are needed.
  long double x2 = x * x, term = x, sum = x;
  for (int n = 0; n < 150; ++n) {
    term *= x2 * (2.0L * n + 1) * (2.0L * n + 1) / ((2.0L * n + 2) * (2.0L * n + 3));
    sum  += term;
  }
  return sum;
}

// Half-angle form acos(x) = 2 asin(sqrt((1 - x) / 2)). For x in 0 .. 1 the argument stays at or
// below sqrt(1/2), the range AsinL needs to converge.
constexpr long double AcosL(long double x) { return 2 * AsinL(SqrtL((1 - x) / 2)); }   // 0 <= x <= 1

// 1/(1 + i/1024) scaled into [1, 2), fraction bits; interior entries one unit above the
// rounded value, which keeps quotients of small integers and decimals exact after truncation.
constexpr std::array<uint32_t, 1025> MakeRecipTable() {
  std::array<uint32_t, 1025> t{};
  // The ends are exact: entry 0 is 2^24 - 2^23 = 0x800000, a full step of the exponent field that
  // RecipBits lets carry, and entry 1024 is 0.
  for (uint64_t i = 0; i <= 1024; ++i) {
    uint64_t d = 1024 + i;
    uint64_t v = ((uint64_t)1 << 35) / d;                   // 2^34 / d in 1/2 units
    uint32_t rounded = (uint32_t)((v + 1) / 2) - 0x800000;
    t[i] = (i == 0 || i == 1024) ? rounded : rounded + 1;
  }
  return t;
}

// sin(i pi/2048) * 2^31, rounded down; the last entry 0x7FFFFFFF.
constexpr std::array<uint32_t, 1025> MakeSinTable() {
  std::array<uint32_t, 1025> t{};
  for (int i = 0; i < 1024; ++i)
    t[i] = (uint32_t)(SinL(i * kPiL / 2048) * 2147483648.0L);
  // The true value 2^31 would not fit the signed conversion in FixedToBits. With 0x7FFFFFFF the
  // largest sine comes out as 0x3F7FFFFF, one unit below 1.0.
  t[1024] = 0x7FFFFFFF;
  return t;
}

// acos(i/1024) * 2^29, rounded.
constexpr std::array<uint32_t, 1025> MakeAcosTable() {
  std::array<uint32_t, 1025> t{};
  for (int i = 0; i <= 1024; ++i)
    t[i] = (uint32_t)(AcosL(i / 1024.0L) * 536870912.0L + 0.5L);
  return t;
}

// The cap matters for n = 2^17, the first entry of the edge table: acos(1 - 2^-7) is slightly
// above 1/8, so its scaled value would pass 2^31. Staying below 2^31 is what FixedToBits requires.
constexpr uint32_t AcosEdgeValue(uint32_t n) {    // acos(1 - n 2^-24) * 2^34, rounded
  long double v = AcosL(1 - n / 16777216.0L) * 17179869184.0L + 0.5L;
  return v >= 2147483647.0L ? 0x7FFFFFFF : (uint32_t)v;
}

// Near 1, by n = bits(1.0) - bits(|a|): a group of 8 entries for each leading bit b of n from
// 16 down to 3, entry j at n = (16 - j) 2^(b - 3), and the entry for n = 8 closing the last
// group. Below 8, kAcosNear holds the value for each n.
constexpr std::array<uint32_t, 113> MakeAcosEdgeTable() {
  std::array<uint32_t, 113> t{};
  // n falls as the index rises, and the groups join: entry 8 of a group would be 8 * 2^(b - 3) =
  // 2^b, which is entry 0 of the next. AcosNearOne can therefore read idx + 1 across a group's
  // end.
  for (uint32_t b = 16; b >= 3; --b)
    for (uint32_t j = 0; j < 8; ++j)
      t[(16 - b) * 8 + j] = AcosEdgeValue((16 - j) << (b - 3));
  t[112] = AcosEdgeValue(8);
  return t;
}

constexpr std::array<uint32_t, 8> MakeAcosNearTable() {
  std::array<uint32_t, 8> t{};
  for (uint32_t n = 1; n < 8; ++n)
    t[n] = AcosEdgeValue(n);
  return t;
}

constexpr std::array<uint32_t, 1025> kRecip     = MakeRecipTable();
constexpr std::array<uint32_t, 1025> kSin       = MakeSinTable();
constexpr std::array<uint32_t, 1025> kAcos      = MakeAcosTable();
constexpr std::array<uint32_t, 113>  kAcosEdge  = MakeAcosEdgeTable();
constexpr std::array<uint32_t, 8>    kAcosNear  = MakeAcosNearTable();

// Fraction of 32 bits from a short field repeated to fill the word.
constexpr uint32_t Repeat8 (uint32_t f) { return f * 0x01010101u; }
// Repeating the field maps 0 to 0 and the largest field, 0x1FFF, to 0xFFFFFFFF, so the
// interpolation weight spans the whole interval between two entries.
constexpr uint32_t Repeat13(uint32_t f) { return (f << 19) | (f << 6) | (f >> 7); }
constexpr uint32_t Repeat20(uint32_t f) { return (f << 12) | (f >> 8); }

// Linear step from v0 toward v1 by frac / 2^32, for either direction of the table.
constexpr uint32_t Lerp(uint32_t v0, uint32_t v1, uint32_t frac) {
  // The difference is taken in the direction that keeps it non-negative, as unsigned subtraction
  // would wrap on a falling table. frac stays below 2^32, so v1 itself is not reached unless v0 ==
  // v1.
  if (v1 >= v0)
    return v0 + (uint32_t)(((uint64_t)(v1 - v0) * frac) >> 32);
  return v0 - (uint32_t)(((uint64_t)(v0 - v1) * frac) >> 32);
}

// ---- core operations on bits -----------------------------------------------------------------
constexpr uint32_t Mul(uint32_t a, uint32_t b) {
  // A zero operand gives plus zero whatever the signs.
  uint32_t ea = ExpOf(a), eb = ExpOf(b);
  if (!ea || !eb)
    return 0;
  // Adding two biased exponents counts the bias twice, so one 127 comes off. A sum below 1 is
  // flushed to zero before the mantissa product could still carry into the exponent.
  int32_t esum = (int32_t)ea + (int32_t)eb - 127;
  if (esum < 1)
    return 0;
  uint32_t sign = (a ^ b) & kSign;
  uint32_t fa = a & kFracMask, fb = b & kFracMask;
  uint32_t frac;
  if (!fa || !fb) {
    frac = fa | fb;             // a power of two scales the other value exactly
  } else {
    // With the leading ones at bit 31, the high word of the product lies in 2^30 .. 2^32. Bit 31
    // set means a product of 2 or more. Example 1.5 * 1.5: both are 0xC0000000, hi = 0x90000000,
    // halved to 0x48000000 with the exponent raised to 128, fraction 0x100000, giving 0x40100000 =
    // 2.25. Lower bits are cut off.
    uint32_t ma = (0x800000 | fa) << 8;
    uint32_t mb = (0x800000 | fb) << 8;
    uint32_t hi = (uint32_t)(((uint64_t)ma * mb) >> 32);
    if (hi & 0x80000000) {
      hi >>= 1;
      ++esum;
    }
    frac = (hi >> 7) & kFracMask;
  }
  // Overflow is not detected: the exponent wraps inside its field.
  return sign | (((uint32_t)esum << 23) & kExpMask) | frac;
}

// The operand with the larger exponent becomes a, so only b is shifted. If one operand has a zero
// exponent field, the other comes back bit for bit.
constexpr uint32_t AddBits(uint32_t a, uint32_t b) {
  uint32_t ea = ExpOf(a), eb = ExpOf(b);
  if (!ea)
    return b;
  if (!eb)
    return a;
  if (ea < eb) {
    uint32_t t = a; a = b; b = t;
    t = ea; ea = eb; eb = t;
  }
  uint32_t d = ea - eb;
  // From 23 places on b is dropped whole, which also keeps the shift below well inside 32 bits.
  if (d >= 23)
    return a;
  // Mantissas get one extra low bit and become signed integers, so one addition covers both signs.
  // The right shift of a negative mb rounds toward minus infinity.
  int32_t ma = (int32_t)((0x800000 | (a & kFracMask)) << 1);
  int32_t mb = (int32_t)((0x800000 | (b & kFracMask)) << 1);
  if (a & kSign) ma = -ma;
  if (b & kSign) mb = -mb;
  int32_t sum = ma + (mb >> d);
  if (!sum)
    return 0;
  uint32_t sign = sum < 0 ? kSign : 0;
  uint32_t mag  = sum < 0 ? 0u - (uint32_t)sum : (uint32_t)sum;
  uint32_t p    = Msb(mag);
  // An unchanged leading bit sits at 24, so p - 24 is the exponent correction. Example 1.5 - 1.0:
  // 0x1800000 - 0x1000000 = 0x800000, p = 23, exponent 127 - 1 = 126, result 0.5.
  int32_t  e    = (int32_t)ea + (int32_t)p - 24;
  mag = p > 23 ? mag >> (p - 23) : mag << (23 - p);
  if (e < 1)
    return 0;                   // no subnormals
  return sign | (((uint32_t)e << 23) & kExpMask) | (mag & kFracMask);
}

constexpr uint32_t SubBits(uint32_t a, uint32_t b) { return AddBits(a, Neg(b)); }

// The top 10 fraction bits choose a table interval and the other 13 the place in it. a needs a
// nonzero exponent field; callers check or build it so.
constexpr uint32_t RecipBits(uint32_t a) {     // a != 0
  uint32_t f      = a & kFracMask;
  uint32_t i      = f >> 13;
  uint32_t interp = Lerp(kRecip[i], kRecip[i + 1], Repeat13(f & 0x1FFF));
  // Negates the exponent by subtracting the field. For 2.0 the entry is 0x800000 and r =
  // 0x7F000000 - 0x40000000 = 0x3F000000, which is 0.5. Magnitudes above 2^126 would need a
  // subnormal reciprocal and return 0.
  int64_t  r      = (int64_t)interp + 0x7E800000 - (int64_t)(a & kExpMask);
  if ((r >> 23) < 1)
    return 0;
  return (uint32_t)r | (a & kSign);
}

// Equal bits give exactly 1 without the table's approximation. This form reports no zero divisor;
// CUnreal::Reciprocal does that.
constexpr uint32_t DivBits(uint32_t a, uint32_t b) {   // b != 0 unless a == b
  return a == b ? kOne : Mul(a, RecipBits(b));
}

// Negating as unsigned handles INT32_MIN, whose magnitude 2^31 has no signed form. Integers of
// more than 24 significant bits lose the low ones. Example 5: p = 2, mag = 5 << 21 = 0xA00000,
// exponent 129, result 0x40A00000.
constexpr uint32_t FromIntBits(int32_t n) {
  if (!n)
    return 0;
  uint32_t sign = n < 0 ? kSign : 0;
  uint32_t mag  = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;
  uint32_t p    = Msb(mag);
  mag = p > 23 ? mag >> (p - 23) : mag << (23 - p);
  return sign | ((127 + p) << 23) | (mag & kFracMask);
}

// Truncates toward zero and saturates from 2^31 on, infinities and NaNs included, going by the
// sign bit alone. Below that limit the largest shift is 7, so mag fits a signed integer.
constexpr int32_t ToIntBits(uint32_t a) {
  uint32_t ea = ExpOf(a);
  if (ea < 127)
    return 0;
  bool neg = (a & kSign) != 0;
  if (ea >= 158)
    return neg ? INT32_MIN : INT32_MAX;
  uint32_t sig = 0x800000 | (a & kFracMask);
  uint32_t mag = ea <= 150 ? sig >> (150 - ea) : sig << (ea - 150);
  return neg ? -(int32_t)mag : (int32_t)mag;
}

// Square and multiply over the bits of n: for n = 5 (binary 101) r takes in a and then a^4. n = 0
// gives 1 for any a, zero too.
constexpr uint32_t IntPowBits(uint32_t a, uint32_t n) {
  uint32_t r = kOne;
  while (n) {
    if (n & 1)
      r = Mul(r, a);
    a = Mul(a, a);
    n >>= 1;
  }
  return r;
}

// Bits of the fraction below the integral part for 0 <= e < 23.
constexpr uint32_t LowMask(int32_t e) { return (1u << (23 - e)) - 1; }

// Clears the bits that weigh less than 1; from e = 23 on there are none. Magnitudes below 1 give
// plus zero, so the sign is lost there.
constexpr uint32_t TruncBits(uint32_t a) {
  int32_t e = (int32_t)ExpOf(a) - 127;
  if (e < 0)
    return 0;
  if (e >= 23)
    return a;
  return a & ~LowMask(e);
}

constexpr uint32_t FloorBits(uint32_t a) {
  int32_t e = (int32_t)ExpOf(a) - 127;
  if (e < 0)
    return IsNegative(a) ? kMinusOne : 0;
  if (e >= 23)
    return a;
  uint32_t low = LowMask(e);
  // Adding the mask to a negative magnitude moves it up to the next integer, with the carry
  // running into the exponent if needed. Example -1.5: 0xBFC00000 + 0x7FFFFF = 0xC03FFFFF, masked
  // to 0xC0000000 = -2.
  return (a & kSign) ? (a + low) & ~low : a & ~low;
}

// Mirror of FloorBits: positive magnitudes step up and negative ones are cut. Values between -1
// and 0 give plus zero.
constexpr uint32_t CeilBits(uint32_t a) {
  int32_t e = (int32_t)ExpOf(a) - 127;
  if (e < 0)
    return (ExpOf(a) && !(a & kSign)) ? kOne : 0;
  if (e >= 23)
    return a;
  uint32_t low = LowMask(e);
  return (a & kSign) ? a & ~low : (a + low) & ~low;
}

// The sign stays with the fraction: -1.25 gives -0.25. CUnreal::Fmod relies on this, and ToString
// takes the magnitude first.
constexpr uint32_t FracBits(uint32_t a) {
  int32_t e = (int32_t)ExpOf(a) - 127;
  if (e < 0)
    return a;
  if (e >= 23)
    return 0;
  return SubBits(a, TruncBits(a));
}

constexpr bool IsNaNBits(uint32_t a) { return (a & kExpMask) == kExpMask && (a & kFracMask); }
// Turns sign and magnitude into an ordinary signed integer, so that integer order is numeric
// order. Both zeros map to 0, while subnormals keep keys of their own although the arithmetic
// treats them as zero.
constexpr int32_t OrderKey(uint32_t a) {
  return (a & kSign) ? -(int32_t)(a & ~kSign) : (int32_t)a;
}
// A NaN on either side gives false, so a negated LessBits does not mean greater or equal; ToString
// depends on that for NaN.
constexpr bool LessBits(uint32_t a, uint32_t b) {
  return !IsNaNBits(a) && !IsNaNBits(b) && OrderKey(a) < OrderKey(b);
}

// Interpolated table value as a number: v / 2^shift.
constexpr uint32_t FixedToBits(uint32_t v, int32_t shift, bool negative) {
  if (!v)
    return 0;
  // v must be below 2^31, or the signed conversion would read it as negative. A zero v has
  // returned already, because moving its exponent would corrupt the pattern.
  uint32_t r = Scale(FromIntBits((int32_t)v), -shift);
  return negative ? r | kSign : r;
}

// ---- coefficients ----------------------------------------------------------------------------
constexpr uint32_t kHalf       = 0x3F000000;
constexpr uint32_t kTwo        = 0x40000000;
constexpr uint32_t kTen        = 0x41200000;
constexpr uint32_t kLn2        = Bits(0.693147180559945f);
constexpr uint32_t kLog2e      = Bits(1.442695040888963f);
constexpr uint32_t kLnSplit1   = Bits(0.8795596f);
constexpr uint32_t kLnSplit2   = Bits(0.6597540f);
constexpr uint32_t kLnScale1   = Bits(1.3195080f);
constexpr uint32_t kLnScale2   = Bits(1.7411011f);
constexpr uint32_t kLnShift1   = Bits(0.2772589f);
constexpr uint32_t kLnShift2   = Bits(0.5545177f);
constexpr uint32_t kLnNum      = Bits(0.2672435f);
constexpr uint32_t kLnDen      = Bits(0.6005760f);
constexpr uint32_t kExpC2      = Bits(0.4999980f);
constexpr uint32_t kExpC3      = Bits(0.1667041f);
constexpr uint32_t kExpC4      = Bits(0.04136542f);
constexpr uint32_t kExpC5      = Bits(0.009419274f);
constexpr uint32_t kExpQuarter = Bits(1.2840254f);          // e^(1/4)
constexpr uint32_t kSinScale   = Bits(166886.05f);          // 2^19 / pi
constexpr uint32_t kPi         = Bits(3.14159265358979f);
constexpr uint32_t kPi2        = Bits(1.57079632679490f);
constexpr uint32_t kPi6        = Bits(0.52359877559830f);
constexpr uint32_t kPiFixed29  = 1686629713;                // pi * 2^29
constexpr uint32_t kTan15      = Bits(0.2679492f);
constexpr uint32_t kInvSqrt3   = Bits(0.57735026918963f);
constexpr uint32_t kAtanC1     = Bits(0.9999990f);
constexpr uint32_t kAtanC2     = Bits(0.2579777f);
constexpr uint32_t kAtanC3     = Bits(0.5912045f);
constexpr uint32_t kTenPow38   = Bits(1e38f);

// ---- functions -------------------------------------------------------------------------------
constexpr uint32_t LnCore(uint32_t m) {
  // Uses ln(m) = 2 atanh(r) with r = (m - 1) / (m + 1), and a quotient of two polynomials in r^2
  // for atanh. For m = 1, r is 0 and so is the result.
  uint32_t r = DivBits(SubBits(m, kOne), AddBits(m, kOne));
  uint32_t s = Mul(r, r);
  return DivBits(Mul(Mul(kTwo, r), SubBits(kOne, Mul(kLnNum, s))), SubBits(kOne, Mul(kLnDen, s)));
}

constexpr uint32_t LnMantissa(uint32_t m) {
  if (!LessBits(m, kLnSplit1))
    return LnCore(m);
  if (!LessBits(m, kLnSplit2))
    return SubBits(LnCore(Mul(m, kLnScale1)), kLnShift1);
  return SubBits(LnCore(Mul(m, kLnScale2)), kLnShift2);
}

// Splits a into 2^e * m with m in [1, 2) and returns ln2 * (e + log2(m)); for 8 that is e = 3, m =
// 1, hence 3 ln2. The sign bit is ignored, and a zero argument reads as e = -127, about -88.
constexpr uint32_t LogBits(uint32_t a) {
  int32_t  e = (int32_t)ExpOf(a) - 127;
  uint32_t m = kOne | (a & kFracMask);
  return Mul(kLn2, AddBits(FromIntBits(e), Mul(kLog2e, LnMantissa(m))));
}

// Writes e^a as (e^(1/4))^n * e^t with n = trunc(4a) and t in [0, 1/4), so the polynomial only
// covers a short range. Example 1.1: 4a = 4.4, n = 4, t = 0.1. A negative argument recurses once
// with the sign removed and takes the reciprocal.
uint32_t ExpBits(uint32_t a) {
  if (IsNegative(a)) {
    uint32_t r = ExpBits(Neg(a));
    return ExpOf(r) ? RecipBits(r) : 0;
  }
  uint32_t x = ExpOf(a) ? a + (2u << 23) : 0;              // 4a
  uint32_t n = TruncBits(x);
  uint32_t d = SubBits(x, n);
  // Dividing by 4 lowers the exponent field by 2; a field of 2 or less has no room for that, so t
  // becomes 0.
  uint32_t t = ExpOf(d) > 2 ? d - (2u << 23) : 0;          // (x - n) / 4
  uint32_t p = AddBits(kExpC4, Mul(t, kExpC5));
  p = AddBits(kExpC3, Mul(t, p));
  p = AddBits(kExpC2, Mul(t, p));
  p = AddBits(kOne, Mul(t, p));
  p = AddBits(kOne, Mul(t, p));
  return Mul(p, IntPowBits(kExpQuarter, (uint32_t)ToIntBits(n)));
}

// Zero and anything with the sign bit set return 0 without a report. The root of the mantissa is
// found digit by digit, and the exponent is halved separately.
uint32_t SqrtBits(uint32_t a) {
  uint32_t ea = ExpOf(a);
  if (!ea || (a & kSign))
    return 0;
  uint32_t f = a & kFracMask;
  uint32_t x = ((0x800000 | f) << 8) | (f >> 15);          // top 8 fraction bits in the low byte
  uint32_t q = 0, rem = 0;
  for (int i = 0; i < 16; ++i) {                           // restoring root, two bits per step
    rem = (rem << 2) | (x >> 30);
    x <<= 2;
    uint32_t trial = (q << 2) | 1;
    q <<= 1;
    if (rem >= trial) {
      rem -= trial;
      q |= 1;
    }
  }
  // q is about sqrt(m) * 2^15.5 and 46341 is about 2^15.5, so the product is sqrt(m) * 2^31 before
  // the shift. The added 41708 makes 1.0 exact: q = 46340, 46340 * 46341 + 41708 = 2^31.
  uint32_t m    = (uint32_t)(((uint64_t)q * 46341 + 41708) >> 8);   // sqrt of [1, 2) in 2^23 units
  int32_t  e    = (int32_t)ea - 127;
  // The shift rounds down for negative exponents as well: 0.5 has e = -1, half = -1, and the
  // factor sqrt(2) restores the rest, 0.5 * 1.41421 = 0.70711.
  int32_t  half = e >> 1;                                  // an odd exponent loses its 1 first
  uint32_t r    = ((uint32_t)(127 + half) << 23) | (m & kFracMask);
  return (e & 1) ? Mul(r, kSqrt2) : r;
}

// Sine over a quarter turn: pos in [0, 2^18] steps of pi / 2^19.
uint32_t SinQuarter(uint32_t pos) {
  // Position 2^18 gives index 1024, which returns at once because entry 1025 does not exist.
  uint32_t i = pos >> 8;
  if (i >= 1024)
    return kSin[1024];
  return Lerp(kSin[i], kSin[i + 1], Repeat8(pos & 0xFF));
}

// One turn is 2^20 steps: bits 18 and 19 of k name the quarter and the low 18 bits the place in
// it. Odd quarters swap the rising and falling reads. Example k = 0x60000, 135 degrees: quarter 1,
// pos 0x20000, sine 0.7071, cosine -0.7071. Either output may be null.
void SinCosBits(uint32_t a, uint32_t* s, uint32_t* c) {
  // Negative angles need no extra case: in two's complement the masks fold them into the turn, so
  // k = -1 is quarter 3, pos 0x3FFFF. k follows the angle only below 4096 pi (about 12868) in
  // magnitude, where ToIntBits starts to saturate.
  uint32_t k       = (uint32_t)ToIntBits(Mul(a, kSinScale));
  uint32_t quarter = (k >> 18) & 3;
  uint32_t pos     = k & 0x3FFFF;
  uint32_t fwd     = SinQuarter(pos);
  uint32_t bwd     = SinQuarter(0x40000 - pos);
  bool     odd     = quarter & 1;
  if (s)
    *s = FixedToBits(odd ? bwd : fwd, 31, quarter >= 2);
  if (c)
    *c = FixedToBits(odd ? fwd : bwd, 31, quarter == 1 || quarter == 2);
}

// Finds the group by the leading bit of n and the entry by the next three bits. Example n = 100: b
// = 6, s = 3, n >> 3 = 12, j = 3, rem = 4, idx = 83. Entries 83 and 84 stand for n = 104 and 96,
// and frac is one half.
uint32_t AcosNearOne(uint32_t n) {     // n = bits(1.0) - bits(|a|), below 2^17
  if (n < 8)
    return kAcosNear[n];
  uint32_t b    = Msb(n);
  uint32_t s    = b - 3;
  uint32_t j    = 15 - (n >> s);
  uint32_t rem  = n & ((1u << s) - 1);
  uint32_t idx  = (16 - b) * 8 + j;
  // With s = 0 the remainder is 0 too, and the test avoids an undefined shift by 32.
  uint32_t frac = s ? rem << (32 - s) : 0;
  // Entry idx + 1 sits at n - rem; step toward entry idx by rem / 2^s.
  return Lerp(kAcosEdge[idx + 1], kAcosEdge[idx], frac);
}

// Acos is steep near 1, where evenly spaced entries would interpolate badly, so arguments up to
// 0.994140625 use kAcos and the rest go to AcosNearOne. Negative arguments use acos(-x) = pi -
// acos(x).
uint32_t AcosBits(uint32_t a) {
  uint32_t mag = Abs(a);
  bool     neg = IsNegative(a);
  if (mag <= 0x3F7E8000) {                                 // |a| <= 0.994140625
    // |a| as a fraction of 2^30: the top 10 bits are the table index and the low 20 the weight.
    // For 0.5, k = 2^29 and i = 512, the entry for pi / 3.
    uint32_t k = ExpOf(mag) ? (uint32_t)ToIntBits(Scale(mag, 30)) : 0;
    if (k > 0x3FFFFFFF)
      k = 0x3FFFFFFF;
    uint32_t i = k >> 20;
    uint32_t v = Lerp(kAcos[i], kAcos[i + 1], Repeat20(k & 0xFFFFF));
    return FixedToBits(neg ? kPiFixed29 - v : v, 29, false);
  }
  // Magnitudes beyond 1 are treated as 1, giving 0 or pi. This also keeps kOne - mag from
  // wrapping.
  if (mag > kOne)
    mag = kOne;
  uint32_t r = FixedToBits(AcosNearOne(kOne - mag), 34, false);
  return neg ? SubBits(kPi, r) : r;
}

// Reduces the argument to at most tan(15 degrees) and undoes the steps in reverse order: first the
// 30-degree shift, then the inversion. Example 2: r = 0.5 after inversion, (0.5 - 0.57735) /
// 1.28868 = -0.06002 after the shift, its arc tangent -0.05995 plus pi/6 is 0.46365, and pi/2
// minus that is 1.10715.
uint32_t AtanBits(uint32_t a) {
  uint32_t r = Abs(a);
  if (!ExpOf(r))
    return 0;
  bool inverted = LessBits(kOne, r);
  if (inverted)
    r = RecipBits(r);
  bool shifted = LessBits(kTan15, r);
  if (shifted)
    r = DivBits(SubBits(r, kInvSqrt3), AddBits(kOne, Mul(r, kInvSqrt3)));
  uint32_t r2  = Mul(r, r);
  uint32_t res = DivBits(Mul(r, AddBits(kAtanC1, Mul(kAtanC2, r2))), AddBits(kOne, Mul(kAtanC3, r2)));
  if (shifted)
    res = AddBits(res, kPi6);
  if (inverted)
    res = SubBits(kPi2, res);
  return (IsNegative(a) && ExpOf(res)) ? res | kSign : res;
}

void ReportZeroDivisor() {
  YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "(a.bits & (0xff << 23)) != 0", 0, 1);
}

constexpr CUnreal U(uint32_t b)          { return CUnreal{b}; }
constexpr CUnreal I(int32_t n)           { return CUnreal{FromIntBits(n)}; }
// Takes the quotient from DivBits, so such a constant matches this code's own division and not the
// compiler's rounding.
constexpr CUnreal Q(int32_t n, int32_t d) { return CUnreal{DivBits(FromIntBits(n), FromIntBits(d))}; }
constexpr CUnreal F(float f)             { return CUnreal{Bits(f)}; }

}  // namespace

// ---- arithmetic ------------------------------------------------------------------------------

CUnreal CUnreal::Multiply(CUnreal a, CUnreal b) { return U(Mul(a.bits, b.bits)); }
CUnreal CUnreal::Add(CUnreal a, CUnreal b)      { return U(AddBits(a.bits, b.bits)); }
CUnreal CUnreal::Subtract(CUnreal a, CUnreal b) { return U(SubBits(a.bits, b.bits)); }
CUnreal CUnreal::Floor(CUnreal a)               { return U(FloorBits(a.bits)); }
CUnreal CUnreal::Ceil(CUnreal a)                { return U(CeilBits(a.bits)); }
CUnreal CUnreal::Trunc(CUnreal a)               { return U(TruncBits(a.bits)); }
// Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
CUnreal CUnreal::Round(CUnreal a)               { return U(FloorBits(AddBits(a.bits, kHalf))); }
CUnreal CUnreal::Frac(CUnreal a)                { return U(FracBits(a.bits)); }
CUnreal CUnreal::IntPow(CUnreal a, uint32_t n)  { return U(IntPowBits(a.bits, n)); }
CUnreal CUnreal::FromInt(int32_t n)             { return U(FromIntBits(n)); }
int32_t CUnreal::ToInt(CUnreal a)               { return ToIntBits(a.bits); }
bool    CUnreal::Less(CUnreal a, CUnreal b)     { return LessBits(a.bits, b.bits); }
bool    CUnreal::Equal(CUnreal a, CUnreal b) {
  return !IsNaNBits(a.bits) && !IsNaNBits(b.bits) && OrderKey(a.bits) == OrderKey(b.bits);
}

// Tests the exponent field, so a subnormal divisor is reported like zero, and the result is 0.
CUnreal CUnreal::Reciprocal(CUnreal a) {
  if (!ExpOf(a.bits)) {
    ReportZeroDivisor();
    return U(0);
  }
  return U(RecipBits(a.bits));
}

// The comparison comes first, so equal operands give 1 without reaching Reciprocal; zero divided
// by the same zero gives 1 with no report.
CUnreal CUnreal::Divide(CUnreal a, CUnreal b) {
  if (a.bits == b.bits)
    return U(kOne);
  return Multiply(a, Reciprocal(b));
}

// Scales the fraction of a / |b| back by |b|, so the result takes the sign of a and the sign of b
// does not matter: 7 and 3 give about 1, -7 and 3 about -1. The two tests pull a result that
// rounding left at or beyond |b| back by one period.
CUnreal CUnreal::Fmod(CUnreal a, CUnreal b) {
  CUnreal m = U(Abs(b.bits));
  CUnreal r = Multiply(Frac(Multiply(a, Reciprocal(m))), m);
  if (Less(U(0), r) && !Less(r, m))
    return Subtract(r, m);
  if (!Less(U(0), r) && !Less(U(Neg(m.bits)), r))
    return Add(r, m);
  return r;
}

int32_t CUnreal::IntPowInt(int32_t base, uint32_t n) {
  uint32_t r = 1, b = (uint32_t)base;    // wraps like the 32-bit product it stands for
  while (n) {
    if (n & 1)
      r *= b;
    b *= b;
    n >>= 1;
  }
  return (int32_t)r;
}

// ---- functions -------------------------------------------------------------------------------

CUnreal CUnreal::Sqrt(CUnreal a)  { return U(SqrtBits(a.bits)); }
// For zero or negative a the root is 0, so Reciprocal reports it and the result is 0.
CUnreal CUnreal::RSqrt(CUnreal a) { return Reciprocal(Sqrt(a)); }
CUnreal CUnreal::Exp(CUnreal a)   { return U(ExpBits(a.bits)); }
CUnreal CUnreal::Log(CUnreal a)   { return U(LogBits(a.bits)); }

// Whole, non-negative exponents multiply directly, which keeps the sign of a and gives 1 for b = 0
// even when a is zero. Other exponents, negative whole ones included, go through e^(b ln a); Log
// ignores the sign of a, so that result is not negative.
CUnreal CUnreal::Pow(CUnreal a, CUnreal b) {
  bool nonNegative = !IsNegative(b.bits);
  if (nonNegative && TruncBits(b.bits) == (ExpOf(b.bits) ? b.bits : 0u))
    return IntPow(a, (uint32_t)ToInt(b));
  if (ExpOf(a.bits))
    return Exp(Multiply(b, Log(a)));
  return U(0);
}

CUnreal CUnreal::Sin(CUnreal a) {
  uint32_t s;
  SinCosBits(a.bits, &s, nullptr);
  return U(s);
}

CUnreal CUnreal::Cos(CUnreal a) {
  uint32_t c;
  SinCosBits(a.bits, nullptr, &c);
  return U(c);
}

void CUnreal::SinCos(CUnreal a, CUnreal* s, CUnreal* c) {
  uint32_t sb, cb;
  SinCosBits(a.bits, &sb, &cb);
  if (s) s->bits = sb;
  if (c) c->bits = cb;
}

CUnreal CUnreal::Tan(CUnreal a) {
  uint32_t s, c;
  SinCosBits(a.bits, &s, &c);
  // At a quarter turn the table's cosine is exactly 0: the largest value stands for infinity.
  if (!ExpOf(c))
    return U(kMax | (s & kSign));
  return U(DivBits(s, c));
}

CUnreal CUnreal::Acos(CUnreal a) { return U(AcosBits(a.bits)); }
// From acos(-a) = pi - acos(a), subtracting pi/2 leaves pi/2 - acos(a), the arc sine.
CUnreal CUnreal::Asin(CUnreal a) { return U(SubBits(AcosBits(Neg(a.bits)), kPi2)); }
CUnreal CUnreal::Atan(CUnreal a) { return U(AtanBits(a.bits)); }

// Finds the angle of |y / x|, reflects it to pi - r for negative x, and applies the sign of y
// last. Example y = x = -1: pi/4, then 3pi/4, then -3pi/4. A zero x gives pi/2 with the sign bit
// of y, even for y = 0.
CUnreal CUnreal::Atan2(CUnreal y, CUnreal x) {
  uint32_t r;
  if (!ExpOf(x.bits)) {
    r = kPi2;
  } else {
    r = AtanBits(Abs(DivBits(y.bits, x.bits)));
    if (IsNegative(x.bits))
      r = SubBits(kPi, r);
  }
  return U((y.bits & kSign) && ExpOf(r) ? r | kSign : r);
}

// ---- text ------------------------------------------------------------------------------------

size_t CUnreal::ToString(CUnreal value, char* buffer, size_t size, int width, int decimals) {
  YPARAMCHECK(buffer || !size, "buffer || !size");
  if (!size)
    return 0;
  // The largest finite value prints as infinity because Tan uses it as one. A NaN also ends here,
  // since LessBits is false for it.
  if (!LessBits(value.bits, kMax))
    return YStrPrintf(buffer, size, "inf");
  if (!LessBits(Neg(kMax), value.bits))
    return YStrPrintf(buffer, size, "-inf");
  bool trim = decimals < 0;
  if (trim)
    decimals = 6;
  // 10^9 is the largest power of ten that fits the 32-bit scale and digits.
  if (decimals > 9)
    decimals = 9;
  uint32_t mag     = Abs(value.bits);
  int64_t  integer = ToIntBits(mag);
  int32_t  scale   = IntPowInt(10, (uint32_t)decimals);
  int32_t  digits  = ToIntBits(FloorBits(AddBits(Mul(Abs(FracBits(mag)), FromIntBits(scale)), kHalf)));
  // Rounding can fill the fraction up: 1.999 with two decimals gives 99.9 + 0.5, so digits = 100,
  // which becomes integer 2 and digits 0.
  if (digits >= scale) {
    integer += 1;
    digits  -= scale;
  }
  if (trim) {
    // At least one decimal stays: 2.5 goes from 500000 to 5, and 3 keeps a single 0.
    while (decimals > 1 && digits % 10 == 0) {
      digits /= 10;
      --decimals;
    }
  }
  // The width covers the digits only; the point and a minus sign come on top.
  int field = width - decimals;
  if (field < 1)
    field = 1;
  // The sign is printed apart from the integer part, which is 0 for a value such as -0.5 and could
  // not carry it.
  return YStrPrintf(buffer, size, "%s%*lld.%0*d", IsNegative(value.bits) ? "-" : "", field,
                    (long long)integer, decimals, digits);
}

// Reads an optional sign, digits and one point, and stops at the first other character; leading
// blanks and exponents are not understood. Text without digits gives 0.
CUnreal CUnreal::FromString(const char* text) {
  YPARAMCHECK(text, "text");
  const char* p    = text;
  int32_t     sign = 1;
  if (*p == '-') {
    sign = -1;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  int32_t mantissa    = 0;
  int32_t significant = 0;
  int32_t places      = 0;    // digits taken after the point
  int32_t dropped     = 0;    // significant digits past the ninth, before the point
  bool    point       = false;
  for (;; ++p) {
    char c = *p;
    if (c == '.') {
      if (point)
        break;
      point = true;
      continue;
    }
    if (c < '0' || c > '9')
      break;
    // Leading zeros use up none of the nine digits, but after the point they still count as
    // places: 0.00125 gives mantissa 125 and places 5.
    if (!significant && c == '0') {
      if (point)
        ++places;
      continue;
    }
    // Nine digits keep the mantissa below 10^9 and so inside int32_t. Later digits before the
    // point only raise the scale: 12345678901 becomes 123456789 with dropped = 2. Those after the
    // point are ignored.
    if (significant < 9) {
      mantissa = mantissa * 10 + (c - '0');
      ++significant;
      if (point)
        ++places;
    } else if (!point) {
      ++dropped;
    }
  }
  uint32_t r   = FromIntBits(sign * mantissa);
  int32_t  net = places - dropped;
  // Powers of ten beyond 10^38 do not exist in this layout: divide in steps (r underflows to 0).
  for (; net > 38 && ExpOf(r); net -= 38)
    r = Mul(r, RecipBits(kTenPow38));
  if (net > 0 && ExpOf(r))
    r = DivBits(r, IntPowBits(kTen, (uint32_t)net));
  else if (net < 0)
    r = Mul(r, IntPowBits(kTen, (uint32_t)-net));
  return U(r);
}

// ---- byte stream -----------------------------------------------------------------------------

void CUnreal::Put(CDataStore& store) const { store.Put(bits); }
// A failed read leaves bits as they were, so the old value stays and the caller learns of the
// failure from the store's IsValid.
void CUnreal::Get(CDataStore& store)       { store.Get(bits); }

// ---- named constants (constant-initialised: usable from any static constructor) -------------

constinit const CUnreal u_n2 = I(-2), u_n1 = I(-1), u_0 = I(0), u_1 = I(1), u_2 = I(2),
    u_3 = I(3), u_4 = I(4), u_5 = I(5), u_6 = I(6), u_7 = I(7), u_8 = I(8), u_9 = I(9),
    u_10 = I(10), u_11 = I(11), u_12 = I(12), u_13 = I(13), u_14 = I(14), u_15 = I(15),
    u_16 = I(16), u_18 = I(18), u_20 = I(20), u_22 = I(22), u_24 = I(24), u_26 = I(26),
    u_28 = I(28), u_30 = I(30), u_31 = I(31), u_32 = I(32), u_50 = I(50), u_60 = I(60),
    u_90 = I(90), u_100 = I(100), u_128 = I(128), u_150 = I(150), u_180 = I(180),
    u_200 = I(200), u_250 = I(250), u_256 = I(256), u_270 = I(270), u_300 = I(300),
    u_400 = I(400), u_500 = I(500), u_512 = I(512), u_600 = I(600), u_700 = I(700),
    u_800 = I(800), u_900 = I(900), u_1000 = I(1000), u_1200 = I(1200), u_2000 = I(2000),
    u_9999 = I(9999), u_12865 = I(12865), u_n12865 = I(-12865);

constinit const CUnreal u_1_01 = Q(101, 100), u_n1_01 = Q(-101, 100);

constinit const CUnreal u_0_1 = F(0.1f), u_0_2 = F(0.2f), u_0_2b = F(0.2f), u_0_3 = F(0.3f),
    u_0_4 = F(0.4f), u_0_4b = F(0.4f), u_0_5 = F(0.5f), u_0_5b = F(0.5f), u_0_6 = F(0.6f),
    u_0_6b = F(0.6f), u_0_7 = F(0.7f), u_0_8 = F(0.8f), u_0_9 = F(0.9f), u_1_02 = F(1.02f),
    u_1_2 = F(1.2f), u_1_5 = F(1.5f), u_2_5 = F(2.5f), u_n0_5 = F(-0.5f), u_n1_5 = F(-1.5f),
    u_n2_5 = F(-2.5f), u_0_75 = F(0.75f), u_0_625 = F(0.625f), u_0_25 = F(0.25f),
    u_0_1875 = F(0.1875f), u_0_125 = F(0.125f), u_0_0625 = F(0.0625f), u_0_03125 = F(0.03125f),
    u_0_05 = F(0.05f), u_0_04 = F(0.04f), u_0_49 = F(0.49f), u_1_3rd = F(1.0f / 3),
    u_1_6th = F(1.0f / 6), u_1_12th = F(1.0f / 12), u_1_30th = F(1.0f / 30);

constinit const CUnreal u_0_0000001 = F(0.0000001f), u_0_0000002 = F(0.0000002f),
    u_0_0000004 = F(0.0000004f), u_0_0000008 = F(0.0000008f), u_0_00001 = F(0.00001f),
    u_0_0001 = F(0.0001f), u_0_001 = F(0.001f), u_0_01 = F(0.01f), u_n0_01 = F(-0.01f),
    u_0_02 = F(0.02f);

constinit const CUnreal u_pi = U(kPi), u_npi = U(Neg(kPi)), u_2pi = F(6.28318530717959f),
    u_pi_2 = U(kPi2), u_npi_2 = U(Neg(kPi2)), u_3pi_2 = F(4.71238898038469f),
    u_pi_4 = F(0.78539816339745f), u_pi_6 = U(kPi6), u_1_pi = F(0.31830988618379f),
    u_1_2pi = F(0.15915494309190f), u_180_pi = F(57.2957795130823f),
    u_pi_180 = F(0.01745329251994f);

constinit const CUnreal u_sqrt2 = U(kSqrt2), u_sqrt2b = U(kSqrt2),
    u_sqrt1_2 = F(0.70710678118655f), u_1_sqrt3 = U(kInvSqrt3), u_n1_sqrt3 = U(Neg(kInvSqrt3)),
    u_ln2 = U(kLn2), u_log2e = U(kLog2e), u_log10e = F(0.43429448190325f);

constinit const CUnreal u_max = U(kMax), u_nmax = U(Neg(kMax));
