// The map-object file writer and its fixtures.
#include "QmoWrite.h"

#include "tools/texwrite/TexWrite.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C4Plane;

namespace {

typedef std::vector<uint8_t> Bytes;

// Copies the objects' memory as it stands, so a record struct's layout is its layout in the file
// and numbers take the host's byte order. An empty vector adds nothing.
template <class T>
void Append(Bytes& b, const T* data, size_t count) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(data);
  b.insert(b.end(), p, p + sizeof(T) * count);
}
template <class T>
void Append(Bytes& b, const std::vector<T>& v) { Append(b, v.data(), v.size()); }
void Append32(Bytes& b, uint32_t v) { Append(b, &v, 1); }

// A block of zero-terminated strings and the offset of each.
Bytes Strings(const std::vector<std::string>& names, bool pad, std::vector<uint32_t>* offsets) {
  Bytes b;
  for (const std::string& s : names) {
    // Taken before the string goes in. With padding, the group names Outside and Room start at 0
    // and 8: the first fills 8 bytes with its zero, the second ends at 13 and is padded to 16.
    if (offsets)
      offsets->push_back((uint32_t)b.size());
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    while (pad && b.size() % 4)
      b.push_back(0);
  }
  return b;
}

// Appends chunks to an image it does not own. A tag written twice under one prefix keeps only the
// later position.
class ChunkWriter {
public:
  ChunkWriter(QmoImage* image, const std::string& prefix) : m_image(image), m_prefix(prefix) {}
  void Chunk(uint32_t tag, const Bytes& data) {
    // The first letter sits in the tag's top byte. The position filed is that of the 8-byte
    // header, tag then size, so QmoImage::Data adds 8 to reach the contents; the size counts the
    // contents alone.
    char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    m_image->at[m_prefix + name] = (uint32_t)m_image->bytes.size();
    Append32(m_image->bytes, tag);
    Append32(m_image->bytes, (uint32_t)data.size());
    m_image->bytes.insert(m_image->bytes.end(), data.begin(), data.end());
  }

private:
  QmoImage*   m_image;
  std::string m_prefix;
};

// Builds the contents of one MOGP chunk and files its sub-chunks' final positions in image. Those
// are worked out from the image's present size, so the caller must append the result before
// writing anything else.
Bytes GroupData(const QmoGroup& g, uint32_t nameOffset, QmoImage* image, uint32_t groupIndex) {
  SMOGroup h{};
  h.nameOffset  = nameOffset;
  h.flags       = g.flags;
  h.bboxMin     = g.bboxMin;
  h.bboxMax     = g.bboxMax;
  h.portalStart = g.portalStart;
  h.portalCount = g.portalCount;
  memcpy(h.fogs, g.fogs, 4);
  h.liquidType = g.liquidType;
  memcpy(h.lmRanges, g.lmRanges, sizeof h.lmRanges);
  memcpy(h.vlRanges, g.vlRanges, sizeof h.vlRanges);
  h.groupId = g.groupId;

  // The sub-chunks are written into a scratch image and moved behind the header.
  QmoImage    sub;
  std::string prefix = "g" + std::to_string(groupIndex) + ".";
  ChunkWriter w(&sub, prefix);
  auto        bytes = [](const auto& v) { Bytes b; Append(b, v); return b; };
  w.Chunk(QMO_MOPY, bytes(g.polys));
  w.Chunk(QMO_MOVT, bytes(g.verts));
  w.Chunk(QMO_MONR, bytes(g.normals));
  w.Chunk(QMO_MOTV, bytes(g.texCoords));
  w.Chunk(QMO_MOLV, bytes(g.lightmapCoords));
  w.Chunk(QMO_MOIN, bytes(g.indices));
  w.Chunk(QMO_MOBA, bytes(g.batches));
  // From here the flags decide what is written: a set flag with an empty vector gives a chunk of
  // size 0, and data without its flag is left out.
  if (g.flags & SMOGROUP_LIGHTLIST)
    w.Chunk(QMO_MOLR, bytes(g.lightRefs));
  if (g.flags & SMOGROUP_DOODADLIST)
    w.Chunk(QMO_MODR, bytes(g.doodadRefs));
  if (g.flags & SMOGROUP_BSP) {
    w.Chunk(QMO_MOBN, bytes(g.nodes));
    w.Chunk(QMO_MOBR, bytes(g.faceRefs));
  }
  if (g.flags & SMOGROUP_PORTALBSP)
    for (uint32_t tag : {QMO_MPBV, QMO_MPBP, QMO_MPBI, QMO_MPBG})
      w.Chunk(tag, Bytes{1, 2, 3, 4, 5, 6});
  if (g.flags & SMOGROUP_VERTCOLOR)
    w.Chunk(QMO_MOCV, bytes(g.colors));
  if (g.flags & SMOGROUP_LIGHTMAP) {
    w.Chunk(QMO_MOLM, bytes(g.lightmapRects));
    w.Chunk(QMO_MOLD, g.lightmapBytes);
  }
  if (g.flags & SMOGROUP_LIQUID) {
    const QmoLiquid& l = g.liquid;
    Bytes b;
    // After the counts, corner and material, each height follows a zero 32-bit word. That makes 8
    // bytes a vertex, so a 3 x 3 liquid has 72 bytes of them.
    for (uint32_t v : {l.verts[0], l.verts[1], l.tiles[0], l.tiles[1]})
      Append32(b, v);
    Append(b, &l.corner, 1);
    Append(b, &l.material, 1);
    for (float height : l.heights) {
      Append32(b, 0);
      Append(b, &height, 1);
    }
    Append(b, l.tileBytes);
    w.Chunk(QMO_MLIQ, b);
  }
  Bytes data;
  Append(data, &h, 1);
  // The MOGP header will take 8 bytes at the image's end and SMOGroup follows it. With 1000 bytes
  // written so far, MOPY, at 0 in the scratch image, lands at 1008 + sizeof(SMOGroup).
  uint32_t base = (uint32_t)image->bytes.size() + 8 + sizeof(SMOGroup);
  for (const auto& [k, v] : sub.at)
    image->at[k] = base + v;
  data.insert(data.end(), sub.bytes.begin(), sub.bytes.end());
  return data;
}

}  // namespace

// ---- groups ------------------------------------------------------------------------------------
uint32_t QmoGroup::AddTriangle(const C3Vector& a, const C3Vector& b, const C3Vector& c, uint8_t material,
                               uint8_t polyFlags) {
  // The winding sets the side: edges (40, 0, 0) and (40, 40, 0), as in the slab's first triangle,
  // give (0, 0, 1600) and so +z. A triangle without area keeps a zero normal, as there is no
  // length to divide by.
  C3Vector n = C3Vector::Cross(b - a, c - a);
  if (n.SquaredMag() > 0)
    n.Normalize();
  // Corners are never shared: triangle t owns vertices 3t to 3t + 2. BuildBsp and AddBatchOverAll
  // count on this when they number the vertices straight through.
  for (const C3Vector& p : {a, b, c}) {
    verts.push_back(p);
    normals.push_back(n);
    texCoords.push_back(C2Vector(0, 0));
    lightmapCoords.push_back(C2Vector(0.01f, 0.01f));
    colors.push_back(0xFF808080);
  }
  polys.push_back(SMOPoly{polyFlags, 0, material, 0});
  lightmapRects.push_back(SMOLightmapRect{0, 0, 8, 8});
  return (uint32_t)polys.size() - 1;
}

// Call it after the last AddTriangle, since it covers only the vertices present. Their count must
// fit 16 bits: 21845 triangles give 65535, the most that does. A second call adds a batch, but
// vlRanges[0] then names only the newest.
void QmoGroup::AddBatchOverAll(uint8_t material) {
  uint16_t n = (uint16_t)verts.size();
  indices.clear();
  for (uint16_t i = 0; i < n; ++i)
    indices.push_back(i);
  SMOBatch b{};
  b.material   = material;
  b.startIndex = 0;
  b.count      = n;
  b.minIndex   = 0;
  b.maxIndex   = n ? n - 1 : 0;
  batches.push_back(b);
  vlRanges[0] = SMOBatchRange{0, n, (uint16_t)(batches.size() - 1), 1};
  FitBatchBoxes();
}

void QmoGroup::FitBatchBoxes() {
  for (SMOBatch& b : batches) {
    // The range holding the batch gives the base of its indices.
    uint32_t base = 0;
    uint32_t at   = (uint32_t)(&b - batches.data());
    for (const SMOBatchRange* ranges : {lmRanges, vlRanges})
      for (int r = 0; r < 4; ++r) {
        const SMOBatchRange& range = ranges[r];
        // Summed in 32 bits so that an end past 65535 does not wrap. If several ranges hold the
        // batch the last one wins; with none the base stays 0.
        uint32_t             end   = (uint32_t)range.firstBatch + range.batchCount;
        if (range.batchCount && at >= range.firstBatch && at < end)
          base = range.firstVertex;
      }
    bool     any = false;
    C3Vector lo, hi;
    for (uint32_t i = b.startIndex; i < (uint32_t)b.startIndex + b.count && i < indices.size(); ++i) {
      uint32_t v = base + indices[i];
      // Indices that name no vertex are passed over; a batch left without any vertex keeps the box
      // it had.
      if (v >= verts.size())
        continue;
      lo  = any ? C3Vector::Min(lo, verts[v]) : verts[v];
      hi  = any ? C3Vector::Max(hi, verts[v]) : verts[v];
      any = true;
    }
    // Rounded outwards so the whole-unit box still holds the vertices: the slab's z of -0.5
    // becomes -1 to 0.
    for (int k = 0; any && k < 3; ++k) {
      b.bboxMin[k] = (int16_t)std::floor(lo[k]);
      b.bboxMax[k] = (int16_t)std::ceil(hi[k]);
    }
  }
}

void QmoGroup::FitBox() {
  if (verts.empty())
    return;
  bboxMin = bboxMax = verts[0];
  for (const C3Vector& v : verts) {
    bboxMin = C3Vector::Min(bboxMin, v);
    bboxMax = C3Vector::Max(bboxMax, v);
  }
}

// Hands the builder the vertices numbered straight through, three a triangle, and copies the tree
// out before bsp goes away. Setting the flag is what makes GroupData write MOBN and MOBR.
void QmoGroup::BuildBsp() {
  std::vector<uint16_t> idx;
  for (uint32_t i = 0; i < verts.size(); ++i)
    idx.push_back((uint16_t)i);
  CAaBsp bsp;
  bsp.Build(verts.data(), (uint32_t)verts.size(), idx.data(), (uint32_t)idx.size());
  nodes.assign(bsp.Nodes(), bsp.Nodes() + bsp.NodeCount());
  faceRefs.assign(bsp.FaceIndices(), bsp.FaceIndices() + bsp.FaceIndexCount());
  flags |= SMOGROUP_BSP;
}

// Within one build the same arguments give the same group. The second and third corners lie up to
// size from the first on each axis, so they can pass range. Batch and tree come last because they
// cover the triangles present at the call.
QmoGroup QmoRandomGroup(uint32_t triangles, uint32_t seed, float range, float size) {
  std::mt19937                          rng(seed);
  std::uniform_real_distribution<float> pos(-range, range), off(-size, size);
  QmoGroup g;
  g.name = "Random";
  for (uint32_t i = 0; i < triangles; ++i) {
    C3Vector a(pos(rng), pos(rng), pos(rng) * 0.25f);
    g.AddTriangle(a, a + C3Vector(off(rng), off(rng), off(rng)), a + C3Vector(off(rng), off(rng), off(rng)));
  }
  g.AddBatchOverAll(0);
  g.FitBox();
  g.BuildBsp();
  return g;
}

// ---- files -------------------------------------------------------------------------------------
uint32_t QmoFile::TextureOffset(size_t i) const {
  // Lays the strings out as QmoWrite will, so the offset holds only while padStrings and the
  // strings up to i stay as they are. An index past the end gives 0, like the first texture.
  std::vector<uint32_t> offsets;
  Strings(textures, padStrings, &offsets);
  return i < offsets.size() ? offsets[i] : 0;
}

// The file is MVER, then MOMO with the root chunks inside it, the optional padding, and one MOGP a
// group.
QmoImage QmoWrite(const QmoFile& f) {
  QmoImage image;
  ChunkWriter top(&image, "");
  Bytes       version;
  Append32(version, f.version);
  top.Chunk(QMO_MVER, version);

  std::vector<std::string> groupNames;
  for (const QmoGroup& g : f.groups)
    groupNames.push_back(g.name);
  std::vector<uint32_t> groupNameOffsets, doodadNameOffsets;
  Bytes                 motx = Strings(f.textures, f.padStrings, nullptr);
  Bytes                 mogn = Strings(groupNames, f.padStrings, &groupNameOffsets);
  Bytes                 modn = Strings(f.doodadNames, f.padStrings, &doodadNameOffsets);

  // The root first with zero MOGI offsets; they are patched once the groups are placed.
  QmoImage    root;
  ChunkWriter w(&root, "");
  Bytes       header(64, 0);
  memcpy(&header[SMOHEADER_AMBCOLOR], &f.ambColor, 4);
  memcpy(&header[SMOHEADER_ID], &f.mapObjId, 4);
  w.Chunk(QMO_MOHD, header);
  w.Chunk(QMO_MOTX, motx);
  Bytes b;
  Append(b, f.materials);
  w.Chunk(QMO_MOMT, b);
  w.Chunk(QMO_MOGN, mogn);
  std::vector<SMOGroupInfo> infos(f.groups.size());
  for (size_t i = 0; i < f.groups.size(); ++i) {
    infos[i].flags   = f.groups[i].flags;
    infos[i].bboxMin = f.groups[i].bboxMin;
    infos[i].bboxMax = f.groups[i].bboxMax;
  }
  b.clear();
  Append(b, infos);
  w.Chunk(QMO_MOGI, b);
  b.clear(); Append(b, f.portalVerts); w.Chunk(QMO_MOPV, b);
  b.clear(); Append(b, f.portals);     w.Chunk(QMO_MOPT, b);
  b.clear(); Append(b, f.portalRefs);  w.Chunk(QMO_MOPR, b);
  b.clear(); Append(b, f.lights);      w.Chunk(QMO_MOLT, b);
  b.clear(); Append(b, f.doodadSets);  w.Chunk(QMO_MODS, b);
  w.Chunk(QMO_MODN, modn);
  // Worked on a copy, because nameOffset turns from an index into a byte offset in MODN. The
  // building's index 1 becomes 16: 15 characters of the first name and its zero. An index with no
  // name goes out unchanged.
  std::vector<SMODoodadDef> defs = f.doodadDefs;
  for (SMODoodadDef& d : defs)
    d.nameOffset = d.nameOffset < doodadNameOffsets.size() ? doodadNameOffsets[d.nameOffset] : d.nameOffset;
  b.clear(); Append(b, defs);          w.Chunk(QMO_MODD, b);
  b.clear(); Append(b, f.fogs);        w.Chunk(QMO_MFOG, b);
  if (f.writeConvexPlanes) {
    b.clear();
    Append(b, f.convexPlanes);
    w.Chunk(QMO_MCVP, b);
  }
  // Taken before MOMO is appended: MVER fills 12 bytes and MOMO's header 8, so root position 0,
  // MOHD, becomes 20.
  uint32_t momoData = (uint32_t)image.bytes.size() + 8;
  for (const auto& [k, v] : root.at)
    image.at[k] = momoData + v;
  top.Chunk(QMO_MOMO, root.bytes);
  image.bytes.resize(image.bytes.size() + f.padBeforeGroups, 0);

  for (size_t i = 0; i < f.groups.size(); ++i) {
    uint32_t    at   = (uint32_t)image.bytes.size();
    Bytes       data = GroupData(f.groups[i], i < groupNameOffsets.size() ? groupNameOffsets[i] : 0, &image, (uint32_t)i);
    ChunkWriter g(&image, "");
    g.Chunk(QMO_MOGP, data);
    // Chunk filed this header as MOGP, a name all groups would share, so it is moved to one with
    // the group's index.
    image.at["g" + std::to_string(i)] = at;
    image.at.erase("MOGP");
    // Patches entry i of MOGI, already inside the image. The size includes the 8-byte chunk
    // header, unlike the size field in the chunk itself.
    uint32_t info = image.Data("MOGI") + (uint32_t)i * sizeof(SMOGroupInfo);
    image.Put32(info + 0, at);
    image.Put32(info + 4, (uint32_t)data.size() + 8);
  }
  return image;
}

uint32_t QmoImage::At(const std::string& chunk) const {
  auto it = at.find(chunk);
  if (it == at.end()) {
    fprintf(stderr, "QmoImage: no chunk %s\n", chunk.c_str());
    abort();
  }
  return it->second;
}

void QmoImage::Put32(uint32_t offset, uint32_t value) {
  // Called for its check alone: at() throws when the last of the four bytes lies past the end,
  // before memcpy touches anything.
  bytes.at(offset + 3);
  memcpy(&bytes[offset], &value, 4);
}

void QmoImage::Put16(uint32_t offset, uint16_t value) {
  bytes.at(offset + 1);
  memcpy(&bytes[offset], &value, 2);
}

uint32_t QmoImage::Get32(uint32_t offset) const {
  uint32_t v;
  bytes.at(offset + 3);
  memcpy(&v, &bytes[offset], 4);
  return v;
}

bool QmoWriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  // The file is closed even after a short write, and a failing close counts as failure since
  // buffered bytes may go out only then.
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// ---- the one-room building ---------------------------------------------------------------------
// Group 0: the exterior slab (flag 0x8) under the room, 40 x 40 at z = -0.5.
// Group 1: the room, x and y in -10 .. 10, z in 0 .. 8: floor (triangles 0, 1), left wall (2, 3),
// right wall (4, 5), roof (6, 7) and the front wall at y = -10 with a door 4 wide and 4 high
// (8 .. 13); the back is open. Its BSP splits at x = 0; the floor, the roof and the wall above the
// door cross the split and stand in both leaves.
// The door is portal 0 (normal +y); group 0 lies on its negative side, the room on its positive.
QmoFile QmoBuilding(bool withTexture) {
  QmoFile f;
  f.ambColor = 0xFF102030;
  f.mapObjId = 77;
  f.textures = {""};
  if (withTexture)
    f.textures.push_back("Textures\\Wall");
  for (int i = 0; i < (withTexture ? 3 : 2); ++i) {
    SMOMaterial m{};
    m.flags          = i == 1 ? 0x10u : 0u;
    m.emissiveColor  = 0xFF804020;
    m.groundMaterial = 10u + (uint32_t)i;
    m.texture1 = m.texture2 = f.TextureOffset(0);
    if (i == 2)
      m.texture1 = f.TextureOffset(1);
    f.materials.push_back(m);
  }
  f.portalVerts = {{-2, -10, 0}, {2, -10, 0}, {2, -10, 4}, {-2, -10, 4}};
  // The plane is y + 10 = 0, so points in the room come out positive. The first reference is the
  // slab's and leads to group 1, the second the room's and leads to group 0; portalStart picks
  // between them.
  f.portals     = {SMOPortal{0, 4, C3Vector(0, 1, 0), 10.0f}};
  f.portalRefs  = {SMOPortalRef{0, 1, -1, 0}, SMOPortalRef{0, 0, 1, 0}};
  for (uint32_t i = 0; i < 9; ++i) {
    SMOLight l{};
    l.color     = 0xFF000000u | (i * 0x10101u);
    l.position  = C3Vector((float)i - 4.0f, 0, 6);
    l.intensity = 1.0f;
    l.attenEnd  = 5.0f + (float)i;
    f.lights.push_back(l);
  }
  // The sets take definitions 0 and 1, so the third is in neither, though the room's doodadRefs
  // name it.
  SMODoodadSet global{}, lamps{};
  strcpy(global.name, "Set_$DefaultGlobal");
  global.startIndex = 0;
  global.count      = 1;
  strcpy(lamps.name, "Set_Lamps");
  lamps.startIndex = 1;
  lamps.count      = 1;
  f.doodadSets  = {global, lamps};
  f.doodadNames = {"Props\\Chair.mdx", "Props\\Lamp.mdx"};
  for (uint32_t i = 0; i < 3; ++i) {
    SMODoodadDef d{};
    d.nameOffset = i == 1 ? 1 : 0;
    d.position   = C3Vector((float)i * 2.0f - 2.0f, 2, 0);
    d.rotation[3] = 1.0f;
    d.scale      = 1.0f;
    f.doodadDefs.push_back(d);
  }
  SMOFog none{}, fog{};
  fog.center      = C3Vector(0, 0, 4);
  fog.innerRadius = 5;
  fog.outerRadius = 20;
  fog.fog[0]      = SMOFogSetting{100.0f, 0.25f, 0xFF204060};
  fog.fog[1]      = SMOFogSetting{30.0f, 0.1f, 0xFF0000FF};
  f.fogs = {none, fog};
  // The normals point out of the room, so a point inside gives zero or less on all six: x - 10 at
  // x = 4 is -6.
  f.convexPlanes = {C4Plane(C3Vector(1, 0, 0), -10), C4Plane(C3Vector(-1, 0, 0), -10),
                    C4Plane(C3Vector(0, 1, 0), -10), C4Plane(C3Vector(0, -1, 0), -10),
                    C4Plane(C3Vector(0, 0, 1), -8),  C4Plane(C3Vector(0, 0, -1), 0)};

  QmoGroup out;
  out.name    = "Outside";
  out.flags   = SMOGROUP_EXTERIOR;
  out.groupId = 100;
  out.AddTriangle({-20, -20, -0.5f}, {20, -20, -0.5f}, {20, 20, -0.5f});
  out.AddTriangle({-20, -20, -0.5f}, {20, 20, -0.5f}, {-20, 20, -0.5f});
  out.AddBatchOverAll(0);
  out.FitBox();
  out.portalStart = 0;
  out.portalCount = 1;

  QmoGroup room;
  room.name    = "Room";
  room.flags   = SMOGROUP_BSP | SMOGROUP_LIGHTMAP | SMOGROUP_VERTCOLOR | SMOGROUP_LIGHTLIST | SMOGROUP_DOODADLIST |
               SMOGROUP_LIQUID;
  room.groupId = 101;
  // Corners go round the edge and the cut runs from a to c. Counting from 0, quad k becomes
  // triangles 2k and 2k + 1, the numbers the hand-written faceRefs below use.
  auto quad = [&](C3Vector a, C3Vector b, C3Vector c, C3Vector d, uint8_t material) {
    room.AddTriangle(a, b, c, material);
    room.AddTriangle(a, c, d, material);
  };
  quad({-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}, 0);     // floor
  quad({-10, -10, 0}, {-10, 10, 0}, {-10, 10, 8}, {-10, -10, 8}, 1);   // left
  quad({10, -10, 0}, {10, 10, 0}, {10, 10, 8}, {10, -10, 8}, 1);       // right
  quad({-10, -10, 8}, {10, -10, 8}, {10, 10, 8}, {-10, 10, 8}, 1);     // roof
  quad({-10, -10, 0}, {-2, -10, 0}, {-2, -10, 8}, {-10, -10, 8}, 1);   // front, left of the door
  quad({2, -10, 0}, {10, -10, 0}, {10, -10, 8}, {2, -10, 8}, 1);       // right of it
  quad({-2, -10, 4}, {2, -10, 4}, {2, -10, 8}, {-2, -10, 8}, 1);       // above it
  // Two lightmapped batches: the floor (material 0) and the rest (material 1).
  for (uint16_t i = 0; i < room.verts.size(); ++i)
    room.indices.push_back(i);
  // Seven quads make 42 vertices: the floor takes indices 0 to 5, the walls the 36 from 6 to 41.
  SMOBatch floor{};
  floor.material = 0;
  floor.count    = 6;
  floor.maxIndex = 5;
  SMOBatch walls{};
  walls.material   = 1;
  walls.startIndex = 6;
  walls.count      = (uint16_t)(room.verts.size() - 6);
  walls.minIndex   = 6;
  walls.maxIndex   = (uint16_t)(room.verts.size() - 1);
  room.batches     = {floor, walls};
  room.lmRanges[0] = SMOBatchRange{0, (uint16_t)room.verts.size(), 0, 2};
  // Must follow lmRanges[0], since the range holding a batch supplies its base vertex.
  room.FitBatchBoxes();
  room.FitBox();
  // Node 0 splits, with nodes 1 and 2 as its children; each leaf takes ten entries of faceRefs,
  // from 0 and from 10. A change in the order of the quads means renumbering these lists.
  room.nodes = {CAaBspNode{0, 1, 2, 0, 0, 0.0f}, CAaBspNode{AABSP_LEAF, AABSP_NOCHILD, AABSP_NOCHILD, 10, 0, 0.0f},
                CAaBspNode{AABSP_LEAF, AABSP_NOCHILD, AABSP_NOCHILD, 10, 10, 0.0f}};
  room.faceRefs = {0, 1, 2, 3, 6, 7, 8, 9, 12, 13,    // x <= 0
                   0, 1, 4, 5, 6, 7, 10, 11, 12, 13}; // x >= 0
  room.portalStart = 1;
  room.portalCount = 1;
  room.fogs[0]     = 1;
  for (uint16_t i = 0; i < 9; ++i)
    room.lightRefs.push_back(i);
  room.doodadRefs = {0, 1, 2};
  // One lightmap: a single DXT1 block repeated, colour 0 pure red (0xF800), every index 0.
  tex_test::Bytes block = tex_test::Dxt1Block(0xF800, 0x0000, 0);
  for (uint32_t i = 0; i < SMOLIGHTMAP_TEXELBYTES / 8; ++i)
    room.lightmapBytes.insert(room.lightmapBytes.end(), block.begin(), block.end());
  room.lightmapBytes.resize(sizeof(SMOLightmap), 0);
  // A 3 x 3 liquid from (5, -5): tile 0 water with the tile flag, 1 none, 2 drawn only with the
  // group's liquid flag, 3 ocean. Heights 1 except 2 at the middle vertex.
  QmoLiquid& l = room.liquid;
  l.verts[0] = l.verts[1] = 3;
  l.tiles[0] = l.tiles[1] = 2;
  l.corner   = C3Vector(5, -5, 0);
  l.material = 0;
  l.heights  = {1, 1, 1, 1, 2, 1, 1, 1, 1};
  l.tileBytes = {0x40, 0x0F, 0x80, 0x01};

  // The order matters: the portal references name groups by position, and QmoTexturedBuilding
  // takes group 1 for the room.
  f.groups = {out, room};
  return f;
}

std::vector<uint8_t> QmoWallTga() {
  return tex_test::Tga(tex_test::TgaTrueColor(8, 8, 32, [](uint32_t i) { return 0xFF000000u | i * 0x040404u; }));
}

QmoFile QmoTexturedBuilding(const char* wallTexture, const char* floorTexture) {
  QmoFile f  = QmoBuilding();
  // Replacing the strings moves their offsets, so the loop below looks texture1 up again: the
  // first material gets the floor, the others the wall.
  f.textures = {"", floorTexture, wallTexture};
  for (SMOMaterial& m : f.materials) {
    m.flags &= ~0x10u;
    m.texture1 = f.TextureOffset(&m == &f.materials[0] ? 1 : 2);
  }
  // Each face's coordinates run along the two axes it spans.
  for (QmoGroup& g : f.groups)
    for (size_t i = 0; i < g.verts.size(); ++i) {
      const C3Vector& p = g.verts[i];
      const C3Vector& n = g.normals[i];
      // The normals here have length 1 along a single axis, so 0.5 tells the axes apart. The floor
      // takes (x, y), side walls (y, z), the front (x, z); floor corner (10, 10, 0) gets (2.5,
      // 2.5).
      float           u = std::fabs(n.x) > 0.5f ? p.y : p.x;
      float           v = std::fabs(n.z) > 0.5f ? p.y : p.z;
      g.texCoords[i]    = C2Vector(u * 0.25f, v * 0.25f);
    }
  // A light grey lightmap (565 colour 0xDEFB) in place of the red one.
  tex_test::Bytes block = tex_test::Dxt1Block(0xDEFB, 0x0000, 0);
  // Group 1 is the room. The texel blocks are overwritten in place, so the record keeps its size
  // and its tail.
  std::vector<uint8_t>& lightmap = f.groups[1].lightmapBytes;
  for (size_t i = 0; i + 8 <= SMOLIGHTMAP_TEXELBYTES; i += 8)
    std::copy(block.begin(), block.end(), lightmap.begin() + (ptrdiff_t)i);
  return f;
}
