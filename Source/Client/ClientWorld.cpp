/*
 * Brings the client into a game world, moves it between maps, takes it out again and answers the
 * world's server messages. Entering creates the object manager, starts the systems that use it,
 * registers handlers and loads the map; leaving undoes this and can bring back the glue screens. A
 * move to another map is only stored by its message handler and then carried out from a timer.
 * Entering and moving both start an arrival, an idle handler that waits for the character login
 * before it shows the world screen. s_inWorld guards entry, leaving and the delayed move.
 */
#include "Client/ClientWorld.h"

#include "Base/CDataStore.h"
#include "Client/Client.h"
#include "Client/ClientContext.h"
#include "Client/ClientDebugCommands.h"
#include "Client/ClientJournal.h"
#include "Client/ClientWorldScreen.h"
#include "Client/LoadingScreen.h"
#include "Console/ConsoleClient.h"
#include "DB/DBClient/ClientDB.h"
#include "Event/EvtApi.h"
#include "FrameScript/FrameScript_Object.h"
#include "Game/GameClient/Trade.h"
#include "Net/NetClient/NetClient.h"
#include "Net/NetClient/QDataStore.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "Os/OSSystem.h"
#include "QorServices/ClientServices.h"
#include "QorServices/FriendList.h"
#include "Services/SysMessage.h"
#include "WorldClient/AreaList.h"
#include "Magic/MagicClient/SpellTable.h"
#include "Game/GameClient/GameTime_C.h"
#include "Game/GameClient/TaxiMap.h"
#include "Game/GameClient/WeaponTrails.h"
#include "Game/GameClient/WorldText.h"
#include "Game/ViolenceLevel.h"
#include "Game/Loot.h"
#include "Game/GameClient/PlayerName.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGChatFrame.h"
#include "Glue/CGlueMgr.h"
#include "Ui/CGCamera.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "SoundInterface/SoundInterface.h"
#include "Magic/MagicClient/Spell_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/PlayerGM_C.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/SmartScreenRects.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "YReg.h"
#include "YStr.h"
#include "gx/GxApi.h"
#include "gx/GxRenderState.h"

#include <cinttypes>
#include <cstdio>
#include <cmath>
#include <cstring>

// The list and CLIENTWORLD_HANDLERS must change together: a shorter list is filled up with zeros,
// which would be registered as message ids, and a longer one does not compile.
const uint32_t g_clientWorldMessages[CLIENTWORLD_HANDLERS] = {
    SMSG_DEBUG_POSITION, SMSG_DEBUG_FACING, 150, 248, SMSG_DB_QUERY_RESULTS,
    SMSG_MOVE_LOG_TOGGLE, SMSG_FALL_LOG_TOGGLE, SMSG_NEW_WORLD, SMSG_NOTIFICATION, SMSG_PLAYED_TIME,
    SMSG_TRANSFER_PENDING, SMSG_TRANSFER_ABORTED, 153, 155,
};

namespace {

constexpr float    RADIANS_TO_DEGREES = 57.29578f;
// Sizes the map directory names as well as the log file's name.
constexpr uint32_t MOVELOG_CHARS      = 260;

// A place on a map. At login only the position is filled in, so mapId and facing stay 0 and the
// directory stays empty.
struct WORLDMOVE {
  // One byte, the width read from SMSG_NEW_WORLD, so a move can name maps 0 to 255.
  uint8_t  mapId;
  float    x, y, z, facing;
  char     directory[MOVELOG_CHARS];
};

// Set once the map is loaded and cleared only after the world's systems have stopped.
bool       s_inWorld;
ClntObjMgr* s_objMgr;
// The latest accepted SMSG_NEW_WORLD, which WorldReload reads when its timer fires.
WORLDMOVE  s_pending;
WORLDMOVE  s_entry;              // where the character entered this map
constexpr float CLIENTWORLD_ARRIVAL_EYE = 2.0f;
bool       s_reloadPending;
uint32_t   s_reloadTimer;

struct ARRIVAL {
  bool     pending;
  uint32_t loginSeenAt;           // tick when the sent character login was first seen; 0 not yet
  char     map[MOVELOG_CHARS];    // the map's directory, the world screen's title
};
ARRIVAL    s_arrival;

void WorldReload(const EvtIdleData* data, void* param);
void StartArrival(const char* map);
void StopArrival();

// The ids come from outside the client, so the range is tested before the lookup. Null means an
// unknown map, and callers must handle it.
const MapRec* MapRecord(int32_t mapId) {
  if (mapId < 0 || mapId > g_mapDB.GetMaxID())
    return nullptr;
  return g_mapDB.GetRecord(mapId);
}

// The manager of this world, current and bound to the game connection, which makes it current
// around each of its messages.
void CreateObjectManager() {
  s_objMgr = CLIENT_STEP(ClntObjMgrCreate(0, 0));
  CLIENT_STEP(ClntObjMgrSetCurrent(s_objMgr));
  NetClient* connection = ClientServices::GetCurrentConnection();
  CLIENT_STEP(ClntObjMgrSetConnection(connection));
  if (connection)
    connection->SetObjMgr(s_objMgr);
  CLIENT_STEP(ClntObjMgrSetCurrent(s_objMgr));
  CLIENT_STEP(ClntObjMgrInitialize());
}

void DestroyObjectManager() {
  CLIENT_STEP(ClntObjMgrDestroy(s_objMgr));
  s_objMgr = nullptr;
}

// Undoes ClientMovementLogInitialize. The idle handler has to go as well, or it would keep running
// without the movement module and a reload would register it a second time. The event and handler
// must match those registered there.
void DestroyMovement() {
  CLIENT_STEP(MovementDestroy());
  CLIENT_STEP(EventUnregisterEx(EVENT_ID_IDLE, MovementIdle, nullptr, EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER));
}

// What the player module asks of the services above it.
const PLAYERCLIENTHOOKS s_playerHooks = {
  ClientServices::SetCharacterLoggedIn, LoadingScreenDisable, FriendList::SendWho, TradeGetMoney, TradeSendRemoveMoney,
  FriendList::IsIgnored, TaxiMapLoad,
  ClientServices::IsCharacterLoggedIn,
};

// Needs the object manager to be current already. The player hooks go in first, because the player
// code started further down reaches the login, loading screen, trade and friend services through
// them.
void StartWorldSystems() {
  PlayerSetClientHooks(&s_playerHooks);
  CLIENT_STEP(SoundInterfaceEnterWorld());
  ClientSetGameUIModules(1);
  CLIENT_STEP(CGGameUI::Initialize());
  CLIENT_STEP(PlayerNameInitialize());
  CLIENT_STEP(WeaponTrailsInitialize());
  CLIENT_STEP(Object_C_Initialize());
  CLIENT_STEP(SpellTableInitialize());
  CLIENT_STEP(CGUnit_C::Initialize());
  CLIENT_STEP(GameObject_C_Initialize());
  CLIENT_STEP(PlayerInitialize());
  CLIENT_STEP(PlayerEnterWorld());
  CLIENT_STEP(Item_C_Initialize());
  CLIENT_STEP(LootInitialize());
  CLIENT_STEP(AreaListInitialize());
  CLIENT_STEP(TaxiMapInitialize());
  CLIENT_STEP(FriendList::Initialize());
  CLIENT_STEP(SmartScreenRectsInitialize());
  CLIENT_STEP(Trade_C_Initialize());
  CLIENT_STEP(ClientMovementLogInitialize());
}

// Roughly the start order reversed. The player hooks are removed only after the player module has
// left the world and shut down. Movement ends before the object manager is shut down, and the
// manager's memory goes near the end, followed only by the state shared between managers. Game
// time and the map, which ClientEnterWorld starts itself, are also ended here.
void StopWorldSystems() {
  CLIENT_STEP(Trade_C_Shutdown());
  CLIENT_STEP(FriendList::Destroy());
  CLIENT_STEP(TaxiMapShutdown());
  CLIENT_STEP(AreaListShutdown());
  CLIENT_STEP(WorldTextShutdown());
  CLIENT_STEP(Item_C_Shutdown());
  CLIENT_STEP(ItemIconCacheClear());
  CLIENT_STEP(PlayerLeaveWorld());
  CLIENT_STEP(PlayerShutdown());
  PlayerSetClientHooks(nullptr);
  CLIENT_STEP(LootShutdown());
  CLIENT_STEP(SpellTableShutdown());
  CLIENT_STEP(CGUnit_C::FreeNodePools());
  CLIENT_STEP(CGUnit_C::Shutdown());
  CLIENT_STEP(GameObject_C_Shutdown());
  CLIENT_STEP(Object_C_Shutdown());
  DestroyMovement();
  CLIENT_STEP(ClntObjMgrShutdown());
  CLIENT_STEP(GameTime_C_Shutdown());
  CLIENT_STEP(CWorld::UnloadMap());
  CLIENT_STEP(WeaponTrailsShutdown());
  CLIENT_STEP(PlayerNameShutdown());
  CLIENT_STEP(CGGameUI::Shutdown());
  ClientSetGameUIModules(0);
  CLIENT_STEP(SoundInterfaceLeaveWorld());
  DestroyObjectManager();
  CLIENT_STEP(ClntObjMgrDestroyShared());
}

// Each id gets the same handler, whose switch needs a case for it; an id without one would be
// answered with 0.
void InstallHandlers() {
  for (uint32_t id : g_clientWorldMessages)
    ClientServices::SetMessageHandler(id, ClientWorldHandleMessage, nullptr);
}

void ClearHandlers() {
  for (uint32_t id : g_clientWorldMessages)
    ClientServices::ClearMessageHandler(id);
}

// Drops a move that has not run yet, so its timer cannot fire while the world is being torn down.
// A timer id of 0 means there is no timer to kill.
void KillReload() {
  if (s_reloadPending && s_reloadTimer)
    ClientKillTimer(s_reloadTimer, reinterpret_cast<const void*>(WorldReload), "WorldReload");
  s_reloadPending = false;
  s_reloadTimer   = 0;
}

const CLIENTWORLDGLUE  s_glueManager = {CGlueMgr::Resume, CGlueMgr::SetState, CGlueMgr::SetScreen};
// Calls go through this pointer so that ClientWorldSetGlue can put another table in place.
const CLIENTWORLDGLUE* s_glue        = &s_glueManager;

// The glue screens again: rebuilt when asked, status 7 when asked, then the screen.
void ReturnToGlue(int toCharSelect, int backToGlue, int setStatus) {
  // Without backToGlue the other two flags have no effect.
  if (!backToGlue)
    return;
  ClientJournal("CGlueMgr::Resume()");
  s_glue->Resume();
  if (setStatus) {
    ClientJournal("CGlueMgr::SetState(CLIENTWORLD_GLUE_REPORT)");
    s_glue->SetState(CLIENTWORLD_GLUE_REPORT);
  }
  ClientJournal("CGlueMgr::SetScreen()");
  s_glue->SetScreen(toCharSelect ? "charselect" : "login");
}

// ---- the message handlers ----------------------------------------------------------------------------
int HandlePosition(CDataStore* msg) {
  float x = 0, y = 0, z = 0;
  msg->Get(x).Get(y).Get(z);
  // The reads are checked once, after the last, so nothing is printed from a message that ran
  // short.
  if (!msg->IsValid())
    return 0;
  ConsolePrintf("%g, %g, %g", 0, x, y, z);
  return 1;
}

int HandleFacing(CDataStore* msg) {
  float facing = 0, anchor = 0;
  msg->Get(facing).Get(anchor);
  if (!msg->IsValid())
    return 0;
  ConsolePrintf("facing: %g degrees, anchor: %g degrees", 0, facing * RADIANS_TO_DEGREES, anchor * RADIANS_TO_DEGREES);
  return 1;
}

int HandleDbResults(CDataStore* msg) {
  uint32_t count = 0;
  msg->Get(count);
  // Compares the count with the number of records the remaining bytes can hold. Multiplying the
  // count by the record size instead could wrap in 32 bits and let a huge count pass.
  if (!msg->IsValid() || count > (msg->Size() - msg->Tell()) / CLIENTWORLD_DB_RECORD)
    return 0;
  if (count == 0) {
    ConsoleWrite("No results", 0);
    return 1;
  }
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    char    text[3][CLIENTWORLD_DB_TEXT];
    msg->Get(id).GetData(text, sizeof(text));
    if (!msg->IsValid())
      return 0;
    // The precision stops each text at 64 characters, since it may arrive without a terminator.
    ConsolePrintf("[%.04d] \"%.64s\" \"%.64s\" %.64s", 0, id, text[0], text[1], text[2]);
    OsOutputDebugString("[%.04d] \"%.64s\" \"%.64s\" %.64s\n", id, text[0], text[1], text[2]);
  }
  return 1;
}

int HandleMoveLogToggle() {
  bool started = MovementToggleLog();
  SysMessageAdd(started ? "MOVEMENT|Movement logging started" : "MOVEMENT|Movement logging stopped", SYSMSG_INFO,
                SYSMSG_WORLD);
  uint64_t mover = CGUnit_C::GetActiveMover();
  // Only a log that has just been started gets this line, and a mover of 0 means there is none to
  // name.
  if (started && mover)
    MovementLogPrintf("Local mover guid (0x%016" PRIX64 ")\n", mover);
  return 1;
}

int HandleFallLogToggle() {
  bool started = MovementToggleFallLog();
  SysMessageAdd(started ? "MOVEMENT|Movement fall logging started" : "MOVEMENT|Movement fall logging stopped",
                SYSMSG_INFO, SYSMSG_WORLD);
  if (!started)
    return 1;
  if (uint64_t mover = CGUnit_C::GetActiveMover())
    MovementFallLogPrintf("Local mover guid (0x%016" PRIX64 ")\n", mover);
  if (uint64_t target = ClientPlayerTarget())
    MovementFallLogPrintf("Local target guid (0x%016" PRIX64 ")\n", target);
  return 1;
}

int HandleNotification(CDataStore* msg) {
  // One character more than the longest notice, for the terminator.
  char text[CLIENTWORLD_NOTICE_CHARS + 1];
  msg->GetString(text, sizeof(text));
  if (!msg->IsValid())
    return 0;
  ConsolePrintf("Notification received: %s", 3, text);
  return 1;
}

int HandlePlayedTime(CDataStore* msg) {
  uint32_t total = 0, level = 0;
  msg->Get(total).Get(level);
  if (!msg->IsValid())
    return 0;
  char totalText[64], levelText[64];
  ClientFormatPlayedTime(total, totalText, sizeof(totalText));
  ClientFormatPlayedTime(level, levelText, sizeof(levelText));
  ConsoleWrite("Time played:", 0);
  ConsolePrintf("Total: %s", 0, totalText);
  ConsolePrintf("Level: %s", 0, levelText);
  // Scripts get the raw seconds, not the formatted texts.
  FrameScript_SignalEventArgs(CLIENTWORLD_PLAYED_EVENT, "%u%u", total, level);
  return 1;
}

// The cast of a player who changes worlds stops, and the server is told.
constexpr uint32_t SPELL_CANCEL_TRANSFER = 14;

// The cursor, the target and the cast belong to the world being left, so they are dropped before
// the loading screen goes up. HandleTransferAborted takes that screen down again if the move is
// called off.
int HandleTransferPending() {
  CGGameUI::ClearCursor();
  CGGameUI::Target(0);
  Spell_C_CancelSpell(0, 1, SPELL_CANCEL_TRANSFER);
  ConsoleWrite("World transfer pending...", 0);
  LoadingScreenEnable();
  return 1;
}

int HandleTransferAborted() {
  ConsoleWrite("World transfer aborted...", 0);
  LoadingScreenDisable();
  return 1;
}

// ---- the world move ------------------------------------------------------------------------------------
void PlaceCamera() {
  CGWorldFrame* worldFrame = CGWorldFrame::GetWorldFrame();
  // A missing frame or camera is reported and the placement skipped; the reload that called this
  // carries on.
  if (!worldFrame) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "worldFrame", 0, 1);
    return;
  }
  CGCamera* camera = worldFrame->m_camera;
  if (!camera) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_camera", 0, 1);
    return;
  }
  camera->m_position = NQuillan::C3Vector(s_pending.x, s_pending.y, s_pending.z);
  camera->SetOrientation(s_pending.facing, 0.0f, 0.0f);
}

// Until the player's own object arrives the camera stands where its view of the character
// would: above the entry point (on the ground when the point lies under it), behind it at the
// current view's distance and pitch.
void PlaceArrivalCamera() {
  CGWorldFrame* worldFrame = CGWorldFrame::GetWorldFrame();
  // A camera that already has a target is following it and must not be pulled back to the entry
  // point.
  if (!worldFrame || !worldFrame->m_camera || worldFrame->m_camera->GetTarget())
    return;
  CGCamera*              camera = worldFrame->m_camera;
  const CGCamera::VIEW&  view   = camera->GetViewData(camera->GetView());
  camera->SetOrientation(s_entry.facing, view.pitch, 0.0f);
  float ground = CWorld::GetHeight(s_entry.x, s_entry.y);
  // With the entry at height 10, ground at 12 gives a base of 12 and an eye at 14. Ground at 8, or
  // a height that is not finite, keeps the base at 10 and the eye at 12.
  float base   = std::isfinite(ground) && ground > s_entry.z ? ground : s_entry.z;
  NQuillan::C3Vector eye(s_entry.x, s_entry.y, base + CLIENTWORLD_ARRIVAL_EYE);
  // GetForward depends on the orientation set above, so the position has to come after it.
  camera->m_position = eye - camera->GetForward() * view.distance;
}

// Runs on the next turn of the main context, with the loading screen up.
void WorldReload(const EvtIdleData*, void*) {
  // Cleared first, because this timer has fired: a later move must set a new one, and KillReload
  // must not kill the old id.
  s_reloadPending = false;
  s_reloadTimer   = 0;
  if (!s_inWorld)
    return;
  // The old map, movement and objects are gone before the new manager is created. The systems from
  // StartWorldSystems are not restarted, so the interface, the modules and the message handlers
  // carry over to the new map.
  CLIENT_STEP(ClientServices::SetCharacterLoggedIn(0));
  CLIENT_STEP(CWorld::UnloadMap());
  DestroyMovement();
  CLIENT_STEP(ClntObjMgrShutdown());
  DestroyObjectManager();
  CreateObjectManager();
  CLIENT_STEP(ClientMovementLogInitialize());
  CLIENT_STEP(ClntObjMgrSetMapID(s_pending.mapId));
  CLIENT_STEP(CWorld::LoadMap(s_pending.directory, NQuillan::C3Vector(s_pending.x, s_pending.y, s_pending.z)));
  PlaceCamera();
  // PlaceArrivalCamera works from s_entry, which must now describe the new map.
  s_entry = s_pending;
  // Sent only after the new manager is bound to the connection and the map is loaded, so what the
  // server sends in reply has a world to go to.
  QDataStore ready;
  ready.Put(CMSG_WORLD_READY);
  ready.Finalize();
  CLIENT_STEP(ClientServices::Send(&ready));
  CLIENT_STEP(LoadingScreenWorldLoaded());
  StartArrival(s_pending.directory);   // the player arrives again in the new world
}

int HandleNewWorld(uint32_t msgId, CDataStore* msg) {
  if (msgId != SMSG_NEW_WORLD) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "msgID == SMSG_NEW_WORLD", 0, 1);
    return 0;
  }
  WORLDMOVE move{};
  msg->Get(move.mapId).Get(move.x).Get(move.y).Get(move.z).Get(move.facing);
  // IsRead also refuses a message with bytes left over. Nothing has been stored so far, so a bad
  // message leaves an earlier pending move intact.
  if (!msg->IsValid() || !msg->IsRead()) {
    ConsoleWrite("Bad SMSG_NEW_WORLD\n", 0);
    msg->Reset();
    return 0;
  }
  const MapRec* map = MapRecord(move.mapId);
  if (!map) {
    ConsoleWrite("Bad SMSG_NEW_WORLD zoneID\n", 0);
    return 0;
  }
  YStrCopy(move.directory, map->m_Directory ? map->m_Directory : "", sizeof(move.directory));
  s_pending = move;
  LoadingScreenEnable();
  // One reload however many moves arrive before it runs: it takes the last.
  if (!s_reloadPending) {
    s_reloadPending = true;
    // The timer, even with a delay of 0, keeps the teardown out of this handler, which still runs
    // under the object manager that WorldReload destroys.
    s_reloadTimer   = ClientSetTimer(0, WorldReload, nullptr);
  }
  return 1;
}

// ---- the active player's arrival, not built yet ----------------------------------------------------
void StartArrival(const char* map) {
  // The handler stays registered after an arrival has ended, so it is removed first; otherwise
  // each move would register it once more.
  EventUnregister(EVENT_ID_IDLE, ClientWorldArrivalIdle);
  s_arrival = ARRIVAL{};
  s_arrival.pending = true;
  YStrCopy(s_arrival.map, map ? map : "", sizeof(s_arrival.map));
  EventRegister(EVENT_ID_IDLE, ClientWorldArrivalIdle);
}

void StopArrival() {
  EventUnregister(EVENT_ID_IDLE, ClientWorldArrivalIdle);
  s_arrival.pending = false;
  ClientWorldScreenHide();
}

}  // namespace

// ---- entering and leaving ------------------------------------------------------------------------------
void ClientEnterWorld(int32_t mapId, float x, float y, float z) {
  // A second entry without leaving first would start the systems and register the handlers twice.
  if (s_inWorld)
    return;
  // A server must not be able to end the client: an unknown map goes back to the characters.
  const MapRec* map = MapRecord(mapId);
  if (!map) {
    ConsolePrintf("Bad zone ID %i", 3, mapId);
    LoadingScreenDisable();
    ReturnToGlue(1, 1, 1);
    return;
  }
  s_entry   = WORLDMOVE{};
  s_entry.x = x, s_entry.y = y, s_entry.z = z;
  CLIENT_STEP(GxMasterEnableSet(GxMasterEnable_Fog, 1));
  // The shared state must exist before the first manager and is the last thing StopWorldSystems
  // destroys.
  CLIENT_STEP(ClntObjMgrInitializeShared());
  CreateObjectManager();
  StartWorldSystems();
  CLIENT_STEP(EventRegister(EVENT_ID_IDLE, ClientWorldIdle));
  CLIENT_STEP(EventRegister(EVENT_ID_FOCUS, ClientWorldFocus));
  CLIENT_STEP(GameTime_C_Initialize());
  CLIENT_STEP(ClientRegisterDebugCommands());
  // World messages are routed here only after the systems they reach have been started.
  CLIENT_STEP(InstallHandlers());
  CLIENT_STEP(ClntObjMgrSetMapID((uint32_t)mapId));
  CLIENT_STEP(ViolenceLevelInitialize());
  CLIENT_STEP(CWorld::LoadMap(map->m_Directory ? map->m_Directory : "", NQuillan::C3Vector(x, y, z)));
  CLIENT_STEP(LoadingScreenWorldLoaded());
  s_inWorld = true;
  StartArrival(map->m_Directory);
}

void ClientLeaveWorld(int toCharSelect, int backToGlue, int setStatus) {
  char step[64];
  YStrPrintf(step, sizeof(step), "ClientLeaveWorld(%d, %d, %d)", toCharSelect, backToGlue, setStatus);
  ClientJournal(step);
  // Outside a world nothing more happens, not even the return to the glue screens.
  if (!s_inWorld)
    return;
  // The delayed move, the events and the messages are cut off before the systems stop, so none of
  // them can call into a module that has been shut down.
  KillReload();
  CLIENT_STEP(EventUnregister(EVENT_ID_IDLE, ClientWorldIdle));
  CLIENT_STEP(EventUnregister(EVENT_ID_FOCUS, ClientWorldFocus));
  CLIENT_STEP(ClearHandlers());
  CLIENT_STEP(ClientUnregisterDebugCommands());
  StopWorldSystems();
  s_inWorld = false;
  StopArrival();
  CLIENT_STEP(LoadingScreenDisable());
  ReturnToGlue(toCharSelect, backToGlue, setStatus);
}

bool ClientIsInWorld() { return s_inWorld; }

void ClientMovementLogInitialize() {
  char name[MOVELOG_CHARS] = "";
  // A missing or empty name is replaced by the default, which is also saved so that the next start
  // finds it.
  if (!YRegLoadString(CLIENT_REGKEY, "MoveLogFile", 0, name, sizeof(name)) || !name[0]) {
    YStrCopy(name, CLIENTWORLD_MOVELOG_DEFAULT, sizeof(name));
    YRegSaveString(CLIENT_REGKEY, "MoveLogFile", 0, name);
  }
  CLIENT_STEP(MovementInitialize(name, 1));
  CLIENT_STEP(EventRegisterEx(EVENT_ID_IDLE, MovementIdle, nullptr, CLIENTWORLD_MOVE_PRIORITY));
}

// ---- the world's event handlers ----------------------------------------------------------------------
int ClientWorldIdle(const void* data, void*) {
  const EvtIdleData* idle = static_cast<const EvtIdleData*>(data);
  GameTime_C_Update(idle);
  PlayerIdle(idle);
  PlayerGMUpdate(idle);
  return 1;
}

int ClientWorldFocus(const void* data, void*) {
  const EvtFocusData* focus = static_cast<const EvtFocusData*>(data);
  // A focus event without data is passed on as inactive.
  PlayerOnFocusChanged(focus ? focus->active : 0);
  return 1;
}

// ---- the world's message handlers --------------------------------------------------------------------
int ClientWorldHandleMessage(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  switch (msgId) {
    case SMSG_DEBUG_POSITION:   return HandlePosition(msg);
    case SMSG_DEBUG_FACING:     return HandleFacing(msg);
    case SMSG_DB_QUERY_RESULTS: return HandleDbResults(msg);
    case SMSG_MOVE_LOG_TOGGLE:  return HandleMoveLogToggle();
    case SMSG_FALL_LOG_TOGGLE:  return HandleFallLogToggle();
    case SMSG_NEW_WORLD:        return HandleNewWorld(msgId, msg);
    case SMSG_NOTIFICATION:     return HandleNotification(msg);
    case SMSG_PLAYED_TIME:      return HandlePlayedTime(msg);
    case SMSG_TRANSFER_PENDING: return HandleTransferPending();
    case SMSG_TRANSFER_ABORTED: return HandleTransferAborted();
    case 150: case 248: case 153: case 155:
      return CGChatFrame::OnChatMessage(msgId, msg);
    default:
      return 0;
  }
}

// Days are not capped, while the smaller units wrap: 93784 seconds is 26 full hours, shown as one
// day and 26 % 24 = 2 hours, which gives "1d 2h 3m 4s".
void ClientFormatPlayedTime(uint32_t seconds, char* buffer, size_t size) {
  YStrPrintf(buffer, size, "%ud %uh %um %us", seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
}

bool ClientWorldReloadPending() { return s_reloadPending; }

// ---- the active player's arrival --------------------------------------------------------------------
int ClientWorldArrivalIdle(const void* data, void*) {
  const EvtIdleData* idle = static_cast<const EvtIdleData*>(data);
  // The wait does not begin until the connection has sent the character login; until then each
  // idle turn just returns.
  if (!idle || !s_arrival.pending || !g_clientConnection || !g_clientConnection->m_charLoginSent)
    return 1;
  uint32_t now = idle->now;
  if (!s_arrival.loginSeenAt) {
    // 0 means the login has not been seen, so a tick of exactly 0 is stored as 1.
    s_arrival.loginSeenAt = now ? now : 1;
    return 1;
  }
  // Unsigned subtraction stays right when the tick counter wraps: seen at 0xFFFFFFF0 with now at
  // 0x10 gives 32.
  if (now - s_arrival.loginSeenAt < CLIENTWORLD_ARRIVAL_MS)
    return 1;
  // Makes the rest run once per arrival, although the handler stays registered.
  s_arrival.pending = false;
  // An active player the server created marks the character in the world and takes the loading
  // screen down itself (its post-init timer); this stands in only for a server that creates none.
  if (!CGPlayer_C::GetActivePtr()) {
    ClientStandinRecord("CGPlayer_C::PostInit(the active player's arrival: the character is marked in the world)");
    ClientServices::SetCharacterLoggedIn(1);
    LoadingScreenDisable();
  }
  ClientStandinRecord("CGWorldFrame(the world view: a screen with the map's name and Escape to log out)");
  ClientWorldScreenShow(s_arrival.map);
  PlaceArrivalCamera();
  return 1;
}

bool ClientWorldArrivalPending() { return s_arrival.pending; }

// Only the pointer is kept, so the table must live as long as it is in use. Null brings back the
// one for CGlueMgr.
void ClientWorldSetGlue(const CLIENTWORLDGLUE* glue) { s_glue = glue ? glue : &s_glueManager; }
