// Owner: Source/SoundInterface
#include "SoundInterface/SoundInterface.h"
#include "Standins/Standins.h"

void SoundInterfacePlayGlueMusic(const char* name) {
  if (name)
    StandinsRecord("SoundInterfacePlayGlueMusic(\"%s\")", name);
  else
    StandinsRecord("SoundInterfacePlayGlueMusic(null)");
}
void SoundInterfaceRegisterScriptFunctions()   { StandinsRecord("SoundInterfaceRegisterScriptFunctions"); }
void SoundInterfaceUnregisterScriptFunctions() { StandinsRecord("SoundInterfaceUnregisterScriptFunctions"); }
