// MovementStatus: a unit's movement record as the server sends it in object create and update
// blocks: positions in the transport's frame and in the world, facing, pitch, move flags, fall
// time, speeds, and for a unit on a spline the spline block. The movement messages carry the
// first 48 bytes (the short form). Records come from peers: a record that no mover could follow
// (a value that is not finite, a speed of 0, an impossible spline) is consumed and refused.
#pragma once

#include "Quillan/C3Spline.h"
#include "Quillan/C3Vector.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class CDataStore;

// ---- constants ---------------------------------------------------------------------------------
constexpr uint32_t MOVEFLAG_SPLINE         = 0x4000000;
constexpr uint32_t MOVESTATUS_WIRE_BYTES   = 68;   // a record without a spline block
constexpr uint32_t MOVESTATUS_SHORT_BYTES  = 48;   // transport GUID through the move flags
// Optional fields of the spline block, by its spline flags.
constexpr uint32_t MOVESPLINE_FACINGPOINT  = 0x10000;
constexpr uint32_t MOVESPLINE_FACINGTARGET = 0x20000;
constexpr uint32_t MOVESPLINE_FACINGANGLE  = 0x40000;

// ---- types -------------------------------------------------------------------------------------
// The record's fixed part, laid out as on the wire (little-endian, no padding), so that a read
// takes it whole.
struct CMovementStatusFixed {
  uint64_t                     transportGUID = 0;
  NQuillan::C3Vector           localPosition = NQuillan::C3Vector(0.0f);
  float                        localFacing   = 0.0f;
  NQuillan::C3Vector           position      = NQuillan::C3Vector(0.0f);
  float                        facing        = 0.0f;
  float                        pitch         = 0.0f;
  uint32_t                     moveFlags     = 0;
  uint32_t                     fallTime      = 0;
  float                        walkSpeed     = 0.0f;
  float                        runSpeed      = 0.0f;
  float                        swimSpeed     = 0.0f;
  float                        turnRate      = 0.0f;
};
// The fields before turnRate take 64 bytes, so none is padded; the short form ends at fallTime.
static_assert(std::is_standard_layout_v<CMovementStatusFixed> && std::is_trivially_copyable_v<CMovementStatusFixed>);
static_assert(offsetof(CMovementStatusFixed, turnRate) + 4 == MOVESTATUS_WIRE_BYTES &&
              offsetof(CMovementStatusFixed, fallTime) == MOVESTATUS_SHORT_BYTES);

// The record in wire order, then the spline part, which owns its path's points.
struct CMovementStatus : CMovementStatusFixed {
  // spline part (moveFlags & MOVEFLAG_SPLINE)
  uint32_t                     splineFlags   = 0;
  NQuillan::C3Vector           facingPoint   = NQuillan::C3Vector(0.0f);
  uint64_t                     facingTarget  = 0;
  float                        facingAngle   = 0.0f;
  uint32_t                     startTick     = 0;   // system tick count at which the spline started
  uint32_t                     duration      = 0;
  uint32_t                     pointCount    = 0;   // as sent
  NQuillan::C3SplineCatmullRom path = NQuillan::C3SplineCatmullRom(1);
  // The server's time of the record; 0 when the record carries none.
  uint32_t                     timeStamp     = 0;
};

// ---- interface ---------------------------------------------------------------------------------
// Reads one record. A short store is left in its error state; a record that is read whole but
// refused is logged with guid and also leaves the store in its error state. Returns the store.
CDataStore*  MovementReadStatus      (CDataStore* msg, CMovementStatus* status, uint64_t guid = 0);
// The same without the error state for a refusal: 1 accepted; 0 refused (reason set), with the
// read position just past the record; -1 the store ran short.
int          MovementReadStatusChecked(CDataStore* msg, CMovementStatus* status, const char** reason);
// Moves past one record without keeping it, by the same number of bytes as a read.
CDataStore*  MovementSkipStatus      (CDataStore* msg);
// Puts the record, the spline block when its flags have MOVEFLAG_SPLINE (elapsed from now).
void         MovementWriteStatus     (CDataStore* msg, const CMovementStatus& status);
// The short form: read (with its floats checked; a refusal leaves the error state) and write.
CDataStore*  MovementReadShortStatus (CDataStore* msg, CMovementStatus* status);
void         MovementWriteShortStatus(CDataStore* msg, const CMovementStatus& status);
