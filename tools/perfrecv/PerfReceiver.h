// PerfReceiver: the receiving end of the performance stream. PerfStreamParser checks the bytes a
// client sends (the connect byte 0x8E, the hello with the user and computer names, then framed
// packets of values, names and texts) and stops at the first thing that is not a valid frame;
// CPerfReceiver listens on TCP (127.0.0.1 unless told otherwise), parses every peer on its own
// thread and drops a peer at its first bad frame. Test and tool code, never linked into the client.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// ---- the wire format -------------------------------------------------------------------------
constexpr uint8_t  PERF_CONNECT_BYTE     = 0x8E;
constexpr uint8_t  PERF_MAGIC            = 0xAB;
constexpr uint8_t  PERF_KIND_HELLO       = 0x00;
constexpr uint8_t  PERF_KIND_PACKET      = 0x01;
constexpr uint32_t PERF_HEADER_BYTES     = 28;
constexpr uint32_t PERF_PACKET_LIMIT     = 65532;   // packet sizes stay below
constexpr uint32_t PERF_CATEGORIES       = 20;
constexpr uint16_t PERF_TYPE_VALUES      = 1;
constexpr uint16_t PERF_TYPE_NAMES       = 2;
constexpr uint16_t PERF_TYPE_TEXT        = 3;
constexpr uint32_t PERF_TEXT_CHARS       = 255;
constexpr uint32_t PERF_NAME_CHARS       = 255;     // a hello name the receiver accepts
constexpr uint16_t PERF_DEFAULT_PORT     = 6123;

// ---- frames ------------------------------------------------------------------------------------
struct PerfFrame {
  uint16_t                 type;
  uint64_t                 timestamp;            // microseconds
  uint64_t                 sequence;
  std::vector<float>       values;               // type 1: the 20 category values
  std::vector<std::string> names;                // type 2: the 20 category names
  std::string              text;                 // type 3
  std::vector<uint8_t>     bytes;                // the whole packet as it arrived
};

// Parses a peer's stream as it arrives, in pieces of any size.
class PerfStreamParser {
public:
  enum EState { State_Connect, State_Hello, State_Packets, State_Bad };

  // Takes the bytes; calls onFrame for each complete packet. Returns false (and keeps State_Bad
  // with the reason) at the first byte that cannot start or continue a valid frame.
  bool              Feed(const uint8_t* data, size_t size, const std::function<void(const PerfFrame&)>& onFrame);
  EState            State() const   { return m_state; }
  const std::string& Error() const  { return m_error; }
  const std::string& User() const   { return m_user; }
  const std::string& Computer() const { return m_computer; }
  const std::vector<uint8_t>& HelloBytes() const { return m_hello; }
  size_t            Pending() const { return m_buffer.size(); }   // bytes of an unfinished frame
  // Counts only: frames are checked but not decoded into PerfFrame (fast receivers).
  void              SetCountOnly(bool countOnly) { m_countOnly = countOnly; }
  uint64_t          Frames() const  { return m_frames; }

private:
  bool              Fail(const std::string& why);
  // 0: needs more bytes; > 0: bytes of one valid frame; < 0: bad (Fail called).
  long              Hello(const uint8_t* data, size_t size);
  long              Packet(const uint8_t* data, size_t size, const std::function<void(const PerfFrame&)>& onFrame);

  EState            m_state     = State_Connect;
  std::string       m_error;
  std::string       m_user;
  std::string       m_computer;
  std::vector<uint8_t> m_hello;
  std::vector<uint8_t> m_buffer;
  bool              m_countOnly = false;
  uint64_t          m_frames    = 0;
};

// ---- the receiver ------------------------------------------------------------------------------
struct PerfPeer {
  std::string            user;
  std::string            computer;
  std::vector<uint8_t>   hello;                // the hello as it arrived
  std::vector<PerfFrame> frames;
  uint64_t               frameCount = 0;
  bool                   connectByte = false;
  bool                   dropped    = false;   // sent something that is no valid frame
  bool                   closed     = false;   // the peer closed its side
  std::string            error;
};

class CPerfReceiver {
public:
                    CPerfReceiver() = default;
                    ~CPerfReceiver();
                    CPerfReceiver(const CPerfReceiver&) = delete;
  CPerfReceiver&    operator=(const CPerfReceiver&) = delete;

  // Listens on the port (0: any free one) of the address; false when it cannot.
  bool              Start(uint16_t port = 0, const char* address = "127.0.0.1", bool countOnly = false);
  void              Stop();
  uint16_t          Port() const    { return m_port; }
  // Waits until some peer has sent count frames, or until every peer is gone with at least one
  // peer seen when count is 0; false when the time runs out first.
  bool              WaitForFrames(uint64_t count, uint32_t ms);
  bool              WaitForPeerGone(uint32_t ms);
  std::vector<PerfPeer> Peers();
  // The frames of every peer so far (cheap: no copy).
  uint64_t          TotalFrames();

private:
  void              Run();
  void              Notify();

  int               m_listen = -1;
  uint16_t          m_port   = 0;
  bool              m_countOnly = false;
  std::atomic<bool> m_stop{false};
  std::thread       m_thread;
  std::mutex        m_lock;
  std::condition_variable m_changed;
  std::vector<PerfPeer> m_peers;
};
