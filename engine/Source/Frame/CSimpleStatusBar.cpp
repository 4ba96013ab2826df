/*
 * Shows a value as the filled share of a texture. A value from scripts or XML passes through
 * SetValue, which needs a range first, clamps and stores the value and runs the handler when it
 * changes. OnFrameUpdate later turns the stored numbers into texture coordinates, once the dirty,
 * range and value flags are all set and a texture exists. The bar owns its texture, whether XML
 * loaded it or a file name made it.
 */
#include "Frame/CSimpleStatusBar.h"

#include "Frame/CSimpleFrameScript.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/FrameInt.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YStr.h"

namespace {

constexpr uint32_t CHUNK_BYTES = 1024;

CSimpleStatusBar* This(lua_State* L) {
  return static_cast<CSimpleStatusBar*>(CSimpleFrameScript_This(L, FRAMESCRIPT_STATUSBAR));
}

int Script_SetMinMaxValues(lua_State* L) {
  CSimpleStatusBar* bar = This(L);
  if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3) || lua_tonumber(L, 2) > lua_tonumber(L, 3))
    FrameScript_Error("Usage: SetMinMaxValues(min, max)");
  bar->SetMinMaxValues((float)lua_tonumber(L, 2), (float)lua_tonumber(L, 3));
  return 0;
}

int Script_GetMinMaxValues(lua_State* L) {
  CSimpleStatusBar* bar = This(L);
  lua_pushnumber(L, bar->m_minValue);
  lua_pushnumber(L, bar->m_maxValue);
  return 2;
}

int Script_SetValue(lua_State* L) {
  CSimpleStatusBar* bar = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetValue(value)");
  bar->SetValue((float)lua_tonumber(L, 2));
  return 0;
}

int Script_GetValue(lua_State* L) {
  lua_pushnumber(L, This(L)->m_value);
  return 1;
}

int Script_SetStatusBarColor(lua_State* L) {
  CSimpleStatusBar* bar = This(L);
  bar->SetStatusBarColor(FrameScriptReadColor(L, 2));
  return 0;
}

const FrameScript_Method STATUSBAR_METHODS[] = {
  {"SetMinMaxValues", Script_SetMinMaxValues},
  {"GetMinMaxValues", Script_GetMinMaxValues},
  {"SetValue", Script_SetValue},
  {"GetValue", Script_GetValue},
  {"SetStatusBarColor", Script_SetStatusBarColor},
};

}  // namespace

// ---- life ----------------------------------------------------------------------------------------
CSimpleStatusBar::CSimpleStatusBar(CSimpleFrame* parent)
    : CSimpleFrame(parent), m_flags(0), m_minValue(0.0f), m_maxValue(0.0f), m_value(0.0f), m_barTexture(nullptr),
      m_onValueChanged(0) {}

CSimpleStatusBar::~CSimpleStatusBar() {
  // The cast picks the overload that takes a texture; a bare nullptr would fit the file name
  // overload equally well. Passing null deletes the current texture.
  SetStatusBarTexture((CSimpleTexture*)nullptr, DRAWLAYER_ARTWORK);
  FrameScript_ReleaseFunction(m_onValueChanged);
  m_onValueChanged = 0;
}

const FrameScript_Class* CSimpleStatusBar::GetScriptClass() { return FrameScript_GetSimpleClass(FRAMESCRIPT_STATUSBAR); }

void CSimpleStatusBar::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_STATUSBAR, STATUSBAR_METHODS,
                               sizeof STATUSBAR_METHODS / sizeof STATUSBAR_METHODS[0]);
}

// ---- value ---------------------------------------------------------------------------------------
bool CSimpleStatusBar::SetMinMaxValues(float min, float max) {
  // Also refuses NaN. Equal limits are accepted, and GetFillFraction then gives 0.
  if (!(min <= max))
    return false;
  m_minValue = min;
  m_maxValue = max;
  m_flags |= STATUSBAR_FLAG_DIRTY | STATUSBAR_FLAG_RANGE_SET;
  if (m_flags & STATUSBAR_FLAG_VALUE_SET) {
    // The value is clamped into the new range and the handler runs even when it stays.
    m_flags &= ~STATUSBAR_FLAG_VALUE_SET;
    // Sets the cleared flag again. With value 80, a new range of 0 to 50 stores and reports 50,
    // and 0 to 200 reports 80 again.
    SetValue(m_value);
  }
  return true;
}

void CSimpleStatusBar::SetValue(float value) {
  if (!(m_flags & STATUSBAR_FLAG_RANGE_SET))
    return;
  // NaN fails the ordinary comparisons, so value != value catches it and it becomes the minimum.
  if (value < m_minValue || value != value)
    value = m_minValue;
  if (value > m_maxValue)
    value = m_maxValue;
  // Tested after clamping: at a maximum of 100, setting 120 twice runs the handler once. The first
  // value passes even if it equals the initial 0.
  if ((m_flags & STATUSBAR_FLAG_VALUE_SET) && value == m_value)
    return;
  m_value = value;
  m_flags |= STATUSBAR_FLAG_DIRTY | STATUSBAR_FLAG_VALUE_SET;
  if (m_onValueChanged > 0)
    FrameScript_ExecuteArgs(m_onValueChanged, this, "%f", (double)value);
}

float CSimpleStatusBar::GetFillFraction() {
  // With limits 100 and 300, a value of 150 gives 50 / 200, or 0.25. The test avoids a division by
  // zero for equal limits.
  return m_maxValue > m_minValue ? (m_value - m_minValue) / (m_maxValue - m_minValue) : 0.0f;
}

void CSimpleStatusBar::SetStatusBarColor(const NQuillan::CImVector& color) {
  // The colour goes straight to the texture and isn't kept by the bar, so without a texture the
  // call does nothing.
  if (m_barTexture)
    m_barTexture->SetVertexColor(color);
}

// ---- bar texture ---------------------------------------------------------------------------------
void CSimpleStatusBar::SetStatusBarTexture(CSimpleTexture* texture, int drawLayer) {
  // Giving the same texture again keeps it. Its anchors are not touched here, so the caller must
  // have placed it.
  if (m_barTexture != texture)
    delete m_barTexture;
  if (texture) {
    texture->SetFrame(this, (uint32_t)drawLayer, true);
    texture->m_cropToTexCoords = 1;
  }
  m_barTexture = texture;
  m_flags |= STATUSBAR_FLAG_DIRTY;
}

bool CSimpleStatusBar::SetStatusBarTexture(const char* file, int drawLayer) {
  // An existing texture just gets the new file and stays in its layer; drawLayer counts only for a
  // new one.
  if (m_barTexture) {
    m_barTexture->SetTexture(file, false);
    return true;
  }
  CSimpleTexture* texture = new CSimpleTexture(nullptr, DRAWLAYER_ARTWORK, true);
  texture->SetTexture(file, false);
  // Covers the whole bar, since the call below sets no anchors. That call also attaches the
  // texture to the bar in drawLayer.
  texture->SetAllPoints(this, true);
  SetStatusBarTexture(texture, drawLayer);
  return true;
}

void CSimpleStatusBar::OnFrameUpdate(float elapsedSec) {
  CSimpleFrame::OnFrameUpdate(elapsedSec);
  // A bar still waiting for its texture or value keeps the dirty bit, so the first update after
  // both arrive fills it.
  const uint32_t ready = STATUSBAR_FLAG_DIRTY | STATUSBAR_FLAG_RANGE_SET | STATUSBAR_FLAG_VALUE_SET;
  if ((m_flags & ready) != ready || !m_barTexture)
    return;
  NQuillan::CRect coords;
  coords.l = 0.0f;
  // A fraction of 0.25 selects the left quarter of the image at full height.
  coords.r = GetFillFraction();
  coords.t = 0.0f;
  coords.b = 1.0f;
  m_barTexture->SetTexCoord(coords);
  m_flags &= ~STATUSBAR_FLAG_DIRTY;
}

// ---- XML -----------------------------------------------------------------------------------------
void CSimpleStatusBar::SetOnValueChanged(const char* source) {
  char chunk[CHUNK_BYTES];
  YStrPrintf(chunk, sizeof chunk, "%s:OnValueChanged", m_name ? m_name : "");
  if (FrameScript_SetHandler(&m_onValueChanged, source, chunk) < 0)
    m_onValueChanged = 0;
}

void CSimpleStatusBar::LoadScripts(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadScripts(node, status);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    if (!YStrCmpI(child->GetName(), "OnValueChanged", YSTR_NOBOUND))
      SetOnValueChanged(child->GetText());
}

bool CSimpleStatusBar::LoadXML(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadXML(node, status);
  int drawLayer = DRAWLAYER_ARTWORK;
  if (const char* layer = node->GetAttributeByName("drawLayer"))
    StringToDrawLayer(layer, &drawLayer);
  // Children apply in document order, so BarColor reaches only a texture that is already there.
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    const char* name = child->GetName();
    if (!YStrCmpI(name, "BarTexture", YSTR_NOBOUND)) {
      SetStatusBarTexture(LoadXML_Texture(child, this, status), drawLayer);
    } else if (!YStrCmpI(name, "BarColor", YSTR_NOBOUND)) {
      NQuillan::CImVector color;
      if (LoadXML_Color(child, &color, status))
        SetStatusBarColor(color);
    }
  }
  const char* min = node->GetAttributeByName("minValue");
  const char* max = node->GetAttributeByName("maxValue");
  if (min && *min && max && *max)
    SetMinMaxValues(YStrToFloat(min), YStrToFloat(max));
  // Comes after the range, as SetValue ignores a value given before one.
  if (const char* value = node->GetAttributeByName("defaultValue"))
    SetValue(YStrToFloat(value));
  return true;
}
