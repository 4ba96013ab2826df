// The five game-time messages with a body from the input. The first byte picks the message; the
// rest is the body. Nothing a peer sends may reach an assertion or leave the clock outside its
// day, its speed range or a time that cannot be packed.
#include "Base/CDataStore.h"
#include "Console/ConsoleCommand.h"
#include "FuzzLibrary.h"
#include "Game/GameClient/GameTime_C.h"
#include "Game/GameTime.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
constexpr uint32_t kIds[] = {SMSG_GAMETIME_SET_AND_SPEED, SMSG_GAMETIME_SET_SMOOTH, SMSG_GAMETIME_SET,
                             SMSG_GAMESPEED_SET, SMSG_GAMETIME_SERVER};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    FuzzStartLibrary();
    ConsoleCommandInitialize();
    return true;
  }();
  (void)s_started;
  if (size < 1)
    return 0;
  std::vector<uint8_t> body(data + 1, data + size);
  CDataStore           msg;
  msg.SetBorrowed(body.data(), (uint32_t)body.size());
  GameTime_C_HandleMessage(nullptr, kIds[data[0] % 5], 0, &msg);
  CGameTime*     clock = GameTime_C_GetClock();
  const QorTime& t     = clock->GetTime();
  float          f     = clock->GetDayFraction();
  if (t.GetMinutesOfDay() < 0 || t.GetMinutesOfDay() >= 1440 || !(f >= 0.0f && f < 1.0f) ||
      !(clock->GetSpeed() >= GAMETIME_MIN_SPEED && clock->GetSpeed() <= GAMETIME_MAX_SPEED))
    abort();
  (void)QorTime::Encode(t);   // an assertion ends the run
  clock->Tick(1.0f);
  return 0;
}
