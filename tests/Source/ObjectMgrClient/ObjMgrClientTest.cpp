/*
 * Drives the client object manager through the messages a server sends: tests build update bodies
 * with ObjUpdateBuilder, hand them to the manager directly or over a loopback connection, and read
 * back fields, usage counts, error texts and mirror handler calls. Handlers log each call with its
 * old bytes into a static list, so order and contents can be compared once a message is done.
 * Those lists outlive a test, which is why set-up or the run itself clears them first. Handlers
 * bound to one object are registered at offsets in its whole field block, while type-wide ones and
 * the offsets handlers receive count from the type's section.
 */
#include "ObjMgrFixture.h"

#include "Console/ConsoleCommand.h"
#include "Object/ObjectClient/UnitCombatLog.h"
#include "ObjectMgrClient/ObjMgrClasses.h"
#include "Source/ConsoleCapture.h"
#include "Ui/PartyFrame.h"
#include "tests/Source/Ui/PartyTestSlots.h"
#include "TestSupport.h"
#include "YReg.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <unistd.h>

using namespace objtest;

namespace {

// One handler call as Record saw it. The old bytes are copied into a vector, so a test can read
// them after the update has finished.
struct Call {
  uint32_t              offset;
  uint32_t              count;
  uint64_t              guid;
  std::vector<uint8_t>  old;
  uintptr_t             param;
};
std::vector<Call> s_calls;
// RemoveSelf compares against this, so a test that registers RemoveSelf must first store the
// unit's handler count here, before adding its own.
uint32_t          s_ownHandlers;   // the watchers a unit keeps of its own while it is enabled

// Copies the count bytes behind old and returns 1. Tests give each registration a different param,
// which is how the log tells apart handlers that share this function.
int Record(uint32_t offset, uint32_t count, uint64_t guid, const void* old, uintptr_t param) {
  const uint8_t* b = (const uint8_t*)old;
  s_calls.push_back({offset, count, guid, std::vector<uint8_t>(b, b + count), param});
  return 1;
}

// The removal names the registered offset 40 and not the offset argument: a handler registered at
// byte 40 of a unit receives 40 - 24 = 16, and a removal has to match the registration.
int RemoveSelf(uint32_t offset, uint32_t count, uint64_t guid, const void* old, uintptr_t param) {
  Record(offset, count, guid, old, param);
  ClntObjMgrRemoveMirrorHandler(40, RemoveSelf, guid, param);
  // Still registered while handlers run: the removal waits for the end of the field.
  EXPECT_EQ(ClntObjMgrFindHashEntry(guid)->m_handlerCount, s_ownHandlers + 1);
  return 1;
}

// Reads eight bytes without looking at the size, so it fits only calls whose handler was
// registered with a count of 8 or more.
uint64_t OldGuid(const Call& c) {
  uint64_t v = 0;
  memcpy(&v, c.old.data(), 8);
  return v;
}

// UNIT_A and UNIT_B differ in the low word alone. ITEM is also a base: tests make series such as
// ITEM + 1 to ITEM + 3000, which stay clear of the other GUIDs here.
constexpr uint64_t PLAYER = 0x0000000100000001ull;
constexpr uint64_t UNIT_A = 0xF130000100000010ull;
constexpr uint64_t UNIT_B = 0xF130000100000020ull;
constexpr uint64_t ITEM   = 0x4000000000000100ull;

class ObjMgrClientTest : public ObjMgrTest {
protected:
  // The base set-up goes first; then the call log is emptied, because it is static and calls left
  // from an earlier test would be counted in this one.
  void SetUp() override {
    ObjMgrTest::SetUp();
    s_calls.clear();
  }
};

// Collects the GUIDs in the order the enumeration gives them. The callback returns 1 to go on; a 0
// would end the walk early, as GuidZeroAndEnumerationStop shows.
std::vector<uint64_t> Visible() {
  std::vector<uint64_t> out;
  ClntObjMgrEnumVisibleObjects([](void* p, uint64_t g) { ((std::vector<uint64_t>*)p)->push_back(g); return 1; }, &out);
  return out;
}

}  // namespace

// ---- heaps -------------------------------------------------------------------------------------------------
TEST_F(ObjMgrClientTest, HeapsAppearWithTheirRecordSizesAndChurnReturnsEveryRecord) {
  ConsoleCapture console;
  ConsoleCommandExecute("HeapUsage", 0);
  // Indexed with id - 1 since type ids start at 1. The order must follow the type ids, and a
  // further client type needs a name here, or the loop reads past the array.
  const char* names[] = {"CGItem_C", "CGContainer_C", "CGUnit_C", "CGPlayer_C", "CGGameObject_C",
                         "CGDynamicObject_C", "CGCorpse_C"};
  for (uint32_t id = 1; id < NUM_CLIENT_OBJECT_TYPES; ++id) {
    std::string line = std::string("    \"") + names[id - 1] + "\" (" + std::to_string(ObjMgrRecordBytes(id)) +
                       " byte blocks)";
    EXPECT_TRUE(console.Contains(line)) << line;
    // Both the record size and the start of the field block are multiples of 16, so if a record
    // starts on a 16-byte boundary, its field block does too.
    EXPECT_EQ(ObjMgrRecordBytes(id) % 16, 0u);
    EXPECT_EQ(ObjMgrFieldBlockOffset(id) % 16, 0u);
  }
  EXPECT_TRUE(console.Contains("\"C_OBJECTHASH\""));
  // Field blocks lie behind the class in the record.
  EXPECT_GE(ObjMgrRecordBytes(ID_PLAYER) - ObjMgrFieldBlockOffset(ID_PLAYER), 2536u);

  // The same 100 GUIDs are used in each round, so a destroy has to give up the GUID as well as the
  // record. After 300 creates and 300 destroys the item heap must count 0.
  for (int round = 0; round < 3; ++round) {
    for (uint64_t g = 1; g <= 100; ++g)
      Create(ITEM + g, ID_ITEM);
    for (uint64_t g = 1; g <= 100; ++g)
      ClntObjMgrDestroyObject(ITEM + g);
  }
  EXPECT_EQ(ObjectAllocUsedCount(ClntObjMgrHeapId(ID_ITEM)), 0u);
  // Records back to 0 after shutdown: checked by the fixture's tear-down.
}

// ---- manager edges -----------------------------------------------------------------------------------------
TEST_F(ObjMgrClientTest, SameLowWordIsFoundOnlyUnderItsFullGuid) {
  // Both GUIDs have the low word 7 and differ in the high word, 5 against 9.
  CGObject_C* a = Create(0x0000000500000007ull, ID_UNIT);
  CGObject_C* b = Create(0x0000000900000007ull, ID_UNIT);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(ClntObjMgrObjectPtr(__FILE__, __LINE__, 0x0000000500000007ull), a);
  EXPECT_EQ(ClntObjMgrObjectPtr(__FILE__, __LINE__, 0x0000000900000007ull), b);
  // High word 7 was never created. A lookup that compared just the low word would return a or b
  // here.
  EXPECT_EQ(ClntObjMgrObjectPtr(__FILE__, __LINE__, 0x0000000700000007ull), nullptr);
  EXPECT_EQ(a->GetGUID(), 0x0000000500000007ull);
}

// The active table doubles its slots as it fills: every object stays found under its GUID
// through the growth, and a destroyed one is gone from it.
TEST_F(ObjMgrClientTest, ObjectsStayFoundWhileTheTableGrows) {
  constexpr uint64_t COUNT = 3000;
  for (uint64_t g = 1; g <= COUNT; ++g)
    ASSERT_TRUE(Create(ITEM + g, ID_ITEM)) << g;
  // Takes out the 1500 odd GUIDs after the table has grown. The even ones must still be found with
  // those gaps around them, and their GetGUID is checked so that a neighbour's object can't pass
  // for them.
  for (uint64_t g = 1; g <= COUNT; g += 2)
    ClntObjMgrDestroyObject(ITEM + g);
  for (uint64_t g = 1; g <= COUNT; ++g) {
    CGObject_C* object = ClntObjMgrGetObjectPtr(ITEM + g);
    if (g % 2)
      EXPECT_EQ(object, nullptr) << g;
    else
      EXPECT_TRUE(object && object->GetGUID() == ITEM + g) << g;
  }
  for (uint64_t g = 2; g <= COUNT; g += 2)
    ClntObjMgrDestroyObject(ITEM + g);
  EXPECT_EQ(ObjectAllocUsedCount(ClntObjMgrHeapId(ID_ITEM)), 0u);
}

// Forgetting keeps the object's memory and its entry but hides it from lookups; remembering must
// bring back the same pointer. Handlers added from outside don't survive that trip, while the
// unit's own are registered again.
TEST_F(ObjMgrClientTest, ForgettingDropsPerObjectHandlersAndKeepsTheObject) {
  CGObject_C* unit = Create(UNIT_A, ID_UNIT);
  // A unit registers handlers itself when created, so the count is measured before the test adds
  // one, and later checks are relative to it.
  s_ownHandlers    = ClntObjMgrFindHashEntry(UNIT_A)->m_handlerCount;
  ClntObjMgrAddMirrorHandler(40, 8, UNIT_A, Record, 7, 0);
  EXPECT_EQ(ClntObjMgrFindHashEntry(UNIT_A)->m_handlerCount, s_ownHandlers + 1);
  ClntObjMgrForgetObject(0, UNIT_A);
  EXPECT_TRUE(unit->IsDisabled());
  EXPECT_EQ(ClntObjMgrGetObjectPtr(UNIT_A), nullptr);
  EXPECT_EQ(ClntObjMgrGetUsage().kept, 1u);
  ClntObjMgrRememberObject(UNIT_A);
  EXPECT_EQ(ClntObjMgrGetObjectPtr(UNIT_A), unit) << "brought back, not rebuilt";
  EXPECT_EQ(ClntObjMgrFindHashEntry(UNIT_A)->m_handlerCount, s_ownHandlers) << "only the unit's own, added again";
  ObjUpdateBuilder b;
  // Fields 10 and 11 are bytes 40 to 47, just what the dropped handler watched. Had it survived,
  // Record would have logged a call.
  b.Values(UNIT_A, {{10, 5}, {11, 6}});
  EXPECT_EQ(Update(b), 1);
  EXPECT_TRUE(s_calls.empty());
}

// Checks where a new object's entry comes from, in three stages: the free list, then the object
// forgotten longest ago, then a fresh record from the hash heap. The steps build on one another,
// so their order matters.
TEST_F(ObjMgrClientTest, EntrySupplyTakesFreeThenOldestKeptThenANewEntry) {
  // Use up the free list.
  for (uint64_t g = 1; g <= OBJMGR_FREE_ENTRIES; ++g)
    Create(ITEM + g, ID_ITEM);
  EXPECT_EQ(ClntObjMgrGetUsage().free, 0u);
  for (uint64_t g = 1; g <= 3; ++g)
    ClntObjMgrForgetObject(0, ITEM + g);
  s_journal.clear();
  // Measured once the free list is empty. Creating UNIT_A must leave it unchanged, since that
  // entry is taken from a kept object; creating UNIT_B must raise it by one.
  uint32_t hashUsed = ObjectAllocUsedCount(ClntObjMgrHashHeapId());
  Create(UNIT_A, ID_UNIT);
  OBJMGRUSAGE usage = ClntObjMgrGetUsage();
  EXPECT_EQ(usage.kept, 2u) << "the first kept object went";
  EXPECT_EQ(ObjectAllocUsedCount(ClntObjMgrHashHeapId()), hashUsed);
  // ITEM + 1 was forgotten first, so its entry went to UNIT_A and remembering it finds nothing to
  // bring back. ITEM + 2 is still kept and returns.
  ClntObjMgrRememberObject(ITEM + 1);
  EXPECT_EQ(ClntObjMgrGetObjectPtr(ITEM + 1), nullptr);
  ClntObjMgrRememberObject(ITEM + 2);
  EXPECT_NE(ClntObjMgrGetObjectPtr(ITEM + 2), nullptr);

  // Nothing free or kept: a new entry with the warning.
  ClntObjMgrRememberObject(ITEM + 3);
  ASSERT_EQ(ClntObjMgrGetUsage().kept, 0u);
  // Read again after the remembers, because each object brought back moves from the kept count to
  // the active one. UNIT_B must then add exactly one to active.
  usage = ClntObjMgrGetUsage();
  Create(UNIT_B, ID_UNIT);
  EXPECT_EQ(ObjectAllocUsedCount(ClntObjMgrHashHeapId()), hashUsed + 1);
  OBJMGRUSAGE after = ClntObjMgrGetUsage();
  EXPECT_EQ(after.active, usage.active + 1);
  EXPECT_EQ(after.free, 0u);
  ConsoleCapture console;
  ConsoleCommandExecute("ObjUsage", 0);
  EXPECT_TRUE(console.Contains("Active objects:              " + std::to_string(after.active) + " objects (" +
                               std::to_string(after.visible) + " visible)"));
  EXPECT_TRUE(console.Contains("Free objects:                0 objects"));
}

// GUID 0 finds nothing. The enumeration follows creation order until an object is hidden and shown
// again, which moves it to the end: A, B, item becomes A, item, B.
TEST_F(ObjMgrClientTest, GuidZeroAndEnumerationStop) {
  EXPECT_EQ(ClntObjMgrGetObjectPtr(0), nullptr);
  Create(UNIT_A, ID_UNIT);
  Create(UNIT_B, ID_UNIT);
  Create(ITEM, ID_ITEM);
  std::vector<uint64_t> seen;
  int result = ClntObjMgrEnumVisibleObjects([](void* p, uint64_t g) {
    auto* v = (std::vector<uint64_t>*)p;
    v->push_back(g);
    // Returns 0 once two GUIDs are stored, which ends the walk before the item; that 0 is also
    // what the enumeration returns to its caller.
    return v->size() < 2 ? 1 : 0;
  }, &seen);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(seen, (std::vector<uint64_t>{UNIT_A, UNIT_B}));
  ClntObjMgrHideObject(UNIT_B);
  EXPECT_EQ(Visible(), (std::vector<uint64_t>{UNIT_A, ITEM}));
  ClntObjMgrShowObject(UNIT_B);
  EXPECT_EQ(Visible(), (std::vector<uint64_t>{UNIT_A, ITEM, UNIT_B}));
}

// The lookup with the entry's type mask and fields: the same object, mask and block as the plain
// lookup and the object itself give; nothing for GUID 0, an unknown or a destroyed object.
TEST_F(ObjMgrClientTest, LookupWithFieldsMatchesTheObject) {
  Create(UNIT_A, ID_UNIT);
  Create(ITEM, ID_ITEM);
  Create(UNIT_B, ID_UNIT);
  // A hidden object leaves the visible enumeration but stays active, so both lookups must still
  // find it in the loop below.
  ClntObjMgrHideObject(UNIT_B);
  for (uint64_t guid : {UNIT_A, ITEM, UNIT_B}) {
    uint32_t        mask   = 7;
    const uint32_t* fields = nullptr;
    CGObject_C*     object = ClntObjMgrGetObjectPtrFields(guid, &mask, &fields);
    ASSERT_NE(object, nullptr) << guid;
    EXPECT_EQ(object, ClntObjMgrGetObjectPtr(guid));
    EXPECT_EQ(mask, object->GetTypeMask()) << guid;
    EXPECT_EQ(fields, ClntObjMgrFindHashEntry(guid)->m_fields) << guid;
    EXPECT_EQ(fields[OBJECT_FIELD_TYPE], mask) << guid;
  }
  ClntObjMgrDestroyObject(UNIT_B);
  for (uint64_t guid : {(uint64_t)0, (uint64_t)0x7777, UNIT_B}) {
    uint32_t        mask   = 7;
    // Any non-null pointer will do and it is never read through. With mask and fields both preset,
    // the checks prove that a failed lookup clears its outputs instead of leaving them alone.
    const uint32_t* fields = reinterpret_cast<const uint32_t*>(&mask);
    EXPECT_EQ(ClntObjMgrGetObjectPtrFields(guid, &mask, &fields), nullptr) << guid;
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(fields, nullptr);
  }
}

// The handler covers bytes 40 to 47 and the message sends both fields in that range, yet it runs
// once. Inside the call the count still includes it, which RemoveSelf checks; after the update it
// is gone, and a second message logs nothing.
TEST_F(ObjMgrClientTest, SelfRemovingHandlerIsNotCalledAgainAndGoesAfterTheField) {
  Create(UNIT_A, ID_UNIT);
  s_ownHandlers = ClntObjMgrFindHashEntry(UNIT_A)->m_handlerCount;
  ClntObjMgrAddMirrorHandler(40, 8, UNIT_A, RemoveSelf, 1, 0);
  ObjUpdateBuilder b;
  b.Values(UNIT_A, {{10, 1}, {11, 2}});
  EXPECT_EQ(Update(b), 1);
  EXPECT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(ClntObjMgrFindHashEntry(UNIT_A)->m_handlerCount, s_ownHandlers);
  ObjUpdateBuilder again;
  again.Values(UNIT_A, {{10, 3}});
  EXPECT_EQ(Update(again), 1);
  EXPECT_EQ(s_calls.size(), 1u);
}

// Handlers registered out of field order, several per field, one added and one removed by a
// handler while the walk runs: each unit's calls come in field order (registration order
// within a field) with that unit's own old bytes, over a message of several blocks.
int AddAndRemoveLater(uint32_t offset, uint32_t count, uint64_t guid, const void* old, uintptr_t param) {
  Record(offset, count, guid, old, param);
  // Offsets 96 and 100 are fields 24 and 25, both behind field 10 where this handler runs. The
  // addition and the removal must therefore take effect in the walk that is still going on.
  ClntObjMgrAddMirrorHandler(96, 4, guid, Record, 9, 0);
  ClntObjMgrRemoveMirrorHandler(100, Record, guid, 5);
  return 1;
}

// Registers in the order 5, 3, 1, 2, 4 by param and expects calls in the order 1, 2, 4, 3, 5:
// offsets 40, 88, 88, 92, 100, with params 2 and 4 sharing offset 88 in registration order.
TEST_F(ObjMgrClientTest, EachUnitsHandlersRunInFieldOrderWithItsOwnOldBytes) {
  const uint64_t units[] = {UNIT_A, UNIT_B, 0xF130000100000030ull};
  for (uint32_t u = 0; u < 3; ++u) {
    // Each unit starts with its own values, such as 0x10, 0x11 and 0x12 in field 10, so old bytes
    // taken from another unit's snapshot would show up as a wrong number.
    Create(units[u], ID_UNIT, {{10, 0x10 + u}, {22, 0x100 + u}, {23, 0x200 + u}, {25, 0x500 + u}});
    ClntObjMgrAddMirrorHandler(100, 4, units[u], Record, 5, 0);
    ClntObjMgrAddMirrorHandler(92, 4, units[u], Record, 3, 0);
    // The middle unit alone gets the handler that edits the list. The units before and after it
    // show that the edits stay within that one unit.
    ClntObjMgrAddMirrorHandler(40, 8, units[u], u == 1 ? AddAndRemoveLater : Record, 1, 0);
    ClntObjMgrAddMirrorHandler(88, 4, units[u], Record, 2, 0);
    ClntObjMgrAddMirrorHandler(88, 4, units[u], Record, 4, 0);
  }
  ObjUpdateBuilder b;
  for (uint32_t u = 0; u < 3; ++u)
    b.Values(units[u], {{10, 0x20 + u}, {22, 0x300 + u}, {23, 0x400 + u}, {24, 7}, {25, 0x600 + u}});
  ASSERT_EQ(Update(b), 1);

  struct Want {
    uint32_t  unit;
    uintptr_t param;
    uint32_t  old;
  };
  // Rows for units 0 and 2 end with param 5 at field 25. Unit 1 ends with param 9 instead: param 5
  // was removed during the walk, and param 9, added during it, gets as old bytes the 7 that this
  // message sends for field 24.
  const Want want[] = {
      {0, 1, 0x10}, {0, 2, 0x100}, {0, 4, 0x100}, {0, 3, 0x200}, {0, 5, 0x500},
      {1, 1, 0x11}, {1, 2, 0x101}, {1, 4, 0x101}, {1, 3, 0x201}, {1, 9, 7},
      {2, 1, 0x12}, {2, 2, 0x102}, {2, 4, 0x102}, {2, 3, 0x202}, {2, 5, 0x502},
  };
  // An assertion and not an expectation, since the loop below indexes s_calls by the rows of want.
  ASSERT_EQ(s_calls.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    uint32_t old = 0;
    // Compares the first four bytes, as want lists one field per call; the handler at offset 40
    // received eight.
    memcpy(&old, s_calls[i].old.data(), 4);
    EXPECT_EQ(s_calls[i].guid, units[want[i].unit]) << i;
    EXPECT_EQ(s_calls[i].param, want[i].param) << i;
    EXPECT_EQ(old, want[i].old) << i;
  }
}

// ---- golden update messages -----------------------------------------------------------------------------
TEST_F(ObjMgrClientTest, OutOfRangeListFirstWithTwoGuidsAndThreeBlocks) {
  Create(UNIT_A, ID_UNIT);
  Create(UNIT_B, ID_UNIT);
  ObjUpdateBuilder b;
  // Block 0 is the out-of-range list, block 1 a values block for an item that isn't there yet,
  // block 2 the create for that item.
  b.OutOfRange({UNIT_A, UNIT_B}).Values(ITEM, {}).Create(ITEM, ID_ITEM, ObjUpdateBuilder::CreateFields(ITEM, 1, {{12, 9}}));
  b.SetCount(3);
  // The values block comes before the item exists: that block fails, the create goes on.
  EXPECT_EQ(Update(b), 0);
  EXPECT_EQ(NewErrors(), 1u);
  // The text holds the message id, the index of the block counted from 0, and the reason. The
  // values block is second, hence 1. The update returns 0 although the blocks around the failed
  // one were applied.
  EXPECT_STREQ(ClntObjMgrLastUpdateError(), "OBJUPDATEERROR|169|1|unknown GUID");
  EXPECT_EQ(ClntObjMgrGetUsage().kept, 2u);
  EXPECT_EQ(Field(ITEM, 12), 9u);
  EXPECT_EQ(Visible(), (std::vector<uint64_t>{ITEM}));
  EXPECT_TRUE(ClntObjMgrGetObjectPtr(ITEM)->IsInitialised()) << "the second pass skipped the list";
}

// With zero mask words no field is named, so the block is valid, returns 1, leaves field 22 at 100
// and doesn't reach the handler watching it.
TEST_F(ObjMgrClientTest, ValuesWithNoMaskWordsChangeNothing) {
  Create(UNIT_A, ID_UNIT, {{22, 100}});
  ClntObjMgrAddMirrorHandler(88, 4, UNIT_A, Record, 0, 0);
  ObjUpdateBuilder b;
  b.Values(UNIT_A, {}, {.maskWords = 0});
  EXPECT_EQ(Update(b), 1);
  EXPECT_EQ(Field(UNIT_A, 22), 100u);
  EXPECT_TRUE(s_calls.empty());
}

// A create block for a forgotten object reuses that object and compares its fields with the new
// ones, so handlers are told of changes as in a values block. The handler bound to the object went
// when it was forgotten; the type-wide one, added afterwards, is called.
TEST_F(ObjMgrClientTest, CreateForAKeptGuidBringsItBackWithTypeWideHandlersOnly) {
  CGObject_C* unit = Create(UNIT_A, ID_UNIT, {{16, 0x11}, {22, 50}});
  ClntObjMgrAddMirrorHandler(40, 8, UNIT_A, Record, 1, 0);
  ClntObjMgrForgetObject(0, UNIT_A);
  // A type-wide offset counts from the unit section: 40 + 24 = 64, which is field 16. The same 40
  // in the per-object registration above means field 10.
  ClntObjMgrAddTypeMirrorHandler(TYPEMASK_UNIT, 40, 8, Record, 2, 0);
  ObjUpdateBuilder   b;
  testpeer::MoveRecord move;
  move.pos[0] = 5.0f;
  b.Create(UNIT_A, ID_UNIT, ObjUpdateBuilder::CreateFields(UNIT_A, ID_UNIT, {{16, 0x22}}), 0, move);
  EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  EXPECT_EQ(ClntObjMgrGetObjectPtr(UNIT_A), unit);
  EXPECT_FALSE(unit->IsDisabled());
  EXPECT_FALSE(unit->IsReactivated()) << "the reactivated list was drained";
  // The create block doesn't send field 22, which held 50. Fields left out of a create become 0
  // and don't keep the value from before.
  EXPECT_EQ(Field(UNIT_A, 22), 0u) << "missing fields are zeroed";
  EXPECT_EQ(Field(UNIT_A, 16), 0x22u);
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].param, 2u);
  EXPECT_EQ(s_calls[0].offset, 40u);
  EXPECT_EQ(OldGuid(s_calls[0]), 0x11u);
  EXPECT_EQ(Visible(), (std::vector<uint64_t>{UNIT_A}));
  EXPECT_EQ(static_cast<CGUnit_C*>(unit)->m_movement.m_position.x, 5.0f) << "the create block's movement";
}

// One registration over two fields gives one call with all eight old bytes, even though both
// fields change.
TEST_F(ObjMgrClientTest, EightByteHandlerIsCalledOnceForBothFields) {
  Create(UNIT_A, ID_UNIT);
  ClntObjMgrAddMirrorHandler(40, 8, UNIT_A, Record, 0, 0);
  ObjUpdateBuilder b;
  b.Values(UNIT_A, {{10, 1}, {11, 2}});
  EXPECT_EQ(Update(b), 1);
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].count, 8u);
  // The registration used block offset 40. The unit section begins at field 6, byte 24, so the
  // handler is told 16.
  EXPECT_EQ(s_calls[0].offset, 40u - 24u) << "relative to the unit section";
  EXPECT_EQ(OldGuid(s_calls[0]), 0u);
}

// The last argument of the registration decides before registration order does: param 2 was added
// second but with order 1, so it runs ahead of param 1 at the same field.
TEST_F(ObjMgrClientTest, OrderOneIsCalledFirst) {
  Create(UNIT_A, ID_UNIT);
  ClntObjMgrAddMirrorHandler(88, 4, UNIT_A, Record, 1, 0);
  ClntObjMgrAddMirrorHandler(88, 4, UNIT_A, Record, 2, 1);
  ObjUpdateBuilder b;
  b.Values(UNIT_A, {{22, 9}});
  EXPECT_EQ(Update(b), 1);
  ASSERT_EQ(s_calls.size(), 2u);
  EXPECT_EQ(s_calls[0].param, 2u);
  EXPECT_EQ(s_calls[1].param, 1u);
}

TEST_F(ObjMgrClientTest, MovementForTheActiveMoverIsIgnoredFirstAndAppliedSecond) {
  // The final 1 makes this the active player, and with that the active mover, which the next line
  // asserts. Without it the movement would take the path of an ordinary unit.
  Create(PLAYER, ID_PLAYER, {}, 1);
  ASSERT_EQ(CGUnit_C::GetActiveMover(), PLAYER);
  s_journal.clear();
  testpeer::MoveRecord move;
  move.pos[0] = 42.0f;
  ObjUpdateBuilder b;
  b.Movement(PLAYER, move);
  EXPECT_EQ(Update(b), 1);
  // Checked after the whole message: whatever the first pass leaves out for the active mover, the
  // position must have arrived when the update returns.
  EXPECT_EQ(static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(PLAYER))->m_movement.m_position.x, 42.0f);
}

// A record that no mover could follow (a run speed of 0) is refused as malformed: neither pass
// applies it.
TEST_F(ObjMgrClientTest, ARefusedMovementRecordAppliesNothing) {
  Create(PLAYER, ID_PLAYER, {}, 1);
  Create(UNIT_A, ID_UNIT);
  // Runs once for the active mover and once for an ordinary unit, because their movement is
  // applied in different passes and both must refuse the record.
  for (uint64_t guid : {PLAYER, UNIT_A}) {
    s_journal.clear();
    testpeer::MoveRecord move;
    move.pos[0]    = 42.0f;
    move.speeds[1] = 0.0f;
    ObjUpdateBuilder b;
    b.Movement(guid, move);
    EXPECT_EQ(Update(b), 0);
    // The journal is cleared for each GUID, so a count of 0 says that ApplyMovement wasn't entered
    // at all, and the position check confirms that nothing was written.
    EXPECT_EQ(JournalCount("CGUnit_C::ApplyMovement"), 0u);
    EXPECT_NE(static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(guid))->m_movement.m_position.x, 42.0f);
  }
}

TEST_F(ObjMgrClientTest, ActivePlayerIsNeverForgotten) {
  Create(PLAYER, ID_PLAYER, {}, 1);
  Create(UNIT_A, ID_UNIT);
  ObjUpdateBuilder b;
  // The player stands first in the list, so the unit after it also shows that skipping the player
  // doesn't end the list. The skip isn't an error: the update returns 1.
  b.OutOfRange({PLAYER, UNIT_A});
  EXPECT_EQ(Update(b), 1);
  EXPECT_NE(ClntObjMgrGetObjectPtr(PLAYER), nullptr);
  EXPECT_EQ(ClntObjMgrGetObjectPtr(UNIT_A), nullptr);
}

// Each unit's type-wide handler sees that unit's own old target, not the other's.
TEST_F(ObjMgrClientTest, TypeWideHandlerSeesEachUnitsOwnOldTarget) {
  Create(UNIT_A, ID_UNIT, {{16, 0xA1}});
  Create(UNIT_B, ID_UNIT, {{16, 0xB1}});
  // Offset 40 in the unit section is field 16 of the block, the one both units set at creation and
  // change below.
  ClntObjMgrAddTypeMirrorHandler(TYPEMASK_UNIT, 40, 8, Record, 0, 0);
  ObjUpdateBuilder b;
  // Both changes travel in one message, so the old values 0xA1 and 0xB1 must be held apart until
  // each unit's handlers have run.
  b.Values(UNIT_A, {{16, 0xA2}}).Values(UNIT_B, {{16, 0xB2}});
  EXPECT_EQ(Update(b), 1);
  ASSERT_EQ(s_calls.size(), 2u);
  EXPECT_EQ(s_calls[0].guid, UNIT_A);
  EXPECT_EQ(OldGuid(s_calls[0]), 0xA1u);
  EXPECT_EQ(s_calls[1].guid, UNIT_B);
  EXPECT_EQ(OldGuid(s_calls[1]), 0xB1u);
}

// A destroy differs from leaving range: the object isn't kept, and its record goes back to the
// unit heap, which counts 0 afterwards.
TEST_F(ObjMgrClientTest, CompressedUpdateAndDestroy) {
  ObjUpdateBuilder b;
  b.Create(UNIT_A, ID_UNIT, ObjUpdateBuilder::CreateFields(UNIT_A, ID_UNIT, {{22, 77}}));
  EXPECT_EQ(Send(SMSG_COMPRESSED_UPDATE_OBJECT, b.Compressed()), 1);
  EXPECT_EQ(Field(UNIT_A, 22), 77u);
  EXPECT_EQ(Send(SMSG_DESTROY_OBJECT, ObjUpdateBuilder::Destroy(UNIT_A)), 1);
  EXPECT_EQ(ClntObjMgrGetObjectPtr(UNIT_A), nullptr);
  EXPECT_EQ(ClntObjMgrGetUsage().kept, 0u);
  EXPECT_EQ(ObjectAllocUsedCount(ClntObjMgrHeapId(ID_UNIT)), 0u);
}

// Message 487's inflated body outlives the message: bodies that grow and shrink, declared sizes
// at the edges of the rounded buffer after a larger body, and a body past the kept size all give
// what they give alone.
TEST_F(ObjMgrClientTest, CompressedBodiesOfChangingSizes) {
  Create(UNIT_A, ID_UNIT);
  // Each block writes field 22 again with the next number, so the field ends at first + blocks - 1
  // and shows whether the last block was reached.
  auto values = [](uint32_t blocks, uint32_t first) {
    ObjUpdateBuilder b;
    for (uint32_t i = 0; i < blocks; ++i)
      b.Values(UNIT_A, {{22, first + i}});
    return b;
  };
  const uint32_t small = (uint32_t)values(1, 0).Body().size();   // 4 + one block, not a multiple of 4
  // If the size were a multiple of 4, small & ~3u would be small itself, and the row that expects
  // a corrupt stream would declare the true size and apply.
  ASSERT_NE(small % 4, 0u);
  struct Row {
    const char* name;
    uint32_t    blocks;
    int64_t     declared;   // -1: the true size
    const char* reason;     // null: applies
  } rows[] = {
      {"200 blocks", 200, -1, nullptr},
      {"1 block", 1, -1, nullptr},
      {"declared one less", 1, small - 1, "inflated size differs"},
      {"declared to the multiple of 4 below", 1, small & ~3u, "corrupt stream"},
      {"declared one more", 1, small + 1, "inflated size differs"},
      {"declared 64 more", 1, small + 64, "inflated size differs"},
      {"past the kept size", (uint32_t)(OBJMGR_KEPT_INFLATED / 18) + 100, -1, nullptr},
      {"1 block after it", 1, -1, nullptr},
      {"declared one less after it", 1, small - 1, "inflated size differs"},
      {"30 blocks", 30, -1, nullptr},
  };
  uint32_t value = 100;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Moves every row to a new range of values, so bytes left from an earlier body can't pass for
    // the right result. The first row starts at 1000100 and its 200 blocks end at 1000299.
    value += 1000000;
    ObjUpdateBuilder b      = values(row.blocks, value);
    uint32_t         errors = ClntObjMgrUpdateErrorCount();
    uint32_t         before = Field(UNIT_A, 22);
    EXPECT_EQ(Send(SMSG_COMPRESSED_UPDATE_OBJECT, b.Compressed(row.declared)), row.reason ? 0 : 1);
    if (row.reason) {
      EXPECT_EQ(ClntObjMgrUpdateErrorCount(), errors + 1);
      std::string text = ClntObjMgrLastUpdateError();
      // Compares just the end of the text, because the report starts with the message id and the
      // block index.
      EXPECT_EQ(text.substr(text.size() - strlen(row.reason)), row.reason) << text;
      EXPECT_EQ(Field(UNIT_A, 22), before);
    } else {
      EXPECT_EQ(ClntObjMgrUpdateErrorCount(), errors) << ClntObjMgrLastUpdateError();
      EXPECT_EQ(Field(UNIT_A, 22), value + row.blocks - 1);
    }
  }
}

namespace {
// Handles a message 487 for UNIT_B from inside the handlers of another message 487.
int SendNested(uint32_t offset, uint32_t count, uint64_t guid, const void* old, uintptr_t param) {
  Record(offset, count, guid, old, param);
  ObjUpdateBuilder inner;
  // Three blocks write 50, 51 and 52 to the same field, so UNIT_B's handler is called three times
  // and the field ends at 52.
  for (uint32_t i = 0; i < 3; ++i)
    inner.Values(UNIT_B, {{10, 50 + i}});
  testpeer::Bytes body = inner.Compressed();
  CDataStore      msg;
  msg.PutData(body.data(), (uint32_t)body.size());
  msg.Finalize();
  // Calls the message handler directly, so the inner message is inflated, applied and walked to
  // its end before the outer walk goes on.
  EXPECT_EQ(ClntObjMgrHandleCompressedUpdate(1000, &msg), 1);
  return 1;
}
}  // namespace

TEST_F(ObjMgrClientTest, CompressedUpdateFromTheHandlersOfAnother) {
  constexpr uint64_t UNIT_C = UNIT_B + 0x10;
  Create(UNIT_A, ID_UNIT);
  Create(UNIT_B, ID_UNIT);
  Create(UNIT_C, ID_UNIT);
  // Params 1, 2 and 3 mark the units. SendNested logs its own call before it sends the inner
  // message, so the 1 comes first in the log.
  ClntObjMgrAddMirrorHandler(40, 4, UNIT_A, SendNested, 1, 0);
  ClntObjMgrAddMirrorHandler(40, 4, UNIT_B, Record, 2, 0);
  ClntObjMgrAddMirrorHandler(40, 4, UNIT_C, Record, 3, 0);
  ObjUpdateBuilder outer;
  outer.Values(UNIT_A, {{10, 5}}).Values(UNIT_C, {{10, 9}}).Values(UNIT_C, {{10, 10}});
  EXPECT_EQ(Send(SMSG_COMPRESSED_UPDATE_OBJECT, outer.Compressed()), 1) << ClntObjMgrLastUpdateError();
  EXPECT_EQ(Field(UNIT_A, 10), 5u);
  EXPECT_EQ(Field(UNIT_B, 10), 52u);
  EXPECT_EQ(Field(UNIT_C, 10), 10u);
  // The outer message's later blocks are read from its own body, after the inner one's.
  std::vector<uintptr_t> order;
  for (const Call& c : s_calls)
    order.push_back(c.param);
  // One call for UNIT_A, three for UNIT_B from the inner message, then two for UNIT_C from the
  // outer one. If the inner body had overwritten the outer body, the two last calls or their
  // values would be wrong.
  EXPECT_EQ(order, (std::vector<uintptr_t>{1, 2, 2, 2, 3, 3}));
  EXPECT_EQ(NewErrors(), 0u);
}

// ---- hostile messages ----------------------------------------------------------------------------------------
namespace {

// One malformed message and the end of the report it must cause. The body is a function, so it is
// built when its row runs; the lambdas capture locals of the test by reference and can't be used
// outside it.
struct HostileRow {
  const char*                        name;
  uint32_t                           id;
  std::function<testpeer::Bytes()>   body;
  const char*                        reason;   // the end of the report text
};

testpeer::Bytes Raw169(std::initializer_list<uint8_t> bytes) { return testpeer::Bytes(bytes); }

}  // namespace

TEST_F(ObjMgrClientTest, HostileMessagesAreReportedAndTheNextValidOneApplies) {
  // With strict lookups a first-pass lookup of another GUID ends the process. Here it has to
  // return null, so that a bad message ends in a report.
  ClntObjMgrSetStrictLookups(0);
  using B = ObjUpdateBuilder;
  // Builds a one-block create in which the block's type and the fields' type agree, so the type id
  // itself is what gets refused.
  auto create = [](uint64_t g, uint8_t t, const testpeer::BlockOverride& o = {}) {
    return B().Create(g, t, B::CreateFields(g, t), 0, {}, o).Body();
  };
  const uint64_t U = UNIT_A;
  // The rows change one thing each. A list with one GUID claims 2; two blocks claim to be 3, so
  // the third is truncated; 20 mask words are allowed but none follow, whereas 21 is refused for
  // the number alone. The rows for message 487 vary the declared size in front of the stream or
  // damage the stream itself.
  HostileRow rows[] = {
    {"type id 0", 169, [&] { return create(0x70, 0); }, "unknown type id"},
    {"type id 8", 169, [&] { return create(0x71, 8); }, "unknown type id"},
    {"type id 255", 169, [&] { return create(0x72, 255); }, "unknown type id"},
    {"block type 5", 169, [&] { return B().Values(U, {{22, 1}}, {.typeByte = 5}).Body(); }, "unknown block type"},
    {"block type 255", 169, [&] { return B().Values(U, {{22, 1}}, {.typeByte = 255}).Body(); }, "unknown block type"},
    {"type 3 after the first", 169, [&] { return B().Values(U, {{22, 1}}).OutOfRange({U}).Body(); },
     "out-of-range list after the first block"},
    {"list count 0", 169, [&] { return B().Near({U}, {.count = 0}).Body(); }, "empty list"},
    {"list count 2^32-1", 169, [&] { return B().Near({U}, {.count = 0xFFFFFFFF}).Body(); },
     "list count exceeds the message"},
    {"list count one past", 169, [&] { return B().Near({U}, {.count = 2}).Body(); }, "list count exceeds the message"},
    {"N 2^32-1", 169, [&] { return B().Values(U, {{22, 1}}).SetCount(0xFFFFFFFF).Body(); },
     "block count exceeds the message"},
    {"N above the blocks", 169, [&] { return B().Values(U, {{22, 1}}).Values(U, {{22, 1}}).SetCount(3).Body(); },
     "truncated block"},
    {"M 21", 169, [&] { return B().Values(U, {{22, 1}}, {.maskWords = 21}).Body(); }, "too many mask words"},
    {"M 255", 169, [&] { return B().Values(U, {{22, 1}}, {.maskWords = 255}).Body(); }, "too many mask words"},
    {"M past the bytes", 169, [&] { return B().Values(U, {{22, 1}}).RawBlock({0, 1, 0, 0, 0, 0, 0, 0, 0, 20}).Body(); },
     "truncated mask"},
    {"unknown GUID", 169, [&] { return B().Values(0x999, {{22, 1}}).Body(); }, "unknown GUID"},
    {"movement for a non-unit", 169, [&] { return B().Movement(ITEM).Body(); },
     "movement for an object that is not a unit"},
    {"create with another type", 169, [&] { return create(U, ID_PLAYER); },
     "create block with another type for an existing object"},
    {"rewrite of the GUID", 169, [&] { return B().Values(U, {{0, 5}}).Body(); }, "rewrite of the GUID or type"},
    {"rewrite of the type", 169, [&] { return B().Values(U, {{2, 0x19}}).Body(); }, "rewrite of the GUID or type"},
    {"two active players", 169, [&] { return B().Create(0x81, ID_PLAYER, B::CreateFields(0x81, 4), 1).Body(); },
     "second active player"},
    {"487 S 0", 487, [&] { return B().Values(U, {{22, 1}}).Compressed(0); }, "inflated size 0"},
    {"487 S too small", 487, [&] { return B().Values(U, {{22, 1}}).Compressed(4); }, "corrupt stream"},
    {"487 S too large", 487, [&] { return B().Values(U, {{22, 1}}).Compressed(100); }, "inflated size differs"},
    {"487 S 2^32-1", 487, [&] { return B().Values(U, {{22, 1}}).Compressed(0xFFFFFFFF); }, "inflated size too large"},
    {"487 truncated", 487, [&] {
       testpeer::Bytes c = B().Values(U, {{22, 1}}).Compressed();
       // Cuts the end of the stream and leaves the declared size in front intact, so the fault
       // shows only while inflating.
       c.resize(c.size() - 3);
       return c;
     }, "corrupt stream"},
    {"487 garbage", 487, [&] { return testpeer::Bytes{12, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}; }, "corrupt stream"},
    {"170 GUID 0", 170, [&] { return B::Destroy(0); }, "destroy of GUID 0"},
    {"170 unknown", 170, [&] { return B::Destroy(0x12345); }, "unknown GUID"},
    {"170 active player", 170, [&] { return B::Destroy(PLAYER); }, "destroy of the active player"},
    {"169 truncated", 169, [&] { return Raw169({1, 0, 0}); }, "truncated message"},
  };
  // The rows rely on these three: an active player for the second-player and destroy rows, a unit
  // to be rewritten or created with another type, and an item that can't move.
  Create(PLAYER, ID_PLAYER, {}, 1);
  Create(U, ID_UNIT, {{22, 10}});
  Create(ITEM, ID_ITEM);
  // Raised by one for each row, so every follow-up message sends a value not sent in an earlier
  // follow-up: 11 after the first row, 12 after the second.
  uint32_t value = 10;
  for (const HostileRow& row : rows) {
    SCOPED_TRACE(row.name);
    uint32_t errors = ClntObjMgrUpdateErrorCount();
    EXPECT_EQ(Send(row.id, row.body()), 0);
    // One report per message, however many passes read it.
    EXPECT_EQ(ClntObjMgrUpdateErrorCount(), errors + 1) << ClntObjMgrLastUpdateError();
    std::string text = ClntObjMgrLastUpdateError();
    EXPECT_EQ(text.substr(text.size() - strlen(row.reason)), row.reason) << text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // for the message id.
    EXPECT_EQ(text.rfind("OBJUPDATEERROR|" + std::to_string(row.id) + "|", 0), 0u) << text;
    // Untouched objects, and the next valid message applies.
    EXPECT_EQ(Field(U, 0), (uint32_t)U);
    // Field 22 isn't compared here, because some rows carry a valid block for it ahead of the bad
    // one. GUID and type must be unchanged in every case.
    EXPECT_EQ(Field(U, 2), TYPEMASK_UNIT);
    EXPECT_NE(ClntObjMgrGetObjectPtr(PLAYER), nullptr);
    EXPECT_EQ(ClntObjMgrGetActivePlayer(), PLAYER);
    ObjUpdateBuilder next;
    // Proves that a refused message leaves no state behind that would disturb the next one, and
    // brings field 22 back to a known value.
    next.Values(U, {{22, ++value}});
    EXPECT_EQ(Update(next), 1);
    EXPECT_EQ(Field(U, 22), value);
  }
}

TEST_F(ObjMgrClientTest, MaskBitsPastTheFieldCountAreDropped) {
  Create(ITEM, ID_ITEM);
  ObjUpdateBuilder b;
  // Field 35 is the item's last: its word also holds the dropped 36 and 40.
  b.Values(ITEM, {{12, 3}, {35, 7}, {36, 99}, {40, 98}}).Values(ITEM, {{13, 4}});
  EXPECT_EQ(Update(b), 1);
  EXPECT_EQ(Field(ITEM, 12), 3u);
  EXPECT_EQ(Field(ITEM, 35), 7u);
  // The values for 36 and 40 have to be read and thrown away. If they were left in the stream, the
  // second block would be read eight bytes too early and field 13 wouldn't become 4.
  EXPECT_EQ(Field(ITEM, 13), 4u) << "the dropped values were consumed";
}

// Values that stop short of their mask change nothing, with handlers or without.
TEST_F(ObjMgrClientTest, ShortValuesLeaveTheFieldsAsTheyWere) {
  // Each turn uses a unit of its own, so the handler of the second can't affect the first.
  for (bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "with a handler" : "without handlers");
    uint64_t guid = watched ? UNIT_B : UNIT_A;
    Create(guid, ID_UNIT, {{22, 10}, {23, 20}});
    if (watched)
      ClntObjMgrAddMirrorHandler(88, 4, guid, Record, 0, 0);
    testpeer::Bytes full = ObjUpdateBuilder().Values(guid, {{22, 11}, {23, 21}}).Body();
    // Field 22's value is complete in the body and half of field 23's is missing. Neither may be
    // written: the block applies as a whole or not at all.
    full.resize(full.size() - 2);   // the second value cut
    EXPECT_EQ(Send(SMSG_UPDATE_OBJECT, full), 0);
    EXPECT_STREQ(ClntObjMgrLastUpdateError(), "OBJUPDATEERROR|169|0|truncated values");
    EXPECT_EQ(Field(guid, 22), 10u);
    EXPECT_EQ(Field(guid, 23), 20u);
  }
}

TEST_F(ObjMgrClientTest, FirstPassLookupOfAnotherGuidIsFatalWhenStrict) {
  Create(UNIT_A, ID_UNIT);
  // Sets by hand the state of a first pass that is working on UNIT_B, so that looking up UNIT_A
  // counts as a lookup of another object's GUID.
  m_mgr->m_lookupsAllowed   = 0;
  m_mgr->m_currentBlockGUID = UNIT_B;
  // The death happens in a child process, so the manager here stays usable. The pattern has to
  // match the message letter by letter, its spelling included.
  EXPECT_DEATH(ClntObjMgrObjectPtr("caller.cpp", 12, UNIT_A), "Illegal client GUID derefence at caller.cpp:12!");
  ClntObjMgrSetStrictLookups(0);
  // UNIT_A exists, yet the answer is null: turning strictness off removes the fatal error, not the
  // refusal.
  EXPECT_EQ(ClntObjMgrObjectPtr("caller.cpp", 12, UNIT_A), nullptr);
  // Lookups are allowed again before the test ends, as the state set above would otherwise stay in
  // force for the tear-down.
  m_mgr->m_lookupsAllowed = 1;
}

// ---- end to end ------------------------------------------------------------------------------------------------
namespace {
ClntObjMgr* s_expected;
int         s_currentDuringDispatch;
// Adds 1 for each call made while the expected manager is current, so the total says both that the
// handler ran and under which manager.
int CheckCurrent(uint32_t, uint32_t, uint64_t, const void*, uintptr_t) {
  s_currentDuringDispatch += ClntObjMgrGetCurrent() == s_expected;
  return 1;
}
}  // namespace

namespace {

// A peer and a connected net client with a manager of its own, set up as the world entry does
// (with the object limit given, if any); no manager is current between the calls.
struct LoopbackWorld {
  // Both ports must be listening before the client connects: it goes to the redirect port, which
  // answers with the game address. Returns false if a port, the client or the connection fails;
  // the destructor copes with a start that stopped halfway.
  bool Start(uint32_t objectLimit = 0) {
    uint16_t game     = peer.Listen(testpeer::Service::Game);
    uint16_t redirect = peer.Listen(testpeer::Service::Redirect);
    if (!game || !redirect || client.Initialize() != 1)
      return false;
    std::string target = "127.0.0.1:" + std::to_string(game);
    peer.SetRedirectReply(testpeer::Bytes(target.begin(), target.end()));
    // The limit is saved just before the manager is created and deleted right after, so it applies
    // to this manager and doesn't remain in the settings for others.
    if (objectLimit)
      YRegSaveValue(OSNET_SETTING_KEY, OBJMGR_SETTING_MAXOBJECTS, 0, objectLimit);
    mgr = ClntObjMgrCreate(0, 0);
    YRegDeleteValue(OSNET_SETTING_KEY, OBJMGR_SETTING_MAXOBJECTS, 0);
    // Connecting and initialising work on the current manager, so it has to be current here. It is
    // cleared at the end of the set-up, so that the client must select it itself when messages
    // arrive.
    ClntObjMgrSetCurrent(mgr);
    client.SetObjMgr(mgr);
    ClntObjMgrSetConnection(&client);
    ClntObjMgrSetCurrent(mgr);
    ClntObjMgrInitialize();
    ClntObjMgrSetCurrent(nullptr);
    client.Connect(("127.0.0.1:" + std::to_string(redirect)).c_str());
    return DrainUntil([&] { return client.GetNetState() == NS_CONNECTED; }) && peer.WaitForSession(2, 2000);
  }
  // Handles network events on the calling thread, up to 5000 rounds with a pause of a millisecond
  // each, and gives up after that. The condition is tested before each drain, so nothing is
  // drained if it already holds, and once more for the result.
  bool DrainUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
      client.DrainEvents();
      usleep(1000);
    }
    return done();
  }
  ~LoopbackWorld() {
    // Null if Start failed before creating the manager. Otherwise the manager must be current
    // while it shuts down, and is destroyed before the client it uses.
    if (mgr) {
      ClntObjMgrSetCurrent(mgr);
      ClntObjMgrShutdown();
      ClntObjMgrDestroy(mgr);
    }
    client.Shutdown();
    peer.Stop();
    // Puts back the manager that was current when this object was built, so the fixture's
    // tear-down finds its own.
    ClntObjMgrSetCurrent(saved);
    CGUnit_C::SetActiveMover(0);
  }

  testpeer::Peer peer;
  NetClient      client;
  // Read when the object is constructed, before Start replaces the current manager.
  ClntObjMgr*    saved = ClntObjMgrGetCurrent();
  ClntObjMgr*    mgr   = nullptr;
};

}  // namespace

TEST_F(ObjMgrClientTest, LoopbackServerCreatesUpdatesAndDestroys) {
  LoopbackWorld world;
  ASSERT_TRUE(world.Start());
  testpeer::Peer& peer = world.peer;
  ClntObjMgr*     mgr  = world.mgr;
  s_expected = mgr;
  s_currentDuringDispatch = 0;
  // Type-wide offsets count from the unit section, which starts at field 6, hence the subtraction
  // before turning fields into bytes.
  ClntObjMgrAddTypeMirrorHandler(TYPEMASK_UNIT, (UNIT_FIELD_FLAGS - 6) * 4, 4, CheckCurrent, 0, 0);
  PartyTestSlots({PLAYER});   // a member slot naming the new active player is emptied

  ObjUpdateBuilder create;
  create.Create(PLAYER, ID_PLAYER, ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER), 1);
  peer.Send(SMSG_COMPRESSED_UPDATE_OBJECT, create.Compressed());
  ObjUpdateBuilder values;
  values.Values(PLAYER, {{UNIT_FIELD_FLAGS, 4}});
  peer.Send(SMSG_UPDATE_OBJECT, values.Body());
  // UNIT_A was never created, so this message causes a report. Being last, it serves as the end
  // marker: once the error count rises, the create and the values before it have been handled.
  peer.Send(SMSG_DESTROY_OBJECT, ObjUpdateBuilder::Destroy(UNIT_A));
  size_t errors = ClntObjMgrUpdateErrorCount();
  ASSERT_TRUE(world.DrainUntil([&] { return ClntObjMgrUpdateErrorCount() > errors; }))
      << "the destroy of an unknown GUID is reported last";

  EXPECT_EQ(CombatLogOwner(), 0x0000000100000001ull) << "the combat log's owner is the local player";
  EXPECT_EQ(CGPartyFrame::GetNumPartyMembers(), 0u) << "the party no longer holds the active player";
  // Exactly one call: the values message that sets the flags reaches the handler, while the create
  // of a new object doesn't.
  EXPECT_EQ(s_currentDuringDispatch, 1) << "the manager was current while the update ran";
  EXPECT_EQ(ClntObjMgrGetCurrent(), nullptr) << "and is no more after it";
  // Dispatch left no manager current, so one is chosen by hand before the usage command and the
  // field lookup.
  ClntObjMgrSetCurrent(mgr);
  ConsoleCapture console;
  ConsoleCommandExecute("ObjUsage", 0);
  EXPECT_TRUE(console.Contains("Active objects:              1 objects (1 visible)"));
  EXPECT_EQ(Field(PLAYER, UNIT_FIELD_FLAGS), 4u);
}

// A server past the object limit: the creates beyond it are refused with one report, and objects
// that leave range make room for new ones without the count passing the limit.
TEST_F(ObjMgrClientTest, AHostileServerCannotCreatePastTheObjectLimit) {
  LoopbackWorld world;
  ASSERT_TRUE(world.Start(100));
  testpeer::Peer& peer = world.peer;
  ClntObjMgr*     mgr  = world.mgr;

  ObjUpdateBuilder flood;
  // 150 creates against a limit of 100: items 0 to 99 fit, and the create at block index 100 is
  // the first refused, which is the index in the report.
  for (uint64_t i = 0; i < 150; ++i)
    flood.Create(ITEM + i, ID_ITEM, ObjUpdateBuilder::CreateFields(ITEM + i, ID_ITEM));
  uint32_t errors = ClntObjMgrUpdateErrorCount();
  peer.Send(SMSG_COMPRESSED_UPDATE_OBJECT, flood.Compressed());
  ASSERT_TRUE(world.DrainUntil([&] { return ClntObjMgrUpdateErrorCount() > errors; }));
  // One more drain, so that a second report still on its way would be counted by the next check.
  world.client.DrainEvents();
  EXPECT_EQ(ClntObjMgrUpdateErrorCount(), errors + 1) << "one report for the message";
  EXPECT_STREQ(ClntObjMgrLastUpdateError(), "OBJUPDATEERROR|487|100|object limit reached");
  ClntObjMgrSetCurrent(mgr);
  EXPECT_EQ(ClntObjMgrGetUsage().active, 100u);
  EXPECT_EQ(ClntObjMgrGetObjectPtr(ITEM + 100), nullptr);

  std::vector<uint64_t> away;
  ObjUpdateBuilder      swap;
  // Ten of the 100 objects leave range and ten new ones arrive in the same message. The list comes
  // first, so its objects are already kept and can give up their places: 90 + 10 = 100.
  for (uint64_t i = 0; i < 10; ++i)
    away.push_back(ITEM + i);
  swap.OutOfRange(away);
  for (uint64_t i = 200; i < 210; ++i)
    swap.Create(ITEM + i, ID_ITEM, ObjUpdateBuilder::CreateFields(ITEM + i, ID_ITEM));
  ClntObjMgrSetCurrent(nullptr);
  peer.Send(SMSG_UPDATE_OBJECT, swap.Body());
  // The last GUID of the message marks the end. The manager is made current just for the lookup
  // and cleared again, so the drains in between start with none current.
  ASSERT_TRUE(world.DrainUntil([&] {
    ClntObjMgrSetCurrent(mgr);
    bool there = ClntObjMgrGetObjectPtr(ITEM + 209) != nullptr;
    ClntObjMgrSetCurrent(nullptr);
    return there;
  }));
  ClntObjMgrSetCurrent(mgr);
  OBJMGRUSAGE usage = ClntObjMgrGetUsage();
  EXPECT_EQ(usage.active, 100u);
  EXPECT_EQ(usage.kept, 0u) << "the objects out of range gave their places";
  EXPECT_EQ(ClntObjMgrUpdateErrorCount(), errors + 1);
}

// ---- handlers the data does not reach ----------------------------------------------------------------------
// A values block snapshots and walks only the handlers whose bytes it sends. The same messages,
// run once with every handler snapshotted and walked (the plain walk) and once without, must
// call the same handlers with the same old bytes and leave the same fields: values blocks,
// several blocks of one unit in a message, create blocks of units that exist (compare mode, the
// fields left out zeroed) and a unit forgotten and brought back, with handlers of 1 to 12 bytes
// across the mask's word boundary, type-wide ones, and handlers that add and remove handlers
// (themselves among them) while the walk runs.
namespace {

// Like Call, but comparable: the defaulted operator checks every member including the old bytes,
// so two runs can be compared call by call.
struct Seen {
  uintptr_t            param;
  uint32_t             offset;
  uint32_t             count;
  uint64_t             guid;
  std::vector<uint8_t> old;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen>        s_seen;
// Both are kept per unit: how many times Editor has run for it, which decides its turn, and
// whether its self-removing handler is off at the moment.
std::map<uint64_t, int>  s_editPhase;
std::map<uint64_t, bool> s_selfGone;

// Block field f of a unit: byte 4 f of the block, 4 (f - 6) of its own section.
constexpr uint32_t F(uint32_t field) { return field * 4; }
// Six fields of four bytes lie in front of the unit section. Subtracted from a block offset, this
// gives the offset a type-wide registration needs.
constexpr uint32_t UNITSECTION = 24;

int Log(uint32_t offset, uint32_t count, uint64_t guid, const void* old, uintptr_t param) {
  const uint8_t* b = (const uint8_t*)old;
  s_seen.push_back({param, offset, count, guid, std::vector<uint8_t>(b, b + count)});
  return 1;
}

int LogType(uint32_t offset, uint32_t count, uint64_t guid, const void* old, uintptr_t) {
  // Replaces the registered param with 1000, which lies outside the tags 1 to 12 and 90 of the
  // per-unit handlers, so type-wide calls can be counted apart.
  return Log(offset, count, guid, old, 1000);
}

int RemoveSelfLog(uint32_t offset, uint32_t count, uint64_t guid, const void* old, uintptr_t param) {
  Log(offset, count, guid, old, param);
  // Uses the offset of the registration, as the argument counts from the section. The flag set
  // next lets Editor bring the handler back without registering it twice.
  ClntObjMgrRemoveMirrorHandler(F(136), RemoveSelfLog, guid, param);
  s_selfGone[guid] = true;
  return 1;
}

// Turn by turn: adds a handler at a later field and drops the one after it at its own field
// (queued, so that one is skipped now), then undoes both and brings back the handler that
// removed itself.
int Editor(uint32_t offset, uint32_t count, uint64_t guid, const void* old, uintptr_t param) {
  Log(offset, count, guid, old, param);
  // The tags must match AddHandlers: 10 is the plain handler at field 130 right after Editor's own
  // entry, 11 the self-removing one at field 136. 90 exists only between an even turn and the odd
  // one after it, unless the unit is forgotten meanwhile.
  if (s_editPhase[guid]++ % 2 == 0) {
    ClntObjMgrAddMirrorHandler(F(134), 4, guid, Log, 90, 0);
    ClntObjMgrRemoveMirrorHandler(F(130), Log, guid, 10);
  } else {
    ClntObjMgrRemoveMirrorHandler(F(134), Log, guid, 90);
    ClntObjMgrAddMirrorHandler(F(130), 4, guid, Log, 10, 0);
    if (s_selfGone[guid]) {
      ClntObjMgrAddMirrorHandler(F(136), 4, guid, RemoveSelfLog, 11, 0);
      s_selfGone[guid] = false;
    }
  }
  return 1;
}

void AddHandlers(uint64_t guid) {
  struct Reg {
    uint32_t      offset, count, order;
    MIRRORHANDLER proc;
  };
  // The tag is the row's index plus 1, and Editor and the final counts refer to tags, so rows
  // can't be reordered freely. Ranges are uneven on purpose: F(122) + 2 with 8 bytes touches
  // fields 122 to 124, and F(126) with 12 bytes covers 126 to 128, across the start of a new mask
  // word at 128 = 4 * 32.
  const Reg regs[] = {
      {F(118), 4, 0, Log},           {F(118) + 1, 2, 0, Log},   {F(119) + 3, 1, 0, Log},
      {F(120), 8, 0, Log},           {F(122) + 2, 8, 0, Log},   {F(126), 12, 0, Log},
      {F(128), 4, 1, Log},           {F(128), 4, 0, Log},       {F(130), 4, 0, Editor},
      {F(130), 4, 0, Log},           {F(136), 4, 0, RemoveSelfLog}, {F(138), 4, 1, Log}};
  for (uint32_t i = 0; i < std::size(regs); ++i)
    ClntObjMgrAddMirrorHandler(regs[i].offset, regs[i].count, guid, regs[i].proc, i + 1, regs[i].order);
  s_selfGone[guid] = false;
}

struct TypeReg {
  uint32_t mask, offset, count, order;
};
// The second row covers fields 127 and 128 and so crosses the mask word boundary too. The last
// belongs to the object section at the start of the block, so nothing is subtracted.
constexpr TypeReg s_typeRegs[] = {{TYPEMASK_UNIT, F(119) - UNITSECTION, 4, 0},
                                  {TYPEMASK_UNIT, F(127) - UNITSECTION, 8, 1},
                                  {TYPEMASK_OBJECT, F(5), 4, 0}};

struct Step {
  testpeer::Bytes body;
  int             readd = -1;   // the unit whose handlers are registered again after it
};

std::vector<Step> Steps(const uint64_t (&units)[4], const Fields& base) {
  // A fixed seed gives the same script each time, so a difference can be reproduced.
  std::mt19937 rng(91);
  auto         pick = [&](uint32_t n) { return (uint32_t)(rng() % n); };
  // Apart from 0, each value sets a different single byte. A handler that watches one or two bytes
  // of a field therefore sometimes sees its bytes change and sometimes not, though the field is
  // sent.
  const uint32_t values[] = {0, 1, 0x100, 0x10000, 0x1000000};
  auto fields = [&] {
    Fields f;
    for (uint32_t field = 118; field < 140; ++field)
      if (pick(4) == 0)
        f[field] = pick(6) == 5 ? (uint32_t)rng() : values[pick(5)];
    if (pick(4) == 0)
      f[5] = values[pick(5)];
    return f;
  };
  std::vector<Step> steps;
  for (uint32_t m = 0; m < 80; ++m) {
    ObjUpdateBuilder b;
    Step             step;
    // True for m = 24, 49 and 74. The message forgets a unit and creates it again, which drops its
    // handlers, so the step notes the unit for AddHandlers.
    if (m % 25 == 24) {
      step.readd = (int)pick(4);
      b.OutOfRange({units[step.readd]});
      Fields f = base;
      // The base fields are sent along because a create zeroes what it leaves out. merge keeps
      // keys already present, and the random ones, 5 and 118 to 139, don't collide with 22, 27 and
      // 32.
      f.merge(fields());
      b.Create(units[step.readd], ID_UNIT, ObjUpdateBuilder::CreateFields(units[step.readd], ID_UNIT, f));
    }
    // One to five blocks on randomly picked units, so one unit often appears several times in a
    // message. About one block in six is a create for a unit that already exists.
    for (uint32_t blocks = 1 + pick(5); blocks; --blocks) {
      uint64_t guid = units[pick(4)];
      if (pick(6) == 0) {
        Fields f = base;
        f.merge(fields());
        b.Create(guid, ID_UNIT, ObjUpdateBuilder::CreateFields(guid, ID_UNIT, f));
      } else {
        b.Values(guid, fields());
      }
    }
    step.body = b.Body();
    steps.push_back(std::move(step));
  }
  return steps;
}

}  // namespace

TEST_F(ObjMgrClientTest, HandlersWhoseBytesAreNotSentAreLeftOutWithoutChangingAnyCall) {
  const uint64_t units[4] = {UNIT_A, UNIT_B, 0xF130000100000030ull, 0xF130000100000040ull};
  const Fields   base     = {{22, 100}, {27, 100}, {32, 1}};
  // Built once and used by both runs, so they receive identical bytes.
  const std::vector<Step> steps = Steps(units, base);

  struct Run {
    std::vector<Seen>     calls;
    std::vector<uint32_t> fields;
  };
  // Both runs must start alike: logs and turns are cleared, AddHandlers resets the self-removal
  // flags, and the units are created anew.
  auto run = [&](bool plain) {
    ObjMgrSetPlainWalk(plain);
    s_seen.clear();
    s_editPhase.clear();
    Run out;
    for (uint64_t guid : units) {
      Create(guid, ID_UNIT, base);
      AddHandlers(guid);
    }
    for (const TypeReg& t : s_typeRegs)
      ClntObjMgrAddTypeMirrorHandler(t.mask, t.offset, t.count, LogType, 0, t.order);
    for (const Step& step : steps) {
      EXPECT_EQ(Send(SMSG_UPDATE_OBJECT, step.body), 1) << ClntObjMgrLastUpdateError();
      // Comes after the message, since the unit is forgotten and brought back inside it; handlers
      // added earlier would have been dropped.
      if (step.readd >= 0)
        AddHandlers(units[step.readd]);
      // Saves 184 fields of four units after each of the 80 steps, 58880 values, so a difference
      // that a later message overwrites is still caught.
      for (uint64_t guid : units)
        for (uint32_t field = 0; field < 184; ++field)
          out.fields.push_back(Field(guid, field));
    }
    // Type-wide handlers aren't tied to a unit and would outlive the destroys below; the second
    // run would then have each of them twice.
    for (const TypeReg& t : s_typeRegs)
      ClntObjMgrRemoveTypeMirrorHandler(t.mask, t.offset, LogType);
    for (uint64_t guid : units)
      ClntObjMgrDestroyObject(guid);
    ObjMgrSetPlainWalk(false);
    out.calls = s_seen;
    return out;
  };
  Run plain    = run(true);
  Run filtered = run(false);

  // The script reaches what it is meant to: edits, self-removal, type-wide and compare calls.
  auto calls = [&](uintptr_t param) {
    return std::count_if(plain.calls.begin(), plain.calls.end(), [&](const Seen& s) { return s.param == param; });
  };
  // Two empty logs would also be equal. These minimum counts make sure the script really reaches
  // the edits, the self-removal and the narrow and wide handlers before the runs are compared.
  EXPECT_GT(plain.calls.size(), 500u);
  for (uintptr_t param : {2u, 3u, 5u, 6u, 7u, 9u, 10u, 11u, 12u, 90u, 1000u})
    EXPECT_GT(calls(param), 3) << param;
  // The sizes come first, as the loop indexes both logs; its assertion then stops at the first
  // call that differs, since later ones would mostly repeat the shift.
  ASSERT_EQ(filtered.calls.size(), plain.calls.size());
  for (size_t i = 0; i < plain.calls.size(); ++i)
    ASSERT_EQ(filtered.calls[i], plain.calls[i])
        << "call " << i << ": param " << plain.calls[i].param << " of " << plain.calls[i].guid;
  EXPECT_EQ(filtered.fields, plain.fields);
}
