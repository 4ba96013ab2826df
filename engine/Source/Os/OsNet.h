// OsNet: the socket layer. TCP connections, listening ports, UDP sockets, asynchronous host-name
// lookup and asynchronous file streams, all reported through one event callback per endpoint.
// Events arrive on the layer's own threads (or on a caller of OsNetPump with OSNET_OPT_PUMP).
// Addresses and ports inside NETADDR are in network byte order; port arguments are host order.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- service bits (OsNetInitialize, OsNetDestroy) --------------------------------------------
constexpr uint32_t OSNET_BASE    = 0x01;   // log, manager, "OsTcp_Base"
constexpr uint32_t OSNET_LISTEN  = 0x02;   // listening, UDP, lookup; adds BASE and WINSOCK
constexpr uint32_t OSNET_CONNECT = 0x04;   // outgoing connections (counted only)
constexpr uint32_t OSNET_WINSOCK = 0x08;   // kept for its count; nothing to start on Linux
constexpr uint32_t OSNET_ENGINE  = 0x10;   // the I/O engine; added by LISTEN or CONNECT

// ---- options ---------------------------------------------------------------------------------
constexpr uint32_t OSNET_OPT_PUMP        = 0x1;          // completion engine without workers
constexpr uint32_t OSNET_OPT_LISTENTHREAD = 0x2;         // "OsTcp_Listen" serves the listeners
constexpr uint32_t OSNET_OPT_NOPORT      = 0x40000000;   // readiness engine
constexpr uint32_t OSNET_OPT_REQUIREPORT = 0x80000000;   // the completion queue always exists

// ---- events ----------------------------------------------------------------------------------
constexpr uint32_t OSNET_EVENT_CONNECTED = 0;   // first event; 0 refuses (closed follows)
constexpr uint32_t OSNET_EVENT_DATA      = 1;   // 0 closes; *consumed = bytes taken
constexpr uint32_t OSNET_EVENT_CLOSED    = 2;   // once, last
constexpr uint32_t OSNET_EVENT_FAILED    = 3;   // connect, open or bind failed; no connection
constexpr uint32_t OSNET_EVENT_WRITTEN   = 4;   // file write done; 0 closes the stream
constexpr uint32_t OSNET_EVENT_READ      = 5;   // file read done; 0 closes the stream

// OsNetSendWait results.
constexpr int      OSNET_SENDWAIT_SENT    = 0;
constexpr int      OSNET_SENDWAIT_CLOSED  = 1;
constexpr int      OSNET_SENDWAIT_TIMEOUT = 2;
constexpr int      OSNET_SENDWAIT_FAILED  = 3;

// The setting (settings store, string) that names the address listening ports and UDP sockets
// opened without a local address bind, read when the layer starts: a dotted address, "0.0.0.0"
// for every interface. Without it they bind 127.0.0.1 only.
constexpr char     OSNET_SETTING_KEY[]           = "Network";
constexpr char     OSNET_SETTING_LISTENADDRESS[] = "ListenAddress";

constexpr uint32_t OSNET_BUFFER_BYTES     = 1460;   // input buffer and smallest output record
constexpr uint32_t OSNET_LOOKUP_NAMECHARS = 1023;   // one name of a lookup list

// ---- types -----------------------------------------------------------------------------------
// An IPv4 socket address (the sockaddr_in layout).
struct NETADDR {
  uint16_t family;
  uint16_t port;          // network order
  uint32_t addr;          // network order
  uint8_t  zero[8];
};
static_assert(sizeof(NETADDR) == 16, "sockaddr_in layout");

// The 32-byte address block of every event: the peer, then the local address.
struct NETADDRBLOCK {
  NETADDR  peer;
  NETADDR  local;
};
static_assert(sizeof(NETADDRBLOCK) == 32, "two socket addresses");

// The same 32 bytes for file stream events.
struct NETFILEBLOCK {
  uint8_t  zero[16];
  uint32_t positionLow;   // file position (the file size for the connected event)
  uint32_t positionHigh;
  uint32_t tag;
  uint32_t pad;
};
static_assert(sizeof(NETFILEBLOCK) == 32, "address block layout");

struct NETCONN;

// conn is null for OSNET_EVENT_FAILED. consumed: for OSNET_EVENT_DATA the bytes the callback took
// (preset to 0); a scratch word otherwise.
typedef int  (*OsNetCallback)(NETCONN* conn, const NETADDRBLOCK* addrs, uint32_t event, uintptr_t param,
                              const void* data, uint32_t length, uint32_t* consumed);
// A finished lookup: the addresses found in order (count 0: nothing found or cancelled).
typedef void (*OsNetLookupCallback)(const NETADDR* addrs, uint32_t count, uintptr_t param);

// ---- start and stop --------------------------------------------------------------------------
int       OsNetInitialize          (uint32_t options, uint32_t bits);   // 1 ok; a failure changes nothing
void      OsNetDestroy             (uint32_t bits);
// Serves completions for ms with OSNET_OPT_PUMP, else sleeps for ms.
void      OsNetPump                (uint32_t ms);

// ---- the log "OsNetLog.txt" ------------------------------------------------------------------
void      OsNetLog                 (const char* format, ...) __attribute__((format(printf, 1, 2)));
void      OsNetLogData             (const char* label, const void* data, uint32_t length);

// ---- connections -----------------------------------------------------------------------------
NETCONN*  OsNetConnAddRef          (NETCONN* conn);
void      OsNetConnRelease         (NETCONN* conn);
void      OsNetConnGetAddress      (NETCONN* conn, NETADDRBLOCK* addrs);   // zeros without a socket
void      OsNetConnClose           (NETCONN* conn);
int       OsNetConnIsClosed        (NETCONN* conn);                        // 1 for null
void      OsNetConnSetCallback     (NETCONN* conn, OsNetCallback callback);
void      OsNetConnSetParam        (NETCONN* conn, uintptr_t param);
void      OsNetConnSetCallbackParam(NETCONN* conn, OsNetCallback callback, uintptr_t param);

void      OsNetSend                (NETCONN* conn, const void* data, uint32_t length);
void      OsNetWrite               (NETCONN* conn, const void* data, uint32_t length);
// OSNET_SENDWAIT_*; *sent gets the bytes written directly by this call.
int       OsNetSendWait            (NETCONN* conn, const void* data, uint32_t length, uint32_t* sent,
                                    uint32_t ms);
void      OsNetSetNagle            (NETCONN* conn, int on);
int       OsNetSetBufferSize       (NETCONN* conn, uint32_t bytes);
void      OsNetSetRecvTimeout      (NETCONN* conn, uint32_t ms);

// ---- listening and connecting ----------------------------------------------------------------
int       OsNetListen              (uint16_t port, OsNetCallback callback, uintptr_t param);
void      OsNetListenEnable        (uint16_t port, int on);
// Address 0 joins the listener of the port in this process through an in-process pair.
void      OsNetConnectAsync        (uint32_t addr, uint16_t port, OsNetCallback callback, uintptr_t param,
                                    const void* data, uint32_t length);
void      OsNetConnectLocal        (OsNetCallback callback, OsNetCallback target, uintptr_t param,
                                    const void* data, uint32_t length);

// ---- UDP -------------------------------------------------------------------------------------
void      OsNetUdpOpen             (const NETADDR* local, uint16_t firstPort, uint16_t lastPort,
                                    OsNetCallback callback, uintptr_t param);
// Sends to addrArray[count - 1] first.
void      OsNetUdpSend             (NETCONN* conn, const void* data, uint32_t length, uint32_t count,
                                    const NETADDR* addrArray);

// ---- names -----------------------------------------------------------------------------------
// ';'-separated names; digit-led ones are dotted addresses with an optional ":port".
int       OsNetLookupAsync         (const char* hostNameList, uint16_t port, OsNetLookupCallback hostAddrProc,
                                    uintptr_t param);
uint32_t  OsNetHostAddress         (const char* name);   // first address, network order; 0 none

// ---- file streams ----------------------------------------------------------------------------
void      OsNetFileOpen            (const char* fileName, OsNetCallback callback, uintptr_t param, int readOnly);
int       OsNetFileWrite           (NETCONN* conn, const void* data, uint32_t positionLow, uint32_t positionHigh,
                                    uint32_t length, uint32_t tag);
int       OsNetFileRead            (NETCONN* conn, void* buffer, uint32_t positionLow, uint32_t positionHigh,
                                    uint32_t length, uint32_t tag);

// ---- address helpers -------------------------------------------------------------------------
void      OsNetMakeAddress         (NETADDR* out, uint32_t addr, uint16_t port);
int       OsNetMakeBroadcastAddress(NETADDR* out, uint16_t port);                    // 0
// 1 and the address; 0 (logged, *out untouched) when the text is no dotted address.
int       OsNetParseAddress        (const char* text, uint16_t defaultPort, NETADDR* out);
uint32_t  OsNetGetAddress          (const NETADDR* addr, uint16_t* port);
char*     OsNetFormatAddress       (const NETADDR* addr, char* buffer, size_t size);  // "a.b.c.d:port"
int       OsNetIsSameHost          (uint32_t addr1, uint32_t addr2);
// 1 when equal; *code 4 family, 3 port, 2 first address half, 1 second half, 0 equal.
int       OsNetCompareAddress      (const NETADDR* addr1, const NETADDR* addr2, uint32_t* code);
uint32_t  OsNetNtohl               (uint32_t value);
