// Owner: Yrask/Source/YFile2.cpp
// Stand-in: the module has nothing to shut down yet.
#include "YFile.h"

void YFileDestroy() {}
