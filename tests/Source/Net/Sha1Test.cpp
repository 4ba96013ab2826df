/*
 * Checks the SHA-1 functions against known digests, feeding each text in pieces of several sizes.
 * Digest runs Init, Update for each piece and Final on one context, and Hex turns the result into
 * text for comparison. The piece size must never change the digest.
 */
#include "Net/NetClient/Sha1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Hex(const uint8_t* d, size_t n) {
  std::string s;
  // Two hex digits and the terminator.
  char        b[3];
  for (size_t i = 0; i < n; ++i) {
    snprintf(b, sizeof b, "%02x", d[i]);
    s += b;
  }
  return s;
}

std::string Digest(const std::string& text, size_t piece) {
  SHA1_CONTEXT c;
  SHA1Init(&c);
  // An empty text makes no Update call at all, so its digest comes from Init and Final alone.
  for (size_t at = 0; at < text.size(); at += piece)
    SHA1Update(&c, text.data() + at, std::min(piece, text.size() - at));
  uint8_t d[SHA1_DIGEST_SIZE];
  SHA1Final(d, &c);
  return Hex(d, sizeof d);
}

// The test vectors of FIPS 180-1, fed whole and in pieces around the block size.
TEST(Sha1, FipsVectorsInAnyPieces) {
  struct Row {
    std::string text;
    const char* digest;
  };
  const Row rows[] = {
    {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
  };
  // 63, 64 and 65 lie around the 64-byte block; the last size exceeds every text, which is then
  // fed whole.
  const size_t pieces[] = {1, 63, 64, 65, 1u << 20};
  for (const Row& r : rows)
    for (size_t piece : pieces)
      EXPECT_EQ(Digest(r.text, piece), r.digest) << r.text.size() << " bytes in pieces of " << piece;
}

// Lengths around the padding boundary (55, 56, 63, 64 bytes) need one or two final blocks.
TEST(Sha1, PaddingBoundaries) {
  // Padding needs at least 9 bytes: 55 + 9 = 64 fills one block, while 56 + 9 = 65 spills into a
  // second.
  struct Row {
    size_t      length;
    const char* digest;
  };
  // Digests of that many 'a' bytes.
  const Row rows[] = {
    {55, "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
    {56, "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
    {63, "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
    {64, "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
  };
  for (const Row& r : rows)
    for (size_t piece : {(size_t)1, (size_t)7, r.length})
      EXPECT_EQ(Digest(std::string(r.length, 'a'), piece), r.digest) << r.length;
}

}  // namespace
