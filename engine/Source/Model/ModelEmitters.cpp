// Particle and ribbon emitters of a model file into the instance, the model texture creation the
// loaders share, and the guard that keeps nested model loads finite.
#include "Model/ModelSections.h"

#include "Base/Status.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLGenObject.h"
#include "MDLFile/MDLParticleEmitter2.h"
#include "MDLFile/MDLRibbon.h"
#include "MDLFile/MDLTexture.h"
#include "Quillan/CMath.h"
#include "Services/EmitterAnim.h"
#include "Services/GfxSingletonManager.h"
#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"
#include "YStr.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::CImVector;

// ---- model textures ----------------------------------------------------------------------------
namespace {

// Builds the particle and ribbon emitters of a model, from a binary image or from parsed MDLDATA,
// into an instance and its shared data. The binary loaders find a section, check its count, size
// the arrays and walk the records; the MDLDATA versions loop over parsed records, and both end in
// ModelBuildParticleEmitter2 or BuildRibbon. Materials and textures must be in the instance before
// its ribbons are built, since BuildRibbon reads them. An emitter can name other models, so the
// static stack s_building holds the names under construction, and ModelNestingAllows refuses a
// load that would repeat one or go too deep.
char s_devDirectory[260] = "";

// A leading backslash or a drive colon, as in C:\a, marks a full path. The test of name[0] keeps
// name[1] from being read past the end of an empty name.
bool IsAbsoluteName(const char* name) { return name[0] == '\\' || (name[0] && name[1] == ':'); }

}  // namespace

void ModelSetDevelopmentDirectory(const char* directory) {
  YStrCopy(s_devDirectory, directory ? directory : "", sizeof s_devDirectory);
}

const char* ModelGetDevelopmentDirectory() { return s_devDirectory; }

HTEXTURE ModelTextureCreate(const char* name, uint32_t createFlags, CGxTexFlags texFlags, CStatus* status) {
  if (!name || !name[0])
    return nullptr;   // a record without a texture file
  CStatus quiet;
  if (!status)
    status = &quiet;
  char path[520];
  if ((createFlags & 0x4000) && s_devDirectory[0] && !IsAbsoluteName(name))
    YStrPrintf(path, sizeof path, "%s%s", s_devDirectory, name);
  else
    YStrCopy(path, name, sizeof path);
  return TextureCreate(path, status, texFlags, 0);
}

// ---- nesting guard -------------------------------------------------------------------------------
namespace {

// The cache keys of the builds under way, outermost first.
std::vector<std::string> s_building;

// Two spellings of one model must give one key: the extension goes, slashes become backslashes and
// letters turn lower case, so Units/Tree.MDX and units\tree.mdl both give units\tree.
std::string KeyOf(const char* name) {
  std::string key = name ? name : "";
  size_t dot = key.rfind('.');
  if (dot != std::string::npos)
    key.resize(dot);
  for (char& c : key)
    c = c == '/' ? '\\' : (char)tolower((unsigned char)c);
  return key;
}

}  // namespace

// Keep one of these alive for the length of a build. The destructor drops the last key whatever
// its name, so scopes must end in the reverse order of their start, and as s_building has no lock,
// builds must stay on one thread.
CModelBuildScope::CModelBuildScope(const char* name) { s_building.push_back(KeyOf(name)); }
CModelBuildScope::~CModelBuildScope() { s_building.pop_back(); }
uint32_t ModelBuildDepth() { return (uint32_t)s_building.size(); }

bool ModelNestingAllows(const char* path, CStatus* status) {
  // A model is refused when the stack is full or when its key is already on it: A that uses B that
  // uses A stops at the second A. Both cases give the same message.
  bool allowed = s_building.size() < MODEL_NESTING_LIMIT;
  std::string key = KeyOf(path);
  for (const std::string& b : s_building)
    allowed = allowed && b != key;
  if (!allowed && status)
    status->Append(1, "Model nesting too deep: %s\n", path);
  return allowed;
}

HMODEL ModelCreateNested(const char* path, const MODELCREATEPARAMS* params, CStatus* status) {
  if (!ModelNestingAllows(path, status))
    return nullptr;
  return ModelCreate(path, params, status);
}

// ---- particle emitters -----------------------------------------------------------------------------
namespace {

// Node flag -> emitter flag; sphereOnly entries apply to sphere emitters only.
struct FLAGROW {
  uint32_t node;
  uint32_t emitter;
  bool     sphereOnly;
};

const FLAGROW kEmitterFlags[] = {
    {MDLPE2_MODELSPACE, PE2_MODELSPACE, false}, {MDLPE2_IVELLIN, PE2_IVELLIN, false},
    {MDLPE2_INHERITSCALE, PE2_INHERITSCALE, false}, {MDLPE2_EXTRUDE, PE2_EXTRUDE, false},
    {MDLPE2_XYQUADS, PE2_XYQUADS, false}, {MDLPE2_0XKILL, PE2_ZEROXKILL, true},
    {MDLPE2_ZVELONLY, PE2_ZVELONLY, true}, {MDLPE2_TUMBLER, PE2_TUMBLER, false},
    {MDLPE2_PROJECT, PE2_PROJECT, false}, {MDLPE2_FOLLOW, PE2_FOLLOW, false},
};

// Unknown types become plane emitters. StoreValues casts to CSplineEmitter2 by the same type
// value, so the spline case here must keep returning that class.
CParticleEmitter2* NewEmitter(int32_t type) {
  if (type == MDLPE2_TYPE_SPHERE)
    return CEmitterManager::CreateSphereEmitter();
  if (type == MDLPE2_TYPE_SPLINE)
    return CEmitterManager::CreateSplineEmitter();
  return CEmitterManager::CreatePlaneEmitter();
}

// v - 1 flips the lowest set bit and those below it: 8 & 7 is 0, 6 & 5 is 4. Zero is ruled out
// first.
bool PowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

uint32_t SegmentColor(const MDLPARTICLEEMITTER2& r, uint32_t i) {
  return CImVector(r.segmentAlpha[i], ModelChannelByte(r.segmentColor[i].r), ModelChannelByte(r.segmentColor[i].g),
                   ModelChannelByte(r.segmentColor[i].b))
      .Packed();
}

// A key's cells are 0 .. 255; a file's larger cell numbers stop at the last one.
int32_t Cell(uint32_t cell) { return cell > 255 ? 255 : (int32_t)cell; }

// The cell animation of a key: range and, for the head, the repeat (at least 1 to count).
void SetKeyCells(CParticleKey& key, const uint32_t* head, const uint32_t* tail) {
  // Elements 0 and 1 are the ends of the cell range and element 2 is the repeat, where 0 leaves
  // the key's own setting.
  key.SetCellRange(Cell(head[0]), Cell(head[1]));
  if (head[2] >= 1)
    key.SetRepeat((float)head[2]);
  key.SetTailCellRange(Cell(tail[0]), Cell(tail[1]));
}

void SetKeys(CParticleEmitter2* e, const MDLPARTICLEEMITTER2& r, CStatus* status) {
  // Three segments make two keys that share the middle one: with a time of 0.25, key 0 goes from
  // segment 0 to 1 over the first quarter of the life, and key 1 from segment 1 to 2 over the
  // rest.
  CParticleKey keys[2];
  // The keys' own checks end the program on a range they refuse: a middle time outside (0, 1)
  // keeps the whole life in both keys.
  if (r.time > 0.0f && r.time < 1.0f && NQuillan::CMath::fnotequal_(0.0f, r.time) &&
      NQuillan::CMath::fnotequal_(r.time, 1.0f)) {
    // NaN fails the comparisons, so it takes the same path as a time outside the range.
    keys[0].SetTimeRange(0.0f, r.time);
    keys[1].SetTimeRange(r.time, 1.0f);
  } else if (status) {
    status->Append(1, "Particle system with a middle time of %g\n", (double)r.time);
  }
  keys[0].SetColors(SegmentColor(r, 0), SegmentColor(r, 1));
  keys[1].SetColors(SegmentColor(r, 1), SegmentColor(r, 2));
  keys[0].SetScales(r.segmentScaling[0], r.segmentScaling[1]);
  keys[1].SetScales(r.segmentScaling[1], r.segmentScaling[2]);
  SetKeyCells(keys[0], r.lifeSpanUVAnim, r.tailUVAnim);
  SetKeyCells(keys[1], r.decayUVAnim, r.tailDecayUVAnim);
  for (CParticleKey& key : keys)
    if (key.AcceptsLifeSpan(r.lifeSpan))
      key.SetLifeSpan(r.lifeSpan);
  e->SetKey(0, keys[0]);
  e->SetKey(1, keys[1]);
}

void SetMaterial(CParticleEmitter2* e, const MDLPARTICLEEMITTER2& r, const MDLTEXTURESECTION& texture,
                 uint32_t createFlags, CStatus* status) {
  // Indexed by filter mode, so the entries must stay in the order of the modes from
  // MDLPE2_FILTER_BLEND to MDLPE2_FILTER_ALPHAKEY. A mode outside them keeps blend 0 and goes on
  // writing depth.
  static const int32_t kBlends[] = {2, 3, 4, 5, 1};
  CParticleMaterial material{0, PARTICLE_RENDER_LIGHTING | PARTICLE_RENDER_FOG | PARTICLE_RENDER_DEPTHWRITE};
  if (r.filterMode >= MDLPE2_FILTER_BLEND && r.filterMode <= MDLPE2_FILTER_ALPHAKEY) {
    material.blendMode = kBlends[r.filterMode];
    // Alpha-keyed particles keep writing depth. The other modes of the table mix with what lies
    // behind, and writing depth would hide farther particles drawn after them.
    if (r.filterMode != MDLPE2_FILTER_ALPHAKEY)
      material.renderFlags &= ~PARTICLE_RENDER_DEPTHWRITE;
  }
  if (r.flags & MDLPE2_UNSHADED)
    material.renderFlags &= ~PARTICLE_RENDER_LIGHTING;
  if (r.flags & MDLPE2_UNFOGGED)
    material.renderFlags &= ~PARTICLE_RENDER_FOG;
  if (r.flags & MDLPE2_SORTPRIMSFARZ)
    e->SetSorted(1);
  // One byte more than the record's field, so a name that fills the field is still terminated.
  char name[MDLTEXTURE_PATH_CHARS + 1] = {};
  memcpy(name, texture.image, MDLTEXTURE_PATH_CHARS);
  HTEXTURE tex = ModelTextureCreate(name, createFlags, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1), status);
  e->SetMaterial(material, tex);
  if (tex)
    HandleClose(tex);
}

bool PathSet(const char* path) { return path[0] != 0; }

std::string PathOf(const char (&path)[MDLPE2_PATH_CHARS]) { return std::string(path, strnlen(path, MDLPE2_PATH_CHARS)); }

// Declared early because building and recursion call each other. The chain ends after one level,
// as children are built with withChildren 0.
void AddRecursionChildren(CParticleEmitter2* e, const std::string& path, uint32_t createFlags, CStatus* status);

bool MeasurablePoints(const TYGrowableArray<C3Vector>& points) {
  // Squared differences at this reach are about 4e30, well below the float maximum of about
  // 3.4e38. The test below is a negated <=, so NaN is caught as well.
  constexpr float kReach = 1e15f;
  for (uint32_t i = 0; i < points.Count(); ++i)
    for (float c : {points[i].x, points[i].y, points[i].z})
      if (!(std::fabs(c) <= kReach))
        return false;
  return true;
}

void StoreValues(CParticleEmitter2* e, const MDLPARTICLEEMITTER2& r, CStatus* status) {
  e->m_twinkleRate  = r.fps;
  e->m_twinkleOnOff = r.twinkleOnOff;
  if (r.twinkleOnOff == 0.0f && status)
    status->Append(1, "Particle system with 0 twinkle\n");
  e->m_twinkleScaleMin   = r.twinkleScale[0];
  e->m_twinkleScaleMax   = r.twinkleScale[1];
  // The range is the width, not the maximum: a scale of 0.5 to 2 is kept as 0.5 and 1.5. The
  // tumble pairs below are kept likewise.
  e->m_twinkleScaleRange = r.twinkleScale[1] - r.twinkleScale[0];
  e->m_ivelScale         = r.ivelScale;
  e->m_tumbleMinX = r.tumble[0], e->m_tumbleRangeX = r.tumble[1] - r.tumble[0];
  e->m_tumbleMinY = r.tumble[2], e->m_tumbleRangeY = r.tumble[3] - r.tumble[2];
  e->m_tumbleMinZ = r.tumble[4], e->m_tumbleRangeZ = r.tumble[5] - r.tumble[4];
  e->m_drag     = r.drag;
  e->m_spin     = r.particleRotation;
  e->m_wind     = r.wind;
  e->m_windTime = r.windValue;
  e->SetLinearParams(r.followParams[0], r.followParams[1], r.followParams[2], r.followParams[3]);
  // A spline needs four points for one segment; fewer, or points whose arc length the curve
  // cannot measure (not finite, or so far out that their squares overflow), leave the emitter
  // without a curve.
  if (r.splinePoints.Count() >= 4 && r.emitterType == MDLPE2_TYPE_SPLINE && MeasurablePoints(r.splinePoints))
    static_cast<CSplineEmitter2*>(e)->SetSplinePoints(r.splinePoints.Data(), r.splinePoints.Count());
}

}  // namespace

int ModelCheckParticleEmitter2(const MDLPARTICLEEMITTER2& r, uint32_t numTextures, CStatus* status) {
  if (r.textureId < numTextures)
    return 1;
  if (status)
    status->Append(2, "Particle emitter \"%.80s\" uses texture %u of %u\n", r.name, r.textureId, numTextures);
  return 0;
}

int ModelCheckRibbonMaterial(uint32_t index, uint32_t materialId, uint32_t numMaterials, CStatus* status) {
  if (materialId < numMaterials)
    return 1;
  if (status)
    status->Append(2, "Ribbon emitter %u uses material %u of %u\n", index, materialId, numMaterials);
  return 0;
}

// Returns null for a texture index out of range, before an emitter exists. Poor values further on
// are reported or skipped, and the emitter is still returned. The caller gets the reference and
// must store it or hand it to a parent.
CParticleEmitter2* ModelBuildParticleEmitter2(const MDLPARTICLEEMITTER2& r, const MDLTEXTURESECTION* textures,
                                              uint32_t numTextures, uint32_t createFlags, CStatus* status,
                                              int withChildren) {
  if (!ModelCheckParticleEmitter2(r, numTextures, status))
    return nullptr;
  CParticleEmitter2* e = NewEmitter(r.emitterType);
  // Starts hidden. Child emitters are shown once they have their parent; those of the instance
  // stay hidden here.
  e->SetVisible(0);
  e->SetSpeed(r.speed);
  e->SetVariation(r.variation);
  e->SetLatitude(r.latitude);
  e->SetLongitude(r.longitude);
  e->SetGravity(r.gravity);
  e->SetZSource(r.zSource);
  e->SetLifeSpan(r.lifeSpan);
  e->SetEmissionRate(r.emissionRate);
  e->SetLength(r.length);
  e->SetWidth(r.width);
  // A refused grid leaves the emitter's dimensions as they were. 4 x 8 passes, 3 x 8 does not.
  if (PowerOfTwo(r.rows) && PowerOfTwo(r.columns))
    e->SetTexDimensions(r.rows, r.columns);
  else if (status)
    status->Append(1, "Particle emitter \"%.80s\": a %u x %u texture grid is not drawable\n", r.name, r.rows,
                   r.columns);
  for (const FLAGROW& f : kEmitterFlags)
    if ((r.flags & f.node) && (!f.sphereOnly || r.emitterType == MDLPE2_TYPE_SPHERE))
      e->m_flags |= f.emitter;
  // The first two arguments below switch on head and tail; an unknown headOrTail value leaves the
  // type as the emitter was made.
  uint32_t tailGrows = (r.flags & MDLPE2_TAILGROWS) ? 1 : 0;
  if (r.headOrTail == MDLPE2_HEAD)
    e->SetParticleType(1, 0, r.tailLength, tailGrows);
  else if (r.headOrTail == MDLPE2_TAIL)
    e->SetParticleType(0, 1, r.tailLength, tailGrows);
  else if (r.headOrTail == MDLPE2_BOTH)
    e->SetParticleType(1, 1, r.tailLength, tailGrows);
  SetKeys(e, r, status);
  SetMaterial(e, r, textures[r.textureId], createFlags, status);
  e->m_priorityPlane = r.priorityPlane;
  e->SetReplaceableId((int32_t)r.replaceableId);
  if (PathSet(r.geometryMdl)) {
    // The geometry model goes through the nesting guard, as it may bring emitters of its own. When
    // it cannot be loaded, the emitter is returned without a model.
    MODELCREATEPARAMS params;
    params.flags = createFlags & ~(uint32_t)(0x02 | 0x04 | 0x40);
    std::string path = PathOf(r.geometryMdl);
    if (HMODEL model = ModelCreateNested(path.c_str(), &params, status))
      e->SetModel(model);
  }
  if (withChildren && PathSet(r.recursionMdl))
    AddRecursionChildren(e, PathOf(r.recursionMdl), createFlags, status);
  StoreValues(e, r, status);
  return e;
}

// ---- binary records --------------------------------------------------------------------------------
namespace {

bool ReadFloats(CModelImageCursor& in, float* values, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (!in.Get(values[i]))
      return false;
  return true;
}

bool ReadWords(CModelImageCursor& in, uint32_t* values, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (!in.Get(values[i]))
      return false;
  return true;
}

// The node at the start of a record: its size (itself included) covers the tracks skipped.
bool ReadNode(CModelImageCursor& in, MDLGENOBJECT* node) {
  // The size is checked against the fixed part first, since size - MDLOBJ_RECORD_SIZE is unsigned
  // and a smaller size would wrap to a huge skip. An equal size skips nothing.
  uint32_t size = 0;
  return in.Get(size) && size >= MDLOBJ_RECORD_SIZE && in.Read(node->name, MDLOBJ_NAME_CHARS) &&
         in.Get(node->objectId) && in.Get(node->parent) && in.Get(node->flags) && in.Skip(size - MDLOBJ_RECORD_SIZE);
}

bool ReadEmitter(CModelImageCursor& in, MDLPARTICLEEMITTER2* r) {
  // Reads follow the order of the fields in the record and each moves the cursor, so none can be
  // dropped or moved, not even this value that goes unused.
  uint32_t unused = 0;
  if (!ReadNode(in, r) || !in.Get(unused) || !in.Get(r->emitterType))
    return false;
  float plain[10];
  if (!ReadFloats(in, plain, 10))
    return false;
  r->speed = plain[0], r->variation = plain[1], r->latitude = plain[2], r->longitude = plain[3];
  r->gravity = plain[4], r->zSource = plain[5], r->lifeSpan = plain[6], r->emissionRate = plain[7];
  r->length = plain[8], r->width = plain[9];
  if (!in.Get(r->rows) || !in.Get(r->columns) || !in.Get(r->headOrTail) || !in.Get(r->tailLength) ||
      !in.Get(r->time))
    return false;
  for (NQuillan::C3Color& c : r->segmentColor)
    if (!in.Get(c.r) || !in.Get(c.g) || !in.Get(c.b))
      return false;
  if (!in.Read(r->segmentAlpha, MDLPE2_SEGMENTS) || !ReadFloats(in, r->segmentScaling, MDLPE2_SEGMENTS))
    return false;
  for (uint32_t* uv : {r->lifeSpanUVAnim, r->decayUVAnim, r->tailUVAnim, r->tailDecayUVAnim})
    if (!ReadWords(in, uv, 3))
      return false;
  if (!in.Get(r->filterMode) || !in.Get(r->textureId) || !in.Get(r->priorityPlane) || !in.Get(r->replaceableId) ||
      !in.Read(r->geometryMdl, MDLPE2_PATH_CHARS) || !in.Read(r->recursionMdl, MDLPE2_PATH_CHARS))
    return false;
  r->geometryMdl[MDLPE2_PATH_CHARS - 1] = r->recursionMdl[MDLPE2_PATH_CHARS - 1] = 0;
  if (!in.Get(r->fps) || !in.Get(r->twinkleOnOff) || !ReadFloats(in, r->twinkleScale, 2) || !in.Get(r->ivelScale) ||
      !ReadFloats(in, r->tumble, 6) || !in.Get(r->drag) || !in.Get(r->particleRotation) || !in.Get(r->wind.x) ||
      !in.Get(r->wind.y) || !in.Get(r->wind.z) || !in.Get(r->windValue) || !ReadFloats(in, r->followParams, 4))
    return false;
  uint32_t points = 0;
  // A point is three 4-byte floats. Checking the count against the bytes left keeps a bad count
  // from sizing the array: 36 bytes allow 3 points at most.
  if (!in.Get(points) || points > in.Left() / 12)
    return false;
  r->splinePoints.SetCount(points);
  for (uint32_t i = 0; i < points; ++i)
    if (!in.Get(r->splinePoints[i].x) || !in.Get(r->splinePoints[i].y) || !in.Get(r->splinePoints[i].z))
      return false;
  return true;
}

// The texture records of an image; false when TEXS is absent or not whole records.
bool ImageTextures(const void* image, uint32_t length, std::vector<MDLTEXTURESECTION>* textures) {
  CModelImageCursor section(nullptr, 0);
  if (!ModelFindSection(image, length, "TEXS", &section) || section.Left() % MDLTEXTURE_RECORD_SIZE)
    return false;
  // The section holds whole records at this point, so the reads in the loop cannot run short. They
  // copy raw bytes, so MDLTEXTURESECTION must match the record's layout.
  textures->resize(section.Left() / MDLTEXTURE_RECORD_SIZE);
  for (MDLTEXTURESECTION& t : *textures)
    section.Read(&t, MDLTEXTURE_RECORD_SIZE);
  return true;
}

// What LoadEmitter gets through the walk's context pointer. With parent null, instance and shared
// must be set; with a parent they are not touched and may be null.
struct EMITTERWALK {
  const std::vector<MDLTEXTURESECTION>* textures;
  uint32_t       createFlags;
  CStatus*       status;
  int            withChildren;
  uint32_t       limit;          // records built at most
  // Either the instance's arrays or a parent emitter that takes each as a child.
  CModelComplex* instance;
  CModelShared*  shared;
  CParticleEmitter2* parent;
  // Set when an emitter was refused, which fails the load; a record that is too short leaves it
  // false.
  bool           refused;
};

bool LoadEmitter(CModelImageCursor& record, uint32_t index, void* context) {
  EMITTERWALK* walk = static_cast<EMITTERWALK*>(context);
  // For an instance the limit equals the size of both arrays, so index is a valid slot below; for
  // a parent it caps the number of children.
  if (index >= walk->limit)
    return false;
  MDLPARTICLEEMITTER2 r;
  if (!ReadEmitter(record, &r)) {
    if (walk->status)
      walk->status->Append(2, "PRE2: particle emitter %u is too short\n", index);
    return false;
  }
  CParticleEmitter2* e = ModelBuildParticleEmitter2(r, walk->textures->data(), (uint32_t)walk->textures->size(),
                                                    walk->createFlags, walk->status, walk->withChildren);
  if (!e) {
    walk->refused = true;
    return false;
  }
  if (walk->parent) {
    walk->parent->AddChildEmitter(e);   // the parent's slot takes the creator's reference
    e->SetVisible(1);
    return true;
  }
  walk->instance->m_emitters[index] = e;
  walk->shared->m_emitterPivots[index] = r.objectId;
  return true;
}

// Every slot starts null, as a record may yield no emitter and drawing skips null slots.
void SizeEmitters(CModelComplex* instance, CModelShared* shared, uint32_t count) {
  instance->m_emitters.SetCount(count);
  shared->m_emitterPivots.SetCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    instance->m_emitters[i]      = nullptr;
    shared->m_emitterPivots[i]   = 0;
  }
}

// The first MAX_CHILD_EMITTERS emitters of the recursion model as children; nothing when it
// cannot be read.
void AddRecursionChildren(CParticleEmitter2* e, const std::string& path, uint32_t createFlags, CStatus* status) {
  if (!ModelNestingAllows(path.c_str(), status))
    return;
  uint32_t size  = 0;
  CStatus  quiet;
  // The binary form is tried first, then MDLFileRead. Both report to the local status, so a file
  // that cannot be read is not reported to the caller.
  void*    image = MDLFileLoadBinary(path.c_str(), &size, &quiet);
  if (image) {
    std::vector<MDLTEXTURESECTION> textures;
    CModelImageCursor section(nullptr, 0);
    if (ImageTextures(image, size, &textures) && ModelFindSection(image, size, "PRE2", &section)) {
      // withChildren 0 ends the recursion after one level. The refused flag is not read here: a
      // bad child does not fail the parent.
      EMITTERWALK walk{&textures, createFlags, status, 0, MAX_CHILD_EMITTERS, nullptr, nullptr, e, false};
      uint32_t count = 0;
      ModelWalkRecords(section, "PRE2", nullptr, &count, LoadEmitter, &walk);
    }
  } else {
    MDLDATA data;
    if (MDLFileRead(path.c_str(), &data, &quiet)) {
      uint32_t n = data.particleEmitters2.Count() < MAX_CHILD_EMITTERS ? data.particleEmitters2.Count()
                                                                         : MAX_CHILD_EMITTERS;
      for (uint32_t i = 0; i < n; ++i) {
        CParticleEmitter2* child = ModelBuildParticleEmitter2(data.particleEmitters2[i], data.textures.Data(),
                                                              data.textures.Count(), createFlags, status, 0);
        if (!child)
          continue;
        e->AddChildEmitter(child);
        child->SetVisible(1);
      }
    }
  }
  if (image)
    MDLFileFreeBinary(image);
}

}  // namespace

int ModelLoadParticleEmitters2(const void* image, uint32_t length, uint32_t createFlags, CModelComplex* instance,
                               CModelShared* shared, CStatus* status) {
  CModelImageCursor section(nullptr, 0);
  if (!ModelFindSection(image, length, "PRE2", &section))
    return 1;
  std::vector<MDLTEXTURESECTION> textures;
  // Without texture records no emitter could pass the texture check, so the section is passed over
  // and the model still loads.
  if (!ImageTextures(image, length, &textures)) {
    if (status)
      status->Append(2, "PRE2: particle emitters without a texture section\n");
    return 1;
  }
  uint32_t count = 0;
  // A copy reads the count, so section still stands before it for ModelWalkRecords.
  CModelImageCursor peek = section;
  // The divisor is the smallest size a record can have, so a count that passes cannot size the
  // arrays beyond what the section's length could hold.
  if (!peek.Get(count) || count > peek.Left() / (4 + MDLOBJ_RECORD_SIZE + MDLPE2_BLOCK_SIZE)) {
    if (status)
      status->Append(2, "PRE2: a count of %u records does not fit the section\n", count);
    return 0;
  }
  SizeEmitters(instance, shared, count);
  EMITTERWALK walk{&textures, createFlags, status, 1, count, instance, shared, nullptr, false};
  ModelWalkRecords(section, "PRE2", status, &count, LoadEmitter, &walk);
  // A record that was too short still ends in success, with its slot null; a refused emitter fails
  // the load.
  return !walk.refused;
}

int ModelCreateParticleEmitters2(const MDLDATA* mdldata, CModelComplex* instance, CModelShared* shared,
                                 uint32_t createFlags, CStatus* status) {
  uint32_t count = mdldata->particleEmitters2.Count();
  SizeEmitters(instance, shared, count);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLPARTICLEEMITTER2& r = mdldata->particleEmitters2[i];
    CParticleEmitter2* e = ModelBuildParticleEmitter2(r, mdldata->textures.Data(), mdldata->textures.Count(),
                                                      createFlags, status, 1);
    if (!e)
      return 0;
    instance->m_emitters[i]    = e;
    shared->m_emitterPivots[i] = r.objectId;
  }
  return 1;
}

// ---- ribbons ---------------------------------------------------------------------------------------
void ModelRibbonMaterials(HMATERIAL material, const CModelTexture* textures, uint32_t numTextures,
                          TYGrowableArray<CRibbonMat>* mats, TYGrowableArray<HTEXTURE>* texList,
                          TYGrowableArray<int32_t>* replaces) {
  // The three arrays get one entry per layer and must stay parallel, with entry i of each for
  // layer i.
  uint32_t layers = material->m_layers.Count();
  mats->SetCount(layers);
  texList->SetCount(layers);
  replaces->SetCount(layers);
  for (uint32_t i = 0; i < layers; ++i) {
    // The layer's flags switch things off and the ribbon's switch them on, so the low five bits
    // are inverted: 0 becomes 0x1F and 0x01 becomes 0x1E.
    const CTexLayer& layer = material->m_layers[i];
    (*mats)[i].m_renderFlags = ~layer.m_flags & 0x1F;
    (*mats)[i].m_blendMode   = (int32_t)layer.m_blend;
    int32_t t = layer.m_slot[0].texIndex;
    // A texture index of -1 or past the end leaves the layer without a texture and with
    // replaceable id 0.
    bool    known = t >= 0 && (uint32_t)t < numTextures;
    (*texList)[i]  = known ? textures[t].m_texture : nullptr;
    (*replaces)[i] = known ? (int32_t)textures[t].m_replaceableId : 0;
  }
}

namespace {

// Common form of a ribbon record, filled by LoadRibbon from the image and by
// ModelCreateRibbonEmitters from MDLDATA, so BuildRibbon can serve both.
struct RIBBONVALUES {
  uint32_t objectId     = 0;
  float    heightAbove  = 0.0f;
  float    heightBelow  = 0.0f;
  float    alpha        = 0.0f;
  float    color[3]     = {};
  float    lifeSpan     = 0.0f;
  uint32_t textureSlot  = 0;
  uint32_t emissionRate = 0;
  uint32_t rows         = 0;
  uint32_t columns      = 0;
  uint32_t materialId   = 0;
  float    gravity      = 0.0f;
};

// A channel rounded to the nearest byte, clamped, NaN 0.
uint8_t RoundedByte(float value) {
  // 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, which the clamp turns into 255.
  double scaled = (double)value * 255.0 + 0.5;
  if (!(scaled > 0.0))
    return 0;
  return scaled >= 255.0 ? 255 : (uint8_t)scaled;
}

uint32_t RibbonColor(const RIBBONVALUES& v, bool rounded) {
  // Parsed records round and binary ones use ModelChannelByte, so pass the flag that fits the
  // source.
  uint8_t (*byte)(float) = rounded ? RoundedByte : ModelChannelByte;
  return CImVector(byte(v.alpha), byte(v.color[0]), byte(v.color[1]), byte(v.color[2])).Packed();
}

// 0 when the ribbon names a material the instance does not have.
int BuildRibbon(const RIBBONVALUES& v, bool rounded, uint32_t index, CModelComplex* instance, CModelShared* shared,
                CStatus* status) {
  // An empty material slot is refused like an index out of range, since ModelRibbonMaterials goes
  // through the handle.
  if (!ModelCheckRibbonMaterial(index, v.materialId, instance->m_materials.Count(), status) ||
      !instance->m_materials[v.materialId])
    return 0;
  shared->m_ribbonPivots[index] = v.objectId;
  // The ribbon's own checks end the program on these, and a ribbon never set up cannot be
  // stepped or drawn: the slot stays empty and the rest of the model loads.
  if (!((float)v.emissionRate >= 1.0f && v.lifeSpan > 0.0f)) {
    if (status)
      status->Append(1, "Ribbon emitter %u with %u edges a second and a life of %g makes no ribbon\n", index,
                     v.emissionRate, (double)v.lifeSpan);
    return 1;
  }
  TYGrowableArray<CRibbonMat> mats;
  TYGrowableArray<HTEXTURE>   textures;
  TYGrowableArray<int32_t>    replaces;
  ModelRibbonMaterials(instance->m_materials[v.materialId], instance->m_textures.Data(), instance->m_textures.Count(),
                       &mats, &textures, &replaces);
  CRibbonEmitterRecord record;
  record.edgesPerSec = (float)v.emissionRate, record.lifeSpan = v.lifeSpan, record.color = RibbonColor(v, rounded);
  record.above = v.heightAbove, record.below = v.heightBelow, record.texSlot = v.textureSlot;
  record.rows = v.rows, record.cols = v.columns, record.gravity = v.gravity;
  CRibbonEmitter* ribbon     = RibbonEmitterFromRecord(record, textures, mats, replaces);
  instance->m_ribbons[index] = ribbon;
  // A slot outside the cells kept the first one.
  if (ribbon->GetTexSlot() != v.textureSlot && status)
    status->Append(1, "Ribbon emitter %u: texture slot %u is not in its %u x %u cells\n", index, v.textureSlot,
                   v.rows, v.columns);
  return 1;
}

// BuildRibbon may leave a slot without a ribbon and drawing tests for null, so the slots must
// start out null.
void SizeRibbons(CModelComplex* instance, CModelShared* shared, uint32_t count) {
  instance->m_ribbons.SetCount(count);
  shared->m_ribbonPivots.SetCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    instance->m_ribbons[i]      = nullptr;
    shared->m_ribbonPivots[i]   = 0;
  }
}

struct RIBBONWALK {
  CModelComplex* instance;
  CModelShared*  shared;
  CStatus*       status;
  // Set when BuildRibbon returns 0; a short record leaves it false, and the load then succeeds
  // with that slot empty.
  bool           refused;
};

bool LoadRibbon(CModelImageCursor& record, uint32_t index, void* context) {
  RIBBONWALK* walk = static_cast<RIBBONWALK*>(context);
  MDLGENOBJECT node;
  RIBBONVALUES v;
  uint32_t unused = 0;
  bool ok = ReadNode(record, &node) && record.Get(unused) && record.Get(v.heightAbove) && record.Get(v.heightBelow) &&
            record.Get(v.alpha) && ReadFloats(record, v.color, 3) && record.Get(v.lifeSpan) &&
            record.Get(v.textureSlot) && record.Get(v.emissionRate) && record.Get(v.rows) && record.Get(v.columns) &&
            record.Get(v.materialId) && record.Get(v.gravity);
  if (!ok) {
    if (walk->status)
      walk->status->Append(2, "RIBB: ribbon emitter %u is too short\n", index);
    return false;
  }
  v.objectId = node.objectId;
  if (!BuildRibbon(v, false, index, walk->instance, walk->shared, walk->status))
    return !(walk->refused = true);
  return true;
}

}  // namespace

int ModelLoadRibbonEmitters(const void* image, uint32_t length, CModelComplex* instance, CModelShared* shared,
                            CStatus* status) {
  CModelImageCursor section(nullptr, 0);
  if (!ModelFindSection(image, length, "RIBB", &section))
    return 1;
  uint32_t count = 0;
  CModelImageCursor peek = section;
  if (!peek.Get(count) || count > peek.Left() / (4 + MDLOBJ_RECORD_SIZE + MDLRIBBON_FIXED_SIZE)) {
    if (status)
      status->Append(2, "RIBB: a count of %u records does not fit the section\n", count);
    return 0;
  }
  SizeRibbons(instance, shared, count);
  RIBBONWALK walk{instance, shared, status, false};
  ModelWalkRecords(section, "RIBB", status, &count, LoadRibbon, &walk);
  return !walk.refused;
}

int ModelCreateRibbonEmitters(const MDLDATA* mdldata, CModelComplex* instance, CModelShared* shared,
                              CStatus* status) {
  uint32_t count = mdldata->ribbonEmitters.Count();
  SizeRibbons(instance, shared, count);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLRIBBONEMITTER& r = mdldata->ribbonEmitters[i];
    RIBBONVALUES v;
    v.objectId = r.objectId, v.heightAbove = r.heightAbove, v.heightBelow = r.heightBelow, v.alpha = r.alpha;
    v.color[0] = r.color.r, v.color[1] = r.color.g, v.color[2] = r.color.b;
    v.lifeSpan = r.lifeSpan, v.textureSlot = r.textureSlot, v.emissionRate = r.emissionRate;
    v.rows = r.rows, v.columns = r.columns, v.materialId = r.materialId, v.gravity = r.gravity;
    // Passes true to round the colour. A refused ribbon ends the load at once, with the earlier
    // ones left in the instance.
    if (!BuildRibbon(v, true, i, instance, shared, status))
      return 0;
  }
  return 1;
}
