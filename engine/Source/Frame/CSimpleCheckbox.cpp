/*
 * Adds a checked flag to the button and keeps two overlay textures in step with it. SetChecked is
 * the centre: Click, the script method, texture replacement and Enable end there, and it hides
 * both textures before it shows the one that fits the flag and the button state. Callers that
 * change something other than the flag pass force, since the call would otherwise return early.
 */
#include "Frame/CSimpleCheckbox.h"

#include "Frame/CSimpleFrameScript.h"
#include "Frame/CSimpleTexture.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "YStr.h"

namespace {

CSimpleCheckbox* This(lua_State* L) {
  return static_cast<CSimpleCheckbox*>(CSimpleFrameScript_This(L, FRAMESCRIPT_CHECKBUTTON));
}

int Script_SetChecked(lua_State* L) {
  CSimpleCheckbox* box     = This(L);
  int32_t          checked = 0;
  if (lua_type(L, 2) == LUA_TNUMBER) {
    double v = lua_tonumber(L, 2);
    // The range test comes before the cast because converting a double outside int32_t is
    // undefined; such a value, and NaN, counts as 1. The fraction is cut, so 0.5 gives 0,
    // unchecked.
    checked  = v > -2147483648.0 && v < 2147483648.0 ? (int32_t)v : 1;
  } else if (lua_type(L, 2) == LUA_TSTRING) {
    checked = StringToBOOL(lua_tostring(L, 2));
  }
  box->SetChecked(checked, false);
  return 0;
}

int Script_GetChecked(lua_State* L) {
  // nil rather than 0, because 0 is true in Lua.
  if (This(L)->GetChecked())
    lua_pushnumber(L, 1);
  else
    lua_pushnil(L);
  return 1;
}

// Returns null when the existing region just took the new file, so the callers hand a region to
// the box only when one was created.
CSimpleTexture* FileTexture(CSimpleCheckbox* box, CSimpleTexture* existing, const char* file) {
  if (existing) {
    existing->SetTexture(file, false);
    return nullptr;
  }
  CSimpleTexture* texture = new CSimpleTexture(nullptr, DRAWLAYER_OVERLAY, true);
  texture->SetTexture(file, false);
  texture->SetFrame(box, DRAWLAYER_OVERLAY, false);
  texture->SetAllPoints(box, true);
  texture->SetBlendMode(BUTTON_BLEND_ADD);
  return texture;
}

int Script_SetCheckedTexture(lua_State* L) {
  CSimpleCheckbox* box = This(L);
  if (!lua_isstring(L, 2))
    FrameScript_Error("Usage: SetCheckedTexture(\"texture\")");
  if (CSimpleTexture* texture = FileTexture(box, box->m_checkedTexture, lua_tostring(L, 2)))
    box->SetCheckedTexture(texture);
  return 0;
}

int Script_SetDisabledCheckedTexture(lua_State* L) {
  CSimpleCheckbox* box = This(L);
  if (!lua_isstring(L, 2))
    FrameScript_Error("Usage: SetDisabledCheckedTexture(\"texture\")");
  if (CSimpleTexture* texture = FileTexture(box, box->m_disabledCheckedTexture, lua_tostring(L, 2)))
    box->SetDisabledCheckedTexture(texture);
  return 0;
}

const FrameScript_Method CHECKBUTTON_METHODS[] = {
  {"SetChecked", Script_SetChecked},
  {"GetChecked", Script_GetChecked},
  {"SetCheckedTexture", Script_SetCheckedTexture},
  {"SetDisabledCheckedTexture", Script_SetDisabledCheckedTexture},
};

}  // namespace

CSimpleCheckbox::CSimpleCheckbox(CSimpleFrame* parent)
    : CSimpleButton(parent), m_checked(0), m_checkedTexture(nullptr), m_disabledCheckedTexture(nullptr) {}

CSimpleCheckbox::~CSimpleCheckbox() {
  delete m_checkedTexture;
  delete m_disabledCheckedTexture;
  m_checkedTexture = m_disabledCheckedTexture = nullptr;
}

const FrameScript_Class* CSimpleCheckbox::GetScriptClass() { return FrameScript_GetSimpleClass(FRAMESCRIPT_CHECKBUTTON); }

void CSimpleCheckbox::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_CHECKBUTTON, CHECKBUTTON_METHODS,
                               sizeof CHECKBUTTON_METHODS / sizeof CHECKBUTTON_METHODS[0]);
}

bool CSimpleCheckbox::LoadXML(const XMLNode* node, CStatus* status) {
  CSimpleButton::LoadXML(node, status);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    const char* name = child->GetName();
    if (!YStrCmpI(name, "CheckedTexture", YSTR_NOBOUND))
      SetCheckedTexture(LoadXML_Texture(child, this, status));
    else if (!YStrCmpI(name, "DisabledCheckedTexture", YSTR_NOBOUND))
      SetDisabledCheckedTexture(LoadXML_Texture(child, this, status));
  }
  return true;
}

void CSimpleCheckbox::SetChecked(int32_t checked, bool force) {
  if (!force && checked == m_checked)
    return;
  m_checked = checked;
  if (m_checkedTexture)
    m_checkedTexture->Hide();
  if (m_disabledCheckedTexture)
    m_disabledCheckedTexture->Hide();
  // Both are hidden by now, so an unchecked box shows neither.
  if (!checked)
    return;
  // A disabled box without a disabled checked texture falls back to the plain checked texture.
  if (m_disabledCheckedTexture && m_state == BUTTONSTATE_DISABLED)
    m_disabledCheckedTexture->Show();
  else if (m_checkedTexture)
    m_checkedTexture->Show();
}

void CSimpleCheckbox::ReplaceTexture(CSimpleTexture** slot, CSimpleTexture* texture) {
  // Guards against deleting the region that is about to be attached again.
  if (*slot != texture)
    delete *slot;
  if (texture)
    texture->SetFrame(this, DRAWLAYER_OVERLAY, false);
  *slot = texture;
  // Forced, because the flag is unchanged but the new region still has to be shown or hidden.
  SetChecked(m_checked, true);
}

void CSimpleCheckbox::SetCheckedTexture(CSimpleTexture* texture) { ReplaceTexture(&m_checkedTexture, texture); }
void CSimpleCheckbox::SetDisabledCheckedTexture(CSimpleTexture* texture) {
  ReplaceTexture(&m_disabledCheckedTexture, texture);
}

void CSimpleCheckbox::Enable(bool enable) {
  // The base goes first: SetChecked reads m_state to choose between the two textures.
  CSimpleButton::Enable(enable);
  SetChecked(m_checked, true);
}

void CSimpleCheckbox::Click(uint32_t button) {
  SetChecked(m_checked ? 0 : 1, false);
  CSimpleButton::Click(button);
}
