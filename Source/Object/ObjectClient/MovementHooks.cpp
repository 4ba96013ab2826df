#include "Object/ObjectClient/MovementHooks.h"

#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGCamera.h"
#include "Ui/CGGameUI.h"
#include "Object/ObjectClient/CGUnit_C.h"
#include "Ui/CGWorldFrame.h"
#include "YErr.h"

namespace {
constexpr uint32_t UNIT_STATE_LIFE_CHANGED = 0x2000;   // in UNIT_FIELD_FLAGS
}

// ---- movement globals ------------------------------------------------------------------------------
CMovementGlobals* MovementGetGlobals() {
  return ClntObjMgrGetCurrent() ? static_cast<CMovementGlobals*>(ClntObjMgrGetMovementGlobals()) : nullptr;
}

void MovementSetGlobals(CMovementGlobals* globals) { ClntObjMgrSetMovementGlobals(globals); }
void MovementClearGlobals() { ClntObjMgrSetMovementGlobals(nullptr); }

// ---- client hooks ----------------------------------------------------------------------------------
void MovementSetCameraTransport(uint64_t transportGUID) {
  CGWorldCamera* camera = CGWorldFrame::GetActiveCamera();
  YPARAMCHECK(camera, "camera");
  CGCamera::SetTransport(camera, transportGUID);
}

void MovementRefreshPlayerLifeState(uint64_t guid) {
  if (!guid || guid != ClntObjMgrGetActivePlayer())
    return;
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  if (object && object->IsA(TYPE_UNIT) && (object->m_data[UNIT_FIELD_FLAGS] & UNIT_STATE_LIFE_CHANGED))
    CGGameUI::UpdatePlayerDeathState();
}

// ---- empty hooks -----------------------------------------------------------------------------------
void MovementOnMoverListChange(int) {}
void MovementOnIdleStepDone(int) {}
int  MovementCanUpdateMover(uint64_t) { return 1; }
void MovementOnMoverStepDone() {}
void MovementOnMoverMoved(uint32_t) {}
void MovementOnStatusApplied(uint64_t) {}
void MovementOnTransportChanged(uint64_t) {}
