// Shared internals of the frame module's script methods: script units, the colour arguments
// and the anchoring method that textures and font strings share.
#pragma once

#include "FrameScript/FrameScript.h"

#include "Quillan/CImVector.h"

#include <cstdint>

class CLayoutFrame;

// Script units: 1024 of them across the screen, which is 0.8 interface units wide.
inline float  FrameScriptToUnits(double value)  { return (float)(value / 1024.0 * 0.8); }
inline double FrameScriptFromUnits(float units) { return (double)units * 1024.0 * 1.25; }

// A colour component from a script: clamped to 0..1 (NaN gives 0), times 255, rounded.
uint8_t             FrameScriptColorByte (double component);
// Red, green and blue at index first .. first + 2 (a missing one reads 0), alpha at first + 3
// when it is a number (else 1).
NQuillan::CImVector FrameScriptReadColor (lua_State* L, int first);
// The AddMessage(text [, r, g, b [, a ...]]) arguments of both message frames: the text, null
// where it is missing or empty, and whether r, g and b are all numbers (`color` then read).
const char*         FrameScriptReadMessage(lua_State* L, NQuillan::CImVector* color, bool* hasColor);
// A boolean result: 1 or nil.
void                FrameScriptPushBool  (lua_State* L, bool value);
// SetPoint("point", "frame" [, "relativePoint" [, x, y]]) of a region or frame; the relative
// object is found through self's GetLayoutFrameByName. Raises the usage errors.
void                FrameScriptSetPoint  (lua_State* L, CLayoutFrame* self, bool refuseSelf);
