/*
 * Exercises the thread-local slot table: allocation up to its limit, reuse of a freed index,
 * separate values per thread, and rejected indices. Slots are shared by the whole process, so the
 * tests free what they allocate; the first one expects numbering to start at 0.
 */
#include "Os/Tls.h"

#include "OsTestSupport.h"
#include "YErr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Tls, SixtyThreeSlotsThenTheFailureValue) {
  AssertionsReturn capture;
  std::vector<uint32_t> indices;
  for (uint32_t i = 0; i < OS_TLS_SLOTS; ++i)
    indices.push_back(OsTlsAlloc());
  for (uint32_t i = 0; i < OS_TLS_SLOTS; ++i)
    EXPECT_EQ(indices[i], i);
  EXPECT_EQ(capture.Count(YERR_ASSERTION), 0u);
  EXPECT_EQ(OsTlsAlloc(), OS_TLS_INVALID);
  ASSERT_EQ(capture.Count(YERR_ASSERTION), 1u);
  EXPECT_EQ(capture.Reports()[0].text, "tlsIndex!=(DWORD)-1");
  // With the other slots taken, the freed 17 is the only index the next allocation can return.
  EXPECT_TRUE(OsTlsFree(17));
  EXPECT_EQ(OsTlsAlloc(), 17u);
  for (uint32_t index : indices)
    EXPECT_TRUE(OsTlsFree(index));
}

TEST(Tls, ValuesArePerThreadAndFreshSlotsStartEmpty) {
  uint32_t index = OsTlsAlloc();
  ASSERT_NE(index, OS_TLS_INVALID);
  int mine = 1, theirs = 2;
  EXPECT_TRUE(OsTlsSetValue(index, &mine));
  // Starts non-null, so a null afterwards proves that the new thread really read an empty slot.
  void* seen = &theirs;
  std::thread other([&] {
    seen = OsTlsGetValue(index);
    OsTlsSetValue(index, &theirs);
    EXPECT_EQ(OsTlsGetValue(index), &theirs);
  });
  other.join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(OsTlsGetValue(index), &mine);
  OsTlsFree(index);
  uint32_t again = OsTlsAlloc();
  EXPECT_EQ(again, index);
  EXPECT_EQ(OsTlsGetValue(again), nullptr);   // the old value does not leak into the new slot
  OsTlsFree(again);
}

TEST(Tls, IndexOutsideTheTableIsAnAssertion) {
  AssertionsReturn capture;
  // Valid indices end at 62, so 63 is the first one refused.
  EXPECT_EQ(OsTlsGetValue(63), nullptr);
  EXPECT_FALSE(OsTlsSetValue(63, &capture));
  EXPECT_FALSE(OsTlsFree(OS_TLS_INVALID));
  ASSERT_EQ(capture.Count(YERR_ASSERTION), 3u);
  EXPECT_EQ(capture.Reports()[0].text, "index<(64-1)");
}
