// CSimpleButton: the frame behind "Button". It has three states (DISABLED, NORMAL, PUSHED), a
// texture per state, a normal, a disabled and a highlight text, and the OnClick handler, which
// runs when a registered mouse button is pressed or released over it. A state set with the lock
// stays through presses, releases, hiding and drags. Main thread only.
#pragma once

#include "Frame/CSimpleFrame.h"

#include "Quillan/C2Vector.h"

#include <cstdint>

class CSimpleFontString;
class CSimpleTexture;

// ---- constants -------------------------------------------------------------------------------
constexpr int32_t  NUM_BUTTONSTATES       = 3;
enum BUTTONSTATE : int32_t {
  BUTTONSTATE_DISABLED = 0,
  BUTTONSTATE_NORMAL   = 1,
  BUTTONSTATE_PUSHED   = 2
};
// A mouse button's bit registers its press; the bit shifted left by 8 its release.
constexpr uint32_t BUTTON_CLICK_DEFAULT   = 0x100;   // "LeftButtonUp"
constexpr uint32_t BUTTON_BLEND_ADD       = 3;

// The mask bit of a click name ("LeftButtonDown" .. "Button5Up", any case), 0 for another.
uint32_t ButtonClickBit(const char* name);
// "DISABLED", "NORMAL", "PUSHED", else "UNKNOWN".
const char* ButtonStateName(int32_t state);

// ---- CSimpleButton ---------------------------------------------------------------------------
class CSimpleButton : public CSimpleFrame {
public:
  explicit                CSimpleButton(CSimpleFrame* parent);
                          ~CSimpleButton() override;

  // ---- frame -------------------------------------------------------------------------------
  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  const FrameScript_Class* GetScriptClass() override;
  void                    LoadScripts(const XMLNode* node, CStatus* status) override;
  void                    OnFrameHide() override;
  void                    OnEnter() override;
  void                    OnLeave() override;
  bool                    OnMouseDown(const CSimpleMouseEvent& event) override;
  bool                    OnMouseUp(const CSimpleMouseEvent& event) override;
  void                    OnDragStart(const CSimpleMouseEvent& event) override;
  void                    LockHighlight(bool lock) override;

  // ---- button ------------------------------------------------------------------------------
  virtual void            Enable(bool enable);
  virtual void            Click(uint32_t button);
  virtual void            SetButtonState(int32_t state, bool locked);

  void                    SetStateTexture(int32_t state, CSimpleTexture* texture);
  bool                    SetStateTexture(int32_t state, const char* file);
  void                    SetNormalText(CSimpleFontString* text);
  void                    SetDisabledText(CSimpleFontString* text);
  void                    SetHighlightText(CSimpleFontString* text);
  // The text of each string that exists; a null text changes nothing.
  void                    SetText(const char* text);
  void                    SetPushedTextOffset(float x, float y) { m_pushedTextOffset = NQuillan::C2Vector(x, y); }
  void                    RegisterForClicks(uint32_t mask)      { m_clickRegistration = mask; }
  void                    UpdateTextState(int32_t state);
  int32_t                 GetButtonState() const                { return m_state; }
  void                    SetOnClick(const char* source);

  static void             RegisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  int32_t                 m_state;
  int32_t                 m_stateLocked;
  uint32_t                m_clickRegistration;
  CSimpleFontString*      m_disabledText;
  CSimpleFontString*      m_normalText;
  CSimpleFontString*      m_highlightText;
  NQuillan::C2Vector      m_pushedTextOffset;
  CSimpleTexture*         m_stateTextures[NUM_BUTTONSTATES];
  CSimpleTexture*         m_activeTexture;
  int                     m_onClick;

protected:
  // A texture region over the whole button, loaded from file (ARTWORK, hidden until placed).
  CSimpleTexture*         NewFileTexture(const char* file);

private:
  void                    ReplaceText(CSimpleFontString** slot, CSimpleFontString* text, uint32_t layer);
};
