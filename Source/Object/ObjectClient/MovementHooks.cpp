/*
 * Connects the shared movement code to the client by filling one table of function pointers and
 * handing it over. Most entries point straight at transport or unit functions, while small
 * adapters here convert a matrix, write to the console and look up positions. The movement globals
 * are not stored here but in the current object manager, so they change with it. The camera and
 * life-state hooks pass mover events on to the world frame and the game UI.
 */
#include "Object/ObjectClient/MovementHooks.h"

#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGCamera.h"
#include "Ui/CGGameUI.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "Object/Collide/Collide.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/TransportList.h"
#include "Console/ConsoleClient.h"
#include "YErr.h"

namespace {
constexpr uint32_t UNIT_STATE_LIFE_CHANGED = 0x2000;   // in UNIT_FIELD_FLAGS
}

// ---- movement globals ------------------------------------------------------------------------------
// Without a current manager there are no globals: the manager's getter answers null then.
CMovementGlobals* MovementGetGlobals() { return static_cast<CMovementGlobals*>(ClntObjMgrGetMovementGlobals()); }

void MovementSetGlobals(CMovementGlobals* globals) { ClntObjMgrSetMovementGlobals(globals); }
void MovementClearGlobals() { ClntObjMgrSetMovementGlobals(nullptr); }

// ---- the movers' table -----------------------------------------------------------------------------
namespace {

// Drops the fourth column of the 4x4 matrix, keeping rows a to c and the translation in row d.
void GetMatrix(NQuillan::C34Matrix* out, uint64_t guid) {
  NQuillan::C44Matrix m;
  TransportGetMatrix(&m, guid);
  *out = NQuillan::C34Matrix(m.a0, m.a1, m.a2, m.b0, m.b1, m.b2, m.c0, m.c1, m.c2, m.d0, m.d1, m.d2);
}

void Console(const char* text) { ConsoleWrite(text, 0); }

// On false, for a zero guid or an object that is not found, out is left untouched, so callers must
// test the result before using it.
bool PositionOf(uint64_t guid, NQuillan::C3Vector* out) {
  CGObject_C* object = guid ? ClntObjMgrObjectPtr(__FILE__, __LINE__, guid) : nullptr;
  if (!object)
    return false;
  object->GetPosition(out);
  return true;
}

}  // namespace

void MovementInstallHooks() {
  // Value-initialised, so an entry that is not assigned below is null rather than garbage.
  SMovementHooks h{};
  h.transportIsTransport   = TransportIsTransport;
  h.transportListUpdate    = TransportListUpdate;
  h.transportAddPassenger  = TransportAddPassenger;
  h.transportGetMatrix     = GetMatrix;
  h.transportGetFacing     = TransportGetFacing;
  h.transportContainsPoint = TransportContainsPoint;
  h.getGlobals             = MovementGetGlobals;
  h.setGlobals             = MovementSetGlobals;
  h.setCameraTransport     = MovementSetCameraTransport;
  h.refreshPlayerLifeState = MovementRefreshPlayerLifeState;
  h.consoleWrite           = Console;
  h.onMoverEvent           = CGUnit_C::OnMoverEvent;
  h.onMoverFallStart       = CGUnit_C::OnMoverFallStart;
  h.onMoverHalted          = CGUnit_C::OnMoverHalted;
  h.onMoverMoving          = CGUnit_C::OnMoverMoving;
  h.onMoverLanded          = CGUnit_C::OnMoverLanded;
  h.onMoverUpdate          = CGUnit_C::OnMoverUpdate;
  h.onMoverSplineStarted   = CGUnit_C::OnMoverSplineStarted;
  h.sendActiveMoverMessage = CGUnit_C::SendActiveMoverMessage;
  h.getPositionOf          = PositionOf;
  MovementSetHooks(&h);
  // The collision code's hooks go in with the movers', so one call sets up both.
  CollideInstallHooks();
}

// ---- client hooks ----------------------------------------------------------------------------------
void MovementSetCameraTransport(uint64_t transportGUID) {
  // The active camera is asked for only when a world frame exists; otherwise camera is null and
  // the check below reports it.
  CGCamera* camera = CGWorldFrame::GetWorldFrame() ? CGWorldFrame::GetActiveCamera() : nullptr;
  YPARAMCHECK(camera, "camera");
  WorldFrameHooks().CameraSetTransport(camera, transportGUID);
}

void MovementRefreshPlayerLifeState(uint64_t guid) {
  // The zero test comes first so that a zero guid cannot match an active player guid that is
  // itself zero.
  if (!guid || guid != ClntObjMgrGetActivePlayer())
    return;
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  // The type test must precede the field read, because UNIT_FIELD_FLAGS is an index into a unit's
  // data and means nothing for other objects.
  if (object && object->IsA(TYPE_UNIT) && (object->m_data[UNIT_FIELD_FLAGS] & UNIT_STATE_LIFE_CHANGED))
    CGGameUI::UpdatePlayerDeathState();
}

// ---- empty hooks -----------------------------------------------------------------------------------
void MovementOnMoverListChange(int) {}
void MovementOnIdleStepDone(int) {}
// Answers yes for every guid, so this hook never holds a mover back.
int  MovementCanUpdateMover(uint64_t) { return 1; }
void MovementOnMoverStepDone() {}
void MovementOnMoverMoved(uint32_t) {}
void MovementOnStatusApplied(uint64_t) {}
void MovementOnTransportChanged(uint64_t) {}
