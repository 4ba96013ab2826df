// MovementStatus: a unit's movement record as the server sends it in object create and update
// blocks: positions in the transport's frame and in the world, facing, pitch, move flags, fall
// time, speeds, and for a unit on a spline the spline block.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class CDataStore;

// ---- constants ---------------------------------------------------------------------------------
constexpr uint32_t MOVEFLAG_SPLINE        = 0x4000000;
constexpr uint32_t MOVESTATUS_WIRE_BYTES  = 68;   // a record without a spline block
// Optional fields of the spline block, by its spline flags.
constexpr uint32_t MOVESPLINE_FACINGPOINT  = 0x10000;
constexpr uint32_t MOVESPLINE_FACINGTARGET = 0x20000;
constexpr uint32_t MOVESPLINE_FACINGANGLE  = 0x40000;

// ---- types -------------------------------------------------------------------------------------
// The record in wire order, then the spline part. The spline's points are passed over: the
// mover that follows a spline takes its path when it is built.
struct CMovementStatus {
  uint64_t           transportGUID;
  NQuillan::C3Vector localPosition;
  float              localFacing;
  NQuillan::C3Vector position;
  float              facing;
  float              pitch;
  uint32_t           moveFlags;
  uint32_t           fallTime;
  float              walkSpeed;
  float              runSpeed;
  float              swimSpeed;
  float              turnRate;
  // spline part (moveFlags & MOVEFLAG_SPLINE)
  uint32_t           splineFlags;
  NQuillan::C3Vector facingPoint;
  uint64_t           facingTarget;
  float              facingAngle;
  uint32_t           startTick;    // system tick count at which the spline started
  uint32_t           duration;
  uint32_t           pointCount;
  // The server's time of the record; 0 when the record carries none.
  uint32_t           timeStamp;
};

// ---- interface ---------------------------------------------------------------------------------
// Reads one record; a short store is left in its error state. Returns the store.
CDataStore*          MovementReadStatus (CDataStore* msg, CMovementStatus* status);
// Moves past one record without keeping it, by the same number of bytes as a read.
CDataStore*          MovementSkipStatus (CDataStore* msg);
