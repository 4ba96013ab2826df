#include "EvtTestSupport.h"

#include "TestSupport.h"
#include "YErr.h"

#include <cmath>
#include <set>

using namespace evttest;

namespace {

std::vector<uint32_t> g_fired;
uint32_t              g_victim;

void Fire(const EvtIdleData*, void* param) { g_fired.push_back((uint32_t)(uintptr_t)param); }
void Other(const EvtIdleData*, void*) {}
void KillVictim(const EvtIdleData*, void* param) {
  g_fired.push_back((uint32_t)(uintptr_t)param);
  EventKillTimer(g_victim, reinterpret_cast<const void*>(Fire), "victim");
}
void GuidFire(const EvtIdleData* d, void* param, uint64_t guid) {
  EXPECT_FLOAT_EQ(d->seconds, 0.25f);
  *static_cast<uint64_t*>(param) = guid;
}

// Timers act on the current context; the fire pass is the scheduler's.
class EvtTimers : public EvtFixture {
protected:
  void SetUp() override {
    EvtFixture::SetUp();
    m_handle  = EventCreateContextEx(0, nullptr, nullptr, 10, 0);
    m_current = new CurrentContext(m_handle);
    g_fired.clear();
  }
  void TearDown() override {
    delete m_current;
    EvtFixture::TearDown();
  }
  int Process() { return EvtTimerProcess(m_current->Get()); }
  HEVENTCONTEXT   m_handle = 0;
  CurrentContext* m_current = nullptr;
};

}  // namespace

TEST_F(EvtTimers, IdsStartAtOneAndAreReusedAfterFiring) {
  EXPECT_EQ(EventSetTimer(10, Fire, (void*)1), 1u);
  EXPECT_EQ(EventSetTimer(10, Fire, (void*)2), 2u);
  g_fake.now += 10;
  EXPECT_EQ(Process(), 1);
  EXPECT_EQ(g_fired.size(), 2u);   // two timers on one tick fire in one pass
  uint32_t id = EventSetTimer(10, Fire, (void*)3);
  EXPECT_TRUE(id == 1u || id == 2u);
  EXPECT_EQ(EventSetTimer(10, nullptr, nullptr), 0u);
}

TEST_F(EvtTimers, DelayZeroWaitsForThePass) {
  EventSetTimer(0, Fire, (void*)7);
  EXPECT_TRUE(g_fired.empty());
  EXPECT_EQ(EvtTimerNextDelay(m_current->Get(), g_fake.now), 0u);
  Process();
  EXPECT_EQ(g_fired, std::vector<uint32_t>{7});
  EXPECT_EQ(EvtTimerNextDelay(m_current->Get(), g_fake.now), 0xFFFFFFFFu);
}

TEST_F(EvtTimers, KillFromAnotherCallbackInTheSamePassPreventsFiring) {
  EventSetTimer(5, KillVictim, (void*)1);
  g_victim = EventSetTimer(6, Fire, (void*)2);
  g_fake.now += 10;
  Process();
  EXPECT_EQ(g_fired, std::vector<uint32_t>{1});
}

TEST_F(EvtTimers, RemainingTimeAndForms) {
  uint32_t id = EventSetTimer(1500, Fire, nullptr);
  EXPECT_FLOAT_EQ(EventGetTimerRemaining(id), 1.5f);
  uint32_t s = EventSetTimerSeconds(Fire, nullptr, 0.25f);
  EXPECT_FLOAT_EQ(EventGetTimerRemaining(s), 0.25f);
  uint32_t at = EventSetTimerAt(g_fake.now + 40, Fire, nullptr);
  EXPECT_FLOAT_EQ(EventGetTimerRemaining(at), 0.04f);
  uint32_t nan = EventSetTimerSeconds(Fire, nullptr, NAN);
  uint32_t neg = EventSetTimerSeconds(Fire, nullptr, -3.0f);
  uint32_t big = EventSetTimerSeconds(Fire, nullptr, 1e12f);
  EXPECT_EQ(EventGetTimerRemaining(nan), 0.0f);
  EXPECT_EQ(EventGetTimerRemaining(neg), 0.0f);
  EXPECT_FLOAT_EQ(EventGetTimerRemaining(big), (float)(0x7FFFFFFF * 0.001));
  g_fake.now += 1500;
  Process();
  EXPECT_EQ(EventGetTimerRemaining(id), 0.0f);
  EXPECT_EQ(EventGetTimerRemaining(0), 0.0f);

  uint64_t guid = 0;
  EventSetGuidTimer(250, GuidFire, 0x11223344, 0x55667788, &guid);
  g_fake.now += 250;
  Process();
  EXPECT_EQ(guid, 0x5566778811223344ull);
}

TEST_F(EvtTimers, KillStopsATimerAndBadIdsAreIndexErrors) {
  uint32_t id = EventSetTimer(10, Fire, nullptr);
  EventKillTimer(id, reinterpret_cast<const void*>(Fire), "fire");
  EventKillTimer(id, reinterpret_cast<const void*>(Other), "dead: nothing to check");
  g_fake.now += 20;
  Process();
  EXPECT_TRUE(g_fired.empty());

  uint32_t live = EventSetTimer(10, Fire, (void*)9);
  ReportCapture capture;
  EventKillTimer(live + 50, reinterpret_cast<const void*>(Fire), "fire");
  EXPECT_EQ(EventGetTimerRemaining(live + 50), 0.0f);
  EXPECT_EQ(capture.Count(YERR_INDEX), 2u);
  g_fake.now += 10;
  Process();
  EXPECT_EQ(g_fired, std::vector<uint32_t>{9});   // nothing was killed
}

TEST_F(EvtTimers, KillWithTheWrongCallbackIsFatal) {
  uint32_t id = EventSetTimer(10, Fire, nullptr);
  ASSERT_EQ(id, 1u);
  EXPECT_DEATH(EventKillTimer(id, reinterpret_cast<const void*>(Other), "CacheFlush"),
               "Error, attempt to kill eventID 1 with mismatching handler \\(CacheFlush\\)!");
}

TEST_F(EvtTimers, CallbackMaySetAndKillTimersOfItsContext) {
  static uint32_t rearmed;
  rearmed = 0;
  EventSetTimer(0, [](const EvtIdleData*, void*) {
    rearmed = EventSetTimer(250, Fire, (void*)5);
  }, nullptr);
  Process();
  EXPECT_EQ(rearmed, 1u);   // the fired timer's id was freed before its callback ran
  g_fake.now += 249;
  Process();
  EXPECT_TRUE(g_fired.empty());
  g_fake.now += 1;
  Process();
  EXPECT_EQ(g_fired, std::vector<uint32_t>{5});
}

// The fixture's clock is frozen unless a test moves it: a pass that fired a timer re-armed for
// the same tick again would never end.
TEST_F(EvtTimers, SelfRearmWithDelayZeroFiresOncePerPass) {
  static int rearms;
  rearms = 0;
  EvtTimerFunc rearm = [](const EvtIdleData*, void*) {
    ++rearms;
    g_fired.push_back(0);
    EventSetTimer(0, [](const EvtIdleData*, void*) {
      ++rearms;
      EventSetTimer(0, Fire, (void*)1);
    }, nullptr);
  };
  EventSetTimer(0, rearm, nullptr);
  EventSetTimer(0, Fire, (void*)2);   // due on the same tick, behind or ahead of the re-arm
  EXPECT_EQ(Process(), 1);
  EXPECT_EQ(rearms, 1);
  EXPECT_EQ(g_fired.size(), 2u);      // both timers set before the pass fired in it
  EXPECT_EQ(EvtTimerNextDelay(m_current->Get(), g_fake.now), 0u);
  EXPECT_EQ(Process(), 1);
  EXPECT_EQ(rearms, 2);
  EXPECT_EQ(g_fired.size(), 2u);
  EXPECT_EQ(Process(), 1);
  EXPECT_EQ(g_fired, (std::vector<uint32_t>{g_fired[0], g_fired[1], 1}));
  EXPECT_EQ(Process(), 0);
}

TEST_F(EvtTimers, TimerSetInThePassForAnEarlierTickStillFiresInIt) {
  EventSetTimer(0, [](const EvtIdleData* d, void*) {
    EventSetTimerAt(d->now - 1, Fire, (void*)3);
    EventSetTimerAt(d->now, Fire, (void*)4);   // the pass's own tick: next turn
  }, nullptr);
  Process();
  EXPECT_EQ(g_fired, std::vector<uint32_t>{3});
  Process();
  EXPECT_EQ(g_fired, (std::vector<uint32_t>{3, 4}));
}

TEST_F(EvtTimers, KilledWhileWaitingForTheNextPassNeverFires) {
  static uint32_t late;
  late = 0;
  EventSetTimerAt(g_fake.now - 2, [](const EvtIdleData*, void*) { late = EventSetTimer(0, Fire, (void*)5); }, nullptr);
  EventSetTimerAt(g_fake.now, [](const EvtIdleData*, void*) {
    EventKillTimer(late, reinterpret_cast<const void*>(Fire), "late");   // waiting or not, it dies
  }, nullptr);
  Process();
  Process();
  EXPECT_TRUE(g_fired.empty());
  EXPECT_EQ(EvtTimerNextDelay(m_current->Get(), g_fake.now), 0xFFFFFFFFu);
  EXPECT_EQ(EventSetTimer(10, Fire, nullptr), late);   // its id was freed
}

// A pass over more due timers than it takes off the heap at a time, with callbacks that act on
// the timers still waiting in the pass: against a model list kept in due order (all ticks
// distinct), every timer fires in due order, one set for an earlier tick than those waiting
// fires next, a killed one never fires, and every id is free again after the pass.
namespace {

struct PASSMODEL {
  uint32_t                                   base;
  std::vector<std::pair<uint32_t, uint32_t>> waiting;   // (due, param), in due order
  uint32_t                                   ids[2000];
  std::vector<uint32_t>                      expected;
};
PASSMODEL g_pass;

void ModelFire(const EvtIdleData*, void* p);

void ModelAdd(uint32_t param, uint32_t due) {
  g_pass.ids[param] = EventSetTimerAt(due, ModelFire, (void*)(uintptr_t)param);
  auto it = g_pass.waiting.begin();
  while (it != g_pass.waiting.end() && EvtTickDiff(it->first, due) < 0)
    ++it;
  g_pass.waiting.insert(it, {due, param});
}

void ModelKill(uint32_t victim) {
  EventKillTimer(g_pass.ids[victim], reinterpret_cast<const void*>(ModelFire), "victim");
  for (auto it = g_pass.waiting.begin(); it != g_pass.waiting.end(); ++it)
    if (it->second == victim) {
      g_pass.waiting.erase(it);
      return;
    }
}

void ModelFire(const EvtIdleData*, void* p) {
  uint32_t param = (uint32_t)(uintptr_t)p;
  g_fired.push_back(param);
  ASSERT_FALSE(g_pass.waiting.empty());
  g_pass.expected.push_back(g_pass.waiting.front().second);
  g_pass.waiting.erase(g_pass.waiting.begin());
  uint32_t b = g_pass.base;
  switch (param) {
    case 10: ModelKill(11); break;                       // next in the same run
    case 12: ModelKill(90); break;                       // a later run
    case 20: ModelAdd(1000, b + 2 * 20 + 1); break;      // between two waiting timers
    case 30: ModelAdd(1001, b - 7); break;               // earlier than all of them
    case 31: ModelAdd(1002, b + 2 * 150); break;         // behind the last one
    case 34: ModelKill(35), ModelAdd(1003, b + 2 * 35); break;   // the victim's tick
    case 1001: ModelAdd(1004, b - 6); break;             // earlier still, from a late one
    case 63: ModelKill(64), ModelKill(65); break;        // across the end of a run
    default: break;
  }
}

}  // namespace

TEST_F(EvtTimers, LongPassFiresInDueOrderWhileCallbacksSetAndKill) {
  g_pass = {};
  g_pass.base = g_fake.now - 1000;
  const uint32_t count = 150;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t param = (i * 97) % count;   // set out of due order
    ModelAdd(param, g_pass.base + 2 * param);
  }
  EXPECT_EQ(Process(), 1);
  EXPECT_EQ(g_fired, g_pass.expected);
  EXPECT_TRUE(g_pass.waiting.empty());
  EXPECT_EQ(g_fired.size(), count);   // five set in the pass, five killed
  std::set<uint32_t> free;
  for (uint32_t i = 0; i < count + 5; ++i)
    free.insert(EventSetTimer(10, Other, nullptr));
  EXPECT_EQ(free.size(), count + 5);
  EXPECT_EQ(*free.rbegin(), count + 5);   // no id was lost or handed out twice
}

// The heap against a sorted model, pushes and pops interleaved, with ticks on both sides of the
// counter's wrap: every pop takes an entry due no later than all others left.
TEST(EvtTimerHeap, PopsInDueOrderAcrossTheWrap) {
  CEvtTimerHeap heap;
  std::multiset<int32_t> model;   // ticks relative to the base, which sits just below the wrap
  const uint32_t base = 0xFFFFF000u;
  uint32_t x = 12345;
  uint32_t nextId = 1;
  for (int round = 0; round < 4000; ++round) {
    x = x * 1103515245u + 12345u;
    bool push = model.size() < 5 || (x >> 16) % 3 != 0;
    if (push) {
      int32_t rel = (int32_t)((x >> 8) % 20000) - 4000;
      heap.Push(nextId++, base + (uint32_t)rel);
      model.insert(rel);
      continue;
    }
    ASSERT_EQ(heap.Count(), model.size());
    int32_t got = EvtTickDiff(heap.TopDue(), base);
    ASSERT_EQ(got, *model.begin()) << "round " << round;
    model.erase(model.begin());
    heap.Pop();
  }
  while (!model.empty()) {
    ASSERT_EQ(EvtTickDiff(heap.TopDue(), base), *model.begin());
    model.erase(model.begin());
    heap.Pop();
  }
  EXPECT_EQ(heap.Count(), 0u);
  EXPECT_EQ(heap.TopId(), 0u);
}
