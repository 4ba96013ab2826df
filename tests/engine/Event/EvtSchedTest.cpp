/*
 * Checks the order and timing of what contexts receive from the scheduler. Tests on the EvtSched
 * fixture step it on the test thread against a fake clock, and their handlers append to a shared
 * log that is compared with an expected sequence. The plain TEST cases initialize the event system
 * themselves and, apart from the death test, run the whole message loop, some with real threads or
 * sockets. Handlers capture nothing, so what they share with a test lives in globals or function
 * statics, which outlive a single run.
 */
#include "EvtTestSupport.h"

#include "Event/EvtInt.h"

#include "Os/OsNet.h"
#include "YErr.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

using namespace evttest;

namespace {

constexpr uint32_t MSG = EVENT_ID_NET_FIRST;

std::vector<std::string> g_log;
// Number of paints seen by the pending-paint test; SetUp resets it together with the log.
int                      g_turn;

void Log(const char* what) {
  g_log.push_back(what);
}

void TimerLog(const EvtIdleData*, void*) { Log("TIMER"); }

int OnPoll(const void*, void*) { Log("POLL"); return 1; }
int OnPaint(const void*, void*) { Log("PAINT"); return 1; }
int OnKey(const void*, void*) { Log("KEY"); return 1; }
int OnClose(const void*, void*) { Log("CLOSE"); return 1; }
// Runs when the context is past closing: a post is refused here, whereas one made right after
// EventCloseCurrentContext is still accepted.
int OnDestroy(const void*, void*) {
  Log("DESTROY");
  EXPECT_EQ(EventPostMessage(0, MSG, "x", 1), 0);   // closed: refused
  return 1;
}
// Posts a successor each time, so the log shows one MSG per turn and a turn takes just what was
// queued before it.
int OnMessage(const void*, void*) {
  Log("MSG");
  EventPostMessage(0, MSG, nullptr, 0);   // arrives next turn
  return 1;
}
// Logs the seconds since the previous idle, then prepares the next turn: a timer 5 ms ahead, which
// is sooner than the 10 ms idle time, and one key record.
int OnIdle(const void* data, void*) {
  char text[32];
  snprintf(text, sizeof text, "IDLE %.3f", static_cast<const EvtIdleData*>(data)->seconds);
  Log(text);
  EventSetTimer(5, TimerLog, nullptr);
  g_fake.records.push_back({EVT_INPUT_KEYDOWN, 'A', 1, 0, 0});
  return 1;
}

// Init handler, run at the start of the context's first turn with that context current, so the
// calls below act on it. The timer, message and key queued here are all served in that same turn.
int RegisterAll(const void*, void*) {
  Log("INIT");
  EventRegister(EVENT_ID_POLL, OnPoll);
  EventRegister(EVENT_ID_IDLE, OnIdle);
  EventRegister(EVENT_ID_PAINT, OnPaint);
  EventRegister(EVENT_ID_KEYDOWN, OnKey);
  // No key-up is ever queued, so later presses of 'A' may count as repeats; sharing the handler
  // logs KEY either way.
  EventRegister(EVENT_ID_KEYREPEAT, OnKey);
  EventRegister(EVENT_ID_CLOSE, OnClose);
  EventRegister(MSG, OnMessage);
  EventSetTimer(0, TimerLog, nullptr);
  EventPostMessage(0, MSG, nullptr, 0);
  g_fake.records.push_back({EVT_INPUT_KEYDOWN, 'A', 1, 0, 0});
  return 1;
}

// The log and the counter are globals that the base fixture knows nothing of, so they are cleared
// here for each test.
class EvtSched : public EvtFixture {
protected:
  void SetUp() override {
    EvtFixture::SetUp();
    g_log.clear();
    g_turn = 0;
  }
};

}  // namespace

// The first turn runs at tick 1000. Its idle handler sets a 5 ms timer, which cuts the 10 ms wait
// short, so the next turns run at 1005 and 1010 and report 0.005 seconds. The clock ends at 1010
// because no wait follows the third turn.
TEST_F(EvtSched, ThreeTurnsRunInOrder) {
  HEVENTCONTEXT h = EventCreateContextEx(1, RegisterAll, OnDestroy, 10, 0);
  ASSERT_NE(h, 0u);
  Steps(3);
  std::vector<std::string> expected = {"INIT",  "TIMER", "KEY", "POLL", "MSG", "IDLE 0.000", "PAINT",
                                       "TIMER", "KEY",   "POLL", "MSG", "IDLE 0.005", "PAINT",
                                       "TIMER", "KEY",   "POLL", "MSG", "IDLE 0.005", "PAINT"};
  EXPECT_EQ(g_log, expected);
  EXPECT_EQ(g_fake.now, 1010u);
}

// Same handlers, but the first argument 0 makes the context non-interactive: KEY and PAINT vanish
// from the log though both are registered. The three records left are one from init and one from
// each of the two idles.
TEST_F(EvtSched, NonInteractiveContextGetsNoInputOrPaint) {
  EventCreateContextEx(0, RegisterAll, nullptr, 10, 0);
  Steps(2);
  std::vector<std::string> expected = {"INIT", "TIMER", "POLL", "MSG", "IDLE 0.000",
                                       "TIMER", "POLL", "MSG", "IDLE 0.005"};
  EXPECT_EQ(g_log, expected);
  EXPECT_EQ(g_fake.records.size(), 3u);   // nobody read the window's records
}

TEST_F(EvtSched, PendingPaintMakesTheNextTurnDueAtOnce) {
  EventCreateContextEx(1, [](const void*, void*) {
    EventRegister(EVENT_ID_PAINT, [](const void*, void*) {
      ++g_turn;
      // Set from inside the paint handler, so the request must survive the end of the paint that
      // makes it. With it pending, four turns run while the clock stays at 1000, despite the 10 ms
      // idle time.
      EvtSchedRunningContext()->m_flags |= EVT_FLAG_PAINTPENDING;
      return 1;
    });
    return 1;
  }, nullptr, 10, 0);
  Steps(4);
  EXPECT_EQ(g_turn, 4);
  EXPECT_EQ(g_fake.now, 1000u);
}

// A single step covers the whole shutdown. PAINT is registered but missing from the log, so a
// context closed in idle skips the paint of that turn.
TEST_F(EvtSched, ClosedInIdleGetsCloseThenMessagesThenDestroy) {
  EventCreateContextEx(1, [](const void*, void*) {
    EventRegister(EVENT_ID_CLOSE, OnClose);
    EventRegister(EVENT_ID_PAINT, OnPaint);
    EventRegister(MSG, [](const void*, void*) { Log("MSG"); return 1; });
    EventRegister(EVENT_ID_IDLE, [](const void*, void*) {
      Log("IDLE");
      EventCloseCurrentContext();
      EXPECT_EQ(EventPostMessage(0, MSG, "x", 1), 1);   // closing still takes posts
      return 1;
    });
    return 1;
  }, OnDestroy, 10, 0);
  Steps(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"IDLE", "CLOSE", "MSG", "DESTROY"}));
  // The only interactive context is gone: the loop is over.
  uint32_t before = g_fake.now;
  // Created after the loop is over, this context never gets its init call: the log keeps its four
  // entries and the clock does not move during the three steps.
  EventCreateContextEx(0, [](const void*, void*) { Log("LATE"); return 1; }, nullptr, 10, 0);
  Steps(3);
  EXPECT_EQ(g_fake.now, before);
  EXPECT_EQ(g_log.size(), 4u);
}

TEST_F(EvtSched, NeverInitializedContextIsInitializedBeforeClose) {
  HEVENTCONTEXT h = EventCreateContextEx(0, [](const void*, void*) { Log("INIT"); return 1; }, OnDestroy, 10, 0);
  {
    // EventRegister acts on the current context, and no turn has made this one current yet. The
    // block ends the selection again before the loop is ended.
    CurrentContext current(h);
    EventRegister(EVENT_ID_CLOSE, OnClose);
  }
  EvtSchedLoopEnd();   // leaves the loop before the context's first turn
  EXPECT_EQ(g_log, (std::vector<std::string>{"INIT", "CLOSE", "DESTROY"}));
  // TearDown ends the loop once more, so it is begun again here to keep the calls paired.
  EvtSchedLoopBegin();
}

// An explicit idle time of 0 is raised to 1. Without one, an interactive context gets 1 and a
// non-interactive one 500.
TEST_F(EvtSched, IdleTimeZeroBecomesOneAndDefaults) {
  HEVENTCONTEXT a = EventCreateContextEx(0, nullptr, nullptr, 0, 0);
  HEVENTCONTEXT b = EventCreateContext(1, nullptr, nullptr);
  HEVENTCONTEXT c = EventCreateContext(0, nullptr, nullptr);
  EXPECT_EQ(EventGetIdleTime(a), 1u);
  EXPECT_EQ(EventGetIdleTime(b), 1u);
  EXPECT_EQ(EventGetIdleTime(c), 500u);
  EventSetIdleTime(20, c);
  EXPECT_EQ(EventGetIdleTime(c), 20u);
}

// 0xFFFFFF00 + 0x200 wraps to 0x100. Compared as plain numbers, that due tick would look long past
// and the timer would fire in the first turn, which the first check rules out.
TEST_F(EvtSched, TimerDueAcrossTheTickWrapFiresAfterIt) {
  g_fake.now = 0xFFFFFF00;
  // Zero stands for "not fired yet", which works because the expected tick is not zero.
  static uint32_t firedAt;
  firedAt = 0;
  EventCreateContextEx(0, [](const void*, void*) {
    EventSetTimer(0x200, [](const EvtIdleData* d, void*) { firedAt = d->now; }, nullptr);
    return 1;
  }, nullptr, 10, 0);
  Steps(1);
  EXPECT_EQ(firedAt, 0u);
  // The timer is 512 ms away, so about 52 turns of 10 ms suffice and 200 is only a bound. Waits of
  // a full 10 ms would overshoot to 0x108.
  for (int i = 0; i < 200 && !firedAt; ++i)
    Steps(1);
  EXPECT_EQ(firedAt, 0x100u);   // the timer shortens the wait to its exact due tick
}

// A runs every 32 ms and B every 8 ms, and each step gives one context its turn. From 0xFFFFFFF0,
// B comes round at 0xFFFFFFF8, 0 and 8 before A is due at 0x10. B is due at 0x10 too, but A goes
// first.
TEST_F(EvtSched, ContextsDueEitherSideOfTheWrapKeepTheirOrder) {
  g_fake.now = 0xFFFFFFF0;
  static std::vector<std::pair<char, uint32_t>> turns;
  turns.clear();
  auto idleA = [](const void*, void*) { turns.push_back({'A', g_fake.now}); return 1; };
  auto idleB = [](const void*, void*) { turns.push_back({'B', g_fake.now}); return 1; };
  EventCreateContextEx(0, [](const void*, void*) { EventRegister(EVENT_ID_IDLE, [](const void*, void*) {
    turns.push_back({'A', g_fake.now}); return 1; }); return 1; }, nullptr, 0x20, 0);
  EventCreateContextEx(0, [](const void*, void*) { EventRegister(EVENT_ID_IDLE, [](const void*, void*) {
    turns.push_back({'B', g_fake.now}); return 1; }); return 1; }, nullptr, 0x08, 0);
  (void)idleA;
  (void)idleB;
  Steps(6);
  std::vector<std::pair<char, uint32_t>> expected = {
      {'A', 0xFFFFFFF0}, {'B', 0xFFFFFFF0}, {'B', 0xFFFFFFF8}, {'B', 0x0}, {'B', 0x8}, {'A', 0x10}};
  EXPECT_EQ(turns, expected);
}

// Counting on from 0xFFFFFFFE gives 0xFFFFFFFF, then 1, since 0 means no context. Restarted at 0,
// the counter finds 1 taken and gives 2. Restarted at 0xFFFFFFFE, it passes the live 0xFFFFFFFF,
// the 0, and the live 1 and 2, and gives 3.
TEST_F(EvtSched, HandlesSkipZeroAndLiveOnesAfterTheWrap) {
  EvtSchedSetHandleCounter(0xFFFFFFFE, 0);
  HEVENTCONTEXT a = EventCreateContext(0, nullptr, nullptr);
  HEVENTCONTEXT b = EventCreateContext(0, nullptr, nullptr);
  EXPECT_EQ(a, 0xFFFFFFFFu);
  EXPECT_EQ(b, 1u);
  EvtSchedSetHandleCounter(0, 1);
  HEVENTCONTEXT c = EventCreateContext(0, nullptr, nullptr);
  EXPECT_EQ(c, 2u);
  EvtSchedSetHandleCounter(0xFFFFFFFE, 1);
  HEVENTCONTEXT d = EventCreateContext(0, nullptr, nullptr);
  EXPECT_EQ(d, 3u);
}

TEST_F(EvtSched, PropertyBlockIsClearedAfterTheTurnAndSharedWithWorkers) {
  static HPROPCONTEXT block;
  static HEVENTCONTEXT seen;
  HEVENTCONTEXT h = EventCreateContextEx(0, [](const void*, void*) {
    // Keeps the context's own block, so that another thread can select it once the turn is over.
    block = PropGetSelectedContext();
    PropSet(5, 77);
    return 1;
  }, nullptr, 10, 0);
  Steps(1);
  // On the test thread nothing stays selected after the turn, so both the property and the current
  // context read as 0.
  EXPECT_EQ(PropGet(PROP_CONTEXT), 0u);
  EXPECT_EQ(EventGetCurrentContext(), 0u);
  std::thread worker([] {
    PropSelectContext(block);
    seen = EventGetCurrentContext();
    EXPECT_EQ(PropGet(5), 77u);
  });
  // The join comes before the check because the worker writes seen without a lock.
  worker.join();
  EXPECT_EQ(seen, h);
}

// EventDoMessageLoop begins and ends the loop itself, so the fixture, which has already begun it,
// cannot be used and the fake clock is installed by hand.
TEST(EvtSchedLoop, ClosingTheOnlyInteractiveContextEndsTheLoop) {
  g_fake = FAKEPLATFORM();
  EvtSetTimeSource(&s_fakeTime);
  EventInitialize(1, 0);
  static int idles;
  idles = 0;
  EventCreateContextEx(1, [](const void*, void*) {
    EventRegister(EVENT_ID_IDLE, [](const void*, void*) {
      if (++idles == 3)
        EventCloseCurrentContext();
      return 1;
    });
    return 1;
  }, nullptr, 10, 0);
  EXPECT_EQ(EventDoMessageLoop(), 0);
  EXPECT_EQ(idles, 3);
  EventDestroy();
  EvtSetTimeSource(nullptr);
}

TEST(EvtSchedLoop, SecondInitializationIsFatal) {
  // The death test runs its statement in a child process, so the parent stays uninitialized and
  // later tests can start the system normally.
  EXPECT_DEATH({
    EventInitialize(1, 0);
    EventInitialize(1, 0);
  }, "IEvtScheduler already initialized");
}

TEST(EvtSchedThreads, PostsFromFourThreadsArriveOnceAndInOrder) {
  constexpr int THREADS = 4, POSTS = 10000;
  struct POST {
    uint32_t thread, seq;
  };
  static std::atomic<int> received;
  // Next sequence number expected from each poster. With a single scheduler thread, only that
  // thread changes it while the loop runs, so it needs no atomic.
  static uint32_t next[THREADS];
  static int      disorder, overfull;
  static HEVENTCONTEXT main;
  static std::vector<std::thread> posters;
  received = 0;
  disorder = overfull = 0;
  for (uint32_t& n : next)
    n = 0;
  EventInitialize(1, 0);
  main = EventCreateContextEx(1, [](const void*, void*) {
    EventRegister(MSG, [](const void* data, void*) {
      const POST* p = static_cast<const POST*>(data);
      if (p->seq != next[p->thread]++)
        ++disorder;
      // The 40000th message ends the loop. Nothing else closes the context, so getting past the
      // loop already means that many arrivals.
      if (++received == THREADS * POSTS)
        EventCloseCurrentContext();
      return 1;
    });
    EventRegister(EVENT_ID_IDLE, [](const void*, void*) {
      if (EvtGetMessageRecycler()->FreeCapacity() < 0)
        ++overfull;
      return 1;
    });
    // Init runs inside the loop, after the create call has returned, so main holds the handle
    // before the first poster reads it.
    for (uint32_t t = 0; t < THREADS; ++t)
      posters.emplace_back([t] {
        for (uint32_t i = 0; i < POSTS; ++i) {
          POST p = {t, i};
          EventPostMessage(main, MSG, &p, sizeof p);
        }
      });
    return 1;
  }, nullptr, 1, 0);
  EventDoMessageLoop();
  for (std::thread& t : posters)
    t.join();
  posters.clear();
  // Every message block went back: the recycler holds at most its maximum of them.
  CDataRecycler* recycler = EvtGetMessageRecycler();
  int            held     = 0;
  void*          block;
  size_t         size;
  // Counting empties the recycler: blocks are taken until none is left. This has to happen before
  // EventDestroy.
  while (recycler->Take(&block, &size)) {
    ++held;
    recycler->Free(block, __FILE__, __LINE__);
  }
  EventDestroy();
  EXPECT_GT(held, 0);
  EXPECT_LE(held, recycler->MaxBlocks());
  EXPECT_EQ(received.load(), THREADS * POSTS);
  EXPECT_EQ(disorder, 0);
  EXPECT_EQ(overfull, 0);
  for (uint32_t n : next)
    EXPECT_EQ(n, (uint32_t)POSTS);
}

TEST(EvtSchedThreads, SeveralSchedulerThreadsShareTheContexts) {
  // Guards the set of thread ids, which poll handlers on several threads insert into; the counters
  // are atomic and need no lock.
  static std::mutex lock;
  static std::set<std::thread::id> threads;
  static std::atomic<int> turns, destroyed;
  threads.clear();
  turns = destroyed = 0;
  EventInitialize(3, 0);
  // Contexts go to the least-loaded attached thread: let the workers attach first (bounded).
  for (int i = 0; i < 500 && EvtSchedAttachedThreads() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(EvtSchedAttachedThreads(), 3u);
  auto init = [](const void*, void*) {
    EventRegister(EVENT_ID_POLL, [](const void*, void*) {
      ++turns;
      std::lock_guard<std::mutex> g(lock);
      threads.insert(std::this_thread::get_id());
      return 1;
    });
    return 1;
  };
  for (int i = 0; i < 6; ++i)
    EventCreateContextEx(0, init, [](const void*, void*) { ++destroyed; return 1; }, 1, 0);
  // Closing this interactive context ends the loop. It has no destroy handler, so destroyed counts
  // just the six others, which never close themselves and are destroyed at shutdown.
  EventCreateContextEx(1, [](const void*, void*) {
    EventRegister(EVENT_ID_IDLE, [](const void*, void*) {
      // On a busy machine the contexts may take a while to spread; wait for that, bounded.
      size_t seen;
      {
        std::lock_guard<std::mutex> g(lock);
        seen = threads.size();
      }
      // Ends after more than 300 polls once two threads have been seen, or gives up after 50000,
      // in which case the last check fails.
      if (turns.load() > 300 && (seen >= 2 || turns.load() > 50000))
        EventCloseCurrentContext();
      return 1;
    });
    return 1;
  }, nullptr, 1, 0);
  EventDoMessageLoop();
  EventDestroy();
  EXPECT_EQ(destroyed.load(), 6);
  EXPECT_GE(threads.size(), 2u);
}

// With the network-pump flag the loop waits by serving the socket layer, so a layer started
// without worker threads delivers its events on the scheduler's thread.
TEST(EvtSchedPump, TheLoopServesTheSocketLayerWhileItWaits) {
  static std::string     received;
  static std::thread::id where;
  static int             turns;
  received.clear();
  turns = 0;
  ASSERT_EQ(OsNetInitialize(OSNET_OPT_PUMP, OSNET_BASE | OSNET_LISTEN | OSNET_CONNECT), 1);
  // Binding to port 0 lets the system pick a free port. getsockname reads it back, and the probe
  // is closed so that the listener can take that port.
  int         probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family      = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(probe, (sockaddr*)&addr, sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(probe, (sockaddr*)&addr, &len);
  close(probe);
  auto onEvent = [](NETCONN*, const NETADDRBLOCK*, uint32_t event, uintptr_t, const void* data, uint32_t length,
                    uint32_t* consumed) {
    if (event == OSNET_EVENT_DATA) {
      // TCP may split the four bytes over several events, so the data is appended and compared as
      // a whole.
      received.append(static_cast<const char*>(data), length);
      where     = std::this_thread::get_id();
      *consumed = length;
    }
    return 1;
  };
  ASSERT_EQ(OsNetListen(ntohs(addr.sin_port), onEvent, 0), 1);
  int peer = socket(AF_INET, SOCK_STREAM, 0);
  // The kernel completes the connection and buffers the bytes by itself, so these blocking calls
  // return although nothing serves the socket layer yet.
  ASSERT_EQ(connect(peer, (sockaddr*)&addr, sizeof addr), 0);
  ASSERT_EQ(send(peer, "ping", 4, 0), 4);

  // The second argument is the network-pump flag; the other tests pass 0.
  EventInitialize(1, 1);
  EventCreateContextEx(0, [](const void*, void*) {
    EventRegister(EVENT_ID_IDLE, [](const void*, void*) {
      // The context is not interactive, so the loop is stopped by an explicit shutdown request
      // instead of by closing it.
      if (received == "ping" || ++turns > 500)   // bounded: about 5 s of 10 ms turns
        EventRequestShutdown();
      return 1;
    });
    return 1;
  }, nullptr, 10, 0);
  EventDoMessageLoop();
  EventDestroy();
  close(peer);
  OsNetDestroy(OSNET_BASE | OSNET_LISTEN | OSNET_CONNECT);
  EXPECT_EQ(received, "ping");
  EXPECT_EQ(where, std::this_thread::get_id());
}

// Two threads, four light contexts placed alternately (1 and 3 on the main thread, 2 and 4 on the
// other). When 2 and 4 close, the main thread, loaded well above the emptied one, earns migration
// credits, and the next time it puts back one of its contexts that context moves over. After one
// move the loads are equal, so the other context stays: exactly one moves, and none moves before
// the other thread has emptied.
TEST(EvtSchedThreads, MigrationCreditsMoveOneContextToAnEmptiedThread) {
  struct CTX {
    // Turns of one context, split by the thread they ran on; a count in onOther means the context
    // has moved.
    std::atomic<int> onMain{0}, onOther{0};
  };
  static CTX               ctx[2];
  // polls counts only turns taken after both closers are gone, as its increment sits behind the
  // test of closed.
  static std::atomic<int>  closed, polls, earlyMoves;
  static std::thread::id   mainThread;
  for (CTX& c : ctx)
    c.onMain = c.onOther = 0;
  closed = polls = earlyMoves = 0;
  mainThread = std::this_thread::get_id();
  EventInitialize(2, 0);
  for (int i = 0; i < 500 && EvtSchedAttachedThreads() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(EvtSchedAttachedThreads(), 2u);

  auto poll = [](const void*, void* param) {
    CTX& c = *static_cast<CTX*>(param);
    if (std::this_thread::get_id() == mainThread) {
      ++c.onMain;
    } else {
      ++c.onOther;
      // Until both closers have been destroyed, the other thread is not empty, so a turn there
      // counts as a move made too soon.
      if (closed.load() < 2)
        ++earlyMoves;
    }
    // A bounded run: 200 turns after both closed, or give up after 20000.
    if ((closed.load() == 2 && ++polls > 200) || c.onMain.load() + c.onOther.load() > 20000)
      EventRequestShutdown();
    return 1;
  };
  // The init handlers below capture nothing and cannot reach the local poll, so they read it from
  // this static.
  static EvtHandlerFunc s_poll;
  s_poll = poll;
  // Used as an init handler: the context closes itself in its first turn, and its destroy handler
  // then raises closed.
  auto closer = [](const void*, void*) {
    EventCloseCurrentContext();
    return 1;
  };
  auto counted = [](const void*, void*) {
    ++closed;
    return 1;
  };
  auto first = [](const void*, void*) {
    EventRegisterEx(EVENT_ID_POLL, s_poll, &ctx[0], 0.0f);
    return 1;
  };
  auto third = [](const void*, void*) {
    EventRegisterEx(EVENT_ID_POLL, s_poll, &ctx[1], 0.0f);
    return 1;
  };
  // The creation order decides the placement, since each context goes to the least-loaded thread.
  // Creating first and third back to back would put them on different threads.
  EventCreateContextEx(0, first, nullptr, 1, 0);     // main thread
  EventCreateContextEx(0, closer, counted, 1, 0);    // the other
  EventCreateContextEx(0, third, nullptr, 1, 0);     // main thread
  EventCreateContextEx(0, closer, counted, 1, 0);    // the other
  EventDoMessageLoop();
  EventDestroy();

  EXPECT_EQ(closed.load(), 2);
  EXPECT_EQ(earlyMoves.load(), 0);
  EXPECT_GT(ctx[0].onMain.load(), 0);
  EXPECT_GT(ctx[1].onMain.load(), 0);
  // Each comparison adds 0 or 1, so the sum is 0 if neither context moved and 2 if both did.
  EXPECT_EQ((ctx[0].onOther.load() > 0) + (ctx[1].onOther.load() > 0), 1);   // exactly one moved
}
