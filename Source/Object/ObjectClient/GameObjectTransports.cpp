/*
 * Computes where moving transports are from the synchronised time and takes their passengers
 * along. The constructors join the transport list and load a route from a client table; UpdateTime
 * then reduces the time modulo the route's period, derives a position and places the passengers'
 * units again. The key-frame kind adds a rotated offset to the owner's placed position, while the
 * map-object kind takes world positions straight from its splines. Passengers are movers linked
 * through their own m_transportLink, so the lists hold no separate nodes. Disabling makes
 * passengers fall and leaves the transport list, whereas destruction merely unlinks them.
 */
#include "Object/ObjectClient/GameObjectTransports.h"

#include "Common/GameObjectDefs/GameObjectDefs.h"
#include "DB/DBClient/ClientDB.h"
#include "Model/Model.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/TransportList.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "Object/ObjectClient/Unit_C.h"
#include "WorldClient/World.h"
#include "YErr.h"

#include <cinttypes>
#include <cstring>
#include <cmath>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C4Plane;

namespace {

// Lengths below this count as no movement: they are never divided by, so the previous direction or
// facing stays.
constexpr float MIN_MOVE = 1.0f / (1 << 22);   // 2^-22

C3Vector PlacedPosition(const CGGameObject_C* owner) {
  return C3Vector(owner->GetFloatField(GAMEOBJECT_POS_X), owner->GetFloatField(GAMEOBJECT_POS_Y),
                  owner->GetFloatField(GAMEOBJECT_POS_Z));
}

// The rows that carry a key offset by the owner's GAMEOBJECT_ROTATION quaternion.
void RotationRows(const float q[4], C3Vector rows[3]) {
  // A quarter turn about z, q = (0, 0, 0.7071, 0.7071), gives rows[0] = (0, 1, 0) and rows[1] =
  // (-1, 0, 0), so a key offset of (5, 0, 0) becomes (0, 5, 0). The formulas expect a unit
  // quaternion; nothing here normalises it.
  float x = q[0], y = q[1], z = q[2], w = q[3];
  // Written as a negated "greater than" so that a NaN component also ends in the identity rows.
  if (!(x * x + y * y + z * z + w * w > 1e-6f)) {   // no rotation sent
    rows[0] = C3Vector(1, 0, 0), rows[1] = C3Vector(0, 1, 0), rows[2] = C3Vector(0, 0, 1);
    return;
  }
  rows[0] = C3Vector(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w);
  rows[1] = C3Vector(2 * x * y - 2 * z * w, 1 - 2 * z * z - 2 * x * x, 2 * y * z + 2 * x * w);
  rows[2] = C3Vector(2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * y * y - 2 * x * x);
}

// The constructor and OnReenable both come here, so the test keeps an owner from being listed
// twice.
void JoinList(CGGameObject_C* owner) {
  if (!TransportListContains(owner))
    TransportListAdd(owner);
}

// OnDisable and the destructor both call this, so the second call has to find nothing to do.
void LeaveList(CGGameObject_C* owner) {
  if (TransportListContains(owner))
    TransportListRemove(owner);
}

void Attach(CPassengerList* passengers, CMovement* mover) {
  // A mover has a single transport link, so it must leave its former list before it can join this
  // one.
  mover->m_transportLink.Unlink();
  passengers->Link(mover);
}

}  // namespace

// ---- passengers --------------------------------------------------------------------------------------
void GameObjectDropPassengers(CPassengerList* passengers) {
  uint32_t now = OsGetTickCount();
  // The head is taken afresh each time round, and the loop ends only because every pass unlinks
  // that head.
  while (CMovement* mover = passengers->Head()) {
    if (mover->m_guid == CGUnit_C::GetActiveMover())
      mover->QueueFallStart(now);
    else
      mover->OnStartFall(now);
    mover->SetTransport(0);
    mover->m_transportLink.Unlink();
  }
}

void GameObjectRefreshPassengers(CPassengerList* passengers, uint64_t transportGUID) {
  for (CMovement* mover = passengers->Head(); mover;) {
    // The successor is read before the body, since unlinking a mover whose unit is gone would lose
    // the way to it.
    CMovement*  next = passengers->Next(mover);
    CGObject_C* unit = ClntObjMgrObjectPtr(__FILE__, __LINE__, mover->m_guid);
    if (unit) {
      unit->PlaceWorldEntity();
    } else {
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "Passenger 0x%016" PRIX64 " of transport 0x%016" PRIX64 " is gone",
                       mover->m_guid, transportGUID);
      mover->m_transportLink.Unlink();
    }
    mover = next;
  }
}

// ---- key-frame transports ----------------------------------------------------------------------------
CGGameObjectTransport::CGGameObjectTransport(CGGameObject_C* owner) : CGGameObjectAnimBase(owner) {
  // m_rotation is still all zero here, which yields the identity rows. OffsetAt rebuilds them only
  // when the owner's field differs from m_rotation, so without this call an owner with a zero
  // rotation would use rows nobody filled.
  RotationRows(m_rotation, m_rows);
  JoinList(owner);
  // Has to come before OffsetAt, which yields a zero offset until the keys are found valid.
  FindKeyFrames();
  m_position = PlacedPosition(owner) + OffsetAt(OsGetTickCount());
}

CGGameObjectTransport::~CGGameObjectTransport() {
  m_passengers.UnlinkAll();
  LeaveList(m_owner);
}

void CGGameObjectTransport::FindKeyFrames() {
  int32_t entry = (int32_t)m_owner->m_obj->entry;
  int32_t rows  = g_transportAnimationDB.GetNumRecords();
  int32_t first = -1;
  for (int32_t i = 0; i < rows; ++i) {
    const TransportAnimationRec* row = g_transportAnimationDB.GetRecordByIndex(i);
    // Stopping at the first larger entry relies on the table being sorted by transport entry.
    if (row->m_TransportEntry > entry)
      break;
    if (row->m_TransportEntry == entry) {
      first = i;
      break;
    }
  }
  if (first < 0) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 1, "No key frames found for transport (entry ID: %d)",
                       entry);
    return;
  }
  // The keys are then indexed as an array from this record, which relies on the table's records
  // lying consecutively in memory.
  m_firstKey = g_transportAnimationDB.GetRecordByIndex(first);
  m_numKeys  = 0;
  while (first + (int32_t)m_numKeys < rows && m_firstKey[m_numKeys].m_TransportEntry == entry)
    ++m_numKeys;
  // The loop needs two keys starting at 0 with rising times: the last key's time is its period.
  bool valid = m_numKeys >= 2 && m_firstKey[0].m_TimeMs == 0;
  for (uint32_t i = 1; valid && i < m_numKeys; ++i)
    valid = m_firstKey[i].m_TimeMs > m_firstKey[i - 1].m_TimeMs;
  if (!valid) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 1, "Bad key frames for transport (entry ID: %d)", entry);
    return;
  }
  m_keysValid = true;
}

bool CGGameObjectTransport::KeyOffset(uint32_t now, C3Vector* out) {
  *out = OffsetAt(now);
  // The call above also moves m_currentKey and may rebuild m_rows, so this is not a pure read.
  return m_keysValid;
}

// Inlined into the list's step, where its result stays in registers.
[[gnu::always_inline]] inline C3Vector CGGameObjectTransport::OffsetAt(uint32_t now) {
  if (!m_keysValid)
    return C3Vector(0.0f);
  const TransportAnimationRec* keys = m_firstKey;
  // The divisor cannot be zero, because valid keys start at 0 and rise. With keys at 0, 1000 and
  // 3000 ms the period is 3000, and a synced time of 3500 gives t = 500.
  uint32_t t = m_owner->SyncedTime(now) % (uint32_t)keys[m_numKeys - 1].m_TimeMs;
  // The search starts at the segment found last time, which usually still holds t, so most calls
  // compare once.
  uint32_t c = m_currentKey < m_numKeys ? m_currentKey : 0;
  // Every t below the last key's time lies in one segment, so this ends within one lap.
  for (uint32_t step = 0; step <= m_numKeys; ++step) {
    // From the last key the successor wraps to key 0. That pair never matches, as t is below the
    // last key's time, so the search carries on from the start.
    uint32_t n = c + 1 < m_numKeys ? c + 1 : 0;
    if ((uint32_t)keys[c].m_TimeMs <= t && t < (uint32_t)keys[n].m_TimeMs)
      break;
    c = n;
  }
  m_currentKey = c;
  uint32_t n   = c + 1 < m_numKeys ? c + 1 : 0;
  // f lies in [0, 1): with keys at 1000 and 3000 ms and t = 1500 it is 0.25, a quarter of the way
  // to the next key.
  double   f   = (double)(t - (uint32_t)keys[c].m_TimeMs) / (double)(keys[n].m_TimeMs - keys[c].m_TimeMs);
  C3Vector p((float)((1 - f) * keys[c].m_Position[0] + f * keys[n].m_Position[0]),
             (float)((1 - f) * keys[c].m_Position[1] + f * keys[n].m_Position[1]),
             (float)((1 - f) * keys[c].m_Position[2] + f * keys[n].m_Position[2]));
  // The rotation field is read on each call so that a later change to it takes effect; the rows
  // are recomputed only when its bits differ.
  float q[4] = {m_owner->GetFloatField(GAMEOBJECT_ROTATION), m_owner->GetFloatField(GAMEOBJECT_ROTATION + 1),
                m_owner->GetFloatField(GAMEOBJECT_ROTATION + 2), m_owner->GetFloatField(GAMEOBJECT_ROTATION + 3)};
  if (memcmp(q, m_rotation, sizeof q)) {
    memcpy(m_rotation, q, sizeof q);
    RotationRows(q, m_rows);
  }
  // m_rows[0] * p.x + m_rows[1] * p.y + m_rows[2] * p.z, component by component.
  const C3Vector* r = m_rows;
  return C3Vector(r[0].x * p.x + r[1].x * p.y + r[2].x * p.z, r[0].y * p.x + r[1].y * p.y + r[2].y * p.z,
                  r[0].z * p.x + r[1].z * p.y + r[2].z * p.z);
}

void CGGameObjectTransport::UpdateTime(uint32_t now, float elapsed) {
  // The new position stays in a local: a load of m_position spanning its two fresh stores
  // could not take their data forwarded and would wait for them to retire.
  C3Vector old      = m_position;
  C3Vector position = PlacedPosition(m_owner) + OffsetAt(now);
  m_position        = position;
  m_owner->RefreshTransform(position);
  if (m_owner->m_entity)
    m_owner->PlaceWorldEntity();
  C3Vector moved    = position - old;
  float    distance = sqrtf(C3Vector::Dot(moved, moved));
  // A step without elapsed time keeps the last speed instead of dividing by zero. A move of (3, 4,
  // 0) in 0.5 s gives distance 5, speed 10 and direction (0.6, 0.8, 0), which GetVelocity
  // multiplies to (6, 8, 0).
  if (elapsed > 0.0f)
    m_speed = distance / elapsed;
  if (distance >= MIN_MOVE)
    m_direction = moved * (1.0f / distance);
  // Passengers come last, when m_position and the owner's transform already hold this step's
  // place.
  if (!m_passengers.IsEmpty())
    GameObjectRefreshPassengers(&m_passengers, m_owner->GetGUID());
}

void CGGameObjectTransport::AddPassenger(CMovement* mover) { Attach(&m_passengers, mover); }

int CGGameObjectTransport::ContainsPoint(const C3Vector& point) {
  // The count is six only once OnModelLoaded has obtained a box; until then no point is inside.
  if (m_planes.Count() != 6)
    return 0;
  // The normals face outward, so a positive distance to one plane puts the point outside, while a
  // point on a face counts as inside. The point must be in the same space as the model's bounding
  // box.
  for (uint32_t i = 0; i < 6; ++i)
    if (m_planes[i].Distance(point) > 0.0f)
      return 0;
  return 1;
}

void CGGameObjectTransport::OnReenable() { JoinList(m_owner); }

void CGGameObjectTransport::OnDisable(int keep) {
  CGGameObjectAnimBase::OnDisable(keep);
  GameObjectDropPassengers(&m_passengers);
  LeaveList(m_owner);
}

void CGGameObjectTransport::OnModelLoaded() {
  CGGameObjectAnimBase::OnModelLoaded();
  NQuillan::CAaBox box;
  if (!m_owner->m_model || !ModelGetBoundingBox(m_owner->m_model, &box))
    return;
  const C3Vector normals[3] = {C3Vector(1, 0, 0), C3Vector(0, 1, 0), C3Vector(0, 0, 1)};
  m_planes.SetCount(6);
  for (uint32_t axis = 0; axis < 3; ++axis) {
    // With box.max.x = 5 the plane is (1, 0, 0, -5), and x = 7 lies 2 outside. With box.min.x = -3
    // the opposite plane is (-1, 0, 0, -3), and x = -4 lies 1 outside.
    m_planes[axis]     = C4Plane(normals[axis], -C3Vector::Dot(normals[axis], box.max));
    m_planes[axis + 3] = C4Plane(normals[axis] * -1.0f, C3Vector::Dot(normals[axis], box.min));
  }
}

// ---- map-object transports ---------------------------------------------------------------------------
CGGameObjectMOTransport::CGGameObjectMOTransport(CGGameObject_C* owner) : CGGameObjectMapObject(owner) {
  JoinList(owner);
  int32_t speed = owner->GetProperty(GOPROP_MOVESPEED);
  // The lower bound also keeps LoadPath from dividing by zero.
  speed = speed < MOTRANSPORT_MIN_SPEED ? MOTRANSPORT_MIN_SPEED : speed > MOTRANSPORT_MAX_SPEED ? MOTRANSPORT_MAX_SPEED : speed;
  LoadPath(0, owner->GetProperty(GOPROP_TAXIPATHID1), speed);
  LoadPath(1, owner->GetProperty(GOPROP_TAXIPATHID2), speed);
  // The placed position and facing remain in force if UpdateTime finds no points on the current
  // path.
  m_position = PlacedPosition(owner);
  m_facing   = owner->GetFloatField(GAMEOBJECT_FACING);
  UpdateTime(OsGetTickCount(), 0.0f);
}

CGGameObjectMOTransport::~CGGameObjectMOTransport() {
  m_passengers.UnlinkAll();
  LeaveList(m_owner);
}

void CGGameObjectMOTransport::LoadPath(uint32_t path, int32_t pathId, int32_t speed) {
  std::vector<C3Vector> points;
  // Gathers the path's nodes in table order and stops at the first foreign row after a match, so a
  // path's rows must be contiguous.
  int32_t               rows = g_taxiPathNodeDB.GetNumRecords();
  for (int32_t i = 0; i < rows; ++i) {
    const TaxiPathNodeRec* row = g_taxiPathNodeDB.GetRecordByIndex(i);
    if (row->m_PathID == pathId)
      points.emplace_back(row->m_Position[0], row->m_Position[1], row->m_Position[2]);
    else if (!points.empty())
      break;
  }
  m_duration[path] = 0;
  // A Catmull-Rom curve needs a point before and after each segment it draws.
  if (points.size() < 4 || !m_paths[path].SetPoints(points.data(), (uint32_t)points.size()))
    return;
  // A length of 300 at speed 30 takes 10 s, stored as 10000.
  double ms = std::round((double)m_paths[path].Length() / speed * 1000.0);
  // The bounds are tested before the cast, since converting an out-of-range double to an integer
  // is undefined; a NaN ends as 0.
  m_duration[path] = ms >= (double)INT32_MAX ? (uint32_t)INT32_MAX : ms > 0.0 ? (uint32_t)ms : 0;
}

uint32_t CGGameObjectMOTransport::Period() const {
  // Summed in 64 bits because two durations at their limit plus the waits exceed 32 bits. The
  // waits alone make 40000, so the modulus in UpdateTime is never zero.
  uint64_t period = (uint64_t)m_duration[0] + m_duration[1] + 2 * MOTRANSPORT_WAIT_MS;
  return period > UINT32_MAX ? UINT32_MAX : (uint32_t)period;
}

void CGGameObjectMOTransport::UpdateTime(uint32_t now, float) {
  // With d1 = 60000 and d2 = 50000 the period is 150000: t = 50000 is path 0 at u = 0.5, t = 85000
  // waits at the start of path 1, and t = 125000 is path 1 at u = 0.5. A path of zero duration
  // never reaches its division, because its travel range is empty.
  uint64_t d1 = m_duration[0], d2 = m_duration[1];
  uint64_t t  = m_owner->SyncedTime(now) % ((uint64_t)Period());
  uint32_t path = 0;
  float    u    = 0.0f;
  if (t < MOTRANSPORT_WAIT_MS) {
  } else if (t < d1 + MOTRANSPORT_WAIT_MS) {
    u = (float)((double)(t - MOTRANSPORT_WAIT_MS) / (double)d1);
  } else if (t < d1 + 2 * MOTRANSPORT_WAIT_MS) {
    path = 1;
  } else {
    path = 1;
    u    = (float)((double)(t - d1 - 2 * MOTRANSPORT_WAIT_MS) / (double)d2);
  }
  if (m_paths[path].PointCount() == 0)
    return;
  // The frame depends on the path and u alone, and a second placement at the same frame leaves
  // the position and facing as the first did.
  if (path != m_framePath || memcmp(&u, &m_frameU, sizeof u)) {
    NQuillan::C34Matrix frame;
    m_paths[path].Frame(u, frame, NQuillan::SPLINE_ARCLENGTH);
    m_position = C3Vector(frame.d0, frame.d1, frame.d2);
    double x = frame.a0, y = frame.a1, length = std::sqrt(x * x + y * y);
    // Facing is opposite to the horizontal part of the frame's first row: (0, 1) gives -pi/2. A
    // row that is almost vertical has no usable heading, so the old facing stays.
    if (length >= MIN_MOVE)
      m_facing = (float)std::atan2(-y / length, -x / length);
    m_framePath = path;
    m_frameU    = u;
  }
  if (m_mapObject)
    CWorld::UpdateObjectDef(m_mapObject, m_position, m_facing, 1);
  if (!m_passengers.IsEmpty())
    GameObjectRefreshPassengers(&m_passengers, m_owner->GetGUID());
}

void CGGameObjectMOTransport::AddPassenger(CMovement* mover) {
  Attach(&m_passengers, mover);
  MovementLogPrintf("0x%016" PRIX64 ": Attaching to transport (0x%016" PRIX64
                    ") at position(%g,%g).  Synced time is (0x%08X)",
                    mover->m_guid, m_owner->GetGUID(), m_position.x, m_position.y,
                    m_owner->SyncedTime(OsGetTickCount()));
}

int CGGameObjectMOTransport::ContainsPoint(const C3Vector& point) {
  return m_mapObject && CWorld::ObjectDefContainsPoint(m_mapObject, point);
}

void CGGameObjectMOTransport::OnReenable() {
  CreateMapObject();
  JoinList(m_owner);
}

void CGGameObjectMOTransport::OnDisable(int keep) {
  // Passengers are released whether or not the map object is kept.
  GameObjectDropPassengers(&m_passengers);
  LeaveList(m_owner);
  if (!keep)
    DestroyMapObject();
}
