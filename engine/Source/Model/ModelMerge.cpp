// ModelMerge: joins, per material, every visible geoset of an instance into one geoset the
// instance owns, and hides the geosets it joined. Identical matrix groups of the sources are
// stored once, found through a search tree ordered by the groups' bone lists.
#include "Model/ModelPrivate.h"

#include <cstring>
#include <vector>

using NQuillan::C3Vector;

namespace {

// ModelMergeGeosets sorts the visible geosets into one list per material, and Join turns each list
// of two or more into a new geoset. Join checks and counts its sources first, sizes the arrays for
// the worst case, then appends vertices and indices while AddGroups renumbers each source's matrix
// groups through one shared CGroupTree. A source is hidden only after its join has succeeded, so a
// failed list stays drawn as before. For a model without data the request is queued and comes back
// through ModMerge.
constexpr uint32_t MAX_VERTICES = 65535;   // 16-bit indices
constexpr uint32_t MAX_GROUPS   = 256;     // 8-bit vertex groups

// The bone list is borrowed from the source geoset, which must outlive the tree. Children are
// positions in the node vector, with -1 for none, because pointers would break when the vector
// grows.
struct CMatrixGroup {
  const uint32_t* matrices;
  uint32_t        count;
  uint32_t        index;
  int32_t         left;
  int32_t         right;
};

// Negative when a orders before b: their common prefix byte by byte, then the shorter first.
int Compare(const uint32_t* a, uint32_t na, const uint32_t* b, uint32_t nb) {
  // {1, 2} comes before {1, 2, 5}, being its shorter prefix. Byte order is not numeric order: on a
  // little-endian machine {256} sorts before {1}. The tree needs only a consistent order and exact
  // equality. {1, 2} and {2, 1} stay separate groups.
  uint32_t common = na < nb ? na : nb;
  if (int c = common ? std::memcmp(a, b, common * sizeof(uint32_t)) : 0)
    return c;
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

// The distinct groups of one joined geoset.
class CGroupTree {
public:
  explicit CGroupTree(CGeosetShared* joined) : m_joined(joined) {}

  // The group's number; 0xFFFFFFFF once more than MAX_GROUPS distinct groups were asked for.
  uint32_t Number(const uint32_t* matrices, uint32_t count) {
    int32_t* link = nullptr;
    for (int32_t at = m_nodes.empty() ? -1 : 0; at >= 0;) {
      CMatrixGroup& node = m_nodes[(size_t)at];
      int c = Compare(matrices, count, node.matrices, node.count);
      if (c == 0)
        return node.index;
      link = c < 0 ? &node.left : &node.right;
      at   = *link;
    }
    uint32_t index = (uint32_t)m_nodes.size();
    // Tested only after the search, so a full tree still finds the groups it already has. Numbers
    // therefore run from 0 to 255 and fit the 8-bit vertex group.
    if (index >= MAX_GROUPS)
      return ~0u;
    // The parent is linked before push_back, since link points into the vector and growth may move
    // it.
    if (link)
      *link = (int32_t)index;
    m_nodes.push_back({matrices, count, index, -1, -1});
    // These writes fit because Join sized both arrays for the sum over all sources, as if no group
    // were shared.
    m_joined->groupMatrixCounts[index] = count;
    std::memcpy(m_joined->matrices.Data() + m_entries, matrices, count * sizeof(uint32_t));
    m_entries += count;
    return index;
  }
  uint32_t Groups() const  { return (uint32_t)m_nodes.size(); }
  uint32_t Entries() const { return m_entries; }

private:
  CGeosetShared*            m_joined;
  std::vector<CMatrixGroup> m_nodes;
  uint32_t                  m_entries = 0;
};

// Join writes a single primitive of type 3 over all indices, so each source must have that form
// too. At least one group is required because AddGroups sends stray vertices to group 0.
bool Joinable(const CGeosetShared& g, uint32_t texCoordSets) {
  return g.texCoord.Count() == texCoordSets && g.primitive.Count() == 1 && g.primitive[0].type == 3 &&
         g.primitive[0].vertexCount == g.primitiveVertices.Count() && g.groupMatrixCounts.Count() > 0;
}

// The groups of one source numbered middle first; false when the joined geoset has no room.
bool NumberMiddleFirst(CGroupTree& tree, const CGeosetShared& s, const std::vector<uint32_t>& start,
                       std::vector<uint32_t>& remap, uint32_t lo, uint32_t count) {
  while (count) {
    // Seven groups are numbered in the order 3, 1, 0, 2, 5, 4, 6. Groups already in sorted order
    // would otherwise grow the tree into one long chain. Only the left half recurses while the
    // loop takes the right, so the depth stays logarithmic.
    uint32_t mid = lo + count / 2;
    uint32_t n   = tree.Number(s.matrices.Data() + start[mid], s.groupMatrixCounts[mid]);
    if (n == ~0u)
      return false;
    remap[mid] = n;
    if (mid > lo && !NumberMiddleFirst(tree, s, start, remap, lo, mid - lo))
      return false;
    count -= (mid - lo) + 1;
    lo = mid + 1;
  }
  return true;
}

bool AddGroups(CGroupTree& tree, const CGeosetShared& s, CGeosetShared* joined, uint32_t base) {
  uint32_t              groups = s.groupMatrixCounts.Count();
  std::vector<uint32_t> start(groups), remap(groups, 0);
  uint32_t              total = 0;
  // Group counts 2, 1, 3 give starts 0, 2, 3 and a total of 6. A total beyond the index list is
  // refused, as Number would read past its end.
  for (uint32_t g = 0; g < groups; ++g) {
    start[g] = total;
    total += s.groupMatrixCounts[g];
  }
  if (total > s.matrices.Count())
    return false;
  if (!NumberMiddleFirst(tree, s, start, remap, 0, groups))
    return false;
  const uint8_t* from  = s.vertexGroup.Data();
  uint8_t*       to    = joined->vertexGroup.Data() + base;
  uint32_t       known = s.vertexGroup.Count();
  for (uint32_t v = 0; v < s.position.Count(); ++v) {
    // A vertex without an entry gets the number groups, which is out of range by definition, and
    // so is reported and sent to group 0 like any other bad one.
    uint32_t group = v < known ? from[v] : groups;
    if (group >= groups) {
      YREPORTINDEX("uint8_t", group, groups);
      group = 0;
    }
    to[v] = (uint8_t)remap[group];
  }
  return true;
}

// One joined geoset of the listed geosets; false (nothing built) when they cannot be joined.
bool Join(const TYFixedArray<CGeosetShared>& geosets, const std::vector<uint32_t>& ids, uint32_t colorIndex,
          CGeosetShared* j) {
  const CGeosetShared& first = geosets[ids[0]];
  uint32_t             sets  = first.texCoord.Count();
  uint32_t V = 0, I = 0, groups = 0, entries = 0;
  for (uint32_t id : ids) {
    const CGeosetShared& s = geosets[id];
    if (!Joinable(s, sets))
      return false;
    V += s.position.Count(), I += s.primitiveVertices.Count();
    groups += s.groupMatrixCounts.Count(), entries += s.matrices.Count();
    j->skinned = j->skinned > s.skinned ? j->skinned : s.skinned;
  }
  // The largest joined index is then 65534, so adding the base b below cannot overflow 16 bits for
  // an index within its source.
  if (V > MAX_VERTICES)
    return false;
  j->materialId = first.materialId;
  j->colorIndex = colorIndex;
  j->position.SetCount(V);
  j->vertexGroup.SetCount(V);
  j->normal.SetCount(V);
  j->texCoord.SetCount(sets);
  for (uint32_t t = 0; t < sets; ++t)
    j->texCoord[t].SetCount(V);
  j->primitiveVertices.SetCount(I);
  j->groupMatrixCounts.SetCount(groups);
  j->matrices.SetCount(entries);
  j->primitive.SetCount(1);
  j->primitive[0] = CPrimitive{3, 0};
  CGroupTree tree(j);
  C3Vector   center(0.0f);
  uint32_t   b = 0, c = 0;
  for (uint32_t id : ids) {
    const CGeosetShared& s = geosets[id];
    uint32_t             n = s.position.Count();
    std::memcpy(j->position.Data() + b, s.position.Data(), n * sizeof(C3Vector));
    std::memcpy(j->normal.Data() + b, s.normal.Data(), (s.normal.Count() < n ? s.normal.Count() : n) * sizeof(C3Vector));
    for (uint32_t t = 0; t < sets; ++t)
      std::memcpy(j->texCoord[t].Data() + b, s.texCoord[t].Data(),
                  (s.texCoord[t].Count() < n ? s.texCoord[t].Count() : n) * sizeof(NQuillan::C2Vector));
    j->primitive[0].vertexCount += s.primitive[0].vertexCount;
    const uint16_t* from = s.primitiveVertices.Data();
    uint16_t*       to   = j->primitiveVertices.Data() + c;
    // Indices move by the number of vertices already copied: with b = 100, source index 5 becomes
    // 105.
    for (uint32_t i = 0; i < s.primitiveVertices.Count(); ++i)
      to[i] = (uint16_t)(from[i] + b);
    if (!AddGroups(tree, s, j, b))
      return false;
    center += s.center;
    b += n, c += s.primitiveVertices.Count();
  }
  // Cut back from the worst case to the groups and entries the tree really stored.
  j->groupMatrixCounts.SetCount(tree.Groups());
  j->matrices.SetCount(tree.Entries());
  // The plain mean of the source centres, not weighted by their vertex counts.
  j->center = center * (1.0f / (float)ids.size());
  return true;
}

void ModMerge(HMODEL m, const CModelModArgs&) { ModelMergeGeosets(m); }

}  // namespace

void ModelMergeRegisterMods() { ModelRegisterMod(16, ModMerge); }

// Returns 0 only for simple data. A result of 1 also covers a queued request and a model where
// nothing could be joined.
int ModelMergeGeosets(HMODEL model) {
  YPARAMCHECK(model, "modelptr");
  void* raw = nullptr;
  if (!ModelGetData(model, &raw)) {
    ModelQueueMod(model, 16);
    return 1;
  }
  CModelData* data = static_cast<CModelData*>(raw);
  if (!data->IsComplex())
    return 0;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  const TYFixedArray<CGeosetShared>& geosets = ModelObject(model)->m_shared->m_geosets;
  uint32_t u = geosets.Count(), n = complex->m_materials.Count();

  // Start again from the file's geosets: earlier joined geosets go.
  if (complex->m_ownGeosets.Count())
    complex->m_flags &= ~MODEL_FLAG_HITTESTS;   // shown hit-test shapes were an owned geoset
  complex->m_geosets.SetCount(u);
  complex->m_colors.SetCount(u);
  complex->m_ownGeosets.SetCount(0);

  std::vector<std::vector<uint32_t>> lists(n);
  for (uint32_t i = 0; i < u; ++i) {
    if (complex->m_geosets[i].m_flags & GEOSET_HIDDEN)
      continue;
    uint32_t material = geosets[i].materialId;
    // A geoset with a bad material number is reported and stays visible and unjoined.
    if (material >= n) {
      YREPORTINDEX("HMATERIAL", material, n);
      continue;
    }
    lists[material].push_back(i);
  }
  for (uint32_t m = 0; m < n; ++m) {
    if (lists[m].size() < 2)
      continue;
    // Each success adds one entry to the owned geosets, the geosets and the colours, so the three
    // stay in step. With 4 file geosets the first joined one is owned geoset 0, geoset 4 and
    // colour 4, which is how GeosetSharedOf finds it.
    uint32_t k = complex->m_ownGeosets.Count();
    if (!Join(geosets, lists[m], u + k, complex->m_ownGeosets.New())) {
      complex->m_ownGeosets.SetCount(k);   // left as it is
      continue;
    }
    complex->m_geosets.New();
    complex->m_colors.New();
    for (uint32_t id : lists[m])
      complex->m_geosets[id].m_flags |= GEOSET_HIDDEN;
  }
  return 1;
}
