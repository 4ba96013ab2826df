// Owner: Source/Game/ValidateName.cpp
#include "Standins/ValidateNameStandin.h"
#include "Standins/Standins.h"

void ValidateNameInitialize()             { StandinsRecord("ValidateNameInitialize"); }
void ValidateNameShutdown()               { StandinsRecord("ValidateNameShutdown"); }
void ValidateNameSetProfanityFilter(int on) { StandinsRecord("ValidateNameSetProfanityFilter(%d)", on); }
