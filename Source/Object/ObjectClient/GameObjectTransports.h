// GameObjectTransports: the two game-object kinds that move by the clock alone, so that every
// client sees them at the same place without messages. A transport (type 11) follows the key
// frames of TransportAnimation.dbc around its placed position; a map-object transport (type 15)
// travels two TaxiPathNode.dbc paths in turn, waiting 20 seconds at the start of each. Both carry
// passengers (the movers of units standing on them) and sit in the transport list while enabled.
// The clock is the synchronised time: the tick count plus the owner's time offset.
#pragma once

#include "Object/ObjectClient/GameObjectBehaviors.h"
#include "Quillan/C3Spline.h"
#include "Quillan/C4Plane.h"
#include "Object/Movement/Movement.h"

#include "stpl.h"

#include <cstdint>

struct TransportAnimationRec;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t MOTRANSPORT_WAIT_MS   = 20000;   // at the start of each path
constexpr int32_t  MOTRANSPORT_MIN_SPEED = 1;
constexpr int32_t  MOTRANSPORT_MAX_SPEED = 60;

typedef TYList<CMovement, &CMovement::m_transportLink> CPassengerList;

// ---- key-frame transports ----------------------------------------------------------------------------
class CGGameObjectTransport : public CGGameObjectAnimBase {
public:
  explicit              CGGameObjectTransport(CGGameObject_C* owner);
                        ~CGGameObjectTransport() override;

  int                   CanUse() override          { return 0; }
  void                  GetPosition(NQuillan::C3Vector* out) override { *out = m_position; }
  void                  AddPassenger(CMovement* mover) override;
  void                  GetVelocity(NQuillan::C3Vector* out) override { *out = m_direction * m_speed; }
  int                   ContainsPoint(const NQuillan::C3Vector& point) override;
  void                  OnReenable() override;
  void                  OnDisable(int keep) override;
  void                  UpdateTime(uint32_t now, float elapsed) override;
  void                  OnModelLoaded() override;

  // The offset from the placed position at tick count now; false (zero offset) without usable
  // key frames.
  bool                  KeyOffset(uint32_t now, NQuillan::C3Vector* out);
  bool                  HasKeyFrames() const       { return m_keysValid; }
  uint32_t              NumKeys() const            { return m_numKeys; }
  uint32_t              CurrentKey() const         { return m_currentKey; }
  float                 Speed() const              { return m_speed; }
  const NQuillan::C3Vector& Direction() const      { return m_direction; }
  CPassengerList&       Passengers()               { return m_passengers; }

private:
  void                  FindKeyFrames();
  NQuillan::C3Vector    OffsetAt(uint32_t now);

  CPassengerList        m_passengers;
  const TransportAnimationRec* m_firstKey = nullptr;   // a row of consecutive rows of its entry
  uint32_t              m_numKeys    = 0;
  uint32_t              m_currentKey = 0;
  bool                  m_keysValid  = false;
  NQuillan::C3Vector    m_position;
  float                 m_speed      = 0.0f;
  NQuillan::C3Vector    m_direction  = NQuillan::C3Vector(0.0f, 0.0f, 1.0f);
  TYGrowableArray<NQuillan::C4Plane> m_planes;
  float                 m_rotation[4] = {0, 0, 0, 0};   // the quaternion m_rows were made from
  NQuillan::C3Vector    m_rows[3];
};

// ---- map-object transports ---------------------------------------------------------------------------
class CGGameObjectMOTransport : public CGGameObjectMapObject {
public:
  explicit              CGGameObjectMOTransport(CGGameObject_C* owner);
                        ~CGGameObjectMOTransport() override;

  void                  GetPosition(NQuillan::C3Vector* out) override { *out = m_position; }
  float                 GetFacing() override       { return m_facing; }
  void                  AddPassenger(CMovement* mover) override;
  int                   ContainsPoint(const NQuillan::C3Vector& point) override;
  void                  OnReenable() override;
  void                  OnDisable(int keep) override;
  void                  UpdateTime(uint32_t now, float elapsed) override;

  uint32_t              Duration(uint32_t path) const { return m_duration[path]; }
  uint32_t              Period() const;
  CPassengerList&       Passengers()               { return m_passengers; }

private:
  void                  LoadPath(uint32_t path, int32_t pathId, int32_t speed);

  CPassengerList        m_passengers;
  NQuillan::C3SplineCatmullRom m_paths[2];
  uint32_t              m_duration[2] = {0, 0};     // ms
  NQuillan::C3Vector    m_position;
  float                 m_facing = 0.0f;
  // The path and parameter m_position and m_facing were last taken from (none yet): while a
  // transport waits at a path's start its frame is not evaluated again.
  uint32_t              m_framePath = UINT32_MAX;
  float                 m_frameU    = 0.0f;
};

// Every passenger's mover falls (the active mover queues its fall) and is detached.
void GameObjectDropPassengers(CPassengerList* passengers);
// Refreshes the world entity of every passenger's unit; passengers whose unit is gone are
// dropped with a report.
void GameObjectRefreshPassengers(CPassengerList* passengers, uint64_t transportGUID);
