#include "Net/NetClient/ShaRandom.h"

#include "YRand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace {

void Sha(uint8_t out[SHA1_DIGEST_SIZE], const std::vector<uint8_t>& bytes) {
  SHA1_CONTEXT c;
  SHA1Init(&c);
  SHA1Update(&c, bytes.data(), bytes.size());
  SHA1Final(out, &c);
}

void PutLE(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i)
    v.push_back((uint8_t)(x >> (8 * i)));
}

// Seeding hashes time, value and one rand after srand(value); the first block is then
// SHA-1(A, 20 zero bytes, B), and it comes out the same whether taken whole or as 1 + 19.
TEST(ShaRandom, SeedAndFirstBlocks) {
  ShaRandom a;
  uint32_t  before, after;
  do {
    before = (uint32_t)time(nullptr);
    a.Seed(1234);
    after = (uint32_t)time(nullptr);
  } while (before != after);
  YSRand(1234);
  std::vector<uint8_t> material;
  PutLE(material, before);
  PutLE(material, 1234);
  PutLE(material, (uint32_t)YRand());
  uint8_t seed[SHA1_DIGEST_SIZE];
  Sha(seed, material);
  std::vector<uint8_t> first(seed, seed + 20);
  first.resize(40);
  first.insert(first.end(), seed, seed + 20);
  uint8_t block1[SHA1_DIGEST_SIZE];
  Sha(block1, first);
  std::vector<uint8_t> second(seed, seed + 20);
  second.insert(second.end(), block1, block1 + 20);
  second.insert(second.end(), seed, seed + 20);
  uint8_t block2[SHA1_DIGEST_SIZE];
  Sha(block2, second);

  ShaRandom b = a, c = a;
  uint8_t   whole[20], split[20], longer[45];
  a.Generate(whole, 20);
  b.Generate(split, 1);
  b.Generate(split + 1, 19);
  c.Generate(longer, 45);
  EXPECT_EQ(0, memcmp(whole, block1, 20));
  EXPECT_EQ(0, memcmp(split, block1, 20));
  EXPECT_EQ(0, memcmp(longer, block1, 20));
  EXPECT_EQ(0, memcmp(longer + 20, block2, 20));
  // Generating nothing changes nothing.
  a.Generate(nullptr, 0);
  b.Generate(whole, 5);
  EXPECT_EQ(0, memcmp(whole, longer + 20, 5));
}

// RFC 2945: leading zero bytes dropped, one more byte when the rest is odd, then the digests of
// the even- and odd-positioned bytes interleaved.
TEST(ShaRandom, Interleave) {
  const std::vector<uint8_t> input = {0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x00};
  // After the zeros: 11 22 33 44 55 66 77 00, even: E = 11 33 55 77, F = 22 44 66 00 (a zero
  // inside the rest stays).
  uint8_t g[20], h[20];
  Sha(g, {0x11, 0x33, 0x55, 0x77});
  Sha(h, {0x22, 0x44, 0x66, 0x00});
  uint8_t out[SHA_INTERLEAVE_SIZE];
  SHA_Interleave(out, input.data(), input.size());
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(out[2 * i], g[i]) << i;
    EXPECT_EQ(out[2 * i + 1], h[i]) << i;
  }
  // Seven bytes after the zero: the first goes too, E = 22 44 66, F = 33 55 77.
  const std::vector<uint8_t> odd = {0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  Sha(g, {0x22, 0x44, 0x66});
  Sha(h, {0x33, 0x55, 0x77});
  SHA_Interleave(out, odd.data(), odd.size());
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(out[2 * i], g[i]) << i;
    EXPECT_EQ(out[2 * i + 1], h[i]) << i;
  }
}

}  // namespace
