// Owner: Source/ObjectAlloc
#include "Standins/ObjectAllocStandin.h"
#include "Standins/Standins.h"

// Records the start and shutdown of the heaps; no memory is reserved or released.
void ObjectHeapsInitialize() { StandinsRecord("ObjectHeapsInitialize"); }
void ObjectHeapsShutdown()   { StandinsRecord("ObjectHeapsShutdown"); }
