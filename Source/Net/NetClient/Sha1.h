// Sha1: the Secure Hash Algorithm of FIPS 180-1, for the login proof. Input may arrive in pieces
// of any size; the digest is 20 bytes, the chaining values most significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t SHA1_DIGEST_SIZE = 20;
constexpr uint32_t SHA1_BLOCK_SIZE  = 64;

// ---- types ---------------------------------------------------------------------------------------
struct SHA1_CONTEXT {
  uint32_t              state[5];     // chaining values
  uint32_t              count[2];     // bits hashed: low, high
  uint8_t               buffer[SHA1_BLOCK_SIZE];
};

// ---- interface -----------------------------------------------------------------------------------
void SHA1Init  (SHA1_CONTEXT* context);
void SHA1Update(SHA1_CONTEXT* context, const void* bytes, size_t count);
// Pads, appends the length and writes the digest; the context is wiped.
void SHA1Final (uint8_t digest[SHA1_DIGEST_SIZE], SHA1_CONTEXT* context);
