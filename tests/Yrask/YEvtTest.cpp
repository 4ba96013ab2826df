#include "YEvt.h"

#include "YErr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t TYPE = 0x54455354;   // 'TEST'

// Each dispatch carries one of these; handlers append their letter.
struct Trace {
  std::string calls;
  int         breakAt = 0;   // letter whose handler breaks the chain
};

void Record(void* data, char letter) {
  Trace* t = static_cast<Trace*>(data);
  t->calls += letter;
  if (t->breakAt == letter)
    YEvtBreakHandlerChain(data);
}

void A(void* d) { Record(d, 'A'); }
void B(void* d) { Record(d, 'B'); }
void C(void* d) { Record(d, 'C'); }

// Every test works on its own subject and leaves the registry empty.
class YEvtRegistry : public testing::Test {
protected:
  void TearDown() override {
    while (YEvtUnregisterAll(TYPE, m_subject)) {
    }
  }
  std::string Dispatch(uint32_t id, int breakAt = 0, int* result = nullptr) {
    Trace t;
    t.breakAt = breakAt;
    int r     = YEvtDispatch(TYPE, m_subject, id, &t);
    if (result)
      *result = r;
    return t.calls;
  }
  uintptr_t m_subject = 0x1000;
};

TEST_F(YEvtRegistry, NewestFirstAndBreakStopsOlder) {
  EXPECT_EQ(1, YEvtRegisterHandler(TYPE, m_subject, 7, 0, A));
  EXPECT_EQ(1, YEvtRegisterHandler(TYPE, m_subject, 7, 0, B));
  EXPECT_EQ(1, YEvtRegisterHandler(TYPE, m_subject, 8, 0, C));
  int result = 0;
  EXPECT_EQ("BA", Dispatch(7, 0, &result));
  EXPECT_EQ(1, result);
  EXPECT_EQ("B", Dispatch(7, 'B'));
  // The break belonged to the dispatch that ended: the next one runs in full.
  EXPECT_EQ("BA", Dispatch(7));
  EXPECT_EQ("C", Dispatch(8));
}

TEST_F(YEvtRegistry, DispatchWithoutHandlerReturnsZero) {
  int result = 1;
  EXPECT_EQ("", Dispatch(7, 0, &result));
  EXPECT_EQ(0, result);
  YEvtRegisterHandler(TYPE, m_subject, 8, 0, A);
  EXPECT_EQ("", Dispatch(7, 0, &result));
  EXPECT_EQ(0, result);
  // Another subject and another type are other keys.
  Trace t;
  EXPECT_EQ(0, YEvtDispatch(TYPE, m_subject + 1, 8, &t));
  EXPECT_EQ(0, YEvtDispatch(TYPE + 1, m_subject, 8, &t));
  EXPECT_EQ("", t.calls);
}

TEST_F(YEvtRegistry, BreakOutsideADispatchIsForgotten) {
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, A);
  Trace t;
  EXPECT_EQ(1, YEvtBreakHandlerChain(&t));
  EXPECT_EQ(1, YEvtDispatch(TYPE, m_subject, 7, &t));
  EXPECT_EQ("A", t.calls);
}

TEST_F(YEvtRegistry, UnregisterByHandlerAndById) {
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, A);
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, B);
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, C);
  EXPECT_EQ(0, YEvtUnregisterHandler(TYPE, m_subject, 8, A));
  EXPECT_EQ(0, YEvtUnregisterHandler(TYPE, m_subject + 1, 7, A));
  EXPECT_NE(0, YEvtUnregisterHandler(TYPE, m_subject, 7, B));
  EXPECT_EQ(0, YEvtUnregisterHandler(TYPE, m_subject, 7, B));
  EXPECT_EQ("CA", Dispatch(7));
  EXPECT_NE(0, YEvtUnregisterHandler(TYPE, m_subject, 7, nullptr));
  EXPECT_EQ("", Dispatch(7));
  EXPECT_NE(0, YEvtUnregisterAll(TYPE, m_subject));
  EXPECT_EQ(0, YEvtUnregisterAll(TYPE, m_subject));
}

// Handlers that change the registry while the dispatch runs.
uintptr_t g_subject;

void SelfRemoving(void* d) {
  Record(d, 'S');
  YEvtUnregisterHandler(TYPE, g_subject, 7, SelfRemoving);
}

void Registering(void* d) {
  Record(d, 'R');
  YEvtRegisterHandler(TYPE, g_subject, 7, 0, C);   // newer: not seen by this dispatch
}

void Popping(void* d) {
  Record(d, 'P');
  YEvtPopHandlers(TYPE, g_subject);
}

TEST_F(YEvtRegistry, HandlersMayChangeTheRegistryWhileTheyRun) {
  g_subject = m_subject;
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, A);
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, B);
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, SelfRemoving);
  EXPECT_EQ("SBA", Dispatch(7));
  EXPECT_EQ("BA", Dispatch(7));

  YEvtRegisterHandler(TYPE, m_subject, 7, 0, Registering);
  EXPECT_EQ("RBA", Dispatch(7));
  EXPECT_EQ("CRBA", Dispatch(7));
}

TEST_F(YEvtRegistry, PopDuringDispatchGoesOnInTheRestoredSet) {
  g_subject = m_subject;
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, A);
  YEvtPushHandlers(TYPE, m_subject);
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, B);
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, Popping);
  EXPECT_EQ("PA", Dispatch(7));
  EXPECT_EQ("A", Dispatch(7));
}

TEST_F(YEvtRegistry, PushRegisterPopRestoresTheOldSet) {
  EXPECT_EQ(0, YEvtPushHandlers(TYPE, m_subject));   // nothing to save yet
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, A);
  YEvtRegisterHandler(TYPE, m_subject, 8, 0, B);
  EXPECT_NE(0, YEvtPushHandlers(TYPE, m_subject));
  EXPECT_EQ("A", Dispatch(7));   // the copy holds the old handlers
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, C);
  YEvtUnregisterHandler(TYPE, m_subject, 8, B);
  EXPECT_EQ("CA", Dispatch(7));
  EXPECT_EQ("", Dispatch(8));
  EXPECT_NE(0, YEvtPopHandlers(TYPE, m_subject));
  EXPECT_EQ("A", Dispatch(7));
  EXPECT_EQ("B", Dispatch(8));
}

TEST_F(YEvtRegistry, PopWithNothingSavedRemovesThePair) {
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, A);
  EXPECT_NE(0, YEvtPopHandlers(TYPE, m_subject));
  EXPECT_EQ("", Dispatch(7));
  EXPECT_EQ(0, YEvtPopHandlers(TYPE, m_subject));
  EXPECT_EQ(0, YEvtPushHandlers(TYPE, m_subject));
  EXPECT_EQ(0, YEvtUnregisterAll(TYPE, m_subject));
}

// Enough handlers and keys to grow the tables several times: order and content survive.
int g_order[300];
int g_calls;

template <int N>
void Numbered(void*) {
  g_order[g_calls++] = N;
}

template <int... N>
void RegisterNumbered(uintptr_t subject, uint32_t id, std::integer_sequence<int, N...>) {
  (YEvtRegisterHandler(TYPE, subject, id, 0, Numbered<N>), ...);
}

TEST_F(YEvtRegistry, GrowingTablesKeepNewestFirst) {
  for (uint32_t id = 0; id < 40; ++id)   // spread entries over many chains
    YEvtRegisterHandler(TYPE, m_subject, id, 0, A);
  RegisterNumbered(m_subject, 5, std::make_integer_sequence<int, 100>());
  for (uintptr_t s = 1; s <= 50; ++s)    // and many key nodes
    YEvtRegisterHandler(TYPE, m_subject + 0x100000 * s, 5, 0, B);
  YEvtPushHandlers(TYPE, m_subject);
  g_calls = 0;
  Trace t;
  EXPECT_EQ(1, YEvtDispatch(TYPE, m_subject, 5, &t));
  ASSERT_EQ(100, g_calls);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(99 - i, g_order[i]);
  EXPECT_EQ("A", t.calls);   // the id's older handler comes last
  for (uintptr_t s = 1; s <= 50; ++s) {
    Trace u;
    EXPECT_EQ(1, YEvtDispatch(TYPE, m_subject + 0x100000 * s, 5, &u));
    EXPECT_EQ("B", u.calls);
    EXPECT_NE(0, YEvtUnregisterAll(TYPE, m_subject + 0x100000 * s));
  }
}

// Two handlers present from the start must be called exactly once per dispatch, whatever the
// other threads add to and remove from the same chain meanwhile; a thread's own handler,
// registered around its dispatch, is called at least by that dispatch.
constexpr int THREADS = 4;
std::atomic<int> g_base;
std::atomic<int> g_own[THREADS];
std::atomic<int> g_ownByOwner[THREADS];

void Base(void*) { g_base.fetch_add(1); }

template <int I>
void Own(void* data) {
  g_own[I].fetch_add(1);
  if (*static_cast<int*>(data) == I)
    g_ownByOwner[I].fetch_add(1);
}

TEST_F(YEvtRegistry, ConcurrentDispatchAndRegistrationKeepCounts) {
  constexpr int ROUNDS = 2000;
  const YEVTHANDLER own[THREADS] = {Own<0>, Own<1>, Own<2>, Own<3>};
  g_base = 0;
  for (int i = 0; i < THREADS; ++i)
    g_own[i] = g_ownByOwner[i] = 0;
  YEvtRegisterHandler(TYPE, m_subject, 1, 0, Base);
  YEvtRegisterHandler(TYPE, m_subject, 1, 0, Base);
  uintptr_t subject = m_subject;
  std::atomic<int> dispatched{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < THREADS; ++i) {
    threads.emplace_back([i, subject, &own, &dispatched] {
      for (int r = 0; r < ROUNDS; ++r) {
        YEvtRegisterHandler(TYPE, subject, 1, 0, own[i]);
        YEvtRegisterHandler(TYPE, subject, 1 + 64 * (i + 1), 0, own[i]);   // same chain, other id
        int me = i;
        dispatched += YEvtDispatch(TYPE, subject, 1, &me);
        YEvtUnregisterHandler(TYPE, subject, 1, own[i]);
        YEvtUnregisterHandler(TYPE, subject, 1 + 64 * (i + 1), own[i]);
        YEvtRegisterHandler(TYPE, subject + 1 + i, 1, 0, own[i]);          // key nodes come and go
        YEvtUnregisterAll(TYPE, subject + 1 + i);
      }
    });
  }
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(THREADS * ROUNDS, dispatched.load());
  EXPECT_EQ(2 * THREADS * ROUNDS, g_base.load());
  for (int i = 0; i < THREADS; ++i) {
    EXPECT_EQ(ROUNDS, g_ownByOwner[i].load());
    EXPECT_GE(g_own[i].load(), ROUNDS);
  }
  g_base = 0;
  int none = -1;
  EXPECT_EQ(1, YEvtDispatch(TYPE, subject, 1, &none));
  EXPECT_EQ(2, g_base.load());   // only the two first handlers are left
}

TEST_F(YEvtRegistry, DestroyEmptiesAndTheRegistryComesBack) {
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, A);
  YEvtDestroy();
  EXPECT_EQ("", Dispatch(7));
  YEvtRegisterHandler(TYPE, m_subject, 7, 0, B);
  EXPECT_EQ("B", Dispatch(7));
}

TEST(YEvtDeathTest, BadArgumentsAreParameterErrors) {
  YErrSetNoLogs(1);   // the reports need no log files
  EXPECT_DEATH(YEvtRegisterHandler(TYPE, 1, 1, 0, nullptr), "handler");
  EXPECT_DEATH(YEvtRegisterHandler(TYPE, 1, 1, 2, A), "!flags");
  YErrSetNoLogs(0);
}

}  // namespace
