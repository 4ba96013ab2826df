// LoadingScreen: the full-screen picture and progress bar shown while a world loads. It lies
// above every other layer and swallows all input. Loading blocks the event loop, so each progress
// report draws and presents a frame itself; between frames the window's events are pumped
// without being dispatched, so the desktop does not take the window for hung. Main thread only.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------------------------------
constexpr float    LOADINGSCREEN_LAYER_PRIORITY = 9.0f;
constexpr float    LOADINGSCREEN_INPUT_PRIORITY = 8.0f;
constexpr uint32_t LOADINGSCREEN_IMAGES         = 3;

// ---- interface -------------------------------------------------------------------------------------
void  LoadingScreenEnable      ();
// False when it was not shown.
bool  LoadingScreenDisable     ();
bool  LoadingScreenIsActive    ();
// The interface loader's progress report: line `current` of `total`.
void  LoadingScreenProgress    (uint32_t current, uint32_t total);
void  LoadingScreenWorldLoaded ();

// ---- for tests and benchmarks -----------------------------------------------------------------------
// 0.75 x current / total (0 when total is 0), plus 0.25 once the world is loaded, within 0 to 1.
float LoadingScreenFraction    (uint32_t current, uint32_t total, bool worldLoaded);
float LoadingScreenGetFraction ();
// Images that have a device texture.
uint32_t LoadingScreenTextureCount();
