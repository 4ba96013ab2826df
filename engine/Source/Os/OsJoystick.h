// OsJoystick: the game controllers of SDL's joystick layer. They are enumerated once (while
// records exist, controllers attached later are not seen); each keeps a calibration per axis so
// that a reading spans -32768..32767 whatever range the device reports. Main thread only.
#pragma once

#include <cstdint>

// ---- axes and buttons ------------------------------------------------------------------------
constexpr uint32_t OSJOYSTICK_AXIS_X      = 0;
constexpr uint32_t OSJOYSTICK_AXIS_Y      = 1;
constexpr uint32_t OSJOYSTICK_AXIS_Z      = 2;
constexpr uint32_t OSJOYSTICK_AXIS_R      = 3;
constexpr uint32_t OSJOYSTICK_AXIS_U      = 4;
constexpr uint32_t OSJOYSTICK_AXIS_V      = 5;
constexpr uint32_t OSJOYSTICK_AXES        = 6;
constexpr uint32_t OSJOYSTICK_MAX_BUTTONS = 32;    // the width of a button mask

// ---- controllers -----------------------------------------------------------------------------
// Indexes are positions in the enumerated list; an index beyond it is the array's index report.
int32_t   OsJoystickEnumerate      ();                        // the count
int32_t   OsJoystickOpen           (int32_t index);           // the index, -1 with no controller
void      OsJoystickClose          (int32_t index);
uint32_t  OsJoystickGetNumButtons  (int32_t index);
uint32_t  OsJoystickGetNumAxes     (int32_t index);
// Bit n set while button n is held; 0 when the device cannot be read.
uint32_t  OsJoystickGetButtons     (int32_t index);
uint32_t  OsJoystickGetButton      (int32_t index, uint32_t button);
// (raw + offset) x scale; 0 when the axis cannot be read.
float     OsJoystickGetAxis        (int32_t index, uint32_t axis);
