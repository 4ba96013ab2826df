// ScrnPerf: the performance stream. A sender thread "PerfLog" resolves the host, connects with
// the byte 0x8E, sends the hello and the category names, and then sends whatever is queued in the
// ring, gathered into sends of up to SCRN_PERF_BATCH_BYTES: one system call for a hundred or more
// packets, the bytes on the wire those of one send per packet. Any thread queues values and
// texts; a message is dropped while the stream is not connected or the ring is full. The sender
// drains every SCRN_PERF_DRAIN_MS, or at once when the ring is half full, so that queueing takes
// no system call.
//
// Threads: the ring positions and the enabled and connected flags are atomics (release on write,
// acquire on read). The ring's writers hold s_ringLock (a spin lock: it is held for a copy of a
// hundred bytes); only the sender thread reads it. The
// connection is guarded by s_connLock (exclusive to store or remove it, shared to send). The
// socket layer's callbacks run on its threads; they hold s_callbackLock while they act and ignore
// a stream that has been stopped since they were started (its generation), so nothing of a stopped
// stream is touched after ScrnPerfServerStop returns.
#include "Scrn/ScrnPerf.h"

#include "Os/OSSystem.h"
#include "Os/OsNet.h"
#include "Os/Time.h"
#include "YErr.h"
#include "YLock.h"
#include "YMem.h"
#include "YRWLock.h"
#include "YReg.h"
#include "YStr.h"
#include "YThread.h"

#include <cstdlib>
#include <cstring>
#include <sched.h>

namespace {

constexpr uint32_t NET_BITS      = OSNET_BASE | OSNET_LISTEN;
constexpr uint32_t NAME_BUFFER   = 256;

// Writers of the ring hold it for a few dozen instructions: a failed try spins on the word and
// yields the processor now and then, so a holder that was preempted gets to run. Taking it is one
// locked instruction and releasing it a plain store.
class CRingLock {
public:
  void              Enter() {
    while (m_held.exchange(1, std::memory_order_acquire))
      WaitFree();
  }
  void              Leave() { m_held.store(0, std::memory_order_release); }

private:
  void              WaitFree() {
    for (uint32_t spins = 1; m_held.load(std::memory_order_relaxed); ++spins) {
      if (spins % 64 == 0)
        sched_yield();
      else
        __builtin_ia32_pause();
    }
  }
  std::atomic<uint32_t> m_held{0};
};

struct CStream {
  char              host[SCRN_PERF_HOST_CHARS];
  uint16_t          port;
  YEvent*           connected;
  YEvent*           shutdown;
  YEvent*           data;
  YThread*          thread;
  uint8_t*          ringBytes;     // the ring, then the sender's batch
  CScrnPerfRing*    ring;
  NETCONN*          conn;
  uint32_t          address;       // network order, from the lookup
};

CStream               s_stream;
CRingLock             s_ringLock;
YCritSect             s_callbackLock;
YRWLock               s_connLock;
std::atomic<int>      s_startCount{0};
std::atomic<int>      s_enabled{0};
std::atomic<int>      s_connected{0};
std::atomic<uint32_t> s_generation{1};
std::atomic<uint32_t> s_dropped{0};
std::atomic<int>      s_dataSignalled{0};
std::atomic<int>      s_draining{0};  // the sender is taking packets out of the ring or sending them
uint64_t              s_sequence;     // under s_ringLock; 0 at program start
double                s_microsecondsPerTick;   // set before the sender starts

// Little-endian fields, each one store (the host is little-endian: see ScrnPerfQueueValues).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the wire's byte order is the host's");
void Put16(uint8_t* p, uint32_t v) { uint16_t w = (uint16_t)v; memcpy(p, &w, 2); }
void Put32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }
void Put64(uint8_t* p, uint64_t v) { memcpy(p, &v, 8); }

void PutHeader(uint8_t* header, uint16_t type, uint32_t total, uint64_t stamp, uint64_t sequence, uint32_t size) {
  header[0] = SCRN_PERF_MAGIC;
  header[1] = 1;
  Put16(header + 2, total);
  Put64(header + 4, stamp);
  Put64(header + 12, sequence);
  Put32(header + 20, 1);
  Put16(header + 24, type);
  Put16(header + 26, size);
}

// Microseconds of the processor's counter, in double: exact to the microsecond for years of
// uptime (a 32-bit float would lose a third of a millisecond after an hour).
uint64_t TimeStamp() {
  return (uint64_t)((double)OsGetProcessorTicks() * s_microsecondsPerTick);
}

void SetTickRate() {
  uint64_t perSecond    = OsGetProcessorTicksPerSecond();
  s_microsecondsPerTick = perSecond ? 1e6 / (double)perSecond : 0.0;
}

// ---- connection ---------------------------------------------------------------------------------
NETCONN* TakeConnection() {
  s_connLock.Enter(1);
  NETCONN* conn = s_stream.conn;
  s_stream.conn = nullptr;
  s_connLock.Leave(1);
  return conn;
}

// A connection the layer reported closed is only released.
void DropConnection(NETCONN* conn, bool close = true) {
  if (!conn)
    return;
  if (close)
    OsNetConnClose(conn);
  OsNetConnRelease(conn);
}

void SendShared(const void* bytes, uint32_t count, void*) {
  s_connLock.Enter(0);
  if (s_stream.conn)
    OsNetSend(s_stream.conn, bytes, count);
  s_connLock.Leave(0);
}

void LookupDone(const NETADDR* addrs, uint32_t count, uintptr_t generation) {
  TYLockGuard<YCritSect> guard(s_callbackLock);
  if (generation != s_generation.load())
    return;
  if (!count) {
    s_stream.shutdown->Set();
    return;
  }
  s_stream.address = OsNetGetAddress(&addrs[0], nullptr);
  s_stream.connected->Set();
}

int ConnectionEvent(NETCONN* conn, const NETADDRBLOCK*, uint32_t event, uintptr_t generation, const void*,
                    uint32_t length, uint32_t* consumed) {
  TYLockGuard<YCritSect> guard(s_callbackLock);
  bool current = generation == s_generation.load();
  switch (event) {
    case OSNET_EVENT_CONNECTED:
      if (!current)
        return 0;   // a stopped stream's connection: refused, and closed by the layer
      s_connLock.Enter(1);
      s_stream.conn = OsNetConnAddRef(conn);
      s_connLock.Leave(1);
      // The flag before the event: the sender queues the names as soon as it wakes.
      s_connected.store(1, std::memory_order_release);
      s_stream.connected->Set();
      return 1;
    case OSNET_EVENT_DATA:
      *consumed = length;   // the monitoring host has nothing to say
      return 1;
    case OSNET_EVENT_CLOSED:
      if (!current)
        return 1;
      s_stream.shutdown->Set();
      DropConnection(TakeConnection(), false);
      s_connected.store(0, std::memory_order_release);
      return 1;
    case OSNET_EVENT_FAILED:
      if (current)
        s_stream.shutdown->Set();
      return 1;
    default:
      return 1;
  }
}

// Waits for the connected or the shutdown event; true for the connected one.
bool WaitConnected() {
  YSyncObject* objects[2] = {s_stream.connected, s_stream.shutdown};
  return YSyncObject::WaitMultiple(2, objects, 0, YWAIT_INFINITE) == 0;
}

void SendHello() {
  char user[NAME_BUFFER] = "", computer[NAME_BUFFER] = "";
  uint32_t userSize = sizeof user, computerSize = sizeof computer;
  if (!OsGetUserName(user, &userSize))
    user[0] = 0;
  if (!OsGetComputerName(computer, &computerSize))
    computer[0] = 0;
  // Longer names are cut to what the hello's buffers hold.
  user[SCRN_PERF_USER_CHARS]         = 0;
  computer[SCRN_PERF_COMPUTER_CHARS] = 0;
  uint32_t userLength = (uint32_t)strlen(user), computerLength = (uint32_t)strlen(computer);
  uint8_t  hello[4 + SCRN_PERF_USER_CHARS + 1 + SCRN_PERF_COMPUTER_CHARS + 1];
  uint32_t total = userLength + computerLength + 6;
  hello[0] = SCRN_PERF_MAGIC;
  hello[1] = 0;
  Put16(hello + 2, total);
  memcpy(hello + 4, user, userLength + 1);
  memcpy(hello + 4 + userLength + 1, computer, computerLength + 1);
  SendShared(hello, total, nullptr);
}

// beforeEnabled: the sender's names, queued while no other thread can queue anything.
void QueueMessage(uint16_t type, const void* payload, uint32_t size, bool beforeEnabled = false);
void SignalData();

void QueueNames() {
  uint8_t  payload[512];
  uint32_t size = 0;
  for (uint32_t c = 0; c < SCRN_PERF_CATEGORIES; ++c) {
    const char* name = ScrnPerfCategoryName(c);
    uint32_t    n    = (uint32_t)strlen(name) + 1;
    memcpy(payload + size, name, n);
    size += n;
  }
  QueueMessage(ScrnPerfMsg_Names, payload, size, true);
}

// Resolves, connects, says hello and queues the names; false (silently) on any failure. The names
// are queued before the stream is enabled, so they are the first message after the hello and
// never find the ring filled by other threads.
bool Connect(uint32_t generation) {
  s_stream.connected->Reset();
  if (!OsNetLookupAsync(s_stream.host, s_stream.port, LookupDone, generation))
    return false;
  if (!WaitConnected())
    return false;
  s_stream.connected->Reset();
  const uint8_t first = SCRN_PERF_CONNECT_BYTE;
  OsNetConnectAsync(s_stream.address, s_stream.port, ConnectionEvent, generation, &first, 1);
  if (!WaitConnected())
    return false;
  SendHello();
  QueueNames();
  s_enabled.store(1, std::memory_order_release);
  return true;
}

uint32_t SenderThread(void* param) {
  uint32_t generation = (uint32_t)(uintptr_t)param;
  if (!Connect(generation))
    return 0;
  // Drain, then sleep until the shutdown, a filling ring or the next drain time.
  YSyncObject*   objects[2] = {s_stream.shutdown, s_stream.data};
  CScrnPerfBatch batch(s_stream.ringBytes + SCRN_PERF_RING_BYTES, SCRN_PERF_BATCH_BYTES, SendShared, nullptr);
  for (;;) {
    s_draining.store(1, std::memory_order_relaxed);
    s_stream.ring->Drain(CScrnPerfBatch::Add, &batch);
    batch.Flush();
    s_draining.store(0, std::memory_order_release);
    uint32_t woken = YSyncObject::WaitMultiple(2, objects, 0, SCRN_PERF_DRAIN_MS);
    if (woken != 1 && woken != YWAIT_TIMEOUT)
      break;
    s_dataSignalled.store(0);
    s_stream.data->Reset();
  }
  DropConnection(TakeConnection());
  OsOutputDebugString("Exiting perf-server thread");
  return 0;
}

// "host" or "host:port".
void ParseHost(const char* value) {
  YStrCopy(s_stream.host, value, sizeof s_stream.host);
  s_stream.port = SCRN_PERF_PORT;
  char* colon = strrchr(s_stream.host, ':');
  if (!colon || !colon[1] || strspn(colon + 1, "0123456789") != strlen(colon + 1))
    return;
  long port = strtol(colon + 1, nullptr, 10);
  if (port <= 0 || port > 65535)
    return;
  s_stream.port = (uint16_t)port;
  *colon = 0;
}

// Inlined into each caller, so that a message of constant size is copied without a call.
[[gnu::always_inline]] inline void QueueMessage(uint16_t type, const void* payload, uint32_t size, bool beforeEnabled) {
  uint32_t total = SCRN_PERF_HEADER_BYTES + size;
  if (!YASSERTTEXT(total < SCRN_PERF_PACKET_LIMIT, "packetSize < 65532"))
    return;
  if ((!beforeEnabled && !s_enabled.load(std::memory_order_acquire)) || !s_connected.load(std::memory_order_acquire)) {
    s_dropped.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  uint64_t stamp   = TimeStamp();
  uint32_t free    = 0;
  bool     written = false;
  {
    TYLockGuard<CRingLock> guard(s_ringLock);
    CScrnPerfRing* ring = s_stream.ring;
    // The header is written where it goes: a copy of a header just built on the stack would
    // read back bytes still on their way to memory, which stalls the load.
    if (uint8_t* at = ring ? ring->Reserve(total) : nullptr) {
      PutHeader(at, type, total, stamp, s_sequence, size);
      memcpy(at + SCRN_PERF_HEADER_BYTES, payload, size);
      ring->Commit(total, &free);
      written = true;
    } else if (ring) {
      uint8_t header[SCRN_PERF_HEADER_BYTES];
      PutHeader(header, type, total, stamp, s_sequence, size);
      written = ring->Write(header, sizeof header, payload, size, &free);
    }
    s_sequence += written;
  }
  if (!written) {
    s_dropped.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // The sender drains on its own every few milliseconds; it is woken only for a ring that fills
  // up, and once until it wakes, so queueing a message costs no system call.
  if (free < SCRN_PERF_RING_BYTES / 2 && !s_dataSignalled.load(std::memory_order_relaxed) &&
      !s_dataSignalled.exchange(1))
    SignalData();
}

// Under the ring's lock: the events live while the ring does (the stop clears the ring first).
void SignalData() {
  TYLockGuard<CRingLock> guard(s_ringLock);
  if (s_stream.ring && s_stream.ring->Free() < SCRN_PERF_RING_BYTES / 2)
    s_stream.data->Set();
  else
    s_dataSignalled.store(0);
}

}  // namespace

// ---- the ring ------------------------------------------------------------------------------------
uint32_t CScrnPerfRing::Free() const {
  return FreeBetween(m_read.load(std::memory_order_acquire), m_write.load(std::memory_order_acquire));
}

void CScrnPerfRing::Put(uint32_t at, const void* data, uint32_t count) {
  uint32_t first = SCRN_PERF_RING_BYTES - at < count ? SCRN_PERF_RING_BYTES - at : count;
  memcpy(m_bytes + at, data, first);
  if (count > first)
    memcpy(m_bytes, static_cast<const uint8_t*>(data) + first, count - first);
}

bool CScrnPerfRing::Write(const void* head, uint32_t headSize, const void* body, uint32_t bodySize,
                          uint32_t* freeAfter) {
  uint32_t entry = 4 + headSize + bodySize;
  uint32_t write = EntryStart(entry);
  if (write == RING_FULL)
    return false;
  if (write + entry <= SCRN_PERF_RING_BYTES) {
    uint8_t* at = m_bytes + write;
    Put32(at, entry);
    memcpy(at + 4, head, headSize);
    if (bodySize)
      memcpy(at + 4 + headSize, body, bodySize);
  } else {
    uint8_t word[4];
    Put32(word, entry);
    Put(write, word, 4);
    Put((write + 4) % SCRN_PERF_RING_BYTES, head, headSize);
    if (bodySize)
      Put((write + 4 + headSize) % SCRN_PERF_RING_BYTES, body, bodySize);
  }
  uint32_t end = (write + entry) % SCRN_PERF_RING_BYTES;
  m_write.store(end, std::memory_order_release);
  if (freeAfter)
    *freeAfter = FreeAfter(end);
  return true;
}

void CScrnPerfRing::Drain(SENDPROC send, void* param) {
  uint32_t read = m_read.load(std::memory_order_relaxed);
  while (read != m_write.load(std::memory_order_acquire)) {
    if (SCRN_PERF_RING_BYTES - read < 4)
      read = 0;
    const uint8_t* p = m_bytes + read;
    uint32_t entry = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    if (!YASSERTTEXT(entry > 4 && entry < SCRN_PERF_RING_BYTES, "entry > 4 && entry < 65536"))
      return;
    uint32_t remaining = SCRN_PERF_RING_BYTES - read;
    if (remaining >= entry) {
      send(p + 4, entry - 4, param);
    } else if (remaining > 4) {
      send(p + 4, remaining - 4, param);
      send(m_bytes, entry - remaining, param);
    } else {
      send(m_bytes, entry - 4, param);
    }
    read = (read + entry) % SCRN_PERF_RING_BYTES;
    m_read.store(read, std::memory_order_release);
  }
}

// ---- the stream's interface ----------------------------------------------------------------------
// The floats go as they lie in memory: little-endian IEEE words, as the wire has them.
void ScrnPerfQueueValues(const float sample[SCRN_PERF_CATEGORIES]) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && sizeof(float) == 4, "little-endian floats");
  QueueMessage(ScrnPerfMsg_Values, sample, 4 * SCRN_PERF_CATEGORIES);
}

void ScrnPerfSendText(const char* text) {
  if (!text)
    return;
  char cut[SCRN_PERF_TEXT_CHARS + 1];
  YStrCopy(cut, text, sizeof cut);
  QueueMessage(ScrnPerfMsg_Text, cut, (uint32_t)strlen(cut) + 1);
}

int ScrnPerfServerStart() {
  if (s_startCount.fetch_add(1) + 1 > 1)
    return 1;
  char value[SCRN_PERF_HOST_CHARS] = "";
  if (!YRegLoadString(SCRN_PERF_KEY, SCRN_PERF_VALUE, 0, value, sizeof value)) {
    value[0] = 0;
    YRegSaveString(SCRN_PERF_KEY, SCRN_PERF_VALUE, 0, "");
  }
  if (!value[0]) {
    s_startCount.fetch_sub(1);
    return 0;
  }
  ParseHost(value);
  SetTickRate();
  OsNetInitialize(0, NET_BITS);
  s_stream.ringBytes = static_cast<uint8_t*>(YMemAlloc(SCRN_PERF_RING_BYTES + SCRN_PERF_BATCH_BYTES, __FILE__, __LINE__, 0));
  s_stream.connected = new YEvent(1, 0);
  s_stream.shutdown  = new YEvent(1, 0);
  s_stream.data      = new YEvent(1, 0);
  s_stream.conn      = nullptr;
  s_dataSignalled.store(0);
  {
    TYLockGuard<CRingLock> guard(s_ringLock);
    s_stream.ring = new CScrnPerfRing(s_stream.ringBytes);
  }
  s_stream.thread = new YThread;
  uint32_t generation = s_generation.load();
  if (!YThread::Create(SenderThread, (void*)(uintptr_t)generation, s_stream.thread, "PerfLog")) {
    delete s_stream.thread;
    s_stream.thread = nullptr;
  }
  return 1;
}

int ScrnPerfServerStop() {
  int count = s_startCount.load();
  while (count > 0 && !s_startCount.compare_exchange_weak(count, count - 1)) {
  }
  if (count != 1)
    return 1;
  s_enabled.store(0, std::memory_order_release);
  s_connected.store(0, std::memory_order_release);
  OsOutputDebugString("Closing perf-server connection");
  if (!YASSERTTEXT(s_stream.shutdown, "s_ProfShutdownEvent"))
    return 1;
  {
    TYLockGuard<YCritSect> guard(s_callbackLock);
    s_generation.fetch_add(1);
    s_stream.shutdown->Set();
  }
  if (s_stream.thread) {
    s_stream.thread->Wait(YWAIT_INFINITE);
    delete s_stream.thread;
    s_stream.thread = nullptr;
  }
  DropConnection(TakeConnection());
  {
    TYLockGuard<CRingLock> guard(s_ringLock);
    delete s_stream.ring;
    s_stream.ring = nullptr;
  }
  YMemFree(s_stream.ringBytes, __FILE__, __LINE__, 0);
  s_stream.ringBytes = nullptr;
  {
    TYLockGuard<YCritSect> guard(s_callbackLock);
    for (YEvent** e : {&s_stream.connected, &s_stream.shutdown, &s_stream.data}) {
      delete *e;
      *e = nullptr;
    }
  }
  OsNetDestroy(NET_BITS);
  return 1;
}

void ScrnPerfServerFlush() {
  {
    TYLockGuard<CRingLock> guard(s_ringLock);
    if (!s_stream.ring || !s_stream.data)
      return;
    s_dataSignalled.store(1);
    s_stream.data->Set();
  }
  // The sender empties the ring as soon as it runs: yield to it for two milliseconds before
  // sleeping a millisecond at a time, so a flush on a busy machine does not wait out whole sleeps.
  // The ring is read before the flag: an empty ring was emptied by a drain that set the flag
  // first, so the flag is either still set or cleared after the drain's last send.
  auto drained = [] {
    return (s_stream.ring->Free() == SCRN_PERF_RING_BYTES && !s_draining.load(std::memory_order_acquire)) ||
           !ScrnPerfServerConnected();
  };
  for (uint32_t start = OsGetAsyncTimeMs(); !drained() && OsGetAsyncTimeMs() - start < 2;)
    OsSleep(0);
  for (int i = 0; i < 1000 && !drained(); ++i)
    OsSleep(1);
}

uint32_t ScrnPerfServerDropped() {
  return s_dropped.load();
}

int ScrnPerfServerConnected() {
  return s_enabled.load(std::memory_order_acquire) && s_connected.load(std::memory_order_acquire);
}
