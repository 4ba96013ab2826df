/*
 * Checks how a dynamic object takes its place, model, scale, animation and looping sound from its
 * create record and from the spell it names. Tests build the object through an update message, and
 * those about models then hand it a generated one and call UpdateModelReady, which settles scale
 * and sequence. The spell tests first write a chain of small tables and start the sound layer,
 * because the object looks these up while it is being created. One GUID serves all tests, so loops
 * destroy the object before making the next.
 */
#include "Magic/MagicClient/Spell_C.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "../ObjectMgrClient/ObjMgrFixture.h"
#include "../../engine/MDLFile/MDLTestSupport.h"
#include "Source/DB/DBTestFiles.h"

#include "DB/DBClient/ClientDB.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLGen.h"
#include "Model/ModelSections.h"
#include "Object/ObjectClient/CGDynamicObject_C.h"
#include "Os/OsSound.h"
#include "Services/AsyncFileRead.h"
#include "SoundLib/OsSndLib.h"
#include "SoundInterface/SoundInterface.h"
#include "Source/SoundInterface/SoundTestSupport.h"
#include "YLog.h"
#include "gx/Test/CGxDeviceTest.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>

using namespace objtest;

namespace {

constexpr uint64_t DYN    = 0xF130000400000001ull;
constexpr uint32_t SPELL  = 133;
// Shared by the kit's table row and the sound set up in the tests; the two must agree for the
// object to find its sound.
constexpr uint32_t SOUND  = 77;

// Carries the float's bits into a 32-bit field unchanged, which also lets a NaN radius through.
uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, sizeof u);
  return u;
}

class CGDynamicObject_CTest : public ObjMgrTest {
protected:
  void SetUp() override {
    ObjMgrTest::SetUp();
    MDLFileInitialize();
    AsyncFileReadInitialize();
    ModelInitialize();
    SpellInstallHooks();   // the area visuals come from the spell module
  }
  // Takes the spell hooks away first, then lets the base fixture clean up while the model and file
  // layers still run.
  void TearDown() override {
    SpellSetHooks(nullptr);
    ObjMgrTest::TearDown();
    ModelDestroy();
    AsyncFileReadDestroy();
  }
  template <class T>
  void Table(QorClientDB<T>& db, const char* file, const std::function<void(DbcWriter&)>& fill) {
    DbcWriter w = TableWriter(file);
    fill(w);
    std::string error;
    ASSERT_TRUE(w.Write(m_dir.Path(file), &error)) << error;
    // The table was written straight to disk, so the file layer is told to look again before Load
    // asks for it.
    YFileRescanBaseDir();
    db.Load();
    m_unload.push_back([&db] { db.Unload(); });
  }
  // The spell's visual names the effect model and an area kit with an area model and a sound.
  void SpellTables() {
    // The rows link by ID: spell 133 names visual 5, which names effect 6 (the file Fire.mdx) and
    // area kit 7, and the kit names sound 77.
    Table(g_spellDB, "Spell.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", SPELL).Int("SpellVisualID", 5); });
    Table(g_spellVisualDB, "SpellVisual.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 5).Int("Column11", 1).Int("MissileModel", 6).Int("AreaKit", 7);
    });
    Table(g_spellVisualKitDB, "SpellVisualKit.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 7).Int("Column12", 9).Int("SoundID", SOUND);
    });
    Table(g_spellVisualEffectNameDB, "SpellVisualEffectName.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 6).String("FileName", "Spells\\Fire.mdx").Int("Column4", 3);
    });
  }
  // The X field says -5 while the movement record says 10, so a test can see which one wins. Spell
  // 0, the default, gives an object without a model.
  static CGDynamicObject_C* Dynamic(float radius, uint8_t kind, uint32_t spell = 0) {
    testpeer::MoveRecord move;
    move.pos[0] = 10.0f, move.pos[1] = 20.0f, move.pos[2] = 30.0f;
    move.facing = 1.5f;
    Fields f = ObjUpdateBuilder::CreateFields(DYN, ID_DYNAMICOBJECT,
                                              {{DYNAMICOBJECT_RADIUS, Bits(radius)}, {DYNAMICOBJECT_BYTES, kind},
                                               {DYNAMICOBJECT_SPELLID, spell}, {DYNAMICOBJECT_POS_X, Bits(-5.0f)}});
    ObjUpdateBuilder b;
    b.Create(DYN, ID_DYNAMICOBJECT, f, 0, move);
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    return static_cast<CGDynamicObject_C*>(ClntObjMgrGetObjectPtr(DYN));
  }
  // A loaded model of bounding radius 2 with the given sequences of the dynamic-object names.
  HMODEL Model(const std::vector<const char*>& sequences) {
    MDLGENDESC desc;
    desc.sequences.assign(sequences.begin(), sequences.end());
    MDLDATA* data = new MDLDATA;
    MDLGenDescribed(desc, data);
    // Each sequence gets the same bounds as the model, so the radius is 2 whichever one is
    // playing.
    data->model.bounds.radius = 2.0f;
    for (uint32_t i = 0; i < data->sequences.Count(); ++i)
      data->sequences.Data()[i].extent = data->model.bounds;
    CMDLBuffer out;
    CStatus    status;
    EXPECT_TRUE(MDLFileWriteBinaryTo(data, out, &status));
    delete data;
    // The counter gives each model of a test its own file name, so one never stands in for
    // another.
    std::string name = "Dyn" + std::to_string(++m_models) + ".mdx";
    WriteBytes(m_dir.Path("../" + name), out.Data(), out.WritePos());
    YFileRescanBaseDir();
    MODELCREATEPARAMS params;
    params.flags         = 0x8000 | OBJECT_MODEL_OPTIONS;   // at once, with the name table
    params.sequenceNames = g_dynamicObjectAnimNames;
    params.numSequences  = 3;
    HMODEL model = ModelCreate(name.c_str(), &params, &status);
    EXPECT_NE(model, nullptr);
    return model;
  }

  CGxTestDeviceScope                 m_device;
  DBFilesDir                         m_dir;
  uint32_t                           m_models = 0;
  std::vector<std::function<void()>> m_unload;

public:
  // Runs after TearDown, so the tables stay loaded until the modules have stopped. The body also
  // runs before the members are destroyed, while m_dir still exists.
  ~CGDynamicObject_CTest() override {
    for (auto& u : m_unload)
      u();
  }
};

TEST_F(CGDynamicObject_CTest, PlacedAtTheCreateRecordsPosition) {
  CGDynamicObject_C* dyn = Dynamic(8.0f, 0);
  ASSERT_NE(dyn, nullptr);
  NQuillan::C3Vector at;
  dyn->GetPosition(&at);
  EXPECT_EQ(at.x, 10.0f);
  EXPECT_EQ(at.y, 20.0f);
  EXPECT_EQ(at.z, 30.0f);
  EXPECT_EQ(dyn->GetFacing(), 1.5f);
  EXPECT_EQ(dyn->GetScale(), 1.0f) << "until the model is ready";
  EXPECT_EQ(dyn->m_model, nullptr) << "no spell: no model";
}

TEST_F(CGDynamicObject_CTest, ScaleIsTheRadiusOverTheModelsUnlessFixed) {
  // The scale is the object's radius over the model's radius of 2, so 8 gives 4. The fixed and
  // far-sight kinds stay at 1 whatever the radius. NaN gives 0.5, the same as a radius of 1 would.
  // A radius of 1e9 is held at the upper limit and 0 at the lower.
  struct Row {
    float   radius;
    uint8_t kind;
    float   scale;
  } rows[] = {
    {8.0f, 0, 4.0f}, {8.0f, DYNOBJ_KIND_FIXED, 1.0f}, {8.0f, DYNOBJ_KIND_FARSIGHT, 1.0f},
    {NAN, 0, 0.5f},  {1e9f, 0, DYNOBJ_MAX_SCALE},      {0.0f, 0, DYNOBJ_MIN_SCALE},
  };
  for (const Row& r : rows) {
    CGDynamicObject_C* dyn = Dynamic(r.radius, r.kind);
    ASSERT_NE(dyn, nullptr);
    dyn->SetModel(Model({"Stand"}));
    // The scale stays 1 until this call reports the model ready.
    EXPECT_EQ(dyn->UpdateModelReady(), 1);
    EXPECT_FLOAT_EQ(dyn->GetScale(), r.scale) << r.radius << " kind " << (int)r.kind;
    // The next row creates the same GUID again, so this object has to go first.
    ClntObjMgrDestroyObject(DYN);
  }
}

TEST_F(CGDynamicObject_CTest, TheSpellsAreaKitGivesVisualAndLoopingSound) {
  // Tables and sound come before the object, whose visual, sound and model are expected as soon as
  // it has been created.
  SpellTables();
  SoundTestStart(m_dir, {{(int32_t)SOUND, "Loop.wav", 0}});
  CGDynamicObject_C* dyn = Dynamic(6.0f, 0, SPELL);
  ASSERT_NE(dyn, nullptr);
  EXPECT_NE(dyn->m_areaVisual, nullptr) << "the visual's area effect placed at the object";
  ASSERT_NE(dyn->m_sound, nullptr) << "the kit's looping sound";
  EXPECT_TRUE(dyn->m_sound->m_flags & SOUND_LOOPING);
  EXPECT_NE(dyn->m_model, nullptr) << "the effect's model";
  EXPECT_NE(dyn->m_entity, nullptr);
  s_journal.clear();
  // Forgetting drops the entity and the sound but keeps the object, so the same pointer can be
  // checked again after it is reactivated.
  ClntObjMgrForgetObject(0, DYN);
  EXPECT_EQ(dyn->m_entity, nullptr);
  EXPECT_EQ(dyn->m_sound, nullptr);
  ClntObjMgrReactivate(DYN);
  EXPECT_NE(dyn->m_sound, nullptr) << "restarted";
  EXPECT_NE(dyn->m_entity, nullptr);
  // Destroyed while the sound layer is still running, since the object holds one of its sounds.
  ClntObjMgrDestroyObject(DYN);
  SoundTestStop();
}

// "Hold" is played only when the model has no "Stand"; a model with both keeps its first sequence.
TEST_F(CGDynamicObject_CTest, AModelWithHoldButNoStandPlaysHold) {
  // "playing" is an index into the model's own list. With "Hold" alone it is 1; in the other two
  // rows it is 0, which is "Decay" and not "Stand", so having "Stand" only keeps the object from
  // switching.
  struct Row {
    std::vector<const char*> sequences;
    uint32_t                 flags;
    uint32_t                 playing;
  } rows[] = {
    {{"Decay", "Hold"}, DYNOBJ_HAS_HOLD, 1},
    {{"Decay", "Hold", "Stand"}, DYNOBJ_HAS_HOLD | DYNOBJ_HAS_STAND, 0},
    {{"Decay", "Stand"}, DYNOBJ_HAS_STAND, 0},
  };
  for (const Row& r : rows) {
    CGDynamicObject_C* dyn = Dynamic(2.0f, 0);
    ASSERT_NE(dyn, nullptr);
    dyn->SetModel(Model(r.sequences));
    EXPECT_EQ(dyn->UpdateModelReady(), 1);
    EXPECT_EQ(dyn->m_modelFlags, r.flags) << r.sequences.size();
    EXPECT_EQ(ModelGetCurrentSequence(dyn->m_model), r.playing) << r.sequences.size();
    ClntObjMgrDestroyObject(DYN);
  }
}

// The area kit's looping sound runs in the sound layer; leaving range fades it out over three
// seconds, after which the layer frees it.
TEST_F(CGDynamicObject_CTest, DisablingFadesTheLoopingSoundOutOverThreeSeconds) {
  SpellTables();
  SoundTestStart(m_dir, {{(int32_t)SOUND, "Loop.wav", 0}});

  CGDynamicObject_C* dyn = Dynamic(6.0f, 0, SPELL);
  ASSERT_NE(dyn, nullptr);
  // Kept aside because the object clears its own pointer on leaving range while the sound goes on
  // fading in the layer.
  Sound* sound = dyn->m_sound;
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(Sound::GetCategoryCount(0), 1);
  // Moving the clock changes nothing by itself; the Update after it works out the new volume. Full
  // volume is needed here so that the fade starts from 255.
  AdvanceMs(2000);   // the fade-in's end
  Sound::Update();
  EXPECT_EQ(sound->GetVolumeByte(), 255);

  ClntObjMgrForgetObject(0, DYN);
  EXPECT_EQ(dyn->m_sound, nullptr);
  EXPECT_TRUE(sound->IsFadingOut());
  // 1500 of 3000 milliseconds leaves half of 255, about 128, and the tolerance of 2 covers
  // rounding. The next 1600 make 3100 in all, just past the end.
  AdvanceMs(1500);
  Sound::Update();
  EXPECT_NEAR(sound->GetVolumeByte(), 128, 2) << "half way";
  AdvanceMs(1600);
  Sound::Update();
  EXPECT_EQ(Sound::GetCategoryCount(0), 0) << "silent at the fade's end";
  EXPECT_FALSE(sound->IsPlaying());

  ClntObjMgrDestroyObject(DYN);
  SoundTestStop();
}

TEST_F(CGDynamicObject_CTest, MissingRecordsGiveNoNameWithTheirWarning) {
  // Warnings go into the shared journal under "msg:", so JournalCount can find them. No tables are
  // loaded in this test, so spell 999 has no record.
  SysMessageSetCallback([](const char* text, int32_t) { s_journal.push_back(std::string("msg:") + text); });
  CGDynamicObject_C* dyn = Dynamic(1.0f, 0, 999);
  ASSERT_NE(dyn, nullptr);
  EXPECT_STREQ(dyn->GetModelFileName(), "NoName");
  EXPECT_GE(JournalCount("msg:NOSPELLIDFOUND|999"), 1u);
  EXPECT_GE(JournalCount("msg:NOOBJECTFILENAME|0|Dynamic"), 1u);
  // Reset here because this class's TearDown does not do it.
  SysMessageSetCallback(nullptr);
}

}  // namespace
