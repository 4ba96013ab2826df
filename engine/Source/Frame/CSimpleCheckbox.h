// CSimpleCheckbox: the frame behind "CheckButton", a button with a checked flag that every click
// toggles before OnClick runs, and a checked texture (or, while disabled, a disabled checked
// texture) shown while checked. Main thread only.
#pragma once

#include "Frame/CSimpleButton.h"

#include <cstdint>

// ---- CSimpleCheckbox -------------------------------------------------------------------------
class CSimpleCheckbox : public CSimpleButton {
public:
  explicit                CSimpleCheckbox(CSimpleFrame* parent);
                          ~CSimpleCheckbox() override;

  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  const FrameScript_Class* GetScriptClass() override;
  void                    Enable(bool enable) override;
  // Toggles, then clicks as a button: the toggle happens even while disabled.
  void                    Click(uint32_t button) override;

  void                    SetChecked(int32_t checked, bool force);
  int32_t                 GetChecked() const           { return m_checked; }
  void                    SetCheckedTexture(CSimpleTexture* texture);
  void                    SetDisabledCheckedTexture(CSimpleTexture* texture);

  static void             RegisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  int32_t                 m_checked;
  CSimpleTexture*         m_checkedTexture;
  CSimpleTexture*         m_disabledCheckedTexture;

private:
  void                    ReplaceTexture(CSimpleTexture** slot, CSimpleTexture* texture);
};
