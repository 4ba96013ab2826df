/*
 * Carries a model's materials between mdldata->materials and two file forms, sized binary records
 * and nested text blocks. The binary reader cuts a bounded buffer for each material and again for
 * each layer, so a wrong size is caught at its own level, while the text reader goes keyword by
 * keyword and reports errors on the way. The binary writer depends on the size functions agreeing
 * byte for byte with what is put. Text parsing needs mdldata->version set beforehand, since it
 * decides how a texture id is read.
 */
#include "MDLFile/MDLMaterial.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"

#include <initializer_list>

namespace {

struct FLAGWORD {
  int32_t  keyword;
  uint32_t flag;
};

// Shading flags written to text, in this order; the wrap flags have no text form.
const FLAGWORD s_shadingWords[] = {
  {MDLTOK_UNSHADED,    MDLLAYER_UNSHADED},
  {MDLTOK_SPHEREENVMAP, MDLLAYER_SPHEREENVMAP},
  {MDLTOK_TWOSIDED,    MDLLAYER_TWOSIDED},
  {MDLTOK_UNFOGGED,    MDLLAYER_UNFOGGED},
  {MDLTOK_NODEPTHTEST, MDLLAYER_NODEPTHTEST},
  {MDLTOK_NODEPTHSET,  MDLLAYER_NODEPTHSET},
};

// Indexed by filter mode, so the order must follow the MDLFILTER_ values: entry 2 is Blend because
// MDLFILTER_BLEND is 2. The text reader searches it for a word and stores the index; the text
// writer goes from index to word.
const int32_t s_filterWords[MDLFILTER_COUNT] = {
  MDLTOK_NONE, MDLTOK_TRANSPARENT, MDLTOK_BLEND, MDLTOK_ADDITIVE, MDLTOK_ADDALPHA, MDLTOK_MODULATE,
  MDLTOK_MODULATE2X,
};

// Returns 0 for a token that is no shading flag, which works as a test because every flag has a
// bit set. The wrap words are matched outside the table, so they are read from text although the
// writer leaves them out.
uint32_t ShadingFlagOf(int32_t token) {
  for (const FLAGWORD& w : s_shadingWords)
    if (w.keyword == token)
      return w.flag;
  if (token == MDLTOK_WRAPWIDTH)
    return MDLLAYER_WRAPWIDTH;
  if (token == MDLTOK_WRAPHEIGHT)
    return MDLLAYER_WRAPHEIGHT;
  return 0;
}

void ReportOverran(CStatus* status, const char* what) {
  MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, what);
}

bool IsAnimated(const MDLTEXLAYER& layer) {
  return layer.alpha.Count() || layer.textureIdTrack.Count();
}

// ---- binary ----------------------------------------------------------------------------------

// One chunk of a layer's track area; false when the layer fails.
bool ReadLayerChunk(CMsgBuffer& lay, MDLTEXLAYER* layer) {
  uint32_t tag = 0;
  if (!MDLGet(lay, tag))
    return false;
  if (tag == MDLTag("KMTA"))
    return MDLFileReadTrackOrEmpty(lay, &layer->alpha);
  if (tag == MDLTag("KMTF"))
    return MDLFileReadTrackOrEmpty(lay, &layer->textureIdTrack);
  return MDLSkipChunk(lay);
}

int ReadLayer(CMsgBuffer& rec, MDLTEXLAYER* layer, CStatus* status) {
  uint32_t size = 0;
  // The size counts its own four bytes. Testing for less than 4 first keeps size - 4 from
  // wrapping: a size of 2 would otherwise become 4294967294.
  if (!MDLGet(rec, size) || size < 4 || size - 4 > rec.Bytes()) {
    ReportOverran(status, "Material");
    return 0;
  }
  // The six Gets below rely on this test: the smallest size accepted, 28, leaves 28 - 4 = 24
  // bytes, exactly six four-byte fields. Whatever lies beyond them is track chunks.
  if (size < MDLLAYER_FIXED_SIZE) {
    ReportOverran(status, "TexLayer");
    return 0;
  }
  CMDLBuffer lay(MDLTake(rec, size - 4), size - 4);
  lay.Get(layer->filterMode);
  lay.Get(layer->shadingFlags);
  lay.Get(layer->textureId);
  lay.Get(layer->textureAnimId);
  lay.Get(layer->coordId);
  lay.Get(layer->staticAlpha);
  while (lay.Bytes())
    if (!ReadLayerChunk(lay, layer)) {
      ReportOverran(status, "TexLayer");
      return 0;
    }
  return 1;
}

int ReadMaterial(CMsgBuffer& in, MDLMATERIALSECTION* material, CStatus* status) {
  uint32_t size = 0;
  if (!MDLGet(in, size) || size < 4 || size - 4 > in.Bytes()) {
    ReportOverran(status, "MaterialSection");
    return 0;
  }
  CMDLBuffer rec(MDLTake(in, size - 4), size - 4);
  // The product below is taken in 64 bits because the count comes from the file: 2^30 layers times
  // 28 is 7 * 2^32, which would be 0 in 32 bits and pass the test.
  uint32_t   layers = 0;
  // The layer list is sized only once every layer's fixed part is known to be in the record.
  if (!MDLGet(rec, material->priorityPlane) || !MDLGet(rec, layers) ||
      (uint64_t)layers * MDLLAYER_FIXED_SIZE > rec.Bytes()) {
    ReportOverran(status, "Material");
    return 0;
  }
  material->layers.SetCount(layers);
  for (uint32_t i = 0; i < layers; ++i)
    if (!ReadLayer(rec, &material->layers[i], status))
      return 0;
  // Bytes after the last layer belong to no layer: the sizes disagree.
  if (rec.Bytes()) {
    ReportOverran(status, "Material");
    return 0;
  }
  return 1;
}

void WriteLayer(CMsgBuffer& out, const MDLTEXLAYER& layer) {
  // The size goes first, so MDLFileLayerSize has to match the puts below: a field added here also
  // needs MDLLAYER_FIXED_SIZE raised and a read in ReadLayer.
  out.Put(MDLFileLayerSize(layer));
  out.Put(layer.filterMode);
  out.Put(layer.shadingFlags);
  out.Put(layer.textureId);
  out.Put(layer.textureAnimId);
  // The flag decides over the stored set: a sphere-mapped layer goes out with -1 even if coordId
  // holds 0.
  out.Put((layer.shadingFlags & MDLLAYER_SPHEREENVMAP) ? -1 : layer.coordId);
  out.Put(layer.staticAlpha);
  MDLFileWriteTrack(out, MDLTag("KMTA"), layer.alpha);
  MDLFileWriteTrack(out, MDLTag("KMTF"), layer.textureIdTrack);
}

// ---- text ------------------------------------------------------------------------------------

void ReadFilterMode(CMDLTextReader& reader, MDLTEXLAYER* layer) {
  const char* text;
  int32_t     token = reader.NextToken(&text);
  for (uint32_t mode = 0; mode < MDLFILTER_COUNT; ++mode)
    if (s_filterWords[mode] == token) {
      layer->filterMode = mode;
      return;
    }
  reader.ErrorUnexpected(text);
  layer->filterMode = MDLFILTER_NONE;
}

// One item of a "Layer" block, its "," included; "static" has been read when isStatic is set.
void ReadLayerItem(CMDLTextReader& reader, const MDLDATA* mdldata, int32_t token, const char* text, int isStatic,
                   MDLTEXLAYER* layer) {
  if (uint32_t flag = ShadingFlagOf(token)) {
    layer->shadingFlags |= flag;
    if (flag == MDLLAYER_SPHEREENVMAP)
      layer->coordId = -1;
    reader.Expect(',');
    return;
  }
  switch (token) {
    case MDLTOK_FILTERMODE:
      ReadFilterMode(reader, layer);
      break;
    case MDLTOK_TEXTUREID:
      // From version 800 the plain form is a track of texture ids.
      if (!isStatic && mdldata->version >= MDLFILE_TEXTUREID_VERSION) {
        // The track reader takes the item to its end, so the return skips the Expect(',') after
        // the switch; the alpha track does the same.
        MDLFileReadTextTrack(reader, &layer->textureIdTrack);
        return;
      }
      // Reached with "static" in front or in an older file: "TextureID 3," is id 3 in version 700,
      // while "static TextureID 3," is id 3 in either version.
      layer->textureId = (uint32_t)reader.ReadLong();
      break;
    case MDLTOK_TVERTEXANIMID:
      layer->textureAnimId = reader.ReadLong();
      break;
    case MDLTOK_COORDID:
      layer->coordId = reader.ReadLong();
      break;
    case MDLTOK_ALPHA:
      if (!isStatic) {
        MDLFileReadTextTrack(reader, &layer->alpha);
        return;
      }
      layer->staticAlpha = reader.ReadFloat();
      break;
    default:
      reader.ErrorUnexpected(text);
      return;
  }
  reader.Expect(',');
}

void ReadTextLayer(CMDLTextReader& reader, const MDLDATA* mdldata, MDLTEXLAYER* layer, CStatus* status) {
  TSet set;
  set.Register(MDLTOK_FILTERMODE, 0, 0);
  for (const FLAGWORD& w : s_shadingWords)
    set.Register(w.keyword, 0, 0);
  set.Register(MDLTOK_TEXTUREID, 1, 0);
  set.Register(MDLTOK_TVERTEXANIMID, 0, 0);
  set.Register(MDLTOK_COORDID, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    int isStatic = 0;
    token        = MDLFileReadTextStatic(reader, token, &text, &isStatic);
    if (isStatic && token != MDLTOK_ALPHA && token != MDLTOK_TEXTUREID) {
      reader.ErrorUnexpected(text);
      continue;
    }
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    ReadLayerItem(reader, mdldata, token, text, isStatic, layer);
  }
  reader.ExpectToken('}', token, text);
  set.ReportMissing(status);
}

void ReadTextMaterial(CMDLTextReader& reader, const MDLDATA* mdldata, MDLMATERIALSECTION* material,
                      CStatus* status) {
  TSet set;
  set.Register(MDLTOK_LAYER, 1, 1);
  for (int32_t token : {MDLTOK_PRIORITYPLANE, MDLTOK_CONSTANTCOLOR, MDLTOK_SORTPRIMSNEARZ, MDLTOK_SORTPRIMSFARZ})
    set.Register(token, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    switch (token) {
      case MDLTOK_LAYER:
        // A layer block closes with '}' and no comma, so it skips the Expect(',') that ends the
        // other items.
        ReadTextLayer(reader, mdldata, material->layers.New(), status);
        continue;
      case MDLTOK_PRIORITYPLANE:
        material->priorityPlane = reader.ReadLong();
        break;
      // Accepted and not kept.
      case MDLTOK_CONSTANTCOLOR: case MDLTOK_SORTPRIMSNEARZ: case MDLTOK_SORTPRIMSFARZ:
      case MDLTOK_FULLRESOLUTION: case MDLTOK_TWOSIDED: case MDLTOK_UNFOGGED:
        break;
      default:
        reader.ErrorUnexpected(text);
        continue;
    }
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
  set.ReportMissing(status);
}

void WriteTextLayer(CMDLTextBuffer& out, const MDLTEXLAYER& layer, bool writeCoordIds) {
  out.Append("\t\t%s {\n", MDLTokenText(MDLTOK_LAYER));
  // The binary reader stores the mode as found, so it is checked before it indexes the table; a
  // mode of 7 prints "Unknown".
  out.Append("\t\t\t%s %s,\n", MDLTokenText(MDLTOK_FILTERMODE),
             layer.filterMode < MDLFILTER_COUNT ? MDLTokenText(s_filterWords[layer.filterMode]) : "Unknown");
  for (const FLAGWORD& w : s_shadingWords)
    if (layer.shadingFlags & w.flag)
      out.Append("\t\t\t%s,\n", MDLTokenText(w.keyword));
  // Keys win over the constant. The constant gets the word "static" so that a reader of version
  // 800 text does not take it for a track.
  if (layer.textureIdTrack.Count())
    MDLFileWriteTextTrack(out, "\t\t\t", MDLTOK_TEXTUREID, layer.textureIdTrack);
  else
    out.Append("\t\t\t%s %s %u,\n", MDLTokenText(MDLTOK_STATIC), MDLTokenText(MDLTOK_TEXTUREID), layer.textureId);
  if (layer.textureAnimId != -1)
    out.Append("\t\t\t%s %u,\n", MDLTokenText(MDLTOK_TVERTEXANIMID), (uint32_t)layer.textureAnimId);
  if (writeCoordIds && !(layer.shadingFlags & MDLLAYER_SPHEREENVMAP))
    out.Append("\t\t\t%s %u,\n", MDLTokenText(MDLTOK_COORDID), (uint32_t)layer.coordId);
  if (layer.alpha.Count())
    MDLFileWriteTextTrack(out, "\t\t\t", MDLTOK_ALPHA, layer.alpha);
  else if (layer.staticAlpha < 1.0f)
    out.Append("\t\t\t%s %s %g,\n", MDLTokenText(MDLTOK_STATIC), MDLTokenText(MDLTOK_ALPHA), layer.staticAlpha);
  out.Append("\t\t}\n");
}

// CoordId lines go to every layer without sphere mapping once one of them uses another set.
bool WritesCoordIds(const MDLMATERIALSECTION& material) {
  // With sets 0 and 1 in two layers both get a line; with 0 in both neither does, which reads back
  // as the default 0. Sphere-mapped layers are passed over, since their -1 follows from the flag.
  for (uint32_t i = 0; i < material.layers.Count(); ++i) {
    const MDLTEXLAYER& layer = material.layers[i];
    if (!(layer.shadingFlags & MDLLAYER_SPHEREENVMAP) && layer.coordId != 0)
      return true;
  }
  return false;
}

}  // namespace

// ---- sizes -----------------------------------------------------------------------------------

uint32_t MDLFileLayerSize(const MDLTEXLAYER& layer) {
  return MDLLAYER_FIXED_SIZE + MDLFileTrackSize(layer.alpha) + MDLFileTrackSize(layer.textureIdTrack);
}

// Two layers without track data make 12 + 2 * 28 = 68 bytes. This function feeds both the record's
// size word and the section size, so the two agree.
uint32_t MDLFileMaterialSize(const MDLMATERIALSECTION& material) {
  uint32_t size = MDLMATERIAL_FIXED_SIZE;
  for (uint32_t i = 0; i < material.layers.Count(); ++i)
    size += MDLFileLayerSize(material.layers[i]);
  return size;
}

uint32_t MDLFileAnimatedLayerCount(const MDLDATA* mdldata) {
  uint32_t count = 0;
  for (uint32_t m = 0; m < mdldata->materials.Count(); ++m) {
    const MDLMATERIALSECTION& material = mdldata->materials[m];
    for (uint32_t i = 0; i < material.layers.Count(); ++i)
      count += IsAnimated(material.layers[i]);
  }
  return count;
}

// ---- binary ----------------------------------------------------------------------------------

int MDLFileReadMaterials(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  uint32_t count = 0, animated = 0;
  // Both words must be present, but the material count only sizes the reservation and the animated
  // count is dropped; the writer works it out again from the tracks.
  if (!MDLGet(in, count) || !MDLGet(in, animated)) {
    ReportOverran(status, "MaterialSection");
    return 0;
  }
  // Materials already held are discarded first. On a later failure the list keeps those read so
  // far, the broken one included, so a caller has to go by the return value.
  mdldata->materials.SetCount(0);
  mdldata->materials.Reserve(MDLReserveCap(count, in.Bytes(), MDLMATERIAL_FIXED_SIZE), 0);
  // Records run to the end of the buffer whatever the count says, so the buffer must hold this
  // section and nothing after it. A pass takes at least the size word or fails, which ends the
  // loop.
  while (in.Bytes())
    if (!ReadMaterial(in, mdldata->materials.New(), status))
      return 0;
  return 1;
}

int MDLFileWriteMaterials(const MDLDATA* mdldata, CMsgBuffer& out) {
  uint32_t count = mdldata->materials.Count();
  if (!count)
    return 1;
  // The size is handed over before the contents, so it is summed up front: one material with a
  // 68-byte record gives 8 + 68 = 76.
  uint32_t size = MDLMATERIALS_HEADER_SIZE;
  for (uint32_t m = 0; m < count; ++m)
    size += MDLFileMaterialSize(mdldata->materials[m]);
  MDLBeginSection(out, MDLTag("MTLS"), size);
  out.Put(count);
  out.Put(MDLFileAnimatedLayerCount(mdldata));
  for (uint32_t m = 0; m < count; ++m) {
    const MDLMATERIALSECTION& material = mdldata->materials[m];
    out.Put(MDLFileMaterialSize(material));
    out.Put(material.priorityPlane);
    out.Put(material.layers.Count());
    for (uint32_t i = 0; i < material.layers.Count(); ++i)
      WriteLayer(out, material.layers[i]);
  }
  return 1;
}

// ---- text ------------------------------------------------------------------------------------

int MDLFileReadTextMaterials(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  int32_t     token;
  const char* text;
  int32_t     count = reader.ReadCount(&token, &text, nullptr);
  mdldata->materials.Reserve(MDLReserveCap(count, reader.BytesLeft(), MDLTEXT_MIN_ELEMENT), 0);
  reader.ExpectToken('{', token, text);
  int32_t read = 0;
  for (token = reader.NextToken(&text); token == MDLTOK_MATERIAL; token = reader.NextToken(&text), ++read)
    ReadTextMaterial(reader, mdldata, mdldata->materials.New(), status);
  reader.ExpectToken('}', token, text);
  // A wrong count is a warning and not a failure, since the blocks actually found are what is
  // kept. A negative count is not compared.
  if (count >= 0 && count != read)
    reader.WarnCount(count, "materials", read);
  return !reader.Failed();
}

int MDLFileWriteTextMaterials(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  uint32_t count = mdldata->materials.Count();
  if (!count)
    return 1;
  out.Append("%s %d {\n", MDLTokenText(MDLTOK_MATERIALS), (int32_t)count);
  for (uint32_t m = 0; m < count; ++m) {
    const MDLMATERIALSECTION& material = mdldata->materials[m];
    out.Append("\t%s {\n", MDLTokenText(MDLTOK_MATERIAL));
    if (material.priorityPlane)
      out.Append("\t\t%s %d,\n", MDLTokenText(MDLTOK_PRIORITYPLANE), material.priorityPlane);
    bool coordIds = WritesCoordIds(material);
    for (uint32_t i = 0; i < material.layers.Count(); ++i)
      WriteTextLayer(out, material.layers[i], coordIds);
    out.Append("\t}\n");
  }
  out.Append("}\n");
  return 1;
}
