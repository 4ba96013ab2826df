/*
 * Keeps a value inside a range and shows it as a thumb's position. Values from scripts, XML and
 * the mouse all go to SetValue, which clamps, snaps, stores and reports them. Moving the thumb is
 * left to OnFrameUpdate, which acts once the dirty, range and value flags are all set.
 * OnFrameMouseMove is the inverse of PlaceThumb, turning a pointer position back into a value, so
 * the two must use the same travel.
 */
#include "Frame/CSimpleSlider.h"

#include "Frame/CSimpleFrameScript.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/FrameInt.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YStr.h"

#include <cmath>

namespace {

constexpr uint32_t CHUNK_BYTES = 1024;

CSimpleSlider* This(lua_State* L) {
  return static_cast<CSimpleSlider*>(CSimpleFrameScript_This(L, FRAMESCRIPT_SLIDER));
}

int Script_SetMinMaxValues(lua_State* L) {
  CSimpleSlider* slider = This(L);
  if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3) || lua_tonumber(L, 2) > lua_tonumber(L, 3))
    FrameScript_Error("Usage: SetMinMaxValues(min, max)");
  slider->SetMinMaxValues((float)lua_tonumber(L, 2), (float)lua_tonumber(L, 3));
  return 0;
}

int Script_GetMinMaxValues(lua_State* L) {
  CSimpleSlider* slider = This(L);
  lua_pushnumber(L, slider->GetMinValue());
  lua_pushnumber(L, slider->GetMaxValue());
  return 2;
}

int Script_SetValue(lua_State* L) {
  CSimpleSlider* slider = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetValue(value)");
  slider->SetValue((float)lua_tonumber(L, 2));
  return 0;
}

int Script_GetValue(lua_State* L) {
  lua_pushnumber(L, This(L)->m_value);
  return 1;
}

int Script_SetValueStep(lua_State* L) {
  CSimpleSlider* slider = This(L);
  // Written as a negation so that NaN is refused along with negative steps.
  if (!lua_isnumber(L, 2) || !(lua_tonumber(L, 2) >= 0.0))
    FrameScript_Error("Usage: SetValueStep(value)");
  slider->SetValueStep((float)lua_tonumber(L, 2));
  return 0;
}

int Script_GetValueStep(lua_State* L) {
  lua_pushnumber(L, This(L)->m_valueStep);
  return 1;
}

const FrameScript_Method SLIDER_METHODS[] = {
  {"SetMinMaxValues", Script_SetMinMaxValues},
  {"GetMinMaxValues", Script_GetMinMaxValues},
  {"SetValue", Script_SetValue},
  {"GetValue", Script_GetValue},
  {"SetValueStep", Script_SetValueStep},
  {"GetValueStep", Script_GetValueStep},
};

// The nearest step from the minimum, halves away from it; not clamped again.
float Snap(float value, float min, float step) {
  // Adding half a step before truncating rounds to the nearest: with min 0 and step 10, 14 gives
  // 1.9, cut to 1, so 10, while 15 gives 2, so 20. The step must not be 0.
  float d = value - min;
  float n = d > 0.0f ? std::trunc((d + step / 2.0f) / step) : std::trunc((d - step / 2.0f) / step);
  return min + step * n;
}

}  // namespace

// ---- life ----------------------------------------------------------------------------------------
CSimpleSlider::CSimpleSlider(CSimpleFrame* parent)
    : CSimpleFrame(parent), m_flags(0), m_minValue(0.0f), m_extent(0.0f), m_value(0.0f), m_valueStep(0.0f),
      m_thumbTexture(nullptr), m_orientation(SLIDER_VERTICAL), m_onValueChanged(0) {
  EnableEvent(SIMPLE_EVENT_MOUSE, -1);
}

CSimpleSlider::~CSimpleSlider() {
  // Passing null deletes the thumb, which the slider owns; the layer isn't used then.
  SetThumbTexture(nullptr, DRAWLAYER_OVERLAY);
  FrameScript_ReleaseFunction(m_onValueChanged);
  m_onValueChanged = 0;
}

const FrameScript_Class* CSimpleSlider::GetScriptClass() { return FrameScript_GetSimpleClass(FRAMESCRIPT_SLIDER); }

void CSimpleSlider::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_SLIDER, SLIDER_METHODS, sizeof SLIDER_METHODS / sizeof SLIDER_METHODS[0]);
}

// ---- value ---------------------------------------------------------------------------------------
bool CSimpleSlider::SetMinMaxValues(float min, float max) {
  // Refuses NaN as well as min above max. Equal limits are accepted and give an extent of 0.
  if (!(min <= max))
    return false;
  m_minValue = min;
  m_extent   = max - min;
  m_flags |= SLIDER_FLAG_DIRTY | SLIDER_FLAG_RANGE_SET;
  // An existing value goes through SetValue again to fit the new range: 80 becomes 50 when the
  // range shrinks to 0 to 50. The handler runs only if the value really moves.
  if (m_flags & SLIDER_FLAG_VALUE_SET)
    SetValue(m_value);
  return true;
}

void CSimpleSlider::SetValue(float value) {
  if (!(m_flags & SLIDER_FLAG_RANGE_SET))
    return;
  if (value < m_minValue || value != value)
    value = m_minValue;
  if (value > m_minValue + m_extent)
    value = m_minValue + m_extent;
  // Step 0 means continuous values, and skipping it keeps Snap from dividing by zero.
  if (m_valueStep != 0.0f)
    value = Snap(value, m_minValue, m_valueStep);
  // Compared after clamping and snapping, so dragging within one step reports nothing and a
  // handler that sets the same value again stops here. The flag test lets the first value through
  // even if it equals the initial 0.
  if ((m_flags & SLIDER_FLAG_VALUE_SET) && value == m_value)
    return;
  m_value = value;
  m_flags |= SLIDER_FLAG_DIRTY | SLIDER_FLAG_VALUE_SET;
  if (m_onValueChanged > 0)
    FrameScript_ExecuteArgs(m_onValueChanged, this, "%f", (double)value);
}

bool CSimpleSlider::SetValueStep(float step) {
  if (!(step >= 0.0f))
    return false;
  // Stored first, since setting the unchanged range again is what snaps the current value to the
  // new step.
  m_valueStep = step;
  if (m_flags & SLIDER_FLAG_RANGE_SET)
    SetMinMaxValues(m_minValue, m_minValue + m_extent);
  return true;
}

// ---- thumb ---------------------------------------------------------------------------------------
void CSimpleSlider::SetThumbTexture(CSimpleTexture* texture, int drawLayer) {
  if (m_thumbTexture != texture)
    delete m_thumbTexture;
  if (texture) {
    texture->SetFrame(this, (uint32_t)drawLayer, true);
    // Removes anchors the texture brought along; beside PlaceThumb's single point they could fix
    // its place or size.
    texture->ClearAllPoints(true);
  }
  m_thumbTexture = texture;
  m_flags |= SLIDER_FLAG_DIRTY;
}

void CSimpleSlider::SetOrientation(int32_t vertical) {
  m_orientation = vertical;
  // PlaceThumb anchors at the top or the left depending on orientation, and the old point would
  // otherwise stay beside the new one.
  if (m_thumbTexture)
    m_thumbTexture->ClearAllPoints(true);
  m_flags |= SLIDER_FLAG_DIRTY;
}

// Needs a thumb texture, which OnFrameUpdate has checked. A zero extent puts the thumb at the
// start instead of dividing by zero.
void CSimpleSlider::PlaceThumb() {
  float fraction = m_extent != 0.0f ? (m_value - m_minValue) / m_extent : 0.0f;
  float scale    = GetScale() > 0.0f ? GetScale() : 1.0f;
  if (m_orientation == SLIDER_VERTICAL) {
    // The thumb moves over the slider's length less its own. Height 0.3 with a thumb of 0.1 leaves
    // 0.2, so at fraction 0.5 and scale 1 the offset is -0.1, negative because y grows upwards.
    float travel = (m_rect.b - m_rect.t) - m_thumbTexture->GetHeight();
    m_thumbTexture->SetPoint(FRAMEPOINT_TOP, this, FRAMEPOINT_TOP, 0.0f, -(travel * fraction / scale), true);
  } else {
    float travel = (m_rect.r - m_rect.l) - m_thumbTexture->GetWidth();
    m_thumbTexture->SetPoint(FRAMEPOINT_LEFT, this, FRAMEPOINT_LEFT, travel * fraction / scale, 0.0f, true);
  }
}

void CSimpleSlider::OnFrameUpdate(float elapsedSec) {
  CSimpleFrame::OnFrameUpdate(elapsedSec);
  const uint32_t ready = SLIDER_FLAG_DIRTY | SLIDER_FLAG_RANGE_SET | SLIDER_FLAG_VALUE_SET;
  // All three bits are needed, 7 in total: flags of 3 have no value yet and wait, while 15, during
  // a drag, passes. Waiting leaves the dirty bit set.
  if ((m_flags & ready) != ready || !m_thumbTexture)
    return;
  PlaceThumb();
  m_flags &= ~SLIDER_FLAG_DIRTY;
}

void CSimpleSlider::OnFrameSizeChanged(const NQuillan::CRect& newRect) {
  CSimpleFrame::OnFrameSizeChanged(newRect);
  m_flags |= SLIDER_FLAG_DIRTY;
}

// ---- dragging ------------------------------------------------------------------------------------
bool CSimpleSlider::OnMouseDown(const CSimpleMouseEvent& event) {
  // Set before the move handler is called, as that ignores the pointer unless dragging; this makes
  // the thumb jump on a press.
  m_flags |= SLIDER_FLAG_DRAGGING;
  OnFrameMouseMove(event);
  return CSimpleFrame::OnMouseDown(event);
}

bool CSimpleSlider::OnFrameMouseMove(const CSimpleMouseEvent& event) {
  if ((m_flags & SLIDER_FLAG_DRAGGING) && m_thumbTexture) {
    float value = m_minValue;
    if (m_orientation == SLIDER_VERTICAL) {
      // The pointer marks the thumb's centre. With b 0.5, t 0.2 and a thumb of 0.1, span is 0.2
      // and y 0.35 gives (0.5 - 0.05 - 0.35) / 0.2, or 0.5, the middle of the range. Positions
      // beyond the ends are clamped by SetValue.
      float thumb = m_thumbTexture->GetHeight();
      float span  = (m_rect.b - m_rect.t) - thumb;
      // A thumb as large as the slider leaves no travel: the minimum.
      if (span > 0.0f)
        value = m_minValue + m_extent * (m_rect.b - thumb / 2.0f - event.y) / span;
    } else {
      float thumb = m_thumbTexture->GetWidth();
      float span  = (m_rect.r - m_rect.l) - thumb;
      if (span > 0.0f)
        value = m_minValue + m_extent * (event.x - (m_rect.l + thumb / 2.0f)) / span;
    }
    SetValue(value);
  }
  return CSimpleFrame::OnFrameMouseMove(event);
}

bool CSimpleSlider::OnMouseUp(const CSimpleMouseEvent& event) {
  m_flags &= ~SLIDER_FLAG_DRAGGING;
  return CSimpleFrame::OnMouseUp(event);
}

// ---- XML -----------------------------------------------------------------------------------------
void CSimpleSlider::SetOnValueChanged(const char* source) {
  char chunk[CHUNK_BYTES];
  YStrPrintf(chunk, sizeof chunk, "%s:OnValueChanged", m_name ? m_name : "");
  if (FrameScript_SetHandler(&m_onValueChanged, source, chunk) < 0)
    m_onValueChanged = 0;
}

void CSimpleSlider::LoadScripts(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadScripts(node, status);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    if (!YStrCmpI(child->GetName(), "OnValueChanged", YSTR_NOBOUND))
      SetOnValueChanged(child->GetText());
}

bool CSimpleSlider::LoadXML(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadXML(node, status);
  int drawLayer = DRAWLAYER_OVERLAY;
  if (const char* layer = node->GetAttributeByName("drawLayer"))
    StringToDrawLayer(layer, &drawLayer);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    if (!YStrCmpI(child->GetName(), "ThumbTexture", YSTR_NOBOUND))
      SetThumbTexture(LoadXML_Texture(child, this, status), drawLayer);
  const char* min = node->GetAttributeByName("minValue");
  const char* max = node->GetAttributeByName("maxValue");
  // The order matters: SetValue is ignored without a range, and the step comes before the default
  // so the first value is already snapped. Unless both limits are given, step and default are not
  // read.
  if (min && *min && max && *max) {
    SetMinMaxValues(YStrToFloat(min), YStrToFloat(max));
    if (const char* step = node->GetAttributeByName("valueStep"))
      SetValueStep(YStrToFloat(step));
    if (const char* value = node->GetAttributeByName("defaultValue"))
      SetValue(YStrToFloat(value));
  }
  // An absent or unknown name leaves the orientation as it was, vertical from the constructor.
  if (const char* orientation = node->GetAttributeByName("orientation"); orientation && *orientation) {
    if (!YStrCmpI(orientation, "HORIZONTAL", YSTR_NOBOUND))
      SetOrientation(SLIDER_HORIZONTAL);
    else if (!YStrCmpI(orientation, "VERTICAL", YSTR_NOBOUND))
      SetOrientation(SLIDER_VERTICAL);
    else
      status->Append(1, "Unknown orientation: %s", orientation);
  }
  return true;
}
