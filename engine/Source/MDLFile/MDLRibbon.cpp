/*
 * Converts ribbon emitters between MDLRIBBONEMITTER records and their binary and text forms. In
 * binary, a record is a size word, the shared node part, a fixed block of constants and then
 * tagged track chunks; the size function and the write lambda must describe the same layout. In
 * text, one call reads one emitter block, sending each item first to the shared node reader and
 * then to the static or the plain item reader. A set of registered keywords tracks duplicates and
 * missing items along the way.
 */
#include "MDLFile/MDLRibbon.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"

#include <cmath>
#include <initializer_list>

using NQuillan::C3Color;

namespace {

// Sends a chunk to the track its tag names. The result is passed on to MDLReadChunks, with -1 for
// a tag that is none of the six ribbon tracks.
int ReadChunk(CMsgBuffer& rec, uint32_t tag, MDLRIBBONEMITTER* r, CStatus* status) {
  switch (tag) {
    case MDLTag("KRHA"): return MDLReadTrackChunk(rec, &r->heightAboveTrack, status, "Error reading height above portion of RibbonEmitter.\n");
    case MDLTag("KRHB"): return MDLReadTrackChunk(rec, &r->heightBelowTrack, status, "Error reading height below of RibbonEmitter.\n");
    case MDLTag("KRAL"): return MDLReadTrackChunk(rec, &r->alphaTrack, status, "Error reading alpha portion of RibbonEmitter.\n");
    case MDLTag("KRCO"): return MDLReadTrackChunk(rec, &r->colorTrack, status, "Error reading color portion of RibbonEmitter.\n");
    case MDLTag("KVIS"): return MDLReadTrackChunk(rec, &r->visibility, status, "Error reading visibility keys portion of RibbonEmitter.\n");
    case MDLTag("KRTX"): return MDLReadTrackChunk(rec, &r->textureSlotTrack, status, "Error reading texture slot keys portion of RibbonEmitter.\n");
  }
  return -1;
}

// 0 when the emitter runs past the section, -1 when it fails inside (reported).
int ReadRecord(CMsgBuffer& in, MDLRIBBONEMITTER* r, CStatus* status) {
  uint32_t    bytes = 0;
  const void* data  = MDLTakeRecord(in, &bytes);
  if (!data)
    return 0;
  // The record gets a buffer of its own, so a damaged emitter cannot read on into the next one.
  CMDLBuffer rec(data, bytes);
  // Checked once up front, so the fixed fields below can be read without a test after each.
  if (!MDLNodeFits(rec, MDLRIBBON_FIXED_SIZE)) {
    MDLReportOverrun(status, "RibbonEmitters");
    return -1;
  }
  uint32_t used = 0;
  if (!MDLFileReadGenObject(rec, r, status, &used)) {
    status->Append(2, "Error reading gen object portion of RibbonEmitter.\n");
    return -1;
  }
  // Still has to be read, to step over it. The 13 four-byte fields that follow take 52 bytes,
  // which with this word makes 56.
  uint32_t blockSize = 0;   // always 56, not needed to read the block
  rec.Get(blockSize);
  rec.Get(r->heightAbove);
  rec.Get(r->heightBelow);
  rec.Get(r->alpha);
  // The constant colour is stored red, green, blue.
  rec.Get(r->color.r);
  rec.Get(r->color.g);
  rec.Get(r->color.b);
  rec.Get(r->lifeSpan);
  rec.Get(r->textureSlot);
  rec.Get(r->emissionRate);
  rec.Get(r->rows);
  rec.Get(r->columns);
  rec.Get(r->materialId);
  rec.Get(r->gravity);
  return MDLReadChunks(rec, status, "RibbonEmitters", [&](uint32_t tag) { return ReadChunk(rec, tag, r, status); })
             ? 1
             : -1;
}

// ---- text ------------------------------------------------------------------------------------

// The constant after "static"; false for a keyword without one.
bool ReadStatic(CMDLTextReader& reader, int32_t token, MDLRIBBONEMITTER* r) {
  switch (token) {
    case MDLTOK_HEIGHTABOVE: r->heightAbove = reader.ReadFloat();           break;
    case MDLTOK_HEIGHTBELOW: r->heightBelow = reader.ReadFloat();           break;
    case MDLTOK_ALPHA:       r->alpha       = reader.ReadFloat();           break;
    case MDLTOK_TEXTURESLOT: r->textureSlot = (uint32_t)reader.ReadLong();  break;
    case MDLTOK_COLOR: {
      float c[3] = {};
      MDLFileReadTextFloats(reader, c, 3);
      r->color = C3Color(c[0], c[1], c[2]);
      break;
    }
    default:
      return false;
  }
  reader.Expect(',');
  return true;
}

// Reads an item that had no "static" before it. Track cases return at once and leave their
// punctuation to the track reader; the plain numbers break out to the shared comma check. For a
// property with both forms, the keyword alone therefore means a track.
bool ReadItem(CMDLTextReader& reader, int32_t token, MDLRIBBONEMITTER* r) {
  switch (token) {
    case MDLTOK_HEIGHTABOVE: MDLFileReadTextTrack(reader, &r->heightAboveTrack); return true;
    case MDLTOK_HEIGHTBELOW: MDLFileReadTextTrack(reader, &r->heightBelowTrack); return true;
    case MDLTOK_ALPHA:       MDLFileReadTextTrack(reader, &r->alphaTrack);       return true;
    case MDLTOK_VISIBILITY:  MDLFileReadTextTrack(reader, &r->visibility);       return true;
    case MDLTOK_COLOR:       MDLFileReadTextTrack(reader, &r->colorTrack);       return true;
    case MDLTOK_TEXTURESLOT: MDLFileReadTextTrack(reader, &r->textureSlotTrack); return true;
    case MDLTOK_EMISSIONRATE: r->emissionRate = (uint32_t)reader.ReadLong(); break;
    case MDLTOK_LIFESPAN:     r->lifeSpan     = reader.ReadFloat();          break;
    case MDLTOK_GRAVITY:      r->gravity      = reader.ReadFloat();          break;
    case MDLTOK_ROWS:         r->rows         = (uint32_t)reader.ReadLong(); break;
    case MDLTOK_COLUMNS:      r->columns      = (uint32_t)reader.ReadLong(); break;
    case MDLTOK_MATERIALID:   r->materialId   = (uint32_t)reader.ReadLong(); break;
    default:                  return false;
  }
  reader.Expect(',');
  return true;
}

// A new item needs an entry here as well as a case in ReadItem or ReadStatic, since the block
// reader marks each keyword in this set before trying to read it.
void RegisterItems(TSet& set) {
  MDLFileRegisterTextGenObject(set, 0);
  for (int32_t token : {MDLTOK_EMISSIONRATE, MDLTOK_ROWS, MDLTOK_COLUMNS, MDLTOK_ALPHA, MDLTOK_COLOR, MDLTOK_HEIGHTABOVE,
                        MDLTOK_HEIGHTBELOW, MDLTOK_LIFESPAN, MDLTOK_TEXTURESLOT, MDLTOK_MATERIALID})
    set.Register(token, 1, 0);
  set.Register(MDLTOK_VISIBILITY, 0, 0);
  // Gravity may be absent from a valid block: the text writer leaves it out when it is close to
  // zero.
  set.Register(MDLTOK_GRAVITY, 0, 1);
}

void WriteFloat(CMDLTextBuffer& out, int32_t keyword, const MDLFLOATTRACK& track, float value) {
  MDLFileWriteTextTrackOrStatic(out, "\t", keyword, track, &value, 1);
}

}  // namespace

// Must count exactly what the write lambda in MDLFileWriteRibbonEmitters puts out, plus 4 for the
// size word. An emitter without track keys has 60 bytes besides its node part; a track written but
// not added here would make readers cut the record short.
uint32_t MDLFileRibbonEmitterSize(const MDLRIBBONEMITTER& r) {
  return 4 + MDLFileGenObjectSize(&r) + MDLRIBBON_FIXED_SIZE + MDLFileTrackSize(r.heightAboveTrack) +
         MDLFileTrackSize(r.heightBelowTrack) + MDLFileTrackSize(r.alphaTrack) + MDLFileTrackSize(r.colorTrack) +
         MDLFileTrackSize(r.textureSlotTrack) + MDLFileTrackSize(r.visibility);
}

// ---- binary ----------------------------------------------------------------------------------

int MDLFileReadRibbonEmitters(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // The size passed is that of the smallest possible record: size word, node part and fixed block,
  // with no tracks.
  return MDLReadNodeSection(in, mdldata, mdldata->ribbonEmitters, 4 + MDLOBJ_RECORD_SIZE + MDLRIBBON_FIXED_SIZE,
                            MDLKIND_RIBBONEMITTER, "RibbonEmitter Section", "Error reading RibbonEmitter.\n", status,
                            [&](MDLRIBBONEMITTER* r) { return ReadRecord(in, r, status); });
}

int MDLFileWriteRibbonEmitters(const MDLDATA* mdldata, CMsgBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  auto write = [&](const MDLRIBBONEMITTER& r) {
    MDLFileWriteGenObject(&r, out);
    // The constant is a uint32_t, so this puts the four-byte size word. The fields after it have
    // to keep the order in which ReadRecord takes them, as nothing in the block identifies them.
    out.Put(MDLRIBBON_FIXED_SIZE);
    out.Put(r.heightAbove);
    out.Put(r.heightBelow);
    out.Put(r.alpha);
    out.Put(r.color.r);
    out.Put(r.color.g);
    out.Put(r.color.b);
    out.Put(r.lifeSpan);
    out.Put(r.textureSlot);
    out.Put(r.emissionRate);
    out.Put(r.rows);
    out.Put(r.columns);
    out.Put(r.materialId);
    out.Put(r.gravity);
    // Tracks carry tags and are matched by ReadChunk, so unlike the fixed fields they do not
    // depend on position.
    MDLFileWriteTrack(out, MDLTag("KRHA"), r.heightAboveTrack);
    MDLFileWriteTrack(out, MDLTag("KRHB"), r.heightBelowTrack);
    MDLFileWriteTrack(out, MDLTag("KRAL"), r.alphaTrack);
    MDLFileWriteTrack(out, MDLTag("KRCO"), r.colorTrack);
    MDLFileWriteTrack(out, MDLTag("KRTX"), r.textureSlotTrack);
    MDLFileWriteTrack(out, MDLTag("KVIS"), r.visibility);
  };
  return MDLWriteSizedRecords(out, MDLTag("RIBB"), mdldata->ribbonEmitters, MDLFileRibbonEmitterSize, write);
}

// ---- text ------------------------------------------------------------------------------------

int MDLFileReadRibbonEmitterText(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // Taken before New, so it is the new emitter's own index: with two emitters present it is 2. The
  // emitter stays in the array even when its block fails to parse.
  uint32_t          index  = mdldata->ribbonEmitters.Count();
  MDLRIBBONEMITTER* ribbon = mdldata->ribbonEmitters.New();
  MDLFileReadTextGenObjectName(reader, ribbon);
  TSet set;
  RegisterItems(set);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  // Token 0 also ends the loop, so a block cut off by the end of the text stops here and is caught
  // by the check for the closing brace.
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    int isStatic = 0;
    // Replaces "static" with the keyword behind it before marking. A static and an animated form
    // of one property thus share a mark, and giving both counts as a duplicate.
    token        = MDLFileReadTextStatic(reader, token, &text, &isStatic);
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    // Node items go first; only what the shared reader declines is tried as a ribbon item.
    if (MDLFileReadTextGenObject(reader, token, ribbon, nullptr, status))
      continue;
    if (isStatic) {
      if (!ReadStatic(reader, token, ribbon)) {
        reader.ErrorUnexpected(text);
        reader.Expect(',');
      }
    } else if (!ReadItem(reader, token, ribbon)) {
      reader.ErrorUnexpected(text);
    }
  }
  reader.ExpectToken('}', token, text);
  // Done after the whole block, when the node's own items have been read into the emitter.
  MDLFileRegisterTextObject(reader, set, mdldata, ribbon, index, MDLKIND_RIBBONEMITTER);
  set.ReportMissing(status);
  return !reader.Failed();
}

int MDLFileWriteRibbonEmittersText(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  int objectIds = MDLFileWriteObjectIds(mdldata, MDLKIND_RIBBONEMITTER);
  for (uint32_t i = 0; i < mdldata->ribbonEmitters.Count(); ++i) {
    const MDLRIBBONEMITTER& r = mdldata->ribbonEmitters[i];
    MDLFileWriteTextGenObjectHeader(mdldata, &r, MDLTOK_RIBBONEMITTER, objectIds, out);
    WriteFloat(out, MDLTOK_HEIGHTABOVE, r.heightAboveTrack, r.heightAbove);
    WriteFloat(out, MDLTOK_HEIGHTBELOW, r.heightBelowTrack, r.heightBelow);
    WriteFloat(out, MDLTOK_ALPHA, r.alphaTrack, r.alpha);
    const float color[3] = {r.color.b, r.color.g, r.color.r};
    MDLFileWriteTextTrackOrStatic(out, "\t", MDLTOK_COLOR, r.colorTrack, color, 3);
    // Written apart from the float properties because the slot is an unsigned integer, which the
    // float helper could not take.
    if (r.textureSlotTrack.Count())
      MDLFileWriteTextTrack(out, "\t", MDLTOK_TEXTURESLOT, r.textureSlotTrack);
    else
      out.Append("\t%s %s %u,\n", MDLTokenText(MDLTOK_STATIC), MDLTokenText(MDLTOK_TEXTURESLOT), r.textureSlot);
    MDLFileWriteTextTrack(out, "\t", MDLTOK_VISIBILITY, r.visibility);
    out.Append("\t%s %u,\n", MDLTokenText(MDLTOK_EMISSIONRATE), r.emissionRate);
    out.Append("\t%s %g,\n", MDLTokenText(MDLTOK_LIFESPAN), r.lifeSpan);
    // An omitted gravity reads back as the record's default of 0, so values this small are lost on
    // purpose.
    if (std::fabs(r.gravity) >= MDLTEXT_ZERO)
      out.Append("\t%s %g,\n", MDLTokenText(MDLTOK_GRAVITY), r.gravity);
    out.Append("\t%s %u,\n", MDLTokenText(MDLTOK_ROWS), r.rows);
    out.Append("\t%s %u,\n", MDLTokenText(MDLTOK_COLUMNS), r.columns);
    out.Append("\t%s %u,\n", MDLTokenText(MDLTOK_MATERIALID), r.materialId);
    // Has to stay last, since nothing in this loop writes the block's closing brace itself.
    MDLFileWriteTextGenObjectTracks(&r, out);
  }
  return 1;
}
