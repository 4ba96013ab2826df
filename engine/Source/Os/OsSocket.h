// OsSocket: plain socket calls for a network engine that runs its own threads: non-blocking
// IPv4 TCP sockets, one readiness wait over many of them, and a wake-up that any thread sends to
// that wait. Unlike OsNet nothing here starts a thread, keeps a queue or calls back; the caller
// owns the loop. No call blocks and none raises a signal. Addresses are in network order and
// ports in host order, as in OsNet.
#pragma once

#include "Os/OsNet.h"

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
typedef int OSSOCKET;
constexpr OSSOCKET OSSOCKET_NONE       = -1;

// OsSocketSend and OsSocketRecv: a byte count, or one of these.
constexpr int32_t  OSSOCKET_WOULDBLOCK = -1;
constexpr int32_t  OSSOCKET_FAILED     = -2;

// Readiness of a wait entry: READ and WRITE are asked for; ERROR and HANGUP come unasked.
constexpr uint32_t OSSOCKET_READ       = 1;
constexpr uint32_t OSSOCKET_WRITE      = 2;
constexpr uint32_t OSSOCKET_ERROR      = 4;
constexpr uint32_t OSSOCKET_HANGUP     = 8;

// OsSocketWaitRun besides a count: a signal cut the wait short.
constexpr int      OSSOCKET_WAIT_INTERRUPTED = -2;

// ---- types -----------------------------------------------------------------------------------
struct OSSOCKETWAIT;

// ---- sockets ---------------------------------------------------------------------------------
// Starts a connect to addr:port on a new socket without Nagle's delay: 1 and *out while it is
// in progress (or done at once; OsSocketConnectResult tells which), 0 when it could not start
// (nothing is left open).
int       OsSocketConnect          (uint32_t addr, uint16_t port, OSSOCKET* out);
// After the socket became writable or failed: 1 connected, 0 refused or unreachable, -1 when
// the socket could not be asked.
int       OsSocketConnectResult    (OSSOCKET sock);
// A listening socket on addr:port (the address reusable at once); OSSOCKET_NONE on failure.
OSSOCKET  OsSocketListen           (uint32_t addr, uint16_t port, int backlog);
// 1: *out is a new connection (non-blocking, without Nagle's delay) from *peer. 0: none is
// waiting, or the listener failed. -1: one was lost on the way (a signal, or the peer gave up):
// call again.
int       OsSocketAccept           (OSSOCKET listener, OSSOCKET* out, NETADDR* peer);
// Bytes written (0 or more), OSSOCKET_WOULDBLOCK when the socket takes none now, or
// OSSOCKET_FAILED (the stream is broken).
int32_t   OsSocketSend             (OSSOCKET sock, const void* data, uint32_t bytes);
// Bytes read, 0 when the peer closed, OSSOCKET_WOULDBLOCK when none are waiting, or
// OSSOCKET_FAILED.
int32_t   OsSocketRecv             (OSSOCKET sock, void* buffer, uint32_t bytes);
int       OsSocketGetLocal         (OSSOCKET sock, NETADDR* out);   // 1 ok, 0 (out untouched)
int       OsSocketGetPeer          (OSSOCKET sock, NETADDR* out);
void      OsSocketClose            (OSSOCKET sock);                  // OSSOCKET_NONE is ignored

// The address a listener binds unless told another: the setting Network\ListenAddress read
// now, 127.0.0.1 without it. 0 when the setting holds no dotted address; *addr is then
// 127.0.0.1 too, and the setting's text goes to text (when given).
int       OsSocketListenAddress    (uint32_t* addr, char* text, size_t size);

// ---- readiness wait ---------------------------------------------------------------------------
// One thread fills and runs a wait; any thread may wake it. Null when the wake-up could not be
// made.
OSSOCKETWAIT* OsSocketWaitCreate   ();
void      OsSocketWaitDestroy      (OSSOCKETWAIT* wait);
void      OsSocketWaitClear        (OSSOCKETWAIT* wait);              // drops every entry
// Adds an entry and returns its index (0, 1, ... since the last clear). An entry without a
// socket or without readiness asked for takes its place but never becomes ready.
uint32_t  OsSocketWaitAdd          (OSSOCKETWAIT* wait, OSSOCKET sock, uint32_t want);
// Waits up to ms for an entry to become ready or for a wake-up, whichever comes first; a
// wake-up sent before the call counts, and is used up by it. Returns the number of entries
// ready, -1 on failure, or OSSOCKET_WAIT_INTERRUPTED.
int       OsSocketWaitRun          (OSSOCKETWAIT* wait, uint32_t ms);
// The readiness bits of an entry after the last run; 0 after a time-out or a failed run.
uint32_t  OsSocketWaitResult       (const OSSOCKETWAIT* wait, uint32_t index);
// Any thread: the running wait, or else the next one, returns at once.
void      OsSocketWaitWake         (OSSOCKETWAIT* wait);
