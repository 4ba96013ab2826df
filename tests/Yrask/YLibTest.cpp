#include "YLib.h"
#include "YMem.h"

#include <gtest/gtest.h>

TEST(YLib, StartedBeforeTests) {
  EXPECT_TRUE(YLibIsInitialized());
  void* p = YMEMALLOC(16);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(YMEMFREE(p));
}
