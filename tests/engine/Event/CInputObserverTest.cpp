/*
 * Drives CInputObserver from both ends: listeners subscribe to input messages, events are
 * dispatched into a live context, and the tests check what the listeners received and what the
 * context's handler lists hold. The fixture makes a context current first, because the handlers
 * that subscribing creates are looked up there. Listeners are reference counted, so each test
 * unsubscribes its listeners and then releases the reference it got from new.
 */
#include "Event/CInputObserver.h"

#include "EvtTestSupport.h"

using namespace evttest;

namespace {

// Keeps the id of each message and, for mouse messages, a copy of the payload. The cast to
// CMouseMsg holds only for the ids tested before it: mouse-down itself and 7, the id under which
// one test has mouse-downs delivered.
struct Recorder : CObserverListener {
  int OnObserverMessage(CObserverMsg* msg) override {
    ids.push_back(msg->m_id);
    if (msg->m_id == INPUTMSG_MOUSEDOWN || msg->m_id == 7)
      mice.push_back(static_cast<CMouseMsg*>(msg)->m_data);
    if (unsubscribe)
      CInputObserver::Get()->Unsubscribe(INPUTMSG_MOUSEDOWN, this);
    return 1;
  }
  std::vector<uint32_t>     ids;
  std::vector<EvtMouseData> mice;
  bool                      unsubscribe = false;
};

class CInputObserverTest : public EvtFixture {
protected:
  void SetUp() override {
    EvtFixture::SetUp();
    m_handle  = EventCreateContextEx(1, nullptr, nullptr, 10, 0);
    m_current = new CurrentContext(m_handle);
  }
  void TearDown() override {
    // The observer is released first, while the context holding its handlers is still current and
    // alive.
    CInputObserver::ReleaseInstance();
    delete m_current;
    EvtFixture::TearDown();
  }
  // Walks one event's handler list from the head, so the result is in list order and an empty
  // vector means nothing is registered.
  std::vector<float> Priorities(uint32_t eventId) {
    std::vector<float> out;
    EVTHANDLERLIST& list = m_current->Get()->m_handlers[eventId];
    for (EvtHandler* h = list.Head(); h; h = list.Next(h))
      out.push_back(h->m_priority);
    return out;
  }
  EvtMouseData Mouse(float x, float y) {
    EvtMouseData m = {};
    m.button = EVENT_MOUSE_LEFT;
    m.x = x, m.y = y;
    return m;
  }

  HEVENTCONTEXT   m_handle  = 0;
  CurrentContext* m_current = nullptr;
};

}  // namespace

TEST_F(CInputObserverTest, HandlerExistsWhileSomeoneListens) {
  CInputObserver* observer = CInputObserver::Get();
  EXPECT_EQ(CInputObserver::Get(), observer);
  Recorder* a = new Recorder;
  Recorder* b = new Recorder;
  EXPECT_TRUE(Priorities(EVENT_ID_MOUSEDOWN).empty());
  EXPECT_TRUE(observer->Subscribe(INPUTMSG_MOUSEDOWN, a));
  // The first listener brings in one handler at priority 1 and the second shares it. The count
  // therefore stays at 1 when a leaves and drops to 0 with b, the last one listening.
  EXPECT_EQ(Priorities(EVENT_ID_MOUSEDOWN), (std::vector<float>{1.0f}));
  EXPECT_TRUE(observer->Subscribe(INPUTMSG_MOUSEDOWN, b));
  EXPECT_EQ(Priorities(EVENT_ID_MOUSEDOWN).size(), 1u);
  observer->Unsubscribe(INPUTMSG_MOUSEDOWN, a);
  EXPECT_EQ(Priorities(EVENT_ID_MOUSEDOWN).size(), 1u);
  observer->Unsubscribe(INPUTMSG_MOUSEDOWN, b);
  EXPECT_TRUE(Priorities(EVENT_ID_MOUSEDOWN).empty());
  EXPECT_FALSE(observer->Subscribe(0x12345678, a));

  struct { uint32_t messageId, eventId; float priority; } rows[] = {
    {INPUTMSG_KEYDOWN, EVENT_ID_KEYDOWN, 0.0f},  {INPUTMSG_KEYREPEAT, EVENT_ID_KEYREPEAT, -1.0f},
    {INPUTMSG_KEYUP, EVENT_ID_KEYUP, -1.0f},     {INPUTMSG_CHAR, EVENT_ID_CHAR, -1.0f},
    {INPUTMSG_IME, EVENT_ID_IME, 0.0f},          {INPUTMSG_MOUSEUP, EVENT_ID_MOUSEUP, -1.0f},
    {INPUTMSG_MOUSEMOVE, EVENT_ID_MOUSEMOVE, 1.0f},
    {INPUTMSG_MOUSEMOVE_RELATIVE, EVENT_ID_MOUSEMOVE_RELATIVE, 1.0f},
    {INPUTMSG_MOUSEMODE_CHANGED, EVENT_ID_MOUSEMODE_CHANGED, -1.0f},
    {INPUTMSG_MOUSEWHEEL, EVENT_ID_MOUSEWHEEL, -1.0f},
    {INPUTMSG_SIZE, EVENT_ID_SIZE, 0.0f},        {INPUTMSG_FOCUS, EVENT_ID_FOCUS, 0.0f},
  };
  // With a as the sole listener, each row must take its event's list from empty to one handler at
  // the row's priority and back to empty.
  for (const auto& r : rows) {
    observer->Subscribe(r.messageId, a);
    EXPECT_EQ(Priorities(r.eventId), (std::vector<float>{r.priority})) << std::hex << r.messageId;
    observer->Unsubscribe(r.messageId, a);
    EXPECT_TRUE(Priorities(r.eventId).empty());
  }
  a->Release();
  b->Release();
}

TEST_F(CInputObserverTest, MouseMessagesInInterfaceUnits) {
  CInputObserver* observer = CInputObserver::Get();
  Recorder* r = new Recorder;
  observer->Subscribe(INPUTMSG_MOUSEDOWN, r);
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.25f}}) {
    EvtMouseData m = Mouse(x, y);
    EvtDispatch(m_current->Get(), EVENT_ID_MOUSEDOWN, &m);
  }
  ASSERT_EQ(r->mice.size(), 3u);
  // Normalized positions are scaled by 0.8 across and 0.6 up: (1, 1) arrives as (0.8, 0.6), and
  // (0.5, 0.25) as (0.5 x 0.8, 0.25 x 0.6) = (0.4, 0.15).
  EXPECT_FLOAT_EQ(r->mice[1].x, 0.8f);
  EXPECT_FLOAT_EQ(r->mice[1].y, 0.6f);
  EXPECT_FLOAT_EQ(r->mice[2].x, 0.4f);
  EXPECT_FLOAT_EQ(r->mice[2].y, 0.15f);
  EXPECT_EQ(r->mice[0].button, EVENT_MOUSE_LEFT);
  observer->Unsubscribe(INPUTMSG_MOUSEDOWN, r);
  r->Release();
}

TEST_F(CInputObserverTest, DeliveredIdAndKeyPayload) {
  CInputObserver* observer = CInputObserver::Get();
  Recorder* r = new Recorder;
  observer->AddDispatch(INPUTMSG_MOUSEDOWN, 7, r);
  CMouseMsg plain(INPUTMSG_MOUSEDOWN, Mouse(0.0f, 0.0f));
  // Notify is called directly, without an event, so this checks just the id change: the message
  // goes in as INPUTMSG_MOUSEDOWN and reaches the listener as 7.
  observer->Notify(&plain);
  EXPECT_EQ(r->ids, (std::vector<uint32_t>{7}));
  observer->RemoveDispatch(INPUTMSG_MOUSEDOWN, r);

  struct KeyRecorder : CObserverListener {
    int OnObserverMessage(CObserverMsg* msg) override {
      key = static_cast<CKeyMsg*>(msg)->m_data;
      return 1;
    }
    EvtKeyData key = {};
  };
  KeyRecorder* k = new KeyRecorder;
  observer->Subscribe(INPUTMSG_KEYDOWN, k);
  EvtKeyData key = {'A', EVENT_MODIFIER_SHIFT, 0, 1234};
  EvtDispatch(m_current->Get(), EVENT_ID_KEYDOWN, &key);
  EXPECT_EQ(k->key.key, (uint32_t)'A');
  EXPECT_EQ(k->key.time, 1234u);
  observer->Unsubscribe(INPUTMSG_KEYDOWN, k);
  k->Release();
  r->Release();
}

TEST_F(CInputObserverTest, UnsubscribeInsideTheDispatchDropsTheHandler) {
  CInputObserver* observer = CInputObserver::Get();
  Recorder* r = new Recorder;
  r->unsubscribe = true;
  observer->Subscribe(INPUTMSG_MOUSEDOWN, r);
  EvtMouseData m = Mouse(0.5f, 0.5f);
  // The listener takes itself off while the event is still being walked. Once the dispatch
  // returns, both the subscription and the context handler must be gone, and a new subscription
  // must bring back exactly one handler.
  EvtDispatch(m_current->Get(), EVENT_ID_MOUSEDOWN, &m);
  EXPECT_FALSE(observer->IsObserved(INPUTMSG_MOUSEDOWN));
  EXPECT_TRUE(Priorities(EVENT_ID_MOUSEDOWN).empty());
  r->unsubscribe = false;
  observer->Subscribe(INPUTMSG_MOUSEDOWN, r);
  EXPECT_EQ(Priorities(EVENT_ID_MOUSEDOWN).size(), 1u);
  observer->Unsubscribe(INPUTMSG_MOUSEDOWN, r);
  r->Release();
}
