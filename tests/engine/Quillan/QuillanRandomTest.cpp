/*
 * Checks the random generator from its constant table up to its distributions and shuffles. A
 * generator's state is a running sum plus four cursors packed into one word, and both follow from
 * the seed alone. Many tests therefore run two generators from one seed: one calls the method
 * under test, the other replays the raw draws, and equal state at the end shows that both consumed
 * the same number. The statistical tests use constant seeds too, so their bounds do not fail at
 * random.
 */
#include "Quillan/CRandom.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

using namespace NQuillan;

namespace {

// Table positions in words, one for each cycle length: 47, 53, 59 and 61.
struct Indices {
  uint32_t i47, i53, i59, i61;
};

// Cursors holds four byte offsets into the table, the 47-cycle in the top byte. Dividing by 4
// gives word indices; the largest offset, 60 * 4 = 240, still fits a byte.
Indices IndicesOf(const CRandom& r) {
  uint32_t c = r.Cursors();
  return {(c >> 24) / 4, ((c >> 16) & 0xFF) / 4, ((c >> 8) & 0xFF) / 4, (c & 0xFF) / 4};
}

// n must be 1 to 31: with 0 the right shift would be by 32, which is undefined. An unrotated term
// is therefore written without this call.
uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Advances the caller's state on each call, so the order and number of calls decide the values.
uint64_t SplitMix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

TEST(QuillanRandom, TableFollowsItsRecipe) {
  uint64_t s = 0x5175696C6C616E00ull;
  // i moves on only when a word is accepted; a rejected word still uses up a step of the state.
  for (uint32_t i = 0; i < 64;) {
    uint32_t w = static_cast<uint32_t>(SplitMix(s));
    int bits = __builtin_popcount(w);
    // Keeps words with 16 set bits, give or take two, so no table entry is nearly all zeros or all
    // ones.
    if (bits >= 14 && bits <= 18) {
      EXPECT_EQ(CRandom::s_table[i], w) << i;
      ++i;
    }
  }
  // Taken from the draw right after the last accepted word, so one extra or missing draw above
  // changes it. The low bit is forced on because an odd multiplier loses no information modulo
  // 2^32.
  EXPECT_EQ(CRandom::s_textMultiplier, static_cast<uint32_t>(SplitMix(s)) | 1u);
}

TEST(QuillanRandom, SeedSetsTheCursors) {
  CRandom r(100);
  Indices c = IndicesOf(r);
  EXPECT_EQ(r.Sum(), 100u);
  // Each cursor is the seed modulo its cycle: 100 % 47 = 6, 100 % 53 = 47, 100 % 59 = 41, 100 % 61
  // = 39.
  EXPECT_EQ(c.i47, 6u);
  EXPECT_EQ(c.i53, 47u);
  EXPECT_EQ(c.i59, 41u);
  EXPECT_EQ(c.i61, 39u);

  r.Seed(0);
  EXPECT_EQ(r.Cursors(), 0u);
  uint32_t v = r.Next();
  c = IndicesOf(r);
  // From 0 the cursors step down and wrap: 47 - 1, 53 - 3, 59 - 6 and 61 - 7.
  EXPECT_EQ(c.i47, 46u);
  EXPECT_EQ(c.i53, 50u);
  EXPECT_EQ(c.i59, 53u);
  EXPECT_EQ(c.i61, 54u);
  const uint32_t* t = CRandom::s_table;
  EXPECT_EQ(v, Rotl(t[46], 1) ^ Rotl(t[50], 2) ^ Rotl(t[53], 3) ^ t[54]);
  // The sum started at 0, so after one draw it equals the value returned.
  EXPECT_EQ(r.Sum(), v);
}

TEST(QuillanRandom, GoldenSequenceAndRestart) {
  // Pins the exact output: a change to the table, the steps or the mixing shows here even if the
  // statistics stay good.
  const uint32_t golden[8] = {0xD2450249, 0x38F700A1, 0xFA86A9DD, 0x56894F51,
                              0xDF71A741, 0x535F1E56, 0x38AB1A0E, 0xD653C5E9};
  CRandom a(12345), b(12345);
  for (uint32_t g : golden) {
    EXPECT_EQ(a.Next(), g);
    EXPECT_EQ(b.Next(), g);
  }
  for (int i = 0; i < 5000; ++i)
    ASSERT_EQ(a.Next(), b.Next());
  // Reseeding must restore the whole state, with nothing left over from the draws before.
  a.Seed(12345);
  EXPECT_EQ(a.Next(), golden[0]);
  EXPECT_EQ(a.Next(), golden[1]);
  // Over a long run every cursor stays inside its cycle.
  for (int i = 0; i < 47 * 53 * 59; ++i) {
    a.Next();
    Indices c = IndicesOf(a);
    ASSERT_TRUE(c.i47 < 47 && c.i53 < 53 && c.i59 < 59 && c.i61 < 61);
  }
}

TEST(QuillanRandom, SeedFromText) {
  CRandom r, s;
  r.SeedFromText("Quillan");
  // Seeding with the expected hash compares sum and cursors together, without spelling out the
  // four indices.
  s.Seed(0x139A6700);   // ((('Q' ^ 'Q' M) + 'u') ...) worked independently
  EXPECT_EQ(r.Sum(), s.Sum());
  EXPECT_EQ(r.Cursors(), s.Cursors());
  r.SeedFromText("A");
  EXPECT_EQ(r.Sum(), uint32_t('A'));
  r.SeedFromText("");
  EXPECT_EQ(r.Sum(), 0u);
}

TEST(QuillanRandom, RollStaysInRange) {
  CRandom r(7);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(r.Roll(1), 0u);
  std::vector<int> seen(6);
  for (int i = 0; i < 6000; ++i) {
    uint32_t v = r.Roll(6);
    ASSERT_LT(v, 6u);
    ++seen[v];
  }
  // Each face is expected 1000 times with a standard deviation near 29, so 800 lies about seven
  // deviations down.
  for (int n : seen)
    EXPECT_GT(n, 800);
}

TEST(QuillanRandomDeathTest, ChecksItsArguments) {
  CRandom r;
  EXPECT_DEATH(r.Roll(0), "sides > 0");
  // The casts give the null pointer an element type, so that an overload can be chosen.
  EXPECT_DEATH(r.Fill(static_cast<uint32_t*>(nullptr), 4), "buf != 0");
  EXPECT_DEATH(r.FillUniform(static_cast<float*>(nullptr), 4), "buf != 0");
  EXPECT_DEATH(r.Shuffle(static_cast<uint32_t*>(nullptr), 4), "buf != 0");
}

TEST(QuillanRandom, FloatMappingsOfChosenValues) {
  struct Row {
    uint32_t v;
    float    uniform, nonZero, sign;
  };
  // One step of a 23-bit mantissa. With m the low 23 bits over 2^23, the columns are m, 1 - m, and
  // 1 - m signed by bit 31 (set means positive). Uniform thus covers [0, 1), while the other two
  // never return zero.
  const float tiny = std::ldexp(1.0f, -23);
  const Row rows[] = {
      {0x00000000, 0.0f, 1.0f, -1.0f},               // low bits 0, bit 31 clear
      {0x80000000, 0.0f, 1.0f, 1.0f},                // low bits 0, bit 31 set
      {0x007FFFFF, 1.0f - tiny, tiny, -tiny},        // low bits all ones
      {0xFFFFFFFF, 1.0f - tiny, tiny, tiny},
      {0x7F800000, 0.0f, 1.0f, -1.0f},               // high bits do not leak into the mantissa
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CRandom::UniformFromBits(r.v), r.uniform) << std::hex << r.v;
    EXPECT_EQ(CRandom::NonZeroFromBits(r.v), r.nonZero) << std::hex << r.v;
    EXPECT_EQ(CRandom::SignedFromBits(r.v), r.sign) << std::hex << r.v;
  }
  const double dtiny = std::ldexp(1.0, -52);
  // The top 12 bits of the first word take no part in the value, so this is exactly 0.
  EXPECT_EQ(CRandom::UniformFromBits(0xFFF00000u, 0u), 0.0);
  EXPECT_EQ(CRandom::UniformFromBits(0x000FFFFFu, 0xFFFFFFFFu), 1.0 - dtiny);
  EXPECT_EQ(CRandom::NonZeroFromBits(0u, 0u), 1.0);
  EXPECT_EQ(CRandom::NonZeroFromBits(0xFFFFFu, 0xFFFFFFFFu), dtiny);
  EXPECT_EQ(CRandom::SignedFromBits(0x800FFFFFu, 0xFFFFFFFFu), dtiny);
  EXPECT_EQ(CRandom::SignedFromBits(0x000FFFFFu, 0xFFFFFFFFu), -dtiny);
  EXPECT_EQ(CRandom::SignedFromBits(0x7FF00000u, 0u), -1.0);
  // The double takes v1 first: its low 20 bits are the high mantissa.
  EXPECT_EQ(CRandom::UniformFromBits(0x00080000u, 0u), 0.5);
  // The second word fills the low 32 bits of the 52-bit mantissa: 2^31 / 2^52 = 2^-21.
  EXPECT_EQ(CRandom::UniformFromBits(0u, 0x80000000u), std::ldexp(1.0, -21));
}

TEST(QuillanRandom, DistributionsDrawInOrder) {
  CRandom a(99), b(99);
  uint32_t v = b.Next();
  EXPECT_EQ(a.Uniform(), CRandom::UniformFromBits(v));
  // Two separate initializers fix the order of the draws; two Next calls as arguments of one
  // function could run in either order.
  uint32_t v1 = b.Next(), v2 = b.Next();
  EXPECT_EQ(a.SignedD(), CRandom::SignedFromBits(v1, v2));
  EXPECT_EQ(a.Sum(), b.Sum());

  // Fills write the values the single draws would return.
  CRandom f(5), g(5);
  float    uf[16];
  uint32_t raw[16];
  // f and g run on through all the fills without reseeding, so one draw too many or too few upsets
  // every later comparison.
  f.FillUniform(uf, 16);
  for (float x : uf)
    EXPECT_EQ(x, g.Uniform());
  f.Fill(raw, 16);
  for (uint32_t x : raw)
    EXPECT_EQ(x, g.Next());
  double ex[8];
  f.FillExponential(ex, 8, 2.0);
  for (double x : ex)
    EXPECT_EQ(x, g.ExponentialD(2.0));
  C3Vector sp[4];
  f.FillUnitSphere(sp, 4);
  for (const C3Vector& x : sp)
    EXPECT_EQ(x, g.UnitSphere());
  EXPECT_EQ(f.Sum(), g.Sum());
}

TEST(QuillanRandom, Exponential) {
  CRandom r(3);
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    float x = r.Exponential(2.0f);
    ASSERT_GE(x, 0.0f);
    sum += x;
  }
  // The argument is the mean, not the rate. The average of 20000 draws deviates by about 0.014,
  // well inside 0.1.
  EXPECT_NEAR(sum / 20000, 2.0, 0.1);
}

TEST(QuillanRandom, GaussianStatistics) {
  CRandom r(11);
  const int n = 20000;
  double s = 0, s2 = 0, d = 0, d2 = 0;
  for (int i = 0; i < n; ++i) {
    float g = r.Gaussian(1.0f, 2.0f);
    s += g;
    s2 += g * g;
    double h = r.GaussianD();
    d += h;
    d2 += h * h;
  }
  // The mean square includes the squared mean, about 4 + 1 = 5 here, which must come off. The
  // second series has mean 0 and needs no such step.
  double mean = s / n, var = s2 / n - mean * mean;
  EXPECT_NEAR(mean, 1.0, 0.06);
  EXPECT_NEAR(var, 4.0, 0.25);
  EXPECT_NEAR(d / n, 0.0, 0.03);
  EXPECT_NEAR(d2 / n, 1.0, 0.05);
}

TEST(QuillanRandom, GaussianPairsShareOneDraw) {
  CRandom r(21);
  // Empty the thread's cache, which an earlier draw may have left full.
  uint32_t start = r.Sum();
  (void)r.Gaussian();
  // An unchanged sum means the call used up a cached value and the cache is now empty. A changed
  // sum means it drew a new pair, whose other half must be taken too.
  if (r.Sum() != start)
    (void)r.Gaussian();
  uint32_t before = r.Sum();
  (void)r.Gaussian();          // a new pair: two values drawn
  uint32_t mid = r.Sum();
  (void)r.Gaussian();          // its cached half: nothing drawn
  EXPECT_NE(before, mid);
  EXPECT_EQ(mid, r.Sum());
}

TEST(QuillanRandom, UnitCircleAndSphere) {
  CRandom r(8);
  C3Vector mean;
  for (int i = 0; i < 10000; ++i) {
    C3Vector v = r.UnitSphere();
    ASSERT_NEAR(v.SquaredMag(), 1.0f, 1e-5f);
    mean += v;
    C2Vector c = r.UnitCircle();
    ASSERT_NEAR(c.SquaredMag(), 1.0f, 1e-5f);
  }
  mean *= 1.0f / 10000;
  // Directions spread evenly cancel out; the average's length would be around 0.01.
  EXPECT_LT(mean.Mag(), 0.05f);
}

TEST(QuillanRandom, ShuffleDrawsCountMinusOne) {
  for (uint32_t n : {0u, 1u, 2u, 5u, 64u}) {
    CRandom a(77), b(77);
    // The extra slot holds n as a sentinel behind the shuffled range, and keeps the buffer
    // non-null for n = 0, which Shuffle insists on.
    std::vector<uint32_t> v(n + 1);
    std::iota(v.begin(), v.end(), 0u);
    a.Shuffle(v.data(), n);
    // Counting from 1 gives n - 1 draws and none for 0, where an unsigned n - 1 would wrap.
    for (uint32_t k = 1; k < n; ++k)
      b.Next();
    EXPECT_EQ(a.Sum(), b.Sum()) << n;
    EXPECT_EQ(a.Cursors(), b.Cursors()) << n;
    EXPECT_EQ(v[n], n);   // nothing past the count touched
    std::sort(v.begin(), v.begin() + n);
    for (uint32_t k = 0; k < n; ++k)
      EXPECT_EQ(v[k], k);
  }
}

TEST(QuillanRandom, ShuffleEveryElementType) {
  CRandom r(4);
  char text[] = "abcdefghijklmnop";
  r.Shuffle(text);
  std::string s(text);
  // A terminator moved into the text would make the string shorter than 16.
  EXPECT_EQ(s.size(), 16u);
  EXPECT_NE(s, "abcdefghijklmnop");
  std::sort(s.begin(), s.end());
  EXPECT_EQ(s, "abcdefghijklmnop");

  uint8_t  b8[40];
  uint16_t b16[40];
  uint64_t b64[40];
  for (int i = 0; i < 40; ++i) {
    b8[i]  = static_cast<uint8_t>(i);
    b16[i] = static_cast<uint16_t>(0x1000 + i);
    // Both 32-bit halves carry i, so exchanging only one half would leave a mismatched pair.
    b64[i] = 0x100000000ull * i + i;
  }
  r.Shuffle(b8, 40);
  r.Shuffle(b16, 40);
  r.Shuffle(b64, 40);
  std::sort(b8, b8 + 40);
  std::sort(b16, b16 + 40);
  std::sort(b64, b64 + 40);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(b8[i], i);
    EXPECT_EQ(b16[i], 0x1000 + i);
    EXPECT_EQ(b64[i], 0x100000000ull * i + i);   // whole elements exchanged
  }
}

TEST(QuillanRandom, SmallShuffleReachesEveryOrder) {
  CRandom r(1);
  std::vector<int> seen(6);
  for (int i = 0; i < 6000; ++i) {
    uint8_t v[3] = {0, 1, 2};
    r.Shuffle(v, 3);
    // Numbers the six orders 0 to 5: the first element picks a pair, the order of the other two
    // picks within it. {0, 1, 2} gives 0, {0, 2, 1} gives 1 and {2, 1, 0} gives 5.
    ++seen[v[0] * 2 + (v[1] > v[2])];
  }
  for (int n : seen)
    EXPECT_GT(n, 850);
}
