// The engine's frame types: not built yet. The declarations are the owner's; FrameXMLStandin.cpp records each call.
#pragma once

#include <cstdint>

void FrameXML_RegisterFrameTypes();
void FrameXML_Destroy();
