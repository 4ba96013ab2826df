// The terrain's level-of-detail meshes: the cached strips and lists, the generator and the
// occluder edges.
#include "WorldClient/MapLod.h"

#include "gx/CGxBuf.h"
#include "YErr.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// ---- the shared generated mesh ------------------------------------------------------------------------
uint16_t  s_genIndices[MAP_LOD_MAX_INDICES];
uint16_t* s_primPtr = nullptr;   // write position; null until the first reset

// Cell row stride and column width in vertex indices, by depth.
constexpr int32_t kStride[4] = {136, 68, 34, 17};
constexpr int32_t kWidth[4]  = {8, 4, 2, 1};

// Children's centre offsets (column, row) by the parent's depth, in child order 0 .. 3.
constexpr int32_t kChildOffset[3][4][2] = {
    {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}},
    {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}},
    {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}},
};

// The two border sides each child keeps of its parent's edge word.
constexpr uint32_t kChildKeeps[4][2] = {{0, 3}, {0, 1}, {1, 2}, {2, 3}};

uint32_t EdgeByte(uint32_t edge, uint32_t side) { return (edge >> (8 * side)) & 0xFF; }

uint32_t ChildEdge(uint32_t parentEdge, uint32_t child, uint32_t lod) {
  uint32_t edge = 0;
  for (uint32_t side = 0; side < 4; ++side) {
    bool     kept = side == kChildKeeps[child][0] || side == kChildKeeps[child][1];
    uint32_t b    = kept ? EdgeByte(parentEdge, side) : lod;
    edge |= (b & 0xFF) << (8 * side);
  }
  return edge;
}

void Put(int32_t a, int32_t b, int32_t c) {
  // The border splits only on the chunk's edge, so no input writes past 256 triangles.
  YASSERTTEXT(s_primPtr + 3 <= s_genIndices + MAP_LOD_MAX_INDICES, "primPtr + 3 <= idxEnd");
  if (s_primPtr + 3 > s_genIndices + MAP_LOD_MAX_INDICES)
    return;
  *s_primPtr++ = (uint16_t)a;
  *s_primPtr++ = (uint16_t)b;
  *s_primPtr++ = (uint16_t)c;
}

// One side from a to b, split at mid when the cell is coarser than the side's neighbour.
void EmitSide(int32_t centre, int32_t a, int32_t mid, int32_t b, bool split) {
  if (!split) {
    Put(centre, a, b);
    return;
  }
  Put(centre, a, mid);
  Put(centre, mid, b);
}

void EmitCell(uint32_t depth, uint32_t edge, int32_t column, int32_t row) {
  int32_t h = kStride[depth], g = kWidth[depth];
  int32_t own    = row * 17 + column;
  int32_t centre = depth == 3 ? own + 9 : own;
  int32_t m      = depth == 3 ? own : own - h / 2 - g / 2;
  auto    split  = [&](uint32_t side) { return depth < EdgeByte(edge, side); };
  EmitSide(centre, m, m + h / 2, m + h, split(3));
  EmitSide(centre, m + h, m + h + g / 2, m + h + g, split(2));
  EmitSide(centre, m + h + g, m + g + h / 2, m + g, split(1));
  EmitSide(centre, m + g, m + g / 2, m, split(0));
}

// ---- the cached meshes -----------------------------------------------------------------------------------
typedef std::array<uint16_t, 3> Tri;

struct CachedLevel {
  std::vector<uint16_t> source;
  std::vector<uint16_t> indices;
  MapLodMesh            mesh;
  CGxBatch              batches[2];
};

// The triangles of a level in the generator's order and winding, as grid vertex indices.
std::vector<Tri> LevelTriangles(uint32_t lod) {
  MapLodGenerateChunk(lod, 0, 0);
  std::vector<Tri> tris;
  for (uint32_t i = 0; i + 2 < MapLodIndexCount(); i += 3)
    tris.push_back({s_genIndices[i], s_genIndices[i + 1], s_genIndices[i + 2]});
  return tris;
}

// Appends a strip whose first triangle must come out unflipped (even) or flipped (odd),
// joined to what is there by degenerate triangles.
void AppendStrip(std::vector<uint16_t>& strip, const std::vector<uint16_t>& sub, bool firstFlipped) {
  if (strip.empty()) {
    strip.push_back(sub[0]);
  } else {
    // A strip that ends where the next begins needs one repeat of that vertex, others two more.
    bool joined = strip.back() == sub[0];
    strip.push_back(strip.back());
    if (!joined) {
      strip.push_back(sub[0]);
      strip.push_back(sub[0]);
    }
  }
  if ((((strip.size() - 1) & 1) != 0) != firstFlipped)
    strip.push_back(sub[0]);
  strip.insert(strip.end(), sub.begin() + 1, sub.end());
}

bool SameTri(const Tri& a, const Tri& b) {
  for (int r = 0; r < 3; ++r)
    if (a[0] == b[r] && a[1] == b[(r + 1) % 3] && a[2] == b[(r + 2) % 3])
      return true;
  return false;
}

// Rotates t so that its edge (v1, v2) is the one it shares with u (u runs it the other way).
bool RotateToShared(Tri& t, const Tri& u) {
  for (int r = 0; r < 3; ++r) {
    uint16_t b = t[(r + 1) % 3], c = t[(r + 2) % 3];
    for (int k = 0; k < 3; ++k)
      if (u[k] == c && u[(k + 1) % 3] == b) {
        t = {t[r], b, c};
        return true;
      }
  }
  return false;
}

uint16_t Opposite(const Tri& u, uint16_t b, uint16_t c) {
  for (uint16_t v : u)
    if (v != b && v != c)
      return v;
  return u[0];
}

// Row strips over the level's cells: a strip T0 B0 C0 B1 T1 C1 T2 B2 ... takes three of each
// cell's four triangles; rows run back and forth, so that the triangles left over on both sides
// of a row boundary pair up across it. Pairs and single triangles go to the list while it has room
// and onto the strip otherwise.
void BuildLevel(uint32_t lod, CachedLevel& out) {
  std::vector<Tri> all   = LevelTriangles(lod);
  int32_t          cells = 1 << lod;
  int32_t          h = kStride[lod], g = kWidth[lod];
  std::vector<uint16_t> strip;
  if (lod == 0) {
    strip = {144, 8, 72, 0, 136};
  } else {
    for (int32_t r = 0; r < cells; ++r) {
      // Even rows run left to right, odd rows back, so each row starts where the last ended.
      bool                  back = (r & 1) != 0;
      std::vector<uint16_t> sub;
      for (int32_t k = 0; k < cells; ++k) {
        int32_t c      = back ? cells - 1 - k : k;
        int32_t m      = r * h + c * g;
        int32_t centre = lod == 3 ? m + 9 : m + h / 2 + g / 2;
        int32_t top = back ? m : m + g, bottom = top + h;   // the corners the strip moves to
        if (k == 0) {
          sub.push_back((uint16_t)(back ? m + g : m));
          sub.push_back((uint16_t)(back ? m + g + h : m + h));
        }
        bool bottomFirst = (k & 1) == 0;
        sub.push_back((uint16_t)centre);
        sub.push_back((uint16_t)(bottomFirst ? bottom : top));
        sub.push_back((uint16_t)(bottomFirst ? top : bottom));
      }
      AppendStrip(strip, sub, back);
    }
  }
  // What the strip left over.
  std::vector<Tri> covered;
  for (size_t k = 0; k + 2 < strip.size(); ++k) {
    Tri t = (k & 1) ? Tri{strip[k + 1], strip[k], strip[k + 2]} : Tri{strip[k], strip[k + 1], strip[k + 2]};
    if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
      covered.push_back(t);
  }
  std::vector<Tri> rest;
  for (const Tri& t : all)
    if (std::none_of(covered.begin(), covered.end(), [&](const Tri& c) { return SameTri(c, t); }))
      rest.push_back(t);
  std::vector<std::vector<Tri>> groups;   // pairs sharing an edge, then singles
  std::vector<bool>             used(rest.size(), false);
  for (size_t i = 0; i < rest.size(); ++i)
    for (size_t j = i + 1; j < rest.size() && !used[i]; ++j) {
      Tri t = rest[i];
      if (used[j] || !RotateToShared(t, rest[j]))
        continue;
      groups.push_back({t, rest[j]});
      used[i] = used[j] = true;
    }
  std::vector<std::vector<Tri>> singles;
  for (size_t i = 0; i < rest.size(); ++i)
    if (!used[i])
      singles.push_back({rest[i]});
  groups.insert(groups.begin(), singles.begin(), singles.end());
  std::vector<uint16_t> list;
  for (const std::vector<Tri>& group : groups) {
    if (list.size() + 3 * group.size() <= s_lodListCount[lod]) {
      for (const Tri& t : group)
        list.insert(list.end(), t.begin(), t.end());
      continue;
    }
    std::vector<uint16_t> sub(group[0].begin(), group[0].end());
    if (group.size() == 2)
      sub.push_back(Opposite(group[1], group[0][1], group[0][2]));
    AppendStrip(strip, sub, false);
  }
  // Slots: level 0 as the table gives it, the others in grid order.
  if (lod == 0) {
    out.source = {144, 8, 72, 0, 136};
  } else {
    std::vector<bool> usedVertex(MAP_CHUNK_VERTICES, false);
    for (const Tri& t : all)
      for (uint16_t v : t)
        usedVertex[v] = true;
    for (uint16_t v = 0; v < MAP_CHUNK_VERTICES; ++v)
      if (usedVertex[v])
        out.source.push_back(v);
  }
  std::vector<uint16_t> slotOf(MAP_CHUNK_VERTICES, 0);
  for (size_t i = 0; i < out.source.size(); ++i)
    slotOf[out.source[i]] = (uint16_t)i;
  out.indices.clear();
  for (uint16_t v : strip)
    out.indices.push_back(slotOf[v]);
  for (uint16_t v : list)
    out.indices.push_back(slotOf[v]);
  out.mesh       = {(uint32_t)out.source.size(), out.source.data(), (uint32_t)strip.size(), (uint32_t)list.size(),
                    out.indices.data()};
  out.batches[0] = {GxPrim_TriangleStrip, out.mesh.nStrip, 0, 0, out.mesh.nVertices - 1};
  out.batches[1] = {GxPrim_Triangles, out.mesh.nList, out.mesh.nStrip, 0, out.mesh.nVertices - 1};
}

CachedLevel* CachedLevels() {
  static CachedLevel* s_levels = [] {
    static CachedLevel levels[MAP_LOD_LEVELS];
    uint16_t*          savedPtr = s_primPtr;
    uint16_t           saved[MAP_LOD_MAX_INDICES];
    std::copy(std::begin(s_genIndices), std::end(s_genIndices), saved);
    for (uint32_t lod = 0; lod < MAP_LOD_LEVELS; ++lod)
      BuildLevel(lod, levels[lod]);
    std::copy(std::begin(saved), std::end(saved), s_genIndices);
    s_primPtr = savedPtr;
    return levels;
  }();
  return s_levels;
}

}  // namespace

// ---- cached meshes ---------------------------------------------------------------------------------------
const MapLodMesh& MapLodCachedMesh(uint32_t lod) { return CachedLevels()[lod & 3].mesh; }
const CGxBatch*   MapLodBatches(uint32_t lod) { return CachedLevels()[lod & 3].batches; }

// ---- the generator ---------------------------------------------------------------------------------------
void MapLodReset() { s_primPtr = s_genIndices; }

void MapLodGenerate(uint32_t depth, uint32_t lod, uint32_t edgeWord, uint16_t holeMask, int32_t column, int32_t row) {
  YASSERTTEXT(s_primPtr, "primPtr");
  if (!s_primPtr || depth > 3)
    return;
  uint32_t childEdge[4];
  for (uint32_t i = 0; i < 4; ++i)
    childEdge[i] = ChildEdge(edgeWord, i, lod);
  if (holeMask && depth == 1) {
    for (uint32_t i = 0; i < 4; ++i) {
      int32_t cc = column + kChildOffset[1][i][0], cr = row + kChildOffset[1][i][1];
      int32_t bit = ((cc - 1) >> 1) + ((cr - 1) >> 1) * 4;
      if (!(holeMask & (1u << bit)))
        MapLodGenerate(2, lod, childEdge[i], holeMask, cc, cr);
    }
    return;
  }
  if (depth >= lod || depth == 3) {
    EmitCell(depth, edgeWord, column, row);
    return;
  }
  for (uint32_t i = 0; i < 4; ++i)
    MapLodGenerate(depth + 1, lod, childEdge[i], holeMask, column + kChildOffset[depth][i][0],
                   row + kChildOffset[depth][i][1]);
}

uint32_t MapLodGenerateChunk(uint32_t lod, uint32_t edgeWord, uint16_t holeMask) {
  MapLodReset();
  MapLodGenerate(0, lod & 3, edgeWord, holeMask, 4, 4);
  return MapLodIndexCount();
}

const uint16_t* MapLodIndices() { return s_genIndices; }
uint32_t        MapLodIndexCount() { return s_primPtr ? (uint32_t)(s_primPtr - s_genIndices) : 0; }

// ---- occluder edges ---------------------------------------------------------------------------------------
uint32_t MapLodOccluderEdges(uint32_t lod, bool eyeXAbove, bool eyeYAbove, uint16_t rowEdge[9], uint16_t columnEdge[9]) {
  constexpr uint32_t kStep[4]  = {8, 4, 2, 1};
  constexpr uint32_t kCount[4] = {2, 3, 5, 9};
  uint32_t           n = lod & 3, row = eyeXAbove ? 8 : 0, column = eyeYAbove ? 8 : 0;
  for (uint32_t i = 0; i < kCount[n]; ++i) {
    rowEdge[i]    = (uint16_t)(row * 17 + i * kStep[n]);
    columnEdge[i] = (uint16_t)(i * kStep[n] * 17 + column);
  }
  return kCount[n];
}
