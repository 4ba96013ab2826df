// The joystick service against SDL virtual joysticks, and its calibration as a table.
#include "Os/Linux/OsJoystickInt.h"
#include "Os/OsJoystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Gives each test SDL's joystick subsystem without any controller and a service that has forgotten
// earlier ones. Tests attach virtual devices and move them through SDL, then check what the
// service reads.
class OsJoystickTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    OsJoystickReset();
    // A real controller would shift the indices and counts the tests expect. Skipping here leaves
    // out the test body, but TearDown still runs.
    if (SDL_NumJoysticks() > 0)
      GTEST_SKIP() << "a real controller is attached";
  }
  void TearDown() override {
    OsJoystickReset();
    // Detaching a device moves the later ones down by one, so the loop runs from the last to the
    // first.
    for (int device = SDL_NumJoysticks() - 1; device >= 0; --device)
      if (SDL_JoystickIsVirtual(device))
        SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  // The device's own handle, through which the test moves its axes and buttons.
  static SDL_Joystick* Attach(int axes, int buttons) {
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, 0);
    // ASSERT cannot be used in a function that returns a value, so callers check the handle. They
    // also close it.
    EXPECT_GE(device, 0) << SDL_GetError();
    return SDL_JoystickOpen(device);
  }
};

TEST_F(OsJoystickTest, WithoutAControllerOpenFails) {
  EXPECT_EQ(OsJoystickOpen(0), -1);
  EXPECT_EQ(OsJoystickEnumerate(), 0);
}

TEST_F(OsJoystickTest, AVirtualControllerReadsItsAxesAndButtons) {
  SDL_Joystick* device = Attach(2, 4);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(OsJoystickEnumerate(), 1);
  ASSERT_EQ(OsJoystickOpen(0), 0);
  EXPECT_EQ(OsJoystickGetNumAxes(0), 2u);
  EXPECT_EQ(OsJoystickGetNumButtons(0), 4u);

  for (int16_t value : {(int16_t)-32768, (int16_t)-1, (int16_t)0, (int16_t)12345, (int16_t)32767}) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(device, 0, value), 0);
    // ~value is -value - 1 and always fits: -32768 turns into 32767, whereas plain negation would
    // overflow. SDL applies virtual values only at its next joystick update, and the test makes
    // none, so the getters must.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(device, 1, (int16_t)~value), 0);
    EXPECT_EQ(OsJoystickGetAxis(0, OSJOYSTICK_AXIS_X), (float)value);
    EXPECT_EQ(OsJoystickGetAxis(0, OSJOYSTICK_AXIS_Y), (float)(int16_t)~value);
  }
  OsJoystickAxisCal z = OsJoystickGetCalibration(0, OSJOYSTICK_AXIS_Z);   // absent: raw
  EXPECT_EQ(z.offset, 0);
  EXPECT_EQ(z.scale, 1.0f);
  EXPECT_EQ(OsJoystickGetAxis(0, OSJOYSTICK_AXIS_Z), 0.0f);
  EXPECT_EQ(OsJoystickGetAxis(0, 6), 0.0f);

  ASSERT_EQ(SDL_JoystickSetVirtualButton(device, 0, SDL_PRESSED), 0);
  ASSERT_EQ(SDL_JoystickSetVirtualButton(device, 3, SDL_PRESSED), 0);
  // Buttons 0 and 3 give 1 | 8 = 9. A single button is returned as its bit in that mask, not as 1,
  // and a number beyond the mask, such as 40, reads as 0.
  EXPECT_EQ(OsJoystickGetButtons(0), 0x9u);
  EXPECT_EQ(OsJoystickGetButton(0, 3), 0x8u);
  EXPECT_EQ(OsJoystickGetButton(0, 1), 0u);
  EXPECT_EQ(OsJoystickGetButton(0, 40), 0u);
  ASSERT_EQ(SDL_JoystickSetVirtualButton(device, 0, SDL_RELEASED), 0);
  EXPECT_EQ(OsJoystickGetButtons(0), 0x8u);
  SDL_JoystickClose(device);
}

TEST_F(OsJoystickTest, ControllersAttachedAfterEnumerationAreNotSeen) {
  SDL_Joystick* first = Attach(2, 4);
  // Opening enumerates by itself when nothing has done so yet. That fixes the list, so the second
  // device stays unseen until OsJoystickReset.
  ASSERT_EQ(OsJoystickOpen(0), 0);
  SDL_Joystick* second = Attach(6, 8);
  EXPECT_EQ(OsJoystickEnumerate(), 1);
  EXPECT_DEATH(OsJoystickOpen(1), "\\(uint\\)index < s_joystick\\.Count\\(\\)");

  OsJoystickReset();
  EXPECT_EQ(OsJoystickEnumerate(), 2);
  ASSERT_EQ(OsJoystickOpen(1), 1);
  EXPECT_EQ(OsJoystickGetNumAxes(1), 6u);
  // Index 5 is the last of the six axes, so this also shows that V reads the right one.
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(second, 5, -300), 0);
  EXPECT_EQ(OsJoystickGetAxis(1, OSJOYSTICK_AXIS_V), -300.0f);
  SDL_JoystickClose(first);
  SDL_JoystickClose(second);
}

TEST(OsJoystickCalibration, RangesMapOntoTheFullSpan) {
  // The numbers fit raw * scale + offset: for 0..255, 0 gives -32768 and 255 * 257 - 32768 gives
  // 32767. An axis that counts as absent gets offset 0 and scale 1, which leaves its value raw.
  // The last row has a capability bit, but for another axis, so V stays absent.
  struct Row {
    uint32_t caps;
    uint32_t axis;
    int32_t  min, max;
    int32_t  offset;
    float    scale;
  } rows[] = {
      {0, OSJOYSTICK_AXIS_X, 0, 65535, -32768, 1.0f},          // X and Y need no capability bit
      {0, OSJOYSTICK_AXIS_Y, -32768, 32767, 0, 1.0f},
      {0, OSJOYSTICK_AXIS_Z, 0, 65535, 0, 1.0f},               // absent without its bit
      {OSJOYCAPS_HASZ, OSJOYSTICK_AXIS_Z, 0, 65535, -32768, 1.0f},
      {OSJOYCAPS_HASR, OSJOYSTICK_AXIS_R, 100, 100, 0, 1.0f},  // an empty range counts as absent
      {OSJOYCAPS_HASV, OSJOYSTICK_AXIS_V, 0, 255, -32768, 257.0f},
      {OSJOYCAPS_HASU, OSJOYSTICK_AXIS_V, 0, 255, 0, 1.0f},
  };
  for (const Row& row : rows) {
    // Everything but the row's own axis stays zero, so only that axis is checked below.
    OsJoystickCaps caps = {};
    caps.caps = row.caps;
    caps.axisMin[row.axis] = row.min;
    caps.axisMax[row.axis] = row.max;
    OsJoystickAxisCal axes[OSJOYSTICK_AXES];
    OsJoystickCalibrate(caps, axes);
    EXPECT_EQ(axes[row.axis].offset, row.offset) << row.axis << " " << row.min << ".." << row.max;
    EXPECT_FLOAT_EQ(axes[row.axis].scale, row.scale) << row.axis << " " << row.min << ".." << row.max;
  }
}

}  // namespace
