// Owner: Yrask/Source/YFile.cpp
// Stand-in: the module has nothing to shut down yet.
#include "YFile.h"

void YFileDestroyArchives() {}
