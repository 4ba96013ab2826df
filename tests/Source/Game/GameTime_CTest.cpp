// The client's game time against the test peer: the server's time and speed messages, the six
// console commands and what they send, and the report of a change.
#include "../QorServices/ServicesFixture.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Event/EvtApi.h"
#include "Game/GameClient/GameTime_C.h"
#include "Game/GameTime.h"
#include "WorldClient/DayNight.h"
#include "world/GameTimeMessages.h"

#include <cmath>
#include <limits>
#include <memory>

namespace gt = testpeer::gametime;

namespace {

constexpr uint32_t MARK = 496;   // a message of the test's own that prints "mark"

int PrintMark(void*, uint32_t, uint32_t, CDataStore*) {
  ConsoleWrite("mark", CONSOLE_COLOR_DEFAULT);
  return 1;
}

QorTime At(int32_t hour, int32_t minute) {
  QorTime t;
  t.hour   = hour;
  t.minute = minute;
  return t;
}

// Change callbacks that note their calls, and what the day-and-night block held at the time.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
template <int N>
void Slot(int32_t hour, int32_t minute) {
  const DayNightInfo* info = DayNightGetInfo();
  Calls().push_back(std::to_string(N) + ":" + std::to_string(hour) + ":" + std::to_string(minute) + " block " +
                    std::to_string(info->minutes) + " light " + (info->light.words[0] == 0xFFFFFFFFu ? "set" : "old"));
}

class GameTime_CTest : public ServicesTest {
protected:
  ~GameTime_CTest() override { GameTime_C_Shutdown(); }
  void Start() {
    // A new clock for every case, also when the cases share a process.
    CGameTime* clock = GameTime_C_GetClock();
    std::destroy_at(clock);
    std::construct_at(clock);
    ConnectAndLogin();
    GameTime_C_Initialize();
    ClientServices::SetMessageHandler(MARK, PrintMark, nullptr);
    m_peer.ClearLog();
    m_console.Clear();
    Calls().clear();
  }
  // Sends as the server and waits until the client has handled it.
  void ServerSends(uint32_t id, const Bytes& body) {
    m_console.Clear();
    m_peer.Send(id, body);
    m_peer.Send(MARK, {});
    ASSERT_TRUE(Pump([&] { return m_console.Has("mark"); }));
  }
  bool Printed(const std::string& text) const {
    for (const ConsoleLine& l : m_console.lines)
      if (l.text.rfind(text, 0) == 0 && l.colorClass == CONSOLE_COLOR_DEFAULT)
        return true;
    return false;
  }
  Bytes Received(uint32_t id, size_t count = 1) {
    EXPECT_TRUE(m_peer.WaitForCount(id, count, 2000)) << id;
    std::vector<testpeer::Message> log = m_peer.Log();
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if (it->id == id)
        return it->body;
    return {};
  }
  static void Run(const char* command) { ConsoleCommandExecute(command, 1); }
  static const QorTime& Now() { return GameTime_C_GetClock()->GetTime(); }
};

}  // namespace

TEST_F(GameTime_CTest, ServerMessages) {
  Start();
  CGameTime& clock = *GameTime_C_GetClock();
  ServerSends(gt::SPEED, gt::Speed(100.0f));
  EXPECT_TRUE(Printed("Gamespeed set from 0.017 to 100.000"));
  EXPECT_FLOAT_EQ(clock.GetSpeed(), 60.0f);
  // A speed that is not a number is shown and not stored.
  ServerSends(gt::SPEED, gt::Speed(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(Printed("Gamespeed set from 60.000 to nan"));
  EXPECT_FLOAT_EQ(clock.GetSpeed(), 60.0f);

  const uint32_t christmas = gt::Pack(5, 13, 6, 24, 11, 4);
  ServerSends(gt::SET_AND_SPEED, gt::TimeAndSpeed(christmas, 2.0f));
  EXPECT_EQ(QorTime::Encode(Now()), christmas);
  EXPECT_TRUE(Printed("Time set to 12/25/2004 (Sat) 13:05"));
  EXPECT_TRUE(Printed("Gamespeed set from 60.000 to 2.000"));
  ASSERT_GE(m_console.lines.size(), 2u);
  EXPECT_EQ(m_console.lines[0].text, "Time set to 12/25/2004 (Sat) 13:05");   // the report comes first

  ServerSends(gt::SERVER_TIME, gt::Time(gt::Pack(0, 7)));
  EXPECT_TRUE(Printed("Server game time is A/A/A (Any) 7:00"));
  EXPECT_EQ(QorTime::Encode(Now()), christmas);

  ServerSends(gt::SET, gt::Time(gt::Pack(30, 14, 6, 24, 11, 4)));
  EXPECT_TRUE(Printed("Time set to 12/25/2004 (Sat) 14:30"));
  // Smoothly back: the clock holds, nothing is reported.
  ServerSends(gt::SET_SMOOTH, gt::Time(gt::Pack(20, 14, 6, 24, 11, 4)));
  EXPECT_EQ(Now().GetMinutesOfDay(), 14 * 60 + 30);
  EXPECT_EQ(clock.GetHeldMinutes(), 10u);
  EXPECT_FALSE(Printed("Time set to"));

  // Peer values outside a field's range unpack as unset and are set without an assertion; a time
  // without its hour counts as midnight, so the step shows 00:01.
  ServerSends(gt::SET, gt::Time(0x04B636C5u));   // hour 27
  EXPECT_EQ(Now().hour, 0);
  EXPECT_EQ(Now().minute, 1);
  EXPECT_EQ(Now().monthday, 24);
}

TEST_F(GameTime_CTest, MalformedMessagesChangeNothing) {
  Start();
  CGameTime& clock = *GameTime_C_GetClock();
  clock.SetTime(At(5, 0));
  struct Row {
    uint32_t    id;
    Bytes       body;
    const char* line;
  } rows[] = {
      {gt::SET_AND_SPEED, Bytes(9, 0), "Malformed message recieved: Id = 66, Len = 13, Read = 12"},
      {gt::SET, Bytes(5, 0), "Malformed message recieved: Id = 69, Len = 9, Read = 8"},
      {gt::SET_SMOOTH, Bytes(3, 0), "Malformed message recieved: Id = 67, Len = 7, Read = "},
      {gt::SPEED, Bytes(8, 0), "Malformed message recieved: Id = 71, Len = 12, Read = 8"},
      {gt::SERVER_TIME, Bytes(), "Malformed message recieved: Id = 73, Len = 4, Read = "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    ServerSends(r.id, r.body);
    EXPECT_TRUE(Printed(r.line));
    EXPECT_EQ(Now().GetMinutesOfDay(), 300);
    EXPECT_FLOAT_EQ(clock.GetSpeed(), GAMETIME_MIN_SPEED);
    EXPECT_EQ(clock.GetHeldMinutes(), 0u);
  }
}

TEST_F(GameTime_CTest, CommandsSendAndSet) {
  Start();
  Run("dtime");
  EXPECT_TRUE(Printed("Current game time is -1:-1"));
  CGameTime& clock = *GameTime_C_GetClock();
  QorTime    date  = At(5, 0);
  date.monthday = 24, date.month = 11, date.year = 4, date.weekday = 6;
  clock.SetTime(date);

  struct Row {
    const char* command;
    int32_t     hour, minute;
  } rows[] = {{"gametime 25 75", 23, 59}, {"gametime 7:15", 7, 15}, {"gametime 7", 7, 0},
              {"gametime -3 -1", 23, 59}, {"gametime", 0, 0},       {"gametime 8 60", 8, 59}};
  size_t sent = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    Run(r.command);
    uint32_t packed = 0;
    ASSERT_TRUE(gt::ReadU32(Received(gt::CLIENT_SET, ++sent), &packed));
    EXPECT_EQ(packed, gt::Pack(r.minute, r.hour, 6, 24, 11, 4));   // with the clock's date
  }

  m_console.Clear();
  Run("localtime 6 0");
  EXPECT_EQ(clock.GetMinuteOffset(), 60);
  EXPECT_EQ(Now().GetMinutesOfDay(), 360);
  EXPECT_TRUE(Printed("Time set to 12/25/2004 (Sat) 6:00"));
  Run("localtime 5 0");
  EXPECT_EQ(clock.GetMinuteOffset(), 0);
  EXPECT_EQ(Now().GetMinutesOfDay(), 300);

  Run("spawntime 2 30");
  uint32_t minutes = 0;
  ASSERT_TRUE(gt::ReadU32(Received(gt::SPAWNTIME), &minutes));
  EXPECT_EQ(minutes, 150u);
  Run("spawntime 99999999 5");   // no limits: 32-bit arithmetic as on the wire
  ASSERT_TRUE(gt::ReadU32(Received(gt::SPAWNTIME, 2), &minutes));
  EXPECT_EQ(minutes, 99999999u * 60u + 5u);

  Run("gamespeed 2.5");
  float speed = 0;
  ASSERT_TRUE(gt::ReadFloat(Received(gt::CLIENT_SPEED), &speed));
  EXPECT_FLOAT_EQ(speed, 2.5f);
  Run("time");
  EXPECT_TRUE(Received(gt::QUERY).empty());
  Run("dtime");
  EXPECT_TRUE(Printed("Current game time is 05:00"));
}

TEST_F(GameTime_CTest, AChangeFillsTheBlockUpdatesTheLightThenCallsTheSlots) {
  Start();
  ASSERT_EQ(GameTime_C_RegisterChangeCallback(true, Slot<0>), 0u);
  ASSERT_EQ(GameTime_C_RegisterChangeCallback(true, Slot<1>), 1u);
  ASSERT_EQ(GameTime_C_RegisterChangeCallback(true, Slot<2>), 2u);
  ASSERT_EQ(GameTime_C_RegisterChangeCallback(false, Slot<1>), 1u);
  ASSERT_EQ(GameTime_C_RegisterChangeCallback(false, Slot<1>), MAX_GAMETIMECHANGECALLBACKS);
  ASSERT_EQ(GameTime_C_RegisterChangeCallback(true, Slot<3>), 1u);
  CGameTime& clock = *GameTime_C_GetClock();
  QorTime    date  = At(12, 0);
  date.monthday = 0, date.month = 0, date.year = 0, date.weekday = 6;
  clock.SetTime(date);
  DayNightInfo* info = DayNightGetInfo();
  info->light.words[0] = 0x01020304u;   // the forced update (no light file: white) replaces it
  m_console.Clear();
  GameTime_C_TimeChanged();
  EXPECT_EQ(info->minutes, 720);
  EXPECT_FLOAT_EQ(info->timeOfDay, 0.5f);
  EXPECT_FLOAT_EQ(info->dayNumber, 10957.0f);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"0:12:0 block 720 light set", "3:12:0 block 720 light set",
                                               "2:12:0 block 720 light set"}));
  EXPECT_TRUE(Printed("Time set to 1/1/2000 (Sat) 12:00"));
  // The idle step ticks the clock and keeps the block's time of day with it.
  clock.SetSpeed(60.0f);
  EvtIdleData idle{1.0f, 0};
  EXPECT_EQ(GameTime_C_Update(&idle), 1);
  EXPECT_EQ(Now().GetMinutesOfDay(), 780);
  EXPECT_EQ(info->minutes, 780);
}

TEST_F(GameTime_CTest, AFifthChangeCallbackIsRefused) {
  Start();
  GameTime_C_RegisterChangeCallback(true, Slot<0>);
  GameTime_C_RegisterChangeCallback(true, Slot<1>);
  GameTime_C_RegisterChangeCallback(true, Slot<2>);
  GameTime_C_RegisterChangeCallback(true, Slot<3>);
  EXPECT_DEATH(GameTime_C_RegisterChangeCallback(true, Slot<4>),
               "!\"Warning, not enough free callback slots, add to MAX_GAMETIMECHANGECALLBACKS!\"");
  EXPECT_DEATH(GameTime_C_Update(nullptr), "data");
}
