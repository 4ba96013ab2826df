// YRgn internals shared with the tests.
#pragma once

#include <cstdint>

// Sets the handle counter (the next region takes value + 1) and whether it has wrapped past
// 0xFFFFFFFF, after which handles still in use are skipped. Creates the table when needed.
void     YRgnSetHandleCounter   (uint32_t value, int wrapped);
