// The game interface's script events: not built yet. The declaration is the owner's;
// Standins/GameUIStandin.cpp records each call.
#pragma once

namespace CGScriptEvents {
void InitEventNames();
}  // namespace CGScriptEvents
