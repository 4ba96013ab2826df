// Test programs start the library as the client's main function does.
#include "YLib.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  YLibInitialize();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
