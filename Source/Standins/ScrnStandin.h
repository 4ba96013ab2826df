// Screen layers and stock fonts: not built yet. The declarations are the owner's; ScrnStandin.cpp records each call.
#pragma once

#include <cstdint>

void ScrnInitialize(void* param);
void ScrnDestroy();
