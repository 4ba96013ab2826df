/*
 * Brings the client's systems up and down from the handlers of one event context, and drives the
 * network poll and the cache ageing in between. ClientOnInitialize starts the screen, console,
 * file, texture and model services and then the game systems that rest on them; ClientOnDestroy
 * leaves the world and drops the game systems before those services. The order of the steps is the
 * contract, since later ones use what earlier ones set up. ClientQuit works through the context
 * stored by ClientSetMainContext.
 */
#include "Client/ClientContext.h"

#include "Base/Status.h"
#include "Client/ClientCommands.h"
#include "Client/ClientJournal.h"
#include "Client/ClientSession.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Common/ComponentCore/TexComponent.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Gxu/GxuLight.h"
#include "Net/NetClient/NetClient.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "Os/Time.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "QorServices/ClientServices.h"
#include "DB/DBClient/ClientDB.h"
#include "Client/ClientWorld.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameXML/FrameXML_Factory.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Glue/CGlueMgr.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGCamera.h"
#include "Ui/WorldFrame/WorldFrameInstall.h"
#include "Model/Model.h"
#include "Scrn/Scrn.h"
#include "SoundInterface/SoundInterface.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "Services/Texture.h"
#include "Game/ValidateName.h"
#include "WorldClient/World.h"
#include "Game/GameClient/ZoneDebug.h"
#include "YErr.h"

namespace {

HEVENTCONTEXT s_mainContext;
// Id of the pending cache timer; zero means that there is none to kill.
uint32_t      s_cacheTimer;

void AssertInteractive() {
  if (!EventIsContextInteractive())
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "EventIsContextInteractive()", 0, 1);
}

}  // namespace

// ---- the main context ----------------------------------------------------------------------------------
int ClientOnInitialize(const void*, void*) {
  AssertInteractive();
  CLIENT_STEP(ScrnInitialize(nullptr));
  CLIENT_STEP(ConsoleScreenInitialize(nullptr));
  CLIENT_STEP(ClientRegisterErrorFileLog());
  CLIENT_STEP(AsyncFileReadInitialize());
  CLIENT_STEP(TextureInitialize());
  CLIENT_STEP(ModelInitialize());
  // Started after the texture and model services because its handler flushes both of their caches.
  CLIENT_STEP(ClientStartCacheTimer());
  CLIENT_STEP(ClientInitializeGame());
  ClientDevConsoleStart();
  ClientDevFramesStart();
  // Runs after ClientInitializeGame so that the script can use the commands and variables
  // registered there.
  CLIENT_STEP(ConsoleCommandExecute("run autoexec.qtf", 1));
  return 1;
}

void ClientInitializeGame() {
  CLIENT_STEP(ObjectAllocInitialize());
  // Has to precede ClientRegisterCommands, whose variable callbacks set the message service's
  // levels, filter and display.
  CLIENT_STEP(SysMessageInitialize());
  CLIENT_STEP(ClientDBInitialize());
  CLIENT_STEP(ComponentCoreInitialize());
  CLIENT_STEP(ClientRegisterCommands());
  // The hooks go in before the sound interface, the script engine and the glue screens start, so
  // their answers are in place by then.
  ClientInstallSoundHooks();
  ClientInstallUnitHooks();
  ClientInstallGameUIHooks();
  WorldFrameInstallHooks();
  CLIENT_STEP(SoundInterfaceInitialize());
  CLIENT_STEP(FrameScript_Initialize());
  CLIENT_STEP(FrameXML_RegisterFrameTypes());
  CLIENT_STEP(CGGameUI::RegisterFrameTypes());
  CLIENT_STEP(CGlueMgr::InitEventNames());
  CLIENT_STEP(CGScriptEvents::InitEventNames());
  CLIENT_STEP(CharCustomizationInitialize());
  // Receives the address of the session record, not a copy.
  CLIENT_STEP(ClientServices::Initialize(&ClientSessionGet()));
  CLIENT_STEP(ZoneDebugInitialize());
  CLIENT_STEP(DBCacheLoadAll());
  CLIENT_STEP(DBCacheRegisterHandlers());
  CLIENT_STEP(CWorld::Initialize());
  CLIENT_STEP(GxuLightInitialize());
  CLIENT_STEP(GxuLightSetBucketSize(CLIENT_LIGHT_BUCKET));
  CLIENT_STEP(CGlueMgr::Initialize());
  // Needs CGlueMgr::Initialize to have run; this picks the first screen that is shown.
  CLIENT_STEP(CGlueMgr::SetScreen("login"));
  CLIENT_STEP(CGInputControl::Create());
  CLIENT_STEP(CGCamera::RegisterCVars());
  CLIENT_STEP(SpellVisualsInitAnimNames());
  CLIENT_STEP(ValidateNameInitialize());
  // Comes last, so the poll handler is registered only once ClientServices and the cache handlers
  // are ready.
  CLIENT_STEP(EventRegister(EVENT_ID_POLL, ClientPollNetwork));
}

int ClientOnDestroy(const void*, void*) {
  AssertInteractive();
  // The development aids run console commands and read interface frames, so they stop while both
  // still exist.
  ClientDevConsoleStop();
  ClientDevFramesStop();
  // Journals itself with its arguments.
  ClientLeaveWorld(0, 0, 0);
  CLIENT_STEP(ClientDestroyGame());
  // Follows ClientDestroyGame, which unregisters the cache handlers while the services are still
  // up.
  CLIENT_STEP(ClientServices::Destroy());
  // Must come before ModelDestroy and TextureShutdown, or a late tick would flush caches that are
  // gone.
  CLIENT_STEP(ClientStopCacheTimer());
  CLIENT_STEP(ModelDestroy());
  CLIENT_STEP(CWorld::Shutdown());
  CLIENT_STEP(TextureShutdown());
  CLIENT_STEP(AsyncFileReadDestroy());
  CLIENT_STEP(GxuLightShutdown());
  CLIENT_STEP(ConsoleScreenDestroy());
  CLIENT_STEP(ScrnDestroy());
  return 1;
}

// Undoes most of ClientInitializeGame, but leaves the client services, the world and the lights to
// ClientOnDestroy, which shuts them down afterwards.
void ClientDestroyGame() {
  CLIENT_STEP(ValidateNameShutdown());
  CLIENT_STEP(SpellVisualsShutdown());
  CLIENT_STEP(CGInputControl::Destroy());
  CLIENT_STEP(CGlueMgr::Destroy());
  CLIENT_STEP(DBCacheUnregisterHandlers());
  CLIENT_STEP(ZoneDebugShutdown());
  CLIENT_STEP(CharCustomizationDestroy());
  CLIENT_STEP(FrameXML_Destroy());
  CLIENT_STEP(FrameScript_Destroy());
  CLIENT_STEP(SoundInterfaceShutdown());
  CLIENT_STEP(ClientUnregisterCommands());
  CLIENT_STEP(ComponentCoreDestroy());
  CLIENT_STEP(ClientDBDestroy());
  CLIENT_STEP(SysMessageDestroy());
  CLIENT_STEP(ObjectAllocDestroy());
}

// Realm-list replies first, then the current connection's events.
int ClientPollNetwork(const void*, void*) {
  ClientServices::PollNetwork();
  return 1;
}

void ClientSetMainContext(HEVENTCONTEXT context) { s_mainContext = context; }
HEVENTCONTEXT ClientGetMainContext()              { return s_mainContext; }

// ---- the cache timer -------------------------------------------------------------------------------------
void ClientStartCacheTimer() {
  // Call it once per stop: a second call would overwrite the first id, and ClientStopCacheTimer
  // could no longer kill that timer.
  s_cacheTimer = EventSetTimer(CLIENT_CACHE_TIMER_MS, CacheUpdateHandler, nullptr);
}

void ClientStopCacheTimer() {
  // Makes a stop without a start, or a second stop, harmless.
  if (!s_cacheTimer)
    return;
  EventKillTimer(s_cacheTimer, reinterpret_cast<const void*>(CacheUpdateHandler), "CacheUpdateHandler");
  s_cacheTimer = 0;
}

// Ages the model and texture caches, reports what they freed and runs again in 250 ms.
void CacheUpdateHandler(const EvtIdleData*, void*) {
  CStatus  status;
  // One reading serves both flushes, so the two caches age against the same moment.
  uint32_t now = OsGetTickCount();
  ModelCacheFlush(now, &status);
  TextureFlushCache(now, &status);
  SysMessageAddStatus(&status, SYSMSG_GENERAL);
  // Set again only after the flushes, so a flush of 40 ms puts the next run about 290 ms after
  // this one began. The new id must replace the old one for ClientStopCacheTimer to kill the right
  // timer.
  s_cacheTimer = EventSetTimer(CLIENT_CACHE_TIMER_MS, CacheUpdateHandler, nullptr);
}

// ---- wrappers ----------------------------------------------------------------------------------------------
uint32_t ClientSetTimer(uint32_t milliseconds, EvtTimerFunc handler, void* param) {
  return EventSetTimer(milliseconds, handler, param);
}

uint32_t ClientSetGuidTimer(uint32_t milliseconds, EvtGuidTimerFunc handler, uint64_t guid, void* param) {
  // Passes the low half first and the high half second: 0x0000000500000002 goes out as 2 and 5.
  return EventSetGuidTimer(milliseconds, handler, (uint32_t)guid, (uint32_t)(guid >> 32), param);
}

void ClientKillTimer(uint32_t timerId, const void* handler, const char* timerName) {
  EventKillTimer(timerId, handler, timerName);
}

void ClientQuit() {
  // Does nothing until ClientSetMainContext has stored a context.
  if (s_mainContext)
    EventCloseContext(s_mainContext);
}
