// OsGuiDialog: the dormant dialog, menu and control toolkit and its backend-free rules.
#include "Os/OsGuiDialog.h"

#include "Os/Input.h"
#include "Os/Linux/OsSdlInt.h"
#include "YErr.h"
#include "YStr.h"

#include <cstdio>
#include <cstring>

namespace {

// The window is handed back to proc as its third argument on each call; nothing here dereferences
// it.
struct CALLBACKSLOT {
  OSGUICALLBACK proc;
  OsWindow*     window;
};

int          s_initialized;
uintptr_t    sAppInstance;
// Indexed by callback number: OsGuiWindowProc calls slot 0 for menu commands and slot 1 for idle
// time. Slots start out zeroed, which means no callback.
CALLBACKSLOT s_callbacks[NUM_OSGUI_CALLBACKS];
int          s_tooltipsOn = 1;
int          s_acceleratorsOn = 1;

// The module lists; nothing can join them while no backend exists.
TYGrowableArray<COsDialog*>&  DialogList()  { static TYGrowableArray<COsDialog*> list; return list; }
// Being local statics, both lists are constructed on first call, so code that runs during static
// initialisation still finds a built list.
TYGrowableArray<COsMenuBar*>& MenuBarList() { static TYGrowableArray<COsMenuBar*> list; return list; }

// An empty slot drops the call silently. The slot number is not checked here; callers pass
// constants.
void CallSlot(int slot, uint32_t value1, uint32_t value2) {
  if (s_callbacks[slot].proc)
    s_callbacks[slot].proc(value1, value2, s_callbacks[slot].window);
}

// Appends a text, keeping the terminator inside the buffer.
uint32_t Append(char* buffer, uint32_t size, uint32_t used, const char* text) {
  // With one byte or less left there is room for the terminator only, so the text is dropped and
  // the length stays as it was.
  if (used + 1 >= size)
    return used;
  int n = snprintf(buffer + used, size - used, "%s", text);
  // snprintf returns the length it wanted to write, not what fitted. With size 32, used 30 and
  // "Alt+", n is 4 but room is 1, so the result is 31 and still indexes the terminator.
  uint32_t room = size - used - 1;
  return used + ((uint32_t)n > room ? room : (uint32_t)n);
}

// The result is either a literal or scratch itself, so it must not outlive the caller's scratch
// buffer.
const char* KeyName(int32_t key, char* scratch, uint32_t size) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
    snprintf(scratch, size, "%c", (char)key);
    return scratch;
  }
  // 768 to 779 are F1 to F12: 779 - 767 gives "F12", two digits despite the width of 1.
  if (key >= 768 && key <= 779) {
    snprintf(scratch, size, "F%1d", key - 767);
    return scratch;
  }
  switch (key) {
    case 32:  return "Space";
    case 512: return "Esc";
    case 513: return "Enter";
    case 514: return "Backspace";
    case 515: return "Tab";
    case 516: return "Left";
    case 517: return "Up";
    case 518: return "Right";
    case 519: return "Down";
    case 521: return "Delete";
    case 274: return "[";
    case 275: return "]";
    default:  return "Unknown";
  }
}

}  // namespace

// ---- toolkit life ----------------------------------------------------------------------------
void OsGuiInitialize() {
  if (s_initialized)
    return;
  // From here on window messages reach OsGuiWindowProc, which feeds the callback slots.
  OsInputSetWindowProc(OsGuiWindowProc);
  s_initialized = 1;
}

void OsGuiShutdown() {
  if (!s_initialized)
    return;
  OsInputSetWindowProc(nullptr);
  s_initialized = 0;
}

int  OsGuiIsInitialized()                    { return s_initialized; }
void OsGuiSetAppInstance(uintptr_t instance) { sAppInstance = instance; }

void OsGuiSetCallback(int inCB, OSGUICALLBACK proc, OsWindow* window) {
  YPARAMCHECK(inCB >= 0 && inCB < NUM_OSGUI_CALLBACKS, "inCB >= 0 && inCB < NUM_OSGUI_CALLBACKS");
  // A null proc empties the slot again.
  s_callbacks[inCB] = {proc, window};
}

void OsGuiEnableTooltips(int flag)     { s_tooltipsOn = flag ? 1 : 0; }
void OsGuiEnableAccelerators(int flag) { s_acceleratorsOn = flag ? 1 : 0; }

int OsGuiPreTranslateMessage(const OsWindowMessage*) {
  // Dormant, or up without a menu bar or dialog to offer the message to.
  return 0;
}

intptr_t OsGuiWindowProc(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (msg) {
    case OS_WM_COMMAND:
      // A high word of 0 marks a menu choice and 1 an accelerator; other values are control
      // notifications and go to the default procedure. For example 0x10203 has high word 1 and low
      // word 0x0203, so slot 0 receives menu 2, item 3.
      if (wparam < 0x10000 || ((wparam >> 16) & 0xFFFF) == 1) {
        uint32_t menuId, item;
        OsGuiMenuCommandSplit((uint32_t)(wparam & 0xFFFF), &menuId, &item);
        CallSlot(0, menuId, item);
        return 0;
      }
      break;
    case OS_WM_ENTERIDLE:
      CallSlot(1, 0, 0);
      return 0;
    default:
      break;
  }
  return OsDefWindowProc(window, msg, wparam, lparam);
}

// ---- backend-free rules ----------------------------------------------------------------------
uint32_t OsGuiMenuCommandId(uint32_t menuId, uint32_t position) {
  // 1 and 2 would be taken for the dialog buttons OK and Cancel.
  uint32_t id = menuId * 256 + position;
  // Only menu 0 gets here, with positions 1 and 2. OsGuiMenuCommandSplit undoes the swap, so the
  // two must change together.
  if (id == 1)
    return OSGUI_MENU_ID_OK;
  if (id == 2)
    return OSGUI_MENU_ID_CANCEL;
  return id;
}

// Inverse of OsGuiMenuCommandId for menu ids and positions below 256: 0x0305 gives menu 3, item 5.
void OsGuiMenuCommandSplit(uint32_t commandId, uint32_t* menuId, uint32_t* item) {
  if (commandId == OSGUI_MENU_ID_OK)
    commandId = 1;
  else if (commandId == OSGUI_MENU_ID_CANCEL)
    commandId = 2;
  *menuId = (commandId >> 8) & 0xFF;
  *item = commandId & 0xFF;
}

uint32_t OsGuiHotkeyText(const OsGuiMenuHotkey& hotkey, char* buffer, uint32_t size) {
  YPARAMCHECK(buffer && size, "buffer && size");
  buffer[0] = 0;
  // Key -1 means the item has no hot key; the buffer is then an empty string, without even the
  // tab.
  if (hotkey.key == -1)
    return 0;
  // All three modifiers together take 15 characters, so neither prefix nor name is cut.
  char prefix[32] = "";
  uint32_t p = 0;
  if (hotkey.modifiers & OSGUI_HOTKEY_CTRL)
    p = Append(prefix, sizeof prefix, p, "Ctrl+");
  if (hotkey.modifiers & OSGUI_HOTKEY_SHIFT)
    p = Append(prefix, sizeof prefix, p, "Shift+");
  if (hotkey.modifiers & OSGUI_HOTKEY_ALT)
    p = Append(prefix, sizeof prefix, p, "Alt+");
  char scratch[8];
  char name[48];
  snprintf(name, sizeof name, "%s%s", prefix, KeyName(hotkey.key, scratch, sizeof scratch));
  // The tab moves the hot key into the right-hand column of a menu item. Ctrl with 'S' gives
  // "\tCtrl+S" and returns 7.
  uint32_t used = Append(buffer, size, 0, "\t");
  return Append(buffer, size, used, name);
}

// Returns 0 for a code without a counterpart and then leaves *virtualKey unwritten.
int OsGuiKeyToVirtualKey(int32_t keyCode, uint32_t* virtualKey) {
  uint32_t vk = 0;
  // Digits and capitals have the same value in both numberings. Function keys shift by a constant:
  // 768 - 656 is 112, the virtual key of F1.
  if ((keyCode >= '0' && keyCode <= '9') || (keyCode >= 'A' && keyCode <= 'Z'))
    vk = (uint32_t)keyCode;
  else if (keyCode >= 768 && keyCode <= 779)
    vk = (uint32_t)keyCode - 656;
  else if (keyCode >= 258 && keyCode <= 266)
    vk = OS_VK_NUMPAD0 + (uint32_t)(keyCode - 257);
  else if (keyCode >= 512 && keyCode <= 530) {
    // Indexed by keyCode - 512, so the order of entries is the mapping: 513 picks entry 1, Return,
    // and 530 the last, entry 18.
    static const uint32_t edit[19] = {OS_VK_ESCAPE, OS_VK_RETURN, OS_VK_BACK, OS_VK_TAB, OS_VK_LEFT,
                                      OS_VK_UP, OS_VK_RIGHT, OS_VK_DOWN, OS_VK_INSERT, OS_VK_DELETE,
                                      OS_VK_HOME, OS_VK_END, OS_VK_PRIOR, OS_VK_NEXT, OS_VK_CAPITAL,
                                      OS_VK_NUMLOCK, OS_VK_SCROLL, OS_VK_PAUSE, OS_VK_SNAPSHOT};
    vk = edit[keyCode - 512];
  } else {
    switch (keyCode) {
      case 0:   vk = OS_VK_SHIFT;   break;
      case 1:   vk = OS_VK_CONTROL; break;
      case 2:   vk = OS_VK_MENU;    break;
      case 32:  vk = OS_VK_SPACE;   break;
      case 256: vk = OS_VK_OEM_3;   break;
      default:  return 0;
    }
  }
  *virtualKey = vk;
  return 1;
}

OsGuiAccel OsGuiMakeAccelerator(const OsGuiMenuHotkey& hotkey, uint32_t command) {
  // The key starts as -1 and keeps that value when the hot key has no virtual key.
  OsGuiAccel accel = {OSGUI_ACCEL_VIRTKEY, -1, command};
  if (hotkey.modifiers & OSGUI_HOTKEY_SHIFT)
    accel.flags |= OSGUI_ACCEL_SHIFT;
  if (hotkey.modifiers & OSGUI_HOTKEY_CTRL)
    accel.flags |= OSGUI_ACCEL_CONTROL;
  if (hotkey.modifiers & OSGUI_HOTKEY_ALT)
    accel.flags |= OSGUI_ACCEL_ALT;
  uint32_t vk;
  int mapped = OsGuiKeyToVirtualKey(hotkey.key, &vk);
  YASSERT(mapped);
  if (mapped)
    accel.key = (int32_t)vk;
  return accel;
}

int OsGuiEditFilterAccepts(uint32_t filter, uint32_t ch) {
  // Control characters pass whatever the filter says, so that Backspace (8) and Enter (13) keep
  // working in a filtered field.
  if (ch < 32)
    return 1;
  if (ch >= 0x80)
    return 0;
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
    return (filter & OSGUI_FILTER_LETTERS) != 0;
  if (ch >= '0' && ch <= '9')
    return (filter & OSGUI_FILTER_DIGITS) != 0;
  switch (ch) {
    case '+': case '-': return (filter & OSGUI_FILTER_PLUSMINUS) != 0;
    case '.':           return (filter & OSGUI_FILTER_PERIOD) != 0;
    case ' ':           return (filter & OSGUI_FILTER_SPACE) != 0;
    case '_':           return (filter & OSGUI_FILTER_UNDERSCORE) != 0;
    // Only punctuation not handled above asks for the PRINTABLE bit; 0x7F, the delete character,
    // is refused.
    default:            return ch < 0x7F && (filter & OSGUI_FILTER_PRINTABLE) != 0;
  }
}

// ---- widgets -------------------------------------------------------------------------------------
COsMenu::COsMenu(uint32_t id, const char* title) : m_id(id) {
  YStrCopy(m_title, title ? title : "", sizeof m_title);
}

uint32_t COsMenu::AddItem(const OsGuiMenuHotkey& hotkey) {
  // Taken before New raises the count, so the first item gets position 0.
  uint32_t position = m_hotkeys.Count();
  *m_hotkeys.New() = hotkey;
  return OsGuiMenuCommandId(m_id, position);
}

COsMenuBar* COsMenuBar::Create(OsWindow*) {
  YDebugOutput("COsMenuBar::Create: no menu backend\n");
  return nullptr;
}

void COsMenuBar::BuildAccelerators(COsMenu* const* menus, uint32_t count, TYGrowableArray<OsGuiAccel>* table) {
  YPARAMCHECK(table, "table");
  // Earlier contents are replaced, not added to.
  table->SetCount(0);
  for (uint32_t m = 0; m < count; ++m)
    for (uint32_t i = 0; i < menus[m]->ItemCount(); ++i) {
      const OsGuiMenuHotkey& hotkey = menus[m]->Hotkey(i);
      // Items without a hot key are skipped but still use up a position, so the command matches
      // the one AddItem returned: item 1 of menu 2 is 513 even if item 0 has no key.
      if (hotkey.key != -1)
        *table->New() = OsGuiMakeAccelerator(hotkey, OsGuiMenuCommandId(menus[m]->GetID(), i));
    }
}

COsDialog* COsDialog::Create(OsWindow*, uint32_t) {
  // OsGuiSetAppInstance has to come before the first dialog.
  YASSERT(sAppInstance != 0);
  YDebugOutput("COsDialog::Create: no dialog backend\n");
  return nullptr;
}

COsControl* COsControl::Create(COsDialog*, int inType, int inID, uint32_t) {
  YPARAMCHECK(inType >= 0 && inType < NUM_OSGUI_CONTROL_TYPES, "inType >= 0 && inType < NUM_OSGUI_CONTROL_TYPES");
  // -1 is accepted as an id; other ids must start at the base.
  YPARAMCHECK(inID == -1 || inID >= OSGUI_CONTROL_ID_BASE, "inID == -1 || inID >= OSGUI_CONTROL_ID_BASE");
  YDebugOutput("COsControl::Create: no control backend\n");
  return nullptr;
}

uint32_t OsGuiDialogCount()  { return DialogList().Count(); }
uint32_t OsGuiMenuBarCount() { return MenuBarList().Count(); }
