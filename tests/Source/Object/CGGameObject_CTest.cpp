// Game objects through update messages and the query-cache stand-in: the record arriving after
// creation, the state handler, model names, the custom-animation and page-text messages, the
// lock rules and the unknown type.
#include "GameObjectFixture.h"

#include "Ui/CGItemTextFrame.h"

using namespace gotest;
using NQuillan::C3Vector;

namespace {
constexpr uint64_t GO_A = 0xF110000100000010ull;
constexpr uint64_t GO_B = 0xF110000100000011ull;
// Item GUIDs are 64 bits wide, and the inventory fields below take this one as two halves, 0x20
// and 0x40000000.
constexpr uint64_t ITEM = 0x4000000000000020ull;

// The cast is unchecked, so it is valid only for types whose behaviour derives from the animated
// base, and only once the record has arrived; before that m_baseObj is null.
CGGameObjectAnimBase* Anim(CGGameObject_C* go) { return static_cast<CGGameObjectAnimBase*>(go->m_baseObj); }

// The enumeration takes a plain function and a void pointer, so the GUID sought and the result
// travel in a local struct. The result is OR-ed in, so objects visited after a match cannot clear
// it.
bool Visible(uint64_t guid) {
  struct Find {
    uint64_t guid;
    bool     found = false;
  } find{guid};
  ClntObjMgrEnumVisibleObjects([](void* p, uint64_t g) {
    auto* f = static_cast<Find*>(p);
    f->found |= g == f->guid;
    return 1;
  }, &find);
  return find.found;
}
}  // namespace

using CGGameObjectTest = GameObjectTest;

TEST_F(CGGameObjectTest, ARecordArrivingLaterMakesTheObjectVisibleInItsStateAnimation) {
  // Holding the cache back before the object is created keeps the record away until Deliver.
  cachetest::GameObjects().Hold(true);
  GameObjectStats_C door = Stats(GAMEOBJECT_TYPE_DOOR);
  testpeer::MoveRecord move;
  move.pos[0] = 5.0f, move.pos[1] = 6.0f, move.pos[2] = 7.0f, move.facing = 1.5f;
  CGGameObject_C* go = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_STATE), 1}}, &door, move);
  ASSERT_NE(go, nullptr);
  // Without a record there is no behaviour: the object is not visible and its type is -1. Position
  // and facing already work, because they come from the movement record.
  EXPECT_EQ(go->m_baseObj, nullptr);
  EXPECT_FALSE(Visible(GO_A));
  EXPECT_EQ(go->GetType(), -1);
  EXPECT_FALSE(go->IsTransport());
  C3Vector position;
  go->GetPosition(&position);
  EXPECT_EQ(position.x, 5.0f);
  EXPECT_EQ(position.z, 7.0f);
  EXPECT_EQ(go->GetFacing(), 1.5f);

  cachetest::GameObjects().Deliver();
  ASSERT_NE(go->m_baseObj, nullptr);
  EXPECT_TRUE(Visible(GO_A));
  // State 1 on arrival gives the resting closed pose at once. A change to state 1 later plays the
  // closing animation instead, as the next test shows.
  EXPECT_EQ(Anim(go)->AnimState(), GOANIM_CLOSED);
  EXPECT_STREQ(go->GetStatusText(), "Closed");
  EXPECT_STREQ(go->GetTypeName(), "door");
}

TEST_F(CGGameObjectTest, StateChangesReachTheBehaviour) {
  GameObjectStats_C chest = Stats(GAMEOBJECT_TYPE_CHEST);
  CGGameObject_C*   go    = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_STATE), 1}}, &chest);
  ASSERT_NE(go->m_baseObj, nullptr);
  // The rows build on each other, since the animation depends on the state being left as well as
  // the new one: state 1 gives CLOSING after 0 but CUSTOM2 after 2. The unknown state 7 leaves the
  // animation as it was.
  struct Row {
    uint32_t newState, animState;
  } rows[] = {{0, GOANIM_OPENING}, {1, GOANIM_CLOSING}, {2, GOANIM_CUSTOM0}, {1, GOANIM_CUSTOM2}, {7, GOANIM_CUSTOM2}};
  for (const Row& r : rows) {
    SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_STATE), r.newState}});
    EXPECT_EQ(Anim(go)->AnimState(), r.animState) << r.newState;
  }
}

TEST_F(CGGameObjectTest, MapObjectModelsGiveNoModel) {
  GameObjectStats_C generic = Stats(GAMEOBJECT_TYPE_GENERIC);
  struct Row {
    uint32_t    display;
    const char* model;
  } rows[] = {{1, "World\\Door.mdx"}, {2, ""}, {3, ""}, {0, ""}, {99, "NoName"}};
  uint64_t guid = GO_A;
  for (const Row& r : rows) {
    // Each row gets a GUID of its own, so the objects exist side by side.
    CGGameObject_C* go = CreateGO(guid++, 10, {{GO_FIELD(GAMEOBJECT_DISPLAYID), r.display}}, &generic);
    EXPECT_STREQ(go->GetModelFileName(), r.model) << r.display;
    // An empty name must give no model. Any other name must give one, and that includes the
    // "NoName" fallback of the unlisted display 99.
    EXPECT_EQ(go->m_model != nullptr, *r.model != 0) << r.display;
  }
}

TEST_F(CGGameObjectTest, CustomAnimationMessagePlaysOnlyTheFourCustomAnimations) {
  GameObjectStats_C goober = Stats(GAMEOBJECT_TYPE_GOOBER);
  CGGameObject_C*   go     = CreateGO(GO_A, 10, {}, &goober);
  // Numbers 0 to 3 are accepted. 4 and 0xFFFFFFFF leave the animation set by the first row in
  // place, and the closing 0 shows that a good number still works after rejected ones.
  struct Row {
    uint32_t anim, animState;
  } rows[] = {{2, GOANIM_CUSTOMANIM2}, {4, GOANIM_CUSTOMANIM2}, {0xFFFFFFFF, GOANIM_CUSTOMANIM2}, {0, GOANIM_CUSTOM3}};
  for (const Row& r : rows) {
    CDataStore msg;
    // The body is the object's GUID followed by the animation number, and the store must be
    // finalized before it is read.
    msg.Put(GO_A).Put(r.anim);
    msg.Finalize();
    EXPECT_EQ(GameObjectHandleCustomAnim(nullptr, SMSG_GAMEOBJECT_CUSTOM_ANIM, 0, &msg), 1);
    EXPECT_EQ(Anim(go)->AnimState(), r.animState) << r.anim;
  }
  // An unknown object and a short message.
  CDataStore other;
  // GO_B is not created in this test. The message is well formed, so the handler still returns 1;
  // it returns 0 for the next one, whose four bytes cannot hold a GUID.
  other.Put(GO_B).Put(uint32_t(1));
  other.Finalize();
  EXPECT_EQ(GameObjectHandleCustomAnim(nullptr, SMSG_GAMEOBJECT_CUSTOM_ANIM, 0, &other), 1);
  CDataStore shortMsg;
  shortMsg.Put(uint32_t(5));
  shortMsg.Finalize();
  EXPECT_EQ(GameObjectHandleCustomAnim(nullptr, SMSG_GAMEOBJECT_CUSTOM_ANIM, 0, &shortMsg), 0);
}

TEST_F(CGGameObjectTest, PageTextMessageOpensTheObjectsText) {
  GameObjectStats_C text = Stats(GAMEOBJECT_TYPE_TEXT, {7});
  CGGameObject_C*   go   = CreateGO(GO_A, 10, {}, &text);
  // The page is the first data value of a text object, the 7 given above.
  EXPECT_EQ(go->GetPageTextId(nullptr), 7u);
  CDataStore msg;
  msg.Put(GO_A);
  msg.Finalize();
  EXPECT_EQ(GameObjectHandlePageText(nullptr, SMSG_GAMEOBJECT_PAGETEXT, 0, &msg), 1);
  EXPECT_EQ(CGItemTextFrame::GetItemTextGUID(), GO_A);
  // The frame is reached through static calls, so its text source would outlast this test; the
  // zero GUID replaces it.
  CGItemTextFrame::OpenItemText(0, 1);
}

TEST_F(CGGameObjectTest, LockActionsFollowStateAndLockedFlag) {
  GameObjectStats_C chest = Stats(GAMEOBJECT_TYPE_CHEST);
  CGGameObject_C*   go    = CreateGO(GO_A, 10, {}, &chest);
  // Flag 2 is the locked flag. Action 0 needs state 1 with the flag clear, and action 1 needs
  // state 1 with it set. Action 2 passes in state 0 but not in 1, action 4 only in state 2, and
  // action 3 in state 1. The unlisted action 9 passes in state 0 and fails in 2.
  struct Row {
    uint32_t state, flags;
    int32_t  action;
    bool     usable;
  } rows[] = {
    {1, 0, 2, false}, {0, 0, 2, true},  {2, 0, 4, true},  {1, 0, 4, false}, {0, 0, 4, false},
    {1, 0, 0, true},  {1, 2, 0, false}, {1, 2, 1, true},  {1, 0, 1, false}, {1, 0, 3, true},
    {2, 0, 9, false}, {0, 0, 9, true},
  };
  for (const Row& r : rows) {
    // Both fields are written for each row, so no row depends on the one before.
    SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_STATE), r.state}, {GO_FIELD(GAMEOBJECT_FLAGS), r.flags}});
    EXPECT_EQ(go->CheckLockAction(r.action), r.usable) << r.state << " " << r.flags << " " << r.action;
  }
}

class CGGameObjectLockTest : public GameObjectTest {
protected:
  void SetUp() override {
    GameObjectTest::SetUp();
    // Lock 5: an item key (entry 77) while closed; lock 6: lock type 3 needing skill 50.
    DbcWriter locks = TableWriter("Lock.dbc");
    // The number after a column's name picks the slot in a repeated column. Both locks use action
    // 3, which passes in state 1, so the tests below create their chests in that state.
    locks.AddRow().Int("ID", 5).Int("Type", 0, LOCK_KEY_ITEM).Int("Index", 0, 77).Int("Action", 0, 3);
    locks.AddRow().Int("ID", 6).Int("Type", 0, LOCK_KEY_SKILL).Int("Index", 0, 3).Int("Skill", 0, 50).Int("Action", 0, 3);
    PutTable("Lock.dbc", &g_lockDB, locks);
    DbcWriter spells = TableWriter("Spell.dbc");
    // Spell 900 fits lock 6 because its misc value 3 equals the lock's index 3. Spell 901 has its
    // effect in slot 1, so a search that stops at slot 0 misses it.
    spells.AddRow().Int("ID", 900).Int("Effect", 0, SPELL_EFFECT_OPEN_LOCK).Int("EffectMiscValue", 0, 3);
    spells.AddRow().Int("ID", 901).Int("Effect", 1, SPELL_EFFECT_OPEN_LOCK_ITEM);
    PutTable("Spell.dbc", &g_spellDB, spells);
  }
};

TEST_F(CGGameObjectLockTest, AnItemKeyInABagOpensTheLock) {
  CreatePlayer(C3Vector(0.0f));
  GameObjectStats_C chest = Stats(GAMEOBJECT_TYPE_CHEST, {5});
  CGGameObject_C*   go    = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_STATE), 1}}, &chest);
  // FindLockKey returns true when the lock blocks the player and false when nothing stands in the
  // way, so EXPECT_FALSE means the chest can be opened.
  GAMEOBJECTLOCKKEY key;
  EXPECT_TRUE(go->FindLockKey(&key));   // no key yet
  Create(ITEM, ID_ITEM, {{OBJECT_FIELD_ENTRY, 77}});
  // A slot holds a 64-bit GUID in two words, so slot 23 begins 46 words after the first, low half
  // first.
  SetFields(PLAYER, {{PLAYER_FIELD_NUM_INV_SLOTS, PLAYER_INVENTORY_SLOTS},
                     {PLAYER_FIELD_INV_SLOT_1 + 2 * 23, (uint32_t)ITEM},
                     {PLAYER_FIELD_INV_SLOT_1 + 2 * 23 + 1, (uint32_t)(ITEM >> 32)}});   // the first pack slot
  EXPECT_FALSE(go->FindLockKey(&key));
  // The item is matched by its entry field alone, so it is found before its record is known; only
  // the spell has to wait for the record.
  EXPECT_EQ(key.item, ClntObjMgrGetObjectPtr(ITEM));
  EXPECT_EQ(key.entry, 0);
  EXPECT_EQ(key.spell, 0) << "the key's record is not known yet";
  // Once it is, the key's use spell (the first item spell with trigger 0) opens the lock.
  ItemStats_C record{};
  record.m_names.Set(0, "Gate Key");
  // Slot 0 has a spell but trigger 1, so it is passed over and 601 from slot 2 is expected.
  record.m_spellId[0]             = 600;
  record.m_spellTrigger[0]     = 1;
  record.m_spellId[2]         = 601;
  record.m_spellTrigger[2] = 0;
  cachetest::Items().Set((int32_t)(77), record);
  EXPECT_FALSE(go->FindLockKey(&key));
  EXPECT_EQ(key.spell, 601);
  // The entry's action no longer passes in state 0: the lock blocks again.
  SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_STATE), 0}});
  // Action 3 fails in state 0, so the matching key no longer helps.
  EXPECT_TRUE(go->FindLockKey(&key));
  EXPECT_TRUE(go->CanSpellOpen(g_spellDB.GetRecord(901), nullptr) == false);
  SetFields(GO_A, {{GO_FIELD(GAMEOBJECT_STATE), 1}});
  // Spell 901 works through an item, so it needs both the key as its target and the state that the
  // lock entry asks for.
  EXPECT_TRUE(go->CanSpellOpen(g_spellDB.GetRecord(901), ClntObjMgrGetObjectPtr(ITEM)));
}

TEST_F(CGGameObjectLockTest, AKnownSpellOpensWhenItsPointsReachTheSkill) {
  CreatePlayer(C3Vector(0.0f));
  GameObjectStats_C chest = Stats(GAMEOBJECT_TYPE_CHEST, {6});
  CGGameObject_C*   go    = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_STATE), 1}}, &chest);
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  ASSERT_NE(player, nullptr);
  // Spell 12 has no row in the table written by SetUp, so the search has to step past a known
  // spell without a record to reach 900.
  player->OnSpellLearned(12, 0, 0, 0);
  player->OnSpellLearned(900, 0, 0, 0);
  // 40 points fall short of the 50 that lock 6 asks for. The lock blocks, yet the key still names
  // the spell and both numbers, so a caller can tell what is lacking. Exactly 50 is enough.
  spelltest::Double().points[900] = 40;
  GAMEOBJECTLOCKKEY key;
  EXPECT_TRUE(go->FindLockKey(&key));
  EXPECT_EQ(key.spell, 900);
  EXPECT_EQ(key.skill, 40);
  EXPECT_EQ(key.requiredSkill, 50);
  spelltest::Double().points[900] = 50;
  EXPECT_FALSE(go->FindLockKey(&key));
  EXPECT_TRUE(go->CanSpellOpen(g_spellDB.GetRecord(900), nullptr));
  EXPECT_FALSE(go->CanSpellOpen(g_spellDB.GetRecord(901), nullptr));
}

TEST_F(CGGameObjectLockTest, NoPlayerOrNoLockDoesNotBlock) {
  // This lock would block a player without the spell, so the first result comes from there being
  // no player. The second chest names lock 0, which has no record.
  GameObjectStats_C chest = Stats(GAMEOBJECT_TYPE_CHEST, {6});
  CGGameObject_C*   go    = CreateGO(GO_A, 10, {{GO_FIELD(GAMEOBJECT_STATE), 1}}, &chest);
  GAMEOBJECTLOCKKEY key;
  EXPECT_FALSE(go->FindLockKey(&key));   // no active player
  CreatePlayer(C3Vector(0.0f));
  GameObjectStats_C open = Stats(GAMEOBJECT_TYPE_CHEST, {0});
  CGGameObject_C*   free = CreateGO(GO_B, 11, {}, &open);
  EXPECT_EQ(free->GetLock(), nullptr);
  EXPECT_FALSE(free->FindLockKey(&key));
}

TEST_F(CGGameObjectTest, AnUnknownTypeGetsTheInertSharedBehaviour) {
  GameObjectStats_C bad = Stats(19);
  CGGameObject_C*   a   = CreateGO(GO_A, 10, {}, &bad);
  CGGameObject_C*   b   = CreateGO(GO_B, 10, {}, &bad);
  ASSERT_NE(a->m_baseObj, nullptr);
  // One instance serves all objects of unknown type, so it has no owner and cannot answer for a
  // particular object.
  EXPECT_EQ(a->m_baseObj, b->m_baseObj);
  EXPECT_STREQ(a->GetStatusText(), "Unknown Object Type");
  EXPECT_STREQ(a->GetTypeName(), "UNKNOWN");
  EXPECT_FALSE(a->CanUse());
  EXPECT_EQ(a->CanInteract(), 0);
  EXPECT_FALSE(Visible(GO_A));   // its reset does nothing
  C3Vector position;
  a->GetPosition(&position);   // answered from the fields, not from the ownerless behaviour
  EXPECT_EQ(position.x, 0.0f);
}

TEST_F(CGGameObjectTest, DataAndPropertiesOutsideTheRecordAreZero) {
  // The ten values fill indexes 0 to 9. The 99 at the end shows that the last one is reachable,
  // while 10 and the negative indexes give 0 instead of reading outside the array.
  GameObjectStats_C chair = Stats(GAMEOBJECT_TYPE_CHAIR, {3, 1, 0, 0, 0, 0, 0, 0, 0, 99});
  CGGameObject_C*   go    = CreateGO(GO_A, 10, {}, &chair);
  struct Row {
    int32_t index, value;
  } rows[] = {{0, 3}, {1, 1}, {9, 99}, {10, 0}, {-1, 0}, {INT32_MIN, 0}};
  for (const Row& r : rows)
    EXPECT_EQ(go->GetData(r.index), r.value) << r.index;
  // A property is looked up through the object's type: for a chair, this one leads to the first
  // data value, 3.
  EXPECT_EQ(go->GetProperty(GOPROP_CHAIRSLOTS), 3);
  EXPECT_EQ(go->GetProperty(GOPROP_OPEN), 0);   // not a chair's property
  EXPECT_STREQ(go->GetName(), "Thing");
}

TEST_F(CGGameObjectTest, FactionZeroIsNeutralAndOthersAskTheFaction) {
  // The template must be loaded before the reaction is asked for. Faction 0 gives 3 (neutral) with
  // no template of its own, while 14 gives 1 (hostile) through its row.
  PutFactionTemplates({14});
  CGUnit_C* player = CreatePlayer(C3Vector(0.0f));
  GameObjectStats_C generic = Stats(GAMEOBJECT_TYPE_GENERIC);
  CGGameObject_C*   neutral = CreateGO(GO_A, 10, {}, &generic);
  CGGameObject_C*   hostile = CreateGO(GO_B, 10, {{GO_FIELD(GAMEOBJECT_FACTION), 14}}, &generic);
  EXPECT_EQ(neutral->ReactionTo(player), 3);
  EXPECT_EQ(hostile->ReactionTo(player), 1);
}
