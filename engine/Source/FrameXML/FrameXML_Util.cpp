/*
 * Turns the text of layout attributes and elements into numbers, flags, colours, textures and font
 * strings. The name parsers share one table search, while the value, dimension and inset loaders
 * share the step that picks the first child and the step that converts pixels. Those loaders zero
 * their outputs before reading, so a failure leaves zeros, not the caller's earlier values. No
 * state is kept between calls.
 */
#include "FrameXML/FrameXML_Util.h"

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleFrame.h"
#include "Frame/CSimpleTexture.h"

#include "Base/Status.h"
#include "FrameXML/XMLTree.h"

#include "YStr.h"

namespace {

struct NAMEDVALUE {
  const char*       name;
  int               value;
};

// The values run row by row through a three by three grid: value / 3 is the row and value % 3 the
// column. BOTTOM is 7, so row 2, column 1.
const NAMEDVALUE FRAME_POINTS[] = {
  {"TOPLEFT", 0}, {"TOP", 1},    {"TOPRIGHT", 2},   {"LEFT", 3},        {"CENTER", 4},
  {"RIGHT", 5},   {"BOTTOMLEFT", 6}, {"BOTTOM", 7}, {"BOTTOMRIGHT", 8},
};
const NAMEDVALUE DRAW_LAYERS[] = {
  {"BACKGROUND", 0}, {"BORDER", 1}, {"ARTWORK", 2}, {"OVERLAY", 3}, {"HIGHLIGHT", 4},
};
const NAMEDVALUE BLEND_MODES[] = {
  {"DISABLE", 0}, {"ALPHAKEY", 1}, {"BLEND", 2}, {"ADD", 3},
};
// A lookup yields a single bit, so horizontal and vertical settings have to be combined by the
// caller: LEFT with TOP is 0x01 | 0x08 = 0x09.
const NAMEDVALUE JUSTIFICATIONS[] = {
  {"LEFT", JUSTIFY_LEFT}, {"CENTER", JUSTIFY_CENTER}, {"RIGHT", JUSTIFY_RIGHT},
  {"TOP", JUSTIFY_TOP},   {"MIDDLE", JUSTIFY_MIDDLE}, {"BOTTOM", JUSTIFY_BOTTOM},
};

// Taking the table by reference keeps its length in the type, so the loop covers exactly its
// entries and no end marker is needed.
template <size_t N>
bool Lookup(const NAMEDVALUE (&table)[N], const char* text, int* out) {
  if (!text)
    return false;
  for (const NAMEDVALUE& entry : table)
    if (!YStrCmpI(entry.name, text, YSTR_NOBOUND)) {
      *out = entry.value;
      return true;
    }
  return false;
}

// The attribute's number, or 0 when it is missing or empty.
float AttributeFloat(const XMLNode* node, const char* name) {
  const char* text = node->GetAttributeByName(name);
  return text && *text ? YStrToFloat(text) : 0.0f;
}

// The node's first child when it is the absolute or the relative form; otherwise the warning and
// null. *absolute tells which form it is.
const XMLNode* ValueChild(const XMLNode* node, const char* absName, const char* relName, bool* absolute,
                          CStatus* status) {
  // Only the first child counts; later siblings are neither read nor reported. *absolute is
  // written only when a form matches.
  const XMLNode* child = node->GetFirstChild();
  if (!child) {
    status->Append(1, "No child node in element: %s", node->GetName());
    return nullptr;
  }
  if (!YStrCmpI(child->GetName(), absName, YSTR_NOBOUND)) {
    *absolute = true;
    return child;
  }
  if (!YStrCmpI(child->GetName(), relName, YSTR_NOBOUND)) {
    *absolute = false;
    return child;
  }
  status->Append(1, "Unknown child node in %s element: %s", node->GetName(), child->GetName());
  return nullptr;
}

// Relative numbers pass unchanged: 512 becomes 0.4 when absolute and stays 512 when relative.
float Scaled(float value, bool absolute) { return absolute ? FrameXML_PixelsToUnits(value) : value; }

uint8_t ColorChannel(const XMLNode* node, const char* name, float missing) {
  const char* text  = node->GetAttributeByName(name);
  float       value = text && *text ? YStrToFloat(text) : missing;
  // Written as a negated test because NaN fails every comparison and so lands in this branch;
  // "value <= 0" would let it through to the integer conversion.
  if (!(value > 0.0f))
    value = 0.0f;   // NaN included
  else if (value >= 1.0f)
    value = 1.0f;
  // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut
  // to 255. The clamp above keeps the result within a byte.
  return (uint8_t)(uint32_t)(value * 255.0f + 0.5f);
}

}  // namespace

// ---- names -------------------------------------------------------------------------------------
bool StringToFramePoint(const char* text, int* point) { return Lookup(FRAME_POINTS, text, point); }
bool StringToDrawLayer(const char* text, int* layer)  { return Lookup(DRAW_LAYERS, text, layer); }
bool StringToBlendMode(const char* text, int* mode)   { return Lookup(BLEND_MODES, text, mode); }
bool StringToJustify(const char* text, int* justify)  { return Lookup(JUSTIFICATIONS, text, justify); }

bool StringToBOOL(const char* text) {
  if (!text)
    return false;
  if (!YStrCmpI(text, "true", YSTR_NOBOUND))
    return true;
  // One leading minus is allowed, a plus is not. "-1" and "007" are true; "-0", "+1" and "yes" are
  // false.
  const char* p = text[0] == '-' ? text + 1 : text;
  if (*p < '0' || *p > '9')
    return false;
  // Looking for a non-zero digit instead of converting means that a long number cannot overflow.
  // The scan ends at the first other character, so "0.5" is false.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (*p != '0')
      return true;
  return false;
}

// The full width of 1024 pixels gives 0.8, and 128 pixels give 0.1.
float FrameXML_PixelsToUnits(float pixels) { return pixels * (1.0f / FRAMEXML_PIXEL_WIDTH) * FRAMEXML_PIXEL_SCALE; }

// ---- values ------------------------------------------------------------------------------------
bool LoadXML_Value(const XMLNode* node, float* value, CStatus* status) {
  *value   = 0.0f;
  bool abs = false;
  const XMLNode* child = ValueChild(node, "AbsValue", "RelValue", &abs, status);
  if (!child)
    return false;
  *value = Scaled(AttributeFloat(child, "val"), abs);
  return true;
}

// A missing x or y reads as 0 and still counts as success; only a missing or unknown child gives
// false.
bool LoadXML_Dimensions(const XMLNode* node, float* x, float* y, CStatus* status) {
  *x = *y  = 0.0f;
  bool abs = false;
  const XMLNode* child = ValueChild(node, "AbsDimension", "RelDimension", &abs, status);
  if (!child)
    return false;
  *x = Scaled(AttributeFloat(child, "x"), abs);
  *y = Scaled(AttributeFloat(child, "y"), abs);
  return true;
}

bool LoadXML_Insets(const XMLNode* node, float* left, float* right, float* top, float* bottom, CStatus* status) {
  *left = *right = *top = *bottom = 0.0f;
  bool abs = false;
  const XMLNode* child = ValueChild(node, "AbsInset", "RelInset", &abs, status);
  if (!child)
    return false;
  *left   = Scaled(AttributeFloat(child, "left"), abs);
  *right  = Scaled(AttributeFloat(child, "right"), abs);
  *top    = Scaled(AttributeFloat(child, "top"), abs);
  *bottom = Scaled(AttributeFloat(child, "bottom"), abs);
  return true;
}

bool LoadXML_Color(const XMLNode* node, NQuillan::CImVector* color, CStatus*) {
  // The order is alpha, red, green, blue. A node with none of these attributes gives opaque black.
  color->Set(ColorChannel(node, "a", 1.0f), ColorChannel(node, "r", 0.0f), ColorChannel(node, "g", 0.0f),
             ColorChannel(node, "b", 0.0f));
  return true;
}

CSimpleTexture* LoadXML_Texture(const XMLNode* node, CSimpleFrame* frame, CStatus* status) {
  CSimpleTexture* texture = new CSimpleTexture(frame, DRAWLAYER_ARTWORK, true);
  texture->SetNameFromXML(node, status);
  texture->LoadXML(node, status);
  // Comes after LoadXML, because only then is it settled whether the element itself placed the
  // texture.
  texture->AnchorToFrameIfUnplaced();
  return texture;
}

CSimpleFontString* LoadXML_FontString(const XMLNode* node, CSimpleFrame* frame, CStatus* status) {
  CSimpleFontString* string = new CSimpleFontString(frame, DRAWLAYER_ARTWORK, true);
  string->SetNameFromXML(node, status);
  string->LoadXML(node, status);
  string->AnchorToFrameIfUnplaced();
  return string;
}

void LoadXML_MessageText(const XMLNode* node, CSimpleFrame* frame, CSimpleFontStringAttributes* attributes,
                         const std::function<void(float, float, float, float)>& setInsets, CStatus* status) {
  // Every child is visited, unlike in ValueChild, and other element names are passed over without
  // a message. With several FontString children, Fill runs for each in document order.
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    const char* name = child->GetName();
    if (!YStrCmpI(name, "FontString", YSTR_NOBOUND)) {
      if (CSimpleFontString* string = LoadXML_FontString(child, frame, status)) {
        attributes->Fill(string);
        // The string served only to read the element, so it is deleted once its attributes have
        // been taken.
        delete string;
      }
    } else if (!YStrCmpI(name, "TextInsets", YSTR_NOBOUND)) {
      float left, right, top, bottom;
      if (LoadXML_Insets(child, &left, &right, &top, &bottom, status))
        setInsets(left, right, top, bottom);
    }
  }
}
