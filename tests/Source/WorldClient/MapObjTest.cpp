// Map objects: reading the building, the refusal of damaged files, and the cache with its reads
// and timers.
#include "MapObjFixture.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <functional>

using NQuillan::C3Vector;
using NQuillan::CAaBox;

// The expected values describe the building QmoBuilding returns, and later tests lean on them: two
// groups, two materials, one portal, nine lights, three doodads. The room's 14 polygons have three
// vertices of their own each, hence 42.
TEST_F(MapObjTest, ReadsTheBuilding) {
  CMapObj* m = Load(QmoWrite(QmoBuilding()).bytes);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->IsLoaded());
  EXPECT_EQ(m->groupCount, 2u);
  EXPECT_EQ(m->materialCount, 2u);
  EXPECT_EQ(m->portalCount, 1u);
  EXPECT_EQ(m->portalRefCount, 2u);
  EXPECT_EQ(m->lightCount, 9u);
  EXPECT_EQ(m->doodadSetCount, 2u);
  EXPECT_EQ(m->doodadDefCount, 3u);
  EXPECT_EQ(m->fogCount, 2u);
  EXPECT_EQ(m->convexPlaneCount, 6u);
  EXPECT_EQ(m->mapObjId, 77u);
  EXPECT_EQ(m->ambColor.r, 0x10);
  EXPECT_EQ(m->ambColor.g, 0x20);
  EXPECT_EQ(m->ambColor.b, 0x30);
  EXPECT_EQ(m->GetBounds(), CAaBox(C3Vector(-20, -20, -0.5f), C3Vector(20, 20, 8)));
  EXPECT_STREQ(m->GetGroupName(0), "Outside");
  EXPECT_STREQ(m->GetGroupName(1), "Room");
  CMapObjGroup* room = m->GetGroup(1, 0);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->polyCount, 14u);
  EXPECT_EQ(room->vertexCount, 42u);
  EXPECT_EQ(room->lightmapCount, 1u);
  EXPECT_EQ(room->lightRefCount, 9u);
  EXPECT_EQ(room->doodadRefCount, 3u);
  EXPECT_EQ(room->bspNodeCount, 3u);
  EXPECT_EQ(room->groupId, 101u);
  EXPECT_EQ(room->data, nullptr);   // in the file's block
  EXPECT_TRUE(room->bsp.Nodes() != nullptr && !room->bsp.OwnsArrays());
  EXPECT_EQ(m->GetGroupFlags(0), SMOGROUP_EXTERIOR);
  // Every material's run-time slots start empty; emptiness of the names loads no texture.
  for (uint32_t i = 0; i < m->materialCount; ++i)
    EXPECT_EQ(m->materialList[i].tex1Slot, 0u);
  // Whole-file groups are linked in the list of groups with data; exterior ranges have buffers.
  EXPECT_EQ(m->groupList.Head(), m->GetGroup(0, 0));
  EXPECT_NE(m->GetGroup(0, 0)->vlBufs[0], nullptr);
  // The six planes bound the volume. The point at z 4 lies inside it, while z 9 lies above the
  // box's top at 8.
  EXPECT_TRUE(m->IsInsideConvexVolume(C3Vector(0, 0, 4)));
  EXPECT_FALSE(m->IsInsideConvexVolume(C3Vector(0, 0, 9)));
  EXPECT_EQ(m->GetDoodadSet(0), 0);
  EXPECT_EQ(m->GetDoodadSet(1), 1);
  EXPECT_EQ(m->GetDoodadSet(2), -1);   // in no set
  // There are three placements, so index 3 is one past the last. It gets the same -1 as a
  // placement in no set.
  EXPECT_EQ(m->GetDoodadSet(3), -1);
}

TEST_F(MapObjTest, ReaderVariants) {
  // No MCVP: inside everywhere.
  QmoFile f = QmoBuilding();
  f.writeConvexPlanes = false;
  CMapObj* m = Load(QmoWrite(f).bytes);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->convexPlaneList, nullptr);
  EXPECT_TRUE(m->IsInsideConvexVolume(C3Vector(1000, 1000, 1000)));

  // MOLD sizes: 65544 holds two lightmaps, 65543 one.
  for (uint32_t size : {65544u, 65543u}) {
    QmoFile l = QmoBuilding();
    // 65544 is 2 x 32772, and 32772 is the 32768 bytes of a 256 x 256 DXT1 image plus four. One
    // byte fewer leaves the second record incomplete, and it is not counted.
    l.groups[1].lightmapBytes.resize(size, 0);
    CMapObj* lm = Load(QmoWrite(l).bytes);
    ASSERT_NE(lm, nullptr) << size;
    EXPECT_EQ(lm->GetGroup(1, 0)->lightmapCount, size == 65544 ? 2u : 1u);
  }

  // The portal-BSP chunks are skipped; MOCV after them is read.
  QmoFile p = QmoBuilding();
  p.groups[1].flags |= SMOGROUP_PORTALBSP;
  // The top byte of the colour is its alpha, so 0x11223344 must come back with a = 0x11. A reader
  // that lost its place in the skipped chunks would not find this value at vertex 5.
  p.groups[1].colors[5] = 0x11223344;
  CMapObj* pm = Load(QmoWrite(p).bytes);
  ASSERT_NE(pm, nullptr);
  ASSERT_EQ(pm->GetGroup(1, 0)->colorVertexCount, 42u);
  EXPECT_EQ(pm->GetGroup(1, 0)->colorVertexList[5].a, 0x11);

  // Strings without padding put later chunks off their 4-byte boundary: the block is re-laid.
  QmoFile u = QmoBuilding();
  u.padStrings = false;
  u.groups[1].name = "Room1";
  CMapObj* um = Load(QmoWrite(u).bytes);
  ASSERT_NE(um, nullptr);
  EXPECT_STREQ(um->GetGroupName(1), "Room1");
  // Arrays of the group and of the root are both checked, since an unpadded string block shifts
  // whatever comes after it.
  EXPECT_EQ((uintptr_t)um->GetGroup(1, 0)->vertexList % 4, 0u);
  EXPECT_EQ((uintptr_t)um->materialList % 4, 0u);
  // An aligned pointer alone would not show that the contents moved with it; the first vertex
  // does.
  EXPECT_EQ(um->GetGroup(1, 0)->vertexList[0], C3Vector(-10, -10, 0));

  // No groups: an inverted box.
  QmoFile e = QmoBuilding();
  e.groups.clear();
  // The portal references name groups by index. Left in, they would point past the empty group
  // list, which is itself a reason for refusal (see the "MOPR group" row below).
  e.portalRefs.clear();
  CMapObj* em = Load(QmoWrite(e).bytes);
  ASSERT_NE(em, nullptr);
  // The minimum lies above the maximum on each axis, so the box contains no point, unlike a zero
  // box, which would contain the origin.
  EXPECT_EQ(em->bbox.min, C3Vector(FLT_MAX));
  EXPECT_EQ(em->bbox.max, C3Vector(-FLT_MAX));
}

// Each damaged file is refused through the message path, never read on.
TEST_F(MapObjTest, DamagedFilesAreRefused) {
  // One kind of damage. The test applies edit to the description before QmoWrite and damage to the
  // written bytes after it, then looks for message among those reported.
  struct Row {
    const char*                      name;
    const char*                      message;
    // For wrong values in an otherwise well-formed file: the writer still lays out the chunks
    // around them.
    std::function<void(QmoFile&)>    edit;
    // For faults in the layout itself, such as tags, sizes, offsets and missing bytes, patched at
    // the places the image has recorded.
    std::function<void(QmoImage&)>   damage;
  };
  auto nothing = [](QmoFile&) {};
  auto intact  = [](QmoImage&) {};
  // Many rows use the first index that is out of range, so a check that is off by one shows up:
  // material 2 of 2, polygon 14 of 14, vertex 42 of 42, light 9 of 9, doodad 3 of 3. The "MOBN
  // cycle" row makes node 0 its own child, an index in range that would keep a walk down the tree
  // from ending.
  const Row rows[] = {
      {"version 13", "MAPWRONGVERSION|", [](QmoFile& f) { f.version = 13; }, intact},
      {"MOMO tag", "MAPBADFILE|", nothing, [](QmoImage& i) { i.Put32(i.At("MOMO"), QmoTag("MOMX")); }},
      {"root chunk out of place", "MAPBADFILE|World\\B.qmo|\"(pIffChunk->token==expectedToken)\", expectedToken = ",
       nothing, [](QmoImage& i) { i.Put32(i.At("MOGN"), QMO_MOPV); }},
      {"sub-chunk out of place", "MAPBADFILE|World\\B.qmo|pIffChunk->token=='MONR'", nothing,
       [](QmoImage& i) { i.Put32(i.At("g1.MONR"), QMO_MOTV); }},
      {"MOGP tag", "MAPBADFILE|World\\B.qmo|iffChunk->token=='MOGP'", nothing,
       [](QmoImage& i) { i.Put32(i.At("g0"), QMO_MOPY); }},
      {"chunk size past the end", "MAPBADFILE|", nothing, [](QmoImage& i) { i.Put32(i.At("MOLT") + 4, 0x7FFFFFF0); }},
      {"sub-chunk size past its group", "MAPBADFILE|", nothing,
       [](QmoImage& i) { i.Put32(i.At("g1.MOBA") + 4, 0x10000); }},
      {"MOGI offset past the end", "MAPBADFILE|", nothing,
       [](QmoImage& i) { i.Put32(i.Data("MOGI") + 40, (uint32_t)i.bytes.size() + 8); }},
      {"MOGI size past the end", "MAPBADFILE|", nothing,
       [](QmoImage& i) { i.Put32(i.Data("MOGI") + 44, (uint32_t)i.bytes.size()); }},
      {"MOTX offset past the block", "MAPBADFILE|", [](QmoFile& f) { f.materials[0].texture2 = 4000; }, intact},
      {"MOTX unterminated", "MAPBADFILE|", [](QmoFile& f) {
         f.textures = {"", "Abcd"};   // "\0\0\0\0Abcd\0\0\0\0"
         // Offset 4 is in range and points at "Abcd". The damage step then overwrites the four
         // zero bytes at offset 8, so the name runs to the end of the block without a terminator,
         // and only a check for the terminator can refuse it.
         f.materials[0].texture2 = 4;
       }, [](QmoImage& i) { i.Put32(i.Data("MOTX") + 8, 0x78787878); }},
      {"MOPY material", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].polys[3].materialId = 2; }, intact},
      {"MOBA material", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].batches[1].material = 9; }, intact},
      {"MOBR entry", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].faceRefs[4] = 14; }, intact},
      {"MOBN child", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].nodes[0].posChild = 3; }, intact},
      {"MOBN cycle", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].nodes[0].posChild = 0; }, intact},
      {"bounding box not a number", "MAPBADFILE|",
       [](QmoFile& f) { f.groups[1].bboxMax.x = std::numeric_limits<float>::quiet_NaN(); }, intact},
      {"MOBN leaf range", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].nodes[2].nFaces = 11; }, intact},
      {"MOIN past its range", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].indices[40] = 42; }, intact},
      {"MOBA past its range", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].batches[1].count = 37; }, intact},
      {"MOPR portal", "MAPBADFILE|", [](QmoFile& f) { f.portalRefs[1].portalIndex = 1; }, intact},
      {"MOPR group", "MAPBADFILE|", [](QmoFile& f) { f.portalRefs[1].groupIndex = 2; }, intact},
      {"MOPT past MOPV", "MAPBADFILE|", [](QmoFile& f) { f.portals[0].count = 5; }, intact},
      {"MOLR light", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].lightRefs[8] = 9; }, intact},
      {"MODR doodad", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].doodadRefs[2] = 3; }, intact},
      {"fog index", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].fogs[2] = 2; }, intact},
      {"MLIQ grid past its chunk", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].liquid.verts[1] = 4; }, intact},
      {"MLIQ tiles past the vertices", "MAPBADFILE|", [](QmoFile& f) {
         f.groups[1].liquid.tiles[0] = 3;
         // The tile bytes are resized along with the count, so the refusal comes from tiles
         // reaching past the vertex grid and not from a chunk that is too short.
         f.groups[1].liquid.tileBytes.resize(6, 0);
       }, intact},
      {"MOPY lightmap", "MAPBADFILE|", [](QmoFile& f) { f.groups[1].polys[0].lightmapIndex = 1; }, intact},
      {"MODD name", "MAPBADFILE|", [](QmoFile& f) { f.doodadDefs[0].nameOffset = 999; }, intact},
      {"385 groups", "MAPBADFILE|", [](QmoFile& f) {
         QmoGroup g = f.groups[0];
         // The copies carry no portal references, which leaves the number of groups as the thing
         // under test.
         g.portalCount = 0;
         f.groups.assign(385, g);
       }, intact},
      {"short file", "MAPBADFILE|", nothing, [](QmoImage& i) { i.bytes.resize(12); }},
  };
  for (const Row& r : rows) {
    for (bool synchronous : {true, false}) {
      SCOPED_TRACE(std::string(r.name) + (synchronous ? " (at once)" : " (in the background)"));
      // Each round starts from a fresh building, because edit and damage change what they are
      // given.
      QmoFile f = QmoBuilding();
      r.edit(f);
      QmoImage image = QmoWrite(f);
      r.damage(image);
      // Without this, a message left by an earlier round could satisfy the check below, as most
      // rows share the same tag.
      s_messages.clear();
      CMapObj* m = Load(image.bytes, synchronous);
      if (std::string(r.name) != "short file") {   // refused by the open in both
        // A load at once knows of the failure before it returns and gives null. A background load
        // has already handed out its object when the damage is found.
        EXPECT_EQ(m == nullptr, synchronous);
      }
      EXPECT_TRUE(HasMessage(r.message)) << (s_messages.empty() ? "no message" : s_messages.back());
      // The fixture keeps the object even when Load returned null, so its state after the refusal
      // can be examined in both modes.
      CMapObj* any = m_loaded.back();
      EXPECT_FALSE(any->IsLoaded());
      EXPECT_EQ(any->GetGroup(0, 1), nullptr);
      EXPECT_EQ(any->GetBounds(), CAaBox());
      EXPECT_EQ(any->data, nullptr);
      EXPECT_EQ(any->file, nullptr);
      any->WaitLoad();   // nothing pending: returns at once
    }
  }
}

// A liquid grid with tiles in one direction only holds none: nothing walks the other's count.
TEST_F(MapObjTest, ALiquidWithTilesOneWayOnlyHasNone) {
  QmoFile f = QmoBuilding();
  // The product of the two counts is 0, which agrees with the empty tile bytes, so the chunk is
  // accepted. The reader must then clear both counts: a loop over the first alone would run about
  // four thousand million times.
  f.groups[1].liquid.tiles[0] = 0xF0000000u;
  f.groups[1].liquid.tiles[1] = 0;
  f.groups[1].liquid.tileBytes.clear();
  CMapObj* m = Load(QmoWrite(f).bytes, true);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->IsLoaded());
  CMapObjGroup* g = m->GetGroup(1, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->liquidTiles[0], 0u);
  EXPECT_EQ(g->liquidTiles[1], 0u);
}

TEST_F(MapObjTest, OpenFailures) {
  CMapObj* m = MapMemAllocMapObj();
  m_loaded.push_back(m);
  EXPECT_EQ(m->Read("World\\Missing.qmo"), 0);
  EXPECT_EQ(s_debug.back(), "CMapObj::Read(): Failed to open World\\Missing.qmo\n");
  // The member only says that the read is over; IsLoaded says whether there is data to use. After
  // a failed open the two differ.
  EXPECT_TRUE(m->loaded);
  EXPECT_FALSE(m->IsLoaded());
  // A name too long for the member is a failed open, not a shortened name.
  Put("World\\B.qmo", QmoWrite(QmoBuilding()).bytes);
  // The path is 275 characters long but collapses to World\B.qmo, which exists. The refusal
  // therefore comes from the length and not from a missing file.
  std::string longName = "World\\" + std::string(260, 'x') + "\\..\\B.qmo";
  CMapObj* l = MapMemAllocMapObj();
  m_loaded.push_back(l);
  EXPECT_EQ(l->Read(longName.c_str()), 0);
  // Only the first 36 characters are compared, up to "Worl", which leaves open how the long name
  // itself is printed.
  EXPECT_EQ(s_debug.back().compare(0, 36, "CMapObj::Read(): Failed to open Worl"), 0);
}

TEST_F(MapObjTest, UnreadableBuildingsAreReportedAndLeftOut) {
  std::vector<uint8_t> damaged = QmoWrite(QmoBuilding()).bytes;
  damaged.resize(12);
  Put("World\\Short.qmo", damaged);
  std::vector<uint8_t> wrongToken = QmoWrite(QmoBuilding()).bytes;
  // Flipping the bits of the first byte spoils the file's first tag while its length stays right,
  // so this file fails on its contents, unlike the one cut to 12 bytes.
  wrongToken[0] ^= 0xFF;
  Put("World\\Token.qmo", wrongToken);
  for (const char* name : {"World\\Missing.qmo", "World\\Short.qmo", "World\\Token.qmo"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CMapObj::Create(name), nullptr);
    EXPECT_EQ(s_debug.back(), std::string("CMapObj::Create(): mapObj->Read(\"") + name + "\") failed\n");
    // A failed object must not stay in the cache, where a later Create of the same name could find
    // it.
    EXPECT_EQ(CMapObj::CacheCount(), 0u);
  }
  // The program goes on: a readable building still loads.
  Put("World\\B.qmo", QmoWrite(QmoBuilding()).bytes);
  CMapObj* b = CMapObj::Create("World\\B.qmo");
  ASSERT_NE(b, nullptr);
  b->Release();
}

TEST_F(MapObjTest, CacheByNameIgnoringCaseAndSlashes) {
  Put("World\\A.qmo", QmoWrite(QmoBuilding()).bytes);
  CMapObj* a = CMapObj::Create("World\\A.qmo");
  CMapObj* b = CMapObj::Create("world/a.QMO");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refCount, 2);
  EXPECT_EQ(CMapObj::CacheCount(), 1u);
  a->Release();
  a->Release();
  // The last release does not free the object; it starts the countdown that UpdateAll shortens by
  // frameSeconds.
  EXPECT_EQ(a->timer, MAPOBJ_KEEPALIVE);
  // Revived within 30 s: the same object with its groups.
  CWorld::frameSeconds = 29.0f;
  CMapObj::UpdateAll();
  EXPECT_EQ(CMapObj::Create("WORLD\\A.QMO"), a);
  EXPECT_TRUE(a->IsGroupLoaded(1));
  a->Release();
  // The release above must have restarted the countdown at 30 s. Two frames of 15 s then use it
  // up, and the object goes on the second. Had the 1 s left over from before the revival been
  // kept, the first frame would already have dropped it.
  CWorld::frameSeconds = 15.0f;
  CMapObj::UpdateAll();
  EXPECT_EQ(CMapObj::CacheCount(), 1u);
  CMapObj::UpdateAll();
  EXPECT_EQ(CMapObj::CacheCount(), 0u);
}

TEST_F(MapObjTest, EqualHashesStaySeparate) {
  // Two names of one hash, found by a short search.
  std::string first, second;
  std::vector<std::pair<uint32_t, std::string>> seen;
  // 200000 names form about 2 x 10^10 pairs. Spread evenly over 2^32 hash values, that gives
  // between four and five expected collisions.
  for (uint32_t i = 0; i < 200000 && second.empty(); ++i) {
    std::string name = "W\\" + std::to_string(i) + ".qmo";
    uint32_t    h    = YStrHash(name.c_str(), YSTRHASH_NORMALIZE, 0) & 0xFFFFF;
    (void)h;
    seen.emplace_back(YStrHash(name.c_str(), YSTRHASH_NORMALIZE, 0), name);
  }
  // Sorting puts equal hashes side by side, so comparing each entry with the one before it is
  // enough.
  std::sort(seen.begin(), seen.end());
  for (size_t i = 1; i < seen.size() && second.empty(); ++i)
    if (seen[i].first == seen[i - 1].first) {
      first  = seen[i - 1].second;
      second = seen[i].second;
    }
  ASSERT_FALSE(second.empty()) << "no two names of one hash";
  QmoFile one = QmoBuilding(), two = QmoBuilding();
  // The differing id shows which of the two files an object was read from.
  two.mapObjId = 78;
  Put(first, QmoWrite(one).bytes);
  Put(second, QmoWrite(two).bytes);
  CMapObj* a = CMapObj::Create(first.c_str());
  CMapObj* b = CMapObj::Create(second.c_str());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->hash, b->hash);
  EXPECT_EQ(a->mapObjId, 77u);
  EXPECT_EQ(b->mapObjId, 78u);
  // The lookup has to go on to the name after the hash matches. This call also takes a second
  // reference on b, hence the two releases at the end.
  EXPECT_EQ(CMapObj::Create(second.c_str()), b);
  a->Release();
  b->Release();
  b->Release();
}

TEST_F(MapObjTest, LargeFilesReadTheRootOnly) {
  // The sizes lie on either side of the limit: 0x500000 is 5 MiB, and 0x4FFFFF is one byte less.
  for (uint32_t target : {0x4FFFFFu, 0x500000u}) {
    for (bool synchronous : {true, false}) {
      SCOPED_TRACE(std::to_string(target) + (synchronous ? " at once" : " in the background"));
      QmoFile f         = QmoBuilding();
      uint32_t size     = (uint32_t)QmoWrite(f).bytes.size();
      // The file is written once to learn its size, then again with the difference as padding. The
      // padding sits before the groups, so the root keeps its own size.
      f.padBeforeGroups = target - size;
      QmoImage image    = QmoWrite(f);
      ASSERT_EQ(image.bytes.size(), target);
      // Every round uses the same file name. An object still within its keep-alive time would be
      // returned by Create in place of a read of the new file.
      CMapObj::PurgeUnreferenced();   // the previous round's object
      Put("World\\L.qmo", image.bytes);
      g_mapLoadSynchronous = synchronous;
      CMapObj* m           = CMapObj::Create("World\\L.qmo");
      ASSERT_NE(m, nullptr);
      m->WaitLoad();
      ASSERT_TRUE(m->IsLoaded());
      bool large = target >= MAPOBJ_LARGE_FILE;
      // The root ends with the MOMO chunk: the offset of its data plus the size stored four bytes
      // after its tag.
      uint32_t rootBytes = image.Data("MOMO") + image.Get32(image.At("MOMO") + 4);
      EXPECT_EQ(m->dataSize, large ? rootBytes : target);
      EXPECT_EQ(m->IsGroupLoaded(1), !large);
      // The large file stays open because its groups are read from it later, on demand.
      EXPECT_EQ(m->file != nullptr, large);
      if (!large) {
        m->Release();
        continue;
      }
      EXPECT_EQ(m->GetGroupName(1), nullptr);
      // The group's record is there before its data are, whereas its name arrives with the data.
      EXPECT_NE(m->GetGroup(1, 1), nullptr);
      m->LoadGroup(1);
      // The group's read is pending even in the round that loads at once: g_mapLoadSynchronous
      // does not make LoadGroup wait.
      EXPECT_TRUE(m->IsGroupLoading(1));
      m->WaitLoadGroup(1);
      EXPECT_NE(std::find(s_debug.begin(), s_debug.end(), "CMapObj::WaitLoadGroup(1)\n"), s_debug.end());
      ASSERT_TRUE(m->IsGroupLoaded(1));
      CMapObjGroup* g = m->GetGroup(1, 0);
      EXPECT_NE(g->data, nullptr);
      EXPECT_STREQ(g->name, "Room");
      EXPECT_EQ(g->polyCount, 14u);
      // Away from the camera for 30 s: the group's own data go, the map object stays.
      CWorld::frameSeconds = 30.0f;
      CMapObj::UpdateAll();
      EXPECT_FALSE(m->IsGroupLoaded(1));
      EXPECT_EQ(g->data, nullptr);
      m->WaitLoadGroup(1);   // nothing pending
      m->LoadGroup(1);
      m->WaitLoadGroup(1);
      EXPECT_TRUE(m->IsGroupLoaded(1));
      // The frame time is shared by all map objects, so it goes back to zero before the next
      // round.
      CWorld::frameSeconds = 0.0f;
      m->Release();
    }
  }
}

TEST_F(MapObjTest, AsynchronousReads) {
  Put("World\\C.qmo", QmoWrite(QmoBuilding()).bytes);
  g_mapLoadSynchronous = 0;
  CMapObj* m = CMapObj::Create("World\\C.qmo");
  ASSERT_NE(m, nullptr);
  // Until the read is complete the getters answer with empty values: a default box, a radius of 0
  // and null groups.
  EXPECT_EQ(m->GetBounds(), CAaBox());
  C3Vector c;
  float    r;
  m->GetSphere(&c, &r);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(m->GetGroup(0, 1), nullptr);
  EXPECT_EQ(m->GetGroupInfo(0), nullptr);
  m->WaitLoad();
  EXPECT_NE(std::find(s_debug.begin(), s_debug.end(), "CMapObj::WaitLoad()\n"), s_debug.end());
  ASSERT_TRUE(m->IsLoaded());
  m->GetSphere(&c, &r);
  // The centre's height is (-0.5 + 8) / 2 = 3.75. The radius reaches a corner of the box: half
  // extents 20, 20 and 4.25 give the root of 400 + 400 + 18.0625, about 28.6.
  EXPECT_EQ(c, C3Vector(0, 0, 3.75f));
  EXPECT_NEAR(r, std::sqrt(800.0f + 4.25f * 4.25f), 1e-4);

  // A wrong version read in the background leaves the object unloaded; waiting returns.
  QmoFile v = QmoBuilding();
  v.version = 13;
  Put("World\\D.qmo", QmoWrite(v).bytes);
  CMapObj* d = CMapObj::Create("World\\D.qmo");
  ASSERT_NE(d, nullptr);
  d->WaitLoad();
  EXPECT_TRUE(HasMessage("MAPWRONGVERSION|World\\D.qmo"));
  // The list is emptied so that the next line found is from the second wait, which has nothing to
  // wait for and reports the failure by name.
  s_debug.clear();
  d->WaitLoad();
  EXPECT_EQ(s_debug.back(), "CMapObj::WaitLoad(): World\\D.qmo wrong version\n");
  EXPECT_FALSE(d->IsLoaded());
  EXPECT_FALSE(d->QuerySegment(nullptr, C3Vector(0, 0, 5), C3Vector(0, 0, -5), &r, 0));
  m->Release();
  d->Release();
}

TEST_F(MapObjTest, TexturesAndLightmaps) {
  Put("Textures\\Wall.tga", QmoWallTga());
  Put("World\\T.qmo", QmoWrite(QmoBuilding(true)).bytes);
  CMapObj* m = CMapObj::Create("World\\T.qmo");
  ASSERT_NE(m, nullptr);
  // The third material names a texture but no batch uses it: nothing loaded yet.
  EXPECT_EQ(m->materialList[2].tex1Slot, 0u);
  CMapObjGroup* room = m->GetGroup(1, 0);
  // The device is tried with and without DXT support. The texture's format falls back to RGB565,
  // while the source data remain DXT1 in both passes.
  for (uint32_t dxt : {1u, 0u}) {
    CGxCaps caps = GxCaps();
    caps.m_texFmtDxt = dxt;
    m_device->SetCaps(caps);
    room->LoadLightmaps();
    EXPECT_EQ(room->lightmapTimer, MAPOBJ_KEEPALIVE);
    HTEXTURE tex = room->GetLightmap(0);
    ASSERT_NE(tex, nullptr);
    // The slot holds a 1-based index into the object's table.
    EXPECT_EQ(room->lightmapList[0].texSlot, 1u);
    CGxTex* gx = TextureGetGxTex(tex, 0, nullptr);
    ASSERT_NE(gx, nullptr);
    EXPECT_EQ(gx->m_format, dxt ? GxTex_Dxt1 : GxTex_Rgb565);
    EXPECT_EQ(gx->m_dataFormat, GxTex_Dxt1);
    uint32_t    stride = 0;
    const void* texels = nullptr;
    // Calling the texture's callback by hand shows what an upload would read: the lightmap's own
    // texels, not a copy. The stride counts rows of 4 x 4 blocks: 256 / 4 = 64 blocks of 8 bytes
    // make 512.
    gx->m_userFunc(GxTex_Latch, 256, 256, 0, 0, gx->m_userArg, &stride, &texels);
    EXPECT_EQ(texels, room->lightmapList[0].texels);
    EXPECT_EQ(stride, 512u);
    s_messages.clear();
    // Freeing also gives the table slot back, which is why the second pass finds index 1 again.
    room->FreeLightmaps();
    EXPECT_EQ(room->GetLightmap(0), nullptr);
    EXPECT_TRUE(HasMessage("FREELIGHTMAPS|1"));
  }
  // The lightmap timer runs out in the frame update.
  room->LoadLightmaps();
  CWorld::frameSeconds = 30.0f;
  CMapObj::UpdateAll();
  EXPECT_EQ(room->GetLightmap(0), nullptr);
  EXPECT_TRUE(room->loaded);   // whole-file groups stay
  m->Release();
}

TEST_F(MapObjTest, EmissiveColourFollowsTheGlow) {
  Put("World\\A.qmo", QmoWrite(QmoBuilding()).bytes);
  CMapObj* m = CMapObj::Create("World\\A.qmo");
  ASSERT_NE(m, nullptr);
  // The glow must be set before UpdateAll, which works out the frame's emissive colours. A glow of
  // 0.5 becomes 127 of 255, so the channels 0x80, 0x40 and 0x20 come out as 63, 31 and 15.
  DayNightGetInfo()->light.SetFloat(DNW_GLOW, 0.5f);
  CMapObj::UpdateAll();
  // Material 1 has flag 0x10; emissive 0xFF804020 times 127 >> 8.
  EXPECT_EQ(m->materialList[1].frameEmissive, (uint32_t)((0x80 * 127 >> 8) << 16 | (0x40 * 127 >> 8) << 8 | (0x20 * 127 >> 8)));
  EXPECT_EQ(m->materialList[0].frameEmissive, 0u);
  // The day-night state is shared, so the glow is put back to 1 for whatever runs next.
  DayNightGetInfo()->light.SetFloat(DNW_GLOW, 1.0f);
  m->Release();
}
