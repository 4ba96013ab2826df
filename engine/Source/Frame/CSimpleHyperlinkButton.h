// CSimpleHyperlinkButton: a button over one link of a font string. It reports enter, leave and
// clicks of any mouse button to the hyperlinked frame that is its parent, instead of running its
// own handlers. Main thread only.
#pragma once

#include "Frame/CSimpleButton.h"

#include "Gxu/GxuFont.h"

#include <string>

class CSimpleFontString;

// ---- CSimpleHyperlinkButton ------------------------------------------------------------------
class CSimpleHyperlinkButton : public CSimpleButton {
public:
  // parent is a CSimpleHyperlinkedFrame.
  explicit                CSimpleHyperlinkButton(CSimpleFrame* parent);
                          ~CSimpleHyperlinkButton() override;

  void                    OnEnter() override;
  void                    OnLeave() override;
  void                    Click(uint32_t button) override;

  // Over the reported link of string (rectangle relative to its top-left corner, in fractions of
  // the screen); hidden when either is null.
  void                    SetHyperlink(CSimpleFontString* string, const GXUFONTHYPERLINKINFO* info);
  const char*             GetLink() const            { return m_link.c_str(); }

  // ---- data ----------------------------------------------------------------------------------
  std::string             m_link;
};
