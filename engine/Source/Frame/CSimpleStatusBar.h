// CSimpleStatusBar: the frame behind "StatusBar", a value between a minimum and a maximum shown
// as a bar texture that fills the frame from the left in proportion to the value.
// OnValueChanged runs with the new value whenever it changes. Main thread only.
#pragma once

#include "Frame/CSimpleFrame.h"

#include "Quillan/CImVector.h"

#include <cstdint>

// m_flags
constexpr uint32_t STATUSBAR_FLAG_DIRTY     = 1;
constexpr uint32_t STATUSBAR_FLAG_RANGE_SET = 2;
constexpr uint32_t STATUSBAR_FLAG_VALUE_SET = 4;

// ---- CSimpleStatusBar ------------------------------------------------------------------------
class CSimpleStatusBar : public CSimpleFrame {
public:
  explicit                CSimpleStatusBar(CSimpleFrame* parent);
                          ~CSimpleStatusBar() override;

  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  const FrameScript_Class* GetScriptClass() override;
  void                    LoadScripts(const XMLNode* node, CStatus* status) override;
  void                    OnFrameUpdate(float elapsedSec) override;

  // Clamped into the range; ignored before a range is given.
  virtual void            SetValue(float value);
  virtual void            SetStatusBarColor(const NQuillan::CImVector& color);
  virtual float           GetFillFraction();

  // false (the old range kept) when min > max.
  bool                    SetMinMaxValues(float min, float max);
  void                    SetStatusBarTexture(CSimpleTexture* texture, int drawLayer);
  bool                    SetStatusBarTexture(const char* file, int drawLayer);
  void                    SetOnValueChanged(const char* source);

  static void             RegisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  uint32_t                m_flags;
  float                   m_minValue;
  float                   m_maxValue;
  float                   m_value;
  CSimpleTexture*         m_barTexture;
  int                     m_onValueChanged;
};
