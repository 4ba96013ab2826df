// OsGui: the freeze-log hot key, read from the X server's key map on a connection of its own, so
// that it answers while the main thread (and with it SDL's event queue) stands still.
#include "Os/OsGui.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <mutex>

namespace {

// Any of a group's keys held counts for the group.
struct KEYGROUP {
  KeySym  syms[2];
  KeyCode codes[2];
};

struct HOTKEYSTATE {
  std::mutex lock;
  bool       tried = false;
  Display*   display = nullptr;   // kept for the life of the process
  KEYGROUP   groups[4] = {{{XK_Control_L, XK_Control_R}, {}},
                          {{XK_Alt_L, XK_Alt_R}, {}},
                          {{XK_Shift_L, XK_Shift_R}, {}},
                          {{XK_Next, XK_KP_Next}, {}}};
};

HOTKEYSTATE& State() {
  static HOTKEYSTATE* s_state = new HOTKEYSTATE;   // the watchdog may ask during exit
  return *s_state;
}

// The first call opens the connection; without a display it is not tried again.
Display* Connection(HOTKEYSTATE& s) {
  if (s.tried)
    return s.display;
  s.tried   = true;
  s.display = XOpenDisplay(nullptr);
  if (s.display)
    for (KEYGROUP& g : s.groups)
      for (int i = 0; i < 2; ++i)
        g.codes[i] = XKeysymToKeycode(s.display, g.syms[i]);
  return s.display;
}

bool Held(const char keys[32], const KEYGROUP& g) {
  for (KeyCode code : g.codes)
    if (code && (keys[code / 8] & (1 << (code % 8))))
      return true;
  return false;
}

}  // namespace

int OsGuiIsLogHotKeyDown() {
  HOTKEYSTATE&                s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Display*                    display = Connection(s);
  if (!display)
    return 0;
  char keys[32] = {};
  XQueryKeymap(display, keys);
  for (const KEYGROUP& g : s.groups)
    if (!Held(keys, g))
      return 0;
  return 1;
}
