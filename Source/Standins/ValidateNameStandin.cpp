// Owner: Source/Game/ValidateName.cpp
#include "Standins/ValidateNameStandin.h"
#include "Standins/Standins.h"

// Records the name validation calls and answers every character name with s_nameResult, whatever
// the name. That is 10 until StandinsSetCharacterNameResult replaces it, and the new value stays
// until the next set.
void ValidateNameInitialize()             { StandinsRecord("ValidateNameInitialize"); }
void ValidateNameShutdown()               { StandinsRecord("ValidateNameShutdown"); }
void ValidateNameSetProfanityFilter(int on) { StandinsRecord("ValidateNameSetProfanityFilter(%d)", on); }

namespace {
int s_nameResult = 10;
}
int ValidateCharacterName(const char* name) {
  StandinsRecord("ValidateCharacterName(\"%s\")", name ? name : "");
  return s_nameResult;
}
void StandinsSetCharacterNameResult(int result) { s_nameResult = result; }
