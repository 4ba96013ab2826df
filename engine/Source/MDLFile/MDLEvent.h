// MDLEvent: event objects ("EVTS", "EventObject" blocks), nodes carrying the times at which the
// animation system fires an event named by the node (a sound, a footprint).
#pragma once

#include "MDLFile/MDLGenObject.h"

#include "stpl.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- event times -----------------------------------------------------------------------------
using MDLEVENTKEY = uint32_t;   // a time in animation units

// Times only: no interpolation type.
struct MDLEVENTTRACK {
  TYGrowableArray<MDLEVENTKEY> keys;
  int32_t               globalSeqId = -1;    // -1 none
  uint32_t              Count() const        { return keys.Count(); }
};

constexpr uint32_t MDLEVENT_CHUNK_HEADER = 12;   // "KEVT", count, global sequence

// ---- record ----------------------------------------------------------------------------------
struct MDLEVENTSECTION : MDLGENOBJECT {
  MDLEVENTTRACK         times;                                        // "KEVT"
                        MDLEVENTSECTION() : MDLGENOBJECT(MDLOBJ_TYPE_EVENT) {}
};

// ---- sections --------------------------------------------------------------------------------
int  MDLFileReadEvents     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
// Nothing for a model that names an animation file.
int  MDLFileWriteEvents    (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadEventText  (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteEventsText(const MDLDATA* mdldata, CMDLTextBuffer& out);
// Bytes of one binary event, its size word included.
uint32_t MDLFileEventSize  (const MDLEVENTSECTION& event);
