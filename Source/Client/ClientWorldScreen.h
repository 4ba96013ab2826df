// ClientWorldScreen: what the window shows in the world while the world view and the game
// interface are not built: the map's name over a plain backdrop, what is missing, and the keys
// that lead on. Escape logs the character out (the console's "logout"), back to character
// selection. The world entry shows it when the loading screen goes and takes it down when the
// world is left. Main thread only.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------------------------------
constexpr float    CLIENTWORLDSCREEN_LAYER_PRIORITY = 4.0f;   // below the console's layers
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
