// The type and property table: data order of the properties, names ignoring case, shared value
// descriptions and the assertions on negative ids.
#include "Common/GameObjectDefs/GameObjectDefs.h"

#include <gtest/gtest.h>

// Checks the lookups between object types, their properties and the descriptions of property
// values. A property has a global id and, within a type, a position in that type's data; the tests
// go from id to position and back, and from names to ids. Lookups that find nothing answer -1,
// while ids outside what a function accepts stop the program.
TEST(GameObjectDefs, PropertyIndicesFollowEachTypesDataOrder) {
  struct Row {
    int32_t type, prop, index;
  };
  // Index -1 means the type lacks the property. The last two rows show that PropIndex also answers
  // -1 for ids that are too large, such as type 19, and does not assert.
  const Row rows[] = {
    {GAMEOBJECT_TYPE_CHAIR, GOPROP_CHAIRSLOTS, 0},       {GAMEOBJECT_TYPE_CHAIR, GOPROP_CHAIRHEIGHT, 1},
    {GAMEOBJECT_TYPE_MO_TRANSPORT, GOPROP_MOVESPEED, 2}, {GAMEOBJECT_TYPE_BINDER, GOPROP_OPEN, -1},
    {GAMEOBJECT_TYPE_DOOR, GOPROP_AUTOCLOSE, 2},         {GAMEOBJECT_TYPE_CHEST, GOPROP_LINKEDTRAP, 7},
    {GAMEOBJECT_TYPE_GOOBER, GOPROP_PAGEMATERIAL, 9},    {GAMEOBJECT_TYPE_TRAP, GOPROP_STARTDELAY, 7},
    {GAMEOBJECT_TYPE_GENERIC, GOPROP_HIGHLIGHT, 1},      {GAMEOBJECT_TYPE_DOOR, GOPROP_CHAIRSLOTS, -1},
    {19, GOPROP_OPEN, -1},                               {GAMEOBJECT_TYPE_DOOR, 38, -1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(GameObjectPropIndex(r.type, r.prop), r.index) << r.type << " " << r.prop;
  // Position to id and back must return the same position, which would also fail if a type listed
  // one property twice. Types without properties skip the inner loop.
  for (int32_t type = 0; type < NUM_GAMEOBJECT_TYPE; ++type)
    for (int32_t n = 0; n < GameObjectNumProps(type); ++n)
      EXPECT_EQ(GameObjectPropIndex(type, GameObjectPropId(type, n)), n) << type;
}

TEST(GameObjectDefs, NamesAreFoundIgnoringCase) {
  EXPECT_EQ(GameObjectTypeByName("MOTRANSPORT"), 15);
  EXPECT_EQ(GameObjectTypeByName("motransport"), 15);
  EXPECT_EQ(GameObjectTypeByName("moTransport"), 15);
  EXPECT_EQ(GameObjectTypeByName("ritual"), 18);
  EXPECT_EQ(GameObjectTypeByName("boat"), -1);
  EXPECT_EQ(GameObjectPropByName("CHAIRSLOTS"), GOPROP_CHAIRSLOTS);
  EXPECT_EQ(GameObjectPropByName("nothing"), -1);
  EXPECT_STREQ(GameObjectTypeName(GAMEOBJECT_TYPE_FISHINGNODE), "fishingNode");
  EXPECT_STREQ(GameObjectPropName(GOPROP_TAXIPATHID2), "taxiPathID2");
  EXPECT_EQ(GameObjectPropKind(GOPROP_OPEN), 5);
  EXPECT_EQ(GameObjectPropKind(GOPROP_CONSUMABLE), 1);
  EXPECT_EQ(GameObjectPropFlag(GOPROP_TYPE), 1);
  EXPECT_EQ(GameObjectPropFlag(GOPROP_RADIUS), 0);
}

TEST(GameObjectDefs, ValueDescriptions) {
  // Both properties must yield the same object, so pointers are compared. Of number and boolean,
  // the one that does not apply is null.
  const GameObjectValueInfo* path1 = GameObjectPropValueInfo(GAMEOBJECT_TYPE_MO_TRANSPORT, 0);
  const GameObjectValueInfo* path2 = GameObjectPropValueInfo(GAMEOBJECT_TYPE_MO_TRANSPORT, 1);
  ASSERT_NE(path1, nullptr);
  EXPECT_EQ(path1, path2);
  ASSERT_NE(path1->number, nullptr);
  EXPECT_EQ(path1->boolean, nullptr);
  EXPECT_EQ(path1->number->maximum, 65535.0f);

  const GameObjectValueInfo* speed = GameObjectPropValueInfo(GAMEOBJECT_TYPE_MO_TRANSPORT, 2);
  EXPECT_EQ(speed->number->minimum, 1.0f);
  EXPECT_EQ(speed->number->maximum, 60.0f);

  const GameObjectValueInfo* highlight = GameObjectPropValueInfo(GAMEOBJECT_TYPE_GENERIC, 1);
  ASSERT_NE(highlight->boolean, nullptr);
  EXPECT_EQ(highlight->boolean->numChoices, 2);
  EXPECT_STREQ(highlight->boolean->choices[highlight->boolean->defaultChoice], "true");
  EXPECT_EQ(GameObjectPropValueInfo(GAMEOBJECT_TYPE_DOOR, 2)->number->increment, 0.1f);
  EXPECT_EQ(GameObjectNumProps(GAMEOBJECT_TYPE_GOOBER), 10);
  EXPECT_EQ(GameObjectNumProps(GAMEOBJECT_TYPE_TRANSPORT), 0);
}

TEST(GameObjectDefsDeathTest, NegativeIdsAreAssertions) {
  EXPECT_DEATH(GameObjectPropIndex(-1, GOPROP_OPEN), "typeId >= 0");
  EXPECT_DEATH(GameObjectPropIndex(GAMEOBJECT_TYPE_DOOR, -1), "propId >= 0");
  EXPECT_DEATH(GameObjectPropName(-1), "propId >= 0 && propId < NUM_PROP");
  EXPECT_DEATH(GameObjectTypeName(19), "typeId >= 0 && typeId < NUM_GAMEOBJECT_TYPE");
  // A chair has the properties 0 and 1, so 2 is the first position refused.
  EXPECT_DEATH(GameObjectPropId(GAMEOBJECT_TYPE_CHAIR, 2), "propNum >= 0 && propNum < s_objectInfo");
}
