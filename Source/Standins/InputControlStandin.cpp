// Owner: Source/Ui/CGInputControl.cpp
#include "Ui/CGInputControl.h"
#include "Ui/CGCamera.h"
#include "Standins/Standins.h"

void CGInputControl::Create()  { StandinsRecord("CGInputControl::Create"); }
void CGInputControl::Destroy() { StandinsRecord("CGInputControl::Destroy"); }
void CGCamera::RegisterCVars() { StandinsRecord("CGCamera::RegisterCVars"); }
void CGCamera::SetOrientation(CGWorldCamera*, float yaw, float pitch, float roll) {
  StandinsRecord("CGCamera::SetOrientation(%g, %g, %g)", yaw, pitch, roll);
}
void CGInputControl::UpdateMovement() { StandinsRecord("CGInputControl::UpdateMovement"); }
