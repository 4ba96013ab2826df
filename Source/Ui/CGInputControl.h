// Player input control: not built yet. The declarations are the owner's;
// Standins/InputControlStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGInputControl {
void Create();
void Destroy();
// The movement state the keys hold is applied again at the current tick.
void UpdateMovement();
// Clears the control bits given (0xFFFFFFFF: all).
void ClearControlBit(uint32_t bits);
}  // namespace CGInputControl
