// CMath: the math library's scalar routines: tolerant float comparison, asserting square root
// and float-to-integer conversions, high products for random ranges, exact small divisions and
// integer filters, fast approximations, interpolation shapes, a quadratic solver, a scalar
// Catmull-Rom curve and batch reciprocal / square-root routines over doubles.
#pragma once

#include "YErr.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// ---- assertions of the math library ------------------------------------------------------------
// Fatal assertion report naming the failed expression and one variable with its value.
#define QASSERT_VALUE(expr, var)                                                                  \
  ((expr) ? (void)0                                                                               \
          : (void)YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 0, 1, "\"%s\", %s = %f", \
                                     #expr, #var, (double)(var)))

namespace NQuillan {

class CMath {
public:
  // ---- constants -------------------------------------------------------------------------------
  static constexpr float  s_twoPi     = 6.2831855f;           // bits 0x40C90FDB
  static constexpr float  s_ooTwoPi   = 1.0f / s_twoPi;
  static constexpr float  s_halfPi    = 1.5707964f;
  static constexpr float  s_pi        = 3.1415927f;
  static constexpr float  s_infinity  = std::numeric_limits<float>::infinity();
  static constexpr float  s_epsilon   = 1.0f / 4194304.0f;    // 2^-22, the comparison tolerance

  // ---- comparison and asserting conversions ----------------------------------------------------
  static bool     fequal_      (float a, float b)            { return std::fabs(a - b) < s_epsilon; }
  static bool     fnotequal_   (float a, float b)            { return !fequal_(a, b); }
  static bool     fequalz_     (float a, float b, float tol) { return std::fabs(a - b) < tol; }
  static float    sqrt         (float x);
  static double   sqrt         (double x);
  static uint32_t FloatToByte  (float x);
  static uint32_t FloatToUInt  (float r);
  static uint32_t RoundToUInt  (float r);
  static uint32_t MulHigh      (uint32_t range, uint32_t random);
  static int32_t  MulHighSigned(int32_t a, int32_t b);

  // ---- exact small divisions: unsigned floor, signed floor (toward minus infinity) -------------
  static uint32_t DivBy3U(uint32_t x) { return x / 3u; }
  static uint32_t DivBy5U(uint32_t x) { return x / 5u; }
  static uint32_t DivBy9U(uint32_t x) { return x / 9u; }
  static int32_t  DivBy3 (int32_t x)  { return static_cast<int32_t>(FloorDiv(x, 3)); }
  static int32_t  DivBy5 (int32_t x)  { return static_cast<int32_t>(FloorDiv(x, 5)); }
  static int32_t  DivBy9 (int32_t x)  { return static_cast<int32_t>(FloorDiv(x, 9)); }

  // ---- integer filters: a cross of five with the centre third, a 3x3 block with it fifth -------
  static int32_t Min3    (int32_t a, int32_t b, int32_t c);
  static int32_t Max3    (int32_t a, int32_t b, int32_t c);
  static int32_t Median3 (int32_t a, int32_t b, int32_t c);
  static int32_t Range3  (int32_t a, int32_t b, int32_t c);
  static int32_t Average3(int32_t a, int32_t b, int32_t c);
  static int32_t Min5    (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
  static int32_t Max5    (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
  static int32_t Median5 (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
  static int32_t Range5  (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
  static int32_t Average5(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
  static int32_t Min9    (const int32_t v[9]);
  static int32_t Max9    (const int32_t v[9]);
  static int32_t Median9 (const int32_t v[9]);
  static int32_t Range9  (const int32_t v[9]);
  static int32_t Average9(const int32_t v[9]);

  // ---- normalisation of loose components -------------------------------------------------------
  static void NormalizeXY (float& x, float& y);
  static void NormalizeXY (double& x, double& y);
  static void NormalizeXYZ(float& x, float& y, float& z);
  static void NormalizeXYZ(double& x, double& y, double& z);

  // ---- approximations --------------------------------------------------------------------------
  static double  Log2        (double x);
  static double  Exp2        (double x);
  static double  LogPoly     (double x, double b, double c, double d, double e, double f);
  static double  LogPoly     (double x, double b, double c, double d, double e);
  static float   ArcTan      (float x, float halfPi);
  static float   Wave        (float x, float k);
  static float   WaveShifted (float x, float k);
  static int32_t SplitFloor  (float x, float& fraction);
  static int32_t SplitFloor  (double x, double& fraction);
  static uint32_t ISqrt      (uint32_t a);
  static float   RecipSeed   (float x, uint32_t magic);
  static float   RSqrtSeed   (float x, uint32_t magic);
  static double  RecipSeed   (double x, uint32_t magicHigh);
  static double  RSqrtSeed   (double x, uint32_t magicHigh);
  static void    RecipSeedIn (float& x, uint32_t magic)      { x = RecipSeed(x, magic); }
  static void    RSqrtSeedIn (float& x, uint32_t magic)      { x = RSqrtSeed(x, magic); }
  static void    RecipSeedIn (double& x, uint32_t magicHigh) { x = RecipSeed(x, magicHigh); }
  static void    RSqrtSeedIn (double& x, uint32_t magicHigh) { x = RSqrtSeed(x, magicHigh); }

  // ---- interpolation shapes --------------------------------------------------------------------
  static float  Step      (float x, float edge)       { return x < edge ? 0.0f : 1.0f; }
  static float  Pulse     (float x, float a, float b) { return Step(x, a) - Step(x, b); }
  static float  LinearStep(float x, float a, float b);
  static float  SmoothStep(float x, float a, float b);
  static float  Power     (float x, float p)          { return std::pow(x, p); }
  static float  Root      (float x, float p)          { return std::pow(x, 1.0f / p); }
  static float  Bias      (float x, float b)          { return std::pow(x, -std::log2(b)); }
  static float  Gain      (float x, float g);
  static float  Sinc      (float x);
  static float  Sinc      (float a, float b);
  static double Sinc      (double x);
  static double Sinc      (double a, double b);

  // ---- other routines --------------------------------------------------------------------------
  // Two distinct real roots, smaller first: returns 1; none or a double root: returns 0.
  static int    SolveQuadratic  (float a, float b, float c, float& r1, float& r2);
  static int    SolveQuadratic  (double a, double b, double c, double& r1, double& r2);
  // v: ray origin minus sphere centre; direction unit length; r2 the squared radius.
  static int    RayReachesSphere(const double v[3], const double direction[3], double r2);
  static float  CatmullRom      (const float* values, int n, float t);
  static double CatmullRom      (const double* values, int n, double t);
  static void   BatchReciprocal (double* values, uint32_t count);
  static void   BatchSqrt       (double* values, uint32_t count);
  static void   BatchRSqrt      (double* values, uint32_t count);

private:
  static int64_t FloorDiv(int64_t x, int64_t d) {
    int64_t q = x / d;
    return (x % d != 0 && x < 0) ? q - 1 : q;
  }
};

// ---- inline definitions ------------------------------------------------------------------------
inline float CMath::sqrt(float x) {
  QASSERT_VALUE(x >= .0f, x);
  return std::sqrt(x);
}

inline double CMath::sqrt(double x) {
  QASSERT_VALUE(x >= .0f, x);
  return std::sqrt(x);
}

// Adding 512 puts the integer part in mantissa bits 14..22 and rounds x to a multiple of 1/16384.
inline uint32_t CMath::FloatToByte(float x) {
  QASSERT_VALUE(x >= 0.0f, x);
  QASSERT_VALUE(x <= 255.9999f, x);
  float    sum = x + 512.0f;
  uint32_t bits;
  std::memcpy(&bits, &sum, sizeof bits);
  return (bits >> 14) & 0xFF;
}

inline uint32_t CMath::FloatToUInt(float r) {
  QASSERT_VALUE(r >= .0f, r);
  return static_cast<uint32_t>(static_cast<int64_t>(r));
}

// The sum is a float: 0.49999997f + 0.5f rounds to 1.0f, and odd values from 2^23 up round to
// the even one above.
inline uint32_t CMath::RoundToUInt(float r) {
  QASSERT_VALUE(r >= .0f, r);
  return static_cast<uint32_t>(static_cast<int64_t>(r + 0.5f));
}

inline uint32_t CMath::MulHigh(uint32_t range, uint32_t random) {
  return static_cast<uint32_t>((static_cast<uint64_t>(range) * random) >> 32);
}

inline int32_t CMath::MulHighSigned(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 32);
}

inline void CMath::NormalizeXY(float& x, float& y) {
  float f = 1.0f / CMath::sqrt(x * x + y * y);
  x *= f;
  y *= f;
}

inline void CMath::NormalizeXY(double& x, double& y) {
  double f = 1.0 / CMath::sqrt(x * x + y * y);
  x *= f;
  y *= f;
}

inline void CMath::NormalizeXYZ(float& x, float& y, float& z) {
  float f = 1.0f / CMath::sqrt(x * x + y * y + z * z);
  x *= f;
  y *= f;
  z *= f;
}

inline void CMath::NormalizeXYZ(double& x, double& y, double& z) {
  double f = 1.0 / CMath::sqrt(x * x + y * y + z * z);
  x *= f;
  y *= f;
  z *= f;
}

}  // namespace NQuillan
