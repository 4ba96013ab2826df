// The small handlers beside the object classes: the server's debug map of zone ids (message 11),
// the check of the unit the server names as an NPC (375, 381), and the retry of a game master's
// watch request.
#pragma once

#include <cstdint>

class CDataStore;

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t SMSG_ZONE_MAP        = 11;
constexpr uint32_t SMSG_NPC_CHECK_1     = 375;
constexpr uint32_t SMSG_NPC_CHECK_2     = 381;
constexpr uint32_t ZONEMAP_CELLS        = 256;
constexpr float    ZONEMAP_EXTENT       = 17066.666f;   // the map covers -extent .. +extent

// ---- zone id map ---------------------------------------------------------------------------------
// Clears the map and installs the handler of message 11 and the world's zone test (game start-up);
// Shutdown removes both.
void    ZoneDebugInitialize();
void    ZoneDebugShutdown  ();
// Whether (x, y) lies in the zone of the active player's cell; true without an active player,
// false for a point outside the map.
bool    ZoneDebugSameZone  (float x, float y);
uint8_t ZoneDebugZoneAt    (uint32_t xCell, uint32_t yCell);
// Message 11: runs of (zone id, count) that must fill the map exactly; anything else keeps the
// old map and is reported.
int     ZoneDebugHandleMessage(void* param, uint32_t msgId, uint32_t time, CDataStore* msg);

// ---- NPC check -------------------------------------------------------------------------------------
// Installs (and removes) the handler of 375 and 381.
void    NpcInitialize      ();
void    NpcShutdown        ();
int     NpcHandleMessage   (void* param, uint32_t msgId, uint32_t time, CDataStore* msg);

// ---- game master watch -------------------------------------------------------------------------------
// Sends the stored watch request again unless one is pending.
void    PlayerGMWatchRetry ();
