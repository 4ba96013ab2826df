/*
 * Holds the link buttons that are not in use and the three script handlers for hyperlink events.
 * Derived frames take buttons with AcquireLinkButton and give them back with ReleaseLinkButton;
 * the buttons call the OnHyperlink methods, which run a handler if one is set.
 */
#include "Frame/CSimpleHyperlinkedFrame.h"

#include "Frame/CSimpleHyperlinkButton.h"
#include "FrameXML/XMLTree.h"

#include "YStr.h"

namespace {

constexpr uint32_t CHUNK_BYTES = 1024;

}  // namespace

CSimpleHyperlinkedFrame::CSimpleHyperlinkedFrame(CSimpleFrame* parent)
    : CSimpleFrame(parent), m_onHyperlinkEnter(0), m_onHyperlinkLeave(0), m_onHyperlinkClick(0) {}

CSimpleHyperlinkedFrame::~CSimpleHyperlinkedFrame() {
  // Only pooled buttons are deleted here, so a derived frame must release the ones it holds in its
  // own destructor, which runs earlier.
  for (CSimpleHyperlinkButton* button : m_linkPool)
    delete button;
  m_linkPool.clear();
  for (int* handler : {&m_onHyperlinkEnter, &m_onHyperlinkLeave, &m_onHyperlinkClick}) {
    FrameScript_ReleaseFunction(*handler);
    *handler = 0;
  }
}

void CSimpleHyperlinkedFrame::LoadScripts(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadScripts(node, status);
  const struct {
    const char* name;
    int*        slot;
  } handlers[] = {{"OnHyperlinkEnter", &m_onHyperlinkEnter},
                  {"OnHyperlinkLeave", &m_onHyperlinkLeave},
                  {"OnHyperlinkClick", &m_onHyperlinkClick}};
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    for (const auto& h : handlers)
      if (!YStrCmpI(child->GetName(), h.name, YSTR_NOBOUND)) {
        char chunk[CHUNK_BYTES];
        YStrPrintf(chunk, sizeof chunk, "%s:%s", m_name ? m_name : "", h.name);
        // A negative result resets the slot to 0, which fails the > 0 tests of the event methods,
        // so the event is ignored.
        if (FrameScript_SetHandler(h.slot, child->GetText(), chunk) < 0)
          *h.slot = 0;
      }
}

void CSimpleHyperlinkedFrame::OnHyperlinkEnter(const char* link) {
  if (m_onHyperlinkEnter > 0)
    FrameScript_ExecuteArgs(m_onHyperlinkEnter, this, "%s", link);
}

void CSimpleHyperlinkedFrame::OnHyperlinkLeave(const char* link) {
  if (m_onHyperlinkLeave > 0)
    FrameScript_ExecuteArgs(m_onHyperlinkLeave, this, "%s", link);
}

void CSimpleHyperlinkedFrame::OnHyperlinkClick(const char* link, uint32_t button) {
  if (m_onHyperlinkClick > 0)
    FrameScript_ExecuteArgs(m_onHyperlinkClick, this, "%s%s", link, FrameButtonName(button));
}

CSimpleHyperlinkButton* CSimpleHyperlinkedFrame::AcquireLinkButton() {
  if (m_linkPool.empty())
    return new CSimpleHyperlinkButton(this);
  // A reused button still carries its former link value until SetHyperlink is called.
  CSimpleHyperlinkButton* button = m_linkPool.back();
  m_linkPool.pop_back();
  return button;
}

// A button may be released only once per use: a second entry in the pool would hand it to two
// links, or have the destructor delete it twice.
void CSimpleHyperlinkedFrame::ReleaseLinkButton(CSimpleHyperlinkButton* button) {
  if (!button)
    return;
  button->m_shown = 0;
  button->Hide();
  m_linkPool.push_back(button);
}
