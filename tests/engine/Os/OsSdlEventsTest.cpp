// SDL events pushed into SDL's queue on the dummy video driver, read back as records.
#include "OsWindowFixture.h"

namespace {

using OsSdlEventsTest = OsWindowTest;

// Pushes SDL events into SDL's own queue and compares the input records that Drain returns.
// Translation waits for the pump, so modes set before Drain affect events already pushed. Several
// tests send events that must give no record, or more than one, so the record count is checked
// before the fields. Held buttons, focus and mouse mode are state outside the records and are
// checked or restored separately.
TEST_F(OsSdlEventsTest, TextGivesOneCharacterPerCodePoint) {
  PushText("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");   // é € 😀
  // The tab gives no character record, so the two strings make 3 + 2 = 5.
  PushText("a\tb");
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 5u);
  const int32_t expect[] = {0xE9, 0x20AC, 0x1F600, 'a', 'b'};
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].kind, OS_INPUT_CHAR);
    EXPECT_EQ(recs[i].a, expect[i]);
    EXPECT_EQ(recs[i].b, 1);
  }
}

TEST_F(OsSdlEventsTest, KeysMapThroughKeycodeScancodeAndNumLock) {
  struct Row { SDL_Scancode sc; SDL_Keycode sym; uint16_t mod; int32_t code; };
  // Keypad digits and the period have two codes, chosen by NumLock. For the other keys the keycode
  // decides first: Q's position with keycode a gives 'A'. A keycode without a code of its own,
  // such as é, falls back to the scancode and gives '2'.
  const Row rows[] = {
      {SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NONE, 523},     {SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, 258},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NONE, 520},     {SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NONE, 524},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, 521},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, 271},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 513}, {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NUM, 267},
      {SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 'A'},           // the layout's letter wins
      {SDL_SCANCODE_2, 0xE9, KMOD_NONE, '2'},             // é on the 2 key: the US meaning
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_NONE, 0},   {SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_NONE, 1},
      {SDL_SCANCODE_RALT, SDLK_RALT, KMOD_NONE, 2},       {SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, 779},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KMOD_NONE, 256}, {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, 525},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 512}, {SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_NONE, 281},
  };
  for (const Row& r : rows) {
    PushKey(SDL_KEYDOWN, r.sc, r.sym, r.mod);
    // Draining after each key ties the one record to its row.
    std::vector<Rec> recs = Drain();
    ASSERT_EQ(recs.size(), 1u) << "scancode " << r.sc;
    EXPECT_EQ(recs[0].kind, OS_INPUT_KEY_DOWN);
    EXPECT_EQ(recs[0].a, r.code) << "scancode " << r.sc;
  }
}

// Five events go in and one record comes out: the Print Screen press is dropped and its release is
// kept.
TEST_F(OsSdlEventsTest, UnmappedKeysGiveNothingAndPrintScreenOnlyItsRelease) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F13, SDLK_F13, 0);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LGUI, SDLK_LGUI, 0);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_KP_5, SDLK_KP_5, 0);   // NumLock off: no code, as the system's Clear key
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0);
  PushKey(SDL_KEYUP, SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0);
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_KEY_UP);
  EXPECT_EQ(recs[0].a, OS_KEY_PRINTSCREEN);
}

TEST_F(OsSdlEventsTest, WindowCloseIsACloseRequestAndQuitIsKindFourteen) {
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_CLOSE);
  // Closing only asks: the window must still exist once the record has been read.
  EXPECT_EQ(OsGuiGetWindow(0), m_window);   // the window stays

  SDL_Event e = {};
  e.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  recs = Drain();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_QUIT);
}

TEST_F(OsSdlEventsTest, MouseButtonsWheelAndFocus) {
  SDL_Event e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = WindowId();
  e.button.button = SDL_BUTTON_X2;
  e.button.x = 7;
  e.button.y = 9;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  // SDL_Event is a union, so it is cleared before reuse to keep button fields out of the wheel
  // event.
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = WindowId();
  e.wheel.y = 1;
  e.wheel.mouseX = 5;
  e.wheel.mouseY = 6;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  // The button pressed above was never released, so losing the focus must also end the capture.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);

  std::vector<Rec> recs = Drain();
  // Three events give four records, because the focus loss gives two.
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_MOUSE_DOWN);
  EXPECT_EQ(recs[0].a, OS_MOUSE_X2);
  EXPECT_EQ(recs[0].b, 7);
  EXPECT_EQ(recs[1].kind, OS_INPUT_MOUSE_WHEEL);
  // One wheel step is reported as 120, the unit Windows uses for a notch.
  EXPECT_EQ(recs[1].a, 120);
  EXPECT_EQ(recs[1].b, 5);
  EXPECT_EQ(recs[1].c, 6);
  EXPECT_EQ(recs[2].kind, OS_INPUT_CAPTURE_CHANGED);   // focus lost with a button held
  EXPECT_EQ(recs[3].kind, OS_INPUT_FOCUS);
  EXPECT_EQ(recs[3].a, 0);
  // The focus loss clears the held buttons although no button-up event was pushed.
  EXPECT_EQ(OsInputHeldButtons(), 0u);
  EXPECT_FALSE(OsInputIsAppActive());

  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  recs = Drain();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].a, 1);
  EXPECT_TRUE(OsInputIsAppActive());
}

TEST_F(OsSdlEventsTest, RelativeModeReportsMotionAndDropsZero) {
  OsInputSetMouseMode(1);
  // The first motion has zero deltas and must give no record. The second must report its deltas, 4
  // and -4, and not the position 300, 300.
  for (int32_t dx : {0, 4}) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.x = 300;
    e.motion.y = 300;
    e.motion.xrel = dx;
    e.motion.yrel = -dx;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  std::vector<Rec> recs = Drain();
  // Restored after Drain, which still needs the mode, and before the asserts, which leave the test
  // on failure and would pass relative mode on to later tests.
  OsInputSetMouseMode(0);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_MOUSE_MOVE_RELATIVE);
  EXPECT_EQ(recs[0].b, 4);
  EXPECT_EQ(recs[0].c, -4);
}

TEST_F(OsSdlEventsTest, PostedMessagesGoAheadOfUntranslatedEvents) {
  // The text waits in SDL's queue until Drain pumps it, while the posted message is already ahead
  // of it, so the later one comes out first.
  PushText("x");
  OsWindowMessage m = {OS_WM_CLOSE, 0, 0};
  ASSERT_TRUE(OsSdlPostMessage(m));
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_CLOSE);   // posted before the pump translated the text
  EXPECT_EQ(recs[1].a, 'x');
}

}  // namespace
