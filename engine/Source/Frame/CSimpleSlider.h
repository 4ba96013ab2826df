// CSimpleSlider: the frame behind "Slider", a value between a minimum and a maximum shown as the
// position of a thumb texture, horizontally or vertically (the minimum at the left or the top),
// optionally snapped to a step. A press jumps the thumb to the pointer and dragging moves it.
// OnValueChanged runs with the new value whenever it changes. Main thread only.
#pragma once

#include "Frame/CSimpleFrame.h"

#include <cstdint>

// m_flags
constexpr uint32_t SLIDER_FLAG_DIRTY     = 1;
constexpr uint32_t SLIDER_FLAG_RANGE_SET = 2;
constexpr uint32_t SLIDER_FLAG_VALUE_SET = 4;
constexpr uint32_t SLIDER_FLAG_DRAGGING  = 8;

enum SLIDER_ORIENTATION : int32_t {
  SLIDER_HORIZONTAL = 0,
  SLIDER_VERTICAL   = 1
};

// ---- CSimpleSlider ---------------------------------------------------------------------------
class CSimpleSlider : public CSimpleFrame {
public:
  explicit                CSimpleSlider(CSimpleFrame* parent);
                          ~CSimpleSlider() override;

  void                    OnFrameSizeChanged(const NQuillan::CRect& newRect) override;
  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  const FrameScript_Class* GetScriptClass() override;
  void                    LoadScripts(const XMLNode* node, CStatus* status) override;
  void                    OnFrameUpdate(float elapsedSec) override;
  bool                    OnFrameMouseMove(const CSimpleMouseEvent& event) override;
  bool                    OnMouseDown(const CSimpleMouseEvent& event) override;
  bool                    OnMouseUp(const CSimpleMouseEvent& event) override;

  // false (the old range kept) when min > max.
  bool                    SetMinMaxValues(float min, float max);
  // Ignored before a range is given; clamped, then snapped to the step.
  void                    SetValue(float value);
  // false (nothing changed) for a negative step.
  bool                    SetValueStep(float step);
  void                    SetThumbTexture(CSimpleTexture* texture, int drawLayer);
  void                    SetOrientation(int32_t vertical);
  void                    SetOnValueChanged(const char* source);

  float                   GetMinValue() const          { return m_minValue; }
  float                   GetMaxValue() const          { return m_minValue + m_extent; }

  static void             RegisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  uint32_t                m_flags;
  float                   m_minValue;
  float                   m_extent;
  float                   m_value;
  float                   m_valueStep;
  CSimpleTexture*         m_thumbTexture;
  int32_t                 m_orientation;
  int                     m_onValueChanged;

private:
  void                    PlaceThumb();
};
