/*
 * Keeps the clock-driven transports on one intrusive list and answers the movement code's
 * questions about a transport by GUID. Add and remove work on the link inside the game object, so
 * that link is also the membership record, and the update walks the list to step each object's
 * base. The queries go through one lookup that checks the object and reports a bad GUID; on
 * failure each falls back to a neutral result.
 */
#include "Object/ObjectClient/TransportList.h"

#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/GameObjectBehaviors.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "YErr.h"

#include <cinttypes>

using NQuillan::C3Vector;

namespace {

typedef TYList<CGGameObject_C, &CGGameObject_C::m_transportLink> CTransportList;

// A function-local static is built on first use, so the list exists even when a caller runs during
// start-up.
CTransportList& Transports() {
  static CTransportList s_transports;
  return s_transports;
}

// The transport of guid; anything else is reported (the GUID came from the wire).
CGGameObject_C* Transport(uint64_t guid, const char* query) {
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  // The type test must come before the cast. A transport whose m_baseObj is still null is refused
  // too, because TransportAddPassenger uses that pointer without a test of its own.
  if (object && object->IsA(TYPE_GAMEOBJECT)) {
    CGGameObject_C* gameObj = static_cast<CGGameObject_C*>(object);
    if (gameObj->IsTransport() && gameObj->m_baseObj)
      return gameObj;
  }
  // The query name tells the callers apart in the report: GUID 255 asked for its facing reads
  // "transport: GetFacing of 0x00000000000000FF".
  YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 1, "transport: %s of 0x%016" PRIX64, query, guid);
  return nullptr;
}

}  // namespace

// ---- the list --------------------------------------------------------------------------------------
void TransportListAdd(CGGameObject_C* transport) {
  if (transport->m_transportLink.IsLinked()) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "!s_transports.IsLinked(transport)", 0, 1);
    return;
  }
  Transports().Link(transport);
}

void TransportListRemove(CGGameObject_C* transport) {
  if (!transport->m_transportLink.IsLinked()) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "s_transports.IsLinked(transport)", 0, 1);
    return;
  }
  Transports().Unlink(transport);
}

bool TransportListContains(const CGGameObject_C* transport) { return transport->m_transportLink.IsLinked(); }

uint32_t TransportListCount() {
  uint32_t n = 0;
  for (CGGameObject_C* t = Transports().Head(); t; t = Transports().Next(t))
    ++n;
  return n;
}

void TransportListUpdate(uint32_t now, float elapsed) {
  CTransportList& transports = Transports();
  for (CGGameObject_C* t = transports.Head(); t;) {
    // A step may leave the list (a passenger's refresh never does, but stay safe).
    CGGameObject_C* next = transports.Next(t);
    // A listed transport without a base object is passed over this step and stays listed.
    if (t->m_baseObj)
      t->m_baseObj->UpdateTime(now, elapsed);
    t = next;
  }
}

// ---- queries by GUID -------------------------------------------------------------------------------
bool TransportIsTransport(uint64_t guid) {
  // Looks the object up itself instead of through Transport(), which would report a miss. It
  // doesn't ask for m_baseObj either, so a GUID that passes here can still get the neutral answer
  // from the other queries.
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  return object && object->IsA(TYPE_GAMEOBJECT) && static_cast<CGGameObject_C*>(object)->IsTransport();
}

void TransportAddPassenger(CMovement* mover, uint64_t guid) {
  if (CGGameObject_C* transport = Transport(guid, "AddPassenger"))
    transport->m_baseObj->AddPassenger(mover);
}

void TransportGetMatrix(NQuillan::C44Matrix* out, uint64_t guid) {
  *out = NQuillan::C44Matrix();
  // The identity is already in out, so a failed lookup can return at once and leave a usable
  // matrix.
  CGGameObject_C* transport = Transport(guid, "GetMatrix");
  if (!transport)
    return;
  C3Vector position;
  transport->CopyPosition(&position);
  out->Translate(position);
  out->Rotate(transport->GetFacing(), C3Vector(0.0f, 0.0f, 1.0f), true);
}

float TransportGetFacing(uint64_t guid) {
  CGGameObject_C* transport = Transport(guid, "GetFacing");
  return transport ? transport->GetFacing() : 0.0f;
}

C3Vector* TransportGetVelocity(C3Vector* out, uint64_t guid) {
  *out = C3Vector(0.0f);
  if (CGGameObject_C* transport = Transport(guid, "GetVelocity"))
    transport->GetVelocity(out);
  return out;
}

bool TransportContainsPoint(const C3Vector& point, uint64_t guid) {
  CGGameObject_C* transport = Transport(guid, "ContainsPoint");
  return transport && transport->ContainsPoint(point);
}
