/*
 * Answers lookups on fixed tables that tie each game-object type to an ordered list of properties,
 * and each entry of that list to a value description. Numeric ids index the two main tables
 * directly, so their rows must follow the enums in the header, while names are found by a linear
 * search. A type row points at two parallel arrays, so one position number selects both a property
 * id and its description. GameObjectPropIndex turns a property id into that position, which
 * GameObjectPropValueInfo then accepts. The tables are constants, so no set-up call is needed.
 */
#include "Common/GameObjectDefs/GameObjectDefs.h"

#include "YErr.h"
#include "YStr.h"

namespace {

struct PropInfo {
  const char*         name;
  // Kind 1 marks the true/false properties and kind 2 is shared by many numbers; others have a
  // kind of their own, such as 3 for autoClose and 5 for open. No row uses 4.
  int32_t             kind;
  // Set to 1 for "type" and for the rows of kind 1, and to 0 for the rest.
  int32_t             flag;
};

// Indexed by GOPROP value, so a new property needs its row at the same place as its enumerator.
// Too few rows would still compile, leaving null names at the end for the name search to pass to
// YStrCmpI.
constexpr PropInfo s_propInfo[NUM_PROP] = {
  {"type", 0, 1},              {"startOpen", 1, 1},        {"startDestroyed", 1, 1},   {"autoClose", 3, 0},
  {"open", 5, 0},              {"questList", 6, 0},        {"chestLoot", 7, 0},        {"chestRestockTime", 2, 0},
  {"consumable", 1, 1},        {"charges", 2, 0},          {"spell", 8, 0},            {"chairslots", 2, 0},
  {"chairheight", 2, 0},       {"lootedEvent", 2, 0},      {"spellFocusType", 2, 0},   {"pageID", 9, 0},
  {"language", 2, 0},          {"pageMaterial", 10, 0},    {"highlight", 1, 1},        {"floatingTooltip", 1, 1},
  {"questID", 2, 0},           {"eventID", 2, 0},          {"customAnim", 2, 0},       {"cooldown", 2, 0},
  {"radius", 2, 0},            {"minRestock", 2, 0},       {"maxRestock", 2, 0},       {"damageMin", 2, 0},
  {"damageMax", 2, 0},         {"damageSchool", 2, 0},     {"linkedTrap", 11, 0},      {"trapLevel", 2, 0},
  {"startDelay", 2, 0},        {"camera", 12, 0},          {"casters", 2, 0},          {"taxiPathID1", 2, 0},
  {"taxiPathID2", 2, 0},       {"moveSpeed", 2, 0},
};

// ---- value descriptions: one record per distinct description, shared by every row that has it ----
constexpr const char* s_boolChoices[2] = {"false", "true"};
// The last value is an index into s_boolChoices, so 0 selects "false" and 1 selects "true".
constexpr GameObjectBoolInfo s_boolFalse = {2, s_boolChoices, 0};
constexpr GameObjectBoolInfo s_boolTrue  = {2, s_boolChoices, 1};

constexpr GameObjectNumberInfo s_id        = {0.0f, 65535.0f, 1.0f, 0.0f};     // a plain id or count
// Has the range and default of s_id but an increment of 0.
constexpr GameObjectNumberInfo s_fixedId   = {0.0f, 65535.0f, 0.0f, 0.0f};
constexpr GameObjectNumberInfo s_autoClose = {0.0f, 65535.0f, 0.1f, 3.0f};
constexpr GameObjectNumberInfo s_restock   = {0.0f, 1800000.0f, 1.0f, 30.0f};
// The three radius records share range and increment and differ only in default: 0 for a trap, 3
// for areaDamage, 10 for spellFocus.
constexpr GameObjectNumberInfo s_radius0   = {0.0f, 50.0f, 1.0f, 0.0f};
constexpr GameObjectNumberInfo s_radius3   = {0.0f, 50.0f, 1.0f, 3.0f};
constexpr GameObjectNumberInfo s_radius10  = {0.0f, 50.0f, 1.0f, 10.0f};
constexpr GameObjectNumberInfo s_charges   = {0.0f, 65535.0f, 1.0f, 1.0f};
constexpr GameObjectNumberInfo s_oneToFive = {1.0f, 5.0f, 1.0f, 1.0f};
constexpr GameObjectNumberInfo s_height    = {0.0f, 2.0f, 1.0f, 1.0f};
constexpr GameObjectNumberInfo s_page      = {0.0f, 10000.0f, 1.0f, 0.0f};
// The only range here that reaches below zero: -1 is accepted, though the default is 0.
constexpr GameObjectNumberInfo s_questId   = {-1.0f, 65535.0f, 1.0f, 0.0f};
constexpr GameObjectNumberInfo s_anim      = {0.0f, 4.0f, 1.0f, 0.0f};
constexpr GameObjectNumberInfo s_speed     = {1.0f, 60.0f, 1.0f, 1.0f};
constexpr GameObjectNumberInfo s_spell     = {1.0f, 65536.0f, 1.0f, 1.0f};

// The lists below hold addresses of these wrappers, so editing a shared one such as v_id changes
// every type that refers to it.
constexpr GameObjectValueInfo v_false     = {&s_boolFalse, nullptr};
constexpr GameObjectValueInfo v_true      = {&s_boolTrue, nullptr};
constexpr GameObjectValueInfo v_id        = {nullptr, &s_id};
constexpr GameObjectValueInfo v_fixedId   = {nullptr, &s_fixedId};
constexpr GameObjectValueInfo v_autoClose = {nullptr, &s_autoClose};
constexpr GameObjectValueInfo v_restock   = {nullptr, &s_restock};
constexpr GameObjectValueInfo v_radius0   = {nullptr, &s_radius0};
constexpr GameObjectValueInfo v_radius3   = {nullptr, &s_radius3};
constexpr GameObjectValueInfo v_radius10  = {nullptr, &s_radius10};
constexpr GameObjectValueInfo v_charges   = {nullptr, &s_charges};
constexpr GameObjectValueInfo v_oneToFive = {nullptr, &s_oneToFive};
constexpr GameObjectValueInfo v_height    = {nullptr, &s_height};
constexpr GameObjectValueInfo v_page      = {nullptr, &s_page};
constexpr GameObjectValueInfo v_questId   = {nullptr, &s_questId};
constexpr GameObjectValueInfo v_anim      = {nullptr, &s_anim};
constexpr GameObjectValueInfo v_speed     = {nullptr, &s_speed};
constexpr GameObjectValueInfo v_spell     = {nullptr, &s_spell};

// ---- the types -------------------------------------------------------------------------------------
struct TypeInfo {
  const char*                       name;
  int32_t                           numProperties;
  // The position in this list is also the data value's number, so inserting or reordering entries
  // changes which data value a property is read from.
  const int32_t*                    props;
  // Parallel to props: values[i] describes props[i], so both lists must be edited together.
  const GameObjectValueInfo* const* values;
};

constexpr int32_t s_doorProps[] = {GOPROP_STARTOPEN, GOPROP_OPEN, GOPROP_AUTOCLOSE};
constexpr const GameObjectValueInfo* s_doorValues[] = {&v_false, &v_id, &v_autoClose};
constexpr int32_t s_questGiverProps[] = {GOPROP_OPEN, GOPROP_QUESTLIST, GOPROP_PAGEMATERIAL};
constexpr const GameObjectValueInfo* s_questGiverValues[] = {&v_fixedId, &v_id, &v_id};
constexpr int32_t s_chestProps[] = {GOPROP_OPEN, GOPROP_CHESTLOOT, GOPROP_CHESTRESTOCKTIME, GOPROP_CONSUMABLE,
                                    GOPROP_MINRESTOCK, GOPROP_MAXRESTOCK, GOPROP_LOOTEDEVENT, GOPROP_LINKEDTRAP};
constexpr const GameObjectValueInfo* s_chestValues[] = {&v_fixedId, &v_id, &v_restock, &v_false,
                                                        &v_id,      &v_id, &v_id,      &v_fixedId};
constexpr int32_t s_genericProps[] = {GOPROP_FLOATINGTOOLTIP, GOPROP_HIGHLIGHT};
constexpr const GameObjectValueInfo* s_genericValues[] = {&v_false, &v_true};
constexpr int32_t s_trapProps[] = {GOPROP_OPEN,    GOPROP_TRAPLEVEL, GOPROP_RADIUS,    GOPROP_SPELL,
                                   GOPROP_CHARGES, GOPROP_COOLDOWN,  GOPROP_AUTOCLOSE, GOPROP_STARTDELAY};
// autoClose takes the plain v_id here, with default 0 and increment 1, whereas door and goober use
// v_autoClose with default 3 and increment 0.1.
constexpr const GameObjectValueInfo* s_trapValues[] = {&v_fixedId, &v_fixedId, &v_radius0, &v_fixedId,
                                                       &v_charges, &v_id,      &v_id,      &v_id};
constexpr int32_t s_chairProps[] = {GOPROP_CHAIRSLOTS, GOPROP_CHAIRHEIGHT};
constexpr const GameObjectValueInfo* s_chairValues[] = {&v_oneToFive, &v_height};
constexpr int32_t s_spellFocusProps[] = {GOPROP_SPELLFOCUSTYPE, GOPROP_RADIUS, GOPROP_LINKEDTRAP};
constexpr const GameObjectValueInfo* s_spellFocusValues[] = {&v_fixedId, &v_radius10, &v_fixedId};
constexpr int32_t s_textProps[] = {GOPROP_PAGEID, GOPROP_LANGUAGE, GOPROP_PAGEMATERIAL};
constexpr const GameObjectValueInfo* s_textValues[] = {&v_page, &v_page, &v_id};
// Ten entries, which fills MAX_GAMEOBJECT_PROPS; an eleventh would have no data value to live in.
constexpr int32_t s_gooberProps[] = {GOPROP_OPEN,     GOPROP_QUESTID,    GOPROP_EVENTID,  GOPROP_AUTOCLOSE,
                                     GOPROP_CUSTOMANIM, GOPROP_CONSUMABLE, GOPROP_COOLDOWN, GOPROP_PAGEID,
                                     GOPROP_LANGUAGE, GOPROP_PAGEMATERIAL};
constexpr const GameObjectValueInfo* s_gooberValues[] = {&v_id,   &v_questId, &v_id,   &v_autoClose, &v_anim,
                                                         &v_false, &v_id,     &v_page, &v_page,      &v_id};
constexpr int32_t s_areaDamageProps[] = {GOPROP_OPEN,      GOPROP_RADIUS,       GOPROP_DAMAGEMIN,
                                         GOPROP_DAMAGEMAX, GOPROP_DAMAGESCHOOL, GOPROP_AUTOCLOSE};
constexpr const GameObjectValueInfo* s_areaDamageValues[] = {&v_fixedId, &v_radius3, &v_id, &v_id, &v_id, &v_id};
constexpr int32_t s_cameraProps[] = {GOPROP_OPEN, GOPROP_CAMERA, GOPROP_EVENTID};
constexpr const GameObjectValueInfo* s_cameraValues[] = {&v_id, &v_id, &v_id};
constexpr int32_t s_moTransportProps[] = {GOPROP_TAXIPATHID1, GOPROP_TAXIPATHID2, GOPROP_MOVESPEED};
constexpr const GameObjectValueInfo* s_moTransportValues[] = {&v_id, &v_id, &v_speed};
constexpr int32_t s_ritualProps[] = {GOPROP_CASTERS, GOPROP_SPELL};
constexpr const GameObjectValueInfo* s_ritualValues[] = {&v_oneToFive, &v_spell};

// Pastes the list name into s_...Props and s_...Values. The count comes from the property list
// alone, so a shorter value list would be read past its end.
#define GO_TYPE(name, list) {name, (int32_t)(sizeof(s_##list##Props) / sizeof(int32_t)), s_##list##Props, s_##list##Values}
#define GO_EMPTY(name)      {name, 0, nullptr, nullptr}

// Indexed by GAMEOBJECT_TYPE, so row order must match that enum. "door" and "button" share one
// pair of lists, and a change to it affects both.
constexpr TypeInfo s_objectInfo[NUM_GAMEOBJECT_TYPE] = {
  GO_TYPE("door", door),         GO_TYPE("button", door),        GO_TYPE("questgiver", questGiver),
  GO_TYPE("chest", chest),       GO_EMPTY("binder"),             GO_TYPE("generic", generic),
  GO_TYPE("trap", trap),         GO_TYPE("chair", chair),        GO_TYPE("spellFocus", spellFocus),
  GO_TYPE("text", text),         GO_TYPE("goober", goober),      GO_EMPTY("transport"),
  GO_TYPE("areaDamage", areaDamage), GO_TYPE("camera", camera),  GO_EMPTY("mapobject"),
  GO_TYPE("moTransport", moTransport), GO_EMPTY("duelFlag"),     GO_EMPTY("fishingNode"),
  GO_TYPE("ritual", ritual),
};

// Compares element counts, since the value lists hold pointers and the property lists hold
// int32_t. It proves equal length, not that each description suits its property.
static_assert(sizeof(s_doorProps) / sizeof(int32_t) == sizeof(s_doorValues) / sizeof(void*));
static_assert(sizeof(s_chestProps) / sizeof(int32_t) == sizeof(s_chestValues) / sizeof(void*));
static_assert(sizeof(s_trapProps) / sizeof(int32_t) == sizeof(s_trapValues) / sizeof(void*));
static_assert(sizeof(s_gooberProps) / sizeof(int32_t) == sizeof(s_gooberValues) / sizeof(void*));
static_assert(sizeof(s_areaDamageProps) / sizeof(int32_t) == sizeof(s_areaDamageValues) / sizeof(void*));
// Guards the row order: if moTransport slipped from its enum position, the third property found
// there would not be moveSpeed and the build would stop.
static_assert(s_objectInfo[GAMEOBJECT_TYPE_MO_TRANSPORT].props[2] == GOPROP_MOVESPEED);

// These checks are used as conditions, so a failed one also selects the caller's fallback result.
#define CHECK_PROP(id)  YASSERTTEXT((id) >= 0 && (id) < NUM_PROP, "propId >= 0 && propId < NUM_PROP")
#define CHECK_TYPE(id)  YASSERTTEXT((id) >= 0 && (id) < NUM_GAMEOBJECT_TYPE, \
                                    "typeId >= 0 && typeId < NUM_GAMEOBJECT_TYPE")
// Reads s_objectInfo[t], so the type must be checked first; callers rely on || stopping early. For
// a type without properties every n fails, which keeps its null lists from being indexed.
#define CHECK_NUM(t, n) YASSERTTEXT((n) >= 0 && (n) < s_objectInfo[t].numProperties, \
                                    "propNum >= 0 && propNum < s_objectInfo[typeId].numProperties")

}  // namespace

const char* GameObjectPropName(int32_t propId) { return CHECK_PROP(propId) ? s_propInfo[propId].name : nullptr; }

int32_t GameObjectPropByName(const char* name) {
  // A null name is an ordinary miss here, not an assertion failure.
  if (!name)
    return -1;
  for (int32_t id = 0; id < NUM_PROP; ++id)
    if (!YStrCmpI(s_propInfo[id].name, name, YSTR_NOBOUND))
      return id;
  return -1;
}

// The fallback is -1 because 0 is a real kind, that of "type".
int32_t GameObjectPropKind(int32_t propId) { return CHECK_PROP(propId) ? s_propInfo[propId].kind : -1; }
int32_t GameObjectPropFlag(int32_t propId) { return CHECK_PROP(propId) ? s_propInfo[propId].flag : 0; }

const char* GameObjectTypeName(int32_t typeId) { return CHECK_TYPE(typeId) ? s_objectInfo[typeId].name : nullptr; }

int32_t GameObjectTypeByName(const char* name) {
  if (!name)
    return -1;
  for (int32_t id = 0; id < NUM_GAMEOBJECT_TYPE; ++id)
    if (!YStrCmpI(s_objectInfo[id].name, name, YSTR_NOBOUND))
      return id;
  return -1;
}

// A bad type gives 0, the same answer as a valid type with no properties, such as "binder".
int32_t GameObjectNumProps(int32_t typeId) { return CHECK_TYPE(typeId) ? s_objectInfo[typeId].numProperties : 0; }

int32_t GameObjectPropId(int32_t typeId, int32_t propNum) {
  if (!CHECK_TYPE(typeId) || !CHECK_NUM(typeId, propNum))
    return -1;
  // The inverse of GameObjectPropIndex: for a trap (6), position 3 gives GOPROP_SPELL (10), and
  // looking up 10 for type 6 gives 3 again.
  return s_objectInfo[typeId].props[propNum];
}

int32_t GameObjectPropIndex(int32_t typeId, int32_t propId) {
  YASSERTTEXT(typeId >= 0, "typeId >= 0");
  YASSERTTEXT(propId >= 0, "propId >= 0");
  // Negative ids are tested again so that they return -1 after the assertions above. Ids past the
  // end get the same answer without asserting.
  if (typeId < 0 || propId < 0 || typeId >= NUM_GAMEOBJECT_TYPE || propId >= NUM_PROP)
    return -1;
  const TypeInfo& type = s_objectInfo[typeId];
  // The position depends on the type: radius is at 2 for a trap but at 1 for areaDamage. Types
  // without properties skip the loop and miss.
  for (int32_t i = 0; i < type.numProperties; ++i)
    if (type.props[i] == propId)
      return i;
  return -1;
}

const GameObjectValueInfo* GameObjectPropValueInfo(int32_t typeId, int32_t propNum) {
  if (!CHECK_TYPE(typeId) || !CHECK_NUM(typeId, propNum))
    return nullptr;
  // Takes a position, not a property id. For a trap, position 4 is charges and yields the range
  // 1-based default record: 0 to 65535, default 1.
  return s_objectInfo[typeId].values[propNum];
}
