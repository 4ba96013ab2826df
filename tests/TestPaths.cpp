/*
 * Builds the tests' paths from the compile-time constant QOR_SOURCE_DIR.
 */
#include "TestSupport.h"

const char* TestSourceDir() { return QOR_SOURCE_DIR; }

std::string TestDataDir() { return std::string(QOR_SOURCE_DIR) + "/data"; }
