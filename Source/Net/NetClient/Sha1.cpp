/*
 * Computes SHA-1 digests incrementally. SHA1Init sets the chaining values, SHA1Update hashes whole
 * 64-byte blocks and keeps the remainder in the context, and SHA1Final pads through SHA1Update and
 * writes the result. A context must be initialised again after SHA1Final, which clears it.
 */
#include "Net/NetClient/Sha1.h"

#include <cstring>
#include <strings.h>

namespace {

// n must be 1 to 31, as a shift by 32 is undefined; the callers pass 1, 5 and 30.
uint32_t Rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

uint32_t LoadBE(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void Transform(uint32_t state[5], const uint8_t block[SHA1_BLOCK_SIZE]) {
  uint32_t w[80];
  for (int t = 0; t < 16; ++t)
    w[t] = LoadBE(block + 4 * t);
  for (int t = 16; t < 80; ++t)
    w[t] = Rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t temp = Rol(a, 5) + f + e + w[t] + k;
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = temp;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  // The schedule is derived from the input, and explicit_bzero is not optimised away as a plain
  // memset could be.
  explicit_bzero(w, sizeof w);
}

}  // namespace

void SHA1Init(SHA1_CONTEXT* context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xEFCDAB89;
  context->state[2] = 0x98BADCFE;
  context->state[3] = 0x10325476;
  context->state[4] = 0xC3D2E1F0;
  context->count[0] = context->count[1] = 0;
}

void SHA1Update(SHA1_CONTEXT* context, const void* bytes, size_t count) {
  const uint8_t* in   = static_cast<const uint8_t*>(bytes);
  // Bytes waiting in the buffer: after 70 bytes the count is 560 bits, and 70 & 63 gives 6.
  uint32_t       used = (context->count[0] >> 3) & (SHA1_BLOCK_SIZE - 1);
  uint64_t       bits = ((uint64_t)context->count[1] << 32 | context->count[0]) + ((uint64_t)count << 3);
  context->count[0] = (uint32_t)bits;
  context->count[1] = (uint32_t)(bits >> 32);
  if (used) {
    size_t take = SHA1_BLOCK_SIZE - used;
    if (count < take) {
      memcpy(context->buffer + used, in, count);
      return;
    }
    memcpy(context->buffer + used, in, take);
    Transform(context->state, context->buffer);
    in += take;
    count -= take;
  }
  for (; count >= SHA1_BLOCK_SIZE; in += SHA1_BLOCK_SIZE, count -= SHA1_BLOCK_SIZE)
    Transform(context->state, in);
  if (count)
    memcpy(context->buffer, in, count);
}

void SHA1Final(uint8_t digest[SHA1_DIGEST_SIZE], SHA1_CONTEXT* context) {
  uint8_t length[8];
  // Taken before padding, because SHA1Update also counts the pad bytes. The high word goes first,
  // most significant byte first.
  for (int i = 0; i < 8; ++i)
    length[i] = (uint8_t)(context->count[i < 4 ? 1 : 0] >> (8 * (3 - (i & 3))));
  static const uint8_t s_pad[SHA1_BLOCK_SIZE] = {0x80};
  uint32_t used = (context->count[0] >> 3) & (SHA1_BLOCK_SIZE - 1);
  // Pads to 56 modulo 64, leaving 8 bytes for the length. With 3 bytes used it adds 53; with 60
  // used it adds 60 and spills into a second block.
  SHA1Update(context, s_pad, used < 56 ? 56 - used : 120 - used);
  SHA1Update(context, length, sizeof length);
  for (uint32_t i = 0; i < SHA1_DIGEST_SIZE; ++i)
    digest[i] = (uint8_t)(context->state[i >> 2] >> (8 * (3 - (i & 3))));
  explicit_bzero(context, sizeof *context);
}
