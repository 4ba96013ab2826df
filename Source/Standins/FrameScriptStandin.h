// The script engine: not built yet. The declarations are the owner's; FrameScriptStandin.cpp records each call.
#pragma once

#include <cstdint>

int  FrameScript_Initialize();
void FrameScript_Destroy();
