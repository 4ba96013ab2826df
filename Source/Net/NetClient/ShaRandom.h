// ShaRandom: random bytes from SHA-1. Seeding hashes the time, a seed value and one value of the
// utility library's rand (after seeding it with the value) into seed A, copied to seed B; each
// new block is SHA-1 over seed A, the previous block and seed B. Also SHA_Interleave, the
// interleaved hash of RFC 2945. Not thread-safe: one generator per user.
#pragma once

#include "Net/NetClient/Sha1.h"

#include <cstddef>
#include <cstdint>

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t SHA_INTERLEAVE_SIZE = 2 * SHA1_DIGEST_SIZE;

// ---- ShaRandom -----------------------------------------------------------------------------------
class ShaRandom {
public:
                        ShaRandom();

  // Reseeds the calling thread's YRand with value as a side effect.
  void                  Seed(uint32_t value);
  void                  Generate(void* destination, size_t count);

private:
  uint8_t               m_seedA[SHA1_DIGEST_SIZE];
  uint8_t               m_seedB[SHA1_DIGEST_SIZE];
  uint8_t               m_block[SHA1_DIGEST_SIZE];
  int32_t               m_remaining;   // bytes at the end of m_block not yet handed out
};

// The process-wide generator; the client services seed it at start-up.
extern ShaRandom g_shaRandom;

// ---- interleaved hash ----------------------------------------------------------------------------
void SHA_Interleave(uint8_t output[SHA_INTERLEAVE_SIZE], const void* bytes, size_t count);
