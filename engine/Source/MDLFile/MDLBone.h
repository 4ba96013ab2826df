// MDLBone: bones ("BONE", "Bone" blocks), the nodes the animation system turns into bone
// matrices. A bone is a generic node tied to a geoset and to a geoset animation.
#pragma once

#include "MDLFile/MDLGenObject.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- constants -------------------------------------------------------------------------------
constexpr int32_t  MDLBONE_MULTIPLE   = -1;   // geoset id of a bone of several geosets
constexpr int32_t  MDLBONE_NONE       = -1;   // geoset anim id of a bone without one
constexpr uint32_t MDLBONE_IDS_SIZE   = 8;    // after the node record

// ---- record ----------------------------------------------------------------------------------
struct MDLBONESECTION : MDLGENOBJECT {
  int32_t               geosetId     = 0;     // MDLBONE_MULTIPLE: several
  int32_t               geosetAnimId = 0;     // MDLBONE_NONE: none
                        MDLBONESECTION() : MDLGENOBJECT(MDLOBJ_TYPE_BONE) {}
};

// ---- sections --------------------------------------------------------------------------------
// Reads bones until the section ends; the count word only sizes the reservation.
int  MDLFileReadBones     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteBones    (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadBoneText  (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteBonesText(const MDLDATA* mdldata, CMDLTextBuffer& out);
