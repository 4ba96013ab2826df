/*
 * Checks the tables that describe object update fields, and the functions that turn a type mask
 * into a level, a size and a section base. The fixture builds the tables before each test reads
 * them. Field numbers count from the start of the whole block, while descriptor offsets count from
 * the start of one section. Totals are in four-byte fields and bases in bytes, so a factor of 4
 * joins the two.
 */
#include "ObjectMgrClient/UpdateFields.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class UpdateFieldsTest : public testing::Test {
protected:
  void SetUp() override { UpdateFieldsBuildDescriptors(); }
};

// An offset is the field number less the start of its section: player 183 still lies in the unit
// section, 183 - 6 = 177, while 184 opens the player section at 0. A field of several slots
// repeats one row, so container 38 and 77 both give offset 2 and 40 fields.
TEST_F(UpdateFieldsTest, DescriptorRowsOfChosenFields) {
  struct Row {
    uint32_t    mask, field;
    const char* name;
    uint32_t    offset, fields, kind;
  } rows[] = {
    {TYPEMASK_PLAYER, 183, "UNIT_FIELD_PADDING", 177, 1, MIRROR_INT},
    {TYPEMASK_PLAYER, 184, "PLAYER_FIELD_INV_SLOT_1", 0, 46, MIRROR_GUID},
    {TYPEMASK_PLAYER, 633, "PLAYER_GUILD_TIMESTAMP", 449, 1, MIRROR_INT},
    {TYPEMASK_CONTAINER, 36, "CONTAINER_FIELD_NUM_SLOTS", 0, 1, MIRROR_INT},
    {TYPEMASK_CONTAINER, 37, "CONTAINER_ALIGN_PAD", 1, 1, MIRROR_BYTES},
    {TYPEMASK_CONTAINER, 38, "CONTAINER_FIELD_SLOT_1", 2, 40, MIRROR_GUID},
    {TYPEMASK_CONTAINER, 77, "CONTAINER_FIELD_SLOT_1", 2, 40, MIRROR_GUID},
    {TYPEMASK_CONTAINER, 35, "ITEM_FIELD_PAD", 29, 1, MIRROR_INT},
    {TYPEMASK_UNIT, 40, "UINT_FIELD_BASESTAT0", 34, 1, MIRROR_INT},
    {TYPEMASK_GAMEOBJECT, 19, "GAMEOBJECT_FACTION", 13, 1, MIRROR_INT},
    {TYPEMASK_DYNAMICOBJECT, 15, "DYNAMICOBJECT_PAD", 9, 1, MIRROR_BYTES},
    {TYPEMASK_CORPSE, 35, "CORPSE_FIELD_LEVEL", 29, 1, MIRROR_INT},
    {TYPEMASK_OBJECT, 4, "OBJECT_FIELD_SCALE_X", 4, 1, MIRROR_FLOAT},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.field);
    const MIRRORDESCRIPTOR* d = GetDescriptor(r.mask, r.field);
    EXPECT_STREQ(d->name, r.name);
    EXPECT_EQ(d->offset, r.offset);
    EXPECT_EQ(d->fields, r.fields);
    EXPECT_EQ(d->kind, r.kind);
  }
}

TEST_F(UpdateFieldsTest, AuraRangeIsFiftySixIdenticalRows) {
  for (uint32_t field = 56; field <= 111; ++field) {
    const MIRRORDESCRIPTOR& d = s_unitDescriptors[field];
    EXPECT_STREQ(d.name, "UNIT_FIELD_AURA");
    EXPECT_EQ(d.offset, 50u);
    EXPECT_EQ(d.fields, 56u);
  }
  EXPECT_STRNE(s_unitDescriptors[55].name, "UNIT_FIELD_AURA");
  EXPECT_STRNE(s_unitDescriptors[112].name, "UNIT_FIELD_AURA");
  EXPECT_DEATH(GetDescriptor(TYPEMASK_ITEM, 36), "blockID < \\(sizeof\\(s_itemDescriptors\\)");
}

TEST_F(UpdateFieldsTest, MappingsByMask) {
  struct Row {
    uint32_t mask, level, total, base;
  } rows[] = {
    {0x01, 0, 6, 0},  {0x03, 1, 36, 24},  {0x07, 2, 78, 144}, {0x09, 3, 184, 24},
    {0x19, 4, 634, 736}, {0x21, 5, 20, 24}, {0x41, 6, 16, 24}, {0x81, 7, 36, 24},
  };
  // A base is the field total of the section below times 4: 36 item fields put the container at
  // 144, and 184 unit fields put the player at 736.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mask);
    EXPECT_EQ(ClntObjMgrTypeIndex(r.mask), r.level);
    EXPECT_EQ(ClntObjMgrTotalFields(r.mask), r.total);
    EXPECT_EQ(ClntObjMgrSectionBase(r.level), r.base);
    EXPECT_EQ(ClntObjMgrSectionSize(r.level), r.total);
    // The last field of the block is in the type's own section, one past it in none.
    EXPECT_EQ(ClntObjMgrFieldSection(r.total * 4 - 4, r.mask), r.level);
    EXPECT_EQ(ClntObjMgrFieldSection(r.total * 4, r.mask), TYPE_LEVEL_NONE);
  }
  // Byte 144 is field 36, past the end of an item but the first of a container's own section.
  EXPECT_EQ(ClntObjMgrFieldSection(144, TYPEMASK_ITEM), TYPE_LEVEL_NONE);
  EXPECT_EQ(ClntObjMgrFieldSection(144, TYPEMASK_CONTAINER), 2u);
  EXPECT_EQ(ClntObjMgrFieldSection(23, TYPEMASK_PLAYER), 0u);
  EXPECT_EQ(ClntObjMgrNextLevel(TYPEMASK_PLAYER, 3), 4u);
  EXPECT_EQ(ClntObjMgrNextLevel(TYPEMASK_UNIT, 4), TYPE_LEVEL_NONE);
  EXPECT_DEATH(ClntObjMgrTypeIndex(0x05), "0");
}

TEST_F(UpdateFieldsTest, FieldWalkFindsEachFieldsLevelAndSectionIndex) {
  struct Row {
    uint32_t mask, field, level, start;
  } rows[] = {
    {TYPEMASK_PLAYER, 5, 0, 0},   {TYPEMASK_PLAYER, 6, 3, 6},     {TYPEMASK_PLAYER, 183, 3, 6},
    {TYPEMASK_PLAYER, 184, 4, 184}, {TYPEMASK_CONTAINER, 36, 2, 36}, {TYPEMASK_CONTAINER, 35, 1, 6},
    {TYPEMASK_CORPSE, 6, 7, 6},
  };
  for (const Row& r : rows) {
    CFieldWalk walk(r.mask);
    // The walk keeps its level and section start between calls, so it is stepped through each
    // field from 0. At player 184 it goes from level 3, start 6, to level 4, start 184.
    for (uint32_t f = 0; f <= r.field; ++f)
      walk.Advance(f);
    EXPECT_EQ(walk.m_level, r.level) << r.field;
    EXPECT_EQ(walk.m_sectionStart, r.start) << r.field;
  }
}

}  // namespace
