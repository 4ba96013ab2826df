// ClientSession: the session record the updater leaves for the client, 108 bytes, taken from
// the shared-memory block "QorData" (which is then cleared and acknowledged) or else from the
// file "qor.ses". One copy is kept for the run; its session key is wiped at shutdown.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- layout ------------------------------------------------------------------------------------------
constexpr size_t   SESSION_RECORD_BYTES  = 108;
constexpr size_t   SESSION_ACCOUNT_CHARS = 64;   // NUL-terminated within these
constexpr size_t   SESSION_KEY_BYTES     = 40;
constexpr size_t   SESSION_ACK_OFFSET    = 108;  // the block's acknowledgement byte
constexpr size_t   SESSION_SHM_MINBYTES  = SESSION_ACK_OFFSET + 1;
inline constexpr char SESSION_SHM_NAME[] = "QorData";   // the shared object "/QorData"
inline constexpr char SESSION_FILE[]     = "qor.ses";

struct CLIENTSESSION {
  char              m_accountName[SESSION_ACCOUNT_CHARS];
  uint32_t          m_sessionId;        // 0: the shared block was empty
  uint8_t           m_sessionKey[SESSION_KEY_BYTES];
};
static_assert(sizeof(CLIENTSESSION) == SESSION_RECORD_BYTES);

// ---- interface ---------------------------------------------------------------------------------------
// Copies the record from the shared block when it opens, belongs to this user and holds at least
// SESSION_SHM_MINBYTES; then zeroes the block's record and sets its acknowledgement byte. The
// record is zeroed when the block is not used. True when the block was used.
bool                 ClientSessionReadShared  (const char* name);
// Reads up to 108 bytes of the file over the record (an existing file only; a group- or
// world-readable one is warned about on stderr). True when the file was read.
bool                 ClientSessionReadFile    (const char* path);
// Whether the record names an account.
bool                 ClientSessionValid       ();
const CLIENTSESSION& ClientSessionGet         ();
// Wipes the whole record.
void                 ClientSessionWipe        ();
// The shared block's name for the next start (null: SESSION_SHM_NAME).
void                 ClientSetSessionShmName  (const char* name);
const char*          ClientSessionShmName     ();
