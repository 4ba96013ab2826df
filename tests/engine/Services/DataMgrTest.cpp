// DataMgr: lazy callbacks on read and in the update pass, writes that drop the callback, the
// vector keep-mask, angle wrapping, the update order, every family's round trip and the checks
// of the flat functions.
#include "Services/DataMgrInt.h"

#include "engine/gx/GxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using NQuillan::C3Vector;

namespace {

constexpr float PI = 3.14159265358979f;

// A manager with a field for each value family, plus read-only and permanently listed ones.
// F_EMPTY has a slot but is never registered, which gives the checks a null entry to hit; F_COUNT
// is the first id past the end.
class CTestMgr : public CDataMgr {
public:
  enum { F_FLOAT, F_VECTOR, F_ANGLE, F_INT, F_REC4, F_REC12, F_REC36, F_READONLY, F_LISTED, F_LISTED2, F_EMPTY,
         F_COUNT };

  // The members are constructed before this body runs, so the addresses registered here already
  // hold their starting values. On destruction the fields go before the base class, while its
  // update list still exists.
  CTestMgr() : CDataMgr(F_COUNT) {
    ManageFloat(&m_float, F_FLOAT, 0);
    ManageVector(&m_vector, F_VECTOR, 0);
    // Registered as a float, so the plain float functions reach it and the wrapping happens inside
    // the field.
    ManageFloat(&m_angle, F_ANGLE, 0);
    ManageInt(&m_int, F_INT, 0);
    ManageRecord4(&m_rec4, F_REC4, 0);
    ManageRecord12(&m_rec12, F_REC12, 0);
    ManageRecord36(&m_rec36, F_REC36, 0);
    ManageVector(&m_readonly, F_READONLY, CBaseManaged::READONLY);
    ManageFloat(&m_listed, F_LISTED, CBaseManaged::UPDATELIST);
    ManageFloat(&m_listed2, F_LISTED2, CBaseManaged::UPDATELIST);
  }

  CManagedFloat    m_float{1.5f};
  CManagedVector   m_vector{C3Vector(1, 2, 3)};
  CManagedAngle    m_angle{0.5f};
  CManagedInt      m_int{7};
  CManagedRecord4  m_rec4;
  CManagedRecord12 m_rec12;
  CManagedRecord36 m_rec36;
  CManagedVector   m_readonly{C3Vector(4, 5, 6)};
  CManagedFloat    m_listed{0.0f};
  CManagedFloat    m_listed2{0.0f};
};

// Every call a callback gets: its user data and argument. A float or vector field's value is
// replaced by s_write (a float field takes its x).
struct Call {
  uintptr_t userData;
  // 0 when a read ran the callback, otherwise the value given to UpdateAll, so the tests can tell
  // the two apart.
  uint32_t  argument;
  bool      operator==(const Call& o) const { return userData == o.userData && argument == o.argument; }
};
std::vector<Call> s_calls;
C3Vector          s_write(10, 20, 30);

void WriteFloat(uintptr_t userData, void* value, uint32_t argument) {
  s_calls.push_back({userData, argument});
  *static_cast<float*>(value) = s_write.x;
}
void WriteVector(uintptr_t userData, void* value, uint32_t argument) {
  s_calls.push_back({userData, argument});
  *static_cast<C3Vector*>(value) = s_write;
}
// Records the call but leaves the value alone, which makes it fit for read-only fields.
void Observe(uintptr_t userData, void*, uint32_t argument) { s_calls.push_back({userData, argument}); }

class DataMgrTest : public testing::Test {
protected:
  void SetUp() override {
    s_calls.clear();
    // Some tests change s_write to tell a second run from the first, so it is restored before each
    // test.
    s_write = C3Vector(10, 20, 30);
  }
  CTestMgr m_mgr;
};

}  // namespace

TEST_F(DataMgrTest, CallbacksRunOnceOnReadAndAgainInTheUpdatePass) {
  // Before any callback the stored value comes back and nothing runs.
  EXPECT_EQ(DataMgrGetFloat(&m_mgr, CTestMgr::F_FLOAT), 1.5f);
  // Installing a callback only marks the field DIRTY; the call happens on the read below.
  DataMgrSetFloatCallback(&m_mgr, CTestMgr::F_FLOAT, WriteFloat, 42, 1.0f);
  EXPECT_TRUE(m_mgr.m_float.m_flags & CBaseManaged::DIRTY);
  EXPECT_EQ(DataMgrGetFloat(&m_mgr, CTestMgr::F_FLOAT), 10.0f);
  EXPECT_EQ(s_calls, (std::vector<Call>{{42, 0}}));
  // A repeated run would now store 11, so still reading 10 proves that the first read cleared the
  // pending state.
  s_write.x = 11.0f;
  EXPECT_EQ(DataMgrGetFloat(&m_mgr, CTestMgr::F_FLOAT), 10.0f);   // not again
  // The pass runs the callback although the field is no longer DIRTY, and hands over 9 as the
  // argument.
  m_mgr.UpdateAll(9);
  EXPECT_EQ(DataMgrGetFloat(&m_mgr, CTestMgr::F_FLOAT), 11.0f);
  EXPECT_EQ(s_calls, (std::vector<Call>{{42, 0}, {42, 9}}));
  DATAMGRCALLBACKINFO info;
  DataMgrGetCallbackInfo(&m_mgr, CTestMgr::F_FLOAT, &info);
  EXPECT_EQ(info.callback, WriteFloat);
  EXPECT_EQ(info.userData, 42u);
  EXPECT_EQ(info.priority, 1.0f);
}

TEST_F(DataMgrTest, WritesDropTheCallbackAndTheKeepMaskPicksComponents) {
  const struct {
    // Bit 1 keeps x, bit 2 keeps y and bit 4 keeps z. Mask 5 with given (7, 8, 9) over the
    // callback's (10, 20, 30) yields (10, 8, 30).
    uint32_t mask;
    C3Vector expected;
  } cases[] = {
      {0, C3Vector(7, 8, 9)}, {7, C3Vector(10, 20, 30)}, {1, C3Vector(10, 8, 9)},
      {2, C3Vector(7, 20, 9)}, {5, C3Vector(10, 8, 30)},
  };
  for (const auto& c : cases) {
    s_calls.clear();
    DataMgrSetVectorCallback(&m_mgr, CTestMgr::F_VECTOR, WriteVector, 1, 2.0f);
    C3Vector given(7, 8, 9);
    // The pending callback runs first, so the kept components are its values.
    DataMgrSetVector(&m_mgr, CTestMgr::F_VECTOR, &given, c.mask);
    C3Vector now;
    DataMgrGetVector(&m_mgr, CTestMgr::F_VECTOR, &now);
    EXPECT_EQ(now, c.expected) << c.mask;
    // The single call comes from the write, even for mask 0 where nothing is kept. The read after
    // it finds no callback left to run.
    EXPECT_EQ(s_calls.size(), 1u) << c.mask;
    DATAMGRCALLBACKINFO info;
    DataMgrGetCallbackInfo(&m_mgr, CTestMgr::F_VECTOR, &info);
    EXPECT_EQ(info.callback, nullptr) << c.mask;
    EXPECT_EQ(info.userData, 0u);
    EXPECT_EQ(info.priority, 0.0f);
  }
  // The field stays listed after its callback went: a write never moves it.
  EXPECT_TRUE(m_mgr.m_vector.m_link.IsLinked());
}

TEST_F(DataMgrTest, ChangedFollowsDifferentValuesOnly) {
  EXPECT_FALSE(m_mgr.m_float.m_flags & CBaseManaged::CHANGED);
  // Writing the value already stored leaves CHANGED clear: the flag comes from comparing values,
  // not from the write itself.
  DataMgrSetFloat(&m_mgr, CTestMgr::F_FLOAT, 1.5f);
  EXPECT_FALSE(m_mgr.m_float.m_flags & CBaseManaged::CHANGED);
  DataMgrSetFloat(&m_mgr, CTestMgr::F_FLOAT, 2.5f);
  EXPECT_TRUE(m_mgr.m_float.m_flags & CBaseManaged::CHANGED);
  C3Vector same(1, 2, 3);
  DataMgrSetVector(&m_mgr, CTestMgr::F_VECTOR, &same, 0);
  EXPECT_FALSE(m_mgr.m_vector.m_flags & CBaseManaged::CHANGED);
}

TEST_F(DataMgrTest, AnglesWrapIntoOneTurnWithTheirCosineAndSine) {
  // Both ends of the range can occur: 0 stays 0, while -2 * PI becomes 2 * PI.
  const struct {
    float angle, wrapped;
  } cases[] = {
      {0.0f, 0.0f},           {-PI / 2, 3 * PI / 2}, {PI, PI},         {3 * PI, PI},
      {-3 * PI, PI},          {2.5f * PI, PI / 2},   {-2 * PI, 2 * PI}, {1e30f, 0.0f},
  };
  for (const auto& c : cases) {
    float w = DataMgrWrapAngle(c.angle);
    // At 1e30 neighbouring floats lie many turns apart, so no particular remainder can be expected
    // and only the range is checked.
    if (std::fabs(c.angle) < 1e6f) {
      EXPECT_NEAR(w, c.wrapped, 1e-5f) << c.angle;
    }
    EXPECT_GE(w, 0.0f) << c.angle;
    EXPECT_LE(w, 2 * PI + 1e-5f) << c.angle;
  }
  DataMgrSetFloat(&m_mgr, CTestMgr::F_ANGLE, -PI / 2);
  EXPECT_FLOAT_EQ(DataMgrGetFloat(&m_mgr, CTestMgr::F_ANGLE), 3 * PI / 2);
  // The cosine and sine are stored beside the angle and must be refreshed by every write, here for
  // 3 * PI / 2.
  EXPECT_NEAR(m_mgr.m_angle.m_cos, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(m_mgr.m_angle.m_sin, -1.0f);
  // A callback's result is wrapped too.
  s_write.x = 2 * PI + 1.0f;
  DataMgrSetFloatCallback(&m_mgr, CTestMgr::F_ANGLE, WriteFloat, 0, 0.0f);
  EXPECT_NEAR(DataMgrGetFloat(&m_mgr, CTestMgr::F_ANGLE), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(m_mgr.m_angle.m_cos, cosf(m_mgr.m_angle.m_angle));
}

TEST_F(DataMgrTest, UpdatePassRunsByDescendingPriorityNewestFirst) {
  DataMgrSetFloatCallback(&m_mgr, CTestMgr::F_FLOAT, Observe, 1, 1.0f);
  DataMgrSetFloatCallback(&m_mgr, CTestMgr::F_LISTED, Observe, 2, 5.0f);
  DataMgrSetFloatCallback(&m_mgr, CTestMgr::F_LISTED2, Observe, 3, 5.0f);
  DataMgrSetVectorCallback(&m_mgr, CTestMgr::F_VECTOR, Observe, 4, 3.0f);
  m_mgr.UpdateAll(0);
  // The two fields of priority 5 come first, the later one (3) ahead of the earlier (2), followed
  // by priority 3 (4) and priority 1 (1).
  EXPECT_EQ(s_calls, (std::vector<Call>{{3, 0}, {2, 0}, {4, 0}, {1, 0}}));
  // A null callback takes a field out of the pass unless it is listed from registration.
  DataMgrSetFloatCallback(&m_mgr, CTestMgr::F_FLOAT, nullptr, 0, 0.0f);
  DataMgrSetFloatCallback(&m_mgr, CTestMgr::F_LISTED, nullptr, 0, 0.0f);
  EXPECT_FALSE(m_mgr.m_float.m_link.IsLinked());
  EXPECT_TRUE(m_mgr.m_listed.m_link.IsLinked());
  // A pending null callback clears DIRTY on the next read without changing the value.
  EXPECT_EQ(DataMgrGetFloat(&m_mgr, CTestMgr::F_FLOAT), 1.5f);
  EXPECT_FALSE(m_mgr.m_float.m_flags & CBaseManaged::DIRTY);
}

TEST_F(DataMgrTest, ReadOnlyCallbacksRunInCheckMode) {
  // READONLY bars writes but not callbacks; the callback may run as long as it leaves the value as
  // it was.
  DataMgrSetVectorCallback(&m_mgr, CTestMgr::F_READONLY, Observe, 5, 0.0f);
  C3Vector v;
  DataMgrGetVector(&m_mgr, CTestMgr::F_READONLY, &v);
  EXPECT_EQ(v, C3Vector(4, 5, 6));
  EXPECT_EQ(s_calls, (std::vector<Call>{{5, 0}}));
  EXPECT_FALSE(m_mgr.m_readonly.m_flags & CBaseManaged::DIRTY);
  m_mgr.UpdateAll(3);
  EXPECT_EQ(s_calls.back(), (Call{5, 3}));
}

TEST_F(DataMgrTest, EveryFamilyRoundTrips) {
  // Writes through one pair of integer names and reads through the other, so both must reach the
  // same field.
  DataMgrSetInt(&m_mgr, CTestMgr::F_INT, -5);
  EXPECT_EQ(DataMgrGetInteger(&m_mgr, CTestMgr::F_INT), -5);
  DataMgrSetInteger(&m_mgr, CTestMgr::F_INT, 6);
  EXPECT_EQ(DataMgrGetInt(&m_mgr, CTestMgr::F_INT), 6);
  DATAMGRRECORD4  r4 = {{0xA1}}, g4;
  DATAMGRRECORD12 r12 = {{1, 2, 3}}, g12;
  DATAMGRRECORD36 r36 = {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, g36;
  DataMgrSetRecord4(&m_mgr, CTestMgr::F_REC4, &r4);
  DataMgrSetRecord12(&m_mgr, CTestMgr::F_REC12, &r12);
  DataMgrSetRecord36(&m_mgr, CTestMgr::F_REC36, &r36);
  DataMgrGetRecord4(&m_mgr, CTestMgr::F_REC4, &g4);
  DataMgrGetRecord12(&m_mgr, CTestMgr::F_REC12, &g12);
  DataMgrGetRecord36(&m_mgr, CTestMgr::F_REC36, &g36);
  EXPECT_EQ(memcmp(&r4, &g4, sizeof r4), 0);
  EXPECT_EQ(memcmp(&r12, &g12, sizeof r12), 0);
  EXPECT_EQ(memcmp(&r36, &g36, sizeof r36), 0);
  // Records take part in change tracking as well: the written bytes differ from the initial ones.
  EXPECT_TRUE(m_mgr.m_rec36.m_flags & CBaseManaged::CHANGED);
}

TEST_F(DataMgrTest, DestroyedFieldsLeaveTheUpdateList) {
  {
    CTestMgr local;
    DataMgrSetFloatCallback(&local, CTestMgr::F_FLOAT, Observe, 1, 1.0f);
    // The list links the fields themselves, so the head is the address of the member, and a field
    // left linked after its destruction would dangle.
    EXPECT_EQ(local.m_updateList.Head(), &local.m_float);
  }   // the fields unlink themselves before the manager goes
  // Unlinking drops the pending callback without running it.
  EXPECT_TRUE(s_calls.empty());
}

namespace {

// Alters the value in place, which is what a callback on a read-only field must not do.
void ChangeVector(uintptr_t, void* value, uint32_t) { static_cast<C3Vector*>(value)->y += 1.0f; }

}  // namespace

TEST(DataMgrDeathTest, ChecksEndTheProcessWithTheirText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char*                     text;
    std::function<void(CTestMgr*)>  call;
  };
  // Captured by reference in the rows below, so it has to outlive the loop that calls them.
  C3Vector v;
  // The order of the checks matters to some rows: a null result is paired with the invalid id
  // F_COUNT, so the result must be tested before the id. Likewise Manage gets a valid type id with
  // its null field, and a valid field with the type id 7, so that one check fails at a time.
  const Case cases[] = {
      {"typeId == mgrPtr->m_managedArray[fieldId]->m_dataTypeId",
       [](CTestMgr* m) { DataMgrGetFloat(m, CTestMgr::F_VECTOR); }},
      {"typeId == mgrPtr->m_managedArray[fieldId]->m_dataTypeId",
       [](CTestMgr* m) { DataMgrSetCallback(m, CTestMgr::F_FLOAT, Observe, 0, 0, 0); }},
      {"!(mgrPtr->m_managedArray[fieldId]->m_flags & CBaseManaged::READONLY)",
       [&](CTestMgr* m) { DataMgrSetVector(m, CTestMgr::F_READONLY, &v, 0); }},
      {"data == saved",
       [&](CTestMgr* m) {
         // Installing the callback passes; the read on the next line runs it, compares the value
         // with the saved copy and ends the process.
         DataMgrSetVectorCallback(m, CTestMgr::F_READONLY, ChangeVector, 0, 0);
         DataMgrGetVector(m, CTestMgr::F_READONLY, &v);
       }},
      {"fieldId < mgrPtr->m_managedArray.Count()", [](CTestMgr* m) { DataMgrGetInt(m, CTestMgr::F_COUNT); }},
      {"mgrPtr->m_managedArray[fieldId]", [](CTestMgr* m) { DataMgrSetFloat(m, CTestMgr::F_EMPTY, 1); }},
      {"result", [](CTestMgr* m) { DataMgrGetVector(m, CTestMgr::F_COUNT, nullptr); }},
      {"info", [](CTestMgr* m) { DataMgrGetCallbackInfo(m, CTestMgr::F_FLOAT, nullptr); }},
      {"mgr", [&](CTestMgr*) { DataMgrGetVector(nullptr, 0, &v); }},
      {"manage", [](CTestMgr* m) { m->Manage(nullptr, 0, 0, 6); }},
      {"dataTypeId < CBaseManaged::DATATYPEIDS", [](CTestMgr* m) { m->Manage(&m->m_float, 0, 0, 7); }},
  };
  // A new manager is built inside each tested statement, so a row cannot inherit callbacks or
  // flags from the one before.
  for (const Case& c : cases)
    EXPECT_DEATH(
        {
          CTestMgr mgr;
          c.call(&mgr);
        },
        Literally(c.text))
        << c.text;
}
