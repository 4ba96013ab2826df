/*
 * Keeps the client's game clock in step with the server and spreads its value to the world's day
 * and night. Server messages set the time or the speed, and the per-frame update advances the
 * clock. Sudden changes go through one report function that refreshes the sky, calls the
 * registered listeners and prints a line. Several console commands only send a request and leave
 * the local clock alone, while "localtime" shifts it by an offset.
 */
#include "Game/GameClient/GameTime_C.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Event/EvtApi.h"
#include "Game/GameTime.h"
#include "QorServices/ClientServices.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "YStr.h"

#include <cmath>

namespace {

CGameTime              s_clock;   // constructed with the static data; lives to the end
GAMETIMECHANGECALLBACK s_changeCallbacks[MAX_GAMETIMECHANGECALLBACKS];

constexpr uint32_t kHandledMessages[] = {SMSG_GAMESPEED_SET, SMSG_GAMETIME_SET_AND_SPEED, SMSG_GAMETIME_SET_SMOOTH,
                                         SMSG_GAMETIME_SERVER, SMSG_GAMETIME_SET};

// ---- messages ------------------------------------------------------------------------------------
// True when the store was read exactly to its end; otherwise the message is reported.
bool ReadWhole(uint32_t msgId, CDataStore* msg) {
  if (msg->IsRead())
    return true;
  ConsolePrintf("Malformed message recieved: Id = %d, Len = %d, Read = %d\n", CONSOLE_COLOR_DEFAULT, (int)msgId,
                (int)msg->Size(), (int)msg->Tell());
  return false;
}

QorTime Unpacked(uint32_t packed) {
  QorTime t;
  QorTime::Decode(packed, &t);
  return t;
}

void ReportSpeed(float received) {
  float old = s_clock.SetSpeed(received);
  ConsolePrintf("Gamespeed set from %.03f to %.03f", CONSOLE_COLOR_DEFAULT, (double)old, (double)received);
}

// A speed that is not finite is not stored (the clock keeps its own); the line still shows it.
void SetSpeedFromPeer(float received) {
  if (!std::isfinite(received)) {
    ConsolePrintf("Gamespeed set from %.03f to %.03f", CONSOLE_COLOR_DEFAULT, (double)s_clock.GetSpeed(),
                  (double)received);
    return;
  }
  ReportSpeed(received);
}

}  // namespace

int GameTime_C_HandleMessage(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  uint32_t packed = 0;
  float    speed  = 0.0f;
  switch (msgId) {
    case SMSG_GAMETIME_SET_AND_SPEED:
      msg->Get(packed).Get(speed);
      // The length check comes before anything touches the clock, so a malformed message cannot
      // apply its time and then fail on its speed.
      if (!ReadWhole(msgId, msg))
        return 0;
      // The time is stored and reported before the speed is set, so listeners run while the old
      // speed is still in force.
      s_clock.SetTime(Unpacked(packed));
      GameTime_C_TimeChanged();
      SetSpeedFromPeer(speed);
      return 1;
    case SMSG_GAMETIME_SET_SMOOTH:
      msg->Get(packed);
      if (!ReadWhole(msgId, msg))
        return 0;
      // This case does not call the report function: the next update carries the new time to the
      // sky.
      s_clock.SetTimeSmooth(Unpacked(packed), false);
      return 1;
    case SMSG_GAMETIME_SET:
      msg->Get(packed);
      if (!ReadWhole(msgId, msg))
        return 0;
      s_clock.SetTime(Unpacked(packed));
      GameTime_C_TimeChanged();
      return 1;
    case SMSG_GAMESPEED_SET:
      msg->Get(speed);
      if (!ReadWhole(msgId, msg))
        return 0;
      SetSpeedFromPeer(speed);
      return 1;
    case SMSG_GAMETIME_SERVER: {
      msg->Get(packed);
      if (!ReadWhole(msgId, msg))
        return 0;
      char text[GAMETIME_TEXT_CHARS];
      QorTime::FormatPacked(packed, text, sizeof text);
      ConsolePrintf("Server game time is %s", CONSOLE_COLOR_DEFAULT, text);
      return 1;
    }
    default:
      return 0;
  }
}

namespace {

// Finalize has to come before the send. The commands that talk to the server all go through here,
// so the order is kept in one place.
void Send(CDataStore& msg) {
  msg.Finalize();
  ClientServices::Send(&msg);
}

// ---- commands ------------------------------------------------------------------------------------
// Hour, then the minute after a space or else after a colon; no minute is 0.
void ReadHourMinute(const char* args, int32_t* hour, int32_t* minute) {
  const char* a = args ? args : "";
  *hour          = YStrToInt(a);
  // "8 30" and "8:30" both give 8 and 30, and "8" gives 8 and 0. The colon is looked for only when
  // there is no space.
  const char* m  = YStrChr(a, ' ');
  if (!m)
    m = YStrChr(a, ':');
  *minute = m ? YStrToInt(m + 1) : 0;
}

// Values outside the range go to the upper end, negative ones too: hour -1 becomes 23 and minute
// 75 becomes 59.
void ClampHourMinute(int32_t* hour, int32_t* minute) {
  if (*hour < 0 || *hour > 23)
    *hour = 23;
  if (*minute < 0 || *minute > 59)
    *minute = 59;
}

int CmdDTime(const char*, const char*) {
  const QorTime& t = s_clock.GetTime();
  ConsolePrintf("Current game time is %02d:%02d", CONSOLE_COLOR_DEFAULT, t.hour, t.minute);
  return 1;
}

int CmdTime(const char*, const char*) {
  CDataStore msg;
  msg.Put(CMSG_GAMETIME_QUERY);
  Send(msg);
  return 1;
}

int CmdGameTime(const char*, const char* args) {
  int32_t hour, minute;
  ReadHourMinute(args, &hour, &minute);
  ClampHourMinute(&hour, &minute);
  // A copy of the clock's time, so the date part is sent along unchanged and the local clock is
  // not touched.
  QorTime t = s_clock.GetTime();
  t.hour    = hour;
  t.minute  = minute;
  CDataStore msg;
  msg.Put(CMSG_GAMETIME_SET).Put(QorTime::Encode(t));
  Send(msg);
  return 1;
}

int CmdLocalTime(const char*, const char* args) {
  int32_t hour, minute;
  ReadHourMinute(args, &hour, &minute);
  ClampHourMinute(&hour, &minute);
  // The old offset is cleared before the difference is taken, so it cannot count twice. With the
  // clock at 10:00 and 12:30 wanted, the new offset is 750 - 600 = 150 minutes; an earlier time
  // gives a negative one.
  s_clock.SetOffsets(0, 0, false);
  s_clock.SetOffsets(hour * 60 + minute - s_clock.GetTime().GetMinutesOfDay(), 0, true);
  GameTime_C_TimeChanged();
  return 1;
}

int CmdGameSpeed(const char*, const char* args) {
  CDataStore msg;
  msg.Put(CMSG_GAMESPEED_SET).Put(YStrToFloat(args ? args : ""));
  Send(msg);
  return 1;
}

// The values are not clamped as they are for "gametime": "8 30" sends 510 and "25" sends 1500.
int CmdSpawnTime(const char*, const char* args) {
  int32_t hour, minute;
  ReadHourMinute(args, &hour, &minute);
  // In 32-bit unsigned arithmetic, as the value goes on the wire: no limits, no overflow.
  uint32_t minutes = (uint32_t)hour * 60u + (uint32_t)minute;
  CDataStore msg;
  msg.Put(CMSG_SPAWNTIME_SET).Put(minutes);
  Send(msg);
  return 1;
}

struct COMMAND {
  const char*        name;
  COMMANDHANDLERPROC handler;
};
constexpr COMMAND kCommands[] = {{"dtime", CmdDTime},         {"time", CmdTime},           {"gametime", CmdGameTime},
                                 {"localtime", CmdLocalTime}, {"gamespeed", CmdGameSpeed}, {"spawntime", CmdSpawnTime}};

}  // namespace

// ---- the module ------------------------------------------------------------------------------------
void GameTime_C_Initialize() {
  for (uint32_t id : kHandledMessages)
    ClientServices::SetMessageHandler(id, GameTime_C_HandleMessage, nullptr);
  for (const COMMAND& c : kCommands)
    ConsoleCommandRegister(c.name, c.handler, CATEGORY_DEBUG, nullptr);
  // The slots are emptied on each initialisation, so listeners have to register after it.
  for (GAMETIMECHANGECALLBACK& slot : s_changeCallbacks)
    slot = nullptr;
}

void GameTime_C_Shutdown() {
  for (const COMMAND& c : kCommands)
    ConsoleCommandUnregister(c.name);
  for (uint32_t id : kHandledMessages)
    ClientServices::ClearMessageHandler(id);
  s_clock.ClearCallbacks();
}

int GameTime_C_Update(const EvtIdleData* data) {
  // Null data is reported and the clock stands still for this step, but the result is still 1.
  if (!data) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "data", 0, 1);
    return 1;
  }
  s_clock.Tick(data->seconds);
  // The sky and the light follow the clock between reported changes.
  DayNightInfo* info = DayNightGetInfo();
  info->minutes      = s_clock.GetTime().GetMinutesOfDay();
  info->timeOfDay    = s_clock.GetDayFraction();
  info->dayNumber    = (float)s_clock.GetTime().GetDays();
  return 1;
}

// One search serves both uses: registering looks for a null slot, removing looks for the function.
// A function registered twice takes two slots, and one removal frees only the first. Removing an
// unknown function gives MAX_GAMETIMECHANGECALLBACKS without an error report.
uint32_t GameTime_C_RegisterChangeCallback(bool reg, GAMETIMECHANGECALLBACK function) {
  GAMETIMECHANGECALLBACK wanted = reg ? nullptr : function;
  for (uint32_t i = 0; i < MAX_GAMETIMECHANGECALLBACKS; ++i)
    if (s_changeCallbacks[i] == wanted) {
      s_changeCallbacks[i] = reg ? function : nullptr;
      return i;
    }
  if (reg)
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__,
                    "!\"Warning, not enough free callback slots, add to MAX_GAMETIMECHANGECALLBACKS!\"", 0, 1);
  return MAX_GAMETIMECHANGECALLBACKS;
}

void GameTime_C_TimeChanged() {
  const QorTime& t    = s_clock.GetTime();
  DayNightInfo*  info = DayNightGetInfo();
  info->minutes       = t.GetMinutesOfDay();
  info->timeOfDay     = s_clock.GetDayFraction();
  info->dayNumber     = (float)t.GetDays();
  // The day and night block must be filled before this call, and the listeners come after both, so
  // they run with the world already updated.
  CWorld::UpdateDayNight(1, nullptr);
  for (GAMETIMECHANGECALLBACK cb : s_changeCallbacks)
    if (cb)
      cb(t.hour, t.minute);
  // The 16 extra characters hold the prefix: "Time set to " takes 12, so 12 + 127 + the terminator
  // is 140 of 144.
  char text[GAMETIME_TEXT_CHARS], line[GAMETIME_TEXT_CHARS + 16];
  QorTime::Format(t, text, sizeof text);
  YStrPrintf(line, sizeof line, "Time set to %s", text);
  ConsoleWrite(line, CONSOLE_COLOR_DEFAULT);
}

CGameTime* GameTime_C_GetClock() { return &s_clock; }
