/*
 * Exercises CObserver alone, with plain callbacks and reference-counted listeners registered under
 * one id. The main subject is change during a dispatch: a listener removed from inside its own
 * call must stay alive until that call is over, and a callback added there must wait for the next
 * message. Outside the death test, each observer lives in an inner block, so it is destroyed
 * before ExpectPoolsEmpty checks that the three pools are back to zero.
 */
#include "Event/CObserver.h"

#include "Base/CDataAllocator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t ID = 0x1234;

// Logs ids, runs an optional hook from inside the delivery, and returns a result the test can set.
// The destructor bumps the optional counter, which lets a test see when the last reference is
// gone.
struct Listener : CObserverListener {
  explicit Listener(int* deaths = nullptr) : m_deaths(deaths) {}
  ~Listener() override { if (m_deaths) ++*m_deaths; }
  int OnObserverMessage(CObserverMsg* msg) override {
    ids.push_back(msg->m_id);
    if (onMessage)
      onMessage(msg);
    return result;
  }
  std::vector<uint32_t>              ids;
  std::function<void(CObserverMsg*)> onMessage;
  int                                result   = 1;
  int*                               m_deaths = nullptr;
};

struct CallbackLog {
  std::vector<int> calls;
};
int s_later = 0;
int Later(CObserverMsg*, void*) { ++s_later; return 0; }
int First(CObserverMsg*, void* data) {
  static_cast<CallbackLog*>(data)->calls.push_back(1);
  return 0;
}

CObserver* s_observer = nullptr;
int AddsLater(CObserverMsg*, void*) {
  s_observer->AddCallback(ID, Later, nullptr);
  return 1;
}

void ExpectPoolsEmpty() {
  // Start at 9 so that an output left unwritten fails the checks for 0.
  uint32_t regs = 9, callbacks = 9, dispatches = 9;
  ObserverGetPoolUse(&regs, &callbacks, &dispatches);
  EXPECT_EQ(regs, 0u);
  EXPECT_EQ(callbacks, 0u);
  EXPECT_EQ(dispatches, 0u);
}

}  // namespace

TEST(CObserver, CallbacksAndListenersGetTheMessage) {
  {
    CObserver   observer;
    CallbackLog log, other;
    CObserverMsg msg(ID);
    EXPECT_EQ(observer.NotifyId(ID, &msg), 0);
    observer.AddCallback(ID, First, &log);
    observer.AddCallback(ID, First, &other);   // same function: only the user data changes
    EXPECT_EQ(observer.Notify(&msg), 0);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(other.calls.size(), 1u);

    Listener* l = new Listener;
    observer.AddDispatch(ID, 7, l);
    observer.AddDispatch(ID, 8, l);            // same listener: one registration, new id
    EXPECT_TRUE(observer.IsListening(ID, l));
    EXPECT_FALSE(observer.IsListening(ID + 1, l));
    // One reference from new and one from the registration; the second AddDispatch adds none.
    EXPECT_EQ(l->m_refcount, 2);
    EXPECT_EQ(observer.Notify(&msg), 1);
    EXPECT_EQ(l->ids, (std::vector<uint32_t>{8}));
    // The delivered id is written into the sender's own message, so msg no longer carries ID
    // afterwards.
    EXPECT_EQ(msg.m_id, 8u);
    l->Release();

    // Null stands for whichever callback is registered. The listener still keeps the id observed
    // until it is removed too.
    observer.RemoveCallback(ID, nullptr);
    EXPECT_TRUE(observer.IsObserved(ID));
    observer.RemoveDispatch(ID, nullptr);
    EXPECT_FALSE(observer.IsObserved(ID));
  }
  ExpectPoolsEmpty();
}

TEST(CObserver, SelfUnsubscribeIsDeferredToTheEndOfTheDispatch) {
  int deaths = 0;
  {
    CObserver observer;
    Listener* self  = new Listener(&deaths);
    Listener* after = new Listener;
    uint32_t dispatchesDuring = 0;
    self->onMessage = [&](CObserverMsg*) {
      observer.RemoveDispatch(ID, self);
      EXPECT_EQ(deaths, 0);   // alive while its own call runs
      ObserverGetPoolUse(nullptr, nullptr, &dispatchesDuring);
    };
    observer.AddDispatch(ID, ID, self);
    observer.AddDispatch(ID, ID, after);
    // From here the registrations hold the last references, so removing self would destroy it at
    // once if the observer did not wait: deaths is 0 inside the call and 1 after Notify.
    self->Release();
    after->Release();
    CObserverMsg msg(ID);
    observer.Notify(&msg);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(dispatchesDuring, 2u);   // the record waited for the dispatch to end
    uint32_t dispatches = 0;
    ObserverGetPoolUse(nullptr, nullptr, &dispatches);
    EXPECT_EQ(dispatches, 1u);
    EXPECT_FALSE(observer.IsListening(ID, self));
    observer.Notify(&msg);
    EXPECT_EQ(after->ids.size(), 2u);
  }
  ExpectPoolsEmpty();
}

TEST(CObserver, CallbackAddedDuringDispatchWaitsForTheNextMessage) {
  {
    CObserver observer;
    s_observer = &observer;
    s_later    = 0;
    observer.AddCallback(ID, AddsLater, nullptr);
    CObserverMsg msg(ID);
    EXPECT_EQ(observer.Notify(&msg), 1);
    EXPECT_EQ(s_later, 0);
    // Later runs once for this message. AddsLater runs again too, but adding a callback already
    // present makes no second registration.
    observer.Notify(&msg);
    EXPECT_EQ(s_later, 1);
    s_observer = nullptr;
  }
  ExpectPoolsEmpty();
}

TEST(CObserver, LastUnsubscribeDuringDispatchFreesTheRecordAfterIt) {
  {
    CObserver observer;
    Listener* l = new Listener;
    // Null drops the sole listener while it is being called, so the registration record itself has
    // to outlast the walk.
    l->onMessage = [&](CObserverMsg*) { observer.RemoveDispatch(ID, nullptr); };
    observer.AddDispatch(ID, ID, l);
    l->Release();
    CObserverMsg msg(ID);
    observer.Notify(&msg);
    EXPECT_FALSE(observer.IsObserved(ID));
  }
  ExpectPoolsEmpty();
}

// In a child: the leaked records die with the pools, so the child ends without its exit checks.
TEST(CObserverDeathTest, PoolShutDownReportsLeakedBlocks) {
  // The exit code carries the verdict out of the child: 0 if exactly two leak reports were
  // captured, 1 otherwise.
  EXPECT_EXIT(
      {
        CObserver* leaked = new CObserver;
        leaked->AddCallback(ID, Later, nullptr);
        ReportCapture capture;
        ObserverDestroyPools();
        _exit(capture.Count(DATAALLOCATOR_LEAK) == 2 ? 0 : 1);   // the record and its callback
      },
      testing::ExitedWithCode(0), "");
}
