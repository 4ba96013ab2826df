// The minimap frame type: not built yet. The declarations are the owners';
// Standins/MinimapPortraitStandin.cpp records each call.
#pragma once

#include <cstdint>

class CSimpleFrame;

namespace CGMinimapFrame {
CSimpleFrame* Create(CSimpleFrame* parent);
void          Initialize(uint32_t mapId);
void          Shutdown();
// A ping arrived at a world point.
void          OnMinimapPing(uint64_t guid, float x, float y);
}  // namespace CGMinimapFrame
