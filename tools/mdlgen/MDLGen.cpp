/*
 * Builds models from code: small named ones, ones described by a caller's list of needs, and large
 * ones of a requested size. MDLGenBuild looks a name up in a table and runs its builder, which
 * appends records to the MDLDATA it is given; builders with nodes leave the numbering to
 * FinishNodes at the end. Parents and bone references are therefore mostly written ahead, as the
 * ids the nodes are going to receive. The byte helpers at the top write raw binary sections
 * instead, and MDLGenLargeBinary uses them to make a file image without any MDLDATA.
 */
#include "MDLGen.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLModel.h"

#include "YStr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <type_traits>

MDLBytes& MDLBytes::Raw(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_data.insert(m_data.end(), p, p + n);
  return *this;
}

// Writes a field of exactly `width` bytes. "Cube" in a field of 80 is 4 bytes of text and 76
// zeros; text of 80 or more characters is cut at 80 and has no terminating zero.
MDLBytes& MDLBytes::Text(const char* text, size_t width) {
  size_t length = strnlen(text, width);
  Raw(text, length);
  return Zeros(width - length);
}

// The length covers the data alone, not the tag and length before it, which is how a reader steps
// from one section to the next: a section holding a single U32 has length 4 and takes 12 bytes.
MDLBytes& MDLBytes::Section(const char* tag, const MDLBytes& data) {
  Tag(tag);
  U32((uint32_t)data.Size());
  return Raw(data);
}

// The count is written as given and is not compared with `keys`, so the caller must pass the
// number of keys those bytes really hold.
MDLBytes MDLBytes::Track(const char* tag, uint32_t count, uint32_t type, int32_t globalSeq, const MDLBytes& keys) {
  MDLBytes b;
  b.Tag(tag).U32(count).U32(type).I32(globalSeq).Raw(keys);
  return b;
}

// The leading size counts itself: 4 for the size, 80 for the name and 4 each for id, parent and
// flags make the 96, and the chunks come on top. A node with 28 bytes of chunks starts with 124.
MDLBytes MDLBytes::Node(const char* name, uint32_t objectId, int32_t parent, uint32_t flags, const MDLBytes& chunks) {
  MDLBytes b;
  b.U32((uint32_t)(96 + chunks.Size())).Text(name, 80).U32(objectId).I32(parent).U32(flags).Raw(chunks);
  return b;
}

// Builds the data of a model section, still to be wrapped by Section. The radius goes before the
// two corners, and the fields add up to 80 + 260 + 4 + 12 + 12 + 1 + 4 = 373 bytes, whatever the
// lengths of the strings.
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

// Returns the new record so that the caller can change what differs from these defaults. Treat the
// pointer as good only until the next New on the same list, as the builders here do; a growing
// list may move its records.
MDLSEQUENCESSECTION* AddSequence(MDLDATA* d, const char* name, uint32_t start, uint32_t end) {
  MDLSEQUENCESSECTION* seq = d->sequences.New();
  YStrCopy(seq->name, name, sizeof seq->name);
  seq->start  = start;
  seq->end    = end;
  seq->extent = Bounds(-1.0f, 1.0f, 1.5f);
  return seq;
}

// Appends at the end without sorting, so keys have to be added in rising time order. Held and
// linear tracks have no use for tangents and leave them at T(); a Bezier key passes both, the
// incoming one first.
template <class T>
void AddKey(MDLTRACK<MDLKEYFRAME<T>>& track, uint32_t time, const T& value, const T& inTan = T(),
            const T& outTan = T()) {
  MDLKEYFRAME<T>* key = track.keys.New();
  key->time           = time;
  key->value          = value;
  key->inTan          = inTan;
  key->outTan         = outTan;
}

// (0, 0, 0, 1) is no turn. (0.5, 0.5, 0.5, 0.5), used for the turned keys, has length 1 and is a
// turn of 120 degrees about the diagonal (1, 1, 1).
C4Quaternion Quat(float x, float y, float z, float w) {
  C4Quaternion q;
  q.Set(x, y, z, w);
  return q;
}

// type_identity_t keeps the braced list out of template deduction, so T comes from `list` alone.
// Without it {0, 0, 1, 1} would be deduced as int and clash with a list of a smaller type.
template <class T>
void Add(TYGrowableArray<T>& list, std::type_identity_t<std::initializer_list<T>> values) {
  for (const T& v : values)
    *list.New() = v;
}

void AddPrimitive(MDLGEOSETSECTION* g, uint8_t type, std::initializer_list<uint16_t> indices) {
  *g->primitives.types.New()  = type;
  *g->primitives.counts.New() = (uint32_t)indices.size();
  // A primitive has no start index: its first vertex index is the sum of the counts before it. The
  // skinned body's three primitives of 6, 6 and 4 indices start at 0, 6 and 12. AddGroup lays out
  // its matrices the same way.
  Add(g->primitives.vertices, indices);
}

void AddGroup(MDLGEOSETSECTION* g, std::initializer_list<uint32_t> matrices) {
  *g->groupMatrixCounts.New() = (uint32_t)matrices.size();
  Add(g->matrices, matrices);
}

// `parent` is an object id, or -1 for none, and is stored before FinishNodes has handed out ids.
// Callers write 0 for the first bone, 1 for the second and so on, which holds as long as bones are
// numbered before other nodes.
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
  // Ids run on across the kinds without a gap, so a kind's place in g_mdlWriteKindOrder affects
  // the ids of all nodes after it. Builders that write parents ahead depend on this order.
  for (uint32_t kind : g_mdlWriteKindOrder)
    for (uint32_t i = 0; i < MDLFileObjectCount(d, kind); ++i)
      MDLFileGetObject(d, kind, i)->objectId = id++;
  d->objects.SetCount(id);
  MDLFileRebuildObjectTable(d);
  // Starting at the present count makes a second call possible: pivots already there are kept and
  // only the new ids get one. Node 3 is put at height 1.5.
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
  // Face f owns vertices 4f to 4f + 3. They are not shared with neighbouring faces, because a
  // corner needs a different normal on each of the three faces that meet there.
  for (uint16_t f = 0; f < 6; ++f) {
    C3Vector n(s_faces[f][0], s_faces[f][1], s_faces[f][2]);
    // Two axes across the face.
    C3Vector a = n.x != 0 ? C3Vector(0, 1, 0) : C3Vector(1, 0, 0);
    // Neither axis may lie along n, or the face would collapse to a line: x faces span y and z, y
    // faces x and z, z faces x and y.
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
  // Each face is cut along the diagonal from its first corner to its third: face 2 gives 8, 9, 10
  // and 8, 10, 11. Six faces of 6 indices make the 36 counted above.
  for (uint16_t f = 0; f < 6; ++f)
    Add(g->primitives.vertices, {(uint16_t)(4 * f), (uint16_t)(4 * f + 1), (uint16_t)(4 * f + 2),
                                 (uint16_t)(4 * f), (uint16_t)(4 * f + 2), (uint16_t)(4 * f + 3)});
  AddGroup(g, {0});
  g->extent = d->model.bounds;
  *g->sequenceExtents.New() = d->model.bounds;

  AddBone(d, "Root", -1, 0, -1);
  FinishNodes(d);
}

// The sequences share one time line with gaps of 100 between them, so a key's time tells which
// sequence it belongs to: 1100 is the start of Walk, 2200 the start of Death. The global sequences
// are numbered 0 and 1 in the order added, and tracks refer to them by that number.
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

// Textures are numbered in the order added: 0 the body, 1 the replaceable skin, 2 the cape. The
// layers and the texture track use these numbers, so inserting a texture in the middle changes
// what they show.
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

// Runs after the sequences exist, because the body gets one extent for each of them. The matrix
// numbers refer to bones that BuildSkinnedNodes adds later, by the ids 0, 1 and 2 they receive
// there.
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
  // One group index for each of the 8 vertices; 0 to 2 are the three groups added below, the last
  // of which names two matrices.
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
  // The lower bound moves down by one for each sequence, -0.5, -1.5 and -2.5, so the extents can
  // be told apart.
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

  // Geoset animations are found by index too: this one is 0 and the cape's is 1, the numbers that
  // Spine and Arm pass to AddBone. The keys step the alpha to 0.5 as Death starts at 2200 and to 0
  // as it ends at 3000.
  MDLGEOSETANIMSECTION* bodyAnim = d->geosetAnims.New();
  bodyAnim->alpha.interpolationType = MDLINTERP_DONTINTERP;
  AddKey(bodyAnim->alpha, 0, 1.0f);
  AddKey(bodyAnim->alpha, 2200, 0.5f);
  AddKey(bodyAnim->alpha, 3000, 0.0f);
  bodyAnim->flags       = MDLGEOSETANIM_COLOR;
  // C3Color takes blue first, as Rgb below shows, so this tint is blue 0.25, green 0.5, red 1.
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

// The parents are written ahead as 0, 1, 2 and 3 for Root, Spine, Arm and Hand. That holds only
// while the bones are numbered first and the helper straight after them; a node put in between
// means changing the parents that follow.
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
  // The order matters: the geosets count the sequences, and the nodes come last because
  // FinishNodes has to see them all.
  BuildSkinnedSequences(d);
  BuildSkinnedMaterials(d);
  BuildSkinnedGeosets(d);
  BuildSkinnedNodes(d);
}

// ---- effects ---------------------------------------------------------------------------------

template <class T>
void SetName(T* record, const char* name) {
  // sizeof takes the width of the name array in the record's own type, so `name` has to be an
  // array and not a pointer.
  YStrCopy(record->name, name, sizeof record->name);
}

// Torch puts most of its values in tracks, while Sun and Glow use plain fields, so both ways of
// storing a light occur. Parent 0 is the Root bone that BuildEffects adds first.
void BuildEffectLights(MDLDATA* d) {
  MDLLIGHTSECTION* torch = d->lights.New();
  SetName(torch, "Torch");
  torch->parent           = 0;
  torch->intensityTrack.interpolationType = MDLINTERP_LINEAR;
  AddKey(torch->intensityTrack, 0, 1.0f);
  AddKey(torch->intensityTrack, 500, 0.75f);
  torch->colorTrack.interpolationType = MDLINTERP_BEZIER;
  AddKey(torch->colorTrack, 0, C3Color(1, 0.5f, 0), C3Color(0, 0, 0), C3Color(0.25f, 0.25f, 0.25f));
  torch->ambColorTrack.interpolationType = MDLINTERP_DONTINTERP;
  torch->ambColorTrack.globalSeqId       = 0;
  AddKey(torch->ambColorTrack, 0, C3Color(0.125f, 0.125f, 0.125f));
  AddKey(torch->ambIntensityTrack, 0, 0.5f, 0.25f, 0.75f);
  AddKey(torch->attenuationStartTrack, 100, 60.0f, 50.0f, 70.0f);
  AddKey(torch->attenuationEndTrack, 100, 180.0f, 170.0f, 190.0f);
  torch->visibility.interpolationType = MDLINTERP_DONTINTERP;
  AddKey(torch->visibility, 0, 1.0f);
  AddKey(torch->visibility, 900, 0.0f);

  MDLLIGHTSECTION* sun = d->lights.New();
  SetName(sun, "Sun");
  sun->type      = MDLLIGHT_DIRECTIONAL;
  sun->intensity = 2.5f;
  sun->color     = C3Color(0.75f, 0.875f, 1.0f);
  sun->attenuationStart = 80.0f;
  sun->attenuationEnd   = 200.0f;
  MDLLIGHTSECTION* glow = d->lights.New();
  SetName(glow, "Glow");
  glow->type         = MDLLIGHT_AMBIENT;
  glow->ambColor     = C3Color(0.5f, 0.25f, 0.125f);
  glow->ambIntensity = 0.375f;
}

void BuildEffectEmitters(MDLDATA* d) {
  // Smoke and Sparks complement each other: emission rate and life span are tracks in the first
  // and constants in the second, and the initial velocity is the other way round.
  MDLPARTICLEEMITTER* smoke = d->particleEmitters.New();
  SetName(smoke, "Smoke");
  smoke->parent = 0;
  smoke->flags |= MDLPE_USES_MDL;
  YStrCopy(smoke->particle.path, "Effects\\Puff.mdx", sizeof smoke->particle.path);
  smoke->gravity   = -9.5f;
  smoke->longitude = 0.25f;
  smoke->emissionRateTrack.interpolationType = MDLINTERP_LINEAR;
  AddKey(smoke->emissionRateTrack, 0, 10.0f);
  AddKey(smoke->emissionRateTrack, 1000, 20.0f);
  AddKey(smoke->latitudeTrack, 0, 0.5f, 0.25f, 0.75f);
  AddKey(smoke->particle.lifeSpanTrack, 0, 1.5f, 1.0f, 2.0f);
  smoke->particle.initVelocity = 30.0f;
  smoke->visibility.interpolationType = MDLINTERP_DONTINTERP;
  AddKey(smoke->visibility, 0, 1.0f);
  MDLPARTICLEEMITTER* sparks = d->particleEmitters.New();
  SetName(sparks, "Sparks");
  sparks->flags |= MDLPE_USES_TGA;
  sparks->emissionRate       = 5.0f;
  sparks->particle.lifeSpan  = 0.5f;
  AddKey(sparks->particle.initVelocityTrack, 200, 40.0f, 35.0f, 45.0f);

  MDLPARTICLEEMITTER2* trail = d->particleEmitters2.New();
  SetName(trail, "Trail");
  trail->parent = 0;
  trail->flags |= MDLPE2_UNSHADED | MDLPE2_LINEEMITTER | MDLPE2_MODELSPACE | MDLPE2_TAILGROWS | MDLPE2_FOLLOW;
  trail->emitterType  = MDLPE2_TYPE_SPLINE;
  trail->filterMode   = MDLPE2_FILTER_ADDITIVE;
  trail->rows         = 4;
  trail->columns      = 2;
  trail->headOrTail   = MDLPE2_BOTH;
  trail->tailLength   = 3.5f;
  trail->time         = 0.25f;
  trail->segmentColor[0] = C3Color(1, 0, 0);
  trail->segmentColor[1] = C3Color(0, 1, 0.5f);
  trail->segmentColor[2] = C3Color(0.25f, 0.25f, 1);
  trail->segmentAlpha[0] = 255;
  trail->segmentAlpha[1] = 128;
  trail->segmentScaling[2] = 0.5f;
  trail->lifeSpanUVAnim[1] = 3;
  trail->decayUVAnim[0]    = 4;
  trail->decayUVAnim[1]    = 7;
  trail->tailUVAnim[2]     = 1;
  trail->tailDecayUVAnim[0] = 2;
  trail->squirt        = 1;
  trail->textureId     = 1;
  trail->priorityPlane = -1;
  trail->replaceableId = 2;
  YStrCopy(trail->geometryMdl, "Effects\\Shard.mdx", sizeof trail->geometryMdl);
  YStrCopy(trail->recursionMdl, "Effects\\Child.mdx", sizeof trail->recursionMdl);
  trail->fps          = 15.0f;
  trail->twinkleOnOff = 0.5f;
  trail->twinkleScale[0] = 0.75f;
  trail->ivelScale    = 2.0f;
  trail->tumble[1]    = 0.25f;
  trail->tumble[5]    = -0.5f;
  trail->drag         = 0.125f;
  trail->particleRotation = 1.5f;
  trail->wind         = C3Vector(1, 0, -0.5f);
  trail->windValue    = 4.0f;
  trail->followParams[0] = 1.0f;
  trail->followParams[3] = 0.25f;
  Add(trail->splinePoints, {C3Vector(0, 0, 0), C3Vector(1, 2, 3), C3Vector(-1, 0.5f, 2)});
  trail->speedTrack.interpolationType = MDLINTERP_LINEAR;
  AddKey(trail->speedTrack, 0, 50.0f);
  AddKey(trail->speedTrack, 800, 25.0f);
  AddKey(trail->emissionRateTrack, 0, 100.0f, 90.0f, 110.0f);
  trail->latitudeTrack.globalSeqId = 1;
  AddKey(trail->latitudeTrack, 0, 0.75f, 0.5f, 1.0f);
  trail->lifeSpanTrack.interpolationType = MDLINTERP_DONTINTERP;
  AddKey(trail->lifeSpanTrack, 0, 2.0f);
  trail->visibility.interpolationType = MDLINTERP_DONTINTERP;
  AddKey(trail->visibility, 0, 1.0f);
  AddKey(trail->visibility, 1500, 0.0f);
  // Pointers to members let one loop give six tracks the same key: time 300, value 1, tangents 0.5
  // and 2. With the speed, emission rate, latitude and life span tracks above, the ten values that
  // Dust sets as constants from speed to emissionRate are all animated here.
  for (MDLFLOATTRACK MDLPARTICLEEMITTER2::* t :
       {&MDLPARTICLEEMITTER2::variationTrack, &MDLPARTICLEEMITTER2::longitudeTrack, &MDLPARTICLEEMITTER2::gravityTrack,
        &MDLPARTICLEEMITTER2::widthTrack, &MDLPARTICLEEMITTER2::lengthTrack, &MDLPARTICLEEMITTER2::zSourceTrack})
    AddKey(trail->*t, 300, 1.0f, 0.5f, 2.0f);

  MDLPARTICLEEMITTER2* dust = d->particleEmitters2.New();
  SetName(dust, "Dust");
  dust->emitterType  = MDLPE2_TYPE_SPHERE;
  dust->speed        = 3.0f;
  dust->variation    = 0.125f;
  dust->longitude    = 1.5f;
  dust->gravity      = -2.0f;
  dust->lifeSpan     = 1.25f;
  dust->width        = 8.0f;
  dust->length       = 12.0f;
  dust->zSource      = 0.5f;
  dust->latitude     = 0.5f;
  dust->emissionRate = 40.0f;
  dust->filterMode   = MDLPE2_FILTER_MODULATE2X;
  dust->headOrTail   = MDLPE2_TAIL;
}

// SwordTrail animates alpha, both heights, colour and texture slot; Plain gives the same five as
// constants. Material 1 is the second one BuildEffects adds, which shows Trail.blp.
void BuildEffectRibbons(MDLDATA* d) {
  MDLRIBBONEMITTER* sword = d->ribbonEmitters.New();
  SetName(sword, "SwordTrail");
  sword->parent       = 0;
  sword->emissionRate = 30;
  sword->lifeSpan     = 0.5f;
  sword->gravity      = -1.5f;
  sword->rows         = 2;
  sword->columns      = 4;
  sword->materialId   = 1;
  sword->alphaTrack.interpolationType = MDLINTERP_LINEAR;
  AddKey(sword->alphaTrack, 0, 1.0f);
  AddKey(sword->alphaTrack, 700, 0.0f);
  AddKey(sword->heightAboveTrack, 0, 25.0f, 20.0f, 30.0f);
  AddKey(sword->heightBelowTrack, 0, 2.5f, 2.0f, 3.0f);
  sword->colorTrack.interpolationType = MDLINTERP_DONTINTERP;
  AddKey(sword->colorTrack, 0, C3Color(1, 0.5f, 0.25f));
  sword->textureSlotTrack.globalSeqId = 0;
  *sword->textureSlotTrack.keys.New() = MDLINTKEY();
  sword->textureSlotTrack.keys.New()->time = 400;
  sword->textureSlotTrack.keys[1].value     = 3;
  sword->visibility.interpolationType = MDLINTERP_DONTINTERP;
  AddKey(sword->visibility, 0, 1.0f);
  MDLRIBBONEMITTER* plain = d->ribbonEmitters.New();
  SetName(plain, "Plain");
  plain->rows        = 1;
  plain->columns     = 1;
  plain->heightAbove = 20.0f;
  plain->heightBelow = 5.0f;
  plain->alpha       = 0.75f;
  plain->color       = C3Color(0.1f, 0.2f, 0.3f);
  plain->textureSlot = 1;
}

void BuildEffectCameras(MDLDATA* d) {
  MDLCAMERASECTION* portrait = d->cameras.New();
  SetName(portrait, "Portrait");
  portrait->position       = C3Vector(100, 0, 50);
  portrait->fieldOfView    = 0.75f;
  portrait->farClip        = 500.0f;
  portrait->nearClip       = 4.0f;
  portrait->targetPosition = C3Vector(0, 0, 40);
  portrait->translation.interpolationType = MDLINTERP_LINEAR;
  AddKey(portrait->translation, 0, C3Vector(0, 0, 0));
  AddKey(portrait->translation, 1000, C3Vector(10, 0, 0));
  portrait->roll.interpolationType = MDLINTERP_BEZIER;
  AddKey(portrait->roll, 0, 0.25f, 0.0f, 0.5f);
  AddKey(portrait->targetTranslation, 0, C3Vector(0, 1, 0), C3Vector(0, 0.5f, 0), C3Vector(0, 2, 0));
  portrait->visibility.interpolationType = MDLINTERP_DONTINTERP;
  AddKey(portrait->visibility, 0, 1.0f);
  MDLCAMERASECTION* still = d->cameras.New();
  SetName(still, "Still");
  still->fieldOfView = 1.0f;
}

// The first two steps fall into Stand and the third on the first moment of Attack at 1100. Sound
// runs on global sequence 1 and has its key at 250, that sequence's full length. Idle has no times
// at all, the empty case for the list.
void BuildEffectEvents(MDLDATA* d) {
  MDLEVENTSECTION* step = d->events.New();
  SetName(step, "FootStep");
  step->parent = 0;
  Add(step->times.keys, {100u, 600u, 1100u});
  MDLEVENTSECTION* sound = d->events.New();
  SetName(sound, "Sound");
  sound->times.globalSeqId = 1;
  Add(sound->times.keys, {250u});
  MDLEVENTSECTION* idle = d->events.New();
  SetName(idle, "Idle");
}

// A bone to hang everything on, three lights, two emitters of each kind, two ribbons, two
// cameras and three events, with tracks of every interpolation type and constants elsewhere.
void BuildEffects(MDLDATA* d) {
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Effects", sizeof d->model.name);
  d->model.bounds = Bounds(-2.0f, 2.0f, 3.5f);
  AddSequence(d, "Stand", 0, 1000);
  AddSequence(d, "Attack", 1100, 2000);
  d->globalSequences.New()->duration = 1000;
  d->globalSequences.New()->duration = 250;
  YStrCopy(d->textures.New()->image, "Textures\\Spark.blp", MDLTEXTURE_PATH_CHARS);
  YStrCopy(d->textures.New()->image, "Textures\\Trail.blp", MDLTEXTURE_PATH_CHARS);
  d->materials.New()->layers.New();
  d->materials.New()->layers.New()->textureId = 1;
  // The first bone, and so id 0 while bones are numbered first: the parent that the builders below
  // write for the nodes they attach.
  AddBone(d, "Root", -1, MDLBONE_MULTIPLE, MDLBONE_NONE);
  BuildEffectLights(d);
  BuildEffectEmitters(d);
  BuildEffectRibbons(d);
  BuildEffectCameras(d);
  BuildEffectEvents(d);
  FinishNodes(d);
}

// ---- collision -------------------------------------------------------------------------------

MDLHITTESTSHAPE* AddShape(MDLDATA* d, const char* name, int32_t type, std::initializer_list<float> data) {
  MDLHITTESTSHAPE* shape = d->hitTestShapes.New();
  SetName(shape, name);
  shape->shapeType = type;
  // The values are copied in order without a check against the size of shapeData, so the list must
  // fit. The longest used here is a box with 6; a cylinder has 5, a sphere 4 and a plane 2.
  uint32_t i       = 0;
  for (float v : data)
    shape->shapeData[i++] = v;
  return shape;
}

// The collision mesh of a tetrahedron and one hit-test shape of each kind.
void BuildCollision(MDLDATA* d) {
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Collision", sizeof d->model.name);
  d->model.bounds = Bounds(-1.0f, 1.0f, 1.75f);
  YStrCopy(d->textures.New()->image, "Textures\\Crate.blp", MDLTEXTURE_PATH_CHARS);
  AddBone(d, "Root", -1, MDLBONE_MULTIPLE, MDLBONE_NONE);
  AddShape(d, "Box", MDLSHAPE_BOX, {-1, -1, 0, 1, 1, 2})->parent = 0;
  MDLHITTESTSHAPE* cylinder = AddShape(d, "Cylinder", MDLSHAPE_CYLINDER, {1, 2, 3, 5, 0.5f});
  cylinder->translation.interpolationType = MDLINTERP_LINEAR;
  AddKey(cylinder->translation, 0, C3Vector(0, 0, 0));
  AddKey(cylinder->translation, 500, C3Vector(0, 0, 1));
  AddShape(d, "Sphere", MDLSHAPE_SPHERE, {0, 0, 1, 1.5f});
  AddShape(d, "Plane", MDLSHAPE_PLANE, {4, 2.5f});
  MDLCOLLISIONSECTION& c = d->collision;
  Add(c.vertices, {C3Vector(0, 0, 0), C3Vector(1, 0, 0), C3Vector(0, 1, 0), C3Vector(0, 0, 1)});
  // Three indices a face, and one normal a face in the same order. The winding agrees with the
  // normals: 0, 2, 1 runs (0, 0, 0), (0, 1, 0), (1, 0, 0), whose cross product is (0, 0, -1).
  Add(c.triIndices, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
  Add(c.facetNormals, {C3Vector(0, 0, -1), C3Vector(0, -1, 0), C3Vector(-1, 0, 0), C3Vector(0.5f, 0.5f, 0.5f)});
  FinishNodes(d);
}

// ---- a model whose animation lives in its own file -------------------------------------------

// The effects and the collision shapes together, naming an animation file: its writers leave
// out the animated sections and keep the cameras, the hit-test shapes and the collision mesh.
void BuildAnimFile(MDLDATA* d) {
  // BuildEffects has already numbered its nodes, so the shapes added here need the second
  // FinishNodes. That may shift other ids, but the parents the effect builders write are all 0,
  // the Root bone, which stays first.
  BuildEffects(d);
  YStrCopy(d->model.name, "AnimFile", sizeof d->model.name);
  YStrCopy(d->model.animationFile, "Effects\\EffectsAnim.mdx", sizeof d->model.animationFile);
  AddShape(d, "Box", MDLSHAPE_BOX, {-1, -1, 0, 1, 1, 2});
  AddShape(d, "Sphere", MDLSHAPE_SPHERE, {0, 0, 1, 1.5f});
  MDLCOLLISIONSECTION& c = d->collision;
  Add(c.vertices, {C3Vector(0, 0, 0), C3Vector(1, 0, 0), C3Vector(0, 1, 0)});
  Add(c.triIndices, {0, 1, 2});
  Add(c.facetNormals, {C3Vector(0, 0, 1)});
  FinishNodes(d);
}

// Pairs a name with the function that fills the model. A builder appends to what it is given, so
// it expects a newly made MDLDATA.
struct NAMEDMODEL {
  const char* name;
  void        (*build)(MDLDATA*);
};

// Adds nothing, not even the version that the other builders set, so the result is whatever a new
// MDLDATA holds.
void BuildEmpty(MDLDATA*) {}

// ---- the demo's character and glue scenes ------------------------------------------------------

// One flat rectangle facing along n: the corners centre ± a ± b, counter-clockwise seen from n; its
// texture coordinates span the whole texture.
void AddQuad(MDLGEOSETSECTION* g, const C3Vector& centre, const C3Vector& a, const C3Vector& b, const C3Vector& n) {
  if (!g->texCoords.Count())
    g->texCoords.New();
  static const float s_corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  // Taken before the corners are added, so the indices point at this quad's own vertices: the
  // second quad starts at 4. The 16-bit index limits a geoset to 65536 vertices.
  uint16_t first = (uint16_t)g->vertices.Count();
  // The v coordinate runs against b: corners at -b have v 1 and those at +b have v 0, so the top
  // of the image ends up on the +b side.
  for (const auto& c : s_corners) {
    *g->vertices.New()     = centre + a * c[0] + b * c[1];
    *g->normals.New()      = n;
    *g->texCoords[0].New() = C2Vector(0.5f + 0.5f * c[0], 0.5f - 0.5f * c[1]);
    *g->vertexGroups.New() = 0;
  }
  Add(g->primitives.vertices, {first, (uint16_t)(first + 1), (uint16_t)(first + 2), first, (uint16_t)(first + 2),
                               (uint16_t)(first + 3)});
}

// A box of six faces, each its own four vertices and normal.
void AddBox(MDLGEOSETSECTION* g, const C3Vector& centre, const C3Vector& half) {
  static const float s_faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  auto scaled = [&half](const C3Vector& v) { return C3Vector(v.x * half.x, v.y * half.y, v.z * half.z); };
  for (const auto& f : s_faces) {
    C3Vector n(f[0], f[1], f[2]);
    // Two axes across the face, turning counter-clockwise seen from outside.
    C3Vector a = n.x != 0 ? C3Vector(0, n.x, 0) : n.y != 0 ? C3Vector(-n.y, 0, 0) : C3Vector(n.z, 0, 0);
    // Because a carries the sign of n, a cross b equals n on all six faces. For n = (0, -1, 0), a
    // is (1, 0, 0) and b is (0, 0, 1), and their cross product is (0, -1, 0) again, the order
    // AddQuad needs.
    C3Vector b = n.z != 0 ? C3Vector(0, 1, 0) : C3Vector(0, 0, 1);
    AddQuad(g, centre + scaled(n), scaled(a), scaled(b), n);
  }
}

// Closes a geoset built by AddBox and AddQuad: one primitive of all its triangles, moved by the
// node `bone`, drawn with material `material`, shown in `group`.
void FinishGeoset(MDLDATA* d, MDLGEOSETSECTION* g, uint32_t bone, uint32_t material, uint32_t group,
                  const CMdlBounds& extent) {
  *g->primitives.types.New()  = MDLPRIM_TRIANGLES;
  *g->primitives.counts.New() = g->primitives.vertices.Count();
  // This one matrix group, number 0, is what AddQuad wrote for every vertex. `bone` may name a
  // bone that is added later, since only its id is stored.
  AddGroup(g, {bone});
  g->materialId     = material;
  g->selectionGroup = group;
  g->extent         = extent;
  // One extent a sequence, so all sequences must be added before the geoset is closed.
  for (uint32_t i = 0; i < d->sequences.Count(); ++i)
    *g->sequenceExtents.New() = extent;
}

// A material of one layer showing texture `texture`.
uint32_t AddMaterial(MDLDATA* d, uint32_t texture, uint32_t shading) {
  MDLTEXLAYER* layer  = d->materials.New()->layers.New();
  layer->textureId    = texture;
  layer->shadingFlags = shading;
  return d->materials.Count() - 1;
}

// Colours given red, green, blue; C3Color holds them blue, green, red.
C3Color Rgb(float red, float green, float blue) { return C3Color(blue, green, red); }

void TintGeoset(MDLDATA* d, uint32_t geoset, const C3Color& color) {
  MDLGEOSETANIMSECTION* anim = d->geosetAnims.New();
  anim->geosetId             = geoset;
  anim->flags                = MDLGEOSETANIM_COLOR;
  anim->staticColor          = color;
}

// A standing figure two units tall, facing +x with its feet at the origin (the way characters
// stand in the world), made of boxes: skin (the game's skin texture, replaceable id 1) on head and
// arms, a shirt, trousers and eyes in plain cloth tinted by their geoset animations, and two hair
// styles in selection groups 1 and 2, the geosets the character tables choose between. Each
// geoset has a material of its own so that merging keeps their tints apart. Triangles only: every
// primitive the model runtime draws.
void BuildCharacter(MDLDATA* d) {
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Character", sizeof d->model.name);
  CMdlBounds bounds;
  bounds.extentMin = C3Vector(-0.25f, -0.45f, 0.0f);
  bounds.extentMax = C3Vector(0.25f, 0.45f, 2.0f);
  bounds.radius    = 1.1f;
  d->model.bounds  = bounds;
  AddSequence(d, "Stand", 0, 1000)->extent = bounds;
  d->textures.New()->replaceableId = 1;   // the skin the game composites
  YStrCopy(d->textures.New()->image, "Character\\Human\\Cloth.blp", MDLTEXTURE_PATH_CHARS);

  // `boxes` only refers to an array that lives as long as `parts`, so a PART must not outlive this
  // function.
  struct PART {
    uint32_t    texture, group;
    C3Color     tint;
    std::initializer_list<std::pair<C3Vector, C3Vector>> boxes;
  };
  // Each box is a centre and half sizes. The head reaches from 1.58 to 1.86 and the hair, from
  // 1.84 to 1.92, caps it; the eyes stick out to 0.14 where the face ends at 0.13, or they would
  // be hidden inside the head.
  const PART parts[] = {
      {0, 0, Rgb(1.0f, 1.0f, 1.0f),
       {{C3Vector(0.0f, 0.0f, 1.72f), C3Vector(0.13f, 0.12f, 0.14f)},        // head
        {C3Vector(0.0f, 0.34f, 1.17f), C3Vector(0.07f, 0.07f, 0.35f)},       // arms
        {C3Vector(0.0f, -0.34f, 1.17f), C3Vector(0.07f, 0.07f, 0.35f)}}},
      {1, 0, Rgb(0.62f, 0.18f, 0.14f), {{C3Vector(0.0f, 0.0f, 1.2f), C3Vector(0.14f, 0.26f, 0.34f)}}},   // shirt
      {1, 0, Rgb(0.2f, 0.26f, 0.5f),                                                                   // trousers
       {{C3Vector(0.0f, 0.12f, 0.45f), C3Vector(0.09f, 0.09f, 0.45f)},
        {C3Vector(0.0f, -0.12f, 0.45f), C3Vector(0.09f, 0.09f, 0.45f)}}},
      {1, 0, Rgb(0.05f, 0.05f, 0.08f),                                                                 // eyes
       {{C3Vector(0.13f, 0.05f, 1.76f), C3Vector(0.01f, 0.025f, 0.02f)},
        {C3Vector(0.13f, -0.05f, 1.76f), C3Vector(0.01f, 0.025f, 0.02f)}}},
      {1, 1, Rgb(0.36f, 0.22f, 0.1f), {{C3Vector(-0.01f, 0.0f, 1.88f), C3Vector(0.145f, 0.135f, 0.04f)}}},   // short hair
      {1, 2, Rgb(0.36f, 0.22f, 0.1f),                                                                  // long hair
       {{C3Vector(-0.01f, 0.0f, 1.88f), C3Vector(0.145f, 0.135f, 0.04f)},
        {C3Vector(-0.13f, 0.0f, 1.62f), C3Vector(0.03f, 0.13f, 0.24f)}}},
  };
  for (const PART& part : parts) {
    MDLGEOSETSECTION* g = d->geosets.New();
    for (const auto& [centre, half] : part.boxes)
      AddBox(g, centre, half);
    // Material and geoset animation are made per part, so part i has geoset, material and tint
    // number i. Bone 0 is the Root added after the loop.
    FinishGeoset(d, g, 0, AddMaterial(d, part.texture, 0), part.group, bounds);
    TintGeoset(d, d->geosets.Count() - 1, part.tint);
  }
  AddBone(d, "Root", -1, MDLBONE_MULTIPLE, MDLBONE_NONE);
  FinishNodes(d);
  d->pivots[0] = C3Vector(0.0f, 0.0f, 0.0f);
}

// The stage of a glue screen: a lit floor and an unlit backdrop, a directional light with ambient
// light, camera 0 looking at a figure two units tall from its front, and link points 0
// (the character, on bone 0, which turns it) and 1 (its pet, on bone 1) hung on bones of their
// own, so that turning the character leaves the stage still. Textures: the floor's and the
// backdrop's own files.
void BuildScene(MDLDATA* d) {
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Scene", sizeof d->model.name);
  CMdlBounds bounds;
  bounds.extentMin = C3Vector(-3.0f, -8.0f, 0.0f);
  bounds.extentMax = C3Vector(8.0f, 8.0f, 10.0f);
  bounds.radius    = 12.0f;
  d->model.bounds  = bounds;
  AddSequence(d, "Stand", 0, 1000)->extent = bounds;
  YStrCopy(d->textures.New()->image, "Interface\\Glues\\Models\\GlueFloor.blp", MDLTEXTURE_PATH_CHARS);
  YStrCopy(d->textures.New()->image, "Interface\\Glues\\Models\\GlueBackdrop.blp", MDLTEXTURE_PATH_CHARS);

  MDLGEOSETSECTION* floor = d->geosets.New();
  // Centre 2.5 with half length 5.5 covers x from -3 to 8, so the floor meets the backdrop, which
  // stands at x = -3. In both quads a cross b points along the normal, as AddQuad requires.
  AddQuad(floor, C3Vector(2.5f, 0, 0), C3Vector(5.5f, 0, 0), C3Vector(0, 8, 0), C3Vector(0, 0, 1));
  // Bone 2 is Stage, the third bone added below; the backdrop hangs on it as well, so turning bone
  // 0 moves neither.
  FinishGeoset(d, floor, 2, AddMaterial(d, 0, 0), 0, bounds);
  MDLGEOSETSECTION* backdrop = d->geosets.New();
  AddQuad(backdrop, C3Vector(-3, 0, 5), C3Vector(0, 8, 0), C3Vector(0, 0, 5), C3Vector(1, 0, 0));
  FinishGeoset(d, backdrop, 2, AddMaterial(d, 1, MDLLAYER_UNSHADED), 0, bounds);

  // The character stands turned a little from the camera, so that its sides show.
  MDLBONESECTION* character = AddBone(d, "CharacterLink", -1, MDLBONE_MULTIPLE, MDLBONE_NONE);
  character->rotation.interpolationType = MDLINTERP_DONTINTERP;
  // A quaternion holds half the angle: sine and cosine of -0.2 make a turn of -0.4 radians, about
  // 23 degrees, around the vertical axis.
  AddKey(character->rotation, 0, Quat(0.0f, 0.0f, std::sin(-0.2f), std::cos(-0.2f)));
  AddBone(d, "PetLink", -1, MDLBONE_MULTIPLE, MDLBONE_NONE);
  AddBone(d, "Stage", -1, MDLBONE_MULTIPLE, MDLBONE_NONE);
  // A directional light from in front of the stage, above and to the side: its node turns the
  // light's own direction, straight down, to there.
  MDLLIGHTSECTION* light = d->lights.New();
  YStrCopy(light->name, "Key", sizeof light->name);
  light->parent       = -1;
  light->type         = MDLLIGHT_DIRECTIONAL;
  light->color        = Rgb(1.0f, 0.96f, 0.88f);
  light->intensity    = 0.9f;
  light->ambColor     = Rgb(0.6f, 0.64f, 0.72f);
  light->ambIntensity = 0.45f;
  // The way the light travels, brought to length 1 so that its z can serve as a cosine. It must
  // not be vertical: the axis below would then have no length to divide by.
  C3Vector to(-1.0f, -0.45f, -0.8f);
  to                  = to * (1.0f / to.Mag());
  C3Vector axis(to.y, -to.x, 0.0f);   // straight down crossed with the way the light goes
  // The cosine of the angle between straight down and `to` is -to.z, here about 0.589, so the full
  // turn is near 54 degrees. The axis is then scaled to sin(half), which with cos(half) as w makes
  // a unit quaternion.
  float    half = 0.5f * std::acos(-to.z);
  axis        = axis * (std::sin(half) / axis.Mag());
  light->rotation.interpolationType = MDLINTERP_DONTINTERP;
  AddKey(light->rotation, 0, Quat(axis.x, axis.y, axis.z, std::cos(half)));
  for (uint32_t id : {0u, 1u}) {
    MDLATTACHMENTSECTION* a = d->attachments.New();
    std::snprintf(a->name, sizeof a->name, "Link%u", id);
    a->parent       = (int32_t)id;
    a->attachmentId = id;
  }
  MDLCAMERASECTION* camera = d->cameras.New();
  YStrCopy(camera->name, "Stage", sizeof camera->name);
  camera->position       = C3Vector(9.0f, 0.0f, 1.9f);
  camera->targetPosition = C3Vector(0.0f, 0.0f, 1.6f);
  camera->fieldOfView    = 0.75f;
  camera->nearClip       = 0.5f;
  camera->farClip        = 50.0f;
  FinishNodes(d);
  // Replaces the stepped pivots FinishNodes filled in. The indices follow the node order of bones,
  // light, attachments, so another node in the scene means changing this assignment.
  const C3Vector pivots[] = {C3Vector(0, 0, 0), C3Vector(0.4f, 1.2f, 0), C3Vector(0, 0, 0), C3Vector(3.5f, 1.5f, 3.0f)};
  for (uint32_t i = 0; i < 4; ++i)
    d->pivots[i] = pivots[i];   // the three bones, then the light
  // Each link point shares its bone's pivot, so turning the bone spins what hangs there on the
  // spot.
  d->pivots[4] = pivots[0];     // the character's link point on its bone
  d->pivots[5] = pivots[1];
}

// The mouse cursor of the interface: one quad 0.02 units square (32 pixels on a screen 1280
// wide), its top-left corner at the origin where the pointer's tip is, the arrow image alpha-keyed
// on it, unlit, seen from either side and drawn over everything.
void BuildCursor(MDLDATA* d) {
  constexpr float SIDE = 0.02f;
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Cursor", sizeof d->model.name);
  d->model.bounds.extentMin = C3Vector(0.0f, -SIDE, 0.0f);
  d->model.bounds.extentMax = C3Vector(SIDE, 0.0f, 0.0f);
  d->model.bounds.radius    = SIDE;
  AddSequence(d, "Stand", 0, 1000)->extent = d->model.bounds;
  YStrCopy(d->textures.New()->image, "Interface\\Cursor\\Point.blp", MDLTEXTURE_PATH_CHARS);
  MDLTEXLAYER* layer  = d->materials.New()->layers.New();
  layer->filterMode   = MDLFILTER_TRANSPARENT;
  layer->shadingFlags = MDLLAYER_UNSHADED | MDLLAYER_TWOSIDED | MDLLAYER_NODEPTHTEST | MDLLAYER_NODEPTHSET;

  MDLGEOSETSECTION* g = d->geosets.New();
  TYGrowableArray<C2Vector>* uv = g->texCoords.New();
  static const float s_corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};   // u, v; v runs down the image
  for (const auto& c : s_corners) {
    *g->vertices.New()     = C3Vector(SIDE * c[0], -SIDE * c[1], 0.0f);
    *g->normals.New()      = C3Vector(0.0f, 0.0f, 1.0f);
    *uv->New()             = C2Vector(c[0], c[1]);
    *g->vertexGroups.New() = 0;
  }
  // y is the negated v, which makes the corner order clockwise seen from +z. Listing the triangles
  // as 0, 2, 1 and 0, 3, 2 turns them counter-clockwise again, in agreement with the normal.
  AddPrimitive(g, MDLPRIM_TRIANGLES, {0, 2, 1, 0, 3, 2});
  AddGroup(g, {0});
  g->extent = d->model.bounds;
  *g->sequenceExtents.New() = d->model.bounds;

  AddBone(d, "Root", -1, 0, -1);
  FinishNodes(d);
}

// ---- a tree ----------------------------------------------------------------------------------

// Rounded to thousandths, so that the text form holds the same number.
float Exact(double v) { return (float)(std::round(v * 1000.0) / 1000.0); }

// One flat-shaded ring of quads between two circles (radius r0 at z0, r1 at z1; r1 0 makes a
// cone), its texture coordinates u0 .. u1 around and 0 .. 1 up.
void AddRing(MDLGEOSETSECTION* g, float r0, float z0, float r1, float z1, float u0, float u1) {
  constexpr uint32_t SIDES = 8;
  TYGrowableArray<C2Vector>& uv = g->texCoords[0];
  for (uint32_t s = 0; s < SIDES; ++s) {
    double   a0 = 2.0 * M_PI * s / SIDES, a1 = 2.0 * M_PI * (s + 1) / SIDES;
    C3Vector corner[4];
    for (int k = 0; k < 4; ++k) {
      // Corners 0 and 3 lie at the first angle, 0 and 1 on the first circle. For side 0 of radius
      // 3 the first two are (3, 0) and, at 45 degrees, (2.121, 2.121) after rounding.
      double a  = k == 0 || k == 3 ? a0 : a1;
      float  r  = k < 2 ? r0 : r1;
      corner[k] = C3Vector(Exact(r * std::cos(a)), Exact(r * std::sin(a)), k < 2 ? z0 : z1);
    }
    // The face's normal from its diagonals, which a cone's apex or a disc's centre leaves apart.
    C3Vector n = C3Vector::Cross(corner[2] - corner[0], corner[3] - corner[1]);
    n.Normalize();
    n = C3Vector(Exact(n.x), Exact(n.y), Exact(n.z));
    uint16_t first = (uint16_t)g->vertices.Count();
    for (int k = 0; k < 4; ++k) {
      *g->vertices.New()     = corner[k];
      *g->normals.New()      = n;
      // u advances by an eighth of the range a side. For the trunk the first side ends at 0.0625,
      // rounded to 0.063, and the next side starts from the same value, so the texture has no seam
      // between them.
      float u                = Exact(u0 + (u1 - u0) * (float)(s + (k == 1 || k == 2)) / SIDES);
      *uv.New()              = C2Vector(u, k < 2 ? 1.0f : 0.0f);
      *g->vertexGroups.New() = 0;
    }
    uint16_t second = (uint16_t)(first + 1), third = (uint16_t)(first + 2), fourth = (uint16_t)(first + 3);
    Add(g->primitives.vertices, {first, second, third, first, third, fourth});
  }
}

// A tree about 11 units high: an eight-sided trunk and two cones of leaves, one geoset of one
// texture whose left half is bark and right half leaves. The root bone stands at the foot.
void BuildTree(MDLDATA* d) {
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Tree", sizeof d->model.name);
  d->model.bounds.extentMin = C3Vector(-3.0f, -3.0f, 0.0f);
  d->model.bounds.extentMax = C3Vector(3.0f, 3.0f, 11.0f);
  d->model.bounds.radius    = 6.5f;
  AddSequence(d, "Stand", 0, 1000)->extent = d->model.bounds;
  MDLTEXTURESECTION* texture = d->textures.New();
  YStrCopy(texture->image, "Textures\\Tree.blp", MDLTEXTURE_PATH_CHARS);
  texture->flags = MDLTEXTURE_WRAPWIDTH | MDLTEXTURE_WRAPHEIGHT;
  d->materials.New()->layers.New();

  MDLGEOSETSECTION* g = d->geosets.New();
  // AddRing writes into this set, so it has to exist first.
  g->texCoords.New();
  // Four rings of 8 sides give 128 vertices and 192 indices. The trunk ends at 4, inside the lower
  // crown that starts at 3, and the crowns overlap from 6 to 8.5, so no gap shows.
  AddRing(g, 0.5f, 0.0f, 0.4f, 4.0f, 0.0f, 0.5f);     // trunk
  AddRing(g, 3.0f, 3.0f, 0.0f, 8.5f, 0.5f, 1.0f);     // lower crown
  AddRing(g, 2.25f, 6.0f, 0.0f, 11.0f, 0.5f, 1.0f);   // upper crown
  // Both circles lie at height 3 and the first has radius 0, so this ring is a flat disc. Going
  // from the centre outward turns its normal down, closing the cone from below.
  AddRing(g, 0.0f, 3.0f, 3.0f, 3.0f, 0.5f, 1.0f);     // under the lower crown
  *g->primitives.types.New()  = MDLPRIM_TRIANGLES;
  *g->primitives.counts.New() = g->primitives.vertices.Count();
  AddGroup(g, {0});
  g->extent                 = d->model.bounds;
  *g->sequenceExtents.New() = d->model.bounds;

  AddBone(d, "Root", -1, 0, -1);
  FinishNodes(d);
  d->pivots[0] = C3Vector(0.0f, 0.0f, 0.0f);
}

// Each name here must also be in s_names, the list callers get; an entry missing there can be
// built but is not announced.
const NAMEDMODEL s_models[] = {
  {"empty", BuildEmpty},         {"header", BuildHeader},       {"cube", BuildCube},
  {"skinned", BuildSkinned},     {"effects", BuildEffects},     {"collision", BuildCollision},
  {"animfile", BuildAnimFile},   {"scene", BuildScene},         {"cursor", BuildCursor},
  {"tree", BuildTree},           {"character", BuildCharacter},
};

// Ends with a null pointer in place of a count.
const char* const s_names[] = {"empty", "header", "cube", "skinned", "effects", "collision", "animfile", "scene",
                               "cursor", "tree", "character", nullptr};

}  // namespace

bool MDLGenBuild(const char* name, MDLDATA* mdldata) {
  // The comparison is exact, upper and lower case included. An unknown name returns false and
  // leaves mdldata untouched.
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

// ---- models described by what their users need --------------------------------------------

void MDLGenDescribed(const MDLGENDESC& desc, MDLDATA* d) {
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Described", sizeof d->model.name);
  d->model.bounds = Bounds(-1.0f, 1.0f, 1.75f);
  uint32_t start = 0;
  for (const std::string& name : desc.sequences) {
    MDLSEQUENCESSECTION* seq = AddSequence(d, name.c_str(), start, start + 1000);
    if (std::find(desc.nonLooping.begin(), desc.nonLooping.end(), name) != desc.nonLooping.end())
      seq->flags = MDLSEQUENCE_NONLOOPING;
    // Each sequence lasts 1000 and is followed by a gap of 100: the third runs from 2200 to 3200.
    start += 1100;
  }
  MDLMATERIALSECTION* material = d->materials.New();
  d->textures.New();
  material->layers.New()->textureId = 0;
  for (uint32_t id : desc.replaceables) {
    // The count is read before the new texture is added and so equals its index: two replaceable
    // ids become textures 1 and 2 after the plain texture 0, and material 0 has a layer for each
    // of the three.
    material->layers.New()->textureId = d->textures.Count();
    d->textures.New()->replaceableId  = id;
  }
  for (uint32_t group : desc.geosets) {
    MDLGEOSETSECTION* g = d->geosets.New();
    g->materialId       = d->geosets.Count() - 1;
    // Geoset 0 uses the material made above; each later one adds its own, so material and geoset
    // numbers stay equal.
    if (g->materialId)
      d->materials.New()->layers.New()->textureId = 0;
    TYGrowableArray<C2Vector>* uv = g->texCoords.New();
    static const float s_corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (const auto& c : s_corners) {
      *g->vertices.New()     = C3Vector(c[0], c[1], 0.0f);
      *g->normals.New()      = C3Vector(0.0f, 0.0f, 1.0f);
      *uv->New()             = C2Vector(c[0], c[1]);
      *g->vertexGroups.New() = 0;
    }
    AddPrimitive(g, MDLPRIM_TRIANGLES, {0, 1, 2});
    AddGroup(g, {0});
    g->selectionGroup = group;
    g->extent         = d->model.bounds;
    for (uint32_t i = 0; i < d->sequences.Count(); ++i)
      *g->sequenceExtents.New() = d->model.bounds;
  }
  // The root moves through every sequence, so that the model has an animation to play.
  MDLBONESECTION* root = AddBone(d, "Root", -1, desc.geosets.empty() ? -1 : 0, -1);
  root->translation.interpolationType = MDLINTERP_LINEAR;
  // One rise from 0 to 1 per sequence, with a key on each end. The sequences were added in time
  // order, so the keys are in order too.
  for (uint32_t i = 0; i < d->sequences.Count(); ++i) {
    AddKey(root->translation, d->sequences[i].start, C3Vector(0, 0, 0));
    AddKey(root->translation, d->sequences[i].end, C3Vector(0, 0, 1));
  }
  for (const std::string& name : desc.bones)
    AddBone(d, name.c_str(), -1, -1, -1);
  for (const auto& [id, path] : desc.attachments) {
    MDLATTACHMENTSECTION* a = d->attachments.New();
    std::snprintf(a->name, sizeof a->name, "Link%u", id);
    a->parent       = -1;
    a->attachmentId = id;
    YStrCopy(a->path, path.c_str(), sizeof a->path);
  }
  for (uint32_t i = 0; i < desc.lights; ++i) {
    MDLLIGHTSECTION* light = d->lights.New();
    std::snprintf(light->name, sizeof light->name, "Light%u", i);
    light->parent    = -1;
    light->intensity = 1.0f;
  }
  for (const MDLGENCAMERA& c : desc.cameras) {
    MDLCAMERASECTION* camera = d->cameras.New();
    if (c.name.empty())
      std::snprintf(camera->name, sizeof camera->name, "Camera%u", d->cameras.Count() - 1);
    else
      YStrCopy(camera->name, c.name.c_str(), sizeof camera->name);
    camera->position       = C3Vector(c.position[0], c.position[1], c.position[2]);
    camera->targetPosition = C3Vector(c.target[0], c.target[1], c.target[2]);
    camera->fieldOfView    = 0.75f;
    camera->translation.interpolationType       = MDLINTERP_LINEAR;
    camera->targetTranslation.interpolationType = MDLINTERP_LINEAR;
    // Serves both tracks. A key whose value does not have exactly three numbers is stored as
    // C3Vector(0.0f) rather than read past its end.
    auto keys = [](MDLVECTORTRACK& track, const auto& list) {
      for (const auto& [time, v] : list)
        AddKey(track, time, v.size() == 3 ? C3Vector(v[0], v[1], v[2]) : C3Vector(0.0f));
    };
    keys(camera->translation, c.positionKeys);
    keys(camera->targetTranslation, c.targetKeys);
    if (c.roll != 0.0f)
      AddKey(camera->roll, 0, c.roll);
  }
  FinishNodes(d);
  // Done after FinishNodes, which gives the root its id. The loop over the bones starts at 1,
  // since the root must not become its own parent; the lights stay without one.
  for (uint32_t i = 0; i < d->attachments.Count(); ++i)
    d->attachments[i].parent = (int32_t)d->bones[0].objectId;   // the link points move with the root
  for (uint32_t i = 1; i < d->bones.Count(); ++i)
    d->bones[i].parent = (int32_t)d->bones[0].objectId;
}

// ---- large fixtures --------------------------------------------------------------------------

void MDLGenGeometry(MDLDATA* d, size_t bytes) {
  constexpr uint32_t VERTICES  = 2000;
  constexpr uint32_t TRIANGLES = 3000;
  // The cube supplies header, sequence, texture, material and the numbered Root bone; only its
  // geoset is dropped. The geosets made below add no nodes, so FinishNodes need not run again.
  BuildCube(d);
  d->geosets.SetCount(0);
  // The seed must not be zero, because the shifts and exclusive-ors below would then yield zero
  // for ever.
  uint32_t seed = 2463534242u;
  // Maps the generator's 32 bits to -100 to 100 in steps of a thousandth: remainder 0 gives -100,
  // 200000 gives 100.
  auto     next = [&seed]() {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return (float)(seed % 200001) / 1000.0f - 100.0f;
  };
  // A geoset's positions, normals and texture coordinates take 2000 * 32 = 64000 bytes and its
  // 9000 indices 18000, so dividing by 78000 errs towards reserving too many.
  d->geosets.Reserve((uint32_t)(bytes / 78000 + 1), 0);
  // Stops at the first geoset that reaches `bytes`, so the total may pass it by part of a geoset;
  // 0 bytes gives none.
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
    // 7919 shares no factor with 2000, so the indices visit every vertex once before repeating: 0,
    // 1919, 1838 for the first triangle. The largest product, 8999 * 7919, still fits in 32 bits.
    for (uint32_t i = 0; i < 3 * TRIANGLES; ++i)
      g->primitives.vertices[i] = (uint16_t)((i * 7919u) % VERTICES);
    AddGroup(g, {0});
    g->extent = d->model.bounds;
    size += MDLFileGeosetSize(*g);
  }
}

void MDLGenTracks(MDLDATA* d, size_t bytes) {
  constexpr uint32_t KEYS = 4000;
  // Brings the Root bone that the new bones hang on, and the sequences; its own records are not
  // counted in `size`.
  BuildEffects(d);
  uint32_t seed = 88172645u;
  auto     next = [&seed]() {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return (float)(seed % 2001) / 1000.0f - 1.0f;
  };
  uint64_t size = 0;
  for (uint32_t n = 0; size < bytes; ++n) {
    // Four bones of Hermite rotations (28 bytes a key) for every light of float tracks.
    if (n % 5 != 4) {
      MDLBONESECTION* bone = AddBone(d, "Bone", 0, MDLBONE_MULTIPLE, MDLBONE_NONE);
      bone->rotation.keys.SetCount(KEYS);
      for (uint32_t k = 0; k < KEYS; ++k) {
        MDLKEYFRAME<C4Quaternion>& key = bone->rotation.keys[k];
        key.time   = 10 * k;
        // Passed through the packed form at once, so the loss of precision happens here and not
        // first when the model is written. w goes in as 0.5, which keeps the quaternion from being
        // zero.
        key.value  = MDLUnpackQuaternion(MDLPackQuaternion(Quat(next() * 0.5f, next() * 0.5f, next() * 0.5f, 0.5f)));
        key.inTan  = key.value;
        key.outTan = key.value;
      }
      size += MDLFileGenObjectSize(bone) + MDLBONE_IDS_SIZE;
      continue;
    }
    MDLLIGHTSECTION* light = d->lights.New();
    SetName(light, "Flicker");
    light->intensityTrack.keys.SetCount(KEYS);
    for (uint32_t k = 0; k < KEYS; ++k) {
      MDLKEYFRAME<float>& key = light->intensityTrack.keys[k];
      key.time  = 10 * k;
      key.value = next();
    }
    size += MDLFileLightSize(*light);
  }
  // BuildEffects numbered the nodes once; the bones and lights added since need ids too. The new
  // bones hang on id 0, which Root keeps as the first bone.
  FinishNodes(d);
}

MDLBytes MDLGenLargeBinary(size_t bytes) {
  const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  MDLBytes    file;
  file.Magic().Section("VERS", MDLBytes().U32(MDLFILE_FORMAT_VERSION));
  file.Section("MODL", MDLBytes::Model("Large", "", 1.7f, lo, hi, 0, 0));
  MDLBytes block;
  for (uint32_t i = 0; block.Size() < 64 * 1024; ++i)
    block.U32(i * 2654435761u);
  // The 8 is the tag and length in front of each block. Only whole blocks go in, so the file stays
  // within `bytes` and may fall short by almost a block: 1000000 has room for 15. A tiny `bytes`
  // still yields the header.
  while (file.Size() + block.Size() + 8 <= bytes)
    file.Section("XBLK", block);
  return file;
}

// `numbers` may be null; otherwise it receives, in order, the exact text of each number in the key
// lines, four a line, but not the 1300 of the version block.
std::string MDLGenNumberText(size_t bytes, std::vector<std::string>* numbers) {
  std::string text = "Version {\n\tFormatVersion 1300,\n}\nModel \"Numbers\" {\n";
  char        number[32];
  uint32_t    seed = 12345;
  // A linear generator wrapping at 32 bits. Its low bits repeat soonest, so eight are shifted out
  // before a value is used.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
  auto put = [&](const char* format, double value) {
    snprintf(number, sizeof number, format, value);
    text += number;
    if (numbers)
      numbers->push_back(number);
  };
  // The size is tested before each line, so the last line is complete and the text can pass
  // `bytes` by that line and the closing brace.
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
      // Gives 0 to 199.999 in thousandths, at most six digits, which "%g" prints without rounding.
      put("%g", ((int32_t)(next() >> 8) % 200000) / 1000.0);
    }
    text += " },\n";
  }
  text += "}\n";
  return text;
}
