// Test programs start the library as the client's main function does. With QOR_TEST_EACH=<n>,
// every case runs in a process of its own instead, n at a time (TestEach.h), each killed after
// QOR_TEST_TIMEOUT seconds (default 300).
#include "TestEach.h"
#include "YLib.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const char* each = getenv("QOR_TEST_EACH");
  if (each && atoi(each) > 0) {
    testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) {
      const char* timeout = getenv("QOR_TEST_TIMEOUT");
      return RunEachCase(atoi(each), timeout && atof(timeout) > 0 ? atof(timeout) : 300.0);
    }
    YLibInitialize();
    return RUN_ALL_TESTS();
  }
  YLibInitialize();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
