/*
 * Feeds raw input records through the fake platform into EvtProcessInput and checks the events,
 * cursor moves and mode switches that come out. Keep copies each event into g_events, which tests
 * index in dispatch order; apart from set-up it is emptied just where a test clears it, so later
 * indexes also count events from earlier Feed calls. Two scales run through the numbers:
 * normalized positions go from 0 to 1 with y upwards, and interface units are those times 0.8
 * across and 0.6 up.
 */
#include "EvtTestSupport.h"

#include "Event/FrameCoords.h"
#include "Quillan/CRect.h"

#include <cstring>

using namespace evttest;

namespace {

struct EVENT {
  uint32_t id;
  union {
    EvtCharData  ch;
    EvtFocusData focus;
    EvtKeyData   key;
    EvtMouseData mouse;
    EvtImeData   ime;
    EvtSizeData  size;
  };
};

std::vector<EVENT> g_events;

template <class T>
int Keep(const void* data, void* param) {
  EVENT e;
  // Zeroed first because the payloads differ in size: bytes that a short one does not fill read as
  // 0 when the table test looks at the second field.
  memset(&e, 0, sizeof e);
  e.id = (uint32_t)(uintptr_t)param;
  memcpy(&e.ch, data, sizeof(T));
  g_events.push_back(e);
  return 1;
}

class EvtInput : public EvtFixture {
protected:
  void SetUp() override {
    EvtFixture::SetUp();
    m_handle  = EventCreateContextEx(1, nullptr, nullptr, 10, 0);
    m_current = new CurrentContext(m_handle);
    g_events.clear();
    auto reg = [](uint32_t id, EvtHandlerFunc f) { EventRegisterEx(id, f, (void*)(uintptr_t)id, 0.0f); };
    reg(EVENT_ID_CHAR, Keep<EvtCharData>);
    reg(EVENT_ID_FOCUS, Keep<EvtFocusData>);
    reg(EVENT_ID_KEYDOWN, Keep<EvtKeyData>);
    reg(EVENT_ID_KEYUP, Keep<EvtKeyData>);
    reg(EVENT_ID_KEYREPEAT, Keep<EvtKeyData>);
    // Counts on the mouse ids being consecutive, so one loop registers the kinds from button-down
    // to wheel, mode changes included.
    for (uint32_t id = EVENT_ID_MOUSEDOWN; id <= EVENT_ID_MOUSEWHEEL; ++id)
      reg(id, Keep<EvtMouseData>);
    reg(EVENT_ID_IME, Keep<EvtImeData>);
    reg(EVENT_ID_SIZE, Keep<EvtSizeData>);
  }
  void TearDown() override {
    delete m_current;
    EvtFixture::TearDown();
  }
  // Queues the records and lets one EvtProcessInput call take them. The return value is the quit
  // flag, 0 unless that call sets it.
  int Feed(std::vector<INPUTRECORD> records) {
    for (const INPUTRECORD& r : records)
      g_fake.records.push_back(r);
    int quit = 0;
    EvtProcessInput(m_current->Get(), &quit);
    return quit;
  }
  HEVENTCONTEXT   m_handle = 0;
  CurrentContext* m_current = nullptr;
};

}  // namespace

TEST_F(EvtInput, RecordKindsBecomeEvents) {
  struct ROW {
    INPUTRECORD record;
    uint32_t    id;          // 0: no event
    uint32_t    value;       // first payload field
    uint32_t    second;      // second payload field
  };
  // Order matters for the key rows: 512 is still held from the first key-down, so the second
  // becomes a repeat. Rows with id 0 are records that must be swallowed without an event.
  const ROW rows[] = {
      {{EVT_INPUT_CHAR, 'x', 3, 0, 0}, EVENT_ID_CHAR, 'x', 0},
      {{EVT_INPUT_CHARS, 0x1234, 2, 0, 0}, 0, 0, 0},
      {{EVT_INPUT_IME, 2, 7, 9, 0}, EVENT_ID_IME, 2, 7},
      {{EVT_INPUT_SIZE, 1024, 768, 0, 0}, EVENT_ID_SIZE, 1024, 768},
      {{EVT_INPUT_FOCUS, 1, 0, 0, 0}, EVENT_ID_FOCUS, 1, 0},
      {{EVT_INPUT_KEYDOWN, 512, 1, 0, 44}, EVENT_ID_KEYDOWN, 512, 0},
      {{EVT_INPUT_KEYDOWN, 512, 1, 0, 45}, EVENT_ID_KEYREPEAT, 512, 0},
      {{EVT_INPUT_KEYUP, 512, 1, 0, 46}, EVENT_ID_KEYUP, 512, 0},
      {{EVT_INPUT_MOUSEMOVE, 0, 400, 300, 0}, EVENT_ID_MOUSEMOVE, MOUSE_MODE_NORMAL, 0},
      {{EVT_INPUT_MOUSERELATIVE, 0, 5, (uint32_t)-3, 0}, EVENT_ID_MOUSEMOVE_RELATIVE, MOUSE_MODE_NORMAL, 0},
      {{15, 1, 2, 3, 4}, 0, 0, 0},
      {{0xFFFFFFFF, 1, 2, 3, 4}, 0, 0, 0},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.record.kind);
    g_events.clear();
    EXPECT_EQ(Feed({row.record}), 0);
    if (!row.id) {
      EXPECT_TRUE(g_events.empty());
      continue;
    }
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].id, row.id);
    const uint32_t* fields = reinterpret_cast<const uint32_t*>(&g_events[0].ch);
    EXPECT_EQ(fields[0], row.value);
    EXPECT_EQ(fields[1], row.second);
  }
  g_events.clear();
  // Relative moves keep their raw counts: the -3 stored as unsigned comes back as -3.0, neither
  // scaled nor flipped as positions are. The code page is not part of the record.
  Feed({{EVT_INPUT_IME, 1, 2, 3, 0}, {EVT_INPUT_MOUSERELATIVE, 0, 5, (uint32_t)-3, 9}});
  EXPECT_EQ(g_events[0].ime.codePage, 1252u);
  EXPECT_EQ(g_events[1].mouse.x, 5.0f);
  EXPECT_EQ(g_events[1].mouse.y, -3.0f);
  EXPECT_EQ(g_events[1].mouse.time, 9u);
}

TEST_F(EvtInput, ShiftModifierIsSetBeforeItsKeyDownAndClearedBeforeItsKeyUp) {
  Feed({{EVT_INPUT_KEYDOWN, 0, 1, 0, 0}, {EVT_INPUT_CHAR, 'A', 1, 0, 0}, {EVT_INPUT_KEYUP, 0, 1, 0, 0}});
  ASSERT_EQ(g_events.size(), 3u);
  EXPECT_EQ(g_events[0].key.modifiers, EVENT_MODIFIER_SHIFT);
  EXPECT_EQ(g_events[1].ch.modifiers, EVENT_MODIFIER_SHIFT);
  EXPECT_EQ(g_events[2].key.modifiers, 0u);
  // This call adds events 3 to 6. With keys 1 and 2 down, event 4 has Ctrl and Alt; event 5 is the
  // focus change and event 6 is 'Q'.
  Feed({{EVT_INPUT_KEYDOWN, 1, 1, 0, 0}, {EVT_INPUT_KEYDOWN, 2, 1, 0, 0}, {EVT_INPUT_FOCUS, 0, 0, 0, 0},
        {EVT_INPUT_KEYDOWN, 'Q', 1, 0, 0}});
  EXPECT_EQ(g_events[4].key.modifiers, EVENT_MODIFIER_CTRL | EVENT_MODIFIER_ALT);
  EXPECT_EQ(g_events[6].key.modifiers, 0u);   // focus forgot them
}

TEST_F(EvtInput, CaptureLossReleasesEveryHeldButtonLowestFirst) {
  // The capture-lost record has time 0, so the 4321 found in the releases comes from the fake
  // clock.
  g_fake.now = 4321;
  Feed({{EVT_INPUT_MOUSEDOWN, EVENT_MOUSE_RIGHT, 10, 10, 1}, {EVT_INPUT_MOUSEDOWN, EVENT_MOUSE_LEFT, 10, 10, 2},
        {EVT_INPUT_CAPTURELOST, 0, 200, 150, 0}});
  ASSERT_EQ(g_events.size(), 4u);
  EXPECT_EQ(g_events[1].mouse.buttons, EVENT_MOUSE_LEFT | EVENT_MOUSE_RIGHT);
  const EvtMouseData& first = g_events[2].mouse;
  const EvtMouseData& second = g_events[3].mouse;
  EXPECT_EQ(g_events[2].id, EVENT_ID_MOUSEUP);
  EXPECT_EQ(first.button, EVENT_MOUSE_LEFT);
  // buttons holds what is still down after the release: right alone, then none, although right was
  // pressed first.
  EXPECT_EQ(first.buttons, EVENT_MOUSE_RIGHT);
  EXPECT_EQ(second.button, EVENT_MOUSE_RIGHT);
  EXPECT_EQ(second.buttons, 0u);
  for (const EvtMouseData* m : {&first, &second}) {
    EXPECT_EQ(m->flags, EVENT_MOUSEFLAG_RELEASEALL);
    EXPECT_EQ(m->time, 4321u);
    // 200 / 800 = 0.25 and, as y points up, 1 - 150 / 600 = 0.75.
    EXPECT_FLOAT_EQ(m->x, 0.25f);
    EXPECT_FLOAT_EQ(m->y, 0.75f);
  }
  EXPECT_FALSE(EventIsMouseButtonDown(EVENT_MOUSE_LEFT | EVENT_MOUSE_RIGHT));
}

TEST_F(EvtInput, PositionsNormalizeWithYUpAndSurviveAnEmptyClientArea) {
  Feed({{EVT_INPUT_MOUSEMOVE, 0, 0, 0, 0}, {EVT_INPUT_MOUSEMOVE, 0, 800, 600, 0}});
  EXPECT_EQ(g_events[0].mouse.x, 0.0f);
  EXPECT_EQ(g_events[0].mouse.y, 1.0f);
  EXPECT_EQ(g_events[1].mouse.x, 1.0f);
  EXPECT_EQ(g_events[1].mouse.y, 0.0f);
  // No width or height to divide by: both coordinates must come out as 0.
  g_fake.client = {0, 0, 0, 0};
  Feed({{EVT_INPUT_MOUSEMOVE, 0, 30, 40, 0}});
  EXPECT_EQ(g_events[2].mouse.x, 0.0f);
  EXPECT_EQ(g_events[2].mouse.y, 0.0f);
  g_fake.client = {0, 0, 800, 600};
  // Wheel events take the cursor position instead of the record's: 200 / 800 = 0.25 and 1 - 450 /
  // 600 = 0.25.
  g_fake.cursorX = 200;
  g_fake.cursorY = 450;
  Feed({{EVT_INPUT_MOUSEWHEEL, (uint32_t)-120, 5000, 6000, 0}});   // screen coordinates: not used
  EXPECT_EQ(g_events[3].mouse.wheelDelta, -120);
  EXPECT_FLOAT_EQ(g_events[3].mouse.x, 0.25f);
  EXPECT_FLOAT_EQ(g_events[3].mouse.y, 0.25f);
}

TEST_F(EvtInput, ClipRectKeepsPositionsOnePixelInsideAndMovesTheCursor) {
  // The sides are in interface units: left is 0.125 / 0.8 x 800 = 125 and top is (1 - 0.375 / 0.6)
  // x 600 = 225.
  NQuillan::CRect clip(0.375f, 0.125f, 0.0f, 0.5f);   // pixels: left 125, right 500, top 225, bottom 599
  EventSetMouseClipRect(&clip);
  Feed({{EVT_INPUT_MOUSEMOVE, 0, 125, 400, 0}, {EVT_INPUT_MOUSEMOVE, 0, 200, 400, 0},
        {EVT_INPUT_MOUSEMOVE, 0, 700, 10, 0}});
  // Three moves give two corrections. x 125 lies on the edge and goes to 126, (200, 400) is inside
  // and stays, and (700, 10) goes to the corner (499, 226).
  ASSERT_EQ(g_fake.cursorMoves.size(), 2u);
  EXPECT_EQ(g_fake.cursorMoves[0], std::make_pair(126, 400));
  EXPECT_EQ(g_fake.cursorMoves[1], std::make_pair(499, 226));
  EXPECT_FLOAT_EQ(g_events[0].mouse.x, 126.0f / 800.0f);
  EXPECT_FLOAT_EQ(g_events[1].mouse.x, 0.25f);
  EventSetMouseClipRect(nullptr);
  Feed({{EVT_INPUT_MOUSEMOVE, 0, 700, 10, 0}});
  EXPECT_EQ(g_fake.cursorMoves.size(), 2u);
}

TEST_F(EvtInput, RelativeModeTiedToAButtonEndsWithItsRelease) {
  Feed({{EVT_INPUT_MOUSEDOWN, EVENT_MOUSE_RIGHT, 10, 10, 0}});
  EventSetMouseMode(MOUSE_MODE_RELATIVE, EVENT_MOUSE_LEFT);   // left is not held: nothing changes
  EXPECT_TRUE(g_fake.relativeModes.empty());
  EventSetMouseMode(MOUSE_MODE_RELATIVE, EVENT_MOUSE_RIGHT);
  Feed({{EVT_INPUT_MOUSERELATIVE, 0, 1, 1, 0}, {EVT_INPUT_MOUSEUP, EVENT_MOUSE_RIGHT, 10, 10, 0}});
  // Picked out by id because button events are in the list as well. The two changes are the switch
  // to relative and the return when right goes up.
  std::vector<EVENT> changes;
  for (const EVENT& e : g_events)
    if (e.id == EVENT_ID_MOUSEMODE_CHANGED)
      changes.push_back(e);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].mouse.mode, MOUSE_MODE_RELATIVE);
  EXPECT_EQ(changes[0].mouse.flags, EVENT_MOUSEFLAG_RELATIVE);
  EXPECT_EQ(changes[1].mouse.mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(g_fake.relativeModes, (std::vector<int>{1, 0}));
  EXPECT_EQ(g_events[2].mouse.flags, EVENT_MOUSEFLAG_RELATIVE);   // the relative move
  EXPECT_DEATH(EventSetMouseMode(MOUSE_MODES, 0), "mode < MOUSE_MODES");
}

TEST_F(EvtInput, CloseAndQuitGoThroughTheCloseQuery) {
  static std::vector<uint32_t> asked;
  static int allow;
  asked.clear();
  allow = 0;
  EventSetCloseQueryCallback([](void*, uint32_t kind) { asked.push_back(kind); return allow; }, nullptr);
  // With the query answering 0, both records ask and neither sets the quit flag; the same quit
  // record sets it once the answer is 1.
  EXPECT_EQ(Feed({{EVT_INPUT_CLOSE, 0, 0, 0, 0}, {EVT_INPUT_QUIT, 0, 0, 0, 0}}), 0);
  EXPECT_EQ(asked, (std::vector<uint32_t>{EVENT_CLOSEQUERY_CLOSE, EVENT_CLOSEQUERY_QUIT}));
  allow = 1;
  EXPECT_EQ(Feed({{EVT_INPUT_QUIT, 0, 0, 0, 0}}), 1);
}

TEST_F(EvtInput, VetoedCloseKeepsTheLoopRunningAndAcceptedCloseEndsIt) {
  static int allow;
  static int paints;
  allow = 0;
  paints = 0;
  EventRegister(EVENT_ID_PAINT, [](const void*, void*) { ++paints; return 1; });
  EventSetCloseQueryCallback([](void*, uint32_t) { return allow; }, nullptr);
  g_fake.records.push_back({EVT_INPUT_CLOSE, 0, 0, 0, 0});
  Steps(2);
  EXPECT_EQ(paints, 2);
  allow = 1;
  g_fake.records.push_back({EVT_INPUT_CLOSE, 0, 0, 0, 0});
  Steps(3);
  EXPECT_EQ(paints, 2);   // closed in the first of those turns, then the loop ended
  // 0 is also what an unknown handle gets, so the closed context is no longer found.
  EXPECT_EQ(EventGetIdleTime(m_handle), 0u);
}

TEST_F(EvtInput, MousePositionInInterfaceCoordinates) {
  g_fake.cursorX = 400;
  g_fake.cursorY = 300;
  float x = -1, y = -1;
  EventGetMousePosition(&x, &y);
  EXPECT_FLOAT_EQ(x, 0.4f);
  EXPECT_FLOAT_EQ(y, 0.3f);
  EventSetMousePosition(0.2f, 0.45f);   // 0.45 x 1.6666666 falls just short of 0.75
  EXPECT_EQ(g_fake.cursorX, 200);
  // An exact 0.75 would give row 600 - 450 = 150; the small shortfall makes it 151.
  EXPECT_EQ(g_fake.cursorY, 151);
  EventSetMousePosition(0.0f, 0.0f);   // the bottom-left corner stays inside the client area
  EXPECT_EQ(g_fake.cursorX, 0);
  EXPECT_EQ(g_fake.cursorY, 599);
  // Far outside, the position is held to the last column, 799, and to row 1 at the top.
  EventSetMousePosition(5.0f, 5.0f);
  EXPECT_EQ(g_fake.cursorX, 799);
  EXPECT_EQ(g_fake.cursorY, 1);
}

TEST(FrameCoords, ConversionsWriteOnlyTheOutputsGiven) {
  float x = 9, y = 9;
  NormalizedToInterfaceCoords(&x, &y, 0.5f, 1.0f);
  EXPECT_FLOAT_EQ(x, 0.4f);
  EXPECT_FLOAT_EQ(y, 0.6f);
  // The null output is skipped and y keeps the 0.6 from the call before, which the check below
  // relies on.
  InterfaceToNormalizedCoords(&x, nullptr, 0.8f, 0.6f);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 0.6f);
  InterfaceToNormalizedCoords(nullptr, &y, 0.8f, 0.6f);
  EXPECT_FLOAT_EQ(y, 0.6f * 1.6666666f);
  NormalizedToInterfaceCoords(nullptr, nullptr, 1.0f, 1.0f);
}
