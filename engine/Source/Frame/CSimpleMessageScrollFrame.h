// CSimpleMessageScrollFrame: the frame behind "ScrollingMessageFrame". It keeps the last maxLines
// messages in a ring and shows as many as fit, stacked upwards from the bottom of its text area,
// each wrapped to the text width. The view scrolls back through older messages; while it rests
// on the newest one, messages are held and then fade out. Links in shown lines get link buttons.
// Display nodes keep the line they show across view changes, so a new message lays out only its
// own text. Main thread only.
#pragma once

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleHyperlinkedFrame.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t SCROLLINGMESSAGE_DEFAULT_LINES = 8;
constexpr int32_t SCROLLINGMESSAGE_MAX_LINES     = 4096;   // layouts asking more are capped

struct CSimpleMessageScrollFrameLine {
  std::string             text;
  bool                    used       = false;
  uint64_t                generation = 0;    // which message the slot holds
  CSimpleFontStringAttributes attributes;    // its colour carries the message colour
  uint64_t                attributesStamp = 0;  // set anew by the frame at each change of attributes
  int32_t                 visible    = 0;
  float                   holdTime   = 0.0f;
  float                   fadeTime   = 0.0f;
};

struct CSimpleMessageScrollFrameDisplayNode {
  CSimpleFontString*      string     = nullptr;   // owned
  CSimpleFontString*      anchor     = nullptr;   // the node below; null: the frame's bottom
  bool                    anchored   = false;
  int32_t                 line       = -1;        // ring index shown, -1 for none
  uint64_t                generation = 0;
  CSimpleFontStringAttributes attributes;
  uint64_t                mergedStamp = 0;   // the line's attributesStamp merged last, 0: none or changed since
};

// The place in a ring of `size` (at least 1) of any index: (index % size + size) % size. A step
// of less than one ring around needs no division.
inline int32_t ScrollRingIndex(int32_t index, int32_t size) {
  if (index >= 0 && index < size)
    return index;
  if (index < 0 && index >= -size)
    return index + size;
  if (index >= size && index - size < size)
    return index - size;
  return (index % size + size) % size;
}

// ---- CSimpleMessageScrollFrame ---------------------------------------------------------------
class CSimpleMessageScrollFrame : public CSimpleHyperlinkedFrame {
public:
                          CSimpleMessageScrollFrame(CSimpleFrame* parent, int32_t maxLines);
                          ~CSimpleMessageScrollFrame() override;

  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  const FrameScript_Class* GetScriptClass() override;
  void                    OnFrameSizeChanged(const NQuillan::CRect& newRect) override;
  using CSimpleFrame::OnFrameSizeChanged;
  void                    OnFrameUpdate(float elapsedSec) override;

  // Empties the frame; maxLines is at least 1.
  void                    SetMaxLines(int32_t maxLines);
  void                    SetTextInsets(float left, float right, float top, float bottom);
  void                    SetMaxLineBytes(int32_t bytes);
  // Null attributes: the frame's. A null text is fatal.
  void                    AddMessage(const char* text, const CSimpleFontStringAttributes* attributes);
  int32_t                 AddMessageWrapped(const char* text, const CSimpleFontStringAttributes* attributes);
  void                    Clear();
  bool                    ScrollUp();
  bool                    ScrollDown();
  void                    PageUp();
  void                    PageDown();
  void                    ScrollToTop();
  void                    ScrollToBottom();
  bool                    AtBottom() const           { return m_atBottom; }
  void                    ScrollTo(int32_t index);
  void                    UpdateHyperlinks();

  static void             RegisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  int32_t                 m_numLines;
  int32_t                 m_maxLines;
  int32_t                 m_newestLine;      // -1 while empty
  int32_t                 m_scrollLine;      // shown in the bottom row
  int32_t                 m_displayedCount;
  int32_t                 m_atTop;
  int32_t                 m_atBottom;
  int32_t                 m_maxLineBytes;
  CSimpleFontStringAttributes m_attributes;
  int32_t                 m_fade;
  float                   m_fadeDuration;
  float                   m_displayDuration;
  NQuillan::CRect         m_textRect;
  float                   m_insetBottom;
  float                   m_insetLeft;
  float                   m_insetTop;
  float                   m_insetRight;
  std::vector<CSimpleMessageScrollFrameLine> m_lines;
  std::vector<CSimpleMessageScrollFrameDisplayNode*> m_nodes;   // in view order from the bottom
  std::vector<CSimpleHyperlinkButton*> m_links;
  uint64_t                m_generation;
  uint64_t                m_attributeStamps = 0;

private:
  void                    DestroyNodes();
  CSimpleMessageScrollFrameDisplayNode* CreateNode();
  CSimpleMessageScrollFrameDisplayNode* TakeNode(size_t position, int32_t line, int32_t index, int32_t showable);
  bool                    InWindow(const CSimpleMessageScrollFrameDisplayNode* node, int32_t index,
                                   int32_t showable) const;
  void                    AnchorNode(size_t position);
  void                    FreshenLine(CSimpleMessageScrollFrameLine& line);
  void                    TouchAttributes(CSimpleMessageScrollFrameLine& line) { line.attributesStamp = ++m_attributeStamps; }
  void                    SetNodeLine(CSimpleMessageScrollFrameDisplayNode* node, int32_t line, bool reset);
  void                    RefreshShown();
  void                    LayoutText(const NQuillan::CRect& rect);
  int32_t                 Wrap(int32_t index) const  { return ScrollRingIndex(index, m_maxLines); }
};
