// Owner: Source/SoundInterface
#include "Standins/GlueSoundStandin.h"
#include "Standins/Standins.h"

void SoundInterfacePlayGlueMusic(const char* name) {
  if (name)
    StandinsRecord("SoundInterfacePlayGlueMusic(\"%s\")", name);
  else
    StandinsRecord("SoundInterfacePlayGlueMusic(null)");
}
void SoundInterfaceRegisterScriptFunctions()   { StandinsRecord("SoundInterfaceRegisterScriptFunctions"); }
void SoundInterfaceUnregisterScriptFunctions() { StandinsRecord("SoundInterfaceUnregisterScriptFunctions"); }
