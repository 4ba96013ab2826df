// ClientWorld: entering and leaving the world. ClientEnterWorld starts the object manager and the
// world systems in a fixed order, installs the world's event and message handlers and loads the
// map; ClientLeaveWorld takes it all down again and can put the glue screens back. The server's
// SMSG_NEW_WORLD moves the player to another map: the loading screen goes up and the world is
// rebuilt on the next turn of the main context. Main thread only (the handlers run in the
// connection's dispatcher).
#pragma once

#include <cstddef>
#include <cstdint>

class CDataStore;

// ---- message ids -----------------------------------------------------------------------------------
constexpr uint32_t SMSG_DEBUG_POSITION       = 5;
constexpr uint32_t SMSG_DEBUG_FACING         = 7;
constexpr uint32_t SMSG_DB_QUERY_RESULTS     = 3;
constexpr uint32_t SMSG_NEW_WORLD            = 62;
constexpr uint32_t SMSG_TRANSFER_PENDING     = 63;
constexpr uint32_t SMSG_TRANSFER_ABORTED     = 64;
constexpr uint32_t SMSG_MOVE_LOG_TOGGLE      = 196;
constexpr uint32_t SMSG_FALL_LOG_TOGGLE      = 200;
constexpr uint32_t SMSG_NOTIFICATION         = 444;
constexpr uint32_t SMSG_PLAYED_TIME          = 446;
constexpr uint32_t CMSG_WORLD_READY          = 217;
constexpr uint32_t CLIENTWORLD_HANDLERS      = 14;
constexpr uint32_t CLIENTWORLD_DB_RECORD     = 196;   // id and three 64-byte strings
constexpr uint32_t CLIENTWORLD_DB_TEXT       = 64;
constexpr uint32_t CLIENTWORLD_NOTICE_CHARS  = 255;
constexpr uint32_t CLIENTWORLD_PLAYED_EVENT  = 243;
constexpr uint32_t CLIENTWORLD_GLUE_REPORT   = 7;     // glue status: back from the world with a message
constexpr float    CLIENTWORLD_MOVE_PRIORITY = 2.0f;
constexpr uint32_t CLIENTWORLD_ARRIVAL_MS    = 500;   // from the character login to the character in the world
inline constexpr char CLIENTWORLD_MOVELOG_DEFAULT[] = "ClientMovement.txt";

// The world's message ids in the order their handlers are installed and cleared.
extern const uint32_t g_clientWorldMessages[CLIENTWORLD_HANDLERS];

// ---- entering and leaving --------------------------------------------------------------------------
// Called by the glue manager once the loading screen is up and its own interface is suspended.
// A map id the map table does not know returns to character selection (glue status 7).
void ClientEnterWorld            (int32_t mapId, float x, float y, float z);
// Nothing when not in the world.
void ClientLeaveWorld            (int toCharSelect, int backToGlue, int setStatus);
bool ClientIsInWorld             ();
// The glue calls of going back to the glue screens; tests replace them, null restores the glue manager's.
struct CLIENTWORLDGLUE {
  void (*Resume)   ();
  void (*SetState) (uint32_t state);
  void (*SetScreen)(const char* screen);
};
void ClientWorldSetGlue          (const CLIENTWORLDGLUE* glue);
// The movement log named by MoveLogFile under Qor\Client and the movement system.
void ClientMovementLogInitialize ();

// ---- the world's event handlers --------------------------------------------------------------------
int  ClientWorldIdle             (const void* data, void* param);
int  ClientWorldFocus            (const void* data, void* param);

// ---- the world's message handlers (each positioned after the message id) ----------------------------
int  ClientWorldHandleMessage    (void* param, uint32_t msgId, uint32_t time, CDataStore* msg);
// "%dd %dh %dm %ds" of a number of seconds.
void ClientFormatPlayedTime      (uint32_t seconds, char* buffer, size_t size);

// ---- the world move ----------------------------------------------------------------------------------
// True while an accepted SMSG_NEW_WORLD waits for its reload.
bool ClientWorldReloadPending    ();

// ---- the active player's arrival ----------------------------------------------------------------
// The active player's object marks the character in the world and takes the loading screen down
// CLIENTWORLD_ARRIVAL_MS after the server created it. For a server that creates no player object
// the world entry does both itself that long after the character login has gone out, and says so
// once through the stand-ins' journal (as "CGPlayer_C::PostInit"); either way it then shows the
// world screen (ClientWorldScreen) in place of the world view; again after a move to another map.
// The idle handler that waits for it, installed while in the world:
int  ClientWorldArrivalIdle      (const void* data, void* param);
// True until it has happened in this world.
bool ClientWorldArrivalPending   ();
