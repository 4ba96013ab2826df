// The dormant toolkit's rules: no backend, only what does not need one.
#include "Os/OsGuiDialog.h"

#include "Os/Input.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(OsGuiDialog, PreTranslateIsFalseWhileDormantAndWidgetsFail) {
  // The rest holds only without a backend, so the test stops here if one is running.
  ASSERT_FALSE(OsGuiIsInitialized());
  for (uint32_t msg : {OS_WM_KEYDOWN, OS_WM_CHAR, OS_WM_COMMAND, OS_WM_LBUTTONDOWN}) {
    OsWindowMessage m = {msg, 'A', 1};
    EXPECT_FALSE(OsGuiPreTranslateMessage(&m));
  }
  EXPECT_EQ(COsMenuBar::Create(nullptr), nullptr);
  // The type and id are valid, so this returns null instead of asserting as in the misuse test.
  EXPECT_EQ(COsControl::Create(nullptr, 4, -1, 0), nullptr);
  OsGuiSetAppInstance(1);
  EXPECT_EQ(COsDialog::Create(nullptr, 4), nullptr);
  EXPECT_EQ(OsGuiDialogCount(), 0u);
  EXPECT_EQ(OsGuiMenuBarCount(), 0u);
}

TEST(OsGuiDialog, MisuseIsFatal) {
  EXPECT_DEATH(OsGuiSetCallback(2, nullptr, nullptr), "inCB >= 0 && inCB < NUM_OSGUI_CALLBACKS");
  // 20 is beyond the control types; the next line passes id 9, which is neither -1 nor at least
  // the base. The bars there are escaped because the text is a regular expression.
  EXPECT_DEATH(COsControl::Create(nullptr, 20, -1, 0), "inType >= 0 && inType < NUM_OSGUI_CONTROL_TYPES");
  EXPECT_DEATH(COsControl::Create(nullptr, 0, 9, 0), "inID == -1 \\|\\| inID >= OSGUI_CONTROL_ID_BASE");
}

TEST(OsGuiDialog, MenuCommandIdsAvoidOkAndCancel) {
  struct Row { uint32_t menu, position, id; };
  // The id is menu * 256 + position, as in 3 * 256 + 5 = 773. Results 1 and 2 would clash with the
  // standard OK and Cancel ids, so they move to 64188 and 64189, and the split must map them back.
  const Row rows[] = {{0, 0, 0}, {0, 1, 64188}, {0, 2, 64189}, {0, 3, 3}, {3, 5, 773}, {254, 255, 65279}};
  for (const Row& r : rows) {
    uint32_t id = OsGuiMenuCommandId(r.menu, r.position);
    EXPECT_EQ(id, r.id);
    uint32_t menu = 99, item = 99;
    OsGuiMenuCommandSplit(id, &menu, &item);
    EXPECT_EQ(menu, r.menu);
    EXPECT_EQ(item, r.position);
  }
}

TEST(OsGuiDialog, HotkeyTexts) {
  struct Row { int32_t key; uint32_t mods; const char* text; };
  // Modifier bits are 1 for Shift, 2 for Ctrl and 4 for Alt, written in the order Ctrl, Shift,
  // Alt. Function keys start at 768, so 772 is F5. Key -1 means no hotkey and gives no text, not
  // even the tab.
  const Row rows[] = {{'S', 1 | 2, "\tCtrl+Shift+S"}, {772, 4, "\tAlt+F5"},  {779, 0, "\tF12"},
                      {32, 7, "\tCtrl+Shift+Alt+Space"}, {512, 0, "\tEsc"}, {521, 0, "\tDelete"},
                      {274, 0, "\t["}, {275, 2, "\tCtrl+]"}, {'7', 0, "\t7"}, {300, 0, "\tUnknown"},
                      {-1, 2, ""}};
  for (const Row& r : rows) {
    char buffer[64];
    uint32_t n = OsGuiHotkeyText({r.key, r.mods}, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, r.text);
    EXPECT_EQ(n, strlen(r.text));
  }
  char small[5];
  // Returns the length actually written: 4 characters and a terminator fill the 5 bytes.
  EXPECT_EQ(OsGuiHotkeyText({'S', 2}, small, sizeof small), 4u);
  EXPECT_STREQ(small, "\tCtr");
}

TEST(OsGuiDialog, AcceleratorEntries) {
  OsGuiAccel a = OsGuiMakeAccelerator({'S', 1 | 2}, 0x105);
  // Flag 1 marks a virtual key; Shift, Ctrl and Alt turn from 1, 2, 4 into 4, 8, 0x10.
  EXPECT_EQ(a.flags, 1 | 4 | 8);
  EXPECT_EQ(a.key, 'S');
  EXPECT_EQ(a.command, 0x105u);
  EXPECT_EQ(OsGuiMakeAccelerator({768, 4}, 1).key, 0x70);
  EXPECT_EQ(OsGuiMakeAccelerator({768, 4}, 1).flags, 1 | 0x10);
  EXPECT_EQ(OsGuiMakeAccelerator({258, 0}, 1).key, 0x61);
  EXPECT_EQ(OsGuiMakeAccelerator({530, 0}, 1).key, (int32_t)OS_VK_SNAPSHOT);
  EXPECT_DEATH(OsGuiMakeAccelerator({272, 0}, 1), "mapped");

  COsMenu file(0, "File"), edit(1, "Edit");
  // This item has no key but still takes position 0, so the next one has position 1 and gets the
  // moved id 64188. The accelerator table skips it and ends up with two entries.
  file.AddItem({-1, 0});
  EXPECT_EQ(file.AddItem({'O', 2}), 64188u);
  EXPECT_EQ(edit.AddItem({'Z', 2}), 256u);
  COsMenu* menus[] = {&file, &edit};
  TYGrowableArray<OsGuiAccel> table;
  COsMenuBar::BuildAccelerators(menus, 2, &table);
  ASSERT_EQ(table.Count(), 2u);
  EXPECT_EQ(table[0].command, 64188u);
  EXPECT_EQ(table[1].key, 'Z');
}

TEST(OsGuiDialog, EditFilter) {
  struct Row { uint32_t filter, ch; int ok; };
  // Filter bits add up: 0x3F holds six classes, but not the one that admits the exclamation mark.
  // Backspace passes even with no bits set, and codes from 0x80 up fail even with all seven.
  const Row rows[] = {{1, 'a', 1}, {2, 'a', 0}, {2, '5', 1}, {4, '-', 1}, {8, '.', 1}, {0x10, ' ', 1},
                      {0x20, '_', 1}, {0x40, '!', 1}, {0x3F, '!', 0}, {0, '\b', 1}, {0x7F, 0x80, 0},
                      {0x7F, 0xE9, 0}, {0x7F, 0xFF, 0}};
  for (const Row& r : rows)
    EXPECT_EQ(OsGuiEditFilterAccepts(r.filter, r.ch), r.ok) << r.filter << " " << r.ch;
}

}  // namespace
