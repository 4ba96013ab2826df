// Window input: records of the window layer become events, with the process-wide modifiers,
// buttons and mouse mode; positions are normalized to 0..1 (y up) and confined to the clip.
#include "Event/EvtInt.h"

#include "Event/FrameCoords.h"
#include "Os/Input.h"
#include "Quillan/CRect.h"
#include "YErr.h"

namespace {

// ---- the default source: the platform layer's window input ----------------------------------
int OsGet(uint32_t* kind, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
  // The platform call fills signed values while the record is unsigned. The casts keep the bit
  // pattern, so a coordinate of -5 travels as 0xFFFFFFFB and Translate casts it back to -5. With
  // no record pending the outputs stay untouched.
  int32_t k, va, vb, vc, vd;
  if (!OsInputGet(&k, &va, &vb, &vc, &vd))
    return 0;
  *kind = uint32_t(k);
  *a    = uint32_t(va);
  *b    = uint32_t(vb);
  *c    = uint32_t(vc);
  *d    = uint32_t(vd);
  return 1;
}
void OsGetCursor(int32_t* x, int32_t* y) { OsInputGetMousePos(x, y); }
void OsSetCursor(int32_t x, int32_t y)   { OsInputSetMousePos(x, y); }
void OsClientRect(EVTCLIENTRECT* rect) {
  OsInputRect r = {0, 0, 0, 0};
  // On failure the rectangle is emptied, which Normalize turns into position 0 and PixelOf into
  // the origin, so neither divides by a zero extent.
  if (!OsInputGetClientRect(&r))
    r = {0, 0, 0, 0};
  *rect = {r.left, r.top, r.right, r.bottom};
}
void     OsRelativeMode(int relative) { OsInputSetMouseMode(relative ? 1 : 0); }
int      OsNumLock() { return int(OsInputSaveNumLock()); }
uint32_t Utf8CodePage() { return 65001; }   // text crosses the platform layer as UTF-8

// The initializers are positional and must keep the member order of EVTINPUTSOURCE.
const EVTINPUTSOURCE s_defaultSource = {OsGet, OsGetCursor, OsSetCursor, OsClientRect, OsRelativeMode, OsNumLock,
                                        Utf8CodePage};

struct INPUTSTATE {
  uint32_t modifiers;
  uint32_t buttons;
  uint32_t mouseMode;
  uint32_t modeButtons;
  float    clipLeft, clipTop, clipRight, clipBottom;   // client pixels; all 0: none
  int      numLock;
};

// Points either at the default table or at s_installed.
const EVTINPUTSOURCE* s_source = &s_defaultSource;
EVTINPUTSOURCE        s_installed;
INPUTSTATE            s_input;

constexpr uint32_t BUTTON_BITS[] = {EVENT_MOUSE_LEFT, EVENT_MOUSE_MIDDLE, EVENT_MOUSE_RIGHT, EVENT_MOUSE_X1,
                                    EVENT_MOUSE_X2};

// Both extents must be nonzero, so a clip with no width or no height confines nothing, just like
// the all-zero state.
bool ClipActive() {
  return s_input.clipRight - s_input.clipLeft != 0.0f && s_input.clipBottom - s_input.clipTop != 0.0f;
}

// A clip narrower than 2 pixels has no inside: its left (top) edge is taken.
float ClampInside(float v, float low, float high) {
  if (high - low < 2.0f)
    return low;
  // Keeps one pixel off both edges: with bounds 100 and 200, 50 becomes 101 and 250 becomes 199.
  return v < low + 1.0f ? low + 1.0f : (v > high - 1.0f ? high - 1.0f : v);
}

// Client pixels to 0..1 from the left and from the bottom; an empty client area gives 0.
void Normalize(int32_t px, int32_t py, float* nx, float* ny) {
  float x = (float)px, y = (float)py;
  // The bounds themselves count as outside, matching ClampInside, whose results lie strictly
  // between them. A stray position also moves the real cursor back, so that cursor and reported
  // position agree.
  if (ClipActive() && !(x > s_input.clipLeft && x < s_input.clipRight && y > s_input.clipTop && y < s_input.clipBottom)) {
    int32_t cx = (int32_t)ClampInside(x, s_input.clipLeft, s_input.clipRight);
    int32_t cy = (int32_t)ClampInside(y, s_input.clipTop, s_input.clipBottom);
    s_source->setCursorPos(cx, cy);
    x = (float)cx;
    y = (float)cy;
  }
  // The rectangle is fetched on each call, so a resized window takes effect at once. For a client
  // area 600 high, row 150 gives 1 - 150/600 = 0.75. Without a clip nothing is clamped here, and a
  // position outside the client area gives a value outside 0..1.
  EVTCLIENTRECT rect;
  s_source->getClientRect(&rect);
  int32_t width  = rect.right - rect.left;
  int32_t height = rect.bottom - rect.top;
  *nx = width > 0 ? (float)((double)x / width) : 0.0f;
  *ny = height > 0 ? (float)(1.0 - (double)y / height) : 0.0f;
}

int32_t PixelOf(int32_t origin, int32_t extent, float n) {
  if (extent <= 0)
    return origin;
  double v = (double)extent * n;
  // Written as a negated test so that NaN also becomes 0 and never reaches the integer cast.
  if (!(v >= 0.0))
    v = 0.0;
  // n = 1 would name the pixel just past the end: an extent of 800 gives 800, cut to 799.
  if (v > extent - 1)
    v = extent - 1;
  return origin + (int32_t)v;
}

// 0..1 back to client pixels, kept inside the client area.
void Denormalize(float nx, float ny, int32_t* px, int32_t* py) {
  EVTCLIENTRECT rect;
  s_source->getClientRect(&rect);
  *px = PixelOf(rect.left, rect.right - rect.left, nx);
  int32_t q   = PixelOf(rect.top, rect.bottom - rect.top, ny);
  int32_t row = rect.bottom - q - rect.top;
  // ny = 0 leaves row equal to the bottom bound, one past the last row; with a top of 0 and a
  // height of 600, 600 becomes 599.
  if (row > rect.bottom - 1)
    row = rect.bottom - 1;
  *py = row < rect.top ? rect.top : row;
}

uint32_t MouseFlags() {
  return s_input.mouseMode == MOUSE_MODE_RELATIVE ? EVENT_MOUSEFLAG_RELATIVE : 0;
}

// Takes a snapshot of s_input, so callers must update buttons, modifiers and mode first for the
// event to show the state after the change. wheelDelta stays 0 unless the caller sets it.
EvtMouseData MouseData(uint32_t button, float x, float y, uint32_t time) {
  EvtMouseData m = {};
  m.mode      = s_input.mouseMode;
  m.button    = button;
  m.buttons   = s_input.buttons;
  m.modifiers = s_input.modifiers;
  m.flags     = MouseFlags();
  m.x         = x;
  m.y         = y;
  m.time      = time;
  return m;
}

void SetMouseMode(EvtContext* c, uint32_t mode, uint32_t mask) {
  YPARAMCHECK(mode < MOUSE_MODES, "mode < MOUSE_MODES");
  // Refuses a mode tied to a button that is not held: with only left down (1), mask 3 leaves bit 2
  // and nothing changes. Mask 0 always passes.
  if (mask & ~s_input.buttons)
    return;
  // Stored before the comparison of modes, so a repeated call with the same mode can still change
  // which buttons it depends on.
  s_input.modeButtons = mask;
  if (mode == s_input.mouseMode)
    return;
  s_source->setRelativeMode(mode == MOUSE_MODE_RELATIVE);
  s_input.mouseMode = mode;
  EvtMouseData m = MouseData(0, 0.0f, 0.0f, 0);
  if (c)
    EvtDispatch(c, EVENT_ID_MOUSEMODE_CHANGED, &m);
}

// A mode tied to buttons ends once one of them is no longer held.
void CheckMouseMode(EvtContext* c) {
  // All tied buttons must stay held. The reset passes mask 0, which SetMouseMode cannot refuse and
  // which unties the mode.
  if (s_input.modeButtons && (s_input.buttons & s_input.modeButtons) != s_input.modeButtons)
    SetMouseMode(c, MOUSE_MODE_NORMAL, 0);
}

void ReleaseAll(EvtContext* c, int32_t px, int32_t py) {
  float x, y;
  Normalize(px, py, &x, &y);
  for (uint32_t bit : BUTTON_BITS) {
    if (!(s_input.buttons & bit))
      continue;
    // Cleared one at a time, so each event shows what is still held: buttons 5 gives a release of
    // 1 with 4 left, then a release of 4 with 0 left.
    s_input.buttons &= ~bit;
    EvtMouseData m = MouseData(bit, x, y, EvtGetTickCount());
    m.flags |= EVENT_MOUSEFLAG_RELEASEALL;
    EvtDispatch(c, EVENT_ID_MOUSEUP, &m);
  }
  // Runs after the loop so that handlers see every release before the mode change.
  CheckMouseMode(c);
}

void MouseRecord(EvtContext* c, uint32_t id, uint32_t button, int32_t px, int32_t py, uint32_t time, int32_t wheel) {
  float x, y;
  Normalize(px, py, &x, &y);
  EvtMouseData m = MouseData(button, x, y, time);
  m.wheelDelta   = wheel;
  EvtDispatch(c, id, &m);
}

void KeyRecord(EvtContext* c, uint32_t id, uint32_t key, uint32_t repeat, uint32_t time) {
  // Keys 0, 1 and 2 map to the bits 1, 2 and 4 of EVENT_MODIFIER_SHIFT, CTRL and ALT. The update
  // precedes the event, so the key-up of a modifier no longer carries its own bit.
  if (key <= 2) {
    uint32_t bit = 1u << key;
    s_input.modifiers = id == EVENT_ID_KEYDOWN ? (s_input.modifiers | bit) : (s_input.modifiers & ~bit);
  }
  EvtKeyData k = {key, s_input.modifiers, repeat, time};
  EvtDispatch(c, id, &k);
}

// The meaning of a, b, cv and d depends on kind; for mouse buttons and moves, b and cv are the
// position and d the time. quit is only ever set to 1 here, never cleared.
void Translate(EvtContext* c, uint32_t kind, uint32_t a, uint32_t b, uint32_t cv, uint32_t d, int* quit) {
  switch (kind) {
    case EVT_INPUT_CAPTURELOST:
      ReleaseAll(c, (int32_t)b, (int32_t)cv);
      break;
    case EVT_INPUT_CHAR: {
      EvtCharData ch = {a, s_input.modifiers, b};
      EvtDispatch(c, EVENT_ID_CHAR, &ch);
      break;
    }
    case EVT_INPUT_CHARS:
      break;   // a pointer does not fit the record's 32-bit values; nothing produces it here
    case EVT_INPUT_IME: {
      EvtImeData ime = {a, b, cv, s_source->getAnsiCodePage()};
      EvtDispatch(c, EVENT_ID_IME, &ime);
      break;
    }
    case EVT_INPUT_SIZE: {
      EvtSizeData size = {a, b};
      EvtDispatch(c, EVENT_ID_SIZE, &size);
      break;
    }
    case EVT_INPUT_CLOSE:
      // A vetoed request leaves no trace. A granted one asks the scheduler to shut down as well as
      // setting quit, whereas the quit message below only sets quit.
      if (EvtCloseQuery(EVENT_CLOSEQUERY_CLOSE)) {
        EvtSchedRequestShutdown();
        *quit = 1;
      }
      break;
    case EVT_INPUT_FOCUS: {
      // Held state is dropped on gaining and on losing focus, without key-up or mouse-up events.
      // It happens before the dispatch, so handlers already see nothing held, and CheckMouseMode
      // then ends a mode tied to buttons.
      s_input.modifiers = 0;
      s_input.buttons   = 0;
      EvtFocusData focus = {a};
      EvtDispatch(c, EVENT_ID_FOCUS, &focus);
      CheckMouseMode(c);
      break;
    }
    case EVT_INPUT_KEYDOWN:
      KeyRecord(c, EVENT_ID_KEYDOWN, a, b, d);
      break;
    case EVT_INPUT_KEYUP:
      KeyRecord(c, EVENT_ID_KEYUP, a, b, d);
      break;
    case EVT_INPUT_MOUSEDOWN:
      s_input.buttons |= a;
      MouseRecord(c, EVENT_ID_MOUSEDOWN, a, (int32_t)b, (int32_t)cv, d, 0);
      break;
    case EVT_INPUT_MOUSEMOVE:
      MouseRecord(c, EVENT_ID_MOUSEMOVE, 0, (int32_t)b, (int32_t)cv, d, 0);
      break;
    case EVT_INPUT_MOUSEWHEEL: {
      // The record holds screen coordinates; the event wants the client position.
      int32_t x, y;
      s_source->getCursorPos(&x, &y);
      MouseRecord(c, EVENT_ID_MOUSEWHEEL, 0, x, y, d, (int32_t)a);
      break;
    }
    case EVT_INPUT_MOUSERELATIVE: {
      // Motion is passed on as signed pixels and skips Normalize, so neither the clip nor the
      // client size affects it.
      EvtMouseData m = MouseData(0, (float)(int32_t)b, (float)(int32_t)cv, d);
      EvtDispatch(c, EVENT_ID_MOUSEMOVE_RELATIVE, &m);
      break;
    }
    case EVT_INPUT_MOUSEUP:
      // Cleared before the event is built, so buttons excludes the released one; the mode is
      // checked only after the release was delivered.
      s_input.buttons &= ~a;
      MouseRecord(c, EVENT_ID_MOUSEUP, a, (int32_t)b, (int32_t)cv, d, 0);
      CheckMouseMode(c);
      break;
    case EVT_INPUT_QUIT:
      if (EvtCloseQuery(EVENT_CLOSEQUERY_QUIT))
        *quit = 1;
      break;
    default:
      break;   // unknown kinds are ignored
  }
}

}  // namespace

// ---- module life -------------------------------------------------------------------------------
void EvtSetInputSource(const EVTINPUTSOURCE* source) {
  if (!source) {
    s_source = &s_defaultSource;
    return;
  }
  // The table is copied, so the caller's structure need not outlive the call.
  s_installed = *source;
  s_source    = &s_installed;
}

void EvtInputInitialize() {
  s_input         = {};
  // Read through the current source, so a replacement must be installed before this call to supply
  // the value EvtInputDestroy compares with.
  s_input.numLock = s_source->getNumLock();
}

void EvtInputDestroy() {
  if (s_source->getNumLock() != s_input.numLock)
    YDebugPrintf("EvtInput: NumLock changed while running; the system's state is left as it is\n");
  s_input.buttons   = 0;
  s_input.modifiers = 0;
}

// Drains the source completely, dispatching each record on this context before fetching the next.
// Returns 1 when there was at least one record. The caller must set *quit to 0 beforehand.
int EvtProcessInput(EvtContext* context, int* quit) {
  YPARAMCHECK(context, "context");
  EvtWatchdogHeartbeat();
  int any = 0;
  uint32_t kind, a, b, c, d;
  while (s_source->inputGet(&kind, &a, &b, &c, &d)) {
    any = 1;
    Translate(context, kind, a, b, c, d, quit);
  }
  return any;
}

// ---- public operations -----------------------------------------------------------------------
int EventPumpInput(HEVENTCONTEXT context) {
  CEvtContextRef ref(context);
  if (!ref.Get())
    return 0;
  // The quit flag is discarded here, but a granted close request has still reached the scheduler
  // through Translate.
  int dropped = 0;
  return EvtProcessInput(ref.Get(), &dropped);
}

void EventSetMouseMode(uint32_t mode, uint32_t buttonMask) {
  // Checked here as well because SetMouseMode is reached only when there is a current context.
  YPARAMCHECK(mode < MOUSE_MODES, "mode < MOUSE_MODES");
  CEvtContextRef ref(0);
  if (ref.Get())
    SetMouseMode(ref.Get(), mode, buttonMask);
}

void EventGetMousePosition(float* x, float* y) {
  YASSERT(x);
  YASSERT(y);
  int32_t px, py;
  s_source->getCursorPos(&px, &py);
  float nx, ny;
  // Reading the position can move the cursor: with a clip active, Normalize pulls it back inside.
  Normalize(px, py, &nx, &ny);
  NormalizedToInterfaceCoords(x, y, nx, ny);
}

void EventSetMousePosition(float x, float y) {
  float nx, ny;
  InterfaceToNormalizedCoords(&nx, &ny, x, y);
  int32_t px, py;
  Denormalize(nx, ny, &px, &py);
  // The clip is not applied here; a target outside it is corrected the next time a position passes
  // through Normalize.
  s_source->setCursorPos(px, py);
}

// The rectangle's corners become pixel bounds; rows grow downwards, so the higher interface edge
// gives the top bound whichever way round the rectangle is stored.
void EventSetMouseClipRect(const NQuillan::CRect* rect) {
  if (!rect) {
    s_input.clipLeft = s_input.clipTop = s_input.clipRight = s_input.clipBottom = 0.0f;
    return;
  }
  float   nx, ny;
  int32_t x1, y1, x2, y2;
  InterfaceToNormalizedCoords(&nx, &ny, rect->l, rect->t);
  Denormalize(nx, ny, &x1, &y1);
  InterfaceToNormalizedCoords(&nx, &ny, rect->r, rect->b);
  Denormalize(nx, ny, &x2, &y2);
  // The bounds are stored in pixels of the client area as it is now, and a later size change does
  // not recompute them. Corners at x 300 and 100 give left 100 and right 300.
  s_input.clipLeft   = (float)(x1 < x2 ? x1 : x2);
  s_input.clipRight  = (float)(x1 < x2 ? x2 : x1);
  s_input.clipTop    = (float)(y1 < y2 ? y1 : y2);
  s_input.clipBottom = (float)(y1 < y2 ? y2 : y1);
}
