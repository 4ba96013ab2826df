// The game tooltip's item text from hostile data: the input fills an item record value by value
// (quality, inventory type, stat types, schools, masks, spells, prices ...), the item object's
// fields and the extra record, and picks the build's switches. The build must stay inside its
// tables and lines whatever the values, with texts whose formats do not match their arguments.
#include "FuzzInterface.h"
#include "FuzzObjects.h"

#include "DB/DBClient/DBCaches.h"
#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleTop.h"
#include "Object/ItemStats.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/CGTooltip.h"
#include "Ui/WorldFrame/TooltipItem.h"
#include "world/ObjUpdateBuilder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// PLAYER and ITEM are created as objects for each input that is run. MERCHANT_VENDOR is just
// handed to the merchant frame, and no object is created here under it.
constexpr uint64_t PLAYER = 0x0000000100000001ull;
constexpr uint64_t ITEM   = 0x4000000000000100ull;
constexpr uint64_t MERCHANT_VENDOR = 0xF130000300000077ull;
// One number ties three places together: the item object's entry field, the key of the cached
// record and the entry given to SetItem. They must stay equal for the tooltip to show the record
// that was filled.
constexpr uint32_t ENTRY  = 300;
constexpr uint32_t LINES  = 30;

// Both are set once by Start and shared by all later inputs, so the tooltip carries over from one
// input to the next.
NetClient* s_net;
CGTooltip* s_tip;

// Values from the input, 0 once it is spent.
struct Reader {
  const uint8_t* data;
  size_t         size;
  size_t         at = 0;
  // Takes four bytes, lowest first. At the end of the input the missing high bytes count as 0: a
  // last pair 34 12 (hex) gives 0x1234. The sum is built unsigned so that a top byte of 0x80 or
  // more can be shifted by 24 without signed overflow.
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4 && at < size; ++i)
      v |= (uint32_t)data[at++] << (8 * i);
    return (int32_t)v;
  }
};

// These services drop what is sent and register no handler, so queries made while building a
// tooltip get no answer through them.
void Send(CDataStore*) {}
void SetHandler(uint32_t, MESSAGE_HANDLER, void*) {}
void ClearHandler(uint32_t) {}
constexpr OBJMGRSERVICES s_services = {Send, SetHandler, ClearHandler};

// The file name also selects the column layout, and the result is dereferenced at once, so it must
// be a table that DbcFindLayout knows.
void WriteTable(const char* file, const std::function<void(DbcWriter&)>& rows) {
  std::string dir = std::string(FuzzDataDir()) + "/DBFilesClient/";
  std::filesystem::create_directories(dir);
  DbcWriter writer(*DbcFindLayout(file));
  rows(writer);
  std::string error;
  if (!writer.Write(dir + file, &error))
    abort();
}

void Start() {
  s_net = FuzzStartObjects();
  atexit(FuzzScriptTeardown);
  FrameScript_Initialize();
  FuzzSetScriptEvents();
  FuzzWriteUnitTables();
  WriteTable("ChrRaces.dbc", [](DbcWriter& w) {
    w.AddRow().Int("ID", 1).String("Name", 0, "Human");
    w.AddRow().Int("ID", 3).Int("Flags", 1).String("Name", 0, "Goblin");
  });
  WriteTable("ChrClasses.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 1).String("Name", 0, "Warrior"); });
  WriteTable("ItemSubClass.dbc", [](DbcWriter& w) {
    w.AddRow().Int("classID", 2).Int("subClassID", 1).Int("proficiencySubClass", 40).String("displayName", 0, "Axe");
  });
  WriteTable("SpellItemEnchantment.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 5).String("Name", 0, "Sharp"); });
  WriteTable("Lock.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 2).Int("Type", 0, 2).Int("Skill", 0, 50); });
  WriteTable("Spell.dbc", [](DbcWriter& w) {
    w.AddRow().Int("ID", 5).String("Name", 0, "Zap").String("Description", 0, "Zaps for $s1 %s %n");
  });
  WriteTable("SkillLine.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 6).String("Name", 0, "Axes"); });
  // The order matters: tables are written first, then the directory is rescanned, then the loads
  // look for the files.
  YFileRescanBaseDir();
  // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
  // its own type and the list could not be deduced.
  for (auto* load : {+[] { g_chrRacesDB.Load(); }, +[] { g_chrClassesDB.Load(); }, +[] { g_itemSubClassDB.Load(); },
                     +[] { g_spellItemEnchantmentDB.Load(); }, +[] { g_lockDB.Load(); }, +[] { g_spellDB.Load(); },
                     +[] { g_skillLineDB.Load(); }})
    load();
  // Texts as the interface gives them, some whose conversions do not fit their arguments.
  static const char* const s_strings[][2] = {
    {"ITEM_UNIQUE_MULTIPLE", "Unique (%s)"}, {"ITEM_RESIST_ALL", "%c%d all"},     {"ITEM_RESIST_SINGLE", "%s%d %d"},
    {"ITEM_MOD_STAMINA", "%c%d Stamina"},    {"DAMAGE_TEMPLATE", "%d - %d"},      {"SPELL_SCHOOL1_CAP", "%s%s%s"},
    {"DAMAGE_TEMPLATE_WITH_SCHOOL", "%d - %d %s"}, {"ITEM_LEVEL_AND_MIN", "%1$d %2$d"}, {"CONTAINER_SLOTS", "%d %s"},
    {"ITEM_MIN_SKILL", "%s (%d)"},           {"ITEM_SPELL_CHARGES", "%d %n"},     {"RACE_CLASS_ONLY", "%s"},
    {"ITEM_ENCHANT_TIME_LEFT_MINUTES", "%s %d"}, {"ITEM_CREATED_BY", "%s"},        {"SPEED", "%s%n"},
  };
  for (const auto& s : s_strings)
    FrameScript_SetGlobalString(s[0], s[1]);
  ClntObjMgrSetServices(&s_services);
  new CSimpleTop;   // the frames' root, on the models' recording device; lives until exit
  s_tip = new CGTooltip(nullptr);
  if (!s_tip->SetName("GameTooltip", 0))
    abort();
  // The three arrays and m_lineCapacity must agree, since a line index below the capacity is used
  // in all of them, and both strings of a line must exist before the first build.
  s_tip->m_leftStrings.SetCount(LINES);
  s_tip->m_rightStrings.SetCount(LINES);
  s_tip->m_wrapFlags.SetCount(LINES);
  for (uint32_t i = 0; i < LINES; ++i) {
    s_tip->m_leftStrings[i]  = new CSimpleFontString(s_tip, 2, true);
    s_tip->m_rightStrings[i] = new CSimpleFontString(s_tip, 2, true);
    s_tip->m_wrapFlags[i]    = 0;
  }
  s_tip->m_lineCapacity = LINES;
  s_tip->SetOwner(new CSimpleFrame(nullptr), TOOLTIP_ANCHOR_NONE, 0.0f);
}

// The order of the reads is the input's layout. A field added in the middle shifts the meaning of
// all bytes after it, and so of inputs saved earlier.
void FillRecord(Reader& in, ItemStats_C* r) {
  // These 17 values take the first 68 bytes that the record reads.
  int32_t* scalars[] = {&r->m_class, &r->m_subClass, &r->m_quality, &r->m_sellPrice, &r->m_inventoryType,
                        &r->m_itemLevel, &r->m_requiredLevel, &r->m_requiredSkill, &r->m_requiredSkillRank,
                        &r->m_uniqueCount, &r->m_containerSlots, &r->m_armor, &r->m_delay, &r->m_bonding,
                        &r->m_pageText, &r->m_startQuest, &r->m_lockId};
  for (int32_t* v : scalars)
    *v = in.Int();
  r->m_flags          = (uint32_t)in.Int();
  r->m_allowedClasses = (uint32_t)in.Int();
  r->m_allowedRaces   = (uint32_t)in.Int();
  // The comma operator fixes the order, so type and amount alternate in the input.
  for (uint32_t i = 0; i < ITEMSTATS_STATS; ++i)
    r->m_statType[i] = in.Int(), r->m_statAmount[i] = in.Int();
  for (uint32_t i = 0; i < ITEMSTATS_DAMAGES; ++i)
    r->m_damageMin[i] = in.Int(), r->m_damageMax[i] = in.Int(), r->m_damageSchool[i] = in.Int();
  for (int32_t& v : r->m_resistances)
    v = in.Int();
  for (uint32_t i = 0; i < ITEMSTATS_SPELLS; ++i)
    r->m_spellId[i] = in.Int(), r->m_spellTrigger[i] = in.Int(), r->m_spellCharges[i] = in.Int();
  r->m_names.Set(0, "Thing %s %n");
  r->m_description.Set("\"%s%n\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = (Start(), true);
  (void)s_started;
  if (size > 4096)
    return 0;
  Reader   in{data, size};
  // Bit 0 opens the merchant frame, bit 1 passes the item's GUID, bit 2 is a plain argument of
  // SetItem and bit 3 passes the extra record. With 0x0B the merchant is open, and the GUID and
  // extra are given, but the bit 2 argument is 0.
  uint32_t switches = (uint32_t)in.Int();

  // Destroyed on return, after the cleanup calls at the end, which therefore still run with this
  // scope in place.
  FuzzObjMgrScope mgr(s_net);
  using testpeer::ObjUpdateBuilder;
  testpeer::Fields item = {{OBJECT_FIELD_ENTRY, ENTRY}};
  for (uint32_t w = ITEM_FIELD_CREATOR; w < ITEM_FIELD_ENCHANTMENT + NUM_ITEM_ENCHANTMENTS * 3; ++w)
    item[w] = (uint32_t)in.Int();
  ObjUpdateBuilder b;
  b.Create(ITEM, ID_ITEM, ObjUpdateBuilder::CreateFields(ITEM, ID_ITEM, item));
  // Braced lists are evaluated left to right, so UNIT_FIELD_BYTES_0 takes its value from the input
  // before the level does.
  b.Create(PLAYER, ID_PLAYER,
           ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER, {{UNIT_FIELD_HEALTH, 50}, {UNIT_FIELD_BYTES_0, (uint32_t)in.Int()},
                                                              {UNIT_FIELD_LEVEL, (uint32_t)in.Int()}}),
           1);
  testpeer::Bytes body = b.Body();
  CDataStore      create;
  create.PutData(body.data(), (uint32_t)body.size());
  create.Finalize();
  ClntObjMgrHandleUpdateObject(1000, &create);
  ClntObjMgrSetActivePlayer(PLAYER);

  ItemStats_C record;
  FillRecord(in, &record);
  g_itemStatsCache.StoreRecord(record, (int32_t)ENTRY);
  TOOLTIPITEMEXTRA extra = {};
  for (uint32_t& v : extra.enchantment)
    v = (uint32_t)in.Int();
  extra.cooldownLeftMs       = (uint32_t)in.Int();
  extra.proposedEnchantSpell = (uint32_t)in.Int();
  // The frame is static and outlives the input, so the other branch closes it explicitly instead
  // of relying on what the last input left.
  if (switches & 1)
    CGMerchantFrame::Open(nullptr, 0, MERCHANT_VENDOR);
  else
    CGMerchantFrame::Close();
  // Without bit 1 the third argument is 0 and the player's GUID stands in as the second.
  uint64_t itemGUID = (switches & 2) ? ITEM : 0;
  s_tip->SetItem(ENTRY, itemGUID ? itemGUID : PLAYER, itemGUID, (switches >> 2) & 1, 0, (switches & 8) ? &extra : nullptr);
  // A count above the capacity of 30 would mean lines beyond the string arrays.
  if (s_tip->NumLines() > s_tip->LineCapacity())
    abort();

  // The caches are global, so they are emptied here to keep one input's records and names from
  // changing the result of the next.
  TooltipItemCancelQueries();
  g_itemStatsCache.Clear();
  g_nameCache.Clear();
  g_petitionCache.Clear();
  ClntObjMgrSetActivePlayer(0);
  return 0;
}
