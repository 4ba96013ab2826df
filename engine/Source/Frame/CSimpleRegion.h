// CSimpleRegion: the drawable content of a frame (a texture or a piece of text). A region is
// placed like any layout object, belongs to at most one frame and lives in one of its five draw
// layers; while shown it is in the frame's list of that layer and adds itself to the layer's
// batch when the layer is rebuilt. Its colour's alpha is the product of the frame's alpha and
// its own. Main thread only.
#pragma once

#include "Frame/CLayoutFrame.h"

#include "Quillan/CImVector.h"

#include <cstdint>

class CRenderBatch;
class CSimpleFrame;

// ---- CSimpleRegion ---------------------------------------------------------------------------
class CSimpleRegion : public CLayoutFrame {
public:
                          CSimpleRegion(CSimpleFrame* frame, uint32_t drawlayer, bool show);
                          ~CSimpleRegion() override;

  CLayoutFrame*           GetLayoutParent() override;

  // ---- region operations -------------------------------------------------------------------
  // Recomputes the effective alpha and the draw colour.
  virtual void            OnColorChanged();
  virtual void            Draw(CRenderBatch* batch) = 0;
  virtual void            UnregisterName()             {}

  void                    SetFrame(CSimpleFrame* frame, uint32_t drawlayer, bool show);
  void                    Show();
  void                    Hide();
  bool                    IsShown() const              { return m_shown; }
  void                    SetVertexColor(const NQuillan::CImVector& color);
  // The colour and alpha set, not the faded alpha.
  void                    GetVertexColor(NQuillan::CImVector* color) const;
  void                    NotifyFrame();

  uint8_t                 m_alpha;        // own alpha
  NQuillan::CImVector     m_color;        // alpha byte: the effective alpha
  NQuillan::CImVector*    m_drawColor;    // null: opaque white
  CSimpleFrame*           m_frame;
  uint32_t                m_drawlayer;
  bool                    m_shown;
};
