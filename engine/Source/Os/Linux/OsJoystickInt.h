// Internals of the joystick service for tests: the capabilities and calibration records and
// the way back to the state before the first enumeration.
#pragma once

#include "Os/OsJoystick.h"

#include <cstdint>

// ---- types -----------------------------------------------------------------------------------
// Capability bits of the optional axes; X and Y are always there.
constexpr uint32_t OSJOYCAPS_HASZ = 0x1;
constexpr uint32_t OSJOYCAPS_HASR = 0x2;
constexpr uint32_t OSJOYCAPS_HASU = 0x4;
constexpr uint32_t OSJOYCAPS_HASV = 0x8;

struct OsJoystickCaps {
  uint32_t  numButtons;
  uint32_t  numAxes;
  uint32_t  caps;                          // OSJOYCAPS_*
  int32_t   axisMin[OSJOYSTICK_AXES];      // X, Y, Z, R, U, V
  int32_t   axisMax[OSJOYSTICK_AXES];
};

struct OsJoystickAxisCal {
  int32_t   offset;
  float     scale;
};

// ---- functions -------------------------------------------------------------------------------
// A present axis maps min..max onto -32768..32767; an absent one (or one with max == min) is raw.
void              OsJoystickCalibrate       (const OsJoystickCaps& caps, OsJoystickAxisCal* axes);
OsJoystickAxisCal OsJoystickGetCalibration  (int32_t index, uint32_t axis);
// Closes every controller and forgets the records, so the next call enumerates again.
void              OsJoystickReset           ();
