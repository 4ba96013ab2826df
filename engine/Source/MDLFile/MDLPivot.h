// MDLPivot: the pivot points ("PIVT", "PivotPoints"), one per node object id: the point the
// animation system turns and scales the node about. Text files older than version 500 keep each
// node's pivot inside its own block instead (see MDLFileTextPivot).
#pragma once

#include <cstdint>

namespace NQuillan { class C3Vector; }
class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- sections --------------------------------------------------------------------------------
int                 MDLFileReadPivots     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
// Written also for a model that names an animation file.
int                 MDLFileWritePivots    (const MDLDATA* mdldata, CMsgBuffer& out);
// Appends to the pivots that older node blocks may have added.
int                 MDLFileReadPivotsText (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int                 MDLFileWritePivotsText(const MDLDATA* mdldata, CMDLTextBuffer& out);

// ---- pivots in node blocks -------------------------------------------------------------------
// Whether a node block of this file carries its own pivot (format version below 500).
bool                MDLFileNodesHavePivots(const MDLDATA* mdldata);
// Appends a pivot (0, 0, 0) for a node block that carries one; its index, or -1 when none.
int32_t             MDLFileAddTextPivot   (MDLDATA* mdldata);
// The place for the block's "Position" item, or null where the block has none.
NQuillan::C3Vector* MDLFileTextPivot      (MDLDATA* mdldata, int32_t index);
