/*
 * Converts geoset animations between the binary section, the text blocks and mdldata->geosetAnims.
 * The binary reader cuts one sized record at a time out of the section and reads its fixed fields,
 * then tagged tracks until the record is used up. The text reader hands each item to
 * MDLFileReadTextGeosetAnimItem, which keeps no state of its own, so another block's reader can
 * call it with a set prepared by MDLFileRegisterTextGeosetAnim. Both writers give 1 without output
 * when the model names an animation file.
 */
#include "MDLFile/MDLGeosetAnim.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"

namespace {

void ReportKeysOverran(CStatus* status) {
  MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "GeosetAnim keys");
}

// One chunk of a record's track area; false when the record fails.
bool ReadChunk(CMsgBuffer& rec, MDLGEOSETANIMSECTION* anim) {
  uint32_t tag = 0;
  if (!MDLGet(rec, tag))
    return false;
  if (tag == MDLTag("KGAO"))
    return MDLFileReadTrackOrEmpty(rec, &anim->alpha);
  if (tag == MDLTag("KGAC"))
    return MDLFileReadTrackOrEmpty(rec, &anim->color);
  // A tag that is neither track goes to MDLSkipChunk, so an unfamiliar chunk does not by itself
  // fail the record.
  return MDLSkipChunk(rec);
}

// 0 with "GeosetAnim" when the record runs past the section, -1 when it fails inside.
int ReadRecord(CMsgBuffer& in, MDLGEOSETANIMSECTION* anim, CStatus* status) {
  // The size counts its own 4 bytes, so a value below 4 would wrap size - 4 to a huge length. A
  // size of 60 takes 56 more bytes.
  uint32_t size = 0;
  if (!MDLGet(in, size) || size < 4 || size - 4 > in.Bytes())
    return 0;
  // Reads below are confined to this record, so a bad track cannot eat into the next one. A size
  // of 20 gets this far and then fails as too short for the fixed fields.
  CMDLBuffer rec(MDLTake(in, size - 4), size - 4);
  if (size < MDLGEOSETANIM_FIXED_SIZE) {
    ReportKeysOverran(status);
    return -1;
  }
  rec.Get(anim->geosetId);
  rec.Get(anim->staticAlpha);
  // The constant colour is stored red, green, blue.
  rec.Get(anim->staticColor.r);
  rec.Get(anim->staticColor.g);
  rec.Get(anim->staticColor.b);
  rec.Get(anim->flags);
  // A record of exactly 28 bytes has no tracks and skips the loop.
  while (rec.Bytes())
    if (!ReadChunk(rec, anim)) {
      ReportKeysOverran(status);
      return -1;
    }
  return 1;
}

bool IsAlpha(int32_t token) {
  return token == MDLTOK_ALPHA || token == MDLTOK_OPACITY;
}

// The item after "static"; false when it is none of the three.
bool ReadStaticItem(CMDLTextReader& reader, int32_t token, const char* text, TSet& set,
                    MDLGEOSETANIMSECTION* anim) {
  if (!IsAlpha(token) && token != MDLTOK_COLOR) {
    reader.ErrorUnexpected(text);
    return false;
  }
  // Alpha and Opacity are marked as one item, and the animated form marks the same entry, so
  // "static Alpha" followed by an "Opacity" track is a duplicate. A duplicate is reported but
  // still read, which keeps the reader in step with the text.
  if (!set.Mark(IsAlpha(token) ? MDLTOK_ALPHA : MDLTOK_COLOR))
    reader.ErrorDuplicate(text);
  if (IsAlpha(token)) {
    anim->staticAlpha = reader.ReadFloat();
  } else {
    float c[3] = {};
    MDLFileReadTextFloats(reader, c, 3);
    anim->staticColor = NQuillan::C3Color(c[0], c[1], c[2]);
    // The text writer goes by this flag when it decides whether to write a colour.
    anim->flags |= MDLGEOSETANIM_COLOR;
  }
  reader.Expect(',');
  return true;
}

}  // namespace

// ---- items -----------------------------------------------------------------------------------

void MDLFileRegisterTextGeosetAnim(TSet& set) {
  // Opacity needs no entry of its own, because it is marked under MDLTOK_ALPHA.
  set.Register(MDLTOK_ALPHA, 0, 0);
  set.Register(MDLTOK_COLOR, 0, 0);
  set.Register(MDLTOK_GEOSETID, 0, 0);
}

int MDLFileReadTextGeosetAnimItem(CMDLTextReader& reader, int32_t token, const char* text, TSet& set,
                                  MDLGEOSETANIMSECTION* anim) {
  if (token == MDLTOK_STATIC) {
    token = reader.NextToken(&text);
    // The result is not needed: "static" has been consumed, so the token counts as handled either
    // way.
    ReadStaticItem(reader, token, text, set, anim);
    return 1;
  }
  if (!IsAlpha(token) && token != MDLTOK_COLOR && token != MDLTOK_GEOSETID)
    return 0;
  if (!set.Mark(IsAlpha(token) ? MDLTOK_ALPHA : token))
    reader.ErrorDuplicate(text);
  if (IsAlpha(token)) {
    MDLFileReadTextTrack(reader, &anim->alpha);
  } else if (token == MDLTOK_COLOR) {
    MDLFileReadTextTrack(reader, &anim->color);
    anim->flags |= MDLGEOSETANIM_COLOR;
  } else {
    anim->geosetId = (uint32_t)reader.ReadLong();
    reader.Expect(',');
  }
  return 1;
}

// ---- binary ----------------------------------------------------------------------------------

uint32_t MDLFileGeosetAnimSize(const MDLGEOSETANIMSECTION& anim) {
  // Must match what the writer puts out. Two linear alpha keys and no colour give 28 bytes plus
  // one track header plus 2 x 8; an empty track adds nothing.
  return MDLGEOSETANIM_FIXED_SIZE + MDLFileTrackSize(anim.alpha) + MDLFileTrackSize(anim.color);
}

int MDLFileReadGeosetAnims(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  uint32_t count = 0;
  if (!MDLGet(in, count)) {
    MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "GeosetAnim");
    return 0;
  }
  mdldata->geosetAnims.Reserve(MDLReserveCap(count, in.Bytes(), MDLGEOSETANIM_FIXED_SIZE), 0);
  // The count only sizes the reservation; records are read until the section is used up.
  while (in.Bytes()) {
    int result = ReadRecord(in, mdldata->geosetAnims.New(), status);
    if (result > 0)
      continue;
    // A negative result means ReadRecord has already reported the keys; after 0 nothing has been
    // reported yet.
    if (result < 0)
      status->Append(2, "Error reading Geoset anim section.\n");
    else
      MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "GeosetAnim");
    return 0;
  }
  return 1;
}

int MDLFileWriteGeosetAnims(const MDLDATA* mdldata, CMsgBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  // Same field order as ReadRecord. These six fields are 24 bytes; the other 4 of the fixed 28 are
  // the size word, which is not put here.
  auto write = [&](const MDLGEOSETANIMSECTION& anim) {
    out.Put(anim.geosetId);
    out.Put(anim.staticAlpha);
    out.Put(anim.staticColor.r);
    out.Put(anim.staticColor.g);
    out.Put(anim.staticColor.b);
    out.Put(anim.flags);
    MDLFileWriteTrack(out, MDLTag("KGAO"), anim.alpha);
    MDLFileWriteTrack(out, MDLTag("KGAC"), anim.color);
  };
  return MDLWriteSizedRecords(out, MDLTag("GEOA"), mdldata->geosetAnims, MDLFileGeosetAnimSize, write);
}

// ---- text ------------------------------------------------------------------------------------

int MDLFileReadTextGeosetAnim(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  MDLGEOSETANIMSECTION* anim = mdldata->geosetAnims.New();
  // Until a GeosetId item says otherwise, the third animation belongs to geoset 2.
  anim->geosetId             = mdldata->geosetAnims.Count() - 1;
  TSet set;
  MDLFileRegisterTextGeosetAnim(set);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (MDLFileReadTextGeosetAnimItem(reader, token, text, set, anim))
      continue;
    reader.ErrorUnexpected(text);
    reader.Expect(',');
  }
  // The loop also ends on token 0, without a closing brace; this call tells the two ends apart.
  reader.ExpectToken('}', token, text);
  set.ReportMissing(status);
  return !reader.Failed();
}

int MDLFileWriteTextGeosetAnims(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  for (uint32_t i = 0; i < mdldata->geosetAnims.Count(); ++i) {
    const MDLGEOSETANIMSECTION& anim = mdldata->geosetAnims[i];
    out.Append("%s {\n", MDLTokenText(MDLTOK_GEOSETANIM));
    // Keys win over the constant. A constant of 1 is left out, since a new record starts with that
    // value.
    if (anim.alpha.Count())
      MDLFileWriteTextTrack(out, "\t", MDLTOK_ALPHA, anim.alpha);
    else if (anim.staticAlpha < 1.0f)
      out.Append("\t%s %s %g,\n", MDLTokenText(MDLTOK_STATIC), MDLTokenText(MDLTOK_ALPHA), anim.staticAlpha);
    if (anim.flags & MDLGEOSETANIM_COLOR) {
      // The text lists blue first, the reverse of the constant colour's order in the binary
      // record.
      const float color[3] = {anim.staticColor.b, anim.staticColor.g, anim.staticColor.r};
      MDLFileWriteTextTrackOrStatic(out, "\t", MDLTOK_COLOR, anim.color, color, 3);
    }
    out.Append("\t%s %d,\n", MDLTokenText(MDLTOK_GEOSETID), (int32_t)anim.geosetId);
    out.Append("}\n");
  }
  return 1;
}
