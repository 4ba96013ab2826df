#include "Base/Base.h"

#include "YCmd.h"

#include <gtest/gtest.h>

// The parse of the test program's own command line may fail (its gtest flags are no engine
// options); the synthetic line that follows is what the checks read.
class BaseOption : public testing::Test {
protected:
  void SetUp() override {
    YCmdDestroy();
    OptionRegisterEngine();
  }
  void TearDown() override { YCmdDestroy(); }
};

TEST_F(BaseOption, SwitchesAndValues) {
  ASSERT_TRUE(YCmdProcess("prog -d3d -opengl -datadir /srv/data -rez 800x600 -22050", 1, nullptr, nullptr));
  EXPECT_TRUE(OptionIsSet(ENGINEOPT_D3D));
  EXPECT_TRUE(OptionIsSet(ENGINEOPT_OPENGL));
  EXPECT_TRUE(OptionIsSet(ENGINEOPT_22050));
  EXPECT_FALSE(OptionIsSet(ENGINEOPT_SWTNL));
  EXPECT_STREQ(OptionGetString(ENGINEOPT_DATADIR), "/srv/data");
  EXPECT_STREQ(OptionGetString(ENGINEOPT_REZ), "800x600");
  EXPECT_STREQ(OptionGetString(ENGINEOPT_SOUND), "");
}

TEST_F(BaseOption, AbsentValueIsEmpty) {
  ASSERT_TRUE(YCmdProcess("prog -nowarnings", 1, nullptr, nullptr));
  EXPECT_STREQ(OptionGetString(ENGINEOPT_DATADIR), "");
  EXPECT_TRUE(OptionIsSet(ENGINEOPT_NOWARNINGS));
  EXPECT_FALSE(OptionIsSet(ENGINEOPT_D3D));
}

TEST(BaseContext, InitializeAndDestroyDoNothing) {
  BaseContextInitialize();
  BaseContextDestroy();
}
