/*
 * Reads and writes texture animations as sized binary records of tagged chunks and as nested text
 * blocks. The binary path narrows step by step: the section is split into records, each record
 * into chunks, and a chunk's tag selects the track that the shared track reader fills; a failure
 * at any depth returns 0 up to the caller. Both writers write nothing, and still return 1, when
 * the model names an animation file.
 */
#include "MDLFile/MDLTextureAnim.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"

#include <initializer_list>

namespace {

constexpr uint32_t RECORD_MIN = 4;   // the size word alone

void ReportOverran(CStatus* status) {
  MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "TexAnim");
}

// One chunk of a record; 0 when the section fails (the message is given).
int ReadChunk(CMsgBuffer& rec, MDLTEXANIMSECTION* anim, CStatus* status) {
  uint32_t tag = 0;
  if (!MDLGet(rec, tag)) {
    ReportOverran(status);
    return 0;
  }
  if (tag == MDLTag("KTAT") || tag == MDLTag("KTAS")) {
    bool translation = tag == MDLTag("KTAT");
    // Keys with no count are refused: the writer never writes such a chunk.
    if (rec.Bytes() > 11 && MDLFileReadTrack(rec, translation ? &anim->translation : &anim->scaling))
      return 1;
    status->Append(2, translation ? "Error reading transkeys of texanim.\n" : "Error reading scalekeys of texanim.\n");
    return 0;
  }
  if (tag == MDLTag("KTAR")) {
    if (MDLFileReadTrack(rec, &anim->rotation))
      return 1;
    status->Append(2, "Error reading rotkeys of texanim.\n");
    return 0;
  }
  // An unrecognised tag is stepped over, and fails the section only when MDLSkipChunk does.
  if (MDLSkipChunk(rec))
    return 1;
  ReportOverran(status);
  return 0;
}

int ReadRecord(CMsgBuffer& in, MDLTEXANIMSECTION* anim, CStatus* status) {
  uint32_t size = 0;
  // The size counts its own word. Testing it against RECORD_MIN before subtracting keeps size - 4
  // from wrapping: a size of 2 would give 4294967294. A size of 4 is accepted as a record without
  // chunks.
  if (!MDLGet(in, size) || size < RECORD_MIN || size - 4 > in.Bytes()) {
    ReportOverran(status);
    return 0;
  }
  // rec covers just the rest of this record, so for a size of 40 the chunks share 36 bytes and the
  // loop ends when they are used up.
  CMDLBuffer rec(MDLTake(in, size - 4), size - 4);
  while (rec.Bytes())
    if (!ReadChunk(rec, anim, status))
      return 0;
  return 1;
}

void ReadTextAnim(CMDLTextReader& reader, MDLTEXANIMSECTION* anim) {
  TSet set;
  // No keyword is required, so an empty block is accepted and ReportMissing is not called.
  for (int32_t token : {MDLTOK_TRANSLATION, MDLTOK_ROTATION, MDLTOK_SCALING})
    set.Register(token, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    switch (token) {
      case MDLTOK_TRANSLATION: MDLFileReadTextTrack(reader, &anim->translation); break;
      case MDLTOK_ROTATION:    MDLFileReadTextTrack(reader, &anim->rotation);    break;
      case MDLTOK_SCALING:     MDLFileReadTextTrack(reader, &anim->scaling);     break;
      default:                 reader.ErrorUnexpected(text);                     break;
    }
  }
  reader.ExpectToken('}', token, text);
}

}  // namespace

// Has to add up exactly what the write lambda in MDLFileWriteTextureAnims puts out, since
// MDLWriteSizedRecords is given both; a new track belongs in both places.
uint32_t MDLFileTextureAnimSize(const MDLTEXANIMSECTION& anim) {
  return RECORD_MIN + MDLFileTrackSize(anim.translation) + MDLFileTrackSize(anim.rotation) +
         MDLFileTrackSize(anim.scaling);
}

int MDLFileReadTextureAnims(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  uint32_t count = 0;
  if (!MDLGet(in, count)) {
    ReportOverran(status);
    return 0;
  }
  mdldata->textureAnims.SetCount(0);
  mdldata->textureAnims.Reserve(MDLReserveCap(count, in.Bytes(), RECORD_MIN), 0);
  // Bytes, not the count, end the loop, so the buffer must hold nothing past this section: a count
  // of 5 with two records present gives two animations. When a record fails, its partly filled
  // entry stays in the array.
  while (in.Bytes())
    if (!ReadRecord(in, mdldata->textureAnims.New(), status))
      return 0;
  return 1;
}

int MDLFileWriteTextureAnims(const MDLDATA* mdldata, CMsgBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  auto write = [&](const MDLTEXANIMSECTION& anim) {
    // The order is fixed here, but ReadChunk goes by tag and accepts any.
    MDLFileWriteTrack(out, MDLTag("KTAT"), anim.translation);
    MDLFileWriteTrack(out, MDLTag("KTAR"), anim.rotation);
    MDLFileWriteTrack(out, MDLTag("KTAS"), anim.scaling);
  };
  return MDLWriteSizedRecords(out, MDLTag("TXAN"), mdldata->textureAnims, MDLFileTextureAnimSize, write);
}

int MDLFileReadTextTextureAnims(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  int32_t     token;
  const char* text;
  int32_t     count = reader.ReadCount(&token, &text, nullptr);
  mdldata->textureAnims.Reserve(MDLReserveCap(count, reader.BytesLeft(), MDLTEXT_MIN_ELEMENT), 0);
  reader.ExpectToken('{', token, text);
  int32_t read = 0;
  for (token = reader.NextToken(&text); token == MDLTOK_TVERTEXANIM; token = reader.NextToken(&text), ++read)
    ReadTextAnim(reader, mdldata->textureAnims.New());
  reader.ExpectToken('}', token, text);
  // A negative count skips this comparison; otherwise a mismatch goes to WarnCount and the
  // animations read are kept.
  if (count >= 0 && count != read)
    reader.WarnCount(count, "texture animations", read);
  return !reader.Failed();
}

int MDLFileWriteTextTextureAnims(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  uint32_t count = mdldata->textureAnims.Count();
  if (!count || mdldata->model.animationFile[0])
    return 1;
  out.Append("%s %d {\n", MDLTokenText(MDLTOK_TEXTUREANIMS), (int32_t)count);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLTEXANIMSECTION& anim = mdldata->textureAnims[i];
    out.Append("\t%s {\n", MDLTokenText(MDLTOK_TVERTEXANIM));
    MDLFileWriteTextTrack(out, "\t\t", MDLTOK_TRANSLATION, anim.translation);
    MDLFileWriteTextTrack(out, "\t\t", MDLTOK_ROTATION, anim.rotation);
    MDLFileWriteTextTrack(out, "\t\t", MDLTOK_SCALING, anim.scaling);
    out.Append("\t}\n");
  }
  out.Append("}\n");
  return 1;
}
