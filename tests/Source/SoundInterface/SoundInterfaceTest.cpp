// Game sound over the real sound layer on its loopback output: the entry table and file choice,
// volume and pitch, error speech and voice macros, combat and footstep sounds, zone, intro and
// pre-game music on a test clock, doodad and water ambience, reverb and the debug commands.
#include "SoundInterface/SoundAmbience.h"
#include "SoundInterface/SoundCombat.h"
#include "SoundInterface/SoundDebug.h"
#include "SoundInterface/SoundHooks.h"
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundInterfaceInt.h"
#include "SoundInterface/SoundReverb.h"
#include "SoundInterface/SoundSpeech.h"

#include "Source/ConsoleCapture.h"
#include "Source/DB/DBTestFiles.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "Event/EvtApi.h"
#include "FrameScript/FrameScript.h"
#include "Os/Time.h"
#include "Quillan/CMath.h"
#include "Quillan/CRandom.h"
#include "SoundLib/OsAudioOut.h"
#include "tools/wavwrite/WavFixture.h"
#include "YCmd.h"
#include "YStr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using NQuillan::C3Vector;
using NQuillan::CMath;
using NQuillan::CRandom;

namespace {

// The initialiser runs before main, so ALSOFT_DRIVERS names OpenAL Soft's null backend before a
// test can open a device. The last argument of 1 makes setenv replace a value inherited from the
// shell.
const int s_quiet = setenv("ALSOFT_DRIVERS", "null", 1);

// ---- a test clock ------------------------------------------------------------------------------
uint64_t s_clockNs = 0;
// SetUp installs this as the monotonic source, so time seen through it stands still until a test
// calls SetClockMs. The idle handlers get their time from EvtIdleData instead and are stepped
// separately.
uint64_t TestClock() { return s_clockNs; }
// The cast widens ms before the multiplication: SetUp's 1000000 ms is 10^12 ns, far past what 32
// bits hold.
void     SetClockMs(uint32_t ms) { s_clockNs = (uint64_t)ms * 1000000ull; }

// ---- fake objects: game sound only passes them back to the hooks -------------------------------
struct FAKEOBJECT {
  uint64_t guid;
  // The tests give units 0x09, players 0x19 and the item 0x03. Bit 0x08 is what separates a unit
  // from the item, and bit 0x10 a player from a creature.
  uint32_t typeMask;
  C3Vector position;
  // The low byte is the race and the third byte the gender: 0x00020001 is race 1, gender 2.
  uint32_t bytes0;
};

// Holds plain pointers to objects local to a test body and owns none of them. SetUp empties the
// map so that no test can look up an object of an earlier one.
std::map<uint64_t, FAKEOBJECT*> s_objects;
// 0 stands for no player, since no test puts an object under guid 0 and ObjectPtr then returns
// null.
uint64_t                        s_activePlayer = 0;
// The calls that game sound hands on to the unit or player instead of playing them itself, as text
// such as "loop 2" or "vocal 3", in call order.
std::vector<std::string>        s_hookCalls;
// One slot per liquid kind, indexed by the kind's number (0 water, 2 lava, 3 slime). A non-zero
// value means that liquid is near.
uint32_t                        s_liquid[9];
// Three floats for each of the nine liquid slots, so slot n starts at 3 * n.
float                           s_liquidOffsets[27];
// False makes the debug commands work on outdoor chunks; ChunkRecords sets it to reach the indoor
// ones.
bool                            s_inMapObj = false;

// Fake and Obj are an exact pair. A CGObject_C pointer made by Obj really points at a FAKEOBJECT,
// so it may be read only after Fake has turned it back.
FAKEOBJECT*  Fake(CGObject_C* o) { return reinterpret_cast<FAKEOBJECT*>(o); }
CGObject_C*  Obj(FAKEOBJECT& f) { return reinterpret_cast<CGObject_C*>(&f); }

// The hooks are plain function pointers, which a lambda converts to only when it captures nothing.
// That is why everything they read or record lives in the statics above.
SOUNDHOOKS TestHooks() {
  // The empty braces zero the struct, so a hook that is not assigned below is null.
  SOUNDHOOKS h = {};
  h.ObjectPtr = [](uint64_t guid) -> CGObject_C* {
    auto it = s_objects.find(guid);
    return it == s_objects.end() ? nullptr : reinterpret_cast<CGObject_C*>(it->second);
  };
  h.ActivePlayer      = [] { return s_activePlayer; };
  h.ObjectGUID        = [](CGObject_C* o) { return Fake(o)->guid; };
  h.ObjectTypeMask    = [](CGObject_C* o) { return Fake(o)->typeMask; };
  h.ObjectPosition    = [](CGObject_C* o, C3Vector* p) { *p = Fake(o)->position; };
  h.ObjectEntity      = [](CGObject_C* o) { return reinterpret_cast<CMapEntity*>(o); };
  h.UnitBytes0        = [](CGObject_C* o) { return Fake(o)->bytes0; };
  h.UnitPlayLoopSound = [](CGObject_C*, uint32_t e) { s_hookCalls.push_back("loop " + std::to_string(e)); };
  h.PlayerPlayVocal   = [](CGObject_C*, uint32_t c) { s_hookCalls.push_back("vocal " + std::to_string(c)); };
  // The zone is in the upper 16 bits and the subzone in the lower. Left of x = 100 the id is zone
  // 5, subzone 7 (327687 in decimal), elsewhere zone 6, subzone 1, so moving the player's x past
  // 100 changes the chunk.
  h.WorldGetAreaId    = [](float x, float) -> uint32_t { return x < 100.0f ? 0x00050007u : 0x00060001u; };
  h.WorldIsEntityInMapObj = [](CMapEntity*) { return s_inMapObj; };
  // The name carries a full path on purpose: ChunkRecords expects only "Inn.qmo" of it in the
  // indoor chunk key, joined to the camera group as "Inn.qmo_Cellar".
  h.WorldMapObjFileName   = [](CMapEntity*, const char** name) {
    *name = "World\\Buildings\\Inn.qmo";
    return true;
  };
  h.WorldCameraGroupName   = [] { return "Cellar"; };
  h.WorldQueryLiquidSounds = [](CMapEntity*, uint32_t slots[9], float, float* offsets) {
    for (int i = 0; i < 9; ++i)
      slots[i] = s_liquid[i];
    for (int i = 0; i < 27; ++i)
      offsets[i] = s_liquidOffsets[i];
    return true;
  };
  h.GlueIsInitialized = [] { return 1; };
  h.GlueIsSuspended   = [] { return 0; };
  return h;
}

// ---- the sound layer's records -------------------------------------------------------------------
std::vector<Sound*> Live() {
  // A snapshot of the list. Callers may release sounds while they loop over it, which would
  // disturb a direct walk through GetNext.
  std::vector<Sound*> all;
  for (Sound* s = Sound::GetFirst(); s; s = Sound::GetNext(s))
    all.push_back(s);
  return all;
}

// Tests recognise a playing file by comparing this with m_nameHash, so the flag and seed have to
// be the ones the sound layer hashes with.
uint32_t Hash(const std::string& path) { return YStrHash(path.c_str(), YSTRHASH_NORMALIZE, 0); }

// Releases every sound that nothing in game sound holds.
void ReleaseAllOneShots() {
  // Sounds flagged SOUND_KEEP are skipped because game sound still holds pointers to them, such as
  // the zone track or a fading-in loop. The pointer passed to Release is the loop's own copy.
  for (Sound* s : Live())
    if (!(s->m_flags & SOUND_KEEP))
      Sound::Release(&s);
}

// A seed of the shared generator whose next draw over `range` gives `value`.
uint32_t SeedFor(uint32_t range, uint32_t value) {
  // There is no upper limit on the search, so value must be one that MulHigh can give for range.
  // For the 31 steps used by the variation test that is 0 to 30.
  for (uint32_t seed = 1;; ++seed) {
    // A fresh generator for each candidate means that the very first draw is tested, the one a
    // caller gets right after seeding g_random.
    CRandom r(seed);
    if (CMath::MulHigh(range, r.Next()) == value)
      return seed;
  }
}

EvtIdleData Idle(uint32_t now, float seconds = 0.016f) { return EvtIdleData{seconds, now}; }

// ---- the fixture ---------------------------------------------------------------------------------
class GameSound : public ::testing::Test {
protected:
  // Prepares files, statics, clock and hooks but starts nothing. Table rows must be added between
  // this and Start, which writes the tables out.
  void SetUp() override {
    (void)s_quiet;
    // The sound folder is a sibling of the table folder, so that the "Sound" directory named by
    // the entries is found under the common parent.
    std::filesystem::create_directories(m_files.Path("../Sound"));
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "music", "line0", "line1", "angry0", "angry1"}) {
      // All files hold the same tone, 22050 samples at 22050 Hz or one second, and differ by name
      // only. The rate matters too: the random pitch test expects frequencies worked out from
      // 22050.
      std::vector<int16_t> tone = WavFixture::Sine(22050, 440.0f, 22050);
      WavFixture::Bytes    wav  = WavFixture::Pcm16(tone, 1, 22050);
      // The stream is a temporary, closed and flushed at the end of the statement, so the file is
      // complete before a test opens it.
      std::ofstream(m_files.Path(std::string("../Sound/") + name + ".wav"), std::ios::binary)
          .write((const char*)wav.data(), (std::streamsize)wav.size());
    }
    s_objects.clear();
    s_activePlayer = 0;
    s_hookCalls.clear();
    s_inMapObj = false;
    for (uint32_t& s : s_liquid)
      s = 0;
    for (float& f : s_liquidOffsets)
      f = 0.0f;
    // The music and reverb tests count from this start of 1000000 ms, for instance when they give
    // a fade's half-way time as 1000000 + 1000.
    SetClockMs(1000000);
    // Installed before Start, so that no start time is taken from the real clock and later
    // compared with the test's.
    OsTimeSetMonotonicSource(TestClock);
    SoundSetHooks(nullptr);
    SOUNDHOOKS hooks = TestHooks();
    SoundSetHooks(&hooks);
  }
  void TearDown() override {
    // Start sets the flag, so a test that ends before it does not shut down systems that were
    // never brought up. The sound interface goes first, as it uses the variables, commands and
    // tables destroyed after it.
    if (m_started) {
      SoundInterfaceShutdown();
      CVarDestroy();
      ConsoleCommandDestroy();
      ClientDBDestroy();
    }
    SoundSetHooks(nullptr);
    OsTimeSetMonotonicSource(nullptr);
    // RandomVolumeAndPitch seeds the generator shared by the whole program; a fixed seed here
    // keeps its last state from reaching the next test.
    NQuillan::g_random.Seed(0);
  }

  // Gives a new row of the named table and creates the table's writer on first use. The row is
  // returned by reference so that fields can be chained, and the tests finish each row before they
  // ask for another.
  DbcRow& Row(const char* file) {
    auto it = m_tables.find(file);
    if (it == m_tables.end())
      it = m_tables.emplace(file, TableWriter(file)).first;
    return it->second.AddRow();
  }
  // A SoundEntries row with the files (empty names skipped in the table too) and weights.
  DbcRow& Entry(int32_t id, std::vector<std::pair<std::string, int32_t>> files, uint32_t flags = 0,
                float volume = 1.0f) {
    // The returned row lets a test override these defaults: a later set of the same field wins, as
    // when TableShapeAndBuckets turns the cutoff of 100 into 30.
    DbcRow& r = Row("SoundEntries.dbc");
    r.Int("ID", id).Int("SoundType", 0).Int("Flags", flags).Float("Volume", volume);
    r.String("DirectoryBase", "Sound").Float("MinDistance", 8.0f).Float("DistanceCutoff", 100.0f);
    // -1 means no per-sample reverb record; the Reverb test shows that looking up -1 gives null.
    r.Int("SoundSamplePrefsID", -1);
    // Name and weight go in the same slot k. Empty names keep their slot, which is how tests build
    // an entry whose first usable file is not in slot 0.
    for (uint32_t k = 0; k < files.size(); ++k)
      r.String("File", k, files[k].first).Int("Freq", k, files[k].second);
    return r;
  }
  // Turns the collected rows into table files and then starts the systems in order of need:
  // tables, console commands, variables, sound. Rows added after this call have no effect on the
  // files.
  void Start(bool noSoundCVarsOnly = false) {
    std::map<std::string, std::vector<uint8_t>> replaced;
    for (auto& [file, writer] : m_tables)
      replaced[file] = writer.Build();
    m_files.PutSampleSet(replaced);
    ClientDBInitialize();
    ConsoleCommandInitialize();
    CVarInitialize("Config.qtf");
    // Registered ahead of SoundInterfaceInitialize, so the output choice is already in place when
    // the sound layer starts. Its category 7 is the one VariablesInOrderAndShutdown expects of the
    // other sound variables.
    CVarRegister("SoundOutputSystem", nullptr, 0, "12", nullptr, 7, false, nullptr);
    // Set before the sound start, so TearDown takes the tables, console and variables down again
    // from here on.
    m_started = true;
    if (!noSoundCVarsOnly)
      SoundInterfaceInitialize();
    // Tests count live sounds, so whatever start-up may have left playing is dropped first.
    ReleaseAllOneShots();
  }
  // The file (its base name) a 2-D play of the entry started; "" when none.
  std::string Played(int32_t entry, int32_t fileIndex = -1) {
    // Clearing the one-shots first does two things: the new sound becomes the only one
    // NameOfNewest can find, and a unique entry is not refused because of its own earlier copy.
    ReleaseAllOneShots();
    if (!SoundInterfacePlaySound2D(entry, fileIndex))
      return "";
    return NameOfNewest();
  }
  // Takes the first live sound that is not kept, so it means the newest only when the earlier
  // one-shots were released before the play. "?" tells a sound with an unlisted file from no sound
  // at all.
  std::string NameOfNewest() {
    for (Sound* s : Live()) {
      if (s->m_flags & SOUND_KEEP)
        continue;
      for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "music", "line0", "line1", "angry0", "angry1"})
        if (s->m_nameHash == Hash(std::string("Sound\\") + name + ".wav"))
          return name;
      return "?";
    }
    return "";
  }
  // A script's error text, "" when it ran.
  std::string Script(const std::string& code) {
    // Runs in the script engine's shared context, so FrameScript_Initialize must have been called
    // first.
    lua_State* L = FrameScript_GetContext();
    // A failed load and a failed call both leave one error value on the stack, so one branch
    // serves both; the call is not tried when the load failed.
    if (luaL_loadbuffer(L, code.c_str(), code.size(), "test") || lua_pcall(L, 0, 0, 0)) {
      // lua_tostring gives null for an error value that is neither string nor number, hence the
      // "?". The text is copied before the pop, after which Lua may collect it.
      std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
      lua_pop(L, 1);
      return error;
    }
    return "";
  }
  // Calls the command's handler directly, past the console's own line parsing. A null arguments
  // pointer stands for a command typed without any.
  void Run(const char* command, const char* arguments) {
    CONSOLECOMMAND* c = ConsoleCommandFind(command);
    // A fatal assertion ends only this helper, so the null handler is not called but the test that
    // used Run goes on.
    ASSERT_NE(c, nullptr) << command;
    c->m_handler(command, arguments);
  }

  DBFilesDir                       m_files;
  std::map<std::string, DbcWriter> m_tables;
  // Tells TearDown whether Start got as far as bringing up the console, variables and tables.
  bool                             m_started = false;
};

// ---- the entry table and file choice ------------------------------------------------------------
TEST_F(GameSound, FileChoice) {
  Entry(1, {{"a.wav", 1}, {"b.wav", 1}, {"c.wav", 1}});
  Entry(2, {{"a.wav", 1}, {"b.wav", 3}});
  Entry(3, {{"", 0}, {"d.wav", 4}});
  Entry(4, {{"", 5}, {"e.wav", 0}, {"f.wav", 2}});
  Entry(5, {{"a.wav", 1}});
  Entry(5, {{"b.wav", 1}});                        // a later row of the same id
  Entry(7, {{"a.wav", -1}, {"b.wav", 1}});         // a huge weight must not wrap the total to 0
  // Built without Entry because it needs a name, a sound type of 2 and a directory that already
  // ends in a separator.
  Row("SoundEntries.dbc").Int("ID", 6).Int("SoundType", 2).String("Name", "MyButtonClick")
      .String("File", 0, "g.wav").Int("Freq", 0, 1).String("DirectoryBase", "Sound\\").Float("Volume", 1.0f);
  Start();

  // Even weights: each file once per three plays, over several cycles.
  for (int cycle = 0; cycle < 4; ++cycle) {
    // The order within a cycle is left open, so the three names are sorted and only the set is
    // compared. A repeated file within a cycle would show up as a missing one.
    std::vector<std::string> seen = {Played(1), Played(1), Played(1)};
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"})) << "cycle " << cycle;
  }
  // A given index plays it and restarts the cycle; past the end plays the last file.
  EXPECT_EQ(Played(1, 1), "b");
  std::vector<std::string> after = {Played(1), Played(1), Played(1)};
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Played(1, 7), "c");

  // Weights 1 and 3: about one in four plays the first file.
  SOUNDDEFINITION* weighted = SoundInterfaceGetSoundDefinition(2);
  ASSERT_NE(weighted, nullptr);
  EXPECT_EQ(weighted->evenlyWeighted, 0u);
  int first = 0;
  // Asks the definition directly, which tests the weighting 4000 times without starting a sound
  // each time.
  for (int i = 0; i < 4000; ++i)
    first += std::string(weighted->ChooseFile(-1)) == "Sound\\a.wav";
  // The expected count is 4000 x 1/4 = 1000 with a standard deviation of about 27, so limits 150
  // away hold for practically any seed.
  EXPECT_GT(first, 850);
  EXPECT_LT(first, 1150);

  // A lone file in slot 1 is not evenly weighted and still always plays.
  EXPECT_EQ(SoundInterfaceGetSoundDefinition(3)->evenlyWeighted, 0u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Played(3), "d");
  // An empty name or a zero weight adds no file.
  EXPECT_EQ(SoundInterfaceGetFileCount(4), 1u);
  EXPECT_EQ(Played(4), "f");
  // Of two rows with one id, the earlier is the entry.
  EXPECT_EQ(Played(5), "a");
  EXPECT_NE(Played(7), "");
  // Interface sounds by name in any case; the directory's own separator is not doubled.
  ReleaseAllOneShots();
  EXPECT_TRUE(SoundInterfacePlayUISound("mybuttonCLICK"));
  EXPECT_EQ(NameOfNewest(), "g");
  EXPECT_FALSE(SoundInterfacePlayUISound(""));
  EXPECT_FALSE(SoundInterfacePlayUISound("NoSuchSound"));
  EXPECT_FALSE(SoundInterfacePlaySound2D(99, -1));
  EXPECT_EQ(SoundInterfaceGetFileCount(99), 0u);
}

TEST_F(GameSound, TableShapeAndBuckets) {
  Entry(1, {{"a.wav", 1}}).Float("DistanceCutoff", 30.0f).Int("Flags", 0x20);
  Start();
  SOUNDDEFINITION* def = SoundInterfaceGetSoundDefinition(1);
  ASSERT_NE(def, nullptr);
  // The audible range given to the sound layer stays at 10000; the row's 30 appears only in
  // cutoffSquared, as 30 x 30 = 900, which can be compared with a squared distance without a root.
  EXPECT_FLOAT_EQ(def->maxDistance, 10000.0f);
  EXPECT_FLOAT_EQ(def->cutoffSquared, 900.0f);
  EXPECT_EQ(def->GetCreateFlags(), (uint32_t)SOUND_UNIQUE);
  // The walk's strides: the stated opening, all primes above 10.
  EXPECT_EQ(SoundInterfaceStride(0), 1667u);
  EXPECT_EQ(SoundInterfaceStride(4), 647u);
  // A prime stride larger than the file count shares no factor with it, so stepping by it modulo
  // the count reaches every file before one repeats. With 3 files a stride of 1667 moves by 2: 0,
  // 2, 1, then 0 again.
  for (uint32_t i = 0; i < SOUNDDEF_STRIDES; ++i) {
    uint32_t p = SoundInterfaceStride(i);
    ASSERT_GE(p, 647u);
    ASSERT_LE(p, 1753u);
    for (uint32_t d = 2; d * d <= p; ++d)
      ASSERT_NE(p % d, 0u) << p;
  }
  // A unique entry refuses a second copy while the first sounds.
  EXPECT_TRUE(SoundInterfacePlaySound2D(1, -1));
  EXPECT_FALSE(SoundInterfacePlaySound2D(1, -1));
}

TEST_F(GameSound, ObjectSoundsAndTracking) {
  Entry(1, {{"a.wav", 1}});
  Entry(2, {{"b.wav", 1}}, SOUNDDEF_FLAG_UNITLOOP);
  Start();
  // Unit and item stand at the same place and differ only in guid and type mask, so the item's
  // silence below can come only from its type.
  FAKEOBJECT unit{7, 0x09, C3Vector(4, 5, 6), 0};
  FAKEOBJECT item{8, 0x03, C3Vector(4, 5, 6), 0};
  s_objects[7] = &unit;
  SoundInterfacePlayObjectSound(2, Obj(unit));            // the unit's loop takes it
  // The flagged entry goes out through the UnitPlayLoopSound hook and starts no sound here, which
  // the empty live list confirms.
  EXPECT_EQ(s_hookCalls, (std::vector<std::string>{"loop 2"}));
  EXPECT_TRUE(Live().empty());
  SoundInterfacePlayObjectSound(1, Obj(item));            // not a unit
  EXPECT_TRUE(Live().empty());
  SoundInterfacePlayObjectSound(1, Obj(unit));
  ASSERT_EQ(Live().size(), 1u);
  EXPECT_FLOAT_EQ(Live()[0]->m_position.x, 4.0f);
  bool looping = false;
  // The return value and the out flag are separate answers. Entry 3 has no row, so the call
  // returns false and the flag says nothing about it.
  EXPECT_TRUE(SoundInterfaceIsLoopingUnitSound(2, &looping));
  EXPECT_TRUE(looping);
  EXPECT_FALSE(SoundInterfaceIsLoopingUnitSound(3, &looping));

  // A held loop bound to the unit follows it while tracking is on; fading releases it later.
  Sound* loop = SoundInterfacePlayFadeInSound(1, -1, 0.2f, 1);
  ASSERT_NE(loop, nullptr);
  // The keep flag means that the caller holds this sound and must give it up itself;
  // ReleaseAllOneShots passes it by.
  EXPECT_TRUE(loop->m_flags & SOUND_KEEP);
  SoundInterfaceAttachSoundToObject(loop, Obj(unit));
  SoundInterfaceEnableObjectTracking();
  // Moving the object changes nothing until Sound::Update, where tracking asks the ObjectPosition
  // hook for the new place.
  unit.position = C3Vector(9, 9, 9);
  Sound::Update();
  EXPECT_FLOAT_EQ(loop->m_position.x, 9.0f);
  SoundInterfaceDisableObjectTracking();
  SoundInterfaceFadeOutAndRelease(loop, 0.0f);            // at once: silent, so released now
  // The released pointer is only compared and not read, since the sound behind it may be gone.
  for (Sound* s : Live())
    EXPECT_NE(s, loop);
}

// ---- volume and pitch --------------------------------------------------------------------------
TEST_F(GameSound, RandomVolumeAndPitch) {
  Entry(1, {{"a.wav", 1}}, 0x400);
  Entry(2, {{"b.wav", 1}}, 0x800, 0.9f);
  Entry(3, {{"c.wav", 1}}, 0x800, 0.9f);
  Start();
  struct Case {
    int32_t  entry;
    // The draw from 31 steps. Steps 0 to 30 stand for -0.15 to +0.15, with 15 in the middle
    // leaving the value unchanged.
    uint32_t r;
    int32_t  hz;       // 0: not set
    float    volume;
  };
  // Flag 0x400 varies the pitch: 22050 x 0.85 gives 18742 and 22050 x 1.15 gives 25357, fractions
  // cut. Flag 0x800 shifts the volume: 0.9 - 0.15 is 0.75, and 0.9 + 0.15 would pass 1.
  const Case cases[] = {
    {1, 0, 18742, 1.0f},
    {1, 30, 25357, 1.0f},
    {2, 30, 0, 1.0f},     // 1.05 held at 1
    {3, 0, 0, 0.75f},
  };
  for (const Case& c : cases) {
    ReleaseAllOneShots();
    // Seeded right before the play so that its first draw is the wanted step. File index 0 is
    // given outright, so the expected values rest on the variation alone.
    NQuillan::g_random.Seed(SeedFor(31, c.r));
    ASSERT_TRUE(SoundInterfacePlaySound2D(c.entry, 0));
    std::vector<Sound*> live = Live();
    ASSERT_EQ(live.size(), 1u);
    if (c.hz) {
      EXPECT_EQ(live[0]->m_frequency, c.hz) << "r " << c.r;
    }
    EXPECT_NEAR(live[0]->m_volume, c.volume, 1e-5) << "entry " << c.entry << " r " << c.r;
  }
}

// ---- error speech and voice macros --------------------------------------------------------------
class Speech : public GameSound {
protected:
  void SetUp() override {
    GameSound::SetUp();
    Entry(20, {{"line0.wav", 1}});
    Entry(21, {{"angry0.wav", 1}, {"angry1.wav", 1}});
    Entry(22, {{"line1.wav", 1}});
    Entry(23, {{"a.wav", 1}});
    Entry(25, {{"b.wav", 1}});
    // Both sounds are written to array index 1, which SetupErrorSpeech(1, 1) selects below. A
    // row's slot is the error number that Say passes.
    auto vocal = [&](int id, int slot, int race, int normal, int irritated) {
      Row("VocalUISounds.dbc").Int("ID", id).Int("VocalSlot", slot).Int("RaceID", race)
          .Int("SoundID", 1, normal).Int("AltSoundID", 1, irritated);
    };
    vocal(1, 3, 1, 20, 21);
    vocal(2, 4, 1, 22, 0);
    vocal(3, 5, 1, 23, 24);     // 24 has no files
    vocal(4, 65, 1, 25, 0);
    vocal(5, 3, 1, 25, 25);     // a later row for slot 3 loses
    Start();
    // Speech is set up only after the world is entered, and TearDown leaves the world before the
    // base class shuts the interface down.
    SoundInterfaceEnterWorld();
    SoundInterfaceSetupErrorSpeech(1, 1);
  }
  void TearDown() override {
    SoundInterfaceLeaveWorld();
    GameSound::TearDown();
  }
  // The speech line an error plays, with speech free before and after.
  std::string Say(uint32_t id, bool freeAfter = true) {
    // The return value does not say whether this call spoke. With a line still playing from
    // before, the name found is that older line's.
    SoundInterfacePlayErrorSpeech(id);
    std::string name;
    for (Sound* s : Live()) {
      // Only the speech group counts, so another sound that happens to be live is not taken for
      // the error line.
      if (s->m_category != SOUND_GROUP_SPEECH)
        continue;
      for (const char* n : {"line0", "line1", "angry0", "angry1", "a", "b"})
        if (s->m_nameHash == Hash(std::string("Sound\\") + n + ".wav"))
          name = n;
      // Frees the speech channel for the next error. With freeAfter false the line goes on and the
      // next error is refused.
      if (freeAfter)
        Sound::Release(&s);
    }
    return name;
  }
};

TEST_F(Speech, RepeatsTurnIrritated) {
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Say(3), "line0") << i;
  // The fifth counted repeat of one error is the irritated one, and it resets the count, so the
  // sixth is normal again.
  EXPECT_EQ(Say(3), "angry0");
  EXPECT_EQ(Say(3), "line0");
  // Alternating errors never get there.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Say(i % 2 ? 4 : 3), i % 2 ? "line1" : "line0") << i;
  // An irritated entry without files goes back to a normal line.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Say(5), "a") << i;
  // Slot 65 still has a row and speaks; 66 has none, and the error stays silent instead of
  // failing.
  EXPECT_EQ(Say(65), "b");
  EXPECT_EQ(Say(66), "");
}

TEST_F(Speech, BusySpeechIsNotCounted) {
  EXPECT_EQ(Say(3, false), "line0");       // still speaking
  EXPECT_EQ(Say(3), "line0");              // refused, then the first line is freed
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Say(3), "line0") << i;
  // Six errors were raised but the second was refused while the first still spoke. Only five were
  // counted, so the irritated line comes now and not one call earlier.
  EXPECT_EQ(Say(3), "angry0");
}

TEST_F(Speech, EnableErrorSpeechSilencesOnlySpeech) {
  CVarLookup("EnableErrorSpeech")->Set("0", true, false, false);
  EXPECT_EQ(Say(3), "");
  // The same file played as an ordinary 2-D sound is not touched by the variable.
  EXPECT_EQ(Played(20), "line0");
}

TEST_F(GameSound, VoiceMacros) {
  Entry(20, {{"line0.wav", 1}});
  Entry(22, {{"line1.wav", 1}});
  for (int race : {1, 2}) {
    // Only races 1 and 2 get a row here, which sets the size of the macro table. The race 3 line
    // added below therefore has no place in it.
    Row("ChrRaces.dbc").Int("ID", race);
    for (int gender : {0, 2})
      Row("SoundCharacterMacroLines.dbc").Int("ID", race * 10 + gender).Int("Category", 4)
          .Int("SexID", gender).Int("RaceID", race).Int("SoundID", 20);
  }
  // Category 12 has a valid race, gender and sound, so the silent case for it below shows that the
  // category itself is rejected.
  Row("SoundCharacterMacroLines.dbc").Int("ID", 99).Int("Category", 12).Int("SexID", 0).Int("RaceID", 1)
      .Int("SoundID", 22);
  Row("SoundCharacterMacroLines.dbc").Int("ID", 98).Int("Category", 4).Int("SexID", 0).Int("RaceID", 3)
      .Int("SoundID", 22);
  Start();
  FrameScript_Initialize();
  SoundInterfaceBuildVoiceMacros();
  // The arguments are race, category and gender, in that order; the row with ID 12 supplies the
  // 20.
  EXPECT_EQ(SoundInterfaceGetVoiceMacro(1, 4, 2), 20u);
  FAKEOBJECT player{1, 0x19, C3Vector(1, 2, 3), 0x00020001};   // race 1, gender 2
  FAKEOBJECT creature{2, 0x09, C3Vector(1, 2, 3), 0x00020001};
  FAKEOBJECT odd{3, 0x19, C3Vector(1, 2, 3), 0x00030001};       // gender 3
  FAKEOBJECT far{4, 0x19, C3Vector(1, 2, 3), 0x000200FF};       // race 255
  struct Case {
    FAKEOBJECT* unit;
    uint32_t    category;
    bool        plays;
  };
  // Only the first case has all of player bit, known race, known gender and known category; each
  // other case breaks just one of them, so a failure points at its check.
  const Case cases[] = {
    {&player, 4, true}, {&creature, 4, false}, {&player, 12, false}, {&odd, 4, false}, {&far, 4, false},
  };
  for (const Case& c : cases) {
    ReleaseAllOneShots();
    SoundInterfacePlayVoiceMacro(Obj(*c.unit), c.category);
    EXPECT_EQ(NameOfNewest(), c.plays ? "line0" : "") << c.unit->guid << " " << c.category;
  }
  EXPECT_EQ(SoundInterfaceGetVoiceMacro(3, 4, 0), 0u);   // a race past the table
  EXPECT_NE(Script("PlayVocalCategory('x')").find("Usage: PlayVocalCategory(category)"), std::string::npos);
  // With no active player the function does nothing and raises no script error. The same call
  // works once a player is set.
  EXPECT_EQ(Script("PlayVocalCategory(3)"), "");
  EXPECT_TRUE(s_hookCalls.empty());
  s_objects[1]   = &player;
  s_activePlayer = 1;
  EXPECT_EQ(Script("PlayVocalCategory(3)"), "");
  EXPECT_EQ(s_hookCalls, (std::vector<std::string>{"vocal 3"}));
  SoundInterfaceFreeVoiceMacros();
  FrameScript_Destroy();
}

// ---- combat, items and footsteps -----------------------------------------------------------------
TEST_F(GameSound, CombatAndFootsteps) {
  Row("Material.dbc").Int("ID", 1).Int("Flags", 1).Int("FoleySoundID", 30);
  Row("Material.dbc").Int("ID", 2).Int("Flags", 0).Int("FoleySoundID", 31);
  // Subclass 0 and the unarmed subclass 1 (the sample's), parry type 0; kinds 3 and 4 differ.
  for (int sub : {0, 1}) {
    // The ids encode their origin: 100 x (sub + 1) + kind for normal hits and 1000 x (sub + 1) +
    // kind for critical ones. A critical hit of subclass 1 and kind 4 is 2004.
    DbcRow& r = Row("WeaponImpactSounds.dbc").Int("ID", 10 + sub).Int("WeaponSubClassID", sub).Int("ParrySoundType", 0);
    for (int k = 0; k < 10; ++k)
      r.Int("ImpactSoundID", k, 100 * (sub + 1) + k).Int("CritImpactSoundID", k, 1000 * (sub + 1) + k);
  }
  Row("WeaponImpactSounds.dbc").Int("ID", 20).Int("WeaponSubClassID", 9).Int("ParrySoundType", 0);   // skipped
  Row("WeaponSwingSounds2.dbc").Int("ID", 1).Int("SwingType", 2).Int("Crit", 1).Int("SoundID", 40);
  Row("WeaponSwingSounds2.dbc").Int("ID", 2).Int("SwingType", 3).Int("Crit", 0).Int("SoundID", 41);
  // Key 4: the material row comes first in the table, then the flag-0 row of the same key.
  Row("SheatheSoundLookups.dbc").Int("ID", 1).Int("LookupKey", 4).Int("MaterialID", 2).Int("UseMaterial", 1)
      .Int("SoundID", 50).Int("AltSoundID", 51);
  Row("SheatheSoundLookups.dbc").Int("ID", 2).Int("LookupKey", 4).Int("UseMaterial", 0).Int("SoundID", 52)
      .Int("AltSoundID", 53);
  Row("TerrainTypeSounds.dbc").Int("ID", 0);
  Row("TerrainTypeSounds.dbc").Int("ID", 3);
  // The row has no ID of its own. Footstep lookups name the terrain by row position, so terrain 0
  // leads to terrain sound 3, and set 7 with sound 3 leads to 60 or 61.
  Row("TerrainType.dbc").Int("TerrainSoundID", 3);    // row 0
  Row("FootstepTerrainLookup.dbc").Int("ID", 1).Int("FootstepSetID", 7).Int("TerrainSoundID", 3).Int("SoundID", 60)
      .Int("AltSoundID", 61);
  // Only the ids expected to be heard get entries. A wrong lookup mostly lands on an id without
  // one and shows up as silence.
  Entry(60, {{"a.wav", 1}});
  Entry(103, {{"a.wav", 1}});
  Entry(104, {{"b.wav", 1}});
  Entry(105, {{"c.wav", 1}});
  Entry(206, {{"d.wav", 1}});
  Entry(40, {{"e.wav", 1}});
  Start();

  EXPECT_TRUE(ItemMaterialFlagSet(1));
  EXPECT_FALSE(ItemMaterialFlagSet(2));
  EXPECT_FALSE(ItemMaterialFlagSet(77));
  EXPECT_EQ(SoundInterfaceGetImpactSound(0, 3, 0, false), 103u);
  EXPECT_EQ(SoundInterfaceGetImpactSound(1, 4, 0, true), 2004u);
  // Sheathing: the material row wins for its material, the flag-0 row elsewhere.
  EXPECT_EQ(SoundInterfaceGetSheathSound(4, 2, true), 50u);
  EXPECT_EQ(SoundInterfaceGetSheathSound(4, 1, true), 52u);
  // The last argument chooses between the row's two sounds: true gives SoundID, false gives
  // AltSoundID.
  EXPECT_EQ(SoundInterfaceGetSheathSound(4, 1, false), 53u);
  EXPECT_EQ(SoundInterfaceGetFootstepSound(7, 0, false), 60u);
  EXPECT_EQ(SoundInterfaceGetFootstepSound(7, 0, true), 61u);
  EXPECT_EQ(SoundInterfaceGetFootstepSound(8, 0, false), 0u);

  // Parries: a shield of material 1 is kind 3, of material 2 kind 4; no attacker is unarmed.
  SOUNDITEMDESC sword{2, 0, 2};
  struct Case {
    const SOUNDITEMDESC* attacker;
    SOUNDITEMDESC        parrying;
    const char*          file;
  };
  // With subclass 0 the kind gives 103, 104 or 105, which are files a, b and c. The null attacker
  // uses the unarmed subclass 1, so kind 6 gives 206 and file d.
  const Case parries[] = {
    {&sword, {4, 6, 1}, "a"},    // kind 3
    {&sword, {4, 6, 2}, "b"},    // kind 4
    {&sword, {2, 0, 1}, "c"},    // kind 5
    {nullptr, {2, 0, 2}, "d"},   // unarmed, kind 6
  };
  for (const Case& c : parries) {
    ReleaseAllOneShots();
    SoundInterfacePlayParrySound(c.attacker, c.parrying, false, C3Vector(0, 0, 1));
    EXPECT_EQ(NameOfNewest(), c.file);
    if (!Live().empty()) {
      // The sound is placed 2 above the given point: 1 + 2 = 3.
      EXPECT_FLOAT_EQ(Live()[0]->m_position.z, 3.0f);
    }
  }
  ReleaseAllOneShots();
  // A peer's subclass outside the table plays nothing.
  SOUNDITEMDESC odd{2, 200, 0};
  SoundInterfacePlayImpactSound(&odd, 2, false, C3Vector(0, 0, 0));
  // Kinds run from 0 to 9, so 10 is the first one past the end of a row.
  SoundInterfacePlayImpactSound(&sword, 10, false, C3Vector(0, 0, 0));
  EXPECT_TRUE(Live().empty());

  // Footsteps beyond 20 from the listener are counted but not accepted.
  Sound::SetListener(C3Vector(0, 0, 0), nullptr, C3Vector(1, 0, 0), C3Vector(0, 0, 1));
  // The counters run on for the life of the program, so the test compares differences and not
  // absolute values.
  uint32_t req0, acc0, req1, acc1;
  SoundInterfaceFootstepCounts(&req0, &acc0);
  SoundInterfacePlayFootstep(7, C3Vector(19.9f, 0, 0), 0, false);
  EXPECT_EQ(Live().size(), 1u);
  EXPECT_FLOAT_EQ(Live()[0]->m_position.z, 0.027777778f);
  ReleaseAllOneShots();
  SoundInterfacePlayFootstep(7, C3Vector(20.1f, 0, 0), 0, false);
  SoundInterfacePlayFootstep(8, C3Vector(1, 0, 0), 0, false);   // accepted, no sound
  EXPECT_TRUE(Live().empty());
  SoundInterfaceFootstepCounts(&req1, &acc1);
  EXPECT_EQ(req1 - req0, 3u);
  // Three were requested. The one at 20.1 was turned away by distance, while set 8 was accepted
  // although no sound belongs to it.
  EXPECT_EQ(acc1 - acc0, 2u);

  // Swings: type 3 plays nothing, the quiet flag halves the volume.
  SoundInterfacePlaySwingSound(3, true, C3Vector(0, 0, 0), false);
  EXPECT_TRUE(Live().empty());
  SoundInterfacePlaySwingSound(2, true, C3Vector(0, 0, 0), true);
  ASSERT_EQ(Live().size(), 1u);
  // The entry's volume is 1, so the halved value is exactly 0.5 and no random variation is
  // involved.
  EXPECT_FLOAT_EQ(Live()[0]->m_volume, 0.5f);
}

// ---- music -----------------------------------------------------------------------------------------
class Music : public GameSound {
protected:
  void SetUp() override {
    GameSound::SetUp();
    Entry(70, {{"a.wav", 1}});
    Entry(71, {{"b.wav", 1}});
    Entry(72, {{"c.wav", 1}});
    Row("ZoneMusic.dbc").Int("ID", 1).Int("PauseMin", 0, 120000).Int("PauseMax", 0, 180000).Int("MusicSoundID", 0, 70);
    Row("ZoneMusic.dbc").Int("ID", 2).Int("PauseMin", 0, 5000).Int("PauseMax", 0, 5000).Int("MusicSoundID", 0, 71);
    // The minimum is above the maximum on purpose. Such a range has no width, and the wait is then
    // exactly the minimum of 9000.
    Row("ZoneMusic.dbc").Int("ID", 3).Int("PauseMin", 0, 9000).Int("PauseMax", 0, 2000).Int("MusicSoundID", 0, 72);
    Start();
    SoundInterfaceEnterWorld();
  }
  void TearDown() override {
    SoundInterfaceLeaveWorld();
    GameSound::TearDown();
  }
  // The time passed here is the music's only clock in these steps; s_clockNs stays where it was.
  void Step(uint32_t now) {
    EvtIdleData idle = Idle(now);
    SoundInterfaceZoneMusicIdle(&idle, nullptr);
  }
  // Ends the zone track's stream as the library does at its end.
  void EndTrack() { SoundMusicZoneTrack()->Stop(); }
};

TEST_F(Music, SilencesLieInTheirRange) {
  struct Case {
    uint32_t zone;
    uint32_t shortest;
    uint32_t longest;   // exclusive, or shortest + 1 for an exact wait
  };
  const Case cases[] = {{1, 120000, 180000}, {2, 5000, 5001}, {3, 9000, 9001}};
  for (const Case& c : cases) {
    SoundInterfaceSetZoneMusic(c.zone);
    for (int round = 0; round < 20; ++round) {
      // Close to the top of 32 bits, so that the next start falls past zero. A plain "now > start"
      // comparison would begin the track at once.
      uint32_t now = 0xFFFFFF00u + (uint32_t)round * 7;   // across the clock's wrap
      Step(now);
      ASSERT_NE(SoundMusicZoneTrack(), nullptr) << c.zone;
      EndTrack();
      Step(now + 10);
      EXPECT_EQ(SoundMusicZoneTrack(), nullptr);
      // Unsigned subtraction gives the right distance across the wrap: from 0xFFFFFF0A a wait of
      // 5000 ends at 4754, and 4754 - 0xFFFFFF0A is 5000 again.
      uint32_t wait = SoundMusicNextStart() - (now + 10);
      EXPECT_GE(wait, c.shortest) << c.zone;
      EXPECT_LT(wait, c.longest) << c.zone;
      Step(SoundMusicNextStart());          // not yet: the time itself is not later
      EXPECT_EQ(SoundMusicZoneTrack(), nullptr);
      Step(SoundMusicNextStart() + 1);
      ASSERT_NE(SoundMusicZoneTrack(), nullptr);
      // Ending clears the pending silence along with the track, and starting plus setting the zone
      // again makes the next round begin with a track at once.
      SoundInterfaceEndZoneMusic();   // releases the track
      SoundInterfaceStartZoneMusic();
      SoundInterfaceSetZoneMusic(c.zone);
    }
  }
}

TEST_F(Music, ZoneChangeFadesAndStartsAtOnce) {
  SoundInterfaceSetZoneMusic(1);
  Step(5000);
  Sound* first = SoundMusicZoneTrack();
  ASSERT_NE(first, nullptr);
  SoundInterfaceSetZoneMusic(2);
  EXPECT_TRUE(first->IsFadingOut());
  // The rate is per millisecond and negative, so whatever volume the track had reached runs down
  // to zero in 4 s.
  EXPECT_NEAR(first->m_fadeRate, -(first->m_fadeVolume / 4000.0f), 1e-6);
  first->Stop();                             // the fade has ended
  // The step that finds the old track ended only schedules the new one, for its own time of 6000.
  // A start needs a later time, so 6001 is the first step that can play.
  Step(6000);
  EXPECT_EQ(SoundMusicZoneTrack(), nullptr);
  Step(6001);
  ASSERT_NE(SoundMusicZoneTrack(), nullptr);
  EXPECT_EQ(SoundMusicZoneTrack()->m_nameHash, Hash("Sound\\b.wav"));
  // Held off (a cinematic), nothing plays.
  SoundInterfaceStopZoneMusic(true);
  EXPECT_TRUE(SoundInterfaceIsZoneMusicStopped());
  EXPECT_EQ(SoundMusicZoneTrack(), nullptr);
  // A very late time shows that the hold is a state of its own and not just a long silence that
  // runs out.
  Step(90000000);
  EXPECT_EQ(SoundMusicZoneTrack(), nullptr);
  SoundInterfaceStopZoneMusic(false);
  Step(90000001);
  EXPECT_NE(SoundMusicZoneTrack(), nullptr);
}

TEST_F(Music, IntrosByPriorityOncePerHour) {
  SoundInterfacePlayZoneIntro(70, 1);
  Sound* one = SoundMusicZoneIntro();
  ASSERT_NE(one, nullptr);
  SoundInterfacePlayZoneIntro(71, 1);          // same priority: stays
  EXPECT_EQ(SoundMusicZoneIntro(), one);
  SetClockMs(1000000 + 60000);
  SoundInterfacePlayZoneIntro(71, 2);          // higher: replaces, but within the hour silent
  // The priority check and the hourly limit are separate: the higher priority has already removed
  // the old intro when the limit refuses the new one, so nothing is left.
  EXPECT_EQ(SoundMusicZoneIntro(), nullptr);
  Run("zoneintroreset", nullptr);
  SoundInterfacePlayZoneIntro(71, 2);
  ASSERT_NE(SoundMusicZoneIntro(), nullptr);
  EXPECT_EQ(SoundMusicZoneIntro()->m_nameHash, Hash("Sound\\b.wav"));
  SoundInterfacePlayZoneIntro(72, 3);          // an hour has not passed
  EXPECT_EQ(SoundMusicZoneIntro(), nullptr);
  // Exactly 3600000 ms after the last intro, so a full hour is enough and need not be exceeded.
  SetClockMs(1000000 + 60000 + 3600000);
  SoundInterfacePlayZoneIntro(72, 3);
  EXPECT_NE(SoundMusicZoneIntro(), nullptr);
}

TEST_F(Music, GlueMusic) {
  SoundInterfacePlayGlueMusic("Sound\\music.wav");
  Sound* music = SoundMusicGlueMusic();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->m_flags & SOUND_MUSIC);
  SoundInterfacePlayGlueMusic("Sound\\music.wav");        // the same name: not restarted
  EXPECT_EQ(SoundMusicGlueMusic(), music);
  CVarLookup("EnableMusic")->Set("0", true, false, false);
  // The variable takes effect inside Set, with no idle pass in between.
  EXPECT_EQ(SoundMusicGlueMusic(), nullptr);
  SoundInterfacePlayGlueMusic("Sound\\a.wav");            // only remembered
  EXPECT_EQ(SoundMusicGlueMusic(), nullptr);
  CVarLookup("EnableMusic")->Set("1", true, false, false);
  ASSERT_NE(SoundMusicGlueMusic(), nullptr);
  // The name asked for while music was off is the one that starts, not the one that was playing
  // before.
  EXPECT_EQ(SoundMusicGlueMusic()->m_nameHash, Hash("Sound\\a.wav"));
  SoundInterfacePlayGlueMusic("..\\..\\etc\\passwd");     // refused by the name check
  EXPECT_EQ(SoundMusicGlueMusic(), nullptr);
  SoundInterfacePlayGlueMusic(nullptr);
  SoundInterfacePlayGlueMusic("");                        // the name was forgotten
  EXPECT_EQ(SoundMusicGlueMusic(), nullptr);
}

// ---- ambience --------------------------------------------------------------------------------------
TEST_F(GameSound, DoodadEmitters) {
  Entry(80, {{"a.wav", 1}});
  Entry(81, {{"b.wav", 1}});
  Start();
  SoundInterfaceEnterWorld();
  Sound::SetListener(C3Vector(0, 0, 0), nullptr, C3Vector(1, 0, 0), C3Vector(0, 0, 1));
  std::vector<uint32_t> handles;
  // A group holds eight emitters, one mask bit each. The ninth of the same entry opens a second
  // group, which is why group 7 shows 0xFF and group 6 shows 0x1.
  for (int i = 0; i < 9; ++i)
    handles.push_back(SoundInterfaceAddDoodadEmitter(80, C3Vector(10.0f + i, 0, 0)));
  for (uint32_t h : handles)
    EXPECT_NE(h, 0u);
  EXPECT_EQ(SoundInterfaceDoodadGroupEntry(7), 80);      // the last free group first
  EXPECT_EQ(SoundInterfaceDoodadGroupMask(7), 0xFFu);
  EXPECT_EQ(SoundInterfaceDoodadGroupEntry(6), 80);
  EXPECT_EQ(SoundInterfaceDoodadGroupMask(6), 0x1u);
  EvtIdleData idle = Idle(0);
  SoundInterfaceDoodadIdle(&idle, nullptr);
  EXPECT_NE(SoundInterfaceDoodadGroupSound(7), nullptr);
  EXPECT_NE(SoundInterfaceDoodadGroupSound(6), nullptr);
  // The group plays from its nearest emitter. Emitter 0 is 10 away, the others 11 to 17.
  EXPECT_EQ(SoundInterfaceDoodadGroupEmitter(7), 0);

  // Two emitters at the same distance: the lower index.
  uint32_t a = SoundInterfaceAddDoodadEmitter(81, C3Vector(5, 0, 0));
  uint32_t b = SoundInterfaceAddDoodadEmitter(81, C3Vector(-5, 0, 0));
  SoundInterfaceDoodadIdle(&idle, nullptr);
  EXPECT_EQ(SoundInterfaceDoodadGroupEntry(5), 81);
  EXPECT_EQ(SoundInterfaceDoodadGroupEmitter(5), 0);
  // Stale and garbage handles do nothing; removing the last emitter frees the group next pass.
  SoundInterfaceRemoveDoodadEmitter(0);
  SoundInterfaceRemoveDoodadEmitter(0xFFFFFFFF);
  // A handle carries the entry in its upper 16 bits and the slot in the lower. The slot here is in
  // use, but by entry 81, so the mismatch keeps emitter a in place.
  SoundInterfaceRemoveDoodadEmitter((80u << 16) | ((a & 0xFFFF)));   // group 5's slot, another entry
  SoundInterfaceRemoveDoodadEmitter(a);
  SoundInterfaceRemoveDoodadEmitter(a);
  // Bit 0 was a and is cleared once; the second removal must not touch bit 1, which is b.
  EXPECT_EQ(SoundInterfaceDoodadGroupMask(5), 0x2u);
  SoundInterfaceRemoveDoodadEmitter(b);
  // Removal only clears the bit. The group and its sound are given up in the idle pass, so the
  // checks below need this call.
  SoundInterfaceDoodadIdle(&idle, nullptr);
  EXPECT_EQ(SoundInterfaceDoodadGroupEntry(5), -1);
  EXPECT_EQ(SoundInterfaceDoodadGroupSound(5), nullptr);
  // Entries that do not fit the handle get none.
  EXPECT_EQ(SoundInterfaceAddDoodadEmitter(0x10000, C3Vector(0, 0, 0)), 0u);
  EXPECT_EQ(SoundInterfaceAddDoodadEmitter(0, C3Vector(0, 0, 0)), 0u);
  SoundInterfaceLeaveWorld();
  EXPECT_EQ(SoundInterfaceDoodadGroupEntry(7), -1);
}

TEST_F(GameSound, FirstEmitterHandleWorks) {
  Entry(80, {{"a.wav", 1}});
  Start();
  SoundInterfaceEnterWorld();
  // Fill every group, then free all but group 0 so that the next emitter lands in group 0.
  std::vector<uint32_t> handles;
  // Eight different entries take eight groups from 7 down to 0, so the last lands in group 0. Its
  // handle is non-zero because the entry, 8, sits in the upper bits.
  for (uint32_t e = 1; e <= 8; ++e)
    handles.push_back(SoundInterfaceAddDoodadEmitter(e, C3Vector(0, 0, 0)));
  EXPECT_EQ(SoundInterfaceDoodadGroupEntry(0), 8);
  EXPECT_NE(handles.back(), 0u);
  SoundInterfaceRemoveDoodadEmitter(handles.back());
  EXPECT_EQ(SoundInterfaceDoodadGroupMask(0), 0u);
  // Group 0 has no emitter left, but without an idle pass it still belongs to entry 8, so entry 9
  // finds no free group.
  EXPECT_EQ(SoundInterfaceAddDoodadEmitter(9, C3Vector(0, 0, 0)), 0u);   // every group taken
  SoundInterfaceLeaveWorld();
}

TEST_F(GameSound, WaterSounds) {
  Entry(90, {{"a.wav", 1}});
  Entry(91, {{"b.wav", 1}});
  Entry(92, {{"c.wav", 1}});
  Row("SoundWaterType.dbc").Int("ID", 1).Int("LiquidType", 0).Int("SoundType", 0).Int("SoundID", 90);
  Row("SoundWaterType.dbc").Int("ID", 2).Int("LiquidType", 2).Int("SoundType", 0).Int("SoundID", 91);
  Row("SoundWaterType.dbc").Int("ID", 3).Int("LiquidType", 3).Int("SoundType", 0).Int("SoundID", 92);
  Start();
  SoundInterfaceEnterWorld();
  FAKEOBJECT player{1, 0x19, C3Vector(0, 0, 0), 0};
  s_objects[1]   = &player;
  s_activePlayer = 1;
  // Water (0), lava (2) and slime (3) around: only the two lowest kinds sound.
  s_liquid[0] = s_liquid[2] = s_liquid[3] = 1;
  // Offset 3 along one axis is a squared distance of 9, which gives the spread checked below: 1 -
  // 9 / 10000 = 0.9991.
  s_liquidOffsets[0] = 3.0f;
  EvtIdleData idle = Idle(0);
  SoundInterfaceWaterIdle(&idle, nullptr);
  ASSERT_NE(SoundInterfaceWaterSound(0), nullptr);
  ASSERT_NE(SoundInterfaceWaterSound(2), nullptr);
  EXPECT_EQ(SoundInterfaceWaterSound(3), nullptr);
  EXPECT_NEAR(SoundInterfaceWaterSound(0)->m_spread, 1.0f - 9.0f / 10000.0f, 1e-6);
  // Leaving the water fades over 5 s.
  Sound* water = SoundInterfaceWaterSound(0);
  s_liquid[0] = 0;
  SoundInterfaceWaterIdle(&idle, nullptr);
  EXPECT_EQ(SoundInterfaceWaterSound(0), nullptr);
  EXPECT_TRUE(water->IsFadingOut());
  EXPECT_NEAR(water->m_fadeRate, -(water->m_fadeVolume / 5000.0f), 1e-6);
  // A camera inside a liquid stops the rest at once.
  SoundInterfaceSetEnvironmentMode(1);
  EXPECT_EQ(SoundInterfaceWaterSound(2), nullptr);
  SoundInterfaceWaterIdle(&idle, nullptr);
  EXPECT_EQ(SoundInterfaceWaterSound(2), nullptr);
  SoundInterfaceSetEnvironmentMode(0);
  SoundInterfaceWaterIdle(&idle, nullptr);
  ASSERT_NE(SoundInterfaceWaterSound(2), nullptr);
  EXPECT_FALSE(SoundInterfaceWaterSound(2)->m_flags & SOUND_IN_FADE);   // resumed without a fade

  // EnableAmbience 0 releases the water sounds; 1 lets them come back on the next pass.
  CVarLookup("EnableAmbience")->Set("0", true, false, false);
  // Silencing works from within Set; bringing the sounds back waits for an idle pass, as the
  // checks further down show.
  EXPECT_EQ(SoundInterfaceWaterSound(2), nullptr);
  EXPECT_EQ(SoundInterfaceAmbienceSilenced(), 1);
  SoundInterfaceWaterIdle(&idle, nullptr);
  EXPECT_EQ(SoundInterfaceWaterSound(2), nullptr);
  CVarLookup("EnableAmbience")->Set("1", true, false, false);
  SoundInterfaceWaterIdle(&idle, nullptr);
  EXPECT_NE(SoundInterfaceWaterSound(2), nullptr);
  // AmbienceVolume 0 silences as EnableAmbience 0 does.
  CVarLookup("AmbienceVolume")->Set("0", true, false, false);
  EXPECT_EQ(SoundInterfaceWaterSound(2), nullptr);
  EXPECT_EQ(SoundInterfaceAmbienceSilenced(), 1);
  SoundInterfaceLeaveWorld();
  // Outside the world the state is -1, neither silenced nor sounding.
  EXPECT_EQ(SoundInterfaceAmbienceSilenced(), -1);
}

// ---- reverb ----------------------------------------------------------------------------------------
TEST_F(GameSound, Reverb) {
  Row("SoundProviderPreferences.dbc").Int("ID", 4).String("Label", "Hall").Int("Room", -1000).Float("EnvSize", 20.0f);
  Row("SoundProviderPreferences.dbc").Int("ID", 5).String("Label", "Under water").Int("Room", -3000);
  Row("SoundSamplePreferences.dbc").Int("ID", 2).Int("Param2", 7).Float("Param6", 3.9f).Int("Param14", 5);
  Start();
  const SOUNDREVERBPROPERTIES& off = SoundInterfaceOffPreset();
  EXPECT_EQ(off.Room, -10000);
  EXPECT_EQ(off.Reflections, -2602);
  EXPECT_EQ(off.Reverb, 200);
  EXPECT_EQ(off.Flags, 0x33Fu);
  // A normal preset without a liquid one: off.
  SoundInterfaceSetReverbPresets(4, 0, 2000);
  EXPECT_EQ(SoundInterfaceGetReverbProperties().Room, -10000);
  EXPECT_FALSE(SoundInterfaceReverbFading());
  // A fade from the off Room to -1000 is half way at 1000 of 2000 ms.
  SoundInterfaceSetReverbPresets(4, 5, 2000);
  ASSERT_TRUE(SoundInterfaceReverbFading());
  // The fade began at the test clock's 1000000 ms, so the idle time has to be on the same scale.
  // Half way from -10000 to -1000 is -5500.
  EvtIdleData idle = Idle(1000000 + 1000);
  SoundInterfaceReverbFadeIdle(&idle, nullptr);
  EXPECT_EQ(SoundInterfaceGetReverbProperties().Room, -5500);
  EXPECT_FLOAT_EQ(SoundInterfaceGetReverbProperties().EnvSize, 7.5f + (20.0f - 7.5f) * 0.5f);
  idle = Idle(1000000 + 2001);
  SoundInterfaceReverbFadeIdle(&idle, nullptr);
  EXPECT_EQ(SoundInterfaceGetReverbProperties().Room, -1000);
  EXPECT_FALSE(SoundInterfaceReverbFading());
  // The mode: applied once per change.
  SoundInterfaceSetEnvironmentMode(1);
  EXPECT_EQ(SoundInterfaceGetReverbProperties().Room, -3000);
  // -42 belongs to no preset. It would be overwritten if setting the same mode again applied the
  // preset a second time.
  SoundInterfaceSetReverbRoom(-42);
  SoundInterfaceSetEnvironmentMode(1);
  EXPECT_EQ(SoundInterfaceGetReverbProperties().Room, -42);
  SoundInterfaceSetEnvironmentMode(0);
  // "env" with an unknown id gives the off preset.
  Run("env", "4");
  EXPECT_EQ(SoundInterfaceGetReverbProperties().Room, -1000);
  Run("env", "123");
  EXPECT_EQ(SoundInterfaceGetReverbProperties().Room, -10000);
  ConsoleCapture out;
  Run("envlist", nullptr);
  std::vector<ConsoleCapture::Line> lines = out.Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The list runs from the last row to the first, so 5 comes before 4.
  EXPECT_EQ(lines[0].text, "[5]  Under water");
  EXPECT_EQ(lines[1].text, "[4]  Hall");
  // Per-sample records.
  EXPECT_EQ(SoundInterfaceGetReverbInfo(-1), nullptr);
  EXPECT_EQ(SoundInterfaceGetReverbInfo(3), nullptr);
  const SOUNDREVERBCHANNEL* info = SoundInterfaceGetReverbInfo(2);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->values[0], 7);
  // Param6 was written as 3.9 and arrives as 3: fractions are cut, not rounded.
  EXPECT_EQ(info->values[4], 3);
  EXPECT_EQ(info->values[9], 5);
}

// ---- debug commands --------------------------------------------------------------------------------
TEST_F(GameSound, PingAndRoomType) {
  Entry(5, {{"a.wav", 1}});
  Start();
  FAKEOBJECT player{1, 0x19, C3Vector(1, 2, 3), 0};
  s_objects[1]   = &player;
  s_activePlayer = 1;
  ConsoleCapture out;
  Run("SndDebugPingSound", "5 50");
  EXPECT_TRUE(out.Contains("Ping sound 5 set for interval of 100 milliseconds"));
  int pings = 0;
  // An interval of 50 was raised to 100 ms. Calls every 10 ms from 0 to 1000 thus give pings at 0,
  // 100 and so on to 1000, which makes 11.
  for (uint32_t t = 0; t <= 1000; t += 10) {
    SetClockMs(2000000 + t);
    size_t before = Live().size();
    SoundDebugPingIdle(nullptr, nullptr);
    pings += Live().size() > before;
    ReleaseAllOneShots();
  }
  EXPECT_EQ(pings, 11);
  EXPECT_FLOAT_EQ(player.position.z + 2.0f, 5.0f);
  Run("SndDebugPingSound", "0");
  EXPECT_TRUE(out.Contains("Disabling ping sound"));

  struct Case {
    const char* argument;
    int32_t     room;
  };
  // A missing argument and 10 both end as 25, while -1000 and 26 are taken as given.
  const Case rooms[] = {{nullptr, 25}, {"10", 25}, {"-1000", -1000}, {"26", 26}};
  for (const Case& c : rooms) {
    Run("SndDebugRoomType", c.argument);
    EXPECT_EQ(SoundInterfaceGetReverbProperties().Room, c.room) << (c.argument ? c.argument : "none");
  }
}

TEST_F(GameSound, ChunkRecords) {
  Start();
  FAKEOBJECT player{1, 0x19, C3Vector(1, 2, 3), 0};
  s_objects[1]   = &player;
  s_activePlayer = 1;
  ConsoleCapture out;
  SoundDebugRegisterChunkCommands(0, 17);
  Run("SndDebugSetChunkProperty", "5 -300");
  EXPECT_TRUE(out.Contains("Error: the current chunk is invalid, contact Norl"));
  Run("SndDebugCreateChunk", nullptr);
  Run("SndDebugCreateChunk", nullptr);
  EXPECT_EQ(out.Count("Created:"), 1u);
  // The second create finds the chunk for this area already there. It prints the list again but
  // adds no record, hence one "Created:" and two listings.
  EXPECT_EQ(out.Count("[000]   327687 \"c17z5s7\" [CURRENT]"), 2u);
  Run("SndDebugSetChunkProperty", "5 -300.7");
  EXPECT_EQ(SoundInterfaceGetReverbProperties().Room, -300);
  Run("SndDebugSetChunkProperty", "2 1.5");
  out.Clear();
  Run("SndDebugSetChunkProperty", "23 4");
  EXPECT_TRUE(out.Contains("Error, unrecognized property 23!"));
  EXPECT_FLOAT_EQ(SoundInterfaceGetReverbProperties().DecayTime, 1.5f);   // still applied
  Run("SndDebugShowCurrentChunk", nullptr);
  EXPECT_TRUE(out.Contains("[05]: \"Room\": -300"));
  EXPECT_TRUE(out.Contains("[02]: \"DecayTime\": 1.5"));

  // Dumping twice rewrites file 00.
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The dump is written to the current directory, so the test moves into its own folder and
  // returns before the later checks.
  ASSERT_EQ(chdir(m_files.Path("..").c_str()), 0);
  Run("SndDebugDumpChunks", nullptr);
  // Past x = 100 the area hook reports zone 6, subzone 1, so the next create makes a second chunk.
  player.position.x = 500.0f;
  Run("SndDebugCreateChunk", nullptr);
  Run("SndDebugDumpChunks", nullptr);
  std::string dump = ReadFile(m_files.Path("../SndEAXChunkInfo_OUTDOORS_00.txt"));
  bool second = std::filesystem::exists(m_files.Path("../SndEAXChunkInfo_OUTDOORS_01.txt"));
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_FALSE(second);
  std::vector<std::string> lines;
  for (size_t at = 0, next; (next = dump.find('\n', at)) != std::string::npos; at = next + 1)
    lines.push_back(dump.substr(at, next - at));
  // The first line is the chunk count. Each chunk then takes 23 lines, its name and properties 1
  // to 22, so property k of the first chunk is at index k + 1: Room, number 5, at 6.
  ASSERT_EQ(lines.size(), 1u + 2u * 23u);
  EXPECT_EQ(lines[0], "2");
  EXPECT_EQ(lines[1], "c17z5s7");
  EXPECT_EQ(lines[2], "0");
  EXPECT_EQ(lines[3], "1.5000");
  EXPECT_EQ(lines[6], "-300");
  EXPECT_EQ(lines[24], "c17z6s1");

  // The indoor set keeps its own records, keyed by group and file.
  s_inMapObj = true;
  SoundDebugRegisterChunkCommands(1, 0);
  out.Clear();
  Run("SndDebugShowCurrentChunk", nullptr);
  EXPECT_TRUE(out.Contains("No chunks created"));
  Run("SndDebugCreateChunk", nullptr);
  EXPECT_TRUE(out.Contains("[000]   \"Inn.qmo_Cellar\" [CURRENT]"));
  Run("SndDebugSetChunkProperty", "40 1");
  EXPECT_TRUE(out.Contains("Error, unregonized property 40!"));
  Run("SndDebugSetCurrentChunk", "4");
  EXPECT_TRUE(out.Contains("Error, invalid chunk # specified!"));
  Run("SndDebugSetCurrentChunk", nullptr);
  EXPECT_TRUE(out.Contains("Error, this command needs a parameter"));
}

// ---- start-up, scripts and the loopback output ----------------------------------------------------
TEST_F(GameSound, VariablesInOrderAndShutdown) {
  Start();
  const char* names[] = {"SoundOutputSystem", "SoundDriver", "SoundMixer", "SoundBufferSize",
                         "SoundMinHardwareChannels", "SoundMaxHardwareChannels", "SoundMixRate",
                         "SoundSoftwareChannels", "SoundInitFlags", "SoundMemoryCache", "MusicVolume",
                         "SoundVolume", "MasterVolume", "MasterSoundEffects", "EnableMusic", "EnableSound"};
  for (size_t i = 0; i < 16; ++i) {
    CVar* v = CVarLookup(names[i]);
    ASSERT_NE(v, nullptr) << names[i];
    EXPECT_EQ(v->m_category, 7u) << names[i];
    // The first name is skipped because the fixture registered that variable itself, with flags 0.
    // Of the rest, those up to SoundMemoryCache carry flag 2 and the later ones do not.
    if (i > 0) {
      EXPECT_EQ(v->m_flags & 2u, i < 10 ? 2u : 0u) << names[i];
    }
  }
  EXPECT_STREQ(CVarLookup("MusicVolume")->m_stringValue, "0.25");
  EXPECT_FLOAT_EQ(Sound::GetMusicVolume(), 0.25f);
  EXPECT_NE(ConsoleCommandFind("env"), nullptr);
  EXPECT_NE(ConsoleCommandFind("SndDebugPingSound"), nullptr);
  CVarLookup("EnableSound")->Set("0", true, false, false);
  EXPECT_EQ(Sound::GetMuted(), 1);
  // TearDown calls shutdown again for this test, so a second call has to be harmless.
  SoundInterfaceShutdown();
  EXPECT_EQ(ConsoleCommandFind("env"), nullptr);
  EXPECT_EQ(ConsoleCommandFind("SndDebugPingSound"), nullptr);
  EXPECT_FALSE(Sound::IsInitialized());
}

TEST_F(GameSound, ScriptFunctions) {
  Entry(6, {{"g.wav", 1}}).Int("SoundType", 2).String("Name", "Click");
  Start();
  FrameScript_Initialize();
  SoundInterfaceRegisterScriptFunctions();
  auto run = [&](const std::string& code) { return Script(code); };
  EXPECT_NE(run("PlaySound()").find("Usage: PlaySound(\"sound\")"), std::string::npos);
  EXPECT_NE(run("PlayMusic({})").find("Usage: PlayMusic(\"music\")"), std::string::npos);
  EXPECT_EQ(run("PlaySound('')"), "");
  EXPECT_EQ(run("PlaySound('CLICK')"), "");
  EXPECT_EQ(NameOfNewest(), "g");
  EXPECT_EQ(run("PlayMusic('Sound\\\\music.wav') PlayMusic('Sound\\\\music.wav')"), "");
  int music = 0;
  for (Sound* s : Live())
    music += (s->m_flags & SOUND_MUSIC) != 0;
  // The second PlayMusic of the same name must leave the first playing and not add another.
  EXPECT_EQ(music, 1);
  EXPECT_EQ(run("PlayMusic('/etc/passwd')"), "");
  EXPECT_EQ(SoundInterfaceScriptMusic(), nullptr);
  SoundInterfaceUnregisterScriptFunctions();
  // Once unregistered, the name is no longer a function, so even a valid sound gives a script
  // error.
  EXPECT_NE(run("PlaySound('Click')"), "");
  FrameScript_Destroy();
}

TEST_F(GameSound, PositionalSoundOnTheRightChannel) {
  Entry(1, {{"a.wav", 1}}).Float("DistanceCutoff", 1000.0f);
  Start();
  // Facing +x with +z up, -y is the listener's right.
  Sound::SetListener(C3Vector(0, 0, 0), nullptr, C3Vector(1, 0, 0), C3Vector(0, 0, 1));
  C3Vector right(0, -5, 0);
  ASSERT_TRUE(SoundInterfacePlaySound(1, &right, -1, 1.0f));
  // Interleaved stereo: 17640 floats are 8820 frames, a fifth of a second at 44100 Hz.
  std::vector<float> frames(2 * 44100 / 5);
  ASSERT_TRUE(OsAudioOutRender(frames.data(), (uint32_t)frames.size() / 2));
  // Renders over the first block, so the sums below describe only the second one, after the sound
  // has got going.
  ASSERT_TRUE(OsAudioOutRender(frames.data(), (uint32_t)frames.size() / 2));
  double left = 0, rightSum = 0;
  for (size_t i = 0; i + 1 < frames.size(); i += 2) {
    left     += (double)frames[i] * frames[i];
    rightSum += (double)frames[i + 1] * frames[i + 1];
  }
  EXPECT_GT(rightSum, 0.0);
  // The sums are of squares, so a factor of 4 means at least twice the amplitude on the right.
  EXPECT_GT(rightSum, 4.0 * left);
}

TEST_F(GameSound, NoSoundLeavesOnlyTheVariables) {
  Entry(1, {{"a.wav", 1}});
  ARGLIST nosound[] = {{YCMD_SWITCH, SOUND_OPTION_NOSOUND, "nosound", nullptr}};
  ASSERT_TRUE(YCmdRegisterArgList(nosound, 1));
  // The switch must be processed before Start, because the sound interface decides during its
  // initialisation whether to bring the layer up.
  ASSERT_TRUE(YCmdProcess("-nosound", 0, nullptr, nullptr));
  Start();
  EXPECT_NE(CVarLookup("EnableSound"), nullptr);
  EXPECT_NE(CVarLookup("SoundMemoryCache"), nullptr);
  EXPECT_FALSE(Sound::IsInitialized());
  EXPECT_EQ(ConsoleCommandFind("env"), nullptr);
  EXPECT_FALSE(SoundInterfacePlaySound2D(1, -1));
  EXPECT_EQ(SoundInterfaceGetSoundDefinition(1), nullptr);
  // Entering and leaving the world has to work without a sound layer: the speech variable is still
  // registered, the music command is not.
  SoundInterfaceEnterWorld();
  EXPECT_NE(CVarLookup("EnableErrorSpeech"), nullptr);
  EXPECT_EQ(ConsoleCommandFind("zoneintroreset"), nullptr);
  SoundInterfaceLeaveWorld();
  SoundInterfaceShutdown();
  YCmdDestroy();   // the switch must not reach the next test of a whole-program run
}

}  // namespace
