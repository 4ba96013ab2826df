/*
 * Runs the asynchronous file reader against a real 4096-byte file, with its seeks and reads routed
 * through two wrapper functions. The wrappers note the offset of each read, can hold the worker
 * until a gate opens and can fail one chosen offset, so the tests can fix the queue order instead
 * of relying on timing. The fixture writes and opens the file, installs the wrappers and then
 * starts the reader; teardown opens the gate, drains the queue and undoes this. Requests keep
 * their own callback count and status for the tests to compare after a wait or a poll.
 */
#include "Services/AsyncFileRead.h"

#include "Os/OSSystem.h"
#include "TestSupport.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t CHUNK = 16;

// The facade wrapper: records the order of reads by offset, can hold the worker at a gate and
// can fail the read at one offset.
std::mutex            s_orderLock;
std::vector<int32_t>  s_order;
std::atomic<bool>     s_gateOpen{true};
std::atomic<int>      s_readsStarted{0};
std::atomic<int32_t>  s_failOffset{-1};
// Not atomic: WrapSeek writes it and WrapRead uses it, so a request's seek and read must follow
// each other on one thread.
int32_t               s_lastSeek = 0;

uint32_t WrapSeek(FILE2REC* file, int32_t distance, int32_t* high, uint32_t method) {
  s_lastSeek = distance;
  return YFileSetFilePointer(file, distance, high, method);
}

int WrapRead(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead, FILEOVERLAPPED* overlapped) {
  // Counted before the gate, so WaitForReads can return while this read is still held and not yet
  // in s_order.
  ++s_readsStarted;
  while (!s_gateOpen.load())
    OsSleep(1);
  {
    std::lock_guard<std::mutex> guard(s_orderLock);
    s_order.push_back(s_lastSeek);
  }
  if (s_lastSeek == s_failOffset.load()) {
    *bytesRead = 0;
    return 0;
  }
  return YFileReadFile(file, buffer, count, bytesRead, overlapped);
}

const ASYNCFILEREADPROCS s_wrapped = {WrapSeek, WrapRead};

// The object holds pointers to this record and its bytes, so the record must stay in place until
// the object is destroyed.
struct REQUEST {
  CAsyncObject* object = nullptr;
  int           calls  = 0;
  int32_t       status = ASYNCREAD_PENDING;
  uint8_t       bytes[CHUNK] = {};
};

int         s_sleepInCallbackMs = 0;
int         s_totalCalls        = 0;

void Loaded(void* arg) {
  REQUEST* r = static_cast<REQUEST*>(arg);
  ++r->calls;
  ++s_totalCalls;
  r->status = r->object->status;
  if (s_sleepInCallbackMs)
    OsSleep(s_sleepInCallbackMs);
}

std::vector<int32_t> Order() {
  std::lock_guard<std::mutex> guard(s_orderLock);
  return s_order;
}

void WaitForReads(int count) {
  while (s_readsStarted.load() < count)
    OsSleep(1);
}

class AsyncFileRead : public testing::Test {
protected:
  void SetUp() override {
    s_order.clear();
    s_gateOpen = true;
    s_readsStarted = 0;
    s_failOffset = -1;
    s_sleepInCallbackMs = 0;
    s_totalCalls = 0;
    FILE* f = fopen(m_dir.File("data.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 4096; ++i)
      fputc(i & 0xFF, f);
    fclose(f);
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    ASSERT_TRUE(YFileOpenFile("data.bin", &m_file));
    AsyncFileReadSetFileProcs(&s_wrapped);
    AsyncFileReadInitialize();
  }
  void TearDown() override {
    // The gate opens first: a worker still looping in WrapRead would keep the wait below from ever
    // ending.
    s_gateOpen = true;
    AsyncFileReadWaitAll();
    // Tests that destroy an object themselves set the pointer to null, which keeps it from being
    // destroyed twice here.
    for (REQUEST& r : m_requests)
      if (r.object)
        AsyncFileReadDestroyObject(r.object);
    AsyncFileReadDestroy();
    AsyncFileReadSetFileProcs(nullptr);
    YFileCloseFile(m_file);
    YFileDestroy();
  }
  // Request i reads CHUNK bytes at i * CHUNK.
  REQUEST& Make(int i) {
    // Takes i below 64. The old pointer is overwritten, so a slot may be reused only after its
    // object was destroyed.
    REQUEST& r = m_requests[i];
    r.object = AsyncFileReadCreateObject();
    r.object->file   = m_file;
    r.object->offset = i * (int32_t)CHUNK;
    r.object->buffer = r.bytes;
    r.object->size   = CHUNK;
    r.object->userArg = &r;
    r.object->userPostloadCallback = Loaded;
    return r;
  }
  REQUEST& Queue(int i) {
    REQUEST& r = Make(i);
    AsyncFileReadObject(r.object);
    return r;
  }

  TempDir   m_dir;
  FILE2REC* m_file = nullptr;
  REQUEST   m_requests[64];
};

CAsyncObject* s_queueOnPoll = nullptr;
// Queues the object before opening the gate, so it is already waiting in the queue when the worker
// finishes the held read and picks the next one.
void OpenGateOnPoll() {
  if (s_queueOnPoll) {
    AsyncFileReadObject(s_queueOnPoll);
    s_queueOnPoll = nullptr;
  }
  s_gateOpen = true;
}

}  // namespace

TEST_F(AsyncFileRead, WaitReadsTheBytesAndReturnsAtOnceWhenLoaded) {
  REQUEST& r = Queue(3);
  AsyncFileReadWait(r.object);
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.status, ASYNCREAD_OK);
  EXPECT_EQ(r.object->bytesRead, CHUNK);
  // Request 3 covers offsets 48 to 63 and the file holds i & 0xFF, so the bytes run from 48 to 63.
  EXPECT_EQ(r.bytes[0], 3 * CHUNK);
  EXPECT_EQ(r.bytes[CHUNK - 1], 4 * CHUNK - 1);
  AsyncFileReadWait(r.object);   // already loaded
  EXPECT_EQ(r.calls, 1);

  REQUEST& later = Queue(4);
  AsyncFileReadWait(later.object);
  EXPECT_EQ(later.calls, 1);
  EXPECT_FALSE(AsyncFileReadIsBusy());
}

TEST_F(AsyncFileRead, WaitMovesAQueuedRequestToTheHead) {
  // The wait runs this callback, which opens the gate; nothing else here does, so the worker would
  // otherwise stay on request 0.
  AsyncFileReadRegisterPollCallback(OpenGateOnPoll);
  s_gateOpen = false;
  Queue(0);
  // Request 0 must be in the worker's hands before the others are queued, which makes it the first
  // entry in the order.
  WaitForReads(1);
  for (int i = 1; i <= 50; ++i)
    Queue(i);
  AsyncFileReadWait(m_requests[50].object);
  EXPECT_EQ(m_requests[50].calls, 1);
  AsyncFileReadWaitAll();
  std::vector<int32_t> order = Order();
  ASSERT_EQ(order.size(), 51u);
  EXPECT_EQ(order[0], 0);
  // Request 50 (offset 800) overtakes 1 to 49, which then continue in the order they were queued.
  EXPECT_EQ(order[1], 50 * (int32_t)CHUNK);
  EXPECT_EQ(order[2], 1 * (int32_t)CHUNK);
}

TEST_F(AsyncFileRead, RequestQueuedWhileWaitedForGoesToTheHead) {
  EXPECT_EQ(AsyncFileReadRegisterPollCallback(OpenGateOnPoll), 1u);
  EXPECT_EQ(AsyncFileReadRegisterPollCallback(OpenGateOnPoll), 1u);
  s_gateOpen = false;
  Queue(0);
  WaitForReads(1);
  for (int i = 1; i <= 5; ++i)
    Queue(i);
  // Made but not queued: the wait below starts on an object the reader has not been given, and the
  // poll callback queues it midway.
  s_queueOnPoll = Make(9).object;
  AsyncFileReadWait(m_requests[9].object);
  EXPECT_EQ(m_requests[9].calls, 1);
  AsyncFileReadWaitAll();
  std::vector<int32_t> order = Order();
  ASSERT_EQ(order.size(), 7u);
  EXPECT_EQ(order[1], 9 * (int32_t)CHUNK);
}

TEST_F(AsyncFileRead, DestroyedRequestsAreNeitherReadNorCalledBack) {
  s_gateOpen = false;
  Queue(0);
  WaitForReads(1);
  REQUEST& queued = Queue(1);
  // The worker is held on request 0, so this one is still queued and is removed before its read
  // starts.
  AsyncFileReadDestroyObject(queued.object);
  queued.object = nullptr;
  s_gateOpen = true;
  REQUEST& finished = Queue(2);
  // With request 1 gone, the second read to start can only be request 2. No poll or wait has
  // delivered its callback yet, so destroying it now must suppress that.
  WaitForReads(2);
  AsyncFileReadDestroyObject(finished.object);   // waits out a read in progress
  finished.object = nullptr;
  AsyncFileReadWaitAll();
  EXPECT_EQ(Order(), (std::vector<int32_t>{0, 2 * (int32_t)CHUNK}));
  EXPECT_EQ(m_requests[0].calls, 1);
  EXPECT_EQ(queued.calls, 0);
  EXPECT_EQ(finished.calls, 0);

  // A recycled request comes back cleared.
  CAsyncObject* again = AsyncFileReadCreateObject();
  EXPECT_EQ(again->file, nullptr);
  EXPECT_EQ(again->isLoaded, 0);
  EXPECT_EQ(again->priority, 1);
  AsyncFileReadDestroyObject(again);
}

TEST_F(AsyncFileRead, PollStopsAfterItsBudget) {
  for (int i = 0; i < 3; ++i)
    Queue(i);
  WaitForReads(3);
  OsSleep(50);   // the worker files the last read as done
  // Each callback outlasts the budget on its own (a sleep never ends early), so every poll
  // delivers exactly one read however loaded the machine is.
  s_sleepInCallbackMs = ASYNCREAD_POLLBUDGETMS + 5;
  for (int polls = 1; polls <= 3; ++polls) {
    AsyncFileReadPoll(nullptr, nullptr);
    EXPECT_EQ(s_totalCalls, polls);
  }
}

TEST_F(AsyncFileRead, WaitAllEmptiesEverything) {
  for (int i = 0; i < 20; ++i)
    Queue(i);
  // Holds however fast the worker is: nothing has polled, so even finished reads still have
  // callbacks to deliver.
  EXPECT_TRUE(AsyncFileReadIsBusy());
  AsyncFileReadWaitAll();
  EXPECT_FALSE(AsyncFileReadIsBusy());
  EXPECT_EQ(s_totalCalls, 20);
  EXPECT_EQ(Order().size(), 20u);
}

TEST_F(AsyncFileRead, FailedReadsAreCalledBackOnceWithTheirStatus) {
  s_failOffset = 2 * (int32_t)CHUNK;
  REQUEST& bad   = Queue(2);
  REQUEST& good  = Queue(3);
  REQUEST& short_ = Make(5);
  // Asks for 16 bytes at 4092, where 4 remain, so the read succeeds but comes up short.
  short_.object->offset = 4096 - 4;   // four bytes before the end
  AsyncFileReadObject(short_.object);
  REQUEST& seek = Make(6);
  seek.object->offset = -100;
  AsyncFileReadObject(seek.object);
  AsyncFileReadWaitAll();
  EXPECT_EQ(bad.calls, 1);
  EXPECT_EQ(bad.status, ASYNCREAD_READFAILED);
  EXPECT_EQ(good.status, ASYNCREAD_OK);
  EXPECT_EQ(short_.calls, 1);
  EXPECT_EQ(short_.status, ASYNCREAD_SHORT);
  EXPECT_EQ(short_.object->bytesRead, 4u);
  EXPECT_EQ(seek.calls, 1);
  EXPECT_EQ(seek.status, ASYNCREAD_SEEKFAILED);
}

TEST_F(AsyncFileRead, MissingFieldsAreAssertions) {
  // The reader's worker runs: a child that forks it along cannot start threads of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct { const char* field; void (*clear)(CAsyncObject*); } rows[] = {
    {"object->file",   [](CAsyncObject* o) { o->file = nullptr; }},
    {"object->buffer", [](CAsyncObject* o) { o->buffer = nullptr; }},
    {"object->size",   [](CAsyncObject* o) { o->size = 0; }},
    {"object->userPostloadCallback", [](CAsyncObject* o) { o->userPostloadCallback = nullptr; }},
    {"!object->isLoaded", [](CAsyncObject* o) { o->isLoaded = 1; }},
  };
  for (const auto& row : rows) {
    REQUEST& r = Make(10);
    row.clear(r.object);
    // The failing call runs in a child process, so in this process the object was never queued and
    // can be destroyed normally.
    EXPECT_DEATH(AsyncFileReadObject(r.object), row.field);
    AsyncFileReadDestroyObject(r.object);
    r.object = nullptr;
  }
  EXPECT_DEATH(AsyncFileReadWait(nullptr), "object");
  REQUEST& freed = Make(11);
  AsyncFileReadDestroyObject(freed.object);
  // The pointer is used after its destruction on purpose: the object is kept for recycling, and
  // the wait must recognise it as free.
  EXPECT_DEATH(AsyncFileReadWait(freed.object), "ASYNCLIST_FREE");
  freed.object = nullptr;
}
