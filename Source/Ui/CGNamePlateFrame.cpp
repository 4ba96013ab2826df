/*
 * Fills a plate from a unit and keeps its bar in step with that unit's health.
 * CGNamePlateFrame::SetUnit writes the name, binds the bar, then fixes the attitude colour and
 * sizes the plate from the results, so these steps depend on their order. Binding registers two
 * field watchers that carry the bar's raw pointer; their callback rereads the health and redraws.
 * The bar must therefore drop its watchers before it follows another unit or dies.
 */
#include "Ui/CGNamePlateFrame.h"

#include "Frame/CBackdropGenerator.h"
#include "Frame/CLayoutFrame.h"
#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleTexture.h"
#include "FrameScript/FrameScript.h"
#include "Ui/CGGameUI.h"
#include "Ui/GameUIHooks.h"
#include "YErr.h"

#include <algorithm>

using NQuillan::CImVector;

namespace {

constexpr uint32_t TYPEID_UNIT          = 3;
constexpr uint32_t TYPEBIT_PLAYER       = 0x10;
constexpr uint32_t NAMEPLATE_CLICKS     = 0x500;   // left and right button releases
constexpr float    NAMEPLATE_PAD        = 0.005f;
constexpr float    NAMEPLATE_BAR_GAP    = 0.006f;
constexpr float    NAMEPLATE_FONTHEIGHT = 0.01f;
constexpr float    HEALTHBAR_WIDTH      = 0.08f;
constexpr float    HEALTHBAR_HEIGHT     = 0.005f;
constexpr uint32_t NAME_COLOR           = 0xFFFFFFFF;
constexpr uint32_t NAME_COLOR_HOVER     = 0xFFFFFF00;
constexpr uint32_t NAME_SHADOW          = 0xFF0000FF;
constexpr uint32_t HIGHLIGHT_COLOR      = 0x80808080;
constexpr uint32_t BACKDROP_COLOR       = 0xFF161630;
constexpr uint32_t BACKDROP_BORDERCOLOR = 0xFFFFFFFF;

const GAMEUIHOOKS& H() { return GameUIHooks(); }

uint32_t UnitBlockBase() { return (uint32_t)H().FieldBase(TYPEID_UNIT); }

// The colour of the plate's bar: the player test comes before the reaction test.
uint32_t AttitudeColor(CGObject_C* unit) {
  // A reaction of 0 or 1 wins over everything, so a hostile player is red, not blue. At reaction 3
  // a player is blue and another unit yellow; at 4 the other unit is green. Without an active
  // player object no reaction is asked for, and non-players come out yellow.
  CGObject_C* player = H().ObjectPtr(H().ActivePlayer());
  if (player && H().UnitReaction(unit, player) <= 1)
    return NAMEPLATE_COLOR_HOSTILE;
  if (H().ObjectTypeMask(unit) & TYPEBIT_PLAYER)
    return NAMEPLATE_COLOR_PLAYER;
  if (!player || H().UnitReaction(unit, player) < 4)
    return NAMEPLATE_COLOR_NEUTRAL;
  return NAMEPLATE_COLOR_FRIENDLY;
}

CBackdropGenerator* PlateBackdrop() {
  CBackdropGenerator* b = new CBackdropGenerator;
  b->m_background       = "Interface\\Tooltips\\UI-Tooltip-Background";
  b->m_border           = "Interface\\Tooltips\\UI-Tooltip-Border";
  b->m_pieces           = BACKDROP_ALL;
  b->m_tile             = 1;   // as the layout loader sets it for tile="true"
  b->m_edgeSize         = 0.01f;
  b->m_insetTop = b->m_insetBottom = b->m_insetLeft = b->m_insetRight = 0.0025f;
  b->SetVertexColor(CImVector(BACKDROP_COLOR));
  b->SetBorderVertexColor(CImVector(BACKDROP_BORDERCOLOR));
  return b;
}

}  // namespace

// ---- CGHealthBar ---------------------------------------------------------------------------------
CGHealthBar::CGHealthBar(CSimpleFrame* parent) : CSimpleStatusBar(parent), m_unitGUID(0), m_autoColor(true) {}

// The watchers hold this bar's address as their parameter, so they must go before the memory does.
CGHealthBar::~CGHealthBar() { Unbind(); }

void CGHealthBar::SetValue(float value) {
  // The base takes the value first because the fill fraction tested below is computed from it.
  CSimpleStatusBar::SetValue(value);
  if (!m_autoColor)
    return;
  SetStatusBarColor(CImVector(GetFillFraction() > HEALTHBAR_WOUNDED_FILL ? HEALTHBAR_COLOR_HEALTHY
                                                                         : HEALTHBAR_COLOR_WOUNDED));
  // The colour call above is this class's own override, which switches the automatic colour off.
  // Without setting the flag again, the colour would follow health for one update and then freeze.
  m_autoColor = true;
}

void CGHealthBar::SetStatusBarColor(const CImVector& color) {
  CSimpleStatusBar::SetStatusBarColor(color);
  m_autoColor = false;
}

void CGHealthBar::Unbind() {
  if (!m_unitGUID)
    return;
  uint32_t base = UnitBlockBase();
  // Removal passes the same field, callback, GUID and bar that SetUnit registered. The GUID is
  // zeroed last because both calls need it, and zero marks the bar as unbound.
  H().RemoveMirrorWatch(base + UNIT_HEALTH_OFFSET, OnHealthField, m_unitGUID, (uintptr_t)this);
  H().RemoveMirrorWatch(base + UNIT_MAXHEALTH_OFFSET, OnHealthField, m_unitGUID, (uintptr_t)this);
  m_unitGUID = 0;
}

void CGHealthBar::SetUnit(CGObject_C* unit) {
  // Plates are recycled, so watchers of the previous unit go first; otherwise its health changes
  // would still drive this bar.
  Unbind();
  if (!unit)
    return;
  m_unitGUID    = H().ObjectGUID(unit);
  uint32_t base = UnitBlockBase();
  H().AddMirrorWatch(base + UNIT_HEALTH_OFFSET, 4, m_unitGUID, OnHealthField, (uintptr_t)this);
  H().AddMirrorWatch(base + UNIT_MAXHEALTH_OFFSET, 4, m_unitGUID, OnHealthField, (uintptr_t)this);
  // Draws the current health at once instead of waiting for the first field change.
  Refresh(unit);
}

void CGHealthBar::Refresh(CGObject_C* unit) {
  int32_t health = 0, maxHealth = 0;
  H().UnitHealth(unit, &health, &maxHealth);
  // The range is set before the value, so the colour choice in SetValue measures against the new
  // maximum. A negative maximum is raised to 0.
  SetMinMaxValues(0.0f, (float)std::max(maxHealth, 0));
  SetValue((float)health);
}

int CGHealthBar::OnHealthField(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t param) {
  CGHealthBar* bar = reinterpret_cast<CGHealthBar*>(param);
  if (!YASSERTTEXT(bar, "parameter"))
    return 0;
  // Both fields share this callback, and Refresh reads both values, so the offset is ignored. If
  // the object is gone, the bar keeps its last reading.
  if (CGObject_C* unit = H().ObjectPtr(guid))
    bar->Refresh(unit);
  return 0;
}

// ---- CGNamePlateFrame ----------------------------------------------------------------------------
CGNamePlateFrame::CGNamePlateFrame(CSimpleFrame* parent)
    : CSimpleButton(parent), m_unitGUID(0), m_highlight(nullptr), m_name(nullptr), m_healthBar(nullptr) {
  m_highlight = new CSimpleTexture(this, DRAWLAYER_ARTWORK, false);
  m_highlight->SetAllPoints(this, true);
  m_highlight->SetColorTexture(CImVector(HIGHLIGHT_COLOR));

  m_name = new CSimpleFontString(this, DRAWLAYER_ARTWORK, true);
  m_name->SetPoint(FRAMEPOINT_TOP, this, FRAMEPOINT_TOP, 0.0f, -NAMEPLATE_PAD, true);
  // The font comes from a script string. Without a script context, or with an empty string, no
  // font is set here.
  const char* font = FrameScript_HasContext() ? FrameScript_GetText("NAMEPLATE_FONT", -1, 0) : nullptr;
  if (font && *font)
    m_name->SetFont(font, NAMEPLATE_FONTHEIGHT, 0);
  m_name->SetVertexColor(CImVector(NAME_COLOR));
  m_name->SetShadow(CImVector(NAME_SHADOW), 0.001f, -0.001f);

  m_healthBar = new CGHealthBar(this);
  m_healthBar->SetWidth(HEALTHBAR_WIDTH);
  m_healthBar->SetHeight(HEALTHBAR_HEIGHT);
  // The bar hangs from the name, not from the plate, so it shifts down when the name grows taller.
  m_healthBar->SetPoint(FRAMEPOINT_TOP, m_name, FRAMEPOINT_BOTTOM, 0.0f, -0.001f, true);
  m_healthBar->SetStatusBarTexture("Interface\\TargetingFrame\\UI-TargetingFrame-BarFill", DRAWLAYER_ARTWORK);

  SetBackdrop(PlateBackdrop());
  RegisterForClicks(NAMEPLATE_CLICKS);
}

CGNamePlateFrame::~CGNamePlateFrame() = default;

CGNamePlateFrame* CGNamePlateFrame::Create(CSimpleFrame* parent) {
  CGNamePlateFrame* frame = new CGNamePlateFrame(parent);
  frame->HidePlate();
  return frame;
}

void CGNamePlateFrame::ShowPlate() {
  m_shown = 1;
  Show();
}

void CGNamePlateFrame::HidePlate() {
  m_shown = 0;
  Hide();
}

void CGNamePlateFrame::Destroy(CGNamePlateFrame* frame) { delete frame; }

void CGNamePlateFrame::SetUnit(CGObject_C* unit) {
  if (!YASSERTTEXT(unit, "unit"))
    return;
  m_unitGUID       = H().ObjectGUID(unit);
  const char* name = H().ObjectName(unit);
  m_name->SetText(name ? name : "");
  m_healthBar->SetUnit(unit);
  // Must follow the binding: it turns the automatic colour off, so later health updates move the
  // bar but keep the attitude colour.
  m_healthBar->SetStatusBarColor(CImVector(AttitudeColor(unit)));
  // Measured after SetText, so the new name counts. A name 0.05 wide is narrower than the 0.08
  // bar, giving 0.08 + 2 * 0.005 = 0.09.
  float width  = std::max(m_name->GetStringWidth(), m_healthBar->GetWidth()) + 2 * NAMEPLATE_PAD;
  float height = m_name->GetStringHeight() + 2 * NAMEPLATE_PAD + NAMEPLATE_BAR_GAP;
  SetWidth(width);
  SetHeight(height);
}

void CGNamePlateFrame::AnchorAfresh(CSimpleFrame* base, float x, float y) {
  // Reached when Anchor finds another base, another corner or extra points. Afterwards the plate
  // has the form that lets the next Anchor call just move the offset.
  ClearAllPoints(false);
  SetPoint(FRAMEPOINT_CENTER, base, FRAMEPOINT_BOTTOMLEFT, x, y, true);
}

void CGNamePlateFrame::OnEnter() {
  CGGameUI::SetMouseover(m_unitGUID, 0, GetCenterX(), GetCenterY());
  m_highlight->Show();
  m_name->SetVertexColor(CImVector(NAME_COLOR_HOVER));
  CSimpleButton::OnEnter();
}

void CGNamePlateFrame::OnLeave() {
  CGGameUI::SetMouseover(0, 0, GetCenterX(), GetCenterY());
  m_highlight->Hide();
  m_name->SetVertexColor(CImVector(NAME_COLOR));
  CSimpleButton::OnLeave();
}

void CGNamePlateFrame::Click(uint32_t button) {
  // A plate that has not been given a unit skips the object click but still runs the button's own
  // handling.
  if (m_unitGUID)
    CGGameUI::OnClickObject((int)button, m_unitGUID);
  CSimpleButton::Click(button);
}
