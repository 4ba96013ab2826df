#include "MDLConv.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"

#include "MDLGen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class MDLConvTest : public testing::Test {
protected:
  void SetUp() override { MDLFileInitialize(); }

  // Runs the converter in this process; stderr goes into *err.
  int Run(std::vector<std::string> args, std::string* err = nullptr) {
    args.insert(args.begin(), "mdlconv");
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    int result        = MDLConvMain((int)args.size(), argv.data());
    std::string text  = testing::internal::GetCapturedStderr();
    if (err)
      *err = text;
    return result;
  }

  std::string Path(const char* name) const { return m_dir.File(name); }

  void Write(const char* name, const std::string& text) {
    std::ofstream out(Path(name), std::ios::binary);
    out << text;
  }

  // The text without its comment lines.
  static std::string Body(const std::string& text) {
    std::string body;
    size_t      start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      end        = end == std::string::npos ? text.size() : end + 1;
      if (text.compare(start, 2, "//"))
        body += text.substr(start, end - start);
      start = end;
    }
    return body;
  }

  TempDir m_dir;
};

}  // namespace

TEST_F(MDLConvTest, HeaderModelRoundTripsThroughBinary) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("header", &data));
  ASSERT_TRUE(MDLFileWrite(Path("header.mdl").c_str(), &data, nullptr));
  std::string err;
  ASSERT_EQ(Run({Path("header.mdl"), Path("header.mdx")}, &err), 0) << err;
  ASSERT_EQ(Run({"-sections", Path("header.mdx"), Path("back.mdl")}, &err), 0) << err;
  std::string first = ReadFile(Path("header.mdl")), back = ReadFile(Path("back.mdl"));
  EXPECT_EQ(Body(back), Body(first));
  EXPECT_NE(Body(first).find("Model \"Header\""), std::string::npos);
}

TEST_F(MDLConvTest, ChecksStrictnessAndRefusals) {
  std::string err;
  Write("ok.mdl", "Version { FormatVersion 1300, }\n");
  EXPECT_EQ(Run({"-check", Path("ok.mdl")}, &err), 0) << err;
  EXPECT_EQ(err, "");

  // A missing required keyword is an error entry, but not a failed read.
  Write("loose.mdl", "Version { }\n");
  EXPECT_EQ(Run({"-check", Path("loose.mdl")}, &err), 0);
  EXPECT_NE(err.find("Error: Expected \"FormatVersion\""), std::string::npos) << err;
  EXPECT_EQ(Run({"-strict", "-check", Path("loose.mdl")}, &err), 1);

  Write("bad.mdl", "Version { FormatVersion 9999, }\n");
  EXPECT_EQ(Run({Path("bad.mdl"), Path("bad.mdx")}, &err), 1);
  EXPECT_EQ(err.rfind(Path("bad.mdl") + "\n", 0), 0u) << "the path first: " << err;

  // The file actually read after a retry is named, and never written over.
  Write("only.mdl", "Version { FormatVersion 1300, }\n");
  EXPECT_EQ(Run({Path("only.mdx"), Path("only.mdl")}, &err), 1);
  EXPECT_NE(err.find("read " + Path("only.mdl") + " in place of " + Path("only.mdx")), std::string::npos) << err;
  EXPECT_NE(err.find("refusing to write over the input"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(Path("only.mdl")), "Version { FormatVersion 1300, }\n");

  EXPECT_EQ(Run({Path("ok.mdl")}, &err), 1) << "no output and nothing asked";
  EXPECT_EQ(Run({"-x", Path("ok.mdl"), Path("o.mdx")}, &err), 1);
}

TEST_F(MDLConvTest, SkippedSectionsAreReported) {
  MDLBytes file;
  file.Magic().Section("VERS", MDLBytes().U32(1300)).Section("XYZW", MDLBytes().Zeros(8));
  Write("unknown.mdx", std::string((const char*)file.Data(), file.Size()));
  std::string err;
  EXPECT_EQ(Run({Path("unknown.mdx"), Path("unknown.mdl")}, &err), 0) << err;
  EXPECT_NE(err.find("Unknown section tag found. Skipping section."), std::string::npos) << err;
  EXPECT_NE(err.find("1 skipped section(s) are not in " + Path("unknown.mdl")), std::string::npos) << err;
}

TEST_F(MDLConvTest, GeneratedModelsRoundTripCompletely) {
  for (const char* name : {"cube", "skinned", "effects", "collision"}) {
    MDLDATA data;
    ASSERT_TRUE(MDLGenBuild(name, &data));
    std::string base = Path(name);
    ASSERT_TRUE(MDLFileWrite((base + ".mdx").c_str(), &data, nullptr));
    ASSERT_TRUE(MDLFileWrite((base + ".mdl").c_str(), &data, nullptr));
    std::string err;
    // Binary, text, binary: the same bytes.
    ASSERT_EQ(Run({base + ".mdx", base + "_1.mdl"}, &err), 0) << err;
    EXPECT_EQ(err, "") << name;
    ASSERT_EQ(Run({base + "_1.mdl", base + "_2.mdx"}, &err), 0) << err;
    EXPECT_EQ(ReadFile(base + "_2.mdx"), ReadFile(base + ".mdx")) << name;
    // Text, binary, text: the same text but for the header comments.
    ASSERT_EQ(Run({base + ".mdl", base + "_3.mdx"}, &err), 0) << err;
    ASSERT_EQ(Run({base + "_3.mdx", base + "_4.mdl"}, &err), 0) << err;
    EXPECT_EQ(Body(ReadFile(base + "_4.mdl")), Body(ReadFile(base + ".mdl"))) << name;
    EXPECT_EQ(Run({"-strict", "-check", base + "_4.mdl"}, &err), 0) << err;
  }
}

// The nodes of a model with an animation file live in that file, so the first conversion drops
// them; from then on both forms hold still.
TEST_F(MDLConvTest, AnimationFileModelHoldsStillAfterItsFirstRead) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("animfile", &data));
  std::string base = Path("animfile");
  ASSERT_TRUE(MDLFileWrite((base + ".mdx").c_str(), &data, nullptr));
  std::string err;
  ASSERT_EQ(Run({base + ".mdx", base + "_1.mdl"}, &err), 0) << err;
  ASSERT_EQ(Run({base + "_1.mdl", base + "_2.mdx"}, &err), 0) << err;
  ASSERT_EQ(Run({base + "_2.mdx", base + "_3.mdl"}, &err), 0) << err;
  ASSERT_EQ(Run({base + "_3.mdl", base + "_4.mdx"}, &err), 0) << err;
  EXPECT_EQ(ReadFile(base + "_4.mdx"), ReadFile(base + "_2.mdx"));
  EXPECT_EQ(Body(ReadFile(base + "_3.mdl")), Body(ReadFile(base + "_1.mdl")));
}

