// Owner: Yrask/Source/YComp.cpp
// Stand-in: the module has nothing to shut down yet.
#include "YComp.h"

void YCompDestroy() {}
