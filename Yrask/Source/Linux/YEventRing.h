// The free numbers of one event pool: a ring of twice as many slots as numbers, with a cursor
// for allocations and one for frees. Each slot carries at most one number from a free to an
// allocation: an allocation claims the slot after the allocation cursor and waits until it holds
// a number, a free claims the slot after the free cursor and waits until it is empty. Numbers are
// interchangeable, so which free fills which allocation's slot does not matter, and a thread held
// between its claim and its step over any number of laps leaves every slot a channel still.
#pragma once

#include "YRWLock.h"

#include <atomic>
#include <cstdint>
#include <sched.h>

inline void YSpinStep() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  for (int i = 0; i < 40; ++i)
    __asm__ __volatile__("nop");
#endif
}

class YEventRing {
public:
  static constexpr uint32_t NUMBERS = YRWLOCK_EVENTS;
  static constexpr uint32_t SLOTS   = YRWLOCK_RINGSLOTS;
  static constexpr uint32_t NONE    = ~0u;
  static_assert((SLOTS & (SLOTS - 1)) == 0 && SLOTS >= 2 * NUMBERS, "a power of two, room for every number");

  // Every number free: 1 to NUMBERS, shifted up by YRWLOCK_EVENTSHIFT. A wait yields the core
  // after every spinCount spins. Not safe while other threads use the ring.
  void Reset(uint32_t spinCount) {
    m_spinCount = spinCount ? spinCount : 1;
    for (uint32_t i = 0; i < SLOTS; ++i)
      m_ring[i].store(i < NUMBERS ? (i + 1) << YRWLOCK_EVENTSHIFT : 0, std::memory_order_relaxed);
    m_allocCursor.store(SLOTS - 1, std::memory_order_relaxed);
    m_freeCursor.store(NUMBERS - 1, std::memory_order_relaxed);
    m_freeCount.store(static_cast<int32_t>(NUMBERS));
  }

  // The slot this allocation takes its number from, or NONE when every number is out.
  uint32_t Claim() {
    if (m_freeCount.fetch_sub(1) <= 0) {
      m_freeCount.fetch_add(1);
      return NONE;
    }
    return (m_allocCursor.fetch_add(1) + 1) & (SLOTS - 1);
  }

  // The number in the claimed slot, once a free has put one there.
  uint32_t Take(uint32_t slot) {
    std::atomic<uint32_t>& cell = m_ring[slot];
    for (uint32_t tries = 1;; ++tries) {
      // Another allocation of a later lap may be waiting on the same slot.
      if (cell.load(std::memory_order_relaxed))
        if (uint32_t number = cell.exchange(0, std::memory_order_acquire))
          return number;
      Pause(tries);
    }
  }

  uint32_t Alloc() {
    uint32_t slot = Claim();
    return slot == NONE ? 0 : Take(slot);
  }

  // False (and nothing changes) when every number is already free.
  bool Free(uint32_t number) {
    if (m_freeCount.fetch_add(1) >= static_cast<int32_t>(NUMBERS)) {
      m_freeCount.fetch_sub(1);
      return false;
    }
    std::atomic<uint32_t>& cell = m_ring[(m_freeCursor.fetch_add(1) + 1) & (SLOTS - 1)];
    // A number still in the slot is owed to an allocation that has claimed the slot already
    // (frees claim at most NUMBERS slots ahead of allocations), so the slot empties.
    for (uint32_t tries = 1;; ++tries) {
      uint32_t empty = 0;
      if (!cell.load(std::memory_order_relaxed) && cell.compare_exchange_strong(empty, number, std::memory_order_release))
        return true;
      Pause(tries);
    }
  }

  int32_t  FreeCount() const { return m_freeCount.load(std::memory_order_relaxed); }
  // Slots claimed so far by allocations and by frees, counted from Reset.
  uint32_t AllocClaims() const { return m_allocCursor.load() - (SLOTS - 1); }
  uint32_t FreeClaims() const { return m_freeCursor.load() - (NUMBERS - 1); }

private:
  void Pause(uint32_t tries) const {
    YSpinStep();
    if (tries % m_spinCount == 0)
      sched_yield();
  }

  std::atomic<uint32_t> m_ring[SLOTS];
  std::atomic<uint32_t> m_allocCursor{SLOTS - 1};
  std::atomic<uint32_t> m_freeCursor{NUMBERS - 1};
  std::atomic<int32_t>  m_freeCount{0};
  uint32_t              m_spinCount = 1;
};
