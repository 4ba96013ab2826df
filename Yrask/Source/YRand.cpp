// The C runtime's generator pair with a state per thread.
#include "YRand.h"

#include <atomic>

namespace {

thread_local uint32_t      s_state = 1;
std::atomic<YRANDSEEDHOOK> s_seedHook{nullptr};

}  // namespace

int YRand() {
  s_state = s_state * 214013u + 2531011u;
  return (int)((s_state >> 16) & 0x7FFF);
}

void YSRand(uint32_t seed) {
  YRANDSEEDHOOK hook = s_seedHook.load(std::memory_order_acquire);
  s_state = hook ? hook(seed) : seed;
}

void YRandSetSeedHook(YRANDSEEDHOOK hook) { s_seedHook.store(hook, std::memory_order_release); }
