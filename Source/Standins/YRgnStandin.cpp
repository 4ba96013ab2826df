// Stand-in: the module has nothing to shut down yet.
#include "YRgn.h"

void YRgnDestroy() {}
