// Name plates and health bars. A name plate is a small button over a unit in the world: its name,
// a health bar coloured by the unit's attitude toward the player, a dark backdrop and a highlight
// while the mouse is over it; clicking it acts on the unit as clicking the unit would. The unit
// code owns the plates (one per displayed unit, recycled, parented to the world frame) and
// anchors them every frame. CGHealthBar is a status bar that follows a unit's health through
// field watchers that live exactly as long as its binding. Main thread only.
#pragma once

#include "Frame/CSimpleButton.h"
#include "Frame/CSimpleStatusBar.h"
#include "Quillan/CImVector.h"

#include <cstdint>

class CGObject_C;
class CSimpleFontString;
class CSimpleTexture;

// ---- constants -------------------------------------------------------------------------------
// ARGB colours of the plate's bar by attitude, and the bar's automatic health colours.
constexpr uint32_t NAMEPLATE_COLOR_HOSTILE   = 0xFFFF0000;
constexpr uint32_t NAMEPLATE_COLOR_PLAYER    = 0xFF0000FF;
constexpr uint32_t NAMEPLATE_COLOR_NEUTRAL   = 0xFFFFFF00;
constexpr uint32_t NAMEPLATE_COLOR_FRIENDLY  = 0xFF00FF00;
constexpr uint32_t HEALTHBAR_COLOR_HEALTHY   = 0xFF00FF00;
constexpr uint32_t HEALTHBAR_COLOR_WOUNDED   = 0xFFFF0000;
constexpr float    HEALTHBAR_WOUNDED_FILL    = 0.2f;    // at or below: red
// Byte offsets of the watched fields inside the unit block.
constexpr uint32_t UNIT_HEALTH_OFFSET        = 64;
constexpr uint32_t UNIT_MAXHEALTH_OFFSET     = 84;

// ---- CGHealthBar -----------------------------------------------------------------------------
class CGHealthBar : public CSimpleStatusBar {
public:
  explicit                CGHealthBar(CSimpleFrame* parent);
                          ~CGHealthBar() override;

  // Green above a fifth full, red at or below, while the colour is automatic.
  void                    SetValue(float value) override;
  // An explicit colour: the automatic colour is off from now on.
  void                    SetStatusBarColor(const NQuillan::CImVector& color) override;

  // Follows the unit's HEALTH and MAXHEALTH; null unbinds.
  void                    SetUnit(CGObject_C* unit);
  uint64_t                GetUnitGUID() const              { return m_unitGUID; }
  bool                    IsAutoColor() const              { return m_autoColor; }

  // ---- data ----------------------------------------------------------------------------------
  uint64_t                m_unitGUID;
  bool                    m_autoColor;

private:
  static int              OnHealthField(uint32_t offset, uint32_t count, uint64_t guid, const void* oldBytes,
                                        uintptr_t param);
  void                    Unbind();
  void                    Refresh(CGObject_C* unit);
};

// ---- CGNamePlateFrame ------------------------------------------------------------------------
class CGNamePlateFrame : public CSimpleButton {
public:
  explicit                CGNamePlateFrame(CSimpleFrame* parent);
                          ~CGNamePlateFrame() override;

  // A hidden plate under parent (the world frame).
  static CGNamePlateFrame* Create(CSimpleFrame* parent);
  static void             Destroy(CGNamePlateFrame* frame);

  void                    OnEnter() override;
  void                    OnLeave() override;
  void                    Click(uint32_t button) override;

  // Shown or hidden for good (as the script methods do), not only until the parent changes.
  void                    ShowPlate();
  void                    HidePlate();
  // Name, bar, attitude colour and size from the unit (which must be given).
  void                    SetUnit(CGObject_C* unit);
  // The plate's centre at (x, y) of base's bottom-left, in interface units. A plate already held
  // by its one centre anchor to the base only has the offset moved: clearing and setting the
  // anchor again would take the plate out of the base's dependents and append it, searching and
  // shifting that list (every plate is one) for each plate of each frame.
  void                    Anchor(CSimpleFrame* base, float x, float y) {
    CFramePoint* centre = m_points[FRAMEPOINT_CENTER];
    if (centre && centre->GetRelative() == base) {
      uintptr_t others = 0;
#pragma GCC unroll 16
      for (int i = 0; i < FRAMEPOINT_NUMPOINTS; ++i)
        others |= i == FRAMEPOINT_CENTER ? 0 : reinterpret_cast<uintptr_t>(m_points[i]);
      auto* held = static_cast<CFramePointRelative*>(centre);   // the only kind with a relative
      if (!others && held->m_relativePoint == FRAMEPOINT_BOTTOMLEFT) {
        held->m_offsetX = x;
        held->m_offsetY = y;
        Resize(false);
        return;
      }
    }
    AnchorAfresh(base, x, y);
  }
  // Any other anchors cleared, the one centre anchor set.
  void                    AnchorAfresh(CSimpleFrame* base, float x, float y);
  // Asks for what Anchor reads, a few plates ahead: the anchors, then (once those are in) the
  // centre anchor itself.
  void                    PrefetchAnchors() const          { __builtin_prefetch(&m_points[FRAMEPOINT_CENTER]); }
  void                    PrefetchCentre() const           { __builtin_prefetch(m_points[FRAMEPOINT_CENTER]); }
  uint64_t                GetUnitGUID() const              { return m_unitGUID; }

  // ---- data ----------------------------------------------------------------------------------
  uint64_t                m_unitGUID;
  CSimpleTexture*         m_highlight;
  CSimpleFontString*      m_name;
  CGHealthBar*            m_healthBar;
};
