// The test peer: a small server that speaks the client's wire protocol from its own code, for
// tests of the client's network layer. It shares no code or header with the client. One poll
// loop on its own thread serves every listener and session; the test thread talks to it through
// the methods below, which are all thread-safe.
//
// Services: "game" sessions (framed messages, logged, answered by On() handlers and the ping
// responder), "redirect" (writes a reply text, then closes) and "blob" (writes bytes, then
// closes: the realm-list server). Faults are set per session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testpeer {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t MAX_FRAME = 0x7FFFFF;
constexpr uint32_t PING      = 461;
constexpr uint32_t PONG      = 462;
// Bounds of the frame log: the newest messages it keeps, their bytes, and the ids it counts.
constexpr size_t   LOG_MESSAGES    = 65536;
constexpr size_t   LOG_BYTES       = 64u << 20;
constexpr size_t   LOG_COUNTED_IDS = 4096;

// ---- framing and little-endian fields --------------------------------------------------------
Bytes Prefix(uint32_t length);                          // 2 or 3 bytes, big-endian
Bytes FrameMessage(const Bytes& message);               // prefix + message
Bytes Frame(uint32_t id, const Bytes& body);            // prefix + LE id + body

// Cuts a byte stream into messages. A prefix above MAX_FRAME cannot occur (it is 23 bits).
class Deframer {
public:
  void     Feed(const uint8_t* data, size_t size);
  bool     Next(Bytes* message);                        // the next whole message
  size_t   Pending() const { return m_buffer.size() - m_offset; }
private:
  Bytes    m_buffer;
  size_t   m_offset = 0;
};

class Writer {
public:
  Writer&  U8(uint8_t v);
  Writer&  U16(uint16_t v);
  Writer&  U32(uint32_t v);
  Writer&  U64(uint64_t v);
  Writer&  Str(const std::string& s);                   // bytes and NUL
  Writer&  Raw(const Bytes& b);
  const Bytes& Get() const { return m_bytes; }
private:
  Bytes    m_bytes;
};

// A float's bits, as a 32-bit field carries them.
inline uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// A failed read sets Ok() false for good and yields 0.
class Reader {
public:
  explicit Reader(const Bytes& bytes, size_t at = 0) : m_bytes(bytes), m_at(at) {}
  uint8_t  U8();
  uint16_t U16();
  uint32_t U32();
  uint64_t U64();
  std::string Str(size_t max);
  bool     Ok() const   { return m_ok; }
  bool     AtEnd() const { return m_at == m_bytes.size(); }
  size_t   Left() const { return m_ok ? m_bytes.size() - m_at : 0; }
private:
  bool     Need(size_t n);
  const Bytes& m_bytes;
  size_t   m_at;
  bool     m_ok = true;
};

// ---- what the peer saw -------------------------------------------------------------------------
struct Message {
  uint32_t session;   // 1, 2, ... in accept order
  uint32_t id;        // 0xFFFFFFFF for a message shorter than its id (a protocol error)
  Bytes    body;      // the bytes behind the id
};

enum class Service { Game, Redirect, Blob };

// Per-session faults of what the peer writes or reads.
struct Faults {
  bool     oneBytePerWrite = false;   // every write is a single byte
  bool     stopReading     = false;   // the session is not read (the client's sends back up)
  bool     silent          = false;   // accepted, never read or written
  bool     discard         = false;   // read and dropped unparsed (a sink for load tests)
};

class Peer;
using Handler        = std::function<void(Peer& peer, const Message& message)>;
using SessionHandler = std::function<void(Peer& peer, uint32_t session)>;
// Receives one line (no line end) for each thing a person following the session wants to see.
using LogSink        = std::function<void(const std::string& line)>;

// ---- Peer --------------------------------------------------------------------------------------
class Peer {
public:
                    Peer();
                    ~Peer();
                    Peer(const Peer&) = delete;
  Peer&             operator=(const Peer&) = delete;

  // A listener on bindAddress (default 127.0.0.1) and port (0: any); the port, 0 on failure
  // with errno saying why.
  uint16_t          Listen(Service service, uint16_t port = 0, const char* bindAddress = "127.0.0.1");
  void              Stop();

  // Knobs of the services, for sessions accepted afterwards.
  void              SetRedirectReply(const Bytes& reply);
  void              SetBlob(const Bytes& blob);
  void              SetFaults(const Faults& faults);      // for new sessions
  // The ping responder: answers 461 with 462 and the sequence + offset (on by default).
  void              SetPingResponder(bool on, int32_t sequenceOffset = 0);

  // The newest game session (0 when none); sends go to it.
  uint32_t          CurrentSession();
  void              SelectSession(uint32_t session);       // makes an earlier session current
  uint32_t          SessionCount();
  bool              WaitForSession(uint32_t count, int timeoutMs);
  void              Send(uint32_t id, const Bytes& body);
  void              SendTo(uint32_t session, uint32_t id, const Bytes& body);
  // Sends after delayMs from the peer's thread; the token cancels it until then.
  uint32_t          SendLater(uint32_t session, uint32_t id, const Bytes& body, int delayMs);
  void              CancelLater(uint32_t token);
  void              SendRaw(const Bytes& bytes);           // written as given
  void              SetSessionFaults(const Faults& faults);
  void              CloseSession();                        // orderly close after what is queued
  void              ResetSession();                        // RST (SO_LINGER 0)
  size_t            Unwritten();                           // bytes queued for the current session

  // The frame log: the newest messages within LOG_MESSAGES and LOG_BYTES, oldest first; Count
  // and WaitForCount see every message since the last ClearLog (ids past LOG_COUNTED_IDS are
  // not counted).
  bool              WaitFor(uint32_t id, int timeoutMs, Message* out = nullptr);
  bool              WaitForCount(uint32_t id, size_t count, int timeoutMs);
  std::vector<Message> Log();
  size_t            Count(uint32_t id);
  void              ClearLog();
  uint32_t          ProtocolErrors();
  // Called on the peer's thread for each message of that id (before the log's waiters wake).
  void              On(uint32_t id, Handler handler);
  // Called on the peer's thread for each new game session, before any of its messages.
  void              OnSession(SessionHandler handler);
  // The session log: sessions accepted (game, redirect, realm list) and closed, and what the
  // services note. Called on the peer's thread, sometimes under the peer's lock: the sink must
  // not call the peer.
  void              SetLog(LogSink sink);
  void              Note(const std::string& line);

  struct Impl;
private:
  std::unique_ptr<Impl> m_impl;
};

// ---- scenarios -----------------------------------------------------------------------------------
// A list of steps run against the current session in order; the first that fails ends the run.
struct Step {
  enum Kind { Expect, Send, Raw, Close, Reset, Sleep } kind;
  uint32_t id      = 0;
  Bytes    bytes;
  int      timeout = 2000;   // Expect: ms; Sleep: ms
};

class Scenario {
public:
  Scenario& Expect(uint32_t id, int timeoutMs = 2000);
  Scenario& Send(uint32_t id, const Bytes& body);
  Scenario& Raw(const Bytes& bytes);
  Scenario& Close();
  Scenario& Reset();
  Scenario& Sleep(int ms);
  // True when every step passed; else *error says which step failed.
  bool      Run(Peer& peer, std::string* error = nullptr) const;
private:
  std::vector<Step> m_steps;
};

}  // namespace testpeer
