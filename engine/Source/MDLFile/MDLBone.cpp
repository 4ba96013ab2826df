/*
 * Carries bones between the model data and its two file forms, the binary "BONE" section and the
 * text blocks. A bone is a node followed by two ids, one for its geoset and one for its geoset
 * animation; the shared node functions handle the first part and this code the ids. In text, -1
 * appears as a keyword, Multiple for the geoset and None for the animation. Each reader registers
 * the finished bone under its index, and both writers succeed without output when the model names
 * an animation file.
 */
#include "MDLFile/MDLBone.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLPivot.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"

namespace {

// "Multiple" or "None" (the keyword given) as -1, or an integer.
int32_t ReadIdOrKeyword(CMDLTextReader& reader, int32_t keyword) {
  const char*   text;
  MDLTOKENVALUE value;
  int32_t       token = reader.NextToken(&text, &value);
  if (token == keyword)
    return -1;
  if (token == MDLTOK_LONG)
    return value.i;
  // The wrong token has been consumed by now; 0 is a placeholder, and the error recorded in the
  // reader marks the failure.
  reader.ErrorExpectedFound(MDLTOK_LONG, text);
  return 0;
}

// The inverse of ReadIdOrKeyword: the same keyword must be passed for an item in both, or -1 would
// not survive a round trip.
void WriteIdOrKeyword(CMDLTextBuffer& out, int32_t item, int32_t id, int32_t keyword) {
  out.Append("\t%s ", MDLTokenText(item));
  if (id == -1)
    out.Append("%s,\n", MDLTokenText(keyword));
  else
    out.Append("%d,\n", id);
}

}  // namespace

int MDLFileReadBones(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  uint32_t count = 0;
  if (!MDLGet(in, count)) {
    MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Bone");
    return 0;
  }
  mdldata->bones.SetCount(0);
  mdldata->bones.Reserve(MDLReserveCap(count, in.Bytes(), MDLOBJ_RECORD_SIZE + MDLBONE_IDS_SIZE), 0);
  // The bytes left decide how many bones are read, not the count in the file, which serves the
  // reservation.
  while (in.Bytes()) {
    uint32_t        index = mdldata->bones.Count();
    MDLBONESECTION* bone  = mdldata->bones.New();
    // Makes sure of the node and the two ids behind it, since the reads of the ids are not checked
    // one by one.
    if (!MDLNodeFits(in, MDLBONE_IDS_SIZE)) {
      MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Bone");
      return 0;
    }
    uint32_t used = 0;
    if (!MDLFileReadGenObject(in, bone, status, &used)) {
      status->Append(2, "Error reading gen object portion of bone.\n");
      return 0;
    }
    in.Get(bone->geosetId);
    in.Get(bone->geosetAnimId);
    if (!MDLFileRegisterObject(mdldata, bone, index, MDLKIND_BONE, status))
      return 0;
  }
  return 1;
}

int MDLFileWriteBones(const MDLDATA* mdldata, CMsgBuffer& out) {
  uint32_t count = mdldata->bones.Count();
  if (!count || mdldata->model.animationFile[0])
    return 1;
  // Starts with the 4 bytes of the count. Unlike attachments, bones have no size field around each
  // record.
  uint32_t size = 4;
  for (uint32_t i = 0; i < count; ++i)
    size += MDLFileGenObjectSize(&mdldata->bones[i]) + MDLBONE_IDS_SIZE;
  MDLBeginSection(out, MDLTag("BONE"), size);
  out.Put(count);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLBONESECTION& bone = mdldata->bones[i];
    MDLFileWriteGenObject(&bone, out);
    out.Put(bone.geosetId);
    out.Put(bone.geosetAnimId);
  }
  return 1;
}

int MDLFileReadBoneText(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  uint32_t index = mdldata->bones.Count();
  mdldata->bones.New();
  int32_t         pivot = MDLFileAddTextPivot(mdldata);
  MDLBONESECTION* bone  = &mdldata->bones[index];
  MDLFileReadTextGenObjectName(reader, bone);
  reader.Expect('{');
  TSet set;
  MDLFileRegisterTextGenObject(set, pivot >= 0);
  set.Register(MDLTOK_GEOSETID, 1, 0);
  set.Register(MDLTOK_GEOSETANIMID, 0, 0);
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (MDLFileReadTextGenObject(reader, token, bone, MDLFileTextPivot(mdldata, pivot), status))
      continue;
    if (token == MDLTOK_GEOSETID) {
      bone->geosetId = ReadIdOrKeyword(reader, MDLTOK_MULTIPLE);
    } else if (token == MDLTOK_GEOSETANIMID) {
      bone->geosetAnimId = ReadIdOrKeyword(reader, MDLTOK_NONE);
    } else {
      reader.ErrorUnexpected(text);
      // Skips the comma check below, because after an unknown token there is no telling what
      // follows.
      continue;
    }
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
  MDLFileRegisterTextObject(reader, set, mdldata, bone, index, MDLKIND_BONE);
  // A missing animation id takes the geoset's number, so a bone with geoset 3 alone gets animation
  // 3. Multiple is -1 and carries over as None. This has to wait until the whole block is read, as
  // the items may come in any order.
  if (!set.Found(MDLTOK_GEOSETANIMID))
    bone->geosetAnimId = bone->geosetId;
  set.ReportMissing(status);
  return !reader.Failed();
}

int MDLFileWriteBonesText(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  int objectIds = MDLFileWriteObjectIds(mdldata, MDLKIND_BONE);
  for (uint32_t i = 0; i < mdldata->bones.Count(); ++i) {
    const MDLBONESECTION& bone = mdldata->bones[i];
    MDLFileWriteTextGenObjectHeader(mdldata, &bone, MDLTOK_BONE, objectIds, out);
    // Both ids are written even when equal, so text from this writer does not depend on the
    // reader's default.
    WriteIdOrKeyword(out, MDLTOK_GEOSETID, bone.geosetId, MDLTOK_MULTIPLE);
    WriteIdOrKeyword(out, MDLTOK_GEOSETANIMID, bone.geosetAnimId, MDLTOK_NONE);
    MDLFileWriteTextGenObjectTracks(&bone, out);
  }
  return 1;
}
