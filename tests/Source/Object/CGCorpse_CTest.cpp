#include "../ObjectMgrClient/ObjMgrFixture.h"

#include "Object/ObjectClient/CGCorpse_C.h"

#include <algorithm>
#include <cstring>

using namespace objtest;

namespace {

constexpr uint64_t CORPSE = 0xF130000700000001ull;

uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, sizeof u);
  return u;
}

class CGCorpse_CTest : public ObjMgrTest {
protected:
  void SetUp() override {
    ObjMgrTest::SetUp();
    SysMessageSetCallback([](const char* text, int32_t) { s_messages.push_back(text); });
    s_messages.clear();
  }
  void TearDown() override {
    SysMessageSetCallback(nullptr);
    ObjMgrTest::TearDown();
  }
  static CGCorpse_C* Corpse(const Fields& more) {
    testpeer::MoveRecord move;
    move.pos[0] = 100.0f, move.pos[1] = -50.0f, move.pos[2] = 7.5f;
    move.facing = 2.0f;
    Fields f = ObjUpdateBuilder::CreateFields(CORPSE, ID_CORPSE, more);
    f[CORPSE_FIELD_POS_X]  = Bits(1.0f);
    f[CORPSE_FIELD_FACING] = Bits(0.25f);
    ObjUpdateBuilder b;
    b.Create(CORPSE, ID_CORPSE, f, 0, move);
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    return static_cast<CGCorpse_C*>(ClntObjMgrGetObjectPtr(CORPSE));
  }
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
  s_journal.clear();
  ClntObjMgrForgetObject(0, CORPSE);
  EXPECT_EQ(JournalCount("CGWorldFrame::AddFadeOutObject"), 1u);
  EXPECT_EQ(corpse->m_entity, nullptr);
  ClntObjMgrReactivate(CORPSE);
  EXPECT_NE(corpse->m_entity, nullptr);
}

TEST_F(CGCorpse_CTest, BadWireValuesGiveWarningsAndNoAppearance) {
  // Race 200 with no display: the name falls back; inventory type 99 in slot 4 is skipped.
  CGCorpse_C* corpse = Corpse({{CORPSE_FIELD_DISPLAY_ID, 55},
                               {CORPSE_FIELD_BYTES_1, 200u << 8},
                               {CORPSE_FIELD_ITEM + 4, 99u << 24 | 1234}});
  ASSERT_NE(corpse, nullptr);
  EXPECT_EQ(corpse->m_model, nullptr);
  EXPECT_EQ(corpse->m_texComponent, nullptr);
  EXPECT_STREQ(corpse->GetModelFileName(), "NoName");
  EXPECT_GE(Reports("INVALIDPLAYERDISPLAYID|55|200|0"), 1u);
  EXPECT_EQ(Reports("CORPSEITEMBADTYPE|4|99|"), 1u);
}

}  // namespace
