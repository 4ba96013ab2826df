// Stand-in: the module has nothing to shut down yet.
#include "YMsg.h"

void YMsgDestroy() {}
