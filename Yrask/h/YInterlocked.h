// YInterlocked: the library's atomic operations on 32-bit and 64-bit words, all sequentially
// consistent, and the split 64-bit counter (two 32-bit halves, each updated atomically; a reader
// may briefly see the halves out of step).
#pragma once

#include <cstdint>
#include <type_traits>

// ---- types --------------------------------------------------------------------------------------
struct YSPLITCOUNTER {
  // Low 32 bits of the count. The pair stands for high * 2^32 + low, and each wrap of this half is
  // carried into high by whichever call caused it.
  volatile uint32_t low;
  volatile uint32_t high;
};

// Value arguments take the word's type, so literals need no cast.
template <class W> using YWORD = std::type_identity_t<W>;

// ---- 32-bit words (signed and unsigned) ---------------------------------------------------------
template <class W> W  YInterlockedIncrement      (volatile W* word);                 // new value
template <class W> W  YInterlockedDecrement      (volatile W* word);                 // new value
template <class W> W  YInterlockedExchange       (volatile W* word, YWORD<W> value);        // old value
// Returns the value found in the word, whether or not the store took place. The exchange happened
// exactly when the result equals comparand.
template <class W> W  YInterlockedCompareExchange(volatile W* word, YWORD<W> value, YWORD<W> comparand);
template <class W> W  YInterlockedExchangeAdd    (volatile W* word, YWORD<W> amount);       // old value
template <class W> W  YInterlockedExchangeSub    (volatile W* word, YWORD<W> amount);       // old value
template <class P> P* YInterlockedCompareExchangePointer(P* volatile* word, P* value, P* comparand);

// ---- 64-bit words -------------------------------------------------------------------------------
template <class W> W  YInterlockedIncrement64        (volatile W* word);             // new value
template <class W> W  YInterlockedDecrement64        (volatile W* word);             // new value
// The 32-bit amount is sign-extended, so a negative one moves the word the other way. Amounts
// outside the int32_t range need the Wide form. Returns the old value, as the other three below
// do.
template <class W> W  YInterlockedExchangeAdd64      (volatile W* word, int32_t amount);
template <class W> W  YInterlockedExchangeSub64      (volatile W* word, int32_t amount);
template <class W> W  YInterlockedExchangeAdd64Wide  (volatile W* word, int64_t amount);
template <class W> W  YInterlockedExchangeSub64Wide  (volatile W* word, int64_t amount);
template <class W> W  YInterlockedRead64             (volatile W* word);
template <class W> W  YInterlockedExchange64         (volatile W* word, YWORD<W> value);    // old value
template <class W> W  YInterlockedCompareExchange64  (volatile W* word, YWORD<W> value, YWORD<W> comparand);

// ---- split counters -----------------------------------------------------------------------------
void YSplitCounterIncrement(YSPLITCOUNTER* counter);
// Taking more than the counter holds wraps it modulo 2^64: one below 0 leaves both halves at
// 0xFFFFFFFF.
void YSplitCounterDecrement(YSPLITCOUNTER* counter);
void YSplitCounterAdd      (YSPLITCOUNTER* counter, uint32_t amount);
void YSplitCounterSub      (YSPLITCOUNTER* counter, uint32_t amount);
void YSplitCounterAdd64    (YSPLITCOUNTER* counter, uint64_t amount);
void YSplitCounterSub64    (YSPLITCOUNTER* counter, uint64_t amount);
uint64_t YSplitCounterRead (const YSPLITCOUNTER* counter);   // the halves as last seen

// =================================================================================================
// Implementation
// =================================================================================================

namespace YInterlockedInt {
// Size and integral type are both required, so pointers, enums and floating-point words of the
// right size are rejected at compile time.
template <class W, int BYTES>
constexpr bool Is = sizeof(W) == BYTES && std::is_integral_v<W>;
}

#define YINTERLOCKED_32(W) static_assert(YInterlockedInt::Is<W, 4>, "a 32-bit integer word")
#define YINTERLOCKED_64(W) static_assert(YInterlockedInt::Is<W, 8>, "a 64-bit integer word")

template <class W> inline W YInterlockedIncrement(volatile W* word) {
  YINTERLOCKED_32(W);
  return __atomic_add_fetch(word, 1, __ATOMIC_SEQ_CST);
}
template <class W> inline W YInterlockedDecrement(volatile W* word) {
  YINTERLOCKED_32(W);
  return __atomic_sub_fetch(word, 1, __ATOMIC_SEQ_CST);
}
template <class W> inline W YInterlockedExchange(volatile W* word, YWORD<W> value) {
  YINTERLOCKED_32(W);
  return __atomic_exchange_n(word, value, __ATOMIC_SEQ_CST);
}
template <class W> inline W YInterlockedCompareExchange(volatile W* word, YWORD<W> value, YWORD<W> comparand) {
  YINTERLOCKED_32(W);
  // The builtin writes the value it saw into comparand when the compare fails and leaves comparand
  // alone when it succeeds, so comparand is the old value either way. With value 9 and comparand
  // 5, a word of 5 becomes 9 and 5 is returned; a word of 7 stays and 7 is returned. The false
  // asks for the strong form, which does not fail spuriously.
  __atomic_compare_exchange_n(word, &comparand, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
template <class W> inline W YInterlockedExchangeAdd(volatile W* word, YWORD<W> amount) {
  YINTERLOCKED_32(W);
  return __atomic_fetch_add(word, amount, __ATOMIC_SEQ_CST);
}
template <class W> inline W YInterlockedExchangeSub(volatile W* word, YWORD<W> amount) {
  YINTERLOCKED_32(W);
  return __atomic_fetch_sub(word, amount, __ATOMIC_SEQ_CST);
}
// P is deduced from all three arguments, so a bare nullptr does not compile here; pass a typed
// null pointer.
template <class P> inline P* YInterlockedCompareExchangePointer(P* volatile* word, P* value, P* comparand) {
  __atomic_compare_exchange_n(word, &comparand, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

// The 64-bit operations are compare-exchange loops on the whole word.
namespace YInterlockedInt {
// Returns the value that was replaced. Under contention change runs once per attempt, so it must
// depend only on its argument and have no side effects.
template <class W, class F> inline W Update64(volatile W* word, F change) {
  W old = __atomic_load_n(word, __ATOMIC_SEQ_CST);
  // A failed exchange reloads old with the word's present value, so the next attempt computes
  // change from fresh data and no other thread's update is lost.
  while (!__atomic_compare_exchange_n(word, &old, change(old), false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {}
  return old;
}
}  // namespace YInterlockedInt

template <class W> inline W YInterlockedIncrement64(volatile W* word) {
  YINTERLOCKED_64(W);
  // Update64 gives the old value; the 1 added outside turns it into the new one without reading
  // the word again, which another thread may have changed by then.
  return YInterlockedInt::Update64(word, [](W v) { return (W)((uint64_t)v + 1); }) + 1;
}
template <class W> inline W YInterlockedDecrement64(volatile W* word) {
  YINTERLOCKED_64(W);
  return YInterlockedInt::Update64(word, [](W v) { return (W)((uint64_t)v - 1); }) - 1;
}
template <class W> inline W YInterlockedExchangeAdd64(volatile W* word, int32_t amount) {
  // The size check is left to the Wide form.
  return YInterlockedExchangeAdd64Wide(word, (int64_t)amount);
}
template <class W> inline W YInterlockedExchangeSub64(volatile W* word, int32_t amount) {
  return YInterlockedExchangeSub64Wide(word, (int64_t)amount);
}
template <class W> inline W YInterlockedExchangeAdd64Wide(volatile W* word, int64_t amount) {
  YINTERLOCKED_64(W);
  // The sum is formed in uint64_t, where wrapping is defined even if W is signed. A word of 10
  // with amount -3 adds 2^64 - 3 and ends at 7.
  return YInterlockedInt::Update64(word, [amount](W v) { return (W)((uint64_t)v + (uint64_t)amount); });
}
template <class W> inline W YInterlockedExchangeSub64Wide(volatile W* word, int64_t amount) {
  YINTERLOCKED_64(W);
  return YInterlockedInt::Update64(word, [amount](W v) { return (W)((uint64_t)v - (uint64_t)amount); });
}
template <class W> inline W YInterlockedRead64(volatile W* word) {
  YINTERLOCKED_64(W);
  // One load of the whole word, so the two halves always belong together, unlike
  // YSplitCounterRead.
  return __atomic_load_n(word, __ATOMIC_SEQ_CST);
}
template <class W> inline W YInterlockedExchange64(volatile W* word, YWORD<W> value) {
  YINTERLOCKED_64(W);
  // The new value ignores the old one; the loop is there to learn exactly which value was
  // replaced.
  return YInterlockedInt::Update64(word, [value](W) { return value; });
}
template <class W> inline W YInterlockedCompareExchange64(volatile W* word, YWORD<W> value, YWORD<W> comparand) {
  YINTERLOCKED_64(W);
  // A single attempt, not a loop: a mismatch is reported through the returned value and retrying
  // is up to the caller.
  __atomic_compare_exchange_n(word, &comparand, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

// The carry (or borrow) of the low half goes to the high half in a second atomic step.
inline void YSplitCounterAdd(YSPLITCOUNTER* counter, uint32_t amount) {
  // The fetched old value is this call's own, so among concurrent adders each wrap of low is seen
  // by exactly one of them and carried once.
  uint32_t old = __atomic_fetch_add(&counter->low, amount, __ATOMIC_SEQ_CST);
  // The 32-bit sum is smaller than old only when it wrapped. From 0xFFFFFFF0, adding 0x20 gives
  // 0x10, so high goes up by one.
  if (old + amount < old)
    __atomic_fetch_add(&counter->high, 1u, __ATOMIC_SEQ_CST);
}
inline void YSplitCounterSub(YSPLITCOUNTER* counter, uint32_t amount) {
  uint32_t old = __atomic_fetch_sub(&counter->low, amount, __ATOMIC_SEQ_CST);
  // A borrow is due when low held less than amount. With high 1 and low 5, taking 8 leaves low at
  // 0xFFFFFFFD and high at 0; until the second step a reader sees a count 2^32 too large.
  if (old < amount)
    __atomic_fetch_sub(&counter->high, 1u, __ATOMIC_SEQ_CST);
}
inline void YSplitCounterIncrement(YSPLITCOUNTER* counter) { YSplitCounterAdd(counter, 1); }
inline void YSplitCounterDecrement(YSPLITCOUNTER* counter) { YSplitCounterSub(counter, 1); }
inline void YSplitCounterAdd64(YSPLITCOUNTER* counter, uint64_t amount) {
  // The cast keeps the low 32 bits, whose carry is handled by the call. Adding 0x100000005 to a
  // low of 0xFFFFFFFE leaves low at 3 and raises high twice, once for the carry and once below.
  YSplitCounterAdd(counter, (uint32_t)amount);
  if (amount >> 32)
    __atomic_fetch_add(&counter->high, (uint32_t)(amount >> 32), __ATOMIC_SEQ_CST);
}
inline void YSplitCounterSub64(YSPLITCOUNTER* counter, uint64_t amount) {
  // The borrow from the low half and the high half of amount are taken from high separately; the
  // order does not change the final count.
  YSplitCounterSub(counter, (uint32_t)amount);
  if (amount >> 32)
    __atomic_fetch_sub(&counter->high, (uint32_t)(amount >> 32), __ATOMIC_SEQ_CST);
}
inline uint64_t YSplitCounterRead(const YSPLITCOUNTER* counter) {
  // Two separate loads, so the result is exact only while no update is under way. If a carry falls
  // between them, 0xFFFFFFFF plus 1 can read as 0 instead of 2^32.
  uint32_t high = __atomic_load_n(&counter->high, __ATOMIC_SEQ_CST);
  uint32_t low  = __atomic_load_n(&counter->low, __ATOMIC_SEQ_CST);
  // high is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  return ((uint64_t)high << 32) | low;
}

#undef YINTERLOCKED_32
#undef YINTERLOCKED_64
