// The area list: the index of AreaTable.dbc and the player's current area.
#include "WorldClient/AreaList.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleCommand.h"
#include "DB/DBClient/ClientDB.h"
#include "Ui/CGGameUI.h"
#include "SoundInterface/SoundInterface.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldHooks.h"
#include "YStr.h"
#include "YErr.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

using NQuillan::C3Vector;

namespace {

// The entries own the data, and the index holds positions in this vector. Parent links,
// s_current.entry and the results of AreaListFind point into it, so it must not grow or be
// reordered after AreaListInitialize.
std::vector<AREAHASHOBJECT>                 s_entries;
std::unordered_map<uint64_t, uint32_t>      s_index;   // key -> entry
uint32_t                                    s_slots;

// What the last update saw. The -1 in inside matches neither indoors (1) nor outdoors (0), so the
// first update after a reset always counts as a change.
struct Current {
  int32_t mapId = -1, zone = -1, subzone = -1, inside = -1, group = -1;
  const AREAHASHOBJECT* entry = nullptr;
};
Current s_current;

// Packs the map id into the top 32 bits and zone and subzone into 16 bits each: map 1, zone 2,
// subzone 3 gives 0x0000000100020003. The casts to unsigned stop a negative value from spreading
// its sign over the other fields.
uint64_t Key(int32_t mapId, int32_t zone, int32_t subzone) {
  return (uint64_t)(uint32_t)mapId << 32 | (uint64_t)(uint16_t)zone << 16 | (uint16_t)subzone;
}

void ReadValues(const AreaTableRec& r, int32_t v[AREAV_COUNT]) {
  v[AREAV_AMBIENCE1]     = r.m_AmbienceID[0];
  v[AREAV_AMBIENCE2]     = r.m_AmbienceID[1];
  v[AREAV_ZONEMUSIC]     = r.m_ZoneMusic;
  v[AREAV_PREF1]         = r.m_SoundProviderPref[0];
  v[AREAV_PREF2]         = r.m_SoundProviderPref[1];
  v[AREAV_INTROSOUND]    = r.m_IntroSound;
  v[AREAV_INTROPRIORITY] = r.m_IntroPriority;
}

// The first five values that are 0 come from the nearest parent whose record has them.
void Inherit(AREAHASHOBJECT& e) {
  // Reads each parent's record, not its values array, so the result does not depend on the order
  // in which entries are processed. A value already found is kept; the walk stops once none of the
  // five is 0 or the parents run out.
  for (const AREAHASHOBJECT* p = e.parent; p; p = p->parent) {
    int32_t pv[AREAV_COUNT];
    ReadValues(*p->rec, pv);
    bool missing = false;
    for (uint32_t i = 0; i <= AREAV_PREF2; ++i) {
      if (!e.values[i])
        e.values[i] = pv[i];
      missing |= e.values[i] == 0;
    }
    if (!missing)
      return;
  }
}

// Gives an empty string for a missing entry, record or name, so the result can be copied without a
// test. OrNone turns that empty string back into null for the interface.
const char* Name(const AREAHASHOBJECT* e) {
  const char* n = e && e->rec ? e->rec->m_AreaName.Get() : nullptr;
  return n ? n : "";
}

const char* OrNone(const char* s) { return s && *s ? s : nullptr; }

void ApplySounds(const int32_t v[AREAV_COUNT]) {
  SoundInterfaceSetZoneMusic((uint32_t)v[AREAV_ZONEMUSIC]);
  SoundInterfaceSetZoneAmbience((uint32_t)v[AREAV_AMBIENCE1], (uint32_t)v[AREAV_AMBIENCE2]);
  SoundInterfaceSetReverbPresets((uint32_t)v[AREAV_PREF1], (uint32_t)v[AREAV_PREF2], AREALIST_PREFS_MS);
  SoundInterfacePlayZoneIntro((uint32_t)v[AREAV_INTROSOUND], (uint32_t)v[AREAV_INTROPRIORITY]);
}

void MapObjValues(const QMOAreaTableRec* r, int32_t v[AREAV_COUNT]) {
  v[AREAV_AMBIENCE1]     = r ? r->m_AmbienceID[0] : 0;
  v[AREAV_AMBIENCE2]     = r ? r->m_AmbienceID[1] : 0;
  v[AREAV_ZONEMUSIC]     = r ? r->m_ZoneMusic : 0;
  v[AREAV_PREF1]         = r ? r->m_SoundProviderPref[0] : 0;
  v[AREAV_PREF2]         = r ? r->m_SoundProviderPref[1] : 0;
  v[AREAV_INTROSOUND]    = r ? r->m_IntroSound : 0;
  v[AREAV_INTROPRIORITY] = r ? r->m_IntroPriority : 0;
}

void SendZone(const AreaTableRec* rec) {
  CDataStore msg;
  msg.Put(MSG_ZONEUPDATE);
  msg.Put((uint32_t)rec->m_ID);
  msg.Finalize();
  WorldHooks().ClientServicesSend(&msg);
}

// The value stays 0 when the argument is missing or is not a number, and 0 clears the ambience.
// Any other number restores the ambience of the last update's outdoor entry, even when the player
// is indoors.
int MidiSet(const char*, const char* arguments) {
  int value = 0;
  if (arguments)
    sscanf(arguments, "%d", &value);
  if (value && s_current.entry)
    SoundInterfaceSetZoneAmbience((uint32_t)s_current.entry->values[AREAV_AMBIENCE1],
                                  (uint32_t)s_current.entry->values[AREAV_AMBIENCE2]);
  else
    SoundInterfaceClearZoneAmbience();
  return 1;
}

// Indoors: false when nothing changed since the last update.
bool UpdateInside(CMapEntity* entity, const char** zoneText, const char** subText, bool* noSound) {
  const char* mapObjName = nullptr;
  const char* groupName  = nullptr;
  uint32_t    group      = 0xFFFFFFFFu;
  CWorld::GetEntityMapObjName(entity, &mapObjName);
  CWorld::GetEntityMapObjGroupName(entity, &groupName, &group);
  // Both tests are needed: the group number is kept while the player is outdoors, so re-entering
  // the same group must still count as a change.
  if (s_current.inside == 1 && (int32_t)group == s_current.group)
    return false;
  s_current.group = (int32_t)group;
  *zoneText       = OrNone(mapObjName);
  // An unnamed group keeps the outdoor subzone text that the caller passed in, whereas the zone
  // text above is replaced even when the map object has no name.
  if (OrNone(groupName))
    *subText = groupName;
  const QMOAreaTableRec* g = nullptr;
  const QMOAreaTableRec* w = nullptr;
  // Without any area record the texts still change, and the caller is told to silence the zone
  // sounds.
  if (!CWorld::GetEntityMapObjAreaRecords(entity, &g, &w) || (!g && !w)) {
    *noSound = true;
    return true;
  }
  int32_t gv[AREAV_COUNT], wv[AREAV_COUNT], v[AREAV_COUNT];
  MapObjValues(g, gv);
  MapObjValues(w, wv);
  // Each of the first five values is chosen separately: the group's if it is not 0, otherwise that
  // of the second record. A group with music but no ambience thus mixes both.
  for (uint32_t i = 0; i < AREAV_INTROSOUND; ++i)
    v[i] = gv[i] ? gv[i] : wv[i];
  // The intro sound and its priority are taken as a pair from one record, so a sound never plays
  // with the other record's priority.
  bool fromGroup         = gv[AREAV_INTROSOUND] != 0;
  v[AREAV_INTROSOUND]    = fromGroup ? gv[AREAV_INTROSOUND] : wv[AREAV_INTROSOUND];
  v[AREAV_INTROPRIORITY] = fromGroup ? gv[AREAV_INTROPRIORITY] : wv[AREAV_INTROPRIORITY];
  ApplySounds(v);
  return true;
}

bool UpdateOutside(const AREAHASHOBJECT* entry, int32_t mapId, int32_t zone, int32_t subzone, bool* noSound) {
  // Coming out of a map object counts as a change even in the same area, because the indoor sounds
  // and texts have to be replaced. The server is then sent the area again.
  if (s_current.inside == 0 && s_current.mapId == mapId && s_current.zone == zone && s_current.subzone == subzone)
    return false;
  s_current.mapId   = mapId;
  s_current.zone    = zone;
  s_current.subzone = subzone;
  // An unknown area is remembered above, so it is reported once and not on every update; nothing
  // is sent to the server for it.
  if (!entry) {
    *noSound = true;
    return true;
  }
  SendZone(entry->rec);
  ApplySounds(entry->values);
  return true;
}

}  // namespace

void AreaListInitialize() {
  s_entries.clear();
  s_index.clear();
  uint32_t n = (uint32_t)(g_areaTableDB.GetNumRecords() > 0 ? g_areaTableDB.GetNumRecords() : 0);
  s_slots    = 1;
  // The smallest power of two that holds all records, up to the limit: 1500 records give 2048. The
  // count only sizes the map's first reservation.
  while (s_slots < n && s_slots < AREALIST_MAX_SLOTS)
    s_slots <<= 1;
  s_index.reserve(s_slots);
  s_entries.reserve(n);   // entries point at their parents: no reallocation after this
  for (uint32_t i = 0; i < n; ++i) {
    const AreaTableRec* r = g_areaTableDB.GetRecordByIndex((int32_t)i);
    // The area number holds the zone in its high 16 bits and the subzone in its low 16: 0x00050002
    // is zone 5, subzone 2.
    int32_t zone = (int32_t)((uint32_t)r->m_AreaNumber >> 16), sub = r->m_AreaNumber & 0xFFFF;
    uint64_t key = Key(r->m_ContinentID, zone, sub);
    if (s_index.count(key))
      continue;   // the first record of a key wins
    AREAHASHOBJECT e{};
    e.hashValue = (uint32_t)zone;
    e.mapId     = r->m_ContinentID;
    e.zone      = zone;
    e.subzone   = sub;
    e.rec       = r;
    s_index.emplace(key, (uint32_t)s_entries.size());
    s_entries.push_back(e);
  }
  // Parents are looked up only after every entry is in place, since a subzone's record may come
  // before its zone's. An entry with subzone 0 gets no parent, nor does a subzone whose zone has
  // no record.
  for (AREAHASHOBJECT& e : s_entries) {
    ReadValues(*e.rec, e.values);
    if (e.subzone)
      e.parent = AreaListFind(e.mapId, e.zone, 0);
  }
  for (AREAHASHOBJECT& e : s_entries)
    Inherit(e);
  s_current = Current{};
  ConsoleCommandRegister("midiset", MidiSet, 0, nullptr);
}

void AreaListShutdown() {
  // The entry pointer is cleared and the command removed before the entries go, so that neither
  // can reach freed entries. Resetting inside is enough to make the next update apply in full.
  s_current.inside = -1;
  s_current.mapId  = -1;
  s_current.entry  = nullptr;
  ConsoleCommandUnregister("midiset");
  s_entries.clear();
  s_index.clear();
}

uint32_t AreaListSlotCount() { return s_slots; }

const AREAHASHOBJECT* AreaListFind(int32_t mapId, int32_t zone, int32_t subzone) {
  auto it = s_index.find(Key(mapId, zone, subzone));
  return it == s_index.end() ? nullptr : &s_entries[it->second];
}

bool AreaListGetAreaName(int32_t mapId, int32_t zone, int32_t subzone, char* buffer, size_t size, bool withZone) {
  if (!buffer || !size)
    return false;
  buffer[0] = 0;
  const AREAHASHOBJECT* e = AreaListFind(mapId, zone, subzone);
  if (!e)
    return false;
  // Checked before anything is copied, so a failure leaves an empty string and not half a name.
  if (!e->rec || (e->parent && !e->parent->rec)) {
    YASSERTTEXT(false, "!badRec");
    return false;
  }
  YStrCopy(buffer, Name(e), size);
  if (!withZone || !subzone || !e->parent)
    return true;
  // The copies are bounded by the space left, which is at least 1 for the terminator. A short
  // buffer cuts the text off: size 6 with "Abcd" and a zone "Xy" ends as "Abcd,".
  size_t used = strlen(buffer);
  YStrCopy(buffer + used, ", ", size - used);
  used = strlen(buffer);
  YStrCopy(buffer + used, Name(e->parent), size - used);
  return true;
}

void AreaListUpdate(const C3Vector& position, int32_t mapId, CMapEntity* entity) {
  YASSERTTEXT(entity, "worldObject");
  if (!entity)
    return;
  int32_t               inside  = CWorld::IsEntityInMapObj(entity) ? 1 : 0;
  uint32_t              area    = CWorld::GetAreaId(position.x, position.y);
  int32_t               zone    = (int32_t)(area >> 16), sub = (int32_t)(area & 0xFFFF);
  const AREAHASHOBJECT* entry   = AreaListFind(mapId, zone, sub);
  const char*           subText = nullptr;
  const char*           zoneText = nullptr;
  uint32_t              zoneId  = 0;
  // These are the outdoor names, used as they are outside and as a starting point inside. The zone
  // id stays that of the outdoor area even when a map object replaces the texts.
  if (entry && entry->parent) {
    subText  = Name(entry);
    zoneText = Name(entry->parent);
    zoneId   = (uint32_t)entry->parent->rec->m_ID;
  } else if (entry) {
    zoneText = Name(entry);
    zoneId   = (uint32_t)entry->rec->m_ID;
  }
  s_current.entry = entry;
  // Must run before s_current.inside is updated at the end, and so must the two update functions,
  // which compare with the previous state.
  if (inside != s_current.inside)
    SoundDebugRegisterChunkCommands(inside, (uint32_t)mapId);
  bool noSound = false;
  bool changed = inside ? UpdateInside(entity, &zoneText, &subText, &noSound)
                        : UpdateOutside(entry, mapId, zone, sub, &noSound);
  if (!changed)
    return;
  // The minimap shows the most specific name there is: the subzone, else the zone, else null.
  CGGameUI::SetMinimapZoneText(OrNone(subText) ? subText : OrNone(zoneText));
  CGGameUI::SetZoneText(zoneId, OrNone(zoneText), OrNone(subText));
  if (noSound) {
    SoundInterfaceSetZoneMusic(0);
    SoundInterfaceSetZoneAmbience(0, 0);
    SoundInterfaceSetDefaultReverb(inside);
  }
  s_current.inside = inside;
}

bool AreaListTestAreaFlag(CMapEntity* entity, int32_t mapId, const C3Vector& position) {
  if (CWorld::IsEntityInMapObj(entity)) {
    const QMOAreaTableRec* g = nullptr;
    const QMOAreaTableRec* w = nullptr;
    if (!CWorld::GetEntityMapObjAreaRecords(entity, &g, &w))
      return false;
    // A group record with bit 2 set decides alone: flags 3 give true and flags 2 give false,
    // whatever the other record says. Without that bit the group's own bit 1 is ignored and the
    // second record decides.
    if (g && (g->m_Flags & 2))
      return g->m_Flags & 1;
    return w && (w->m_Flags & 1);
  }
  uint32_t              area = CWorld::GetAreaId(position.x, position.y);
  const AREAHASHOBJECT* e    = AreaListFind(mapId, (int32_t)(area >> 16), (int32_t)(area & 0xFFFF));
  if (!e)
    return false;
  // Outdoors a subzone passes if either its own record or its zone's has the bit, so a subzone
  // cannot switch off what its zone sets.
  if (e->rec->m_Flags & 1)
    return true;
  return e->parent && (e->parent->rec->m_Flags & 1);
}
