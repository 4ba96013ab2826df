// CGUnit_C: names. The display name from the name caches or the creature record, the name text
// other code shows, whether the floating name shows, and the unit side of the floating name and
// its world texts, which the name module keeps behind a handle reached through the unit hooks.
// Main thread only.
#include "Object/ObjectClient/UnitInt.h"

#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Object/CreatureStats.h"
#include "Object/NameCache.h"
#include "Object/PetNameCache.h"
#include "Object/ObjectClient/UnitHooks.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGNamePlateFrame.h"
#include "Ui/CGWorldFrame.h"
#include "Quillan/C2Vector.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTooltip.h"
#include "Ui/WorldFrameHooks.h"
#include "Object/GuildStats.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "YErr.h"
#include "YStr.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr char     UNKNOWN_BEING[]          = "Unknown Being";
constexpr uint32_t UF_PETNUMBER             = 167;
constexpr uint32_t UF_PET_NAME_TIMESTAMP    = 168;
constexpr uint32_t UNITEVENT_FACTION        = 27;
constexpr uint32_t WORLDTEXTMISS_NUMTYPES   = 10;
constexpr uint32_t DAMAGE_COLOR             = 0xFFFFDE00;
constexpr uint32_t WORLDTEXT_DAMAGE         = 0;
constexpr uint32_t WORLDTEXT_ABSORB         = 1;
constexpr uint32_t WORLDTEXT_CRITICAL       = 2;
constexpr uint32_t WORLDTEXT_MISS           = 4;
constexpr uint32_t WORLDTEXT_EXPERIENCE     = 5;
constexpr uint32_t NAMEPART_NAME            = 0x1;
constexpr uint32_t NAMEPART_GUILD           = 0x2;
constexpr uint32_t NAMEPART_SUBNAME         = 0x4;
constexpr uint32_t NAMEPART_OWNER           = 0x8;
constexpr uint32_t OWNER_LINE_CHARS         = 128;
constexpr uint32_t PLAYER_GUILDID           = 184 + PF_GUILDID;   // whole-block word
constexpr uint32_t SPELLATTR_OWN_TEXT       = 0x400 | 0x4;      // the player's own combat text shows it
constexpr uint32_t COMBATTEXT_CRITICAL      = 0x1;
constexpr uint32_t COMBATTEXT_ABSORBED      = 0x2;
constexpr uint32_t COMBATTEXT_MELEE         = 0x4;
constexpr uint32_t MISS_ABSORB              = 9;
constexpr uint32_t UNITFLAG_NAME_HIDDEN     = 0x8000 | 0x10000;
constexpr uint32_t BONE_NAME                = 22;
constexpr uint32_t BONE_NAME_MOUNTED        = 23;

constexpr const char* s_missStrings[WORLDTEXTMISS_NUMTYPES] = {
    "EVADE_CAPS", "DODGE_CAPS", "PARRY_CAPS", "BLOCK_CAPS",  "DEFLECTED_CAPS",
    "IMMUNE_CAPS", "IMMUNE_CAPS", "MISS_CAPS", "RESIST_CAPS", "ABSORB_CAPS",
};
// Victim states 1..9 as miss kinds.
constexpr int32_t s_victimMiss[10] = {-1, 7, 8, 5, 0, 1, 2, 3, 6, 4};
// Miss reasons 0..9 of the spell results as miss kinds.
constexpr int32_t s_reasonMiss[10] = {-1, 7, 8, 5, 0, 1, 2, 3, 5, 4};

void NameArrived(uint32_t, const uint64_t* guid, void*, bool found) {
  CGObject_C* object = guid && found ? ClntObjMgrGetObjectPtr(*guid) : nullptr;
  if (object)
    CGGameUI::UpdateUnitName(*guid);
}

// A guild's name arrived: the unit's floating name is built again.
void GuildArrived(uint32_t, const uint64_t* guid, void*, bool found) {
  CGObject_C* object = guid && found ? ClntObjMgrGetObjectPtr(*guid) : nullptr;
  if (object && object->IsA(TYPE_UNIT))
    static_cast<CGUnit_C*>(object)->UpdateNameText();
}

// Appends at the end of what the buffer holds, bounded.
void Append(char* buffer, uint32_t size, const char* text) {
  size_t used = strnlen(buffer, size);
  if (used + 1 < size)
    snprintf(buffer + used, size - used, "%s", text ? text : "");
}

}  // namespace

// ---- the display name ----------------------------------------------------------------------------
// The name cut to the buffer, as "%s" into it would give, without the formatter.
static void CopyName(char (&to)[64], const char* from) {
  size_t n = strnlen(from, sizeof to - 1);
  memcpy(to, from, n);
  to[n] = 0;
}

const char* CGUnit_C::GetName() {
  uint64_t guid = GetGUID();
  if (IsA(TYPE_PLAYER)) {
    if (const NameCache* record = g_nameCache.GetRecord(guid, &guid, NameArrived, nullptr)) {
      CopyName(m_name, record->m_name);
      return m_name;
    }
  } else if (int32_t pet = (int32_t)UnitWord(UF_PETNUMBER)) {
    const PetNameCache* record = g_petNameCache.GetRecord(pet, &guid, NameArrived, nullptr);
    if (record && record->m_stamp == (int32_t)UnitWord(UF_PET_NAME_TIMESTAMP)) {
      CopyName(m_name, record->m_name);
      return m_name;
    }
    // An outdated pet name is asked for again; the creature's name shows meanwhile.
    if (record) {
      g_petNameCache.Invalidate(pet);
      g_petNameCache.GetRecord(pet, &guid, NameArrived, nullptr);
    }
  }
  const char* creature = m_creatureStats ? m_creatureStats->GetName() : nullptr;
  CopyName(m_name, creature && *creature ? creature : UNKNOWN_BEING);
  return m_name;
}

const char* CGUnit_C::GetSubName() {
  const char* sub = m_creatureStats ? m_creatureStats->GetSubName() : nullptr;
  return sub && *sub ? sub : nullptr;
}

int CGUnit_C::BuildNameText(uint32_t parts, char* buffer, uint32_t size) {
  if (!YASSERTTEXT(buffer, "buffer") || !YASSERTTEXT(size, "bufferSize"))
    return 0;
  buffer[0] = '\0';
  Append(buffer, size, GetAFKText());
  Append(buffer, size, GetDNDText());
  Append(buffer, size, GetGMText());
  int count = 0;
  if (parts & NAMEPART_NAME) {
    Append(buffer, size, GetName());
    ++count;
  }
  auto bracketed = [&](const char* text) {
    if (count)
      Append(buffer, size, "\n");
    Append(buffer, size, "<");
    Append(buffer, size, text);
    Append(buffer, size, ">");
    ++count;
  };
  if ((parts & NAMEPART_GUILD) && IsA(TYPE_PLAYER))
    if (int32_t guild = (int32_t)m_data[PLAYER_GUILDID]) {
      uint64_t guid = GetGUID();
      if (const GuildStats_C* record = g_guildInfoCache.GetRecord(guild, &guid, GuildArrived, nullptr))
        bracketed(record->m_name);
    }
  const char* sub = (parts & NAMEPART_SUBNAME) ? GetSubName() : nullptr;
  if (sub) {
    // The title format comes from the strings file: one %s, else it shows as it stands.
    const char* title = FrameScript_GetText("UNITNAME_TITLE", -1, 0);
    char        text[260];
    YStrPrintfChecked(text, sizeof text, title && *title ? title : "%s", "s", sub);
    bracketed(text);
  }
  if (parts & NAMEPART_OWNER) {
    char owner[OWNER_LINE_CHARS] = "";
    if (TooltipHooks().GetUnitOwnerText)
      TooltipHooks().GetUnitOwnerText(this, owner, sizeof owner);
    owner[sizeof owner - 1] = '\0';
    if (*owner)
      bracketed(owner);
  }
  return count;
}

void CGUnit_C::RefreshName() {
  CGGameUI::UpdateUnitName(GetGUID());
  UpdateNameColor();
  CGScriptEvents::SignalUnitEvent(GetGUID(), UNITEVENT_FACTION);
}

int CGUnit_C::IsNameShown(uint32_t renderMode) {
  bool target = CGGameUI::GetTargetGUID() == GetGUID();
  if ((GetUnitFlags() & UNITFLAG_NAME_HIDDEN) && !target)
    return 0;
  switch (renderMode) {
    case 1: case 2: return target;
    case 3:         return 1;
    default:        return 0;
  }
}

// ---- the floating name and its texts ----------------------------------------------------------------
void CGUnit_C::CreateName() {
  ReleaseName();
  m_nameHandle = UnitHooks().NameCreate(GetGUID());
}

void CGUnit_C::ReleaseName() {
  if (m_nameHandle)
    UnitHooks().NameRelease(m_nameHandle);
  m_nameHandle = nullptr;
}

void CGUnit_C::UpdateNameColor() {
  if (m_nameHandle)
    UnitHooks().NameUpdateColor(m_nameHandle);
}

void CGUnit_C::UpdateNameText() {
  if (m_nameHandle)
    UnitHooks().NameUpdateText(m_nameHandle);
}

void CGUnit_C::AddWorldText(uint32_t type, const char* text, uint32_t color, int ownColor) {
  if (m_nameHandle)
    UnitHooks().NameAddWorldText(m_nameHandle, type, text, color, ownColor);
}

void CGUnit_C::AddDamageText(int32_t amount, int critical, int own) {
  if (!amount)
    return;
  char text[32];
  snprintf(text, sizeof text, "%d", amount);
  AddWorldText(critical ? WORLDTEXT_CRITICAL : WORLDTEXT_DAMAGE, text, DAMAGE_COLOR, own);
}

void CGUnit_C::AddMissText(uint32_t kind) {
  if (!YASSERTTEXT(kind < WORLDTEXTMISS_NUMTYPES, "type < WORLDTEXTMISS_NUMTYPES"))
    return;
  char text[64];
  snprintf(text, sizeof text, "%s", FrameScript_GetText(s_missStrings[kind], -1, 0));
  AddWorldText(kind == 9 ? WORLDTEXT_ABSORB : WORLDTEXT_MISS, text, 0, 1);
}

int32_t CGUnit_C::MissKindOfVictimState(uint32_t state) { return state < 10 ? s_victimMiss[state] : -1; }
int32_t CGUnit_C::MissKindOfReason(uint32_t reason) { return reason < 10 ? s_reasonMiss[reason] : -1; }

void CGUnit_C::AddVictimStateText(uint32_t state) {
  int32_t kind = MissKindOfVictimState(state);
  if (kind >= 0)
    AddMissText((uint32_t)kind);
}

void CGUnit_C::ShowMissText(uint32_t reason) {
  int32_t kind = MissKindOfReason(reason);
  if (kind >= 0)
    AddMissText((uint32_t)kind);
}

void CGUnit_C::AddExperienceText(int32_t amount) {
  char text[64];
  snprintf(text, sizeof text, "%s: %d", FrameScript_GetText("XP", -1, 0), amount);
  AddWorldText(WORLDTEXT_EXPERIENCE, text, 0, 1);
}

// Damage the local player dealt: its own presentation shows what its swing or its spell holds
// back, else the text shows at once.
void CGUnit_C::AddCombatText(int32_t amount, int own, uint32_t flags, uint64_t attacker, uint32_t spell) {
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  if (!player || !attacker || attacker != player->GetGUID())
    return;
  const SpellRec* record = spell ? g_spellDB.GetRecord((int32_t)spell) : nullptr;
  if ((record && (record->m_Attributes & SPELLATTR_OWN_TEXT)) || ((flags & COMBATTEXT_MELEE) && player->m_attackTarget)) {
    player->AddDeferredDamage(amount, flags, own, GetGUID());
    return;
  }
  if (flags & COMBATTEXT_ABSORBED)
    AddMissText(MISS_ABSORB);
  else if (amount)
    AddDamageText(amount, (flags & COMBATTEXT_CRITICAL) != 0, own);
}

// The display keeps the time of its last advance.
void CGUnit_C::UpdateWorldTexts(uint32_t) {
  if (m_nameHandle)
    UnitHooks().NameUpdateWorldText(m_nameHandle);
}

// The name floats over the head bone (the mounted one while mounted), from every frame's pivot.
void CGUnit_C::OnSelectionChanged() {
  if (!m_nameHandle)
    return;
  HMODEL model = CharModel();
  if (!YASSERTTEXT(model, "charModel"))
    return;
  uint32_t bone = (GetUnitFlags() & UNIT_FLAG_MOUNTED) && ModelHasBone(model, BONE_NAME_MOUNTED) ? BONE_NAME_MOUNTED
                                                                                                 : BONE_NAME;
  NQuillan::C3Vector pivot(0.0f);
  ModelGetBonePivot(model, bone, &pivot);
  UnitHooks().NameSetPivot(m_nameHandle, pivot);
  UpdateNameColor();
}

// ---- name plates -------------------------------------------------------------------------------------
// Plates are kept by GUID: the sort resolves the unit of each record it projects and frees one
// whose unit is gone, and a unit disabled or destroyed removes its own. Records are held by value
// in one array (a dropped record's place is taken by the last) and linked, by index, in one list
// in ascending key order (the squared distance of the plate's screen point from the screen
// centre). Being contiguous, the paint's walks over them stay in cache and do not wait on one
// allocation after another.
namespace {

constexpr uint32_t NO_RECORD = UINT32_MAX;

struct NAMEPLATEDESC {
  uint32_t          prev = NO_RECORD;   // neighbours in the sorted list
  uint32_t          next = NO_RECORD;
  bool              linked = false;
  float             key = 0.0f;
  float             x = 0.0f, y = 0.0f;
  uint32_t          projected = 0;   // the world frame's paint of the last projection
  CGNamePlateFrame* frame = nullptr;
  uint64_t          guid = 0;
};

struct NAMEPLATES {
  bool                                   enabled = false;
  std::unordered_map<uint64_t, uint32_t> byGuid;    // index in records
  std::vector<NAMEPLATEDESC>             records;
  uint32_t                               head = NO_RECORD;
  uint32_t                               tail = NO_RECORD;
  std::vector<CGNamePlateFrame*>         pool;
  std::vector<uint64_t>                  order;     // the sort's work array
  uint64_t                               links = 0;   // counts changes of the list or of indices
  uint64_t                               orderLinks = UINT64_MAX;   // links when order was the list's
};
NAMEPLATES s_plates;

uint32_t& NextLink(uint32_t prev) { return prev != NO_RECORD ? s_plates.records[prev].next : s_plates.head; }
uint32_t& PrevLink(uint32_t next) { return next != NO_RECORD ? s_plates.records[next].prev : s_plates.tail; }

void Unlink(uint32_t i) {
  NAMEPLATEDESC& d = s_plates.records[i];
  if (!d.linked)
    return;
  NextLink(d.prev) = d.next;
  PrevLink(d.next) = d.prev;
  d.prev = d.next = NO_RECORD;
  d.linked        = false;
  ++s_plates.links;
}

// Before the first other record whose key is at least its own, else last. A record standing
// there already is left alone.
void InsertSorted(uint32_t i) {
  std::vector<NAMEPLATEDESC>& records = s_plates.records;
  NAMEPLATEDESC&              d       = records[i];
  uint32_t                    at      = s_plates.head;
  while (at != NO_RECORD && (at == i || records[at].key < d.key))
    at = records[at].next;
  if (d.linked && d.next == at)
    return;
  Unlink(i);
  d.next           = at;
  d.prev           = at != NO_RECORD ? records[at].prev : s_plates.tail;
  NextLink(d.prev) = i;
  PrevLink(at)     = i;
  d.linked         = true;
  ++s_plates.links;
}

void ReleaseFrame(CGNamePlateFrame* frame) {
  if (!frame)
    return;
  frame->HidePlate();
  s_plates.pool.push_back(frame);
}

CGNamePlateFrame* TakeFrame(CGWorldFrame* parent) {
  if (s_plates.pool.empty())
    return CGNamePlateFrame::Create(parent);
  CGNamePlateFrame* frame = s_plates.pool.back();
  s_plates.pool.pop_back();
  return frame;
}

uint32_t AddRecord(uint64_t guid, CGNamePlateFrame* frame) {
  uint32_t i = (uint32_t)s_plates.records.size();
  s_plates.records.push_back(NAMEPLATEDESC{});
  s_plates.records[i].guid  = guid;
  s_plates.records[i].frame = frame;
  s_plates.byGuid.emplace(guid, i);
  return i;
}

// The record leaves both tables; the last of the array takes its place there and in the list.
void DropRecord(uint32_t i) {
  std::vector<NAMEPLATEDESC>& records = s_plates.records;
  Unlink(i);
  ++s_plates.links;   // an index changes, or is gone
  s_plates.byGuid.erase(records[i].guid);
  uint32_t last = (uint32_t)records.size() - 1;
  if (i != last) {
    records[i]          = records[last];
    NAMEPLATEDESC& moved = records[i];
    if (moved.linked) {
      NextLink(moved.prev) = i;
      PrevLink(moved.next) = i;
    }
    s_plates.byGuid[moved.guid] = i;
  }
  records.pop_back();
}

// The record is gone before its frame hides, so nothing the hiding runs sees a stale index.
void FreeRecord(uint32_t i) {
  CGNamePlateFrame* frame = s_plates.records[i].frame;
  DropRecord(i);
  ReleaseFrame(frame);
}

CGUnit_C* PlateUnit(const NAMEPLATEDESC& d) {
  CGObject_C* object = ClntObjMgrGetObjectPtr(d.guid);
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// Frees the records not projected in this paint whose units are gone.
void FreeGoneRecords() {
  for (size_t i = 0; i < s_plates.records.size();) {
    const NAMEPLATEDESC& d = s_plates.records[i];
    if (d.projected != CGWorldFrame::s_paintCount && !PlateUnit(d))
      FreeRecord((uint32_t)i);   // the array's last record comes to i
    else
      ++i;
  }
}

// The anchor over the unit's head on the screen; false when it is not in front of the camera.
bool Project(CGWorldFrame*, NAMEPLATEDESC& d, CGUnit_C* unit) {
  NQuillan::C3Vector at;
  NQuillan::C2Vector screen;
  unit->GetPosition(&at);
  at.z += unit->GetScale() * unit->m_movement.m_collisionHeight;
  d.projected = CGWorldFrame::s_paintCount;
  if (!WorldFrameHooks().GetScreenCoordinates(at, &screen))
    return false;
  d.x   = screen.x;
  d.y   = screen.y;
  d.key = (float)(((double)screen.x - 0.4) * ((double)screen.x - 0.4) + ((double)screen.y - 0.3) * ((double)screen.y - 0.3));
  return true;
}

}  // namespace

void CGUnit_C::EnableNameplates(int on) {
  s_plates.enabled = on != 0;
  if (on)
    return;
  while (!s_plates.records.empty())
    FreeRecord((uint32_t)s_plates.records.size() - 1);
  s_plates.head = s_plates.tail = NO_RECORD;
}

int CGUnit_C::IsNameplatesEnabled() { return s_plates.enabled; }

void CGUnit_C::UpdateNamePlate(CGWorldFrame* frame) {
  if (!YASSERTTEXT(frame, "worldFrame"))
    return;
  auto found = s_plates.byGuid.find(GetGUID());
  if (found != s_plates.byGuid.end()) {
    uint32_t i = found->second;
    if (Project(frame, s_plates.records[i], this))
      InsertSorted(i);
    frame->m_namePlateFlags |= 1;
    return;
  }
  CGNamePlateFrame* plate = TakeFrame(frame);
  if (!YASSERTTEXT(plate, "desc->namePlate"))
    return;
  plate->SetUnit(this);
  plate->ShowPlate();
  uint32_t i = AddRecord(GetGUID(), plate);
  Project(frame, s_plates.records[i], this);
  InsertSorted(i);
  frame->m_namePlateFlags |= 1;
}

void CGUnit_C::RemoveNamePlate() {
  auto found = s_plates.byGuid.find(GetGUID());
  if (found != s_plates.byGuid.end())
    FreeRecord(found->second);
}

uint64_t NamePlateOrderKey(float key, uint32_t index) {
  uint32_t bits = std::bit_cast<uint32_t>(key + 0.0f);                   // -0 as +0
  bits ^= (uint32_t)((int32_t)bits >> 31) | 0x80000000u;                 // ordered as unsigned integers
  bits  = key == key ? bits : 0xFFFFFFFFu;                               // any NaN after +inf
  return (uint64_t)bits << 32 | (uint32_t)~index;
}

bool SortNamePlateKeys(uint64_t* keys, uint32_t count) {
  size_t budget = 8 * (size_t)count;
  bool   moved  = false;
  for (uint32_t i = 1; i < count; ++i) {
    uint64_t key = keys[i];
    if (keys[i - 1] <= key)
      continue;
    uint32_t j = i;
    for (; j && keys[j - 1] > key; --j)
      keys[j] = keys[j - 1];
    keys[j] = key;
    moved   = true;
    if ((budget -= std::min<size_t>(budget, i - j)) == 0) {
      std::sort(keys, keys + count);   // far from the last order: the rest at n log n
      break;
    }
  }
  return moved;
}

// Every record projected again (unless this paint's walk already did) and put back in key
// order. Inserting them one by one in the order they were made, each before the first key at
// least its own, leaves equal keys in the reverse of that order: the sort's second key. The
// keys are sorted from the list's order, which is the last paint's and mostly still holds.
void CGUnit_C::SortNamePlates(CGWorldFrame* frame) {
  if (!YASSERTTEXT(frame, "worldFrame"))
    return;
  std::vector<NAMEPLATEDESC>& records = s_plates.records;
  std::vector<uint64_t>&      keys    = s_plates.order;
  // Projected and keyed in the list's order, which holds every record. Freeing a record whose
  // unit is gone moves another's index, so those are freed first and the walk starts again.
  // While neither the list nor an index has changed since the last sort, the last sort's keys
  // still name the records in the list's order, and are walked instead of the links.
  auto KeyRecord = [&](uint32_t i, uint64_t* key) {
    NAMEPLATEDESC& d = records[i];
    if (d.projected != CGWorldFrame::s_paintCount) {
      CGUnit_C* unit = PlateUnit(d);
      if (!unit)
        return false;
      Project(frame, d, unit);
    }
    *key = NamePlateOrderKey(d.key, i);
    return true;
  };
  size_t n = 0;
  for (bool gone = true; gone;) {
    gone        = false;
    bool listed = s_plates.orderLinks == s_plates.links && keys.size() == records.size();
    keys.resize(records.size());
    n = 0;
    if (listed) {
      for (; n < keys.size() && !gone; ++n)
        gone = !KeyRecord(~(uint32_t)keys[n], &keys[n]);
    } else {
      for (uint32_t i = s_plates.head; i != NO_RECORD && n < keys.size() && !gone; i = records[i].next, ++n)
        gone = !KeyRecord(i, &keys[n]);
    }
    if (gone)
      FreeGoneRecords();
  }
  (void)YASSERTTEXT(n == records.size(), "every record in the sorted list");
  keys.resize(n);
  if (SortNamePlateKeys(keys.data(), (uint32_t)n)) {
    uint32_t prev = NO_RECORD;
    for (uint64_t key : keys) {
      uint32_t       i = ~(uint32_t)key;
      NAMEPLATEDESC& d = records[i];
      d.prev           = prev;
      d.next           = NO_RECORD;
      d.linked         = true;
      NextLink(prev)   = i;
      prev             = i;
    }
    s_plates.tail = prev;
    if (prev == NO_RECORD)
      s_plates.head = NO_RECORD;
    ++s_plates.links;
  }
  s_plates.orderLinks = n == records.size() ? s_plates.links : UINT64_MAX;
}

// A record without a frame is freed; a record's unit removes it when it goes.
void CGUnit_C::LayoutNamePlates(CGWorldFrame* frame) {
  if (!YASSERTTEXT(frame, "worldFrame"))
    return;
  // Every record is in the list; the array is walked instead, so that no plate's loads wait on
  // the one before. From its end: dropping a record brings the last, already done, to its index.
  std::vector<NAMEPLATEDESC>& records = s_plates.records;
  for (size_t i = records.size(); i-- > 0;) {
    if (i >= 4 && records[i - 4].frame)
      records[i - 4].frame->PrefetchAnchors();
    if (i >= 2 && records[i - 2].frame)
      records[i - 2].frame->PrefetchCentre();
    const NAMEPLATEDESC& d = records[i];
    if (d.frame)
      d.frame->Anchor(frame, d.x, d.y);
    else
      DropRecord((uint32_t)i);
  }
}

void CGUnit_C::DestroyNamePlates() {
  while (!s_plates.records.empty()) {
    CGNamePlateFrame* frame = s_plates.records.back().frame;
    DropRecord((uint32_t)s_plates.records.size() - 1);
    CGNamePlateFrame::Destroy(frame);
  }
  for (CGNamePlateFrame* frame : s_plates.pool)
    CGNamePlateFrame::Destroy(frame);
  s_plates.pool.clear();
  s_plates.head = s_plates.tail = NO_RECORD;
}

void CGUnit_C::ReleaseNameplatePool() { DestroyNamePlates(); }

// The plates in screen order, nearest the centre first (tests).
uint32_t CGUnit_C::GetNamePlates(uint64_t* guids, uint32_t capacity) {
  uint32_t n = 0;
  for (uint32_t i = s_plates.head; i != NO_RECORD; i = s_plates.records[i].next, ++n)
    if (n < capacity)
      guids[n] = s_plates.records[i].guid;
  return n;
}
uint32_t CGUnit_C::GetPooledNamePlates() { return (uint32_t)s_plates.pool.size(); }

CGNamePlateFrame* CGUnit_C::GetNamePlateFrame(uint64_t guid) {
  auto found = s_plates.byGuid.find(guid);
  return found != s_plates.byGuid.end() ? s_plates.records[found->second].frame : nullptr;
}
