// Shaders: the ".pxs" reader on files the tests write, the shared and counted tables, parameter
// lookup and setters, and the constants flush of the state flush.
#include "GxTestSupport.h"
#include "YFile2.h"
#include "YLog.h"
#include "gx/GxLog.h"

#include <cstring>
#include <filesystem>
#include <fstream>

using NQuillan::C44Matrix;
using NQuillan::C4Vector;

namespace {

// One parameter as the tests write it. BlockBytes turns it into a 104-byte record: 32 bytes of
// name, 4 of type, 4 of register and 64 of value.
struct Param {
  std::string name;   // up to 32 bytes
  uint32_t    type;
  uint32_t    reg;
  float       first;  // value[0]
};

// What one target holds in a file. If both lists and the code are empty, PxsFile writes no block
// and leaves a zero offset and size in the table.
struct Block {
  std::vector<Param> first, second;
  std::string        code;
};

// Appends the lowest byte first, whatever the byte order of the host: 0x10000 becomes the bytes 00
// 00 01 00.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out += (char)(v >> (8 * i));
}

// Writes count and records of the first list, the same for the second, then the code size and the
// code. The broken-file cases patch fields by their distance from the block start, so a change of
// layout here must be carried over to them.
std::string BlockBytes(const Block& b) {
  std::string out;
  for (const std::vector<Param>* list : {&b.first, &b.second}) {
    Put32(out, (uint32_t)list->size());
    for (const Param& p : *list) {
      std::string name = p.name;
      // Pads a short name with zeros and cuts a long one. A name of exactly 32 characters ends up
      // without a terminator.
      name.resize(32, '\0');
      out += name;
      Put32(out, p.type);
      Put32(out, p.reg);
      uint32_t bits;
      // Copies the bit pattern of the float; a cast to uint32_t would turn 1.5 into 1.
      memcpy(&bits, &p.first, 4);
      Put32(out, bits);
      // The other 15 floats of the value are zero.
      out.append(60, '\0');
    }
  }
  Put32(out, (uint32_t)b.code.size());
  return out + b.code;
}

// A file with one block per target (an empty block: size 0).
std::string PxsFile(uint32_t magic, const std::vector<Block>& blocks, uint32_t version = GX_PXS_VERSION) {
  std::string header, body;
  Put32(header, magic);
  Put32(header, version);
  // Offsets count from the start of the file, so the first block follows the two header words and
  // the table of 8-byte entries: 8 + 8 * 11 = 96 for eleven targets.
  uint32_t offset = 8 + 8 * (uint32_t)blocks.size();
  for (const Block& b : blocks) {
    std::string bytes = b.code.empty() && b.first.empty() && b.second.empty() ? "" : BlockBytes(b);
    Put32(header, bytes.empty() ? 0 : offset);
    Put32(header, (uint32_t)bytes.size());
    offset += (uint32_t)bytes.size();
    body += bytes;
  }
  return header + body;
}

// Gives each target its own code text and first-list parameter, so a test can tell which block was
// read. The second list is the same in all of them. For targets 0 to 9 a block takes 4 + 104 + 4 +
// 208 + 4 + 16 = 340 bytes.
std::vector<Block> ElevenTargets() {
  std::vector<Block> blocks(GX_PXS_PIXEL_TARGETS);
  for (uint32_t t = 0; t < GX_PXS_PIXEL_TARGETS; ++t) {
    blocks[t].first  = {{"color" + std::to_string(t), CGxShaderParam::Type_Vector4, t, (float)t}};
    blocks[t].second = {{"layerMask", CGxShaderParam::Type_Vector4, 2, 1.5f},
                        {"world", CGxShaderParam::Type_Matrix44, 3, 2.5f}};
    blocks[t].code   = "code of target " + std::to_string(t);
  }
  return blocks;
}

// Reads in the host's byte order, as Patch32 writes, which agrees with Put32 on a little-endian
// host. memcpy allows a position of any alignment.
uint32_t Read32(const std::string& s, size_t at) {
  uint32_t v = 0;
  memcpy(&v, s.data() + at, 4);
  return v;
}

void Patch32(std::string& s, size_t at, uint32_t v) {
  memcpy(&s[at], &v, 4);
}

// Points the file and log code at a temporary directory and fixes the shader targets in the
// device's caps, so that loads use the files a test wrote and pick a known block.
class GxShaderTest : public GxDeviceTest {
protected:
  void SetUp() override {
    YFileSetBasePath(m_dir.Path().c_str());
    YLogSetDirectory(m_dir.Path().c_str());
    GxLogClose();
    Dev().m_caps.m_pixelShaderTarget  = CGxPixelShader::Target_nvrc;
    Dev().m_caps.m_vertexShaderTarget = 1;
  }
  // Runs before m_dir is destroyed, so the log is closed and directed elsewhere while its
  // directory still exists.
  void TearDown() override {
    GxLogClose();
    YLogSetDirectory("");
    YFileRescanBaseDir();
  }
  void Write(const std::string& rel, const std::string& bytes) {
    std::filesystem::path path = m_dir.File(rel);
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the rescan.
    std::ofstream(path, std::ios::binary) << bytes;
    YFileRescanBaseDir();
  }
  // Lines of gx.log that name the function.
  std::vector<std::string> LogLines(const char* what) {
    // Closes the log first, so that its text has reached the file when it is read.
    GxLogClose();
    std::vector<std::string> lines;
    std::string log = ReadFile(m_dir.File("gx.log"));
    // An entry starts at the match, not at the start of the line, and runs up to the carriage
    // return. A line that holds the text twice gives two entries.
    for (size_t at = 0; (at = log.find(what, at)) != std::string::npos; at += 1) {
      size_t end = log.find('\r', at);
      lines.push_back(log.substr(at, end - at));
    }
    return lines;
  }

  TempDir m_dir;
};

// Lists the names in list order. The length is bounded by strnlen because a name that fills its 32
// bytes has no terminator.
std::vector<std::string> Names(const CGxShaderParamList& list) {
  std::vector<std::string> names;
  for (CGxShaderParam* p = list.Head(); p; p = list.Next(p))
    names.push_back(std::string(p->m_name, strnlen(p->m_name, 32)));
  return names;
}

}  // namespace

TEST_F(GxShaderTest, LoadsTheDeviceTargetsBlock) {
  Write("Shaders/Pixel/Terrain.pxs", PxsFile(GX_PXS_PIXEL_MAGIC, ElevenTargets()));
  CGxPixelShader* shader = nullptr;
  GxPixelShaderCreate(&shader, "Shaders\\Pixel\\Terrain.pxs");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(std::string((const char*)shader->m_code.Data(), shader->m_code.Count()), "code of target 5");
  EXPECT_EQ(Names(shader->m_params[0]), std::vector<std::string>{"color5"});
  EXPECT_EQ(Names(shader->m_params[1]), (std::vector<std::string>{"layerMask", "world"}));
  CGxShaderParam* mask = GxShaderFindParam(shader, "layerMask");
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->m_type, (uint32_t)CGxShaderParam::Type_Vector4);
  EXPECT_EQ(mask->m_register, 2u);
  EXPECT_EQ(mask->m_value[0], 1.5f);
  // A value that comes from the file does not count as a change, so loading alone gives the
  // constants flush nothing to do.
  EXPECT_EQ(mask->m_changed, 0u);
  EXPECT_EQ(GxShaderFindParam(shader, "LayerMask"), nullptr) << "names compare with letter case";
  EXPECT_EQ(GxShaderFindParam(shader, "color5"), nullptr) << "only the second list is searched";
  EXPECT_EQ(GxShaderFirstParam(shader), mask);
  EXPECT_EQ(GxShaderNextParam(shader, mask), GxShaderFindParam(shader, "world"));
  EXPECT_TRUE(LogLines("PixelShaderCreate").empty());
  GxPixelShaderRelease(&shader);
  EXPECT_EQ(shader, nullptr);
}

TEST_F(GxShaderTest, SharedByNameIgnoringCase) {
  Write("Shaders/Pixel/Terrain.pxs", PxsFile(GX_PXS_PIXEL_MAGIC, ElevenTargets()));
  CGxPixelShader *a = nullptr, *b = nullptr, *c = nullptr;
  GxPixelShaderCreate(&a, "Shaders\\Pixel\\Terrain.pxs");
  GxPixelShaderCreate(&b, "Shaders\\Pixel\\Terrain.pxs");
  GxPixelShaderCreate(&c, "SHADERS\\pixel\\terrain.PXS");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  // One reference for each create call, the one with other letter case included.
  EXPECT_EQ(a->m_refCount, 3u);
  GxPixelShaderRelease(&b);
  GxPixelShaderRelease(&c);
  EXPECT_EQ(a->m_refCount, 1u);
  GxPixelShaderRelease(&a);
  uint32_t hash = YStrHashI("Shaders\\Pixel\\Terrain.pxs");
  EXPECT_EQ(Dev().m_pixelShaders.Find(hash, "Shaders\\Pixel\\Terrain.pxs"), nullptr) << "freed with the last release";

  GxPixelShaderCreate(&a, "shaders\\pixel\\terrain.pxs");
  EXPECT_EQ(a->m_refCount, 1u) << "a new entry after the old one was freed";
  // "code of target 5" has 16 characters, so the code was loaded again for the new entry.
  EXPECT_EQ(a->m_code.Count(), 16u);
  GxPixelShaderRelease(&a);
}

TEST_F(GxShaderTest, FindParamComparesThirtyTwoCharacters) {
  std::vector<Block> blocks(GX_PXS_PIXEL_TARGETS);
  const std::string name32 = "abcdefghijklmnopqrstuvwxyz012345";   // fills the field, no terminator
  blocks[5].second = {{"short", 0, 0, 0}, {name32, 0, 1, 0}};
  blocks[5].code   = "x";
  Write("Long.pxs", PxsFile(GX_PXS_PIXEL_MAGIC, blocks));
  CGxPixelShader* shader = nullptr;
  GxPixelShaderCreate(&shader, "Long.pxs");
  // The name asked for has 40 characters; it matches because the comparison stops after the first
  // 32.
  CGxShaderParam* found = GxShaderFindParam(shader, (name32 + "6789ABCD").c_str());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->m_register, 1u);
  // With 31 characters the terminator meets the '5' at the end of the stored name, so a mere
  // prefix does not match.
  EXPECT_EQ(GxShaderFindParam(shader, name32.substr(0, 31).c_str()), nullptr);
  GxPixelShaderRelease(&shader);
}

// Each case damages one thing in a good file and expects the same outcome: an entry with one
// reference, no code, no parameters, and a single log line with the reason.
TEST_F(GxShaderTest, BrokenFilesGiveAnEntryWithoutCode) {
  const std::string good = PxsFile(GX_PXS_PIXEL_MAGIC, ElevenTargets());
  const size_t entry5 = 8 + 8 * 5;   // offset and size of target 5 in the table
  // Blocks 0 to 4 take 340 bytes each, so this is 96 + 5 * 340 = 1796.
  const uint32_t block5 = Read32(good, entry5);
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  std::vector<Case> cases;
  cases.push_back({"magic", PxsFile(GX_PXS_VERTEX_MAGIC, ElevenTargets()), "bad magic"});
  cases.push_back({"version", PxsFile(GX_PXS_PIXEL_MAGIC, ElevenTargets(), 0x10000), "bad version"});
  {
    std::string s = good;
    Patch32(s, entry5 + 4, 0);
    cases.push_back({"empty target", s, "no code for the target"});
  }
  // Leaves 93 of the 96 header bytes, so the cut falls inside the last table entry.
  cases.push_back({"truncated header", good.substr(0, 8 + 8 * 11 - 3), "bad header"});
  cases.push_back({"three bytes", good.substr(0, 3), "bad header"});
  {
    std::string s = good;
    // The offset itself is still inside the file, but only 4 of the block's 340 bytes would be.
    Patch32(s, entry5, (uint32_t)s.size() - 4);
    cases.push_back({"offset past the end", s, "bad target table"});
  }
  {
    std::string s = good;
    // Loading target 5 must fail although its own entry is intact, so the whole table is checked.
    // Target 10 has 341 bytes, and 0xFFFFFFF0 + 341 wraps to 325 in 32 bits, so the end must not
    // be computed in that width.
    Patch32(s, 8 + 8 * 10, 0xFFFFFFF0);   // another target's block, far outside
    cases.push_back({"other target outside", s, "bad target table"});
  }
  {
    std::string s = good;
    Patch32(s, block5, 0x7FFFFFFF);
    cases.push_back({"parameter count", s, "bad target block"});
  }
  {
    std::string s = good;
    Patch32(s, block5 + 4 + 104, 0x7FFFFFFF);   // the second list's count
    cases.push_back({"second parameter count", s, "bad target block"});
  }
  {
    std::string s = good;
    // Skips the first list (4 + 104) and the second (4 + 2 * 104), which puts the code size 320
    // bytes into the block.
    uint32_t codeSizeAt = block5 + 4 + 104 + 4 + 2 * 104;
    Patch32(s, codeSizeAt, (uint32_t)s.size() + 1);
    cases.push_back({"code size", s, "bad target block"});
  }
  {
    std::string s = good;
    // The block now has 339 bytes. Its lists still fit, but 15 bytes remain for 16 bytes of code,
    // even though the file itself goes on.
    Patch32(s, entry5 + 4, Read32(good, entry5 + 4) - 1);   // the block ends one byte short of its code
    cases.push_back({"block too short for its code", s, "bad target block"});
  }
  for (const Case& c : cases) {
    std::string file = std::string("Broken\\") + c.name + ".pxs";
    std::string path = m_dir.File("Broken/" + std::string(c.name) + ".pxs");
    Write("Broken/" + std::string(c.name) + ".pxs", c.bytes);
    CGxPixelShader* shader = nullptr;
    GxPixelShaderCreate(&shader, file.c_str());
    ASSERT_NE(shader, nullptr) << c.name;
    EXPECT_EQ(shader->m_refCount, 1u) << c.name;
    EXPECT_EQ(shader->m_code.Count(), 0u) << c.name;
    EXPECT_TRUE(shader->m_params[0].IsEmpty() && shader->m_params[1].IsEmpty()) << c.name;
    std::vector<std::string> lines = LogLines(("PixelShaderCreate(): " + file).c_str());
    ASSERT_EQ(lines.size(), 1u) << c.name;
    // Compares the whole rest of the line, so text added after the reason would fail too.
    EXPECT_EQ(lines[0], "PixelShaderCreate(): " + file + ": " + c.why) << c.name;
    GxPixelShaderRelease(&shader);
  }
  CGxPixelShader* missing = nullptr;
  GxPixelShaderCreate(&missing, "Shaders\\Pixel\\Missing.pxs");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->m_code.Count(), 0u);
  EXPECT_EQ(LogLines("Missing.pxs").size(), 1u);
  GxPixelShaderRelease(&missing);
}

TEST_F(GxShaderTest, NoTargetOpensNoFile) {
  // Reading this content would log a reason, so an empty log shows that the file was left alone.
  Write("Broken.pxs", "not a shader file");
  Dev().m_caps.m_pixelShaderTarget = -1;
  CGxPixelShader* shader = nullptr;
  GxPixelShaderCreate(&shader, "Broken.pxs");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->m_code.Count(), 0u);
  EXPECT_TRUE(LogLines("Broken.pxs").empty()) << "the file was not read";
  GxPixelShaderRelease(&shader);
}

TEST_F(GxShaderTest, VertexShadersReadTheirOwnMagicAndTable) {
  std::vector<Block> blocks(GX_PXS_VERTEX_TARGETS);
  blocks[1].first = {{"mvp", CGxShaderParam::Type_Matrix44, 0, 3.0f}};
  blocks[1].code  = "vs";
  Write("Shaders/Vertex/Skin.pxs", PxsFile(GX_PXS_VERTEX_MAGIC, blocks));
  CGxVertexShader* vs = nullptr;
  Dev().VertexShaderCreate(&vs, "Shaders\\Vertex\\Skin.pxs");
  ASSERT_NE(vs, nullptr);
  EXPECT_EQ(vs->m_code.Count(), 2u);
  EXPECT_EQ(Names(vs->m_params[0]), std::vector<std::string>{"mvp"});
  Dev().VertexShaderRelease(&vs);

  // The table has the right size for vertex shaders and only the magic differs, which pins the
  // failure on the magic.
  Write("Shaders/Vertex/Wrong.pxs", PxsFile(GX_PXS_PIXEL_MAGIC, blocks));
  Dev().VertexShaderCreate(&vs, "Shaders\\Vertex\\Wrong.pxs");
  EXPECT_EQ(vs->m_code.Count(), 0u);
  EXPECT_EQ(LogLines("VertexShaderCreate(): Shaders\\Vertex\\Wrong.pxs: bad magic").size(), 1u);
  Dev().VertexShaderRelease(&vs);
}

TEST_F(GxShaderTest, ParameterSettersAndTheConstantsFlush) {
  Write("Water.pxs", PxsFile(GX_PXS_PIXEL_MAGIC, ElevenTargets()));
  CGxPixelShader* shader = nullptr;
  GxPixelShaderCreate(&shader, "Water.pxs");
  CGxShaderParam* mask  = GxShaderFindParam(shader, "layerMask");
  CGxShaderParam* world = GxShaderFindParam(shader, "world");
  ASSERT_TRUE(mask && world);

  GxRsSet(GxRs_PixelShader, shader);
  Dev().IRsSync(0);
  EXPECT_EQ(Dev().m_flushes.Count(), 0u) << "nothing changed";

  GxShaderSetVector4(shader, mask, C4Vector(1, 2, 3, 4));
  EXPECT_EQ(mask->m_changed, 1u);
  EXPECT_EQ(mask->m_value[3], 4.0f);
  EXPECT_EQ(shader->m_constantsChanged, 1u);
  Dev().IRsSync(0);
  // Both lists are handed to the flush although only the second holds a changed parameter; the
  // back end gets force 0 with them.
  ASSERT_EQ(Dev().m_flushes.Count(), 2u);
  EXPECT_EQ(Dev().m_flushes[0].list, &shader->m_params[0]);
  EXPECT_EQ(Dev().m_flushes[1].list, &shader->m_params[1]);
  EXPECT_EQ(Dev().m_flushes[1].force, 0);
  EXPECT_EQ(shader->m_constantsChanged, 0u);
  EXPECT_EQ(mask->m_changed, 0u);
  Dev().ClearRecords();
  Dev().IRsSync(0);
  EXPECT_EQ(Dev().m_flushes.Count(), 0u);

  {
    // Records failed assertions and lets the calls go on, so the setters' behaviour after a type
    // mismatch can be seen.
    AssertionsReturn assertions;
    GxShaderSetVector4(shader, world, C4Vector(9, 9, 9, 9));
    GxShaderSetMatrix34(shader, mask, NQuillan::C34Matrix());
    GxShaderSetMatrix44(shader, nullptr, C44Matrix());
    EXPECT_EQ(assertions.Texts(), (std::vector<std::string>{"type == Type_Vector4", "type == Type_Matrix34", "p"}));
  }
  EXPECT_EQ(world->m_value[0], 9.0f) << "stored anyway";
  GxShaderSetMatrix44(shader, world, C44Matrix());
  // A default C44Matrix is the identity, so its first two values, 1 and 0, replace the 9s stored
  // above.
  EXPECT_EQ(world->m_value[0], 1.0f);
  EXPECT_EQ(world->m_value[1], 0.0f);

  // Unbinds the shader before its last release frees it, so that the render state keeps no pointer
  // to it.
  GxRsSet(GxRs_PixelShader, (void*)nullptr);
  GxPixelShaderRelease(&shader);
}

TEST_F(GxShaderTest, ParserAloneOnTruncations) {
  const std::string good = PxsFile(GX_PXS_PIXEL_MAGIC, ElevenTargets());
  // Every prefix either reads the whole block or leaves the shader empty.
  for (size_t n = 0; n <= good.size(); ++n) {
    CGxShader shader;
    EGxPxsResult r = GxShaderParse(good.data(), n, GX_PXS_PIXEL_MAGIC, GX_PXS_PIXEL_TARGETS, 5, &shader);
    if (r == GxPxs_Ok) {
      // Target 5 ends at byte 1796 + 340 = 2136, yet longer prefixes fail as well, because the
      // table then names blocks beyond the end of the data.
      EXPECT_EQ(n, good.size());
      EXPECT_EQ(shader.m_code.Count(), 16u);
    } else {
      EXPECT_EQ(shader.m_code.Count(), 0u) << n;
      EXPECT_TRUE(shader.m_params[0].IsEmpty() && shader.m_params[1].IsEmpty()) << n;
    }
    shader.Clear();
  }
  CGxShader shader;
  // Targets count from 0, so 11 is the first index past a table of eleven. The result is the one
  // for a missing code block, not a broken table.
  EXPECT_EQ(GxShaderParse(good.data(), good.size(), GX_PXS_PIXEL_MAGIC, GX_PXS_PIXEL_TARGETS, 11, &shader),
            GxPxs_NoCode) << "a target beyond the table";
}
