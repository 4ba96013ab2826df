// GameObjectDefs: the fixed table of game-object types and their properties. A game object's
// query record carries a type id and ten data values; the i-th property of a type's list is kept
// in the record's i-th data value. Each property also has a value kind and, per type, a value
// description (choices of a true/false property, or range, increment and default of a number)
// for tools that edit game objects. Constant data, built at compile time.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------------------------------
constexpr int32_t NUM_PROP                = 38;
constexpr int32_t NUM_GAMEOBJECT_TYPE     = 19;
constexpr int32_t MAX_GAMEOBJECT_PROPS    = 10;   // data values of a query record

enum GAMEOBJECT_PROP : int32_t {
  GOPROP_TYPE, GOPROP_STARTOPEN, GOPROP_STARTDESTROYED, GOPROP_AUTOCLOSE, GOPROP_OPEN, GOPROP_QUESTLIST,
  GOPROP_CHESTLOOT, GOPROP_CHESTRESTOCKTIME, GOPROP_CONSUMABLE, GOPROP_CHARGES, GOPROP_SPELL,
  GOPROP_CHAIRSLOTS, GOPROP_CHAIRHEIGHT, GOPROP_LOOTEDEVENT, GOPROP_SPELLFOCUSTYPE, GOPROP_PAGEID,
  GOPROP_LANGUAGE, GOPROP_PAGEMATERIAL, GOPROP_HIGHLIGHT, GOPROP_FLOATINGTOOLTIP, GOPROP_QUESTID,
  GOPROP_EVENTID, GOPROP_CUSTOMANIM, GOPROP_COOLDOWN, GOPROP_RADIUS, GOPROP_MINRESTOCK, GOPROP_MAXRESTOCK,
  GOPROP_DAMAGEMIN, GOPROP_DAMAGEMAX, GOPROP_DAMAGESCHOOL, GOPROP_LINKEDTRAP, GOPROP_TRAPLEVEL,
  GOPROP_STARTDELAY, GOPROP_CAMERA, GOPROP_CASTERS, GOPROP_TAXIPATHID1, GOPROP_TAXIPATHID2, GOPROP_MOVESPEED,
};

enum GAMEOBJECT_TYPE : int32_t {
  GAMEOBJECT_TYPE_DOOR, GAMEOBJECT_TYPE_BUTTON, GAMEOBJECT_TYPE_QUESTGIVER, GAMEOBJECT_TYPE_CHEST,
  GAMEOBJECT_TYPE_BINDER, GAMEOBJECT_TYPE_GENERIC, GAMEOBJECT_TYPE_TRAP, GAMEOBJECT_TYPE_CHAIR,
  GAMEOBJECT_TYPE_SPELL_FOCUS, GAMEOBJECT_TYPE_TEXT, GAMEOBJECT_TYPE_GOOBER, GAMEOBJECT_TYPE_TRANSPORT,
  GAMEOBJECT_TYPE_AREADAMAGE, GAMEOBJECT_TYPE_CAMERA, GAMEOBJECT_TYPE_MAP_OBJECT, GAMEOBJECT_TYPE_MO_TRANSPORT,
  GAMEOBJECT_TYPE_DUEL_FLAG, GAMEOBJECT_TYPE_FISHINGNODE, GAMEOBJECT_TYPE_RITUAL,
};

// ---- value descriptions --------------------------------------------------------------------------
struct GameObjectBoolInfo {
  int32_t             numChoices;        // 2
  const char* const*  choices;           // "false", "true"
  int32_t             defaultChoice;
};

struct GameObjectNumberInfo {
  float               minimum;
  float               maximum;
  float               increment;
  float               defaultValue;
};

// A true/false property has `boolean`, a number property `number`; the other pointer is null.
struct GameObjectValueInfo {
  const GameObjectBoolInfo*   boolean;
  const GameObjectNumberInfo* number;
};

// ---- queries -------------------------------------------------------------------------------------
// Negative or too large ids are assertion failures; the name queries then answer null.
const char*                GameObjectPropName     (int32_t propId);
// First match ignoring case; -1 when none.
int32_t                    GameObjectPropByName   (const char* name);
int32_t                    GameObjectPropKind     (int32_t propId);
int32_t                    GameObjectPropFlag     (int32_t propId);
const char*                GameObjectTypeName     (int32_t typeId);
int32_t                    GameObjectTypeByName   (const char* name);
int32_t                    GameObjectNumProps     (int32_t typeId);
int32_t                    GameObjectPropId       (int32_t typeId, int32_t propNum);
// The data value holding the property; -1 for a type of 19 or more, a property of 38 or more,
// or a type that does not list it. Negative ids are assertion failures.
int32_t                    GameObjectPropIndex    (int32_t typeId, int32_t propId);
const GameObjectValueInfo* GameObjectPropValueInfo(int32_t typeId, int32_t propNum);
