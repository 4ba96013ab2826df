/*
 * Turns a stream of 32-bit generator words into floats, doubles, distribution samples, filled
 * arrays and shuffled buffers. Every sample starts from Next, which advances the generator, so the
 * number and order of draws decide what later calls return. A float takes one raw value and a
 * double takes two. The Gaussians make values in pairs and park the second in a per-thread cache,
 * which belongs to the thread and not to a generator object. The fills and shuffles loop over the
 * same single-sample methods, so a fill yields what repeated calls would.
 */
#include "Quillan/CRandom.h"

#include <cmath>
#include <utility>

namespace NQuillan {

// Generated once and fixed: splitmix64 from the seed 0x5175696C6C616E00, keeping the low 32 bits
// of each output whose population count lies in 14..18; the next output's low word, made odd, is
// the text-hash multiplier. The lattice hashes index all 64 words, the generator words 0..60.
const uint32_t CRandom::s_table[64] = {
    0x32DCE0E4, 0xCFB61738, 0x20E7ECA0, 0x5CE49EF1, 0xC40C5D53, 0x9F143F62, 0xAAB5C620, 0x71B6542D,
    0x90965D0D, 0x30752E9A, 0xDA645813, 0x05CFADD6, 0xA577278D, 0xE83349F5, 0xBA128EFE, 0xDA8E7982,
    0x56FD1276, 0x4BA025D6, 0xE4A3E307, 0x3FD2A0C0, 0xE37E3866, 0x62ADF590, 0x72E73C90, 0x3B9741D7,
    0x71BB223A, 0xF7C48D40, 0xC89BC861, 0xDF048396, 0x8BB07771, 0xE29F2723, 0x266C54E8, 0x0B2C7075,
    0x692CC23F, 0xBA7552A4, 0x1179AABA, 0x719FE1A2, 0xAA5A47B8, 0xD96B3654, 0xA75B688E, 0x41EE77E2,
    0xAAB560B3, 0xBC4B4D07, 0x7B8C1EE6, 0x25317EE1, 0x83C45E1D, 0x45C4CBBA, 0x9334E076, 0x5B914DB1,
    0x21CD7EAD, 0x75B29AD2, 0xF9D1D19C, 0x161BFC53, 0xBA2BA449, 0x07358769, 0x0A4D5A74, 0x2B9BA536,
    0x2A33AD99, 0xE8ABF2C0, 0x275586B6, 0x33F9933C, 0x77EB624A, 0xDF458D3C, 0xBC4EB266, 0xCBADDC94,
};

namespace {

// The second value of each Box-Muller pair; 0 means empty. Per thread, so generators on
// different threads never share an unguarded cache.
thread_local float  t_gaussianCache;
// Kept apart from the float cache, so mixing Gaussian and GaussianD on one thread never hands a
// float-precision value to a double caller.
thread_local double t_gaussianCacheD;

// These convert a base-2 logarithm: ln x = ln 2 * log2 x, with the factor -2 of Box-Muller folded
// in below.
constexpr float  kLn2F         = 0.6931472f;
constexpr double kLn2D         = 0.6931471805599453;
constexpr float  kMinus2Ln2F   = -1.3862944f;
constexpr double kMinus2Ln2D   = -1.3862943611198906;
constexpr double kTwoPiD       = 6.28318530718;

// The exponent bits 0x3FF fix the value in [1, 2); the low 20 bits of v1 and all of v2 form the
// 52-bit mantissa. For example v1 = 0x80000, v2 = 0 gives 1.5.
double DoubleOfBits(uint32_t v1, uint32_t v2) {
  uint64_t bits = 0x3FF0000000000000ull | (static_cast<uint64_t>(v1 & 0xFFFFFu) << 32) | v2;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

template <class T, class Draw>
void FillWith(T* buf, uint32_t count, Draw draw) {
  YASSERT(buf != 0);
  if (!buf)
    return;
  // One draw per element in index order; a count of 0 leaves the generator untouched.
  for (uint32_t i = 0; i < count; ++i)
    buf[i] = draw();
}

}  // namespace

// ---- seeding -------------------------------------------------------------------------------------
CRandom g_random;

// Each cursor byte is a table index times 4, at most 60 * 4 = 240, so it fits its byte. Seed 100
// leaves remainders 6, 47, 41, 39 and packs to 0x18BCA49C. The sum keeps the whole seed, which
// separates seeds with equal remainders, such as 0 and 8965109.
void CRandom::Seed(uint32_t seed) {
  m_sum     = seed;
  m_cursors = ((seed % 47) * 4) << 24 | ((seed % 53) * 4) << 16 | ((seed % 59) * 4) << 8 | (seed % 61) * 4;
}

void CRandom::SeedFromText(const char* text) {
  YASSERT(text != 0);
  if (!text)
    return Seed(0);
  // Unsigned bytes keep characters above 0x7F from being sign-extended into the hash.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  uint32_t h = *p;
  // An empty text must stop here, since ++p would step past its terminator; it seeds with 0, as
  // null does.
  if (h)
    while (*++p) {
      h ^= h * s_textMultiplier;
      h += *p;
    }
  Seed(h);
}

// ---- doubles from two values ---------------------------------------------------------------------
double CRandom::UniformFromBits(uint32_t v1, uint32_t v2) { return DoubleOfBits(v1, v2) - 1.0; }

// Never 0, so a logarithm of the result stays finite.
double CRandom::NonZeroFromBits(uint32_t v1, uint32_t v2) { return 2.0 - DoubleOfBits(v1, v2); }

// The sign bit lies outside the 20 mantissa bits taken from v1. The result is in [-1, 0) or (0,
// 1], never 0.
double CRandom::SignedFromBits(uint32_t v1, uint32_t v2) {
  double u = DoubleOfBits(v1, v2);
  return (v1 & 0x80000000u) ? 2.0 - u : u - 2.0;
}

double CRandom::UniformD() {
  // Drawn into a local first because C++ leaves the evaluation order of arguments open; the
  // earlier value must supply the high bits.
  uint32_t v1 = Next();
  return UniformFromBits(v1, Next());
}

double CRandom::UniformNonZeroD() {
  uint32_t v1 = Next();
  return NonZeroFromBits(v1, Next());
}

double CRandom::SignedD() {
  uint32_t v1 = Next();
  return SignedFromBits(v1, Next());
}

// ---- distributions -------------------------------------------------------------------------------
float CRandom::Exponential(float mean) {
  // -ln u for u in (0, 1]: u = 1 gives 0, u = 0.5 gives 0.693 means, and the smallest u, 2^-23,
  // about 15.9 means.
  float lg = static_cast<float>(CMath::Log2(UniformNonZero()));
  return mean * (-kLn2F * lg);
}

double CRandom::ExponentialD(double mean) { return mean * (-kLn2D * CMath::Log2(UniformNonZeroD())); }

float CRandom::Gaussian(float mean, float deviation) {
  // The cache holds a standard normal value, so it is scaled with this call's mean and deviation.
  // A second value of exactly 0 reads as empty, and the next call simply draws a new pair.
  if (t_gaussianCache != 0.0f) {
    float g = t_gaussianCache;
    t_gaussianCache = 0.0f;
    return mean + deviation * g;
  }
  // The radius value is drawn before the angle value; swapping them changes the sequence. With big
  // = 0.5 and small = 0.25, r is 1.177 and a is a quarter turn: about 0 is returned and 1.177
  // cached.
  float big   = UniformNonZero();
  float small = Uniform();
  float r     = CMath::sqrt(static_cast<float>(CMath::Log2(big)) * kMinus2Ln2F);
  float a     = CMath::s_twoPi * small;
  t_gaussianCache = r * std::sin(a);
  return mean + deviation * (r * std::cos(a));
}

double CRandom::GaussianD(double mean, double deviation) {
  if (t_gaussianCacheD != 0.0) {
    double g = t_gaussianCacheD;
    t_gaussianCacheD = 0.0;
    return mean + deviation * g;
  }
  // A fresh pair uses four raw values here, against two in the float version.
  double big   = UniformNonZeroD();
  double small = UniformD();
  double r     = CMath::sqrt(CMath::Log2(big) * kMinus2Ln2D);
  double a     = kTwoPiD * small;
  t_gaussianCacheD = r * std::sin(a);
  return mean + deviation * (r * std::cos(a));
}

C2Vector CRandom::UnitCircle() {
  float a = CMath::s_twoPi * Uniform();
  return C2Vector(std::cos(a), std::sin(a));
}

C3Vector CRandom::UnitSphere() {
  // Equal slices of height cover equal areas of a sphere, so a uniform z with a uniform angle
  // spreads points evenly.
  float z = Signed();
  YASSERTTEXT(z >= -1.0f && z <= 1.0f, "z >= -_1 && z <= _1");
  float a = CMath::s_twoPi * Uniform();
  // The circle's radius at height z: z = 0.6 gives 0.8. The range of z keeps the root's argument
  // from going negative.
  float r = CMath::sqrt(1.0f - z * z);
  return C3Vector(r * std::cos(a), r * std::sin(a), z);
}

// ---- fills ---------------------------------------------------------------------------------------
void CRandom::Fill(uint32_t* buf, uint32_t count) { FillWith(buf, count, [this] { return Next(); }); }

void CRandom::FillUniform(float* buf, uint32_t count) { FillWith(buf, count, [this] { return Uniform(); }); }

void CRandom::FillUniform(double* buf, uint32_t count) { FillWith(buf, count, [this] { return UniformD(); }); }

void CRandom::FillUniformNonZero(float* buf, uint32_t count) {
  FillWith(buf, count, [this] { return UniformNonZero(); });
}

void CRandom::FillUniformNonZero(double* buf, uint32_t count) {
  FillWith(buf, count, [this] { return UniformNonZeroD(); });
}

void CRandom::FillSigned(float* buf, uint32_t count) { FillWith(buf, count, [this] { return Signed(); }); }

void CRandom::FillSigned(double* buf, uint32_t count) { FillWith(buf, count, [this] { return SignedD(); }); }

void CRandom::FillExponential(float* buf, uint32_t count, float mean) {
  FillWith(buf, count, [this, mean] { return Exponential(mean); });
}

void CRandom::FillExponential(double* buf, uint32_t count, double mean) {
  FillWith(buf, count, [this, mean] { return ExponentialD(mean); });
}

// The first element may come from the cache, and the fill may leave a value there for the next
// Gaussian call.
void CRandom::FillGaussian(float* buf, uint32_t count, float mean, float deviation) {
  FillWith(buf, count, [this, mean, deviation] { return Gaussian(mean, deviation); });
}

void CRandom::FillGaussian(double* buf, uint32_t count, double mean, double deviation) {
  FillWith(buf, count, [this, mean, deviation] { return GaussianD(mean, deviation); });
}

void CRandom::FillUnitCircle(C2Vector* buf, uint32_t count) {
  FillWith(buf, count, [this] { return UnitCircle(); });
}

void CRandom::FillUnitSphere(C3Vector* buf, uint32_t count) {
  FillWith(buf, count, [this] { return UnitSphere(); });
}

// ---- shuffles ------------------------------------------------------------------------------------
template <class T>
void CRandom::ShuffleElements(T* buf, uint32_t count) {
  YASSERT(buf != 0);
  if (!buf)
    return;
  // Roll(k + 1) lies in 0..k, so an element may stay in place; without that choice some orders
  // could not occur. Counts 0 and 1 draw nothing.
  for (uint32_t k = 1; k < count; ++k)
    std::swap(buf[k], buf[Roll(k + 1)]);
}

// The length excludes the terminator, so it stays at the end.
void CRandom::Shuffle(char* text) {
  YASSERT(text != 0);
  if (text)
    ShuffleElements(text, static_cast<uint32_t>(std::strlen(text)));
}

void CRandom::Shuffle(uint8_t* buf, uint32_t count)  { ShuffleElements(buf, count); }
void CRandom::Shuffle(uint16_t* buf, uint32_t count) { ShuffleElements(buf, count); }
void CRandom::Shuffle(uint32_t* buf, uint32_t count) { ShuffleElements(buf, count); }
void CRandom::Shuffle(uint64_t* buf, uint32_t count) { ShuffleElements(buf, count); }

}  // namespace NQuillan
