// CSimpleHTML: the frame behind "SimpleHTML", a small HTML subset (paragraphs, three heading
// levels, line breaks, images and links) laid out as a column of font strings and textures.
// Text that is not such mark-up is one plain paragraph. Links in the text get link buttons.
// The content keeps the width it was laid out at. Main thread only.
#pragma once

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleHyperlinkedFrame.h"

#include <cstdint>
#include <vector>

class CSimpleRegion;

// The attributes records by level.
constexpr uint32_t HTML_LEVEL_P      = 0;
constexpr uint32_t HTML_LEVELS       = 4;   // P, H1, H2, H3

// ---- CSimpleHTML -----------------------------------------------------------------------------
class CSimpleHTML : public CSimpleHyperlinkedFrame {
public:
  explicit                CSimpleHTML(CSimpleFrame* parent);
                          ~CSimpleHTML() override;

  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  const FrameScript_Class* GetScriptClass() override;

  // Lays out new content; true when the text was HTML. Warnings go to status (may be null).
  bool                    SetText(const char* text, CStatus* status);
  void                    ClearContent();
  void                    AddTextBlock(const char* text, CSimpleFontStringAttributes& attributes);
  // Text laid out from now on takes the colour.
  void                    SetTextColor(const NQuillan::CImVector& color);

  static void             RegisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  std::vector<CSimpleRegion*> m_content;       // blocks and images, in layout order
  CSimpleFontString*      m_lastBlock;
  float                   m_pendingOffset;     // <= 0: the images placed since the last block
  CSimpleFontStringAttributes m_attributes[HTML_LEVELS];
  std::vector<CSimpleHyperlinkButton*> m_links;

private:
  void                    LayoutBody(const XMLNode* body, CStatus* status);
  void                    AddTextElement(const XMLNode* element, uint32_t level, CStatus* status);
  void                    AddImage(const XMLNode* element);
};
