/*
 * Produces a byte stream by hashing a seed, the previous block and the seed again, 20 bytes at a
 * time, and separately derives a 40-byte value from two interleaved digests. Seed resets the
 * stream, and Generate carries unused bytes over to the next call.
 */
#include "Net/NetClient/ShaRandom.h"

#include "YErr.h"
#include "YRand.h"

#include <cstring>
#include <ctime>
#include <strings.h>

ShaRandom g_shaRandom;

namespace {

void PutLE(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = (uint8_t)(v >> (8 * i));
}

}  // namespace

ShaRandom::ShaRandom() : m_remaining(0) {
  memset(m_seedA, 0, sizeof m_seedA);
  memset(m_seedB, 0, sizeof m_seedB);
  memset(m_block, 0, sizeof m_block);
}

void ShaRandom::Seed(uint32_t value) {
  uint32_t now = (uint32_t)time(nullptr);
  YSRand(value);
  uint32_t r = (uint32_t)YRand();
  uint8_t  material[12];
  PutLE(material, now);
  PutLE(material + 4, value);
  PutLE(material + 8, r);
  SHA1_CONTEXT sha;
  SHA1Init(&sha);
  SHA1Update(&sha, material, sizeof material);
  SHA1Final(m_seedA, &sha);
  memcpy(m_seedB, m_seedA, sizeof m_seedB);
  memset(m_block, 0, sizeof m_block);
  // Nothing is left over, so the next Generate hashes a new block before it hands out bytes.
  m_remaining = 0;
}

void ShaRandom::Generate(void* destination, size_t count) {
  if (!count)
    return;
  YPARAMCHECK(destination, "destination");
  uint8_t* out = static_cast<uint8_t*>(destination);
  // With 5 bytes left and 12 wanted, it copies the last 5, hashes a new block, copies 7 from its
  // start and leaves 13.
  while (count > (size_t)m_remaining) {
    memcpy(out, m_block + SHA1_DIGEST_SIZE - m_remaining, (size_t)m_remaining);
    out += m_remaining;
    count -= (size_t)m_remaining;
    SHA1_CONTEXT sha;
    SHA1Init(&sha);
    SHA1Update(&sha, m_seedA, sizeof m_seedA);
    SHA1Update(&sha, m_block, sizeof m_block);
    SHA1Update(&sha, m_seedB, sizeof m_seedB);
    SHA1Final(m_block, &sha);
    m_remaining = SHA1_DIGEST_SIZE;
  }
  memcpy(out, m_block + SHA1_DIGEST_SIZE - m_remaining, count);
  m_remaining -= (int32_t)count;
}

void SHA_Interleave(uint8_t output[SHA_INTERLEAVE_SIZE], const void* bytes, size_t count) {
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  while (count && !*in) {
    ++in;
    --count;
  }
  // An odd length loses one more leading byte, so both halves are equal: 00 01 02 03 becomes 02
  // 03, with 02 going to even and 03 to odd.
  if (count & 1) {
    ++in;
    --count;
  }
  SHA1_CONTEXT even, odd;
  SHA1Init(&even);
  SHA1Init(&odd);
  for (size_t i = 0; i < count; i += 2) {
    SHA1Update(&even, in + i, 1);
    SHA1Update(&odd, in + i + 1, 1);
  }
  uint8_t g[SHA1_DIGEST_SIZE], h[SHA1_DIGEST_SIZE];
  SHA1Final(g, &even);
  SHA1Final(h, &odd);
  for (uint32_t i = 0; i < SHA1_DIGEST_SIZE; ++i) {
    output[2 * i]     = g[i];
    output[2 * i + 1] = h[i];
  }
  explicit_bzero(g, sizeof g);
  explicit_bzero(h, sizeof h);
}
