/*
 * Reads and writes the first kind of particle emitter in both model file forms, binary records and
 * text blocks. The binary reader takes one sized record at a time, reads the common node part,
 * then a fixed run of constants, and leaves the rest of the record to tagged track chunks; the
 * binary writer puts out the same sequence, and its record length comes from a separate size
 * function. The text side reads keyword items in whatever order they come and writes them in one
 * fixed order. Both sides fill the same MDLPARTICLEEMITTER, where a value has a constant and a
 * track side by side. A change to the record layout therefore has to be made in the reader, the
 * writer and the size function together.
 */
#include "MDLFile/MDLParticleEmitter.h"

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

// Picks the track by the chunk's tag and hands it to the shared track reader with the message to
// report on failure. The tags must stay the ones MDLFileWriteParticleEmitters writes; a tag
// outside the list gives -1.
int ReadChunk(CMsgBuffer& rec, uint32_t tag, MDLPARTICLEEMITTER* e, CStatus* status) {
  switch (tag) {
    case MDLTag("KPEE"): return MDLReadTrackChunk(rec, &e->emissionRateTrack, status, "Error reading emission rate portion of particle emitter.\n");
    case MDLTag("KPEG"): return MDLReadTrackChunk(rec, &e->gravityTrack, status, "Error reading gravity portion of particle emitter.\n");
    case MDLTag("KPLN"): return MDLReadTrackChunk(rec, &e->longitudeTrack, status, "Error reading longitude portion of particle emitter.\n");
    case MDLTag("KPLT"): return MDLReadTrackChunk(rec, &e->latitudeTrack, status, "Error reading latitude portion of particle emitter.\n");
    case MDLTag("KPEL"): return MDLReadTrackChunk(rec, &e->particle.lifeSpanTrack, status, "Error reading particle life portion of particle emitter.\n");
    case MDLTag("KPES"): return MDLReadTrackChunk(rec, &e->particle.initVelocityTrack, status, "Error reading particle speed portion of particle emitter.\n");
    case MDLTag("KVIS"): return MDLReadTrackChunk(rec, &e->visibility, status, "Error reading visibility keys portion of particle emitter.\n");
  }
  return -1;
}

// 0 when the emitter runs past the section, -1 when it fails inside (reported).
int ReadRecord(CMsgBuffer& in, MDLPARTICLEEMITTER* e, CStatus* status) {
  uint32_t    bytes = 0;
  const void* data  = MDLTakeRecord(in, &bytes);
  if (!data)
    return 0;
  CMDLBuffer rec(data, bytes);
  // MDLPE_FIXED_SIZE counts the record's size word, which is not part of the 284 bytes asked for
  // here. Checking them before the first read lets the constants and the path below be read
  // without a test on each.
  if (!MDLNodeFits(rec, MDLPE_FIXED_SIZE - 4)) {
    MDLReportOverrun(status, "ParticleEmitters");
    return -1;
  }
  uint32_t used = 0;
  if (!MDLFileReadGenObject(rec, e, status, &used)) {
    status->Append(2, "Error reading gen object portion of particle emitter.\n");
    return -1;
  }
  rec.Get(e->emissionRate);
  rec.Get(e->gravity);
  rec.Get(e->longitude);
  rec.Get(e->latitude);
  rec.GetData(e->particle.path, MDLPE_PATH_CHARS);
  // The path fills a fixed field of 260 bytes that need not hold a terminator, so the last byte is
  // forced to zero. At most 259 characters of a path survive, and later code can treat it as a C
  // string.
  e->particle.path[MDLPE_PATH_CHARS - 1] = 0;
  rec.Get(e->particle.lifeSpan);
  rec.Get(e->particle.initVelocity);
  // What is left of the record after the constants is a run of track chunks. The buffer covers
  // this one record, so the chunks are bounded by the emitter and not by the section.
  return MDLReadChunks(rec, status, "ParticleEmitters", [&](uint32_t tag) { return ReadChunk(rec, tag, e, status); })
             ? 1
             : -1;
}

// ---- text ------------------------------------------------------------------------------------

// A value that is a track, or with "static" a constant and a comma.
void ReadValue(CMDLTextReader& reader, int isStatic, MDLFLOATTRACK* track, float* constant) {
  // A track replaces no constant and a constant replaces no track: each form fills its own field.
  // Only the constant form expects the closing comma here.
  if (!isStatic) {
    MDLFileReadTextTrack(reader, track);
    return;
  }
  *constant = reader.ReadFloat();
  reader.Expect(',');
}

// "Particle" after its keyword: "{" LifeSpan, InitVelocity and Path items "}".
void ReadParticle(CMDLTextReader& reader, MDLPARTICLE* particle) {
  // No missing items are reported for this set, so a block without Path or LifeSpan is accepted
  // and leaves the field as it was.
  TSet set;
  for (int32_t token : {MDLTOK_LIFESPAN, MDLTOK_INITVELOCITY, MDLTOK_PATH})
    set.Register(token, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    int isStatic = 0;
    // A leading "static" is taken off here, and token and text then stand for the keyword after
    // it. Later tests and error messages so refer to the item itself.
    token        = MDLFileReadTextStatic(reader, token, &text, &isStatic);
    // A repeated item is reported but still parsed below, which keeps the reader in step with the
    // text.
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (token == MDLTOK_LIFESPAN) {
      ReadValue(reader, isStatic, &particle->lifeSpanTrack, &particle->lifeSpan);
    } else if (token == MDLTOK_INITVELOCITY) {
      // Path has no animated form, so "static Path" does not match the next branch and is reported
      // as unexpected.
      ReadValue(reader, isStatic, &particle->initVelocityTrack, &particle->initVelocity);
    } else if (token == MDLTOK_PATH && !isStatic) {
      if (const char* path = reader.ReadString())
        YStrCopy(particle->path, path, MDLPE_PATH_CHARS);
      reader.Expect(',');
    } else {
      reader.ErrorUnexpected(text);
      reader.Expect(',');
    }
  }
  // The loop also stops on a zero token, so the last token is checked here to tell a closed block
  // from one that broke off.
  reader.ExpectToken('}', token, text);
}

// The emitter's own items; false for a token that is none of them.
bool ReadItem(CMDLTextReader& reader, int32_t token, int isStatic, MDLPARTICLEEMITTER* e) {
  switch (token) {
    case MDLTOK_EMISSIONRATE: ReadValue(reader, isStatic, &e->emissionRateTrack, &e->emissionRate); return true;
    case MDLTOK_GRAVITY:      ReadValue(reader, isStatic, &e->gravityTrack, &e->gravity);           return true;
    case MDLTOK_LONGITUDE:    ReadValue(reader, isStatic, &e->longitudeTrack, &e->longitude);       return true;
    case MDLTOK_LATITUDE:     ReadValue(reader, isStatic, &e->latitudeTrack, &e->latitude);         return true;
  }
  // Visibility exists only as a track and Particle is a block, so neither may follow "static"; the
  // caller reports the false.
  if (isStatic)
    return false;
  if (token == MDLTOK_VISIBILITY) {
    MDLFileReadTextTrack(reader, &e->visibility);
    return true;
  }
  if (token == MDLTOK_PARTICLE) {
    ReadParticle(reader, &e->particle);
    return true;
  }
  return false;
}

void WriteValue(CMDLTextBuffer& out, const char* indent, int32_t keyword, const MDLFLOATTRACK& track, float value) {
  MDLFileWriteTextTrackOrStatic(out, indent, keyword, track, &value, 1);
}

}  // namespace

// Must add up to exactly what the write lambda below puts out. The 288 fixed bytes are the size
// word (4), six floats (24) and the path (260); the node and the seven tracks come on top.
uint32_t MDLFileParticleEmitterSize(const MDLPARTICLEEMITTER& e) {
  return MDLFileGenObjectSize(&e) + MDLPE_FIXED_SIZE + MDLFileTrackSize(e.emissionRateTrack) +
         MDLFileTrackSize(e.gravityTrack) + MDLFileTrackSize(e.longitudeTrack) + MDLFileTrackSize(e.latitudeTrack) +
         MDLFileTrackSize(e.particle.lifeSpanTrack) + MDLFileTrackSize(e.particle.initVelocityTrack) +
         MDLFileTrackSize(e.visibility);
}

// ---- binary ----------------------------------------------------------------------------------

int MDLFileReadParticleEmitters(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  return MDLReadNodeSection(in, mdldata, mdldata->particleEmitters, MDLOBJ_RECORD_SIZE + MDLPE_FIXED_SIZE,
                            MDLKIND_PARTICLEEMITTER, "ParticleEmitter Section", "Error reading particle emitter.\n",
                            status, [&](MDLPARTICLEEMITTER* e) { return ReadRecord(in, e, status); });
}

int MDLFileWriteParticleEmitters(const MDLDATA* mdldata, CMsgBuffer& out) {
  // A model that names an animation file writes no emitters, and this counts as success.
  if (mdldata->model.animationFile[0])
    return 1;
  // The order of these calls is the record layout that ReadRecord expects, since the constants
  // carry no tags. The tracks do carry tags, so they are found by tag when read.
  auto write = [&](const MDLPARTICLEEMITTER& e) {
    MDLFileWriteGenObject(&e, out);
    out.Put(e.emissionRate);
    out.Put(e.gravity);
    out.Put(e.longitude);
    out.Put(e.latitude);
    out.PutData(e.particle.path, MDLPE_PATH_CHARS, true);
    out.Put(e.particle.lifeSpan);
    out.Put(e.particle.initVelocity);
    MDLFileWriteTrack(out, MDLTag("KPEE"), e.emissionRateTrack);
    MDLFileWriteTrack(out, MDLTag("KPEG"), e.gravityTrack);
    MDLFileWriteTrack(out, MDLTag("KPLN"), e.longitudeTrack);
    MDLFileWriteTrack(out, MDLTag("KPLT"), e.latitudeTrack);
    MDLFileWriteTrack(out, MDLTag("KPEL"), e.particle.lifeSpanTrack);
    MDLFileWriteTrack(out, MDLTag("KPES"), e.particle.initVelocityTrack);
    MDLFileWriteTrack(out, MDLTag("KVIS"), e.visibility);
  };
  return MDLWriteSizedRecords(out, MDLTag("PREM"), mdldata->particleEmitters, MDLFileParticleEmitterSize,
                              write);
}

// ---- text ------------------------------------------------------------------------------------

int MDLFileReadParticleEmitterText(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // Taken before New(), so it is the new emitter's own position: with three emitters present, the
  // new one gets index 3.
  uint32_t            index   = mdldata->particleEmitters.Count();
  MDLPARTICLEEMITTER* emitter = mdldata->particleEmitters.New();
  MDLFileReadTextGenObjectName(reader, emitter);
  TSet set;
  MDLFileRegisterTextGenObject(set, 0);
  for (int32_t token : {MDLTOK_EMISSIONRATE, MDLTOK_GRAVITY, MDLTOK_LATITUDE, MDLTOK_LONGITUDE, MDLTOK_PARTICLE})
    set.Register(token, 1, 0);
  set.Register(MDLTOK_VISIBILITY, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    int isStatic = 0;
    token        = MDLFileReadTextStatic(reader, token, &text, &isStatic);
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    // The items common to all nodes are tried first; true means the item has been consumed.
    if (MDLFileReadTextGenObject(reader, token, emitter, nullptr, status))
      continue;
    if (token == MDLTOK_EMITTERUSESMDL || token == MDLTOK_EMITTERUSESTGA) {
      emitter->flags |= token == MDLTOK_EMITTERUSESMDL ? MDLPE_USES_MDL : MDLPE_USES_TGA;
      reader.Expect(',');
      continue;
    }
    if (ReadItem(reader, token, isStatic, emitter))
      continue;
    reader.ErrorUnexpected(text);
    if (isStatic)
      reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
  MDLFileRegisterTextObject(reader, set, mdldata, emitter, index, MDLKIND_PARTICLEEMITTER);
  // Can run only after the loop, when each item present has been marked.
  set.ReportMissing(status);
  // Syntax errors do not stop the parse at once; they collect in the reader, and the result is
  // settled here.
  return !reader.Failed();
}

int MDLFileWriteParticleEmittersText(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  int objectIds = MDLFileWriteObjectIds(mdldata, MDLKIND_PARTICLEEMITTER);
  for (uint32_t i = 0; i < mdldata->particleEmitters.Count(); ++i) {
    const MDLPARTICLEEMITTER& e = mdldata->particleEmitters[i];
    MDLFileWriteTextGenObjectHeader(mdldata, &e, MDLTOK_PARTICLEEMITTER, objectIds, out);
    // One of the two words is written for each emitter: the texture word if its bit is set,
    // otherwise the model word, even when neither bit is set.
    out.Append("\t%s,\n", MDLTokenText(e.flags & MDLPE_USES_TGA ? MDLTOK_EMITTERUSESTGA : MDLTOK_EMITTERUSESMDL));
    WriteValue(out, "\t", MDLTOK_EMISSIONRATE, e.emissionRateTrack, e.emissionRate);
    WriteValue(out, "\t", MDLTOK_GRAVITY, e.gravityTrack, e.gravity);
    WriteValue(out, "\t", MDLTOK_LONGITUDE, e.longitudeTrack, e.longitude);
    WriteValue(out, "\t", MDLTOK_LATITUDE, e.latitudeTrack, e.latitude);
    MDLFileWriteTextTrack(out, "\t", MDLTOK_VISIBILITY, e.visibility);
    out.Append("\t%s {\n", MDLTokenText(MDLTOK_PARTICLE));
    WriteValue(out, "\t\t", MDLTOK_LIFESPAN, e.particle.lifeSpanTrack, e.particle.lifeSpan);
    WriteValue(out, "\t\t", MDLTOK_INITVELOCITY, e.particle.initVelocityTrack, e.particle.initVelocity);
    // An empty path is left out, and ReadParticle accepts a block without one.
    if (e.particle.path[0])
      out.Append("\t\t%s \"%s\",\n", MDLTokenText(MDLTOK_PATH), e.particle.path);
    out.Append("\t}\n");
    MDLFileWriteTextGenObjectTracks(&e, out);
  }
  return 1;
}
