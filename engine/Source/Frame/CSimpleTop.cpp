/*
 * Runs the root of the interface: it takes input and paint calls from the engine and passes them
 * to the frames, which it keeps by strata, then by level. RegisterFrame enters a frame in its
 * level and, if visible, in the event queues; UnregisterFrame undoes both and clears the root's
 * pointers to it. Input goes through Dispatch, which asks the queued frames in turn until one
 * accepts, and the frame found by mouse moves becomes the target of later presses. Changes only
 * set dirty flags, and each paint runs OnLayerUpdate first and then OnLayerRender, which sorts out
 * levels and rebuilds batches where a flag is set.
 */
#include "Frame/CSimpleTop.h"

#include "Event/FrameCoords.h"

#include "Gxu/GxuFont.h"
#include "Os/Input.h"
#include "Os/Time.h"
#include "Services/Camera.h"
#include "Model/Model.h"
#include "YErr.h"

#include <algorithm>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CRect;

// Set by the constructor and cleared as the destructor's last step, so it stays valid while the
// remaining frames are deleted.
CSimpleTop* CSimpleTop::s_instance = nullptr;

namespace {

constexpr float FRAMES_LAYER_PRIORITY = 1.0f;
constexpr float CURSOR_LAYER_PRIORITY = 8.0f;
constexpr float INPUT_PRIORITY        = 1.0f;
constexpr uint32_t FRAMES_LAYER_FLAGS = 4;
constexpr uint32_t CURSOR_LAYER_FLAGS = 5;

// The space is 0.8 wide and 0.6 high with y growing upwards, so the field t holds the lower edge
// and b the upper one. The rectangle code below depends on this.
const CRect ROOT_RECT(0.0f, 0.0f, 0.6f, 0.8f);   // bottom, left, top, right

bool Overlaps(const CRect& a, const CRect& b) {
  // Touching edges count as overlap: a.r = 0.3 and b.l = 0.3 give true.
  return std::max(a.l, b.l) <= std::min(a.r, b.r) && std::max(a.t, b.t) <= std::min(a.b, b.b);
}

CSimpleFrame* TopLevelOf(CSimpleFrame* frame) {
  // The search starts with the frame itself; a null frame, or a chain without a top-level frame,
  // gives null.
  for (; frame; frame = frame->m_parent)
    if (frame->IsTopLevel())
      return frame;
  return nullptr;
}

// The engine's record with x and y in interface units.
CSimpleMouseEvent ToInterface(const EvtMouseData& data) {
  CSimpleMouseEvent event = data;
  NormalizedToInterfaceCoords(&event.x, &event.y, data.x, data.y);
  return event;
}

// ---- engine handlers: nonzero passes the event on --------------------------------------------------
CSimpleTop* Root(void* param) { return static_cast<CSimpleTop*>(param); }

// The root returns true for a handled event while the engine wants 0 for it, hence the negation in
// the key, text and mouse wrappers.
int HandleChar(const void* data, void* param) { return !Root(param)->OnChar(*static_cast<const EvtCharData*>(data)); }
int HandleIme(const void* data, void* param) { return !Root(param)->OnIme(*static_cast<const EvtImeData*>(data)); }
int HandleKeyDown(const void* data, void* param) {
  return !Root(param)->OnKeyDown(*static_cast<const EvtKeyData*>(data));
}
int HandleKeyUp(const void* data, void* param) { return !Root(param)->OnKeyUp(*static_cast<const EvtKeyData*>(data)); }
int HandleKeyRepeat(const void* data, void* param) {
  return !Root(param)->OnKeyRepeat(*static_cast<const EvtKeyData*>(data));
}
int HandleMouseMove(const void* data, void* param) {
  return !Root(param)->OnMouseMove(ToInterface(*static_cast<const EvtMouseData*>(data)));
}
int HandleRelativeMove(const void* data, void* param) {
  // Passed on without ToInterface, so the focused frame receives the engine's own x and y instead
  // of interface units.
  return !Root(param)->OnRelativeMouseMove(*static_cast<const EvtMouseData*>(data));
}
int HandleMouseDown(const void* data, void* param) {
  return !Root(param)->OnMouseDown(ToInterface(*static_cast<const EvtMouseData*>(data)));
}
int HandleMouseUp(const void* data, void* param) {
  return !Root(param)->OnMouseUp(ToInterface(*static_cast<const EvtMouseData*>(data)));
}
int HandleMouseWheel(const void* data, void* param) {
  return !Root(param)->OnMouseWheel(ToInterface(*static_cast<const EvtMouseData*>(data)));
}
int HandleSize(const void* data, void* param) {
  Root(param)->OnDisplaySize(*static_cast<const EvtSizeData*>(data));
  // Always passed on, so other listeners for the size event get it as well.
  return 1;
}

struct INPUTHANDLER {
  uint32_t        id;
  EvtHandlerFunc  handler;
};
// Registering and unregistering both walk this table, so an entry added here is also taken back in
// the destructor.
const INPUTHANDLER INPUT_HANDLERS[] = {
  {EVENT_ID_CHAR, HandleChar},           {EVENT_ID_IME, HandleIme},
  {EVENT_ID_KEYDOWN, HandleKeyDown},     {EVENT_ID_KEYUP, HandleKeyUp},
  {EVENT_ID_KEYREPEAT, HandleKeyRepeat}, {EVENT_ID_MOUSEMOVE, HandleMouseMove},
  {EVENT_ID_MOUSEMOVE_RELATIVE, HandleRelativeMove},
  {EVENT_ID_MOUSEDOWN, HandleMouseDown}, {EVENT_ID_MOUSEUP, HandleMouseUp},
  {EVENT_ID_MOUSEWHEEL, HandleMouseWheel}, {EVENT_ID_SIZE, HandleSize},
};

void PaintFrames(void* param, const RECTF*, const RECTF*, float elapsedSec) {
  // Update comes first so that deletions, layout and dirty flags it causes already show in the
  // picture drawn right after it.
  Root(param)->OnLayerUpdate(elapsedSec);
  Root(param)->OnLayerRender();
}

void PaintCursor(void* param, const RECTF*, const RECTF*, float) { Root(param)->DrawCursor(); }

// ---- dispatch calls -------------------------------------------------------------------------------
bool CallChar(CSimpleFrame* f, const void* e) { return f->OnChar(*static_cast<const EvtCharData*>(e)); }
// IME events share the character queue, so a frame registered for characters is offered both.
bool CallIme(CSimpleFrame* f, const void* e) { return f->OnIMEEvent(*static_cast<const EvtImeData*>(e)); }
bool CallKeyDown(CSimpleFrame* f, const void* e) { return f->OnKeyDown(*static_cast<const EvtKeyData*>(e)); }
bool CallMouseMove(CSimpleFrame* f, const void* e) {
  return f->OnFrameMouseMove(*static_cast<const CSimpleMouseEvent*>(e));
}
bool CallWheel(CSimpleFrame* f, const void* e) {
  const CSimpleMouseEvent* event = static_cast<const CSimpleMouseEvent*>(e);
  // The wheel queue is not tied to the mouse focus, so the hit test keeps a frame away from the
  // pointer from taking the event.
  return f->HitTest(C2Vector(event->x, event->y)) && f->OnMouseWheel(*event);
}

}  // namespace

// ---- queues ------------------------------------------------------------------------------------------
void CFramePriorityQueue::Insert(CSimpleFrame* frame, int32_t priority) {
  size_t at = 0;
  // Entries run from high to low priority, and equal ones keep their order of arrival: inserting 3
  // into 5, 3, 3, 1 puts it at index 3.
  while (at < entries.size() && entries[at].priority >= priority)
    ++at;
  if (entries.size() == entries.capacity())
    entries.reserve(entries.size() + SIMPLETOP_QUEUE_STEP);
  entries.insert(entries.begin() + (ptrdiff_t)at, {frame, priority});
  // A running Dispatch stands at cursor. An insertion at or before it pushes the current entry
  // back by one, and without this step that frame would be called twice.
  if (cursor >= 0 && (int64_t)at <= cursor)
    ++cursor;
}

bool CFramePriorityQueue::Remove(CSimpleFrame* frame) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].frame != frame)
      continue;
    entries.erase(entries.begin() + (ptrdiff_t)i);
    // Stepping back lets the loop's increment land on the entry that slid into the gap. If entry 2
    // removes itself at cursor 2, the cursor becomes 1 and then 2 again, which is the former entry
    // 3.
    if (cursor >= 0 && (int64_t)i <= cursor)
      --cursor;
    if (entries.capacity() - entries.size() > SIMPLETOP_QUEUE_STEP)
      entries.shrink_to_fit();
    return true;
  }
  return false;
}

CFrameStrata::~CFrameStrata() {
  // Only the level nodes belong to the strata; the frames listed in them are not deleted here.
  for (CFrameStrataNode* node : levels)
    delete node;
}

// ---- life ------------------------------------------------------------------------------------------------
CSimpleTop::CSimpleTop()
    : m_framesLayer(nullptr), m_cursorLayer(nullptr), m_cursor(nullptr), m_showCursor(1), m_mouseFocus(nullptr),
      m_mouseCapture(nullptr), m_keyDownFrame{}, m_strata{}, m_layoutMode(0), m_moveFrame(nullptr),
      m_movePoint(FRAMEPOINT_CENTER), m_moveX(0.0f), m_moveY(0.0f), m_moveRect(), m_lastInputTime(0),
      m_refreshMouseFocus(1), m_lastMouseMove{}, m_mouseDownHook(nullptr), m_displaySizeHook(nullptr) {
  YASSERT(!s_instance && "!s_instance");
  s_instance = this;
  ScrnLayerCreate(nullptr, FRAMES_LAYER_FLAGS, FRAMES_LAYER_PRIORITY, this, PaintFrames, &m_framesLayer);
  ScrnLayerCreate(nullptr, CURSOR_LAYER_FLAGS, CURSOR_LAYER_PRIORITY, this, PaintCursor, &m_cursorLayer);
  RegisterHandlers(true);
  SetLayoutRect(ROOT_RECT);
  for (CFrameStrata*& strata : m_strata)
    strata = new CFrameStrata;
  // Seeds m_lastMouseMove. As m_refreshMouseFocus starts at 1, the first OnLayerUpdate replays
  // this position as a move and finds the frame under a mouse that has not moved yet.
  EventGetMousePosition(&m_lastMouseMove.x, &m_lastMouseMove.y);   // interface units
  m_lastInputTime = OsGetAsyncTimeMs();
}

CSimpleTop::~CSimpleTop() {
  SetCursor(nullptr);
  std::vector<CSimpleFrame*> queued;
  // Swapped out first, so a destructor that queues another frame does not alter the vector being
  // walked.
  queued.swap(m_deleteQueue);
  for (CSimpleFrame* frame : queued)
    delete frame;
  // Each deletion takes a whole tree: start from the top of whatever is still registered.
  for (CFrameStrata* strata : m_strata)
    for (size_t level = 0; level < strata->levels.size(); ++level)
      while (!strata->levels[level]->frames.empty()) {
        // The loop ends because deleting a frame takes it out of this list through
        // UnregisterFrame. The front is read afresh each time, as one deletion can remove several
        // entries.
        CSimpleFrame* frame = strata->levels[level]->frames.front();
        while (frame->m_parent)
          frame = frame->m_parent;
        delete frame;
      }
  // With all frames unregistered the queues must be empty; an entry left here would point to a
  // deleted frame.
  for (uint32_t kind = 0; kind < NUM_SIMPLE_EVENTS; ++kind)
    for (int32_t strata = 0; strata < NUM_FRAME_STRATA; ++strata)
      YASSERT(m_eventqueue[kind][strata].Count() == 0 && "m_eventqueue[i][strata].Count() == 0");
  RegisterHandlers(false);
  if (m_framesLayer)
    HandleClose(m_framesLayer);
  if (m_cursorLayer)
    HandleClose(m_cursorLayer);
  for (CFrameStrata*& strata : m_strata) {
    delete strata;
    strata = nullptr;
  }
  s_instance = nullptr;
}

void CSimpleTop::RegisterHandlers(bool on) {
  // The unregister flags ask for id, handler and param to match, so handlers that others set for
  // the same event stay in place.
  for (const INPUTHANDLER& entry : INPUT_HANDLERS) {
    if (on)
      EventRegisterEx(entry.id, entry.handler, this, INPUT_PRIORITY);
    else
      EventUnregisterEx(entry.id, entry.handler, this, EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER | EVENT_UNREGISTER_PARAM);
  }
}

// ---- frames ------------------------------------------------------------------------------------------------
void CSimpleTop::RegisterFrame(CSimpleFrame* frame) {
  CFrameStrata* strata = m_strata[frame->m_frameStrata];
  uint32_t      level  = (uint32_t)frame->m_frameLevel;
  // Level 3 in an empty strata creates nodes 0 to 3 and sets levelCount to 4. The level must not
  // be negative, since it is used as an unsigned index.
  while (strata->levels.size() <= level)
    strata->levels.push_back(new CFrameStrataNode);
  strata->levelCount     = std::max(strata->levelCount, level + 1);
  CFrameStrataNode* node = strata->levels[level];
  YASSERT(std::find(node->frames.begin(), node->frames.end(), frame) == node->frames.end() &&
          "!frames.IsLinked(frame)");
  node->frames.push_back(frame);
  // All layers are marked because the frame may draw in any of them. A clipped frame is left out,
  // as RebuildBatches does not collect it into the level's batches.
  if (!frame->IsClipped())
    node->dirty = 0xFFFFFFFFu;
  // Hidden frames stay out of the event queues, as RegisterForEvent asserts. Priority -1 stands
  // for the frame's own level.
  if (frame->IsVisible())
    for (uint32_t kind = 0; kind < NUM_SIMPLE_EVENTS; ++kind)
      if (frame->m_eventmask & (1u << kind))
        RegisterForEvent(frame, kind, -1);
  strata->levelsDirty = true;
  if (node->dirty)
    strata->batchDirty = true;
}

void CSimpleTop::UnregisterFrame(CSimpleFrame* frame) {
  // The node is found through the frame's current strata and level, so a frame must be
  // unregistered before either is changed from outside; CompactLevels can renumber because it
  // leaves each frame in its node.
  CFrameStrata* strata = m_strata[frame->m_frameStrata];
  uint32_t      level  = (uint32_t)frame->m_frameLevel;
  CFrameStrataNode* node = level < strata->levels.size() ? strata->levels[level] : nullptr;
  YASSERT(node && "frames.IsLinked(frame)");
  if (!node)
    return;
  auto found = std::find(node->frames.begin(), node->frames.end(), frame);
  YASSERT(found != node->frames.end() && "frames.IsLinked(frame)");
  if (found == node->frames.end())
    return;
  node->frames.erase(found);
  // Forces the batches to be collected again before the next draw, since they may still refer to
  // regions of this frame.
  if (!frame->IsClipped())
    node->dirty = 0xFFFFFFFFu;
  // Mirrors RegisterFrame: visibility and event mask must still be those the frame was queued
  // with, or entries would stay behind.
  if (frame->IsVisible())
    for (uint32_t kind = 0; kind < NUM_SIMPLE_EVENTS; ++kind)
      if (frame->m_eventmask & (1u << kind))
        UnregisterForEvent(frame, kind);
  if (m_moveFrame == frame)
    m_moveFrame = nullptr;
  // Nulled instead of erased, so the indices of the walk running in OnLayerUpdate stay valid.
  std::replace(m_walk.begin(), m_walk.end(), frame, static_cast<CSimpleFrame*>(nullptr));
  strata->levelsDirty = true;
  strata->batchDirty  = true;
}

void CSimpleTop::NotifyDrawLayerChanged(CSimpleFrame* frame, uint32_t layer) {
  // A clipped frame keeps its own dirty mask. For other frames the bit, such as 4 for layer 2,
  // makes the whole level collect that layer again.
  if (frame->IsClipped()) {
    frame->m_dirtyLayers |= 1u << layer;
    return;
  }
  CFrameStrata* strata = m_strata[frame->m_frameStrata];
  strata->levels[frame->m_frameLevel]->dirty |= 1u << layer;
  strata->batchDirty = true;
}

// The frame lives on until the next OnLayerUpdate starts or the root is destroyed, so it can be
// queued from within its own handler.
void CSimpleTop::QueueFrameDelete(CSimpleFrame* frame) { m_deleteQueue.push_back(frame); }

void CSimpleTop::SetCursor(HOBJECT cursor) {
  HOBJECT old = m_cursor;
  // Duplicated before the old handle is closed, so passing in the handle already held still works.
  m_cursor    = cursor ? HandleDuplicate(cursor) : nullptr;
  if (old)
    HandleClose(old);
}

void CSimpleTop::EnumerateFrames(SIMPLETOPENUMPROC callback, void* param) {
  std::vector<CSimpleFrame*> frames;
  for (CFrameStrata* strata : m_strata)
    for (CFrameStrataNode* node : strata->levels)
      frames.insert(frames.end(), node->frames.begin(), node->frames.end());
  // Walks a copy, so a callback that moves frames between levels does not disturb the loop. A
  // false result ends it.
  for (CSimpleFrame* frame : frames)
    if (!callback(frame, param))
      return;
}

// ---- raising -------------------------------------------------------------------------------------------------
bool CSimpleTop::ComputeNeedsRaise(CSimpleFrame* frame) {
  CRect own;
  if (!frame->GetRect(&own))
    return false;
  CFrameStrata* strata = m_strata[frame->m_frameStrata];
  // Only the frame's own level and those above can cover it. Its descendants are skipped, as they
  // are meant to lie over it.
  for (size_t level = (size_t)frame->m_frameLevel; level < strata->levels.size(); ++level)
    for (CSimpleFrame* other : strata->levels[level]->frames) {
      CRect rect;
      if (other == frame || other->IsDescendantOf(frame) || !other->GetRect(&rect))
        continue;
      if (Overlaps(own, rect))
        return true;
    }
  return false;
}

bool CSimpleTop::RaiseFrame(CSimpleFrame* frame, bool check) {
  frame = TopLevelOf(frame);
  if (!frame)
    return false;
  // With check the overlap is measured anew, which needs a valid rectangle, hence the Resize
  // first. Without it the flag left by UpdateNeedsRaise decides.
  if (check) {
    if (!(frame->GetLayoutFlags() & LAYOUTFLAG_RECT_VALID) || frame->IsResizePending())
      frame->Resize(true);
    frame->SetFrameFlag(FRAME_FLAG_NEEDS_RAISE, ComputeNeedsRaise(frame));
  }
  if (frame->m_frameFlags & FRAME_FLAG_NEEDS_RAISE) {
    // levelCount is one past the highest level in use: with levels 0 to 4 occupied the frame moves
    // to 5, unless FRAME_LEVEL_MAX is lower.
    int32_t top = (int32_t)m_strata[frame->m_frameStrata]->levelCount;
    frame->SetFrameLevel(std::min(top, FRAME_LEVEL_MAX), true);
    frame->SetFrameFlag(FRAME_FLAG_NEEDS_RAISE, false);
  }
  // True means that a top-level frame was found, not that its level changed.
  return true;
}

void CSimpleTop::UpdateNeedsRaise(int32_t strataIndex) {
  for (CFrameStrataNode* node : m_strata[strataIndex]->levels)
    for (CSimpleFrame* frame : node->frames)
      if (frame->IsTopLevel())
        frame->SetFrameFlag(FRAME_FLAG_NEEDS_RAISE, ComputeNeedsRaise(frame));
}

void CSimpleTop::CompactLevels(CFrameStrata* strata) {
  std::vector<CFrameStrataNode*> kept, empty;
  // Closes the gaps that raising leaves while keeping the order: used levels 0, 3 and 5 become 0,
  // 1 and 2, and levelCount becomes 3.
  for (CFrameStrataNode* node : strata->levels)
    (node->frames.empty() ? empty : kept).push_back(node);
  for (size_t level = 0; level < kept.size(); ++level) {
    if (kept[level] != strata->levels[level])
      kept[level]->dirty = 0xFFFFFFFFu;
    // The frames stay in their node and only its number changes, so the field is written directly
    // without registering again.
    for (CSimpleFrame* frame : kept[level]->frames)
      frame->m_frameLevel = (int32_t)level;
  }
  strata->levelCount = (uint32_t)kept.size();
  // The emptied nodes stay allocated behind the used ones: the array never shrinks.
  for (CFrameStrataNode* node : empty) {
    // drawList points into the node's batches, so both are emptied together before the node waits
    // for reuse.
    node->drawList.clear();
    for (CRenderBatch& batch : node->batches)
      batch.Clear();
    node->dirty = 0xFFFFFFFFu;
  }
  kept.insert(kept.end(), empty.begin(), empty.end());
  strata->levels.swap(kept);
  strata->batchDirty = true;
}

void CSimpleTop::RebuildBatches(CFrameStrata* strata) {
  for (CFrameStrataNode* node : strata->levels) {
    if (!node->dirty)
      continue;
    // The draw list is rebuilt for all layers in layer order, but only dirty layers are collected
    // again. With dirty = 5, layers 0 and 2 are refilled, and the others reuse their batches.
    node->drawList.clear();
    for (uint32_t layer = 0; layer < NUM_SIMPLEFRAME_DRAWLAYERS; ++layer) {
      CRenderBatch& batch = node->batches[layer];
      if (node->dirty & (1u << layer)) {
        batch.Clear();
        for (CSimpleFrame* frame : node->frames)
          if (frame->IsVisible() && !frame->IsClipped())
            frame->RenderDrawLayer(&batch, layer);
        batch.Sort();
      }
      if (batch.Count())
        node->drawList.push_back(&batch);
    }
    node->dirty = 0;
  }
  strata->batchDirty = false;
}

// ---- per frame -----------------------------------------------------------------------------------------------
void CSimpleTop::OnLayerUpdate(float elapsedSec) {
  std::vector<CSimpleFrame*> queued;
  queued.swap(m_deleteQueue);
  for (CSimpleFrame* frame : queued)
    delete frame;
  // Settles pending layout so that the update handlers see current rectangles; the second call
  // below settles what they changed before the mouse replay and the render.
  ResizePendingAll();
  // The visible frames are copied first because handlers may register, hide or move frames. One
  // that becomes visible during the walk gets its first update in the next pass.
  m_walk.clear();
  for (CFrameStrata* strata : m_strata)
    for (CFrameStrataNode* node : strata->levels)
      for (CSimpleFrame* frame : node->frames)
        if (frame->IsVisible())
          m_walk.push_back(frame);
  // An unregistered frame leaves a null behind, so a frame deleted by a handler is not called.
  for (size_t i = 0; i < m_walk.size(); ++i)
    if (m_walk[i] && m_walk[i]->IsVisible())
      m_walk[i]->OnFrameUpdate(elapsedSec);
  m_walk.clear();
  ResizePendingAll();
  if (m_refreshMouseFocus) {
    // Cleared before the replay, so a request raised while handling it is kept for the next
    // update.
    m_refreshMouseFocus = 0;
    // A copy, because OnMouseMove overwrites m_lastMouseMove while reading its argument.
    CSimpleMouseEvent replay = m_lastMouseMove;
    OnMouseMove(replay);
  }
}

void CSimpleTop::OnLayerRender() {
  CameraSetupScreenProjection(ROOT_RECT, C2Vector(0.0f, 0.0f));
  // Strata are drawn from index 0 upwards, so higher ones end up on top; Dispatch asks them in the
  // opposite order.
  for (int32_t index = 0; index < NUM_FRAME_STRATA; ++index) {
    CFrameStrata* strata = m_strata[index];
    // Must come before the batch check, since CompactLevels sets batchDirty. Levels are not
    // renumbered while a frame holds the mouse capture.
    if (strata->levelsDirty) {
      if (!m_mouseCapture)
        CompactLevels(strata);
      UpdateNeedsRaise(index);
      strata->levelsDirty = false;
    }
    if (strata->batchDirty)
      RebuildBatches(strata);
    for (CFrameStrataNode* node : strata->levels)
      for (CRenderBatch* batch : node->drawList)
        batch->Draw();
  }
}

void CSimpleTop::OnFrameRectChanged(CSimpleFrame* frame) {
  CFrameStrata* strata = m_strata[frame->m_frameStrata];
  // A new rectangle can change which frames overlap, so the raise flags have to be worked out
  // again at the next render.
  strata->levelsDirty  = true;
  // During a drag this happens at once, which keeps the moved frame above those it passes over.
  // RaiseFrame needs no check, as the flags were computed just before.
  if (m_moveFrame && m_moveFrame->m_frameStrata == frame->m_frameStrata) {
    UpdateNeedsRaise(frame->m_frameStrata);
    RaiseFrame(m_moveFrame, false);
  }
  m_refreshMouseFocus = 1;
}

void CSimpleTop::DrawCursor() {
  if (!m_cursor || !m_showCursor)
    return;
  // The same projection as for the frames, so the last mouse position in interface units serves
  // directly as the model's world position.
  CameraSetupScreenProjection(ROOT_RECT, C2Vector(0.0f, 0.0f));
  C3Vector position(m_lastMouseMove.x, m_lastMouseMove.y, 0.0f);
  C3Vector view(0.0f, 0.0f, -1.0f);
  ModelSceneBegin(C3Vector(0.0f, 0.0f, 0.0f), view);
  ModelSetWorldPosition(m_cursor, position, 0.0f, C3Vector(0.0f, 0.0f, 1.0f), 1.0f, C3Vector(0.0f, 0.0f, 0.0f), view);
  ModelAddToScene(m_cursor, 0);
  ModelSceneRender(0);
}

// ---- event queues ------------------------------------------------------------------------------------------------
void CSimpleTop::RegisterForEvent(CSimpleFrame* frame, uint32_t kind, int32_t priority) {
  YASSERT(frame->IsInitialized() && "frame->IsInitialized()");
  YASSERT(frame->IsVisible() && "frame->IsVisible()");
  YASSERT(kind < NUM_SIMPLE_EVENTS && "event < NUM_SIMPLE_EVENTS");
  if (kind >= NUM_SIMPLE_EVENTS)
    return;
  m_eventqueue[kind][frame->m_frameStrata].Insert(frame, priority == -1 ? frame->m_frameLevel : priority);
  // The new entry may lie under a mouse that is standing still, so the focus is looked up again at
  // the next update.
  if (kind == SIMPLE_EVENT_MOUSE)
    m_refreshMouseFocus = 1;
}

void CSimpleTop::UnregisterForEvent(CSimpleFrame* frame, uint32_t kind) {
  if (kind >= NUM_SIMPLE_EVENTS)
    return;
  m_eventqueue[kind][frame->m_frameStrata].Remove(frame);
  // One frame can hold several pressed keys, so all matching slots are cleared; later releases and
  // repeats then no longer reach it.
  if (kind == SIMPLE_EVENT_KEY)
    std::replace(std::begin(m_keyDownFrame), std::end(m_keyDownFrame), frame, static_cast<CSimpleFrame*>(nullptr));
  if (kind != SIMPLE_EVENT_MOUSE)
    return;
  if (m_mouseCapture == frame)
    m_mouseCapture = nullptr;
  if (m_mouseFocus == frame) {
    // Cleared before OnLeave, so code run from there no longer finds this frame as the focus.
    m_mouseFocus        = nullptr;
    m_refreshMouseFocus = 1;
    frame->OnLeave();
  }
}

CSimpleFrame* CSimpleTop::Dispatch(uint32_t kind, bool (*call)(CSimpleFrame*, const void*), const void* event) {
  // The highest strata is asked first and, within it, the highest priority; the first frame whose
  // call returns true ends the search and is returned.
  for (int32_t strata = NUM_FRAME_STRATA - 1; strata >= 0; --strata) {
    CFramePriorityQueue& queue = m_eventqueue[kind][strata];
    // The cursor lives in the queue so that Insert and Remove can shift it while a handler runs.
    // Saving it lets a nested dispatch on the same queue hand the position back to the outer one.
    int64_t saved = queue.cursor;
    for (queue.cursor = 0; queue.cursor < (int64_t)queue.entries.size(); ++queue.cursor) {
      CSimpleFrame* frame = queue.entries[(size_t)queue.cursor].frame;
      if (call(frame, event)) {
        queue.cursor = saved;
        return frame;
      }
    }
    queue.cursor = saved;
  }
  return nullptr;
}

// ---- input -----------------------------------------------------------------------------------------------------------
bool CSimpleTop::OnChar(const EvtCharData& event) {
  m_lastInputTime = OsGetAsyncTimeMs();
  return Dispatch(SIMPLE_EVENT_CHAR, CallChar, &event) != nullptr;
}

bool CSimpleTop::OnIme(const EvtImeData& event) {
  m_lastInputTime = OsGetAsyncTimeMs();
  return Dispatch(SIMPLE_EVENT_CHAR, CallIme, &event) != nullptr;
}

bool CSimpleTop::OnKeyDown(const EvtKeyData& event) {
  m_lastInputTime = event.time;
  // The key indexes m_keyDownFrame, so codes beyond the array are refused before anything is
  // dispatched.
  if (event.key >= FRAME_KEY_CODES)
    return false;
  CSimpleFrame* frame = Dispatch(SIMPLE_EVENT_KEY, CallKeyDown, &event);
  if (!frame)
    return false;
  // Remembers who took the press; OnKeyUp and OnKeyRepeat go straight to that frame without asking
  // the queue again.
  m_keyDownFrame[event.key] = frame;
  return true;
}

bool CSimpleTop::OnKeyUp(const EvtKeyData& event) {
  m_lastInputTime = event.time;
  if (event.key >= FRAME_KEY_CODES)
    return false;
  if (CSimpleFrame* frame = m_keyDownFrame[event.key]) {
    frame->OnKeyUp(event);
    return true;
  }
  if (event.key != SIMPLETOP_KEY_PRINTSCREEN)
    return false;
  // A print screen release without a recorded press is treated as the press itself. The slot that
  // OnKeyDown fills is then emptied, or the next release would go to OnKeyUp and never get here.
  bool handled = OnKeyDown(event);
  m_keyDownFrame[event.key] = nullptr;
  return handled;
}

bool CSimpleTop::OnKeyRepeat(const EvtKeyData& event) {
  m_lastInputTime = event.time;
  if (event.key >= FRAME_KEY_CODES || !m_keyDownFrame[event.key])
    return false;
  m_keyDownFrame[event.key]->OnKeyRepeat(event);
  return true;
}

void CSimpleTop::SetFocus(CSimpleFrame* focus) {
  if (focus == m_mouseFocus)
    return;
  CSimpleFrame* old = m_mouseFocus;
  // Stored before OnLeave runs, because that handler may change the focus again.
  m_mouseFocus      = focus;
  if (old)
    old->OnLeave();
  // OnEnter is sent only if the focus is still the one set above; otherwise a frame that has
  // already lost it would be told that the mouse came in.
  if (focus && m_mouseFocus == focus)
    focus->OnEnter();
}

bool CSimpleTop::OnMouseMove(const CSimpleMouseEvent& event) {
  m_lastInputTime = event.time;
  m_lastMouseMove = event;
  // While a frame is being moved or sized, moves feed the drag alone: the step since the last
  // position goes to DragPoint, and the focus stays as it is.
  if (m_moveFrame) {
    float dx = event.x - m_moveX, dy = event.y - m_moveY;
    if (dx != 0.0f || dy != 0.0f)
      m_moveFrame->DragPoint(this, dx, dy, m_movePoint, nullptr);
    m_moveX = event.x;
    m_moveY = event.y;
    return true;
  }
  CSimpleFrame* focus = Dispatch(SIMPLE_EVENT_MOUSE, CallMouseMove, &event);
  SetFocus(focus);
  return focus != nullptr;
}

bool CSimpleTop::OnRelativeMouseMove(const CSimpleMouseEvent& event) {
  m_lastInputTime = event.time;
  if (!m_mouseFocus)
    return false;
  m_mouseFocus->OnRelativeMouseMove(event);
  return true;
}

bool CSimpleTop::OnMouseDown(const CSimpleMouseEvent& event) {
  m_lastInputTime = event.time;
  // Either source is enough: the modifiers recorded in the event or the key state at this moment.
  bool ctrl = (event.modifiers & EVENT_MODIFIER_CTRL) || EventIsKeyDown(OS_KEY_CTRL);
  bool alt  = (event.modifiers & EVENT_MODIFIER_ALT) || EventIsKeyDown(OS_KEY_ALT);
  // Ctrl starts sizing and wins if both keys are down; Alt alone moves.
  if (m_layoutMode && (ctrl || alt))
    return StartMoveOrSizeAtMouse(event, ctrl);
  if (m_mouseDownHook && m_mouseDownHook(event))
    return true;
  // A second button pressed while the first is held goes to the capturing frame, even if the mouse
  // is now over another one.
  CSimpleFrame* target = m_mouseCapture ? m_mouseCapture : m_mouseFocus;
  if (!target)
    return false;
  RaiseFrame(target, true);
  // A press on the title region starts a move and takes no capture, so the frame's OnMouseDown is
  // not called and the next release ends the move.
  if (target->m_titleRegion && target->m_titleRegion->ContainsPoint(C2Vector(event.x, event.y))) {
    BeginMoveOrSize(target, event, false);
    return true;
  }
  // Set before the call: if the handler leads to UnregisterForEvent for this frame, the capture is
  // cleared there and must not be set again afterwards.
  m_mouseCapture = target;
  target->OnMouseDown(event);
  return true;
}

bool CSimpleTop::OnMouseUp(const CSimpleMouseEvent& event) {
  m_lastInputTime = event.time;
  if (m_moveFrame) {
    EndMoveOrSize();
    return true;
  }
  CSimpleFrame* capture = m_mouseCapture;
  if (!capture)
    return false;
  capture->OnMouseUp(event);
  // The capture lasts until no button is held: with two down, releasing one keeps it. The
  // comparison leaves alone a capture that the handler changed.
  if (!event.buttons && m_mouseCapture == capture)
    m_mouseCapture = nullptr;
  return true;
}

bool CSimpleTop::OnMouseWheel(const CSimpleMouseEvent& event) {
  m_lastInputTime = event.time;
  CSimpleMouseEvent at = event;
  // The position of the last move replaces the event's own, so the hit test in CallWheel uses the
  // same point as the mouse focus.
  at.x = m_lastMouseMove.x;
  at.y = m_lastMouseMove.y;
  return Dispatch(SIMPLE_EVENT_MOUSEWHEEL, CallWheel, &at) != nullptr;
}

void CSimpleTop::OnDisplaySize(const EvtSizeData& event) {
  GxuFontUpdateScreenSize();
  if (m_displaySizeHook)
    m_displaySizeHook(event);
}

// ---- layout mode ---------------------------------------------------------------------------------------------------------
bool CSimpleTop::StartMoveOrSizeAtMouse(const CSimpleMouseEvent& event, bool size) {
  C2Vector      point(event.x, event.y);
  CSimpleFrame* hit = nullptr;
  // The search runs from the dialog strata down and from the highest level down, so strata above
  // the dialog one cannot be picked in layout mode.
  for (int32_t s = FRAME_STRATA_DIALOG; s >= 0 && !hit; --s) {
    const auto& levels = m_strata[s]->levels;
    for (size_t level = levels.size(); level-- > 0 && !hit;)
      for (CSimpleFrame* frame : levels[level]->frames)
        if (frame->IsVisible() && frame->HitTest(point)) {
          hit = frame;
          break;
        }
  }
  // The hit may be a child; its nearest top-level ancestor is what moves. The press counts as
  // handled even when nothing was hit or the frame lacks the needed flag.
  CSimpleFrame* frame = TopLevelOf(hit);
  if (!frame)
    return true;
  uint32_t needed = size ? FRAME_FLAG_RESIZABLE : FRAME_FLAG_MOVABLE;
  if (frame->m_frameFlags & needed)
    BeginMoveOrSize(frame, event, size);
  return true;
}

void CSimpleTop::BeginMoveOrSize(CSimpleFrame* frame, const CSimpleMouseEvent& event, bool size) {
  CRect rect;
  // A move by zero yields the current rectangle without shifting anything. If it fails, no drag
  // starts.
  if (!frame->MoveAndSize(this, 0.0f, 0.0f, 0.0f, 0.0f, &rect))
    return;
  m_moveRect = rect;
  frame->SetFrameFlag(FRAME_FLAG_USER_PLACED, true);
  m_moveX     = event.x;
  m_moveY     = event.y;
  // The centre point stands for moving the whole frame; only sizing picks another one.
  m_movePoint = FRAMEPOINT_CENTER;
  if (size) {
    float width = rect.r - rect.l, height = rect.b - rect.t;
    float fx = event.x - rect.l, fy = event.y - rect.t;
    // The outer quarters take an edge and the middle half none: at width 0.4, offsets below 0.1
    // give column 0, below 0.3 column 1 and the rest column 2. A grab in the middle of both axes
    // thus keeps the centre point.
    int   column = fx < width / 4.0f ? 0 : fx < 3.0f * width / 4.0f ? 1 : 2;
    int   row    = fy < height / 4.0f ? 0 : fy < 3.0f * height / 4.0f ? 1 : 2;   // from the bottom
    static const int GRID[3][3] = {
      {FRAMEPOINT_BOTTOMLEFT, FRAMEPOINT_LEFT, FRAMEPOINT_TOPLEFT},
      {FRAMEPOINT_BOTTOM, FRAMEPOINT_CENTER, FRAMEPOINT_TOP},
      {FRAMEPOINT_BOTTOMRIGHT, FRAMEPOINT_RIGHT, FRAMEPOINT_TOPRIGHT},
    };
    m_movePoint = GRID[column][row];
  }
  // Set last, as a non-null m_moveFrame is what switches OnMouseMove and OnMouseUp to dragging.
  m_moveFrame = frame;
}

// The other m_move fields keep old values, which BeginMoveOrSize overwrites before the next drag.
void CSimpleTop::EndMoveOrSize() { m_moveFrame = nullptr; }
