/*
 * Moves a model's sequences and global sequences between MDLDATA and two file forms, binary
 * sections and keyword text. The readers fill the arrays in MDLDATA and return 0 on failure; the
 * writers return 1 and put out nothing when the array is empty or the model names an animation
 * file. The binary field order is shared by ReadSequence and WriteSequence, so a change to one
 * needs the same change in the other. The text readers note errors in the CMDLTextReader and go
 * on, so one pass can report several.
 */
#include "MDLFile/MDLSequences.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <initializer_list>

namespace {

// The fields add up to the record size: 80 bytes for the name, 16 for the next four fields, 16 for
// the last four, and the remaining 28 of the 140 for the bounds. Nothing in the record marks where
// a field begins, so order and widths must stay as they are.
void ReadSequence(CMsgBuffer& in, MDLSEQUENCESSECTION* seq) {
  in.GetData(seq->name, MDLSEQUENCE_NAME_CHARS);
  // A name that fills all 80 bytes brings no terminator, so the last byte is forced to 0 and at
  // most 79 characters count.
  seq->name[MDLSEQUENCE_NAME_CHARS - 1] = 0;
  in.Get(seq->start);
  in.Get(seq->end);
  in.Get(seq->moveSpeed);
  in.Get(seq->flags);
  MDLReadBounds(in, &seq->extent);
  in.Get(seq->frequency);
  in.Get(seq->replayMin);
  in.Get(seq->replayMax);
  in.Get(seq->blendTime);
}

void WriteSequence(CMsgBuffer& out, const MDLSEQUENCESSECTION& seq) {
  out.PutData(seq.name, MDLSEQUENCE_NAME_CHARS, true);
  out.Put(seq.start);
  out.Put(seq.end);
  out.Put(seq.moveSpeed);
  out.Put(seq.flags);
  MDLWriteBounds(out, seq.extent);
  out.Put(seq.frequency);
  out.Put(seq.replayMin);
  out.Put(seq.replayMax);
  out.Put(seq.blendTime);
}

// "{" integer "," integer "}"
void ReadTextPair(CMDLTextReader& reader, uint32_t* first, uint32_t* second) {
  reader.Expect('{');
  *first = (uint32_t)reader.ReadLong();
  reader.Expect(',');
  *second = (uint32_t)reader.ReadLong();
  reader.Expect('}');
}

// One item of an "Anim" block, without its ","; 0 for a keyword that is not one.
int ReadAnimItem(CMDLTextReader& reader, int32_t token, MDLSEQUENCESSECTION* seq) {
  if (MDLFileReadTextBoundsItem(reader, token, &seq->extent))
    return 1;
  switch (token) {
    case MDLTOK_INTERVAL:   ReadTextPair(reader, &seq->start, &seq->end);            return 1;
    case MDLTOK_MOVESPEED:  seq->moveSpeed = reader.ReadFloat();                      return 1;
    case MDLTOK_NONLOOPING: seq->flags |= MDLSEQUENCE_NONLOOPING;                     return 1;
    case MDLTOK_FREQUENCY:  seq->frequency = reader.ReadFloat();                      return 1;
    case MDLTOK_REPLAY:     ReadTextPair(reader, &seq->replayMin, &seq->replayMax);   return 1;
    case MDLTOK_BLENDTIME:  seq->blendTime = (uint32_t)reader.ReadLong();             return 1;
  }
  return 0;
}

void ReadTextAnim(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  // seq points into the array, so nothing further down may add another sequence while it is in
  // use.
  MDLSEQUENCESSECTION* seq = mdldata->sequences.New();
  // The text must be copied at once, as it lasts only until the next token. Without a string the
  // name stays empty and the error is already noted.
  if (const char* name = reader.ReadString())
    YStrCopy(seq->name, name, MDLSEQUENCE_NAME_CHARS);
  TSet set;
  // Interval is set apart from the items below; it is also the one item the text writer puts out
  // for every sequence.
  set.Register(MDLTOK_INTERVAL, 1, 0);
  for (int32_t token : {MDLTOK_MOVESPEED, MDLTOK_NONLOOPING, MDLTOK_MINIMUMEXTENT, MDLTOK_MAXIMUMEXTENT,
                        MDLTOK_BOUNDSRADIUS, MDLTOK_FREQUENCY, MDLTOK_REPLAY, MDLTOK_BLENDTIME})
    set.Register(token, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    // Older files gave per-geoset extents here; they are read and dropped.
    if (token == MDLTOK_GEOSET) {
      // Handled ahead of set.Mark, so several of these blocks in one sequence raise no duplicate
      // error.
      CMdlBounds dropped;
      MDLFileReadTextBoundsBlock(reader, &dropped);
      continue;
    }
    // A repeated item is reported but still read, which keeps the reader in step with the text.
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (!ReadAnimItem(reader, token, seq)) {
      // Whatever follows an unknown keyword is not skipped: the next token is tried as a keyword
      // in its turn and may be reported too.
      reader.ErrorUnexpected(text);
      continue;
    }
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
  set.ReportMissing(status);
  // At version 800 a missing BlendTime takes the model's value; at 900 it keeps the default of
  // 150. Version and model blend time are used as they stand now, so their sections have to come
  // earlier in the text than the sequences.
  if (!set.Found(MDLTOK_BLENDTIME) && mdldata->version < MDLFILE_BLENDTIME_VERSION)
    seq->blendTime = mdldata->model.blendTime;
}

// The "Interval" form: each item's duration is its end minus its start. The first item's
// keyword is not checked.
uint32_t ReadTextIntervals(CMDLTextReader& reader, MDLDATA* mdldata, int32_t* token, const char** text) {
  uint32_t read = 0;
  // The token comes in holding the first word of the block and goes out holding the first one not
  // used, which the caller checks against '}'. An empty block returns 0 at once.
  while (*token && *token != '}' && (read == 0 || *token == MDLTOK_INTERVAL)) {
    uint32_t start = 0, end = 0;
    ReadTextPair(reader, &start, &end);
    reader.Expect(',');
    // An interval of { 1000, 3500 } becomes a duration of 2500; the start itself is not kept.
    mdldata->globalSequences.New()->duration = end - start;
    ++read;
    *token = reader.NextToken(text);
  }
  return read;
}

}  // namespace

// ---- sequences -------------------------------------------------------------------------------

int MDLFileReadSequences(CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // Only an exact fit passes, and it is tested before the array is sized: two records need 4 + 2 *
  // 140 = 284 bytes, so 283 or 285 is refused.
  uint32_t count = 0;
  // 64 bits: a product that wrapped would let a huge count through.
  if (!MDLGet(in, count) || (uint64_t)size != 4 + (uint64_t)MDLSEQUENCE_RECORD_SIZE * count) {
    status->Append(2, "Invalid SEQX section detected in model -- nonintegral number of sequences.\n");
    return 0;
  }
  mdldata->sequences.SetCount(count);
  for (uint32_t i = 0; i < count; ++i)
    ReadSequence(in, &mdldata->sequences[i]);
  return in.IsValid();
}

int MDLFileWriteSequences(const MDLDATA* mdldata, CMsgBuffer& out) {
  uint32_t count = mdldata->sequences.Count();
  if (!count || mdldata->model.animationFile[0])
    return 1;
  // The size must agree with the one the reader works out from the count: three records give 424.
  MDLBeginSection(out, MDLTag("SEQS"), 4 + MDLSEQUENCE_RECORD_SIZE * count);
  out.Put(count);
  for (uint32_t i = 0; i < count; ++i)
    WriteSequence(out, mdldata->sequences[i]);
  return 1;
}

int MDLFileReadTextSequences(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  int32_t     token;
  const char* text;
  // The count is optional, -1 when absent. Either way the token after the keyword and count is
  // already read, hence ExpectToken and not Expect for the '{'.
  int32_t     count = reader.ReadCount(&token, &text, nullptr);
  mdldata->sequences.Reserve(MDLReserveCap(count, reader.BytesLeft(), MDLTEXT_MIN_ELEMENT), 0);
  reader.ExpectToken('{', token, text);
  int32_t read = 0;
  // Ends at the first token that is not Anim, the end of the input included, and leaves it for the
  // check below.
  for (token = reader.NextToken(&text); token == MDLTOK_ANIM; token = reader.NextToken(&text), ++read)
    ReadTextAnim(reader, mdldata, status);
  reader.ExpectToken('}', token, text);
  // The blocks found decide the array's length; a wrong stated count gives a warning and does not
  // fail the section.
  if (count >= 0 && count != read)
    reader.WarnCount(count, "sequences", read);
  return !reader.Failed();
}

int MDLFileWriteTextSequences(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  uint32_t count = mdldata->sequences.Count();
  if (!count || mdldata->model.animationFile[0])
    return 1;
  out.Append("%s %d {\n", MDLTokenText(MDLTOK_SEQUENCES), (int32_t)count);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLSEQUENCESSECTION& seq = mdldata->sequences[i];
    out.Append("\t%s \"%s\" {\n", MDLTokenText(MDLTOK_ANIM), seq.name);
    out.Append("\t\t%s { %u, %u },\n", MDLTokenText(MDLTOK_INTERVAL), seq.start, seq.end);
    if (seq.flags & MDLSEQUENCE_NONLOOPING)
      out.Append("\t\t%s,\n", MDLTokenText(MDLTOK_NONLOOPING));
    // A speed or frequency near 0 writes no line, and the reader then leaves the field at its
    // default of 0.
    MDLWriteTextFloat(out, "\t\t", MDLTOK_MOVESPEED, seq.moveSpeed);
    MDLWriteTextFloat(out, "\t\t", MDLTOK_FREQUENCY, seq.frequency);
    if (seq.replayMin && seq.replayMax)
      out.Append("\t\t%s { %u, %u },\n", MDLTokenText(MDLTOK_REPLAY), seq.replayMin, seq.replayMax);
    if (seq.blendTime)
      out.Append("\t\t%s %u,\n", MDLTokenText(MDLTOK_BLENDTIME), seq.blendTime);
    MDLWriteTextBounds(out, "\t\t", seq.extent);
    out.Append("\t}\n");
  }
  out.Append("}\n");
  return 1;
}

// ---- global sequences ------------------------------------------------------------------------

int MDLFileReadGlobalSequences(CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // There is no count field, so the size alone gives the number: 12 bytes are 3 durations, 10 are
  // refused. Comparing with the bytes left keeps a false size from sizing the array.
  if (size % 4 || in.Bytes() < size) {
    status->Append(2, "Invalid GLBX section detected in model -- nonintegral number of global sequences.\n");
    return 0;
  }
  static_assert(sizeof(MDLGLOBALSEQSECTION) == 4, "durations are read as one array");
  mdldata->globalSequences.SetCount(size / 4);
  // With no elements there is no first duration to take the address of.
  if (size)
    in.GetArray(&mdldata->globalSequences.Data()->duration, size / 4);
  return in.IsValid();
}

int MDLFileWriteGlobalSequences(const MDLDATA* mdldata, CMsgBuffer& out) {
  uint32_t count = mdldata->globalSequences.Count();
  if (!count || mdldata->model.animationFile[0])
    return 1;
  MDLBeginSection(out, MDLTag("GLBS"), 4 * count);
  out.PutArray(&mdldata->globalSequences.Data()->duration, count);
  return 1;
}

int MDLFileReadTextGlobalSequences(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  int32_t     token;
  const char* text;
  int32_t     count = reader.ReadCount(&token, &text, nullptr);
  mdldata->globalSequences.Reserve(MDLReserveCap(count, reader.BytesLeft(), MDLTEXT_MIN_ELEMENT), 0);
  reader.ExpectToken('{', token, text);
  uint32_t read = 0;
  token         = reader.NextToken(&text);
  // The first token picks the form for the whole block. After a Duration, an Interval item ends
  // the loop and is reported where '}' is expected. An empty block takes the other branch and
  // reads nothing.
  if (token == MDLTOK_DURATION) {
    for (; token == MDLTOK_DURATION; token = reader.NextToken(&text), ++read) {
      mdldata->globalSequences.New()->duration = (uint32_t)reader.ReadLong();
      reader.Expect(',');
    }
  } else {
    read = ReadTextIntervals(reader, mdldata, &token, &text);
  }
  reader.ExpectToken('}', token, text);
  if (count >= 0 && (uint32_t)count != read)
    reader.WarnCount(count, "global sequences", (int32_t)read);
  return !reader.Failed();
}

int MDLFileWriteTextGlobalSequences(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  uint32_t count = mdldata->globalSequences.Count();
  if (!count || mdldata->model.animationFile[0])
    return 1;
  out.Append("%s %d {\n", MDLTokenText(MDLTOK_GLOBALSEQUENCES), (int32_t)count);
  // Written as Duration whichever form was read, so an Interval of { 1000, 3500 } goes out as
  // 2500.
  for (uint32_t i = 0; i < count; ++i)
    out.Append("\t%s %u,\n", MDLTokenText(MDLTOK_DURATION), mdldata->globalSequences[i].duration);
  out.Append("}\n");
  return 1;
}
