// CLayoutFrame: the geometry of every placed object of the interface. An object has up to nine
// anchors (each a point of the object tied to a point of another object, plus an offset), an
// explicit width and height and a scale, and computes its rectangle from them. Objects anchored
// to it are its dependents and are resized when its rectangle moves. A resize that cannot be
// computed at once waits in one program-wide pending list, ordered so that an object comes
// before the objects anchored to it; the root drains it every frame.
//
// Rectangles are NQuillan::CRect used as (t = bottom, l = left, b = top, r = right): minimum y,
// minimum x, maximum y, maximum x, interface units with y up. An undefined edge is +infinity.
// The anchor graph never has a cycle: SetPoint and SetAllPoints refuse an anchor that would
// close one and keep the anchor they had. Main thread only.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/CRect.h"

#include <cstdint>
#include <limits>
#include <vector>

class CStatus;
class XMLNode;

// ---- constants -------------------------------------------------------------------------------
enum FRAMEPOINT : int {
  FRAMEPOINT_TOPLEFT      = 0,
  FRAMEPOINT_TOP          = 1,
  FRAMEPOINT_TOPRIGHT     = 2,
  FRAMEPOINT_LEFT         = 3,
  FRAMEPOINT_CENTER       = 4,
  FRAMEPOINT_RIGHT        = 5,
  FRAMEPOINT_BOTTOMLEFT   = 6,
  FRAMEPOINT_BOTTOM       = 7,
  FRAMEPOINT_BOTTOMRIGHT  = 8,
  FRAMEPOINT_NUMPOINTS    = 9
};

constexpr float    LAYOUT_UNDEFINED        = std::numeric_limits<float>::infinity();
constexpr float    LAYOUT_EPSILON          = 2.384185791015625e-7f;   // 2^-22
constexpr uint8_t  LAYOUT_RESIZE_PASSES    = 6;    // pending passes before an object is dropped
constexpr uint32_t LAYOUT_MAX_INHERIT      = 32;   // inherits chains deeper than this are refused

// m_flags
constexpr uint32_t LAYOUTFLAG_RECT_VALID   = 0x01;
constexpr uint32_t LAYOUTFLAG_DEFERRED     = 0x02;
constexpr uint32_t LAYOUTFLAG_RESIZE_ASKED = 0x04;   // once set, stays set

// Dependents' masks: the corners and the size they care about.
constexpr uint32_t LAYOUTDEP_TOPLEFT       = 0x01;
constexpr uint32_t LAYOUTDEP_TOPRIGHT      = 0x02;
constexpr uint32_t LAYOUTDEP_BOTTOMLEFT    = 0x04;
constexpr uint32_t LAYOUTDEP_BOTTOMRIGHT   = 0x08;
constexpr uint32_t LAYOUTDEP_WIDTH         = 0x10;
constexpr uint32_t LAYOUTDEP_HEIGHT        = 0x20;
constexpr uint32_t LAYOUTDEP_CORNERS       = 0x0F;

class CLayoutFrame;

// ---- anchors ---------------------------------------------------------------------------------
class CFramePoint {
public:
  virtual                 ~CFramePoint() = default;
  virtual float           GetX(float scale) const = 0;
  virtual float           GetY(float scale) const = 0;
  virtual CLayoutFrame*   GetRelative() const = 0;
};

// A point of another object plus an offset, scaled by the anchored object's scale.
class CFramePointRelative : public CFramePoint {
public:
                          CFramePointRelative(CLayoutFrame* relative, int relativePoint, float offsetX, float offsetY);
  float                   GetX(float scale) const override;
  float                   GetY(float scale) const override;
  CLayoutFrame*           GetRelative() const override   { return m_relative; }

  CLayoutFrame*           m_relative;
  int                     m_relativePoint;
  float                   m_offsetX;
  float                   m_offsetY;
};

// A fixed position, relative to nothing.
class CFramePointAbsolute : public CFramePoint {
public:
                          CFramePointAbsolute(float x, float y) : m_x(x), m_y(y) {}
  float                   GetX(float) const override     { return m_x; }
  float                   GetY(float) const override     { return m_y; }
  CLayoutFrame*           GetRelative() const override   { return nullptr; }

  float                   m_x;
  float                   m_y;
};

// ---- CLayoutFrame ----------------------------------------------------------------------------
class CLayoutFrame {
public:
  struct FRAMENODE {
    CLayoutFrame*         frame;
    uint32_t              mask;
  };

                          CLayoutFrame();
                          CLayoutFrame(const CLayoutFrame&) = delete;
  CLayoutFrame&           operator=(const CLayoutFrame&) = delete;

  // ---- virtual operations ------------------------------------------------------------------
  // Called before the new rectangle is stored; resizes the dependents whose corners moved.
  virtual void            OnFrameSizeChanged(const NQuillan::CRect& newRect);
  virtual bool            UpdateRect();
  virtual                 ~CLayoutFrame();
  virtual bool            LoadXML(const XMLNode* node, CStatus* status);
  virtual CLayoutFrame*   GetLayoutParent();
  virtual void            SetDeferredResize(bool defer);
  virtual bool            SetLayoutRect(const NQuillan::CRect& rect);
  virtual bool            GetRect(NQuillan::CRect* rect);
  virtual void            SetLayoutScale(float scale, bool force);
  virtual float           GetWidth();
  virtual float           GetHeight();
  virtual bool            IsLocalOrigin();
  // The named frame, else font string, else texture of the registry's context 0.
  virtual CLayoutFrame*   GetLayoutFrameByName(const char* name);

  // ---- anchoring ---------------------------------------------------------------------------
  // false (and the old anchor kept) when relative already depends on this object.
  bool                    SetPoint(int point, CLayoutFrame* relative, int relativePoint, float offsetX,
                                   float offsetY, bool doResize);
  bool                    SetAllPoints(CLayoutFrame* relative, bool doResize);
  void                    ClearAllPoints(bool doResize);
  void                    ClearPointsRelativeTo(CLayoutFrame* relative, bool doResize);
  const CFramePoint*      GetPoint(int point) const;
  bool                    WouldCreateCycle(const CLayoutFrame* relative) const;

  void                    SetWidth(float width);
  void                    SetHeight(float height);
  // A frame already queued and not deferred only has its passes renewed.
  void                    Resize(bool force) {
    if (!force && m_pendingLinked && !(m_flags & LAYOUTFLAG_DEFERRED))
      m_resizeCounter = LAYOUT_RESIZE_PASSES;
    else
      ResizeQueue(force);
  }
  bool                    CalculateRect(NQuillan::CRect* rect);

  float                   GetLeft();
  float                   GetRight();
  float                   GetTop();
  float                   GetBottom();
  float                   GetCenterX();
  float                   GetCenterY();

  void                    RegisterResizeDependency(CLayoutFrame* dependent, uint32_t mask);
  void                    UnregisterResizeDependency(CLayoutFrame* dependent);
  // Whether an anchor of this object leads to frame, directly or through other objects. Each
  // object is visited once per question, however many paths lead to it.
  bool                    IsResizeDependency(const CLayoutFrame* frame) const;
  // Objects examined so far by the anchor walks (IsResizeDependency and the placement in the
  // pending list): a measure of their work.
  static uint64_t         LayoutWalkSteps();

  bool                    IsResizePending() const        { return m_pendingLinked; }
  static bool             IsResizePendingAny();
  // One pass over the pending list; the number of objects resolved.
  static int              ResizePending();
  // Pending passes until one resolves nothing (bounded: each object has at most six).
  static void             ResizePendingAll();

  bool                    ContainsPoint(const NQuillan::C2Vector& point);
  bool                    MoveAndSize(CLayoutFrame* relative, float width, float height, float dx, float dy,
                                      NQuillan::CRect* out);
  bool                    DragPoint(CLayoutFrame* relative, float dx, float dy, int point, NQuillan::CRect* out);

  float                   GetScale() const               { return m_scale; }
  uint32_t                GetLayoutFlags() const         { return m_flags; }
  bool                    IsResizeDeferred() const       { return m_flags & LAYOUTFLAG_DEFERRED; }
  const std::vector<FRAMENODE>& GetDependents() const    { return m_dependents; }

protected:
  // The inherits chain being loaded into this object, to refuse a chain that comes back.
  bool                    LoadInherited(const XMLNode* node, CStatus* status);
  void                    LoadAnchors(const XMLNode* anchors, CLayoutFrame* parent, CStatus* status);
  void                    ClearPoint(int point);
  void                    PendingUnlink();

  CFramePoint*            m_points[FRAMEPOINT_NUMPOINTS];
  uint32_t                m_guard;
  std::vector<FRAMENODE>  m_dependents;
  uint8_t                 m_resizeCounter;
  uint32_t                m_flags;
  NQuillan::CRect         m_rect;
  float                   m_width;
  float                   m_height;
  float                   m_scale;

private:
  float                   EvalEdge(int edge);
  bool                    AnchoredTo(const CLayoutFrame* relative) const;
  void                    AddDependent(CLayoutFrame* relative, uint32_t mask, bool registered);
  // Its own width and height, or for a side without one, the side's size on screen unscaled.
  void                    GetPlacedSize(const NQuillan::CRect& own, float* width, float* height) const;
  void                    PendingInsert();
  void                    ResizeQueue(bool force);
  static void             PendingRenumber();

  bool                    m_pendingLinked;
  CLayoutFrame*           m_pendingPrev;
  CLayoutFrame*           m_pendingNext;
  uint64_t                m_pendingKey;         // grows along the pending list
  mutable uint64_t        m_walkStamp;          // the last IsResizeDependency walk that saw it
};

// The XML elements being inherited right now (outermost first), for the cycle check.
bool        LayoutInheritBegin         (const XMLNode* node);
void        LayoutInheritEnd           ();
