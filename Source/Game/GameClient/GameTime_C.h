// GameTime_C: the client side of the game clock. It owns the client's one CGameTime, ticks it
// every frame in the world, applies the server's time and speed messages, tells the world's day
// and night about every change and offers the console commands "dtime", "time", "gametime",
// "localtime", "gamespeed" and "spawntime". Initialised when the world is entered, shut down when
// it is left; the clock keeps its time, speed and offsets between visits. Main thread only.
#pragma once

#include <cstdint>

class CDataStore;
class CGameTime;
struct EvtIdleData;

// ---- messages ------------------------------------------------------------------------------------
constexpr uint32_t CMSG_SPAWNTIME_SET            = 49;   // uint32 minutes of the day
constexpr uint32_t SMSG_GAMETIME_SET_AND_SPEED   = 66;   // uint32 packed time, float speed
constexpr uint32_t SMSG_GAMETIME_SET_SMOOTH      = 67;   // uint32 packed time
constexpr uint32_t CMSG_GAMETIME_SET             = 68;   // uint32 packed time
constexpr uint32_t SMSG_GAMETIME_SET             = 69;   // uint32 packed time
constexpr uint32_t CMSG_GAMESPEED_SET            = 70;   // float speed
constexpr uint32_t SMSG_GAMESPEED_SET            = 71;   // float speed
constexpr uint32_t CMSG_GAMETIME_QUERY           = 72;   // nothing
constexpr uint32_t SMSG_GAMETIME_SERVER          = 73;   // uint32 packed time, printed only

constexpr uint32_t MAX_GAMETIMECHANGECALLBACKS   = 4;
constexpr uint32_t GAMETIME_TEXT_CHARS           = 128;

// Called after every reported change with the clock's hour and minute.
typedef void (*GAMETIMECHANGECALLBACK)(int32_t hour, int32_t minute);

// ---- the module ------------------------------------------------------------------------------------
void       GameTime_C_Initialize           ();
void       GameTime_C_Shutdown             ();
// The idle step: ticks the clock by the idle's seconds. Returns 1.
int        GameTime_C_Update               (const EvtIdleData* data);
// Stores (reg) or removes the function; the slot used, or MAX_GAMETIMECHANGECALLBACKS for none.
uint32_t   GameTime_C_RegisterChangeCallback(bool reg, GAMETIMECHANGECALLBACK function);
// The report of a change: the day-and-night block, the world's light at once, the change
// callbacks and the console line "Time set to ...".
void       GameTime_C_TimeChanged          ();
CGameTime* GameTime_C_GetClock             ();
// The handler of messages 66, 67, 69, 71 and 73: 1 when handled, 0 (nothing changed, the console
// told) for a message not read exactly to its end.
int        GameTime_C_HandleMessage        (void* param, uint32_t msgId, uint32_t time, CDataStore* msg);
