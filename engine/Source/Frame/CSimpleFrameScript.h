// The "Frame" script methods: the method table of the base frame, which every widget's method
// lookup falls back to. Sizes and offsets are script units (1024 across the screen), alpha is
// 0..1, booleans come back as 1 or nil. Argument errors are script errors and change nothing.
#pragma once

#include "FrameScript/FrameScript_Object.h"

#include <cstdint>

class CSimpleFrame;

// ---- interface -------------------------------------------------------------------------------
// The frame of a method's argument 1 (raises the script error of the 'this' lookup).
CSimpleFrame*            CSimpleFrameScript_This   (lua_State* L, FRAMESCRIPT_SIMPLECLASS cls);
const FrameScript_Method* CSimpleFrameScript_Methods(uint32_t* count);
