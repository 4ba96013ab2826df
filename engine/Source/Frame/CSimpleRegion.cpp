/*
 * Ties a region to a frame and one of its draw layers, and derives its draw colour. SetFrame
 * handles attaching, moving and detaching; Show and Hide keep m_shown in step with the layer's
 * list.
 */
#include "Frame/CSimpleRegion.h"

#include "Frame/CSimpleFrame.h"

#include "YErr.h"

CSimpleRegion::CSimpleRegion(CSimpleFrame* frame, uint32_t drawlayer, bool show)
    : m_alpha(255), m_color(0, 255, 255, 255), m_drawColor(nullptr), m_frame(nullptr), m_drawlayer(0),
      m_shown(false) {
  if (frame)
    SetFrame(frame, drawlayer, show);
}

CSimpleRegion::~CSimpleRegion() { SetFrame(nullptr, 1, false); }

CLayoutFrame* CSimpleRegion::GetLayoutParent() { return m_frame; }

void CSimpleRegion::SetFrame(CSimpleFrame* frame, uint32_t drawlayer, bool show) {
  YASSERT(drawlayer < NUM_SIMPLEFRAME_DRAWLAYERS && "drawlayer < NUM_SIMPLEFRAME_DRAWLAYERS");
  if (drawlayer >= NUM_SIMPLEFRAME_DRAWLAYERS)
    return;
  if (frame)
    SetDeferredResize(frame->IsResizeDeferred());
  if (frame != m_frame) {
    if (m_frame) {
      // Hide needs the old m_frame and m_drawlayer, so it runs before either changes.
      Hide();
      m_frame->RemoveRegion(this);
    }
    m_frame     = frame;
    m_drawlayer = drawlayer;
    if (!frame)
      return;
    frame->AddRegion(this);
    // Needs m_frame set, and runs before Show so that the draw colour is ready when the region
    // enters the layer.
    OnColorChanged();
    if (show)
      Show();
    return;
  }
  if (!frame)
    return;
  if (drawlayer != m_drawlayer) {
    Hide();
    m_drawlayer = drawlayer;
    if (show)
      Show();
    return;
  }
  if (show != m_shown)
    show ? Show() : Hide();
}

void CSimpleRegion::Show() {
  YASSERT(m_frame);
  if (!m_frame || m_shown)
    return;
  m_frame->AddRegionToDrawLayer(this, m_drawlayer);
  m_shown = true;
}

void CSimpleRegion::Hide() {
  if (!m_shown)
    return;
  m_frame->RemoveRegionFromDrawLayer(this, m_drawlayer);
  m_shown = false;
}

void CSimpleRegion::OnColorChanged() {
  if (!m_frame)
    return;
  bool     hadColor = m_drawColor != nullptr;
  // Frame alpha 128 and own alpha 128 give 128 * 128 / 255 = 64.
  uint32_t alpha    = (uint32_t)m_frame->m_alpha * m_alpha / 255u;
  m_color.a         = (uint8_t)alpha;
  bool white        = m_color.r == 255 && m_color.g == 255 && m_color.b == 255;
  m_drawColor       = alpha >= 254 && white ? nullptr : &m_color;
  // Only a switch between null and &m_color notifies the layer; other changes are written to
  // m_color, where the pointer already leads.
  if (hadColor != (m_drawColor != nullptr))
    NotifyFrame();
}

void CSimpleRegion::SetVertexColor(const NQuillan::CImVector& color) {
  m_color.r = color.r;
  m_color.g = color.g;
  m_color.b = color.b;
  m_alpha   = color.a;
  OnColorChanged();
}

void CSimpleRegion::GetVertexColor(NQuillan::CImVector* color) const {
  *color   = m_color;
  // m_color.a holds the product with the frame's alpha, so the region's own alpha is put in its
  // place.
  color->a = m_alpha;
}

void CSimpleRegion::NotifyFrame() {
  if (m_shown && m_frame)
    m_frame->NotifyDrawLayer(m_drawlayer);
}
