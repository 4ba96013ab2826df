// The character list of the selection screen over generated tables and models: the list and its
// limits, the last-character rule, the script functions, the models at the scene's link points,
// the guild tabard that arrives later and server records that name nothing known.
#include "Source/Glue/GlueTestSupport.h"

#include "Common/ComponentCore/CharCustomization.h"
#include "Source/DB/CacheAnswers.h"
#include "world/queries/Queries.h"

using namespace glue_test;

namespace {

// Feeds a character list to the selection screen and checks what comes out by three routes: the
// recorded script events, the results of script calls, and the models hung on the scene. The
// fixture fills small tables whose rows refer to each other, so a race and sex lead to a display
// row and from there to a model file. List puts records into the shared s_stub and has the screen
// read them again, and everything a test then sees depends on that call. Script indexes start at 1
// while the C++ selection starts at 0, so both forms appear side by side.
constexpr uint64_t ANN = 0x100000001ull, BOB = 0x100000002ull;

// Owns the tables and models that the records made by Character refer to. Race 1 with sex 0 gives
// display 10, with sex 1 display 11, and both lead to model 20, Char.mdx, so the file name alone
// does not tell Ann from Bob.
class CharSelectInfoTest : public GlueFixture {
protected:
  void SetUp() override {
    GlueFixture::SetUp();
    Table(g_chrRacesDB, "ChrRaces.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).Int("MaleDisplayID", 10).Int("FemaleDisplayID", 11).String("ClientPrefix", "Hu")
                .String("ClientFileString", "Human").String("Name", 0, "Human");
    });
    Table(g_chrClassesDB, "ChrClasses.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 1).String("Name", 0, "Warrior"); });
    // Display 30 is the pet's: it leads to model 21 in a folder of its own, and its texture
    // variation is a bare name without a path. The model test relies on both facts.
    Table(g_creatureDisplayInfoDB, "CreatureDisplayInfo.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 10).Int("ModelID", 20);
      w.AddRow().Int("ID", 11).Int("ModelID", 20);
      w.AddRow().Int("ID", 30).Int("ModelID", 21).String("TextureVariation", 0, "PetSkin");
    });
    Table(g_creatureModelDataDB, "CreatureModelData.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 20).String("ModelName", "Char.mdx");
      w.AddRow().Int("ID", 21).String("ModelName", "Creature\\Pet\\Pet.mdx");
    });
    Table(g_areaTableDB, "AreaTable.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 12).String("AreaName", 0, "Vale"); });
    Table(g_itemDisplayInfoDB, "ItemDisplayInfo.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 40).Int("Flags", 1); });
    CharCustomizationInitialize();
    WriteModel("Char.mdx");
    WriteModel("Creature\\Pet\\Pet.mdx");
    WriteScene("Scene.mdx");
    g_guildInfoCache.Clear();
    CGlueMgr::DefaultServerLogin();   // the account name is the launcher's "player"
    // The login above records a Connect call and moves the manager out of idle. The state, the
    // call list and the recorded events are reset here so that a test can compare them exactly
    // with what it caused itself.
    CGlueMgr::SetState(GLUE_IDLE);
    s_stub.calls.clear();
    Events();
  }
  // The selection screen goes first because it holds models, and the base TearDown ends by
  // shutting the model system down.
  void TearDown() override {
    CharSelectDestroy();
    CharCustomizationDestroy();
    g_guildInfoCache.Clear();
    GlueFixture::TearDown();
  }
  // The records must be in the stub before the update, which reads them through
  // StubEnumCharacters. Calling it again replaces the whole list, and the selection is worked out
  // afresh.
  void List(std::vector<CHARACTER_INFO> characters) {
    s_stub.characters = std::move(characters);
    CharSelectUpdateList();
  }
};

// With no characters the selected index still reads 0 and the event still carries 1, so the null
// from CharSelectGetSelected is what tells an empty list from a selected first character. The
// level comes back as 0 where the other results are nil.
TEST_F(CharSelectInfoTest, AnEmptyList) {
  List({});
  EXPECT_EQ(Events(), "UPDATE_SELECTED_CHARACTER(1,);CHARACTER_LIST_UPDATE(,);");
  EXPECT_EQ(CharSelectGetSelectedIndex(), 0);
  EXPECT_EQ(CharSelectGetSelected(), nullptr);
  EXPECT_EQ(Eval("GetNumCharacters()"), "0");
  EXPECT_EQ(Eval("GetCharacterInfo(1)"), "nil,nil,nil,0,nil,nil");
}

TEST_F(CharSelectInfoTest, ScriptFunctions) {
  // Bob is built with sex 1 and level 0, and zone 99 has no row in the area table, so one record
  // covers both fallbacks of GetCharacterInfo.
  CHARACTER_INFO bob = Character(BOB, "Bob", 1, 1, 1, 0);
  bob.zone = 99;
  List({Character(ANN, "Ann"), bob});
  struct Case {
    const char* call;
    const char* results;
  };
  const Case cases[] = {
    {"GetNumCharacters()", "2"},
    {"GetCharacterInfo(1)", "Ann,Human,Warrior,5,Vale,Human"},
    {"GetCharacterInfo(2)", "Bob,Human,Warrior,1,nil,Human"},   // level 0 is 1; no such zone
    {"GetCharacterInfo(3)", "nil,nil,nil,0,nil,nil"},
    {"GetCharacterInfo(0)", "nil,nil,nil,0,nil,nil"},
    {"GetCharacterInfo()", "error: Usage: GetCharacterInfo(index)"},
    {"SelectCharacter()", "error: Usage: SelectCharacter(index)"},
    {"DeleteCharacter('x')", "error: Usage: DeleteCharacter(index)"},
    {"SetCharSelectModelFrame()", "error: Usage: SetCharSelectModelFrame(\"frameName\")"},
    {"SetCharSelectBackground()", "error: Usage: SetCharSelectBackground(\"filename\")"},
  };
  for (const Case& c : cases) {
    std::string got = Eval(c.call);
    // The prefix "error: " is seven characters long, so c.results + 7 is the bare message. It is
    // searched for rather than compared because Lua may put the chunk name and line in front of
    // it.
    if (!strncmp(c.results, "error: ", 7))
      EXPECT_NE(got.find(c.results + 7), std::string::npos) << c.call << " gave " << got;
    else
      EXPECT_EQ(got, c.results) << c.call;
  }
  // Drops the events raised by List, so that the comparison below sees the two selections alone.
  Events();
  EXPECT_EQ(Eval("SelectCharacter(2)"), "");
  EXPECT_EQ(CharSelectGetSelectedIndex(), 1);
  EXPECT_EQ(Eval("SelectCharacter(9)"), "");
  EXPECT_EQ(CharSelectGetSelectedIndex(), 0) << "out of range selects the first";
  EXPECT_EQ(Events(), "UPDATE_SELECTED_CHARACTER(2,);UPDATE_SELECTED_CHARACTER(1,);");
  // Deleting: only a listed index reaches the services.
  EXPECT_EQ(Eval("DeleteCharacter(3)"), "");
  EXPECT_EQ(Eval("DeleteCharacter(0)"), "");
  EXPECT_TRUE(s_stub.calls.empty());
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_IDLE);
  EXPECT_EQ(Eval("DeleteCharacter(2)"), "");
  // The id is wider than 32 bits: BOB is 4294967298, and a cut to 32 bits would arrive here as 2.
  // Script index 2 has to reach the second record, not the third.
  EXPECT_EQ(s_stub.Count("DeleteCharacter(" + std::to_string(BOB) + ")"), 1u);
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_DELETE_CHARACTER);
}

// The saved index counts from 0, so 1 means Bob. It is used only when the saved account and realm
// both match the present ones and the index lies inside the list; otherwise the first character is
// selected.
TEST_F(CharSelectInfoTest, TheLastCharacterOfThisAccountAndRealm) {
  struct Case {
    const char* account;
    const char* realm;
    uint32_t    last;
    int32_t     selected;
  };
  const Case cases[] = {
    {"player", "127.0.0.1:9090", 1, 1},
    {"PLAYER", "127.0.0.1:9090", 1, 1},   // case ignored
    {"player", "127.0.0.2:9090", 1, 0},   // another realm
    {"other", "127.0.0.1:9090", 1, 0},    // another account
    {"player", "127.0.0.1:9090", 7, 0},   // past the end
  };
  s_stub.address = "127.0.0.1:9090";
  for (const Case& c : cases) {
    // All three values are written for each case and before List, since the selection is made
    // while the list is updated.
    YRegSaveString(GLUE_REG_KEY, "LastAccount", 0, c.account);
    YRegSaveString(GLUE_REG_KEY, "LastRealm", 0, c.realm);
    YRegSaveValue(GLUE_REG_KEY, "LastCharacter", 0, c.last);
    List({Character(ANN, "Ann"), Character(BOB, "Bob")});
    EXPECT_EQ(CharSelectGetSelectedIndex(), c.selected) << c.account << " " << c.realm << " " << c.last;
  }
}

TEST_F(CharSelectInfoTest, AtMostTenCharacters) {
  std::vector<CHARACTER_INFO> many;
  // One record more than the screen keeps. The tenth, C10, must still be listed, and the report
  // names the count received and the limit, 11 and 10.
  for (uint64_t i = 1; i <= 11; ++i) {
    char name[8];
    snprintf(name, sizeof name, "C%u", (unsigned)i);
    many.push_back(Character(i, name));
  }
  List(many);
  EXPECT_EQ(CharSelectGetNumCharacters(), MAX_CHARACTERS_PER_REALM);
  EXPECT_EQ(Eval("GetCharacterInfo(10)"), "C10,Human,Warrior,5,Vale,Human");
  EXPECT_TRUE(component_test::Caught("CHARLISTTOOLONG|11|10"));
}

TEST_F(CharSelectInfoTest, ModelsStandAtTheScenesLinkPoints) {
  CHARACTER_INFO ann = Character(ANN, "Ann");
  // Pet display 30 leads to model row 21 and so to Pet.mdx.
  ann.pet[0]         = 30;
  List({ann, Character(BOB, "Bob", 1, 1, 1)});
  // Without a frame the model is loaded but hangs nowhere.
  CHARINFO* shown = CharSelectGetSelected();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->model, nullptr);
  EXPECT_EQ(ModelFileName(shown->model), "Char.mdx");
  // The waiting parameters have to be read before ModelFilesLoadAll below, while the load is still
  // pending.
  const MODELCREATEPARAMS* params = ModelWaitingParams(shown->model);
  ASSERT_TRUE(params) << "the model is read in the background";
  // Masking and comparing with the whole mask requires each of its bits to be set; a plain truth
  // test would pass with one.
  EXPECT_EQ(params->flags & CHARSELECT_MODEL_FLAGS, CHARSELECT_MODEL_FLAGS);
  ASSERT_TRUE(ModelFilesLoadAll());
  EXPECT_EQ(ModelGetCurrentSequence(shown->model), 0u);
  EXPECT_EQ(CharSelectGetBackground(), nullptr);
  // An unknown frame name leaves none; the background needs a frame.
  EXPECT_EQ(Run("SetCharSelectModelFrame('NoSuchFrame') SetCharSelectBackground('Scene.mdx')"), "");
  EXPECT_EQ(CharSelectGetBackground(), nullptr);
  EXPECT_EQ(Run("SetCharSelectModelFrame('Recorder') SetCharSelectBackground('Scene.mdx')"), "");
  HMODEL scene = CharSelectGetBackground();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(AttachedAt(scene, 0), "Char.mdx;");
  EXPECT_EQ(AttachedAt(scene, 1), "Creature\\Pet\\Pet.mdx;");
  // The pet's skin comes from its model's folder (absent here: reported).
  EXPECT_TRUE(component_test::Caught("Creature\\Pet\\PetSkin"));
  // Selecting another character replaces both: Bob has no pet.
  CharSelectSelect(1);
  EXPECT_EQ(AttachedAt(scene, 0), "Char.mdx;");
  EXPECT_EQ(AttachedAt(scene, 1), "");
  // Fetching the list again takes both down first.
  EXPECT_EQ(Eval("GetCharacterListUpdate()"), "");
  EXPECT_EQ(AttachedAt(scene, 0), "");
  // The stub only notes this request and delivers no new list. Ann and Bob therefore stay listed,
  // and the new scene below can show a character without another call to List.
  EXPECT_EQ(s_stub.Count("GetCharacters"), 1u);
  // A model frame shows the scene, and so the character in it.
  CSimpleModel* stage = ModelFrame("Stage");
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(Run("SetCharSelectModelFrame('Stage') SetCharSelectBackground('Scene.mdx')"), "");
  ASSERT_NE(CharSelectGetBackground(), nullptr);
  EXPECT_EQ(stage->m_model, CharSelectGetBackground());
  EXPECT_EQ(AttachedAt(stage->m_model, 0), "Char.mdx;");
}

TEST_F(CharSelectInfoTest, TheGuildTabardArrivesLater) {
  CHARACTER_INFO ann = Character(ANN, "Ann");
  ann.guild          = 3;
  // Slot 18 points at item display 40, the one row SetUp puts in the item table.
  ann.itemDisplayId[18]     = 40;
  ann.itemInventoryType[18] = 19;
  CHARACTER_INFO bob = ann;
  bob.guid           = BOB;
  List({ann, bob});
  EXPECT_EQ(CharSelectGetCharacter(0)->tabard[0], -1) << "not cached yet";
  // emblem style, emblem colour, border style, border colour, background
  EXPECT_EQ(cachetest::Handle(SMSG_GUILD_QUERY_RESPONSE, testpeer::GuildBytes(3, "Knights", {1, 2, 3, 4, 5})), 1);
  for (uint32_t i = 0; i < 2; ++i) {
    const int32_t* t = CharSelectGetCharacter(i)->tabard;
    // The order differs between the answer and the record: the background arrives last but is
    // stored first, so 1, 2, 3, 4, 5 becomes 5, 1, 2, 3, 4.
    EXPECT_EQ(std::vector<int32_t>(t, t + 5), (std::vector<int32_t>{5, 1, 2, 3, 4})) << "every character of the guild";
  }
  // Cached now: the next list has it at once; guild 0 or a failed answer changes nothing.
  List({ann});
  EXPECT_EQ(CharSelectGetCharacter(0)->tabard[0], 5);
}

// Each record breaks one thing: race 200 and class 77 have no table row, sex 5 is out of range,
// and the item has a valid display but inventory type 99. They stay in the list and can be
// selected.
TEST_F(CharSelectInfoTest, RecordsNamingNothingKnownAreListedWithoutAModel) {
  CHARACTER_INFO race = Character(1, "Race", 200);
  CHARACTER_INFO sex  = Character(2, "Sex", 1, 1, 5);
  CHARACTER_INFO item = Character(3, "Item");
  item.itemInventoryType[4] = 99;
  item.itemDisplayId[4]     = 40;
  CHARACTER_INFO cls = Character(4, "Class", 1, 77);
  List({race, sex, item, cls});
  EXPECT_EQ(Eval("GetNumCharacters()"), "4");
  for (uint32_t i = 0; i < 4; ++i) {
    // Selecting comes first, because a missing model means little for a character that was never
    // shown.
    CharSelectSelect((int32_t)i);
    EXPECT_EQ(CharSelectGetCharacter(i)->model, nullptr) << i;
  }
  // The unknown race gives two empty strings, not nil, while class, level and zone are still
  // filled in.
  EXPECT_EQ(Eval("GetCharacterInfo(1)"), "Race,,Warrior,5,Vale,");
  // The report's numbers are race, class and sex in that order.
  EXPECT_TRUE(component_test::Caught("CHARINFOBADRECORD|200|1|0"));
  EXPECT_TRUE(component_test::Caught("CHARINFOBADRECORD|1|1|5"));
  EXPECT_TRUE(component_test::Caught("CHARINFOBADRECORD|1|77|0"));
}

}  // namespace
