// Movement: not built yet. The declarations are the owner's; Standins/MovementStandin.cpp
// records each call. The movement record's reader is the movement module's own (MovementStatus.h).
#pragma once

#include "Object/Movement/MovementStatus.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"

#include "stpl.h"

#include <cstdint>
#include <vector>

class CDataStore;

// ---- facing ----------------------------------------------------------------------------------------
// The facing that looks from one point to the other in the x-y plane, in -pi..pi.
float MovementGetFacing           (const NQuillan::C3Vector& from, const NQuillan::C3Vector& to);

// ---- the movement system's life and logs ---------------------------------------------------------
// logName: the movement log's file name.
void  MovementInitialize          (const char* logName, int flag);
void  MovementDestroy             ();
// The idle handler (event handler form).
int   MovementIdle                (const void* data, void* param);
void  MovementSetTerminalVelocity (float limit);
float MovementGetTerminalVelocity ();
// The server's log toggles: the new state (1 logging).
int   MovementToggleLog           ();
int   MovementToggleFallLog       ();
void  MovementLogPrintf           (const char* format, ...) __attribute__((format(printf, 1, 2)));
void  MovementFallLogPrintf       (const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- the collision debug data of one unit ----------------------------------------------------------
// What the movement code collects of its collision tests for one unit: the surfaces (positions
// with a colour each), the facets touched (positions with normals) and the normals or paths
// (line segments), each as indexed arrays.
struct CollideDebugData {
  std::vector<NQuillan::C3Vector>  surfacePositions;
  std::vector<NQuillan::CImVector> surfaceColors;
  std::vector<uint16_t>            surfaceIndices;
  std::vector<NQuillan::C3Vector>  facetPositions;
  std::vector<NQuillan::C3Vector>  facetNormals;
  std::vector<uint16_t>            facetIndices;
  std::vector<NQuillan::C3Vector>  linePositions;
  std::vector<uint16_t>            lineIndices;
};

CollideDebugData* MovementGetCollideDebugData();
void              MovementResetCollideDebugData();
// The unit whose collision tests are collected; 0 for none.
void              MovementSetCollideDebugUnit(uint64_t guid);

// ---- movers -------------------------------------------------------------------------------------
// The mover of one unit: its position relative to its transport (the world without one).
class CMovement {
public:
  // The position carried to world space (a copy without a transport).
  void                  LocalToWorld   (NQuillan::C3Vector* out) const;
  // The local player's mover: a fall start is queued for the next step.
  void                  QueueFallStart (uint32_t tickCount);
  // A remote mover joins the mover list and starts falling.
  void                  OnStartFall    (uint32_t tickCount);
  // Attaches the mover to a transport (0 detaches it).
  void                  SetTransport   (uint64_t transportGUID);

  uint64_t              m_guid          = 0;   // of its unit
  uint64_t              m_transportGUID = 0;
  NQuillan::C3Vector    m_position      = NQuillan::C3Vector(0.0f);
  TYLink<CMovement>     m_transportLink;      // in its transport's passenger list
};
