// FrameXML_Util: the attribute parsers that every layout loader shares. Names of points, draw
// layers, blend modes and justifications compare ignoring case over the whole text; a parser
// that does not know the text returns false and leaves its output as it was. Values, dimensions
// and insets come from the element's first child: an Abs... child holds pixels of a screen 1024
// pixels wide (converted to interface units), a Rel... child plain numbers.
#pragma once

#include "Quillan/CImVector.h"

#include <cstdint>
#include <functional>

class CSimpleFontString;
class CSimpleFontStringAttributes;
class CSimpleFrame;
class CSimpleTexture;
class CStatus;
class XMLNode;

// ---- constants -------------------------------------------------------------------------------
// Interface units per layout pixel: 0.8 across a screen 1024 pixels wide.
constexpr float FRAMEXML_PIXEL_SCALE = 0.8f;
constexpr float FRAMEXML_PIXEL_WIDTH = 1024.0f;

// Justification bits: the lower three are the horizontal group, the upper three the vertical.
constexpr int   JUSTIFY_LEFT        = 0x01;
constexpr int   JUSTIFY_CENTER      = 0x02;
constexpr int   JUSTIFY_RIGHT       = 0x04;
constexpr int   JUSTIFY_TOP         = 0x08;
constexpr int   JUSTIFY_MIDDLE      = 0x10;
constexpr int   JUSTIFY_BOTTOM      = 0x20;

// ---- interface -------------------------------------------------------------------------------
bool        StringToFramePoint       (const char* text, int* point);
bool        StringToDrawLayer        (const char* text, int* layer);
bool        StringToBlendMode        (const char* text, int* mode);
bool        StringToJustify          (const char* text, int* justify);
// "true" in any case, or a leading decimal integer other than 0; a null text is false.
bool        StringToBOOL             (const char* text);

// A layout pixel value in interface units.
float       FrameXML_PixelsToUnits   (float pixels);

bool        LoadXML_Value            (const XMLNode* node, float* value, CStatus* status);
bool        LoadXML_Dimensions       (const XMLNode* node, float* x, float* y, CStatus* status);
bool        LoadXML_Insets           (const XMLNode* node, float* left, float* right, float* top, float* bottom,
                                      CStatus* status);
// The node's own r, g, b and a attributes, each clamped to 0..1 (a missing one is 0, alpha 1).
bool        LoadXML_Color            (const XMLNode* node, NQuillan::CImVector* color, CStatus* status);
// A texture (resp. font string) of the frame in the ARTWORK layer, named, loaded and anchored
// from its element; the caller places it in its draw layer.
CSimpleTexture*    LoadXML_Texture   (const XMLNode* node, CSimpleFrame* frame, CStatus* status);
CSimpleFontString* LoadXML_FontString(const XMLNode* node, CSimpleFrame* frame, CStatus* status);
// The text children of a message frame: each FontString child fills attributes (the string is
// not kept), and each TextInsets child that reads is handed to setInsets(left, right, top, bottom).
void LoadXML_MessageText(const XMLNode* node, CSimpleFrame* frame, CSimpleFontStringAttributes* attributes,
                         const std::function<void(float, float, float, float)>& setInsets, CStatus* status);
