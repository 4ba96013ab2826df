/*
 * Reads and writes the head of a model file, in binary and in text: the format version, then the
 * model's name, bounds, flags and object counts, plus the remark lines that open an exported text.
 * The version has to be read before the text model block, which consults it when reserving lists.
 * Counts read here serve only to reserve memory, while counts written come from the lists
 * themselves. The writers put out the current format version whatever version was read.
 */
#include "MDLFile/MDLModel.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "Os/Time.h"
#include "YErr.h"
#include "YStr.h"

#include <initializer_list>

namespace {

constexpr uint32_t MIN_TEXT_ELEMENT = 2;   // characters of the smallest text element

// Collects the axes named between the braces, then picks one mode, the highest winning: roll, then
// pitch, then yaw. "{ Pitch, Yaw }" gives pitch and "{ }" gives yaw. The comma after the closing
// brace is left to the caller.
void ReadGroundTrack(CMDLTextReader& reader, MDLMODELSECTION& model) {
  TSet axes;
  for (int32_t axis : {MDLTOK_PITCH, MDLTOK_YAW, MDLTOK_ROLL})
    axes.Register(axis, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token = reader.NextToken(&text);
  while (token && token != '}') {
    if (token != MDLTOK_PITCH && token != MDLTOK_YAW && token != MDLTOK_ROLL)
      reader.ErrorUnexpected(text);
    else if (!axes.Mark(token))
      reader.ErrorDuplicate(text);
    token = reader.NextToken(&text);
    // Anything but a comma ends the list and stays in token for the check below, which wants '}'.
    // A comma right before the brace passes, since the loop then ends on '}'.
    if (token != ',')
      break;
    token = reader.NextToken(&text);
  }
  reader.ExpectToken('}', token, text);
  uint8_t mode = axes.Found(MDLTOK_ROLL)    ? MDLMODEL_GROUNDTRACK_ROLL
               : axes.Found(MDLTOK_PITCH)   ? MDLMODEL_GROUNDTRACK_PITCH
                                            : MDLMODEL_GROUNDTRACK_YAW;
  model.flags = (uint8_t)((model.flags & ~MDLMODEL_GROUNDTRACK_MASK) | mode);
}

// The counts only size reservations: negative ones are ignored, and none takes more than the
// rest of the text could hold.
void ReserveFromCounts(CMDLTextReader& reader, MDLDATA* mdldata) {
  const MDLMODELSECTION& m    = mdldata->model;
  uint64_t               left = reader.BytesLeft();
  auto cap = [left](int64_t count) { return MDLReserveCap(count, left, MIN_TEXT_ELEMENT); };
  // Summed in 64 bits, as eight 32-bit counts can pass the 32-bit range. Negative ones are left
  // out singly so that they do not eat into the rest: 10 bones and -4 lights reserve for 10 nodes.
  int64_t nodes = 0;
  for (int32_t n : {m.numBones, m.numLights, m.numHelpers, m.numAttachments, m.numParticleEmitters,
                    m.numParticleEmitters2, m.numRibbonEmitters, m.numEvents})
    nodes += n > 0 ? n : 0;
  mdldata->objects.Reserve(cap(nodes), 0);
  // The version decides here, so the version block has to be read before the model block.
  if (mdldata->version < MDLFILE_PIVOT_VERSION)
    mdldata->pivots.Reserve(cap(nodes), 0);
  mdldata->geosets.Reserve(cap(m.numGeosets), 0);
  mdldata->geosetAnims.Reserve(cap(m.numGeosetAnims), 0);
  mdldata->bones.Reserve(cap(m.numBones), 0);
  mdldata->lights.Reserve(cap(m.numLights), 0);
  mdldata->helpers.Reserve(cap(m.numHelpers), 0);
  mdldata->attachments.Reserve(cap(m.numAttachments), 0);
  mdldata->particleEmitters.Reserve(cap(m.numParticleEmitters), 0);
  mdldata->particleEmitters2.Reserve(cap(m.numParticleEmitters2), 0);
  mdldata->ribbonEmitters.Reserve(cap(m.numRibbonEmitters), 0);
  mdldata->events.Reserve(cap(m.numEvents), 0);
}

// One item of the Model block; 0 for a keyword that is not one.
int ReadModelItem(CMDLTextReader& reader, int32_t token, MDLMODELSECTION& m) {
  switch (token) {
    case MDLTOK_NUMGEOSETS:           m.numGeosets           = reader.ReadLong(); break;
    case MDLTOK_NUMGEOSETANIMS:       m.numGeosetAnims       = reader.ReadLong(); break;
    // Both words fill the same field, so when a file has both, the later one stays.
    case MDLTOK_NUMBONES:
    case MDLTOK_NUMMESHES:            m.numBones             = reader.ReadLong(); break;
    case MDLTOK_NUMLIGHTS:            m.numLights            = reader.ReadLong(); break;
    case MDLTOK_NUMHELPERS:           m.numHelpers           = reader.ReadLong(); break;
    case MDLTOK_NUMATTACHMENTS:       m.numAttachments       = reader.ReadLong(); break;
    case MDLTOK_NUMPARTICLEEMITTERS:  m.numParticleEmitters  = reader.ReadLong(); break;
    case MDLTOK_NUMPARTICLEEMITTERS2: m.numParticleEmitters2 = reader.ReadLong(); break;
    case MDLTOK_NUMRIBBONEMITTERS:    m.numRibbonEmitters    = reader.ReadLong(); break;
    case MDLTOK_NUMEVENTS:            m.numEvents            = reader.ReadLong(); break;
    case MDLTOK_MINIMUMEXTENT:        MDLReadTextVector(reader, m.bounds.extentMin); break;
    case MDLTOK_MAXIMUMEXTENT:        MDLReadTextVector(reader, m.bounds.extentMax); break;
    case MDLTOK_BOUNDSRADIUS:         m.bounds.radius        = reader.ReadFloat(); break;
    case MDLTOK_BLENDTIME:            m.blendTime            = (uint32_t)reader.ReadLong(); break;
    case MDLTOK_GROUNDTRACK:          ReadGroundTrack(reader, m); break;
    case MDLTOK_ALWAYSANIMATE:        m.flags |= MDLMODEL_ALWAYSANIMATE; break;
    // A string that cannot be read leaves the old path in place, yet the item still counts as
    // known and the caller goes on to its comma.
    case MDLTOK_ANIMATIONFILE:
      if (const char* name = reader.ReadString())
        YStrCopy(m.animationFile, name, MDL_PATH_CHARS);
      break;
    default:
      return 0;
  }
  return 1;
}

// Lets MDLFileWriteTextModel leave the block out. A name, a path, a flag or one entry in a tested
// list is enough to keep it, and the bounds are compared exactly, so a radius of 0.001 keeps it
// too.
bool ModelBlockEmpty(const MDLDATA* d) {
  const MDLMODELSECTION& m = d->model;
  return !m.name[0] && !m.animationFile[0] && !d->geosets.Count() && !d->helpers.Count() &&
         !d->lights.Count() && !d->bones.Count() && !d->attachments.Count() && !d->particleEmitters.Count() &&
         !d->particleEmitters2.Count() && !d->ribbonEmitters.Count() && !d->events.Count() &&
         m.bounds.extentMin == NQuillan::C3Vector() && m.bounds.extentMax == NQuillan::C3Vector() &&
         m.bounds.radius == 0.0f && !d->sequences.Count() && !m.flags;
}

}  // namespace

// ---- version ---------------------------------------------------------------------------------

int MDLFileReadVersion(CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  if (size != MDLVERSION_SECTION_SIZE || !MDLGet(in, mdldata->version)) {
    status->Append(2, "Invalid VERX section detected in model.\n");
    return 0;
  }
  return 1;
}

int MDLFileWriteVersion(const MDLDATA*, CMsgBuffer& out) {
  MDLBeginSection(out, MDLTag("VERS"), MDLVERSION_SECTION_SIZE);
  // The data's own version is not used: a model read from an older file is written, and labelled,
  // in the current format.
  out.Put(MDLFILE_FORMAT_VERSION);
  return 1;
}

int MDLFileReadTextVersion(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  TSet set;
  set.Register(MDLTOK_FORMATVERSION, 1, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (token != MDLTOK_FORMATVERSION) {
      reader.ErrorUnexpected(text);
      continue;
    }
    // A negative number turns into a huge unsigned one, -1 into 4294967295, and so is refused as
    // too new by the test below.
    mdldata->version = (uint32_t)reader.ReadLong();
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
  set.ReportMissing(status);
  // The comparison waits until the block is closed and applies only if the word was found;
  // otherwise mdldata->version still holds what was there before. A version equal to the current
  // one passes.
  if (set.Found(MDLTOK_FORMATVERSION) && mdldata->version > MDLFILE_FORMAT_VERSION) {
    status->Append(3, "Error: File version (%u) is newer than newest version (%u) supported by app\n",
                   mdldata->version, MDLFILE_FORMAT_VERSION);
    return 0;
  }
  return !reader.Failed();
}

int MDLFileWriteTextVersion(const MDLDATA*, CMDLTextBuffer& out) {
  out.Append("%s {\n", MDLTokenText(MDLTOK_VERSION));
  out.Append("\t%s %d,\n", MDLTokenText(MDLTOK_FORMATVERSION), (int32_t)MDLFILE_FORMAT_VERSION);
  out.Append("}\n");
  return 1;
}

// ---- model -----------------------------------------------------------------------------------

int MDLFileReadModel(CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // One test is on the size the file states, the other on the bytes really there. Both must hold,
  // because the fixed-length reads below are not checked one by one.
  if (size != MDLMODEL_SECTION_SIZE || in.Bytes() < MDLMODEL_SECTION_SIZE) {
    status->Append(2, "Invalid MODL section detected in model.\n");
    return 0;
  }
  MDLMODELSECTION& m = mdldata->model;
  in.GetData(m.name, MDL_NAME_CHARS);
  // The file may fill the whole field with no terminator, so the last character is given up for
  // one; the path below is treated alike.
  m.name[MDL_NAME_CHARS - 1] = 0;
  in.GetData(m.animationFile, MDL_PATH_CHARS);
  m.animationFile[MDL_PATH_CHARS - 1] = 0;
  in.Get(m.bounds.radius);
  MDLGetVector(in, m.bounds.extentMin);
  MDLGetVector(in, m.bounds.extentMax);
  in.Get(m.flags);
  // The count is bounded by the rest of the file and not by this section's buffer, which has no
  // object records in it.
  uint32_t nodes = 0;
  in.Get(nodes);
  // A hint only, and never more than the rest of the file could hold.
  mdldata->objects.Reserve(MDLReserveCap(nodes, MDLFileReadBytesLeft(), MDLOBJ_RECORD_SIZE), 0);
  return 1;
}

int MDLFileWriteModel(const MDLDATA* mdldata, CMsgBuffer& out) {
  const MDLMODELSECTION& m = mdldata->model;
  // Fields go out in the order MDLFileReadModel takes them and must add up to
  // MDLMODEL_SECTION_SIZE, since the reader refuses any other size.
  MDLBeginSection(out, MDLTag("MODL"), MDLMODEL_SECTION_SIZE);
  out.PutData(m.name, MDL_NAME_CHARS, true);
  out.PutData(m.animationFile, MDL_PATH_CHARS, true);
  out.Put(m.bounds.radius);
  MDLPutVector(out, m.bounds.extentMin);
  MDLPutVector(out, m.bounds.extentMax);
  out.Put(m.flags);
  out.Put(mdldata->objects.Count());
  return 1;
}

int MDLFileReadTextModel(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  TSet set;
  for (int32_t token : {MDLTOK_NUMHELPERS, MDLTOK_NUMLIGHTS, MDLTOK_NUMBONES, MDLTOK_MINIMUMEXTENT,
                        MDLTOK_MAXIMUMEXTENT, MDLTOK_BOUNDSRADIUS, MDLTOK_NUMATTACHMENTS, MDLTOK_NUMEVENTS,
                        MDLTOK_NUMPARTICLEEMITTERS, MDLTOK_NUMPARTICLEEMITTERS2, MDLTOK_NUMRIBBONEMITTERS,
                        MDLTOK_GROUNDTRACK})
    set.Register(token, 0, 0);
  MDLMODELSECTION& m = mdldata->model;
  if (const char* name = reader.ReadString())
    YStrCopy(m.name, name, MDL_NAME_CHARS);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (!ReadModelItem(reader, token, m)) {
      reader.ErrorUnexpected(text);
      continue;
    }
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
  set.ReportMissing(status);
  // Done after the block is closed, as the counts may come in any order and the node total needs
  // them all.
  ReserveFromCounts(reader, mdldata);
  return !reader.Failed();
}

int MDLFileWriteTextModel(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  if (ModelBlockEmpty(mdldata))
    return 1;
  const MDLMODELSECTION& m = mdldata->model;
  out.Append("%s \"%s\" {\n", MDLTokenText(MDLTOK_MODEL), m.name);
  // Counts are taken from the lists and not from the num fields that a text read fills, so they
  // match what is in memory even after the lists have changed. A count of zero gets no line.
  const struct {
    int32_t  keyword;
    uint32_t count;
  } counts[] = {
    {MDLTOK_NUMGEOSETS,           mdldata->geosets.Count()},
    {MDLTOK_NUMGEOSETANIMS,       mdldata->geosetAnims.Count()},
    {MDLTOK_NUMHELPERS,           mdldata->helpers.Count()},
    {MDLTOK_NUMLIGHTS,            mdldata->lights.Count()},
    {MDLTOK_NUMBONES,             mdldata->bones.Count()},
    {MDLTOK_NUMATTACHMENTS,       mdldata->attachments.Count()},
    {MDLTOK_NUMPARTICLEEMITTERS,  mdldata->particleEmitters.Count()},
    {MDLTOK_NUMPARTICLEEMITTERS2, mdldata->particleEmitters2.Count()},
    {MDLTOK_NUMRIBBONEMITTERS,    mdldata->ribbonEmitters.Count()},
    {MDLTOK_NUMEVENTS,            mdldata->events.Count()},
  };
  for (const auto& c : counts)
    if (c.count)
      out.Append("\t%s %d,\n", MDLTokenText(c.keyword), (int32_t)c.count);
  MDLWriteTextBounds(out, "\t", m.bounds);
  if (m.animationFile[0])
    out.Append("\t%s \"%s\",\n", MDLTokenText(MDLTOK_ANIMATIONFILE), m.animationFile);
  // These two lines are tied to sequences: a model without any gets neither, whatever its flags.
  if (mdldata->sequences.Count()) {
    const char* track = MDLTokenText(MDLTOK_GROUNDTRACK);
    // A mode is written as its own axis and those below it, and ReadGroundTrack takes the highest:
    // "{ Pitch, Yaw }" has no roll, has pitch, and so gives back the same mode.
    switch (m.flags & MDLMODEL_GROUNDTRACK_MASK) {
      case MDLMODEL_GROUNDTRACK_YAW:
        out.Append("\t%s { %s },\n", track, MDLTokenText(MDLTOK_YAW));
        break;
      case MDLMODEL_GROUNDTRACK_PITCH:
        out.Append("\t%s { %s, %s },\n", track, MDLTokenText(MDLTOK_PITCH), MDLTokenText(MDLTOK_YAW));
        break;
      case MDLMODEL_GROUNDTRACK_ROLL:
        out.Append("\t%s { %s, %s, %s },\n", track, MDLTokenText(MDLTOK_PITCH), MDLTokenText(MDLTOK_YAW),
                   MDLTokenText(MDLTOK_ROLL));
        break;
    }
    if (m.flags & MDLMODEL_ALWAYSANIMATE)
      out.Append("\t%s,\n", MDLTokenText(MDLTOK_ALWAYSANIMATE));
  }
  out.Append("}\n");
  return 1;
}

// ---- text header -----------------------------------------------------------------------------

int MDLFileWriteTextHeader(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  // The macros are expanded when this source is compiled, so the first line dates the program,
  // while "Exported on" dates the export. Two exports of an unchanged model can therefore differ
  // in these lines.
  out.Append("// MDLFile version\t%s\n", __DATE__ " " __TIME__);
  char now[80];
  OsGetCTimeString(now, sizeof now);
  out.Append("// Exported on %s", now);
  if (mdldata->header.exporterName[0])
    out.Append(" by %s", mdldata->header.exporterName);
  out.Append("\n");
  if (mdldata->header.sourceFilename[0])
    out.Append("// SCENE_FILENAME \"%s\"\n", mdldata->header.sourceFilename);
  return 1;
}
