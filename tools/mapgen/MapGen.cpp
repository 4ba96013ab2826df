// The map writer: every record is built field by field, little-endian, in the order the formats
// give, and each field's place is recorded under its name.
#include "MapGen.h"

#include <cstdio>
#include <cstring>

namespace {

// Appends fields to the end of a MapGenFile's bytes and records each marked place in `at` under
// prefix + name. It keeps no position of its own, so several Writers with different prefixes can
// take turns on one file. It does not own the file, which must outlive it.
class Writer {
public:
  Writer(MapGenFile* file, std::string prefix) : m_file(file), m_prefix(std::move(prefix)) {}

  uint32_t Pos() const { return (uint32_t)m_file->bytes.size(); }
  // Marking a name again under the same prefix replaces the earlier place, so a repeated field
  // needs an index in its name.
  void     Mark(const std::string& name) { m_file->at[m_prefix + name] = Pos(); }
  void     U8(uint8_t v) { m_file->bytes.push_back(v); }
  void     U16(uint16_t v) { U8((uint8_t)v), U8((uint8_t)(v >> 8)); }
  void     U32(uint32_t v) { U16((uint16_t)v), U16((uint16_t)(v >> 16)); }
  void     F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  void     Raw(const MapGenBytes& b) { m_file->bytes.insert(m_file->bytes.end(), b.begin(), b.end()); }
  void     Zeros(size_t n) { m_file->bytes.insert(m_file->bytes.end(), n, 0); }
  void     Named32(const std::string& name, uint32_t v) { Mark(name), U32(v); }
  // A tag in reading order, stored as a little-endian number (its letters reversed on disk).
  void     Tag(const std::string& name, const char* tag) {
    // "MVER" becomes 0x4D564552, which U32 stores low byte first as the letters R, E, V, M.
    Mark(name + ".tag");
    U32((uint32_t)tag[0] << 24 | (uint32_t)tag[1] << 16 | (uint32_t)tag[2] << 8 | (uint32_t)tag[3]);
  }
  // A chunk header whose size is filled in by End.
  uint32_t Begin(const std::string& name, const char* tag) {
    // Returns the place of the first data byte, which the caller hands back to End. The size stays
    // 0 until then.
    Tag(name, tag);
    Mark(name + ".size");
    U32(0);
    return Pos();
  }
  void     End(const std::string& name, uint32_t dataStart) {
    // The size leaves out the 8 bytes of tag and size. The name must be the one given to Begin,
    // through a Writer with the same prefix, since the size field is found by name. The copy uses
    // the host's byte order, which agrees with U32 on a little-endian machine.
    uint32_t size = Pos() - dataStart;
    std::memcpy(&m_file->bytes[m_file->at[m_prefix + name + ".size"]], &size, 4);
  }
  void     Patch32(uint32_t at, uint32_t v) { std::memcpy(&m_file->bytes[at], &v, 4); }

private:
  MapGenFile* m_file;
  std::string m_prefix;
};

uint32_t Token(const char* tag) {
  return (uint32_t)tag[0] << 24 | (uint32_t)tag[1] << 16 | (uint32_t)tag[2] << 8 | (uint32_t)tag[3];
}

// Each name ends in a zero byte: {"ab", "c"} makes 5 data bytes. An empty list still writes the
// chunk, with size 0.
void Names(Writer& w, const char* tag, const std::vector<std::string>& names) {
  uint32_t start = w.Begin(tag, tag);
  for (const std::string& name : names) {
    for (char c : name)
      w.U8((uint8_t)c);
    w.U8(0);
  }
  w.End(tag, start);
}

// 8 bytes of ids, 48 of floats and 8 of 16-bit values make the 64. With several placements in one
// area, "nameIndex" and "uniqueId" name the last one's fields.
void MapObj(Writer& w, const MapGenMapObj& m) {
  w.Named32("nameIndex", m.nameIndex);
  w.Named32("uniqueId", m.uniqueId);
  for (float v : m.pos) w.F32(v);
  for (float v : m.rot) w.F32(v);
  for (float v : m.lo) w.F32(v);
  for (float v : m.hi) w.F32(v);
  w.U16(0);
  w.U16(m.doodadSet);
  w.U16(m.nameSet);
  w.U16(0);
}

void Doodad(Writer& w, const MapGenDoodad& d) {
  w.U32(d.nameIndex);
  w.U32(d.uniqueId);
  for (float v : d.pos) w.F32(v);
  for (float v : d.rot) w.F32(v);
  w.U16(d.scale);
  w.U16(0);
}

// A chunk record: 'MCNK', the 128-byte header, heights, normals, 'MCLY', 'MCRF', shadow, alpha,
// liquids and sound emitters, back to back.
void Chunk(MapGenFile* file, const std::string& prefix, const MapGenChunk& c) {
  Writer w(file, prefix);
  // The prefix ends in a dot; without it, "area.2080.chunk.5" names the record's first byte.
  file->at[prefix.substr(0, prefix.size() - 1)] = w.Pos();
  // 0x3D is bits 0 and 2 to 5. They are cleared and set again from the parts present, so the flags
  // cannot disagree with the data; the caller's other bits pass through.
  uint32_t flags = c.flags & ~0x3Du;
  if (!c.shadow.empty())
    flags |= 1;
  for (uint32_t i = 0; i < 4; ++i)
    if (!c.liquids[i].empty())
      flags |= 4u << i;
  uint32_t alphaSize = 0;
  for (const MapGenLayer& l : c.layers)
    alphaSize += (uint32_t)l.alpha.size();
  uint32_t start = w.Begin("MCNK", "MCNK");
  uint32_t header = w.Pos();
  w.Named32("flags", flags);
  w.Named32("indexX", c.indexX);
  w.Named32("indexY", c.indexY);
  w.U32(0);
  w.Named32("nLayers", (uint32_t)c.layers.size());
  w.Named32("nDoodadRefs", (uint32_t)c.doodadRefs.size());
  w.Zeros(20);
  w.Named32("alphaSize", alphaSize);
  w.U32(0);
  w.Named32("shadowSize", (uint32_t)c.shadow.size());
  w.Named32("areaId", c.areaId);
  w.Named32("nMapObjRefs", (uint32_t)c.mapObjRefs.size());
  w.Mark("holes");
  w.U16(c.holes);
  w.U16(0);
  for (uint16_t v : c.dominant) w.U16(v);
  for (uint8_t v : c.noClutter) w.U8(v);
  w.U32(0);
  w.Named32("nSoundEmitters", (uint32_t)c.emitters.size());
  w.Zeros(28);
  // A wrong length is only reported; the record is still written.
  if (w.Pos() - header != 128)
    std::fprintf(stderr, "mapgen: chunk header of %u bytes\n", w.Pos() - header);
  w.Mark("heights");
  for (float h : c.heights) w.F32(h);
  w.Mark("normals");
  for (int8_t n : c.normals) w.U8((uint8_t)n);
  // 145 normals of 3 bytes are 435; the padding brings them to 448.
  w.Zeros(13);
  uint32_t mcly = w.Begin("MCLY", "MCLY");
  uint32_t alphaOffset = 0;
  for (const MapGenLayer& l : c.layers) {
    w.U32(l.texture);
    w.U32(l.flags);
    // Offsets count from the start of the joined alpha maps. Layers with 0, 2048 and 2048 bytes
    // get 0, 0 and 2048. The loop that writes the maps below must keep this layer order.
    w.U32(l.alpha.empty() ? 0 : alphaOffset);
    w.U32(l.effectId);
    alphaOffset += (uint32_t)l.alpha.size();
  }
  w.End("MCLY", mcly);
  uint32_t mcrf = w.Begin("MCRF", "MCRF");
  // One list holds both kinds, doodads first; only the two counts in the header tell where the
  // second begins.
  for (uint32_t r : c.doodadRefs) w.U32(r);
  for (uint32_t r : c.mapObjRefs) w.U32(r);
  w.End("MCRF", mcrf);
  w.Mark("shadow");
  // From here on the parts carry no tag or size added by this function, so the header's flags,
  // sizes and counts describe them.
  w.Raw(c.shadow);
  w.Mark("alpha");
  for (const MapGenLayer& l : c.layers)
    w.Raw(l.alpha);
  // An empty slot takes no room, so the liquids present follow each other in slot order, matching
  // the flag bits.
  for (uint32_t i = 0; i < 4; ++i)
    if (!c.liquids[i].empty()) {
      w.Mark("liquid." + std::to_string(i));
      w.Raw(c.liquids[i]);
    }
  w.Mark("emitters");
  for (const MapGenBytes& e : c.emitters)
    w.Raw(e);
  w.End("MCNK", start);
  w.Mark("end");
}

// An area record ('MHDR', 'MCIN', 'MTEX', 'MDDF', 'MODF'), then its chunk records; the 'MCIN'
// entries are filled once the chunks are placed.
void Area(MapGenFile* file, uint32_t index, const MapGenArea& a, uint32_t mainEntry) {
  std::string prefix = "area." + std::to_string(index) + ".";
  Writer      w(file, prefix);
  uint32_t    recordStart = w.Pos();
  file->at[prefix.substr(0, prefix.size() - 1)] = recordStart;
  uint32_t mhdr = w.Begin("MHDR", "MHDR");
  const char* fields[6] = {"mcin", "mtex", "unused0", "mddf", "unused1", "modf"};
  for (const char* f : fields)
    w.Named32(std::string("MHDR.") + f, 0);
  w.Zeros(64 - 24);
  w.End("MHDR", mhdr);
  // Stores the current position relative to the first data byte of 'MHDR', so it must run just
  // before the chunk it points to is begun. For "mcin" that gives 64, for "mtex" 64 + 8 + 4096 =
  // 4168.
  auto place = [&](const char* field) { w.Patch32(file->at[prefix + "MHDR." + field], w.Pos() - mhdr); };
  place("mcin");
  uint32_t mcin = w.Begin("MCIN", "MCIN");
  // Entries of chunks the area does not describe stay 0.
  for (uint32_t i = 0; i < 256; ++i) {
    w.Named32("MCIN." + std::to_string(i) + ".offset", 0);
    w.Named32("MCIN." + std::to_string(i) + ".size", 0);
    w.U32(0);
    w.U32(0);
  }
  w.End("MCIN", mcin);
  place("mtex");
  Names(w, "MTEX", a.textures);
  place("mddf");
  uint32_t mddf = w.Begin("MDDF", "MDDF");
  for (const MapGenDoodad& d : a.doodads)
    Doodad(w, d);
  w.End("MDDF", mddf);
  place("modf");
  uint32_t modf = w.Begin("MODF", "MODF");
  for (const MapGenMapObj& m : a.mapObjs)
    MapObj(w, m);
  w.End("MODF", modf);
  // Taken before the chunk records, so the size in 'MAIN' ends with 'MODF' and does not cover
  // them.
  uint32_t recordEnd = w.Pos();
  file->at[prefix + "end"] = recordEnd;
  w.Patch32(mainEntry, recordStart);
  w.Patch32(mainEntry + 4, recordEnd - recordStart);
  // Keys must be below 256 to have an 'MCIN' entry.
  for (const auto& [c, chunk] : a.chunks) {
    std::string chunkPrefix = prefix + "chunk." + std::to_string(c) + ".";
    uint32_t    chunkStart  = w.Pos();
    Chunk(file, chunkPrefix, chunk);
    // Unlike the 'MHDR' offsets, this one counts from the start of the file, and the size below
    // includes the 8 bytes of the 'MCNK' tag and size.
    w.Patch32(file->at[prefix + "MCIN." + std::to_string(c) + ".offset"], chunkStart);
    w.Patch32(file->at[prefix + "MCIN." + std::to_string(c) + ".size"], w.Pos() - chunkStart);
  }
}

}  // namespace

// ---- MapGenFile ----------------------------------------------------------------------------------
uint32_t MapGenFile::Get32(const std::string& field) const {
  // An unknown field, or one running past the end, also reads as 0; Has tells an unknown name from
  // a stored zero.
  uint32_t v = 0;
  auto     it = at.find(field);
  if (it != at.end() && it->second + 4 <= bytes.size())
    std::memcpy(&v, &bytes[it->second], 4);
  return v;
}

// A field that is unknown or runs past the end is reported and the bytes stay unchanged.
void MapGenFile::Set32(const std::string& field, uint32_t value) {
  auto it = at.find(field);
  if (it == at.end() || it->second + 4 > bytes.size()) {
    std::fprintf(stderr, "mapgen: no field %s\n", field.c_str());
    return;
  }
  std::memcpy(&bytes[it->second], &value, 4);
}

void MapGenFile::SetTag(const std::string& field, const char* tag) { Set32(field, Token(tag)); }

// ---- the two files -------------------------------------------------------------------------------
MapGenFile MapGenWriteTable(const MapGenTable& t) {
  MapGenFile file;
  Writer     w(&file, "");
  uint32_t   start = w.Begin("MVER", "MVER");
  w.Named32("MVER.version", t.version);
  w.End("MVER", start);
  start = w.Begin("MPHD", "MPHD");
  w.Named32("MPHD.doodadNames", (uint32_t)t.doodadNames.size());
  w.U32(0);
  w.Named32("MPHD.mapObjNames", (uint32_t)t.mapObjNames.size());
  // Three words and 116 zeros make 128 bytes of data.
  w.Zeros(116);
  w.End("MPHD", start);
  start = w.Begin("MAIN", "MAIN");
  // All 4096 entries are written first so that Area can patch its own by name; areas not described
  // keep offset and size 0.
  for (uint32_t i = 0; i < 4096; ++i) {
    w.Named32("MAIN." + std::to_string(i) + ".offset", 0);
    w.Named32("MAIN." + std::to_string(i) + ".size", 0);
    w.U32(0);
    w.U32(0);
  }
  w.End("MAIN", start);
  Names(w, "MDNM", t.doodadNames);
  Names(w, "MONM", t.mapObjNames);
  if (t.hasMapObj) {
    start = w.Begin("MODF", "MODF");
    // The second prefix names the placement's fields "MODF.nameIndex" and so on, while the chunk's
    // own tag and size belong to `w`, which must also end it.
    Writer placement(&file, "MODF.");
    MapObj(placement, t.mapObj);
    w.End("MODF", start);
  } else if (!t.tagAfterNames.empty()) {
    // Recorded as "after.tag" and "after.size" whatever the tag; the string needs at least four
    // characters.
    start = w.Begin("after", t.tagAfterNames.c_str());
    w.Zeros(64);
    w.End("after", start);
  }
  // Keys must be below 4096, the entries of 'MAIN'.
  for (const auto& [index, area] : t.areas)
    Area(&file, index, area, file.at["MAIN." + std::to_string(index) + ".offset"]);
  return file;
}

MapGenFile MapGenWriteLowDetail(const MapGenLowDetail& low) {
  MapGenFile file;
  Writer     w(&file, "");
  uint32_t   start = w.Begin("MVER", "MVER");
  w.Named32("MVER.version", low.version);
  w.End("MVER", start);
  start = w.Begin("MAOF", "MAOF");
  for (uint32_t i = 0; i < 4096; ++i)
    w.Named32("MAOF." + std::to_string(i), 0);
  w.End("MAOF", start);
  for (const auto& [index, heights] : low.areas) {
    std::string name = "MARE." + std::to_string(index);
    // Points at the tag of the 'MARE' chunk, counted from the start of the file, so it is patched
    // before Begin.
    w.Patch32(file.at["MAOF." + std::to_string(index)], w.Pos());
    start = w.Begin(name, "MARE");
    for (int16_t h : heights)
      w.U16((uint16_t)h);
    w.End(name, start);
  }
  return file;
}

// ---- helpers -------------------------------------------------------------------------------------
MapGenChunk MapGenFlatChunk(uint32_t row, uint32_t column, float height) {
  MapGenChunk c;
  c.indexX = column;
  c.indexY = row;
  c.heights.fill(height);
  for (uint32_t i = 0; i < 145; ++i)
    c.normals[i * 3 + 1] = 127;   // straight up: (a, b, c) = (0, 127, 0)
  return c;
}

// Builds 8 + 81 * 8 + 64 + 84 = 804 bytes. The surface is flat: every vertex lies at maxHeight,
// and minHeight appears only in the leading range.
MapGenBytes MapGenLiquid(float minHeight, float maxHeight, uint8_t tileFlags) {
  MapGenBytes b;
  auto f32 = [&](float v) {
    uint8_t p[4];
    std::memcpy(p, &v, 4);
    b.insert(b.end(), p, p + 4);
  };
  f32(minHeight);
  f32(maxHeight);
  for (uint32_t i = 0; i < 81; ++i) {
    b.insert(b.end(), 4, 0);   // the vertex's two words: colour or depth, then its height
    f32(maxHeight);
  }
  b.insert(b.end(), 64, tileFlags);
  b.insert(b.end(), 4 + 80, 0);   // no flows
  return b;
}

MapGenDoodad MapGenDoodadAt(uint32_t nameIndex, uint32_t uniqueId, float worldX, float worldY, float z) {
  // Placements inside areas store (p0, p1, p2) with world = (17066.666 - p2, 17066.666 - p0, p1).
  MapGenDoodad d;
  d.nameIndex = nameIndex;
  d.uniqueId  = uniqueId;
  // The axes swap as well as flip: world y goes to p0 and world x to p2, so x = 1000 stores p2 =
  // 16066.666.
  d.pos[0]    = 17066.666f - worldY;
  d.pos[1]    = z;
  d.pos[2]    = 17066.666f - worldX;
  return d;
}

bool MapGenWriteFile(const std::string& path, const MapGenBytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failed close counts as failure because
  // buffered bytes may only reach the disk then. A partial file is left in place.
  return std::fclose(f) == 0 && ok;
}
