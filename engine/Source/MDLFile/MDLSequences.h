// MDLSequences: the model's sequences ("SEQS", "Sequences"), named stretches of the animation
// time line, and its global sequences ("GLBS", "GlobalSequences"), free-running loops that
// tracks may follow instead of the current sequence.
#pragma once

#include "MDLFile/MDLBounds.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MDLSEQUENCE_NAME_CHARS     = 80;
constexpr uint32_t MDLSEQUENCE_RECORD_SIZE    = 140;
constexpr uint32_t MDLSEQUENCE_NONLOOPING     = 0x1;
constexpr uint32_t MDLSEQUENCE_BLENDTIME      = 150;
constexpr uint32_t MDLFILE_BLENDTIME_VERSION  = 900;   // older text files take the model's blend time

// ---- records ---------------------------------------------------------------------------------
struct MDLSEQUENCESSECTION {
  char                  name[MDLSEQUENCE_NAME_CHARS] = {};
  uint32_t              start      = 0;                 // interval in animation time
  uint32_t              end        = 0;
  float                 moveSpeed  = 0.0f;
  uint32_t              flags      = 0;                 // MDLSEQUENCE_*
  CMdlBounds            extent;
  float                 frequency  = 0.0f;
  uint32_t              replayMin  = 0;
  uint32_t              replayMax  = 0;
  uint32_t              blendTime  = MDLSEQUENCE_BLENDTIME;
};

struct MDLGLOBALSEQSECTION {
  uint32_t              duration   = 0;
};

// ---- sequences -------------------------------------------------------------------------------
int  MDLFileReadSequences           (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteSequences          (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadTextSequences       (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteTextSequences      (const MDLDATA* mdldata, CMDLTextBuffer& out);

// ---- global sequences ------------------------------------------------------------------------
int  MDLFileReadGlobalSequences     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteGlobalSequences    (const MDLDATA* mdldata, CMsgBuffer& out);
// "Duration" items, or the older "Interval" form whose durations are end minus start.
int  MDLFileReadTextGlobalSequences (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteTextGlobalSequences(const MDLDATA* mdldata, CMDLTextBuffer& out);
