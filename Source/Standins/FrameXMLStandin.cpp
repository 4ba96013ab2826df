// Owner: engine/Source/FrameXML
#include "Standins/FrameXMLStandin.h"
#include "Standins/Standins.h"

// Records the registration and teardown of frame types; no type is actually registered.
void FrameXML_RegisterFrameTypes() { StandinsRecord("FrameXML_RegisterFrameTypes"); }
void FrameXML_Destroy()            { StandinsRecord("FrameXML_Destroy"); }
