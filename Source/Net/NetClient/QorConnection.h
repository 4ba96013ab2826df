// QorConnection: one non-blocking TCP socket with the client's message framing, a queue of
// unsent bytes, a read buffer that collects whole messages, and a reference count. It never
// blocks and runs no timer: the network threads (QorConnectionNet) watch every registered
// connection and call its service operations. What happens is reported to a
// QorConnectionResponse on a network worker thread; no lock of the connection is held while a
// response runs.
//
// Wire frame: a big-endian length of the message bytes that follow, in 2 bytes up to 0x7FFF,
// else in 3 bytes with bit 7 of the first set; the message is a little-endian 32-bit id and the
// body. The length never counts the prefix.
#pragma once

#include "Os/OsNet.h"
#include "Os/OsSocket.h"
#include "YLock.h"
#include "stpl.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CDataStore;
class QorConnection;

// ---- states ------------------------------------------------------------------------------------
enum QORC_STATE : int32_t {
  QORC_UNINITIALIZED   = 0,
  QORC_INITIALIZED     = 1,
  QORC_CONNECTING      = 2,
  QORC_LISTENING       = 3,
  QORC_CONNECTED       = 5,
  QORC_CLOSED          = 6,
  QORC_DISCONNECTING   = 7,
  QORC_CONNECT_FAILED  = 8,
};

// ---- results of Send and SendRaw -----------------------------------------------------------------
constexpr int      QORC_SEND_SENT    = 0;
constexpr int      QORC_SEND_QUEUED  = 1;
constexpr int      QORC_SEND_FAILED  = 2;

// ---- service flags ---------------------------------------------------------------------------------
constexpr uint32_t QORC_SERVICE_WRITE         = 1;
constexpr uint32_t QORC_SERVICE_READ          = 2;
constexpr uint32_t QORC_SERVICE_EXCEPTION     = 4;
constexpr uint32_t QORC_SERVICE_CLOSE         = 8;
constexpr uint32_t QORC_SERVICE_CONNECTFAILED = 16;   // a connect that failed at once

// ---- limits ----------------------------------------------------------------------------------------
constexpr uint32_t QORC_MAX_FRAME        = 0x7FFFFF;  // largest length a 3-byte prefix holds
constexpr uint32_t QORC_SHORT_FRAME      = 0x7FFF;    // largest length of a 2-byte prefix
constexpr uint32_t QORC_HEADER_MAX       = 3;
constexpr uint32_t QORC_SEND_DEPTH_LIMIT = 99999;     // queued nodes before the connection gives up
constexpr uint32_t QORC_WRITE_CHUNK      = 1024;      // queued bytes per send call
constexpr uint32_t QORC_READ_STEP        = 1024;      // read buffer grows in these steps
constexpr uint32_t QORC_READ_CHUNK       = 65536;     // framed reads take up to this much at once
constexpr uint32_t QORC_RAW_CHUNK        = 4096;
constexpr uint32_t QORC_ACCEPT_BATCH     = 1000;      // accepts per readable event
constexpr int      QORC_LISTEN_BACKLOG   = 10000;
constexpr uint32_t QORC_RESPONSE_WAIT_MS = 50;

// Writes the prefix of a message of `length` bytes (at most QORC_MAX_FRAME); returns its size.
uint32_t QorFrameWriteHeader(uint8_t* out, uint32_t length);
// Parses a prefix from the first `have` bytes: 1 and *headerBytes/*length when complete, 0 when
// more bytes are needed (*headerBytes then says how many the prefix takes, once known).
int      QorFrameParseHeader(const uint8_t* in, uint32_t have, uint32_t* headerBytes, uint32_t* length);

// A port as text: decimal digits only, at most five, 1 to 65535; false (and *port untouched)
// for anything else.
bool     QorParsePort(const char* digits, uint16_t* port);

// ---- QorConnectionResponse ---------------------------------------------------------------------------
class QorConnectionResponse {
public:
  virtual               ~QorConnectionResponse() {}
  // One whole framed message, without its prefix; the store is read-only and valid for the call.
  virtual void          OnMessage(QorConnection* conn, uint32_t time, CDataStore* msg) = 0;
  // An outgoing connect completed; for a listener, accepted is each new connection.
  virtual void          OnConnect(QorConnection* conn, QorConnection* accepted, uint32_t time,
                                  const NETADDR* peer) = 0;
  virtual void          OnConnectFailed(QorConnection* conn, uint32_t time, const NETADDR* peer) = 0;
  virtual void          OnDisconnect(QorConnection* conn, uint32_t time, const NETADDR* peer) = 0;
  virtual void          Reserved1() {}
  virtual void          Reserved2() {}
  virtual void          OnRawData(QorConnection* conn, uint32_t time, const uint8_t* bytes, uint32_t count);
  virtual void          OnQueueDrained(QorConnection* conn);
  // After the messages of one read (OnMessage calls in a row) were delivered.
  virtual void          OnMessagesEnd(QorConnection* conn);
  // A response that wants them gets the messages of one read in one call instead of one
  // OnMessage each: its whole frames as received, prefixes included, valid for the call. It
  // returns the bytes of the frames it took; the rest stay for the next read.
  virtual bool          WantsFrames() const;
  virtual uint32_t      OnFrames(QorConnection* conn, uint32_t time, const uint8_t* frames, uint32_t bytes);
};

// ---- QorConnection -------------------------------------------------------------------------------------
class QorConnection {
public:
  // One queued frame: the header, up to three prefix bytes and the message, in one pooled block.
  struct SendNode {
    SendNode*           m_next;
    uint8_t*            m_data;       // the bytes behind this header
    uint32_t            m_total;      // prefix plus message bytes
    uint32_t            m_sent;
    uint32_t            m_length;     // message bytes; gives the size the block is freed with
  };

                        QorConnection(QorConnectionResponse* response, int32_t userValue);
  // An accepted socket (state 5).
                        QorConnection(OSSOCKET sock, const NETADDR* peer, QorConnectionResponse* response);

  void                  AddRef();
  // A reference only while someone still holds one: a connection whose count reached 0 is being
  // deleted and must not come back (the network thread's pass takes its references this way).
  bool                  TryAddRef();
  void                  Release();

  // Connecting and listening: true; failures show in the state. ConnectText takes "host:port"
  // (port 0 without a colon); a port QorParsePort refuses fails the connect.
  bool                  ConnectText(const char* text);
  bool                  ConnectHost(const char* name, uint16_t port);
  bool                  ConnectAddress(uint32_t address, uint16_t port);   // network order
  bool                  Reconnect();
  // False when a socket exists or bind/listen fails. Binds Network\ListenAddress (else 127.0.0.1).
  bool                  Listen(uint16_t port);

  // Any thread: 0 sent, 1 queued, 2 failed.
  int                   Send(CDataStore* message);
  int                   SendRaw(const void* bytes, uint32_t count);
  void                  Disconnect();
  // A connect still in progress ends as a failed one (closed, state 8, connect failed reported
  // by the network thread); false when none was in progress.
  bool                  AbortConnect();
  void                  RequestDrainNotify();

  void                  SetResponse(QorConnectionResponse* response);
  void                  SetRawMode(int32_t mode);
  void                  SetState(int32_t state);
  int32_t               GetState() const          { return m_state.load(std::memory_order_acquire); }
  int32_t               GetUserValue() const      { return m_userValue; }
  // While paused the connection is not read (the owner's queue is full); unpausing wakes the
  // network thread.
  void                  SetReadPaused(bool paused);
  bool                  IsReadPaused() const      { return m_readPaused.load(std::memory_order_acquire); }
  bool                  IsReadPending() const     { return m_readPending.load(std::memory_order_acquire); }
  bool                  IsConnectFailedPending() const { return m_connectFailedPending.load(std::memory_order_acquire); }
  bool                  IsDrainRequested() const  { return m_drainRequest.load(std::memory_order_acquire); }
  void                  GetPeerAddressText(char* buffer, size_t size);
  bool                  GetLocalAddress(NETADDR* out);
  uint16_t              GetListenPort();           // the bound port of a listener
  uint32_t              SendDepth();
  uint32_t              SendDepthBytes();

  // Service operations, network threads only.
  void                  ServiceRead();
  void                  FlushSendQueue();
  void                  ServiceConnect();
  void                  ServiceConnectFailed();
  void                  Close();

  // The queue limit of every connection (tests lower it); 0 restores QORC_SEND_DEPTH_LIMIT.
  static void           SetSendDepthLimit(uint32_t nodes);

  // Connection system (QorConnectionNet.cpp).
  static int            InitSystem(void (*threadStart)(), uint32_t workers, int platformSockets);
  static void           DestroySystem();
  // Waits until no connection is being serviced or holds work for the workers, for at most ms.
  static void           SettleSystem(uint32_t ms);
  static int            IsSystemDestroyed();

                        QorConnection(const QorConnection&) = delete;
  QorConnection&        operator=(const QorConnection&) = delete;

private:
  friend class QorConnectionNet;
  template <class F> friend void QorCallResponse(QorConnection* conn, F&& call);

                        ~QorConnection();
  void                  Init(QorConnectionResponse* response, int32_t userValue);
  void                  StartConnect();
  void                  FailConnect();
  void                  CloseSocket();
  void                  CloseAndReport();
  void                  AcceptConnections();
  void                  ReadMessages();
  void                  ReadRaw();
  void                  CheckConnect();
  bool                  GrowReadBuffer(uint32_t need);
  SendNode*             AllocSendNode(const void* bytes, uint32_t length, bool raw);
  int                   QueueNode(SendNode* node, int result);
  void                  AppendNode(SendNode* node);
  void                  FreeNode(SendNode* node);
  void                  FreeQueue();
  void                  RecordAddresses();
  void                  AcquireResponseRef();
  void                  ReleaseResponseRef();
  void                  Wake();

  std::atomic<int32_t>  m_refCount;
  std::atomic<OSSOCKET> m_sock;                   // read by the poll thread without the lock
  std::atomic<int32_t>  m_state;
  QorConnectionResponse* m_response;
  uint8_t*              m_readBuffer;
  uint32_t              m_readBytes;
  uint32_t              m_readBufferSize;
  YCritSect             m_responseLock;
  uint32_t              m_creationTime;
  uint32_t              m_lastTime;
  uint16_t              m_listenPort;
  int32_t               m_userValue;
  uint32_t              m_remoteAddress;          // network order
  uint16_t              m_remotePort;             // host order
  NETADDR               m_peerAddress;
  NETADDR               m_localAddress;
  int32_t               m_responseRef;
  uint32_t              m_responseThread;
  TYLink<QorConnection> m_managerLink;
  SendNode*             m_sendHead;
  SendNode*             m_sendTail;
  std::atomic<uint32_t> m_sendDepth;
  std::atomic<uint32_t> m_sendDepthBytes;
  uint32_t              m_serviceFlags;
  YCritSect             m_lock;
  std::atomic<int32_t>  m_serviceCount;
  int32_t               m_rawMode;
  std::atomic<bool>     m_drainRequest;
  std::atomic<bool>     m_readPaused;
  std::atomic<bool>     m_connectFailedPending;   // state 8 set by a connect call, not reported yet
  std::atomic<bool>     m_readPending;            // whole frames wait in the read buffer
  uint32_t              m_generation;             // counts closes: a stream's buffer is its own
};
