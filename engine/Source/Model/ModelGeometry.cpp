// Textures, materials, geosets, geoset colours and attachments of a model file into the runtime
// records, from the binary image (read in place) or the parsed model. Every cross-reference is
// checked before it is used: a file that fails a check is refused whole.
#include "Model/ModelSections.h"

#include "Base/Status.h"
#include "MDLFile/MDLAttachment.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLGeoset.h"
#include "MDLFile/MDLGeosetAnim.h"
#include "MDLFile/MDLMaterial.h"
#include "MDLFile/MDLTexture.h"
#include "YMem.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// ---- the two instance forms ------------------------------------------------------------------------
// The simple form's inline arrays refuse a count above their capacity; growable arrays take any.
template <class T, uint32_t N>
bool SizeTo(TSFixedCapArray<T, N>& a, uint32_t n) { return a.SetCount(n) != 0; }
template <class T>
bool SizeTo(TYGrowableArray<T>& a, uint32_t n) {
  a.SetCount(n);
  return true;
}

// Returns false in both cases so a caller can write "return Refuse(...)"; in the int functions
// that becomes 0. A null status loses the message but not the refusal. Formats with fewer than
// three placeholders leave the trailing zero arguments unused.
bool Refuse(CStatus* status, const char* format, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
  if (status)
    status->Append(2, format, a, b, c);
  return false;
}

// ---- textures ------------------------------------------------------------------------------------------
CGxTexFlags TextureFlags(uint32_t createFlags, uint32_t textureFlags) {
  // The anisotropic bit 0x10000 is tested first, so it wins when 0x1000 is set as well. Without
  // either bit the filter stays at the nearest-mip default with anisotropy 1.
  EGxTexFilter filter = GxTex_LinearMipNearest;
  uint32_t     anisotropy = 1;
  if (createFlags & 0x10000) {
    filter     = GxTex_Anisotropic;
    // Three bits above 0x10000 hold the exponent, giving 1 to 128. For createFlags 0x70000 the
    // shift leaves 3, so the anisotropy is 1 << 3 = 8.
    anisotropy = 1u << ((createFlags >> 17) & 7);
  } else if (createFlags & 0x1000) {
    filter = GxTex_LinearMipLinear;
  }
  return CGxTexFlags(filter, textureFlags & MDLTEXTURE_WRAPWIDTH ? 1 : 0, textureFlags & MDLTEXTURE_WRAPHEIGHT ? 1 : 0,
                     0, 0, 0, anisotropy);
}

// The texture service keeps one texture per solid colour.
HTEXTURE SolidMagenta(CStatus* status) { return TextureCreateSolid(CImVector(0xFFFF00FFu), status); }

void FillTexture(CModelTexture& slot, const MDLTEXTURESECTION& record, uint32_t createFlags, CStatus* status) {
  slot.m_replaceableId = record.replaceableId;
  // One char longer than the record's field and zeroed, so a path that fills the field completely
  // still ends in a terminator.
  char name[MDLTEXTURE_PATH_CHARS + 1] = {};
  memcpy(name, record.image, MDLTEXTURE_PATH_CHARS);
  // Magenta stands in for two cases: a replaceable texture when create flag 0x800 is set, and a
  // record with an empty name. A named texture goes to ModelTextureCreate with its own wrap flags.
  HTEXTURE texture = ((createFlags & 0x800) && record.replaceableId) || !name[0]
                         ? SolidMagenta(status)
                         : ModelTextureCreate(name, createFlags, TextureFlags(createFlags, record.flags), status);
  slot.SetTexture(texture);
  // The local handle is given up once the slot has been set. A null handle is still stored in the
  // slot, but there is nothing to close.
  if (texture)
    HandleClose(texture);
}

// Fails only when the instance form cannot hold the count. FillTexture returns nothing, so a
// texture that could not be made does not refuse the model.
template <class D>
bool FillTextures(D* data, const MDLTEXTURESECTION* records, uint32_t count, uint32_t createFlags, CStatus* status) {
  if (!SizeTo(data->m_textures, count))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    // The slot is reset before it is filled, so nothing set by an earlier use of the array
    // survives.
    data->m_textures[i] = CModelTexture();
    FillTexture(data->m_textures[i], records[i], createFlags, status);
  }
  return true;
}

// ---- materials --------------------------------------------------------------------------------------------
struct LAYERVALUES {
  // One neutral form of a layer for both sources: LoadMaterials reads it from the image and
  // ValuesOf copies it from a parsed layer, so CheckLayer and FillLayer exist once.
  uint32_t filterMode    = 0;
  uint32_t shadingFlags  = 0;
  uint32_t textureId     = 0;
  int32_t  textureAnimId = -1;
  int32_t  coordId       = 0;
  float    staticAlpha   = 1.0f;
};

// The limits a layer is held to. A textureId at or above numTextures refuses the model, while a
// textureAnimId at or above numTexAnims merely leaves the layer unanimated.
struct LAYERCONTEXT {
  uint32_t createFlags;
  uint32_t numTextures;
  uint32_t numTexAnims;
  CStatus* status;
};

// Maps a file filter mode to a blend. Modes 3 and 4 share blend 3, so later modes sit one lower:
// mode 5 gives 4. A mode past the table falls back to 0 instead of refusing the file.
uint32_t BlendOf(uint32_t filterMode) {
  static const uint32_t kBlend[] = {0, 1, 2, 3, 3, 4, 5};
  return filterMode < sizeof kBlend / sizeof kBlend[0] ? kBlend[filterMode] : 0;
}

uint32_t LayerFlagsOf(uint32_t shading, uint32_t blend) {
  static const uint32_t kFlags[][2] = {{MDLLAYER_UNSHADED, TEXLAYER_UNSHADED},     {MDLLAYER_TWOSIDED, TEXLAYER_TWOSIDED},
                                       {MDLLAYER_UNFOGGED, TEXLAYER_UNFOGGED},     {MDLLAYER_NODEPTHTEST, TEXLAYER_NODEPTHTEST},
                                       {MDLLAYER_NODEPTHSET, TEXLAYER_NODEPTHWRITE}};
  // Blends from 2 up switch depth writing off whatever the shading flags say; blends 0 and 1 do so
  // only through MDLLAYER_NODEPTHSET in the table.
  uint32_t flags = blend >= 2 ? TEXLAYER_NODEPTHWRITE : 0;
  for (const auto& row : kFlags)
    if (shading & row[0])
      flags |= row[1];
  return flags;
}

bool CheckLayer(const LAYERVALUES& v, const LAYERCONTEXT& c) {
  // With no textures the limit is 0, so a model that has any layer must also have a texture.
  if (v.textureId >= c.numTextures)
    return Refuse(c.status, "Material layer uses texture %u of %u\n", v.textureId, c.numTextures);
  // The alpha byte truncates alpha x 255, which must lie in 0 .. 255.9999.
  float x = v.staticAlpha * 255.0f;
  // The range is tested as a negated "inside" so that a NaN alpha, for which both comparisons are
  // false, is refused too. That keeps the later cast to a byte defined.
  if (!(x >= 0.0f && x <= 255.9999f))
    return Refuse(c.status, "Material layer alpha out of range (x >= 0.0f, x <= 255.9999f)\n");
  return true;
}

// The layer values of a parsed layer.
LAYERVALUES ValuesOf(const MDLTEXLAYER& layer) {
  LAYERVALUES v;
  v.filterMode = layer.filterMode, v.shadingFlags = layer.shadingFlags, v.textureId = layer.textureId;
  v.textureAnimId = layer.textureAnimId, v.coordId = layer.coordId, v.staticAlpha = layer.staticAlpha;
  return v;
}

// Takes the running total over the materials of a model, not the count of one material, because
// the total is stored in the 8-bit m_numLayers.
bool CheckLayerTotal(uint32_t layers, CStatus* status) {
  if (layers > 0xFF)
    return Refuse(status, "Materials have more than 255 layers (numLayers <= 0xff)\n");
  return true;
}

// Splits one layer between the shared record, which takes the blend and the stage setup, and the
// instance layer, which takes texture, flags and alpha. The check comes first, so a refused layer
// writes to neither.
bool FillLayer(CTexLayer& layer, CTexLayerShared& shared, const LAYERVALUES& v, const LAYERCONTEXT& c) {
  if (!CheckLayer(v, c))
    return false;
  float x = v.staticAlpha * 255.0f;
  bool sphere            = (v.shadingFlags & MDLLAYER_SPHEREENVMAP) != 0;
  uint32_t blend         = BlendOf(v.filterMode);
  CTexStageShared& stage = shared.m_stage[0];
  shared.m_blend         = blend;
  // The id is stored as it came, even when it is out of range; the animated field below tells
  // whether it may be used.
  stage.texAnimId        = v.textureAnimId;
  // Sphere mapping overrides the file's coordinate set with -1, and m_coordMode below is derived
  // from that value: 0 for -1, otherwise 2. A plain layer whose own coordId is -1 therefore gets
  // mode 0 as well.
  stage.coordSet         = sphere ? -1 : v.coordId;
  // An id past this load's texture animations, or a load without animation, stays unanimated.
  stage.animated = v.textureAnimId >= 0 && (uint32_t)v.textureAnimId < c.numTexAnims && !(c.createFlags & 0x100);
  // Two independent bits: 1 for a sphere-mapped layer, 2 for create flag 0x100000. A sphere layer
  // loaded with that flag gets 3.
  stage.texMode  = (sphere ? 1 : 0) | ((c.createFlags & 0x100000) ? 2 : 0);
  layer.m_blend            = blend;
  layer.m_slot[0].op       = 1;
  layer.m_slot[0].texIndex = (int32_t)v.textureId;
  layer.m_coordMode        = stage.coordSet == -1 ? 0 : 2;
  layer.m_flags            = LayerFlagsOf(v.shadingFlags, blend);
  // The cast drops the fraction: alpha 0.5 gives 127.5 and is stored as 127, alpha 1.0 as 255.
  // CheckLayer has already kept x below 256.
  layer.m_alpha            = (uint8_t)x;
  return true;
}

// A new material with its shared half, sized for the layers.
HMATERIAL NewMaterial(int32_t priorityPlane, uint32_t layers) {
  // Both halves get the same layer count, because the fill loops use one index for the two arrays.
  // The caller receives the material's handle and has to store it where ReleaseMaterials can find
  // it.
  CModelMaterialShared* shared = new CModelMaterialShared;
  shared->m_priorityPlane      = (uint32_t)priorityPlane;
  shared->m_layers.SetCount(layers);
  CModelMaterial* material = new CModelMaterial;
  material->m_layers.SetCount(layers);
  material->m_shared = static_cast<HMATERIALSHARED>(HandleCreate(shared));
  return static_cast<HMATERIAL>(HandleCreate(material));
}

template <class D>
void ReleaseMaterials(D* data) {
  // Slots may be null when an earlier load stopped partway, since SizeMaterials empties them all
  // and the loops fill them one by one.
  for (uint32_t i = 0; i < data->m_materials.Count(); ++i)
    if (data->m_materials[i])
      HandleClose(data->m_materials[i]);
  // Shrinking to 0 drops the closed handles, so a second call finds nothing to close again.
  SizeTo(data->m_materials, 0);
}

// Sizes the material list with every slot empty, so a refused load releases only what it made.
template <class D>
bool SizeMaterials(D* data, uint32_t count) {
  // Handles from an earlier load are closed before the list is resized; resizing first could drop
  // them unclosed.
  ReleaseMaterials(data);
  if (!SizeTo(data->m_materials, count))
    return false;
  for (uint32_t i = 0; i < count; ++i)
    data->m_materials[i] = nullptr;
  return true;
}

// ---- geosets -------------------------------------------------------------------------------------------------
// A list of a geoset in either form: count elements of size bytes at data, unaligned in an image.
struct LISTVIEW {
  // A view borrows its memory and owns nothing: the image or the parsed arrays must outlive it.
  // The element size is not kept, so At and CopyList must be given the type the list was read
  // with.
  const uint8_t* data  = nullptr;
  uint32_t       count = 0;
};

// The common form of a geoset. ReadGeosetView builds it from the image and ViewOf from a parsed
// section, so CheckGeoset and FillGeoset apply the same rules to both sources.
struct GEOSETVIEW {
  LISTVIEW vertices, normals, types, counts, indices, groups, groupCounts, matrices, boneIndices, boneWeights;
  std::vector<LISTVIEW> uvSets;
  uint32_t materialId     = 0;
  uint32_t selectionGroup = 0;
  uint32_t flags          = 0;
  float    radius         = 0.0f;
  C3Vector minimum, maximum;
};

// Limits for one load. numMaterials comes from the materials of the same model, so those have to
// be known before any geoset is checked.
struct GEOSETCONTEXT {
  uint32_t createFlags;
  uint32_t numMaterials;
  uint32_t numBoneMatrices;   // matrix ids lie below this (at least 1)
  CStatus* status;
};

// Copies the element out byte by byte because the address may not be aligned for T. There is no
// bounds check: the caller keeps i below list.count.
template <class T>
T At(const LISTVIEW& list, uint32_t i) {
  T value;
  memcpy(&value, list.data + (size_t)i * sizeof(T), sizeof(T));
  return value;
}

// T must have the size of both the source element and the element type of A, since the bytes are
// copied straight across.
template <class T, class A>
void CopyList(A& out, const LISTVIEW& list) {
  // The new elements are left uninitialized because the copy overwrites the whole array. An empty
  // list may have a null pointer, which memcpy must not be given, hence the test that follows.
  out.SetCountUninitialized(list.count);
  if (list.count)
    memcpy(static_cast<void*>(out.Data()), list.data, (size_t)list.count * sizeof(T));
}

// One row per primitive type of the file, indexed by the type number: how the renderer names it,
// and whether neighbours can be merged.
struct PRIMROW {
  int32_t device;   // -1: not drawable
  bool    list;     // consecutive primitives of the type join
};

// Types 0, 1 and 4 are drawable and join; 3, 5 and 6 are drawable but keep their own entry. A row
// with device -1 is refused in CheckPrimitives, so its list value has no effect.
const PRIMROW kPrims[MDLPRIM_COUNT] = {{0, true},  {1, true},  {-1, false}, {2, false}, {3, true},
                                       {4, false}, {5, false}, {-1, true},  {-1, false}, {-1, false}};

// Returns 0 for an empty list, which looks the same as a list of zeros, so the caller tests the
// count first. With 20 indices the vector loop takes 16 in two steps and the scalar loop takes the
// last 4.
uint32_t HighestIndex(const LISTVIEW& indices) {
  typedef uint16_t LANES __attribute__((vector_size(16)));
  constexpr uint32_t N   = sizeof(LANES) / sizeof(uint16_t);
  LANES              top = {};
  uint32_t           i   = 0;
  for (; i + N <= indices.count; i += N) {
    LANES v;
    // The load goes through memcpy because the index data in an image need not be 16-byte aligned.
    memcpy(&v, indices.data + (size_t)i * sizeof(uint16_t), sizeof v);
    // Compares and selects per lane, so top holds eight separate maxima, which are folded into one
    // after the loop.
    top = v > top ? v : top;
  }
  uint32_t highest = 0;
  for (uint32_t k = 0; k < N; ++k)
    highest = std::max<uint32_t>(highest, top[k]);
  for (; i < indices.count; ++i)
    highest = std::max<uint32_t>(highest, At<uint16_t>(indices, i));
  return highest;
}

bool CheckPrimitives(const GEOSETVIEW& g, uint32_t index, CStatus* status) {
  // Must come first: the loop below reads counts with the index of types, so a shorter counts list
  // would be read past its end.
  if (g.counts.count != g.types.count)
    return Refuse(status, "Geoset %u: %u primitive counts for %u types (numPrimCounts == numPrimTypes)\n", index,
                  g.counts.count, g.types.count);
  // Summed in 64 bits so that huge counts cannot wrap into a match. In 32 bits, counts of
  // 0xFFFFFFFF and 4 would add up to 3 and pass for a list of three indices.
  uint64_t sum = 0;
  for (uint32_t i = 0; i < g.types.count; ++i) {
    uint8_t type = At<uint8_t>(g.types, i);
    // The range test stands before the table lookup because the type is a raw byte from the file
    // and would otherwise index past kPrims.
    if (type >= MDLPRIM_COUNT || kPrims[type].device < 0)
      return Refuse(status, "Geoset %u: primitive type %u cannot be drawn (type < NUMPRIMITIVES)\n", index, type);
    sum += At<uint32_t>(g.counts, i);
  }
  // FillPrimitives relies on this equality: its vertex counts divide the index list among the
  // primitives without a remainder.
  if (sum != g.indices.count)
    return Refuse(status, "Geoset %u: primitive counts do not add up to the %u indices\n", index, g.indices.count);
  // The highest index first, eight at a time; the first bad one only for the message.
  if (!g.indices.count || HighestIndex(g.indices) < g.vertices.count)
    return true;
  // Reached only when some index is known to be too high; it walks the list again to name the
  // first offender.
  for (uint32_t i = 0; i < g.indices.count; ++i)
    if (At<uint16_t>(g.indices, i) >= g.vertices.count)
      return Refuse(status, "Geoset %u: index %u names a vertex of %u\n", index, At<uint16_t>(g.indices, i),
                    g.vertices.count);
  return true;
}

// Proves the chain vertex to group to matrices. Each vertex names an existing group, the groups
// divide the matrix list exactly, and each matrix id lies below numBoneMatrices. Counts {2, 1}
// thus need exactly 3 matrix ids.
bool CheckSkinning(const GEOSETVIEW& g, uint32_t index, const GEOSETCONTEXT& c) {
  uint32_t n = g.vertices.count;
  // Bone index and weight words are copied whole; nothing indexes them by vertex.
  if (g.groups.count != n)
    return Refuse(c.status, "Geoset %u: skinning lists do not match its %u vertices\n", index, n);
  // Group numbers are stored per vertex as bytes, so the number of groups is kept within what a
  // byte can count.
  if (g.groupCounts.count > 255)
    return Refuse(c.status, "Geoset %u: %u matrix groups, at most 255\n", index, g.groupCounts.count);
  // 64 bits again, so that large group sizes cannot wrap round to the real matrix count.
  uint64_t sum = 0;
  for (uint32_t i = 0; i < g.groupCounts.count; ++i) {
    uint32_t m = At<uint32_t>(g.groupCounts, i);
    if (!m)
      return Refuse(c.status, "Geoset %u: matrix group %u is empty\n", index, i);
    sum += m;
  }
  if (sum != g.matrices.count)
    return Refuse(c.status, "Geoset %u: matrix groups do not add up to the %u matrices\n", index, g.matrices.count);
  // Also catches a geoset that has vertices but no groups: the limit is then 0 and the first
  // vertex fails.
  for (uint32_t i = 0; i < n; ++i)
    if (At<uint8_t>(g.groups, i) >= g.groupCounts.count)
      return Refuse(c.status, "Geoset %u: vertex group %u of %u groups\n", index, At<uint8_t>(g.groups, i),
                    g.groupCounts.count);
  for (uint32_t i = 0; i < g.matrices.count; ++i)
    if (At<uint32_t>(g.matrices, i) >= c.numBoneMatrices)
      return Refuse(c.status, "Geoset %u: matrix %u of %u bone matrices\n", index, At<uint32_t>(g.matrices, i),
                    c.numBoneMatrices);
  return true;
}

// The vertex limit comes first because indices are 16-bit. Normals and coordinate sets must then
// match the vertex count, as they are parallel lists addressed by the same index.
bool CheckGeoset(const GEOSETVIEW& g, uint32_t index, const GEOSETCONTEXT& c) {
  if (g.vertices.count > 0xFFFF)
    return Refuse(c.status, "Geoset %u: %u vertices (numVertices <= 0xffff)\n", index, g.vertices.count);
  if (g.normals.count != g.vertices.count)
    return Refuse(c.status, "Geoset %u: %u normals for %u vertices (numVertices == numNormals)\n", index,
                  g.normals.count, g.vertices.count);
  for (const LISTVIEW& set : g.uvSets)
    if (set.count != g.vertices.count)
      return Refuse(c.status, "Geoset %u: a texture coordinate set of %u for %u vertices\n", index, set.count,
                    g.vertices.count);
  if (g.materialId >= c.numMaterials)
    return Refuse(c.status, "Geoset %u uses material %u of %u\n", index, g.materialId, c.numMaterials);
  // Create flag 0x100 leaves the skinning lists unchecked. This is sound only because FillSkinning
  // ignores those lists under the same flag and writes its own; the two tests must stay in step.
  return CheckPrimitives(g, index, c.status) && ((c.createFlags & 0x100) || CheckSkinning(g, index, c));
}

// Merges neighbouring primitives of a joining type into one draw. Types {4, 4, 3, 3} with counts
// {6, 3, 5, 4} become three entries: device 3 with 9 vertices, then device 2 with 5 and device 2
// with 4.
void FillPrimitives(CGeosetShared& out, const GEOSETVIEW& g) {
  uint32_t runs = 0;
  for (uint32_t i = 0; i < g.types.count; ++i) {
    uint8_t type = At<uint8_t>(g.types, i);
    // Adds 1 where an entry starts a new run: the first entry, a type that does not join, or a
    // change of type. The fill loop repeats this test; if the two differed, r would no longer
    // match the array's size.
    runs += !(i && kPrims[type].list && At<uint8_t>(g.types, i - 1) == type);
  }
  out.primitive.SetCount(runs);
  int32_t r = -1;
  for (uint32_t i = 0; i < g.types.count; ++i) {
    uint8_t type = At<uint8_t>(g.types, i);
    if (!(i && kPrims[type].list && At<uint8_t>(g.types, i - 1) == type)) {
      ++r;
      // The count starts at 0 and is built up below from each entry of the run.
      out.primitive[r] = CPrimitive{(uint32_t)kPrims[type].device, 0};
    }
    out.primitive[r].vertexCount += At<uint32_t>(g.counts, i);
  }
  // Merging needs no reordering, because the indices of neighbouring primitives already follow one
  // another in the list.
  CopyList<uint16_t>(out.primitiveVertices, g.indices);
}

void FillSkinning(CGeosetShared& out, const GEOSETVIEW& g, uint32_t createFlags) {
  uint32_t n = g.vertices.count;
  // Without animation the file's lists are replaced by one group that holds matrix 0. vertexGroup
  // then has a single entry instead of one per vertex, so code that reads it must not index it by
  // vertex in this form.
  if (createFlags & 0x100) {
    out.vertexGroup.SetCount(1);
    out.vertexGroup[0] = 0;
    out.groupMatrixCounts.SetCount(1);
    out.groupMatrixCounts[0] = 1;
    out.matrices.SetCount(1);
    out.matrices[0] = 0;
    // Bone index and weight words are still written for each vertex, with the same value
    // throughout.
    out.boneIndices.SetCountUninitialized(n);
    out.boneWeights.SetCountUninitialized(n);
    std::fill_n(out.boneIndices.Data(), n, 0u);
    std::fill_n(out.boneWeights.Data(), n, 0xFF000000u);
    return;
  }
  // These copies are plain because CheckSkinning has already verified the groups and matrix ids.
  // The index and weight words keep the length they had in the source.
  CopyList<uint8_t>(out.vertexGroup, g.groups);
  CopyList<uint32_t>(out.groupMatrixCounts, g.groupCounts);
  CopyList<uint32_t>(out.matrices, g.matrices);
  CopyList<uint32_t>(out.boneIndices, g.boneIndices);
  CopyList<uint32_t>(out.boneWeights, g.boneWeights);
}

// Expects a view that passed CheckGeoset with the same create flags; it checks nothing itself. The
// data is copied, so the view's memory may go away afterwards.
void FillGeoset(CGeosetShared& out, const GEOSETVIEW& g, uint32_t index, uint32_t createFlags) {
  CopyList<C3Vector>(out.position, g.vertices);
  CopyList<C3Vector>(out.normal, g.normals);
  out.texCoord.SetCount((uint32_t)g.uvSets.size());
  for (uint32_t s = 0; s < g.uvSets.size(); ++s)
    CopyList<C2Vector>(out.texCoord[s], g.uvSets[s]);
  FillPrimitives(out, g);
  FillSkinning(out, g, createFlags);
  // Read from the filled record, so FillSkinning has to run first. One group or none counts as
  // unskinned, which includes the single group made under flag 0x100.
  out.skinned        = out.groupMatrixCounts.Count() > 1 ? 1 : 0;
  out.materialId     = g.materialId;
  out.selectionGroup = g.selectionGroup;
  out.selectionFlags = g.flags;
  out.radius         = g.radius;
  // The midpoint of the bounding box: a minimum x of -2 and a maximum x of 6 give 2.
  out.center         = (g.minimum + g.maximum) * 0.5f;
  // Ties the geoset to the colour at its own position; SizeGeosets makes m_colors as long as the
  // geoset list.
  out.colorIndex     = index;
}

// Keeps the count within the 8-bit m_numGeosets, which SizeGeosets writes with a narrowing cast.
bool CheckGeosetCount(uint32_t count, CStatus* status) {
  if (count > 0xFF)
    return Refuse(status, "%u geosets (numGeosets <= 0xff)\n", count);
  return true;
}

// Sizes the per-instance geosets and colours (white, opaque) and the shared geosets.
template <class D>
bool SizeGeosets(D* data, CModelShared* shared, uint32_t count, CStatus* status) {
  if (!CheckGeosetCount(count, status))
    return false;
  // The simple form may refuse here when the count exceeds its capacity; no message is added in
  // that case.
  if (!SizeTo(data->m_geosets, count) || !SizeTo(data->m_colors, count))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Reset explicitly because colour records are optional: a geoset that no record names keeps
    // these defaults.
    data->m_geosets[i] = CGeoset();
    data->m_colors[i]  = CGeosetColor();
  }
  shared->m_geosets.SetCount(count);
  shared->m_numGeosets = (uint8_t)count;
  return true;
}

// ---- geoset colours ---------------------------------------------------------------------------------------------
// The static alpha and colour as byte values (x 255), each in 0 .. 255.9999, of a geoset the
// model has.
bool ColorBytes(uint32_t geosetId, uint32_t numGeosets, const float rgba[4], float bytes[4], CStatus* status) {
  // The id is checked before the values because FillColor uses it as an index into m_colors.
  if (geosetId >= numGeosets)
    return Refuse(status, "Geoset animation of geoset %u of %u\n", geosetId, numGeosets);
  for (uint32_t i = 0; i < 4; ++i) {
    bytes[i] = rgba[i] * 255.0f;
    // Negated so that NaN is refused, as for layer alpha. On a refusal the bytes array is only
    // partly filled and must not be used.
    if (!(bytes[i] >= 0.0f && bytes[i] <= 255.9999f))
      return Refuse(status, "Geoset animation of geoset %u: a value out of range (x >= 0.0f, x <= 255.9999f)\n",
                    geosetId);
  }
  return true;
}

// Needs SizeGeosets to have run, since the length of m_colors serves as the number of geosets.
// When two records name the same geoset, the later one overwrites the earlier.
template <class D>
bool FillColor(D* data, uint32_t geosetId, float alpha, float red, float green, float blue, CStatus* status) {
  const float rgba[4] = {alpha, red, green, blue};
  float       bytes[4];
  if (!ColorBytes(geosetId, data->m_colors.Count(), rgba, bytes, status))
    return false;
  CGeosetColor& color = data->m_colors[geosetId];
  // The alpha is kept as the unscaled float as well as in the colour, where 0.5 becomes the byte
  // 127. The order is alpha, red, green, blue in both arrays and in the constructor call.
  color.m_staticAlpha = alpha;
  color.m_color       = CImVector((uint8_t)bytes[0], (uint8_t)bytes[1], (uint8_t)bytes[2], (uint8_t)bytes[3]);
  return true;
}

// ---- binary sections --------------------------------------------------------------------------------------------
// A chunk {tag, count, count x size bytes}; false when the tag differs or the bytes are not there.
bool ReadChunk(CModelImageCursor& in, const char* tag, uint32_t size, LISTVIEW* list, bool testTag = true) {
  // The tag is compared as four raw bytes in file order, by copying it into an integer the same
  // way the cursor's value is held.
  uint32_t found = 0, expected = 0, count = 0;
  memcpy(&expected, tag, 4);
  // Dividing the space left avoids an overflow: 0x40000000 elements of 4 bytes would multiply to 0
  // in 32 bits and seem to fit. Once this passes, count * size below cannot wrap. With testTag
  // false the tag is read but not compared.
  if (!in.Get(found) || (testTag && found != expected) || !in.Get(count) || count > in.Left() / size)
    return false;
  list->data  = in.Here();
  list->count = count;
  return in.Skip(count * size);
}

bool ReadUVs(CModelImageCursor& in, uint32_t vertices, GEOSETVIEW* g) {
  // Works on a copy of the cursor. When the tag is something else, the caller's cursor has not
  // moved and the next chunk is read from the same place.
  CModelImageCursor peek = in;
  uint32_t tag = 0, sets = 0, expected = 0;
  memcpy(&expected, "UVAS", 4);
  if (!peek.Get(tag) || tag != expected)
    return true;   // optional
  // A coordinate pair takes 8 bytes. With 100 bytes left and 5 vertices, 100 / 8 / 5 allows 2
  // sets. The test on vertices also guards the division by zero.
  if (!peek.Get(sets) || (vertices && sets > peek.Left() / 8 / vertices))
    return false;
  // With no vertices the sets carry no data, so the stated number is dropped; it was not bounded
  // above and must not size the list.
  g->uvSets.resize(vertices ? sets : 0);
  for (LISTVIEW& set : g->uvSets) {
    set.data  = peek.Here();
    set.count = vertices;
    peek.Skip(vertices * 8);
  }
  in = peek;
  return true;
}

// Points to a string literal, so it stays valid after the reader returns and can go straight into
// the message.
struct GEOSETREAD {
  const char* failed = nullptr;   // the tag or field that was missing or did not fit
};

bool ReadGeosetView(CModelImageCursor& in, uint32_t createFlags, GEOSETVIEW* g, GEOSETREAD* r) {
  // Under create flag 0x100 the five skinning chunks must still be present and fit, as the cursor
  // has to pass them, but their tags are not compared.
  bool still = (createFlags & 0x100) != 0;
  // The order of the rows is the order of the chunks in the file. The size is that of one element
  // and has to agree with the type used later in At and CopyList.
  struct { const char* tag; uint32_t size; LISTVIEW* list; bool testTag; } chunks[] = {
      {"PTYP", 1, &g->types, true},        {"PCNT", 4, &g->counts, true},         {"PVTX", 2, &g->indices, true},
      {"GNDX", 1, &g->groups, !still},     {"MTGC", 4, &g->groupCounts, !still},  {"MATS", 4, &g->matrices, !still},
      {"BIDX", 4, &g->boneIndices, !still}, {"BWGT", 4, &g->boneWeights, !still}};
  // The assignment yields a non-null pointer, so its negation is false: the line records the tag
  // and reports failure at once.
  if (!ReadChunk(in, "VRTX", 12, &g->vertices))
    return !(r->failed = "VRTX");
  if (!ReadChunk(in, "NRMS", 12, &g->normals))
    return !(r->failed = "NRMS");
  if (!ReadUVs(in, g->vertices.count, g))
    return !(r->failed = "UVAS");
  for (const auto& c : chunks)
    if (!ReadChunk(in, c.tag, c.size, c.list, c.testTag))
      return !(r->failed = c.tag);
  uint32_t extents = 0;
  // The reads run from left to right in file order and stop at the first that fails. Further
  // extents are bounded by division, so the product in the skip below cannot overflow.
  if (!in.Get(g->materialId) || !in.Get(g->selectionGroup) || !in.Get(g->flags) || !in.Get(g->radius) ||
      !in.Get(g->minimum.x) || !in.Get(g->minimum.y) || !in.Get(g->minimum.z) || !in.Get(g->maximum.x) ||
      !in.Get(g->maximum.y) || !in.Get(g->maximum.z) || !in.Get(extents) || extents > in.Left() / MDLBOUNDS_SIZE)
    return !(r->failed = "extent");
  in.Skip(extents * MDLBOUNDS_SIZE);
  return true;
}

template <class D>
bool LoadTextures(const void* image, uint32_t length, uint32_t createFlags, D* data, CStatus* status) {
  CModelImageCursor section(nullptr, 0);
  // A missing section is valid and clears the texture list. Layers are then refused, as they have
  // no texture to name.
  if (!ModelFindSection(image, length, "TEXS", &section))
    return SizeTo(data->m_textures, 0);
  // The section carries no count; the number of textures follows from its length, so a remainder
  // means the records are not whole.
  if (section.Left() % MDLTEXTURE_RECORD_SIZE)
    return Refuse(status, "TEXS: %u bytes are not whole textures (sectionBytes == (numTextures * sizeof(MDLTEXTURESECTION)))\n",
                  section.Left());
  std::vector<MDLTEXTURESECTION> records(section.Left() / MDLTEXTURE_RECORD_SIZE);
  // The records are copied into properly aligned structures, since the section may start at any
  // address in the image.
  for (MDLTEXTURESECTION& t : records)
    section.Read(&t, MDLTEXTURE_RECORD_SIZE);
  return FillTextures(data, records.data(), (uint32_t)records.size(), createFlags, status);
}

template <class D>
bool LoadMaterials(const void* image, uint32_t length, const LAYERCONTEXT& c, D* data, CModelShared* shared) {
  // Zeroed at the start and set at the end, so a refused load does not leave a layer count behind.
  shared->m_numLayers = 0;
  CModelImageCursor section(nullptr, 0);
  if (!ModelFindSection(image, length, "MTLS", &section))
    return SizeMaterials(data, 0);
  // The second word is read only to move past it.
  uint32_t count = 0, animated = 0;
  // Dividing by the smallest material size bounds the count before the list is sized from it.
  if (!section.Get(count) || !section.Get(animated) || count > section.Left() / MDLMATERIAL_FIXED_SIZE)
    return Refuse(c.status, "MTLS: a count of %u materials does not fit the section\n", count);
  if (!SizeMaterials(data, count))
    return false;
  uint32_t layers = 0;
  for (uint32_t m = 0; m < count; ++m) {
    uint32_t size = 0, numLayers = 0;
    int32_t  priority = 0;
    CModelImageCursor peek = section;
    // The size is read from a copy of the cursor because it includes its own 4 bytes. It is
    // checked against the section from the start of the record, and the record body is then size -
    // 4 long.
    if (!peek.Get(size) || size < MDLMATERIAL_FIXED_SIZE || size > section.Left())
      return Refuse(c.status, "MTLS: material %u runs past the section (data <= dataDone)\n", m);
    CModelImageCursor record(section.Here() + 4, size - 4);
    section.Skip(size);
    record.Get(priority);
    record.Get(numLayers);
    // The total grows only if the layers fit the record. It was at most 255 before and is tested
    // right after the addition.
    if (numLayers > record.Left() / MDLLAYER_FIXED_SIZE || (layers += numLayers) > 0xFF)
      return Refuse(c.status, "MTLS: material %u has too many layers (numLayers <= 0xff)\n", m);
    HMATERIAL material = NewMaterial(priority, numLayers);
    // Stored before its layers are filled. If a layer is refused, the half-made material is in the
    // list and the next ReleaseMaterials closes it.
    data->m_materials[m] = material;
    for (uint32_t l = 0; l < numLayers; ++l) {
      uint32_t layerSize = 0;
      LAYERVALUES v;
      CModelImageCursor at = record;
      // The layer size counts its own word too. Bytes after the fixed fields are allowed here and
      // are passed over by the skip below.
      if (!at.Get(layerSize) || layerSize < MDLLAYER_FIXED_SIZE || layerSize > record.Left() || !at.Get(v.filterMode) ||
          !at.Get(v.shadingFlags) || !at.Get(v.textureId) || !at.Get(v.textureAnimId) || !at.Get(v.coordId) ||
          !at.Get(v.staticAlpha))
        return Refuse(c.status, "MTLS: layer %u of material %u does not fit\n", l, m);
      record.Skip(layerSize);
      // FillLayer has already written its own message when it fails, so none is added here.
      if (!FillLayer(material->m_layers[l], material->m_shared->m_layers[l], v, c))
        return false;
    }
  }
  // The sizes must use up the section exactly; leftover bytes mean the count and the records
  // disagree.
  if (section.Left())
    return Refuse(c.status, "MTLS: %u bytes after the last material (data == dataDone)\n", section.Left());
  shared->m_numLayers = (uint8_t)layers;
  return true;
}

template <class D>
bool LoadGeosets(const void* image, uint32_t length, const GEOSETCONTEXT& c, D* data, CModelShared* shared) {
  CModelImageCursor section(nullptr, 0);
  if (!ModelFindSection(image, length, "GEOS", &section))
    return SizeGeosets(data, shared, 0, c.status);
  uint32_t count = 0;
  // A geoset needs at least its 4-byte size word, which bounds the count before anything is sized
  // from it.
  if (!section.Get(count) || count > section.Left() / 4)
    return Refuse(c.status, "GEOS: a count of %u geosets does not fit the section\n", count);
  if (!SizeGeosets(data, shared, count, c.status))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    CModelImageCursor peek = section;
    if (!peek.Get(size) || size < 4 || size > section.Left())
      return Refuse(c.status, "GEOS: geoset %u runs past the section (dataDone >= (data + bytesThisGeo))\n", i);
    CModelImageCursor record(section.Here() + 4, size - 4);
    section.Skip(size);
    GEOSETVIEW g;
    GEOSETREAD r;
    if (!ReadGeosetView(record, c.createFlags, &g, &r)) {
      // Appended directly because Refuse takes numbers only and this message needs the name of the
      // failed chunk.
      if (c.status)
        c.status->Append(2, "GEOS: geoset %u: its %s is missing or does not fit\n", i, r.failed);
      return false;
    }
    if (record.Left())
      return Refuse(c.status, "GEOS: geoset %u has %u bytes after its extents (geosetData == sectionDone)\n", i,
                    record.Left());
    // The record is filled only after the check. Geosets before a refused one stay filled, so the
    // caller has to treat the model as a whole as unusable.
    if (!CheckGeoset(g, i, c))
      return false;
    FillGeoset(shared->m_geosets[i], g, i, c.createFlags);
  }
  if (section.Left())
    return Refuse(c.status, "GEOS: %u bytes after the last geoset (data == dataDone)\n", section.Left());
  return true;
}

template <class D>
bool LoadGeosetAnims(const void* image, uint32_t length, D* data, CStatus* status) {
  CModelImageCursor section(nullptr, 0);
  // Colour records are optional. Without them the white, opaque defaults from SizeGeosets stand.
  if (!ModelFindSection(image, length, "GEOA", &section))
    return true;
  uint32_t count = 0;
  if (!section.Get(count) || count > section.Left() / 28)
    return Refuse(status, "GEOA: a count of %u does not fit the section\n", count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0, geosetId = 0;
    float    alpha = 0.0f, rgb[3] = {};
    CModelImageCursor peek = section;
    // The 24 bytes are the size word, the geoset id, alpha and three colour values. A longer
    // record is accepted, and its remainder is passed by skipping the full size.
    if (!peek.Get(size) || size < 24 || size > section.Left())
      return Refuse(status, "GEOA: record %u runs past the section (sectionBytes >= bytesThisAnim)\n", i);
    peek.Get(geosetId), peek.Get(alpha), peek.Get(rgb[0]), peek.Get(rgb[1]), peek.Get(rgb[2]);
    section.Skip(size);
    if (!FillColor(data, geosetId, alpha, rgb[0], rgb[1], rgb[2], status))
      return false;
  }
  if (section.Left())
    return Refuse(status, "GEOA: %u bytes after the last record (sectionBytes == 0)\n", section.Left());
  return true;
}

// ---- parsed model -------------------------------------------------------------------------------------------------
template <class T>
LISTVIEW ViewOf(const TYGrowableArray<T>& a) {
  // The view points into the array, so it goes stale once the array is resized or destroyed.
  LISTVIEW v;
  v.data  = reinterpret_cast<const uint8_t*>(a.Data());
  v.count = a.Count();
  return v;
}

// The geoset under create flag 0x01: one more vertex per vertex along its normal (0.12 long) and
// one line from each vertex to it.
void AddNormalLines(const MDLGEOSETSECTION& in, MDLGEOSETSECTION* out) {
  // The caller guarantees that 2 * n is at most 0xFFFF, so each new vertex number fits a 16-bit
  // index. Vertex i gets its line end at n + i.
  uint32_t n = in.vertices.Count();
  out->vertices = in.vertices;
  out->normals  = in.normals;
  out->vertexGroups = in.vertexGroups;
  out->vertices.SetCount(2 * n);
  out->normals.SetCount(2 * n);
  for (uint32_t i = 0; i < n; ++i) {
    out->vertices[n + i] = in.vertices[i] + in.normals[i] * 0.12f;
    out->normals[n + i]  = in.normals[i];
  }
  // Doubled only when there is one group per vertex. The line end takes the group of its source
  // vertex, so both follow the same bones.
  if (in.vertexGroups.Count() == n) {
    out->vertexGroups.SetCount(2 * n);
    for (uint32_t i = 0; i < n; ++i)
      out->vertexGroups[n + i] = in.vertexGroups[i];
  }
  // Two passes append the list twice, first for the original vertices and then for the line ends.
  // A list that is not one word per vertex stays empty in the output.
  for (uint32_t i = 0; i < in.boneIndices.Count() && in.boneIndices.Count() == n; ++i)
    *out->boneIndices.New() = in.boneIndices[i];
  for (uint32_t i = 0; i < n && in.boneIndices.Count() == n; ++i)
    *out->boneIndices.New() = in.boneIndices[i];
  for (uint32_t i = 0; i < in.boneWeights.Count() && in.boneWeights.Count() == n; ++i)
    *out->boneWeights.New() = in.boneWeights[i];
  for (uint32_t i = 0; i < n && in.boneWeights.Count() == n; ++i)
    *out->boneWeights.New() = in.boneWeights[i];
  out->texCoords.SetCount(in.texCoords.Count());
  for (uint32_t s = 0; s < in.texCoords.Count(); ++s) {
    out->texCoords[s] = in.texCoords[s];
    // A set that does not match the vertices keeps its length, since there is no value to repeat
    // for each new vertex.
    out->texCoords[s].SetCount(in.texCoords[s].Count() == n ? 2 * n : in.texCoords[s].Count());
    for (uint32_t i = 0; i < n && in.texCoords[s].Count() == n; ++i)
      out->texCoords[s][n + i] = in.texCoords[s][i];
  }
  out->primitives = in.primitives;
  *out->primitives.types.New()  = MDLPRIM_LINES;
  *out->primitives.counts.New() = 2 * n;
  // The line indices go after the existing ones, matching the primitive just appended with its
  // count of 2 * n. For n = 3 they are 0 3, 1 4, 2 5, a count of 6.
  for (uint32_t i = 0; i < n; ++i) {
    *out->primitives.vertices.New() = (uint16_t)i;
    *out->primitives.vertices.New() = (uint16_t)(n + i);
  }
  // Unchanged, because the added vertices reuse existing groups and need no matrices of their own.
  out->groupMatrixCounts = in.groupMatrixCounts;
  out->matrices          = in.matrices;
  out->materialId        = in.materialId;
  out->extent            = in.extent;
  out->selectionGroup    = in.selectionGroup;
  out->flags             = in.flags;
}

// Gathers borrowed views of a parsed geoset; the section must stay alive and unchanged while the
// result is in use.
GEOSETVIEW ViewOf(const MDLGEOSETSECTION& in) {
  GEOSETVIEW g;
  g.vertices = ViewOf(in.vertices), g.normals = ViewOf(in.normals);
  g.types = ViewOf(in.primitives.types), g.counts = ViewOf(in.primitives.counts);
  g.indices = ViewOf(in.primitives.vertices), g.groups = ViewOf(in.vertexGroups);
  g.groupCounts = ViewOf(in.groupMatrixCounts), g.matrices = ViewOf(in.matrices);
  g.boneIndices = ViewOf(in.boneIndices), g.boneWeights = ViewOf(in.boneWeights);
  for (uint32_t s = 0; s < in.texCoords.Count(); ++s)
    g.uvSets.push_back(ViewOf(in.texCoords[s]));
  g.materialId = in.materialId, g.selectionGroup = in.selectionGroup, g.flags = in.flags;
  g.radius = in.extent.radius, g.minimum = in.extent.extentMin, g.maximum = in.extent.extentMax;
  return g;
}

// A parsed geoset checked and, with out, filled in.
bool CreateGeoset(const MDLGEOSETSECTION& in, uint32_t index, const GEOSETCONTEXT& c, CGeosetShared* out) {
  // A parsed geoset of 65,536 vertices or more stays empty.
  if (in.vertices.Count() > 0xFFFF)
    return true;
  // Declared outside the condition because the view below points into its arrays and is used until
  // the function returns.
  MDLGEOSETSECTION extended;
  // Doubling has to keep the vertices within 16-bit indices, so lines are added up to 32,767
  // vertices; larger geosets are made without them.
  bool lines = (c.createFlags & 0x01) && in.normals.Count() && 2 * in.vertices.Count() <= 0xFFFF;
  if (lines)
    AddNormalLines(in, &extended);
  GEOSETVIEW g = ViewOf(lines ? extended : in);
  if (!CheckGeoset(g, index, c))
    return false;
  // A null out makes this a pure check, which is how ModelCheckGeometry uses it.
  if (out)
    FillGeoset(*out, g, index, c.createFlags);
  return true;
}

template <class D>
bool CreateMaterials(const MDLDATA* mdldata, const LAYERCONTEXT& c, D* data, CModelShared* shared) {
  shared->m_numLayers = 0;
  uint32_t count = mdldata->materials.Count(), layers = 0;
  if (!SizeMaterials(data, count))
    return false;
  for (uint32_t m = 0; m < count; ++m) {
    const MDLMATERIALSECTION& in = mdldata->materials[m];
    // The total is tested before the material is made, so a model over the limit does not create
    // the material that exceeds it.
    if (!CheckLayerTotal(layers += in.layers.Count(), c.status))
      return false;
    HMATERIAL material = NewMaterial(in.priorityPlane, in.layers.Count());
    // In the list before its layers are filled, so that a refused layer does not leave the handle
    // unowned.
    data->m_materials[m] = material;
    for (uint32_t l = 0; l < in.layers.Count(); ++l)
      if (!FillLayer(material->m_layers[l], material->m_shared->m_layers[l], ValuesOf(in.layers[l]), c))
        return false;
  }
  shared->m_numLayers = (uint8_t)layers;
  return true;
}

template <class D>
bool CreateGeosets(const MDLDATA* mdldata, const GEOSETCONTEXT& c, D* data, CModelShared* shared) {
  uint32_t count = mdldata->geosets.Count();
  if (!SizeGeosets(data, shared, count, c.status))
    return false;
  // A failed geoset ends the load; one that is too large to index counts as a success and keeps
  // its freshly sized record.
  for (uint32_t i = 0; i < count; ++i)
    if (!CreateGeoset(mdldata->geosets[i], i, c, &shared->m_geosets[i]))
      return false;
  return true;
}

template <class D>
bool CreateGeosetAnims(const MDLDATA* mdldata, D* data, CStatus* status) {
  for (uint32_t i = 0; i < mdldata->geosetAnims.Count(); ++i) {
    const MDLGEOSETANIMSECTION& a = mdldata->geosetAnims[i];
    if (!FillColor(data, a.geosetId, a.staticAlpha, a.staticColor.r, a.staticColor.g, a.staticColor.b, status))
      return false;
  }
  return true;
}

// ---- both forms -----------------------------------------------------------------------------------------------------
template <class D>
int LoadGeometry(const void* image, uint32_t length, const MODELGEOMETRYCOUNTS& counts, uint32_t createFlags, D* data,
                 CModelShared* shared, CStatus* status) {
  // The order of the steps matters. Layers are checked against the textures just sized, geosets
  // against the materials, and colour records against the colours that the geoset step sizes.
  if (!LoadTextures(image, length, createFlags, data, status))
    return 0;
  LAYERCONTEXT layers{createFlags, data->m_textures.Count(), counts.numTexAnims, status};
  if (!LoadMaterials(image, length, layers, data, shared))
    return 0;
  // At least one bone matrix is assumed, so a model without bones can still refer to matrix 0.
  GEOSETCONTEXT geosets{createFlags, data->m_materials.Count(), counts.numBoneMatrices ? counts.numBoneMatrices : 1,
                        status};
  return LoadGeosets(image, length, geosets, data, shared) && LoadGeosetAnims(image, length, data, status);
}

template <class D>
int CreateGeometry(const MDLDATA* mdldata, const MODELGEOMETRYCOUNTS& counts, uint32_t createFlags, D* data,
                   CModelShared* shared, CStatus* status) {
  // The same order as in LoadGeometry and for the same reason: each step takes its limits from the
  // lists the earlier ones sized.
  if (!FillTextures(data, mdldata->textures.Data(), mdldata->textures.Count(), createFlags, status))
    return 0;
  LAYERCONTEXT layers{createFlags, data->m_textures.Count(), counts.numTexAnims, status};
  if (!CreateMaterials(mdldata, layers, data, shared))
    return 0;
  GEOSETCONTEXT geosets{createFlags, data->m_materials.Count(), counts.numBoneMatrices ? counts.numBoneMatrices : 1,
                        status};
  return CreateGeosets(mdldata, geosets, data, shared) && CreateGeosetAnims(mdldata, data, status);
}

// ---- attachments ------------------------------------------------------------------------------------------------------
void SizeAttachments(CModelComplex* data, CModelShared* shared, uint32_t count, uint32_t highest) {
  // m_linkPoints maps an attachment id to its slot, with -1 for ids no attachment uses. Ids 0 and
  // 5 need 6 entries, of which 1 to 4 stay -1.
  data->m_attachments.SetCount(count);
  data->m_attachStatus.SetCount(count);
  if (count)
    memset(data->m_attachStatus.Data(), 0, count);
  shared->m_linkPoints.SetCount(count ? highest + 1 : 0);
  for (uint32_t i = 0; i < shared->m_linkPoints.Count(); ++i)
    shared->m_linkPoints[i] = -1;
}

// The model the attachment names into its slot; a child's messages go under "<path>:".
void AttachModel(CModelComplex* data, uint32_t slot, const char* path, CStatus* status) {
  // An attachment without a path is valid: it keeps its slot and link point but gets no model.
  if (!path[0])
    return;
  CStatus child;
  // A null result does not refuse the parent. The slot stays without a model, and whatever was
  // reported goes on to the parent's status below.
  HMODEL  model = ModelCreateNested(path, nullptr, &child);
  if (model) {
    // Raw memory is allocated first and the object is then constructed in it by placement new,
    // before it is linked into the slot.
    LINKUNIQUE* unique = static_cast<LINKUNIQUE*>(YMemAlloc(sizeof(LINKUNIQUE), "LINKUNIQUE", YERR_KIND_TYPE, YMEM_ZEROFILL));
    new (unique) LINKUNIQUE{};
    unique->m_model = model;
    unique->m_scale = 1.0f;
    data->m_attachments[slot].Link(unique, STPL_LINK_BEFORE);
  }
  // Tested apart from the result, so messages from a model that was created are passed on too. The
  // heading takes the child's highest severity.
  if (!child.IsEmpty() && status) {
    status->Append(child.GetMaxSeverity(), "%s:\n", path);
    status->Merge(child);
  }
}

uint32_t HighestAttachmentId(const MDLDATA* mdldata) {
  // Returns 0 both for no attachments and for a highest id of 0; SizeAttachments tells them apart
  // by the count.
  uint32_t highest = 0;
  for (uint32_t i = 0; i < mdldata->attachments.Count(); ++i)
    highest = std::max(highest, mdldata->attachments[i].attachmentId);
  return highest;
}

bool CheckHighestAttachmentId(uint32_t highest, CStatus* status) {
  if (highest > MODEL_MAX_LINKPOINT)
    return Refuse(status, "Highest attachment id %u, at most %u\n", highest, MODEL_MAX_LINKPOINT);
  return true;
}

bool MapLinkPoint(CModelShared* shared, uint32_t id, uint32_t slot, CStatus* status) {
  // Matters for the binary form, where the highest id is a value from the file and an attachment
  // may exceed it. In the parsed form the highest is computed from the same ids.
  if (id >= shared->m_linkPoints.Count())
    return Refuse(status, "Attachment %u has id %u above the highest\n", slot, id);
  // When two attachments share an id, the later slot replaces the earlier one in the map.
  shared->m_linkPoints[id] = (int32_t)slot;
  return true;
}

}  // namespace

// ---- interface ----------------------------------------------------------------------------------------------------------
int ModelLoadGeometry(const void* image, uint32_t length, const MODELGEOMETRYCOUNTS& counts, uint32_t createFlags,
                      CModelData* data, CModelShared* shared, CStatus* status) {
  // IsComplex selects the cast, so it has to agree with the real type of data. Both branches run
  // the same template and differ in how the arrays accept a count.
  return data->IsComplex()
             ? LoadGeometry(image, length, counts, createFlags, static_cast<CModelComplex*>(data), shared, status)
             : LoadGeometry(image, length, counts, createFlags, static_cast<CModelSimple*>(data), shared, status);
}

int ModelCreateGeometry(const MDLDATA* mdldata, const MODELGEOMETRYCOUNTS& counts, uint32_t createFlags,
                        CModelData* data, CModelShared* shared, CStatus* status) {
  return data->IsComplex()
             ? CreateGeometry(mdldata, counts, createFlags, static_cast<CModelComplex*>(data), shared, status)
             : CreateGeometry(mdldata, counts, createFlags, static_cast<CModelSimple*>(data), shared, status);
}

int ModelCheckGeometry(const MDLDATA* mdldata, const MODELGEOMETRYCOUNTS& counts, uint32_t createFlags,
                       CStatus* status) {
  // Runs the checks of the parsed form without a model to write to, taking the limits from the
  // parsed lists. The capacity of the simple form is not tested, so ModelCreateGeometry can still
  // refuse a model that passes here.
  LAYERCONTEXT layers{createFlags, mdldata->textures.Count(), counts.numTexAnims, status};
  uint32_t     total = 0;
  for (uint32_t m = 0; m < mdldata->materials.Count(); ++m) {
    const MDLMATERIALSECTION& in = mdldata->materials[m];
    if (!CheckLayerTotal(total += in.layers.Count(), status))
      return 0;
    for (uint32_t l = 0; l < in.layers.Count(); ++l)
      if (!CheckLayer(ValuesOf(in.layers[l]), layers))
        return 0;
  }
  uint32_t numGeosets = mdldata->geosets.Count();
  if (!CheckGeosetCount(numGeosets, status))
    return 0;
  GEOSETCONTEXT geosets{createFlags, mdldata->materials.Count(), counts.numBoneMatrices ? counts.numBoneMatrices : 1,
                        status};
  // Passing null for the output checks the geoset, including any normal lines the flags ask for,
  // and stores nothing.
  for (uint32_t i = 0; i < numGeosets; ++i)
    if (!CreateGeoset(mdldata->geosets[i], i, geosets, nullptr))
      return 0;
  for (uint32_t i = 0; i < mdldata->geosetAnims.Count(); ++i) {
    const MDLGEOSETANIMSECTION& a = mdldata->geosetAnims[i];
    const float rgba[4] = {a.staticAlpha, a.staticColor.r, a.staticColor.g, a.staticColor.b};
    float       bytes[4];
    if (!ColorBytes(a.geosetId, numGeosets, rgba, bytes, status))
      return 0;
  }
  // Attachment ids are checked here too, although ModelCreateAttachments is the function that uses
  // them.
  return CheckHighestAttachmentId(HighestAttachmentId(mdldata), status) ? 1 : 0;
}

int ModelLoadAttachments(const void* image, uint32_t length, CModelComplex* data, CModelShared* shared,
                         CStatus* status) {
  CModelImageCursor section(nullptr, 0);
  if (!ModelFindSection(image, length, "ATCH", &section)) {
    // No section means no attachments: the lists and link points are emptied and the call
    // succeeds.
    SizeAttachments(data, shared, 0, 0);
    return 1;
  }
  uint32_t count = 0, highest = 0;
  // The divisor covers the size word, the smallest node record, a 4-byte id and one ancestor byte.
  // The path is not included, so a record without room for it is caught when it is read.
  if (!section.Get(count) || !section.Get(highest) || count > section.Left() / (4 + MDLOBJ_RECORD_SIZE + 5))
    return Refuse(status, "ATCH: a count of %u attachments does not fit the section\n", count);
  // Checked before SizeAttachments, which allocates one entry for each id up to this value.
  if (highest > MODEL_MAX_LINKPOINT)
    return Refuse(status, "ATCH: highest attachment id %u, at most %u\n", highest, MODEL_MAX_LINKPOINT);
  SizeAttachments(data, shared, count, highest);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0, id = 0;
    uint8_t  ancestor = 0;
    char     path[MDLATTACHMENT_PATH_CHARS + 1] = {};
    MDLGENOBJECT node;
    CModelImageCursor peek = section;
    if (!peek.Get(size) || size < 4 || size > section.Left())
      return Refuse(status, "ATCH: attachment %u runs past the section (sectionBytes >= bytesThisAttachment)\n", i);
    CModelImageCursor record(section.Here() + 4, size - 4);
    section.Skip(size);
    uint32_t nodeSize = 0;
    CModelImageCursor nodeAt = record;
    // The node's size includes its own word, so it is read from a copy and the record then skips
    // the whole node from its start. The ancestor byte is read to reach the path behind it.
    if (!nodeAt.Get(nodeSize) || nodeSize < MDLOBJ_RECORD_SIZE || !record.Skip(nodeSize) || !record.Get(id) ||
        !record.Get(ancestor) || !record.Read(path, MDLATTACHMENT_PATH_CHARS))
      return Refuse(status, "ATCH: attachment %u is too short\n", i);
    // Mapped before the nested model is created, so a refused id does not load one.
    if (!MapLinkPoint(shared, id, i, status))
      return 0;
    AttachModel(data, i, path, status);
  }
  if (section.Left())
    return Refuse(status, "ATCH: %u bytes after the last attachment (sectionBytes == 0)\n", section.Left());
  return 1;
}

int ModelCreateAttachments(const MDLDATA* mdldata, CModelComplex* data, CModelShared* shared, CStatus* status) {
  uint32_t count = mdldata->attachments.Count(), highest = HighestAttachmentId(mdldata);
  // Tested before the link points are sized from this value.
  if (!CheckHighestAttachmentId(highest, status))
    return 0;
  SizeAttachments(data, shared, count, highest);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLATTACHMENTSECTION& a = mdldata->attachments[i];
    char path[MDLATTACHMENT_PATH_CHARS + 1] = {};
    // The extra zeroed char of the buffer ends a path that fills the field.
    memcpy(path, a.path, MDLATTACHMENT_PATH_CHARS);
    if (!MapLinkPoint(shared, a.attachmentId, i, status))
      return 0;
    AttachModel(data, i, path, status);
  }
  return 1;
}
