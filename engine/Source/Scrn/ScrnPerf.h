// ScrnPerf: the performance overlay and the performance stream.
//
// The overlay samples the CPU time of 20 profiling categories every frame (from the engine's
// activities), keeps an eight-frame history with an average and a held, decaying peak per
// category, and formats eleven lines of frame rate, memory, device counters and category times.
// The stream sends the samples, with the category names and free texts, over TCP to a monitoring
// host named by the setting "Engine PerfServer" of the key "Internal" ("host" or "host:port",
// port 6123 by default). The stream is off unless that setting names a host; it carries the
// user's and the computer's names in clear, so point it only at a host you trust.
#pragma once

#include "Scrn/Scrn.h"
#include "YRgn.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SCRN_PERF_CATEGORIES   = 20;
constexpr uint32_t SCRN_PERF_HISTORY      = 8;
constexpr uint32_t SCRN_PERF_PEAK_HOLD    = 64;       // frames a peak is held before it decays
constexpr uint32_t SCRN_PERF_LINES        = 11;
constexpr uint32_t SCRN_PERF_LINE_CHARS   = 512;      // terminator included
constexpr uint32_t SCRN_PERF_MODES        = 3;        // ms per frame, percentage CPU, calls per frame
constexpr uint32_t SCRN_PERF_ACTIVITY     = 18;       // the overlay's own profiling activity
constexpr uint32_t SCRN_PERF_TEXT_COLOR   = 0xFFFFFF00;   // opaque yellow
constexpr uint32_t SCRN_PERF_TEXT_FLAGS   = 0x54;
constexpr float    SCRN_PERF_PRIORITY     = 2.0f;
constexpr uint32_t SCRN_PERF_LAYER_FLAGS  = 0x3;      // transparent, orthographic
constexpr float    SCRN_PERF_LINE_STEP    = 0.025f;

// The stream.
inline constexpr char SCRN_PERF_KEY[]     = "Internal";
inline constexpr char SCRN_PERF_VALUE[]   = "Engine PerfServer";
constexpr uint32_t SCRN_PERF_HOST_CHARS   = 64;       // terminator included
constexpr uint16_t SCRN_PERF_PORT         = 6123;
constexpr uint8_t  SCRN_PERF_CONNECT_BYTE = 0x8E;
constexpr uint8_t  SCRN_PERF_MAGIC        = 0xAB;
constexpr uint32_t SCRN_PERF_HEADER_BYTES = 28;
constexpr uint32_t SCRN_PERF_PACKET_LIMIT = 65532;    // packets stay below
constexpr uint32_t SCRN_PERF_TEXT_CHARS   = 255;
constexpr uint32_t SCRN_PERF_USER_CHARS   = 15;       // names are cut to these
constexpr uint32_t SCRN_PERF_COMPUTER_CHARS = 31;
constexpr uint32_t SCRN_PERF_RING_BYTES   = 65536;
constexpr uint32_t SCRN_PERF_DRAIN_MS     = 5;        // the sender drains at least this often
constexpr uint32_t SCRN_PERF_BATCH_BYTES  = 16384;    // the sender's sends gather up to this much

enum EScrnPerfMessage { ScrnPerfMsg_Values = 1, ScrnPerfMsg_Names = 2, ScrnPerfMsg_Text = 3 };

// ---- types -----------------------------------------------------------------------------------
// Writes the eleventh overlay line (at most size characters with the terminator).
typedef void (*SCRNPERFCUSTOMLINE)(char* buffer, uint32_t size, void* param);

struct CScrnPerfCategory {
  float             history[SCRN_PERF_HISTORY];
  float             average;
  float             peak;
  uint32_t          hold;
};

// What the overlay knows of the frame besides the categories.
struct CScrnPerfFrame {
  uint32_t          counters[13];     // the device's performance counters of the last frame
  uint32_t          api;              // 0 OpenGL, 1 Direct3D
  size_t            heapBytes;        // in use, over every heap
  size_t            heapCommitted;
  float             soundCpu;         // percent
};

// The queue of the stream: entries of a 32-bit size word (4 + the packet) and the packet, written
// under the caller's lock by any thread and read by one. An entry's size word never straddles the
// end (fewer than 4 bytes there are skipped); its packet may wrap to the start. A write needs room
// for the entry and any skipped tail strictly below the free space, so a full ring never looks
// empty and no queued byte is overwritten.
class CScrnPerfRing {
public:
  typedef void (*SENDPROC)(const void* bytes, uint32_t count, void* param);

  explicit          CScrnPerfRing(uint8_t* storage) : m_bytes(storage) {}
  // false: no room, nothing written. Writers hold one lock.
  bool              Write(const void* packet, uint32_t size) { return Write(packet, size, nullptr, 0, nullptr); }
  // The same with the packet in two pieces (a header and its payload). *freeAfter, when asked
  // for, is at most the free space left: it comes from the reader's position last looked at,
  // looked at again when that leaves less than half the ring.
  bool              Write(const void* head, uint32_t headSize, const void* body, uint32_t bodySize,
                          uint32_t* freeAfter);
  // Room for a packet of `size` bytes in one piece at the write position: where its bytes go,
  // or null when the ring has no room or the packet would wrap (then Write places it). Commit
  // queues it; *freeAfter as for Write. Writers hold their lock from one to the other.
  // Both inline: the queueing of a message is a few dozen instructions around them.
  uint8_t*          Reserve(uint32_t size) {
    uint32_t entry = 4 + size;
    uint32_t write = EntryStart(entry);
    if (write == RING_FULL || write + entry > SCRN_PERF_RING_BYTES)
      return nullptr;
    m_reserved  = write;
    uint8_t* at = m_bytes + write;
    memcpy(at, &entry, 4);
    return at + 4;
  }
  void              Commit(uint32_t size, uint32_t* freeAfter) {
    uint32_t end = (m_reserved + 4 + size) % SCRN_PERF_RING_BYTES;
    m_write.store(end, std::memory_order_release);
    if (freeAfter)
      *freeAfter = FreeAfter(end);
  }
  // Passes every queued packet, oldest first, in one part or two (when it wraps).
  void              Drain(SENDPROC send, void* param);
  uint32_t          Free() const;
  // Tests: both positions, as an empty ring that has run this far.
  void              Restart(uint32_t position) { m_read = position; m_write = position; m_readSeen = position; }
  uint32_t          ReadPosition() const  { return m_read.load(std::memory_order_acquire); }
  uint32_t          WritePosition() const { return m_write.load(std::memory_order_acquire); }

private:
  static constexpr uint32_t RING_FULL = ~0u;

  static uint32_t   FreeBetween(uint32_t read, uint32_t write) {
    return read > write ? read - write : read - write + SCRN_PERF_RING_BYTES;
  }
  // The start of an entry of `entry` bytes at the write position (past a tail too short for its
  // size word), or RING_FULL when it does not fit strictly below the free space.
  uint32_t          EntryStart(uint32_t entry) {
    uint32_t start = m_write.load(std::memory_order_relaxed);
    uint32_t tail  = SCRN_PERF_RING_BYTES - start;
    uint32_t skip  = tail < 4 ? tail : 0;
    if (entry + skip >= FreeBetween(m_readSeen, start)) {
      m_readSeen = m_read.load(std::memory_order_acquire);
      if (entry + skip >= FreeBetween(m_readSeen, start))
        return RING_FULL;
    }
    return skip ? 0 : start;
  }
  // The free space after a write that ended at `end`. The reader's position last seen may be long
  // behind (the reader has emptied the ring since): one that leaves less than half the ring is
  // looked at again, so a writer does not take a drained ring for a filling one and wake the reader.
  uint32_t          FreeAfter(uint32_t end) {
    uint32_t free = FreeBetween(m_readSeen, end);
    if (free < SCRN_PERF_RING_BYTES / 2) {
      m_readSeen = m_read.load(std::memory_order_acquire);
      free       = FreeBetween(m_readSeen, end);
    }
    return free;
  }
  void              Put(uint32_t at, const void* data, uint32_t count);

  uint8_t*          m_bytes;
  // Each position on a line of its own; writers look at the reader's position only when the
  // one they saw last leaves too little room.
  alignas(64) std::atomic<uint32_t> m_read{0};
  alignas(64) std::atomic<uint32_t> m_write{0};
  uint32_t          m_readSeen = 0;    // writers' copy of m_read
  uint32_t          m_reserved = 0;    // where the reserved entry starts
};

// Gathers the parts a drain passes into runs of at most `capacity` bytes, each passed to `send`
// once, so that a drain of many small packets makes a few sends. The bytes reach `send` in the
// order they came, unchanged; a part larger than the storage goes on its own. Flush passes what
// is gathered (a drain ends with it). One thread uses a batch.
class CScrnPerfBatch {
public:
  CScrnPerfBatch(uint8_t* storage, uint32_t capacity, CScrnPerfRing::SENDPROC send, void* param)
      : m_bytes(storage), m_capacity(capacity), m_send(send), m_param(param) {}
  // A SENDPROC: `batch` is the CScrnPerfBatch.
  static void       Add(const void* bytes, uint32_t count, void* batch) {
    static_cast<CScrnPerfBatch*>(batch)->Put(bytes, count);
  }
  void              Put(const void* bytes, uint32_t count) {
    if (count > m_capacity - m_used)
      Flush();
    if (count >= m_capacity) {
      m_send(bytes, count, m_param);
      return;
    }
    memcpy(m_bytes + m_used, bytes, count);
    m_used += count;
  }
  void              Flush() {
    if (!m_used)
      return;
    m_send(m_bytes, m_used, m_param);
    m_used = 0;
  }

private:
  uint8_t*          m_bytes;
  uint32_t          m_capacity;
  uint32_t          m_used = 0;
  CScrnPerfRing::SENDPROC m_send;
  void*             m_param;
};

// ---- the overlay ---------------------------------------------------------------------------------
// The overlay's layer over the whole window (transparent, orthographic, priority 2.0), made by
// ScrnInitialize and closed by ScrnDestroy, with the string batch its lines are drawn through.
void        ScrnPerfInitialize      ();
void        ScrnPerfDestroy         ();
HLAYER      ScrnPerfLayer           ();
// The lines of the last painted overlay (empty before one).
const char* ScrnPerfLine            (uint32_t line);
void        ScrnPerfSetDisplay      (int display);
int         ScrnPerfGetDisplay      ();
// Display mode 0 -> 1 -> 2 -> 0, then ScrnPerfResetValues.
void        ScrnPerfCycleValues     ();
uint32_t    ScrnPerfGetDisplayMode  ();
// Clears every history entry and average; the peaks and their holds stay.
void        ScrnPerfResetValues     ();
void        ScrnPerfSetCustomLine   (SCRNPERFCUSTOMLINE callback, void* param);
// Mode 0 sends a sample every painted frame, mode 1 only on ScrnPerfSendSample; others are 0.
void        ScrnPerfSetSendMode     (uint32_t mode);
uint32_t    ScrnPerfGetSendMode     ();
void        ScrnPerfSendSample      ();

// The 20 category values of the current display mode; restarts the profiling statistics.
void        ScrnPerfTakeSample      (float sample[SCRN_PERF_CATEGORIES]);
// One frame of history: advances the ring, updates the peaks and averages.
void        ScrnPerfUpdate          (const float sample[SCRN_PERF_CATEGORIES]);
const CScrnPerfCategory& ScrnPerfCategory(uint32_t category);
const char* ScrnPerfCategoryName    (uint32_t category);
const char* ScrnPerfApiName         (uint32_t api);
// The eleven lines of the current history for a frame.
void        ScrnPerfFormatLines     (const CScrnPerfFrame& frame, char lines[SCRN_PERF_LINES][SCRN_PERF_LINE_CHARS]);
// What the frame's lines are made of: the device's counters and api, the heaps, the sound.
void        ScrnPerfReadFrame       (CScrnPerfFrame* frame);
// The overlay layer's paint function: with the display off only the sample (send mode 0);
// otherwise samples, updates and formats the lines and, once the overlay is made, draws them in
// stock font 1 (its absence is a fatal assertion). lines may be null.
void        ScrnPerfPaint           (const RECTF* visible, char lines[SCRN_PERF_LINES][SCRN_PERF_LINE_CHARS]);
// The lines as eleven yellow strings down from the top left of the visible rect.
void        ScrnPerfDrawLines       (const RECTF* visible, const char lines[SCRN_PERF_LINES][SCRN_PERF_LINE_CHARS]);
// Back to the state at program start (display off, mode 0, send mode 0, no history), for tests.
void        ScrnPerfOverlayReset    ();

// ---- the stream --------------------------------------------------------------------------------
// 1 when the stream runs (or already ran: starts and stops are counted); 0, with the setting
// written empty when it was missing, when no host is set.
int         ScrnPerfServerStart     ();
int         ScrnPerfServerStop      ();
void        ScrnPerfSendText        (const char* text);
// Queues a values message of the 20 category values.
void        ScrnPerfQueueValues     (const float sample[SCRN_PERF_CATEGORIES]);
// Has the sender send what is queued now, and waits (at most a second) until it has handed it
// to the connection.
void        ScrnPerfServerFlush     ();
// The number of messages dropped because the stream was off or its ring was full (tests).
uint32_t    ScrnPerfServerDropped   ();
// Whether the sender thread has connected and sent its hello (tests).
int         ScrnPerfServerConnected ();
