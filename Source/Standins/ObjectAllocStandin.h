// The object heaps: not built yet. The declarations are the owner's; ObjectAllocStandin.cpp records each call.
#pragma once

#include <cstdint>

void ObjectHeapsInitialize();
void ObjectHeapsShutdown();
