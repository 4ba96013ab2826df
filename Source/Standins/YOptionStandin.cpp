// Library options stand-in: no option can be read or set yet.
#include "YErr.h"
#include "YOption.h"

int YOptionGet(uint32_t, void*, size_t*)       { return YErrSetLastError(YERR_INVALID_PARAMETER); }
int YOptionSet(uint32_t, const void*, size_t)  { return YErrSetLastError(YERR_INVALID_PARAMETER); }
