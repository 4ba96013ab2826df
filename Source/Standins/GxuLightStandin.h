// The light interface: not built yet. The declarations are the owner's; GxuLightStandin.cpp records each call.
#pragma once

#include <cstdint>

void GxuLightInitialize();
void GxuLightSetBucketSize(float size);
void GxuLightShutdown();
