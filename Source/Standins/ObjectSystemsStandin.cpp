// Owner: Source/Object/ObjectClient/Object_C.cpp
#include "Standins/ObjectSystemsStandin.h"
#include "Standins/Standins.h"

// Records the start and shutdown of the object and item systems, so a test can check the order in
// which they are called.
void Object_C_Initialize()     { StandinsRecord("Object_C_Initialize"); }
void Object_C_Shutdown()       { StandinsRecord("Object_C_Shutdown"); }
void Item_C_Initialize()       { StandinsRecord("Item_C_Initialize"); }
void Item_C_Shutdown()         { StandinsRecord("Item_C_Shutdown"); }
