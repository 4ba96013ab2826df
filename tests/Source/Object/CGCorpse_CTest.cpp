/*
 * Exercises the corpse object in two settings. The first feeds update messages straight to the
 * object manager, with no model files present, and collects the system messages that the corpse
 * code reports. The second enters a generated world through a test peer, so that a corpse loads a
 * real model and stands in real water. In both, a helper sends a create record and then looks the
 * object up by GUID, and the tests read its state from that pointer. The world setting needs its
 * tables, model and map on disk before the client enters.
 */
#include "../ObjectMgrClient/ObjMgrFixture.h"
#include "../WorldFixture.h"
#include "ModelFiles.h"

#include "Common/ClientTables.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "MDLFile/MDLFile.h"
#include "Object/ObjectClient/CGCorpse_C.h"
#include "Services/Texture.h"

#include <algorithm>
#include <cstring>
#include <fstream>

using namespace objtest;

namespace {

// The object manager tests use this GUID as it stands; the world tests add 1, 2 or 3 to it,
// because several corpses live there side by side.
constexpr uint64_t CORPSE = 0xF130000700000001ull;

// Update fields are 32-bit words, so a float travels as its bit pattern: 1.0f becomes 0x3F800000,
// where a plain conversion would store 1. memcpy does this without breaking the aliasing rules.
uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, sizeof u);
  return u;
}

class CGCorpse_CTest : public ObjMgrTest {
protected:
  void SetUp() override {
    ObjMgrTest::SetUp();
    // The callback captures nothing and so can reach only static storage. That list outlives each
    // test, which is why it is emptied here.
    SysMessageSetCallback([](const char* text, int32_t) { s_messages.push_back(text); });
    s_messages.clear();
  }
  void TearDown() override {
    SysMessageSetCallback(nullptr);
    ObjMgrTest::TearDown();
  }
  // Position and facing are given twice with different values: 100 and 2.0 in the movement record,
  // 1.0 and 0.25 in the fields. A test can then tell which source the corpse used. The two fields
  // are written after the caller's, so they replace such values in the argument.
  static CGCorpse_C* Corpse(const Fields& more) {
    testpeer::MoveRecord move;
    move.pos[0] = 100.0f, move.pos[1] = -50.0f, move.pos[2] = 7.5f;
    move.facing = 2.0f;
    Fields f = ObjUpdateBuilder::CreateFields(CORPSE, ID_CORPSE, more);
    f[CORPSE_FIELD_POS_X]  = Bits(1.0f);
    f[CORPSE_FIELD_FACING] = Bits(0.25f);
    ObjUpdateBuilder b;
    b.Create(CORPSE, ID_CORPSE, f, 0, move);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed update the lookup result still goes back, and callers test it for null.
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    return static_cast<CGCorpse_C*>(ClntObjMgrGetObjectPtr(CORPSE));
  }
  // Searching backwards from position 0 can match only at the very start, so this counts messages
  // that begin with the prefix, whatever follows it.
  static size_t Reports(const std::string& prefix) {
    return (size_t)std::count_if(s_messages.begin(), s_messages.end(),
                                 [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
  }
  static inline std::vector<std::string> s_messages;
};

TEST_F(CGCorpse_CTest, LiesWhereTheCreateRecordPutsIt) {
  CGCorpse_C* corpse = Corpse({});
  ASSERT_NE(corpse, nullptr);
  NQuillan::C3Vector at;
  corpse->GetPosition(&at);
  EXPECT_EQ(at.x, 100.0f);
  EXPECT_EQ(at.y, -50.0f);
  EXPECT_EQ(at.z, 7.5f);
  EXPECT_EQ(corpse->GetFacing(), 2.0f);
  EXPECT_EQ(corpse->CanInteract(), 1);
  EXPECT_NE(corpse->m_entity, nullptr);
  // Emptied so that the count below covers only what forgetting the corpse adds.
  s_journal.clear();
  // Forgetting takes away the world entity, which is handed over once to be faded out, but not the
  // object: the same pointer is read afterwards and gets an entity again on reactivation.
  ClntObjMgrForgetObject(0, CORPSE);
  EXPECT_EQ(JournalCount("CGWorldFrame::AddFadeOutObject"), 1u);
  EXPECT_EQ(corpse->m_entity, nullptr);
  ClntObjMgrReactivate(CORPSE);
  EXPECT_NE(corpse->m_entity, nullptr);
}

// The fields pack several values into one word. 200 << 8 puts the race in the second byte
// (0xC800), and 99 << 24 | 1234 puts the inventory type in the top byte above the item's number
// (0x630004D2).
TEST_F(CGCorpse_CTest, BadWireValuesGiveWarningsAndNoAppearance) {
  // Race 200 with no display: the name falls back; inventory type 99 in slot 4 is skipped.
  CGCorpse_C* corpse = Corpse({{CORPSE_FIELD_DISPLAY_ID, 55},
                               {CORPSE_FIELD_BYTES_1, 200u << 8},
                               {CORPSE_FIELD_ITEM + 4, 99u << 24 | 1234}});
  ASSERT_NE(corpse, nullptr);
  EXPECT_EQ(corpse->m_model, nullptr);
  EXPECT_EQ(corpse->m_texComponent, nullptr);
  EXPECT_STREQ(corpse->GetModelFileName(), "NoName");
  // The display warning may come more than once, but the bad item must be reported exactly once.
  EXPECT_GE(Reports("INVALIDPLAYERDISPLAYID|55|200|0"), 1u);
  EXPECT_EQ(Reports("CORPSEITEMBADTYPE|4|99|"), 1u);
}

}  // namespace

// ---- in the world --------------------------------------------------------------------------------
// The client in the world against the test peer, over ground at 0 under water whose surface is
// at 10; corpses of race 1 arrive from the peer and load a model with "Death" and "Drowned".

namespace {

constexpr float    WATER_LEVEL = 10.0f;
constexpr uint32_t DISPLAY     = 10;

class CGCorpse_CWorldTest : public WorldTest {
protected:
  // Order matters: the file, texture and model layers start first, the tables are loaded before
  // the customization code starts, and the model and map files exist before the client enters the
  // world.
  void SetUp() override {
    WorldTest::SetUp();
    AsyncFileReadInitialize();
    TextureInitialize();
    MDLFileInitialize();
    ModelInitialize();
    ClientTablesInstall(ClientDBSharedTables());
    Table(g_chrRacesDB, "ChrRaces.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 1).String("ClientPrefix", "Hu"); });
    Table(g_charTextureVariationsV2DB, "CharTextureVariationsV2.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).Int("RaceID", 1).Int("SexID", 0).Int("SectionID", 0).String("TextureName", "Skin00");
    });
    // Display 10 leads to model row 20, whose name is the file that WriteModel puts on disk. A
    // change to one of the three breaks the chain.
    Table(g_creatureDisplayInfoDB, "CreatureDisplayInfo.dbc",
          [](DbcWriter& w) { w.AddRow().Int("ID", DISPLAY).Int("ModelID", 20); });
    Table(g_creatureModelDataDB, "CreatureModelData.dbc",
          [](DbcWriter& w) { w.AddRow().Int("ID", 20).String("ModelName", "Character\\Corpse.mdx"); });
    CharCustomizationInitialize();
    WriteModel();
    WriteWaterMap();
    Enter();
    CreatePlayer(1.0f, 2.0f, 0.0f, 0.0f);
  }
  // Leaves the world while the modules still run, then stops them, and unloads the tables only
  // after that.
  void TearDown() override {
    ClientLeaveWorld(0, 0, 0);
    ModelDestroy();
    TextureShutdown();
    AsyncFileReadDestroy();
    CharCustomizationDestroy();
    ClientTablesInstall(nullptr);
    for (auto& unload : m_unload)
      unload();
    WorldTest::TearDown();
  }

  // Cuts the 16 characters of "/DBFilesClient/x" off a sample path, leaving the directory above
  // the tables. It goes by length alone, so it relies on that layout.
  std::string Base() {
    std::string base = m_files.Path("x");
    return base.substr(0, base.size() - std::string("/DBFilesClient/x").size());
  }
  // The file has to be written before Load reads it. The unload step keeps a reference to db, so
  // db must live until TearDown; the callers pass global tables.
  template <class T>
  void Table(QorClientDB<T>& db, const char* file, const std::function<void(DbcWriter&)>& fill) {
    DbcWriter w = TableWriter(file);
    fill(w);
    m_files.Put(file, w.Build());
    db.Load();
    m_unload.push_back([&db] { db.Unload(); });
  }
  // The body: "Stand", then "Death" and "Drowned", which stay at their ends as in the game's models.
  void WriteModel() {
    MDLGENDESC desc;
    desc.sequences    = {"Stand", "Death", "Drowned"};
    desc.replaceables = {REPLACEABLE_BODY};
    MDLDATA* data = new MDLDATA;
    MDLGenDescribed(desc, data);
    // Indexes follow the order of desc.sequences: 1 is "Death" and 2 is "Drowned".
    data->sequences.Data()[1].flags |= MDLSEQUENCE_NONLOOPING;
    data->sequences.Data()[2].flags |= MDLSEQUENCE_NONLOOPING;
    CMDLBuffer out;
    CStatus    status;
    bool       written = MDLFileWriteBinaryTo(data, out, &status);
    // Freed before the assertion, which returns from this function on failure.
    delete data;
    ASSERT_TRUE(written);
    std::filesystem::create_directories(Base() + "/Character");
    std::ofstream(Base() + "/Character/Corpse.mdx", std::ios::binary)
        .write(reinterpret_cast<const char*>(out.Data()), (std::streamsize)out.WritePos());
    YFileRescanBaseDir();
  }
  // The map the client enters: its area around the origin under water.
  void WriteWaterMap() {
    MapGenTable table;
    // Walks the 16 by 16 chunks of one area, so c = 35 is row 2, column 3. The area's own index is
    // 31 * 64 + 31 = 2015 in a grid 64 wide.
    for (uint32_t c = 0; c < 256; ++c) {
      MapGenChunk chunk = MapGenFlatChunk(c / 16, c % 16, 0.0f);
      chunk.liquids[0]  = MapGenLiquid(WATER_LEVEL, WATER_LEVEL, 0x00);
      table.areas[31 * 64 + 31].chunks[c] = chunk;
    }
    ASSERT_TRUE(MapGenWriteFile(Base() + "/World/Maps/Azeroth/Azeroth.qdt", MapGenWriteTable(table).bytes));
    YFileRescanBaseDir();
  }
  // A corpse of owner at (1, 2, z), created by the peer; its model loaded.
  CGCorpse_C* Corpse(uint64_t guid, uint64_t owner, float z) {
    // The owner's GUID is split over two fields, low half first, and race 1 sits in the second
    // byte of BYTES_1 to match the race row.
    testpeer::MoveRecord move;
    move.pos[0] = 1.0f, move.pos[1] = 2.0f, move.pos[2] = z;
    testpeer::ObjUpdateBuilder b;
    b.Create(guid, ID_CORPSE,
             testpeer::ObjUpdateBuilder::CreateFields(guid, ID_CORPSE,
                                                      {{CORPSE_FIELD_OWNER, (uint32_t)owner},
                                                       {CORPSE_FIELD_OWNER + 1, (uint32_t)(owner >> 32)},
                                                       {CORPSE_FIELD_DISPLAY_ID, DISPLAY},
                                                       {CORPSE_FIELD_BYTES_1, 1u << 8}}),
             0, move);
    m_peer.Send(testpeer::UPDATE_OBJECT, b.Body());
    // The create message arrives over the connection, so the client is pumped until the object
    // exists. Its model is then loaded in full, since the tests read the current sequence at once.
    EXPECT_TRUE(Pump([&] { return ClntObjMgrGetObjectPtr(guid) != nullptr; }));
    EXPECT_TRUE(ModelFilesLoadAll());
    return static_cast<CGCorpse_C*>(ClntObjMgrGetObjectPtr(guid));
  }

  std::vector<std::function<void()>> m_unload;
};

TEST_F(CGCorpse_CWorldTest, TheWaterAboveTheCorpseChoosesDrownedOrTheEndOfDeath) {
  // Depth is the water above the corpse, so z is 10 - depth: 9.5, 9.3, and 13 for the row above
  // the surface. The first two rows bracket the change between 0.5 and 0.7.
  struct Row {
    float    depth;
    uint32_t sequence;   // of the model's: 1 "Death", 2 "Drowned"
    bool     drowned;
  } rows[] = {{0.5f, 1, false}, {0.7f, 2, true}, {-3.0f, 1, false}};
  uint64_t guid = CORPSE;
  for (const Row& r : rows) {
    CGCorpse_C* corpse = Corpse(++guid, TARGET, WATER_LEVEL - r.depth);
    ASSERT_NE(corpse, nullptr);
    ASSERT_NE(corpse->m_model, nullptr);
    ASSERT_TRUE(ModelIsLoaded(corpse->m_model, 0));
    EXPECT_EQ(ModelGetCurrentSequence(corpse->m_model), r.sequence) << r.depth;
    EXPECT_EQ(corpse->m_drowned != nullptr, r.drowned) << r.depth;
    if (!r.drowned) {
      EXPECT_FLOAT_EQ(ModelGetAnimationProgress(corpse->m_model), 1.0f) << "the death pose's end, " << r.depth;
      continue;
    }
    // Each end of "Drowned" starts it again.
    ModelAdvanceAnimation(corpse->m_model, 1500);
    EXPECT_EQ(ModelGetCurrentSequence(corpse->m_model), 2u);
    // The sequence is marked as not looping, so without a restart it would rest at its end with
    // progress 1.
    EXPECT_LT(ModelGetAnimationProgress(corpse->m_model), 1.0f) << "played again";
  }
}

// Only the player's own corpse answers a right click, with message 451 and its GUID.
TEST_F(CGCorpse_CWorldTest, RightClickingOnlyTheOwnCorpseSends451) {
  CGCorpse_C* other = Corpse(CORPSE + 1, TARGET, 0.0f);
  CGCorpse_C* own   = Corpse(CORPSE + 2, PLAYER, 0.0f);
  ASSERT_TRUE(other && own);
  m_peer.ClearLog();
  // The other player's corpse is clicked first, so a message wrongly sent for it would be the
  // first one read and fail the GUID check.
  other->OnRightClick();
  own->OnRightClick();
  testpeer::Message sent;
  ASSERT_TRUE(m_peer.WaitFor(MSG_CORPSE_RIGHT_CLICK, 2000, &sent));
  testpeer::Reader read(sent.body);
  EXPECT_EQ(read.U64(), CORPSE + 2);
  EXPECT_TRUE(read.AtEnd());
  // Gives a second message time to arrive before the count.
  PumpFor(50);
  EXPECT_EQ(m_peer.Count(MSG_CORPSE_RIGHT_CLICK), 1u);
}

}  // namespace
