// Owner: Source/Ui/CGCamera.cpp
#include "Ui/CGCamera.h"
#include "Standins/Standins.h"

#include <cinttypes>

// Both calls are recorded and move no camera; the camera, and the position of a shake, are
// ignored.
void CGCamera::SetTransport(CGWorldCamera*, uint64_t transportGUID) {
  StandinsRecord("CGCamera::SetTransport(0x%016" PRIX64 ")", transportGUID);
}

void CGCamera::AddCameraShakeAt(uint32_t shakeId, const NQuillan::C3Vector&) {
  StandinsRecord("CGCamera::AddCameraShakeAt(%u)", shakeId);
}
