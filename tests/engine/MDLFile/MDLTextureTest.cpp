/*
 * Checks texture records in binary and text form, and the rule that a model with bones must have a
 * texture. The two forms hold names of different length: a binary record has a fixed field of 260
 * bytes, while a text name must fit one scanner token. The tests go around those limits, and also
 * check that a refused write leaves an existing file as it was.
 */
#include "MDLFile/MDLTexture.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

class TextureTest : public MDLFileDirTest {};

// A record is 4 + 260 + 4 = 268 bytes. The name may have at most 260 characters, as the padding
// length is an unsigned subtraction that would wrap for a longer one.
MDLBytes TextureRecord(uint32_t replaceableId, const std::string& name, uint32_t flags) {
  MDLBytes b;
  b.U32(replaceableId).Raw(name.data(), name.size()).Zeros(260 - name.size()).U32(flags);
  return b;
}

}  // namespace

TEST_F(TextureTest, BinaryRecords) {
  std::string full(260, 'x');   // no terminator in the file
  // The second name fills its field to the last byte, so the reader must supply the terminator
  // itself.
  MDLBytes    two = MDLBytes().Raw(TextureRecord(1, "a.blp", 3)).Raw(TextureRecord(0, full, 0));
  MDLDATA     data;
  CStatus     status;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(MDLBytes().Section("TEXS", two)), &data, &status)) << StatusText(status);
  ASSERT_EQ(data.textures.Count(), 2u);
  EXPECT_EQ(data.textures[0].replaceableId, 1u);
  EXPECT_STREQ(data.textures[0].image, "a.blp");
  EXPECT_EQ(data.textures[0].flags, MDLTEXTURE_WRAPWIDTH | MDLTEXTURE_WRAPHEIGHT);
  EXPECT_EQ(std::string(data.textures[1].image), full.substr(0, 259)) << "the last byte is the terminator";

  // The records are written back as they were read, but for the forced terminator.
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "TEXS", &section));
  std::vector<uint8_t> expected = MDLBytes().Raw(TextureRecord(1, "a.blp", 3)).Raw(TextureRecord(0, full, 0)).Vector();
  // The offset skips the first record (268), the second one's replaceable id (4) and 259
  // characters, which lands on the last byte of the name field.
  expected[268 + 4 + 259]       = 0;
  EXPECT_EQ(section, expected);

  MDLDATA refused;
  // The status is reused, so it is emptied first to leave just the message of this read for the
  // comparison.
  status.Clear();
  // Four extra bytes make the section 540 long, which is not a multiple of 268, so the whole
  // section is refused instead of its first two records being kept.
  EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(MDLBytes().Section("TEXS", MDLBytes(two).U32(0))), &refused, &status));
  EXPECT_EQ(StatusText(status), "2|Invalid TXTX section detected in model -- nonintegral number of textures.\n");
}

TEST_F(TextureTest, TextBlocks) {
  // The longest string token holds 253 characters between its quotes.
  std::string name253(253, 'a');
  std::string text = "Textures 2 {\n"
                     "\tBitmap { Image \"" + name253 + "\", WrapHeight, }\n"
                     "\tBitmap { ReplaceableId 2, }\n"
                     "}\n";
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(text, &data, &status)) << StatusText(status);
  EXPECT_EQ(StatusText(status), "3|Error: Expected \"Image\"\n") << "a missing Image alone fails nothing";
  ASSERT_EQ(data.textures.Count(), 2u);
  EXPECT_EQ(data.textures[0].image, name253);
  EXPECT_EQ(data.textures[0].flags, MDLTEXTURE_WRAPHEIGHT);
  EXPECT_STREQ(data.textures[1].image, "");
  std::string body = MDLTestTextBody(data);
  // The empty Image is written out even though the input had none, so reading this text again no
  // longer reports it as missing.
  EXPECT_NE(body.find("\tBitmap {\n\t\tImage \"\",\n\t\tReplaceableId 2,\n\t}\n}\n"), std::string::npos) << body;

  // A longer name is not cut to fit: the file is refused, and a name the binary form holds but
  // no text token can is not written as text.
  MDLDATA longer;
  CStatus overflow;
  EXPECT_FALSE(MDLTestReadText("Textures {\n\tBitmap { Image \"" + std::string(300, 'a') + "\", }\n}\n", &longer,
                               &overflow));
  EXPECT_EQ(StatusLines(overflow)[0], "3|Error (line 2): Token buffer overflow\n");
  std::string name259(259, 'a');
  // The name is put straight into the data, since no text input could bring in one of this length.
  // 259 characters and a terminator fill a 260-byte field.
  YStrCopy(data.textures[1].image, name259.c_str(), MDLTEXTURE_PATH_CHARS);
  CStatus refused;
  EXPECT_EQ(MDLTestTextBody(data, &refused), "");
  // Finding the text at position 0 makes this a prefix test; the long name that follows is not
  // compared.
  EXPECT_EQ(StatusText(refused).rfind("3|Error: Image \"aaaa", 0), 0u) << StatusText(refused);

  // The three blocks fail for a repeated Image, a token that does not belong in a Bitmap, and a
  // missing comma after the name.
  for (const char* bad : {"Textures { Bitmap { Image \"a\", Image \"b\", } }", "Textures { Bitmap { Mesh, } }",
                          "Textures { Bitmap { Image \"a\" } }"}) {
    MDLDATA d;
    CStatus s;
    EXPECT_FALSE(MDLTestReadText(bad, &d, &s)) << bad;
  }
}

TEST_F(TextureTest, BonesNeedATexture) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("cube", &data));
  // The cube still has its bones, so removing the textures breaks the rule that the writers check.
  data.textures.SetCount(0);
  for (const char* name : {"keep.mdx", "keep.mdl"}) {
    std::string path = Path(name);
    // The old content must survive, which requires the check to come before the target file is
    // replaced. Both extensions are tried because they lead to different writers.
    WriteBytes(path, "old");
    CStatus status;
    EXPECT_FALSE(MDLFileWrite(path.c_str(), &data, &status)) << name;
    EXPECT_EQ(StatusText(status), "3|Error: Invalid parameter: (numTextures > 0) || (data.bones.Count() == 0)\n");
    EXPECT_EQ(ReadFile(path), "old") << name;
  }
  CMDLBuffer     binary;
  CMDLTextBuffer text;
  EXPECT_FALSE(MDLFileWriteTextures(&data, binary)) << "the section writers refuse too";
  EXPECT_FALSE(MDLFileWriteTextTextures(&data, text));

  // Neither textures nor bones: no section, no block.
  data.bones.SetCount(0);
  // Objects and pivots go along with the bones, so that none are left behind for bones that no
  // longer exist.
  data.objects.SetCount(0);
  data.pivots.SetCount(0);
  std::vector<uint8_t> file = MDLTestBinary(data);
  ASSERT_FALSE(file.empty());
  EXPECT_FALSE(MDLTestSection(file, "TEXS"));
  EXPECT_EQ(MDLTestTextBody(data).find("Textures"), std::string::npos);
}
