// Assembly of a model from the sections of its file, binary image or parsed model: the choice of
// the instance form, the section order, and the loaders that live beside it (model flags, counts,
// animation, name tables, hit-test shapes, bounds and pivots).
#include "Model/ModelSections.h"

#include "Anim/AnimCreate.h"
#include "Anim/AnimQuery.h"
#include "Base/Status.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLHitTest.h"
#include "MDLFile/MDLModel.h"
#include "MDLFile/MDLSequences.h"
#include "MDLFile/MDLTexture.h"

#include <cstring>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;

namespace {

// Offsets count from the start of the section's data. The extent is seven floats, 28 bytes, so it
// ends at 368, exactly where the flags byte sits.
constexpr uint32_t MODL_EXTENT_OFFSET = 340;   // radius, minimum, maximum
constexpr uint32_t MODL_FLAGS_OFFSET  = 368;
constexpr uint32_t SEQ_EXTENT_OFFSET  = 96;
// A model extent with a radius below this counts as empty, and the first sequence's extent may
// then stand in for it.
constexpr float    MODEL_MIN_RADIUS   = 0.00000023841858f;   // 2^-22

// Always returns false, so a check can report and fail in one statement; in the functions that
// return int this becomes 0. A null status only loses the message.
bool Refuse(CStatus* status, const char* format, uint32_t a = 0, uint32_t b = 0) {
  if (status)
    status->Append(2, format, a, b);
  return false;
}

// The first 32-bit value of a section; 0 when it is absent.
uint32_t SectionCount(const void* image, uint32_t length, const char* tag) {
  CModelImageCursor section(nullptr, 0);
  uint32_t count = 0;
  if (ModelFindSection(image, length, tag, &section))
    section.Get(count);
  return count;
}

bool HasSection(const void* image, uint32_t length, const char* tag) {
  CModelImageCursor section(nullptr, 0);
  return ModelFindSection(image, length, tag, &section);
}

// All seven floats are read before anything is stored, so a short section leaves the bounds as
// they were. The centre is not in the file but is the midpoint of the corners: a minimum of -1 and
// a maximum of 3 give 1.
bool ReadBounds(CModelImageCursor& in, CBoundsData* b) {
  float f[7];
  for (float& v : f)
    if (!in.Get(v))
      return false;
  b->radius = f[0];
  b->min    = C3Vector(f[1], f[2], f[3]);
  b->max    = C3Vector(f[4], f[5], f[6]);
  b->center = (b->min + b->max) * 0.5f;
  return true;
}

CBoundsData BoundsOf(const CMdlBounds& in) {
  CBoundsData b;
  b.radius = in.radius;
  b.min    = in.extentMin;
  b.max    = in.extentMax;
  b.center = (b.min + b.max) * 0.5f;
  return b;
}

// ---- counts -----------------------------------------------------------------------------------------
MODELGEOMETRYCOUNTS ImageCounts(const void* image, uint32_t length, uint32_t flags) {
  MODELGEOMETRYCOUNTS c;
  if (!HasSection(image, length, "BONE"))
    return c;
  if (flags & 0x100) {
    c.numBoneMatrices = 1;
    return c;
  }
  c.numBoneMatrices = SectionCount(image, length, "BONE") + ((flags & 0x20) ? SectionCount(image, length, "HTST") : 0);
  c.numTexAnims     = SectionCount(image, length, "TXAN");
  return c;
}

// Takes the counts from the parsed arrays. ModelCheckMdl calls this as well, so a check and a load
// of the same parsed model size the geometry alike.
MODELGEOMETRYCOUNTS MdlCounts(const MDLDATA* mdldata, uint32_t flags) {
  MODELGEOMETRYCOUNTS c;
  if (flags & 0x100) {
    c.numBoneMatrices = 1;
    return c;
  }
  c.numBoneMatrices = mdldata->bones.Count() + ((flags & 0x20) ? mdldata->hitTestShapes.Count() : 0);
  c.numTexAnims     = mdldata->textureAnims.Count();
  return c;
}

void StoreCounts(CModelShared* shared, const MODELGEOMETRYCOUNTS& c) {
  shared->m_numBoneMatrices = c.numBoneMatrices;
  shared->m_numTexAnims     = c.numTexAnims;
}

// ---- model flags ---------------------------------------------------------------------------------------
void ApplyModelFlags(uint8_t modelFlags, CModelShared* shared, uint32_t* flags) {
  shared->m_orientation = modelFlags & MDLMODEL_GROUNDTRACK_MASK;
  if (modelFlags & MDLMODEL_ALWAYSANIMATE)
    *flags &= ~0x100u;
}

// ---- animation -------------------------------------------------------------------------------------------
// An animation whose data asks to be dropped (data flag 0x4) leaves the model without one.
HANIM KeepAnim(HANIM anim) {
  if (anim && (AnimGetDataFlags(anim) & 0x4)) {
    HandleClose(anim);
    return nullptr;
  }
  return anim;
}

// A binary model naming an animation file leaves its animated nodes to that file, which the
// image form does not read: what its own sections build, or fail to build, is no animation.
bool NamesAnimationFile(const void* image, uint32_t length) {
  CModelImageCursor modl(nullptr, 0);
  char first = 0;
  // The animation file's name follows the fixed-length model name, so its first character being
  // nonzero is enough. A missing or short section counts as naming no file.
  return ModelFindSection(image, length, "MODL", &modl) && modl.Skip(MDL_NAME_CHARS) && modl.Get(first) && first;
}

// Any other image whose animation is refused is refused whole, with the reason, as the parsed
// form is: never a still model.
bool BuildImageAnim(const void* image, uint32_t length, uint32_t flags, CStatus* status, HANIM* anim) {
  bool own = !NamesAnimationFile(image, length);
  *anim    = AnimCreateFromImage(image, length, ModelAnimFlags(flags), own ? status : nullptr);
  if (!*anim && own)
    return Refuse(status, "The model's animation could not be built\n");
  return true;
}

// ---- layer mode ------------------------------------------------------------------------------------------
// Create flag 0x80: every Blend layer draws alpha-keyed.
template <class A>
void BlendLayersToAlphaKey(A& materials) {
  // The mode is tested on the shared layer and changed on the instance's layer, so the file's own
  // value survives. Mode 2 becomes 1 and other modes are left alone.
  for (uint32_t m = 0; m < materials.Count(); ++m) {
    CModelMaterial* material = materials[m];
    if (!material)
      continue;
    for (uint32_t l = 0; l < material->m_layers.Count() && l < material->m_shared->m_layers.Count(); ++l)
      if (material->m_shared->m_layers[l].m_blend == 2)
        material->m_layers[l].m_blend = 1;
  }
}

// A model left without an animation instance draws every layer unanimated.
template <class A>
void StillLayers(A& materials) {
  for (uint32_t m = 0; m < materials.Count(); ++m)
    if (CModelMaterial* material = materials[m])
      for (uint32_t l = 0; l < material->m_shared->m_layers.Count(); ++l)
        material->m_shared->m_layers[l].m_stage[0].animated = 0;
}

// Must follow both the geometry, which supplies the materials, and the decision on the animation.
// The materials sit in the derived types, hence the cast before the template is called.
void StillLayersWithoutAnim(CModelData* data) {
  if (data->m_anim)
    return;
  if (data->IsComplex())
    StillLayers(static_cast<CModelComplex*>(data)->m_materials);
  else
    StillLayers(static_cast<CModelSimple*>(data)->m_materials);
}

void ApplyLayerMode(CModelData* data) {
  if (data->IsComplex())
    BlendLayersToAlphaKey(static_cast<CModelComplex*>(data)->m_materials);
  else
    BlendLayersToAlphaKey(static_cast<CModelSimple*>(data)->m_materials);
}

// ---- hit-test shapes ----------------------------------------------------------------------------------------
bool FillHitTest(CHitTest& h, int32_t type, const float* d) {
  h.type = (uint32_t)type;
  switch (type) {
    case MDLSHAPE_BOX:
      h.a = C3Vector(d[0], d[1], d[2]);
      h.b = C3Vector(d[3], d[4], d[5]);
      return true;
    // The data holds a base point, a height and a radius. The second point is the base raised by
    // the height: a base z of 1 and a height of 2 put it at z 3.
    case MDLSHAPE_CYLINDER:
      h.a      = C3Vector(d[0], d[1], d[2]);
      h.b      = C3Vector(d[0], d[1], d[2] + d[3]);
      h.radius = d[4];
      return true;
    case MDLSHAPE_SPHERE:
      h.a      = C3Vector(d[0], d[1], d[2]);
      h.radius = d[3];
      return true;
    case MDLSHAPE_PLANE:
      h.a.x = d[0];
      h.a.y = d[1];
      return true;
    default:
      return false;
  }
}

// Resets every entry to its default, so nothing from earlier contents remains. Only the complex
// form has transforms, one per shape; for the simple form just the shared shapes are sized.
void SizeHitTests(CModelData* data, CModelShared* shared, uint32_t count) {
  shared->m_hitTests.SetCount(count);
  for (uint32_t i = 0; i < count; ++i)
    shared->m_hitTests[i] = CHitTest();
  if (!data->IsComplex())
    return;
  TYFixedArray<C34Matrix>& xforms = static_cast<CModelComplex*>(data)->m_hitTestXforms;
  xforms.SetCount(count);
  for (uint32_t i = 0; i < count; ++i)
    xforms[i] = C34Matrix();
}

bool LoadHitTests(const void* image, uint32_t length, CModelData* data, CModelShared* shared, CStatus* status) {
  CModelImageCursor section(nullptr, 0);
  // A model without the section is valid: the arrays are emptied and loading goes on.
  if (!ModelFindSection(image, length, "HTST", &section)) {
    SizeHitTests(data, shared, 0);
    return true;
  }
  uint32_t count = 0;
  // Each shape needs at least its size field, an object record and a type byte. Dividing the bytes
  // left, rather than multiplying the count, avoids overflow with a huge count and bounds the
  // allocation that follows.
  if (!section.Get(count) || count > section.Left() / (4 + MDLOBJ_RECORD_SIZE + 1))
    return Refuse(status, "HTST: a count of %u shapes does not fit the section\n", count);
  SizeHitTests(data, shared, count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0, nodeSize = 0;
    // The size is read through a copy, so the section cursor still stands at the start of the
    // shape. The size includes its own 4 bytes, which is why the record starts 4 further on and is
    // 4 shorter, while the section skips the full size.
    CModelImageCursor peek = section;
    if (!peek.Get(size) || size < 4 || size > section.Left())
      return Refuse(status, "HTST: shape %u runs past the section\n", i);
    CModelImageCursor record(section.Here() + 4, size - 4);
    section.Skip(size);
    CModelImageCursor node = record;
    uint8_t type = 0;
    float   d[MDLSHAPE_DATA_FLOATS] = {};
    // The object part also counts its own size field. It is therefore read through a copy, and the
    // record is then moved past the whole part to reach the type byte.
    if (!node.Get(nodeSize) || nodeSize < MDLOBJ_RECORD_SIZE || !record.Skip(nodeSize) || !record.Get(type))
      return Refuse(status, "HTST: shape %u is too short\n", i);
    uint32_t floats = MDLFileShapeDataSize(type) / 4;
    for (uint32_t f = 0; f < floats; ++f)
      record.Get(d[f]);
    // A shape must use up its record exactly. Both a failed read and leftover bytes refuse the
    // model, and the shape is only filled once the floats are known to be complete.
    if (record.Failed() || record.Left() || !FillHitTest(shared->m_hitTests[i], type, d))
      return Refuse(status, "HTST: shape %u does not end where its size says\n", i);
  }
  if (section.Left())
    return Refuse(status, "HTST: %u bytes after the last shape\n", section.Left());
  return true;
}

// Parsed counterpart of LoadHitTests, where only an unknown type can fail. ModelCheckMdl runs it
// too, on scratch objects.
bool CreateHitTests(const MDLDATA* mdldata, CModelData* data, CModelShared* shared, CStatus* status) {
  uint32_t count = mdldata->hitTestShapes.Count();
  SizeHitTests(data, shared, count);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLHITTESTSHAPE& s = mdldata->hitTestShapes[i];
    if (!FillHitTest(shared->m_hitTests[i], s.shapeType, s.shapeData))
      return Refuse(status, "Hit-test shape %u of type %u\n", i, (uint32_t)s.shapeType);
  }
  return true;
}

// ---- bounds ---------------------------------------------------------------------------------------------------
bool LoadBounds(const void* image, uint32_t length, CModelData* data, CModelShared* shared, CStatus* status) {
  CModelImageCursor modl(nullptr, 0);
  if (!ModelFindSection(image, length, "MODL", &modl) || !modl.Skip(MODL_EXTENT_OFFSET) ||
      !ReadBounds(modl, &shared->m_bounds))
    return Refuse(status, "MODL: the model extent is missing\n");
  CModelImageCursor seqs(nullptr, 0);
  uint32_t count = 0;
  if (!ModelFindSection(image, length, "SEQS", &seqs) || !seqs.Get(count) || !count)
    return true;
  // This check keeps every fixed-size sequence record inside the section, so the loop can step
  // from record to record directly.
  if (count > seqs.Left() / MDLSEQUENCE_RECORD_SIZE)
    return Refuse(status, "SEQS: a count of %u sequences does not fit the section\n", count);
  std::vector<CBoundsData> extents(count);
  for (uint32_t i = 0; i < count; ++i) {
    CModelImageCursor record(seqs.Here() + (size_t)i * MDLSEQUENCE_RECORD_SIZE + SEQ_EXTENT_OFFSET,
                             MDLSEQUENCE_RECORD_SIZE - SEQ_EXTENT_OFFSET);
    ReadBounds(record, &extents[i]);
  }
  // With shared animation data every sequence keeps its own extent. Otherwise only the first one
  // is of use, and only if the model's own extent is empty: a model radius of 0 and a first
  // sequence radius of 5 give bounds of radius 5.
  if (data->m_anim && AnimDataIsShared(data->m_anim))
    shared->m_seqBounds.Set(count, extents.data());
  else if (shared->m_bounds.radius < MODEL_MIN_RADIUS)
    shared->m_bounds = extents[0];
  return true;
}

// Makes the same choice as LoadBounds from parsed data, and so also has to run after the animation
// is attached. It cannot fail.
void CreateBounds(const MDLDATA* mdldata, CModelData* data, CModelShared* shared) {
  shared->m_bounds = BoundsOf(mdldata->model.bounds);
  uint32_t count = mdldata->sequences.Count();
  if (!count)
    return;
  if (data->m_anim && AnimDataIsShared(data->m_anim)) {
    shared->m_seqBounds.SetCount(count);
    for (uint32_t i = 0; i < count; ++i)
      shared->m_seqBounds[i] = BoundsOf(mdldata->sequences[i].extent);
  } else if (shared->m_bounds.radius < MODEL_MIN_RADIUS) {
    shared->m_bounds = BoundsOf(mdldata->sequences[0].extent);
  }
}

// ---- pivots -----------------------------------------------------------------------------------------------------
// The pivots through the object-id map, which leaves out first-generation particle emitters (no
// animation object takes their ids) and, by the flags, hit-test shapes and lights; emitter and
// ribbon object ids follow it, and each must name a pivot that is kept.
bool RenumberPivots(const C3Vector* pivots, uint32_t n, const std::vector<uint32_t>& map, uint32_t dropped,
                    CModelShared* shared, CStatus* status) {
  if (!dropped) {
    shared->m_pivots.Set(n, pivots);
  } else {
    uint32_t kept = n - dropped;
    shared->m_pivots.SetCount(kept);
    for (uint32_t i = 0; i < n; ++i) {
      if (map[i] == 0xFFFFFFFFu)
        continue;
      if (map[i] >= kept)
        return Refuse(status, "Object %u maps past the %u pivots kept\n", i, kept);
      shared->m_pivots[map[i]] = pivots[i];
    }
  }
  // The emitter and ribbon lists hold raw object ids until now and are rewritten in place as pivot
  // indexes. They must therefore be filled before this function runs, and it must run once only.
  for (TYFixedArray<uint32_t>* ids : {&shared->m_emitterPivots, &shared->m_ribbonPivots}) {
    for (uint32_t i = 0; i < ids->Count(); ++i) {
      uint32_t& e = (*ids)[i];
      if (e >= n)
        return Refuse(status, "An emitter's object %u is past the %u pivots\n", e, n);
      e = dropped ? map[e] : e;
      // Also catches an emitter whose object was dropped, since the map's marker 0xFFFFFFFF is
      // above any pivot count.
      if (e >= shared->m_pivots.Count())
        return Refuse(status, "An emitter's object is not kept among the %u pivots\n", shared->m_pivots.Count());
    }
  }
  return true;
}

bool LoadPivots(const void* image, uint32_t length, uint32_t flags, CModelShared* shared, CStatus* status) {
  CModelImageCursor section(nullptr, 0);
  uint32_t n = 0;
  std::vector<C3Vector> pivots;
  if (ModelFindSection(image, length, "PIVT", &section)) {
    // A pivot is three 4-byte floats. A remainder means the section is damaged, so it is refused
    // rather than cut short.
    if (section.Left() % 12)
      return Refuse(status, "PIVT: %u bytes are not whole pivots\n", section.Left());
    n = section.Left() / 12;
    pivots.resize(n);
    for (C3Vector& p : pivots)
      section.Get(p.x), section.Get(p.y), section.Get(p.z);
  }
  // One entry even without pivots keeps the map from being empty.
  std::vector<uint32_t> map(n ? n : 1, 0);
  uint32_t dropped = 0;
  // No map is needed when hit-test shapes are kept (0x20 set), lights are kept (0x200 clear) and
  // there are no first-generation emitters. Flags 0x20 alone skip it unless PREM is present; flags
  // 0 or 0x220 build it when there are pivots.
  if (((flags & 0x220) != 0x20 || HasSection(image, length, "PREM")) && n)
    dropped = AnimBuildObjectIdMapFromImage(image, length, ModelAnimFlags(flags), map.data(), n);
  if (dropped > n)
    return Refuse(status, "PIVT: %u objects dropped of %u\n", dropped, n);
  return RenumberPivots(pivots.data(), n, map, dropped, shared, status);
}

bool CreatePivots(const MDLDATA* mdldata, uint32_t flags, CModelShared* shared, CStatus* status) {
  uint32_t n = mdldata->pivots.Count();
  std::vector<uint32_t> map(n ? n : 1, 0);
  uint32_t dropped = 0;
  // True when nothing would be left out. Unlike the image form, this also looks at whether the
  // model has any shapes or lights to leave out, so a plain model skips the map whatever the
  // flags.
  bool     whole   = ((flags & 0x220) == 0x20 || (!mdldata->hitTestShapes.Count() && !mdldata->lights.Count())) &&
                     !mdldata->particleEmitters.Count();
  if (!whole && n) {
    // The map has one entry per object id, which the pivots count.
    if (mdldata->objects.Count() > n)
      map.resize(mdldata->objects.Count());
    // The call is given no length, so the map must already have room for every object.
    dropped = AnimBuildObjectIdMap(mdldata, ModelAnimFlags(flags), map.data());
  }
  if (dropped > n)
    return Refuse(status, "%u objects dropped of %u pivots\n", dropped, n);
  return RenumberPivots(mdldata->pivots.Data(), n, map, dropped, shared, status);
}

// ---- the two orders ------------------------------------------------------------------------------------------------
bool LoadImageSections(const void* image, uint32_t length, uint32_t flags, CModelData* data, CModelShared* shared,
                       CStatus* status) {
  MODELGEOMETRYCOUNTS counts = ImageCounts(image, length, flags);
  if (!ModelLoadGeometry(image, length, counts, flags, data, shared, status))
    return false;
  CModelComplex* complex = data->IsComplex() ? static_cast<CModelComplex*>(data) : nullptr;
  if (complex && !ModelLoadAttachments(image, length, complex, shared, status))
    return false;
  // A still model gets neither an animation nor ribbons. ModelCheckMdl mirrors this by giving its
  // ribbon list a count of 0.
  if (!(flags & 0x100)) {
    HANIM anim = nullptr;
    if (!BuildImageAnim(image, length, flags, status, &anim))
      return false;
    data->m_anim = KeepAnim(anim);
  }
  StillLayersWithoutAnim(data);
  if (complex && !(flags & 0x100) && !ModelLoadRibbonEmitters(image, length, complex, shared, status))
    return false;
  if (complex && !ModelLoadParticleEmitters2(image, length, flags, complex, shared, status))
    return false;
  StoreCounts(shared, counts);
  if (complex && (flags & 0x20) && !LoadHitTests(image, length, data, shared, status))
    return false;
  // Comes after the geometry has made the layers, and touches only the instance's copies.
  if (flags & 0x80)
    ApplyLayerMode(data);
  // Flag 0x200 leaves lights out, and LoadPivots reads the same flag, so that light objects are
  // dropped from the pivots as well. No result of the light or camera loaders is checked here, so
  // neither can refuse the model.
  if (complex && !(flags & 0x200))
    ModelLoadLights(image, length, complex, status);
  shared->m_collision = CollisionDataCreateFromImage(image, length, status);
  if (!LoadBounds(image, length, data, shared, status) || !LoadPivots(image, length, flags, shared, status))
    return false;
  if (complex)
    ModelLoadCameras(image, length, &complex->m_cameras, status);
  return true;
}

// Follows the order of LoadImageSections, for the same reasons, on parsed data.
bool CreateMdlSections(const MDLDATA* mdldata, uint32_t flags, CModelData* data, CModelShared* shared,
                       CStatus* status) {
  MODELGEOMETRYCOUNTS counts = MdlCounts(mdldata, flags);
  if (!ModelCreateGeometry(mdldata, counts, flags, data, shared, status))
    return false;
  CModelComplex* complex = data->IsComplex() ? static_cast<CModelComplex*>(data) : nullptr;
  if (complex && !ModelCreateAttachments(mdldata, complex, shared, status))
    return false;
  if (!(flags & 0x100)) {
    HANIM anim = AnimCreateFromMdl(mdldata, ModelAnimFlags(flags), status);
    // A null handle is always a refusal here, with no allowance for a named animation file. The
    // test comes before KeepAnim, whose null only means that the animation was dropped.
    if (!anim)
      return Refuse(status, "The model's animation could not be built\n");
    data->m_anim = KeepAnim(anim);
    if (complex && !ModelCreateRibbonEmitters(mdldata, complex, shared, status))
      return false;
  }
  StillLayersWithoutAnim(data);
  if (complex && !ModelCreateParticleEmitters2(mdldata, complex, shared, flags, status))
    return false;
  StoreCounts(shared, counts);
  if (complex && (flags & 0x20) && !CreateHitTests(mdldata, data, shared, status))
    return false;
  if (flags & 0x80)
    ApplyLayerMode(data);
  if (complex && !(flags & 0x200))
    ModelCreateLights(mdldata, complex);
  shared->m_collision = CollisionDataCreateFromMdl(mdldata);
  CreateBounds(mdldata, data, shared);
  if (!CreatePivots(mdldata, flags, shared, status))
    return false;
  if (complex)
    ModelCreateCameras(mdldata, &complex->m_cameras);
  return true;
}

}  // namespace

// ---- interface -----------------------------------------------------------------------------------------------------
uint32_t ModelAnimFlags(uint32_t createFlags) {
  return ((createFlags & 0x20) ? 1u : 0u) | ((createFlags & 0x200) ? 2u : 0u) | ((createFlags & 0x400) ? 4u : 0u) |
         ((createFlags & 0x08) ? 8u : 0u);
}

// Decides which class is created, and the casts elsewhere rely on that. The mere presence of one
// of the listed sections makes the model complex, even if it holds no entries. Textures have no
// stored count, so theirs comes from the section's length.
bool ModelIsSimpleImage(const void* image, uint32_t length) {
  CModelImageCursor texs(nullptr, 0);
  uint32_t textures = ModelFindSection(image, length, "TEXS", &texs) ? texs.Left() / MDLTEXTURE_RECORD_SIZE : 0;
  for (const char* tag : {"LITE", "ATCH", "PRE2", "RIBB", "CAMS", "HTST"})
    if (HasSection(image, length, tag))
      return false;
  return SectionCount(image, length, "MTLS") <= MODEL_SIMPLE_MATERIALS && textures <= MODEL_SIMPLE_TEXTURES &&
         SectionCount(image, length, "GEOS") <= MODEL_SIMPLE_GEOSETS;
}

// Applies the same limits to parsed arrays; here an empty list does not make the model complex.
bool ModelIsSimpleMdl(const MDLDATA* mdldata) {
  return mdldata->materials.Count() <= MODEL_SIMPLE_MATERIALS && mdldata->textures.Count() <= MODEL_SIMPLE_TEXTURES &&
         mdldata->geosets.Count() <= MODEL_SIMPLE_GEOSETS && !mdldata->lights.Count() &&
         !mdldata->attachments.Count() && !mdldata->particleEmitters2.Count() && !mdldata->ribbonEmitters.Count() &&
         !mdldata->cameras.Count() && !mdldata->hitTestShapes.Count();
}

// On success the caller receives the new data through out. On failure out stays null and the data
// is destroyed, but shared belongs to the caller and may be partly filled.
int ModelLoadImage(const void* image, uint32_t length, uint32_t createFlags, CModelData** out, CModelShared* shared,
                   CStatus* status) {
  *out = nullptr;
  CModelImageCursor modl(nullptr, 0);
  uint8_t modelFlags = 0;
  if (!ModelFindSection(image, length, "MODL", &modl) || !modl.Skip(MODL_FLAGS_OFFSET) || !modl.Get(modelFlags))
    return Refuse(status, "The model file has no model header\n");
  // The model may cancel the still flag, so the sections are loaded with this copy rather than
  // with the flags passed in.
  uint32_t flags = createFlags;
  ApplyModelFlags(modelFlags, shared, &flags);
  CModelData* data = ModelIsSimpleImage(image, length) ? static_cast<CModelData*>(new CModelSimple)
                                                       : static_cast<CModelData*>(new CModelComplex);
  CModelBuildScope scope(shared->GetName());
  if (!LoadImageSections(image, length, flags, data, shared, status)) {
    ModelDestroyData(data);
    return 0;
  }
  *out = data;
  return 1;
}

// Has the same contract as ModelLoadImage: out is set only on success, and shared remains the
// caller's either way.
int ModelLoadMdl(const MDLDATA* mdldata, uint32_t createFlags, CModelData** out, CModelShared* shared,
                 CStatus* status) {
  *out = nullptr;
  uint32_t flags = createFlags;
  ApplyModelFlags(mdldata->model.flags, shared, &flags);
  CModelData* data = ModelIsSimpleMdl(mdldata) ? static_cast<CModelData*>(new CModelSimple)
                                               : static_cast<CModelData*>(new CModelComplex);
  CModelBuildScope scope(shared->GetName());
  if (!CreateMdlSections(mdldata, flags, data, shared, status)) {
    ModelDestroyData(data);
    return 0;
  }
  *out = data;
  return 1;
}

// The parsed order of ModelLoadMdl with its checks alone: nothing is loaded or kept, and a
// model that passes loads under the same flags. A binary file's animation comes from its image,
// as ModelLoadImage builds it.
int ModelCheckMdl(const MDLDATA* mdldata, uint32_t createFlags, CStatus* status, const void* image, uint32_t length) {
  uint32_t flags = createFlags;
  // Repeats the one part of ApplyModelFlags that affects the checks, as no shared object exists
  // yet.
  if (mdldata->model.flags & MDLMODEL_ALWAYSANIMATE)
    flags &= ~0x100u;
  if (!ModelCheckGeometry(mdldata, MdlCounts(mdldata, flags), flags, status))
    return 0;
  bool animated = !(flags & 0x100);
  if (animated) {
    HANIM anim = nullptr;
    // With an image, success may still come with no animation, so the handle is tested before it
    // is closed. Without an image, a null handle is a refusal. The animation is built only to
    // learn whether it can be.
    if (image && !BuildImageAnim(image, length, flags, status, &anim))
      return 0;
    if (!image && !(anim = AnimCreateFromMdl(mdldata, ModelAnimFlags(flags), status)))
      return Refuse(status, "The model's animation could not be built\n");
    if (anim)
      HandleClose(anim);
  }
  // A temporary shared object holds the object ids, because the pivot check reads them from there.
  // It is created after the early returns above, so those have nothing to release.
  CModelShared* shared = ModelSharedCreate(mdldata->header.sourceFilename);
  shared->m_emitterPivots.SetCount(mdldata->particleEmitters2.Count());
  shared->m_ribbonPivots.SetCount(animated ? mdldata->ribbonEmitters.Count() : 0);
  bool ok = true;
  // Both loops stop at the first refusal, and the steps after them are skipped through ok, so
  // control still reaches the clean-up at the end.
  for (uint32_t i = 0; ok && i < shared->m_ribbonPivots.Count(); ++i) {
    ok = ModelCheckRibbonMaterial(i, mdldata->ribbonEmitters[i].materialId, mdldata->materials.Count(), status);
    shared->m_ribbonPivots[i] = mdldata->ribbonEmitters[i].objectId;
  }
  for (uint32_t i = 0; ok && i < shared->m_emitterPivots.Count(); ++i) {
    ok = ModelCheckParticleEmitter2(mdldata->particleEmitters2[i], mdldata->textures.Count(), status);
    shared->m_emitterPivots[i] = mdldata->particleEmitters2[i].objectId;
  }
  // The simple form is enough here: CreateHitTests then sizes no transforms, and the other steps
  // do not use it.
  CModelSimple* scratch = new CModelSimple;
  ok = ok && (!(flags & 0x20) || CreateHitTests(mdldata, scratch, shared, status)) &&
       CreatePivots(mdldata, flags, shared, status);
  ModelDestroyData(scratch);
  HandleClose(shared);
  return ok ? 1 : 0;
}

// Needs data that has its animation attached; without one there are no tables to apply. Null
// params select the default sequence order and leave camera and bone names alone.
void ModelApplyNameTables(CModelData* data, const MODELCREATEPARAMS* params) {
  if (!data->m_anim)
    return;
  if (!params) {
    AnimUseDefaultSequenceOrder(data->m_anim);
    return;
  }
  // Only the complex form has a camera map. The animation fills an unsigned map that is copied
  // into signed entries, so a value of 0xFFFFFFFF would be stored as -1.
  if (data->IsComplex() && (params->flags & 0x40)) {
    TYGrowableArray<uint32_t> map;
    AnimSetCameraNames(data->m_anim, params->cameraNames, params->numCameras, &map);
    TYFixedArray<int32_t>& cameraMap = static_cast<CModelComplex*>(data)->m_cameraMap;
    cameraMap.SetCount(map.Count());
    for (uint32_t i = 0; i < map.Count(); ++i)
      cameraMap[i] = (int32_t)map[i];
  }
  // One of the two sequence calls is always made, so the order is set whether or not the caller
  // supplies names. Bone names have no such fallback.
  if (params->flags & 0x02)
    AnimSetSequenceNames(data->m_anim, params->sequenceNames, params->numSequences);
  else
    AnimUseDefaultSequenceOrder(data->m_anim);
  if (params->flags & 0x04)
    AnimSetBoneNames(data->m_anim, params->boneNames, params->numBones);
}
