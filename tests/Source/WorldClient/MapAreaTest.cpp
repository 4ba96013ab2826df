// Areas: the read of an area record at once and through the reader's four buffers, the parse of
// its chunk table, textures and placements, specular texture names, the purge of a read in each
// of its states, and corrupt records, with the reader's file calls journalled or cut short.
#include "WorldClient/MapArea.h"

#include "MapFileFixture.h"
#include "WorldClient/MapMem.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The reader's reads of the map table, counted, optionally held back or cut short.
std::atomic<int>      s_reads;
// While this is set, a read that reaches HookRead spins there and does not complete. It must be
// cleared before anything waits for the reader to drain.
std::atomic<bool>     s_hold;
std::atomic<uint32_t> s_cutTo;   // 0: whole reads

uint32_t HookSeek(FILE2REC* file, int32_t distance, int32_t* high, uint32_t method) {
  return YFileSetFilePointer(file, distance, high, method);
}
int HookRead(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead, FILEOVERLAPPED* overlapped) {
  // The hold comes before the file test, so texture reads are held back as well, although only
  // table reads are counted and cut below.
  while (s_hold)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (file != MapTestTableFile())   // the texture manager reads through the same calls
    return YFileReadFile(file, buffer, count, bytesRead, overlapped);
  ++s_reads;
  // The cut is loaded once, so the test and the use on the next line agree even if the test thread
  // resets it meanwhile. With a cut of 100, a request for 5000 bytes becomes 100, and a request
  // for 80 stays 80.
  uint32_t cut = s_cutTo;
  return YFileReadFile(file, buffer, cut && cut < count ? cut : count, bytesRead, overlapped);
}
const ASYNCFILEREADPROCS kHook = {HookSeek, HookRead};

class MapAreaTest : public MapFileTest {
protected:
  void SetUp() override {
    MapFileTest::SetUp();
    // The atomics outlive a test, so they are reset before the hooks go in and the first hooked
    // read is neither held nor short.
    s_reads = 0, s_hold = false, s_cutTo = 0;
    AsyncFileReadSetFileProcs(&kHook);
    WriteTexture("Tileset\\A.pxp");
  }
  void TearDown() override {
    // The hold is lifted first, because the wait below could not finish while a read still spins
    // in HookRead.
    s_hold = false;
    AsyncFileReadWaitAll();
    for (CMapArea*& a : m_areas) {
      a->Purge();
      // The table is static and would keep pointing at a freed area in the next test. The bound is
      // the 64 by 64 grid, 4096 cells.
      if (a->index < 4096)
        CMap::areaTable[a->index] = nullptr;
      MapMemFreeArea(a);
    }
    AsyncFileReadSetFileProcs(nullptr);
    MapFileTest::TearDown();
  }
  // Makes an empty area and records it for TearDown to purge and free; Load is left to the test.
  // The index is row times 64 plus column, so 2079 gives indexY 32 and indexX 31.
  CMapArea* NewArea(uint32_t index) {
    CMapArea* a = MapMemAllocArea();
    a->index = index, a->indexY = index / 64, a->indexX = index % 64;
    m_areas.push_back(a);
    return a;
  }
  // Polls until the area is resident or the time runs out.
  bool PollUntilResident(uint32_t index) {
    // An asynchronous area enters the table only from a poll on this thread, so the loop has to
    // poll and not just sleep. 5000 rounds of at least 1 ms give a slow machine about five seconds
    // before the caller sees a failure.
    for (int i = 0; i < 5000 && !CMap::areaTable[index]; ++i) {
      AsyncFileReadPoll(nullptr, nullptr);
      if (!CMap::areaTable[index])
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return CMap::areaTable[index] != nullptr;
  }
  std::vector<CMapArea*> m_areas;
};

// Builds areas 100 to 100 + n - 1, alike except for the unique id of their one doodad, 10 + i.
// Area 104 carries id 14, so a test can tell whose bytes were parsed into which area.
MapGenTable Areas(uint32_t n) {
  MapGenTable t;
  t.doodadNames = {"World\\Tree.mdl"};
  t.mapObjNames = {"World\\House.qmo"};
  for (uint32_t i = 0; i < n; ++i) {
    MapGenArea& a = t.areas[100 + i];
    a.textures    = {"Tileset\\A.pxp"};
    a.doodads.push_back(MapGenDoodadAt(0, 10 + i, 0, 0, 0));
    a.chunks[3] = MapGenFlatChunk(0, 3, 1.0f);
  }
  return t;
}

TEST_F(MapAreaTest, UnderTheLoadFlagTheSampleIsParsedAtOnce) {
  MapGenFile file = MapGenWriteTable(MapGenSampleTable());
  ASSERT_TRUE(OpenTable(file));
  WriteTexture("Tileset\\Testmap\\Grass.pxp");
  WriteTexture("Tileset\\Testmap\\Dirt.pxp");
  g_mapLoadSynchronous = 1;
  for (uint32_t index : {31u * 64 + 31, 32u * 64 + 31}) {
    CMapArea* area = NewArea(index);
    area->Load(&CMap::areaInfo[index]);
    // Checked with no poll in between: the synchronous Load must have parsed the record and
    // registered the area before it returned.
    ASSERT_EQ(CMap::areaTable[index], area);
    EXPECT_EQ(area->asyncObject, nullptr);
    EXPECT_EQ(area->nTextures, 2u);
    EXPECT_EQ(area->texIdTable.Count(), 2u);
    // The generator notes where each record begins and ends under names such as
    // "area.2015.chunk.17". The parsed offset must equal that position, so it counts from the
    // start of the file and not of the area.
    std::string chunk = "area." + std::to_string(index) + ".chunk.17";
    EXPECT_EQ(area->chunkInfo[17].offset, file.at.at(chunk));
    EXPECT_EQ(area->chunkInfo[17].size, file.at.at(chunk + ".end") - file.at.at(chunk));
    EXPECT_EQ(area->chunkInfo[17].flags, 0u);
  }
  EXPECT_EQ(m_areas[0]->doodadDefs.Count(), 1u);   // the tree
  EXPECT_EQ(m_areas[0]->mapObjDefs.Count(), 0u);
  EXPECT_EQ(m_areas[1]->mapObjDefs.Count(), 1u);   // the building
  EXPECT_EQ(m_areas[1]->mapObjDefs[0].uniqueId, 2u);
}

TEST_F(MapAreaTest, TheFifthReadWaitsForABuffer) {
  ASSERT_TRUE(OpenTable(MapGenWriteTable(Areas(5))));
  // Set before the first Load, so no read can finish and the first four areas keep the four
  // buffers while the fifth asks.
  s_hold = true;
  for (uint32_t i = 0; i < 5; ++i)
    NewArea(100 + i)->Load(&CMap::areaInfo[100 + i]);
  CAsyncObject* fifth = m_areas[4]->asyncObject;
  ASSERT_NE(fifth, nullptr);
  // Without a buffer the fifth still has its async object, and the area info refers to it, so a
  // waiting read can be found and purged like a running one.
  EXPECT_EQ(fifth->buffer, nullptr);
  EXPECT_EQ(CMap::areaInfo[104].asyncObject, fifth);
  s_hold = false;
  // The poll that delivers the first completion ran its callbacks before it: the fifth waits.
  bool first = false;
  for (int i = 0; i < 5000 && !first; ++i) {
    AsyncFileReadPoll(nullptr, nullptr);
    for (uint32_t a = 0; a < 4; ++a)
      first |= CMap::areaTable[100 + a] != nullptr;
    if (!first)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(first);
  EXPECT_EQ(fifth->buffer, nullptr);
  // The buffer came free in the poll that completed the first read, so it is this next poll that
  // hands it to the waiting fifth.
  AsyncFileReadPoll(nullptr, nullptr);
  EXPECT_NE(fifth->buffer, nullptr);
  ASSERT_TRUE(PollUntilResident(104));
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(CMap::areaTable[100 + i], m_areas[i]);
    EXPECT_EQ(m_areas[i]->asyncObject, nullptr);
    EXPECT_EQ(CMap::areaInfo[100 + i].asyncObject, nullptr);
    ASSERT_EQ(m_areas[i]->doodadDefs.Count(), 1u);
    EXPECT_EQ(m_areas[i]->doodadDefs[0].uniqueId, 10 + i);   // each its own bytes
  }
  // One table read for each area: waiting for a buffer neither drops a read nor issues it twice.
  EXPECT_EQ(s_reads, 5);
}

TEST_F(MapAreaTest, PurgingAReadInEachStateFreesItOnce) {
  ASSERT_TRUE(OpenTable(MapGenWriteTable(Areas(6))));
  s_hold = true;
  for (uint32_t i = 0; i < 6; ++i)
    NewArea(100 + i)->Load(&CMap::areaInfo[100 + i]);
  // Waiting (the fifth) and queued behind the held one (the fourth).
  m_areas[4]->Purge();
  m_areas[3]->Purge();
  EXPECT_EQ(m_areas[4]->asyncObject, nullptr);
  EXPECT_EQ(CMap::areaInfo[103].asyncObject, nullptr);
  // The sixth takes the buffer the fourth returned.
  AsyncFileReadPoll(nullptr, nullptr);
  ASSERT_NE(m_areas[5]->asyncObject->buffer, nullptr);
  // Every read delivered; the first is purged before a poll completes it.
  s_hold = false;
  // Four reads are expected, for areas 100, 101, 102 and 105; those of 103 and 104 were purged
  // before they began.
  for (int i = 0; i < 5000 && s_reads < 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // HookRead counts a read before performing it, so a count of four does not mean the fourth is
  // done. The pause lets it finish, and would also let an unwanted fifth read show up in the
  // count.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(s_reads, 4);
  m_areas[0]->Purge();
  AsyncFileReadWaitAll();
  // Extra polls give a completion that wrongly survived its purge the chance to run and put its
  // area in the table.
  for (int i = 0; i < 50; ++i)
    AsyncFileReadPoll(nullptr, nullptr);
  EXPECT_EQ(CMap::areaTable[100], nullptr);   // its completion never ran
  EXPECT_EQ(CMap::areaTable[103], nullptr);
  EXPECT_EQ(CMap::areaTable[104], nullptr);
  EXPECT_EQ(CMap::areaTable[101], m_areas[1]);
  EXPECT_EQ(CMap::areaTable[105], m_areas[5]);
  // Every buffer is home: four new reads take one each and none waits.
  for (uint32_t i : {0u, 3u, 4u, 2u}) {
    // Area 102 was left to complete, so it is purged and its table entry cleared before it is
    // loaded again. The other three were purged earlier.
    if (i == 2) {
      m_areas[2]->Purge();
      CMap::areaTable[102] = nullptr;
    }
    m_areas[i]->Load(&CMap::areaInfo[100 + i]);
    EXPECT_NE(m_areas[i]->asyncObject->buffer, nullptr) << i;
  }
}

TEST_F(MapAreaTest, MapObjPlacementsNeedSixtyFourBytes) {
  for (uint32_t size : {63u, 64u, 127u, 128u}) {
    MapGenTable t = Areas(1);
    t.areas[100].mapObjs.resize(2);
    MapGenFile file = MapGenWriteTable(t);
    // Only the declared size changes; two whole placements stay in the file. A trailing part of a
    // record is dropped: 63 bytes give 0 placements, 64 and 127 give 1, and 128 give 2.
    file.Set32("area.100.MODF.size", size);
    ASSERT_TRUE(OpenTable(file));
    g_mapLoadSynchronous = 1;
    // One area serves all four sizes, so it is purged before each Load, which on the first round
    // means purging an area that was never loaded.
    CMapArea* area = m_areas.empty() ? NewArea(100) : m_areas[0];
    area->Purge();
    area->Load(&CMap::areaInfo[100]);
    ASSERT_EQ(CMap::areaTable[100], area);
    EXPECT_EQ(area->mapObjDefs.Count(), size / 64) << size;
  }
}

TEST_F(MapAreaTest, SpecularNamesInsertTheSuffixBeforeTheLastDot) {
  for (const char* name : {"SpecTerrain", "Terrain", "SpecUTerrain", "UTerrain"})
    Write(std::string("Shaders\\Pixel\\") + name + ".pxs", MapTestShaderFile());
  CMap::Shutdown();
  CMap::Initialize();
  CMap::ChooseTerrainShaders(0x18000000);
  ASSERT_TRUE(CMap::EnableSpecularTerrain());
  WriteTexture("Tileset\\a\\b_s.pxp");
  WriteTexture("a.b_s.pxp");
  MapGenTable t = Areas(1);
  // The second name has two dots, which tells the last from the first: the suffix must give
  // "a.b_s.pxp" and not "a_s.b.pxp".
  t.areas[100].textures = {"Tileset\\a\\b.pxp", "a.b.pxp"};
  ASSERT_TRUE(OpenTable(MapGenWriteTable(t)));
  g_mapLoadSynchronous = 1;
  CMapArea* area = NewArea(100);
  area->Load(&CMap::areaInfo[100]);
  ASSERT_EQ(area->texIdTable.Count(), 2u);
  EXPECT_STRCASEEQ(area->texIdTable[0]->name, "Tileset\\a\\b_s.pxp");
  EXPECT_STRCASEEQ(area->texIdTable[1]->name, "a.b_s.pxp");
  // Each name must stop the load with a message matching the text, a regular expression. The long
  // one has 254 + 4 = 258 characters, and with the two of "_s" it reaches 260, which is no longer
  // under the limit.
  struct Row {
    std::string name;
    const char* text;
  } rows[] = {{"Tileset\\nodot", "dot"},
              {std::string(254, 'x') + ".pxp", "YStrLen\\(&fileNames\\[i\\]\\) \\+ YStrLen\\(specExt\\) < 260"}};
  // The reader's worker runs: the child starts afresh rather than from a fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Row& row : rows) {
    MapGenTable bad = Areas(1);
    bad.areas[100].textures = {row.name};
    ASSERT_TRUE(OpenTable(MapGenWriteTable(bad)));
    CMapArea other;
    other.index = 100;
    EXPECT_DEATH(other.Load(&CMap::areaInfo[100]), row.text);
  }
  GTEST_FLAG_SET(death_test_style, "fast");
}

TEST_F(MapAreaTest, CorruptRecordsAreMalformedAndNeverParseStaleBytes) {
  struct Row {
    const char* name;
    void (*damage)(MapGenFile&);
    bool        async;        // through the reader, after another area filled the buffers
    uint32_t    cutTo;        // the hook's short read
    uint32_t    reports, warnings;
  } rows[] = {
      {"MHDR offset past the record", [](MapGenFile& f) { f.Set32("area.101.MHDR.mddf", 0x10000); }, false, 0, 1, 0},
      {"MCIN of 4000 bytes", [](MapGenFile& f) { f.Set32("area.101.MCIN.size", 4000); }, false, 0, 1, 0},
      {"MDDF size past the record", [](MapGenFile& f) { f.Set32("area.101.MDDF.size", 0x7FFFFFFF); }, false, 0, 1, 0},
      {"MCIN entry past the file",
       [](MapGenFile& f) { f.Set32("area.101.MCIN.3.offset", (uint32_t)f.bytes.size() - 10); }, false, 0, 1, 0},
      {"MCIN entry of 15000 bytes", [](MapGenFile& f) { f.Set32("area.101.MCIN.3.size", 15000); }, false, 0, 1, 0},
      {"a read cut short", [](MapGenFile&) {}, true, 100, 1, 0},
      {"a synchronous read past the file",
       [](MapGenFile& f) { f.bytes.resize(f.at.at("area.101") + 64); }, false, 0, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MapGenFile file = MapGenWriteTable(Areas(2));
    row.damage(file);
    MapTestWarnings().clear();
    // Shortening the bytes leaves the recorded positions alone, so a file that ends before the
    // noted end of area 101 marks the row that truncates it.
    bool cutFile = file.bytes.size() < file.at.at("area.101.end");
    if (cutFile) {
      // The table itself refuses an entry past the file; keep the entry to test the read.
      ContinuingReports tableReports;
      OpenTable(file);
    } else {
      ASSERT_TRUE(OpenTable(file));
    }
    for (CMapArea* a : m_areas) {
      a->Purge();
      CMap::areaTable[a->index] = nullptr;
      MapMemFreeArea(a);
    }
    // The records are already freed; left in the list, they would be freed a second time by
    // TearDown.
    m_areas.clear();
    // The good area is loaded first so that its valid record has passed through the reader. If the
    // bad area's short read were parsed regardless, such leftover bytes could pass for a record.
    CMapArea* good = NewArea(100);
    CMapArea* bad  = NewArea(101);
    // The entry is written by hand for every row. It changes nothing where the table accepted it,
    // and puts it back where the table refused it.
    CMap::areaInfo[101].offset = file.at.at("area.101");
    CMap::areaInfo[101].size   = file.at.at("area.101.end") - file.at.at("area.101");
    g_mapLoadSynchronous = row.async ? 0 : 1;
    good->Load(&CMap::areaInfo[100]);
    ASSERT_TRUE(PollUntilResident(100));
    ContinuingReports reports;
    // The cut begins only once the good area is resident, so it shortens the bad area's read
    // alone.
    s_cutTo = row.cutTo;
    bad->Load(&CMap::areaInfo[101]);
    if (row.async)
      for (int i = 0; i < 5000 && bad->asyncObject; ++i) {
        AsyncFileReadPoll(nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    s_cutTo = 0;
    EXPECT_EQ(reports.Count(YERR_ASSERTION), row.reports);
    for (const CapturedReport& r : reports.Reports())
      EXPECT_NE(r.text.find("Malformed map file"), std::string::npos) << r.text;
    EXPECT_EQ(MapTestWarnings().size(), row.warnings);
    EXPECT_EQ(CMap::areaTable[101], nullptr);
    EXPECT_EQ(bad->doodadDefs.Count(), 0u);
    EXPECT_EQ(bad->asyncObject, nullptr);
  }
}

// The chunk entries checked and copied in AVX2 steps and in plain steps give the same outcome:
// refused entries at every place of a step and at both ends, two in one step, the bounds of the
// size and of the end (an end that wraps in 32 bits included), and entries without an offset.
TEST_F(MapAreaTest, WideAndPlainChunkEntriesAgree) {
  MapGenFile     base = MapGenWriteTable(Areas(2));
  // Bounds are built from the file's size: offset end - 10 with size 11 runs one byte past and is
  // refused, while size 10 ends exactly at the end and is accepted. 0xFFFFFF00 + 0x200 wraps to
  // 0x100 in 32 bits and must still be refused.
  const uint32_t end  = (uint32_t)base.bytes.size();
  struct Entry {
    uint32_t index, offset, size;
  };
  struct Row {
    std::vector<Entry> entries;
    bool               ok;
  } rows[] = {
      {{}, true},
      {{{0, end - 10, 11}}, false},
      {{{1, end - 10, 11}}, false},
      {{{3, end - 10, 11}}, false},
      {{{4, end - 10, 11}}, false},
      {{{129, end - 10, 11}}, false},
      {{{252, end - 10, 11}}, false},
      {{{255, end - 10, 11}}, false},
      {{{5, end - 10, 11}, {7, end - 1, 2}}, false},
      {{{6, end - 10, 10}, {255, end - 1, 1}}, true},
      {{{8, 1, 15000}}, false},
      {{{9, 1, 14999}}, true},
      {{{10, 0xFFFFFF00u, 0x200}}, false},
      {{{11, 0, 0xFFFFFFFFu}, {12, 0, 15000}}, true},
  };
  // What one run leaves behind, in a form that compares directly. Each chunk adds four numbers in
  // the order offset, size, flags and async object, so the size of chunk i is at 4 * i + 1.
  struct Outcome {
    bool                  ok;
    size_t                reports;
    std::vector<uint64_t> entries;
  };
  g_mapLoadSynchronous = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entries.empty() ? -1 : (int)row.entries[0].index);
    MapGenFile file = base;
    for (const Entry& e : row.entries) {
      std::string key = "area.101.MCIN." + std::to_string(e.index);
      file.Set32(key + ".offset", e.offset);
      file.Set32(key + ".size", e.size);
    }
    ASSERT_TRUE(OpenTable(file));
    auto run = [&](bool wide) {
      MapSetWideSteps(wide);
      CMapArea*         area = NewArea(101);
      ContinuingReports reports;
      area->Load(&CMap::areaInfo[101]);
      // Wide steps are switched back on straight after the load, so the plain run does not change
      // the mode for later code.
      MapSetWideSteps(true);
      Outcome out{CMap::areaTable[101] == area, reports.Count(YERR_ASSERTION), {}};
      for (const SMChunkInfo& c : area->chunkInfo)
        out.entries.insert(out.entries.end(),
                           {c.offset, c.size, c.flags, (uint64_t)reinterpret_cast<uintptr_t>(c.asyncObject)});
      // The area is purged and its entry cleared so that the second run starts without area 101 in
      // the table; otherwise its result could be the first run's.
      area->Purge();
      CMap::areaTable[101] = nullptr;
      return out;
    };
    Outcome plain = run(false), wide = run(true);
    EXPECT_EQ(plain.ok, row.ok);
    EXPECT_EQ(plain.reports, row.ok ? 0u : 1u);
    EXPECT_EQ(wide.ok, plain.ok);
    EXPECT_EQ(wide.reports, plain.reports);
    // The entries are compared only for accepted records. After a refusal, the two ways need not
    // have copied equally far before stopping.
    if (row.ok) {
      EXPECT_TRUE(wide.entries == plain.entries);
      for (const Entry& e : row.entries)
        EXPECT_EQ(wide.entries[4 * e.index + 1], e.size) << e.index;
    }
  }
}

TEST_F(MapAreaTest, TexturesPastNinetySixAreIgnoredWithOneWarning) {
  MapGenTable t = Areas(1);
  // One name repeated 97 times needs a single texture file, and shows that the limit counts
  // entries rather than distinct textures.
  t.areas[100].textures.assign(97, "Tileset\\A.pxp");
  ASSERT_TRUE(OpenTable(MapGenWriteTable(t)));
  g_mapLoadSynchronous = 1;
  MapTestWarnings().clear();
  CMapArea* area = NewArea(100);
  area->Load(&CMap::areaInfo[100]);
  EXPECT_EQ(CMap::areaTable[100], area);
  EXPECT_EQ(area->texIdTable.Count(), 96u);
  EXPECT_EQ(area->nTextures, 96u);
  ASSERT_EQ(MapTestWarnings().size(), 1u);
  EXPECT_NE(MapTestWarnings()[0].find("T.qdt"), std::string::npos) << MapTestWarnings()[0];
}

}  // namespace
