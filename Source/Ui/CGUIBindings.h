// Key bindings: not built yet. The declarations are the owner's; Standins/UIBindingsStandin.cpp
// records each call.
#pragma once

#include <cstdint>

// The wheel's two pseudo buttons, named as the mouse buttons are.
constexpr uint32_t CGUIBINDINGS_WHEELUP   = 0x1000;
constexpr uint32_t CGUIBINDINGS_WHEELDOWN = 0x2000;

namespace CGUIBindings {
// The binding name of a key (or button) with its modifier prefixes into name; 0 when none.
int GetKeyName        (uint32_t key, uint32_t modifiers, char* name, uint32_t size);
int GetMouseButtonName(uint32_t button, uint32_t modifiers, char* name, uint32_t size);
// Runs the command bound to the name; 0 when nothing took it.
int ProcessKey        (const char* name, uint32_t time, int pressed);
}  // namespace CGUIBindings
