// The joystick service over SDL's joystick API. Each controller stays open from its enumeration
// on; readings poll SDL (SDL_JoystickUpdate) the way a position query polls the device.
#include "Os/OsJoystick.h"
#include "Os/Linux/OsJoystickInt.h"

#include "Os/OSSystem.h"
#include "YErr.h"
#include "stpl.h"

#include <SDL.h>

// One usable controller.
struct W32Joystick {
  SDL_JoystickID     id           = -1;        // SDL's instance id
  SDL_Joystick*      joystick     = nullptr;
  OsJoystickAxisCal  axes[OSJOYSTICK_AXES] = {};
  OsJoystickCaps     caps         = {};
};

namespace {

using uint = uint32_t;

constexpr int32_t  SDL_AXIS_MIN   = -32768;
constexpr int32_t  SDL_AXIS_MAX   = 32767;
constexpr uint32_t OPTIONAL_AXIS_BITS[OSJOYSTICK_AXES] = {0, 0, OSJOYCAPS_HASZ, OSJOYCAPS_HASR,
                                                          OSJOYCAPS_HASU, OSJOYCAPS_HASV};

// A record's position here is the index callers pass in. It can differ from SDL's device number,
// because devices that fail to open or report counts are skipped.
TYGrowableArray<W32Joystick> s_joystick;
int                          s_sdlStarted;   // this module started SDL's joystick subsystem

// Succeeds without touching s_sdlStarted when the subsystem is already up, so OsJoystickReset
// quits only what was started here.
bool StartSdl() {
  if (SDL_WasInit(SDL_INIT_JOYSTICK))
    return true;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    OsOutputDebugString("OsJoystick: %s failed: %s", "SDL_InitSubSystem", SDL_GetError());
    return false;
  }
  s_sdlStarted = 1;
  return true;
}

// SDL reports every axis over -32768..32767; the ones the device lacks are absent.
OsJoystickCaps CapsOf(int axes, int buttons) {
  // Axes past numAxes keep 0 for both bounds. With 4 axes and 10 buttons, numAxes is 4 and caps
  // becomes 0x1 | 0x2 = 0x3. Negative counts would wrap to huge values and clamp to the maximum,
  // so OsJoystickEnumerate rejects them first.
  OsJoystickCaps caps = {};
  caps.numAxes    = (uint32_t)axes < OSJOYSTICK_AXES ? (uint32_t)axes : OSJOYSTICK_AXES;
  caps.numButtons = (uint32_t)buttons < OSJOYSTICK_MAX_BUTTONS ? (uint32_t)buttons : OSJOYSTICK_MAX_BUTTONS;
  for (uint32_t axis = 0; axis < caps.numAxes; ++axis) {
    caps.axisMin[axis] = SDL_AXIS_MIN;
    caps.axisMax[axis] = SDL_AXIS_MAX;
    caps.caps |= OPTIONAL_AXIS_BITS[axis];
  }
  return caps;
}

// The record, or null when the device cannot be read.
SDL_Joystick* Device(int32_t index) {
  SDL_Joystick* joystick = s_joystick[(uint32_t)index].joystick;
  if (!joystick)
    return nullptr;
  // Refreshes SDL's state before the attachment test and before the caller reads buttons or axes.
  // The index must name an existing record, as it is not checked here.
  SDL_JoystickUpdate();
  return SDL_JoystickGetAttached(joystick) ? joystick : nullptr;
}

}  // namespace

// ---- calibration -------------------------------------------------------------------------------
void OsJoystickCalibrate(const OsJoystickCaps& caps, OsJoystickAxisCal* axes) {
  for (uint32_t axis = 0; axis < OSJOYSTICK_AXES; ++axis) {
    bool present = !OPTIONAL_AXIS_BITS[axis] || (caps.caps & OPTIONAL_AXIS_BITS[axis]);
    int32_t min = caps.axisMin[axis], max = caps.axisMax[axis];
    if (!present || max == min) {   // an empty range would divide by zero
      axes[axis] = OsJoystickAxisCal{0, 1.0f};
      continue;
    }
    // With the bounds CapsOf fills in, the offset is -32768 - -32768 = 0 and the scale is 65535 /
    // 65535 = 1, so readings pass through unchanged.
    axes[axis].offset = SDL_AXIS_MIN - min;
    axes[axis].scale  = (float)(65535.0 / ((double)max - (double)min));
  }
}

OsJoystickAxisCal OsJoystickGetCalibration(int32_t index, uint32_t axis) {
  if (axis >= OSJOYSTICK_AXES)
    return OsJoystickAxisCal{0, 1.0f};
  return s_joystick[(uint32_t)index].axes[axis];
}

// ---- controllers -------------------------------------------------------------------------------
int32_t OsJoystickEnumerate() {
  // Existing records are returned as they are. While the table is empty, each call searches again.
  if (s_joystick.Count())
    return (int32_t)s_joystick.Count();
  if (!StartSdl())
    return 0;
  int devices = SDL_NumJoysticks();
  for (int device = 0; device < devices; ++device) {
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    if (!joystick)
      continue;
    int axes = SDL_JoystickNumAxes(joystick), buttons = SDL_JoystickNumButtons(joystick);
    if (axes < 0 || buttons < 0) {
      SDL_JoystickClose(joystick);
      continue;
    }
    W32Joystick* record = s_joystick.New();
    record->id       = SDL_JoystickInstanceID(joystick);
    record->joystick = joystick;
    record->caps     = CapsOf(axes, buttons);
  }
  return (int32_t)s_joystick.Count();
}

int32_t OsJoystickOpen(int32_t index) {
  // The first open enumerates by itself, and -1 means there is no such controller.
  if (!s_joystick.Count() && !OsJoystickEnumerate())
    return -1;
  YASSERT((uint)index < s_joystick.Count());
  if ((uint)index >= s_joystick.Count())
    return -1;
  W32Joystick& record = s_joystick[(uint32_t)index];
  // Calibration is written here and not during enumeration, so OsJoystickGetAxis relies on this
  // call having come first.
  OsJoystickCalibrate(record.caps, record.axes);
  return index;
}

// The device stays open until OsJoystickReset, so the index remains usable.
void OsJoystickClose(int32_t) {}

uint32_t OsJoystickGetNumButtons(int32_t index) { return s_joystick[(uint32_t)index].caps.numButtons; }
uint32_t OsJoystickGetNumAxes(int32_t index) { return s_joystick[(uint32_t)index].caps.numAxes; }

uint32_t OsJoystickGetButtons(int32_t index) {
  SDL_Joystick* joystick = Device(index);
  if (!joystick)
    return 0;
  // The count was clamped by CapsOf, which bounds the shift below.
  uint32_t count = s_joystick[(uint32_t)index].caps.numButtons, mask = 0;
  for (uint32_t button = 0; button < count; ++button)
    if (SDL_JoystickGetButton(joystick, (int)button))
      mask |= 1u << button;
  return mask;
}

uint32_t OsJoystickGetButton(int32_t index, uint32_t button) {
  if (button >= OSJOYSTICK_MAX_BUTTONS)
    return 0;
  // The result is the button's own bit, not 1: button 3 held down gives 8.
  return OsJoystickGetButtons(index) & (1u << button);
}

float OsJoystickGetAxis(int32_t index, uint32_t axis) {
  if (axis >= OSJOYSTICK_AXES)
    return 0.0f;
  SDL_Joystick* joystick = Device(index);
  if (!joystick || axis >= s_joystick[(uint32_t)index].caps.numAxes)
    return 0.0f;
  const OsJoystickAxisCal& cal = s_joystick[(uint32_t)index].axes[axis];
  int32_t raw = SDL_JoystickGetAxis(joystick, (int)axis);
  // The sum is made in double, so adding the offset cannot overflow an integer.
  return (float)(((double)raw + cal.offset) * cal.scale);
}

void OsJoystickReset() {
  for (uint32_t i = 0; i < s_joystick.Count(); ++i)
    if (s_joystick[i].joystick)
      SDL_JoystickClose(s_joystick[i].joystick);
  // Devices are closed before their records go and before the subsystem quits, since the records
  // hold the only pointers to them.
  s_joystick.Clear();
  if (s_sdlStarted)
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  s_sdlStarted = 0;
}
