/*
 * Moves lights between the light array in MDLDATA and two file forms, binary records and text
 * blocks. A binary record is a run of fixed fields followed by tagged track chunks, while a text
 * item is either a track or a "static" constant. In both forms the part shared with other nodes
 * goes through the gen object functions and the light's own values are handled here. Both readers
 * look at mdldata->version, which must therefore be set first: it decides whether ambient values
 * stand apart from the plain ones. Both writers put out no lights and still return 1 when
 * animationFile is not empty.
 */
#include "MDLFile/MDLLight.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLPivot.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"

#include <initializer_list>

using NQuillan::C3Color;

namespace {

// Each of these texts serves both the plain and the ambient track, so the message alone does not
// tell which of the two failed.
constexpr const char* MSG_COLOR     = "Error reading light color keys.\n";
constexpr const char* MSG_INTENSITY = "Error reading light intensity keys.\n";

// Constant colours are stored red, green, blue: the reverse of the record's order.
void GetColor(CMsgBuffer& in, C3Color& c) {
  in.Get(c.r);
  in.Get(c.g);
  in.Get(c.b);
}

// Must mirror GetColor. Red 1, green 0.5, blue 0 goes out as 1, 0.5, 0, whereas the text form
// lists the same colour as 0, 0.5, 1.
void PutColor(CMsgBuffer& out, const C3Color& c) {
  out.Put(c.r);
  out.Put(c.g);
  out.Put(c.b);
}

// Called back by MDLReadChunks for a tag found behind the fixed fields. The tag alone picks the
// track, so this function needs no particular chunk order; a tag that is none of the light's gives
// -1.
int ReadChunk(CMsgBuffer& rec, uint32_t tag, MDLLIGHTSECTION* light, CStatus* status) {
  switch (tag) {
    case MDLTag("KLAS"): return MDLReadTrackChunk(rec, &light->attenuationStartTrack, status, "Error reading light attenstart keys.\n");
    case MDLTag("KLAE"): return MDLReadTrackChunk(rec, &light->attenuationEndTrack, status, "Error reading light attenend keys.\n");
    case MDLTag("KLAC"): return MDLReadTrackChunk(rec, &light->colorTrack, status, MSG_COLOR);
    case MDLTag("KLAI"): return MDLReadTrackChunk(rec, &light->intensityTrack, status, MSG_INTENSITY);
    case MDLTag("KLBC"): return MDLReadTrackChunk(rec, &light->ambColorTrack, status, MSG_COLOR);
    case MDLTag("KLBI"): return MDLReadTrackChunk(rec, &light->ambIntensityTrack, status, MSG_INTENSITY);
    // The visibility track reports the intensity text.
    case MDLTag("KVIS"): return MDLReadTrackChunk(rec, &light->visibility, status, MSG_INTENSITY);
  }
  return -1;
}

// One record; 0 once its failure is reported.
int ReadRecord(CMsgBuffer& in, MDLLIGHTSECTION* light, uint32_t version, CStatus* status) {
  uint32_t    bytes = 0;
  const void* data  = MDLTakeRecord(in, &bytes);
  if (!data) {
    MDLReportOverrun(status, "Light");
    return 0;
  }
  // Reading goes through a buffer over this record's bytes alone, so the chunk loop below ends
  // with the record and not with the section.
  CMDLBuffer rec(data, bytes);
  uint32_t   fixed = MDLLIGHT_FIXED_SIZE + (version >= MDLLIGHT_AMBIENT_VERSION ? MDLLIGHT_AMBIENT_SIZE : 0);
  // The results of the Get calls below are not tested, so the room for the node part and the fixed
  // fields has to be established here, before the first of them.
  if (!MDLNodeFits(rec, fixed)) {
    MDLReportOverrun(status, "Lights");
    return 0;
  }
  uint32_t used = 0;
  if (!MDLFileReadGenObject(rec, light, status, &used)) {
    status->Append(2, "Error reading gen object portion of light.\n");
    return 0;
  }
  // The number is stored without a range check; TypeKeyword copes with unknown values when the
  // light is written as text.
  rec.Get(light->type);
  rec.Get(light->attenuationStart);
  rec.Get(light->attenuationEnd);
  GetColor(rec, light->color);
  rec.Get(light->intensity);
  // Records of older versions go straight from intensity to the chunks. Reading ambient values
  // there would consume chunk bytes; ambColor and ambIntensity keep what they held before.
  if (version >= MDLLIGHT_AMBIENT_VERSION) {
    GetColor(rec, light->ambColor);
    rec.Get(light->ambIntensity);
  }
  return MDLReadChunks(rec, status, "Lights", [&](uint32_t tag) { return ReadChunk(rec, tag, light, status); });
}

// ---- text ------------------------------------------------------------------------------------

bool TakesStatic(int32_t token) {
  // These are the items with both a track and a constant. Visibility is left out because the light
  // has no constant for it.
  switch (token) {
    case MDLTOK_AMBCOLOR: case MDLTOK_AMBINTENSITY: case MDLTOK_ATTENUATIONSTART:
    case MDLTOK_ATTENUATIONEND: case MDLTOK_COLOR: case MDLTOK_INTENSITY:
      return true;
  }
  return false;
}

// The caller takes a result of 0 or more as a type, so -1 is free to mean that the token is no
// type keyword.
int TypeOf(int32_t token) {
  switch (token) {
    case MDLTOK_OMNIDIRECTIONAL: return MDLLIGHT_OMNIDIRECTIONAL;
    case MDLTOK_DIRECTIONAL:     return MDLLIGHT_DIRECTIONAL;
    case MDLTOK_AMBIENT:         return MDLLIGHT_AMBIENT;
  }
  return -1;
}

// A float value: its track, or with "static" its constant and a comma.
void ReadFloatValue(CMDLTextReader& reader, int isStatic, MDLFLOATTRACK* track, float* constant) {
  if (!isStatic) {
    MDLFileReadTextTrack(reader, track);
    return;
  }
  *constant = reader.ReadFloat();
  reader.Expect(',');
}

void ReadColorValue(CMDLTextReader& reader, int isStatic, MDLCOLORTRACK* track, C3Color* constant) {
  if (!isStatic) {
    MDLFileReadTextTrack(reader, track);
    return;
  }
  // Starts at zero so that the colour is defined even if a failed read leaves numbers unset.
  float c[3] = {};
  MDLFileReadTextFloats(reader, c, 3);
  *constant = C3Color(c[0], c[1], c[2]);
  reader.Expect(',');
}

// The light's own items; false for a token that is none of them.
bool ReadLightItem(CMDLTextReader& reader, int32_t token, int isStatic, bool oldAmbient, MDLLIGHTSECTION* light) {
  // Older files give an ambient light's values under the plain keywords.
  if (oldAmbient && token == MDLTOK_COLOR)
    token = MDLTOK_AMBCOLOR;
  else if (oldAmbient && token == MDLTOK_INTENSITY)
    token = MDLTOK_AMBINTENSITY;
  // The token was replaced in a local copy after the caller had marked it, so the duplicate check
  // still sees the keyword as written. In an old ambient light, "static" intensity 0.5 sets
  // ambIntensity to 0.5 and leaves intensity alone.
  switch (token) {
    case MDLTOK_ATTENUATIONSTART: ReadFloatValue(reader, isStatic, &light->attenuationStartTrack, &light->attenuationStart); return true;
    case MDLTOK_ATTENUATIONEND:   ReadFloatValue(reader, isStatic, &light->attenuationEndTrack, &light->attenuationEnd);     return true;
    case MDLTOK_INTENSITY:        ReadFloatValue(reader, isStatic, &light->intensityTrack, &light->intensity);               return true;
    case MDLTOK_AMBINTENSITY:     ReadFloatValue(reader, isStatic, &light->ambIntensityTrack, &light->ambIntensity);         return true;
    case MDLTOK_COLOR:            ReadColorValue(reader, isStatic, &light->colorTrack, &light->color);                       return true;
    case MDLTOK_AMBCOLOR:         ReadColorValue(reader, isStatic, &light->ambColorTrack, &light->ambColor);                 return true;
    case MDLTOK_VISIBILITY:       MDLFileReadTextTrack(reader, &light->visibility);                                          return true;
  }
  return false;
}

// Must run before the first Mark of a block. A new light keyword needs an entry here as well as a
// case in ReadLightItem or TypeOf.
void RegisterLightItems(TSet& set, int withPivot) {
  MDLFileRegisterTextGenObject(set, withPivot);
  for (int32_t token : {MDLTOK_ATTENUATIONSTART, MDLTOK_ATTENUATIONEND, MDLTOK_INTENSITY, MDLTOK_COLOR})
    set.Register(token, 1, 0);
  for (int32_t token : {MDLTOK_AMBINTENSITY, MDLTOK_AMBCOLOR, MDLTOK_VISIBILITY, MDLTOK_AMBIENT, MDLTOK_DIRECTIONAL,
                        MDLTOK_OMNIDIRECTIONAL})
    set.Register(token, 0, 0);
}

// A type without a case here, including an unknown number from a binary record, is written as
// omnidirectional.
const char* TypeKeyword(int32_t type) {
  switch (type) {
    case MDLLIGHT_DIRECTIONAL: return MDLTokenText(MDLTOK_DIRECTIONAL);
    case MDLLIGHT_AMBIENT:     return MDLTokenText(MDLTOK_AMBIENT);
  }
  return MDLTokenText(MDLTOK_OMNIDIRECTIONAL);
}

void WriteColor(CMDLTextBuffer& out, int32_t keyword, const MDLCOLORTRACK& track, const C3Color& c) {
  // Blue comes first in text, unlike PutColor. The constant is used only when the track has no
  // keys.
  const float values[3] = {c.b, c.g, c.r};
  MDLFileWriteTextTrackOrStatic(out, "\t", keyword, track, values, 3);
}

void WriteFloat(CMDLTextBuffer& out, int32_t keyword, const MDLFLOATTRACK& track, float value) {
  MDLFileWriteTextTrackOrStatic(out, "\t", keyword, track, &value, 1);
}

}  // namespace

// ---- binary ----------------------------------------------------------------------------------

uint32_t MDLFileLightSize(const MDLLIGHTSECTION& l) {
  // Must match what the writer puts out, so a field or track added to one has to be added to the
  // other. The ambient fields are counted whatever the version. An empty track adds 0; three keys
  // of 8 bytes would add 16 + 3 x 8 = 40.
  return 4 + MDLFileGenObjectSize(&l) + MDLLIGHT_FIXED_SIZE + MDLLIGHT_AMBIENT_SIZE +
         MDLFileTrackSize(l.attenuationStartTrack) + MDLFileTrackSize(l.attenuationEndTrack) +
         MDLFileTrackSize(l.colorTrack) + MDLFileTrackSize(l.intensityTrack) + MDLFileTrackSize(l.ambColorTrack) +
         MDLFileTrackSize(l.ambIntensityTrack) + MDLFileTrackSize(l.visibility);
}

int MDLFileReadLights(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // The size passed here leaves out the ambient fields, since older records lack them; ReadRecord
  // makes the check that depends on the version. Its 0 for failure is turned into the -1 used by
  // this callback.
  return MDLReadNodeSection(in, mdldata, mdldata->lights, 4 + MDLOBJ_RECORD_SIZE + MDLLIGHT_FIXED_SIZE, MDLKIND_LIGHT,
                            "Light", "Error reading light section.\n", status,
                            [&](MDLLIGHTSECTION* l) { return ReadRecord(in, l, mdldata->version, status) ? 1 : -1; });
}

int MDLFileWriteLights(const MDLDATA* mdldata, CMsgBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  // The order of the fixed fields must be the one ReadRecord reads, as nothing in the record
  // labels them. The tracks carry tags, and those without keys leave no bytes.
  auto write = [&](const MDLLIGHTSECTION& l) {
    MDLFileWriteGenObject(&l, out);
    out.Put(l.type);
    out.Put(l.attenuationStart);
    out.Put(l.attenuationEnd);
    PutColor(out, l.color);
    out.Put(l.intensity);
    PutColor(out, l.ambColor);
    out.Put(l.ambIntensity);
    MDLFileWriteTrack(out, MDLTag("KLAS"), l.attenuationStartTrack);
    MDLFileWriteTrack(out, MDLTag("KLAE"), l.attenuationEndTrack);
    MDLFileWriteTrack(out, MDLTag("KLAC"), l.colorTrack);
    MDLFileWriteTrack(out, MDLTag("KLAI"), l.intensityTrack);
    MDLFileWriteTrack(out, MDLTag("KLBC"), l.ambColorTrack);
    MDLFileWriteTrack(out, MDLTag("KLBI"), l.ambIntensityTrack);
    MDLFileWriteTrack(out, MDLTag("KVIS"), l.visibility);
  };
  return MDLWriteSizedRecords(out, MDLTag("LITE"), mdldata->lights, MDLFileLightSize, write);
}

// ---- text ------------------------------------------------------------------------------------

int MDLFileReadLightText(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // The index is taken before New so that it names the new light, and the pointer only afterwards,
  // because growing the array may move its elements.
  uint32_t index = mdldata->lights.Count();
  mdldata->lights.New();
  int32_t          pivot = MDLFileAddTextPivot(mdldata);
  MDLLIGHTSECTION* light = &mdldata->lights[index];
  bool             old   = mdldata->version < MDLLIGHT_AMBIENT_VERSION;
  MDLFileReadTextGenObjectName(reader, light);
  TSet set;
  RegisterLightItems(set, pivot >= 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    int isStatic = 0;
    // A "static" prefix is consumed here and the keyword behind it returned, so a constant and a
    // track for the same item count as duplicates of each other.
    token        = MDLFileReadTextStatic(reader, token, &text, &isStatic);
    bool refused = isStatic && !TakesStatic(token);
    // The error is reported but parsing goes on, so that later mistakes in the block are found
    // too. "static" visibility, for example, is still read as a track.
    if (refused) {
      reader.ErrorUnexpected(text);
      isStatic = 0;
    }
    // Marking comes before the handlers so that node items, types and light values are all
    // checked. A duplicate is still parsed, which keeps the reader in step with the text.
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (MDLFileReadTextGenObject(reader, token, light, MDLFileTextPivot(mdldata, pivot), status))
      continue;
    if (int type = TypeOf(token); type >= 0) {
      light->type = type;
      reader.Expect(',');
      continue;
    }
    // The type is tested as it stands at this item: in older versions the ambient keyword must
    // come before colour and intensity for them to land in the ambient fields.
    if (ReadLightItem(reader, token, isStatic, old && light->type == MDLLIGHT_AMBIENT, light))
      continue;
    // A refused token has already been reported, so only its comma is expected here instead of
    // raising a second error for it.
    if (refused)
      reader.Expect(',');
    else
      reader.ErrorUnexpected(text);
  }
  // The loop also stops on a zero token, so this is where a block without its closing brace is
  // caught.
  reader.ExpectToken('}', token, text);
  MDLFileRegisterTextObject(reader, set, mdldata, light, index, MDLKIND_LIGHT);
  set.ReportMissing(status);
  return !reader.Failed();
}

int MDLFileWriteLightsText(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  int objectIds = MDLFileWriteObjectIds(mdldata, MDLKIND_LIGHT);
  for (uint32_t i = 0; i < mdldata->lights.Count(); ++i) {
    const MDLLIGHTSECTION& l = mdldata->lights[i];
    MDLFileWriteTextGenObjectHeader(mdldata, &l, MDLTOK_LIGHT, objectIds, out);
    // The type precedes the values, the order on which the reader's handling of older ambient
    // lights depends.
    out.Append("\t%s,\n", TypeKeyword(l.type));
    WriteFloat(out, MDLTOK_ATTENUATIONSTART, l.attenuationStartTrack, l.attenuationStart);
    WriteFloat(out, MDLTOK_ATTENUATIONEND, l.attenuationEndTrack, l.attenuationEnd);
    WriteFloat(out, MDLTOK_INTENSITY, l.intensityTrack, l.intensity);
    WriteColor(out, MDLTOK_COLOR, l.colorTrack, l.color);
    WriteFloat(out, MDLTOK_AMBINTENSITY, l.ambIntensityTrack, l.ambIntensity);
    WriteColor(out, MDLTOK_AMBCOLOR, l.ambColorTrack, l.ambColor);
    // Without keys this writes nothing, as visibility has no constant to fall back on.
    MDLFileWriteTextTrack(out, "\t", MDLTOK_VISIBILITY, l.visibility);
    MDLFileWriteTextGenObjectTracks(&l, out);
  }
  return 1;
}
