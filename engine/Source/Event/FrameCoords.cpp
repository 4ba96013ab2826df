/*
 * Converts points and heights between the two coordinate spaces by multiplying with constant
 * factors, with no offset and no clamping, so input outside 0 to 1 scales alike.
 */
#include "Event/FrameCoords.h"

namespace {

constexpr float INTERFACE_WIDTH       = 0.8f;
constexpr float INTERFACE_HEIGHT      = 0.6f;
constexpr float INTERFACE_WIDTH_INV   = 1.25f;
// Rounded reciprocal of 0.6, so a round trip may differ slightly.
constexpr float INTERFACE_HEIGHT_INV  = 1.6666666f;

}  // namespace

void NormalizedToInterfaceCoords(float* x, float* y, float normalizedX, float normalizedY) {
  if (x)
    *x = normalizedX * INTERFACE_WIDTH;
  if (y)
    *y = normalizedY * INTERFACE_HEIGHT;
}

void InterfaceToNormalizedCoords(float* x, float* y, float interfaceX, float interfaceY) {
  if (x)
    *x = interfaceX * INTERFACE_WIDTH_INV;
  if (y)
    *y = interfaceY * INTERFACE_HEIGHT_INV;
}

float NormalizedToInterfaceY(float normalizedY) {
  return normalizedY * INTERFACE_HEIGHT;
}
