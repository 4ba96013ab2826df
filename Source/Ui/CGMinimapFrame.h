// The minimap and the model frame types: not built yet. The declarations are the owners';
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

namespace CGCharacterModelBase {
CSimpleFrame* Create(CSimpleFrame* parent);
}  // namespace CGCharacterModelBase

namespace CGTabardModelFrame {
CSimpleFrame* Create(CSimpleFrame* parent);
}  // namespace CGTabardModelFrame
