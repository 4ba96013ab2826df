/*
 * Implements the base interface frame: a node in a tree of frames that owns regions and child
 * frames and turns input into script handler calls. Loading runs in the order LoadXMLName,
 * LoadXML, PostLoadXML; m_loading holds back OnShow and OnHide until the last of them. m_shown is
 * the frame's own wish, while m_visible also needs a visible parent, and input and layer notices
 * reach the shared CSimpleTop only for visible frames. Strata, scale, alpha and the scroll child
 * flag are pushed down the tree when they change. A layout change enters through
 * OnFrameSizeChanged, which renews the hit rectangle and the backdrop before the script hears of
 * it.
 */
#include "Frame/CSimpleFrame.h"

#include "Frame/CBackdropGenerator.h"
#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleRegion.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameXML/FrameXML_Factory.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

using NQuillan::C2Vector;
using NQuillan::CRect;

namespace {

// Size of the stack buffers for expanded frame names and for the chunk names given to the script
// compiler.
constexpr uint32_t NAME_BYTES = 1024;

// Indexed by FRAMEHANDLER, so the order must match that enum: LoadScripts casts the index of a
// matching name straight to the handler. OnEvent is absent because LoadScripts passes it to
// SetOnEventHandler instead.
const char* const HANDLER_NAMES[FRAMEHANDLERS] = {
  "OnLoad", "OnSizeChanged", "OnUpdate", "OnShow", "OnHide", "OnEnter", "OnLeave", "OnMouseDown",
  "OnMouseUp", "OnMouseWheel", "OnDragStart", "OnDragStop", "OnReceiveDrag", "OnChar", "OnKeyDown", "OnKeyUp",
};

// The input kind a handler's definition enables, or -1.
int HandlerEnables(uint32_t handler) {
  // The key and char handlers fall to the default, so defining OnKeyDown alone brings no keyboard
  // input; that takes the enableKeyboard attribute or a call to EnableEvent.
  switch (handler) {
    case FRAMEHANDLER_ONENTER: case FRAMEHANDLER_ONLEAVE: case FRAMEHANDLER_ONMOUSEDOWN:
    case FRAMEHANDLER_ONMOUSEUP: case FRAMEHANDLER_ONDRAGSTART:
      return SIMPLE_EVENT_MOUSE;
    case FRAMEHANDLER_ONMOUSEWHEEL:
      return SIMPLE_EVENT_MOUSEWHEEL;
    default:
      return -1;
  }
}

struct NAMEDSTRATA {
  const char* name;
  int32_t     strata;
};
// Matched without regard to case. MEDIUM and NORMAL are two spellings of strata 2.
const NAMEDSTRATA STRATA_NAMES[] = {
  {"BACKGROUND", 0}, {"LOW", 1}, {"MEDIUM", 2}, {"NORMAL", 2}, {"HIGH", 3}, {"DIALOG", 4}, {"TOOLTIP", 5},
};

// The number in each table's name is the key code of its first entry; FrameKeyName subtracts it to
// get the index. Adding or removing an entry means changing the range test there too.
const char* const KEY_NAMES_272[] = {
  "PLUS", "MINUS", "LEFTBRACKET", "RIGHTBRACKET", "SLASH", "BACKSLASH", "SEMICOLON", "APOSTROPHE", "COMMA", "PERIOD",
};
const char* const KEY_NAMES_512[] = {
  "ESCAPE", "ENTER", "BACKSPACE", "TAB", "LEFT", "UP", "RIGHT", "DOWN", "INSERT", "DELETE", "HOME", "END",
  "PAGEUP", "PAGEDOWN", "CAPSLOCK", "NUMLOCK", "SCROLLLOCK", "PAUSE", "PRINTSCREEN",
};
const char* const KEY_NAMES_267[] = {"NUMPADPLUS", "NUMPADMINUS", "NUMPADMULTIPLY", "NUMPADDIVIDE"};

// Differences below LAYOUT_EPSILON count as no change, so rounding noise in the layout does not
// set off handlers and redraws.
bool Changed(float a, float b) { return std::fabs(a - b) >= LAYOUT_EPSILON; }

// UTF-8 of one UTF-16 code unit (a lone surrogate becomes U+FFFD).
void EncodeUtf8(uint32_t ch, char out[4]) {
  // Surrogate halves are not characters on their own and have no valid UTF-8 form.
  if (ch >= 0xD800 && ch <= 0xDFFF)
    ch = 0xFFFD;
  // One to three bytes and a terminator always fit the four bytes of out, provided ch is at most
  // 0xFFFF. For example 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
  if (ch < 0x80) {
    out[0] = (char)ch;
    out[1] = 0;
  } else if (ch < 0x800) {
    out[0] = (char)(0xC0 | ch >> 6);
    out[1] = (char)(0x80 | (ch & 0x3F));
    out[2] = 0;
  } else {
    out[0] = (char)(0xE0 | ch >> 12);
    out[1] = (char)(0x80 | (ch >> 6 & 0x3F));
    out[2] = (char)(0x80 | (ch & 0x3F));
    out[3] = 0;
  }
}

// The title region: a bare layout object placed relative to its frame.
class CSimpleTitleRegion : public CLayoutFrame {
public:
  explicit CSimpleTitleRegion(CSimpleFrame* owner) : m_owner(owner) {}
  CLayoutFrame* GetLayoutParent() override { return m_owner; }
  CLayoutFrame* GetLayoutFrameByName(const char* name) override { return m_owner->GetLayoutFrameByName(name); }

  // Not owned. The frame deletes its title region in its own destructor, so the pointer stays good
  // for the region's whole life.
  CSimpleFrame* m_owner;
};

}  // namespace

// ---- names -------------------------------------------------------------------------------------
const char* FrameButtonName(uint32_t button) {
  switch (button) {
    case EVENT_MOUSE_LEFT:   return "LeftButton";
    case EVENT_MOUSE_MIDDLE: return "MiddleButton";
    case EVENT_MOUSE_RIGHT:  return "RightButton";
    case EVENT_MOUSE_X1:     return "Button4";
    case EVENT_MOUSE_X2:     return "Button5";
    default:                 return "UNKNOWN";
  }
}

// Writes the name into the caller's buffer and returns that buffer, so the result lives only as
// long as the buffer does. The longest name, NUMPADMULTIPLY, needs 15 bytes with its terminator.
// Codes in the gaps between the ranges, such as 3 or 271, give UNKNOWN.
const char* FrameKeyName(uint32_t key, char* buffer, uint32_t size) {
  const char* name = "UNKNOWN";
  if (key <= 2)
    name = key == 0 ? "SHIFT" : key == 1 ? "CTRL" : "ALT";
  else if (key == 32)
    name = "SPACE";
  else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) {
    // Letters are reported in upper case: 'a' is 97, and 97 - 32 is 65, 'A'.
    YStrPrintf(buffer, size, "%c", (char)(key >= 'a' && key <= 'z' ? key - 32 : key));
    return buffer;
  } else if (key == 256)
    name = "TILDE";
  else if (key >= 257 && key <= 266) {
    // Code 257 gives NUMPAD0 and 266 gives NUMPAD9.
    YStrPrintf(buffer, size, "NUMPAD%d", (int)key - 257);
    return buffer;
  } else if (key >= 267 && key <= 270)
    name = KEY_NAMES_267[key - 267];
  else if (key >= 272 && key <= 281)
    name = KEY_NAMES_272[key - 272];
  else if (key >= 512 && key <= 530)
    name = KEY_NAMES_512[key - 512];
  else if (key >= 768 && key <= 779) {
    // Code 768 gives F1 and 779 gives F12.
    YStrPrintf(buffer, size, "F%d", (int)key - 767);
    return buffer;
  }
  YStrCopy(buffer, name, size);
  return buffer;
}

// ---- life ----------------------------------------------------------------------------------------
CSimpleFrame::CSimpleFrame(CSimpleFrame* parent)
    : m_top(nullptr), m_parent(nullptr), m_titleRegion(nullptr), m_initialized_state(STATE_INITIALIZED), m_id(0),
      m_name(nullptr), m_nameContext(0), m_frameFlags(0), m_frameStrata(FRAME_STRATA_MEDIUM), m_frameLevel(0),
      m_alpha(255), m_eventmask(0), m_shown(0), m_visible(0), m_hitRect(), m_hitRectInsets(), m_highlightLocked(0),
      m_dragButtons(0), m_dragPending(0), m_dragging(0), m_dragButton(0), m_dragX(0.0f), m_dragY(0.0f),
      m_loading(0), m_handlers{}, m_drawlayerEnabled{1, 1, 1, 1, 0}, m_backdrop(nullptr), m_dirtyLayers(0) {
  m_top = CSimpleTop::s_instance;
  YASSERT(m_top && "s_instance");
  if (!m_top)
    return;
  // The frame must be registered before SetParent, which may unregister and register it again to
  // change its strata and level. With a null parent SetParent returns at once, and the initial
  // values (medium strata, level 0) stand.
  m_top->RegisterFrame(this);
  SetParent(parent);
  // Set only now, so that Show is the single step that makes the new frame visible, once its
  // parent is known. No handler exists yet, so no OnShow script runs here.
  m_shown = 1;
  Show();
}

CSimpleFrame::~CSimpleFrame() {
  if (m_top)
    m_top->UnregisterFrame(this);
  SetName(nullptr, 0);
  delete m_titleRegion;
  m_titleRegion = nullptr;
  // The loop ends only because a region's destructor takes it out of m_regions. The list is read
  // afresh each time, since deleting one region changes it.
  while (!m_regions.empty())
    delete m_regions.back();   // each unlinks itself
  for (const REGIONLIST& layer : m_drawlayers)
    YASSERT(layer.regions.empty() && "m_drawlayers[i].IsEmpty()");
  delete m_backdrop;   // its pieces went with the regions
  m_backdrop = nullptr;
  // Children are owned. Each child's destructor erases it from this list through its m_parent,
  // which is why the list is not walked with an iterator.
  while (!m_children.empty())
    delete m_children.back();  // each leaves this frame's children
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
  }
  for (int& handler : m_handlers) {
    FrameScript_ReleaseFunction(handler);
    handler = 0;
  }
  m_initialized_state = STATE_DELETED;
}

// Asks for deletion instead of deleting at once: the names go now, the object later through the
// top's queue. The state moves from STATE_INITIALIZED to STATE_DELETE_REQUESTED, so a second
// request does nothing and the frame is queued only once.
void CSimpleFrame::PreDelete() {
  YASSERT(m_initialized_state != STATE_DELETED && "m_initialized_state != STATE_DELETED");
  if (m_initialized_state != STATE_INITIALIZED)
    return;
  UnregisterAll();
  m_top->QueueFrameDelete(this);
  m_initialized_state = STATE_DELETE_REQUESTED;
}

// Drops the names of the whole subtree, so that they can be taken again while the frame still
// waits in the delete queue. Children are not queued themselves; the destructor of their parent
// deletes them.
void CSimpleFrame::UnregisterAll() {
  SetName(nullptr, 0);
  for (CSimpleRegion* region : m_regions) {
    YASSERT(region && "region->region");
    if (region)
      region->UnregisterName();
  }
  for (CSimpleFrame* child : m_children) {
    YASSERT(child && "frame->frame");
    if (child)
      child->UnregisterAll();
  }
}

// ---- script part --------------------------------------------------------------------------------
const char* CSimpleFrame::GetName() { return m_name; }

const FrameScript_Class* CSimpleFrame::GetScriptClass() { return FrameScript_GetSimpleClass(FRAMESCRIPT_FRAME); }

// Drops the old name first, then takes the new one. A null or empty name just leaves the frame
// nameless and counts as success. If the registry refuses the new name the result is false, and
// the frame is nameless, because the old name is already gone.
bool CSimpleFrame::SetName(const char* name, uint32_t context) {
  if (m_name) {
    UnregisterScriptObject(m_name);
    SimpleFrameRegistry_RemoveFrame(m_name, m_nameContext);
    delete[] m_name;
    m_name = nullptr;
  }
  if (!name || !*name)
    return true;
  if (!SimpleFrameRegistry_AddFrame(name, this, context))
    return false;
  // The frame keeps its own copy, so the caller's string, often a stack buffer, need not outlive
  // the call.
  size_t length = YStrLen(name);
  m_name        = new char[length + 1];
  YStrCopy(m_name, name, length + 1);
  m_nameContext = context;
  RegisterScriptObject(m_name);
  return true;
}

void CSimpleFrame::SetHandler(FRAMEHANDLER handler, const char* source) {
  char chunk[NAME_BYTES];
  // The chunk is named after frame and handler, for example "MyFrame:OnShow"; a nameless frame
  // gives ":OnShow".
  YStrPrintf(chunk, sizeof chunk, "%s:%s", m_name ? m_name : "", HANDLER_NAMES[handler]);
  if (FrameScript_SetHandler(&m_handlers[handler], source, chunk) < 0)
    m_handlers[handler] = 0;   // a compile error leaves no handler
}

void CSimpleFrame::RunHandler(FRAMEHANDLER handler) {
  // Handler references are positive; 0 means none.
  if (m_handlers[handler] > 0)
    FrameScript_Execute(m_handlers[handler], this);
}

void CSimpleFrame::RunHandlerArgs(FRAMEHANDLER handler, const char* format, ...) {
  if (m_handlers[handler] <= 0)
    return;
  // Format letters must match the arguments as C passes them: a float travels as a double, hence
  // the casts at the callers.
  va_list args;
  va_start(args, format);
  FrameScript_ExecuteArgsV(m_handlers[handler], this, format, args);
  va_end(args);
}

// ---- XML ----------------------------------------------------------------------------------------------
bool CSimpleFrame::LoadXMLName(const XMLNode* node, CStatus* status) {
  const char* name = node->GetAttributeByName("name");
  if (name && *name) {
    char expanded[NAME_BYTES];
    SimpleFrameRegistry_ExpandName(name, m_parent, expanded, sizeof expanded);
    if (!SetName(expanded, 0))
      status->Append(1, "Frame named '%s' already registered", expanded);
  }
  // From here to PostLoadXML, showing and hiding run no scripts and layout work is deferred, so a
  // half-built frame is neither seen by scripts nor laid out again for each attribute.
  m_loading = 1;
  SetDeferredResize(true);
  return true;
}

bool CSimpleFrame::LoadXML(const XMLNode* node, CStatus* status) {
  CLayoutFrame::LoadXML(node, status);
  LoadFrameAttributes(node, status);
  LoadFrameChildren(node, status);
  return true;
}

void CSimpleFrame::LoadFrameAttributes(const XMLNode* node, CStatus* status) {
  // A missing attribute and an empty one are treated alike: both give null and leave the current
  // value.
  auto attr = [node](const char* name) -> const char* {
    const char* value = node->GetAttributeByName(name);
    return value && *value ? value : nullptr;
  };
  // m_shown is set before the call because Show refuses a frame whose m_shown is 0. Hide does not
  // touch m_shown, so without clearing it the frame would come back with its parent.
  if (const char* hidden = attr("hidden")) {
    if (StringToBOOL(hidden)) {
      m_shown = 0;
      Hide();
    } else {
      m_shown = 1;
      Show();
    }
  }
  if (const char* v = attr("toplevel"))
    SetFrameFlag(FRAME_FLAG_TOPLEVEL, StringToBOOL(v));
  if (const char* v = attr("movable"))
    SetFrameFlag(FRAME_FLAG_MOVABLE, StringToBOOL(v));
  if (const char* v = attr("resizable"))
    SetFrameFlag(FRAME_FLAG_RESIZABLE, StringToBOOL(v));
  // A name that is not in the table is passed over without a message and the strata stays as it
  // was.
  if (const char* v = attr("frameStrata"))
    for (const NAMEDSTRATA& entry : STRATA_NAMES)
      if (!YStrCmpI(entry.name, v, YSTR_NOBOUND)) {
        SetFrameStrata(entry.strata);
        break;
      }
  // Levels below 1 are reported and ignored, while levels above the maximum are reported and
  // capped. Text that does not give a number of at least 1 ends in the first case.
  if (const char* v = attr("frameLevel")) {
    int32_t level = YStrToInt(v);
    if (level < 1) {
      status->Append(1, "Unknown frame level: %s", v);
    } else {
      if (level > FRAME_LEVEL_MAX) {
        status->Append(1, "Frame level %s is above %d (capped)", v, FRAME_LEVEL_MAX);
        level = FRAME_LEVEL_MAX;
      }
      SetFrameLevel(level, false);
    }
  }
  if (const char* v = attr("alpha")) {
    float alpha = YStrToFloat(v);
    // Clamps to 0..1 before the cast to a byte; a NaN fails the first comparison and becomes 0.
    // The cast truncates, so 0.5 gives 127.
    alpha       = alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f;
    SetFrameAlpha((uint8_t)(alpha * 255.0f));
  }
  if (const char* v = attr("id")) {
    int32_t id = YStrToInt(v);
    if (id >= 0)
      m_id = id;
  }
  // The input attributes only switch kinds on; a false value does not take away a kind that is
  // already enabled.
  if (const char* v = attr("enableMouse"); v && StringToBOOL(v))
    EnableEvent(SIMPLE_EVENT_MOUSE, -1);
  // Key presses and typed characters are separate kinds, and OnKeyDown and OnChar each need their
  // own.
  if (const char* v = attr("enableKeyboard"); v && StringToBOOL(v)) {
    EnableEvent(SIMPLE_EVENT_KEY, -1);
    EnableEvent(SIMPLE_EVENT_CHAR, -1);
  }
}

void CSimpleFrame::LoadFrameChildren(const XMLNode* node, CStatus* status) {
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    const char* name = child->GetName();
    if (!YStrCmpI(name, "TitleRegion", YSTR_NOBOUND)) {
      CLayoutFrame* region = new CSimpleTitleRegion(this);
      region->LoadXML(child, status);
      // The old title region goes only after the new one has been loaded; deleting null on the
      // first load is fine.
      delete m_titleRegion;
      m_titleRegion = region;
    } else if (!YStrCmpI(name, "Backdrop", YSTR_NOBOUND)) {
      CBackdropGenerator* backdrop = new CBackdropGenerator;
      backdrop->LoadXML(child, status);
      SetBackdrop(backdrop);
    } else if (!YStrCmpI(name, "HitRectInsets", YSTR_NOBOUND)) {
      float left, right, top, bottom;
      if (LoadXML_Insets(child, &left, &right, &top, &bottom, status))
        SetHitRectInsets(left, right, top, bottom);
    } else if (!YStrCmpI(name, "Layers", YSTR_NOBOUND)) {
      LoadLayers(child, status);
    } else if (!YStrCmpI(name, "Scripts", YSTR_NOBOUND)) {
      if (m_name && *m_name)
        LoadScripts(child, status);
      else
        status->Append(1, "An unnamed frame cannot have a 'Scripts' element");
    }
  }
  // Nested frames are created after the loop, so this frame's layers, backdrop and handlers exist
  // by then, wherever the Frames element stands among its siblings.
  if (const XMLNode* frames = node->GetChildByName("Frames"))
    for (const XMLNode* child = frames->GetFirstChild(); child; child = child->GetNextSibling())
      FrameXML_CreateFrame(child, this, status);
}

void CSimpleFrame::LoadLayers(const XMLNode* node, CStatus* status) {
  for (const XMLNode* layer = node->GetFirstChild(); layer; layer = layer->GetNextSibling()) {
    if (YStrCmpI(layer->GetName(), "Layer", YSTR_NOBOUND)) {
      status->Append(1, "Unknown child node in %s element: %s", node->GetName(), layer->GetName());
      continue;
    }
    // A Layer without a level attribute goes to the artwork layer. An element that is not a Layer
    // is reported and skipped, and the rest still loads.
    int drawlayer = DRAWLAYER_ARTWORK;
    if (const char* level = layer->GetAttributeByName("level"))
      StringToDrawLayer(level, &drawlayer);
    for (const XMLNode* child = layer->GetFirstChild(); child; child = child->GetNextSibling()) {
      const char* name = child->GetName();
      if (!YStrCmpI(name, "Texture", YSTR_NOBOUND)) {
        CSimpleTexture* texture = LoadXML_Texture(child, this, status);
        // Puts the loaded region into the layer named by the enclosing element and passes its own
        // shown state on, so a region declared hidden stays hidden.
        texture->SetFrame(this, (uint32_t)drawlayer, texture->IsShown());
      } else if (!YStrCmpI(name, "FontString", YSTR_NOBOUND)) {
        CSimpleFontString* string = LoadXML_FontString(child, this, status);
        string->SetFrame(this, (uint32_t)drawlayer, string->IsShown());
      } else {
        status->Append(1, "Unknown child node in %s element: %s", layer->GetName(), name);
      }
    }
  }
}

void CSimpleFrame::LoadScripts(const XMLNode* node, CStatus*) {
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    const char* name = child->GetName();
    if (!YStrCmpI(name, "OnEvent", YSTR_NOBOUND)) {
      SetOnEventHandler(child->GetText());
      continue;
    }
    for (uint32_t h = 0; h < FRAMEHANDLERS; ++h) {
      if (YStrCmpI(name, HANDLER_NAMES[h], YSTR_NOBOUND))
        continue;
      SetHandler((FRAMEHANDLER)h, child->GetText());
      // Only a handler that compiled switches its input kind on: after an error SetHandler leaves
      // 0. Defining OnEnter, for example, makes the frame take mouse input without an enableMouse
      // attribute.
      if (int kind = HandlerEnables(h); kind >= 0 && m_handlers[h])
        EnableEvent((uint32_t)kind, -1);
      break;
    }
  }
}

// Last step of loading. m_loading is cleared before OnLoad runs, so that a Show or Hide inside
// that script runs its handlers normally.
void CSimpleFrame::PostLoadXML(const XMLNode*, CStatus*) {
  m_loading = 0;
  RunHandler(FRAMEHANDLER_ONLOAD);
  // Tested after OnLoad, because the script may have hidden the frame. A frame that is not visible
  // keeps its layout deferred until Show, which also runs its OnShow.
  if (!m_visible)
    return;
  if (IsResizeDeferred())
    SetDeferredResize(false);
  // Makes up for the OnShow that was held back when the frame became visible during loading.
  if (!m_loading)
    RunHandler(FRAMEHANDLER_ONSHOW);
}

// ---- layout part --------------------------------------------------------------------------------------
CLayoutFrame* CSimpleFrame::GetLayoutParent() {
  // A frame without a parent is laid out against the top object.
  if (m_parent)
    return m_parent;
  return m_top;
}

CLayoutFrame* CSimpleFrame::GetLayoutFrameByName(const char* name) {
  char expanded[NAME_BYTES];
  // Names in anchors are expanded against this frame's parent, as the frame's own name was in
  // LoadXMLName.
  SimpleFrameRegistry_ExpandName(name, m_parent, expanded, sizeof expanded);
  return CLayoutFrame::GetLayoutFrameByName(expanded);
}

// Spreads to the frame's regions but not to its child frames; each child ends its own deferral
// when Show reaches it.
void CSimpleFrame::SetDeferredResize(bool defer) {
  if (defer)
    m_flags |= LAYOUTFLAG_DEFERRED;
  else
    m_flags &= ~LAYOUTFLAG_DEFERRED;
  for (CSimpleRegion* region : m_regions)
    region->SetDeferredResize(defer);
  CLayoutFrame::SetDeferredResize(defer);
}

void CSimpleFrame::SetLayoutScale(float scale, bool force) {
  // An unforced call that changes nothing stops here and does not visit the subtree. Pass force
  // when regions or children must be told regardless.
  if (!force && std::fabs(scale - m_scale) < LAYOUT_EPSILON)
    return;
  // A hidden frame puts the layout work off until Show, which ends the deferral.
  if (!m_visible)
    SetDeferredResize(true);
  CLayoutFrame::SetLayoutScale(scale, force);
  for (CSimpleRegion* region : m_regions)
    region->SetLayoutScale(scale, force);
  for (CSimpleFrame* child : m_children)
    child->SetLayoutScale(scale, force);
}

void CSimpleFrame::OnFrameSizeChanged(const CRect& newRect) {
  // The comparisons below need m_rect to hold the previous rectangle still after this call. Were
  // the new one stored before them, nothing would ever count as changed.
  CLayoutFrame::OnFrameSizeChanged(newRect);
  const CRect& old = m_rect;
  if (!Changed(newRect.t, old.t) && !Changed(newRect.l, old.l) && !Changed(newRect.b, old.b) &&
      !Changed(newRect.r, old.r))
    return;
  // The stored insets move each edge inward: with l 10, r 110 and insets of 5, the hit area runs
  // from 15 to 105.
  m_hitRect.l = newRect.l + m_hitRectInsets.l;
  m_hitRect.r = newRect.r - m_hitRectInsets.r;
  m_hitRect.t = newRect.t + m_hitRectInsets.t;
  m_hitRect.b = newRect.b - m_hitRectInsets.b;
  float width = newRect.r - newRect.l, height = newRect.b - newRect.t;
  // Separates a resize from a move. Going from 10..110 to 20..120 keeps the width of 100, so
  // backdrop and OnSizeChanged are left alone, but the top still hears of the new rectangle.
  if (Changed(width, old.r - old.l) || Changed(height, old.b - old.t)) {
    if (m_backdrop)
      m_backdrop->SetOutput(newRect);
    OnFrameSizeChanged(width, height);
  }
  if (m_top)
    m_top->OnFrameRectChanged(this);
}

void CSimpleFrame::OnFrameSizeChanged(float width, float height) {
  RunHandlerArgs(FRAMEHANDLER_ONSIZECHANGED, "%f%f", (double)width, (double)height);
}

// ---- show and hide ----------------------------------------------------------------------------------------
void CSimpleFrame::RegisterEvents() {
  for (uint32_t kind = 0; kind < NUM_SIMPLE_EVENTS; ++kind)
    if (m_eventmask & (1u << kind))
      m_top->RegisterForEvent(this, kind, -1);
}

void CSimpleFrame::UnregisterEvents() {
  for (uint32_t kind = 0; kind < NUM_SIMPLE_EVENTS; ++kind)
    if (m_eventmask & (1u << kind))
      m_top->UnregisterForEvent(this, kind);
}

// Makes the frame visible if its own m_shown and its parent allow it, then does the same for its
// children. False means it must stay hidden; an already visible frame gives true and runs nothing
// again.
bool CSimpleFrame::Show() {
  if (!m_shown || (m_parent && !m_parent->m_visible))
    return false;
  if (m_visible)
    return true;
  // Deferred layout is caught up before the frame becomes visible, so that OnShow and the first
  // drawing find a settled rectangle.
  if (IsResizeDeferred())
    SetDeferredResize(false);
  // Must come before the notices below, since NotifyDrawLayer does nothing for an invisible frame.
  m_visible = 1;
  OnFrameShow();
  RegisterEvents();
  NotifyAllDrawLayers();
  // Walked by index with the size read each time: OnShow scripts may add children, and that would
  // invalidate an iterator.
  for (size_t i = 0; i < m_children.size(); ++i)
    m_children[i]->Show();
  if (IsTopLevel())
    m_top->RaiseFrame(this, true);
  return true;
}

// Leaves m_shown alone. A child hidden along with its parent therefore returns with it, while a
// caller who wants this frame to stay hidden clears m_shown first.
bool CSimpleFrame::Hide() {
  if (!m_visible)
    return true;
  // The frame under the mouse gets its OnLeave first, while it is still visible, which also
  // settles the highlight and any waiting drag.
  if (m_top->m_mouseFocus == this)
    OnLeave();
  UnregisterEvents();
  // Has to precede the clearing of m_visible, or the notices would be dropped and the layers would
  // go on being drawn as before.
  NotifyAllDrawLayers();
  m_visible = 0;
  OnFrameHide();
  for (size_t i = 0; i < m_children.size(); ++i)
    m_children[i]->Hide();
  return true;
}

void CSimpleFrame::OnFrameShow() {
  if (!m_loading)
    RunHandler(FRAMEHANDLER_ONSHOW);
}

void CSimpleFrame::OnFrameHide() {
  if (!m_loading)
    RunHandler(FRAMEHANDLER_ONHIDE);
}

// ---- tree, strata, level ------------------------------------------------------------------------------------
bool CSimpleFrame::IsDescendantOf(const CSimpleFrame* frame) const {
  // A frame is not its own descendant, so SetParent tests for equality separately.
  for (const CSimpleFrame* p = m_parent; p; p = p->m_parent)
    if (p == frame)
      return true;
  return false;
}

void CSimpleFrame::SetParent(CSimpleFrame* parent) {
  if (parent == m_parent)
    return;
  YASSERT(parent != this && (!parent || !parent->IsDescendantOf(this)));
  // A cycle would make the walks up and down the tree endless, so such a parent is refused and
  // nothing changes.
  if (parent == this || (parent && parent->IsDescendantOf(this)))
    return;
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
  }
  bool wasVisible = m_visible;
  // A visible frame is hidden for the move and shown again afterwards, so its scripts see an
  // OnHide and an OnShow, and its registrations with the top are withdrawn and renewed.
  if (wasVisible) {
    m_shown = 0;
    Hide();
  }
  if (parent) {
    // Takes strata, scale and clipping from the new parent, and a level one above it, so the frame
    // is drawn over its parent. MoveLevel caps the level when the parent is already at the
    // maximum.
    SetFrameStrata(parent->m_frameStrata);
    SetFrameLevel(parent->m_frameLevel + 1, false);
    SetLayoutScale(parent->m_scale, false);
    SetScrollChildFlag(parent->IsClipped());
    m_parent = parent;
    parent->m_children.push_back(this);
  } else {
    SetFrameStrata(FRAME_STRATA_MEDIUM);
    SetFrameLevel(0, false);
    SetLayoutScale(1.0f, false);
    SetScrollChildFlag(false);
  }
  // Comes after linking, because Show looks at m_parent to decide.
  if (wasVisible && (!parent || parent->m_visible)) {
    m_shown = 1;
    Show();
  }
}

void CSimpleFrame::SetFrameStrata(int32_t strata) {
  YASSERT(strata >= 0 && strata < NUM_FRAME_STRATA && "strata >= 0 && strata < NUM_FRAME_STRATA");
  if (strata < 0 || strata >= NUM_FRAME_STRATA)
    return;
  if (strata != m_frameStrata) {
    // Unregistered under the old strata and registered under the new one. Changing the member
    // first would have the top look for the frame in the wrong place.
    m_top->UnregisterFrame(this);
    m_frameStrata = strata;
    m_top->RegisterFrame(this);
  }
  // Children follow even when this frame's own strata did not change, so the whole subtree ends in
  // one strata.
  for (size_t i = 0; i < m_children.size(); ++i)
    m_children[i]->SetFrameStrata(strata);
}

// Sets the level of this frame alone, clamped to 0..FRAME_LEVEL_MAX, with the same unregister,
// change, register order as the strata.
void CSimpleFrame::MoveLevel(int32_t level) {
  level = std::clamp(level, 0, FRAME_LEVEL_MAX);
  if (level == m_frameLevel)
    return;
  m_top->UnregisterFrame(this);
  m_frameLevel = level;
  m_top->RegisterFrame(this);
}

void CSimpleFrame::SetFrameLevel(int32_t level, bool recursive) {
  YASSERT(level >= 0 && "level >= 0");
  if (level < 0)
    return;
  int32_t old = m_frameLevel;
  MoveLevel(level);
  if (!recursive)
    return;
  // The distance really moved, after clamping, not the one asked for. Raising a frame from 5 to 8
  // gives 3, and a child at 6 goes to 9. The 64-bit type keeps the sum from overflowing.
  int64_t delta = (int64_t)m_frameLevel - old;
  for (size_t i = 0; i < m_children.size(); ++i) {
    CSimpleFrame* child = m_children[i];
    // A child in another strata is left out together with everything below it, since its level
    // does not order it against this frame.
    if (child->m_frameStrata != m_frameStrata)
      continue;
    int64_t moved = std::clamp<int64_t>(child->m_frameLevel + delta, 0, FRAME_LEVEL_MAX);
    child->SetFrameLevel((int32_t)moved, true);
  }
}

void CSimpleFrame::Raise() { m_top->RaiseFrame(this, true); }
void CSimpleFrame::Lower() { m_top->LowerFrame(this); }

void CSimpleFrame::SetFrameFlag(uint32_t mask, bool on) {
  if (on)
    m_frameFlags |= mask;
  else
    m_frameFlags &= ~mask;
}

void CSimpleFrame::SetScrollChildFlag(bool on) {
  bool was = IsClipped();
  SetFrameFlag(FRAME_FLAG_SCROLL_CHILD, on);
  // Marks layers 0 to 4 for rebuilding: from now on RenderClipped draws the frame from its own
  // batches, which may be empty or stale.
  if (on && !was)
    m_dirtyLayers = 0x1F;
  for (size_t i = 0; i < m_children.size(); ++i)
    m_children[i]->SetScrollChildFlag(on);
}

// ---- alpha ------------------------------------------------------------------------------------------------------
void CSimpleFrame::SetFrameAlpha(uint8_t alpha) {
  if (alpha == m_alpha)
    return;
  m_alpha = alpha;
  for (CSimpleRegion* region : m_regions)
    region->OnColorChanged();
  // The children receive this same value, not a product with their own. If the frame already has
  // the alpha asked for, the early return leaves differing children as they are.
  for (size_t i = 0; i < m_children.size(); ++i)
    m_children[i]->SetFrameAlpha(alpha);
}

// ---- input kinds, layers, regions ----------------------------------------------------------------------------------
void CSimpleFrame::EnableEvent(uint32_t kind, int32_t priority) {
  YASSERT(kind < sizeof(m_eventmask) * 8 && "event < sizeof(m_eventmask)*8");
  // The range test guards the shift, as shifting a 32-bit value by 32 or more is undefined.
  if (kind >= sizeof(m_eventmask) * 8 || (m_eventmask & (1u << kind)))
    return;
  m_eventmask |= 1u << kind;
  // A hidden frame only notes the kind. The priority is not stored, so Show later registers it
  // with -1.
  if (m_visible && kind < NUM_SIMPLE_EVENTS)
    m_top->RegisterForEvent(this, kind, priority);
}

void CSimpleFrame::DisableEvent(uint32_t kind) {
  YASSERT(kind < sizeof(m_eventmask) * 8 && "event < sizeof(m_eventmask)*8");
  if (kind >= sizeof(m_eventmask) * 8 || !(m_eventmask & (1u << kind)))
    return;
  if (m_visible && kind < NUM_SIMPLE_EVENTS)
    m_top->UnregisterForEvent(this, kind);
  m_eventmask &= ~(1u << kind);
}

void CSimpleFrame::EnableDrawLayer(uint32_t layer) {
  YASSERT(layer < NUM_SIMPLEFRAME_DRAWLAYERS && "drawlayer < NUM_SIMPLEFRAME_DRAWLAYERS");
  if (layer >= NUM_SIMPLEFRAME_DRAWLAYERS)
    return;
  // The flag decides what RenderDrawLayer puts into a batch; the notice gets the layer built
  // again.
  m_drawlayerEnabled[layer] = 1;
  NotifyDrawLayer(layer);
}

void CSimpleFrame::DisableDrawLayer(uint32_t layer) {
  YASSERT(layer < NUM_SIMPLEFRAME_DRAWLAYERS && "drawlayer < NUM_SIMPLEFRAME_DRAWLAYERS");
  if (layer >= NUM_SIMPLEFRAME_DRAWLAYERS)
    return;
  m_drawlayerEnabled[layer] = 0;
  NotifyDrawLayer(layer);
}

void CSimpleFrame::AddRegion(CSimpleRegion* region) {
  YASSERT(region && "region");
  if (region)
    m_regions.push_back(region);
}

// Also harmless for a region that is not in the list. The region itself is not deleted.
void CSimpleFrame::RemoveRegion(CSimpleRegion* region) {
  YASSERT(region && "region");
  m_regions.erase(std::remove(m_regions.begin(), m_regions.end(), region), m_regions.end());
}

void CSimpleFrame::AddRegionToDrawLayer(CSimpleRegion* region, uint32_t layer) {
  // Brings the region to the frame's scale as it joins, since SetLayoutScale reaches only regions
  // present at the time. The layer index is not checked here, so callers must pass a valid one.
  region->SetLayoutScale(m_scale, false);
  m_drawlayers[layer].regions.push_back(region);
  NotifyDrawLayer(layer);
}

void CSimpleFrame::RemoveRegionFromDrawLayer(CSimpleRegion* region, uint32_t layer) {
  NotifyDrawLayer(layer);
  auto& list = m_drawlayers[layer].regions;
  list.erase(std::remove(list.begin(), list.end(), region), list.end());
}

void CSimpleFrame::NotifyDrawLayer(uint32_t layer) {
  // Nothing is lost for a hidden frame, since Show sends notices for all layers.
  if (m_visible && m_top)
    m_top->NotifyDrawLayerChanged(this, layer);
}

void CSimpleFrame::NotifyAllDrawLayers() {
  for (uint32_t layer = 0; layer < NUM_SIMPLEFRAME_DRAWLAYERS; ++layer)
    NotifyDrawLayer(layer);
}

// Takes ownership of the backdrop. It must be a new object, not the one already held, because that
// one is deleted first.
void CSimpleFrame::SetBackdrop(CBackdropGenerator* backdrop) {
  YASSERT(backdrop && "backdrop");
  if (!backdrop)
    return;
  if (m_backdrop) {
    // The pieces are regions of this frame, which lives on, so they are deleted by hand here; in
    // the destructor they go with the other regions.
    delete m_backdrop->m_backgroundTexture;
    for (CSimpleTexture* piece : m_backdrop->m_borderTextures)
      delete piece;
    delete m_backdrop;
  }
  m_backdrop = backdrop;
  backdrop->Generate(this);
  CRect rect;
  // Without a rectangle yet, the backdrop gets its output later from OnFrameSizeChanged.
  if (GetRect(&rect))
    backdrop->SetOutput(rect);
}

// The new texture joins the highlight layer on construction and belongs to the frame. If its file
// cannot be set it is deleted again and the frame is as before. Earlier highlight textures are not
// replaced.
bool CSimpleFrame::CreateHighlightTexture(const char* file, uint32_t blendMode) {
  CSimpleTexture* texture = new CSimpleTexture(this, DRAWLAYER_HIGHLIGHT, true);
  if (!texture->SetTexture(file, false)) {
    delete texture;
    return false;
  }
  texture->SetAllPoints(this, true);
  texture->SetBlendMode(blendMode);
  return true;
}

bool CSimpleFrame::SetHighlightTexture(CSimpleTexture* texture, uint32_t blendMode) {
  if (!texture)
    return false;
  texture->SetFrame(this, DRAWLAYER_HIGHLIGHT, true);
  texture->SetBlendMode(blendMode);
  return true;
}

void CSimpleFrame::SetHitRectInsets(float left, float right, float top, float bottom) {
  // CRect takes t, l, b, r, and t is the edge with the smaller y, as HitTest shows. The bottom
  // inset therefore goes with t and the top inset with b.
  m_hitRectInsets = CRect(bottom, left, top, right);
  m_hitRect       = CRect(m_rect.t + bottom, m_rect.l + left, m_rect.b - top, m_rect.r - right);
}

bool CSimpleFrame::GetHitRect(CRect* rect) {
  // Before the first layout there is no usable rectangle, and HitTest then misses.
  if (!(m_flags & LAYOUTFLAG_RECT_VALID))
    return false;
  *rect = m_hitRect;
  return true;
}

// ---- drawing ---------------------------------------------------------------------------------------------------
void CSimpleFrame::RenderDrawLayer(CRenderBatch* batch, uint32_t layer) {
  YASSERT(layer < NUM_SIMPLEFRAME_DRAWLAYERS && "layer < NUM_SIMPLEFRAME_DRAWLAYERS");
  if (layer >= NUM_SIMPLEFRAME_DRAWLAYERS || !m_drawlayerEnabled[layer])
    return;
  for (CSimpleRegion* region : m_drawlayers[layer].regions)
    region->Draw(batch);
}

// Draws a frame inside a scroll area, then its visible children. Only layers marked dirty are
// collected and sorted again; the others reuse their batch from an earlier call.
void CSimpleFrame::RenderClipped() {
  if (m_dirtyLayers) {
    for (uint32_t layer = 0; layer < NUM_SIMPLEFRAME_DRAWLAYERS; ++layer) {
      if (!(m_dirtyLayers & (1u << layer)))
        continue;
      m_batches[layer].Clear();
      RenderDrawLayer(&m_batches[layer], layer);
      m_batches[layer].Sort();
    }
    m_dirtyLayers = 0;
  }
  // A disabled layer was cleared and not filled, so its empty batch is skipped here.
  for (CRenderBatch& batch : m_batches)
    if (batch.Count())
      batch.Draw();
  for (size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i]->m_visible)
      m_children[i]->RenderClipped();
}

// ---- hit testing ------------------------------------------------------------------------------------------------
bool CSimpleFrame::HitTest(const C2Vector& point) {
  CRect rect;
  if (!GetHitRect(&rect))
    return false;
  if (IsClipped()) {
    const CSimpleFrame* clip = m_parent;
    while (clip && clip->IsClipped())
      clip = clip->m_parent;
    CRect outer;
    if (!clip || !const_cast<CSimpleFrame*>(clip)->GetHitRect(&outer))
      return false;
    // When the two do not overlap, the left edge ends up beyond the right one, or t beyond b, and
    // no point passes the test below.
    rect.t = std::max(rect.t, outer.t);
    rect.l = std::max(rect.l, outer.l);
    rect.b = std::min(rect.b, outer.b);
    rect.r = std::min(rect.r, outer.r);
  }
  return rect.l <= point.x && point.x <= rect.r && rect.t <= point.y && point.y <= rect.b;
}

// ---- input slots -------------------------------------------------------------------------------------------------
void CSimpleFrame::OnFrameUpdate(float elapsedSec) {
  // Checked first so that the many frames without an OnUpdate cost almost nothing.
  if (m_handlers[FRAMEHANDLER_ONUPDATE] <= 0)
    return;
  YASSERT(!m_loading);
  RunHandlerArgs(FRAMEHANDLER_ONUPDATE, "%f", (double)elapsedSec);
}

bool CSimpleFrame::OnFrameMouseMove(const CSimpleMouseEvent& event) {
  if (m_dragPending && !m_dragging) {
    float dx = event.x - m_dragX, dy = event.y - m_dragY;
    // Compares squared distances, which spares the square root: a move of 3 and 4 gives 25. It is
    // measured from the press, not from the previous move.
    if (dx * dx + dy * dy >= FRAME_DRAG_THRESHOLD_SQ) {
      // A move names no button: the drag is named after the button that was pressed.
      CSimpleMouseEvent start = event;
      start.button = m_dragButton;
      // Set before the handler runs, so that a leave caused by the script does not start the same
      // drag again.
      m_dragging   = 1;
      OnDragStart(start);
    }
  }
  return HitTest(C2Vector(event.x, event.y));
}

void CSimpleFrame::OnEnter() {
  YASSERT(!m_loading && "!m_loading");
  if (!m_highlightLocked)
    EnableDrawLayer(DRAWLAYER_HIGHLIGHT);
  RunHandler(FRAMEHANDLER_ONENTER);
}

void CSimpleFrame::OnLeave() {
  YASSERT(!m_loading && "!m_loading");
  if (!m_highlightLocked)
    DisableDrawLayer(DRAWLAYER_HIGHLIGHT);
  // A press that leaves the frame before covering the threshold still becomes a drag. It is
  // reported with the button and position of the press, as no mouse event is at hand here.
  if (m_dragPending && !m_dragging) {
    CSimpleMouseEvent event{};
    event.button = m_dragButton;
    event.x      = m_dragX;
    event.y      = m_dragY;
    m_dragging   = 1;
    OnDragStart(event);
  }
  RunHandler(FRAMEHANDLER_ONLEAVE);
}

bool CSimpleFrame::OnChar(const EvtCharData& event) {
  // False tells the caller that no script took the character; the key and wheel slots work the
  // same way.
  if (!m_visible || m_handlers[FRAMEHANDLER_ONCHAR] <= 0)
    return false;
  YASSERT(!m_loading && "!m_loading");
  char text[4];
  // Masked to one UTF-16 unit, which keeps the result within text.
  EncodeUtf8(event.ch & 0xFFFF, text);
  RunHandlerArgs(FRAMEHANDLER_ONCHAR, "%s", text);
  return true;
}

bool CSimpleFrame::OnKeyDown(const EvtKeyData& event) {
  if (!m_visible || m_handlers[FRAMEHANDLER_ONKEYDOWN] <= 0)
    return false;
  YASSERT(!m_loading && "!m_loading");
  char name[16];
  RunHandlerArgs(FRAMEHANDLER_ONKEYDOWN, "%s", FrameKeyName(event.key, name, sizeof name));
  return true;
}

bool CSimpleFrame::OnKeyUp(const EvtKeyData& event) {
  if (!m_visible || m_handlers[FRAMEHANDLER_ONKEYUP] <= 0)
    return false;
  YASSERT(!m_loading && "!m_loading");
  char name[16];
  RunHandlerArgs(FRAMEHANDLER_ONKEYUP, "%s", FrameKeyName(event.key, name, sizeof name));
  return true;
}

bool CSimpleFrame::OnMouseDown(const CSimpleMouseEvent& event) {
  YASSERT(!m_loading && "!m_loading");
  // m_dragButtons is a mask of button bits. The press is only noted; OnFrameMouseMove or OnLeave
  // turns it into a drag.
  if (event.button & m_dragButtons) {
    m_dragPending = 1;
    m_dragging    = 0;
    m_dragButton  = event.button;
    m_dragX       = event.x;
    m_dragY       = event.y;
  }
  RunHandlerArgs(FRAMEHANDLER_ONMOUSEDOWN, "%s", FrameButtonName(event.button));
  return false;
}

bool CSimpleFrame::OnMouseUp(const CSimpleMouseEvent& event) {
  YASSERT(!m_loading && "!m_loading");
  if (event.button & m_dragButtons) {
    m_dragPending = 0;
    // A press that never became a drag falls through to the plain OnMouseUp. A finished drag runs
    // OnDragStop here and OnReceiveDrag on the frame under the mouse, which may be this one, and
    // no OnMouseUp.
    if (m_dragging) {
      OnDragStop(event);
      // Read after OnDragStop, since that script may hide or move frames and so change the focus.
      if (CSimpleFrame* focus = m_top->m_mouseFocus)
        focus->OnReceiveDrag(event);
      m_dragging = 0;
      return true;
    }
  }
  RunHandlerArgs(FRAMEHANDLER_ONMOUSEUP, "%s", FrameButtonName(event.button));
  return false;
}

bool CSimpleFrame::OnMouseWheel(const CSimpleMouseEvent& event) {
  if (!m_visible || m_handlers[FRAMEHANDLER_ONMOUSEWHEEL] <= 0)
    return false;
  YASSERT(!m_loading && "!m_loading");
  // The script gets only the direction: a delta of 240 arrives as 1, like one of 120.
  RunHandlerArgs(FRAMEHANDLER_ONMOUSEWHEEL, "%d", event.wheelDelta > 0 ? 1 : -1);
  return true;
}

void CSimpleFrame::OnDragStart(const CSimpleMouseEvent& event) {
  YASSERT(!m_loading && "!m_loading");
  RunHandlerArgs(FRAMEHANDLER_ONDRAGSTART, "%s", FrameButtonName(event.button));
}

void CSimpleFrame::OnDragStop(const CSimpleMouseEvent&) {
  YASSERT(!m_loading && "!m_loading");
  RunHandler(FRAMEHANDLER_ONDRAGSTOP);
}

void CSimpleFrame::OnReceiveDrag(const CSimpleMouseEvent&) {
  YASSERT(!m_loading && "!m_loading");
  RunHandler(FRAMEHANDLER_ONRECEIVEDRAG);
}

// While locked, the highlight layer stays on and OnEnter and OnLeave do not touch it.
void CSimpleFrame::LockHighlight(bool lock) {
  if ((bool)m_highlightLocked == lock)
    return;
  m_highlightLocked = lock;
  if (lock)
    EnableDrawLayer(DRAWLAYER_HIGHLIGHT);
  else if (m_top->m_mouseFocus != this)
    DisableDrawLayer(DRAWLAYER_HIGHLIGHT);
}
