// The model runtime: not built yet. The declarations are the owner's; ModelStandin.cpp records each call.
#pragma once

#include <cstdint>

class CStatus;

void ModelInitialize();
void ModelDestroy();
// True when at least one cached model was released.
int  ModelCacheFlush(uint32_t now, CStatus* status);
