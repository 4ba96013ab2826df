// CSimpleScrollFrame: the frame behind "ScrollFrame". It shows one other frame, its scroll
// child, anchored by its top-left corner at the scroll offsets and drawn by the scroll frame
// itself, clipped to its rectangle. It measures how far the child's content reaches beyond its
// own size (the ranges) and tells scripts when ranges or offsets change. Main thread only.
#pragma once

#include "Frame/CSimpleFrame.h"

#include <cstdint>

// ---- CSimpleScrollFrame ----------------------------------------------------------------------
class CSimpleScrollFrame : public CSimpleFrame {
public:
  explicit                CSimpleScrollFrame(CSimpleFrame* parent);
                          ~CSimpleScrollFrame() override;

  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  const FrameScript_Class* GetScriptClass() override;
  void                    LoadScripts(const XMLNode* node, CStatus* status) override;
  void                    OnFrameUpdate(float elapsedSec) override;
  void                    RenderDrawLayer(CRenderBatch* batch, uint32_t layer) override;
  void                    OnFrameSizeChanged(float width, float height) override;

  // The child is not owned; null shows nothing.
  void                    SetScrollChild(CSimpleFrame* child);
  // Offsets in interface units, not clamped to the ranges; the handlers always run.
  void                    SetHorizontalScroll(float offset);
  void                    SetVerticalScroll(float offset);
  void                    UpdateScrollRange(float width, float height);
  void                    MarkRangeDirty()             { m_rangeDirty = 1; }

  static void             RegisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  int32_t                 m_rangeDirty;
  CSimpleFrame*           m_scrollChild;
  float                   m_horizontalRange;
  float                   m_verticalRange;
  float                   m_horizontalOffset;
  float                   m_verticalOffset;
  int                     m_onHorizontalScroll;
  int                     m_onVerticalScroll;
  int                     m_onScrollRangeChanged;

private:
  void                    AnchorChild();
  static void             RenderChild(void* param);
};
