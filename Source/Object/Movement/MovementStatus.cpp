#include "Object/Movement/MovementStatus.h"

#include "Base/CDataStore.h"
#include "Os/Time.h"

namespace {

constexpr uint32_t kPointBytes = 12;

// Passes over `bytes`; more than the store holds puts it into its error state.
void Skip(CDataStore* msg, uint64_t bytes) {
  if (!msg->IsValid())
    return;
  uint64_t end = (uint64_t)msg->Tell() + bytes;
  msg->Seek(end > msg->Size() ? msg->Size() + 1 : (uint32_t)end);
}

void ReadVector(CDataStore* msg, NQuillan::C3Vector* v) { msg->Get(v->x).Get(v->y).Get(v->z); }

}  // namespace

CDataStore* MovementReadStatus(CDataStore* msg, CMovementStatus* s) {
  *s = CMovementStatus{};
  msg->Get(s->transportGUID);
  ReadVector(msg, &s->localPosition);
  msg->Get(s->localFacing);
  ReadVector(msg, &s->position);
  msg->Get(s->facing).Get(s->pitch).Get(s->moveFlags).Get(s->fallTime);
  msg->Get(s->walkSpeed).Get(s->runSpeed).Get(s->swimSpeed).Get(s->turnRate);
  if (!(s->moveFlags & MOVEFLAG_SPLINE) || !msg->IsValid())
    return msg;
  msg->Get(s->splineFlags);
  if (s->splineFlags & MOVESPLINE_FACINGPOINT)
    ReadVector(msg, &s->facingPoint);
  if (s->splineFlags & MOVESPLINE_FACINGTARGET)
    msg->Get(s->facingTarget);
  if (s->splineFlags & MOVESPLINE_FACINGANGLE)
    msg->Get(s->facingAngle);
  uint32_t elapsed = 0;
  msg->Get(elapsed).Get(s->duration).Get(s->pointCount);
  s->startTick = OsGetAsyncTimeMs() - elapsed;
  Skip(msg, (uint64_t)s->pointCount * kPointBytes);
  return msg;
}

CDataStore* MovementSkipStatus(CDataStore* msg) {
  uint32_t moveFlags = 0;
  Skip(msg, 44);
  msg->Get(moveFlags);
  Skip(msg, 20);
  if (!(moveFlags & MOVEFLAG_SPLINE) || !msg->IsValid())
    return msg;
  uint32_t splineFlags = 0, count = 0;
  msg->Get(splineFlags);
  Skip(msg, (splineFlags & MOVESPLINE_FACINGPOINT ? 12 : 0) + (splineFlags & MOVESPLINE_FACINGTARGET ? 8 : 0) +
                (splineFlags & MOVESPLINE_FACINGANGLE ? 4 : 0) + 8);
  msg->Get(count);
  Skip(msg, (uint64_t)count * kPointBytes);
  return msg;
}
