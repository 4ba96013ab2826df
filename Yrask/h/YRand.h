// YRand: the C runtime's rand() and srand() as the program was written against them, the same on
// every platform: RAND_MAX 32767 and one generator state per thread, 1 until the thread seeds it.
// Each call steps x = x * 214013 + 2531011 (32 bits) and yields (x >> 16) & 0x7FFF.
// Callers that expect rand() (particles, animation, the network's random bytes) use these, never
// the system's rand().
#pragma once

#include <cstdint>

constexpr int      YRAND_MAX = 32767;

// Receives the seed of every YSRand and returns the seed to use (tests pin sequences with it).
typedef uint32_t (*YRANDSEEDHOOK)(uint32_t seed);

// ---- generator -------------------------------------------------------------------------------
int      YRand           ();                    // 0 .. YRAND_MAX, from the calling thread's state
void     YSRand          (uint32_t seed);       // the calling thread's state becomes the seed
void     YRandSetSeedHook(YRANDSEEDHOOK hook);  // null removes it
