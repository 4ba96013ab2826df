// Reading map-object files: the chunk walk of the root and the groups, the checks of every
// offset, count and index the rest of the module follows, and the re-laying of the bytes.
#include "WorldClient/MapObjInt.h"

#include "Services/SysMessage.h"
#include "YStr.h"

#include <cfloat>
#include <cstddef>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C4Plane;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

// Size of the failure text and of the scratch buffers it is built from; longer text is cut off but
// still terminated.
constexpr size_t WHY_CHARS = 160;

// The scans of every index run over whole groups: vectorized where the compiler allows it.
#if defined(__GNUC__) && !defined(__clang__)
#define QMO_SCAN __attribute__((optimize("O3")))
#else
#define QMO_SCAN
#endif

// Gives 0 for n = 0, the same as for a list of zeros, so callers test the count as well before
// they act on the result.
QMO_SCAN uint16_t MaxU16(const uint16_t* p, uint32_t n) {
  uint16_t top = 0;
  for (uint32_t i = 0; i < n; ++i)
    top = p[i] > top ? p[i] : top;
  return top;
}

// The largest byte of each of the four lanes of n 4-byte records.
QMO_SCAN void MaxLanes(const uint8_t* p, uint32_t n, uint8_t lanes[4]) {
  // The maxima are kept in locals because writes through lanes could alias the bytes behind p,
  // which would force the loop to reload them and hinder vectorizing.
  uint8_t l0 = 0, l1 = 0, l2 = 0, l3 = 0;
  for (uint32_t i = 0; i < n; ++i, p += 4) {
    l0 = p[0] > l0 ? p[0] : l0;
    l1 = p[1] > l1 ? p[1] : l1;
    l2 = p[2] > l2 ? p[2] : l2;
    l3 = p[3] > l3 ? p[3] : l3;
  }
  lanes[0] = l0;
  lanes[1] = l1;
  lanes[2] = l2;
  lanes[3] = l3;
}

// A place in the block is kept as an offset, not a pointer, so that Relay can move the data and
// rewrite the offset before any pointer is made from it.
struct Chunk {
  uint32_t offset;   // of the data, in the block
  uint32_t size;
  bool     present;
};

// This is the order the chunks must have in the file, since WalkRoot steps through it, and
// kRootTags has to match it entry by entry. R_MCVP stays last because the loop over the required
// chunks stops at it.
enum RootChunk { R_MOHD, R_MOTX, R_MOMT, R_MOGN, R_MOGI, R_MOPV, R_MOPT, R_MOPR, R_MOLT, R_MODS, R_MODN, R_MODD,
                 R_MFOG, R_MCVP, R_COUNT };
const uint32_t kRootTags[R_COUNT] = {QMO_MOHD, QMO_MOTX, QMO_MOMT, QMO_MOGN, QMO_MOGI, QMO_MOPV, QMO_MOPT,
                                     QMO_MOPR, QMO_MOLT, QMO_MODS, QMO_MODN, QMO_MODD, QMO_MFOG, QMO_MCVP};

// File order again, matched row by row by kGroupChunks. G_HEADER stays first: WalkGroup handles
// MOGP apart, because the other chunks are nested in it, and starts its loop at G_MOPY.
enum GroupChunk { G_HEADER, G_MOPY, G_MOVT, G_MONR, G_MOTV, G_MOLV, G_MOIN, G_MOBA, G_MOLR, G_MODR, G_MOBN, G_MOBR,
                  G_MPBV, G_MPBP, G_MPBI, G_MPBG, G_MOCV, G_MOLM, G_MOLD, G_MLIQ, G_COUNT };
struct GroupChunkDef {
  uint32_t    tag;
  uint32_t    flag;   // 0: always present
  const char* text;   // what a wrong tag reports
};
// A flag shared by several rows makes all of them required together: SMOGROUP_BSP asks for both
// MOBN and MOBR, and SMOGROUP_PORTALBSP for its four chunks.
const GroupChunkDef kGroupChunks[G_COUNT] = {
    {QMO_MOGP, 0, "iffChunk->token=='MOGP'"},
    {QMO_MOPY, 0, "pIffChunk->token=='MOPY'"},           {QMO_MOVT, 0, "pIffChunk->token=='MOVT'"},
    {QMO_MONR, 0, "pIffChunk->token=='MONR'"},           {QMO_MOTV, 0, "pIffChunk->token=='MOTV'"},
    {QMO_MOLV, 0, "pIffChunk->token=='MOLV'"},           {QMO_MOIN, 0, "pIffChunk->token=='MOIN'"},
    {QMO_MOBA, 0, "pIffChunk->token=='MOBA'"},
    {QMO_MOLR, SMOGROUP_LIGHTLIST, "pIffChunk->token=='MOLR'"},
    {QMO_MODR, SMOGROUP_DOODADLIST, "pIffChunk->token=='MODR'"},
    {QMO_MOBN, SMOGROUP_BSP, "pIffChunk->token=='MOBN'"},  {QMO_MOBR, SMOGROUP_BSP, "pIffChunk->token=='MOBR'"},
    {QMO_MPBV, SMOGROUP_PORTALBSP, "pIffChunk->token=='MPBV'"},
    {QMO_MPBP, SMOGROUP_PORTALBSP, "pIffChunk->token=='MPBP'"},
    {QMO_MPBI, SMOGROUP_PORTALBSP, "pIffChunk->token=='MPBI'"},
    {QMO_MPBG, SMOGROUP_PORTALBSP, "pIffChunk->token=='MPBG'"},
    {QMO_MOCV, SMOGROUP_VERTCOLOR, "pIffChunk->token=='MOCV'"},
    {QMO_MOLM, SMOGROUP_LIGHTMAP, "pIffChunk->token=='MOLM'"},
    {QMO_MOLD, SMOGROUP_LIGHTMAP, "pIffChunk->token=='MOLD'"},
    {QMO_MLIQ, SMOGROUP_LIQUID, "pIffChunk->token == 'MLIQ'"},
};

// The chunk ranges of one group. The G_HEADER entry covers only the SMOGroup part of MOGP, not the
// chunks nested after it.
struct GroupLayout {
  Chunk chunk[G_COUNT];
};

// One load's bytes and what went wrong.
class Reader {
public:
  // The bytes are borrowed. Relay may free that block and does not update m_bytes, so every walk
  // has to be finished before it runs; afterwards only Fail and Why may be used.
  Reader(const uint8_t* bytes, uint32_t size) : m_bytes(bytes), m_size(size) { m_why[0] = 0; }

  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* Why() const { return m_why; }

  // Copied with memcpy because a chunk can begin at any byte offset. There is no range test here:
  // the caller must already know that four bytes lie at this offset.
  uint32_t U32(uint32_t at) const {
    uint32_t v;
    memcpy(&v, m_bytes + at, 4);
    return v;
  }
  // The chunk header at `at` (within end), its tag checked; the data's range goes to out.
  bool Expect(uint32_t at, uint32_t end, uint32_t tag, const char* tagText, Chunk* out);
  bool WalkRoot(uint32_t start, uint32_t end, Chunk root[R_COUNT]);
  bool WalkGroup(uint32_t chunkAt, uint32_t end, GroupLayout* layout);

private:
  const uint8_t* m_bytes;
  uint32_t       m_size;
  char           m_why[WHY_CHARS];
};

// Returns false so that a check can report and leave in one statement. Another call would
// overwrite the text, so the checks stop at their first failure and Why gives that one.
bool Reader::Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(m_why, sizeof m_why, format, args);
  va_end(args);
  return false;
}

// The text of a wrong root tag: the expected token as a number, in hex and in letters.
void TokenText(char* out, size_t size, uint32_t token) {
  // The first letter of a tag is in the top byte of its number.
  char c[4] = {char(token >> 24), char(token >> 16), char(token >> 8), char(token)};
  bool printable = true;
  for (char ch : c)
    printable &= ch >= 0x20 && ch < 0x7F;
  if (printable)
    snprintf(out, size, "\"%s\", %s = %ld (0x%08X, '%c%c%c%c')", "(pIffChunk->token==expectedToken)", "expectedToken",
             (long)token, token, c[0], c[1], c[2], c[3]);
  else
    snprintf(out, size, "\"%s\", %s = %ld (0x%08X)", "(pIffChunk->token==expectedToken)", "expectedToken", (long)token,
             token);
}

bool Reader::Expect(uint32_t at, uint32_t end, uint32_t tag, const char* tagText, Chunk* out) {
  // The order of the two tests matters: with at beyond end, the unsigned difference would wrap to
  // a large number and pass.
  if (at > end || end - at < 8) {
    if (tagText)
      return Fail("%s: chunk header past the end", tagText);
    char t[WHY_CHARS];
    TokenText(t, sizeof t, tag);
    return Fail("%s: chunk header past the end", t);
  }
  if (U32(at) != tag) {
    if (tagText)
      return Fail("%s", tagText);
    char t[WHY_CHARS];
    TokenText(t, sizeof t, tag);
    return Fail("%s", t);
  }
  uint32_t size = U32(at + 4);
  // The size is compared with what is left, since adding it to the offset could wrap. With at 100
  // and end 120 there are 12 bytes after the header, so a size of 12 passes and 13 fails.
  if (size > end - at - 8) {
    char t[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    return Fail("%s size %u past the end", t, size);
  }
  *out = Chunk{at + 8, size, true};
  return true;
}

// Chunks follow one another without gaps, so the end of one is the start of the next. A missing,
// extra or misplaced chunk therefore shows up as a wrong tag at the next step.
bool Reader::WalkRoot(uint32_t at, uint32_t end, Chunk root[R_COUNT]) {
  for (uint32_t i = 0; i < R_MCVP; ++i) {
    if (!Expect(at, end, kRootTags[i], nullptr, &root[i]))
      return false;
    at = root[i].offset + root[i].size;
  }
  // MCVP only where its header still lies in the bytes held and its tag matches.
  root[R_MCVP] = Chunk{0, 0, false};
  // The limit here is m_size and not end, so the chunk is also found behind the MOMO data. Any
  // other tag at this place is no failure and leaves the entry absent.
  if (at <= m_size && m_size - at >= 8 && U32(at) == QMO_MCVP) {
    if (!Expect(at, m_size, QMO_MCVP, nullptr, &root[R_MCVP]))
      return false;
  }
  return true;
}

bool Reader::WalkGroup(uint32_t chunkAt, uint32_t end, GroupLayout* g) {
  Chunk mogp;
  if (!Expect(chunkAt, end, QMO_MOGP, kGroupChunks[G_HEADER].text, &mogp))
    return false;
  // The header must be complete before its flags are read below, because they decide which chunks
  // are expected.
  if (mogp.size < sizeof(SMOGroup))
    return Fail("MOGP size %u holds no group header", mogp.size);
  // Nested chunks are held to the end of MOGP itself, which can come before the end passed in.
  uint32_t groupEnd = mogp.offset + mogp.size;
  g->chunk[G_HEADER] = Chunk{mogp.offset, sizeof(SMOGroup), true};
  uint32_t flags = U32(mogp.offset + offsetof(SMOGroup, flags));
  uint32_t at    = mogp.offset + sizeof(SMOGroup);
  for (uint32_t i = G_MOPY; i < G_COUNT; ++i) {
    g->chunk[i] = Chunk{0, 0, false};
    // The flag decides, not the bytes. With SMOGROUP_LIGHTLIST clear and SMOGROUP_DOODADLIST set,
    // MODR must follow MOBA directly, and a MOLR in that place fails as a wrong tag.
    if (kGroupChunks[i].flag && !(flags & kGroupChunks[i].flag))
      continue;
    if (!Expect(at, groupEnd, kGroupChunks[i].tag, kGroupChunks[i].text, &g->chunk[i]))
      return false;
    at = g->chunk[i].offset + g->chunk[i].size;
  }
  return true;
}

// ---- re-laying ----------------------------------------------------------------------------------
// Every chunk's data onto a 4-byte boundary of one new block when any is off one; the offsets
// are rewritten. False when the block cannot be had.
bool Relay(void** data, std::vector<Chunk*>& chunks) {
  // The block itself must start on a 16-byte boundary and each present chunk on a 4-byte one. When
  // both hold, the bytes stay where they were read and the pointers go straight into them.
  bool aligned = ((uintptr_t)*data & 15) == 0;
  for (Chunk* c : chunks)
    aligned &= !c->present || (c->offset & 3) == 0;
  if (aligned)
    return true;
  // Starting at 16 keeps the request above zero even when no chunk holds data; each chunk is then
  // rounded up, 13 bytes counting as 16. Nothing has been changed yet, so a failed allocation
  // leaves the old block and its offsets valid.
  size_t total = 16;
  for (Chunk* c : chunks)
    total += c->present ? ((size_t)c->size + 3) & ~(size_t)3 : 0;
  uint8_t* block = static_cast<uint8_t*>(MapObjAllocBlock(total));
  if (!block)
    return false;
  uint32_t at = 0;
  for (Chunk* c : chunks) {
    if (!c->present)
      continue;
    memcpy(block + at, static_cast<uint8_t*>(*data) + c->offset, c->size);
    // Rewritten only after the copy, which still needs the old offset. Absent chunks are skipped,
    // and At gives null for them whatever their offset is.
    c->offset = at;
    at += (c->size + 3) & ~3u;
  }
  // From here on any pointer into the old block is dead, so PointRoot and PointGroup must run
  // after this function.
  MapObjFreeBlock(*data);
  *data = block;
  return true;
}

// ---- checks ---------------------------------------------------------------------------------
// A zero-terminated string at offset inside a block of size bytes.
bool StringOk(const char* block, uint32_t size, uint32_t offset) {
  // The offset test comes first so that memchr has at least one byte to search. Finding the
  // terminator inside the block means that later reads of the string end there too.
  return block && offset < size && memchr(block + offset, 0, size - offset) != nullptr;
}

// A box whose corners are finite numbers: the spheres and culling tests take square roots of it.
bool BoxFinite(const NQuillan::C3Vector& min, const NQuillan::C3Vector& max) {
  return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(min.z) && std::isfinite(max.x) &&
         std::isfinite(max.y) && std::isfinite(max.z);
}

// Runs after PointRoot, whose counts come from chunk sizes, so the arrays themselves can be
// walked. What needs checking is the values in them that point elsewhere: name offsets, file
// ranges, vertex runs and indices.
bool CheckRoot(Reader& r, CMapObj* m, uint32_t fileSize, const Chunk root[R_COUNT]) {
  // Checked before MapObjSetupRoot reads the ambient colour and the id at their fixed offsets in
  // this chunk.
  if (root[R_MOHD].size < SMOHEADER_MINSIZE)
    return r.Fail("MOHD size %u", root[R_MOHD].size);
  if (m->groupCount > MAPOBJ_MAX_GROUPS)
    return r.Fail("group count %u above %u", m->groupCount, MAPOBJ_MAX_GROUPS);
  for (uint32_t i = 0; i < m->materialCount; ++i) {
    const SMOMaterial& mt = m->materialList[i];
    if (!StringOk(m->textureNameList, m->textureNameBytes, mt.texture1) ||
        !StringOk(m->textureNameList, m->textureNameBytes, mt.texture2))
      return r.Fail("material %u: texture name offset %u/%u outside MOTX", i, mt.texture1, mt.texture2);
  }
  for (uint32_t i = 0; i < m->groupCount; ++i) {
    const SMOGroupInfo& gi = m->groupInfoList[i];
    // Compared with the file's size and not with the bytes held, because the root can be loaded
    // without its groups. In a file of 1000 bytes, offset 900 with size 200 fails, as only 100 are
    // left. The smallest size is an 8-byte chunk header plus SMOGroup.
    if (gi.offset > fileSize || gi.size > fileSize - gi.offset || gi.size < 8 + sizeof(SMOGroup))
      return r.Fail("MOGI %u: range %u + %u outside the file of %u bytes", i, gi.offset, gi.size, fileSize);
    if (!BoxFinite(gi.bboxMin, gi.bboxMax))
      return r.Fail("MOGI %u: bounding box is not finite", i);
  }
  for (uint32_t i = 0; i < m->portalCount; ++i)
    if ((uint32_t)m->portalList[i].base + m->portalList[i].count > m->portalVertexCount)
      return r.Fail("MOPT %u: vertices %u + %u past MOPV", i, m->portalList[i].base, m->portalList[i].count);
  for (uint32_t i = 0; i < m->portalRefCount; ++i) {
    const SMOPortalRef& pr = m->portalRefList[i];
    if (pr.portalIndex >= m->portalCount)
      return r.Fail("MOPR %u: portal %u of %u", i, pr.portalIndex, m->portalCount);
    // 0xFFFF stands for no group and is accepted; Walk skips such a reference, and
    // IntersectPortals can hand the value out.
    if (pr.groupIndex != 0xFFFF && pr.groupIndex >= m->groupCount)
      return r.Fail("MOPR %u: group %u of %u", i, pr.groupIndex, m->groupCount);
  }
  for (uint32_t i = 0; i < m->doodadDefCount; ++i)
    if (!StringOk(m->doodadNameList, m->doodadNameBytes, m->doodadDefList[i].nameOffset))
      return r.Fail("MODD %u: name offset %u outside MODN", i, m->doodadDefList[i].nameOffset);
  return true;
}

// Every node reached once from node 0 going to higher indices, every leaf range inside MOBR.
bool CheckBsp(Reader& r, const CAaBspNode* nodes, uint32_t nNodes, const uint16_t* faces, uint32_t nFaces,
              uint32_t polyCount) {
  if (nNodes > AABSP_MAX_NODES)
    return r.Fail("MOBN: %u nodes", nNodes);
  // Marks each node that some parent has already named. Together with the rule that a child's
  // index is above its parent's, this rules out loops and shared nodes, so a descent from node 0
  // ends. Node 5 naming 3 or itself is refused, and so is a second node naming 6.
  std::vector<uint8_t> parents(nNodes, 0);
  for (uint32_t i = 0; i < nNodes; ++i) {
    const CAaBspNode& n = nodes[i];
    if (n.flags & AABSP_LEAF) {
      // Testing faceStart first keeps the subtraction from wrapping. A leaf with no faces may
      // start exactly at the end.
      if (n.faceStart > nFaces || n.nFaces > nFaces - n.faceStart)
        return r.Fail("MOBN %u: leaf %u + %u past MOBR of %u", i, n.faceStart, n.nFaces, nFaces);
      continue;
    }
    // The masked bits choose one of three axes, 0 to 2, so 3 is refused.
    if ((n.flags & AABSP_AXIS_MASK) > 2)
      return r.Fail("MOBN %u: flags 0x%X", i, n.flags);
    for (uint16_t c : {n.negChild, n.posChild}) {
      if (c == AABSP_NOCHILD)
        continue;
      if (c >= nNodes || c <= i || parents[c]++)
        return r.Fail("MOBN %u: child %u of %u nodes", i, c, nNodes);
    }
  }
  // One scan for the largest index settles the good case; the loop below runs only to name the
  // first bad entry.
  uint16_t top = MaxU16(faces, nFaces);
  if (nFaces && top >= polyCount)
    for (uint32_t i = 0; i < nFaces; ++i)
      if (faces[i] >= polyCount)
        return r.Fail("MOBR %u: triangle %u of %u", i, faces[i], polyCount);
  return true;
}

bool CheckRange(Reader& r, const CMapObj* m, const CMapObjGroup* g, const SMOBatchRange& range, bool lightmapped) {
  // A range without batches is accepted whatever its vertex fields hold.
  if (!range.batchCount)
    return true;
  uint32_t first = range.firstVertex, end = first + range.vertexCount;
  // The same pair of numbers bounds both the range's vertices and its entries in MOIN, so the end
  // has to fit in both lists.
  if (end > g->vertexCount || end > g->indexCount)
    return r.Fail("batch range %u + %u past MOVT/MOIN", first, range.vertexCount);
  if ((uint32_t)range.firstBatch + range.batchCount > g->batchCount)
    return r.Fail("batch range batches %u + %u past MOBA", range.firstBatch, range.batchCount);
  for (uint32_t b = range.firstBatch; b < (uint32_t)range.firstBatch + range.batchCount; ++b) {
    const SMOBatch& batch = g->batchList[b];
    // A batch must lie wholly inside its range, because the index check below covers only the
    // entries from first to end.
    if (batch.startIndex < first || (uint32_t)batch.startIndex + batch.count > end)
      return r.Fail("MOBA %u: indices %u + %u outside its range", b, batch.startIndex, batch.count);
    if (batch.material >= m->materialCount)
      return r.Fail("MOBA %u: material %u of %u", b, batch.material, m->materialCount);
    // The lightmap index counts only for lmRanges, which CheckGroup passes with lightmapped set,
    // and only in a group that has lightmap chunks.
    if (lightmapped && (g->flags & SMOGROUP_LIGHTMAP) && batch.lightmap >= g->lightmapCount)
      return r.Fail("MOBA %u: lightmap %u of %u", b, batch.lightmap, g->lightmapCount);
  }
  // The largest index first (a loop the compiler vectorizes), the culprit only on failure.
  uint16_t top = MaxU16(g->indexList + first, end - first);
  // Indices are relative to the range's first vertex. With first 300 and 360 vertices in the
  // group, a largest index of 59 reaches vertex 359 and passes, while 60 fails. An empty range is
  // left out, since its maximum of 0 says nothing.
  if (end > first && (uint32_t)top + first >= g->vertexCount)
    for (uint32_t i = first; i < end; ++i)
      if ((uint32_t)g->indexList[i] + first >= g->vertexCount)
        return r.Fail("MOIN %u: vertex %u + %u past MOVT", i, g->indexList[i], first);
  return true;
}

// Runs after PointGroup and before anything else follows the group's pointers. The list lengths
// are compared first, so that the later steps need only check index values. The group is not const
// because an empty liquid grid is normalized here.
bool CheckGroup(Reader& r, const CMapObj* m, CMapObjGroup* g, uint32_t nameOffset, const Chunk& liquid) {
  if (!StringOk(m->groupNameList, m->groupNameBytes, nameOffset))
    return r.Fail("group name offset %u outside MOGN", nameOffset);
  if (!BoxFinite(g->bbox.min, g->bbox.max))
    return r.Fail("group bounding box is not finite");
  if (g->portalStart + g->portalCount > m->portalRefCount)
    return r.Fail("portal references %u + %u past MOPR", g->portalStart, g->portalCount);
  // A fog entry of 0 passes even when the root has no fogs; other entries must name an existing
  // one.
  for (uint8_t fog : g->fogs)
    if (fog && fog >= m->fogCount)
      return r.Fail("fog index %u of %u", fog, m->fogCount);
  // The list must hold three vertices for each triangle, so 100 triangles need at least 300. The
  // limit on polyCount is tested first, which also keeps the product small.
  if (g->polyCount > 0xFFFF || 3 * g->polyCount > g->vertexCount)
    return r.Fail("%u triangles for %u vertices", g->polyCount, g->vertexCount);
  // These lists run parallel to the vertices: they may be longer than MOVT but not shorter.
  if (g->normalCount < g->vertexCount || g->texCoordCount < g->vertexCount)
    return r.Fail("MONR/MOTV shorter than MOVT");
  if ((g->flags & SMOGROUP_VERTCOLOR) && g->colorVertexCount < g->vertexCount)
    return r.Fail("MOCV shorter than MOVT");
  if (g->flags & SMOGROUP_LIGHTMAP) {
    if (g->lightmapVertexCount < g->vertexCount || g->lightmapTexCount < g->polyCount)
      return r.Fail("MOLV/MOLM shorter than MOVT/MOPY");
    // Three vertices for each of 21845 triangles make 65535, the largest 16-bit value, so this is
    // a tighter limit than the one for other groups.
    if (g->polyCount > 21845)
      return r.Fail("%u lightmapped triangles", g->polyCount);
  }
  uint8_t lanes[4];
  // Reads SMOPoly as records of four single bytes, and offsetof then picks the lanes needed. The
  // triangles are visited one by one only if a maximum is already out of range.
  MaxLanes(reinterpret_cast<const uint8_t*>(g->polyList), g->polyCount, lanes);
  uint8_t topLightmap = lanes[offsetof(SMOPoly, lightmapIndex)], topMaterial = lanes[offsetof(SMOPoly, materialId)];
  bool lightmaps = (g->flags & SMOGROUP_LIGHTMAP) != 0;
  if (g->polyCount && (topMaterial >= m->materialCount || (lightmaps && topLightmap >= g->lightmapCount)))
    for (uint32_t t = 0; t < g->polyCount; ++t) {
      const SMOPoly& p = g->polyList[t];
      if (p.materialId >= m->materialCount)
        return r.Fail("MOPY %u: material %u of %u", t, p.materialId, m->materialCount);
      if (lightmaps && p.lightmapIndex >= g->lightmapCount)
        return r.Fail("MOPY %u: lightmap %u of %u", t, p.lightmapIndex, g->lightmapCount);
    }
  // Each of the four slots has a lightmapped and a vertex-lit range; they differ only in whether
  // the batch's lightmap index is checked.
  for (uint32_t i = 0; i < 4; ++i)
    if (!CheckRange(r, m, g, g->lmRanges[i], true) || !CheckRange(r, m, g, g->vlRanges[i], false))
      return false;
  for (uint32_t i = 0; i < g->lightRefCount; ++i)
    if (g->lightRefList[i] >= m->lightCount)
      return r.Fail("MOLR %u: light %u of %u", i, g->lightRefList[i], m->lightCount);
  for (uint32_t i = 0; i < g->doodadRefCount; ++i)
    if (g->doodadRefList[i] >= m->doodadDefCount)
      return r.Fail("MODR %u: doodad %u of %u", i, g->doodadRefList[i], m->doodadDefCount);
  if (g->flags & SMOGROUP_BSP) {
    if (!CheckBsp(r, g->bsp.Nodes(), g->bspNodeCount, g->bsp.FaceIndices(), g->bspFaceCount, g->polyCount))
      return false;
  }
  if (liquid.present) {
    // Multiplied in 64 bits: 65536 x 65536 would come out as 0 in 32 bits and pass as an empty
    // grid.
    uint64_t verts = (uint64_t)g->liquidVerts[0] * g->liquidVerts[1];
    uint64_t tiles = (uint64_t)g->liquidTiles[0] * g->liquidTiles[1];
    if (verts > SMOLIQUID_MAXVERTS || SMOLIQUID_HEADER + SMOLIQUID_VERTEX * verts + tiles > liquid.size)
      return r.Fail("MLIQ grid %ux%u, tiles %ux%u past its %u bytes", g->liquidVerts[0], g->liquidVerts[1],
                    g->liquidTiles[0], g->liquidTiles[1], liquid.size);
    // A tile needs vertices on both of its sides, so there must be at least one vertex more than
    // tiles in each direction: 9 vertices carry at most 8 tiles.
    if (tiles && (g->liquidTiles[0] >= g->liquidVerts[0] || g->liquidTiles[1] >= g->liquidVerts[1]))
      return r.Fail("MLIQ tiles %ux%u outside the vertices %ux%u", g->liquidTiles[0], g->liquidTiles[1],
                    g->liquidVerts[0], g->liquidVerts[1]);
    if (tiles && g->liquidMaterialId >= m->materialCount)
      return r.Fail("MLIQ material %u of %u", g->liquidMaterialId, m->materialCount);
    // No tiles in one direction is no tiles at all: the walks over the grid then do nothing
    // rather than count through the other direction's rows.
    if (!tiles)
      g->liquidTiles[0] = g->liquidTiles[1] = 0;
  }
  return true;
}

// ---- pointing into the block --------------------------------------------------------------------
template <class T>
T* At(void* block, const Chunk& c) {
  // An absent chunk gives null, while a present but empty one gives a valid pointer with a count
  // of 0. Code that loops by count can treat both alike.
  return c.present ? reinterpret_cast<T*>(static_cast<uint8_t*>(block) + c.offset) : nullptr;
}

// Copies no list: the pointers go into the block and live only as long as it does. Counts are
// whole records, so leftover bytes shorter than a record are ignored. The values are still
// unchecked until CheckRoot has run.
void PointRoot(CMapObj* m, void* block, const Chunk root[R_COUNT]) {
  m->header            = At<const uint8_t>(block, root[R_MOHD]);
  m->textureNameList   = At<const char>(block, root[R_MOTX]);
  m->textureNameBytes  = root[R_MOTX].size;
  m->materialList      = At<SMOMaterial>(block, root[R_MOMT]);
  m->materialCount     = root[R_MOMT].size / sizeof(SMOMaterial);
  m->groupNameList     = At<const char>(block, root[R_MOGN]);
  m->groupNameBytes    = root[R_MOGN].size;
  m->groupInfoList     = At<const SMOGroupInfo>(block, root[R_MOGI]);
  m->groupCount        = root[R_MOGI].size / sizeof(SMOGroupInfo);
  m->portalVertexList  = At<const C3Vector>(block, root[R_MOPV]);
  m->portalVertexCount = root[R_MOPV].size / sizeof(C3Vector);
  m->portalList        = At<const SMOPortal>(block, root[R_MOPT]);
  m->portalCount       = root[R_MOPT].size / sizeof(SMOPortal);
  m->portalRefList     = At<const SMOPortalRef>(block, root[R_MOPR]);
  m->portalRefCount    = root[R_MOPR].size / sizeof(SMOPortalRef);
  m->lightList         = At<const SMOLight>(block, root[R_MOLT]);
  m->lightCount        = root[R_MOLT].size / sizeof(SMOLight);
  m->doodadSetList     = At<const SMODoodadSet>(block, root[R_MODS]);
  m->doodadSetCount    = root[R_MODS].size / sizeof(SMODoodadSet);
  m->doodadNameList    = At<const char>(block, root[R_MODN]);
  m->doodadNameBytes   = root[R_MODN].size;
  m->doodadDefList     = At<const SMODoodadDef>(block, root[R_MODD]);
  m->doodadDefCount    = root[R_MODD].size / sizeof(SMODoodadDef);
  m->fogList           = At<const SMOFog>(block, root[R_MFOG]);
  m->fogCount          = root[R_MFOG].size / sizeof(SMOFog);
  m->convexPlaneList   = At<const C4Plane>(block, root[R_MCVP]);
  m->convexPlaneCount  = root[R_MCVP].present ? root[R_MCVP].size / sizeof(C4Plane) : 0;
}

// Drops only the pointers and counts made by PointRoot. The block in m->data is not freed here,
// nor is groupPtrList touched.
void ClearRoot(CMapObj* m) {
  m->header = nullptr;
  m->textureNameList = m->groupNameList = m->doodadNameList = nullptr;
  m->groupInfoList = nullptr;
  m->portalVertexList = nullptr;
  m->portalList = nullptr;
  m->portalRefList = nullptr;
  m->lightList = nullptr;
  m->doodadSetList = nullptr;
  m->doodadDefList = nullptr;
  m->fogList = nullptr;
  m->convexPlaneList = nullptr;
  m->materialList = nullptr;
  m->textureNameBytes = m->groupNameBytes = m->groupCount = m->portalVertexCount = m->portalCount = 0;
  m->portalRefCount = m->lightCount = m->doodadSetCount = m->doodadNameBytes = m->doodadDefCount = 0;
  m->fogCount = m->convexPlaneCount = m->materialCount = 0;
}

// Header fields are copied into the group, while the lists stay in the block. The name offset and
// the liquid range are handed back because CheckGroup needs them before the group can use them.
void PointGroup(CMapObjGroup* g, void* block, const GroupLayout& l, uint32_t* nameOffset, Chunk* liquid) {
  const SMOGroup* h = At<const SMOGroup>(block, l.chunk[G_HEADER]);
  *nameOffset    = h->nameOffset;
  g->flags       = h->flags;
  g->bbox        = CAaBox(h->bboxMin, h->bboxMax);
  g->portalStart = h->portalStart;
  g->portalCount = h->portalCount;
  memcpy(g->fogs, h->fogs, sizeof g->fogs);
  g->liquidType = h->liquidType;
  memcpy(g->lmRanges, h->lmRanges, sizeof g->lmRanges);
  memcpy(g->vlRanges, h->vlRanges, sizeof g->vlRanges);
  g->groupId = h->groupId;

  g->polyList            = At<SMOPoly>(block, l.chunk[G_MOPY]);
  g->polyCount           = l.chunk[G_MOPY].size / sizeof(SMOPoly);
  g->vertexList          = At<const C3Vector>(block, l.chunk[G_MOVT]);
  g->vertexCount         = l.chunk[G_MOVT].size / sizeof(C3Vector);
  g->normalList          = At<const C3Vector>(block, l.chunk[G_MONR]);
  g->normalCount         = l.chunk[G_MONR].size / sizeof(C3Vector);
  g->texCoordList        = At<const C2Vector>(block, l.chunk[G_MOTV]);
  g->texCoordCount       = l.chunk[G_MOTV].size / sizeof(C2Vector);
  g->lightmapVertexList  = At<const C2Vector>(block, l.chunk[G_MOLV]);
  g->lightmapVertexCount = l.chunk[G_MOLV].size / sizeof(C2Vector);
  g->indexList           = At<const uint16_t>(block, l.chunk[G_MOIN]);
  g->indexCount          = l.chunk[G_MOIN].size / sizeof(uint16_t);
  g->batchList           = At<SMOBatch>(block, l.chunk[G_MOBA]);
  g->batchCount          = l.chunk[G_MOBA].size / sizeof(SMOBatch);
  g->lightRefList        = At<const uint16_t>(block, l.chunk[G_MOLR]);
  g->lightRefCount       = l.chunk[G_MOLR].size / sizeof(uint16_t);
  g->doodadRefList       = At<const uint16_t>(block, l.chunk[G_MODR]);
  g->doodadRefCount      = l.chunk[G_MODR].size / sizeof(uint16_t);
  g->colorVertexList     = At<const CImVector>(block, l.chunk[G_MOCV]);
  g->colorVertexCount    = l.chunk[G_MOCV].size / sizeof(CImVector);
  g->lightmapTexList     = At<const SMOLightmapRect>(block, l.chunk[G_MOLM]);
  g->lightmapTexCount    = l.chunk[G_MOLM].size / sizeof(SMOLightmapRect);
  g->lightmapList        = At<SMOLightmap>(block, l.chunk[G_MOLD]);
  g->lightmapCount       = l.chunk[G_MOLD].size / sizeof(SMOLightmap);
  g->bspNodeCount        = l.chunk[G_MOBN].size / sizeof(CAaBspNode);
  g->bspFaceCount        = l.chunk[G_MOBR].size / sizeof(uint16_t);
  // The tree needs both its nodes and its face list, so it is set only when the two chunks are
  // there.
  if (l.chunk[G_MOBN].present && l.chunk[G_MOBR].present)
    g->bsp.SetNodes(At<const CAaBspNode>(block, l.chunk[G_MOBN]), g->bspNodeCount,
                    At<const uint16_t>(block, l.chunk[G_MOBR]), g->bspFaceCount, g->bbox);
  *liquid = l.chunk[G_MLIQ];
  // The liquid header holds four 32-bit counts, vertices then tiles, followed by the corner at
  // byte 16 and the material at byte 28. The vertices start after the header and the tile bytes
  // directly after the last vertex.
  if (liquid->present && liquid->size >= SMOLIQUID_HEADER) {
    const uint8_t* q = At<const uint8_t>(block, *liquid);
    uint32_t       v[4];
    memcpy(v, q, sizeof v);
    g->liquidVerts[0] = v[0];
    g->liquidVerts[1] = v[1];
    g->liquidTiles[0] = v[2];
    g->liquidTiles[1] = v[3];
    memcpy(&g->liquidCorner, q + 16, sizeof(C3Vector));
    memcpy(&g->liquidMaterialId, q + 28, sizeof(uint16_t));
    g->liquidVertexList = q + SMOLIQUID_HEADER;
    uint64_t verts = (uint64_t)v[0] * v[1];
    // The tile address depends on the vertex count, so it is not formed for a count above the
    // limit, which CheckGroup then refuses.
    g->liquidTileList = verts <= SMOLIQUID_MAXVERTS ? q + SMOLIQUID_HEADER + SMOLIQUID_VERTEX * verts : nullptr;
  } else if (liquid->present) {
    liquid->size = 0;   // too short for its header: the check refuses it
    // Counts of 1 make the refusal certain: CheckGroup then asks for a header, one vertex and one
    // tile byte, which is more than the size of 0 set above.
    g->liquidVerts[0] = g->liquidVerts[1] = 1;
    g->liquidTiles[0] = g->liquidTiles[1] = 1;
  }
}

// The group's pointers, checked; on failure the group is left empty.
bool SetupGroup(Reader& r, CMapObj* m, CMapObjGroup* g, void* block, const GroupLayout& l) {
  uint32_t nameOffset;
  Chunk    liquid;
  PointGroup(g, block, l, &nameOffset, &liquid);
  // PointGroup has already filled the group at this point, so a failed check has to empty it again
  // or its unchecked pointers would stay in use.
  if (!CheckGroup(r, m, g, nameOffset, liquid)) {
    g->Unload();
    return false;
  }
  // Set only now that the offset is known to be good. The name lies in the root's block, so the
  // root has to outlive its groups.
  g->name = m->groupNameList + nameOffset;
  return true;
}

void ComputeBounds(CMapObj* m) {
  // Starts inside out so that the first group replaces both corners. With no groups the box stays
  // that way, its min above its max. Only the root's group table is read, so the groups need not
  // be loaded.
  m->bbox = CAaBox(C3Vector(FLT_MAX), C3Vector(-FLT_MAX));
  for (uint32_t i = 0; i < m->groupCount; ++i) {
    m->bbox.min = C3Vector::Min(m->bbox.min, m->groupInfoList[i].bboxMin);
    m->bbox.max = C3Vector::Max(m->bbox.max, m->groupInfoList[i].bboxMax);
  }
}

}  // namespace

// ---- the module's calls --------------------------------------------------------------------------
void MapObjPostBadFile(const char* file, const char* what) {
  // The file name and the reason are sent as fields separated by bars.
  SysMessagePrintf(3, 0x2, "MAPBADFILE|%s|%s", file, what);
}

// Works in stages linked by ok: walk the chunks, re-lay them, point, check, then create the
// groups. With wholeFile the groups are read from the same block; without it they are created
// empty, and MapObjSetupGroupData fills one from its own bytes. The bytes must already be in
// m->data and the file header in m->fileHeader.
bool MapObjSetupRoot(CMapObj* m, bool wholeFile, uint32_t fileSize) {
  const uint8_t* bytes = static_cast<const uint8_t*>(m->data);
  Reader         r(bytes, m->dataSize);
  Chunk          root[R_COUNT] = {};
  uint32_t       momoEnd = (uint32_t)sizeof(SMOFileHeader) + m->fileHeader.iffChunkHeader.size;
  bool ok = m->dataSize >= sizeof(SMOFileHeader) && m->fileHeader.iffChunkHeader.token == QMO_MOMO;
  if (!ok)
    r.Fail("fileHeader.iffChunkHeader.token=='MOMO'");
  else if (m->fileHeader.iffChunkHeader.size > m->dataSize - sizeof(SMOFileHeader))
    ok = r.Fail("MOMO size %u past the end", m->fileHeader.iffChunkHeader.size);
  ok = ok && r.WalkRoot(sizeof(SMOFileHeader), momoEnd, root);
  // Taken from the chunk size because m->groupCount is not set until PointRoot. The limit is
  // tested before the count sizes the layout list below.
  uint32_t count = ok ? root[R_MOGI].size / sizeof(SMOGroupInfo) : 0;
  if (ok && count > MAPOBJ_MAX_GROUPS)
    ok = r.Fail("group count %u above %u", count, MAPOBJ_MAX_GROUPS);
  // A whole file: every group's chunks too, from the MOGI ranges.
  std::vector<GroupLayout> groups(wholeFile && ok ? count : 0);
  for (uint32_t i = 0; ok && i < groups.size(); ++i) {
    // Copied out because the table may still be unaligned before Relay. CheckRoot has not run yet
    // either, so the range is tested here before the walk follows it.
    SMOGroupInfo gi;
    memcpy(&gi, bytes + root[R_MOGI].offset + i * sizeof gi, sizeof gi);
    if (gi.offset > m->dataSize || gi.size > m->dataSize - gi.offset)
      ok = r.Fail("MOGI %u: range %u + %u outside the file of %u bytes", i, gi.offset, gi.size, m->dataSize);
    else
      ok = r.WalkGroup(gi.offset, gi.offset + gi.size, &groups[i]);
  }
  // The list holds addresses of entries inside root and groups, so neither may be resized before
  // Relay has rewritten their offsets.
  std::vector<Chunk*> chunks;
  for (Chunk& c : root)
    chunks.push_back(&c);
  for (GroupLayout& g : groups)
    for (Chunk& c : g.chunk)
      chunks.push_back(&c);
  // Root and groups go through one call because they share a block: moving one without the other
  // would leave stale offsets.
  if (ok && !Relay(&m->data, chunks))
    ok = r.Fail("no memory for %u bytes", m->dataSize);
  if (ok) {
    PointRoot(m, m->data, root);
    ok = CheckRoot(r, m, fileSize, root);
  }
  if (ok) {
    // The slots lie inside the material records, so they hold whatever the file had there until
    // they are cleared.
    for (uint32_t i = 0; i < m->materialCount; ++i)
      m->materialList[i].tex1Slot = m->materialList[i].tex2Slot = 0;
    ComputeBounds(m);
    CImVector amb;
    memcpy(&amb, m->header + SMOHEADER_AMBCOLOR, 4);
    m->ambColor = amb;
    memcpy(&m->mapObjId, m->header + SMOHEADER_ID, 4);
    YASSERTTEXT(m->groupPtrList.Count() == 0, "groupPtrList.Count() == 0");
    // Every group gets its object here, loaded or not, with its parent and index set;
    // MapObjSetupGroupData relies on both to find the group's entry in the root.
    m->groupPtrList.SetCount(m->groupCount);
    for (uint32_t i = 0; i < m->groupCount; ++i) {
      CMapObjGroup* g = MapMemAllocMapObjGroup();
      YASSERTTEXT(g, "groupPtrList[n]");
      g->parent         = m;
      g->index          = i;
      m->groupPtrList[i] = g;
    }
    for (uint32_t i = 0; ok && i < groups.size(); ++i)
      ok = SetupGroup(r, m, m->groupPtrList[i], m->data, groups[i]);
    // Runs only after all the groups have passed, so a bad one among them means that none is
    // finished.
    if (ok)
      for (uint32_t i = 0; i < groups.size(); ++i)
        MapObjFinishGroup(m->groupPtrList[i]);
    if (!ok) {
      // A failure in one group discards all of them, including those already set up, and the list
      // goes back to the empty state asserted above.
      for (uint32_t i = 0; i < m->groupPtrList.Count(); ++i)
        MapMemFreeMapObjGroup(m->groupPtrList[i]);
      m->groupPtrList.SetCount(0);
    }
  }
  if (!ok) {
    // The block remains in m->data after a failure; only the pointers into it are cleared, and the
    // reason is then reported with the file name.
    ClearRoot(m);
    MapObjPostBadFile(m->fileName, r.Why());
  }
  return ok;
}

// Sets up a single group from its own block. The root must have been set up first, since the
// group's size comes from its table and the checks compare against its counts.
bool MapObjSetupGroupData(CMapObjGroup* g) {
  CMapObj*            m  = g->parent;
  const SMOGroupInfo& gi = m->groupInfoList[g->index];
  Reader              r(static_cast<const uint8_t*>(g->data), gi.size);
  GroupLayout         layout;
  // The walk starts at 0 because g->data begins with the group's MOGP header, whereas in a whole
  // file the same header lies at gi.offset.
  bool                ok = r.WalkGroup(0, gi.size, &layout);
  std::vector<Chunk*> chunks;
  for (Chunk& c : layout.chunk)
    chunks.push_back(&c);
  if (ok && !Relay(&g->data, chunks))
    ok = r.Fail("no memory for %u bytes", gi.size);
  // g->data is read again here and not kept from before, because Relay may have replaced the
  // block.
  ok = ok && SetupGroup(r, m, g, g->data, layout);
  if (!ok) {
    MapObjPostBadFile(m->fileName, r.Why());
    return false;
  }
  // Reached only with a checked group, the same condition under which MapObjSetupRoot makes this
  // call.
  MapObjFinishGroup(g);
  return true;
}
