// Owner: engine/Source/Gxu/GxuLight.cpp
#include "Standins/GxuLightStandin.h"
#include "Standins/Standins.h"

void GxuLightInitialize()           { StandinsRecord("GxuLightInitialize"); }
void GxuLightSetBucketSize(float s) { StandinsRecord("GxuLightSetBucketSize(%.3f)", s); }
void GxuLightShutdown()             { StandinsRecord("GxuLightShutdown"); }
