/*
 * Calls the converter's entry point in this process with command lines over files in a temporary
 * folder, and judges it by its exit code, its stderr text and the files it leaves. The inputs are
 * models from MDLGenBuild, some altered in memory before MDLFileWrite saves them, and short files
 * written by hand. Round trips compare binary files byte for byte and text files through Body,
 * which drops the comment lines. The -check tests pair a model that passes with ones that must be
 * refused, so that a refusal can be laid to the one difference between them.
 */
#include "MDLConv.h"

#include "Base/Status.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLGenObject.h"
#include "YStr.h"

#include "MDLGen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// gtest builds a new fixture object for each test, so no test relies on files left by another.
class MDLConvTest : public testing::Test {
protected:
  // Runs before each test body, so the initialisation is repeated when several tests share a
  // process.
  void SetUp() override { MDLFileInitialize(); }

  // Runs the converter in this process; stderr goes into *err.
  int Run(std::vector<std::string> args, std::string* err = nullptr) {
    // The converter gets its arguments as a main function does, with the program name first. args
    // is a copy, so the caller's list stays as it was.
    args.insert(args.begin(), "mdlconv");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not grow or change from here until
    // the converter returns.
    for (std::string& a : args)
      argv.push_back(a.data());
    // The closing null that main's argv has; argc is taken from args and does not count it.
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    int result        = MDLConvMain((int)args.size(), argv.data());
    std::string text  = testing::internal::GetCapturedStderr();
    // Replaces the text of an earlier run, so one string can serve a whole test and still show
    // only the last run.
    if (err)
      *err = text;
    return result;
  }

  std::string Path(const char* name) const { return m_dir.File(name); }

  void Write(const char* name, const std::string& text) {
    // Binary mode keeps zero bytes and line ends as given. The stream closes on return, so the
    // file is complete before a converter run reads it.
    std::ofstream out(Path(name), std::ios::binary);
    out << text;
  }

  // The text without its comment lines.
  static std::string Body(const std::string& text) {
    // Walks the text line by line, each with its newline: in "// a\nVersion\n" the first line is
    // bytes 0 to 4 and is dropped, and the next starts at 5. Only a "//" in the first column
    // counts, so an indented comment stays.
    std::string body;
    size_t      start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      // A last line without a newline ends at the end of the text, which also ends the loop.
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
  // Guards the comparison above, which two empty bodies would also pass.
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
  // The same file as in the run before: -strict alone turns the reported error into exit code 1.
  EXPECT_EQ(Run({"-strict", "-check", Path("loose.mdl")}, &err), 1);

  Write("bad.mdl", "Version { FormatVersion 9999, }\n");
  EXPECT_EQ(Run({Path("bad.mdl"), Path("bad.mdx")}, &err), 1);
  // rfind from position 0 can match only at the start, so this tests that the message begins with
  // the path.
  EXPECT_EQ(err.rfind(Path("bad.mdl") + "\n", 0), 0u) << "the path first: " << err;

  // The file actually read after a retry is named, and never written over.
  Write("only.mdl", "Version { FormatVersion 1300, }\n");
  // only.mdx does not exist, so the converter reads only.mdl, which is also the output named here.
  EXPECT_EQ(Run({Path("only.mdx"), Path("only.mdl")}, &err), 1);
  EXPECT_NE(err.find("read " + Path("only.mdl") + " in place of " + Path("only.mdx")), std::string::npos) << err;
  EXPECT_NE(err.find("refusing to write over the input"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(Path("only.mdl")), "Version { FormatVersion 1300, }\n");

  EXPECT_EQ(Run({Path("ok.mdl")}, &err), 1) << "no output and nothing asked";
  // The input passed -check above and an output is given, so the option is what fails the run.
  EXPECT_EQ(Run({"-x", Path("ok.mdl"), Path("o.mdx")}, &err), 1);
}

TEST_F(MDLConvTest, SkippedSectionsAreReported) {
  MDLBytes file;
  // A valid version section followed by a tag the reader does not know, with 8 zero bytes as its
  // data.
  file.Magic().Section("VERS", MDLBytes().U32(1300)).Section("XYZW", MDLBytes().Zeros(8));
  Write("unknown.mdx", std::string((const char*)file.Data(), file.Size()));
  std::string err;
  // Skipping a section loses data but is not a failure: the exit code stays 0 and only stderr
  // tells of it.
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
    // Both forms are written from the same data, so each of the two chains below starts from its
    // own reference file.
    ASSERT_TRUE(MDLFileWrite((base + ".mdl").c_str(), &data, nullptr));
    std::string err;
    // Binary, text, binary: the same bytes.
    ASSERT_EQ(Run({base + ".mdx", base + "_1.mdl"}, &err), 0) << err;
    // A conversion that loses nothing must also print nothing.
    EXPECT_EQ(err, "") << name;
    ASSERT_EQ(Run({base + "_1.mdl", base + "_2.mdx"}, &err), 0) << err;
    EXPECT_EQ(ReadFile(base + "_2.mdx"), ReadFile(base + ".mdx")) << name;
    // Text, binary, text: the same text but for the header comments.
    ASSERT_EQ(Run({base + ".mdl", base + "_3.mdx"}, &err), 0) << err;
    ASSERT_EQ(Run({base + "_3.mdx", base + "_4.mdl"}, &err), 0) << err;
    EXPECT_EQ(Body(ReadFile(base + "_4.mdl")), Body(ReadFile(base + ".mdl"))) << name;
    MDLDATA back;
    CStatus status;
    EXPECT_TRUE(MDLFileRead((base + "_4.mdl").c_str(), &back, &status)) << name;
    // A read can succeed and still leave error entries, so the result alone would not show that
    // the text is clean.
    EXPECT_TRUE(status.IsEmpty()) << name;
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
  // Each form is compared with its own kind two conversions earlier: binary 4 with binary 2, text
  // 3 with text 1.
  EXPECT_EQ(ReadFile(base + "_4.mdx"), ReadFile(base + "_2.mdx"));
  EXPECT_EQ(Body(ReadFile(base + "_3.mdl")), Body(ReadFile(base + "_1.mdl")));
}


// -check refuses what a load refuses, in either form, with the runtime's own message.
TEST_F(MDLConvTest, CheckRefusesWhatTheModelRuntimeRefuses) {
  struct ROW {
    const char*                   what;
    // Applied to a newly built cube for each form, so one row's change never reaches another. The
    // messages give the index and then the count: material 5 of 1 is index 5 in a list of one.
    std::function<void(MDLDATA&)> change;
    const char*                   message;   // empty: the model passes
  } rows[] = {
      {"the cube", [](MDLDATA&) {}, ""},
      {"a material past the list", [](MDLDATA& d) { d.geosets[0].materialId = 5; }, "Geoset 0 uses material 5 of 1"},
      {"a texture past the list", [](MDLDATA& d) { d.materials[0].layers[0].textureId = 3; },
       "Material layer uses texture 3 of 1"},
      {"a matrix past the bones", [](MDLDATA& d) { d.geosets[0].matrices[0] = 9; }, "Geoset 0: matrix 9 of 1"},
      {"a geoset animation past the geosets", [](MDLDATA& d) { d.geosetAnims.New()->geosetId = 4; },
       "Geoset animation of geoset 4 of 1"},
      {"layer alpha below 0", [](MDLDATA& d) { d.materials[0].layers[0].staticAlpha = -0.5f; },
       "Material layer alpha out of range"},
      {"a parent cycle", [](MDLDATA& d) { d.bones[0].parent = 0; }, "animation not built: parent cycle"},
  };
  for (const ROW& row : rows) {
    for (const char* extension : {".mdl", ".mdx"}) {
      SCOPED_TRACE(std::string(row.what) + extension);
      MDLDATA data;
      ASSERT_TRUE(MDLGenBuild("cube", &data));
      row.change(data);
      std::string path = Path("checked") + extension;
      // The writer must accept the faulty model, since the refusal under test belongs to -check.
      ASSERT_TRUE(MDLFileWrite(path.c_str(), &data, nullptr));
      std::string err;
      int result = Run({"-check", path}, &err);
      // The unchanged cube must pass silently; otherwise the refusals of the other rows would
      // prove nothing about their changes.
      if (!*row.message) {
        EXPECT_EQ(result, 0) << err;
        EXPECT_EQ(err, "");
        continue;
      }
      EXPECT_EQ(result, 1);
      EXPECT_NE(err.find(row.message), std::string::npos) << err;
      EXPECT_NE(err.find("the model runtime would refuse it"), std::string::npos) << err;
    }
  }
}

// A binary model's animation is built from its own sections, which leave the animated nodes to
// the animation file it names; the parsed form follows that name, here to a missing file.
TEST_F(MDLConvTest, CheckBuildsABinaryModelsAnimationFromItsImage) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("animfile", &data));
  ASSERT_TRUE(MDLFileWrite(Path("animfile.mdx").c_str(), &data, nullptr));
  std::string err;
  ASSERT_EQ(Run({Path("animfile.mdx"), Path("animfile.mdl")}, &err), 0) << err;
  EXPECT_EQ(Run({"-check", Path("animfile.mdx")}, &err), 0) << err;
  // The text was converted from the binary that has just passed, so the refusal comes from the
  // form and not from the model. The message must name the file that could not be used.
  EXPECT_EQ(Run({"-check", Path("animfile.mdl")}, &err), 1);
  EXPECT_NE(err.find("EffectsAnim.mdx"), std::string::npos) << err;
}

// A text model may number its nodes in any order; the binary form numbers them by its sections.
TEST_F(MDLConvTest, BinaryOutputRenumbersTheNodes) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("cube", &data));
  // The helper takes id 0 ahead of the bone, which hangs below it and skins the geoset as id 1.
  MDLGENOBJECT* helper = data.helpers.New();
  YStrCopy(helper->name, "Mount", sizeof helper->name);
  helper->objectId       = 0;
  data.bones[0].objectId = 1;
  data.bones[0].parent   = 0;
  data.geosets[0].matrices[0] = 1;
  // Two nodes now, so two table entries and two pivots, a node's pivot standing at the index of
  // its object id.
  data.objects.SetCount(2);
  data.pivots.SetCount(2);
  data.pivots[0] = NQuillan::C3Vector(0, 0, 5);   // the helper's
  data.pivots[1] = NQuillan::C3Vector(1, 2, 3);   // the bone's
  // Comes after the ids and counts are set, so that the table is rebuilt from their new values.
  MDLFileRebuildObjectTable(&data);
  ASSERT_TRUE(MDLFileWrite(Path("mount.mdl").c_str(), &data, nullptr));
  std::string err;
  ASSERT_EQ(Run({Path("mount.mdl"), Path("mount.mdx")}, &err), 0) << err;
  // Renumbering is reported on stderr but does not fail the conversion.
  EXPECT_NE(err.find("object ids renumbered"), std::string::npos) << err;
  MDLDATA back;
  CStatus status;
  ASSERT_TRUE(MDLFileRead(Path("mount.mdx").c_str(), &back, &status));
  ASSERT_EQ(back.bones.Count(), 1u);
  ASSERT_EQ(back.helpers.Count(), 1u);
  // Bones are numbered before helpers, so the bone goes from 1 to 0 and the helper from 0 to 1.
  // Whatever refers to them must follow: the bone's parent becomes 1 and the geoset's matrix 0.
  EXPECT_EQ(back.bones[0].objectId, 0u);
  EXPECT_EQ(back.bones[0].parent, 1);
  EXPECT_EQ(back.helpers[0].objectId, 1u);
  EXPECT_EQ(back.helpers[0].parent, -1);
  EXPECT_EQ(back.geosets[0].matrices[0], 0u);
  ASSERT_EQ(back.pivots.Count(), 2u);
  // The pivots change places with their nodes; left in the old order, each node would turn about
  // the other's point.
  EXPECT_EQ(back.pivots[0], NQuillan::C3Vector(1, 2, 3));
  EXPECT_EQ(back.pivots[1], NQuillan::C3Vector(0, 0, 5));
  EXPECT_EQ(Run({"-check", Path("mount.mdx")}, &err), 0) << err;
}
