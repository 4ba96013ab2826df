// The map table and low-detail readers on files of the map writer: the sample's contents, the
// optional parts, every wrong tag, and hostile name blocks, sizes and offsets.
#include "WorldClient/MapLoad.h"

#include "MapFileFixture.h"
#include "YMem.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using MapLoadTest = MapFileTest;

// Smallest table that still fills each name block: two doodad names, one map object name and one
// area. Areas are keyed row * 64 + column, so (33, 31) is entry 33 * 64 + 31 = 2143, the number
// used in the "MAIN.2143" and "area.2143" labels.
MapGenTable SmallTable() {
  MapGenTable t;
  t.doodadNames = {"World\\Tree.mdl", "World\\Bush.mdl"};
  t.mapObjNames = {"World\\House.qmo"};
  // The bare subscript is what adds the area; no content is needed for it to get an entry.
  t.areas[33 * 64 + 31];
  return t;
}

TEST_F(MapLoadTest, SampleCountsNamesAndAreaEntries) {
  MapGenFile file = MapGenWriteTable(MapGenSampleTable());
  ASSERT_TRUE(OpenTable(file));
  EXPECT_EQ(MapGetHeader().nDoodadNames, 1u);
  EXPECT_EQ(MapGetHeader().nMapObjNames, 1u);
  EXPECT_STREQ(MapGetDoodadName(0), "World\\Doodads\\Testmap\\Tree.mdl");
  EXPECT_STREQ(MapGetMapObjName(0), "World\\MapObjects\\Testmap\\Building.qmo");
  // The sample has no global map object, and with a null target the call is used purely as a
  // presence check.
  EXPECT_FALSE(MapGetGlobalMapObjDef(nullptr));
  uint32_t present = 0;
  for (uint32_t i = 0; i < 4096; ++i) {
    const SMAreaInfo& info = CMap::areaInfo[i];
    // The sample's areas are the two by two block (31 .. 32, 31 .. 32), entries 2015, 2016, 2079
    // and 2080. All other entries must have offset 0, which is how an absent area is told apart.
    bool sample = (i / 64 == 31 || i / 64 == 32) && (i % 64 == 31 || i % 64 == 32);
    EXPECT_EQ(info.offset != 0, sample) << i;
    present += info.offset != 0;
    if (sample) {
      EXPECT_EQ(info.offset, file.at.at("area." + std::to_string(i)));
      // The writer labels both ends of each area's data, so the expected size is the distance
      // between the labels and does not depend on the size field under test.
      EXPECT_EQ(info.size, file.at.at("area." + std::to_string(i) + ".end") - info.offset);
    }
  }
  EXPECT_EQ(present, 4u);
}

TEST_F(MapLoadTest, OptionalMapObjAndEmptyNameBlocks) {
  struct Row {
    const char* name;
    bool        hasMapObj;
    // Tag of a chunk written after the name blocks, where the reader looks for MODF. A foreign tag
    // there must count as "no global map object" and not as an error.
    const char* tagAfter;
    bool        noDoodadNames, noMapObjNames;
  } rows[] = {
      {"with MODF", true, "", false, false},
      {"without", false, "", false, false},
      {"another tag", false, "MWMO", false, false},
      {"MDNM of size 0", false, "", true, false},
      {"MONM of size 0", false, "", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MapGenTable t     = SmallTable();
    t.hasMapObj       = row.hasMapObj;
    t.mapObj.uniqueId = 77;
    t.mapObj.pos[1]   = 12.5f;
    t.tagAfterNames   = row.tagAfter;
    if (row.noDoodadNames)
      t.doodadNames.clear();
    if (row.noMapObjNames)
      t.mapObjNames.clear();
    MapGenFile file = MapGenWriteTable(t);
    if (row.noMapObjNames)
      file.Set32("MPHD.mapObjNames", 3);   // counted, but none filled
    // While this object lives, a failed assertion is recorded and the call returns; the death
    // tests below leave it out so that the same kind of failure ends the process.
    ContinuingReports reports;
    ASSERT_TRUE(OpenTable(file));
    SMMapObjDef placement{};
    EXPECT_EQ(MapGetGlobalMapObjDef(&placement), row.hasMapObj);
    if (row.hasMapObj) {
      EXPECT_EQ(placement.uniqueId, 77u);
      EXPECT_EQ(placement.pos[1], 12.5f);
    }
    EXPECT_EQ(MapGetDoodadNameCount(), row.noDoodadNames ? 0u : 2u);
    if (!row.noDoodadNames) {
      EXPECT_STREQ(MapGetDoodadName(1), "World\\Bush.mdl");
    }
    // Opening must have been silent, so that the single report counted below can come from the
    // name lookup alone.
    EXPECT_EQ(reports.Count(YERR_ASSERTION), 0u);
    if (row.noMapObjNames) {
      EXPECT_EQ(MapGetMapObjName(0), nullptr);
      EXPECT_EQ(reports.Count(YERR_ASSERTION), 1u);
    } else {
      EXPECT_STREQ(MapGetMapObjName(0), "World\\House.qmo");
    }
    // Holds for every row: neither an empty name block nor a foreign tag may disturb the area
    // entries.
    EXPECT_EQ(CMap::areaInfo[33 * 64 + 31].offset, file.at.at("area.2143"));
  }
}

TEST_F(MapLoadTest, EveryWrongTagStopsWithItsText) {
  struct Row {
    const char* field;
    const char* text;
  } rows[] = {
      {"MVER.tag", "iffChunk.token=='MVER'"}, {"MPHD.tag", "iffChunk.token=='MPHD'"},
      {"MAIN.tag", "iffChunk.token=='MAIN'"}, {"MDNM.tag", "iffChunk.token=='MDNM'"},
      {"MONM.tag", "iffChunk.token=='MONM'"},
  };
  for (const Row& row : rows) {
    MapGenFile file = MapGenWriteTable(SmallTable());
    file.SetTag(row.field, "XXXX");
    // The table is opened in the death test's child process, so the parent's map state is
    // untouched between rows. One tag is damaged at a time, which means the chunks read before it
    // pass and the stop comes from the tag named in the row.
    EXPECT_DEATH(OpenTable(file), row.text) << row.field;
  }
}

TEST_F(MapLoadTest, AnAreaRecordOfTheBufferSizeStops) {
  MapGenTable t = SmallTable();
  t.areas[0];   // the area under test is not the last record, so its size stays within the file
  MapGenFile file = MapGenWriteTable(t);
  // 0x28000 is the first size the area loader refuses, since its check is strictly "less than";
  // one byte less would pass that check.
  file.Set32("MAIN.0.size", 0x28000);
  // Growing the file by the same 0x28000 bytes keeps offset + size inside it. Otherwise the table
  // reader would already reject the entry, and the check in the area's own Load would not be
  // reached.
  file.bytes.resize(file.bytes.size() + 0x28000);
  ASSERT_TRUE(OpenTable(file));
  CMapArea area;
  EXPECT_DEATH(area.Load(&CMap::areaInfo[0]), "areaInfo->size < 0x28000");
}

// Damage that leaves the chunks walkable must still give a usable table, while a size or offset
// that leads past the file must fail with one report. The area row uses 0x27000, below the
// loader's 0x28000 limit, so the end of the file is the only bound it breaks.
TEST_F(MapLoadTest, HostileNameBlocksAndEntriesStayInside) {
  struct Row {
    const char* name;
    void (*damage)(MapGenFile&);
    bool        readOk;
    // A huge count is limited by the block's size, because a name takes at least one byte. Both
    // names here are 14 characters plus a zero byte, so the block has 30 bytes and 0xFFFFFFFF
    // becomes 30 entries.
    uint32_t    doodadNames;       // entries of the offset table
    const char* lastDoodad;        // the last name found
    uint32_t    reports, warnings;
  } rows[] = {
      {"more names than counted", [](MapGenFile& f) { f.Set32("MPHD.doodadNames", 1); }, true, 1, "World\\Tree.mdl", 0, 1},
      {"last name without its zero byte",
       [](MapGenFile& f) { f.bytes[f.at.at("MONM.tag") - 1] = 'x'; }, true, 2, "World\\Bush.mdlx", 0, 0},
      {"a count of 0xFFFFFFFF", [](MapGenFile& f) { f.Set32("MPHD.doodadNames", 0xFFFFFFFFu); }, true,
       /* capped at the block's bytes */ 30, "World\\Bush.mdl", 0, 0},
      {"a name block past the file", [](MapGenFile& f) { f.Set32("MDNM.size", 0x7FFFFFF0u); }, false, 0, nullptr, 1, 0},
      {"an area entry past the file", [](MapGenFile& f) { f.Set32("MAIN.2143.size", 0x27000); }, false, 0, nullptr, 1, 0},
      {"a file cut inside MAIN", [](MapGenFile& f) { f.bytes.resize(f.at.at("MAIN.100.offset")); }, false, 0, nullptr, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MapGenFile file = MapGenWriteTable(SmallTable());
    row.damage(file);
    // The warnings are kept in one list that outlives a row, so it is emptied before each count.
    MapTestWarnings().clear();
    ContinuingReports reports;
    EXPECT_EQ(OpenTable(file), row.readOk);
    EXPECT_EQ(reports.Count(YERR_ASSERTION), row.reports);
    EXPECT_EQ(MapTestWarnings().size(), row.warnings);
    if (!row.readOk)
      continue;
    EXPECT_EQ(MapGetDoodadNameCount(), row.doodadNames);
    // Index 2 covers two cases: with 1 or 2 entries it lies past the table, with 30 it is an entry
    // that no name filled. Both give null and one report.
    EXPECT_EQ(MapGetDoodadName(2), nullptr);   // only two names found in every case
    EXPECT_EQ(reports.Count(YERR_ASSERTION), 1u);
    // The last filled index is limited by the names found as well as by the table: 30 entries
    // still give min(30, 2) - 1 = 1.
    const char* last = MapGetDoodadName(std::min<uint32_t>(row.doodadNames, 2) - 1);
    if (row.doodadNames >= 2) {
      EXPECT_STREQ(last, row.lastDoodad);
    }
  }
}

// Of several entries past the file, the first is reported by its area; the entries before it are
// taken, it is taken too, and the ones after it keep what the last good table gave them.
TEST_F(MapLoadTest, TheFirstAreaEntryPastTheFileStopsTheTable) {
  MapGenTable table = SmallTable();
  table.areas[40 * 64 + 3];
  MapGenFile good = MapGenWriteTable(table);
  ASSERT_TRUE(OpenTable(good));
  const uint32_t later = 40 * 64 + 3;
  const uint32_t kept  = CMap::areaInfo[later].offset;
  ASSERT_NE(kept, 0u);
  // Read in groups of four, the first bad entries 17, 16, 15 and 4094 sit at places 1, 0, 3 and 2
  // of their group. In the pairs (4094, 4095) and (0, 1) both bad entries share a group, so the
  // lower one has to be picked out within it.
  struct Row { uint32_t first, second; } rows[] = {{17, 31}, {16, 2000}, {15, 4095}, {4094, 4095}, {0, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.first);
    MapGenFile file = good;
    file.Set32("MAIN." + std::to_string(row.first) + ".offset", 0x100);
    file.Set32("MAIN." + std::to_string(row.first) + ".size", 0x7FFFFFFFu);
    file.Set32("MAIN." + std::to_string(row.second) + ".offset", 0xFFFFFFF0u);
    ContinuingReports reports;
    EXPECT_FALSE(OpenTable(file));
    ASSERT_EQ(reports.Count(YERR_ASSERTION), 1u);
    // The colon is part of the search so that "area 1" could not be satisfied by a report about
    // area 17.
    EXPECT_NE(reports.Reports()[0].text.find("area " + std::to_string(row.first) + ":"), std::string::npos)
        << reports.Reports()[0].text;
    EXPECT_EQ(CMap::areaInfo[row.first].offset, 0x100u);
    EXPECT_EQ(CMap::areaInfo[row.first].size, 0x7FFFFFFFu);
    if (row.first < later) {
      EXPECT_EQ(CMap::areaInfo[later].offset, kept);
    }
    // A failed read leaves its bad entry in CMap::areaInfo, so the good table is loaded again
    // before the next row.
    ASSERT_TRUE(OpenTable(good));
  }
}

// The area entries taken four at a time and one at a time agree on every entry, the result and
// the report: tables of random entries (flag words set, which are not taken) inside the file, and
// with entries past it (also by a sum that passes 32 bits) at each place of a step and at the ends.
TEST_F(MapLoadTest, WideAndPlainAreaEntriesAgree) {
  MapGenFile   good = MapGenWriteTable(SmallTable());
  uint32_t     size = (uint32_t)good.bytes.size();
  // The fixed seed gives the same tables on each run, so a failure can be repeated.
  std::mt19937 random(91);
  auto main = [](uint32_t i, const char* field) { return "MAIN." + std::to_string(i) + "." + field; };
  MapGenFile filled = good;
  for (uint32_t i = 0; i < 4096; ++i) {
    // About a third of the entries are present, with offsets from 1 to size - 1; 0 is kept for
    // absent ones.
    uint32_t offset = random() % 3 == 0 ? 1 + random() % (size - 1) : 0;
    filled.Set32(main(i, "offset"), offset);
    // A present entry gets a length from 0 to size - offset, so it may end exactly at the end of
    // the file but not past it. In a file of 100 bytes, offset 40 allows 0 to 60. An absent entry
    // gets any 32-bit length, which must be ignored because its offset is 0.
    filled.Set32(main(i, "size"), offset ? random() % (size - offset + 1) : random());
    uint32_t flags[2] = {(uint32_t)random(), (uint32_t)random()};
    // The two flag words follow the offset and size words, hence the 8 bytes. Random values there
    // would show up in the comparison if one of the two paths copied them.
    std::memcpy(&filled.bytes[filled.at.at(main(i, "offset")) + 8], flags, sizeof(flags));
  }
  struct Case {
    std::vector<uint32_t> past;
    uint32_t              offset, length;
  };
  // The first case damages nothing and must succeed; the single-entry cases then cover each place
  // in the first two groups of four and in the last one.
  std::vector<Case> cases = {{{}, 0, 0}};
  for (uint32_t at : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 2046u, 4092u, 4093u, 4094u, 4095u})
    cases.push_back({{at}, 0x100, size});
  // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would look like a position inside the file; the
  // sum must not be allowed to wrap.
  cases.push_back({{9}, 0xFFFFFFF0u, 0x20});
  // An offset equal to the file size with length 1 is past the end by a single byte, and here two
  // neighbours fail together.
  cases.push_back({{13, 14}, size, 1});
  // Listed in descending order on purpose: the report must name 1000, the lower index, whichever
  // was damaged first.
  cases.push_back({{2001, 1000}, 1, size});
  struct Outcome {
    bool                    ok;
    std::vector<uint8_t>    entries;
    std::vector<std::string> reports;
  };
  auto run = [&](const MapGenFile& file, bool wide) {
    MapSetWideSteps(wide);
    // Both runs start from the same good table. A read that stops early leaves later entries as
    // they were, so without this the comparison would depend on what the previous run left behind.
    EXPECT_TRUE(OpenTable(good));
    ContinuingReports reports;
    Outcome           o;
    o.ok = OpenTable(file);
    // The whole array is copied out because the next OpenTable writes over it.
    o.entries.assign(reinterpret_cast<const uint8_t*>(CMap::areaInfo),
                     reinterpret_cast<const uint8_t*>(CMap::areaInfo) + sizeof(CMap::areaInfo));
    for (const auto& r : reports.Reports())
      o.reports.push_back(r.text);
    // Wide steps are switched back on so that the setting does not leak into later tests.
    MapSetWideSteps(true);
    return o;
  };
  for (const Case& c : cases) {
    MapGenFile file = filled;
    for (uint32_t i : c.past) {
      file.Set32(main(i, "offset"), c.offset);
      file.Set32(main(i, "size"), c.length);
    }
    SCOPED_TRACE(c.past.empty() ? -1 : (int)c.past[0]);
    Outcome plain = run(file, false), wide = run(file, true);
    EXPECT_EQ(plain.ok, c.past.empty());
    EXPECT_EQ(plain.reports.size(), c.past.empty() ? 0u : 1u);
    EXPECT_EQ(wide.ok, plain.ok);
    EXPECT_EQ(wide.reports, plain.reports);
    EXPECT_TRUE(wide.entries == plain.entries);
  }
}

// ---- low detail ------------------------------------------------------------------------------------------
class MapLowDetailTest : public MapFileTest {
protected:
  // The reader takes the directory and the bare name and finds directory\name.qdl itself, so the
  // path written here must match the two arguments below.
  bool Read(const MapGenFile& file) {
    Write("World\\Maps\\T\\T.qdl", file.bytes);
    return MapReadLowDetail("World\\Maps\\T", "T");
  }
};

TEST_F(MapLowDetailTest, RecordsOfTheSample) {
  MapGenLowDetail low = MapGenSampleLowDetail();
  ASSERT_TRUE(Read(MapGenWriteLowDetail(low)));
  uint32_t records = 0;
  for (uint32_t i = 0; i < 4096; ++i)
    records += MapLowDetailTable()[i] != nullptr;
  EXPECT_EQ(records, 16u);
  // The hill's area: the box's z range is that of its 545 heights; x and y span the area.
  CMapAreaLow* hill = MapLowDetailArea(31, 31);
  ASSERT_NE(hill, nullptr);
  const auto& h = low.areas[31 * 64 + 31];
  EXPECT_EQ(hill->bbox.min.z, (float)*std::min_element(h.begin(), h.end()));
  EXPECT_EQ(hill->bbox.max.z, (float)*std::max_element(h.begin(), h.end()));
  EXPECT_GT(hill->bbox.max.z, hill->bbox.min.z + 20.0f);
  // Coordinates fall as the index grows: area 31 begins at 17066.666 - 31 * 533.3333, about
  // 533.33, and ends one area lower, at about 0.
  EXPECT_NEAR(hill->bbox.max.x, 17066.666f - 31 * 533.3333f, 0.01f);
  EXPECT_NEAR(hill->bbox.min.y, 17066.666f - 32 * 533.3333f, 0.01f);
  EXPECT_EQ(hill->origin.z, 0.0f);
  EXPECT_EQ(hill->origin.x, hill->bbox.max.x);
  EXPECT_EQ(hill->skip, 0u);
  EXPECT_EQ(hill->heights[0], (float)h[0]);
  EXPECT_EQ(hill->heights[544], (float)h[544]);
  // The sphere reaches from its centre to the box's corner, so it encloses the box.
  EXPECT_FLOAT_EQ(hill->sphereRadius, (hill->bbox.max - hill->sphereCenter).Mag());
  // Freeing also clears the table's entries, so a lookup afterwards gives null; the hill pointer
  // must not be used past this point.
  MapFreeLowDetail();
  EXPECT_EQ(MapLowDetailArea(31, 31), nullptr);
}

// Records at the edges of the groups the empty entries are passed in, and at both ends of the table.
TEST_F(MapLowDetailTest, RecordsAtEveryPlaceOfTheTable) {
  MapGenLowDetail low;
  // Places on both sides of multiples of 16, such as 15, 16, 17 and 4079, 4080, plus the first and
  // last entries.
  const uint32_t  places[] = {0, 1, 15, 16, 17, 31, 32, 47, 63, 64, 2047, 2048, 4079, 4080, 4094, 4095};
  for (uint32_t i : places)
    low.areas[i].fill((int16_t)i);
  ASSERT_TRUE(Read(MapGenWriteLowDetail(low)));
  for (uint32_t i = 0; i < 4096; ++i) {
    CMapAreaLow* record = MapLowDetailTable()[i];
    ASSERT_EQ(record != nullptr, low.areas.count(i) == 1) << i;
    if (record) {
      // Each record's heights hold its own index, so a record stored under the wrong entry is
      // caught.
      EXPECT_EQ(record->heights[544], (float)i) << i;
    }
  }
}

// The heights in AVX2 steps and in plain steps give the same records: random heights, the least
// and greatest values at the first, middle and last places, in a file larger than the reader's
// window (records in it, across its end and past it).
TEST_F(MapLowDetailTest, WideAndPlainHeightsAgree) {
  MapGenLowDetail low;
  std::mt19937    random(91);
  for (uint32_t i = 0; i < 80; ++i) {
    // 97 is odd and so shares no factor with 4096: the 80 indices are all different and spread
    // over the table.
    std::array<int16_t, 545>& h = low.areas[i * 97 % 4096];
    for (int16_t& v : h)
      v = (int16_t)(random() % 2001) - 1000;
    // 545 heights are 34 runs of 16 and one left over, so 544 lies alone after the last full run,
    // while 15 and 16 sit on either side of a run's border.
    const uint32_t at[] = {0, 15, 16, 300, 543, 544};
    if (i % 4 == 1)
      h[at[i / 4 % 6]] = -32768;
    // With all heights at the lowest value the greatest height is -32768 too, so a maximum that
    // started from 0 in one of the two paths would make the records differ.
    if (i % 4 == 3)
      h.fill(-32768);
    if (i % 4 == 2)
      h[at[(i / 4 + 3) % 6]] = 32767;
  }
  MapGenFile file = MapGenWriteLowDetail(low);
  auto records = [&](bool wide) {
    MapSetWideSteps(wide);
    EXPECT_TRUE(Read(file));
    MapSetWideSteps(true);
    std::vector<std::vector<uint8_t>> out;
    for (uint32_t i = 0; i < 4096; ++i) {
      CMapAreaLow* r = MapLowDetailTable()[i];
      if (!r)
        continue;
      const uint8_t* b = reinterpret_cast<const uint8_t*>(r);
      // Only the bytes laid out before sceneLink are compared; a field added after it would not be
      // covered here.
      out.push_back(std::vector<uint8_t>(b, reinterpret_cast<const uint8_t*>(&r->sceneLink)));
      // Checked against the input as well, since two paths that were wrong in the same way would
      // still agree.
      EXPECT_EQ(r->heights[544], (float)low.areas.at(i)[544]) << i;
    }
    return out;
  };
  std::vector<std::vector<uint8_t>> plain = records(false), wide = records(true);
  EXPECT_EQ(plain.size(), low.areas.size());
  EXPECT_TRUE(plain == wide);
}

TEST_F(MapLowDetailTest, TablesOfTheTwoFilesAreIndependent) {
  MapGenTable table = SmallTable();   // 'MAIN' holds (33, 31) only
  ASSERT_TRUE(OpenTable(MapGenWriteTable(table)));
  MapGenLowDetail low;
  low.areas[2 * 64 + 5].fill(3);
  ASSERT_TRUE(Read(MapGenWriteLowDetail(low)));
  EXPECT_NE(MapLowDetailArea(2, 5), nullptr);
  EXPECT_EQ(CMap::areaInfo[2 * 64 + 5].offset, 0u);
  EXPECT_EQ(MapLowDetailArea(33, 31), nullptr);
  EXPECT_NE(CMap::areaInfo[33 * 64 + 31].offset, 0u);
}

TEST_F(MapLowDetailTest, AMissingFileLeavesEveryEntryEmpty) {
  ContinuingReports reports;
  // A map without a low detail file is a normal case: the read succeeds without a report, unlike a
  // malformed file, which returns false.
  EXPECT_TRUE(MapReadLowDetail("World\\Maps\\None", "None"));
  for (uint32_t i = 0; i < 4096; ++i)
    ASSERT_EQ(MapLowDetailTable()[i], nullptr);
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MapLowDetailTest, WrongVersionsAndTagsStop) {
  struct Row {
    const char* field;
    uint32_t    value;
    // The spacing around == differs between these texts and has to match the reader's assertions
    // exactly. Version 0x0012 is 18, so 17 and 19 test both neighbours.
    const char* text;
  } rows[] = {
      {"MVER.version", 17, "version == 0x0012"},
      {"MVER.version", 19, "version == 0x0012"},
      {"MVER.tag", 0, "iffChunk.token == 'MVER'"},
      {"MAOF.tag", 0, "iffChunk.token=='MAOF'"},
      {"MARE.7.tag", 0, "iffChunk.token == 'MARE'"},
  };
  for (const Row& row : rows) {
    MapGenLowDetail low;
    // The record must exist for the MARE.7.tag row to have a tag to damage.
    low.areas[7].fill(1);
    MapGenFile file = MapGenWriteLowDetail(low);
    file.Set32(row.field, row.value);
    EXPECT_DEATH(Read(file), row.text) << row.field << " " << row.value;
  }
}

TEST_F(MapLowDetailTest, RecordsPastTheFileAreMalformed) {
  struct Row {
    const char* name;
    // Two bytes are one height. Area 9 has no record of its own, so the second row turns an empty
    // entry into an offset past the file; the third ends the file inside the offset table.
    void (*damage)(MapGenFile&);
  } rows[] = {
      {"MARE cut short", [](MapGenFile& f) { f.bytes.resize(f.bytes.size() - 2); }},
      {"MAOF offset past the file", [](MapGenFile& f) { f.Set32("MAOF.9", 0xFFFFFF00u); }},
      {"MAOF cut short", [](MapGenFile& f) { f.bytes.resize(f.at.at("MAOF.4000")); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MapGenLowDetail low;
    low.areas[7].fill(1);
    low.areas[8].fill(2);
    MapGenFile file = MapGenWriteLowDetail(low);
    row.damage(file);
    ContinuingReports reports;
    EXPECT_FALSE(Read(file));
    ASSERT_EQ(reports.Count(YERR_ASSERTION), 1u);
    EXPECT_NE(reports.Reports()[0].text.find("Malformed map file"), std::string::npos) << reports.Reports()[0].text;
    // Releases any records taken before the failure, so the next row does not start with them.
    MapFreeLowDetail();
  }
}

}  // namespace
