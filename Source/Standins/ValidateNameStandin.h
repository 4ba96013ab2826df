// Name validation and the profanity filter: not built yet. The declarations are the owner's; ValidateNameStandin.cpp records each call.
#pragma once

#include <cstdint>

void ValidateNameInitialize();
void ValidateNameShutdown();
// The profanity filter's on flag.
void ValidateNameSetProfanityFilter(int on);
// 0-10: 10 a valid character name, the others the problem in the order CHAR_NAME_NO_NAME ..
// CHAR_NAME_FAILURE. The stand-in answers 10, or what StandinsSetCharacterNameResult set.
int  ValidateCharacterName(const char* name);
void StandinsSetCharacterNameResult(int result);
