// Entering and leaving the world, the world's message handlers and the move to another map,
// driven by the test peer over loopback.
#include "Magic/MagicClient/Spell_C.h"
#include "Client/ClientWorld.h"

#include "Base/CDataStore.h"
#include "Client/ClientWorldScreen.h"
#include "Source/WorldFrameScope.h"
#include "Client/LoadingScreen.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/World.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Source/WorldFixture.h"

#include "Object/Movement/Movement.h"
#include "world/ObjUpdateBuilder.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Frame/CSimpleTop.h"
#include "Os/Time.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGQuestLog.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Object/QuestCache.h"
#include "Ui/GameUIHooks.h"
#include "YReg.h"
#include "YStr.h"

#include <cstring>
#include <unistd.h>
#include <fstream>

namespace {

using testpeer::Bytes;
using testpeer::Writer;

// The journal's call names, without their arguments.
std::vector<std::string> StepNames() {
  std::vector<std::string> names;
  for (const std::string& s : ClientSteps())
    names.push_back(s.substr(0, s.find('(')));
  return names;
}

// The body is 17 bytes, one for the map and four for each float. The floats are copied as bits, so
// the receiver gets the very same values and the tests can compare the camera with ==.
Bytes NewWorld(uint8_t map, float x, float y, float z, float facing) {
  Writer w;
  w.U8(map);
  for (float f : {x, y, z, facing}) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    w.U32(bits);
  }
  return w.Get();
}

// A handler's message as the dispatcher gives it: positioned after the id.
int Handle(uint32_t id, const Bytes& body) {
  // This goes round the connection and gives the handler's own result, which a message sent by the
  // peer could not show. The id is read back after Finalize so that the handler's first read meets
  // the body; an empty body is left out because its data pointer may be null.
  CDataStore msg;
  msg.Put(id);
  if (!body.empty())
    msg.PutData(body.data(), (uint32_t)body.size());
  msg.Finalize();
  uint32_t read;
  msg.Get(read);
  return ClientWorldHandleMessage(nullptr, id, 0, &msg);
}

// The message handlers go in near the end, after the modules they may call have started, and the
// map is loaded after them. A new step has to be placed here exactly where the client runs it.
const std::vector<std::string> s_entrySteps = {
    "GxMasterEnableSet", "ClntObjMgrInitializeShared", "ClntObjMgrCreate", "ClntObjMgrSetCurrent",
    "ClntObjMgrSetConnection", "ClntObjMgrSetCurrent", "ClntObjMgrInitialize", "SoundInterfaceEnterWorld",
    "CGGameUI::Initialize", "PlayerNameInitialize", "WeaponTrailsInitialize", "Object_C_Initialize",
    "SpellTableInitialize", "CGUnit_C::Initialize", "GameObject_C_Initialize", "PlayerInitialize",
    "PlayerEnterWorld", "Item_C_Initialize", "LootInitialize", "AreaListInitialize", "TaxiMapInitialize",
    "FriendList::Initialize", "SmartScreenRectsInitialize", "Trade_C_Initialize", "ClientMovementLogInitialize",
    "MovementInitialize", "EventRegisterEx", "EventRegister", "EventRegister", "GameTime_C_Initialize",
    "ClientRegisterDebugCommands", "InstallHandlers", "ClntObjMgrSetMapID", "ViolenceLevelInitialize",
    "CWorld::LoadMap", "LoadingScreenWorldLoaded",
};

// This is not the entry list reversed. The handlers are cleared before any module shuts down, so
// no message can reach a half-closed module, and the object manager goes after the modules that
// use it.
const std::vector<std::string> s_exitSteps = {
    "ClientLeaveWorld", "EventUnregister", "EventUnregister", "ClearHandlers", "ClientUnregisterDebugCommands",
    "Trade_C_Shutdown", "FriendList::Destroy", "TaxiMapShutdown", "AreaListShutdown", "WorldTextShutdown",
    "Item_C_Shutdown", "ItemIconCacheClear", "PlayerLeaveWorld", "PlayerShutdown", "LootShutdown",
    "SpellTableShutdown", "CGUnit_C::FreeNodePools", "CGUnit_C::Shutdown", "GameObject_C_Shutdown",
    "Object_C_Shutdown", "MovementDestroy", "EventUnregisterEx", "ClntObjMgrShutdown",
    "GameTime_C_Shutdown", "CWorld::UnloadMap", "WeaponTrailsShutdown", "PlayerNameShutdown", "CGGameUI::Shutdown",
    "SoundInterfaceLeaveWorld", "ClntObjMgrDestroy", "ClntObjMgrDestroyShared", "LoadingScreenDisable",
    "CGlueMgr::Resume", "CGlueMgr::SetScreen",
};

// A move to another map rebuilds the object manager, the movement and the map. The interface, the
// name caches and the message handlers do not appear here, as they live on through the move.
const std::vector<std::string> s_reloadSteps = {
    "ClientServices::SetCharacterLoggedIn", "CWorld::UnloadMap", "MovementDestroy", "EventUnregisterEx",
    "ClntObjMgrShutdown", "ClntObjMgrDestroy", "ClntObjMgrCreate", "ClntObjMgrSetCurrent", "ClntObjMgrSetConnection",
    "ClntObjMgrSetCurrent", "ClntObjMgrInitialize", "ClientMovementLogInitialize", "MovementInitialize",
    "EventRegisterEx", "ClntObjMgrSetMapID", "CWorld::LoadMap", "ClientServices::Send",
    "LoadingScreenWorldLoaded",
};

}  // namespace

// ---- entering and leaving -------------------------------------------------------------------------
TEST_F(WorldTest, EntryAndExitRunTheirStepsInOrder) {
  Enter(1);
  EXPECT_EQ(StepNames(), s_entrySteps);
  EXPECT_EQ(ClntObjMgrGetMapID(), 1u);
  EXPECT_STREQ(MapGetDirectory(), "World\\Maps\\Kalimdor") << "the map's directory is loaded";
  EXPECT_TRUE(CWorld::IsMapLoaded());
  EXPECT_NE(ConsoleCommandFind("port"), nullptr);
  EXPECT_NE(ConsoleCommandFind("nuke"), nullptr);
  EXPECT_NE(FriendList::Get(), nullptr);
  EXPECT_NE(CVarLookup("ObjectSelectionCircle"), nullptr) << "the objects' world entry ran";
  EXPECT_NE(CVarLookup("violenceLevel"), nullptr) << "the violence level is registered";
  EXPECT_EQ(ClientServices::GetCurrentConnection()->GetObjMgr(), ClntObjMgrGetCurrent());
  // The server's messages reach the world's handlers.
  m_peer.Send(SMSG_NOTIFICATION, Writer().Str("Server restart").Get());
  ASSERT_TRUE(Pump([&] { return Contains("Notification received: Server restart"); }));

  // The entry's steps are dropped so that the list holds the exit alone when it is compared.
  ClientSteps().clear();
  ClientLeaveWorld(1, 1, 0);
  EXPECT_EQ(StepNames(), s_exitSteps);
  EXPECT_FALSE(ClientIsInWorld());
  EXPECT_EQ(ConsoleCommandFind("port"), nullptr);
  EXPECT_EQ(ConsoleCommandFind("nuke"), nullptr);
  EXPECT_EQ(FriendList::Get(), nullptr);
  EXPECT_EQ(ClntObjMgrGetCurrent(), nullptr);
  // Cleared: a second notice is not handled.
  m_console.Clear();
  m_peer.Send(SMSG_NOTIFICATION, Writer().Str("Again").Get());
  // Nothing can be waited for when a message must have no effect, so the connection gets a fixed
  // time to deliver it.
  PumpFor(100);
  EXPECT_FALSE(Contains("Again"));
}

TEST_F(WorldTest, LeavingTwiceTearsDownOnceAndTheFlagsChooseTheScreen) {
  struct Case {
    // These are the three arguments of ClientLeaveWorld in their order. The first chooses between
    // the two screens, and it matters only when the second is set.
    int         toCharSelect, backToGlue, setStatus;
    const char* screen;   // null: the glue is not touched
    bool        status;
  } cases[] = {
      {1, 1, 1, "charselect", true},
      {1, 1, 0, "charselect", false},
      {0, 1, 0, "login", false},
      {0, 0, 0, nullptr, false},
  };
  // The player module frees its item timers when it leaves the world: a record made between the
  // two calls shows whether the second one left again.
  constexpr uint64_t probe = 0x4000000000000001ull;
  for (const Case& c : cases) {
    Enter();
    StandinCalls().clear();
    // The first leave must free this record. The answer is read before the record is made again,
    // and the second record must outlive the second leave, which finds no world to take down.
    PlayerSetItemExpiration(probe, 5, nullptr);
    ClientLeaveWorld(c.toCharSelect, c.backToGlue, c.setStatus);
    bool left = PlayerGetItemExpiration(probe) == nullptr;
    PlayerSetItemExpiration(probe, 5, nullptr);
    ClientLeaveWorld(c.toCharSelect, c.backToGlue, c.setStatus);
    SCOPED_TRACE(testing::Message() << c.toCharSelect << c.backToGlue << c.setStatus);
    EXPECT_TRUE(left) << "the player module left the world";
    EXPECT_NE(PlayerGetItemExpiration(probe), nullptr) << "once";
    // The second record is still there by design, so it is freed by hand before the next case
    // enters the world.
    PlayerLeaveWorld();
    // The counts cover both leaves, so a 1 also shows that the second call did not touch the glue.
    // Where no screen is expected, the last check looks for the bare start of a SetScreen call and
    // must find none.
    EXPECT_EQ(CountStandins("CGlueMgr::Resume"), c.screen ? 1u : 0u);
    EXPECT_EQ(CountStandins("CGlueMgr::SetState(7)"), c.status ? 1u : 0u);
    EXPECT_EQ(CountStandins(std::string("CGlueMgr::SetScreen(\"") + (c.screen ? c.screen : "")), c.screen ? 1u : 0u);
  }
}

TEST_F(WorldTest, ServerEndsTheSessionBackToCharacterSelection) {
  struct Case {
    uint32_t id;
    Bytes    body;
    bool     status;
  } cases[] = {
      {SMSG_CHARACTER_LOGIN_FAILED, {1}, true},
      {SMSG_LOGOUT_COMPLETE, {}, false},
  };
  for (const Case& c : cases) {
    Enter();
    StandinCalls().clear();
    // The message travels over the connection, so the world is left from inside the dispatch of
    // one of its own messages, after which the next case must be able to enter again.
    m_peer.Send(c.id, c.body);
    ASSERT_TRUE(Pump([] { return !ClientIsInWorld(); })) << c.id;
    EXPECT_EQ(CountStandins("CGlueMgr::SetState(7)"), c.status ? 1u : 0u) << c.id;
    EXPECT_EQ(CountStandins("CGlueMgr::SetScreen(\"charselect\")"), 1u) << c.id;
  }
}

// The active player is not built: the world entry marks the character in the world half a second
// after its login went out, takes the loading screen down and shows the world screen, whose
// Escape logs out to character selection.
TEST_F(WorldTest, TheCharacterArrivesHalfASecondAfterItsLogin) {
  testpeer::Character hero;
  hero.guid = 0x55;
  hero.name = "Hero";
  m_login.SetCharacters({hero});
  // The login callback does nothing, so the server sends no player object and the arrival is left
  // to the world entry's own timer.
  m_login.OnCharacterLogin([](testpeer::Peer&, uint32_t, uint64_t) {});
  LoadingScreenEnable();
  Enter(1);
  // The test hands in the clock itself, in milliseconds, so the half second is exact and takes no
  // real time.
  auto idle = [](uint32_t now) {
    EvtIdleData data{0.01f, now};
    ClientWorldArrivalIdle(&data, nullptr);
  };
  // Four seconds pass here without an arrival: time before the character login does not count.
  idle(1000);
  idle(5000);
  EXPECT_TRUE(ClientWorldArrivalPending()) << "no character login yet";
  ClientServices::LoginCharacter(0x55);
  ASSERT_TRUE(m_peer.WaitFor(testpeer::PLAYER_LOGIN, 2000));
  // The first turn after the login starts the wait. At 6499 it has lasted 499 ms and nothing may
  // have changed; at 6500 it is 500 ms and the character arrives.
  idle(6000);
  idle(6499);
  EXPECT_TRUE(LoadingScreenIsActive());
  EXPECT_FALSE(ClientServices::IsCharacterLoggedIn());
  EXPECT_FALSE(ClientWorldScreenIsShown());
  m_console.Clear();
  ConsoleCommandExecute("logout", 0);
  EXPECT_EQ(Printed("Cannot log out yet: the character is still entering the world"), 1u);
  StandinCalls().clear();
  idle(6500);
  EXPECT_FALSE(ClientWorldArrivalPending());
  EXPECT_TRUE(ClientServices::IsCharacterLoggedIn());
  EXPECT_FALSE(LoadingScreenIsActive());
  ASSERT_TRUE(ClientWorldScreenIsShown());
  EXPECT_STREQ(ClientWorldScreenLine(0), "Kalimdor");
  EXPECT_EQ(CountStandins("CGPlayer_C::PostInit"), 1u) << "it says that it stands in";
  idle(9000);
  EXPECT_EQ(CountStandins("CGPlayer_C::PostInit"), 1u) << "once";

  // Escape logs out; the server's answer takes the world down and the screen with it.
  EvtKeyData other{'a', 0, 0, 0}, escape{512, 0, 0, 0};
  EXPECT_EQ(ClientWorldScreenKeyDown(&other, nullptr), 1) << "other keys pass";
  EXPECT_EQ(ClientWorldScreenKeyDown(&escape, nullptr), 0);
  EXPECT_STREQ(ClientWorldScreenLine(3), "Logging out...");
  ASSERT_TRUE(m_peer.WaitFor(testpeer::LOGOUT_IMMEDIATE, 2000));
  // The key only sends the request. The world stays up until the server's answer has been pumped
  // through.
  ASSERT_TRUE(Pump([] { return !ClientIsInWorld(); }));
  EXPECT_FALSE(ClientWorldScreenIsShown());
  EXPECT_EQ(CountStandins("CGlueMgr::SetScreen(\"charselect\")"), 1u);
}

// A server that creates the active player leaves the character's arrival to the player's own
// timer: the world entry only shows the world screen.
TEST_F(WorldTest, AnActivePlayerTheServerCreatedArrivesByItsOwnTimer) {
  testpeer::Character hero;
  hero.guid = 0x55;
  hero.name = "Hero";
  m_login.SetCharacters({hero});
  m_login.OnCharacterLogin([](testpeer::Peer&, uint32_t, uint64_t) {});
  LoadingScreenEnable();
  Enter(1);
  auto idle = [](uint32_t now) {
    EvtIdleData data{0.01f, now};
    ClientWorldArrivalIdle(&data, nullptr);
  };
  ClientServices::LoginCharacter(0x55);
  ASSERT_TRUE(m_peer.WaitFor(testpeer::PLAYER_LOGIN, 2000));
  testpeer::ObjUpdateBuilder b;
  b.Create(0x55, ID_PLAYER,
           testpeer::ObjUpdateBuilder::CreateFields(0x55, ID_PLAYER, {{UNIT_FIELD_HEALTH, 100}, {UNIT_FIELD_BYTES_0, 1}}),
           1);
  // The body is kept in a variable of its own because the message is given its address, so the
  // bytes must last until the handler has read them.
  testpeer::Bytes body = b.Body();
  CDataStore      msg;
  msg.SetBorrowed(body.data(), (uint32_t)body.size());
  ASSERT_TRUE(ClntObjMgrHandleUpdateObject(1, &msg));
  ASSERT_NE(CGPlayer_C::GetActivePtr(), nullptr);
  EXPECT_NE(PlayerPostInitTimer(), 0u);
  StandinCalls().clear();
  // The same 500 ms as in the test before end the wait. This time the login mark and the loading
  // screen stay as they were, because the player's own timer is running and will see to both.
  idle(6000);
  idle(6500);
  EXPECT_FALSE(ClientWorldArrivalPending());
  EXPECT_EQ(CountStandins("CGPlayer_C::PostInit"), 0u);
  EXPECT_FALSE(ClientServices::IsCharacterLoggedIn()) << "the player's timer does it";
  EXPECT_TRUE(LoadingScreenIsActive());
  EXPECT_TRUE(ClientWorldScreenIsShown());
}

TEST_F(WorldTest, UnknownMapGoesBackToCharacterSelection) {
  // None of the three is a map of the table: a negative id, one just past the maps used here and
  // one far beyond. The check comes before any world system starts, so there is nothing to leave
  // afterwards.
  for (int32_t id : {-1, 2, 1000}) {
    StandinCalls().clear();
    ClientSteps().clear();
    m_console.Clear();
    ClientEnterWorld(id, 0, 0, 0);
    EXPECT_FALSE(ClientIsInWorld());
    EXPECT_EQ(Printed("Bad zone ID " + std::to_string(id)), 1u);
    EXPECT_EQ(CountSteps("ClntObjMgr"), 0u) << "no world system started";
    EXPECT_EQ(CountStandins("CGlueMgr::SetState(7)"), 1u);
    EXPECT_EQ(CountStandins("CGlueMgr::SetScreen(\"charselect\")"), 1u);
  }
}

TEST_F(WorldTest, MovementLogNameComesFromTheSettingsOrItsDefault) {
  // An empty setting counts as no setting. The entry then uses the default name and also writes it
  // back, which the read below confirms.
  YRegSaveString(CLIENT_REGKEY, "MoveLogFile", 0, "");
  Enter();
  ASSERT_NE(MovementGlobals(), nullptr);
  EXPECT_STREQ(MovementGlobals()->m_logName, "ClientMovement.txt");
  char name[64] = "";
  YRegLoadString(CLIENT_REGKEY, "MoveLogFile", 0, name, sizeof(name));
  EXPECT_STREQ(name, "ClientMovement.txt");
  ClientLeaveWorld(0, 0, 0);
  YRegSaveString(CLIENT_REGKEY, "MoveLogFile", 0, "Mine.txt");
  StandinCalls().clear();
  Enter();
  EXPECT_STREQ(MovementGlobals()->m_logName, "Mine.txt");
}

// ---- the move to another map ----------------------------------------------------------------------
TEST_F(WorldTest, NewWorldReloadsBehindTheLoadingScreen) {
  Enter(0);
  WorldFrameScope world;
  CGCamera&       camera = *world.Camera();
  ClientSteps().clear();
  m_peer.ClearLog();
  // The handler itself only shows the loading screen and leaves the reload pending. The reload
  // runs from a timer, so the steps are cleared once more before the timers fire, and the list
  // holds the reload alone.
  m_peer.Send(SMSG_NEW_WORLD, NewWorld(1, 10.0f, 20.0f, 30.0f, 1.5f));
  ASSERT_TRUE(Pump([] { return ClientWorldReloadPending(); }));
  EXPECT_TRUE(LoadingScreenIsActive());
  ClientSteps().clear();
  FireTimers();
  EXPECT_EQ(StepNames(), s_reloadSteps);
  EXPECT_EQ(ClntObjMgrGetMapID(), 1u);
  EXPECT_EQ(camera.m_position.x, 10.0f);
  EXPECT_EQ(camera.m_position.z, 30.0f);
  EXPECT_FLOAT_EQ(camera.m_yaw, 1.5f);
  EXPECT_TRUE(m_peer.WaitFor(CMSG_WORLD_READY, 2000));
  EXPECT_EQ(LoadingScreenGetFraction(), 0.25f) << "the world is loaded";
  // The new manager takes the connection's messages.
  EXPECT_EQ(ClientServices::GetCurrentConnection()->GetObjMgr(), ClntObjMgrGetCurrent());
}

TEST_F(WorldTest, NewWorldRefusalsAndPendingMoves) {
  Enter(0);
  WorldFrameScope world;
  CGCamera&       camera = *world.Camera();
  // One byte more than the message holds, and a map the table does not know.
  EXPECT_EQ(Handle(SMSG_NEW_WORLD, [] { Bytes b = NewWorld(1, 0, 0, 0, 0); b.push_back(0); return b; }()), 0);
  EXPECT_EQ(Printed("Bad SMSG_NEW_WORLD\n"), 1u);
  EXPECT_EQ(Handle(SMSG_NEW_WORLD, Bytes(3)), 0);
  EXPECT_EQ(Printed("Bad SMSG_NEW_WORLD\n"), 2u);
  EXPECT_EQ(Handle(SMSG_NEW_WORLD, NewWorld(9, 0, 0, 0, 0)), 0);
  EXPECT_EQ(Printed("Bad SMSG_NEW_WORLD zoneID\n"), 1u);
  EXPECT_FALSE(ClientWorldReloadPending());

  // Two moves in one turn: one reload, to the last.
  EXPECT_EQ(Handle(SMSG_NEW_WORLD, NewWorld(1, 5, 5, 5, 0)), 1);
  EXPECT_EQ(Handle(SMSG_NEW_WORLD, NewWorld(0, 7, 7, 7, 0)), 1);
  ClientSteps().clear();
  FireTimers();
  EXPECT_EQ(CountSteps("CWorld::LoadMap"), 1u);
  EXPECT_EQ(ClntObjMgrGetMapID(), 0u);
  EXPECT_EQ(camera.m_position.x, 7.0f);
  FireTimers();
  EXPECT_EQ(CountSteps("CWorld::LoadMap"), 1u);

  // Leaving before the reload runs: none.
  EXPECT_EQ(Handle(SMSG_NEW_WORLD, NewWorld(1, 5, 5, 5, 0)), 1);
  // Leaving must drop the waiting reload; otherwise it would run with no world to reload.
  ClientLeaveWorld(1, 1, 0);
  EXPECT_FALSE(ClientWorldReloadPending());
  ClientSteps().clear();
  FireTimers();
  EXPECT_EQ(CountSteps("CWorld::LoadMap"), 0u);
}

// ---- the world's messages -----------------------------------------------------------------------------
TEST_F(WorldTest, PrintedAnswers) {
  // The writer has no float, so the bits go in as a 32-bit word.
  auto f = [](float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    return bits;
  };
  // The refused rows show the bounds: 11 bytes are one short of three floats, and the 300 letters
  // have no end mark. A refused message must print nothing at all. The facing arrives in radians
  // and is printed in degrees, so pi gives 180.
  struct Case {
    uint32_t    id;
    Bytes       body;
    int         result;
    const char* line;   // null: nothing printed
    uint32_t    color;
  } cases[] = {
      {SMSG_DEBUG_POSITION, Writer().U32(f(1.5f)).U32(f(-2)).U32(f(100)).Get(), 1, "1.5, -2, 100", 0},
      {SMSG_DEBUG_POSITION, Bytes(11), 0, nullptr, 0},
      {SMSG_DEBUG_FACING, Writer().U32(f(3.14159265f)).U32(0).Get(), 1, "facing: 180 degrees, anchor: 0 degrees", 0},
      {SMSG_NOTIFICATION, Writer().Str("Hello").Get(), 1, "Notification received: Hello", 3},
      {SMSG_NOTIFICATION, Bytes(300, 'a'), 0, nullptr, 0},
      {SMSG_TRANSFER_PENDING, {}, 1, "World transfer pending...", 0},
      {SMSG_TRANSFER_ABORTED, {}, 1, "World transfer aborted...", 0},
      {SMSG_DB_QUERY_RESULTS, Writer().U32(0).Get(), 1, "No results", 0},
  };
  Enter();
  for (const Case& c : cases) {
    m_console.Clear();
    EXPECT_EQ(Handle(c.id, c.body), c.result) << c.id;
    std::vector<ConsoleLine> lines = m_console.lines;
    if (!c.line) {
      EXPECT_TRUE(lines.empty()) << c.id;
      continue;
    }
    // This has to be an ASSERT, because the next lines index the first entry.
    ASSERT_EQ(lines.size(), 1u) << c.id;
    EXPECT_EQ(lines[0].text, c.line);
    EXPECT_EQ(lines[0].colorClass, c.color) << c.id;
  }
}

TEST_F(WorldTest, TransferPendingShowsTheLoadingScreenAndAbortHidesIt) {
  Enter();
  Spell_C_SetCurrentSpell(77, nullptr);
  StandinCalls().clear();
  EXPECT_EQ(Handle(SMSG_TRANSFER_PENDING, {}), 1);
  EXPECT_TRUE(LoadingScreenIsActive());
  EXPECT_EQ(CountStandins("CGGameUI::ClearCursor"), 1u);
  EXPECT_EQ(CountStandins("CGGameUI::Target(0)"), 1u);
  EXPECT_EQ(Spell_C_GetCurrentSpell(), 0) << "the cast in progress is cancelled";
  Spell_C_ResetCastingState();
  EXPECT_EQ(Handle(SMSG_TRANSFER_ABORTED, {}), 1);
  EXPECT_FALSE(LoadingScreenIsActive());
}

TEST_F(WorldTest, PlayedTimeInDaysHoursMinutesSeconds) {
  // 90061 is 86400 + 3600 + 60 + 1, one of each unit. The largest value must be taken as unsigned:
  // 49710 days leave 23295 seconds, which are 6 hours, 28 minutes and 15 seconds.
  struct Case {
    uint32_t    seconds;
    const char* text;
  } cases[] = {{90061, "1d 1h 1m 1s"}, {59, "0d 0h 0m 59s"}, {0xFFFFFFFFu, "49710d 6h 28m 15s"}};
  for (const Case& c : cases) {
    char text[64];
    ClientFormatPlayedTime(c.seconds, text, sizeof(text));
    EXPECT_STREQ(text, c.text);
  }
  Enter();
  EXPECT_EQ(Handle(SMSG_PLAYED_TIME, Writer().U32(90061).U32(59).Get()), 1);
  EXPECT_EQ(Printed("Time played:"), 1u);
  EXPECT_EQ(Printed("Total: 1d 1h 1m 1s"), 1u);
  EXPECT_EQ(Printed("Level: 0d 0h 0m 59s"), 1u);
}

TEST_F(WorldTest, DbResultsAreBoundedByTheMessage) {
  Enter();
  // One record whose strings fill their 64 bytes without a NUL.
  Writer one;
  // One record is 196 bytes, an id and three strings of 64. With no NUL in them, each string has
  // to stop at its own 64 bytes, or the first would run on into the second.
  one.U32(1).U32(7);
  one.Raw(Bytes(64, 'A')).Raw(Bytes(64, 'B')).Raw(Bytes(64, 'C'));
  EXPECT_EQ(Handle(SMSG_DB_QUERY_RESULTS, one.Get()), 1);
  EXPECT_EQ(Printed("[0007] \"" + std::string(64, 'A') + "\" \"" + std::string(64, 'B') + "\" " +
                            std::string(64, 'C')),
            1u);
  // Counts beyond the records held, up to one that overflows a multiplication by 196.
  for (uint32_t count : {2u, 0x7FFFFFFFu, 0xFFFFFFFFu, 21913099u}) {
    // The message holds a single record. 21913099 x 196 is 4294967404, which wraps to 108 in 32
    // bits, so a test of the wrapped product against the bytes left would let that count through.
    // Each refusal must come before a line is printed.
    m_console.Clear();
    Writer w;
    w.U32(count).U32(7).Raw(Bytes(192, 'x'));
    EXPECT_EQ(Handle(SMSG_DB_QUERY_RESULTS, w.Get()), 0) << count;
    EXPECT_TRUE(m_console.lines.empty()) << count;
  }
}

TEST_F(WorldTest, ChatMessagesGoToTheChatFrameAndLogTogglesReport) {
  Enter();
  StandinCalls().clear();
  // The chat frame takes every chat message, a short one too.
  for (uint32_t id : {150u, 248u, 153u, 155u})
    EXPECT_EQ(Handle(id, Bytes(4)), 1) << id;
  // The guid is set first because the log's opening line prints it, padded to sixteen hex digits.
  CGUnit_C::SetActiveMover(0xABC);
  std::string log = testing::TempDir() + "WorldTestMoves.txt", fall = testing::TempDir() + "WorldTestMoves__fall.txt";
  // The name is put in place before the first toggle, which opens the file. The fall log takes its
  // name from the same setting, with "__fall" before the extension.
  YStrCopy(MovementGlobals()->m_logName, log.c_str(), sizeof MovementGlobals()->m_logName);
  auto text = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The first toggle starts the log and writes the opening line at once, so it can be read while
  // logging is on. The second stops it, and the line printed afterwards must not reach the file.
  EXPECT_EQ(Handle(SMSG_MOVE_LOG_TOGGLE, {}), 1);
  EXPECT_EQ(text(log), "Local mover guid (0x0000000000000ABC)\n");
  EXPECT_EQ(Handle(SMSG_MOVE_LOG_TOGGLE, {}), 1);
  MovementLogPrintf("after\n");
  EXPECT_EQ(text(log), "Local mover guid (0x0000000000000ABC)\n") << "stopping writes nothing";
  EXPECT_EQ(Handle(SMSG_FALL_LOG_TOGGLE, {}), 1);
  EXPECT_EQ(text(fall), "Local mover guid (0x0000000000000ABC)\n");
  EXPECT_EQ(Handle(SMSG_FALL_LOG_TOGGLE, {}), 1);
  std::remove(log.c_str());
  std::remove(fall.c_str());
}

// ---- walking ---------------------------------------------------------------------------------------
// W held walks the active player forward: the key reaches the world frame, the interface's
// binding runs its script, input control starts the mover, and the mover's steps move it.
TEST_F(WorldTest, WHeldWalksTheActivePlayerForward) {
  CGInputControl::Create();
  Enter(0);
  // The player stands at x = 0 with a facing of 0, which points along x, so the walk shows up as a
  // growing x.
  CreatePlayer(0.0f, 0.0f, 5.0f, 0.0f);
  ASSERT_TRUE(CSimpleTop::s_instance);
  CGUnit_C* player = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(PLAYER));
  ASSERT_TRUE(player);
  testpeer::ObjUpdateBuilder alive;
  alive.Values(PLAYER, {{UNIT_FIELD_HEALTH, 100}, {UNIT_FIELD_MAXHEALTH, 100}});
  m_peer.Send(testpeer::UPDATE_OBJECT, alive.Body());
  // The health travels through the connection, so the test waits until the update has been applied
  // before it presses the key.
  ASSERT_TRUE(Pump([&] { return player->GetHealth() == 100; }));
  EXPECT_EQ(CGUnit_C::GetActiveMover(), PLAYER);
  EvtKeyData w{'W', 0, 0, OsGetAsyncTimeMs()};
  CSimpleTop::s_instance->OnKeyDown(w);
  // Ten turns of 30 ms give the mover about 0.3 s of real time. The distance asked for below is
  // small, so a slow or uneven machine does not fail the test.
  for (int i = 0; i < 10; ++i) {
    usleep(30000);
    MovementIdle(nullptr, nullptr);
  }
  EXPECT_TRUE(player->m_movement.m_moveFlags & MOVEFLAG_FORWARD);
  EXPECT_GT(player->m_movement.m_position.x, 0.1f) << "walked along its facing";
  CSimpleTop::s_instance->OnKeyUp(w);
  EXPECT_FALSE(CGInputControl::GetActive()->GetFlags() & CONTROL_FORWARD);
  CGInputControl::Destroy();
}

// The quest log asks for the server clock when the active player enters and takes the answer
// through the world's connection; a short answer leaves the clock unknown.
TEST_F(WorldTest, TheQuestLogAsksForTheServerClockAndTakesItsAnswer) {
  testpeer::Character hero;
  hero.guid = 0x55;
  hero.name = "Hero";
  m_login.SetCharacters({hero});
  m_login.OnCharacterLogin([](testpeer::Peer&, uint32_t, uint64_t) {});
  // The old Send is kept and put back as soon as the query has been seen or missed, before the
  // ASSERT on it, so a missed query does not leave the test's hook behind.
  void (*send)(CDataStore*) = GameUIHooks().Send;
  GAMEUIHOOKS hooks         = {};
  hooks.Send                = [](CDataStore* m) { ClientServices::Send(m); };   // out through the connection
  GameUISetHooks(&hooks);
  Enter(1);
  ClientServices::LoginCharacter(0x55);
  ASSERT_TRUE(m_peer.WaitFor(testpeer::PLAYER_LOGIN, 2000));
  QuestCache quest;
  // The first word is the quest's id and the third is the level shown as "[3]" in the log. The
  // record is stored before the player is created, so the quest is known when the log first reads
  // its slot.
  quest.m_head[0] = 81;
  quest.m_head[2] = 3;
  snprintf(quest.m_title, sizeof quest.m_title, "Paid");
  g_questCache.StoreRecord(quest, 81);
  // The player's own fields follow those of the object and the unit, so the offset of the first
  // quest slot is added to both sizes.
  constexpr uint32_t QUEST_SLOT_0 = CGObjectData_Fields + CGUnitData_Fields + PF_QUEST_LOG_1_1;
  testpeer::ObjUpdateBuilder b;
  b.Create(0x55, ID_PLAYER,
           testpeer::ObjUpdateBuilder::CreateFields(
               0x55, ID_PLAYER, {{UNIT_FIELD_HEALTH, 100}, {UNIT_FIELD_BYTES_0, 1}, {QUEST_SLOT_0, 81}}),
           1);
  testpeer::Bytes body = b.Body();
  CDataStore      msg;
  msg.SetBorrowed(body.data(), (uint32_t)body.size());
  ASSERT_TRUE(ClntObjMgrHandleUpdateObject(1, &msg));
  bool asked = m_peer.WaitFor(MSG_QUERY_TIME, 2000);
  hooks.Send = send;
  GameUISetHooks(&hooks);
  ASSERT_TRUE(asked);
  // Two bytes are too few for the 32-bit time, so the offset must still be 0 after the wait.
  m_peer.Send(MSG_QUERY_TIME_REPLY, Writer().U16(7).Get());
  PumpFor(100);
  EXPECT_EQ(CGQuestLog::GetTimeOffset(), 0);
  // The server's clock is sent 100 seconds behind, and the offset is the local time minus the
  // server's, so about +100. The two seconds allowed cover a tick of the clock between building
  // the message and handling it.
  m_peer.Send(MSG_QUERY_TIME_REPLY, Writer().U32(OsGetUnixTime() - 100).Get());
  ASSERT_TRUE(Pump([] { return CGQuestLog::GetTimeOffset() != 0; }));
  EXPECT_NEAR((double)CGQuestLog::GetTimeOffset(), 100.0, 2.0);

  // The shipped window lists the quest under its header and shows it once selected.
  FrameScript_ExecuteString("ToggleQuestLog(); this = QuestLogTitle2; QuestLogTitleButton_OnClick();"
                            "QLH = QuestLogTitle1Text:GetText(); QLT = QuestLogTitle2Text:GetText();"
                            "QLQ = QuestLogQuestTitle:GetText()",
                            "test");
  // The script left its findings in globals, which are read back here. The first title line is the
  // header, so the quest is on the second, and that is the one the script clicks.
  for (const auto& [name, text] : {std::pair<const char*, const char*>{"QLH", "- Missing header! (quest designers)"},
                                   {"QLT", "  [3] Paid"}, {"QLQ", "Paid"}}) {
    const char* got = nullptr;
    EXPECT_TRUE(FrameScript_GetGlobalString(name, &got) && got && std::string(got) == text) << name << ": "
                                                                                           << (got ? got : "(none)");
  }
  // The quest cache is shared by the whole program, so the made-up quest must not stay for other
  // tests.
  g_questCache.Clear();
}
