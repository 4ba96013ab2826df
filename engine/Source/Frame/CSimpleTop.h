// CSimpleTop: the root of one user interface. It is the top of the layout tree (the whole
// screen, 0.8 by 0.6 units), keeps every frame sorted by strata and level and draws them in that
// order through two screen layers, routes the engine's keyboard and mouse events to frames
// (mouse focus, capture and key-down ownership), runs every visible frame's update and the
// pending resizes, moves and sizes frames in layout mode and deletes frames that asked for it.
// There is at most one root at a time (s_instance). Main thread only.
#pragma once

#include "Frame/CLayoutFrame.h"
#include "Frame/CRenderBatch.h"
#include "Frame/CSimpleFrame.h"

#include "Base/Handle.h"
#include "Event/EvtApi.h"
#include "Scrn/Scrn.h"

#include <cstdint>
#include <vector>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SIMPLETOP_QUEUE_STEP   = 8;     // queues grow and shrink by this many slots
constexpr int32_t  SIMPLETOP_KEY_PRINTSCREEN = 530;

// ---- types -----------------------------------------------------------------------------------
struct FRAMEPRIORITY {
  CSimpleFrame*           frame;
  int32_t                 priority;
};

// Entries in descending priority, the earlier registration first among equals. The cursor is
// the entry being dispatched: registrations during a walk move it so that no frame is skipped.
struct CFramePriorityQueue {
  std::vector<FRAMEPRIORITY> entries;
  int64_t                 cursor = -1;

  void                    Insert(CSimpleFrame* frame, int32_t priority);
  bool                    Remove(CSimpleFrame* frame);
  uint32_t                Count() const            { return (uint32_t)entries.size(); }
};

struct CFrameStrataNode {
  std::vector<CSimpleFrame*> frames;
  CRenderBatch            batches[NUM_SIMPLEFRAME_DRAWLAYERS];
  uint32_t                dirty = 0xFFFFFFFFu;
  std::vector<CRenderBatch*> drawList;
};

struct CFrameStrata {
  bool                    batchDirty  = false;
  bool                    levelsDirty = false;
  uint32_t                levelCount  = 0;
  std::vector<CFrameStrataNode*> levels;

                          ~CFrameStrata();
};

typedef bool (*SIMPLETOPMOUSEHOOK)(const CSimpleMouseEvent& event);
typedef void (*SIMPLETOPSIZEHOOK)(const EvtSizeData& event);
// 0 stops the walk.
typedef int  (*SIMPLETOPENUMPROC)(CSimpleFrame* frame, void* param);

// ---- CSimpleTop ------------------------------------------------------------------------------
class CSimpleTop : public CLayoutFrame {
public:
  static CSimpleTop*      s_instance;

                          CSimpleTop();
                          ~CSimpleTop() override;

  void                    RegisterFrame(CSimpleFrame* frame);
  void                    UnregisterFrame(CSimpleFrame* frame);
  void                    NotifyDrawLayerChanged(CSimpleFrame* frame, uint32_t layer);
  void                    OnFrameRectChanged(CSimpleFrame* frame);
  bool                    RaiseFrame(CSimpleFrame* frame, bool check);
  void                    LowerFrame(CSimpleFrame*)  {}
  void                    RegisterForEvent(CSimpleFrame* frame, uint32_t kind, int32_t priority);
  void                    UnregisterForEvent(CSimpleFrame* frame, uint32_t kind);
  void                    QueueFrameDelete(CSimpleFrame* frame);
  void                    SetCursor(HOBJECT cursor);
  void                    EnumerateFrames(SIMPLETOPENUMPROC callback, void* param);
  void                    BeginMoveOrSize(CSimpleFrame* frame, const CSimpleMouseEvent& event, bool size);
  void                    EndMoveOrSize();

  // ---- the two layers ----------------------------------------------------------------------
  void                    OnLayerUpdate(float elapsedSec);
  void                    OnLayerRender();
  void                    DrawCursor();

  // ---- input, as the engine's handlers deliver it ------------------------------------------
  bool                    OnChar(const EvtCharData& event);
  bool                    OnIme(const EvtImeData& event);
  bool                    OnKeyDown(const EvtKeyData& event);
  bool                    OnKeyUp(const EvtKeyData& event);
  bool                    OnKeyRepeat(const EvtKeyData& event);
  bool                    OnMouseMove(const CSimpleMouseEvent& event);
  bool                    OnRelativeMouseMove(const CSimpleMouseEvent& event);
  bool                    OnMouseDown(const CSimpleMouseEvent& event);
  bool                    OnMouseUp(const CSimpleMouseEvent& event);
  bool                    OnMouseWheel(const CSimpleMouseEvent& event);
  void                    OnDisplaySize(const EvtSizeData& event);

  CFrameStrata*           GetStrata(int32_t strata) const { return m_strata[strata]; }
  const CFramePriorityQueue& GetQueue(uint32_t kind, int32_t strata) const { return m_eventqueue[kind][strata]; }

  // ---- data ----------------------------------------------------------------------------------
  HLAYER                  m_framesLayer;
  HLAYER                  m_cursorLayer;
  HOBJECT                 m_cursor;
  int32_t                 m_showCursor;
  CSimpleFrame*           m_mouseFocus;
  CSimpleFrame*           m_mouseCapture;
  CSimpleFrame*           m_keyDownFrame[FRAME_KEY_CODES];
  std::vector<CSimpleFrame*> m_deleteQueue;
  CFrameStrata*           m_strata[NUM_FRAME_STRATA];
  int32_t                 m_layoutMode;
  CSimpleFrame*           m_moveFrame;
  int32_t                 m_movePoint;
  float                   m_moveX;
  float                   m_moveY;
  NQuillan::CRect         m_moveRect;
  // One queue per kind and strata; the TOOLTIP strata has queues of its own.
  CFramePriorityQueue     m_eventqueue[NUM_SIMPLE_EVENTS][NUM_FRAME_STRATA];
  uint32_t                m_lastInputTime;
  int32_t                 m_refreshMouseFocus;
  CSimpleMouseEvent       m_lastMouseMove;
  SIMPLETOPMOUSEHOOK      m_mouseDownHook;
  SIMPLETOPSIZEHOOK       m_displaySizeHook;

private:
  void                    CompactLevels(CFrameStrata* strata);
  void                    UpdateNeedsRaise(int32_t strataIndex);
  bool                    ComputeNeedsRaise(CSimpleFrame* frame);
  void                    RebuildBatches(CFrameStrata* strata);
  void                    SetFocus(CSimpleFrame* focus);
  bool                    StartMoveOrSizeAtMouse(const CSimpleMouseEvent& event, bool size);
  CSimpleFrame*           Dispatch(uint32_t kind, bool (*call)(CSimpleFrame*, const void*), const void* event);
  void                    RegisterHandlers(bool on);

  std::vector<CSimpleFrame*> m_walk;   // frames of the running update, snapshot
};
