// Shared fixture of the event tests: a fake clock whose sleep advances it, a recording fake
// window layer, and a scheduler driven step by step on the test thread.
#pragma once

#include "Event/EvtApi.h"
#include "Event/EvtInt.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace evttest {

struct INPUTRECORD {
  uint32_t kind, a, b, c, d;
};

struct FAKEPLATFORM {
  uint32_t                 now = 1000;
  std::deque<INPUTRECORD>  records;
  int32_t                  cursorX = 0, cursorY = 0;
  std::vector<std::pair<int32_t, int32_t>> cursorMoves;
  EVTCLIENTRECT            client = {0, 0, 800, 600};
  std::vector<int>         relativeModes;
  int                      numLock = 0;
};

inline FAKEPLATFORM g_fake;

inline uint32_t FakeTick() { return g_fake.now; }
inline void     FakeSleep(uint32_t ms) {
  if (ms != 0xFFFFFFFF)
    g_fake.now += ms;
}
inline int FakeInputGet(uint32_t* kind, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
  if (g_fake.records.empty())
    return 0;
  INPUTRECORD r = g_fake.records.front();
  g_fake.records.pop_front();
  *kind = r.kind, *a = r.a, *b = r.b, *c = r.c, *d = r.d;
  return 1;
}
inline void FakeGetCursor(int32_t* x, int32_t* y) { *x = g_fake.cursorX, *y = g_fake.cursorY; }
inline void FakeSetCursor(int32_t x, int32_t y) {
  g_fake.cursorX = x, g_fake.cursorY = y;
  g_fake.cursorMoves.push_back({x, y});
}
inline void     FakeClient(EVTCLIENTRECT* rect) { *rect = g_fake.client; }
inline void     FakeRelative(int on) { g_fake.relativeModes.push_back(on); }
inline int      FakeNumLock() { return g_fake.numLock; }
inline uint32_t FakeCodePage() { return 1252; }

inline const EVTTIMESOURCE  s_fakeTime  = {FakeTick, FakeSleep};
inline const EVTINPUTSOURCE s_fakeInput = {FakeInputGet, FakeGetCursor, FakeSetCursor, FakeClient,
                                           FakeRelative, FakeNumLock, FakeCodePage};

// Makes the context current on the test thread, as a turn would.
class CurrentContext {
public:
  explicit CurrentContext(HEVENTCONTEXT h) {
    CEvtContextRef ref(h);
    m_context = ref.Get();
    PropSelectContext(m_context ? m_context->m_props : nullptr);
    PropSet(PROP_CONTEXT, h);
  }
  ~CurrentContext() { PropSelectContext(nullptr); }
  EvtContext* Get() const { return m_context; }
private:
  EvtContext* m_context;
};

// The fake platform's clock as the time source, the event system started and a context of its own
// current on the test thread: Start in a fixture's set-up, Stop in its tear-down.
class FakeClockContext {
public:
  void Start() {
    g_fake = FAKEPLATFORM();
    EvtSetTimeSource(&s_fakeTime);
    EventInitialize(1, 0);
    m_current = new CurrentContext(EventCreateContextEx(0, nullptr, nullptr, 10, 0));
  }
  void Stop() {
    delete m_current;
    m_current = nullptr;
    EventDestroy();
    EvtSetTimeSource(nullptr);
  }
  EvtContext* Get() const { return m_current->Get(); }

private:
  CurrentContext* m_current = nullptr;
};

class EvtFixture : public testing::Test {
protected:
  void SetUp() override {
    g_fake = FAKEPLATFORM();
    EvtSetTimeSource(&s_fakeTime);
    EvtSetInputSource(&s_fakeInput);
    EventInitialize(1, 0);
    EvtSchedLoopBegin();
  }
  void TearDown() override {
    EvtSchedLoopEnd();
    EventDestroy();
    EventSetCloseQueryCallback(nullptr, nullptr);
    EvtSetInputSource(nullptr);
    EvtSetTimeSource(nullptr);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i)
      EvtSchedLoopStep();
  }
};

}  // namespace evttest
