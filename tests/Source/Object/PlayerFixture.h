// The players' test fixture: the units' fixture with the player module started, the messages it
// sends and the handlers it installs recorded, the client services' hooks journalled, and helpers
// that dress and create players through update messages.
#pragma once

#include "SentMessages.h"
#include "UnitFixture.h"

#include "Source/DB/CacheAnswers.h"

#include "DB/DBClient/DBCaches.h"
#include "Object/ItemStats.h"
#include "Object/NameCache.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Console/ConsoleCommand.h"
#include "Game/GameClient/TaxiMap.h"
#include "ObjectMgrClient/ObjMgrServices.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace unittest {

constexpr uint64_t ITEM_BASE = 0x4000000000000100ull;
// The words of a player run object, unit, player, so this sum is the index at which the player's
// own block starts.
constexpr uint32_t PW        = CGObjectData_Fields + CGUnitData_Fields;   // the player's first word
// Counted from the object's first word like the other field indices: 6 + 49 = 55.
constexpr uint32_t UNIT_FIELD_COINAGE = 6 + 49;

// A GUID fills two consecutive words, low half first: 0x4000000000000100 gives Lo 0x100 and Hi
// 0x40000000.
inline uint32_t Lo(uint64_t g) { return (uint32_t)g; }
inline uint32_t Hi(uint64_t g) { return (uint32_t)(g >> 32); }

// ---- what the services above the player hear -----------------------------------------------------------
inline std::vector<std::string> s_hooks;
inline uint32_t                 s_tradeMoney;
inline uint64_t                 s_ignored;   // the one player on the ignore list
// The trade money and ignore hooks read their variables at each call, so a test can change the
// answer midway. A hook not named here is null.
inline const PLAYERCLIENTHOOKS s_playerHooks = {
  .SetCharacterLoggedIn = [](int on) { s_hooks.push_back("LoggedIn(" + std::to_string(on) + ")"); },
  .LoadingScreenDisable = [] { s_hooks.push_back("LoadingScreenDisable"); return true; },
  .SendWho              = [](const char* filter) { s_hooks.push_back(std::string("Who(") + filter + ")"); },
  .TradeGetMoney        = [] { return s_tradeMoney; },
  .TradeSendRemoveMoney = [](uint32_t amount) { s_hooks.push_back("RemoveMoney(" + std::to_string(amount) + ")"); },
  .IsIgnored            = [](uint64_t guid) { return guid == s_ignored; },
  .TaxiMapLoad          = TaxiMapLoad,
};

// Copies each value's memory as it lies, so the element type sets the width and the machine sets
// the byte order. Mixed widths need separate calls.
template <class T>
inline std::vector<uint8_t> Bytes(std::initializer_list<T> values) {
  std::vector<uint8_t> out;
  for (T v : values) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
  }
  return out;
}

class PlayerTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    cachetest::Items().Reset();
    ClntObjMgrSetServices(&RecordingServices());
    PlayerSetClientHooks(&s_playerHooks);
    // The recordings are emptied before PlayerInitialize, which installs the handlers; clearing
    // them afterwards would leave Deliver with nothing to call.
    s_sentMessages.clear();
    s_installedHandlers.clear();
    s_hooks.clear();
    s_tradeMoney = 0;
    s_ignored    = 0;
    PlayerInitialize();
  }
  void TearDown() override {
    // Shutdown runs while the services and hooks are still set, so what it undoes through them is
    // still recorded.
    PlayerShutdown();
    PlayerSetClientHooks(nullptr);
    ClntObjMgrSetServices(nullptr);
    cachetest::Items().Reset();
    UnitTest::TearDown();
  }

  static ItemStats_C Record(uint32_t inventoryType, uint32_t display, uint32_t sheath = 0) {
    ItemStats_C r = {};
    // Inventory types 13 and 15 get class 2, all others class 4.
    r.m_class         = inventoryType == 13 || inventoryType == 15 ? 2 : 4;
    r.m_displayId     = (int32_t)display;
    r.m_inventoryType = (int32_t)inventoryType;
    r.m_sheath        = (int32_t)sheath;
    return r;
  }

  // Items (entry = slot + 100) of the player, then the player, in one update message.
  static ObjUpdateBuilder Dressed(uint64_t guid, const std::map<uint32_t, uint64_t>& slots, uint32_t slotCount,
                                  uint32_t flags, Fields more = {}) {
    ObjUpdateBuilder b;
    for (const auto& [slot, item] : slots) {
      // A slot mapped to 0 creates no item, yet the loop below still writes its two zero words
      // into the player.
      if (!item)
        continue;
      // Entry slot + 100 pairs with SetRecords: the item in slot 5 has entry 105 and uses the
      // record set for slot 5.
      Fields f = {{OBJECT_FIELD_ENTRY, slot + 100}, {ITEM_FIELD_OWNER, Lo(guid)}, {ITEM_FIELD_OWNER + 1, Hi(guid)},
                  {ITEM_FIELD_CONTAINED, Lo(guid)}, {ITEM_FIELD_CONTAINED + 1, Hi(guid)}};
      b.Create(item, slot == 19 ? ID_CONTAINER : ID_ITEM, ObjUpdateBuilder::CreateFields(item, slot == 19 ? ID_CONTAINER : ID_ITEM, f), 0);
    }
    // emplace keeps a value the caller already passed in more, so these are defaults; the
    // inventory words below overwrite instead.
    more.emplace(UNIT_FIELD_DISPLAYID, 1);
    more.emplace(UNIT_FIELD_HEALTH, 100);
    more.emplace(UNIT_FIELD_MAXHEALTH, 100);
    more.emplace(UNIT_FIELD_BYTES_0, 1);
    more.emplace(PLAYER_FIELD_NUM_INV_SLOTS, slotCount);
    for (const auto& [slot, item] : slots) {
      // Two words per slot: slot 3 lands at offsets 6 and 7 from the first inventory word.
      more[PLAYER_FIELD_INV_SLOT_1 + slot * 2]     = Lo(item);
      more[PLAYER_FIELD_INV_SLOT_1 + slot * 2 + 1] = Hi(item);
    }
    b.Create(guid, ID_PLAYER, ObjUpdateBuilder::CreateFields(guid, ID_PLAYER, more), flags);
    return b;
  }
  static void SetRecords(const std::vector<std::pair<uint32_t, ItemStats_C>>& records) {
    for (const auto& [slot, rec] : records)
      cachetest::Items().Set((int32_t)(slot + 100), rec);
  }
  // The cast is unchecked, so guid must belong to a player.
  static CGPlayer_C* Player(uint64_t guid) { return static_cast<CGPlayer_C*>(ClntObjMgrGetObjectPtr(guid)); }
  static void CacheName(uint64_t guid, const char* name) {
    NameCache record;
    record.m_guid = guid;
    snprintf(record.m_name, sizeof record.m_name, "%s", name);
    g_nameCache.StoreRecord(record, guid);
  }
  static CGPlayer_C* Active(Fields more = {}, uint32_t slotCount = 39) {
    // Flags 1 makes this the active player; the default of 39 slots holds no items.
    EXPECT_EQ(Update(Dressed(PLAYER, {}, slotCount, 1, more)), 1) << ClntObjMgrLastUpdateError();
    return Player(PLAYER);
  }
  static void Set(uint64_t guid, const Fields& fields) { SetFields(guid, fields); }
  static void Run(const char* line) { ConsoleCommandExecute(line, 0); }

  // The installed handler's answer to a body; the body must be consumed whatever it held.
  static int Deliver(uint32_t id, const std::vector<uint8_t>& body) {
    // EXPECT does not stop the function and ASSERT needs a void one, hence the explicit return. -1
    // differs from the handlers' answers of 0 and 1.
    MESSAGE_HANDLER handler = InstalledHandler(id);
    EXPECT_NE(handler, nullptr) << id;
    if (!handler)
      return -1;
    // The store holds the body alone, without the id in front.
    CDataStore msg;
    if (!body.empty())
      msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    int result = handler(nullptr, id, 0, &msg);
    EXPECT_EQ(msg.Tell(), msg.Size()) << "message " << id << " left bytes unread";
    return result;
  }
  // The bad bodies of the message reported so far.
  static size_t Refusals(uint32_t id) { return Messages("PLAYERMSGERROR|" + std::to_string(id) + "|"); }
};

}  // namespace unittest
