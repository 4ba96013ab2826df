// DpkConstants: the archive format's fixed values that this project chose. The reader, the
// writer and every tool take them from here; an archive made with other values does not open.
#pragma once

#include <cstdint>

constexpr uint32_t DPK_HASH_START_A     = 0x51F0A3C7;   // running value A of the name hash
constexpr uint32_t DPK_HASH_START_B     = 0x2D9E6B15;   // running value B of the name hash
constexpr uint32_t DPK_SCRAMBLE_SEED    = 0x00D9C5A1;   // generator state before the first draw
constexpr uint32_t DPK_SCRAMBLE_MUL     = 1664525;      // generator: x = x * MUL + ADD (mod 2^32)
constexpr uint32_t DPK_SCRAMBLE_ADD     = 1013904223;   // a draw is the state's high 16 bits
constexpr uint32_t DPK_CIPHER_START     = 0x6C1B7D2E;   // running value R at the first word
constexpr uint32_t DPK_CIPHER_KEYADD    = 0x3A5C9F01;   // key step: ((~K << 21) + KEYADD) | (K >> 11)
constexpr const char* DPK_HASHTABLE_NAME  = "(dpk hash table)";    // its type-3 hash keys the hash table
constexpr const char* DPK_BLOCKTABLE_NAME = "(dpk block table)";   // its type-3 hash keys the block table
