// The game interface and its script events: not built yet. The declarations are the owner's; GameUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGGameUI {
void RegisterFrameTypes();
void RequestReload();
}  // namespace CGGameUI

namespace CGScriptEvents {
void InitEventNames();
}  // namespace CGScriptEvents
