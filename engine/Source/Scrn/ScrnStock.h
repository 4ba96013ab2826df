// ScrnStock: the stock fonts, two text-block fonts that engine code can draw with before any
// interface is loaded. ScrnInitialize creates both from "Fonts\FRIZQT__.TTF" of the data paths
// and ScrnDestroy releases them. Heights are fractions of the screen height. Main thread only.
#pragma once

#include "Services/TextBlock.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SCRNSTOCKOBJECTS       = 2;
inline constexpr char SCRN_STOCK_FONT[]   = "FRIZQT__.TTF";

// ---- stock fonts -----------------------------------------------------------------------------
// Replaces the slot's font with the face at fontTexturePath at the slot's stock height. A face
// that cannot be made into a font is a fatal assertion.
void        ScrnStockCreate      (uint32_t stockID, const char* fontTexturePath);
HTEXTFONT   ScrnStockObject      (uint32_t id);
// The stock height of the slot, in fractions of the screen height.
float       ScrnStockHeight      (uint32_t stockID);

// Both slots from the stock face, and both released and cleared (ScrnInitialize, ScrnDestroy).
void        ScrnStockInitialize  ();
void        ScrnStockDestroy     ();
