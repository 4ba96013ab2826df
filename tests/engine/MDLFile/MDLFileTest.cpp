/*
 * Checks the file layer for models: walking the sections of a binary container, choosing between
 * text and binary by extension, retrying under the other extension, and replacing files on write.
 * Most cases work in the fixture's directory and compare status messages, file bytes or the names
 * left behind. The later tests take generated models and check which sections are written, in what
 * order and at what size, and which are left out when the animation lives in another file. Some
 * tests change process-wide settings, such as the base path or the file size limit, and put them
 * back themselves.
 */
#include "MDLFile/MDLFile.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLModel.h"

#include "MDLGen.h"
#include "MDLTestSupport.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

namespace {

const float s_lo[3] = {0, 0, 0};
const float s_hi[3] = {1, 1, 1};

MDLBytes Version(uint32_t v) { return MDLBytes().U32(v); }

class FileTest : public MDLFileDirTest {
protected:
  std::string Write(const std::string& name, const MDLBytes& bytes) {
    std::string path = Path(name);
    WriteBytes(path, bytes.Data(), bytes.Size());
    return path;
  }
  // Sorted because a directory iterator gives names in no fixed order. The callers compare the
  // whole list, so a forgotten temporary file makes them fail.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace

// A size of 2^31 would be negative as a signed number and must still count as too long. In the
// next case MODL is one byte short, 372 of 373; the reported offset 16 is the 4 bytes of magic
// plus the 12 of VERS. When nothing was read before the failure, the tag is blank and the offset
// is 0.
TEST_F(FileTest, ContainerWalk) {
  MDLBytes trailing = MDLBytes().Magic().Section("VERS", Version(1300));
  struct CASE {
    const char* name;
    MDLBytes    file;
    int         ok;
    const char* status;   // after the path line of a failed read
  } cases[] = {
    {"magic alone", MDLBytes().Magic(), 1, ""},
    {"size-0 section is not dispatched", MDLBytes().Magic().Section("VERS", MDLBytes()), 1, ""},
    {"unknown tag", MDLBytes().Magic().Section("XYZW", MDLBytes().Zeros(12)).Section("VERS", Version(800)), 1,
     "1|Warning: Unknown section tag found. Skipping section.\n"},
    {"counted section of its count alone", MDLBytes().Magic().Section("LITE", MDLBytes().U32(7)), 1, ""},
    {"first size 2^31", MDLBytes().Magic().Tag("VERS").U32(0x80000000u).U32(1300), 0,
     "3|Section length was greater than bytes remaining in file.\n"
     "3|Section failed after section '    ' starting at offset 0\n"},
    {"size past the end", MDLBytes().Magic().Section("VERS", Version(1300)).Tag("MODL").U32(373).Zeros(372), 0,
     "3|Section length was greater than bytes remaining in file.\n"
     "3|Section failed after section 'VERS' starting at offset 16\n"},
    {"no magic", MDLBytes().Tag("MDLZ"), 0, "3|File is not a binary model file.\n"},
    {"short file", MDLBytes().U8('M'), 0, "3|File is not a binary model file.\n"},
    {"failing section", MDLBytes().Magic().Section("VERS", MDLBytes().U8(0)), 0,
     "2|Invalid VERX section detected in model.\n"},
  };
  for (const CASE& c : cases) {
    std::string path = Write("case.mdx", c.file);
    MDLDATA     data;
    CStatus     status;
    EXPECT_EQ(MDLFileRead(path.c_str(), &data, &status), c.ok) << c.name;
    // A failed read puts the path in front, with the highest severity among the messages. The
    // failing VERS section has only a severity 2 message, so its path line starts with 2 as well.
    std::string expected = c.ok ? c.status : std::to_string(status.GetMaxSeverity()) + "|" + path + "\n" + c.status;
    EXPECT_EQ(StatusText(status), expected) << c.name;
  }
  // A section header takes 8 bytes, so 1 to 7 bytes left over cannot start another section. This
  // reads from memory, which is why no path line comes first.
  for (int extra = 1; extra <= 7; ++extra) {
    MDLBytes file = MDLBytes(trailing).Zeros((size_t)extra);
    MDLDATA  data;
    CStatus  status;
    EXPECT_FALSE(MDLFileReadBinary(file.Data(), (uint32_t)file.Size(), &data, &status)) << extra;
    EXPECT_EQ(StatusText(status), "3|MDLFile overran total file size.\n") << extra;
  }
}

// Case is ignored and only a full match counts, so a.mdxx falls back to the default. In the last
// name the dot comes before a backslash and belongs to a directory, so that name has no extension.
TEST_F(FileTest, Formats) {
  struct CASE {
    const char* path;
    int32_t     format;
  } cases[] = {
    {"a.mdl", MDLFILE_FORMAT_TEXT},     {"a.MDX", MDLFILE_FORMAT_BINARY}, {"a.MdL", MDLFILE_FORMAT_TEXT},
    {"a.md5", MDLFILE_FORMAT_BINARY},   {"a.mdxx", MDLFILE_FORMAT_BINARY}, {"model", MDLFILE_FORMAT_BINARY},
    {"a.mdl\\b", MDLFILE_FORMAT_BINARY},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(MDLFileGetFormat(c.path), c.format) << c.path;
  MDLFileSetDefaultFormat(".MDL");
  EXPECT_EQ(MDLFileGetFormat("model"), MDLFILE_FORMAT_TEXT);
  EXPECT_EQ(MDLFileGetFormat("a.mdx"), MDLFILE_FORMAT_BINARY);
  // An extension that is not known resolves to the current default, which the call above made
  // text, so this changes nothing.
  MDLFileSetDefaultFormat(".txt");
  EXPECT_EQ(MDLFileGetFormat("model"), MDLFILE_FORMAT_TEXT) << "an unknown extension gives the default";
}

TEST_F(FileTest, RetryUnderTheOtherExtension) {
  MDLDATA header;
  ASSERT_TRUE(MDLGenBuild("header", &header));
  CStatus status;
  ASSERT_TRUE(MDLFileWrite(Path("x.mdx").c_str(), &header, &status)) << StatusText(status);

  MDLDATA data;
  ASSERT_TRUE(MDLFileRead(Path("x.mdl").c_str(), &data, &status)) << StatusText(status);
  std::string read = data.header.sourceFilename;
  // The record names the file that was really opened, x.mdx, and not the name asked for. The
  // separator is stored as a backslash, which makes the tail 6 characters.
  EXPECT_EQ(read.substr(read.size() - 6), "\\x.mdx") << read;
  EXPECT_STREQ(data.model.name, "Header");

  // Neither name: the swapped one is reported, the caller's comes first.
  MDLDATA missing;
  std::string path = Path("none.mdl");
  EXPECT_FALSE(MDLFileRead(path.c_str(), &missing, &status));
  std::vector<std::string> lines = StatusLines(status);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "3|" + path + "\n");
  // rfind with position 0 is a test for a prefix; the text after it comes from the system and is
  // not compared.
  EXPECT_EQ(lines[1].rfind("3|" + Path("none.mdx") + ": ", 0), 0u) << lines[1];

  // A dot in a directory is not an extension: the retry names the same folder.
  std::filesystem::create_directory(Path("v1.2"));
  ASSERT_TRUE(MDLFileWrite(Path("v1.2/y.mdl").c_str(), &header, &status));
  MDLDATA dotted;
  // The last dot of the whole path is the one in v1.2. Cutting there would turn the retry into
  // v1.mdl, so only a dot after the last separator may count.
  EXPECT_TRUE(MDLFileRead(Path("v1.2/y").c_str(), &dotted, &status)) << "binary by default, then y.mdl";
  MDLDATA dotted2;
  EXPECT_FALSE(MDLFileRead(Path("v1.2/z").c_str(), &dotted2, &status));
  EXPECT_NE(StatusText(status).find("v1.2/z.mdl: "), std::string::npos) << StatusText(status);
}

TEST_F(FileTest, LongPathsAreRefusedNotCut) {
  // 305 characters in all, too long to open. The name must be refused rather than shortened, since
  // a shortened one could name another file.
  std::string path = "/" + std::string(300, 'p') + ".mdx";
  MDLDATA     data;
  CStatus     status;
  EXPECT_FALSE(MDLFileRead(path.c_str(), &data, &status));
  std::vector<std::string> lines = StatusLines(status);
  ASSERT_EQ(lines.size(), 2u);
  // Two characters for the severity and bar plus 255 of text give 257, so the cut falls inside the
  // path.
  EXPECT_EQ(lines[1], ("3|" + path + ": path too long\n").substr(0, 257)) << "status texts are cut at 255";
  EXPECT_STREQ(data.header.sourceFilename, "");
  uint32_t size = 0;
  EXPECT_EQ(MDLFileLoadBinary(path.c_str(), &size, &status), nullptr);
}

TEST_F(FileTest, GameNamesStayInsideTheDataTree) {
  MDLDATA header;
  ASSERT_TRUE(MDLGenBuild("header", &header));
  CStatus status;
  ASSERT_TRUE(MDLFileWrite(Path("Loose.mdx").c_str(), &header, &status));
  MDLFileSetOpenFlags(0);
  // The base path is shared by the whole process, so it is saved here and put back at the end. A
  // rescan follows each change.
  char base[1024];
  YFileGetBasePath(base, sizeof base);
  YFileSetBasePath(m_dir.Path().c_str());
  YFileRescanBaseDir();
  MDLDATA byName, byPath;
  // The file on disk is Loose.mdx, so this name needs both the retry under the other extension and
  // a match that ignores case.
  EXPECT_TRUE(MDLFileRead("loose.mdl", &byName, &status)) << StatusText(status);
  EXPECT_FALSE(MDLFileRead(Path("Loose.mdx").c_str(), &byPath, &status)) << "an absolute name";
  YFileSetBasePath(base);
  YFileRescanBaseDir();
}

// The image has no magic in front, as MDLFileLoadBinary returns it. A result points at the size
// word behind the tag, not at the body: VERS starts at 0 and gives 4, the first GEOS starts at 12
// and gives 16.
TEST_F(FileTest, FindSection) {
  MDLBytes image;
  image.Section("VERS", Version(1300)).Section("GEOS", MDLBytes().U32(1)).Section("GEOS", MDLBytes().U32(2));
  const uint8_t* base = image.Data();
  uint32_t       size = (uint32_t)image.Size();
  EXPECT_EQ(MDLFileFindSection(base, size, MDLTag("VERS")), base + 4);
  EXPECT_EQ(MDLFileFindSection(base, size, MDLTag("GEOS")), base + 16) << "the first of two";
  EXPECT_EQ(MDLFileFindSection(base, size, MDLTag("MODL")), nullptr);
  // With 35 of 36 bytes the second GEOS is cut but the first, which ends at 24, is still whole.
  // With 23 bytes that one is cut too.
  EXPECT_EQ(MDLFileFindSection(base, size - 1, MDLTag("GEOS")), base + 16);
  EXPECT_EQ(MDLFileFindSection(base, 23, MDLTag("GEOS")), nullptr) << "the first GEOS runs past";
  MDLBytes past = MDLBytes().Tag("MODL").U32(100).Zeros(10);
  EXPECT_EQ(MDLFileFindSection(past.Data(), (uint32_t)past.Size(), MDLTag("MODL")), nullptr);
  MDLBytes headerCut = MDLBytes(image).Tag("TEX");
  EXPECT_EQ(MDLFileFindSection(headerCut.Data(), (uint32_t)headerCut.Size(), MDLTag("TEXS")), nullptr);
  // A size that would wrap a 32-bit walk back onto itself.
  MDLBytes wrap = MDLBytes().Tag("XXXX").U32(0xFFFFFFF8u);
  // 0xFFFFFFF8 plus the 8 header bytes is 0 in 32 bits, so a walk that wraps would stay on the
  // same header forever. It runs in a child process, where the alarm ends an endless loop and the
  // exit code check then fails.
  EXPECT_EXIT(
      {
        alarm(5);
        MDLFileFindSection(wrap.Data(), (uint32_t)wrap.Size(), MDLTag("GEOS"));
        exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(FileTest, LoadBinaryAndWriteImageCopyAFile) {
  MDLBytes file;
  file.Magic().Section("VERS", Version(1300)).Section("ABCD", MDLBytes().Zeros(33)).Tag("GEOS").U32(0);
  std::string in = Write("in.mdx", file);
  uint32_t    size = 0;
  CStatus     status;
  void*       image = MDLFileLoadBinary(in.c_str(), &size, &status);
  ASSERT_NE(image, nullptr) << StatusText(status);
  // The magic is checked and left out of the image, so its 4 bytes are missing from the size.
  // MDLFileWriteBinaryImage puts them back, which makes the copy equal to the source byte for
  // byte.
  EXPECT_EQ(size, file.Size() - 4);
  EXPECT_EQ(memcmp(image, file.Data() + 4, size), 0);
  EXPECT_EQ(MDLFileFindSection(image, size, MDLTag("ABCD")), (const uint8_t*)image + 16);
  ASSERT_TRUE(MDLFileWriteBinaryImage(Path("out.mdx").c_str(), image, size));
  // The image belongs to the caller and goes back through this call, after its last use.
  MDLFileFreeBinary(image);
  EXPECT_EQ(ReadFile(Path("out.mdx")), std::string((const char*)file.Data(), file.Size()));

  EXPECT_EQ(MDLFileLoadBinary(Write("text.mdx", MDLBytes().Raw("Version", 7)).c_str(), &size, &status), nullptr);
  // Path and reason are one message with a line break inside, so StatusLines returns them as a
  // single entry.
  EXPECT_EQ(StatusLines(status).back(), "3|" + Path("text.mdx") + "\nFile is not a binary model file.\n");
  // Cleared because the next check looks at the first entry, which would otherwise be an older
  // message.
  status.Clear();
  EXPECT_EQ(MDLFileLoadBinary(Path("gone.mdx").c_str(), &size, &status), nullptr);
  EXPECT_EQ(StatusLines(status).at(0).rfind("3|" + Path("gone.mdx") + ": ", 0), 0u);
}

TEST_F(FileTest, WritingTextAndBinary) {
  MDLDATA header;
  ASSERT_TRUE(MDLGenBuild("header", &header));
  CStatus status;
  ASSERT_TRUE(MDLFileWrite(Path("h.mdl").c_str(), &header, &status));
  std::string text = ReadFile(Path("h.mdl"));
  EXPECT_NE(text.find("}\r\nModel \"Header\" {\r\n"), std::string::npos);
  for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
    ASSERT_EQ(text[i - 1], '\r') << "every line ends with CR LF";
  MDLDATA back;
  ASSERT_TRUE(MDLFileRead(Path("h.mdl").c_str(), &back, &status)) << StatusText(status);
  EXPECT_STREQ(back.model.animationFile, header.model.animationFile);

  ASSERT_TRUE(MDLFileWrite(Path("h.mdx").c_str(), &header, &status));
  // Magic 4, VERS 8 + 4, then the MODL header 8 and its body 373: 397 bytes.
  EXPECT_EQ(ReadFile(Path("h.mdx")).size(), 4u + 12 + 8 + 373);
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"h.mdl", "h.mdx"})) << "no temporary file stays";
}

TEST_F(FileTest, FailedWritesLeaveTheTarget) {
  WriteBytes(Path("keep.mdl"), "old");
  WriteBytes(Path("keep.mdx"), "old");
  MDLDATA quoted;
  // A quote inside a name would end the quoted string early, so the text writer refuses it.
  YStrCopy(quoted.model.name, "Arm\"L", sizeof quoted.model.name);
  CStatus status;
  EXPECT_FALSE(MDLFileWrite(Path("keep.mdl").c_str(), &quoted, &status));
  EXPECT_EQ(StatusText(status), "3|Error: Model \"Arm\"L\" { cannot be written in text form\n");
  EXPECT_EQ(ReadFile(Path("keep.mdl")), "old");

  // Node ids that the binary order would not give back.
  MDLDATA nodes;
  nodes.helpers.New()->objectId = 0;
  nodes.bones.New()->objectId   = 1;
  nodes.textures.New();
  YStrCopy(nodes.bones[0].name, "Root", sizeof nodes.bones[0].name);
  status.Clear();
  // Bones are written before helpers, so Root would come back as node 0 while its id says 1. The
  // refusal comes before the old file is touched.
  EXPECT_FALSE(MDLFileWrite(Path("keep.mdx").c_str(), &nodes, &status));
  EXPECT_EQ(StatusText(status), "3|Error: Node \"Root\" has object id 1 but would be written as node 0.\n");
  EXPECT_EQ(ReadFile(Path("keep.mdx")), "old");
  YStrCopy(nodes.model.animationFile, "anim.mdx", sizeof nodes.model.animationFile);
  // With an animation file named, nodes are not written at all, so their ids no longer matter and
  // the same record is accepted.
  EXPECT_TRUE(MDLFileWrite(Path("keep.mdx").c_str(), &nodes, &status)) << "an animation file's model";

  status.Clear();
  std::string nowhere = Path("missing-dir/x.mdl");
  EXPECT_FALSE(MDLFileWrite(nowhere.c_str(), &nodes, &status));
  std::vector<std::string> lines = StatusLines(status);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("3|" + nowhere + ": ", 0), 0u) << lines[0];
  // The 5 stands for the severity and bar, the colon and space, and the newline. Anything longer
  // contains a reason.
  EXPECT_GT(lines[0].size(), nowhere.size() + 5) << "with the system's text";
  // The pointer is to the terminating zero of the literal: valid and not null, with a length of 0,
  // so only the missing directory can make the call fail.
  EXPECT_FALSE(MDLFileWriteBinaryImage(nowhere.c_str(), "MDLX" + 4, 0));
}

TEST_F(FileTest, AnInterruptedReplaceKeepsTheOldFile) {
  WriteBytes(Path("big.mdl"), "old");
  MDLDATA header;
  ASSERT_TRUE(MDLGenBuild("header", &header));
  // Writes past 64 bytes fail as on a full disk.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again without special rights.
  small.rlim_cur      = 64;
  // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit returns
  // an error that the writer can handle.
  auto oldHandler     = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  CStatus status;
  // The result is kept and checked only after the limit and the handler are back, so that output
  // from a failed check is not limited itself.
  int     ok = MDLFileWrite(Path("big.mdl").c_str(), &header, &status);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(StatusLines(status).at(0).rfind("3|" + Path("big.mdl") + ": ", 0), 0u);
  EXPECT_EQ(ReadFile(Path("big.mdl")), "old");
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"big.mdl"}));
}

TEST_F(FileTest, TheDefaultStatusHoldsOnlyTheLastCall) {
  MDLDATA a, b;
  // A null status sends the messages to the shared default one. The second read starts it afresh,
  // so a caller must look at it before the next call.
  EXPECT_FALSE(MDLFileRead(Path("first.mdx").c_str(), &a, nullptr));
  EXPECT_FALSE(MDLFileRead(Path("second.mdx").c_str(), &b, nullptr));
  std::string text = StatusText(*MDLFileDefaultStatus());
  EXPECT_EQ(text.find("first"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("3|" + Path("second.mdx") + "\n", 0), 0u) << text;
  MDLFileDestroy();
  EXPECT_TRUE(MDLFileDefaultStatus()->IsEmpty());
}

// Broken parameters stop the process instead of returning an error. Each statement runs in a child
// process, and the pattern is matched against the text of the failed check, hence the escaped
// brackets.
TEST(MDLFileDeathTest, ParameterChecks) {
  MDLDATA data;
  uint32_t size;
  EXPECT_DEATH(MDLFileRead("", &data, nullptr), "path && YStrLen\\(path\\)");
  EXPECT_DEATH(MDLFileRead("a.mdx", nullptr, nullptr), "mdldata");
  EXPECT_DEATH(MDLFileWrite(nullptr, &data, nullptr), "path");
  EXPECT_DEATH(MDLFileWrite("", &data, nullptr), "path\\[0\\]");
  EXPECT_DEATH(MDLFileLoadBinary(nullptr, &size, nullptr), "path");
  EXPECT_DEATH(MDLFileFindSection(nullptr, 0, 0), "fileData");
  EXPECT_DEATH(MDLFileSetDefaultFormat(nullptr), "extension");
}

TEST_F(FileTest, GeneratedModelsHaveTheirRecordSizes) {
  struct SECTION {
    const char* tag;
    uint32_t    size;
  };
  // Sizes by the record formulas: node 96, track 16 + keys, layer 28, material 12, geoset 128 +
  // its lists, attachment node + 269.
  const std::vector<SECTION> cube = {
    {"VERS", 4}, {"MODL", 373}, {"SEQS", 4 + 140}, {"MTLS", 8 + 12 + 28}, {"TEXS", 268},
    {"GEOS", 4 + 128 + 12 * 48 + 8 + 8 * 24 + 1 + 4 + 2 * 36 + 24 + 4 * 2 + 28}, {"BONE", 4 + 96 + 8},
    {"PIVT", 12},
  };
  // Each bracket is one record. In BONE, the second bone is 96 + 16 + 2 * 16 + 8 = 152: its node,
  // one track with two 16-byte keys, and 8 bytes of its own. PIVT has one 12-byte pivot per node:
  // 3 bones, 1 helper and 2 attachments make 6.
  const std::vector<SECTION> skinned = {
    {"VERS", 4}, {"MODL", 373}, {"SEQS", 4 + 3 * 140}, {"GLBS", 8},
    {"MTLS", 8 + (12 + 28) + (12 + 28 + 16 + 2 * 8 + 28) + (12 + 28 + 16 + 2 * 8)}, {"TEXS", 3 * 268},
    {"TXAN", 4 + 4 + (16 + 2 * 16) + (16 + 2 * 28) + (16 + 40)},
    {"GEOS", 4 + (128 + 12 * 16 + 8 + 8 * 2 * 8 + 3 + 4 * 3 + 2 * 16 + 8 + 4 * (3 + 4 + 2 + 3) + 28 * 3) +
                 (128 + 12 * 8 + 8 + 8 * 4 + 2 + 4 * 2 + 2 * 6 + 4 + 4 * (1 + 1))},
    {"GEOA", 4 + (28 + 16 + 3 * 8) + (28 + 16 + 2 * 16)},
    {"BONE", 4 + (96 + 8) + (96 + 16 + 2 * 16 + 8) + (96 + (16 + 2 * 28) + (16 + 40) + 8)}, {"HELP", 4 + 96},
    {"ATCH", 8 + (96 + 269 + 16 + 2 * 8) + (96 + 269)}, {"PIVT", 6 * 12},
  };
  for (const auto& [name, sections] : {std::pair{"cube", cube}, std::pair{"skinned", skinned}}) {
    MDLDATA data;
    ASSERT_TRUE(MDLGenBuild(name, &data));
    std::vector<uint8_t> file = MDLTestBinary(data);
    // Starts behind the magic. The walk then compares tags in order, so a section in the wrong
    // place fails as well as a missing one.
    size_t               pos  = 4;
    for (const SECTION& s : sections) {
      ASSERT_LE(pos + 8, file.size()) << name << " " << s.tag;
      uint32_t size = 0;
      // Copied rather than read through a pointer, because MODL has an odd size, 373, and later
      // headers are not aligned.
      memcpy(&size, &file[pos + 4], 4);
      EXPECT_EQ(std::string((const char*)&file[pos], 4), s.tag) << name;
      EXPECT_EQ(size, s.size) << name << " " << s.tag;
      // Steps by the size in the file, not the expected one, so one wrong size does not throw off
      // the checks after it.
      pos += 8 + size;
    }
    EXPECT_EQ(pos, file.size()) << name << ": no other section";
  }
}

// Naming an animation file is enough to leave out sequences, nodes and animation tracks in both
// forms. The lists stay filled in memory; only the writers skip them.
TEST_F(FileTest, AModelWithAnAnimationFileLeavesTheAnimatedSectionsOut) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("skinned", &data));
  YStrCopy(data.model.animationFile, "Skinned_Anim.mdx", sizeof data.model.animationFile);
  std::vector<uint8_t> file = MDLTestBinary(data);
  for (const char* tag : {"SEQS", "GLBS", "TXAN", "GEOA", "ATCH", "HELP", "BONE"})
    EXPECT_FALSE(MDLTestSection(file, tag)) << tag;
  for (const char* tag : {"VERS", "MODL", "MTLS", "TEXS", "GEOS", "PIVT"})
    EXPECT_TRUE(MDLTestSection(file, tag)) << tag;
  std::string text = MDLTestTextBody(data);
  for (const char* block : {"Sequences", "GlobalSequences", "TextureAnims", "GeosetAnim ", "Attachment ", "Helper ",
                            "Bone "})
    EXPECT_EQ(text.find(block), std::string::npos) << block;
  // The leading newline ties each name to the start of a line at the top level, so a nested block
  // cannot match.
  for (const char* block : {"\nTextures 3 {", "\nMaterials 3 {", "\nGeoset {", "\nPivotPoints 6 {"})
    EXPECT_NE(text.find(block), std::string::npos) << block;
  MDLDATA back;
  CStatus status;
  EXPECT_TRUE(MDLFileReadBinary(file.data(), (uint32_t)file.size(), &back, &status)) << StatusText(status);
  // Pivots are written even though their nodes are not, and a reader has to accept six pivots with
  // no node to go with them.
  EXPECT_EQ(back.pivots.Count(), 6u);
}

TEST_F(FileTest, TheAnimfileModelKeepsCamerasShapesAndMesh) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("animfile", &data));
  // Makes sure there is something to leave out; without events in the source, their absence below
  // would prove nothing.
  ASSERT_GT(data.events.Count(), 0u);
  std::vector<uint8_t> file = MDLTestBinary(data);
  for (const char* tag : {"SEQS", "GLBS", "BONE", "LITE", "PREM", "PRE2", "RIBB", "EVTS"})
    EXPECT_FALSE(MDLTestSection(file, tag)) << tag;
  for (const char* tag : {"VERS", "MODL", "MTLS", "TEXS", "PIVT", "CAMS", "HTST", "CLID"})
    EXPECT_TRUE(MDLTestSection(file, tag)) << tag;
  std::string text = MDLTestTextBody(data);
  // The space after ParticleEmitter keeps it from matching ParticleEmitter2, which is looked for
  // separately.
  for (const char* block : {"\nSequences ", "\nBone ", "\nLight ", "\nParticleEmitter ", "\nParticleEmitter2 ",
                            "\nRibbonEmitter ", "\nEventObject "})
    EXPECT_EQ(text.find(block), std::string::npos) << block;
  for (const char* block : {"\nCamera \"Portrait\" {", "\nHitTestShape \"Box\" {", "\nCollision {"})
    EXPECT_NE(text.find(block), std::string::npos) << block;
  MDLDATA back;
  CStatus status;
  ASSERT_TRUE(MDLFileReadBinary(file.data(), (uint32_t)file.size(), &back, &status)) << StatusText(status);
  // Cameras, hit test shapes and the collision mesh stay in the model's own file, so they survive
  // the round trip while the events come back empty.
  EXPECT_EQ(back.cameras.Count(), 2u);
  EXPECT_EQ(back.hitTestShapes.Count(), 2u);
  EXPECT_EQ(back.collision.triIndices.Count(), 3u);
  EXPECT_EQ(back.events.Count(), 0u);
}

