// The behaviours: the default use rules with their game errors, the animation state machine,
// sounds of animation events, and the door, chair, trap and text overrides.
#include "GameObjectFixture.h"

#include "ModelFiles.h"
#include "Services/AsyncFileRead.h"
#include "Ui/CGItemTextFrame.h"
#include "SoundInterface/SoundInterface.h"
#include "Source/SoundInterface/SoundTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace gotest;
using NQuillan::C3Vector;

namespace {
// The low half of GO_A is 0x10, and GO_B is GO_A plus one. Tests that count a guid up from GO_A
// therefore pass through GO_B's value and use the low 32 bits (16, 17, ...) as entries.
constexpr uint64_t GO_A = 0xF110000100000010ull;
constexpr uint64_t GO_B = 0xF110000100000011ull;

// The cast is unchecked. It holds only for types whose behaviour derives from
// CGGameObjectAnimBase, and only once the record has arrived, because m_baseObj is null until
// then.
CGGameObjectAnimBase* Anim(CGGameObject_C* go) { return static_cast<CGGameObjectAnimBase*>(go->m_baseObj); }

// Sets the position alone; every other member of the record stays as its default construction
// leaves it.
testpeer::MoveRecord At(float x, float y, float z) {
  testpeer::MoveRecord move;
  move.pos[0] = x, move.pos[1] = y, move.pos[2] = z;
  return move;
}
}  // namespace

using GameObjectBehaviorsTest = GameObjectTest;

// ---- state animations on loaded models --------------------------------------------------------------
namespace {
// Display 6: a sequence for every state (the moves play once, the poses loop); display 7: only
// the two fallbacks; display 8: none but Stand and the third custom animation.
const std::vector<std::string> GATE_SEQUENCES  = {"Stand",   "Closed",    "Open",    "Opened",  "Close",
                                                  "Destroy", "Destroyed", "Rebuild", "Custom0", "Custom1"};
// The order of these lists matters: Playing uses the sequence number reported by the model as an
// index into the same list. Hatch has moves but no poses, so Opened can only be shown as the end
// of Open.
const std::vector<std::string> HATCH_SEQUENCES = {"Stand", "Open", "Destroy"};
const std::vector<std::string> POST_SEQUENCES  = {"Stand", "Custom2"};
}  // namespace

// Adds real model files to the game-object fixture. SetUp writes one file for each of display rows
// 6 to 8, Loaded brings an object up to the point where its behaviour has chosen an animation, and
// Playing turns the model's sequence number back into a name the tests can compare.
class GameObjectModelTest : public GameObjectTest {
protected:
  // The base fixture goes first because it provides the data tree and the display table that names
  // these models. The files must exist before a test creates its object, since the object takes
  // its model from the display field.
  void SetUp() override {
    GameObjectTest::SetUp();
    AsyncFileReadInitialize();
    ModelInitialize();
    char path[1024];
    YFileGetBasePath(path, sizeof path);   // the tables' folder, kept with '\\'
    std::string base = path;
    std::replace(base.begin(), base.end(), '\\', '/');
    MDLGENDESC gate, hatch, post;
    gate.sequences  = GATE_SEQUENCES;
    // Only the moves are listed, so they reach an end that can trigger the next state, while the
    // poses left out keep looping.
    gate.nonLooping = {"Open", "Close", "Destroy", "Rebuild", "Custom0", "Custom1"};
    hatch.sequences  = HATCH_SEQUENCES;
    hatch.nonLooping = {"Open", "Destroy"};
    post.sequences   = POST_SEQUENCES;
    // The three names must equal the ModelName of display rows 6, 7 and 8 in WriteDisplayTable, or
    // Loaded fails for that display. A failed assertion in SetUp also keeps the test body from
    // running.
    ASSERT_TRUE(ModelFileWrite(base, "World\\Gate.mdx", gate)) << base;
    ASSERT_TRUE(ModelFileWrite(base, "World\\Hatch.mdx", hatch)) << base;
    ASSERT_TRUE(ModelFileWrite(base, "World\\Post.mdx", post)) << base;
  }
  // The base teardown runs while the model library and the file reader are still up; those two
  // then go down in the reverse order of SetUp.
  void TearDown() override {
    GameObjectTest::TearDown();
    ModelDestroy();
    AsyncFileReadDestroy();
  }

  // A game object of the type showing display, in state, whose model has loaded and been found
  // ready as the world frame finds it.
  CGGameObject_C* Loaded(int32_t type, uint32_t display, uint32_t state) {
    // The record is handed over before the object is created, so the behaviour already exists when
    // the model becomes ready. That is the opposite order to the late-record test below.
    GameObjectStats_C stats = Stats(type);
    CGGameObject_C*   go    = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_DISPLAYID), display},
                                                  {GO_FIELD(GAMEOBJECT_STATE), state}}, &stats);
    // The short circuit keeps the order: the object and its model must exist, then the pending
    // files are loaded, and only then can UpdateModelReady succeed. ADD_FAILURE is used because a
    // fatal assertion cannot return from a function with a result; callers stop on the null
    // instead.
    if (!go || !go->m_model || !ModelFilesLoadAll() || !go->UpdateModelReady()) {
      ADD_FAILURE() << "the model of display " << display << " did not load";
      return nullptr;
    }
    return go;
  }

  // The name of the sequence the model plays.
  static std::string Playing(CGGameObject_C* go, const std::vector<std::string>& sequences) {
    // A number beyond the list gives "?", so a mismatch shows up as a failed comparison rather
    // than a read past the end.
    uint32_t sequence = ModelGetCurrentSequence(go->m_model);
    return sequence < sequences.size() ? sequences[sequence] : "?";
  }
};

// The rows form one continuous run, each starting from the animation the previous row left, so
// they can't be reordered or removed singly. State 1 to 0 plays Open and ends in Opened, while 2
// to 1 plays Rebuild and ends in Closed.
TEST_F(GameObjectModelTest, StateChangesPlayTheirSequencesAndEndsChainToTheNext) {
  CGGameObject_C* go = Loaded(GAMEOBJECT_TYPE_DOOR, 6, 1);
  ASSERT_TRUE(go);
  EXPECT_EQ(Playing(go, GATE_SEQUENCES), "Closed");
  // An END row ignores its value. The failure text prints the step as a number: 0 for STATE, 1 for
  // END, 2 for CUSTOM.
  enum Step { STATE, END, CUSTOM };
  struct Row {
    Step        step;
    uint32_t    value;
    const char* sequence;
    // State names and sequence names don't line up: GOANIM_CUSTOM0, CUSTOM1 and CUSTOM2 go with
    // Destroy, Destroyed and Rebuild, while the sequence "Custom0" belongs to GOANIM_CUSTOM3 and
    // "Custom1" to GOANIM_CUSTOMANIM1.
    uint32_t    animState;
  } rows[] = {
    {STATE, 0, "Open", GOANIM_OPENING},   {END, 0, "Opened", GOANIM_OPEN},     {END, 0, "Opened", GOANIM_OPEN},
    {STATE, 1, "Close", GOANIM_CLOSING},  {END, 0, "Closed", GOANIM_CLOSED},
    {STATE, 2, "Destroy", GOANIM_CUSTOM0}, {END, 0, "Destroyed", GOANIM_CUSTOM1}, {END, 0, "Destroyed", GOANIM_CUSTOM1},
    {STATE, 1, "Rebuild", GOANIM_CUSTOM2}, {END, 0, "Closed", GOANIM_CLOSED},
    {CUSTOM, 0, "Custom0", GOANIM_CUSTOM3}, {END, 0, "Closed", GOANIM_CLOSED},   // back to the state's pose
    {CUSTOM, 1, "Custom1", GOANIM_CUSTOMANIM1},
    {STATE, 0, "Open", GOANIM_OPENING},
  };
  // The last row changes the state while Custom1 is still running, which shows that a state change
  // interrupts a custom animation without waiting for its end.
  for (const Row& r : rows) {
    switch (r.step) {
      case STATE:  SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_STATE), r.value}}); break;
      case END:    ASSERT_EQ(ModelAdvanceAnimation(go->m_model, 1000), 1); break;   // the model's done callback
      case CUSTOM: go->m_baseObj->PlayCustomAnim(r.value); break;
    }
    EXPECT_EQ(Playing(go, GATE_SEQUENCES), r.sequence) << r.step << " " << r.value;
    EXPECT_EQ(Anim(go)->AnimState(), r.animState) << r.step << " " << r.value;
    // Gate has its own sequence for each state used here, so even Close runs forward at speed 1. A
    // speed of -1 would mean that a fallback was taken.
    EXPECT_EQ(ModelGetSpeed(go->m_model), 1.0f) << r.sequence;
  }
}

// Covers the order in which the model is ready before the server's answer. The object must then
// show the pose of state 0, Opened, and not the move Open, because nothing changed while it was
// watched.
TEST_F(GameObjectModelTest, ARecordArrivingAfterTheModelPlaysTheCurrentStatesPose) {
  // Holding the cache keeps the answer back until Deliver, so the object is created without a
  // behaviour although its record is already set.
  cachetest::GameObjects().Hold(true);
  GameObjectStats_C chest = Stats(GAMEOBJECT_TYPE_CHEST);
  // The display comes from an update field and not from the record, which is why the model can
  // load first.
  CGGameObject_C*   go    = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_DISPLAYID), 6}, {GO_FIELD(GAMEOBJECT_STATE), 0}},
                                     &chest);
  ASSERT_TRUE(go && go->m_model && ModelFilesLoadAll());
  EXPECT_EQ(go->UpdateModelReady(), 1);   // no behaviour yet: nothing chosen
  EXPECT_EQ(Playing(go, GATE_SEQUENCES), "Stand");
  cachetest::GameObjects().Deliver();
  ASSERT_NE(go->m_baseObj, nullptr);
  EXPECT_EQ(Playing(go, GATE_SEQUENCES), "Opened");
  // 0x1FF has bits 0 to 8 set, one for each state whose sequence the model really has. Gate lacks
  // Custom2 and a fourth custom sequence, so the two highest bits stay clear.
  EXPECT_EQ(Anim(go)->AnimMask(), 0x1FFu) << "states 0-8: all but the last two custom animations";
}

// Hatch has just Open and Destroy, so the remaining states must borrow one of them. First the
// chain is followed through a real state change, then each state is set directly.
TEST_F(GameObjectModelTest, FallbacksPlayTheMoveReversedOrFromItsEnd) {
  CGGameObject_C* go = Loaded(GAMEOBJECT_TYPE_BUTTON, 7, 1);
  ASSERT_TRUE(go);
  auto* anim = Anim(go);
  // The mask records sequences the model owns, not states it can show: Closed and Opened are
  // displayed through Open, yet their bits are clear.
  EXPECT_EQ(anim->AnimMask(), (1u << GOANIM_OPENING) | (1u << GOANIM_CUSTOM0));
  // 1 -> 2 plays Custom0's move, which ends in Custom1's pose: the fallback's end, held.
  SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_STATE), 2}});
  EXPECT_EQ(anim->AnimState(), GOANIM_CUSTOM0);
  ASSERT_EQ(ModelAdvanceAnimation(go->m_model, 1000), 1);
  EXPECT_EQ(anim->AnimState(), GOANIM_CUSTOM1);
  EXPECT_EQ(Playing(go, HATCH_SEQUENCES), "Destroy");
  EXPECT_EQ(ModelGetAnimationProgress(go->m_model), 1.0f);
  // The borrowed move reports its end again on the next advance. The behaviour must stay in
  // GOANIM_CUSTOM1 and keep progress 1, or the destroyed pose would start to move.
  ASSERT_EQ(ModelAdvanceAnimation(go->m_model, 1000), 1);
  EXPECT_EQ(ModelGetAnimationProgress(go->m_model), 1.0f) << "the pose holds at the move's end";
  // Speed and start point together give the picture. Closed is Open at speed -1 from progress 0, a
  // reversed move already finished; Closing is the same move at -1 from progress 1, so it runs
  // through in full. CUSTOM2 reverses Destroy in the same way.
  struct Row {
    uint32_t    state;
    const char* sequence;
    float       speed, progress;
  } rows[] = {
    {GOANIM_CLOSED, "Open", -1.0f, 0.0f},      {GOANIM_OPENING, "Open", 1.0f, 0.0f},
    {GOANIM_OPEN, "Open", 1.0f, 1.0f},         {GOANIM_CLOSING, "Open", -1.0f, 1.0f},
    {GOANIM_CUSTOM0, "Destroy", 1.0f, 0.0f},   {GOANIM_CUSTOM1, "Destroy", 1.0f, 1.0f},
    {GOANIM_CUSTOM2, "Destroy", -1.0f, 1.0f},
  };
  for (const Row& r : rows) {
    // Sets the animation state without touching the state field, so states that no single field
    // change would reach can be checked one after another.
    anim->SetAnimState(r.state);
    EXPECT_EQ(Playing(go, HATCH_SEQUENCES), r.sequence) << r.state;
    EXPECT_EQ(ModelGetSpeed(go->m_model), r.speed) << r.state;
    EXPECT_EQ(ModelGetAnimationProgress(go->m_model), r.progress) << r.state;
    // A pose shown at a move's end could be taken for a move that has just finished. The state
    // must still be the one set, with no chaining to the next.
    EXPECT_EQ(anim->AnimState(), r.state) << "a pose shown from the move's end holds: " << r.state;
  }
}

// Post owns only Stand and Custom2, so even the fallback moves are missing. The test separates two
// outcomes: a state with a fallback ends up in Stand, while one without a fallback leaves the
// running animation alone.
TEST_F(GameObjectModelTest, AModelWithoutTheStateAnimationsStandsOrKeepsItsAnimation) {
  CGGameObject_C* go = Loaded(GAMEOBJECT_TYPE_BUTTON, 8, 1);
  ASSERT_TRUE(go);
  auto* anim = Anim(go);
  // The single bit comes from the sequence "Custom2", which belongs to GOANIM_CUSTOMANIM2. Stand
  // sets no bit.
  EXPECT_EQ(anim->AnimMask(), 1u << GOANIM_CUSTOMANIM2);
  EXPECT_EQ(Playing(go, POST_SEQUENCES), "Stand") << "Closed falls back to a move the model lacks";
  anim->PlayCustomAnim(2);
  EXPECT_EQ(Playing(go, POST_SEQUENCES), "Custom2");
  anim->SetAnimState(GOANIM_OPENING);   // no fallback: the running animation stays
  EXPECT_EQ(Playing(go, POST_SEQUENCES), "Custom2");
  // GOANIM_CUSTOM1 would borrow Destroy, as on Hatch. Post lacks that move too, so the model
  // leaves Custom2 for Stand.
  anim->SetAnimState(GOANIM_CUSTOM1);
  EXPECT_EQ(Playing(go, POST_SEQUENCES), "Stand");
  EXPECT_EQ(ModelGetSpeed(go->m_model), 1.0f);
}

// ---- locks opened by a key item ---------------------------------------------------------------------
TEST_F(GameObjectBehaviorsTest, AKeyItemOpensWithItsUseSpellAndAMissingKeyIsNamed) {
  constexpr uint64_t KEY = 0x4000000000000020ull;
  // Lock 5: the key item of entry 77 while closed.
  DbcWriter locks = TableWriter("Lock.dbc");
  // The second argument is the array element, so this fills the first of the row's conditions. The
  // chest below refers to the row through its first data value, 5.
  locks.AddRow().Int("ID", 5).Int("Type", 0, LOCK_KEY_ITEM).Int("Index", 0, 77).Int("Action", 0, 3);
  PutTable("Lock.dbc", &g_lockDB, locks);
  CGUnit_C*         player = CreatePlayer(C3Vector(0.0f));
  GameObjectStats_C chest  = Stats(GAMEOBJECT_TYPE_CHEST, {5});
  CGGameObject_C*   go     = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_STATE), 1}}, &chest);

  // Without the key: its name when its record is cached, no error before.
  s_journal.clear();
  // The refusal is silent because the message needs the key's name, and no record for item 77 is
  // cached yet.
  EXPECT_EQ(go->m_baseObj->Use(PLAYER), 0);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u);
  ItemStats_C key{};
  key.m_names.Set(0, "Gate Key");
  cachetest::Items().Set((int32_t)(77), key);
  EXPECT_EQ(go->m_baseObj->Use(PLAYER), 0);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_USE_LOCKED_WITH_ITEM_S, \"Gate Key\")"), 1u);
  EXPECT_EQ(JournalCount("Spell_C_CastSpell"), 0u);

  // The key in the pack without a use spell opens by message.
  Create(KEY, ID_ITEM, {{OBJECT_FIELD_ENTRY, 77}});
  // A slot's guid takes two 32-bit fields, so slot 23 starts at offset 46: the low word 0x20 goes
  // there and the high word 0x40000000 into offset 47. The slot count is sent along with them.
  SetFields(PLAYER, {{PLAYER_FIELD_NUM_INV_SLOTS, PLAYER_INVENTORY_SLOTS},
                     {PLAYER_FIELD_INV_SLOT_1 + 2 * 23, (uint32_t)KEY},
                     {PLAYER_FIELD_INV_SLOT_1 + 2 * 23 + 1, (uint32_t)(KEY >> 32)}});
  s_journal.clear();
  EXPECT_EQ(go->m_baseObj->Use(PLAYER), 1);
  EXPECT_EQ(JournalCount("Spell_C_CastSpell"), 0u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u);

  // With one, the spell's range is the reach and the spell is cast at the chest with the key.
  key.m_spellId[0] = 601;
  // The cached record has no spell, and changing the local copy does not reach it. The cache is
  // emptied and the changed record is set again.
  cachetest::Items().Reset();
  cachetest::Items().Set((int32_t)(77), key);
  spelltest::Double().ranges[601] = 10.0f;
  // The distance of 8 lies between the chest's usual reach of 5 and the spell's range of 10, so
  // success here proves that the spell's range is used. At 10.5 the same check fails.
  player->GetMovement()->m_position = C3Vector(8, 0, 0);
  uint32_t error = 0;
  EXPECT_EQ(go->CanUseNow(&error), 1);
  s_journal.clear();
  EXPECT_EQ(go->m_baseObj->Use(PLAYER), 1);
  EXPECT_EQ(JournalCount("Spell_C_CastSpell(601, 0x"), 1u);
  EXPECT_EQ(JournalCount("Spell_C_TargetObject(0xF110000100000010)"), 1u);
  player->GetMovement()->m_position = C3Vector(10.5f, 0, 0);
  EXPECT_EQ(go->CanUseNow(&error), 0);
  EXPECT_EQ(error, ERR_USE_TOO_FAR);
}

// Each refusal has its own error code, and the reach includes its limit. The chest is at x = 10: a
// player at 4.99 is 5.01 away and too far, while one at 5 is exactly 5 away and may use it.
TEST_F(GameObjectBehaviorsTest, DefaultUseRulesReportTheirGameErrors) {
  GameObjectStats_C chest = Stats(GAMEOBJECT_TYPE_CHEST);
  CGGameObject_C*   go    = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_STATE), 1}}, &chest, At(10, 0, 0));
  EXPECT_FALSE(go->CanUse());   // no player
  CGUnit_C* player = CreatePlayer(C3Vector(6, 0, 0));
  struct Row {
    const char* what;
    int32_t     health;
    uint32_t    flags, state;
    float       x;
    int         usable;
    uint32_t    error;
  } rows[] = {
    {"dead", 0, 0, 1, 6, 0, ERR_PLAYER_DEAD},        {"locked", 100, GO_FLAG_LOCKED, 1, 6, 0, ERR_USE_LOCKED},
    {"destroyed", 100, 0, 2, 6, 0, ERR_USE_DESTROYED}, {"too far", 100, 0, 1, 4.99f, 0, ERR_USE_TOO_FAR},
    {"in reach", 100, 0, 1, 5, 1, 0},
  };
  // Each pass sets health, flags, state and position again, so a row doesn't depend on what the
  // one before it left.
  for (const Row& r : rows) {
    SetFields(PLAYER, {{UNIT_FIELD_HEALTH, (uint32_t)r.health}});
    SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_FLAGS), r.flags}, {GO_FIELD(GAMEOBJECT_STATE), r.state}});
    player->GetMovement()->m_position = C3Vector(r.x, 0, 0);
    // Starting from 0 lets the last row check that a successful answer leaves no error behind.
    uint32_t error = 0;
    EXPECT_EQ(go->m_baseObj->CanUseNow(&error), r.usable) << r.what;
    EXPECT_EQ(error, r.error) << r.what;
  }
  // Relies on the last row having left the player alive and in reach, and the chest closed and
  // unlocked.
  EXPECT_EQ(go->m_baseObj->Use(PLAYER), 1);   // unlocked: the use message
  // In use, or waiting for its activation flag.
  SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_FLAGS), GO_FLAG_IN_USE}});
  EXPECT_FALSE(go->CanUse());
  SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_FLAGS), GO_FLAG_INTERACT}});
  EXPECT_FALSE(go->CanUse());
  // Only the given field changes, so GO_FLAG_INTERACT from the previous update is still set. It is
  // the activation flag that turns the answer to yes.
  SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_DYN_FLAGS), GO_DYNFLAG_ACTIVATE}});
  EXPECT_TRUE(go->CanUse());
}

// Both objects share the hostile template 20 and differ only in type, so the differing answers
// come from the trap's own rule.
TEST_F(GameObjectBehaviorsTest, AHostileTrapCanBeUsedButNoOtherHostileObject) {
  CGUnit_C* player = CreatePlayer(C3Vector(0.0f));
  ASSERT_NE(player, nullptr);
  PutFactionTemplates({20});
  GameObjectStats_C trap = Stats(GAMEOBJECT_TYPE_TRAP), chest = Stats(GAMEOBJECT_TYPE_CHEST);
  CGGameObject_C*   t    = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_FACTION), 20}}, &trap);
  CGGameObject_C*   c    = CreateGO(GO_B, 11, {{GO_FIELD(GAMEOBJECT_FACTION), 20}}, &chest);
  EXPECT_TRUE(t->CanUse());
  EXPECT_FALSE(c->CanUse());
  // The table is replaced while both objects live. The chest's answer changes at once, so the
  // reaction is looked up on each call and not kept in the object.
  PutFactionTemplates({});   // template 20 unknown: neutral
  EXPECT_TRUE(c->CanUse());
}

// With an auto-close time the door refuses use whenever it is away from its resting position.
// Which position that is depends on startOpen, so the same closed state is accepted for the first
// door and refused for the second.
TEST_F(GameObjectBehaviorsTest, AnAutoClosingDoorRefusesWhileOpen) {
  CreatePlayer(C3Vector(0.0f));
  GameObjectStats_C door = Stats(GAMEOBJECT_TYPE_DOOR, {0, 0, 3});   // startOpen false, autoClose 3
  CGGameObject_C*   go   = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_STATE), 1}}, &door);
  uint32_t          error = 0;
  EXPECT_EQ(go->CanUseNow(&error), 1);   // closed
  EXPECT_TRUE(go->GetCollision());
  SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_STATE), 2}});
  ASSERT_EQ(Anim(go)->AnimState(), GOANIM_CUSTOM0);
  // No model plays here, so the end of the move is reported by hand.
  go->m_baseObj->OnAnimDone();   // Custom0 ends in Custom1 ...
  SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_STATE), 0}});
  // Going from state 2 to 0 lands in the open pose directly. From state 1 the door would pass
  // through GOANIM_OPENING first.
  ASSERT_EQ(Anim(go)->AnimState(), GOANIM_OPEN);
  EXPECT_FALSE(go->GetCollision());
  EXPECT_EQ(go->CanUseNow(&error), 0);
  EXPECT_EQ(error, ERR_USE_OBJECT_MOVING);

  // A door that starts open is in its activated position when closed.
  GameObjectStats_C open = Stats(GAMEOBJECT_TYPE_DOOR, {1, 0, 3});
  CGGameObject_C*   b    = CreateGO(GO_B, 11, {{GO_FIELD(GAMEOBJECT_STATE), 1}}, &open);
  EXPECT_EQ(b->CanUseNow(&error), 0);
  EXPECT_EQ(error, ERR_USE_OBJECT_MOVING);
}

// Drives the state machine without a model. A move leads to its pose, a pose stays, and a custom
// animation returns to the pose of the state field, which is 1 throughout the table and so gives
// GOANIM_CLOSED.
TEST_F(GameObjectBehaviorsTest, AnimationsChainFromOneStateToTheNext) {
  GameObjectStats_C button = Stats(GAMEOBJECT_TYPE_BUTTON);
  CGGameObject_C*   go     = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_STATE), 1}}, &button);
  CGGameObjectAnimBase* anim = Anim(go);
  struct Row {
    uint32_t start, afterDone;
  } rows[] = {
    {GOANIM_OPENING, GOANIM_OPEN},     {GOANIM_CLOSING, GOANIM_CLOSED}, {GOANIM_CUSTOM2, GOANIM_CLOSED},
    {GOANIM_CUSTOM0, GOANIM_CUSTOM1},  {GOANIM_CUSTOM1, GOANIM_CUSTOM1}, {GOANIM_OPEN, GOANIM_OPEN},
    {GOANIM_CUSTOM3, GOANIM_CLOSED},   {GOANIM_CUSTOMANIM3, GOANIM_CLOSED},   // back to state 1
  };
  for (const Row& r : rows) {
    anim->SetAnimState(r.start);
    anim->OnAnimDone();
    EXPECT_EQ(anim->AnimState(), r.afterDone) << r.start;
  }
  SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_STATE), 2}});
  EXPECT_EQ(anim->AnimState(), GOANIM_CUSTOM0);
  EXPECT_STREQ(go->GetStatusText(), "Custom0");
  anim->OnAnimDone();
  EXPECT_STREQ(go->GetStatusText(), "Custom1");
  // The status text follows the animation state and not the field: the field is still 2, but a
  // custom animation has no text.
  anim->SetAnimState(GOANIM_CUSTOMANIM1);
  EXPECT_STREQ(go->GetStatusText(), "");
}

TEST_F(GameObjectBehaviorsTest, ModelWithoutStateAnimationsFallsBackAsTheTableSays) {
  GameObjectStats_C button = Stats(GAMEOBJECT_TYPE_BUTTON);
  CGGameObject_C*   go     = CreateGO(GO_A, 10, {}, &button);   // no model: no state animation
  CGGameObjectAnimBase* anim = Anim(go);
  // Called by hand, since no model will arrive to trigger it. It finds no sequences, so the mask
  // is 0 and each state depends on its table entry.
  anim->OnModelLoaded();
  EXPECT_EQ(anim->AnimMask(), 0u);
  // Goes through the whole state table, so a newly added state is covered without changing the
  // test.
  for (uint32_t s = 0; s < NUM_GAMEOBJECT_ANIMSTATES; ++s)
    EXPECT_EQ(anim->UsesFallback(s), !s_stateAnimInfo[s].noFallback) << s;
  EXPECT_FALSE(go->GetCollision());   // no model bounds
}

TEST_F(GameObjectBehaviorsTest, AnimationEventsPlayTheDisplaysSounds) {
  GameObjectStats_C goober = Stats(GAMEOBJECT_TYPE_GOOBER);
  CGGameObject_C*   go     = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_DISPLAYID), 4}}, &goober);
  // Display 4 names sounds 100 to 109, but only these four get entries. An event that leads to one
  // of the others has nothing to play.
  SoundTestStart(m_tables, {{100, "a.wav", 0}, {105, "loop.wav", SOUNDDEF_FLAG_UNITLOOP}, {108, "b.wav", 0},
                            {109, "c.wav", 0}});
  struct Row {
    const char* event;
    int         oneShots;    // sounds the layer frees at their end
    int         held;        // the object's looping sound
    const char* call;
  } rows[] = {
    {"$GC2", 1, 0, nullptr},  {"$GO0", 1, 0, nullptr},  {"$GC3", 1, 0, nullptr},  {"$GO5", 0, 1, nullptr},
    {"$SND108", 1, 1, nullptr},  {"$SNDBell", 0, 1, nullptr},  {"$SHK12", 0, 1, nullptr},   // no shake row 12
    {"$GO6", 0, 1, nullptr},  {"$XYZ", 0, 1, nullptr},  {"$G", 0, 1, nullptr},
  };
  // The rows run in order and the held count carries over: $GO5 starts the looping sound, so every
  // later row expects one held sound even when its own event does nothing.
  for (const Row& r : rows) {
    s_journal.clear();
    // Releases the one-shot sounds of the previous row so that the counts belong to this event
    // alone. The next pointer is taken before the release because the sound can't be used
    // afterwards; sounds with SOUND_KEEP, such as the loop, are left playing.
    for (Sound* s = Sound::GetFirst(); s;) {
      Sound* next = Sound::GetNext(s);
      if (!(s->m_flags & SOUND_KEEP))
        Sound::Release(&s);
      s = next;
    }
    go->m_baseObj->OnAnimEvent(r.event, C3Vector(1, 2, 3));
    EXPECT_EQ(SoundTestCount(false), r.oneShots) << r.event;
    EXPECT_EQ(SoundTestCount(true), r.held) << r.event;
    // A null call means that the event must leave nothing in the journal, which was cleared at the
    // start of the row.
    if (r.call)
      EXPECT_EQ(JournalCount(r.call), 1u) << r.event;
    else
      EXPECT_TRUE(s_journal.empty()) << r.event;
  }
  // The looping sound stops on the next state change.
  SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_STATE), 2}});
  EXPECT_EQ(SoundTestCount(true), 0);
  SoundTestStop();
}

// Reach is measured to the nearest seat and not to the chair's origin, and here the limit itself
// is excluded. Two seats lie at y = -0.5 and 0.5, so a player at y = 3.4 is 2.9 from the second
// and may sit, while y = -3.5 is exactly 3 from the first and fails.
TEST_F(GameObjectBehaviorsTest, ChairSlotsAreReachedWithinThreeUnits) {
  CGUnit_C*         player = CreatePlayer(C3Vector(0.0f));
  GameObjectStats_C chair  = Stats(GAMEOBJECT_TYPE_CHAIR, {2});
  // Only the fourth rotation component is set, to 1, which is the quaternion for no turn. Bits is
  // needed because update fields carry raw 32-bit words.
  CGGameObject_C*   go     = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_ROTATION + 3), Bits(1.0f)}}, &chair, At(100, 0, 0));
  auto*             seat   = static_cast<CGGameObjectChair*>(go->m_baseObj);
  ASSERT_EQ(seat->GetNumSlots(), 2u);
  EXPECT_NEAR(seat->Slot(0).y, -0.5f, 1e-5f);
  EXPECT_NEAR(seat->Slot(1).y, 0.5f, 1e-5f);
  struct Row {
    C3Vector at;
    int      usable;
  } rows[] = {
    {C3Vector(100, 3.4f, 0), 1},     // 2.9 from the second slot
    {C3Vector(100, -3.5f, 0), 0},    // 3.0 from the first
    {C3Vector(103, 0.5f, 0), 0},     // 3.0 from the second
  };
  for (const Row& r : rows) {
    player->GetMovement()->m_position = r.at;
    uint32_t error = 0;
    EXPECT_EQ(go->CanUseNow(&error), r.usable) << r.at.x << "," << r.at.y;
    EXPECT_EQ(error, r.usable ? 0u : ERR_USE_TOO_FAR);
  }
}

// The count is brought into 1 to 5: 0 and -3 become 1, 9 becomes 5, and 5 stays.
TEST_F(GameObjectBehaviorsTest, ChairSlotCountsOutsideTheRangeAreKept) {
  CreatePlayer(C3Vector(0.0f));
  struct Row {
    int32_t  slots;
    uint32_t kept;
  } rows[] = {{0, 1}, {9, 5}, {-3, 1}, {5, 5}};
  uint64_t guid = GO_A;
  for (const Row& r : rows) {
    GameObjectStats_C chair = Stats(GAMEOBJECT_TYPE_CHAIR, {r.slots});
    CGGameObject_C*   go    = CreateGO(guid, (int32_t)guid, {}, &chair);
    // Each chair needs a new guid and with it a new entry (16, 17, 18, 19), because records are
    // cached by entry and the earlier chairs still exist.
    ++guid;
    EXPECT_EQ(static_cast<CGGameObjectChair*>(go->m_baseObj)->GetNumSlots(), r.kept) << r.slots;
  }
}

TEST_F(GameObjectBehaviorsTest, TextOpensItsPageWithoutAMessage) {
  GameObjectStats_C text = Stats(GAMEOBJECT_TYPE_TEXT, {3});
  CGGameObject_C*   go   = CreateGO(GO_A, 10, {}, &text);
  s_journal.clear();
  EXPECT_EQ(go->m_baseObj->Use(PLAYER), 1);
  // The frame remembers which object its page came from. Reset relies on that to close the page
  // only when it is this object's own.
  EXPECT_EQ(CGItemTextFrame::GetItemTextGUID(), GO_A);
  go->m_baseObj->Reset();   // a reset closes its own text
  EXPECT_EQ(CGItemTextFrame::GetItemTextGUID(), 0u);
  go->OnInteractStart();
  EXPECT_EQ(Anim(go)->AnimState(), GOANIM_OPENING);
  go->OnInteractEnd();
  EXPECT_EQ(Anim(go)->AnimState(), GOANIM_CLOSING);
}

// The questions go straight to the behaviour, past the object's own checks. For GENERIC the second
// data value decides: 1 allows highlighting and 0 does not.
TEST_F(GameObjectBehaviorsTest, TypeOverridesOfHighlightAndUse) {
  CreatePlayer(C3Vector(0.0f));
  struct Row {
    int32_t type, d0, d1;
    int     highlight, use;
    float   range;
  } rows[] = {
    {GAMEOBJECT_TYPE_GENERIC, 0, 1, 1, 0, 5.0f},     {GAMEOBJECT_TYPE_GENERIC, 0, 0, 0, 0, 5.0f},
    {GAMEOBJECT_TYPE_SPELL_FOCUS, 0, 0, 1, 0, 5.0f}, {GAMEOBJECT_TYPE_DUEL_FLAG, 0, 0, 1, 0, 5.0f},
    {GAMEOBJECT_TYPE_BINDER, 0, 0, 1, 1, 10.0f},     {GAMEOBJECT_TYPE_QUESTGIVER, 0, 0, 1, 1, 5.5555553f},
    {GAMEOBJECT_TYPE_FISHINGNODE, 0, 0, 0, 0, 100.0f}, {GAMEOBJECT_TYPE_AREADAMAGE, 0, 0, 1, 1, 0.0f},
    {GAMEOBJECT_TYPE_RITUAL, 0, 0, 1, 1, 5.0f},
  };
  uint64_t guid = GO_A;
  for (const Row& r : rows) {
    GameObjectStats_C stats = Stats(r.type, {r.d0, r.d1});
    CGGameObject_C*   go    = CreateGO(guid, (int32_t)guid, {}, &stats);
    ++guid;
    EXPECT_EQ(go->m_baseObj->CanHighlight(), r.highlight) << r.type;
    EXPECT_EQ(go->m_baseObj->CanUse(), r.use) << r.type;
    // An exact comparison, so a range must be given to full float precision, as 5.5555553f is.
    EXPECT_EQ(go->m_baseObj->Range(), r.range) << r.type;
  }
}

// The node compares the player's channel object with its own guid, which is sent as two words:
// 0x00000010 and then 0xF1100001.
TEST_F(GameObjectBehaviorsTest, AFishingNodeServesOnlyThePlayerChannellingOnIt) {
  CreatePlayer(C3Vector(0.0f));
  GameObjectStats_C node = Stats(GAMEOBJECT_TYPE_FISHINGNODE);
  CGGameObject_C*   go   = CreateGO(GO_A, 10, {}, &node);
  EXPECT_FALSE(go->CanUse());
  SetFields(PLAYER, {{UNIT_FIELD_CHANNEL_OBJECT, (uint32_t)GO_A}, {UNIT_FIELD_CHANNEL_OBJECT + 1, (uint32_t)(GO_A >> 32)}});
  EXPECT_TRUE(go->CanUse());
}
