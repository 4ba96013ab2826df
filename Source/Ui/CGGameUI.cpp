// The in-game interface's root: frame types, world entry and exit, load, unload and reload,
// screen size and scale, and the saved frame layout.
#include "Ui/CGGameUI.h"

#include "Base/Status.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Console/ScriptErrors.h"
#include "Event/EvtApi.h"
#include "Frame/CSimpleFrame.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "FrameXML/FrameXML.h"
#include "FrameXML/FrameXML_Factory.h"
#include "Quillan/CRect.h"
#include "Services/SysMessage.h"
#include "Ui/CGCursor.h"
#include "Ui/CGMinimapFrame.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTooltip.h"
#include "Ui/CGUIBindings.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/GameUIHooks.h"
#include "Ui/GameUISysMessage.h"
#include "Ui/GameUIInt.h"
#include "Ui/WorldFrameHooks.h"
#include "gx/GxApi.h"
#include "YErr.h"
#include "YStr.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Saved layouts hold whole numbers in 1/1280 of a layout coordinate: 0.25 is written as 320 and
// read back as 320 / 1280. SaveFrame and ApplyBlock must use the same factor.
constexpr float    LAYOUT_UNITS      = 1280.0f;
constexpr int32_t  LAYOUT_LINE_CHARS = 127;
constexpr uint32_t TYPEID_UNIT_NONE  = 0;
constexpr float    IDLE_PRIORITY     = 0.0f;

// CreateRoot makes the root and UnloadInterface deletes it. The other two frame pointers are
// borrowed from the frame registry and must be cleared together with the root.
struct ROOTSTATE {
  CSimpleTop*   root;
  CSimpleFrame* uiParent;
  CSimpleFrame* gameTooltip;
  bool          reloadRequested;
  bool          loaded;
  int32_t       lastScreenWidth;
  uint32_t      areaId;
};

ROOTSTATE s_root;

const GAMEUIHOOKS& H() { return GameUIHooks(); }

struct CVARDEFAULT {
  const char* name;
  const char* value;
};
const CVARDEFAULT s_cvars[] = {
    {"statusBarText", "0"}, {"assistAttack", "0"}, {"minimapZoom", "3"}, {"minimapInsideZoom", "3"}, {"combatLogOn", "1"},
};

// ---- system messages, console commands, root hooks -------------------------------------------
void SignalScriptEvent(uint32_t eventId, const char* format, ...) {
  if (!CGScriptEvents::IsActive())
    return;
  va_list args;
  va_start(args, format);
  const char* text = va_arg(args, const char*);
  // Separate initialisers run from left to right, which keeps r, g and b in order. As arguments of
  // a single call the order of the reads would be unspecified.
  double      r = va_arg(args, double), g = va_arg(args, double), b = va_arg(args, double);
  va_end(args);
  FrameScript_SignalEventArgs(eventId, "%s%f%f%f", text, r, g, b);
}

int ScriptCommand(const char*, const char* arguments) {
  if (arguments && *arguments)
    FrameScript_ExecuteString(arguments, arguments);
  return 1;
}

// A missing, zero or negative scale is ignored, leaving the current one in place.
int ScaleCommand(const char*, const char* arguments) {
  float scale = arguments ? YStrToFloat(arguments) : 0.0f;
  if (scale > 0.0f)
    CGGameUI::SetUIScale(scale, false);
  return 1;
}

bool RootMouseDown(const CSimpleMouseEvent& event) { return CGGameUI::OnRootMouseDown((int32_t)event.button) != 0; }
void RootSize(const EvtSizeData& event) { CGGameUI::OnScreenSize((int32_t)event.width, (int32_t)event.height); }

// ---- the modules' lists --------------------------------------------------------------------------
#define M(name) GAMEUIMODULE_##name
// The lists are walked from front to back, so the order of entries is the order in which modules
// are called.
const GAMEUIMODULE s_startList[] = {
    M(PORTRAITS), M(CHAT), M(PAPERDOLL), M(PARTY), M(SPELLBOOK), M(ACTIONBAR), M(BUFFS), M(LOOT), M(ITEMTEXT),
    M(TAXIMAP), M(QUESTLOG), M(CLASSTRAINER), M(PETBAR), M(WORLDMAP), M(DUEL), M(TUTORIALS),
};
const GAMEUIMODULE s_registerList[] = {
    M(WIDGETS), M(TOOLTIP), M(MINIMAP), M(PLAYERMODEL), M(TABARDMODEL), M(GAMEFUNCTIONS), M(KEYBINDINGS),
    M(INPUTCONTROL), M(CAMERA), M(SOUND), M(SPELLCASTING), M(UNITFUNCTIONS), M(ACTIONBAR), M(BUFFS), M(PARTY),
    M(CHAT), M(SPELLBOOK), M(PAPERDOLL), M(LOOT), M(ITEMTEXT), M(NPCQUEST), M(TAXIMAP), M(QUESTLOG),
    M(CLASSTRAINER), M(TRADESKILLS), M(MERCHANT), M(TRADE), M(CONTAINERS), M(BANK), M(FRIENDS), M(PETBAR),
    M(CRAFTS), M(WORLDMAP), M(REPUTATION), M(VOICESOUNDS), M(TABARD), M(DUEL), M(TUTORIALS), M(PETITIONS),
};
// Holds the same modules as s_registerList, with TABARD and VOICESOUNDS moved to the front. A
// module added to one list belongs in the other too, or its functions stay registered after an
// unload.
const GAMEUIMODULE s_unregisterList[] = {
    M(TABARD), M(VOICESOUNDS), M(WIDGETS), M(TOOLTIP), M(MINIMAP), M(PLAYERMODEL), M(TABARDMODEL),
    M(GAMEFUNCTIONS), M(KEYBINDINGS), M(INPUTCONTROL), M(CAMERA), M(SOUND), M(SPELLCASTING), M(UNITFUNCTIONS),
    M(ACTIONBAR), M(BUFFS), M(PARTY), M(CHAT), M(SPELLBOOK), M(PAPERDOLL), M(LOOT), M(ITEMTEXT), M(NPCQUEST),
    M(TAXIMAP), M(QUESTLOG), M(CLASSTRAINER), M(TRADESKILLS), M(MERCHANT), M(TRADE), M(CONTAINERS), M(BANK),
    M(FRIENDS), M(PETBAR), M(CRAFTS), M(WORLDMAP), M(REPUTATION), M(DUEL), M(TUTORIALS), M(PETITIONS),
};
const GAMEUIMODULE s_enterList[] = {
    M(CHAT), M(PAPERDOLL), M(ACTIONBAR), M(BUFFS), M(LOOT), M(ITEMTEXT), M(TAXIMAP), M(NPCQUEST), M(QUESTLOG),
    M(CONTAINERS), M(CLASSTRAINER), M(MERCHANT), M(TRADE), M(BANK), M(TRADESKILLS), M(CRAFTS), M(PETBAR),
    M(WORLDMAP), M(REPUTATION), M(TABARD), M(GUILDREGISTRAR), M(PARTY), M(PETITIONS),
};
// ACTIONBAR and CRAFTS are told of world entry but are not listed here, so a LeaveWorld hook of
// theirs would not be called from this list.
const GAMEUIMODULE s_leaveList[] = {
    M(CHAT), M(PAPERDOLL), M(BUFFS), M(LOOT), M(ITEMTEXT), M(TAXIMAP), M(NPCQUEST), M(QUESTLOG), M(CONTAINERS),
    M(CLASSTRAINER), M(MERCHANT), M(TRADE), M(BANK), M(TRADESKILLS), M(PETBAR), M(WORLDMAP), M(REPUTATION),
    M(TABARD), M(GUILDREGISTRAR), M(PARTY), M(PETITIONS),
};
// TRADESKILLS, CRAFTS and REPUTATION are shut down here although s_startList does not initialise
// them.
const GAMEUIMODULE s_shutdownList[] = {
    M(PORTRAITS), M(CHAT), M(PAPERDOLL), M(PARTY), M(SPELLBOOK), M(ACTIONBAR), M(BUFFS), M(LOOT), M(ITEMTEXT),
    M(TAXIMAP), M(QUESTLOG), M(CLASSTRAINER), M(TRADESKILLS), M(PETBAR), M(CRAFTS), M(WORLDMAP), M(REPUTATION),
    M(DUEL), M(TUTORIALS),
};
#undef M

// Selects one hook slot of a module, so that a single loop serves initialising, registering,
// entering, leaving and shutdown.
typedef void (*GAMEUIMODULEHOOKS::*MODULESTEP)();

// A module that leaves the slot null is skipped, so it may be listed without implementing the
// step.
template <size_t N>
void TellModules(const GAMEUIMODULE (&list)[N], MODULESTEP step) {
  for (GAMEUIMODULE module : list)
    if (void (*call)() = GameUIModuleHooks(module).*step)
      call();
}

// ---- frame types -----------------------------------------------------------------------------
struct FRAMETYPE {
  const char*      name;
  FRAMEFACTORYFUNC create;
};
// The lambdas fetch the hook when a frame is created, not when the table is built, so hooks may be
// installed later. The tooltip tolerates a missing hook and gives null; the others call theirs
// unconditionally.
const FRAMETYPE s_frameTypes[] = {
    {"WorldFrame", [](CSimpleFrame* parent) { return WorldFrameHooks().Create(parent); }},
    {"GameTooltip", [](CSimpleFrame* parent) { return TooltipHooks().Create ? TooltipHooks().Create(parent) : nullptr; }},
    {"Minimap", [](CSimpleFrame* parent) { return WorldFrameHooks().MinimapCreate(parent); }},
    {"PlayerModel", [](CSimpleFrame* parent) { return WorldFrameHooks().CreatePlayerModel(parent); }},
    {"TabardModel", [](CSimpleFrame* parent) { return WorldFrameHooks().CreateTabardModel(parent); }},
};

// ---- frame layout ----------------------------------------------------------------------------
struct LAYOUTBLOCK {
  CSimpleFrame* frame = nullptr;
  int32_t       level = -1;
  int32_t       x = 0, y = 0, w = 0, h = 0;
};

// The level applies to any frame, while place and size apply only if the frame is movable or
// resizable now, whatever the file holds.
void ApplyBlock(const LAYOUTBLOCK& block) {
  CSimpleFrame* frame = block.frame;
  if (!frame)
    return;
  if (block.level >= 0)
    frame->SetFrameLevel(block.level, true);
  // A top-level frame is placed on the root; with no root (layouts applied before the interface
  // made one) on the screen's, and with none at all it keeps its anchors.
  CLayoutFrame* parent = frame->m_parent                ? static_cast<CLayoutFrame*>(frame->m_parent)
                         : s_root.root                  ? static_cast<CLayoutFrame*>(s_root.root)
                                                        : static_cast<CLayoutFrame*>(CSimpleTop::s_instance);
  if ((frame->m_frameFlags & FRAME_FLAG_MOVABLE) && block.x && block.y && parent) {
    frame->ClearAllPoints(false);
    frame->SetPoint(0, parent, 0, block.x / LAYOUT_UNITS, block.y / LAYOUT_UNITS, true);
    // Without this flag SaveFrame would pass the frame over, and the restored position would be
    // gone from the file after the next save.
    frame->m_frameFlags |= FRAME_FLAG_USER_PLACED;
  }
  if (frame->m_frameFlags & FRAME_FLAG_RESIZABLE) {
    // Width and height are restored independently, so a block with just one of them leaves the
    // other as it was.
    if (block.w)
      frame->SetWidth(block.w / LAYOUT_UNITS);
    if (block.h)
      frame->SetHeight(block.h / LAYOUT_UNITS);
    if (block.w || block.h)
      frame->m_frameFlags |= FRAME_FLAG_USER_PLACED;
  }
}

// Matches without regard to case. On success rest points into the line itself, so it is good only
// as long as the line is.
bool Prefixed(const char* line, const char* prefix, const char** rest) {
  size_t n = strlen(prefix);
  if (YStrCmpI(line, prefix, n))
    return false;
  *rest = line + n;
  return true;
}

// A "Frame: " line closes the block before it and starts a new one. The first such line closes an
// empty block, which ApplyBlock ignores for its null frame; lines with an unknown prefix are
// dropped.
void ApplyLine(const char* line, LAYOUTBLOCK* block) {
  const char* rest;
  if (Prefixed(line, "Frame: ", &rest)) {
    ApplyBlock(*block);
    *block       = LAYOUTBLOCK();
    block->frame = SimpleFrameRegistry_GetFrame(rest, 0);
  } else if (Prefixed(line, "FrameLevel: ", &rest)) {
    block->level = YStrToInt(rest);
  } else if (Prefixed(line, "X: ", &rest)) {
    block->x = YStrToInt(rest);
  } else if (Prefixed(line, "Y: ", &rest)) {
    block->y = YStrToInt(rest);
  } else if (Prefixed(line, "W: ", &rest)) {
    block->w = YStrToInt(rest);
  } else if (Prefixed(line, "H: ", &rest)) {
    block->h = YStrToInt(rest);
  }
}

// Layout units of an edge difference, truncated; the difference is taken in double.
int Units(float a, float b) { return (int)(((double)a - (double)b) * LAYOUT_UNITS); }

// Writes only frames that have a name, were placed by the user and can be moved or resized. A
// nameless frame could not be found again by ApplyLine. It returns 1 whether or not the frame was
// written.
int SaveFrame(CSimpleFrame* frame, void* param) {
  std::string* bytes = static_cast<std::string*>(param);
  uint32_t     flags = frame->m_frameFlags;
  const char*  name  = frame->m_name;
  bool movable = flags & FRAME_FLAG_MOVABLE, resizable = flags & FRAME_FLAG_RESIZABLE;
  if (!name || !*name || !(flags & FRAME_FLAG_USER_PLACED) || !(movable || resizable))
    return 1;
  // Falls back to the root just as ApplyBlock does, so a top-level frame is measured from the
  // frame it will be anchored to.
  CLayoutFrame*   parent = frame->m_parent ? static_cast<CLayoutFrame*>(frame->m_parent) : s_root.root;
  // Layout rectangles keep the bottom edge in t and the top edge in b.
  NQuillan::CRect rect, parentRect;
  if (!frame->GetRect(&rect) || !parent || !parent->GetRect(&parentRect))
    return 1;
  char text[512];
  YStrPrintf(text, sizeof text, "Frame: %s\nFrameLevel: %d\n", name, frame->m_frameLevel);
  *bytes += text;
  if (movable) {
    // Offsets of the left and top edges from the parent's. A frame whose left edge is 0.25 to the
    // right of the parent's and whose top is 0.25 below gives X 320 and Y -320.
    YStrPrintf(text, sizeof text, "X: %d\nY: %d\n", Units(rect.l, parentRect.l), Units(rect.b, parentRect.b));
    *bytes += text;
  }
  if (resizable) {
    // The height is b minus t because b holds the top edge here, which makes it positive.
    YStrPrintf(text, sizeof text, "W: %d\nH: %d\n", Units(rect.r, rect.l), Units(rect.b, rect.t));
    *bytes += text;
  }
  return 1;
}

// ---- load steps --------------------------------------------------------------------------------
void RegisterCVars() {
  for (const CVARDEFAULT& cvar : s_cvars)
    CVarRegister(cvar.name, nullptr, 0, cvar.value, nullptr, CATEGORY_DEFAULT, false, nullptr);
}

void CreateRoot() {
  s_root.root                    = new CSimpleTop();
  s_root.root->m_mouseDownHook   = RootMouseDown;
  s_root.root->m_displaySizeHook = RootSize;
  WorldFrameHooks().CursorInitialize();
}

// The log is written before the frame checks, so that the problems that explain a missing frame
// are kept.
void LoadFrames() {
  // The frames must be loaded before the layout is applied, since saved blocks find them by name.
  // A log that cannot be opened gives a warning and the load goes on.
  CStatus status;
  if (!ScriptErrorsOpenLog(GAMEUI_LOG_FILE))
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "Error, cannot create QORClient log file \"%s\"!",
                     GAMEUI_LOG_FILE);
  FrameXML_LoadTOC(GAMEUI_TOC_FILE, &status);
  CGGameUI::LoadFrameLayout();
  ScriptErrorsWriteStatus(&status);
  ScriptErrorsCloseLog();
}

// A frame that is not found is reported by the assertion and stays null, which is why SetUIScale
// tests uiParent.
void FindFrames() {
  s_root.uiParent    = SimpleFrameRegistry_GetFrame("UIParent", 0);
  s_root.gameTooltip = SimpleFrameRegistry_GetFrame("GameTooltip", 0);
  YASSERTTEXT(s_root.uiParent, "m_UISimpleParent");
  YASSERTTEXT(s_root.gameTooltip, "m_gameTooltip");
}

}  // namespace

namespace CGGameUI {

CSimpleTop*   GetRoot()     { return s_root.root; }
CSimpleFrame* GetUIParent() { return s_root.uiParent; }
bool          IsLoaded()    { return s_root.loaded; }

// LoadInterface does not do this itself, so it has to run before the first load if the interface
// files are to create these types.
void RegisterFrameTypes() {
  GameUITapCall("CGGameUI::RegisterFrameTypes");
  for (const FRAMETYPE& type : s_frameTypes)
    FrameXML_RegisterFactory(type.name, type.create);
}

// The modules' Initialize step is run here and not in LoadInterface, so a reload does not repeat
// it and what modules set up here is kept across reloads.
void Initialize() {
  GameUITapCall("CGGameUI::Initialize");
  ConsoleCommandExecute("run worldexec.qtf", 0);
  TellModules(s_startList, &GAMEUIMODULEHOOKS::Initialize);
  SetPlayerControl(1);
  LoadInterface();
}

// The order matters: the root exists before the frames, the script state is reset before
// functions, strings and events go into it, and all of these are in place before LoadFrames brings
// in the interface files that use them.
void LoadInterface() {
  RegisterCVars();
  NQuillan::CRect screen;
  GxDevWindowScreenRect(&screen);
  SysMessageSetCallback(GameUISysMessageCallback);
  GameUISetScriptEventHook(SignalScriptEvent);
  CreateRoot();
  FrameScript_Reset();
  ScriptErrorsRegisterFunction();
  FrameScript_ExecuteFile(GAMEUI_STRINGS_FILE);
  RegisterScriptFunctions();
  // The event names are set before events are made active, so no signal can go out without its
  // name table.
  FrameScript_SetScriptEvents(CGScriptEvents::GetEventNames(), NUM_GAME_SCRIPT_EVENTS);
  CGScriptEvents::SetActive(true);
  CGUIBindings* bindings = CGUIBindings::Create(GAMEUI_BINDINGS_FILE, nullptr);
  YASSERTTEXT(bindings, "CGUIBindings::GetActive()");
  if (bindings)
    bindings->Load(false);
  LoadFrames();
  FindFrames();
  // Forces the OnScreenSize call below to run in full. After a reload at an unchanged width it
  // would otherwise return early and leave the new UIParent without its scale.
  s_root.lastScreenWidth = 0;
  OnScreenSize((int32_t)(screen.r - screen.l), (int32_t)(screen.t - screen.b));
  ConsoleCommandRegister("script", ScriptCommand, CATEGORY_DEFAULT, nullptr);
  ConsoleCommandRegister("scaleui", ScaleCommand, CATEGORY_DEFAULT, nullptr);
  s_root.reloadRequested = false;
  s_root.areaId          = 0;
  EventRegisterEx(EVENT_ID_IDLE, OnIdle, nullptr, IDLE_PRIORITY);
  // Has to precede EnterWorld, which returns at once while this is false. The player is already
  // present when the interface is reloaded inside the world.
  s_root.loaded = true;
  if (H().ActivePlayer())
    EnterWorld();
}

// Takes the interface down while its parts can still serve each other: the world is left first,
// the layout saved, and then the root deleted. The check on loaded makes a second call do nothing,
// as when Shutdown follows an earlier unload.
void UnloadInterface() {
  if (!s_root.loaded)
    return;
  if (H().ActivePlayer())
    LeaveWorld();
  H().EnableNameplates(0);
  H().ReleasePlatePool();
  Target(0);
  H().TradeSendCancel();
  // Must come before the delete, because the layout is read from the live frames under the root.
  SaveFrameLayout(s_root.root);
  delete s_root.root;
  s_root.root        = nullptr;
  s_root.uiParent    = nullptr;
  s_root.gameTooltip = nullptr;
  WorldFrameHooks().CursorDestroy();
  // Done after the frames are gone, so the functions are still registered while the root is being
  // deleted.
  UnregisterScriptFunctions();
  ConsoleCommandUnregister("script");
  ConsoleCommandUnregister("scaleui");
  CGUIBindings::Destroy();
  EventUnregister(EVENT_ID_IDLE, OnIdle);
  SysMessageSetCallback(nullptr);
  GameUISetScriptEventHook(nullptr);
  // Kept near the end so that the leaving-world event raised by LeaveWorld above still gets
  // through.
  CGScriptEvents::SetActive(false);
  s_root.loaded = false;
}

// Unloads first, so that modules are told of leaving the world and lose their script functions
// before their own Shutdown step.
void Shutdown() {
  GameUITapCall("CGGameUI::Shutdown");
  UnloadInterface();
  TellModules(s_shutdownList, &GAMEUIMODULEHOOKS::Shutdown);
  FreeZoneTexts();
  ForgetPendingItemPushes();
  FrameScript_Reset();
  FrameScript_ClearScriptEvents();
}

// Without a loaded interface there is nobody to tell (the player can arrive before the first load
// and after the last unload).
void EnterWorld() {
  GameUITapCall("CGGameUI::EnterWorld");
  if (!s_root.loaded)
    return;
  SetCameraTargetToPlayer();
  H().ClearControlBits();
  FrameScript_CollectGarbage(1);
  // Raised before the modules' EnterWorld step, so a handler of this event sees them as they were
  // before entry. LeaveWorld has the opposite order: modules first, then the event.
  CGScriptEvents::SignalEvent(GAMEUIEVENT_PLAYER_ENTERING_WORLD);
  // May be null. The minimap and the event watch are then skipped, but the modules are still told.
  CGObject_C* player = H().ObjectPtr(H().ActivePlayer());
  if (player)
    WorldFrameHooks().MinimapInitialize(H().PlayerMapID(player));
  TellModules(s_enterList, &GAMEUIMODULEHOOKS::EnterWorld);
  if (player)
    H().UnitAddEventWatch(player);
}

void LeaveWorld() {
  GameUITapCall("CGGameUI::LeaveWorld");
  // Placed ahead of the loaded check so that pending item pushes are dropped even when no
  // interface exists.
  ForgetPendingItemPushes();
  if (!s_root.loaded)
    return;
  if (CGObject_C* player = H().ObjectPtr(H().ActivePlayer()))
    H().UnitReleaseEventWatch(player);
  WorldFrameHooks().MinimapShutdown();
  TellModules(s_leaveList, &GAMEUIMODULEHOOKS::LeaveWorld);
  CGScriptEvents::SignalEvent(GAMEUIEVENT_PLAYER_LEAVING_WORLD);
  if (YASSERTTEXT(H().WorldFrameExists(), "worldFrame"))
    H().SetCameraTarget(nullptr);
}

// The player code also calls it (far sight) while no interface, and so no world frame, exists.
void SetCameraTargetToPlayer() {
  CGObject_C* player = H().ObjectPtr(H().ActivePlayer());
  YASSERTTEXT(player, "player");
  if (!player || !H().WorldFrameExists())
    return;
  H().SetCameraTarget(player);
}

// The method tables of the widget classes and the game frame types, the game functions, then each
// module's functions.
void RegisterScriptFunctions() { TellModules(s_registerList, &GAMEUIMODULEHOOKS::RegisterScriptFunctions); }
void UnregisterScriptFunctions() { TellModules(s_unregisterList, &GAMEUIMODULEHOOKS::UnregisterScriptFunctions); }

// Sets a flag and leaves the work to OnIdle. Reloading on the spot would delete the frames and
// reset the script state beneath a caller that may be running inside them.
void RequestReload() { s_root.reloadRequested = true; }

// The flag is cleared by the load, so the handler's own unregister and register during the
// reload cannot run a second one in the same event.
int OnIdle(const void*, void*) {
  if (!s_root.reloadRequested)
    return 1;
  s_root.reloadRequested = false;
  UnloadInterface();
  LoadInterface();
  return 1;
}

int OnScreenSize(int32_t width, int32_t height) {
  // Compares the width alone, so a change of height at the same width keeps the filter and scale
  // already chosen.
  if (s_root.lastScreenWidth > 0 && s_root.lastScreenWidth == width)
    return 1;
  s_root.lastScreenWidth = width;
  // True for a 4:3 screen at least 1024 wide: 1600 by 1200 gives 400 on both sides, while 1280 by
  // 1024 gives 320 against 341. Integer division lets near misses through, so 1366 by 1024 also
  // matches with 341 twice.
  bool point = width >= 1024 && width / 4 == height / 3;
  CSimpleTexture::s_textureFilter = point ? 0 : 1;
  // Shrinks the interface in proportion above a width of 1024: 1280 gives 0.8 and 1600 gives 0.64.
  // Narrower screens stay at 1.0.
  SetUIScale(width <= 1024 ? 1.0f : (float)(1024.0 / width), true);
  return 1;
}

// Does nothing until UIParent has been found. A scale from the scaleui command lasts until the
// next change of screen width or the next load, when OnScreenSize sets its own.
void SetUIScale(float scale, bool immediate) {
  if (s_root.uiParent)
    s_root.uiParent->SetLayoutScale(scale, immediate);
}

void ShowCursor() {
  if (s_root.root)
    s_root.root->m_showCursor = 1;
}

void HideCursor() {
  if (s_root.root)
    s_root.root->m_showCursor = 0;
}

void SignalCombatState(int inCombat) {
  CGScriptEvents::SignalEvent(inCombat ? GAMEUIEVENT_PLAYER_ENTER_COMBAT : GAMEUIEVENT_PLAYER_LEAVE_COMBAT);
}

// Returns 1 only when the click was used to clear the cursor. With an empty cursor and no pending
// item it returns 0, as for any other button.
int OnRootMouseDown(int32_t button) {
  if (button != 4)
    return 0;
  if (GetCursorState() == CURSOR_EMPTY && !H().PlayerHasPendingItem())
    return 0;
  ClearCursor(true);
  return 1;
}

void LoadFrameLayout() {
  std::string text;
  // When the file cannot be read, the frames keep the places the interface files gave them.
  if (GameUIReadFile(GAMEUI_LAYOUT_FILE, &text))
    ApplyFrameLayout(text.data(), (uint32_t)text.size());
}

// A line longer than the limit is skipped whole.
void ApplyFrameLayout(const char* text, uint32_t size) {
  LAYOUTBLOCK block;
  uint32_t    at = 0;
  while (at < size) {
    uint32_t end = at;
    while (end < size && text[end] != '\n' && text[end] != '\r')
      ++end;
    uint32_t length = end - at;
    // A line of exactly 127 characters still fits, as the buffer has one more place for the
    // terminator.
    if (length <= (uint32_t)LAYOUT_LINE_CHARS) {
      char line[LAYOUT_LINE_CHARS + 1];
      memcpy(line, text + at, length);
      line[length] = 0;
      ApplyLine(line, &block);
    }
    at = end;
    while (at < size && (text[at] == '\n' || text[at] == '\r'))
      ++at;
  }
  // No "Frame: " line follows the last block, so it is applied here; without this call the last
  // frame in the file would not be restored.
  ApplyBlock(block);
}

// Replaces the whole file, so a frame that SaveFrame passes over disappears from it. Without a
// root the file is left untouched.
void SaveFrameLayout(CSimpleTop* root) {
  if (!root)
    return;
  std::string bytes;
  root->EnumerateFrames(SaveFrame, &bytes);
  GameUIReplaceFile(GAMEUI_LAYOUT_FILE, bytes);
}

}  // namespace CGGameUI
