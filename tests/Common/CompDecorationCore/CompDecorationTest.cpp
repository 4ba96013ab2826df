// Component file names: suffixes, the texture folder and extension, the order in which variants
// are tried, the other image type, and the report of a name that is missing or too long.
#include "Common/ComponentTestSupport.h"

#include "Common/CompDecorationCore/CompDecoration.h"

#include <string>
#include <vector>

using namespace component_test;

namespace {

// Temporary files are laid out and the component name functions asked which of them they pick, so
// each expected result depends on what exists at the moment of the call. SetUp first raises the
// shared fixture, then loads races 1 ("Ab") and 3 ("Cd"), whose prefixes end up in the decorated
// names. A test puts its files in place before it asks for a name. A refused name comes back as an
// empty string, and Caught looks for the report that goes with it.
class CompDecoration : public ComponentFixture {
protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    Table(g_chrRacesDB, "ChrRaces.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).String("ClientPrefix", "Ab");
      w.AddRow().Int("ID", 3).String("ClientPrefix", "Cd");
    });
  }
  void PutAll(const std::vector<std::string>& files) {
    for (const std::string& f : files)
      Put(f, {1, 2, 3});
  }
};

const std::string TU = "Item\\TextureComponents\\TorsoUpperTexture\\";

}  // namespace

TEST_F(CompDecoration, Suffixes) {
  char buffer[32];
  // Race and sex come first, then the switches for including each: sex 0, 1 and 2 give M, F and U.
  // With the race switch off, race 0 is accepted, and with both off even the underscore goes.
  EXPECT_STREQ(CompDecorationSuffix(1, 0, 1, 1, buffer, sizeof buffer), "_AbM");
  EXPECT_STREQ(CompDecorationSuffix(3, 2, 1, 1, buffer, sizeof buffer), "_CdU");
  EXPECT_STREQ(CompDecorationSuffix(0, 1, 0, 1, buffer, sizeof buffer), "_F");
  EXPECT_STREQ(CompDecorationSuffix(0, 1, 0, 0, buffer, sizeof buffer), "");
  EXPECT_DEATH(CompDecorationSuffix(1, 0, 1, 0, buffer, sizeof buffer), "!includeRace \\|\\| includeSex");
}

TEST_F(CompDecoration, TextureComponentNames) {
  struct Case {
    const char*              base;
    uint32_t                 sex;
    int                      withSex;
    std::vector<std::string> files;
    std::string              expected;
  };
  // The fourth row finds a lower-case .tga, yet the answer keeps the requested spelling and .PXP.
  // In the fifth, sex 1 is never given the M file; in the sixth, an empty base stays empty
  // although "_U.PXP" exists.
  const Case cases[] = {
    {"Chest01.tga", 1, 1, {TU + "Chest01_U.PXP", TU + "Chest01_F.PXP"}, TU + "Chest01_U.PXP"},   // unisex first
    {"Chest01.tga", 1, 1, {TU + "Chest01_F.PXP"}, TU + "Chest01_F.PXP"},
    {"Chest01", 0, 0, {TU + "Chest01.PXP", TU + "Chest01_M.PXP"}, TU + "Chest01.PXP"},             // no suffix
    {"Chest01.pxp", 1, 1, {TU + "chest01_u.tga"}, TU + "Chest01_U.PXP"},                           // the other type
    {"Chest01", 1, 1, {TU + "Chest01_M.PXP"}, ""},
    {"", 1, 1, {TU + "_U.PXP"}, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    YFileSetBasePath(dir.Path().c_str());
    for (std::string f : c.files) {
      // Component names use backslashes, which do not separate folders on disk here. The loop
      // variable is a copy, so the case keeps its spelling.
      for (char& ch : f)
        ch = ch == '\\' ? '/' : ch;
      std::filesystem::create_directories(std::filesystem::path(dir.File(f)).parent_path());
      ASSERT_TRUE(tex_test::WriteFile(dir.File(f), {1}));
    }
    YFileRescanBaseDir();
    char buffer[260];
    EXPECT_EQ(CompDecorateTextureComponentName(c.base, 5, buffer, sizeof buffer, c.sex, c.withSex), c.expected)
      << c.base << " files " << c.files.size();
  }
  // The base path still names the last case's directory, whose TempDir has gone out of scope.
  YFileSetBasePath(m_dir.Path().c_str());
  YFileRescanBaseDir();
  EXPECT_TRUE(Caught("Error, texture component file \"" + TU + "Chest01_F.PXP\" not found!"));
}

TEST_F(CompDecoration, ObjectComponentNames) {
  char buffer[260];
  PutAll({"Item\\Head\\Helm_AbM.mdx", "Item\\Head\\Helm_AbU.mdx", "Item\\Head\\Cap_CdU.mdx"});
  // Objects try the exact sex before unisex, the reverse of textures: sex 0 gets AbM although AbU
  // exists, and sex 1 falls back to AbU because there is no AbF.
  EXPECT_STREQ(CompDecorateObjectComponentName("Item\\Head\\Helm.mdx", buffer, sizeof buffer, 1, 0),
               "Item\\Head\\Helm_AbM.mdx");
  EXPECT_STREQ(CompDecorateObjectComponentName("Item\\Head\\Helm.mdx", buffer, sizeof buffer, 1, 1),
               "Item\\Head\\Helm_AbU.mdx");
  EXPECT_STREQ(CompDecorateObjectComponentName("Item\\Head\\Cap.mdx", buffer, sizeof buffer, 3, 1),
               "Item\\Head\\Cap_CdU.mdx");
  EXPECT_STREQ(CompDecorateObjectComponentName("", buffer, sizeof buffer, 1, 0), "");
  EXPECT_FALSE(Caught("not found"));
  EXPECT_STREQ(CompDecorateObjectComponentName("Item\\Head\\Hood.mdx", buffer, sizeof buffer, 3, 0), "");
  EXPECT_TRUE(Caught("Error, object component file \"Item\\Head\\Hood_CdU.mdx\" not found!"));
  EXPECT_DEATH(CompDecorateObjectComponentName("Helm.mdx", buffer, sizeof buffer, 0, 0), "raceID != 0");
}

// A name that would pass 259 characters is refused whole, never cut to one that may exist.
TEST_F(CompDecoration, OverlongNamesAreRefused) {
  // The folder is 41 characters long, so the texture name reaches 291 before its suffix. The
  // 512-byte buffer could hold that, so the limit does not come from the caller's buffer.
  std::string stem(250, 'a');
  PutAll({TU + stem.substr(0, 100) + "_U.PXP"});
  char buffer[512];
  EXPECT_STREQ(CompDecorateTextureComponentName(stem.c_str(), 5, buffer, sizeof buffer, 0, 1), "");
  EXPECT_STREQ(CompDecorateObjectComponentName((stem + ".mdx").c_str(), buffer, sizeof buffer, 1, 0), "");
  EXPECT_TRUE(Caught("Error, texture component file"));
  EXPECT_TRUE(Caught("Error, object component file"));
  char small[8];
  EXPECT_STREQ(CompDecorateTextureComponentName("Chest01", 5, small, sizeof small, 0, 1), "");
}
