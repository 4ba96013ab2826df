// Stand-in: the module has nothing to shut down yet.
#include "YCmd.h"

void YCmdDestroy() {}
