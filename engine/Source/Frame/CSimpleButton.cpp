/*
 * Runs a clickable frame: mouse events and script calls move it between three states, and a state
 * change swaps the texture and text on show. Enable, the mouse methods and the script methods go
 * through SetButtonState, which picks the texture, has UpdateTextState pick the string, and stores
 * the new state last. Click runs the OnClick handler on a press, a release or both, as the
 * registration mask says. The button owns its text and texture regions, while m_activeTexture is a
 * second pointer to one of them. OnClick runs in the middle of the mouse methods, so these read
 * the state again afterwards.
 */
#include "Frame/CSimpleButton.h"

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleFrameScript.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/CSimpleTop.h"
#include "Frame/FrameInt.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

using NQuillan::C2Vector;
using NQuillan::CImVector;

namespace {

constexpr uint32_t NAME_BYTES = 1024;

struct CLICKNAME {
  const char* name;
  uint32_t    bit;
};
// Press bits sit in the low byte, and a release bit is its press bit shifted left by 8, as
// Button4Down 0x8 and Button4Up 0x800. The mouse methods compute the release bit with that shift,
// so new entries must keep it.
const CLICKNAME CLICK_NAMES[] = {
  {"LeftButtonDown", 0x1},   {"LeftButtonUp", 0x100},   {"MiddleButtonDown", 0x2}, {"MiddleButtonUp", 0x200},
  {"RightButtonDown", 0x4},  {"RightButtonUp", 0x400},  {"Button4Down", 0x8},      {"Button4Up", 0x800},
  {"Button5Down", 0x10},     {"Button5Up", 0x1000},
};

const char* const STATE_NAMES[NUM_BUTTONSTATES] = {"DISABLED", "NORMAL", "PUSHED"};

CSimpleButton* This(lua_State* L) {
  return static_cast<CSimpleButton*>(CSimpleFrameScript_This(L, FRAMESCRIPT_BUTTON));
}

// ---- script methods ----------------------------------------------------------------------------
int Script_Enable(lua_State* L) {
  This(L)->Enable(true);
  return 0;
}

int Script_Disable(lua_State* L) {
  This(L)->Enable(false);
  return 0;
}

int Script_IsEnabled(lua_State* L) {
  // A pushed button counts as enabled. The answer is 1 or 0, and 0 is true in Lua, so scripts have
  // to compare the number.
  lua_pushnumber(L, This(L)->m_state != BUTTONSTATE_DISABLED ? 1 : 0);
  return 1;
}

int Script_GetButtonState(lua_State* L) {
  lua_pushstring(L, ButtonStateName(This(L)->m_state));
  return 1;
}

int Script_SetButtonState(lua_State* L) {
  CSimpleButton* button = This(L);
  int32_t        state  = -1;
  if (lua_type(L, 2) == LUA_TSTRING)
    for (int32_t s = 0; s < NUM_BUTTONSTATES; ++s)
      if (!YStrCmpI(lua_tostring(L, 2), STATE_NAMES[s], YSTR_NOBOUND))
        state = s;
  if (state < 0)
    FrameScript_Error("Usage: SetButtonState(\"state\", lock)");
  bool lock = false;
  // A number locks from 1 upwards, so 0.5 does not; a string goes through StringToBOOL; another
  // type, or no argument, means no lock.
  if (lua_type(L, 3) == LUA_TNUMBER)
    lock = lua_tonumber(L, 3) >= 1.0;
  else if (lua_type(L, 3) == LUA_TSTRING)
    lock = StringToBOOL(lua_tostring(L, 3));
  button->SetButtonState(state, lock);
  return 0;
}

int Script_SetText(lua_State* L) {
  CSimpleButton* button = This(L);
  if (!lua_isstring(L, 2))
    FrameScript_Error("Usage: SetText(\"text\")");
  button->SetText(lua_tostring(L, 2));
  return 0;
}

// The pointer to member lets the three colour methods share one body. The colour is read from
// argument 2 onwards, and a button without that string is left as it is.
void SetStringColor(lua_State* L, CSimpleFontString* CSimpleButton::*role) {
  CSimpleButton* button = This(L);
  CImVector      color  = FrameScriptReadColor(L, 2);
  if (CSimpleFontString* string = button->*role)
    string->SetVertexColor(color);
}

int Script_SetTextColor(lua_State* L) {
  SetStringColor(L, &CSimpleButton::m_normalText);
  return 0;
}

int Script_SetDisabledTextColor(lua_State* L) {
  SetStringColor(L, &CSimpleButton::m_disabledText);
  return 0;
}

int Script_SetHighlightTextColor(lua_State* L) {
  SetStringColor(L, &CSimpleButton::m_highlightText);
  return 0;
}

// A string or number names a file; another value, such as nil, removes the state's region. The
// cast picks the CSimpleTexture* overload, since a bare nullptr would fit const char* equally well
// and not compile.
void SetStateFile(lua_State* L, int32_t state) {
  CSimpleButton* button = This(L);
  if (lua_isstring(L, 2))
    button->SetStateTexture(state, lua_tostring(L, 2));
  else
    button->SetStateTexture(state, (CSimpleTexture*)nullptr);
}

int Script_SetNormalTexture(lua_State* L) {
  SetStateFile(L, BUTTONSTATE_NORMAL);
  return 0;
}

int Script_SetPushedTexture(lua_State* L) {
  SetStateFile(L, BUTTONSTATE_PUSHED);
  return 0;
}

int Script_SetDisabledTexture(lua_State* L) {
  SetStateFile(L, BUTTONSTATE_DISABLED);
  return 0;
}

int Script_SetHighlightTexture(lua_State* L) {
  CSimpleButton* button = This(L);
  if (!lua_isstring(L, 2)) {
    button->SetHighlightTexture(nullptr, BUTTON_BLEND_ADD);
    return 0;
  }
  int blend = BUTTON_BLEND_ADD;
  if (!lua_isstring(L, 3) || !StringToBlendMode(lua_tostring(L, 3), &blend))
    blend = BUTTON_BLEND_ADD;
  button->CreateHighlightTexture(lua_tostring(L, 2), (uint32_t)blend);
  return 0;
}

int Script_GetText(lua_State* L) {
  CSimpleButton* button = This(L);
  const char*    text   = button->m_normalText ? button->m_normalText->GetText() : nullptr;
  if (text && *text)
    lua_pushstring(L, text);
  else
    lua_pushnil(L);
  return 1;
}

int Script_GetTextWidth(lua_State* L) {
  CSimpleButton* button = This(L);
  lua_pushnumber(L, button->m_normalText ? FrameScriptFromUnits(button->m_normalText->GetStringWidth()) : 0.0);
  return 1;
}

int Script_GetTextHeight(lua_State* L) {
  CSimpleButton* button = This(L);
  lua_pushnumber(L, button->m_normalText ? FrameScriptFromUnits(button->m_normalText->GetStringHeight()) : 0.0);
  return 1;
}

// The loop ends at the first argument that is no string, and unknown names add 0. "LeftButtonUp"
// with "RightButtonUp" gives 0x100 | 0x400 = 0x500. No names give 0, after which OnMouseDown takes
// no press. The mask replaces the former one.
int Script_RegisterForClicks(lua_State* L) {
  CSimpleButton* button = This(L);
  uint32_t       mask   = 0;
  for (int i = 2; lua_isstring(L, i); ++i)
    mask |= ButtonClickBit(lua_tostring(L, i));
  button->RegisterForClicks(mask);
  return 0;
}

int Script_Click(lua_State* L) {
  CSimpleButton* button = This(L);
  // Without a name the click counts as the left button, value 1. The values are the press bits 1,
  // 2 and 4, an unknown name gives 0, and the registration mask is not consulted.
  uint32_t       value  = 1;
  if (lua_isstring(L, 2)) {
    const char* name = lua_tostring(L, 2);
    value            = !YStrCmpI(name, "LeftButton", YSTR_NOBOUND)     ? 1
                     : !YStrCmpI(name, "MiddleButton", YSTR_NOBOUND) ? 2
                     : !YStrCmpI(name, "RightButton", YSTR_NOBOUND)  ? 4
                                                                      : 0;
  }
  button->Click(value);
  return 0;
}

int Script_LockHighlight(lua_State* L) {
  This(L)->LockHighlight(true);
  return 0;
}

int Script_UnlockHighlight(lua_State* L) {
  This(L)->LockHighlight(false);
  return 0;
}

const FrameScript_Method BUTTON_METHODS[] = {
  {"Enable", Script_Enable},
  {"Disable", Script_Disable},
  {"IsEnabled", Script_IsEnabled},
  {"GetButtonState", Script_GetButtonState},
  {"SetButtonState", Script_SetButtonState},
  {"SetText", Script_SetText},
  {"SetTextColor", Script_SetTextColor},
  {"SetDisabledTextColor", Script_SetDisabledTextColor},
  {"SetHighlightTextColor", Script_SetHighlightTextColor},
  {"SetNormalTexture", Script_SetNormalTexture},
  {"SetPushedTexture", Script_SetPushedTexture},
  {"SetDisabledTexture", Script_SetDisabledTexture},
  {"SetHighlightTexture", Script_SetHighlightTexture},
  {"GetText", Script_GetText},
  {"GetTextWidth", Script_GetTextWidth},
  {"GetTextHeight", Script_GetTextHeight},
  {"RegisterForClicks", Script_RegisterForClicks},
  {"Click", Script_Click},
  {"LockHighlight", Script_LockHighlight},
  {"UnlockHighlight", Script_UnlockHighlight},
};
static_assert(sizeof BUTTON_METHODS / sizeof BUTTON_METHODS[0] == 20);

}  // namespace

uint32_t ButtonClickBit(const char* name) {
  for (const CLICKNAME& entry : CLICK_NAMES)
    if (name && !YStrCmpI(name, entry.name, YSTR_NOBOUND))
      return entry.bit;
  return 0;
}

const char* ButtonStateName(int32_t state) {
  return state >= 0 && state < NUM_BUTTONSTATES ? STATE_NAMES[state] : "UNKNOWN";
}

// ---- life ----------------------------------------------------------------------------------------
CSimpleButton::CSimpleButton(CSimpleFrame* parent)
    : CSimpleFrame(parent), m_state(BUTTONSTATE_DISABLED), m_stateLocked(0), m_clickRegistration(BUTTON_CLICK_DEFAULT),
      m_disabledText(nullptr), m_normalText(nullptr), m_highlightText(nullptr), m_pushedTextOffset(0.001f, -0.001f),
      m_stateTextures{}, m_activeTexture(nullptr), m_onClick(0) {
  // The state begins as DISABLED so that this call counts as a change and goes through
  // SetButtonState to NORMAL. During construction it resolves to this class's Enable, not to an
  // override whose fields do not exist yet.
  Enable(true);
  EnableEvent(SIMPLE_EVENT_MOUSE, -1);
}

CSimpleButton::~CSimpleButton() {
  delete m_disabledText;
  delete m_normalText;
  delete m_highlightText;
  m_disabledText = m_normalText = m_highlightText = nullptr;
  for (CSimpleTexture*& texture : m_stateTextures) {
    delete texture;
    texture = nullptr;
  }
  // Points at one of the regions just deleted, so it is dropped, not deleted again.
  m_activeTexture = nullptr;
  FrameScript_ReleaseFunction(m_onClick);
  m_onClick = 0;
}

const FrameScript_Class* CSimpleButton::GetScriptClass() { return FrameScript_GetSimpleClass(FRAMESCRIPT_BUTTON); }

void CSimpleButton::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_BUTTON, BUTTON_METHODS, sizeof BUTTON_METHODS / sizeof BUTTON_METHODS[0]);
}

// ---- XML -----------------------------------------------------------------------------------------
bool CSimpleButton::LoadXML(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadXML(node, status);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    const char* name = child->GetName();
    auto        is   = [name](const char* element) { return !YStrCmpI(name, element, YSTR_NOBOUND); };
    if (is("NormalTexture"))
      SetStateTexture(BUTTONSTATE_NORMAL, LoadXML_Texture(child, this, status));
    else if (is("PushedTexture"))
      SetStateTexture(BUTTONSTATE_PUSHED, LoadXML_Texture(child, this, status));
    else if (is("DisabledTexture"))
      SetStateTexture(BUTTONSTATE_DISABLED, LoadXML_Texture(child, this, status));
    else if (is("HighlightTexture")) {
      CSimpleTexture* texture = LoadXML_Texture(child, this, status);
      SetHighlightTexture(texture, texture->m_blendMode);
    } else if (is("NormalText"))
      SetNormalText(LoadXML_FontString(child, this, status));
    else if (is("HighlightText"))
      SetHighlightText(LoadXML_FontString(child, this, status));
    else if (is("DisabledText"))
      SetDisabledText(LoadXML_FontString(child, this, status));
    else if (is("PushedTextOffset")) {
      float x = 0.0f, y = 0.0f;
      if (LoadXML_Dimensions(child, &x, &y, status))
        SetPushedTextOffset(x, y);
    }
  }
  return true;
}

// The chunk name passed with the source is the frame name and ":OnClick", or just ":OnClick" for a
// frame without a name. A negative result zeroes the reference, which Click then skips.
void CSimpleButton::SetOnClick(const char* source) {
  char chunk[NAME_BYTES];
  YStrPrintf(chunk, sizeof chunk, "%s:OnClick", m_name ? m_name : "");
  if (FrameScript_SetHandler(&m_onClick, source, chunk) < 0)
    m_onClick = 0;
}

void CSimpleButton::LoadScripts(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadScripts(node, status);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    if (!YStrCmpI(child->GetName(), "OnClick", YSTR_NOBOUND))
      SetOnClick(child->GetText());
}

// ---- regions ---------------------------------------------------------------------------------------
void CSimpleButton::SetStateTexture(int32_t state, CSimpleTexture* texture) {
  YASSERT(state >= 0 && state < NUM_BUTTONSTATES && "state < NUM_BUTTONSTATES");
  if (state < 0 || state >= NUM_BUTTONSTATES)
    return;
  CSimpleTexture* old = m_stateTextures[state];
  // Setting the region already in the slot must stop here; going on would delete it and then
  // attach the freed object.
  if (old == texture && texture)
    return;
  // The old region may be the one on show, so the second pointer is cleared before the delete.
  // With a null replacement nothing is shown until another texture is picked.
  if (old == m_activeTexture)
    m_activeTexture = nullptr;
  delete old;
  if (texture)
    texture->SetFrame(this, DRAWLAYER_ARTWORK, false);
  m_stateTextures[state] = texture;
  // A region for the current state appears at once. A pushed button without a pushed texture still
  // shows its normal one; when the pushed one arrives, the normal one is hidden.
  if (texture && state == m_state) {
    if (m_activeTexture)
      m_activeTexture->Hide();
    m_activeTexture = texture;
    texture->Show();
  }
}

CSimpleTexture* CSimpleButton::NewFileTexture(const char* file) {
  CSimpleTexture* texture = new CSimpleTexture(nullptr, DRAWLAYER_ARTWORK, true);
  texture->SetTexture(file, false);
  texture->SetFrame(this, DRAWLAYER_ARTWORK, false);
  texture->SetAllPoints(this, true);
  return texture;
}

bool CSimpleButton::SetStateTexture(int32_t state, const char* file) {
  YASSERT(state >= 0 && state < NUM_BUTTONSTATES && "state < NUM_BUTTONSTATES");
  if (state < 0 || state >= NUM_BUTTONSTATES)
    return false;
  // An existing region just gets the new file, and the result of that is returned. A newly made
  // region reports true whatever its load gave.
  if (CSimpleTexture* texture = m_stateTextures[state])
    return texture->SetTexture(file, false);
  SetStateTexture(state, NewFileTexture(file));
  return true;
}

void CSimpleButton::ReplaceText(CSimpleFontString** slot, CSimpleFontString* text, uint32_t layer) {
  if (*slot != text)
    delete *slot;
  if (text)
    text->SetFrame(this, layer, false);
  *slot = text;
  // Runs after the slot is written, because UpdateTextState reads the string members to decide
  // which one is visible.
  UpdateTextState(m_state);
}

void CSimpleButton::SetNormalText(CSimpleFontString* text) { ReplaceText(&m_normalText, text, DRAWLAYER_ARTWORK); }
void CSimpleButton::SetDisabledText(CSimpleFontString* text) { ReplaceText(&m_disabledText, text, DRAWLAYER_ARTWORK); }
void CSimpleButton::SetHighlightText(CSimpleFontString* text) {
  ReplaceText(&m_highlightText, text, DRAWLAYER_HIGHLIGHT);
}

void CSimpleButton::SetText(const char* text) {
  if (!text)
    return;
  // The strings carry the same text because a state change swaps which one is visible. A string
  // attached later does not receive it.
  for (CSimpleFontString* string : {m_normalText, m_disabledText, m_highlightText})
    if (string)
      string->SetText(text);
}

// ---- states ------------------------------------------------------------------------------------------
void CSimpleButton::UpdateTextState(int32_t state) {
  // The highlight text wins while its layer is enabled; otherwise it is the normal text, which may
  // be null. The state comes as a parameter because SetButtonState calls this before it stores
  // m_state.
  CSimpleFontString* chosen =
      IsDrawLayerEnabled(DRAWLAYER_HIGHLIGHT) && m_highlightText ? m_highlightText : m_normalText;
  if (chosen) {
    if (state == BUTTONSTATE_PUSHED)
      chosen->SetTextOffset(m_pushedTextOffset.x, m_pushedTextOffset.y);
    else
      chosen->SetTextOffset(0.0f, 0.0f);
  }
  if (state == BUTTONSTATE_DISABLED) {
    if (m_disabledText && !m_disabledText->IsShown()) {
      if (chosen)
        chosen->Hide();
      m_disabledText->Show();
    }
    return;
  }
  if (!chosen || chosen->IsShown())
    return;
  if (m_disabledText)
    m_disabledText->Hide();
  CSimpleFontString* other = chosen == m_normalText ? m_highlightText : m_normalText;
  if (other)
    other->Hide();
  chosen->Show();
}

void CSimpleButton::SetButtonState(int32_t state, bool locked) {
  YASSERT(state >= 0 && state < NUM_BUTTONSTATES && "state < NUM_BUTTONSTATES");
  if (state < 0 || state >= NUM_BUTTONSTATES)
    return;
  // Stored before the equality test, so a call with the current state can still set or release the
  // lock.
  m_stateLocked = locked;
  if (state == m_state)
    return;
  CSimpleTexture* next = m_stateTextures[state];
  // The old texture is hidden just when the new state has its own. A button with nothing but a
  // normal texture therefore keeps showing it while pushed or disabled.
  if (m_activeTexture && next) {
    m_activeTexture->Hide();
    m_activeTexture = nullptr;
  }
  if (next) {
    m_activeTexture = next;
    next->Show();
  }
  UpdateTextState(state);
  m_state = state;
}

void CSimpleButton::Enable(bool enable) {
  // Acts on a real change alone: enabling a pushed button leaves it pushed. Both changes also
  // release the lock.
  if (enable && m_state == BUTTONSTATE_DISABLED) {
    SetButtonState(BUTTONSTATE_NORMAL, false);
  } else if (!enable && m_state != BUTTONSTATE_DISABLED) {
    // The layer goes off first because UpdateTextState, reached through SetButtonState, asks for
    // it when it picks the string.
    DisableDrawLayer(DRAWLAYER_HIGHLIGHT);
    SetButtonState(BUTTONSTATE_DISABLED, false);
  }
}

void CSimpleButton::Click(uint32_t button) {
  if (m_state == BUTTONSTATE_DISABLED || m_onClick <= 0)
    return;
  FrameScript_ExecuteArgs(m_onClick, this, "%s", FrameButtonName(button));
}

// ---- input ---------------------------------------------------------------------------------------------
bool CSimpleButton::OnMouseDown(const CSimpleMouseEvent& event) {
  if (CSimpleFrame::OnMouseDown(event))
    return true;
  if (m_state == BUTTONSTATE_DISABLED)
    return false;
  // For the right button, 4, the bits are 0x4 and 0x400. A button registered for the release alone
  // must take the press too, or it would not be PUSHED when the release comes.
  uint32_t press = event.button, release = event.button << 8;
  if (!(m_clickRegistration & (press | release)) || !HitTest(C2Vector(event.x, event.y)))
    return false;
  if (m_clickRegistration & press)
    Click(event.button);
  // Tested again because OnClick may just have disabled or locked the button.
  if (!m_stateLocked && m_state != BUTTONSTATE_DISABLED)
    SetButtonState(BUTTONSTATE_PUSHED, false);
  return true;
}

bool CSimpleButton::OnMouseUp(const CSimpleMouseEvent& event) {
  if (CSimpleFrame::OnMouseUp(event))
    return true;
  if (m_state != BUTTONSTATE_PUSHED)
    return false;
  uint32_t release = event.button << 8;
  // Letting go outside the button skips the click, and an unlocked button still pops back up
  // below.
  if ((m_clickRegistration & release) && HitTest(C2Vector(event.x, event.y)))
    Click(event.button);
  if (!m_stateLocked && m_state != BUTTONSTATE_DISABLED)
    SetButtonState(BUTTONSTATE_NORMAL, false);
  return true;
}

void CSimpleButton::OnFrameHide() {
  // A hidden button may miss the release, so an unlocked one does not stay pushed.
  if (m_state != BUTTONSTATE_DISABLED && !m_stateLocked)
    SetButtonState(BUTTONSTATE_NORMAL, false);
  CSimpleFrame::OnFrameHide();
}

void CSimpleButton::OnDragStart(const CSimpleMouseEvent& event) {
  // The button is back in NORMAL before the release arrives, so OnMouseUp returns false and a drag
  // does not end in a click.
  if (m_state != BUTTONSTATE_DISABLED && !m_stateLocked)
    SetButtonState(BUTTONSTATE_NORMAL, false);
  CSimpleFrame::OnDragStart(event);
}

void CSimpleButton::OnEnter() {
  if (m_state == BUTTONSTATE_DISABLED)
    return;
  CSimpleFrame::OnEnter();
  UpdateTextState(m_state);
}

void CSimpleButton::OnLeave() {
  if (m_state == BUTTONSTATE_DISABLED)
    return;
  CSimpleFrame::OnLeave();
  UpdateTextState(m_state);
}

void CSimpleButton::LockHighlight(bool lock) {
  CSimpleFrame::LockHighlight(lock);
  UpdateTextState(m_state);
}
