/*
 * Reads and writes helpers, which are generic nodes with no data of their own, so nearly all the
 * work is passed to the shared node functions. Each reader adds a node to mdldata->helpers, fills
 * it and only then registers it under its index in that list. The writers produce nothing for a
 * model that names an animation file.
 */
#include "MDLFile/MDLHelper.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLPivot.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"

int MDLFileReadHelpers(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  uint32_t count = 0;
  if (!MDLGet(in, count)) {
    MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Helper");
    return 0;
  }
  // A binary read replaces the helpers already held, while the text reader appends one per block.
  mdldata->helpers.SetCount(0);
  mdldata->helpers.Reserve(MDLReserveCap(count, in.Bytes(), MDLOBJ_RECORD_SIZE), 0);
  // The stored count is only a hint for the reservation; the end of the section ends the list.
  while (in.Bytes()) {
    uint32_t      index  = mdldata->helpers.Count();
    MDLGENOBJECT* helper = mdldata->helpers.New();
    // Checked before the node is read. The 0 says that no bytes beyond the node itself are needed.
    if (!MDLNodeFits(in, 0)) {
      MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Helper");
      return 0;
    }
    uint32_t used = 0;
    if (!MDLFileReadGenObject(in, helper, status, &used)) {
      status->Append(2, "Error reading gen object portion of helper.\n");
      return 0;
    }
    if (!MDLFileRegisterObject(mdldata, helper, index, MDLKIND_HELPER, status))
      return 0;
  }
  return 1;
}

int MDLFileWriteHelpers(const MDLDATA* mdldata, CMsgBuffer& out) {
  uint32_t count = mdldata->helpers.Count();
  if (!count || mdldata->model.animationFile[0])
    return 1;
  // The size goes out ahead of the data, so it is summed first: 4 bytes for the count, then the
  // nodes. Two nodes of 100 bytes give 204.
  uint32_t size = 4;
  for (uint32_t i = 0; i < count; ++i)
    size += MDLFileGenObjectSize(&mdldata->helpers[i]);
  MDLBeginSection(out, MDLTag("HELP"), size);
  out.Put(count);
  for (uint32_t i = 0; i < count; ++i)
    MDLFileWriteGenObject(&mdldata->helpers[i], out);
  return 1;
}

int MDLFileReadHelperText(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  uint32_t index = mdldata->helpers.Count();
  mdldata->helpers.New();
  // The pivot is kept as an index, negative for none, and looked up again for each item below.
  int32_t       pivot  = MDLFileAddTextPivot(mdldata);
  MDLGENOBJECT* helper = &mdldata->helpers[index];
  MDLFileReadTextGenObjectName(reader, helper);
  TSet set;
  MDLFileRegisterTextGenObject(set, pivot >= 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (!MDLFileReadTextGenObject(reader, token, helper, MDLFileTextPivot(mdldata, pivot), status))
      reader.ErrorUnexpected(text);
  }
  reader.ExpectToken('}', token, text);
  MDLFileRegisterTextObject(reader, set, mdldata, helper, index, MDLKIND_HELPER);
  return !reader.Failed();
}

int MDLFileWriteHelpersText(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  // Decided once for the whole kind, so the helpers agree on whether they carry object ids.
  int objectIds = MDLFileWriteObjectIds(mdldata, MDLKIND_HELPER);
  for (uint32_t i = 0; i < mdldata->helpers.Count(); ++i) {
    const MDLGENOBJECT& helper = mdldata->helpers[i];
    MDLFileWriteTextGenObjectHeader(mdldata, &helper, MDLTOK_HELPER, objectIds, out);
    MDLFileWriteTextGenObjectTracks(&helper, out);
  }
  return 1;
}
