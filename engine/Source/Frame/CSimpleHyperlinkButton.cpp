/*
 * Keeps the value of one link, covers the link's rectangle and passes mouse events to the parent
 * frame together with that value, which SetHyperlink has to supply first.
 */
#include "Frame/CSimpleHyperlinkButton.h"

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleHyperlinkedFrame.h"

namespace {

constexpr uint32_t ANY_BUTTON_UP = 0x1F00;

}  // namespace

CSimpleHyperlinkButton::CSimpleHyperlinkButton(CSimpleFrame* parent) : CSimpleButton(parent) {
  RegisterForClicks(ANY_BUTTON_UP);
}

CSimpleHyperlinkButton::~CSimpleHyperlinkButton() = default;

void CSimpleHyperlinkButton::OnEnter() {
  static_cast<CSimpleHyperlinkedFrame*>(m_parent)->OnHyperlinkEnter(m_link.c_str());
}

void CSimpleHyperlinkButton::OnLeave() {
  static_cast<CSimpleHyperlinkedFrame*>(m_parent)->OnHyperlinkLeave(m_link.c_str());
}

void CSimpleHyperlinkButton::Click(uint32_t button) {
  static_cast<CSimpleHyperlinkedFrame*>(m_parent)->OnHyperlinkClick(m_link.c_str(), button);
}

void CSimpleHyperlinkButton::SetHyperlink(CSimpleFontString* string, const GXUFONTHYPERLINKINFO* info) {
  if (!string || !info) {
    m_shown = 0;
    Hide();
    return;
  }
  // The length is given explicitly, so the link need not end in a null character.
  m_link.assign(info->link ? info->link : "", info->link ? info->linkLength : 0);
  const float s      = m_scale;
  // Screen fractions become frame units, 0.8 across and 0.6 up, and are then divided by the scale:
  // left 0.25 and right 0.5 give 0.2 and 0.4, a width of 0.2 at scale 1 and 0.1 at scale 2.
  const float left   = info->left * 0.8f;
  const float right  = info->right * 0.8f;
  const float top    = info->top * 0.6f;
  const float bottom = info->bottom * 0.6f;
  ClearAllPoints(false);
  SetWidth((right - left) / s);
  SetHeight((top - bottom) / s);
  SetPoint(FRAMEPOINT_TOPLEFT, string, FRAMEPOINT_TOPLEFT, left / s, top / s, true);
  m_shown = 1;
  Show();
}
