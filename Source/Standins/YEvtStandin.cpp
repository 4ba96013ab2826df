// Stand-in: the module has nothing to shut down yet.
#include "YEvt.h"

void YEvtDestroy() {}
