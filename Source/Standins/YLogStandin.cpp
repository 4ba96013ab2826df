// Log module stand-in: no logs exist yet.
#include "YLog.h"

namespace { int s_initialized; }

void YLogInitialize()    { s_initialized = 1; }
int  YLogIsInitialized() { return s_initialized; }
void YLogDestroy()       {}
