/*
 * Queues operations on models that are still loading and checks what reaches the registered
 * handlers once the load finishes. ModelQueueMod stores the arguments under a kind, and
 * PendingModelFinish replays the items in order through that kind's handler. The handlers here are
 * mostly recorders, which turn the arguments into text and append it to the shared s_replayed list
 * that the fixture clears for each test. Reference counts and the pool count show that items, and
 * the handles they hold, are given back by a replay as well as by a release without one.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using NQuillan::C3Vector;

namespace {

// Kinds whose operations this module does not own: the tests register recorders on them.
struct CReplayed {
  uint32_t    kind;
  HMODEL      model;
  // Record puts the whole argument list into one string, so the tests read only args[0].
  std::vector<std::string> args;
};
std::vector<CReplayed> s_replayed;

// Walks the kind's type table up to MODARG_END or the argument limit and writes each value behind
// a letter for its type, separated by spaces. Kind 29 queued with 7 and 8 gives "i7 i8". The
// letter tells apart values whose digits agree but whose types differ.
std::string Text(uint32_t kind, const CModelModArgs& a) {
  std::string out;
  const uint8_t* types = ModelModArgTypes(kind);
  char buffer[96];
  for (uint32_t pos = 0; pos < MODEL_MOD_MAXARGS && types[pos] != MODARG_END; ++pos) {
    switch (types[pos]) {
      case MODARG_INT:     snprintf(buffer, sizeof buffer, "i%d", a.Int(pos)); break;
      case MODARG_HANDLE:  snprintf(buffer, sizeof buffer, "h%p", (void*)a.Handle(pos)); break;
      // Nine significant digits tell any two floats apart, so 0.1 narrowed to a float shows as
      // 0.100000001.
      case MODARG_FLOAT:   snprintf(buffer, sizeof buffer, "f%.9g", a.Float(pos)); break;
      case MODARG_VECTOR:  snprintf(buffer, sizeof buffer, "v%g,%g,%g", a.Vector(pos)->x, a.Vector(pos)->y, a.Vector(pos)->z); break;
      case MODARG_BYTE:
      case MODARG_BYTE2:   snprintf(buffer, sizeof buffer, "b%u", a.Byte(pos)); break;
      case MODARG_COLOR:   snprintf(buffer, sizeof buffer, "c%08X", a.Color(pos)->Packed()); break;
      case MODARG_POINTER: snprintf(buffer, sizeof buffer, "p%p", a.Pointer(pos)); break;
    }
    out += (out.empty() ? "" : " ") + std::string(buffer);
  }
  return out;
}

// The kind is a template argument because a handler receives only the model and the arguments,
// while Text needs the kind to find their types.
template <uint32_t KIND>
void Record(HMODEL model, const CModelModArgs& args) {
  s_replayed.push_back({KIND, model, {Text(KIND, args)}});
}

class ModelMods : public ::testing::Test {
protected:
  // Must match the registrations in the constructor: the destructor walks this list, and a kind
  // left out would keep its recorder in later tests.
  static constexpr uint32_t kKinds[] = {0, 1, 9, 20, 21, 22, 23, 24, 28, 29, 35};
  ModelMods() {
    s_replayed.clear();
    ModelRegisterMod(0, Record<0>);
    ModelRegisterMod(1, Record<1>);
    ModelRegisterMod(9, Record<9>);
    ModelRegisterMod(20, Record<20>);
    ModelRegisterMod(21, Record<21>);
    ModelRegisterMod(22, Record<22>);
    ModelRegisterMod(23, Record<23>);
    ModelRegisterMod(24, Record<24>);
    ModelRegisterMod(28, Record<28>);
    ModelRegisterMod(29, Record<29>);
    ModelRegisterMod(35, Record<35>);
  }
  ~ModelMods() override {
    for (uint32_t kind : kKinds)
      ModelRegisterMod(kind, nullptr);
  }
};

}  // namespace

// Every argument type comes back exactly as it was queued, pointers at full width.
TEST_F(ModelMods, ArgumentsOfEveryTypeRoundTrip) {
  HMODEL model = PendingModelCreate("Args.mdx");
  HMODEL child = PendingModelCreate("Child.mdx");
  // Both halves of each pointer have bits set, so cutting one to 32 bits would change its text.
  // The pointers are printed and never followed.
  void*  high  = reinterpret_cast<void*>(uintptr_t(0x7FEDCBA987654321ull));
  void*  arg   = reinterpret_cast<void*>(uintptr_t(0x7123456789ABCDEFull));
  char   p1[32], p2[32], h[32];
  // The text of %p depends on the platform, so the expected strings are made with the same format
  // as Text uses.
  snprintf(p1, sizeof p1, "p%p", high);
  snprintf(p2, sizeof p2, "p%p", arg);
  snprintf(h, sizeof h, "h%p", (void*)child);
  struct Row {
    uint32_t    kind;
    std::string expected;
  } rows[] = {
      {0, std::string("i3 ") + h + " f1.5"},
      {1, "i-7 v1.25,-2,1e+30"},
      {9, "i4 i-2147483648 b1"},
      {20, std::string("i2 ") + h + " b0"},
      {21, "cFF804020 b1"},
      {22, std::string(p1) + " " + p2 + " b1"},
      {23, std::string(p2) + " " + p1 + " b0"},
      {24, "i5 f0.100000001 b255"},
      {28, std::string("i6 ") + p1 + " " + p2},
      {29, "i0 i-1"},
      {35, "b10 b20 b30 b1"},
  };
  ModelQueueMod(model, 0, 3, child, 1.5);
  ModelQueueMod(model, 1, -7, C3Vector(1.25f, -2.0f, 1e30f));
  ModelQueueMod(model, 9, 4, INT32_MIN, 1);
  ModelQueueMod(model, 20, 2, child, 0);
  ModelQueueMod(model, 21, 0xFF804020u, 1);
  ModelQueueMod(model, 22, high, arg, 1);
  ModelQueueMod(model, 23, arg, high, 0);
  ModelQueueMod(model, 24, 5, 0.1, 255);
  ModelQueueMod(model, 28, 6, high, arg);
  ModelQueueMod(model, 29, 0, -1);
  ModelQueueMod(model, 35, 10, 20, 30, 1);
  PendingModelFinish(model);
  // Stops the test on a wrong count, since the loop indexes s_replayed by row.
  ASSERT_EQ(s_replayed.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(s_replayed[i].kind, rows[i].kind);
    EXPECT_EQ(s_replayed[i].model, model);
    EXPECT_EQ(s_replayed[i].args[0], rows[i].expected) << "kind " << rows[i].kind;
  }
  HandleClose(child);
  HandleClose(model);
}

// A handle argument holds a reference while queued; the replay or a drop gives it back.
TEST_F(ModelMods, HandleArgumentsHoldAReferenceWhileQueued) {
  // Covers both ways out of the queue: the load finishes, or the model is released while it still
  // waits.
  for (bool replay : {true, false}) {
    HMODEL  model = PendingModelCreate("Parent.mdx");
    HMODEL  child = PendingModelCreate("Child.mdx");
    int32_t start = child->m_refcount;
    ModelQueueMod(model, 0, 1, child, 1.0);
    ModelQueueMod(model, 20, 1, child, 1);
    // Two queued items name the child, and each holds one reference.
    EXPECT_EQ(child->m_refcount, start + 2);
    // Taken while both items are still queued, so their return must raise the count by exactly
    // two.
    uint32_t pool = ModelModPoolCount();
    if (replay)
      PendingModelFinish(model);
    else
      HandleClose(model);
    EXPECT_EQ(child->m_refcount, start) << (replay ? "replay" : "drop");
    EXPECT_EQ(ModelModPoolCount(), pool + 2) << "the items return to the pool";
    // In the drop case the model was already closed above, and a second close would release it
    // twice.
    if (replay)
      HandleClose(model);
    HandleClose(child);
  }
}

namespace {

// The handlers are plain functions that cannot capture, so the tests pass them models through
// these statics.
HMODEL s_other;
HMODEL s_victim;

// Replayed on one model, it queues on another model that still loads.
void QueueOnOther(HMODEL model, const CModelModArgs& args) {
  Record<29>(model, args);
  ModelQueueMod(s_other, 29, 7, 8);
}

// Replayed, it drops the caller's last reference on the model being replayed.
void ReleaseVictim(HMODEL model, const CModelModArgs& args) {
  Record<25>(model, args);
  // The handle is cleared after the close, so another replay of this kind cannot release it twice.
  if (s_victim) {
    HandleClose(s_victim);
    s_victim = nullptr;
  }
}

}  // namespace

TEST_F(ModelMods, AnOperationReplayedHereThatQueuesElsewhereLandsInThatList) {
  HMODEL model = PendingModelCreate("Here.mdx");
  s_other      = PendingModelCreate("There.mdx");
  ModelRegisterMod(29, QueueOnOther);
  ModelQueueMod(model, 29, 1, 2);
  PendingModelFinish(model);
  EXPECT_TRUE(ModelObject(model)->m_mods.IsEmpty());
  ASSERT_FALSE(ModelObject(s_other)->m_mods.IsEmpty());
  EXPECT_EQ(ModelObject(s_other)->m_mods.Head()->m_kind, 29u);
  // The plain recorder goes back before s_other finishes. With QueueOnOther still in place, that
  // replay would queue yet another item on s_other itself.
  ModelRegisterMod(29, Record<29>);
  PendingModelFinish(s_other);
  ASSERT_EQ(s_replayed.size(), 2u);
  EXPECT_EQ(s_replayed[1].model, s_other);
  EXPECT_EQ(s_replayed[1].args[0], "i7 i8");
  HandleClose(s_other);
  HandleClose(model);
}

// The replay holds the model: the items after the one that dropped the last outside reference
// still run on a live model (the sanitizer build sees any use after free), and the model goes
// once the list is done.
TEST_F(ModelMods, ALastReferenceDroppedDuringTheReplayWaitsForItsEnd) {
  s_victim = PendingModelCreate("Victim.mdx");
  // A plain copy without a reference of its own, needed because the handler clears s_victim. After
  // the replay it is only compared, and the test has no close of its own because the handler made
  // it.
  HMODEL victim = s_victim;
  // Kind 25 is not in kKinds, so this test has to unregister it itself.
  ModelRegisterMod(25, ReleaseVictim);
  ModelQueueMod(victim, 25, 1, 2);
  ModelQueueMod(victim, 29, 3, 4);
  uint32_t pool = ModelModPoolCount();
  PendingModelFinish(victim);
  ModelRegisterMod(25, nullptr);
  ASSERT_EQ(s_replayed.size(), 2u);
  EXPECT_EQ(s_replayed[1].kind, 29u) << "the item after the release still ran";
  EXPECT_EQ(s_replayed[1].model, victim);
  EXPECT_EQ(ModelModPoolCount(), pool + 2);
}

// The items of a model that never loads stay queued until it is released.
TEST_F(ModelMods, ItemsOfAModelThatNeverLoadsReturnAtItsRelease) {
  HMODEL model = PendingModelCreate("Never.mdx");
  ModelQueueMod(model, 35, 1, 2, 3, 0);
  ModelQueueMod(model, 29, 1, 0);
  uint32_t pool = ModelModPoolCount();
  HandleClose(model);
  EXPECT_EQ(ModelModPoolCount(), pool + 2);
  // A release drops the items without running them.
  EXPECT_TRUE(s_replayed.empty());
}
