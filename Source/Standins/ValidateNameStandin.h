// Name validation and the profanity filter: not built yet. The declarations are the owner's; ValidateNameStandin.cpp records each call.
#pragma once

#include <cstdint>

void ValidateNameInitialize();
void ValidateNameShutdown();
// The profanity filter's on flag.
void ValidateNameSetProfanityFilter(int on);
