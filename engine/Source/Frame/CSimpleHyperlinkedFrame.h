// CSimpleHyperlinkedFrame: the base of text frames whose shown text may hold hyperlink codes. It
// keeps a pool of link buttons, which derived frames place over the links the font system
// reports, and turns their mouse events into OnHyperlinkEnter, OnHyperlinkLeave and
// OnHyperlinkClick (arg1 the link value, arg2 the button name). Main thread only.
#pragma once

#include "Frame/CSimpleFrame.h"

#include <cstdint>
#include <vector>

class CSimpleHyperlinkButton;

// ---- CSimpleHyperlinkedFrame -----------------------------------------------------------------
class CSimpleHyperlinkedFrame : public CSimpleFrame {
public:
  explicit                CSimpleHyperlinkedFrame(CSimpleFrame* parent);
                          ~CSimpleHyperlinkedFrame() override;

  void                    LoadScripts(const XMLNode* node, CStatus* status) override;

  virtual void            OnHyperlinkEnter(const char* link);
  virtual void            OnHyperlinkLeave(const char* link);
  virtual void            OnHyperlinkClick(const char* link, uint32_t button);

  // A pooled button, or a new child of this frame.
  CSimpleHyperlinkButton* AcquireLinkButton();
  // Hidden and back in the pool.
  void                    ReleaseLinkButton(CSimpleHyperlinkButton* button);

  // ---- data ----------------------------------------------------------------------------------
  std::vector<CSimpleHyperlinkButton*> m_linkPool;
  int                     m_onHyperlinkEnter;
  int                     m_onHyperlinkLeave;
  int                     m_onHyperlinkClick;
};
