// ClientWorldScreen: what the window shows in the world while the world view is not built: the
// map's name over a plain backdrop, behind the game interface's frames, what is missing, and the
// keys that lead on. Escape logs the character out (the console's "logout"), back to character
// selection. The world entry shows it when the loading screen goes and takes it down when the
// world is left. Main thread only.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------------------------------
constexpr float    CLIENTWORLDSCREEN_LAYER_PRIORITY = 0.5f;   // below the interface frames' layer (1)
constexpr float    CLIENTWORLDSCREEN_INPUT_PRIORITY = 1.0f;   // after the console's keys
constexpr uint32_t CLIENTWORLDSCREEN_LINES          = 5;

// ---- interface -------------------------------------------------------------------------------------
// A screen already shown is replaced.
void        ClientWorldScreenShow     (const char* mapName);
void        ClientWorldScreenHide     ();
bool        ClientWorldScreenIsShown  ();
// The key-down handler installed while it is shown: Escape logs out (and is swallowed).
int         ClientWorldScreenKeyDown  (const void* data, void* param);
// The lines it shows, from the top (for tests).
const char* ClientWorldScreenLine     (uint32_t index);
