// MDLAttachment: attachments ("ATCH", "Attachment" blocks), nodes that mark where something can
// be attached to a model: an attachment id under which the runtime finds them, an optional
// model file to attach, and a visibility track.
#pragma once

#include "MDLFile/MDLGenObject.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MDLATTACHMENT_PATH_CHARS = 260;
constexpr uint32_t MDLATTACHMENT_FIXED_SIZE = 265;    // id, ancestor byte and path after the node
constexpr uint8_t  MDLATTACHMENT_NO_BONE    = 0xFF;   // ancestor byte without a bone ancestor

// ---- record ----------------------------------------------------------------------------------
struct MDLATTACHMENTSECTION : MDLGENOBJECT {
  char                  path[MDLATTACHMENT_PATH_CHARS] = {};   // model to attach, empty when none
  MDLFLOATTRACK         visibility;                            // "KVIS"
  uint32_t              attachmentId = 0;
                        MDLATTACHMENTSECTION() : MDLGENOBJECT(MDLOBJ_TYPE_ATTACHMENT) {}
};

// ---- sections --------------------------------------------------------------------------------
int      MDLFileReadAttachments     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
int      MDLFileWriteAttachments    (const MDLDATA* mdldata, CMsgBuffer& out);
int      MDLFileReadAttachmentText  (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int      MDLFileWriteAttachmentsText(const MDLDATA* mdldata, CMDLTextBuffer& out);

// The low byte of the geoset anim id of the node's nearest bone ancestor (through the resolved
// node table), or MDLATTACHMENT_NO_BONE when the parent chain ends, leaves the table or comes
// back on itself first, or that bone belongs to several geosets.
uint8_t  MDLFileAttachmentAncestor  (const MDLDATA* mdldata, const MDLGENOBJECT* node);
