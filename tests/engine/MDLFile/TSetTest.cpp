/*
 * Checks the set a parser uses to track which tokens a block has seen: tokens are registered,
 * marked as they turn up, and the required ones still unmarked are reported at the end. Misuse
 * ends the program and is covered by death tests.
 */
#include "MDLFile/TSet.h"

#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLScanner.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

TEST(TSet, MarksDuplicatesAndReportsMissingInOrder) {
  MDLFileInitialize();
  TSet set;
  // The two numbers say whether the token is required and whether it may repeat.
  set.Register(MDLTOK_GEOSETID, 1, 0);
  set.Register(MDLTOK_GRAVITY, 0, 1);
  set.Register(MDLTOK_FARCLIP, 1, 0);
  set.Register(MDLTOK_NEARCLIP, 1, 0);
  EXPECT_EQ(set.Mark(MDLTOK_GEOSETID), 1);
  EXPECT_EQ(set.Mark(MDLTOK_GEOSETID), 0) << "a second time, not allowed";
  EXPECT_EQ(set.Mark(MDLTOK_GRAVITY), 1);
  EXPECT_EQ(set.Mark(MDLTOK_GRAVITY), 1) << "duplicates allowed";
  EXPECT_EQ(set.Mark(MDLTOK_YAW), 1) << "unregistered";
  EXPECT_TRUE(set.Found(MDLTOK_GEOSETID));
  EXPECT_TRUE(set.NotFound(MDLTOK_FARCLIP));
  CStatus status;
  set.ReportMissing(&status);
  // The messages follow the order of registration. Gravity was optional and would not be listed
  // even if unmarked.
  EXPECT_EQ(StatusText(status), "3|Error: Expected \"FarClip\"\n3|Error: Expected \"NearClip\"\n");
}

TEST(TSetDeathTest, MisuseIsFatal) {
  TSet set;
  for (int i = 0; i < TSET_MAX_ENTRIES; ++i)
    set.Register(MDLTOK_VERSION + i, 0, 0);
  EXPECT_EQ(set.Count(), 64);
  // A death test runs its statement in a child process, so the set here stays full and unchanged
  // for the next checks.
  EXPECT_DEATH(set.Register(MDLTOK_YAW, 0, 0), "count != 64");
  EXPECT_DEATH(set.Found(MDLTOK_YAW), "TSet::Found: found unregistered token 0x1de");
  EXPECT_DEATH(set.NotFound(MDLTOK_YAW), "TSet::NotFound: found unregistered token 0x1de");
  EXPECT_DEATH(set.ReportMissing(nullptr), "status");
}
