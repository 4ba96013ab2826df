// The taxi map: the picture of the node's map, the square it shows, node types, paths and the
// route model.
#include "Game/GameClient/TaxiMap.h"

#include "Base/Handle.h"
#include "DB/DBClient/ClientDB.h"
#include "Quillan/CAaBox.h"
#include "Services/SysMessage.h"
#include "Source/DB/DBTestFiles.h"
#include "tools/texwrite/TexWrite.h"
#include "gx/Test/CGxDeviceTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Texts reported through the system message callback. It lives at file level because the callback
// lambda in SetUp captures nothing.
std::vector<std::string> s_messages;

struct NODE {
  int32_t id, map;
  float   x, y;
};

// Each test gets its own test device and its own node and path tables on disk. The node numbers
// are picked for their edges: 1 lies near the border of the world, 10 and 12 are on other maps,
// and 64 uses the top bit of a 64-bit node mask.
class TaxiMapTest : public testing::Test {
protected:
  // The device comes first, as the texture and model services start on top of it. The tables
  // follow, and Paths ends by initialising the taxi map, so Nodes has to be called before it.
  void SetUp() override {
    m_previous = GxDevTestInstall(&m_device);
    m_device.DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    CGxCaps caps          = GxCaps();
    caps.m_maxTextureSize = 512;
    caps.m_texFmtDxt      = 1;   // compressed pictures stay compressed
    m_device.SetCaps(caps);
    TextureInitialize();
    ModelInitialize();
    SysMessageInitialize();
    SysMessageSetCallback([](const char* text, int32_t) { s_messages.push_back(text); });
    s_messages.clear();
    Nodes({{1, 0, 15000.0f, 0.0f}, {2, 0, 100.0f, 200.0f}, {5, 0, -3000.0f, 5000.0f}, {9, 0, 1000.0f, -1000.0f},
           {10, 1, 0.0f, 0.0f}, {11, 0, 50.0f, 50.0f}, {12, 2, 0.0f, 0.0f}, {64, 0, 0.0f, 0.0f}});
    // Both directions between 5 and 9 are listed, but only 2 to 5 and not 5 to 2, which lets the
    // tests tell directed paths from undirected lines.
    Paths({{5, 9}, {9, 5}, {2, 5}, {1, 64}, {1, 10}});
  }
  // Undoes SetUp roughly in reverse: the taxi map goes while textures, models and the device still
  // exist. The two tables are globals and would otherwise stay loaded for the next test.
  void TearDown() override {
    TaxiMapShutdown();
    g_taxiNodesDB.Unload();
    g_taxiPathDB.Unload();
    SysMessageSetCallback(nullptr);
    SysMessageDestroy();
    ModelDestroy();
    TextureShutdown();
    m_device.DeviceDestroy();
    GxDevTestInstall(m_previous);
  }
  void Nodes(const std::vector<NODE>& nodes) {
    DbcWriter w = TableWriter("TaxiNodes.dbc");
    for (const NODE& n : nodes)
      w.AddRow().Int("ID", n.id).Int("MapID", n.map).Float("X", n.x).Float("Y", n.y);
    m_files.Put("TaxiNodes.dbc", w.Build());
    g_taxiNodesDB.Load();
  }
  // Row IDs count up from 1 in the order given, so the first pair is path 1.
  void Paths(const std::vector<std::pair<int32_t, int32_t>>& paths) {
    DbcWriter w  = TableWriter("TaxiPath.dbc");
    int32_t   id = 1;
    for (const auto& p : paths)
      w.AddRow().Int("ID", id++).Int("StartNode", p.first).Int("EndNode", p.second);
    m_files.Put("TaxiPath.dbc", w.Build());
    g_taxiPathDB.Load();
    TaxiMapInitialize();
  }
  void Picture(int32_t map, const tex_test::TgaLayout& tga) { WritePicture(map, ".tga", tex_test::Tga(tga)); }
  // Pictures go in a Textures directory reached from the table directory, under the two-digit map
  // number: map 0 with ".tga" is TaxiMap00.tga. The rescan follows the write because the file is
  // added while the test runs. A failed write ends only this helper, not the test that called it.
  void WritePicture(int32_t map, const char* extension, const tex_test::Bytes& bytes) {
    std::filesystem::path dir = std::filesystem::path(m_files.Path("")).parent_path().parent_path() / "Textures" / "TaxiMaps";
    std::filesystem::create_directories(dir);
    char name[32];
    snprintf(name, sizeof name, "TaxiMap%02d%s", map, extension);
    ASSERT_TRUE(tex_test::WriteFile((dir / name).string(), bytes));
    YFileRescanBaseDir();
  }
  static tex_test::TgaLayout Solid(uint16_t side, uint32_t colour) {
    return tex_test::TgaTrueColor(side, side, 32, [colour](uint32_t) { return colour; });
  }
  // The order is that of the four out parameters: elements 0 and 2 bound one axis, 1 and 3 the
  // other.
  static std::vector<float> TexCoords() {
    float tc[4];
    TaxiMapGetTexCoords(&tc[0], &tc[1], &tc[2], &tc[3]);
    return std::vector<float>(tc, tc + 4);
  }
  uint32_t Uploads() const { return (uint32_t)m_device.m_texelUploads.size(); }

  CGxDeviceTest m_device;
  CGxDevice*    m_previous = nullptr;
  DBFilesDir    m_files;
};

TEST_F(TaxiMapTest, TheSquareStaysInsideTheWorld) {
  ASSERT_NE(TaxiMapGetTexture(), nullptr);
  EXPECT_EQ(TaxiMapImage()[0], 0xFFFF00FFu) << "magenta until a picture loads";
  EXPECT_EQ(TexCoords(), (std::vector<float>{0, 0, 1, 1}));
  Picture(0, Solid(512, 0xFF112233u));
  float rect[4];
  // Node 1 has X 15000 and the square is 17066.666 wide. Centred, it would reach 23533.333, which
  // is 6466.667 past the world's edge at 17066.666, so it slides down to 0..17066.666. Y is 0 and
  // needs no shift, giving -8533.333..8533.333.
  ASSERT_EQ(TaxiMapLoad(1, rect, 0x3, 0x1), 1);
  EXPECT_FLOAT_EQ(rect[1], 0.0f) << "moved down by the excess";
  EXPECT_FLOAT_EQ(rect[3], 17066.666f);
  EXPECT_FLOAT_EQ(rect[0], -8533.333f);
  EXPECT_FLOAT_EQ(rect[2], 8533.333f);
  // The picture covers the whole world, 34133.333 across, and its coordinates run against the
  // world axes. X 17066.666..0 becomes 0..0.5, and Y 8533.333..-8533.333 becomes 0.25..0.75.
  std::vector<float> tc = TexCoords();
  EXPECT_NEAR(tc[0], 0.0f, 1e-6f);
  EXPECT_NEAR(tc[2], 0.5f, 1e-6f);
  EXPECT_NEAR(tc[1], 0.25f, 1e-6f);
  EXPECT_NEAR(tc[3], 0.75f, 1e-6f);
  EXPECT_EQ(TaxiMapImage()[0], 0xFF112233u);
  uint32_t uploads = Uploads();
  ASSERT_EQ(TaxiMapLoad(2, rect, 0, 0), 1);
  EXPECT_EQ(Uploads(), uploads) << "a second node on the same map loads the picture once";
}

// A picture that can't be used leaves the magenta buffer and the full 0..1 texture coordinates in
// place, and only a wrong size is reported.
TEST_F(TaxiMapTest, MissingAndWrongPictures) {
  struct ROW {
    const char*         what;
    int32_t             node;
    bool                write;
    tex_test::TgaLayout tga;
    int                 result;
    std::vector<std::string> messages;
    bool                compressed = false;   // a 512 x 512 DXT1 picture, a quarter of the buffer's bytes
  };
  // An uncompressed grey picture with one byte for each pixel. All bytes are equal, so the row
  // order implied by the descriptor makes no difference.
  tex_test::TgaLayout grey;
  grey.imageType  = 3;
  grey.width      = 512;
  grey.height     = 512;
  grey.pixelDepth = 8;
  grey.descriptor = 0;
  grey.data.assign(512 * 512, 0x80);
  // Node 10 exists but is on map 1, for which no picture is written. The message for the wrong
  // size carries the wanted width and height, then those found. A result of -1 accepts either
  // outcome, and the buffer is then checked to match it.
  const ROW rows[] = {
      {"unknown node", 99, false, {}, 0, {}},
      {"no picture", 10, false, {}, 0, {}},
      {"256 x 256", 1, true, Solid(256, 0xFF000000u), 0,
       {"TAXIMAPFILEWRONGSIZE|Textures\\TaxiMaps\\TaxiMap00|512|512|256|256"}},
      {"8-bit 512 x 512", 1, true, grey, -1, {}},
      {"compressed 512 x 512", 1, false, {}, 0, {}, true},
  };
  for (const ROW& r : rows) {
    // Starting the taxi map afresh keeps a picture loaded by one row from serving the next. The
    // files themselves stay on disk between rows.
    TaxiMapShutdown();
    TaxiMapInitialize();
    if (r.write)
      Picture(0, r.tga);
    if (r.compressed)
      WritePicture(0, ".pxp", tex_test::Pxp(tex_test::PxpDxt1(512, 512, false, 0, tex_test::Dxt1Block(0xF800, 0x001F, 0))));
    s_messages.clear();
    float rect[4] = {};
    int   result  = TaxiMapLoad(r.node, rect, 0, 0);
    if (r.result >= 0) {
      EXPECT_EQ(result, r.result) << r.what;
    }
    EXPECT_EQ(s_messages, r.messages) << r.what;
    if (!result) {
      // Index 511 * 512 + 511 is the last pixel of the 512 x 512 buffer, so a fill or copy that
      // stops early shows up here.
      EXPECT_EQ(TaxiMapImage()[511 * 512 + 511], 0xFFFF00FFu) << r.what;
      EXPECT_EQ(TexCoords(), (std::vector<float>{0, 0, 1, 1})) << r.what;
    } else {
      // The mask drops alpha, which an 8-bit grey source doesn't carry.
      EXPECT_EQ(TaxiMapImage()[511 * 512 + 511] & 0xFFFFFFu, 0x808080u) << r.what << ": converted";
    }
  }
}

TEST_F(TaxiMapTest, PathsAndNodeTypes) {
  EXPECT_TRUE(TaxiMapHasPath(5, 9));
  EXPECT_TRUE(TaxiMapHasPath(2, 5));
  EXPECT_FALSE(TaxiMapHasPath(5, 2)) << "directed";
  EXPECT_FALSE(TaxiMapHasPath(0, 5));
  // The table does hold a path from 1 to 64, yet it isn't reported: 64 is left out of the path
  // lookup although it still gets a node type below.
  EXPECT_FALSE(TaxiMapHasPath(1, 64));
  EXPECT_FALSE(TaxiMapHasPath(64, 1));
  Picture(0, Solid(512, 0xFF000000u));
  float    rect[4];
  uint64_t known = 1ull << 1 | 1ull << 4 | 1ull << 8 | 1ull << 9 | 1ull << 11 | 1ull << 63;   // 2 5 9 10 12 64
  // In both masks bit n - 1 stands for node n. The third argument marks nodes 2 and 3 as
  // reachable, the fourth holds the known nodes.
  ASSERT_EQ(TaxiMapLoad(5, rect, 1ull << 1 | 1ull << 2, known), 1);
  struct ROW {
    int32_t     node;
    const char* type;
  };
  // Node 3 has a reachable bit but no table row and no known bit. 10 is known but on another map,
  // and 11 is on this map but in neither mask. 64 is read from bit 63, while 0 and 65 fall outside
  // the mask on either side.
  const ROW rows[] = {{5, "CURRENT"}, {2, "REACHABLE"}, {3, "NONE"}, {9, "DISTANT"}, {10, "NONE"},
                      {11, "NONE"},   {64, "DISTANT"},  {0, "NONE"}, {65, "NONE"}};
  for (const ROW& r : rows)
    EXPECT_STREQ(TaxiMapNodeTypeName(TaxiMapGetNodeType(r.node)), r.type) << r.node;
  // 5-9 and 9-5 are one line, 2-5 another; 10 is on another map and 64 takes no part.
  ASSERT_EQ(TaxiMapLineCount(), 2u);
  // The line from 2 comes first although 5 to 9 is the first row of the table, so the order
  // follows the node numbers. Each end holds the node's own world X.
  EXPECT_EQ(TaxiMapLines()[0].x0, 100.0f);
  EXPECT_EQ(TaxiMapLines()[1].x0, -3000.0f);
  EXPECT_EQ(TaxiMapLines()[1].x1, 1000.0f);
  // A known mask of one node keeps the lines.
  ASSERT_EQ(TaxiMapLoad(9, rect, 0, 1ull << 8), 1);
  EXPECT_EQ(TaxiMapLineCount(), 2u);
}

TEST_F(TaxiMapTest, RepeatedRouteModelsAgree) {
  EXPECT_EQ(TaxiMapSetRoute(100, 100), nullptr) << "no lines";
  Picture(0, Solid(512, 0xFF000000u));
  float rect[4];
  ASSERT_EQ(TaxiMapLoad(5, rect, 0, 1ull << 1 | 1ull << 4 | 1ull << 8), 1);
  // Copies the lines out as plain floats, since the pointer refers to the taxi map's own data.
  // This relies on the line type holding nothing but floats.
  std::vector<float> before((const float*)TaxiMapLines(), (const float*)(TaxiMapLines() + TaxiMapLineCount()));
  // The second call must start from the same input as the first. If building a route scaled the
  // stored lines to the 512 x 256 area, the second model would come out with different bounds.
  HMODEL first = TaxiMapSetRoute(512, 256);
  HMODEL second = TaxiMapSetRoute(512, 256);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  std::vector<float> after((const float*)TaxiMapLines(), (const float*)(TaxiMapLines() + TaxiMapLineCount()));
  EXPECT_EQ(before, after) << "the lines keep their world positions";
  NQuillan::CAaBox a, b;
  ASSERT_TRUE(ModelGetBoundingBox(first, &a));
  ASSERT_TRUE(ModelGetBoundingBox(second, &b));
  EXPECT_EQ(a.min, b.min);
  EXPECT_EQ(a.max, b.max);
  EXPECT_GE(a.min.x, 0.0f);
  EXPECT_LE(a.max.x, 512.0f);
  EXPECT_LE(a.max.y, 256.0f);
  // Each call hands out a handle of its own, so both are closed.
  HandleClose(first);
  HandleClose(second);
}

}  // namespace
