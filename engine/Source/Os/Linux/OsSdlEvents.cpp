// OsSdlEvents: SDL set-up and the translation of SDL events into window messages.
#include "Os/OsSdlEvents.h"

#include "Base/Utf8.h"
#include "Os/Linux/OsSdlInt.h"
#include "YErr.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace {

// Enough for the characters of one text event (at most 32 bytes) and a few posted messages.
constexpr uint32_t QUEUE_SLOTS = 64;

// Ring of translated messages waiting for OsSdlGetMessage. Equal read and write indices mean
// empty, so one slot stays unused and at most 63 messages fit.
OsWindowMessage s_queue[QUEUE_SLOTS];
// Time of the message in the same slot of s_queue; both arrays are written and read with the same
// index.
uint32_t        s_queueTimes[QUEUE_SLOTS];
uint32_t        s_queueRead;
uint32_t        s_queueWrite;
// OsSdlInitialize calls not yet matched by a shutdown. While it is 0, OsSdlGetMessage does not
// poll SDL.
int             s_sdlUsers;

// Appends one message behind those waiting. A full ring is left unchanged and false comes back,
// which OsSdlPostMessage hands to its caller.
bool Enqueue(uint32_t msg, uintptr_t wparam, intptr_t lparam, uint32_t time) {
  uint32_t next = (s_queueWrite + 1) % QUEUE_SLOTS;
  // With read 0 and write 63, next is 0 and the ring counts as full. Advancing anyway would make
  // the indices equal, and all 63 waiting messages would look gone.
  if (next == s_queueRead)
    return false;
  s_queue[s_queueWrite] = {msg, wparam, lparam};
  s_queueTimes[s_queueWrite] = time;
  s_queueWrite = next;
  return true;
}

// SDL's timestamps count from its initialisation; the records use the OsGetTickCount clock.
uint32_t TickOf(uint32_t sdlTimestamp) {
  // The bracket is the tick count at SDL's start: with clocks at 50000 and 2000, an event stamped
  // 1500 becomes 49500. Unsigned arithmetic keeps this right when the tick count wraps.
  return sdlTimestamp + (OsGetTickCount() - SDL_GetTicks());
}

// ---- keys --------------------------------------------------------------------------------------
uint32_t VirtualKeyOfKeypad(SDL_Scancode sc, bool numLock) {
  // Indexed by the digit printed on the key: 7 gives OS_VK_HOME, 5 gives OS_VK_CLEAR.
  static const uint32_t navigation[10] = {OS_VK_INSERT, OS_VK_END,  OS_VK_DOWN, OS_VK_NEXT,  OS_VK_LEFT,
                                          OS_VK_CLEAR,  OS_VK_RIGHT, OS_VK_HOME, OS_VK_UP,   OS_VK_PRIOR};
  switch (sc) {
    case SDL_SCANCODE_KP_DIVIDE:   return OS_VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return OS_VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:    return OS_VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:     return OS_VK_ADD;
    case SDL_SCANCODE_KP_ENTER:    return OS_VK_RETURN;
    case SDL_SCANCODE_KP_PERIOD:   return numLock ? OS_VK_DECIMAL : OS_VK_DELETE;
    // SDL numbers keypad 0 after keypad 9, so the range test below would miss it.
    case SDL_SCANCODE_KP_0:        return numLock ? OS_VK_NUMPAD0 : navigation[0];
    default: break;
  }
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
    int digit = sc - SDL_SCANCODE_KP_1 + 1;
    return numLock ? OS_VK_NUMPAD0 + digit : navigation[digit];
  }
  // 0 tells VirtualKeyOf that this is no keypad key and that it should go on with the keycode.
  return 0;
}

// The meaning of a scancode on a US keyboard; 0 none.
uint32_t VirtualKeyOfScancode(SDL_Scancode sc) {
  // Letter scancodes run in alphabetical order: D is 3 past A, and 'A' + 3 is 'D'.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return 'A' + (sc - SDL_SCANCODE_A);
  // The digit scancodes run from 1 to 9 with 0 last, so 0 has its own case in the switch.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return OS_VK_F1 + (sc - SDL_SCANCODE_F1);
  // F13 to F24 are a separate run of scancodes that does not follow F12, hence the second range.
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
    return OS_VK_F13 + (sc - SDL_SCANCODE_F13);
  switch (sc) {
    case SDL_SCANCODE_0:            return '0';
    case SDL_SCANCODE_RETURN:       return OS_VK_RETURN;
    case SDL_SCANCODE_ESCAPE:       return OS_VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:    return OS_VK_BACK;
    case SDL_SCANCODE_TAB:          return OS_VK_TAB;
    case SDL_SCANCODE_SPACE:        return OS_VK_SPACE;
    case SDL_SCANCODE_MINUS:        return OS_VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:       return OS_VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:  return OS_VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return OS_VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:    return OS_VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:    return OS_VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:   return OS_VK_OEM_7;
    case SDL_SCANCODE_GRAVE:        return OS_VK_OEM_3;
    case SDL_SCANCODE_COMMA:        return OS_VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:       return OS_VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:        return OS_VK_OEM_2;
    case SDL_SCANCODE_CAPSLOCK:     return OS_VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN:  return OS_VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK:   return OS_VK_SCROLL;
    case SDL_SCANCODE_PAUSE:        return OS_VK_PAUSE;
    case SDL_SCANCODE_INSERT:       return OS_VK_INSERT;
    case SDL_SCANCODE_HOME:         return OS_VK_HOME;
    case SDL_SCANCODE_PAGEUP:       return OS_VK_PRIOR;
    case SDL_SCANCODE_DELETE:       return OS_VK_DELETE;
    case SDL_SCANCODE_END:          return OS_VK_END;
    case SDL_SCANCODE_PAGEDOWN:     return OS_VK_NEXT;
    case SDL_SCANCODE_RIGHT:        return OS_VK_RIGHT;
    case SDL_SCANCODE_LEFT:         return OS_VK_LEFT;
    case SDL_SCANCODE_DOWN:         return OS_VK_DOWN;
    case SDL_SCANCODE_UP:           return OS_VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return OS_VK_NUMLOCK;
    case SDL_SCANCODE_APPLICATION:  return OS_VK_APPS;
    // Left and right Ctrl, Shift and Alt share one code each; only the GUI keys keep their side.
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:        return OS_VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:       return OS_VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:         return OS_VK_MENU;
    case SDL_SCANCODE_LGUI:         return OS_VK_LWIN;
    case SDL_SCANCODE_RGUI:         return OS_VK_RWIN;
    default:                        return 0;
  }
}

// The key as the layout gives it (an ASCII keycode), else the scancode's US meaning.
uint32_t VirtualKeyOf(const SDL_Keysym& keysym) {
  // The keypad is tried first because its keycodes carry SDLK_SCANCODE_MASK: they would end up in
  // VirtualKeyOfScancode, which has no keypad cases and returns 0.
  uint32_t kp = VirtualKeyOfKeypad(keysym.scancode, (keysym.mod & KMOD_NUM) != 0);
  if (kp)
    return kp;
  SDL_Keycode k = keysym.sym;
  // SDL gives letters in lower case, virtual keys use upper case: 'q' (113) becomes 'Q' (81),
  // wherever the layout puts that letter.
  if (k >= 'a' && k <= 'z')
    return (uint32_t)(k - 'a' + 'A');
  if (k >= '0' && k <= '9')
    return (uint32_t)k;
  switch (k) {
    case SDLK_SPACE:        return OS_VK_SPACE;
    case SDLK_BACKQUOTE:    return OS_VK_OEM_3;
    case SDLK_EQUALS:       return OS_VK_OEM_PLUS;
    case SDLK_MINUS:        return OS_VK_OEM_MINUS;
    case SDLK_LEFTBRACKET:  return OS_VK_OEM_4;
    case SDLK_RIGHTBRACKET: return OS_VK_OEM_6;
    case SDLK_SLASH:        return OS_VK_OEM_2;
    case SDLK_BACKSLASH:    return OS_VK_OEM_5;
    case SDLK_SEMICOLON:    return OS_VK_OEM_1;
    case SDLK_QUOTE:        return OS_VK_OEM_7;
    case SDLK_COMMA:        return OS_VK_OEM_COMMA;
    case SDLK_PERIOD:       return OS_VK_OEM_PERIOD;
    case SDLK_RETURN:       return OS_VK_RETURN;
    case SDLK_ESCAPE:       return OS_VK_ESCAPE;
    case SDLK_BACKSPACE:    return OS_VK_BACK;
    case SDLK_TAB:          return OS_VK_TAB;
    case SDLK_DELETE:       return OS_VK_DELETE;
    default:                break;
  }
  // Keys without a character, such as arrows and function keys, have their scancode plus this bit
  // as keycode; clearing the bit gives the scancode back.
  if (k & SDLK_SCANCODE_MASK)
    return VirtualKeyOfScancode((SDL_Scancode)(k & ~SDLK_SCANCODE_MASK));
  // Reached by layout characters not listed above. On a French keyboard the key with é sits where
  // US keyboards have 2, so it reports '2'.
  return VirtualKeyOfScancode(keysym.scancode);
}

// Queues at most one message per key event; a key without a virtual code gives none.
void TranslateKey(const SDL_KeyboardEvent& key, uint32_t time) {
  uint32_t vk = VirtualKeyOf(key.keysym);
  if (!vk)
    return;
  bool down = key.type == SDL_KEYDOWN;
  // The print-screen key reports its release only.
  if (down && vk == OS_VK_SNAPSHOT)
    return;
  // Alt makes a system key message only without Ctrl; Ctrl+Alt combinations stay ordinary key
  // messages.
  bool alt = (key.keysym.mod & KMOD_ALT) && !(key.keysym.mod & KMOD_CTRL);
  uint32_t msg = down ? (alt ? OS_WM_SYSKEYDOWN : OS_WM_KEYDOWN) : (alt ? OS_WM_SYSKEYUP : OS_WM_KEYUP);
  // Repeat count 1; bit 30 the previous state, bit 31 the transition.
  uintptr_t flags = 1;
  // A repeat or a release implies the key was already down. A first press gives flags 1, a repeat
  // 0x40000001 and a release 0xC0000001.
  if (key.repeat || !down)
    flags |= 1u << 30;
  if (!down)
    flags |= 1u << 31;
  Enqueue(msg, vk, (intptr_t)flags, time);
}

// ---- text ----------------------------------------------------------------------------------------
void TranslateCharacters(const char* text, uint32_t time) {
  while (*text) {
    uint32_t bytes = 0;
    uint32_t c = UTF8DecodeChar(text, &bytes);
    // A decode that consumed no bytes must end the loop, since text would never advance.
    if (c == UTF8_ENDOFTEXT || !bytes)
      return;
    text += bytes;
    // The text pointer has already moved past a malformed or control character, so skipping it
    // still delivers the rest of the string.
    if (c == UTF8_BADCHAR || c < 32)
      continue;
    Enqueue(OS_WM_CHAR, c, 1, time);
  }
}

// Queues a batch from the input method in its order; a count of 0 queues nothing.
void EnqueueAll(const OsWindowMessage* messages, int count, uint32_t time) {
  for (int i = 0; i < count; ++i)
    Enqueue(messages[i].msg, messages[i].wparam, messages[i].lparam, time);
}

void TranslateEditing(const char* text, int32_t start, int32_t length, uint32_t time) {
  OsWindowMessage messages[OSIME_MAX_MESSAGES];
  EnqueueAll(messages, OsIMETranslateEditing(text, start, length, messages), time);
}

// The input method gets the committed text first. Only a negative count turns it into plain
// characters, so the text is not delivered by both routes.
void TranslateText(const char* text, uint32_t time) {
  OsWindowMessage messages[OSIME_MAX_MESSAGES];
  int count = OsIMETranslateText(text, messages);
  if (count < 0)
    TranslateCharacters(text, time);
  else
    EnqueueAll(messages, count, time);
}

// ---- mouse and window ----------------------------------------------------------------------------
void TranslateMotion(const SDL_MouseMotionEvent& motion, uint32_t time) {
  // Mode 1 reports movement since the last event instead of a position. The halves are signed
  // 16-bit values: a move of (-3, 2) packs to 0x0002FFFD, and OsLParamLo gives -3 back.
  if (OsInputGetMouseMode() == 1)
    Enqueue(OS_WM_MOUSEMOVE, 0, OsMakeLParam(motion.xrel, motion.yrel), time);
  else
    Enqueue(OS_WM_MOUSEMOVE, 0, OsMakeLParam(motion.x, motion.y), time);
}

void TranslateButton(const SDL_MouseButtonEvent& button, uint32_t time) {
  bool down = button.type == SDL_MOUSEBUTTONDOWN;
  uint32_t msg;
  // Names the X button in the high word, 0x10000 for X1 and 0x20000 for X2; it stays 0 for the
  // other buttons.
  uintptr_t wparam = 0;
  switch (button.button) {
    case SDL_BUTTON_LEFT:   msg = down ? OS_WM_LBUTTONDOWN : OS_WM_LBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: msg = down ? OS_WM_MBUTTONDOWN : OS_WM_MBUTTONUP; break;
    case SDL_BUTTON_RIGHT:  msg = down ? OS_WM_RBUTTONDOWN : OS_WM_RBUTTONUP; break;
    case SDL_BUTTON_X1:     msg = down ? OS_WM_XBUTTONDOWN : OS_WM_XBUTTONUP; wparam = 1u << 16; break;
    case SDL_BUTTON_X2:     msg = down ? OS_WM_XBUTTONDOWN : OS_WM_XBUTTONUP; wparam = 2u << 16; break;
    default: return;
  }
  Enqueue(msg, wparam, OsMakeLParam(button.x, button.y), time);
}

void TranslateWheel(const SDL_MouseWheelEvent& wheel, uint32_t time) {
  // A flipped wheel reports its values reversed, so negating them restores the usual sense,
  // positive being away from the user.
  int32_t y = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  // A purely horizontal scroll has y 0 and gives no message.
  if (!y)
    return;
  // Each notch is 120 units in the high word. One notch down is -120, or 0xFF88, giving
  // 0xFF880000; the uint16_t cast keeps the sign from spreading into the upper half of a 64-bit
  // wparam.
  uintptr_t wparam = (uintptr_t)(uint16_t)(int16_t)(y * 120) << 16;
  Enqueue(OS_WM_MOUSEWHEEL, wparam, OsMakeLParam(wheel.mouseX, wheel.mouseY), time);
}

void TranslateWindow(const SDL_WindowEvent& window, uint32_t time) {
  switch (window.event) {
    // SDL sends this for size changes made by the user and by the program alike.
    // SDL_WINDOWEVENT_RESIZED may follow it, so handling that as well would report one change
    // twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      Enqueue(OS_WM_SIZE, 0, OsMakeLParam(window.data1, window.data2), time);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Enqueue(OS_WM_CLOSE, 0, 0, time);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      Enqueue(OS_WM_PAINT, 0, 0, time);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // On gaining focus the application is activated before its window; on losing it the window
      // is deactivated first. The ring keeps this order for the reader.
      Enqueue(OS_WM_ACTIVATEAPP, 1, 0, time);
      Enqueue(OS_WM_ACTIVATE, 1, 0, time);
      Enqueue(OS_WM_SETFOCUS, 0, 0, time);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Held buttons lose their capture with the focus.
      if (OsInputHeldButtons()) {
        SDL_CaptureMouse(SDL_FALSE);
        Enqueue(OS_WM_CAPTURECHANGED, 0, 0, time);
      }
      Enqueue(OS_WM_ACTIVATE, 0, 0, time);
      Enqueue(OS_WM_ACTIVATEAPP, 0, 0, time);
      Enqueue(OS_WM_KILLFOCUS, 0, 0, time);
      break;
    default:
      break;
  }
}

// Queues no message, one or several for an event, which is why OsSdlGetMessage calls it in a loop.
void Translate(SDL_Event& event) {
  uint32_t time = TickOf(event.common.timestamp);
  switch (event.type) {
    case SDL_QUIT:            Enqueue(OS_WM_QUIT, 0, 0, time); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:           TranslateKey(event.key, time); break;
    case SDL_TEXTINPUT:       TranslateText(event.text.text, time); break;
    case SDL_TEXTEDITING:     TranslateEditing(event.edit.text, event.edit.start, event.edit.length, time); break;
    case SDL_TEXTEDITING_EXT:
      TranslateEditing(event.editExt.text, event.editExt.start, event.editExt.length, time);
      // SDL hands the heap text of the extended event to the receiver, so it is freed here, after
      // the translation has read it. The plain editing event holds its text inside itself.
      SDL_free(event.editExt.text);
      break;
    case SDL_MOUSEMOTION:     TranslateMotion(event.motion, time); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:   TranslateButton(event.button, time); break;
    case SDL_MOUSEWHEEL:      TranslateWheel(event.wheel, time); break;
    case SDL_WINDOWEVENT:     TranslateWindow(event.window, time); break;
    case SDL_KEYMAPCHANGED:   Enqueue(OS_WM_INPUTLANGCHANGE, 0, 0, time); break;
    case SDL_DISPLAYEVENT:    break;
    default:                  break;
  }
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------
int OsSdlInitialize() {
  // Later callers only raise the count, and each of them needs its own OsSdlShutdown.
  if (s_sdlUsers++)
    return 1;
  // A closed window is a close request, never a quit; SIGINT and SIGTERM still give SDL_QUIT.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // With this hint SDL can report long compositions as SDL_TEXTEDITING_EXT, whose text Translate
  // and OsSdlFlushMessages must free.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    YDebugPrintf("OsSdlInitialize: %s\n", SDL_GetError());
    // Takes the count back so that a later call tries again instead of returning 1 without SDL
    // running.
    s_sdlUsers = 0;
    return 0;
  }
  // SDL delivers SDL_TEXTINPUT only while text input is on; typing would otherwise give key
  // messages but no OS_WM_CHAR.
  SDL_StartTextInput();
  return 1;
}

void OsSdlShutdown() {
  // A call with the count at 0 does nothing, and with two users the first call only lowers it to
  // 1.
  if (!s_sdlUsers || --s_sdlUsers)
    return;
  // Messages and cursors go while the subsystem still runs. The count is already 0, but the flush
  // asks SDL itself and so still drains its events.
  OsSdlFlushMessages();
  OsGuiReleaseCursors();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int OsSdlIsInitialized() { return s_sdlUsers > 0; }

int OsSdlHasDisplay() {
  // Once video runs, the driver SDL really chose decides; before that only the environment can
  // tell.
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : getenv("SDL_VIDEODRIVER");
  // These drivers count as no display even when DISPLAY is set.
  if (driver && (!strcmp(driver, "dummy") || !strcmp(driver, "offscreen") || !strcmp(driver, "evdev")))
    return 0;
  const char* x11 = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as absent.
  return (x11 && *x11) || (wayland && *wayland);
}

// ---- messages --------------------------------------------------------------------------------
int OsSdlGetMessage(OsWindowMessage* message, uint32_t* time) {
  // Waiting messages go out before SDL is polled, so each event is translated into an empty ring.
  // Events that give no message are passed over until one does or SDL has no more.
  while (s_queueRead == s_queueWrite) {
    // Messages posted without SDL running are still delivered; only the polling is skipped.
    if (!s_sdlUsers)
      return 0;
    SDL_Event event;
    if (!SDL_PollEvent(&event))
      return 0;
    Translate(event);
  }
  *message = s_queue[s_queueRead];
  *time = s_queueTimes[s_queueRead];
  s_queueRead = (s_queueRead + 1) % QUEUE_SLOTS;
  return 1;
}

// The message goes behind those already waiting, stamped with the current time. Returns 0 when the
// ring is full.
int OsSdlPostMessage(const OsWindowMessage& message) {
  return Enqueue(message.msg, message.wparam, message.lparam, OsGetTickCount());
}

void OsSdlFlushMessages() {
  s_queueRead = s_queueWrite = 0;
  if (!SDL_WasInit(SDL_INIT_EVENTS))
    return;
  SDL_Event event;
  // Events are thrown away untranslated, but the heap text of an extended editing event still has
  // to be freed or it would leak.
  while (SDL_PollEvent(&event))
    if (event.type == SDL_TEXTEDITING_EXT)
      SDL_free(event.editExt.text);
}

// Only collects system events into SDL's own queue; they become messages when OsSdlGetMessage
// polls.
void OsSdlPumpEvents() {
  if (OsSdlIsInitialized())
    SDL_PumpEvents();
}
