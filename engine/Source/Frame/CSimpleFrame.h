// CSimpleFrame: the frame, the scriptable, drawable, input-receiving node of the interface tree.
// A frame has a parent and children, a strata, a level and an alpha, five draw layers of
// regions, a shown state and the derived visible state, the input kinds it wants, drag
// detection, a hit rectangle and sixteen script handlers (OnEvent lives in the script part).
// The root (CSimpleTop) keeps every frame by strata and level, routes input to it and draws it.
// Every widget derives from it. Main thread only.
#pragma once

#include "Frame/CLayoutFrame.h"
#include "Frame/CRenderBatch.h"
#include "FrameScript/FrameScript_Object.h"

#include "Event/EvtApi.h"

#include <cstdint>
#include <vector>

class CBackdropGenerator;
class CSimpleRegion;
class CSimpleTexture;
class CSimpleTop;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NUM_SIMPLEFRAME_DRAWLAYERS = 5;
enum DRAWLAYER : uint32_t {
  DRAWLAYER_BACKGROUND = 0,
  DRAWLAYER_BORDER     = 1,
  DRAWLAYER_ARTWORK    = 2,
  DRAWLAYER_OVERLAY    = 3,
  DRAWLAYER_HIGHLIGHT  = 4
};

constexpr int32_t  NUM_FRAME_STRATA = 6;
enum FRAME_STRATA : int32_t {
  FRAME_STRATA_BACKGROUND = 0,
  FRAME_STRATA_LOW        = 1,
  FRAME_STRATA_MEDIUM     = 2,
  FRAME_STRATA_HIGH       = 3,
  FRAME_STRATA_DIALOG     = 4,
  FRAME_STRATA_TOOLTIP    = 5
};

constexpr uint32_t NUM_SIMPLE_EVENTS = 4;
enum SIMPLE_EVENT : uint32_t {
  SIMPLE_EVENT_CHAR       = 0,
  SIMPLE_EVENT_KEY        = 1,
  SIMPLE_EVENT_MOUSE      = 2,
  SIMPLE_EVENT_MOUSEWHEEL = 3
};

// m_frameFlags
constexpr uint32_t FRAME_FLAG_TOPLEVEL     = 0x0001;
constexpr uint32_t FRAME_FLAG_NEEDS_RAISE  = 0x0010;
constexpr uint32_t FRAME_FLAG_MOVABLE      = 0x0100;
constexpr uint32_t FRAME_FLAG_RESIZABLE    = 0x0200;
constexpr uint32_t FRAME_FLAG_USER_PLACED  = 0x1000;
constexpr uint32_t FRAME_FLAG_SCROLL_CHILD = 0x2000;

// m_initialized_state
constexpr int32_t  STATE_INITIALIZED       = 1;
constexpr int32_t  STATE_DELETE_REQUESTED  = 2;
constexpr int32_t  STATE_DELETED           = 3;

constexpr int32_t  FRAME_LEVEL_MAX         = 10000;    // levels above are capped
constexpr float    FRAME_DRAG_THRESHOLD_SQ = 0.000064f;  // 0.008 interface units, squared
constexpr uint32_t FRAME_KEY_CODES         = 780;       // key codes 0 .. 779

// The sixteen handlers of the frame part, in order.
enum FRAMEHANDLER : uint32_t {
  FRAMEHANDLER_ONLOAD, FRAMEHANDLER_ONSIZECHANGED, FRAMEHANDLER_ONUPDATE, FRAMEHANDLER_ONSHOW,
  FRAMEHANDLER_ONHIDE, FRAMEHANDLER_ONENTER, FRAMEHANDLER_ONLEAVE, FRAMEHANDLER_ONMOUSEDOWN,
  FRAMEHANDLER_ONMOUSEUP, FRAMEHANDLER_ONMOUSEWHEEL, FRAMEHANDLER_ONDRAGSTART, FRAMEHANDLER_ONDRAGSTOP,
  FRAMEHANDLER_ONRECEIVEDRAG, FRAMEHANDLER_ONCHAR, FRAMEHANDLER_ONKEYDOWN, FRAMEHANDLER_ONKEYUP,
  FRAMEHANDLERS
};

// ---- names -------------------------------------------------------------------------------------
// "LeftButton", "MiddleButton", "RightButton", "Button4", "Button5" or "UNKNOWN".
const char* FrameButtonName(uint32_t button);
// The key's name into buffer (at least 16 bytes); "UNKNOWN" for codes without one.
const char* FrameKeyName   (uint32_t key, char* buffer, uint32_t size);

// Mouse records given to frames carry x and y in interface units.
typedef EvtMouseData CSimpleMouseEvent;

// ---- CSimpleFrame ----------------------------------------------------------------------------
class CSimpleFrame : public FrameScript_Object, public CLayoutFrame {
public:
  struct REGIONLIST {
    std::vector<CSimpleRegion*> regions;
  };

  explicit                CSimpleFrame(CSimpleFrame* parent);
                          ~CSimpleFrame() override;

  // ---- layout part -------------------------------------------------------------------------
  void                    OnFrameSizeChanged(const NQuillan::CRect& newRect) override;
  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  CLayoutFrame*           GetLayoutParent() override;
  void                    SetDeferredResize(bool defer) override;
  void                    SetLayoutScale(float scale, bool force) override;
  CLayoutFrame*           GetLayoutFrameByName(const char* name) override;

  // ---- script part -------------------------------------------------------------------------
  const char*             GetName() override;
  const FrameScript_Class* GetScriptClass() override;
  virtual void            PreDelete();
  virtual bool            LoadXMLName(const XMLNode* node, CStatus* status);
  virtual void            LoadScripts(const XMLNode* node, CStatus* status);
  virtual void            PostLoadXML(const XMLNode* node, CStatus* status);
  virtual void            SetFrameAlpha(uint8_t alpha);
  virtual bool            ReservedQuery(void*, void*)      { return true; }
  virtual bool            HitTest(const NQuillan::C2Vector& point);
  virtual void            OnFrameShow();
  virtual void            OnFrameHide();
  virtual void            OnFrameUpdate(float elapsedSec);
  virtual bool            OnFrameMouseMove(const CSimpleMouseEvent& event);
  virtual void            RenderClipped();
  virtual void            RenderDrawLayer(CRenderBatch* batch, uint32_t layer);
  virtual void            OnFrameSizeChanged(float width, float height);
  virtual void            OnEnter();
  virtual void            OnLeave();
  virtual bool            OnIMEEvent(const EvtImeData&)    { return false; }
  virtual bool            OnKeyRepeat(const EvtKeyData&)   { return false; }
  virtual bool            OnChar(const EvtCharData& event);
  virtual bool            OnKeyDown(const EvtKeyData& event);
  virtual bool            OnKeyUp(const EvtKeyData& event);
  // true when the event was handled here (a drag that ended takes the mouse-up).
  virtual bool            OnMouseDown(const CSimpleMouseEvent& event);
  virtual bool            OnMouseUp(const CSimpleMouseEvent& event);
  virtual bool            OnMouseWheel(const CSimpleMouseEvent& event);
  virtual bool            OnRelativeMouseMove(const CSimpleMouseEvent&) { return false; }
  virtual void            OnDragStart(const CSimpleMouseEvent& event);
  virtual void            OnDragStop(const CSimpleMouseEvent& event);
  virtual void            OnReceiveDrag(const CSimpleMouseEvent& event);
  virtual void            LockHighlight(bool lock);
  virtual bool            Hide();
  virtual bool            Show();
  virtual void            UnregisterAll();

  // ---- tree, strata, level -----------------------------------------------------------------
  void                    SetParent(CSimpleFrame* parent);
  bool                    SetName(const char* name, uint32_t context);
  void                    SetFrameStrata(int32_t strata);
  void                    SetFrameLevel(int32_t level, bool recursive);
  void                    Raise();
  void                    Lower();
  void                    SetFrameFlag(uint32_t mask, bool on);
  void                    SetScrollChildFlag(bool on);

  // ---- input, layers, regions --------------------------------------------------------------
  void                    EnableEvent(uint32_t kind, int32_t priority);
  void                    DisableEvent(uint32_t kind);
  void                    EnableDrawLayer(uint32_t layer);
  void                    DisableDrawLayer(uint32_t layer);
  void                    AddRegion(CSimpleRegion* region);
  void                    RemoveRegion(CSimpleRegion* region);
  void                    AddRegionToDrawLayer(CSimpleRegion* region, uint32_t layer);
  void                    RemoveRegionFromDrawLayer(CSimpleRegion* region, uint32_t layer);
  void                    NotifyDrawLayer(uint32_t layer);
  void                    NotifyAllDrawLayers();
  // Takes ownership; the previous backdrop and its pieces go.
  void                    SetBackdrop(CBackdropGenerator* backdrop);
  CBackdropGenerator*     GetBackdrop() const        { return m_backdrop; }
  // A new texture of the HIGHLIGHT layer over the whole frame.
  bool                    CreateHighlightTexture(const char* file, uint32_t blendMode);
  // Moves a texture into the HIGHLIGHT layer, shown; false for none.
  bool                    SetHighlightTexture(CSimpleTexture* texture, uint32_t blendMode);
  void                    SetHitRectInsets(float left, float right, float top, float bottom);
  bool                    GetHitRect(NQuillan::CRect* rect);
  void                    RegisterForDrag(uint32_t buttons)  { m_dragButtons = buttons; }
  // Compiles source as the handler (chunk "<name>:<handler>"); null or empty clears it.
  void                    SetHandler(FRAMEHANDLER handler, const char* source);
  int                     GetHandler(FRAMEHANDLER handler) const { return m_handlers[handler]; }

  bool                    IsVisible() const          { return m_visible; }
  bool                    IsShown() const            { return m_shown; }
  bool                    IsInitialized() const      { return m_initialized_state == STATE_INITIALIZED; }
  bool                    IsTopLevel() const         { return m_frameFlags & FRAME_FLAG_TOPLEVEL; }
  bool                    IsClipped() const          { return m_frameFlags & FRAME_FLAG_SCROLL_CHILD; }
  bool                    IsDescendantOf(const CSimpleFrame* frame) const;
  bool                    IsDrawLayerEnabled(uint32_t layer) const { return m_drawlayerEnabled[layer]; }

  // ---- data ----------------------------------------------------------------------------------
  CSimpleTop*             m_top;
  CSimpleFrame*           m_parent;
  CLayoutFrame*           m_titleRegion;
  int32_t                 m_initialized_state;
  int32_t                 m_id;
  char*                   m_name;
  uint32_t                m_nameContext;
  uint32_t                m_frameFlags;
  int32_t                 m_frameStrata;
  int32_t                 m_frameLevel;
  uint8_t                 m_alpha;
  uint32_t                m_eventmask;
  int32_t                 m_shown;
  int32_t                 m_visible;
  NQuillan::CRect         m_hitRect;         // t bottom, l left, b top, r right
  NQuillan::CRect         m_hitRectInsets;   // the same order
  int32_t                 m_highlightLocked;
  uint32_t                m_dragButtons;
  int32_t                 m_dragPending;
  int32_t                 m_dragging;
  uint32_t                m_dragButton;
  float                   m_dragX;
  float                   m_dragY;
  int32_t                 m_loading;
  int                     m_handlers[FRAMEHANDLERS];
  int32_t                 m_drawlayerEnabled[NUM_SIMPLEFRAME_DRAWLAYERS];
  CBackdropGenerator*     m_backdrop;
  std::vector<CSimpleRegion*> m_regions;
  REGIONLIST              m_drawlayers[NUM_SIMPLEFRAME_DRAWLAYERS];
  uint32_t                m_dirtyLayers;     // own batches, while clipped
  CRenderBatch            m_batches[NUM_SIMPLEFRAME_DRAWLAYERS];
  std::vector<CSimpleFrame*> m_children;

  // For the widgets: the handlers run with this frame as "this".
  void                    RunHandler(FRAMEHANDLER handler);
  void                    RunHandlerArgs(FRAMEHANDLER handler, const char* format, ...);

  static void             RegisterScriptMethods();

private:
  void                    LoadFrameAttributes(const XMLNode* node, CStatus* status);
  void                    LoadFrameChildren(const XMLNode* node, CStatus* status);
  void                    LoadLayers(const XMLNode* node, CStatus* status);
  void                    RegisterEvents();
  void                    UnregisterEvents();
  void                    MoveLevel(int32_t level);
};
