// CSimpleMessageFrame: the frame behind "MessageFrame", a fixed number of text rows that each show
// one message in its own colour. New messages are queued and moved into the rows at the next
// update, pushing the older ones along; a message held for a time fades out and disappears.
// The number of rows follows the frame's height and the line height of its font attributes.
// Main thread only.
#pragma once

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleFrame.h"

#include "Quillan/CImVector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// m_insertMode
constexpr int32_t MESSAGEFRAME_INSERT_TOP    = 0;
constexpr int32_t MESSAGEFRAME_INSERT_BOTTOM = 1;

// CSimpleMessageFrameNode::m_flags
constexpr uint32_t MESSAGENODE_NEVER_FADES = 0x1;
constexpr uint32_t MESSAGENODE_VISIBLE     = 0x2;

// One row's text; nodes move between the row slots, the slots stay in place.
class CSimpleMessageFrameNode {
public:
                          CSimpleMessageFrameNode();
  virtual                 ~CSimpleMessageFrameNode();
  bool                    IsVisible() const         { return m_flags & MESSAGENODE_VISIBLE; }

  NQuillan::CImVector     m_color;
  CSimpleFontString*      m_string;          // owned
  float                   m_holdTime;
  float                   m_fadeTime;
  uint32_t                m_flags;           // MESSAGENODE_*
};

struct CSimpleMessageFrameLine {
  float                   x;                 // top-left corner from the frame's top-left, y downwards
  float                   y;
  std::unique_ptr<CSimpleMessageFrameNode> node;
};

// ---- CSimpleMessageFrame ---------------------------------------------------------------------
class CSimpleMessageFrame : public CSimpleFrame {
public:
  struct MessageData {
    std::string           text;
    NQuillan::CImVector   color;
    float                 holdTime;
    int32_t               keep;
  };

  explicit                CSimpleMessageFrame(CSimpleFrame* parent);
                          ~CSimpleMessageFrame() override;

  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  const FrameScript_Class* GetScriptClass() override;
  void                    OnFrameSizeChanged(const NQuillan::CRect& newRect) override;
  using CSimpleFrame::OnFrameSizeChanged;
  void                    OnFrameUpdate(float elapsedSec) override;

  // Queued and shown at the next update. A null text is fatal.
  virtual void            AddMessage(const char* text, const NQuillan::CImVector* color, float holdTime, int keep);

  void                    SetTextInsets(float left, float right, float top, float bottom);
  void                    SetInsertMode(int32_t bottom);
  void                    SetMaxLineBytes(int32_t bytes);
  // Hides every row and drops the queue.
  void                    Clear();

  static void             RegisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  uint32_t                m_rows;
  uint32_t                m_numVisible;      // <= m_rows
  NQuillan::CRect         m_textRect;
  float                   m_insetBottom;
  float                   m_insetLeft;
  float                   m_insetTop;
  float                   m_insetRight;
  int32_t                 m_maxLineBytes;
  CSimpleFontStringAttributes m_attributes;
  float                   m_fadeDuration;
  int32_t                 m_insertMode;      // MESSAGEFRAME_INSERT_*
  std::vector<MessageData> m_pending;
  std::vector<CSimpleMessageFrameLine> m_lines;

private:
  void                    LayoutRows(const NQuillan::CRect& rect);
  void                    Relayout();
  void                    AddLine(const char* text, const NQuillan::CImVector& color, float holdTime, int keep);
  void                    ShiftLines(uint32_t first);
  void                    PlaceNode(uint32_t slot);
  void                    ShowNode(CSimpleMessageFrameNode* node, float holdTime, float fadeTime, int keep);
  void                    HideNode(CSimpleMessageFrameNode* node);
  void                    FadeNode(CSimpleMessageFrameNode* node, float elapsedSec);
};
