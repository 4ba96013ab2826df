#include "MDLGen.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLModel.h"

#include "YStr.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <type_traits>

MDLBytes& MDLBytes::Raw(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_data.insert(m_data.end(), p, p + n);
  return *this;
}

MDLBytes& MDLBytes::Text(const char* text, size_t width) {
  size_t length = strnlen(text, width);
  Raw(text, length);
  return Zeros(width - length);
}

MDLBytes& MDLBytes::Section(const char* tag, const MDLBytes& data) {
  Tag(tag);
  U32((uint32_t)data.Size());
  return Raw(data);
}

MDLBytes MDLBytes::Track(const char* tag, uint32_t count, uint32_t type, int32_t globalSeq, const MDLBytes& keys) {
  MDLBytes b;
  b.Tag(tag).U32(count).U32(type).I32(globalSeq).Raw(keys);
  return b;
}

MDLBytes MDLBytes::Node(const char* name, uint32_t objectId, int32_t parent, uint32_t flags, const MDLBytes& chunks) {
  MDLBytes b;
  b.U32((uint32_t)(96 + chunks.Size())).Text(name, 80).U32(objectId).I32(parent).U32(flags).Raw(chunks);
  return b;
}

MDLBytes MDLBytes::Model(const char* name, const char* animationFile, float radius, const float minimum[3],
                         const float maximum[3], uint8_t flags, uint32_t nodes) {
  MDLBytes b;
  b.Text(name, 80).Text(animationFile, 260).F32(radius);
  for (int i = 0; i < 3; ++i)
    b.F32(minimum[i]);
  for (int i = 0; i < 3; ++i)
    b.F32(maximum[i]);
  return b.U8(flags).U32(nodes);
}

// ---- named models ----------------------------------------------------------------------------

namespace {

using NQuillan::C2Vector;
using NQuillan::C3Color;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;

// Every value below is exact in "%g", so both forms hold the same numbers.

void BuildHeader(MDLDATA* d) {
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Header", sizeof d->model.name);
  YStrCopy(d->model.animationFile, "Creature\\Header\\HeaderAnim.mdx", sizeof d->model.animationFile);
  d->model.bounds.extentMin = C3Vector(-1.5f, -2.0f, 0.0f);
  d->model.bounds.extentMax = C3Vector(1.5f, 2.0f, 3.25f);
  d->model.bounds.radius    = 3.5f;
}

CMdlBounds Bounds(float lo, float hi, float radius) {
  CMdlBounds b;
  b.extentMin = C3Vector(lo, lo, lo);
  b.extentMax = C3Vector(hi, hi, hi);
  b.radius    = radius;
  return b;
}

MDLSEQUENCESSECTION* AddSequence(MDLDATA* d, const char* name, uint32_t start, uint32_t end) {
  MDLSEQUENCESSECTION* seq = d->sequences.New();
  YStrCopy(seq->name, name, sizeof seq->name);
  seq->start  = start;
  seq->end    = end;
  seq->extent = Bounds(-1.0f, 1.0f, 1.5f);
  return seq;
}

template <class T>
void AddKey(MDLTRACK<MDLKEYFRAME<T>>& track, uint32_t time, const T& value, const T& inTan = T(),
            const T& outTan = T()) {
  MDLKEYFRAME<T>* key = track.keys.New();
  key->time           = time;
  key->value          = value;
  key->inTan          = inTan;
  key->outTan         = outTan;
}

C4Quaternion Quat(float x, float y, float z, float w) {
  C4Quaternion q;
  q.Set(x, y, z, w);
  return q;
}

template <class T>
void Add(TYGrowableArray<T>& list, std::type_identity_t<std::initializer_list<T>> values) {
  for (const T& v : values)
    *list.New() = v;
}

void AddPrimitive(MDLGEOSETSECTION* g, uint8_t type, std::initializer_list<uint16_t> indices) {
  *g->primitives.types.New()  = type;
  *g->primitives.counts.New() = (uint32_t)indices.size();
  Add(g->primitives.vertices, indices);
}

void AddGroup(MDLGEOSETSECTION* g, std::initializer_list<uint32_t> matrices) {
  *g->groupMatrixCounts.New() = (uint32_t)matrices.size();
  Add(g->matrices, matrices);
}

MDLBONESECTION* AddBone(MDLDATA* d, const char* name, int32_t parent, int32_t geosetId, int32_t geosetAnimId) {
  MDLBONESECTION* bone = d->bones.New();
  YStrCopy(bone->name, name, sizeof bone->name);
  bone->parent       = parent;
  bone->geosetId     = geosetId;
  bone->geosetAnimId = geosetAnimId;
  return bone;
}

// Object ids in the order both writers give them, the node table resolved, a pivot per node.
void FinishNodes(MDLDATA* d) {
  uint32_t id = 0;
  for (uint32_t kind : g_mdlWriteKindOrder)
    for (uint32_t i = 0; i < MDLFileObjectCount(d, kind); ++i)
      MDLFileGetObject(d, kind, i)->objectId = id++;
  d->objects.SetCount(id);
  MDLFileRebuildObjectTable(d);
  for (uint32_t i = d->pivots.Count(); i < id; ++i)
    *d->pivots.New() = C3Vector(0.0f, 0.0f, 0.5f * (float)i);
}

// A cube of 24 vertices (four a face, each face its own normal), 12 triangles, one bone.
void BuildCube(MDLDATA* d) {
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Cube", sizeof d->model.name);
  d->model.bounds = Bounds(-1.0f, 1.0f, 1.75f);
  AddSequence(d, "Stand", 0, 1000);
  YStrCopy(d->textures.New()->image, "Textures\\Cube.blp", MDLTEXTURE_PATH_CHARS);
  d->materials.New()->layers.New();

  MDLGEOSETSECTION* g = d->geosets.New();
  static const float s_faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  TYGrowableArray<C2Vector>* uv = g->texCoords.New();
  for (uint16_t f = 0; f < 6; ++f) {
    C3Vector n(s_faces[f][0], s_faces[f][1], s_faces[f][2]);
    // Two axes across the face.
    C3Vector a = n.x != 0 ? C3Vector(0, 1, 0) : C3Vector(1, 0, 0);
    C3Vector b = n.z != 0 ? C3Vector(0, 1, 0) : C3Vector(0, 0, 1);
    static const float s_corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : s_corners) {
      *g->vertices.New() = n + a * c[0] + b * c[1];
      *g->normals.New()  = n;
      *uv->New()         = C2Vector(0.5f + 0.5f * c[0], 0.5f + 0.5f * c[1]);
      *g->vertexGroups.New() = 0;
    }
  }
  *g->primitives.types.New()  = MDLPRIM_TRIANGLES;
  *g->primitives.counts.New() = 36;
  for (uint16_t f = 0; f < 6; ++f)
    Add(g->primitives.vertices, {(uint16_t)(4 * f), (uint16_t)(4 * f + 1), (uint16_t)(4 * f + 2),
                                 (uint16_t)(4 * f), (uint16_t)(4 * f + 2), (uint16_t)(4 * f + 3)});
  AddGroup(g, {0});
  g->extent = d->model.bounds;
  *g->sequenceExtents.New() = d->model.bounds;

  AddBone(d, "Root", -1, 0, -1);
  FinishNodes(d);
}

void BuildSkinnedSequences(MDLDATA* d) {
  AddSequence(d, "Stand", 0, 1000)->frequency = 1.0f;
  MDLSEQUENCESSECTION* walk = AddSequence(d, "Walk", 1100, 2100);
  walk->moveSpeed           = 150.0f;
  walk->frequency           = 0.25f;
  MDLSEQUENCESSECTION* death = AddSequence(d, "Death", 2200, 3000);
  death->flags               = MDLSEQUENCE_NONLOOPING;
  death->blendTime           = 300;
  death->replayMin           = 1;
  death->replayMax           = 3;
  d->globalSequences.New()->duration = 2000;
  d->globalSequences.New()->duration = 500;
}

void BuildSkinnedMaterials(MDLDATA* d) {
  MDLTEXTURESECTION* body = d->textures.New();
  YStrCopy(body->image, "Textures\\Body.blp", MDLTEXTURE_PATH_CHARS);
  body->flags = MDLTEXTURE_WRAPWIDTH | MDLTEXTURE_WRAPHEIGHT;
  d->textures.New()->replaceableId = 1;   // the skin the game fills in
  YStrCopy(d->textures.New()->image, "Textures\\Cape.blp", MDLTEXTURE_PATH_CHARS);

  MDLTEXANIMSECTION* scroll = d->textureAnims.New();
  scroll->translation.interpolationType = MDLINTERP_LINEAR;
  AddKey(scroll->translation, 0, C3Vector(0, 0, 0));
  AddKey(scroll->translation, 1000, C3Vector(1, 0.5f, 0));
  AddKey(scroll->rotation, 0, Quat(0, 0, 0, 1));
  AddKey(scroll->rotation, 500, Quat(0.5f, 0.5f, 0.5f, 0.5f));
  scroll->scaling.interpolationType = MDLINTERP_BEZIER;
  scroll->scaling.globalSeqId       = 1;
  AddKey(scroll->scaling, 0, C3Vector(1, 1, 1), C3Vector(0.5f, 0.5f, 0.5f), C3Vector(2, 2, 2));

  MDLTEXLAYER* skin   = d->materials.New()->layers.New();
  skin->filterMode    = MDLFILTER_BLEND;
  skin->shadingFlags  = MDLLAYER_UNSHADED | MDLLAYER_TWOSIDED;
  skin->textureId     = 1;
  skin->textureAnimId = 0;
  skin->staticAlpha   = 0.75f;

  MDLMATERIALSECTION* cape = d->materials.New();
  MDLTEXLAYER*        base = cape->layers.New();
  base->filterMode         = MDLFILTER_ADDITIVE;
  base->coordId            = 1;
  base->textureIdTrack.globalSeqId = 0;
  *base->textureIdTrack.keys.New() = MDLINTKEY();
  MDLINTKEY* later                 = base->textureIdTrack.keys.New();
  later->time                      = 500;
  later->value                     = 2;
  MDLTEXLAYER* shine  = cape->layers.New();
  shine->filterMode   = MDLFILTER_ADDALPHA;
  shine->shadingFlags = MDLLAYER_SPHEREENVMAP | MDLLAYER_UNFOGGED | MDLLAYER_NODEPTHSET;
  shine->coordId      = -1;
  shine->textureId    = 2;

  MDLMATERIALSECTION* glow = d->materials.New();
  glow->priorityPlane      = 2;
  MDLTEXLAYER* fade        = glow->layers.New();
  fade->filterMode         = MDLFILTER_MODULATE2X;
  fade->shadingFlags       = MDLLAYER_NODEPTHTEST;
  fade->textureId          = 2;
  fade->alpha.interpolationType = MDLINTERP_LINEAR;
  AddKey(fade->alpha, 0, 1.0f);
  AddKey(fade->alpha, 1000, 0.25f);
}

void BuildSkinnedGeosets(MDLDATA* d) {
  MDLGEOSETSECTION* body = d->geosets.New();
  for (int i = 0; i < 8; ++i) {
    float z = (float)(i / 2);
    *body->vertices.New() = C3Vector(i % 2 ? 0.5f : -0.5f, 0.25f * (float)i, z);
    *body->normals.New()  = C3Vector(0, i % 2 ? 1.0f : -1.0f, 0);
  }
  for (int set = 0; set < 2; ++set) {
    TYGrowableArray<C2Vector>* uv = body->texCoords.New();
    for (int i = 0; i < 8; ++i)
      *uv->New() = C2Vector(0.125f * (float)i, set ? 1.0f : 0.0f);
  }
  Add(body->vertexGroups, {0, 0, 1, 1, 2, 2, 1, 0});
  // Grouped by type already: the text form writes primitives type by type.
  AddPrimitive(body, MDLPRIM_TRIANGLES, {0, 1, 2, 2, 1, 3});
  AddPrimitive(body, MDLPRIM_TRIANGLESTRIP, {2, 3, 4, 5, 6, 7});
  AddPrimitive(body, MDLPRIM_TRIANGLEFAN, {0, 2, 4, 6});
  AddGroup(body, {0});
  AddGroup(body, {1});
  AddGroup(body, {0, 1});
  Add(body->boneIndices, {0x00000100u, 0x00020001u});
  Add(body->boneWeights, {0xFF000000u, 0x80800000u, 0x00000001u});
  body->selectionGroup = 1;
  body->flags          = MDLGEOSET_UNSELECTABLE;
  body->extent         = Bounds(-0.5f, 3.0f, 2.5f);
  for (uint32_t i = 0; i < d->sequences.Count(); ++i)
    *body->sequenceExtents.New() = Bounds(-0.5f - (float)i, 3.0f, 2.5f);

  MDLGEOSETSECTION* cape = d->geosets.New();
  Add(cape->vertices, {C3Vector(0, 0, 1), C3Vector(0, 1, 1), C3Vector(0, 1, 2), C3Vector(0, 0, 2)});
  Add(cape->normals, {C3Vector(1, 0, 0), C3Vector(1, 0, 0), C3Vector(1, 0, 0), C3Vector(1, 0, 0)});
  Add(*cape->texCoords.New(), {C2Vector(0, 0), C2Vector(1, 0), C2Vector(1, 1), C2Vector(0, 1)});
  Add(cape->vertexGroups, {0, 0, 0, 0});
  AddPrimitive(cape, MDLPRIM_LINESTRIP, {0, 3});
  AddPrimitive(cape, MDLPRIM_QUADS, {0, 1, 2, 3});
  AddGroup(cape, {2});
  cape->materialId = 1;
  cape->extent     = Bounds(0.0f, 2.0f, 1.25f);

  MDLGEOSETANIMSECTION* bodyAnim = d->geosetAnims.New();
  bodyAnim->alpha.interpolationType = MDLINTERP_DONTINTERP;
  AddKey(bodyAnim->alpha, 0, 1.0f);
  AddKey(bodyAnim->alpha, 2200, 0.5f);
  AddKey(bodyAnim->alpha, 3000, 0.0f);
  bodyAnim->flags       = MDLGEOSETANIM_COLOR;
  bodyAnim->staticColor = C3Color(0.25f, 0.5f, 1.0f);
  MDLGEOSETANIMSECTION* capeAnim = d->geosetAnims.New();
  capeAnim->geosetId             = 1;
  capeAnim->staticAlpha          = 0.5f;
  capeAnim->flags                = MDLGEOSETANIM_COLOR;
  capeAnim->color.interpolationType = MDLINTERP_LINEAR;
  capeAnim->color.globalSeqId       = 0;
  AddKey(capeAnim->color, 0, C3Color(1, 1, 1));
  AddKey(capeAnim->color, 1000, C3Color(0, 0.5f, 1));
}

void BuildSkinnedNodes(MDLDATA* d) {
  AddBone(d, "Root", -1, MDLBONE_MULTIPLE, MDLBONE_NONE);
  MDLBONESECTION* spine = AddBone(d, "Spine", 0, 0, 0);
  spine->translation.interpolationType = MDLINTERP_LINEAR;
  AddKey(spine->translation, 0, C3Vector(0, 0, 0));
  AddKey(spine->translation, 1100, C3Vector(0, 0, 0.25f));
  MDLBONESECTION* arm = AddBone(d, "Arm", 1, 1, 1);
  arm->flags |= MDLOBJ_DONTINHERIT_SCALING;
  AddKey(arm->rotation, 0, Quat(0, 0, 0, 1), Quat(0, 0, 0, 1), Quat(0, 0, 0, 1));
  AddKey(arm->rotation, 1100, Quat(0.5f, 0.5f, 0.5f, 0.5f), Quat(0, 0, 0, 1), Quat(0, 0, 0, 1));
  arm->scaling.interpolationType = MDLINTERP_BEZIER;
  arm->scaling.globalSeqId       = 1;
  AddKey(arm->scaling, 0, C3Vector(1, 1, 1), C3Vector(1, 1, 1), C3Vector(1.5f, 1.5f, 1.5f));

  MDLGENOBJECT* hand = d->helpers.New();
  YStrCopy(hand->name, "Hand", sizeof hand->name);
  hand->parent = 2;
  hand->flags |= MDLOBJ_BILLBOARDED;

  MDLATTACHMENTSECTION* weapon = d->attachments.New();
  YStrCopy(weapon->name, "Weapon", sizeof weapon->name);
  YStrCopy(weapon->path, "Weapons\\Sword.mdx", sizeof weapon->path);
  weapon->parent                       = 3;
  weapon->visibility.interpolationType = MDLINTERP_DONTINTERP;
  AddKey(weapon->visibility, 0, 1.0f);
  AddKey(weapon->visibility, 2200, 0.0f);
  MDLATTACHMENTSECTION* head = d->attachments.New();
  YStrCopy(head->name, "Head", sizeof head->name);
  head->attachmentId = 7;
  FinishNodes(d);
}

// Two geosets with two and one texture sets, three kinds of primitives each, matrix groups,
// skinning lists and geoset animations; three bones, a helper and two attachments; every
// section of this part of the library.
void BuildSkinned(MDLDATA* d) {
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Skinned", sizeof d->model.name);
  d->model.bounds    = Bounds(-1.0f, 3.0f, 3.25f);
  d->model.blendTime = 150;
  d->model.flags     = MDLMODEL_GROUNDTRACK_PITCH;
  BuildSkinnedSequences(d);
  BuildSkinnedMaterials(d);
  BuildSkinnedGeosets(d);
  BuildSkinnedNodes(d);
}

struct NAMEDMODEL {
  const char* name;
  void        (*build)(MDLDATA*);
};

void BuildEmpty(MDLDATA*) {}

const NAMEDMODEL s_models[] = {
  {"empty", BuildEmpty}, {"header", BuildHeader}, {"cube", BuildCube}, {"skinned", BuildSkinned},
};

const char* const s_names[] = {"empty", "header", "cube", "skinned", nullptr};

}  // namespace

bool MDLGenBuild(const char* name, MDLDATA* mdldata) {
  for (const NAMEDMODEL& m : s_models)
    if (!strcmp(name, m.name)) {
      m.build(mdldata);
      return true;
    }
  return false;
}

const char* const* MDLGenModelNames() {
  return s_names;
}

// ---- large fixtures --------------------------------------------------------------------------

void MDLGenGeometry(MDLDATA* d, size_t bytes) {
  constexpr uint32_t VERTICES  = 2000;
  constexpr uint32_t TRIANGLES = 3000;
  BuildCube(d);
  d->geosets.SetCount(0);
  uint32_t seed = 2463534242u;
  auto     next = [&seed]() {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return (float)(seed % 200001) / 1000.0f - 100.0f;
  };
  d->geosets.Reserve((uint32_t)(bytes / 78000 + 1), 0);
  for (uint64_t size = 0; size < bytes;) {
    MDLGEOSETSECTION* g = d->geosets.New();
    g->vertices.SetCount(VERTICES);
    g->normals.SetCount(VERTICES);
    g->texCoords.SetCount(1);
    g->texCoords[0].SetCount(VERTICES);
    g->vertexGroups.SetCount(VERTICES);
    for (uint32_t i = 0; i < VERTICES; ++i) {
      g->vertices[i]       = C3Vector(next(), next(), next());
      g->normals[i]        = C3Vector(next() / 100.0f, next() / 100.0f, next() / 100.0f);
      g->texCoords[0][i]   = C2Vector(next() / 200.0f, next() / 200.0f);
      g->vertexGroups[i]   = 0;
    }
    *g->primitives.types.New()  = MDLPRIM_TRIANGLES;
    *g->primitives.counts.New() = 3 * TRIANGLES;
    g->primitives.vertices.SetCount(3 * TRIANGLES);
    for (uint32_t i = 0; i < 3 * TRIANGLES; ++i)
      g->primitives.vertices[i] = (uint16_t)((i * 7919u) % VERTICES);
    AddGroup(g, {0});
    g->extent = d->model.bounds;
    size += MDLFileGeosetSize(*g);
  }
}

MDLBytes MDLGenLargeBinary(size_t bytes) {
  const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  MDLBytes    file;
  file.Magic().Section("VERS", MDLBytes().U32(MDLFILE_FORMAT_VERSION));
  file.Section("MODL", MDLBytes::Model("Large", "", 1.7f, lo, hi, 0, 0));
  MDLBytes block;
  for (uint32_t i = 0; block.Size() < 64 * 1024; ++i)
    block.U32(i * 2654435761u);
  while (file.Size() + block.Size() + 8 <= bytes)
    file.Section("XBLK", block);
  return file;
}

std::string MDLGenNumberText(size_t bytes, std::vector<std::string>* numbers) {
  std::string text = "Version {\n\tFormatVersion 1300,\n}\nModel \"Numbers\" {\n";
  char        number[32];
  uint32_t    seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
  auto put = [&](const char* format, double value) {
    snprintf(number, sizeof number, format, value);
    text += number;
    if (numbers)
      numbers->push_back(number);
  };
  for (uint32_t key = 0; text.size() < bytes; ++key) {
    text += "\t";
    snprintf(number, sizeof number, "%u", key * 33);
    text += number;
    if (numbers)
      numbers->push_back(number);
    text += ": { ";
    for (int c = 0; c < 3; ++c) {
      if (c)
        text += ", ";
      put("%g", ((int32_t)(next() >> 8) % 200000) / 1000.0);
    }
    text += " },\n";
  }
  text += "}\n";
  return text;
}
