// OsGuiDialog: the dialog, menu and control toolkit. It stays dormant unless OsGuiInitialize runs;
// no control backend exists here, so creating a dialog, menu bar or control fails. The rules that
// do not depend on a backend are kept: callback slots, menu command ids, hotkey texts, accelerator
// entries and the edit character filter.
#pragma once

#include "Os/Input.h"
#include "stpl.h"

#include <cstdint>

struct OsWindow;
class  COsDialog;
class  COsMenuBar;

// ---- constants -------------------------------------------------------------------------------
constexpr int      NUM_OSGUI_CALLBACKS        = 2;      // 0 menu commands, 1 idle
constexpr int      NUM_OSGUI_CONTROL_TYPES    = 20;
constexpr int      OSGUI_CONTROL_ID_BASE      = 10;
constexpr uint32_t OSGUI_MENU_ID_OK           = 64188;  // stands for command id 1
constexpr uint32_t OSGUI_MENU_ID_CANCEL       = 64189;  // stands for command id 2

// Hotkey modifier bits.
constexpr uint32_t OSGUI_HOTKEY_SHIFT = 1, OSGUI_HOTKEY_CTRL = 2, OSGUI_HOTKEY_ALT = 4;
// Accelerator flags.
constexpr uint8_t  OSGUI_ACCEL_VIRTKEY = 1, OSGUI_ACCEL_SHIFT = 4, OSGUI_ACCEL_CONTROL = 8, OSGUI_ACCEL_ALT = 0x10;
// Edit character filter bits.
constexpr uint32_t OSGUI_FILTER_LETTERS = 1, OSGUI_FILTER_DIGITS = 2, OSGUI_FILTER_PLUSMINUS = 4,
                   OSGUI_FILTER_PERIOD = 8, OSGUI_FILTER_SPACE = 0x10, OSGUI_FILTER_UNDERSCORE = 0x20,
                   OSGUI_FILTER_PRINTABLE = 0x40;

// A callback receives two values (slot 0: menu id and item; slot 1: none) and its slot's window.
typedef void (*OSGUICALLBACK)(uint32_t value1, uint32_t value2, OsWindow* window);

struct OsGuiMenuHotkey {
  int32_t           key;          // key code of the input layer; -1 none
  uint32_t          modifiers;    // OSGUI_HOTKEY_*
};

struct OsGuiAccel {
  uint8_t           flags;        // OSGUI_ACCEL_*
  int32_t           key;          // virtual key; -1 for an unmapped key code
  uint32_t          command;
};

// ---- toolkit life ----------------------------------------------------------------------------
void      OsGuiInitialize          ();
void      OsGuiShutdown            ();
int       OsGuiIsInitialized       ();
void      OsGuiSetAppInstance      (uintptr_t instance);
void      OsGuiSetCallback         (int inCB, OSGUICALLBACK proc, OsWindow* window);
void      OsGuiEnableTooltips      (int flag);
void      OsGuiEnableAccelerators  (int flag);
// True when the toolkit consumed the message; always false while dormant.
int       OsGuiPreTranslateMessage (const OsWindowMessage* message);
intptr_t  OsGuiWindowProc          (OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);

// ---- backend-free rules ----------------------------------------------------------------------
uint32_t  OsGuiMenuCommandId       (uint32_t menuId, uint32_t position);
void      OsGuiMenuCommandSplit    (uint32_t commandId, uint32_t* menuId, uint32_t* item);
// "\t" and the hotkey's name, or "" for key -1. Returns the bytes written.
uint32_t  OsGuiHotkeyText          (const OsGuiMenuHotkey& hotkey, char* buffer, uint32_t size);
OsGuiAccel OsGuiMakeAccelerator    (const OsGuiMenuHotkey& hotkey, uint32_t command);
int       OsGuiKeyToVirtualKey     (int32_t keyCode, uint32_t* virtualKey);
int       OsGuiEditFilterAccepts   (uint32_t filter, uint32_t ch);

// ---- widgets -------------------------------------------------------------------------------------
class COsMenu {
public:
                    COsMenu(uint32_t id, const char* title);
  uint32_t          GetID() const                    { return m_id; }
  const char*       GetTitle() const                 { return m_title; }
  // Appends an item and returns its command id.
  uint32_t          AddItem(const OsGuiMenuHotkey& hotkey);
  uint32_t          ItemCount() const                { return m_hotkeys.Count(); }
  const OsGuiMenuHotkey& Hotkey(uint32_t position) const { return m_hotkeys[position]; }

private:
  uint32_t          m_id;          // 0..254; 255 for a popup or context menu
  char              m_title[64];
  TYGrowableArray<OsGuiMenuHotkey> m_hotkeys;
};

class COsMenuBar {
public:
  // No menu backend: creation fails.
  static COsMenuBar* Create(OsWindow* window);
  // The accelerator entries of every item with a hotkey, in menu order.
  static void       BuildAccelerators(COsMenu* const* menus, uint32_t count, TYGrowableArray<OsGuiAccel>* table);
};

class COsDialog {
public:
  // No dialog backend: creation fails.
  static COsDialog* Create(OsWindow* parent, uint32_t flags);
};

class COsControl {
public:
  // No control backend: creation fails after the type and id checks.
  static COsControl* Create(COsDialog* dialog, int inType, int inID, uint32_t flags);
};

uint32_t  OsGuiDialogCount         ();
uint32_t  OsGuiMenuBarCount        ();
