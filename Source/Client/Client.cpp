#include "Client/Client.h"

#include "YLib.h"
#include "YMem.h"

int ClientMain(int, char**) {
  YLibInitialize();
  // The client shell is not built yet: start and stop the library.
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  YLibDestroy();
  return 0;
}
