/*
 * Reads and writes the second kind of particle emitter, as binary records and as text blocks. Two
 * tables carry much of the work: one links flag keywords to node flag bits, the other links each
 * animatable value to its keyword, chunk tag, constant, track and error message, so the binary and
 * text paths share one description. A binary record is the common node part, a block of untagged
 * fields, a spline list of variable length, and then tagged track chunks. The text reader tries
 * node items, then plain words, then tracks and settings or a "static" constant. The block's field
 * order is held separately in its reader and its writer, which must change together, along with
 * the size function.
 */
#include "MDLFile/MDLParticleEmitter2.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLGeoset.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <initializer_list>

using NQuillan::C3Color;
using NQuillan::C3Vector;

namespace {

// The smallest record without its node part. The 8 bytes are the record's size word and the
// block's own size word; the block constant covers the fields of PutBlock, the spline count and
// the squirt word for an emitter with no spline points.
constexpr uint32_t RECORD_MINIMUM = 8 + MDLPE2_BLOCK_SIZE;

// ---- node flags ------------------------------------------------------------------------------
struct FLAGWORD {
  // ReadPlainWord looks a keyword up here to set its bit, and WriteTextEmitter walks the same
  // table to print the words of the set bits, so a row added to the table serves both directions.
  int32_t  keyword;
  uint32_t flag;
};

// In the order the text writer lists them.
const FLAGWORD s_flagWords[] = {
  {MDLTOK_SORTPRIMSFARZ,        MDLPE2_SORTPRIMSFARZ},
  {MDLTOK_UNSHADED,             MDLPE2_UNSHADED},
  {MDLTOK_LINEEMITTER,          MDLPE2_LINEEMITTER},
  {MDLTOK_UNFOGGED,             MDLPE2_UNFOGGED},
  {MDLTOK_MODELSPACE,           MDLPE2_MODELSPACE},
  {MDLTOK_PARTICLEIVELLIN,      MDLPE2_IVELLIN},
  {MDLTOK_PARTICLEINHERITSCALE, MDLPE2_INHERITSCALE},
  {MDLTOK_PARTICLE0XKILL,       MDLPE2_0XKILL},
  {MDLTOK_PARTICLEZVELONLY,     MDLPE2_ZVELONLY},
  {MDLTOK_PARTICLETUMBLER,      MDLPE2_TUMBLER},
  {MDLTOK_TAILGROWS,            MDLPE2_TAILGROWS},
  {MDLTOK_PARTICLEEXTRUDE,      MDLPE2_EXTRUDE},
  {MDLTOK_PARTICLEXYQUADS,      MDLPE2_XYQUADS},
  {MDLTOK_PARTICLEPROJECT,      MDLPE2_PROJECT},
  {MDLTOK_PARTICLEFOLLOW,       MDLPE2_FOLLOW},
};

// ---- values with a constant and a track ------------------------------------------------------
struct VALUE {
  // The pointers to members let one loop or lookup reach the right field of whichever emitter is
  // at hand. The constant and the track are separate fields, so reading one leaves the other
  // untouched.
  int32_t  keyword;
  uint32_t tag;
  float MDLPARTICLEEMITTER2::*         constant;
  MDLFLOATTRACK MDLPARTICLEEMITTER2::* track;
  const char*                          message;
};

// In the order the binary writer writes the tracks; visibility (a track only) sits between.
const VALUE s_values[] = {
  {MDLTOK_EMISSIONRATE,    MDLTag("KP2E"), &MDLPARTICLEEMITTER2::emissionRate, &MDLPARTICLEEMITTER2::emissionRateTrack,
   "Error reading emission rate portion of ParticleEmitter2.\n"},
  {MDLTOK_GRAVITY,         MDLTag("KP2G"), &MDLPARTICLEEMITTER2::gravity, &MDLPARTICLEEMITTER2::gravityTrack,
   "Error reading gravity portion of ParticleEmitter2.\n"},
  {MDLTOK_LONGITUDE,       MDLTag("KPLN"), &MDLPARTICLEEMITTER2::longitude, &MDLPARTICLEEMITTER2::longitudeTrack,
   "Error reading longitude portion of ParticleEmitter2.\n"},
  {MDLTOK_LATITUDE,        MDLTag("KP2L"), &MDLPARTICLEEMITTER2::latitude, &MDLPARTICLEEMITTER2::latitudeTrack,
   "Error reading latitude portion of ParticleEmitter2.\n"},
  {MDLTOK_SPEED,           MDLTag("KP2S"), &MDLPARTICLEEMITTER2::speed, &MDLPARTICLEEMITTER2::speedTrack,
   "Error reading speed portion of ParticleEmitter2.\n"},
  {MDLTOK_VARIATION,       MDLTag("KP2R"), &MDLPARTICLEEMITTER2::variation, &MDLPARTICLEEMITTER2::variationTrack,
   "Error reading variation portion of ParticleEmitter2.\n"},
  {MDLTOK_LENGTH,          MDLTag("KP2N"), &MDLPARTICLEEMITTER2::length, &MDLPARTICLEEMITTER2::lengthTrack,
   "Error reading length keys portion of ParticleEmitter2.\n"},
  {MDLTOK_WIDTH,           MDLTag("KP2W"), &MDLPARTICLEEMITTER2::width, &MDLPARTICLEEMITTER2::widthTrack,
   "Error reading width keys portion of ParticleEmitter2.\n"},
  {MDLTOK_PARTICLEZSOURCE, MDLTag("KP2Z"), &MDLPARTICLEEMITTER2::zSource, &MDLPARTICLEEMITTER2::zSourceTrack,
   "Error reading zsource keys portion of ParticleEmitter2.\n"},
  {MDLTOK_LIFESPAN,        MDLTag("KLIF"), &MDLPARTICLEEMITTER2::lifeSpan, &MDLPARTICLEEMITTER2::lifeSpanTrack,
   "Error reading life span portion of ParticleEmitter2.\n"},
};

// An index into s_values: rows 0 to 8 are written before the visibility track and row 9, the life
// span, after it. A row put in or taken out ahead of the life span must change this number too, or
// KVIS moves in the file.
constexpr uint32_t VALUE_BEFORE_VISIBILITY = 9;   // KLIF comes after KVIS
constexpr const char* MSG_VISIBILITY = "Error reading visibility keys portion of ParticleEmitter2.\n";

// Returns null for a keyword without a row, and the text reader relies on this to tell animatable
// values from other items.
const VALUE* ValueOf(int32_t keyword) {
  for (const VALUE& v : s_values)
    if (v.keyword == keyword)
      return &v;
  return nullptr;
}

// ---- binary ----------------------------------------------------------------------------------

void GetFloats(CMsgBuffer& in, float* values, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    in.Get(values[i]);
}

void PutFloats(CMsgBuffer& out, const float* values, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    out.Put(values[i]);
}

// The field has a fixed width and may be full, so the last byte is forced to zero to keep the text
// terminated.
void GetText(CMsgBuffer& in, char* text) {
  in.GetData(text, MDLPE2_PATH_CHARS);
  text[MDLPE2_PATH_CHARS - 1] = 0;
}

// The block from the emitter type to the follow parameters: 783 bytes known to be there.
void GetBlock(CMsgBuffer& rec, MDLPARTICLEEMITTER2* e) {
  rec.Get(e->emitterType);
  // This is the order of the fields in the file, which differs from the order of s_values; the
  // table cannot be used to drive this loop.
  for (float MDLPARTICLEEMITTER2::* f :
       {&MDLPARTICLEEMITTER2::speed, &MDLPARTICLEEMITTER2::variation, &MDLPARTICLEEMITTER2::latitude,
        &MDLPARTICLEEMITTER2::longitude, &MDLPARTICLEEMITTER2::gravity, &MDLPARTICLEEMITTER2::zSource,
        &MDLPARTICLEEMITTER2::lifeSpan, &MDLPARTICLEEMITTER2::emissionRate, &MDLPARTICLEEMITTER2::length,
        &MDLPARTICLEEMITTER2::width})
    rec.Get(e->*f);
  rec.Get(e->rows);
  rec.Get(e->columns);
  rec.Get(e->headOrTail);
  rec.Get(e->tailLength);
  rec.Get(e->time);
  // Segment colours are stored red, green, blue.
  for (C3Color& c : e->segmentColor) {
    rec.Get(c.r);
    rec.Get(c.g);
    rec.Get(c.b);
  }
  // Three single bytes, after which the following fields no longer lie on four-byte boundaries.
  // Reading field by field avoids any dependence on the struct's own layout.
  rec.GetData(e->segmentAlpha, MDLPE2_SEGMENTS);
  GetFloats(rec, e->segmentScaling, MDLPE2_SEGMENTS);
  for (uint32_t* uv : {e->lifeSpanUVAnim, e->decayUVAnim, e->tailUVAnim, e->tailDecayUVAnim})
    for (int i = 0; i < 3; ++i)
      rec.Get(uv[i]);
  rec.Get(e->filterMode);
  rec.Get(e->textureId);
  rec.Get(e->priorityPlane);
  rec.Get(e->replaceableId);
  GetText(rec, e->geometryMdl);
  GetText(rec, e->recursionMdl);
  rec.Get(e->fps);
  rec.Get(e->twinkleOnOff);
  GetFloats(rec, e->twinkleScale, 2);
  rec.Get(e->ivelScale);
  GetFloats(rec, e->tumble, 6);
  rec.Get(e->drag);
  rec.Get(e->particleRotation);
  rec.Get(e->wind.x);
  rec.Get(e->wind.y);
  rec.Get(e->wind.z);
  rec.Get(e->windValue);
  GetFloats(rec, e->followParams, 4);
}

// The exact mirror of GetBlock. None of these fields has a tag, so one that is added, dropped or
// moved on one side only shifts every later field of the block. The sum is 179 bytes up to
// replaceableId, 520 for the two paths and 84 for the rest, 783 in all.
void PutBlock(CMsgBuffer& out, const MDLPARTICLEEMITTER2& e) {
  out.Put(e.emitterType);
  for (float v : {e.speed, e.variation, e.latitude, e.longitude, e.gravity, e.zSource, e.lifeSpan, e.emissionRate,
                  e.length, e.width})
    out.Put(v);
  out.Put(e.rows);
  out.Put(e.columns);
  out.Put(e.headOrTail);
  out.Put(e.tailLength);
  out.Put(e.time);
  for (const C3Color& c : e.segmentColor) {
    out.Put(c.r);
    out.Put(c.g);
    out.Put(c.b);
  }
  out.PutData(e.segmentAlpha, MDLPE2_SEGMENTS);
  PutFloats(out, e.segmentScaling, MDLPE2_SEGMENTS);
  for (const uint32_t* uv : {e.lifeSpanUVAnim, e.decayUVAnim, e.tailUVAnim, e.tailDecayUVAnim})
    for (int i = 0; i < 3; ++i)
      out.Put(uv[i]);
  out.Put(e.filterMode);
  out.Put(e.textureId);
  out.Put(e.priorityPlane);
  out.Put(e.replaceableId);
  out.PutData(e.geometryMdl, MDLPE2_PATH_CHARS, true);
  out.PutData(e.recursionMdl, MDLPE2_PATH_CHARS, true);
  out.Put(e.fps);
  out.Put(e.twinkleOnOff);
  PutFloats(out, e.twinkleScale, 2);
  out.Put(e.ivelScale);
  PutFloats(out, e.tumble, 6);
  out.Put(e.drag);
  out.Put(e.particleRotation);
  out.Put(e.wind.x);
  out.Put(e.wind.y);
  out.Put(e.wind.z);
  out.Put(e.windValue);
  PutFloats(out, e.followParams, 4);
}

// The spline points and the squirt word; the list is resized only once its points are there.
bool GetSpline(CMsgBuffer& rec, MDLPARTICLEEMITTER2* e) {
  uint32_t count = 0;
  // Each point takes 12 bytes and the squirt word 4 more, so two points need 28 bytes. The product
  // is formed in 64 bits because a large count would wrap in 32: 1431655766 points times 12 would
  // come out as 8, and a short record would seem long enough.
  if (!MDLGet(rec, count) || (uint64_t)count * 12 + 4 > rec.Bytes())
    return false;
  e->splinePoints.SetCount(0);
  e->splinePoints.SetCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    C3Vector& p = e->splinePoints[i];
    rec.Get(p.x);
    rec.Get(p.y);
    rec.Get(p.z);
  }
  // The squirt word lies behind the points, so its position depends on the count; the check above
  // has already allowed for it.
  rec.Get(e->squirt);
  return true;
}

// Visibility is compared by hand because it has no constant and so no row in s_values; the other
// tags are looked up in the table. A tag found in neither gives -1.
int ReadChunk(CMsgBuffer& rec, uint32_t tag, MDLPARTICLEEMITTER2* e, CStatus* status) {
  if (tag == MDLTag("KVIS"))
    return MDLReadTrackChunk(rec, &e->visibility, status, MSG_VISIBILITY);
  for (const VALUE& v : s_values)
    if (v.tag == tag)
      return MDLReadTrackChunk(rec, &(e->*v.track), status, v.message);
  return -1;
}

// 0 when the emitter runs past the section, -1 when it fails inside (reported).
int ReadRecord(CMsgBuffer& in, MDLPARTICLEEMITTER2* e, CStatus* status) {
  uint32_t    bytes = 0;
  const void* data  = MDLTakeRecord(in, &bytes);
  if (!data)
    return 0;
  // A buffer over this one record, so that nothing read below can run on into the next emitter.
  CMDLBuffer rec(data, bytes);
  // The record's size word is already taken, hence the minimum less 4. This one check covers the
  // fixed fields, and GetBlock can then read without testing each; only the spline points need a
  // check of their own, since their number is not known yet.
  if (!MDLNodeFits(rec, RECORD_MINIMUM - 4)) {
    MDLReportOverrun(status, "ParticleEmitters2");
    return -1;
  }
  uint32_t used = 0;
  if (!MDLFileReadGenObject(rec, e, status, &used)) {
    status->Append(2, "Error reading gen object portion of ParticleEmitter2.\n");
    return -1;
  }
  uint32_t blockSize = 0;   // not trusted: the spline count gives the block's length
  rec.Get(blockSize);
  GetBlock(rec, e);
  if (!GetSpline(rec, e)) {
    MDLReportOverrun(status, "ParticleEmitters2");
    return -1;
  }
  // GetSpline leaves the buffer just behind the squirt word, where the track chunks start and run
  // to the end of the record.
  return MDLReadChunks(rec, status, "ParticleEmitters2", [&](uint32_t tag) { return ReadChunk(rec, tag, e, status); })
             ? 1
             : -1;
}

void WriteTrack(CMsgBuffer& out, const VALUE& v, const MDLPARTICLEEMITTER2& e) {
  MDLFileWriteTrack(out, v.tag, e.*v.track);
}

// ---- text ------------------------------------------------------------------------------------

void RegisterItems(TSet& set) {
  MDLFileRegisterTextGenObject(set, 0);
  for (int32_t token : {MDLTOK_EMISSIONRATE, MDLTOK_LATITUDE, MDLTOK_TEXTUREID, MDLTOK_ROWS, MDLTOK_COLUMNS,
                        MDLTOK_TIME})
    set.Register(token, 1, 0);
  for (int32_t token :
       {MDLTOK_GRAVITY, MDLTOK_VISIBILITY, MDLTOK_SEGMENTCOLOR, MDLTOK_PARTICLESCALING, MDLTOK_ALPHA,
        MDLTOK_LIFESPANUVANIM, MDLTOK_DECAYUVANIM, MDLTOK_TAILUVANIM, MDLTOK_TAILDECAYUVANIM, MDLTOK_WIDTH,
        MDLTOK_LINEEMITTER, MDLTOK_TAILLENGTH, MDLTOK_REPLACEABLEID, MDLTOK_UNFOGGED, MDLTOK_MODELSPACE,
        MDLTOK_PARTICLEIVELLIN, MDLTOK_PARTICLEIVELSCALE, MDLTOK_PARTICLEGEOMETRYMDL, MDLTOK_PARTICLERECURSIONMDL,
        MDLTOK_PARTICLETUMBLE, MDLTOK_PARTICLETWINKLEONOFF, MDLTOK_PARTICLETWINKLESCALE, MDLTOK_PARTICLEROTATION,
        MDLTOK_FPS, MDLTOK_DRAG, MDLTOK_WIND, MDLTOK_SPLINE, MDLTOK_PARTICLEZSOURCE, MDLTOK_PARTICLEPROJECT,
        MDLTOK_PARTICLEFOLLOW, MDLTOK_PARTICLEFOLLOWPARAMS})
    set.Register(token, 0, 0);
}

// Gives -1 for a token that names no filter mode. ReadPlainWord takes any result of 0 or more as a
// match, so the mode constants must not be negative.
int32_t FilterModeOf(int32_t token) {
  switch (token) {
    case MDLTOK_BLEND:      return MDLPE2_FILTER_BLEND;
    case MDLTOK_ADDITIVE:   return MDLPE2_FILTER_ADDITIVE;
    case MDLTOK_MODULATE:   return MDLPE2_FILTER_MODULATE;
    case MDLTOK_MODULATE2X: return MDLPE2_FILTER_MODULATE2X;
    case MDLTOK_ALPHAKEY:   return MDLPE2_FILTER_ALPHAKEY;
  }
  return -1;
}

int32_t HeadOrTailOf(int32_t token) {
  switch (token) {
    case MDLTOK_HEAD: return MDLPE2_HEAD;
    case MDLTOK_TAIL: return MDLPE2_TAIL;
    case MDLTOK_BOTH: return MDLPE2_BOTH;
  }
  return -1;
}

// The items read alike with or without "static": flags, Squirt, Type, filter mode, head or tail.
bool ReadPlainWord(CMDLTextReader& reader, int32_t token, MDLPARTICLEEMITTER2* e) {
  for (const FLAGWORD& w : s_flagWords)
    if (w.keyword == token) {
      // Flags are added to those already set, so the node's own flags and earlier words are kept.
      e->flags |= w.flag;
      reader.Expect(',');
      return true;
    }
  if (token == MDLTOK_TYPE) {
    e->emitterType = reader.ReadLong();
  } else if (token == MDLTOK_SQUIRT) {
    // Squirt is a bare word: its presence is the value, and the writer leaves it out when the
    // field is zero.
    e->squirt = 1;
  } else if (int32_t mode = FilterModeOf(token); mode >= 0) {
    e->filterMode = mode;
  } else if (int32_t head = HeadOrTailOf(token); head >= 0) {
    e->headOrTail = head;
  } else {
    return false;
  }
  reader.Expect(',');
  return true;
}

// "{" n integers "}" ",".
void ReadUnsigneds(CMDLTextReader& reader, uint32_t* values, uint32_t n) {
  reader.Expect('{');
  for (uint32_t i = 0; i < n; ++i) {
    if (i)
      reader.Expect(',');
    // The value is read as signed and stored as unsigned, so -1 in the text becomes 4294967295.
    values[i] = (uint32_t)reader.ReadLong();
  }
  reader.Expect('}');
  reader.Expect(',');
}

void ReadFloatList(CMDLTextReader& reader, float* values, uint32_t n) {
  MDLFileReadTextFloats(reader, values, n);
  reader.Expect(',');
}

// "{" three times Color "{" b "," g "," r "}" "," "}" ",".
void ReadSegmentColors(CMDLTextReader& reader, MDLPARTICLEEMITTER2* e) {
  reader.Expect('{');
  // Each of the three colours needs its keyword and a comma behind it, the last one included,
  // which is how WriteTextEmitter prints them.
  for (C3Color& c : e->segmentColor) {
    reader.Expect(MDLTOK_COLOR);
    float v[3] = {};
    MDLFileReadTextFloats(reader, v, 3);
    c = C3Color(v[0], v[1], v[2]);
    reader.Expect(',');
  }
  reader.Expect('}');
  reader.Expect(',');
}

// "{" "{" x "," y "," z "}" "," value "}" ",".
void ReadWind(CMDLTextReader& reader, MDLPARTICLEEMITTER2* e) {
  reader.Expect('{');
  float v[3] = {};
  MDLFileReadTextFloats(reader, v, 3);
  e->wind = C3Vector(v[0], v[1], v[2]);
  reader.Expect(',');
  e->windValue = reader.ReadFloat();
  reader.Expect('}');
  reader.Expect(',');
}

// "{" Bezier Vertices <vector list> "}".
void ReadSpline(CMDLTextReader& reader, MDLPARTICLEEMITTER2* e) {
  reader.Expect('{');
  reader.Expect(MDLTOK_BEZIER);
  reader.Expect(MDLTOK_VERTICES);
  e->splinePoints.SetCount(0);
  MDLFileReadTextVectors(reader, "vertices", &e->splinePoints);
  reader.Expect('}');
}

void ReadPath(CMDLTextReader& reader, char* path) {
  // Without a string the path keeps its earlier content. The copy is bounded by the size of the
  // path field.
  if (const char* text = reader.ReadString())
    YStrCopy(path, text, MDLPE2_PATH_CHARS);
  reader.Expect(',');
}

// The items without "static"; false for a keyword that is none of them.
bool ReadItem(CMDLTextReader& reader, int32_t token, MDLPARTICLEEMITTER2* e) {
  if (const VALUE* v = ValueOf(token)) {
    // The arrow binds tighter than the member pointer operator, so this takes the track member
    // from the row first and then applies it to the emitter.
    MDLFileReadTextTrack(reader, &(e->*v->track));
    return true;
  }
  switch (token) {
    case MDLTOK_VISIBILITY:           MDLFileReadTextTrack(reader, &e->visibility);     return true;
    case MDLTOK_ALPHA: {
      // The emitter keeps the alphas as bytes while ReadUnsigneds fills 32-bit words, so they pass
      // through a temporary array. The cast keeps the low eight bits: 255 stays 255, and 256
      // becomes 0.
      uint32_t a[3] = {};
      ReadUnsigneds(reader, a, 3);
      for (int i = 0; i < 3; ++i)
        e->segmentAlpha[i] = (uint8_t)a[i];
      return true;
    }
    case MDLTOK_LIFESPANUVANIM:       ReadUnsigneds(reader, e->lifeSpanUVAnim, 3);      return true;
    case MDLTOK_DECAYUVANIM:          ReadUnsigneds(reader, e->decayUVAnim, 3);         return true;
    case MDLTOK_TAILUVANIM:           ReadUnsigneds(reader, e->tailUVAnim, 3);          return true;
    case MDLTOK_TAILDECAYUVANIM:      ReadUnsigneds(reader, e->tailDecayUVAnim, 3);     return true;
    case MDLTOK_PARTICLESCALING:      ReadFloatList(reader, e->segmentScaling, 3);      return true;
    case MDLTOK_PARTICLETWINKLESCALE: ReadFloatList(reader, e->twinkleScale, 2);        return true;
    case MDLTOK_PARTICLETUMBLE:       ReadFloatList(reader, e->tumble, 6);              return true;
    case MDLTOK_PARTICLEFOLLOWPARAMS: ReadFloatList(reader, e->followParams, 4);        return true;
    case MDLTOK_SEGMENTCOLOR:         ReadSegmentColors(reader, e);                     return true;
    case MDLTOK_WIND:                 ReadWind(reader, e);                              return true;
    case MDLTOK_SPLINE:               ReadSpline(reader, e);                            return true;
    case MDLTOK_PARTICLEGEOMETRYMDL:  ReadPath(reader, e->geometryMdl);                 return true;
    case MDLTOK_PARTICLERECURSIONMDL: ReadPath(reader, e->recursionMdl);                return true;
    case MDLTOK_ROWS:                 e->rows          = (uint32_t)reader.ReadLong();   break;
    case MDLTOK_COLUMNS:              e->columns       = (uint32_t)reader.ReadLong();   break;
    case MDLTOK_TEXTUREID:            e->textureId     = (uint32_t)reader.ReadLong();   break;
    case MDLTOK_PRIORITYPLANE:        e->priorityPlane = reader.ReadLong();             break;
    case MDLTOK_REPLACEABLEID:        e->replaceableId = (uint32_t)reader.ReadLong();   break;
    case MDLTOK_TAILLENGTH:           e->tailLength    = reader.ReadFloat();            break;
    case MDLTOK_TIME:                 e->time          = reader.ReadFloat();            break;
    case MDLTOK_FPS:                  e->fps           = reader.ReadFloat();            break;
    case MDLTOK_DRAG:                 e->drag          = reader.ReadFloat();            break;
    case MDLTOK_PARTICLEROTATION:     e->particleRotation = reader.ReadFloat();         break;
    case MDLTOK_PARTICLEIVELSCALE:    e->ivelScale     = reader.ReadFloat();            break;
    case MDLTOK_PARTICLETWINKLEONOFF: e->twinkleOnOff  = reader.ReadFloat();            break;
    default:                          return false;
  }
  reader.Expect(',');
  return true;
}

void WriteValue(CMDLTextBuffer& out, const MDLPARTICLEEMITTER2& e, int32_t keyword) {
  // The result is used without a null test, so the keyword must have a row in s_values; all ten
  // that WriteTextEmitter passes do.
  const VALUE* v = ValueOf(keyword);
  MDLFileWriteTextTrackOrStatic(out, "\t", keyword, e.*v->track, &(e.*v->constant), 1);
}

// The reverse of FilterModeOf. A value outside the listed modes, which a binary record may hold,
// is written as Blend, so a filter word is present for each emitter.
const char* FilterModeKeyword(int32_t mode) {
  switch (mode) {
    case MDLPE2_FILTER_ADDITIVE:   return MDLTokenText(MDLTOK_ADDITIVE);
    case MDLPE2_FILTER_MODULATE:   return MDLTokenText(MDLTOK_MODULATE);
    case MDLPE2_FILTER_MODULATE2X: return MDLTokenText(MDLTOK_MODULATE2X);
    case MDLPE2_FILTER_ALPHAKEY:   return MDLTokenText(MDLTOK_ALPHAKEY);
  }
  return MDLTokenText(MDLTOK_BLEND);
}

// As with the filter mode, a value that is not listed falls back to a valid word, here Head.
const char* HeadOrTailKeyword(int32_t value) {
  switch (value) {
    case MDLPE2_TAIL: return MDLTokenText(MDLTOK_TAIL);
    case MDLPE2_BOTH: return MDLTokenText(MDLTOK_BOTH);
  }
  return MDLTokenText(MDLTOK_HEAD);
}

void WriteUVAnim(CMDLTextBuffer& out, int32_t keyword, const uint32_t* uv) {
  out.Append("\t%s {%u, %u, %u},\n", MDLTokenText(keyword), uv[0], uv[1], uv[2]);
}

// The order is fixed for the output only, since the reader takes items as they come. Each line
// must keep the punctuation its reader expects, most of all the comma at the end.
void WriteTextEmitter(CMDLTextBuffer& out, const MDLDATA* mdldata, const MDLPARTICLEEMITTER2& e, int objectIds) {
  MDLFileWriteTextGenObjectHeader(mdldata, &e, MDLTOK_PARTICLEEMITTER2, objectIds, out);
  for (const FLAGWORD& w : s_flagWords)
    if (e.flags & w.flag)
      out.Append("\t%s,\n", MDLTokenText(w.keyword));
  out.Append("\t%s %d,\n", MDLTokenText(MDLTOK_TYPE), e.emitterType);
  for (int32_t keyword : {MDLTOK_SPEED, MDLTOK_VARIATION, MDLTOK_LATITUDE, MDLTOK_LONGITUDE, MDLTOK_GRAVITY})
    WriteValue(out, e, keyword);
  MDLFileWriteTextTrack(out, "\t", MDLTOK_VISIBILITY, e.visibility);
  if (e.squirt)
    out.Append("\t%s,\n", MDLTokenText(MDLTOK_SQUIRT));
  for (int32_t keyword : {MDLTOK_LIFESPAN, MDLTOK_EMISSIONRATE, MDLTOK_WIDTH, MDLTOK_LENGTH, MDLTOK_PARTICLEZSOURCE})
    WriteValue(out, e, keyword);
  out.Append("\t%s,\n", FilterModeKeyword(e.filterMode));
  out.Append("\t%s %u,\n", MDLTokenText(MDLTOK_ROWS), e.rows);
  out.Append("\t%s %u,\n", MDLTokenText(MDLTOK_COLUMNS), e.columns);
  out.Append("\t%s,\n", HeadOrTailKeyword(e.headOrTail));
  out.Append("\t%s %g,\n", MDLTokenText(MDLTOK_TAILLENGTH), e.tailLength);
  out.Append("\t%s %g,\n", MDLTokenText(MDLTOK_TIME), e.time);
  out.Append("\t%s {\n", MDLTokenText(MDLTOK_SEGMENTCOLOR));
  // Text lists blue, green, red, while the binary block stores red, green, blue. A colour with r
  // 1, g 0.5 and b 0 is printed as { 0, 0.5, 1 }.
  for (const C3Color& c : e.segmentColor)
    out.Append("\t\t%s { %g, %g, %g },\n", MDLTokenText(MDLTOK_COLOR), c.b, c.g, c.r);
  out.Append("\t},\n");
  out.Append("\t%s {%u, %u, %u},\n", MDLTokenText(MDLTOK_ALPHA), e.segmentAlpha[0], e.segmentAlpha[1],
             e.segmentAlpha[2]);
  out.Append("\t%s {%g, %g, %g},\n", MDLTokenText(MDLTOK_PARTICLESCALING), e.segmentScaling[0], e.segmentScaling[1],
             e.segmentScaling[2]);
  WriteUVAnim(out, MDLTOK_LIFESPANUVANIM, e.lifeSpanUVAnim);
  WriteUVAnim(out, MDLTOK_DECAYUVANIM, e.decayUVAnim);
  WriteUVAnim(out, MDLTOK_TAILUVANIM, e.tailUVAnim);
  WriteUVAnim(out, MDLTOK_TAILDECAYUVANIM, e.tailDecayUVAnim);
  out.Append("\t%s %u,\n", MDLTokenText(MDLTOK_TEXTUREID), e.textureId);
  // This and the next three items are written only when they differ from zero or from an empty
  // string.
  if (e.priorityPlane)
    out.Append("\t%s %d,\n", MDLTokenText(MDLTOK_PRIORITYPLANE), e.priorityPlane);
  if (e.replaceableId)
    out.Append("\t%s %d,\n", MDLTokenText(MDLTOK_REPLACEABLEID), (int32_t)e.replaceableId);
  if (e.geometryMdl[0])
    out.Append("\t%s \"%s\",\n", MDLTokenText(MDLTOK_PARTICLEGEOMETRYMDL), e.geometryMdl);
  if (e.recursionMdl[0])
    out.Append("\t%s \"%s\",\n", MDLTokenText(MDLTOK_PARTICLERECURSIONMDL), e.recursionMdl);
  // From here on the numbers are printed with six decimals instead of six significant digits, so a
  // value such as 0.0000001 comes out as 0.000000.
  out.Append("\t%s %f,\n", MDLTokenText(MDLTOK_FPS), e.fps);
  out.Append("\t%s %f,\n", MDLTokenText(MDLTOK_PARTICLETWINKLEONOFF), e.twinkleOnOff);
  out.Append("\t%s {%f, %f},\n", MDLTokenText(MDLTOK_PARTICLETWINKLESCALE), e.twinkleScale[0], e.twinkleScale[1]);
  out.Append("\t%s %f,\n", MDLTokenText(MDLTOK_PARTICLEIVELSCALE), e.ivelScale);
  const float* t = e.tumble;
  out.Append("\t%s {%f, %f, %f, %f, %f, %f},\n", MDLTokenText(MDLTOK_PARTICLETUMBLE), t[0], t[1], t[2], t[3], t[4],
             t[5]);
  out.Append("\t%s %f,\n", MDLTokenText(MDLTOK_DRAG), e.drag);
  out.Append("\t%s %f,\n", MDLTokenText(MDLTOK_PARTICLEROTATION), e.particleRotation);
  out.Append("\t%s { { %f, %f, %f }, %f },\n", MDLTokenText(MDLTOK_WIND), e.wind.x, e.wind.y, e.wind.z, e.windValue);
  const float* f = e.followParams;
  out.Append("\t%s { %f, %f, %f, %f },\n", MDLTokenText(MDLTOK_PARTICLEFOLLOWPARAMS), f[0], f[1], f[2], f[3]);
  // The points go to text only for an emitter of the spline type. The binary writer stores
  // whatever points there are, whatever the type, so points held by an emitter of another type are
  // kept in binary but not in text.
  if (e.emitterType == MDLPE2_TYPE_SPLINE) {
    out.Append("%s {\n", MDLTokenText(MDLTOK_SPLINE));
    out.Append("\t%s\n", MDLTokenText(MDLTOK_BEZIER));
    MDLFileWriteTextVectors(e.splinePoints, MDLTOK_VERTICES, out);
    out.Append("}\n");
  }
  MDLFileWriteTextGenObjectTracks(&e, out);
}

}  // namespace

// Must equal the bytes of one record as written below, size word included. The sum is 64 bits wide
// so that the 12 bytes per point cannot wrap for a large count; three points add 36.
uint64_t MDLFileParticleEmitter2Size(const MDLPARTICLEEMITTER2& e) {
  uint64_t size = RECORD_MINIMUM + MDLFileGenObjectSize(&e) + 12 * (uint64_t)e.splinePoints.Count() +
                  MDLFileTrackSize(e.visibility);
  for (const VALUE& v : s_values)
    size += MDLFileTrackSize(e.*v.track);
  return size;
}

// ---- binary ----------------------------------------------------------------------------------

int MDLFileReadParticleEmitters2(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  return MDLReadNodeSection(in, mdldata, mdldata->particleEmitters2, MDLOBJ_RECORD_SIZE + RECORD_MINIMUM,
                            MDLKIND_PARTICLEEMITTER2, "ParticleEmitter2 Section", "Error reading ParticleEmitter2.\n",
                            status, [&](MDLPARTICLEEMITTER2* e) { return ReadRecord(in, e, status); });
}

int MDLFileWriteParticleEmitters2(const MDLDATA* mdldata, CMsgBuffer& out) {
  // Emitters are left out of a model that names an animation file, and the call still succeeds.
  if (mdldata->model.animationFile[0])
    return 1;
  auto write = [&](const MDLPARTICLEEMITTER2& e) {
    MDLFileWriteGenObject(&e, out);
    // The block's length without this word itself, so it grows by 12 for each point: with two
    // points it is 24 more than the constant. ReadRecord skips over the value and goes by the
    // count.
    out.Put(MDLPE2_BLOCK_SIZE + 12 * e.splinePoints.Count());
    PutBlock(out, e);
    // The count has to come right before the points and the squirt word right after them, as
    // GetSpline reads them.
    out.Put(e.splinePoints.Count());
    for (uint32_t p = 0; p < e.splinePoints.Count(); ++p) {
      out.Put(e.splinePoints[p].x);
      out.Put(e.splinePoints[p].y);
      out.Put(e.splinePoints[p].z);
    }
    out.Put(e.squirt);
    // Nine tracks, then visibility, then the rest of the table, now only the life span. Reading
    // goes by tag, so this order matters for the file written and not for ReadChunk.
    for (uint32_t v = 0; v < VALUE_BEFORE_VISIBILITY; ++v)
      WriteTrack(out, s_values[v], e);
    MDLFileWriteTrack(out, MDLTag("KVIS"), e.visibility);
    for (uint32_t v = VALUE_BEFORE_VISIBILITY; v < sizeof s_values / sizeof s_values[0]; ++v)
      WriteTrack(out, s_values[v], e);
  };
  return MDLWriteSizedRecords(out, MDLTag("PRE2"), mdldata->particleEmitters2, MDLFileParticleEmitter2Size,
                              write);
}

// ---- text ------------------------------------------------------------------------------------

int MDLFileReadParticleEmitter2Text(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // The count before New() is the index of the emitter about to be added, and the registration at
  // the end needs it.
  uint32_t             index   = mdldata->particleEmitters2.Count();
  MDLPARTICLEEMITTER2* emitter = mdldata->particleEmitters2.New();
  MDLFileReadTextGenObjectName(reader, emitter);
  TSet set;
  RegisterItems(set);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    int isStatic = 0;
    // Drops a leading "static" and notes it in isStatic; from here token and text stand for the
    // item's own keyword.
    token        = MDLFileReadTextStatic(reader, token, &text, &isStatic);
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    // The order matters: node items first, then the plain words, and each returns true once it has
    // consumed its item. Only what both refuse gets to the split between static and animated
    // below.
    if (MDLFileReadTextGenObject(reader, token, emitter, nullptr, status) || ReadPlainWord(reader, token, emitter))
      continue;
    if (!isStatic) {
      if (!ReadItem(reader, token, emitter))
        reader.ErrorUnexpected(text);
      continue;
    }
    // Only the values in s_values have a constant form. Any other keyword after "static",
    // Visibility or Rows for instance, is reported as unexpected.
    if (const VALUE* v = ValueOf(token)) {
      emitter->*v->constant = reader.ReadFloat();
    } else {
      reader.ErrorUnexpected(text);
    }
    // Shared by both branches, so after an unexpected static item the reader still looks for the
    // comma.
    reader.Expect(',');
  }
  // Tells a block that ended with its brace from one where the tokens ran out, as the loop stops
  // on both.
  reader.ExpectToken('}', token, text);
  MDLFileRegisterTextObject(reader, set, mdldata, emitter, index, MDLKIND_PARTICLEEMITTER2);
  set.ReportMissing(status);
  // Errors met on the way are held by the reader, so one pass can report several before the result
  // is given here.
  return !reader.Failed();
}

int MDLFileWriteParticleEmitters2Text(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  // Worked out once for the whole list and passed to each emitter, so all blocks of this kind
  // treat object ids alike.
  int objectIds = MDLFileWriteObjectIds(mdldata, MDLKIND_PARTICLEEMITTER2);
  for (uint32_t i = 0; i < mdldata->particleEmitters2.Count(); ++i)
    WriteTextEmitter(out, mdldata, mdldata->particleEmitters2[i], objectIds);
  return 1;
}
