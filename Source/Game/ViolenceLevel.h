// The violence level: the console variable "violenceLevel", capped by the client's locale.
// Main thread.
#pragma once

#include <cstdint>

void    ViolenceLevelInitialize();   // registers "violenceLevel" (default 2)
// The variable's value within 0 .. the locale's highest level (2 under enUS, 1 elsewhere).
int32_t GetViolenceLevel       ();
