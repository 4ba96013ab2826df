// MDLGenObject: the generic node that begins every node record of a model (bones, lights,
// helpers, attachments, emitters, ribbons, events, hit-test shapes), its binary record and text
// items, and the model's node table that maps object ids to nodes.
#pragma once

#include "MDLFile/MDLKeyframe.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
class TSet;
struct MDLDATA;

// ---- node flags ------------------------------------------------------------------------------
constexpr uint32_t MDLOBJ_DONTINHERIT_TRANSLATION = 0x0001;
constexpr uint32_t MDLOBJ_DONTINHERIT_SCALING     = 0x0002;
constexpr uint32_t MDLOBJ_DONTINHERIT_ROTATION    = 0x0004;
constexpr uint32_t MDLOBJ_BILLBOARDED             = 0x0008;
constexpr uint32_t MDLOBJ_BILLBOARDED_LOCKX       = 0x0010;
constexpr uint32_t MDLOBJ_BILLBOARDED_LOCKY       = 0x0020;
constexpr uint32_t MDLOBJ_BILLBOARDED_LOCKZ       = 0x0040;
constexpr uint32_t MDLOBJ_TYPE_BONE               = 0x0080;
constexpr uint32_t MDLOBJ_TYPE_LIGHT              = 0x0100;
constexpr uint32_t MDLOBJ_TYPE_EVENT              = 0x0200;
constexpr uint32_t MDLOBJ_TYPE_ATTACHMENT         = 0x0400;
constexpr uint32_t MDLOBJ_TYPE_PARTICLEEMITTER    = 0x0800;   // both kinds
constexpr uint32_t MDLOBJ_TYPE_HITTESTSHAPE       = 0x1000;
constexpr uint32_t MDLOBJ_TYPE_RIBBONEMITTER      = 0x2000;
constexpr uint32_t MDLOBJ_PROJECT                 = 0x4000;
constexpr uint32_t MDLOBJ_TYPE_HELPER             = 0;

// ---- node kinds: the top four bits of a node-table entry while a file is read -----------------
enum : uint32_t {
  MDLKIND_HELPER           = 1,
  MDLKIND_LIGHT            = 2,
  MDLKIND_BONE             = 3,
  MDLKIND_ATTACHMENT       = 4,
  MDLKIND_PARTICLEEMITTER  = 5,
  MDLKIND_EVENT            = 6,
  MDLKIND_PARTICLEEMITTER2 = 7,
  MDLKIND_HITTESTSHAPE     = 8,
  MDLKIND_RIBBONEMITTER    = 9,
  MDLKIND_COUNT            = 10,
};

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MDLOBJ_NAME_CHARS      = 80;
constexpr uint32_t MDLOBJ_RECORD_SIZE     = 96;          // binary node without its tracks
constexpr uint32_t MDLOBJ_INDEX_MASK      = 0x0FFFFFFF;
constexpr uint32_t MDLOBJ_KIND_SHIFT      = 28;
constexpr int32_t  MDLOBJ_TEXT_ID_LIMIT   = 1 << 20;     // text ObjectIds lie below this

// ---- MDLGENOBJECT ----------------------------------------------------------------------------
struct MDLGENOBJECT {
  char                  name[MDLOBJ_NAME_CHARS];
  uint32_t              objectId;        // index in the node table
  int32_t               parent;          // object id of the parent, -1 none
  uint32_t              flags;           // MDLOBJ_*, with the kind's type flag
  MDLVECTORTRACK        translation;     // "KGTR"
  MDLQUATTRACK          rotation;        // "KGRT"
  MDLVECTORTRACK        scaling;         // "KGSC"

  explicit              MDLGENOBJECT(uint32_t typeFlag = MDLOBJ_TYPE_HELPER);
};

// ---- binary form -----------------------------------------------------------------------------
// Reads one node record (its own size first) and adds that size to *bytesUsed. 0 on failure,
// with a message for the tracks; the caller adds its own.
int                     MDLFileReadGenObject(CMsgBuffer& in, MDLGENOBJECT* node, CStatus* status,
                                             uint32_t* bytesUsed);
void                    MDLFileWriteGenObject(const MDLGENOBJECT* node, CMsgBuffer& out);
// The node size field: 96 plus each non-empty track's chunk.
uint32_t                MDLFileGenObjectSize(const MDLGENOBJECT* node);

// ---- text form -------------------------------------------------------------------------------
// Registers the node's item keywords in a block's set (none may repeat); Position only where
// the section offers a pivot.
void                    MDLFileRegisterTextGenObject(TSet& set, int withPivot);
// 1 when the token was a node item and has been read with its value; 0 leaves it to the section.
int                     MDLFileReadTextGenObject(CMDLTextReader& reader, int32_t token, MDLGENOBJECT* node,
                                                 NQuillan::C3Vector* pivot, CStatus* status);
// The string after the block keyword, at most 79 characters.
void                    MDLFileReadTextGenObjectName(CMDLTextReader& reader, MDLGENOBJECT* node);
// The block's first lines: keyword and name, ObjectId when asked, Parent, the flags.
void                    MDLFileWriteTextGenObjectHeader(const MDLDATA* mdldata, const MDLGENOBJECT* node,
                                                        int32_t keyword, int writeObjectId, CMDLTextBuffer& out);
// Translation, Rotation, Scaling and the block's closing "}\n".
void                    MDLFileWriteTextGenObjectTracks(const MDLGENOBJECT* node, CMDLTextBuffer& out);

// ---- node table ------------------------------------------------------------------------------
// Binary: the node's id is the table's length. 0 when the table cannot take another node.
int                     MDLFileRegisterObject(MDLDATA* mdldata, MDLGENOBJECT* node, uint32_t index,
                                              uint32_t kind, CStatus* status);
// Text: the block's ObjectId when the set found one, else the table's length. An id another
// node holds is reported through the reader and the node takes the next free id.
int                     MDLFileRegisterTextObject(CMDLTextReader& reader, const TSet& set, MDLDATA* mdldata,
                                                  MDLGENOBJECT* node, uint32_t index, uint32_t kind);
// After all sections: every entry becomes the address of its node. A gap or a dangling entry
// fails the read (nothing is changed then).
int                     MDLFileCheckObjectIds(MDLDATA* mdldata, CStatus* status);
// Every entry again from the nodes' own ids.
void                    MDLFileRebuildObjectTable(MDLDATA* mdldata);

uint32_t                MDLFileObjectCount(const MDLDATA* mdldata, uint32_t kind);
MDLGENOBJECT*           MDLFileGetObject(MDLDATA* mdldata, uint32_t kind, uint32_t index);
const MDLGENOBJECT*     MDLFileGetObject(const MDLDATA* mdldata, uint32_t kind, uint32_t index);
// The node an object id names after the check, or null outside the table.
const MDLGENOBJECT*     MDLFileObjectById(const MDLDATA* mdldata, int32_t objectId);

// Node lists in the order both writers emit them: bones, lights, helpers, attachments, particle
// emitters, particle emitters 2, ribbons, events, hit-test shapes.
extern const uint32_t   g_mdlWriteKindOrder[MDLKIND_COUNT - 1];
// 1 when every node's id is its rank in that order; else 0 with the first node that is not.
int                     MDLFileObjectIdsInWriteOrder(const MDLDATA* mdldata, const MDLGENOBJECT** node,
                                                     uint32_t* rank);
// Gives every node its rank in that order as its id, the binary form's numbering; parents,
// pivots and geoset matrix ids follow. 0, changing nothing, when the table does not hold every
// node exactly once.
int                     MDLFileRenumberObjects(MDLDATA* mdldata);
// Whether a text writer of one kind gives its nodes ObjectId lines: when the model has nodes of
// other kinds, or any node's id is not its rank in the written order (it would change on reading).
int                     MDLFileWriteObjectIds(const MDLDATA* mdldata, uint32_t kind);

// Entries while a file is read.
inline MDLGENOBJECT*    MDLObjectEntry(uint32_t kind, uint32_t index) {
  return reinterpret_cast<MDLGENOBJECT*>((uintptr_t)(kind << MDLOBJ_KIND_SHIFT | index));
}
inline uint32_t         MDLObjectEntryKind(const MDLGENOBJECT* entry)  { return (uint32_t)((uintptr_t)entry >> MDLOBJ_KIND_SHIFT); }
inline uint32_t         MDLObjectEntryIndex(const MDLGENOBJECT* entry) { return (uint32_t)((uintptr_t)entry & MDLOBJ_INDEX_MASK); }
