// UpdateFields: the object types, the layout of each type's block of 32-bit update fields, the
// descriptor tables that name every field, and the mappings between type masks, type levels,
// field indices and byte offsets that the object manager walks the blocks with.
//
// A field block is the sections of a type's chain in order from the base (object, item,
// container; object, unit, player; object and one other section for the rest). Field i is word i
// of the block. A type level is the index of a section: 0 object .. 7 corpse, 8 none.
#pragma once

#include <cstdint>

// ---- object types ------------------------------------------------------------------------------
constexpr uint32_t NUM_CLIENT_OBJECT_TYPES = 8;

enum OBJECT_TYPE_ID : uint32_t {
  ID_OBJECT        = 0,
  ID_ITEM          = 1,
  ID_CONTAINER     = 2,
  ID_UNIT          = 3,
  ID_PLAYER        = 4,
  ID_GAMEOBJECT    = 5,
  ID_DYNAMICOBJECT = 6,
  ID_CORPSE        = 7,
};

// One bit per class of a type's chain.
constexpr uint32_t TYPE_OBJECT        = 0x01;
constexpr uint32_t TYPE_ITEM          = 0x02;
constexpr uint32_t TYPE_CONTAINER     = 0x04;
constexpr uint32_t TYPE_UNIT          = 0x08;
constexpr uint32_t TYPE_PLAYER        = 0x10;
constexpr uint32_t TYPE_GAMEOBJECT    = 0x20;
constexpr uint32_t TYPE_DYNAMICOBJECT = 0x40;
constexpr uint32_t TYPE_CORPSE        = 0x80;
constexpr uint32_t HIER_TYPE_UNIT     = TYPE_UNIT;

constexpr uint32_t TYPEMASK_OBJECT        = 0x01;
constexpr uint32_t TYPEMASK_ITEM          = 0x03;
constexpr uint32_t TYPEMASK_CONTAINER     = 0x07;
constexpr uint32_t TYPEMASK_UNIT          = 0x09;
constexpr uint32_t TYPEMASK_PLAYER        = 0x19;
constexpr uint32_t TYPEMASK_GAMEOBJECT    = 0x21;
constexpr uint32_t TYPEMASK_DYNAMICOBJECT = 0x41;
constexpr uint32_t TYPEMASK_CORPSE        = 0x81;

constexpr uint32_t TYPE_LEVEL_NONE = 8;

// ---- sections (fields of each type's own section) ------------------------------------------------
constexpr uint32_t CGObjectData_Fields        = 6;
constexpr uint32_t CGItemData_Fields          = 30;
constexpr uint32_t CGContainerData_Fields     = 42;
constexpr uint32_t CGUnitData_Fields          = 178;
constexpr uint32_t CGPlayerData_Fields        = 450;
constexpr uint32_t CGGameObjectData_Fields    = 14;
constexpr uint32_t CGDynamicObjectData_Fields = 10;
constexpr uint32_t CGCorpseData_Fields        = 30;

// The largest block (a player's) and the mask words that cover it.
constexpr uint32_t OBJMGR_MAX_FIELDS     = 634;
constexpr uint32_t OBJMGR_MAX_MASK_WORDS = 20;
static_assert(OBJMGR_MAX_MASK_WORDS == (OBJMGR_MAX_FIELDS + 31) / 32);

// ---- fields the client names -------------------------------------------------------------------
constexpr uint32_t OBJECT_FIELD_GUID    = 0;   // two words, low first
constexpr uint32_t OBJECT_FIELD_TYPE    = 2;
constexpr uint32_t OBJECT_FIELD_ENTRY   = 3;
constexpr uint32_t OBJECT_FIELD_SCALE_X = 4;
constexpr uint32_t UNIT_FIELD_CHARM     = 6 + 0;    // two words, low first
constexpr uint32_t UNIT_FIELD_SUMMON    = 6 + 2;    // two words, low first
constexpr uint32_t UNIT_FIELD_TARGET    = 6 + 10;
constexpr uint32_t UNIT_FIELD_HEALTH    = 6 + 16;
constexpr uint32_t UNIT_FIELD_LEVEL     = 6 + 26;
constexpr uint32_t UNIT_FIELD_BYTES_0   = 6 + 28;   // race, class, sex
constexpr uint32_t UNIT_FIELD_AURA      = 6 + 50;
constexpr uint32_t UNIT_AURA_SLOTS      = 56;
constexpr uint32_t UNIT_FIELD_FLAGS     = 6 + 48;
constexpr uint32_t UNIT_FIELD_CHANNEL_OBJECT = 6 + 14;
constexpr uint32_t UNIT_FIELD_CHARMEDBY = 6 + 4;
constexpr uint32_t UNIT_FIELD_SUMMONEDBY = 6 + 6;
constexpr uint32_t UNIT_FIELD_CREATEDBY = 6 + 8;
constexpr uint32_t UNIT_FIELD_MAXHEALTH = 6 + 21;
constexpr uint32_t UNIT_FIELD_FACTIONTEMPLATE = 6 + 27;
constexpr uint32_t UNIT_FIELD_RESISTANCES = 6 + 136;
constexpr uint32_t UNIT_FIELD_DISPLAYID = 6 + 145;
constexpr uint32_t UNIT_FIELD_MOUNTDISPLAYID = 6 + 146;
constexpr uint32_t UNIT_FIELD_BYTES_1   = 6 + 166;   // stand state, NPC flags, form, sheath state
constexpr uint32_t UNIT_DYNAMIC_FLAGS   = 6 + 171;
constexpr uint32_t UNIT_MOD_CAST_SPEED  = 6 + 174;

// ---- descriptors ---------------------------------------------------------------------------------
enum MIRRORKIND : uint32_t {
  MIRROR_INT   = 1,
  MIRROR_TWO16 = 2,
  MIRROR_FLOAT = 3,
  MIRROR_GUID  = 4,
  MIRROR_BYTES = 5,
};

struct MIRRORDESCRIPTOR {
  const char*       name;
  uint32_t          offset;   // first field of the range, from the start of its own section
  uint32_t          fields;   // fields in the range
  uint32_t          kind;     // MIRRORKIND
  uint32_t          flags;    // carried as data; the client never tests them
};

extern MIRRORDESCRIPTOR s_objDescriptors[6];
extern MIRRORDESCRIPTOR s_itemDescriptors[36];
extern MIRRORDESCRIPTOR s_containerDescriptors[78];
extern MIRRORDESCRIPTOR s_unitDescriptors[184];
extern MIRRORDESCRIPTOR s_playerDescriptors[634];
extern MIRRORDESCRIPTOR s_gameObjectDescriptors[20];
extern MIRRORDESCRIPTOR s_dynamicObjectDescriptors[16];
extern MIRRORDESCRIPTOR s_corpseDescriptors[36];

// Expands the source rows into the eight tables (every field of a range gets the range's row).
void                    UpdateFieldsBuildDescriptors();
// The row of a field; an index past the type's total or an unknown mask is fatal.
const MIRRORDESCRIPTOR* GetDescriptor               (uint32_t typeMask, uint32_t field);

// ---- mappings ------------------------------------------------------------------------------------
// Type id 0-7 -> its mask; 0 for another id.
uint32_t    ClntObjMgrTypeMaskOf    (uint32_t typeId);
// The mask is one of the eight.
bool        ClntObjMgrIsTypeMask    (uint32_t typeMask);
// Mask -> level of the type's own section; an unknown mask is fatal.
uint32_t    ClntObjMgrTypeIndex     (uint32_t typeMask);
// Mask -> fields of the whole block; an unknown mask is fatal.
uint32_t    ClntObjMgrTotalFields   (uint32_t typeMask);
// The level after level along the mask's chain; TYPE_LEVEL_NONE at its end.
uint32_t    ClntObjMgrNextLevel     (uint32_t typeMask, uint32_t level);
// Level -> byte offset of its section in the block (0 for a level past the table).
uint32_t    ClntObjMgrSectionBase   (uint32_t level);
// Level -> fields of its chain up to and including it (0 for a level past the table).
uint32_t    ClntObjMgrSectionSize   (uint32_t level);
// Byte offset in the block -> level of its section for that mask; TYPE_LEVEL_NONE past the block.
uint32_t    ClntObjMgrFieldSection  (uint32_t byteOffset, uint32_t typeMask);
// The class name of the field-count checks ("CGUnit"), or null for an unknown mask.
const char* ClntObjMgrCheckName     (uint32_t typeMask);

// The walk over a block's fields: Advance(i) before field i keeps the level and the index of the
// level's own section.
struct CFieldWalk {
  explicit          CFieldWalk(uint32_t typeMask) : m_mask(typeMask) {}
  void              Advance(uint32_t field) {
    while (field >= m_levelEnd && m_level != TYPE_LEVEL_NONE) {
      m_sectionStart = m_levelEnd;
      m_level        = ClntObjMgrNextLevel(m_mask, m_level);
      m_levelEnd     = ClntObjMgrSectionSize(m_level);
    }
  }
  uint32_t          m_mask;
  uint32_t          m_level        = 0;
  uint32_t          m_sectionStart = 0;
  uint32_t          m_levelEnd     = CGObjectData_Fields;
};
