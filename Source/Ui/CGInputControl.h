// Player input control: not built yet. The declarations are the owner's;
// Standins/InputControlStandin.cpp records each call.
#pragma once

namespace CGInputControl {
void Create();
void Destroy();
// The movement state the keys hold is applied again at the current tick.
void UpdateMovement();
}  // namespace CGInputControl
