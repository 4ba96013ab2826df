// The object manager's test fixture: a manager bound to an initialised but unconnected net
// client, the stand-ins' journal, a test clock, and the test peer's object-message writer. The
// world frame's hooks are installed, as the client does at start-up.
#pragma once

#include "Ui/GameUIHooks.h"
#include "Base/CDataStore.h"
#include "Net/NetClient/NetClient.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrClientInt.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "Standins/Standins.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Ui/WorldFrame/WorldFrameInstall.h"
#include "world/ObjUpdateBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace objtest {

using testpeer::Fields;
using testpeer::ObjUpdateBuilder;

// Nanosecond count, starting at one second. Nothing here resets it, so time advanced in one test
// carries into the next; AdvanceMs(250) adds 250,000,000.
inline uint64_t s_clockNs = 1000000000ull;
inline uint64_t TestClock() { return s_clockNs; }
inline void     AdvanceMs(uint32_t ms) { s_clockNs += (uint64_t)ms * 1000000ull; }

inline std::vector<std::string> s_journal;
inline void Journal(const char* call, void*) { s_journal.push_back(call); }
// Counts the lines that begin with prefix: "Foo" matches both "Foo" and "FooBar", a line shorter
// than the prefix never matches, and an empty prefix counts every line.
inline size_t JournalCount(const std::string& prefix) {
  size_t n = 0;
  for (const std::string& line : s_journal)
    n += line.compare(0, prefix.size(), prefix) == 0;
  return n;
}

class ObjMgrTest : public testing::Test {
protected:
  void SetUp() override {
    OsTimeSetMonotonicSource(TestClock);
    WorldFrameInstallHooks();
    SysMessageInitialize();
    ObjectAllocInitialize();   // a second registration of its command is refused, harmlessly
    ClntObjMgrInitializeShared();
    ClntObjMgrSetStrictLookups(1);
    // A fatal failure here leaves SetUp at once, and gtest then skips the test body.
    ASSERT_EQ(m_net.Initialize(), 1);
    m_mgr = ClntObjMgrCreate(0, 0);
    ClntObjMgrSetCurrent(m_mgr);
    m_net.SetObjMgr(m_mgr);
    ClntObjMgrSetConnection(&m_net);
    ClntObjMgrSetCurrent(m_mgr);
    ClntObjMgrInitialize();
    // The previous test's lines are still here, as TearDown leaves them. Clearing just before the
    // journal is hooked up means a test sees no calls from its own set-up.
    s_journal.clear();
    StandinsSetJournal(Journal, nullptr);
    GameUISetCallTap([](const char* call) { Journal(call, nullptr); });
    // Baseline for NewErrors(), which subtracts it so that a test sees only the errors counted
    // after this point.
    m_errors = ClntObjMgrUpdateErrorCount();
  }
  void TearDown() override {
    // Unhooked first, so calls made during shutdown add nothing to the journal.
    StandinsSetJournal(nullptr, nullptr);
    GameUISetCallTap(nullptr);
    ClntObjMgrShutdown();
    ClntObjMgrDestroy(m_mgr);
    m_net.Shutdown();
    CGUnit_C::SetActiveMover(0);
    // Checked after the manager is destroyed but before the shared state goes, so an object still
    // allocated fails the test that left it. Type 0 is not checked. EXPECT lets the rest of the
    // teardown run.
    for (uint32_t id = 1; id < NUM_CLIENT_OBJECT_TYPES; ++id)
      EXPECT_EQ(ObjectAllocUsedCount(ClntObjMgrHeapId(id)), 0u) << "type " << id;
    EXPECT_EQ(ObjectAllocUsedCount(ClntObjMgrHashHeapId()), 0u);
    ClntObjMgrDestroyShared();
    SysMessageDestroy();
    OsTimeSetMonotonicSource(nullptr);
  }

  // The id only selects the handler and is not written to the message. Any id other than the two
  // update ones goes to the destroy handler, which ignores time.
  static int Send(uint32_t id, const testpeer::Bytes& body, uint32_t time = 1000) {
    CDataStore msg;
    msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    switch (id) {
      case SMSG_UPDATE_OBJECT:            return ClntObjMgrHandleUpdateObject(time, &msg);
      case SMSG_COMPRESSED_UPDATE_OBJECT: return ClntObjMgrHandleCompressedUpdate(time, &msg);
      default:                            return ClntObjMgrHandleDestroyObject(&msg);
    }
  }
  static int Update(const ObjUpdateBuilder& b) { return Send(SMSG_UPDATE_OBJECT, b.Body()); }

  // Creates an object of the type with the fields (plus GUID, type and scale).
  static CGObject_C* Create(uint64_t guid, uint8_t typeId, const Fields& more = {}, uint32_t flags = 0) {
    ObjUpdateBuilder b;
    b.Create(guid, typeId, ObjUpdateBuilder::CreateFields(guid, typeId, more), flags);
    // A rejected update marks the test failed but does not stop it; the lookup below still runs,
    // so callers may get a null pointer.
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    return ClntObjMgrGetObjectPtr(guid);
  }
  // Reads the raw field from the hash entry, not through the object. An unknown guid gives
  // 0xDEADBEEF, which a field holding that same value would also return.
  static uint32_t Field(uint64_t guid, uint32_t field) {
    C_OBJECTHASH* entry = ClntObjMgrFindHashEntry(guid);
    return entry ? entry->m_fields[field] : 0xDEADBEEF;
  }
  uint32_t NewErrors() const { return ClntObjMgrUpdateErrorCount() - m_errors; }

  NetClient   m_net;
  ClntObjMgr* m_mgr = nullptr;
  uint32_t    m_errors = 0;
};

}  // namespace objtest
