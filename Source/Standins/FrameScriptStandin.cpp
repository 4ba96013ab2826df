// Owner: engine/Source/FrameScript
#include "Standins/FrameScriptStandin.h"
#include "Standins/Standins.h"

// Records the script engine's setup and teardown; setup always returns 1.
int  FrameScript_Initialize() { StandinsRecord("FrameScript_Initialize"); return 1; }
void FrameScript_Destroy()    { StandinsRecord("FrameScript_Destroy"); }
