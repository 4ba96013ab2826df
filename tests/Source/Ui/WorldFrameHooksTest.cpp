/*
 * Checks the function table behind WorldFrameHooks() in its default, installed and partly replaced
 * states, and the active camera that WorldHooks() reports. The table outlives a single test, so
 * each test first sets it to a known state, with a null table for the defaults or
 * WorldFrameInstallHooks for the real members. SlotsOf takes snapshots by value, which stay as
 * they were while later calls change the table.
 */
#include "Ui/WorldFrameHooks.h"

#include "Source/WorldFrameScope.h"
#include "Ui/CGCursor.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrame/WorldFrameInstall.h"
#include "WorldClient/WorldHooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The table's members as raw addresses, to compare one table with another member by member.
constexpr size_t HOOK_SLOTS = sizeof(WORLDFRAMEHOOKS) / sizeof(uintptr_t);
// The division above rounds down: with 8-byte pointers a 20-byte table would give 2 slots, and 16
// != 20 stops the build.
static_assert(sizeof(WORLDFRAMEHOOKS) == HOOK_SLOTS * sizeof(uintptr_t), "function pointers only");
struct Slots {
  uintptr_t at[HOOK_SLOTS];
};
Slots SlotsOf(const WORLDFRAMEHOOKS& hooks) {
  Slots s;
  std::memcpy(s.at, &hooks, sizeof hooks);
  return s;
}

CGObject_C* s_target;
int         s_targets;

TEST(WorldFrameHooks, UntilInstalledNoFrameIsMadeNoIconShownAndPointsLieOffTheScreen) {
  WorldFrameSetHooks(nullptr);
  WorldSetActiveCamera(nullptr);
  EXPECT_EQ(WorldFrameHooks().Create(nullptr), nullptr);
  // Starting from NAN shows that the default writes the point even though it returns false.
  NQuillan::C2Vector out(NAN, NAN);
  EXPECT_FALSE(WorldFrameHooks().GetScreenCoordinates(NQuillan::C3Vector(1, 2, 3), &out));
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
  EXPECT_EQ(WorldFrameHooks().CursorSetIcon("Interface\\Icons\\INV_Misc_Coin_01"), 0);
  EXPECT_EQ(WorldFrameHooks().CursorSetMoneyIcon(5), 0);
  EXPECT_EQ(WorldHooks().ActiveCamera(), nullptr);
}

TEST(WorldFrameHooks, TheModuleInstallsEveryHookAndAPartialTableReplacesOnlyItsOwn) {
  WorldFrameSetHooks(nullptr);
  const Slots defaults = SlotsOf(WorldFrameHooks());
  WorldFrameInstallHooks();
  const Slots installed = SlotsOf(WorldFrameHooks());
  for (size_t i = 0; i < HOOK_SLOTS; ++i)
    EXPECT_NE(installed.at[i], defaults.at[i]) << "hook " << i << " is left at its default";
  EXPECT_EQ(WorldFrameHooks().Create, &CGWorldFrame::Create);
  EXPECT_EQ(WorldFrameHooks().CursorSetIcon, &CGCursor::SetIcon);

  WORLDFRAMEHOOKS partial{};
  partial.SetCameraTarget = [](CGObject_C* object) { s_target = object, ++s_targets; };
  WorldFrameSetHooks(&partial);
  // Only an address to compare; the lambda stores it and never dereferences it.
  CGObject_C* object = reinterpret_cast<CGObject_C*>(&partial);
  WorldFrameHooks().SetCameraTarget(object);
  EXPECT_EQ(s_targets, 1);
  EXPECT_EQ(s_target, object);
  EXPECT_EQ(WorldFrameHooks().Create, &CGWorldFrame::Create) << "the members left null keep what is installed";

  WorldFrameSetHooks(nullptr);
  const Slots restored = SlotsOf(WorldFrameHooks());
  // Slots is a plain array of integers without padding, so comparing bytes compares every member.
  EXPECT_EQ(std::memcmp(&restored, &defaults, sizeof restored), 0);
  // Leaves the module's hooks in place for tests that run later in the same process.
  WorldFrameInstallHooks();
}

TEST(WorldFrameHooks, TheWorldAsksForTheActiveCameraOfTheWorldFrame) {
  WorldFrameInstallHooks();
  EXPECT_EQ(WorldHooks().ActiveCamera(), nullptr) << "no world frame";
  {
    WorldFrameScope scope;
    ASSERT_NE(scope.Camera(), nullptr);
    EXPECT_EQ(WorldHooks().ActiveCamera(), scope.Camera());
  }
  EXPECT_EQ(WorldHooks().ActiveCamera(), nullptr) << "the frame is gone";
}

}  // namespace
