/*
 * Carries attachments between the model data and its two file forms, the binary "ATCH" section and
 * the text blocks. Both readers append a record, fill the node part through the shared node
 * functions, then the attachment's own fields, and register the object under its index. The binary
 * writer runs over the records twice, since the section's size goes out before its content;
 * RecordSize must therefore agree with what the second pass writes. Both writers succeed without
 * output when the model names an animation file.
 */
#include "MDLFile/MDLAttachment.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLPivot.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <functional>

namespace {

constexpr uint32_t SECTION_HEADER = 8;   // count and highest attachment id

// The leading 4 is the size field itself, which the stored size includes; ReadRecord takes it off
// again. The fixed part is 4 bytes of id, 1 ancestor byte and 260 of path, 265 in all.
uint32_t RecordSize(const MDLATTACHMENTSECTION& a) {
  return 4 + MDLFileGenObjectSize(&a) + MDLATTACHMENT_FIXED_SIZE + MDLFileTrackSize(a.visibility);
}

// Tells a bone from other nodes by its address: the node is a bone if it lies inside the array of
// bones. An empty array is handled first, because its element 0 does not exist.
const MDLBONESECTION* AsBone(const MDLDATA* mdldata, const MDLGENOBJECT* node) {
  uint32_t count = mdldata->bones.Count();
  if (!count)
    return nullptr;
  const MDLBONESECTION* first = &mdldata->bones[0];
  // The node may belong to another array, and built-in comparison of such pointers has no
  // specified result. std::less_equal gives a total order for them.
  std::less_equal<const MDLGENOBJECT*> le;
  if (!le(first, node) || le(first + count, node))
    return nullptr;
  return static_cast<const MDLBONESECTION*>(node);
}

// The record's tracks; 0 when the section fails (the message is given).
int ReadTracks(CMsgBuffer& rec, MDLATTACHMENTSECTION* attachment, CStatus* status) {
  while (rec.Bytes()) {
    uint32_t tag = 0;
    if (!MDLGet(rec, tag)) {
      MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Attachment visKeys");
      return 0;
    }
    // Chunks with other tags are skipped, so a record that carries them still loads.
    if (tag == MDLTag("KVIS")) {
      if (!MDLFileReadTrack(rec, &attachment->visibility)) {
        status->Append(2, "Error reading visibility keys in attachment.\n");
        return 0;
      }
    } else if (!MDLSkipChunk(rec)) {
      MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Attachment visKeys");
      return 0;
    }
  }
  return 1;
}

int ReadRecord(CMsgBuffer& in, MDLATTACHMENTSECTION* attachment, CStatus* status) {
  uint32_t size = 0;
  // The order of the tests matters: a size below 4 must be refused before the subtraction, where 3
  // - 4 would wrap to 4294967295.
  if (!MDLGet(in, size) || size < 4 || size - 4 > in.Bytes()) {
    MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Attachment");
    return 0;
  }
  // The record gets a buffer of its own, so the loop over its tracks ends with the record and not
  // with the section.
  CMDLBuffer rec(MDLTake(in, size - 4), size - 4);
  uint32_t   used = 4;
  // Tested up front, because the reads of the id, ancestor byte and path further down check
  // nothing themselves.
  if (!MDLNodeFits(rec, MDLATTACHMENT_FIXED_SIZE)) {
    MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Attachment");
    return 0;
  }
  if (!MDLFileReadGenObject(rec, attachment, status, &used)) {
    status->Append(2, "Error reading gen object portion of attachment.\n");
    return 0;
  }
  uint8_t ancestor = 0;   // the writer's, not read back
  rec.Get(attachment->attachmentId);
  rec.Get(ancestor);
  rec.GetData(attachment->path, MDLATTACHMENT_PATH_CHARS);
  // The path in the file may fill all 260 characters without an end; the last one is given up so
  // that the string is terminated.
  attachment->path[MDLATTACHMENT_PATH_CHARS - 1] = 0;
  return ReadTracks(rec, attachment, status);
}

}  // namespace

uint8_t MDLFileAttachmentAncestor(const MDLDATA* mdldata, const MDLGENOBJECT* node) {
  // A chain without a cycle visits each node once: more steps than nodes means a cycle.
  uint32_t steps = mdldata->objects.Count();
  for (int32_t parent = node->parent; parent != -1 && steps; --steps) {
    const MDLGENOBJECT* next = MDLFileObjectById(mdldata, parent);
    if (!next)
      break;
    // The nearest bone settles the result, even when it belongs to several geosets; the walk does
    // not go on to a higher one. The cast keeps the low byte, so an id of 300 gives 44, and -1
    // gives 255, the same value as no bone.
    if (const MDLBONESECTION* bone = AsBone(mdldata, next))
      return bone->geosetId == MDLBONE_MULTIPLE ? MDLATTACHMENT_NO_BONE : (uint8_t)bone->geosetAnimId;
    parent = next->parent;
  }
  return MDLATTACHMENT_NO_BONE;
}

int MDLFileReadAttachments(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // Neither number decides how many records are read: the loop runs until the section has no bytes
  // left. The count helps to size the reservation, and the highest id is read to get past it.
  uint32_t count = 0, highest = 0;
  if (!MDLGet(in, count) || !MDLGet(in, highest)) {
    MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Attachment");
    return 0;
  }
  mdldata->attachments.SetCount(0);
  mdldata->attachments.Reserve(
      MDLReserveCap(count, in.Bytes(), 4 + MDLOBJ_RECORD_SIZE + MDLATTACHMENT_FIXED_SIZE), 0);
  while (in.Bytes()) {
    uint32_t              index      = mdldata->attachments.Count();
    MDLATTACHMENTSECTION* attachment = mdldata->attachments.New();
    // A failure ends the read at once and leaves the records read so far, including the incomplete
    // one, in the array.
    if (!ReadRecord(in, attachment, status) ||
        !MDLFileRegisterObject(mdldata, attachment, index, MDLKIND_ATTACHMENT, status))
      return 0;
  }
  return 1;
}

int MDLFileWriteAttachments(const MDLDATA* mdldata, CMsgBuffer& out) {
  uint32_t count = mdldata->attachments.Count();
  if (!count || mdldata->model.animationFile[0])
    return 1;
  uint32_t size = SECTION_HEADER, highest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const MDLATTACHMENTSECTION& a = mdldata->attachments[i];
    size += RecordSize(a);
    highest = a.attachmentId > highest ? a.attachmentId : highest;
  }
  MDLBeginSection(out, MDLTag("ATCH"), size);
  out.Put(count);
  out.Put(highest);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLATTACHMENTSECTION& a = mdldata->attachments[i];
    // The order from here on has to mirror ReadRecord: size, node, id, ancestor byte, path, then
    // the track.
    out.Put(RecordSize(a));
    MDLFileWriteGenObject(&a, out);
    out.Put(a.attachmentId);
    out.Put(MDLFileAttachmentAncestor(mdldata, &a));
    out.PutData(a.path, MDLATTACHMENT_PATH_CHARS, true);
    MDLFileWriteTrack(out, MDLTag("KVIS"), a.visibility);
  }
  return 1;
}

int MDLFileReadAttachmentText(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // Taken before New, so it is the index of the new record and also its default attachment id.
  uint32_t index = mdldata->attachments.Count();
  mdldata->attachments.New();
  int32_t               pivot      = MDLFileAddTextPivot(mdldata);
  MDLATTACHMENTSECTION* attachment = &mdldata->attachments[index];
  MDLFileReadTextGenObjectName(reader, attachment);
  TSet set;
  MDLFileRegisterTextGenObject(set, pivot >= 0);
  for (int32_t token : {MDLTOK_PATH, MDLTOK_VISIBILITY, MDLTOK_ATTACHMENTID})
    set.Register(token, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    // A duplicate is reported but still parsed, which keeps the reader in step with the text; a
    // repeated id or path overwrites the earlier one.
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    // Tokens of the node part are consumed here, and the switch sees just those that this function
    // refuses.
    if (MDLFileReadTextGenObject(reader, token, attachment, MDLFileTextPivot(mdldata, pivot), status))
      continue;
    switch (token) {
      case MDLTOK_ATTACHMENTID:
        attachment->attachmentId = (uint32_t)reader.ReadLong();
        reader.Expect(',');
        break;
      case MDLTOK_PATH:
        if (const char* path = reader.ReadString())
          YStrCopy(attachment->path, path, MDLATTACHMENT_PATH_CHARS);
        reader.Expect(',');
        break;
      case MDLTOK_VISIBILITY:
        MDLFileReadTextTrack(reader, &attachment->visibility);
        break;
      default:
        reader.ErrorUnexpected(text);
        break;
    }
  }
  // The loop ends at the closing brace or at token 0; this check tells the two apart.
  reader.ExpectToken('}', token, text);
  // The third attachment without an id gets 2. The text writer relies on this default and leaves
  // out an id equal to the index.
  if (!set.Found(MDLTOK_ATTACHMENTID))
    attachment->attachmentId = index;
  MDLFileRegisterTextObject(reader, set, mdldata, attachment, index, MDLKIND_ATTACHMENT);
  return !reader.Failed();
}

int MDLFileWriteAttachmentsText(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  int objectIds = MDLFileWriteObjectIds(mdldata, MDLKIND_ATTACHMENT);
  for (uint32_t i = 0; i < mdldata->attachments.Count(); ++i) {
    const MDLATTACHMENTSECTION& a = mdldata->attachments[i];
    MDLFileWriteTextGenObjectHeader(mdldata, &a, MDLTOK_ATTACHMENT, objectIds, out);
    if (a.path[0])
      out.Append("\t%s \"%s\",\n", MDLTokenText(MDLTOK_PATH), a.path);
    MDLFileWriteTextTrack(out, "\t", MDLTOK_VISIBILITY, a.visibility);
    if (a.attachmentId != i)
      out.Append("\t%s %d,\n", MDLTokenText(MDLTOK_ATTACHMENTID), (int32_t)a.attachmentId);
    MDLFileWriteTextGenObjectTracks(&a, out);
  }
  return 1;
}
