// Out-of-line scalar routines: filters, approximations, shapes, solvers and batch routines.
#include "Quillan/CMath.h"

#include <algorithm>

namespace NQuillan {

namespace {

// R[i] = 64 / (64 + i), L[i] = log2(1 + i/64), E[i] = 2^(i/64).
constexpr double s_logRecip[64] = {
  1, 0.98461538461538467, 0.96969696969696972, 0.95522388059701491,
  0.94117647058823528, 0.92753623188405798, 0.91428571428571426, 0.90140845070422537,
  0.88888888888888884, 0.87671232876712324, 0.86486486486486491, 0.85333333333333339,
  0.84210526315789469, 0.83116883116883122, 0.82051282051282048, 0.810126582278481,
  0.80000000000000004, 0.79012345679012341, 0.78048780487804881, 0.77108433734939763,
  0.76190476190476186, 0.75294117647058822, 0.7441860465116279, 0.73563218390804597,
  0.72727272727272729, 0.7191011235955056, 0.71111111111111114, 0.70329670329670335,
  0.69565217391304346, 0.68817204301075274, 0.68085106382978722, 0.67368421052631577,
  0.66666666666666663, 0.65979381443298968, 0.65306122448979587, 0.64646464646464652,
  0.64000000000000001, 0.63366336633663367, 0.62745098039215685, 0.62135922330097082,
  0.61538461538461542, 0.60952380952380958, 0.60377358490566035, 0.59813084112149528,
  0.59259259259259256, 0.58715596330275233, 0.58181818181818179, 0.57657657657657657,
  0.5714285714285714, 0.5663716814159292, 0.56140350877192979, 0.55652173913043479,
  0.55172413793103448, 0.54700854700854706, 0.5423728813559322, 0.53781512605042014,
  0.53333333333333333, 0.52892561983471076, 0.52459016393442626, 0.52032520325203258,
  0.5161290322580645, 0.51200000000000001, 0.50793650793650791, 0.50393700787401574,
};
// Goes entry by entry with s_logRecip: each value is minus the log2 of the reciprocal at the same
// index, so the two tables must change together.
constexpr double s_logOffset[64] = {
  0, 0.02236781302845451, 0.044394119358453436, 0.066089190457772437,
  0.087462841250339401, 0.10852445677816905, 0.12928301694496647, 0.14974711950468206,
  0.16992500144231237, 0.18982455888001723, 0.20945336562894978, 0.22881869049588088,
  0.24792751344358549, 0.26678654069490138, 0.28540221886224837, 0.30378074817710293,
  0.32192809488736235, 0.33985000288462475, 0.35755200461808367, 0.37503943134692475,
  0.39231742277876031, 0.40939093613770178, 0.42626475470209796, 0.44294349584872827,
  0.45943161863729726, 0.47573343096639775, 0.49185309632967472, 0.50779464019869625,
  0.52356195605701283, 0.53915881110803143, 0.55458885167763738, 0.56985560833094784,
  0.58496250072115619, 0.5999128421871277, 0.61470984411520824, 0.62935662007960957,
  0.6438561897747247, 0.65821148275179475, 0.67242534197149562, 0.68650052718321841,
  0.70043971814109218, 0.71424551766612265, 0.7279204545631992, 0.74146698640114694,
  0.75488750216346856, 0.76818432477692633, 0.7813597135246596, 0.79441586635010597,
  0.80735492205760406, 0.82017896241518773, 0.83289001416474162, 0.84549005094437524,
  0.85798099512757209, 0.87036471958340456, 0.88264304936184124, 0.89481776330794349,
  0.90689059560851848, 0.91886323727459451, 0.93073733756288624, 0.94251450533923986,
  0.95419631038687525, 0.96578428466208699, 0.97727992349991644, 0.98868468677216581,
};
// Indexed by the fraction in steps of 1/64; entry 32, for a fraction of 0.5, is the square root of
// 2.
constexpr double s_expStep[64] = {
  1, 1.0108892860517005, 1.0218971486541166, 1.0330248790212284,
  1.0442737824274138, 1.0556451783605572, 1.0671404006768237, 1.0787607977571199,
  1.0905077326652577, 1.1023825833078409, 1.1143867425958924, 1.1265216186082418,
  1.1387886347566916, 1.1511892299529827, 1.1637248587775775, 1.1763969916502812,
  1.189207115002721, 1.2021567314527031, 1.215247359980469, 1.22848053610687,
  1.241857812073484, 1.2553807570246911, 1.2690509571917332, 1.2828700160787783,
  1.2968395546510096, 1.3109612115247644, 1.3252366431597413, 1.3396675240533029,
  1.3542555469368927, 1.3690024229745905, 1.383909881963832, 1.3989796725383112,
  1.4142135623730951, 1.42961333839197, 1.4451808069770467, 1.460917794180647,
  1.4768261459394993, 1.4929077282912648, 1.5091644275934228, 1.5255981507445384,
  1.5422108254079407, 1.5590044002378369, 1.5759808451078865, 1.593142151342267,
  1.6104903319492543, 1.6280274218573478, 1.6457554781539649, 1.6636765803267364,
  1.681792830507429, 1.7001063537185235, 1.7186192981224779, 1.7373338352737062,
  1.7562521603732995, 1.7753764925265212, 1.7947090750031072, 1.8142521755003989,
  1.8340080864093424, 1.8539791250833855, 1.8741676341103, 1.8945759815869656,
  1.9152065613971474, 1.9360617934922943, 1.9571441241754002, 1.9784560263879509,
};

// Lies just above the smallest normal double, so the guards that use it turn away zero, negative
// and subnormal arguments, whose bits SplitDouble cannot split correctly.
constexpr double s_minLogArgument = 1e-307;

// Exponent and mantissa in [1, 2) of a positive normal double.
void SplitDouble(double x, int32_t& exponent, double& mantissa, uint32_t& topBits) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // The exponent stays biased; the callers subtract 1023.
  exponent = static_cast<int32_t>((bits >> 52) & 0x7FF);
  // The top six mantissa bits are the table index i, which places the mantissa in [1 + i/64, 1 +
  // (i + 1)/64).
  topBits  = static_cast<uint32_t>((bits >> 46) & 0x3F);
  // Writing the exponent field of 1.0 scales the value into [1, 2): 6.0 gives exponent 1025, index
  // 32 and mantissa 1.5.
  bits     = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
  std::memcpy(&mantissa, &bits, sizeof mantissa);
}

uint32_t HighWord(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return static_cast<uint32_t>(bits >> 32);
}

double WithHighWord(double x, uint32_t high) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // The low 32 bits of x stay in place. They weigh less than 2^-20 of the value, which is
  // negligible in a rough first estimate.
  bits = (static_cast<uint64_t>(high) << 32) | (bits & 0xFFFFFFFFull);
  double r;
  std::memcpy(&r, &bits, sizeof r);
  return r;
}

float FloatFromBits(uint32_t bits) {
  float r;
  std::memcpy(&r, &bits, sizeof r);
  return r;
}

uint32_t FloatBits(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

void Sort2(int32_t& a, int32_t& b) {
  if (a > b)
    std::swap(a, b);
}

double WaveShape(double u) {
  // Within one unit the cubic falls from 1 through 0 at f = 0.5 to -1, with zero slope at both
  // ends. Negating it in odd units joins the pieces smoothly into a cosine-like wave of period 2.
  double n = std::floor(u);
  double f = u - n;
  double v = 1.0 - 6.0 * f * f + 4.0 * f * f * f;
  // For a negative odd n fmod gives -1, so the test is against 0 and not against 1.
  return std::fmod(n, 2.0) != 0.0 ? -v : v;
}

template <typename T>
T CatmullRomOf(const T* values, int n, T t) {
  YASSERT(n >= 4);
  if (n < 4)
    return n > 0 ? values[0] : T(0);
  t        = std::clamp(t, T(0), T(1));
  // The n values form n - 3 spans; the curve runs from values[1] to values[n - 2], and the
  // outermost values only shape its tangents. With n = 6 and t = 0.5, ts is 1.5, so i = 1 and u =
  // 0.5: midway between values[2] and values[3].
  int   s  = n - 3;
  T     ts = t * static_cast<T>(s);
  // At t = 1, ts equals s, and i = s would read past the last value. Holding i at s - 1 makes u =
  // 1, which ends exactly on that span's p2.
  int   i  = std::min(static_cast<int>(ts), s - 1);
  T     u  = ts - static_cast<T>(i);
  T     p0 = values[i], p1 = values[i + 1], p2 = values[i + 2], p3 = values[i + 3];
  T     h  = T(0.5);
  return p1 + u * ((p2 * h - p0 * h) +
                   u * ((p0 + T(2) * p2 - p3 * h - T(2.5) * p1) +
                        u * (p3 * h - T(1.5) * p2 + T(1.5) * p1 - p0 * h)));
}

template <typename T>
int SolveQuadraticOf(T a, T b, T c, T& r1, T& r2) {
  T d = b * b - T(4) * a * c;
  // Written as a negation so that a NaN is turned away too. A double root also counts as no
  // solution, and r1 and r2 are then left unwritten.
  if (!(d > T(0)))
    return 0;
  T root = CMath::sqrt(d);
  // The sign is chosen so that b and root add up in magnitude, which avoids the cancellation of
  // nearly equal numbers. Since root is positive here, q is not 0 and c / q is defined.
  T q    = b > T(0) ? T(-0.5) * (b + root) : T(-0.5) * (b - root);
  T x1   = q / a;
  // The second root follows from the product of the roots, c / a. For x^2 - 3x + 2, q = 2 gives x1
  // = 2 and x2 = 1, stored as r1 = 1 and r2 = 2.
  T x2   = c / q;
  r1     = std::min(x1, x2);
  r2     = std::max(x1, x2);
  return 1;
}

// First estimate of 1/x from the high word, refined by four Newton steps.
double RecipEstimate(double x) {
  // Subtracting the high word negates the exponent, which already gives a rough reciprocal with
  // the sign of x.
  double r = WithHighWord(x, 0x7FDE61EEu - HighWord(x));
  // Each step squares the relative error, so 0.1 becomes 0.01, then 1e-4, 1e-8 and 1e-16; fewer
  // steps would fall short of double precision.
  for (int k = 0; k < 4; ++k)
    r = r * (2.0 - x * r);
  return r;
}

// First estimate of 1/sqrt(x) from the high word, refined by four Newton steps.
double RSqrtEstimate(double x) {
  // The shift halves the exponent and the subtraction negates it. The mask clears the sign bit,
  // which the shift moved down to bit 30.
  double y    = WithHighWord(x, 0x5FE732F7u - ((HighWord(x) >> 1) & 0x3FFFFFFFu));
  double half = 0.5 * x;
  // These steps for 1/sqrt(x) need no division, and the relative error e shrinks to about 1.5 * e
  // * e in each.
  for (int k = 0; k < 4; ++k)
    y = y * (1.5 - half * y * y);
  return y;
}

}  // namespace

// ---- filters -------------------------------------------------------------------------------------
int32_t CMath::Min3(int32_t a, int32_t b, int32_t c) { return std::min({a, b, c}); }
int32_t CMath::Max3(int32_t a, int32_t b, int32_t c) { return std::max({a, b, c}); }

int32_t CMath::Median3(int32_t a, int32_t b, int32_t c) {
  if (a > b)
    std::swap(a, b);
  // With a <= b, the median is c clamped to [a, b]: 7, 2, 5 becomes a = 2, b = 7 and gives 5.
  return c <= a ? a : c >= b ? b : c;
}

int32_t CMath::Range3(int32_t a, int32_t b, int32_t c) {
  // The subtraction is unsigned because the spread of two int32_t values can exceed int32_t, and
  // signed overflow would be undefined. A spread above 2^31 - 1 comes back negative and reads
  // correctly once cast to uint32_t.
  return static_cast<int32_t>(static_cast<uint32_t>(Max3(a, b, c)) - static_cast<uint32_t>(Min3(a, b, c)));
}

int32_t CMath::Average3(int32_t a, int32_t b, int32_t c) {
  // The sum is taken in 64 bits, where it cannot overflow; the average lies between the inputs, so
  // it fits back into 32.
  return static_cast<int32_t>(FloorDiv(int64_t(a) + b + c, 3));
}

int32_t CMath::Min5(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) { return std::min({a, b, c, d, e}); }
int32_t CMath::Max5(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) { return std::max({a, b, c, d, e}); }

int32_t CMath::Median5(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  Sort2(a, b);
  Sort2(d, e);
  // The smallest and largest of a, b, d, e cannot be the median of five, so dropping them leaves
  // three candidates. For 5, 1, 4, 2, 3 these are 3, 4 and 2, and the median is 3.
  return Median3(std::min(b, e), c, std::max(a, d));
}

int32_t CMath::Range5(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return static_cast<int32_t>(static_cast<uint32_t>(Max5(a, b, c, d, e)) -
                              static_cast<uint32_t>(Min5(a, b, c, d, e)));
}

int32_t CMath::Average5(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return static_cast<int32_t>(FloorDiv(int64_t(a) + b + c + d + e, 5));
}

int32_t CMath::Min9(const int32_t v[9]) { return *std::min_element(v, v + 9); }
int32_t CMath::Max9(const int32_t v[9]) { return *std::max_element(v, v + 9); }

// Fixed exchange network; the median ends in p[4].
int32_t CMath::Median9(const int32_t v[9]) {
  int32_t p[9];
  std::copy(v, v + 9, p);
  // Order and orientation both matter, since Sort2 leaves the smaller value at the first index.
  // Nine pairs sort each group of three; seven gather the largest minimum in p[6], the median of
  // the middles in p[4] and the smallest maximum in p[2]; the last three take the median of those.
  static constexpr uint8_t pairs[][2] = {{1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7}, {1, 2},
                                         {4, 5}, {7, 8}, {0, 3}, {5, 8}, {4, 7}, {3, 6}, {1, 4},
                                         {2, 5}, {4, 7}, {4, 2}, {6, 4}, {4, 2}};
  for (const auto& pr : pairs)
    Sort2(p[pr[0]], p[pr[1]]);
  return p[4];
}

int32_t CMath::Range9(const int32_t v[9]) {
  return static_cast<int32_t>(static_cast<uint32_t>(Max9(v)) - static_cast<uint32_t>(Min9(v)));
}

int32_t CMath::Average9(const int32_t v[9]) {
  int64_t sum = 0;
  for (int i = 0; i < 9; ++i)
    sum += v[i];
  return static_cast<int32_t>(FloorDiv(sum, 9));
}

// ---- approximations ------------------------------------------------------------------------------
double CMath::Log2(double x) {
  if (x <= s_minLogArgument)
    return -std::numeric_limits<double>::infinity();
  int32_t  e;
  double   m;
  uint32_t i;
  SplitDouble(x, e, m, i);
  // Dividing out the table step leaves 1 + y with y between 0 and 1/64, where a short series is
  // enough. The series has no constant term, so powers of two come out exact: 8 gives y = 0 and
  // the result 3.
  double y = m * s_logRecip[i] - 1.0;
  double p = y * (1.442695040888937 +
                  y * (-0.7213475204127876 +
                       y * (0.4808983340499736 +
                            y * (-0.36067132973951144 + y * (0.2883070248990067 + y * -0.2294990002324615)))));
  return p + static_cast<double>(e - 1023) + s_logOffset[i];
}

// 2^x = 2^(n-1) * E[i] * 2^(1+r): the polynomial is accurate around 1, so it takes 1 + r with
// r the part of the fraction below the table step.
double CMath::Exp2(double x) {
  // A NaN would pass both range tests below and reach the conversions to int, which are undefined
  // for it.
  if (std::isnan(x))
    return x;
  // The smallest subnormal is 2^-1074, so the result is 0 here anyway; the early exit also keeps
  // the later conversion of n to int in range.
  if (x < -1100.0)
    return 0.0;
  if (x >= 1024.0)
    return HUGE_VAL;
  double n = std::floor(x);
  double f = x - n;
  // For a tiny negative x, such as -1e-20, f rounds to 1.0 and the index would be 64. Entry 63
  // with u = 1 + 1/64 still gives a result of about 1.
  int    i = std::min(static_cast<int>(f * 64.0), 63);
  double u = 1.0 + (f - i / 64.0);
  double p = 0.9997052445684839 +
             u * (0.6948749415195616 +
                  u * (0.23603244393034895 +
                       u * (0.06087614283854009 + u * (0.005830032491308937 + u * 0.0026811946517564956))));
  // The exponent is n - 1 because p already holds a factor of 2. For 2.5: n = 2, i = 32, u = 1 and
  // p is about 2, so 1.41421 * 2 * 2 gives 5.65685.
  return std::ldexp(s_expStep[i] * p, static_cast<int>(n) - 1);
}

double CMath::LogPoly(double x, double b, double c, double d, double e, double f) {
  if (x <= s_minLogArgument)
    return 0.0;
  return LogPoly(x, b, c, d, e) * f;
}

double CMath::LogPoly(double x, double b, double c, double d, double e) {
  // Unlike Log2, which returns minus infinity, this gives 0 for arguments at or below the limit.
  if (x <= s_minLogArgument)
    return 0.0;
  int32_t  ex;
  double   m;
  uint32_t i;
  SplitDouble(x, ex, m, i);
  // The caller's coefficients form the cubic b*m^3 + c*m^2 + d*m + e on the mantissa in [1, 2);
  // the unbiased exponent is added unscaled, so x = 8 gives b + c + d + e + 3.
  return (m * b + c) * m * m + (m * d + e) + static_cast<double>(ex - 1023);
}

float CMath::ArcTan(float x, float halfPi) {
  float ax = std::fabs(x);
  // Uses arctan(x) = pi/2 - arctan(1/x) above 1, so the polynomial only has to fit [0, 1]. It
  // works in radians and gives about 0.7854 at 1, so the two branches meet there when halfPi is
  // pi/2.
  float e  = ax > 1.0f ? 1.0f / ax : ax;
  float a  = e + e * e * (0.016148888f + e * (-0.44026104f + e * (0.25906625f + e * -0.04955592f)));
  if (ax > 1.0f)
    a = halfPi - a;
  return x < 0.0f ? -a : a;
}

float CMath::Wave(float x, float k) { return static_cast<float>(WaveShape(static_cast<double>(k * x))); }

float CMath::WaveShifted(float x, float k) {
  // Half a unit back turns the cosine-like shape into a sine-like one: 0 at x = 0 and 1 at k * x =
  // 0.5.
  return static_cast<float>(WaveShape(static_cast<double>(k * x) - 0.5));
}

// n is x truncated toward zero, minus 1 for a negative x: -2 splits into -3 and 1.
int32_t CMath::SplitFloor(float x, float& fraction) {
  int32_t n = x < 0.0f ? -static_cast<int32_t>(FloatToUInt(-x)) - 1 : static_cast<int32_t>(FloatToUInt(x));
  // Subtracting in double matters for large values: double holds every int32_t exactly, float only
  // up to 2^24 without gaps.
  fraction  = static_cast<float>(static_cast<double>(x) - n);
  return n;
}

int32_t CMath::SplitFloor(double x, double& fraction) {
  int32_t n = static_cast<int32_t>(static_cast<int64_t>(x));
  // Negative values always step down, whole ones included, so the fraction lies in [0, 1) for x >=
  // 0 and in (0, 1] below: -2.25 gives -3 and 0.75.
  if (x < 0.0)
    --n;
  fraction = x - n;
  return n;
}

uint32_t CMath::ISqrt(uint32_t a) {
  if (a == 0)
    return 0;
  // A start chosen by the size of a saves Newton steps, and it is at least 1, so the first
  // division is defined.
  int64_t b = a < 256 ? a / 12 + 1 : a > 65535 ? a / 26743 + 444 : a / 200 + 21;
  for (int k = 0; k < 64; ++k) {
    // The step is signed because the start can lie below the root. It truncates to 0 once b and a
    // / b differ by at most 1: 15 starts at 2, moves to 4 and stops there, since 15 / 4 is 3.
    int64_t step = (b - static_cast<int64_t>(a) / b) / 2;
    if (step == 0)
      break;
    b -= step;
  }
  return static_cast<uint32_t>(b);
}

// The raw bit-level estimate with the caller's constant; unlike RecipEstimate it runs no Newton
// steps, so refining is up to the caller.
float CMath::RecipSeed(float x, uint32_t magic) { return FloatFromBits(magic - FloatBits(x)); }

float CMath::RSqrtSeed(float x, uint32_t magic) {
  return FloatFromBits(magic - ((FloatBits(x) >> 1) & 0x3FFFFFFFu));
}

double CMath::RecipSeed(double x, uint32_t magicHigh) { return WithHighWord(x, magicHigh - HighWord(x)); }

double CMath::RSqrtSeed(double x, uint32_t magicHigh) {
  return WithHighWord(x, magicHigh - ((HighWord(x) >> 1) & 0x3FFFFFFFu));
}

// ---- shapes --------------------------------------------------------------------------------------
float CMath::LinearStep(float x, float a, float b) { return std::clamp((x - a) / (b - a), 0.0f, 1.0f); }

float CMath::SmoothStep(float x, float a, float b) {
  // Settling both outer ranges first means that a == b never reaches the division; the function is
  // then a hard step from 0 to 1 at a.
  if (x < a)
    return 0.0f;
  if (x >= b)
    return 1.0f;
  float t = (x - a) / (b - a);
  return t * t * (3.0f - 2.0f * t);
}

// The upper half is the lower one turned about (0.5, 0.5): for x below 0.5, Gain(1 - x, g) equals
// 1 - Gain(x, g).
float CMath::Gain(float x, float g) {
  if (x < 0.5f)
    return Bias(2.0f * x, 1.0f - g) * 0.5f;
  return 1.0f - Bias(2.0f - 2.0f * x, 1.0f - g) * 0.5f;
}

float  CMath::Sinc(float x) { return std::sin(s_pi * x) / (s_pi * x); }
float  CMath::Sinc(float a, float b) { return std::sin(s_pi * a * b) / (s_pi * a * b); }
double CMath::Sinc(double x) { return std::sin(M_PI * x) / (M_PI * x); }
double CMath::Sinc(double a, double b) { return std::sin(M_PI * a * b) / (M_PI * a * b); }

// ---- other routines ------------------------------------------------------------------------------
// The float form works in double, as the expression did with double intermediates.
int CMath::SolveQuadratic(float a, float b, float c, float& r1, float& r2) {
  double d1, d2;
  if (!SolveQuadraticOf<double>(a, b, c, d1, d2))
    return 0;
  r1 = static_cast<float>(d1);
  r2 = static_cast<float>(d2);
  return 1;
}

int CMath::SolveQuadratic(double a, double b, double c, double& r1, double& r2) {
  return SolveQuadraticOf<double>(a, b, c, r1, r2);
}

// v runs from the sphere's centre to the ray's origin, direction must be unit length and r2 is the
// squared radius. An origin inside the sphere counts as a hit whatever the direction.
int CMath::RayReachesSphere(const double v[3], const double direction[3], double r2) {
  double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (vv < r2)
    return 1;
  double vd = v[0] * direction[0] + v[1] * direction[1] + v[2] * direction[2];
  // Outside the sphere, a positive product means that the ray leads away from the centre.
  if (vd > 0.0)
    return 0;
  // vv - vd * vd is the squared distance from the centre to the line. For v = (3, 0, -5),
  // direction (0, 0, 1) and r2 = 16 it is 34 - 25 = 9, a hit; a line that just touches the sphere
  // is not.
  return r2 > vv - vd * vd ? 1 : 0;
}

float  CMath::CatmullRom(const float* values, int n, float t) { return CatmullRomOf<float>(values, n, t); }
double CMath::CatmullRom(const double* values, int n, double t) { return CatmullRomOf<double>(values, n, t); }

// Groups of three independent estimates keep the multiplier busy; the tail is exact.
void CMath::BatchReciprocal(double* values, uint32_t count) {
  uint32_t i = 0;
  for (; i + 3 <= count; i += 3) {
    double r0 = RecipEstimate(values[i]);
    double r1 = RecipEstimate(values[i + 1]);
    double r2 = RecipEstimate(values[i + 2]);
    values[i] = r0, values[i + 1] = r1, values[i + 2] = r2;
  }
  // With a count of 5 the last two values come here. The same input can therefore differ in its
  // last bits depending on its position in the array.
  for (; i < count; ++i)
    values[i] = 1.0 / values[i];
}

void CMath::BatchSqrt(double* values, uint32_t count) {
  uint32_t i = 0;
  for (; i + 3 <= count; i += 3) {
    // Computes sqrt(x) as x * (1/sqrt(x)). The estimate stays finite for x = 0, so the product is
    // 0 there, where an infinite reciprocal root would give NaN.
    double s0 = values[i] * RSqrtEstimate(values[i]);
    double s1 = values[i + 1] * RSqrtEstimate(values[i + 1]);
    double s2 = values[i + 2] * RSqrtEstimate(values[i + 2]);
    values[i] = s0, values[i + 1] = s1, values[i + 2] = s2;
  }
  for (; i < count; ++i)
    values[i] = CMath::sqrt(values[i]);
}

void CMath::BatchRSqrt(double* values, uint32_t count) {
  uint32_t i = 0;
  for (; i + 3 <= count; i += 3) {
    double y0 = RSqrtEstimate(values[i]);
    double y1 = RSqrtEstimate(values[i + 1]);
    double y2 = RSqrtEstimate(values[i + 2]);
    values[i] = y0, values[i + 1] = y1, values[i + 2] = y2;
  }
  for (; i < count; ++i)
    values[i] = 1.0 / std::sqrt(values[i]);
}

}  // namespace NQuillan
