// The screen fade: a full-screen black overlay (a screen layer above the others) that fades the
// picture out to black and back in, swallowing characters, keys, mouse buttons and mouse moves
// while it is up. Main thread only.
#pragma once

#include <cstdint>

constexpr float    SCREENFADE_LAYER_PRIORITY = 10.0f;
constexpr float    SCREENFADE_INPUT_PRIORITY = 8.0f;

typedef void (*SCREENFADECALLBACK)(void* param);

// A running fade is ended first. A non-finite or negative duration counts as 0.
void     ScreenFadeStart  (SCREENFADECALLBACK callback, void* param, float seconds);
// Only while a fade is up: back from black.
void     ScreenFadeIn     (SCREENFADECALLBACK callback, void* param, float seconds);
void     ScreenFadeEnd    ();
bool     ScreenFadeIsActive();
// The overlay's alpha of the frame painted last (0..255).
uint32_t ScreenFadeAlpha  ();
// One paint as the layer does it (for tests without a screen module).
void     ScreenFadePaintNow();
