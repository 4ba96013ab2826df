/*
 * Checks runtime options by writing them with YOptionSet and reading them back with YOptionGet,
 * and for some by asking the module that acts on them. The options are state of the whole process,
 * so a value set in one test is what a later test reads. Get and Set wrap the four-byte case; the
 * eight-byte options call the functions directly.
 */
#include "YErr.h"
#include "YLog.h"
#include "YMem.h"
#include "YOption.h"
#include "YStr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The 0xDEAD start value shows up in the result if a call reports success without writing.
uint32_t Get(uint32_t id) {
  uint32_t v = 0xDEAD;
  size_t size = sizeof v;
  EXPECT_TRUE(YOptionGet(id, &v, &size)) << id;
  EXPECT_EQ(size, 4u);
  return v;
}

int Set(uint32_t id, uint32_t v) { return YOptionSet(id, &v, sizeof v); }

}  // namespace

TEST(YOption, SwitchesReachTheirModules) {
  struct Row {
    uint32_t id;
    int (*read)();
  } rows[] = {
      {YOPTION_ERR_DEBUGOUTPUT, YErrGetDebugErrorOutput},
      {YOPTION_MEM_DEBUGOUTPUT, YMemGetDebugErrorOutput},
      {YOPTION_LOGECHO, YLogGetDebugOutput},
      {YOPTION_NOERRORLOGS, YErrGetNoLogs},
      {YOPTION_POSITIONALPRINTF, YStrGetPositionalPrintf},
      {YOPTION_ALIGNREADS, nullptr},
      {YOPTION_ARCHIVEFLAG, nullptr},
  };
  // Both 1 and 0 are written, so a write that does nothing fails on one of them whatever the
  // option held before. The saved value goes back at the end because other tests rely on starting
  // values.
  for (const Row& r : rows) {
    uint32_t saved = Get(r.id);
    for (uint32_t v : {1u, 0u}) {
      ASSERT_TRUE(Set(r.id, v)) << r.id;
      EXPECT_EQ(YErrGetLastError(), 0u);
      EXPECT_EQ(Get(r.id), v) << r.id;
      if (r.read) {
        EXPECT_EQ(uint32_t(r.read()), v) << r.id;
      }
    }
    Set(r.id, saved);
  }
  // Switches store nonzero as 1.
  ASSERT_TRUE(Set(YOPTION_ARCHIVEFLAG, 7));
  EXPECT_EQ(Get(YOPTION_ARCHIVEFLAG), 1u);
  // This option keeps the number itself: 7 stays 7, where the archive flag turned it into 1.
  ASSERT_TRUE(Set(YOPTION_ALIGNREADS, 7));
  EXPECT_EQ(Get(YOPTION_ALIGNREADS), 7u);
  Set(YOPTION_ALIGNREADS, 0);
}

TEST(YOption, ArchiveFlagStartsOn) { EXPECT_EQ(Get(YOPTION_ARCHIVEFLAG), 1u); }

TEST(YOption, ReadBufferMustBeAPowerOfTwo) {
  EXPECT_EQ(Get(YOPTION_READBUFFER), 0u);   // the reader's default
  // 3 and 0x3000 have two bits set and 0 has none. Zero is refused although an unset option reads
  // as 0.
  for (uint32_t bad : {3u, 0u, 0x3000u}) {
    EXPECT_FALSE(Set(YOPTION_READBUFFER, bad)) << bad;
    EXPECT_EQ(YErrGetLastError(), YERR_INVALID_PARAMETER);
  }
  EXPECT_EQ(Get(YOPTION_READBUFFER), 0u);
  EXPECT_TRUE(Set(YOPTION_READBUFFER, 4));
  EXPECT_EQ(Get(YOPTION_READBUFFER), 4u);
  EXPECT_TRUE(Set(YOPTION_READBUFFER, 0x80000000u));
  EXPECT_FALSE(Set(YOPTION_READBUFFER, 3));
  EXPECT_EQ(Get(YOPTION_READBUFFER), 0x80000000u);
}

TEST(YOption, EightByteOptions) {
  uint32_t pair[2] = {0xDEAD, 0xBEEF};
  // The size is the capacity going in and the byte count coming out. Four bytes cannot hold the
  // pair, and the failed call leaves size and buffer untouched.
  size_t size = 4;
  EXPECT_FALSE(YOptionGet(YOPTION_MEMCOUNTS, pair, &size));
  EXPECT_EQ(YErrGetLastError(), YERR_INVALID_PARAMETER);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(pair[0], 0xDEADu);
  EXPECT_FALSE(YOptionSet(YOPTION_MEMCOUNTS, pair, 4));

  const uint32_t counts[2] = {1000000, 2000000};
  ASSERT_TRUE(YOptionSet(YOPTION_MEMCOUNTS, counts, sizeof counts));
  size = 16;
  ASSERT_TRUE(YOptionGet(YOPTION_MEMCOUNTS, pair, &size));
  EXPECT_EQ(size, 8u);
  // The counts may move between set and get, so a window is accepted, here 1000000 to 1000999.
  EXPECT_GE(pair[0], counts[0]);
  EXPECT_LT(pair[0], counts[0] + 1000);
  EXPECT_GE(pair[1], counts[1]);
  EXPECT_LT(pair[1], counts[1] + 1000);

  // Asking starts the archive I/O thread: its id, and 1 for "running" in the handle word (a
  // handle does not fit 32 bits; YFileGetIoThread gives it). The option is read only.
  size = 8;
  ASSERT_TRUE(YOptionGet(YOPTION_IOTHREAD, pair, &size));
  EXPECT_NE(pair[0], 0u);
  EXPECT_EQ(pair[1], 1u);
  EXPECT_FALSE(YOptionSet(YOPTION_IOTHREAD, pair, 8));
  EXPECT_EQ(YErrGetLastError(), YERR_INVALID_PARAMETER);
}

TEST(YOption, UnknownIdsAndShortSizesFail) {
  uint8_t buf[8] = {};
  for (uint32_t id : {0u, 11u, 0xFFFFFFFFu}) {
    // The buffer is large enough for any option here, so the refusal is due to the id alone.
    size_t size = sizeof buf;
    EXPECT_FALSE(YOptionGet(id, buf, &size)) << id;
    EXPECT_EQ(YErrGetLastError(), YERR_INVALID_PARAMETER);
    EXPECT_FALSE(YOptionSet(id, buf, sizeof buf)) << id;
  }
  size_t size = 3;
  EXPECT_FALSE(YOptionGet(YOPTION_LOGECHO, buf, &size));
  EXPECT_FALSE(YOptionSet(YOPTION_LOGECHO, buf, 3));
}
