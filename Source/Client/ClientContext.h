// ClientContext: the main event context, where the client lives. Its initialise handler brings
// up the screen, the engine services and every game system in a fixed order, and its destroy
// handler takes them down; a 250 ms timer ages the model and texture caches; the poll handler
// drains the network. Main thread only.
#pragma once

#include "Event/EvtApi.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t CLIENT_CACHE_TIMER_MS = 250;
constexpr float    CLIENT_LIGHT_BUCKET   = 16.665f;

// ---- the main context ----------------------------------------------------------------------------------
int           ClientOnInitialize    (const void* data, void* param);
int           ClientOnDestroy       (const void* data, void* param);
void          ClientInitializeGame  ();
void          ClientDestroyGame     ();
int           ClientPollNetwork     (const void* data, void* param);
void          ClientSetMainContext  (HEVENTCONTEXT context);
HEVENTCONTEXT ClientGetMainContext  ();

// ---- game sound's answers from the objects, the world and the pre-game screens ------------------
void          ClientInstallSoundHooks();
// ---- the units' timers on the client's timer service ---------------------------------------------
void          ClientInstallUnitHooks();
// What the game interface asks of the objects, units, players, items, trade, spells and services.
void          ClientInstallGameUIHooks();
// What the spell book and the action bar ask of the player, its items and the spell caster.
void          ClientInstallSpellButtonHooks();
// What the trainer, trade-skill and craft windows ask of the player, its pet and the spell code.
void          ClientInstallListWindowHooks();
// What the vendor and trade windows ask of the player, its items, the trade object and spells.
void          ClientInstallTradeWindowHooks();
// The rows of the interface modules above the interface (camera, input control, the friends
// lists); 0 empties them. The world's start installs them before the interface loads.
void          ClientSetGameUIModules(int install);

// ---- the cache timer -------------------------------------------------------------------------------------
void          ClientStartCacheTimer ();
void          ClientStopCacheTimer  ();
void          CacheUpdateHandler    (const EvtIdleData* data, void* param);

// ---- wrappers for other subsystems -----------------------------------------------------------------------
uint32_t      ClientSetTimer        (uint32_t milliseconds, EvtTimerFunc handler, void* param);
uint32_t      ClientSetGuidTimer    (uint32_t milliseconds, EvtGuidTimerFunc handler, uint64_t guid, void* param);
void          ClientKillTimer       (uint32_t timerId, const void* handler, const char* timerName);
// Closes the main context, which ends the program once its destroy handler has run.
void          ClientQuit            ();

// ---- development aid ----------------------------------------------------------------------------------------
// With QOR_CONSOLE_STDIN set (not "" or "0"), lines read from stdin run as console commands in
// the main context's idle event.
void          ClientDevConsoleStart ();
void          ClientDevConsoleStop  ();
// With QOR_FRAME_RECTS naming a file, the window rectangles of the interface's visible named
// frames are written to it whenever they change (ClientDevFrames.cpp has the format).
void          ClientDevFramesStart  ();
void          ClientDevFramesStop   ();
