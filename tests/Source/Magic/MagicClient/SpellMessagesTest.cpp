// The spell module's server messages from the test peer's bodies: the handlers installed on
// entering the world, the edge cases of each handler as one table, item spell-gos that wait for
// the item's record, and hostile bodies (one byte short or long for every id) that change
// nothing while the next valid message applies.
#include "Ui/CGPetInfo.h"
#include "SpellCastFixture.h"
#include "Magic/MagicClient/MagicClientInt.h"

#include "Magic/MagicClient/SpellMessages.h"
#include "Console/ConsoleCommand.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "world/SpellMsgBuilder.h"

#include <map>

namespace {

using namespace spellcast;
namespace ps = testpeer::spell;

constexpr int32_t  PLAIN   = 200;   // recovery 5000 ms, category 3 (2000 ms)
constexpr int32_t  CHAINED = 201;   // field 32 names NEXT
constexpr int32_t  NEXT    = 202;   // applies an aura: the player's own cast start is logged
constexpr int32_t  FACING  = 203;   // attribute 0x400000
constexpr int32_t  CHANNEL = 204;   // attribute-ex 0x20000000: the channel shows its name
constexpr int32_t  USE     = 205;   // an item's spell
constexpr int32_t  GEAR    = 206;   // equipped item class 2 (for the failure's arguments)
constexpr int32_t  OPEN    = 207;   // effect 33, recovery 3000 ms, start-recovery 1500 ms in category 1
constexpr uint64_t CHEST   = 0xF110000300000005ull;
// The item object's guid, which a spell-go carries; ENTRY below is the id of its record, which
// cooldown entries carry.
constexpr uint64_t ITEM    = 0x4000000000000101ull;
constexpr int32_t  ENTRY   = 900;
constexpr int32_t  KIT_ANIM = 40;   // the animation of kit 9; kit 77 has the next
constexpr uint64_t PET     = 0xF140000300000009ull;
// A row of the visuals table. The kit 9 that the kit messages name is a row of another table and
// has nothing to do with this number.
constexpr int32_t  VISUAL  = 9;
constexpr int32_t  IMPACT  = 77;
constexpr int32_t  AREA    = 55;

// Handlers by message id. The context pointer given at registration is not kept, and Deliver
// passes null in its place.
std::map<uint32_t, MESSAGE_HANDLER> s_handlers;
void RecordHandler(uint32_t id, MESSAGE_HANDLER handler, void*) { s_handlers[id] = handler; }
void ClearHandler(uint32_t id) { s_handlers.erase(id); }
// Outgoing messages go to the shared capture, while handler registration lands in the map above.
const OBJMGRSERVICES s_services = {CaptureSend, RecordHandler, ClearHandler};

class SpellMessagesTest : public SpellCastTest {
protected:
  void SetUp() override {
    SpellCastTest::SetUp();
    // Must come before Spell_C_Initialize, which registers the handlers through these services.
    ClntObjMgrSetServices(&s_services);
    // Cleared after the base setup, so the map holds just what Spell_C_Initialize installs and the
    // count of sixteen can be checked.
    s_handlers.clear();
    // Column2 is the category, Column133 and Column134 the start-recovery category and time. The
    // power types are chosen for reason 44: type 1 has an error of its own and type 7 lies outside
    // the table.
    Spells({{PLAIN, [](DbcRow& r) { r.Int("SpellVisualID", VISUAL).Int("RecoveryTime", 5000).Int("Column2", 3).Int("CategoryRecoveryTime", 2000).String("Name", 0, "Fireball"); }},
            {CHAINED, [](DbcRow& r) { r.Int("Column32", NEXT); }},
            {NEXT, [](DbcRow& r) { r.Int("Effect", 0, 6).String("Name", 0, "Next"); }},
            {FACING, [](DbcRow& r) { r.Int("Attributes", 0x400000).Int("PowerType", 1); }},
            {CHANNEL, [](DbcRow& r) { r.Int("AttributesEx", 0x20000000).Int("PowerType", 7).String("Name", 0, "Drain"); }},
            {USE, [](DbcRow& r) { r.Int("RecoveryTime", 1000); }},
            {GEAR, {}},
            {OPEN, [](DbcRow& r) { r.Int("RecoveryTime", 3000).Int("Effect", 1, 33).Int("Column133", 1).Int("Column134", 1500); }}});
    // PLAIN's visual: an impact kit and an area effect, no precast or cast kit.
    DbcWriter visuals = Writer("SpellVisual.dbc");
    // MissileModel names a row of the effect name table, so PLAIN leads through row 55 to the
    // Area.mdx written below.
    visuals.AddRow().Int("ID", VISUAL).Int("Kit", 2, IMPACT).Int("MissileModel", AREA);
    PutTable("SpellVisual.dbc", &g_spellVisualDB, visuals);
    DbcWriter subClasses = Writer("ItemSubClass.dbc");
    // The second argument of an equipment failure is a bit mask over these subclasses: 1 << 7
    // selects Swords, while -1 sets every bit and gives Axes, the row of subclass 0.
    subClasses.AddRow().Int("classID", 2).Int("subClassID", 0).String("displayName", 0, "Axes");
    subClasses.AddRow().Int("classID", 2).Int("subClassID", 7).String("displayName", 0, "Swords");
    PutTable("ItemSubClass.dbc", &g_itemSubClassDB, subClasses);
    DbcWriter kits = Writer("SpellVisualKit.dbc");
    // The two kits get different animations, 40 and 41, so a unit's m_impactAnim tells which of
    // them played.
    kits.AddRow().Int("ID", 9).Int("AnimID", KIT_ANIM);
    kits.AddRow().Int("ID", IMPACT).Int("AnimID", KIT_ANIM + 1);
    PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);
    Text("SPELL_FAILED_EQUIPPED_ITEM_CLASS", "Requires %s");
    Text("SPELL_FAILED_INTERRUPTED", "Interrupted");
    Text("CHANNELING", "Channeling");
    Text("SPELL_FAILED_NO_POWER", "Not enough power");
    Text("PETTAME_UNKNOWNERROR", "Unknown error");
    Text("PETTAME_TOOMANY", "Too many pets");
    // The "GO:" prefix lets the table pick the hit lines out of the journal.
    Text("SPELLCASTGOOTHER", "GO:%s:%s");   // the combat log's line of a hit
    hostile = Unit(UNIT_A, FACTION_HOSTILE);
    ASSERT_NE(hostile, nullptr);
    // The area effect's model, cached as the spell's precache leaves it.
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Spells\\Area.mdx", MDLGENDESC()));
    // The model was written a moment ago, so the file layer has to look at the directory again to
    // find it.
    YFileRescanBaseDir();
    DbcWriter names = Writer("SpellVisualEffectName.dbc");
    names.AddRow().Int("ID", AREA).String("FileName", "Spells\\Area.mdx");
    PutTable("SpellVisualEffectName.dbc", &g_spellVisualEffectNameDB, names);
    // The handle is held until TearDown, so the model stays loaded for the length of a case.
    area = UnitEffectCreateModel("Spells\\Area.mdx", nullptr, nullptr);
    // Finishes the load here, so an area effect doesn't depend on when the file arrives.
    ASSERT_TRUE(ModelFilesLoadAll());
    Spell_C_Initialize();
    // Cleared last, so what the setup itself journaled or sent isn't counted by a case.
    s_journal.clear();
    s_sent.clear();
  }
  void TearDown() override {
    // Runs while the services are still set, so the handlers can be removed through them. The
    // effect pools go before the model handle that their effects may use, and the base fixture
    // goes last.
    Spell_C_Shutdown();
    UnitEffectsFreeNodePools();
    HandleClose(area);
    // The pet is global state. Left set, a later case's messages for that guid would reach the
    // pet's list.
    CGPetInfo::SetPet(0, 0);
    SpellCastTest::TearDown();
  }

  // Delivers id and body as the dispatcher does; true when the handler read it exactly.
  static bool Deliver(uint32_t id, const Bytes& body, uint32_t time = 0) {
    CDataStore msg;
    // The id is written and then read back, so the handler finds the read position just behind it,
    // at the start of the body.
    msg.Put(id);
    if (!body.empty())
      msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    uint32_t read = 0;
    msg.Get(read);
    auto handler = s_handlers.find(id);
    EXPECT_NE(handler, s_handlers.end()) << id;
    // A missing handler is reported by the check above and ends the call. The ASSERT macros can't
    // be used here, as they return void.
    if (handler == s_handlers.end())
      return false;
    // A time of 0 stands for the current tick. The handler must return 1 for refused bodies too,
    // so success has to be judged by whether the message was read to its exact end.
    EXPECT_EQ(handler->second(nullptr, id, time ? time : OsGetAsyncTimeMs(), &msg), 1);
    return msg.IsRead();
  }
  static size_t Cooldowns(uint32_t list = SPELLHISTORY_PLAYER) { return s_spellHistory[list].ActiveCount(); }
  // What a handler changed: calls of the units' and interface's stand-ins, events, errors.
  static std::vector<std::string> Effects() {
    // Copies the journal without the precache lines, so a precache on its own doesn't count as a
    // change.
    std::vector<std::string> out;
    for (const std::string& line : s_journal)
      if (line.rfind("PrecacheSpellVisual", 0) != 0)
        out.push_back(line);
    return out;
  }

  // The unit UNIT_A, which most cases use as caster or target.
  CGUnit_C* hostile = nullptr;
  HMODEL    area    = nullptr;
};

TEST_F(SpellMessagesTest, EnteringTheWorldInstallsSixteenHandlersAndEightCommandsAndLeavingRemovesThem) {
  // Sixteen entries, together with the sixteen distinct ids found below, prove that no other
  // handler was installed.
  EXPECT_EQ(s_handlers.size(), 16u);
  for (uint32_t id : {291u, 292u, 293u, 294u, 299u, 295u, 176u, 296u, 463u, 466u, 358u, 467u, 300u, 301u, 481u, 484u})
    EXPECT_TRUE(s_handlers.count(id)) << id;
  const CONSOLECOMMAND* cast = ConsoleCommandFind("cast");
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(cast->m_category, (uint32_t)CATEGORY_GAME);
  EXPECT_STREQ(cast->m_helpText, "Cast spell <spellname");
  for (const char* name : {"learn", "cooldown", "cooldownPet", "useskill", "setskill", "cancelaura", "spellstring"})
    EXPECT_NE(ConsoleCommandFind(name), nullptr) << name;

  // Puts a cooldown in place, so the zero after the shutdown shows that leaving the world empties
  // the list as well.
  ASSERT_TRUE(Deliver(295, ps::SpellCooldown(PLAIN, PLAYER, 0)));
  EXPECT_EQ(Cooldowns(), 1u);
  Spell_C_Shutdown();
  EXPECT_TRUE(s_handlers.empty());
  EXPECT_EQ(ConsoleCommandFind("cast"), nullptr);
  EXPECT_EQ(Cooldowns(), 0u);
  Spell_C_Initialize();   // TearDown's shutdown finds them again
}

// Each row: a message and what the journal must then hold (count of lines with the prefix); for
// a prefix "START:", what the combat log's debug mode wrote to the console.
TEST_F(SpellMessagesTest, EdgeCasesOfEachHandler) {
  struct ROW {
    const char*           name;
    // Optional step that runs after the state, the target and the journal are reset. One that
    // journals something itself has to clear the journal again, as the UNIT_B row does.
    std::function<void()> before;
    uint32_t              id;
    Bytes                 body;
    // A line counts when it begins with this text, so a row can leave out trailing arguments it
    // doesn't care about.
    const char*           expect;
    size_t                count;
  };
  // A hostile cast aimed at the player, with a cast time of 1500. It serves both the target rows
  // and the combat log row.
  ps::SpellStart atPlayer;
  atPlayer.caster = atPlayer.castObject = UNIT_A;
  atPlayer.spell                        = PLAIN;
  atPlayer.castTime                     = 1500;
  atPlayer.targets.flags                = ps::TF_UNIT;
  atPlayer.targets.unit                 = PLAYER;
  ps::SpellStart own;
  own.caster = own.castObject = PLAYER;
  own.spell                   = PLAIN;
  ps::SpellStart own2500      = own;
  own2500.castTime            = 2500;
  ps::SpellGo goNoLog;
  goNoLog.caster = goNoLog.castObject = UNIT_A;
  goNoLog.spell                       = PLAIN;
  goNoLog.flags                       = 0x1;
  goNoLog.hits                        = {UNIT_A};   // on itself: a line the combat log shows
  ps::SpellGo goLog                   = goNoLog;
  goLog.flags                         = 0;
  // Builds a setup step that makes the given spell the current one. The inner lambda copies the
  // id, because it runs long after this call has returned.
  auto current                        = [](int32_t spell) { return [spell] { Spell_C_SetCurrentSpell(spell, nullptr); }; };
  // Signal 315 carries a cast's name and time, 316 stops the cast bar, 319 carries a delay and 320
  // a channel's length and text. A count of 0 matters as much as a 1: durations 0 and -5 must
  // raise no channel signal, where 3000 raises one. The chained spell must start after success and
  // after failure alike, so the two rows differ in the result alone.
  const ROW rows[] = {
      {"291 reason only: arguments -1, -1", {}, 291, ps::CastResult(GEAR, 2, SPELL_FAILED_EQUIPPED_ITEM_CLASS),
       "CGGameUI::DisplayError(ERR_SPELL_FAILED_EQUIPPED_ITEM_CLASS_S, \"Requires %s\")", 1},
      {"291 one argument: the second -1 (every subclass)", {}, 291,
       ps::CastResult(GEAR, 2, SPELL_FAILED_EQUIPPED_ITEM_CLASS, {2}),
       "CGGameUI::DisplayError(ERR_SPELL_FAILED_EQUIPPED_ITEM_CLASS_S, \"Requires Axes\")", 1},
      {"291 both arguments", {}, 291, ps::CastResult(GEAR, 2, SPELL_FAILED_EQUIPPED_ITEM_CLASS, {2, 1 << 7}),
       "CGGameUI::DisplayError(ERR_SPELL_FAILED_EQUIPPED_ITEM_CLASS_S, \"Requires Swords\")", 1},
      {"291 success reports nothing", {}, 291, ps::CastResult(PLAIN, 0), "CGGameUI::DisplayError", 0},
      {"291 success while idle stops the cast bar", {}, 291, ps::CastResult(PLAIN, 0), "CGScriptEvents::SignalEvent(316)", 1},
      {"291 chained spell cast next on success", current(CHAINED), 291, ps::CastResult(CHAINED, 0),
       "START:Next", 1},
      {"291 chained spell cast next on failure too", current(CHAINED), 291,
       ps::CastResult(CHAINED, 2, SPELL_FAILED_DONT_REPORT), "START:Next", 1},
      {"292 own cast time 0 signals nothing", {}, 292, ps::SpellStartBody(own), "CGScriptEvents::SignalEvent(315", 0},
      {"292 own cast time 2500", {}, 292, ps::SpellStartBody(own2500),
       "CGScriptEvents::SignalEvent(315, \"Fireball\", 2500)", 1},
      {"292 hostile caster at a target-less player becomes the target", {}, 292, ps::SpellStartBody(atPlayer),
       "CGGameUI::Target", 1},
      {"292 other casters play the precast, their start logged once", {}, 292, ps::SpellStartBody(atPlayer),
       "START:Unknown Being:Fireball", 1},
      {"292 a player with a target keeps it", [] { CGGameUI::Target(UNIT_B); s_journal.clear(); }, 292,
       ps::SpellStartBody(atPlayer), "CGGameUI::Target", 0},
      {"293 flag 0x1 writes no hit lines", {}, 293, ps::SpellGoBody(goNoLog), "CGChatFrame::AddChatMessage(25, \"GO:", 0},
      {"293 without it one per hit", {}, 293, ps::SpellGoBody(goLog), "CGChatFrame::AddChatMessage(25, \"GO:", 1},
      {"300 duration 0", {}, 300, ps::ChannelStart(CHANNEL, 0), "CGScriptEvents::SignalEvent(320", 0},
      {"300 duration -5", {}, 300, ps::ChannelStart(CHANNEL, -5), "CGScriptEvents::SignalEvent(320", 0},
      {"300 named channel", {}, 300, ps::ChannelStart(CHANNEL, 3000),
       "CGScriptEvents::SignalEvent(320, 3000, \"Drain\")", 1},
      {"300 other channels show CHANNELING", {}, 300, ps::ChannelStart(PLAIN, 3000),
       "CGScriptEvents::SignalEvent(320, 3000, \"Channeling\")", 1},
      {"358 shows the tame error", {}, 358, ps::PetTameFailure(12), "CGGameUI::DisplayError(ERR_TAME_FAILED)", 1},
      {"467 the player's delay", {}, 467, ps::SpellDelayed(PLAYER, 400), "CGScriptEvents::SignalEvent(319, 400)", 1},
      {"467 another unit's signals nothing", {}, 467, ps::SpellDelayed(UNIT_A, 400), "CGScriptEvents::SignalEvent(319", 0},
      {"299 reason 54 shows out of range", {}, 299, ps::CastFailed(PLAIN, 54),
       "CGGameUI::DisplayError(ERR_SPELL_OUT_OF_RANGE", 1},
      {"299 reason 44 by power type", {}, 299, ps::CastFailed(FACING, 44), "CGGameUI::DisplayError(ERR_OUT_OF_RAGE", 1},
      {"299 reason 44 for a power type outside the table", {}, 299, ps::CastFailed(CHANNEL, 44),
       "CGGameUI::DisplayError(ERR_SPELL_FAILED_S, \"Not enough power\")", 1},
      {"299 reason 37 a spell's cooldown", {}, 299, ps::CastFailed(PLAIN, 37), "CGGameUI::DisplayError(ERR_SPELL_COOLDOWN", 1},
  };
  CombatLogDebug log(m_dir.Path());
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one world, so a current spell or a target left by one would change the next.
    // The journal and the log are cleared after these resets, which keeps anything the resets
    // write out of the counts.
    Spell_C_ResetCastingState();
    CGGameUI::ClearTarget(false);
    s_journal.clear();
    log.Clear();
    if (row.before)
      row.before();
    // Besides its effect, each row must be read to its last byte, even where it is expected to do
    // nothing.
    EXPECT_TRUE(Deliver(row.id, row.body));
    const std::string expect = row.expect;
    // Rows that begin with "START:" are counted in the combat log's console output, the others in
    // the journal.
    EXPECT_EQ(expect.rfind("START:", 0) == 0 ? log.Count(expect) : JournalCount(expect), row.count);
  }
}

TEST_F(SpellMessagesTest, PlayKitShowsTheKitOnAKnownUnitOnly) {
  // A marker that differs from both kits' animations, so a value of 0 afterwards means no kit was
  // played.
  hostile->m_impactAnim = 0;
  // UNIT_B is not created in this case, so the guid leads to no unit.
  EXPECT_TRUE(Deliver(484, ps::PlaySpellVisualKit(UNIT_B, 77))) << "an unknown unit: read, nothing shown";
  EXPECT_TRUE(Deliver(484, ps::PlaySpellVisualKit(UNIT_A, 5555))) << "no such kit";
  EXPECT_EQ(hostile->m_impactAnim, 0);
  EXPECT_TRUE(Deliver(484, ps::PlaySpellVisualKit(UNIT_A, 77)));
  EXPECT_EQ(hostile->m_impactAnim, KIT_ANIM + 1);
}

TEST_F(SpellMessagesTest, CooldownMessagesSelectThePlayersOrThePetsListAndIgnoreOthers) {
  CGPetInfo::SetPet(0, PET);
  // One tick for all four messages, so their entries differ by spell, owner and length and not by
  // time.
  uint32_t now = OsGetAsyncTimeMs();
  ASSERT_TRUE(Deliver(295, ps::SpellCooldown(PLAIN, PLAYER, 0), now));
  // NEXT has no recovery time in its row, so its 4000 can come only from the message. PLAIN's
  // message carries 0 and falls back on the row's 5000.
  ASSERT_TRUE(Deliver(295, ps::SpellCooldown(NEXT, PLAYER, 4000), now));
  ASSERT_TRUE(Deliver(295, ps::SpellCooldown(PLAIN, PET, 0), now));
  // UNIT_A is neither the player nor the pet, so the message is read in full but adds to neither
  // list.
  ASSERT_TRUE(Deliver(295, ps::SpellCooldown(PLAIN, UNIT_A, 0), now));
  EXPECT_EQ(Cooldowns(SPELLHISTORY_PLAYER), 2u);
  EXPECT_EQ(Cooldowns(SPELLHISTORY_PET), 1u);
  // The list runs from oldest to newest, so the head is PLAIN and the entry after it is NEXT.
  const SPELLHISTORY* first = s_spellHistory[SPELLHISTORY_PLAYER].Head();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_duration, 5000) << "0 takes the spell's own";
  EXPECT_EQ(s_spellHistory[SPELLHISTORY_PLAYER].Next(first)->m_duration, 4000);
  EXPECT_EQ(JournalCount("CGPetInfo::SignalCooldownUpdate"), 1u);

  // Clears the list of the guid it names, so the player's two entries must remain.
  ASSERT_TRUE(Deliver(466, ps::ClearCooldowns(PET)));
  EXPECT_EQ(Cooldowns(SPELLHISTORY_PET), 0u);
  EXPECT_EQ(Cooldowns(SPELLHISTORY_PLAYER), 2u);
}

// The go's cooldowns by caster: the player's own, a creature the player summoned (the pet's list
// with the start-recovery fields), any other creature none; a game object caster plays its go
// for the hits and again for the misses; a chest hit alone is the one the player opens.
TEST_F(SpellMessagesTest, ASpellGoAddsTheCooldownsOfItsCasterAndOpensAChest) {
  GameObjectStats_C chest{};
  chest.m_type = 3;
  // The record is cached before the object is created, so its type is known when the go arrives.
  cachetest::GameObjects().Set(10, chest);
  ASSERT_NE(Create(CHEST, ID_GAMEOBJECT, {{OBJECT_FIELD_ENTRY, 10}}), nullptr);
  ps::SpellGo own;
  own.caster = own.castObject = PLAYER;
  own.spell                   = OPEN;
  // OPEN has the open-lock effect and the chest is its one hit, which makes the chest the player's
  // opening object.
  own.hits                    = {CHEST};
  ASSERT_TRUE(Deliver(293, ps::SpellGoBody(own)));
  EXPECT_EQ(Cooldowns(SPELLHISTORY_PLAYER), 1u);
  EXPECT_EQ(static_cast<CGPlayer_C*>(player)->GetOpeningObject(), CHEST);
  EXPECT_EQ(JournalCount("CGSpellBookFrame::SignalCooldownUpdate"), 1u);

  // The summoner is a 64-bit guid held in two 32-bit fields. Both halves have to match the player
  // for the unit to count as the player's.
  SetFields(UNIT_A, {{UNIT_FIELD_SUMMONEDBY, Lo(PLAYER)}, {UNIT_FIELD_SUMMONEDBY + 1, Hi(PLAYER)}});
  ps::SpellGo pet = own;
  pet.caster = pet.castObject = UNIT_A;
  ASSERT_TRUE(Deliver(293, ps::SpellGoBody(pet)));
  ASSERT_EQ(Cooldowns(SPELLHISTORY_PET), 1u);
  EXPECT_EQ(s_spellHistory[SPELLHISTORY_PET].Head()->m_startRecoveryTime, 1500);
  // Left without a summoner, it is the counterpart of UNIT_A: the same go from it must add nothing
  // to either list.
  CGUnit_C* stray = Unit(UNIT_B, FACTION_HOSTILE);
  ASSERT_NE(stray, nullptr);
  pet.caster = pet.castObject = UNIT_B;
  ASSERT_TRUE(Deliver(293, ps::SpellGoBody(pet)));
  EXPECT_EQ(Cooldowns(SPELLHISTORY_PET), 1u) << "a creature of no one's";
  EXPECT_EQ(Cooldowns(SPELLHISTORY_PLAYER), 1u);

  ps::SpellGo fromObject;
  // With the caster absent, the chest as cast object is what can play the go.
  fromObject.caster     = 0xF130000300000077ull;   // not in the world
  fromObject.castObject = CHEST;
  fromObject.spell      = PLAIN;
  fromObject.flags      = 0x8;
  fromObject.targets.flags = ps::TF_DEST;
  fromObject.hits       = {PLAYER, UNIT_A};
  fromObject.misses     = {{2, UNIT_B}};
  ASSERT_TRUE(Deliver(293, ps::SpellGoBody(fromObject)));
  EXPECT_EQ(SpellActivePlayer()->m_impactAnim, KIT_ANIM + 1) << "each hit unit plays the impact kit";
  EXPECT_EQ(hostile->m_impactAnim, KIT_ANIM + 1);
  // Its initial value is still there, so the missed unit wasn't touched, while both hit units show
  // 41, the impact kit's animation.
  EXPECT_EQ(stray->m_impactAnim, -1) << "none for the miss";
  EXPECT_EQ(UnitEffectStandaloneCount(), 0u) << "flag 0x8: no area effect";
}

// A failed cast ends the player's cast timer; one interrupted by combat only waits, until the
// unit lets the deferred stop go.
TEST_F(SpellMessagesTest, ACastResultStopsThePrecastOrDefersItWhenCombatInterrupted) {
  CGPlayer_C* player = SpellActivePlayer();
  ASSERT_NE(player, nullptr);
  // A cast of 5000 ms that the clock won't finish within the case, so only the result message can
  // end it.
  player->StartCastTimer(PLAIN, 5000, 0);
  ASSERT_TRUE(Deliver(291, ps::CastResult(PLAIN, 2, 17)));
  EXPECT_FALSE(player->IsCasting());

  player->StartCastTimer(PLAIN, 5000, 0);
  // Differs from the message above in the reason alone: 17 stops the cast at once, while 18, the
  // interruption by combat, stores the spell id and leaves the timer running.
  ASSERT_TRUE(Deliver(291, ps::CastResult(PLAIN, 2, 18)));
  EXPECT_TRUE(player->IsCasting()) << "the stop waits";
  EXPECT_EQ(player->GetDeferredPrecastStop(), (uint32_t)PLAIN);
  // Setting the deferred spell to 0 carries out the waiting stop, so the cast ends here without
  // another message.
  player->DeferPrecastStop(0);
  EXPECT_FALSE(player->IsCasting());
}

TEST_F(SpellMessagesTest, AnItemSpellGoWaitsForTheItemsRecordThenAddsItsCooldown) {
  // The go names the item by guid, and the record is found through the entry field set here.
  ASSERT_NE(Create(ITEM, ID_ITEM, {{OBJECT_FIELD_ENTRY, (uint32_t)ENTRY}}), nullptr);
  // Held back before the go arrives, so the handler has to store the cooldown and can't finish at
  // once.
  cachetest::Items().Hold(true);
  ItemStats_C stats{};
  stats.m_spellId[1]       = USE;
  // Differs from the spell's own 1000, so the length in the list shows which of the two was used.
  stats.m_spellCooldown[1] = 7000;
  cachetest::Items().Set(ENTRY, stats);
  ps::SpellGo go;
  go.caster     = PLAYER;
  go.castObject = ITEM;
  go.spell      = USE;
  ASSERT_TRUE(Deliver(293, ps::SpellGoBody(go)));
  // The wait is visible from both sides: one cooldown is pending and none is in the list.
  EXPECT_EQ(Spell_C_PendingItemCooldownCount(), 1u);
  EXPECT_EQ(Cooldowns(), 0u);

  cachetest::Items().Deliver();
  EXPECT_EQ(Spell_C_PendingItemCooldownCount(), 0u) << "the node is freed";
  ASSERT_EQ(Cooldowns(), 1u);
  // The entry stores the record id, not the guid of the item object.
  EXPECT_EQ(s_spellHistory[SPELLHISTORY_PLAYER].Head()->m_itemID, ENTRY);
  EXPECT_EQ(s_spellHistory[SPELLHISTORY_PLAYER].Head()->m_duration, 7000);
  EXPECT_EQ(JournalCount("CGActionBarFrame::SignalCooldownUpdate"), 1u);
}

TEST_F(SpellMessagesTest, PendingItemCooldownsStayBounded) {
  // Item ids run from 1 to ten past the limit, all different, so the count can stay at the limit
  // only if the store refuses or gives up entries.
  for (int32_t item = 1; item <= (int32_t)SPELL_PENDING_ITEM_COOLDOWNS_MAX + 10; ++item)
    Spell_C_StorePendingItemCooldown(item, USE, 0, 0);
  EXPECT_EQ(Spell_C_PendingItemCooldownCount(), SPELL_PENDING_ITEM_COOLDOWNS_MAX);
  // The same item as the last one stored but with another spell, so the item id alone decides that
  // it isn't a further entry.
  Spell_C_StorePendingItemCooldown(SPELL_PENDING_ITEM_COOLDOWNS_MAX + 10, PLAIN, 0, 0);
  EXPECT_EQ(Spell_C_PendingItemCooldownCount(), SPELL_PENDING_ITEM_COOLDOWNS_MAX) << "a second go replaces";
}

TEST_F(SpellMessagesTest, AGoWith255HitsAnd255MissesIsReadWhole) {
  ps::SpellGo go;
  go.caster = go.castObject = UNIT_A;
  go.spell                  = PLAIN;
  // The two guid ranges start 0x1000 apart, so 255 hits and 255 misses don't overlap. The miss
  // reasons run through 0 to 9.
  for (uint64_t i = 0; i < 255; ++i) {
    go.hits.push_back(0xF130000300001000ull + i);
    go.misses.push_back({(uint8_t)(i % 10), 0xF130000300002000ull + i});
  }
  // Adds a target text, a destination and launch data to the long lists. A handler that lost its
  // place in the lists would not end exactly at the end of the body, and Deliver would return
  // false.
  go.targets.flags = ps::TF_STRING | ps::TF_DEST;
  go.flags         = ps::CAST_FLAG_LAUNCH;
  go.launch        = {5, 6};
  EXPECT_TRUE(Deliver(293, ps::SpellGoBody(go)));
  EXPECT_EQ(UnitEffectStandaloneCount(), 2u) << "the hit and the missed list's area effect";
}

// Every id one byte short and one byte long changes nothing, and the next valid one applies.
TEST_F(SpellMessagesTest, HostileBodiesChangeNothingAndTheNextValidOneApplies) {
  // Chosen so that the valid body has a visible effect: a hostile caster aiming at the player
  // without a target becomes the target.
  ps::SpellStart start;
  start.caster = start.castObject = UNIT_A;
  start.spell                     = PLAIN;
  start.castTime                  = 1000;
  start.targets.flags             = ps::TF_UNIT;
  start.targets.unit              = PLAYER;
  ps::SpellGo go;
  go.caster = go.castObject = PLAYER;
  go.spell                  = PLAIN;
  go.hits                   = {UNIT_A};
  struct ROW {
    uint32_t id;
    Bytes    body;
  };
  // One body for each installed handler, with values that make the valid message do something.
  // None is empty, which the shortened copy below relies on.
  const ROW rows[] = {
      {291, ps::CastResult(PLAIN, 2, 17, {1, 2})}, {292, ps::SpellStartBody(start)}, {293, ps::SpellGoBody(go)},
      {294, ps::SpellFailedOther(UNIT_A, PLAIN, 17)}, {299, ps::CastFailed(PLAIN, 17)},
      {295, ps::SpellCooldown(PLAIN, PLAYER, 0)}, {176, ps::ItemCooldown(ITEM, PLAIN)},
      {296, ps::CooldownEvent(PLAIN, PLAYER)}, {463, ps::CooldownEvent(PLAIN, PLAYER)},
      {466, ps::ClearCooldowns(PLAYER)}, {358, ps::PetTameFailure(2)}, {467, ps::SpellDelayed(PLAYER, 300)},
      {300, ps::ChannelStart(PLAIN, 3000)}, {301, ps::ChannelUpdate(1000)}, {481, ps::ObjectPair(UNIT_A, PLAYER)},
      {484, ps::PlaySpellVisualKit(UNIT_A, 9)},
  };
  ASSERT_EQ(std::size(rows), 16u);
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.id);
    Bytes longer = row.body;
    // The extra byte is 0, so the message differs from the valid one in length alone.
    longer.push_back(0);
    // Drops the last byte. This needs a body of at least one byte.
    Bytes shorter(row.body.begin(), row.body.end() - 1);
    for (const Bytes& bad : {shorter, longer}) {
      s_journal.clear();
      // Reset for each attempt, since the valid kit message sets it.
      hostile->m_impactAnim = 0;
      size_t cooldowns = Cooldowns();
      // False for both lengths: the read must end exactly at the end of the body, so a byte left
      // over counts as much as one missing.
      EXPECT_FALSE(Deliver(row.id, bad));
      EXPECT_EQ(Effects(), std::vector<std::string>{});
      EXPECT_EQ(Cooldowns(), cooldowns);
      // Catches a start message that picks its target before the rest of the body has been
      // checked.
      EXPECT_EQ(CGGameUI::GetTargetGUID(), 0u);
      EXPECT_EQ(hostile->m_impactAnim, 0);
    }
    s_journal.clear();
    // Message 294 stops another unit's cast, so there has to be one running for the valid body to
    // show an effect.
    if (row.id == 294)
      hostile->StartCastTimer(PLAIN, 5000, 0);
    // The valid body comes right after the two refused ones, which shows that they left the
    // handler able to work. For 481 a complete read is all that is checked.
    EXPECT_TRUE(Deliver(row.id, row.body));
    if (row.id == 294)
      EXPECT_FALSE(hostile->IsCasting()) << "the valid body stops the caster's precast";
    else if (row.id == 484)
      EXPECT_EQ(hostile->m_impactAnim, KIT_ANIM) << "the valid body plays the kit";
    else if (row.id != 481)
      EXPECT_FALSE(Effects().empty()) << "the valid body applies";
    // The valid 292 makes the hostile unit the target. Without this, the next row's check for no
    // target would fail.
    CGGameUI::ClearTarget(false);
  }

  // Flags that announce a target text longer than the body.
  ps::SpellStart text = start;
  // Replaces the unit flag, so the body announces a text instead of a target guid.
  text.targets.flags  = ps::TF_STRING;
  Bytes cut           = ps::SpellStartBody(text);
  cut.resize(cut.size() - 64);
  s_journal.clear();
  EXPECT_FALSE(Deliver(292, cut));
  EXPECT_EQ(Effects(), std::vector<std::string>{});
}

}  // namespace
