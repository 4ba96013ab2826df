// Helpers of the network tests: a response that records every callback, polling waits, and
// loopback addresses of this process's own (so fixed ports such as 9090 and 9100 can be bound by
// tests running side by side).
#pragma once

#include "Base/CDataStore.h"
#include "Net/NetClient/QorConnection.h"
#include "TestPeer.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// 127.x.y.z from the process id (never 127.0.0.1).
inline std::string ProcessLoopback() {
  uint32_t pid = (uint32_t)getpid() % 0xFFFFFE + 2;
  return "127." + std::to_string((pid >> 16) & 255) + "." + std::to_string((pid >> 8) & 255) + "." +
         std::to_string(pid & 255);
}

// Polls until done() or the time is up.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  // Measured on the real clock, so advancing a test clock does not shorten it. The condition is
  // checked before the time, so it runs at least once even with a time-out of 0.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Callbacks append from network threads while a test reads, so the list is guarded by m_lock.
// Events are never removed, which makes counts cover the object's whole life.
class RecordingResponse : public QorConnectionResponse {
public:
  enum Kind { Message, Connected, ConnectFailed, Disconnected, Raw, Drained };
  struct Event {
    Kind           kind;
    testpeer::Bytes bytes;
    // Set for Connected events and null otherwise; just the pointer is kept.
    QorConnection* accepted;
  };

  void OnMessage(QorConnection*, uint32_t, CDataStore* msg) override {
    const void* data;
    uint32_t    size;
    msg->GetBufferParams(&data, &size, nullptr);
    Add({Message, testpeer::Bytes((const uint8_t*)data, (const uint8_t*)data + size), nullptr});
    // Called after Add() has released the lock, so the hook may use Count() or Messages(). It is
    // read without the lock, so set it before messages can arrive.
    if (onMessage)
      onMessage();
  }
  void OnConnect(QorConnection*, QorConnection* accepted, uint32_t, const NETADDR*) override {
    Add({Connected, {}, accepted});
  }
  void OnConnectFailed(QorConnection*, uint32_t, const NETADDR*) override {
    // Stored before Add(), whose lock makes it visible to a test that has waited for the
    // ConnectFailed event.
    callbackThreadIsWorker = IsWorker();
    Add({ConnectFailed, {}, nullptr});
  }
  void OnDisconnect(QorConnection*, uint32_t, const NETADDR*) override { Add({Disconnected, {}, nullptr}); }
  void OnRawData(QorConnection*, uint32_t, const uint8_t* bytes, uint32_t count) override {
    Add({Raw, testpeer::Bytes(bytes, bytes + count), nullptr});
  }
  void OnQueueDrained(QorConnection*) override { Add({Drained, {}, nullptr}); }

  size_t Count(Kind kind) {
    std::lock_guard<std::mutex> guard(m_lock);
    size_t n = 0;
    for (const Event& e : m_events)
      n += e.kind == kind;
    return n;
  }
  // Counts from the first event, not from the call, so earlier events satisfy it too. The count is
  // repeated here because Count() would lock m_lock a second time.
  bool WaitFor(Kind kind, size_t count = 1, int timeoutMs = 5000) {
    std::unique_lock<std::mutex> held(m_lock);
    return m_changed.wait_for(held, std::chrono::milliseconds(timeoutMs), [&] {
      size_t n = 0;
      for (const Event& e : m_events)
        n += e.kind == kind;
      return n >= count;
    });
  }
  std::vector<testpeer::Bytes> Messages() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<testpeer::Bytes> out;
    for (const Event& e : m_events)
      if (e.kind == Message)
        out.push_back(e.bytes);
    return out;
  }
  // Returns a copy, so it can be walked while callbacks keep adding.
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
  }

  std::function<void()> onMessage;
  bool                  callbackThreadIsWorker = false;

private:
  static bool IsWorker() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    // Recognizes the thread by its name, so renaming that network thread would turn this false.
    return std::string(name) == "Net Thread 0";
  }
  void Add(Event e) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(std::move(e));
    m_changed.notify_all();
  }
  std::mutex              m_lock;
  std::condition_variable m_changed;
  std::vector<Event>      m_events;
};
