/*
 * Holds one texture handle and the four corners of the rectangle it fills, and offers both to Lua
 * scripts and to layout XML. Whether the source is a file, a shared handle or a plain colour, the
 * setters close the old handle through ReleaseTexture, store the new one and call NotifyFrame, so
 * the object owns at most one handle. Corner positions come from the region's rectangle through
 * SetPositions; with m_cropToTexCoords set, Crop first cuts that rectangle down by the texture
 * coordinates. Draw adds the object to a batch only while it holds a texture.
 */
#include "Frame/CSimpleTexture.h"

#include "Frame/CRenderBatch.h"
#include "Frame/CSimpleFrame.h"
#include "Frame/CSimpleRegionScript.h"
#include "Frame/FrameInt.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "Services/SysMessage.h"
#include "YErr.h"
#include "YStr.h"

#include <cmath>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

// Alpha comes first: full alpha, no red, full green, no blue.
const CImVector    PLACEHOLDER_GREEN(255, 0, 255, 0);

bool Same(float a, float b) { return std::fabs(a - b) <= TEXCOORD_EPSILON; }

using Shared = CSimpleRegionScript<CSimpleTexture, FRAMESCRIPT_TEXTURE>;
CSimpleTexture* This(lua_State* L) { return Shared::This(L); }

// ---- script methods ----------------------------------------------------------------------------
int Script_GetAlpha(lua_State* L) {
  // Scripts see 0 to 1 where the region stores 0 to 255: 51 gives 0.2.
  lua_pushnumber(L, This(L)->m_alpha / 255.0);
  return 1;
}

int Script_SetTexture(lua_State* L) {
  CSimpleTexture* texture = This(L);
  if (lua_isstring(L, 2))
    texture->SetTexture(lua_tostring(L, 2), false);
  else
    texture->SetColorTexture(FrameScriptReadColor(L, 2));
  return 0;
}

int Script_SetTexCoord(lua_State* L) {
  CSimpleTexture* texture = This(L);
  float left = (float)lua_tonumber(L, 2), right = (float)lua_tonumber(L, 3);
  float top = (float)lua_tonumber(L, 4), bottom = (float)lua_tonumber(L, 5);
  // Scripts pass left, right, top, bottom, while CRect takes top, left, bottom, right.
  // lua_tonumber yields 0 for an argument that is missing or not a number.
  texture->SetTexCoord(CRect(top, left, bottom, right));
  return 0;
}

int Script_GetWidth(lua_State* L) {
  CSimpleTexture* texture = This(L);
  float           width   = texture->GetWidth();
  CRect           rect;
  // GetWidth gives 0 when there is neither an explicit width nor an image size. A texture
  // stretched by its anchors then reports the width of its laid-out rectangle, or 0 if it has no
  // rectangle yet.
  if (width == 0.0f && texture->GetRect(&rect))
    width = rect.r - rect.l;
  lua_pushnumber(L, FrameScriptFromUnits(width));
  return 1;
}

int Script_SetWidth(lua_State* L) {
  CSimpleTexture* texture = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetWidth(width)");
  texture->SetWidth(FrameScriptToUnits(lua_tonumber(L, 2)));
  return 0;
}

int Script_GetHeight(lua_State* L) {
  CSimpleTexture* texture = This(L);
  float           height  = texture->GetHeight();
  CRect           rect;
  if (height == 0.0f && texture->GetRect(&rect))
    height = rect.b - rect.t;
  lua_pushnumber(L, FrameScriptFromUnits(height));
  return 1;
}

int Script_SetHeight(lua_State* L) {
  CSimpleTexture* texture = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetHeight(height)");
  texture->SetHeight(FrameScriptToUnits(lua_tonumber(L, 2)));
  return 0;
}

const FrameScript_Method TEXTURE_METHODS[] = {
  {"GetAlpha", Script_GetAlpha},         {"GetName", Shared::GetName},       {"SetVertexColor", Shared::SetVertexColor},
  {"SetAlpha", Shared::SetAlpha},         {"Show", Shared::Show},             {"Hide", Shared::Hide},
  {"IsVisible", Shared::IsVisible},       {"SetTexture", Script_SetTexture}, {"SetTexCoord", Script_SetTexCoord},
  {"SetPoint", Shared::SetPoint},         {"ClearAllPoints", Shared::ClearAllPoints},
  {"GetWidth", Script_GetWidth},         {"SetWidth", Script_SetWidth},     {"GetHeight", Script_GetHeight},
  {"SetHeight", Script_SetHeight},
};
// A method added to or dropped from the table must change this count as well.
static_assert(sizeof TEXTURE_METHODS / sizeof TEXTURE_METHODS[0] == 15);

}  // namespace

// Read at each load by file name, so a change counts from the next such load on and leaves
// textures already held as they are.
uint32_t CSimpleTexture::s_textureFilter = GxTex_Linear;

// ---- life ----------------------------------------------------------------------------------------
CSimpleTexture::CSimpleTexture(CSimpleFrame* frame, uint32_t drawlayer, bool show)
    : CSimpleNamedRegion(frame, drawlayer, show), m_texture(nullptr),
      m_blendMode(TEXTURE_BLEND_DEFAULT), m_position{}, m_cropToTexCoords(0) {
  SetTexCoord(CRect(0.0f, 0.0f, 1.0f, 1.0f));
}

CSimpleTexture::~CSimpleTexture() {
  ReleaseTexture();
  // Done here and not left to a base destructor, where virtual calls would no longer reach this
  // class's RemoveFromRegistry.
  UnregisterName();
}

const FrameScript_Class* CSimpleTexture::GetScriptClass() { return FrameScript_GetSimpleClass(FRAMESCRIPT_TEXTURE); }

void CSimpleTexture::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_TEXTURE, TEXTURE_METHODS, sizeof TEXTURE_METHODS / sizeof TEXTURE_METHODS[0]);
}

// ---- texture ---------------------------------------------------------------------------------------
void CSimpleTexture::ReleaseTexture() {
  if (m_texture)
    HandleClose(m_texture);
  // Cleared so that a second release, or a setter that stores nothing new, does not close the same
  // handle twice.
  m_texture = nullptr;
}

bool CSimpleTexture::SetTexture(const char* file, bool wrap) {
  ReleaseTexture();
  // A null or empty name leaves the object without a texture, and Draw then skips it. Otherwise
  // wrap applies to both axes, and what the load reports in status goes out as a UI system
  // message.
  if (file && *file) {
    CGxTexFlags flags((EGxTexFilter)s_textureFilter, wrap, wrap, 0, 0, 0, 1);
    CStatus     status;
    m_texture = TextureCreate(file, &status, flags, 0);
    SysMessageAddStatus(&status, SYSMSG_UI);
  }
  NotifyFrame();
  return true;
}

bool CSimpleTexture::SetTexture(HTEXTURE texture) {
  ReleaseTexture();
  bool given = texture != nullptr;
  // The duplicate gives this object a handle of its own to close, so the caller keeps and closes
  // the one it passed in.
  m_texture  = given ? static_cast<HTEXTURE>(HandleDuplicate(texture)) : TextureCreateSolid(PLACEHOLDER_GREEN, nullptr);
  NotifyFrame();
  return given;
}

bool CSimpleTexture::SetColorTexture(CImVector color) {
  ReleaseTexture();
  m_texture = TextureCreateSolid(color, nullptr);
  YASSERT(m_texture && "m_texture");
  NotifyFrame();
  return true;
}

void CSimpleTexture::SetBlendMode(uint32_t mode) {
  m_blendMode = mode;
  NotifyFrame();
}

void CSimpleTexture::SetTexCoord(const CRect& rect) {
  // The corners stand in the same order as in m_position, so one index describes one vertex in
  // both arrays; Crop relies on this order too.
  m_texCoord[0] = C2Vector(rect.l, rect.t);
  m_texCoord[1] = C2Vector(rect.l, rect.b);
  m_texCoord[2] = C2Vector(rect.r, rect.t);
  m_texCoord[3] = C2Vector(rect.r, rect.b);
  ApplyCrop();
}

void CSimpleTexture::SetTexCoord(const C2Vector texCoord[4]) {
  for (int i = 0; i < 4; ++i)
    m_texCoord[i] = texCoord[i];
  ApplyCrop();
}

CGxTex* CSimpleTexture::GetGxTex() { return m_texture ? TextureGetGxTex(m_texture, 1, nullptr) : nullptr; }

// ---- geometry ----------------------------------------------------------------------------------------
void CSimpleTexture::SetPositions(const CRect& rect) {
  // Interface y grows upwards, so b is the upper edge on screen and t the lower one; that is why
  // the top-left corner takes rect.b.
  m_position[0] = C3Vector(rect.l, rect.b, 0.0f);
  m_position[1] = C3Vector(rect.l, rect.t, 0.0f);
  m_position[2] = C3Vector(rect.r, rect.b, 0.0f);
  m_position[3] = C3Vector(rect.r, rect.t, 0.0f);
}

bool CSimpleTexture::Crop(const CRect& rect, CRect* out) const {
  const C2Vector* tc = m_texCoord;
  // Axis-aligned means that both left corners share u, both right corners share u, both top
  // corners share v and both bottom corners share v. A rotated or skewed set fails here.
  if (!Same(tc[0].x, tc[1].x) || !Same(tc[2].x, tc[3].x) || !Same(tc[0].y, tc[2].y) || !Same(tc[1].y, tc[3].y))
    return false;
  float w = rect.r - rect.l, h = rect.b - rect.t;
  // Each coordinate is a fraction of the rectangle. With l = 0.1, r = 0.5 and u from 0.25 to 0.75,
  // the cut runs from 0.2 to 0.4.
  CRect cut(rect.t + h * tc[0].y, rect.l + w * tc[0].x, rect.t + h * tc[1].y, rect.l + w * tc[2].x);
  // Mirrored coordinates swap the edges: u from 1 to 0 puts cut.l at rect.r and cut.r at rect.l.
  // out is written only on success, so callers must test the result before reading it.
  if (cut.l > cut.r || cut.t > cut.b)
    return false;
  *out = cut;
  return true;
}

void CSimpleTexture::ApplyCrop() {
  CRect rect;
  // Without the flag the positions do not depend on the coordinates. Without a rectangle there is
  // nothing to cut yet; OnFrameSizeChanged sets the positions once there is one.
  if (!m_cropToTexCoords || !GetRect(&rect))
    return;
  CRect cut;
  SetPositions(Crop(rect, &cut) ? cut : rect);
}

void CSimpleTexture::OnFrameSizeChanged(const CRect& newRect) {
  CSimpleRegion::OnFrameSizeChanged(newRect);
  CRect cut;
  SetPositions(m_cropToTexCoords && Crop(newRect, &cut) ? cut : newRect);
}

float CSimpleTexture::GetWidth() {
  if (m_width != 0.0f || !m_texture)
    return m_width;
  uint32_t width = 0, height = 0;
  TextureGetSize(m_texture, &width, &height);
  // 1024 texels span the interface width of 0.8, so a 256 texel image is 0.2 wide. GetHeight uses
  // the same factor, which keeps texels square.
  return (float)width * (0.8f / 1024.0f);
}

float CSimpleTexture::GetHeight() {
  if (m_height != 0.0f || !m_texture)
    return m_height;
  uint32_t width = 0, height = 0;
  TextureGetSize(m_texture, &width, &height);
  return (float)height * (0.8f / 1024.0f);
}

void CSimpleTexture::AnchorToFrameIfUnplaced() {
  if (!m_frame)
    return;
  // A single anchor point already set counts as placed and leaves the layout alone.
  for (int point = 0; point < FRAMEPOINT_NUMPOINTS; ++point)
    if (GetPoint(point))
      return;
  SetAllPoints(m_frame, true);
}

// ---- names -------------------------------------------------------------------------------------------
bool CSimpleTexture::AddToRegistry(const char* name, uint32_t context) {
  return SimpleFrameRegistry_AddTexture(name, this, context);
}

void CSimpleTexture::RemoveFromRegistry(const char* name, uint32_t context) { SimpleFrameRegistry_RemoveTexture(name, context); }

// ---- XML ---------------------------------------------------------------------------------------------
bool CSimpleTexture::LoadXML(const XMLNode* node, CStatus* status) {
  CSimpleRegion::LoadXML(node, status);
  if (const char* hidden = node->GetAttributeByName("hidden"); hidden && *hidden) {
    if (StringToBOOL(hidden))
      Hide();
    else if (m_frame)
      Show();
  }
  bool wrap = false;
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    const char* name = child->GetName();
    if (!YStrCmpI(name, "TexCoords", YSTR_NOBOUND)) {
      // A missing or empty attribute falls back to the full range, so an element may name just the
      // edges it changes.
      auto value = [child](const char* attr, float fallback) {
        const char* text = child->GetAttributeByName(attr);
        return text && *text ? YStrToFloat(text) : fallback;
      };
      float left = value("left", 0.0f), right = value("right", 1.0f);
      float top = value("top", 0.0f), bottom = value("bottom", 1.0f);
      // A coordinate outside 0 to 1 asks for the image to repeat: right = 2 shows it twice across,
      // which needs a wrapping texture.
      for (float v : {left, right, top, bottom})
        if (v < 0.0f || v > 1.0f)
          wrap = true;
      SetTexCoord(CRect(top, left, bottom, right));
    } else if (!YStrCmpI(name, "Color", YSTR_NOBOUND)) {
      CImVector color;
      LoadXML_Color(child, &color, status);
      SetColorTexture(color);
    }
  }
  // Loaded after the children because wrap is known only then. A file given together with a Color
  // child replaces the solid colour.
  if (const char* file = node->GetAttributeByName("file"); file && *file)
    SetTexture(file, wrap);
  int mode = 0;
  if (const char* alphaMode = node->GetAttributeByName("alphaMode"); alphaMode && StringToBlendMode(alphaMode, &mode))
    SetBlendMode((uint32_t)mode);
  return true;
}

// ---- drawing -----------------------------------------------------------------------------------------
void CSimpleTexture::Draw(CRenderBatch* batch) {
  if (m_texture)
    batch->AddTexture(this);
}
