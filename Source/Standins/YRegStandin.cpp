// Settings store stand-in: every value is missing and nothing is written.
#include "YErr.h"
#include "YReg.h"

int YRegLoadValue(const char*, const char*, uint32_t, uint32_t*)            { return YErrSetLastError(YERR_FILE_NOT_FOUND); }
int YRegSaveValue(const char*, const char*, uint32_t, uint32_t)             { return YErrSetLastError(YERR_OPEN_FAILED); }
int YRegLoadString(const char*, const char*, uint32_t, char*, size_t)       { return YErrSetLastError(YERR_FILE_NOT_FOUND); }
int YRegSaveString(const char*, const char*, uint32_t, const char*)         { return YErrSetLastError(YERR_OPEN_FAILED); }
