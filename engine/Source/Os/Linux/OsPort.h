// OsPort: the socket layer's completion queue. Operations are posted against a descriptor and
// finish later as completion records taken by OsPortWait, as with a Windows completion port.
// Each operation is tried at once when posted; one that would block waits for its socket's
// readiness, which the threads inside OsPortWait take from epoll themselves, so the thread woken
// for a socket also runs its completion. Pending operations therefore move on while some thread
// waits in OsPortWait (the workers, or a caller of the pump). File operations are done with
// pread/pwrite on the posting thread and completed straight away.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t OSPORT_ACCEPT_BYTES = 64;   // accept buffer: local address block, peer block

enum OSPORTOPCODE : uint32_t {
  OSPORT_OP_NONE   = 0,
  OSPORT_OP_RECV   = 1,
  OSPORT_OP_SEND   = 2,
  OSPORT_OP_ACCEPT = 3,
};

// ---- types -----------------------------------------------------------------------------------
struct OSPORT;
struct OSPORTFD;

// One posted operation (the layer's OVERLAPPED). The caller owns the record and keeps it alive
// until its completion has been taken; it may embed it as the first member of its own record.
struct OSPORTOP {
  uint64_t        offset;       // file position of a file read or write
  // Owned by the port while the operation is posted.
  OSPORTOP*       next;         // pending list of its descriptor, then the completion queue
  uint8_t*        buffer;
  uint32_t        length;
  uint32_t        done;         // bytes moved so far
  uint32_t        code;         // OSPORTOPCODE
  int             ok;           // completion result
  int             error;        // errno of a failed operation
  int             acceptFd;     // accept: the new socket, or -1
  uintptr_t       key;          // completion key
};

// ---- port ------------------------------------------------------------------------------------
// Null when epoll could not be set up.
OSPORT*   OsPortCreate     ();
// No thread may be waiting. Completions still queued are dropped; pending operations are not
// completed.
void      OsPortDestroy    (OSPORT* port);

// Ties a socket to the port: its operations complete with this key. Null on failure. Handles are
// reused once detached; *generation (optional) tells this use of the handle from later ones.
OSPORTFD* OsPortAssociate  (OSPORT* port, int fd, uintptr_t key, uint32_t* generation = nullptr);
// Completes every pending operation of the descriptor as failed and forgets it; the caller closes
// the socket afterwards. The handle may name another socket once this returns: sends and
// cancellations through it are for callers that order them against the detach themselves.
void      OsPortDetach     (OSPORTFD* pfd);

// Post an operation: 1 when posted (its completion will follow), 0 when it could not be.
// A receive names the generation its handle had when associated, so a caller that posts without
// holding off the detach cannot reach a later socket: a detached or reused handle refuses it.
int       OsPortRecv       (OSPORTFD* pfd, uint32_t generation, OSPORTOP* op, void* buffer, uint32_t length);
// Completes when every byte is written, or fails.
int       OsPortSend       (OSPORTFD* pfd, OSPORTOP* op, const void* data, uint32_t length);
// accept4 on readiness; the new socket goes to op->acceptFd and its local then peer addresses
// (sockaddr_in, 32 bytes apart) into buffer. Named by its generation like a receive.
int       OsPortAccept     (OSPORTFD* pfd, uint32_t generation, OSPORTOP* op, uint8_t buffer[OSPORT_ACCEPT_BYTES]);
// Completes one pending operation as failed; 0 when it was not pending.
int       OsPortCancelOp   (OSPORTFD* pfd, OSPORTOP* op);

// Positioned file transfer at op->offset, completed at once as success; a failure is a count of 0.
int       OsPortFileRead   (OSPORT* port, int fd, uintptr_t key, OSPORTOP* op, void* buffer, uint32_t length);
int       OsPortFileWrite  (OSPORT* port, int fd, uintptr_t key, OSPORTOP* op, const void* data, uint32_t length);

// Queues a completion by hand: with op null an empty packet, else op completes with the bytes
// given and success.
int       OsPortPost       (OSPORT* port, uintptr_t key, OSPORTOP* op, uint32_t bytes);
// Queues count empty packets of the key at once and wakes every waiting thread: what count posts
// of an empty packet do, with one lock and one wake-up for them all.
int       OsPortPostEmpty  (OSPORT* port, uintptr_t key, uint32_t count);

// Takes one completion, waiting up to ms (0xFFFFFFFF: no limit). 1 for a successful record (op
// null for an empty packet); 0 for a failed record (*op set) or a timeout (*op null).
int       OsPortWait       (OSPORT* port, uint32_t ms, uint32_t* bytes, uintptr_t* key, OSPORTOP** op);

// A thread that stops taking completions says so: records it queued since its last wait would
// otherwise wait for it.
void      OsPortEndService (OSPORT* port);

// Number of operations pending on descriptors of the port (tests).
uint32_t  OsPortPendingCount(OSPORT* port);
