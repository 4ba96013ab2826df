// The client's answers to the spell buttons: the player hook keeps its last answer only while the
// object table, the manager and its active GUID stay as they were.
#include "Client/ClientContext.h"
#include "Source/ObjectMgrClient/ObjMgrFixture.h"
#include "Ui/SpellButtonHooks.h"

using namespace objtest;

namespace {

constexpr uint64_t PLAYER = 0x07;
constexpr uint64_t OTHER  = 0x08;
constexpr uint64_t UNIT   = 0xF130000200000009ull;

class ClientSpellButtonHooksTest : public ObjMgrTest {
protected:
  void SetUp() override {
    ObjMgrTest::SetUp();
    ClientInstallSpellButtonHooks();
  }
  void TearDown() override {
    SpellButtonSetHooks(nullptr);
    ObjMgrTest::TearDown();
  }
};

TEST_F(ClientSpellButtonHooksTest, ThePlayerFollowsEveryChangeOfWhatTheActiveGUIDFinds) {
  const SPELLBUTTONHOOKS& h = SpellButtonHooks();
  // Each step: the hook asked twice (the second answer is the kept one) against the lookup.
  auto Expect = [&](CGObject_C* expected, const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(static_cast<CGObject_C*>(CGPlayer_C::GetActivePtr()), expected);
    EXPECT_EQ(h.Player(), expected);
    EXPECT_EQ(h.Player(), expected);
  };
  Expect(nullptr, "no objects");
  CGObject_C* player = Create(PLAYER, ID_PLAYER, {}, 1);
  ASSERT_NE(player, nullptr);
  Expect(player, "the active player made");
  ASSERT_NE(Create(UNIT, ID_UNIT), nullptr);
  Expect(player, "another object made");
  ClntObjMgrForgetObject(0, PLAYER);
  Expect(nullptr, "out of range");
  ClntObjMgrReactivate(PLAYER);
  Expect(player, "back in range");
  ClntObjMgrSetActivePlayer(UNIT);
  Expect(nullptr, "the active GUID names a unit");
  ClntObjMgrSetActivePlayer(OTHER);
  Expect(nullptr, "the active GUID names nothing");
  ClntObjMgrSetActivePlayer(PLAYER);
  Expect(player, "the active GUID back");
  ClntObjMgrSetCurrent(nullptr);
  Expect(nullptr, "no manager");
  ClntObjMgrSetCurrent(m_mgr);
  Expect(player, "the manager back");
  ClntObjMgrDestroyObject(PLAYER);
  Expect(nullptr, "destroyed");
  CGObject_C* again = Create(PLAYER, ID_PLAYER, {}, 1);
  ASSERT_NE(again, nullptr);
  Expect(again, "made again");
}

}  // namespace
