// The main window's message handler, the ring and OsInputGet, driven with messages directly.
#include "OsWindowFixture.h"

#include "YMem.h"

#include <cerrno>
#include <chrono>
#include <iconv.h>

namespace {

using InputTest = OsWindowTest;

// Sends a key-down and a key-up for one virtual key at a time and reads back the pair of records.
// The expected codes are spelled out as numbers, so a renumbered key constant makes the test fail
// instead of moving along with it.
TEST_F(InputTest, EveryVirtualKeyMapsToItsCode) {
  struct Row { uint32_t vk; int32_t code; };
  std::vector<Row> rows = {
      {OS_VK_SHIFT, 0}, {OS_VK_CONTROL, 1}, {OS_VK_MENU, 2}, {OS_VK_SPACE, 32}, {OS_VK_OEM_3, 256},
      {OS_VK_ADD, 267}, {OS_VK_SUBTRACT, 268}, {OS_VK_MULTIPLY, 269}, {OS_VK_DIVIDE, 270},
      {OS_VK_DECIMAL, 271}, {OS_VK_OEM_PLUS, 272}, {OS_VK_OEM_MINUS, 273}, {OS_VK_OEM_4, 274},
      {OS_VK_OEM_6, 275}, {OS_VK_OEM_2, 276}, {OS_VK_OEM_5, 277}, {OS_VK_OEM_1, 278},
      {OS_VK_OEM_7, 279}, {OS_VK_OEM_COMMA, 280}, {OS_VK_OEM_PERIOD, 281}, {OS_VK_ESCAPE, 512},
      {OS_VK_RETURN, 513}, {OS_VK_BACK, 514}, {OS_VK_TAB, 515}, {OS_VK_LEFT, 516}, {OS_VK_UP, 517},
      {OS_VK_RIGHT, 518}, {OS_VK_DOWN, 519}, {OS_VK_INSERT, 520}, {OS_VK_DELETE, 521},
      {OS_VK_HOME, 522}, {OS_VK_END, 523}, {OS_VK_PRIOR, 524}, {OS_VK_NEXT, 525},
      {OS_VK_CAPITAL, 526}, {OS_VK_NUMLOCK, 527}, {OS_VK_SCROLL, 528}, {OS_VK_PAUSE, 529},
      {OS_VK_SNAPSHOT, 530}};
  // Digits and letters keep their virtual key as code: 'A' goes in as 65 and comes out as 65,
  // whatever the shift state.
  for (uint32_t c = '0'; c <= '9'; ++c)
    rows.push_back({c, (int32_t)c});
  for (uint32_t c = 'A'; c <= 'Z'; ++c)
    rows.push_back({c, (int32_t)c});
  // The ten numpad digits fill 257 to 266, the gap between OS_VK_OEM_3 at 256 and OS_VK_ADD at 267
  // in the table above.
  for (uint32_t i = 0; i < 10; ++i)
    rows.push_back({OS_VK_NUMPAD0 + i, (int32_t)(257 + i)});
  // The function keys start a block of their own at 768, so F4 is 771 and F12 is 779.
  for (uint32_t i = 0; i < 12; ++i)
    rows.push_back({OS_VK_F1 + i, (int32_t)(768 + i)});

  for (const Row& row : rows) {
    EXPECT_EQ(Send(OS_WM_KEYDOWN, row.vk, 1), 0);
    // A key-up as Windows sends it: repeat count 1 in the low word, with bits 30 and 31 set for a
    // key that was down and is now released.
    Send(OS_WM_KEYUP, row.vk, (intptr_t)0xC0000001u);
    // Drained for each row because the ring keeps only 15 records; the digits, letters, numpad and
    // function keys alone would push 116.
    std::vector<Rec> recs = Drain();
    // ASSERT rather than EXPECT, since the indexing below would run past the end of a shorter
    // vector.
    ASSERT_EQ(recs.size(), 2u) << "vk " << row.vk;
    EXPECT_EQ(recs[0].kind, OS_INPUT_KEY_DOWN);
    EXPECT_EQ(recs[0].a, row.code) << "vk " << row.vk;
    EXPECT_EQ(recs[0].b, 1);
    EXPECT_EQ(recs[1].kind, OS_INPUT_KEY_UP);
    EXPECT_EQ(recs[1].a, row.code);
  }
}

TEST_F(InputTest, KeysWithoutCodeAndControlCharactersGiveNoRecord) {
  for (uint32_t vk : {OS_VK_F13, OS_VK_F24, OS_VK_LWIN, OS_VK_RWIN, OS_VK_APPS, OS_VK_SEPARATOR, OS_VK_CLEAR, 0xA0u})
    Send(OS_WM_KEYDOWN, vk, 1);
  // Return, tab, backspace and escape already arrive as key records (513, 515, 514 and 512), so
  // their characters would report the same press twice. 0 and 31 are the ends of the control
  // range.
  for (uintptr_t ch : {13u, 9u, 8u, 27u, 0u, 31u})
    Send(OS_WM_CHAR, ch, 1);
  EXPECT_TRUE(Drain().empty());

  Send(OS_WM_CHAR, 'a', 1);
  // A code point above 16 bits travels whole in one record, not as two surrogate halves.
  Send(OS_WM_CHAR, 0x1F600, 1);
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_CHAR);
  EXPECT_EQ(recs[0].a, 'a');
  EXPECT_EQ(recs[0].b, 1);
  EXPECT_EQ(recs[1].a, 0x1F600);
}

TEST_F(InputTest, AltF4GivesKeyThenCloseAndF4AloneOnlyTheKey) {
  // Alt is set in SDL's global modifier state, not in the message, so it has to be put back below
  // or it would leak into the plain F4 case and later tests.
  SDL_SetModState(KMOD_LALT);
  Send(OS_WM_SYSKEYDOWN, OS_VK_F4, 1);
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_KEY_DOWN);
  EXPECT_EQ(recs[0].a, OS_KEY_F4);
  EXPECT_EQ(recs[1].kind, OS_INPUT_CLOSE);

  SDL_SetModState(KMOD_NONE);
  Send(OS_WM_KEYDOWN, OS_VK_F4, 1);
  recs = Drain();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].a, OS_KEY_F4);

  Send(OS_WM_KEYDOWN, OS_VK_F13, 1);
  EXPECT_TRUE(Drain().empty());
}

// The menu command is answered with 0 and leaves no record. A close gives one record per message,
// whether it comes as a system command or directly, and the two are not merged.
TEST_F(InputTest, SystemCommandsAndClose) {
  EXPECT_EQ(Send(OS_WM_SYSCOMMAND, OS_SC_KEYMENU, 0), 0);
  EXPECT_TRUE(Drain().empty());
  Send(OS_WM_SYSCOMMAND, OS_SC_CLOSE, 0);
  Send(OS_WM_CLOSE);
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_CLOSE);
  EXPECT_EQ(recs[1].kind, OS_INPUT_CLOSE);
}

// The capture follows the mask of held buttons: taken when the mask leaves 0, given up when it
// returns to 0. With left up first the mask runs 1, 5, 4, 0; with right up first it runs 1, 5, 1,
// 0. Either way that is one capture and one release for two buttons.
TEST_F(InputTest, ButtonsCaptureOnceAndReleaseOnceInEitherOrder) {
  struct Order { uint32_t firstUp, secondUp; int32_t firstBit, secondBit; };
  for (const Order& o : {Order{OS_WM_LBUTTONUP, OS_WM_RBUTTONUP, 1, 4}, Order{OS_WM_RBUTTONUP, OS_WM_LBUTTONUP, 4, 1}}) {
    // The counts are expected to be 1 in both passes, so each pass has to start from a fresh
    // state.
    OsInputReset();
    Send(OS_WM_LBUTTONDOWN, 0, OsMakeLParam(10, 20));
    Send(OS_WM_RBUTTONDOWN, 0, OsMakeLParam(11, 21));
    Send(o.firstUp, 0, OsMakeLParam(12, 22));
    // A captured mouse can leave the client area to the left, so x must be read as a signed 16-bit
    // value; read unsigned, -3 would become 65533.
    Send(o.secondUp, 0, OsMakeLParam(-3, 23));
    uint32_t captures, releases;
    OsInputGetCaptureCounts(&captures, &releases);
    EXPECT_EQ(captures, 1u);
    EXPECT_EQ(releases, 1u);
    std::vector<Rec> recs = Drain();
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].kind, OS_INPUT_MOUSE_DOWN);
    EXPECT_EQ(recs[0].a, 1);
    EXPECT_EQ(recs[0].b, 10);
    EXPECT_EQ(recs[0].c, 20);
    EXPECT_EQ(recs[1].a, 4);
    EXPECT_EQ(recs[2].kind, OS_INPUT_MOUSE_UP);
    EXPECT_EQ(recs[2].a, o.firstBit);
    EXPECT_EQ(recs[3].a, o.secondBit);
    EXPECT_EQ(recs[3].b, -3);
    EXPECT_EQ(OsInputHeldButtons(), 0u);
  }
}

TEST_F(InputTest, ExtraButtonsAnswerOneAndForeignCaptureLossClearsTheMask) {
  // The high word of wParam names the extra button, here 2 for X2. The answer to this message is
  // 1, unlike the 0 that handled keys give.
  EXPECT_EQ(Send(OS_WM_XBUTTONDOWN, 2u << 16, OsMakeLParam(1, 2)), 1);
  EXPECT_EQ(OsInputHeldButtons(), (uint32_t)OS_MOUSE_X2);
  // Losing the capture empties the mask without a made-up button-up: the two records are the press
  // and the capture change.
  Send(OS_WM_CAPTURECHANGED);
  EXPECT_EQ(OsInputHeldButtons(), 0u);
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].a, OS_MOUSE_X2);
  EXPECT_EQ(recs[1].kind, OS_INPUT_CAPTURE_CHANGED);

  Send(OS_WM_LBUTTONDOWN, 0, 0);
  // A wParam of 0 means deactivation. It clears the held buttons as well, and the focus record
  // carries 0 in a.
  Send(OS_WM_ACTIVATE, 0, 0);
  EXPECT_EQ(OsInputHeldButtons(), 0u);
  recs = Drain();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].kind, OS_INPUT_FOCUS);
  EXPECT_EQ(recs[1].a, 0);
}

TEST_F(InputTest, WheelCarriesClientCoordinatesAndZeroRelativeMotionGivesNothing) {
  // The wheel delta sits in the high word. The casts cut -240 to 0xFF10 before the shift, giving
  // 0xFF100000; without them the sign would fill the upper half of a 64-bit wParam.
  Send(OS_WM_MOUSEWHEEL, (uintptr_t)(uint16_t)(int16_t)-240 << 16, OsMakeLParam(30, 40));
  // This absolute position is the one that leaving relative mode returns to, so it must be sent
  // before the mode changes.
  Send(OS_WM_MOUSEMOVE, 0, OsMakeLParam(100, 50));
  OsInputSetMouseMode(1);
  // Produces no record, which is why five steps that could report a motion or a wheel turn give
  // only four records.
  Send(OS_WM_MOUSEMOVE, 0, OsMakeLParam(0, 0));
  Send(OS_WM_MOUSEMOVE, 0, OsMakeLParam(3, -2));
  OsInputSetMouseMode(0);   // warps back to (100, 50): the driver reports it as a motion
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_MOUSE_WHEEL);
  EXPECT_EQ(recs[0].a, -240);
  EXPECT_EQ(recs[0].b, 30);
  EXPECT_EQ(recs[0].c, 40);
  EXPECT_EQ(recs[1].kind, OS_INPUT_MOUSE_MOVE);
  EXPECT_EQ(recs[1].b, 100);
  EXPECT_EQ(recs[2].kind, OS_INPUT_MOUSE_MOVE_RELATIVE);
  EXPECT_EQ(recs[2].b, 3);
  EXPECT_EQ(recs[2].c, -2);
  EXPECT_EQ(recs[3].kind, OS_INPUT_MOUSE_MOVE);
  EXPECT_EQ(recs[3].b, 100);
  EXPECT_EQ(recs[3].c, 50);
}

TEST_F(InputTest, ImeMessagesGiveKindThree) {
  Send(OS_WM_IME_STARTCOMPOSITION);
  Send(OS_WM_IME_COMPOSITION, 0, OS_GCS_COMPSTR | OS_GCS_CURSORPOS);
  Send(OS_WM_IME_COMPOSITION, 0, OS_GCS_RESULTSTR);
  Send(OS_WM_IME_NOTIFY, OS_IMN_OPENCANDIDATE, 1);
  Send(OS_WM_IME_NOTIFY, OS_IMN_CHANGECANDIDATE, 1);
  Send(OS_WM_IME_NOTIFY, OS_IMN_CLOSECANDIDATE, 1);
  Send(OS_WM_IME_NOTIFY, 99, 1);
  Send(OS_WM_IME_ENDCOMPOSITION);
  Send(OS_WM_INPUTLANGCHANGE);
  // Each pair holds the expected a and c of one record, in sending order; b is not checked. Nine
  // messages give eight records, so the table can't be read as one row per message.
  const int32_t expect[][2] = {{1, 0}, {2, 3}, {2, 4}, {3, 1}, {4, 1}, {5, 0}, {6, 0}, {0, 0}};
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 8u);
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].kind, OS_INPUT_IME);
    EXPECT_EQ(recs[i].a, expect[i][0]) << i;
    EXPECT_EQ(recs[i].c, expect[i][1]) << i;
  }
}

// A full ring drops its oldest record, not the new one: of the pushed values 0 to 15, value 0 is
// lost and 1 to 15 remain in order.
TEST_F(InputTest, RingKeepsTheFifteenNewest) {
  for (int32_t i = 0; i < 16; ++i)
    OsInputPush(OS_INPUT_KEY_DOWN, i, 1, 0, 0);
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 15u);
  for (int32_t i = 0; i < 15; ++i)
    EXPECT_EQ(recs[i].a, i + 1);
}

TEST_F(InputTest, SizeGoesAheadOfKeysAndFillsTheClientRectangle) {
  PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b, 0);
  std::vector<Rec> recs = Drain();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_SIZE);
  EXPECT_EQ(recs[0].a, 640);
  EXPECT_EQ(recs[0].b, 480);
  EXPECT_EQ(recs[1].a, 'A');
  EXPECT_EQ(recs[2].a, 'B');
  // The rectangle is filled from the size event, with right and bottom equal to the reported width
  // and height.
  OsInputRect rect;
  ASSERT_TRUE(OsInputGetClientRect(&rect));
  EXPECT_EQ(rect.right, 640);
  EXPECT_EQ(rect.bottom, 480);

  // A resize posted by hand gives the same kind of record as SDL's event and comes out before the
  // record pushed after it.
  OsInputPostResize(320, 200);
  OsInputPush(OS_INPUT_CLOSE, 0, 0, 0, 0);
  recs = Drain();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].kind, OS_INPUT_SIZE);
  EXPECT_EQ(recs[0].a, 320);
}

TEST_F(InputTest, RecordsCarryTheRetrievedEventsTimeAndPendingOnesKeepTheirs) {
  // A record pushed directly keeps the time it was given, here 5, however late it is read.
  OsInputPush(OS_INPUT_CLOSE, 0, 0, 0, 5);
  uint32_t before = OsGetTickCount();
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0);
  SDL_Delay(20);
  std::vector<Rec> recs = Drain();
  uint32_t after = OsGetTickCount();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].d, 5);
  // The unsigned difference is cast to signed so that it survives a wrap of the tick counter and
  // can be slightly negative; -2 allows for rounding between the two clocks. After the 20 ms delay
  // the record's age must lie between 15 and 50 ms.
  EXPECT_GE((int32_t)((uint32_t)recs[1].d - before), -2);
  EXPECT_LE((int32_t)(after - (uint32_t)recs[1].d), 20 + 30);
  EXPECT_GE((int32_t)(after - (uint32_t)recs[1].d), 15);   // the event's time, not the pump's
}

TEST_F(InputTest, EmptyQueueReturnsFalseAtOnce) {
  int32_t kind = 7, a = 0, b = 0, c = 0, d = 0;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(OsInputGet(&kind, &a, &b, &c, &d));
  EXPECT_EQ(kind, -1);
  // Even an inactive application returns at once here, because the inactive sleep is 0 ms unless a
  // test raises it. The time limit covers both calls.
  Send(OS_WM_ACTIVATEAPP, 0);
  EXPECT_FALSE(OsInputGet(&kind, &a, &b, &c, &d));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
}

// The same empty read is timed twice, with sleeping on and then off. The limits of 25 and 20 ms
// leave room around the 30 ms sleep for timer jitter.
TEST_F(InputTest, InactiveApplicationSleepsWhenNothingWaits) {
  Send(OS_WM_ACTIVATEAPP, 0);
  OsSetInactiveSleepMs(30);
  int32_t kind, a, b, c, d;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(OsInputGet(&kind, &a, &b, &c, &d));
  auto slept = std::chrono::steady_clock::now() - t0;
  OsSetSleepWhenInactive(0);
  t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(OsInputGet(&kind, &a, &b, &c, &d));
  auto awake = std::chrono::steady_clock::now() - t0;
  // Both settings are global, so they go back to the values that the MachineFacts test expects as
  // defaults.
  OsSetSleepWhenInactive(1);
  OsSetInactiveSleepMs(0);
  EXPECT_GE(slept, std::chrono::milliseconds(25));
  EXPECT_LT(awake, std::chrono::milliseconds(20));
}

TEST_F(InputTest, QuitGivesKindFourteenAndLeavesTheOtherOutputs) {
  SDL_Event e = {};
  e.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  // The four distinct values show which outputs were written: a quit sets the kind alone, so
  // callers must not read the others.
  int32_t kind = 0, a = 71, b = 72, c = 73, d = 74;
  ASSERT_TRUE(OsInputGet(&kind, &a, &b, &c, &d));
  EXPECT_EQ(kind, OS_INPUT_QUIT);
  EXPECT_EQ(a, 71);
  EXPECT_EQ(b, 72);
  EXPECT_EQ(c, 73);
  EXPECT_EQ(d, 74);
}

TEST_F(InputTest, ProducingAndConsumingRecordsAllocatesNothing) {
  uint64_t allocs0, frees0, allocs1, frees1;
  Rec r;
  YMemGetCallCounts(&allocs0, &frees0);
  // Each round drains what it sent, so the ring never fills. Comparing allocations and frees also
  // catches a block that is allocated and released within a round.
  for (int i = 0; i < 200; ++i) {
    Send(OS_WM_KEYDOWN, 'A' + i % 26, 1);
    Send(OS_WM_CHAR, 'a' + i % 26, 1);
    Send(OS_WM_MOUSEMOVE, 0, OsMakeLParam(i, i));
    while (OsInputGet(&r.kind, &r.a, &r.b, &r.c, &r.d)) {
    }
  }
  YMemGetCallCounts(&allocs1, &frees1);
  EXPECT_EQ(allocs1, allocs0);
  EXPECT_EQ(frees1, frees0);
}

TEST_F(InputTest, MisuseIsFatal) {
  EXPECT_DEATH(OsInputSetMouseMode(2), "mode < OS_MOUSE_MODES");
  EXPECT_DEATH(OsInputGetClientRect(nullptr), "rect");
  // A death test runs its statement in a child process, so the first procedure must be installed
  // here, in the parent, for the child's second call to find one. Passing null is allowed at any
  // time and removes it.
  OsInputSetWindowProc(OsDefWindowProc);
  EXPECT_DEATH(OsInputSetWindowProc(OsDefWindowProc), "!\\(windowproc && s_windowProc\\)");
  OsInputSetWindowProc(nullptr);
}

TEST_F(InputTest, ChainedProcedureSeesDefaultProcessing) {
  // Static, because a lambda without captures can write to nothing local.
  static uint32_t s_seen;
  s_seen = 0;
  OsInputSetWindowProc([](OsWindow*, uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
    s_seen = msg;
    return 42;
  });
  // F13 has no code, so the message goes on to the chained procedure and its 42 becomes the
  // answer.
  EXPECT_EQ(Send(OS_WM_KEYDOWN, OS_VK_F13, 1), 42);
  EXPECT_EQ(s_seen, OS_WM_KEYDOWN);
  EXPECT_EQ(Send(OS_WM_KEYDOWN, 'A', 1), 0);   // a mapped key is answered here
  OsInputSetWindowProc(nullptr);
}

TEST(InputCodePages, TranslatesHighBytes) {
  struct Row { uint32_t cp, ch, expect; };
  // A byte with no character gives 0xFFFE in some rows and a space (0x20) in others, such as 1251
  // with 0x98. Bytes below 0x80, and code page 437, come back unchanged.
  const Row rows[] = {{1252, 0xE9, 0xE9},   {1252, 0x80, 0xFFFE}, {1252, 0x8E, 0xFFFE}, {1252, 0x81, 0xFFFE},
                      {1252, 0x82, 0x201A}, {1251, 0x80, 0x0402}, {1251, 0x98, 0x20},   {1250, 0x81, 0xFFFE},
                      {1250, 0x8A, 0x0160}, {1254, 0xD0, 0x011E}, {874, 0xA1, 0x0E01},  {874, 0xDB, 0x20},
                      {437, 0x80, 0x80},    {1251, 0x41, 0x41}};
  for (const Row& r : rows)
    EXPECT_EQ(OsInputTranslateChar(r.cp, r.ch), r.expect) << r.cp << " " << r.ch;
}

TEST(InputCodePages, TablesAgreeWithIconvOnEveryDefinedByte) {
  for (uint32_t cp : {1250u, 1251u, 1252u, 1254u, 874u}) {
    std::string name = "CP" + std::to_string(cp);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    ASSERT_NE(cd, (iconv_t)-1) << name;
    uint32_t defined = 0;
    // From 0xA0 up, code page 1252 equals Latin-1, so only its 0x80 to 0x9F block is compared.
    for (uint32_t b = 0x80; b <= (cp == 1252 ? 0x9Fu : 0xFFu); ++b) {
      char in = (char)b, *pin = &in;
      uint32_t out = 0;
      char* pout = (char*)&out;
      size_t inLeft = 1, outLeft = 4;
      // Resets the converter, so that a failure on the previous byte cannot affect this one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // A failed conversion means that the code page leaves this byte undefined, so there is
      // nothing to compare.
      if (iconv(cd, &pin, &inLeft, &pout, &outLeft) == (size_t)-1)
        continue;
      if (cp == 1252 && (b == 0x80 || b == 0x8E || b == 0x9E))
        continue;   // kept as U+FFFE on purpose
      ++defined;
      EXPECT_EQ(OsInputTranslateChar(cp, b), out) << name << " byte " << b;
    }
    // Guards against a loop that skipped everything. Code page 1252 comes closest: 32 bytes, less
    // five undefined and the three kept back, leave 24.
    EXPECT_GT(defined, 20u) << name;
    iconv_close(cd);
  }
}

}  // namespace
