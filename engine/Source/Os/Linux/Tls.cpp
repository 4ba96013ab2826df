// Each slot pairs a per-thread value with the generation of the allocation that wrote it; a
// value of an older generation reads as null, so a reused index starts empty in every thread.
#include "Os/Tls.h"

#include "YErr.h"

#include <atomic>

namespace {

struct TLSENTRY {
  void*     value;
  uint32_t  generation;
};

std::atomic<uint64_t>       s_used{0};                    // bit i: slot i allocated
std::atomic<uint32_t>       s_generation[OS_TLS_SLOTS];   // bumped at every alloc and free
thread_local TLSENTRY       t_entries[OS_TLS_SLOTS];

constexpr uint64_t          s_allSlots = (1ull << OS_TLS_SLOTS) - 1;

}  // namespace

uint32_t OsTlsAlloc() {
  uint64_t used = s_used.load();
  for (;;) {
    uint64_t free = ~used & s_allSlots;
    if (!free) {
      YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "tlsIndex!=(DWORD)-1", 0, 1);
      return OS_TLS_INVALID;
    }
    uint32_t index = (uint32_t)__builtin_ctzll(free);
    if (s_used.compare_exchange_weak(used, used | (1ull << index))) {
      s_generation[index].fetch_add(1);
      return index;
    }
  }
}

int OsTlsFree(uint32_t index) {
  YASSERT(index<(64-1));
  if (index >= OS_TLS_SLOTS)
    return 0;
  s_generation[index].fetch_add(1);
  uint64_t bit = 1ull << index;
  return (s_used.fetch_and(~bit) & bit) ? 1 : 0;
}

void* OsTlsGetValue(uint32_t index) {
  YASSERT(index<(64-1));
  if (index >= OS_TLS_SLOTS)
    return nullptr;
  const TLSENTRY& entry = t_entries[index];
  return entry.generation == s_generation[index].load(std::memory_order_relaxed) ? entry.value : nullptr;
}

int OsTlsSetValue(uint32_t index, void* value) {
  YASSERT(index<(64-1));
  if (index >= OS_TLS_SLOTS)
    return 0;
  TLSENTRY& entry = t_entries[index];
  entry.value      = value;
  entry.generation = s_generation[index].load(std::memory_order_relaxed);
  return 1;
}
