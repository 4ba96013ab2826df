/*
 * Builds a vertical column of regions from a text and replaces it on the next SetText. LayoutBody
 * sends elements to AddTextElement or AddImage, and text ends up in AddTextBlock, which anchors a
 * new font string below m_lastBlock and puts pooled buttons over its links. An image does not
 * become m_lastBlock but lowers m_pendingOffset, which the next block uses up. Styles come from
 * m_attributes, so LoadXML and SetTextColor have to run before the text they are meant to affect.
 */
#include "Frame/CSimpleHTML.h"

#include "Frame/CSimpleFrameScript.h"
#include "Frame/CSimpleHyperlinkButton.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/FrameInt.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YStr.h"

#include <algorithm>
#include <cstring>
#include <string>

using NQuillan::CImVector;

namespace {

CSimpleHTML* This(lua_State* L) { return static_cast<CSimpleHTML*>(CSimpleFrameScript_This(L, FRAMESCRIPT_SIMPLEHTML)); }

// SetText(text): anything but a string or number is the empty text.
int Script_SetText(lua_State* L) {
  CSimpleHTML* html = This(L);
  CStatus      status;
  html->SetText(lua_isstring(L, 2) ? lua_tostring(L, 2) : "", &status);
  return 0;
}

int Script_SetTextColor(lua_State* L) {
  This(L)->SetTextColor(FrameScriptReadColor(L, 2));
  return 0;
}

const FrameScript_Method HTML_METHODS[] = {
  {"SetText", Script_SetText},
  {"SetTextColor", Script_SetTextColor},
};

bool Named(const XMLNode* node, const char* name) { return !YStrCmpI(node->GetName(), name, YSTR_NOBOUND); }

void Warn(CStatus* status, const char* format, const char* name) {
  if (status)
    status->Append(1, format, name);
}

// Indexed by level, so the order must stay P, H1, H2, H3 to match m_attributes.
const char* const LEVEL_ELEMENTS[HTML_LEVELS] = {"FontString", "FontStringHeader1", "FontStringHeader2",
                                                 "FontStringHeader3"};

}  // namespace

// ---- life ----------------------------------------------------------------------------------------
CSimpleHTML::CSimpleHTML(CSimpleFrame* parent)
    : CSimpleHyperlinkedFrame(parent), m_lastBlock(nullptr), m_pendingOffset(0.0f) {}

// Link buttons go back to the pool here, and the base destructor, which runs afterwards, deletes
// the pool.
CSimpleHTML::~CSimpleHTML() { ClearContent(); }

const FrameScript_Class* CSimpleHTML::GetScriptClass() { return FrameScript_GetSimpleClass(FRAMESCRIPT_SIMPLEHTML); }

void CSimpleHTML::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_SIMPLEHTML, HTML_METHODS, sizeof HTML_METHODS / sizeof HTML_METHODS[0]);
}

bool CSimpleHTML::LoadXML(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadXML(node, status);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    for (uint32_t level = 0; level < HTML_LEVELS; ++level)
      if (Named(child, LEVEL_ELEMENTS[level]))
        if (CSimpleFontString* string = LoadXML_FontString(child, this, status)) {
          // The loaded font string serves only as a carrier of settings: Fill takes them into the
          // level's record and the string is deleted at once. A repeated element fills the same
          // record again.
          m_attributes[level].Fill(string);
          delete string;
        }
  return true;
}

// ---- content -------------------------------------------------------------------------------------
void CSimpleHTML::ClearContent() {
  // Buttons are released before the regions are deleted because they are anchored to font strings
  // in m_content. m_lastBlock points into that list as well and must not outlive it.
  for (CSimpleHyperlinkButton* button : m_links)
    ReleaseLinkButton(button);
  m_links.clear();
  for (CSimpleRegion* region : m_content)
    delete region;
  m_content.clear();
  m_lastBlock     = nullptr;
  m_pendingOffset = 0.0f;
}

void CSimpleHTML::SetTextColor(const CImVector& color) {
  for (CSimpleFontStringAttributes& attributes : m_attributes) {
    CSimpleFontStringAttributes copy = attributes;
    copy.m_color                     = color;
    copy.m_dirty |= FONTATTR_COLOR;
    attributes.Merge(copy);
  }
}

bool CSimpleHTML::SetText(const char* text, CStatus* status) {
  ClearContent();
  if (!text)
    text = "";
  XMLTree* tree = XMLTree_Parse(text, strlen(text));
  if (!tree) {
    AddTextBlock(text, m_attributes[HTML_LEVEL_P]);
    return false;
  }
  const XMLNode* root = tree->GetRoot();
  if (!root || !Named(root, "HTML")) {
    // Text that parses but has another root is still shown as it stands, tags included. The tree
    // is freed only after the warning, which reads the root's name.
    Warn(status, "Unknown element type: %s (expected HTML)", root ? root->GetName() : "");
    AddTextBlock(text, m_attributes[HTML_LEVEL_P]);
    XMLTree_Free(tree);
    return false;
  }
  for (const XMLNode* child = root->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (Named(child, "BODY"))
      LayoutBody(child, status);
    else
      Warn(status, "Unknown element type: %s (expected BODY)", child->GetName());
  }
  XMLTree_Free(tree);
  return true;
}

void CSimpleHTML::LayoutBody(const XMLNode* body, CStatus* status) {
  static const char* const HEADINGS[] = {"H1", "H2", "H3"};
  for (const XMLNode* child = body->GetFirstChild(); child; child = child->GetNextSibling()) {
    // HTML_LEVELS stands for "not a text element". Headings map to their index plus one, so H2, at
    // index 1, takes record 2.
    uint32_t level = HTML_LEVELS;
    for (uint32_t h = 0; h < 3; ++h)
      if (Named(child, HEADINGS[h]))
        level = h + 1;
    if (Named(child, "P"))
      level = HTML_LEVEL_P;
    if (level < HTML_LEVELS)
      AddTextElement(child, level, status);
    else if (Named(child, "BR"))
      AddTextBlock("\n", m_attributes[HTML_LEVEL_P]);
    else if (Named(child, "IMG"))
      AddImage(child);
    else
      Warn(status, "Unknown element type: %s", child->GetName());
  }
}

void CSimpleHTML::AddTextElement(const XMLNode* element, uint32_t level, CStatus* status) {
  // A heading level without a font borrows the P record. This is a reference, so the alignment
  // below is written into the record itself; starting from 1 (left) for each element keeps the
  // previous element's alignment from carrying over.
  CSimpleFontStringAttributes& attributes =
      m_attributes[level].m_fontName.empty() ? m_attributes[HTML_LEVEL_P] : m_attributes[level];
  int justify = 1;
  if (const char* align = element->GetAttributeByName("align"))
    StringToJustify(align, &justify);
  attributes.m_flags = (attributes.m_flags & ~FONTSTRING_JUSTIFY_H) | ((uint32_t)justify & FONTSTRING_JUSTIFY_H);
  attributes.m_dirty |= FONTATTR_FLAGS;

  std::string text  = element->GetText() ? element->GetText() : "";
  // Child positions refer to the text as it was read, so shift counts the characters that link
  // codes inserted earlier have added.
  size_t      shift = 0;
  for (const XMLNode* child = element->GetFirstChild(); child; child = child->GetNextSibling()) {
    const size_t recorded = child->GetTextPosition();
    // A position from the reader never lies beyond the text; clamp one that would.
    const size_t p = std::min(recorded + shift, text.size());
    if (Named(child, "BR")) {
      // Past position 0 the break overwrites the character at p instead of being inserted, which
      // leaves the length, and therefore shift, unchanged.
      if (recorded > 0 && p < text.size())
        text[p] = '\n';
      else if (recorded > 0)
        text.push_back('\n');
      else
        text.insert(p, "\n");
    } else if (Named(child, "A")) {
      const char* href  = child->GetAttributeByName("href");
      const char* shown = child->GetText();
      if (!href || !*href || !shown || !*shown)
        continue;
      std::string code = std::string("|H") + href + "|h" + shown + "|h";
      // Past position 0 the code goes after the character at p. With "See now", position 3, href
      // "a:1" and text "Go", the result is "See |Ha:1|hGo|hnow"; shift grows by 3 + 2 + 6 = 11,
      // the 6 being the three two-character markers.
      text.insert(recorded > 0 ? std::min(p + 1, text.size()) : p, code);
      shift += strlen(href) + strlen(shown) + 6;
    } else {
      Warn(status, "Unknown element type: %s", child->GetName());
    }
  }
  AddTextBlock(text.c_str(), attributes);
}

void CSimpleHTML::AddTextBlock(const char* text, CSimpleFontStringAttributes& attributes) {
  CSimpleFontString* string = new CSimpleFontString(this, DRAWLAYER_ARTWORK, true);
  if (m_lastBlock)
    string->SetPoint(FRAMEPOINT_TOPLEFT, m_lastBlock, FRAMEPOINT_BOTTOMLEFT, 0.0f, m_pendingOffset, false);
  else
    string->SetPoint(FRAMEPOINT_TOPLEFT, this, FRAMEPOINT_TOPLEFT, 0.0f, 0.0f, false);
  // Width, style and text are in place before Resize fits the block, and the links are read only
  // after that, since their rectangles depend on the finished layout.
  string->SetWidth(GetWidth());
  attributes.Update(string, true);
  string->SetText(text);
  string->Resize(true);
  m_lastBlock     = string;
  m_pendingOffset = 0.0f;
  m_content.push_back(string);

  CGxString* laid = string->m_string ? TextBlockGetStringPtr(string->m_string) : nullptr;
  const GXUFONTHYPERLINKINFO* links = nullptr;
  const uint32_t              count = laid ? GxuFontGetStringHyperlinks(laid, &links) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    CSimpleHyperlinkButton* button = AcquireLinkButton();
    // Inserting at the front makes ClearContent release the buttons last link first. The pool
    // hands out its newest entry first, so the button of the first link is the first to be used
    // again.
    m_links.insert(m_links.begin(), button);
    button->SetHyperlink(string, &links[i]);
  }
}

void CSimpleHTML::AddImage(const XMLNode* element) {
  int align = 1;
  if (const char* value = element->GetAttributeByName("align"))
    StringToJustify(value, &align);
  const char* width  = element->GetAttributeByName("width");
  const char* height = element->GetAttributeByName("height");
  CSimpleTexture* texture = new CSimpleTexture(this, DRAWLAYER_ARTWORK, true);
  texture->SetWidth(width ? FrameXML_PixelsToUnits(YStrToFloat(width)) : 0.0f);
  texture->SetHeight(height ? FrameXML_PixelsToUnits(YStrToFloat(height)) : 0.0f);
  const struct {
    int point, blockPoint, framePoint;
  } anchors[] = {{FRAMEPOINT_TOPLEFT, FRAMEPOINT_BOTTOMLEFT, FRAMEPOINT_TOPLEFT},
                 {FRAMEPOINT_TOP, FRAMEPOINT_BOTTOM, FRAMEPOINT_TOP},
                 {FRAMEPOINT_TOPRIGHT, FRAMEPOINT_BOTTOMRIGHT, FRAMEPOINT_TOPRIGHT}};
  // 1, 2 and 4 select left, centre and right; for any other value no anchor is set here.
  const int index = align == 1 ? 0 : align == 2 ? 1 : align == 4 ? 2 : -1;
  if (index >= 0) {
    if (m_lastBlock)
      texture->SetPoint(anchors[index].point, m_lastBlock, anchors[index].blockPoint, 0.0f, m_pendingOffset, true);
    else
      texture->SetPoint(anchors[index].point, this, anchors[index].framePoint, 0.0f, 0.0f, true);
  }
  texture->SetTexture(element->GetAttributeByName("src"), false);
  // Offsets grow upward, so moving down is negative. After a block, images of heights 0.1 and 0.05
  // are placed at 0 and -0.1, and the next block at -0.15.
  m_pendingOffset -= texture->GetHeight();
  m_content.push_back(texture);
}
